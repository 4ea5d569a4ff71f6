// Validation of bodies: one row per operand rule, the count escape, the
// jump targets and the ranges of a body, over the validator's fixture,
// whose handler "target" (two parameters, three locals) takes each row's
// bytes as its body.

#include "VMTestSupport.h"

#include "QVMemory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vmtest;

namespace {

// Definition indices of the fixture.
enum : uint8_t {
    // These must follow the order of definitions in the fixture. They serve both as indices into
    // the module's table and as operand bytes in the bodies below, where each fits in one byte.
    kAny = 0,
    kZero = 1,
    kOne = 2,
    kVariable = 3,
    kHandler = 4,
    kForeign = 5,
    kGroup = 6,
    kTarget = 7,
    kExternalHandler = 8,
    kProperty = 9,
    // One past the last definition, used as the smallest index that must be refused.
    kDefinitionCount = 10
};

struct Outcome {
    bool valid;
    std::string message;
    uint32_t registers;
};

// Reads the fixture, gives "target" the body (appended to the bytecode,
// finish moved by finish_delta) and makes the module usable.
Outcome Validate(const std::vector<uint8_t>& body, int32_t finish_delta = 0)
{
    ModuleHolder module(Read(FixtureBytes("validate")));
    EXPECT_NE(module.get(), nullptr);
    // EXPECT_NE lets the function run on, and ASSERT_NE cannot be used in a function that returns
    // a value, so a failed read has to leave here explicitly.
    if (module.get() == nullptr) return { false, CatchMessage(), 0 };
    uint32_t old_size = module->bytecode_size;
    void* code;
    EXPECT_TRUE(QVMemoryNewArray(old_size + body.size(), 1, &code));
    // The old bytecode is kept at the front, so the addresses of the fixture's other handlers
    // remain right.
    memcpy(code, module->bytecode, old_size);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!body.empty()) memcpy(static_cast<uint8_t*>(code) + old_size, body.data(), body.size());
    // The module owns its bytecode array, so the old one is freed before the pointer is replaced,
    // and the new one then belongs to the module.
    QVMemoryDeleteArray(module->bytecode);
    module->bytecode = static_cast<uint8_t*>(code);
    module->bytecode_size = static_cast<uint32_t>(old_size + body.size());
    auto target = reinterpret_cast<QVScriptHandlerDefinition*>(module->definitions[kTarget]);
    target->start_address = old_size;
    // With no delta the body ends exactly at the end of the bytecode. A delta of 3 puts the finish
    // 3 bytes beyond it, and a negative one cuts the body short.
    target->finish_address = static_cast<uint32_t>(old_size + body.size() + finish_delta);
    Outcome outcome;
    outcome.valid = QVScriptEnsureModuleIsUsable(module.get());
    outcome.message = CatchMessage();
    // Copied out now, because the module and its handler go away with the holder when this
    // function returns.
    outcome.registers = target->register_count;
    return outcome;
}

const char kMalformed[] = "test.validate is not valid - malformed bytecode";

TEST(Validation, OperandRules)
{
    // The high half of the first byte is the argument count and the low half the opcode. A count
    // of 15 means that the next byte is added to it: 0xF6, 0x02 is opcode 6 with 15 + 2 = 17
    // arguments. Those are the handler, the result register and the 15 registers pushed below.
    std::vector<uint8_t> invoke17 = { 0xF6, 0x02, kHandler, 0 };
    for (int index = 0; index < 15; index++)
        invoke17.push_back(static_cast<uint8_t>(index));
    invoke17.push_back(0x05);
    // Opcode 12 with 15 + 0xF2 = 257 arguments, one more than is allowed. All of them are present,
    // so only the count can be at fault.
    std::vector<uint8_t> too_many = { 0xFC, 0xF2 };
    for (int index = 0; index < 257; index++)
        too_many.push_back(0);
    too_many.push_back(0x05);
    // The same opcode with 15 + 0xF1 = 256 arguments, the largest count accepted.
    std::vector<uint8_t> most = { 0xFC, 0xF1 };
    for (int index = 0; index < 256; index++)
        most.push_back(0);
    most.push_back(0x05);
    // Rows mostly come in pairs on either side of a rule. The closing 0x05 is a return without
    // arguments; a body that ends in a jump is refused even if the jump's target is good, so
    // operand rows need it to fail or pass on the operand alone.
    struct Row {
        const char* what;
        // A jump offset keeps its sign in the lowest bit and its size in the rest, counted from
        // the jump's first byte. So 0x04 is +2, the next instruction after a two-byte jump, and
        // 0x03 is -1. The target must be the first byte of an instruction within the body; 0x06,
        // +3, in a three-byte body is the finish and is refused.
        std::vector<uint8_t> body;
        bool valid;
    } rows[] = {
        { "return alone", { 0x05 }, true },
        { "return register 0", { 0x15, 0x00 }, true },
        { "return two registers", { 0x25, 0x00, 0x01 }, false },
        { "jump to its own first byte", { 0x10, 0x01, 0x05 }, true },
        { "jump to the next instruction", { 0x10, 0x04, 0x05 }, true },
        { "jump into its own argument", { 0x10, 0x02, 0x05 }, false },
        { "jump to the finish", { 0x10, 0x06, 0x05 }, false },
        { "jump back to the first instruction", { 0x05, 0x10, 0x03, 0x05 }, true },
        { "jump before the start", { 0x10, 0x03, 0x05 }, false },
        { "jump back to an instruction", { 0x05, 0x10, 0x03 }, false },
        { "body ending in a jump", { 0x10, 0x01 }, false },
        { "jump without an offset", { 0x00, 0x05 }, false },
        { "jump if false to the return", { 0x21, 0x00, 0x06, 0x05 }, true },
        { "jump if true into itself", { 0x22, 0x00, 0x04, 0x05 }, false },
        { "assign constant, last index", { 0x23, 0x00, 0x01, 0x05 }, true },
        { "assign constant, index = count", { 0x23, 0x00, 0x02, 0x05 }, false },
        { "assign", { 0x24, 0x00, 0x01, 0x05 }, true },
        { "assign, register 0xFFFFFFFF", { 0x24, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x05 },
            false },
        { "assign with one argument", { 0x14, 0x00, 0x05 }, false },
        { "invoke a handler", { 0x26, kHandler, 0x00, 0x05 }, true },
        { "invoke a foreign handler", { 0x26, kForeign, 0x00, 0x05 }, true },
        { "invoke a group", { 0x26, kGroup, 0x00, 0x05 }, true },
        { "invoke an imported handler", { 0x26, kExternalHandler, 0x00, 0x05 }, true },
        { "invoke an imported type", { 0x26, kAny, 0x00, 0x05 }, false },
        { "invoke a variable", { 0x26, kVariable, 0x00, 0x05 }, false },
        { "invoke past the definitions", { 0x26, kDefinitionCount, 0x00, 0x05 }, false },
        { "invoke with one argument", { 0x16, kHandler, 0x05 }, false },
        { "invoke with 17 arguments", invoke17, true },
        { "invoke indirect", { 0x37, 0x00, 0x01, 0x02, 0x05 }, true },
        { "invoke indirect, one argument", { 0x17, 0x00, 0x05 }, false },
        { "fetch a constant", { 0x28, 0x00, kZero, 0x05 }, true },
        { "fetch a variable", { 0x28, 0x00, kVariable, 0x05 }, true },
        { "fetch a handler", { 0x28, 0x00, kHandler, 0x05 }, true },
        { "fetch a foreign handler", { 0x28, 0x00, kForeign, 0x05 }, true },
        { "fetch a group", { 0x28, 0x00, kGroup, 0x05 }, false },
        { "fetch a property", { 0x28, 0x00, kProperty, 0x05 }, false },
        { "fetch past the definitions", { 0x28, 0x00, kDefinitionCount, 0x05 }, false },
        { "store into a variable", { 0x29, 0x00, kVariable, 0x05 }, true },
        { "store into a constant", { 0x29, 0x00, kZero, 0x05 }, false },
        { "assign list of none", { 0x1A, 0x00, 0x05 }, true },
        { "assign list without a register", { 0x0A, 0x05 }, false },
        { "assign array, one pair", { 0x3B, 0x00, 0x01, 0x02, 0x05 }, true },
        { "assign array, half a pair", { 0x2B, 0x00, 0x01, 0x05 }, false },
        { "reset nothing", { 0x0C, 0x05 }, true },
        { "reset registers", { 0x2C, 0x00, 0x04, 0x05 }, true },
        { "opcode 13", { 0x0D, 0x05 }, false },
        { "opcode 15", { 0x0F, 0x05 }, false },
        { "truncated argument", { 0x15 }, false },
        { "truncated varint", { 0x15, 0x80 }, false },
        { "varint of six groups", { 0x15, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00 }, false },
        { "truncated count escape", { 0xF5 }, false },
        { "256 arguments", most, true },
        { "257 arguments", too_many, false },
        { "empty body", {}, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Outcome outcome = Validate(row.body);
        EXPECT_EQ(outcome.valid, row.valid);
        // An accepted body must also leave no error pending, so the message is checked in both
        // cases.
        EXPECT_EQ(outcome.message, row.valid ? "" : kMalformed);
    }
}

TEST(Validation, RegisterCountIsTheHighestNamedOrTheDeclared)
{
    // No register is named, so the count is what the handler declares: 2 parameters and 3 locals
    // make 5.
    EXPECT_EQ(Validate({ 0x05 }).registers, 5u);
    // Registers count from 0, so naming register 40 needs 41 of them.
    EXPECT_EQ(Validate({ 0x15, 40 }).registers, 41u);
    // Register 2 alone would need only 3, but the count never falls below the declared 5.
    EXPECT_EQ(Validate({ 0x15, 0x02 }).registers, 5u);
}

TEST(Validation, BodiesReachingPastTheBytecodeAreMalformed)
{
    // The return itself is sound, but the finish lies 3 bytes past the end of the bytecode.
    EXPECT_FALSE(Validate({ 0x05 }, 3).valid);
    // Taking 2 from a two-byte body puts the finish at the start, so the range is empty and is
    // refused although two returns lie there.
    EXPECT_FALSE(Validate({ 0x05, 0x05 }, -2).valid);
}

TEST(Validation, VariablesGetSlotsInDefinitionOrder)
{
    ModuleHolder module(Read(FixtureBytes("validate")));
    ASSERT_TRUE(QVScriptEnsureModuleIsUsable(module.get())) << CatchMessage();
    EXPECT_EQ(module->slot_count, 1u);
    // The variable is definition 3 but gets slot 0, because slots are numbered over variables
    // alone.
    EXPECT_EQ(
        reinterpret_cast<QVScriptVariableDefinition*>(module->definitions[kVariable])->slot_index,
        0u);
}

} // namespace
