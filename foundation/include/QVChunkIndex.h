/* Chunk types, and the resolution of 1-based chunk positions (negative from
 * the end) into zero-based starts and counts over any unit. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

typedef uint32_t QVChunkType;
enum {
    kQVChunkTypeLine = 0,
    kQVChunkTypeParagraph = 1,
    kQVChunkTypeSentence = 2,
    kQVChunkTypeItem = 3,
    kQVChunkTypeTrueWord = 4,
    kQVChunkTypeWord = 5,
    kQVChunkTypeToken = 6,
    kQVChunkTypeCharacter = 7,
    kQVChunkTypeCodepoint = 8,
    kQVChunkTypeCodeunit = 9,
    kQVChunkTypeByte = 10,
};

/* Characters count as code units on trivial strings, code points on basic ones. */
QV_API QVChunkType QVChunkTypeSimplify(QVStringRef string, QVChunkType type);
/* 0 code unit, 1 code point, anything else character. */
QV_API QVChunkType QVChunkTypeFromCharUnit(uint32_t unit);
/* Moves a position from the start of a word to its end (and past the white
 * space after it when trailing_space is set). */
QV_API void QVChunkSkipWord(QVStringRef string, QVStringRef line_delimiter,
                            QVStringCompareOption options, bool trailing_space,
                            uint32_t* x_position);

/* Counts the units of a value, or of its sub-range when one is given. */
typedef uint32_t (*QVChunkCountCallback)(void* context, const QVRange* range);

/* How a position resolves. Strict resolution fails for positions before the
 * first unit (unless AllowBeforeFirst), after the last (unless
 * AllowAfterLast), and for empty or reversed ranges; lenient resolution
 * never fails. */
typedef uint32_t QVChunkResolveOptions;
enum {
    kQVChunkResolveLenient = 0,
    kQVChunkResolveStrict = 1u << 0,
    kQVChunkResolveAllowBeforeFirst = 1u << 1,
    kQVChunkResolveAllowAfterLast = 1u << 2,
};

QV_API bool QVChunkResolveRange(QVChunkResolveOptions options, int32_t first, int32_t last,
    QVChunkCountCallback count, void* context, const QVRange* range, uint32_t* r_start,
    uint32_t* r_count);
QV_API bool QVChunkResolveIndex(QVChunkResolveOptions options, int32_t index,
    QVChunkCountCallback count, void* context, const QVRange* range, uint32_t* r_start,
    uint32_t* r_count);

QV_API bool QVChunkResolveByteRange(QVDataRef data, const QVRange* range, int32_t first,
    int32_t last, QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count);
QV_API bool QVChunkResolveByteIndex(QVDataRef data, const QVRange* range, int32_t index,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count);
QV_API bool QVChunkResolveCodeunitRange(QVStringRef string, const QVRange* range, int32_t first,
    int32_t last, QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count);
QV_API bool QVChunkResolveCodeunitIndex(QVStringRef string, const QVRange* range, int32_t index,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count);
QV_API bool QVChunkResolveCharRange(QVStringRef string, const QVRange* range, int32_t first,
    int32_t last, QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count);
QV_API bool QVChunkResolveCharIndex(QVStringRef string, const QVRange* range, int32_t index,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count);
QV_API bool QVChunkResolveElementRange(QVProperListRef list, const QVRange* range, int32_t first,
    int32_t last, QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count);
QV_API bool QVChunkResolveElementIndex(QVProperListRef list, const QVRange* range, int32_t index,
    QVChunkResolveOptions options, uint32_t* r_start, uint32_t* r_count);

QV_EXTERN_C_END
