/* The run-time errors that foreign calls raise. The machine registers their
 * named error types at start-up; before it has (in a program that binds
 * foreign handlers without the machine), each is raised as a generic error
 * with the same message. Every function returns false. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_API bool QVForeignThrowHandlerBinding(QVNameRef module, QVNameRef handler);
QV_API bool QVForeignThrowWrongNumberOfArguments(QVNameRef module, QVNameRef handler);
QV_API bool QVForeignThrowVariableUsedBeforeAssigned(
    QVNameRef module, QVNameRef handler, QVNameRef variable);
QV_API bool QVForeignThrowArgumentValueType(
    QVNameRef module, QVNameRef handler, QVNameRef parameter, QVTypeInfoRef type, QVValueRef value);

QV_EXTERN_C_END
