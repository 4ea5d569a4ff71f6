// Tests of operator evaluation on real script text: each case is the value
// a function returns for one expression.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVScriptErrorList.h"
#include "QVSystemServices.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

// Runs one expression at a time through the script compiler and executor, then compares the text
// it yields, or the error it leaves, with tables of cases. Evaluate wraps the expression in a
// fresh script, and the three Expect functions loop over a table with it: one for values, one for
// execution failures, one for parse failures. The error lists are shared state outside the
// returned struct, so they are read before the next evaluation. Arithmetic over arrays needs
// several statements, so that test compiles scripts of its own.
struct Evaluated {
    // When this is false the other two fields keep their starting values, error and empty text. A
    // status of error therefore means a run-time failure only together with compiled being true.
    bool compiled;
    QVExecStatus status;
    std::string text;
};

// Compiles "function f" returning the expression, with "a" holding an array
// {1: 10, 2: 20} and "d" data bytes, and calls it.
Evaluated Evaluate(const std::string& expression)
{
    // The expression is pasted in as it stands, so a case must bring its own script quotes. Both
    // elements of "a" are set before the return line evaluates, which lets a case such as "1 is
    // among the keys of a" answer true.
    std::string text = "function f\n"
                       "  put 10 into a[1]\n"
                       "  put 20 into a[2]\n"
                       "  return "
        + expression
        + "\n"
          "end f\n";
    TestScript script;
    // Compile runs inside this initializer, and its answer decides whether f is called at all.
    Evaluated result { script.Compile(text.c_str()), kQVExecStatusError, "" };
    if (result.compiled) {
        // Cleared right before the call, so that what ExpectFailures reads as the first error
        // comes from this call and not from an earlier case.
        QVExecutionErrors().Clear();
        result.text = script.Call("f", {}, true, &result.status);
    }
    return result;
}

// How expected is matched depends on the function that takes the table: the whole text in
// ExpectValues, the start of the error text in ExpectFailures, any part of it in
// ExpectParseFailures. Error numbers are written with their comma, so that "31," could not match a
// line starting with "314,".
struct Case {
    const char* expression;
    const char* expected;
};

// Each expression evaluates normally to the expected text.
void ExpectValues(const Case* cases, size_t count)
{
    for (size_t index = 0; index < count; index++) {
        const Case& test = cases[index];
        Evaluated result = Evaluate(test.expression);
        // A failed ASSERT returns from this helper alone: the rest of the table is skipped, but
        // the calling test goes on with its next statement.
        ASSERT_TRUE(result.compiled) << test.expression << "\n" << ParseErrorText();
        EXPECT_EQ(result.status, kQVExecStatusNormal) << test.expression << "\n"
                                                      << ExecutionErrorText();
        // The comparison is exact, so number formatting counts as well: "10 / 4" must give "2.5",
        // and "7 div 2" must give "3" and not "3.0".
        EXPECT_EQ(result.text, test.expected) << test.expression;
    }
}

// Each expression compiles and fails with the code as its first error.
void ExpectFailures(const Case* cases, size_t count)
{
    for (size_t index = 0; index < count; index++) {
        const Case& test = cases[index];
        Evaluated result = Evaluate(test.expression);
        ASSERT_TRUE(result.compiled) << test.expression;
        EXPECT_EQ(result.status, kQVExecStatusError) << test.expression;
        // Searching backwards from position 0 can match only at position 0, which makes this a
        // "starts with" test. A number that appears on a later line does not pass, and neither
        // does an empty error list.
        EXPECT_EQ(ExecutionErrorText().rfind(test.expected, 0), 0u) << test.expression << "\n"
                                                                    << ExecutionErrorText();
    }
}

// Each expression fails to compile with the code among the errors.
void ExpectParseFailures(const Case* cases, size_t count)
{
    for (size_t index = 0; index < count; index++) {
        const Case& test = cases[index];
        Evaluated result = Evaluate(test.expression);
        // EXPECT lets the loop go on, so one expression that compiles by mistake does not hide the
        // cases after it.
        EXPECT_FALSE(result.compiled) << test.expression;
        // The number may stand anywhere, because one mistake can leave several lines as the
        // enclosing parsers add theirs.
        EXPECT_NE(ParseErrorText().find(test.expected), std::string::npos)
            << test.expression << "\n"
            << ParseErrorText();
    }
}

} // namespace

// Division truncates toward zero and mod takes the sign of the left operand: -7 div 2 is -3 and -7
// mod 2 is -1, and -3 * 2 - 1 gives -7 back. A positive wrap counts from 1 to the divisor, so 3
// wrap 3 stays 3 and 5 wrap 3 is 2. In "6 * 7 div 4" the operators run left to right, 42 div 4 =
// 10; the other order would give 6.
TEST(QVOperator, EvaluatesEveryOperatorFamily)
{
    // 9007199254740993 is 2^53 + 1, which a double rounds to ...992, hence the remainder 2. Text
    // that reads as a number compares as one ("1.0" = 1), while empty does not equal 0. The sum
    // 0.1 + 0.2 is not exactly 0.3 in doubles, so that case needs a comparison that is not bit for
    // bit. The 1/0 cases show that "and" and "or" skip a right side they don't need, since
    // evaluating it would fail. In the last case the arrays 11,21 and 10,20 differ.
    const Case kCases[] = {
        { "1 + 2 * 3", "7" },
        { "(1 + 2) * 3", "9" },
        { "2 ^ 10", "1024" },
        { "-3 + 1", "-2" },
        { "7 div 2", "3" },
        { "-7 div 2", "-3" },
        { "7 mod -2", "1" },
        { "-7 mod 2", "-1" },
        { "7.5 mod 2", "1.5" },
        { "9007199254740993 mod 10", "2" },
        { "-6 wrap 4", "-2" },
        { "6 * 7 div 4", "10" },
        { "5 wrap 3", "2" },
        { "3 wrap 3", "3" },
        { "0 wrap 3", "0" },
        { "-1 wrap 3", "-1" },
        { "4 wrap -3", "1" },
        { "10 / 4", "2.5" },
        { "\"ab\" & \"cd\"", "abcd" },
        { "\"ab\" && \"cd\"", "ab cd" },
        { "1 & 2", "12" },
        { "\"1.0\" = 1", "true" },
        { "\"\" = 0", "false" },
        { "\"\" < 1", "true" },
        { "\"abc\" < \"abd\"", "true" },
        { "\"ABC\" = \"abc\"", "true" },
        { "2 >= 2", "true" },
        { "3 <> 3", "false" },
        { "0.1 + 0.2 = 0.3", "true" },
        { "not \"TRUE\"", "false" },
        { "not \"yes\"", "true" },
        { "false and (1/0)", "false" },
        { "true or (1/0)", "true" },
        { "true and false", "false" },
        { "\"hello\" contains \"ell\"", "true" },
        { "\"hello\" contains \"\"", "false" },
        { "\"ell\" is in \"hello\"", "true" },
        { "\"\" is in \"\"", "false" },
        { "\"x\" is not in \"hello\"", "true" },
        { "\"e\" is among the chars of \"hello\"", "true" },
        { "\"hello\" begins with \"he\"", "true" },
        { "\"hello\" ends with \"lo\"", "true" },
        { "\"b\" is among the items of \"a,b,c\"", "true" },
        { "\"bc\" is among the items of \"a,b,c\"", "false" },
        { "\"two\" is among the words of \"one  two three\"", "true" },
        { "1 is among the keys of a", "true" },
        { "3 is not among the keys of a", "true" },
        { "12 is a number", "true" },
        { "\"x\" is a number and true", "false" },
        { "\"\" is a number", "false" },
        { "1.5 is an integer", "false" },
        { "\"3\" is an integer", "true" },
        { "\"FALSE\" is a boolean", "true" },
        { "\"1,2\" is a point", "true" },
        { "\"1,2,3,4\" is a rect", "true" },
        { "a is an array", "true" },
        { "\"abc\" is an ascii string", "true" },
        { "\"1\" is strictly an integer", "false" },
        { "\"1\" is strictly a string", "true" },
        { "a is strictly an array", "true" },
        { "1 is 1", "true" },
        { "1 is not 2", "true" },
        { "6 bitand 3", "2" },
        { "6 bitor 3", "7" },
        { "6 bitxor 3", "5" },
        // The complement is a signed 32-bit value.
        { "bitnot 0", "-1" },
        { "bitnot 5", "-6" },
        { "bitnot 4294967295", "0" },
        { "bitnot 0 = -1", "true" },
        { "a + 1 = a", "false" },
    };
    ExpectValues(kCases, std::size(kCases));
}

// An operator with an array and a number works on each element. The order of the operands matters
// for minus, but not for plus: "100 - b" fails while "1 + a" gives 11 and 21.
TEST(QVOperator, ArithmeticOverArrays)
{
    std::string script = "function f\n"
                         "  put 10 into a[1]\n"
                         "  put 20 into a[2]\n"
                         "  put 1 into b[1]\n"
                         "  put 2 into b[2]\n"
                         "  put a + 1 into c\n"
                         "  put 100 - b into e\n"
                         "  put a * b into g\n"
                         "  put a - 5 into h\n"
                         "  return c[1] & \",\" & c[2] & \",\" & g[2] & \",\" & h[1]\n"
                         "end f\n";
    TestScript test;
    ASSERT_TRUE(test.Compile(script.c_str())) << ParseErrorText();
    QVExecStatus status;
    std::string text = test.Call("f", {}, true, &status);
    // A number minus an array is refused before anything else runs.
    EXPECT_EQ(status, kQVExecStatusError);
    // This is the same number that "2 - a" gives in the table of failures below.
    EXPECT_NE(ExecutionErrorText().find("314,"), std::string::npos) << ExecutionErrorText();

    std::string fine = "function f\n"
                       "  put 10 into a[1]\n"
                       "  put 20 into a[2]\n"
                       "  put 1 into b[1]\n"
                       "  put 2 into b[2]\n"
                       "  put 1 + a into c\n"
                       "  put a * b into g\n"
                       "  put a - 5 into h\n"
                       "  return c[1] & \",\" & c[2] & \",\" & g[2] & \",\" & h[1]\n"
                       "end f\n";
    TestScript ok;
    ASSERT_TRUE(ok.Compile(fine.c_str())) << ParseErrorText();
    // The parts are c = 1 + a, giving 11 and 21; g[2] = 20 * 2 = 40, where elements with the same
    // key are paired; and h[1] = 10 - 5 = 5.
    EXPECT_EQ(ok.Call("f", {}, true, &status), "11,21,40,5");
    EXPECT_EQ(status, kQVExecStatusNormal) << ExecutionErrorText();
}

TEST(QVOperator, FailuresRecordTheirNumbers)
{
    // The number tells the operator apart, and for minus also the kind of bad operand: a right
    // side that is no number gives 313, an array there gives 314. Division by zero has a separate
    // number for each of the four operators.
    const Case kCases[] = {
        { "1 / 0", "379," },
        { "1 div 0", "159," },
        { "1 mod 0", "322," },
        { "1 wrap 0", "647," },
        { "\"x\" + 1", "394," },
        { "1 - \"y\"", "313," },
        { "2 - a", "314," },
        { "2 / a", "377," },
    };
    ExpectFailures(kCases, std::size(kCases));
}

TEST(QVOperator, IsFormsReportParseErrors)
{
    // "binary" is taken as the start of a longer type name, so a wrong word after it gives 563,
    // whereas an unknown type gives 564. Leaving out the article gives 562.
    const Case kCases[] = {
        { "1 is a frog", "204," },
        { "1 is among the elements of 2", "203," },
        { "1 is strictly integer", "562," },
        { "1 is strictly a binary thing", "563," },
        { "1 is strictly a frog", "564," },
        { "\"a\" begins \"b\"", "473," },
    };
    ExpectParseFailures(kCases, std::size(kCases));
}

TEST(QVOperator, AmongTheChunksOfAText)
{
    // A chunk must match as a whole: "tw" is not a word of "one two", and "Second" is not the
    // sentence "Second one.". Bytes differ, as the two-byte run "ey" is found in "hey". Object
    // chunks such as cards and buttons have no members in a text, so they answer false without an
    // error.
    const Case kCases[] = {
        { "\"b\" is among the lines of (\"a\" & cr & \"b\")", "true" },
        { "\"x y\" is among the lines of (\"a\" & cr & \"x y\")", "true" },
        { "\"b c\" is among the items of \"a,b c\"", "true" },
        { "\"two\" is among the words of \"one  two three\"", "true" },
        { "\"tw\" is among the words of \"one two\"", "false" },
        { "\"Third.\" is among the sentences of \"First. Second one. Third.\"", "true" },
        { "\"Second\" is among the sentences of \"First. Second one. Third.\"", "false" },
        { "\"b\" is among the paragraphs of (\"a\" & cr & \"b\")", "true" },
        { "\"two\" is among the truewords of \"one, two!\"", "true" },
        { "\"+\" is among the tokens of \"put 1 + 2\"", "true" },
        { "\"1+\" is among the tokens of \"put 1 + 2\"", "false" },
        { "\"put\" is among the tokens of (\"put \" & quote & \"open\")", "true" },
        { "\"e\" is among the codepoints of \"hey\"", "true" },
        { "\"e\" is not among the codeunits of \"hey\"", "false" },
        { "\"ey\" is among the bytes of \"hey\"", "true" },
        { "\"x\" is among the bytes of \"hey\"", "false" },
        { "\"b\" is among the cards of \"a,b\"", "false" },
        { "\"b\" is not among the buttons of \"a,b\"", "true" },
    };
    ExpectValues(kCases, std::size(kCases));
    // Tokenizing a text with an unclosed quote records nothing.
    Evaluated quoted = Evaluate("\"x\" is among the tokens of (\"a \" & quote & \"b\")");
    // Evaluate is called directly because the parse error list has to be looked at after the run,
    // which ExpectValues does not do when a case passes.
    EXPECT_EQ(quoted.text, "false");
    EXPECT_EQ(ParseErrorText(), "");
}

TEST(QVOperator, WithinColorAndDate)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not: with
    // 10,10,20,20 the point 19,19 is inside and 20,15 is outside. Color parts end at 255, so
    // 256,0,0 is refused.
    const Case kCases[] = {
        { "\"10,10\" is within \"10,10,20,20\"", "true" },
        { "\"19,19\" is within \"10,10,20,20\"", "true" },
        { "\"20,15\" is within \"10,10,20,20\"", "false" },
        { "\"15,20\" is not within \"10,10,20,20\"", "true" },
        { "\"9,15\" is within \"10,10,20,20\"", "false" },
        { "\"255,0,128\" is a color", "true" },
        { "\"256,0,0\" is a color", "false" },
        { "\"1,2\" is not a color", "true" },
        { "a is a color", "false" },
        { "\"1/2/2024\" is a date", "true" },
        { "\"x\" is a date", "false" },
        { "a is a date", "false" },
    };
    ExpectValues(kCases, std::size(kCases));
    const Case kKeys[] = {
        { "\"text\" is among the keys of the clipboarddata", "false" },
        { "\"text\" is not among the keys of the fulldragdata", "true" },
        // The drag board is locked from its start.
        { "\"text\" is not among the keys of the rawdragdata", "true" },
    };
    ExpectValues(kKeys, std::size(kKeys));
    // For "is within" the number names the side at fault: 268 when the left is not a point, 269
    // when the right is not a rectangle, here because "10,10" has two numbers instead of four.
    const Case kFailures[] = {
        // The raw keys are the platform's, readable only under a lock.
        { "\"text\" is among the keys of the rawclipboarddata", "876," },
        { "\"x\" is within \"10,10,20,20\"", "268," },
        { "\"1,1\" is within \"10,10\"", "269," },
    };
    ExpectFailures(kFailures, std::size(kFailures));
}

TEST(QVOperator, ThereIsAFileOrFolder)
{
    ASSERT_TRUE(QVServicesInitialize());
    // mkdtemp writes the final name over the X's in place, so this must be a writable array and
    // not a pointer to a literal.
    char folder_template[] = "/tmp/qv-there-XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    std::string folder = folder_template;
    std::string file = folder + "/file.txt";
    FILE* handle = fopen(file.c_str(), "w");
    ASSERT_NE(handle, nullptr);
    fclose(handle);
    // The expressions are built at run time and need strings that own their text; Case holds bare
    // pointers. That is why the loop of ExpectValues is repeated below.
    const struct {
        std::string expression;
        const char* expected;
    } kCases[] = {
        { "there is a file \"" + file + "\"", "true" },
        { "there is a file \"" + folder + "\"", "false" },
        { "there is a folder \"" + folder + "\"", "true" },
        { "there is a directory \"" + file + "\"", "false" },
        { "there is no file \"" + folder + "/none\"", "true" },
        { "there is not a file \"" + file + "\"", "false" },
        // A URL is a "file:" or "binfile:" URL of a file; any other text,
        // a folder's path among them, is not there.
        { "there is an url \"" + folder + "\"", "false" },
        { "there is a url \"file:" + file + "\"", "true" },
        { "there is a url \"BINFILE:" + file + "\"", "true" },
        { "there is a url \"file:" + folder + "\"", "false" },
        { "there is a url \"http://localhost/\"", "false" },
        { "there is no url \"ftp:" + file + "\"", "true" },
        { "there is a file \"" + file + "\" and 1 = 1", "true" },
        { "not there is a folder \"" + file + "\"", "true" },
        { "there is a process \"no such process\"", "false" },
        // An object that does not resolve is not there.
        { "there is a button 1", "false" },
    };
    for (const auto& test : kCases) {
        Evaluated result = Evaluate(test.expression);
        ASSERT_TRUE(result.compiled) << test.expression << "\n" << ParseErrorText();
        EXPECT_EQ(result.status, kQVExecStatusNormal) << test.expression << "\n"
                                                      << ExecutionErrorText();
        EXPECT_EQ(result.text, test.expected) << test.expression;
    }
    // The file goes first, because rmdir removes only an empty folder.
    remove(file.c_str());
    rmdir(folder.c_str());
    // These stop in the parser, so they need nothing on disk. The number tells how far the form
    // got: no "is", nothing after "is", or no name after the kind.
    const Case kParse[] = {
        { "there a file \"x\"", "417," },
        { "there is", "418," },
        { "there is a file", "416," },
    };
    ExpectParseFailures(kParse, std::size(kParse));
}
