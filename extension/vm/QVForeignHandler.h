/* Foreign handlers: handlers whose body is native code, bound from a foreign
 * handler type and a binding string (QVForeignBinding.h) and called with
 * arrays of values.
 *
 * Binding happens once. A bound handler keeps its call plan: the resolved
 * type, size, native layout and finaliser of every declared parameter and of
 * the result, and the prepared call interface. A call lays its arguments out
 * in one storage area on the native stack (at most 32 arguments in 4096
 * bytes), calls the function through the call interface (a variadic handler
 * type prepares one per call, for the layouts of that call's extra
 * arguments) or the built-in table entry, and converts the result and the
 * out and inout arguments back into values. A handler value passed where a
 * foreign handler type is expected reaches native code as a native function
 * pointer that calls the handler back.
 *
 * Ownership: QVForeignHandlerBind hands the caller the one reference to a new
 * bound handler; QVForeignHandlerRelease destroys it. A call lends its
 * arguments and hands the caller new references to the result and to every
 * output. A false result leaves one pending error. */
#pragma once

#include "QVBase.h"
#include "QVForeignBinding.h"
#include "QVTypeInfo.h"

QV_EXTERN_C_BEGIN

struct QVScriptModule;

typedef struct QVForeignHandler* QVForeignHandlerRef;

/* What a handler is bound to. */
typedef uint8_t QVForeignHandlerState;
enum {
    kQVForeignHandlerStateUnbound = 0,
    /* A native function called through a prepared call interface. */
    kQVForeignHandlerStateNative = 1,
    /* An entry of the built-in foreign table. */
    kQVForeignHandlerStateBuiltin = 2,
    /* A bound form that no binding makes here; its call does nothing. */
    kQVForeignHandlerStateInert = 3,
    /* A Java method; never bound on this platform. */
    kQVForeignHandlerStateJava = 4,
};

/* An entry of the built-in foreign table: the result storage, and one pointer
 * per argument to that argument's storage (for out and inout arguments, to
 * the slot that holds the storage's address). */
typedef void (*QVForeignTableEntry)(void* result, void** arguments);

/* Where a binding is made. The names fill the fields of the binding and call
 * errors and are retained by the bound handler. */
typedef struct QVForeignHandlerSite {
    /* Handed to the library loader hook; may be null. */
    struct QVScriptModule* module;
    QVNameRef module_name;
    QVNameRef handler_name;
    /* The module's built-in foreign table, ended by a null entry; null for a
     * module without one. */
    const QVForeignTableEntry* builtin_table;
    /* The names of the declared parameters, for the parameter field of type
     * errors; null, or a null element, for the empty name. */
    const QVNameRef* parameter_names;
} QVForeignHandlerSite;

/* Binds a foreign handler type to the native code the binding names.
 *
 * With r_bound, the failures that leave a handler unbound (an objc binding, a
 * library that cannot be loaded or that the security hook refuses, a
 * function, table entry or Java method that is not found, a Java check that
 * fails) give true with *r_bound false and *r_handler null; every other
 * failure gives false. Without r_bound they all give false: "objc binding
 * not supported on this platform", "unable to load foreign library", or the
 * ForeignHandlerBinding error naming the module and the handler. Binding
 * strings that do not parse always give false (see QVForeignBinding.h), and
 * so does a type that reaches an unbound named type once the function is
 * found (the foundation's unbound-type error). */
QV_API bool QVForeignHandlerBind(const QVForeignHandlerSite* site, QVTypeInfoRef type,
    QVStringRef binding, bool* r_bound, QVForeignHandlerRef* r_handler);

/* Destroys a bound handler; null is allowed. The libraries it was bound from
 * stay loaded for the rest of the process. */
QV_API void QVForeignHandlerRelease(QVForeignHandlerRef handler);
/* Releases the values calls share (the two values of the bool type);
 * QVForeignFinalizeLibraries calls it. */
QV_API void QVForeignHandlerReleaseCachedValues(void);
/* The two shared values of the bool type (false, then true) that every bool
 * result is, each null until a call first returned it. */
QV_API const QVValueRef* QVForeignHandlerSharedBools(void);

QV_API QVForeignHandlerState QVForeignHandlerGetState(QVForeignHandlerRef handler);
QV_API QVForeignThreadAffinity QVForeignHandlerGetThreadAffinity(QVForeignHandlerRef handler);
/* The foreign handler type it was bound with (lent). */
QV_API QVTypeInfoRef QVForeignHandlerGetType(QVForeignHandlerRef handler);
/* The native function, or the table entry, that a call reaches. */
QV_API void* QVForeignHandlerGetFunctionPtr(QVForeignHandlerRef handler);

/* Calls the handler with count arguments, one a declared parameter and then
 * the extra arguments of a variadic type. A null element is an argument never
 * assigned. The element of an out parameter is not read.
 *
 * On success *r_result is a new reference (to kQVNull for a result of the
 * null type, for undefined foreign contents and for a null reference) and, when r_outputs is not
 * null, r_outputs[i] is a new reference to the final value of each out and inout parameter i and
 * null for every other argument (r_outputs has count elements). Failures: WrongNumberOfArguments,
 * VariableUsedBeforeAssigned, ArgumentValueType, the foundation's unbound
 * type and conversion errors, out of memory for more than 32 arguments or
 * more than the storage area holds, "unexpected libffi failure", the stack
 * guard's "native stack exhausted", and any error the native code left
 * pending. */
QV_API bool QVForeignHandlerCall(QVForeignHandlerRef handler, const QVValueRef* arguments,
    uint32_t count, QVValueRef* r_result, QVValueRef* r_outputs);

/* Whether the handler takes QVForeignHandlerCallScalars: an entry of the
 * built-in table, not variadic, with at most kQVForeignScalarLimit declared
 * parameters, each of a built-in number or boolean foreign type as declared,
 * and a result of such a type or of the null type. */
enum { kQVForeignScalarLimit = 8 };
QV_API bool QVForeignHandlerTakesScalars(QVForeignHandlerRef handler);
/* The type of the values parameter index takes and gives (index equal to the
 * parameter count: the result's, the null type's for a null result); lent. */
QV_API QVTypeInfoRef QVForeignHandlerGetValueType(QVForeignHandlerRef handler, uint32_t index);
/* What a call that takes scalars asks of the places it reads and writes,
 * made once when the handler is bound: whether it writes each parameter, and
 * the type of each written parameter's values and of the result's as
 * QVForeignHandlerGetValueType gives them (null for a parameter only read). */
typedef struct QVForeignScalarPlan {
    uint32_t parameter_count;
    bool written[kQVForeignScalarLimit];
    QVTypeInfoRef value_types[kQVForeignScalarLimit + 1];
} QVForeignScalarPlan;
/* The plan of a handler that takes scalars; null for any other (lent). */
QV_API const QVForeignScalarPlan* QVForeignHandlerGetScalarPlan(QVForeignHandlerRef handler);

/* Calls a handler that takes scalars on the values where they are held:
 * places[i] holds argument i, result_place the result. When an in or inout
 * argument is not a value of its parameter's value type (an empty place, or
 * any other value), *r_taken is false and nothing is done, so that
 * QVForeignHandlerCall reports or converts it. Otherwise the call is made
 * with the same errors as QVForeignHandlerCall; on success every out and
 * inout place, then the result place, holds its final value: written into the
 * value already there when that is of the same type and held by the place
 * alone, else a new value replacing (and releasing) the one there. The caller
 * guarantees that those places take such values as they are and that no two
 * of them are the same. */
QV_API bool QVForeignHandlerCallScalars(QVForeignHandlerRef handler, QVValueRef* const* places,
    uint32_t count, QVValueRef* result_place, bool* r_taken);

/* The native stack guard that calls into native code, and callbacks out of
 * it, check before they go deeper. The floor is the lowest address the stack
 * may reach (the stack grows down). The guard reads the installed variable at
 * every check, so its owner may move it; with no variable, or while it holds
 * 0, the guard measures from the calling thread's own stack bounds. */
QV_API void QVForeignSetNativeStackFloorVariable(const uintptr_t* floor);
/* True when the calling frame is below the floor. */
QV_API bool QVForeignNativeStackIsExhausted(void);

QV_EXTERN_C_END
