// Tests of the execution context's settings, typed values and conversions.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVExecContext.h"
#include "QVExecValue.h"
#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// The returned value needs a reference of its own, because the local TestString goes out of scope
// on return. That is why the text is retained before it is wrapped.
QVExecValue StringValue(const char* text)
{
    TestString string(text);
    return QVExecValueFromValue(QVValueRetain(string.Get()));
}

// Fills the typed fields by hand, so the source of a conversion is a real double and not a text
// that reads as a number.
QVExecValue DoubleValue(double number)
{
    QVExecValue value = QVExecValueMakeNone();
    value.doubleValue = number;
    value.type = kQVExecValueTypeDouble;
    return value;
}

// Converts and answers the text of the result, or "<failed>".
std::string ConvertedText(QVExecContext& context, QVExecValue source, QVExecValueType target)
{
    QVExecValue converted = QVExecValueMakeNone();
    // A refused conversion must also leave the context in the error status. The status is then set
    // back to normal, so the caller gets a plain "<failed>" text and a context it can go on using.
    if (!context.ConvertExecValue(source, target, converted)) {
        EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
        context.SetStatus(kQVExecStatusNormal);
        return "<failed>";
    }
    QVValueRef value = nullptr;
    // Turning the result back into a value lets one text comparison serve the different target
    // types, from integers to rectangles and colours. The reference received here is released once
    // its text is copied out.
    EXPECT_TRUE(context.ExecValueToValue(converted, value));
    std::string text = ValueText(value);
    QVValueRelease(value);
    return text;
}

} // namespace

// These defaults are what the conversion tests below rely on. With 8, 6 and 0 as the number
// format, for example, a third is written as "0.333333": six digits after the point, eight
// characters in all.
TEST(QVExecContext, FreshContextHasDefaultSettings)
{
    QVExecContext context;
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
    EXPECT_FALSE(context.IsCaseSensitive());
    EXPECT_FALSE(context.IsFormSensitive());
    EXPECT_EQ(context.GetExecFlags(), 0);
    EXPECT_EQ(context.GetCenturyCutoff(), 35);
    EXPECT_EQ(StringToUtf8(context.GetItemDelimiter()), ",");
    EXPECT_EQ(StringToUtf8(context.GetColumnDelimiter()), "\t");
    EXPECT_EQ(StringToUtf8(context.GetLineDelimiter()), "\n");
    EXPECT_EQ(StringToUtf8(context.GetRowDelimiter()), "\n");
    uint16_t width, trailing, force;
    context.GetNumberFormat(width, trailing, force);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(trailing, 6);
    EXPECT_EQ(force, 0);
}

TEST(QVExecContext, HasErrorCoversTheThreeFailureCodes)
{
    QVExecContext context;
    // Walks the raw codes 0 to 11. Note that 0 counts as a failure here, together with 10 and 11,
    // so a status must not be tested as if zero meant success.
    for (int32_t status = 0; status <= 11; status++) {
        context.SetStatus(static_cast<QVExecStatus>(status));
        EXPECT_EQ(context.HasError(), status == 0 || status == 10 || status == 11) << status;
    }
}

TEST(QVExecContext, CopiedSettingsShareDelimitersUntilRetained)
{
    QVExecContext source;
    TestString semicolon(";");
    source.SetItemDelimiter(semicolon.Get());
    source.SetExecFlags(kQVExecFlagConvertOctals);
    source.SetPosition(4, 9);
    {
        QVExecContext copy;
        // The copy starts with bits of its own to show that CopySettings adds the source's flags
        // to them and does not replace them: 0x30 joined with the octal flag gives 0x31.
        copy.SetExecFlags(0x30);
        copy.CopySettings(source);
        // CopySettings alone leaves the copy using the source's delimiters. This call has to
        // follow it, so that the copy holds references of its own before it is destroyed at the
        // end of the block.
        copy.RetainDelimiters();
        // Compares the pointers, not the text: both contexts must hold the very same string
        // object.
        EXPECT_EQ(copy.GetItemDelimiter(), semicolon.Get());
        EXPECT_EQ(copy.GetExecFlags(), 0x31);
        EXPECT_EQ(copy.GetLine(), 4);
        EXPECT_EQ(copy.GetColumn(), 9);
    }
    // The copy is gone by now. Reading the delimiter again shows that its destruction did not take
    // away the string the source still uses.
    EXPECT_EQ(StringToUtf8(source.GetItemDelimiter()), ";");
}

// The rows fix the edge cases. Halves round away from zero (2.5 gives 3, -2.5 gives -3), and -1 as
// an unsigned integer becomes 0. An empty text is the number 0 but not a boolean, and the double 1
// is no boolean either. A rectangle whose right or bottom edge lies before its left or top is made
// one unit large, so 10,20,5,5 becomes 10,20,11,21.
TEST(QVExecValue, ConversionsBetweenCodes)
{
    struct Case {
        const char* text; // a string source, or null for the double below
        double number;
        QVExecValueType target;
        const char* expected;
    } cases[] = {
        { "", 0, kQVExecValueTypeNumber, "0" },
        { "", 0, kQVExecValueTypeArray, "" },
        { "", 0, kQVExecValueTypeBoolean, "<failed>" },
        { "TRUE", 0, kQVExecValueTypeBool, "true" },
        { "yes", 0, kQVExecValueTypeBool, "<failed>" },
        { "False", 0, kQVExecValueTypeBoolean, "false" },
        { nullptr, 3.0, kQVExecValueTypeString, "3" },
        { nullptr, 1.0 / 3, kQVExecValueTypeString, "0.333333" },
        { nullptr, -1e-16, kQVExecValueTypeString, "0" },
        { nullptr, 2.5, kQVExecValueTypeInt, "3" },
        { nullptr, -2.5, kQVExecValueTypeInt, "-3" },
        { nullptr, -1, kQVExecValueTypeUInt, "0" },
        { nullptr, 1, kQVExecValueTypeBool, "<failed>" },
        { "12abc", 0, kQVExecValueTypeInt, "<failed>" },
        { "a", 0, kQVExecValueTypeChar, "a" },
        { "ab", 0, kQVExecValueTypeChar, "<failed>" },
        { "3,4", 0, kQVExecValueTypePoint, "3,4" },
        { "3", 0, kQVExecValueTypePoint, "<failed>" },
        { "10,20,5,5", 0, kQVExecValueTypeRectangle, "10,20,11,21" },
        { "10,20,30,60", 0, kQVExecValueTypeRectangle, "10,20,30,60" },
        { "255,128,0", 0, kQVExecValueTypeColor, "255,128,0" },
        { "256,0,0", 0, kQVExecValueTypeColor, "<failed>" },
    };
    for (const Case& test : cases) {
        // A new context for each row keeps the settings and status of one conversion from reaching
        // the next.
        QVExecContext context;
        QVExecValue source
            = test.text != nullptr ? StringValue(test.text) : DoubleValue(test.number);
        EXPECT_EQ(ConvertedText(context, source, test.target), test.expected)
            << (test.text != nullptr ? test.text : "(double)") << " to " << test.target;
    }
}

// A character normally needs a text of exactly one character, and "ab" is refused above. Empty
// text is the exception: it succeeds and gives character code 0.
TEST(QVExecValue, EmptyStringIsTheNulCharacter)
{
    QVExecContext context;
    QVExecValue converted = QVExecValueMakeNone();
    QVExecValue empty = StringValue("");
    ASSERT_TRUE(context.ConvertExecValue(empty, kQVExecValueTypeChar, converted));
    EXPECT_EQ(converted.charValue, 0);
}

TEST(QVExecValue, OctalReadingAndTheNumberCache)
{
    // Both contexts read this one string object, because the cached number belongs to the string
    // and not to the context. The order of the reads matters: the octal one must come first, while
    // nothing is cached.
    TestString fresh("010");
    QVExecContext octal;
    octal.SetExecFlags(kQVExecFlagConvertOctals);
    double number = 0;
    ASSERT_TRUE(octal.ConvertToReal(fresh.Get(), number));
    EXPECT_EQ(number, 8);
    // Octal reading leaves no cache behind, so the decimal reading follows.
    QVExecContext plain;
    ASSERT_TRUE(plain.ConvertToReal(fresh.Get(), number));
    EXPECT_EQ(number, 10);
    // Now cached: the cache wins even under octal reading.
    ASSERT_TRUE(octal.ConvertToReal(fresh.Get(), number));
    EXPECT_EQ(number, 10);
}

// The integer is rounded from 3.7 to 4. If that 4 were stored as the string's cached number, the
// later real conversion of the same string would lose its fraction.
TEST(QVExecValue, IntegerConversionDoesNotOverwriteTheCache)
{
    TestString text("3.7");
    QVExecContext context;
    QVExecValue source = QVExecValueFromValue(QVValueRetain(text.Get()));
    QVExecValue integer = QVExecValueMakeNone();
    ASSERT_TRUE(context.ConvertExecValue(source, kQVExecValueTypeInt, integer));
    EXPECT_EQ(integer.intValue, 4);
    double number = 0;
    ASSERT_TRUE(context.ConvertToReal(text.Get(), number));
    EXPECT_EQ(number, 3.7);
}

// The extents are right minus left and bottom minus top: 5 - 10 = -5 and 5 - 20 = -15. Unlike
// ConvertExecValue, which turns the same text into 10,20,11,21, this conversion does not adjust
// them.
TEST(QVExecValue, TryRectangleKeepsNegativeExtents)
{
    TestString text("10,20,5,5");
    QVExecContext context;
    QVExecRectangle rectangle {};
    bool converted = false;
    context.TryConvertToRectangle(text.Get(), rectangle, converted);
    ASSERT_TRUE(converted);
    // The cast reads the 16 bits as a signed number, so a stored 65531 counts as -5.
    EXPECT_EQ(static_cast<int16_t>(rectangle.width), -5);
    EXPECT_EQ(static_cast<int16_t>(rectangle.height), -15);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
}

// The colour conversion without a screen (three channels, 0-255) and with
// one (its parser: names and "#" forms too); a failed parse converts nothing.
TEST(QVExecValue, ColourConversionWithAndWithoutAScreen)
{
    struct ColourCase {
        const char* text;
        bool converted;
        QVExecColor color;
    };
    auto check = [](const ColourCase* cases, size_t count) {
        QVExecContext context;
        for (size_t index = 0; index < count; index++) {
            const ColourCase& entry = cases[index];
            TestString text(entry.text);
            // The colour starts with recognisable values, so a failed parse that wrote even one
            // channel would show up in the comparisons below.
            QVExecColor color { 1, 2, 3 };
            // Starts as the opposite of the expected answer, so the check passes only if the call
            // really writes the flag, on failure as well as on success.
            bool converted = !entry.converted;
            context.TryConvertToColor(text.Get(), color, converted);
            EXPECT_EQ(converted, entry.converted) << entry.text;
            QVExecColor expected = entry.converted ? entry.color : QVExecColor { 1, 2, 3 };
            EXPECT_EQ(color.red, expected.red) << entry.text;
            EXPECT_EQ(color.green, expected.green) << entry.text;
            EXPECT_EQ(color.blue, expected.blue) << entry.text;
            // A text that is no colour is reported through the flag alone; the Try form must not
            // put the context into the error status.
            EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal) << entry.text;
        }
    };
    // The parser is chosen by this global, so the test swaps it: null for the first table, a real
    // screen for the second. The saved pointer is put back at the end.
    void* saved = g_screen;
    g_screen = nullptr;
    // Channels widen from 8 to 16 bits by a factor of 257, so that 255 reaches the full 65535: 128
    // becomes 32896 and 3 becomes 771. Spaces around the numbers are accepted.
    const ColourCase kHeadless[] = {
        { "255,0,128", true, { 65535, 0, 32896 } },
        { " 1 , 2 , 3 ", true, { 257, 514, 771 } },
        { "256,0,0", false, {} },
        { "1,2", false, {} },
        { "x,y,z", false, {} },
        { "red", false, {} },
        { "", false, {} },
    };
    check(kHeadless, std::size(kHeadless));

    QVScreen* screen = QVScreenCreate();
    ASSERT_NE(screen, nullptr);
    g_screen = screen;
    const ColourCase kWithScreen[] = {
        { "255,0,128", true, { 65535, 0, 32896 } },
        { "red", true, { 65535, 0, 0 } },
        { "#00FF00", true, { 0, 65535, 0 } },
        { "1,2", false, {} },
        { "no such colour", false, {} },
    };
    check(kWithScreen, std::size(kWithScreen));
    // Restored before the delete, so the global does not point at a destroyed screen.
    g_screen = saved;
    delete screen;
}

// The way back from 16 bits keeps the high byte of each channel: 65535 / 256 gives 255 and 32768 /
// 256 gives 128, with the remainder dropped.
TEST(QVExecValue, ColourFormsTheHighBytes)
{
    QVExecColor color { 65535, 32768, 0 };
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVExecFormatColor(color, text));
    EXPECT_EQ(StringToUtf8(text), "255,128,0");
    QVValueRelease(text);
}

// The coercion changes the value in place. No value at all becomes a double and "4.5" becomes 4.5,
// while text that is no number and a boolean are both refused.
TEST(QVExecValue, NumberOrArrayCoercion)
{
    QVExecContext context;
    QVExecValue none = QVExecValueMakeNone();
    ASSERT_TRUE(context.ConvertToNumberOrArray(none));
    EXPECT_EQ(none.type, kQVExecValueTypeDouble);
    QVExecValue text = StringValue("4.5");
    ASSERT_TRUE(context.ConvertToNumberOrArray(text));
    EXPECT_EQ(text.type, kQVExecValueTypeDouble);
    EXPECT_EQ(text.doubleValue, 4.5);
    QVExecValue word = StringValue("abc");
    EXPECT_FALSE(context.ConvertToNumberOrArray(word));
    EXPECT_TRUE(context.HasError());
    // The refused value still holds its string, so the caller has to release it.
    QVExecValueRelease(word);
    QVExecValue flag = QVExecValueMakeNone();
    flag.boolValue = true;
    flag.type = kQVExecValueTypeBool;
    // Clears the error that "abc" left in the context before the boolean is tried.
    context.SetStatus(kQVExecStatusNormal);
    EXPECT_FALSE(context.ConvertToNumberOrArray(flag));
}

TEST(QVExecValue, DataReadsAsNativeText)
{
    QVDataRef data = nullptr;
    // The length 4 leaves out the literal's closing zero byte; with it the data would be five
    // bytes and no longer spell just "true".
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("true"), 4, &data));
    QVExecContext context;
    bool flag = false;
    EXPECT_TRUE(context.ConvertToBool(data, flag));
    EXPECT_TRUE(flag);
    QVStringRef text = nullptr;
    ASSERT_TRUE(context.ConvertToString(data, text));
    EXPECT_EQ(StringToUtf8(text), "true");
    QVValueRelease(text);
    QVValueRelease(data);
}

TEST(QVExecContext, ResultKindsAndTheCResultSetters)
{
    QVExecContext context;
    TestString five("5");
    context.SetResultForValue(five.Get());
    EXPECT_EQ(QVExecResultKindValue, kQVExecResultForValue);
    EXPECT_EQ(ResultText(), "5");
    // The QVExecSetResultTo functions take no context but write the same result. They also put the
    // kind back to plain, so a result set for "value" before does not keep its mark.
    QVExecSetResultToReal(0.5);
    EXPECT_EQ(QVExecResultKindValue, kQVExecResultPlain);
    EXPECT_EQ(ResultText(), "0.5");
    QVExecSetResultToBoolean(true);
    EXPECT_EQ(ResultText(), "true");
    context.ClearResult();
    EXPECT_EQ(ResultText(), "");
}

// Without a running handler there is no variable to set. The setters answer false but raise no
// error, so a caller learns of it from the return value and not from the status.
TEST(QVExecContext, ItWithoutAHandlerDoesNothing)
{
    QVExecContext context;
    TestString value("x");
    EXPECT_EQ(context.GetItVariable(), nullptr);
    EXPECT_FALSE(context.SetItToValue(value.Get()));
    EXPECT_FALSE(context.SetItToEmpty());
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
}

TEST(QVExecContext, ExpressionText)
{
    QVExecContext context;
    TestString good("\"abc\"");
    QVValueRef value = nullptr;
    ASSERT_TRUE(context.EvaluateExpressionText(good.Get(), value));
    EXPECT_EQ(ValueText(value), "abc");
    QVValueRelease(value);

    // The text must be used up by the expression. Here "abc" is complete by itself, and the
    // leftover parenthesis makes the whole evaluation fail.
    TestString trailing("\"abc\" )");
    EXPECT_FALSE(context.EvaluateExpressionText(trailing.Get(), value));
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
}

// Error 241 is dropped when the user's text replaces the list, and 242, thrown afterwards, is not
// added. The script's own error text therefore stays exactly as it was thrown.
TEST(QVExecContext, UserErrorReplacesAndFreezesTheList)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    context.Throw(241);
    TestString text("my own error");
    context.ThrowUserError(text.Get());
    context.Throw(242);
    EXPECT_EQ(ExecutionErrorText(), "my own error");
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    // The list is shared between contexts, so it is emptied again for the tests that follow.
    QVExecutionErrors().Clear();
}

TEST(QVExecContext, ArrayElementReaders)
{
    QVArrayRef array = nullptr;
    ASSERT_TRUE(QVArrayCreateMutable(&array));
    TestString lines("a\nb\nc");
    TestString flag("TRUE");
    QVNameRef text_key = QVNAME("text");
    QVNameRef flag_key = QVNAME("flag");
    QVNameRef missing = QVNAME("missing");
    ASSERT_TRUE(QVArrayStoreValue(array, false, text_key, lines.Get()));
    ASSERT_TRUE(QVArrayStoreValue(array, false, flag_key, flag.Get()));
    QVExecContext context;
    bool value = false;
    EXPECT_TRUE(context.FetchElementAsBoolean(array, flag_key, false, value));
    EXPECT_TRUE(value);
    QVArrayRef split = nullptr;
    ASSERT_TRUE(context.FetchElementAsLines(array, text_key, false, split));
    EXPECT_EQ(QVArrayGetCount(split), 3u);
    QVValueRef second = nullptr;
    // The lines are stored under indexes counted from 1, so index 2 is "b". The fetched element is
    // not released by itself and is read before the split array is let go.
    ASSERT_TRUE(QVArrayFetchValueAtIndex(split, 2, &second));
    EXPECT_EQ(ValueText(second), "b");
    QVValueRelease(split);
    double number = 0;
    // A missing key is an error for the plain readers, whereas the optional ones below succeed and
    // give empty text or false.
    EXPECT_FALSE(context.FetchElementAsReal(array, missing, false, number));
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    context.SetStatus(kQVExecStatusNormal);
    QVStringRef fallback = nullptr;
    ASSERT_TRUE(context.FetchOptionalElementAsString(array, missing, false, fallback));
    EXPECT_EQ(StringToUtf8(fallback), "");
    QVValueRelease(fallback);
    // The variable still holds true from the first read, so the false checked next shows that the
    // reader wrote its default.
    EXPECT_TRUE(context.FetchOptionalElementAsBoolean(array, missing, false, value));
    EXPECT_FALSE(value);
    QVValueRelease(array);
}
