// Tests of the expression parser: precedence and grouping as tree dumps,
// the operand forms, where an expression ends, and its numbered errors.

#include "ScriptTestSupport.h"

#include "QVExpression.h"
#include "QVLiteral.h"
#include "QVNativeStack.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVVarRef.h"

#include "QVEngineGlobals.h"
#include "QVLayerServices.h"

#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <string>

namespace {

// Parses short script texts and compares the tree, printed in prefix form, the error lines and the
// first unread token with expected strings. Five tables of rows feed one parameterized test; the
// single tests after it cover parse modes, the variables a parse declares, speculative parsing and
// depth limits. Tests that call ParseExpression directly receive the raw tree and must delete it.
// The error list, the explicit-variables flag and the stack floor are shared by successive parses,
// so a test that changes one of them clears or restores it.
struct ExpressionCase {
    const char* text;
    bool parsed;
    const char* dump; // "-" for no tree
    const char* errors; // the parse error lines
    const char* rest; // the token after the expression
};

// GoogleTest prints a failing row through this operator, found because it shares the struct's
// namespace; without it the row would show as raw bytes.
std::ostream& operator<<(std::ostream& stream, const ExpressionCase& test)
{
    return stream << test.text;
}

class QVExpressionParserCases : public ScriptTest,
                                public testing::WithParamInterface<ExpressionCase> { };

TEST_P(QVExpressionParserCases, BuildsTheTree)
{
    const ExpressionCase& test = GetParam();
    ExpressionResult result = ParseExpressionText(test.text);
    // These are EXPECTs so that one run shows each mismatch of a row. The dump is compared for
    // failed parses too, since they may leave a partial tree.
    EXPECT_EQ(result.parsed, test.parsed);
    EXPECT_EQ(result.dump, test.dump);
    EXPECT_EQ(result.errors, test.errors);
    EXPECT_EQ(result.rest, test.rest);
}

// Operators nest deeper the tighter they bind. "^" groups from the right, so "2 ^ 3 ^ 2" is 2 ^ 9
// = 512 and not 8 ^ 2 = 64, while "10 - 4 - 3" groups from the left and is 3. A sign binds tighter
// than "^": "-2 ^ 2" squares -2 and gives 4.
const ExpressionCase kPrecedenceCases[] = {
    { "2 + 3 * 4", true, "(+ 2 (* 3 4))", "", "<end>" },
    { "2 ^ 3 ^ 2", true, "(^ 2 (^ 3 2))", "", "<end>" },
    { "10 - 4 - 3", true, "(- (- 10 4) 3)", "", "<end>" },
    { "1 + 2 * 3 ^ 4 - 5", true, "(- (+ 1 (* 2 (^ 3 4))) 5)", "", "<end>" },
    { "-x ^ 2", true, "(^ (- (var x)) 2)", "", "<end>" },
    { "-2 ^ 2", true, "(^ (- 2) 2)", "", "<end>" },
    { "2 ^ -2", true, "(^ 2 (- 2))", "", "<end>" },
    { "a * -b", true, "(* (var a) (- (var b)))", "", "<end>" },
    { "1 + + 2", true, "(+ 1 (+ 2))", "", "<end>" },
    { "- 1", true, "(- 1)", "", "<end>" },
    { "not not x", true, "(not (not (var x)))", "", "<end>" },
    { "not a and b", true, "(and (not (var a)) (var b))", "", "<end>" },
    { "1 and 2 or 3 and 4", true, "(or (and 1 2) (and 3 4))", "", "<end>" },
    { "a & b && c", true, "(&& (& (var a) (var b)) (var c))", "", "<end>" },
    { "1 + 2 & 3", true, "(& (+ 1 2) 3)", "", "<end>" },
    { "1 < 2 = 3 < 4", true, "(= (< 1 2) (< 3 4))", "", "<end>" },
    { "a = b = c", true, "(= (= (var a) (var b)) (var c))", "", "<end>" },
    { "a contains b or c", true, "(or (contains (var a) (var b)) (var c))", "", "<end>" },
    { "1 bitor 2 bitxor 3 bitand 4", true, "(bitor 1 (bitxor 2 (bitand 3 4)))", "", "<end>" },
    { "1 mod 2 div 3 wrap 4", true, "(wrap (div (mod 1 2) 3) 4)", "", "<end>" },
    { "a <> b and c >= d", true, "(and (<> (var a) (var b)) (>= (var c) (var d)))", "", "<end>" },
    // The native bytes of the Mac OS Roman comparison signs are operators.
    { "x \xC2\xB2 y", true, "(<= (var x) (var y))", "", "<end>" },
    { "x \xC2\xAD y", true, "(<> (var x) (var y))", "", "<end>" },
};

// Parentheses stay in the tree as a group node, one for each pair, so "((1))" shows two. A row
// that fails inside or after a group still returns what was built, as "(1 + 2" does with its
// complete sum.
const ExpressionCase kGroupingCases[] = {
    { "2 * (3 + 4)", true, "(* 2 (group (+ 3 4)))", "", "<end>" },
    { "((1))", true, "(group (group 1))", "", "<end>" },
    { "-(1)", true, "(- (group 1))", "", "<end>" },
    { "(1 + (2 * 3)) - 4", true, "(- (group (+ 1 (group (* 2 3)))) 4)", "", "<end>" },
    // Inside parentheses commas join operands.
    { "(1, 2)", true, "(group (, 1 2))", "", "<end>" },
    // The joining comma binds like "&": equal strengths group from the left.
    { "(a, b & c)", true, "(group (& (, (var a) (var b)) (var c)))", "", "<end>" },
    { "(1 + 2", false, "(group (+ 1 2))", "116,1,4", "<end>" },
    { "()", false, "(group)", "114,1,1,)", "<end>" },
    { "(1 2)", false, "(group 1)", "119,1,2,2", ")" },
    { "(1) not 2", false, "(group 1)", "113,1,3,not", "2" },
};

// The "of" form of a function takes a single operand and the parenthesized form a whole
// expression: "the sqrt of 4 + 5" is 2 + 5 = 7, but "sqrt(4 + 5)" is 3. An omitted parameter dumps
// as "" in a script call and as "-" in a built-in one.
const ExpressionCase kOperandCases[] = {
    { "\"a\" & \"b\"", true, "(& \"a\" \"b\")", "", "<end>" },
    { "0x1F", true, "0x1F", "", "<end>" },
    { "1.5e+3", true, "1.5e+3", "", "<end>" },
    { "pi", true, "(constant 3.14159265358979)", "", "<end>" },
    { "comma", true, "(constant \",\")", "", "<end>" },
    { "EMPTY", true, "(constant \"\")", "", "<end>" },
    { "null", true, "(constant \"\\x00\")", "", "<end>" },
    { "myVar[1][k]", true, "(var myVar [1] [(var k)])", "", "<end>" },
    { "x[1", false, "-", "443,1,2", "<end>" },
    { "x[]", false, "-", "117,1,2,]\n442,1,2,]", "<end>" },
    { "myFunc(1)", true, "(call myFunc 1)", "", "<end>" },
    { "f(a, b)", true, "(call f (var a), (var b))", "", "<end>" },
    { "f()", true, "(call f)", "", "<end>" },
    { "f(1,,2)", true, "(call f 1, \"\", 2)", "", "<end>" },
    { "f(1", false, "-", "125,1,2\n143,1,2\n117,1,2", "<end>" },
    // An object property word without an object (and without "the") reads as
    // itself; a global property word is the property, with or without "the".
    { "name", true, "name", "", "<end>" },
    { "itemdel", true, "(property 13)", "", "<end>" },
    { "the itemdel", true, "(property 13)", "", "<end>" },
    { "the numberformat", true, "(property 17)", "", "<end>" },
    { "the clipboarddata[\"text\"] & 1", true, "(& (property 123 [\"text\"]) 1)", "", "<end>" },
    { "the tool()", true, "(property 147)", "", "<end>" },
    { "the effective stacklimit", true, "(property effective 622)", "", "<end>" },
    { "the sqrt of 4 + 5", true, "(+ (function sqrt 4) 5)", "", "<end>" },
    { "the sqrt on 4", true, "(function sqrt 4)", "", "<end>" },
    { "sqrt(4 + 5)", true, "(function sqrt (+ 4 5))", "", "<end>" },
    { "the date", true, "(function date)", "", "<end>" },
    { "date()", true, "(function date)", "", "<end>" },
    { "average(1, 2, 3)", true, "(function arithmeticmean 1, 2, 3)", "", "<end>" },
    { "avg(x)", true, "(function arithmeticmean (var x))", "", "<end>" },
    { "sum(1,)", true, "(function sum 1, -)", "", "<end>" },
    { "the length of line", false, "-",
        "114,1,12\n43,1,12\n109,1,12\n122,1,12\n213,1,12\n110,1,12", "<end>" },
};

// Stopping early is no error: parsed stays true and the caller finds the stopping token still
// unread. With nothing before a comma, the operand reads as empty text.
const ExpressionCase kEndCases[] = {
    // An expression ends, unread, at the first token that cannot continue it.
    { "x into y", true, "(var x)", "", "into" },
    { "1 2", true, "1", "", "2" },
    { "1 )", true, "1", "", ")" },
    { "1 , 2", true, "1", "", "," },
    { ", 2", true, "\"\"", "", "," },
    { "\"a\" of b", true, "\"a\"", "", "of" },
};

// One mistake may add several lines, the closest cause first: "abs(1 2)" reports 126, then 3, then
// 110, so the order in the string matters. "abs(1,2,3,4,5,6,7,8)" is refused at its seventh comma,
// which leaves 8 as the next token. In "1 +" the operator node survives without its right operand,
// hence "(+ 1)".
const ExpressionCase kErrorCases[] = {
    { "", false, "-", "114,1,1", "<end>" },
    { "the", false, "-", "114,1,1", "<end>" },
    { "1 +", false, "(+ 1)", "114,1,1", "<end>" },
    { ")", false, "-", "114,1,1,)", "<end>" },
    { "* 2", false, "-", "112,1,1,*", "2" },
    { "not -x", false, "(not)", "112,1,1,-", "x" },
    { "- -x", false, "(-)", "112,1,1,-", "x" },
    { "1 not 2", false, "1", "113,1,1,not", "2" },
    { "1.2.3", false, "-", "118,1,1,1.2.3", "<end>" },
    { "into", false, "-", "117,1,1", "into" },
    { "x =< y", false, "(var x)", "117,1,1,=<", "y" },
    { "\xC3\x97", false, "-", "117,1,1,\xC3\x97", "<end>" },
    { "the foo", false, "-", "117,1,1,foo", "<end>" },
    { "the name", false, "-", "297,1,1,name", "<end>" },
    { "date", false, "-", "124,1,1\n141,1,1\n110,1,1", "<end>" },
    { "the abs of", false, "-", "123,1,1,abs\n110,1,1,abs", "of" },
    { "abs", false, "-", "123,1,1,abs\n110,1,1,abs", "<end>" },
    { "abs(1, 2)", false, "-", "3,1,8,)\n110,1,8,)", "<end>" },
    { "abs(1 2)", false, "-", "126,1,5,2\n3,1,5,2\n110,1,5,2", ")" },
    { "abs(1,2,3,4,5,6,7,8)", false, "-", "125,1,17,,\n3,1,17,,\n110,1,17,,", "8" },
    { "the max of 1", false, "-", "124,1,5,of\n239,1,1\n110,1,5,of", "1" },
    { "the templatebutton", false, "-", "110,1,1,templatebutton", "<end>" },
    { "\"open", false, "-", "268,1,1,open", "<end>" },
};

// The first argument becomes the prefix of the test names, so a single table can be picked with a
// filter. Rows are numbered by position, and inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Precedence, QVExpressionParserCases, testing::ValuesIn(kPrecedenceCases));
INSTANTIATE_TEST_SUITE_P(Grouping, QVExpressionParserCases, testing::ValuesIn(kGroupingCases));
INSTANTIATE_TEST_SUITE_P(Operands, QVExpressionParserCases, testing::ValuesIn(kOperandCases));
INSTANTIATE_TEST_SUITE_P(Ends, QVExpressionParserCases, testing::ValuesIn(kEndCases));
INSTANTIATE_TEST_SUITE_P(Errors, QVExpressionParserCases, testing::ValuesIn(kErrorCases));

class QVExpressionParserTest : public ScriptTest { };

TEST_F(QVExpressionParserTest, CommasJoinWhenTheCallerAsks)
{
    ExpressionResult separate = ParseExpressionText("1, 2", kQVExpressionWhole);
    EXPECT_EQ(separate.dump, "1");
    EXPECT_EQ(separate.rest, ",");
    ExpressionResult joined = ParseExpressionText("1, 2", kQVExpressionCommaList);
    EXPECT_EQ(joined.dump, "(, 1 2)");
    // As an operator the comma needs a left operand, so this fails, whereas the same text parses
    // as an empty operand in the table of expression ends.
    ExpressionResult leading = ParseExpressionText(", 2", kQVExpressionCommaList);
    EXPECT_FALSE(leading.parsed);
    EXPECT_EQ(leading.errors, "112,1,1,,");
}

TEST_F(QVExpressionParserTest, SingleFactorStopsAfterTheFirstOperand)
{
    ExpressionResult result = ParseExpressionText("4 + 5", kQVExpressionSingleFactor);
    EXPECT_EQ(result.dump, "4");
    EXPECT_EQ(result.rest, "+");
    // Parentheses, "the" forms and unary operators are one operand.
    EXPECT_EQ(
        ParseExpressionText("(4 + 5) * 2", kQVExpressionSingleFactor).dump, "(group (+ 4 5))");
    EXPECT_EQ(ParseExpressionText("the sqrt of 4 + 5", kQVExpressionSingleFactor).dump,
        "(function sqrt 4)");
    EXPECT_EQ(ParseExpressionText("-x + 1", kQVExpressionSingleFactor).dump, "(- (var x))");
}

TEST_F(QVExpressionParserTest, WordsBecomeVariablesOfTheHandler)
{
    TestString text("counter + counter * Counter");
    TestHandlerPoint point(text.Get());
    ASSERT_TRUE(ParseExpressionAt(point.Point()).parsed);
    QVScriptHandler& handler = point.Handler();
    // One local for the three spellings: names compare without case.
    ASSERT_EQ(handler.GetLocalCount(), 1);
    EXPECT_TRUE(QVNameIsEqualToCaseless(handler.GetLocalName(0), QVNAME("counter")));
    // An unassigned word starts out holding its own name: no initial value.
    EXPECT_EQ(handler.GetLocalInitialValue(0), nullptr);
    // The handler took the word, so the script's own variable list stays empty.
    EXPECT_EQ(point.List().GetVariableCount(), 0);
}

TEST_F(QVExpressionParserTest, AWordBeforeABracketStartsEmpty)
{
    TestString text("table[1]");
    TestHandlerPoint point(text.Get());
    ASSERT_TRUE(ParseExpressionAt(point.Point()).parsed);
    QVScriptHandler& handler = point.Handler();
    ASSERT_EQ(handler.GetLocalCount(), 1);
    // A null here would mean the word starts out as its own name; it has to be ruled out before
    // the value is read as a string.
    ASSERT_NE(handler.GetLocalInitialValue(0), nullptr);
    EXPECT_TRUE(QVStringIsEmpty(static_cast<QVStringRef>(handler.GetLocalInitialValue(0))));
}

TEST_F(QVExpressionParserTest, OutsideAHandlerWordsBecomeScriptVariables)
{
    TestString text("total");
    QVScriptHandlerList list;
    QVScriptPoint point(nullptr, &list, text.Get());
    EXPECT_EQ(ParseExpressionAt(point).dump, "(var total)");
    EXPECT_EQ(list.GetVariableCount(), 1);

    // With neither a handler nor a script the word reads as itself.
    QVScriptPoint bare(text.Get());
    EXPECT_EQ(ParseExpressionAt(bare).dump, "total");
}

TEST_F(QVExpressionParserTest, ExplicitVariablesRefuseUndeclaredWords)
{
    // The flag is global. The checks up to its reset are EXPECTs, which carry on after a failure;
    // an ASSERT could return early and leave the flag set for later tests.
    QVExplicitVariablesFlag = 1;
    ExpressionResult undeclared = ParseExpressionText("undefinedWord");
    EXPECT_FALSE(undeclared.parsed);
    EXPECT_EQ(undeclared.errors, "118,1,1,undefinedWord");
    // Drops error 118, so that the next comparison sees only the line for "name".
    QVParseErrors().Clear();
    ExpressionResult property = ParseExpressionText("name");
    EXPECT_FALSE(property.parsed);
    EXPECT_EQ(property.errors, "297,1,1,name");
    // Constants and function calls are no variables.
    EXPECT_TRUE(ParseExpressionText("pi + f(1)").parsed);
    QVExplicitVariablesFlag = 0;
}

TEST_F(QVExpressionParserTest, CallsAndConstantsComeBeforeVariables)
{
    TestString text("myFunc(1) + answer");
    TestHandlerPoint point(text.Get());
    QVVarRef* unused = nullptr;
    // Declares a local with the function's name, giving the parser a variable it could wrongly
    // choose for "myFunc(1)". The reference handed back is not part of any tree here, so the test
    // deletes it.
    ASSERT_EQ(point.Handler().AddLocal(QVNAME("myFunc"), nullptr, unused), kQVParseNormal);
    QVExpressionDelete(unused);
    QVNumberRef number = nullptr;
    ASSERT_TRUE(QVNumberCreateWithInteger(42, &number));
    ASSERT_TRUE(point.List().AddConstant(QVNAME("answer"), number));
    // Gives up the test's own reference; the constant has to live on in the list for the dump to
    // show 42.
    QVValueRelease(number);
    EXPECT_EQ(ParseExpressionAt(point.Point()).dump, "(+ (call myFunc 1) 42)");
}

// While a speculative parse drops errors, a function word whose form does not
// parse is read as an unquoted word and the expression goes on after it.
TEST_F(QVExpressionParserTest, FailedFunctionFormInASpeculativeParseReadsAsAWord)
{
    ExpressionResult result;
    {
        // Errors are dropped only within this block. Outside it, "date" without parentheses fails
        // with 124, 141 and 110, as the error table shows.
        QVSpeculativeParse speculative;
        result = ParseExpressionText("date + 1");
    }
    EXPECT_TRUE(result.parsed);
    EXPECT_EQ(result.dump, "(+ date 1)");
    EXPECT_EQ(result.errors, "");
}

TEST_F(QVExpressionParserTest, NumbersKeepTheirTextAndCacheTheirValue)
{
    TestString text("012.50");
    QVScriptPoint point(text.Get());
    QVExpression* root = nullptr;
    ASSERT_EQ(point.ParseExpression(kQVExpressionWhole, root), kQVParseNormal);
    auto* literal = dynamic_cast<QVLiteral*>(root);
    ASSERT_NE(literal, nullptr);
    ASSERT_EQ(QVValueGetTypeCode(literal->GetValue()), kQVValueTypeCodeName);
    // The literal holds the text as typed, with its leading and trailing zero, and the number 12.5
    // comes from that string.
    QVStringRef string = QVNameGetString(static_cast<QVNameRef>(literal->GetValue()));
    EXPECT_EQ(StringToUtf8(string), "012.50");
    double number = 0;
    EXPECT_TRUE(QVStringGetNumericValue(string, &number));
    EXPECT_EQ(number, 12.5);
    // Deleted last, because the literal and its string were reached through this tree.
    QVExpressionDelete(root);
}

TEST_F(QVExpressionParserTest, NestingTooDeepIsAnErrorNotACrash)
{
    for (const char* unit : { "(", "abs(", "f(", "x[" }) {
        QVParseErrors().Clear();
        std::string text;
        for (int depth = 0; depth < 2000; depth++)
            text += unit;
        // Nothing is closed, so the text could not parse in any case; what counts is that the
        // parser returns with an error instead of running out of stack.
        text += "1";
        ExpressionResult result = ParseExpressionText(text.c_str());
        EXPECT_FALSE(result.parsed) << unit;
        EXPECT_NE(result.errors.find("117,"), std::string::npos) << unit;
    }
    // Nesting within the limit parses.
    std::string text(200, '(');
    text += "1";
    text += std::string(200, ')');
    EXPECT_TRUE(ParseExpressionText(text.c_str()).parsed);
}

TEST_F(QVExpressionParserTest, LongOperatorChainsParseAndFreeInConstantStack)
{
    std::string text = "1";
    for (int count = 0; count < 200000; count++)
        text += "+1";
    TestString source(text.c_str());
    QVScriptPoint point(source.Get());
    QVExpression* root = nullptr;
    ASSERT_EQ(point.ParseExpression(kQVExpressionWhole, root), kQVParseNormal);
    // A left-deep tree 200000 nodes high.
    int height = 0;
    // Each "+" takes the tree so far as its left operand: "1+1+1" is (+ (+ 1 1) 1), height 3. Here
    // 200000 operators and the leftmost 1 make 200001. The walk is a loop, since recursion would
    // need a frame for each level.
    for (QVExpression* node = root; node != nullptr; node = node->GetLeft())
        height++;
    EXPECT_EQ(height, 200001);
    // Part of the test as well: deleting by recursion down the left side would go 200000 calls
    // deep.
    QVExpressionDelete(root);
}

} // namespace

TEST_F(QVExpressionParserTest, NestingTooDeepHasAnErrorOfItsOwnFirst)
{
    for (const char* unit : { "(", "abs(" }) {
        QVParseErrors().Clear();
        std::string text;
        for (int depth = 0; depth < 300; depth++)
            text += unit;
        text += "1";
        ExpressionResult result = ParseExpressionText(text.c_str());
        EXPECT_FALSE(result.parsed) << unit;
        // Searching backwards from position 0 can match only there, so this asks whether the
        // errors begin with 1001.
        EXPECT_EQ(result.errors.rfind("1001,", 0), 0u) << unit << ": " << result.errors;
    }
}

// A parse that has used up the stack budget (a floor above the running frame
// stands for it) fails with the depth error, at its first token.
TEST_F(QVExpressionParserTest, AParseWithTheStackUsedUpFailsWithTheDepthError)
{
    uintptr_t saved = g_nativeStackFloor;
    char here = 0;
    // The address of a local stands for the current stack position. With a stack that grows
    // downwards, the parser's frames lie below it and so below a floor set 1 MB higher, which
    // makes the budget look spent at once.
    g_nativeStackFloor = reinterpret_cast<uintptr_t>(&here) + 1024 * 1024;
    ExpressionResult result = ParseExpressionText("1 + 2");
    // Restored before the first check, so no failure can leave the raised floor to later tests.
    g_nativeStackFloor = saved;
    EXPECT_FALSE(result.parsed);
    EXPECT_NE(result.errors.find(std::to_string(kQVParseErrorTooDeep)), std::string::npos)
        << result.errors;
    // The same text parses again, so the failure came from the floor alone.
    EXPECT_TRUE(ParseExpressionText("1 + 2").parsed);
}
