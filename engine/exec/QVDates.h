// Dates and times of the built-in library: the clock functions ("seconds",
// "ticks", "milliseconds" and their long forms), the current date and time
// in the named forms, the names of the months and weekdays and the date
// templates. Each takes the running context first and gives its answer in
// the out argument (a new reference for strings); a failure records its
// execution error in the context and leaves the out argument empty. The
// forms and tables are those of the date library (QVDateTime.h): 1 short,
// 2 abbreviated, 3 long, 4 internet, plus 1000 for the English table and
// 2000 for the system's.
#pragma once

#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

// "the date", "the time", "the dateformat", "the monthnames" and "the
// weekdaynames" without a modifier.
void QVDatesEvalDate(QVExecContext& context, QVStringRef& r_date);
void QVDatesEvalTime(QVExecContext& context, QVStringRef& r_time);
void QVDatesEvalDateFormat(QVExecContext& context, QVStringRef& r_format);
void QVDatesEvalMonthNames(QVExecContext& context, QVStringRef& r_names);
void QVDatesEvalWeekdayNames(QVExecContext& context, QVStringRef& r_names);

// The same in the form that the code selects; the value is a string.
void QVDatesEvalDateOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value);
void QVDatesEvalTimeOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value);
void QVDatesEvalDateFormatOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value);
void QVDatesEvalMonthNamesOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value);
void QVDatesEvalWeekDayNamesOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value);

// The engine clock in whole seconds, sixtieths and thousandths (floored).
void QVDatesEvalSeconds(QVExecContext& context, double& r_seconds);
void QVDatesEvalTicks(QVExecContext& context, double& r_ticks);
void QVDatesEvalMilliseconds(QVExecContext& context, double& r_milliseconds);
// The same as values: the whole forms floored, the long forms unfloored.
void QVDatesEvalWholeSeconds(QVExecContext& context, QVExecValue& r_value);
void QVDatesEvalWholeTicks(QVExecContext& context, QVExecValue& r_value);
void QVDatesEvalWholeMilliseconds(QVExecContext& context, QVExecValue& r_value);
void QVDatesEvalLongSeconds(QVExecContext& context, QVExecValue& r_value);
void QVDatesEvalLongTicks(QVExecContext& context, QVExecValue& r_value);
void QVDatesEvalLongMilliseconds(QVExecContext& context, QVExecValue& r_value);

// "x is a date" and "x is not a date".
void QVDatesEvalIsNotADate(QVExecContext& context, QVValueRef value, bool& r_result);
