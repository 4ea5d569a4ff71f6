// Tests of the clause readers that statements share: command parameters,
// modifier keys, delays, object lists, the operand readers of function nodes,
// and the deletion of statement and chunk chains.

#include "ScriptTestSupport.h"

#include "QVChunk.h"
#include "QVCommandCall.h"
#include "QVExpression.h"
#include "QVParameter.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVStatement.h"

#include "QVName.h"

#include <memory>
#include <string>

namespace {

class QVStatementClausesTest : public ScriptTest { };

// A script point inside a handler over one line of text, positioned after
// its first word (the statement's keyword).
class Line {
public:
    // The constructor reads the first token itself, so a test's reader starts right behind the
    // keyword while the point still holds that keyword as its current token. A text without a
    // first token fails the expectation here.
    explicit Line(const char* text)
        : m_text(text)
        , m_point(m_text.Get())
    {
        QVTokenType type;
        EXPECT_EQ(Point().NextToken(type), kQVParseNormal);
    }

    QVScriptPoint& Point() { return m_point.Point(); }

    // The text of the next token, "|" at a line end, "<end>" at the end.
    std::string Rest()
    {
        // Reading the token moves the point on, so a second call gives the token after it. A parse
        // error also comes out as "<end>", since only a normal token and a line end are told
        // apart.
        QVTokenType type;
        QVParseResult result = Point().NextToken(type);
        if (result == kQVParseEndOfLine) return "|";
        if (result != kQVParseNormal) return "<end>";
        return StringToUtf8(Point().GetTokenString());
    }

private:
    // Must stay declared before m_point: members are built in declaration order, and m_point is
    // constructed from this text.
    TestString m_text;
    TestHandlerPoint m_point;
};

struct CommandCase {
    const char* text;
    bool parsed;
    const char* dump;
    const char* errors;
};

TEST_F(QVStatementClausesTest, CommandCallsReadParametersToTheEndOfTheLine)
{
    // A failed parse leaves the call without parameters, even when some were read: "foo 1 2" dumps
    // as "(command foo)". An empty parameter before a comma is accepted and dumps as "", but a
    // comma at the end of the line is an error. In "foo (a, b)" the parentheses belong to the
    // expression, so it is one parameter, not two.
    const CommandCase cases[] = {
        { "foo", true, "(command foo)", "" },
        { "foo 1, 2", true, "(command foo 1, 2)", "" },
        { "foo (a, b)", true, "(command foo (group (, (var a) (var b))))", "" },
        { "foo ,1", true, "(command foo \"\", 1)", "" },
        { "foo 1 -- comment", true, "(command foo 1)", "" },
        { "foo 1; bar", true, "(command foo 1)", "" },
        { "foo 1,", false, "(command foo)", "394,1,5\n395,1,5" },
        { "foo 1 2", false, "(command foo)", "396,1,5,2\n395,1,5,2" },
        { "foo \"open", false, "(command foo)", "268,1,1,open\n399,1,1,open\n395,1,1,open" },
        { "foo (1", false, "(command foo)", "116,1,5\n265,1,1\n394,1,5\n395,1,5" },
    };
    for (const CommandCase& test : cases) {
        // The error list outlives a case, so without this the errors of one row would show up in
        // the comparison of the next.
        QVParseErrors().Clear();
        Line line(test.text);
        // The name has to be taken before Parse moves the point past the keyword.
        QVCommandCall call(line.Point().GetTokenName());
        EXPECT_EQ(call.Parse(line.Point()) == kQVParseNormal, test.parsed) << test.text;
        EXPECT_EQ(Dump(call), test.dump) << test.text;
        EXPECT_EQ(ParseErrorText(), test.errors) << test.text;
        EXPECT_EQ(call.GetFlags(), 0) << test.text;
    }
}

TEST_F(QVStatementClausesTest, CommandParametersStopBeforeElse)
{
    Line line("foo 1, 2 else bar");
    QVCommandCall call(line.Point().GetTokenName());
    ASSERT_EQ(call.Parse(line.Point()), kQVParseNormal);
    EXPECT_EQ(Dump(call), "(command foo 1, 2)");
    // The parameter reader leaves "else" unread, so whoever reads on from this point still finds
    // it.
    EXPECT_EQ(line.Rest(), "else");

    Line empty("foo else bar");
    QVCommandCall bare(empty.Point().GetTokenName());
    ASSERT_EQ(bare.Parse(empty.Point()), kQVParseNormal);
    // No parameters at all means a null list, not a list holding one empty parameter.
    EXPECT_EQ(bare.GetParameters(), nullptr);
    EXPECT_EQ(empty.Rest(), "else");
}

TEST_F(QVStatementClausesTest, ModifierKeysAddUpTheirBits)
{
    // Bits of different keys are combined: cmdkey alone is 2 and altkey alone is 4, while
    // "optionkey, ctrlkey" gives 4 + 2 = 6. Keys need a comma between them, and "else" ends the
    // list without an error.
    struct {
        const char* text;
        bool parsed;
        uint16_t bits;
        const char* errors;
    } cases[] = {
        { "with shiftkey, commandkey", true, 3, "" },
        { "with optionkey, ctrlkey", true, 6, "" },
        { "with altkey", true, 4, "" },
        { "with cmdkey else", true, 2, "" },
        { "with", false, 0, "397,1,1" },
        { "with shiftkey,", false, 0, "397,1,6" },
        { "with mouse", false, 0, "393,1,1,mouse" },
        { "with shiftkey optionkey", false, 0, "396,1,6,optionkey" },
    };
    for (const auto& test : cases) {
        QVParseErrors().Clear();
        Line line(test.text);
        uint16_t bits = 0;
        EXPECT_EQ(QVStatementParseModifierKeys(line.Point(), bits) == kQVParseNormal, test.parsed)
            << test.text;
        // The bits are compared after a success only; this test promises nothing about their value
        // when parsing fails.
        if (test.parsed) {
            EXPECT_EQ(bits, test.bits) << test.text;
        }
        EXPECT_EQ(ParseErrorText(), test.errors) << test.text;
    }
}

TEST_F(QVStatementClausesTest, DelaysReadTheirUnit)
{
    // A delay without a unit gets the same unit as ticks, 237. A word that is no unit, such as
    // "with", is left unread. Without "in" the reader succeeds with a null delay, which dumps as
    // "-", and leaves "to" in place.
    struct {
        const char* text;
        bool parsed;
        const char* delay;
        uint32_t unit;
        const char* rest;
    } cases[] = {
        { "send in 2", true, "2", 237, "<end>" },
        { "send in 2 ticks", true, "2", 237, "<end>" },
        { "send in 2 tick", true, "2", 237, "<end>" },
        { "send in 2 seconds", true, "2", 192, "<end>" },
        { "send in 2 second", true, "2", 192, "<end>" },
        { "send in 2 secs", true, "2", 192, "<end>" },
        { "send in 5 milliseconds", true, "5", 129, "<end>" },
        { "send in 1, 2 sec", true, "(, 1 2)", 192, "<end>" },
        { "send in 3 with x", true, "3", 237, "with" },
        { "send to me", true, "-", 0, "to" },
        { "send in", false, "-", 0, "<end>" },
    };
    for (const auto& test : cases) {
        QVParseErrors().Clear();
        Line line(test.text);
        QVExpression* delay = nullptr;
        uint32_t unit = 0;
        EXPECT_EQ(QVStatementParseDelay(line.Point(), delay, unit) == kQVParseNormal, test.parsed)
            << test.text;
        std::string dump;
        QVExpressionDump(delay, dump);
        EXPECT_EQ(dump, test.delay) << test.text;
        // With no delay read, the unit has no meaning and is not compared.
        if (test.parsed && delay != nullptr) {
            EXPECT_EQ(unit, test.unit) << test.text;
        }
        EXPECT_EQ(line.Rest(), test.rest) << test.text;
        // The error text is written out here because the table has a single failing row; another
        // one that fails differently needs its own column.
        if (!test.parsed) {
            EXPECT_EQ(ParseErrorText(), "114,1,1\n392,1,1") << test.text;
        }
        QVExpressionDelete(delay);
    }
}

TEST_F(QVStatementClausesTest, ObjectListsEndBeforeElseAndTo)
{
    struct {
        const char* text;
        const char* rest;
    } empty_lists[] = { { "copy", "<end>" }, { "copy else x", "else" }, { "copy to x", "to" } };
    for (const auto& test : empty_lists) {
        Line line(test.text);
        // Starting from a non-null pointer shows that the reader itself sets the head to null for
        // an empty list. The value must never be followed.
        QVChunk* head = reinterpret_cast<QVChunk*>(1);
        ASSERT_EQ(QVStatementParseObjectList(line.Point(), 0, head), kQVParseNormal) << test.text;
        EXPECT_EQ(head, nullptr) << test.text;
        EXPECT_EQ(line.Rest(), test.rest) << test.text;
    }
    // Chunks joined by "and" make a list of two.
    Line line("copy button 1 and field 2");
    QVChunk* head = nullptr;
    ASSERT_EQ(QVStatementParseObjectList(line.Point(), 0, head), kQVParseNormal);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->GetNext(), nullptr);
    EXPECT_EQ(head->GetNext()->GetNext(), nullptr);
    EXPECT_EQ(ParseErrorText(), "");
    QVChunkChainDelete(head);
}

TEST_F(QVStatementClausesTest, OperandListReader)
{
    // Seven operands pass and an eighth is an error. Parentheses inside the list group: "f(1, (2,
    // 3), 4)" counts three operands, not four.
    struct {
        const char* text;
        bool parsed;
        uint32_t count;
        const char* errors;
    } cases[] = {
        { "f()", true, 0, "" },
        { "f(1)", true, 1, "" },
        { "f(1, (2, 3), 4)", true, 3, "" },
        { "f(1,2,3,4,5,6,7)", true, 7, "" },
        { "f(1,2,3,4,5,6,7,8)", false, 0, "125,1,15,,\n" },
        { "f(1 2)", false, 0, "126,1,3,2\n" },
        { "f(1", false, 0, "125,1,2\n" },
        { "f 1", false, 0, "124,1,1,1\n" },
        // Only parameter lists take a comma just before ")".
        { "f(,)", false, 0, "114,1,3,)\n122,1,3,)\n" },
        { "f(1 +)", false, 0, "114,1,5,)\n122,1,5,)\n" },
    };
    for (const auto& test : cases) {
        QVParseErrors().Clear();
        Line line(test.text);
        QVExpression* operands[QVExpression::kMaximumOperands] = {};
        // A count no row expects, so the reader has to write it in every case, including the 0
        // after a failure.
        uint32_t count = 99;
        EXPECT_EQ(QVExpression::ParseOperandList(line.Point(), operands, count) == kQVParseNormal,
            test.parsed)
            << test.text;
        EXPECT_EQ(count, test.count) << test.text;
        std::string errors = ParseErrorText();
        EXPECT_EQ(errors.empty() ? errors : errors + "\n", test.errors) << test.text;
        // After a failure the count is 0 and nothing is deleted here, so operands read before the
        // error, like the 1 in "f(1 2)", are left to the reader.
        for (uint32_t index = 0; index < count; index++)
            QVExpressionDelete(operands[index]);
    }
}

TEST_F(QVStatementClausesTest, CountCheckingReaders)
{
    // With the_form set, the maximum decides how much follows "of": for "f of 2 + 3" a maximum of
    // 1 takes the whole sum, while a maximum of 2 takes just the 2 and leaves the second slot
    // null. The parenthesised form is accepted either way. Too few or too many operands fail and
    // leave the slots null.
    struct {
        const char* text;
        bool the_form;
        uint32_t minimum;
        uint32_t maximum;
        bool parsed;
        const char* operands;
    } cases[] = {
        { "f", true, 0, 1, true, "-" },
        { "f of 2 + 3", true, 0, 1, true, "(+ 2 3)" },
        { "f of 2 + 3", true, 1, 2, true, "2 -" },
        { "f 2", true, 1, 1, false, "-" },
        { "f(1, 2)", false, 1, 2, true, "1 2" },
        { "f(1)", false, 2, 3, false, "- - -" },
        { "f(1, 2, 3)", false, 2, 3, true, "1 2 3" },
        { "f(1, 2, 3, 4)", false, 2, 3, false, "- - -" },
        { "f(1, 2)", true, 2, 3, true, "1 2 -" },
        { "f()", false, 0, 0, true, "" },
        { "f(1)", false, 0, 0, false, "" },
    };
    for (const auto& test : cases) {
        Line line(test.text);
        // Needs at least as many slots as the largest maximum in the table. They start as null
        // because no count comes back, and unfilled slots are dumped as "-" and passed to the
        // delete below.
        QVExpression* operands[4] = {};
        bool parsed = QVExpression::ParseOperands(
                          line.Point(), test.the_form, test.minimum, test.maximum, operands)
            == kQVParseNormal;
        EXPECT_EQ(parsed, test.parsed) << test.text;
        std::string dump;
        for (uint32_t index = 0; index < test.maximum; index++) {
            if (index > 0) dump += " ";
            QVExpressionDump(operands[index], dump);
            QVExpressionDelete(operands[index]);
        }
        EXPECT_EQ(dump, test.operands) << test.text;
    }
}

TEST_F(QVStatementClausesTest, ParameterListReaderAddsAnEmptyParameterForATrailingComma)
{
    Line line("sum(1,)");
    QVParameter* head = nullptr;
    ASSERT_EQ(QVExpression::ParseParameterList(line.Point(), head), kQVParseNormal);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->GetNext(), nullptr);
    EXPECT_EQ(head->GetNext()->GetExpression(), nullptr);
    EXPECT_EQ(head->GetNext()->GetNext(), nullptr);
    QVParameterChainDelete(head);

    // Two good parameters come before the error, yet the head must end up null, so the caller has
    // nothing to delete.
    Line failing("sum(1, 2 3)");
    head = nullptr;
    EXPECT_EQ(QVExpression::ParseParameterList(failing.Point(), head), kQVParseError);
    EXPECT_EQ(head, nullptr);
    // The errors were not cleared after "sum(1,)", so this exact match also shows that the
    // trailing comma raised none.
    EXPECT_EQ(ParseErrorText(), "126,1,8,3");
}

TEST_F(QVStatementClausesTest, ChainsAreDeletedWhole)
{
    // The sanitizers see that every node is freed.
    QVStatement* first = new QVStatement;
    first->SetNext(new QVStatement);
    first->GetNext()->SetNext(new QVStatement);
    // The caller's pointer is not reset here, so first must not be used afterwards. A null chain
    // is accepted as well.
    QVStatementChainDelete(first);
    QVStatementChainDelete(nullptr);

    QVChunk* chunks = new QVChunk(60);
    chunks->SetNext(new QVChunk(50));
    // Unlike the statement version, this one sets the caller's pointer to null.
    QVChunkChainDelete(chunks);
    EXPECT_EQ(chunks, nullptr);
}

} // namespace
