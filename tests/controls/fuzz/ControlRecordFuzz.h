// What the controls' record fuzzers share: a record read from bytes into a
// control, and a control's record saved as the bytes that follow its tag.
#pragma once

#include "QVLogicalFontTable.h"
#include "QVObject.h"

#include "QVByteStream.h"

#include "QVMemory.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Starts an input afresh: a record's font index names an entry of the
// logical font table, which a stack's load reads before its objects and a
// save builds before it writes them. Each input starts with an empty table,
// as a stack of its own would, so that what the table held for an earlier
// input cannot make an index read back as another font.
inline void QVFuzzStartRecordInput()
{
    QVLogicalFontTableClear();
}

inline QVStreamStatus QVFuzzReadRecord(
    QVObject& object, const uint8_t* data, size_t size, uint32_t version)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(data, uint32_t(size));
    QVStreamStatus status = object.Load(stream, version);
    QVByteStreamClose(&stream);
    return status;
}

// Empty when the save fails.
inline std::vector<uint8_t> QVFuzzSaveRecord(QVObject& object, uint32_t version)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    QVStreamStatus status = object.Save(stream, 0, false, version);
    void* buffer = nullptr;
    size_t length = 0;
    QVByteStreamTakeBufferAndClose(stream, buffer, length);
    std::vector<uint8_t> bytes;
    if (status == kQVStreamStatusNormal && length > 1)
        bytes.assign(static_cast<uint8_t*>(buffer) + 1, static_cast<uint8_t*>(buffer) + length);
    QVMemoryDeallocate(buffer);
    return bytes;
}
