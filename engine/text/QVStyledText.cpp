// The styled-text carrier and its record.

#include "QVStyledText.h"

#include "QVObjectVisitor.h"
#include "QVParagraph.h"
#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"

namespace {

// Calls the action for each paragraph of a ring, in order, until it answers
// false.
template<typename Action> bool EachParagraph(QVListNode* ring, Action action)
{
    if (ring == nullptr) return true;
    QVListNode* node = ring;
    do {
        QVListNode* next = node->GetNext();
        if (!action(*static_cast<QVParagraph*>(node))) return false;
        node = next;
    } while (node != ring);
    return true;
}

} // namespace

QVStyledText::~QVStyledText()
{
    QVParagraphRingDestroy(m_paragraphs);
}

void QVStyledText::SetParagraphs(QVListNode* paragraphs)
{
    if (paragraphs == m_paragraphs) return;
    QVParagraphRingDestroy(m_paragraphs);
    m_paragraphs = paragraphs;
}

QVListNode* QVStyledText::TakeParagraphs(QVObject* owner)
{
    EachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        paragraph.SetOwner(owner);
        return true;
    });
    QVListNode* ring = m_paragraphs;
    m_paragraphs = nullptr;
    return ring;
}

bool QVStyledText::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnStyledText(*this);
}

bool QVStyledText::VisitChildren(uint32_t, uint32_t, QVObjectVisitor& visitor)
{
    return EachParagraph(
        m_paragraphs, [&](QVParagraph& paragraph) { return visitor.OnParagraph(paragraph); });
}

QVStreamStatus QVStyledText::Save(QVByteStream* stream, uint32_t, bool, uint32_t version)
{
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagStyledText, stream));
    QVStreamStatus status = kQVStreamStatusNormal;
    EachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        status = paragraph.Save(stream, version);
        return status == kQVStreamStatusNormal;
    });
    return status;
}

QVStreamStatus QVStyledText::Load(QVRecordReader& reader, uint32_t version)
{
    return reader.WithStream([&](QVByteStream* stream) { return LoadParagraphs(stream, version); });
}

QVStreamStatus QVStyledText::LoadParagraphs(QVByteStream* stream, uint32_t version)
{
    QVListNode* ring = nullptr;
    // The paragraphs belong to the carrier's owner while it lives.
    QVObject* owner = GetParent();
    for (;;) {
        uint8_t tag = 0;
        QVStreamStatus status = QVByteStreamReadUInt8(tag, stream);
        if (status == kQVStreamStatusNormal && tag != kQVParagraphTag
            && tag != kQVParagraphTagExtended) {
            if (tag == kQVBlockTag || tag == kQVBlockTagExtended) {
                status = kQVStreamStatusError;
            } else {
                status = QVByteStreamPutBack(stream, char(tag));
                if (status == kQVStreamStatusNormal) break;
            }
        }
        auto* paragraph = status == kQVStreamStatusNormal ? new QVParagraph : nullptr;
        if (paragraph != nullptr) {
            paragraph->SetOwner(owner);
            status = paragraph->Load(stream, version, tag == kQVParagraphTagExtended);
            paragraph->AppendTo(ring);
        }
        if (status != kQVStreamStatusNormal) {
            QVParagraphRingDestroy(ring);
            return status;
        }
    }
    SetParagraphs(ring);
    return kQVStreamStatusNormal;
}
