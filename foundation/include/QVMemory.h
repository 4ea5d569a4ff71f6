/* Allocation and hashing primitives of the foundation.
 *
 * Every allocation function returns true on success. On failure the
 * out-of-memory error becomes pending (QVErrorThrowOutOfMemory), false is
 * returned and the out-parameter keeps its value. All families share one heap,
 * but callers pair each allocation with the free function of its family. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

QV_API bool QVMemoryAllocate(size_t size, void** r_block);
QV_API bool QVMemoryAllocateCopy(const void* source, size_t size, void** r_block);
QV_API bool QVMemoryReallocate(void* block, size_t new_size, void** r_block);
QV_API void QVMemoryDeallocate(void* block);

QV_API bool QVMemoryNew(size_t size, void** r_block);
QV_API void QVMemoryDelete(void* block);

/* Zero-filled arrays. The element count is multiplied by the element size with
 * an overflow check; an overflowing request fails as out of memory. */
QV_API bool QVMemoryNewArrayWithCount(size_t count, size_t element_size, void** r_block,
                                      size_t* r_count);
QV_API bool QVMemoryNewArray(size_t count, size_t element_size, void** r_block);
/* Grows or shrinks an array; elements beyond the old count are zero-filled. */
QV_API bool QVMemoryResizeArray(size_t new_count, size_t element_size, void** x_block,
                                size_t* x_count);
QV_API void QVMemoryDeleteArray(void* block);
/* An array of count pointer-sized elements (references or pointers). */
QV_API bool QVMemoryNewPointerArray(size_t count, void** r_block);

/* Overwrites size bytes with zeros in a way that the compiler may not remove. */
QV_API void QVMemoryClearSecure(void* block, size_t size);

/* Hashes. All results are unsigned 32-bit; the multiplicative hashes use
 * 2654435761 (0x9E3779B1). Equal numbers hash equally whatever their kind. */
QV_API uint32_t QVHashBool(bool flag);
QV_API uint32_t QVHashInteger(int32_t value);
QV_API uint32_t QVHashSize(int32_t value);
QV_API uint32_t QVHashUInteger(uint32_t value);
QV_API uint32_t QVHashUSize(uint32_t value);
QV_API uint32_t QVHashInt64(int64_t value);
QV_API uint32_t QVHashUInt64(uint64_t value);
QV_API uint32_t QVHashDouble(double value);
/* Hashes every byte of the address, not only its low 32 bits. */
QV_API uint32_t QVHashPointer(const void* pointer);
/* The ELF hash of the bytes, from 0 or continued from an earlier result. */
QV_API uint32_t QVHashBytes(const void* bytes, size_t count);
QV_API uint32_t QVHashBytesStream(uint32_t previous, const void* bytes, size_t count);
/* FNV-1a over UTF-16 code units (as little-endian bytes), and the same hash of
 * native bytes widened to code units. */
QV_API uint32_t QVHashNativeChars(const QVNativeChar* chars, size_t count);
QV_API uint32_t QVHashChars(const QVChar* chars, size_t count);

QV_EXTERN_C_END

#ifdef __cplusplus
inline uint32_t QVHashBytes(QVSpan<const uint8_t> span)
{
    return QVHashBytes(span.data, span.count);
}
inline uint32_t QVHashBytesStream(uint32_t previous, QVSpan<const uint8_t> span)
{
    return QVHashBytesStream(previous, span.data, span.count);
}
inline uint32_t QVHashNativeChars(QVSpan<const QVNativeChar> span)
{
    return QVHashNativeChars(span.data, span.count);
}
inline uint32_t QVHashChars(QVSpan<const QVChar> span)
{
    return QVHashChars(span.data, span.count);
}
#endif
