// Compiles an arbitrary pattern through the pattern cache and matches it over
// an arbitrary subject and range, and filters the subject's lines with it. A
// pattern that does not compile must leave an error text and no record; a
// match must give pairs inside the range; a runaway pattern must stop at the
// library's match limit.
//
// Input: a flags byte (bit 0 caseless, bit 1 filter the lines, bit 2 empty
// the cache afterwards, bits 3-7 the range's start), the pattern length in
// UTF-16 code units (one byte), the pattern as little-endian code units, then
// the subject as native text.

#include "FuzzEngineSetup.h"
#include "QVRegex.h"
#include "QVTextSearch.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

namespace {

enum : uint8_t {
    kCaseless = 1,
    kFilter = 2,
    kClearCache = 4,
    kStartShift = 3,
};

void Check(bool condition)
{
    if (!condition) abort();
}

void FuzzMatch(QVStringRef pattern, QVStringRef subject, uint8_t flags)
{
    QVRegexPattern* record = QVRegexCompile(pattern, (flags & kCaseless) == 0);
    if (record == nullptr) {
        QVStringRef error = QVRegexGetError();
        Check(QVStringGetLength(error) != 0);
        QVValueRelease(error);
        return;
    }
    Check(record->pattern == pattern);
    Check(QVRegexCompile(pattern, (flags & kCaseless) == 0) == record);
    uint32_t length = QVStringGetLength(subject);
    uint32_t start = flags >> kStartShift;
    if (start > length) start = length;
    if (!QVRegexMatch(record, subject, start, length - start)) return;
    for (const auto& pair : record->matches) {
        if (pair[0] < 0) {
            Check(pair[1] < 0);
            continue;
        }
        Check(uint32_t(pair[1]) <= length - start);
    }
}

void FuzzFilter(QVStringRef pattern, QVStringRef subject)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVStringRef filtered = nullptr;
    QVTextFilter(context, subject, pattern, QVTextFilterKind::Regex, QVTextFilterChunk::Lines,
        QVTextFilterMode::Keep, filtered);
    if (filtered == nullptr) {
        Check(context.GetStatus() == kQVExecStatusError);
        return;
    }
    Check(QVStringGetLength(filtered) <= QVStringGetLength(subject));
    QVValueRelease(filtered);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 2) return 0;
    uint8_t flags = input[0];
    size_t units = input[1];
    if (units * 2 > size - 2) units = (size - 2) / 2;
    std::vector<QVChar> pattern_units(units);
    for (size_t index = 0; index < units; index++)
        pattern_units[index] = QVChar(input[2 + 2 * index] | (input[3 + 2 * index] << 8));
    const uint8_t* rest = input + 2 + 2 * units;
    QVStringRef pattern = nullptr;
    QVStringRef subject = nullptr;
    if (!QVStringCreateWithChars(pattern_units.data(), uint32_t(units), &pattern)
        || !QVStringCreateWithNativeChars(
            reinterpret_cast<const char*>(rest), uint32_t(input + size - rest), &subject))
        abort();
    if ((flags & kFilter) != 0)
        FuzzFilter(pattern, subject);
    else
        FuzzMatch(pattern, subject, flags);
    if ((flags & kClearCache) != 0) QVRegexClearCache();
    QVValueRelease(pattern);
    QVValueRelease(subject);
    QVExecutionErrors().Clear();
    return 0;
}
