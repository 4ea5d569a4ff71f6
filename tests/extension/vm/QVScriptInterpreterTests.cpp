// The interpreter over the runtime fixture: rows per opcode, parameter
// mode, group choice and property rule, and backtraces of three levels.

#include "VMTestSupport.h"

#include "QVArray.h"
#include "QVForeign.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVRecord.h"
#include "QVTypeInfo.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vmtest;

namespace {

class Runtime : public testing::Test {
protected:
    void SetUp() override
    {
        m_module.reset(Read(FixtureBytes("runtime")));
        ASSERT_NE(m_module.get(), nullptr) << CatchMessage();
        ASSERT_TRUE(QVScriptEnsureModuleIsUsable(m_module.get())) << CatchMessage();
        ASSERT_TRUE(QVScriptInstantiateModule(m_module.get(), &m_instance));
    }
    void TearDown() override { QVScriptReleaseInstance(m_instance); }

    // The result's description, or the error's message.
    std::string Call(const char* handler, std::vector<QVValueRef> arguments)
    {
        QVValueRef result = nullptr;
        bool done = QVScriptCallHandlerOfInstanceByName(m_instance, QVNAME(handler),
            arguments.data(), static_cast<uint32_t>(arguments.size()), &result);
        std::string text = done ? Describe(result) : "error: " + CatchMessage();
        QVValueRelease(result);
        return text;
    }

    ModuleHolder m_module;
    QVScriptInstanceRef m_instance = nullptr;
};

QVValueRef Number(int32_t value)
{
    QVNumberRef number;
    EXPECT_TRUE(QVNumberCreateWithInteger(value, &number));
    return number;
}

TEST_F(Runtime, Opcodes)
{
    QVValueRef three = Number(3);
    QVValueRef text = QVSTR("words");
    struct Row {
        const char* handler;
        std::vector<QVValueRef> arguments;
        std::string expected;
    } rows[] = {
        { "identity", { text }, "words" },
        { "branch", { kQVTrue }, "yes" },
        { "branch", { kQVFalse }, "no" },
        { "branch", { three }, "error: Value is not a boolean" },
        { "branch_true", { kQVTrue }, "yes" },
        { "branch_true", { kQVFalse }, "no" },
        { "branch_on_empty", {},
            "error: Variables must be assigned before being used - variable  in "
            "test.runtime.branch_on_empty" },
        { "copy", { three }, "3" },
        { "nested", { three }, "3" },
        { "pass_empty", {},
            "error: Variables must be assigned before being used - variable  in "
            "test.runtime.pass_empty" },
        { "indirect", { text }, "words" },
        { "call_value", { three, three }, "error: Value is not a handler" },
        { "fetch_constant", {}, "300" },
        { "recall", {},
            "error: Variables must be assigned before being used - variable anything in "
            "test.runtime." },
        { "store_number", { text },
            "error: Value is not of correct type for assignment to variable - expected type "
            "<type: tarnwick.lang.number> for assigning to variable counter in test.runtime." },
        { "make_list", { three, text }, "[3, \"words\"]" },
        { "bad_key", {}, "error: Value is not a string" },
        { "reset_local", {}, "0" },
        { "reset_temp", {},
            "error: Variables must be assigned before being used - variable  in "
            "test.runtime.reset_temp" },
        { "typed_local", { three },
            "error: Value is not of correct type for assignment to variable - expected type "
            "<type: tarnwick.lang.string> for assigning to variable s in "
            "test.runtime.typed_local" },
        { "wants_number", { text },
            "error: Value is not of correct type for passing as argument - expected type "
            "<type: tarnwick.lang.number> for passing to parameter x of "
            "test.runtime.wants_number" },
        { "wants_number", {},
            "error: Wrong number of arguments passed to handler "
            "test.runtime.wants_number" },
        { "returns_string", {},
            "error: Value is not of correct type for return - expected type <type: "
            "tarnwick.lang.string> "
            "when returning from test.runtime.returns_string" },
        { "nothing_back", {}, Describe(kQVNull) },
        { "call_pick", { three }, "number" },
        { "call_pick", { text }, "any" },
        { "call_unbound", { three }, "error: Unable to bind foreign handler test.runtime.unbound" },
        { "fetch_unbound", {}, Describe(kQVNull) },
        { "no_such_handler", {}, "error: No handler no_such_handler in module test.runtime" },
        { "after_loop_back", { three },
            "error: Variables must be assigned before being used - variable  in "
            "test.runtime.read_second" },
        { "into_argument", { three }, "3" },
        { "into_typed", { text }, "words" },
        { "into_typed", { three },
            "error: Value is not of correct type for assignment to variable - expected type "
            "<type: tarnwick.lang.string> for assigning to variable s in "
            "test.runtime.into_typed" },
    };
    // The second round runs the forms each instruction settled in at its
    // first run: they give the same results and raise the same errors.
    for (int round = 1; round <= 2; round++)
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.handler) + " round " + std::to_string(round));
            std::string got = Call(row.handler, row.arguments);
            // Messages naming a module variable carry no handler.
            if (row.expected.back() == '.')
                EXPECT_EQ(got.substr(0, row.expected.size()), row.expected);
            else
                EXPECT_EQ(got, row.expected);
        }
    QVValueRelease(three);
}

TEST_F(Runtime, ModuleVariablesLiveInTheInstance)
{
    QVValueRef seven = Number(7);
    EXPECT_EQ(Call("remember", { seven }), Describe(kQVNull));
    EXPECT_EQ(Call("recall", {}), "7");
    QVValueRelease(seven);
}

TEST_F(Runtime, ArraysTakeTheLaterOfTwoCaselessKeys)
{
    QVValueRef result = nullptr;
    ASSERT_TRUE(
        QVScriptCallHandlerOfInstanceByName(m_instance, QVNAME("make_array"), nullptr, 0, &result));
    ASSERT_EQ(QVValueGetTypeCode(result), kQVValueTypeCodeArray);
    EXPECT_EQ(QVArrayGetCount(static_cast<QVArrayRef>(result)), 1u);
    QVValueRef value;
    ASSERT_TRUE(QVArrayFetchValue(static_cast<QVArrayRef>(result), false, QVNAME("a"), &value));
    EXPECT_EQ(Describe(value), "2");
    QVValueRelease(result);
}

TEST_F(Runtime, GroupsChooseTheLowestScoreAndFailOnTiesOrNoCandidate)
{
    const char* const kNoMatch = "error: No matching handler for arguments with types (<type: "
                                 "tarnwick.lang.number>) - possible handlers ";
    const struct {
        const char* caller;
        std::string answer;
    } rows[] = {
        // (number) scores 0 against (any)'s 1.
        { "call_pick", "number" },
        // (string) does not take a number: only (number) is left.
        { "call_typed", "number" },
        // (any, any) takes two arguments, so only (any) is a candidate.
        { "call_by_count", "any" },
        // Two candidates of score 1.
        { "call_clash", std::string(kNoMatch) + "(take_any,take_any_too)" },
        // No candidate remains.
        { "call_none_fits", std::string(kNoMatch) + "(take_string)" },
    };
    QVValueRef three = Number(3);
    // Run twice: the second call meets the instruction's cached choice.
    for (int run = 0; run < 2; run++)
        for (const auto& row : rows)
            EXPECT_EQ(Call(row.caller, { three }), row.answer) << row.caller << " run " << run;
    QVValueRelease(three);

    // An empty argument register is used before it is assigned.
    const std::string empty = Call("call_pick_empty", {});
    EXPECT_EQ(empty.rfind("error: Variables must be assigned before being used", 0), 0u) << empty;
}

TEST_F(Runtime, ParameterModes)
{
    // out: the outer array element is replaced; never assigned fails at return.
    QVValueRef arguments[1] = { QVValueRetain(kQVNull) };
    ASSERT_TRUE(
        QVScriptCallHandlerOfInstanceByName(m_instance, QVNAME("set_out"), arguments, 1, nullptr))
        << CatchMessage();
    EXPECT_EQ(Describe(arguments[0]), "written");
    EXPECT_FALSE(
        QVScriptCallHandlerOfInstanceByName(m_instance, QVNAME("miss_out"), arguments, 1, nullptr));
    EXPECT_EQ(CatchMessage(),
        "Variables must be assigned before being used - variable y in test.runtime.miss_out");
    // inout from outside and between bytecode handlers.
    QVValueRelease(arguments[0]);
    arguments[0] = Number(1);
    QVValueRef result = nullptr;
    ASSERT_TRUE(
        QVScriptCallHandlerOfInstanceByName(m_instance, QVNAME("bump"), arguments, 1, &result));
    EXPECT_EQ(Describe(arguments[0]), "7");
    EXPECT_EQ(Describe(result), "7");
    QVValueRelease(result);
    QVValueRelease(arguments[0]);
    QVValueRef one = Number(1);
    EXPECT_EQ(Call("call_bump", { one }), "7");
    QVValueRelease(one);
}

TEST_F(Runtime, BacktraceHasALevelPerFrameInnermostFirst)
{
    QVValueRef three = Number(3);
    QVValueRef arguments[1] = { three };
    // Again once the calls have settled: the frames they push unwind alike.
    for (int round = 1; round <= 2; round++) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(QVScriptCallHandlerOfInstanceByName(
            m_instance, QVNAME("outer"), arguments, 1, nullptr));
        QVErrorRef error;
        ASSERT_TRUE(QVErrorCatch(&error));
        ASSERT_EQ(QVErrorGetDepth(error), 3u);
        const uint32_t lines[] = { 30, 40, 50 };
        for (uint32_t level = 0; level < 3; level++) {
            EXPECT_EQ(Describe(QVErrorGetTargetAtLevel(error, level)), "runtime.src");
            EXPECT_EQ(QVErrorGetRowAtLevel(error, level), lines[level]);
            EXPECT_EQ(QVErrorGetColumnAtLevel(error, level), 1u);
        }
        QVValueRelease(error);
    }
    QVValueRelease(three);
}

TEST_F(Runtime, PropertyRules)
{
    QVValueRef five = Number(5);
    QVValueRef value = nullptr;
    struct Row {
        const char* what;
        std::function<bool()> act;
        const char* message;
    } rows[] = {
        { "read a number property's default",
            [&] { return QVScriptGetPropertyOfInstance(m_instance, QVNAME("count"), &value); },
            "" },
        { "read through a getter handler",
            [&] {
                return QVScriptGetPropertyOfInstance(m_instance, QVNAME("greeting_text"), &value);
            },
            "" },
        { "read before assigned",
            [&] { return QVScriptGetPropertyOfInstance(m_instance, QVNAME("free"), &value); },
            "Properties must be set before begin used - property test.runtime.free" },
        { "unknown property",
            [&] { return QVScriptGetPropertyOfInstance(m_instance, QVNAME("nope"), &value); },
            "No property nope in module test.runtime" },
        { "read-only",
            [&] {
                return QVScriptSetPropertyOfInstance(m_instance, QVNAME("greeting_text"), five);
            },
            "Cannot set read-only property test.runtime.greeting_text" },
        { "wrong type",
            [&] { return QVScriptSetPropertyOfInstance(m_instance, QVNAME("COUNT"), QVSTR("x")); },
            "Value is not of correct type for setting property - expected type <type: "
            "tarnwick.lang.number> "
            "for setting property test.runtime.COUNT" },
        { "set a number",
            [&] { return QVScriptSetPropertyOfInstance(m_instance, QVNAME("count"), five); }, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bool done = row.act();
        EXPECT_EQ(done, *row.message == '\0');
        EXPECT_EQ(CatchMessage(), row.message);
        QVValueRelease(value);
        value = nullptr;
    }
    ASSERT_TRUE(QVScriptGetPropertyOfInstance(m_instance, QVNAME("count"), &value));
    EXPECT_EQ(Describe(value), "5");
    QVValueRelease(value);
    QVValueRelease(five);
}

TEST_F(Runtime, InstancesAndHandlerValues)
{
    QVScriptInstanceRef again;
    ASSERT_TRUE(QVScriptInstantiateModule(m_module.get(), &again));
    EXPECT_EQ(again, m_instance);
    QVScriptReleaseInstance(again);
    QVScriptDefinition* identity
        = QVScriptLookupExport(m_module.get(), QVNAME("identity"), kQVScriptDefinitionKindHandler);
    QVHandlerRef first, second;
    ASSERT_TRUE(QVScriptEvaluateHandlerOfInstance(m_instance, identity, &first));
    ASSERT_TRUE(QVScriptEvaluateHandlerOfInstance(m_instance, identity, &second));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(QVScriptIsMachineHandler(first));
    EXPECT_EQ(Describe(first), "test.runtime.identity()");
    // A machine handler value called by native code, and passed back to bytecode.
    QVValueRef arguments[1] = { QVSTR("round trip") };
    QVValueRef result = nullptr;
    ASSERT_TRUE(QVHandlerInvoke(first, arguments, 1, &result));
    EXPECT_EQ(Describe(result), "round trip");
    QVValueRelease(result);
    EXPECT_EQ(Call("call_value", { first, QVSTR("x") }), "x");
    QVValueRef missing = nullptr;
    EXPECT_TRUE(
        QVScriptCallHandlerOfInstanceIfFound(m_instance, QVNAME("absent"), nullptr, 0, &missing));
    EXPECT_EQ(missing, kQVNull);
    QVValueRelease(missing);
}

} // namespace

namespace {

TEST_F(Runtime, AnyByteOtherThanZeroOfAForeignBoolIsTrueForBothJumps)
{
    struct Row {
        QVTypeInfoRef type;
        uint8_t byte;
        const char* expected;
    } rows[] = {
        { kQVBoolTypeInfo, 1, "yes" },
        { kQVBoolTypeInfo, 0, "no" },
        { kQVBoolTypeInfo, 2, "yes" },
        { kQVCBoolTypeInfo, 0x80, "yes" },
        { kQVCBoolTypeInfo, 0, "no" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.byte));
        uint8_t contents[8] = { row.byte };
        QVForeignValueRef flag;
        ASSERT_TRUE(QVForeignValueCreate(row.type, contents, &flag));
        // Whatever the copy made of the byte, the jumps read the byte it holds.
        *static_cast<uint8_t*>(QVForeignValueGetContentsPtr(flag)) = row.byte;
        EXPECT_EQ(Call("branch", { flag }), row.expected);
        EXPECT_EQ(Call("branch_true", { flag }), row.expected);
        QVValueRelease(flag);
    }
}

// Foreign handler services of the test: everything binds (to a held
// pointer), and a call hands its first argument back as its result.
int g_releases = 0;
int g_held = 0;

bool TestBind(QVScriptInstanceRef, QVScriptDefinition* definition, bool* r_bound)
{
    auto foreign = reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition);
    foreign->state = kQVScriptBindingStateHeld;
    foreign->held_pointer = &g_held;
    if (r_bound != nullptr) *r_bound = true;
    return true;
}

bool TestCall(QVScriptExecution* execution, QVScriptInstanceRef, QVScriptDefinition*,
    uint32_t result_register, const uint32_t* argument_registers, uint32_t count)
{
    QVValueRef value;
    if (count != 1 || !QVScriptExecutionFetchRegister(execution, argument_registers[0], &value))
        return false;
    bool done = QVScriptExecutionStoreRegister(execution, result_register, value);
    QVValueRelease(value);
    return done;
}

void TestRelease(QVScriptModuleRef, QVScriptDefinition*)
{
    g_releases++;
}

const QVScriptForeignServices kTestServices = { TestBind, TestCall, TestRelease, nullptr };

TEST(ForeignSeam, CallsFetchesAndReleasesGoThroughTheServices)
{
    const QVScriptForeignServices* installed = QVScriptGetForeignServices();
    QVScriptSetForeignServices(&kTestServices);
    g_releases = 0;
    {
        ModuleHolder module(Read(FixtureBytes("runtime")));
        ASSERT_TRUE(QVScriptEnsureModuleIsUsable(module.get())) << CatchMessage();
        QVScriptInstanceRef instance;
        ASSERT_TRUE(QVScriptInstantiateModule(module.get(), &instance));
        QVValueRef arguments[1] = { QVSTR("through") };
        QVValueRef result = nullptr;
        ASSERT_TRUE(QVScriptCallHandlerOfInstanceByName(
            instance, QVNAME("call_unbound"), arguments, 1, &result))
            << CatchMessage();
        EXPECT_EQ(Describe(result), "through");
        QVValueRelease(result);
        result = nullptr;
        ASSERT_TRUE(QVScriptCallHandlerOfInstanceByName(
            instance, QVNAME("fetch_unbound"), nullptr, 0, &result));
        ASSERT_EQ(QVValueGetTypeCode(result), kQVValueTypeCodeHandler);
        void* held = nullptr;
        EXPECT_TRUE(QVScriptQueryMachineHandler(static_cast<QVHandlerRef>(result), 1, &held));
        EXPECT_EQ(held, &g_held);
        QVValueRef out = nullptr;
        EXPECT_FALSE(QVHandlerInvoke(static_cast<QVHandlerRef>(result), arguments, 1, &out));
        EXPECT_EQ(CatchMessage(), "out-of-frame indirect foreign handler calls not yet supported");
        QVValueRelease(result);
        QVScriptReleaseInstance(instance);
    }
    EXPECT_EQ(g_releases, 1);
    QVScriptSetForeignServices(installed);
}

} // namespace

namespace {

int g_checks = 0;

bool CountingStackCheck()
{
    return ++g_checks < 2 || QVErrorThrowGeneric(QVSTR("native stack exhausted"));
}

TEST_F(Runtime, EveryOutermostCallMeetsTheStackCheck)
{
    g_checks = 0;
    QVScriptSetStackCheck(CountingStackCheck);
    // The native call into the handler value is a second outermost call.
    QVScriptDefinition* identity
        = QVScriptLookupExport(m_module.get(), QVNAME("identity"), kQVScriptDefinitionKindHandler);
    QVHandlerRef handler;
    ASSERT_TRUE(QVScriptEvaluateHandlerOfInstance(m_instance, identity, &handler));
    EXPECT_EQ(Call("identity", { QVSTR("first") }), "first");
    QVValueRef arguments[1] = { QVSTR("second") };
    QVValueRef result = nullptr;
    EXPECT_FALSE(QVHandlerInvoke(handler, arguments, 1, &result));
    EXPECT_EQ(CatchMessage(), "native stack exhausted");
    QVScriptSetStackCheck(nullptr);
}

} // namespace
