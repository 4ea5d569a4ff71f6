/* The interfaces between the engine and the native libraries that add
 * commands and functions to scripts ("externals"). A library exports either
 * "QVExternalDescribe" (the value-based interface) or "getXtable" (the older
 * interface of C strings). Layouts are those of the platform's C compiler:
 * pointers are pointer-sized, the fields keep their order. */
#ifndef QV_EXTERNAL_INTERFACE_H
#define QV_EXTERNAL_INTERFACE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the older interface ---------------------------------------------- */

/* The version word the engine passes to "setExternalInterfaceVersion". */
#define QV_EXTERNAL_V0_VERSION 5

/* A handler: the arguments as C strings, their count, then where to put a
 * result string (allocated by the library, given back to its free function),
 * the pass flag and the error flag. All three start as zero. */
typedef void (*QVExternalV0Handler)(
    char** arguments, int count, char** r_result, int* r_pass, int* r_error);

/* One entry of the library's handler table; the table ends with an entry
 * whose name is the empty string. The type's first character decides: "C"
 * or "c" a command, "F" or "f" a function; lowercase letters exchange UTF-8
 * text, uppercase ones native 8-bit text. */
typedef struct QVExternalV0Entry {
    const char* name;
    const char* type;
    QVExternalV0Handler handler;
    uint32_t reserved[2];
} QVExternalV0Entry;

typedef void (*QVExternalFreeFunction)(void* memory);

/* The engine's callbacks: 58 slots and a null pointer. Slot 0 takes a
 * function, slot 2 an integer; every other slot takes three arguments and
 * the address of a result code (0 success, 1 failure) and returns a C string
 * or null. */
#define QV_EXTERNAL_V0_SLOT_COUNT 58
typedef char* (*QVExternalV0Callback)(const void* a, const void* b, const void* c, int* r_code);
typedef char* (*QVExternalV0IdleCallback)(void (*function)(void));
typedef char* (*QVExternalV0IntervalCallback)(int milliseconds);

/* The records some slots take: bytes with a length, and arrays of them with
 * their keys. */
typedef struct QVExternalV0String {
    char* buffer;
    int32_t length;
} QVExternalV0String;

typedef struct QVExternalV0Array {
    int32_t count;
    QVExternalV0String* values;
    char** keys;
} QVExternalV0Array;

/* "getXtable": the library fills in its name, its handler table and its
 * own free function. */
typedef void (*QVExternalV0GetTable)(void** callbacks, QVExternalFreeFunction engine_free,
    const char** r_name, QVExternalV0Entry** r_table, QVExternalFreeFunction* r_free);
typedef void (*QVExternalV0SetVersion)(int version);
/* The six security queries: disk, network for a native host, (always),
 * disk, network for a UTF-8 host, (always). */
typedef int (*QVExternalV0SecurityQuery)(const char* host);
typedef void (*QVExternalV0ConfigureSecurity)(QVExternalV0SecurityQuery* queries);
typedef void (*QVExternalV0Shutdown)(void);

/* ---- the value-based interface ---------------------------------------- */

#define QV_EXTERNAL_V1_VERSION 7

typedef struct QVExternalVariable* QVExternalVariableRef;
typedef struct QVExternalObject* QVExternalObjectRef;

typedef bool (*QVExternalV1Handler)(
    QVExternalVariableRef* arguments, uint32_t count, QVExternalVariableRef result);

enum {
    kQVExternalHandlerTypeNone = 0,
    kQVExternalHandlerTypeCommand = 1,
    kQVExternalHandlerTypeFunction = 2,
};

typedef struct QVExternalV1Entry {
    uint32_t type;
    const char* name;
    QVExternalV1Handler handler;
} QVExternalV1Entry;

typedef struct QVExternalDescription {
    uint32_t reserved[2];
    const char* name;
    QVExternalV1Entry* handlers;
} QVExternalDescription;

/* Value types of the options word's low byte. */
enum {
    kQVExternalValueVariable = 0,
    kQVExternalValueBoolean = 1,
    kQVExternalValueInteger = 2,
    kQVExternalValueCardinal = 3,
    kQVExternalValueReal = 4,
    kQVExternalValueNativeRecord = 5,
    kQVExternalValueNativeCString = 6,
    kQVExternalValueUTF8Record = 7,
    kQVExternalValueUTF8CString = 8,
    kQVExternalValueUTF16Record = 9,
    kQVExternalValueUTF16CString = 10,
    kQVExternalValueNativeChar = 22,
};

/* Options bits past the value type. */
#define QV_EXTERNAL_OPTION_REAL_FORMAT_SHIFT 26
#define QV_EXTERNAL_OPTION_OCTAL_SHIFT 28
#define QV_EXTERNAL_OPTION_CASE_SHIFT 30

typedef struct QVExternalStringRecord {
    const char* buffer;
    uint32_t length;
} QVExternalStringRecord;

typedef struct QVExternalUTF16Record {
    const uint16_t* buffer;
    uint32_t length;
} QVExternalUTF16Record;

typedef void (*QVExternalRunCallback)(void* context);

/* The engine's interface table: the version word, then 31 operations, each
 * answering 0 for success or an error code. */
typedef struct QVExternalInterface {
    uint32_t version;
    uint32_t (*run_on_main_thread)(void* callback, void* context, uint32_t options);
    uint32_t (*context_query_legacy)(uint32_t tag, void* r_value);
    uint32_t (*variable_create)(QVExternalVariableRef* r_variable);
    uint32_t (*variable_retain)(QVExternalVariableRef variable);
    uint32_t (*variable_release)(QVExternalVariableRef variable);
    uint32_t (*variable_query)(QVExternalVariableRef variable, uint32_t tag, void* r_value);
    uint32_t (*variable_clear)(QVExternalVariableRef variable);
    uint32_t (*variable_exchange)(QVExternalVariableRef left, QVExternalVariableRef right);
    uint32_t (*variable_store)(QVExternalVariableRef variable, uint32_t options, const void* value);
    uint32_t (*variable_fetch)(QVExternalVariableRef variable, uint32_t options, void* r_value);
    uint32_t (*variable_append)(
        QVExternalVariableRef variable, uint32_t options, const void* value);
    uint32_t (*variable_prepend)(
        QVExternalVariableRef variable, uint32_t options, const void* value);
    uint32_t (*variable_edit)(QVExternalVariableRef variable, uint32_t options, const void* value);
    uint32_t (*variable_count_keys)(QVExternalVariableRef variable, uint32_t* r_count);
    uint32_t (*variable_iterate_keys)(QVExternalVariableRef variable, uintptr_t* x_iterator,
        uint32_t options, void* r_key, QVExternalVariableRef* r_element);
    uint32_t (*variable_remove_key)(
        QVExternalVariableRef variable, uint32_t options, const void* key);
    uint32_t (*variable_lookup_key)(QVExternalVariableRef variable, uint32_t options,
        const void* key, bool create, QVExternalVariableRef* r_element);
    uint32_t (*object_resolve)(const char* chunk, QVExternalObjectRef* r_object);
    uint32_t (*object_exists)(QVExternalObjectRef object, bool* r_exists);
    uint32_t (*object_retain)(QVExternalObjectRef object);
    uint32_t (*object_release)(QVExternalObjectRef object);
    uint32_t (*object_dispatch)(QVExternalObjectRef object, uint32_t type, const char* message,
        QVExternalVariableRef* arguments, uint32_t count, uint32_t* r_status);
    uint32_t (*wait_run)(void* unused, uint32_t options);
    uint32_t (*wait_break)(void);
    uint32_t (*object_get)(QVExternalObjectRef object, uint32_t options, const char* name,
        const char* key, QVExternalVariableRef value);
    uint32_t (*object_set)(QVExternalObjectRef object, uint32_t options, const char* name,
        const char* key, QVExternalVariableRef value);
    uint32_t (*interface_query)(uint32_t tag, void* r_value);
    uint32_t (*object_update)(QVExternalObjectRef object, uint32_t options, const int32_t* rect);
    uint32_t (*context_evaluate)(const char* expression, uint32_t options, void* unused1,
        void* unused2, QVExternalVariableRef result);
    uint32_t (*context_execute)(
        const char* statements, void* unused1, void* unused2, void* unused3);
    uint32_t (*context_query)(uint32_t tag, uint32_t options, void* r_value);
} QVExternalInterface;

typedef QVExternalDescription* (*QVExternalDescribeFunction)(void);
typedef bool (*QVExternalInitializeFunction)(const QVExternalInterface* engine);
typedef void (*QVExternalFinalizeFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
