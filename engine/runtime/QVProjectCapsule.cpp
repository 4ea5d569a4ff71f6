// The capsule reader: an input queue feeding a raw inflater through a
// 4096-byte input buffer, a growable output buffer holding at most one
// section before all input is known, and a section stream that reads straight
// from the inflater once it is. Every inflated byte goes through the running
// MD5 state, so the digest before each section header is known exactly.
#include "QVProjectCapsule.h"

#include "QVMessageDigest.h"
#include "QVSystemServices.h"

#include "QVMemory.h"

#include <zlib.h>

#include <new>
#include <string.h>

namespace {

// One queued piece of input.
struct CapsuleChunk {
    CapsuleChunk* next;
    uint32_t remaining;
    uint8_t* memory;
    QVByteStream* stream;
    bool borrowed;
    int64_t position;
};

// Fewer unread input bytes than this make the inflater take more input.
constexpr uint32_t kInputRefillThreshold = 16;

enum class Fill { Error, Short, Enough };

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8)
        | uint32_t(bytes[3]);
}

} // namespace

struct QVProjectCapsule {
    CapsuleChunk* input { nullptr };
    CapsuleChunk* input_tail { nullptr };
    uint8_t last_input { 0 };
    uint32_t queued { 0 };
    uint8_t needs_more_input { 0 };
    uint8_t deflate_finished { 0 };
    // Set only when the deflate stream's own end was read: input that runs
    // out before it is a capsule cut short.
    uint8_t deflate_ended { 0 };

    uint8_t* input_buffer { nullptr };
    uint32_t input_capacity { 0 };

    uint8_t* output_buffer { nullptr };
    uint32_t output_start { 0 }; // bytes of the buffer already handed out
    uint32_t output_filled { 0 };
    uint32_t output_capacity { 0 };

    z_stream inflater {};
    bool inflater_started { false };

    QVMd5State md5;
    uint8_t digest[16] {};

    // The section stream.
    uint8_t put_back_pending { 0 };
    uint8_t last_byte { 0 };
    uint8_t has_last_byte { 0 };
    uint32_t section_length { 0 };
    uint32_t section_consumed { 0 };
    uint64_t section_limit { 0 };

    // Where the section being handled (or the last one) begins among the
    // inflated bytes: the failures of a section are told from there.
    uint64_t section_start { 0 };

    QVProjectCapsuleCallback callback { nullptr };
    void* context { nullptr };
};

namespace {

void FreeChunk(CapsuleChunk* chunk)
{
    if (!chunk->borrowed) {
        if (chunk->memory != nullptr) QVMemoryDeallocate(chunk->memory);
        if (chunk->stream != nullptr) QVByteStreamClose(&chunk->stream);
    }
    delete chunk;
}

bool QueueChunk(QVProjectCapsule* reader, uint32_t length, uint8_t* memory, QVByteStream* stream,
    bool borrowed, int64_t position)
{
    CapsuleChunk* chunk = new (std::nothrow) CapsuleChunk { nullptr, length, memory, stream,
        borrowed, position };
    if (chunk == nullptr) return false;
    if (reader->input_tail != nullptr)
        reader->input_tail->next = chunk;
    else
        reader->input = chunk;
    reader->input_tail = chunk;
    reader->queued += length;
    return true;
}

// Takes up to count queued bytes. Before the last input is queued only whole
// 4-byte groups are taken from a short queue; once it is, everything left
// is, since no more bytes will follow the ones there are.
bool ReadInput(QVProjectCapsule* reader, uint8_t* buffer, uint32_t count, uint32_t& r_read)
{
    r_read = 0;
    if (reader->queued < count)
        count = reader->last_input != 0 ? reader->queued : reader->queued & ~3u;
    while (r_read < count && reader->input != nullptr) {
        CapsuleChunk* chunk = reader->input;
        uint32_t take = chunk->remaining < count - r_read ? chunk->remaining : count - r_read;
        if (chunk->memory != nullptr) {
            memcpy(buffer + r_read, chunk->memory + chunk->position, take);
        } else if (QVByteStreamSeekAbsolute(chunk->stream, chunk->position) != kQVStreamStatusNormal
            || QVByteStreamRead(buffer + r_read, take, chunk->stream) != kQVStreamStatusNormal) {
            return false;
        }
        chunk->position += take;
        chunk->remaining -= take;
        reader->queued -= take;
        r_read += take;
        if (chunk->remaining == 0) {
            reader->input = chunk->next;
            if (reader->input == nullptr) reader->input_tail = nullptr;
            FreeChunk(chunk);
        }
    }
    return true;
}

bool HasUsableInput(const QVProjectCapsule* reader)
{
    return reader->last_input != 0 ? reader->queued > 0 : reader->queued >= 4;
}

// Moves the unread input to the buffer's start and tops it up.
bool RefillInput(QVProjectCapsule* reader)
{
    z_stream& inflater = reader->inflater;
    if (inflater.avail_in > 0 && inflater.next_in != reader->input_buffer)
        memmove(reader->input_buffer, inflater.next_in, inflater.avail_in);
    inflater.next_in = reader->input_buffer;
    uint32_t read = 0;
    if (!ReadInput(reader, reader->input_buffer + inflater.avail_in,
            reader->input_capacity - inflater.avail_in, read))
        return false;
    inflater.avail_in += read;
    return true;
}

// Inflates into the buffer until it is full, the deflate stream ends or the
// input runs out; r_count is what was produced. False on an inflate or input
// failure.
bool InflateRead(QVProjectCapsule* reader, uint8_t* buffer, uint32_t count, uint32_t& r_count)
{
    z_stream& inflater = reader->inflater;
    r_count = 0;
    while (r_count < count && reader->deflate_finished == 0) {
        if (inflater.avail_in < kInputRefillThreshold && HasUsableInput(reader)
            && !RefillInput(reader))
            return false;
        uint32_t input_before = inflater.avail_in;
        inflater.next_out = buffer + r_count;
        inflater.avail_out = count - r_count;
        int result = inflate(&inflater, Z_NO_FLUSH);
        uint32_t produced = (count - r_count) - inflater.avail_out;
        QVMd5Append(reader->md5, buffer + r_count, produced);
        r_count += produced;
        if (result == Z_STREAM_END) {
            reader->deflate_finished = 1;
            reader->deflate_ended = 1;
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) return false;
        if (produced == 0 && inflater.avail_in == input_before) {
            // No progress: more input is needed. With none to come, the
            // stream has ended where the input did.
            if (HasUsableInput(reader) && inflater.avail_in < kInputRefillThreshold) continue;
            if (reader->last_input != 0 && !HasUsableInput(reader)) reader->deflate_finished = 1;
            break;
        }
    }
    return true;
}

// Makes the output buffer hold at least count bytes.
Fill EnsureOutput(QVProjectCapsule* reader, uint32_t count)
{
    if (reader->output_filled >= count) return Fill::Enough;
    if (count > reader->output_capacity) {
        uint32_t capacity = (count + kQVCapsuleBufferSize - 1) / kQVCapsuleBufferSize
            * kQVCapsuleBufferSize;
        void* grown = nullptr;
        if (!QVMemoryReallocate(reader->output_buffer, capacity, &grown)) return Fill::Error;
        reader->output_buffer = static_cast<uint8_t*>(grown);
        reader->output_capacity = capacity;
    }
    uint32_t produced = 0;
    if (!InflateRead(reader, reader->output_buffer + reader->output_filled,
            count - reader->output_filled, produced))
        return Fill::Error;
    reader->output_filled += produced;
    return reader->output_filled >= count ? Fill::Enough : Fill::Short;
}

// Reads section bytes up to the current limit: the put-back byte, then what
// is still buffered, then fresh inflated bytes.
bool SectionRead(QVProjectCapsule* reader, uint8_t* buffer, uint32_t count, uint32_t& r_read)
{
    r_read = 0;
    uint64_t left = reader->section_limit - reader->section_consumed;
    if (count > left) count = static_cast<uint32_t>(left);
    if (count > 0 && reader->put_back_pending != 0) {
        buffer[r_read++] = reader->last_byte;
        reader->put_back_pending = 0;
    }
    uint32_t buffered = reader->output_filled - reader->output_start;
    if (r_read < count && buffered > 0) {
        uint32_t take = buffered < count - r_read ? buffered : count - r_read;
        memcpy(buffer + r_read, reader->output_buffer + reader->output_start, take);
        reader->output_start += take;
        r_read += take;
    }
    bool succeeded = true;
    if (r_read < count) {
        uint32_t produced = 0;
        succeeded = InflateRead(reader, buffer + r_read, count - r_read, produced);
        r_read += produced;
    }
    reader->section_consumed += r_read;
    if (r_read > 0) {
        reader->last_byte = buffer[r_read - 1];
        reader->has_last_byte = 1;
    }
    return succeeded;
}

uint32_t SectionStreamRead(void* context, void* buffer, uint32_t size, uint32_t* r_read)
{
    auto* reader = static_cast<QVProjectCapsule*>(context);
    if (!SectionRead(reader, static_cast<uint8_t*>(buffer), size, *r_read))
        return kQVStreamStatusError;
    return *r_read < size ? kQVStreamStatusEnd : kQVStreamStatusNormal;
}

int64_t SectionStreamTell(void* context)
{
    return static_cast<QVProjectCapsule*>(context)->section_consumed;
}

uint32_t SectionStreamSeekAbsolute(void* context, int64_t offset)
{
    auto* reader = static_cast<QVProjectCapsule*>(context);
    if (offset < reader->section_consumed || uint64_t(offset) > reader->section_limit)
        return kQVStreamStatusError;
    uint8_t discard[kQVCapsuleBufferSize];
    while (reader->section_consumed < offset) {
        uint64_t gap = uint64_t(offset) - reader->section_consumed;
        uint32_t want = gap < sizeof(discard) ? uint32_t(gap) : uint32_t(sizeof(discard));
        uint32_t read = 0;
        if (!SectionRead(reader, discard, want, read) || read < want) return kQVStreamStatusError;
    }
    return kQVStreamStatusNormal;
}

// Only one step back, once before the next read.
uint32_t SectionStreamSeekRelative(void* context, int64_t offset)
{
    auto* reader = static_cast<QVProjectCapsule*>(context);
    if (offset != -1 || reader->has_last_byte == 0 || reader->put_back_pending != 0)
        return kQVStreamStatusError;
    reader->put_back_pending = 1;
    reader->section_consumed -= 1;
    return kQVStreamStatusNormal;
}

const QVByteStreamCallbacks kSectionStreamCallbacks = {
    SectionStreamRead,
    SectionStreamTell,
    SectionStreamSeekAbsolute,
    SectionStreamSeekRelative,
};

// Hands one buffered section (header, data and padding in the output
// buffer) to the callback as a memory stream.
bool HandleBufferedSection(
    QVProjectCapsule* reader, QVCapsuleSectionType type, uint32_t header, uint32_t length)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(reader->output_buffer + header, length);
    if (stream == nullptr) return false;
    bool succeeded = reader->callback(reader->context, reader->digest, type, length, stream);
    QVByteStreamClose(&stream);
    return succeeded;
}

// Hands one section to the callback as a stream over the inflater, then
// skips whatever it left of the data and the padding.
bool HandleStreamedSection(
    QVProjectCapsule* reader, QVCapsuleSectionType type, uint32_t header, uint32_t length)
{
    reader->output_start = header;
    reader->section_length = length;
    reader->section_consumed = 0;
    reader->section_limit = length;
    reader->put_back_pending = 0;
    reader->has_last_byte = 0;
    QVByteStream* stream = QVByteStreamCreateCallback(&kSectionStreamCallbacks, reader);
    if (stream == nullptr) return false;
    bool succeeded = reader->callback(reader->context, reader->digest, type, length, stream);
    if (succeeded) {
        reader->section_limit = (uint64_t(length) + 3) & ~uint64_t(3);
        if (reader->put_back_pending != 0) {
            // A byte put back but never read again is still part of the data.
            reader->put_back_pending = 0;
            reader->section_consumed += 1;
        }
        succeeded = QVByteStreamSeekAbsolute(stream, int64_t(reader->section_limit))
            == kQVStreamStatusNormal;
    }
    QVByteStreamClose(&stream);
    return succeeded;
}

} // namespace

bool QVProjectCapsuleCreate(
    QVProjectCapsuleCallback callback, void* context, QVProjectCapsule*& r_reader)
{
    r_reader = nullptr;
    QVProjectCapsule* reader = new (std::nothrow) QVProjectCapsule;
    if (reader == nullptr) return false;
    reader->callback = callback;
    reader->context = context;
    void* input = nullptr;
    void* output = nullptr;
    if (!QVMemoryAllocate(kQVCapsuleBufferSize, &input)
        || !QVMemoryAllocate(kQVCapsuleBufferSize, &output)
        || inflateInit2(&reader->inflater, -15) != Z_OK || !QVMd5Init(reader->md5)) {
        if (input != nullptr) QVMemoryDeallocate(input);
        if (output != nullptr) QVMemoryDeallocate(output);
        delete reader;
        return false;
    }
    reader->inflater_started = true;
    reader->input_buffer = static_cast<uint8_t*>(input);
    reader->input_capacity = kQVCapsuleBufferSize;
    reader->inflater.next_in = reader->input_buffer;
    reader->inflater.avail_in = 0;
    reader->output_buffer = static_cast<uint8_t*>(output);
    reader->output_capacity = kQVCapsuleBufferSize;
    QVMd5FinishCopy(reader->md5, reader->digest);
    r_reader = reader;
    return true;
}

void QVProjectCapsuleClose(QVProjectCapsule* reader)
{
    if (reader == nullptr) return;
    while (reader->input != nullptr) {
        CapsuleChunk* chunk = reader->input;
        reader->input = chunk->next;
        FreeChunk(chunk);
    }
    if (reader->inflater_started) inflateEnd(&reader->inflater);
    QVMemoryDeallocate(reader->input_buffer);
    QVMemoryDeallocate(reader->output_buffer);
    delete reader;
}

void QVProjectCapsuleFillFromMemory(
    QVProjectCapsule* reader, const void* bytes, uint32_t length, bool last)
{
    if (length > 0)
        QueueChunk(reader, length, static_cast<uint8_t*>(const_cast<void*>(bytes)), nullptr, true,
            0);
    reader->last_input = last ? 1 : 0;
}

bool QVProjectCapsuleFillFromCopy(
    QVProjectCapsule* reader, const void* bytes, uint32_t length, bool last)
{
    if (length > 0) {
        void* copy = nullptr;
        if (!QVMemoryAllocate(length, &copy)) return false;
        memcpy(copy, bytes, length);
        if (!QueueChunk(reader, length, static_cast<uint8_t*>(copy), nullptr, false, 0)) {
            QVMemoryDeallocate(copy);
            return false;
        }
    }
    reader->last_input = last ? 1 : 0;
    return true;
}

bool QVProjectCapsuleFillFromFile(
    QVProjectCapsule* reader, QVStringRef path, uint32_t offset, bool last)
{
    QVByteStream* stream
        = QVByteStreamOpenFile(path, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
    if (stream == nullptr) return false;
    int64_t size = QVByteStreamGetSize(stream);
    if (size < offset || size - offset > int64_t(UINT32_MAX) - reader->queued) {
        QVByteStreamClose(&stream);
        return false;
    }
    if (size == offset) {
        QVByteStreamClose(&stream);
    } else if (!QueueChunk(reader, uint32_t(size - offset), nullptr, stream, false, offset)) {
        QVByteStreamClose(&stream);
        return false;
    }
    if (last) reader->last_input = 1;
    return true;
}

bool QVProjectCapsuleNeedsMoreInput(const QVProjectCapsule* reader)
{
    return reader->needs_more_input != 0;
}

bool QVProjectCapsuleProcess(QVProjectCapsule* reader)
{
    if (reader->last_input == 0 && reader->needs_more_input != 0) return true;

    bool result = true;
    for (;;) {
        Fill fill = EnsureOutput(reader, 4);
        if (fill != Fill::Enough) {
            result = fill != Fill::Error;
            break;
        }
        uint32_t first = ReadBigEndian32(reader->output_buffer);
        uint32_t second = 0;
        uint32_t header = 4;
        if ((first & 0x80000000u) != 0) {
            fill = EnsureOutput(reader, 8);
            if (fill != Fill::Enough) {
                result = fill != Fill::Error;
                break;
            }
            second = ReadBigEndian32(reader->output_buffer + 4);
            header = 8;
        }
        QVCapsuleSectionType type = ((first >> 24) & 0x7F) | ((second >> 8) << 7);
        uint32_t length = (first & 0xFFFFFF) | ((second & 0xFF) << 24);

        bool handled;
        if (reader->last_input == 0) {
            if (length > kQVCapsuleMaximumBufferedSection) {
                reader->needs_more_input = 1;
                break;
            }
            fill = EnsureOutput(reader, (length + header + 3) & ~3u);
            if (fill != Fill::Enough) {
                result = fill != Fill::Error;
                break;
            }
            handled = HandleBufferedSection(reader, type, header, length);
        } else {
            handled = HandleStreamedSection(reader, type, header, length);
        }
        if (!handled) {
            result = false;
            break;
        }
        reader->section_start += header + ((uint64_t(length) + 3) & ~uint64_t(3));
        QVMd5FinishCopy(reader->md5, reader->digest);
        reader->output_start = 0;
        reader->output_filled = 0;
    }

    // With all input queued, a partial header, input left over or a deflate
    // stream begun that never reached its end (a capsule cut short, whose
    // later sections are lost) is a failure; no input at all is no capsule.
    if (reader->last_input != 0
        && (reader->output_filled > reader->output_start || reader->input != nullptr
            || (result && reader->deflate_ended == 0 && reader->inflater.total_in != 0)))
        return false;
    return result;
}

uint64_t QVProjectCapsuleGetSectionOffset(const QVProjectCapsule* reader)
{
    return reader->section_start;
}
