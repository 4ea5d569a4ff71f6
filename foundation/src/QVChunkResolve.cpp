// Resolution of 1-based chunk positions (negative ones counting from the end)
// into zero-based starts and counts, with the unit count asked for lazily.

#include "QVChunkIndex.h"

#include "QVData.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringIndex.h"

namespace {

// Counts at most once, and only when a caller needs the total.
class LazyTotal {
public:
    LazyTotal(QVChunkCountCallback count, void* context, const QVRange* range)
        : m_count(count)
        , m_context(context)
        , m_range(range)
    {
    }
    int64_t Get()
    {
        if (!m_known) {
            uint32_t total = m_count(m_context, m_range);
            m_total = total > 2147483647u ? 2147483647 : int64_t(total);
            m_known = true;
        }
        return m_total;
    }

private:
    QVChunkCountCallback m_count;
    void* m_context;
    const QVRange* m_range;
    int64_t m_total = 0;
    bool m_known = false;
};

uint32_t SubRangeLength(uint32_t length, const QVRange* range)
{
    if (range == nullptr)
        return length;
    if (range->offset >= length)
        return 0;
    uint64_t end = uint64_t(range->offset) + range->length;
    return end > length ? length - range->offset : range->length;
}

uint32_t CountBytes(void* context, const QVRange* range)
{
    return SubRangeLength(QVDataGetLength(static_cast<QVDataRef>(context)), range);
}

uint32_t CountCodeunits(void* context, const QVRange* range)
{
    return SubRangeLength(QVStringGetLength(static_cast<QVStringRef>(context)), range);
}

uint32_t CountElements(void* context, const QVRange* range)
{
    return SubRangeLength(QVProperListGetLength(static_cast<QVProperListRef>(context)), range);
}

uint32_t CountCharacters(void* context, const QVRange* range)
{
    QVStringRef string = static_cast<QVStringRef>(context);
    QVRange units = range != nullptr ? *range : QVRangeMake(0, QVStringGetLength(string));
    QVRange characters;
    if (!QVStringUnmapGraphemeIndices(string, units, &characters))
        return 0;
    return characters.length;
}

} // namespace

bool QVChunkResolveRange(QVChunkResolveOptions options, int32_t first, int32_t last,
    QVChunkCountCallback count, void* context, const QVRange* range, uint32_t* r_start,
    uint32_t* r_count)
{
    LazyTotal total(count, context, range);
    int64_t start = first < 0 ? int64_t(first) + total.Get() : int64_t(first) - 1;
    int64_t end = last < 0 ? int64_t(last) + 1 + total.Get() : int64_t(last);
    int64_t length = start >= 0 ? end - start : end;

    if ((options & kQVChunkResolveStrict) != 0) {
        if (start < -1 || (start == -1 && (options & kQVChunkResolveAllowBeforeFirst) == 0))
            return false;
        // An empty or reversed range is rejected alike.
        if (length <= 0)
            return false;
        int64_t after = start + length;
        if (after > total.Get() + 1
            || (after == total.Get() + 1 && (options & kQVChunkResolveAllowAfterLast) == 0))
            return false;
    }
    *r_start = uint32_t(start > 0 ? start : 0);
    *r_count = uint32_t(length > 0 ? (length > UINT32_MAX ? UINT32_MAX : length) : 0);
    return true;
}

bool QVChunkResolveIndex(QVChunkResolveOptions options, int32_t index, QVChunkCountCallback count,
    void* context, const QVRange* range, uint32_t* r_start, uint32_t* r_count)
{
    LazyTotal total(count, context, range);
    int64_t position = index < 0 ? int64_t(index) + total.Get() : int64_t(index) - 1;
    if ((options & kQVChunkResolveStrict) != 0) {
        if (position < -1 || (position == -1 && (options & kQVChunkResolveAllowBeforeFirst) == 0))
            return false;
        if (position > total.Get()
            || (position == total.Get() && (options & kQVChunkResolveAllowAfterLast) == 0))
            return false;
    }
    *r_start = uint32_t(position > 0 ? position : 0);
    *r_count = position >= 0 ? 1 : 0;
    return true;
}

bool QVChunkResolveByteRange(QVDataRef data, const QVRange* range, int32_t first, int32_t last,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count)
{
    return QVChunkResolveRange(options, first, last, CountBytes, data, range, r_start, r_count);
}

bool QVChunkResolveByteIndex(QVDataRef data, const QVRange* range, int32_t index,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count)
{
    return QVChunkResolveIndex(options, index, CountBytes, data, range, r_start, r_count);
}

bool QVChunkResolveCodeunitRange(QVStringRef string, const QVRange* range, int32_t first,
    int32_t last, QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count)
{
    return QVChunkResolveRange(
        options, first, last, CountCodeunits, string, range, r_start, r_count);
}

bool QVChunkResolveCodeunitIndex(QVStringRef string, const QVRange* range, int32_t index,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count)
{
    return QVChunkResolveIndex(options, index, CountCodeunits, string, range, r_start, r_count);
}

bool QVChunkResolveCharRange(QVStringRef string, const QVRange* range, int32_t first, int32_t last,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count)
{
    return QVChunkResolveRange(
        options, first, last, CountCharacters, string, range, r_start, r_count);
}

bool QVChunkResolveCharIndex(QVStringRef string, const QVRange* range, int32_t index,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count)
{
    return QVChunkResolveIndex(options, index, CountCharacters, string, range, r_start, r_count);
}

bool QVChunkResolveElementRange(QVProperListRef list, const QVRange* range, int32_t first,
    int32_t last, QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count)
{
    return QVChunkResolveRange(options, first, last, CountElements, list, range, r_start, r_count);
}

bool QVChunkResolveElementIndex(QVProperListRef list, const QVRange* range, int32_t index,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count)
{
    return QVChunkResolveIndex(options, index, CountElements, list, range, r_start, r_count);
}
