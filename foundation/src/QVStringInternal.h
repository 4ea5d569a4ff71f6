// Internals of string values shared by the string files (values, editing,
// formatting, comparison, encodings): the block layout, the flag bits, and
// the storage operations that every reader and editor goes through.
#pragma once

#include "QVValueInternal.h"

#include "QVString.h"

// Every string block has this size, so that the value core can pool it.
struct QVString {
    QVValue header;
    union {
        uint32_t length; // direct: the number of code units
        QVString* target; // indirect: the immutable string it stands for (retained)
    };
    union {
        void* buffer;
        char* native; // without kQVStringFlagUnicode
        QVChar* chars; // with kQVStringFlagUnicode
    };
    // Mutable direct strings: the units the buffer holds, not counting the
    // terminator; 0 means exactly length + 1.
    uint32_t capacity;
    double number; // valid while kQVStringFlagHasNumber is set
};

enum : uint32_t {
    kQVStringFlagIndirect = 0x01,
    kQVStringFlagMutable = 0x02,
    kQVStringFlagUnicode = 0x04,
    kQVStringFlagBasic = 0x08,
    kQVStringFlagAnalysed = 0x10,
    kQVStringFlagTrivial = 0x20,
    kQVStringFlagHasNumber = 0x40,
    kQVStringFlagNativeable = 0x80,
};

// The three facts that native storage implies.
constexpr uint32_t kQVStringFlagsKnown
    = kQVStringFlagBasic | kQVStringFlagTrivial | kQVStringFlagNativeable;
// The facts that every edit invalidates.
constexpr uint32_t kQVStringFlagsEdited = kQVStringFlagAnalysed | kQVStringFlagHasNumber;

// No string may hold more code units than this.
constexpr uint32_t kQVStringMaximumLength = 0x7FFFFFFE;

inline uint32_t QVStringFlags(const QVString* string)
{
    return string->header.flags & 0xFFu;
}

inline bool QVStringHasFlags(const QVString* string, uint32_t mask)
{
    return (string->header.flags & mask) == mask;
}

inline void QVStringSetFlags(QVString* string, uint32_t mask)
{
    string->header.flags |= mask;
}

inline void QVStringClearFlags(QVString* string, uint32_t mask)
{
    string->header.flags &= ~mask;
}

inline bool QVStringIsIndirect(const QVString* string)
{
    return (string->header.flags & kQVStringFlagIndirect) != 0;
}

// The string that holds the text: the target of an indirect string, else the
// string itself. Every reader goes through this.
inline QVString* QVStringResolve(QVString* string)
{
    return QVStringIsIndirect(string) ? string->target : string;
}
inline const QVString* QVStringResolve(const QVString* string)
{
    return QVStringIsIndirect(string) ? string->target : string;
}

// Whether the (resolved) string's buffer holds UTF-16 code units.
inline bool QVStringIsUnicodeStorage(const QVString* string)
{
    return (QVStringResolve(string)->header.flags & kQVStringFlagUnicode) != 0;
}

inline uint32_t QVStringLength(const QVString* string)
{
    return QVStringResolve(string)->length;
}

// UTF-16 surrogates: the two halves of a code point above U+FFFF.
inline bool QVIsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

inline bool QVIsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

inline QVCodepoint QVCodepointFromSurrogates(uint32_t high, uint32_t low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The one or two code units of a code point; answers their count.
inline uint32_t QVCodepointToUnits(QVCodepoint codepoint, QVChar* r_units)
{
    if (codepoint < 0x10000) {
        r_units[0] = QVChar(codepoint);
        return 1;
    }
    r_units[0] = QVChar((codepoint >> 10) + 0xD7C0);
    r_units[1] = QVChar((codepoint & 0x3FF) | 0xDC00);
    return 2;
}

// Clamps a range to a length: the start is limited to the length and the end
// to start + the range's length, without overflow, then to the length.
inline QVRange QVRangeClamp(QVRange range, uint32_t length)
{
    uint32_t start = range.offset < length ? range.offset : length;
    uint32_t span = range.length < 0xFFFFFFFFu - start ? range.length : 0xFFFFFFFFu - start;
    uint32_t end = start + span;
    if (end > length) end = length;
    return QVRangeMake(start, end - start);
}

inline QVRange QVStringClampRange(const QVString* string, QVRange range)
{
    return QVRangeClamp(range, QVStringLength(string));
}

// The native code page's lowercase and uppercase tables and the set of bytes
// that have a case partner in the code page.
extern const uint8_t* const kQVNativeLowercaseTable;
extern const uint8_t* const kQVNativeUppercaseTable;
bool QVNativeCharIsCased(uint8_t byte);

// Sets the known flags of a UTF-16 string's text (on the target of an indirect
// string), at most once between edits.
void QVStringAnalyze(QVString* string);

// Storage operations. Each may allocate and so may fail (out-of-memory error
// pending); none changes the text.
bool QVStringResolveIndirect(QVString* string);
bool QVStringMakeUnicode(QVString* string);
bool QVStringMakeNative(QVString* string);
bool QVStringShrinkToFit(QVString* string);

// The concatenation of two strings, with one separator unit between them when
// has_separator is set; always a new immutable string.
bool QVStringCreateWithTwoStrings(QVStringRef first, QVStringRef second, bool has_separator,
    QVChar separator, QVStringRef* r_string);

// Creates a mutable string that stands for an immutable target (retained).
bool QVStringCreateIndirect(QVString* target, QVStringRef* r_string);
// An empty mutable string stored as UTF-16, with the capacity rule of
// QVStringCreateMutable.
bool QVStringCreateMutableUnicode(uint32_t capacity_hint, QVStringRef* r_string);

// Editing primitives of a direct mutable string: opening a gap of count units
// at index (its content left for the caller) and closing count units at index.
// Both move the tail including the terminator.
bool QVStringExpandAt(QVString* string, uint32_t index, uint32_t count);
void QVStringShrinkAt(QVString* string, uint32_t index, uint32_t count);

// The rounded buffer size (in units, terminator included) for a length.
inline uint32_t QVStringRoundedBufferUnits(uint32_t length)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(length) + 64) & ~uint64_t { 63 });
}
