/* String values: text stored as native (Windows-1252) bytes whenever every
 * character allows it, otherwise as UTF-16. Every position and length counts
 * code units; a native byte always stands for exactly one UTF-16 code unit.
 *
 * Ownership follows QVValue.h: Create and Copy functions hand out a new
 * reference, AndRelease functions consume their input (a buffer taken over
 * from the caller is freed only when the call succeeds), pointer accessors
 * lend storage that lives until the string's next change. A false result
 * means that memory ran out (the out-of-memory error is pending) unless a
 * function says otherwise. Ranges are clamped to the string, never rejected.
 *
 * Reading a string may change its storage in place without changing its text:
 * handing out UTF-16 converts native storage, handing out native text
 * converts back (characters without a native byte become "?"). */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* The constant strings, each held by the foundation; all stored natively. */
QV_API extern QVStringRef kQVEmptyString;
QV_API extern QVStringRef kQVTrueString;
QV_API extern QVStringRef kQVFalseString;
QV_API extern QVStringRef kQVMixedString;
QV_API extern QVStringRef kQVCommaString;
QV_API extern QVStringRef kQVLineEndString;
QV_API extern QVStringRef kQVTabString;
QV_API extern QVStringRef kQVNulString;

/* The native code page. MapToNative gives false for a unit without a native
 * byte; the lossy form gives "?" for it. */
QV_API QVChar QVUnicodeCharMapFromNative(QVNativeChar byte);
QV_API void QVUnicodeCharsMapFromNative(const QVNativeChar* bytes, uint32_t count, QVChar* r_units);
QV_API bool QVUnicodeCharMapToNative(QVChar unit, QVNativeChar* r_byte);
QV_API QVNativeChar QVUnicodeCharMapToNativeLossy(QVChar unit);
/* A native byte's simple lowercase or uppercase partner within the code page,
 * or the byte itself. */
QV_API QVNativeChar QVNativeCharLowercase(QVNativeChar byte);
QV_API QVNativeChar QVNativeCharUppercase(QVNativeChar byte);

/* Creation. All results are immutable. */
QV_API bool QVStringCreateWithChars(const QVChar* units, uint32_t count, QVStringRef* r_string);
QV_API bool QVStringCreateWithCharsAndRelease(QVChar* units, uint32_t count, QVStringRef* r_string);
/* A zero-terminated UTF-16 string. */
QV_API bool QVStringCreateWithWString(const QVChar* wstring, QVStringRef* r_string);
QV_API bool QVStringCreateWithWStringAndRelease(QVChar* wstring, QVStringRef* r_string);
QV_API bool QVStringCreateWithNativeChars(
    const QVNativeChar* bytes, uint32_t count, QVStringRef* r_string);
/* Take over a buffer from QVMemoryAllocate; the string records buffer_size - 1
 * as its capacity. */
QV_API bool QVStringCreateWithNativeCharsAndRelease(
    QVNativeChar* bytes, uint32_t count, QVStringRef* r_string);
QV_API bool QVStringCreateWithNativeCharBufferAndRelease(
    QVNativeChar* bytes, uint32_t count, uint32_t buffer_size, QVStringRef* r_string);
QV_API bool QVStringCreateWithCString(const char* cstring, QVStringRef* r_string);
QV_API bool QVStringCreateWithCStringAndRelease(char* cstring, QVStringRef* r_string);
/* Only the empty length-prefixed string is accepted; any other input gives
 * false without a pending error. */
QV_API bool QVStringCreateWithPascalString(const uint8_t* pstring, QVStringRef* r_string);
QV_API bool QVStringCreateWithStrings(QVStringRef* r_string, QVStringRef first, QVStringRef second);
QV_API bool QVStringCreateWithStringsAndSeparator(
    QVStringRef* r_string, QVChar separator, QVStringRef first, QVStringRef second);
/* The code units of an OLE automation string (its length prefix gives the
 * count). */
QV_API bool QVStringCreateWithBSTR(const QVChar* bstr, QVStringRef* r_string);
/* A UTF-16 string of the data's bytes read as ISO-8859-1. */
QV_API bool QVStringCreateWithDataAsLatin1(QVDataRef data, QVStringRef* r_string);
/* An empty mutable native string; its buffer holds (hint + 64) rounded down to
 * a multiple of 64 code units. */
QV_API bool QVStringCreateMutable(uint32_t capacity_hint, QVStringRef* r_string);
/* The uniqued constant string of a C string literal. The reference it returns
 * is never released, so the constant lives as long as the process. Returns
 * null only when memory runs out (the error is then pending). */
QV_API QVStringRef QVSTR(const char* cstring);

/* Copying. Copies of mutable strings never duplicate characters: the copy
 * takes over the buffer and the mutable string refers to it until its next
 * edit. */
QV_API bool QVStringCopy(QVStringRef string, QVStringRef* r_copy);
QV_API bool QVStringCopyAndRelease(QVStringRef string, QVStringRef* r_copy);
QV_API bool QVStringMutableCopy(QVStringRef string, QVStringRef* r_copy);
QV_API bool QVStringMutableCopyAndRelease(QVStringRef string, QVStringRef* r_copy);
QV_API bool QVStringCopySubstring(QVStringRef string, QVRange range, QVStringRef* r_copy);
QV_API bool QVStringCopySubstringAndRelease(QVStringRef string, QVRange range, QVStringRef* r_copy);
QV_API bool QVStringMutableCopySubstring(QVStringRef string, QVRange range, QVStringRef* r_copy);
QV_API bool QVStringMutableCopySubstringAndRelease(
    QVStringRef string, QVRange range, QVStringRef* r_copy);
/* The characters (grapheme clusters) in reverse order; the result is immutable. */
QV_API bool QVStringCopyReversed(QVStringRef string, QVStringRef* r_copy);
QV_API bool QVStringNativeCopy(QVStringRef string, QVStringRef* r_copy);
QV_API bool QVStringUnicodeCopy(QVStringRef string, QVStringRef* r_copy);

/* Queries. */
QV_API bool QVStringIsMutable(QVStringRef string);
/* True also for a null reference. */
QV_API bool QVStringIsEmpty(QVStringRef string);
QV_API bool QVStringIsNative(QVStringRef string);
QV_API bool QVStringCanBeNative(QVStringRef string);
QV_API bool QVStringIsBasic(QVStringRef string);
QV_API bool QVStringIsTrivial(QVStringRef string);
QV_API uint32_t QVStringGetLength(QVStringRef string);
/* True unless the first strong character outside isolates is right-to-left. */
QV_API bool QVStringResolvesLeftToRight(QVStringRef string);

/* Character access. Indexes are not checked: the caller keeps them below the
 * length. The copying forms stop at the end and return the count copied. */
QV_API QVChar QVStringGetCharAtIndex(QVStringRef string, uint32_t index);
QV_API QVNativeChar QVStringGetNativeCharAtIndex(QVStringRef string, uint32_t index);
QV_API QVCodepoint QVStringGetCodepointAtIndex(QVStringRef string, uint32_t index);
QV_API uint32_t QVStringGetChars(
    QVStringRef string, uint32_t start, uint32_t count, QVChar* r_units);
QV_API uint32_t QVStringGetNativeChars(
    QVStringRef string, uint32_t start, uint32_t count, QVNativeChar* r_bytes);
/* The UTF-16 buffer, converting the storage to UTF-16 first; null when memory
 * runs out. */
QV_API const QVChar* QVStringGetCharPtr(QVStringRef string);
/* The native buffer, or null when the text is stored as UTF-16. */
QV_API const QVNativeChar* QVStringGetNativeCharPtr(QVStringRef string);
/* Convert the storage to native text and hand out the buffer; null when
 * memory runs out. Characters without a native byte become "?" only in a
 * string that its caller holds alone: a shared or interned string with such
 * characters keeps its text, and the answer is null (false for Nativize)
 * without an error; QVStringConvertToCString gives a lossy copy of any string.
 * GetCString gives null for a null string too. */
QV_API const QVNativeChar* QVStringGetNativeCharPtrAndLength(
    QVStringRef string, uint32_t* r_length);
QV_API const char* QVStringGetCString(QVStringRef string);
QV_API bool QVStringNativize(QVStringRef string);

/* The number cached for an immutable string's text. Setting it on a mutable
 * string gives false without a pending error. */
QV_API bool QVStringSetNumericValue(QVStringRef string, double number);
QV_API bool QVStringGetNumericValue(QVStringRef string, double* r_number);

/* Hashing and equality under the comparison options (the rest of comparison
 * and search follows under "Comparison, hashing and search" below). */
QV_API uint32_t QVStringHash(QVStringRef string, QVStringCompareOption options);
QV_API bool QVStringIsEqualTo(QVStringRef string, QVStringRef other, QVStringCompareOption options);

/* Editing of mutable strings. The string must be mutable. Indexes beyond the
 * length mean the length; a source that is the edited string itself is
 * copied first. */
QV_API bool QVStringAppend(QVStringRef string, QVStringRef other);
QV_API bool QVStringAppendSubstring(QVStringRef string, QVStringRef other, QVRange range);
QV_API bool QVStringAppendChars(QVStringRef string, const QVChar* units, uint32_t count);
QV_API bool QVStringAppendNativeChars(
    QVStringRef string, const QVNativeChar* bytes, uint32_t count);
QV_API bool QVStringAppendChar(QVStringRef string, QVChar unit);
QV_API bool QVStringAppendNativeChar(QVStringRef string, QVNativeChar byte);
QV_API bool QVStringAppendCodepoint(QVStringRef string, QVCodepoint codepoint);
QV_API bool QVStringPrepend(QVStringRef string, QVStringRef other);
QV_API bool QVStringPrependSubstring(QVStringRef string, QVStringRef other, QVRange range);
QV_API bool QVStringPrependChars(QVStringRef string, const QVChar* units, uint32_t count);
QV_API bool QVStringPrependNativeChars(
    QVStringRef string, const QVNativeChar* bytes, uint32_t count);
QV_API bool QVStringPrependChar(QVStringRef string, QVChar unit);
QV_API bool QVStringPrependNativeChar(QVStringRef string, QVNativeChar byte);
QV_API bool QVStringPrependCodepoint(QVStringRef string, QVCodepoint codepoint);
QV_API bool QVStringInsert(QVStringRef string, uint32_t index, QVStringRef other);
QV_API bool QVStringInsertSubstring(
    QVStringRef string, uint32_t index, QVStringRef other, QVRange range);
QV_API bool QVStringInsertChars(
    QVStringRef string, uint32_t index, const QVChar* units, uint32_t count);
QV_API bool QVStringInsertNativeChars(
    QVStringRef string, uint32_t index, const QVNativeChar* bytes, uint32_t count);
QV_API bool QVStringInsertChar(QVStringRef string, uint32_t index, QVChar unit);
QV_API bool QVStringInsertNativeChar(QVStringRef string, uint32_t index, QVNativeChar byte);
QV_API bool QVStringInsertCodepoint(QVStringRef string, uint32_t index, QVCodepoint codepoint);
QV_API bool QVStringRemove(QVStringRef string, QVRange range);
/* Keeps only the range. */
QV_API bool QVStringSubstring(QVStringRef string, QVRange range);
QV_API bool QVStringReplace(QVStringRef string, QVRange range, QVStringRef other);
/* Inserts count copies of pad at index; without a pad, count spaces. */
QV_API bool QVStringPad(QVStringRef string, uint32_t index, uint32_t count, QVStringRef pad);
QV_API bool QVStringFindAndReplace(QVStringRef string, QVStringRef pattern, QVStringRef replacement,
    QVStringCompareOption options);
QV_API bool QVStringFindAndReplaceChar(QVStringRef string, QVCodepoint pattern,
    QVCodepoint replacement, QVStringCompareOption options);
/* Case folding for the caseless options; options 0 and 1 leave the text. */
QV_API bool QVStringFold(QVStringRef string, QVStringCompareOption options);
/* Full case mapping for the locale. The result depends only on the text and
 * the locale, never on how the text is stored. */
QV_API bool QVStringLowercase(QVStringRef string, QVLocaleRef locale);
QV_API bool QVStringUppercase(QVStringRef string, QVLocaleRef locale);

/* Formatting: printf conversions plus "%@", which inserts a value (a string as
 * its text, anything else as its description, null as "(null)"); "%*@" takes
 * a pointer to a QVRange of the text first. The format is native text. An
 * unknown conversion fails without a pending error. */
QV_API bool QVStringFormat(QVStringRef* r_string, const char* format, ...);
QV_API bool QVStringFormatV(QVStringRef* r_string, const char* format, va_list args);
/* Format and append; the string is unchanged when formatting fails. */
QV_API bool QVStringAppendFormat(QVStringRef string, const char* format, ...);
QV_API bool QVStringAppendFormatV(QVStringRef string, const char* format, va_list args);

/* Comparison, hashing and search.
 *
 * Every operation takes a comparison option (exact, normalised, caseless,
 * caseless and normalised) and looks through indirect strings. Answers depend
 * only on the texts, never on whether they are stored natively or as UTF-16.
 * Ranges are clamped; found offsets are absolute. An empty needle is never
 * found. None of these functions fails or leaves an error pending. */
QV_API bool QVStringIsEqualToCString(
    QVStringRef string, const char* cstring, QVStringCompareOption options);
QV_API bool QVStringIsEqualToNativeChars(
    QVStringRef string, const QVNativeChar* bytes, uint32_t count, QVStringCompareOption options);
QV_API bool QVStringSubstringIsEqualToCString(
    QVStringRef string, QVRange range, const char* cstring, QVStringCompareOption options);
QV_API bool QVStringSubstringIsEqualToNativeChars(QVStringRef string, QVRange range,
    const QVNativeChar* bytes, uint32_t count, QVStringCompareOption options);
QV_API bool QVStringSubstringIsEqualTo(
    QVStringRef string, QVRange range, QVStringRef other, QVStringCompareOption options);
QV_API bool QVStringSubstringIsEqualToSubstring(QVStringRef string, QVRange range,
    QVStringRef other, QVRange other_range, QVStringCompareOption options);
/* Negative, zero or positive as string sorts before, with or after other: at
 * the first differing code point (after folding and normalising as the
 * options say) their difference, else +1, -1 or 0 by which text goes on. */
QV_API int32_t QVStringCompareTo(
    QVStringRef string, QVStringRef other, QVStringCompareOption options);
/* True when no natively stored string can equal the string under the options. */
QV_API bool QVStringCantBeEqualToNative(QVStringRef string, QVStringCompareOption options);
/* r_matched (may be null) receives the number of the string's units matched. */
QV_API bool QVStringBeginsWith(
    QVStringRef string, QVStringRef prefix, QVStringCompareOption options, uint32_t* r_matched);
QV_API bool QVStringBeginsWithCString(
    QVStringRef string, const char* prefix, QVStringCompareOption options);
QV_API bool QVStringEndsWith(
    QVStringRef string, QVStringRef suffix, QVStringCompareOption options, uint32_t* r_matched);
QV_API bool QVStringEndsWithCString(
    QVStringRef string, const char* suffix, QVStringCompareOption options);
/* r_length: the string's units in the longest common prefix (suffix) of the
 * range and other; true when all of other matched. */
QV_API bool QVStringSharedPrefix(QVStringRef string, QVRange range, QVStringRef other,
    QVStringCompareOption options, uint32_t* r_length);
QV_API bool QVStringSharedSuffix(QVStringRef string, QVRange range, QVStringRef other,
    QVStringCompareOption options, uint32_t* r_length);
QV_API bool QVStringContains(QVStringRef string, QVStringRef needle, QVStringCompareOption options);
QV_API bool QVStringSubstringContains(
    QVStringRef string, QVRange range, QVStringRef needle, QVStringCompareOption options);
QV_API bool QVStringFirstIndexOf(QVStringRef string, QVStringRef needle, uint32_t after,
    QVStringCompareOption options, uint32_t* r_offset);
QV_API bool QVStringFirstIndexOfStringInRange(QVStringRef string, QVStringRef needle, QVRange range,
    QVStringCompareOption options, uint32_t* r_offset);
QV_API bool QVStringLastIndexOf(QVStringRef string, QVStringRef needle, uint32_t before,
    QVStringCompareOption options, uint32_t* r_offset);
QV_API bool QVStringLastIndexOfStringInRange(QVStringRef string, QVStringRef needle, QVRange range,
    QVStringCompareOption options, uint32_t* r_offset);
QV_API bool QVStringFirstIndexOfChar(QVStringRef string, QVCodepoint codepoint, uint32_t after,
    QVStringCompareOption options, uint32_t* r_offset);
QV_API bool QVStringFirstIndexOfCharInRange(QVStringRef string, QVCodepoint codepoint,
    QVRange range, QVStringCompareOption options, uint32_t* r_offset);
QV_API bool QVStringLastIndexOfChar(QVStringRef string, QVCodepoint codepoint, uint32_t before,
    QVStringCompareOption options, uint32_t* r_offset);
/* r_found: the absolute offset and the number of the string's units covered,
 * which may differ from the needle's length under options 1 to 3. */
QV_API bool QVStringFind(QVStringRef string, QVRange range, QVStringRef needle,
    QVStringCompareOption options, QVRange* r_found);
/* Non-overlapping occurrences in the range. */
QV_API uint32_t QVStringCount(
    QVStringRef string, QVRange range, QVStringRef needle, QVStringCompareOption options);
QV_API uint32_t QVStringCountChar(
    QVStringRef string, QVRange range, QVCodepoint codepoint, QVStringCompareOption options);

QV_EXTERN_C_END
