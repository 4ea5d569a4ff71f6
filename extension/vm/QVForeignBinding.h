/* Binding strings of foreign handlers: where a foreign handler's native code
 * is.
 *
 *   index                        an entry of the built-in foreign table (only
 *                                for modules that have one)
 *   [c:]library>function!convention?affinity
 *                                a C function; every field but the function
 *                                may be left out ("function" alone names a
 *                                function of the program itself)
 *   objc:...                     an Objective-C method
 *   java:class>[accessor.]name[(arguments)return][!calling][?affinity]
 *                                a Java method
 *
 * A field is taken off at its separator only when something follows the
 * separator; a separator at the very end is dropped with the field left
 * empty ("lib>" names the function "lib" of the program). A C binding without
 * "!" names its function before "?". Calling conventions and the "ui"
 * affinity match ignoring case, language names exactly.
 *
 * Ownership: a parsed binding owns its strings; QVForeignBindingClear
 * releases them. */
#pragma once

#include "QVBase.h"
#include "QVBridges.h"
#include "QVTypeInfo.h"

QV_EXTERN_C_BEGIN

typedef uint8_t QVForeignBindingLanguage;
enum {
    kQVForeignBindingLanguageBuiltin = 0,
    kQVForeignBindingLanguageC = 1,
    kQVForeignBindingLanguageObjc = 2,
    kQVForeignBindingLanguageJava = 3,
};

typedef uint8_t QVForeignThreadAffinity;
enum {
    kQVForeignThreadAffinityNone = 0,
    kQVForeignThreadAffinityUI = 1,
};

/* The calling conventions by name, in table order: a name's position is the
 * convention number a call interface is prepared with, except that
 * "default" (position 0) means the cdecl convention. */
enum { kQVForeignCallingConventionCount = 8 };
QV_API extern const char* const kQVForeignCallingConventionNames[kQVForeignCallingConventionCount];

typedef struct QVForeignBinding {
    QVForeignBindingLanguage language;
    QVForeignThreadAffinity affinity;
    /* Built-in: the table index. */
    int32_t index;
    /* C: the library (empty for the program) and the function. Java: the
     * class and the method name. */
    QVStringRef library;
    QVStringRef function;
    /* C: the convention number (kQVCallingConventionDefault when none is
     * given). */
    QVCallingConvention convention;
    /* Java: the accessor, the argument and return signatures and the call
     * kind. */
    QVStringRef accessor;
    QVStringRef arguments;
    QVStringRef return_signature;
    QVJavaCallType call_type;
} QVForeignBinding;

/* Parses a binding string. With has_builtin_table, a binding that is a whole
 * decimal integer names a table entry. An objc binding parses to its language
 * alone. False with a generic error pending: "unknown language", "unknown
 * calling convention", "no function specified in binding string", "unknown
 * thread affinity specified in binding string", or out of memory. */
QV_API bool QVForeignBindingParse(
    QVStringRef binding, bool has_builtin_table, QVForeignBinding* r_binding);
/* Releases the strings and empties the record; an empty record is allowed. */
QV_API void QVForeignBindingClear(QVForeignBinding* binding);

QV_EXTERN_C_END
