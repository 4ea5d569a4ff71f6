// Foreign handlers through the interpreter: an assembled module whose
// foreign handlers call the tests' C library, with values by value, out
// pointers, callbacks into bytecode, and the built-in counted loop.

#include "VMTestSupport.h"

#include "QVForeign.h"
#include "QVNumber.h"
#include "QVTypeInfo.h"

#include <gtest/gtest.h>

using namespace vmtest;

namespace {

class NativeModule : public testing::Test {
protected:
    void SetUp() override
    {
        m_module.reset(Read(FixtureBytes("native")));
        ASSERT_NE(m_module.get(), nullptr) << CatchMessage();
        ASSERT_TRUE(QVScriptEnsureModuleIsUsable(m_module.get())) << CatchMessage();
        ASSERT_TRUE(QVScriptInstantiateModule(m_module.get(), &m_instance));
    }
    void TearDown() override
    {
        QVScriptReleaseInstance(m_instance);
        g_qvScriptStepBudget = 0;
        EXPECT_FALSE(QVErrorIsPending()) << CatchMessage();
    }

    // The integer a result holds (a number, or a foreign value of an
    // integer type), or the error's message.
    std::string Call(const char* handler, std::vector<QVValueRef> arguments)
    {
        QVValueRef result = nullptr;
        bool done = QVScriptCallHandlerOfInstanceByName(m_instance, QVNAME(handler),
            arguments.data(), static_cast<uint32_t>(arguments.size()), &result);
        std::string text = done ? IntegerText(result) : "error: " + CatchMessage();
        QVValueRelease(result);
        for (QVValueRef argument : m_outputs)
            QVValueRelease(argument);
        m_outputs.clear();
        for (QVValueRef& argument : arguments) {
            if (argument != nullptr && QVValueGetTypeCode(argument) != kQVValueTypeCodeNumber)
                m_outputs.push_back(argument);
            else
                QVValueRelease(argument);
        }
        return text;
    }

    static std::string IntegerText(QVValueRef value)
    {
        QVValueRef number = nullptr;
        if (value == nullptr || !QVScriptConvertValue(value, kQVNumberTypeInfo, &number)
            || number == nullptr)
            return Describe(value);
        std::string text = std::to_string(
            static_cast<int64_t>(QVNumberFetchAsReal(static_cast<QVNumberRef>(number))));
        QVValueRelease(number);
        return text;
    }

    ModuleHolder m_module;
    QVScriptInstanceRef m_instance = nullptr;
    std::vector<QVValueRef> m_outputs;
};

QVValueRef Number(int32_t value)
{
    QVNumberRef number;
    EXPECT_TRUE(QVNumberCreateWithInteger(value, &number));
    return number;
}

TEST_F(NativeModule, BytecodeCallsCFunctionsAndNativeCodeCallsBack)
{
    struct Row {
        const char* handler;
        int32_t a, b;
        const char* expected;
    };
    const Row rows[] = {
        { "sum", -40, 82, "42" },
        // Native code calls the bytecode handler plus, which calls native
        // code again.
        { "through_bytecode", 6, 7, "13" },
        // A bound native function passes on as itself.
        { "through_native", 20, 22, "42" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(Call(row.handler, { Number(row.a), Number(row.b) }), row.expected) << row.handler;
}

TEST_F(NativeModule, OutPointersComeBackIntoTheCallersArguments)
{
    QVValueRef arguments[4] = { Number(23), Number(5), nullptr, nullptr };
    QVValueRef result = nullptr;
    ASSERT_TRUE(
        QVScriptCallHandlerOfInstanceByName(m_instance, QVNAME("quotient"), arguments, 4, &result))
        << CatchMessage();
    EXPECT_EQ(result, kQVNull);
    EXPECT_EQ(IntegerText(arguments[2]), "4");
    EXPECT_EQ(IntegerText(arguments[3]), "3");
    QVValueRelease(result);
    for (QVValueRef argument : arguments)
        QVValueRelease(argument);
}

TEST_F(NativeModule, ACBoolResultAssignsFalseAsWellAsTrue)
{
    // Each handler branches on the result of a C function answering bool,
    // into a register of any type, of the script's boolean type, and as the
    // C bool type. Odd first: the result register is empty before the call.
    const std::pair<int32_t, const char*> rows[] = { { 3, "odd" }, { 4, "even" }, { 7, "odd" } };
    for (const char* handler : { "parity", "parity_boolean", "parity_c" })
        for (const auto& [value, expected] : rows) {
            QVValueRef arguments[1] = { Number(value) };
            QVValueRef result = nullptr;
            ASSERT_TRUE(QVScriptCallHandlerOfInstanceByName(
                m_instance, QVNAME(handler), arguments, 1, &result))
                << value << ": " << CatchMessage();
            EXPECT_EQ(Describe(result), expected) << handler << value;
            QVValueRelease(result);
            QVValueRelease(arguments[0]);
        }
}

TEST_F(NativeModule, AFunctionNotFoundFailsWithTheBindingError)
{
    EXPECT_EQ(Call("call_missing", { Number(1) }),
        "error: Unable to bind foreign handler test.native.missing");
    // The failure leaves the handler unbound: the next call tries again.
    EXPECT_EQ(Call("call_missing", { Number(1) }),
        "error: Unable to bind foreign handler test.native.missing");
}

TEST_F(NativeModule, TheBuiltinCountedLoopCountsDownThroughItsTableEntry)
{
    // A loop whose count never came back would run for ever: the budget
    // stops it.
    g_qvScriptStepBudget = 10000;
    EXPECT_EQ(Call("count_down", { Number(25) }), "0");
    EXPECT_EQ(Call("count_down", { Number(0) }), "0");
    EXPECT_EQ(Call("keep_count", { Number(25) }), "24");
}

TEST_F(NativeModule, EveryStepOfACountedLoopCountsAgainstTheBudget)
{
    // One assign, 26 rounds of the call and its jump, the return: 54
    // steps, which a budget of 55 allows and one of 54 does not.
    g_qvScriptStepBudget = 55;
    EXPECT_EQ(Call("count_down", { Number(25) }), "0");
    g_qvScriptStepBudget = 54;
    EXPECT_EQ(Call("count_down", { Number(25) }), "error: step budget exhausted");
    g_qvScriptStepBudget = 0;
}

} // namespace

namespace {

// The loop and throw handlers of "__builtin__", called through its table as
// a foreign call would call them: a boolean result is one byte, a double
// eight, and Throw leaves its reason as the pending error.
TEST(BuiltinHandlers, LoopsAndThrowThroughTheTable)
{
    ASSERT_EQ(kQVScriptBuiltinForeignTableCount, 20u);
    const QVScriptForeignTableEntry* table = kQVScriptBuiltinForeignTable;

    // RepeatCounted from 3: true three times, the count going 2, 1, 0, then
    // false with the count left at 0.
    uint32_t count = 3;
    uint32_t* address = &count;
    void* counted[1] = { &address };
    for (uint32_t expected : { 2u, 1u, 0u }) {
        uint8_t more = 0;
        table[14](&more, counted);
        EXPECT_EQ(more, 1);
        EXPECT_EQ(count, expected);
    }
    uint8_t more = 1;
    table[14](&more, counted);
    EXPECT_EQ(more, 0);
    EXPECT_EQ(count, 0u);

    const struct {
        uint32_t index;
        double counter, other;
        bool answer;
    } conditions[] = {
        { 15, 1.0, 1.0, true }, // RepeatUpToCondition: counter <= limit
        { 15, 1.5, 1.0, false },
        { 17, 0.5, 1.0, false }, // RepeatDownToCondition: counter >= limit
        { 17, 1.0, 1.0, true },
    };
    for (const auto& row : conditions) {
        double counter = row.counter, limit = row.other;
        void* arguments[2] = { &counter, &limit };
        uint8_t answer = 0xAA;
        table[row.index](&answer, arguments);
        EXPECT_EQ(answer, row.answer ? 1 : 0) << row.index << " " << row.counter;
    }

    const struct {
        uint32_t index;
        double counter, step, next;
    } iterations[] = {
        { 16, 1.5, 0.25, 1.75 }, // RepeatUpToIterate
        { 18, 3.0, -1.0, 2.0 }, // RepeatDownToIterate, with the negative step
    };
    for (const auto& row : iterations) {
        double counter = row.counter, step = row.step, next = 0;
        void* arguments[2] = { &counter, &step };
        table[row.index](&next, arguments);
        EXPECT_EQ(next, row.next) << row.index;
    }

    QVStringRef reason = QVSTR("it broke");
    void* thrown[1] = { &reason };
    EXPECT_FALSE(QVErrorIsPending());
    table[19](nullptr, thrown);
    ASSERT_TRUE(QVErrorIsPending());
    EXPECT_EQ(CatchMessage(), "it broke");
}

} // namespace
