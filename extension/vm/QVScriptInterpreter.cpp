// The interpreter: one dispatch loop over the decoded bodies of a module's
// handlers, with calls between bytecode handlers pushing pooled frames
// instead of recursing on the native stack.

#include "QVScriptInternal.h"

#include "QVForeignHandler.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVForeignInline.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVNumberInline.h"
#include "QVProperList.h"
#include "QVRecord.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"
#include "QVValueCount.h"

#include <string.h>

uint64_t g_qvScriptStepBudget = 0;

namespace {

QVScriptModuleRef g_currentModule = nullptr;
QVScriptWidgetBeforeHook g_widgetBefore = nullptr;
QVScriptWidgetAfterHook g_widgetAfter = nullptr;
const QVScriptForeignServices* g_foreignServices = nullptr;
QVScriptStackCheck g_stackCheck = nullptr;

struct Frame {
    Frame* caller;
    QVScriptInstanceRef instance;
    QVScriptModuleRef module;
    QVScriptHandlerDefinition* handler;
    const QVScriptDecodedBody* body;
    const QVScriptInstruction* code; // the body's instructions
    // The caller's instruction to continue at (null for the outermost
    // frame); the one before it is the call.
    const QVScriptInstruction* resume;
    QVValueRef* slots;
    uint32_t slot_count;
    uint32_t slot_capacity;
    uint32_t result_register;
    uint32_t* argument_map;
    uint32_t argument_map_count;
    uint32_t argument_map_capacity;
    Frame* next_free;
    // The frame has a caller whose result register takes the result as it
    // is, and no out parameters to write back: a return the run loop takes.
    bool plain_return;
};

// Frames popped are kept for the next push, their slot arrays with them.
Frame* s_freeFrames = nullptr;

// Where the two shared values of the bool type are kept (they are made and
// freed there, the place stays).
const QVValueRef* const s_sharedBools = QVForeignHandlerSharedBools();

} // namespace

struct QVScriptExecution {
    bool error;
    Frame* frame;
    uint32_t pc;
    const QVScriptInstruction* instruction;
    QVValueRef* outer_arguments;
    uint32_t outer_count;
    QVValueRef* outer_result;
};

void QVScriptSetForeignServices(const QVScriptForeignServices* services)
{
    g_foreignServices = services;
}

const QVScriptForeignServices* QVScriptGetForeignServices(void)
{
    return g_foreignServices;
}

QVScriptModuleRef QVScriptGetCurrentModule(void)
{
    return g_currentModule;
}

QVScriptModuleRef QVScriptSetCurrentModule(QVScriptModuleRef module)
{
    QVScriptModuleRef previous = g_currentModule;
    g_currentModule = module;
    return previous;
}

void QVScriptSetStackCheck(QVScriptStackCheck check)
{
    g_stackCheck = check;
}

void QVScriptSetWidgetHooks(QVScriptWidgetBeforeHook before, QVScriptWidgetAfterHook after)
{
    g_widgetBefore = before;
    g_widgetAfter = after;
}

QVNameRef QVScriptRegisterName(
    QVScriptModuleRef module, const QVScriptHandlerDefinition* handler, uint32_t reg)
{
    const QVScriptType* type = module->types[handler->type];
    uint32_t parameters = handler->body != nullptr ? handler->body->parameter_count : 0;
    if (reg < parameters) {
        if (type->kind == kQVScriptTypeKindHandler
            || type->kind == kQVScriptTypeKindForeignHandler) {
            auto signature = reinterpret_cast<const QVScriptHandlerType*>(type);
            if (reg < signature->parameter_name_count) return signature->parameter_names[reg];
        }
        return kQVEmptyName;
    }
    uint32_t local = reg - parameters;
    return local < handler->local_name_count ? handler->local_names[local] : kQVEmptyName;
}

namespace {

// The counts and type reads of the hot paths, inline: a retain or a release
// that only moves the count, and the type of a number, take no call.
template<typename T> inline T Retain(T value)
{
    return static_cast<T>(QVValueRetainInline(value));
}

// Numbers that the interpreter released last, kept (each with the one
// reference the pool holds) for the next number an operation makes, so that
// the arithmetic of a loop or a recursion recycles its results without the
// foundation's allocation and destruction.
constexpr uint32_t kNumberPoolSize = 64;
QVValueRef s_numberPool[kNumberPoolSize];
uint32_t s_numberPoolCount = 0;

// A release that ends a plain number puts it in the pool while there is
// room; every other last release goes to the foundation.
[[gnu::always_inline]] inline void Release(QVValueRef value)
{
    if (value == nullptr) return;
    QVValue* header = QVValueHeader(value);
    if (__builtin_expect(header->references > 1, 1)) {
        header->references -= 1;
        return;
    }
    if ((header->flags >> kQVValueTypeCodeShift) == kQVValueTypeCodeNumber
        && (header->flags & kQVValueFlagInterned) == 0 && s_numberPoolCount < kNumberPoolSize) {
        s_numberPool[s_numberPoolCount++] = value;
        return;
    }
    QVValueRelease(value);
}

// Gives the place a number of the double: in place when the place holds the
// only reference to a number that is not interned, else a number from the
// pool (set up as the foundation makes a real number) or a new one.
[[gnu::always_inline]] inline bool AssignNumber(QVValueRef* x_place, double value)
{
    QVValueRef held = *x_place;
    if (held != nullptr) {
        QVValue* header = QVValueHeader(held);
        if ((header->flags >> kQVValueTypeCodeShift) == kQVValueTypeCodeNumber
            && header->references == 1 && (header->flags & kQVValueFlagInterned) == 0) {
            header->flags |= kQVNumberFlagReal;
            static_cast<QVNumberRef>(held)->real = value;
            return true;
        }
    }
    QVNumberRef made;
    if (s_numberPoolCount != 0) {
        made = static_cast<QVNumberRef>(s_numberPool[--s_numberPoolCount]);
        QVValueHeader(made)->flags
            = (uint32_t(kQVValueTypeCodeNumber) << kQVValueTypeCodeShift) | kQVNumberFlagReal;
        made->real = value;
    } else if (!QVNumberCreateWithReal(value, &made)) {
        return false;
    }
    *x_place = made;
    Release(held);
    return true;
}

inline QVTypeInfoRef TypeOf(QVValueRef value)
{
    switch (QVValueTypeCodeOf(value)) {
    case kQVValueTypeCodeNumber:
        return kQVNumberTypeInfo;
    case kQVValueTypeCodeNull:
        return kQVNullTypeInfo;
    default:
        return QVValueGetTypeInfo(value);
    }
}

} // namespace

// --- conversion -----------------------------------------------------------------

bool QVScriptConvertValue(QVValueRef value, QVTypeInfoRef type, QVValueRef* r_value)
{
    if (type == nullptr || type == kQVAnyTypeInfo || TypeOf(value) == type) {
        *r_value = Retain(value);
        return true;
    }
    QVResolvedTypeInfo target, source;
    if (!QVTypeInfoResolve(type, &target)) return false;
    if (!QVTypeInfoResolve(TypeOf(value), &source)) return false;
    if (!QVResolvedTypeInfoConforms(&source, &target)) {
        if (QVErrorIsPending()) return false;
        *r_value = nullptr;
        return true;
    }
    bool target_foreign = QVTypeInfoIsForeign(target.type);
    bool source_foreign = QVTypeInfoIsForeign(source.type);
    if ((!target_foreign && !source_foreign)
        || (target_foreign && source_foreign
            && QVForeignTypeInfoGetDescriptor(target.type)
                == QVForeignTypeInfoGetDescriptor(source.type))) {
        *r_value = Retain(value);
        return true;
    }
    if (source_foreign) {
        const QVForeignTypeDescriptor* descriptor = QVForeignTypeInfoGetDescriptor(source.type);
        if (descriptor->import_value == nullptr) {
            *r_value = Retain(value);
            return true;
        }
        return descriptor->import_value(descriptor,
            QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value)), false, r_value);
    }
    if ((target.flags & kQVResolvedTypeInfoFlagOptional) != 0 && value == kQVNull) {
        *r_value = Retain(kQVNull);
        return true;
    }
    // The value keeps the named type it was reached through, else the
    // foreign type itself (an alias is no foreign type of its own).
    QVForeignValueRef exported;
    QVTypeInfoRef foreign_type = target.named_type != nullptr ? target.named_type : target.type;
    if (!QVForeignValueExport(foreign_type, value, &exported)) {
        if (QVErrorIsPending()) return false;
        *r_value = nullptr;
        return true;
    }
    *r_value = exported;
    return true;
}

namespace {

// A conversion into a register or result that takes any value as it is (a
// null conversion type) shares the value without a call.
inline bool Convert(QVValueRef value, QVTypeInfoRef type, QVValueRef* r_value)
{
    if (type == nullptr || type == kQVAnyTypeInfo || TypeOf(value) == type) {
        *r_value = Retain(value);
        return true;
    }
    return QVScriptConvertValue(value, type, r_value);
}

// --- frames ---------------------------------------------------------------------

bool GrowArray(void** x_block, uint32_t* x_capacity, uint32_t wanted, size_t element)
{
    if (wanted <= *x_capacity) return true;
    size_t count = *x_capacity;
    uint32_t capacity = wanted < 8 ? 8 : wanted;
    if (!QVMemoryResizeArray(capacity, element, x_block, &count)) return false;
    *x_capacity = capacity;
    return true;
}

// A frame with room for the registers: a new one, or a free one grown.
[[gnu::noinline]] bool MakeFrame(uint32_t registers, Frame** r_frame)
{
    Frame* frame = s_freeFrames;
    if (frame != nullptr) {
        s_freeFrames = frame->next_free;
    } else {
        if (!QVMemoryNew(sizeof(Frame), reinterpret_cast<void**>(&frame))) return false;
        memset(frame, 0, sizeof *frame);
    }
    if (!GrowArray(reinterpret_cast<void**>(&frame->slots), &frame->slot_capacity, registers,
            sizeof(QVValueRef))) {
        frame->next_free = s_freeFrames;
        s_freeFrames = frame;
        return false;
    }
    *r_frame = frame;
    return true;
}

// Takes a free frame that has room, the common case, inline.
inline bool AllocateFrame(
    QVScriptInstanceRef instance, QVScriptHandlerDefinition* handler, Frame** r_frame)
{
    uint32_t registers = handler->register_count;
    Frame* frame = s_freeFrames;
    if (__builtin_expect(frame != nullptr && registers <= frame->slot_capacity, 1))
        s_freeFrames = frame->next_free;
    else if (!MakeFrame(registers, &frame))
        return false;
    // A free frame's slots are all empty (freeing empties them, and a new or
    // grown slot array is zero-filled), so the frame starts empty as it is.
    // Where the frame returns to is set as it is entered (EnterFrame, or as
    // the outermost frame).
    frame->slot_count = registers;
    frame->instance = instance;
    frame->module = instance->module;
    frame->handler = handler;
    frame->body = handler->body;
    frame->code = handler->body->instructions;
    frame->argument_map_count = 0;
    frame->plain_return = false;
    *r_frame = frame;
    return true;
}

// Empties the frame's slots and puts it on the free list; inline where a
// return frees the callee's frame, the commonest place.
// The slots past set_count are empty already.
[[gnu::always_inline]] inline void FreeFrameInline(Frame* frame, uint32_t set_count)
{
    // The releases cannot reach the frame: its slot array and count are read
    // once.
    uint32_t count = set_count < frame->slot_count ? set_count : frame->slot_count;
#pragma GCC unroll 4
    for (QVValueRef *slot = frame->slots, *end = slot + count; slot != end; slot++)
        if (QVValueRef value = *slot) {
            *slot = nullptr;
            Release(value);
        }
    frame->slot_count = 0;
    frame->next_free = s_freeFrames;
    s_freeFrames = frame;
}

void FreeFrame(Frame* frame)
{
    FreeFrameInline(frame, UINT32_MAX);
}

QVNameRef HandlerName(const Frame* frame)
{
    return QVScriptDefinitionName(frame->module, &frame->handler->base);
}

QVTypeInfoRef RegisterType(const Frame* frame, uint32_t reg)
{
    return reg < frame->body->typed_register_count ? frame->body->register_types[reg] : nullptr;
}

[[gnu::noinline]] bool ThrowUsedBeforeAssigned(const Frame* frame, uint32_t reg)
{
    return QVScriptThrowLocalVariableUsedBeforeAssigned(frame->module->name, HandlerName(frame),
        QVScriptRegisterName(frame->module, frame->handler, reg));
}

// Lends the register's value; an empty one raises. Kept small so that every
// instruction reading a register has it inline.
inline bool ReadRegister(const Frame* frame, uint32_t reg, QVValueRef* r_value)
{
    QVValueRef value = frame->slots[reg];
    if (__builtin_expect(value == nullptr, 0)) return ThrowUsedBeforeAssigned(frame, reg);
    *r_value = value;
    return true;
}

[[gnu::noinline]] bool StoreConvertedRegister(
    Frame* frame, uint32_t reg, QVValueRef value, QVTypeInfoRef type)
{
    QVValueRef converted;
    if (!Convert(value, type, &converted)) return false;
    if (converted == nullptr)
        return QVScriptThrowLocalVariableValueTypeError(frame->module->name, HandlerName(frame),
            QVScriptRegisterName(frame->module, frame->handler, reg), type, value);
    Release(frame->slots[reg]);
    frame->slots[reg] = converted;
    return true;
}

// A register that takes any value as it is shares the value inline; a typed
// one converts it first.
inline bool StoreRegister(Frame* frame, uint32_t reg, QVValueRef value)
{
    QVTypeInfoRef type
        = reg < frame->body->typed_register_count ? frame->body->conversion_types[reg] : nullptr;
    if (type != nullptr) return StoreConvertedRegister(frame, reg, value, type);
    Retain(value);
    Release(frame->slots[reg]);
    frame->slots[reg] = value;
    return true;
}

// Whether storing a value of the type into the register converts nothing.
bool StoresAsItIs(const Frame* frame, uint32_t reg, QVTypeInfoRef type)
{
    if (reg >= frame->body->typed_register_count) return true;
    QVTypeInfoRef conversion = frame->body->conversion_types[reg];
    return conversion == nullptr || conversion == kQVAnyTypeInfo || conversion == type;
}

QVScriptInstanceRef InstanceFor(const Frame* frame, QVScriptModuleRef module)
{
    return module == frame->module ? frame->instance : module->shared_instance;
}

// --- the execution --------------------------------------------------------------

// The forms the run loop takes instructions in (QVScriptInstruction::fast),
// in the order of its labels.
enum : uint8_t {
    kFastUnsettled = 0,
    kFastGeneral,
    kFastJump,
    kFastJumpIfFalse,
    kFastJumpIfTrue,
    kFastAssignConstant,
    kFastAssign,
    kFastReturn,
    kFastNumberBinary,
    kFastNumberComparison,
    kFastNumberUpdate,
    kFastNumberUpdateFirst,
    kFastCountedStep,
    kFastCall,
    // The arithmetic forms of the commonest two operations, whose code
    // performs its operation without choosing it.
    kFastNumberBinaryAdd,
    kFastNumberBinarySubtract,
    kFastNumberUpdateAdd,
    kFastNumberUpdateSubtract,
    kFastNumberUpdateFirstAdd,
    kFastNumberUpdateFirstSubtract,
    // And those of each comparison.
    kFastNumberIsGreaterThan,
    kFastNumberIsGreaterThanOrEqualTo,
    kFastNumberIsLessThan,
    kFastNumberIsLessThanOrEqualTo,
    kFastNumberIsEqualTo,
    kFastNumberIsNotEqualTo,
    kFastCount,
};

class Interpreter {
public:
    explicit Interpreter(QVScriptExecution& execution)
        : m_execution(execution)
    {
    }

    // Pushes a frame for a bytecode handler called from the current frame.
    bool PushNested(QVScriptInstanceRef instance, QVScriptHandlerDefinition* handler,
        uint32_t result_register, const uint32_t* argument_registers, uint32_t argument_count)
    {
        Frame* caller = m_execution.frame;
        const QVScriptDecodedBody* body = handler->body;
        QVScriptModuleRef module = instance->module;
        if (argument_count != body->parameter_count)
            return QVScriptThrowWrongNumberOfArguments(
                module->name, QVScriptDefinitionName(module, &handler->base));
        Frame* frame;
        if (!AllocateFrame(instance, handler, &frame)) return false;
        if (body->plain_parameters) {
            // No conversion runs, so the current module stays as it is.
            for (uint32_t index = 0; index < argument_count; index++) {
                QVValueRef value = nullptr;
                if (!ReadRegister(caller, argument_registers[index], &value)) {
                    FreeFrame(frame);
                    return false;
                }
                frame->slots[index] = Retain(value);
            }
            return EnterFrame(frame, result_register);
        }
        QVScriptModuleRef previous = QVScriptSetCurrentModule(module);
        for (uint32_t index = 0; index < argument_count; index++) {
            if (body->parameter_modes[index] == kQVHandlerTypeFieldModeOut) continue;
            QVValueRef value = nullptr;
            QVValueRef converted = nullptr;
            bool done = ReadRegister(caller, argument_registers[index], &value)
                && Convert(value, body->conversion_types[index], &converted);
            if (done && converted == nullptr)
                done = QVScriptThrowArgumentValueTypeError(module->name,
                    QVScriptDefinitionName(module, &handler->base),
                    QVScriptRegisterName(module, handler, index), body->register_types[index],
                    value);
            if (!done) {
                QVScriptSetCurrentModule(previous);
                FreeFrame(frame);
                return false;
            }
            frame->slots[index] = converted;
        }
        QVScriptSetCurrentModule(previous);
        if (body->has_out_parameters) {
            if (!GrowArray(reinterpret_cast<void**>(&frame->argument_map),
                    &frame->argument_map_capacity, argument_count, sizeof(uint32_t))) {
                FreeFrame(frame);
                return false;
            }
            memcpy(frame->argument_map, argument_registers, argument_count * sizeof(uint32_t));
            frame->argument_map_count = argument_count;
        }
        return EnterFrame(frame, result_register);
    }

    // Makes the frame, its arguments in place, the current one.
    bool EnterFrame(Frame* frame, uint32_t result_register)
    {
        Frame* caller = m_execution.frame;
        frame->caller = caller;
        frame->resume = caller->code + m_execution.pc + 1;
        frame->result_register = result_register;
        frame->plain_return = frame->argument_map_count == 0 && TakesAsItIs(caller, result_register);
        m_execution.frame = frame;
        m_execution.pc = 0;
        return true;
    }

    bool Return(const QVScriptInstruction& instruction)
    {
        Frame* frame = m_execution.frame;
        const QVScriptDecodedBody* body = frame->body;
        QVValueRef result = kQVNull;
        if (instruction.argument_count == 1
            && !ReadRegister(frame, instruction.arguments[0], &result))
            return false;
        if (frame->argument_map_count != 0
            || (frame->caller == nullptr && body->has_out_parameters)) {
            for (uint32_t index = 0; index < body->parameter_count; index++) {
                if (body->parameter_modes[index] == kQVHandlerTypeFieldModeIn) continue;
                QVValueRef unused;
                if (!ReadRegister(frame, index, &unused)) return false;
            }
        }
        QVValueRef converted;
        if (!Convert(result, body->return_conversion, &converted)) return false;
        if (converted == nullptr)
            return QVScriptThrowReturnValueTypeError(frame->module->name, HandlerName(frame),
                QVHandlerTypeInfoGetReturnType(body->signature), result);
        Frame* caller = frame->caller;
        if (caller != nullptr) {
            bool done = true;
            uint32_t reg = frame->result_register;
            if (reg >= caller->body->typed_register_count
                || caller->body->conversion_types[reg] == nullptr) {
                // The caller's register takes the result as it is: the
                // reference the conversion made moves into it.
                Release(caller->slots[reg]);
                caller->slots[reg] = converted;
            } else {
                done = StoreRegister(caller, reg, converted);
                Release(converted);
            }
            for (uint32_t index = 0; done && index < frame->argument_map_count; index++) {
                if (body->parameter_modes[index] == kQVHandlerTypeFieldModeIn) continue;
                done = StoreRegister(caller, frame->argument_map[index], frame->slots[index]);
            }
            m_execution.frame = caller;
            m_execution.pc = uint32_t(frame->resume - caller->code);
            FreeFrameInline(frame, UINT32_MAX);
            return done;
        }
        Release(converted);
        if (m_execution.outer_result != nullptr) *m_execution.outer_result = Retain(result);
        if (m_execution.outer_count != 0) {
            for (uint32_t index = 0; index < body->parameter_count; index++) {
                if (body->parameter_modes[index] == kQVHandlerTypeFieldModeIn) continue;
                Release(m_execution.outer_arguments[index]);
                m_execution.outer_arguments[index] = Retain(frame->slots[index]);
            }
        }
        m_execution.frame = nullptr;
        FreeFrame(frame);
        return true;
    }

    bool ReadBoolean(uint32_t reg, bool jump_if_true, bool* r_jump)
    {
        QVValueRef value = nullptr;
        if (!ReadRegister(m_execution.frame, reg, &value)) return false;
        if (value == kQVTrue || value == kQVFalse) {
            *r_jump = (value == kQVTrue) == jump_if_true;
            return true;
        }
        // The shared bools every foreign bool result is, the commonest
        // condition of a loop.
        const QVValueRef* bools = s_sharedBools;
        if (value == bools[1] || value == bools[0]) {
            *r_jump = (value == bools[1]) == jump_if_true;
            return true;
        }
        if (QVValueGetTypeCode(value) == kQVValueTypeCodeForeignValue && IsForeignBool(value)) {
            // Any byte other than 0 is true, for both jumps.
            uint8_t byte = *static_cast<uint8_t*>(
                QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value)));
            *r_jump = (byte != 0) == jump_if_true;
            return true;
        }
        if (QVErrorIsPending()) return false;
        return QVScriptThrowNotABooleanValue(value);
    }

    // A foreign value of the bool or C bool type (or another type of theirs
    // that resolves to the same descriptor).
    static bool IsForeignBool(QVValueRef value)
    {
        QVTypeInfoRef type = TypeOf(value);
        if (type == kQVBoolTypeInfo || type == kQVCBoolTypeInfo) return true;
        static const QVForeignTypeDescriptor* const s_bool = BoolDescriptor(kQVBoolTypeInfo);
        static const QVForeignTypeDescriptor* const s_cBool = BoolDescriptor(kQVCBoolTypeInfo);
        QVResolvedTypeInfo resolved;
        if (!QVTypeInfoResolve(type, &resolved)) return false;
        const QVForeignTypeDescriptor* descriptor = QVForeignTypeInfoGetDescriptor(resolved.type);
        return descriptor != nullptr && (descriptor == s_bool || descriptor == s_cBool);
    }

    static const QVForeignTypeDescriptor* BoolDescriptor(QVTypeInfoRef type)
    {
        QVResolvedTypeInfo resolved;
        if (type == nullptr || !QVTypeInfoResolve(type, &resolved)) return nullptr;
        return QVForeignTypeInfoGetDescriptor(resolved.type);
    }

    bool Bridge(QVValueRef value, QVValueRef* r_value)
    {
        if (QVValueGetTypeCode(value) == kQVValueTypeCodeForeignValue) {
            QVResolvedTypeInfo resolved;
            if (!QVTypeInfoResolve(TypeOf(value), &resolved)) return false;
            const QVForeignTypeDescriptor* descriptor
                = QVForeignTypeInfoGetDescriptor(resolved.type);
            if (descriptor != nullptr && descriptor->import_value != nullptr)
                return descriptor->import_value(descriptor,
                    QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value)), false,
                    r_value);
        }
        *r_value = Retain(value);
        return true;
    }

    bool AssignList(const QVScriptInstruction& instruction)
    {
        Frame* frame = m_execution.frame;
        uint32_t count = instruction.argument_count - 1;
        QVValueRef* elements = nullptr;
        if (count != 0
            && !QVMemoryNewArray(count, sizeof(QVValueRef), reinterpret_cast<void**>(&elements)))
            return false;
        uint32_t made = 0;
        bool done = true;
        for (; done && made < count; made++) {
            QVValueRef value = nullptr;
            done = ReadRegister(frame, instruction.arguments[made + 1], &value)
                && Bridge(value, &elements[made]);
            if (!done) break;
        }
        QVProperListRef list = nullptr;
        if (done) {
            done = count == 0 ? (list = Retain(kQVEmptyProperList), true)
                              : QVProperListCreateWithBuffer(elements, count, &list);
            if (done) elements = nullptr;
        }
        if (elements != nullptr) {
            for (uint32_t index = 0; index < made; index++)
                Release(elements[index]);
            QVMemoryDeleteArray(elements);
        }
        if (!done) return false;
        done = StoreRegister(frame, instruction.arguments[0], list);
        Release(list);
        return done;
    }

    bool AssignArray(const QVScriptInstruction& instruction)
    {
        Frame* frame = m_execution.frame;
        QVArrayRef array;
        if (!QVArrayCreateMutable(&array)) return false;
        bool done = true;
        for (uint32_t index = 1; done && index + 1 < instruction.argument_count; index += 2) {
            QVValueRef key = nullptr, value = nullptr, bridged = nullptr;
            done = ReadRegister(frame, instruction.arguments[index], &key)
                && ReadRegister(frame, instruction.arguments[index + 1], &value);
            if (!done) break;
            if (QVValueGetTypeCode(key) != kQVValueTypeCodeString) {
                done = QVScriptThrowNotAStringValue(key);
                break;
            }
            QVNameRef name;
            done = QVNameCreate(static_cast<QVStringRef>(key), &name);
            if (!done) break;
            done = Bridge(value, &bridged);
            if (done) {
                done = QVArrayStoreValue(array, false, name, bridged);
                Release(bridged);
            }
            Release(name);
        }
        QVArrayRef result = nullptr;
        if (done)
            done = QVArrayCopyAndRelease(array, &result);
        else
            Release(array);
        if (!done) return false;
        done = StoreRegister(frame, instruction.arguments[0], result);
        Release(result);
        return done;
    }

    bool Reset(const QVScriptInstruction& instruction)
    {
        Frame* frame = m_execution.frame;
        for (uint32_t index = 0; index < instruction.argument_count; index++) {
            uint32_t reg = instruction.arguments[index];
            QVTypeInfoRef type = RegisterType(frame, reg);
            QVValueRef fallback = type != nullptr ? QVTypeInfoGetDefault(type) : nullptr;
            Release(frame->slots[reg]);
            frame->slots[reg] = fallback != nullptr ? Retain(fallback) : nullptr;
        }
        return true;
    }

    bool Fetch(const QVScriptInstruction& instruction)
    {
        Frame* frame = m_execution.frame;
        QVScriptModuleRef module;
        QVScriptDefinition* definition;
        QVScriptResolveDefinition(frame->module,
            frame->module->definitions[instruction.arguments[1]], &module, &definition);
        QVScriptInstanceRef instance = InstanceFor(frame, module);
        QVValueRef value = nullptr;
        switch (definition->kind) {
        case kQVScriptDefinitionKindConstant:
            value
                = module->values[reinterpret_cast<QVScriptConstantDefinition*>(definition)->value];
            break;
        case kQVScriptDefinitionKindVariable:
            value = instance->slots[reinterpret_cast<QVScriptVariableDefinition*>(definition)
                                        ->slot_index];
            if (value == nullptr)
                return QVScriptThrowGlobalVariableUsedBeforeAssigned(
                    module->name, QVScriptDefinitionName(module, definition));
            break;
        case kQVScriptDefinitionKindForeignHandler: {
            bool bound = false;
            auto foreign = reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition);
            if (foreign->state == kQVScriptBindingStateUnbound && g_foreignServices != nullptr
                && g_foreignServices->bind != nullptr
                && !g_foreignServices->bind(instance, definition, &bound))
                return false;
            if (foreign->state == kQVScriptBindingStateUnbound) {
                value = kQVNull;
                break;
            }
            [[fallthrough]];
        }
        case kQVScriptDefinitionKindHandler: {
            QVHandlerRef handler;
            if (!QVScriptEvaluateHandlerOfInstance(instance, definition, &handler)) return false;
            value = handler;
            break;
        }
        default:
            return QVScriptThrowMalformed(frame->module);
        }
        return StoreRegister(frame, instruction.arguments[0], value);
    }

    bool Store(const QVScriptInstruction& instruction)
    {
        Frame* frame = m_execution.frame;
        QVValueRef value = nullptr;
        if (!ReadRegister(frame, instruction.arguments[0], &value)) return false;
        QVScriptModuleRef module;
        QVScriptDefinition* definition;
        QVScriptResolveDefinition(frame->module,
            frame->module->definitions[instruction.arguments[1]], &module, &definition);
        auto variable = reinterpret_cast<QVScriptVariableDefinition*>(definition);
        QVTypeInfoRef type = QVScriptTypeOf(module, variable->type);
        QVValueRef converted;
        if (!QVScriptConvertValue(value, type, &converted)) return false;
        if (converted == nullptr)
            return QVScriptThrowGlobalVariableValueTypeError(
                module->name, QVScriptDefinitionName(module, definition), type, value);
        QVScriptInstanceRef instance = InstanceFor(frame, module);
        Release(instance->slots[variable->slot_index]);
        instance->slots[variable->slot_index] = converted;
        return true;
    }

    // A group narrowed to the one handler its arguments fit best.
    bool Narrow(const QVScriptInstruction& instruction, QVScriptModuleRef group_module,
        QVScriptGroupDefinition* group, QVScriptModuleRef* r_module,
        QVScriptDefinition** r_definition)
    {
        Frame* frame = m_execution.frame;
        const uint32_t* arguments = instruction.arguments + 2;
        uint32_t count = instruction.argument_count - 2;
        bool cacheable = count <= 4;
        // The choice made for the same argument types before: the types
        // past the count are empty in the cache as in a fresh look.
        QVScriptGroupCache* cache = instruction.group_cache;
        if (cacheable && cache != nullptr && cache->chosen != nullptr) {
            uint32_t index = 0;
            for (; index < count; index++) {
                QVValueRef value = frame->slots[arguments[index]];
                if (value == nullptr || TypeOf(value) != cache->argument_types[index]) break;
            }
            if (index == count) {
                *r_module = cache->chosen_module;
                *r_definition = cache->chosen;
                return true;
            }
        }
        QVTypeInfoRef types[4] = {};
        for (uint32_t index = 0; index < count; index++) {
            QVValueRef value = nullptr;
            if (!ReadRegister(frame, arguments[index], &value)) return false;
            if (index < 4) types[index] = TypeOf(value);
        }
        QVScriptModuleRef best_module = nullptr;
        QVScriptDefinition* best = nullptr;
        uint32_t best_score = UINT32_MAX;
        bool tie = false;
        for (uint32_t member = 0; member < group->handler_count; member++) {
            QVScriptModuleRef module;
            QVScriptDefinition* candidate;
            QVScriptResolveDefinition(group_module,
                group_module->definitions[group->handlers[member]], &module, &candidate);
            if (candidate == nullptr) continue;
            QVTypeInfoRef signature = nullptr;
            if (candidate->kind == kQVScriptDefinitionKindHandler)
                signature = QVScriptTypeOf(
                    module, reinterpret_cast<QVScriptHandlerDefinition*>(candidate)->type);
            else if (candidate->kind == kQVScriptDefinitionKindForeignHandler)
                signature = QVScriptTypeOf(
                    module, reinterpret_cast<QVScriptForeignHandlerDefinition*>(candidate)->type);
            if (signature == nullptr) continue;
            QVResolvedTypeInfo resolved;
            if (!QVTypeInfoResolve(signature, &resolved)) return false;
            if (QVHandlerTypeInfoGetParameterCount(resolved.type) != count) continue;
            uint32_t score = 0;
            bool fits = true;
            for (uint32_t index = 0; fits && index < count; index++) {
                if (QVHandlerTypeInfoGetParameterMode(resolved.type, index)
                    == kQVHandlerTypeFieldModeOut)
                    continue;
                QVTypeInfoRef parameter = QVHandlerTypeInfoGetParameterType(resolved.type, index);
                QVTypeInfoRef argument = TypeOf(frame->slots[arguments[index]]);
                if (argument == parameter) continue;
                if (QVTypeInfoConforms(argument, parameter))
                    score++;
                else if (QVErrorIsPending())
                    return false;
                else
                    fits = false;
            }
            if (!fits) continue;
            if (score < best_score) {
                best_score = score;
                best = candidate;
                best_module = module;
                tie = false;
            } else if (score == best_score) {
                tie = true;
            }
        }
        if (best == nullptr || tie) return NoMatchingHandler(group_module, group, arguments, count);
        if (cacheable) {
            if (cache == nullptr) {
                void* block;
                if (!QVMemoryNew(sizeof(QVScriptGroupCache), &block)) return false;
                cache = static_cast<QVScriptGroupCache*>(block);
                const_cast<QVScriptInstruction&>(instruction).group_cache = cache;
            }
            memcpy(cache->argument_types, types, sizeof types);
            cache->chosen = best;
            cache->chosen_module = best_module;
        }
        *r_module = best_module;
        *r_definition = best;
        return true;
    }

    bool NoMatchingHandler(QVScriptModuleRef module, QVScriptGroupDefinition* group,
        const uint32_t* arguments, uint32_t count)
    {
        QVStringRef handlers, types;
        if (!QVStringCreateMutable(0, &handlers)) return false;
        if (!QVStringCreateMutable(0, &types)) {
            Release(handlers);
            return false;
        }
        bool done = true;
        for (uint32_t member = 0; done && member < group->handler_count; member++)
            done = QVStringAppendFormat(handlers, member == 0 ? "%@" : ",%@",
                module->definition_names[group->handlers[member]]);
        for (uint32_t index = 0; done && index < count; index++) {
            QVValueRef value = m_execution.frame->slots[arguments[index]];
            QVStringRef description = nullptr;
            if (value != nullptr)
                done = QVValueCopyDescription(TypeOf(value), &description);
            if (done)
                done = QVStringAppendFormat(types, index == 0 ? "%@" : ",%@",
                    description != nullptr ? QVValueRef(description) : kQVNull);
            Release(description);
        }
        if (done) QVScriptThrowNoMatchingHandler(handlers, types);
        Release(handlers);
        Release(types);
        return false;
    }

    bool CallDefinition(QVScriptModuleRef module, QVScriptDefinition* definition,
        QVScriptInstanceRef instance, const QVScriptInstruction& instruction)
    {
        const uint32_t* arguments = instruction.arguments + 2;
        uint32_t count = instruction.argument_count - 2;
        if (definition->kind == kQVScriptDefinitionKindHandler)
            return PushNested(instance, reinterpret_cast<QVScriptHandlerDefinition*>(definition),
                instruction.arguments[1], arguments, count);
        if (definition->kind == kQVScriptDefinitionKindForeignHandler) {
            if (g_foreignServices == nullptr || g_foreignServices->call == nullptr)
                return QVScriptThrowForeignHandlerBinding(
                    module->name, QVScriptDefinitionName(module, definition));
            return g_foreignServices->call(
                &m_execution, instance, definition, instruction.arguments[1], arguments, count);
        }
        return QVScriptThrowMalformed(module);
    }

    // The built-in counted-loop step taken on its registers where they
    // already hold what its call leaves there: a count of the uint type that
    // its register alone holds goes down by one in place, and the result
    // register gets the shared bool the call returns. False in *r_taken when
    // the call must go the general way (whose first call makes such a count).
    bool RepeatCountedInPlace(const QVScriptInstruction& instruction, bool* r_taken)
    {
        *r_taken = false;
        Frame* frame = m_execution.frame;
        if (__builtin_expect(instruction.counted_state == 0, 0))
            ResolveCountedStep(frame, instruction, m_execution.pc);
        if (instruction.counted_state != 2) return true;
        uint32_t result_register = instruction.arguments[1];
        uint32_t count_register = instruction.arguments[2];
        QVValueRef count = frame->slots[count_register];
        const QVValueRef* bools = s_sharedBools;
        if (count == nullptr || QVValueHeader(count)->references != 1
            || TypeOf(count) != kQVUIntTypeInfo)
            return true;
        auto contents = static_cast<uint32_t*>(
            QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(count)));
        // The bool the step answers, until a call first made it.
        QVValueRef answer = bools[*contents != 0 ? 1 : 0];
        if (answer == nullptr) return true;
        *r_taken = true;
        QVScriptBuiltinRepeatCounted(contents);
        QVValueRef& result = frame->slots[result_register];
        if (result != answer) {
            Release(result);
            result = Retain(answer);
        }
        if (const QVScriptInstruction* jump = instruction.loop_jump)
            TakeLoopJump(*jump, answer == bools[1]);
        return true;
    }

    // Settles, at the first call of the counted-loop step, whether it can
    // be taken in place (its registers are distinct and take the uint count
    // and the bool as they are) and which conditional jump on its result
    // follows it.
    static void ResolveCountedStep(
        const Frame* frame, const QVScriptInstruction& instruction, uint32_t pc)
    {
        auto& resolved = const_cast<QVScriptInstruction&>(instruction);
        resolved.counted_state = 1;
        if (instruction.argument_count != 3) return;
        uint32_t result_register = instruction.arguments[1];
        uint32_t count_register = instruction.arguments[2];
        if (result_register == count_register
            || !StoresAsItIs(frame, count_register, kQVUIntTypeInfo)
            || !StoresAsItIs(frame, result_register, kQVBoolTypeInfo))
            return;
        resolved.counted_state = 2;
        const QVScriptDecodedBody* body = frame->body;
        if (pc + 1 >= body->instruction_count) return;
        const QVScriptInstruction& jump = body->instructions[pc + 1];
        if ((jump.opcode == kQVScriptOpcodeJumpIfTrue || jump.opcode == kQVScriptOpcodeJumpIfFalse)
            && jump.arguments[0] == result_register)
            resolved.loop_jump = &jump;
    }

    // The conditional jump on the register just set, the loop's own test,
    // taken as the step after the one that set it (the budget counts it),
    // when the budget does not run out on it.
    void TakeLoopJump(const QVScriptInstruction& jump, bool truth)
    {
        if (g_qvScriptStepBudget == 1) return;
        if (g_qvScriptStepBudget != 0) --g_qvScriptStepBudget;
        m_execution.instruction = &jump;
        m_execution.pc = truth == (jump.opcode == kQVScriptOpcodeJumpIfTrue) ? jump.target
                                                                            : m_execution.pc + 2;
    }

    // Settles, at the first call that reaches a registered number operation
    // with numbers, whether the instruction performs it itself from then on:
    // when its registers take the number (or bool) and the null value the
    // call stores as they are, and the call writes no register twice.
    static void ResolveNumberOperation(const Frame* frame, const QVScriptNumberEntry& entry,
        const QVScriptInstruction& instruction, bool through_group)
    {
        auto& resolved = const_cast<QVScriptInstruction&>(instruction);
        resolved.number_resolved = true;
        bool binary = entry.shape == kQVScriptNumberEntryBinary
            || entry.shape == kQVScriptNumberEntryComparison;
        if (instruction.argument_count != (binary ? 5u : 4u)) return;
        const uint32_t* registers = instruction.arguments + 2;
        uint32_t result_register = instruction.arguments[1];
        uint32_t output_register = entry.shape == kQVScriptNumberEntryUpdateFirst ? registers[0]
            : entry.shape == kQVScriptNumberEntryUpdate                          ? registers[1]
                                                                                 : registers[2];
        // A comparison stores a shared bool, any register's type of it.
        QVTypeInfoRef output_type
            = entry.shape == kQVScriptNumberEntryComparison ? nullptr : kQVNumberTypeInfo;
        if (output_register == result_register || !StoresAsItIs(frame, output_register, output_type)
            || !StoresAsItIs(frame, result_register, kQVNullTypeInfo))
            return;
        resolved.number_shape = entry.shape;
        resolved.number_operation = entry.operation;
        resolved.number_through_group = through_group;
    }

    // The number operation an invoke has resolved to, performed on its
    // registers when every operand it reads holds a number: the result goes
    // into the output register (into the number there when the register
    // holds its only reference), the null value into the result register,
    // in the order the foreign call stores them. False in *r_taken when the
    // operands rule it out and the call goes the general way.
    static bool PerformNumberOperation(
        Frame* frame, const QVScriptInstruction& instruction, bool* r_taken)
    {
        const uint32_t* registers = instruction.arguments + 2;
        QVValueRef* slots = frame->slots;
        QVValueRef first = slots[registers[0]];
        QVValueRef second = slots[registers[1]];
        *r_taken = false;
        if (first == nullptr || second == nullptr
            || QVValueTypeCodeOf(first) != kQVValueTypeCodeNumber
            || QVValueTypeCodeOf(second) != kQVValueTypeCodeNumber)
            return true;
        QVScriptNumberEntryShape shape = instruction.number_shape;
        bool binary
            = shape == kQVScriptNumberEntryBinary || shape == kQVScriptNumberEntryComparison;
        // A group's call reads its output register too, which must be set.
        if (binary && instruction.number_through_group && slots[registers[2]] == nullptr)
            return true;
        double left = QVNumberFetchAsRealInline(static_cast<QVNumberRef>(first));
        double right = QVNumberFetchAsRealInline(static_cast<QVNumberRef>(second));
        QVScriptNumberOperation operation = instruction.number_operation;
        if (shape == kQVScriptNumberEntryComparison) {
            QVValueRef answer = s_sharedBools[QVScriptCompareNumbers(operation, left, right)];
            if (answer == nullptr) return true;
            QVValueRef& output = slots[registers[2]];
            if (output != answer) {
                Release(output);
                output = Retain(answer);
            }
        } else {
            uint32_t output_register;
            double value;
            switch (shape) {
            case kQVScriptNumberEntryBinary:
                output_register = registers[2];
                value = QVScriptApplyNumberOperation(operation, left, right);
                break;
            case kQVScriptNumberEntryUpdate: // (operand, target)
                output_register = registers[1];
                value = QVScriptApplyNumberOperation(operation, right, left);
                break;
            default: // (target, operand)
                output_register = registers[0];
                value = QVScriptApplyNumberOperation(operation, left, right);
                break;
            }
            if (!AssignNumber(&slots[output_register], value)) return false;
        }
        *r_taken = true;
        QVValueRef& result = slots[instruction.arguments[1]];
        if (result != kQVNull) {
            Release(result);
            result = Retain(kQVNull);
        }
        return true;
    }

    bool Invoke(const QVScriptInstruction& instruction)
    {
        Frame* frame = m_execution.frame;
        QVScriptModuleRef module = instruction.callee_module;
        QVScriptDefinition* definition = instruction.callee;
        if (__builtin_expect(definition == nullptr, 0)) {
            QVScriptResolveDefinition(frame->module,
                frame->module->definitions[instruction.arguments[0]], &module, &definition);
            auto& cached = const_cast<QVScriptInstruction&>(instruction);
            cached.callee = definition;
            cached.callee_module = module;
        }
        if (definition->kind == kQVScriptDefinitionKindForeignHandler
            && reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition)->function
                == g_qvScriptRepeatCountedEntry) {
            bool taken = false;
            if (!RepeatCountedInPlace(instruction, &taken)) return false;
            if (taken) return true;
        }
        bool through_group = definition->kind == kQVScriptDefinitionKindGroup;
        if (through_group
            && !Narrow(instruction, module, reinterpret_cast<QVScriptGroupDefinition*>(definition),
                &module, &definition))
            return false;
        if (definition->kind == kQVScriptDefinitionKindForeignHandler
            && !instruction.number_resolved) {
            const QVScriptNumberEntry* entry
                = reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition)->number_entry;
            if (entry != nullptr) {
                bool taken = false;
                ResolveNumberOperation(frame, *entry, instruction, through_group);
                if (instruction.number_shape != 0
                    && !PerformNumberOperation(frame, instruction, &taken))
                    return false;
                if (taken) return true;
            }
        }
        return CallDefinition(module, definition, InstanceFor(frame, module), instruction);
    }

    bool InvokeIndirect(const QVScriptInstruction& instruction)
    {
        Frame* frame = m_execution.frame;
        QVValueRef value = nullptr;
        if (!ReadRegister(frame, instruction.arguments[0], &value)) return false;
        if (QVValueGetTypeCode(value) != kQVValueTypeCodeHandler)
            return QVScriptThrowNotAHandlerValue(value);
        auto handler = static_cast<QVHandlerRef>(value);
        QVScriptInstanceRef instance;
        QVScriptDefinition* definition;
        if (QVScriptGetMachineHandlerInfo(handler, &instance, &definition))
            return CallDefinition(instance->module, definition, instance, instruction);
        return InvokeForeignValue(handler, instruction);
    }

    bool InvokeForeignValue(QVHandlerRef handler, const QVScriptInstruction& instruction)
    {
        Frame* frame = m_execution.frame;
        const uint32_t* registers = instruction.arguments + 2;
        uint32_t count = instruction.argument_count - 2;
        QVValueRef* values = nullptr;
        if (count != 0
            && !QVMemoryNewArray(count, sizeof(QVValueRef), reinterpret_cast<void**>(&values)))
            return false;
        bool done = true;
        for (uint32_t index = 0; done && index < count; index++) {
            QVValueRef value = nullptr;
            done = ReadRegister(frame, registers[index], &value);
            if (done) values[index] = Retain(value);
        }
        QVValueRef result = nullptr;
        if (done) done = QVHandlerInvoke(handler, values, count, &result);
        if (done) {
            QVResolvedTypeInfo resolved;
            done = QVTypeInfoResolve(TypeOf(handler), &resolved);
            uint32_t parameters = done && QVTypeInfoIsHandler(resolved.type)
                ? QVHandlerTypeInfoGetParameterCount(resolved.type)
                : 0;
            for (uint32_t index = 0; done && index < count && index < parameters; index++)
                if (QVHandlerTypeInfoGetParameterMode(resolved.type, index)
                    != kQVHandlerTypeFieldModeIn)
                    done = StoreRegister(frame, registers[index], values[index]);
            if (done)
                done = StoreRegister(
                    frame, instruction.arguments[1], result != nullptr ? result : kQVNull);
        }
        Release(result);
        for (uint32_t index = 0; index < count; index++)
            Release(values[index]);
        QVMemoryDeleteArray(values);
        return done;
    }

    // Takes the current instruction the general way (its step counted).
    bool Execute()
    {
        Frame* frame = m_execution.frame;
        const QVScriptInstruction& instruction = frame->code[m_execution.pc];
        m_execution.instruction = &instruction;
        const uint32_t* arguments = instruction.arguments;
        switch (instruction.opcode) {
        case kQVScriptOpcodeJump:
            m_execution.pc = instruction.target;
            return true;
        case kQVScriptOpcodeJumpIfFalse:
        case kQVScriptOpcodeJumpIfTrue: {
            bool jump = false;
            if (!ReadBoolean(arguments[0], instruction.opcode == kQVScriptOpcodeJumpIfTrue, &jump))
                return false;
            m_execution.pc = jump ? instruction.target : m_execution.pc + 1;
            return true;
        }
        case kQVScriptOpcodeAssignConstant:
            m_execution.pc++;
            return StoreRegister(frame, arguments[0], frame->module->values[arguments[1]]);
        case kQVScriptOpcodeAssign: {
            QVValueRef value = nullptr;
            m_execution.pc++;
            return ReadRegister(frame, arguments[1], &value)
                && StoreRegister(frame, arguments[0], value);
        }
        case kQVScriptOpcodeReturn:
            return Return(instruction);
        case kQVScriptOpcodeInvoke: {
            if (instruction.number_shape != 0) {
                bool taken = false;
                if (!PerformNumberOperation(frame, instruction, &taken)) return false;
                if (taken) {
                    m_execution.pc++;
                    return true;
                }
            }
            uint32_t pc = m_execution.pc;
            Frame* before = m_execution.frame;
            bool done = Invoke(instruction);
            // A call that pushed a frame or took the jump after it has set
            // where to go on.
            if (done && m_execution.frame == before && m_execution.pc == pc
                && m_execution.instruction == &instruction)
                m_execution.pc++;
            return done;
        }
        case kQVScriptOpcodeInvokeIndirect: {
            uint32_t pc = m_execution.pc;
            Frame* before = m_execution.frame;
            bool done = InvokeIndirect(instruction);
            if (done && m_execution.frame == before && m_execution.pc == pc) m_execution.pc++;
            return done;
        }
        case kQVScriptOpcodeFetch:
            m_execution.pc++;
            return Fetch(instruction);
        case kQVScriptOpcodeStore:
            m_execution.pc++;
            return Store(instruction);
        case kQVScriptOpcodeAssignList:
            m_execution.pc++;
            return AssignList(instruction);
        case kQVScriptOpcodeAssignArray:
            m_execution.pc++;
            return AssignArray(instruction);
        case kQVScriptOpcodeReset:
            m_execution.pc++;
            return Reset(instruction);
        default:
            return QVScriptThrowMalformed(frame->module);
        }
    }

    // Counts a step against the budget; false when it runs out.
    static bool CountStep()
    {
        if (g_qvScriptStepBudget == 0 || --g_qvScriptStepBudget != 0) return true;
        // Spent: every later step fails too, until the budget is set again.
        g_qvScriptStepBudget = 1;
        return QVErrorThrowGeneric(QVSTR("step budget exhausted"));
    }

    // Whether storing into the register converts nothing.
    static bool TakesAsItIs(const Frame* frame, uint32_t reg)
    {
        return reg >= frame->body->typed_register_count
            || frame->body->conversion_types[reg] == nullptr;
    }

    // Settles the form of an instruction other than an invoke at its first
    // run: the run loop then takes it itself where its registers take
    // values as they are, and the general way otherwise.
    static void Settle(const Frame* frame, const QVScriptInstruction& instruction)
    {
        auto& settled = const_cast<QVScriptInstruction&>(instruction);
        const uint32_t* arguments = instruction.arguments;
        switch (instruction.opcode) {
        case kQVScriptOpcodeJump:
            settled.fast = kFastJump;
            return;
        case kQVScriptOpcodeJumpIfFalse:
            settled.fast = kFastJumpIfFalse;
            return;
        case kQVScriptOpcodeJumpIfTrue:
            settled.fast = kFastJumpIfTrue;
            return;
        case kQVScriptOpcodeAssignConstant:
            settled.constant = frame->module->values[arguments[1]];
            settled.fast = TakesAsItIs(frame, arguments[0]) ? kFastAssignConstant : kFastGeneral;
            return;
        case kQVScriptOpcodeAssign:
            settled.fast = TakesAsItIs(frame, arguments[0]) ? kFastAssign : kFastGeneral;
            return;
        case kQVScriptOpcodeReturn:
            if (instruction.set_registers == 0) BoundSetRegisters(frame->body);
            settled.fast = frame->body->return_conversion == nullptr
                    && !frame->body->has_out_parameters
                ? kFastReturn
                : kFastGeneral;
            return;
        case kQVScriptOpcodeInvoke:
            return; // settled by its first call (SettleInvoke)
        default:
            settled.fast = kFastGeneral;
            return;
        }
    }

    // One more than the highest register an instruction names (every
    // register an instruction can set is among them; so are some it only
    // reads).
    static uint32_t NamedRegisterBound(const QVScriptInstruction& instruction)
    {
        uint32_t first; // the first argument that names a register
        uint32_t end = instruction.argument_count;
        switch (instruction.opcode) {
        case kQVScriptOpcodeJump:
            return 0;
        case kQVScriptOpcodeJumpIfFalse:
        case kQVScriptOpcodeJumpIfTrue:
        case kQVScriptOpcodeAssignConstant:
        case kQVScriptOpcodeFetch:
        case kQVScriptOpcodeStore:
            first = 0;
            end = end < 1 ? end : 1;
            break;
        case kQVScriptOpcodeInvoke:
            first = 1;
            break;
        default:
            first = 0;
            break;
        }
        uint32_t bound = 0;
        for (uint32_t index = first; index < end; index++)
            if (instruction.arguments[index] + 1 > bound) bound = instruction.arguments[index] + 1;
        return bound;
    }

    // Sets each return's set_registers: from the parameters at the start,
    // the bound grows along every path by the registers each instruction
    // names, until no instruction's bound grows.
    static void BoundSetRegisters(const QVScriptDecodedBody* body)
    {
        uint32_t count = body->instruction_count;
        if (count == 0) return;
        uint32_t* reaching = nullptr;
        if (!QVMemoryNewArray(count, sizeof(uint32_t), reinterpret_cast<void**>(&reaching))) {
            // Without room to work the returns empty every slot.
            QVErrorReset();
            for (uint32_t index = 0; index < count; index++)
                if (body->instructions[index].opcode == kQVScriptOpcodeReturn)
                    const_cast<QVScriptInstruction&>(body->instructions[index]).set_registers
                        = UINT32_MAX;
            return;
        }
        reaching[0] = body->parameter_count;
        for (bool grew = true; grew;) {
            grew = false;
            for (uint32_t index = 0; index < count; index++) {
                const QVScriptInstruction& instruction = body->instructions[index];
                uint32_t named = NamedRegisterBound(instruction);
                uint32_t bound = reaching[index] > named ? reaching[index] : named;
                auto reach = [&](uint32_t target) {
                    if (target < count && reaching[target] < bound) {
                        reaching[target] = bound;
                        grew = true;
                    }
                };
                if (instruction.opcode <= kQVScriptOpcodeJumpIfTrue) reach(instruction.target);
                if (instruction.opcode != kQVScriptOpcodeJump
                    && instruction.opcode != kQVScriptOpcodeReturn)
                    reach(index + 1);
            }
        }
        for (uint32_t index = 0; index < count; index++) {
            const QVScriptInstruction& instruction = body->instructions[index];
            if (instruction.opcode != kQVScriptOpcodeReturn) continue;
            uint32_t named = NamedRegisterBound(instruction);
            uint32_t bound = reaching[index] > named ? reaching[index] : named;
            // 0 stays for "not settled": a bound of 0 empties one slot more.
            const_cast<QVScriptInstruction&>(instruction).set_registers = bound != 0 ? bound : 1;
        }
        QVMemoryDeleteArray(reaching);
    }

    // Settles the form of an invoke once its first call has resolved what
    // it calls: a number operation or the counted-loop step taken on its
    // registers, a call of a bytecode handler that shares its arguments, or
    // the general way. A callee not yet bound settles at a later call.
    static void SettleInvoke(const Frame* frame, const QVScriptInstruction& instruction)
    {
        auto& settled = const_cast<QVScriptInstruction&>(instruction);
        const QVScriptDefinition* callee = instruction.callee;
        if (callee == nullptr) return;
        if (instruction.number_shape != 0) {
            switch (instruction.number_shape) {
            case kQVScriptNumberEntryBinary:
                settled.fast = ArithmeticForm(kFastNumberBinary, kFastNumberBinaryAdd,
                    kFastNumberBinarySubtract, instruction.number_operation);
                return;
            case kQVScriptNumberEntryComparison: {
                // A conditional jump on the answer that follows (an invoke
                // is never a body's last instruction) goes with it.
                settled.fast = ComparisonForm(instruction.number_operation);
                const QVScriptInstruction& next = (&instruction)[1];
                if ((next.opcode == kQVScriptOpcodeJumpIfTrue
                        || next.opcode == kQVScriptOpcodeJumpIfFalse)
                    && next.arguments[0] == instruction.arguments[4])
                    settled.loop_jump = &next;
                return;
            }
            case kQVScriptNumberEntryUpdate:
                settled.fast = ArithmeticForm(kFastNumberUpdate, kFastNumberUpdateAdd,
                    kFastNumberUpdateSubtract, instruction.number_operation);
                settled.number_through_group = false;
                return;
            default:
                settled.fast = ArithmeticForm(kFastNumberUpdateFirst, kFastNumberUpdateFirstAdd,
                    kFastNumberUpdateFirstSubtract, instruction.number_operation);
                settled.number_through_group = false;
                return;
            }
        }
        if (instruction.counted_state == 2) {
            settled.fast = kFastCountedStep;
            return;
        }
        if (callee->kind == kQVScriptDefinitionKindGroup) {
            // A group narrows at every call; what it chose tells whether a
            // number operation may still settle.
            const QVScriptGroupCache* cache = instruction.group_cache;
            if (instruction.number_resolved || cache == nullptr || cache->chosen == nullptr
                || cache->chosen->kind != kQVScriptDefinitionKindForeignHandler) {
                if (instruction.number_resolved || cache != nullptr) settled.fast = kFastGeneral;
                return;
            }
            callee = cache->chosen;
        } else if (callee->kind == kQVScriptDefinitionKindHandler) {
            auto handler = reinterpret_cast<const QVScriptHandlerDefinition*>(callee);
            settled.callee_body = handler->body;
            settled.callee_registers = handler->register_count;
            settled.result_as_it_is = TakesAsItIs(frame, instruction.arguments[1]);
            settled.fast = handler->body != nullptr && handler->body->plain_parameters
                    && instruction.argument_count - 2 == handler->body->parameter_count
                ? kFastCall
                : kFastGeneral;
            return;
        }
        if (callee->kind == kQVScriptDefinitionKindForeignHandler) {
            auto foreign = reinterpret_cast<const QVScriptForeignHandlerDefinition*>(callee);
            // A number operation settles at the first call with numbers.
            if (foreign->state == kQVScriptBindingStateUnbound
                || (foreign->number_entry != nullptr && !instruction.number_resolved)
                || (foreign->function == g_qvScriptRepeatCountedEntry
                    && instruction.counted_state == 0))
                return;
        }
        settled.fast = kFastGeneral;
    }

    // The form of a comparison: its own for each of the six.
    static uint8_t ComparisonForm(QVScriptNumberOperation operation)
    {
        switch (operation) {
        case kQVScriptNumberIsGreaterThan:
            return kFastNumberIsGreaterThan;
        case kQVScriptNumberIsGreaterThanOrEqualTo:
            return kFastNumberIsGreaterThanOrEqualTo;
        case kQVScriptNumberIsLessThan:
            return kFastNumberIsLessThan;
        case kQVScriptNumberIsLessThanOrEqualTo:
            return kFastNumberIsLessThanOrEqualTo;
        case kQVScriptNumberIsEqualTo:
            return kFastNumberIsEqualTo;
        case kQVScriptNumberIsNotEqualTo:
            return kFastNumberIsNotEqualTo;
        default:
            return kFastNumberComparison;
        }
    }

    // The form of an arithmetic shape: its own for addition and subtraction.
    static uint8_t ArithmeticForm(
        uint8_t general, uint8_t add, uint8_t subtract, QVScriptNumberOperation operation)
    {
        if (operation == kQVScriptNumberAdd) return add;
        if (operation == kQVScriptNumberSubtract) return subtract;
        return general;
    }

    // Puts a value that stays held elsewhere (a shared bool, the null
    // value) into a register, unless the register already holds it.
    static void StoreShared(QVValueRef& place, QVValueRef value)
    {
        if (place == value) return;
        QVValueRef held = place;
        place = Retain(value);
        Release(held);
    }

    // Whether the operands a settled number operation reads are numbers
    // (a group's call of a binary form reads its output register too, which
    // must then be set; the update forms settle with number_through_group
    // false, their output being an operand).
    static bool NumberOperands(const QVValueRef* slots, const QVScriptInstruction* instruction,
        QVValueRef first, QVValueRef second)
    {
        if (first == nullptr || second == nullptr
            || QVValueTypeCodeOf(first) != kQVValueTypeCodeNumber
            || QVValueTypeCodeOf(second) != kQVValueTypeCodeNumber)
            return false;
        return !(instruction->number_through_group && slots[instruction->operands[4]] == nullptr);
    }

    // An arithmetic operation: Fixed when the form performs one operation
    // (0 when it reads the instruction's).
    template<QVScriptNumberOperation Fixed>
    [[gnu::always_inline]] static double Apply(
        QVScriptNumberOperation operation, double left, double right)
    {
        if constexpr (Fixed == kQVScriptNumberAdd) return left + right;
        if constexpr (Fixed == kQVScriptNumberSubtract) return left - right;
        return QVScriptApplyNumberOperation(operation, left, right);
    }

    // A settled arithmetic form on its registers: false with
    // m_numberOperands false when its operands are not all numbers, with it
    // true when the number could not be made.
    template<uint8_t Form, QVScriptNumberOperation Fixed = 0>
    [[gnu::always_inline]] bool NumberStep(QVValueRef* slots, const QVScriptInstruction* instruction)
    {
        const uint32_t* registers = instruction->operands + 2;
        QVValueRef first = slots[registers[0]];
        QVValueRef second = slots[registers[1]];
        m_numberOperands = NumberOperands(slots, instruction, first, second);
        if (!m_numberOperands) return false;
        double left = QVNumberFetchAsRealInline(static_cast<QVNumberRef>(first));
        double right = QVNumberFetchAsRealInline(static_cast<QVNumberRef>(second));
        QVScriptNumberOperation operation = instruction->number_operation;
        bool stored;
        if constexpr (Form == kFastNumberBinary)
            stored = AssignNumber(&slots[registers[2]], Apply<Fixed>(operation, left, right));
        else if constexpr (Form == kFastNumberUpdate) // (operand, target)
            stored = AssignNumber(&slots[registers[1]], Apply<Fixed>(operation, right, left));
        else // (target, operand)
            stored = AssignNumber(&slots[registers[0]], Apply<Fixed>(operation, left, right));
        if (!stored) return false;
        StoreShared(slots[instruction->operands[1]], kQVNull);
        return true;
    }

    // A settled comparison on its registers: the shared bool of its answer
    // goes into its output register and the null value into its result
    // register, and the conditional jump on the answer that follows is
    // taken with it when fuse is true (no budget counts it as a step of its
    // own). Fixed is the comparison when the form performs one (0 when it
    // reads the instruction's). The instruction to go on at; null when the
    // operands are not numbers (or no bool is made yet): the general way.
    template<QVScriptNumberOperation Fixed>
    [[gnu::always_inline]] static const QVScriptInstruction* CompareStep(QVValueRef* slots,
        const QVScriptInstruction* instruction, const QVValueRef* bools, bool fuse)
    {
        const uint32_t* registers = instruction->operands + 2;
        QVValueRef first = slots[registers[0]];
        QVValueRef second = slots[registers[1]];
        if (!NumberOperands(slots, instruction, first, second)) return nullptr;
        bool truth = QVScriptCompareNumbers(Fixed != 0 ? Fixed : instruction->number_operation,
            QVNumberFetchAsRealInline(static_cast<QVNumberRef>(first)),
            QVNumberFetchAsRealInline(static_cast<QVNumberRef>(second)));
        QVValueRef answer = bools[truth];
        if (answer == nullptr) return nullptr;
        StoreShared(slots[registers[2]], answer);
        StoreShared(slots[instruction->operands[1]], kQVNull);
        const QVScriptInstruction* jump = instruction->loop_jump;
        if (jump != nullptr && fuse)
            return truth == (jump->opcode == kQVScriptOpcodeJumpIfTrue) ? jump->jump_to
                                                                       : instruction + 2;
        return instruction + 1;
    }

#if defined(__GNUC__)
    // The run loop, threaded: the frame, its registers and instructions and
    // the index of the current one stay in locals, and each form jumps to
    // the next instruction's own label. The commonest forms are taken here;
    // the rest, and every case a form's fast path does not cover (an empty
    // register, a value of another type, a typed register, no free frame),
    // go the general way, which raises what the general step raises. Only a
    // failed step sets the error, which ends the run.
    void Run()
    {
        static void* const kLabels[kFastCount] = {
            &&unsettled,
            &&general,
            &&jump,
            &&jump_if_false,
            &&jump_if_true,
            &&assign_constant,
            &&assign,
            &&do_return,
            &&number_binary,
            &&number_comparison,
            &&number_update,
            &&number_update_first,
            &&counted_step,
            &&call,
            &&number_binary_add,
            &&number_binary_subtract,
            &&number_update_add,
            &&number_update_subtract,
            &&number_update_first_add,
            &&number_update_first_subtract,
            &&number_is_greater_than,
            &&number_is_greater_than_or_equal_to,
            &&number_is_less_than,
            &&number_is_less_than_or_equal_to,
            &&number_is_equal_to,
            &&number_is_not_equal_to,
        };
        // With a budget of steps every form goes through its count first.
        static void* const kCountedLabels[kFastCount] = {
            &&budget, &&budget, &&budget, &&budget, &&budget, &&budget, &&budget,
            &&budget, &&budget, &&budget, &&budget, &&budget, &&budget, &&budget,
            &&budget, &&budget, &&budget, &&budget, &&budget, &&budget,
            &&budget, &&budget, &&budget, &&budget, &&budget, &&budget,
        };
        void* const* const labels = g_qvScriptStepBudget != 0 ? kCountedLabels : kLabels;
        Frame* frame = m_execution.frame;
        if (frame == nullptr) return;
        QVValueRef* slots = frame->slots;
        const QVScriptInstruction* code = frame->code;
        const QVScriptInstruction* instruction = code + m_execution.pc;
        const QVValueRef* const bools = s_sharedBools;
        const QVValueRef null_value = kQVNull;
        const QVScriptInstruction* next;

#define QV_NEXT() goto* labels[instruction->fast]

        QV_NEXT();

    budget:
        if (!CountStep()) goto failed;
        goto* kLabels[instruction->fast];

    unsettled:
        Settle(frame, *instruction);
        if (instruction->fast != kFastUnsettled) goto* kLabels[instruction->fast];
        goto general;

    general:
        m_execution.pc = uint32_t(instruction - code);
        if (!Execute()) {
            m_execution.error = true;
            return;
        }
        if (instruction->fast == kFastUnsettled) SettleInvoke(frame, *instruction);
        frame = m_execution.frame;
        if (frame == nullptr) return;
        slots = frame->slots;
        code = frame->code;
        instruction = code + m_execution.pc;
        QV_NEXT();

    jump:
        instruction = instruction->jump_to;
        QV_NEXT();

    jump_if_false:
    jump_if_true: {
        QVValueRef value = slots[instruction->operands[0]];
        if (value == nullptr) goto general;
        bool truth;
        if (value == kQVTrue || value == bools[1])
            truth = true;
        else if (value == kQVFalse || value == bools[0])
            truth = false;
        else
            goto general;
        instruction = truth == (instruction->fast == kFastJumpIfTrue) ? instruction->jump_to
                                                                      : instruction + 1;
        QV_NEXT();
    }

    assign_constant: {
        QVValueRef& place = slots[instruction->operands[0]];
        QVValueRef value = instruction->constant;
        if (place != value) {
            QVValueRef held = place;
            place = Retain(value);
            Release(held);
        }
        instruction++;
        QV_NEXT();
    }

    assign: {
        QVValueRef value = slots[instruction->operands[1]];
        if (value == nullptr) goto general;
        QVValueRef& place = slots[instruction->operands[0]];
        if (place != value) {
            QVValueRef held = place;
            place = Retain(value);
            Release(held);
        }
        instruction++;
        QV_NEXT();
    }

    do_return: {
        // A nested frame whose caller's register takes the result as it is.
        if (!frame->plain_return) goto general;
        Frame* caller = frame->caller;
        uint32_t reg = frame->result_register;
        QVValueRef result;
        if (instruction->argument_count == 1) {
            // The callee's register is emptied as its frame goes: its
            // reference moves into the caller's register.
            QVValueRef& returned = slots[instruction->operands[0]];
            result = returned;
            if (result == nullptr) goto general;
            returned = nullptr;
        } else {
            result = Retain(null_value);
        }
        QVValueRef& place = caller->slots[reg];
        QVValueRef held = place;
        place = result;
        Release(held);
        const QVScriptInstruction* resume = frame->resume;
        FreeFrameInline(frame, instruction->set_registers);
        frame = caller;
        m_execution.frame = caller;
        slots = caller->slots;
        code = caller->code;
        instruction = resume;
        QV_NEXT();
    }

    number_binary:
        if (!NumberStep<kFastNumberBinary>(slots, instruction)) goto number_failed;
        instruction++;
        QV_NEXT();
    number_update:
        if (!NumberStep<kFastNumberUpdate>(slots, instruction)) goto number_failed;
        instruction++;
        QV_NEXT();
    number_update_first:
        if (!NumberStep<kFastNumberUpdateFirst>(slots, instruction)) goto number_failed;
        instruction++;
        QV_NEXT();
    number_binary_add:
        if (!NumberStep<kFastNumberBinary, kQVScriptNumberAdd>(slots, instruction))
            goto number_failed;
        instruction++;
        QV_NEXT();
    number_binary_subtract:
        if (!NumberStep<kFastNumberBinary, kQVScriptNumberSubtract>(slots, instruction))
            goto number_failed;
        instruction++;
        QV_NEXT();
    number_update_add:
        if (!NumberStep<kFastNumberUpdate, kQVScriptNumberAdd>(slots, instruction))
            goto number_failed;
        instruction++;
        QV_NEXT();
    number_update_subtract:
        if (!NumberStep<kFastNumberUpdate, kQVScriptNumberSubtract>(slots, instruction))
            goto number_failed;
        instruction++;
        QV_NEXT();
    number_update_first_add:
        if (!NumberStep<kFastNumberUpdateFirst, kQVScriptNumberAdd>(slots, instruction))
            goto number_failed;
        instruction++;
        QV_NEXT();
    number_update_first_subtract:
        if (!NumberStep<kFastNumberUpdateFirst, kQVScriptNumberSubtract>(slots, instruction))
            goto number_failed;
        instruction++;
        QV_NEXT();
    number_failed:
        // Operands of other types go the general way; a number not made
        // fails the step.
        if (!m_numberOperands) goto general;
        goto failed;

    number_comparison:
        next = CompareStep<0>(slots, instruction, bools, labels == kLabels);
        if (next == nullptr) goto general;
        instruction = next;
        QV_NEXT();
    number_is_greater_than:
        next = CompareStep<kQVScriptNumberIsGreaterThan>(slots, instruction, bools, labels == kLabels);
        if (next == nullptr) goto general;
        instruction = next;
        QV_NEXT();
    number_is_greater_than_or_equal_to:
        next = CompareStep<kQVScriptNumberIsGreaterThanOrEqualTo>(
            slots, instruction, bools, labels == kLabels);
        if (next == nullptr) goto general;
        instruction = next;
        QV_NEXT();
    number_is_less_than:
        next = CompareStep<kQVScriptNumberIsLessThan>(slots, instruction, bools, labels == kLabels);
        if (next == nullptr) goto general;
        instruction = next;
        QV_NEXT();
    number_is_less_than_or_equal_to:
        next = CompareStep<kQVScriptNumberIsLessThanOrEqualTo>(
            slots, instruction, bools, labels == kLabels);
        if (next == nullptr) goto general;
        instruction = next;
        QV_NEXT();
    number_is_equal_to:
        next = CompareStep<kQVScriptNumberIsEqualTo>(slots, instruction, bools, labels == kLabels);
        if (next == nullptr) goto general;
        instruction = next;
        QV_NEXT();
    number_is_not_equal_to:
        next = CompareStep<kQVScriptNumberIsNotEqualTo>(slots, instruction, bools, labels == kLabels);
        if (next == nullptr) goto general;
        instruction = next;
        QV_NEXT();

    counted_step: {
        // The count, a uint its register alone holds, goes down by one in
        // place (as the built-in step does: not below 0); the result
        // register gets the shared bool the call answers.
        auto count = static_cast<QVForeignValueRef>(slots[instruction->operands[2]]);
        if (count == nullptr || QVValueHeader(count)->references != 1
            || QVValueTypeCodeOf(count) != kQVValueTypeCodeForeignValue
            || QVForeignValueGetTypeInline(count) != kQVUIntTypeInfo)
            goto general;
        auto contents = static_cast<uint32_t*>(QVForeignValueGetContentsPtrInline(count));
        bool more = *contents != 0;
        QVValueRef answer = bools[more ? 1 : 0];
        if (answer == nullptr) goto general;
        if (more) *contents -= 1;
        QVValueRef& result = slots[instruction->operands[1]];
        if (result != answer) {
            QVValueRef held = result;
            result = Retain(answer);
            Release(held);
        }
        // The conditional jump on the result that follows is the next step,
        // taken here when the budget allows it.
        const QVScriptInstruction* jump = instruction->loop_jump;
        if (jump == nullptr) {
            instruction++;
            QV_NEXT();
        }
        if (labels != kLabels) {
            if (g_qvScriptStepBudget == 1) {
                instruction++;
                QV_NEXT();
            }
            if (g_qvScriptStepBudget != 0) --g_qvScriptStepBudget;
        }
        instruction = more == (jump->opcode == kQVScriptOpcodeJumpIfTrue) ? jump->jump_to
                                                                          : instruction + 2;
        QV_NEXT();
    }

    call: {
        // A bytecode handler whose parameters take the arguments as they
        // are: a free frame with room shares them, with no conversion, so
        // the current module stays as it is.
        Frame* callee = s_freeFrames;
        uint32_t registers_wanted = instruction->callee_registers;
        if (callee == nullptr || registers_wanted > callee->slot_capacity) goto general;
        // The arguments go into the free frame's empty slots; an empty
        // register leaves them empty again and raises the general way.
        uint32_t count = instruction->argument_count - 2;
        const uint32_t* registers
            = (count <= 3 ? instruction->operands : instruction->arguments) + 2;
        QVValueRef* parameters = callee->slots;
        for (uint32_t index = 0; index < count; index++) {
            QVValueRef value = slots[registers[index]];
            if (value == nullptr) {
                while (index-- > 0) {
                    Release(parameters[index]);
                    parameters[index] = nullptr;
                }
                goto general;
            }
            parameters[index] = Retain(value);
        }
        s_freeFrames = callee->next_free;
        QVScriptModuleRef module = instruction->callee_module;
        const QVScriptDecodedBody* body = instruction->callee_body;
        callee->slot_count = registers_wanted;
        callee->instance = InstanceFor(frame, module);
        callee->module = module;
        callee->handler = reinterpret_cast<QVScriptHandlerDefinition*>(instruction->callee);
        callee->body = body;
        callee->code = body->instructions;
        callee->argument_map_count = 0;
        callee->plain_return = instruction->result_as_it_is;
        callee->caller = frame;
        callee->resume = instruction + 1;
        callee->result_register = instruction->operands[1];
        frame = callee;
        m_execution.frame = callee;
        slots = callee->slots;
        code = callee->code;
        instruction = code;
        QV_NEXT();
    }

    failed:
        m_execution.pc = uint32_t(instruction - code);
        m_execution.instruction = instruction;
        m_execution.error = true;
#undef QV_NEXT
    }
#else
    void Run()
    {
        // Only a failed step sets the error, which ends the run.
        while (m_execution.frame != nullptr)
            if (!CountStep() || !Execute()) {
                m_execution.error = true;
                return;
            }
    }
#endif

    // Adds one backtrace level per frame left, innermost first, and frees
    // the frames. False when a level could not be added.
    bool Unwind(QVErrorRef error, uint32_t innermost_address)
    {
        uint32_t address = innermost_address;
        bool added = error != nullptr;
        while (Frame* frame = m_execution.frame) {
            QVScriptModuleRef module = frame->module;
            if (added && module->position_count != 0) {
                uint32_t entry = 0;
                while (entry + 1 < module->position_count
                    && module->positions[entry + 1].address < address)
                    entry++;
                const QVScriptPosition& position = module->positions[entry];
                added = QVErrorUnwind(
                    error, QVNameGetString(module->source_files[position.file]), position.line, 1);
            }
            // Where the caller stands: the byte address after its call.
            address = frame->resume != nullptr ? frame->resume[-1].next_address : UINT32_MAX;
            m_execution.frame = frame->caller;
            FreeFrame(frame);
        }
        return added;
    }

private:
    QVScriptExecution& m_execution;
    // Whether the last number operation's operands were numbers.
    bool m_numberOperands = false;
};

} // namespace

void QVScriptReleaseFramePool(void)
{
    while (s_numberPoolCount != 0)
        QVValueRelease(s_numberPool[--s_numberPoolCount]);
    while (Frame* frame = s_freeFrames) {
        s_freeFrames = frame->next_free;
        QVMemoryDeleteArray(frame->slots);
        QVMemoryDeleteArray(frame->argument_map);
        QVMemoryDelete(frame);
    }
}

bool QVScriptExecutionFetchRegister(QVScriptExecution* execution, uint32_t reg, QVValueRef* r_value)
{
    QVValueRef value = nullptr;
    if (!ReadRegister(execution->frame, reg, &value)) return false;
    *r_value = Retain(value);
    return true;
}

namespace {

// The registered number operations (see QVScriptRegisterNumberEntries).
const QVScriptNumberEntry* s_numberEntries = nullptr;
uint32_t s_numberEntryCount = 0;

} // namespace

void QVScriptRegisterNumberEntries(const QVScriptNumberEntry* entries, uint32_t count)
{
    s_numberEntries = entries;
    s_numberEntryCount = entries != nullptr ? count : 0;
}

const QVScriptNumberEntry* QVScriptFindNumberEntry(const void* function)
{
    if (function == nullptr) return nullptr;
    for (uint32_t index = 0; index < s_numberEntryCount; index++)
        if (reinterpret_cast<const void*>(s_numberEntries[index].table_entry) == function)
            return &s_numberEntries[index];
    return nullptr;
}

QVValueRef* QVScriptExecutionGetRegisterSlot(
    QVScriptExecution* execution, uint32_t reg, QVTypeInfoRef type)
{
    Frame* frame = execution->frame;
    if (type != nullptr && reg < frame->body->typed_register_count) {
        QVTypeInfoRef conversion = frame->body->conversion_types[reg];
        if (conversion != nullptr && conversion != kQVAnyTypeInfo && conversion != type)
            return nullptr;
    }
    return &frame->slots[reg];
}

bool QVScriptExecutionStoreRegister(QVScriptExecution* execution, uint32_t reg, QVValueRef value)
{
    return StoreRegister(execution->frame, reg, value);
}

bool QVScriptCallHandlerOfInstance(QVScriptInstanceRef instance, QVScriptDefinition* definition,
    QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    if (g_stackCheck != nullptr && !g_stackCheck()) return false;
    QVScriptModuleRef module = instance->module;
    auto handler = reinterpret_cast<QVScriptHandlerDefinition*>(definition);
    bool widget = module->module_kind == kQVScriptModuleKindWidget;
    void* token = nullptr;
    if (widget && g_widgetBefore != nullptr) token = g_widgetBefore(instance, instance->host);
    QVScriptModuleRef previous = QVScriptSetCurrentModule(module);

    QVScriptExecution execution = {};
    execution.outer_arguments = arguments;
    execution.outer_count = count;
    execution.outer_result = r_result;
    Interpreter interpreter(execution);
    bool runnable = definition->kind == kQVScriptDefinitionKindHandler;
    const QVScriptDecodedBody* body = runnable ? handler->body : nullptr;
    uint32_t address = runnable ? handler->start_address : 0;
    if (body == nullptr) {
        QVScriptThrowMalformed(module);
        execution.error = true;
    } else if (count != body->parameter_count) {
        QVScriptThrowWrongNumberOfArguments(
            module->name, QVScriptDefinitionName(module, definition));
        execution.error = true;
    } else {
        Frame* frame;
        if (!AllocateFrame(instance, handler, &frame)) {
            execution.error = true;
        } else {
            frame->caller = nullptr;
            frame->resume = nullptr;
            frame->result_register = 0;
            execution.frame = frame;
            for (uint32_t index = 0; index < count && !execution.error; index++) {
                if (body->parameter_modes[index] == kQVHandlerTypeFieldModeOut) continue;
                QVValueRef converted = nullptr;
                QVValueRef value = arguments[index] != nullptr ? arguments[index] : kQVNull;
                if (!QVScriptConvertValue(value, body->conversion_types[index], &converted)) {
                    execution.error = true;
                } else if (converted == nullptr) {
                    QVScriptThrowArgumentValueTypeError(module->name,
                        QVScriptDefinitionName(module, definition),
                        QVScriptRegisterName(module, handler, index), body->register_types[index],
                        value);
                    execution.error = true;
                } else {
                    frame->slots[index] = converted;
                }
            }
        }
    }
    if (!execution.error) interpreter.Run();
    if (execution.error && execution.instruction != nullptr)
        address = execution.instruction->next_address;

    if (widget && g_widgetAfter != nullptr) g_widgetAfter(instance, instance->host, token);
    QVScriptSetCurrentModule(previous);
    if (!execution.error) return true;
    QVErrorRef error;
    if (!QVErrorCatch(&error)
        && !QVErrorCreateWithMessageS(&error, kQVGenericErrorTypeInfo, QVSTR("%{reason}"), "reason",
            QVSTR("error propagated without error object"), nullptr)) {
        interpreter.Unwind(nullptr, address);
        return false;
    }
    bool added = interpreter.Unwind(error, address);
    if (added) QVErrorThrow(error);
    Release(error);
    return false;
}
