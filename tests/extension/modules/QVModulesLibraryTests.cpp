// The library modules run by the machine: each row calls one definition of a
// module through the module of calls and compares the text of the answer,
// or of the error raised, with what the row expects.

#include "ModulesTestSupport.h"

#include "QVModules.h"
#include "QVScriptInternal.h"

#include "QVError.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One call and the outcome it must have. Arguments and answer share one text notation, with quoted
// strings, bracketed lists, braced arrays and hexadecimal after "data:". A raised error is
// expected as text beginning with "error: ", so successful and failing calls go through the same
// comparison.
struct Row {
    // Name of a handler in the module of calls, made of a module prefix, an underscore and the
    // definition's name. Errors that name the handler show the same spelling after
    // "test.library.calls.".
    const char* handler;
    // One literal for each argument, in calling order. A string needs its own inner quotes:
    // type_IsANumber answers false for "\"12\"", which is text, while a bare 12 would be a number.
    // The list stays empty for handlers without parameters.
    std::vector<std::string> arguments;
    // The exact text of the answer, whose spelling also pins the type: "7" is an integer and "7.0"
    // a double, so a result with the right value in the wrong type fails the row.
    const char* expected;
};

// Takes the rows from top to bottom and goes on after a mismatch, so one run reports every row
// that fails. A failure carries the source position of the comparison in here, not that of the
// row, which is why the message has to spell out the call.
void RunRows(const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        std::string arguments;
        // Builds the argument text for the failure message alone; the call below gets the separate
        // strings. The parentheses are needed: without them the plus would bind to ", " only, and
        // the first argument would be lost from the message.
        for (const std::string& argument : row.arguments)
            arguments += (arguments.empty() ? "" : ", ") + argument;
        // An expectation rather than an assertion, because an assertion would return at the first
        // mismatch and hide the rows after it.
        EXPECT_EQ(ModulesTestCall(row.handler, row.arguments), row.expected)
            << row.handler << "(" << arguments << ")";
    }
}

// Matched whole, including the "error: " prefix. It is shared by the integer arithmetic, the base
// conversions and the in-place integer updates, so a changed wording shows up in several tests at
// once.
const char kOverflow[] = "error: integer overflow";
// Expected of integer division, modulo and wrap with a zero divisor. Real division raises no error
// there: 1.0 over 0.0 is expected to answer inf.
const char kDivision[] = "error: division by zero";
// One wording serves characters, list elements and bytes alike, so a module that words its range
// error differently fails its rows.
const char kRange[] = "error: chunk index out of range";

// The argument order follows the words of each definition. ExecSubtractIntegerFromInteger with 1
// and -2147483648 takes 1 away from the second value and so overflows, while
// ExecDivideIntegerByInteger with 7 and 2 divides the first by the second and answers 3.
TEST(ModulesLibrary, Arithmetic)
{
    // The limits are met from both sides. -65536 times 32768 is exactly -2147483648 and fits,
    // 65536 times 65536 is 2 to the 32nd, whose low 32 bits are all zero, and 46341 squared is
    // 2147488281, just past the limit. Modulo takes the sign of the dividend, so -7 mod 3 is -1.
    // Wrap counts from 1 to the divisor, so 3 wrap 3 stays 3 and 5 wrap 3 is 2; negative values
    // mirror this and 0 stays 0.
    RunRows({
        // Integer forms: 32-bit results, overflow and division errors that
        // leave the target as it was.
        { "arithmetic_ExecAddIntegerToInteger", { "3", "4" }, "7" },
        { "arithmetic_ExecAddIntegerToInteger", { "1", "2147483647" }, kOverflow },
        { "arithmetic_ExecSubtractIntegerFromInteger", { "1", "-2147483648" }, kOverflow },
        { "arithmetic_ExecMultiplyIntegerByInteger", { "65536", "65536" }, kOverflow },
        { "arithmetic_ExecMultiplyIntegerByInteger", { "-65536", "32768" }, "-2147483648" },
        { "arithmetic_ExecMultiplyIntegerByInteger", { "-2", "1073741824" }, "-2147483648" },
        { "arithmetic_ExecMultiplyIntegerByInteger", { "-3", "1073741824" }, kOverflow },
        { "arithmetic_ExecDivideIntegerByInteger", { "7", "2" }, "3" },
        { "arithmetic_ExecDivideIntegerByInteger", { "7", "0" }, kDivision },
        { "arithmetic_ExecDivideIntegerByInteger", { "-2147483648", "-1" }, kOverflow },
        { "arithmetic_EvalIntegerPlusInteger", { "2147483647", "1" }, kOverflow },
        { "arithmetic_EvalIntegerMinusInteger", { "-7", "3" }, "-10" },
        { "arithmetic_EvalIntegerTimesInteger", { "-46341", "46341" }, kOverflow },
        { "arithmetic_EvalIntegerOverInteger", { "-7", "2" }, "-3" },
        { "arithmetic_EvalIntegerOverInteger", { "-2147483648", "-1" }, kOverflow },
        { "arithmetic_EvalIntegerModInteger", { "7", "-3" }, "1" },
        { "arithmetic_EvalIntegerModInteger", { "-7", "3" }, "-1" },
        { "arithmetic_EvalIntegerModInteger", { "7", "0" }, kDivision },
        { "arithmetic_EvalIntegerModInteger", { "-2147483648", "-1" }, kOverflow },
        { "arithmetic_EvalIntegerWrapInteger", { "5", "3" }, "2" },
        { "arithmetic_EvalIntegerWrapInteger", { "3", "3" }, "3" },
        { "arithmetic_EvalIntegerWrapInteger", { "-5", "3" }, "-2" },
        { "arithmetic_EvalIntegerWrapInteger", { "0", "3" }, "0" },
        { "arithmetic_EvalIntegerWrapInteger", { "5", "0" }, kDivision },
        { "arithmetic_EvalMinusInteger", { "-2147483648" }, "-2147483648" },
        // Reals and numbers: doubles throughout.
        { "arithmetic_EvalRealOverReal", { "1.0", "0.0" }, "inf" },
        { "arithmetic_EvalRealModReal", { "7.5", "2.0" }, "1.5" },
        { "arithmetic_EvalMinusReal", { "0.0" }, "-0.0" },
        { "arithmetic_EvalNotEqualToReal", { "nan", "nan" }, "true" },
        { "arithmetic_EvalEqualToReal", { "nan", "nan" }, "false" },
        { "arithmetic_EvalNumberPlusNumber", { "3", "4" }, "7.0" },
        { "arithmetic_EvalMinusNumber", { "3" }, "-3" },
        { "arithmetic_EvalMinusNumber", { "2.5" }, "-2.5" },
        { "arithmetic_EvalPlusNumber", { "3" }, "3" },
        { "arithmetic_EvalNumberWrapNumber", { "-5", "3" }, "-2.0" },
        // The groups choose the form by the arguments' types.
        { "arithmetic_PlusOperator", { "3", "4" }, "7.0" },
        { "arithmetic_NumberIsLessThanNumber", { "2", "2.5" }, "true" },
        { "arithmetic_NumberIsGreaterThanOrEqualToNumber", { "2", "2.5" }, "false" },
        { "arithmetic_NumberIsNotNumber", { "2", "2.0" }, "false" },
        { "arithmetic_AddNumberTo", { "1.5", "2" }, "3.5" },
        // Numbers and text.
        { "arithmetic_NumberFormattedAsString", { "42" }, "\"42\"" },
        { "arithmetic_NumberFormattedAsString", { "0.1" }, "\"0.1\"" },
        { "arithmetic_NumberFormattedAsString", { "1e20" }, "\"1e+20\"" },
        { "arithmetic_NumberFormattedAsString", { "3.14159265358979" }, "\"3.14159\"" },
        { "arithmetic_StringParsedAsNumber", { "\"0.1\"" }, "0.1" },
        { "arithmetic_StringParsedAsNumber", { "\"12\"" }, "12.0" },
        { "arithmetic_StringParsedAsNumber", { "\"010\"" }, "10.0" },
        { "arithmetic_StringParsedAsNumber", { "\"ten\"" }, "nothing" },
        { "arithmetic_FormatNumberAsString", { "-5" }, "\"-5\"" },
        { "arithmetic_ParseStringAsNumber", { "\"2.5\"" }, "2.5" },
        { "arithmetic_ListOfStringParsedAsListOfNumber", { "[\"1\", \"x\", \"2.5\"]" },
            "[1.0, nothing, 2.5]" },
        { "arithmetic_ListOfStringParsedAsListOfNumber", { "[\"1\", 2]" },
            "error: not a list of string" },
    });
}

// A formatted number keeps its exact double, so it parses back the same.
TEST(ModulesLibrary, FormattedNumbersParseBackExactly)
{
    EXPECT_EQ(ModulesTestCall("arithmetic_StringParsedAsNumber", { "\"3.14159\"" }), "3.14159");
    // The same text made by formatting pi carries all of pi's digits.
    EXPECT_EQ(ModulesTestCall("arithmetic_ParseStringAsNumber", { "\"3.14159\"" }), "3.14159");
}

// Parsing a boolean ignores case but accepts no other words: "TRUE" gives true, while "yes" gives
// nothing instead of raising an error, just as unparsable text does for numbers.
TEST(ModulesLibrary, LogicAndBitwise)
{
    // With 12 as 1100 and 10 as 1010 in binary, and, or and xor give 1000, 1110 and 0110, which
    // are 8, 14 and 6. A left shift fails when the exact result leaves the signed 32-bit range: 3
    // shifted by 30 would be 3221225472, while -1 shifted by 31 is -2147483648 and fits. Right
    // shifts keep the sign and accept counts past the width, where C++ itself defines no result: 5
    // by 40 gives 0 and -5 by 40 gives -1.
    RunRows({
        { "logic_LogicNot", { "true" }, "false" },
        { "logic_BooleanIsEqualToBoolean", { "true", "false" }, "false" },
        { "logic_BooleanIsNotEqualToBoolean", { "true", "false" }, "true" },
        { "logic_BooleanFormattedAsString", { "false" }, "\"false\"" },
        { "logic_FormatBooleanAsString", { "true" }, "\"true\"" },
        { "logic_StringParsedAsBoolean", { "\"TRUE\"" }, "true" },
        { "logic_StringParsedAsBoolean", { "\"False\"" }, "false" },
        { "logic_ParseStringAsBoolean", { "\"yes\"" }, "nothing" },
        { "bitwise_BitwiseAnd", { "12", "10" }, "8" },
        { "bitwise_BitwiseOr", { "12", "10" }, "14" },
        { "bitwise_BitwiseXor", { "12", "10" }, "6" },
        { "bitwise_BitwiseNot", { "0" }, "-1" },
        { "bitwise_BitwiseShiftLeft", { "1", "4" }, "16" },
        { "bitwise_BitwiseShiftLeft", { "1", "31" }, "error: overflow in bitwise operation" },
        { "bitwise_BitwiseShiftLeft", { "-1", "31" }, "-2147483648" },
        { "bitwise_BitwiseShiftLeft", { "3", "30" }, "error: overflow in bitwise operation" },
        { "bitwise_BitwiseShiftRight", { "5", "40" }, "0" },
        { "bitwise_BitwiseShiftRight", { "-5", "40" }, "-1" },
        { "bitwise_BitwiseShiftRight", { "-16", "2" }, "-4" },
    });
}

// Impossible inputs do not all end the same way. The logarithm of -1, the arc sine of 2 and -8 to
// the power 0.5 raise the domain error, but the square root of -1 answers nan and the logarithm of
// 0 answers -inf. A nan passed to the arc cosine comes back as nan without an error.
TEST(ModulesLibrary, Math)
{
    // Shared by the rows below whose input lies outside a function's domain, so that they all
    // insist on the same wording.
    const char* domain = "error: mathematical function domain error";
    // The number forms differ in what they keep: the absolute value of -3 stays the integer 3, yet
    // the maximum of 2 and 3 is the double 3.0. In base 16 "-80000000" fits as the lowest integer
    // while "80000000" overflows by one. Digits are read in lower case and written in upper case.
    // "vvvv" in base 32 is four digits of 31, which makes 2 to the 20th less one, 1048575.
    RunRows({
        { "math_EvalNaturalLogReal", { "-1.0" }, domain },
        { "math_EvalNaturalLogNumber", { "-1" }, domain },
        { "math_EvalNaturalLogReal", { "0.0" }, "-inf" },
        { "math_EvalBase10LogReal", { "1000.0" }, "3.0" },
        { "math_EvalSqrtReal", { "-1.0" }, "nan" },
        { "math_EvalSqrtNumber", { "16" }, "4.0" },
        { "math_EvalAsinReal", { "2.0" }, domain },
        { "math_EvalAcosReal", { "nan" }, "nan" },
        { "math_EvalRealToPowerOfReal", { "-8.0", "0.5" }, domain },
        { "math_PowOperator", { "2", "10" }, "1024.0" },
        { "math_EvalAtan2Real", { "1.0", "1.0" }, "0.7853981633974483" },
        { "math_Sin", { "0" }, "0.0" },
        { "math_EvalExpReal", { "0.0" }, "1.0" },
        { "math_EvalAbsInteger", { "-2147483648" }, "-2147483648" },
        { "math_EvalAbsReal", { "-0.0" }, "0.0" },
        { "math_EvalAbsNumber", { "-3" }, "3" },
        { "math_EvalTruncReal", { "-2.7" }, "-2.0" },
        { "math_EvalTruncNumber", { "-3" }, "-3" },
        { "math_EvalTruncNumber", { "2.7" }, "2.0" },
        { "math_EvalMinReal", { "nan", "1.0" }, "1.0" },
        { "math_EvalMaxNumber", { "2", "3" }, "3.0" },
        { "math_EvalMinInteger", { "-1", "4" }, "-1" },
        { "math_MinListOperator", { "[3, 1, 2]" }, "1.0" },
        { "math_MaxListOperator", { "[3, 1, 2.5]" }, "3.0" },
        { "math_MinListOperator", { "[]" }, "error: list must be non-empty" },
        { "math_MaxListOperator", { "[1, \"a\"]" }, "error: list must be numeric" },
        // Base conversion.
        { "math_BaseConvertFrom", { "\"ff\"", "16" }, "255" },
        { "math_BaseConvertFrom", { "\"-80000000\"", "16" }, "-2147483648" },
        { "math_BaseConvertFrom", { "\"80000000\"", "16" }, kOverflow },
        { "math_BaseConvertFrom", { "\"12\"", "2" },
            "error: integer overflow, or invalid character in source" },
        { "math_BaseConvertFrom", { "\"\"", "10" },
            "error: integer overflow, or invalid character in source" },
        { "math_BaseConvertFrom", { "\"z\"", "36" },
            "error: source base must be between 2 and 32" },
        { "math_BaseConvertTo", { "-255", "16" }, "\"-FF\"" },
        { "math_BaseConvertTo", { "-2147483648", "2" }, "\"-10000000000000000000000000000000\"" },
        { "math_BaseConvertTo", { "5", "1" }, "error: destination base must be between 2 and 32" },
        { "math_BaseConvert", { "\"-ff\"", "16", "2" }, "\"-11111111\"" },
        { "math_BaseConvert", { "\"vvvv\"", "32", "10" }, "\"1048575\"" },
        // Past 32 bits a magnitude no longer wraps.
        { "math_BaseConvert", { "\"100000000\"", "16", "10" }, kOverflow },
        // The math foundation: halves away from zero, floor, ceiling, pi.
        { "mathfoundation_EvalRoundedRealToNearest", { "2.5" }, "3.0" },
        { "mathfoundation_EvalRoundedRealToNearest", { "-2.5" }, "-3.0" },
        { "mathfoundation_EvalRoundedRealToNearest", { "0.49999999999999994" }, "1.0" },
        { "mathfoundation_RoundedToNearest", { "2" }, "2.0" },
        { "mathfoundation_ExecRoundNumberToNearest", { "-1.5" }, "-2.0" },
        { "mathfoundation_FloorOperator", { "-1.5" }, "-2.0" },
        { "mathfoundation_CeilOperator", { "-1.5" }, "-1.0" },
        { "mathfoundation_PiConstant", {}, "3.141592653589793" },
    });
}

// The put forms take the new text first and the target second: "ab" before "cd" gives "abcd" and
// after it "cdab". A target of nothing counts as empty text, so the result is the new text alone.
TEST(ModulesLibrary, Strings)
{
    // Comparison respects case and follows character codes, not the alphabet: "B" is 66 and "a" is
    // 97, so "B" comes first. Upper-casing must reach past ASCII, hence the accented letters,
    // spelled as UTF-8 bytes so that the encoding of this source does not matter. Replacing works
    // through the whole text, turning both "an" in "banana" into "AN".
    RunRows({
        { "string_PutStringBefore", { "\"ab\"", "\"cd\"" }, "\"abcd\"" },
        { "string_PutStringAfter", { "\"ab\"", "\"cd\"" }, "\"cdab\"" },
        { "string_PutStringAfter", { "\"ab\"", "nothing" }, "\"ab\"" },
        { "string_ReplaceString", { "\"an\"", "\"AN\"", "\"banana\"" }, "\"bANANa\"" },
        { "string_ConcatenateStrings", { "\"a\"", "\"b\"" }, "\"ab\"" },
        { "string_ConcatenateStringsWithSpace", { "\"a\"", "\"b\"" }, "\"a b\"" },
        { "string_UppercaseString", { "\"d\xc3\xa9j\xc3\xa0\"" }, "\"D\xc3\x89J\xc3\x80\"" },
        { "string_LowercaseString", { "\"ABC\"" }, "\"abc\"" },
        { "string_StringIsString", { "\"a\"", "\"A\"" }, "false" },
        { "string_StringIsNotString", { "\"a\"", "\"A\"" }, "true" },
        { "string_StringIsLessThanString", { "\"B\"", "\"a\"" }, "true" },
        { "string_StringIsGreaterThanString", { "\"b\"", "\"a\"" }, "true" },
        { "string_EmptyString", {}, "\"\"" },
    });
}

// Character and code unit definitions get the same accented text, so that a mix-up between the two
// shows. It has two characters and three code units, and fetching item 1 gives the letter with its
// accent in one case and the bare letter in the other.
TEST(ModulesLibrary, Characters)
{
    // "e" and a combining acute accent make one character of two code units.
    const std::string accented = "\"e\xcc\x81x\"";
    // Positions count from 1, negative ones from the end, and 0 is the answer for a text not found
    // or empty. In "banana" the letter "a" stands at 2, 4 and 6. A search before a position takes
    // the nearest match by default, so before 6 gives 4, and its flag turns this round to give 2.
    // The position after the last character, 7, is a valid bound for searching before, but not for
    // searching after; for 0 it is the other way round.
    RunRows({
        { "char_CountCharsOf", { "\"abcde\"" }, "5" },
        { "char_CountCharsOf", { accented }, "2" },
        { "codeunit_CountCodeunitsOf", { accented }, "3" },
        { "char_FetchCharOf", { "1", accented }, "\"e\xcc\x81\"" },
        { "codeunit_FetchCodeunitOf", { "1", accented }, "\"e\"" },
        { "char_FetchCharOf", { "0", "\"abcde\"" }, kRange },
        { "char_FetchCharOf", { "6", "\"abcde\"" }, kRange },
        { "char_FetchCharOf", { "1", "\"\"" }, kRange },
        { "char_FetchCharOf", { "-1", "\"abcde\"" }, "\"e\"" },
        { "char_FetchCharRangeOf", { "2", "1", "\"abcde\"" }, kRange },
        { "char_FetchCharRangeOf", { "4", "2", "\"abcde\"" }, "\"\"" },
        { "char_FetchCharRangeOf", { "2", "4", "\"abcde\"" }, "\"bcd\"" },
        { "char_StoreCharRangeOf", { "\"\"", "2", "3", "\"abcde\"" }, "\"ade\"" },
        { "char_StoreCharRangeOf", { "\"X\"", "2", "3", "\"\"" }, kRange },
        { "char_StoreCharOf", { "\"X\"", "2", accented }, "\"e\xcc\x81X\"" },
        { "char_FetchLastCharOf", { "\"abc\"" }, "\"c\"" },
        { "char_StoreFirstCharOf", { "\"Z\"", "\"abc\"" }, "\"Zbc\"" },
        { "char_DeleteSingletonCharOf", { "2", "\"abc\"" }, "\"ac\"" },
        { "char_DeleteLastCharOf", { "\"abc\"" }, "\"ab\"" },
        { "char_DeleteFirstCharOf", { "\"\"" }, kRange },
        // Offsets in banana: positions in the whole text.
        { "char_CharOffset", { "false", "\"a\"", "\"banana\"" }, "2" },
        { "char_CharOffset", { "true", "\"a\"", "\"banana\"" }, "6" },
        { "char_CharOffset", { "false", "\"\"", "\"banana\"" }, "0" },
        { "char_CharOffset", { "false", "\"x\"", "\"banana\"" }, "0" },
        { "char_CharOffsetAfter", { "false", "\"a\"", "2", "\"banana\"" }, "4" },
        { "char_CharOffsetAfter", { "false", "\"a\"", "0", "\"banana\"" }, "2" },
        { "char_CharOffsetAfter", { "false", "\"a\"", "7", "\"banana\"" }, kRange },
        { "char_CharOffsetBefore", { "false", "\"a\"", "6", "\"banana\"" }, "4" },
        { "char_CharOffsetBefore", { "true", "\"a\"", "6", "\"banana\"" }, "2" },
        { "char_CharOffsetBefore", { "false", "\"a\"", "7", "\"banana\"" }, "6" },
        { "char_CharOffsetBefore", { "false", "\"a\"", "0", "\"banana\"" }, kRange },
        { "codeunit_CodeunitOffsetAfter", { "false", "\"a\"", "2", "\"banana\"" }, "4" },
        { "codeunit_CodeunitOffsetBefore", { "true", "\"a\"", "6", "\"banana\"" }, "2" },
        { "char_CharIndex", { "true", "\"na\"", "\"banana\"" }, "5" },
        { "char_ContainsChars", { "\"banana\"", "\"nan\"" }, "true" },
        { "char_StringBeginsWithString", { "\"banana\"", "\"Ba\"" }, "false" },
        { "char_StringEndsWithString", { "\"banana\"", "\"na\"" }, "true" },
        { "char_CharIsInString", { "\"n\"", "\"banana\"" }, "true" },
        { "char_CharIsInString", { "\"nn\"", "\"banana\"" },
            "error: needle must be a single char" },
        { "char_NewLineCharacter", {}, "\"\n\"" },
        { "char_ReverseCharsOf", { accented }, "\"xe\xcc\x81\"" },
        { "char_CodeOfChar", { "\"A\"" }, "65" },
        { "char_CodeOfChar", { "\"\xf0\x9f\x98\x80\"" }, "128512" },
        { "char_CodeOfChar", { "\"ab\"" }, "error: not a single code character" },
        { "char_CharWithCode", { "128512" }, "\"\xf0\x9f\x98\x80\"" },
        { "char_CharWithCode", { "1114112" }, "error: code out of range" },
    });
}

// Where a call changes a list and also gives a value, the answer holds both, the changed list
// first: popping the front of [7] is written [[], 7]. Popping an empty list has its own error
// text, apart from the range error that the other empty-list rows expect.
TEST(ModulesLibrary, Lists)
{
    // Storing a list as an element nests it, giving [1, [8, 9], 3], while splicing spreads its
    // elements, giving [1, 8, 9, 3]. Storing after 0 puts the value in front, and storing before
    // position 3 of a two-element list appends it. ListIndex looks for one element and ListOffset
    // for a run of them: [1, 2] starts at 2 and again at 4 in [0, 1, 2, 1, 2]. The flag picks the
    // last match.
    RunRows({
        { "list_HeadOfList", { "[1, 2]" }, "1" },
        { "list_TailOfList", { "[]" }, kRange },
        { "list_PushOntoList", { "3", "false", "[1, 2]" }, "[1, 2, 3]" },
        { "list_PushOntoList", { "0", "true", "[1]" }, "[0, 1]" },
        { "list_PopList", { "true", "[7]" }, "[[], 7]" },
        { "list_PopList", { "false", "[]" }, "error: pop from empty list" },
        { "list_CountElementsOfList", { "[1, [2, 3]]" }, "2" },
        { "list_ElementIsInList", { "\"a\"", "[1, \"a\"]" }, "true" },
        { "list_ListContainsElements", { "[1, 2, 3]", "[2, 3]" }, "true" },
        { "list_ListBeginsWithList", { "[1, 2, 3]", "[2]" }, "false" },
        { "list_ListEndsWithList", { "[1, 2, 3]", "[3]" }, "true" },
        { "list_ListIsList", { "[1, \"a\"]", "[1, \"a\"]" }, "true" },
        { "list_FetchElementOf", { "-1", "[1, 2, 3]" }, "3" },
        { "list_FetchElementOf", { "4", "[1, 2, 3]" }, kRange },
        { "list_FetchIndexOf", { "[1, 2, 3]", "2" }, "2" },
        { "list_StoreElementOf", { "[8, 9]", "2", "[1, 2, 3]" }, "[1, [8, 9], 3]" },
        { "list_SpliceIntoElementOfList", { "[8, 9]", "2", "[1, 2, 3]" }, "[1, 8, 9, 3]" },
        { "list_FetchElementRangeOf", { "2", "3", "[1, 2, 3, 4]" }, "[2, 3]" },
        { "list_StoreElementRangeOf", { "0", "2", "3", "[1, 2, 3, 4]" }, "[1, 0, 4]" },
        { "list_DeleteRangeElementOf", { "2", "3", "[1, 2, 3, 4]" }, "[1, 4]" },
        { "list_DeleteFirstElementOf", { "[1]" }, "[]" },
        { "list_StoreAfterElementOf", { "0", "0", "[1, 2]" }, "[0, 1, 2]" },
        { "list_StoreBeforeElementOf", { "9", "3", "[1, 2]" }, "[1, 2, 9]" },
        { "list_StoreBeforeElementOf", { "9", "0", "[1, 2]" }, kRange },
        { "list_SpliceBefore", { "[0]", "[1, 2]" }, "[0, 1, 2]" },
        { "list_SpliceAfter", { "[3, 4]", "[1, 2]" }, "[1, 2, 3, 4]" },
        { "list_ListIndex", { "false", "2", "[2, 1, 2]" }, "1" },
        { "list_ListIndex", { "true", "2", "[2, 1, 2]" }, "3" },
        { "list_ListIndexAfter", { "false", "2", "2", "[2, 1, 2]" }, "3" },
        { "list_ListIndexBefore", { "false", "2", "3", "[2, 1, 2]" }, "1" },
        { "list_ListIndex", { "false", "5", "[]" }, "0" },
        { "list_ListOffset", { "false", "[1, 2]", "[0, 1, 2, 1, 2]" }, "2" },
        { "list_ListOffset", { "true", "[1, 2]", "[0, 1, 2, 1, 2]" }, "4" },
        { "list_ListOffsetAfter", { "false", "[1, 2]", "2", "[0, 1, 2, 1, 2]" }, "4" },
        { "list_ConcatenateLists", { "[1]", "[2, 3]" }, "[1, 2, 3]" },
        { "list_ReverseElementsOfList", { "[1, 2, 3]" }, "[3, 2, 1]" },
        { "list_EmptyList", {}, "[]" },
    });
}

// Key lookup ignores case unless asked otherwise, so "Name" finds name and deleting "A" removes a,
// but a new key keeps its spelling, as B does. Fetching a missing key is an error, while deleting
// one leaves the array as it was. A true flag in the among forms reverses the answer.
TEST(ModulesLibrary, ArraysAndSorts)
{
    // Equal values keep their input order in both directions: ascending leaves 1.0 before 1 in the
    // first numeric row, and descending leaves 1 before 1.0 in the second. Sorting descending
    // therefore cannot be an ascending sort read backwards. Data compares byte by byte with a
    // prefix coming first, which puts 0100 between 01 and 02. The general sort needs elements of
    // one type that has an order, so mixed lists and lists of lists fail with different errors.
    RunRows({
        { "array_KeysOfArray", { "{a: 1, b: 2}" }, "[\"a\", \"b\"]" },
        { "array_ElementsOfArray", { "{a: 1, b: 2}" }, "[1, 2]" },
        { "array_CountElementsOfArray", { "{a: 1}" }, "1" },
        { "array_FetchElementOfCaseless", { "{name: 1}", "\"Name\"" }, "1" },
        { "array_FetchElementOfCaseless", { "{name: 1}", "\"other\"" },
            "error: array key does not exist" },
        { "array_StoreElementOfCaseless", { "2", "{a: 1}", "\"B\"" }, "{a: 1, B: 2}" },
        { "array_DeleteElementOfArray", { "{a: 1}", "\"x\"" }, "{a: 1}" },
        { "array_DeleteElementOfArray", { "{a: 1, b: 2}", "\"A\"" }, "{b: 2}" },
        { "array_AmongKeysOfArray", { "\"A\"", "false", "{a: 1}" }, "true" },
        { "array_AmongKeysOfArray", { "\"A\"", "true", "{a: 1}" }, "false" },
        { "array_AmongElementsOfArray", { "1", "false", "{a: 1}" }, "true" },
        { "array_AmongElementsOfArray", { "1", "true", "{a: 1}" }, "false" },
        { "array_EmptyArray", {}, "{}" },
        { "sort_SortListAscending", { "[\"b\", \"B\", \"a\"]" }, "[\"B\", \"a\", \"b\"]" },
        { "sort_SortListDescending", { "[1, 3.5, 2]" }, "[3.5, 2, 1]" },
        { "sort_SortListAscending", { "[1, \"a\"]" },
            "error: list elements are not all of the same type" },
        { "sort_SortListAscending", { "[[1], [2]]" },
            "error: list type does not have default comparison operator" },
        { "sort_SortListAscending", { "[]" }, "[]" },
        { "sort_SortListAscendingText", { "[\"b\", 1]" },
            "error: list contains non-string element" },
        { "sort_SortListAscendingBinary", { "[data:02, data:0100, data:01]" },
            "[data:01, data:0100, data:02]" },
        { "sort_SortListDescendingBinary", { "[1]" }, "error: list contains non-data element" },
        { "sort_SortListAscendingNumeric", { "[2, 1.0, 1, 0.5]" }, "[0.5, 1.0, 1, 2]" },
        { "sort_SortListDescendingNumeric", { "[1, 2, 1.0]" }, "[2, 1, 1.0]" },
        { "sort_SortListAscendingNumeric", { "[1, \"2\"]" },
            "error: list contains non-numeric element" },
        { "sort_SortListDescendingDateTime", { "[\"b\", 1, \"a\"]" }, "[\"b\", 1, \"a\"]" },
    });
}

// Emptiness and absence are separate questions. The empty string, list, array and data are empty
// but still values; nothing is undefined yet not empty, and neither is 0 empty.
TEST(ModulesLibrary, TypesAndText)
{
    // Splitting keeps the empty item between two neighbouring delimiters, so combining with the
    // same delimiter restores "a,b,,c" exactly. The foreign string rows store the text in a typed
    // local and read it back; a number fails at that assignment, so the error names the variable
    // z. The two system rows expect fixed texts, not ones worked out from the machine running the
    // test.
    RunRows({
        { "type_IsEmpty", { "nothing" }, "false" },
        { "type_IsNotEmpty", { "nothing" }, "true" },
        { "type_IsEmpty", { "\"\"" }, "true" },
        { "type_IsEmpty", { "[]" }, "true" },
        { "type_IsEmpty", { "{}" }, "true" },
        { "type_IsEmpty", { "data:" }, "true" },
        { "type_IsEmpty", { "0" }, "false" },
        { "type_IsDefined", { "nothing" }, "false" },
        { "type_IsDefined", { "\"\"" }, "true" },
        { "type_IsNotDefined", { "nothing" }, "true" },
        { "type_IsABoolean", { "false" }, "true" },
        { "type_IsANumber", { "\"12\"" }, "false" },
        { "type_IsAString", { "\"12\"" }, "true" },
        { "type_IsAData", { "data:00" }, "true" },
        { "type_IsAnArray", { "{a: 1}" }, "true" },
        { "type_IsAList", { "[1]" }, "true" },
        { "type_IsAList", { "nothing" }, "false" },
        { "type_EvalIsEqualToNothing", { "nothing" }, "true" },
        { "type_EvalIsNotEqualToNothing", { "1" }, "true" },
        { "type_EvalIsNothingEqualToNothing", {}, "true" },
        { "type_EvalIsNothingNotEqualToNothing", {}, "false" },
        { "typeconvert_StringSplitBy", { "\"a,b,,c\"", "\",\"" }, "[\"a\", \"b\", \"\", \"c\"]" },
        { "typeconvert_CombineListWith", { "[\"a\", \"b\", \"\", \"c\"]", "\",\"" }, "\"a,b,,c\"" },
        { "typeconvert_CombineListWith", { "[\"a\", 1]", "\",\"" },
            "error: cannot combine list with non-string elements" },
        // Through a local of each C string type and back.
        { "foreign_ZStringNative", { "\"caf\u00e9\"" }, "\"caf\u00e9\"" },
        { "foreign_ZStringUTF16", { "\"caf\u00e9\"" }, "\"caf\u00e9\"" },
        { "foreign_ZStringUTF8", { "\"\"" }, "\"\"" },
        { "foreign_ZStringUTF8", { "12" },
            "error: Value is not of correct type for assignment to variable - expected type "
            "<type: com.tarnwick.foreign.UTF8String> for assigning to variable z in "
            "test.library.calls.foreign_ZStringUTF8" },
        { "system_OperatingSystem", {}, "\"windows\"" },
        { "system_Architecture", {}, "\"x86\"" },
    });
}

} // namespace

namespace {

// Bytecode that loops through the library: a counted loop adding numbers.
TEST(ModulesLibrary, CountedLoopsAddThroughTheGroups)
{
    // The sum of 1 to 100 is 100 times 101 over 2. The answer is a double because adding through
    // the number forms makes one, even from integers.
    EXPECT_EQ(ModulesTestCall("loop_sumTo", { "100" }), "5050.0");
    // With no rounds nothing is added, so the answer stays the integer 0; "0.0" here would mean
    // that an addition had taken place.
    EXPECT_EQ(ModulesTestCall("loop_sumTo", { "0" }), "0");
}

// Counters and integers that calls update where their registers hold them:
// what another register shares, what one call both reads and writes, and what
// a typed register converts all keep the values of the general call.
TEST(ModulesLibrary, ScalarsUpdatedInTheirRegisters)
{
    // The first item of the doubling and squaring answers repeats the input, which shows that
    // updating one register did not change another holding the same value. For 3 the doubled
    // integer goes 3, 6, 24, so 402653184 overflows, as eight times it is 3221225472. Squaring
    // goes from 3 to 9 and on to 6561, which is 9 to the fourth power. The typed sum of 1.5 and 1
    // must answer the integer 2, not 2.5.
    RunRows({
        { "inplace_sharedCounter", { "5" }, "[4, 2, true]" },
        { "inplace_sharedCounter", { "1" }, "[0, 0, false]" },
        { "inplace_counterAsResult", { "5" }, "true" },
        { "inplace_counterAsResult", { "0" }, "false" },
        { "inplace_typedCounter", { "5" }, "[3, true]" },
        { "inplace_typedCounter", { "1" }, "[0, false]" },
        { "inplace_doubleInteger", { "3" }, "[3, 6, 24]" },
        { "inplace_doubleInteger", { "402653184" }, kOverflow },
        { "inplace_doubleInteger", { "-7" }, "[-7, -14, -56]" },
        { "inplace_doubleNumber", { "1.5" }, "[1.5, 3.0, 6.0]" },
        { "inplace_quadrupleNumber", { "1.5" }, "6.0" },
        { "inplace_squareNumber", { "3" }, "[3, 9.0, 6561.0]" },
        { "inplace_typedSum", { "2", "3" }, "5" },
        { "inplace_typedSum", { "1.5", "1" }, "2" },
    });
}

} // namespace

namespace {

// Bytes follow the character rules for positions and ranges, with data literals in place of
// strings. A fetched byte is itself data of length one, not a number; CodeOfByte and ByteWithCode
// convert between the two.
TEST(ModulesLibrary, Bytes)
{
    // In 0001020102 the pair 0102 starts at bytes 2 and 4. Searching before 5 answers 2, because
    // the later match takes up byte 5 itself. The codes 256 and -1 fail in different places: 256
    // is a valid unsigned integer too large for a byte, while -1 cannot even be converted to the
    // unsigned parameter, so the texts differ. Storing one byte over two shortens the data.
    RunRows({
        { "byte_CountBytesOf", { "data:000102" }, "3" },
        { "byte_FetchByteOf", { "2", "data:000102" }, "data:01" },
        { "byte_FetchByteRangeOf", { "2", "3", "data:00010203" }, "data:0102" },
        { "byte_FetchByteOf", { "4", "data:000102" }, kRange },
        { "byte_DeleteFirstByteOf", { "data:07" }, "data:" },
        { "byte_DeleteFirstByteOf", { "data:" }, kRange },
        { "byte_StoreByteRangeOf", { "data:ff", "1", "2", "data:000102" }, "data:ff02" },
        { "byte_DeleteLastByteOf", { "data:0102" }, "data:01" },
        { "byte_ByteOffset", { "false", "data:0102", "data:0001020102" }, "2" },
        { "byte_ByteOffset", { "true", "data:0102", "data:0001020102" }, "4" },
        { "byte_ByteOffset", { "false", "data:", "data:0001" }, "0" },
        { "byte_ByteOffsetAfter", { "false", "data:0102", "2", "data:0001020102" }, "4" },
        { "byte_ByteOffsetBefore", { "false", "data:0102", "5", "data:0001020102" }, "2" },
        { "byte_ByteOffsetBefore", { "false", "data:0102", "0", "data:0001020102" }, "2" },
        { "byte_ContainsBytes", { "data:000102", "data:0102" }, "true" },
        { "byte_BeginsWithBytes", { "data:000102", "data:01" }, "false" },
        { "byte_EndsWithBytes", { "data:000102", "data:02" }, "true" },
        { "byte_ByteWithCode", { "65" }, "data:41" },
        { "byte_ByteWithCode", { "256" }, "error: overflow in byte operation" },
        { "byte_ByteWithCode", { "-1" },
            "error: error exporting foreign '<type: __builtin__.uint>' value: numeric overflow" },
        { "byte_CodeOfByte", { "data:ff" }, "255" },
        { "byte_CodeOfByte", { "data:ffff" }, "error: not a single byte" },
        { "byte_ReverseBytesOf", { "data:010203" }, "data:030201" },
        { "binary_PutBytesBefore", { "data:01", "data:02" }, "data:0102" },
        { "binary_PutBytesAfter", { "data:01", "nothing" }, "data:01" },
        { "binary_ConcatenateBytes", { "data:01", "data:0203" }, "data:010203" },
        { "binary_DataIsData", { "data:01", "data:01" }, "true" },
        { "binary_DataIsLessThanData", { "data:01", "data:0100" }, "true" },
        { "binary_DataIsGreaterThanData", { "data:02", "data:0100" }, "true" },
        { "binary_EmptyData", {}, "data:" },
    });
    // Written out by itself, as it passes no argument where the rows above pass one. The error
    // names the handler in the module of calls, so the count is refused there.
    EXPECT_EQ(ModulesTestCall("byte_CountBytesOf", {}),
        "error: Wrong number of arguments passed to handler test.library.calls.byte_CountBytesOf");
}

// The iterations hand out every chunk in order and end at once when empty.
TEST(ModulesLibrary, RepeatForEachChunk)
{
    // Each handler returns the chunks it was given, in order, as a list. The accented letter must
    // arrive as one character, list elements must keep their types, nested list included, and
    // empty input must give an empty list rather than an error or a single empty chunk.
    RunRows({
        { "loop_chars", { "\"ae\xcc\x81z\"" }, "[\"a\", \"e\xcc\x81\", \"z\"]" },
        { "loop_chars", { "\"\"" }, "[]" },
        { "loop_codeunits", { "\"ab\"" }, "[\"a\", \"b\"]" },
        { "loop_bytes", { "data:0102" }, "[data:01, data:02]" },
        { "loop_bytes", { "data:" }, "[]" },
        { "loop_elements", { "[1, \"two\", [3]]" }, "[1, \"two\", [3]]" },
        { "loop_arrayElements", { "{a: 1, b: 2}" }, "[1, 2]" },
        { "loop_arrayKeys", { "{a: 1, b: 2}" }, "[\"a\", \"b\"]" },
    });
}

} // namespace

namespace {

// The exported forms that no image binds.
TEST(ModulesLibrary, RangeSearchesSplicesAndFlaggedSorts)
{
    // These values belong to the test, which releases them once the searches are done. The casts
    // check nothing at run time, so each literal must really be of the type it is cast to.
    QVStringRef banana = static_cast<QVStringRef>(ModulesTestValue("\"banana\""));
    QVStringRef a = static_cast<QVStringRef>(ModulesTestValue("\"a\""));
    // A starting value that no search in a six-letter text could answer, so a call that never
    // wrote its result would be noticed.
    uint32_t offset = 99;
    // The range starts after position 2, which rules out the first "a" and makes the match at 4
    // the answer. The result counts from the start of the whole text; counted from the start of
    // the range it would be 2.
    QVCharEvalOffsetOfCharsInRange(false, a, banana, 2, -1, &offset);
    EXPECT_EQ(offset, 4u);
    // This asks for the last match, but the range ends before the "a" at 6, so the answer is again
    // 4.
    QVCodeunitEvalOffsetOfCodeunitsInRange(true, a, banana, 0, 5, &offset);
    EXPECT_EQ(offset, 4u);
    // The start lies beyond the six letters, so nothing can match. The call must write 0 here, not
    // leave the 4 of the search before.
    QVCharEvalOffsetOfCharsInRange(false, a, banana, 9, 3, &offset);
    EXPECT_EQ(offset, 0u);
    QVValueRelease(banana);
    QVValueRelease(a);

    QVProperListRef list = static_cast<QVProperListRef>(ModulesTestValue("[1, 2, 3]"));
    QVProperListRef source = static_cast<QVProperListRef>(ModulesTestValue("[8, 9]"));
    // The list is passed by address so that the call can change what the variable refers to, while
    // the source is only read and serves both splices. Replacing the 3 gives [1, 2, 8, 9], and
    // replacing the 1 then gives [8, 9, 2, 8, 9].
    QVListSpliceIntoLastElementOf(source, &list);
    QVListSpliceIntoFirstElementOf(source, &list);
    EXPECT_EQ(ModulesTestDescribe(list), "[8, 9, 2, 8, 9]");
    // The flag asks for descending order when true. The numeric sort below passes false and must
    // turn this result round, so it cannot pass by leaving the list alone.
    QVSortExecSortList(&list, true);
    EXPECT_EQ(ModulesTestDescribe(list), "[9, 9, 8, 8, 2]");
    QVSortExecSortListNumeric(&list, false);
    EXPECT_EQ(ModulesTestDescribe(list), "[2, 8, 8, 9, 9]");
    // Numbers are not text, so this sort must fail. The list has to come out unchanged, and since
    // the call returns no status, the failure is fetched separately below.
    QVSortExecSortListText(&list, false);
    EXPECT_EQ(ModulesTestDescribe(list), "[2, 8, 8, 9, 9]");
    QVErrorRef error = nullptr;
    // An assertion, because the lines after it read the error and must not run with a null one. If
    // it fails, the test returns here and the releases at its end are skipped.
    ASSERT_TRUE(QVErrorCatch(&error));
    // The message is a string value, and describing one adds quotes, hence the inner quotes in the
    // expected text. It is compared without the "error: " prefix seen in the rows.
    EXPECT_EQ(
        ModulesTestDescribe(QVErrorGetMessage(error)), "\"list contains non-string element\"");
    // Catching the error hands it to the test, which must release it as it does the two lists. The
    // list is released through the variable as the last call left it, not through the value first
    // stored there.
    QVValueRelease(error);
    QVValueRelease(list);
    QVValueRelease(source);
}

} // namespace

namespace {

// The number operations the interpreter calls itself on number registers.
// Each row runs twice: the first call of a definition may bind it through the
// foreign call, the calls after it take the direct one, and both must agree.
TEST(ModulesLibrary, NumberOperationsOnTheirRegisters)
{
    // Order matters among these rows: NumberIsLessThanNumber is first called with two numbers and
    // then with a string, to show that the earlier choice does not stick. Arithmetic answers are
    // doubles even for whole operands, as 3 times 4 gives 12.0, but the factorial of 0 stays the
    // integer 1 because nothing is multiplied. Typed outputs lose their fraction and answer 2 and
    // 3. The type errors must name the library's own parameter, left or target, as the foreign
    // call does.
    const std::vector<Row> rows = {
        { "arithmetic_ExecAddNumberToNumber", { "1.5", "2" }, "3.5" },
        { "arithmetic_ExecSubtractNumberFromNumber", { "1.5", "2" }, "0.5" },
        { "arithmetic_ExecMultiplyNumberByNumber", { "3", "2.5" }, "7.5" },
        { "arithmetic_ExecDivideNumberByNumber", { "3", "2" }, "1.5" },
        { "arithmetic_EvalNumberMinusNumber", { "3", "4.5" }, "-1.5" },
        { "arithmetic_EvalNumberTimesNumber", { "3", "4" }, "12.0" },
        { "arithmetic_EvalNumberOverNumber", { "1", "4" }, "0.25" },
        { "arithmetic_EvalNumberModNumber", { "-7", "3" }, "-1.0" },
        { "arithmetic_EvalNumberWrapNumber", { "5", "3" }, "2.0" },
        { "arithmetic_EvalNumberIsGreaterThanNumber", { "3", "2" }, "true" },
        { "arithmetic_EvalNumberIsGreaterThanOrEqualToNumber", { "2", "2.5" }, "false" },
        { "arithmetic_EvalNumberIsLessThanNumber", { "2", "2" }, "false" },
        { "arithmetic_EvalNumberIsLessThanOrEqualToNumber", { "2", "2" }, "true" },
        { "arithmetic_EvalEqualToNumber", { "2", "2.0" }, "true" },
        { "arithmetic_EvalNotEqualToNumber", { "2", "2.0" }, "false" },
        // Loops through the groups, where every round after the first takes
        // the direct call.
        { "fast_factorial", { "5" }, "120.0" },
        { "fast_factorial", { "0" }, "1" },
        // The result register is written after the output, an operand
        // register written by the output is read before it.
        { "fast_outputAsResult", { "1", "2" }, "nothing" },
        { "fast_outputOverOperand", { "10", "3" }, "4.0" },
        // Typed output registers convert what they are given.
        { "fast_typedOutputs", { "1.5", "1" }, "[2, false, nothing]" },
        { "fast_typedOutputs", { "1", "2.5" }, "[3, true, nothing]" },
        // Operands that are not numbers take the foreign call.
        { "fast_integerOperands", { "3", "2" }, "[5.0, 6]" },
        { "arithmetic_EvalNumberPlusNumber", { "\"a\"", "1" },
            "error: Value is not of correct type for passing as argument - expected type "
            "<type: tarnwick.lang.number> for passing to parameter left of "
            "com.tarnwick.arithmetic.EvalNumberPlusNumber" },
        { "arithmetic_ExecAddNumberToNumber", { "1", "true" },
            "error: Value is not of correct type for passing as argument - expected type "
            "<type: tarnwick.lang.number> for passing to parameter target of "
            "com.tarnwick.arithmetic.ExecAddNumberToNumber" },
        { "fast_groupOutputs", { "1", "2" }, "[1, 3.0, 7.0]" },
        { "fast_emptyGroupOutput", { "4", "1", "true" }, "3.0" },
        { "fast_emptyGroupOutput", { "4", "1", "false" },
            "error: Variables must be assigned before being used - variable  in "
            "test.library.calls.fast_emptyGroupOutput" },
        // A group call that took the direct way with numbers narrows again
        // for other types.
        { "arithmetic_NumberIsLessThanNumber", { "1", "2" }, "true" },
        { "arithmetic_NumberIsLessThanNumber", { "\"a\"", "1" },
            "error: No matching handler for arguments with types (<type: tarnwick.lang.string>,"
            "<type: tarnwick.lang.number>,<type: tarnwick.lang.undefined>) - possible handlers "
            "(EvalIntegerIsLessThanInteger,EvalRealIsLessThanReal,EvalNumberIsLessThanNumber)" },
    };
    RunRows(rows);
}

// Guards the step count where a comparison and the jump after it may be carried out together.
// Counted as one step, they would save one in each of the three rounds, leaving 15, and the budget
// of 18 would no longer run out.
TEST(ModulesLibrary, AComparisonAndTheJumpOnItsAnswerAreTwoSteps)
{
    // Three assigns, two rounds of five steps and a last one of four, the
    // return: 18 steps, which a budget of 19 allows and one of 18 does not,
    // as it does for the same calls without a budget.
    const std::vector<std::string> arguments = { "4", "1", "true" };
    // Runs without a limit first, to show that the answer is right before any budget plays a part.
    EXPECT_EQ(ModulesTestCall("fast_emptyGroupOutput", arguments), "3.0");
    // The budget is a global that the machine reads, so it is set directly before the call it is
    // meant for. The call takes 18 steps, and 19 is the smallest budget that lets it finish.
    g_qvScriptStepBudget = 19;
    EXPECT_EQ(ModulesTestCall("fast_emptyGroupOutput", arguments), "3.0");
    // A budget equal to the number of steps is already too small, so together with the call above
    // this pins the count to exactly 18.
    g_qvScriptStepBudget = 18;
    EXPECT_EQ(ModulesTestCall("fast_emptyGroupOutput", arguments), "error: step budget exhausted");
    // Zero means no limit, as the same call succeeds again. The reset is needed because the global
    // outlives this test and would cut short later ones. The checks above are expectations, so a
    // failed one still reaches this line.
    g_qvScriptStepBudget = 0;
    EXPECT_EQ(ModulesTestCall("fast_emptyGroupOutput", arguments), "3.0");
}

} // namespace
