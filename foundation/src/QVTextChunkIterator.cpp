// Text chunk iteration: the iterator family that walks a string by lines,
// paragraphs, items, words, sentences, true words, characters, code points or
// code units, and the questions asked on top of the walk.

#include "QVTextChunkIterator.h"

#include "QVStringInternal.h"

#include "QVLocale.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringIndex.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

uint32_t Length(QVStringRef string)
{
    return QVStringGetLength(string);
}

bool IsWhiteSpaceUnit(QVChar unit)
{
    if (unit < 0x80)
        return unit == u' ' || (unit >= 0x09 && unit <= 0x0D);
    return QVUnicodeIsWhitespace(unit);
}

// Whether searching for this one-unit delimiter may use a plain unit scan under
// every comparison option: ASCII characters that have no case partner and
// that no combining mark composes with. (Letters have case; "<", "=" and ">"
// compose with a following U+0338.)
bool IsPlainDelimiterUnit(QVChar unit)
{
    if (unit >= 0x80 || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'))
        return false;
    return unit != u'<' && unit != u'=' && unit != u'>';
}

// The first unit equal to the given one in [cursor, end), or end, for
// either width of unit. block_mask gives a bit for each of the sixteen units
// from a place that equals the unit. Thirty-two units are compared at a
// time, so that most short chunks (items, lines of a few words) take one
// step, and long ones run at the memory's speed; inline, so that a short
// chunk's step calls nothing.
template<typename Unit, typename BlockMask>
inline __attribute__((always_inline)) const Unit* FindInBlocks(
    const Unit* cursor, const Unit* end, Unit unit, BlockMask block_mask)
{
    while (end - cursor >= 32) {
        uint32_t mask = block_mask(cursor) | (block_mask(cursor + 16) << 16);
        if (mask != 0)
            return cursor + __builtin_ctz(mask);
        cursor += 32;
    }
    if (end - cursor >= 16) {
        uint32_t mask = block_mask(cursor);
        if (mask != 0)
            return cursor + __builtin_ctz(mask);
        cursor += 16;
    }
    return std::find(cursor, end, unit);
}

inline __attribute__((always_inline)) const QVChar* FindUnit(const QVChar* cursor, const QVChar* end, QVChar unit)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(unit));
    return FindInBlocks(cursor, end, unit, [&](const QVChar* at) {
        __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wanted);
        __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8)), wanted);
        // Each unit gives two bits of the byte mask; packing keeps one a unit.
        return uint32_t(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    });
#else
    return std::find(cursor, end, unit);
#endif
}

inline __attribute__((always_inline)) const char* FindByte(const char* cursor, const char* end, char byte)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    return FindInBlocks(cursor, end, byte, [&](const char* at) {
        return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wanted)));
    });
#else
    return std::find(cursor, end, byte);
#endif
}

// The offset of the first plain delimiter unit in [start, end) of the text's
// buffer, or end. The buffer is looked up at every call, because another
// holder of the string may change its storage form between steps.
inline __attribute__((always_inline)) uint32_t ScanForUnit(QVStringRef string, QVChar unit, uint32_t start, uint32_t end)
{
    const QVString* text = QVStringResolve(static_cast<const QVString*>(string));
    if (!QVStringHasFlags(text, kQVStringFlagUnicode)) {
        // A plain unit is ASCII, so in native text it is one byte.
        const char* bytes = text->native;
        return uint32_t(FindByte(bytes + start, bytes + end, char(unit)) - bytes);
    }
    const QVChar* units = text->chars;
    return uint32_t(FindUnit(units + start, units + end, unit) - units);
}

// The delimiter's one unit when it may be found by a plain scan.
bool PlainDelimiter(QVStringRef delimiter, QVChar& r_unit)
{
    const QVString* text = QVStringResolve(static_cast<const QVString*>(delimiter));
    if (text->length != 1)
        return false;
    r_unit = QVStringHasFlags(text, kQVStringFlagUnicode) ? text->chars[0] : QVChar((unsigned char)text->native[0]);
    return IsPlainDelimiterUnit(r_unit);
}

} // namespace

QVTextChunkIterator::QVTextChunkIterator(QVStringRef string, const QVRange* sub_range, QVChunkType type)
    : string(QVValueRetain(string))
    , type(type)
{
    uint32_t length = Length(string);
    uint32_t start = 0;
    end = length;
    if (sub_range != nullptr) {
        start = sub_range->offset < length ? sub_range->offset : length;
        if (sub_range->length != UINT32_MAX) {
            uint64_t wanted = uint64_t(sub_range->offset) + sub_range->length;
            end = wanted < length ? uint32_t(wanted) : length;
        }
        if (end < start)
            end = start;
        last = sub_range->length == 0 || sub_range->offset >= length;
    }
    range = QVRangeMake(start, 0);
    if (start >= end)
        last = true;
}

QVTextChunkIterator::~QVTextChunkIterator()
{
    QVValueRelease(string);
}

bool QVTextChunkIterator::CurrentChunkMatches(QVStringRef needle, bool whole)
{
    if (whole)
        return QVStringSubstringIsEqualTo(string, range, needle, options);
    return QVStringSubstringContains(string, range, needle, options);
}

uint32_t QVTextChunkIterator::ChunkOffset(QVStringRef needle, uint32_t skip, const uint32_t* limit, bool whole)
{
    for (uint64_t i = 0; i <= skip; ++i) {
        if (!Next())
            return 0;
    }
    for (uint32_t index = 1;; ++index) {
        if (limit != nullptr && index > *limit)
            return 0;
        if (CurrentChunkMatches(needle, whole))
            return index;
        if (!Next())
            return 0;
    }
}

uint32_t QVTextChunkIterator::CountChunks()
{
    uint32_t count = 0;
    while (Next())
        count += 1;
    return count;
}

bool QVTextChunkIterator::IsAmong(QVStringRef needle)
{
    if (QVStringIsEmpty(needle))
        return false;
    while (Next()) {
        if (QVStringSubstringIsEqualTo(string, range, needle, options))
            return true;
    }
    return false;
}

QVTextChunkIteratorGrapheme::QVTextChunkIteratorGrapheme(QVStringRef string, const QVRange* sub_range)
    : QVTextChunkIterator(string, sub_range, kQVChunkTypeCharacter)
{
}

bool QVTextChunkIteratorGrapheme::Next()
{
    uint32_t start = range.offset + range.length;
    if (start >= end)
        return false;
    int32_t boundary = QVStringNextGraphemeBoundary(string, start);
    if (boundary < 0 || uint32_t(boundary) >= end) {
        range = QVRangeMake(start, end - start);
        last = true;
    } else {
        range = QVRangeMake(start, uint32_t(boundary) - start);
    }
    return true;
}

QVTextChunkIteratorCodepoint::QVTextChunkIteratorCodepoint(QVStringRef string, const QVRange* sub_range)
    : QVTextChunkIterator(string, sub_range, kQVChunkTypeCodepoint)
{
}

bool QVTextChunkIteratorCodepoint::Next()
{
    uint32_t start = range.offset + range.length;
    if (start >= end)
        return false;
    uint32_t length = QVStringIsValidSurrogatePair(string, start) && start + 2 <= end ? 2 : 1;
    range = QVRangeMake(start, length);
    last = start + length == end;
    return true;
}

QVTextChunkIteratorCodeunit::QVTextChunkIteratorCodeunit(QVStringRef string, const QVRange* sub_range,
                                                         QVChunkType type)
    : QVTextChunkIterator(string, sub_range, type)
{
}

bool QVTextChunkIteratorCodeunit::Next()
{
    uint32_t start = range.offset + range.length;
    if (end != 0 && start == end - 1)
        last = true;
    if (start >= end)
        return false;
    range = QVRangeMake(start, 1);
    return true;
}

uint32_t QVTextChunkIteratorCodeunit::ChunkOffset(QVStringRef needle, uint32_t skip, const uint32_t* limit,
                                                  bool whole)
{
    QVRange found;
    uint32_t length = limit != nullptr ? *limit : end;
    if (!QVStringFind(string, QVRangeMake(skip, length), needle, options, &found))
        return 0;
    if (whole && found.length != 1)
        return 0;
    return found.offset + 1;
}

uint32_t QVTextChunkIteratorCodeunit::CountChunks()
{
    return end;
}

bool QVTextChunkIteratorCodeunit::IsAmong(QVStringRef needle)
{
    if (QVStringIsEmpty(needle))
        return false;
    QVRange found;
    return QVStringFind(string, QVRangeMake(0, end), needle, options, &found);
}

QVTextChunkIteratorDelimited::QVTextChunkIteratorDelimited(QVStringRef string, const QVRange* sub_range,
                                                           QVChunkType type, QVStringRef delimiter)
    : QVTextChunkIterator(string, sub_range, type)
    , delimiter_length(QVStringGetLength(delimiter))
    , delimiter(QVValueRetain(delimiter))
{
}

QVTextChunkIteratorDelimited::~QVTextChunkIteratorDelimited()
{
    QVValueRelease(delimiter);
}

void QVTextChunkIteratorDelimited::SetDelimiter(QVStringRef new_delimiter)
{
    QVStringRef old = delimiter;
    delimiter = QVValueRetain(new_delimiter);
    QVValueRelease(old);
}

namespace {

// The step of Next for a delimiter that needs the general search: kept out of
// line so that the plain scan's step stays small.
__attribute__((noinline)) bool SearchDelimiter(QVTextChunkIteratorDelimited& iterator, uint32_t start)
{
    uint32_t end = iterator.end;
    QVRange found;
    if (!QVStringFind(iterator.string, QVRangeMake(start, end - start), iterator.delimiter, iterator.options, &found)) {
        iterator.range = QVRangeMake(start, end - start);
        iterator.last = true;
        return true;
    }
    iterator.range = QVRangeMake(start, found.offset - start);
    iterator.delimiter_length = found.length;
    iterator.last = found.offset + found.length == end;
    return true;
}

} // namespace

inline __attribute__((always_inline)) void QVTextChunkIteratorDelimited::StepOverPlainUnit(QVChar unit, uint32_t start)
{
    uint32_t offset = ScanForUnit(string, unit, start, end);
    range = QVRangeMake(start, offset - start);
    delimiter_length = 1;
    // The chunk is the last when no delimiter was found (the offset is the
    // end) or the one found ends the text.
    last = uint64_t(offset) + 1 >= end;
}

bool QVTextChunkIteratorDelimited::Next()
{
    uint64_t position = uint64_t(range.offset) + range.length + (first ? 0 : delimiter_length);
    if (position >= end)
        return false;
    uint32_t start = uint32_t(position);
    first = false;
    // The common step: a one-unit delimiter already known to be plain (line
    // feed, comma, tab). It is the inline scan alone, with no call, so it
    // needs no registers saved; every other step goes on in NextFrom.
    if (delimiter == m_plain_for && m_plain) {
        StepOverPlainUnit(m_plain_unit, start);
        return true;
    }
    return NextFrom(start);
}

bool QVTextChunkIteratorDelimited::NextFrom(uint32_t start)
{
    // A plain delimiter whose answer is not kept is found by the same scan,
    // which gives the same answer as the general search.
    QVChar unit;
    if (PlainDelimiterUnit(unit)) {
        StepOverPlainUnit(unit, start);
        return true;
    }
    return SearchDelimiter(*this, start);
}

bool QVTextChunkIteratorDelimited::PlainDelimiterUnit(QVChar& r_unit)
{
    if (delimiter != m_plain_for) {
        m_plain = PlainDelimiter(delimiter, m_plain_unit);
        // Only an immutable delimiter's answer can be kept: its text never changes.
        m_plain_for = QVStringIsMutable(delimiter) ? nullptr : delimiter;
    }
    r_unit = m_plain_unit;
    return m_plain;
}

// Whether the text [offset, offset + length) is bounded by delimiters (or the
// ends of the string) on both sides.
bool QVTextChunkIteratorDelimited::IsWholeChunkAt(uint32_t offset, uint32_t length)
{
    uint32_t matched;
    if (offset != 0 && !QVStringSharedSuffix(string, QVRangeMake(0, offset), delimiter, options, &matched))
        return false;
    uint32_t after = offset + length;
    uint32_t total = Length(string);
    return after == total
        || QVStringSharedPrefix(string, QVRangeMake(after, total - after), delimiter, options, &matched);
}

bool QVTextChunkIteratorDelimited::IsAmong(QVStringRef needle)
{
    if (QVStringIsEmpty(needle)) {
        while (Next()) {
            if (range.length == 0)
                return true;
        }
        return false;
    }
    uint32_t position = range.offset;
    QVRange found;
    while (position < end && QVStringFind(string, QVRangeMake(position, end - position), needle, options, &found)) {
        if (IsWholeChunkAt(found.offset, found.length))
            return true;
        position = found.offset + (found.length != 0 ? found.length : 1);
    }
    return false;
}

uint32_t QVTextChunkIteratorDelimited::ChunkOffset(QVStringRef needle, uint32_t skip, const uint32_t* limit,
                                                   bool whole)
{
    for (uint64_t i = 0; i <= skip; ++i) {
        if (!Next())
            return 0;
    }
    if (QVStringIsEmpty(needle)) {
        for (uint32_t index = 1;; ++index) {
            if (limit != nullptr && index > *limit)
                return 0;
            if (CurrentChunkMatches(needle, whole))
                return index;
            if (!Next())
                return 0;
        }
    }

    uint32_t start = range.offset;
    uint32_t position = start;
    uint32_t total = Length(string);
    QVRange found;
    for (;;) {
        if (position > end || !QVStringFind(string, QVRangeMake(position, end - position), needle, options, &found))
            return 0;
        if (!whole)
            break;
        uint32_t matched;
        if (found.offset != 0
            && !QVStringSharedSuffix(string, QVRangeMake(0, found.offset), delimiter, options, &matched)) {
            position = found.offset + found.length;
            continue;
        }
        uint32_t after = found.offset + found.length;
        if (after != total
            && !QVStringSharedPrefix(string, QVRangeMake(after, total - after), delimiter, options, &matched)) {
            position = after + 1;
            continue;
        }
        break;
    }
    uint32_t index = 1 + QVStringCount(string, QVRangeMake(start, found.offset - start), delimiter, options);
    if (limit != nullptr && index > *limit)
        return 0;
    return index;
}

QVTextChunkIteratorWord::QVTextChunkIteratorWord(QVStringRef string, const QVRange* sub_range,
                                                 QVStringRef line_delimiter)
    : QVTextChunkIterator(string, sub_range, kQVChunkTypeWord)
    , line_delimiter(QVValueRetain(line_delimiter))
{
}

QVTextChunkIteratorWord::~QVTextChunkIteratorWord()
{
    QVValueRelease(line_delimiter);
}

bool QVTextChunkIteratorWord::Next()
{
    uint32_t position = range.offset + range.length;
    if (position >= end)
        return false;
    while (position < end && IsWhiteSpaceUnit(QVStringGetCharAtIndex(string, position)))
        position += 1;
    if (position >= end)
        return false;
    uint32_t start = position;
    QVChunkSkipWord(string, line_delimiter, options, false, &position);
    last = position >= end;
    range = QVRangeMake(start, position - start);
    return true;
}

QVTextChunkIteratorBreak::QVTextChunkIteratorBreak(QVStringRef string, const QVRange* sub_range,
                                                   QVChunkType type)
    : QVTextChunkIterator(string, sub_range, type)
{
    // The boundaries are found once, on the sub-range's own text, and
    // reported in whole-string positions.
    uint32_t offset = range.offset;
    QVStringRef text = nullptr;
    if (!QVStringCopySubstring(string, QVRangeMake(offset, end - offset), &text))
        return;
    size_t capacity = 0;
    auto append = [&](QVRange segment) {
        if (range_count == capacity) {
            size_t grown = capacity;
            void* block = ranges;
            if (!QVMemoryResizeArray(capacity == 0 ? 16 : capacity * 2, sizeof(QVRange), &block, &grown))
                return; // the range is dropped; the out-of-memory error stays pending
            ranges = static_cast<QVRange*>(block);
            capacity = grown;
        }
        ranges[range_count++] = QVRangeMake(segment.offset + offset, segment.length);
    };

    if (type == kQVChunkTypeSentence) {
        QVBreakIterator* iterator = nullptr;
        if (QVLocaleGetBreakIterator(kQVDefaultLocale, kQVBreakIteratorKindSentence, &iterator)
            && QVBreakIteratorSetText(iterator, text)) {
            int32_t previous = 0;
            for (int32_t boundary = QVBreakIteratorNext(iterator); boundary >= 0;
                 boundary = QVBreakIteratorNext(iterator)) {
                append(QVRangeMake(uint32_t(previous), uint32_t(boundary - previous)));
                previous = boundary;
            }
        }
        QVBreakIteratorRelease(iterator);
    } else if (type == kQVChunkTypeTrueWord) {
        QVBreakIterator* iterator = nullptr;
        if (QVLocaleGetBreakIterator(kQVDefaultLocale, kQVBreakIteratorKindWord, &iterator)
            && QVBreakIteratorSetText(iterator, text)) {
            QVRange word = QVRangeMake(0, 0);
            while (QVBreakIteratorNextTrueWord(text, iterator, &word))
                append(word);
        }
        QVBreakIteratorRelease(iterator);
    }
    QVValueRelease(text);
}

QVTextChunkIteratorBreak::~QVTextChunkIteratorBreak()
{
    QVMemoryDeleteArray(ranges);
}

bool QVTextChunkIteratorBreak::Next()
{
    if (next_index >= range_count)
        return false;
    range = ranges[next_index++];
    last = next_index == range_count;
    return true;
}

QVChunkType QVChunkTypeSimplify(QVStringRef string, QVChunkType type)
{
    if ((type == kQVChunkTypeCharacter && QVStringIsTrivial(string))
        || (type == kQVChunkTypeCodepoint && QVStringIsBasic(string)))
        return kQVChunkTypeCodeunit;
    return type;
}

QVChunkType QVChunkTypeFromCharUnit(uint32_t unit)
{
    return unit == 0 ? kQVChunkTypeCodeunit : unit == 1 ? kQVChunkTypeCodepoint : kQVChunkTypeCharacter;
}

void QVChunkSkipWord(QVStringRef string, QVStringRef line_delimiter, QVStringCompareOption options,
                     bool trailing_space, uint32_t* x_position)
{
    uint32_t length = Length(string);
    uint32_t position = *x_position;
    if (position < length && QVStringGetCharAtIndex(string, position) == u'"') {
        uint32_t quote = length;
        uint32_t line_end = length;
        uint32_t found;
        if (QVStringFirstIndexOfChar(string, u'"', position + 1, kQVStringCompareExact, &found))
            quote = found;
        if (!QVStringIsEmpty(line_delimiter) && QVStringFirstIndexOf(string, line_delimiter, position + 1, options, &found))
            line_end = found;
        if (quote < line_end)
            position = quote + 1;
        else if (line_end < quote)
            position = line_end + QVStringGetLength(line_delimiter);
        else
            position = length;
        if (position > length)
            position = length;
    } else {
        while (position < length && !IsWhiteSpaceUnit(QVStringGetCharAtIndex(string, position)))
            position += 1;
    }
    if (trailing_space) {
        while (position < length && IsWhiteSpaceUnit(QVStringGetCharAtIndex(string, position)))
            position += 1;
    }
    *x_position = position;
}

QVTextChunkIterator* QVTextChunkIteratorCreate(QVStringRef string, const QVRange* sub_range, QVChunkType type,
                                               QVStringRef line_delimiter, QVStringRef item_delimiter,
                                               QVStringCompareOption options)
{
    QVTextChunkIterator* iterator = nullptr;
    switch (QVChunkTypeSimplify(string, type)) {
    case kQVChunkTypeLine:
        iterator = new (std::nothrow) QVTextChunkIteratorDelimited(string, sub_range, type, line_delimiter);
        break;
    case kQVChunkTypeParagraph:
        iterator = new (std::nothrow) QVTextChunkIteratorDelimited(string, sub_range, type, kQVLineEndString);
        break;
    case kQVChunkTypeItem:
        iterator = new (std::nothrow) QVTextChunkIteratorDelimited(string, sub_range, type, item_delimiter);
        break;
    case kQVChunkTypeSentence:
    case kQVChunkTypeTrueWord:
        iterator = new (std::nothrow) QVTextChunkIteratorBreak(string, sub_range, type);
        break;
    case kQVChunkTypeWord:
        iterator = new (std::nothrow) QVTextChunkIteratorWord(string, sub_range, line_delimiter);
        break;
    case kQVChunkTypeCharacter:
        iterator = new (std::nothrow) QVTextChunkIteratorGrapheme(string, sub_range);
        break;
    case kQVChunkTypeCodepoint:
        iterator = new (std::nothrow) QVTextChunkIteratorCodepoint(string, sub_range);
        break;
    case kQVChunkTypeCodeunit:
        iterator = new (std::nothrow) QVTextChunkIteratorCodeunit(string, sub_range, type);
        break;
    default:
        return nullptr;
    }
    if (iterator != nullptr)
        iterator->options = options;
    return iterator;
}
