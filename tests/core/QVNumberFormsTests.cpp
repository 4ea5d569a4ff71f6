// The integer and real readers, the whole-string converters, real
// formatting and the small text utilities.

#include "QVMemory.h"
#include "QVName.h"
#include "QVNumberForms.h"
#include "QVString.h"
#include "QVUtil.h"
#include "QVValue.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>

namespace {

// Runs tables of input through the number readers, the converters and the formatter, and compares
// value, success flag and unread rest with what each row expects. Two tests hold the quicker
// routes for whole numbers against QVUtilFormatReal, whose text is the reference. The last test
// covers helpers for searching, splitting, array growth, name matching and grid snapping, the last
// of which is steered by globals.
QVStringRef Native(const char* text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithNativeChars(text, static_cast<uint32_t>(strlen(text)), &string);
    return string;
}

} // namespace

// Rounding goes half away from zero (1.5 gives 2, -2.5 gives -3). Without it, a fraction is
// accepted only if it is all zeros, so "3.0" passes and "3.5" fails. A decimal above 2147483647 is
// refused, while hexadecimal may fill all 32 bits, which makes 0xFFFFFFFF read as -1. A point
// needs a digit beside it: "5." is 5, but "." fails.
TEST(QVNumberForms, ParseIntegerTable)
{
    struct Case {
        const char* text;
        bool round;
        bool octal;
        bool done;
        int32_t value;
        // Characters left in the cursor after a successful read. The delimiter itself is consumed,
        // so "1,2" leaves one character, the "2".
        uint32_t remaining;
    } cases[] = {
        { "12", false, false, true, 12, 0 },
        { "  12  ", false, false, true, 12, 0 },
        { "-7", false, false, true, -7, 0 },
        { "2147483647", false, false, true, 2147483647, 0 },
        { "2147483648", false, false, false, 0, 0 },
        { "0xFFFFFFFF", false, false, true, -1, 0 },
        { "0x1f", false, false, true, 31, 0 },
        { "010", false, true, true, 8, 0 },
        { "010", false, false, true, 10, 0 },
        { "1.4", true, false, true, 1, 0 },
        { "1.5", true, false, true, 2, 0 },
        { "-2.5", true, false, true, -3, 0 },
        { "3.0", false, false, true, 3, 0 },
        { "3.5", false, false, false, 0, 0 },
        { ".", false, false, false, 0, 0 },
        { "-.", false, false, false, 0, 0 },
        { "5.", false, false, true, 5, 0 },
        { "12abc", false, false, false, 0, 0 },
        { "1e3", false, false, false, 0, 0 },
        { "", false, false, false, 0, 0 },
        { "   ", false, false, false, 0, 0 },
        { "-", false, false, false, 0, 0 },
        { "1,2", false, false, true, 1, 1 },
        { "1 ,2", false, false, true, 1, 1 },
    };
    for (const Case& c : cases) {
        QVCharRange cursor(c.text);
        // Starts as the opposite of the expected result, so a reader that forgot to set it would
        // fail the row.
        bool done = !c.done;
        int32_t value = QVUtilParseInteger(cursor, ',', done,
            c.round ? QVIntegerFraction::Round : QVIntegerFraction::ZerosOnly,
            c.octal ? QVLeadingZero::Octal : QVLeadingZero::Decimal);
        EXPECT_EQ(done, c.done) << c.text;
        // After a failed read neither the value nor the cursor is checked; the zeros in those rows
        // are fillers.
        if (c.done) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(cursor.length, c.remaining) << c.text;
        }
    }
}

TEST(QVNumberForms, ParseReal)
{
    struct Case {
        const char* text;
        bool done;
        double value;
    } cases[] = {
        { "1e3", true, 1000.0 },
        { "2.25", true, 2.25 },
        { "12", true, 12.0 },
        { " -0.5 ", true, -0.5 },
        { "0x", false, 0 },
        { "abc", false, 0 },
        { "1+2", false, 0 },
    };
    for (const Case& c : cases) {
        QVCharRange cursor(c.text);
        bool done = false;
        // With 0 as the delimiter nothing in these texts ends the number early, so the whole text
        // must be one number: "1+2" fails and does not give 1. Blanks around the number are
        // allowed.
        double value = QVUtilParseReal(cursor, 0, done, QVLeadingZero::Decimal);
        EXPECT_EQ(done, c.done) << c.text;
        if (c.done) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(cursor.length, 0u) << c.text;
        }
    }
    // The read takes the comma but not the blank after it, so the cursor is left at " 3". The next
    // read would have to skip that blank itself.
    QVCharRange list("2.5, 3");
    bool done = false;
    EXPECT_EQ(QVUtilParseReal(list, ',', done, QVLeadingZero::Decimal), 2.5);
    EXPECT_TRUE(done);
    EXPECT_EQ(std::string(list.chars, list.length), " 3");
}

TEST(QVNumberForms, WholeStringConverters)
{
    // The 16-bit converter reports success for a number too large for its type and keeps the low
    // 16 bits: 70000 - 65536 = 4464. A caller can't rely on the result flag to catch the overflow.
    QVStringRef text = Native("70000");
    int16_t i16 = 0;
    EXPECT_TRUE(QVUtilStringToInt16(text, i16));
    EXPECT_EQ(i16, 4464);
    QVValueRelease(text);

    int16_t x = 0, y = 0;
    // A point needs exactly two numbers. A blank after the comma is fine, but a trailing comma, a
    // missing second number or an empty middle item makes the conversion fail. The expected
    // results below go by position, so the two arrays and the loop's 5 must change together.
    const char* points[] = { "1,2", "1, 2", "1,2,", "1", "1,,2" };
    bool expected[] = { true, true, false, false, false };
    for (size_t index = 0; index < 5; index++) {
        text = Native(points[index]);
        EXPECT_EQ(QVUtilStringToPoint(text, x, y), expected[index]) << points[index];
        QVValueRelease(text);
    }
    // The loop ended on texts that fail, so x and y are read again from a good one before their
    // values are checked.
    text = Native("1,2");
    ASSERT_TRUE(QVUtilStringToPoint(text, x, y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    QVValueRelease(text);

    int16_t l, t, r, b;
    // Rectangle items are rounded, so 30.6 becomes 31, whereas the plain 32-bit converter below
    // turns down 3.5.
    text = Native("10,20,30.6,40");
    ASSERT_TRUE(QVUtilStringToRectangle(text, l, t, r, b));
    EXPECT_EQ(r, 31);
    QVValueRelease(text);
    int32_t i32 = 0;
    text = Native("3.5");
    EXPECT_FALSE(QVUtilStringToInt32(text, i32));
    QVValueRelease(text);
    int32_t first = 0, second = 0;
    // 100000 does not fit in 16 bits, which shows that the pair converter keeps its full 32-bit
    // values.
    text = Native("100000,-5");
    EXPECT_TRUE(QVUtilStringToTwoIntegers(text, first, second));
    EXPECT_EQ(first, 100000);
    EXPECT_EQ(second, -5);
    QVValueRelease(text);
}

// The rows agree with a fixed-point text of maximum decimals, padded with zeros to the width, then
// stripped of trailing zeros down to the minimum, and then losing its minus sign if only zeros are
// left. For -0.001 with 8, 2, 0 that runs -0000.00, then -0000, then 0000. With 0, 2, 2 the
// decimals stay and the result is 0.00.
TEST(QVNumberForms, FormatReal)
{
    struct Case {
        double value;
        uint16_t width, maximum, minimum;
        const char* text;
    } cases[] = {
        { 2.5, 8, 6, 0, "2.5" },
        { 3, 8, 6, 0, "3" },
        { 1.0 / 3, 8, 6, 0, "0.333333" },
        { -0.0000001, 8, 6, 0, "0" },
        { 1e20, 8, 6, 0, "100000000000000000000" },
        { -0.001, 0, 2, 0, "0" },
        { -0.001, 0, 2, 2, "0.00" },
        { -0.001, 8, 2, 0, "0000" },
        { -1.5, 0, 3, 0, "-1.5" },
        { -1e-16, 0, 2, 2, "0.00" },
        { 12, 0, 0, 0, "12" },
    };
    for (const Case& c : cases) {
        char buffer[kQVFormatRealBufferSize];
        uint32_t length = QVUtilFormatReal(buffer, c.value, c.width, c.maximum, c.minimum);
        EXPECT_STREQ(buffer, c.text) << c.value;
        // The returned length leaves out the terminating zero byte.
        EXPECT_EQ(length, strlen(c.text));
        QVStringRef string = nullptr;
        ASSERT_TRUE(QVUtilRealToString(c.value, c.width, c.maximum, c.minimum, &string));
        EXPECT_TRUE(QVStringIsEqualToCString(string, c.text, 0)) << c.value;
        QVValueRelease(string);
    }
}

// Whole numbers take a path of their own to their text; every value and
// format gives the same text as the formatter, whichever path it takes.
TEST(QVNumberForms, WholeNumbersFormatAsTheFormatterDoes)
{
    // The values sit on both sides of 2^53 (9007199254740991 and 9007199254740992), where doubles
    // stop holding every whole number, and mix in fractions and tiny negatives that must not be
    // taken for whole numbers by mistake.
    const double values[] = { 0, -0.0, 1, -1, 7, 10, 42, -42, 999999, 1000000, -1000000,
        2147483647.0, 4294967296.0, -9876543210.0, 1e15, -1e15, 9007199254740991.0,
        -9007199254740991.0, 9007199254740992.0, 1e20, -1e300, 0.5, -0.5, 2.25, 1e-7,
        -1e-16, 123456.75, 1.0 / 3, -2.5e10 + 0.5 };
    // Some formats ask for a minimum above the maximum, such as 0, 2, 5 and 3, 0, 4; the two
    // routes must agree on those as well.
    struct Format {
        uint16_t width, maximum, minimum;
    } formats[] = { { 8, 6, 0 }, { 0, 6, 0 }, { 0, 0, 0 }, { 0, 2, 2 }, { 0, 2, 5 }, { 12, 3, 1 },
        { 20, 0, 0 }, { 3, 0, 4 }, { 64, 64, 64 }, { 65, 2, 0 }, { 1, 65, 65 } };
    for (const Format& format : formats) {
        for (double value : values) {
            // Both print values from -2.220446049250313e-15 to 0 as 0; the
            // formatter leaves negative zero to its sign rule, so it is given 0.
            double printed = value >= -2.220446049250313e-15 && value <= 0 ? 0.0 : value;
            char expected[kQVFormatRealBufferSize];
            QVUtilFormatReal(expected, printed, format.width, format.maximum, format.minimum);
            QVStringRef string = nullptr;
            ASSERT_TRUE(
                QVUtilRealToString(value, format.width, format.maximum, format.minimum, &string));
            EXPECT_TRUE(QVStringIsEqualToCString(string, expected, 0))
                << value << " as " << format.width << "." << format.maximum << "."
                << format.minimum << " should be " << expected;
            // The string remembers the number it was made from, not the number its text shows:
            // -1e-16 prints as 0 and 1.0 / 3 is cut to a few decimals, yet both come back
            // unchanged.
            double cached = 0;
            EXPECT_TRUE(QVStringGetNumericValue(string, &cached));
            EXPECT_EQ(cached, value);
            QVValueRelease(string);
        }
    }
}

// The whole-number text written in place (what array keys are made from) is
// the formatter's text, digit for digit, and is given for every whole number
// below 2^53 in a format of ordinary width.
TEST(QVNumberForms, WholeNumberTextIsTheFormattersText)
{
    // The last three values are the edge cases: -1e-16 prints as 0 and so counts as whole, 0.5 is
    // not whole, and 2^53 is the first value beyond the range.
    const double values[] = { 0, -0.0, 1, 9, 10, 11, 99, 100, 101, 999, 1000, 1001, -7, -10,
        -99, -100, 12345, 123456, 1234567, 2147483648.0, -2147483649.0, 9007199254740991.0,
        -1e-16, 0.5, 9007199254740992.0 };
    struct Format {
        uint16_t width, maximum, minimum;
    } formats[] = { { 8, 6, 0 }, { 0, 0, 0 }, { 2, 0, 0 }, { 0, 2, 2 }, { 7, 3, 1 } };
    for (const Format& format : formats) {
        for (double value : values) {
            double printed = value >= -2.220446049250313e-15 && value <= 0 ? 0.0 : value;
            char expected[kQVFormatRealBufferSize];
            QVUtilFormatReal(expected, printed, format.width, format.maximum, format.minimum);
            char text[kQVUtilWholeNumberTextSize];
            // A length of 0 means that no text was given. It can't be confused with the number
            // zero, whose text is at least one character long.
            size_t length = QVUtilRealToWholeNumberText(
                value, format.width, format.maximum, format.minimum, text);
            // The cast drops the fraction, so 0.5 becomes 0 and differs from itself. Only the
            // upper bound is tested, because the lowest value in the table is -2147483649; a value
            // below -2^53 would need a second bound here, and one outside the int64_t range must
            // not reach the cast.
            bool whole = printed == double(int64_t(printed)) && printed < 9007199254740992.0;
            EXPECT_EQ(length != 0, whole) << value;
            if (length != 0) {
                // The text is compared by its length and not as a C string, so no terminator is
                // required of it.
                EXPECT_EQ(std::string(text, length), expected)
                    << value << " as " << format.width << "." << format.maximum << "." << format.minimum;
            }
        }
    }
}

TEST(QVNumberForms, TextUtilities)
{
    // The last argument asks for matching case: "LO" is found at offset 3 of "hello" without it
    // and not at all with it. An empty pattern is never a match here, nor is one longer than the
    // text.
    uint32_t offset = 0;
    EXPECT_TRUE(QVCharRangeFirstIndexOf(QVCharRange("LO"), QVCharRange("hello"), offset, false));
    EXPECT_EQ(offset, 3u);
    EXPECT_FALSE(QVCharRangeFirstIndexOf(QVCharRange("LO"), QVCharRange("hello"), offset, true));
    EXPECT_FALSE(QVCharRangeFirstIndexOf(QVCharRange(""), QVCharRange("hello"), offset, true));
    EXPECT_FALSE(
        QVCharRangeFirstIndexOf(QVCharRange("hello!"), QVCharRange("hello"), offset, true));

    char lowered[4];
    QVCharRangeCopyLowered(lowered, QVCharRange("AbC"));
    EXPECT_EQ(std::string(lowered, 3), "abc");

    // The final newline ends the third line and does not open a fourth, while the empty line in
    // the middle is counted. The array of lines belongs to the caller, who frees it.
    QVCharRangeLine* lines = nullptr;
    uint16_t count = 0;
    ASSERT_TRUE(QVCharRangeSplitLines(QVCharRange("ab\n\ncd\n"), lines, count, false));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::string(lines[0].start, lines[0].length), "ab");
    EXPECT_EQ(lines[1].length, 0u);
    EXPECT_EQ(std::string(lines[2].start, lines[2].length), "cd");
    QVMemoryDeallocate(lines);
    // The length is given in bytes, even for 16-bit text. The four units take 8 bytes, and the odd
    // ninth belongs to no whole unit, so the second line is 4 bytes long ("bc") and not 5.
    const char16_t wide[] = u"a\nbc";
    ASSERT_TRUE(QVCharRangeSplitLines(
        QVCharRange(reinterpret_cast<const char*>(wide), 9), lines, count, true));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(lines[1].length, 4u);
    QVMemoryDeallocate(lines);

    // Growing from 4 to 8 elements must keep the old ones and zero the new ones; index 3 is the
    // last old element and index 7 the last new one.
    void* array = nullptr;
    ASSERT_TRUE(QVUtilArrayResize(&array, 0, 4, sizeof(int)));
    static_cast<int*>(array)[3] = 9;
    ASSERT_TRUE(QVUtilArrayResize(&array, 4, 8, sizeof(int)));
    EXPECT_EQ(static_cast<int*>(array)[3], 9);
    EXPECT_EQ(static_cast<int*>(array)[7], 0);
    QVMemoryDeallocate(array);

    // A bare name matches whatever its case. The quoted form must also start with a word that
    // suits the number passed, so "button" passes with 50 and "field" does not, and the quoted
    // part must match whole: "OKAY" is not "OK".
    EXPECT_TRUE(QVUtilMatchObjectName(QVNAME("OK"), 50, QVNAME("ok")));
    EXPECT_TRUE(QVUtilMatchObjectName(QVNAME("button \"OK\""), 50, QVNAME("ok")));
    EXPECT_TRUE(QVUtilMatchObjectName(QVNAME("btn \"OK\" of card 1"), 42, QVNAME("OK")));
    EXPECT_FALSE(QVUtilMatchObjectName(QVNAME("field \"OK\""), 50, QVNAME("OK")));
    EXPECT_FALSE(QVUtilMatchObjectName(QVNAME("button \"OKAY\""), 50, QVNAME("OK")));
    EXPECT_FALSE(QVUtilMatchObjectName(kQVEmptyName, 50, QVNAME("OK")));

    // Grid settings are globals, so the flag goes back to 0 after the loop to keep snapping from
    // reaching other tests.
    QVGridFlag = 1;
    QVGridSize = 10;
    // The results fit adding half the grid and cutting toward zero: 15 + 5 = 20 stays 20, but -14
    // + 5 = -9 becomes 0 and -16 + 5 = -11 becomes -10. Negative values are therefore not always
    // moved to the nearest grid line.
    int16_t coordinates[] = { 14, 15, -14, -16 };
    int16_t snapped[] = { 10, 20, 0, -10 };
    for (int index = 0; index < 4; index++) {
        QVUtilSnapToGrid(&coordinates[index]);
        EXPECT_EQ(coordinates[index], snapped[index]);
    }
    QVGridFlag = 0;
    EXPECT_EQ(QVUtilRoundFloat(2.5f), 3.0f);
    EXPECT_EQ(QVUtilRoundFloat(-2.5f), -3.0f);
    EXPECT_EQ(QVUtilRoundFloat(-2.4f), -2.0f);
}
