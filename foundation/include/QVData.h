/* Byte data values: binary file contents, encoded text, compressed streams and
 * the scripting language's binary strings.
 *
 * Ownership follows QVValue.h. Mutable values are copied on write: a mutable
 * copy shows the bytes of its source until its first change, and an immutable
 * copy of a mutable value takes its buffer over instead of copying it.
 *
 * Ranges are (start, count) in bytes and are clamped to the value; insertion
 * indexes are not clamped and must not exceed the length. The changing
 * functions take a mutable value. A false result from a creation, copy or
 * change leaves the out-of-memory error pending and the value unchanged. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_API extern QVDataRef kQVEmptyData;

/* Copies the bytes; a count of 0 or no bytes gives kQVEmptyData. */
QV_API bool QVDataCreateWithBytes(const uint8_t* bytes, uint32_t count, QVDataRef* r_data);
/* Takes over a buffer from QVMemoryAllocate (freed at once when count is 0). */
QV_API bool QVDataCreateWithBytesAndRelease(uint8_t* bytes, uint32_t count, QVDataRef* r_data);
/* An immutable value holding first's bytes followed by second's. */
QV_API bool QVDataCreateWithData(QVDataRef* r_data, QVDataRef first, QVDataRef second);
/* The bytes of the string's native form. */
QV_API bool QVDataConvertStringToData(QVStringRef string, QVDataRef* r_data);
/* A mutable value of count bytes for the caller to fill through
 * QVDataGetBytePtr. */
QV_API bool QVDataCreateMutable(uint32_t count, QVDataRef* r_data);

QV_API bool QVDataCopy(QVDataRef data, QVDataRef* r_copy);
QV_API bool QVDataCopyAndRelease(QVDataRef data, QVDataRef* r_copy);
QV_API bool QVDataMutableCopy(QVDataRef data, QVDataRef* r_copy);
QV_API bool QVDataMutableCopyAndRelease(QVDataRef data, QVDataRef* r_copy);
/* A range of exactly one byte gives the shared single-byte value of that byte. */
QV_API bool QVDataCopyRange(QVDataRef data, uint32_t start, uint32_t count, QVDataRef* r_copy);
QV_API bool QVDataCopyRangeAndRelease(
    QVDataRef data, uint32_t start, uint32_t count, QVDataRef* r_copy);

QV_API bool QVDataIsMutable(QVDataRef data);
QV_API bool QVDataIsEmpty(QVDataRef data);
QV_API uint32_t QVDataGetLength(QVDataRef data);
/* The bytes, lent. Write through the pointer only into a value made by
 * QVDataCreateMutable (or after a change, which makes a value hold its own
 * bytes); any other value may share its bytes. */
QV_API uint8_t* QVDataGetBytePtr(QVDataRef data);
QV_API uint8_t QVDataGetByteAtIndex(QVDataRef data, uint32_t index);

QV_API bool QVDataIsEqualTo(QVDataRef data, QVDataRef other);
/* Negative, zero or positive: the first differing byte gives -1 or 1; when one
 * value is a prefix of the other, the difference of the counts. */
QV_API int32_t QVDataCompareTo(QVDataRef data, QVDataRef other);
/* An empty needle is contained in, begins and ends every value. */
QV_API bool QVDataContains(QVDataRef data, QVDataRef needle);
QV_API bool QVDataBeginsWith(QVDataRef data, QVDataRef needle);
QV_API bool QVDataEndsWith(QVDataRef data, QVDataRef needle);
/* Searches within the clamped range; the offset is relative to the range
 * start. An empty needle is never found; a failed search sets the offset to 0. */
QV_API bool QVDataFirstIndexOf(
    QVDataRef data, QVDataRef needle, uint32_t start, uint32_t count, uint32_t* r_offset);
QV_API bool QVDataLastIndexOf(
    QVDataRef data, QVDataRef needle, uint32_t start, uint32_t count, uint32_t* r_offset);

QV_API bool QVDataAppend(QVDataRef data, QVDataRef other);
QV_API bool QVDataAppendBytes(QVDataRef data, const uint8_t* bytes, uint32_t count);
QV_API bool QVDataAppendByte(QVDataRef data, uint8_t byte);
QV_API bool QVDataPrepend(QVDataRef data, QVDataRef other);
QV_API bool QVDataPrependBytes(QVDataRef data, const uint8_t* bytes, uint32_t count);
QV_API bool QVDataPrependByte(QVDataRef data, uint8_t byte);
QV_API bool QVDataInsert(QVDataRef data, uint32_t index, QVDataRef other);
QV_API bool QVDataInsertBytes(QVDataRef data, uint32_t index, const uint8_t* bytes, uint32_t count);
QV_API bool QVDataRemove(QVDataRef data, uint32_t start, uint32_t count);
QV_API bool QVDataReplace(QVDataRef data, uint32_t start, uint32_t count, QVDataRef other);
QV_API bool QVDataReplaceBytes(
    QVDataRef data, uint32_t start, uint32_t count, const uint8_t* bytes, uint32_t byte_count);
QV_API bool QVDataReverse(QVDataRef data);
/* Appends count copies of the byte. */
QV_API bool QVDataPad(QVDataRef data, uint8_t byte, uint32_t count);

QV_EXTERN_C_END
