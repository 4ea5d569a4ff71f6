// The date library under two pinned time zones: date texts of every form
// with the seconds they stand for, the forms a moment formats to, the
// template language's fields, normalising, the name lists and date
// templates, the locale pictures and the table built from the locale.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVDateTime.h"
#include "QVDates.h"
#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>

namespace {

// The zone loops tell which column of expected values to use by comparing this pointer, not the
// text it points to. Name this constant there rather than writing a second "UTC" literal, which
// need not have the same address.
constexpr const char* kUtc = "UTC";
// Central European time with its daylight saving rule: no zone files needed.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// Form codes as the convert command's parser makes them.
enum : uint32_t {
    // As a second form this means that there is none. As the first source form it asks for the
    // free reading, in which the text itself decides how it is read.
    kNone = 0,
    kInternet = 4,
    kSeconds = 5,
    kDateItems = 6,
    kShortTime = 8,
    kLongTime = 10,
    kShortDate = 12,
    kAbbreviatedDate = 13,
    kLongDate = 14,
    kInternetDate = 15,
    // Added to a form code instead of standing alone: kEnglish + kLongDate is 1014.
    kEnglish = 1000,
};

// A text that is not a date in that zone.
constexpr const char* kInvalid = "invalid";

// Pins TZ (and the twelve-hour setting) for one test and puts both back.
class ZoneScope {
public:
    // Construct this before any conversion in a test, and keep it alive until the last one,
    // because the local time results depend on the zone it sets.
    explicit ZoneScope(const char* zone)
    {
        // The text is copied into m_oldZone before setenv runs, since changing the environment may
        // invalidate the pointer getenv returned.
        const char* old = getenv("TZ");
        m_hadZone = old != nullptr;
        if (m_hadZone) m_oldZone = old;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again. Without it, local time conversions could go on using
        // the zone that was in force before.
        tzset();
    }
    // The twelve-hour setting is put back to true, not to a remembered value, so a test may clear
    // it freely as long as a ZoneScope is alive in that test.
    ~ZoneScope()
    {
        if (m_hadZone)
            setenv("TZ", m_oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        // Restoring the variable is not enough by itself: the library's own copy of the zone has
        // to follow it, or the next test would start in this one's zone.
        tzset();
        QVDateTimeTwelveHourTime = true;
    }

private:
    // Keeps a TZ that was not set apart from one set to an empty text. The first has to be removed
    // again, the second written back.
    bool m_hadZone { false };
    std::string m_oldZone;
};

// Takes over the caller's reference: the text is copied out first and the string is then released,
// so the caller must not use or release it afterwards.
std::string Text(QVStringRef string)
{
    std::string text = ValueText(string);
    QVValueRelease(string);
    return text;
}

// Runs one conversion from C text to C++ text. A refused conversion comes back as kInvalid, so the
// case tables can list failures in the same column as results. The converted string is read only
// on success, and the input is released on either path.
std::string Convert(QVExecContext& context, const char* text, uint32_t from, uint32_t from2,
    uint32_t to, uint32_t to2)
{
    QVStringRef value = nullptr;
    QVStringCreateWithCString(text, &value);
    QVStringRef converted = nullptr;
    bool ok = QVDateTimeConvert(context, value, from, from2, to, to2, converted);
    QVValueRelease(value);
    return ok ? Text(converted) : kInvalid;
}

// Widens each char by itself without decoding, so the argument has to be plain ASCII. UTF-8
// sequences would come out as separate wrong units.
std::u16string U(const char* text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Units beyond ASCII become a question mark, so an unexpected character shows up as a mismatch in
// the failure message instead of being dropped.
std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// One text with its source form pair and the result expected in each zone. Results are held as
// text because the conversion returns text, which also leaves room for kInvalid.
struct ParseCase {
    const char* text;
    uint32_t from;
    uint32_t from2;
    const char* utc; // seconds under UTC
    const char* central; // seconds under central European time
};

// The seconds can be checked from one anchor: 1704153600 is midnight UTC on 2 January 2024. 10:30
// adds 37800 and gives 1704191400. Local midnight in central Europe comes an hour earlier, so that
// column is 3600 lower in winter and 7200 lower in July. Rows with a written offset have equal
// columns: 10:30 at -0530 is 16:00 UTC, 57600 past the anchor, or 1704211200. Month 13 of 2024
// carries into January 2025, 366 days later.
const ParseCase kParseCases[] = {
    // No form: the free reading by date and time templates, in either order.
    { "1/2/2024", kNone, kNone, "1704153600", "1704150000" },
    { "1/2/2024 10:30 AM", kNone, kNone, "1704191400", "1704187800" },
    { "10:30 AM 1/2/2024", kNone, kNone, "1704191400", "1704187800" },
    { "1/2/2024 10:30 AM x", kNone, kNone, kInvalid, kInvalid },
    { "1/2/2024 12:00 AM", kNone, kNone, "1704153600", "1704150000" },
    { "1/2/2024 12:30 PM", kNone, kNone, "1704198600", "1704195000" },
    { "1/2/2024 13:00 PM", kNone, kNone, kInvalid, kInvalid },
    { "1/2/2024 13:05", kNone, kNone, "1704200700", "1704197100" },
    { "Tuesday, January 2, 2024", kNone, kNone, "1704153600", "1704150000" },
    { "Tue, Jan 2, 2024 1:05:00 PM", kNone, kNone, "1704200700", "1704197100" },
    { "2/30/2024", kNone, kNone, kInvalid, kInvalid },
    // The century cutoff 35.
    { "1/2/34", kNone, kNone, "2019772800", "2019769200" },
    { "1/2/35", kNone, kNone, kInvalid, kInvalid },
    // Daylight saving: in July central European time is two hours ahead.
    { "7/1/2024 12:00:00 PM", kNone, kNone, "1719835200", "1719828000" },
    // Midnight at the epoch is before it east of Greenwich.
    { "1/1/1970", kNone, kNone, "0", kInvalid },
    // The internet date carries its own offset; the weekday is not checked.
    { "Tue, 2 Jan 2024 10:30:00 +0100", kNone, kNone, "1704187800", "1704187800" },
    { "Fri, 2 Jan 2024 10:30:00 -0530", kInternetDate, kNone, "1704211200", "1704211200" },
    { "2 Jan 2024 10:30:00 +0100", kInternetDate, kNone, kInvalid, kInvalid },
    // Date items are local time and normalised.
    { "2024,1,2,10,30,0,3", kNone, kNone, "1704191400", "1704187800" },
    { "2024,13,2,0,0,0,1", kDateItems, kNone, "1735776000", "1735772400" },
    // Seconds: the range, and rounding to the nearest second.
    { "0", kNone, kNone, "0", "0" },
    { "2.6", kNone, kNone, "3", "3" },
    { "-1", kNone, kNone, kInvalid, kInvalid },
    { "32535244799", kNone, kNone, "32535244799", "32535244799" },
    { "32535244800", kNone, kNone, kInvalid, kInvalid },
    { "", kNone, kNone, kInvalid, kInvalid },
    // Named forms, alone and as pairs; text left over is not a date.
    { "1/2/2024", kShortDate, kNone, "1704153600", "1704150000" },
    { "Tue, Jan 2, 2024", kAbbreviatedDate, kNone, "1704153600", "1704150000" },
    { "Tuesday, January 2, 2024", kEnglish + kLongDate, kNone, "1704153600", "1704150000" },
    { "1/2/2024 1:05 PM", kShortDate, kShortTime, "1704200700", "1704197100" },
    { "1/2/2024 1:05:00 PM", kShortDate, kLongTime, "1704200700", "1704197100" },
    { "1/2/2024 1:05 PM", kShortDate, kNone, kInvalid, kInvalid },
};

// The target is always seconds, which have no zone of their own, so any difference between the two
// columns comes from how the text was read.
TEST(DateTimeTest, DateTextsByFormGiveTheirSeconds)
{
    for (const char* zone : { kUtc, kCentralEurope }) {
        ZoneScope scope(zone);
        QVExecContext context;
        for (const ParseCase& each : kParseCases) {
            const char* expected = zone == kUtc ? each.utc : each.central;
            EXPECT_EQ(Convert(context, each.text, each.from, each.from2, kSeconds, kNone), expected)
                << "\"" << each.text << "\" from " << each.from << "/" << each.from2 << " in "
                << zone;
        }
    }
}

// One moment in seconds with the target form pair and the text expected in each zone.
struct FormatCase {
    const char* seconds;
    uint32_t to;
    uint32_t to2;
    const char* utc;
    const char* central;
};

// 1704187800 is 34200 seconds past midnight UTC on 2 January 2024, so it shows as 9:30 in UTC and
// 10:30 in central Europe. Date items run year, month, day, hour, minute, second and weekday, with
// Sunday as 1, which makes this Tuesday a 3. The short date writes a two-digit year, although
// reading accepts four digits as well.
const FormatCase kFormatCases[] = {
    { "1704187800", kInternetDate, kNone, "Tue, 2 Jan 2024 09:30:00 +0000",
        "Tue, 2 Jan 2024 10:30:00 +0100" },
    { "1719835200", kInternetDate, kNone, "Mon, 1 Jul 2024 12:00:00 +0000",
        "Mon, 1 Jul 2024 14:00:00 +0200" },
    { "1704187800", kDateItems, kNone, "2024,1,2,9,30,0,3", "2024,1,2,10,30,0,3" },
    { "1704187800", kShortDate, kNone, "1/2/24", "1/2/24" },
    { "1704187800", kAbbreviatedDate, kNone, "Tue, Jan 2, 2024", "Tue, Jan 2, 2024" },
    { "1704187800", kLongDate, kLongTime, "Tuesday, January 2, 2024 9:30:00 AM",
        "Tuesday, January 2, 2024 10:30:00 AM" },
    { "1704200700", kShortTime, kNone, "1:05 PM", "2:05 PM" },
    // The internet date stands alone; date items after a form are dropped.
    { "1704187800", kInternetDate, kLongTime, "Tue, 2 Jan 2024 09:30:00 +0000",
        "Tue, 2 Jan 2024 10:30:00 +0100" },
    { "1704187800", kShortDate, kDateItems, "1/2/24", "1/2/24" },
    { "1704153600", kInternet, kNone, "Tue, 2 Jan 2024 00:00:00 +0000",
        "Tue, 2 Jan 2024 01:00:00 +0100" },
    { "0", kSeconds, kNone, "0", "0" },
};

// The mirror of the parsing test: the input is the same moment in both zones, and only the written
// text may shift.
TEST(DateTimeTest, MomentsFormatToEachForm)
{
    for (const char* zone : { kUtc, kCentralEurope }) {
        ZoneScope scope(zone);
        QVExecContext context;
        for (const FormatCase& each : kFormatCases) {
            const char* expected = zone == kUtc ? each.utc : each.central;
            EXPECT_EQ(Convert(context, each.seconds, kSeconds, kNone, each.to, each.to2), expected)
                << each.seconds << " to " << each.to << "/" << each.to2 << " in " << zone;
        }
    }
}

// 1704200700 is 47100 seconds into the day, which is 13:05:00. The same moment is used for writing
// and for reading back.
TEST(DateTimeTest, TwentyFourHourTimeFormatsAndParses)
{
    ZoneScope scope(kUtc);
    // Set after the scope is constructed, and put back by its destructor, so later tests see
    // twelve-hour time again.
    QVDateTimeTwelveHourTime = false;
    QVExecContext context;
    EXPECT_EQ(Convert(context, "1704200700", kSeconds, kNone, kShortTime, kNone), "13:05");
    EXPECT_EQ(Convert(context, "1704200700", kSeconds, kNone, kLongTime, kNone), "13:05:00");
    // Every time template is tried when a time is read, whatever the setting.
    EXPECT_EQ(Convert(context, "1/2/2024 1:05 PM", kShortDate, kShortTime, kSeconds, kNone),
        "1704200700");
}

TEST(DateTimeTest, MissingDateFieldsComeFromToday)
{
    ZoneScope scope(kUtc);
    QVExecContext context;
    QVDateTime now = QVDateTimeGetLocalNow();
    std::string year = std::to_string(now.year);
    // A short date without its year: the trailing "/%y" is optional.
    std::string items = Convert(context, "1/2", kNone, kNone, kDateItems, kNone);
    // Ends after the seconds and their comma. The weekday that follows changes from year to year,
    // so it is left out of the comparison.
    std::string january = year + ",1,2,0,0,0,";
    // If the conversion failed, the text is shorter than the prefix. substr then returns all of it
    // and the check fails with a readable message instead of throwing.
    EXPECT_EQ(items.substr(0, january.size()), january) << items;
    // A time alone is today at that time.
    std::string today = Convert(context, "10:30 AM", kNone, kNone, kDateItems, kNone);
    // std::to_string writes no leading zeros, which matches the way date items are written.
    std::string expected
        = year + "," + std::to_string(now.month) + "," + std::to_string(now.day) + ",10,30,0,";
    EXPECT_EQ(today.substr(0, expected.size()), expected) << today;
}

TEST(DateTimeTest, ConversionToSecondsPutsTheResult)
{
    ZoneScope scope(kUtc);
    QVExecContext context;
    QVStringRef value = nullptr;
    QVStringCreateWithCString("1/2/2024", &value);
    // Starts as the opposite of the expected answer, so the check cannot pass unless the call sets
    // it. The same holds for is_not below.
    bool is_a_date = false;
    QVDatesEvalIsADate(context, value, is_a_date);
    EXPECT_TRUE(is_a_date);
    // Read before the second evaluation, so what is checked here is what the first one put. The
    // value is midnight UTC on 2 January 2024.
    EXPECT_EQ(ResultText(), "1704153600");
    bool is_not = true;
    QVDatesEvalIsNotADate(context, value, is_not);
    EXPECT_FALSE(is_not);
    // One reference serves both evaluations and is given up only after the second.
    QVValueRelease(value);
}

TEST(DateTimeTest, FormatFields)
{
    const QVDateTimeLocale& english = QVDateTimeGetEnglishLocale();
    // The records list year, month, day, hour, minute, second and the offset in minutes east, so
    // 90 is written as +0130 and -330 as -0530. They hold no weekday: %w and the weekday names
    // have to be worked out from the date, as with 29 February 2024, a Thursday and so day 5.
    struct Case {
        QVDateTime record;
        const char* format;
        const char* expected;
    } const cases[] = {
        { { 2024, 1, 2, 0, 5, 9, 90 }, "%z", "+0130" },
        { { 2024, 1, 2, 0, 5, 9, -330 }, "%z", "-0530" },
        { { 2024, 1, 2, 0, 5, 9, 0 }, "%I %#I %J %p", "12 12 00 AM" },
        { { 2024, 1, 2, 12, 5, 9, 0 }, "%I %J %H %p", "12 00 12 PM" },
        { { 2024, 1, 2, 23, 5, 9, 0 }, "%#H:%M:%S %#M:%#S", "23:05:09 5:9" },
        { { 5, 3, 4, 0, 0, 0, 0 }, "%Y %#Y %y %#y %d %m", "0005 5 05 5 04 03" },
        { { 2024, 2, 29, 0, 0, 0, 0 }, "%A %a %B %b %w %%", "Thursday Thu February Feb 5 %" },
        { { 2024, 1, 7, 0, 0, 0, 0 }, "!%w %q.", "1 ." },
        { { 2024, 1, 7, 0, 0, 0, 0 }, "^%#d%", "7%" },
    };
    for (const Case& each : cases)
        EXPECT_EQ(Narrow(QVDateTimeFormat(english, U(each.format), each.record)), each.expected)
            << each.format;
}

TEST(DateTimeTest, MatchingFailsWithoutTouchingTheRecord)
{
    const QVDateTimeLocale& english = QVDateTimeGetEnglishLocale();
    // Every field has a nonzero value, so a field that was cleared or overwritten can be told from
    // one left alone.
    QVDateTime record { 1, 2, 3, 4, 5, 6, 7 };
    const QVDateTime before = record;
    uint32_t mask = 0;
    size_t position = 0;
    // A month without a day, a minute without an hour, a name not in the table.
    for (const char* format : { "%m/%Y", "%M", "%B %#d" }) {
        std::u16string text = U("7/2024");
        EXPECT_FALSE(
            QVDateTimeMatchTemplate(english, 35, false, U(format), text, position, record, mask))
            << format;
    }
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(record.year, before.year);
    EXPECT_EQ(record.bias, before.bias);
    // A signed offset: "+0130" is 90 minutes east.
    std::u16string zone = U("+0130");
    // Relies on the failed attempts having left position at 0. The match then moves it past all
    // five characters. A failure stops the test here, since the checks after it would only look at
    // the old record.
    ASSERT_TRUE(QVDateTimeMatchTemplate(english, 35, false, U("%z"), zone, position, record, mask));
    EXPECT_EQ(record.bias, 90);
    EXPECT_EQ(position, 5u);
}

TEST(DateTimeTest, NormalizeCarriesAndBorrows)
{
    // Each unit carries into the next larger one. Month 0 is December of the year before, so month
    // -12 of 2024 is December 2022. Day 0 of March is the last day of February, 29 or 28 depending
    // on the year. One second before midnight on 1 January 2024 borrows through every field and
    // gives 31 December 2023 23:59:59. The offset is carried along unchanged.
    struct Case {
        QVDateTime in;
        // 146097 is the number of days in 400 Gregorian years, so January day 146098 of 2024 is 1
        // January 2424. In the last two cases the month still wraps while the year stays at the
        // limit. The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an
        // int literal.
        QVDateTime out;
    } const cases[] = {
        { { 2024, 13, 2, 0, 0, 0, 0 }, { 2025, 1, 2, 0, 0, 0, 0 } },
        { { 2024, 0, 15, 0, 0, 0, 0 }, { 2023, 12, 15, 0, 0, 0, 0 } },
        { { 2024, -12, 1, 0, 0, 0, 0 }, { 2022, 12, 1, 0, 0, 0, 0 } },
        { { 2024, 3, 0, 0, 0, 0, 0 }, { 2024, 2, 29, 0, 0, 0, 0 } },
        { { 2023, 3, 0, 0, 0, 0, 0 }, { 2023, 2, 28, 0, 0, 0, 0 } },
        { { 2024, 1, 1, 0, 0, -1, 60 }, { 2023, 12, 31, 23, 59, 59, 60 } },
        { { 2024, 12, 31, 23, 59, 60, 0 }, { 2025, 1, 1, 0, 0, 0, 0 } },
        { { 2024, 1, 2, 10, -90, 0, 0 }, { 2024, 1, 2, 8, 30, 0, 0 } },
        { { 2024, 1, 31, 48, 0, 0, 0 }, { 2024, 2, 2, 0, 0, 0, 0 } },
        { { 1900, 2, 29, 0, 0, 0, 0 }, { 1900, 3, 1, 0, 0, 0, 0 } },
        { { 2000, 2, 29, 0, 0, 0, 0 }, { 2000, 2, 29, 0, 0, 0, 0 } },
        // Whole 400-year cycles of days move the year at once.
        { { 2024, 1, 146097 + 1, 0, 0, 0, 0 }, { 2424, 1, 1, 0, 0, 0, 0 } },
        { { 2024, 1, 1 - 146097, 0, 0, 0, 0 }, { 1624, 1, 1, 0, 0, 0, 0 } },
        // Fields from outside text: the year stays at the end of its range
        // instead of overflowing.
        { { 2147483647, 13, 1, 0, 0, 0, 0 }, { 2147483647, 1, 1, 0, 0, 0, 0 } },
        { { -2147483647 - 1, 0, 1, 0, 0, 0, 0 }, { -2147483647 - 1, 12, 1, 0, 0, 0, 0 } },
    };
    for (const Case& each : cases) {
        // Normalising works in place, so a copy is changed and the original stays available for
        // the failure message.
        QVDateTime record = each.in;
        QVDateTimeNormalize(record);
        const QVDateTime& out = each.out;
        // All the fields are tested in one expectation, so a failure prints the whole record
        // before and after rather than one field at a time.
        EXPECT_TRUE(record.year == out.year && record.month == out.month && record.day == out.day
            && record.hour == out.hour && record.minute == out.minute && record.second == out.second
            && record.bias == out.bias)
            << each.in.year << "-" << each.in.month << "-" << each.in.day << " " << each.in.hour
            << ":" << each.in.minute << ":" << each.in.second << " became " << record.year << "-"
            << record.month << "-" << record.day << " " << record.hour << ":" << record.minute
            << ":" << record.second;
    }
}

TEST(DateTimeTest, NameListsAndDateFormats)
{
    QVExecContext context;
    QVStringRef text = nullptr;
    // Every successful call hands over a new string, which Text releases, so the one variable can
    // be reused. The calls are asserted because after a failure it could still hold the string
    // released before, and Text would read it again.
    ASSERT_TRUE(QVDateTimeGetMonthNames(context, 1001, text));
    EXPECT_EQ(Text(text), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12");
    ASSERT_TRUE(QVDateTimeGetMonthNames(context, 1002, text));
    EXPECT_EQ(Text(text), "Jan\nFeb\nMar\nApr\nMay\nJun\nJul\nAug\nSep\nOct\nNov\nDec");
    ASSERT_TRUE(QVDateTimeGetMonthNames(context, 0, text));
    // The first 17 characters cover two full names with their line breaks, 8 for January and 9 for
    // February, enough to show that code 0 gives full names.
    EXPECT_EQ(Text(text).substr(0, 17), "January\nFebruary\n");
    ASSERT_TRUE(QVDateTimeGetWeekDayNames(context, 1003, text));
    EXPECT_EQ(Text(text), "Sunday\nMonday\nTuesday\nWednesday\nThursday\nFriday\nSaturday");
    ASSERT_TRUE(QVDateTimeGetWeekDayNames(context, 1, text));
    // Code 1 gives the same kind of list as 1001 does for months: plain numbers, one to a line.
    EXPECT_EQ(Text(text), "1\n2\n3\n4\n5\n6\n7");
    ASSERT_TRUE(QVDateTimeGetDateFormat(1001, text));
    // This is the template itself, not a date formatted with it, so the result does not depend on
    // the clock.
    EXPECT_EQ(Text(text), "%#m/%#d/%y");
    ASSERT_TRUE(QVDateTimeGetDateFormat(1002, text));
    EXPECT_EQ(Text(text), "%a, %b %#d, %#Y");
    ASSERT_TRUE(QVDateTimeGetDateFormat(1003, text));
    EXPECT_EQ(Text(text), "%A, %B %#d, %#Y");
}

TEST(DateTimeTest, CurrentDateAndTimeForms)
{
    ZoneScope scope(kUtc);
    QVExecContext context;
    QVDateTime now = QVDateTimeGetLocalNow();
    // Under the pinned UTC zone the local offset has to be zero, whatever the day of the run.
    EXPECT_EQ(now.bias, 0);
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVDateTimeGetDate(context, 1004, text));
    std::string internet = Text(text);
    // The date changes with each run, so only its fixed end is compared.
    EXPECT_EQ(internet.substr(internet.size() - 5), "+0000");
    ASSERT_TRUE(QVDateTimeGetDate(context, 1003, text));
    std::string long_date = Text(text);
    EXPECT_NE(long_date.find(", "), std::string::npos);
    ASSERT_TRUE(QVDateTimeGetTime(context, 1003, text));
    std::string long_time = Text(text);
    // Depends on the twelve-hour setting being true, which is how each ZoneScope leaves it.
    EXPECT_TRUE(long_time.ends_with(" AM") || long_time.ends_with(" PM")) << long_time;
    // The short date and time read back as today.
    ASSERT_TRUE(QVDateTimeGetDate(context, 0, text));
    // The temporary string lives until the end of the whole expression, so its c_str pointer stays
    // valid throughout Convert.
    EXPECT_NE(Convert(context, Text(text).c_str(), kNone, kNone, kSeconds, kNone), kInvalid);
    ASSERT_TRUE(QVDateTimeGetTime(context, 0, text));
    // A time without a date is completed from today, so it still converts to seconds.
    EXPECT_NE(Convert(context, Text(text).c_str(), kNone, kNone, kSeconds, kNone), kInvalid);
}

TEST(DateTimeTest, LocalePicturesBecomeTemplates)
{
    struct Case {
        const char* picture;
        const char* expected;
    };
    // The length of a run of letters selects the field: d, dd, ddd and dddd become %#d, %d, %a and
    // %A. A run of a length with no field, such as yyy or ddddd, writes nothing, while the
    // separators around it remain. Quoted text is copied without its quotes, and an empty pair of
    // quotes disappears.
    const Case dates[] = {
        { "M/d/yyyy", "%#m/%#d/%Y" },
        { "dd.MM.yy", "%d.%m.%y" },
        { "dddd, MMMM d, yyyy", "%A, %B %#d, %Y" },
        { "ddd, MMM d y", "%a, %b %#d %#y" },
        { "d 'de' MMMM 'de' yyyy", "%#d de %B de %Y" },
        { "yyy-''MM", "-%m" },
        { "ddddd MMMMM yyyyy", "  " },
    };
    for (const Case& each : dates)
        EXPECT_EQ(Narrow(QVDateTimeConvertDatePicture(U(each.picture))), each.expected)
            << each.picture;
    const Case times[] = {
        { "h:mm:ss tt", "%#I:%M:%S %p" },
        { "HH:mm", "%H:%M" },
        { "H 'h' m", "%#H h %#M" },
        { "hh:mm:ss t", "%I:%M:%S %p" },
        { "hhh:mmm:s", "::%#S" },
    };
    for (const Case& each : times)
        EXPECT_EQ(Narrow(QVDateTimeConvertTimePicture(U(each.picture))), each.expected)
            << each.picture;
}

// Sets LC_ALL for one test and puts it back.
class LocaleScope {
public:
    // LC_ALL takes precedence over LANG and the separate LC_ variables, so this one variable is
    // enough to choose the locale. Only the environment changes here, so a table has to be built
    // while the scope is alive.
    explicit LocaleScope(const char* name)
    {
        // Copied before setenv for the same reason as the zone above: the returned pointer may not
        // survive the change.
        const char* old = getenv("LC_ALL");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv("LC_ALL", name, 1);
    }
    ~LocaleScope()
    {
        if (m_had)
            setenv("LC_ALL", m_old.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    bool m_had { false };
    std::string m_old;
};

TEST(DateTimeTest, SystemTableFollowsTheLocale)
{
    {
        LocaleScope scope("en_US.UTF-8");
        QVDateTimeLocale table;
        QVDateTimeBuildSystemLocale(table);
        const QVDateTimeLocale& english = QVDateTimeGetEnglishLocale();
        // The names and designators agree with the English table.
        for (uint32_t slot = 0; slot < 38; slot++)
            EXPECT_EQ(Narrow(table.slots[slot]), Narrow(english.slots[slot])) << slot;
        // The leading ^ on the short date and ! on the times belong to the stored template, so
        // they are compared here even though formatting does not write them.
        EXPECT_EQ(Narrow(table.slots[38]), "^%#m/%#d/%y");
        EXPECT_EQ(Narrow(table.slots[39]), "%a, %b %#d, %Y");
        EXPECT_EQ(Narrow(table.slots[40]), "%A, %B %#d, %Y");
        EXPECT_EQ(Narrow(table.slots[41]), "!%#I:%M %p");
        // These three slots share one template that includes the seconds, unlike slot 41.
        for (uint32_t slot : { 42u, 43u, 44u })
            EXPECT_EQ(Narrow(table.slots[slot]), "!%#I:%M:%S %p") << slot;
        EXPECT_EQ(Narrow(table.slots[45]), "AM");
        EXPECT_EQ(Narrow(table.slots[46]), "PM");
    }
    {
        LocaleScope scope("de_DE.UTF-8");
        // A new table for the second locale, so no text from the English one can satisfy the
        // German checks.
        QVDateTimeLocale table;
        QVDateTimeBuildSystemLocale(table);
        // Weekdays start with Sunday in slot 0 even for a locale whose week begins on Monday, and
        // January is in slot 14.
        EXPECT_EQ(Narrow(table.slots[0]), "Sonntag");
        EXPECT_EQ(Narrow(table.slots[1]), "Montag");
        EXPECT_EQ(Narrow(table.slots[14]), "Januar");
        EXPECT_EQ(Narrow(table.slots[38]), "^%d.%m.%y");
        EXPECT_EQ(Narrow(table.slots[40]), "%A, %#d. %B %Y");
        EXPECT_EQ(Narrow(table.slots[44]), "!%H:%M:%S");
        // A German date reads with the German table.
        std::u16string text = U("Dienstag, 2. Januar 2024");
        // Starts at zero, so the year, month and day checked below can only have come from the
        // text.
        QVDateTime record {};
        uint32_t mask = 0;
        size_t position = 0;
        // The template and the names come from the same table: slot 40 gives the order of the
        // fields, and the name slots let Dienstag and Januar be recognised.
        ASSERT_TRUE(QVDateTimeMatchTemplate(
            table, 35, true, table.slots[40], text, position, record, mask));
        EXPECT_EQ(record.year, 2024);
        EXPECT_EQ(record.month, 1);
        EXPECT_EQ(record.day, 2);
        // The match has to reach the end of the text, which shows that nothing was left unread.
        EXPECT_EQ(position, text.size());
    }
}

} // namespace
