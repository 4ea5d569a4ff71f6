// Tests of the syntax nodes: the three factories, the literal and comma
// evaluations, nodes that cannot evaluate yet, and node ownership.

#include "ScriptTestSupport.h"

#include "QVCommaOperator.h"
#include "QVConstantLiteral.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVFunctionClasses.h"
#include "QVObjectFunctions.h"
#include "QVSystemFunctions.h"
#include "QVKeywordTables.h"
#include "QVLiteral.h"
#include "QVNodeFactories.h"
#include "QVOneOperandFunction.h"
#include "QVOperator.h"
#include "QVParameterlessFunction.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"
#include "QVStatement.h"
#include "QVStatementClasses.h"
#include "QVPlayStatement.h"
#include "QVStatisticsFunction.h"

#include "QVFoundationTesting.h"

#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <float.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

// These tests drive the syntax nodes from creation to evaluation. Nodes come from the statement,
// function and operator factories by id, or from parsing a short text through QVScriptPoint, and
// are then examined by class, settings, dump or the result of Eval and Exec. Parse errors and
// execution errors collect in two shared lists, so a test that compares error text in a loop
// clears the list before each case. Whoever receives a node owns it: factory results mostly go
// into a unique_ptr, parsed trees are released with QVExpressionDelete, and evaluated values with
// QVExecValueRelease. The last tests count memory blocks and make single allocations fail.
class QVNodeTest : public ScriptTest { };

// Turns the output argument into a return value, so that two trees can be compared within one
// expectation.
std::string Dump(const QVExpression* expression)
{
    std::string text;
    QVExpressionDump(expression, text);
    return text;
}

// Every statement word makes a node, and its parse fails visibly until the
// statement is built: the not-implemented error with the word as hint.
TEST_F(QVNodeTest, StatementFactoryMakesANodeForEveryStatementWord)
{
    for (uint16_t index = 0; index < QVKeywordTableCounts[kQVKeywordTableStatement]; index++) {
        const QVKeywordEntry& entry = QVKeywordTables[kQVKeywordTableStatement][index];
        // The table also holds words of other types with id 0, which stand for no statement.
        if (entry.type != kQVStatementTypeStatement) continue;
        std::unique_ptr<QVStatement> statement(QVStatementCreate(entry.id));
        ASSERT_NE(statement, nullptr) << entry.name;
        // typeid on a reference to a polymorphic object gives the class of the object itself.
        // Anything but QVStatement means that the factory has a class of its own for this id.
        const QVStatement& made = *statement;
        EXPECT_NE(typeid(made), typeid(QVStatement)) << entry.name;
    }
}

TEST_F(QVNodeTest, IdsWithoutAWordMakeAPlainStatement)
{
    // The first four are the ids without a word, 136 lies just past the highest id with one, and
    // 5000 is far outside. The factory answers with a usable base node rather than null, so a
    // caller gets an object in every one of these cases.
    for (uint32_t id : { 35u, 90u, 102u, 122u, 136u, 5000u }) {
        std::unique_ptr<QVStatement> statement(QVStatementCreate(id));
        ASSERT_NE(statement, nullptr) << id;
        const QVStatement& made = *statement;
        EXPECT_EQ(typeid(made), typeid(QVStatement)) << id;
    }
}

TEST_F(QVNodeTest, SharedStatementClassesGetTheirSettingFromTheFactory)
{
    // The pointer made here is a temporary that lives to the end of the full expression, which is
    // long enough for one cast and one getter call. The casts are to references, so a node of the
    // wrong class throws std::bad_cast and fails the test instead of giving null.
    auto make = [](uint32_t id) { return std::unique_ptr<QVStatement>(QVStatementCreate(id)); };
    EXPECT_FALSE(dynamic_cast<QVSendStatement&>(*make(9)).IsSend());
    EXPECT_TRUE(dynamic_cast<QVSendStatement&>(*make(109)).IsSend());
    EXPECT_TRUE(dynamic_cast<QVCombineStatement&>(*make(15)).IsCombine());
    EXPECT_FALSE(dynamic_cast<QVCombineStatement&>(*make(114)).IsCombine());
    EXPECT_TRUE(dynamic_cast<QVLocalStatement&>(*make(17)).IsConstant());
    EXPECT_FALSE(dynamic_cast<QVLocalStatement&>(*make(61)).IsConstant());
    EXPECT_TRUE(dynamic_cast<QVDoStatement&>(*make(23)).IsDebug());
    EXPECT_TRUE(dynamic_cast<QVEncryptStatement&>(*make(24)).IsDecrypt());
    EXPECT_TRUE(dynamic_cast<QVDefineStatement&>(*make(25)).IsDefine());
    EXPECT_FALSE(dynamic_cast<QVDefineStatement&>(*make(125)).IsDefine());
    EXPECT_FALSE(dynamic_cast<QVMarkStatement&>(*make(132)).IsMark());
    EXPECT_TRUE(dynamic_cast<QVIncludeStatement&>(*make(97)).IsRequire());
    EXPECT_FALSE(dynamic_cast<QVCopyStatement&>(*make(19)).IsCut());
    EXPECT_TRUE(dynamic_cast<QVCopyStatement&>(*make(22)).IsCut());
    EXPECT_TRUE(dynamic_cast<QVPlayStatement&>(*make(80)).IsPrepare());
    EXPECT_EQ(dynamic_cast<QVPlayStatement&>(*make(76)).GetObjectType(), 46u);
    EXPECT_EQ(dynamic_cast<QVPlayStatement&>(*make(76)).GetPartForm(), 28u);
    EXPECT_EQ(dynamic_cast<QVStartStatement&>(*make(60)).GetTarget(), 8u);
    EXPECT_EQ(dynamic_cast<QVStartStatement&>(*make(115)).GetTarget(), 0u);

    // Four ids make one class and differ only in the operation number, so a mix-up in the factory
    // would still compile and still pass a check of the class.
    struct {
        uint32_t id;
        uint32_t operation;
    } sets[] = { { 27, 5 }, { 57, 3 }, { 118, 6 }, { 129, 1 } };
    for (const auto& set : sets)
        EXPECT_EQ(dynamic_cast<QVArraySetStatement&>(*make(set.id)).GetOperation(), set.operation);

    // Two pairs: each pair names one property, and its ids set that property to opposite values.
    // Ids 28 and 37 both have property 260, once with true and once with false.
    struct {
        uint32_t id;
        uint32_t property;
        bool value;
    } flags[] = { { 28, 260, true }, { 37, 260, false }, { 51, 469, true }, { 128, 469, false } };
    for (const auto& flag : flags) {
        // Kept in a variable because the reference below is used in several statements; a
        // temporary would be destroyed after the first.
        auto statement = make(flag.id);
        auto& enable = dynamic_cast<QVEnableStatement&>(*statement);
        EXPECT_EQ(enable.GetPropertyId(), flag.property) << flag.id;
        EXPECT_EQ(enable.GetValue(), flag.value) << flag.id;
    }

    struct {
        uint32_t id;
        uint32_t mode;
    } modes[] = { { 34, 13 }, { 65, 5 }, { 66, 3 }, { 71, 9 }, { 72, 4 }, { 78, 8 }, { 82, 7 },
        { 111, 6 }, { 121, 1 } };
    for (const auto& mode : modes)
        EXPECT_EQ(dynamic_cast<QVTopLevelStatement&>(*make(mode.id)).GetMode(), mode.mode);
}

TEST_F(QVNodeTest, StatementParseRecordsNotImplementedExceptForBareStatements)
{
    struct {
        const char* text;
        uint32_t id;
        bool parses;
        const char* errors;
    } cases[] = {
        { "reply \"x\"", 95, false, "1000,1,1,reply" },
        { "break", 7, true, "" },
        { "breakpoint", 8, true, "" },
        { "redo", 88, true, "" },
        { "undo", 126, true, "" },
        // A handler word inside a handler fails without an error of its own.
        { "on mouseUp", 105, false, "" },
    };
    for (const auto& test : cases) {
        QVParseErrors().Clear();
        TestString text(test.text);
        QVScriptPoint point(nullptr, nullptr, text.Get());
        QVTokenType type;
        // Consumes the statement word first, because Parse expects the point to stand on it
        // already. The word itself does not choose the node; the id in the case does.
        ASSERT_EQ(point.NextToken(type), kQVParseNormal);
        std::unique_ptr<QVStatement> statement(QVStatementCreate(test.id));
        EXPECT_EQ(statement->Parse(point) == kQVParseNormal, test.parses) << test.text;
        if (test.id == 109) {
            EXPECT_EQ(Dump(*statement), "(statement send)");
        }
        EXPECT_EQ(ParseErrorText(), test.errors) << test.text;
        // The line has to be set when the parse fails as well, so this is checked for every case.
        EXPECT_EQ(statement->GetLine(), 1) << test.text;
    }
}

// The record statement's three forms, and a path form without its path.
TEST_F(QVNodeTest, RecordParsesItsForms)
{
    // The words "sound file" are optional and leave no trace in the node: both path forms give the
    // same dump. A null dump marks a case whose node is not dumped because its parse fails.
    struct {
        const char* text;
        bool parses;
        const char* dump;
        const char* errors;
    } cases[] = {
        { "record pause", true, "(record pause)", "" },
        { "record resume", true, "(record resume)", "" },
        { "record sound file \"a.wav\"", true, "(record \"a.wav\")", "" },
        { "record \"a.wav\"", true, "(record \"a.wav\")", "" },
        // The missing operand is recorded, then the statement's own error.
        { "record sound file", false, nullptr, "\n314," },
    };
    for (const auto& test : cases) {
        QVParseErrors().Clear();
        TestString text(test.text);
        QVScriptPoint point(nullptr, nullptr, text.Get());
        QVTokenType type;
        ASSERT_EQ(point.NextToken(type), kQVParseNormal);
        std::unique_ptr<QVStatement> statement(QVStatementCreate(87));
        EXPECT_EQ(statement->Parse(point) == kQVParseNormal, test.parses) << test.text;
        if (test.dump != nullptr) {
            EXPECT_EQ(Dump(*statement), test.dump) << test.text;
        }
        // The empty case needs its own branch, since find("") succeeds in any text and would let
        // unexpected errors pass. For the failing case the leading newline in "\n314," also proves
        // that another error stands before 314.
        if (*test.errors == 0) {
            EXPECT_EQ(ParseErrorText(), "") << test.text;
        } else {
            EXPECT_NE(ParseErrorText().find(test.errors), std::string::npos) << test.text;
        }
    }
}

// The play statement's forms: the words in their order, a clip that only a
// step or a stop may leave out, a sound's tempo and notes, and where a
// player is looked for.
TEST_F(QVNodeTest, PlayParsesItsForms)
{
    // The dumps show the numbers that the words turn into: command 0 for a plain play, 2 for step
    // back, 3 for step, 6 for pause and 10 for stop; layer 46 for card, 45 for bg and 0 when no
    // layer is named. Of the errors, 274 is a missing clip or player, and 275, 276 and 277 are a
    // missing operand after "at", "options" and "tempo".
    const struct {
        const char* text;
        bool parses;
        const char* dump;
        const char* errors;
    } cases[] = {
        { "play videoClip \"a\"", true, "(play videoclip command 0 \"a\")", "" },
        { "play vc \"a\" looping at 10,20 options \"x\"", true,
            "(play videoclip command 0 \"a\" looping at", "" },
        { "play step back videoClip", true, "(play videoclip command 2)", "" },
        { "play step videoClip", true, "(play videoclip command 3)", "" },
        { "play stop videoClip \"a\"", true, "(play videoclip command 10 \"a\")", "" },
        { "play stop", true, "(play command 10)", "" },
        { "play pause videoClip", false, nullptr, "274," },
        { "play videoClip", false, nullptr, "274," },
        { "play video \"a\"", true, "(play videoclip command 0 \"a\")", "" },
        { "play video \"a\" & \"b\"", true, "(play videoclip command 0 (& \"a\" \"b\"))", "" },
        { "play video", false, nullptr, "274," },
        { "play videoClip \"a\" at", false, nullptr, "275," },
        { "play videoClip \"a\" options", false, nullptr, "276," },
        { "play audioClip \"a\" looping", true, "(play audioclip command 0 \"a\" looping)", "" },
        { "play ac \"a\" tempo 120 \"c d e\"", true, "(play audioclip command 0 \"a\")", "" },
        { "play \"a.wav\"", true, "(play command 0 \"a.wav\")", "" },
        { "play \"a\" tempo", false, nullptr, "277," },
        { "play stop audioClip", true, "(play audioclip command 10)", "" },
        { "play card player \"p\"", true, "(play player layer 46 command 0 \"p\")", "" },
        { "play pause bg player id 3", true, "(play player layer 45 id command 6 3)", "" },
        { "play step player \"p\"", true, "(play player layer 0 command 3 \"p\")", "" },
        { "play player", false, nullptr, "274," },
    };
    for (const auto& test : cases) {
        QVParseErrors().Clear();
        TestString text(test.text);
        QVScriptPoint point(nullptr, nullptr, text.Get());
        QVTokenType type;
        ASSERT_EQ(point.NextToken(type), kQVParseNormal);
        std::unique_ptr<QVStatement> statement(QVStatementCreate(76));
        EXPECT_EQ(statement->Parse(point) == kQVParseNormal, test.parses) << test.text;
        if (test.dump != nullptr) {
            // rfind with position 0 can match only at the start, so this is a prefix test. The
            // "looping at" case depends on it, because its expected text stops before the
            // location.
            EXPECT_EQ(Dump(*statement).rfind(test.dump, 0), 0u) << Dump(*statement);
        }
        if (*test.errors == 0) {
            EXPECT_EQ(ParseErrorText(), "") << test.text;
        } else {
            EXPECT_NE(ParseErrorText().find(test.errors), std::string::npos)
                << test.text << ": " << ParseErrorText();
        }
    }
}

// An operator whose operands are missing (a node outside any tree, or "there",
// which does not parse yet) records an execution error and leaves status 0;
// the process goes on.
TEST_F(QVNodeTest, EveryOperatorTheFactoryAcceptsEvaluatesToAFailureStatus)
{
    // Indexed by operator id. The 30 values serve ids 0 to 29, so an operator added at the end
    // needs a value here, or the loop below reads past the array.
    const int32_t precedences[] = { 0, 1, 13, 13, 12, 13, 11, 11, 11, 11, 10, 10, 9, 9, 8, 8, 8, 8,
        8, 7, 7, 7, 6, 5, 4, 3, 2, 11, 8, 8 };
    for (uint32_t id = kQVOperatorGrouping; id <= kQVOperatorLast; id++) {
        QVExecutionErrors().Clear();
        std::unique_ptr<QVExpression> node(QVOperatorCreate(id));
        ASSERT_NE(node, nullptr) << id;
        EXPECT_EQ(node->GetPrecedence(), precedences[id]) << id;
        QVExecContext context;
        // An arbitrary position that must come back as ",7,3" in the recorded error, which shows
        // that the node reports the context's position.
        context.SetPosition(7, 3);
        // Starts out as none, so the type check after Eval shows that a failing operator leaves no
        // result that someone would have to release.
        QVExecValue value = QVExecValueMakeNone();
        node->Eval(context, value);
        EXPECT_EQ(context.GetStatus(), kQVExecStatusError) << id;
        EXPECT_TRUE(context.HasError()) << id;
        EXPECT_EQ(value.type, kQVExecValueTypeNone) << id;
        std::string errors = ExecutionErrorText();
        EXPECT_NE(errors.find(",7,3"), std::string::npos) << id << " " << errors;
    }
    // An unknown operator id gives a bare expression of factor strength.
    std::unique_ptr<QVExpression> bare(QVOperatorCreate(99));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetPrecedence(), QVExpression::kFactorPrecedence);
    // A new context, so that the error status checked below can come only from this node and not
    // from the last operator in the loop.
    QVExecContext context;
    QVExecValue value = QVExecValueMakeNone();
    bare->Eval(context, value);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
}

TEST_F(QVNodeTest, PlainStatementExecRecordsAnErrorInsteadOfSucceeding)
{
    // Id 90 has no word, so this is the base class, whose own Exec runs. It has to report an
    // error, because a silent success would hide a statement that does nothing.
    std::unique_ptr<QVStatement> statement(QVStatementCreate(90));
    QVExecContext context;
    context.SetPosition(4, 2);
    statement->Exec(context);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    // The same number as the not-implemented parse error, here with the position set above and no
    // hint.
    EXPECT_EQ(ExecutionErrorText(), "1000,4,2");
}

TEST_F(QVNodeTest, FunctionFactoryMakesANodeForEveryFunctionWord)
{
    for (uint16_t index = 0; index < QVKeywordTableCounts[kQVKeywordTableFactor]; index++) {
        const QVKeywordEntry& entry = QVKeywordTables[kQVKeywordTableFactor][index];
        if (entry.type != kQVFactorTypeFunction) continue;
        std::unique_ptr<QVExpression> function(QVFunctionCreate(entry.id));
        // These twelve ids have words, yet the factory gives null for them. Comparing the two
        // conditions checks both directions: null inside the range 222 to 233, and a node
        // everywhere else.
        bool template_object = entry.id >= 222 && entry.id <= 233;
        EXPECT_EQ(function == nullptr, template_object) << entry.name;
        if (function != nullptr) {
            // A cast to a pointer gives null for a node of another class, so the assertion can
            // name the word before the id is read.
            auto* builtin = dynamic_cast<QVBuiltinFunction*>(function.get());
            ASSERT_NE(builtin, nullptr) << entry.name;
            EXPECT_EQ(builtin->GetFunctionId(), entry.id) << entry.name;
        }
    }
    // The four gaps in the function ids, plus 0 and 281, which lie just outside the range 1 to
    // 280. Unlike the statement factory, this one returns null for an unknown id, so its callers
    // must check. Wrapping the result in a unique_ptr frees a node that should not have been made.
    for (uint32_t id : { 0u, 106u, 182u, 191u, 257u, 281u })
        EXPECT_EQ(std::unique_ptr<QVExpression>(QVFunctionCreate(id)), nullptr) << id;
}

TEST_F(QVNodeTest, FunctionTemplatesCarryTheirInstanceData)
{
    std::unique_ptr<QVExpression> date(QVFunctionCreate(50));
    EXPECT_EQ(
        dynamic_cast<QVParameterlessFunction&>(*date).GetInfo().resultType, kQVExecValueTypeString);
    // Some functions have no fixed result type in their data and carry kQVFunctionResultOwnType
    // instead; this one and id 148 below are examples.
    std::unique_ptr<QVExpression> result(QVFunctionCreate(180));
    EXPECT_EQ(dynamic_cast<QVParameterlessFunction&>(*result).GetInfo().resultType,
        kQVFunctionResultOwnType);

    std::unique_ptr<QVExpression> abs(QVFunctionCreate(1));
    // The reference is used only while abs still owns the node. The parse error and the operand
    // error are separate fields that happen to hold the same number for this function.
    const QVOneOperandFunctionInfo& abs_info = dynamic_cast<QVOneOperandFunction&>(*abs).GetInfo();
    EXPECT_EQ(abs_info.parseError, 3u);
    EXPECT_EQ(abs_info.operandType, kQVExecValueTypeDouble);
    EXPECT_EQ(abs_info.operandError, 3u);
    EXPECT_EQ(abs_info.resultType, kQVExecValueTypeDouble);
    std::unique_ptr<QVExpression> numtochar(QVFunctionCreate(148));
    EXPECT_EQ(dynamic_cast<QVOneOperandFunction&>(*numtochar).GetInfo().resultType,
        kQVFunctionResultOwnType);

    std::unique_ptr<QVExpression> sum(QVFunctionCreate(216));
    const QVStatisticsFunctionInfo& sum_info = dynamic_cast<QVStatisticsFunction&>(*sum).GetInfo();
    EXPECT_EQ(sum_info.parseError, 408u);
    EXPECT_EQ(sum_info.evalError, 584u);
}

TEST_F(QVNodeTest, VariantFunctionsGetTheirSettingFromTheFactory)
{
    // As with the statements, each temporary node lasts for one expectation, and a node of the
    // wrong class throws.
    auto make = [](uint32_t id) { return std::unique_ptr<QVExpression>(QVFunctionCreate(id)); };
    EXPECT_TRUE(dynamic_cast<QVBackScriptsFunction&>(*make(84)).IsFlagged());
    EXPECT_FALSE(dynamic_cast<QVBackScriptsFunction&>(*make(11)).IsFlagged());
    EXPECT_TRUE(dynamic_cast<QVFilesFunction&>(*make(54)).IsFolders());
    EXPECT_FALSE(dynamic_cast<QVFilesFunction&>(*make(70)).IsFolders());
    EXPECT_TRUE(dynamic_cast<QVScreenRectFunction&>(*make(188)).IsFlagged());
    EXPECT_TRUE(dynamic_cast<QVControlAtLocFunction&>(*make(269)).IsScreen());
    EXPECT_TRUE(dynamic_cast<QVMeasureTextFunction&>(*make(272)).IsUnicode());
    // Eleven ids share one class. Their chunk types run from 61 to 71 without a gap while the ids
    // follow no order, so each pair has to be checked by itself.
    struct {
        uint32_t id;
        uint32_t chunk;
    } offsets[] = { { 107, 61 }, { 161, 62 }, { 201, 63 }, { 102, 64 }, { 259, 65 }, { 244, 66 },
        { 241, 67 }, { 152, 68 }, { 37, 69 }, { 38, 70 }, { 19, 71 } };
    for (const auto& offset : offsets)
        EXPECT_EQ(dynamic_cast<QVOffsetFunction&>(*make(offset.id)).GetChunkType(), offset.chunk);
}

TEST_F(QVNodeTest, SynonymsMakeTheSameFunctionClass)
{
    for (auto [a, b] : { std::pair { "avg", "arithmeticmean" }, std::pair { "len", "length" },
             std::pair { "lower", "tolower" }, std::pair { "segmentoffset", "wordoffset" } }) {
        const QVKeywordEntry* first = QVKeywordTableLookup(kQVKeywordTableFactor, a, strlen(a));
        const QVKeywordEntry* second = QVKeywordTableLookup(kQVKeywordTableFactor, b, strlen(b));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        std::unique_ptr<QVExpression> one(QVFunctionCreate(first->id));
        std::unique_ptr<QVExpression> two(QVFunctionCreate(second->id));
        const QVExpression& first_made = *one;
        const QVExpression& second_made = *two;
        EXPECT_EQ(typeid(first_made), typeid(second_made)) << a;
        // The class alone would not be enough for the last pair, because the offset functions all
        // share QVOffsetFunction; the dumps have to agree as well.
        EXPECT_EQ(Dump(one.get()), Dump(two.get())) << a;
    }
}

TEST_F(QVNodeTest, LiteralsEvaluateToTheirValue)
{
    QVLiteral literal(QVSTR("text"));
    QVExecContext context;
    QVExecValue value = QVExecValueMakeNone();
    literal.Eval(context, value);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
    ASSERT_EQ(value.type, kQVExecValueTypeValue);
    // Compares the references, not the characters, so it holds only if Eval passes on the same
    // string object that QVSTR gives for this text.
    EXPECT_EQ(value.valueRef, QVSTR("text"));
    // The evaluated value belongs to the caller and has to be released even though it came from a
    // literal.
    QVExecValueRelease(value);
}

TEST_F(QVNodeTest, ConstantsEvaluateToTheirNumberElseTheirText)
{
    // The type decides which of the other fields count: a double is checked against the number,
    // anything else against the text and its length. For the text cases the number 0 is only a
    // filler.
    struct {
        const char* text;
        QVExecValueType type;
        double number;
        const char* string;
        uint32_t length;
    } cases[] = {
        { "pi", kQVExecValueTypeDouble, 3.14159265358979323846, nullptr, 0 },
        { "ten", kQVExecValueTypeDouble, 10, nullptr, 0 },
        { "comma", kQVExecValueTypeValue, 0, ",", 1 },
        { "null", kQVExecValueTypeValue, 0, "\0", 1 },
        { "empty", kQVExecValueTypeValue, 0, "", 0 },
    };
    for (const auto& test : cases) {
        TestString text(test.text);
        QVScriptPoint point(text.Get());
        QVExpression* node = nullptr;
        ASSERT_EQ(point.ParseExpression(kQVExpressionWhole, node), kQVParseNormal) << test.text;
        QVExecContext context;
        QVExecValue value = QVExecValueMakeNone();
        node->Eval(context, value);
        ASSERT_EQ(value.type, test.type) << test.text;
        if (test.type == kQVExecValueTypeDouble) {
            EXPECT_EQ(value.doubleValue, test.number) << test.text;
        } else {
            auto string = static_cast<QVStringRef>(value.valueRef);
            // An assertion, because the loop below reads that many characters. The length also
            // tells "null", with one zero character, from "empty", which has none.
            ASSERT_EQ(QVStringGetLength(string), test.length) << test.text;
            for (uint32_t index = 0; index < test.length; index++)
                EXPECT_EQ(QVStringGetCharAtIndex(string, index), QVChar(test.string[index]));
        }
        QVExecValueRelease(value);
        // A successful parse hands the tree to the caller, so it is deleted here, after the value
        // taken from it has been released.
        QVExpressionDelete(node);
    }
}

TEST_F(QVNodeTest, CommaOperatorJoinsBothSidesAsText)
{
    // Numbers are joined as formatted text, so pi appears with six decimals as "3.141593". An
    // empty side still gets its comma: "a" and the empty text give "a,". With three parts one
    // comma node holds another, and the result is still a flat list.
    struct {
        const char* text;
        const char* joined;
    } cases[] = {
        { "(1, 2)", "1,2" },
        { "(\"a\", \"\")", "a," },
        { "(pi, empty)", "3.141593," },
        { "(1, 2, 3)", "1,2,3" },
    };
    for (const auto& test : cases) {
        TestString text(test.text);
        QVScriptPoint point(text.Get());
        QVExpression* group = nullptr;
        ASSERT_EQ(point.ParseExpression(kQVExpressionWhole, group), kQVParseNormal) << test.text;
        QVExecContext context;
        QVExecValue value = QVExecValueMakeNone();
        // The parsed root is the grouping node for the parentheses and the comma node is its right
        // child. Evaluating the child directly tests the comma without the grouping around it.
        group->GetRight()->Eval(context, value);
        EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal) << test.text;
        ASSERT_EQ(value.type, kQVExecValueTypeString) << test.text;
        EXPECT_EQ(StringToUtf8(static_cast<QVStringRef>(value.valueRef)), test.joined);
        QVExecValueRelease(value);
        QVExpressionDelete(group);
    }
}

TEST_F(QVNodeTest, CommaOperatorReportsTheSideThatFails)
{
    // A side that cannot evaluate (an operator without operands) fails the join.
    auto* comma = new QVCommaOperator;
    // The comma node takes ownership of both sides, so the single delete at the end frees all
    // three nodes.
    comma->SetLeft(new QVLiteral(QVSTR("a")));
    comma->SetRight(QVOperatorCreate(kQVOperatorPlus));
    QVExecContext context;
    QVExecValue value = QVExecValueMakeNone();
    comma->Eval(context, value);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
    // Two errors are recorded for one failure, and both have the position 0,0 because this context
    // was never given one.
    EXPECT_EQ(ExecutionErrorText(), "395,0,0\n119,0,0");
    // The left side evaluates without trouble, but its text must not come out as a partial result.
    EXPECT_EQ(value.type, kQVExecValueTypeNone);
    QVExpressionDelete(comma);
}

// What a failed parse built is freed, also when only partly built: after a
// first round that creates the constants every parse uses, parsing and
// deleting leaves no foundation block behind (the address sanitizer checks
// the nodes themselves).
TEST_F(QVNodeTest, FailedParsesFreeWhatTheyBuilt)
{
    // Each text breaks off or goes wrong at a different depth, for example inside nested calls, in
    // a second subscript or after an operator, so the parser has partly built nodes of different
    // kinds to give back.
    const char* texts[] = {
        "(1 + 2",
        "abs(1, 2)",
        "f(a, b c)",
        "x[1][2",
        "average(1, 2",
        "the max of 1",
        "sum(1, \"x\" &)",
        "(1, (2, (3",
        "1 + \"open",
        "f(g(h(1,",
        "not (1 ,",
    };
    auto parse_all = [&texts] {
        for (const char* source : texts) {
            ExpressionResult result = ParseExpressionText(source);
            EXPECT_FALSE(result.parsed) << source;
        }
        // The recorded errors may hold memory of their own, so they are cleared before the blocks
        // are counted; otherwise they could look like a leak.
        QVParseErrors().Clear();
    };
    parse_all();
    // Taken after the first round, because constants created on first use stay alive on purpose
    // and would otherwise be counted against the second round.
    int64_t live = QVMemoryTestLiveBlocks();
    parse_all();
    EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
}

// Every allocation of a parse fails in turn: the parse may fail, but it
// neither crashes nor leaks (the sanitizers check), and it leaves no pending
// error behind.
TEST_F(QVNodeTest, ParsesSurviveRunningOutOfMemory)
{
    // Mixes many kinds of node: a call, a group with a comma, a subscript, a "the" function and a
    // hexadecimal number. It is created before an allocation is set to fail, so only the parse
    // itself is hit.
    TestString text("abs(x) + (\"text\", 2) * y[1] & the date - 0x1F");
    // Round n makes the n-th allocation fail. If the parse needed 40 allocations, round 41 would
    // find none to fail and end the loop; 500 is only an upper bound.
    for (uint64_t nth = 1; nth < 500; nth++) {
        QVParseErrors().Clear();
        QVMemoryTestFailAllocation(nth);
        // Declared outside the block because the result is checked after the point and the tree
        // are gone.
        bool parsed;
        {
            TestHandlerPoint point(text.Get());
            QVExpression* root = nullptr;
            parsed = point.Point().ParseExpression(kQVExpressionWhole, root) == kQVParseNormal;
            // Also runs after a failed parse, when root may still be null. The tree is deleted
            // inside the block, so that cleaning up is tested while the failure is still set.
            QVExpressionDelete(root);
        }
        // Read before the next call, which switches the failure off. That has to come before the
        // expectations, because they may allocate memory themselves.
        bool failed = QVMemoryTestAllocationFailed();
        QVMemoryTestFailAllocation(0);
        EXPECT_FALSE(QVErrorIsPending()) << "failing allocation " << nth;
        // Clears whatever is pending, so that one bad round does not make the following rounds
        // fail too.
        QVErrorReset();
        // No allocation failed, so this was an ordinary parse and it has to succeed. In the
        // earlier rounds either outcome is accepted.
        if (!failed) {
            EXPECT_TRUE(parsed);
            break;
        }
    }
}

} // namespace
