// Tests of the container and value commands on real script text: set,
// convert and the is-a-date test, sort, find, mark, resolve, include and
// delete.

#include "CommandTestSupport.h"
#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVScriptErrorList.h"

#include <gtest/gtest.h>

#include <string>

// Runs short scripts through the value and container commands and compares what they return or the
// error they raise. Tables of script and expected text go to the shared Expect helpers, with parse
// errors kept apart from errors raised while running. Where both the status and the text matter, a
// test runs the body itself; a body that ends without a return yields "the result", which is how
// the messages of convert and find are read. No stack is loaded, so the commands that search or
// sort cards are checked by how they fail.
TEST(QVSetStatement, SetsTheHandlersSettings)
{
    // The delimiter rows use text that splits differently under the default, so they fail if the
    // set has no effect. The & "" turns the number into text, which is where numberFormat applies:
    // "0.0##" asks for one to three decimals, so 2.5 stays "2.5" and 1/8 gives "0.125".
    const ScriptCase kCases[] = {
        { "set the itemDelimiter to \";\"\nreturn \"b\" is among the items of \"a;b\"", "true" },
        { "set itemdel to \";\"\nreturn \"b\" is among the items of \"a,b\"", "false" },
        { "set the caseSensitive to true\nreturn \"a\" = \"A\"", "false" },
        { "set the caseSensitive to false\nreturn \"a\" = \"A\"", "true" },
        { "set the numberFormat to \"0.00\"\nreturn 1/3 & \"\"", "0.33" },
        { "set the numberFormat to \"0.0##\"\nreturn 2.5 & \"\"", "2.5" },
        { "set the numberFormat to \"0.0##\"\nreturn 1/8 & \"\"", "0.125" },
        { "set the lineDelimiter to \"|\"\nreturn \"b\" is among the lines of \"a|b\"", "true" },
        { "set the rowDelimiter to \"/\"\nput 1 into a[1]\nput 2 into a[2]\n"
          "combine a by row\nreturn a",
            "1/2" },
    };
    ExpectResults(kCases, std::size(kCases));
}

// f changes its delimiter and then calls g. g still splits at commas, so "a;b" is one item there
// and "b" is not among the items; "true" would mean the setting had leaked into the called
// handler.
TEST(QVSetStatement, SettingsBelongToTheHandler)
{
    TestScript script;
    ASSERT_TRUE(script.Compile("function f\nset the itemDelimiter to \";\"\nreturn g()\nend f\n"
                               "function g\nreturn \"b\" is among the items of \"a;b\"\nend g\n"))
        << ParseErrorText();
    QVExecStatus status;
    EXPECT_EQ(script.Call("f", {}, true, &status), "false");
    EXPECT_EQ(status, kQVExecStatusNormal) << ExecutionErrorText();
}

TEST(QVSetStatement, FailuresAndTheResult)
{
    ExpectExecutionError("set the caseSensitive to \"maybe\"", "535,");
    ExpectExecutionError("set the centuryCutoff to \"x\"", "535,");
    // "the result" is emptied before the property is set.
    ScriptOutcome outcome
        = RunFunctionBody("convert \"nonsense\" to seconds\nset the itemDel to \",\"");
    // The convert before the set leaves "invalid date" in "the result" without failing, so an
    // empty text here can come only from the set.
    EXPECT_EQ(outcome.status, kQVExecStatusNormal) << ExecutionErrorText();
    EXPECT_EQ(outcome.text, "");
    outcome
        = RunFunctionBody("convert \"nonsense\" to seconds\nset the caseSensitive to \"maybe\"");
    EXPECT_EQ(outcome.status, kQVExecStatusError);
    // The set failed, yet the old message is gone, because the emptying comes before the value is
    // looked at.
    EXPECT_EQ(outcome.text, "");
    // Each code marks how far the parse got: no property, an unknown one, a missing "to", a
    // missing value.
    const ScriptCase kParse[] = {
        { "set", "374," },
        { "set the frobnicate to 1", "373," },
        { "set the itemDel 1", "375," },
        { "set the itemDel to", "372," },
    };
    ExpectParseErrors(kParse, std::size(kParse));
}

// Exact seconds are expected only where the input carries its own zone or is already a number.
// Texts without a zone are compared with other date forms, or with a second conversion to seconds,
// so the expected values hold in any time zone.
TEST(QVConvertStatement, ConvertsBetweenForms)
{
    // 10:30 at +0100 is 9:30 UTC, which is 1704187800. The last of the dateitems is the weekday
    // counted from Sunday as 1; it is worked out anew, so month 13 of 2024 becomes January 2025
    // and the given weekday 1 becomes 5, a Thursday. Two-digit years up to 34 fall in the 2000s,
    // while 35 means 1935 and is left unconverted. In the twelveHourTime row the property must be
    // set back after the convert, or the time would read 1:05:00 PM.
    const ScriptCase kCases[] = {
        // Forms that do not depend on the local time zone.
        { "put \"Tue, 2 Jan 2024 10:30:00 +0100\" into d\nconvert d to seconds\nreturn d",
            "1704187800" },
        { "put \"Tue, 2 Jan 2024 10:30:00 +0100\" into d\n"
          "convert d from internet date to seconds\nreturn d",
            "1704187800" },
        { "put 1704187800 into d\nconvert d to seconds\nreturn d", "1704187800" },
        { "put \"Tue, 2 Jan 2024 10:30:00 +0100\" into d[\"k\"]\nconvert d[\"k\"] to seconds\n"
          "return d[\"k\"]",
            "1704187800" },
        { "put 0 into d\nconvert d from seconds to seconds\nreturn d", "0" },
        { "put 2.6 into d\nconvert d from seconds to seconds\nreturn d", "3" },
        { "put \"2024,1,2,10,30,0,3\" into d\nconvert d to dateitems\nreturn d",
            "2024,1,2,10,30,0,3" },
        { "put \"2024,13,2,0,0,0,1\" into d\nconvert d to dateitems\nreturn d",
            "2025,1,2,0,0,0,5" },
        { "put \"1/2/2024 10:30:00 AM\" into d\n"
          "convert d from short date and long time to dateitems\nreturn d",
            "2024,1,2,10,30,0,3" },
        { "put \"1/2/2024 12:30 PM\" into d\nconvert d to dateitems\nreturn d",
            "2024,1,2,12,30,0,3" },
        { "put \"12:00 AM 1/2/2024\" into d\nconvert d to dateitems\nreturn d",
            "2024,1,2,0,0,0,3" },
        { "put \"1/2/34\" into d\nconvert d to dateitems\nreturn d", "2034,1,2,0,0,0,2" },
        // Moments before 1970 are outside the calendar functions' range.
        { "put \"1/2/35\" into d\nconvert d to dateitems\nreturn d", "1/2/35" },
        { "put \"January 2, 2024\" into d\nconvert d to short date\nreturn d", "1/2/24" },
        { "put \"1/2/2024\" into d\nconvert d to long english date\nreturn d",
            "Tuesday, January 2, 2024" },
        { "put \"1/2/2024\" into d\nconvert d to abbreviated date\nreturn d", "Tue, Jan 2, 2024" },
        { "put \"1/2/2024 13:05\" into d\nconvert d to long time\nreturn d", "1:05:00 PM" },
        { "set the twelveHourTime to false\nput \"1/2/2024 1:05 PM\" into d\n"
          "convert d to long time\nset the twelveHourTime to true\nreturn d",
            "13:05:00" },
        { "put \"1/2/2024 13:05\" into d\nconvert d to short date and short time\nreturn d",
            "1/2/24 1:05 PM" },
        // A date and a time come in either order.
        { "put \"10:30 AM 1/2/2024\" into a\nput \"1/2/2024 10:30 AM\" into b\n"
          "convert a to seconds\nconvert b to seconds\nreturn a = b",
            "true" },
        // The expression form leaves the converted text in "it".
        { "convert \"2024,1,2,0,0,0,3\" to short date\nreturn it", "1/2/24" },
        // Success empties "the result".
        { "put \"1/2/2024\" into d\nconvert d to seconds", "" },
    };
    ExpectResults(kCases, std::size(kCases));
}

TEST(QVConvertStatement, InvalidDatesStayAndSayWhy)
{
    // The bare numbers lie before and beyond the range of seconds that convert takes. The others
    // are no date at all, a valid date with a word left over, an hour that does not go with PM, a
    // day that February lacks, and empty text.
    const char* const kInvalid[]
        = { "nonsense", "-1", "32535244800", "1/2/2024 10:30 AM x", "13:00 PM", "2/30/2024", "" };
    for (const char* text : kInvalid) {
        // The script runs twice because one run shows one value: without a return it yields "the
        // result", and with "return d" it yields the container, which must be unchanged.
        std::string convert = std::string("put \"") + text + "\" into d\nconvert d to seconds";
        ScriptOutcome outcome = RunFunctionBody(convert);
        ASSERT_TRUE(outcome.compiled) << outcome.text;
        // An invalid date is not an execution error; the script goes on and has to look at "the
        // result" itself.
        EXPECT_EQ(outcome.status, kQVExecStatusNormal) << text << "\n" << ExecutionErrorText();
        EXPECT_EQ(outcome.text, "invalid date") << text;
        outcome = RunFunctionBody(convert + "\nreturn d");
        EXPECT_EQ(outcome.text, text);
    }
    // 60 and 61 are a length word followed by nothing or by an unknown word, 58 is an "and" with
    // no form before it, and 62 is a missing "to", with or without a "from" clause.
    const ScriptCase kParse[] = {
        { "convert d to english", "60," },
        { "convert d to english frog", "61," },
        { "convert d to and date", "58," },
        { "convert d date", "62," },
        { "convert d from date seconds", "62," },
    };
    ExpectParseErrors(kParse, std::size(kParse));
}

// A time alone counts as a date. "-1", empty text and "2/30/2024" are also refused by convert, so
// the test and the command have to agree on them.
TEST(QVConvertStatement, IsADate)
{
    const ScriptCase kCases[] = {
        { "return \"1/2/2024\" is a date", "true" },
        { "return \"Tue, 2 Jan 2024 10:30:00 +0100\" is a date", "true" },
        { "return \"10:30 AM\" is a date", "true" },
        { "return \"frog\" is a date", "false" },
        { "return \"-1\" is not a date", "true" },
        { "return \"\" is a date", "false" },
        { "return \"2/30/2024\" is a date", "false" },
    };
    ExpectResults(kCases, std::size(kCases));
}

TEST(QVSortStatement, SortsLinesAndItems)
{
    // The mod 3 keys of 3,6,1,4 are 0,0,1,1. Ascending leaves the list alone, and descending gives
    // 1,4,3,6; reversing an ascending result would wrongly give 4,1,6,3. A numeric key is the
    // number an item starts with, after any spaces, so "3 apples" sorts as 3. Without "numeric"
    // the items compare as text, which puts 10 before 2. With caseSensitive on, capitals come
    // before small letters.
    const ScriptCase kCases[] = {
        { "put \"c\" & cr & \"a\" & cr & \"b\" into t\nsort t\nreturn t", "a\nb\nc" },
        { "put \"c\" & cr & \"a\" & cr & \"b\" into t\nsort lines of t descending\nreturn t",
            "c\nb\na" },
        { "put \"c,a,b\" into t\nsort items of t\nreturn t", "a,b,c" },
        // A trailing empty line stays last.
        { "put \"b\" & cr & \"a\" & cr into t\nsort t\nreturn t", "a\nb\n" },
        { "put empty into t\nsort t\nreturn t", "" },
        // Numbers; keys that are no numbers come first, in their input order.
        { "put \"10,9,,x,2\" into t\nsort items of t numeric\nreturn t", ",x,2,9,10" },
        { "put \"3 apples,  -1.5 pears,2\" into t\nsort items of t numeric\nreturn t",
            "  -1.5 pears,2,3 apples" },
        { "put \"10,9,2\" into t\nsort items of t\nreturn t", "10,2,9" },
        // Caseless by default: equal keys keep their order, in both directions.
        { "put \"b,Apple,apple,a\" into t\nsort items of t\nreturn t", "a,Apple,apple,b" },
        { "put \"b,Apple,apple,a\" into t\nsort items of t descending\nreturn t",
            "b,Apple,apple,a" },
        { "set the caseSensitive to true\nput \"b,apple,Apple,a\" into t\n"
          "sort items of t\nreturn t",
            "Apple,a,apple,b" },
        { "put \"3,6,1,4\" into t\nsort items of t numeric by each mod 3\nreturn t", "3,6,1,4" },
        { "put \"3,6,1,4\" into t\nsort items of t descending numeric by each mod 3\nreturn t",
            "1,4,3,6" },
        // A key that fails is the item itself.
        { "put \"b,a,c\" into t\nsort items of t by 1 / 0\nreturn t", "a,b,c" },
        { "put \"1/3/2024,x,1/2/2024\" into t\nsort items of t dateTime\nreturn t",
            "x,1/2/2024,1/3/2024" },
        { "put \"b,a,c\" into t\nsort items of t international\nreturn t", "a,b,c" },
        { "put \"b,a,c\" into t\nsort items of t binary\nreturn t", "a,b,c" },
        { "put \"b;a\" into x[1]\nset the itemDel to \";\"\nsort items of x[1]\nreturn x[1]",
            "a;b" },
    };
    ExpectResults(kCases, std::size(kCases));
}

TEST(QVSortStatement, Failures)
{
    // With an empty delimiter there is nothing to split the items at, so the sort fails when run.
    ExpectExecutionError("set the itemDel to empty\nput \"a\" into t\nsort items of t", "551,");
    // No stack to sort the cards of.
    ExpectExecutionError("sort by 1", "551,");
    ExpectExecutionError("sort cards", "551,");
    // 385 means that no container was named, 384 that none follows "of", and 383 that no key
    // follows "by".
    const ScriptCase kParse[] = {
        { "sort", "385," },
        { "sort descending", "385," },
        { "sort lines of", "384," },
        { "put 1 into t\nsort t by", "383," },
    };
    ExpectParseErrors(kParse, std::size(kParse));
}

TEST(QVFindStatement, FailuresKeepTheirStatus)
{
    // Without a stack to search, find and the stack-wide mark forms fail,
    // and they end with the error status rather than a forced success.
    ExpectExecutionError("find \"x\"", "1000,");
    ExpectExecutionError("find whole \"x\"", "1000,");
    ExpectExecutionError("mark cards where true", "1000,");
    ExpectExecutionError("unmark all cards", "1000,");
    ExpectExecutionError("mark cards by finding \"x\"", "1000,");
    // A card chunk names no object until chunks resolve through the object tree.
    ExpectExecutionError("mark card 1", "77,");
    // Both statements parse but fail when run, each with its own code.
    ExpectExecutionError("include \"file.txt\"", "732,");
    ExpectExecutionError("require \"file.txt\"", "735,");
    // An empty text does not search.
    ScriptOutcome outcome = RunFunctionBody("find empty");
    EXPECT_EQ(outcome.status, kQVExecStatusNormal) << ExecutionErrorText();
    // With no stack loaded, a real search would end in error 1000, so this result shows that empty
    // text is answered before any search begins.
    EXPECT_EQ(outcome.text, "not found");
}

TEST(QVFindStatement, ParseErrors)
{
    // The mark codes follow the parse: 232 until "cards" is read, 231 when no clause follows it,
    // 235 for an unknown clause, 233 for "by" without "finding", 234 for no text to find and 230
    // for no condition. For resolve, 534 is an object other than an image and 535 an incomplete
    // "relative to".
    const ScriptCase kCases[] = {
        { "find", "132," },
        { "find \"x\" in", "130," },
        { "mark", "232," },
        { "mark all", "232," },
        { "mark all frogs", "232," },
        { "mark cards", "231," },
        { "mark cards frogs", "235," },
        { "mark cards by seeking", "233," },
        { "mark cards by finding", "234," },
        { "mark cards where", "230," },
        { "resolve button 1", "534," },
        { "resolve image 1", "535," },
        { "resolve image 1 relative", "535," },
        { "include", "514," },
    };
    ExpectParseErrors(kCases, std::size(kCases));
}

TEST(QVDeleteStatement, DeletesVariablesAndElements)
{
    // Deleting an element removes just its key, with or without the word "variable". After a whole
    // variable is deleted its name still reads, as empty and not as an array.
    const ScriptCase kCases[] = {
        { "put 1 into a[1]\nput 2 into a[2]\ndelete variable a[1]\n"
          "return (1 is among the keys of a) & (2 is among the keys of a)",
            "falsetrue" },
        { "put 1 into a[1]\nput 2 into a[2]\ndelete a[2]\nreturn 2 is among the keys of a",
            "false" },
        { "put 1 into a[1]\ndelete local a\nreturn a is an array", "false" },
        { "put \"text\" into t\ndelete t\nreturn t", "" },
    };
    ExpectResults(kCases, std::size(kCases));
    // The unknown name is caught while parsing, before anything runs.
    const ScriptCase kParse[] = { { "delete variable nowhere", "78," } };
    ExpectParseErrors(kParse, std::size(kParse));
}
