// The text-style word's names, codes and text form.

#include "QVTextStyle.h"

#include "QVString.h"
#include "QVUnicode.h"

#include <string.h>

#include <string>

namespace {

// A name's position is the index stored in the style word, so reordering either table changes what
// existing styles mean.
const char* const kWeightNames[] = { "undefined", "ultralight", "extralight", "light", "semilight",
    "medium", "demibold", "bold", "extrabold", "ultrabold" };
const char* const kWidthNames[] = { "undefined", "ultracondensed", "extracondensed", "condensed",
    "semicondensed", "normal", "semiexpanded", "expanded", "extraexpanded", "ultraexpanded" };
// Taken from the weight table but used to bound both, so the two tables must keep the same length,
// now 10.
constexpr uint32_t kIndexCount = sizeof kWeightNames / sizeof kWeightNames[0];
constexpr uint32_t kWidthShift = 4;

// The single words by code, from 1.
const char* const kWordNames[] = { "bold", "condensed", "expanded", "italic", "oblique", "box",
    "threedbox", "underline", "strikeout", "link" };
// Position plus one is the QVTextStyleWord code, and kWordBits is read by the same position; the
// enum and both tables have to change together. The first three bits are 0 because bold, condensed
// and expanded are index values.
constexpr uint32_t kWordCount = sizeof kWordNames / sizeof kWordNames[0];
// The bit of each code from italic on.
constexpr QVTextStyle kWordBits[]
    = { 0, 0, 0, kQVTextStyleItalic, kQVTextStyleOblique, kQVTextStyleBox, kQVTextStyleThreeDBox,
          kQVTextStyleUnderline, kQVTextStyleStrikeout, kQVTextStyleLink };

// Whether the units spell the word, ASCII letters compared without case.
bool WordIs(const QVChar* units, uint32_t count, const char* word)
{
    // Only the text's side is folded to lower case, so the word passed in must already be lower
    // case. Empty text matches none of the names.
    if (strlen(word) != count) return false;
    for (uint32_t index = 0; index < count; index++) {
        QVChar unit = units[index];
        if (unit >= 'A' && unit <= 'Z') unit = QVChar(unit + ('a' - 'A'));
        if (unit != QVChar(word[index])) return false;
    }
    return true;
}

// The index of the word in a name table, or the table's length.
uint32_t IndexOf(const char* const* names, uint32_t length, const QVChar* units, uint32_t count)
{
    uint32_t index = 0;
    while (index < length && !WordIs(units, count, names[index]))
        index++;
    return index;
}

// Applies one word of the text form; false when it is none.
bool ApplyWord(QVTextStyle& x_style, const QVChar* units, uint32_t count)
{
    // The weight table is tried first, and "undefined" is in both tables, so that word sets the
    // weight and leaves the width alone: on its own it parses to 0x50.
    if (QVTextStyleSetWeightFromName(x_style, units, count)) return true;
    if (QVTextStyleSetWidthFromName(x_style, units, count)) return true;
    if (QVTextStyleSetSlantFromName(x_style, units, count)) return true;
    if (WordIs(units, count, "plain") || WordIs(units, count, "mixed")) {
        // Drops everything the earlier words set: "bold,plain" gives 0x55, while "plain,bold"
        // gives 0x57.
        x_style = kQVTextStylePlain;
        return true;
    }
    if (WordIs(units, count, "box")) {
        // In the text form the two boxes replace each other, so the later word wins.
        // QVTextStyleSetWord doesn't do this; it changes one bit and leaves the other box's bit as
        // it was.
        x_style = QVTextStyle((x_style & ~kQVTextStyleThreeDBox) | kQVTextStyleBox);
        return true;
    }
    if (WordIs(units, count, "threedbox")) {
        x_style = QVTextStyle((x_style & ~kQVTextStyleBox) | kQVTextStyleThreeDBox);
        return true;
    }
    struct Flag {
        const char* word;
        QVTextStyle bit;
    };
    static const Flag kFlags[]
        = { { "underline", kQVTextStyleUnderline }, { "strikeout", kQVTextStyleStrikeout },
              { "group", kQVTextStyleLink }, { "link", kQVTextStyleLink } };
    for (const Flag& flag : kFlags)
        if (WordIs(units, count, flag.word)) {
            x_style |= flag.bit;
            return true;
        }
    return false;
}

} // namespace

uint32_t QVTextStyleGetWeight(QVTextStyle style)
{
    // The four bits can hold 10 to 15, beyond the name table, so check the range before using the
    // result as a table index.
    return style & kQVTextStyleWeightMask;
}

const char* QVTextStyleGetWeightName(QVTextStyle style)
{
    uint32_t weight = QVTextStyleGetWeight(style);
    return kWeightNames[weight < kIndexCount ? weight : kQVTextStyleIndexUndefined];
}

bool QVTextStyleSetWeightFromName(QVTextStyle& x_style, const QVChar* word, uint32_t count)
{
    uint32_t index = IndexOf(kWeightNames, kIndexCount, word, count);
    if (index == kIndexCount) return false;
    // The index is at most 9 and so stays inside the mask; the width and the higher bits are kept.
    // "bold" turns 0x55 into 0x57.
    x_style = QVTextStyle((x_style & ~kQVTextStyleWeightMask) | index);
    return true;
}

uint32_t QVTextStyleGetWidth(QVTextStyle style)
{
    return (style & kQVTextStyleWidthMask) >> kWidthShift;
}

const char* QVTextStyleGetWidthName(QVTextStyle style)
{
    uint32_t width = QVTextStyleGetWidth(style);
    return kWidthNames[width < kIndexCount ? width : kQVTextStyleIndexUndefined];
}

bool QVTextStyleSetWidthFromName(QVTextStyle& x_style, const QVChar* word, uint32_t count)
{
    uint32_t index = IndexOf(kWidthNames, kIndexCount, word, count);
    if (index == kIndexCount) return false;
    // "condensed" is index 3, which becomes 0x30 and turns 0x55 into 0x35.
    x_style = QVTextStyle((x_style & ~kQVTextStyleWidthMask) | (index << kWidthShift));
    return true;
}

const char* QVTextStyleGetSlantName(QVTextStyle style)
{
    if ((style & kQVTextStyleItalic) != 0) return "italic";
    if ((style & kQVTextStyleOblique) != 0) return "oblique";
    return "";
}

const char* QVTextStyleGetSlantLetter(QVTextStyle style)
{
    if ((style & kQVTextStyleItalic) != 0) return "i";
    if ((style & kQVTextStyleOblique) != 0) return "o";
    return "r";
}

bool QVTextStyleSetSlantFromName(QVTextStyle& x_style, const QVChar* word, uint32_t count)
{
    if (WordIs(word, count, "oblique")) {
        // The other slant's bit isn't cleared, so "italic,oblique" parses to 0x355; the slant name
        // of that style is "italic".
        x_style |= kQVTextStyleOblique;
        return true;
    }
    if (WordIs(word, count, "italic")) {
        x_style |= kQVTextStyleItalic;
        return true;
    }
    return false;
}

bool QVTextStyleParseWord(QVStringRef word, QVTextStyleWord& r_code)
{
    uint32_t count = QVStringGetLength(word);
    // No word is longer than this; a longer text is none.
    QVChar units[16];
    // The test must come before the copy, since it also keeps count within the fixed buffer.
    if (count > sizeof units / sizeof units[0]) return false;
    QVStringGetChars(word, 0, count, units);
    uint32_t index = IndexOf(kWordNames, kWordCount, units, count);
    // "group" isn't in kWordNames, so it takes link's position, 9, which the code below turns into
    // 10.
    if (index == kWordCount && WordIs(units, count, "group"))
        index = uint32_t(QVTextStyleWord::kLink) - 1;
    if (index == kWordCount) return false;
    r_code = QVTextStyleWord(index + 1);
    return true;
}

const char* QVTextStyleGetWordName(QVTextStyleWord code)
{
    uint32_t index = uint32_t(code);
    return index >= 1 && index <= kWordCount ? kWordNames[index - 1] : "";
}

void QVTextStyleSetWord(QVTextStyle& x_style, QVTextStyleWord code, bool on)
{
    auto set_width = [&](uint32_t index) {
        x_style = QVTextStyle((x_style & ~kQVTextStyleWidthMask) | (index << kWidthShift));
    };
    switch (code) {
    case QVTextStyleWord::kNone:
        return;
    case QVTextStyleWord::kBold:
        // Off sets the normal weight whatever the weight was: 0x57 becomes 0x55, and so does the
        // light 0x53.
        x_style = QVTextStyle((x_style & ~kQVTextStyleWeightMask)
            | (on ? kQVTextStyleIndexBold : kQVTextStyleIndexNormal));
        return;
    case QVTextStyleWord::kCondensed:
        // Condensed and expanded share the width field. Turning one on replaces the other, and
        // turning condensed off also resets an expanded 0x75 to 0x55.
        set_width(on ? kQVTextStyleIndexCondensed : kQVTextStyleIndexNormal);
        return;
    case QVTextStyleWord::kExpanded:
        set_width(on ? kQVTextStyleIndexExpanded : kQVTextStyleIndexNormal);
        return;
    default:
        break;
    }
    uint32_t index = uint32_t(code);
    // Codes past the table change nothing. kNone has already returned, so index - 1 can't wrap;
    // oblique, code 5, reads kWordBits[4], which is 0x200.
    if (index > kWordCount) return;
    QVTextStyle bit = kWordBits[index - 1];
    x_style = on ? QVTextStyle(x_style | bit) : QVTextStyle(x_style & ~bit);
}

bool QVTextStyleHasWord(QVTextStyle style, QVTextStyleWord code)
{
    switch (code) {
    case QVTextStyleWord::kNone:
        return false;
    case QVTextStyleWord::kBold:
        // An exact match, not a minimum: extrabold, index 8, doesn't count as bold.
        return QVTextStyleGetWeight(style) == kQVTextStyleIndexBold;
    case QVTextStyleWord::kCondensed:
        return QVTextStyleGetWidth(style) == kQVTextStyleIndexCondensed;
    case QVTextStyleWord::kExpanded:
        return QVTextStyleGetWidth(style) == kQVTextStyleIndexExpanded;
    default:
        break;
    }
    uint32_t index = uint32_t(code);
    return index <= kWordCount && (style & kWordBits[index - 1]) != 0;
}

bool QVTextStyleParse(QVStringRef text, QVTextStyle& r_style)
{
    uint32_t length = QVStringGetLength(text);
    if (length == 0) {
        // Not the same as "plain": 0 makes both the weight and the width undefined, where plain is
        // 0x55.
        r_style = 0;
        return true;
    }
    std::u16string units(length, u'\0');
    QVStringGetChars(text, 0, length, reinterpret_cast<QVChar*>(units.data()));
    // Words build up in a local, so a bad word late in the text leaves r_style as it was.
    QVTextStyle style = kQVTextStylePlain;
    // The bound is inclusive so that a trailing comma yields one more, empty word, which ApplyWord
    // refuses. In "bold," the second pass starts at 5, equal to the length, and fails. After a
    // final word without a comma, start is length + 1 and the loop ends.
    for (uint32_t start = 0; start <= length;) {
        uint32_t end = start;
        while (end < length && units[end] != u',')
            end++;
        uint32_t first = start;
        while (first < end && QVUnicodeIsWhitespace(units[first]))
            first++;
        if (!ApplyWord(style, reinterpret_cast<const QVChar*>(units.data()) + first, end - first))
            return false;
        start = end + 1;
    }
    r_style = style;
    return true;
}

bool QVTextStyleFormat(QVTextStyle style, QVStringRef& r_text)
{
    if (style == kQVTextStylePlain) return QVStringCreateWithCString("plain", &r_text);
    std::string words;
    auto add = [&](const char* word) {
        if (!words.empty()) words += ',';
        words += word;
    };
    // The words go out in a fixed order, whatever order they were parsed in: 0x1157 gives
    // "bold,italic,underline" and 0x35 gives "condensed".
    if (QVTextStyleGetWeight(style) != kQVTextStyleIndexNormal)
        add(QVTextStyleGetWeightName(style));
    if (*QVTextStyleGetSlantName(style) != '\0') add(QVTextStyleGetSlantName(style));
    if ((style & kQVTextStyleBox) != 0) add("box");
    if ((style & kQVTextStyleThreeDBox) != 0) add("threedbox");
    if ((style & kQVTextStyleUnderline) != 0) add("underline");
    if ((style & kQVTextStyleStrikeout) != 0) add("strikeout");
    if ((style & kQVTextStyleLink) != 0) add("link");
    if (QVTextStyleGetWidth(style) != kQVTextStyleIndexNormal) add(QVTextStyleGetWidthName(style));
    return QVStringCreateWithCString(words.c_str(), &r_text);
}
