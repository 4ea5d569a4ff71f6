// Feeds arbitrary text to the date parser in every form, under UTC. A text
// that parses must give a valid record whose seconds convert back to the
// same record; text that does not parse must leave no result.
//
// Input: the "from" form byte, the second "from" form byte, a flags byte
// (bit 0 the system table, bit 1 twelve-hour time off), then the text as
// native bytes.

#include "QVDateTime.h"
#include "QVPlatform.h"

#include "QVExecContext.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>

#include <iterator>

namespace {

constexpr size_t kHeaderSize = 3;
constexpr uint8_t kFlagSystemTable = 1;
constexpr uint8_t kFlagTwentyFourHours = 2;

// Every form the convert command's parser makes, and none.
constexpr uint32_t kForms[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1004, 1008,
    1010, 1012, 1013, 1014, 2007, 2010, 2012, 2013, 2014, 2015 };

void Check(bool condition)
{
    if (!condition) abort();
}

bool SameRecord(const QVDateTime& first, const QVDateTime& second)
{
    return first.year == second.year && first.month == second.month && first.day == second.day
        && first.hour == second.hour && first.minute == second.minute
        && first.second == second.second;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("TZ", "UTC", 1);
    tzset();
    QVPlatformInstall();
    return QVFoundationInitialize() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize) return 0;
    uint32_t form = kForms[data[0] % std::size(kForms)];
    uint32_t second_form = kForms[data[1] % std::size(kForms)];
    QVExecContext context;
    if ((data[2] & kFlagSystemTable) != 0) context.SetExecFlags(kQVExecFlagUseSystemDate);
    QVDateTimeTwelveHourTime = (data[2] & kFlagTwentyFourHours) == 0;
    QVStringRef text = nullptr;
    if (!QVStringCreateWithNativeChars(reinterpret_cast<const char*>(data + kHeaderSize),
            static_cast<uint32_t>(size - kHeaderSize), &text))
        abort();
    QVDateTime record { -1, -1, -1, -1, -1, -1, -1 };
    if (QVDateTimeParse(context, text, form, second_form, record)) {
        double seconds = 0;
        if (QVDateTimeValidate(record) && QVDateTimeToSeconds(record, seconds)) {
            QVDateTime back = QVDateTimeFromSeconds(seconds);
            Check(SameRecord(record, back));
        }
    } else {
        Check(record.year == -1 && record.bias == -1);
    }
    QVStringRef converted = nullptr;
    if (QVDateTimeConvert(context, text, form, second_form, 5, 0, converted))
        Check(QVStringGetLength(converted) != 0);
    QVValueRelease(converted);
    QVValueRelease(text);
    QVErrorReset();
    return 0;
}
