/* The Unicode layer over ICU: character properties by the foundation's own
 * property index, normalisation and case mapping of UTF-16 buffers, collation
 * and grapheme cluster boundaries. It works on code points and on UTF-16
 * buffers (pointer and count of code units), never on string values.
 *
 * Ownership: every buffer handed out through an r_... parameter is new and
 * belongs to the caller, who frees it with QVMemoryDeleteArray. Collators made
 * by QVUnicodeCreateCollator are released with QVUnicodeCollatorRelease.
 * Failure: false results come with the out-of-memory error pending when an
 * allocation failed; ICU's own errors give false without a pending error. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* Property indexes: 0-56 the binary properties in ICU's order, 57-78 the
 * integer properties, then the special ones below. */
enum {
    kQVUnicodePropertyAlphabetic = 0,
    kQVUnicodePropertyLowercase = 22,
    kQVUnicodePropertyUppercase = 30,
    kQVUnicodePropertyWhiteSpace = 31,
    kQVUnicodePropertyLastBinary = 56,
    kQVUnicodePropertyBidiClass = 57,
    kQVUnicodePropertyGraphemeClusterBreak = 75,
    kQVUnicodePropertyLastInteger = 78,
    kQVUnicodePropertyGeneralCategoryMask = 79,
    kQVUnicodePropertyNumericValue = 80,
    kQVUnicodePropertyBidiMirroringGlyph = 81,
    kQVUnicodePropertySimpleCaseFolding = 82,
    kQVUnicodePropertySimpleLowercaseMapping = 83,
    kQVUnicodePropertySimpleTitlecaseMapping = 84,
    kQVUnicodePropertySimpleUppercaseMapping = 85,
    kQVUnicodePropertyBidiPairedBracket = 86,
    kQVUnicodePropertyAge = 87,
    kQVUnicodePropertyCaseFolding = 88,
    kQVUnicodePropertyISOComment = 89,
    kQVUnicodePropertyLowercaseMapping = 90,
    kQVUnicodePropertyName = 91,
    kQVUnicodePropertyTitlecaseMapping = 92,
    kQVUnicodePropertyUnicode1Name = 93,
    kQVUnicodePropertyUppercaseMapping = 94,
    kQVUnicodePropertyCount = 95,
};

/* Element types of QVUnicodeGetPropertyForChars: one element per code unit. */
typedef uint32_t QVUnicodePropertyElementType;
enum {
    kQVUnicodePropertyElementByte = 0, /* uint8_t, 0 or 1 */
    kQVUnicodePropertyElementUInt8 = 1,
    kQVUnicodePropertyElementUInt16 = 2,
    kQVUnicodePropertyElementInt32 = 3,
    kQVUnicodePropertyElementFloat = 4,
    kQVUnicodePropertyElementDouble = 5,
    kQVUnicodePropertyElementCodepoint = 6, /* int32_t */
    /* A QVChar* per element: a zero-terminated buffer of its own for each code
     * point (both units of a pair share one), or null where the property has
     * no string value. The caller frees each distinct buffer with
     * QVUnicodeFreeStringPropertyElements. */
    kQVUnicodePropertyElementString = 7,
};

/* Collation flags: the low four bits give the strength. */
enum {
    kQVUnicodeCollateStrengthPrimary = 1,
    kQVUnicodeCollateStrengthSecondary = 2,
    kQVUnicodeCollateStrengthTertiary = 3,
    kQVUnicodeCollateStrengthQuaternary = 4,
    kQVUnicodeCollateStrengthIdentical = 15,
    kQVUnicodeCollateStrengthMask = 0x0F,
    kQVUnicodeCollateNormalize = 0x10,
    kQVUnicodeCollateNumeric = 0x20,
    kQVUnicodeCollateShifted = 0x40,
};

typedef struct QVUnicodeCollator* QVUnicodeCollatorRef;

/* Properties of a code point. */
QV_API bool QVUnicodeHasBinaryProperty(QVCodepoint codepoint, uint32_t index);
QV_API int32_t QVUnicodeGetIntegerProperty(QVCodepoint codepoint, uint32_t index);
/* Index 80 only (ICU gives -123456789 where there is no numeric value); NaN
 * for every other index. */
QV_API double QVUnicodeGetRealProperty(QVCodepoint codepoint, uint32_t index);
/* Indexes 81-86; -1 for every other index. */
QV_API int32_t QVUnicodeGetCodepointProperty(QVCodepoint codepoint, uint32_t index);
/* Indexes 88, 90, 91, 93 and 94: a zero-terminated buffer lent by the layer,
 * valid until the next call of this function; null for any other index. */
QV_API const QVChar* QVUnicodeGetStringProperty(QVCodepoint codepoint, uint32_t index);
/* ICU's long name of a property value, or null. */
QV_API const char* QVUnicodeGetPropertyValueName(uint32_t index, int32_t value);
/* Writes the property of each code point into the element of each of its code
 * units; r_elements holds count elements of the type. False when a value does
 * not fit the type (or allocation failed, for type 7). */
QV_API bool QVUnicodeGetPropertyForChars(const QVChar* units, uint32_t count, uint32_t index,
    QVUnicodePropertyElementType type, void* r_elements);
/* Frees the buffers that type 7 wrote into count elements. */
QV_API void QVUnicodeFreeStringPropertyElements(QVChar** elements, uint32_t count);

QV_API bool QVUnicodeIsAlphabetic(QVCodepoint codepoint);
QV_API bool QVUnicodeIsLowercase(QVCodepoint codepoint);
QV_API bool QVUnicodeIsUppercase(QVCodepoint codepoint);
QV_API bool QVUnicodeIsWhitespace(QVCodepoint codepoint);
QV_API bool QVUnicodeIsHexDigit(QVCodepoint codepoint);
QV_API bool QVUnicodeIsAlphanumeric(QVCodepoint codepoint);
QV_API bool QVUnicodeIsBlank(QVCodepoint codepoint);
QV_API bool QVUnicodeIsGraphic(QVCodepoint codepoint);
QV_API bool QVUnicodeIsPrintable(QVCodepoint codepoint);
QV_API bool QVUnicodeIsIdentifierStart(QVCodepoint codepoint);
QV_API bool QVUnicodeIsIdentifierContinue(QVCodepoint codepoint);
QV_API bool QVUnicodeIsTitlecase(QVCodepoint codepoint);
QV_API bool QVUnicodeIsDigit(QVCodepoint codepoint);
QV_API bool QVUnicodeIsControl(QVCodepoint codepoint);
QV_API bool QVUnicodeIsPunctuation(QVCodepoint codepoint);

/* Normalisation into a new buffer of exactly the result's length. */
QV_API bool QVUnicodeNormalize(
    const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count);
QV_API bool QVUnicodeNormalizeNFKC(
    const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count);
QV_API bool QVUnicodeNormalizeNFD(
    const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count);
QV_API bool QVUnicodeNormalizeNFKD(
    const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count);
QV_API bool QVUnicodeIsNormalizedNFC(const QVChar* units, uint32_t count);
QV_API bool QVUnicodeIsNormalizedNFKC(const QVChar* units, uint32_t count);
QV_API bool QVUnicodeIsNormalizedNFD(const QVChar* units, uint32_t count);
QV_API bool QVUnicodeIsNormalizedNFKD(const QVChar* units, uint32_t count);

/* Case mapping into a new buffer that holds a terminator after the text. A
 * null locale means the default locale. */
QV_API bool QVUnicodeLowercase(
    QVLocaleRef locale, const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count);
QV_API bool QVUnicodeUppercase(
    QVLocaleRef locale, const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count);
QV_API bool QVUnicodeTitlecase(
    QVLocaleRef locale, const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count);
/* Simple case folding of each code point. */
QV_API bool QVUnicodeFold(const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count);

/* Collation. A null locale means the default locale. */
QV_API bool QVUnicodeCreateCollator(
    QVLocaleRef locale, uint32_t flags, QVUnicodeCollatorRef* r_collator);
QV_API void QVUnicodeCollatorRelease(QVUnicodeCollatorRef collator);
QV_API int32_t QVUnicodeCollate(QVLocaleRef locale, uint32_t flags, const QVChar* units_a,
    uint32_t count_a, const QVChar* units_b, uint32_t count_b);
QV_API int32_t QVUnicodeCollatorCompare(QVUnicodeCollatorRef collator, const QVChar* units_a,
    uint32_t count_a, const QVChar* units_b, uint32_t count_b);
/* Sort keys: a new byte buffer of exactly the key's length. */
QV_API bool QVUnicodeCollatorGetSortKey(QVUnicodeCollatorRef collator, const QVChar* units,
    uint32_t count, uint8_t** r_bytes, uint32_t* r_length);
QV_API bool QVUnicodeCreateSortKey(QVLocaleRef locale, uint32_t flags, const QVChar* units,
    uint32_t count, uint8_t** r_bytes, uint32_t* r_length);
QV_API uint32_t QVUnicodeCollationFlagsForOptions(QVStringCompareOption options);

/* True when a character (grapheme cluster) boundary lies between the two. */
QV_API bool QVUnicodeIsGraphemeBreak(QVCodepoint before, QVCodepoint after);

QV_EXTERN_C_END
