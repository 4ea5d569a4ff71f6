// The text functions' forms: their parse errors, the escape mode of the
// parameter lists of "format" and "matchtext", and the filter command's
// clauses.

#include "CommandTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// Errors 127 to 129 tell the filter failures apart: 129 when no pattern clause is found, 128 when
// "with" has no pattern after it, 127 when "of" is missing after the chunk type or a word after
// the pattern does not fit.
TEST(QVTextFunctions, ParseErrors)
{
    const ScriptCase kCases[] = {
        { "return format()", "140," },
        { "return the format of 1", "140," },
        { "return matchText(\"a\")", "237," },
        { "return matchChunk()", "237," },
        { "return replaceText(\"a\", \"b\")", "342," },
        { "return textDecode()", "542," },
        { "return textEncode(1, 2, 3)", "543," },
        { "return normalizeText(\"a\")", "544," },
        { "return codepointProperty(\"a\")", "545," },
        { "filter lines tText with \"a\"", "127," },
        { "filter tText", "129," },
        { "filter tText sorting \"a\"", "129," },
        { "filter tText with", "128," },
        { "filter tText with \"a\" onto tOther", "127," },
    };
    ExpectParseErrors(kCases, std::size(kCases));
}

// In script text the first row is format("a\"b") & "\". The list keeps the quote, giving a"b, and
// the literal after it is a single backslash. If the escape mode outlived the list, that last
// backslash would swallow the closing quote and the script would not compile.
TEST(QVTextFunctions, EscapeModeLastsForTheParameterList)
{
    // Filtering a bare variable writes back to it, while filtering an expression leaves its value
    // in "it". The last row shows that an expression which merely starts with a variable counts as
    // an expression: "it" is "b" and tA is still "a".
    const ScriptCase kCases[] = {
        // Inside the list a backslash keeps the quote in the literal; after
        // it a literal is read as usual.
        { "return format(\"a\\\"b\") & \"\\\"", "a\"b\\" },
        { "get matchText(\"x\\\"y\", \"\\\"(.)\", tGroup)\nreturn tGroup & \"\\\"", "y\\" },
        { "return the textEncode of \"abc\"", "abc" },
        { "return textDecode(\"abc\")", "abc" },
        { "put \"a\" & return & \"b\" into t\nfilter t with \"b\"\nreturn t", "b" },
        { "filter \"x\" & return & \"y\" with \"y\"\nreturn it", "y" },
        { "filter items of \"x,y\" with \"y\"\nreturn it", "y" },
        { "put \"a\" into tA\nput return & \"b\" into tB\nfilter tA & tB with \"b\"\nreturn it & "
          "\"|\" & tA",
            "b|a" },
    };
    ExpectResults(kCases, std::size(kCases));
}

TEST(QVTextFunctions, OperandErrors)
{
    // 55357 is 0xD83D, a lead surrogate, and "a" cannot complete it, so the operand is two
    // characters and not one.
    ExpectExecutionError(
        "return codepointProperty(numToCodepoint(55357) & \"a\", \"Name\")", "840,");
    ExpectExecutionError("return normalizeText(\"a\", \"nfz\")", "838,");
    ExpectExecutionError("return format(\"%d\", \"x\")", "218,");
    ExpectExecutionError("return matchChunk(\"a\", \"[\")", "301,");
    ExpectExecutionError("return replaceText(\"a\", \"(\", \"b\")", "501,");
    ExpectExecutionError("filter \"a\" with regex \"[\"", "301,");
    // The pattern matches, but its group needs a container to go into and a literal is none.
    ExpectExecutionError("get matchText(\"a\", \"(a)\", \"literal\")", "299,");
}

} // namespace

namespace {

// A failing block stays as written and leaves no error; a script block sees
// the handler's variables and gives "the result".
TEST(QVTextFunctions, MergeBlocks)
{
    const ScriptCase kCases[] = {
        { "return merge(\"[[1 +]][[1 + 1]]\")", "[[1 +]]2" },
        { "put 5 into tLocal\nreturn merge(\"<?put tLocal * 2 into x\" & return & \"return x?>\")",
            "10" },
    };
    ExpectResults(kCases, std::size(kCases));
}

} // namespace

namespace {

TEST(QVReplaceStatement, ReplacesEveryOccurrenceInTheContainer)
{
    // The "AaA" rows differ only in caseSensitive: caseless, all three letters match, otherwise
    // just the middle one does.
    const ScriptCase kCases[] = {
        { "put \"banana\" into t\nreplace \"a\" with \"o\" in t\nreturn t", "bonono" },
        { "put \"a-b-c\" into t\nreplace \"-\" \"+\" t\nreturn t", "a+b+c" },
        { "put \"x,y\" into t\nreplace \"y\" with \"zz\" in item 2 of t\nreturn t", "x,zz" },
        { "set the caseSensitive to false\nput \"AaA\" into t\nreplace \"a\" with \"b\" in t\n"
          "return t",
            "bbb" },
        { "set the caseSensitive to true\nput \"AaA\" into t\nreplace \"a\" with \"b\" in t\n"
          "return t",
            "AbA" },
    };
    ExpectResults(kCases, std::size(kCases));
    const ScriptCase kParseErrors[] = {
        { "replace \"a\" with \"b\" in", "340," },
        { "replace \"a\" with \"b\" in t replacing", "570," },
        { "replace \"a\" with \"b\" in t keeping styles", "570," },
    };
    ExpectParseErrors(kParseErrors, std::size(kParseErrors));
    // Empty text to look for is an error, not a replace that finds nothing.
    ExpectExecutionError("put \"a\" into t\nreplace empty with \"b\" in t", "498,");
    // This clause parses, unlike the styles rows above, and fails when run on a variable.
    ExpectExecutionError(
        "put \"a\" into t\nreplace \"a\" with \"b\" in t preserving styles", "884,");
}

} // namespace
