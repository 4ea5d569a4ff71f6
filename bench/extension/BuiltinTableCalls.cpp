// Binds foreign handlers of built-in modules to their table entries and
// calls them: each argument's storage by its type (a foreign type's contents,
// else a value reference), out and inout arguments through a pointer slot,
// the result imported into a foreign value.

#include "BuiltinTableCalls.h"

#include "QVError.h"
#include "QVForeign.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVScriptInternal.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <string.h>

namespace {

enum { kMostArguments = 8, kStorageSize = 16 };

// Reads the handler's binding string as an integer index into the module's table, so "3" selects
// entry 3. The tests short-circuit: the entry is looked at only once the conversion has succeeded,
// and the table only once the index is known to be in range.
bool Bind(QVScriptInstanceRef instance, QVScriptDefinition* definition, bool* r_bound)
{
    auto foreign = reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition);
    QVScriptModuleRef module = QVScriptGetModuleOfInstance(instance);
    int32_t entry;
    if (module->builtin_foreign_table != nullptr &&
        QVTypeConvertStringToLongInteger(foreign->binding, &entry) && entry >= 0 &&
        static_cast<uint32_t>(entry) < kQVScriptBuiltinForeignTableCount) {
        foreign->state = kQVScriptBindingStateBuiltin;
        foreign->function = reinterpret_cast<void*>(module->builtin_foreign_table[entry]);
        if (r_bound != nullptr) *r_bound = true;
        return true;
    }
    // A caller that passes r_bound learns of a failure through the flag and gets true back, with
    // no error thrown. Call passes null and so gets the thrown error.
    if (r_bound != nullptr) {
        *r_bound = false;
        return true;
    }
    return QVScriptThrowForeignHandlerBinding(module->name, QVScriptDefinitionName(module, definition));
}

// One argument or result in the form the table entry works on. The live flag says whether the
// bytes hold something that Finalize has to give up.
struct Storage {
    alignas(16) uint8_t bytes[kStorageSize];
    const QVForeignTypeDescriptor* descriptor; // null: a value reference
    QVTypeInfoRef type;
    bool live;
};

// The foreign type a declared type names (the named type it was reached
// through, else the foreign type), or null when it is no foreign type.
QVTypeInfoRef ForeignTypeOf(QVTypeInfoRef type)
{
    QVResolvedTypeInfo resolved;
    if (!QVTypeInfoResolve(type, &resolved) || !QVTypeInfoIsForeign(resolved.type)) return nullptr;
    return resolved.named_type != nullptr ? resolved.named_type : resolved.type;
}

// A null result means the type is not foreign, which the rest of the code takes as "the storage
// holds a value reference".
const QVForeignTypeDescriptor* DescriptorOf(QVTypeInfoRef type)
{
    QVTypeInfoRef foreign = ForeignTypeOf(type);
    return foreign != nullptr ? QVForeignTypeInfoGetDescriptor(foreign) : nullptr;
}

void Finalize(Storage& storage)
{
    // Storage that was never filled is skipped, and clearing the flag below makes a second call do
    // nothing.
    if (!storage.live) return;
    if (storage.descriptor != nullptr) storage.descriptor->finalize(storage.bytes);
    else QVValueRelease(*reinterpret_cast<QVValueRef*>(storage.bytes));
    storage.live = false;
}

// A new value of the storage's contents.
bool Import(Storage& storage, QVValueRef* r_value)
{
    // An empty reference becomes the null value, so a script never receives a bare null pointer.
    // The retain gives the caller a reference of its own, and the storage keeps the one that
    // Finalize releases.
    if (storage.descriptor == nullptr) {
        QVValueRef value = *reinterpret_cast<QVValueRef*>(storage.bytes);
        *r_value = QVValueRetain(value != nullptr ? value : kQVNull);
        return true;
    }
    QVForeignValueRef value;
    if (!QVForeignValueCreate(ForeignTypeOf(storage.type), storage.bytes, &value)) return false;
    *r_value = value;
    return true;
}

bool Call(QVScriptExecution* execution, QVScriptInstanceRef instance, QVScriptDefinition* definition,
    uint32_t result_register, const uint32_t* registers, uint32_t count)
{
    auto foreign = reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition);
    QVScriptModuleRef module = QVScriptGetModuleOfInstance(instance);
    // A handler not bound so far is bound on its first call; later calls find the state changed
    // and skip this.
    if (foreign->state == kQVScriptBindingStateUnbound && !Bind(instance, definition, nullptr))
        return false;
    QVResolvedTypeInfo signature;
    if (!QVTypeInfoResolve(QVScriptTypeOf(module, foreign->type), &signature)) return false;
    uint32_t parameters = QVHandlerTypeInfoGetParameterCount(signature.type);
    // The second test keeps the fixed arrays in bounds: a handler with nine parameters is refused
    // with this error even when it is given nine arguments.
    if (count != parameters || count > kMostArguments)
        return QVScriptThrowWrongNumberOfArguments(module->name, QVScriptDefinitionName(module, definition));
    // The zeroing is relied on twice: storage not reached stays marked as not live for the cleanup
    // at the end, and an out argument that is a value reference starts as null.
    Storage storage[kMostArguments + 1] = {};
    void* slots[kMostArguments];
    void* arguments[kMostArguments];
    bool done = true;
    for (uint32_t index = 0; done && index < count; index++) {
        Storage& argument = storage[index];
        argument.type = QVHandlerTypeInfoGetParameterType(signature.type, index);
        argument.descriptor = DescriptorOf(argument.type);
        QVHandlerTypeFieldMode mode = QVHandlerTypeInfoGetParameterMode(signature.type, index);
        // An out argument's register is not read. Its storage is initialized if the foreign type
        // has an initializer, and otherwise stays zeroed.
        if (mode == kQVHandlerTypeFieldModeOut) {
            if (argument.descriptor != nullptr && argument.descriptor->initialize != nullptr)
                argument.descriptor->initialize(argument.bytes);
        } else {
            QVValueRef value, converted = nullptr;
            done = QVScriptExecutionFetchRegister(execution, registers[index], &value) &&
                QVScriptConvertValue(value, argument.type, &converted);
            // Conversion can succeed and still yield null, which means the value does not fit the
            // parameter's type; that is turned into a type error here.
            if (done && converted == nullptr)
                done = QVScriptThrowArgumentValueTypeError(module->name,
                    QVScriptDefinitionName(module, definition), kQVEmptyName, argument.type, value);
            QVValueRelease(value);
            // Leaves before the live flag is set, so the cleanup passes over this argument and
            // finalizes only those before it.
            if (!done) break;
            // A foreign argument gets its own copy of the contents, so the converted value is
            // released at once. Any other argument moves its reference into the storage, where
            // Finalize releases it.
            if (argument.descriptor != nullptr) {
                void* contents = QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(converted));
                if (argument.descriptor->copy != nullptr)
                    argument.descriptor->copy(argument.descriptor, contents, argument.bytes);
                else
                    memcpy(argument.bytes, contents, argument.descriptor->size);
                QVValueRelease(converted);
            } else {
                *reinterpret_cast<QVValueRef*>(argument.bytes) = converted;
            }
        }
        argument.live = true;
        slots[index] = argument.bytes;
        // An in argument is passed as the address of its bytes. An out or inout argument is passed
        // as the address of its slot, which points to the bytes, so the entry follows one more
        // pointer to write there.
        arguments[index] = mode == kQVHandlerTypeFieldModeIn ? argument.bytes
                                                             : static_cast<void*>(&slots[index]);
    }
    Storage& result = storage[kMostArguments];
    result.type = QVHandlerTypeInfoGetReturnType(signature.type);
    result.descriptor = DescriptorOf(result.type);
    if (done) {
        reinterpret_cast<QVScriptForeignTableEntry>(foreign->function)(result.bytes, arguments);
        result.live = result.descriptor != nullptr;
        // The entry returns nothing itself, so a failure inside it shows only as a pending error.
        done = !QVErrorIsPending();
    }
    if (done) {
        QVValueRef value = kQVNull;
        if (result.live) done = Import(result, &value);
        else value = QVValueRetain(kQVNull);
        done = done && QVScriptExecutionStoreRegister(execution, result_register, value);
        QVValueRelease(value);
    }
    // Copies out and inout arguments back after the result has been stored, so one that shares the
    // result's register overwrites it. The first failure ends the loop.
    for (uint32_t index = 0; done && index < count; index++) {
        if (QVHandlerTypeInfoGetParameterMode(signature.type, index) == kQVHandlerTypeFieldModeIn)
            continue;
        QVValueRef value;
        done = Import(storage[index], &value) &&
            QVScriptExecutionStoreRegister(execution, registers[index], value);
        QVValueRelease(done ? value : nullptr);
    }
    // Reached on success and failure alike once the storage exists; the live flags decide what
    // there is to finalize.
    for (Storage& each : storage) Finalize(each);
    return done;
}

// Only binding and calling are provided; the last two services stay null. The object has static
// storage, so the address handed over below stays valid.
const QVScriptForeignServices kServices = { Bind, Call, nullptr, nullptr };

} // namespace

void BenchInstallBuiltinTableCalls()
{
    QVScriptSetForeignServices(&kServices);
}
