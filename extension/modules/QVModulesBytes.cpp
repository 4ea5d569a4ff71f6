// The byte and binary modules: data chunked into bytes with the strict
// positions of the character module, and whole data values.

#include "QVModules.h"
#include "QVModulesSupport.h"

#include "QVChunkIndex.h"
#include "QVData.h"
#include "QVSystem.h"

namespace {

// Reads, edits, compares and searches binary data, addressing bytes by positions that count from
// 1, or from the end when negative. The fetch functions go through Fetch, and the store and delete
// functions through Store, which resolves the range and lets EditData swap in a changed copy. A
// null target counts as empty on these editing paths. When a position is refused or an allocation
// fails, the functions return early and the output or target keeps its old value. Offset searches
// meet in Find, which answers with a position in the whole target, or 0.
QVDataRef DataOrEmpty(QVDataRef data)
{
    return data != nullptr ? data : kQVEmptyData;
}

// Edits a mutable copy of the target and replaces the target with an
// immutable copy; the target stays as it was when the edit fails.
template<typename Edit> void EditData(QVDataRef* x_target, Edit edit)
{
    // Nothing touches the target until the last step, so each early return leaves it whole.
    QVDataRef copy, result;
    if (!QVDataMutableCopy(DataOrEmpty(*x_target), &copy)) return;
    // The order of the test matters: the immutable copy is made only after a successful edit. When
    // it succeeds the mutable copy is already released, so only the failure branch releases it.
    if (!edit(copy) || !QVDataCopyAndRelease(copy, &result)) {
        QVValueRelease(copy);
        return;
    }
    QVModulesAssign(x_target, result);
}

// Both ends are inclusive, so equal positions fetch one byte. The resolver turns them into a
// zero-based start and a count, and r_output is written only if both steps succeed.
void Fetch(QVDataRef data, int32_t first, int32_t last, QVDataRef* r_output)
{
    uint32_t start, count;
    QVDataRef chunk;
    if (QVModulesResolveRange(first, last, QVDataGetLength(data), &start, &count)
        && QVDataCopyRange(data, start, count, &chunk))
        QVModulesPut(r_output, chunk);
}

// The value may be longer or shorter than the range it replaces, so the target can grow or shrink;
// an empty value deletes the range.
void Store(QVDataRef value, int32_t first, int32_t last, QVDataRef* x_target)
{
    uint32_t start, count;
    if (!QVModulesResolveRange(
            first, last, QVDataGetLength(DataOrEmpty(*x_target)), &start, &count))
        return;
    EditData(x_target, [&](QVDataRef data) { return QVDataReplace(data, start, count, value); });
}

// The 1-based position in the whole target of the needle's first (or last)
// occurrence in the range; 0 when absent or when the needle is empty.
uint32_t Find(bool is_last, QVDataRef needle, QVDataRef target, uint32_t start, uint32_t count)
{
    uint32_t offset;
    // Handled before the search so that an empty needle is never reported as found.
    if (QVDataIsEmpty(needle) || count == 0) return 0;
    bool found = is_last ? QVDataLastIndexOf(target, needle, start, count, &offset)
                         : QVDataFirstIndexOf(target, needle, start, count, &offset);
    // The offset counts from the start of the range: with start 3 and offset 2, the match begins
    // at zero-based byte 5, reported as position 6.
    return found ? start + offset + 1 : 0;
}

// Builds a new value from both parts instead of editing a copy, and replaces the target only once
// that value exists.
void Put(QVDataRef source, bool before, QVDataRef* x_target)
{
    QVDataRef target = DataOrEmpty(*x_target);
    QVDataRef result;
    bool made = before ? QVDataCreateWithData(&result, source, target)
                       : QVDataCreateWithData(&result, target, source);
    if (made) QVModulesAssign(x_target, result);
}

} // namespace

// --- whole data -------------------------------------------------------------------------

void QVBinaryExecPutBytesBefore(QVDataRef source, QVDataRef* x_target)
{
    Put(source, true, x_target);
}

void QVBinaryExecPutBytesAfter(QVDataRef source, QVDataRef* x_target)
{
    Put(source, false, x_target);
}

void QVBinaryEvalConcatenateBytes(QVDataRef left, QVDataRef right, QVDataRef* r_output)
{
    QVDataRef result;
    if (QVDataCreateWithData(&result, left, right)) QVModulesPut(r_output, result);
}

void QVBinaryEvalIsEqualTo(QVDataRef left, QVDataRef right, bool* r_output)
{
    *r_output = QVDataIsEqualTo(left, right);
}

void QVBinaryEvalIsNotEqualTo(QVDataRef left, QVDataRef right, bool* r_output)
{
    *r_output = !QVDataIsEqualTo(left, right);
}

void QVBinaryEvalIsLessThan(QVDataRef left, QVDataRef right, bool* r_output)
{
    *r_output = QVDataCompareTo(left, right) < 0;
}

void QVBinaryEvalIsGreaterThan(QVDataRef left, QVDataRef right, bool* r_output)
{
    *r_output = QVDataCompareTo(left, right) > 0;
}

void QVDataEvalEmpty(QVDataRef* r_output)
{
    // The constant is shared, so it is retained before the reference is handed over.
    QVModulesPut(r_output, static_cast<QVDataRef>(QVValueRetain(kQVEmptyData)));
}

// --- bytes -----------------------------------------------------------------------------

void QVByteEvalNumberOfBytesIn(QVDataRef data, uint32_t* r_output)
{
    *r_output = QVDataGetLength(data);
}

void QVByteFetchByteOf(int32_t index, QVDataRef data, QVDataRef* r_output)
{
    Fetch(data, index, index, r_output);
}

void QVByteFetchByteRangeOf(int32_t first, int32_t last, QVDataRef data, QVDataRef* r_output)
{
    Fetch(data, first, last, r_output);
}

void QVByteFetchFirstByteOf(QVDataRef data, QVDataRef* r_output)
{
    Fetch(data, 1, 1, r_output);
}

void QVByteFetchLastByteOf(QVDataRef data, QVDataRef* r_output)
{
    // Position -1 names the last byte, whatever the length.
    Fetch(data, -1, -1, r_output);
}

// Replaces one byte by the whole value, which need not be a single byte.
void QVByteStoreByteOf(QVDataRef value, int32_t index, QVDataRef* x_target)
{
    Store(value, index, index, x_target);
}

void QVByteStoreByteRangeOf(QVDataRef value, int32_t first, int32_t last, QVDataRef* x_target)
{
    Store(value, first, last, x_target);
}

void QVByteStoreFirstByteOf(QVDataRef value, QVDataRef* x_target)
{
    Store(value, 1, 1, x_target);
}

void QVByteStoreLastByteOf(QVDataRef value, QVDataRef* x_target)
{
    Store(value, -1, -1, x_target);
}

// Deleting is storing nothing, so the position is resolved by the same strict rules as a store.
void QVByteExecDeleteByteOf(int32_t index, QVDataRef* x_target)
{
    Store(kQVEmptyData, index, index, x_target);
}

void QVByteExecDeleteByteRangeOf(int32_t first, int32_t last, QVDataRef* x_target)
{
    Store(kQVEmptyData, first, last, x_target);
}

void QVByteExecDeleteFirstByteOf(QVDataRef* x_target)
{
    Store(kQVEmptyData, 1, 1, x_target);
}

void QVByteExecDeleteLastByteOf(QVDataRef* x_target)
{
    Store(kQVEmptyData, -1, -1, x_target);
}

void QVByteEvalOffsetOfBytes(bool is_last, QVDataRef needle, QVDataRef target, uint32_t* r_output)
{
    *r_output = Find(is_last, needle, target, 0, QVDataGetLength(target));
}

// Searches from the byte following the given index to the end. The result is still a position in
// the whole target, not a distance from the index.
void QVByteEvalOffsetOfBytesAfter(
    bool is_last, QVDataRef needle, int32_t after, QVDataRef target, uint32_t* r_output)
{
    uint32_t total = QVDataGetLength(target);
    uint32_t start, count;
    // The flag admits the place before the first byte, so a search can begin at the start of the
    // data.
    if (!QVModulesResolveIndex(after, total, kQVChunkResolveAllowBeforeFirst, &start, &count))
        return;
    // Steps past the indexed byte: start 2 and count 1 begin the search at zero-based byte 3.
    uint32_t from = start + count;
    *r_output = Find(is_last, needle, target, from, total - from);
}

// The search runs up to the byte before the index, and nearest it first;
// index 0 searches the whole target.
void QVByteEvalOffsetOfBytesBefore(
    bool is_last, QVDataRef needle, int32_t before, QVDataRef target, uint32_t* r_output)
{
    uint32_t total = QVDataGetLength(target);
    if (before == 0) {
        *r_output = Find(is_last, needle, target, 0, total);
        return;
    }
    uint32_t start, count;
    // The resolved start is also the number of bytes in front of the index, so it serves as the
    // length of the search. The flag admits the place after the last byte, which covers the whole
    // target.
    if (!QVModulesResolveIndex(before, total, kQVChunkResolveAllowAfterLast, &start, &count))
        return;
    *r_output = Find(!is_last, needle, target, 0, start);
}

// Here start is zero-based and counts the bytes to skip, while the result is a 1-based position in
// the whole target. A negative count means up to the end.
void QVByteEvalOffsetOfBytesInRange(QVDataRef needle, QVDataRef target, bool is_last,
    uint32_t start, int32_t count, uint32_t* r_output)
{
    uint32_t total = QVDataGetLength(target);
    // Must come before the length is worked out, or total - start would wrap around in unsigned
    // arithmetic.
    if (start > total) start = total;
    // Compares with the bytes left rather than adding start and count, which could overflow: with
    // total 10, start 8 and count 5, the length is 2.
    uint32_t length
        = count < 0 || uint32_t(count) > total - start ? total - start : uint32_t(count);
    *r_output = Find(is_last, needle, target, start, length);
}

void QVByteEvalContainsBytes(QVDataRef target, QVDataRef needle, bool* r_output)
{
    *r_output = QVDataContains(target, needle);
}

void QVByteEvalBeginsWithBytes(QVDataRef target, QVDataRef needle, bool* r_output)
{
    *r_output = QVDataBeginsWith(target, needle);
}

void QVByteEvalEndsWithBytes(QVDataRef target, QVDataRef needle, bool* r_output)
{
    *r_output = QVDataEndsWith(target, needle);
}

// The is_not flag inverts the answer, so one function serves both the positive and the negative
// test.
void QVByteEvalIsAmongTheBytesOf(QVDataRef needle, QVDataRef target, bool is_not, bool* r_output)
{
    if (QVDataGetLength(needle) != 1) {
        QVModulesFail("needle must be a single byte");
        return;
    }
    *r_output = QVDataContains(target, needle) != is_not;
}

// Gives one byte per call and keeps its place in x_index, the number of bytes already given. It
// moves on only after a byte was delivered. False means the end or a failed copy, and leaves both
// the index and r_byte alone.
bool QVByteRepeatForEachByte(uintptr_t* x_index, QVDataRef* r_byte, QVDataRef data)
{
    uintptr_t index = *x_index;
    if (index >= QVDataGetLength(data)) return false;
    QVDataRef chunk;
    if (!QVDataCopyRange(data, static_cast<uint32_t>(index), 1, &chunk)) return false;
    QVModulesPut(r_byte, chunk);
    *x_index = index + 1;
    return true;
}

void QVDataExecRandomBytes(uint32_t count, QVDataRef* r_output)
{
    QVDataRef data;
    if (QVSRandomData(count, &data)) QVModulesPut(r_output, data);
}

void QVDataExecReverseBytesOf(QVDataRef* x_target)
{
    // Works on a copy like the store functions, so a failed reversal leaves the target in its old
    // order.
    EditData(x_target, [](QVDataRef data) { return QVDataReverse(data); });
}

void QVByteEvalByteWithCode(uint32_t code, QVDataRef* r_output)
{
    // Checked before the cast, which would otherwise turn 256 into 0 without notice.
    if (code > 255) {
        QVModulesFail("overflow in byte operation");
        return;
    }
    uint8_t byte = static_cast<uint8_t>(code);
    QVDataRef data;
    if (QVDataCreateWithBytes(&byte, 1, &data)) QVModulesPut(r_output, data);
}

void QVByteEvalCodeOfByte(QVDataRef data, int32_t* r_output)
{
    // Covers empty data too, which has no byte 0 to read.
    if (QVDataGetLength(data) != 1) {
        QVModulesFail("not a single byte");
        return;
    }
    *r_output = QVDataGetByteAtIndex(data, 0);
}
