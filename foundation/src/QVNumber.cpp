// Number values (a 32-bit integer or a double in one value type) and the
// scanners that read numbers out of text: the parser behind QVNumberParse and
// the stricter conversions behind QVTypeConvertStringTo...

#include "QVNumber.h"
#include "QVNumberInline.h"

#include "QVValueInternal.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Stores a number as either a 32-bit integer or a double, with a type flag telling which, and
// turns text into numbers by two separate routes. The parse functions copy the text into a
// zero-terminated native buffer and run ScanNumber over it, which makes a number value. The type
// conversions run the hand-written ScanConvertedInteger, with strtod as a fallback for reals, and
// give plain C values. The routes differ on trailing white space and large hexadecimal values, so
// a change to one does not carry over to the other. The three shared constants are null until
// QVNumberInitialize has run.
QVNumberRef kQVZero = nullptr;
QVNumberRef kQVOne = nullptr;
QVNumberRef kQVMinusOne = nullptr;

namespace {

bool IsReal(QVNumberRef number)
{
    return (QVValueTypeFlags(number) & kQVNumberFlagReal) != 0;
}

// A double holds every 32-bit integer exactly, so widening loses nothing.
double AsReal(QVNumberRef number)
{
    return IsReal(number) ? number->real : double(number->integer);
}

// Writes just the field that 'real' selects and ignores the other argument. The flag is set for
// doubles alone, so the integer form relies on a new block having it clear.
bool NumberCreate(bool real, int32_t integer, double value, QVNumberRef* r_number)
{
    QVValueRef block;
    if (!QVValueAllocate(kQVValueTypeCodeNumber, sizeof(QVNumber), &block))
        return false;
    QVNumberRef number = static_cast<QVNumberRef>(block);
    if (real) {
        QVValueSetTypeFlags(number, kQVNumberFlagReal, true);
        number->real = value;
    } else {
        number->integer = integer;
    }
    *r_number = number;
    return true;
}

bool NumberEqual(QVValueRef value, QVValueRef other)
{
    return QVNumberCompareTo(static_cast<QVNumberRef>(value), static_cast<QVNumberRef>(other)) == 0;
}

uint32_t NumberHash(QVValueRef value)
{
    QVNumberRef number = static_cast<QVNumberRef>(value);
    return IsReal(number) ? QVHashDouble(number->real) : QVHashInteger(number->integer);
}

bool NumberDescribe(QVValueRef value, QVStringRef* r_description)
{
    QVNumberRef number = static_cast<QVNumberRef>(value);
    if (IsReal(number))
        return QVStringFormat(r_description, "%lf", number->real);
    return QVStringFormat(r_description, "%d", number->integer);
}

// The first two slots hold destroy and copy in the proper list's table. They stay null here, as a
// number keeps no reference to another value.
const QVValueTypeOperations kNumberOperations = {
    nullptr,
    nullptr,
    NumberEqual,
    NumberHash,
    NumberDescribe,
};

// Native text of a string range with a terminating zero, ready for the C
// library's scanners. 'lossless' tells whether every character had a native
// byte; the others read as "?".
struct NativeText {
    std::vector<char> chars;
    bool lossless = true;

    // The terminating zero is part of chars, so this is meaningful once CopyNativeText has filled
    // it; on an empty vector the subtraction would wrap.
    size_t length() const { return chars.size() - 1; }
    const char* data() const { return chars.data(); }
};

// A start past the end gives an empty text, and a count of UINT32_MAX means up to the end: with
// length 10 and start 4, 6 characters are copied.
void CopyNativeText(QVStringRef string, uint32_t start, uint32_t count, NativeText& text)
{
    uint32_t length = QVStringGetLength(string);
    if (start > length)
        start = length;
    // Comparing with the rest of the string, instead of adding start and count, avoids 32-bit
    // overflow for a count of UINT32_MAX.
    if (count > length - start)
        count = length - start;
    text.chars.assign(size_t(count) + 1, '\0');
    QVStringGetNativeChars(string, start, count, reinterpret_cast<QVNativeChar*>(text.chars.data()));
    text.lossless = true;
    if (QVStringIsNative(string))
        return;
    for (uint32_t i = 0; i < count; ++i) {
        QVNativeChar byte;
        if (!QVUnicodeCharMapToNative(QVStringGetCharAtIndex(string, start + i), &byte)) {
            text.lossless = false;
            break;
        }
    }
}

enum class ScanRange { Whole, Partial };
enum class ScanKind { AnyNumber, IntegerOnly };

// The common scanner of the parse functions. The text must be zero-terminated
// at 'length' so that nothing beyond the range takes part.
bool ScanNumber(const char* text, size_t length, ScanRange range, ScanKind kind,
    size_t* r_chars_used, QVNumberRef* r_number)
{
    int base = 10;
    size_t prefix = 0;
    // Three characters are required, so a bare "0x" is scanned as decimal and the scan stops after
    // the 0.
    if (kind == ScanKind::AnyNumber && length >= 3 && text[0] == '0'
        && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        prefix = 2;
    }

    // A whole scan has to reach the last character, so "12 " fails, although the C scanners skip
    // white space in front.
    auto accepts = [&](size_t used) {
        return range == ScanRange::Whole ? used == length : used > 0;
    };

    // long is 64 bits here; the integer form is limited to 32 bits.
    char* end;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    long integer = std::strtol(text + prefix, &end, base);
    // Counted from the start of the text, so the prefix is included: "0x1F" uses 4 characters.
    size_t integer_used = size_t(end - text);
    bool integer_fits = errno != ERANGE && integer >= INT32_MIN && integer <= INT32_MAX;
    if (end == text + prefix)
        integer_used = 0; // nothing converted, not even the prefix counts
    // The test for more than zero matters for empty text, where 0 used characters equal the length
    // and would pass as a whole scan.
    bool integer_ok = integer_fits && integer_used > 0 && accepts(integer_used);

    if (integer_ok && (range == ScanRange::Whole || kind == ScanKind::IntegerOnly || base == 16)) {
        if (!QVNumberCreateWithInteger(int32_t(integer), r_number))
            return false;
        *r_chars_used = integer_used;
        return true;
    }
    // Hexadecimal text above the signed range, such as "0xFFFFFFFF", is refused here, while
    // decimal "3000000000" goes on and becomes a double.
    if (kind == ScanKind::IntegerOnly || base == 16)
        return false;

    errno = 0;
    double real = std::strtod(text, &end);
    size_t real_used = size_t(end - text);
    // ERANGE may also report a result too close to zero. That one is kept; an overflow to infinity
    // is refused.
    bool real_ok = !(errno == ERANGE && std::isinf(real)) && real_used > 0 && accepts(real_used);

    // A partial scan takes the longest number: "12.5" is the double, not the
    // integer 12 that strtol stops at.
    if (integer_ok && (!real_ok || real_used <= integer_used)) {
        if (!QVNumberCreateWithInteger(int32_t(integer), r_number))
            return false;
        *r_chars_used = integer_used;
        return true;
    }
    if (!real_ok)
        return false;
    if (!QVNumberCreateWithReal(real, r_number))
        return false;
    *r_chars_used = real_used;
    return true;
}

// Does not look at lossless: a character without a native byte reads as "?", which stops the
// scanners early and so fails the whole scan.
bool ParseRange(QVStringRef string, uint32_t start, uint32_t count, ScanKind kind,
    QVNumberRef* r_number)
{
    NativeText text;
    CopyNativeText(string, start, count, text);
    size_t used;
    return ScanNumber(text.data(), text.length(), ScanRange::Whole, kind, &used, r_number);
}

// The integer scan of the text conversions. Returns the position where it
// stopped, after trailing white space.
bool ScanConvertedInteger(const char* text, size_t length, bool convert_octals, int32_t* r_value,
    size_t* r_position)
{
    // Works from the length and needs no terminating zero, because QVTypeConvertDataToReal passes
    // raw bytes.
    size_t i = 0;
    while (i < length && std::isspace(static_cast<unsigned char>(text[i])))
        i += 1;
    if (i == length)
        return false;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        i += 1;
        if (i == length)
            return false;
    }
    size_t after_sign = i;

    uint32_t base = 10;
    if (text[i] == '0') {
        if (length - i > 2 && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        } else if (convert_octals) {
            // With octals on, "010" gives 8; with them off it stays decimal and gives 10.
            base = 8;
            i += 1;
        }
    }

    uint32_t value = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c) || (base == 16 && std::isxdigit(c))) {
            // The limit is tested before multiplying. After 214748364 a 7 passes, since
            // (2147483647 - 7) / 10 is 214748364; an 8 gives 214748363 and is refused.
            uint32_t digit = std::isdigit(c) ? c - '0' : uint32_t(std::tolower(c) - 'a' + 10);
            // Decimal and octal values must stay within the 32-bit range;
            // hexadecimal ones wrap.
            if (base != 16 && value > (2147483647u - digit) / base)
                return false;
            value = value * base + digit;
            i += 1;
        } else if (std::isspace(c)) {
            // Text after the white space, as in "12 34", leaves the position short of the length,
            // which the callers treat as failure.
            break;
        } else if (c == '.' && length - after_sign >= 2) {
            // A fraction of zeros still makes an integer: "12.00" gives 12. "12.5" fails here, and
            // ConvertTextToReal then leaves it to strtod.
            i += 1;
            while (i < length && text[i] == '0')
                i += 1;
            if (i < length && !std::isspace(static_cast<unsigned char>(text[i])))
                return false;
            break;
        } else {
            return false;
        }
    }
    while (i < length && std::isspace(static_cast<unsigned char>(text[i])))
        i += 1;

    // Hexadecimal "0xFFFFFFFF" becomes -1 here. The negation is done unsigned, which cannot
    // overflow.
    int32_t result = int32_t(value);
    *r_value = negative ? int32_t(0u - value) : result;
    *r_position = i;
    return true;
}

bool ConvertTextToReal(const char* text, size_t length, bool convert_octals, double* r_real)
{
    int32_t integer;
    size_t position;
    // Once the integer scan succeeds its answer is final: leftover text fails the conversion
    // without a try at strtod.
    if (ScanConvertedInteger(text, length, convert_octals, &integer, &position)) {
        if (position != length)
            return false;
        *r_real = double(integer);
        return true;
    }

    size_t i = 0;
    while (i < length && std::isspace(static_cast<unsigned char>(text[i])))
        i += 1;
    size_t remaining = length - i;
    if (remaining == 0)
        return false;
    // Judges by the second character: an "x" without a hexadecimal digit after it is refused, and
    // so is a sign there, as in "+-5" or "1-2".
    if (remaining >= 2) {
        char second = text[i + 1];
        if ((second == 'x' || second == 'X')
            && (remaining == 2 || !std::isxdigit(static_cast<unsigned char>(text[i + 2]))))
            return false;
        if (second == '+' || second == '-')
            return false;
    }
    // Keeps the text and its terminating zero within the 385 bytes of the copy.
    if (remaining > 384)
        return false;

    // The copy stops strtod at the end of the text, not at whatever follows.
    char copy[385];
    std::memcpy(copy, text + i, remaining);
    copy[remaining] = '\0';
    char* end;
    double real = std::strtod(copy, &end);
    size_t used = size_t(end - copy);
    if (used == 0)
        return false;
    while (used < remaining && std::isspace(static_cast<unsigned char>(copy[used])))
        used += 1;
    if (used != remaining)
        return false;
    *r_real = real;
    return true;
}

} // namespace

bool QVNumberCreateWithInteger(int32_t value, QVNumberRef* r_number)
{
    return NumberCreate(false, value, 0.0, r_number);
}

bool QVNumberCreateWithReal(double value, QVNumberRef* r_number)
{
    return NumberCreate(true, 0, value, r_number);
}

// Overwrites the number in place when the caller holds the sole reference and it is not interned;
// otherwise other holders would see their value change. The replacement is made before the old
// number is released, so a failure leaves x_number as it was.
bool QVNumberAssignReal(QVNumberRef* x_number, double value)
{
    QVNumberRef number = *x_number;
    if (number != nullptr && QVValueTypeCodeOf(number) == kQVValueTypeCodeNumber
        && QVValueHeader(number)->references == 1 && !QVValueIsInterned(number)) {
        QVValueSetTypeFlags(number, kQVNumberFlagReal, true);
        number->real = value;
        return true;
    }
    QVNumberRef made;
    if (!NumberCreate(true, 0, value, &made)) return false;
    QVValueRelease(*x_number);
    *x_number = made;
    return true;
}

// Values from 2147483648 up do not fit the integer form and become doubles, which hold them
// exactly.
bool QVNumberCreateWithUnsignedInteger(uint32_t value, QVNumberRef* r_number)
{
    if (value < 0x80000000u)
        return NumberCreate(false, int32_t(value), 0.0, r_number);
    return NumberCreate(true, 0, double(value), r_number);
}

bool QVNumberIsInteger(QVNumberRef number)
{
    return !IsReal(number);
}

bool QVNumberIsReal(QVNumberRef number)
{
    return IsReal(number);
}

int32_t QVNumberFetchAsInteger(QVNumberRef number)
{
    if (!IsReal(number))
        return number->integer;
    double real = number->real;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    double rounded = real < 0.0 ? std::trunc(real - 0.5) : std::trunc(real + 0.5);
    // Out of range (and NaN) saturate instead of being undefined.
    if (!(rounded >= -2147483648.0))
        return INT32_MIN;
    if (rounded > 2147483647.0)
        return INT32_MAX;
    return int32_t(rounded);
}

uint32_t QVNumberFetchAsUnsignedInteger(QVNumberRef number)
{
    if (!IsReal(number))
        return number->integer < 0 ? 0 : uint32_t(number->integer);
    double real = number->real;
    // Written as a negated comparison so that NaN gives 0, just as negative values do.
    if (!(real >= 0.0))
        return 0;
    double rounded = std::trunc(real + 0.5);
    if (rounded > 4294967295.0)
        return UINT32_MAX;
    return uint32_t(rounded);
}

double QVNumberFetchAsReal(QVNumberRef number)
{
    return AsReal(number);
}

// Two integers are compared as such; as soon as one side is a double, both are compared as
// doubles.
int32_t QVNumberCompareTo(QVNumberRef number, QVNumberRef other)
{
    if (!IsReal(number) && !IsReal(other)) {
        if (number->integer < other->integer)
            return -1;
        return number->integer > other->integer ? 1 : 0;
    }
    double a = AsReal(number);
    double b = AsReal(other);
    if (a < b)
        return -1;
    return a > b ? 1 : 0;
}

bool QVNumberParse(QVStringRef string, QVNumberRef* r_number)
{
    return ParseRange(string, 0, UINT32_MAX, ScanKind::AnyNumber, r_number);
}

bool QVNumberParseInteger(QVStringRef string, QVNumberRef* r_number)
{
    return ParseRange(string, 0, UINT32_MAX, ScanKind::IntegerOnly, r_number);
}

bool QVNumberParseOffset(QVStringRef string, uint32_t start, uint32_t count, QVNumberRef* r_number)
{
    return ParseRange(string, start, count, ScanKind::AnyNumber, r_number);
}

// The scan may stop before an unmappable character, so lossless is tested first and the whole rest
// of the string has to be native. r_chars_used counts from offset: "12.5cm" gives 12.5 and 4.
bool QVNumberParseOffsetPartial(QVStringRef string, uint32_t offset, uint32_t* r_chars_used,
    QVNumberRef* r_number)
{
    NativeText text;
    CopyNativeText(string, offset, UINT32_MAX, text);
    if (!text.lossless)
        return false;
    size_t used;
    if (!ScanNumber(text.data(), text.length(), ScanRange::Partial, ScanKind::AnyNumber, &used,
            r_number))
        return false;
    *r_chars_used = uint32_t(used);
    return true;
}

// One character becomes one byte, so count is also the length of the text.
bool QVNumberParseUnicodeChars(const QVChar* chars, uint32_t count, QVNumberRef* r_number)
{
    std::vector<char> text(size_t(count) + 1, '\0');
    for (uint32_t i = 0; i < count; ++i)
        text[i] = char(QVUnicodeCharMapToNativeLossy(chars[i]));
    size_t used;
    return ScanNumber(text.data(), count, ScanRange::Whole, ScanKind::AnyNumber, &used, r_number);
}

// Octals are off, so "010" gives 10. " 7.0 " gives 7, while "7.5" fails and leaves r_integer
// untouched.
bool QVTypeConvertStringToLongInteger(QVStringRef string, int32_t* r_integer)
{
    NativeText text;
    CopyNativeText(string, 0, UINT32_MAX, text);
    if (!text.lossless)
        return false;
    int32_t value;
    size_t position;
    if (!ScanConvertedInteger(text.data(), text.length(), false, &value, &position)
        || position != text.length())
        return false;
    *r_integer = value;
    return true;
}

bool QVTypeConvertStringToReal(QVStringRef string, double* r_real, bool convert_octals)
{
    NativeText text;
    CopyNativeText(string, 0, UINT32_MAX, text);
    if (!text.lossless)
        return false;
    return ConvertTextToReal(text.data(), text.length(), convert_octals, r_real);
}

bool QVTypeConvertDataToReal(QVDataRef data, double* r_real, bool convert_octals)
{
    const char* bytes = reinterpret_cast<const char*>(QVDataGetBytePtr(data));
    size_t length = QVDataGetLength(data);
    return ConvertTextToReal(bytes, length, convert_octals, r_real);
}

// False as the return value means that the text is neither word, and r_bool is then left
// untouched.
bool QVTypeConvertStringToBool(QVStringRef string, bool* r_bool)
{
    if (QVStringIsEqualTo(string, kQVTrueString, kQVStringCompareCaselessNormalized)) {
        *r_bool = true;
        return true;
    }
    if (QVStringIsEqualTo(string, kQVFalseString, kQVStringCompareCaselessNormalized)) {
        *r_bool = false;
        return true;
    }
    return false;
}

// The operations are registered first, so that the constants are created with them in place.
bool QVNumberInitialize()
{
    QVValueSetTypeOperations(kQVValueTypeCodeNumber, &kNumberOperations);
    if (!QVNumberCreateWithInteger(0, &kQVZero) || !QVNumberCreateWithInteger(1, &kQVOne)
        || !QVNumberCreateWithInteger(-1, &kQVMinusOne))
        return false;
    return true;
}

void QVNumberFinalize()
{
    QVValueRelease(kQVMinusOne);
    QVValueRelease(kQVOne);
    QVValueRelease(kQVZero);
    kQVMinusOne = nullptr;
    kQVOne = nullptr;
    kQVZero = nullptr;
}
