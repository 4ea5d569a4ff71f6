// Length-delimited parts of the text records: a part is read whole into a
// block of its own and parsed from there, so that nothing inside it reads
// past its stated length and fields added by later versions are skipped; a
// part is written into a scratch stream first, so that its length is known.
#pragma once

#include "QVByteStream.h"
#include "QVStackFileEncoding.h"

#include "QVMemory.h"

#include <stdint.h>

// A growable memory stream closed when it goes.
struct QVTextScratchStream {
    QVByteStream* stream { QVByteStreamCreateMemory() };
    QVTextScratchStream() = default;
    QVTextScratchStream(const QVTextScratchStream&) = delete;
    QVTextScratchStream& operator=(const QVTextScratchStream&) = delete;
    ~QVTextScratchStream()
    {
        if (stream != nullptr) QVByteStreamClose(&stream);
    }
    uint32_t GetSize() const { return uint32_t(stream->GetFileSize()); }
    const void* GetBytes() const { return stream->GetFilePointer(); }
};

// Reads length bytes and hands the parser a stream over them. Reading past
// them, or any other failure, is an error (2).
template<typename Parse>
QVStreamStatus QVTextReadPart(QVByteStream* stream, uint32_t length, Parse parse)
{
    uint8_t* bytes = nullptr;
    QVStreamStatus status = QVByteStreamReadBlock(length, 0, stream, bytes);
    if (status != kQVStreamStatusNormal) return kQVStreamStatusError;
    QVByteStream* part = QVByteStreamCreateMemoryFixed(bytes, length);
    status = part != nullptr ? parse(part) : kQVStreamStatusError;
    if (part != nullptr) QVByteStreamClose(&part);
    QVMemoryDeallocate(bytes);
    return status == kQVStreamStatusNormal ? status : kQVStreamStatusError;
}

// Writes what the writer puts into a scratch stream behind its compact
// length.
template<typename Write> QVStreamStatus QVTextWritePart(QVByteStream* stream, Write write)
{
    QVTextScratchStream scratch;
    if (scratch.stream == nullptr) return kQVStreamStatusError;
    QV_TRY_STREAM(write(scratch.stream));
    QV_TRY_STREAM(QVByteStreamWriteCompactLength(scratch.GetSize(), stream));
    if (scratch.GetSize() == 0) return kQVStreamStatusNormal;
    return QVByteStreamWriteBytes(scratch.GetBytes(), scratch.GetSize(), stream);
}

// The bytes a writer writes.
template<typename Write> uint32_t QVTextMeasurePart(Write write)
{
    QVTextScratchStream scratch;
    if (scratch.stream == nullptr || write(scratch.stream) != kQVStreamStatusNormal) return 0;
    return scratch.GetSize();
}
