// Platform text over the text stand-in with DejaVu: measured widths against
// the font's own advances, layout bounds, formats from GDI fonts, private
// font files, both directions of glyph placement, and the rendering switches.

#include "TextTestSupport.h"

#include <QVGLayerInternal.h>
#include <QVGPlatformTextInternal.h>
#include <QVDWriteTesting.h>
#include <QVProperList.h>
#include <QVString.h>
#include <QVValue.h>

#include <dwrite.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The sum of the glyphs' unhinted advances in the font file, at the size.
float FontAdvance(const char* path, const std::u16string& text, float size)
{
    // The checks are EXPECT because ASSERT can only be used in a function that returns void.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path, 0, &face), 0);
    FT_Fixed total = 0;
    // Each UTF-16 unit is looked up as a character of its own, so the text must have no surrogate
    // pairs. Kerning is not applied either.
    for (char16_t unit : text) {
        FT_Fixed advance = 0;
        // FT_LOAD_NO_SCALE gives the advance in font units, without hinting or rounding to a pixel
        // size.
        FT_Get_Advance(face, FT_Get_Char_Index(face, unit), FT_LOAD_NO_SCALE, &advance);
        total += advance;
    }
    // Font units to the text size: with 2048 units an em, a total of 2048 at size 16 is 16.
    float result = float(total) * size / float(face->units_per_EM);
    // The face goes first, because closing the library would destroy its faces too.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return result;
}

// The length is passed in bytes, not characters: "Hello" is 10.
float Width(const std::u16string& text, const QVGFont& font)
{
    return QVGContextMeasurePlatformTextWidth(nullptr, text.data(), uint32_t(text.size() * 2),
                                              font, QVGAffineTransformMakeIdentity());
}

TEST(PlatformText, WidthsAreTheFontsAdvancesWithTrailingSpace)
{
    TestFont sans(u"DejaVu Sans", 16);
    TestFont mono(u"DejaVu Sans Mono", 12);
    struct Case {
        // A reference, so the fonts have to be declared before the table and outlive it.
        const TestFont& font;
        const char* path;
        std::u16string text;
    };
    // The spaces, leading or trailing, must count in full. The Hebrew run is compared with the
    // same plain sum, since the order of the glyphs does not change it.
    const Case cases[] = {
        { sans, kDejaVuSans, u"Hello" },
        { sans, kDejaVuSans, u"Hello  " },
        { sans, kDejaVuSans, u" x" },
        { mono, kDejaVuSansMono, u"0123456789" },
        { sans, kDejaVuSans, u"\u05E9\u05DC\u05D5\u05DD" },
    };
    for (const Case& c : cases) {
        float expected = FontAdvance(c.path, c.text, float(c.font.font.size));
        EXPECT_NEAR(Width(c.text, c.font.font), expected, 0.01f)
            << std::string(c.text.begin(), c.text.end());
    }
    // Shaping kerns: "AV" is narrower than its glyphs' advances.
    EXPECT_LT(Width(u"AV", sans.font), FontAdvance(kDejaVuSans, u"AV", 16) - 0.5f);
    // An empty run is exactly 0, with no tolerance.
    EXPECT_EQ(Width(u"", sans.font), 0);
}

TEST(PlatformText, BoundsAreTheOneLineLayoutBox)
{
    TestFont sans(u"DejaVu Sans", 20);
    // The trailing space is there to show the difference from the width, which would count it.
    std::u16string text = u"Hello ";
    QVGRectangle bounds {};
    ASSERT_TRUE(QVGContextMeasurePlatformTextImageBounds(nullptr, text.data(),
                                                         uint32_t(text.size() * 2), sans.font,
                                                         bounds));
    // DejaVu Sans: 2048 units an em, ascent 1901, descent 483, no line gap.
    EXPECT_NEAR(bounds.x, 0, 1e-4);
    // The origin lies on the baseline, so the top is the ascent above it: -1901 x 20 / 2048, about
    // -18.56.
    EXPECT_NEAR(bounds.y, -1901.0f * 20 / 2048, 1e-3);
    // Ascent and descent together are 2384 units, which at size 20 is about 23.28.
    EXPECT_NEAR(bounds.height, (1901.0f + 483) * 20 / 2048, 1e-3);
    // The box leaves the trailing space out.
    EXPECT_NEAR(bounds.width, FontAdvance(kDejaVuSans, u"Hello", 20), 0.01f);

    // A line break: the width is measured, the bounds are not.
    std::u16string broken = u"ab\ncde";
    // The result is the width of "cde" alone, not the two lines added up.
    EXPECT_NEAR(Width(broken, sans.font), FontAdvance(kDejaVuSans, u"cde", 20), 0.01f);
    EXPECT_FALSE(QVGContextMeasurePlatformTextImageBounds(nullptr, broken.data(),
                                                          uint32_t(broken.size() * 2), sans.font,
                                                          bounds));
}

TEST(PlatformText, FormatStyleComesFromTheLogicalFont)
{
    struct Case {
        BYTE italic;
        LONG orientation;
        DWRITE_FONT_STYLE style;
    };
    // The italic flag wins whatever the orientation. Without it a positive orientation gives
    // oblique, while zero or a negative one gives normal.
    const Case cases[] = {
        { 0, 0, DWRITE_FONT_STYLE_NORMAL },
        { 0, 900, DWRITE_FONT_STYLE_OBLIQUE },
        { 1, 900, DWRITE_FONT_STYLE_ITALIC },
        { 1, 0, DWRITE_FONT_STYLE_ITALIC },
        { 0, -900, DWRITE_FONT_STYLE_NORMAL },
    };
    for (const Case& c : cases) {
        TestFont font(u"DejaVu Sans", 14, FW_BOLD, c.italic, c.orientation);
        IDWriteTextFormat* format = nullptr;
        ASSERT_TRUE(QVGPlatformTextCreateFormat(font.font, format));
        EXPECT_EQ(format->GetFontStyle(), c.style) << int(c.italic) << " " << c.orientation;
        // The font is made with FW_BOLD in each case, so the weight has to come through beside
        // every style.
        EXPECT_EQ(format->GetFontWeight(), DWRITE_FONT_WEIGHT_BOLD);
        EXPECT_EQ(format->GetFontSize(), 14);
        // The format belongs to the caller, who has to release it.
        format->Release();
    }
    // A dead font handle gives no format.
    QVGFont dead { nullptr, 12, 0, 0 };
    IDWriteTextFormat* format = nullptr;
    EXPECT_FALSE(QVGPlatformTextCreateFormat(dead, format));
    // Measuring has no way to report failure here but a width of 0.
    EXPECT_EQ(Width(u"x", dead), 0);
}

TEST(PlatformText, BoldAndUnknownFamiliesMeasureWithTheirFonts)
{
    TestFont bold(u"DejaVu Sans", 16, FW_BOLD);
    // The expected sum is read from the bold file, so measuring with the regular face would not
    // match it.
    EXPECT_NEAR(Width(u"Hello", bold.font), FontAdvance(kDejaVuSansBold, u"Hello", 16), 0.01f);
    // No family has this name: the system substitutes a font, so the run
    // still measures.
    TestFont unknown(u"No Such Family Anywhere", 16);
    // Which font steps in is not known, so the bound only tells a real measurement from the 0 of a
    // failed one.
    EXPECT_GT(Width(u"Hello", unknown.font), 10);
}

}  // namespace

namespace {

// Records the glyphs a draw hands to the canvas, and how it would paint them.
class RecordingCanvas final : public QVGTextCanvas {
public:
    struct Glyph {
        uint16_t index;
        float x;
        float y;
        QVGGlyphPaint paint;  // its typeface lives only during the draw
        // Copied as text during the draw, so it can still be compared when the typeface is gone.
        std::string face_path;
    };
    // By default a canvas that accepts drawing and is opaque; tests pass false to switch either
    // off.
    explicit RecordingCanvas(bool opaque = true, bool valid = true)
        : m_opaque(opaque), m_valid(valid)
    {
    }
    bool IsValid() override { return m_valid; }
    // With the identity, the recorded positions can be compared directly with the origin given to
    // Draw.
    QVGAffineTransform GetDeviceTransform() override { return QVGAffineTransformMakeIdentity(); }
    bool IsLayerOpaque() override { return m_opaque; }
    bool GetFillColor(uint32_t& r_color) override
    {
        // Opaque black, which a test later looks for in the recorded paint.
        r_color = 0xFF000000;
        return true;
    }
    void DrawGlyph(const QVGGlyphPaint& paint, uint16_t index, float x, float y) override
    {
        // The path has to be asked for now, while the typeface is alive. A null path is stored as
        // an empty string.
        const char* path = QVDWriteTestingGetFacePath(paint.typeface);
        glyphs.push_back({ index, x, y, paint, path != nullptr ? path : "" });
    }
    // Kept in the order of the calls; the right-to-left test relies on that being the reading
    // order.
    std::vector<Glyph> glyphs;

private:
    bool m_opaque;
    bool m_valid;
};

void Draw(QVGTextCanvas& canvas, const std::u16string& text, const QVGFont& font, float x,
          float y, bool right_to_left)
{
    QVGTextCanvasDrawPlatformText(&canvas, text.data(), uint32_t(text.size() * 2), x, y, font,
                                  right_to_left);
}

TEST(PlatformText, LeftToRightGlyphsAdvanceFromTheOrigin)
{
    TestFont sans(u"DejaVu Sans", 16);
    RecordingCanvas canvas;
    Draw(canvas, u"Hello", sans.font, 10, 30, false);
    // ASSERT, because the lines below index the glyphs.
    ASSERT_EQ(canvas.glyphs.size(), 5u);
    EXPECT_FLOAT_EQ(canvas.glyphs[0].x, 10);
    // The pen follows the font file's advances one letter at a time, so each glyph is checked on
    // its own and an error cannot hide in the total.
    float pen = 10;
    for (size_t i = 0; i < 5; i++) {
        EXPECT_NEAR(canvas.glyphs[i].x, pen, 1e-3) << i;
        EXPECT_FLOAT_EQ(canvas.glyphs[i].y, 30);
        pen += FontAdvance(kDejaVuSans, std::u16string(1, u"Hello"[i]), 16);
    }
    // Drawing and measuring have to agree: the distance the pen has covered is the measured width.
    EXPECT_NEAR(pen - 10, Width(u"Hello", sans.font), 0.01f);
}

TEST(PlatformText, RightToLeftGlyphsEndAtTheWidthAndRunLeftwards)
{
    TestFont sans(u"DejaVu Sans", 16);
    // Hebrew "shalom" with a trailing space, which the starting width leaves out.
    std::u16string text = u"\u05E9\u05DC\u05D5\u05DD ";
    RecordingCanvas canvas;
    Draw(canvas, text, sans.font, 100, 30, true);
    ASSERT_EQ(canvas.glyphs.size(), 5u);
    std::u16string letters = text.substr(0, 4);
    // Only the four letters count. With the space included, every expected position would lie too
    // far right.
    float width = FontAdvance(kDejaVuSans, letters, 16);
    // The first glyph (the first letter read) ends at x + the width.
    float first_advance = FontAdvance(kDejaVuSans, letters.substr(0, 1), 16);
    // A glyph's x is its left edge even in a right-to-left run, so its advance is added to reach
    // the right end.
    EXPECT_NEAR(canvas.glyphs[0].x + first_advance, 100 + width, 1e-3);
    for (size_t i = 1; i < canvas.glyphs.size(); i++)
        EXPECT_LT(canvas.glyphs[i].x, canvas.glyphs[i - 1].x) << i;
    // The last letter starts at x itself; the space lies left of it.
    EXPECT_NEAR(canvas.glyphs[3].x, 100, 1e-3);
    EXPECT_LT(canvas.glyphs[4].x, 100);
}

// A text drawn again is not laid out again: its glyphs are the first draw's,
// at the new origin, in either direction; fonts that differ only in size,
// weight or name never share a draw's glyphs.
TEST(PlatformText, ADrawRepeatedGivesTheFirstDrawsGlyphs)
{
    TestFont sans(u"DejaVu Sans", 16);
    // Each of these three differs from sans in one thing only: the size, the weight or the family.
    TestFont larger(u"DejaVu Sans", 17);
    TestFont bold(u"DejaVu Sans", 16, FW_BOLD);
    TestFont mono(u"DejaVu Sans Mono", 16);
    struct Case {
        const char* what;
        std::u16string text;
        bool right_to_left;
    };
    const Case cases[] = {
        { "left to right", u"Repeated words", false },
        { "right to left", u"\u05E9\u05DC\u05D5\u05DD \u05E9", true },
        { "a combining mark", u"e\u0301te\u0301", false },
    };
    for (const Case& c : cases) {
        RecordingCanvas first;
        Draw(first, c.text, sans.font, 10, 30, c.right_to_left);
        ASSERT_FALSE(first.glyphs.empty()) << c.what;
        RecordingCanvas again;
        // The origin moves by 40 both ways, from (10, 30) to (50, 70), which the checks below take
        // off again.
        Draw(again, c.text, sans.font, 50, 70, c.right_to_left);
        ASSERT_EQ(again.glyphs.size(), first.glyphs.size()) << c.what;
        for (size_t i = 0; i < first.glyphs.size(); i++) {
            EXPECT_EQ(again.glyphs[i].index, first.glyphs[i].index) << c.what << " " << i;
            EXPECT_FLOAT_EQ(again.glyphs[i].x - 40, first.glyphs[i].x) << c.what << " " << i;
            EXPECT_FLOAT_EQ(again.glyphs[i].y - 40, first.glyphs[i].y) << c.what << " " << i;
        }
        for (const TestFont* other : { &larger, &bold, &mono }) {
            RecordingCanvas canvas;
            // The first draw's origin again, so that a different x can only come from the font.
            Draw(canvas, c.text, other->font, 10, 30, c.right_to_left);
            // The counts must match, as the loop below uses one index for both lists.
            ASSERT_EQ(canvas.glyphs.size(), first.glyphs.size()) << c.what;
            // One difference in one glyph is enough: the larger font already differs by its text
            // size, 17 against 16.
            bool differs = false;
            for (size_t i = 0; i < first.glyphs.size(); i++)
                differs = differs || canvas.glyphs[i].x != first.glyphs[i].x
                    || canvas.glyphs[i].index != first.glyphs[i].index
                    || canvas.glyphs[i].paint.text_size != first.glyphs[i].paint.text_size
                    || canvas.glyphs[i].face_path != first.glyphs[i].face_path;
            EXPECT_TRUE(differs) << c.what;
        }
    }
}

TEST(PlatformText, SubpixelRenderingOnlyOverOpaqueLayers)
{
    TestFont sans(u"DejaVu Sans", 16);
    struct Case {
        bool opaque;
        bool subpixel;
    };
    // Only the subpixel switch follows the layer; antialiasing stays on in both cases.
    for (Case c : { Case { true, true }, Case { false, false } }) {
        RecordingCanvas canvas(c.opaque);
        Draw(canvas, u"ab", sans.font, 0, 20, false);
        ASSERT_EQ(canvas.glyphs.size(), 2u);
        for (const RecordingCanvas::Glyph& glyph : canvas.glyphs) {
            EXPECT_EQ(glyph.paint.subpixel, c.subpixel);
            EXPECT_TRUE(glyph.paint.anti_alias);
            EXPECT_EQ(glyph.paint.text_size, 16);
            EXPECT_EQ(glyph.face_path, kDejaVuSans);
            // The colour that the canvas gave in GetFillColor.
            EXPECT_EQ(glyph.paint.color, 0xFF000000u);
        }
    }
}

TEST(PlatformText, NothingIsDrawnForAnInvalidCanvasOrAnEmptyRun)
{
    TestFont sans(u"DejaVu Sans", 16);
    RecordingCanvas invalid(true, false);
    Draw(invalid, u"abc", sans.font, 0, 20, false);
    EXPECT_TRUE(invalid.glyphs.empty());
    RecordingCanvas canvas;
    // Null text is accepted together with a length of 0.
    QVGTextCanvasDrawPlatformText(&canvas, nullptr, 0, 0, 20, sans.font, false);
    Draw(canvas, u"", sans.font, 0, 20, true);
    EXPECT_TRUE(canvas.glyphs.empty());
    // There is nothing to compare without a canvas: the call only has to return. The 6 is three
    // characters in bytes.
    QVGTextCanvasDrawPlatformText(nullptr, u"abc", 6, 0, 20, sans.font, false);
}

// The caller owns the string and has to release it.
QVStringRef MakeString(const std::string& text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text.c_str(), &string));
    return string;
}

// A private copy of a DejaVu file, so that its faces are told from the
// system's by their path.
class PrivateFonts : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        m_folder = std::filesystem::temp_directory_path()
            / ("qv-private-fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        m_copy = (m_folder / "PrivateMono.ttf").string();
        std::filesystem::copy_file(kDejaVuSansMono, m_copy,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        // The list of font files outlives a test, so whatever is still in it is taken out here.
        // Each removal shortens the list, hence the walk from the end; i is unsigned, so it counts
        // down to 1 and i - 1 is the index.
        for (uint32_t i = QVProperListGetLength(QVGPlatformTextGetFontFiles()); i > 0; i--) {
            auto path = static_cast<QVStringRef>(
                QVProperListFetchElementAtIndex(QVGPlatformTextGetFontFiles(), i - 1));
            // Removing the file may drop the list's reference to the path, so one is held here
            // until the call is over.
            QVStringRef kept = QVValueRetain(path);
            EXPECT_TRUE(QVGPlatformTextRemoveFontFile(kept));
            QVValueRelease(kept);
        }
        std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path m_folder;
    std::string m_copy;
};

TEST_F(PrivateFonts, AddingTwiceBuildsOnceAndRemovingAnAbsentPathChangesNothing)
{
    QVStringRef path = MakeString(m_copy);
    // The count carries on from earlier tests, so only the increase from here is compared.
    UINT32 builds = QVDWriteTestingGetCustomCollectionBuildCount();
    EXPECT_TRUE(QVGPlatformTextAddFontFile(path));
    EXPECT_TRUE(QVGPlatformTextAddFontFile(path));
    // The second add succeeds as well, but must find the path already there and build nothing.
    EXPECT_EQ(QVDWriteTestingGetCustomCollectionBuildCount(), builds + 1);
    EXPECT_EQ(QVProperListGetLength(QVGPlatformTextGetFontFiles()), 1u);

    QVStringRef absent = MakeString(m_copy + ".absent");
    // Removing a path that was never added counts as success, and the collection is not built
    // again.
    EXPECT_TRUE(QVGPlatformTextRemoveFontFile(absent));
    EXPECT_EQ(QVDWriteTestingGetCustomCollectionBuildCount(), builds + 1);
    EXPECT_EQ(QVProperListGetLength(QVGPlatformTextGetFontFiles()), 1u);

    EXPECT_TRUE(QVGPlatformTextRemoveFontFile(path));
    EXPECT_EQ(QVProperListGetLength(QVGPlatformTextGetFontFiles()), 0u);
    QVValueRelease(absent);
    QVValueRelease(path);
}

TEST_F(PrivateFonts, ABadPathFailsAndKeepsTheCollection)
{
    QVStringRef good = MakeString(m_copy);
    ASSERT_TRUE(QVGPlatformTextAddFontFile(good));
    struct Case {
        const char* what;
        std::string path;
    };
    std::string not_a_font = (m_folder / "not-a-font.ttf").string();
    // A file that exists and can be read but holds no font, next to the case where there is no
    // file.
    FILE* file = std::fopen(not_a_font.c_str(), "w");
    std::fputs("no font here", file);
    std::fclose(file);
    const Case cases[] = {
        { "missing", (m_folder / "missing.ttf").string() },
        { "not a font", not_a_font },
    };
    for (const Case& c : cases) {
        QVStringRef bad = MakeString(c.path);
        EXPECT_FALSE(QVGPlatformTextAddFontFile(bad)) << c.what;
        // The good file is still the only entry, so a failed add has neither joined the list nor
        // emptied it.
        EXPECT_EQ(QVProperListGetLength(QVGPlatformTextGetFontFiles()), 1u) << c.what;
        QVValueRelease(bad);
    }
    // Gives back only this test's reference; TearDown takes the file itself out of the list.
    QVValueRelease(good);
}

TEST_F(PrivateFonts, AFaceNameInThePrivateCollectionIsTakenFromIt)
{
    TestFont mono(u"DejaVu Sans Mono", 12);
    RecordingCanvas before;
    Draw(before, u"x", mono.font, 0, 20, false);
    ASSERT_EQ(before.glyphs.size(), 1u);
    EXPECT_STREQ(before.glyphs[0].face_path.c_str(), kDejaVuSansMono);

    QVStringRef path = MakeString(m_copy);
    ASSERT_TRUE(QVGPlatformTextAddFontFile(path));
    // The same text and font as before the add, so glyphs kept from the first draw must not be
    // used again.
    RecordingCanvas after;
    Draw(after, u"x", mono.font, 0, 20, false);
    ASSERT_EQ(after.glyphs.size(), 1u);
    // The copy has the same glyphs as the system's file, so only the path shows which one was
    // used.
    EXPECT_EQ(after.glyphs[0].face_path, m_copy);

    // Other names still come from the system.
    TestFont sans(u"DejaVu Sans", 12);
    RecordingCanvas other;
    Draw(other, u"x", sans.font, 0, 20, false);
    ASSERT_EQ(other.glyphs.size(), 1u);
    EXPECT_STREQ(other.glyphs[0].face_path.c_str(), kDejaVuSans);
    QVValueRelease(path);
}

TEST_F(PrivateFonts, AFileReplacedAtTheSamePathIsReadAgain)
{
    QVStringRef path = MakeString(m_copy);
    ASSERT_TRUE(QVGPlatformTextAddFontFile(path));
    // The file has to leave the list before it is replaced, or the next add would find its path
    // there and read nothing.
    ASSERT_TRUE(QVGPlatformTextRemoveFontFile(path));
    // The same path now holds DejaVu Sans instead of the mono face.
    std::filesystem::copy_file(kDejaVuSans, m_copy,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(QVGPlatformTextAddFontFile(path));
    TestFont sans(u"DejaVu Sans", 12);
    RecordingCanvas canvas;
    Draw(canvas, u"x", sans.font, 0, 20, false);
    ASSERT_EQ(canvas.glyphs.size(), 1u);
    // If the old contents had been kept, the file would still hold only the mono face, and DejaVu
    // Sans would have come from the system's path.
    EXPECT_EQ(canvas.glyphs[0].face_path, m_copy);
    QVValueRelease(path);
}

bool ListHas(QVProperListRef list, const char* name)
{
    // The string is needed for the search only and is released before the result is returned.
    QVStringRef wanted = MakeString(name);
    uint32_t index = 0;
    bool found = QVProperListFirstIndexOfElement(list, wanted, 0, &index);
    QVValueRelease(wanted);
    return found;
}

TEST_F(PrivateFonts, FamiliesListTheSystemsThenThePrivateOnes)
{
    // Listed before the add, so that the private file's share can be counted.
    QVProperListRef system = nullptr;
    ASSERT_TRUE(QVGPlatformTextListFontFamilies(system));
    EXPECT_TRUE(ListHas(system, "DejaVu Sans"));
    QVStringRef path = MakeString(m_copy);
    ASSERT_TRUE(QVGPlatformTextAddFontFile(path));
    QVProperListRef both = nullptr;
    ASSERT_TRUE(QVGPlatformTextListFontFamilies(both));
    // Exactly one more, although the system has a family of that name too: the private one is
    // listed beside it and not merged.
    ASSERT_EQ(QVProperListGetLength(both), QVProperListGetLength(system) + 1);
    // Not released here, as it belongs to the list; it has to be used before both is released.
    QVStringRef last = static_cast<QVStringRef>(QVProperListFetchTail(both));
    QVStringRef mono = MakeString("DejaVu Sans Mono");
    EXPECT_TRUE(QVValueIsEqualTo(last, mono));
    QVValueRelease(mono);
    QVValueRelease(both);
    QVValueRelease(system);
    QVValueRelease(path);
}

TEST(PlatformText, WithoutTheFactoryEverythingFailsQuietly)
{
    QVGPlatformTextFinalize();
    // Creation only fails while the switch is on. It goes off again straight after the start-up,
    // which leaves the service without a factory but lets a later start succeed.
    QVDWriteTestingFailFactoryCreation(true);
    QVGPlatformTextInitialize();
    QVDWriteTestingFailFactoryCreation(false);

    TestFont sans(u"DejaVu Sans", 16);
    RecordingCanvas canvas;
    Draw(canvas, u"abc", sans.font, 0, 20, false);
    EXPECT_TRUE(canvas.glyphs.empty());
    EXPECT_EQ(Width(u"abc", sans.font), 0);
    QVGRectangle bounds {};
    EXPECT_FALSE(QVGContextMeasurePlatformTextImageBounds(nullptr, u"abc", 6, sans.font, bounds));
    QVStringRef path = MakeString(kDejaVuSans);
    EXPECT_FALSE(QVGPlatformTextAddFontFile(path));
    // With the service running, removing an unknown path succeeds; without it even that fails.
    EXPECT_FALSE(QVGPlatformTextRemoveFontFile(path));
    QVValueRelease(path);
    QVProperListRef families = nullptr;
    EXPECT_FALSE(QVGPlatformTextListFontFamilies(families));

    // Later tests share the service, so it is started again. The checks above are all EXPECT, so a
    // failed one still gets here.
    QVGPlatformTextFinalize();
    QVGPlatformTextInitialize();
    // A width above 0 proves that the restart worked.
    EXPECT_GT(Width(u"abc", sans.font), 0);
}

// The layer's start-up brings the text service and the measurement cache up
// with the hooks, its shut-down takes them down, and a flush keeps the table.
TEST(PlatformText, TheLayerStartsAndStopsTextAndItsCache)
{
    TestFont sans(u"DejaVu Sans", 16);
    // Measures through the cache, whereas Width goes straight to the text service. The 14 is the
    // seven letters in bytes.
    auto cached = [&] {
        return QVGContextMeasurePlatformText(nullptr, u"started", 14, sans.font, QVGAffineTransformMakeIdentity());
    };
    // Undoes the start made by the test environment; the QVGInitialize below puts it back for the
    // tests that follow.
    QVGFinalize();
    EXPECT_EQ(cached(), 0);
    EXPECT_EQ(Width(u"started", sans.font), 0);

    // Emptied first, so that hooks found set further down can only come from QVGInitialize.
    g_qvg_paint_hooks = {};
    g_qvg_effect_hooks = {};
    ASSERT_TRUE(QVGInitialize());
    float direct = Width(u"started", sans.font);
    EXPECT_GT(direct, 0);
    EXPECT_EQ(cached(), direct);
    QVGFlushCaches();
    // Had the flush removed the table as well, this would be 0, as it is after the shut-down.
    EXPECT_EQ(cached(), direct);
    EXPECT_NE(g_qvg_paint_hooks.make_stipple_filter, nullptr);
    EXPECT_NE(g_qvg_paint_hooks.make_legacy_shader, nullptr);
    EXPECT_NE(g_qvg_effect_hooks.make_effect_mask, nullptr);
    // A second start-up changes nothing.
    ASSERT_TRUE(QVGInitialize());
    EXPECT_EQ(cached(), direct);
}

TEST(PlatformText, TheCacheServesTheSameWidths)
{
    TestFont sans(u"DejaVu Sans", 16);
    std::u16string text = u"cached run";
    uint32_t bytes = uint32_t(text.size() * 2);
    QVGAffineTransform identity = QVGAffineTransformMakeIdentity();
    // Before the cache exists the width is 0 (the layer's start-up made one).
    QVGTextMeasurementCacheFinalize();
    // The text service is still running, so the 0 comes from the missing cache alone.
    EXPECT_EQ(QVGContextMeasurePlatformText(nullptr, text.data(), bytes, sans.font, identity), 0);
    ASSERT_TRUE(QVGTextMeasurementCacheInitialize());
    float direct = Width(text, sans.font);
    // The first pass has to measure and store, the second can be answered from the cache; both
    // must equal the direct width exactly.
    for (int pass = 0; pass < 2; pass++)
        EXPECT_EQ(QVGContextMeasurePlatformText(nullptr, text.data(), bytes, sans.font, identity),
                  direct) << pass;
    // The key holds the transform's scale but the width does not change.
    QVGAffineTransform scaled = QVGAffineTransformMakeScale(2, 2);
    EXPECT_EQ(QVGContextMeasurePlatformText(nullptr, text.data(), bytes, sans.font, scaled), direct);
    // Null text gives 0 even with a length that is not 0, and so does a length of 0 with real
    // text.
    EXPECT_EQ(QVGContextMeasurePlatformText(nullptr, nullptr, bytes, sans.font, identity), 0);
    EXPECT_EQ(QVGContextMeasurePlatformText(nullptr, text.data(), 0, sans.font, identity), 0);
    // Long runs bypass the cache and are measured directly.
    std::u16string long_run(32768, u'i');
    // 32768 characters of two bytes each make the 65536.
    EXPECT_NEAR(QVGContextMeasurePlatformText(nullptr, long_run.data(), 65536, sans.font, identity),
                Width(long_run, sans.font), 0.01f);
    // After a flush the width has to be measured anew and must come out the same.
    QVGTextMeasurementCacheFlush();
    EXPECT_EQ(QVGContextMeasurePlatformText(nullptr, text.data(), bytes, sans.font, identity),
              direct);
    // Leaves a new, empty cache in place of the one this test has used, as later tests and the
    // layer's shut-down expect one.
    QVGTextMeasurementCacheFinalize();
    QVGTextMeasurementCacheInitialize();
}

}  // namespace
