// Record values: one value per field of a record type, checked against the
// field types, copied on demand and converted to and from name-keyed arrays.

#include "QVTypeInfoInternal.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVRecord.h"
#include "QVString.h"

#include <algorithm>
#include <cassert>

// The record keeps its own field count: the named type it was made with may
// later be bound to another record type.
struct QVRecord {
    // The block returned by QVValueAllocate is used directly as a QVRecord, so the header has to
    // stay the first member.
    QVValue header;
    // Kept exactly as the creator passed it, so it may be a named type. Code that needs the fields
    // resolves it through RecordTypeOf each time instead of storing the result.
    QVTypeInfoRef type;
    uint32_t count;
    // The slots live in the same allocation, after the fixed part: with 8-byte references, three
    // fields add 24 bytes. Each slot owns one reference, and an unset field holds kQVNull.
    QVValueRef values[];
};

namespace {

// A bit in the header's flags. A record without it never has its slots replaced, which is what
// lets RecordCopy share the block.
constexpr uint32_t kRecordFlagMutable = 1u << 0;

QVRecord* RecordBlock(QVRecordRef record)
{
    return reinterpret_cast<QVRecord*>(record);
}

QVRecordRef RecordRef(QVRecord* record)
{
    return reinterpret_cast<QVRecordRef>(record);
}

// Resolves a type to the record type behind it. The type must lead to a record type, since callers
// go on to read its record member; the assert states that precondition.
QVTypeInfoRef RecordTypeOf(QVTypeInfoRef type)
{
    QVTypeInfoRef target = QVTypeInfoFollowNamed(type);
    assert(QVTypeInfoKindOf(target) == kQVTypeInfoKindRecord);
    return target;
}

bool IsMutable(const QVRecord* record)
{
    return (record->header.flags & kRecordFlagMutable) != 0;
}

// The index of the first field whose name equals the given one caselessly.
bool FindField(const QVRecord* record, QVNameRef name, uint32_t* r_index)
{
    const QVTypeInfo* type = QVTypeInfoBlock(RecordTypeOf(record->type));
    // The smaller count keeps the index valid for both the slots and the type's fields. If a
    // record holds 2 values and its named type now leads to 3 fields, only the first 2 are
    // searched.
    uint32_t count = std::min(record->count, type->record.count);
    for (uint32_t i = 0; i < count; ++i) {
        if (QVNameIsEqualToCaseless(type->record.fields[i].name, name)) {
            *r_index = i;
            return true;
        }
    }
    return false;
}

// A new record of the type, with its fields filled from the values (each
// retained) or with kQVNull.
bool AllocateRecord(
    QVTypeInfoRef type, const QVValueRef* values, bool mutable_record, QVRecord** r_record)
{
    uint32_t count = QVTypeInfoBlock(RecordTypeOf(type))->record.count;
    QVValueRef value;
    // This is the only step that can fail, and it comes before any retain, so a failure leaves
    // nothing to undo.
    if (!QVValueAllocate(
            kQVValueTypeCodeRecord, sizeof(QVRecord) + count * sizeof(QVValueRef), &value))
        return false;
    QVRecord* record = static_cast<QVRecord*>(value);
    // This reference and those of the slots are given back in RecordDestroy.
    record->type = QVValueRetain(type);
    record->count = count;
    for (uint32_t i = 0; i < count; ++i)
        record->values[i] = QVValueRetain(values != nullptr ? values[i] : kQVNull);
    QVValueSetTypeFlags(record, kRecordFlagMutable, mutable_record);
    *r_record = record;
    return true;
}

void RecordDestroy(QVValueRef value)
{
    QVRecord* record = static_cast<QVRecord*>(value);
    for (uint32_t i = 0; i < record->count; ++i)
        QVValueRelease(record->values[i]);
    QVValueRelease(record->type);
}

bool RecordEqual(QVValueRef value, QVValueRef other)
{
    const QVRecord* left = static_cast<QVRecord*>(value);
    const QVRecord* right = static_cast<QVRecord*>(other);
    // Types are compared by identity, without following names, so a record made through a named
    // type differs from one made with its target type even when all the values match.
    if (left->type != right->type || left->count != right->count) return false;
    for (uint32_t i = 0; i < left->count; ++i) {
        if (!QVValueIsEqualTo(left->values[i], right->values[i])) return false;
    }
    return true;
}

// Feeds the word in low byte first, so the byte sequence doesn't depend on the machine's byte
// order: 0x01020304 goes in as 04, 03, 02, 01.
uint32_t AddWord(uint32_t hash, uint32_t word)
{
    uint8_t bytes[4]
        = { uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24) };
    return QVHashBytesStream(hash, bytes, sizeof(bytes));
}

// Starts from the type pointer and then mixes in the value hashes in field order. This matches
// RecordEqual, which also compares type identity and then slot by slot, so equal records hash
// alike.
uint32_t RecordHash(QVValueRef value)
{
    const QVRecord* record = static_cast<QVRecord*>(value);
    uint32_t hash = AddWord(0, QVHashPointer(record->type));
    for (uint32_t i = 0; i < record->count; ++i)
        hash = AddWord(hash, QVValueHash(record->values[i]));
    return hash;
}

// Produces an immutable record. With release set, the caller's reference is consumed on success
// only; after a failure the caller still holds it.
bool RecordCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    QVRecord* record = static_cast<QVRecord*>(value);
    // An immutable record can be shared, so no block is made: the caller's reference is either
    // handed over or matched by a new one.
    if (!IsMutable(record)) {
        *r_copy = release ? value : QVValueRetain(value);
        return true;
    }
    // With a single reference that is being given up, no other holder can notice the change, so
    // clearing the flag replaces a full copy.
    if (release && record->header.references == 1) {
        QVValueSetTypeFlags(record, kRecordFlagMutable, false);
        *r_copy = value;
        return true;
    }
    QVRecord* copy;
    if (!AllocateRecord(record->type, record->values, false, &copy)) return false;
    // Released only once the copy exists and has retained the type and values, because this may be
    // the last reference to the source.
    if (release) QVValueRelease(value);
    *r_copy = copy;
    return true;
}

// Makes a new block even for a sole holder. The copy is shallow: the slots are separate, but they
// refer to the same values as the source.
bool RecordMutableCopy(QVRecordRef record, bool release, QVRecordRef* r_copy)
{
    QVRecord* source = RecordBlock(record);
    QVRecord* copy;
    if (!AllocateRecord(source->type, source->values, true, &copy)) return false;
    if (release) QVValueRelease(record);
    *r_copy = RecordRef(copy);
    return true;
}

const QVValueTypeOperations kRecordOperations = {
    RecordDestroy, RecordCopy, RecordEqual, RecordHash,
    nullptr, // records have no description
};

bool ThrowNotConforming()
{
    // The store's error carries no reason, so its message is empty.
    return QVErrorCreateAndThrow(kQVGenericErrorTypeInfo, nullptr);
}

} // namespace

bool QVRecordInitialize()
{
    QVValueSetTypeOperations(kQVValueTypeCodeRecord, &kRecordOperations);
    QVHandlerRegisterOperations();
    return true;
}

void QVRecordFinalize() { }

bool QVRecordCreate(
    QVTypeInfoRef type, const QVValueRef* values, uint32_t count, QVRecordRef* r_record)
{
    const QVTypeInfo* record_type = QVTypeInfoBlock(RecordTypeOf(type));
    // Too few values is an error, while surplus ones are ignored: for a type with 2 fields and a
    // count of 3, values[2] is never read.
    if (count < record_type->record.count)
        return QVTypeInfoThrowGeneric("record does not conform to target type: not enough fields");
    for (uint32_t i = 0; i < record_type->record.count; ++i) {
        QVTypeInfoRef field_type = record_type->record.fields[i].type;
        // All fields are checked before the record is allocated, so a mismatch leaves no
        // half-built record to release.
        if (QVTypeInfoConforms(QVValueGetTypeInfo(values[i]), field_type)) continue;
        QVStringRef message_template;
        if (!QVStringCreateWithCString("record field %{field} does not conform to target type "
                                       "%{type}",
                &message_template))
            return false;
        // The names pair up with the %{field} and %{type} placeholders, and nullptr ends the
        // argument list.
        QVErrorThrowGenericWithMessage(
            message_template, "field", values[i], "type", field_type, nullptr);
        QVValueRelease(message_template);
        return false;
    }
    QVRecord* record;
    if (!AllocateRecord(type, values, false, &record)) return false;
    *r_record = RecordRef(record);
    return true;
}

// Fields start as kQVNull without a check against their types; conformance is tested when
// QVRecordStoreValue fills them.
bool QVRecordCreateMutable(QVTypeInfoRef type, QVRecordRef* r_record)
{
    QVRecord* record;
    if (!AllocateRecord(type, nullptr, true, &record)) return false;
    *r_record = RecordRef(record);
    return true;
}

bool QVRecordCopy(QVRecordRef record, QVRecordRef* r_copy)
{
    return RecordCopy(record, false, reinterpret_cast<QVValueRef*>(r_copy));
}

bool QVRecordCopyAndRelease(QVRecordRef record, QVRecordRef* r_copy)
{
    return RecordCopy(record, true, reinterpret_cast<QVValueRef*>(r_copy));
}

bool QVRecordMutableCopy(QVRecordRef record, QVRecordRef* r_copy)
{
    return RecordMutableCopy(record, false, r_copy);
}

bool QVRecordMutableCopyAndRelease(QVRecordRef record, QVRecordRef* r_copy)
{
    return RecordMutableCopy(record, true, r_copy);
}

bool QVRecordIsMutable(QVRecordRef record)
{
    return IsMutable(RecordBlock(record));
}

// The value is handed out without a retain, so it is borrowed from the record. A caller that keeps
// it past a later store or the record's release must retain it. For an unknown field, r_value is
// left untouched.
bool QVRecordFetchValue(QVRecordRef record, QVNameRef field, QVValueRef* r_value)
{
    uint32_t index;
    if (!FindField(RecordBlock(record), field, &index)) return false;
    *r_value = RecordBlock(record)->values[index];
    return true;
}

bool QVRecordStoreValue(QVRecordRef record, QVNameRef field, QVValueRef value)
{
    QVRecord* block = RecordBlock(record);
    // Precondition: only mutable records may be stored into, since immutable ones are shared
    // between holders.
    assert(IsMutable(block));
    uint32_t index;
    if (!FindField(block, field, &index)) return false;
    QVTypeInfoRef field_type
        = QVTypeInfoBlock(RecordTypeOf(block->type))->record.fields[index].type;
    if (!QVTypeInfoConforms(QVValueGetTypeInfo(value), field_type)) return ThrowNotConforming();
    // Retaining before releasing matters when the field already holds this same value: the other
    // order could destroy it before it is stored again.
    QVValueRetain(value);
    QVValueRelease(block->values[index]);
    block->values[index] = value;
    return true;
}

bool QVRecordEncodeAsArray(QVRecordRef record, QVArrayRef* r_array)
{
    const QVRecord* block = RecordBlock(record);
    const QVTypeInfo* type = QVTypeInfoBlock(RecordTypeOf(block->type));
    QVArrayRef array;
    if (!QVArrayCreateMutable(&array)) return false;
    // Bounded by both counts, as in FindField, because names come from the type and values from
    // the record.
    uint32_t count = std::min(block->count, type->record.count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!QVArrayStoreValue(array, false, type->record.fields[i].name, block->values[i])) {
            QVValueRelease(array);
            return false;
        }
    }
    // A failed conversion leaves the mutable array with this function, hence the release below.
    if (!QVArrayCopyAndRelease(array, r_array)) {
        QVValueRelease(array);
        return false;
    }
    return true;
}

bool QVRecordDecodeFromArray(QVArrayRef array, QVTypeInfoRef type, QVRecordRef* r_record)
{
    QVRecordRef record;
    if (!QVRecordCreateMutable(type, &record)) return false;
    const QVTypeInfo* record_type = QVTypeInfoBlock(RecordTypeOf(type));
    for (uint32_t i = 0; i < record_type->record.count; ++i) {
        QVNameRef name = record_type->record.fields[i].name;
        QVValueRef value;
        // Each field of the type must be found in the array, or decoding fails; keys that match no
        // field are not looked at. The store also checks the value's type, so an array value that
        // doesn't conform is refused here.
        if (!QVArrayFetchValue(array, false, name, &value)
            || !QVRecordStoreValue(record, name, value)) {
            QVValueRelease(record);
            return false;
        }
    }
    // Turns the finished record immutable. When this is its only reference, RecordCopy just clears
    // the flag and no second block is made.
    if (!QVRecordCopyAndRelease(record, r_record)) {
        QVValueRelease(record);
        return false;
    }
    return true;
}

// Start with the iterator at 0 and call until the result is false. The iterator is the index of
// the next field, and both results are borrowed. At the end the outputs and the iterator stay as
// they were.
bool QVRecordIterate(
    QVRecordRef record, uintptr_t* x_iterator, QVNameRef* r_field, QVValueRef* r_value)
{
    const QVRecord* block = RecordBlock(record);
    const QVTypeInfo* type = QVTypeInfoBlock(RecordTypeOf(block->type));
    uintptr_t index = *x_iterator;
    if (index >= std::min(block->count, type->record.count)) return false;
    *r_field = type->record.fields[index].name;
    *r_value = block->values[index];
    *x_iterator = index + 1;
    return true;
}
