// The instruction decoder and the validation that every module passes once,
// as the last step of being made usable: operand rules, variable slots,
// register counts, and the decoded form of each body that the interpreter
// runs.

#include "QVScriptInternal.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <initializer_list>
#include <string.h>

// Turns packed bytecode into the instruction arrays kept on each handler, after proving that the
// bytes can be decoded. QVScriptValidateModule walks the definitions and hands each handler to
// CheckHandler, which reads the body twice: once to check and count, once to fill arrays of
// exactly the counted size. HandlerCheck carries the growing register count through the operand
// checks. The unchecked decoder here reads the same encoding with no end bound, so it must only be
// given bytes that form whole instructions.
void QVScriptDecodeInstruction(
    const uint8_t** x_cursor, QVScriptOpcode* r_opcode, uint32_t* arguments, uint32_t* r_count)
{
    const uint8_t* cursor = *x_cursor;
    uint8_t first = *cursor++;
    // The high four bits hold the argument count and the low four the opcode: 0x21 is opcode 1
    // with two arguments. A count of 15 means one more byte is added to it, so 0xF3 0x05 is opcode
    // 3 with 20 arguments.
    uint32_t count = first >> 4;
    if (count == 15) count = 15u + *cursor++;
    for (uint32_t index = 0; index < count; index++) {
        uint32_t value = 0;
        for (uint32_t shift = 0;; shift += 7) {
            uint8_t byte = *cursor++;
            // Arguments are little-endian groups of seven bits, with the top bit set on all but
            // the last: 0xAC 0x02 gives 0x2C + (2 << 7) = 300. The mask keeps the shift below 32,
            // since a wider shift of a 32-bit value is undefined.
            value |= static_cast<uint32_t>(byte & 0x7F) << (shift & 31);
            if ((byte & 0x80) == 0) break;
        }
        arguments[index] = value;
    }
    *r_opcode = static_cast<QVScriptOpcode>(first & 15);
    *r_count = count;
    *x_cursor = cursor;
}

void QVScriptFreeDecodedBody(QVScriptDecodedBody* body)
{
    // Null is accepted because CheckHandler passes whatever body it has, including none after an
    // early failure or on a handler not yet given one.
    if (body == nullptr) return;
    // The caches hang off the instructions, so they go before the array that holds them. The
    // argument and jump pointers inside an instruction point into this body's own arrays and are
    // not freed separately.
    for (uint32_t index = 0; index < body->instruction_count; index++)
        QVMemoryDelete(body->instructions[index].group_cache);
    QVMemoryDeleteArray(body->register_types);
    QVMemoryDeleteArray(body->conversion_types);
    QVMemoryDeleteArray(body->parameter_modes);
    QVMemoryDeleteArray(body->instructions);
    QVMemoryDeleteArray(body->pool);
    QVMemoryDelete(body);
}

namespace {

// One instruction as the checked decoder sees it.
struct CheckedInstruction {
    uint32_t address;
    uint32_t next;
    QVScriptOpcode opcode;
    uint32_t count;
    uint32_t arguments[kQVScriptMaximumArguments];
};

// Decodes with every byte checked against the end of the body; false for a
// truncated instruction, a varint over five groups or more than 256
// arguments.
bool DecodeChecked(const uint8_t* code, uint32_t at, uint32_t finish, CheckedInstruction* r_out)
{
    r_out->address = at;
    if (at >= finish) return false;
    uint8_t first = code[at++];
    uint32_t count = first >> 4;
    if (count == 15) {
        if (at >= finish) return false;
        count = 15u + code[at++];
    }
    // The extra byte can raise the count to 270, so this must come before the loop writes into the
    // fixed argument array.
    if (count > kQVScriptMaximumArguments) return false;
    for (uint32_t index = 0; index < count; index++) {
        uint32_t value = 0;
        for (uint32_t group = 0;; group++) {
            if (at >= finish || group == 5) return false;
            uint8_t byte = code[at++];
            // The fifth group supplies bits 28 to 31, so only its low four bits may be set. The
            // mask also covers the continuation bit, which refuses a sixth group.
            if (group == 4 && (byte & 0xF0) != 0) return false;
            value |= static_cast<uint32_t>(byte & 0x7F) << (7 * group);
            if ((byte & 0x80) == 0) break;
        }
        r_out->arguments[index] = value;
    }
    r_out->opcode = static_cast<QVScriptOpcode>(first & 15);
    r_out->count = count;
    r_out->next = at;
    return true;
}

// The kind a definition index is judged by: an external one by its import.
uint32_t JudgedKind(QVScriptModuleRef module, uint32_t index)
{
    QVScriptDefinition* definition = module->definitions[index];
    // An external definition has no kind of its own that an operand could be matched against, so
    // an imported variable passes wherever a local variable would.
    if (definition->kind == kQVScriptDefinitionKindExternal)
        return module
            ->imported_definitions[reinterpret_cast<QVScriptExternalDefinition*>(definition)->index]
            .kind;
    return definition->kind;
}

// State shared by the operand checks of one handler. The register count starts at parameters plus
// typed locals and only grows, so at the end it covers the highest register that any operand
// names.
struct HandlerCheck {
    QVScriptModuleRef module;
    QVScriptHandlerDefinition* handler;
    uint32_t register_count;
};

bool Register(HandlerCheck& check, uint32_t value)
{
    // The largest value is refused because the count needed for it, value + 1, would wrap to zero.
    if (value == 0xFFFFFFFFu) return false;
    if (value >= check.register_count) check.register_count = value + 1;
    return true;
}

bool Registers(HandlerCheck& check, const CheckedInstruction& instruction, uint32_t from)
{
    for (uint32_t index = from; index < instruction.count; index++)
        if (!Register(check, instruction.arguments[index])) return false;
    return true;
}

// The jump's target, as an absolute address; false when outside the body.
bool JumpTarget(
    HandlerCheck& check, const CheckedInstruction& instruction, uint32_t offset, uint32_t* r_target)
{
    // The lowest bit is the sign and the rest the distance, counted from the jump's own first
    // byte: 6 means three bytes forward, 7 three bytes back. Working in 64 bits keeps a large
    // offset from wrapping round into the body.
    int64_t delta = (offset & 1) == 0 ? static_cast<int64_t>(offset / 2)
                                      : -static_cast<int64_t>((offset - 1) / 2);
    int64_t target = static_cast<int64_t>(instruction.address) + delta;
    if (target < check.handler->start_address || target >= check.handler->finish_address)
        return false;
    *r_target = static_cast<uint32_t>(target);
    return true;
}

bool Definition(HandlerCheck& check, uint32_t index, std::initializer_list<uint32_t> kinds)
{
    if (index >= check.module->definition_count) return false;
    uint32_t kind = JudgedKind(check.module, index);
    for (uint32_t allowed : kinds)
        if (kind == allowed) return true;
    return false;
}

// Each case tests the count before reading an argument, because the instruction record is reused
// and still holds older arguments past its count. Besides judging, the register tests raise the
// handler's register count. The target is written for jumps only.
bool OperandsValid(HandlerCheck& check, const CheckedInstruction& instruction, uint32_t* r_target)
{
    const uint32_t* arguments = instruction.arguments;
    uint32_t count = instruction.count;
    switch (instruction.opcode) {
    case kQVScriptOpcodeJump:
        return count == 1 && JumpTarget(check, instruction, arguments[0], r_target);
    case kQVScriptOpcodeJumpIfFalse:
    case kQVScriptOpcodeJumpIfTrue:
        return count == 2 && Register(check, arguments[0])
            && JumpTarget(check, instruction, arguments[1], r_target);
    case kQVScriptOpcodeAssignConstant:
        return count == 2 && Register(check, arguments[0])
            && arguments[1] < check.module->value_count;
    case kQVScriptOpcodeAssign:
        return count == 2 && Registers(check, instruction, 0);
    case kQVScriptOpcodeReturn:
        return count <= 1 && Registers(check, instruction, 0);
    case kQVScriptOpcodeInvoke:
        // The first argument is a definition index, not a register, so the register check starts
        // at the second.
        return count >= 2
            && Definition(check, arguments[0],
                { kQVScriptDefinitionKindHandler, kQVScriptDefinitionKindForeignHandler,
                    kQVScriptDefinitionKindGroup })
            && Registers(check, instruction, 1);
    case kQVScriptOpcodeInvokeIndirect:
        return count >= 2 && Registers(check, instruction, 0);
    case kQVScriptOpcodeFetch:
        return count == 2 && Register(check, arguments[0])
            && Definition(check, arguments[1],
                { kQVScriptDefinitionKindConstant, kQVScriptDefinitionKindVariable,
                    kQVScriptDefinitionKindHandler, kQVScriptDefinitionKindForeignHandler });
    case kQVScriptOpcodeStore:
        return count == 2 && Register(check, arguments[0])
            && Definition(check, arguments[1], { kQVScriptDefinitionKindVariable });
    case kQVScriptOpcodeAssignList:
        return count >= 1 && Registers(check, instruction, 0);
    case kQVScriptOpcodeAssignArray:
        // One register followed by pairs, so the count is odd: 5 is one register and two pairs.
        return count % 2 == 1 && Registers(check, instruction, 0);
    case kQVScriptOpcodeReset:
        return Registers(check, instruction, 0);
    default:
        // The opcode field has sixteen values and the cases above name thirteen; the others are
        // refused here.
        return false;
    }
}

bool IsJump(QVScriptOpcode opcode)
{
    // Relies on the three jump opcodes having the lowest values of the enumeration. An opcode
    // numbered among them would have its last argument taken for an offset in the second pass.
    return opcode <= kQVScriptOpcodeJumpIfTrue;
}

// The type a value is converted to on its way into a slot of the type: none
// for a type that takes any value as it is.
QVTypeInfoRef ConversionType(QVTypeInfoRef type)
{
    if (type == kQVAnyTypeInfo) return nullptr;
    QVResolvedTypeInfo resolved;
    if (type == nullptr || !QVTypeInfoResolve(type, &resolved)) {
        // A type that can't be resolved is no failure here: the error is cleared so it doesn't
        // look like a failed validation, and the type itself is kept as the conversion.
        QVErrorReset();
        return type;
    }
    return resolved.type == kQVAnyTypeInfo ? nullptr : type;
}

// What frames ask of the handler's signature, kept with its body.
bool DescribeRegisters(QVScriptModuleRef module, QVScriptHandlerDefinition* handler,
    QVTypeInfoRef signature, QVScriptDecodedBody* body)
{
    // Registers are laid out with parameters first, then typed locals: two parameters and three
    // locals give types for registers 0 to 4. Registers above those have no entry in the type
    // arrays.
    uint32_t parameters = QVHandlerTypeInfoGetParameterCount(signature);
    uint32_t typed = parameters + handler->local_type_count;
    body->signature = signature;
    body->parameter_count = parameters;
    body->typed_register_count = typed;
    // On failure the arrays already made stay on the body, and the caller frees them with it.
    if (!QVMemoryNewArray(
            typed, sizeof(QVTypeInfoRef), reinterpret_cast<void**>(&body->register_types))
        || !QVMemoryNewArray(parameters, 1, reinterpret_cast<void**>(&body->parameter_modes)))
        return false;
    for (uint32_t index = 0; index < parameters; index++) {
        body->register_types[index] = QVHandlerTypeInfoGetParameterType(signature, index);
        body->parameter_modes[index]
            = static_cast<uint8_t>(QVHandlerTypeInfoGetParameterMode(signature, index));
        if (body->parameter_modes[index] != kQVHandlerTypeFieldModeIn)
            body->has_out_parameters = true;
    }
    for (uint32_t index = 0; index < handler->local_type_count; index++)
        body->register_types[parameters + index]
            = QVScriptTypeOf(module, handler->local_types[index]);
    if (!QVMemoryNewArray(
            typed, sizeof(QVTypeInfoRef), reinterpret_cast<void**>(&body->conversion_types)))
        return false;
    for (uint32_t index = 0; index < typed; index++)
        body->conversion_types[index] = ConversionType(body->register_types[index]);
    body->return_conversion = ConversionType(QVHandlerTypeInfoGetReturnType(signature));
    // Plain means that every parameter is passed in only and none needs a conversion; a handler
    // with no parameters qualifies.
    body->plain_parameters = !body->has_out_parameters;
    for (uint32_t index = 0; index < parameters; index++)
        if (body->conversion_types[index] != nullptr) body->plain_parameters = false;
    return true;
}

// Checks one handler's body and, when it is sound, makes its decoded form.
// A false result with no error pending means malformed.
bool CheckHandler(QVScriptModuleRef module, QVScriptHandlerDefinition* handler)
{
    QVResolvedTypeInfo resolved;
    if (!QVTypeInfoResolve(QVScriptTypeOf(module, handler->type), &resolved)) return false;
    // Parameters and locals count even if no instruction names them. With two parameters and one
    // local the count starts at 3, and an operand naming register 6 raises it to 7.
    HandlerCheck check = { module, handler,
        QVHandlerTypeInfoGetParameterCount(resolved.type) + handler->local_type_count };
    uint32_t start = handler->start_address;
    uint32_t finish = handler->finish_address;
    // An empty body is refused too, so the lengths computed below are above zero.
    if (start >= finish || finish > module->bytecode_size) return false;

    // First pass: the checks, the count of instructions and arguments, and
    // which addresses begin an instruction.
    uint8_t* starts;
    if (!QVMemoryNewArray(finish - start, 1, reinterpret_cast<void**>(&starts))) return false;
    auto* instruction = static_cast<CheckedInstruction*>(nullptr);
    if (!QVMemoryNew(sizeof(CheckedInstruction), reinterpret_cast<void**>(&instruction))) {
        QVMemoryDeleteArray(starts);
        return false;
    }
    uint32_t instruction_count = 0, argument_total = 0;
    bool sound = true;
    QVScriptOpcode last = kQVScriptOpcodeJump;
    for (uint32_t at = start; sound && at < finish;) {
        uint32_t target;
        // Jumps are only tested for range here, since a forward target has not been decoded yet.
        // Whether it begins an instruction is settled in the second pass.
        sound = DecodeChecked(module->bytecode, at, finish, instruction)
            && OperandsValid(check, *instruction, &target);
        if (!sound) break;
        starts[at - start] = 1;
        instruction_count++;
        // Each argument takes at least one byte of the body, so the total can't exceed the body's
        // length.
        argument_total += instruction->count;
        last = instruction->opcode;
        at = instruction->next;
    }
    // Ending on a return keeps execution from running past the last instruction. A body whose last
    // instruction is a backward jump is refused as well.
    sound = sound && last == kQVScriptOpcodeReturn;

    // Second pass: every jump lands on an instruction's first byte; the
    // decoded body takes its form.
    QVScriptDecodedBody* body = nullptr;
    // Kept apart from soundness: this one turns false when memory runs out, the other when the
    // bytecode breaks a rule. Either one discards the body.
    bool made = true;
    if (sound) {
        made = QVMemoryNew(sizeof *body, reinterpret_cast<void**>(&body));
        if (made) {
            // Zeroing lets a half-built body be freed: its instruction count stays 0 until the
            // array is filled, and the flags that DescribeRegisters only ever sets start out
            // false.
            memset(body, 0, sizeof *body);
            body->start_address = start;
            made = QVMemoryNewArray(instruction_count, sizeof(QVScriptInstruction),
                       reinterpret_cast<void**>(&body->instructions))
                && QVMemoryNewArray(
                    argument_total, sizeof(uint32_t), reinterpret_cast<void**>(&body->pool));
        }
        // The index of the instruction that begins at each address.
        uint32_t* index_of = nullptr;
        made = made
            && QVMemoryNewArray(
                finish - start, sizeof(uint32_t), reinterpret_cast<void**>(&index_of));
        if (made) {
            uint32_t counted = 0;
            // Instructions beginning at offsets 0, 3 and 5 get indexes 0, 1 and 2, so a jump to
            // offset 5 becomes a jump to instruction 2.
            for (uint32_t at = 0; at < finish - start; at++)
                if (starts[at]) index_of[at] = counted++;
            uint32_t pool_used = 0;
            uint32_t position = 0;
            for (uint32_t at = start; sound && at < finish; position++) {
                // The result can be ignored because the first pass has already decoded these same
                // bytes successfully.
                DecodeChecked(module->bytecode, at, finish, instruction);
                QVScriptInstruction& decoded = body->instructions[position];
                decoded.opcode = instruction->opcode;
                decoded.argument_count = instruction->count;
                // The pool was allocated at its full size and never moves, so pointers into it
                // stay valid as long as the body does.
                decoded.arguments = body->pool + pool_used;
                memcpy(body->pool + pool_used, instruction->arguments,
                    instruction->count * sizeof(uint32_t));
                // Up to five arguments are also copied into the instruction itself; the full list
                // is always in the pool.
                memcpy(decoded.operands, instruction->arguments,
                    (instruction->count < 5 ? instruction->count : 5) * sizeof(uint32_t));
                pool_used += instruction->count;
                decoded.next_address = instruction->next;
                if (IsJump(instruction->opcode)) {
                    uint32_t target = 0;
                    // The offset is the last argument in every jump: the only one of a plain jump,
                    // the second of a conditional one.
                    JumpTarget(check, *instruction, instruction->arguments[instruction->count - 1],
                        &target);
                    // A target in the middle of an instruction ends the loop, and the body is
                    // freed below before any handler can hold it.
                    sound = starts[target - start] != 0;
                    decoded.target = index_of[target - start];
                    decoded.jump_to = &body->instructions[decoded.target];
                }
                at = instruction->next;
            }
            body->instruction_count = position;
        }
        QVMemoryDeleteArray(index_of);
    }
    QVMemoryDelete(instruction);
    QVMemoryDeleteArray(starts);
    if (made && sound) made = DescribeRegisters(module, handler, resolved.type, body);
    if (!made || !sound) {
        QVScriptFreeDecodedBody(body);
        return false;
    }
    // The handler is changed only after everything has succeeded, so a failure leaves its earlier
    // body and register count in place. The old body is freed before being replaced, which lets
    // validation be repeated.
    handler->register_count = check.register_count;
    QVScriptFreeDecodedBody(handler->body);
    handler->body = body;
    return true;
}

} // namespace

bool QVScriptValidateModule(QVScriptModuleRef module)
{
    // Slots are numbered from zero in definition order on every run: a variable, a handler and a
    // variable give slots 0 and 1. External definitions get none, even when they import a
    // variable.
    module->slot_count = 0;
    for (uint32_t index = 0; index < module->definition_count; index++) {
        QVScriptDefinition* definition = module->definitions[index];
        if (definition->kind == kQVScriptDefinitionKindVariable) {
            reinterpret_cast<QVScriptVariableDefinition*>(definition)->slot_index
                = module->slot_count++;
        } else if (definition->kind == kQVScriptDefinitionKindHandler) {
            if (!CheckHandler(module, reinterpret_cast<QVScriptHandlerDefinition*>(definition)))
                return QVErrorIsPending() ? false : QVScriptThrowMalformed(module);
        }
    }
    return true;
}
