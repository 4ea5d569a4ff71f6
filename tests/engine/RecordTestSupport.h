// Helpers of the record tests: writing a record into bytes and reading
// bytes back through a fixed memory stream.
#pragma once

#include "EngineTestSupport.h"

#include "QVByteStream.h"
#include "QVPropertySet.h"
#include "QVStack.h"
#include "QVStackFileEncoding.h"

#include "QVArray.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <type_traits>

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The bytes that the writer puts into a fresh memory stream; the status it
// answered goes to r_status.
inline Bytes WriteBytes(
    const std::function<QVStreamStatus(QVByteStream*)>& write, QVStreamStatus* r_status = nullptr)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    QVStreamStatus status = write(stream);
    if (r_status != nullptr) *r_status = status;
    void* buffer = nullptr;
    size_t length = 0;
    QVByteStreamTakeBufferAndClose(stream, buffer, length);
    Bytes bytes(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    QVMemoryDeallocate(buffer);
    return bytes;
}

// Runs the reader over the bytes; r_left is what the reader did not consume.
inline QVStreamStatus ReadBytes(const Bytes& bytes,
    const std::function<QVStreamStatus(QVByteStream*)>& read, int64_t* r_left = nullptr)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
    QVStreamStatus status = read(stream);
    if (r_left != nullptr) *r_left = int64_t(bytes.size()) - QVByteStreamTell(stream);
    QVByteStreamClose(&stream);
    return status;
}

// The bytes behind a stream that is no memory stream, so that records are
// read field by field through the stream's readers.
struct CallbackSource {
    Bytes bytes;
    size_t position = 0;

    static uint32_t Read(void* context, void* buffer, uint32_t size, uint32_t* r_read)
    {
        auto* source = static_cast<CallbackSource*>(context);
        size_t left = source->bytes.size() - source->position;
        if (left == 0) return kQVStreamStatusEnd;
        size_t taken = size < left ? size : left;
        memcpy(buffer, source->bytes.data() + source->position, taken);
        source->position += taken;
        *r_read = uint32_t(taken);
        return kQVStreamStatusNormal;
    }
    static int64_t Tell(void* context)
    {
        return int64_t(static_cast<CallbackSource*>(context)->position);
    }
    static uint32_t SeekAbsolute(void* context, int64_t offset)
    {
        static_cast<CallbackSource*>(context)->position = size_t(offset);
        return kQVStreamStatusNormal;
    }
    static uint32_t SeekRelative(void* context, int64_t offset)
    {
        static_cast<CallbackSource*>(context)->position += size_t(offset);
        return kQVStreamStatusNormal;
    }
};

// ReadBytes over a stream of callbacks.
inline QVStreamStatus ReadBytesThroughCallbacks(const Bytes& bytes,
    const std::function<QVStreamStatus(QVByteStream*)>& read, int64_t* r_left = nullptr)
{
    static const QVByteStreamCallbacks callbacks = { CallbackSource::Read, CallbackSource::Tell,
        CallbackSource::SeekAbsolute, CallbackSource::SeekRelative };
    CallbackSource source { bytes, 0 };
    QVByteStream* stream = QVByteStreamCreateCallback(&callbacks, &source);
    QVStreamStatus status = read(stream);
    if (r_left != nullptr) *r_left = int64_t(bytes.size()) - QVByteStreamTell(stream);
    QVByteStreamClose(&stream);
    return status;
}

// Gives the set the properties {inner: {a: "b"}}: an array inside an array,
// which records before 7000 keep in the extension block.
inline void StoreNestedArray(QVPropertySet& set)
{
    QVAutoValue<QVArrayRef> inner;
    ASSERT_TRUE(QVArrayCreateMutable(inner.Out()));
    ASSERT_TRUE(QVArrayStoreValue(inner, false, QVNAME("a"), QVSTR("b")));
    QVAutoValue<QVArrayRef> outer;
    ASSERT_TRUE(QVArrayCreateMutable(outer.Out()));
    ASSERT_TRUE(QVArrayStoreValue(outer, false, QVNAME("inner"), inner));
    ASSERT_TRUE(set.SetProperties(outer));
}

// A setter that answers whether it could store the text answers true.
template<typename Result>
inline void SetText(QVObject& object, const char* text, Result (QVObject::*setter)(QVStringRef))
{
    QVStringRef string = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString(text, &string));
    if constexpr (std::is_same_v<Result, bool>)
        EXPECT_TRUE((object.*setter)(string));
    else
        (object.*setter)(string);
    QVValueRelease(string);
}

inline std::string TextOf(QVStringRef string)
{
    if (string == nullptr) return "";
    char* text = nullptr;
    if (!QVStringConvertToUTF8String(string, &text)) return "<?>";
    std::string result = text;
    QVMemoryDeallocate(text);
    return result;
}

inline std::string NameOf(QVNameRef name)
{
    return name != nullptr ? TextOf(QVNameGetString(name)) : "";
}

// The stack-file versions every record is written in.
inline const uint32_t kRecordVersions[] = { 2400, 2700, 5500, 7000, 8000, 8100 };

// Whole stacks as the file layer writes them (the stack's records, then the
// end byte 0) and reads them (from memory, or through another stream; null
// on any failure, and bytes left after the end byte are one); the controls
// of a stack in the order it holds them.
struct StackDeleter {
    void operator()(QVStack* stack) const { delete stack; }
};
using StackPtr = std::unique_ptr<QVStack, StackDeleter>;

inline Bytes SaveStack(QVStack& stack, uint32_t version, QVStreamStatus* r_status = nullptr)
{
    QVStreamStatus status = kQVStreamStatusError;
    Bytes bytes = WriteBytes(
        [&](QVByteStream* stream) {
            QVStreamStatus written = stack.Save(stream, 0, false, version);
            return written == kQVStreamStatusNormal ? QVByteStreamWriteUInt8(0, stream) : written;
        },
        &status);
    if (r_status != nullptr)
        *r_status = status;
    else
        EXPECT_EQ(status, kQVStreamStatusNormal);
    return bytes;
}

using BytesReader = QVStreamStatus (*)(
    const Bytes&, const std::function<QVStreamStatus(QVByteStream*)>&, int64_t*);

inline StackPtr LoadStack(const Bytes& bytes, uint32_t version, QVStreamStatus* r_status = nullptr,
    BytesReader reader = ReadBytes)
{
    StackPtr stack(new QVStack);
    int64_t left = -1;
    QVStreamStatus status = reader(
        bytes,
        [&](QVByteStream* stream) {
            uint8_t tag = 0;
            QVStreamStatus read = QVByteStreamReadUInt8(tag, stream);
            if (read == kQVStreamStatusNormal) read = stack->ReadRecord(stream, version, tag);
            if (read != kQVStreamStatusNormal) return read;
            stack->MarkSharedGroups();
            read = stack->ReadSubstacks(stream, version);
            uint8_t end = 1;
            if (read == kQVStreamStatusNormal) read = QVByteStreamReadUInt8(end, stream);
            if (read == kQVStreamStatusNormal && end != 0) read = kQVStreamStatusError;
            return read;
        },
        &left);
    if (status == kQVStreamStatusNormal && left != 0) status = kQVStreamStatusError;
    if (r_status != nullptr) *r_status = status;
    if (status != kQVStreamStatusNormal) stack.reset();
    return stack;
}

inline std::vector<QVObject*> Controls(QVStack& stack)
{
    std::vector<QVObject*> objects;
    QVListNode* ring = stack.ControlsRing();
    if (ring == nullptr) return objects;
    QVListNode* node = ring;
    do {
        objects.push_back(static_cast<QVObject*>(node));
        node = node->GetNext();
    } while (node != ring);
    return objects;
}
