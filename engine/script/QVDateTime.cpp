// Dates and times: one small template language of "%" fields, one date-time
// record and the English table of names and templates, shared by the
// formatter and the lenient parser.

#include "QVDateTime.h"

#include "QVExecContext.h"
#include "QVSystemServices.h"

#include "QVError.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

// Turns text or a count of seconds into a UTC record and such a record back into text, so that a
// conversion between two forms is a parse followed by a format. The parser picks templates by form
// code and compares them with the text; a missing date or time is filled from the current day or
// midnight before the shift to UTC. The formatter returns to local time before it fills a
// template. The English and system tables are built on first use and shared from then on. The
// template matcher writes its outputs only on full success, which lets callers try one template
// after another.
bool QVDateTimeTwelveHourTime = true;

namespace {

// The system table once it is built: a table compared with it is not
// built by the comparison.
const QVDateTimeLocale* s_systemTable = nullptr;

// Indexes into the slots of a table. Names are reached as first slot plus offset, so each group
// must stay contiguous, with Sunday and January first, and the English list must keep this same
// order.
enum : uint32_t {
    kSlotDays = 0,
    kSlotShortDays = 7,
    kSlotMonths = 14,
    kSlotShortMonths = 26,
    kSlotShortDate = 38,
    kSlotAbbreviatedDate = 39,
    kSlotLongDate = 40,
    kSlotShortTime12 = 41,
    kSlotLongTime12 = 42,
    kSlotShortTime24 = 43,
    kSlotLongTime24 = 44,
    kSlotAM = 45,
    kSlotPM = 46,
};

// Mask bits of the fields a template set.
enum : uint32_t {
    // The matcher collects these bits to check that the fields it read belong together, and
    // Complete uses them to see which fields still need a value.
    kMaskYear = 1,
    kMaskMonth = 2,
    kMaskDay = 4,
    kMaskHour = 8,
    kMaskMinute = 16,
    kMaskSecond = 32,
};

// Form codes of the convert command.
enum : uint32_t {
    // A code may carry 1000 for the English table or 2000 for the system one; TableForForm takes
    // that off before the rest is compared with these values. The lengths 1 to 4 added to
    // kFormTime or kFormDate give the finished codes, as 11 + 3 = 14 for a long date.
    kFormNone = 0,
    kFormShort = 1,
    kFormAbbreviated = 2,
    kFormLong = 3,
    kFormInternet = 4,
    kFormSeconds = 5,
    kFormDateItems = 6,
    kFormTime = 7,
    kFormShortTime = 8,
    kFormAbbreviatedTime = 9,
    kFormLongTime = 10,
    kFormDate = 11,
    kFormShortDate = 12,
    kFormAbbreviatedDate = 13,
    kFormLongDate = 14,
    kFormInternetDate = 15,
};

// The last second the calendar functions are asked about: the end of the
// year 3000.
constexpr double kLastSecond = 32535244799.0;

// The leading "!" makes matching strict for names and literals alike, whatever the caller asks
// for. A "#" only drops the zero padding on output; the matcher reads past it.
const std::u16string kInternetTemplate = u"!%a, %#d %b %Y %H:%M:%S %z";
const std::u16string kDateItemsTemplate = u"!%#Y,%#m,%#d,%#H,%#M,%#S,%#w";

// Copies the list into a table slot by slot; the position in the list is the slot number, so an
// entry moved or inserted here shifts the meaning of those after it.
QVDateTimeLocale MakeEnglishLocale()
{
    static const char16_t* const kSlots[QVDateTimeLocale::kSlotCount] = { u"Sunday", u"Monday",
        u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sun", u"Mon", u"Tue",
        u"Wed", u"Thu", u"Fri", u"Sat", u"January", u"February", u"March", u"April", u"May",
        u"June", u"July", u"August", u"September", u"October", u"November", u"December", u"Jan",
        u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec",
        u"^%#m/%#d/%y", u"%a, %b %#d, %#Y", u"%A, %B %#d, %#Y", u"!%#I:%M %p", u"!%#I:%M:%S %p",
        u"!%H:%M", u"!%H:%M:%S", u"AM", u"PM" };
    QVDateTimeLocale table;
    for (uint32_t slot = 0; slot < QVDateTimeLocale::kSlotCount; slot++)
        table.slots[slot] = kSlots[slot];
    return table;
}

bool IsSpace(char16_t c)
{
    // Only these ASCII characters count, so a no-break space in a text or a locale picture is an
    // ordinary literal.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

char16_t Fold(char16_t c)
{
    // Only ASCII letters are folded: an accented letter in a system month name must match in its
    // exact case.
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

// The name at the position, caselessly over the name's length.
bool NameAt(const std::u16string& text, size_t position, const std::u16string& name)
{
    // An empty name never matches. Otherwise an empty slot would be found at any position and hide
    // the names after it.
    if (name.empty() || position + name.size() > text.size()) return false;
    for (size_t index = 0; index < name.size(); index++)
        if (Fold(text[position + index]) != Fold(name[index])) return false;
    return true;
}

// The first of the slots whose name is at the position: its index from the
// first slot, or -1.
int32_t FindName(const QVDateTimeLocale& table, uint32_t first, uint32_t count,
    const std::u16string& text, size_t& x_position)
{
    // The first hit wins and nothing checks that the word ends there: looking for short months in
    // "March" finds "Mar" and leaves "ch" unread. This is why the matcher looks for the names of
    // the template's own length first.
    for (uint32_t index = 0; index < count; index++) {
        if (NameAt(text, x_position, table.slots[first + index])) {
            x_position += table.slots[first + index].size();
            return static_cast<int32_t>(index);
        }
    }
    return -1;
}

// An optional sign and at least one ASCII digit.
bool ReadNumber(const std::u16string& text, size_t& x_position, int32_t& r_value)
{
    size_t position = x_position;
    bool negative = false;
    if (position < text.size() && (text[position] == u'+' || text[position] == u'-')) {
        negative = text[position] == u'-';
        position++;
    }
    size_t digits = position;
    // A field beyond nine digits names no date the engine can give; holding
    // it there keeps the arithmetic on fields (an afternoon's 12 hours, the
    // carries) inside 32 bits.
    constexpr int64_t kLargestField = 999999999;
    int64_t value = 0;
    while (position < text.size() && text[position] >= u'0' && text[position] <= u'9') {
        // Digits past the limit are still consumed, so the position ends after the whole number.
        // The value can reach ten digits here, which needs the 64 bits, before it is cut back
        // below.
        if (value <= kLargestField) value = value * 10 + (text[position] - u'0');
        position++;
    }
    // A sign without a digit is no number; the caller's position and value are then left as they
    // were.
    if (position == digits) return false;
    if (value > kLargestField) value = kLargestField;
    r_value = static_cast<int32_t>(negative ? -value : value);
    x_position = position;
    return true;
}

void AppendNumber(std::u16string& r_out, const char* format, int32_t value)
{
    // The characters are all ASCII, so each can be widened to one UTF-16 unit, and 32 bytes hold
    // any 32-bit number in the formats used here.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    for (const char* c = buffer; *c != '\0'; c++)
        r_out += static_cast<char16_t>(*c);
}

// The number that a two-digit field shows; false for the other letters.
bool FieldNumber(char16_t letter, const QVDateTime& record, int32_t& r_number)
{
    switch (letter) {
    case u'd':
        r_number = record.day;
        return true;
    case u'm':
        r_number = record.month;
        return true;
    case u'y':
        r_number = record.year % 100;
        return true;
    case u'H':
        r_number = record.hour;
        return true;
    case u'I':
        // Midnight and noon both show as 12 on a twelve-hour clock: hours 0 and 12 give 12, and
        // hour 13 gives 1.
        r_number = record.hour % 12 == 0 ? 12 : record.hour % 12;
        return true;
    case u'J':
        // Unlike "I", this twelve-hour field counts from 0 to 11, so hours 0 and 12 both give 0.
        r_number = record.hour % 12;
        return true;
    case u'M':
        r_number = record.minute;
        return true;
    case u'S':
        r_number = record.second;
        return true;
    default:
        return false;
    }
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t kDays[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month == 2 && QVDateTimeIsLeapYear(year)) return 29;
    // The month must be at least 1, because (0 - 1) % 12 is -1 and would index before the table.
    // Validation tests the month first and normalizing reduces it first for this reason.
    return kDays[(month - 1) % 12];
}

// Whether the rest of the template holds no field, or only one last field
// of two or three characters (as in a trailing "/%y").
bool RestIsOptional(const std::u16string& format, size_t from)
{
    size_t field = format.find(u'%', from);
    if (field == std::u16string::npos) return true;
    if (format.find(u'%', field + 1) != std::u16string::npos) return false;
    // Counted from the percent sign to the end of the template, so "%y" gives 2 and "%#Y" gives 3.
    size_t length = format.size() - field;
    return length == 2 || length == 3;
}

std::u16string ToText(QVStringRef string)
{
    uint32_t length = QVStringGetLength(string);
    std::u16string text(length, u'\0');
    if (length != 0) QVStringGetChars(string, 0, length, reinterpret_cast<QVChar*>(text.data()));
    return text;
}

bool FromText(const std::u16string& text, QVStringRef& r_string)
{
    return QVStringCreateWithChars(reinterpret_cast<const QVChar*>(text.data()),
        static_cast<uint32_t>(text.size()), &r_string);
}

std::tm ToTm(const QVDateTime& record)
{
    std::tm tm {};
    // The C structure counts years from 1900 and months from 0, and FromTm undoes both shifts.
    tm.tm_year = record.year - 1900;
    tm.tm_mon = record.month - 1;
    tm.tm_mday = record.day;
    tm.tm_hour = record.hour;
    tm.tm_min = record.minute;
    tm.tm_sec = record.second;
    // Leaves it to mktime to find out whether daylight saving time applied at that local moment.
    tm.tm_isdst = -1;
    return tm;
}

// The bias is the offset from UTC in minutes, positive to the east, so +05:30 is 330.
QVDateTime FromTm(const std::tm& tm, int32_t bias)
{
    return QVDateTime { tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
        tm.tm_sec, bias };
}

bool InRange(int64_t seconds)
{
    // Zero is the start of 1970, so earlier moments are refused even though the year checks of the
    // callers let 1900 through.
    return seconds >= 0 && static_cast<double>(seconds) <= kLastSecond;
}

// The table that a form code chooses, and the form without the choice.
const QVDateTimeLocale& TableForForm(QVExecContext& context, uint32_t& x_form)
{
    // The larger offset must be tested first, since a code of 2014 is also at least 1000. It
    // becomes 14 with the system table; a code without an offset leaves the choice to the
    // context's flag.
    if (x_form >= 2000) {
        x_form -= 2000;
        return QVDateTimeGetSystemLocale();
    }
    if (x_form >= 1000) {
        x_form -= 1000;
        return QVDateTimeGetEnglishLocale();
    }
    return (context.GetExecFlags() & kQVExecFlagUseSystemDate) != 0 ? QVDateTimeGetSystemLocale()
                                                                    : QVDateTimeGetEnglishLocale();
}

// Fills what no template set from today, validates and turns local time
// into UTC.
bool Complete(QVDateTime& x_record, uint32_t mask)
{
    // A match sets month and day together and a year only along with them, so "10:30" takes the
    // whole current date while "3/5" takes just the current year.
    QVDateTime now = QVDateTimeGetLocalNow();
    if ((mask & kMaskDay) == 0) x_record.day = now.day;
    if ((mask & kMaskMonth) == 0) x_record.month = now.month;
    if ((mask & kMaskYear) == 0) x_record.year = now.year;
    // A date alone means midnight. The matcher accepts an hour only together with a minute, so the
    // minute needs no test of its own.
    if ((mask & kMaskHour) == 0) {
        x_record.hour = 0;
        x_record.minute = 0;
        x_record.second = 0;
        x_record.bias = 0;
    } else if ((mask & kMaskSecond) == 0) {
        x_record.second = 0;
    }
    // Validation has to come first: mktime would quietly roll February 30 over into March instead
    // of refusing it.
    return QVDateTimeValidate(x_record) && QVDateTimeLocalToUniversal(x_record);
}

bool MatchDateItems(const std::u16string& text, QVDateTime& r_record)
{
    size_t position = 0;
    uint32_t mask = 0;
    // The cutoff of 0 puts a two-digit year in the 1900s, so an item of 99 is read as 1999.
    QVDateTime record {};
    if (!QVDateTimeMatchTemplate(QVDateTimeGetEnglishLocale(), 0, false, kDateItemsTemplate, text,
            position, record, mask))
        return false;
    // Items may lie outside their usual ranges, so scripts can do arithmetic on them: January 31
    // with an hour of 25 becomes February 1, 01:00. The weekday item must be a number but its
    // value is not used.
    QVDateTimeNormalize(record);
    if (!QVDateTimeLocalToUniversal(record)) return false;
    r_record = record;
    return true;
}

bool MatchInternetDate(int32_t cutoff, const std::u16string& text, QVDateTime& r_record)
{
    size_t position = 0;
    uint32_t mask = 0;
    QVDateTime record {};
    if (!QVDateTimeMatchTemplate(QVDateTimeGetEnglishLocale(), cutoff, false, kInternetTemplate,
            text, position, record, mask)
        || !QVDateTimeValidate(record))
        return false;
    // Subtracting the offset gives UTC, and normalizing settles the borrow: 12:00 +0530 has a bias
    // of 330, so the minute becomes -330 and the time 06:30. Validation comes before this because
    // the minute is out of range in between.
    record.minute -= record.bias;
    record.bias = 0;
    QVDateTimeNormalize(record);
    r_record = record;
    return true;
}

// Dates and times in any order, each once, by the table's templates.
bool MatchFreeForm(QVExecContext& context, const std::u16string& text, QVDateTime& r_record)
{
    const QVDateTimeLocale& table = (context.GetExecFlags() & kQVExecFlagUseSystemDate) != 0
        ? QVDateTimeGetSystemLocale()
        : QVDateTimeGetEnglishLocale();
    int32_t cutoff = context.GetCenturyCutoff();
    QVDateTime record {};
    uint32_t mask = 0;
    size_t position = 0;
    bool have_date = false;
    bool have_time = false;
    // A second round is needed when the time stands before the date. A failed template leaves
    // position, record and mask alone, so each attempt starts from the same state.
    while (position < text.size() && !(have_date && have_time)) {
        bool matched = false;
        if (!have_date) {
            for (uint32_t slot : { kSlotLongDate, kSlotAbbreviatedDate, kSlotShortDate }) {
                if (QVDateTimeMatchTemplate(
                        table, cutoff, true, table.slots[slot], text, position, record, mask)) {
                    have_date = matched = true;
                    break;
                }
            }
        }
        // Tried in the same round, straight after a date, so "3/5/24 10:30" needs only one pass.
        if (!have_time && QVDateTimeMatchTime(table, cutoff, text, position, record, mask))
            have_time = matched = true;
        // Nothing moved the position, so another round would fail in the same way and never end.
        if (!matched) break;
    }
    // Leftover text means the whole was not a date, even if its beginning was.
    if (position < text.size()) return false;
    if (!Complete(record, mask)) return false;
    r_record = record;
    return true;
}

// One given form (and its second) from the start of the text.
bool MatchForms(QVExecContext& context, const std::u16string& text, uint32_t form,
    uint32_t second_form, QVDateTime& r_record)
{
    QVDateTime record {};
    uint32_t mask = 0;
    size_t position = 0;
    int32_t cutoff = context.GetCenturyCutoff();
    // The two forms must follow each other in the text in the given order; the second goes on
    // where the first stopped, and both fill the same record.
    for (uint32_t each : { form, second_form }) {
        if (each == kFormNone) continue;
        const QVDateTimeLocale* table = nullptr;
        std::u16string format;
        bool is_time = QVDateTimeGetTemplate(context, each, table, format);
        // A time form does not bind the text to its own template: any of the time templates is
        // accepted, and the fetched one goes unused. An empty template, from a code that names no
        // date form, fails.
        bool matched = is_time ? QVDateTimeMatchTime(*table, cutoff, text, position, record, mask)
                               : !format.empty()
                && QVDateTimeMatchTemplate(
                    *table, cutoff, true, format, text, position, record, mask);
        if (!matched) return false;
    }
    if (position < text.size() || !Complete(record, mask)) return false;
    r_record = record;
    return true;
}

// A locale picture as a template: quoted text literally (two quotes in a row
// give nothing), each run of one letter by the converter (null: the letter
// is copied as it is), every other character copied.
template<typename Converter>
std::u16string ConvertPicture(const std::u16string& picture, Converter convert)
{
    // Walks the picture once. With the date converter, "dd/MM/yyyy" comes out as "%d/%m/%Y", the
    // slashes being copied because the converter returns null for them.
    std::u16string out;
    size_t index = 0;
    while (index < picture.size()) {
        char16_t c = picture[index];
        if (c == u'\'') {
            size_t end = picture.find(u'\'', index + 1);
            // A quote that is never closed takes the rest of the picture as literal text.
            if (end == std::u16string::npos) end = picture.size();
            out.append(picture, index + 1, end - index - 1);
            index = end + 1;
            continue;
        }
        size_t run = 1;
        while (index + run < picture.size() && picture[index + run] == c)
            run++;
        // An empty field is not the same as null: it drops the whole run from the template, while
        // null copies one character and looks at the next.
        if (const char16_t* field = convert(c, run)) {
            out += field;
            index += run;
            continue;
        }
        out += c;
        index++;
    }
    return out;
}

// The table of a date or time function's form code, and the form without
// the choice.
const QVDateTimeLocale& TableForFunction(QVExecContext& context, uint32_t& x_form)
{
    // A code of 1003 becomes 3 with the English table and 2003 becomes 3 with the system one; the
    // functions compare only the reduced form.
    if (x_form > 2000) {
        x_form -= 2000;
        return QVDateTimeGetSystemLocale();
    }
    if (x_form > 1000) {
        x_form -= 1000;
        return QVDateTimeGetEnglishLocale();
    }
    return (context.GetExecFlags() & kQVExecFlagUseSystemDate) != 0 ? QVDateTimeGetSystemLocale()
                                                                    : QVDateTimeGetEnglishLocale();
}

// The form's template filled from the current local time: the internet
// template always with the English table.
bool FormatNow(const QVDateTimeLocale& table, const std::u16string& format, QVStringRef& r_text)
{
    return FromText(QVDateTimeFormat(table, format, QVDateTimeGetLocalNow()), r_text);
}

// Twelve or seven names, or numbers from 1, one per line.
bool NameList(QVExecContext& context, uint32_t form, uint32_t first_full, uint32_t first_short,
    uint32_t count, QVStringRef& r_names)
{
    // This reduces form as well, so the comparisons in the loop see the code without its table
    // offset.
    const QVDateTimeLocale& table = TableForFunction(context, form);
    std::u16string names;
    for (uint32_t index = 0; index < count; index++) {
        if (index != 0) names += u'\n';
        // The short form gives plain numbers, so the table has no influence on it. The abbreviated
        // form takes the short names and any other form the full ones.
        if (form == kFormShort) {
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, "%u", index + 1);
            for (const char* c = buffer; *c != '\0'; c++)
                names += static_cast<char16_t>(*c);
        } else {
            names += table.slots[(form == kFormAbbreviated ? first_short : first_full) + index];
        }
    }
    if (FromText(names, r_names)) return true;
    // A list of names has no invalid input, so the one way to fail is creating the string, and
    // that is reported as an error status.
    context.SetStatus(kQVExecStatusError);
    return false;
}

} // namespace

bool QVDateTimeMatchTime(const QVDateTimeLocale& table, int32_t century_cutoff,
    const std::u16string& text, size_t& x_position, QVDateTime& x_record, uint32_t& x_mask)
{
    // English times are tried before the system's own, so "3:05 PM" is understood under any
    // locale. For the English table itself first stays null, which saves trying it twice.
    const QVDateTimeLocale* first
        = &table == s_systemTable ? &QVDateTimeGetEnglishLocale() : nullptr;
    for (const QVDateTimeLocale* each : { first, &table }) {
        if (each == nullptr) continue;
        // The order matters because a template may match just the start of the text. "%H:%M" would
        // accept "10:30" from "10:30:15" and leave ":15", or "3:05" from "3:05 PM" and leave "
        // PM".
        for (uint32_t slot :
            { kSlotLongTime12, kSlotShortTime12, kSlotLongTime24, kSlotShortTime24 })
            if (QVDateTimeMatchTemplate(*each, century_cutoff, true, each->slots[slot], text,
                    x_position, x_record, x_mask))
                return true;
    }
    return false;
}

// The return value only tells a time form from the others and is no sign of success; a code
// without a template of its own is recognized by the empty r_template. The table pointer stays
// valid, as both tables live until the program ends.
bool QVDateTimeGetTemplate(QVExecContext& context, uint32_t form, const QVDateTimeLocale*& r_table,
    std::u16string& r_template)
{
    const QVDateTimeLocale& table = TableForForm(context, form);
    r_table = &table;
    switch (form) {
    case kFormInternet:
    case kFormInternetDate:
        r_template = kInternetTemplate;
        return false;
    case kFormDateItems:
        r_template = kDateItemsTemplate;
        return false;
    // There is no abbreviated time template, so that form shares the short one.
    case kFormTime:
    case kFormShortTime:
    case kFormAbbreviatedTime:
        // QVDateTimeTwelveHourTime is read on every call, so a change takes effect at once. It
        // steers output only; the matcher accepts both clocks regardless.
        r_template = table.slots[QVDateTimeTwelveHourTime ? kSlotShortTime12 : kSlotShortTime24];
        return true;
    case kFormLongTime:
        r_template = table.slots[QVDateTimeTwelveHourTime ? kSlotLongTime12 : kSlotLongTime24];
        return true;
    case kFormDate:
    case kFormShortDate:
        r_template = table.slots[kSlotShortDate];
        return false;
    case kFormAbbreviatedDate:
        r_template = table.slots[kSlotAbbreviatedDate];
        return false;
    case kFormLongDate:
        r_template = table.slots[kSlotLongDate];
        return false;
    default:
        // Reached for kFormNone, for kFormSeconds and for a length word without a base. Both
        // callers treat the empty text as a failure.
        r_template.clear();
        return false;
    }
}

bool QVDateTimeGetDate(QVExecContext& context, uint32_t form, QVStringRef& r_date)
{
    const QVDateTimeLocale& table = TableForFunction(context, form);
    switch (form) {
    case kFormAbbreviated:
        return FormatNow(table, table.slots[kSlotAbbreviatedDate], r_date);
    case kFormLong:
        return FormatNow(table, table.slots[kSlotLongDate], r_date);
    // This form gives date, time and offset together, so the date and the time function return the
    // same text for it.
    case kFormInternet:
        return FormatNow(QVDateTimeGetEnglishLocale(), kInternetTemplate, r_date);
    default:
        return FormatNow(table, table.slots[kSlotShortDate], r_date);
    }
}

bool QVDateTimeGetTime(QVExecContext& context, uint32_t form, QVStringRef& r_time)
{
    const QVDateTimeLocale& table = TableForFunction(context, form);
    switch (form) {
    case kFormLong:
        return FormatNow(table,
            table.slots[QVDateTimeTwelveHourTime ? kSlotLongTime12 : kSlotLongTime24], r_time);
    case kFormInternet:
        return FormatNow(QVDateTimeGetEnglishLocale(), kInternetTemplate, r_time);
    // Short, abbreviated and unknown forms all end up with the short time.
    default:
        return FormatNow(table,
            table.slots[QVDateTimeTwelveHourTime ? kSlotShortTime12 : kSlotShortTime24], r_time);
    }
}

bool QVDateTimeGetMonthNames(QVExecContext& context, uint32_t form, QVStringRef& r_names)
{
    return NameList(context, form, kSlotMonths, kSlotShortMonths, 12, r_names);
}

bool QVDateTimeGetWeekDayNames(QVExecContext& context, uint32_t form, QVStringRef& r_names)
{
    return NameList(context, form, kSlotDays, kSlotShortDays, 7, r_names);
}

// Takes no context and so cannot see the flag for system dates: a code without an offset means the
// system table here, unlike in the functions that give the current date.
bool QVDateTimeGetDateFormat(uint32_t form, QVStringRef& r_format)
{
    if (form >= 2000) form -= 2000;
    const QVDateTimeLocale* table = &QVDateTimeGetSystemLocale();
    if (form >= 1000 && form < 2000) {
        form -= 1000;
        table = &QVDateTimeGetEnglishLocale();
    }
    uint32_t slot = form == kFormAbbreviated ? kSlotAbbreviatedDate
        : form == kFormLong                  ? kSlotLongDate
                                             : kSlotShortDate;
    std::u16string format = table->slots[slot];
    // The first character is an instruction to the matcher and not part of the visible format: the
    // English short date comes out as "%#m/%#d/%y".
    if (!format.empty() && (format[0] == u'!' || format[0] == u'^')) format.erase(0, 1);
    return FromText(format, r_format);
}

const QVDateTimeLocale& QVDateTimeGetEnglishLocale()
{
    // A local static is built on the first call, with the language guaranteeing a single
    // construction even across threads, and the returned reference stays good afterwards.
    static const QVDateTimeLocale s_english = MakeEnglishLocale();
    return s_english;
}

const QVDateTimeLocale& QVDateTimeGetSystemLocale()
{
    static const QVDateTimeLocale s_system = [] {
        QVDateTimeLocale table;
        QVDateTimeBuildSystemLocale(table);
        return table;
    }();
    // Set only after the table is complete. Until then the pointer is null, so no table can be
    // mistaken for the system's.
    s_systemTable = &s_system;
    return s_system;
}

void QVDateTimeBuildSystemLocale(QVDateTimeLocale& r_table)
{
    // The system counts the weekdays from Monday, the table from Sunday.
    for (uint32_t day = 0; day < 7; day++) {
        // Sunday is the system's day 6 and lands in slot (6 + 1) % 7 = 0, while Monday, day 0,
        // lands in slot 1.
        r_table.slots[kSlotDays + (day + 1) % 7]
            = QVServicesGetLocaleText(QVLocaleText::DayName, day);
        r_table.slots[kSlotShortDays + (day + 1) % 7]
            = QVServicesGetLocaleText(QVLocaleText::ShortDayName, day);
    }
    for (uint32_t month = 0; month < 12; month++) {
        r_table.slots[kSlotMonths + month]
            = QVServicesGetLocaleText(QVLocaleText::MonthName, month);
        r_table.slots[kSlotShortMonths + month]
            = QVServicesGetLocaleText(QVLocaleText::ShortMonthName, month);
    }
    // The "^" makes separators strict but leaves names and a missing final year lenient. Without
    // it the matcher could pass over a slash that is not in the text.
    r_table.slots[kSlotShortDate] = u"^"
        + QVDateTimeConvertDatePicture(QVServicesGetLocaleText(QVLocaleText::ShortDatePicture));
    std::u16string long_date
        = QVDateTimeConvertDatePicture(QVServicesGetLocaleText(QVLocaleText::LongDatePicture));
    // The abbreviated date is the long one with short names: "%A, %#d %B %Y" becomes "%a, %#d %b
    // %Y".
    std::u16string abbreviated_date = long_date;
    for (char16_t& c : abbreviated_date) {
        if (c == u'A')
            c = u'a';
        else if (c == u'B')
            c = u'b';
    }
    r_table.slots[kSlotAbbreviatedDate] = abbreviated_date;
    r_table.slots[kSlotLongDate] = long_date;
    // One picture serves three of the four time slots, so with this table the hour style follows
    // the system's picture rather than QVDateTimeTwelveHourTime.
    std::u16string time_format
        = u"!" + QVDateTimeConvertTimePicture(QVServicesGetLocaleText(QVLocaleText::TimePicture));
    r_table.slots[kSlotShortTime12] = u"!"
        + QVDateTimeConvertTimePicture(QVServicesGetLocaleText(QVLocaleText::ShortTimePicture));
    r_table.slots[kSlotLongTime12] = time_format;
    r_table.slots[kSlotShortTime24] = time_format;
    r_table.slots[kSlotLongTime24] = time_format;
    // Either designator may be empty, and the "%p" field of the matcher allows for that.
    r_table.slots[kSlotAM] = QVServicesGetLocaleText(QVLocaleText::MorningDesignator);
    r_table.slots[kSlotPM] = QVServicesGetLocaleText(QVLocaleText::EveningDesignator);
}

std::u16string QVDateTimeConvertDatePicture(const std::u16string& picture)
{
    // As an example, "dddd, d MMMM yyyy" becomes "%A, %#d %B %Y".
    return ConvertPicture(picture, [](char16_t letter, size_t run) -> const char16_t* {
        static const char16_t* const kDay[] = { u"%#d", u"%d", u"%a", u"%A" };
        static const char16_t* const kMonth[] = { u"%#m", u"%m", u"%b", u"%B" };
        static const char16_t* const kYear[] = { u"%#y", u"%y", u"", u"%Y" };
        // Must come before the lookups, since the arrays hold entries for runs of one to four. It
        // also comes before the letter is looked at, so it drops longer runs of any character.
        if (run > 4) return u"";
        switch (letter) {
        case u'd':
            return kDay[run - 1];
        case u'M':
            return kMonth[run - 1];
        case u'y':
            return kYear[run - 1];
        default:
            return nullptr;
        }
    });
}

std::u16string QVDateTimeConvertTimePicture(const std::u16string& picture)
{
    return ConvertPicture(picture, [](char16_t letter, size_t run) -> const char16_t* {
        static const char16_t* const kPlain[] = { u"%#H", u"%#I", u"%#M", u"%#S" };
        static const char16_t* const kPadded[] = { u"%H", u"%I", u"%M", u"%S" };
        // One or two letters give the same field, because the designator is always written in
        // full: "h:mm tt" becomes "%#I:%M %p".
        if (letter == u't') return u"%p";
        // The index is shared by both arrays, whose entries must therefore stay in the order hour
        // of 24, hour of 12, minute, second.
        int32_t which = letter == u'H' ? 0
            : letter == u'h'           ? 1
            : letter == u'm'           ? 2
            : letter == u's'           ? 3
                                       : -1;
        if (which < 0) return nullptr;
        if (run > 2) return u"";
        return run == 1 ? kPlain[which] : kPadded[which];
    });
}

int32_t QVDateTimeGetWeekDay(int32_t year, int32_t month, int32_t day)
{
    int32_t m = month;
    int32_t y = year;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    // Gives 1 for Sunday to 7 for Saturday. For March 5, 2024 the sum is 5 + 2 + 6 + 2024 + 506 -
    // 20 + 5 + 1 = 2529, which leaves 2 when divided by 7, so the result is 3, a Tuesday.
    return (day + (6 * m + 6) / 10 + 2 * m + y + y / 4 - y / 100 + y / 400 + 1) % 7 + 1;
}

bool QVDateTimeIsLeapYear(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

void QVDateTimeNormalize(QVDateTime& x_record)
{
    // Fields come from outside text and may be anything: the arithmetic is
    // done in 64 bits and a year that leaves the 32-bit range stays at its
    // end (such a date is refused later by the range checks).
    auto add = [](int32_t& x_value, int64_t delta) {
        x_value = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t { x_value } + delta, INT32_MIN, INT32_MAX));
    };
    // Floor division, so that a negative field borrows from the next one.
    auto floor_div = [](int64_t value, int64_t base) {
        // Plain division rounds toward zero and would give 0 for -1 / 60. This gives -1, so second
        // -1 becomes second 59 of the minute before.
        return value >= 0 ? value / base : -((-value - 1) / base + 1);
    };
    auto carry = [&](int32_t& x_low, int32_t& x_high, int32_t base) {
        int64_t high = floor_div(x_low, base);
        x_low = static_cast<int32_t>(int64_t { x_low } - high * base);
        add(x_high, high);
    };
    // The order runs from the smallest unit up, because each carry can push the next field out of
    // its range.
    carry(x_record.second, x_record.minute, 60);
    carry(x_record.minute, x_record.hour, 60);
    carry(x_record.hour, x_record.day, 24);
    // Months are shifted to count from 0 for the division: month 14 becomes month 2 of the next
    // year, and month 0 becomes December of the year before. This must precede the day steps,
    // which look up month lengths.
    int64_t years = floor_div(int64_t { x_record.month } - 1, 12);
    x_record.month = static_cast<int32_t>(int64_t { x_record.month } - 1 - years * 12 + 1);
    add(x_record.year, years);
    // The calendar repeats every 400 years, so whole cycles of days move the
    // year at once and the walk below takes at most a cycle's months.
    constexpr int64_t kDaysIn400Years = 146097;
    // A day of 0 or less also goes this way, so that the walk only ever has to move forward. Day 0
    // of March 2024 becomes day 146097 counted from March 1624, and the walk ends on February 29,
    // 2024.
    if (x_record.day > kDaysIn400Years || x_record.day <= 0) {
        int64_t cycles = floor_div(int64_t { x_record.day } - 1, kDaysIn400Years);
        x_record.day = static_cast<int32_t>(int64_t { x_record.day } - cycles * kDaysIn400Years);
        add(x_record.year, cycles * 400);
    }
    while (x_record.day > DaysInMonth(x_record.year, x_record.month)) {
        x_record.day -= DaysInMonth(x_record.year, x_record.month);
        if (++x_record.month == 13) {
            x_record.month = 1;
            add(x_record.year, 1);
        }
    }
}

bool QVDateTimeValidate(const QVDateTime& record)
{
    // The month is tested before the day because DaysInMonth needs a month in range to index its
    // table.
    return record.month >= 1 && record.month <= 12 && record.day >= 1
        && record.day <= DaysInMonth(record.year, record.month) && record.hour >= 0
        && record.hour <= 23 && record.minute >= 0 && record.minute <= 59 && record.second >= 0
        && record.second <= 59;
}

bool QVDateTimeLocalToUniversal(QVDateTime& x_record)
{
    // A coarse bound that keeps extreme years away from mktime; InRange then decides on the exact
    // second.
    if (x_record.year < 1900 || x_record.year > 3001) return false;
    std::tm tm = ToTm(x_record);
    std::time_t seconds = std::mktime(&tm);
    std::tm universal {};
    // On any failure the record still holds the local time it came with, since it is overwritten
    // only below.
    if (seconds == static_cast<std::time_t>(-1) || !InRange(seconds)
        || gmtime_r(&seconds, &universal) == nullptr)
        return false;
    x_record = FromTm(universal, 0);
    return true;
}

bool QVDateTimeUniversalToLocal(QVDateTime& x_record)
{
    double seconds = 0;
    // Goes through seconds since 1970, so a moment outside the supported range fails here and the
    // record is unchanged.
    if (!QVDateTimeToSeconds(x_record, seconds)) return false;
    std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm local {};
    if (localtime_r(&moment, &local) == nullptr) return false;
    // The system gives the offset in seconds east of UTC and the record keeps minutes: 19800
    // becomes 330.
    x_record = FromTm(local, static_cast<int32_t>(local.tm_gmtoff / 60));
    return true;
}

bool QVDateTimeToSeconds(const QVDateTime& record, double& r_seconds)
{
    if (record.year < 1900 || record.year > 3001) return false;
    std::tm tm = ToTm(record);
    tm.tm_isdst = 0;
    // Unlike mktime this reads the fields as UTC, so the time zone of the machine plays no part.
    // An error value of -1 needs no test of its own, as InRange refuses negative numbers.
    std::time_t seconds = timegm(&tm);
    if (!InRange(seconds)) return false;
    r_seconds = static_cast<double>(seconds);
    return true;
}

QVDateTime QVDateTimeFromSeconds(double seconds)
{
    const QVDateTime epoch { 1970, 1, 1, 0, 0, 0, 0 };
    // Not a number, or seconds no clock could hold: the epoch, as for any
    // moment the calendar cannot give.
    constexpr double kSecondsLimit = 9.0e18;
    // Written as a negated range so that a value that is not a number, for which both comparisons
    // are false, also takes this way. Converting such a value to an integer would be undefined.
    if (!(seconds > -kSecondsLimit && seconds < kSecondsLimit)) return epoch;
    // Adding a half before the cut rounds to the nearest second: 59.6 gives 60.
    std::time_t moment = static_cast<std::time_t>(seconds + 0.5);
    std::tm universal {};
    if (gmtime_r(&moment, &universal) == nullptr) return epoch;
    return FromTm(universal, 0);
}

QVDateTime QVDateTimeGetLocalNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return FromTm(local, static_cast<int32_t>(local.tm_gmtoff / 60));
}

std::u16string QVDateTimeFormat(
    const QVDateTimeLocale& table, const std::u16string& format, const QVDateTime& record)
{
    std::u16string out;
    size_t index = 0;
    // The leading mark concerns only matching and is not printed.
    if (!format.empty() && (format[0] == u'!' || format[0] == u'^')) index = 1;
    int32_t weekday = QVDateTimeGetWeekDay(record.year, record.month, record.day);
    for (; index < format.size(); index++) {
        // A percent sign at the very end has no field letter after it and is copied as text.
        if (format[index] != u'%' || index + 1 >= format.size()) {
            out += format[index];
            continue;
        }
        index++;
        bool plain = format[index] == u'#';
        // A template that ends in "%#" names no field, so the output stops there.
        if (plain && ++index >= format.size()) break;
        const char* padded2 = plain ? "%d" : "%02d";
        switch (format[index]) {
        case u'%':
            out += u'%';
            break;
        case u'A':
        case u'a':
            // The weekday counts from 1, hence the - 1 to reach the slot of Sunday for 1.
            out += table.slots[(format[index] == u'A' ? kSlotDays : kSlotShortDays) + weekday - 1];
            break;
        case u'B':
        case u'b':
            // Keeps a month out of range from indexing past the month names; the field then prints
            // nothing.
            if (record.month >= 1 && record.month <= 12)
                out += table.slots[(format[index] == u'B' ? kSlotMonths : kSlotShortMonths)
                    + record.month - 1];
            break;
        case u'Y':
            AppendNumber(out, plain ? "%d" : "%04d", record.year);
            break;
        case u'p':
            out += table.slots[record.hour < 12 ? kSlotAM : kSlotPM];
            break;
        case u'w':
            AppendNumber(out, "%d", weekday);
            break;
        case u'z':
            // Turns minutes into the hours-and-minutes notation by adding 40 for each full hour:
            // 330 gives 330 + 5 * 40 = 530, printed as +0530, and -90 gives -130, printed as
            // -0130.
            AppendNumber(out, "%+05d", record.bias + (record.bias / 60) * 40);
            break;
        default: {
            int32_t number = 0;
            // An unknown letter prints nothing, whereas the matcher refuses a template that holds
            // one.
            if (FieldNumber(format[index], record, number)) AppendNumber(out, padded2, number);
            break;
        }
        }
    }
    return out;
}

bool QVDateTimeMatchTemplate(const QVDateTimeLocale& table, int32_t century_cutoff, bool lenient,
    const std::u16string& format, const std::u16string& text, size_t& x_position,
    QVDateTime& x_record, uint32_t& x_mask)
{
    bool lenient_names = lenient;
    bool lenient_literals = lenient;
    size_t index = 0;
    // "!" turns both kinds of leniency off. "^" turns off only the one for literals, and only in a
    // lenient call; callers here that ask for strict matching pass templates that begin with "!".
    if (!format.empty() && format[0] == u'!') {
        lenient_names = lenient_literals = false;
        index = 1;
    } else if (!format.empty() && format[0] == u'^' && lenient) {
        lenient_literals = false;
        index = 1;
    }
    // All work is done on copies, so every early return leaves the caller's position, record and
    // mask untouched. The mask starts empty so that the final check judges this template alone.
    QVDateTime record = x_record;
    uint32_t mask = 0;
    bool afternoon = false;
    size_t position = x_position;
    // A lenient mismatch: the template goes on at its next field and the
    // text passes over white space.
    auto skip_to_next_field = [&](size_t from) {
        size_t next = format.find(u'%', from);
        index = next == std::u16string::npos ? format.size() : next;
        while (position < text.size() && IsSpace(text[position]))
            position++;
    };
    while (index < format.size()) {
        char16_t c = format[index];
        if (c == u'%' && index + 1 < format.size()) {
            size_t field_start = position;
            // Spaces before a field are passed over even if the template has none. field_start was
            // taken before them, which matters for the length of a year below.
            while (position < text.size() && text[position] == u' ')
                position++;
            size_t letter_index = index + 1;
            if (format[letter_index] == u'#' && letter_index + 1 < format.size()) letter_index++;
            char16_t letter = format[letter_index];
            index = letter_index + 1;
            int32_t number = 0;
            switch (letter) {
            case u'd':
            case u'm':
            case u'H':
            case u'J':
            case u'M':
            case u'S':
            case u'I': {
                if (!ReadNumber(text, position, number)) return false;
                if (letter == u'd') {
                    record.day = number;
                    mask |= kMaskDay;
                } else if (letter == u'm') {
                    record.month = number;
                    mask |= kMaskMonth;
                } else if (letter == u'M') {
                    record.minute = number;
                    mask |= kMaskMinute;
                } else if (letter == u'S') {
                    record.second = number;
                    mask |= kMaskSecond;
                } else {
                    // On a twelve-hour clock 12 is the start of its half day, so it is held as 0.
                    // With the 12 hours added at the end for the afternoon, 12:30 PM gives hour 12
                    // and 12:30 AM gives hour 0.
                    record.hour = letter == u'I' && number == 12 ? 0 : number;
                    mask |= kMaskHour;
                }
                break;
            }
            case u'Y':
            case u'y':
                if (!ReadNumber(text, position, number)) {
                    // A missing year is no obstacle in a lenient match: its bit stays unset, and
                    // Complete later puts in the current year.
                    if (!lenient_names) return false;
                    skip_to_next_field(index);
                    break;
                }
                // Only a year written with at most two characters is placed in a century, so
                // "0024" stays the year 24. With a cutoff of 35, "24" becomes 2024 and "99"
                // becomes 1999.
                if (number >= 0 && number < 100 && position - field_start <= 2)
                    number += number < century_cutoff ? 2000 : 1900;
                record.year = number;
                mask |= kMaskYear;
                break;
            case u'B':
            case u'b': {
                bool full = letter == u'B';
                int32_t month
                    = FindName(table, full ? kSlotMonths : kSlotShortMonths, 12, text, position);
                // A lenient match takes the other length as well, so the long template also reads
                // "Mar 5, 2024".
                if (month < 0 && lenient_names)
                    month = FindName(
                        table, full ? kSlotShortMonths : kSlotMonths, 12, text, position);
                if (month < 0) return false;
                record.month = month + 1;
                mask |= kMaskMonth;
                break;
            }
            case u'A':
            case u'a': {
                bool full = letter == u'A';
                int32_t day = FindName(table, full ? kSlotDays : kSlotShortDays, 7, text, position);
                if (day < 0 && lenient_names)
                    day = FindName(table, full ? kSlotShortDays : kSlotDays, 7, text, position);
                // The weekday is optional in a lenient match and is not compared with the date, so
                // a wrong day name does not make the text invalid.
                if (day < 0) {
                    if (!lenient_names) return false;
                    skip_to_next_field(index);
                }
                break;
            }
            case u'p':
                // If the text has no evening name, the morning name must be there. When the table
                // has no morning name, its absence simply counts as morning.
                if (!table.slots[kSlotPM].empty() && NameAt(text, position, table.slots[kSlotPM])) {
                    afternoon = true;
                    position += table.slots[kSlotPM].size();
                } else if (!table.slots[kSlotAM].empty()) {
                    if (!NameAt(text, position, table.slots[kSlotAM])) return false;
                    position += table.slots[kSlotAM].size();
                }
                break;
            case u'w':
                if (!ReadNumber(text, position, number)) return false;
                break;
            case u'z':
                if (!ReadNumber(text, position, number)) return false;
                // The reverse of the formatter's step: 530 gives 530 - 5 * 40 = 330 minutes, and
                // -130 gives -90.
                record.bias = number - (number / 100) * 40;
                break;
            default:
                return false;
            }
            continue;
        }
        // Any run of white space in the template matches any run in the text, even an empty one,
        // so "10:30PM" fits "%M %p".
        if (IsSpace(c)) {
            while (index < format.size() && IsSpace(format[index]))
                index++;
            while (position < text.size() && IsSpace(text[position]))
                position++;
            continue;
        }
        if (position < text.size() && text[position] == c) {
            position++;
            index++;
            continue;
        }
        // This lets "3/5" match "^%#m/%#d/%y": the slash after the day is missing, but only "/%y"
        // remains, so the match skips to the year field, finds no number and ends with month and
        // day set.
        if (lenient_literals || (lenient_names && RestIsOptional(format, index)))
            skip_to_next_field(index);
        else
            return false;
    }
    // Refuses fragments: a year needs a month, month and day come as a pair, so do hour and
    // minute, and a second needs a minute. The steps that fill gaps rely on this.
    if (((mask & kMaskYear) != 0 && (mask & kMaskMonth) == 0)
        || (((mask & kMaskMonth) != 0) != ((mask & kMaskDay) != 0))
        || ((mask & kMaskSecond) != 0 && (mask & kMaskMinute) == 0)
        || (((mask & kMaskHour) != 0) != ((mask & kMaskMinute) != 0)))
        return false;
    // Done after the loop because a picture may put the designator before the hour. An hour of 15
    // marked PM becomes 27, which validation refuses later.
    if (afternoon) record.hour += 12;
    x_record.bias = record.bias;
    // Only fields that this template set are copied, so a time matched after a date leaves the
    // date in the record as it was.
    if ((mask & kMaskYear) != 0) x_record.year = record.year;
    if ((mask & kMaskMonth) != 0) x_record.month = record.month;
    if ((mask & kMaskDay) != 0) x_record.day = record.day;
    if ((mask & kMaskHour) != 0) x_record.hour = record.hour;
    if ((mask & kMaskMinute) != 0) x_record.minute = record.minute;
    if ((mask & kMaskSecond) != 0) x_record.second = record.second;
    x_position = position;
    // Adds to the bits of earlier matches, so that a date and a time read separately are completed
    // as one.
    x_mask |= mask;
    return true;
}

bool QVDateTimeParse(QVExecContext& context, QVValueRef value, uint32_t form, uint32_t second_form,
    QVDateTime& r_record)
{
    QVStringRef string = nullptr;
    if (!context.ConvertToString(value, string)) {
        QVErrorReset();
        return false;
    }
    std::u16string text = ToText(string);
    // The text has been copied by now, so the string is released here, ahead of the many returns
    // below.
    QVValueRelease(string);
    if (text.empty()) return false;
    // Numbers are tried before any template, as seconds since the start of 1970. Without a given
    // form a number out of range is refused; with the seconds form it goes on, and
    // QVDateTimeFromSeconds falls back to the epoch where no date can be given.
    if (form == kFormNone || form == kFormSeconds) {
        double seconds = 0;
        bool converted = false;
        context.TryConvertToReal(value, seconds, converted);
        if (converted) {
            if (form == kFormNone && (seconds < 0 || seconds > kLastSecond)) return false;
            r_record = QVDateTimeFromSeconds(seconds);
            return true;
        }
        if (form == kFormSeconds) return false;
        // The two strict templates go first and the lenient search last. Each of them writes
        // r_record only when it succeeds.
        return MatchDateItems(text, r_record)
            || MatchInternetDate(context.GetCenturyCutoff(), text, r_record)
            || MatchFreeForm(context, text, r_record);
    }
    if (form == kFormDateItems) return MatchDateItems(text, r_record);
    if (form == kFormInternetDate)
        return MatchInternetDate(context.GetCenturyCutoff(), text, r_record);
    return MatchForms(context, text, form, second_form, r_record);
}

bool QVDateTimeFormatForms(QVExecContext& context, const QVDateTime& record, uint32_t form,
    uint32_t second_form, QVValueRef& r_value)
{
    if (form == kFormSeconds) {
        double seconds = 0;
        QVNumberRef number = nullptr;
        if (!QVDateTimeToSeconds(record, seconds) || !QVNumberCreateWithReal(seconds, &number))
            return false;
        // The number is also left as the context's result, which the convert statement clears
        // after a success.
        context.SetResult(number);
        r_value = number;
        return true;
    }
    // The internet date already holds the time and the offset, so a second form would repeat it.
    if (form % 1000 == kFormInternetDate || second_form % 1000 == kFormDateItems)
        second_form = kFormNone;
    QVDateTime local = record;
    // The record is in UTC while templates show local time. The conversion also sets the bias that
    // the "%z" field prints.
    if (!QVDateTimeUniversalToLocal(local)) return false;
    std::u16string text;
    for (uint32_t each : { form, second_form }) {
        if (each == kFormNone) continue;
        const QVDateTimeLocale* table = nullptr;
        std::u16string format;
        QVDateTimeGetTemplate(context, each, table, format);
        if (format.empty()) return false;
        // A single space joins the two halves, so the codes 12 and 8 can give "3/5/24 3:07 PM".
        if (!text.empty()) text += u' ';
        text += QVDateTimeFormat(*table, format, local);
    }
    QVStringRef string = nullptr;
    if (!FromText(text, string)) return false;
    r_value = string;
    return true;
}

bool QVDateTimeConvert(QVExecContext& context, QVValueRef value, uint32_t from_form,
    uint32_t from_second, uint32_t to_form, uint32_t to_second, QVStringRef& r_text)
{
    QVDateTime record {};
    QVValueRef result = nullptr;
    // The record between the two steps is in UTC, which makes each input form convertible to each
    // output form without a rule for the pair.
    if (!QVDateTimeParse(context, value, from_form, from_second, record)
        || !QVDateTimeFormatForms(context, record, to_form, to_second, result))
        return false;
    bool converted = false;
    if (QVValueGetTypeCode(result) == kQVValueTypeCodeNumber) {
        double seconds = QVNumberFetchAsReal(static_cast<QVNumberRef>(result));
        // Seconds are written as whole digits, without a fraction or exponent and without passing
        // through the context's own number conversion.
        converted = QVStringFormat(&r_text, "%.0f", seconds);
    } else {
        converted = context.ConvertToString(result, r_text);
    }
    // The intermediate value is released on both ways, including when its conversion to text
    // failed.
    QVValueRelease(result);
    return converted;
}

bool QVDatesEvalIsADate(QVExecContext& context, QVValueRef value, bool& r_result)
{
    QVStringRef text = nullptr;
    // A value counts as a date exactly when it can be converted to seconds, so a date before 1970
    // gives false. The text itself is only a by-product.
    r_result
        = QVDateTimeConvert(context, value, kFormNone, kFormNone, kFormSeconds, kFormNone, text);
    QVValueRelease(text);
    // A value that is no date is an answer and not an error, so what the attempt left behind is
    // dropped and the function itself returns true.
    QVErrorReset();
    return true;
}
