// Tests of the library's function nodes with a syntax of their own: every
// parse error line in order (a packed script shows only the first), the
// forms that parse alike, the variables binaryDecode and queryRegistry fill
// and leave alone, and what the headless screen answers.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"
#include "QVSystemServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class QVOwnSyntaxFunctionTest : public ScriptTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(QVServicesInitialize()); }
};

// The parse error lines of "return expression" in a function, or "" when it
// compiles.
std::string ParseErrorsOf(const std::string& expression)
{
    std::string text = "function f\n  return " + expression + "\nend f\n";
    TestScript script;
    if (script.Compile(text.c_str())) return "";
    return ParseErrorText();
}

struct Outcome {
    QVExecStatus status;
    std::string text;
    std::string errors;
};

// Runs the handler body (which puts its answer into the global "g") and
// answers the global's text and the error lines.
Outcome RunBody(const std::string& body)
{
    std::string text = "on f\n  global g\n  put empty into g\n" + body + "\nend f\n";
    TestScript script;
    Outcome run { kQVExecStatusError, "", "" };
    if (!script.Compile(text.c_str())) {
        run.errors = ParseErrorText();
        return run;
    }
    QVExecutionErrors().Clear();
    script.Call("f", {}, false, &run.status);
    run.text = GlobalText("g");
    run.errors = ExecutionErrorText();
    return run;
}

// The numbers of the error lines, in order, one a space.
std::string Numbers(const std::string& lines)
{
    std::string numbers;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        std::string line = lines.substr(start, end - start);
        if (!line.empty()) {
            if (!numbers.empty()) numbers += " ";
            numbers += line.substr(0, line.find(','));
        }
        start = end + 1;
    }
    return numbers;
}

TEST_F(QVOwnSyntaxFunctionTest, ParseErrorsFollowTheFamilysOwnNumbers)
{
    struct ParseCase {
        const char* expression;
        const char* numbers; // every parse error line, in order
    };
    for (const ParseCase& test : std::vector<ParseCase> {
             // The operand readers' numbers, then the function's own, then
             // the expression parser's 110.
             { "cmdargs(1, 2)", "122 110" },
             { "drives(1, 2)", "92 110" },
             { "drivernames(1,", "114 122 91 110" },
             { "fontnames(1, 2)", "137 110" },
             { "fontstyles(1)", "139 110" },
             { "files(1, 2, 3)", "575 110" },
             { "folders 1", "124 576 110" },
             { "the mcisendstring", "240 110" },
             { "mcisendstring()", "240 110" },
             { "the queryregistry", "123 303 110" },
             { "setregistry(1)", "376 110" },
             { "copyresource(1, 2, 3)", "350 110" },
             { "setresource(1, 2, 3, 4, 5)", "350 110" },
             { "mouse(1, 2)", "246 110" },
             { "topstack(1, 2)", "421 110" },
             { "uniencode()", "432 110" },
             { "messagedigest(1)", "578 110" },
             { "binaryencode()", "29 110" },
             { "binarydecode", "124 28 110" },
             // The object forms.
             { "textheightsum()", "114 36 142 110" },
             { "the textheightsum", "124 110" },
             { "selectedline(me", "125 110" },
             { "within me", "124 110" },
             { "within(me)", "452 110" },
             { "within(me, 1", "125 110" },
             { "the selectedbutton family 1", "123 110" },
             { "the selectedbutton of bg 1", "367 110" },
             { "the selectedbutton of family", "114 122 110" },
             { "measuretext(1)", "531 110" },
             { "measuretext(1, me, 2", "125 110" },
         }) {
        // The return statement's and the handler's lines follow.
        std::string numbers = Numbers(ParseErrorsOf(test.expression));
        EXPECT_EQ(numbers.substr(0, numbers.find(" 351")), test.numbers) << test.expression;
    }
}

TEST_F(QVOwnSyntaxFunctionTest, OptionalFormsParseWithAndWithoutTheirOperands)
{
    for (const char* expression : {
             "the selectedline", "selectedline()", "selectedline of me",
             "the selectedline of me", "selectedtext(me)", "the exists of me",
             "the drivernames", "drivernames(5)", "the files", "files()",
             "files(\"/tmp\", \"detailed\")", "the mouse", "mouse()", "the topstack of 1",
             "topwindow()", "the cmdargs of 1", "the getresources of \"x\"",
             "the selectedbutton of cds family 1 of me", "measuretext(1, me, 2,",
             "the uniencode of \"a\"", "the queryregistry of \"k\"",
         }) {
        EXPECT_EQ(ParseErrorsOf(expression), "") << expression;
    }
}

TEST_F(QVOwnSyntaxFunctionTest, BinaryDecodeFillsOnlyTheVariablesItDecoded)
{
    struct Case {
        const char* body;
        const char* text;
    };
    for (const Case& test : std::vector<Case> {
             // Signed and unsigned readings of one 16-bit pattern.
             { "  get binaryDecode(\"nm\", binaryEncode(\"nn\", -2, -2), a, b)\n"
               "  put it && a && b into g",
                 "2 -2 65534" },
             // A count the data cannot hold leaves the variable and counts 0.
             { "  put \"kept\" into a\n  get binaryDecode(\"a10\", \"12345\", a)\n"
               "  put it && a into g",
                 "0 kept" },
             // "x" uses a slot that stays empty and does not count.
             { "  put \"kept\" into a\n  get binaryDecode(\"x1C\", \"ab\", a, b)\n"
               "  put it && a && b into g",
                 "1 kept 98" },
             // More variables than values: the others are untouched.
             { "  put \"kept\" into b\n  get binaryDecode(\"C\", \"A\", a, b)\n"
               "  put it && a && b into g",
                 "1 65 kept" },
             // An array element is a container too.
             { "  get binaryDecode(\"CC\", \"AB\", a[1], a[2])\n  put a[1] + a[2] into g",
                 "131" },
         }) {
        Outcome run = RunBody(test.body);
        EXPECT_EQ(run.status, kQVExecStatusNormal) << test.body << "\n" << run.errors;
        EXPECT_EQ(run.text, test.text) << test.body;
    }
    // A literal where a variable must be: 45, and nothing after it is set.
    Outcome literal = RunBody("  put \"kept\" into b\n  try\n    get binaryDecode(\"CC\", \"AB\", 1, b)\n"
                          "  catch e\n    put item 1 of e && b into g\n  end try");
    EXPECT_EQ(literal.text, "45 kept") << literal.errors;
}

// A restricted category fails with its number before anything runs.
TEST_F(QVOwnSyntaxFunctionTest, SystemFunctionsFollowTheSecuritySettings)
{
    QVSecurityReset();
    QVSecurityRestrictAll();
    struct Case {
        const char* expression;
        const char* first; // the first error number
    };
    std::vector<Case> cases {
        { "files(\"/tmp\")", "679" },
        { "the folders", "679" },
        { "the drives", "679" },
        { "shell(\"true\")", "541" },
        { "queryregistry(\"HKEY_CURRENT_USER\\\\x\")", "682" },
        { "setregistry(\"HKEY_CURRENT_USER\\\\x\", 1)", "682" },
        { "getresources(\"x\")", "679" },
        { "specialfolderpath(\"temporary\")", "679" },
    };
    std::vector<Outcome> runs;
    for (const Case& test : cases)
        runs.push_back(RunBody(std::string("  put ") + test.expression + " into g"));
    QVSecurityReset();
    for (size_t index = 0; index < cases.size(); index++) {
        EXPECT_EQ(runs[index].status, kQVExecStatusError) << cases[index].expression;
        EXPECT_EQ(Numbers(runs[index].errors).substr(0, 3), cases[index].first)
            << cases[index].expression << "\n" << runs[index].errors;
    }
}

// These tests run without a screen and outside any object: what the
// functions answer then, or how they fail.
TEST_F(QVOwnSyntaxFunctionTest, WithoutAScreenOrAnObject)
{
    struct Case {
        const char* expression;
        const char* text; // the answer, when it evaluates
        const char* numbers; // the error lines' numbers, when it fails
    };
    for (const Case& test : std::vector<Case> {
             { "the mouse", nullptr, "624" },
             { "mouse(\"x\")", nullptr, "323" },
             { "the selectedtext", "", nullptr },
             { "the topstack", "", nullptr }, // no stack outside an object
             // The installed families follow the seven pseudo-names.
             { "line 8 of the fontnames is not empty", "true", nullptr },
             { "\"DejaVu Sans\" is among the lines of the fontnames", "true", nullptr },
             { "line 2 of fontnames()", "(Styled Text)", nullptr },
             // Outside an object "me" names nothing.
             { "the selectedchunk of me", nullptr, "77 525" },
             { "within(me, \"1,1\")", nullptr, "77 627" },
             { "textheightsum(me)", nullptr, "77 590" },
             { "measuretext(\"a\", me)", nullptr, "77 797" },
             { "the selectedbutton of family 1", nullptr, "527" },
             { "the selectedbutton of family \"x\"", nullptr, "526" },
         }) {
        Outcome run = RunBody(std::string("  put ") + test.expression + " into g");
        if (test.numbers == nullptr) {
            EXPECT_EQ(run.status, kQVExecStatusNormal) << test.expression << "\n" << run.errors;
            EXPECT_EQ(run.text, test.text) << test.expression;
        } else {
            EXPECT_EQ(run.status, kQVExecStatusError) << test.expression;
            EXPECT_EQ(Numbers(run.errors).rfind(test.numbers, 0), 0u)
                << test.expression << "\n" << run.errors;
        }
    }
}

} // namespace
