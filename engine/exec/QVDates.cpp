// Dates and times of the built-in library: the clock functions and the date
// forms, over the date library's tables and the engine clock.

#include "QVDates.h"

#include "QVDateTime.h"
#include "QVExecContext.h"

#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <cmath>

namespace {

// The form of a function used without a modifier.
constexpr uint32_t kNoForm = 0;

// Units of the clock functions per second.
constexpr double kTicksPerSecond = 60.0;
constexpr double kMillisecondsPerSecond = 1000.0;

using FormOperation = bool (*)(QVExecContext&, uint32_t, QVStringRef&);

// A date form as a string: out of memory when it cannot be made.
void StringOfForm(
    QVExecContext& context, FormOperation operation, uint32_t form, QVStringRef& r_text)
{
    // The result is null from the start and again after a failure, so callers can tell failure by
    // testing the text alone, whatever the operation left in it.
    r_text = nullptr;
    if (!operation(context, form, r_text)) {
        r_text = nullptr;
        // An operation that has already recorded its own error keeps it. Out of memory is thrown
        // just for a failure that left the status clear.
        if (context.GetStatus() != kQVExecStatusError) context.ThrowOutOfMemory();
    }
}

// Turns the string answer into a value. A failed form gives a default value, so the error in the
// context is what tells it from a real answer.
void ValueOfForm(
    QVExecContext& context, FormOperation operation, uint32_t form, QVExecValue& r_value)
{
    QVStringRef text = nullptr;
    StringOfForm(context, operation, form, text);
    // The text is not released here: the reference that the operation made goes on with the value.
    r_value = text != nullptr ? QVExecValueFromValue(text) : QVExecValue {};
}

// Fits the date library's format call, which takes no context, to the FormOperation shape. As it
// cannot record an error itself, a false from it becomes out of memory in StringOfForm.
bool DateFormatOfForm(QVExecContext&, uint32_t form, QVStringRef& r_format)
{
    return QVDateTimeGetDateFormat(form, r_format);
}

// The number and its type tag are set together, since the tag tells readers of the value which
// field to use.
QVExecValue Real(double number)
{
    QVExecValue value {};
    value.doubleValue = number;
    value.type = kQVExecValueTypeDouble;
    return value;
}

} // namespace

void QVDatesEvalDate(QVExecContext& context, QVStringRef& r_date)
{
    StringOfForm(context, QVDateTimeGetDate, kNoForm, r_date);
}

void QVDatesEvalTime(QVExecContext& context, QVStringRef& r_time)
{
    StringOfForm(context, QVDateTimeGetTime, kNoForm, r_time);
}

void QVDatesEvalDateFormat(QVExecContext& context, QVStringRef& r_format)
{
    StringOfForm(context, DateFormatOfForm, kNoForm, r_format);
}

void QVDatesEvalMonthNames(QVExecContext& context, QVStringRef& r_names)
{
    StringOfForm(context, QVDateTimeGetMonthNames, kNoForm, r_names);
}

void QVDatesEvalWeekdayNames(QVExecContext& context, QVStringRef& r_names)
{
    StringOfForm(context, QVDateTimeGetWeekDayNames, kNoForm, r_names);
}

void QVDatesEvalDateOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value)
{
    ValueOfForm(context, QVDateTimeGetDate, form, r_value);
}

void QVDatesEvalTimeOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value)
{
    ValueOfForm(context, QVDateTimeGetTime, form, r_value);
}

void QVDatesEvalDateFormatOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value)
{
    ValueOfForm(context, DateFormatOfForm, form, r_value);
}

void QVDatesEvalMonthNamesOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value)
{
    ValueOfForm(context, QVDateTimeGetMonthNames, form, r_value);
}

void QVDatesEvalWeekDayNamesOfForm(QVExecContext& context, uint32_t form, QVExecValue& r_value)
{
    ValueOfForm(context, QVDateTimeGetWeekDayNames, form, r_value);
}

void QVDatesEvalSeconds(QVExecContext&, double& r_seconds)
{
    // Rounds down, so 12.75 on the clock gives 12.
    r_seconds = std::floor(QVScreenGetCurrentTime());
}

void QVDatesEvalTicks(QVExecContext&, double& r_ticks)
{
    // The product is floored, not the clock reading: 1.99 seconds is 119.4 ticks and gives 119,
    // where flooring first would give 60.
    r_ticks = std::floor(QVScreenGetCurrentTime() * kTicksPerSecond);
}

void QVDatesEvalMilliseconds(QVExecContext&, double& r_milliseconds)
{
    r_milliseconds = std::floor(QVScreenGetCurrentTime() * kMillisecondsPerSecond);
}

void QVDatesEvalWholeSeconds(QVExecContext& context, QVExecValue& r_value)
{
    // Goes through the plain clock function, so the value form and the number form round in the
    // same way.
    double seconds = 0;
    QVDatesEvalSeconds(context, seconds);
    r_value = Real(seconds);
}

void QVDatesEvalWholeTicks(QVExecContext& context, QVExecValue& r_value)
{
    double ticks = 0;
    QVDatesEvalTicks(context, ticks);
    r_value = Real(ticks);
}

void QVDatesEvalWholeMilliseconds(QVExecContext& context, QVExecValue& r_value)
{
    double milliseconds = 0;
    QVDatesEvalMilliseconds(context, milliseconds);
    r_value = Real(milliseconds);
}

void QVDatesEvalLongSeconds(QVExecContext&, QVExecValue& r_value)
{
    // The fraction is kept here: 12.75 stays 12.75, where the whole form gives 12.
    r_value = Real(QVScreenGetCurrentTime());
}

void QVDatesEvalLongTicks(QVExecContext&, QVExecValue& r_value)
{
    r_value = Real(QVScreenGetCurrentTime() * kTicksPerSecond);
}

void QVDatesEvalLongMilliseconds(QVExecContext&, QVExecValue& r_value)
{
    r_value = Real(QVScreenGetCurrentTime() * kMillisecondsPerSecond);
}

void QVDatesEvalIsNotADate(QVExecContext& context, QVValueRef value, bool& r_result)
{
    // Starts false, so if the test leaves it untouched the answer is true. A caller should look at
    // the context for an error before relying on it.
    bool is_a_date = false;
    QVDatesEvalIsADate(context, value, is_a_date);
    r_result = !is_a_date;
}
