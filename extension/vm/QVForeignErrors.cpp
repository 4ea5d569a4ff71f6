// Raising the machine's run-time errors from foreign calls, through their
// named types when those are registered.

#include "QVForeignErrors.h"

#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <cstdarg>

namespace {

// Raises the error of the named type with the key and value pairs that
// follow, ended by a null key; a generic error with the same message when the
// type is not registered.
bool ThrowRuntime(const char* type_name, const char* message_template, ...)
{
    QVTypeInfoRef named = nullptr;
    QVTypeInfoRef bound = nullptr;
    if (QVNamedTypeInfoCreate(QVNAME(type_name), &named))
        bound = QVNamedTypeInfoGetBoundTypeInfo(named);
    else
        QVErrorReset();

    va_list pairs;
    va_start(pairs, message_template);
    QVErrorRef error = nullptr;
    bool created = bound != nullptr && QVTypeInfoIsError(bound)
        ? QVErrorCreateV(&error, named, pairs)
        : QVErrorCreateWithMessageV(
            &error, kQVGenericErrorTypeInfo, QVSTR(message_template), pairs);
    va_end(pairs);
    QVValueRelease(named);
    if (!created) return false;
    QVErrorThrow(error);
    QVValueRelease(error);
    return false;
}

QVNameRef OrEmpty(QVNameRef name)
{
    return name != nullptr ? name : kQVEmptyName;
}

} // namespace

bool QVForeignThrowHandlerBinding(QVNameRef module, QVNameRef handler)
{
    return ThrowRuntime("tarnwick.lang.ForeignHandlerBindingError",
        "Unable to bind foreign handler %{module}.%{handler}", "module", OrEmpty(module), "handler",
        OrEmpty(handler), nullptr);
}

bool QVForeignThrowWrongNumberOfArguments(QVNameRef module, QVNameRef handler)
{
    return ThrowRuntime("tarnwick.lang.WrongNumberOfArgumentsError",
        "Wrong number of arguments passed to handler %{module}.%{handler}", "module",
        OrEmpty(module), "handler", OrEmpty(handler), nullptr);
}

bool QVForeignThrowVariableUsedBeforeAssigned(
    QVNameRef module, QVNameRef handler, QVNameRef variable)
{
    return ThrowRuntime("tarnwick.lang.VariableUsedBeforeAssignedError",
        "Variables must be assigned before being used - variable %{variable} in "
        "%{module}.%{handler}",
        "module", OrEmpty(module), "handler", OrEmpty(handler), "variable", OrEmpty(variable),
        nullptr);
}

bool QVForeignThrowArgumentValueType(
    QVNameRef module, QVNameRef handler, QVNameRef parameter, QVTypeInfoRef type, QVValueRef value)
{
    return ThrowRuntime("tarnwick.lang.ArgumentValueTypeError",
        "Value is not of correct type for passing as argument - expected type %{type} for "
        "passing to parameter %{parameter} of %{module}.%{handler}",
        "module", OrEmpty(module), "handler", OrEmpty(handler), "parameter", OrEmpty(parameter),
        "type", type, "value", value, nullptr);
}
