// Small engine utilities that the script engine calls: caseless comparison of
// native characters, the engine's text forms of numbers and values, the
// single-token test and rectangle transformation.
#pragma once

#include "QVGraphics.h"
#include "QVRectangle.h"

#include "QVBase.h"
#include "QVString.h"

#include <stddef.h>

// Compares exactly n native characters ignoring case (each byte lowered in
// the native code page). Answers 0 when they are equal, else the difference
// of the first differing lowered bytes taken as unsigned values. It does not
// stop at a zero byte, so the caller makes sure a difference comes before
// either buffer ends.
int QVUtilCharsCompareCaseless(const char* a, const char* b, size_t n);

// The lower-case partner of each native byte, as QVUtilCharsCompareCaseless
// lowers them; read from the code page once, at first use.
inline const uint8_t* QVUtilNativeLowercaseTable()
{
    static const struct Table {
        uint8_t lowered[256];
        Table()
        {
            for (unsigned byte = 0; byte < 256; byte++)
                lowered[byte]
                    = static_cast<uint8_t>(QVNativeCharLowercase(static_cast<QVNativeChar>(byte)));
        }
    } s_table;
    return s_table.lowered;
}

// The room QVUtilRealToWholeNumberText needs.
constexpr size_t kQVUtilWholeNumberTextSize = 192;
// Writes the text QVUtilRealToString gives for a whole number, without making a
// string, and answers its length; 0 (nothing written) when the number is not
// whole or the format is too wide, for which only QVUtilRealToString answers.
size_t QVUtilRealToWholeNumberText(double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals, char (&r_text)[kQVUtilWholeNumberTextSize]);
// Whether that text of the number is the plain decimal text of a whole
// number (no padding, no decimals), and the number.
bool QVUtilRealIsPlainWholeNumber(double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals, int64_t& r_integer);

// Formats a double as printf's "%0*.*f" with the width and the maximum
// number of decimals, then removes trailing zeros down to the minimum number
// of decimals (and the point when no decimal is left), drops a minus sign
// that only zeros follow, and prints values from -2.220446049250313e-15 to 0
// as 0. The new string caches the number. False when memory runs out.
bool QVUtilRealToString(double number, uint16_t width, uint16_t maximum_decimals,
    uint16_t minimum_decimals, QVStringRef* r_string);

// The text of a value as error hints and legacy records show it: empty for
// null, arrays and every type without a text; "true" or "false" for
// booleans; numbers formatted as reals of width 8 with 6 decimals (trailing
// zeros trimmed); names their string; strings themselves; data decoded as
// native text. False when memory runs out.
bool QVUtilValueToString(QVValueRef value, QVStringRef* r_string);


// The smallest 16-bit rectangle that holds the rectangle mapped through the
// transform.
QVRectangle QVUtilRectangleTransform(const QVRectangle& rect, const QVGAffineTransform& transform);
