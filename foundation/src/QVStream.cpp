// Foundation streams: the stream type, the generic operations that dispatch
// through a stream's callback table, the big-endian readers and writers and
// the value decoders built on them, and the memory input and output streams.

#include "QVStream.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValueInternal.h"

#include <bit>
#include <cstring>

// Implements streams as custom values whose payload is a callback table pointer followed by the
// implementation's own state. A generic operation goes through that table and fails when the table
// offers no way to do the work, so the table decides what a stream can do. The fixed-width readers
// and writers convert to and from big-endian bytes on top of QVStreamRead and QVStreamWrite, and
// the value decoders build on those readers. Two memory implementations supply tables: one walks
// borrowed bytes, the other grows a buffer that QVMemoryOutputStreamFinish hands over.
// QVStreamInitialize must have registered the type before a stream is created. A decoder that
// fails does not rewind, so bytes it has read stay consumed.
QVTypeInfoRef kQVStreamTypeInfo = nullptr;

namespace {

// A stream's payload: the table, then the implementation's state, aligned for
// any scalar the implementation keeps there.
struct StreamPayload {
    // Stored as a pointer and not copied, so the table must outlive the stream; both tables here
    // are namespace-scope constants.
    const QVStreamCallbacks* callbacks;
    // Flexible array member: it adds nothing to sizeof(StreamPayload), which is why QVStreamCreate
    // adds the state size itself.
    alignas(max_align_t) unsigned char state[];
};

StreamPayload* PayloadOf(QVStreamRef stream)
{
    return static_cast<StreamPayload*>(QVCustomValueGetPayload(stream));
}

const QVStreamCallbacks& CallbacksOf(QVStreamRef stream)
{
    return *PayloadOf(stream)->callbacks;
}

// The stream type's custom-value callbacks: a stream is a handle on a
// resource, so copies share it and only identity makes two streams equal.
void StreamDestroy(QVValueRef value)
{
    // The implementation's destroy runs while the payload is still readable, so it can reach its
    // state through QVStreamGetState. A null entry means the state owns nothing that needs
    // freeing.
    auto stream = static_cast<QVStreamRef>(value);
    if (auto destroy = CallbacksOf(stream).destroy) destroy(stream);
}

bool StreamCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    *r_copy = release ? value : QVValueRetain(value);
    // With release set, the caller's reference becomes the result's reference and the count does
    // not change; without it the result gets a reference of its own. Either way the same stream,
    // with the same position, is shared.
    return true;
}

bool StreamEqual(QVValueRef value, QVValueRef other)
{
    return value == other;
}

uint32_t StreamHash(QVValueRef value)
{
    // Equality is identity, so hashing the address keeps equal values on equal hashes.
    return QVHashPointer(value);
}

const QVCustomValueCallbacks kStreamValueCallbacks = {
    .flags = 0,
    .destroy = StreamDestroy,
    .copy = StreamCopy,
    .equal = StreamEqual,
    .hash = StreamHash,
    .describe = nullptr,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
};

// Big-endian encoding of the unsigned integer types; signed values travel as
// their two's-complement bits.
template<typename T> void EncodeBigEndian(T value, unsigned char (&bytes)[sizeof(T)])
{
    // Fills the array from the last byte to the first, taking the low eight bits each round. For
    // the 16-bit value 0x1234, bytes[1] becomes 0x34, the value shifts down to 0x12, and bytes[0]
    // becomes 0x12.
    for (size_t index = sizeof(T); index-- > 0;) {
        bytes[index] = static_cast<unsigned char>(value & 0xFF);
        // A one-byte type has nothing left to shift after its only round, so the shift is compiled
        // for wider types only.
        if constexpr (sizeof(T) > 1) value >>= 8;
    }
}

template<typename T> T DecodeBigEndian(const unsigned char (&bytes)[sizeof(T)])
{
    T value = 0;
    // The first byte ends up most significant: 0x12 then 0x34 gives 0x12, then 0x1200 | 0x34 =
    // 0x1234.
    for (size_t index = 0; index < sizeof(T); ++index) {
        if constexpr (sizeof(T) > 1) value <<= 8;
        value |= bytes[index];
    }
    return value;
}

template<typename T> bool WriteBigEndian(QVStreamRef stream, T value)
{
    unsigned char bytes[sizeof(T)];
    EncodeBigEndian(value, bytes);
    return QVStreamWrite(stream, bytes, sizeof bytes);
}

template<typename T> bool ReadBigEndian(QVStreamRef stream, T* r_value)
{
    unsigned char bytes[sizeof(T)];
    // The bytes land in a local array first, so the caller's variable keeps its old value when the
    // read fails.
    if (!QVStreamRead(stream, bytes, sizeof bytes)) return false;
    *r_value = DecodeBigEndian<T>(bytes);
    return true;
}

// A count read from a stream is not trusted to size an allocation: when the
// stream can say how much it still holds, a count beyond that fails before
// anything is allocated, as the read itself would.
bool StreamCanHold(QVStreamRef stream, uint64_t byte_count)
{
    auto available = CallbacksOf(stream).get_available_for_read;
    // A stream without this entry cannot be checked in advance, so the count is let through and a
    // short stream is noticed by the read that follows.
    if (available == nullptr) return true;
    size_t count = 0;
    // An entry that reports failure counts as a stream that cannot hold the data.
    return available(stream, &count) && count >= byte_count;
}

// Reads the u32 element count that precedes an encoded string or set, and
// checks that the stream can still hold that many elements.
bool ReadElementCount(QVStreamRef stream, size_t element_size, uint32_t* r_count)
{
    // The product with the element size is formed in 64 bits: a count of 0x40000000 with four-byte
    // elements gives 0x100000000, where 32 bits would wrap to 0 and pass the check.
    uint32_t count = 0;
    if (!QVStreamReadUInt32(stream, &count)
        || !StreamCanHold(stream, count * uint64_t(element_size)))
        return false;
    *r_count = count;
    return true;
}

// Memory input stream.

struct MemoryInputState {
    // Borrowed from the creator, who must keep the bytes alive and in place as long as the stream
    // is read.
    const unsigned char* bytes;
    uint32_t length;
    // Stays at or below length: read and skip check the remainder before advancing, and seek
    // rejects anything beyond the end. The subtractions length - position therefore cannot wrap.
    uint32_t position;
    // Position that MemoryInputReset returns to; it is changed only by MemoryInputMark.
    uint32_t mark;
};

MemoryInputState& InputStateOf(QVStreamRef stream)
{
    // The cast is unchecked, so this may be used only on streams created with
    // kMemoryInputStreamCallbacks.
    return *static_cast<MemoryInputState*>(QVStreamGetState(stream));
}

bool MemoryInputIsFinished(QVStreamRef stream, bool* r_finished)
{
    auto& state = InputStateOf(stream);
    *r_finished = state.position == state.length;
    return true;
}

bool MemoryInputGetAvailableForRead(QVStreamRef stream, size_t* r_count)
{
    auto& state = InputStateOf(stream);
    *r_count = state.length - state.position;
    return true;
}

bool MemoryInputRead(QVStreamRef stream, void* buffer, size_t count)
{
    auto& state = InputStateOf(stream);
    // A read is all or nothing: with 3 bytes left, a request for 4 fails and the position stays
    // where it was.
    if (state.length - state.position < count) return false;
    // The guard keeps memcpy away from a null pointer, which an empty stream or a zero-byte
    // request may bring along.
    if (count != 0) memcpy(buffer, state.bytes + state.position, count);
    state.position += static_cast<uint32_t>(count);
    return true;
}

bool MemoryInputSkip(QVStreamRef stream, size_t count)
{
    auto& state = InputStateOf(stream);
    if (state.length - state.position < count) return false;
    state.position += static_cast<uint32_t>(count);
    return true;
}

// The read limit is ignored because the whole input stays in memory, so a mark never expires.
bool MemoryInputMark(QVStreamRef stream, size_t)
{
    auto& state = InputStateOf(stream);
    state.mark = state.position;
    return true;
}

bool MemoryInputReset(QVStreamRef stream)
{
    auto& state = InputStateOf(stream);
    // The mark is kept, so a stream can be reset to the same place repeatedly.
    state.position = state.mark;
    return true;
}

bool MemoryInputTell(QVStreamRef stream, uint64_t* r_position)
{
    *r_position = InputStateOf(stream).position;
    return true;
}

bool MemoryInputSeek(QVStreamRef stream, uint64_t position)
{
    auto& state = InputStateOf(stream);
    // A position equal to the length is accepted and leaves the stream finished. The comparison is
    // made in 64 bits, before the value is narrowed.
    if (position > state.length) return false;
    state.position = static_cast<uint32_t>(position);
    return true;
}

const QVStreamCallbacks kMemoryInputStreamCallbacks = {
    .destroy = nullptr, // the bytes are borrowed
    .is_finished = MemoryInputIsFinished,
    .get_available_for_read = MemoryInputGetAvailableForRead,
    .read = MemoryInputRead,
    .get_available_for_write = nullptr,
    .write = nullptr,
    .skip = MemoryInputSkip,
    .mark = MemoryInputMark,
    .reset = MemoryInputReset,
    .tell = MemoryInputTell,
    .seek = MemoryInputSeek,
};

// Memory output stream.

struct MemoryOutputState {
    // Owned by the stream until QVMemoryOutputStreamFinish passes it on; otherwise
    // MemoryOutputDestroy frees it.
    unsigned char* buffer;
    uint32_t length;
    uint32_t capacity;
};

// Must stay a power of two, because MemoryOutputWrite rounds by masking with this value minus one.
constexpr uint64_t kMemoryOutputGrowth = 65536;

MemoryOutputState& OutputStateOf(QVStreamRef stream)
{
    return *static_cast<MemoryOutputState*>(QVStreamGetState(stream));
}

void MemoryOutputDestroy(QVStreamRef stream)
{
    QVMemoryDeallocate(OutputStateOf(stream).buffer);
}

bool MemoryOutputIsFinished(QVStreamRef, bool* r_finished)
{
    *r_finished = false;
    return true;
}

bool MemoryOutputGetAvailableForWrite(QVStreamRef, size_t* r_count)
{
    *r_count = 0xFFFFFFFF;
    // A fixed figure that ignores what is already written; the real limit is enforced by
    // MemoryOutputWrite when it grows the buffer.
    return true;
}

bool MemoryOutputWrite(QVStreamRef stream, const void* bytes, size_t count)
{
    auto& state = OutputStateOf(stream);
    // Written as a subtraction so that it cannot overflow: length never exceeds capacity. A first
    // write of 10 bytes finds 0 free and grows to 65536; a later write that fills the buffer
    // exactly does not grow it.
    if (state.capacity - state.length < count) {
        // Grow to the next multiple of 64 KiB strictly above the needed size.
        // The length is kept in 32 bits, so a buffer that would outgrow them
        // fails as the allocation would.
        uint64_t capacity
            = (uint64_t(state.length) + count + kMemoryOutputGrowth) & ~(kMemoryOutputGrowth - 1);
        // The largest capacity that passes is 0xFFFF0000, so growth fails once the needed size
        // reaches that figure.
        if (capacity > UINT32_MAX) return QVErrorThrowOutOfMemory();
        void* buffer = nullptr;
        // Buffer and capacity are replaced only after the reallocation succeeds, so a failed write
        // leaves the bytes written so far in place.
        if (!QVMemoryReallocate(state.buffer, capacity, &buffer)) return false;
        state.buffer = static_cast<unsigned char*>(buffer);
        state.capacity = static_cast<uint32_t>(capacity);
    }
    if (count != 0) memcpy(state.buffer + state.length, bytes, count);
    state.length += static_cast<uint32_t>(count);
    return true;
}

const QVStreamCallbacks kMemoryOutputStreamCallbacks = {
    .destroy = MemoryOutputDestroy,
    .is_finished = MemoryOutputIsFinished,
    .get_available_for_read = nullptr,
    .read = nullptr,
    .get_available_for_write = MemoryOutputGetAvailableForWrite,
    .write = MemoryOutputWrite,
    .skip = nullptr,
    .mark = nullptr,
    .reset = nullptr,
    .tell = nullptr,
    .seek = nullptr,
};

} // namespace

QVTypeInfoRef QVStreamTypeInfo()
{
    return kQVStreamTypeInfo;
}

bool QVStreamCreate(const QVStreamCallbacks* callbacks, size_t state_size, QVStreamRef* r_stream)
{
    QVValueRef value = nullptr;
    // One block holds both the table pointer and the state. The state is not set up here; the
    // creator of the particular stream does that afterwards.
    if (!QVValueCreateCustom(kQVStreamTypeInfo, sizeof(StreamPayload) + state_size, &value))
        return false;
    PayloadOf(static_cast<QVStreamRef>(value))->callbacks = callbacks;
    *r_stream = static_cast<QVStreamRef>(value);
    return true;
}

const QVStreamCallbacks* QVStreamGetCallbacks(QVStreamRef stream)
{
    return PayloadOf(stream)->callbacks;
}

void* QVStreamGetState(QVStreamRef stream)
{
    return PayloadOf(stream)->state;
}

bool QVStreamIsReadable(QVStreamRef stream)
{
    // Capability is judged by the presence of the callback alone, so it says nothing about whether
    // bytes remain.
    return CallbacksOf(stream).read != nullptr;
}

bool QVStreamIsWritable(QVStreamRef stream)
{
    return CallbacksOf(stream).write != nullptr;
}

bool QVStreamIsMarkable(QVStreamRef stream)
{
    return CallbacksOf(stream).mark != nullptr;
}

bool QVStreamIsSeekable(QVStreamRef stream)
{
    return CallbacksOf(stream).seek != nullptr;
}

bool QVStreamGetAvailableForRead(QVStreamRef stream, size_t* r_count)
{
    auto entry = CallbacksOf(stream).get_available_for_read;
    // A missing entry and a failing entry both return false; callers that need to tell them apart
    // can look at the table through QVStreamGetCallbacks.
    return entry != nullptr && entry(stream, r_count);
}

bool QVStreamRead(QVStreamRef stream, void* buffer, size_t count)
{
    auto entry = CallbacksOf(stream).read;
    return entry != nullptr && entry(stream, buffer, count);
}

bool QVStreamGetAvailableForWrite(QVStreamRef stream, size_t* r_count)
{
    auto entry = CallbacksOf(stream).get_available_for_write;
    return entry != nullptr && entry(stream, r_count);
}

bool QVStreamWrite(QVStreamRef stream, const void* bytes, size_t count)
{
    auto entry = CallbacksOf(stream).write;
    return entry != nullptr && entry(stream, bytes, count);
}

bool QVStreamSkip(QVStreamRef stream, size_t count)
{
    auto& callbacks = CallbacksOf(stream);
    // The stream's own skip comes first. Without it, the skip is made from tell and seek: at
    // position 100, skipping 20 seeks to 120, and the seek entry decides whether that place is
    // acceptable. A stream with neither way fails without being read.
    if (callbacks.skip != nullptr) return callbacks.skip(stream, count);
    if (callbacks.tell == nullptr || callbacks.seek == nullptr) return false;
    uint64_t position = 0;
    return callbacks.tell(stream, &position) && callbacks.seek(stream, position + count);
}

bool QVStreamMark(QVStreamRef stream, size_t read_limit)
{
    auto entry = CallbacksOf(stream).mark;
    return entry != nullptr && entry(stream, read_limit);
}

bool QVStreamReset(QVStreamRef stream)
{
    auto entry = CallbacksOf(stream).reset;
    return entry != nullptr && entry(stream);
}

bool QVStreamTell(QVStreamRef stream, uint64_t* r_position)
{
    auto entry = CallbacksOf(stream).tell;
    return entry != nullptr && entry(stream, r_position);
}

bool QVStreamSeek(QVStreamRef stream, uint64_t position)
{
    auto entry = CallbacksOf(stream).seek;
    return entry != nullptr && entry(stream, position);
}

bool QVStreamReadUInt8(QVStreamRef stream, uint8_t* r_value)
{
    return ReadBigEndian(stream, r_value);
}

bool QVStreamReadInt8(QVStreamRef stream, int8_t* r_value)
{
    // Reading through the unsigned type of the same width is permitted by the aliasing rules and
    // stores the bits unchanged: byte 0xFF arrives as -1.
    return ReadBigEndian(stream, reinterpret_cast<uint8_t*>(r_value));
}

bool QVStreamReadUInt16(QVStreamRef stream, uint16_t* r_value)
{
    return ReadBigEndian(stream, r_value);
}

bool QVStreamReadInt16(QVStreamRef stream, int16_t* r_value)
{
    return ReadBigEndian(stream, reinterpret_cast<uint16_t*>(r_value));
}

bool QVStreamReadUInt32(QVStreamRef stream, uint32_t* r_value)
{
    return ReadBigEndian(stream, r_value);
}

bool QVStreamReadInt32(QVStreamRef stream, int32_t* r_value)
{
    return ReadBigEndian(stream, reinterpret_cast<uint32_t*>(r_value));
}

bool QVStreamReadUInt64(QVStreamRef stream, uint64_t* r_value)
{
    return ReadBigEndian(stream, r_value);
}

bool QVStreamReadInt64(QVStreamRef stream, int64_t* r_value)
{
    return ReadBigEndian(stream, reinterpret_cast<uint64_t*>(r_value));
}

bool QVStreamReadDouble(QVStreamRef stream, double* r_value)
{
    // The double travels as its 64-bit pattern, so values such as negative zero keep their exact
    // bits.
    uint64_t bits = 0;
    if (!ReadBigEndian(stream, &bits)) return false;
    *r_value = std::bit_cast<double>(bits);
    return true;
}

bool QVStreamWriteUInt8(QVStreamRef stream, uint8_t value)
{
    return WriteBigEndian(stream, value);
}

bool QVStreamWriteInt8(QVStreamRef stream, int8_t value)
{
    return WriteBigEndian(stream, static_cast<uint8_t>(value));
}

bool QVStreamWriteUInt16(QVStreamRef stream, uint16_t value)
{
    return WriteBigEndian(stream, value);
}

bool QVStreamWriteInt16(QVStreamRef stream, int16_t value)
{
    return WriteBigEndian(stream, static_cast<uint16_t>(value));
}

bool QVStreamWriteUInt32(QVStreamRef stream, uint32_t value)
{
    return WriteBigEndian(stream, value);
}

bool QVStreamWriteInt32(QVStreamRef stream, int32_t value)
{
    return WriteBigEndian(stream, static_cast<uint32_t>(value));
}

bool QVStreamWriteUInt64(QVStreamRef stream, uint64_t value)
{
    return WriteBigEndian(stream, value);
}

bool QVStreamWriteInt64(QVStreamRef stream, int64_t value)
{
    return WriteBigEndian(stream, static_cast<uint64_t>(value));
}

bool QVStreamWriteDouble(QVStreamRef stream, double value)
{
    return WriteBigEndian(stream, std::bit_cast<uint64_t>(value));
}

bool QVStreamReadBoolean(QVStreamRef stream, QVBooleanRef* r_value)
{
    uint8_t byte = 0;
    if (!QVStreamReadUInt8(stream, &byte)) return false;
    // Any nonzero byte counts as true. This differs from the tags of QVStreamReadValue, where 1 is
    // true and 2 is false.
    return QVBooleanCreateWithBool(byte != 0, r_value);
}

bool QVStreamReadNumber(QVStreamRef stream, QVNumberRef* r_number)
{
    uint8_t kind = 0;
    if (!QVStreamReadUInt8(stream, &kind)) return false;
    // A kind byte of 0 announces a 32-bit integer; every other kind byte is taken to announce a
    // double.
    if (kind == 0) {
        int32_t integer = 0;
        return QVStreamReadInt32(stream, &integer) && QVNumberCreateWithInteger(integer, r_number);
    }
    double real = 0;
    return QVStreamReadDouble(stream, &real) && QVNumberCreateWithReal(real, r_number);
}

bool QVStreamReadString(QVStreamRef stream, QVStringRef* r_string)
{
    uint32_t count = 0;
    if (!ReadElementCount(stream, 1, &count)) return false;
    if (count == 0) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    void* bytes = nullptr;
    if (!QVMemoryAllocate(count, &bytes)) return false;
    // The string creation copies the bytes, so the temporary buffer is freed on success and
    // failure alike.
    bool created = QVStreamRead(stream, bytes, count)
        && QVStringCreateWithNativeChars(static_cast<const QVNativeChar*>(bytes), count, r_string);
    QVMemoryDeallocate(bytes);
    return created;
}

bool QVStreamReadName(QVStreamRef stream, QVNameRef* r_name)
{
    QVStringRef string = nullptr;
    if (!QVStreamReadString(stream, &string)) return false;
    // The string's reference is consumed only when the name is created, so the failure path has to
    // release it.
    if (!QVNameCreateAndRelease(string, r_name)) {
        QVValueRelease(string);
        return false;
    }
    return true;
}

bool QVStreamReadArray(QVStreamRef stream, QVArrayRef* r_array)
{
    uint32_t count = 0;
    // The count is not checked against the remaining bytes, because entries vary in size. Nothing
    // is allocated from it either: the array grows entry by entry, and a count that is too large
    // ends at the first entry that cannot be read.
    if (!QVStreamReadUInt32(stream, &count)) return false;
    if (count == 0) {
        *r_array = QVValueRetain(kQVEmptyArray);
        return true;
    }
    QVArrayRef array = nullptr;
    if (!QVArrayCreateMutable(&array)) return false;
    for (uint32_t index = 0; index < count; ++index) {
        QVNameRef key = nullptr;
        QVValueRef value = nullptr;
        // Each entry is a name followed by a tagged value. The short-circuit leaves value null
        // when the key fails, and the references obtained here are dropped whether or not the
        // store worked.
        bool stored = QVStreamReadName(stream, &key) && QVStreamReadValue(stream, &value)
            && QVArrayStoreValue(array, true, key, value);
        QVValueRelease(key);
        QVValueRelease(value);
        if (!stored) {
            QVValueRelease(array);
            return false;
        }
    }
    // Turns the mutable working array into the result; it consumes the array only on success.
    if (!QVArrayCopyAndRelease(array, r_array)) {
        QVValueRelease(array);
        return false;
    }
    return true;
}

bool QVStreamReadSet(QVStreamRef stream, QVSetRef* r_set)
{
    uint32_t count = 0;
    if (!ReadElementCount(stream, sizeof(uint32_t), &count)) return false;
    if (count == 0) {
        *r_set = QVValueRetain(kQVEmptySet);
        return true;
    }
    void* limbs = nullptr;
    if (!QVMemoryNewArray(count, sizeof(uint32_t), &limbs)) return false;
    // The limbs keep the byte order of the host that wrote them.
    if (!QVStreamRead(stream, limbs, size_t(count) * sizeof(uint32_t))) {
        QVMemoryDeleteArray(limbs);
        return false;
    }
    if (!QVSetCreateWithLimbsAndRelease(static_cast<uint32_t*>(limbs), count, r_set)) {
        QVMemoryDeleteArray(limbs); // taken over only on success
        return false;
    }
    return true;
}

bool QVStreamReadValue(QVStreamRef stream, QVValueRef* r_value)
{
    uint8_t tag = 0;
    if (!QVStreamReadUInt8(stream, &tag)) return false;
    // The tag selects the payload that follows; tags 0 to 2 have none and return shared constants.
    // No tag stands for an array, so a value inside an array cannot lead back into
    // QVStreamReadArray.
    switch (tag) {
    case 0:
        *r_value = QVValueRetain(kQVNull);
        return true;
    case 1:
        *r_value = QVValueRetain(kQVTrue);
        return true;
    case 2:
        *r_value = QVValueRetain(kQVFalse);
        return true;
    // Here the integer follows the tag directly, without the kind byte that QVStreamReadNumber
    // expects, so this form carries no reals.
    case 3: {
        int32_t integer = 0;
        QVNumberRef number = nullptr;
        if (!QVStreamReadInt32(stream, &integer) || !QVNumberCreateWithInteger(integer, &number))
            return false;
        *r_value = number;
        return true;
    }
    case 4: {
        QVStringRef string = nullptr;
        if (!QVStreamReadString(stream, &string)) return false;
        *r_value = string;
        return true;
    }
    case 5: {
        QVNameRef name = nullptr;
        if (!QVStreamReadName(stream, &name)) return false;
        *r_value = name;
        return true;
    }
    case 6: {
        QVSetRef set = nullptr;
        if (!QVStreamReadSet(stream, &set)) return false;
        *r_value = set;
        return true;
    }
    default:
        // An unknown tag fails because the size of its payload is unknown, so the stream could not
        // be brought to the next value.
        return false;
    }
}

bool QVMemoryInputStreamCreate(const void* bytes, size_t length, QVStreamRef* r_stream)
{
    // The stream keeps its length and position in 32 bits.
    if (length > UINT32_MAX) return QVErrorThrowOutOfMemory();
    QVStreamRef stream = nullptr;
    if (!QVStreamCreate(&kMemoryInputStreamCallbacks, sizeof(MemoryInputState), &stream))
        return false;
    // Only the bytes and the length are stored; position and mark have to start at zero from the
    // payload's creation for reading to begin at the first byte.
    auto& state = InputStateOf(stream);
    state.bytes = static_cast<const unsigned char*>(bytes);
    state.length = static_cast<uint32_t>(length);
    *r_stream = stream;
    return true;
}

bool QVMemoryOutputStreamCreate(QVStreamRef* r_stream)
{
    return QVStreamCreate(&kMemoryOutputStreamCallbacks, sizeof(MemoryOutputState), r_stream);
}

bool QVMemoryOutputStreamFinish(QVStreamRef stream, void** r_bytes, size_t* r_length)
{
    // Valid only for streams from QVMemoryOutputStreamCreate, since the state is cast without a
    // check.
    auto& state = OutputStateOf(stream);
    void* bytes = state.buffer;
    // An empty result is reported as a null pointer with length 0. Otherwise the slack is cut off:
    // 10 bytes in a 65536-byte buffer are reallocated to 10.
    if (state.length == 0) {
        QVMemoryDeallocate(bytes);
        bytes = nullptr;
    } else if (state.length < state.capacity) {
        // On failure the stream keeps its bytes, so nothing is lost.
        if (!QVMemoryReallocate(bytes, state.length, &bytes)) return false;
    }
    *r_bytes = bytes;
    *r_length = state.length;
    // The caller owns the bytes now. Clearing the state keeps MemoryOutputDestroy from freeing
    // them and leaves the stream ready to collect new output from empty.
    state = MemoryOutputState {};
    return true;
}

bool QVStreamInitialize()
{
    static const char kName[] = "tarnwick.lang.Stream";
    QVNameRef name = nullptr;
    // sizeof counts the terminating zero of the literal, so one is subtracted.
    if (!QVNameCreateWithNativeChars(kName, sizeof kName - 1, &name)) return false;
    bool created = QVNamedCustomTypeInfoCreate(
        name, kQVNullTypeInfo, &kStreamValueCallbacks, &kQVStreamTypeInfo);
    QVValueRelease(name); // the named type keeps its own reference
    return created;
}

void QVStreamFinalize()
{
    QVValueRelease(kQVStreamTypeInfo);
    // Cleared so that the released type is not reachable through QVStreamTypeInfo.
    kQVStreamTypeInfo = nullptr;
}
