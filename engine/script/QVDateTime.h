// Dates and times: the date-time record, the English table of names and
// templates, and the parser and formatter behind "convert", the is-a-date
// test and date-and-time sorting. Parsed records are in UTC; records handed
// to the formatter are in local time with the local bias.
#pragma once

#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

#include <string>

struct QVDateTime {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t bias; // minutes east of UTC
};

// The 47 strings of a table: weekdays (0-6), their abbreviations (7-13),
// months (14-25), their abbreviations (26-37), the date templates (38-40),
// the time templates (41-44) and the AM and PM designators (45, 46).
struct QVDateTimeLocale {
    static constexpr uint32_t kSlotCount = 47;
    std::u16string slots[kSlotCount];
};

// The twelve-hour-time setting, true at start-up.
extern bool QVDateTimeTwelveHourTime;

const QVDateTimeLocale& QVDateTimeGetEnglishLocale();
// FIXME: the user's locale settings are not read on this host; the system
// table is the English one.
const QVDateTimeLocale& QVDateTimeGetSystemLocale();

int32_t QVDateTimeGetWeekDay(int32_t year, int32_t month, int32_t day);
bool QVDateTimeIsLeapYear(int32_t year);
void QVDateTimeNormalize(QVDateTime& x_record);
bool QVDateTimeValidate(const QVDateTime& record);

bool QVDateTimeLocalToUniversal(QVDateTime& x_record);
bool QVDateTimeUniversalToLocal(QVDateTime& x_record);
bool QVDateTimeToSeconds(const QVDateTime& record, double& r_seconds);
QVDateTime QVDateTimeFromSeconds(double seconds);
QVDateTime QVDateTimeGetLocalNow();

// The template filled from a local record.
std::u16string QVDateTimeFormat(
    const QVDateTimeLocale& table, const std::u16string& format, const QVDateTime& record);
// One template matched from the position; on success the position, the
// record's fields that it set and the mask are updated, otherwise nothing.
bool QVDateTimeMatchTemplate(const QVDateTimeLocale& table, int32_t century_cutoff, bool lenient,
    const std::u16string& format, const std::u16string& text, size_t& x_position,
    QVDateTime& x_record, uint32_t& x_mask);

// The value as a UTC record by the "from" forms (0 for any form).
bool QVDateTimeParse(QVExecContext& context, QVValueRef value, uint32_t form, uint32_t second_form,
    QVDateTime& r_record);
// The UTC record in the "to" forms: a number for seconds (also put into
// "the result"), else a string. The value is new.
bool QVDateTimeFormatForms(QVExecContext& context, const QVDateTime& record, uint32_t form,
    uint32_t second_form, QVValueRef& r_value);
// Parse, then format, then the text of the result. The string is new.
bool QVDateTimeConvert(QVExecContext& context, QVValueRef value, uint32_t from_form,
    uint32_t from_second, uint32_t to_form, uint32_t to_second, QVStringRef& r_text);

// "x is a date": the conversion from any form to seconds succeeds.
bool QVDatesEvalIsADate(QVExecContext& context, QVValueRef value, bool& r_result);
