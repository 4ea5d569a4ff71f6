// The "format" function: a printf-like formatter over Unicode text that
// resolves backslash escapes itself, hands each numeric conversion to the
// foundation's formatter and pads strings by grapheme clusters.
#pragma once

#include "QVErrorNumbers.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

// The format text applied to the values in order; a new string. A format
// error (a bad conversion, a missing or unconvertible argument) records
// error 218, with the value as hint when one did not convert; no partial
// result is given.
void QVTextFormat(QVExecContext& context, QVStringRef format, QVValueRef* values,
    uint32_t value_count, QVStringRef& r_string);
