// Script objects, the module record's table, reading modules, the global
// module list, the built-in modules and start-up, making a module usable and
// the queries on a module.

#include "QVScriptInternal.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVForeignLibraries.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVStream.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <stddef.h>
#include <string.h>

// --- the module record's table ----------------------------------------------

namespace {

// The initialisers fill QVPickleFieldInfo by position, so the slot order here must follow that
// struct's member order. Slots a kind does not use stay zero or null. The member's name is kept as
// text, so renaming a member in its struct also changes the name in the table.
#define QV_FIELD(kind, record, member)                                                             \
    {                                                                                              \
        kind, #member, offsetof(record, member), 0, nullptr, nullptr, 0                            \
    }
// An array takes two offsets, one for the pointer member and one for the separate member holding
// its length. Both must belong to the same record, because the table carries offsets and not
// addresses.
#define QV_ARRAY(kind, record, member, count)                                                      \
    {                                                                                              \
        kind, #member, offsetof(record, member), offsetof(record, count), nullptr, nullptr, 0      \
    }
// Nested records go through the fifth slot, which points to the element's own record description.
// That description must be defined before the table that names it, which is why the tables below
// run from the innermost record outwards.
#define QV_RECORDS(record, member, count, info)                                                    \
    {                                                                                              \
        kQVPickleFieldKindRecordArray, #member, offsetof(record, member), offsetof(record, count), \
            &info, nullptr, 0                                                                      \
    }
// Differs from QV_RECORDS in using the sixth slot. The elements vary in shape, so the field refers
// to a variant description, which finds the record from a kind stored in the element.
#define QV_VARIANTS(record, member, count, info)                                                   \
    {                                                                                              \
        kQVPickleFieldKindVariantArray, #member, offsetof(record, member),                         \
            offsetof(record, count), nullptr, &info, 0                                             \
    }
#define QV_ENUM(record, member, enumerators)                                                       \
    {                                                                                              \
        kQVPickleFieldKindEnumeration, #member, offsetof(record, member), 0, nullptr, nullptr,     \
            enumerators                                                                            \
    }
// The tables carry no length of their own, so this null entry marks the end. A new field goes
// before it.
#define QV_END                                                                                     \
    {                                                                                              \
        kQVPickleFieldKindEnd, nullptr, 0, 0, nullptr, nullptr, 0                                  \
    }

// Holds just what is stored for a dependency. The instance and module members of the same struct
// are run-time state that MakeUsable fills in and QVScriptDestroyModule releases by hand.
const QVPickleFieldInfo kDependencyFields[] = {
    QV_FIELD(kQVPickleFieldKindName, QVScriptDependency, name),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptDependency, version),
    QV_END,
};
const QVPickleRecordInfo kDependencyInfo = { sizeof(QVScriptDependency), kDependencyFields };

const QVPickleFieldInfo kExportFields[] = {
    QV_FIELD(kQVPickleFieldKindName, QVScriptExport, name),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptExport, index),
    QV_END,
};
const QVPickleRecordInfo kExportInfo = { sizeof(QVScriptExport), kExportFields };

// The resolved_module and resolved_definition members are absent because ResolveImports works them
// out anew from module, kind and name each time a module is made usable.
const QVPickleFieldInfo kImportFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptImport, module),
    QV_ENUM(QVScriptImport, kind, 11),
    QV_FIELD(kQVPickleFieldKindName, QVScriptImport, name),
    QV_END,
};
const QVPickleRecordInfo kImportInfo = { sizeof(QVScriptImport), kImportFields };

// Stores an index into the module's definitions, not into its types. The resolved typeinfo, which
// the other type records have as well, is not part of the stored form, and ResolveTypes fills it
// in.
const QVPickleFieldInfo kDefinedTypeFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptDefinedType, index),
    QV_END,
};
// The binding is text with a small syntax of its own, taken apart in ResolveForeignType: a table
// number, a symbol, or a symbol and an argument with a colon between them.
const QVPickleFieldInfo kForeignTypeFields[] = {
    QV_FIELD(kQVPickleFieldKindString, QVScriptForeignType, binding),
    QV_END,
};
const QVPickleFieldInfo kOptionalTypeFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptOptionalType, type),
    QV_END,
};
const QVPickleFieldInfo kParameterFields[] = {
    QV_ENUM(QVScriptHandlerTypeParameter, mode, 4),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptHandlerTypeParameter, type),
    QV_END,
};
const QVPickleRecordInfo kParameterInfo
    = { sizeof(QVScriptHandlerTypeParameter), kParameterFields };
// Parameters and parameter names have separate counts, so there may be fewer names than
// parameters. QVScriptListHandlerParameterNamesOfModule fills the gap with empty names.
const QVPickleFieldInfo kHandlerTypeFields[] = {
    QV_RECORDS(QVScriptHandlerType, parameters, parameter_count, kParameterInfo),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptHandlerType, return_type),
    QV_ARRAY(
        kQVPickleFieldKindNameArray, QVScriptHandlerType, parameter_names, parameter_name_count),
    QV_END,
};
const QVPickleFieldInfo kRecordTypeFieldFields[] = {
    QV_FIELD(kQVPickleFieldKindName, QVScriptRecordTypeField, name),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptRecordTypeField, type),
    QV_END,
};
const QVPickleRecordInfo kRecordTypeFieldInfo
    = { sizeof(QVScriptRecordTypeField), kRecordTypeFieldFields };
const QVPickleFieldInfo kRecordTypeFields[] = {
    QV_RECORDS(QVScriptRecordType, fields, field_count, kRecordTypeFieldInfo),
    QV_END,
};

const QVPickleRecordInfo kDefinedTypeInfo = { sizeof(QVScriptDefinedType), kDefinedTypeFields };
const QVPickleRecordInfo kForeignTypeInfo = { sizeof(QVScriptForeignType), kForeignTypeFields };
const QVPickleRecordInfo kOptionalTypeInfo = { sizeof(QVScriptOptionalType), kOptionalTypeFields };
const QVPickleRecordInfo kHandlerTypeInfo = { sizeof(QVScriptHandlerType), kHandlerTypeFields };
const QVPickleRecordInfo kRecordTypeInfo = { sizeof(QVScriptRecordType), kRecordTypeFields };

// Both handler kinds share one record layout, and the difference matters later, when ResolveTypes
// picks the type constructor. A new type kind needs a row here, a case in IndexesValid if it holds
// indexes, and a case in ResolveTypes, which otherwise leaves its typeinfo null.
const QVPickleVariantCase kTypeCases[] = {
    { kQVScriptTypeKindDefined, &kDefinedTypeInfo },
    { kQVScriptTypeKindForeign, &kForeignTypeInfo },
    { kQVScriptTypeKindOptional, &kOptionalTypeInfo },
    { kQVScriptTypeKindHandler, &kHandlerTypeInfo },
    { kQVScriptTypeKindRecord, &kRecordTypeInfo },
    { kQVScriptTypeKindForeignHandler, &kHandlerTypeInfo },
    { -1, nullptr },
};
// The offset tells where in an element the kind is found, so kind has to sit at the same place in
// the concrete type records that are reached by casting from QVScriptType.
const QVPickleVariantInfo kTypeVariant = { offsetof(QVScriptType, kind), kTypeCases };

const QVPickleFieldInfo kExternalFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptExternalDefinition, index),
    QV_END,
};
const QVPickleFieldInfo kTypeDefinitionFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptTypeDefinition, type),
    QV_END,
};
const QVPickleFieldInfo kConstantFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptConstantDefinition, value),
    QV_END,
};
const QVPickleFieldInfo kVariableFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptVariableDefinition, type),
    QV_END,
};
// The decoded body of a handler is left out: it is run-time state, freed separately in
// QVScriptDestroyModule before the record itself is released.
const QVPickleFieldInfo kHandlerFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptHandlerDefinition, type),
    QV_ARRAY(
        kQVPickleFieldKindIntegerArray, QVScriptHandlerDefinition, local_types, local_type_count),
    QV_ARRAY(kQVPickleFieldKindNameArray, QVScriptHandlerDefinition, local_names, local_name_count),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptHandlerDefinition, start_address),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptHandlerDefinition, finish_address),
    QV_ENUM(QVScriptHandlerDefinition, attributes, 2),
    QV_END,
};
const QVPickleFieldInfo kForeignHandlerFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptForeignHandlerDefinition, type),
    QV_FIELD(kQVPickleFieldKindString, QVScriptForeignHandlerDefinition, binding),
    QV_END,
};
// Getter and setter are definition numbers counted from one, with zero for an accessor the
// property lacks. With 5 definitions the valid values are 0 to 5, and 5 means definitions[4].
// IndexesValid and AccessorType both rely on this.
const QVPickleFieldInfo kPropertyFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptPropertyDefinition, getter),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptPropertyDefinition, setter),
    QV_END,
};
const QVPickleFieldInfo kEventFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptEventDefinition, type),
    QV_END,
};
const QVPickleFieldInfo kMethodFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptSyntaxMethod, handler),
    QV_ARRAY(kQVPickleFieldKindIntegerArray, QVScriptSyntaxMethod, arguments, argument_count),
    QV_END,
};
const QVPickleRecordInfo kMethodInfo = { sizeof(QVScriptSyntaxMethod), kMethodFields };
const QVPickleFieldInfo kSyntaxFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptSyntaxDefinition, variable_count),
    QV_RECORDS(QVScriptSyntaxDefinition, methods, method_count, kMethodInfo),
    QV_END,
};
const QVPickleFieldInfo kGroupFields[] = {
    QV_ARRAY(kQVPickleFieldKindIntegerArray, QVScriptGroupDefinition, handlers, handler_count),
    QV_END,
};

const QVPickleRecordInfo kExternalInfo = { sizeof(QVScriptExternalDefinition), kExternalFields };
const QVPickleRecordInfo kTypeDefinitionInfo
    = { sizeof(QVScriptTypeDefinition), kTypeDefinitionFields };
const QVPickleRecordInfo kConstantInfo = { sizeof(QVScriptConstantDefinition), kConstantFields };
const QVPickleRecordInfo kVariableInfo = { sizeof(QVScriptVariableDefinition), kVariableFields };
const QVPickleRecordInfo kHandlerInfo = { sizeof(QVScriptHandlerDefinition), kHandlerFields };
const QVPickleRecordInfo kForeignHandlerInfo
    = { sizeof(QVScriptForeignHandlerDefinition), kForeignHandlerFields };
const QVPickleRecordInfo kPropertyInfo = { sizeof(QVScriptPropertyDefinition), kPropertyFields };
const QVPickleRecordInfo kEventInfo = { sizeof(QVScriptEventDefinition), kEventFields };
const QVPickleRecordInfo kSyntaxInfo = { sizeof(QVScriptSyntaxDefinition), kSyntaxFields };
const QVPickleRecordInfo kGroupInfo = { sizeof(QVScriptGroupDefinition), kGroupFields };

// Each row pairs a definition kind with its record. A kind added here also needs its index checks
// in IndexesValid and its word in QVScriptDefinitionKindWord, whose array is indexed by the same
// kinds.
const QVPickleVariantCase kDefinitionCases[] = {
    { kQVScriptDefinitionKindExternal, &kExternalInfo },
    { kQVScriptDefinitionKindType, &kTypeDefinitionInfo },
    { kQVScriptDefinitionKindConstant, &kConstantInfo },
    { kQVScriptDefinitionKindVariable, &kVariableInfo },
    { kQVScriptDefinitionKindHandler, &kHandlerInfo },
    { kQVScriptDefinitionKindForeignHandler, &kForeignHandlerInfo },
    { kQVScriptDefinitionKindProperty, &kPropertyInfo },
    { kQVScriptDefinitionKindEvent, &kEventInfo },
    { kQVScriptDefinitionKindSyntax, &kSyntaxInfo },
    { kQVScriptDefinitionKindGroup, &kGroupInfo },
    { -1, nullptr },
};
const QVPickleVariantInfo kDefinitionVariant
    = { offsetof(QVScriptDefinition, kind), kDefinitionCases };

const QVPickleFieldInfo kPositionFields[] = {
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptPosition, address),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptPosition, file),
    QV_FIELD(kQVPickleFieldKindInteger, QVScriptPosition, line),
    QV_END,
};
const QVPickleRecordInfo kPositionInfo = { sizeof(QVScriptPosition), kPositionFields };

// The order of these entries is part of the module format. In particular module_kind has to stay
// first, since ImageModuleKind reads it straight from the bytes after the four-byte header without
// going through this table.
const QVPickleFieldInfo kModuleFields[] = {
    QV_ENUM(QVScriptModule, module_kind, 4),
    QV_FIELD(kQVPickleFieldKindName, QVScriptModule, name),
    QV_RECORDS(QVScriptModule, dependencies, dependency_count, kDependencyInfo),
    QV_ARRAY(kQVPickleFieldKindValueArray, QVScriptModule, values, value_count),
    QV_VARIANTS(QVScriptModule, types, type_count, kTypeVariant),
    QV_RECORDS(QVScriptModule, exported_definitions, exported_definition_count, kExportInfo),
    QV_RECORDS(QVScriptModule, imported_definitions, imported_definition_count, kImportInfo),
    QV_VARIANTS(QVScriptModule, definitions, definition_count, kDefinitionVariant),
    QV_ARRAY(kQVPickleFieldKindBytes, QVScriptModule, bytecode, bytecode_size),
    QV_ARRAY(kQVPickleFieldKindNameArray, QVScriptModule, definition_names, definition_name_count),
    QV_ARRAY(kQVPickleFieldKindNameArray, QVScriptModule, source_files, source_file_count),
    QV_RECORDS(QVScriptModule, positions, position_count, kPositionInfo),
    QV_END,
};

} // namespace

// The one description used to read, write and release a module, so the three cannot drift apart.
// Members outside it, such as next, flags, initialize and finalize, are neither written nor
// released through it.
const QVPickleRecordInfo kQVScriptModuleRecordInfo = { sizeof(QVScriptModule), kModuleFields };

// --- state -------------------------------------------------------------------

namespace {

// Heads a chain through the modules' next members, newest first. The chain owns no reference: a
// module leaves it through Unlink when its last reference goes.
QVScriptModuleRef s_modules = nullptr;
// Descriptors are chained in place through their own next members, so a registered descriptor must
// stay valid for as long as the list is in use.
QVScriptBuiltinModuleDescriptor* s_builtins = nullptr;

// The built-in modules are read, and made usable, when a module is first
// read, looked up or listed: a run that never reaches one does not pay for
// them.
enum class BuiltinsState : uint8_t { Unread, Reading, Read };
// Three states are needed and not two, because reading the built-in modules calls back into
// functions that first ask for the built-in modules.
BuiltinsState s_builtinsState = BuiltinsState::Unread;

bool ReadBuiltinModules();

// Whether the built-in modules are there (or being read); false with the
// error pending when reading them failed just now.
bool EnsureBuiltinModules()
{
    // While the state is Reading this also returns true. ReadBuiltinModules calls
    // QVScriptCreateModuleFromStream and QVScriptLookupModule, which come back here, and without
    // this they would recurse without end.
    if (s_builtinsState != BuiltinsState::Unread) return true;
    s_builtinsState = BuiltinsState::Reading;
    bool done = ReadBuiltinModules();
    // The state moves on whatever the outcome, so the modules are read once and a failure is
    // reported to the call that caused the reading. Later calls go on with the modules that were
    // read.
    s_builtinsState = BuiltinsState::Read;
    return done;
}

// The first two bytes of a module. QVScriptWriteModule spells out the same two letters in its own
// header, so the two must be changed together.
const char kModuleFormatTag[] = "TW";

// Passes on the result of the throw, so that a caller can raise an error and leave in one return
// statement.
bool ThrowGeneric(const char* reason)
{
    return QVErrorThrowGeneric(QVSTR(reason));
}

void Unlink(QVScriptModuleRef module)
{
    // Walks the links and not the modules: link points at whichever pointer leads to the current
    // module, be it s_modules or a next member, so removing the first module needs no separate
    // case. A module that is not in the chain leaves it unchanged.
    for (QVScriptModuleRef* link = &s_modules; *link != nullptr; link = &(*link)->next) {
        if (*link == module) {
            *link = module->next;
            module->next = nullptr;
            return;
        }
    }
}

} // namespace

// The arguments after the template are pairs of a name and a value, ended by nullptr, and each
// name matches a %{name} in the template. For example "name", module->name, nullptr fills %{name}.
// The list has to end with the null pointer, since nothing else tells its length. The result is
// false on every path, so callers can return the call itself.
bool QVScriptThrowGenericS(const char* template_text, ...)
{
    va_list arguments;
    va_start(arguments, template_text);
    QVErrorRef error;
    bool made = QVErrorCreateWithMessageV(
        &error, kQVGenericErrorTypeInfo, QVSTR(template_text), arguments);
    va_end(arguments);
    if (!made) return false;
    QVErrorThrow(error);
    // The creation gave this function a reference of its own, which has to be given up here, after
    // the throw has used the error.
    QVValueRelease(error);
    return false;
}

// The common answer when a module's contents contradict each other. It reads module->name, so the
// module's record must have been read before.
bool QVScriptThrowMalformed(QVScriptModuleRef module)
{
    return QVScriptThrowGenericS(
        "%{name} is not valid - malformed bytecode", "name", module->name, nullptr);
}

const char* QVScriptDefinitionKindWord(uint32_t kind)
{
    // Indexed directly by kind, so the order must follow the kind enumeration. Entries 5 and 6
    // both read "handler", so a message does not tell a handler from a foreign one. There are 11
    // entries, so kind 11 or above falls back to "unknown".
    static const char* const words[] = { "unknown", "external", "type", "constant", "variable",
        "handler", "handler", "property", "event", "syntax", "group" };
    return kind < sizeof words / sizeof words[0] ? words[kind] : "unknown";
}

// --- script objects ------------------------------------------------------------

bool QVScriptCreateObject(QVScriptObjectKind kind, size_t size, QVScriptObjectRef* r_object)
{
    void* block;
    if (!QVMemoryNew(size, &block)) return false;
    // Clearing the whole block is what lets later code test members before they are set: the
    // module's flags, its initialize and finalize hooks and its foreign table all count as absent
    // while zero.
    memset(block, 0, size);
    auto object = static_cast<QVScriptObjectRef>(block);
    object->references = 1;
    object->kind = kind;
    *r_object = object;
    return true;
}

// Returns its argument so that a retain can be written inside an expression. The object must not
// be null, unlike in QVScriptReleaseObject.
QVScriptObjectRef QVScriptRetainObject(QVScriptObjectRef object)
{
    object->references++;
    return object;
}

void QVScriptReleaseObject(QVScriptObjectRef object)
{
    // The count drops only for a non-null object, and the rest runs only for the last reference.
    // With references at 2 the first release leaves 1 and returns, and the second reaches 0 and
    // destroys the object.
    if (object == nullptr || --object->references != 0) return;
    // Modules and instances own further resources and have destroy functions that also dispose of
    // the block. An object of another kind has just its block freed here.
    switch (object->kind) {
    case kQVScriptObjectKindModule:
        QVScriptDestroyModule(reinterpret_cast<QVScriptModuleRef>(object));
        break;
    case kQVScriptObjectKindInstance:
        QVScriptDestroyInstance(reinterpret_cast<QVScriptInstanceRef>(object));
        break;
    default:
        QVMemoryDelete(object);
        break;
    }
}

// Gives up the references alone. The array's storage stays with the caller, and null entries are
// passed over by QVScriptReleaseObject.
void QVScriptReleaseObjectArray(QVScriptObjectRef* objects, uint32_t count)
{
    for (uint32_t index = 0; index < count; index++)
        QVScriptReleaseObject(objects[index]);
}

QVScriptModuleRef QVScriptRetainModule(QVScriptModuleRef module)
{
    QVScriptRetainObject(&module->header);
    return module;
}

void QVScriptReleaseModule(QVScriptModuleRef module)
{
    // The test comes before the address of the header is taken, so a null module is accepted.
    // QVScriptRetainModule has no such test and needs a real module.
    if (module != nullptr) QVScriptReleaseObject(&module->header);
}

uint32_t QVScriptGetRetainCountOfModule(QVScriptModuleRef module)
{
    return module->header.references;
}

void QVScriptModuleArrayFinalize(QVAutoScriptObjectRefArrayBase* array)
{
    // The references go before the storage that lists them. Clearing pointer and count afterwards
    // leaves an empty array, so a later walk over it finds nothing to release.
    QVScriptReleaseObjectArray(array->objects, array->count);
    QVMemoryDeleteArray(array->objects);
    array->objects = nullptr;
    array->count = 0;
}

// --- reading ---------------------------------------------------------------------

namespace {

// Frees a module that no one else has seen: its record and its block.
void DiscardModule(QVScriptModuleRef module)
{
    // The record goes first because its description reaches the nested arrays through members of
    // the block freed next. Type information, dependencies and decoded bodies are not touched, so
    // a module that has been in use must go through QVScriptDestroyModule.
    QVPickleRelease(&kQVScriptModuleRecordInfo, module);
    QVMemoryDelete(module);
}

} // namespace

bool QVScriptCreateModuleFromStream(QVStreamRef stream, QVScriptModuleRef* r_module)
{
    // A module of the same name as a built-in one is refused, and its
    // dependencies may be built-in.
    if (!EnsureBuiltinModules()) return false;
    // Four bytes come before the record: the two letters of the tag, then 2 and 0 for the version.
    // They are checked before anything is allocated, so a foreign or newer image is refused at no
    // cost.
    uint8_t header[4];
    if (!QVStreamRead(stream, header, sizeof header)) return false;
    if (memcmp(header, kModuleFormatTag, 2) != 0) return ThrowGeneric("not a module");
    if (header[2] != 2 || header[3] != 0) return ThrowGeneric("module format not supported");
    QVScriptObjectRef object;
    if (!QVScriptCreateObject(kQVScriptObjectKindModule, sizeof(QVScriptModule), &object))
        return false;
    auto module = reinterpret_cast<QVScriptModuleRef>(object);
    // On failure the block is deleted directly and not through QVScriptReleaseObject, because the
    // module is not yet in the chain and its record cannot be relied on for destruction. The
    // second message covers a reader that failed without raising an error.
    if (!QVPickleRead(stream, &kQVScriptModuleRecordInfo, module)) {
        QVMemoryDelete(module);
        if (QVErrorIsPending()) return false;
        return ThrowGeneric("error reading module");
    }
    // Names are compared without regard to case, in line with QVScriptLookupModule, so "Foo" is
    // refused when "foo" is loaded. Were both kept, a lookup would find whichever was read last.
    // The check has to wait until here because the name is part of the record.
    for (QVScriptModuleRef other = s_modules; other != nullptr; other = other->next) {
        if (QVNameIsEqualToCaseless(other->name, module->name)) {
            DiscardModule(module);
            return ThrowGeneric("module already loaded");
        }
    }
    // The module joins the chain unresolved: its indexes are unchecked until
    // QVScriptEnsureModuleIsUsable succeeds. The one reference from its creation passes to the
    // caller, and the chain takes none.
    module->next = s_modules;
    s_modules = module;
    *r_module = module;
    return true;
}

// Reads a single module from the start of the data, and bytes after it are not looked at.
// QVScriptCreateModulesFromData is the one that goes on to the end.
bool QVScriptCreateModuleFromData(QVDataRef data, QVScriptModuleRef* r_module)
{
    QVStreamRef stream;
    if (!QVMemoryInputStreamCreate(QVDataGetBytePtr(data), QVDataGetLength(data), &stream))
        return false;
    bool done = QVScriptCreateModuleFromStream(stream, r_module);
    QVValueRelease(stream);
    if (done) return true;
    // A failure fails with the reader's own message, or with this one.
    return QVErrorIsPending() ? false : ThrowGeneric("error reading module");
}

// Reads modules laid one after another until the stream has no more bytes. At least one module is
// required, since the end is tested after a module and not before the first. On failure, the
// modules already appended stay in the array and in the global chain until the caller finalises
// the array.
bool QVScriptCreateModulesFromStream(QVStreamRef stream, QVAutoScriptObjectRefArrayBase* modules)
{
    for (;;) {
        // Bytes too few for a header fail with a message too, so that a
        // loader never fails in silence.
        QVScriptModuleRef module;
        if (!QVScriptCreateModuleFromStream(stream, &module))
            return QVErrorIsPending() ? false : ThrowGeneric("error reading module");
        // The growth works on local copies, so a failed resize leaves the caller's count as it
        // was. The count in the array rises only when the new entry is stored.
        size_t count = modules->count;
        void* block = modules->objects;
        if (!QVMemoryResizeArray(count + 1, sizeof(QVScriptObjectRef), &block, &count)) {
            QVScriptReleaseModule(module);
            return false;
        }
        modules->objects = static_cast<QVScriptObjectRef*>(block);
        // The array takes a reference of its own, which brings the count to 2, and the release
        // below brings it back to 1. From then on the array is the module's owner.
        modules->objects[modules->count++] = &QVScriptRetainModule(module)->header;
        size_t available;
        bool told = QVStreamGetAvailableForRead(stream, &available);
        // Released before the outcome of the stream query is looked at, so that both ways out
        // leave the array as the sole holder.
        QVScriptReleaseModule(module);
        if (!told) return false;
        if (available == 0) return true;
    }
}

bool QVScriptCreateModulesFromData(QVDataRef data, QVAutoScriptObjectRefArrayBase* modules)
{
    QVStreamRef stream;
    if (!QVMemoryInputStreamCreate(QVDataGetBytePtr(data), QVDataGetLength(data), &stream))
        return false;
    bool done = QVScriptCreateModulesFromStream(stream, modules);
    QVValueRelease(stream);
    return done;
}

bool QVScriptWriteModule(QVScriptModuleRef module, QVStreamRef stream)
{
    static const uint8_t header[4] = { 'T', 'W', 2, 0 };
    // If the header cannot be written, the record is not attempted. A failure in the record leaves
    // the header already in the stream, so the caller has to discard the partial output.
    return QVStreamWrite(stream, header, sizeof header)
        && QVPickleWrite(stream, &kQVScriptModuleRecordInfo, module);
}

// The result carries no new reference, so a caller that keeps the module must retain it. False
// without an error raised here means that no module has the name, and MakeUsable turns that into
// its own message. The module found may not be usable yet.
bool QVScriptLookupModule(QVNameRef name, QVScriptModuleRef* r_module)
{
    if (!EnsureBuiltinModules()) return false;
    for (QVScriptModuleRef module = s_modules; module != nullptr; module = module->next) {
        if (QVNameIsEqualToCaseless(module->name, name)) {
            *r_module = module;
            return true;
        }
    }
    return false;
}

// --- destroying ---------------------------------------------------------------------

void QVScriptDestroyModule(QVScriptModuleRef module)
{
    // The hook runs first, while the dependencies, definitions and types of the module are still
    // in place.
    if (module->finalize != nullptr) module->finalize();
    for (uint32_t index = 0; index < module->dependency_count; index++) {
        // The instance is given up before the module it was made from. MakeUsable may have stopped
        // partway, so either can be null here, and the pointers are cleared once their references
        // are gone.
        QVScriptReleaseInstance(module->dependencies[index].instance);
        module->dependencies[index].instance = nullptr;
        QVScriptReleaseModule(module->dependencies[index].module);
        module->dependencies[index].module = nullptr;
    }
    const QVScriptForeignServices* foreign = QVScriptGetForeignServices();
    for (uint32_t index = 0; index < module->definition_count; index++) {
        QVScriptDefinition* definition = module->definitions[index];
        if (definition == nullptr) continue;
        // Both the services and their release entry are optional. The definition is handed over
        // while the record still exists, which gives the services the chance to drop what they
        // keep for it.
        if (definition->kind == kQVScriptDefinitionKindForeignHandler && foreign != nullptr
            && foreign->release != nullptr)
            foreign->release(module, definition);
        if (definition->kind == kQVScriptDefinitionKindHandler) {
            auto handler = reinterpret_cast<QVScriptHandlerDefinition*>(definition);
            // The body is not in the pickle table, so DiscardModule would not free it. Clearing
            // the pointer keeps a freed body from being reached through the definition.
            QVScriptFreeDecodedBody(handler->body);
            handler->body = nullptr;
        }
    }
    for (uint32_t index = 0; index < module->type_count; index++) {
        QVScriptType* type = module->types[index];
        if (type == nullptr || type->typeinfo == nullptr) continue;
        // A named type this module bound to its exported type goes free, so
        // that a module of the same name may bind it again.
        if (type->kind == kQVScriptTypeKindDefined && QVTypeInfoIsNamed(type->typeinfo)) {
            auto defined = reinterpret_cast<QVScriptDefinedType*>(type);
            QVScriptDefinition* target = module->definitions[defined->index];
            if (target->kind == kQVScriptDefinitionKindType) {
                QVTypeInfoRef own = QVScriptTypeOf(
                    module, reinterpret_cast<QVScriptTypeDefinition*>(target)->type);
                if (own != nullptr && QVNamedTypeInfoGetBoundTypeInfo(type->typeinfo) == own)
                    QVNamedTypeInfoUnbind(type->typeinfo);
            }
        }
        QVValueRelease(type->typeinfo);
        type->typeinfo = nullptr;
    }
    // The module leaves the chain before its memory goes, because every walk over s_modules reads
    // the name and next of each module it meets.
    Unlink(module);
    DiscardModule(module);
}

// --- helpers -------------------------------------------------------------------------

QVTypeInfoRef QVScriptTypeOf(QVScriptModuleRef module, uint32_t type_index)
{
    // Gives null both for an index past the table and for an entry not resolved yet, so callers
    // test a single condition. The result is borrowed: the module keeps the reference.
    return type_index < module->type_count ? module->types[type_index]->typeinfo : nullptr;
}

uint32_t QVScriptDefinitionIndex(QVScriptModuleRef module, const QVScriptDefinition* definition)
{
    // Compares addresses, so the definition must belong to this very module. UINT32_MAX stands for
    // not found and fails any later comparison with a count.
    for (uint32_t index = 0; index < module->definition_count; index++)
        if (module->definitions[index] == definition) return index;
    return UINT32_MAX;
}

QVNameRef QVScriptDefinitionName(QVScriptModuleRef module, const QVScriptDefinition* definition)
{
    uint32_t index = QVScriptDefinitionIndex(module, definition);
    // A definition from another module has the index UINT32_MAX, fails the test and so gets the
    // empty name, with no check of its own. The name returned is borrowed from the module.
    return index < module->definition_name_count ? module->definition_names[index] : kQVEmptyName;
}

void QVScriptResolveDefinition(QVScriptModuleRef module, QVScriptDefinition* definition,
    QVScriptModuleRef* r_module, QVScriptDefinition** r_definition)
{
    // One step is enough even for a chain of re-exports. If C imports from B what B imports from
    // A, B was resolved first and its import already points into A, so C's import is set to A's
    // definition directly. Until ResolveImports has run, both results are null for an external
    // definition.
    if (definition->kind == kQVScriptDefinitionKindExternal) {
        const QVScriptImport& import
            = module->imported_definitions[reinterpret_cast<QVScriptExternalDefinition*>(definition)
                                               ->index];
        *r_module = import.resolved_module;
        *r_definition = import.resolved_definition;
        return;
    }
    *r_module = module;
    *r_definition = definition;
}

// Returns the first export that matches both tests, or null. Kind None accepts all kinds, and then
// the result may be an external definition that still has to go through QVScriptResolveDefinition.
// Asked for a particular kind, it does not look through an external definition to the kind behind
// it.
QVScriptDefinition* QVScriptLookupExport(
    QVScriptModuleRef module, QVNameRef name, QVScriptDefinitionKind kind)
{
    for (uint32_t index = 0; index < module->exported_definition_count; index++) {
        const QVScriptExport& entry = module->exported_definitions[index];
        // The function can be called on a module whose indexes have not been checked, so a bad
        // export index is passed over here and not followed.
        if (entry.index >= module->definition_count) continue;
        QVScriptDefinition* definition = module->definitions[entry.index];
        if (kind != kQVScriptDefinitionKindNone && definition->kind != kind) continue;
        if (QVNameIsEqualToCaseless(entry.name, name)) return definition;
    }
    return nullptr;
}

// --- program symbols ---------------------------------------------------------------

namespace {

// A symbol of the program's exports (QVForeignLibraries.h) by a string name.
void* LookupProgramSymbol(QVStringRef name)
{
    return QVForeignLookupSymbol(QVForeignGetProgramLibrary(), name);
}

} // namespace

// --- making a module usable -----------------------------------------------------------

namespace {

// The limit is the position of the handler type itself. A handler type at entry 4 may name types 0
// to 3 for its result and parameters, and naming 4 or more would reach a type that is not resolved
// yet.
bool HandlerTypeIndexesValid(const QVScriptHandlerType* type, uint32_t before)
{
    if (type->return_type >= before) return false;
    for (uint32_t index = 0; index < type->parameter_count; index++)
        if (type->parameters[index].type >= before) return false;
    return true;
}

// Every index the image holds names something that exists; type entries name
// only entries before them, so that resolution in index order finds them
// resolved.
bool IndexesValid(QVScriptModuleRef module)
{
    uint32_t definitions = module->definition_count;
    uint32_t types = module->type_count;
    // Names and definitions run in parallel, so the same index serves both arrays.
    if (module->definition_name_count != definitions) return false;
    for (uint32_t index = 0; index < module->exported_definition_count; index++)
        if (module->exported_definitions[index].index >= definitions) return false;
    for (uint32_t index = 0; index < module->imported_definition_count; index++)
        if (module->imported_definitions[index].module >= module->dependency_count) return false;
    for (uint32_t index = 0; index < module->position_count; index++)
        if (module->positions[index].file >= module->source_file_count) return false;
    for (uint32_t index = 0; index < types; index++) {
        QVScriptType* type = module->types[index];
        switch (type->kind) {
        case kQVScriptTypeKindDefined: {
            uint32_t target = reinterpret_cast<QVScriptDefinedType*>(type)->index;
            if (target >= definitions) return false;
            QVScriptDefinition* definition = module->definitions[target];
            // A defined type leads through a definition back to the type table, so the order is
            // checked on that second index. If type entry 3 names a type definition whose type is
            // 1, it passes; with 3 or 4 it is refused. An external definition takes its type from
            // another module and has no such order to keep.
            if (definition->kind == kQVScriptDefinitionKindType
                && reinterpret_cast<QVScriptTypeDefinition*>(definition)->type >= index)
                return false;
            break;
        }
        case kQVScriptTypeKindOptional:
            if (reinterpret_cast<QVScriptOptionalType*>(type)->type >= index) return false;
            break;
        case kQVScriptTypeKindHandler:
        case kQVScriptTypeKindForeignHandler:
            if (!HandlerTypeIndexesValid(reinterpret_cast<QVScriptHandlerType*>(type), index))
                return false;
            break;
        case kQVScriptTypeKindRecord: {
            auto record = reinterpret_cast<QVScriptRecordType*>(type);
            for (uint32_t field = 0; field < record->field_count; field++)
                if (record->fields[field].type >= index) return false;
            break;
        }
        default:
            break;
        }
    }
    // Definitions are resolved after the whole type table is done, so their type indexes need only
    // lie inside the table, with no order among them.
    for (uint32_t index = 0; index < definitions; index++) {
        QVScriptDefinition* definition = module->definitions[index];
        switch (definition->kind) {
        case kQVScriptDefinitionKindExternal:
            if (reinterpret_cast<QVScriptExternalDefinition*>(definition)->index
                >= module->imported_definition_count)
                return false;
            break;
        case kQVScriptDefinitionKindType:
            if (reinterpret_cast<QVScriptTypeDefinition*>(definition)->type >= types) return false;
            break;
        case kQVScriptDefinitionKindConstant:
            if (reinterpret_cast<QVScriptConstantDefinition*>(definition)->value
                >= module->value_count)
                return false;
            break;
        case kQVScriptDefinitionKindVariable:
            if (reinterpret_cast<QVScriptVariableDefinition*>(definition)->type >= types)
                return false;
            break;
        case kQVScriptDefinitionKindHandler: {
            auto handler = reinterpret_cast<QVScriptHandlerDefinition*>(definition);
            if (handler->type >= types) return false;
            for (uint32_t local = 0; local < handler->local_type_count; local++)
                if (handler->local_types[local] >= types) return false;
            break;
        }
        case kQVScriptDefinitionKindForeignHandler:
            if (reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition)->type >= types)
                return false;
            break;
        case kQVScriptDefinitionKindProperty: {
            auto property = reinterpret_cast<QVScriptPropertyDefinition*>(definition);
            // The comparison is greater than and not greater or equal, because accessors count
            // from one and zero means none.
            if (property->getter > definitions || property->setter > definitions) return false;
            break;
        }
        case kQVScriptDefinitionKindEvent:
            if (reinterpret_cast<QVScriptEventDefinition*>(definition)->type >= types) return false;
            break;
        case kQVScriptDefinitionKindSyntax: {
            auto syntax = reinterpret_cast<QVScriptSyntaxDefinition*>(definition);
            for (uint32_t method = 0; method < syntax->method_count; method++)
                if (syntax->methods[method].handler >= definitions) return false;
            break;
        }
        case kQVScriptDefinitionKindGroup: {
            auto group = reinterpret_cast<QVScriptGroupDefinition*>(definition);
            for (uint32_t member = 0; member < group->handler_count; member++)
                if (group->handlers[member] >= definitions) return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// The handler definitions' types are handler types once resolved.
bool HandlerTypesValid(QVScriptModuleRef module)
{
    for (uint32_t index = 0; index < module->definition_count; index++) {
        QVScriptDefinition* definition = module->definitions[index];
        uint32_t type;
        if (definition->kind == kQVScriptDefinitionKindHandler)
            type = reinterpret_cast<QVScriptHandlerDefinition*>(definition)->type;
        else if (definition->kind == kQVScriptDefinitionKindForeignHandler)
            type = reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition)->type;
        else
            continue;
        QVResolvedTypeInfo resolved;
        QVTypeInfoRef typeinfo = QVScriptTypeOf(module, type);
        // Resolving looks through aliases and named types, so a handler may be declared with a
        // type that only leads to a handler type. An error raised on the way is dropped, since the
        // caller reports the module as malformed instead.
        if (typeinfo == nullptr || !QVTypeInfoResolve(typeinfo, &resolved)
            || !QVTypeInfoIsHandler(resolved.type)) {
            QVErrorReset();
            return false;
        }
    }
    return true;
}

// Fills the imports belonging to one dependency and leaves the others for their own turn in
// MakeUsable. The dependency must be usable already, or its own external definitions would still
// resolve to null.
bool ResolveImports(
    QVScriptModuleRef module, uint32_t dependency_index, QVScriptModuleRef dependency)
{
    for (uint32_t index = 0; index < module->imported_definition_count; index++) {
        QVScriptImport& import = module->imported_definitions[index];
        if (import.module != dependency_index) continue;
        QVScriptDefinition* found
            = QVScriptLookupExport(dependency, import.name, kQVScriptDefinitionKindNone);
        if (found == nullptr)
            return QVScriptThrowGenericS(
                "%{name} not usable - %{dependency}.%{definition} not found", "name", module->name,
                "dependency", dependency->name, "definition", import.name, nullptr);
        QVScriptModuleRef found_module = dependency;
        // An export may itself be an external definition, so it is followed to the real one before
        // the kinds are compared. Otherwise a re-exported handler would count as external and be
        // refused.
        QVScriptResolveDefinition(dependency, found, &found_module, &found);
        // An import declared as a handler accepts a foreign handler too, so the importer need not
        // know how the handler is implemented. The opposite case, an import declared foreign that
        // meets a plain handler, does not match.
        bool matches = found->kind == import.kind
            || (import.kind == kQVScriptDefinitionKindHandler
                && found->kind == kQVScriptDefinitionKindForeignHandler);
        if (!matches)
            return QVScriptThrowGenericS("%{name} not usable - %{dependency}.%{definition} "
                                         "expected to be %{expected}, but is %{actual}",
                "name", module->name, "dependency", dependency->name, "definition", import.name,
                "expected", QVSTR(QVScriptDefinitionKindWord(import.kind)), "actual",
                QVSTR(QVScriptDefinitionKindWord(found->kind)), nullptr);
        import.resolved_module = found_module;
        import.resolved_definition = found;
    }
    return true;
}

// Yields a type the caller owns, on success. False may come without an error, for instance when
// the definition is not a type at all, and ResolveTypes then reports the module as malformed.
bool ResolveDefinedType(QVScriptModuleRef module, QVScriptDefinedType* type, QVTypeInfoRef* r_type)
{
    QVScriptDefinition* definition = module->definitions[type->index];
    if (definition->kind == kQVScriptDefinitionKindExternal) {
        QVScriptModuleRef target_module;
        QVScriptDefinition* target;
        QVScriptResolveDefinition(module, definition, &target_module, &target);
        if (target_module == nullptr || target->kind != kQVScriptDefinitionKindType) return false;
        // A named type the exporter bound for the definition is its public
        // type, so every importer sees the one type information; otherwise
        // the definition's own type.
        QVTypeInfoRef resolved = nullptr;
        uint32_t target_index = QVScriptDefinitionIndex(target_module, target);
        // Looks in the exporter for a defined entry that refers to the same definition and became
        // a named type. Had the importer used the plain type behind it, exporter and importer
        // would hold different type information for one exported type.
        for (uint32_t index = 0; index < target_module->type_count && resolved == nullptr;
             index++) {
            QVScriptType* entry = target_module->types[index];
            if (entry->kind == kQVScriptTypeKindDefined
                && reinterpret_cast<QVScriptDefinedType*>(entry)->index == target_index
                && entry->typeinfo != nullptr && QVTypeInfoIsNamed(entry->typeinfo))
                resolved = entry->typeinfo;
        }
        if (resolved == nullptr)
            resolved = QVScriptTypeOf(
                target_module, reinterpret_cast<QVScriptTypeDefinition*>(target)->type);
        if (resolved == nullptr) return false;
        *r_type = QVValueRetain(resolved);
        return true;
    }
    if (definition->kind != kQVScriptDefinitionKindType) return false;
    QVTypeInfoRef own
        = QVScriptTypeOf(module, reinterpret_cast<QVScriptTypeDefinition*>(definition)->type);
    if (own == nullptr) return false;
    QVNameRef exported = nullptr;
    // The first export of the definition decides the public name, so further exports of the same
    // definition do not change it.
    for (uint32_t index = 0; index < module->exported_definition_count; index++)
        if (module->exported_definitions[index].index == type->index) {
            exported = module->exported_definitions[index].name;
            break;
        }
    // A type that is not exported needs no public name and becomes an alias without one.
    if (exported == nullptr) return QVAliasTypeInfoCreate(kQVEmptyName, own, r_type);
    QVStringRef full;
    // The public name joins the module's name and the export's with a dot: module "a.b" exporting
    // "T" gives "a.b.T".
    if (!QVStringFormat(&full, "%@.%@", module->name, exported)) return false;
    QVNameRef name;
    bool done = QVNameCreateAndRelease(full, &name);
    // The string passes to the name only if the call succeeds, so it is released here on failure
    // and not after success.
    if (!done) {
        QVValueRelease(full);
        return false;
    }
    // A type that is already an alias, a named type or an optional one is given the public name
    // through an alias. Other types get a named type that is bound to them.
    if (QVTypeInfoIsAlias(own) || QVTypeInfoIsNamed(own) || QVTypeInfoIsOptional(own)) {
        done = QVAliasTypeInfoCreate(name, own, r_type);
        QVValueRelease(name);
        return done;
    }
    QVTypeInfoRef named;
    done = QVNamedTypeInfoCreate(name, &named);
    QVValueRelease(name);
    if (!done) return false;
    // A name that is already bound to this very type is used as it stands. Binding is tried only
    // if it is unbound or bound to something else, and a refusal fails the whole resolution.
    if (QVNamedTypeInfoGetBoundTypeInfo(named) != own && !QVNamedTypeInfoBind(named, own)) {
        QVValueRelease(named);
        return false;
    }
    *r_type = named;
    return true;
}

// Whether the null-ended table reaches the index.
bool TableHasEntry(const QVScriptForeignTableEntry* table, int32_t index)
{
    // The table has no length, so the walk starts at entry 0 and stops at the first null, never
    // reading beyond it. With two entries and then null, index 1 is accepted, and index 2 meets
    // the null and is refused.
    if (index < 0) return false;
    for (int32_t i = 0; i <= index; ++i)
        if (table[i] == nullptr) return false;
    return true;
}

bool ResolveForeignType(QVScriptModuleRef module, QVScriptForeignType* type, QVTypeInfoRef* r_type)
{
    QVStringRef binding = type->binding;
    uint32_t colon;
    if (!QVStringFirstIndexOfChar(binding, ':', 0, kQVStringCompareExact, &colon)) {
        int32_t entry;
        // A number is read as a table index only for a module that has a foreign table, which
        // ReadBuiltinModules sets. In other modules the same text is looked up as a symbol.
        if (module->builtin_foreign_table != nullptr
            && QVTypeConvertStringToLongInteger(binding, &entry)) {
            if (!TableHasEntry(module->builtin_foreign_table, entry))
                return QVScriptThrowGenericS(
                    "%{name} not usable - unable to resolve foreign type '%{type}'", "name",
                    module->name, "type", binding, nullptr);
            QVTypeInfoRef result = nullptr;
            // The entry writes its result through the pointer, and that reference is taken over as
            // it is. The constructor found by symbol further down returns its type directly, and
            // there a reference is added.
            module->builtin_foreign_table[entry](&result, nullptr);
            if (result == nullptr)
                return QVErrorIsPending() ? false : QVScriptThrowMalformed(module);
            *r_type = result;
            return true;
        }
        auto constructor = reinterpret_cast<QVTypeInfoRef (*)(void)>(LookupProgramSymbol(binding));
        if (constructor == nullptr)
            return QVScriptThrowGenericS(
                "%{name} not usable - unable to resolve foreign type '%{type}'", "name",
                module->name, "type", binding, nullptr);
        QVTypeInfoRef result = constructor();
        if (result == nullptr) return QVErrorIsPending() ? false : QVScriptThrowMalformed(module);
        *r_type = QVValueRetain(result);
        return true;
    }
    QVStringRef symbol, argument;
    if (!QVStringCopySubstring(binding, QVRangeMake(0, colon), &symbol)) return false;
    // The text after the colon is the constructor's argument. For "Foo:bar" the colon is at 3, so
    // the symbol is the 3 characters from 0, and the argument starts at 4 with a length of 7 - 3 -
    // 1 = 3. Only the first colon divides, so the argument may contain more.
    if (!QVStringCopySubstring(
            binding, QVRangeMake(colon + 1, QVStringGetLength(binding) - colon - 1), &argument)) {
        QVValueRelease(symbol);
        return false;
    }
    auto constructor
        = reinterpret_cast<bool (*)(QVStringRef, QVTypeInfoRef*)>(LookupProgramSymbol(symbol));
    bool done;
    if (constructor == nullptr) {
        done = QVScriptThrowGenericS(
            "%{name} not usable - unable to resolve foreign type constructor '%{type}'", "name",
            module->name, "type", symbol, nullptr);
    } else {
        QVTypeInfoRef result = nullptr;
        // Success needs both a true result and a type. A constructor that returns true but leaves
        // the type null is treated as a failure, and the module is reported as malformed if no
        // error is pending.
        done = constructor(argument, &result) && result != nullptr;
        if (done)
            *r_type = result;
        else if (!QVErrorIsPending())
            QVScriptThrowMalformed(module);
    }
    QVValueRelease(symbol);
    QVValueRelease(argument);
    return done;
}

bool ResolveHandlerType(
    QVScriptModuleRef module, QVScriptHandlerType* type, bool foreign, QVTypeInfoRef* r_type)
{
    // Stays null for a handler without parameters, in which case nothing is allocated and the
    // count passed on is zero.
    QVHandlerTypeInfoParameter* parameters = nullptr;
    if (type->parameter_count != 0
        && !QVMemoryNewArray(
            type->parameter_count, sizeof *parameters, reinterpret_cast<void**>(&parameters)))
        return false;
    for (uint32_t index = 0; index < type->parameter_count; index++) {
        uint32_t mode = type->parameters[index].mode;
        // Modes 1 to 3 are passed on by number, so they must agree with QVHandlerTypeFieldMode.
        // Mode 0 and anything above 3 become an in parameter.
        parameters[index].mode = mode >= 1 && mode <= 3
            ? static_cast<QVHandlerTypeFieldMode>(mode)
            : QVHandlerTypeFieldMode(kQVHandlerTypeFieldModeIn);
        // The types are borrowed from earlier entries of the table. IndexesValid has made sure
        // that they come before this one, so ResolveTypes has already dealt with them.
        parameters[index].type = QVScriptTypeOf(module, type->parameters[index].type);
    }
    QVTypeInfoRef result = QVScriptTypeOf(module, type->return_type);
    bool done = foreign ? QVForeignHandlerTypeInfoCreate(
                    parameters, static_cast<int32_t>(type->parameter_count), result, r_type)
                        : QVHandlerTypeInfoCreate(parameters,
                            static_cast<int32_t>(type->parameter_count), result, r_type);
    // The array is just the argument list for the constructor and is freed whether or not the type
    // was made.
    QVMemoryDeleteArray(parameters);
    return done;
}

bool ResolveRecordType(QVScriptModuleRef module, QVScriptRecordType* type, QVTypeInfoRef* r_type)
{
    QVRecordTypeInfoField* fields = nullptr;
    if (type->field_count != 0
        && !QVMemoryNewArray(type->field_count, sizeof *fields, reinterpret_cast<void**>(&fields)))
        return false;
    for (uint32_t index = 0; index < type->field_count; index++) {
        // Names and types are borrowed from the module for the length of the call, so freeing the
        // array releases none of them.
        fields[index].name = type->fields[index].name;
        fields[index].type = QVScriptTypeOf(module, type->fields[index].type);
    }
    bool done = QVRecordTypeInfoCreate(fields, static_cast<int32_t>(type->field_count), r_type);
    QVMemoryDeleteArray(fields);
    return done;
}

bool ResolveTypes(QVScriptModuleRef module)
{
    // Goes strictly upwards, which works because IndexesValid lets an entry refer only to lower
    // ones in this module. A handler at entry 2 that takes type 0 finds types[0]->typeinfo set.
    for (uint32_t index = 0; index < module->type_count; index++) {
        QVScriptType* type = module->types[index];
        // Entries resolved earlier are kept, so a further attempt after a failure continues at the
        // first unresolved entry and does not replace a type that is already owned.
        if (type->typeinfo != nullptr) continue;
        QVTypeInfoRef result = nullptr;
        bool done = true;
        switch (type->kind) {
        case kQVScriptTypeKindDefined:
            done
                = ResolveDefinedType(module, reinterpret_cast<QVScriptDefinedType*>(type), &result);
            if (!done && !QVErrorIsPending()) return QVScriptThrowMalformed(module);
            break;
        case kQVScriptTypeKindForeign:
            done
                = ResolveForeignType(module, reinterpret_cast<QVScriptForeignType*>(type), &result);
            break;
        case kQVScriptTypeKindOptional: {
            QVTypeInfoRef base
                = QVScriptTypeOf(module, reinterpret_cast<QVScriptOptionalType*>(type)->type);
            done = base != nullptr && QVOptionalTypeInfoCreate(base, &result);
            break;
        }
        case kQVScriptTypeKindHandler:
        case kQVScriptTypeKindForeignHandler:
            done = ResolveHandlerType(module, reinterpret_cast<QVScriptHandlerType*>(type),
                type->kind == kQVScriptTypeKindForeignHandler, &result);
            break;
        case kQVScriptTypeKindRecord:
            done = ResolveRecordType(module, reinterpret_cast<QVScriptRecordType*>(type), &result);
            break;
        default:
            // Continues the outer loop and not just the switch, so an entry of an unknown kind
            // keeps a null typeinfo.
            continue;
        }
        // The helpers may fail without raising an error, as the optional case does when its base
        // type is missing. This makes sure that the failure always comes with a message.
        if (!done) return QVErrorIsPending() ? false : QVScriptThrowMalformed(module);
        type->typeinfo = result;
    }
    return true;
}

// The order of the steps matters. Indexes are checked before any is followed, dependencies come
// before the imports that point into them, imports before the types that may come from another
// module, and types before the handler check. The final validation sees the module with all of
// that in place.
bool MakeUsable(QVScriptModuleRef module)
{
    if (!IndexesValid(module)) return QVScriptThrowMalformed(module);
    for (uint32_t index = 0; index < module->dependency_count; index++) {
        QVScriptDependency& record = module->dependencies[index];
        QVScriptModuleRef dependency;
        if (!QVScriptLookupModule(record.name, &dependency))
            return QVScriptThrowGenericS(
                "%{name} not usable - dependent module not found %{dependency}", "name",
                module->name, "dependency", record.name, nullptr);
        // Importing from a widget module is refused before anything is done to it, so the attempt
        // does not make the widget usable as a side effect.
        if (dependency->module_kind == kQVScriptModuleKindWidget)
            return QVScriptThrowGenericS(
                "%{name} not usable - depends on widget module %{dependency}", "name", module->name,
                "dependency", record.name, nullptr);
        // Goes down the dependency graph first, depth by depth. A loop in the graph comes back to
        // a module still flagged as being made usable and ends there with an error.
        if (!QVScriptEnsureModuleIsUsable(dependency)) return false;
        if (!ResolveImports(module, index, dependency)) return false;
        // The null tests here and for record.module make a second attempt harmless: what an
        // earlier, failed attempt already obtained is kept, and no second instance or extra
        // reference is taken.
        if (record.instance == nullptr && !QVScriptInstantiateModule(dependency, &record.instance))
            return false;
        if (record.module == nullptr) record.module = QVScriptRetainModule(dependency);
    }
    // The hook runs once the dependencies are instantiated and before ResolveTypes calls the first
    // foreign type constructor.
    if (module->initialize != nullptr && !module->initialize()) return false;
    if (!ResolveTypes(module)) return false;
    if (!HandlerTypesValid(module)) return QVScriptThrowMalformed(module);
    return QVScriptValidateModule(module);
}

} // namespace

bool QVScriptEnsureModuleIsUsable(QVScriptModuleRef module)
{
    if ((module->flags & kQVScriptModuleFlagUsable) != 0) return true;
    // Meeting this flag means the call came from within the module's own resolution. If A needs B
    // and B needs A, making A usable starts B, which asks for A again and is stopped here instead
    // of recursing without end.
    if ((module->flags & kQVScriptModuleFlagBeingMadeUsable) != 0)
        return ThrowGeneric("cyclic module dependency");
    module->flags |= kQVScriptModuleFlagBeingMadeUsable;
    bool done = MakeUsable(module);
    // The mark is cleared on failure too, so a later call tries again and does not report a cycle
    // that is not there. The cast brings the complement, computed as int, back to the width of the
    // flags.
    module->flags &= static_cast<uint8_t>(~kQVScriptModuleFlagBeingMadeUsable);
    if (done) module->flags |= kQVScriptModuleFlagUsable;
    return done;
}

// --- built-in modules and start-up -------------------------------------------------------

void QVScriptRegisterBuiltinModule(QVScriptBuiltinModuleDescriptor* descriptor)
{
    if (descriptor->next != nullptr) return;
    // New descriptors go to the front, so walks over s_builtins run from the last registered to
    // the first. The list is read once, so a descriptor added after that waits until the state is
    // set back to Unread.
    descriptor->next = s_builtins;
    s_builtins = descriptor;
}

bool QVScriptEnsureBuiltinModules(void)
{
    return EnsureBuiltinModules();
}

// False has two meanings: the built-in modules could not be read, or the callback asked to stop. A
// caller that needs to tell them apart must keep that in its context.
bool QVScriptForEachBuiltinModule(
    bool (*callback)(void* context, QVScriptModuleRef module), void* context)
{
    if (!EnsureBuiltinModules()) return false;
    for (QVScriptBuiltinModuleDescriptor* descriptor = s_builtins; descriptor != nullptr;
         descriptor = descriptor->next)
        if (descriptor->module != nullptr && !callback(context, descriptor->module)) return false;
    return true;
}

namespace {

// The kind of module an image holds, read from its first bytes: the format
// tag and version, then the kind as the record's first number.
uint32_t ImageModuleKind(const QVScriptBuiltinModuleDescriptor& descriptor)
{
    const uint8_t* bytes = descriptor.image;
    uint32_t kind = 0;
    // Decodes a number stored seven bits to a byte, lowest bits first, where a set top bit means
    // that more follows. The byte 0x02 gives 2; 0x85 0x01 gives 5 + (1 << 7) = 133. The shift
    // limit allows at most five bytes, and an image with nothing after the header gives 0.
    for (uint32_t offset = 4, shift = 0; offset < descriptor.image_length && shift < 32;
         offset++, shift += 7) {
        kind |= uint32_t(bytes[offset] & 0x7F) << shift;
        if ((bytes[offset] & 0x80) == 0) break;
    }
    return kind;
}

} // namespace

bool QVScriptForEachBuiltinLibraryOrWidget(
    bool (*callback)(void* context, QVScriptModuleRef module), void* context)
{
    bool any = false;
    for (QVScriptBuiltinModuleDescriptor* descriptor = s_builtins; descriptor != nullptr;
         descriptor = descriptor->next) {
        // The kind is taken from the raw image, so a program whose built-in modules include no
        // library or widget gets its answer without having them all read and made usable.
        const uint32_t kind = ImageModuleKind(*descriptor);
        any = any || kind == kQVScriptModuleKindLibrary || kind == kQVScriptModuleKindWidget;
    }
    if (!any) return true;
    if (!EnsureBuiltinModules()) return false;
    for (QVScriptBuiltinModuleDescriptor* descriptor = s_builtins; descriptor != nullptr;
         descriptor = descriptor->next) {
        QVScriptModuleRef module = descriptor->module;
        // The first pass only showed that one such module exists, so each module is tested again
        // here, now by its own record.
        if (module == nullptr
            || (!QVScriptIsModuleALibrary(module) && !QVScriptIsModuleAWidget(module)))
            continue;
        if (!callback(context, module)) return false;
    }
    return true;
}

namespace {

bool ReadBuiltinModules()
{
    // Works in two passes. All modules are put into the global chain first, so that in the second
    // pass a module finds its dependencies whatever the order of registration.
    for (QVScriptBuiltinModuleDescriptor* descriptor = s_builtins; descriptor != nullptr;
         descriptor = descriptor->next) {
        QVStreamRef stream;
        if (!QVMemoryInputStreamCreate(descriptor->image, descriptor->image_length, &stream))
            return false;
        // The descriptor holds the reference that comes with the new module until QVScriptFinalize
        // gives it up.
        bool done = QVScriptCreateModuleFromStream(stream, &descriptor->module);
        QVValueRelease(stream);
        if (!done) return false;
        // The hooks and the table are not in the image, so they are copied from the descriptor.
        // This has to happen before the second pass, since MakeUsable calls initialize and
        // ResolveForeignType reads the table.
        descriptor->module->initialize = descriptor->initialize;
        descriptor->module->finalize = descriptor->finalize;
        descriptor->module->builtin_foreign_table = descriptor->foreign_table;
    }
    for (QVScriptBuiltinModuleDescriptor* descriptor = s_builtins; descriptor != nullptr;
         descriptor = descriptor->next)
        if (!QVScriptEnsureModuleIsUsable(descriptor->module)) return false;
    return true;
}

} // namespace

bool QVScriptInitialize(void)
{
    if (!QVScriptCreateErrorTypes()) return false;
    QVScriptInstallForeignHandlers();
    // Only the state is set here. The images themselves are read on the first call that needs
    // them.
    s_builtinsState = BuiltinsState::Unread;
    return true;
}

void QVScriptFinalize(void)
{
    // The modules go first because their destruction may still call the release entry of the
    // foreign services, which are taken away further down. A module that is held elsewhere, say as
    // a dependency, lives on until that reference goes.
    for (QVScriptBuiltinModuleDescriptor* descriptor = s_builtins; descriptor != nullptr;
         descriptor = descriptor->next) {
        QVScriptReleaseModule(descriptor->module);
        descriptor->module = nullptr;
    }
    // With the module pointers cleared and the state back at Unread, the registered descriptors
    // can be read afresh after another start.
    s_builtinsState = BuiltinsState::Unread;
    QVScriptReleaseErrorTypes();
    QVScriptReleaseFramePool();
    QVScriptSetForeignServices(nullptr);
    QVForeignFinalizeLibraries();
}

// --- queries ----------------------------------------------------------------------------

bool QVScriptGetNameOfModule(QVScriptModuleRef module, QVNameRef* r_name)
{
    *r_name = QVValueRetain(module->name);
    return true;
}

bool QVScriptIsModuleALibrary(QVScriptModuleRef module)
{
    return module->module_kind == kQVScriptModuleKindLibrary;
}

bool QVScriptIsModuleAWidget(QVScriptModuleRef module)
{
    return module->module_kind == kQVScriptModuleKindWidget;
}

bool QVScriptIsModuleUsable(QVScriptModuleRef module)
{
    // The flag is set only after MakeUsable has succeeded. The lookup and query functions below
    // depend on it, because the indexes they follow were checked on the way.
    return (module->flags & kQVScriptModuleFlagUsable) != 0;
}

namespace {

bool ListNames(QVScriptModuleRef module, QVScriptDefinitionKind kind, QVProperListRef* r_names)
{
    QVProperListRef names;
    if (!QVProperListCreateMutable(&names)) return false;
    // Names come in the order of the export table. The kind is that of the export itself, so a
    // re-exported definition, which is external here, is not listed under the kind it leads to,
    // and foreign handlers do not appear among the handlers.
    for (uint32_t index = 0; index < module->exported_definition_count; index++) {
        const QVScriptExport& entry = module->exported_definitions[index];
        if (entry.index >= module->definition_count
            || module->definitions[entry.index]->kind != kind)
            continue;
        if (!QVProperListPushElementOntoBack(names, entry.name)) {
            // The half-filled list is given up on failure, so the caller's result is not set to a
            // partial one.
            QVValueRelease(names);
            return false;
        }
    }
    return QVProperListCopyAndRelease(names, r_names);
}

// The result is borrowed from the module's type table, and null for a definition that is neither
// kind of handler.
QVTypeInfoRef HandlerTypeOf(QVScriptModuleRef module, QVScriptDefinition* definition)
{
    if (definition->kind == kQVScriptDefinitionKindHandler)
        return QVScriptTypeOf(
            module, reinterpret_cast<QVScriptHandlerDefinition*>(definition)->type);
    if (definition->kind == kQVScriptDefinitionKindForeignHandler)
        return QVScriptTypeOf(
            module, reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition)->type);
    return nullptr;
}

// The type a property accessor reads or writes: a variable's type, or the
// handler's return type (getter) or first parameter type (setter).
QVTypeInfoRef AccessorType(QVScriptModuleRef module, uint32_t accessor, bool setter)
{
    // Zero means that the property has no such accessor, and the rest count from one, so accessor
    // 3 is definitions[2].
    if (accessor == 0 || accessor > module->definition_count) return nullptr;
    QVScriptModuleRef owner;
    QVScriptDefinition* definition;
    // The accessor may be imported. Its type index then counts in the type table of the module
    // that defines it, so the lookups below use owner and not module.
    QVScriptResolveDefinition(module, module->definitions[accessor - 1], &owner, &definition);
    if (definition == nullptr) return nullptr;
    if (definition->kind == kQVScriptDefinitionKindVariable)
        return QVScriptTypeOf(
            owner, reinterpret_cast<QVScriptVariableDefinition*>(definition)->type);
    QVTypeInfoRef handler = HandlerTypeOf(owner, definition);
    if (handler == nullptr) return nullptr;
    QVResolvedTypeInfo resolved;
    if (!QVTypeInfoResolve(handler, &resolved)) return nullptr;
    if (!setter) return QVHandlerTypeInfoGetReturnType(resolved.type);
    // A setter that takes no parameters has no type to report and gives null, as a missing setter
    // does.
    return QVHandlerTypeInfoGetParameterCount(resolved.type) != 0
        ? QVHandlerTypeInfoGetParameterType(resolved.type, 0)
        : nullptr;
}

} // namespace

bool QVScriptListConstantNamesOfModule(QVScriptModuleRef module, QVProperListRef* r_names)
{
    return ListNames(module, kQVScriptDefinitionKindConstant, r_names);
}

bool QVScriptListHandlerNamesOfModule(QVScriptModuleRef module, QVProperListRef* r_names)
{
    return ListNames(module, kQVScriptDefinitionKindHandler, r_names);
}

bool QVScriptListPropertyNamesOfModule(QVScriptModuleRef module, QVProperListRef* r_names)
{
    return ListNames(module, kQVScriptDefinitionKindProperty, r_names);
}

bool QVScriptListEventNamesOfModule(QVScriptModuleRef module, QVProperListRef* r_names)
{
    return ListNames(module, kQVScriptDefinitionKindEvent, r_names);
}

bool QVScriptListDependenciesOfModule(QVScriptModuleRef module, QVProperListRef* r_names)
{
    QVProperListRef names;
    if (!QVProperListCreateMutable(&names)) return false;
    // Uses only the stored records, so the names can be listed before the module is usable or its
    // dependencies are loaded.
    for (uint32_t index = 0; index < module->dependency_count; index++) {
        if (!QVProperListPushElementOntoBack(names, module->dependencies[index].name)) {
            QVValueRelease(names);
            return false;
        }
    }
    return QVProperListCopyAndRelease(names, r_names);
}

bool QVScriptLookupConstantInModule(QVScriptModuleRef module, QVNameRef name, QVValueRef* r_value)
{
    // An unusable module and an unknown name both give false with no error raised here. The value
    // index followed below is known to be in range because the module is usable.
    if (!QVScriptIsModuleUsable(module)) return false;
    QVScriptDefinition* definition
        = QVScriptLookupExport(module, name, kQVScriptDefinitionKindConstant);
    if (definition == nullptr) return false;
    *r_value = QVValueRetain(
        module->values[reinterpret_cast<QVScriptConstantDefinition*>(definition)->value]);
    return true;
}

bool QVScriptQueryPropertyOfModule(QVScriptModuleRef module, QVNameRef name,
    QVTypeInfoRef* r_getter_type, QVTypeInfoRef* r_setter_type)
{
    if (!QVScriptIsModuleUsable(module)) return false;
    auto property = reinterpret_cast<QVScriptPropertyDefinition*>(
        QVScriptLookupExport(module, name, kQVScriptDefinitionKindProperty));
    if (property == nullptr) return false;
    // Either type may be null, as the setter's is for a property that has just a getter. The call
    // still succeeds, and the caller owns whichever types are not null.
    QVTypeInfoRef getter = AccessorType(module, property->getter, false);
    QVTypeInfoRef setter = AccessorType(module, property->setter, true);
    *r_getter_type = getter != nullptr ? QVValueRetain(getter) : nullptr;
    *r_setter_type = setter != nullptr ? QVValueRetain(setter) : nullptr;
    return true;
}

bool QVScriptQueryEventOfModule(QVScriptModuleRef module, QVNameRef name, QVTypeInfoRef* r_type)
{
    if (!QVScriptIsModuleUsable(module)) return false;
    // The cast comes before the null test, which works because casting a null pointer leaves it
    // null. The lookup has already matched the kind, so the record behind it is an event.
    auto event = reinterpret_cast<QVScriptEventDefinition*>(
        QVScriptLookupExport(module, name, kQVScriptDefinitionKindEvent));
    if (event == nullptr) return false;
    *r_type = QVValueRetain(QVScriptTypeOf(module, event->type));
    return true;
}

bool QVScriptQueryHandlerSignatureOfModule(
    QVScriptModuleRef module, QVNameRef name, QVTypeInfoRef* r_signature)
{
    if (!QVScriptIsModuleUsable(module)) return false;
    // Looks for plain handlers only, so an exported foreign handler is not found.
    // HandlerTypesValid has made sure that the type of the one found is there and leads to a
    // handler type.
    QVScriptDefinition* handler
        = QVScriptLookupExport(module, name, kQVScriptDefinitionKindHandler);
    if (handler == nullptr) return false;
    *r_signature = QVValueRetain(HandlerTypeOf(module, handler));
    return true;
}

bool QVScriptListHandlerParameterNamesOfModule(
    QVScriptModuleRef module, QVNameRef name, QVProperListRef* r_names)
{
    if (!QVScriptIsModuleUsable(module)) return false;
    auto handler = reinterpret_cast<QVScriptHandlerDefinition*>(
        QVScriptLookupExport(module, name, kQVScriptDefinitionKindHandler));
    if (handler == nullptr) return false;
    QVScriptType* record = module->types[handler->type];
    // Parameter names are stored only with a handler type entry. If the handler's entry is a
    // defined type that leads to a handler type, there is no list to read here and the names come
    // out empty.
    const QVScriptHandlerType* signature = record->kind == kQVScriptTypeKindHandler
        ? reinterpret_cast<const QVScriptHandlerType*>(record)
        : nullptr;
    QVResolvedTypeInfo resolved;
    if (!QVTypeInfoResolve(record->typeinfo, &resolved)) return false;
    // The count comes from the resolved type and not from the names, so the list always has one
    // element for each parameter. With 3 parameters and 2 stored names, it holds the two names and
    // then an empty one.
    uint32_t count = QVHandlerTypeInfoGetParameterCount(resolved.type);
    QVProperListRef names;
    if (!QVProperListCreateMutable(&names)) return false;
    for (uint32_t index = 0; index < count; index++) {
        QVNameRef parameter = signature != nullptr && index < signature->parameter_name_count
            ? signature->parameter_names[index]
            : kQVEmptyName;
        if (!QVProperListPushElementOntoBack(names, parameter)) {
            QVValueRelease(names);
            return false;
        }
    }
    return QVProperListCopyAndRelease(names, r_names);
}
