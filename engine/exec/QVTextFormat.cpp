// The formatter of the "format" function.

#include "QVTextFormat.h"

#include "QVAutoValue.h"
#include "QVExecContext.h"

#include "QVString.h"
#include "QVStringIndex.h"
#include "QVValue.h"

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// Widths and precisions beyond this are format errors: they would only ask
// for a text too large to build.
constexpr int64_t kMaximumWidth = 1 << 20;

bool IsHexDigit(QVChar unit)
{
    return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'f')
        || (unit >= 'A' && unit <= 'F');
}

// Relies on IsHexDigit having accepted the unit: anything else falls through to the last line and
// gives a meaningless number. 'B' gives 11.
uint32_t HexValue(QVChar unit)
{
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    return unit - 'A' + 10;
}

bool IsDigit(QVChar unit)
{
    return unit >= '0' && unit <= '9';
}

// Makes one pass from left to right: Run hands each backslash to Escape and each conversion to
// Conversion, and both move m_position past what they read. A step that returns false has already
// recorded its error through Fail or OutOfMemory, so callers simply pass the false on. The units,
// the values and the output are borrowed and must outlive the object.
class Formatter {
public:
    Formatter(QVExecContext& context, const std::vector<QVChar>& units, QVValueRef* values,
        uint32_t value_count, QVStringRef output)
        : m_context(context)
        , m_units(units)
        , m_values(values)
        , m_valueCount(value_count)
        , m_output(output)
    {
    }

    // False when formatting failed (the context says why).
    bool Run()
    {
        // A 0 unit inside the format ends it just as the real end does, since At gives 0 for both.
        while (At(m_position) != 0) {
            QVChar unit = At(m_position);
            if (unit >= 256) {
                uint32_t start = m_position;
                while (At(m_position) >= 256)
                    m_position++;
                if (!AppendUnits(start, m_position - start)) return false;
            } else if (unit == '\\') {
                if (!Escape()) return false;
            } else if (unit == '%' && At(m_position + 1) == '%') {
                // This pair has to be tested before the lone percent sign, since Conversion would
                // reject the second one as an unknown conversion character.
                if (!Append('%')) return false;
                m_position += 2;
            } else if (unit == '%') {
                if (!Conversion()) return false;
            } else {
                uint32_t start = m_position;
                while (At(m_position) != 0 && At(m_position) != '%' && At(m_position) != '\\')
                    m_position++;
                if (!AppendUnits(start, m_position - start)) return false;
            }
        }
        return true;
    }

private:
    // The unit at an index; the terminating 0 at and beyond the end, so no
    // step reads past the format.
    QVChar At(uint32_t index) const { return index < m_units.size() ? m_units[index] : 0; }

    // Returns false so that a caller can record the error and leave in one statement. The hint
    // stays null when no value is to blame, as with a missing argument.
    bool Fail(QVValueRef hint = nullptr)
    {
        m_context.Throw(kQVExecErrorFormat, hint);
        return false;
    }

    bool OutOfMemory()
    {
        m_context.ThrowOutOfMemory();
        return false;
    }

    bool Append(QVNativeChar byte)
    {
        return QVStringAppendNativeChar(m_output, byte) || OutOfMemory();
    }

    bool AppendUnits(uint32_t start, uint32_t count)
    {
        return QVStringAppendChars(m_output, m_units.data() + start, count) || OutOfMemory();
    }

    // The point stands on the backslash.
    bool Escape()
    {
        QVChar next = At(m_position + 1);
        switch (next) {
        case 0:
            // A backslash ending the format stays as written.
            m_position++;
            return Append('\\');
        case 'a':
            m_position += 2;
            return Append(7);
        case 'b':
            m_position += 2;
            return Append(8);
        case 'f':
            m_position += 2;
            return Append(12);
        case 'n':
            m_position += 2;
            return Append(10);
        case 'r':
            m_position += 2;
            return Append(13);
        case 't':
            m_position += 2;
            return Append(9);
        case 'v':
            m_position += 2;
            return Append(11);
        case '\\':
        case '?':
        case '\'':
        case '"':
            m_position += 2;
            return Append(static_cast<QVNativeChar>(next));
        case 'x': {
            // "\x41" gives (4 << 4) | 1 = 65 and moves on by 4 units; "\x4g" gives 4 and moves on
            // by 3, leaving the g as plain text.
            QVChar high = At(m_position + 2);
            if (!IsHexDigit(high)) {
                // "\x" and another character give code 0 and take that
                // character too; at the end there is none to take.
                m_position += high == 0 ? 2 : 3;
                return Append(0);
            }
            QVChar low = At(m_position + 3);
            if (!IsHexDigit(low)) {
                // One digit only: its value, and the character after it is
                // read on as usual.
                m_position += 3;
                return Append(static_cast<QVNativeChar>(HexValue(high)));
            }
            m_position += 4;
            return Append(static_cast<QVNativeChar>((HexValue(high) << 4) | HexValue(low)));
        }
        default:
            break;
        }
        if (IsDigit(next)) {
            // Up to three digits are read in base 8: "\101" runs through 1 and 8 to 65. The mask
            // keeps the code within one byte, so "\400" gives 256 & 0xFF = 0.
            uint32_t code = 0;
            m_position++;
            for (int count = 0; count < 3 && IsDigit(At(m_position)); count++) {
                code = ((code * 8) + (At(m_position) - '0')) & 0xFF;
                m_position++;
            }
            return Append(static_cast<QVNativeChar>(code));
        }
        // An escape not listed above gives code 0 and uses up both units, so "\q" leaves no q in
        // the output.
        m_position += 2;
        return Append(0);
    }

    // Star widths, star precisions and conversions all draw from this one sequence, in the order
    // they stand in the format. Null means the values have run out, which callers turn into a
    // format error; values left over at the end are ignored.
    QVValueRef NextValue()
    {
        return m_nextValue < m_valueCount ? m_values[m_nextValue++] : nullptr;
    }

    bool ReadInteger(int32_t& r_integer)
    {
        QVValueRef value = NextValue();
        if (value == nullptr) return Fail();
        if (!m_context.ConvertToInteger(value, r_integer)) return Fail(value);
        return true;
    }

    // Reads a width or precision in digits, limited.
    bool ReadDigits(int64_t& r_number)
    {
        r_number = 0;
        while (IsDigit(At(m_position))) {
            r_number = r_number * 10 + (At(m_position) - '0');
            // Testing inside the loop keeps the number small: it reaches at most 1048576 * 10 + 9
            // before the test stops it, so a long row of digits cannot overflow.
            if (r_number > kMaximumWidth) return Fail();
            m_position++;
        }
        return true;
    }

    // The point stands on the percent sign. Only units below 256 belong to
    // a conversion.
    bool Conversion()
    {
        // The conversion is rebuilt from the parts accepted below, not copied, so the foundation's
        // formatter sees neither a star nor an 'l'. "%*.2lf" with the value 8 for the star becomes
        // "%8.2f".
        std::string text = "%";
        m_position++;
        // 1. flags.
        int last_flag = 0;
        for (;;) {
            QVChar unit = At(m_position);
            if (unit != '-' && unit != '#' && unit != '0' && unit != ' ' && unit != '+') break;
            text += static_cast<char>(unit);
            last_flag = unit;
            m_position++;
        }
        // 2. width.
        bool zero_pad = false;
        int64_t width = 0;
        if (At(m_position) == '*') {
            m_position++;
            int32_t value = 0;
            if (!ReadInteger(value)) return false;
            width = value;
        } else if (IsDigit(At(m_position))) {
            // The flag loop has already taken a leading 0, so "%05s" arrives here with '0' as the
            // last flag and 5 as the width. In "%0-5s" the last flag is '-', and the string pads
            // with spaces.
            zero_pad = last_flag == '0';
            if (!ReadDigits(width)) return false;
        }
        // ReadDigits limits its own number; this test is for a width from a star, which can also
        // be negative.
        if (width > kMaximumWidth || width < -kMaximumWidth) return Fail();
        // A negative width brings its own minus sign: -5 makes "%-5d", which printf rules read as
        // left-justified in 5 columns.
        if (width != 0) text += std::to_string(width);
        // 3. precision.
        if (At(m_position) == '.') {
            text += '.';
            m_position++;
            int64_t precision = 0;
            if (At(m_position) == '*') {
                m_position++;
                QVValueRef value = NextValue();
                if (value == nullptr) return Fail();
                uint32_t number = 0;
                if (!m_context.ConvertToUnsignedInteger(value, number)) return Fail(value);
                // The 64-bit precision holds the full unsigned range, so 4294967295 meets the
                // limit below instead of turning negative.
                precision = number;
            } else if (!ReadDigits(precision)) {
                return false;
            }
            if (precision > kMaximumWidth) return Fail();
            // A point without digits already means precision 0, so "%.0f" can go out as "%.f" with
            // the same result.
            if (precision != 0) text += std::to_string(precision);
        }
        // 4. length.
        bool short_integer = false;
        // An 'l' is skipped because the integer passed on is 32 bits wide; with it the formatter
        // would read a long, which is wider on many platforms.
        while (At(m_position) == 'l' || At(m_position) == 'h') {
            if (At(m_position) == 'h') {
                text += 'h';
                short_integer = true;
            }
            m_position++;
        }
        // 5. the conversion character.
        QVChar conversion = At(m_position);
        // The format ended inside the conversion, as in "%5".
        if (conversion == 0) return Fail();
        m_position++;
        switch (conversion) {
        case 'e':
        case 'f':
        case 'g':
        case 'E':
        case 'G': {
            QVValueRef value = NextValue();
            if (value == nullptr) return Fail();
            double number = 0;
            if (!m_context.ConvertToReal(value, number)) return Fail(value);
            text += static_cast<char>(conversion);
            return QVStringAppendFormat(m_output, text.c_str(), number) || OutOfMemory();
        }
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'c': {
            int32_t number = 0;
            if (!ReadInteger(number)) return false;
            // Keeps the low 16 bits and extends their sign: 65535 becomes -1 and 70000 becomes
            // 4464.
            if (short_integer) number = static_cast<int16_t>(number & 0xFFFF);
            text += conversion == 'i' ? 'd' : static_cast<char>(conversion);
            return QVStringAppendFormat(m_output, text.c_str(), number) || OutOfMemory();
        }
        case 's':
            // The text built so far is not used for strings; AppendString does the padding itself.
            return AppendString(width, zero_pad);
        default:
            return Fail();
        }
    }

    // Strings pad on the left, counting grapheme clusters.
    bool AppendString(int64_t width, bool zero_pad)
    {
        QVValueRef value = NextValue();
        if (value == nullptr) return Fail();
        QVAutoString string;
        if (!m_context.ConvertToString(value, string.Out())) return Fail(value);
        if (width > 0) {
            // A base letter with a combining accent is two code units but one cluster, so a width
            // of 5 adds 4 pad characters to it. A string as wide as the width or wider is appended
            // whole.
            uint32_t clusters = QVStringCountGraphemes(string, 0, QVStringGetLength(string));
            for (int64_t pad = clusters; pad < width; pad++)
                if (!Append(zero_pad ? '0' : ' ')) return false;
        }
        return QVStringAppend(m_output, string) || OutOfMemory();
    }

    QVExecContext& m_context;
    const std::vector<QVChar>& m_units;
    QVValueRef* m_values;
    uint32_t m_valueCount;
    // Index of the next unused value; NextValue alone advances it.
    uint32_t m_nextValue { 0 };
    QVStringRef m_output;
    uint32_t m_position { 0 };
};

} // namespace

void QVTextFormat(QVExecContext& context, QVStringRef format, QVValueRef* values,
    uint32_t value_count, QVStringRef& r_string)
{
    // Cleared first, so every early return below leaves the caller with null.
    r_string = nullptr;
    uint32_t length = QVStringGetLength(format);
    std::vector<QVChar> units;
    QVAutoString output;
    try {
        units.resize(length);
    } catch (const std::bad_alloc&) {
        context.ThrowOutOfMemory();
        return;
    }
    QVStringGetChars(format, 0, length, units.data());
    if (!QVStringCreateMutable(length, output.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    Formatter formatter(context, units, values, value_count, output);
    // The partial text stays in output and is released with it.
    if (!formatter.Run()) return;
    // The caller gets a copy of its own, since the mutable working string is released on return.
    if (!QVStringCopy(output, &r_string)) {
        r_string = nullptr;
        context.ThrowOutOfMemory();
    }
}
