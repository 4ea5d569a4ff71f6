// The record reader's strings and names: read in place from a memory
// stream's bytes in the files' UTF-8 form, through the stream's own readers
// otherwise.

#include "QVRecordReader.h"

#include "QVObjectStream.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

QVStreamStatus QVRecordReader::ReadString(QVStringRef& r_string, bool is_7000_or_later)
{
    if (!is_7000_or_later || m_next == nullptr)
        return WithStream([&](QVByteStream* stream) {
            return QVByteStreamReadString(r_string, stream, is_7000_or_later);
        });
    uint32_t length = 0;
    QV_TRY_STREAM(ReadCompactLength(length));
    if (length == 0) {
        r_string = QVValueRetain(kQVEmptyString);
        return kQVStreamStatusNormal;
    }
    // A length past the end fails with the stream after the length.
    if (size_t(m_end - m_next) < length) return kQVStreamStatusError;
    const char* bytes = m_next;
    m_next += length;
    return QVStackFileStringFromUTF8(r_string, bytes, length);
}

QVStreamStatus QVRecordReader::ReadName(QVNameRef& r_name, bool is_7000_or_later)
{
    if (!is_7000_or_later || m_next == nullptr)
        return WithStream([&](QVByteStream* stream) {
            return QVByteStreamReadName(r_name, stream, is_7000_or_later);
        });
    uint32_t length = 0;
    QV_TRY_STREAM(ReadCompactLength(length));
    if (length == 0) {
        r_name = QVValueRetain(kQVEmptyName);
        return kQVStreamStatusNormal;
    }
    if (size_t(m_end - m_next) < length) return kQVStreamStatusError;
    const char* bytes = m_next;
    m_next += length;
    return QVStackFileNameFromUTF8(r_name, bytes, length);
}

void QVRecordReader::NoteFailedObject(const QVObject& object)
{
    WithStream([&](QVByteStream* stream) {
        QVObjectReadFailureNoteObject(object, stream);
        return kQVStreamStatusNormal;
    });
}
