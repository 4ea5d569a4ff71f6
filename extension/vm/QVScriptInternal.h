/* The machine's records, shared by its source files (and by the foreign
 * handler code, which keeps its binding state in the foreign handler
 * definition). The pickled members of each record come first, in stream
 * order; the members after them are run-time state, zero when read. */
#pragma once

#include "QVPickle.h"
#include "QVScript.h"

QV_EXTERN_C_BEGIN

typedef struct QVScriptObject {
    uint32_t references;
    QVScriptObjectKind kind;
} QVScriptObject;

typedef struct QVScriptDependency {
    QVNameRef name;
    uint32_t version;
    /* run-time: the instance the imports use, and the module itself, held so
     * that a module in use by another stays counted. */
    QVScriptInstanceRef instance;
    QVScriptModuleRef module;
} QVScriptDependency;

typedef struct QVScriptExport {
    QVNameRef name;
    uint32_t index;
} QVScriptExport;

typedef struct QVScriptImport {
    uint32_t module;
    uint32_t kind;
    QVNameRef name;
    QVScriptModuleRef resolved_module;
    QVScriptDefinition* resolved_definition;
} QVScriptImport;

/* Type records. */
typedef uint32_t QVScriptTypeKind;
enum {
    kQVScriptTypeKindDefined = 0,
    kQVScriptTypeKindForeign = 1,
    kQVScriptTypeKindOptional = 2,
    kQVScriptTypeKindHandler = 3,
    kQVScriptTypeKindRecord = 4,
    kQVScriptTypeKindForeignHandler = 5,
};

typedef struct QVScriptType {
    QVScriptTypeKind kind;
    QVTypeInfoRef typeinfo; /* resolved when the module is made usable */
} QVScriptType;

typedef struct QVScriptDefinedType {
    QVScriptType base;
    uint32_t index;
} QVScriptDefinedType;

typedef struct QVScriptForeignType {
    QVScriptType base;
    QVStringRef binding;
} QVScriptForeignType;

typedef struct QVScriptOptionalType {
    QVScriptType base;
    uint32_t type;
} QVScriptOptionalType;

typedef struct QVScriptHandlerTypeParameter {
    uint32_t mode;
    uint32_t type;
} QVScriptHandlerTypeParameter;

typedef struct QVScriptHandlerType {
    QVScriptType base;
    QVScriptHandlerTypeParameter* parameters;
    uint32_t parameter_count;
    uint32_t return_type;
    QVNameRef* parameter_names;
    uint32_t parameter_name_count;
} QVScriptHandlerType;

typedef struct QVScriptRecordTypeField {
    QVNameRef name;
    uint32_t type;
} QVScriptRecordTypeField;

typedef struct QVScriptRecordType {
    QVScriptType base;
    QVScriptRecordTypeField* fields;
    uint32_t field_count;
} QVScriptRecordType;

/* Definition records. */
struct QVScriptDefinition {
    QVScriptDefinitionKind kind;
};

typedef struct QVScriptExternalDefinition {
    QVScriptDefinition base;
    uint32_t index;
} QVScriptExternalDefinition;

typedef struct QVScriptTypeDefinition {
    QVScriptDefinition base;
    uint32_t type;
} QVScriptTypeDefinition;

typedef struct QVScriptConstantDefinition {
    QVScriptDefinition base;
    uint32_t value;
} QVScriptConstantDefinition;

typedef struct QVScriptVariableDefinition {
    QVScriptDefinition base;
    uint32_t type;
    uint32_t slot_index;
} QVScriptVariableDefinition;

struct QVScriptDecodedBody;

typedef struct QVScriptHandlerDefinition {
    QVScriptDefinition base;
    uint32_t type;
    uint32_t* local_types;
    uint32_t local_type_count;
    QVNameRef* local_names;
    uint32_t local_name_count;
    uint32_t start_address;
    uint32_t finish_address;
    uint32_t attributes; /* bit 0: unsafe */
    uint32_t register_count;
    /* Set when validation succeeds: the decoded instructions. */
    struct QVScriptDecodedBody* body;
} QVScriptHandlerDefinition;

/* Binding states of a foreign handler definition. */
enum {
    kQVScriptBindingStateUnbound = 0,
    kQVScriptBindingStateNative = 1,
    kQVScriptBindingStateBuiltin = 2,
    kQVScriptBindingStateHeld = 3,
    kQVScriptBindingStateJava = 4,
};

typedef struct QVScriptForeignHandlerDefinition {
    QVScriptDefinition base;
    uint32_t type;
    QVStringRef binding;
    /* Run-time binding state, the foreign handler code's to fill. */
    uint8_t state;
    uint8_t thread_affinity;
    uint8_t call_type;
    void* function;
    void* call_interface;
    void* held_pointer;
    void* held_block;
    /* Set at binding when the bound function is a registered number
     * operation, which the interpreter then performs itself. */
    const QVScriptNumberEntry* number_entry;
} QVScriptForeignHandlerDefinition;

typedef struct QVScriptPropertyDefinition {
    QVScriptDefinition base;
    uint32_t getter; /* definition index plus one; 0 none */
    uint32_t setter;
} QVScriptPropertyDefinition;

typedef struct QVScriptEventDefinition {
    QVScriptDefinition base;
    uint32_t type;
} QVScriptEventDefinition;

typedef struct QVScriptSyntaxMethod {
    uint32_t handler;
    uint32_t* arguments;
    uint32_t argument_count;
} QVScriptSyntaxMethod;

typedef struct QVScriptSyntaxDefinition {
    QVScriptDefinition base;
    uint32_t variable_count;
    QVScriptSyntaxMethod* methods;
    uint32_t method_count;
} QVScriptSyntaxDefinition;

typedef struct QVScriptGroupDefinition {
    QVScriptDefinition base;
    uint32_t* handlers;
    uint32_t handler_count;
} QVScriptGroupDefinition;

typedef struct QVScriptPosition {
    uint32_t address;
    uint32_t file;
    uint32_t line;
} QVScriptPosition;

/* The module: the script object head, the pickled record, then the run-time
 * members. */
enum {
    kQVScriptModuleFlagUsable = 1u << 0,
    kQVScriptModuleFlagBeingMadeUsable = 1u << 1,
};

struct QVScriptModule {
    QVScriptObject header;
    /* pickled */
    uint32_t module_kind;
    QVNameRef name;
    QVScriptDependency* dependencies;
    uint32_t dependency_count;
    QVValueRef* values;
    uint32_t value_count;
    QVScriptType** types;
    uint32_t type_count;
    QVScriptExport* exported_definitions;
    uint32_t exported_definition_count;
    QVScriptImport* imported_definitions;
    uint32_t imported_definition_count;
    QVScriptDefinition** definitions;
    uint32_t definition_count;
    uint8_t* bytecode;
    uint32_t bytecode_size;
    QVNameRef* definition_names;
    uint32_t definition_name_count;
    QVNameRef* source_files;
    uint32_t source_file_count;
    QVScriptPosition* positions;
    uint32_t position_count;
    /* run-time */
    uint8_t flags;
    uint32_t slot_count;
    QVScriptInstanceRef shared_instance;
    QVScriptModuleRef next;
    bool (*initialize)(void);
    void (*finalize)(void);
    const QVScriptForeignTableEntry* builtin_foreign_table;
};

typedef struct QVScriptHandlerValueEntry {
    QVScriptDefinition* definition;
    QVHandlerRef handler;
} QVScriptHandlerValueEntry;

struct QVScriptInstance {
    QVScriptObject header;
    QVScriptModuleRef module;
    QVValueRef* slots;
    QVScriptHandlerValueEntry* handler_values;
    uint32_t handler_value_count;
    void* host;
};

/* The pickle description of the module record (from module_kind). */
extern const QVPickleRecordInfo kQVScriptModuleRecordInfo;

/* Opcodes, in the order of their numbers (the decoder's tables follow it). */
typedef uint8_t QVScriptOpcode;
enum {
    kQVScriptOpcodeJump = 0,
    kQVScriptOpcodeJumpIfFalse = 1,
    kQVScriptOpcodeJumpIfTrue = 2,
    kQVScriptOpcodeAssignConstant = 3,
    kQVScriptOpcodeAssign = 4,
    kQVScriptOpcodeReturn = 5,
    kQVScriptOpcodeInvoke = 6,
    kQVScriptOpcodeInvokeIndirect = 7,
    kQVScriptOpcodeFetch = 8,
    kQVScriptOpcodeStore = 9,
    kQVScriptOpcodeAssignList = 10,
    kQVScriptOpcodeAssignArray = 11,
    kQVScriptOpcodeReset = 12,
};

/* Arguments an instruction may carry. */
enum { kQVScriptMaximumArguments = 256 };

/* Decodes the instruction at *x_cursor and moves past it; no bounds checks
 * (validation has made them). arguments holds 256 entries. */
void QVScriptDecodeInstruction(
    const uint8_t** x_cursor, QVScriptOpcode* r_opcode, uint32_t* arguments, uint32_t* r_count);

/* A decoded body: one record an instruction, jump targets as instruction
 * indices, arguments in one pool. */
typedef struct QVScriptGroupCache {
    QVTypeInfoRef argument_types[4];
    QVScriptDefinition* chosen;
    QVScriptModuleRef chosen_module;
} QVScriptGroupCache;

typedef struct QVScriptInstruction {
    QVScriptOpcode opcode;
    uint32_t argument_count;
    const uint32_t* arguments;
    /* The first arguments again, in the record itself, for the forms the
     * run loop takes (each reads no more than its count). */
    uint32_t operands[5];
    uint32_t next_address; /* the byte address after the instruction */
    uint32_t target; /* jumps: the index of the target instruction */
    const struct QVScriptInstruction* jump_to; /* and the instruction itself */
    QVScriptGroupCache* group_cache;
    /* Invokes: the definition the callee index names, followed to the
     * module that defines it, set at the first call (a usable module's
     * imports no longer change). */
    QVScriptDefinition* callee;
    QVScriptModuleRef callee_module;
    /* Invokes of a registered number operation: its shape and operation,
     * set at the first call that reaches the operation with numbers (0
     * until then, or for good when the registers rule it out), and whether
     * the callee is a group (whose call reads every argument register). */
    QVScriptNumberEntryShape number_shape;
    QVScriptNumberOperation number_operation;
    bool number_through_group;
    bool number_resolved;
    /* Invokes of the built-in counted-loop step: 0 until its first call,
     * then 1 when its registers rule out the step in place, 2 when they
     * allow it; and the conditional jump on its result (or on a number
     * comparison's answer) that follows it, which the step takes with it
     * (null when none follows). */
    uint8_t counted_state;
    const struct QVScriptInstruction* loop_jump;
    /* The form the run loop takes the instruction in, settled at its first
     * run (0 until then; see the interpreter), and the constant an assign
     * of a constant into a register that takes it as it is lends. */
    uint8_t fast;
    QVValueRef constant;
    /* Returns: one more than the highest register any path from the
     * handler's start to the return can have set (0 until settled); the
     * frame's slots past it are empty there. */
    uint32_t set_registers;
    /* Calls of a bytecode handler in the run loop's form: the callee's
     * decoded body and register count, lent from its definition. */
    const struct QVScriptDecodedBody* callee_body;
    uint32_t callee_registers;
    /* And whether the register the call's result goes into takes it as it
     * is. */
    bool result_as_it_is;
} QVScriptInstruction;

typedef struct QVScriptDecodedBody {
    QVScriptInstruction* instructions;
    uint32_t instruction_count;
    uint32_t* pool;
    uint32_t start_address;
    /* The resolved handler type and what the frames ask of it, lent from
     * the module's type records. */
    QVTypeInfoRef signature;
    uint32_t parameter_count;
    bool has_out_parameters;
    /* One type a declared register (parameters, then locals). */
    QVTypeInfoRef* register_types;
    /* The same, null where the type accepts any value as it is, so that
     * storing into such a register converts nothing. */
    QVTypeInfoRef* conversion_types;
    QVTypeInfoRef return_conversion;
    uint32_t typed_register_count;
    /* The parameter modes, one a parameter. */
    uint8_t* parameter_modes;
    /* Every parameter is in and takes its argument as it is: a call shares
     * the caller's values without a conversion. */
    bool plain_parameters;
} QVScriptDecodedBody;

void QVScriptFreeDecodedBody(QVScriptDecodedBody* body);

/* Helpers shared by the machine's files. */
QVTypeInfoRef QVScriptTypeOf(QVScriptModuleRef module, uint32_t type_index);
QVNameRef QVScriptDefinitionName(QVScriptModuleRef module, const QVScriptDefinition* definition);
uint32_t QVScriptDefinitionIndex(QVScriptModuleRef module, const QVScriptDefinition* definition);
/* Follows an external definition to the module and definition it names. */
void QVScriptResolveDefinition(QVScriptModuleRef module, QVScriptDefinition* definition,
    QVScriptModuleRef* r_module, QVScriptDefinition** r_definition);
/* The first export of the kind (or any kind when kind is 0) whose name
 * equals the name caselessly. */
QVScriptDefinition* QVScriptLookupExport(
    QVScriptModuleRef module, QVNameRef name, QVScriptDefinitionKind kind);
void QVScriptDestroyModule(QVScriptModuleRef module);
void QVScriptDestroyInstance(QVScriptInstanceRef instance);
bool QVScriptCreateErrorTypes(void);
/* Frees the frames kept for reuse. */
void QVScriptReleaseFramePool(void);
/* The slot of a register of the current frame, for calls that read and write
 * plain values where they are held. The slot may be empty. With a type, the
 * register's slot only when storing a value of that type into it converts
 * nothing (the register takes any value, or exactly that type); else null. */
QVValueRef* QVScriptExecutionGetRegisterSlot(
    QVScriptExecution* execution, uint32_t reg, QVTypeInfoRef type);
void QVScriptReleaseErrorTypes(void);
bool QVScriptThrowMalformed(QVScriptModuleRef module);
bool QVScriptThrowGenericS(const char* template_text, ...);
const char* QVScriptDefinitionKindWord(uint32_t kind);
const QVScriptForeignServices* QVScriptGetForeignServices(void);
/* Installs the foreign handler services that bind and call through
 * QVForeignHandler.h (QVScriptForeign.cpp). */
void QVScriptInstallForeignHandlers(void);
/* A budget of instructions for the whole process, 0 for none: when it runs
 * out the running handler fails. The fuzz targets set it. */
extern uint64_t g_qvScriptStepBudget;
/* The built-in table's entry of the counted-loop step, which a bound foreign
 * handler's function then is: the interpreter takes that step on its
 * registers in place. */
extern void* const g_qvScriptRepeatCountedEntry;
/* The name of a register of a handler (the empty name when none). */
QVNameRef QVScriptRegisterName(
    QVScriptModuleRef module, const QVScriptHandlerDefinition* handler, uint32_t reg);
/* Asks a machine handler value: code 1 on a foreign handler in binding
 * state 3 gives the pointer the binding holds. */
QV_API bool QVScriptQueryMachineHandler(QVHandlerRef handler, uint32_t code, void** r_pointer);

QV_EXTERN_C_END
