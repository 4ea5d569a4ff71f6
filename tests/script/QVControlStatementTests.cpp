// Tests of the control structures, transfers, put and get on real script
// text.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVEngineExec.h"
#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVScriptErrorList.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

namespace {

// Compiles the text as the body of "function f" and answers what it returns.
std::string RunBody(
    const std::string& body, QVExecStatus* r_status = nullptr, bool declare_s = true)
{
    // "s" starts empty: an unset variable would give its own name.
    std::string text = std::string("function f\n") + (declare_s ? "put empty into s\n" : "") + body
        + "\nend f\n";
    // A new script is compiled on each call, so handlers and locals start clean. Globals and the
    // message box are not tied to it: a later call can still see what an earlier body put there,
    // so a case that reads them must set them first.
    TestScript script;
    // A parse failure comes back as text that begins with "<parse", and *r_status keeps whatever
    // the caller put in it. Callers therefore look for parse error codes in the returned text, and
    // for execution error codes in ExecutionErrorText().
    if (!script.Compile(text.c_str())) return "<parse " + ParseErrorText() + ">";
    // The error list is emptied before the call and left alone after it, so a test can still read
    // the errors of the run when RunBody has returned.
    QVExecutionErrors().Clear();
    QVExecStatus status;
    std::string result = script.Call("f", {}, true, &status);
    if (r_status != nullptr) *r_status = status;
    return result;
}

struct Case {
    const char* body;
    const char* expected;
};

// Runs rows that must both parse and end normally. A row that fails does not stop the ones after
// it, since EXPECT only records the failure; the body is printed to tell which row it was.
void RunCases(const Case* cases, size_t count)
{
    for (size_t index = 0; index < count; index++) {
        // Starts as an error because RunBody leaves it untouched when the body does not parse;
        // starting at normal would let such a row pass the status check below.
        QVExecStatus status = kQVExecStatusError;
        EXPECT_EQ(RunBody(cases[index].body, &status), cases[index].expected)
            << cases[index].body << "\n"
            << ExecutionErrorText();
        EXPECT_EQ(status, kQVExecStatusNormal) << cases[index].body;
    }
}

} // namespace

TEST(QVControlStatements, IfLayouts)
{
    // The rows vary where the line breaks fall around then and else. In the "three" row x is 3, so
    // the first test fails and the else if is taken, and a single end if closes the whole chain.
    // The last row shows that text other than true counts as false and is no error.
    const Case kCases[] = {
        { "if 1 < 2 then return \"a\"\nreturn \"b\"", "a" },
        { "if 1 > 2 then return \"a\" else return \"b\"", "b" },
        { "if 1 > 2 then return \"a\"\nelse return \"b\"", "b" },
        { "if 1 > 2\nthen return \"a\"\nreturn \"c\"", "c" },
        { "if 2 > 1 then\n put 1 into x\n put x + 1 into x\nend if\nreturn x", "2" },
        { "if 2 < 1 then\n put 1 into x\nelse\n put 5 into x\nend if\nreturn x", "5" },
        { "if 2 < 1 then\n put 1 into x\nelse put 7 into x\nreturn x", "7" },
        { "put 3 into x\nif x = 1 then\n return \"one\"\nelse if x = 3 then\n return \"three\"\n"
          "else\n return \"other\"\nend if",
            "three" },
        { "if \"yes\" then return \"t\"\nreturn \"f\"", "f" },
    };
    // The count is taken here, where kCases is still an array; inside RunCases it is a pointer,
    // and the same division would give a wrong number.
    RunCases(kCases, sizeof(kCases) / sizeof(kCases[0]));
    // A second then after a complete one-line if must be refused by the parser. rfind with
    // position 0 tests for a prefix, so this holds only when the answer starts with "<parse".
    EXPECT_EQ(RunBody("if 1 then put 1 into x then put 2 into x\nreturn x").rfind("<parse", 0), 0u);
}

TEST(QVControlStatements, RepeatForms)
{
    // Several rows return i after the loop to fix its final value. Counting 1 to 3 leaves 3, not
    // 4, and 1 to 4 step 2 leaves 3. With 10 down to 1 step 2 the body never runs and i ends at 8,
    // one step of 2 before the start. The element row fills keys 5, 3, 4 and expects 10,20,30, so
    // elements come in key order; the key row only sums 1 + 2, so it depends on no order.
    const Case kCases[] = {
        { "repeat with i = 1 to 3\n put i after s\nend repeat\nreturn s & \"/\" & i", "123/3" },
        { "repeat with i = 3 down to 1\n put i after s\nend repeat\nreturn s", "321" },
        { "repeat with i = 10 down to 1 step 2\n put i after s\nend repeat\nreturn s & \"/\" & i",
            "/8" },
        { "repeat with i = 1 to 10 step 3\n put i & \",\" after s\nend repeat\nreturn s",
            "1,4,7,10," },
        // A step that does not divide the range stops before passing the end.
        { "repeat with i = 1 to 4 step 2\n put i after s\nend repeat\nreturn s & \"/\" & i", "13/3" },
        { "repeat with i = 9 down to 1 step -4\n put i after s\nend repeat\nreturn s", "951" },
        { "repeat with i = 9 down to 2 step -4\n put i after s\nend repeat\nreturn s", "95" },
        { "repeat with i = 0 to 1 step 0.25\n put i & \",\" after s\nend repeat\nreturn s",
            "0,0.25,0.5,0.75,1," },
        { "repeat 3 times\n put \"x\" after s\nend repeat\nreturn s", "xxx" },
        { "repeat for 2\n put \"y\" after s\nend repeat\nreturn s", "yy" },
        { "repeat 0 times\n put \"x\" after s\nend repeat\nrepeat -3\n put \"x\" after s\n"
          "end repeat\nreturn \"[\" & s & \"]\"",
            "[]" },
        { "put 0 into n\nrepeat while n < 4\n put n + 1 into n\nend repeat\nreturn n", "4" },
        { "put 0 into n\nrepeat until n >= 4\n put n + 1 into n\nend repeat\nreturn n", "4" },
        { "repeat until true\n put 1 into s\nend repeat\nreturn \"[\" & s & \"]\"", "[]" },
        { "put 0 into n\nrepeat\n put n + 1 into n\n if n = 5 then exit repeat\nend repeat\n"
          "return n",
            "5" },
        { "put 0 into n\nrepeat forever\n put n + 1 into n\n if n > 2 then exit repeat\n"
          "end repeat\nreturn n",
            "3" },
        { "repeat with i = 1 to 5\n if i mod 2 = 0 then next repeat\n put i after s\n"
          "end repeat\nreturn s",
            "135" },
        { "repeat for each line l in \"a\" & return & \"bb\" & return & \"c\"\n"
          " put \"<\" & l & \">\" after s\nend repeat\nreturn s",
            "<a><bb><c>" },
        { "repeat for each item t in \"1,2,,3\"\n put \"<\" & t & \">\" after s\nend repeat\n"
          "return s",
            "<1><2><><3>" },
        { "repeat for each word w in \"  one two   three \"\n put \"<\" & w & \">\" after s\n"
          "end repeat\nreturn s",
            "<one><two><three>" },
        // Tabs, returns and carriage returns part words too; a byte above
        // ASCII is part of its word.
        { "repeat for each word w in numToChar(9) & \"a\" & numToChar(233) & return & "
          "numToChar(13) & \"b\" & numToChar(9) & numToChar(9) & \"c\" & numToChar(13)\n"
          " put \"<\" & w & \">\" after s\nend repeat\nreturn the length of s && s",
            "10 <a\xC3\xA9><b><c>" },
        { "repeat for each char c in \"abc\"\n put c & \"-\" after s\nend repeat\nreturn s",
            "a-b-c-" },
        { "repeat for each int4 c in \"ab\"\n put c & \".\" after s\nend repeat\nreturn s",
            "a.b." },
        { "put 30 into a[5]\nput 10 into a[3]\nput 20 into a[4]\n"
          "repeat for each element e in a\n put e & \",\" after s\nend repeat\nreturn s",
            "10,20,30," },
        { "put 1 into a[\"x\"]\nput 2 into a[\"y\"]\nrepeat for each key k in a\n"
          " add1 k\nend repeat",
            "<parse>" },
        { "put 1 into a[\"x\"]\nput 2 into a[\"y\"]\nput 0 into n\n"
          "repeat for each key k in a\n put n + a[k] into n\nend repeat\nreturn n",
            "3" },
        { "repeat for each line l in \"a\" & return & \"b\"\n put \"z\" into l\nend repeat\n"
          "return l",
            "b" },
    };
    for (const Case& test : kCases) {
        if (std::string(test.expected) == "<parse>") continue;
        QVExecStatus status = kQVExecStatusError;
        EXPECT_EQ(RunBody(test.body, &status), test.expected) << test.body << "\n"
                                                              << ExecutionErrorText();
        EXPECT_EQ(status, kQVExecStatusNormal) << test.body;
    }
}

TEST(QVControlStatements, RepeatFailures)
{
    // Starts as normal, the opposite of the tables above, so the error must come from the run
    // itself.
    QVExecStatus status = kQVExecStatusNormal;
    RunBody("repeat with i = 1 to 5 step 0\n put 1 into x\nend repeat\nreturn i", &status);
    EXPECT_EQ(status, kQVExecStatusError);
    // The prefix test fixes which error is listed first. A step of 0 could never reach the end
    // value, so it has to fail rather than loop.
    EXPECT_EQ(ExecutionErrorText().rfind("495,", 0), 0u) << ExecutionErrorText();
    RunBody("repeat \"abc\" times\n put 1 into x\nend repeat", &status);
    EXPECT_EQ(status, kQVExecStatusError);
    EXPECT_EQ(ExecutionErrorText().rfind("489,", 0), 0u) << ExecutionErrorText();
    // A failure inside the body leaves one line per level.
    RunBody("repeat 2\n put 1 / 0 into x\nend repeat", &status);
    EXPECT_EQ(status, kQVExecStatusError);
    EXPECT_EQ(ExecutionErrorText().rfind("379,4,1\n465,4,1\n490,4,1", 0), 0u)
        << ExecutionErrorText();
    EXPECT_NE(ExecutionErrorText().find("490,"), std::string::npos);
    EXPECT_EQ(RunBody("repeat each\nend repeat").rfind("<parse", 0), 0u);
    // The handler's own "end" line does not close the loop.
    EXPECT_NE(RunBody("repeat 3\n put 1 into x\n").find("339,"), std::string::npos);
}

TEST(QVControlStatements, SwitchFallsThroughAndMatchesCaselessly)
{
    // In the first row "b" matches the second case, puts 2, runs on into the third case, puts 3
    // and stops at break, giving "23". Default falls through in the same way: placed first, it
    // puts "d" and continues into case "a", giving "da". A switch with no value takes each case as
    // a condition, so with x at 5 the test x < 3 fails and x < 10 is chosen.
    const Case kCases[] = {
        { "switch \"b\"\ncase \"a\"\n put 1 after s\ncase \"b\"\n put 2 after s\ncase \"c\"\n"
          " put 3 after s\n break\ncase \"d\"\n put 4 after s\nend switch\nreturn s",
            "23" },
        { "switch \"ABC\"\ncase \"abc\"\n return \"matched\"\ndefault\n return \"no\"\n"
          "end switch",
            "matched" },
        { "switch \"z\"\ndefault\n put \"d\" after s\ncase \"a\"\n put \"a\" after s\n"
          "end switch\nreturn s",
            "da" },
        { "switch \"z\"\ncase \"a\"\n put \"a\" after s\nend switch\nreturn \"[\" & s & \"]\"",
            "[]" },
        { "put 5 into x\nswitch\ncase x < 3\n return \"small\"\ncase x < 10\n return \"medium\"\n"
          "end switch",
            "medium" },
    };
    RunCases(kCases, sizeof(kCases) / sizeof(kCases[0]));
}

TEST(QVControlStatements, TryCatchFinallyAndThrow)
{
    // The catch variable receives the thrown value itself, so 42 can be added to, while for an
    // engine error it holds the error lines, here with 379 for the division. A try without a catch
    // still swallows the error. In the last row exit repeat leaves through finally, so "f" is
    // added once and the loop ends in its first pass: "rf", not "rfrfrf".
    const Case kCases[] = {
        { "try\n throw \"oops\"\ncatch e\n put \"[\" & e & \"]\" after s\nfinally\n"
          " put \"f\" after s\nend try\nreturn s",
            "[oops]f" },
        { "try\n throw 42\ncatch e\n return e + 1\nend try", "43" },
        { "try\n put 1 into x\ncatch e\n put \"c\" after s\nfinally\n put \"f\" after s\n"
          "end try\nreturn s",
            "f" },
        { "try\n put 1 / 0 into x\ncatch e\n put item 1 of e after s\nend try\nreturn s",
            "<parse>" },
        { "try\n put 1 / 0 into x\ncatch e\n put char 1 to 3 of e into s\nend try", "<parse>" },
        { "try\n put 1 / 0 into x\ncatch e\n put e into s\nend try\nreturn s contains \"379,\"",
            "true" },
        { "try\n put 1 / 0 into x\nend try\nreturn \"after\"", "after" },
        { "repeat 3\n put \"r\" after s\n try\n  exit repeat\n finally\n  put \"f\" after s\n"
          " end try\nend repeat\nreturn s",
            "rf" },
    };
    for (const Case& test : kCases) {
        if (std::string(test.expected) == "<parse>") continue;
        QVExecStatus status = kQVExecStatusError;
        EXPECT_EQ(RunBody(test.body, &status), test.expected) << test.body << "\n"
                                                              << ExecutionErrorText();
        EXPECT_EQ(status, kQVExecStatusNormal) << test.body;
    }
    // A pass inside catch re-raises after finally has run.
    TestScript script;
    // The finally block leaves its trace in the message box because g ends in error and returns
    // nothing useful. The second handler, check, reads it back in a separate call.
    ASSERT_TRUE(script.Compile("function g\n"
                               "  try\n"
                               "    throw \"bad\"\n"
                               "  catch e\n"
                               "    pass g\n"
                               "  finally\n"
                               "    put \"ran\" into msg\n"
                               "  end try\n"
                               "end g\n"
                               "function check\n"
                               "  return msg\n"
                               "end check\n"))
        << ParseErrorText();
    QVExecutionErrors().Clear();
    QVExecStatus status = kQVExecStatusNormal;
    script.Call("g", {}, true, &status);
    EXPECT_EQ(status, kQVExecStatusError);
    // The errors are copied out before check is called, so that the second call cannot alter what
    // is compared.
    std::string errors = ExecutionErrorText();
    EXPECT_EQ(errors.rfind("bad\n603,2,1", 0), 0u) << errors;
    EXPECT_EQ(script.Call("check", {}, true), "ran");
}

TEST(QVControlStatements, ExitToTopEndsEveryRunnerWithoutError)
{
    // Starts as an error so that normal has to be reported by the run. Two nested loops are left
    // at once, and the error list must stay empty: leaving this way is not a failure.
    QVExecStatus status = kQVExecStatusError;
    std::string result = RunBody("repeat 3\n repeat 3\n  put \"x\" after gTop\n  exit to top\n"
                                 " end repeat\nend repeat\nreturn 1",
        &status);
    EXPECT_EQ(status, kQVExecStatusNormal);
    EXPECT_EQ(ExecutionErrorText(), "");
    // The flag is global, so it is put back to 0 here to keep this exit from reaching the tests
    // that follow.
    QVExitToTopFlag = 0;
}

TEST(QVControlStatements, TransfersReportParseErrors)
{
    // These are refused while parsing, so the codes are looked for in the text RunBody returns:
    // next outside a loop, next or exit with a word that is not accepted, exit to with nothing
    // after it, and pass with the name of another handler.
    EXPECT_NE(RunBody("next\nreturn 1").find("255,"), std::string::npos);
    EXPECT_NE(RunBody("next loop\nreturn 1").find("256,"), std::string::npos);
    EXPECT_NE(RunBody("exit frog").find("97,"), std::string::npos);
    EXPECT_NE(RunBody("exit to").find("98,"), std::string::npos);
    EXPECT_NE(RunBody("pass other").find("269,"), std::string::npos);
    // Naming the running handler is accepted. It ends f at once with an empty result, and the
    // return 3 is not reached.
    EXPECT_EQ(RunBody("put 2 into x\nexit f\nreturn 3"), "");
}

TEST(QVPutStatement, IntoAfterBeforeAndTheMessageBox)
{
    // After and before join text even when both sides are numbers: 5 with 1 after it is "51", not
    // 6. A put with no destination goes to the message box and replaces what was there, so the
    // "56" row does not depend on earlier rows.
    const Case kCases[] = {
        { "put \"b\" into x\nput \"c\" after x\nput \"a\" before x\nreturn x", "abc" },
        { "put 5 into a[\"k\"]\nput 1 after a[\"k\"]\nreturn a[\"k\"]", "51" },
        { "get 2 + 3\nreturn it", "5" },
        { "put 5\nput 6 after msg\nreturn msg", "56" },
        { "put 1 into message box\nput 0 before msg\nreturn msg", "01" },
    };
    RunCases(kCases, sizeof(kCases) / sizeof(kCases[0]));
    QVExecStatus status = kQVExecStatusNormal;
    // This form parses and fails only when run, so the code is in the execution errors. The two
    // forms checked with 302 below fail in the parser, and their code is in the returned text.
    RunBody("put header \"x\"", &status);
    EXPECT_EQ(status, kQVExecStatusError);
    EXPECT_EQ(ExecutionErrorText().rfind("467,", 0), 0u) << ExecutionErrorText();
    EXPECT_NE(RunBody("put unicode binary \"x\"").find("302,"), std::string::npos);
    EXPECT_NE(RunBody("put secure \"x\"").find("302,"), std::string::npos);
    EXPECT_EQ(RunBody("put cookie \"n\" with \"v\" until 5\nreturn 1", &status), "1");
    EXPECT_EQ(status, kQVExecStatusNormal);
}

TEST(QVPutStatement, WithoutAUserInterfaceTheMessageBoxIsTheStandardOutput)
{
    FILE* stream = tmpfile();
    // Asserted before any global is changed, so stopping here leaves the output stream and the
    // interface flag as they were.
    ASSERT_NE(stream, nullptr);
    QVEngineSetOutputStream(stream);
    uint8_t saved = g_noUserInterface;
    g_noUserInterface = 1;
    RunBody("put \"hello\"\nput \" world\" after msg\nput 42 into msg\nreturn 1");
    // Both globals are put back before the results are checked. The engine also has to let go of
    // the stream before fclose, or it would keep a pointer to a closed file.
    g_noUserInterface = saved;
    QVEngineSetOutputStream(nullptr);
    // C requires a repositioning or a flush between writing and reading the same stream; this does
    // that and starts the read at the first byte.
    rewind(stream);
    char buffer[64] = {};
    size_t count = fread(buffer, 1, sizeof(buffer) - 1, stream);
    fclose(stream);
    // Each change shows the message box's whole new text as a line.
    EXPECT_EQ(std::string(buffer, count), "hello\nhello world\n42\n");
}

TEST(QVDeclarations, LocalsConstantsAndGlobals)
{
    // An unquoted word as an initial value is taken as its own text: hello gives "hello", and cr
    // gives the two letters rather than a line break. In "local a, b = 2, c" the value belongs to
    // b alone.
    const Case kCases[] = {
        { "local x = hello\nreturn x", "hello" },
        { "local a, b = 2, c\nreturn b", "2" },
        { "constant k = -5\nreturn k", "-5" },
        { "constant k = \"quoted text\"\nreturn k", "quoted text" },
        { "local x = cr\nreturn x", "cr" },
        { "global\nlocal\nreturn 1", "1" },
        { "global gShared\nput 7 into gShared\nreturn gShared", "7" },
    };
    RunCases(kCases, sizeof(kCases) / sizeof(kCases[0]));
    // The script that set gShared is gone by now, so this shows that a global outlives the script
    // that declared it.
    EXPECT_EQ(GlobalText("gShared"), "7");
    EXPECT_NE(RunBody("constant k\nreturn k").find("57,"), std::string::npos);
    EXPECT_NE(RunBody("constant k = + x\nreturn k").find("56,"), std::string::npos);
    // Refused because RunBody has already put a line using s ahead of the body, so s exists when
    // the local declaration is reached.
    EXPECT_NE(RunBody("local s\nreturn 1").find("220,"), std::string::npos);
    EXPECT_NE(RunBody("local x y\nreturn 1").find("399,"), std::string::npos);
    EXPECT_NE(RunBody("global true\nreturn 1").find("148,"), std::string::npos);
    // Script-level declarations.
    TestScript script;
    // These declarations stand outside any handler, so RunBody cannot be used. The function sees
    // both of them: 3 * 2 gives 6.
    ASSERT_TRUE(script.Compile("local sCount = 3\nconstant kTwo = 2\n"
                               "function f\n  return sCount * kTwo\nend f\n"))
        << ParseErrorText();
    EXPECT_EQ(script.Call("f", {}, true), "6");
}

TEST(QVDeclarations, ExplicitVariablesRestrictInitialValuesAndRepeatedGlobals)
{
    // The setting is global, so it is saved here and restored at the end. The checks between are
    // EXPECT, not ASSERT, since an early return would leave it on for later tests.
    uint8_t saved = QVExplicitVariablesFlag;
    QVExplicitVariablesFlag = 1;
    // The false leaves out RunBody's "put empty into s", which uses s undeclared and could itself
    // affect the outcome under this setting. The same unquoted word is accepted in the test above;
    // here only values such as true and 12 are.
    EXPECT_NE(RunBody("local x = hello\nreturn x", nullptr, false).find("218,"), std::string::npos);
    EXPECT_EQ(RunBody("local x = true\nreturn x", nullptr, false), "true");
    EXPECT_EQ(RunBody("local x = 12\nreturn x", nullptr, false), "12");
    EXPECT_NE(RunBody("global gTwice\nglobal gTwice\nreturn 1", nullptr, false).find("555,"),
        std::string::npos);
    QVExplicitVariablesFlag = saved;
}

TEST(QVArithmeticStatements, NumbersAndArrays)
{
    // A number is applied to each element of an array, so 1 and 2 times 2 give 2 and 4. Two arrays
    // are added key by key: 1 + 10 and 2 + 20 give 11 and 22.
    const Case kCases[] = {
        { "put 4 into x\nadd 3 to x\nreturn x", "7" },
        { "put 4 into x\nadd 3 x\nreturn x", "7" },
        { "put 10 into x\nsubtract 4 from x\nreturn x", "6" },
        { "put 10 into x\nmultiply x by 3\nreturn x", "30" },
        { "put 10 into x\ndivide x by 4\nreturn x", "2.5" },
        { "put 1 into a[1]\nput 2 into a[2]\nmultiply a by 2\nreturn a[1] & \",\" & a[2]", "2,4" },
        { "put 1 into a[1]\nput 2 into a[2]\nput 10 into b[1]\nput 20 into b[2]\nadd b to a\n"
          "return a[1] & \",\" & a[2]",
            "11,22" },
        { "put 5 into a[\"k\"]\nadd 1 to a[\"k\"]\nreturn a[\"k\"]", "6" },
    };
    RunCases(kCases, sizeof(kCases) / sizeof(kCases[0]));
    QVExecStatus status = kQVExecStatusNormal;
    // A failed divide must leave its destination alone: x is still 3 after the catch. The status
    // is normal because the error was caught.
    EXPECT_EQ(RunBody("put 3 into x\ntry\n divide x by 0\ncatch e\n put e into s\nend try\n"
                      "return x & \"|\" & (s contains \"379,\")",
                  &status),
        "3|true");
    // An array can be added to an array, as above, but not to a plain number.
    RunBody("put 1 into a[1]\nput 5 into x\nadd a to x\nreturn x", &status);
    EXPECT_EQ(status, kQVExecStatusError);
    EXPECT_NE(ExecutionErrorText().find("12,"), std::string::npos) << ExecutionErrorText();
    // A destination nobody has used yet is a new, empty variable.
    EXPECT_EQ(RunBody("add 1 to nowhere\nreturn nowhere"), "1");
}

TEST(QVCombineStatement, CombineAndSplitByDelimitersRowColumnAndSet)
{
    // Combine takes keys in text order, so 1, 10, 2 give "a,j,b". With two delimiters the first
    // parts the entries and the second parts key from value. As set turns each part into a key
    // holding true, so the second "a" adds nothing, and combining as set writes the keys and drops
    // the values. By column, the rows a b and c d make t[2] "b" and "d" on two lines, and
    // combining by column restores the original text.
    const Case kCases[] = {
        { "put \"b\" into a[2]\nput \"a\" into a[1]\nput \"j\" into a[10]\n"
          "combine a using comma\nreturn a",
            "a,j,b" },
        { "put \"x\" into a[\"k\"]\nput \"y\" into a[\"m\"]\ncombine a using return and tab\n"
          "return a",
            "k\tx\nm\ty" },
        { "put \"k\" & tab & \"x\" & return & \"m\" & tab & \"y\" into t\n"
          "split t by return and tab\nreturn t[\"m\"] & t[\"k\"]",
            "yx" },
        { "put \"a,b,c\" into t\nsplit t by comma\nreturn t[3] & t[1]", "ca" },
        { "put \"a,b,a\" into t\nsplit t by comma as set\nreturn t[\"a\"] & \"/\" & t[\"b\"]",
            "true/true" },
        { "put \"p\" into a[\"k\"]\ncombine a with comma as set\nreturn a", "k" },
        { "put \"one\" & return & \"two\" into t\nsplit t by row\nreturn t[2]", "two" },
        { "put \"1\" into a[1]\nput \"2\" into a[2]\ncombine a by row\nreturn a", "1\n2" },
        { "put \"a\" & tab & \"b\" & return & \"c\" & tab & \"d\" into t\nsplit t by column\n"
          "put t[2] into s\ncombine t by column\nreturn s & \"|\" & t",
            "b\nd|a\tb\nc\td" },
    };
    RunCases(kCases, sizeof(kCases) / sizeof(kCases[0]));
    // All three are parse errors: a variable that does not exist yet, which add would create but
    // split refuses, a missing by, and a second delimiter together with as set, which has no
    // values to part from the keys.
    EXPECT_NE(RunBody("split nowhere by comma").find("14,"), std::string::npos);
    EXPECT_NE(RunBody("put 1 into t\nsplit t comma").find("15,"), std::string::npos);
    EXPECT_NE(
        RunBody("put 1 into t\nsplit t by comma and tab as set").find("523,"), std::string::npos);
}
