// Tests of the tokenizer: skipping rules, token forms, line and column
// counting, backing up and keyword lookup through the point.

#include "ScriptTestSupport.h"

#include "QVKeywordTables.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"

#include "QVName.h"
#include "QVString.h"

#include <string>

namespace {

// Feeds short script texts to a QVScriptPoint and checks what comes back: the result, type and
// text of a token, the position left behind and the errors recorded. Table tests go through
// Tokenize and TokenTexts, which run a text up to its end; tests about a position, a backup or a
// failure build a point over a TestString and step it by hand. The TestString is declared before
// the point, so it outlives the point that reads from it. Errors collect in the list behind
// QVParseErrors(), apart from the point, and ParseErrorText() reads them from there.
class QVScriptPointTest : public ScriptTest { };

// One row of the table below. Both members are plain C strings, so a row cannot hold a zero code
// unit; that case has its own test with an explicit string.
struct TokenCase {
    const char* text;
    const char* tokens; // token texts, "|" for a line end
};

class QVScriptPointTokens : public ScriptTest, public testing::WithParamInterface<TokenCase> { };

// The tokens are compared as one string joined by spaces, ending in "<end>", so a missing or extra
// token shows up as well as a wrong one. The empty error text matters too: a row must be cut
// without recording anything.
TEST_P(QVScriptPointTokens, CutsTextIntoTokens)
{
    EXPECT_EQ(TokenTexts(GetParam().text), GetParam().tokens) << "text: " << GetParam().text;
    EXPECT_EQ(ParseErrorText(), "");
}

const TokenCase kTokenCases[] = {
    // Comments of every kind end the line without consuming its end.
    { "put x into y -- note", "put x into y <end>" },
    { "put x -- note\nput y", "put x | put y <end>" },
    { "put x # note\nput y", "put x | put y <end>" },
    { "put x // note\nput y", "put x | put y <end>" },
    { "a-b", "a - b <end>" },
    { "a--b\nc", "a | c <end>" },
    { "x/*one*/y", "x y <end>" },
    { "x /*/ y", "x y <end>" },
    { "x /* two\nlines */ y", "x y <end>" },
    { "a / b", "a / b <end>" },
    // Statements end at ";" as at a line end.
    { "put 1; put 2", "put 1 | put 2 <end>" },
    { "a\r\nb\rc\nd", "a | b | c | d <end>" },
    // Line continuations, including the two Mac OS Roman continuation signs.
    { "answer 1 + \\ anything here\n2", "answer 1 + 2 <end>" },
    { "a \xC2\xA8 rest\nb", "a b <end>" },
    { "a \xC2\xAC rest\nb", "a b <end>" },
    { "a \\", "a <end>" },
    // Words, numbers and operator runs.
    { "$# $x a.b.c x2 _a `b @c", "$# $x a.b.c x2 _a `b @c <end>" },
    { "1.5e+3 0x1F 12abc 1e-5 .5", "1.5e+3 0x1F 12abc 1e-5 .5 <end>" },
    { "<= =< <> && += ==", "<= =< <> && += == <end>" },
    { "=-1", "= - 1 <end>" },
    { "a+//b", "a +// b <end>" },
    { "?x a?b", "?x a?b <end>" },
    { "(a[1], {b})", "( a [ 1 ] , { b } ) <end>" },
    // Quoted literals keep what is inside them.
    { "put \"a;b--c\" into x", "put a;b--c into x <end>" },
    { "\"\" x", "\"\" x <end>" },
    // The no-break space separates words; other scripts' letters make words.
    { "a\xC2\xA0"
      "b",
        "a b <end>" },
    { "put \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 into x",
        "put \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 into x <end>" },
    { "a\xC3\x97"
      "b",
        "a \xC3\x97 b <end>" },
    { "x \xE2\x89\xA0 y \xE2\x88\x91z", "x \xE2\x89\xA0 y \xE2\x88\x91z <end>" },
    { "\xF0\x9D\x91\xA5+1", "\xF0\x9D\x91\xA5 + 1 <end>" },
    { "", "<end>" },
};

// GoogleTest makes one test per row from this line, numbered by its index in the table, so
// inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, QVScriptPointTokens, testing::ValuesIn(kTokenCases));

// Type None does not mean failure: U+00D7 and U+00B2 still come back with kQVParseNormal, as
// single characters without a class of their own. U+2264, in contrast, counts as an operator.
TEST_F(QVScriptPointTest, TokenTypesFollowTheFirstCharacter)
{
    struct {
        const char* text;
        QVTokenType type;
    } cases[] = {
        { "word", kQVTokenTypeWord },
        { "\xD0\xBF", kQVTokenTypeWord },
        { "?", kQVTokenTypeWord },
        { "12", kQVTokenTypeNumber },
        { ".5", kQVTokenTypeNumber },
        { "<=", kQVTokenTypeOperator },
        { "-", kQVTokenTypeMinus },
        { "(", kQVTokenTypeOpenParenthesis },
        { ")", kQVTokenTypeCloseParenthesis },
        { "[", kQVTokenTypeOpenBracket },
        { "]", kQVTokenTypeCloseBracket },
        { ",", kQVTokenTypeComma },
        { "\"q\"", kQVTokenTypeQuote },
        { "{", kQVTokenTypeOpenBrace },
        { "}", kQVTokenTypeCloseBrace },
        { "\xC3\x97", kQVTokenTypeNone },
        { "\xC2\xB2", kQVTokenTypeNone },
        { "\xE2\x89\xA4", kQVTokenTypeOperator },
    };
    for (const auto& test : cases) {
        std::vector<TokenResult> tokens = Tokenize(test.text);
        // Stops before tokens[0] is read if nothing came back. The results after the first, such
        // as the end of the script, are not looked at.
        ASSERT_GE(tokens.size(), 1u);
        EXPECT_EQ(tokens[0].result, kQVParseNormal) << test.text;
        EXPECT_EQ(tokens[0].type, test.type) << test.text;
    }
}

// A comment that never closes must not swallow the rest of the script, so the point returns to
// where the comment opened. The error names the token before it, which gives the reader a place
// that parsed.
TEST_F(QVScriptPointTest, UnterminatedBlockCommentRecords267AndStaysBeforeIt)
{
    // Offsets: x is 0, the space 1 and the opening slash 2. Columns count from 1, so the slash is
    // at column 3.
    TestString text("x /* open");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    // The column is the one after the token: x takes column 1, so the point stands at 2.
    EXPECT_EQ(point.GetColumn(), 2);
    EXPECT_EQ(point.NextToken(type), kQVParseError);
    // Back before the comment, after the space that was skipped.
    EXPECT_EQ(point.GetPosition() - point.GetTextStart(), 2);
    EXPECT_EQ(point.GetColumn(), 3);
    EXPECT_EQ(point.GetLine(), 1);
    // Reported where the token before the current one began: x.
    EXPECT_EQ(ParseErrorText(), "267,1,1");
}

TEST_F(QVScriptPointTest, UnterminatedBlockCommentOverLinesRestoresTheLine)
{
    TestString text("x /* open\nmore\n");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(point.NextToken(type), kQVParseError);
    EXPECT_EQ(point.GetLine(), 1);
    EXPECT_EQ(point.GetColumn(), 3);
}

TEST_F(QVScriptPointTest, UnterminatedLiteralRecords268AtTheLineEnd)
{
    // The literal is cut off once by a line end and once by the end of the text; both must leave
    // the same position and the same error.
    for (const char* source : { "put \"open\nnext", "put \"open" }) {
        // The list keeps its errors from one round to the next. Without clearing it, the second
        // round would read two records instead of one.
        QVParseErrors().Clear();
        TestString text(source);
        QVScriptPoint point(nullptr, nullptr, text.Get());
        QVTokenType type;
        ASSERT_EQ(point.NextToken(type), kQVParseNormal);
        // With four characters of "put ", the quote at offset 4 and "open" at 5 to 8, the point
        // stops at offset 9 in both sources. In the first that is the line end, which is left for
        // the next read.
        EXPECT_EQ(point.NextToken(type), kQVParseError) << source;
        // The position stays on the line end or the end.
        EXPECT_EQ(point.GetPosition() - point.GetTextStart(), 9) << source;
        EXPECT_EQ(ParseErrorText(), "268,1,1,open") << source;
    }
}

TEST_F(QVScriptPointTest, EscapeModeKeepsAnEscapedQuoteInsideTheLiteral)
{
    // Once C++ has read its own escapes, the script text is "a\"b" c.
    TestString text("\"a\\\"b\" c");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    // Set before the first token is read, since it decides where a literal closes.
    point.SetEscapes(true);
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(type, kQVTokenTypeQuote);
    // The backslash stays in the token text: escape mode changes where the literal ends and does
    // not translate its contents.
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "a\\\"b");
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "c");

    // Without escape mode the backslash is an ordinary character there.
    QVScriptPoint plain(nullptr, nullptr, text.Get());
    ASSERT_EQ(plain.NextToken(type), kQVParseNormal);
    // Here the quote after the backslash closes the literal, leaving a and the backslash as its
    // text.
    EXPECT_EQ(StringToUtf8(plain.GetTokenString()), "a\\");
}

TEST_F(QVScriptPointTest, ZeroCodeUnitEndsTheScript)
{
    // The zero is appended as a single unit. Written inside one literal, it would end the text
    // when the string is built from a pointer, and "put 2" would never be there to test.
    std::u16string units = u"put 1";
    units += u'\0';
    units += u"put 2";
    TestString text(units);
    QVScriptPoint point(nullptr, nullptr, text.Get());
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(point.NextToken(type), kQVParseEndOfScript);
    // Neither NextLine nor a further NextToken gets past the zero, so "put 2" behind it is never
    // read and the end result repeats.
    EXPECT_EQ(point.NextLine(), kQVParseEndOfScript);
    EXPECT_EQ(point.NextToken(type), kQVParseEndOfScript);
}

TEST_F(QVScriptPointTest, ColumnsCountCodeUnitsFromEachLineStart)
{
    // The text holds a comment over a line end and a continued line, so the line must advance in
    // both without an end-of-line result. That is why a single empty entry stands in the table,
    // after mouseUp.
    std::vector<TokenResult> tokens = Tokenize("on mouseUp\n  put x /* a\nb */ y \\\n  z");
    // The column after each token, and its line.
    struct {
        const char* text;
        uint16_t line;
        uint16_t column;
    } expected[] = {
        { "on", 1, 3 },
        { "mouseUp", 1, 11 },
        { "", 1, 11 },
        { "put", 2, 6 },
        { "x", 2, 8 },
        { "y", 3, 7 },
        { "z", 4, 4 },
    };
    // More results than expected are allowed, since the end of the script follows z.
    ASSERT_GE(tokens.size(), std::size(expected));
    for (size_t index = 0; index < std::size(expected); index++) {
        EXPECT_EQ(tokens[index].text, expected[index].text) << index;
        EXPECT_EQ(tokens[index].line, expected[index].line) << index;
        EXPECT_EQ(tokens[index].column, expected[index].column) << index;
    }
}

TEST_F(QVScriptPointTest, StringFormStartsAtLineAndColumnZero)
{
    std::vector<TokenResult> tokens = Tokenize("ab\ncd", false);
    // The four results are ab, the line end, cd and the end of the script.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].line, 0);
    EXPECT_EQ(tokens[0].column, 2);
    EXPECT_EQ(tokens[2].line, 1);
    // The zero start holds for the first line alone. After a line end the column restarts at 1, so
    // "cd" ends at 3.
    EXPECT_EQ(tokens[2].column, 3);
}

TEST_F(QVScriptPointTest, LinesAndColumnsWrapAt16Bits)
{
    // One line end fewer than 65536, because the line counter starts at 1 and not at 0.
    std::string text(65535, '\n');
    text += "x";
    std::vector<TokenResult> tokens = Tokenize(text.c_str());
    ASSERT_FALSE(tokens.empty());
    // 1 + 65535 line ends is 65536, which is 0 in 16 bits.
    EXPECT_EQ(tokens[tokens.size() - 2].text, "x");
    EXPECT_EQ(tokens[tokens.size() - 2].line, 0);

    // The y stands at column 70001 and the point after it at 70002, which is 4466 in 16 bits.
    // Wrapping is the expected behaviour, not clamping to 65535.
    std::string wide(70000, ' ');
    wide += "y";
    tokens = Tokenize(wide.c_str());
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].column, static_cast<uint16_t>(1 + 70001));
}

TEST_F(QVScriptPointTest, BackupRereadsTheLastTokenAndTwiceTheOneBefore)
{
    // The two spaces after "put" make the columns uneven: alpha covers 6 to 10 and beta 12 to 15.
    // A backup that assumed one space between tokens would miss them.
    TestString text("put  alpha beta");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "beta");
    EXPECT_EQ(point.GetColumn(), 16);

    // The first step back goes to the start of beta at 12 and leaves no current token; the second
    // goes to the start of alpha at 6. Reading again then gives alpha.
    point.Backup();
    EXPECT_EQ(point.GetTokenLength(), 0);
    EXPECT_EQ(point.GetColumn(), 12);
    point.Backup();
    EXPECT_EQ(point.GetColumn(), 6);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "alpha");
}

TEST_F(QVScriptPointTest, BackupAfterQuotedLiteralReturnsToItsOpeningQuote)
{
    // The token text "ab" leaves out both quotes, so stepping back by its length would land inside
    // the literal. Reading again must give a quote token and not a word.
    TestString text("\"ab\" c");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    point.Backup();
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(type, kQVTokenTypeQuote);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "ab");
}

TEST_F(QVScriptPointTest, NextLineSkipsToTheNextLineOrSemicolonOutsideQuotes)
{
    TestString text("put \"a;b\" x; put y\nz");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(point.NextLine(), kQVParseNormal);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "put");
    EXPECT_EQ(point.NextLine(), kQVParseNormal);
    EXPECT_EQ(point.GetLine(), 2);
    EXPECT_EQ(point.GetColumn(), 1);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "z");
    // z is on the last line, so there is no next line to move to.
    EXPECT_EQ(point.NextLine(), kQVParseEndOfScript);
}

TEST_F(QVScriptPointTest, NextTokenSkippingLinesMovesOverEmptyLines)
{
    TestString text("\n\n  -- only a comment\n\nword");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    QVTokenType type;
    ASSERT_EQ(point.NextTokenSkippingLines(type), kQVParseNormal);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "word");
    EXPECT_EQ(point.GetLine(), 5);
}

TEST_F(QVScriptPointTest, CopySharesTheTextAndStartsWithoutToken)
{
    TestString text("one two");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    // The copy takes over the position but not the token, so it has type None and goes on with
    // "two".
    QVScriptPoint copy(point);
    EXPECT_EQ(copy.GetTextStart(), point.GetTextStart());
    EXPECT_EQ(copy.GetTokenType(), kQVTokenTypeNone);
    ASSERT_EQ(copy.NextToken(type), kQVParseNormal);
    EXPECT_EQ(StringToUtf8(copy.GetTokenString()), "two");

    // CopyState returns to the saved reading, token and all.
    QVScriptPoint saved(point);
    // Needed because the copy constructor leaves the token out; CopyState brings "one" across as
    // well. The point then moves on to "two" and is set back from saved.
    saved.CopyState(point);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    point.CopyState(saved);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "one");
}

TEST_F(QVScriptPointTest, SkipKeywordKeepsOnlyAMatchingEntry)
{
    TestString text("of into 12");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    EXPECT_EQ(point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeOf, 0), kQVParseNormal);
    // "of" was consumed by the call before, so this one meets "into". A word that does not match
    // is left in place, which lets the next two calls try it again.
    EXPECT_EQ(point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeOf, 0), kQVParseNotFound);
    EXPECT_EQ(
        point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypePreposition, 4), kQVParseNotFound);
    // Type and id must both match: "into" is preposition 7, so the call with 4 failed and this one
    // consumes it.
    EXPECT_EQ(
        point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypePreposition, 7), kQVParseNormal);
    // A number is never a keyword.
    EXPECT_EQ(point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeOf, 0), kQVParseNotFound);
    QVTokenType type;
    // Reads the 12 that the failed call left behind. With nothing after it, SkipKeyword reports
    // the end of the script rather than NotFound.
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeOf, 0), kQVParseEndOfScript);
}

// A lookup must match the whole token, so "pu" and "puts" both miss "put". It also stays in the
// table asked for: "not" is a factor but no option. Two spellings can lead to one id, as "itemDel"
// and "itemdelimiter" do with 13.
TEST_F(QVScriptPointTest, LookupKeywordIgnoresCaseButNotQuotes)
{
    struct {
        const char* text;
        uint32_t table;
        bool found;
        uint32_t type;
        uint32_t id;
    } cases[] = {
        { "put", kQVKeywordTableStatement, true, kQVStatementTypeStatement, 84 },
        { "PUT", kQVKeywordTableStatement, true, kQVStatementTypeStatement, 84 },
        { "Put", kQVKeywordTableStatement, true, kQVStatementTypeStatement, 84 },
        { "\"put\"", kQVKeywordTableStatement, false, 0, 0 },
        { "puts", kQVKeywordTableStatement, false, 0, 0 },
        { "pu", kQVKeywordTableStatement, false, 0, 0 },
        { "itemDel", kQVKeywordTableFactor, true, kQVFactorTypeProperty, 13 },
        { "itemdelimiter", kQVKeywordTableFactor, true, kQVFactorTypeProperty, 13 },
        { "not", kQVKeywordTableFactor, true, kQVFactorTypeUnaryOperator, 2 },
        { "not", kQVKeywordTableOption, false, 0, 0 },
        { "nothing", kQVKeywordTableOption, true, 0, 1 },
        { "CURSORMOVEMENT", kQVKeywordTableFactor, true, kQVFactorTypeProperty, 643 },
        { "\xC2\xB2", kQVKeywordTableFactor, true, kQVFactorTypeBinaryOperator, 15 },
        { "\xC2\xAD", kQVKeywordTableFactor, true, kQVFactorTypeBinaryOperator, 19 },
        { "\xE2\x89\xA0", kQVKeywordTableFactor, false, 0, 0 },
        { "_internal", kQVKeywordTableStatement, true, kQVStatementTypeStatement, 56 },
    };
    for (const auto& test : cases) {
        TestString text(test.text);
        QVScriptPoint point(nullptr, nullptr, text.Get());
        QVTokenType type;
        ASSERT_EQ(point.NextToken(type), kQVParseNormal) << test.text;
        const QVKeywordEntry* entry = nullptr;
        QVParseResult result = point.LookupKeyword(test.table, entry);
        EXPECT_EQ(result, test.found ? kQVParseNormal : kQVParseNotFound) << test.text;
        // The entry is still null after a failed lookup, so it is read only when the keyword was
        // both expected and found.
        if (test.found && result == kQVParseNormal) {
            EXPECT_EQ(entry->type, test.type) << test.text;
            EXPECT_EQ(entry->id, test.id) << test.text;
        }
    }
}

TEST_F(QVScriptPointTest, TokenNameIsMadeOnRequestAndComparesCaselessly)
{
    TestString text("MouseUp");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    EXPECT_EQ(point.GetTokenName(), kQVEmptyName);
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    QVNameRef name = point.GetTokenName();
    // Asking twice gives the same reference. The test does not release it, since the name stays
    // with the point.
    EXPECT_EQ(point.GetTokenName(), name);
    EXPECT_TRUE(QVNameIsEqualToCaseless(name, QVNAME("mouseup")));
    EXPECT_TRUE(point.TokenIs("mouseup"));
    EXPECT_FALSE(point.TokenIs("mouse"));
    // Clearing the token drops its name too, so the point answers as it did before the first read.
    point.ClearToken();
    EXPECT_EQ(point.GetTokenName(), kQVEmptyName);
}

// The flag says whether the character starts the identifier. Digits and combining marks may follow
// but not start one, as '1' and U+0301 show with both values of the flag.
TEST_F(QVScriptPointTest, IdentifierCharactersFollowClassesAndUnicode)
{
    EXPECT_TRUE(QVScriptPoint::IsIdentifierChar('a', true));
    EXPECT_FALSE(QVScriptPoint::IsIdentifierChar('1', true));
    EXPECT_TRUE(QVScriptPoint::IsIdentifierChar('1', false));
    EXPECT_TRUE(QVScriptPoint::IsIdentifierChar(0x043F, true)); // Cyrillic pe
    EXPECT_FALSE(QVScriptPoint::IsIdentifierChar(0x00D7, false)); // multiplication sign
    EXPECT_TRUE(QVScriptPoint::IsIdentifierChar(0x0301, false)); // a combining accent
    EXPECT_FALSE(QVScriptPoint::IsIdentifierChar(0x0301, true));
    EXPECT_FALSE(QVScriptPoint::IsIdentifierChar('-', false));
}

TEST_F(QVScriptPointTest, ServerScriptModeReturnsTextOutsideTags)
{
    TestString text("<p><?kes put 1 ?>\n<!-- <?kes no --><b>");
    QVScriptPoint point(nullptr, nullptr, text.Get());
    // Set before the first read, so the point begins outside the tags and returns "<p>" as text
    // instead of cutting it into operators and words.
    point.SetServerScript(true);
    QVTokenType type;
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(type, kQVTokenTypeServerText);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "<p>");
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "put");
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "1");
    // The closing tag and the line end behind it come back as one end of line. The line end does
    // not turn up in the text that follows, which starts with "<!--".
    EXPECT_EQ(point.NextToken(type), kQVParseEndOfLine);
    EXPECT_EQ(point.NextLine(), kQVParseNormal);
    EXPECT_EQ(point.GetLine(), 2);
    ASSERT_EQ(point.NextToken(type), kQVParseNormal);
    EXPECT_EQ(type, kQVTokenTypeServerText);
    // An opening tag inside an HTML comment does not switch to script, so the comment and the
    // "<b>" after it form a single text token.
    EXPECT_EQ(StringToUtf8(point.GetTokenString()), "<!-- <?kes no --><b>");
    EXPECT_EQ(point.NextToken(type), kQVParseEndOfScript);
}

} // namespace
