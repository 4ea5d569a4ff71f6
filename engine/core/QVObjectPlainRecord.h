// The plain record: an object record of 7000 and later with an empty or a
// short ASCII name and nothing but its fixed fields after it (no font pair,
// no script, no colours or patterns, nothing the second flag word announces,
// no blend level). Most records of a large stack are plain; the readers of
// the classes that have many of them take it inline, checked once in place,
// and read any other record field by field.
#pragma once

#include "QVByteOrder.h"
#include "QVObject.h"
#include "QVRecordReader.h"
#include "QVStackFileVersion.h"

#include "QVName.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace QVPlainRecord {

// The id and the name's length.
constexpr size_t kHeadSize = 4 + 2;
// After the name: the flag word, the colour mask and count, the second flag
// word, the rectangle and the check byte.
constexpr size_t kTailSize = 4 + 2 + 2 + 2 + 8 + 1;
// The bits of the second flag word a plain record leaves clear: all but the
// kept look.
constexpr uint16_t kSecondNotPlain = 0xFF7F;

[[gnu::always_inline]] inline uint16_t WordAt(const char* bytes)
{
    uint16_t value;
    memcpy(&value, bytes, sizeof value);
    return QVByteSwap(value);
}

[[gnu::always_inline]] inline uint32_t LongAt(const char* bytes)
{
    uint32_t value;
    memcpy(&value, bytes, sizeof value);
    return QVByteSwap(value);
}

// The rectangle's y in the one word of its bytes, in the host's order.
constexpr uint64_t kRectangleY = uint64_t(0xFFFF) << (8 * offsetof(QVRectangle, y));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

// A rectangle's four words (x, y, width, height, as the rectangle holds
// them), each swapped from file order as WordAt swaps one, all at once, as
// the one word of the rectangle's bytes, with only the bits of 'kKept'.
template<uint64_t kKept = ~uint64_t(0)>
[[gnu::always_inline]] inline uint64_t RectangleAt(const char* bytes)
{
    static_assert(sizeof(QVRectangle) == 8 && offsetof(QVRectangle, y) == 2
        && offsetof(QVRectangle, width) == 4 && offsetof(QVRectangle, height) == 6);
#if defined(__SSE2__)
    // Each 16-bit lane's two bytes exchanged by two shifts.
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    __m128i swapped = _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
    if constexpr (kKept != ~uint64_t(0))
        swapped = _mm_and_si128(swapped, _mm_set_epi64x(0, int64_t(kKept)));
    return uint64_t(_mm_cvtsi128_si64(swapped));
#else
    uint64_t words;
    memcpy(&words, bytes, sizeof words);
    return (((words & 0x00FF00FF00FF00FFu) << 8) | ((words >> 8) & 0x00FF00FF00FF00FFu)) & kKept;
#endif
}

[[gnu::always_inline]] inline void TakeRectangle(QVRectangle& r_rect, const char* bytes)
{
    const uint64_t words = RectangleAt(bytes);
    memcpy(&r_rect, &words, sizeof words);
}

// Whether the fixed fields at 'tail' are those of a plain record with none
// of the flags 'kFlagsRefused' either: the flag word, the colour mask and
// count tested as the one word of their 8 bytes in file order, then the
// second flag word in file order, against masks put in that order.
template<uint32_t kFlagsRefused = 0>
[[gnu::always_inline]] inline bool IsPlainTail(const char* tail)
{
    constexpr uint32_t kFlagsNotPlain
        = kQVObjectFlagFontPair | kQVObjectFlagHasScript | kFlagsRefused;
    constexpr uint64_t kFirstNotPlain
        = uint64_t(__builtin_bswap32(kFlagsNotPlain)) | (uint64_t(0xFFFFFFFF) << 32);
    constexpr uint16_t kSecondNotPlainInFileOrder = __builtin_bswap16(kSecondNotPlain);
    uint64_t first;
    uint16_t second;
    memcpy(&first, tail, sizeof first);
    memcpy(&second, tail + 8, sizeof second);
    return (first & kFirstNotPlain) == 0 && (second & kSecondNotPlainInFileOrder) == 0;
}

// One bit for each of the 16 bytes at 'bytes', set for a byte with its high
// bit set (not ASCII).
[[gnu::always_inline]] inline uint32_t HighBitsOf16(const char* bytes)
{
#if defined(__SSE2__)
    return uint32_t(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))));
#else
    uint32_t bits = 0;
    for (uint32_t index = 0; index < 16; index++)
        bits |= uint32_t(uint8_t(bytes[index]) >> 7) << index;
    return bits;
#endif
}

// The bits of HighBitsOf16 that a name of each short length covers.
inline constexpr uint16_t kNameBitsOfLength[16] = { 0x0000, 0x0001, 0x0003, 0x0007, 0x000F,
    0x001F, 0x003F, 0x007F, 0x00FF, 0x01FF, 0x03FF, 0x07FF, 0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF };

// The size of the plain record at 'next', checked and read in one pass
// over the bytes before 'end' with 'kFollowing' more bytes after it (the
// next record's tag, then read with no check of its own); 0, with r_fields
// undefined, for any other record, for one with any of the flags
// 'kFlagsRefused' (fields of its class that would follow it) and for one
// not all in place. The record's fixed part is 19 bytes after its name, so
// the 16 bytes from the name's start are always the record's own.
template<size_t kFollowing, uint64_t kRectangleKept = ~uint64_t(0), uint32_t kFlagsRefused = 0>
[[gnu::always_inline]] inline size_t Scan(const char* next, const char* end, Fields& r_fields)
{
    // The limit is a mask of the low bits, and a short length's form.
    static_assert(kQVObjectPendingNameLimit < std::size(kNameBitsOfLength)
        && (kQVObjectPendingNameLimit & (kQVObjectPendingNameLimit + 1)) == 0);
    // Room for the longest plain record is the common case, which no length
    // needs checking against; nearer the end the length read is checked
    // before any byte past the head is.
    constexpr size_t kLongest = kHeadSize + kQVObjectPendingNameLimit + kTailSize + kFollowing;
    if (uintptr_t(next) + kLongest > uintptr_t(end)) [[unlikely]] {
        const size_t available = size_t(end - next);
        if (available < kHeadSize
            || available < kHeadSize + uint8_t(next[5]) + kTailSize + kFollowing)
            return 0;
    }
    // A short length is its second byte (the high bit of the first marks
    // a length's long form, which is never short): both bytes at once, in
    // file order, the first 0 and the second at most the limit.
    uint16_t length;
    memcpy(&length, next + 4, sizeof length);
    constexpr uint16_t kNotShortInFileOrder
        = __builtin_bswap16(uint16_t(~kQVObjectPendingNameLimit));
    if ((length & kNotShortInFileOrder) != 0) return 0;
    const uint32_t count = uint8_t(next[5]);
    const size_t size = kHeadSize + count + kTailSize;
    const char* name = next + kHeadSize;
    const char* tail = name + count;
    if (!IsPlainTail<kFlagsRefused>(tail) || (HighBitsOf16(name) & kNameBitsOfLength[count]) != 0)
        return 0;
    r_fields.id = LongAt(next);
    r_fields.flags = LongAt(tail);
    r_fields.rect = RectangleAt<kRectangleKept>(tail + 10);
    r_fields.name_count = count;
    memcpy(r_fields.name, name, sizeof r_fields.name);
    return size;
}

} // namespace QVPlainRecord

[[gnu::always_inline]] inline void QVObject::TakePlainRecordFields(
    uint32_t flags, const QVRectangle& rect, const QVObject* parent, QVObjectLoadTarget target)
{
    // What the field-by-field reading does with a record of this shape.
    m_flags = flags;
    if (parent != nullptr && (parent->GetFontFlags() & kQVFontFlagInheritsUnicode) != 0)
        m_fontFlags |= kQVFontFlagInheritsUnicode;
    // An object the loader just made has no colours or patterns (and no
    // colour mask); any other is ruled out as having them with one test.
    if (target == QVObjectLoadTarget::Any) {
        if ((reinterpret_cast<uintptr_t>(m_colors) | reinterpret_cast<uintptr_t>(m_colorNames)
                | reinterpret_cast<uintptr_t>(m_patterns) | m_colorCount | m_patternCount)
            != 0)
            FreeColorsAndPatterns();
        m_colorMask = 0;
    }
    m_rect = rect;
}

[[gnu::always_inline]] inline bool QVObject::TakePlainRecord(QVRecordReader& reader,
    uint32_t version, QVObjectNameReading names, const QVObject* parent, QVObjectLoadTarget target)
{
    if (version < kQVStackFileVersion7000) return false;
    QVPlainRecord::Fields fields;
    const size_t size = QVPlainRecord::Scan<0>(reader.NextInPlace(), reader.EndInPlace(), fields);
    if (size == 0 || (fields.name_count != 0 && names == QVObjectNameReading::AtOnce)) return false;
    reader.SkipInPlace(size);
    m_id = fields.id;
    if (target == QVObjectLoadTarget::Any && m_name != nullptr) ResetNameToEmpty();
    // Scribbling on the pending bytes past the name is harmless.
    memcpy(m_pendingNameBytes, fields.name, sizeof m_pendingNameBytes);
    m_pendingNameLength = uint8_t(fields.name_count);
    QVRectangle rect;
    memcpy(&rect, &fields.rect, sizeof rect);
    TakePlainRecordFields(fields.flags, rect, parent, target);
    return true;
}

[[gnu::always_inline]] inline bool QVObject::LoadPlainRecord(
    QVRecordReader& reader, uint32_t version, QVObjectNameReading names)
{
    return TakePlainRecord(reader, version, names, GetParent(), QVObjectLoadTarget::Any);
}

[[gnu::always_inline]] inline bool QVObject::LoadPlainRecordOfNew(
    QVRecordReader& reader, uint32_t version, const QVObject& parent)
{
    return TakePlainRecord(
        reader, version, QVObjectNameReading::Deferred, &parent, QVObjectLoadTarget::New);
}

