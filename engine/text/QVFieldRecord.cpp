// The field's stack-file record: the object record, the four margins, the
// first indent, the tab stops (when the field has its own), the custom
// property sets, the card contents and the embedded scrollbars. The
// extension block holds the text direction and the tab alignments.

#include "QVField.h"

#include "QVParagraph.h"

#include "QVControlClasses.h"
#include "QVOpaqueControl.h"
#include "QVStack.h"

#include "QVObjectStream.h"
#include "QVRecordReader.h"
#include "QVStackFileVersion.h"

#include <algorithm>
#include <new>

namespace {

// Files up to this version drew the border inside a larger rectangle.
constexpr uint32_t kLastInsideBorderVersion = 2000;
// Taken off each side: the origin moves by this much and the size loses twice as much, so a
// rectangle at x 10 and 100 wide loads at x 12 and 96 wide.
constexpr int32_t kOldBorderShrink = 2;

} // namespace

// The write order is the file format, and Load reads the same sequence after the tag, so a change
// on one side needs the same change on the other. The first failed write ends the save with its
// status.
QVStreamStatus QVField::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    StoreShownParagraphs();
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagField, stream));
    // A direction of -1 means that none is set. Without a direction or tab alignments the record
    // takes the extended form only when the caller forces it.
    const bool extended = force_extended || m_textDirection != -1 || m_tabAlignCount != 0;
    QV_TRY_STREAM(QVObject::Save(stream, part, extended, version));
    for (uint8_t side = 0; side < 4; side++)
        QV_TRY_STREAM(QVByteStreamWriteInt16(m_margins[side], stream));
    QV_TRY_STREAM(QVByteStreamWriteInt16(m_indent, stream));
    // LoadFieldFields tests the same flag to know whether a count follows. With the flag set and
    // no stops, a count of 0 is still written.
    if ((m_flags & kQVFieldFlagTabStops) != 0) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_tabStopCount, stream));
        for (uint16_t index = 0; index < m_tabStopCount; index++)
            QV_TRY_STREAM(QVByteStreamWriteUInt16(m_tabStops[index], stream));
    }
    QV_TRY_STREAM(SavePropertySets(stream, version));
    // Shared text is kept in the record with id 0, so the other records are passed over and the
    // part filter is dropped for that one.
    const bool shared = (m_flags & kQVFieldFlagSharedText) != 0;
    const uint32_t filter = part != 0 ? part : kQVCardDataNoFilter;
    if (QVListNode* head = m_cardData.head) {
        QVListNode* node = head;
        do {
            auto* record = static_cast<QVFieldCardData*>(node);
            // Stepping on before the skip test lets continue reach the loop condition with the
            // next node. The list is a ring, so the walk ends on coming back to the head.
            node = node->GetNext();
            if (shared && record->GetId() != 0) continue;
            QV_TRY_STREAM(record->Save(stream, QVCardDataKind::Field,
                shared ? kQVCardDataNoFilter : filter, this, version));
        } while (node != head);
    }
    // A linked scrollbar is a control of its own, saved where it is.
    if (m_vScrollbar != nullptr && !m_vLinked)
        QV_TRY_STREAM(m_vScrollbar->Save(stream, part, false, version));
    // Comes after the vertical one because LoadParts tells the two apart by order and flags, not
    // by tag.
    if (m_hScrollbar != nullptr && !m_hLinked)
        QV_TRY_STREAM(m_hScrollbar->Save(stream, part, false, version));
    return kQVStreamStatusNormal;
}

// Writes the field's own extension record and then the base class's behind it. The length goes out
// ahead of the data, so it is added up first and must match the bytes written: a direction and
// three tab alignments give 1 + 2 + 3 = 6.
QVStreamStatus QVField::SaveExtended(QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    uint32_t flags = 0;
    uint32_t length = 0;
    if (m_textDirection == 0 || m_textDirection == 1) {
        flags |= kQVFieldExtensionTextDirection;
        length += 1;
    }
    if (m_tabAlignCount != 0) {
        flags |= kQVFieldExtensionTabAligns;
        length += 2 + uint32_t(m_tabAlignCount);
    }
    QV_TRY_STREAM(stream.WriteTag(flags, length));
    if ((flags & kQVFieldExtensionTextDirection) != 0)
        QV_TRY_STREAM(stream.WriteUInt8(uint8_t(m_textDirection)));
    if ((flags & kQVFieldExtensionTabAligns) != 0) {
        QV_TRY_STREAM(stream.WriteUInt16(m_tabAlignCount));
        // Alignments are 32-bit in memory but one byte each in the file, so only values from 0 to
        // 255 come back unchanged.
        for (uint16_t index = 0; index < m_tabAlignCount; index++)
            QV_TRY_STREAM(stream.WriteUInt8(uint8_t(m_tabAligns[index])));
    }
    return QVObject::SaveExtended(stream, part, version);
}

QVStreamStatus QVField::LoadExtended(QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    if (length == 0) return kQVStreamStatusNormal;
    uint32_t tag, record_length, header_size;
    QV_TRY_STREAM(stream.ReadTag(tag, record_length, header_size));
    // Added in 64 bits so that a huge record_length cannot wrap past the test. It also keeps the
    // subtraction in the last line from going below zero.
    if (uint64_t(record_length) + header_size > length) return kQVStreamStatusError;
    uint32_t left = record_length;
    if ((tag & kQVFieldExtensionTextDirection) != 0) {
        if (left < 1) return kQVStreamStatusError;
        uint8_t direction = 0;
        QV_TRY_STREAM(stream.ReadUInt8(direction));
        m_textDirection = direction == 0 ? 0 : 1;
        left -= 1;
    }
    if ((tag & kQVFieldExtensionTabAligns) != 0) {
        if (left < 2) return kQVStreamStatusError;
        uint16_t count = 0;
        QV_TRY_STREAM(stream.ReadUInt16(count));
        left -= 2;
        // Tested before the allocation: each alignment takes one byte, so with 5 bytes left a
        // count of 6 is refused.
        if (left < count) return kQVStreamStatusError;
        int32_t* aligns = nullptr;
        if (count != 0) {
            aligns = new (std::nothrow) int32_t[count];
            if (aligns == nullptr) return kQVStreamStatusError;
        }
        for (uint16_t index = 0; index < count; index++) {
            uint8_t align = 0;
            const QVStreamStatus status = stream.ReadUInt8(align);
            if (status != kQVStreamStatusNormal) {
                delete[] aligns;
                return status;
            }
            aligns[index] = align;
        }
        // The old array goes only once every alignment has been read, so a failed read leaves the
        // earlier ones in place.
        delete[] m_tabAligns;
        m_tabAligns = aligns;
        m_tabAlignCount = count;
        left -= count;
    }
    // Passes over bytes that no flag tested here accounts for, so that the base class starts at
    // its own record. With a length of 20, a header of 4 and a record of 6, it is given 10.
    if (left != 0) QV_TRY_STREAM(stream.Read(nullptr, left));
    return QVObject::LoadExtended(stream, version, length - record_length - header_size);
}

// Tests m_flags and adjusts m_rect, so the object record must have been loaded before this runs.
QVStreamStatus QVField::LoadFieldFields(QVByteStream* stream, uint32_t version)
{
    for (uint8_t side = 0; side < 4; side++)
        QV_TRY_STREAM(QVByteStreamReadInt16(m_margins[side], stream));
    QV_TRY_STREAM(QVByteStreamReadInt16(m_indent, stream));
    if ((m_flags & kQVFieldFlagTabStops) != 0) {
        uint16_t count = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt16(count, stream));
        uint16_t* stops = nullptr;
        if (count != 0) {
            stops = new (std::nothrow) uint16_t[count];
            if (stops == nullptr) return kQVStreamStatusError;
        }
        for (uint16_t index = 0; index < count; index++) {
            const QVStreamStatus status = QVByteStreamReadUInt16(stops[index], stream);
            if (status != kQVStreamStatusNormal) {
                delete[] stops;
                return status;
            }
        }
        delete[] m_tabStops;
        m_tabStops = stops;
        m_tabStopCount = count;
    }
    if (version <= kLastInsideBorderVersion) {
        // A rectangle too small for the shrink keeps a size of 0.
        QVRectangle rect = m_rect;
        rect.x = int16_t(std::clamp<int32_t>(rect.x + kOldBorderShrink, INT16_MIN, INT16_MAX));
        rect.y = int16_t(std::clamp<int32_t>(rect.y + kOldBorderShrink, INT16_MIN, INT16_MAX));
        // Signed arithmetic matters here: a width of 3 gives -1 and is raised to 0, where an
        // unsigned subtraction would wrap to a huge size.
        rect.width = uint16_t(std::max<int32_t>(0, int32_t(rect.width) - 2 * kOldBorderShrink));
        rect.height = uint16_t(std::max<int32_t>(0, int32_t(rect.height) - 2 * kOldBorderShrink));
        m_rect = rect;
        if ((m_flags & kQVFieldFlagList) != 0) m_flags |= kQVObjectFlagTraversalOn;
    }
    if ((m_flags & kQVFieldFlagVGrid) != 0) m_flags |= kQVFieldFlagDontWrap;
    return kQVStreamStatusNormal;
}

// The card contents and the embedded scrollbars, while their tags come;
// the first other tag is left for the records around the field.
QVStreamStatus QVField::LoadParts(QVRecordReader& reader, uint32_t version)
{
    for (;;) {
        uint8_t tag = 0;
        QV_TRY_STREAM(reader.ReadTag(tag));
        if (tag == kQVRecordTagFieldCardData) {
            auto* record = new (std::nothrow) QVFieldCardData;
            if (record == nullptr) return kQVStreamStatusError;
            // The record joins the ring only after it has loaded. Until then it belongs to this
            // function, which deletes it on failure.
            const QVStreamStatus status = reader.WithStream([&](QVByteStream* stream) {
                return record->Load(stream, QVCardDataKind::Field, this, version);
            });
            if (status != kQVStreamStatusNormal) {
                delete record;
                return status;
            }
            record->AppendTo(m_cardData.head);
            continue;
        }
        QVControl** slot = nullptr;
        // The vertical slot fills first, and a slot counts only if its flag is set. A scrollbar
        // record that finds no free slot is handed back like a foreign tag.
        if (tag == kQVRecordTagScrollbar) {
            if ((m_flags & kQVFieldFlagVScrollbar) != 0 && m_vScrollbar == nullptr)
                slot = &m_vScrollbar;
            else if ((m_flags & kQVFieldFlagHScrollbar) != 0 && m_hScrollbar == nullptr)
                slot = &m_hScrollbar;
        }
        QVControlConstructor make = slot != nullptr ? QVControlClassFind(tag) : nullptr;
        if (make == nullptr) return reader.StepBack();
        QVControl* scrollbar = make();
        if (scrollbar == nullptr) return kQVStreamStatusError;
        const QVStreamStatus status = scrollbar->Load(reader, version);
        if (status != kQVStreamStatusNormal) {
            delete scrollbar;
            return status;
        }
        *slot = scrollbar;
        AdoptScrollbar(*scrollbar);
        // The vertical scrollbar's width takes precedence. Without one, the scrollbar just stored
        // must be the horizontal one, so its pointer is not null.
        if (m_vScrollbar != nullptr)
            m_scrollbarWidth = m_vScrollbar->GetRect().width;
        else
            m_scrollbarWidth = m_hScrollbar->GetRect().height;
    }
}

QVStreamStatus QVField::Load(QVRecordReader& reader, uint32_t version)
{
    QV_TRY_STREAM(QVObject::Load(reader, version));
    QV_TRY_STREAM(
        reader.WithStream([&](QVByteStream* stream) { return LoadFieldFields(stream, version); }));
    QV_TRY_STREAM(LoadPropertySets(reader, version));
    m_cardData.shared = (m_flags & kQVFieldFlagSharedText) != 0;
    return LoadParts(reader, version);
}
