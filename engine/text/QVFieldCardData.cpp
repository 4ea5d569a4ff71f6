// A card's field contents or button hilite, and its record.

#include "QVFieldCardData.h"

#include "QVTextRings.h"

#include "QVParagraph.h"

#include "QVStackFileEncoding.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <string.h>

namespace {

bool IsParagraphTag(uint8_t tag)
{
    return tag == kQVParagraphTag || tag == kQVParagraphTagExtended;
}

} // namespace

QVFieldCardData::~QVFieldCardData()
{
    QVMemoryDeallocate(m_rawText);
    QVParagraphRingDestroy(m_paragraphs);
}

QVFieldCardData* QVFieldCardData::CloneFrom(const QVFieldCardData& other, QVParagraphOwner* owner)
{
    auto* copy = new QVFieldCardData;
    copy->m_id = other.m_id;
    copy->m_hilite = other.m_hilite;
    if (other.m_rawText != nullptr) {
        const size_t size = strlen(other.m_rawText) + 1;
        if (!QVMemoryAllocateCopy(
                other.m_rawText, size, reinterpret_cast<void**>(&copy->m_rawText))) {
            delete copy;
            return nullptr;
        }
    }
    QVEachParagraph(other.m_paragraphs, [&](QVParagraph& paragraph) {
        auto* duplicate = new QVParagraph(paragraph);
        duplicate->SetOwner(owner);
        duplicate->AppendTo(copy->m_paragraphs);
        return true;
    });
    return copy;
}

void QVFieldCardData::SetParagraphs(QVListNode* paragraphs)
{
    m_paragraphs = paragraphs;
    m_id &= ~kQVCardDataRawText;
}

void QVFieldCardData::SetRawText(char* text)
{
    QVMemoryDeallocate(m_rawText);
    m_rawText = text;
    m_id |= kQVCardDataRawText;
}

QVListNode* QVFieldCardData::GetParagraphs(QVParagraphOwner* owner)
{
    if (HoldsRawText()) {
        // Each non-empty line is a paragraph: runs of line feeds count as
        // one, and leading or trailing ones make nothing.
        QVListNode* ring = nullptr;
        const char* text = m_rawText != nullptr ? m_rawText : "";
        for (const char* line = text; *line != '\0';) {
            const char* end = strchr(line, '\n');
            const size_t length = end != nullptr ? size_t(end - line) : strlen(line);
            if (length != 0) {
                QVStringRef piece = nullptr;
                if (!QVStringCreateWithNativeChars(
                        reinterpret_cast<const QVNativeChar*>(line), uint32_t(length), &piece)) {
                    QVParagraphRingDestroy(ring);
                    return nullptr;
                }
                auto* paragraph = new QVParagraph;
                paragraph->SetOwner(owner);
                const bool set = paragraph->SetText(piece);
                QVValueRelease(piece);
                paragraph->AppendTo(ring);
                if (!set) {
                    QVParagraphRingDestroy(ring);
                    return nullptr;
                }
            }
            line += length;
            if (*line == '\n') line++;
        }
        QVMemoryDeallocate(m_rawText);
        m_rawText = nullptr;
        m_id &= ~kQVCardDataRawText;
        m_paragraphs = ring;
    }
    if (m_paragraphs == nullptr) {
        auto* paragraph = new QVParagraph;
        paragraph->SetOwner(owner);
        m_paragraphs = paragraph;
    }
    return m_paragraphs;
}

QVStreamStatus QVFieldCardData::Save(QVByteStream* stream, QVCardDataKind kind, uint32_t filter,
    QVParagraphOwner* owner, uint32_t version)
{
    uint32_t id = m_id;
    if (filter != kQVCardDataNoFilter) {
        if (m_id != filter) return kQVStreamStatusNormal;
        id = 0;
    }
    const bool button = kind == QVCardDataKind::Button;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(
        button ? kQVRecordTagButtonCardData : kQVRecordTagFieldCardData, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt32(id, stream));
    if (button) return QVByteStreamWriteUInt8(m_hilite ? 1 : 0, stream);
    if (HoldsRawText()) {
        // A length byte that counts the NUL: at most 254 characters.
        const uint32_t length = m_rawText != nullptr ? uint32_t(strnlen(m_rawText, 254)) : 0;
        return QVByteStreamWriteChars(m_rawText, length, stream, 1, true);
    }
    QVStreamStatus status = kQVStreamStatusNormal;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        paragraph.SetOwner(owner);
        status = paragraph.Save(stream, version);
        return status == kQVStreamStatusNormal;
    });
    return status;
}

QVStreamStatus QVFieldCardData::Load(
    QVByteStream* stream, QVCardDataKind kind, QVParagraphOwner* owner, uint32_t version)
{
    auto failed = [](QVStreamStatus status) {
        return status == kQVStreamStatusNormal ? status : kQVStreamStatusError;
    };
    QV_TRY_STREAM(failed(QVByteStreamReadUInt32(m_id, stream)));
    if (kind == QVCardDataKind::Button) {
        uint8_t hilite = 0;
        QV_TRY_STREAM(failed(QVByteStreamReadUInt8(hilite, stream)));
        m_hilite = hilite != 0;
        return kQVStreamStatusNormal;
    }
    if (HoldsRawText()) {
        // An empty raw text (length 0) reads as no text.
        char* text = nullptr;
        QV_TRY_STREAM(failed(QVByteStreamReadCString(text, stream, 1)));
        SetRawText(text);
        return kQVStreamStatusNormal;
    }
    for (;;) {
        uint8_t tag = 0;
        QV_TRY_STREAM(failed(QVByteStreamReadUInt8(tag, stream)));
        if (!IsParagraphTag(tag)) return failed(QVByteStreamPutBack(stream, char(tag)));
        auto* paragraph = new QVParagraph;
        paragraph->SetOwner(owner);
        const QVStreamStatus status
            = paragraph->Load(stream, version, tag == kQVParagraphTagExtended);
        if (status != kQVStreamStatusNormal) {
            delete paragraph;
            return kQVStreamStatusError;
        }
        paragraph->AppendTo(m_paragraphs);
    }
}

void QVFieldCardDataRingDestroy(QVListNode*& x_ring)
{
    while (x_ring != nullptr)
        delete static_cast<QVFieldCardData*>(x_ring->RemoveFrom(x_ring));
}
