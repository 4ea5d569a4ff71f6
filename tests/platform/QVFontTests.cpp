// Fonts: the platform's list of font records (matching, faces, metrics) and
// text measured in an object's effective font, checked against the text
// service's own metrics of DejaVu.

#include "RenamedFontFile.h"
#include "ScreenTestSupport.h"

#include "QVCharset.h"
#include "QVContext.h"
#include "QVFont.h"
#include "QVWin32Screen.h"
#include "QVWindowsFonts.h"
#include "QVSystemServices.h"
#include "QVWindowsSystemInterface.h"

#include "QVGPlatformText.h"
#include "QVGraphics.h"

#include "QVList.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <wingdi.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

using namespace screen_test;

namespace {

// Checks how a name, size, style and printer flag become a Windows font, and how that font then
// measures text. The first tests drive a font list directly: a request finds or makes a record,
// and the record's handle is read back through GDI or the text service to compare faces, weights
// and metrics. Later ones set font attributes on a stack and measure from the objects beneath it,
// so inheritance and rounding are covered too. Service tables, the system interface and the user
// interface flag are shared state, so a test that swaps one saves the old value and puts it back.
constexpr uint16_t kPlain = 0x55;
// Differs from kPlain in the lowest hex digit alone, which is the weight in hundreds: 0x55 becomes
// a logical weight of 500 and 0x57 one of 700.
constexpr uint16_t kBold = 0x57;

QVNameRef Name(const char* text)
{
    return QVNAME(text);
}

// The text service's metrics of a record's font.
QVGFontMetrics MetricsOf(const QVPlatformFont& record)
{
    QVGFontMetrics metrics {};
    QVGFont font { record.handle, record.size, 0, 0 };
    EXPECT_TRUE(QVGPlatformTextGetFontMetrics(font, metrics));
    return metrics;
}

// The caller owns the returned string and must give it to QVValueRelease.
QVStringRef Text(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

QVRectangle Measure(const QVObject& object, const char* text)
{
    QVStringRef string = Text(text);
    QVRectangle bounds = object.MeasureText(string);
    QVValueRelease(string);
    return bounds;
}

} // namespace

// The order of the requests matters: the 12 point plain font has to be the first entry for the
// size 0 lookup further down to find it.
TEST(QVFontList, EntriesMatchByNameSizeStyleAndPrinterFlag)
{
    QVWin32FontList list;
    const QVPlatformFont* plain12 = list.GetFont(Name("DejaVu Sans"), 12, kPlain, false);
    const QVPlatformFont* bold14 = list.GetFont(Name("DejaVu Sans"), 14, kBold, false);
    ASSERT_NE(plain12, nullptr);
    ASSERT_NE(bold14, nullptr);
    EXPECT_NE(plain12, bold14);
    // Names compare without regard to case; size 0 takes the oldest entry.
    EXPECT_EQ(list.GetFont(Name("dejavu sans"), 12, kPlain, false), plain12);
    // Style 0 is passed along with size 0, yet the plain entry with style 0x55 is the answer, so
    // the style does not narrow this lookup.
    EXPECT_EQ(list.GetFont(Name("DEJAVU SANS"), 0, 0, false), plain12);
    // A new size and style, or the printer flag, make new entries.
    EXPECT_NE(list.GetFont(Name("DejaVu Sans"), 14, kPlain, false), bold14);
    EXPECT_NE(list.GetFont(Name("DejaVu Sans"), 12, kPlain, true), plain12);
    // The four are 12 plain, 14 bold, 14 plain and 12 plain for the printer. The lookups in other
    // letter case and with size 0 found existing entries and added none.
    EXPECT_EQ(list.GetCount(), 4u);

    QVNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    // Starts as true so that the check for false below proves the call wrote it.
    bool printer = true;
    ASSERT_TRUE(list.GetFontAttributes(name, size, style, printer, bold14));
    EXPECT_TRUE(QVNameIsEqualToCaseless(name, Name("DejaVu Sans")));
    EXPECT_EQ(size, 14);
    EXPECT_EQ(style, kBold);
    EXPECT_FALSE(printer);
    // A record that did not come from this list has no attributes to report, so the call must
    // fail.
    QVPlatformFont foreign {};
    EXPECT_FALSE(list.GetFontAttributes(name, size, style, printer, &foreign));
}

TEST(QVFontList, RecordsCarryTheFontsOwnMetrics)
{
    QVWin32FontList list;
    const QVPlatformFont* small = list.GetFont(Name("DejaVu Sans"), 14, kPlain, false);
    const QVPlatformFont* large = list.GetFont(Name("DejaVu Sans"), 28, kPlain, false);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // The handle has to exist before MetricsOf passes it to the text service.
    ASSERT_NE(small->handle, nullptr);
    QVGFontMetrics metrics = MetricsOf(*small);
    EXPECT_GT(metrics.ascent, 0);
    EXPECT_GT(metrics.descent, 0);
    EXPECT_FLOAT_EQ(small->ascent, metrics.ascent);
    EXPECT_FLOAT_EQ(small->descent, metrics.descent);
    EXPECT_GT(small->average_width, 0);
    // Metrics scale with the size.
    EXPECT_NEAR(large->ascent, 2 * small->ascent, 0.01);
    EXPECT_NEAR(large->descent, 2 * small->descent, 0.01);
    EXPECT_EQ(small->size, 14);
    EXPECT_EQ(small->printer, 0);
}

TEST(QVFontList, FacesComeFromTheNameUpToItsCommaOrFromTheInterfaceFonts)
{
    QVWin32FontList list;
    // The name is kept whole; the face stops at the comma.
    const QVPlatformFont* suffixed = list.GetFont(Name("DejaVu Sans,unicode"), 14, kPlain, false);
    const QVPlatformFont* plain = list.GetFont(Name("DejaVu Sans"), 14, kPlain, false);
    ASSERT_NE(suffixed, nullptr);
    ASSERT_NE(suffixed->handle, nullptr);
    // Entries are told apart by the whole name, so the suffix makes a second entry although both
    // resolve to the same face and the same ascent.
    EXPECT_NE(suffixed, plain);
    EXPECT_FLOAT_EQ(suffixed->ascent, plain->ascent);

    // The special names in any case, and faces the system lacks, still make
    // fonts; a face of 32 units makes none, one of 31 does.
    for (const char* name : { "(menu)", "(Tooltip)", "(System)", "Helvetica", "No Such Face" }) {
        const QVPlatformFont* record = list.GetFont(Name(name), 12, kPlain, false);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_NE(record->handle, nullptr) << name;
        EXPECT_GT(record->ascent, 0) << name;
    }
    // LOGFONTW holds a face name in 32 units including the terminating null, which leaves 31 for
    // the name itself.
    std::string face31(31, 'f');
    std::string face32(32, 'f');
    EXPECT_NE(list.GetFont(Name(face31.c_str()), 12, kPlain, false)->handle, nullptr);
    const QVPlatformFont* refused = list.GetFont(Name(face32.c_str()), 12, kPlain, false);
    // A refused face still yields a record, with a null handle and zero metrics. A non-null record
    // therefore does not prove that there is a font; the handle has to be checked.
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->handle, nullptr);
    EXPECT_EQ(refused->ascent, 0);
    EXPECT_EQ(refused->average_width, 0);
}

TEST(QVFontList, LogicalFontsTakeTheCellHeightWeightSlantAndSubstituteFaces)
{
    struct Case {
        const char* name;
        uint16_t size;
        // Besides the weight digit, bit 0x0100 turns on italic, while bit 0x0200 leaves italic off
        // and sets the orientation.
        uint16_t style;
        bool printer;
        // Positive, so GDI reads it as a cell height. Rounding twice shows at size 12: 12 × 7/8 is
        // 10.5, rounded to 11, and 11 × 96/72 is 14.67, rounded to 15. Rounding once at the end
        // would give 14.
        LONG height;
        LONG weight;
        BYTE italic;
        // In tenths of a degree, so 3450 is 345 degrees. The escapement is expected to stay 0 even
        // then.
        LONG orientation;
        // The face the font ends up with. A missing face with no substitute keeps its own name on
        // the screen but becomes Arial for the printer, as the last two rows show.
        const char16_t* face;
        BYTE charset;
        BYTE precision;
    };
    const Case cases[] = {
        // size × 7/8, then × 96/72, each rounded
        { "DejaVu Sans", 12, kPlain, false, 15, 500, 0, 0, u"DejaVu Sans", 1, 0 },
        { "DejaVu Sans", 9, kPlain, false, 11, 500, 0, 0, u"DejaVu Sans", 1, 0 },
        { "DejaVu Sans", 10, kPlain, false, 12, 500, 0, 0, u"DejaVu Sans", 1, 0 },
        { "DejaVu Sans", 24, kPlain, false, 28, 500, 0, 0, u"DejaVu Sans", 1, 0 },
        // weight 7 is 700, weight 0 does not care; italic and oblique bits
        { "DejaVu Sans", 12, kBold, false, 15, 700, 0, 0, u"DejaVu Sans", 1, 0 },
        { "DejaVu Sans", 12, 0x0100, false, 15, 0, 1, 0, u"DejaVu Sans", 1, 0 },
        { "DejaVu Sans", 12, 0x0255, false, 15, 500, 0, 3450, u"DejaVu Sans", 1, 0 },
        // a face the system lacks: its substitute, the ANSI set, TrueType only
        { "Helvetica", 12, kPlain, false, 15, 500, 0, 0, u"Arial", 0, 7 },
        { "geneva,unicode", 12, kPlain, false, 15, 500, 0, 0, u"MS Sans Serif", 0, 7 },
        { "No Such Face", 12, kPlain, false, 15, 500, 0, 0, u"No Such Face", 0, 7 },
        { "No Such Face", 12, kPlain, true, 15, 500, 0, 0, u"Arial", 0, 7 },
    };
    // One list serves all the rows, which works because no two rows share name, size, style and
    // printer flag; otherwise a row would read an earlier row's font.
    QVWin32FontList list;
    for (const Case& test : cases) {
        const QVPlatformFont* record
            = list.GetFont(Name(test.name), test.size, test.style, test.printer);
        ASSERT_NE(record, nullptr) << test.name;
        LOGFONTW logical {};
        // GetObjectW returns the number of bytes it stored and 0 on failure, so this also catches
        // a record without a usable handle.
        ASSERT_EQ(GetObjectW(record->handle, sizeof logical, &logical), int(sizeof logical));
        EXPECT_EQ(logical.lfHeight, test.height) << test.name << " " << test.size;
        EXPECT_EQ(logical.lfWeight, test.weight) << test.name << " " << test.style;
        EXPECT_EQ(logical.lfItalic, test.italic) << test.name << " " << test.style;
        EXPECT_EQ(logical.lfOrientation, test.orientation) << test.name << " " << test.style;
        EXPECT_EQ(logical.lfEscapement, 0) << test.name;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(logical.lfFaceName)),
            std::u16string(test.face))
            << test.name;
        EXPECT_EQ(logical.lfCharSet, test.charset) << test.name;
        EXPECT_EQ(logical.lfOutPrecision, test.precision) << test.name;
    }
    // The interface names take the face of the system's non-client fonts.
    for (const char* name : { "(menu)", "(Tooltip)", "(Styled Text)", "(System)" }) {
        LOGFONTW logical {};
        ASSERT_EQ(GetObjectW(list.GetFont(Name(name), 12, kPlain, false)->handle, sizeof logical, &logical),
            int(sizeof logical));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(logical.lfFaceName)), u"Segoe UI")
            << name;
    }
}

// The same name is resolved three times, before the file is loaded, while it is loaded and after
// it is unloaded. The character set and precision tell whether the face was found: default set and
// precision 0 if so, ANSI and 7 if not.
TEST(QVFontList, AFontFileTheScreenLoadsIsAFaceFontsResolveToUntilUnloaded)
{
    const std::string file = ::testing::TempDir() + "platform-renamed-font.ttf";
    ASSERT_TRUE(renamed_font::Write(file));
    QVStringRef path = Text(file.c_str());
    QVWindowsSystemInterface windows;
    // Returns the interface that was in place, which goes back at the end because this one is a
    // local of the test.
    QVSystemInterface* saved = QVServicesReplace(&windows);
    QVWin32Screen screen;
    QVWin32FontList list;
    // The face as its font reads it: its name, character set and precision.
    auto logical_of = [&](uint16_t size) {
        LOGFONTW logical {};
        const QVPlatformFont* record = list.GetFont(Name("Qwerty Sans"), size, kPlain, false);
        EXPECT_EQ(GetObjectW(record->handle, sizeof logical, &logical), int(sizeof logical));
        return logical;
    };
    auto face_of = [](const LOGFONTW& logical) {
        return std::u16string(reinterpret_cast<const char16_t*>(logical.lfFaceName));
    };
    // Unknown: made again under its own face, ANSI and TrueType only.
    LOGFONTW before = logical_of(12);
    EXPECT_EQ(face_of(before), renamed_font::kFamily);
    EXPECT_EQ(before.lfCharSet, 0);
    EXPECT_EQ(before.lfOutPrecision, 7);

    void* handle = nullptr;
    // Loading fills in the handle, and unloading takes it back with the same path and flag.
    ASSERT_TRUE(screen.LoadFontFile(path, false, handle));
    // Each new size makes a new entry, which reads the face back again.
    LOGFONTW loaded = logical_of(13);
    EXPECT_EQ(face_of(loaded), renamed_font::kFamily);
    EXPECT_EQ(loaded.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(loaded.lfOutPrecision, 0);
    // Size 13 was requested a moment ago, so this finds that entry and checks the metrics taken
    // from the loaded file.
    const QVPlatformFont* record = list.GetFont(Name("Qwerty Sans"), 13, kPlain, false);
    EXPECT_GT(record->ascent, 0);
    EXPECT_GT(record->average_width, 0);

    ASSERT_TRUE(screen.UnloadFontFile(path, false, handle));
    // Size 14 is new to the list, so it is resolved with the file already gone and must fall back
    // as size 12 did.
    LOGFONTW after = logical_of(14);
    EXPECT_EQ(after.lfCharSet, 0);
    EXPECT_EQ(after.lfOutPrecision, 7);
    // Unloading again, or loading what is not there, fails.
    EXPECT_FALSE(screen.UnloadFontFile(path, false, handle));
    QVStringRef missing = Text((file + ".missing").c_str());
    EXPECT_FALSE(screen.LoadFontFile(missing, false, handle));
    QVValueRelease(missing);
    QVValueRelease(path);
    QVServicesReplace(saved);
    remove(file.c_str());
}

// Having no user interface is not an error: each call succeeds and hands over an empty list, which
// the caller still has to release.
TEST(QVFontList, ListsAreEmptyWithoutAUserInterface)
{
    Output quiet; // runs without a user interface
    for (int which = 0; which < 3; which++) {
        QVListRef list = nullptr;
        bool listed = which == 0 ? QVWin32ListFontNames(kQVEmptyString, list)
            : which == 1         ? QVWin32ListFontSizes(kQVEmptyString, list)
                                 : QVWin32ListFontStyles(kQVEmptyString, 12, list);
        ASSERT_TRUE(listed);
        EXPECT_TRUE(QVListIsEmpty(list)) << which;
        QVValueRelease(list);
    }
}

TEST(QVFontList, ListsWithAUserInterface)
{
    uint8_t saved = g_noUserInterface;
    g_noUserInterface = 0;
    auto text = [](QVListRef list) {
        QVStringRef string = nullptr;
        // This consumes the list, so the three lists below need no release of their own.
        EXPECT_TRUE(QVListCopyAsStringAndRelease(list, &string));
        char* chars = nullptr;
        EXPECT_TRUE(QVStringConvertToCString(string, &chars));
        std::string copy = chars;
        // The converted characters are a separate allocation, released with free once they have
        // been copied.
        free(chars);
        QVValueRelease(string);
        return copy;
    };
    QVListRef names = nullptr, sizes = nullptr, styles = nullptr;
    ASSERT_TRUE(QVWin32ListFontNames(kQVEmptyString, names));
    ASSERT_TRUE(QVWin32ListFontSizes(kQVEmptyString, sizes));
    ASSERT_TRUE(QVWin32ListFontStyles(kQVEmptyString, 12, styles));
    g_noUserInterface = saved;
    // Entries are joined by newlines. Adding one at each end lets a family be searched for as a
    // whole line, so "DejaVu Sans Mono" cannot pass for "DejaVu Sans" and the first and last
    // entries match too.
    std::string families = "\n" + text(names) + "\n";
    EXPECT_NE(families.find("\nDejaVu Sans\n"), std::string::npos) << families;
    // This is a list with one entry, the number 0, and not an empty list.
    EXPECT_EQ(text(sizes), "0");
    EXPECT_EQ(text(styles), "plain\nbold\nitalic\nbold-italic");
}

// The font is set on the stack alone, so the button and the card measure with what they inherit
// until one gets a member of its own.
TEST(QVObjectMeasureText, TheRectangleSitsOnTheBaselineInTheEffectiveFont)
{
    Tree<> tree;
    QVNameRef face = Name("DejaVu Sans");
    ASSERT_TRUE(tree.stack->SetFontAttributes(face, 14, kPlain));
    const QVPlatformFont* record = QVWin32Fonts().GetFont(face, 14, kPlain, false);
    ASSERT_NE(record, nullptr);

    QVRectangle narrow = Measure(*tree.button, "ii");
    QVRectangle wide = Measure(*tree.button, "WW");
    EXPECT_EQ(narrow.x, 0);
    EXPECT_LT(narrow.width, wide.width);
    // The baseline is at y = 0 and y grows downwards, so the top lies at minus the rounded-up
    // ascent.
    EXPECT_EQ(narrow.y, -int(ceilf(record->ascent)));
    // Ascent and descent are rounded up separately. With 12.4 and 3.3, say, the height would be 13
    // + 4 = 17, while rounding the sum 15.7 would give 16.
    EXPECT_EQ(narrow.height, int(ceilf(record->ascent) + ceilf(record->descent)));
    EXPECT_EQ(wide.height, narrow.height);
    // No characters means no width, but the height is still that of a line, since it comes from
    // the font and not from the text.
    QVRectangle empty = Measure(*tree.button, "");
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, narrow.height);

    // The width is the text service's, rounded up to whole pixels.
    QVGFont font { record->handle, record->size, 0, 0 };
    const QVChar units[] = { 'W', 'W' };
    // The length goes in as bytes, hence sizeof and not the count of two characters.
    float width = QVGContextMeasurePlatformTextWidth(
        nullptr, units, sizeof units, font, QVGAffineTransformMakeIdentity());
    EXPECT_EQ(wide.width, int(ceilf(width)));

    // An own member replaces the inherited one; the rest still comes down.
    ASSERT_TRUE(tree.button->SetFontAttributesMasked(kQVFontFlagOwnSize, nullptr, 28, 0));
    QVRectangle large = Measure(*tree.button, "WW");
    EXPECT_GT(large.width, wide.width);
    EXPECT_GT(large.height, wide.height);
    ASSERT_TRUE(tree.stack->SetFontAttributes(Name("DejaVu Sans Mono"), 14, kPlain));
    // Measured on the card, which has no size of its own. In a fixed-pitch face "ii" and "WW" are
    // equally wide, which shows that the stack's new face reached the card.
    QVRectangle mono_narrow = Measure(*tree.card, "ii");
    QVRectangle mono_wide = Measure(*tree.card, "WW");
    EXPECT_EQ(mono_narrow.width, mono_wide.width);
}

// Unlike an empty string in a real font, which keeps its line height, a missing service makes the
// height zero as well.
TEST(QVObjectMeasureText, WithoutFontServicesEverythingMeasuresZero)
{
    Tree<> tree;
    QVFontServices saved = QVFontServicesGet();
    QVFontServicesInstall({});
    QVRectangle bounds = Measure(*tree.card, "Hello");
    // The table is shared by later tests, so it is put back before any result is checked.
    QVFontServicesInstall(saved);
    EXPECT_EQ(bounds.x, 0);
    EXPECT_EQ(bounds.y, 0);
    EXPECT_EQ(bounds.width, 0);
    EXPECT_EQ(bounds.height, 0);
}

TEST(QVFontDrawing, DrawingGetsTheFontsGraphicsFontAndMetrics)
{
    QVFont* font = QVFont::Create(Name("DejaVu Sans"), 16, kBold, false);
    ASSERT_NE(font, nullptr);
    const QVPlatformFont* record = font->GetPlatformFont();
    ASSERT_NE(record, nullptr);
    QVContextServices services = QVContextServicesGet();
    ASSERT_NE(services.get_platform_font, nullptr);
    QVGFont graphics_font {};
    ASSERT_TRUE(services.get_platform_font(font, graphics_font));
    // Drawing and measuring must share the record's own handle, or text would be drawn in one font
    // and laid out by another.
    EXPECT_EQ(graphics_font.handle, record->handle);
    EXPECT_EQ(graphics_font.size, 16);
    EXPECT_EQ(graphics_font.style, kQVGFontStyleBold);
    EXPECT_FLOAT_EQ(services.get_font_ascent(font), record->ascent);
    EXPECT_FLOAT_EQ(services.get_font_descent(font), record->descent);
    font->Release();

    // A font whose face makes no platform font draws nothing.
    std::string long_face(40, 'f');
    // 40 units is past the 31 a face may have. The font object is still created, so the failure
    // shows only when its platform font is asked for.
    QVFont* faceless = QVFont::Create(Name(long_face.c_str()), 16, kPlain, false);
    ASSERT_NE(faceless, nullptr);
    EXPECT_FALSE(services.get_platform_font(faceless, graphics_font));
    EXPECT_EQ(services.get_font_ascent(faceless), 0);
    faceless->Release();
}

// The answer comes from the font GDI selects and not from the request: the logical font for this
// face asks for the default set, yet the result expected here is the ANSI one.
TEST(QVWin32Screen, FontCharsetsAreTheEngineNumbersOfTheResolvedFontsSets)
{
    QVWin32Screen closed;
    QVStringRef face = Text("DejaVu Sans");
    // Without its memory context the screen answers none.
    EXPECT_EQ(closed.GetFontCharset(face), 0u);
    QVWin32Screen screen;
    ASSERT_TRUE(screen.Open());
    EXPECT_EQ(screen.GetFontCharset(face), QVCharsetFromWindowsCharset(ANSI_CHARSET));
    // One unit over the longest face name, which gives 0 even though the screen is open.
    std::string long_face(32, 'f');
    QVStringRef too_long = Text(long_face.c_str());
    EXPECT_EQ(screen.GetFontCharset(too_long), 0u);
    screen.Close(true);
    QVValueRelease(too_long);
    QVValueRelease(face);
}
