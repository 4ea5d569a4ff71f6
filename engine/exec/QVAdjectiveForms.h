// The adjective forms of the date, time, file and screen functions ("the
// long date", "the english time", "the detailed files", "the working
// screenrects"): the library's side of the property expression's form.
#pragma once

#include "QVExecValue.h"
#include "QVScriptForward.h"

#include <stdint.h>

// The value of the function in the form the code selects, into r_value
// (empty on entry). A function without adjective forms writes one line to
// the standard error stream and fails.
void QVAdjectiveFormEval(QVExecContext& context, uint32_t function_id, uint32_t form,
    bool effective, QVExecValue& r_value);

// "the screenRect" (the main display's rectangle) and "the screenRects" (a
// line "left,top,right,bottom" for every display).
void QVInterfaceEvalScreenRect(QVExecContext& context, QVExecValue& r_value);
void QVInterfaceEvalScreenRects(QVExecContext& context, QVExecValue& r_value);
