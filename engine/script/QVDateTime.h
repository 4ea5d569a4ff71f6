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
// The table of the user's locale settings, built on first use and kept for
// the life of the process.
const QVDateTimeLocale& QVDateTimeGetSystemLocale();
// Fills a table from the user's default locale settings; a setting that
// cannot be read leaves its slot empty.
void QVDateTimeBuildSystemLocale(QVDateTimeLocale& r_table);
// A locale's date picture ("M/d/yyyy") or time picture ("h:mm tt") as a
// template ("%#m/%#d/%Y", "%#I:%M %p").
std::u16string QVDateTimeConvertDatePicture(const std::u16string& picture);
std::u16string QVDateTimeConvertTimePicture(const std::u16string& picture);

// Form codes 1 short, 2 abbreviated, 3 long, 4 internet; above 1000 the
// English table, above 2000 the system table, otherwise the context's
// use-system-date flag chooses. Each string is new; false when memory runs
// out.
//
// The current local date: 2 abbreviated, 3 long, 4 internet, any other short.
bool QVDateTimeGetDate(QVExecContext& context, uint32_t form, QVStringRef& r_date);
// The current local time: 3 long, 4 the internet date, any other short; the
// twelve-hour-time setting chooses the twelve- or 24-hour templates.
bool QVDateTimeGetTime(QVExecContext& context, uint32_t form, QVStringRef& r_time);
// Twelve month or seven weekday names (Sunday first), one per line: form 1
// the numbers from 1, 2 the abbreviated names, any other the full names.
// The context's status is set to error when the list cannot be made.
bool QVDateTimeGetMonthNames(QVExecContext& context, uint32_t form, QVStringRef& r_names);
bool QVDateTimeGetWeekDayNames(QVExecContext& context, uint32_t form, QVStringRef& r_names);
// The short (any form but 2 and 3), abbreviated (2) or long (3) date
// template without its mark: the English table for the codes 1000 to 1999
// (after 2000 is taken off the codes from 2000), the system table for all
// others, whatever the context's flag says.
bool QVDateTimeGetDateFormat(uint32_t form, QVStringRef& r_format);
// The table and template of a convert form code (4 and 15 internet, 6 date
// items, 7-9 short time, 10 long time, 11-12 short date, 13 abbreviated, 14
// long date; the template is empty for any other); true for the time forms.
bool QVDateTimeGetTemplate(QVExecContext& context, uint32_t form, const QVDateTimeLocale*& r_table,
    std::u16string& r_template);
// A time at the position by the table's four time templates, longest first,
// each leniently; the English ones are tried first when the table is the
// system's.
bool QVDateTimeMatchTime(const QVDateTimeLocale& table, int32_t century_cutoff,
    const std::u16string& text, size_t& x_position, QVDateTime& x_record, uint32_t& x_mask);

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
