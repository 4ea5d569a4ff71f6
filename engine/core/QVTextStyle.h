// The text-style word that objects, runs and the interchange formats share:
// a weight index in bits 0-3, a width index in bits 4-7 (5 is the normal one
// of each), then the slant and decoration bits. Its script form is a list of
// comma-separated words; single words are tested and switched by code.
#pragma once

#include "QVBase.h"

#include <stdint.h>

using QVTextStyle = uint16_t;

enum : QVTextStyle {
    kQVTextStyleWeightMask = 0x000F,
    kQVTextStyleWidthMask = 0x00F0,
    kQVTextStylePlain = 0x55,
    kQVTextStyleItalic = 0x100,
    kQVTextStyleOblique = 0x200,
    kQVTextStyleBox = 0x400,
    kQVTextStyleThreeDBox = 0x800,
    kQVTextStyleUnderline = 0x1000,
    kQVTextStyleStrikeout = 0x2000,
    kQVTextStyleLink = 0x4000,
};

// Weight and width indices: 0 "undefined", 5 the normal ("medium", "normal"),
// 9 the last; an index above 9 reads as "undefined" wherever it is named.
enum : uint32_t {
    kQVTextStyleIndexUndefined = 0,
    kQVTextStyleIndexCondensed = 3,
    kQVTextStyleIndexNormal = 5,
    kQVTextStyleIndexBold = 7,
    kQVTextStyleIndexExpanded = 7,
    kQVTextStyleIndexLast = 9,
};

// The codes of the single style words, by which one style is tested or set.
enum class QVTextStyleWord : uint32_t {
    kNone = 0,
    kBold = 1,
    kCondensed = 2,
    kExpanded = 3,
    kItalic = 4,
    kOblique = 5,
    kBox = 6,
    kThreeDBox = 7,
    kUnderline = 8,
    kStrikeout = 9,
    kLink = 10,
};

// Names are static C strings; every word comparison ignores case.
uint32_t QVTextStyleGetWeight(QVTextStyle style);
const char* QVTextStyleGetWeightName(QVTextStyle style);
// Replaces the weight when the word (UTF-16, count units) is a weight name.
bool QVTextStyleSetWeightFromName(QVTextStyle& x_style, const QVChar* word, uint32_t count);
uint32_t QVTextStyleGetWidth(QVTextStyle style);
const char* QVTextStyleGetWidthName(QVTextStyle style);
// Replaces the width when the word is a width name.
bool QVTextStyleSetWidthFromName(QVTextStyle& x_style, const QVChar* word, uint32_t count);
// "italic" when 0x100 is set, else "oblique" when 0x200 is, else empty; the
// letter form gives "i", "o" or "r" by the same test.
const char* QVTextStyleGetSlantName(QVTextStyle style);
const char* QVTextStyleGetSlantLetter(QVTextStyle style);
// "oblique" adds 0x200, "italic" 0x100; false for any other word.
bool QVTextStyleSetSlantFromName(QVTextStyle& x_style, const QVChar* word, uint32_t count);

// The code of a single style word ("group" reads as "link"); false when the
// word is none of them.
bool QVTextStyleParseWord(QVStringRef word, QVTextStyleWord& r_code);
// The word of a code; empty for a code outside the table.
const char* QVTextStyleGetWordName(QVTextStyleWord code);
// Switches one style on or off: bold and the widths replace their index
// (off gives the normal one), the other codes their bit.
void QVTextStyleSetWord(QVTextStyle& x_style, QVTextStyleWord code, bool on);
// Whether the style has the word: bold is weight 7 exactly, condensed width
// 3 and expanded width 7, the others their bit.
bool QVTextStyleHasWord(QVTextStyle style, QVTextStyleWord code);

// The textStyle text: the empty text is 0; otherwise the words from plain,
// in order, white space before each word skipped and white space after it
// part of it. False when a word is none of the style's words (nothing
// written); the caller reports that.
bool QVTextStyleParse(QVStringRef text, QVTextStyle& r_style);
// The words of a style (a new string): "plain" for 0x55; otherwise the
// weight unless normal, the slant, "box", "threedbox", "underline",
// "strikeout", "link", then the width unless normal. False when memory runs
// out.
bool QVTextStyleFormat(QVTextStyle style, QVStringRef& r_text);
