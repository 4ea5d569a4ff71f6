// Tests of string formatting: printf conversions, the "%@" conversion, and
// that the argument list stays in step across both.

#include "QVStringTestSupport.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// Passes its variable arguments on as a va_list, so each one must have the type its conversion
// reads. If formatting fails, the string is not touched and a marker text is returned, which makes
// the caller's comparison fail too.
std::u16string Formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    QVStringRef string = nullptr;
    bool formatted = QVStringFormatV(&string, format, args);
    va_end(args);
    EXPECT_TRUE(formatted) << format;
    if (!formatted) return u"<failed>";
    EXPECT_FALSE(QVStringIsMutable(string));
    std::u16string text = TextOf(string);
    QVValueRelease(string);
    return text;
}

} // namespace

TEST(QVStringFormat, StandardConversionsGoToPrintf)
{
    EXPECT_EQ(Formatted("%d items", 3), u"3 items");
    EXPECT_EQ(Formatted("%%"), u"%");
    EXPECT_EQ(Formatted("plain text"), u"plain text");
    EXPECT_EQ(Formatted(""), u"");
    EXPECT_EQ(Formatted("%5.2f|%-4s|%x", 3.14159, "ab", 255u), u" 3.14|ab  |ff");
    // Each "*" takes an int from the list ahead of the value it applies to: width 4 for 7, then
    // precision 2 for "abcdef".
    EXPECT_EQ(Formatted("%*d|%.*s", 4, 7, 2, "abcdef"), u"   7|ab");
    EXPECT_EQ(Formatted("%c%c", 'o', 'k'), u"ok");
    // Bytes from "%s" are native characters.
    EXPECT_EQ(Formatted("%s", "\x80 caf\xE9"), u"\u20AC caf\u00E9");
}

TEST(QVStringFormat, ValuesAreInsertedByPercentAt)
{
    QVStringRef string = MakeChars(u"\u03A9 text");
    EXPECT_EQ(Formatted("[%@]", string), u"[\u03A9 text]");
    // A null pointer is written as "(null)", whereas the value kQVNull, a real object, is written
    // as "<null>".
    EXPECT_EQ(Formatted("%@", static_cast<QVValueRef>(nullptr)), u"(null)");
    EXPECT_EQ(Formatted("%@", kQVTrue), u"true");
    EXPECT_EQ(Formatted("%@", kQVNull), u"<null>");
    EXPECT_EQ(Formatted("\"%@\"", string), u"\"\u03A9 text\"");
    EXPECT_EQ(Formatted("%-10.3@|", string), u"\u03A9 text|"); // flags and widths do nothing
    QVValueRelease(string);
}

TEST(QVStringFormat, RangedValueTakesARangePointerFirst)
{
    QVStringRef string = MakeNative("abcd");
    // A range is a location and a length, and is clipped to the text: { 3, 10 } yields only "d",
    // and { 9, 1 } starts past the end and yields nothing.
    QVRange middle = { 1, 2 };
    QVRange tail = { 3, 10 };
    QVRange beyond = { 9, 1 };
    EXPECT_EQ(Formatted("%*@", &middle, string), u"bc");
    EXPECT_EQ(Formatted("%*@", &tail, string), u"d");
    EXPECT_EQ(Formatted("<%*@>", &beyond, string), u"<>");
    // The "*" here takes a pointer to a range, not an int. Reading 5 correctly afterwards shows
    // that both the pointer and the value were consumed.
    EXPECT_EQ(Formatted("%*@-%d", &middle, string, 5), u"bc-5");
    QVValueRelease(string);
}

// Arguments of every size stay in step across a "%@", read with their real
// type on this host.
TEST(QVStringFormat, ArgumentsStayInStepAcrossValues)
{
    QVStringRef value = MakeNative("V");
    EXPECT_EQ(Formatted("%s-%@-%d", "str", value, 42), u"str-V-42");
    EXPECT_EQ(Formatted("%I64d %@", int64_t { INT64_MIN }, value), u"-9223372036854775808 V");
    EXPECT_EQ(Formatted("%lld %@", 1234567890123LL, value), u"1234567890123 V");
    EXPECT_EQ(Formatted("%lf %@", 1.5, value), u"1.500000 V");
    // The low 32 bits of 1 << 40 are all zero, so reading this argument as a 32-bit number would
    // print 0.
    EXPECT_EQ(Formatted("%I32d %Id %@", -7, size_t { 1 } << 40, value), u"-7 1099511627776 V");
    EXPECT_EQ(Formatted("%zu %td %jd %ld %@", size_t { 1 } << 33, ptrdiff_t { -2 },
                  intmax_t { 1 } << 50, LONG_MAX, value),
        u"8589934592 -2 1125899906842624 9223372036854775807 V");
    // The 3 and 4 arrive as int despite "%hd" and "%hhu", because variable arguments are promoted;
    // the long double must be read as its own type.
    EXPECT_EQ(Formatted("%Lf %hd %hhu %@", 2.25L, 3, 4, value), u"2.250000 3 4 V");
    // The text of "%p" depends on the C library. The empty substr leaves it out of the comparison,
    // and only the success of the call is checked, inside Formatted.
    EXPECT_EQ(Formatted("%p %@", static_cast<void*>(nullptr), value).substr(0, 0), u"");
    EXPECT_EQ(Formatted("%*.*f|%@|%@", 6, 1, 2.0, value, kQVFalse), u"   2.0|V|false");
    QVValueRelease(value);
}

TEST(QVStringFormat, UnknownConversionFailsTheWholeCall)
{
    // The variable's own address serves as a recognisable value, to show that a failed call leaves
    // the output untouched.
    QVStringRef string = reinterpret_cast<QVStringRef>(&string);
    EXPECT_FALSE(QVStringFormat(&string, "%q", 1));
    EXPECT_EQ(string, reinterpret_cast<QVStringRef>(&string));
    EXPECT_FALSE(QVStringFormat(&string, "ok %n", &string));
    EXPECT_FALSE(QVStringFormat(&string, "trailing %"));
    EXPECT_FALSE(QVErrorIsPending());

    QVStringRef target = MakeMutable(u"kept");
    // The "%d" ahead of the unknown conversion is valid, but its text must not be left in the
    // target: an append takes effect whole or not at all.
    EXPECT_FALSE(QVStringAppendFormat(target, "%d then %q", 1));
    EXPECT_EQ(TextOf(target), u"kept");
    ASSERT_TRUE(QVStringAppendFormat(target, " %d%@", 2, kQVTrue));
    EXPECT_EQ(TextOf(target), u"kept 2true");
    QVValueRelease(target);
}

TEST(QVStringFormat, FailsCleanlyWithoutMemory)
{
    // Made before arm() is called, so that the failures strike the formatting call and not the
    // creation of its argument.
    QVStringRef value = MakeChars(u"\u03A9");
    ForEachAllocationFailure([value](auto arm) {
        QVStringRef string;
        arm();
        // On failure string is neither read nor released, so a failed call must free whatever it
        // had built so far.
        if (!QVStringFormat(&string, "%d: %@ and %s", 12, value, "more")) return false;
        EXPECT_EQ(TextOf(string), u"12: \u03A9 and more");
        QVValueRelease(string);
        return true;
    });
    QVValueRelease(value);
}
