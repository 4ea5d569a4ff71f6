// The styled-text carrier and its record.

#include "QVStyledText.h"

#include "QVTextRings.h"

#include "QVObjectVisitor.h"
#include "QVParagraph.h"

#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"

// Keeps one ring of paragraphs and owns it until it is taken. SetParagraphs and a successful Load
// put a ring in, making the carrier each paragraph's owner; TakeParagraphs passes it on and clears
// the field, so the destructor destroys only a ring nobody took.
QVStyledText::~QVStyledText()
{
    QVParagraphRingDestroy(m_paragraphs);
}

void QVStyledText::SetParagraphs(QVListNode* paragraphs)
{
    // Setting the ring already held must not destroy it.
    if (paragraphs != m_paragraphs) QVParagraphRingDestroy(m_paragraphs);
    m_paragraphs = paragraphs;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        paragraph.SetOwner(this);
        return true;
    });
}

QVListNode* QVStyledText::TakeParagraphs(QVParagraphOwner* owner)
{
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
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
    return QVEachParagraph(
        m_paragraphs, [&](QVParagraph& paragraph) { return paragraph.Visit(0, visitor); });
}

QVStreamStatus QVStyledText::Save(QVByteStream* stream, uint32_t, bool, uint32_t version)
{
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagStyledText, stream));
    QVStreamStatus status = kQVStreamStatusNormal;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        status = paragraph.Save(stream, version);
        return status == kQVStreamStatusNormal;
    });
    // The walk stops at the first paragraph that fails, and its status is the result.
    return status;
}

QVStreamStatus QVStyledText::Load(QVRecordReader& reader, uint32_t version)
{
    return reader.WithStream([&](QVByteStream* stream) { return LoadParagraphs(stream, version); });
}

QVStreamStatus QVStyledText::LoadParagraphs(QVByteStream* stream, uint32_t version)
{
    QVListNode* ring = nullptr;
    for (;;) {
        uint8_t tag = 0;
        QVStreamStatus status = QVByteStreamReadUInt8(tag, stream);
        if (status == kQVStreamStatusNormal && tag != kQVParagraphTag
            && tag != kQVParagraphTagExtended) {
            // A block belongs inside a paragraph's record, so its tag here is an error, not the
            // end of the list.
            if (tag == kQVBlockTag || tag == kQVBlockTagExtended) {
                status = kQVStreamStatusError;
            } else {
                status = QVByteStreamPutBack(stream, char(tag));
                if (status == kQVStreamStatusNormal) break;
            }
        }
        auto* paragraph = status == kQVStreamStatusNormal ? new QVParagraph : nullptr;
        if (paragraph != nullptr) {
            paragraph->SetOwner(this);
            status = paragraph->Load(stream, version, tag == kQVParagraphTagExtended);
            // Appended before the status is checked, so that a paragraph that failed halfway is
            // destroyed with the ring.
            paragraph->AppendTo(ring);
        }
        if (status != kQVStreamStatusNormal) {
            QVParagraphRingDestroy(ring);
            return status;
        }
    }
    // Reached only after a complete read, so a failed load leaves the paragraphs held before
    // untouched.
    SetParagraphs(ring);
    return kQVStreamStatusNormal;
}
