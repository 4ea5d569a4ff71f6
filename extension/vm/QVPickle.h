/* Pickles: a table-driven binary form of plain records.
 *
 * A record type is described once by a static QVPickleRecordInfo: its
 * in-memory size and its fields, each a kind, the member's offset and, for
 * the array kinds and bytes, the offset of a 32-bit count member. Every
 * integer in the stream is a varint (7-bit groups, least significant first);
 * the one fixed-width quantity is the 8-byte big-endian real.
 *
 * QVPickleRead fills a zero-filled record and owns what it allocates in it
 * until QVPickleRelease frees it; on failure it has already released the
 * partial record. A read that runs out of bytes, meets a varint of more than
 * five groups, a count larger than the bytes left or values nested deeper
 * than kQVPickleMaximumDepth fails with no error pending; allocation and
 * value creation failures leave their error pending. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

typedef uint32_t QVPickleFieldKind;
enum {
    kQVPickleFieldKindEnd = 0,
    kQVPickleFieldKindByte = 1,
    kQVPickleFieldKindInteger = 2,
    kQVPickleFieldKindEnumeration = 3,
    kQVPickleFieldKindValue = 4,
    kQVPickleFieldKindString = 5,
    kQVPickleFieldKindName = 6,
    kQVPickleFieldKindType = 7,
    kQVPickleFieldKindBytes = 8,
    kQVPickleFieldKindIntegerArray = 9,
    kQVPickleFieldKindValueArray = 10,
    kQVPickleFieldKindNameArray = 11,
    kQVPickleFieldKindTypeArray = 12,
    kQVPickleFieldKindRecordArray = 13,
    kQVPickleFieldKindVariantArray = 14,
};

/* Tags of tagged values; 17 to 31 are type tags. */
typedef uint8_t QVPickleValueTag;
enum {
    kQVPickleValueTagNull = 0,
    kQVPickleValueTagTrue = 1,
    kQVPickleValueTagFalse = 2,
    kQVPickleValueTagIntegerZero = 3,
    kQVPickleValueTagIntegerOne = 4,
    kQVPickleValueTagIntegerMinusOne = 5,
    kQVPickleValueTagPositiveInteger = 6,
    kQVPickleValueTagNegativeInteger = 7,
    kQVPickleValueTagRealZero = 8,
    kQVPickleValueTagRealOne = 9,
    kQVPickleValueTagRealMinusOne = 10,
    kQVPickleValueTagReal = 11,
    kQVPickleValueTagName = 12,
    kQVPickleValueTagString = 13,
    kQVPickleValueTagData = 14,
    kQVPickleValueTagArray = 15,
    kQVPickleValueTagProperList = 16,
    kQVPickleValueTagAliasType = 17,
    kQVPickleValueTagNamedType = 18,
    kQVPickleValueTagOptionalType = 19,
    kQVPickleValueTagAnyType = 20,
    kQVPickleValueTagNullType = 21,
    kQVPickleValueTagBooleanType = 22,
    kQVPickleValueTagNumberType = 23,
    kQVPickleValueTagNameType = 24,
    kQVPickleValueTagStringType = 25,
    kQVPickleValueTagDataType = 26,
    kQVPickleValueTagArrayType = 27,
    kQVPickleValueTagProperListType = 28,
    kQVPickleValueTagRecordType = 29,
    kQVPickleValueTagHandlerType = 30,
    kQVPickleValueTagErrorType = 31,
};

/* Nested values and types deeper than this fail the read. */
enum { kQVPickleMaximumDepth = 64 };

struct QVPickleRecordInfo;
struct QVPickleVariantInfo;

typedef struct QVPickleFieldInfo {
    QVPickleFieldKind kind;
    const char* name; /* documentation only */
    size_t offset;
    size_t count_offset; /* array kinds and bytes */
    const struct QVPickleRecordInfo* record; /* record arrays */
    const struct QVPickleVariantInfo* variant; /* variant arrays */
    uint32_t enumerators; /* enumerations; not checked */
} QVPickleFieldInfo;

typedef struct QVPickleRecordInfo {
    size_t size;
    const QVPickleFieldInfo* fields; /* ends with a field of kind 0 */
} QVPickleRecordInfo;

typedef struct QVPickleVariantCase {
    int32_t number; /* -1 ends the list */
    const QVPickleRecordInfo* record;
} QVPickleVariantCase;

typedef struct QVPickleVariantInfo {
    size_t case_offset; /* a 32-bit member of each element */
    const QVPickleVariantCase* cases;
} QVPickleVariantInfo;

QV_API bool QVPickleRead(QVStreamRef stream, const QVPickleRecordInfo* info, void* record);
QV_API bool QVPickleWrite(QVStreamRef stream, const QVPickleRecordInfo* info, const void* record);
QV_API void QVPickleRelease(const QVPickleRecordInfo* info, void* record);

/* One tagged value or one type, as the value and type fields hold them. */
QV_API bool QVPickleReadValue(QVStreamRef stream, QVValueRef* r_value);
QV_API bool QVPickleWriteValue(QVStreamRef stream, QVValueRef value);

QV_EXTERN_C_END
