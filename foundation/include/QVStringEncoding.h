/* Text entering and leaving the system as bytes: the encodings, C, wide and
 * OLE strings, the console's code page, the UTF-8 codec, the normal forms and
 * line endings.
 *
 * Out buffers are allocated with QVMemoryAllocate and become the caller's,
 * to free with QVMemoryDeallocate; unless stated, each holds one zero unit
 * after the reported count. Unsupported encodings (Mac Roman and ISO-8859-1
 * conversions, unknown codes) answer false without an error. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

typedef uint32_t QVStringEncoding;
enum {
    kQVStringEncodingASCII = 0,
    kQVStringEncodingNative = 1,
    kQVStringEncodingMacRoman = 2,
    kQVStringEncodingISO8859_1 = 3,
    kQVStringEncodingUTF8 = 4,
    kQVStringEncodingUTF16LE = 5,
    kQVStringEncodingUTF16BE = 6,
    kQVStringEncodingUTF32LE = 7,
    kQVStringEncodingUTF32BE = 8,
    kQVStringEncodingUTF16 = 9,
    kQVStringEncodingUTF32 = 10,
};

/* Creation from bytes; the flag is accepted and not used. */
QV_API bool QVStringCreateWithBytes(const uint8_t* bytes, uint32_t count, QVStringEncoding encoding,
                                    bool flag, QVStringRef* r_string);
/* Takes over (native, ASCII, UTF-8 all in ASCII) or frees (others) the buffer
 * from QVMemoryAllocate; on failure too, the buffer is gone. */
QV_API bool QVStringCreateWithBytesAndRelease(uint8_t* bytes, uint32_t count,
                                              QVStringEncoding encoding, bool flag,
                                              QVStringRef* r_string);
QV_API bool QVStringDecode(QVDataRef data, QVStringEncoding encoding, bool flag,
                           QVStringRef* r_string);
QV_API bool QVStringDecodeAndRelease(QVDataRef data, QVStringEncoding encoding, bool flag,
                                     QVStringRef* r_string);

/* Conversion to bytes. */
QV_API bool QVStringConvertToBytes(QVStringRef string, QVStringEncoding encoding, bool flag,
                                   uint8_t** r_bytes, uint32_t* r_count);
QV_API bool QVStringEncode(QVStringRef string, QVStringEncoding encoding, bool flag,
                           QVDataRef* r_data);
QV_API bool QVStringEncodeAndRelease(QVStringRef string, QVStringEncoding encoding, bool flag,
                                     QVDataRef* r_data);
QV_API bool QVStringConvertToAscii(QVStringRef string, QVNativeChar** r_bytes, uint32_t* r_count);
QV_API bool QVStringConvertToNative(QVStringRef string, QVNativeChar** r_bytes, uint32_t* r_count);
QV_API bool QVStringConvertToUnicode(QVStringRef string, QVChar** r_units, uint32_t* r_count);
QV_API bool QVStringConvertToUTF8(QVStringRef string, char** r_bytes, uint32_t* r_count);
QV_API bool QVStringConvertToUTF8String(QVStringRef string, char** r_cstring);
/* Fails without an error when a high surrogate is followed by anything but a
 * low surrogate. */
QV_API bool QVStringConvertToUTF32(QVStringRef string, uint32_t** r_codepoints, uint32_t* r_count);
QV_API bool QVStringConvertToCString(QVStringRef string, char** r_cstring);
QV_API bool QVStringConvertToWString(QVStringRef string, QVChar** r_wstring);
/* An OLE string (free it with SysFreeString), ending at the text's first zero unit. */
QV_API bool QVStringConvertToBSTR(QVStringRef string, QVChar** r_bstr);
/* The text in the console's output code page. */
QV_API bool QVStringConvertToSysString(QVStringRef string, char** r_bytes, uint32_t* r_count);
QV_API bool QVStringNormalizeAndConvertToNative(QVStringRef string, QVNativeChar** r_bytes,
                                                uint32_t* r_count);
QV_API bool QVStringNormalizeAndConvertToCString(QVStringRef string, char** r_cstring);

/* The normal forms, as new immutable strings (native whenever they fit). */
QV_API bool QVStringNormalizedCopyNFC(QVStringRef string, QVStringRef* r_copy);
QV_API bool QVStringNormalizedCopyNFD(QVStringRef string, QVStringRef* r_copy);
QV_API bool QVStringNormalizedCopyNFKC(QVStringRef string, QVStringRef* r_copy);
QV_API bool QVStringNormalizedCopyNFKD(QVStringRef string, QVStringRef* r_copy);

/* Line-ending forms: 0 line feed, 1 carriage return, 2 carriage return and line
 * feed. Options: 1 turns U+2029 into a line feed, 2 turns U+2028 into U+000B. */
enum {
    kQVStringLineEndingLineFeed = 0,
    kQVStringLineEndingCarriageReturn = 1,
    kQVStringLineEndingCarriageReturnLineFeed = 2,
};
QV_API bool QVStringNormalizeLineEndings(QVStringRef string, uint32_t target_form, uint32_t options,
                                         QVStringRef* r_string, uint32_t* r_detected_form);

/* The UTF-8 codec, counting without a buffer (capacity 0) or filling one. A
 * sequence that is overlong, encodes a surrogate or lies above U+10FFFF decodes
 * to U+FFFD; stray bytes are dropped. Sequences are never split. */
QV_API uint32_t QVUtf8Encode(const QVChar* units, uint32_t count, char* r_bytes, uint32_t capacity);
/* Answers bytes of UTF-16 produced (or needed). */
QV_API uint32_t QVUtf8Decode(const char* bytes, uint32_t count, QVChar* r_units, uint32_t capacity);
/* Answers code units produced (or needed). */
QV_API uint32_t QVUtf8DecodeToChars(const char* bytes, uint32_t count, QVChar* r_units,
                                    uint32_t capacity);

QV_EXTERN_C_END
