// The machine's run-time error types and the raises that fill them, the
// built-in module's handlers and foreign table, and the interface text of a
// module's public definitions.

#include "QVScriptInternal.h"

#include "QVError.h"
#include "QVForeign.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVStream.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

// --- error types ---------------------------------------------------------------

namespace {

// One row per error type, held as plain C strings. The names and strings the machine uses are made
// from them only when QVScriptCreateErrorTypes runs.
struct ErrorTypeRow {
    const char* name;
    // Each %{key} in a template is named after a key that the raises below pass to QV_RAISE, so
    // renaming one means renaming the other.
    const char* message_template;
};

// In the order of QVScriptErrorType, which is the order they are made in.
const ErrorTypeRow kErrorTypeRows[kQVScriptErrorTypeCount] = {
    { "tarnwick.lang.VariableUsedBeforeAssignedError",
        "Variables must be assigned before being used - variable %{variable} in "
        "%{module}.%{handler}" },
    { "tarnwick.lang.ReturnValueTypeError",
        "Value is not of correct type for return - expected type %{type} when returning from "
        "%{module}.%{handler}" },
    { "tarnwick.lang.VariableValueTypeError",
        "Value is not of correct type for assignment to variable - expected type %{type} for "
        "assigning to variable %{variable} in %{module}.%{handler}" },
    { "tarnwick.lang.ArgumentValueTypeError",
        "Value is not of correct type for passing as argument - expected type %{type} for "
        "passing to parameter %{parameter} of %{module}.%{handler}" },
    { "tarnwick.lang.NotABooleanValueError", "Value is not a boolean" },
    { "tarnwick.lang.NotAStringValueError", "Value is not a string" },
    { "tarnwick.lang.WrongNumberOfArgumentsError",
        "Wrong number of arguments passed to handler %{module}.%{handler}" },
    { "tarnwick.lang.ForeignHandlerBindingError",
        "Unable to bind foreign handler %{module}.%{handler}" },
    { "tarnwick.lang.PolymorphicHandlerBindingError", "Unable to bind appropriate handler" },
    { "tarnwick.lang.NoMatchingHandlerError",
        "No matching handler for arguments with types (%{types}) - possible handlers "
        "(%{handlers})" },
    { "tarnwick.lang.CannotSetReadOnlyPropertyError",
        "Cannot set read-only property %{module}.%{property}" },
    { "tarnwick.lang.PropertyUsedBeforeAssignedError",
        "Properties must be set before begin used - property %{module}.%{property}" },
    { "tarnwick.lang.PropertyValueTypeError",
        "Value is not of correct type for setting property - expected type %{type} for setting "
        "property %{module}.%{property}" },
    { "tarnwick.lang.NotAHandlerValueError", "Value is not a handler" },
    { "tarnwick.lang.HandlerNotFoundError", "No handler %{handler} in module %{module}" },
    { "tarnwick.lang.PropertyNotFoundError", "No property %{property} in module %{module}" },
};

// Indexed by QVScriptErrorType, in step with kErrorTypeRows. A slot is null until
// QVScriptCreateErrorTypes fills it and null again after QVScriptReleaseErrorTypes, so the raises
// have a type to use only between those two calls.
QVTypeInfoRef g_errorTypes[kQVScriptErrorTypeCount];

} // namespace

// Can be called again at any time, because slots already filled are skipped. A failure part way
// keeps the types made so far: if row 5 fails, rows 0 to 4 stay, and the next call resumes at row
// 5 instead of making the earlier ones twice.
bool QVScriptCreateErrorTypes(void)
{
    for (uint32_t index = 0; index < kQVScriptErrorTypeCount; index++) {
        if (g_errorTypes[index] != nullptr) continue;
        if (!QVNamedErrorTypeInfoCreate(QVNAME(kErrorTypeRows[index].name), QVNAME("runtime"),
                QVSTR(kErrorTypeRows[index].message_template), &g_errorTypes[index]))
            return false;
    }
    return true;
}

void QVScriptReleaseErrorTypes(void)
{
    for (QVTypeInfoRef& type : g_errorTypes) {
        if (type == nullptr) continue;
        // The unbind needs a live type, so it comes before the release that gives up this table's
        // reference.
        QVNamedTypeInfoUnbind(type);
        QVValueRelease(type);
        // A cleared slot is what lets a later QVScriptCreateErrorTypes make the type again.
        type = nullptr;
    }
}

// A value at or past the count gives null instead of a read beyond the table. Null also comes back
// for a valid error whose type has not been made.
QVTypeInfoRef QVScriptGetErrorType(QVScriptErrorType error)
{
    return error < kQVScriptErrorTypeCount ? g_errorTypes[error] : nullptr;
}

// Pastes the short name onto kQVScriptError to pick the slot, so PropertyNotFound reads
// g_errorTypes[kQVScriptErrorPropertyNotFound]. The rest must be pairs of a C string key and a
// value, and the macro adds the nullptr that ends the list. The arguments are variadic, so the
// compiler does not check that the pairs are complete. The result of the throw is handed straight
// back as the raise's own result.
#define QV_RAISE(error, ...)                                                                       \
    QVErrorCreateAndThrow(g_errorTypes[kQVScriptError##error], __VA_ARGS__, nullptr)

bool QVScriptThrowPropertyNotFound(QVNameRef module, QVNameRef property)
{
    return QV_RAISE(PropertyNotFound, "module", module, "property", property);
}

bool QVScriptThrowHandlerNotFound(QVNameRef module, QVNameRef handler)
{
    return QV_RAISE(HandlerNotFound, "module", module, "handler", handler);
}

bool QVScriptThrowPropertyUsedBeforeAssigned(QVNameRef module, QVNameRef property)
{
    return QV_RAISE(PropertyUsedBeforeAssigned, "module", module, "property", property);
}

bool QVScriptThrowCannotSetReadOnlyProperty(QVNameRef module, QVNameRef property)
{
    return QV_RAISE(CannotSetReadOnlyProperty, "module", module, "property", property);
}

// The value is passed along with the rest although the message template has no %{value}. The other
// raises for a wrong type do the same.
bool QVScriptThrowPropertyValueTypeError(
    QVNameRef module, QVNameRef property, QVTypeInfoRef type, QVValueRef value)
{
    return QV_RAISE(
        PropertyValueType, "module", module, "property", property, "type", type, "value", value);
}

bool QVScriptThrowWrongNumberOfArguments(QVNameRef module, QVNameRef handler)
{
    return QV_RAISE(WrongNumberOfArguments, "module", module, "handler", handler);
}

bool QVScriptThrowArgumentValueTypeError(
    QVNameRef module, QVNameRef handler, QVNameRef parameter, QVTypeInfoRef type, QVValueRef value)
{
    return QV_RAISE(ArgumentValueType, "module", module, "handler", handler, "parameter", parameter,
        "type", type, "value", value);
}

bool QVScriptThrowReturnValueTypeError(
    QVNameRef module, QVNameRef handler, QVTypeInfoRef type, QVValueRef value)
{
    return QV_RAISE(
        ReturnValueType, "module", module, "handler", handler, "type", type, "value", value);
}

bool QVScriptThrowNotAHandlerValue(QVValueRef value)
{
    return QV_RAISE(NotAHandlerValue, "value", value);
}

bool QVScriptThrowNotAStringValue(QVValueRef value)
{
    return QV_RAISE(NotAStringValue, "value", value);
}

bool QVScriptThrowNotABooleanValue(QVValueRef value)
{
    return QV_RAISE(NotABooleanValue, "value", value);
}

bool QVScriptThrowGlobalVariableUsedBeforeAssigned(QVNameRef module, QVNameRef variable)
{
    return QV_RAISE(VariableUsedBeforeAssigned, "module", module, "variable", variable);
}

bool QVScriptThrowGlobalVariableValueTypeError(
    QVNameRef module, QVNameRef variable, QVTypeInfoRef type, QVValueRef value)
{
    return QV_RAISE(
        VariableValueType, "module", module, "variable", variable, "type", type, "value", value);
}

// Shares its error type with the global form above and adds the name of the handler the variable
// belongs to.
bool QVScriptThrowLocalVariableUsedBeforeAssigned(
    QVNameRef module, QVNameRef handler, QVNameRef variable)
{
    return QV_RAISE(
        VariableUsedBeforeAssigned, "module", module, "handler", handler, "variable", variable);
}

bool QVScriptThrowLocalVariableValueTypeError(
    QVNameRef module, QVNameRef handler, QVNameRef variable, QVTypeInfoRef type, QVValueRef value)
{
    return QV_RAISE(VariableValueType, "module", module, "handler", handler, "variable", variable,
        "type", type, "value", value);
}

// Takes both lists as text already put together by the caller. The template only sets each inside
// parentheses.
bool QVScriptThrowNoMatchingHandler(QVStringRef handlers, QVStringRef types)
{
    return QV_RAISE(NoMatchingHandler, "handlers", handlers, "types", types);
}

bool QVScriptThrowForeignHandlerBinding(QVNameRef module, QVNameRef handler)
{
    return QV_RAISE(ForeignHandlerBinding, "module", module, "handler", handler);
}

// --- the built-in module's handlers ------------------------------------------------

bool QVScriptBuiltinRepeatCounted(uint32_t* x_count)
{
    // Testing for zero before the decrement keeps the unsigned count from wrapping round. A count
    // of 3 gives true three times, leaving 2, 1 and 0, then false with the count still 0.
    if (*x_count == 0) return false;
    *x_count -= 1;
    return true;
}

// The limit is included: from 1 to 3 by 1 the body runs for 1, 2 and 3, and 4 ends the loop. If
// either number is NaN the comparison is false, so the loop ends.
bool QVScriptBuiltinRepeatUpToCondition(double counter, double limit)
{
    return counter <= limit;
}

double QVScriptBuiltinRepeatUpToIterate(double counter, double step)
{
    return counter + step;
}

bool QVScriptBuiltinRepeatDownToCondition(double counter, double limit)
{
    return counter >= limit;
}

// The step is added here just as when counting up, so a downward loop carries a negative step: a
// counter of 10 with a step of -2 becomes 8.
double QVScriptBuiltinRepeatDownToIterate(double counter, double step)
{
    return counter + step;
}

void QVScriptBuiltinThrow(QVStringRef reason)
{
    QVErrorThrowGeneric(reason);
}

// --- the built-in foreign table ------------------------------------------------------

namespace {

// The parameter is the address of the type variable, not the type, so the variable is read when
// the entry is called and may be set after this table is built. The reference written to the
// result is retained, so whoever receives it has one to release.
template<QVTypeInfoRef* type> void TypeEntry(void* result, void**)
{
    *static_cast<QVTypeInfoRef*>(result) = QVValueRetain(*type);
}

// Arguments are pointers to their storage; an inout argument's storage holds
// the address of the value's own storage.
void RepeatCountedEntry(void* result, void** arguments)
{
    *static_cast<bool*>(result)
        = QVScriptBuiltinRepeatCounted(*static_cast<uint32_t**>(arguments[0]));
}

// Neither the index nor the stored type is checked. The caller must supply at least index + 1
// arguments, with a double in the storage this one points to.
double DoubleArgument(void** arguments, int index)
{
    return *static_cast<double*>(arguments[index]);
}

// Argument 0 is the counter and argument 1 the limit. The result storage must be a C++ bool, not a
// boolean value object.
void RepeatUpToConditionEntry(void* result, void** arguments)
{
    *static_cast<bool*>(result) = QVScriptBuiltinRepeatUpToCondition(
        DoubleArgument(arguments, 0), DoubleArgument(arguments, 1));
}

void RepeatUpToIterateEntry(void* result, void** arguments)
{
    *static_cast<double*>(result) = QVScriptBuiltinRepeatUpToIterate(
        DoubleArgument(arguments, 0), DoubleArgument(arguments, 1));
}

void RepeatDownToConditionEntry(void* result, void** arguments)
{
    *static_cast<bool*>(result) = QVScriptBuiltinRepeatDownToCondition(
        DoubleArgument(arguments, 0), DoubleArgument(arguments, 1));
}

void RepeatDownToIterateEntry(void* result, void** arguments)
{
    *static_cast<double*>(result) = QVScriptBuiltinRepeatDownToIterate(
        DoubleArgument(arguments, 0), DoubleArgument(arguments, 1));
}

// The handler returns nothing, so the result pointer is ignored. The reason is only borrowed from
// the argument's storage and is neither retained nor released here.
void ThrowEntry(void*, void** arguments)
{
    QVScriptBuiltinThrow(*static_cast<QVStringRef*>(arguments[0]));
}

} // namespace

// Entries carry no names, so position alone tells them apart: first the type entries, then the
// handlers. Adding or moving one shifts the position of those after it. The closing nullptr must
// stay last, because the count below leaves out exactly one element.
const QVScriptForeignTableEntry kQVScriptBuiltinForeignTable[] = {
    TypeEntry<&kQVAnyTypeInfo>,
    TypeEntry<&kQVNullTypeInfo>,
    TypeEntry<&kQVBooleanTypeInfo>,
    TypeEntry<&kQVNumberTypeInfo>,
    TypeEntry<&kQVStringTypeInfo>,
    TypeEntry<&kQVDataTypeInfo>,
    TypeEntry<&kQVArrayTypeInfo>,
    TypeEntry<&kQVProperListTypeInfo>,
    TypeEntry<&kQVBoolTypeInfo>,
    TypeEntry<&kQVSIntTypeInfo>,
    TypeEntry<&kQVUIntTypeInfo>,
    TypeEntry<&kQVFloatTypeInfo>,
    TypeEntry<&kQVDoubleTypeInfo>,
    TypeEntry<&kQVPointerTypeInfo>,
    RepeatCountedEntry,
    RepeatUpToConditionEntry,
    RepeatUpToIterateEntry,
    RepeatDownToConditionEntry,
    RepeatDownToIterateEntry,
    ThrowEntry,
    nullptr,
};
// RepeatCountedEntry has internal linkage, so its name cannot be used from another source file.
// This constant holds its address as a plain pointer.
void* const g_qvScriptRepeatCountedEntry = reinterpret_cast<void*>(RepeatCountedEntry);

// Follows the array's size, less the closing nullptr: 21 elements give a count of 20.
const uint32_t kQVScriptBuiltinForeignTableCount
    = sizeof kQVScriptBuiltinForeignTable / sizeof kQVScriptBuiltinForeignTable[0] - 1;

// --- the interface text -------------------------------------------------------------

namespace {

// Builds a module's interface text line by line. Write walks the module, TypeDefinition and
// SignatureLine shape one definition, TypeText and Signature turn type entries into strings by
// calling each other, and all output leaves through Line. The methods return false at a failure,
// and text already sent to the stream is not taken back. Strings handed out through r_text belong
// to the caller, who must release them.
class InterfaceWriter {
public:
    // Keeps both references without retaining them, so the module and the stream must outlive the
    // writer.
    InterfaceWriter(QVScriptModuleRef module, QVStreamRef stream)
        : m_module(module)
        , m_stream(stream)
    {
    }

    bool Line(uint32_t level, QVStringRef text)
    {
        static const char spaces[] = "          ";
        // Two spaces a level, capped at 10 because that is how many the literal above holds. Level
        // 2 gives 4 and level 6 still gives 10; raising the cap without lengthening the literal
        // would read past its end.
        uint32_t width = level * 2 > 10 ? 10 : level * 2;
        char* bytes;
        uint32_t length;
        if (!QVStringConvertToUTF8(text, &bytes, &length)) return false;
        bool done = QVStreamWrite(m_stream, spaces, width) && QVStreamWrite(m_stream, bytes, length)
            && QVStreamWrite(m_stream, "\n", 1);
        // The converted bytes are owned here and are freed whether or not the writes succeeded.
        QVMemoryDeallocate(bytes);
        return done;
    }

    // The format holds one %@ for each value given; second stays null for formats with only one.
    // The text made here is released after the write, even when that fails.
    bool Format(uint32_t level, const char* format, QVValueRef first, QVValueRef second = nullptr)
    {
        QVStringRef text;
        if (!QVStringFormat(&text, format, first, second)) return false;
        bool done = Line(level, text);
        QVValueRelease(text);
        return done;
    }

    // The text of the type entry; a new string.
    bool TypeText(uint32_t index, QVStringRef* r_text)
    {
        // An index outside the type table yields the empty string and counts as success. It is
        // handed out through QVStringCopy like the other fixed texts, so callers release every
        // result in the same way.
        if (index >= m_module->type_count) return QVStringCopy(kQVEmptyString, r_text);
        QVScriptType* type = m_module->types[index];
        switch (type->kind) {
        case kQVScriptTypeKindDefined: {
            // A defined type refers to a definition by index, and the text is that definition's
            // name, not its contents. An index beyond the definitions leaves the name empty.
            uint32_t target = reinterpret_cast<QVScriptDefinedType*>(type)->index;
            QVNameRef name = kQVEmptyName;
            if (target < m_module->definition_count) {
                QVScriptDefinition* definition = m_module->definitions[target];
                // An imported definition has its name in a separate table, reached by the index
                // inside the definition. If target 7 is external with index 2, the name is
                // imported_definitions[2].name; otherwise it is definition_names[7].
                name = definition->kind == kQVScriptDefinitionKindExternal
                    ? m_module
                          ->imported_definitions
                              [reinterpret_cast<QVScriptExternalDefinition*>(definition)->index]
                          .name
                    : m_module->definition_names[target];
            }
            // A type named undefined, in any letter case, is written as the word nothing.
            if (QVStringIsEqualToCString(
                    QVNameGetString(name), "undefined", kQVStringCompareCaseless))
                return QVStringCopy(QVSTR("nothing"), r_text);
            return QVStringCopy(QVNameGetString(name), r_text);
        }
        case kQVScriptTypeKindOptional: {
            QVStringRef base;
            // Recurses for the type underneath, so an optional over a type named String reads
            // "optional String". The inner text is released once it has been copied into the
            // result.
            if (!TypeText(reinterpret_cast<QVScriptOptionalType*>(type)->type, &base)) return false;
            bool done = QVStringFormat(r_text, "optional %@", base);
            QVValueRelease(base);
            return done;
        }
        case kQVScriptTypeKindHandler:
        // Both handler kinds are read through the same QVScriptHandlerType layout. A handler type
        // used as a parameter therefore has its whole signature written inside the outer one.
        case kQVScriptTypeKindForeignHandler:
            return Signature(reinterpret_cast<QVScriptHandlerType*>(type), r_text);
        case kQVScriptTypeKindForeign:
            return QVStringCopy(QVSTR("foreign"), r_text);
        // Covers records used in place and kinds not handled above. Record fields are spelled out
        // only by TypeDefinition, for a type definition that is itself exported.
        default:
            return QVStringCopy(QVSTR("record"), r_text);
        }
    }

    // Gathers the text in a mutable string and hands out a copy. One in parameter x of type
    // Integer with no return value gives "(in x as Integer) returns nothing". The done flag
    // carries the first failure past the remaining steps to the releases at the end.
    bool Signature(const QVScriptHandlerType* type, QVStringRef* r_text)
    {
        QVStringRef text;
        if (!QVStringCreateMutable(0, &text)) return false;
        bool done = QVStringAppendFormat(text, "(");
        for (uint32_t index = 0; done && index < type->parameter_count; index++) {
            // The order must match the numeric values of the parameter modes, as the mode is used
            // directly as the index. A mode of 4 or more is written as "in".
            static const char* const modes[] = { "in", "out", "inout", "variadic" };
            uint32_t mode = type->parameters[index].mode;
            QVStringRef parameter_type;
            done = TypeText(type->parameters[index].type, &parameter_type);
            if (!done) break;
            // A handler type may hold fewer names than parameters. Those beyond the names get the
            // empty name instead of a read past the array.
            QVNameRef name
                = index < type->parameter_name_count ? type->parameter_names[index] : kQVEmptyName;
            done = QVStringAppendFormat(text, index == 0 ? "%s %@ as %@" : ", %s %@ as %@",
                mode < 4 ? modes[mode] : "in", name, parameter_type);
            QVValueRelease(parameter_type);
        }
        // Starts as null because TypeText is skipped when a parameter has failed, and the release
        // below runs on that path too.
        QVStringRef result = nullptr;
        done = done && TypeText(type->return_type, &result);
        if (done) {
            // Compared without regard to case, so a return type spelled Nothing still comes out in
            // the fixed lower-case wording.
            bool nothing = QVStringIsEqualToCString(result, "undefined", kQVStringCompareCaseless)
                || QVStringIsEqualToCString(result, "nothing", kQVStringCompareCaseless);
            done = nothing ? QVStringAppendFormat(text, ") returns nothing")
                           : QVStringAppendFormat(text, ") returns %@", result);
        }
        QVValueRelease(result);
        // On success this call takes over the mutable string. If it fails, or an earlier step did,
        // the string is still owned here and the next line releases it.
        done = done && QVStringCopyAndRelease(text, r_text);
        if (!done) QVValueRelease(text);
        return done;
    }

    // Unlike TypeText, this does not check type_index, and relies on QVScriptWriteModuleInterface
    // having made the module usable first. The format must take the name and then the signature
    // with no space between, since the signature opens with its own bracket, as in "handler run(in
    // x as Integer) returns nothing".
    bool SignatureLine(uint32_t level, const char* format, QVNameRef name, uint32_t type_index)
    {
        QVScriptType* type = m_module->types[type_index];
        QVStringRef signature;
        // Only the two handler kinds can be cast to QVScriptHandlerType. Another kind gets an
        // empty signature, so its fields are not misread.
        bool done = type->kind == kQVScriptTypeKindHandler
                || type->kind == kQVScriptTypeKindForeignHandler
            ? Signature(reinterpret_cast<QVScriptHandlerType*>(type), &signature)
            : QVStringCopy(QVSTR("() returns nothing"), &signature);
        if (!done) return false;
        done = Format(level, format, name, signature);
        QVValueRelease(signature);
        return done;
    }

    // Writes what the type is, where TypeText would give only a short form to mention it by. Here
    // too type_index must already be in range.
    bool TypeDefinition(QVNameRef name, uint32_t type_index)
    {
        QVScriptType* type = m_module->types[type_index];
        switch (type->kind) {
        case kQVScriptTypeKindForeign:
            return Format(1, "foreign type %@", name);
        case kQVScriptTypeKindHandler:
            return SignatureLine(1, "handler type %@%@", name, type_index);
        case kQVScriptTypeKindForeignHandler:
            return SignatureLine(1, "foreign handler type %@%@", name, type_index);
        // The one kind that takes several lines: a header, each field one level deeper, then "end
        // type". A failure in between returns at once and leaves the block unclosed in the stream.
        case kQVScriptTypeKindRecord: {
            auto record = reinterpret_cast<QVScriptRecordType*>(type);
            if (!Format(1, "record type %@", name)) return false;
            for (uint32_t index = 0; index < record->field_count; index++) {
                QVStringRef field_type;
                if (!TypeText(record->fields[index].type, &field_type)) return false;
                bool done = Format(2, "%@ as %@", record->fields[index].name, field_type);
                // Released before the result is tested, so a failed write does not leak the
                // field's type text.
                QVValueRelease(field_type);
                if (!done) return false;
            }
            return Line(1, QVSTR("end type"));
        }
        // Other kinds become an alias line, such as "type Name is optional String".
        default: {
            QVStringRef text;
            if (!TypeText(type_index, &text)) return false;
            bool done = Format(1, "type %@ is %@", name, text);
            QVValueRelease(text);
            return done;
        }
        }
    }

    // The order is fixed: header, modules used, exported definitions in the order of the export
    // table, closing line. Definitions that are not exported do not get a line of their own.
    bool Write()
    {
        if (!Format(0, "import module %@", m_module->name)) return false;
        for (uint32_t index = 0; index < m_module->dependency_count; index++) {
            QVNameRef dependency = m_module->dependencies[index].name;
            // The built-in module is left out of the "use" lines, whatever the letter case of its
            // name.
            if (QVStringIsEqualToCString(
                    QVNameGetString(dependency), "__builtin__", kQVStringCompareCaseless))
                continue;
            if (!Format(1, "use %@", dependency)) return false;
        }
        for (uint32_t index = 0; index < m_module->exported_definition_count; index++) {
            // The name written comes from the export entry, while the kind and type come from the
            // definition it points to. An entry whose index is out of range is passed over without
            // failing the whole text.
            const QVScriptExport& entry = m_module->exported_definitions[index];
            if (entry.index >= m_module->definition_count) continue;
            QVScriptDefinition* definition = m_module->definitions[entry.index];
            bool done = true;
            switch (definition->kind) {
            case kQVScriptDefinitionKindType:
                done = TypeDefinition(
                    entry.name, reinterpret_cast<QVScriptTypeDefinition*>(definition)->type);
                break;
            case kQVScriptDefinitionKindConstant:
                // Only the name is written; neither the constant's type nor its value appears.
                done = Format(1, "constant %@", entry.name);
                break;
            case kQVScriptDefinitionKindVariable: {
                QVStringRef text;
                done = TypeText(
                    reinterpret_cast<QVScriptVariableDefinition*>(definition)->type, &text);
                if (done) done = Format(1, "variable %@ as %@", entry.name, text);
                QVValueRelease(done ? text : nullptr);
                break;
            }
            case kQVScriptDefinitionKindHandler: {
                auto handler = reinterpret_cast<QVScriptHandlerDefinition*>(definition);
                // The lowest attribute bit marks an unsafe handler, so attributes of 1 or 3 give
                // "unsafe handler" and 2 gives "handler". Other bits do not affect the text.
                done = SignatureLine(1,
                    (handler->attributes & 1) != 0 ? "unsafe handler %@%@" : "handler %@%@",
                    entry.name, handler->type);
                break;
            }
            case kQVScriptDefinitionKindForeignHandler:
                done = SignatureLine(1, "foreign handler %@%@", entry.name,
                    reinterpret_cast<QVScriptForeignHandlerDefinition*>(definition)->type);
                break;
            // Definitions of other kinds write nothing, and done stays true, so they do not stop
            // the loop.
            default:
                break;
            }
            if (!done) return false;
        }
        return Line(0, QVSTR("end module"));
    }

private:
    QVScriptModuleRef m_module;
    QVStreamRef m_stream;
};

} // namespace

// Returns false before anything reaches the stream if the module cannot be made usable. A later
// false can leave partial text behind, so a caller should not take the stream's contents as
// complete without testing the result.
bool QVScriptWriteModuleInterface(QVScriptModuleRef module, QVStreamRef stream)
{
    // The text follows the module's indexes, which making it usable checks.
    if (!QVScriptEnsureModuleIsUsable(module)) return false;
    InterfaceWriter writer(module, stream);
    return writer.Write();
}

// --- the built-in module "__builtin__" ------------------------------------------------

extern "C" const uint8_t kQVScriptBuiltinModuleImage[];
// The image array is declared without a size, so sizeof cannot be used on it here and its length
// comes as a separate symbol.
extern "C" const uint32_t kQVScriptBuiltinModuleImage_length;

namespace {

// The values are matched to the descriptor's fields by position, so a change in field order must
// be repeated here. The image length is 0 until the constructor below fills it in. The object has
// static storage, so its address stays valid after registration.
QVScriptBuiltinModuleDescriptor s_builtinModule = {
    nullptr,
    nullptr,
    kQVScriptBuiltinModuleImage,
    0,
    nullptr,
    nullptr,
    kQVScriptBuiltinForeignTable,
};

// Registered before the program's entry point runs.
struct BuiltinModuleRegistration {
    // Runs during static initialization. The length is stored before the descriptor is registered,
    // so registration never sees the 0 it starts with. The descriptor is declared earlier in the
    // same source file and is therefore already set up at this point.
    BuiltinModuleRegistration()
    {
        s_builtinModule.image_length = kQVScriptBuiltinModuleImage_length;
        QVScriptRegisterBuiltinModule(&s_builtinModule);
    }
} s_builtinModuleRegistration;

} // namespace
