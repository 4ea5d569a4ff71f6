// Tests of X bitmaps, pixmaps and window dumps, made here as texts and byte
// tables: names, hot spots, colour keys and values, every pixel size.

#include "ImagingTestSupport.h"

#include "QVImageLoader.h"
#include "QVScreen.h"
#include "QVXImages.h"

#include "QVError.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds X bitmaps, pixmaps and window dumps through the same path as other images. Load makes a
// loader from the stream, checks which format was recognised, and reads size, hot spot, name and
// frames into a Loaded, which then owns the frames. Xpm and WriteDump complete the short table
// entries into whole files, so a case states just what it varies. Colour names are looked up on
// the global screen, which ScreenForColors provides for the test that needs it. The parsers of
// single define lines and colour lines are also called directly.
std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct Loaded {
    bool ok = false;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t hot_x = 0;
    int32_t hot_y = 0;
    std::string name;
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // After a failed load the frames are still null and the count 0, and they are passed on like
    // that.
    ~Loaded() { QVImageBitmapFramesDestroy(frames, count); }
    std::vector<uint32_t> Pixels() const { return PixelsOf(frames[0].bitmap); }
};

// A failed assertion returns from here with ok still false. A parse failure does the same without
// failing the test, so damaged files can be loaded and then checked.
void Load(const std::vector<uint8_t>& bytes, uint32_t format, Loaded& r_loaded)
{
    OwnedStream stream = StreamOver(bytes);
    QVImageLoader* loader = nullptr;
    ASSERT_TRUE(QVImageLoaderCreateForStream(stream.get(), loader));
    OwnedLoader owned(loader);
    EXPECT_EQ(loader->GetFormatId(), format);
    QVStringRef name = nullptr;
    // Stops at the first step that fails, so the later fields keep their defaults.
    r_loaded.ok = loader->GetGeometry(r_loaded.width, r_loaded.height)
        && loader->GetHotSpot(r_loaded.hot_x, r_loaded.hot_y) && loader->GetName(name)
        && loader->TakeFrames(r_loaded.frames, r_loaded.count);
    // The name may have been given even though taking the frames failed, so it is released
    // whatever ok says.
    if (name != nullptr) {
        char* text = nullptr;
        QVStringConvertToUTF8String(name, &text);
        // A std::string must not be built from null, so a failed conversion becomes an empty name.
        r_loaded.name = text != nullptr ? text : "";
        QVMemoryDeallocate(text);
        QVValueRelease(name);
    }
    if (!r_loaded.ok) QVErrorReset();
}

constexpr uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// Makes sure that a screen exists while colours are looked up. A screen that was already there is
// used and left in place; only one made here is deleted.
class ScreenForColors {
public:
    ScreenForColors()
    {
        if (g_screen != nullptr) return;
        g_screen = QVScreenCreate();
        m_owns = true;
    }
    ~ScreenForColors()
    {
        if (!m_owns) return;
        delete QVScreenGet();
        // Cleared so that the next instance sees no screen and makes a new one.
        g_screen = nullptr;
    }

private:
    bool m_owns { false };
};

} // namespace

TEST(QVXBMImage, DefinesGiveTheNameSizeAndHotSpot)
{
    // A width or height sets its hot spot coordinate to half of itself, 16 to 8 and 8 to 4, so a
    // hot spot lasts only if it comes after the size. In the last case y_width must not replace
    // the width 16.
    struct Case {
        const char* name;
        std::string file;
        int32_t hot_x;
        int32_t hot_y;
    } cases[] = {
        { "centre by default", "#define x_width 16\n#define x_height 8\n", 8, 4 },
        { "hot spot given",
            "#define x_width 16\n#define x_height 8\n#define x_x_hot 3\n"
            "#define x_y_hot 1\n",
            3, 1 },
        { "a later width moves it back",
            "#define x_x_hot 3\n#define x_width 16\n"
            "#define x_height 8\n",
            8, 4 },
        { "other names and codes are passed over",
            "#define x_width 16\n#define y_width 2\n#define x_format 1\n#define plain 5\n"
            "#define x_height 8\n",
            8, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = c.file + "static unsigned char x_bits[] = {\n";
        // A row of 16 pixels takes two bytes, so eight rows take 16 values.
        for (int n = 0; n < 16; n++)
            file += n == 0 ? "0x01, " : "0x00, ";
        file += "};\n";
        Loaded loaded;
        Load(Text(file), kQVImageFormatXBM, loaded);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.name, "x");
        EXPECT_EQ(loaded.width, 16u);
        EXPECT_EQ(loaded.height, 8u);
        EXPECT_EQ(loaded.hot_x, c.hot_x);
        EXPECT_EQ(loaded.hot_y, c.hot_y);
        // 0x01: the first pixel white, the next seven black.
        std::vector<uint32_t> pixels = loaded.Pixels();
        EXPECT_EQ(pixels[0], kWhite);
        for (int x = 1; x < 16; x++)
            EXPECT_EQ(pixels[size_t(x)], kBlack) << x;
    }
}

TEST(QVXBMImage, BitsSpanLinesAndDamageFails)
{
    Loaded loaded;
    // Values on the line that opens the bits are not read.
    Load(Text("#define b_width 3\n#define b_height 2\nstatic char b_bits[] = { 0xFF,\n 0x07,"
              "\n  0x5,\n};\n"),
        kQVImageFormatXBM, loaded);
    ASSERT_TRUE(loaded.ok);
    // A set bit is white, the lowest bit comes first, and a row starts on a new byte. 0x07 is 111,
    // three white pixels; 0x5 is 101, so white, black, white.
    EXPECT_EQ(loaded.Pixels(),
        (std::vector<uint32_t> { kWhite, kWhite, kWhite, kWhite, kBlack, kWhite }));

    // In the last case 16 x 2 pixels need four bytes and only two are there.
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        { "no name in the bits line",
            "#define b_width 3\n#define b_height 1\nstatic char c_bits[] = {\n0x1};\n" },
        { "no height", "#define b_width 3\nstatic char b_bits[] = {\n0x1};\n" },
        { "not a define", "#defined b_width 3\n" },
        { "value not a number", "#define b_width three\n" },
        { "bits cut",
            "#define b_width 16\n#define b_height 2\nstatic char b_bits[] = {\n0x1, 0x2,\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded bad;
        Load(Text(c.file), kQVImageFormatXBM, bad);
        EXPECT_FALSE(bad.ok);
    }
    const char* name;
    uint32_t length, code;
    int32_t value;
    // The ending _y_hot gives the code and what stands before it is the name, returned with a
    // length. Repeated spaces between the words are accepted.
    ASSERT_TRUE(QVXBMParseDefine("#define  cursor_y_hot   12", name, length, code, value));
    EXPECT_EQ(std::string(name, length), "cursor");
    EXPECT_EQ(code, kQVXBMDefineHotY);
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(QVXBMParseDefine("#define lonely", name, length, code, value));
}

namespace {

// The counts are width, height, number of colours and characters a pixel. The colour and row texts
// must bring their own quotes, commas and newlines. The two-line comment in the header is there to
// be skipped by the parser.
std::string Xpm(const std::string& colors, const std::string& rows, const char* counts)
{
    return std::string("/* XPM */\nstatic char * picture[] = {\n/* a comment\n  over lines */\n\"")
        + counts + "\",\n" + colors + rows + "};\n";
}

} // namespace

TEST(QVXPMImage, ColourKeysAndValues)
{
    // Has to live through all the loads below, as names such as blue are looked up on the screen.
    ScreenForColors screen;
    struct Case {
        const char* name;
        std::string color_line;
        bool ok;
        uint32_t pixel;
    } cases[] = {
        { "c #FF0000", "\"a c #FF0000\",\n", true, 0xFFFF0000u },
        { "c none", "\"a c none\",\n", true, 0 },
        { "c None, in any case", "\"a c None\",\n", true, 0 },
        { "c a named colour", "\"a c blue\",\n", true, 0xFF0000FFu },
        { "s is a symbolic name, not a colour", "\"a s border c blue\",\n", true, 0xFF0000FFu },
        { "c wins over m", "\"a c #00FF00 m #FFFFFF\",\n", true, 0xFF00FF00u },
        { "the last of equal keys", "\"a c #000001 c #000002\",\n", true, 0xFF000002u },
        { "no colour known", "\"a c nosuchcolour\",\n", false, 0 },
        { "no pair", "\"a\",\n", false, 0 },
        { "bad hexadecimal", "\"a c #GG0000\",\n", false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        // Three pixels in one row with two colour lines: "a" comes from the case, "b" is blue, and
        // "c" is left undefined.
        Load(Text(Xpm(c.color_line + "\"b c #0000FF\",\n", "\"abc\",\n", "3 1 2 1")),
            kQVImageFormatXPM, loaded);
        ASSERT_EQ(loaded.ok, c.ok);
        if (!c.ok) continue;
        // "c" has no colour line and is opaque black.
        EXPECT_EQ(loaded.Pixels(), (std::vector<uint32_t> { c.pixel, 0xFF0000FFu, kBlack }));
        // Only the colour none gives the word 0, and only then is the bitmap marked transparent.
        EXPECT_EQ(loaded.frames[0].bitmap->has_transparency, c.pixel == 0);
    }

    // A value of several words is one colour name.
    QVColor gray {};
    ASSERT_TRUE(QVScreenGet()->LookupColorName(QVSTR("light gray"), gray));
    uint32_t pixel = 0;
    const char* text = "c light gray";
    // The value starts at offset 2, after the key and its space, and the text ends at 12.
    ASSERT_TRUE(QVXPMParseColor(text, 2, 12, pixel));
    // Screen colours have 16 bits a component, of which the high byte is kept.
    EXPECT_EQ(pixel,
        0xFF000000u | uint32_t(gray.red >> 8) << 16 | uint32_t(gray.green >> 8) << 8
            | uint32_t(gray.blue >> 8));
}

TEST(QVXPMImage, TwoCharactersAPixelAndDamage)
{
    Loaded loaded;
    // With two characters a pixel, "abaa" is read as "ab" then "aa", the second colour and then
    // the first.
    Load(Text(Xpm("\"aa c #010203\",\n\"ab c #040506\",\n", "\"abaa\",\n\"aaab\",\n", "2 2 2 2")),
        kQVImageFormatXPM, loaded);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.Pixels(),
        (std::vector<uint32_t> { 0xFF040506u, 0xFF010203u, 0xFF010203u, 0xFF040506u }));

    // The count of 100000000 colours must be refused, as the file is far too short to hold them.
    // The last case gives three of the four counts.
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        { "old header form", "/* XPM */\n#define x_format 1\n" },
        { "no static char",
            "/* XPM */\nchar * x[] = {\n\"1 1 1 1\",\n\"a c #000000\",\n\"a\"};\n" },
        { "row too short", Xpm("\"a c #000000\",\n", "\"a\",\n", "2 1 1 1") },
        { "rows missing", Xpm("\"a c #000000\",\n", "", "1 3 1 1") },
        { "more colours than the file holds",
            Xpm("\"a c #000000\",\n", "\"a\",\n", "1 1 100000000 1") },
        { "values line malformed", Xpm("\"a c #000000\",\n", "\"a\",\n", "1 1 1") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded bad;
        Load(Text(c.file), kQVImageFormatXPM, bad);
        EXPECT_FALSE(bad.ok);
    }
}

namespace {

// The defaults describe a valid dump of two 8-bit pixels in one row padded to four bytes. Tests
// change single fields to get another layout or a damaged header.
struct Dump {
    uint32_t version = 7;
    uint32_t depth = 8;
    uint32_t width = 2;
    uint32_t height = 1;
    uint32_t byte_order = 1;
    uint32_t bits_per_pixel = 8;
    uint32_t bytes_per_line = 4;
    uint32_t masks[3] = { 0, 0, 0 };
    std::string name = "window";
    std::vector<std::vector<uint32_t>> colors; // red, green, blue (16 bits each)
    std::vector<uint8_t> data;
    // When not 0, the header claims this many colours while only the entries in colors are
    // written.
    uint32_t color_count_override = 0;
};

std::vector<uint8_t> WriteDump(const Dump& d)
{
    std::vector<uint8_t> b;
    // Header and colour map are written with the most significant byte first, whatever byte_order
    // says; that field describes the pixel data.
    auto put32 = [&](uint32_t v) {
        b.insert(b.end(), { uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v) });
    };
    auto put16 = [&](uint32_t v) { b.insert(b.end(), { uint8_t(v >> 8), uint8_t(v) }); };
    uint32_t colors
        = d.color_count_override != 0 ? d.color_count_override : uint32_t(d.colors.size());
    // The first word is the header's whole size: 25 words of 4 bytes, the name and its closing
    // zero, so 100 + 6 + 1 = 107 for "window".
    uint32_t words[25] = { uint32_t(100 + d.name.size() + 1), d.version, 2, d.depth, d.width,
        d.height, 0, d.byte_order, 32, 1, 32, d.bits_per_pixel, d.bytes_per_line, 4, d.masks[0],
        d.masks[1], d.masks[2], 8, colors, colors, d.width, d.height, 0, 0, 0 };
    for (uint32_t w : words)
        put32(w);
    b.insert(b.end(), d.name.begin(), d.name.end());
    b.push_back(0);
    // An entry takes 12 bytes: 4 for its index, three components of 2, and 2 closing bytes.
    for (uint32_t n = 0; n < d.colors.size(); n++) {
        put32(n);
        for (uint32_t c : d.colors[n])
            put16(c);
        b.insert(b.end(), { 7, 0 });
    }
    b.insert(b.end(), d.data.begin(), d.data.end());
    return b;
}

} // namespace

TEST(QVXWDImage, EveryPixelSize)
{
    Dump eight;
    // The high byte of a component is kept: 0x1200 and 0x3400 make 0xFF001234 for entry 1.
    eight.colors = { { 0xFF00, 0, 0 }, { 0, 0x1200, 0x3400 } };
    // The two nines pad the line to four bytes and must not show up as pixels.
    eight.data = { 1, 0, 9, 9 };
    Dump four = eight;
    four.depth = 4;
    four.bits_per_pixel = 4;
    four.width = 3;
    four.data = { 0x01, 0x05, 0, 0 }; // low nibble first: 1, 0, then 5 (no entry)
    Dump one;
    one.depth = 1;
    one.bits_per_pixel = 1;
    one.width = 3;
    // The highest bit comes first: 0xA0 starts with 101, so white, black, white.
    one.data = { 0xA0, 0, 0, 0 };
    Dump sixteen;
    sixteen.depth = 16;
    sixteen.bits_per_pixel = 16;
    sixteen.width = 1;
    sixteen.masks[0] = 0xF800;
    sixteen.masks[1] = 0x07E0;
    sixteen.masks[2] = 0x001F;
    // The masks leave 31 for red, 0 for green and 31 for blue. Five bits are shifted up without
    // filling the low ones, so 31 becomes 0xF8 and not 0xFF.
    sixteen.data = { 0x1F, 0xF8, 0, 0 }; // least significant byte first: 0xF81F
    Dump big;
    big.depth = 24;
    big.bits_per_pixel = 32;
    big.width = 1;
    big.masks[0] = 0xFF0000;
    big.masks[1] = 0xFF00;
    big.masks[2] = 0xFF;
    big.data = { 0x00, 0x11, 0x22, 0x33 };
    Dump little = big;
    // The same four bytes now make the word 0x33221100, of which the masks keep 0x221100.
    little.byte_order = 0;
    Dump short_data = eight;
    short_data.width = 2;
    short_data.bytes_per_line = 1; // the second pixel lies beyond the data
    short_data.data = { 1 };
    struct Case {
        const char* name;
        Dump dump;
        std::vector<uint32_t> pixels;
    } cases[] = {
        { "8 bits through the map", eight, { 0xFF001234u, 0xFFFF0000u } },
        { "4 bits", four, { 0xFF001234u, 0xFFFF0000u, 0 } },
        { "1 bit", one, { kWhite, kBlack, kWhite } },
        { "16 bits by the masks", sixteen, { 0xFFF800F8u } },
        // Words follow the byte order and the masks.
        { "32 bits, most significant first", big, { 0xFF112233u } },
        { "32 bits, least significant first", little, { 0xFF221100u } },
        { "pixels beyond the data", short_data, { 0xFF001234u, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded;
        Load(WriteDump(c.dump), kQVImageFormatXWD, loaded);
        ASSERT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.name, "window");
        EXPECT_EQ(loaded.Pixels(), c.pixels);
    }
}

TEST(QVXWDImage, VersionColourCountAndDataSizeAreChecked)
{
    Dump good;
    good.data = { 0, 0, 0, 0 };
    Dump version = good;
    version.version = 6;
    Dump colors = good;
    // More than the 256 entries that 8-bit pixels can index, and none of them is in the file.
    colors.color_count_override = 300;
    Dump cut = good;
    // One line needs four bytes; two are there.
    cut.data = { 0, 0 };
    Dump huge = good;
    // 60000 x 60000 is 3.6 x 10^9 bytes, more than a signed 32-bit number holds, while the file
    // has four bytes of pixels.
    huge.height = 60000;
    huge.bytes_per_line = 60000;
    for (const Dump* d : { &version, &colors, &cut, &huge }) {
        Loaded loaded;
        Load(WriteDump(*d), kQVImageFormatXWD, loaded);
        EXPECT_FALSE(loaded.ok);
    }
    // The unchanged dump loads, which shows that the failures above come from the changed fields.
    Loaded loaded;
    Load(WriteDump(good), kQVImageFormatXWD, loaded);
    EXPECT_TRUE(loaded.ok);
}
