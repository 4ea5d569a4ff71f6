// Tests of number values, the number parser and the text-to-number and
// text-to-boolean conversions.

#include "QVData.h"
#include "QVError.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

QVStringRef String(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

// Takes UTF-16 text, so tests can use characters without a native form. The caller owns the
// returned string.
QVStringRef UnicodeString(std::u16string text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithChars(text.data(), uint32_t(text.size()), &string));
    return string;
}

// Gives a placeholder instead of failing when there is no description, so a comparison with the
// expected text reports it. The description's reference is given back here.
std::string Description(QVValueRef value)
{
    QVStringRef description;
    if (!QVValueCopyDescription(value, &description))
        return "<none>";
    std::string text;
    for (uint32_t i = 0; i < QVStringGetLength(description); ++i)
        text += char(QVStringGetNativeCharAtIndex(description, i));
    QVValueRelease(description);
    return text;
}

// What a parse produced: nothing, an integer or a double.
struct Parsed {
    // The value is a double for both kinds. A double holds every int32_t exactly, so integer
    // results can be compared without a tolerance.
    enum Kind { None, Integer, Real } kind;
    double value;
};

// The number is read through a reference, after the parse has run.
Parsed Take(bool parsed, QVNumberRef& number)
{
    // After a failed parse the reference may be null or left from an earlier call, so it is
    // neither read nor released.
    if (!parsed)
        return { Parsed::None, 0 };
    // Takes over the number: kind and value are copied out first, then the reference is released,
    // so the tests need no cleanup. C++ does not fix the order in which arguments are evaluated; a
    // pointer passed by value could be copied before the parse had set it.
    Parsed result { QVNumberIsInteger(number) ? Parsed::Integer : Parsed::Real,
        QVNumberFetchAsReal(number) };
    QVValueRelease(number);
    return result;
}

void ExpectParsed(const Parsed& actual, const Parsed& expected, const char* text)
{
    EXPECT_EQ(actual.kind, expected.kind) << '"' << text << '"';
    // Values are compared only if the kinds agree and a number was expected; otherwise the
    // mismatch of kinds is the one report.
    if (actual.kind == expected.kind && expected.kind != Parsed::None) {
        EXPECT_EQ(actual.value, expected.value) << '"' << text << '"';
    }
}

constexpr Parsed kFails { Parsed::None, 0 };
constexpr Parsed Int(double value)
{
    return { Parsed::Integer, value };
}
constexpr Parsed Real(double value)
{
    return { Parsed::Real, value };
}

} // namespace

TEST(QVNumber, CreationKindsAndFetches)
{
    QVNumberRef n;
    // 3000000000 is above INT32_MAX, so the number is kept as a double and still gives the exact
    // unsigned value back. 2147483647 is the largest that stays an integer.
    ASSERT_TRUE(QVNumberCreateWithUnsignedInteger(3000000000u, &n));
    EXPECT_TRUE(QVNumberIsReal(n));
    EXPECT_EQ(QVNumberFetchAsUnsignedInteger(n), 3000000000u);
    QVValueRelease(n);
    ASSERT_TRUE(QVNumberCreateWithUnsignedInteger(2147483647u, &n));
    EXPECT_TRUE(QVNumberIsInteger(n));
    QVValueRelease(n);

    struct Case {
        double real;
        int32_t as_integer;
        uint32_t as_unsigned;
    };
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3. Results out of range are clamped: a
    // negative number reads as 0 when unsigned, and 4294967295.2 gives INT32_MAX signed and
    // 4294967295 unsigned.
    const Case cases[] = {
        { 2.5, 3, 3 },
        { 2.4999, 2, 2 },
        { -2.5, -3, 0 },
        { -2.4, -2, 0 },
        { 0.0, 0, 0 },
        { 4294967295.2, INT32_MAX, 4294967295u },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QVNumberCreateWithReal(c.real, &n));
        EXPECT_EQ(QVNumberFetchAsInteger(n), c.as_integer) << c.real;
        EXPECT_EQ(QVNumberFetchAsUnsignedInteger(n), c.as_unsigned) << c.real;
        // Reading as a double returns the stored value, so the roundings above did not alter the
        // number.
        EXPECT_EQ(QVNumberFetchAsReal(n), c.real);
        QVValueRelease(n);
    }
    EXPECT_EQ(QVNumberFetchAsUnsignedInteger(kQVMinusOne), 0u);
    EXPECT_EQ(QVNumberFetchAsInteger(kQVMinusOne), -1);
    EXPECT_EQ(QVNumberFetchAsReal(kQVOne), 1.0);
    EXPECT_EQ(QVNumberFetchAsInteger(kQVZero), 0);
}

TEST(QVNumber, IntegersAndDoublesCompareAndHashAlike)
{
    QVNumberRef two;
    QVNumberRef two_real;
    QVNumberRef half;
    QVNumberRef nan;
    QVNumberRef max;
    ASSERT_TRUE(QVNumberCreateWithInteger(2, &two));
    ASSERT_TRUE(QVNumberCreateWithReal(2.0, &two_real));
    ASSERT_TRUE(QVNumberCreateWithReal(2.5, &half));
    ASSERT_TRUE(QVNumberCreateWithReal(NAN, &nan));
    ASSERT_TRUE(QVNumberCreateWithInteger(2147483647, &max));

    EXPECT_TRUE(QVValueIsEqualTo(two, two_real));
    // Equal values need equal hashes, or a table keyed by value would miss the integer 2 when
    // asked for 2.0.
    EXPECT_EQ(QVValueHash(two), QVValueHash(two_real));
    EXPECT_FALSE(QVValueIsEqualTo(two, half));
    EXPECT_EQ(QVNumberCompareTo(two, half), -1);
    EXPECT_EQ(QVNumberCompareTo(half, two_real), 1);
    EXPECT_EQ(QVNumberCompareTo(two, two_real), 0);
    // 2147483647 minus -1 is 2147483648, which does not fit int32_t. A comparison by 32-bit
    // subtraction would wrap and give the wrong sign.
    EXPECT_GT(QVNumberCompareTo(max, kQVMinusOne), 0) << "no overflow in the integer comparison";
    EXPECT_LT(QVNumberCompareTo(kQVMinusOne, max), 0);
    EXPECT_EQ(QVNumberCompareTo(nan, two), 0) << "an unordered comparison counts as equal";

    QVValueRef copy;
    ASSERT_TRUE(QVValueCopy(half, &copy));
    // The copy is the same object with one more reference, so it is released on its own.
    EXPECT_EQ(copy, half) << "numbers are immutable and shared";
    QVValueRelease(copy);

    EXPECT_EQ(Description(two), "2");
    EXPECT_EQ(Description(half), "2.500000");
    EXPECT_EQ(Description(kQVMinusOne), "-1");

    for (QVNumberRef n : { two, two_real, half, nan, max })
        QVValueRelease(n);
}

// A number changes in place only where no one else can see it: held once
// and not interned. Every other holder keeps the value it had.
TEST(QVNumber, AssignRealChangesOnlyANumberNoOneElseHolds)
{
    QVNumberRef alone;
    ASSERT_TRUE(QVNumberCreateWithInteger(7, &alone));
    // Kept for comparing addresses only; it takes no reference, which would make the number shared
    // and rule out the change in place.
    QVNumberRef before = alone;
    ASSERT_TRUE(QVNumberAssignReal(&alone, 2.5));
    EXPECT_EQ(alone, before) << "the sole holder's number changes in place";
    EXPECT_TRUE(QVNumberIsReal(alone));
    EXPECT_EQ(QVNumberFetchAsReal(alone), 2.5);

    // The number is now held twice, so the assignment has to put a new number into `shared` and
    // give up its claim on the old one, whose count returns from 2 to 1.
    QVNumberRef shared = QVValueRetain(alone);
    ASSERT_TRUE(QVNumberAssignReal(&shared, 4.0));
    EXPECT_NE(shared, alone);
    EXPECT_EQ(QVNumberFetchAsReal(shared), 4.0);
    EXPECT_EQ(QVNumberFetchAsReal(alone), 2.5) << "the other holder keeps its value";
    EXPECT_EQ(QVValueGetRetainCount(alone), 1u) << "the shared reference was given up";

    QVValueRef interned;
    ASSERT_TRUE(QVValueInter(alone, &interned));
    // With `alone` given up, `number` is the test's only reference to the interned value. It must
    // be the interned state, and not the retain count, that prevents a change in place.
    QVValueRelease(alone);
    auto number = static_cast<QVNumberRef>(interned);
    ASSERT_TRUE(QVNumberAssignReal(&number, 9.0));
    EXPECT_NE(QVValueRef(number), interned) << "an interned number is never changed";
    QVValueRef again;
    QVNumberRef probe;
    ASSERT_TRUE(QVNumberCreateWithReal(2.5, &probe));
    // Had 9.0 been written into the interned number, the intern table could hold a 9.0 filed under
    // 2.5. Interning a fresh 2.5 shows that it still leads to 2.5.
    ASSERT_TRUE(QVValueInter(probe, &again));
    EXPECT_EQ(QVNumberFetchAsReal(static_cast<QVNumberRef>(again)), 2.5);
    QVValueRelease(again);
    QVValueRelease(probe);

    QVNumberRef empty = nullptr;
    // A null reference is allowed: there is nothing to change or release, so a new number is made.
    ASSERT_TRUE(QVNumberAssignReal(&empty, -1.0));
    EXPECT_EQ(QVNumberFetchAsReal(empty), -1.0);
    for (QVNumberRef n : { shared, number, empty })
        QVValueRelease(n);
}

TEST(QVNumberParse, WholeString)
{
    // `number` is what QVNumberParse should give for the text, `integer` what QVNumberParseInteger
    // should.
    struct Case {
        const char* text;
        Parsed number;
        Parsed integer;
    };
    // Leading white space is accepted, trailing is not. A decimal beyond int32_t turns into a
    // double, as 3000000000 does, while 1e999 exceeds a double and fails. The integer parser
    // refuses fractions, exponents and hexadecimal even where the value would be whole.
    const Case cases[] = {
        { "12", Int(12), Int(12) },
        { " 12", Int(12), Int(12) },
        { "-7", Int(-7), Int(-7) },
        { "12.5", Real(12.5), kFails },
        { "0x1F", Int(31), kFails },
        { "0X10", Int(16), kFails },
        { "0x", kFails, kFails }, // too short for the prefix: "0" then "x"
        { "0xZZ", kFails, kFails }, // malformed hexadecimal is not retried as decimal
        { "0x1.8", kFails, kFails },
        { "0x7FFFFFFF", Int(2147483647), kFails },
        { "0xFFFFFFFF", kFails, kFails }, // beyond the 32-bit range, not retried
        { "3000000000", Real(3000000000.0), kFails },
        { "2147483647", Int(2147483647), Int(2147483647) },
        { "-2147483648", Int(-2147483648.0), Int(-2147483648.0) },
        { "1e5", Real(100000.0), kFails },
        { "1e999", kFails, kFails },
        { "12abc", kFails, kFails },
        { "12 ", kFails, kFails },
        { "", kFails, kFails },
        { "abc", kFails, kFails },
    };
    for (const Case& c : cases) {
        QVStringRef string = String(c.text);
        QVNumberRef n = nullptr;
        // Both parsers read the same string and share `n`. After the first result is taken `n`
        // points to a released number, which does no harm because Take looks at it only after a
        // successful parse.
        ExpectParsed(Take(QVNumberParse(string, &n), n), c.number, c.text);
        ExpectParsed(Take(QVNumberParseInteger(string, &n), n), c.integer, c.text);
        QVValueRelease(string);
    }
    EXPECT_FALSE(QVErrorIsPending()) << "failed parses raise no error";
}

TEST(QVNumberParse, RangesAndUnicodeText)
{
    QVStringRef digits = String("1234");
    QVNumberRef n = nullptr;
    // The arguments are an offset and a length: 0,2 covers "12", and 2,100 is cut at the end of
    // the text and covers "34". An offset of 9 lies beyond the four characters and gives no
    // number.
    ExpectParsed(Take(QVNumberParseOffset(digits, 0, 2, &n), n), Int(12), "0,2 of 1234");
    ExpectParsed(Take(QVNumberParseOffset(digits, 2, 100, &n), n), Int(34), "2,100 of 1234");
    ExpectParsed(Take(QVNumberParseOffset(digits, 9, 1, &n), n), kFails, "9,1 of 1234");
    QVValueRelease(digits);

    // The same text stored as UTF-16 parses alike. The prefix must begin the
    // range: after white space the text is read by strtod, as a double.
    QVStringRef wide = UnicodeString(u"\u4e2d 0x10");
    // Offset 2 is the "0" of the prefix, so the result is an integer. Offset 1 is the space before
    // it and gives 16 as a double; the whole text starts with a character that has no native form
    // and fails.
    ExpectParsed(Take(QVNumberParseOffset(wide, 2, 10, &n), n), Int(16), "UTF-16 range");
    ExpectParsed(Take(QVNumberParseOffset(wide, 1, 10, &n), n), Real(16), "UTF-16 range");
    ExpectParsed(Take(QVNumberParse(wide, &n), n), kFails, "UTF-16 whole");
    QVValueRelease(wide);

    const QVChar units[] = { u'4', u'.', u'5' };
    ExpectParsed(Take(QVNumberParseUnicodeChars(units, 3, &n), n), Real(4.5), "4.5 units");
    // The same units with a length of 1: only the "4" may be read, although the array goes on.
    ExpectParsed(Take(QVNumberParseUnicodeChars(units, 1, &n), n), Int(4), "4 unit");
    // U+0663 is a digit in Unicode but has no native form. The parse must fail rather than stop
    // after the 4.
    const QVChar foreign[] = { u'4', u'\u0663' };
    ExpectParsed(Take(QVNumberParseUnicodeChars(foreign, 2, &n), n), kFails, "non-native digit");
}

TEST(QVNumberParse, PartialTakesTheLongestNumber)
{
    struct Case {
        const char* text;
        // Parsing starts at `offset`, and `used` counts from there, not from the start of the
        // string.
        uint32_t offset;
        Parsed number;
        uint32_t used;
    };
    // White space skipped in front counts as used, so " 12" takes 3. An exponent without digits is
    // left out: "12e," uses 2 characters and stays an integer. The eleven digits of 99999999999
    // exceed int32_t and become a double.
    const Case cases[] = {
        { "12abc", 0, Int(12), 2 },
        { "x 12abc", 1, Int(12), 3 },
        { "12.5abc", 0, Real(12.5), 4 },
        { "12e3,", 0, Real(12000.0), 4 },
        { "12e,", 0, Int(12), 2 },
        { "0x1Fg", 0, Int(31), 4 },
        { "99999999999 ", 0, Real(99999999999.0), 11 },
        { "abc", 0, kFails, 0 },
        { "12", 7, kFails, 0 },
    };
    for (const Case& c : cases) {
        QVStringRef string = String(c.text);
        QVNumberRef n = nullptr;
        // No case uses 999 characters, so finding it afterwards shows that a failed parse left the
        // output alone.
        uint32_t used = 999;
        bool parsed = QVNumberParseOffsetPartial(string, c.offset, &used, &n);
        ExpectParsed(Take(parsed, n), c.number, c.text);
        EXPECT_EQ(used, parsed ? c.used : 999u) << c.text;
        QVValueRelease(string);
    }

    // A character without a native form anywhere in the remainder fails.
    QVStringRef wide = UnicodeString(u"12 \u4e2d");
    QVNumberRef n = nullptr;
    uint32_t used;
    EXPECT_FALSE(QVNumberParseOffsetPartial(wide, 0, &used, &n));
    QVValueRelease(wide);
}

TEST(QVTypeConvert, StringToLongInteger)
{
    struct Case {
        const char* text;
        bool converts;
        int32_t value;
    };
    // A fraction is accepted if it holds only zeros or nothing. For the decimal limit, 2147483609
    // ends in 9, above the final 7 of 2147483647, yet fits because its leading digits 214748360
    // are below 214748364. The last digit decides only when the leading digits are equal, as in
    // 2147483648, which fails.
    const Case cases[] = {
        { " -42 ", true, -42 },
        { "+7", true, 7 },
        { "12.000", true, 12 },
        { "12.", true, 12 },
        { "12.000 ", true, 12 },
        { "12.5", false, 0 },
        { "12.0x", false, 0 },
        { ".", false, 0 },
        { "0x10", true, 16 },
        { "0xff", true, 255 },
        { "0XFFFFFFFF", true, -1 }, // hexadecimal wraps
        { "0x", false, 0 },
        { "1 2", false, 0 },
        { "2147483647", true, 2147483647 },
        { "2147483609", true, 2147483609 },
        { "2147483648", false, 0 },
        { "-2147483647", true, -2147483647 },
        { "010", true, 10 }, // no octals here
        { "", false, 0 },
        { "   ", false, 0 },
        { "-", false, 0 },
        { "--5", false, 0 },
        { "1e5", false, 0 },
        { "12abc", false, 0 },
    };
    for (const Case& c : cases) {
        QVStringRef string = String(c.text);
        // The start value appears in no case, so a failed conversion that still writes its output
        // is caught.
        int32_t value = 12345;
        EXPECT_EQ(QVTypeConvertStringToLongInteger(string, &value), c.converts) << c.text;
        EXPECT_EQ(value, c.converts ? c.value : 12345) << c.text;
        QVValueRelease(string);
    }

    // A character without a native form makes the whole conversion fail, even after valid digits.
    QVStringRef wide = UnicodeString(u"42\u4e2d");
    int32_t value;
    EXPECT_FALSE(QVTypeConvertStringToLongInteger(wide, &value));
    QVValueRelease(wide);
}

TEST(QVTypeConvert, StringAndDataToReal)
{
    // The two texts lie on either side of a length limit: 384 characters convert and 385 do not.
    // Both are far above the largest double, about 1.8e308, so strtod gives infinity for the
    // shorter one and that counts as converted.
    std::string long_number(385, '1');
    std::string longest_number(384, '1');
    struct Case {
        std::string text;
        // `octals` is passed on to the conversion and decides how a leading zero is read: "010" is
        // 8 with it and 10 without.
        bool octals;
        bool converts;
        double value;
    };
    // Unlike the integer conversion, this one takes exponents and hexadecimal floats: "0x1p3" is 1
    // times 2 to the power 3, or 8. White space is allowed at both ends but not between digits.
    const Case cases[] = {
        { "1e5", false, true, 100000.0 },
        { " 2.5 ", false, true, 2.5 },
        { "-0.25", false, true, -0.25 },
        { "12", false, true, 12.0 },
        { "010", true, true, 8.0 },
        { "010", false, true, 10.0 },
        { "09", true, true, 9.0 }, // 8 and 9 pass as they are in octal
        { "0x1F", false, true, 31.0 },
        { "0x1p3", false, true, 8.0 },
        { "0x", false, false, 0 },
        { "0xg", false, false, 0 },
        { "--5", false, false, 0 },
        { "1+5", false, false, 0 },
        { "1 2", false, false, 0 },
        { "1.5abc", false, false, 0 },
        { "", false, false, 0 },
        { "abc", false, false, 0 },
        { longest_number, false, true, std::strtod(longest_number.c_str(), nullptr) },
        { long_number, false, false, 0 },
    };
    for (const Case& c : cases) {
        QVStringRef string = String(c.text.c_str());
        double value = -1.0;
        EXPECT_EQ(QVTypeConvertStringToReal(string, &value, c.octals), c.converts) << c.text;
        EXPECT_EQ(value, c.converts ? c.value : -1.0) << c.text;
        QVValueRelease(string);

        QVDataRef data;
        // The same text goes through the data conversion as bytes with an explicit length, and has
        // to give the same outcome as the string.
        ASSERT_TRUE(QVDataCreateWithBytes(
            reinterpret_cast<const uint8_t*>(c.text.data()), uint32_t(c.text.size()), &data));
        // Reset, because the string conversion above may have stored its result here; -1.0 is the
        // result of no case.
        value = -1.0;
        EXPECT_EQ(QVTypeConvertDataToReal(data, &value, c.octals), c.converts) << "data " << c.text;
        EXPECT_EQ(value, c.converts ? c.value : -1.0) << "data " << c.text;
        QVValueRelease(data);
    }

    // Bytes after an embedded zero still count.
    const uint8_t bytes[] = { '1', '2', 0, '5' };
    QVDataRef data;
    ASSERT_TRUE(QVDataCreateWithBytes(bytes, 4, &data));
    double value;
    // The length of 4 covers the zero and the "5". Stopping at the zero would wrongly accept the
    // bytes as 12.
    EXPECT_FALSE(QVTypeConvertDataToReal(data, &value, false));
    QVValueRelease(data);
}

TEST(QVTypeConvert, StringToBool)
{
    // Only the two words count, in any case. Surrounding white space is not skipped, unlike in the
    // number conversions.
    const struct {
        const char* text;
        bool converts;
        bool value;
    } cases[] = {
        { "TRUE", true, true },
        { "true", true, true },
        { "False", true, false },
        { "yes", false, false },
        { " true", false, false },
        { "", false, false },
    };
    for (const auto& c : cases) {
        QVStringRef string = String(c.text);
        // Starts as the opposite of the expected value, so a conversion that reports success
        // without writing its output is caught.
        bool value = !c.value;
        EXPECT_EQ(QVTypeConvertStringToBool(string, &value), c.converts) << c.text;
        // After a failed conversion the output is not checked; only the returned false matters.
        if (c.converts) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        QVValueRelease(string);
    }
}
