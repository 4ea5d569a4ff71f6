// Editing of mutable strings in place: insertion, removal, replacement and
// padding. Text stays native while every inserted character has a native
// byte; the first one that has none converts the whole string to UTF-16.

#include "QVStringInternal.h"

#include "QVError.h"
#include "QVLocale.h"
#include "QVMemory.h"
#include "QVUnicode.h"

#include <algorithm>
#include <cstring>

namespace {

size_t UnitSize(const QVString* string)
{
    return (string->header.flags & kQVStringFlagUnicode) != 0 ? sizeof(QVChar) : 1;
}

bool IsUnicode(const QVString* string)
{
    return (string->header.flags & kQVStringFlagUnicode) != 0;
}

// Whether every unit has a native byte.
bool UnitsMapToNative(const QVChar* units, uint32_t count)
{
    QVNativeChar ignored;
    for (uint32_t i = 0; i < count; ++i) {
        if (!QVUnicodeCharMapToNative(units[i], &ignored)) return false;
    }
    return true;
}

// Whether the pointer lies in the string's own buffer, which an edit may move.
bool PointsIntoBuffer(const QVString* string, const void* pointer)
{
    if (QVStringIsIndirect(string) || string->buffer == nullptr) return false;
    uint32_t units = (string->capacity != 0 ? string->capacity : string->length) + 1;
    const char* begin = static_cast<const char*>(string->buffer);
    const char* at = static_cast<const char*>(pointer);
    return at >= begin && at < begin + size_t { units } * UnitSize(string);
}

// The flags after code units were written into UTF-16 text: the known facts
// survive only when the text was known nativeable and the units all map.
void SetFlagsAfterUnicodeEdit(QVString* string, bool was_nativeable, bool units_map)
{
    QVStringClearFlags(string, kQVStringFlagsEdited);
    if (was_nativeable && units_map)
        QVStringSetFlags(string, kQVStringFlagsKnown);
    else
        QVStringClearFlags(string, kQVStringFlagsKnown);
}

void SetFlagsAfterNativeEdit(QVString* string)
{
    QVStringClearFlags(string, kQVStringFlagsEdited);
    QVStringSetFlags(string, kQVStringFlagsKnown);
}

// Writes code units at index of a string whose storage can hold them: UTF-16,
// or native when they all map.
void WriteUnits(QVString* string, uint32_t index, const QVChar* units, uint32_t count)
{
    if (IsUnicode(string)) {
        bool was_nativeable = (string->header.flags & kQVStringFlagNativeable) != 0;
        std::memcpy(string->chars + index, units, size_t { count } * sizeof(QVChar));
        SetFlagsAfterUnicodeEdit(
            string, was_nativeable, was_nativeable && UnitsMapToNative(units, count));
    } else {
        for (uint32_t i = 0; i < count; ++i)
            QVUnicodeCharMapToNative(units[i], &string->native[index + i]);
        SetFlagsAfterNativeEdit(string);
    }
}

// Writes native bytes at index, mapped to code units in UTF-16 text (whose
// known facts native characters cannot change).
void WriteNativeChars(QVString* string, uint32_t index, const QVNativeChar* bytes, uint32_t count)
{
    if (IsUnicode(string)) {
        QVUnicodeCharsMapFromNative(bytes, count, string->chars + index);
        QVStringClearFlags(string, kQVStringFlagsEdited);
    } else {
        std::memcpy(string->native + index, bytes, count);
        SetFlagsAfterNativeEdit(string);
    }
}

// Makes the string direct and, when code units without a native byte are to
// go into native text, converts it to UTF-16 first.
bool PrepareForUnits(QVString* string, const QVChar* units, uint32_t count)
{
    if (!QVStringResolveIndirect(string)) return false;
    if (!IsUnicode(string) && !UnitsMapToNative(units, count)) return QVStringMakeUnicode(string);
    return true;
}

// A private copy of units that lie in the edited string's own buffer.
class SourceCopy {
public:
    ~SourceCopy() { QVMemoryDeallocate(m_copy); }
    bool Take(const QVString* string, const void** x_pointer, size_t size)
    {
        if (!PointsIntoBuffer(string, *x_pointer)) return true;
        if (!QVMemoryAllocateCopy(*x_pointer, size, &m_copy)) return false;
        *x_pointer = m_copy;
        return true;
    }

private:
    void* m_copy = nullptr;
};

// Opens a gap at index (limited to the length) for a run of units or bytes
// and has write fill it; prepare readies the string's storage first.
template<typename Unit, typename Prepare, typename Write>
bool InsertRun(
    QVString* string, uint32_t index, const Unit* run, uint32_t count, Prepare prepare, Write write)
{
    SourceCopy copy;
    const void* source = run;
    if (!copy.Take(string, &source, size_t { count } * sizeof(Unit))) return false;
    run = static_cast<const Unit*>(source);
    if (!prepare(run)) return false;
    if (index > string->length) index = string->length;
    if (!QVStringExpandAt(string, index, count)) return false;
    write(index, run);
    return true;
}

bool InsertUnits(QVString* string, uint32_t index, const QVChar* units, uint32_t count)
{
    return InsertRun(
        string, index, units, count,
        [&](const QVChar* run) { return PrepareForUnits(string, run, count); },
        [&](uint32_t at, const QVChar* run) { WriteUnits(string, at, run, count); });
}

bool InsertNative(QVString* string, uint32_t index, const QVNativeChar* bytes, uint32_t count)
{
    return InsertRun(
        string, index, bytes, count,
        [&](const QVNativeChar*) { return QVStringResolveIndirect(string); },
        [&](uint32_t at, const QVNativeChar* run) { WriteNativeChars(string, at, run, count); });
}

bool InsertCodepoint(QVString* string, uint32_t index, QVCodepoint codepoint)
{
    QVChar units[2];
    uint32_t count = QVCodepointToUnits(codepoint, units);
    return InsertUnits(string, index, units, count);
}

// Inserts the clamped range of another string; the edited string itself is
// copied first, so that inserting a string into itself inserts its old text.
bool InsertString(QVString* string, uint32_t index, QVString* other, QVRange range)
{
    if (other == string) {
        QVStringRef copy;
        if (!QVStringCopySubstring(other, range, &copy)) return false;
        bool inserted = InsertString(string, index, copy, QVRangeMake(0, 0xFFFFFFFF));
        QVValueRelease(copy);
        return inserted;
    }
    // Hold the source: making the edited string direct may release its old
    // target, which the source could be.
    QVValueRetain(other);
    const QVString* source = QVStringResolve(other);
    QVRange clamped = QVStringClampRange(source, range);
    bool inserted;
    if (IsUnicode(source))
        inserted = InsertUnits(string, index, source->chars + clamped.offset, clamped.length);
    else
        inserted = InsertNative(string, index, source->native + clamped.offset, clamped.length);
    QVValueRelease(other);
    return inserted;
}

constexpr QVRange kWholeString = { 0, 0xFFFFFFFF };
constexpr uint32_t kAtEnd = 0xFFFFFFFF;
// The length from which a growing string's buffer grows geometrically.
constexpr uint32_t kGeometricGrowthLength = 4096;

} // namespace

bool QVStringExpandAt(QVString* string, uint32_t index, uint32_t count)
{
    if (count == 0) return true;
    if (count >= 0x7FFFFFFF || uint64_t { string->length } + count > kQVStringMaximumLength)
        return QVErrorThrowOutOfMemory();
    uint32_t length = string->length;
    uint32_t new_length = length + count;
    size_t unit_size = UnitSize(string);
    if (string->capacity == 0 || string->capacity < new_length) {
        // A long string that has to grow grows by half again, so that one
        // built by appending to it reallocates (and maybe copies) its buffer
        // a logarithmic number of times; a short one keeps its tight size.
        uint32_t wanted = new_length;
        if (length >= kGeometricGrowthLength)
            wanted = static_cast<uint32_t>(std::min<uint64_t>(
                std::max<uint64_t>(new_length, uint64_t { length } + length / 2),
                kQVStringMaximumLength));
        uint32_t units = QVStringRoundedBufferUnits(wanted);
        void* buffer;
        if (!QVMemoryReallocate(string->buffer, size_t { units } * unit_size, &buffer))
            return false;
        string->buffer = buffer;
        string->capacity = units - 1;
    }
    char* bytes = static_cast<char*>(string->buffer);
    if (index == length) {
        // An append moves only the terminator.
        std::memset(bytes + size_t { new_length } * unit_size, 0, unit_size);
    } else {
        std::memmove(bytes + (size_t { index } + count) * unit_size,
            bytes + size_t { index } * unit_size, (size_t { length } - index + 1) * unit_size);
    }
    string->length = new_length;
    return true;
}

void QVStringShrinkAt(QVString* string, uint32_t index, uint32_t count)
{
    if (count == 0) return;
    size_t unit_size = UnitSize(string);
    char* bytes = static_cast<char*>(string->buffer);
    std::memmove(bytes + size_t { index } * unit_size,
        bytes + (size_t { index } + count) * unit_size,
        (size_t { string->length } - index - count + 1) * unit_size);
    // The buffer keeps its size, so it now has room to spare.
    if (string->capacity == 0) string->capacity = string->length;
    string->length -= count;
}

bool QVStringAppend(QVStringRef string, QVStringRef other)
{
    // Native text after a direct native string with room for it, the step
    // of building a text piece by piece: copied straight into the spare
    // room. Every other case takes the general insertion.
    const QVString* source = QVStringResolve(other);
    if (source != string && !QVStringIsIndirect(string) && !IsUnicode(string)
        && !IsUnicode(source) && source->length != 0 && string->capacity != 0
        && string->capacity - string->length >= source->length) {
        std::memcpy(string->native + string->length, source->native, source->length);
        string->length += source->length;
        string->native[string->length] = 0;
        SetFlagsAfterNativeEdit(string);
        return true;
    }
    return InsertString(string, kAtEnd, other, kWholeString);
}

bool QVStringAppendSubstring(QVStringRef string, QVStringRef other, QVRange range)
{
    return InsertString(string, kAtEnd, other, range);
}

bool QVStringAppendChars(QVStringRef string, const QVChar* units, uint32_t count)
{
    return InsertUnits(string, kAtEnd, units, count);
}

bool QVStringAppendNativeChars(QVStringRef string, const QVNativeChar* bytes, uint32_t count)
{
    return InsertNative(string, kAtEnd, bytes, count);
}

bool QVStringAppendChar(QVStringRef string, QVChar unit)
{
    return InsertUnits(string, kAtEnd, &unit, 1);
}

bool QVStringAppendNativeChar(QVStringRef string, QVNativeChar byte)
{
    return InsertNative(string, kAtEnd, &byte, 1);
}

bool QVStringAppendCodepoint(QVStringRef string, QVCodepoint codepoint)
{
    return InsertCodepoint(string, kAtEnd, codepoint);
}

bool QVStringPrepend(QVStringRef string, QVStringRef other)
{
    return InsertString(string, 0, other, kWholeString);
}

bool QVStringPrependSubstring(QVStringRef string, QVStringRef other, QVRange range)
{
    return InsertString(string, 0, other, range);
}

bool QVStringPrependChars(QVStringRef string, const QVChar* units, uint32_t count)
{
    return InsertUnits(string, 0, units, count);
}

bool QVStringPrependNativeChars(QVStringRef string, const QVNativeChar* bytes, uint32_t count)
{
    return InsertNative(string, 0, bytes, count);
}

bool QVStringPrependChar(QVStringRef string, QVChar unit)
{
    return InsertUnits(string, 0, &unit, 1);
}

bool QVStringPrependNativeChar(QVStringRef string, QVNativeChar byte)
{
    return InsertNative(string, 0, &byte, 1);
}

bool QVStringPrependCodepoint(QVStringRef string, QVCodepoint codepoint)
{
    return InsertCodepoint(string, 0, codepoint);
}

bool QVStringInsert(QVStringRef string, uint32_t index, QVStringRef other)
{
    return InsertString(string, index, other, kWholeString);
}

bool QVStringInsertSubstring(QVStringRef string, uint32_t index, QVStringRef other, QVRange range)
{
    return InsertString(string, index, other, range);
}

bool QVStringInsertChars(QVStringRef string, uint32_t index, const QVChar* units, uint32_t count)
{
    return InsertUnits(string, index, units, count);
}

bool QVStringInsertNativeChars(
    QVStringRef string, uint32_t index, const QVNativeChar* bytes, uint32_t count)
{
    return InsertNative(string, index, bytes, count);
}

bool QVStringInsertChar(QVStringRef string, uint32_t index, QVChar unit)
{
    return InsertUnits(string, index, &unit, 1);
}

bool QVStringInsertNativeChar(QVStringRef string, uint32_t index, QVNativeChar byte)
{
    return InsertNative(string, index, &byte, 1);
}

bool QVStringInsertCodepoint(QVStringRef string, uint32_t index, QVCodepoint codepoint)
{
    return InsertCodepoint(string, index, codepoint);
}

bool QVStringRemove(QVStringRef string, QVRange range)
{
    if (!QVStringResolveIndirect(string)) return false;
    QVRange clamped = QVStringClampRange(string, range);
    QVStringShrinkAt(string, clamped.offset, clamped.length);
    if (IsUnicode(string))
        QVStringClearFlags(string, kQVStringFlagsEdited | kQVStringFlagsKnown);
    else
        SetFlagsAfterNativeEdit(string);
    return true;
}

bool QVStringSubstring(QVStringRef string, QVRange range)
{
    if (!QVStringResolveIndirect(string)) return false;
    QVRange clamped = QVStringClampRange(string, range);
    uint32_t end = clamped.offset + clamped.length;
    QVStringShrinkAt(string, end, string->length - end);
    QVStringShrinkAt(string, 0, clamped.offset);
    // Joining the ends of UTF-16 text may form new characters, so its known
    // facts go as they do for any removal.
    if (IsUnicode(string))
        QVStringClearFlags(string, kQVStringFlagsEdited | kQVStringFlagsKnown);
    else
        SetFlagsAfterNativeEdit(string);
    return true;
}

bool QVStringReplace(QVStringRef string, QVRange range, QVStringRef other)
{
    if (other == string) {
        QVStringRef copy;
        if (!QVStringCopy(other, &copy)) return false;
        bool replaced = QVStringReplace(string, range, copy);
        QVValueRelease(copy);
        return replaced;
    }
    QVValueRetain(other);
    const QVString* source = QVStringResolve(other);
    bool ready = IsUnicode(source) ? PrepareForUnits(string, source->chars, source->length)
                                   : QVStringResolveIndirect(string);
    if (!ready) {
        QVValueRelease(other);
        return false;
    }
    QVRange clamped = QVStringClampRange(string, range);
    uint32_t count = source->length;
    bool resized = true;
    if (count > clamped.length)
        resized = QVStringExpandAt(string, clamped.offset + clamped.length, count - clamped.length);
    else
        QVStringShrinkAt(string, clamped.offset + count, clamped.length - count);
    if (resized) {
        if (IsUnicode(source))
            WriteUnits(string, clamped.offset, source->chars, count);
        else
            WriteNativeChars(string, clamped.offset, source->native, count);
    }
    QVValueRelease(other);
    return resized;
}

bool QVStringPad(QVStringRef string, uint32_t index, uint32_t count, QVStringRef pad)
{
    const QVChar space = ' ';
    const QVString* source = pad != nullptr ? QVStringResolve(pad) : nullptr;
    bool pad_unicode = source != nullptr && IsUnicode(source);
    const QVChar* units = pad_unicode ? source->chars : &space;
    uint32_t pad_length = source != nullptr ? source->length : 1;
    uint64_t total = uint64_t { count } * pad_length;
    if (total > kQVStringMaximumLength) return QVErrorThrowOutOfMemory();
    if (pad == string) {
        QVStringRef copy;
        if (!QVStringCopy(pad, &copy)) return false;
        bool padded = QVStringPad(string, index, count, copy);
        QVValueRelease(copy);
        return padded;
    }
    if (!(pad_unicode ? PrepareForUnits(string, units, pad_length)
                      : QVStringResolveIndirect(string)))
        return false;
    if (index > string->length) index = string->length;
    if (!QVStringExpandAt(string, index, static_cast<uint32_t>(total))) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = index + i * pad_length;
        if (source != nullptr && !pad_unicode)
            WriteNativeChars(string, at, source->native, pad_length);
        else
            WriteUnits(string, at, units, pad_length);
    }
    QVStringClearFlags(string, kQVStringFlagsEdited);
    return true;
}

// ---------------------------------------------------------------------------
// Find and replace

namespace {

// A buffer that doubles from 4096 units as text is appended to it.
class GrowingBuffer {
public:
    GrowingBuffer(size_t unit_size)
        : m_unit_size(unit_size)
    {
    }
    ~GrowingBuffer() { QVMemoryDeallocate(m_buffer); }

    // Appends count units, keeping room for a terminator after them.
    bool Append(const void* units, uint32_t count)
    {
        void* end = nullptr;
        if (!Extend(count, end)) return false;
        if (count != 0) std::memcpy(end, units, size_t { count } * m_unit_size);
        return true;
    }

    // Appends native bytes to a buffer of UTF-16 units. The bytes are read
    // one unit each: there are count of them, not count UTF-16 units' worth.
    bool AppendMapped(const QVNativeChar* bytes, uint32_t count)
    {
        void* end = nullptr;
        if (!Extend(count, end)) return false;
        QVChar* units = static_cast<QVChar*>(end);
        for (uint32_t i = 0; i < count; i++)
            units[i] = QVUnicodeCharMapFromNative(bytes[i]);
        return true;
    }

    // Hands the terminated buffer to the string.
    void MoveInto(QVString* string)
    {
        if (m_buffer == nullptr && !Append(nullptr, 0)) return;
        std::memset(
            static_cast<char*>(m_buffer) + size_t { m_length } * m_unit_size, 0, m_unit_size);
        QVMemoryDeallocate(string->buffer);
        string->buffer = m_buffer;
        string->length = m_length;
        string->capacity = static_cast<uint32_t>(m_size - 1);
        m_buffer = nullptr;
    }

private:
    // Makes room for count more units (and a terminator) and counts them in;
    // r_end is where they go.
    bool Extend(uint32_t count, void*& r_end)
    {
        uint64_t needed = uint64_t { m_length } + count + 1;
        if (needed > uint64_t { kQVStringMaximumLength } + 1) return QVErrorThrowOutOfMemory();
        if (m_buffer == nullptr || needed > m_size) {
            uint64_t size = m_size != 0 ? m_size : 4096;
            while (size < needed)
                size *= 2;
            void* buffer;
            if (!QVMemoryReallocate(m_buffer, size * m_unit_size, &buffer)) return false;
            m_buffer = buffer;
            m_size = size;
        }
        r_end = static_cast<char*>(m_buffer) + size_t { m_length } * m_unit_size;
        m_length += count;
        return true;
    }

    size_t m_unit_size;
    void* m_buffer = nullptr;
    uint32_t m_length = 0;
    uint64_t m_size = 0;
};

// Holds immutable copies of the pattern and the replacement for the length of
// an edit, so that neither changes while the edited string does.
class EditOperands {
public:
    ~EditOperands()
    {
        QVValueRelease(m_pattern);
        QVValueRelease(m_replacement);
    }
    bool Take(QVStringRef pattern, QVStringRef replacement)
    {
        return QVStringCopy(pattern, &m_pattern) && QVStringCopy(replacement, &m_replacement);
    }
    QVString* pattern() const { return m_pattern; }
    QVString* replacement() const { return m_replacement; }

private:
    QVStringRef m_pattern = nullptr;
    QVStringRef m_replacement = nullptr;
};

bool SameNativeByte(uint8_t a, uint8_t b, QVStringCompareOption options)
{
    if (options == kQVStringCompareCaseless || options == kQVStringCompareCaselessNormalized)
        return kQVNativeLowercaseTable[a] == kQVNativeLowercaseTable[b];
    return a == b;
}

bool FindAndReplaceNative(QVString* string, const QVString* pattern, const QVString* replacement,
    QVStringCompareOption options)
{
    if (pattern->length == 1 && replacement->length == 1) {
        uint8_t from = static_cast<uint8_t>(pattern->native[0]);
        for (uint32_t i = 0; i < string->length; ++i) {
            if (SameNativeByte(static_cast<uint8_t>(string->native[i]), from, options))
                string->native[i] = replacement->native[0];
        }
        SetFlagsAfterNativeEdit(string);
        return true;
    }
    GrowingBuffer result(1);
    uint32_t position = 0;
    uint32_t found;
    while (position < string->length
        && QVStringFirstIndexOfStringInRange(string, const_cast<QVString*>(pattern),
            QVRangeMake(position, 0xFFFFFFFF), options, &found)) {
        if (!result.Append(string->native + position, found - position)
            || !result.Append(replacement->native, replacement->length))
            return false;
        position = found + pattern->length;
    }
    if (!result.Append(string->native + position, string->length - position)) return false;
    result.MoveInto(string);
    SetFlagsAfterNativeEdit(string);
    return true;
}

bool FindAndReplaceUnicode(
    QVString* string, QVString* pattern, const QVString* replacement, QVStringCompareOption options)
{
    if (!QVStringMakeUnicode(string)) return false;
    if (string->length == 0) return true;
    bool replacement_unicode = IsUnicode(replacement);
    GrowingBuffer result(sizeof(QVChar));
    uint32_t position = 0;
    QVRange match;
    while (position < string->length
        && QVStringFind(string, QVRangeMake(position, 0xFFFFFFFF), pattern, options, &match)) {
        if (!result.Append(string->chars + position, match.offset - position)) return false;
        bool appended = replacement_unicode
            ? result.Append(replacement->chars, replacement->length)
            : result.AppendMapped(replacement->native, replacement->length);
        if (!appended) return false;
        position = match.offset + match.length;
        if (match.length == 0) {
            // Never loop on an empty match: keep the unit and move on.
            if (!result.Append(string->chars + position, 1)) return false;
            position += 1;
        }
    }
    if (position < string->length
        && !result.Append(string->chars + position, string->length - position))
        return false;
    bool nativeable = (string->header.flags & kQVStringFlagNativeable) != 0
        && (!replacement_unicode || (replacement->header.flags & kQVStringFlagNativeable) != 0);
    result.MoveInto(string);
    QVStringClearFlags(string, kQVStringFlagsEdited);
    if (nativeable)
        QVStringSetFlags(string, kQVStringFlagsKnown);
    else
        QVStringClearFlags(string, kQVStringFlagsKnown);
    return true;
}

} // namespace

bool QVStringFindAndReplace(
    QVStringRef string, QVStringRef pattern, QVStringRef replacement, QVStringCompareOption options)
{
    if (!QVStringResolveIndirect(string)) return false;
    if (string->length == 0) return true;
    EditOperands operands;
    if (!operands.Take(pattern, replacement)) return false;
    QVString* from = QVStringResolve(operands.pattern());
    QVString* to = QVStringResolve(operands.replacement());
    if (from->length == 0) return true;
    if (!IsUnicode(string) && !IsUnicode(from) && !IsUnicode(to))
        return FindAndReplaceNative(string, from, to, options);
    if (!IsUnicode(string) && IsUnicode(from) && QVStringCantBeEqualToNative(from, options))
        return true;
    return FindAndReplaceUnicode(string, from, to, options);
}

bool QVStringFindAndReplaceChar(
    QVStringRef string, QVCodepoint pattern, QVCodepoint replacement, QVStringCompareOption options)
{
    if (pattern <= 0xFFFF && replacement <= 0xFFFF && options == kQVStringCompareExact) {
        if (!QVStringResolveIndirect(string)) return false;
        QVChar from = static_cast<QVChar>(pattern);
        QVChar to = static_cast<QVChar>(replacement);
        if (IsUnicode(string)) {
            bool was_nativeable = (string->header.flags & kQVStringFlagNativeable) != 0;
            for (uint32_t i = 0; i < string->length; ++i) {
                if (string->chars[i] == from) string->chars[i] = to;
            }
            SetFlagsAfterUnicodeEdit(string, was_nativeable, UnitsMapToNative(&to, 1));
            return true;
        }
        QVNativeChar native_from;
        QVNativeChar native_to;
        if (QVUnicodeCharMapToNative(from, &native_from)
            && QVUnicodeCharMapToNative(to, &native_to)) {
            for (uint32_t i = 0; i < string->length; ++i) {
                if (string->native[i] == native_from) string->native[i] = native_to;
            }
            SetFlagsAfterNativeEdit(string);
            return true;
        }
    }
    QVStringRef strings[2] = { nullptr, nullptr };
    bool done = true;
    QVCodepoint codepoints[2] = { pattern, replacement };
    for (int i = 0; i < 2 && done; ++i)
        done = QVStringCreateMutable(2, &strings[i])
            && InsertCodepoint(strings[i], 0, codepoints[i]);
    done = done && QVStringFindAndReplace(string, strings[0], strings[1], options);
    QVValueRelease(strings[0]);
    QVValueRelease(strings[1]);
    return done;
}

// ---------------------------------------------------------------------------
// Case changes

namespace {

enum class CaseChange { Lowercase, Uppercase };

bool MapUnicode(QVString* string,
    bool (*map)(QVLocaleRef, const QVChar*, uint32_t, QVChar**, uint32_t*), QVLocaleRef locale)
{
    QVChar* mapped;
    uint32_t count;
    if (!map(locale, string->chars, string->length, &mapped, &count)) return false;
    void* buffer = nullptr;
    bool copied = count <= kQVStringMaximumLength
        ? QVMemoryAllocateCopy(mapped, size_t { count } * sizeof(QVChar), &buffer)
        : QVErrorThrowOutOfMemory();
    QVMemoryDeleteArray(mapped);
    if (!copied) return false;
    // Room for the terminator.
    void* terminated;
    if (!QVMemoryReallocate(buffer, (size_t { count } + 1) * sizeof(QVChar), &terminated)) {
        QVMemoryDeallocate(buffer);
        return false;
    }
    QVChar* units = static_cast<QVChar*>(terminated);
    units[count] = 0;
    QVMemoryDeallocate(string->buffer);
    string->chars = units;
    string->length = count;
    string->capacity = count;
    QVStringClearFlags(string, kQVStringFlagsEdited | kQVStringFlagsKnown);
    return true;
}

bool FoldUnicode(
    QVLocaleRef, const QVChar* units, uint32_t count, QVChar** r_units, uint32_t* r_count)
{
    return QVUnicodeFold(units, count, r_units, r_count);
}

void MapNative(QVString* string, const uint8_t* table)
{
    for (uint32_t i = 0; i < string->length; ++i)
        string->native[i]
            = static_cast<QVNativeChar>(table[static_cast<uint8_t>(string->native[i])]);
    SetFlagsAfterNativeEdit(string);
}

bool ChangeCase(QVString* string, CaseChange change, QVLocaleRef locale)
{
    if (!QVStringResolveIndirect(string)) return false;
    // Native text changes case through the native tables alone (the locale
    // is not consulted, and a character whose other case is not native
    // stays itself); UTF-16 text takes the locale's full mapping.
    if (!IsUnicode(string)) {
        MapNative(string,
            change == CaseChange::Uppercase ? kQVNativeUppercaseTable : kQVNativeLowercaseTable);
        return true;
    }
    return MapUnicode(
        string, change == CaseChange::Uppercase ? QVUnicodeUppercase : QVUnicodeLowercase, locale);
}

} // namespace

bool QVStringFold(QVStringRef string, QVStringCompareOption options)
{
    if (options != kQVStringCompareCaseless && options != kQVStringCompareCaselessNormalized)
        return true;
    if (!QVStringResolveIndirect(string)) return false;
    if (!IsUnicode(string)) {
        MapNative(string, kQVNativeLowercaseTable);
        return true;
    }
    return MapUnicode(string, FoldUnicode, nullptr);
}

bool QVStringLowercase(QVStringRef string, QVLocaleRef locale)
{
    return ChangeCase(string, CaseChange::Lowercase, locale);
}

bool QVStringUppercase(QVStringRef string, QVLocaleRef locale)
{
    return ChangeCase(string, CaseChange::Uppercase, locale);
}
