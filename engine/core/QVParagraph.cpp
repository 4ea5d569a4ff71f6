// A paragraph's text and its stack-file record.

#include "QVParagraph.h"

#include "QVStackFileEncoding.h"

#include "QVString.h"
#include "QVValue.h"

QVParagraph::QVParagraph()
    : m_text(static_cast<QVStringRef>(QVValueRetain(kQVEmptyString)))
{
}

QVParagraph::QVParagraph(const QVParagraph& other)
    : QVListNode(other)
    , m_owner(other.m_owner)
    , m_text(static_cast<QVStringRef>(QVValueRetain(other.m_text)))
    , m_minimumFileVersion(other.m_minimumFileVersion)
{
}

QVParagraph::~QVParagraph()
{
    QVValueRelease(m_text);
}

bool QVParagraph::SetText(QVStringRef text)
{
    if (text == nullptr) text = kQVEmptyString;
    QVStringRef copy = nullptr;
    if (QVStringGetLength(text) > kQVParagraphMaxLength) {
        if (!QVStringCopySubstring(text, QVRangeMake(0, kQVParagraphMaxLength), &copy)) return false;
    } else {
        copy = static_cast<QVStringRef>(QVValueRetain(text));
    }
    QVValueRelease(m_text);
    m_text = copy;
    return true;
}

QVStreamStatus QVParagraph::Save(QVByteStream* stream, uint32_t version) const
{
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVParagraphTag, stream));
    return QVByteStreamWriteString(m_text, stream, version >= kQVStackFileVersion7000);
}

QVStreamStatus QVParagraph::Load(QVByteStream* stream, uint32_t version, bool extended)
{
    if (extended) return kQVStreamStatusError;
    QVStringRef text = nullptr;
    QV_TRY_STREAM(QVByteStreamReadString(text, stream, version >= kQVStackFileVersion7000));
    const bool set = SetText(text);
    if (text != nullptr) QVValueRelease(text);
    return set ? kQVStreamStatusNormal : kQVStreamStatusError;
}

void QVParagraphRingDestroy(QVListNode*& x_ring)
{
    while (x_ring != nullptr) delete static_cast<QVParagraph*>(x_ring->RemoveFrom(x_ring));
}
