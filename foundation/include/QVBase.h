/* Basic types shared by every header of the foundation library: the handle
 * types of all value families, characters, ranges and the export markers.
 * The foundation's interface is plain C so that native code in any language
 * can call it; the C++ overloads at the end of some headers are extras for
 * C++ callers. */
#pragma once

#include <stdarg.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
#define QV_EXTERN_C_BEGIN extern "C" {
#define QV_EXTERN_C_END }
#else
#define QV_EXTERN_C_BEGIN
#define QV_EXTERN_C_END
#endif

/* Marks a function or datum as part of the exported interface of libfoundation. */
#define QV_API __attribute__((visibility("default")))

QV_EXTERN_C_BEGIN

/* A UTF-16 code unit, a native (Windows-1252) byte and a Unicode code point. */
typedef char16_t QVChar;
typedef char QVNativeChar;
typedef uint32_t QVCodepoint;

/* Any foundation value. Every handle type below converts to it implicitly. */
typedef void* QVValueRef;

typedef struct QVBoolean* QVBooleanRef;
typedef struct QVNumber* QVNumberRef;
typedef struct QVName* QVNameRef;
typedef struct QVString* QVStringRef;
typedef struct QVData* QVDataRef;
typedef struct QVArray* QVArrayRef;
typedef struct QVList* QVListRef;
typedef struct QVSet* QVSetRef;
typedef struct QVProperList* QVProperListRef;
typedef struct QVCustomValue* QVCustomValueRef;
typedef struct QVRecord* QVRecordRef;
typedef struct QVHandler* QVHandlerRef;
typedef struct QVTypeInfo* QVTypeInfoRef;
typedef struct QVError* QVErrorRef;
typedef struct QVForeignValue* QVForeignValueRef;
typedef struct QVStream* QVStreamRef;
typedef struct QVLocale* QVLocaleRef;

/* A range of code units (strings) or of elements (other values). Ranges are
 * clamped to the value they address, never rejected. */
typedef struct QVRange {
    uint32_t offset;
    uint32_t length;
} QVRange;

static inline QVRange QVRangeMake(uint32_t offset, uint32_t length)
{
    QVRange range = { offset, length };
    return range;
}

/* The comparison options that every string comparison, search, hash and split
 * takes. Normalised means NFC; caseless means simple case folding. */
typedef uint32_t QVStringCompareOption;
enum {
    kQVStringCompareExact = 0,
    kQVStringCompareNormalized = 1,
    kQVStringCompareCaseless = 2,
    kQVStringCompareCaselessNormalized = 3,
};

/* The type code kept in the top four bits of every value's flags. */
typedef uint32_t QVValueTypeCode;
enum {
    kQVValueTypeCodeNull = 0,
    kQVValueTypeCodeBoolean = 1,
    kQVValueTypeCodeNumber = 2,
    kQVValueTypeCodeName = 3,
    kQVValueTypeCodeString = 4,
    kQVValueTypeCodeData = 5,
    kQVValueTypeCodeArray = 6,
    kQVValueTypeCodeList = 7,
    kQVValueTypeCodeSet = 8,
    kQVValueTypeCodeProperList = 9,
    kQVValueTypeCodeCustom = 10,
    kQVValueTypeCodeRecord = 11,
    kQVValueTypeCodeHandler = 12,
    kQVValueTypeCodeTypeInfo = 13,
    kQVValueTypeCodeError = 14,
    kQVValueTypeCodeForeignValue = 15,
};

QV_EXTERN_C_END

#ifdef __cplusplus
/* A pointer and an element count, passed by value (C++ overloads only). */
template<typename T> struct QVSpan {
    T* data;
    size_t count;
};
#endif
