// Tests of chunk expressions: the parse of the chunk grammar, and reading,
// putting into, deleting and counting every text unit and range form.

#include "CommandTestSupport.h"
#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVChunk.h"
#include "QVChunkMark.h"
#include "QVScriptErrorList.h"

#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVExecContext.h"
#include "QVSystemServices.h"

#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

// A script expression for a text: quoted pieces joined by the constants for
// line feeds, tabs and quotes.
std::string Literal(const std::string& text)
{
    // Each special character closes the quoted piece, joins a constant and opens a new piece: a,
    // line feed, b becomes ("a" & return & "b"). An empty text gives (""). The parentheses keep
    // the joined pieces one operand.
    std::string out = "(\"";
    for (char unit : text) {
        if (unit == '\n')
            out += "\" & return & \"";
        else if (unit == '\t')
            out += "\" & tab & \"";
        else if (unit == '"')
            out += "\" & quote & \"";
        else
            out += unit;
    }
    return out + "\")";
}

// A row is checked one of two ways. With a dump of "-" the errors must match in full, order
// included; with another dump the errors are not compared, just printed if the parse fails.
struct ParseCase {
    const char* text;
    const char* dump; // "-" when the parse fails
    const char* errors; // the parse error lines, "code,line,column[,hint]"
};

} // namespace

TEST(QVChunkParse, ChunkTextsParseToTheirParts)
{
    const ParseCase kCases[] = {
        { "line 2 of x", "(chunk line 2 of (var x))", "" },
        { "word 1 of line 2 of field 3", "(chunk word 1 line 2 field 3)", "" },
        { "the last char of x", "(chunk last char of (var x))", "" },
        { "item 2 to 4 of x", "(chunk item 2 to 4 of (var x))", "" },
        { "line x+1 of y", "(chunk line (+ (var x) 1) of (var y))", "" },
        // After an object word the expression is one factor.
        { "field x+1", "(+ (chunk field (var x)) 1)", "" },
        { "char -1 of \"abc\"", "(chunk char (- 1) of \"abc\")", "" },
        { "card field 3", "(chunk card field 3)", "" },
        { "bkgnd button 1", "(chunk background button 1)", "" },
        { "card 3", "(chunk card 3)", "" },
        { "card id 1003", "(chunk card id 1003)", "" },
        // Any property word marks the id form.
        { "card name 1003", "(chunk card id 1003)", "" },
        { "stack x of stack y", "(chunk stack (var x) stack (var y))", "" },
        { "group 1 of group 2", "(chunk group 1 group 2)", "" },
        { "field 1 of me", "(chunk field 1 of me)", "" },
        { "this me", "(chunk of this me)", "" },
        { "button 1 of the owner of field 1", "(chunk button 1 of owner (chunk field 1))", "" },
        { "field 1 of the selectedobject", "(chunk field 1 of source 20 function 200)", "" },
        // After a text part, "the" starts the source factor.
        { "char 2 of the date", "(chunk char 2 of (function date))", "" },
        { "first line to 3 of x", "-", "39,1,7,to\n109,1,7,to" },
        { "line 2 of word 1 of field 3", "-", "37,1,8,word\n109,1,8,word" },
        { "line 1 of line 2 of x", "-", "37,1,8,line\n109,1,8,line" },
        { "line 2", "-", "41,1,1\n109,1,1" },
        { "line 1 of", "-", "41,1,6\n109,1,6" },
        { "line 1 of field 1 into", "(chunk line 1 field 1)", "" },
        { "line of x", "-", "117,1,1\n43,1,1\n109,1,1" },
        { "line 1 to of x", "-", "117,1,8\n42,1,8\n109,1,8" },
        { "button 1 of the owner", "-", "41,1,13\n290,1,13\n109,1,13" },
    };
    for (const ParseCase& test : kCases) {
        ExpressionResult result = ParseExpressionText(test.text);
        if (std::string(test.dump) == "-") {
            EXPECT_FALSE(result.parsed) << test.text << " gave " << result.dump;
            EXPECT_EQ(result.errors, test.errors) << test.text;
        } else {
            // Success does not mean that the whole text was used. The row that ends in "into"
            // passes with the chunk in front of that word, which is left for whoever parses next.
            EXPECT_TRUE(result.parsed) << test.text << "\n" << result.errors;
            EXPECT_EQ(result.dump, test.dump) << test.text;
        }
        // The error list is shared between parses, and failing rows leave their lines in it.
        // Without this the next row would be compared against old errors too.
        QVParseErrors().Clear();
    }
}

namespace {

// One text and chunk with the results of three separate runs. Each run starts from the original
// text, so the deleted column never builds on the put column.
struct UnitCase {
    const char* text;
    const char* item_delimiter; // null for the default
    const char* chunk; // written before "of x"
    const char* read;
    const char* put; // x after putting "Z" into the chunk
    const char* deleted; // x after deleting the chunk
};

// Runs the body after putting the text into x (and setting the item
// delimiter), and returns what it returns.
std::string RunOnText(const UnitCase& test, const std::string& body)
{
    // The setup becomes part of the body, ahead of the statements under test, so the delimiter and
    // x are in place in the same call that uses them.
    std::string prelude;
    if (test.item_delimiter != nullptr)
        prelude += std::string("set the itemDelimiter to \"") + test.item_delimiter + "\"\n";
    prelude += "put " + Literal(test.text) + " into x\n";
    ScriptOutcome outcome = RunFunctionBody(prelude + body);
    // These are EXPECT checks because ASSERT can't be used in a function that returns a value.
    // After a failed compile the returned text is the parse errors, so the caller's comparison
    // fails as well.
    EXPECT_TRUE(outcome.compiled) << body << "\n" << outcome.text;
    EXPECT_EQ(outcome.status, kQVExecStatusNormal) << body << "\n" << ExecutionErrorText();
    return outcome.text;
}

} // namespace

TEST(QVChunkUnits, ReadPutAndDeleteEveryUnitAndRangeForm)
{
    // Deleting a line or item also removes one delimiter, the one after it for the first unit and
    // the one before it for the last: both lines of "a\nb" leave the other without a line feed.
    // With "a,,b" deleting item 3 gives "a,", since the other comma belongs to the empty item 2.
    // Tokens and sentences leave the space around them, hence the two spaces in "put  into y".
    const UnitCase kCases[] = {
        // Lines: the whole rule takes one adjacent delimiter.
        { "a\nb", nullptr, "line 2", "b", "a\nZ", "a" },
        { "a\nb", nullptr, "line 1", "a", "Z\nb", "b" },
        { "a\nb\nc", nullptr, "line -1", "c", "a\nb\nZ", "a\nb" },
        { "a\nb\nc", nullptr, "line 2 to 3", "b\nc", "a\nZ", "a" },
        { "a\nb\nc", nullptr, "line -2 to -1", "b\nc", "a\nZ", "a" },
        // Past the end: padding before the chunk; nothing to delete.
        { "a\nb", nullptr, "line 5", "", "a\nb\n\n\nZ", "a\nb" },
        // An empty range sits where its first line would begin.
        { "a\nb\nc", nullptr, "line 3 to 2", "", "a\nb\nZc", "a\nb\nc" },
        // ... also inside a coarser part, where the text around it stays.
        { "a,b\nc,d", nullptr, "item 2 to 1 of line 2", "", "a,b\nc,Zd", "a,b\nc,d" },
        { "a,b\nc,d", nullptr, "item 3 to 2 of line 2", "", "a,b\nc,dZ", "a,b\nc,d" },
        { "a b\nc d", nullptr, "word 2 to 1 of line 2", "", "a b\nc Zd", "a b\nc d" },
        // Items, empty ones, padding and delimiters of more than one character.
        { "a,,b", nullptr, "item 2", "", "a,Z,b", "a,b" },
        { "a,,b", nullptr, "item 3", "b", "a,,Z", "a," },
        { "a,b", nullptr, "item 4", "", "a,b,,Z", "a,b" },
        { "a,b,c", nullptr, "item -2", "b", "a,Z,c", "a,c" },
        { "a::b", "::", "item 2", "b", "a::Z", "a" },
        { "a::b::c", "::", "item 1 to 2", "a::b", "Z::c", "c" },
        { "", nullptr, "item 2", "", ",Z", "" },
        // Ordinals.
        { "a,b,c", nullptr, "the first item", "a", "Z,b,c", "b,c" },
        { "a,b,c", nullptr, "the third item", "c", "a,b,Z", "a,b" },
        { "a,b,c", nullptr, "the last item", "c", "a,b,Z", "a,b" },
        { "a,b,c,d", nullptr, "the middle item", "c", "a,b,Z,d", "a,b,d" },
        { "", nullptr, "the last item", "", "Z", "" },
        // Paragraphs end at a line feed.
        { "a\nb", nullptr, "paragraph 2", "b", "a\nZ", "a" },
        // Words: the whole rule takes the adjacent white space.
        { "  one   two  ", nullptr, "word 1", "one", "  Z   two  ", "  two  " },
        { "  one   two  ", nullptr, "word 2", "two", "  one   Z  ", "  one" },
        { "one two three", nullptr, "word 2 to 3", "two three", "one Z", "one" },
        { "one two three", nullptr, "word -1", "three", "one two Z", "one two" },
        { "\"a b\" c", nullptr, "word 1", "\"a b\"", "Z c", "c" },
        { "alone", nullptr, "word 2", "", "aloneZ", "alone" },
        // Characters, code points, code units and bytes.
        { "abcdef", nullptr, "char 2 to 4", "bcd", "aZef", "aef" },
        { "abcdef", nullptr, "char -2", "e", "abcdZf", "abcdf" },
        { "abcd", nullptr, "the middle char", "c", "abZd", "abd" },
        { "abc", nullptr, "char 5", "", "abcZ", "abc" },
        { "abc", nullptr, "char 3 to 2", "", "abZc", "abc" },
        { "abc", nullptr, "codepoint 2", "b", "aZc", "ac" },
        { "abc", nullptr, "codeunit 2 to 3", "bc", "aZ", "a" },
        { "abc", nullptr, "byte 2", "b", "aZc", "ac" },
        // Tokens are the script's own.
        { "put x into y", nullptr, "token 2", "x", "put Z into y", "put  into y" },
        { "put x into y", nullptr, "token 2 to 3", "x into", "put Z y", "put  y" },
        // Sentences and true words follow the locale's breaks.
        { "Hi there. How are you?", nullptr, "sentence 2", "How are you?",
            "Hi there. Z", "Hi there. " },
        { "one, two", nullptr, "trueword 2", "two", "one, Z", "one, " },
        // Parts narrow coarsest first.
        { "ab\ncd", nullptr, "the first char of line 2", "c", "ab\nZd", "ab\nd" },
        { "one two\nthree four five", nullptr, "word 2 of line 2", "four",
            "one two\nthree Z five", "one two\nthree five" },
        { "a b,c d", nullptr, "word 1 of item 2", "c", "a b,Z d", "a b,d" },
    };
    for (const UnitCase& test : kCases) {
        std::string chunk = std::string(test.chunk) + " of x";
        // Three calls and not one script, so that the put can't disturb the text that the read or
        // the delete works on.
        EXPECT_EQ(RunOnText(test, "return " + chunk), test.read) << test.text << " / " << chunk;
        EXPECT_EQ(RunOnText(test, "put \"Z\" into " + chunk + "\nreturn x"), test.put)
            << test.text << " / put into " << chunk;
        EXPECT_EQ(RunOnText(test, "delete " + chunk + "\nreturn x"), test.deleted)
            << test.text << " / delete " << chunk;
    }
}

TEST(QVChunkUnits, CountsOfTextUnitsAndElements)
{
    // A line feed at the end closes the last line and opens no new one, so "a\nb\n" has 2 lines,
    // while an empty item between two commas does count. A value that is no array has 0 elements
    // and raises no error. In the last row the source is x alone: its 2 words are counted first
    // and 1 is added, giving 3.
    const ScriptCase kCases[] = {
        { "return the number of words of \"one two  three\"", "3" },
        { "return the number of words of \"  \"", "0" },
        { "return the number of lines of (\"a\" & return & \"b\" & return)", "2" },
        { "return the number of items of \"a,b,,c\"", "4" },
        { "return the number of items of empty", "0" },
        { "return the number of chars of \"abc\"", "3" },
        { "return the number of bytes of \"abcd\"", "4" },
        { "return the number of tokens of \"put x into y\"", "4" },
        { "return the number of codepoints of \"ab\"", "2" },
        { "return the number of words in line 2 of (\"a\" & return & \"b c\")", "2" },
        { "put 1 into a[1]\nput 2 into a[2]\nreturn the number of elements of a", "2" },
        { "put 1 into a\nreturn the number of elements of a", "0" },
        { "set the itemDelimiter to \"::\"\nreturn the number of items of \"a::b::c\"", "3" },
        { "put \"a b\" into x\nreturn the number of words of x + 1", "3" },
    };
    ExpectResults(kCases, std::size(kCases));
    // A count of a text unit needs a chunk to count in.
    const ScriptCase kParse[] = {
        { "return the number of lines", "297," },
        { "return the number of lines x", "297," },
    };
    ExpectParseErrors(kParse, std::size(kParse));
}

TEST(QVChunkUnits, ChunksInsideExpressions)
{
    // With x at 1, "char x+1" takes the addition into the index and reads char 2. The source is
    // one factor, so item 1 of "3,4" is read first and 3 + 1 gives 4. Putting after or before
    // keeps the chunk and adds at its edge, with padding where the item is missing: item 3 of "a"
    // gives "a,,Z". A change to y must not show in x, though y was set from x.
    const ScriptCase kCases[] = {
        // A chunk of a literal after a concatenation.
        { "return \"x\" && item 1 of \"a,b\"", "x a" },
        { "put \"x\" && item 1 of \"a,b\" into y\nreturn y", "x a" },
        // The expression after a text unit runs on; after an object unit it is one factor.
        { "put 1 into x\nreturn char x+1 of \"abc\"", "b" },
        { "return item 1 of \"3,4\" + 1", "4" },
        { "put \"a,b\" into x\nput x into y\nput \"Z\" into item 2 of y\nreturn x & \"/\" & y",
            "a,b/a,Z" },
        { "put \"a,b\" into x[1]\nput \"Z\" into item 2 of x[1]\nreturn x[1]", "a,Z" },
        { "put \"abc\" into x\nput \"Z\" after x\nput \"Y\" before x\nreturn x", "YabcZ" },
        // After a line: at its end, before its delimiter; before it: at its start.
        { "put \"a,b\" into x\nput \"Z\" after item 1 of x\nreturn x", "aZ,b" },
        { "put \"a,b\" into x\nput \"Z\" before item 2 of x\nreturn x", "a,Zb" },
        { "put \"a\" into x\nput \"Z\" after item 3 of x\nreturn x", "a,,Z" },
        { "put \"one two\" into x\nput \"Z\" before word 2 of x\nreturn x", "one Ztwo" },
    };
    ExpectResults(kCases, std::size(kCases));
}

TEST(QVChunkUnits, FailuresLeaveTheContainerUnchanged)
{
    // The code tells which part failed: 71 for a bad start of a range and 70 for a bad end, 94 for
    // reading an element of a text and 97 for putting into one. The three rows with 77 address
    // fields, buttons or cards and not variables.
    const ScriptCase kErrors[] = {
        { "put \"a,b\" into x\nreturn char \"q\" of x", "71," },
        { "put \"a,b\" into x\nreturn char 1 to \"q\" of x", "70," },
        { "put \"a,b\" into x\nreturn element 1 of x", "94," },
        { "put \"a,b\" into x\nput 1 into element 1 of x", "97," },
        { "return line 1 of field 1", "77," },
        { "put 1 into line 1 of button 1", "77," },
        { "put \"a\" into x\ndelete char 1 of x and button 1", "640," },
        { "return the number of cards", "77," },
    };
    // A failed ASSERT inside the helper leaves just the helper, so one row that does not compile
    // does not hide the rows after it.
    for (const ScriptCase& test : kErrors) ExpectExecutionError(test.body, test.expected);
    const ScriptCase kKept[] = {
        { "put \"a,b\" into x\nput \"Z\" into char \"q\" of x\nreturn x", "a,b" },
        { "put \"a,b\" into x\ndelete item \"q\" of x\nreturn x", "a,b" },
    };
    for (const ScriptCase& test : kKept) {
        // The error is caught inside the script so that the function can go on and return x as the
        // failed statement left it. The return within the case itself is reached when no error is
        // thrown.
        std::string body = std::string("try\n") + test.body + "\ncatch e\nend try\nreturn x";
        ScriptOutcome outcome = RunFunctionBody(body);
        ASSERT_TRUE(outcome.compiled) << outcome.text;
        EXPECT_EQ(outcome.text, test.expected) << test.body;
    }
}

TEST(QVChunkUnits, DestinationParseErrors)
{
    // Destinations go through their own parse, so the codes for a missing source, a bad ordinal
    // range and two parts of the same unit are tested again here. The last row has a literal as
    // its source, which can't be put into.
    const ScriptCase kCases[] = {
        { "put 1 into line 2 of", "41," },
        { "put 1 into line 2 of the", "41," },
        { "put 1 into first line to 3 of x", "39," },
        { "put 1 into line 1 of line 2 of x", "37," },
        { "put 1 into line 1 of 2", "35," },
    };
    ExpectParseErrors(kCases, std::size(kCases));
    // With this global set, putting into an undeclared name is a parse error instead of making a
    // new variable. The table above has to run before it, as its rows use x without declaring it.
    QVExplicitVariablesFlag = 1;
    const ScriptCase kExplicit[] = { { "put 1 into line 2 of undeclared", "44," } };
    ExpectParseErrors(kExplicit, std::size(kExplicit));
    // The helper records its failures and returns, so this reset is reached even when the row
    // fails. Later tests put into undeclared names and would not compile with the flag left on.
    QVExplicitVariablesFlag = 0;
}

TEST(QVChunkUnits, FinestUnitAndPredicates)
{
    // The first row expects the item and not the word, although reading narrows to the item before
    // the word, so the result can't be used as the order of narrowing. A chunk that is an object
    // alone reports 0 and is no text chunk.
    struct {
        const char* text;
        uint32_t finest;
        bool text_chunk;
        bool line_chunk;
    } kCases[] = {
        { "word 2 of item 3 of x", kQVEngineChunkItem, true, false },
        { "char 1 of word 2 of x", kQVEngineChunkCharacter, true, false },
        { "line 2 of x", kQVEngineChunkLine, true, true },
        { "byte 2 of x", kQVEngineChunkByte, true, false },
        { "field 1", 0, false, false },
    };
    for (const auto& test : kCases) {
        // Declared in this order, the text is destroyed last, after the chunk and the handler
        // point that were built on it.
        TestString text(test.text);
        TestHandlerPoint handler(text.Get());
        QVChunk chunk(kQVChunkDestination);
        ASSERT_EQ(chunk.Parse(handler.Point(), kQVParseFormPlain), kQVParseNormal)
            << test.text << ParseErrorText();
        EXPECT_EQ(chunk.GetFinestUnit(), test.finest) << test.text;
        EXPECT_EQ(chunk.IsTextChunk(), test.text_chunk) << test.text;
        EXPECT_EQ(chunk.IsLineChunk(), test.line_chunk) << test.text;
        EXPECT_FALSE(chunk.IsPlainVariable()) << test.text;
        // A destination binds the name after "of" as a variable.
        if (std::string(test.text).find(" of x") != std::string::npos) {
            EXPECT_EQ(chunk.GetSource(), kQVChunkSourceVariable) << test.text;
            EXPECT_TRUE(chunk.IsVariableTextChunk()) << test.text;
        }
    }
    // A bare name has no chunk part. It is the counterpart of the rows above, which have parts and
    // must not pass as a plain variable.
    TestString text("x");
    TestHandlerPoint handler(text.Get());
    QVChunk chunk(kQVChunkDestination);
    ASSERT_EQ(chunk.Parse(handler.Point(), kQVParseFormPlain), kQVParseNormal);
    EXPECT_TRUE(chunk.IsPlainVariable());
    EXPECT_EQ(chunk.GetSource(), kQVChunkSourceVariable);
}

TEST(QVChunkUnits, AnyPicksAUnitOfTheText)
{
    QVUtilRandomSeed();
    // The pick is random, so a round can check just that the result is one of the three lines.
    // Repeating it gives a wrong bound, such as an index past the last line, more chances to show.
    for (int round = 0; round < 20; round++) {
        ScriptOutcome outcome = RunFunctionBody("return any line of (\"a\" & return & \"b\" & return & \"c\")");
        ASSERT_EQ(outcome.status, kQVExecStatusNormal) << ExecutionErrorText();
        EXPECT_TRUE(outcome.text == "a" || outcome.text == "b" || outcome.text == "c") << outcome.text;
    }
    // An empty text has no unit to pick from. The result must be empty with a normal status, not
    // an error.
    ScriptOutcome outcome = RunFunctionBody("return any char of empty");
    EXPECT_EQ(outcome.status, kQVExecStatusNormal);
    EXPECT_EQ(outcome.text, "");
}

TEST(QVChunkUnits, StandardErrorLines)
{
    // gtest allows one capture of standard error at a time, so each capture is read, which also
    // ends it, before the next one starts.
    testing::internal::CaptureStderr();
    ExpressionResult result = ParseExpressionText("document 1 of x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QVChunk: ERROR bad chunk type 33\n");
    // Parsing goes on past the unplaceable part.
    EXPECT_TRUE(result.parsed) << result.errors;
    QVParseErrors().Clear();

    testing::internal::CaptureStderr();
    ScriptOutcome outcome = RunFunctionBody("put \"a,b\" into x\nreturn the next item of x");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QVChunk: ERROR bad extents\n");
    EXPECT_EQ(outcome.status, kQVExecStatusError);
    // A body that fails to compile has the error status too, so it is the code here that shows the
    // script ran and failed on the chunk.
    EXPECT_EQ(ExecutionErrorText().rfind("810,", 0), 0u) << ExecutionErrorText();
}

namespace {

// A field's text for one card, with the replacements it was asked for.
class FakeField : public QVChunkFieldText {
public:
    explicit FakeField(const char* text)
        : m_text(text)
    {
    }
    // The text is held as UTF-8 and its size is a count of bytes. The cases use ASCII, where that
    // equals the count of characters.
    uint32_t GetLength(uint32_t part_id) override
    {
        m_partId = part_id;
        return static_cast<uint32_t>(m_text.size());
    }
    bool ReplaceParagraphs(uint32_t part_id, uint32_t start, uint32_t finish, QVStringRef text) override
    {
        m_partId = part_id;
        // std::string::replace throws when the start lies past the end, so both offsets are cut to
        // the size; an insertion at the end then becomes an append. The finish must not lie before
        // the start, because the unsigned difference would wrap and the rest of the text would be
        // replaced.
        if (start > m_text.size()) start = static_cast<uint32_t>(m_text.size());
        if (finish > m_text.size()) finish = static_cast<uint32_t>(m_text.size());
        m_text.replace(start, finish - start, StringToUtf8(text));
        m_replacements++;
        return true;
    }

    std::string m_text;
    // Set by both methods, so it holds the part id of the latest call, whichever that was.
    uint32_t m_partId { 0 };
    // Counts calls and not changed characters, which lets a test tell one write of two delimiters
    // from two writes.
    int m_replacements { 0 };
};

} // namespace

TEST(QVChunkFieldMark, PaddingReachesTheFieldBeforeTheChunk)
{
    QVExecContext context;
    struct {
        const char* field;
        uint32_t unit;
        int32_t index;
        const char* after; // the field's text afterwards
        uint32_t start;
        uint32_t finish;
    } kCases[] = {
        // Line 4 of two lines: two line delimiters are appended first.
        { "a\nb", kQVEngineChunkLine, 4, "a\nb\n\n", 5, 5 },
        { "a,b", kQVEngineChunkItem, 3, "a,b,", 4, 4 },
        // A chunk inside the text changes nothing.
        { "a\nb", kQVEngineChunkLine, 2, "a\nb", 2, 3 },
    };
    for (const auto& test : kCases) {
        FakeField field(test.field);
        // The mark is computed on a separate string with the same content as the field. Padding
        // added there does not touch the field until the mark is applied, and the offsets fit both
        // just because the two texts start out equal.
        TestString text(test.field);
        QVMarkedText mark;
        mark.Reset(QVValueRetain(text.Get()));
        ASSERT_TRUE(QVChunkMarkRange(context, test.unit, test.index, test.index, kQVChunkMarkFill, mark));
        uint32_t start = 0;
        uint32_t finish = 0;
        // The 7 is a part id with no meaning of its own; the check below shows that it is handed
        // on to the field.
        ASSERT_TRUE(QVChunkApplyFieldMark(context, field, 7, mark, start, finish));
        EXPECT_EQ(field.m_text, test.after) << test.field << " " << test.index;
        EXPECT_EQ(start, test.start) << test.field << " " << test.index;
        EXPECT_EQ(finish, test.finish) << test.field << " " << test.index;
        EXPECT_EQ(field.m_replacements, mark.added > 0 ? 1 : 0);
        if (mark.added > 0) {
            EXPECT_EQ(field.m_partId, 7u);
        }
    }
}

TEST(QVChunkUrl, ChunksOfAFileUrl)
{
    ASSERT_TRUE(QVServicesInitialize());
    // mkstemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal. It also creates and opens the file; the descriptor is closed
    // because the scripts reach the file by its URL.
    char path_template[] = "/tmp/qv-chunk-url-XXXXXX";
    int descriptor = mkstemp(path_template);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    std::string prelude = std::string("put \"file:") + path_template + "\" into u\n";
    // The rows depend on their order. Each runs as a new script, and the file alone carries the
    // text from one to the next: "a,b,c", "a,Z,c", "a,Z,c!", then "a,Z,c!,,y". Item 5 needs four
    // commas and two are there, so two are added, and the last row counts 5 items.
    const ScriptCase kCases[] = {
        { "put \"a,b,c\" into url u\nreturn url u", "a,b,c" },
        { "return item 2 of url u", "b" },
        { "put \"Z\" into item 2 of url u\nreturn url u", "a,Z,c" },
        { "put \"!\" after url u\nreturn url u", "a,Z,c!" },
        { "put \"y\" into item 5 of url u\nreturn url u", "a,Z,c!,,y" },
        { "return the number of items of url u", "5" },
    };
    for (const ScriptCase& test : kCases) {
        ScriptOutcome outcome = RunFunctionBody(test.body, prelude.c_str());
        ASSERT_TRUE(outcome.compiled) << test.body << "\n" << outcome.text;
        EXPECT_EQ(outcome.status, kQVExecStatusNormal) << test.body << "\n" << ExecutionErrorText();
        EXPECT_EQ(outcome.text, test.expected) << test.body;
    }
    remove(path_template);
}

TEST(QVChunkElements, KeyPathOutermostFirst)
{
    // The script names the innermost key first, while the path runs from the container inwards, so
    // this text must give 2 and then "a".
    TestString text("element \"a\" of element 2 of x");
    TestHandlerPoint handler(text.Get());
    QVChunk chunk;
    ASSERT_EQ(chunk.Parse(handler.Point(), kQVParseFormPlain), kQVParseNormal) << ParseErrorText();
    QVExecContext context;
    QVProperListRef path = nullptr;
    ASSERT_TRUE(chunk.EvalElementPath(context, path));
    ASSERT_EQ(QVProperListGetLength(path), 2u);
    QVStringRef first = nullptr;
    QVStringRef second = nullptr;
    // The key 2 is a number in the script, so both keys are converted to strings before they are
    // compared as text.
    ASSERT_TRUE(context.ConvertToString(QVProperListFetchElementAtIndex(path, 0), first));
    ASSERT_TRUE(context.ConvertToString(QVProperListFetchElementAtIndex(path, 1), second));
    EXPECT_EQ(StringToUtf8(first), "2");
    EXPECT_EQ(StringToUtf8(second), "a");
    // The two converted strings and the path are the caller's to release. The elements fetched
    // from the list are not released, as they still belong to the path.
    QVValueRelease(first);
    QVValueRelease(second);
    QVValueRelease(path);
}

TEST(QVChunkStrings, IteratorsCopiesAndInsertions)
{
    QVExecContext context;
    // Tokens are walked at their offsets in the text, also over a range.
    TestString script("put x into y\n-- note\nend");
    QVTextChunkIterator* tokens = QVExecCreateChunkIterator(context, script.Get(), kQVEngineChunkToken);
    ASSERT_NE(tokens, nullptr);
    std::string seen;
    // Line feeds and the "-- note" comment yield no token, so "end" follows "y" directly in the
    // list.
    while (tokens->Next()) {
        QVStringRef token = nullptr;
        ASSERT_TRUE(QVStringCopySubstring(script.Get(), tokens->range, &token));
        seen += StringToUtf8(token) + "|";
        QVValueRelease(token);
    }
    delete tokens;
    EXPECT_EQ(seen, "put|x|into|y|end|");
    // The range starts at 4 and is 6 long, which covers "x into". The offset found is 4 and not 0,
    // so it counts from the start of the whole text. After the step to "x" one token is left, and
    // that is what CountChunks gives.
    QVTextChunkIterator* ranged = QVExecCreateChunkIteratorForRange(
        context, script.Get(), QVRangeMake(4, 6), kQVEngineChunkToken);
    ASSERT_NE(ranged, nullptr);
    ASSERT_TRUE(ranged->Next());
    EXPECT_EQ(ranged->range.offset, 4u);
    EXPECT_EQ(ranged->CountChunks(), 1u);
    delete ranged;

    // A delimiter changed between steps is taken up by the refresh.
    TestString items("a,b;c");
    QVTextChunkIterator* walk = QVExecCreateChunkIterator(context, items.Get(), kQVEngineChunkItem);
    ASSERT_NE(walk, nullptr);
    ASSERT_TRUE(QVExecRefreshChunkIterator(context, *walk));
    EXPECT_EQ(walk->range.length, 1u);
    TestString semicolon(";");
    context.SetItemDelimiter(semicolon.Get());
    // The refresh also steps on to the next item. From offset 2 the rest is "b;c", which the comma
    // would leave whole with length 3; a length of 1 shows that the semicolon is in use.
    ASSERT_TRUE(QVExecRefreshChunkIterator(context, *walk));
    EXPECT_EQ(walk->range.offset, 2u);
    EXPECT_EQ(walk->range.length, 1u);
    delete walk;
    // Back to the default, because the item rows below expect their texts to split at commas.
    context.SetItemDelimiter(nullptr);

    // The range is copied from the plain text and Z then goes into a copy of it, so padding can't
    // show in the first result: item 4 of "a,b" copies as empty and inserts as "a,b,,Z". A first
    // index above the last marks an empty place before the first, so 2 to 1 in "abc" gives "aZbc".
    struct {
        const char* text;
        uint32_t unit;
        int32_t first;
        int32_t last;
        uint32_t preposition;
        const char* copied;
        const char* inserted;
    } kCases[] = {
        { "a,b,c", kQVEngineChunkItem, 2, 3, kQVChunkPutInto, "b,c", "a,Z" },
        { "a,b", kQVEngineChunkItem, 4, 4, kQVChunkPutInto, "", "a,b,,Z" },
        { "a\nb", kQVEngineChunkLine, 1, 1, kQVChunkPutAfter, "a", "aZ\nb" },
        { "one two", kQVEngineChunkWord, -1, -1, kQVChunkPutBefore, "two", "one Ztwo" },
        { "abc", kQVEngineChunkCharacter, 2, 1, kQVChunkPutInto, "", "aZbc" },
    };
    for (const auto& test : kCases) {
        TestString text(test.text);
        QVStringRef copy = nullptr;
        ASSERT_TRUE(QVChunkCopyText(context, text.Get(), test.unit, test.first, test.last, copy));
        EXPECT_EQ(StringToUtf8(copy), test.copied) << test.text;
        QVValueRelease(copy);
        QVStringRef target = nullptr;
        // The insertion changes its target in place, so it needs a mutable copy, which is released
        // at the end of the round.
        ASSERT_TRUE(QVStringMutableCopy(text.Get(), &target));
        TestString z("Z");
        ASSERT_TRUE(QVChunkInsertText(
            context, target, test.unit, test.first, test.last, test.preposition, z.Get()));
        EXPECT_EQ(StringToUtf8(target), test.inserted) << test.text;
        QVValueRelease(target);
    }
    TestString text("a,b");
    QVStringRef target = nullptr;
    ASSERT_TRUE(QVStringMutableCopy(text.Get(), &target));
    TestString z("Z");
    testing::internal::CaptureStderr();
    // An unknown preposition is reported on standard error alone: the call still returns true and
    // the target keeps its text. A caller can't learn from the result that nothing was inserted.
    EXPECT_TRUE(QVChunkInsertText(context, target, kQVEngineChunkItem, 1, 1, 3, z.Get()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "QVChunk: ERROR bad prep in gets\n");
    EXPECT_EQ(StringToUtf8(target), "a,b");
    QVValueRelease(target);
}
