// The shared font table over the platform's records: entries shared by key
// and by record, counted, with the fixed advance of fixed-pitch faces; text
// measured and bounded in pieces on the text stand-in's synthetic face, so
// that every width is exact; pieces handed out as strings; and records made
// again after a flush.

#include "QVFont.h"
#include "QVWindowsFonts.h"

#include "QVGPlatformText.h"
#include "QVGraphics.h"
#include "QVGraphicsLayer.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <QVDWriteTesting.h>

#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kPlain = 0x55;
constexpr const char* kSynthetic = "Synthetic Test Face";

QVStringRef Text(const std::u16string& text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithChars(
        reinterpret_cast<const QVChar*>(text.data()), uint32_t(text.size()), &string));
    return string;
}

// The synthetic face for the test's length: every code point 500 units of a
// 1000-unit em, marks 0, "W" 900 and "i" 250.
class SyntheticFace {
public:
    SyntheticFace()
    {
        static const UINT32 kAdvances[] = { 'W', 900, 'i', 250 };
        QVDWriteSyntheticFace face = QVDWriteTestingStandardSyntheticFace();
        face.advances = kAdvances;
        face.advance_count = 2;
        QVDWriteTestingAddSyntheticFace(face);
    }
    ~SyntheticFace() { QVDWriteTestingRemoveSyntheticFace(kSynthetic); }
    SyntheticFace(const SyntheticFace&) = delete;
    SyntheticFace& operator=(const SyntheticFace&) = delete;
};

QVFont* MakeFont(const char* name, uint32_t flags, uint32_t size)
{
    QVFont* font = nullptr;
    EXPECT_TRUE(QVFontCreate(QVNAME(name), flags, size, font));
    return font;
}

float Width(QVFont* font, const std::u16string& text)
{
    QVStringRef string = Text(text);
    float width = QVFontMeasureTextFloat(font, string, QVGAffineTransformMakeIdentity());
    QVValueRelease(string);
    return width;
}

} // namespace

TEST(QVFontTable, RequestsOfOneKeyShareACountedEntry)
{
    SyntheticFace face;
    QVNameRef name = QVNAME(kSynthetic);
    QVFont* first = MakeFont(kSynthetic, kQVFontStyleBold, 37);
    QVFont* second = MakeFont("synthetic test face", kQVFontStyleBold, 37);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(QVFont::Find(name, kQVFontStyleBold, 37, false), first);
    // Another size, other flags, or the ideal-layout flag: other entries.
    QVFont* larger = MakeFont(kSynthetic, kQVFontStyleBold, 38);
    QVFont* italic = MakeFont(kSynthetic, kQVFontStyleBold | kQVFontStyleItalic, 37);
    QVFont* ideal = QVFont::Create(name, 37, 0x57, true);
    EXPECT_NE(larger, first);
    EXPECT_NE(italic, first);
    EXPECT_NE(ideal, first);
    EXPECT_TRUE(ideal->IsUnicode());
    // Text style words that differ only in what the font does not draw,
    // or in a weight on the same side of normal, are the same request.
    QVFont* underlined = QVFont::Create(name, 37, 0x1057, false);
    QVFont* extrabold = QVFont::Create(name, 37, 0x58, false);
    EXPECT_EQ(underlined, first);
    EXPECT_EQ(extrabold, first);
    EXPECT_EQ(first->GetStyle(), 0x57);
    EXPECT_EQ(QVFontGetStyle(first), kQVFontStyleBold);
    EXPECT_EQ(QVFontGetSize(first), 37u);
    EXPECT_EQ(QVFontGetName(first), name);
    for (QVFont* font : { second, larger, italic, ideal, underlined, extrabold })
        font->Release();

    // The last reference takes the entry out of the table.
    EXPECT_EQ(QVFont::Find(name, kQVFontStyleBold, 37, false), first);
    QVFontRelease(first);
    EXPECT_EQ(QVFont::Find(name, kQVFontStyleBold, 37, false), nullptr);
    QVFontRelease(nullptr);
}

TEST(QVFontTable, KeysThePlatformResolvesToOneRecordShareTheFirstEntry)
{
    SyntheticFace face;
    QVFont* font = MakeFont(kSynthetic, 0, 41);
    ASSERT_NE(font, nullptr);
    const QVPlatformFont* record = QVFontGetPlatformFont(font);
    ASSERT_NE(record, nullptr);
    QVFont* same = nullptr;
    ASSERT_TRUE(
        QVFontCreateWithPlatformFont(QVNAME("Another Name"), kQVFontStyleItalic, 9, record, same));
    EXPECT_EQ(same, font);
    EXPECT_EQ(QVFontGetSize(same), 41u);
    same->Release();
    // Without a record, entries are told apart by their keys alone.
    QVFont* bare = nullptr;
    QVFont* other = nullptr;
    ASSERT_TRUE(QVFontCreateWithPlatformFont(QVNAME("No Record"), 0, 9, nullptr, bare));
    ASSERT_TRUE(QVFontCreateWithPlatformFont(QVNAME("No Record Either"), 0, 9, nullptr, other));
    EXPECT_NE(bare, other);
    EXPECT_EQ(QVFontGetPlatformHandle(bare), nullptr);
    EXPECT_FALSE(QVFontIsPrinterFont(bare));
    EXPECT_EQ(QVFontGetAscent(bare), 0);
    EXPECT_EQ(QVFontMeasureTextFloat(bare, QVSTR("text"), QVGAffineTransformMakeIdentity()), 0);
    bare->Release();
    other->Release();
    font->Release();
}

TEST(QVFontTable, FixedPitchFacesGetTheirCommonAdvance)
{
    // A face whose space, "i", "l", "m" and "w" advance alike: the width
    // rounded half up; "i" differing makes the font proportional.
    static const UINT32 kNarrowI[] = { 'i', 250 };
    QVDWriteSyntheticFace fixed = QVDWriteTestingStandardSyntheticFace();
    fixed.family = "Fixed Synthetic";
    QVDWriteTestingAddSyntheticFace(fixed);
    QVDWriteSyntheticFace proportional = QVDWriteTestingStandardSyntheticFace();
    proportional.family = "Proportional Synthetic";
    proportional.advances = kNarrowI;
    proportional.advance_count = 1;
    QVDWriteTestingAddSyntheticFace(proportional);

    struct Case {
        const char* name;
        uint32_t size;
        int32_t advance;
    };
    const Case kCases[] = { { "Fixed Synthetic", 10, 5 }, { "Fixed Synthetic", 11, 6 },
        { "Fixed Synthetic", 13, 7 }, { "Proportional Synthetic", 10, 0 },
        { "DejaVu Sans", 12, 0 } };
    for (const Case& test : kCases) {
        QVFont* font = MakeFont(test.name, 0, test.size);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetFixedAdvance(), test.advance) << test.name << " " << test.size;
        QVGFont graphics_font {};
        ASSERT_TRUE(font->GetGraphicsFont(graphics_font));
        EXPECT_EQ(graphics_font.fixed_advance, uint16_t(test.advance));
        font->Release();
    }
    // DejaVu Sans Mono: its own space width, rounded.
    QVFont* mono = MakeFont("DejaVu Sans Mono", 0, 15);
    QVGFont graphics_font {};
    ASSERT_TRUE(mono->GetGraphicsFont(graphics_font));
    const QVChar space = ' ';
    float width = QVGContextMeasurePlatformText(
        nullptr, &space, sizeof space, graphics_font, QVGAffineTransformMakeIdentity());
    EXPECT_GT(width, 0);
    EXPECT_EQ(mono->GetFixedAdvance(), int32_t(floorf(width + 0.5f)));
    mono->Release();
    QVDWriteTestingRemoveSyntheticFace("Fixed Synthetic");
    QVDWriteTestingRemoveSyntheticFace("Proportional Synthetic");
}

TEST(QVFontTable, TextMeasuresAsTheSumOfItsPieces)
{
    SyntheticFace face;
    QVFont* font = MakeFont(kSynthetic, 0, 10);
    ASSERT_NE(font, nullptr);
    // 800 and 200 units of the em: ascent 8, descent 2; "x" is 5 wide.
    EXPECT_FLOAT_EQ(QVFontGetAscent(font), 8);
    EXPECT_FLOAT_EQ(QVFontGetDescent(font), 2);
    EXPECT_FLOAT_EQ(QVFontGetLeading(font), 0);
    EXPECT_FLOAT_EQ(QVFontGetAverageWidth(font), 5);
    EXPECT_FLOAT_EQ(font->GetAscent(), 8);

    struct Case {
        std::u16string text;
        float width;
    };
    const Case kCases[] = {
        { u"", 0 },
        { u"one two three", 65 },
        // Trailing spaces count; marks take no room; a pair is one character.
        { u"end  ", 25 },
        { u"e\u0301te\u0301", 15 },
        { u"\U0001F600!", 10 },
        { u"Wi", 11.5f },
        // Past 64 units the pieces add up all the same.
        { std::u16string(70, u'a') + u" " + std::u16string(130, u'b'), 1005 },
    };
    for (const Case& test : kCases)
        EXPECT_FLOAT_EQ(Width(font, test.text), test.width) << test.text.size();

    QVStringRef text = Text(u"Wide text");
    const QVGAffineTransform identity = QVGAffineTransformMakeIdentity();
    EXPECT_FLOAT_EQ(QVFontMeasureTextSubstringFloat(font, text, 1, 3, identity), 12.5f);
    // The range is cut to the string; the integer forms floor.
    EXPECT_FLOAT_EQ(QVFontMeasureTextSubstringFloat(font, text, 5, 100, identity), 20);
    EXPECT_FLOAT_EQ(QVFontMeasureTextSubstringFloat(font, text, 40, 3, identity), 0);
    EXPECT_EQ(QVFontMeasureTextSubstring(font, text, 1, 3, identity), 12);
    EXPECT_EQ(QVFontMeasureText(font, text, identity), 46);
    EXPECT_FLOAT_EQ(QVFontMeasureTextFloat(font, text, identity), 46.5f);
    EXPECT_FLOAT_EQ(font->MeasureText(text, identity), 46.5f);
    QVValueRelease(text);
    EXPECT_FLOAT_EQ(QVFontMeasureTextFloat(nullptr, QVSTR("text"), identity), 0);
    font->Release();
}

TEST(QVFontTable, InkBoundsPutThePiecesSideBySide)
{
    SyntheticFace face;
    QVFont* font = MakeFont(kSynthetic, 0, 10);
    QVStringRef text = Text(u"ab cd");
    QVGRectangle bounds { 1, 1, 1, 1 };
    // "ab" is 10 wide, " cd" 15: the second starts where the first ends.
    EXPECT_TRUE(QVFontMeasureTextImageBounds(font, text, QVGAffineTransformMakeIdentity(), bounds));
    EXPECT_FLOAT_EQ(bounds.x, 0);
    EXPECT_FLOAT_EQ(bounds.y, -8);
    EXPECT_FLOAT_EQ(bounds.width, 25);
    EXPECT_FLOAT_EQ(bounds.height, 10);
    EXPECT_TRUE(QVFontMeasureTextSubstringImageBounds(
        font, text, 2, 3, QVGAffineTransformMakeIdentity(), bounds));
    EXPECT_FLOAT_EQ(bounds.width, 15);
    // Nothing to measure: the empty rectangle, still true.
    EXPECT_TRUE(QVFontMeasureTextSubstringImageBounds(
        font, text, 0, 0, QVGAffineTransformMakeIdentity(), bounds));
    EXPECT_FLOAT_EQ(bounds.width, 0);
    EXPECT_TRUE(
        QVFontMeasureTextImageBounds(nullptr, text, QVGAffineTransformMakeIdentity(), bounds));
    EXPECT_FLOAT_EQ(bounds.height, 0);
    QVValueRelease(text);
    font->Release();
}

namespace {

struct Piece {
    std::u16string text;
    uint32_t start;
    uint32_t length;
    QVFont* font;
    bool operator==(const Piece&) const = default;
};

std::vector<Piece> BreakText(
    QVFont* font, QVStringRef text, uint32_t start, uint32_t length, bool reverse)
{
    std::vector<Piece> pieces;
    QVFontBreakText(
        font, text, start, length,
        [](QVFont* piece_font, QVStringRef piece, uint32_t piece_start, uint32_t piece_length,
            void* context) {
            std::u16string units(QVStringGetLength(piece), u'\0');
            QVStringGetChars(
                piece, 0, uint32_t(units.size()), reinterpret_cast<QVChar*>(units.data()));
            static_cast<std::vector<Piece>*>(context)->push_back(
                { units, piece_start, piece_length, piece_font });
        },
        &pieces, reverse);
    return pieces;
}

} // namespace

TEST(QVFontTable, BreakingTextHandsEachPieceOverAsAString)
{
    SyntheticFace face;
    QVFont* font = MakeFont(kSynthetic, 0, 10);
    QVStringRef text = Text(u"[one two three]");
    std::vector<Piece> forward = BreakText(font, text, 1, 13, false);
    const std::vector<Piece> kForward
        = { { u"one", 0, 3, font }, { u" two", 0, 4, font }, { u" three", 0, 6, font } };
    EXPECT_EQ(forward, kForward);
    std::vector<Piece> reverse = BreakText(font, text, 1, 13, true);
    const std::vector<Piece> kReverse
        = { { u"three", 0, 5, font }, { u"two ", 0, 4, font }, { u"one ", 0, 4, font } };
    EXPECT_EQ(reverse, kReverse);
    // An empty range, or a font without a record, hands out nothing.
    EXPECT_TRUE(BreakText(font, text, 3, 0, false).empty());
    QVFont* bare = nullptr;
    ASSERT_TRUE(QVFontCreateWithPlatformFont(QVNAME("No Record"), 0, 9, nullptr, bare));
    EXPECT_TRUE(BreakText(bare, text, 0, 5, false).empty());
    EXPECT_TRUE(BreakText(nullptr, text, 0, 5, false).empty());
    bare->Release();
    QVValueRelease(text);
    font->Release();
}

TEST(QVFontTable, PrinterFontsAskForPrinterRecords)
{
    SyntheticFace face;
    QVFont* screen = MakeFont(kSynthetic, 0, 12);
    QVFont* printer = MakeFont(kSynthetic, kQVFontStylePrinter, 12);
    ASSERT_NE(printer, screen);
    EXPECT_FALSE(QVFontIsPrinterFont(screen));
    EXPECT_TRUE(QVFontIsPrinterFont(printer));
    ASSERT_NE(QVFontGetPlatformFont(printer), nullptr);
    EXPECT_EQ(QVFontGetPlatformFont(printer)->printer, 1);
    EXPECT_NE(QVFontGetPlatformFont(printer), QVFontGetPlatformFont(screen));
    printer->Release();
    screen->Release();
}

TEST(QVFontTable, RecomputingAsksForEveryRecordAgain)
{
    QVDWriteSyntheticFace fixed = QVDWriteTestingStandardSyntheticFace();
    fixed.family = "Fading Synthetic";
    QVDWriteTestingAddSyntheticFace(fixed);
    QVFont* font = MakeFont("Fading Synthetic", 0, 10);
    ASSERT_NE(QVFontGetPlatformFont(font), nullptr);
    EXPECT_EQ(font->GetFixedAdvance(), 5);
    EXPECT_FLOAT_EQ(Width(font, u"ilm"), 15);

    // The face goes: made again, the record finds the face the name falls
    // back to, whose widths are measured afresh; the fixed advance stays.
    QVDWriteTestingRemoveSyntheticFace("Fading Synthetic");
    QVFontRecomputeAll();
    const QVPlatformFont* record = QVFontGetPlatformFont(font);
    ASSERT_NE(record, nullptr);
    QVNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    bool printer = true;
    ASSERT_TRUE(QVWin32Fonts().GetFontAttributes(name, size, style, printer, record));
    EXPECT_EQ(size, 10);
    EXPECT_EQ(style, kPlain);
    EXPECT_FALSE(printer);
    EXPECT_NE(Width(font, u"ilm"), 15);
    EXPECT_EQ(font->GetFixedAdvance(), 5);
    font->Release();
}

namespace {

// The leftmost and rightmost inked columns of the text drawn on a clear
// raster with its baseline origin at (4, 20).
struct Ink {
    int32_t left;
    int32_t right;
};

Ink DrawInk(QVFont* font, QVStringRef text, bool right_to_left, bool in_pieces)
{
    constexpr uint32_t kWidth = 300, kHeight = 30;
    std::vector<uint32_t> pixels(kWidth * kHeight, 0);
    QVGContext* context = nullptr;
    EXPECT_TRUE(QVGContextCreateWithPixels(
        kWidth, kHeight, kWidth * 4, pixels.data(), kQVGHasAlpha, context));
    QVGContextSetFillRGBA(context, 0, 0, 0, 1);
    QVFontDrawText(context, 4, 20, text, font, right_to_left, in_pieces);
    QVGContextRelease(context);
    Ink ink { int32_t(kWidth), -1 };
    for (uint32_t y = 0; y < kHeight; y++)
        for (uint32_t x = 0; x < kWidth; x++)
            if ((pixels[y * kWidth + x] >> 24) != 0) {
                ink.left = std::min(ink.left, int32_t(x));
                ink.right = std::max(ink.right, int32_t(x));
            }
    return ink;
}

} // namespace

// Drawn in pieces, each piece advances the pen by its own width; a
// right-to-left run is cut from its end, which is drawn leftmost, so the
// letters that begin this text end up right of its spaces.
TEST(QVFontTable, DrawingInPiecesPutsARightToLeftRunsEndLeftmost)
{
    QVFont* font = MakeFont("DejaVu Sans", 0, 12);
    QVStringRef text = Text(u"WWWWW" + std::u16string(30, u' '));
    QVStringRef letters = Text(u"WWWWW");
    const float width = QVFontMeasureTextFloat(font, text, QVGAffineTransformMakeIdentity());
    const float letters_width
        = QVFontMeasureTextFloat(font, letters, QVGAffineTransformMakeIdentity());
    ASSERT_GT(width, letters_width + 60);
    Ink whole = DrawInk(font, text, false, false);
    Ink pieces = DrawInk(font, text, false, true);
    Ink reversed = DrawInk(font, text, true, true);
    // Left to right the letters come first, in pieces as at once.
    EXPECT_NEAR(pieces.left, whole.left, 1);
    EXPECT_NEAR(pieces.right, whole.right, 1);
    EXPECT_LT(pieces.right, 4 + letters_width + 4);
    // Right to left the spaces go first and the letters end the run; the
    // space before them is their piece's last character.
    QVStringRef space = Text(u" ");
    const float space_width = QVFontMeasureTextFloat(font, space, QVGAffineTransformMakeIdentity());
    QVValueRelease(space);
    EXPECT_GT(reversed.left, 4 + width - letters_width - space_width - 2);
    EXPECT_LT(reversed.right, 4 + width + 2);
    QVValueRelease(letters);
    QVValueRelease(text);
    font->Release();
}
