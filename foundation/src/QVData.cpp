// Byte data values: immutable and mutable byte strings, with copy-on-write
// between a mutable value and the immutable value whose bytes it shows.

#include "QVValueInternal.h"

#include "QVCopyOnWriteInternal.h"
#include "QVStringInternal.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"

#include <algorithm>
#include <cassert>
#include <cstring>

QVDataRef kQVEmptyData = nullptr;

// Flags: bit 0 mutable, bit 1 indirect (this mutable value shows the bytes of
// another, immutable value, and holds a reference to it instead of a count).
struct QVData {
    QVValue header;
    union {
        uint32_t count;
        QVData* target;
    };
    uint8_t* bytes;
    uint32_t capacity; // meaningful for mutable values; 0 when not yet set
};

namespace {

constexpr uint32_t kFlagMutable = 1u << 0;
constexpr uint32_t kFlagIndirect = 1u << 1;

QVData** s_single_bytes = nullptr; // the 256 one-byte values

bool IsMutable(const QVData* data)
{
    return (data->header.flags & kFlagMutable) != 0;
}

bool IsIndirect(const QVData* data)
{
    return (data->header.flags & kFlagIndirect) != 0;
}

const QVData* Resolve(const QVData* data)
{
    return IsIndirect(data) ? data->target : data;
}

QVData* Unwrap(QVDataRef data)
{
    return static_cast<QVData*>(data);
}

struct ByteRange {
    uint32_t start;
    uint32_t count;
};

// Clamps (start, count) to a length; the end saturates instead of wrapping.
ByteRange Clamp(uint32_t length, uint32_t start, uint32_t count)
{
    start = std::min(start, length);
    uint64_t end = std::min<uint64_t>(uint64_t(start) + count, length);
    return { start, uint32_t(end - start) };
}

bool Allocate(uint32_t flags, QVData** r_data)
{
    QVValueRef block;
    if (!QVValueAllocate(kQVValueTypeCodeData, sizeof(QVData), &block)) return false;
    QVData* data = static_cast<QVData*>(block);
    data->header.flags |= flags;
    *r_data = data;
    return true;
}

// A new immutable value that takes over the buffer.
bool CreateTaking(uint8_t* bytes, uint32_t count, QVData** r_data)
{
    QVData* data;
    if (!Allocate(0, &data)) return false;
    data->bytes = bytes;
    data->count = count;
    *r_data = data;
    return true;
}

void ShrinkToFit(QVData* data)
{
    if (data->bytes == nullptr || data->count == 0) return;
    void* block;
    if (QVMemoryReallocate(data->bytes, data->count, &block))
        data->bytes = static_cast<uint8_t*>(block);
    else
        QVErrorReset(); // a failed shrink only keeps the spare bytes
}

// Gives an indirect value bytes of its own before it changes: the target's
// buffer when nobody else holds the target, else a copy of the bytes.
bool MakeDirect(QVData* data)
{
    if (!IsIndirect(data)) return true;
    QVData* target = data->target;
    uint8_t* bytes = nullptr;
    uint32_t count = target->count;
    uint32_t capacity = count;
    if (QVCopyOnWriteCanTakeOver(target)) {
        bytes = target->bytes;
        capacity = std::max(target->capacity, count);
        target->bytes = nullptr;
        target->count = 0;
    } else if (count != 0) {
        void* block;
        if (!QVMemoryAllocateCopy(target->bytes, count, &block)) return false;
        bytes = static_cast<uint8_t*>(block);
    }
    data->header.flags &= ~kFlagIndirect;
    data->count = count;
    data->bytes = bytes;
    data->capacity = capacity;
    QVValueRelease(target);
    return true;
}

// Moves the bytes of a direct mutable value into a new immutable value (or
// kQVEmptyData) and makes the mutable value an indirect view of it. The result
// is lent: the mutable value holds the reference.
bool Freeze(QVData* data, QVData** r_frozen)
{
    QVData* frozen;
    if (data->count == 0) {
        frozen = static_cast<QVData*>(QVValueRetain(kQVEmptyData));
        QVMemoryDeallocate(data->bytes);
    } else {
        ShrinkToFit(data);
        if (!CreateTaking(data->bytes, data->count, &frozen)) return false;
    }
    data->bytes = nullptr;
    data->capacity = 0;
    data->target = frozen;
    data->header.flags |= kFlagIndirect;
    *r_frozen = frozen;
    return true;
}

bool CreateIndirect(QVData* target, QVData** r_copy)
{
    QVData* copy;
    if (!Allocate(kFlagMutable | kFlagIndirect, &copy)) return false;
    copy->target = static_cast<QVData*>(QVValueRetain(target));
    *r_copy = copy;
    return true;
}

// A direct value held only by its caller becomes immutable with its buffer cut
// to its bytes.
bool MakeImmutableInPlace(QVData* data)
{
    ShrinkToFit(data);
    data->capacity = 0;
    return true;
}

struct DataTraits {
    static constexpr uint32_t kFlagMutable = ::kFlagMutable;
    static bool IsIndirect(const QVData* data) { return ::IsIndirect(data); }
    static QVData* Target(const QVData* data) { return data->target; }
    static bool Freeze(QVData* data, QVData** r_frozen) { return ::Freeze(data, r_frozen); }
    static bool MakeImmutableInPlace(QVData* data) { return ::MakeImmutableInPlace(data); }
    static bool CreateIndirect(QVData* target, QVData** r_copy)
    {
        return ::CreateIndirect(target, r_copy);
    }
};

bool CopyData(QVData* data, bool release, QVData** r_copy)
{
    return QVCopyOnWriteCopy<DataTraits>(data, release, r_copy);
}

bool MutableCopyData(QVData* data, bool release, QVData** r_copy)
{
    return QVCopyOnWriteMutableCopy<DataTraits>(data, release, r_copy);
}

// Opens a gap of gap bytes at offset in a mutable value, growing the buffer in
// steps of 64 bytes when it is too small. The caller fills the gap.
bool OpenGap(QVData* data, uint32_t offset, uint32_t gap)
{
    if (!MakeDirect(data)) return false;
    assert(offset <= data->count);
    if (gap == 0) return true;
    uint64_t length = uint64_t(data->count) + gap;
    if (length > UINT32_MAX) return QVErrorThrowOutOfMemory();
    if (data->capacity < length || data->bytes == nullptr) {
        uint64_t size = (length + 63) & ~uint64_t(63);
        if (size > UINT32_MAX) size = UINT32_MAX;
        void* block;
        if (!QVMemoryReallocate(data->bytes, size, &block)) return false;
        data->bytes = static_cast<uint8_t*>(block);
        data->capacity = uint32_t(size);
    }
    std::memmove(data->bytes + offset + gap, data->bytes + offset, data->count - offset);
    data->count = uint32_t(length);
    return true;
}

// Closes count bytes at offset, moving the tail down.
void CloseGap(QVData* data, uint32_t offset, uint32_t count)
{
    std::memmove(data->bytes + offset, data->bytes + offset + count, data->count - offset - count);
    data->count -= count;
}

// Replaces a clamped range of a mutable value by bytes that do not belong to
// it; insertion is the replacement of an empty range.
bool ReplaceWithBytes(
    QVData* data, uint32_t start, uint32_t count, const uint8_t* bytes, uint32_t byte_count)
{
    if (!MakeDirect(data)) return false;
    ByteRange range = Clamp(data->count, start, count);
    if (byte_count > range.count) {
        if (!OpenGap(data, range.start + range.count, byte_count - range.count)) return false;
    } else if (byte_count < range.count) {
        CloseGap(data, range.start + byte_count, range.count - byte_count);
    }
    if (byte_count != 0) std::memcpy(data->bytes + range.start, bytes, byte_count);
    return true;
}

// The same with another data value, which may be the edited value itself: its
// bytes would move under the edit, so an immutable copy is inserted instead.
bool ReplaceWithData(QVData* data, uint32_t start, uint32_t count, QVDataRef other)
{
    QVData* source = Unwrap(other);
    if (Resolve(source) != Resolve(data))
        return ReplaceWithBytes(data, start, count, Resolve(source)->bytes, Resolve(source)->count);
    QVData* copy;
    if (!CopyData(source, false, &copy)) return false;
    bool replaced = ReplaceWithBytes(data, start, count, copy->bytes, copy->count);
    QVValueRelease(copy);
    return replaced;
}

bool Matches(const QVData* data, uint32_t offset, const QVData* needle)
{
    return std::memcmp(data->bytes + offset, needle->bytes, needle->count) == 0;
}

void DataDestroy(QVValueRef value)
{
    QVData* data = static_cast<QVData*>(value);
    if (IsIndirect(data))
        QVValueRelease(data->target);
    else
        QVMemoryDeallocate(data->bytes);
}

bool DataCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    QVData* copy;
    if (!CopyData(static_cast<QVData*>(value), release, &copy)) return false;
    *r_copy = copy;
    return true;
}

bool DataEqual(QVValueRef value, QVValueRef other)
{
    return QVDataIsEqualTo(static_cast<QVDataRef>(value), static_cast<QVDataRef>(other));
}

uint32_t DataHash(QVValueRef value)
{
    const QVData* data = Resolve(static_cast<QVData*>(value));
    return QVHashBytes(data->bytes, data->count);
}

bool DataDescribe(QVValueRef value, QVStringRef* r_description)
{
    return QVStringFormat(
        r_description, "<data: %u B>", QVDataGetLength(static_cast<QVDataRef>(value)));
}

const QVValueTypeOperations kDataOperations = {
    DataDestroy,
    DataCopy,
    DataEqual,
    DataHash,
    DataDescribe,
};

} // namespace

bool QVDataInitialize()
{
    QVValueSetTypeOperations(kQVValueTypeCodeData, &kDataOperations);
    QVData* empty;
    if (!Allocate(0, &empty)) return false;
    kQVEmptyData = empty;

    void* table;
    if (!QVMemoryNewPointerArray(256, &table)) return false;
    s_single_bytes = static_cast<QVData**>(table);
    for (uint32_t byte = 0; byte < 256; ++byte) {
        void* block;
        if (!QVMemoryAllocate(1, &block)) return false;
        *static_cast<uint8_t*>(block) = uint8_t(byte);
        if (!CreateTaking(static_cast<uint8_t*>(block), 1, &s_single_bytes[byte])) {
            QVMemoryDeallocate(block);
            return false;
        }
    }
    return true;
}

void QVDataFinalize()
{
    for (uint32_t byte = 0; s_single_bytes != nullptr && byte < 256; ++byte)
        QVValueRelease(s_single_bytes[byte]);
    QVMemoryDeleteArray(s_single_bytes);
    s_single_bytes = nullptr;
    QVValueRelease(kQVEmptyData);
    kQVEmptyData = nullptr;
}

bool QVDataCreateWithBytes(const uint8_t* bytes, uint32_t count, QVDataRef* r_data)
{
    if (bytes == nullptr || count == 0) {
        *r_data = QVValueRetain(kQVEmptyData);
        return true;
    }
    void* block;
    if (!QVMemoryAllocateCopy(bytes, count, &block)) return false;
    QVData* data;
    if (!CreateTaking(static_cast<uint8_t*>(block), count, &data)) {
        QVMemoryDeallocate(block);
        return false;
    }
    *r_data = data;
    return true;
}

bool QVDataCreateWithBytesAndRelease(uint8_t* bytes, uint32_t count, QVDataRef* r_data)
{
    if (bytes == nullptr || count == 0) {
        QVMemoryDeallocate(bytes);
        *r_data = QVValueRetain(kQVEmptyData);
        return true;
    }
    QVData* data;
    if (!CreateTaking(bytes, count, &data)) return false;
    *r_data = data;
    return true;
}

bool QVDataCreateWithData(QVDataRef* r_data, QVDataRef first, QVDataRef second)
{
    const QVData* left = Resolve(Unwrap(first));
    const QVData* right = Resolve(Unwrap(second));
    uint64_t count = uint64_t(left->count) + right->count;
    if (count > UINT32_MAX) return QVErrorThrowOutOfMemory();
    if (count == 0) {
        *r_data = QVValueRetain(kQVEmptyData);
        return true;
    }
    void* block;
    if (!QVMemoryAllocate(count, &block)) return false;
    uint8_t* bytes = static_cast<uint8_t*>(block);
    if (left->count != 0) std::memcpy(bytes, left->bytes, left->count);
    if (right->count != 0) std::memcpy(bytes + left->count, right->bytes, right->count);
    QVData* data;
    if (!CreateTaking(bytes, uint32_t(count), &data)) {
        QVMemoryDeallocate(bytes);
        return false;
    }
    *r_data = data;
    return true;
}

bool QVDataConvertStringToData(QVStringRef string, QVDataRef* r_data)
{
    QVStringRef native;
    if (!QVStringNativeCopy(string, &native)) return false;
    QVString* copy = static_cast<QVString*>(native);
    // A native copy that was made for this call alone gives its buffer away.
    if (QVCopyOnWriteCanTakeOver(copy) && !QVStringIsIndirect(copy)
        && !QVStringIsUnicodeStorage(copy) && copy->length != 0) {
        QVData* data;
        if (!CreateTaking(reinterpret_cast<uint8_t*>(copy->native), copy->length, &data)) {
            QVValueRelease(native);
            return false;
        }
        copy->native = nullptr;
        copy->length = 0;
        QVValueRelease(native);
        *r_data = data;
        return true;
    }
    uint32_t length = 0;
    const QVNativeChar* chars = QVStringGetNativeCharPtrAndLength(native, &length);
    bool created = chars != nullptr
        && QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(chars), length, r_data);
    QVValueRelease(native);
    return created;
}

bool QVDataCreateMutable(uint32_t count, QVDataRef* r_data)
{
    QVData* data;
    if (!Allocate(kFlagMutable, &data)) return false;
    if (count != 0 && !OpenGap(data, 0, count)) {
        QVValueRelease(data);
        return false;
    }
    *r_data = data;
    return true;
}

bool QVDataCopy(QVDataRef data, QVDataRef* r_copy)
{
    return CopyData(data, false, r_copy);
}

bool QVDataCopyAndRelease(QVDataRef data, QVDataRef* r_copy)
{
    return CopyData(data, true, r_copy);
}

bool QVDataMutableCopy(QVDataRef data, QVDataRef* r_copy)
{
    return MutableCopyData(data, false, r_copy);
}

bool QVDataMutableCopyAndRelease(QVDataRef data, QVDataRef* r_copy)
{
    return MutableCopyData(data, true, r_copy);
}

bool QVDataCopyRange(QVDataRef data, uint32_t start, uint32_t count, QVDataRef* r_copy)
{
    const QVData* source = Resolve(Unwrap(data));
    ByteRange range = Clamp(source->count, start, count);
    if (range.count == 1) {
        *r_copy = QVValueRetain(s_single_bytes[source->bytes[range.start]]);
        return true;
    }
    return QVDataCreateWithBytes(source->bytes + range.start, range.count, r_copy);
}

bool QVDataCopyRangeAndRelease(QVDataRef data, uint32_t start, uint32_t count, QVDataRef* r_copy)
{
    if (!QVDataCopyRange(data, start, count, r_copy)) return false;
    QVValueRelease(data);
    return true;
}

bool QVDataIsMutable(QVDataRef data)
{
    return IsMutable(Unwrap(data));
}

bool QVDataIsEmpty(QVDataRef data)
{
    return QVDataGetLength(data) == 0;
}

uint32_t QVDataGetLength(QVDataRef data)
{
    return Resolve(Unwrap(data))->count;
}

uint8_t* QVDataGetBytePtr(QVDataRef data)
{
    return Resolve(Unwrap(data))->bytes;
}

uint8_t QVDataGetByteAtIndex(QVDataRef data, uint32_t index)
{
    const QVData* source = Resolve(Unwrap(data));
    assert(index < source->count);
    return source->bytes[index];
}

bool QVDataIsEqualTo(QVDataRef data, QVDataRef other)
{
    const QVData* left = Resolve(Unwrap(data));
    const QVData* right = Resolve(Unwrap(other));
    return left->count == right->count
        && (left->count == 0 || std::memcmp(left->bytes, right->bytes, left->count) == 0);
}

int32_t QVDataCompareTo(QVDataRef data, QVDataRef other)
{
    const QVData* left = Resolve(Unwrap(data));
    const QVData* right = Resolve(Unwrap(other));
    uint32_t shorter = std::min(left->count, right->count);
    for (uint32_t i = 0; i < shorter; ++i) {
        if (left->bytes[i] != right->bytes[i]) return left->bytes[i] < right->bytes[i] ? -1 : 1;
    }
    int64_t difference = int64_t(left->count) - int64_t(right->count);
    return int32_t(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
}

bool QVDataContains(QVDataRef data, QVDataRef needle)
{
    uint32_t offset;
    return QVDataIsEmpty(needle) || QVDataFirstIndexOf(data, needle, 0, UINT32_MAX, &offset);
}

bool QVDataBeginsWith(QVDataRef data, QVDataRef needle)
{
    const QVData* source = Resolve(Unwrap(data));
    const QVData* prefix = Resolve(Unwrap(needle));
    return prefix->count <= source->count && (prefix->count == 0 || Matches(source, 0, prefix));
}

bool QVDataEndsWith(QVDataRef data, QVDataRef needle)
{
    const QVData* source = Resolve(Unwrap(data));
    const QVData* suffix = Resolve(Unwrap(needle));
    return suffix->count <= source->count
        && (suffix->count == 0 || Matches(source, source->count - suffix->count, suffix));
}

bool QVDataFirstIndexOf(
    QVDataRef data, QVDataRef needle, uint32_t start, uint32_t count, uint32_t* r_offset)
{
    const QVData* source = Resolve(Unwrap(data));
    const QVData* pattern = Resolve(Unwrap(needle));
    ByteRange range = Clamp(source->count, start, count);
    *r_offset = 0;
    if (pattern->count == 0 || pattern->count > range.count) return false;
    for (uint32_t offset = 0; offset <= range.count - pattern->count; ++offset) {
        if (Matches(source, range.start + offset, pattern)) {
            *r_offset = offset;
            return true;
        }
    }
    return false;
}

bool QVDataLastIndexOf(
    QVDataRef data, QVDataRef needle, uint32_t start, uint32_t count, uint32_t* r_offset)
{
    const QVData* source = Resolve(Unwrap(data));
    const QVData* pattern = Resolve(Unwrap(needle));
    ByteRange range = Clamp(source->count, start, count);
    *r_offset = 0;
    if (pattern->count == 0 || pattern->count > range.count) return false;
    for (uint32_t offset = range.count - pattern->count + 1; offset-- > 0;) {
        if (Matches(source, range.start + offset, pattern)) {
            *r_offset = offset;
            return true;
        }
    }
    return false;
}

bool QVDataAppend(QVDataRef data, QVDataRef other)
{
    return QVDataInsert(data, QVDataGetLength(data), other);
}

bool QVDataAppendBytes(QVDataRef data, const uint8_t* bytes, uint32_t count)
{
    return QVDataInsertBytes(data, QVDataGetLength(data), bytes, count);
}

bool QVDataAppendByte(QVDataRef data, uint8_t byte)
{
    return QVDataInsertBytes(data, QVDataGetLength(data), &byte, 1);
}

bool QVDataPrepend(QVDataRef data, QVDataRef other)
{
    return QVDataInsert(data, 0, other);
}

bool QVDataPrependBytes(QVDataRef data, const uint8_t* bytes, uint32_t count)
{
    return QVDataInsertBytes(data, 0, bytes, count);
}

bool QVDataPrependByte(QVDataRef data, uint8_t byte)
{
    return QVDataInsertBytes(data, 0, &byte, 1);
}

bool QVDataInsert(QVDataRef data, uint32_t index, QVDataRef other)
{
    assert(QVDataIsMutable(data) && index <= QVDataGetLength(data));
    return ReplaceWithData(Unwrap(data), index, 0, other);
}

bool QVDataInsertBytes(QVDataRef data, uint32_t index, const uint8_t* bytes, uint32_t count)
{
    assert(QVDataIsMutable(data) && index <= QVDataGetLength(data));
    return ReplaceWithBytes(Unwrap(data), index, 0, bytes, count);
}

bool QVDataRemove(QVDataRef data, uint32_t start, uint32_t count)
{
    assert(QVDataIsMutable(data));
    return ReplaceWithBytes(Unwrap(data), start, count, nullptr, 0);
}

bool QVDataReplace(QVDataRef data, uint32_t start, uint32_t count, QVDataRef other)
{
    assert(QVDataIsMutable(data));
    return ReplaceWithData(Unwrap(data), start, count, other);
}

bool QVDataReplaceBytes(
    QVDataRef data, uint32_t start, uint32_t count, const uint8_t* bytes, uint32_t byte_count)
{
    assert(QVDataIsMutable(data));
    return ReplaceWithBytes(Unwrap(data), start, count, bytes, byte_count);
}

bool QVDataReverse(QVDataRef data)
{
    assert(QVDataIsMutable(data));
    QVData* target = Unwrap(data);
    if (!MakeDirect(target)) return false;
    if (target->count != 0) std::reverse(target->bytes, target->bytes + target->count);
    return true;
}

bool QVDataPad(QVDataRef data, uint8_t byte, uint32_t count)
{
    assert(QVDataIsMutable(data));
    QVData* target = Unwrap(data);
    if (!MakeDirect(target)) return false;
    uint32_t offset = target->count;
    if (!OpenGap(target, offset, count)) return false;
    std::memset(target->bytes + offset, byte, count);
    return true;
}
