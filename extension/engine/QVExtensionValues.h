// The values that scripts and extension modules pass each other. Scripts
// hold strings, numbers, booleans, data and arrays keyed by names; extension
// handlers declare typed parameters and return values of any foundation
// type. These conversions go between the two forms.
//
// Each works on a slot in place and keeps reference counts balanced: the
// slot's old value is released when it is replaced, and the slot owns the
// new one. A failure leaves the slot's value as it was and one foundation
// error pending.
#pragma once

#include "QVBase.h"

class QVExecContext;

// Replaces the value by its script form: lists and records become arrays,
// foreign values their bridged values, arrays are converted element by
// element. A value with no script form raises "unrepresentable value".
bool QVExtensionValueToScript(QVExecContext& context, QVValueRef& x_value);

// Replaces the value by one of the type; a value that cannot be converted
// raises "cannot convert value".
bool QVExtensionValueFromScript(QVExecContext& context, QVTypeInfoRef type, QVValueRef& x_value);

// The conversion itself: false only for a raised error; a value that cannot
// be converted gives true with r_convertible false and the value unchanged.
// Numbers become text by the context's number format; texts become numbers
// with its octal setting.
bool QVExtensionConvertValueToType(
    QVExecContext& context, QVTypeInfoRef type, QVValueRef& x_value, bool& r_convertible);
