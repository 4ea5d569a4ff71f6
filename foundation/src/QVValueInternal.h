// Internals of the value core shared by every value family of the foundation:
// the value header, block allocation with per-type free lists, the per-type
// operation table, and the start-up and shutdown steps of each family.
#pragma once

#include "QVValue.h"
#include "QVValueCount.h"

constexpr uint32_t kQVValueFlagTypeBits = 0x07FFFFFFu; // bits 0-26 belong to the type

// A block that sits on a free list keeps its link in the first pointer-sized
// field after the header, so every value block is at least this large.
struct QVPooledBlock {
    QVValue header;
    QVPooledBlock* next;
};
constexpr size_t kQVValueMinimumBlockSize = sizeof(QVPooledBlock);

// Values of type codes 10, 11, 12, 14 and 15 keep their type information in
// the first field after the header.
struct QVTypedValue {
    QVValue header;
    QVTypeInfoRef type;
};

struct QVCustomValue {
    QVValue header;
    QVTypeInfoRef type;
    // The payload follows, aligned for any scalar.
    alignas(max_align_t) unsigned char payload[];
};

inline uint32_t QVValueTypeFlags(QVValueRef value)
{
    return QVValueHeader(value)->flags & kQVValueFlagTypeBits;
}

inline void QVValueSetTypeFlags(QVValueRef value, uint32_t mask, bool set)
{
    mask &= kQVValueFlagTypeBits;
    if (set)
        QVValueHeader(value)->flags |= mask;
    else
        QVValueHeader(value)->flags &= ~mask;
}

inline bool QVValueIsInterned(QVValueRef value)
{
    return (QVValueHeader(value)->flags & kQVValueFlagInterned) != 0;
}

// The operations that the generic value functions dispatch to, one record per
// type code. Each family registers its record in its initialisation step; a
// missing member takes the generic default (no destroy step; sharing copy;
// identity equality; pointer hash; no description).
struct QVValueTypeOperations {
    void (*destroy)(QVValueRef value);
    bool (*copy)(QVValueRef value, bool release, QVValueRef* r_copy);
    bool (*equal)(QVValueRef value, QVValueRef other);
    uint32_t (*hash)(QVValueRef value);
    bool (*describe)(QVValueRef value, QVStringRef* r_description);
};

void QVValueSetTypeOperations(QVValueTypeCode code, const QVValueTypeOperations* operations);

// Allocates a zero-filled block of at least the given size for a value of the
// type code, from the code's free list where it has one.
bool QVValueAllocate(QVValueTypeCode code, size_t block_size, QVValueRef* r_value);
void QVValueDestroy(QVValueRef value);
bool QVValueCopyDispatch(QVValueRef value, bool release, QVValueRef* r_copy);
bool QVValueUniqueTableGrow(uint32_t extra);
// The interned value equal to the value, without a new reference and without
// allocating; null when there is none.
QVValueRef QVValueUniqueTableLookup(QVValueRef value);

// Process constants (the values of QVSTR and QVNAME): the registry holds one
// reference to each distinct constant, so that asking for a constant again
// adds no reference and finalisation can release them all. Hands back the
// registered instance, consuming the caller's reference to the value.
QVValueRef QVValueKeepConstant(QVValueRef value);
// Releases every registered constant (during finalisation).
void QVValueReleaseConstants();

// Whether the preallocated out-of-memory error exists, so that a failed
// allocation can be reported.
bool QVErrorCanReportOutOfMemory();

// Test views of the value core's tables.
uint32_t QVValueFreeListCount(QVValueTypeCode code);
// The blocks that all free lists hold together.
uint32_t QVValueFreeListTotal();
uint32_t QVValueUniqueTableCapacity();
uint32_t QVValueUniqueTableCount();

// The prime capacities and their thresholds, shared with arrays.
extern const uint32_t kQVPrimeCapacities[41];
extern const uint32_t kQVPrimeThresholds[41];

// The custom callbacks of a custom type information value, following a named
// type bound to one; null when the type carries none.
const QVCustomValueCallbacks* QVTypeInfoGetCustomCallbacks(QVTypeInfoRef type);

// The steps of QVFoundationInitialize and QVFoundationFinalize, in their order.
bool QVUnicodeInitialize();
void QVUnicodeFinalize();
bool QVValueInitialize();
void QVValueFinalize();
bool QVStringInitialize();
void QVStringFinalize();
bool QVNameInitialize();
void QVNameFinalize();
bool QVErrorInitialize();
void QVErrorFinalize();
bool QVTypeInfoInitialize();
void QVTypeInfoFinalize();
bool QVForeignTypesInitialize();
void QVForeignTypesFinalize();
bool QVNumberInitialize();
void QVNumberFinalize();
bool QVArrayInitialize();
void QVArrayFinalize();
bool QVListInitialize();
void QVListFinalize();
bool QVSetInitialize();
void QVSetFinalize();
bool QVDataInitialize();
void QVDataFinalize();
bool QVRecordInitialize();
void QVRecordFinalize();
bool QVLocaleInitialize();
void QVLocaleFinalize();
bool QVProperListInitialize();
void QVProperListFinalize();
bool QVStreamInitialize();
void QVStreamFinalize();
bool QVJavaInitialize();
void QVJavaFinalize();
bool QVObjcInitialize();
void QVObjcFinalize();
