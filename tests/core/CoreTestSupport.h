// Helpers for the engine core's tests: a growable memory stream that closes
// itself, and the bytes it holds.
#pragma once

#include "QVByteStream.h"

#include <stdint.h>
#include <vector>

// Owns a memory stream for the length of a test's scope, either empty for writing or laid over a
// copy of given bytes for reading, and lends it out as a plain pointer that callers must not
// close. The comparison that follows is independent of it: it walks two values in step, going down
// through arrays and proper lists until it meets a difference or a plain value.
class ScopedMemoryStream {
public:
    ScopedMemoryStream()
        : m_stream(QVByteStreamCreateMemory())
    {
    }
    // The stream is laid over the member copy, not the argument, so a temporary vector may be
    // passed.
    explicit ScopedMemoryStream(const std::vector<uint8_t>& bytes)
        : m_bytes(bytes)
        , m_stream(
              QVByteStreamCreateMemoryFixed(m_bytes.data(), static_cast<uint32_t>(m_bytes.size())))
    {
    }
    ~ScopedMemoryStream() { QVByteStreamClose(&m_stream); }
    // A copy would hold the same stream pointer, and both destructors would close it.
    ScopedMemoryStream(const ScopedMemoryStream&) = delete;
    ScopedMemoryStream& operator=(const ScopedMemoryStream&) = delete;

    QVByteStream* get() const { return m_stream; }
    operator QVByteStream*() const { return m_stream; }

    // Everything written so far.
    std::vector<uint8_t> Bytes() const
    {
        auto* start = static_cast<const uint8_t*>(m_stream->GetFilePointer());
        return std::vector<uint8_t>(start, start + m_stream->GetFileSize());
    }

    void Rewind() { m_stream->Seek(0, 1); }

private:
    // Must stay declared before m_stream: members are initialised in declaration order, and the
    // fixed stream is created from this vector's data.
    std::vector<uint8_t> m_bytes;
    QVByteStream* m_stream;
};

#include "QVArray.h"
#include "QVProperList.h"
#include "QVValue.h"

// Equality that looks inside arrays and proper lists; the foundation's own
// equality compares their elements by identity.
inline bool ValuesAreDeepEqual(QVValueRef left, QVValueRef right)
{
    QVValueTypeCode code = QVValueGetTypeCode(left);
    // Past this point both sides share a type code, so one test of it justifies the casts of both.
    if (code != QVValueGetTypeCode(right)) return false;
    if (code == kQVValueTypeCodeArray) {
        auto a = static_cast<QVArrayRef>(left);
        auto b = static_cast<QVArrayRef>(right);
        // With equal counts, finding every key of one array in the other is enough, since neither
        // can then hold an extra key.
        if (QVArrayGetCount(a) != QVArrayGetCount(b)) return false;
        uintptr_t iterator = 0;
        QVNameRef key;
        QVValueRef value;
        while (QVArrayIterate(a, &iterator, &key, &value)) {
            QVValueRef other = nullptr;
            if (!QVArrayFetchValue(b, true, key, &other) || other == nullptr
                || !ValuesAreDeepEqual(value, other))
                return false;
        }
        return true;
    }
    if (code == kQVValueTypeCodeProperList) {
        auto a = static_cast<QVProperListRef>(left);
        auto b = static_cast<QVProperListRef>(right);
        // Elements are matched by position, so the same elements in another order are unequal.
        if (QVProperListGetLength(a) != QVProperListGetLength(b)) return false;
        for (uint32_t index = 0; index < QVProperListGetLength(a); index++)
            if (!ValuesAreDeepEqual(QVProperListFetchElementAtIndex(a, index),
                    QVProperListFetchElementAtIndex(b, index)))
                return false;
        return true;
    }
    return QVValueIsEqualTo(left, right);
}
