// Tests of built-in function evaluation on real script text: the operand and
// parameter templates, their error lines, the functions whose library
// operation is not there yet, and a walk over every function word.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVBuiltinFunction.h"
#include "QVKeywordTables.h"
#include "QVNodeKeywords.h"
#include "QVNodeFactories.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"
#include "QVSystemServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The library's system functions ask the system services, which a running
// engine always has.
class QVFunctionEvalTest : public ScriptTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(QVServicesInitialize()); }
};

struct Evaluated {
    bool compiled;
    QVExecStatus status;
    std::string text;
    std::string errors;
};

// Compiles "function f" returning the expression and calls it with the
// arguments "x" and "y". A node records the position its parse began at:
// "return" (column 3) for "word(...)", "the" (column 10) for the "the" form.
Evaluated Evaluate(const std::string& expression)
{
    std::string text = "function f\n  return " + expression + "\nend f\n";
    TestScript script;
    Evaluated result { script.Compile(text.c_str()), kQVExecStatusError, "", "" };
    if (!result.compiled) {
        result.errors = ParseErrorText();
        return result;
    }
    QVExecutionErrors().Clear();
    result.text = script.Call("f", { "x", "y" }, true, &result.status);
    result.errors = ExecutionErrorText();
    return result;
}

struct Case {
    const char* expression;
    const char* text; // the value, when it evaluates
    const char* errors; // the function's error lines, when it fails
};

// The first lines of the error list, as many as the expected text has (the
// return statement's and the call's lines follow them).
std::string FirstLines(const std::string& errors, const std::string& expected)
{
    size_t lines = 1 + std::count(expected.begin(), expected.end(), '\n');
    size_t end = 0;
    for (size_t line = 0; line < lines && end != std::string::npos; line++)
        end = errors.find('\n', end == 0 && line == 0 ? 0 : end + 1);
    return errors.substr(0, end);
}

void ExpectCases(const std::vector<Case>& cases)
{
    for (const Case& test : cases) {
        Evaluated result = Evaluate(test.expression);
        ASSERT_TRUE(result.compiled) << test.expression << "\n" << result.errors;
        if (test.errors == nullptr) {
            EXPECT_EQ(result.status, kQVExecStatusNormal) << test.expression << "\n"
                                                          << result.errors;
            EXPECT_EQ(result.text, test.text) << test.expression;
        } else {
            EXPECT_EQ(result.status, kQVExecStatusError) << test.expression;
            EXPECT_EQ(FirstLines(result.errors, test.errors), test.errors) << test.expression;
        }
    }
}

TEST_F(QVFunctionEvalTest, OneOperandFunctionsEvaluateTheirOperandThenCallTheLibrary)
{
    ExpectCases({
        { "param(2)", "y", nullptr },
        { "the param of 1", "x", nullptr },
        { "param(0)", "f", nullptr },
        { "param(3)", "", nullptr },
        { "param(1 + 1)", "y", nullptr },
        // The operand as the operand type, else the function's own number
        // after the operand's.
        { "param(\"two\")", nullptr, "381,2,3" },
        // The operand converts as the operand type (a name) before the
        // library runs: flushevents of any word answers empty.
        { "the flushevents of 4", "", nullptr },
        { "flushEvents(\"KEYUP\")", "", nullptr },
        // With one, its result.
        { "the sqrt of 4", "2", nullptr },
        { "abs(\"x\")", nullptr, "3,2,3" },
    });
}

TEST_F(QVFunctionEvalTest, StatisticsParametersGatherNumbersBeforeTheLibraryIsCalled)
{
    ExpectCases({
        // The numbers gather, then the operation runs over them.
        { "average(1, 2, 3)", "2", nullptr },
        { "average(\"1,,2\")", "1", nullptr },
        { "sum()", "0", nullptr },
        // A parameter that is no number: 220, then the function's number.
        { "average(1, \"x\")", nullptr, "220,2,3\n36,2,3" },
        { "average(\"1,x\")", nullptr, "220,2,3\n36,2,3" },
        // "sum(1,)" has two parameters; the empty one converts as empty text.
        { "sum(1,)", "1", nullptr },
        { "sum(1, \"\", 2)", "3", nullptr },
    });
}

// Parses the expression in a function and answers the parse error lines.
std::string ParseErrorsOf(const std::string& expression)
{
    std::string text = "function f\n  return " + expression + "\nend f\n";
    TestScript script;
    if (script.Compile(text.c_str())) return "";
    return ParseErrorText();
}

TEST_F(QVFunctionEvalTest, ScriptFunctionsOfTheirOwnSyntax)
{
    ExpectCases({
        { "value(\"1+2\")", "3", nullptr },
        { "the value of \"2*3\" + 1", "7", nullptr },
        { "value(\"param(2)\")", "y", nullptr },
        { "value(\"\")", "", nullptr },
        { "value(\"1 +\")", nullptr, "618,2,3,1 +" },
        // Outside an object "me" names nothing: empty, and no object exists.
        { "me", "", nullptr },
        { "exists(me)", "false", nullptr },
        { "the exists of me", "false", nullptr },
        { "exists(button 1) or the exists of field \"x\"", "false", nullptr },
        { "value(\"1\", me)", nullptr, "77,2,3\n619,2,3" },
        { "the pendingMessages", "", nullptr },
        // "owner" fails as the resolution of its chunk does.
        { "the owner of me", nullptr, "77,2,10" },
        // Outside any message there is no target: its name is empty.
        { "the target", "", nullptr },
    });
    // A chunk that names no object leaves no error line behind.
    Evaluated quiet = Evaluate("exists(button 1)");
    EXPECT_EQ(quiet.errors, "");
    struct ParseCase {
        const char* expression;
        const char* error; // among the lines, after the operand's own
    };
    for (const ParseCase& test : std::vector<ParseCase> {
             { "the me", "242," },
             { "exists()", "142," },
             { "the owner", "124," },
             { "owner(me", "125," },
             { "value(1", "125," },
             { "value(1, )", "441," },
             { "target(", "125," },
         }) {
        std::string errors = ParseErrorsOf(test.expression);
        EXPECT_NE(("\n" + errors).find(std::string("\n") + test.error), std::string::npos)
            << test.expression << "\n" << errors;
    }
}

TEST_F(QVFunctionEvalTest, FixedOperandFormsParseTheirCounts)
{
    ExpectCases({
        // The forms parse and evaluate through their operation.
        { "atan2(1, 0)", "1.570796", nullptr },
        { "the round of 2.5", "3", nullptr },
        { "round(2.45, 1)", "2.5", nullptr },
        { "offset(\"a\", \"bab\")", "2", nullptr },
        { "itemoffset(\"a\", \"b,a\", 1)", "1", nullptr },
        { "baseconvert(10, 10, 2)", "1010", nullptr },
    });
    // A failing operand keeps its own error; the operand's number follows,
    // at the function's word.
    Evaluated failing = Evaluate("atan2(1, 1 / 0)");
    EXPECT_EQ(failing.errors.rfind("379,", 0), 0u) << failing.errors;
    EXPECT_NE(failing.errors.find("\n32,2,3\n"), std::string::npos) << failing.errors;
    struct ParseCase {
        const char* expression;
        const char* error;
    };
    for (const ParseCase& test : std::vector<ParseCase> {
             { "atan2(1)", "22,2,3" }, // at the function's word
             { "round(1, 2, 3)", "354,2,3" },
             { "baseconvert(1, 2)", "27," },
             { "offset(\"a\")", "258," },
             { "lineoffset(\"a\", \"b\", 1, 2)", "258," },
             { "the offset of \"a\"", "124," },
             { "replacetext(\"a\", \"b\")", "342," },
         }) {
        std::string errors = ParseErrorsOf(test.expression);
        EXPECT_NE(("\n" + errors).find(std::string("\n") + test.error), std::string::npos)
            << test.expression << "\n" << errors;
    }
}

// With disk access and processes restricted, the tests of files, folders
// and file URLs fail with 679 and those of processes with 681; a URL that
// names no file is not looked up.
TEST_F(QVFunctionEvalTest, ThereIsFollowsTheSecuritySettings)
{
    QVSecurityReset();
    QVSecurityRestrictAll();
    for (const Case& test : std::vector<Case> {
             { "there is a file \"/tmp\"", nullptr, "679," },
             { "there is a folder \"/tmp\"", nullptr, "679," },
             { "there is a directory \"/tmp\"", nullptr, "679," },
             { "there is a url \"file:/tmp\"", nullptr, "679," },
             { "there is a process \"x\"", nullptr, "681," },
         }) {
        Evaluated result = Evaluate(test.expression);
        EXPECT_EQ(result.status, kQVExecStatusError) << test.expression;
        EXPECT_EQ(result.errors.rfind(test.errors, 0), 0u) << test.expression << "\n"
                                                           << result.errors;
    }
    Evaluated web = Evaluate("there is a url \"http://localhost/\"");
    QVSecurityReset();
    EXPECT_EQ(web.status, kQVExecStatusNormal) << web.errors;
    EXPECT_EQ(web.text, "false");
}

TEST_F(QVFunctionEvalTest, FamilyParseErrorsFollowTheReaders)
{
    struct ParseCase {
        const char* expression;
        std::vector<const char*> errors; // in this order among the lines
    };
    for (const ParseCase& test : std::vector<ParseCase> {
             { "date", { "124,", "141,", "110," } },
             { "the max of 1", { "124,", "239,", "110," } },
             { "the templatebutton", { "110," } },
             { "the abs of", { "123," } },
             { "abs(1, 2)", { "3,", "110," } },
             { "abs(1, 2, 3, 4, 5, 6, 7, 8)", { "125," } },
         }) {
        std::string errors = "\n" + ParseErrorsOf(test.expression);
        size_t at = 0;
        for (const char* error : test.errors) {
            at = errors.find(std::string("\n") + error, at);
            ASSERT_NE(at, std::string::npos) << test.expression << ": " << error << errors;
            at++;
        }
    }
}

// Every function word parses in at least one of its forms, or (a function
// whose own syntax is still to come) fails with the not-implemented error;
// every form that parses evaluates, or fails with its error lines and the
// status error, without crashing.
TEST_F(QVFunctionEvalTest, EveryFunctionWordParsesAndEvaluatesOrFailsCleanly)
{
    const char* forms[] = { "%s", "the %s", "%s()", "%s(1)", "the %s of 1", "%s(1, 2)", "%s(1, 2, 3)",
        "%s(\"a\", \"b\", \"c\", \"d\")", "%s(\"a\", \"b\", \"c\", \"d\", \"e\", \"f\")",
        "the %s of family 1" };
    int pending = 0;
    int evaluated = 0;
    int failed = 0;
    for (const QVKeywordEntry& entry : QVFactorWords) {
        if (entry.type != kQVFactorTypeFunction) continue;
        std::unique_ptr<QVExpression> node(QVFunctionCreate(entry.id));
        if (node == nullptr) continue; // the template object words
        auto& function = dynamic_cast<QVBuiltinFunction&>(*node);
        bool parsed = false;
        for (const char* form : forms) {
            char expression[128];
            snprintf(expression, sizeof expression, form, entry.name);
            Evaluated result = Evaluate(expression);
            if (!result.compiled) continue;
            parsed = true;
            if (result.status == kQVExecStatusNormal) {
                evaluated++;
                continue;
            }
            failed++;
            EXPECT_EQ(result.status, kQVExecStatusError) << expression;
            EXPECT_FALSE(result.errors.empty()) << expression;
            // A not-implemented failure names the function.
            size_t at = result.errors.find("1000,");
            if (at != std::string::npos) {
                std::string line = result.errors.substr(at, result.errors.find('\n', at) - at);
                std::string word = function.GetKeyword();
                EXPECT_EQ(line.substr(line.size() - word.size()), word) << expression;
            }
        }
        if (!parsed) {
            EXPECT_NE(dynamic_cast<QVPendingFunction*>(node.get()), nullptr)
                << entry.name << " parses in none of its forms";
            pending++;
        }
    }
    EXPECT_GT(evaluated, 0);
    EXPECT_GT(failed, 0);
    RecordProperty("pendingSyntax", pending);
}

} // namespace
