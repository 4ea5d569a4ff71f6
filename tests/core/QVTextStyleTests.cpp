// The text-style word: its text form read and written, single words by
// code, and the font style flags it maps to and from.

#include "QVFont.h"
#include "QVTextStyle.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

QVStringRef Make(const std::u16string& text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithChars(
        reinterpret_cast<const QVChar*>(text.data()), uint32_t(text.size()), &string));
    return string;
}

std::string Format(QVTextStyle style)
{
    QVStringRef text = nullptr;
    EXPECT_TRUE(QVTextStyleFormat(style, text));
    std::string result;
    for (uint32_t index = 0; index < QVStringGetLength(text); index++)
        result += char(QVStringGetCharAtIndex(text, index));
    QVValueRelease(text);
    return result;
}

// The parsed word, or -1 when the text does not parse.
int32_t Parse(const std::u16string& text)
{
    QVStringRef string = Make(text);
    QVTextStyle style = 0xFFFF;
    bool parsed = QVTextStyleParse(string, style);
    QVValueRelease(string);
    return parsed ? int32_t(style) : -1;
}

} // namespace

TEST(QVTextStyle, TextFormsParseAndFormatInTheirOwnOrder)
{
    struct Case {
        std::u16string text;
        int32_t style;
        const char* formatted;
    };
    const Case kCases[] = {
        // The empty text is no style, written as the two undefined indices.
        { u"", 0, "undefined,undefined" },
        { u"plain", 0x55, "plain" },
        { u"Bold, Italic", 0x157, "bold,italic" },
        { u"BOLD,\tITALIC", 0x157, "bold,italic" },
        // Any Unicode white space before a word is skipped.
        { u" bold,\u00A0\u2003italic", 0x157, "bold,italic" },
        // "undefined" is a weight first; "normal" and "medium" are the plain indices.
        { u"undefined", 0x50, "undefined" },
        { u"undefined,undefined", 0x50, "undefined" },
        { u"medium,normal", 0x55, "plain" },
        { u"ultracondensed", 0x15, "ultracondensed" },
        { u"extrabold,condensed,strikeout", 0x2038, "extrabold,strikeout,condensed" },
        { u"expanded,underline,strikeout,oblique,demibold", 0x3276,
            "demibold,oblique,underline,strikeout,expanded" },
        // Italic is written before oblique, and only italic when both are set.
        { u"oblique,italic", 0x355, "italic" },
        // Plain and mixed drop what came before them.
        { u"italic,plain", 0x55, "plain" },
        { u"bold,mixed,underline", 0x1055, "underline" },
        // One box kind at a time: the later wins.
        { u"box,threedbox", 0x855, "threedbox" },
        { u"threedbox,box", 0x455, "box" },
        // "group" reads as link and is never written.
        { u"group", 0x4055, "link" },
        { u"link,GROUP", 0x4055, "link" },
        // White space after a word is part of it; an empty word is none.
        { u"bold ,italic", -1, nullptr },
        { u"bold,", -1, nullptr },
        { u",bold", -1, nullptr },
        { u"bold,  ", -1, nullptr },
        { u"heavy", -1, nullptr },
        { u"boldface", -1, nullptr },
        { u"bold;italic", -1, nullptr },
    };
    for (const Case& test : kCases) {
        std::string label(test.text.begin(), test.text.end());
        EXPECT_EQ(Parse(test.text), test.style) << label;
        if (test.formatted != nullptr) {
            EXPECT_EQ(Format(QVTextStyle(test.style)), test.formatted) << label;
        }
    }
}

TEST(QVTextStyle, WordsFormatInOrderAndIndicesPastNineReadAsUndefined)
{
    EXPECT_EQ(Format(0x1157), "bold,italic,underline");
    EXPECT_EQ(Format(0x7C55), "box,threedbox,underline,strikeout,link");
    EXPECT_EQ(Format(0x00FF), "undefined,undefined");
    EXPECT_EQ(Format(0x0A5C), "undefined,oblique,threedbox");
    EXPECT_EQ(Format(0x0057), "bold");
    EXPECT_EQ(QVTextStyleGetWeightName(0x0C), std::string("undefined"));
    EXPECT_EQ(QVTextStyleGetWidthName(0x95), std::string("ultraexpanded"));
    EXPECT_EQ(QVTextStyleGetSlantName(0x355), std::string("italic"));
    EXPECT_EQ(QVTextStyleGetSlantName(0x255), std::string("oblique"));
    EXPECT_EQ(QVTextStyleGetSlantName(0x55), std::string(""));
    EXPECT_EQ(QVTextStyleGetSlantLetter(0x155), std::string("i"));
    EXPECT_EQ(QVTextStyleGetSlantLetter(0x255), std::string("o"));
    EXPECT_EQ(QVTextStyleGetSlantLetter(0x55), std::string("r"));
}

// Every word whose indices are named and that sets at most one slant and
// one box kind reads back as itself, but for a width of 0: "undefined"
// reads as a weight.
TEST(QVTextStyle, EveryNamedStyleReadsBackAsItself)
{
    const QVTextStyle kSlants[] = { 0, kQVTextStyleItalic, kQVTextStyleOblique };
    const QVTextStyle kBoxes[] = { 0, kQVTextStyleBox, kQVTextStyleThreeDBox };
    uint32_t checked = 0;
    for (uint32_t weight = 0; weight <= 9; weight++)
        for (uint32_t width = 1; width <= 9; width++)
            for (QVTextStyle slant : kSlants)
                for (QVTextStyle box : kBoxes)
                    for (uint32_t flags = 0; flags < 8; flags++) {
                        auto style = QVTextStyle(weight | width << 4 | slant | box | flags << 12);
                        std::string text = Format(style);
                        ASSERT_EQ(Parse(std::u16string(text.begin(), text.end())), style) << text;
                        checked++;
                    }
    EXPECT_EQ(checked, 10u * 9 * 3 * 3 * 8);
}

TEST(QVTextStyle, SingleWordsTestAndSwitchByCode)
{
    struct Word {
        const char16_t* text;
        QVTextStyleWord code;
    };
    const Word kWords[] = { { u"Bold", QVTextStyleWord::kBold },
        { u"condensed", QVTextStyleWord::kCondensed }, { u"EXPANDED", QVTextStyleWord::kExpanded },
        { u"italic", QVTextStyleWord::kItalic }, { u"oblique", QVTextStyleWord::kOblique },
        { u"box", QVTextStyleWord::kBox }, { u"threedbox", QVTextStyleWord::kThreeDBox },
        { u"underline", QVTextStyleWord::kUnderline },
        { u"strikeout", QVTextStyleWord::kStrikeout }, { u"link", QVTextStyleWord::kLink },
        { u"group", QVTextStyleWord::kLink } };
    for (const Word& word : kWords) {
        QVStringRef text = Make(word.text);
        QVTextStyleWord code = QVTextStyleWord::kNone;
        EXPECT_TRUE(QVTextStyleParseWord(text, code));
        EXPECT_EQ(code, word.code);
        QVValueRelease(text);
    }
    for (const char16_t* none : { u"plain", u"mixed", u"", u"bold,italic", u"extrabold",
             u"underline ", u"a-very-long-word-that-is-none" }) {
        QVStringRef text = Make(none);
        QVTextStyleWord code = QVTextStyleWord::kBold;
        EXPECT_FALSE(QVTextStyleParseWord(text, code));
        QVValueRelease(text);
    }
    EXPECT_EQ(QVTextStyleGetWordName(QVTextStyleWord::kThreeDBox), std::string("threedbox"));
    EXPECT_EQ(QVTextStyleGetWordName(QVTextStyleWord(0)), std::string(""));
    EXPECT_EQ(QVTextStyleGetWordName(QVTextStyleWord(11)), std::string(""));

    struct Switch {
        QVTextStyle style;
        QVTextStyleWord code;
        bool has;
        QVTextStyle on;
        QVTextStyle off;
    };
    const Switch kSwitches[] = {
        // Bold is weight 7 exactly: extrabold is not bold, and switching
        // bold on or off replaces the weight.
        { 0x57, QVTextStyleWord::kBold, true, 0x57, 0x55 },
        { 0x58, QVTextStyleWord::kBold, false, 0x57, 0x55 },
        { 0x1053, QVTextStyleWord::kBold, false, 0x1057, 0x1055 },
        { 0x35, QVTextStyleWord::kCondensed, true, 0x35, 0x55 },
        { 0x25, QVTextStyleWord::kCondensed, false, 0x35, 0x55 },
        { 0x75, QVTextStyleWord::kExpanded, true, 0x75, 0x55 },
        { 0x85, QVTextStyleWord::kExpanded, false, 0x75, 0x55 },
        { 0x157, QVTextStyleWord::kItalic, true, 0x157, 0x57 },
        { 0x55, QVTextStyleWord::kOblique, false, 0x255, 0x55 },
        { 0x855, QVTextStyleWord::kBox, false, 0xC55, 0x855 },
        { 0x855, QVTextStyleWord::kThreeDBox, true, 0x855, 0x55 },
        { 0x1055, QVTextStyleWord::kUnderline, true, 0x1055, 0x55 },
        { 0x55, QVTextStyleWord::kStrikeout, false, 0x2055, 0x55 },
        { 0x4000, QVTextStyleWord::kLink, true, 0x4000, 0 },
        { 0x7FFF, QVTextStyleWord::kNone, false, 0x7FFF, 0x7FFF },
    };
    for (const Switch& test : kSwitches) {
        EXPECT_EQ(QVTextStyleHasWord(test.style, test.code), test.has) << test.style;
        QVTextStyle on = test.style, off = test.style;
        QVTextStyleSetWord(on, test.code, true);
        QVTextStyleSetWord(off, test.code, false);
        EXPECT_EQ(on, test.on) << test.style;
        EXPECT_EQ(off, test.off) << test.style;
    }
}

TEST(QVTextStyle, FontStyleFlagsMapBothWays)
{
    struct Case {
        QVTextStyle style;
        uint32_t flags;
    };
    // A weight above normal is bold, a width above it expanded and one below
    // it (undefined included) condensed.
    const Case kToFlags[] = { { 0x55, 0 }, { 0x57, kQVFontStyleBold }, { 0x58, kQVFontStyleBold },
        { 0x56, kQVFontStyleBold }, { 0x54, 0 },
        { 0x1F55, kQVFontStyleItalic | kQVFontStyleOblique },
        { 0x157, kQVFontStyleBold | kQVFontStyleItalic }, { 0x255, kQVFontStyleOblique },
        { 0x65, kQVFontStyleExpanded }, { 0x45, kQVFontStyleCondensed },
        { 0x05, kQVFontStyleCondensed }, { 0, kQVFontStyleCondensed } };
    for (const Case& test : kToFlags)
        EXPECT_EQ(QVTextStyleToFontStyle(test.style), test.flags) << test.style;
    // From plain: condensed is applied after expanded, so it wins; the
    // printer flag asks for no style.
    const Case kToStyle[] = { { 0x55, 0 }, { 0x57, kQVFontStyleBold },
        { 0x155, kQVFontStyleItalic }, { 0x255, kQVFontStyleOblique },
        { 0x355, kQVFontStyleItalic | kQVFontStyleOblique }, { 0x75, kQVFontStyleExpanded },
        { 0x35, kQVFontStyleCondensed }, { 0x35, kQVFontStyleCondensed | kQVFontStyleExpanded },
        { 0x55, kQVFontStylePrinter }, { 0x337, 31 } };
    for (const Case& test : kToStyle)
        EXPECT_EQ(QVFontStyleToTextStyle(test.flags), test.style) << test.flags;
}
