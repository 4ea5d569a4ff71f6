/* The extension language's virtual machine: compiled modules, their
 * instances, and calls of their handlers.
 *
 * Modules are read from module images (the bytes "T", "W", 2, 0 and one
 * pickled module record), kept in one global list, made usable once
 * (dependencies, imports, types, validation) and instantiated; an instance
 * holds a module's variables and the handler values made for its handlers.
 *
 * Ownership follows the foundation: Create and Copy hand the caller a new
 * reference, Get lends one; Retain and Release count modules and instances.
 * Every operation that can fail answers false and leaves one pending
 * foundation error, unless it says otherwise. Everything runs on the main
 * thread. */
#pragma once

#include "QVBase.h"

#include <math.h>

QV_EXTERN_C_BEGIN

typedef struct QVScriptObject* QVScriptObjectRef;
typedef struct QVScriptModule* QVScriptModuleRef;
typedef struct QVScriptInstance* QVScriptInstanceRef;
typedef struct QVScriptDefinition QVScriptDefinition;
typedef struct QVScriptExecution QVScriptExecution;

/* Script object kinds. */
typedef uint32_t QVScriptObjectKind;
enum {
    kQVScriptObjectKindReserved = 1,
    kQVScriptObjectKindModule = 2,
    kQVScriptObjectKindInstance = 3,
};

/* Module kinds. */
enum {
    kQVScriptModuleKindModule = 0,
    kQVScriptModuleKindNoBehaviour = 1,
    kQVScriptModuleKindLibrary = 2,
    kQVScriptModuleKindWidget = 3,
};

/* Definition kinds. */
typedef uint32_t QVScriptDefinitionKind;
enum {
    kQVScriptDefinitionKindNone = 0,
    kQVScriptDefinitionKindExternal = 1,
    kQVScriptDefinitionKindType = 2,
    kQVScriptDefinitionKindConstant = 3,
    kQVScriptDefinitionKindVariable = 4,
    kQVScriptDefinitionKindHandler = 5,
    kQVScriptDefinitionKindForeignHandler = 6,
    kQVScriptDefinitionKindProperty = 7,
    kQVScriptDefinitionKindEvent = 8,
    kQVScriptDefinitionKindSyntax = 9,
    kQVScriptDefinitionKindGroup = 10,
};

/* --- built-in modules and start-up ------------------------------------- */

/* An entry of the built-in foreign table: type constructors store a type
 * information reference into the result and take no arguments; handlers
 * take the result storage and the array of argument storage pointers. */
typedef void (*QVScriptForeignTableEntry)(void* result, void** arguments);

typedef struct QVScriptBuiltinModuleDescriptor {
    struct QVScriptBuiltinModuleDescriptor* next;
    QVScriptModuleRef module; /* filled at start-up */
    const uint8_t* image;
    uint32_t image_length;
    bool (*initialize)(void);
    void (*finalize)(void);
    const QVScriptForeignTableEntry* foreign_table;
} QVScriptBuiltinModuleDescriptor;

/* Pushes the descriptor on the built-in list unless its next member is set
 * already; called by static initialisers. */
QV_API void QVScriptRegisterBuiltinModule(QVScriptBuiltinModuleDescriptor* descriptor);
/* Creates the run-time error types; false ends the process. The built-in
 * modules are read and made usable when a module is first read, looked up
 * or listed. */
QV_API bool QVScriptInitialize(void);
QV_API void QVScriptFinalize(void);
/* Reads the built-in modules and makes them usable now, running their
 * initializers, for code that needs what those make (a widget's types)
 * before any module is looked up; false with the error pending when they
 * cannot be read. */
QV_API bool QVScriptEnsureBuiltinModules(void);
QV_API bool QVScriptForEachBuiltinModule(
    bool (*callback)(void* context, QVScriptModuleRef module), void* context);
/* The same for the built-in library and widget modules only; the modules are
 * read only when there is one. */
QV_API bool QVScriptForEachBuiltinLibraryOrWidget(
    bool (*callback)(void* context, QVScriptModuleRef module), void* context);

/* The built-in foreign table that "__builtin__" binds to (entries 0-19),
 * ended by a null entry that the count leaves out. */
QV_API extern const QVScriptForeignTableEntry kQVScriptBuiltinForeignTable[];
QV_API extern const uint32_t kQVScriptBuiltinForeignTableCount;

/* Number operations the interpreter performs itself: once a foreign handler
 * is bound (its first call binds it) to a table entry registered here, an
 * invoke that reaches it with numbers settles on the operation, and from
 * then on the interpreter carries it out on the invoke's registers without
 * the foreign call (and, called through a group, without narrowing the group
 * again) whenever every operand it reads holds a number; other operand types
 * take the foreign call. The entry's native form has the shape's signature (numbers
 * are QVNumberRef) and computes what QVScriptApplyNumberOperation and
 * QVScriptCompareNumbers compute, so both ways give the same results:
 *   binary       (left, right, out result)   result = left op right
 *   comparison   (left, right, out bool)     bool = left op right
 *   update       (in operand, inout target)  target = target op operand
 *   update first (inout target, in operand)  target = target op operand */
typedef uint8_t QVScriptNumberEntryShape;
enum {
    kQVScriptNumberEntryBinary = 1,
    kQVScriptNumberEntryComparison = 2,
    kQVScriptNumberEntryUpdate = 3,
    kQVScriptNumberEntryUpdateFirst = 4,
};

/* The operations, computed on the numbers' doubles. */
typedef uint8_t QVScriptNumberOperation;
enum {
    kQVScriptNumberAdd = 1,
    kQVScriptNumberSubtract = 2,
    kQVScriptNumberMultiply = 3,
    kQVScriptNumberDivide = 4,
    kQVScriptNumberMod = 5,
    kQVScriptNumberWrap = 6,
    kQVScriptNumberIsGreaterThan = 7,
    kQVScriptNumberIsGreaterThanOrEqualTo = 8,
    kQVScriptNumberIsLessThan = 9,
    kQVScriptNumberIsLessThanOrEqualTo = 10,
    kQVScriptNumberIsEqualTo = 11,
    kQVScriptNumberIsNotEqualTo = 12,
};

typedef struct QVScriptNumberEntry {
    QVScriptForeignTableEntry table_entry;
    QVScriptNumberEntryShape shape;
    QVScriptNumberOperation operation;
} QVScriptNumberEntry;

/* The one-based remainder of indexes: 5 wrap 3 is 2, 3 wrap 3 is 3, -5 wrap
 * 3 is -2. */
static inline double QVScriptNumberWrap(double left, double right)
{
    if (left > 0) return fmod(left - 1, right) + 1;
    if (left < 0) return -(fmod(-left - 1, right) + 1);
    return fmod(-1, -right) + 1;
}

/* An arithmetic operation (add to wrap) of two doubles. */
static inline double QVScriptApplyNumberOperation(
    QVScriptNumberOperation operation, double left, double right)
{
    switch (operation) {
    case kQVScriptNumberAdd:
        return left + right;
    case kQVScriptNumberSubtract:
        return left - right;
    case kQVScriptNumberMultiply:
        return left * right;
    case kQVScriptNumberDivide:
        return left / right;
    case kQVScriptNumberMod:
        return fmod(left, right);
    default:
        return QVScriptNumberWrap(left, right);
    }
}

/* A comparison (is greater than to is not equal to) of two doubles. */
static inline bool QVScriptCompareNumbers(
    QVScriptNumberOperation operation, double left, double right)
{
    switch (operation) {
    case kQVScriptNumberIsGreaterThan:
        return left > right;
    case kQVScriptNumberIsGreaterThanOrEqualTo:
        return left >= right;
    case kQVScriptNumberIsLessThan:
        return left < right;
    case kQVScriptNumberIsLessThanOrEqualTo:
        return left <= right;
    case kQVScriptNumberIsEqualTo:
        return left == right;
    default:
        return left != right;
    }
}

/* Registers the entries (kept, not copied; the newest list wins). Handlers
 * bound afterwards find theirs when they bind. */
QV_API void QVScriptRegisterNumberEntries(const QVScriptNumberEntry* entries, uint32_t count);
/* The registered entry of a bound function, or null. */
QV_API const QVScriptNumberEntry* QVScriptFindNumberEntry(const void* function);

/* Native libraries, the program's own exports (which empty library names
 * and foreign type constructors resolve in) and the loader and security
 * hooks are QVForeignLibraries.h's. */

/* --- script objects and modules ----------------------------------------- */

QV_API bool QVScriptCreateObject(QVScriptObjectKind kind, size_t size, QVScriptObjectRef* r_object);
QV_API QVScriptObjectRef QVScriptRetainObject(QVScriptObjectRef object);
QV_API void QVScriptReleaseObject(QVScriptObjectRef object);
QV_API void QVScriptReleaseObjectArray(QVScriptObjectRef* objects, uint32_t count);
QV_API QVScriptModuleRef QVScriptRetainModule(QVScriptModuleRef module);
QV_API void QVScriptReleaseModule(QVScriptModuleRef module);
QV_API uint32_t QVScriptGetRetainCountOfModule(QVScriptModuleRef module);

/* A growable array of module references that releases them when it is
 * destroyed (QVScriptModuleArrayFinalize). */
typedef struct QVAutoScriptObjectRefArrayBase {
    QVScriptObjectRef* objects;
    uint32_t count;
} QVAutoScriptObjectRefArrayBase;
QV_API void QVScriptModuleArrayFinalize(QVAutoScriptObjectRefArrayBase* array);

QV_API bool QVScriptCreateModuleFromStream(QVStreamRef stream, QVScriptModuleRef* r_module);
QV_API bool QVScriptCreateModuleFromData(QVDataRef data, QVScriptModuleRef* r_module);
QV_API bool QVScriptCreateModulesFromStream(
    QVStreamRef stream, QVAutoScriptObjectRefArrayBase* modules);
QV_API bool QVScriptCreateModulesFromData(QVDataRef data, QVAutoScriptObjectRefArrayBase* modules);
/* Writes the module's record back as an image. */
QV_API bool QVScriptWriteModule(QVScriptModuleRef module, QVStreamRef stream);

QV_API bool QVScriptEnsureModuleIsUsable(QVScriptModuleRef module);
QV_API bool QVScriptValidateModule(QVScriptModuleRef module);
QV_API bool QVScriptLookupModule(QVNameRef name, QVScriptModuleRef* r_module);

/* Queries: the lists are new proper lists of names. */
QV_API bool QVScriptGetNameOfModule(QVScriptModuleRef module, QVNameRef* r_name);
QV_API bool QVScriptIsModuleALibrary(QVScriptModuleRef module);
QV_API bool QVScriptIsModuleAWidget(QVScriptModuleRef module);
QV_API bool QVScriptIsModuleUsable(QVScriptModuleRef module);
QV_API bool QVScriptListConstantNamesOfModule(QVScriptModuleRef module, QVProperListRef* r_names);
QV_API bool QVScriptListHandlerNamesOfModule(QVScriptModuleRef module, QVProperListRef* r_names);
QV_API bool QVScriptListPropertyNamesOfModule(QVScriptModuleRef module, QVProperListRef* r_names);
QV_API bool QVScriptListEventNamesOfModule(QVScriptModuleRef module, QVProperListRef* r_names);
QV_API bool QVScriptListDependenciesOfModule(QVScriptModuleRef module, QVProperListRef* r_names);
QV_API bool QVScriptLookupConstantInModule(
    QVScriptModuleRef module, QVNameRef name, QVValueRef* r_value);
QV_API bool QVScriptQueryPropertyOfModule(QVScriptModuleRef module, QVNameRef name,
    QVTypeInfoRef* r_getter_type, QVTypeInfoRef* r_setter_type);
QV_API bool QVScriptQueryEventOfModule(
    QVScriptModuleRef module, QVNameRef name, QVTypeInfoRef* r_type);
QV_API bool QVScriptQueryHandlerSignatureOfModule(
    QVScriptModuleRef module, QVNameRef name, QVTypeInfoRef* r_signature);
QV_API bool QVScriptListHandlerParameterNamesOfModule(
    QVScriptModuleRef module, QVNameRef name, QVProperListRef* r_names);

/* The interface text of the module's public definitions. */
QV_API bool QVScriptWriteModuleInterface(QVScriptModuleRef module, QVStreamRef stream);

/* --- instances ------------------------------------------------------------ */

QV_API bool QVScriptInstantiateModule(QVScriptModuleRef module, QVScriptInstanceRef* r_instance);
QV_API QVScriptInstanceRef QVScriptRetainInstance(QVScriptInstanceRef instance);
QV_API void QVScriptReleaseInstance(QVScriptInstanceRef instance);
QV_API QVScriptModuleRef QVScriptGetModuleOfInstance(QVScriptInstanceRef instance);
QV_API void QVScriptSetHostPtrOfInstance(QVScriptInstanceRef instance, void* host);
QV_API void* QVScriptGetHostPtrOfInstance(QVScriptInstanceRef instance);
QV_API bool QVScriptGetPropertyOfInstance(
    QVScriptInstanceRef instance, QVNameRef property, QVValueRef* r_value);
QV_API bool QVScriptSetPropertyOfInstance(
    QVScriptInstanceRef instance, QVNameRef property, QVValueRef value);
QV_API bool QVScriptCallHandlerOfInstanceByName(QVScriptInstanceRef instance, QVNameRef handler,
    QVValueRef* arguments, uint32_t count, QVValueRef* r_result);
QV_API bool QVScriptCallHandlerOfInstanceIfFound(QVScriptInstanceRef instance, QVNameRef handler,
    QVValueRef* arguments, uint32_t count, QVValueRef* r_result);
/* The handler value belongs to the instance: no new reference. */
QV_API bool QVScriptEvaluateHandlerOfInstance(
    QVScriptInstanceRef instance, QVScriptDefinition* definition, QVHandlerRef* r_handler);
QV_API bool QVScriptIsMachineHandler(QVHandlerRef handler);
QV_API bool QVScriptGetMachineHandlerInfo(
    QVHandlerRef handler, QVScriptInstanceRef* r_instance, QVScriptDefinition** r_definition);

/* --- calls ---------------------------------------------------------------- */

/* Runs a handler definition to completion. The array holds one value per
 * parameter; out and inout elements are replaced by the final values. The
 * result, when asked for, is a new reference. */
QV_API bool QVScriptCallHandlerOfInstance(QVScriptInstanceRef instance, QVScriptDefinition* handler,
    QVValueRef* arguments, uint32_t count, QVValueRef* r_result);
QV_API QVScriptModuleRef QVScriptGetCurrentModule(void);
QV_API QVScriptModuleRef QVScriptSetCurrentModule(QVScriptModuleRef module);
typedef void* (*QVScriptWidgetBeforeHook)(QVScriptInstanceRef instance, void* host);
typedef void (*QVScriptWidgetAfterHook)(QVScriptInstanceRef instance, void* host, void* token);
QV_API void QVScriptSetWidgetHooks(QVScriptWidgetBeforeHook before, QVScriptWidgetAfterHook after);

/* A check of the native stack, run at the start of every outermost call (a
 * call that native code makes, foreign calls and callbacks among them, so
 * that recursion through native code meets the program's stack guard); false
 * with an error pending fails the call. None is installed at first. */
typedef bool (*QVScriptStackCheck)(void);
QV_API void QVScriptSetStackCheck(QVScriptStackCheck check);

/* Converts a value to a type by the machine's rules: the value itself, a
 * script value imported from a foreign one, or a foreign value exported from
 * a script one; *r_value is null (with no error) when the value does not
 * conform. The result is a new reference. */
QV_API bool QVScriptConvertValue(QVValueRef value, QVTypeInfoRef type, QVValueRef* r_value);

/* --- foreign handlers ----------------------------------------------------- */

/* What the machine asks of the code that binds and calls foreign handler
 * definitions. Unfilled, nothing binds: a call fails with the binding error
 * and a fetch gives null.
 *
 * bind: binds the definition; with r_bound, a failure that leaves it unbound
 *   answers true with *r_bound false.
 * call: calls it for an invoke instruction: the registers are read and
 *   written through QVScriptExecutionFetchRegister and
 *   QVScriptExecutionStoreRegister.
 * release: frees what a binding holds, when its module is destroyed.
 * get_function_ptr: the pointer a bound definition hands native code, for the
 *   handler value's query 1; false when there is none. */
typedef struct QVScriptForeignServices {
    bool (*bind)(QVScriptInstanceRef instance, QVScriptDefinition* definition, bool* r_bound);
    bool (*call)(QVScriptExecution* execution, QVScriptInstanceRef instance,
        QVScriptDefinition* definition, uint32_t result_register,
        const uint32_t* argument_registers, uint32_t argument_count);
    void (*release)(QVScriptModuleRef module, QVScriptDefinition* definition);
    bool (*get_function_ptr)(QVScriptDefinition* definition, void** r_function);
} QVScriptForeignServices;
QV_API void QVScriptSetForeignServices(const QVScriptForeignServices* services);

/* The register of the running frame: a new reference; an empty register
 * raises the machine's used-before-assigned error. */
QV_API bool QVScriptExecutionFetchRegister(
    QVScriptExecution* execution, uint32_t reg, QVValueRef* r_value);
/* Stores by the register's declared type (converting; a value that does not
 * conform raises the machine's type error). */
QV_API bool QVScriptExecutionStoreRegister(
    QVScriptExecution* execution, uint32_t reg, QVValueRef value);

/* --- run-time errors ------------------------------------------------------- */

typedef uint32_t QVScriptErrorType;
enum {
    kQVScriptErrorVariableUsedBeforeAssigned,
    kQVScriptErrorReturnValueType,
    kQVScriptErrorVariableValueType,
    kQVScriptErrorArgumentValueType,
    kQVScriptErrorNotABooleanValue,
    kQVScriptErrorNotAStringValue,
    kQVScriptErrorWrongNumberOfArguments,
    kQVScriptErrorForeignHandlerBinding,
    kQVScriptErrorPolymorphicHandlerBinding,
    kQVScriptErrorNoMatchingHandler,
    kQVScriptErrorCannotSetReadOnlyProperty,
    kQVScriptErrorPropertyUsedBeforeAssigned,
    kQVScriptErrorPropertyValueType,
    kQVScriptErrorNotAHandlerValue,
    kQVScriptErrorHandlerNotFound,
    kQVScriptErrorPropertyNotFound,
    kQVScriptErrorTypeCount,
};
/* The error type (lent) once start-up has made it. */
QV_API QVTypeInfoRef QVScriptGetErrorType(QVScriptErrorType error);

QV_API bool QVScriptThrowPropertyNotFound(QVNameRef module, QVNameRef property);
QV_API bool QVScriptThrowHandlerNotFound(QVNameRef module, QVNameRef handler);
QV_API bool QVScriptThrowPropertyUsedBeforeAssigned(QVNameRef module, QVNameRef property);
QV_API bool QVScriptThrowCannotSetReadOnlyProperty(QVNameRef module, QVNameRef property);
QV_API bool QVScriptThrowPropertyValueTypeError(
    QVNameRef module, QVNameRef property, QVTypeInfoRef type, QVValueRef value);
QV_API bool QVScriptThrowWrongNumberOfArguments(QVNameRef module, QVNameRef handler);
QV_API bool QVScriptThrowArgumentValueTypeError(
    QVNameRef module, QVNameRef handler, QVNameRef parameter, QVTypeInfoRef type, QVValueRef value);
QV_API bool QVScriptThrowReturnValueTypeError(
    QVNameRef module, QVNameRef handler, QVTypeInfoRef type, QVValueRef value);
QV_API bool QVScriptThrowNotAHandlerValue(QVValueRef value);
QV_API bool QVScriptThrowNotAStringValue(QVValueRef value);
QV_API bool QVScriptThrowNotABooleanValue(QVValueRef value);
QV_API bool QVScriptThrowGlobalVariableUsedBeforeAssigned(QVNameRef module, QVNameRef variable);
QV_API bool QVScriptThrowGlobalVariableValueTypeError(
    QVNameRef module, QVNameRef variable, QVTypeInfoRef type, QVValueRef value);
QV_API bool QVScriptThrowLocalVariableUsedBeforeAssigned(
    QVNameRef module, QVNameRef handler, QVNameRef variable);
QV_API bool QVScriptThrowLocalVariableValueTypeError(
    QVNameRef module, QVNameRef handler, QVNameRef variable, QVTypeInfoRef type, QVValueRef value);
QV_API bool QVScriptThrowNoMatchingHandler(QVStringRef handlers, QVStringRef types);
QV_API bool QVScriptThrowForeignHandlerBinding(QVNameRef module, QVNameRef handler);

/* --- the built-in module's handlers ---------------------------------------- */

QV_API bool QVScriptBuiltinRepeatCounted(uint32_t* x_count);
QV_API bool QVScriptBuiltinRepeatUpToCondition(double counter, double limit);
QV_API double QVScriptBuiltinRepeatUpToIterate(double counter, double step);
QV_API bool QVScriptBuiltinRepeatDownToCondition(double counter, double limit);
QV_API double QVScriptBuiltinRepeatDownToIterate(double counter, double step);
QV_API void QVScriptBuiltinThrow(QVStringRef reason);

QV_EXTERN_C_END
