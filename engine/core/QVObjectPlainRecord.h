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

// A rectangle's four words (x, y, width, height, as the rectangle holds
// them), each swapped from file order as WordAt swaps one, all at once.
[[gnu::always_inline]] inline void TakeRectangle(QVRectangle& r_rect, const char* bytes)
{
    static_assert(sizeof(QVRectangle) == 8 && offsetof(QVRectangle, y) == 2
        && offsetof(QVRectangle, width) == 4 && offsetof(QVRectangle, height) == 6);
    uint64_t words;
    memcpy(&words, bytes, sizeof words);
    words = ((words & 0x00FF00FF00FF00FFu) << 8) | ((words >> 8) & 0x00FF00FF00FF00FFu);
    memcpy(&r_rect, &words, sizeof words);
}

// Whether the fixed fields at 'tail' are those of a plain record.
[[gnu::always_inline]] inline bool IsPlainTail(const char* tail)
{
    return (LongAt(tail) & (kQVObjectFlagFontPair | kQVObjectFlagHasScript)) == 0
        && (WordAt(tail + 4) | WordAt(tail + 6)) == 0 && (WordAt(tail + 8) & kSecondNotPlain) == 0;
}

} // namespace QVPlainRecord

[[gnu::always_inline]] inline void QVObject::TakePlainRecordTail(
    const char* tail, const QVObject* parent, QVObjectLoadTarget target)
{
    using namespace QVPlainRecord;
    // What the field-by-field reading does with a record of this shape.
    m_flags = LongAt(tail);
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
    TakeRectangle(m_rect, tail + 10);
}

[[gnu::always_inline]] inline bool QVObject::TakePlainRecord(QVRecordReader& reader,
    uint32_t version, QVObjectNameReading names, const QVObject* parent, QVObjectLoadTarget target)
{
    using namespace QVPlainRecord;
    if (version < kQVStackFileVersion7000) return false;
    if (!reader.HasInPlace(kHeadSize + kTailSize)) return false;
    const char* head = reader.NextInPlace();
    uint32_t count = WordAt(head + 4);
    // The high bit of a length marks its long form, which is never short.
    if (count > kQVObjectPendingNameLimit || (count != 0 && names == QVObjectNameReading::AtOnce))
        return false;
    const size_t size = kHeadSize + count + kTailSize;
    if (count != 0 && !reader.HasInPlace(size)) return false;
    const char* tail = head + kHeadSize + count;
    if (!IsPlainTail(tail)) return false;
    // Scribbling on the pending bytes is harmless while no name is pending
    // on them; a name read the long way clears the count.
    if (count != 0
        && QVRecordReader::CopyShortBytes(m_pendingNameBytes, head + kHeadSize, count) != 0)
        return false;
    reader.SkipInPlace(size);
    m_id = LongAt(head);
    if (target == QVObjectLoadTarget::Any && m_name != nullptr) ResetNameToEmpty();
    m_pendingNameLength = uint8_t(count);
    TakePlainRecordTail(tail, parent, target);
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
