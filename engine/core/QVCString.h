// Zero-terminated 8-bit strings, UTF-8 and UTF-16 conversions at the
// platform boundary, and intrusive singly linked lists.
//
// Ownership: functions documented "allocate family" give blocks freed with
// QVUtilCStringFree (QVMemoryDeallocate); "array family" blocks are freed with
// QVMemoryDeleteArray; "heap" copies with delete[]; QVUtilMemoryDuplicate's
// with free(). Case-insensitive comparisons fold only the letters A to Z.
#pragma once

#include "QVBase.h"
#include "QVCharRange.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

// capacity 0 only measures; both answer output bytes.
uint32_t QVUtilUtf8ToUtf16(const char* bytes, uint32_t count, QVChar* r_units, uint32_t capacity);
uint32_t QVUtilUtf16ToUtf8(const QVChar* units, uint32_t size, char* r_bytes, uint32_t capacity);
// Array family results.
bool QVUtilUtf8ToWideCString(const char* string, QVChar*& r_wide);
bool QVUtilWideCStringToUtf8(const QVChar* wide, char*& r_string);
bool QVUtilUtf16ToUtf8CString(const QVChar* units, uint32_t count, char*& r_string);
bool QVUtilUtf8ToNativeCString(const char* string, char*& r_native);
bool QVUtilNativeToUtf8CString(const char* native, char*& r_string);

// Allocate family results.
bool QVUtilCStringDuplicate(const char* string, char*& r_copy);
bool QVUtilCStringDuplicateChars(const char* chars, uint32_t count, char*& r_copy);
bool QVUtilCStringAppend(char*& x_string, const char* tail);
bool QVUtilCStringFormat(char*& r_string, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
bool QVUtilCStringFormatV(char*& r_string, const char* format, va_list arguments);
bool QVUtilCStringAppendFormat(char*& x_string, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void QVUtilCStringFree(char* string);

bool QVUtilCStringIsEqual(const char* a, const char* b);
bool QVUtilCStringIsEqualCaseless(const char* a, const char* b);
bool QVUtilCStringIsEqualFirstN(const char* a, const char* b, uint32_t n);
bool QVUtilCStringIsEqualFirstNCaseless(const char* a, const char* b, uint32_t n);
bool QVUtilCStringBeginsWith(const char* string, const char* prefix);
bool QVUtilCStringBeginsWithCaseless(const char* string, const char* prefix);
bool QVUtilCStringEndsWith(const char* string, const char* suffix);
bool QVUtilCStringEndsWithCaseless(const char* string, const char* suffix);
uint32_t QVUtilCStringLength(const char* string);
bool QVUtilCStringIsEmpty(const char* string);
bool QVUtilCStringIsDigits(const char* string);
bool QVUtilCStringContains(const char* string, const char* substring);
bool QVUtilCStringFirstIndexOfChar(const char* string, char character, uint32_t& r_offset);
bool QVUtilCStringLastIndexOfChar(const char* string, char character, uint32_t& r_offset);
bool QVUtilCStringFirstIndexOf(const char* string, const char* substring, uint32_t& r_offset);
bool QVUtilCStringLastIndexOf(const char* string, const char* substring, uint32_t& r_offset);
// Pieces in the allocate family, the array in the array family.
bool QVUtilCStringSplit(const char* string, char delimiter, char**& r_array, uint32_t& r_count);
bool QVUtilCStringJoin(char* const* array, uint32_t count, char delimiter, char*& r_string);
void QVUtilCStringArrayFree(char** array, uint32_t count);
bool QVUtilCStringSplitArguments(const char* string, char**& r_array, uint32_t& r_count);
bool QVUtilCStringIsEqualNullSafe(const char* a, const char* b);
bool QVUtilCStringIsEqualPrefix(const char* a, const char* b, uint32_t n);
char* QVUtilCStringClone(const char* string);
char* QVUtilCStringCloneChars(const char* chars, uint32_t count);
void* QVUtilMemoryDuplicate(const void* bytes, size_t size);
int QVUtilCStringCompareCaseless(const char* a, const char* b);
bool QVUtilCStringIsEqualCaselessNullSafe(const char* a, const char* b);
bool QVUtilStringIsEqualNullSafe(QVStringRef a, QVStringRef b);

bool QVUtilListAppendCharRange(QVListRef list, const QVCharRange& range);
bool QVUtilListAppendInteger(QVListRef list, int32_t integer);
bool QVUtilListAppendUnsigned(QVListRef list, uint32_t number);

// Records whose first field is the pointer to the next record.
void QVLinkedListAppend(void** x_list, void* record);
void QVLinkedListPush(void** x_list, void* record);
void* QVLinkedListPop(void** x_list);
void QVLinkedListRemove(void** x_list, void* record);
