/* Foundation streams: one interface over memory buffers, files and the
 * standard streams.
 *
 * A stream is a custom value of the type kQVStreamTypeInfo whose behaviour
 * comes from a static table of callbacks; its payload holds the table and the
 * implementation's state. Every multi-byte integer and double is read and
 * written big-endian. Streams are values: retain and release them with
 * QVValueRetain and QVValueRelease; two streams are equal only when they are
 * the same value.
 *
 * Ownership: Create functions and the value readers hand out new references.
 *
 * Failure: the generic operations answer false for an operation the stream
 * does not support, without raising an error. A failing implementation raises
 * its own error when it has one to report; the memory streams fail silently.
 * Allocation failure leaves the out-of-memory error pending. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* What a stream implementation provides. An absent (null) entry means the
 * operation is not supported. Every entry answers whether it succeeded. */
typedef struct QVStreamCallbacks {
    void (*destroy)(QVStreamRef stream);
    bool (*is_finished)(QVStreamRef stream, bool* r_finished);
    bool (*get_available_for_read)(QVStreamRef stream, size_t* r_count);
    /* Reads exactly count bytes or fails. */
    bool (*read)(QVStreamRef stream, void* buffer, size_t count);
    bool (*get_available_for_write)(QVStreamRef stream, size_t* r_count);
    bool (*write)(QVStreamRef stream, const void* bytes, size_t count);
    bool (*skip)(QVStreamRef stream, size_t count);
    bool (*mark)(QVStreamRef stream, size_t read_limit);
    /* Returns to the mark. */
    bool (*reset)(QVStreamRef stream);
    bool (*tell)(QVStreamRef stream, uint64_t* r_position);
    /* Moves to an absolute position. */
    bool (*seek)(QVStreamRef stream, uint64_t position);
} QVStreamCallbacks;

/* The named custom type "tarnwick.lang.Stream", registered at start-up. */
QV_API extern QVTypeInfoRef kQVStreamTypeInfo;
QV_API QVTypeInfoRef QVStreamTypeInfo(void);

/* A new stream driven by the table (which must outlive the stream) with
 * state_size zero-filled bytes of state. */
QV_API bool QVStreamCreate(
    const QVStreamCallbacks* callbacks, size_t state_size, QVStreamRef* r_stream);
QV_API const QVStreamCallbacks* QVStreamGetCallbacks(QVStreamRef stream);
/* The implementation's state, which follows the table in the stream's payload. */
QV_API void* QVStreamGetState(QVStreamRef stream);

QV_API bool QVStreamIsReadable(QVStreamRef stream);
QV_API bool QVStreamIsWritable(QVStreamRef stream);
QV_API bool QVStreamIsMarkable(QVStreamRef stream);
QV_API bool QVStreamIsSeekable(QVStreamRef stream);

QV_API bool QVStreamGetAvailableForRead(QVStreamRef stream, size_t* r_count);
QV_API bool QVStreamRead(QVStreamRef stream, void* buffer, size_t count);
QV_API bool QVStreamGetAvailableForWrite(QVStreamRef stream, size_t* r_count);
QV_API bool QVStreamWrite(QVStreamRef stream, const void* bytes, size_t count);
/* The skip entry; without one, a stream that can tell and seek moves on by count. */
QV_API bool QVStreamSkip(QVStreamRef stream, size_t count);
QV_API bool QVStreamMark(QVStreamRef stream, size_t read_limit);
QV_API bool QVStreamReset(QVStreamRef stream);
QV_API bool QVStreamTell(QVStreamRef stream, uint64_t* r_position);
QV_API bool QVStreamSeek(QVStreamRef stream, uint64_t position);

/* Big-endian readers: each reads its full width or fails. */
QV_API bool QVStreamReadUInt8(QVStreamRef stream, uint8_t* r_value);
QV_API bool QVStreamReadInt8(QVStreamRef stream, int8_t* r_value);
QV_API bool QVStreamReadUInt16(QVStreamRef stream, uint16_t* r_value);
QV_API bool QVStreamReadInt16(QVStreamRef stream, int16_t* r_value);
QV_API bool QVStreamReadUInt32(QVStreamRef stream, uint32_t* r_value);
QV_API bool QVStreamReadInt32(QVStreamRef stream, int32_t* r_value);
QV_API bool QVStreamReadUInt64(QVStreamRef stream, uint64_t* r_value);
QV_API bool QVStreamReadInt64(QVStreamRef stream, int64_t* r_value);
/* Eight bytes: the IEEE-754 bits, most significant byte first. */
QV_API bool QVStreamReadDouble(QVStreamRef stream, double* r_value);

/* Big-endian writers: each writes its full width in one write call. */
QV_API bool QVStreamWriteUInt8(QVStreamRef stream, uint8_t value);
QV_API bool QVStreamWriteInt8(QVStreamRef stream, int8_t value);
QV_API bool QVStreamWriteUInt16(QVStreamRef stream, uint16_t value);
QV_API bool QVStreamWriteInt16(QVStreamRef stream, int16_t value);
QV_API bool QVStreamWriteUInt32(QVStreamRef stream, uint32_t value);
QV_API bool QVStreamWriteInt32(QVStreamRef stream, int32_t value);
QV_API bool QVStreamWriteUInt64(QVStreamRef stream, uint64_t value);
QV_API bool QVStreamWriteInt64(QVStreamRef stream, int64_t value);
QV_API bool QVStreamWriteDouble(QVStreamRef stream, double value);

/* Encoded values. A boolean is one byte (nonzero is true). A number is a kind
 * byte, then an i32 (kind 0) or a double (any other kind). A string is a u32
 * byte count and that many native characters; a name is a string made a
 * name. An array is a u32 count and count pairs of a string key and a value.
 * A set is a u32 limb count and that many 32-bit limbs in host byte order. A
 * value is a tag byte: 0 null, 1 true, 2 false, 3 an i32 integer, 4 a string,
 * 5 a name, 6 a set. */
QV_API bool QVStreamReadBoolean(QVStreamRef stream, QVBooleanRef* r_value);
QV_API bool QVStreamReadNumber(QVStreamRef stream, QVNumberRef* r_number);
QV_API bool QVStreamReadString(QVStreamRef stream, QVStringRef* r_string);
QV_API bool QVStreamReadName(QVStreamRef stream, QVNameRef* r_name);
QV_API bool QVStreamReadArray(QVStreamRef stream, QVArrayRef* r_array);
QV_API bool QVStreamReadSet(QVStreamRef stream, QVSetRef* r_set);
QV_API bool QVStreamReadValue(QVStreamRef stream, QVValueRef* r_value);

/* A readable, markable and seekable stream over bytes that the caller keeps
 * alive for the stream's life. */
QV_API bool QVMemoryInputStreamCreate(const void* bytes, size_t length, QVStreamRef* r_stream);
/* A writable stream into a growing buffer of its own. */
QV_API bool QVMemoryOutputStreamCreate(QVStreamRef* r_stream);
/* Hands the written bytes over (shrunk to their length; free them with
 * QVMemoryDeallocate) and leaves the stream empty. No bytes give a null buffer. */
QV_API bool QVMemoryOutputStreamFinish(QVStreamRef stream, void** r_bytes, size_t* r_length);

QV_EXTERN_C_END
