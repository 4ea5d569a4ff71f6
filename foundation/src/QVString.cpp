// String values: creation from characters, the constant strings, copying with
// the copy-on-write scheme of mutable strings, character access, conversion of
// the storage form and the value-core callbacks of type code 4.

#include "QVStringInternal.h"

#include "QVBidi.h"
#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVUnicode.h"

#include <oleauto.h>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>

// Builds, copies and converts string values held as native bytes or UTF-16 units, with a flag
// telling which form the shared buffer field has. A mutable string is either direct, with its own
// buffer, or indirect, pointing at an immutable target; copying a direct one moves its buffer into
// such a target, and QVStringResolveIndirect gives it a buffer again before its storage is used in
// place. Creation from units tries native storage first and falls back to UTF-16. Flags also cache
// facts about UTF-16 text, so code that changes the text or its form has to update them.
// QVStringInitialize must run first, as many paths return the shared empty string it creates.
QVStringRef kQVEmptyString = nullptr;
QVStringRef kQVTrueString = nullptr;
QVStringRef kQVFalseString = nullptr;
QVStringRef kQVMixedString = nullptr;
QVStringRef kQVCommaString = nullptr;
QVStringRef kQVLineEndString = nullptr;
QVStringRef kQVTabString = nullptr;
QVStringRef kQVNulString = nullptr;

namespace {

// Bytes per stored unit. It looks at the flags of the very string passed in, so an indirect string
// has to be resolved first.
size_t UnitSize(const QVString* string)
{
    return (string->header.flags & kQVStringFlagUnicode) != 0 ? sizeof(QVChar) : 1;
}

bool AllocateBlock(QVString** r_string)
{
    QVValueRef value;
    // The block must come back with a null buffer and zero capacity: callers release it when their
    // buffer allocation fails, and StringDestroy then passes the buffer field on to be freed.
    if (!QVValueAllocate(kQVValueTypeCodeString, sizeof(QVString), &value)) return false;
    *r_string = static_cast<QVString*>(value);
    return true;
}

// A new immutable native string holding a copy of the bytes (count may be 0).
// A new string block with a native buffer of count + 1 bytes, not yet filled.
bool AllocateNative(uint32_t count, QVString** r_string)
{
    QVString* string;
    if (!AllocateBlock(&string)) return false;
    void* buffer;
    // The extra byte is for the terminator. Adding it in size_t keeps a count of 0xFFFFFFFF from
    // wrapping to 0 where size_t is 64 bits wide.
    if (!QVMemoryAllocate(size_t { count } + 1, &buffer)) {
        QVValueRelease(string);
        return false;
    }
    string->native = static_cast<char*>(buffer);
    string->length = count;
    *r_string = string;
    return true;
}

// Copies the bytes and terminates them. A count of 0 gives a new empty string and not the shared
// one, which lets QVStringInitialize create kQVEmptyString itself this way.
bool CreateNativeCopy(const char* bytes, uint32_t count, QVStringRef* r_string)
{
    QVString* string;
    if (!AllocateNative(count, &string)) return false;
    if (count != 0) std::memcpy(string->native, bytes, count);
    string->native[count] = 0;
    *r_string = string;
    return true;
}

// Whether a unit stands for the native byte of the same value: ASCII and
// Latin-1 apart from the 0x80-0x9F block.
inline bool MapsToSameByte(QVChar unit)
{
    // One unsigned comparison excludes 0x80-0x9F: 0x85 - 0x80 = 5 is below 0x20 and fails, 0xA0
    // gives 0x20 and passes, and 0x41 wraps to a huge value and passes. The non-short-circuit &
    // avoids a branch.
    return (unit <= 0xFF) & (static_cast<uint32_t>(unit) - 0x80u >= 0x20u);
}

// Narrows a block of 64 units into bytes and returns the mask of the units
// that do not stand for the byte of the same value.
uint64_t NarrowBlock(const QVChar* units, char* r_bytes)
{
#ifdef __SSE2__
    // Eight units at a time: above 0xFF, or in 0x80-0x9F, is "other".
    const __m128i latin1_top = _mm_set1_epi16(0xFF);
    // Yields all ones in each lane that needs a table lookup. Masking with 0xFFE0 leaves 0x80
    // exactly for 0x80-0x9F, and the saturating subtraction of 0xFF leaves 0 exactly for units up
    // to 0xFF; the second result is inverted before the two are joined.
    auto other_lanes = [latin1_top](__m128i lanes) {
        __m128i in_block = _mm_cmpeq_epi16(
            _mm_and_si128(lanes, _mm_set1_epi16(short(0xFFE0))), _mm_set1_epi16(0x80));
        __m128i within_latin1
            = _mm_cmpeq_epi16(_mm_subs_epu16(lanes, latin1_top), _mm_setzero_si128());
        return _mm_or_si128(in_block, _mm_xor_si128(within_latin1, _mm_set1_epi16(-1)));
    };
    uint64_t others = 0;
    for (uint32_t i = 0; i < 64; i += 16) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
        // The units are cut to their low byte before packing, because the pack saturates: 0x0141
        // would otherwise become 0xFF and not 0x41. Bytes of units flagged as "other" are
        // provisional and get overwritten by the caller.
        __m128i bytes
            = _mm_packus_epi16(_mm_and_si128(low, latin1_top), _mm_and_si128(high, latin1_top));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r_bytes + i), bytes);
        __m128i other = _mm_packs_epi16(other_lanes(low), other_lanes(high));
        // Each group of 16 units gives 16 mask bits, moved to bits i to i + 15. The widening to 64
        // bits must come before the shift, which reaches 48.
        others |= uint64_t { static_cast<uint32_t>(_mm_movemask_epi8(other)) } << i;
    }
    return others;
#else
    uint64_t others = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        r_bytes[i] = static_cast<char>(units[i]);
        // Same result as the vector path: the low byte is stored for every unit and bit i is set
        // for those that need a lookup.
        others |= uint64_t { !MapsToSameByte(units[i]) } << i;
    }
    return others;
#endif
}

// Maps units to native bytes until one has none; returns how many mapped.
uint32_t MapUnitsToNative(const QVChar* units, uint32_t count, char* r_bytes)
{
    uint32_t start = 0;
    // Whole blocks are narrowed at once, and only flagged units are looked up one by one. Clearing
    // the lowest set bit visits them in ascending order, so the index returned is that of the
    // first unit without a native byte. Flagged unit 70 shows up in the second block as bit 6, and
    // 64 + 6 = 70.
    for (; count - start >= 64; start += 64) {
        for (uint64_t others = NarrowBlock(units + start, r_bytes + start); others != 0;
             others &= others - 1) {
            uint32_t i = start + static_cast<uint32_t>(__builtin_ctzll(others));
            if (!QVUnicodeCharMapToNative(units[i], &r_bytes[i])) return i;
        }
    }
    // The rest, fewer than 64 units, is handled singly so that NarrowBlock never reads past the
    // end.
    for (uint32_t i = start; i < count; ++i) {
        if (MapsToSameByte(units[i]))
            r_bytes[i] = static_cast<char>(units[i]);
        else if (!QVUnicodeCharMapToNative(units[i], &r_bytes[i]))
            return i;
    }
    return count;
}

// A new immutable string of UTF-16 units, stored natively when they allow it.
bool CreateFromUnits(const QVChar* units, uint32_t count, QVStringRef* r_string)
{
    if (count == 0) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    QVString* string;
    if (!AllocateNative(count, &string)) return false;
    // Native storage is tried straight into the new string's buffer, which saves a separate pass
    // to decide the form. Any result below count means that some unit has no native byte.
    uint32_t index = MapUnitsToNative(units, count, string->native);
    if (index == count) {
        string->native[count] = 0;
        *r_string = string;
        return true;
    }

    // The native attempt is thrown away. The pointer has to be cleared before the next allocation,
    // since releasing the string on failure would otherwise free the same buffer twice.
    QVMemoryDeallocate(string->buffer);
    string->buffer = nullptr;
    void* buffer;
    if (!QVMemoryAllocate((size_t { count } + 1) * sizeof(QVChar), &buffer)) {
        QVValueRelease(string);
        return false;
    }
    string->chars = static_cast<QVChar*>(buffer);
    std::memcpy(string->chars, units, size_t { count } * sizeof(QVChar));
    string->chars[count] = 0;
    // Only the storage form is recorded; the other facts are left for QVStringAnalyze to find when
    // asked.
    QVStringSetFlags(string, kQVStringFlagUnicode);
    *r_string = string;
    return true;
}

uint32_t WStringLength(const QVChar* wstring)
{
    uint32_t length = 0;
    // Needs a non-null pointer to zero-terminated units; the terminator is not counted.
    while (wstring[length] != 0)
        length += 1;
    return length;
}

// The UTF-16 and nativeable facts that an immutable string taking over a
// mutable string's buffer inherits.
uint32_t StorageFacts(const QVString* source)
{
    uint32_t flags = source->header.flags;
    // Native storage has no facts to pass on, because the queries answer for it from the form
    // alone.
    if ((flags & kQVStringFlagUnicode) == 0) return 0;
    return kQVStringFlagUnicode | (flags & kQVStringFlagNativeable);
}

// Makes a direct mutable string indirect to an immutable string that takes
// over its buffer; the result is that target, with one reference for the
// caller besides the one the mutable string holds.
bool CopyMutable(QVString* string, QVStringRef* r_copy)
{
    QVString* target;
    // An empty string needs no block of its own: the shared constant becomes the target and the
    // old buffer is freed.
    if (string->length == 0) {
        target = QVValueRetain(kQVEmptyString);
        QVMemoryDeallocate(string->buffer);
    } else {
        // The buffer is trimmed first because the target keeps capacity 0, which stands for a
        // buffer of exactly length + 1 units. If either step fails, the string is still direct and
        // keeps its text.
        if (!QVStringShrinkToFit(string) || !AllocateBlock(&target)) return false;
        target->length = string->length;
        target->buffer = string->buffer;
        QVStringSetFlags(target, StorageFacts(string));
    }
    // The buffer now belongs to the target, so the mutable string has to let go of it; otherwise
    // both would free it. The low eight flag bits are replaced because they described storage this
    // string no longer has.
    string->buffer = nullptr;
    string->capacity = 0;
    QVStringClearFlags(string, 0xFF);
    QVStringSetFlags(string, kQVStringFlagMutable | kQVStringFlagIndirect);
    string->target = target;
    *r_copy = QVValueRetain(target);
    return true;
}

bool CreateMutableWithStorage(uint32_t capacity_hint, bool unicode, QVStringRef* r_string)
{
    if (capacity_hint > kQVStringMaximumLength) return QVErrorThrowOutOfMemory();
    // The rounded size includes the terminator, so the capacity stored below is one less than the
    // units allocated.
    uint32_t units = QVStringRoundedBufferUnits(capacity_hint);
    QVString* string;
    if (!AllocateBlock(&string)) return false;
    void* buffer;
    if (!QVMemoryAllocate(size_t { units } * (unicode ? sizeof(QVChar) : 1), &buffer)) {
        QVValueRelease(string);
        return false;
    }
    string->buffer = buffer;
    string->capacity = units - 1;
    if (unicode) {
        string->chars[0] = 0;
        QVStringSetFlags(string, kQVStringFlagMutable | kQVStringFlagUnicode);
    } else {
        string->native[0] = 0;
        // Empty native text already meets all the known facts, so they are set at once; UTF-16
        // storage starts without them.
        QVStringSetFlags(string, kQVStringFlagMutable | kQVStringFlagsKnown);
    }
    *r_string = string;
    return true;
}

// Replaces the (direct) string's buffer by a new one of the given length and
// storage form, already filled in by the caller.
void AdoptBuffer(QVString* string, void* buffer, uint32_t length, bool unicode)
{
    QVMemoryDeallocate(string->buffer);
    string->buffer = buffer;
    string->length = length;
    // Only mutable strings record room for edits. For an immutable one the capacity is 0, which
    // makes QVStringShrinkToFit leave the exact buffer alone.
    string->capacity = (string->header.flags & kQVStringFlagMutable) != 0 ? length : 0;
    if (unicode)
        QVStringSetFlags(string, kQVStringFlagUnicode);
    else
        QVStringClearFlags(string, kQVStringFlagUnicode);
}

// The stored code point starting at index of a UTF-16 buffer of the length.
QVCodepoint CodepointAt(const QVChar* units, uint32_t length, uint32_t index)
{
    QVChar unit = units[index];
    // Two units form one code point only when a high surrogate is followed by a low one inside the
    // length: 0xD83D 0xDE00 gives 0x1F600. A lone surrogate is returned as its own value.
    if (QVIsHighSurrogate(unit) && index + 1 < length && QVIsLowSurrogate(units[index + 1]))
        return QVCodepointFromSurrogates(unit, units[index + 1]);
    return unit;
}

// The end of the character (grapheme cluster) that starts at index.
uint32_t CharacterEnd(const QVChar* units, uint32_t length, uint32_t index)
{
    QVCodepoint previous = CodepointAt(units, length, index);
    // Code points above 0xFFFF take two units. The loop then extends the cluster until a break
    // lies between two neighbouring code points, so "e" followed by U+0301 ends at index + 2. The
    // result is always beyond index, which lets callers loop on it.
    uint32_t end = index + (previous > 0xFFFF ? 2 : 1);
    while (end < length) {
        QVCodepoint next = CodepointAt(units, length, end);
        if (QVUnicodeIsGraphemeBreak(previous, next)) break;
        previous = next;
        end += next > 0xFFFF ? 2 : 1;
    }
    return end;
}

// Value-core callbacks.
void StringDestroy(QVValueRef value)
{
    QVString* string = static_cast<QVString*>(value);
    // An indirect string owns a reference to its target and no buffer; a direct one owns its
    // buffer.
    if (QVStringIsIndirect(string))
        QVValueRelease(string->target);
    else
        QVMemoryDeallocate(string->buffer);
}

bool StringCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    QVStringRef copy;
    QVStringRef string = static_cast<QVStringRef>(value);
    // On failure r_copy stays unset and, in the release case, the caller still holds its
    // reference.
    if (!(release ? QVStringCopyAndRelease(string, &copy) : QVStringCopy(string, &copy)))
        return false;
    *r_copy = copy;
    return true;
}

bool StringEqual(QVValueRef value, QVValueRef other)
{
    // StringHash uses the same exact comparison mode, which keeps equality and hash consistent.
    return QVStringIsEqualTo(
        static_cast<QVStringRef>(value), static_cast<QVStringRef>(other), kQVStringCompareExact);
}

uint32_t StringHash(QVValueRef value)
{
    return QVStringHash(static_cast<QVStringRef>(value), kQVStringCompareExact);
}

bool StringDescribe(QVValueRef value, QVStringRef* r_description)
{
    return QVStringFormat(r_description, "\"%@\"", value);
}

constexpr QVValueTypeOperations kStringOperations = {
    StringDestroy,
    StringCopy,
    StringEqual,
    StringHash,
    StringDescribe,
};

// One row for each shared string: the global to fill, its bytes, and an explicit count, needed
// because kQVNulString contains a zero byte that a length scan would stop at.
struct ConstantString {
    QVStringRef* global;
    const char* bytes;
    uint32_t count;
};

const ConstantString kConstantStrings[] = {
    { &kQVEmptyString, "", 0 },
    { &kQVTrueString, "true", 4 },
    { &kQVFalseString, "false", 5 },
    { &kQVMixedString, "mixed", 5 },
    { &kQVCommaString, ",", 1 },
    { &kQVLineEndString, "\n", 1 },
    { &kQVTabString, "\t", 1 },
    { &kQVNulString, "\0", 1 },
};

} // namespace

bool QVStringInitialize()
{
    // The operations are registered before the first string is made, so a string released on a
    // failure path already has its destroy callback.
    QVValueSetTypeOperations(kQVValueTypeCodeString, &kStringOperations);
    for (const ConstantString& constant : kConstantStrings) {
        if (!CreateNativeCopy(constant.bytes, constant.count, constant.global)) return false;
    }
    return true;
}

void QVStringFinalize()
{
    for (const ConstantString& constant : kConstantStrings) {
        // Drops the reference taken at initialisation. Clearing the global keeps later code from
        // picking up a string that may be gone.
        QVValueRelease(*constant.global);
        *constant.global = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Storage operations

void QVStringAnalyze(QVString* string)
{
    // Facts are recorded on the string that holds the text, so all indirect strings sharing a
    // target benefit from one scan.
    string = QVStringResolve(string);
    uint32_t flags = string->header.flags;
    // Native storage needs no scan, and text already analysed or marked nativeable keeps the flags
    // it has.
    if ((flags & kQVStringFlagUnicode) == 0 || (flags & kQVStringFlagAnalysed) != 0
        || (flags & kQVStringFlagNativeable) != 0)
        return;
    const QVChar* units = string->chars;
    uint32_t length = string->length;
    for (uint32_t index = 0; index < length; ++index) {
        QVChar unit = units[index];
        // Reading one past the last unit is within the buffer because every buffer ends in a zero
        // unit, so the last unit is tested against the terminator.
        QVChar next = units[index + 1]; // the terminator after the last unit
        // A surrogate pair rules out all the known facts, so the scan can stop at the first one.
        if (QVIsHighSurrogate(unit) && QVIsLowSurrogate(next)) {
            QVStringClearFlags(string, kQVStringFlagsKnown);
            QVStringSetFlags(string, kQVStringFlagAnalysed);
            return;
        }
        // A unit that joins with the next makes a character of several units. Text like that
        // cannot be reversed or narrowed unit by unit, so the trivial and nativeable flags go.
        if (!QVUnicodeIsGraphemeBreak(unit, next)) {
            QVStringClearFlags(string, kQVStringFlagTrivial | kQVStringFlagNativeable);
            QVStringSetFlags(string, kQVStringFlagAnalysed);
            return;
        }
        QVNativeChar ignored;
        // A unit without a native byte ends the scan with only the analysed mark added; the
        // remaining facts are left as they were.
        if (!QVUnicodeCharMapToNative(unit, &ignored)) {
            QVStringSetFlags(string, kQVStringFlagAnalysed);
            return;
        }
    }
    QVStringSetFlags(string, kQVStringFlagsKnown | kQVStringFlagAnalysed);
}

bool QVStringResolveIndirect(QVString* string)
{
    if (!QVStringIsIndirect(string)) return true;
    // Gives an indirect string a buffer of its own. If this string is the target's only holder the
    // buffer is moved, otherwise the text is duplicated.
    QVString* target = string->target;
    // An interned target stays whole: the uniquing table finds it again by
    // the hash of its text when it is destroyed.
    if (target->header.references == 1 && !QVValueIsInterned(target)) {
        string->length = target->length;
        string->buffer = target->buffer;
        string->capacity = target->capacity;
        // The cached number stays with the immutable target it belongs to.
        QVStringSetFlags(string, QVStringFlags(target) & ~kQVStringFlagHasNumber);
        // The buffer has changed hands, so the target must not free it when the release below
        // destroys it.
        target->buffer = nullptr;
        target->length = 0;
        QVValueRelease(target);
    } else {
        void* buffer;
        // The copy includes the terminator: for native "abc" it takes 4 bytes and the capacity
        // becomes 3. When it fails the string is still indirect and its target untouched.
        if (!QVMemoryAllocateCopy(
                target->buffer, (size_t { target->length } + 1) * UnitSize(target), &buffer))
            return false;
        string->length = target->length;
        string->buffer = buffer;
        string->capacity = target->length;
        // The target may lack the nativeable flag, so only its recorded facts carry over; native
        // text gets the known facts outright.
        QVStringSetFlags(string, StorageFacts(target));
        if ((target->header.flags & kQVStringFlagUnicode) == 0)
            QVStringSetFlags(string, kQVStringFlagsKnown);
        QVValueRelease(target);
    }
    // Cleared last, when length, buffer and flags already describe direct storage.
    QVStringClearFlags(string, kQVStringFlagIndirect);
    return true;
}

bool QVStringShrinkToFit(QVString* string)
{
    // Capacity 0 marks a buffer that is already exact. Otherwise it is cut to length + 1 units:
    // native text of length 5 and capacity 15 goes from 16 bytes to 6. The string must be direct.
    if (string->capacity == 0) return true;
    void* buffer;
    if (!QVMemoryReallocate(
            string->buffer, (size_t { string->length } + 1) * UnitSize(string), &buffer))
        return false;
    string->buffer = buffer;
    string->capacity = 0;
    return true;
}

bool QVStringMakeUnicode(QVString* string)
{
    if (!QVStringResolveIndirect(string)) return false;
    if ((string->header.flags & kQVStringFlagUnicode) != 0) return true;
    // Room reserved for edits survives the change of form, so the capacity field can stay as it
    // is. With capacity 0 the length decides.
    uint32_t units = (string->capacity != 0 ? string->capacity : string->length) + 1;
    void* buffer;
    if (!QVMemoryAllocate(size_t { units } * sizeof(QVChar), &buffer)) return false;
    QVChar* chars = static_cast<QVChar*>(buffer);
    // One extra character is converted so that the terminator comes along.
    QVUnicodeCharsMapFromNative(string->native, string->length + 1, chars);
    // The string changes form in place, even when immutable, so a byte pointer obtained from it
    // earlier is no longer valid after this.
    QVMemoryDeallocate(string->buffer);
    string->chars = chars;
    // The old flags go first; text that came from native bytes then meets all the known facts.
    QVStringClearFlags(string, kQVStringFlagsEdited);
    QVStringSetFlags(string, kQVStringFlagUnicode | kQVStringFlagsKnown);
    return true;
}

bool QVStringMakeNative(QVString* string)
{
    // Native storage returns at once, and an indirect string with a native target stays indirect.
    // Callers that need the string's own buffer have to resolve it themselves.
    if (!QVStringIsUnicodeStorage(string)) return true;
    if (!QVStringResolveIndirect(string)) return false;
    uint32_t length = string->length;
    void* buffer;
    if (!QVMemoryAllocate(size_t { length } + 1, &buffer)) return false;
    char* native = static_cast<char*>(buffer);
    // If every unit has a native byte the text does not change, and even a shared or interned
    // string may be converted.
    if (MapUnitsToNative(string->chars, length, native) < length) {
        // Replacing characters changes the text, which only the string's sole
        // holder may see happen: a shared or interned string (whose hash the
        // uniquing table and name table rely on) keeps its text and storage.
        if (QVValueIsInterned(string) || string->header.references > 1) {
            QVMemoryDeallocate(buffer);
            return false;
        }
        // Some unit has no native byte: compose what composes, then give each
        // remaining character (grapheme cluster) one byte, "?" for those that
        // are not one native character.
        QVChar* normalized;
        uint32_t count;
        if (!QVUnicodeNormalize(string->chars, length, &normalized, &count)) {
            QVMemoryDeallocate(buffer);
            return false;
        }
        uint32_t out = 0;
        uint32_t start = 0;
        // One byte is written per character. "e" followed by U+0301 is composed to the single unit
        // U+00E9 and can be looked up as one; a character stored as a surrogate pair spans two
        // units and becomes "?".
        while (start < count) {
            uint32_t end = CharacterEnd(normalized, count, start);
            QVNativeChar byte;
            if (end - start != 1 || !QVUnicodeCharMapToNative(normalized[start], &byte)) byte = '?';
            native[out++] = byte;
            start = end;
        }
        QVMemoryDeleteArray(normalized);
        // The length can shrink here, because several units may have become one byte.
        length = out;
    }
    native[length] = 0;
    // Only now is the old buffer given up; all the failure returns above leave the string's text
    // intact.
    AdoptBuffer(string, native, length, false);
    QVStringClearFlags(string, kQVStringFlagsEdited);
    QVStringSetFlags(string, kQVStringFlagsKnown);
    return true;
}

bool QVStringCreateIndirect(QVString* target, QVStringRef* r_string)
{
    QVString* string;
    if (!AllocateBlock(&string)) return false;
    // The new string shares the target's text and copies it only when QVStringResolveIndirect is
    // called on it.
    QVStringSetFlags(string, kQVStringFlagMutable | kQVStringFlagIndirect);
    string->target = QVValueRetain(target);
    *r_string = string;
    return true;
}

bool QVStringCreateMutableUnicode(uint32_t capacity_hint, QVStringRef* r_string)
{
    return CreateMutableWithStorage(capacity_hint, true, r_string);
}

// ---------------------------------------------------------------------------
// Creation

bool QVStringCreateWithChars(const QVChar* units, uint32_t count, QVStringRef* r_string)
{
    return CreateFromUnits(units, count, r_string);
}

bool QVStringCreateWithCharsAndRelease(QVChar* units, uint32_t count, QVStringRef* r_string)
{
    // The units are freed only after success; on failure they still belong to the caller.
    if (!CreateFromUnits(units, count, r_string)) return false;
    QVMemoryDeallocate(units);
    return true;
}

bool QVStringCreateWithWString(const QVChar* wstring, QVStringRef* r_string)
{
    return CreateFromUnits(wstring, WStringLength(wstring), r_string);
}

bool QVStringCreateWithWStringAndRelease(QVChar* wstring, QVStringRef* r_string)
{
    return QVStringCreateWithCharsAndRelease(wstring, WStringLength(wstring), r_string);
}

bool QVStringCreateWithNativeChars(const QVNativeChar* bytes, uint32_t count, QVStringRef* r_string)
{
    if (bytes == nullptr || count == 0) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    return CreateNativeCopy(bytes, count, r_string);
}

bool QVStringCreateWithNativeCharsAndRelease(
    QVNativeChar* bytes, uint32_t count, QVStringRef* r_string)
{
    // Passing the count as the buffer size says there is no room for a terminator, so the buffer
    // is always enlarged.
    return QVStringCreateWithNativeCharBufferAndRelease(bytes, count, count, r_string);
}

bool QVStringCreateWithNativeCharBufferAndRelease(
    QVNativeChar* bytes, uint32_t count, uint32_t buffer_size, QVStringRef* r_string)
{
    if (count == 0) {
        // The buffer is consumed here too, since the result is the shared empty string.
        QVMemoryDeallocate(bytes);
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    QVString* string;
    // The block is allocated before the caller's buffer is touched, so each failure in this
    // function leaves the bytes valid and still owned by the caller.
    if (!AllocateBlock(&string)) return false;
    // Makes room for the terminator: 5 bytes in a buffer of 5 are reallocated to 6, giving
    // capacity 5. A buffer of 16 is taken as it is with capacity 15, and QVStringShrinkToFit can
    // trim it later.
    if (buffer_size < size_t { count } + 1) {
        void* buffer;
        if (!QVMemoryReallocate(bytes, size_t { count } + 1, &buffer)) {
            QVValueRelease(string);
            return false;
        }
        bytes = static_cast<QVNativeChar*>(buffer);
        buffer_size = count + 1;
    }
    bytes[count] = 0;
    string->native = bytes;
    string->length = count;
    string->capacity = buffer_size - 1;
    *r_string = string;
    return true;
}

bool QVStringCreateWithCString(const char* cstring, QVStringRef* r_string)
{
    if (cstring == nullptr) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    size_t length = std::strlen(cstring);
    // Checked in size_t, before the length is narrowed to 32 bits.
    if (length > kQVStringMaximumLength) return QVErrorThrowOutOfMemory();
    return QVStringCreateWithNativeChars(cstring, static_cast<uint32_t>(length), r_string);
}

bool QVStringCreateWithCStringAndRelease(char* cstring, QVStringRef* r_string)
{
    if (!QVStringCreateWithCString(cstring, r_string)) return false;
    QVMemoryDeallocate(cstring);
    return true;
}

bool QVStringCreateWithPascalString(const uint8_t* pstring, QVStringRef* r_string)
{
    if (pstring[0] != 0) return false;
    *r_string = QVValueRetain(kQVEmptyString);
    return true;
}

bool QVStringCreateWithBSTR(const QVChar* bstr, QVStringRef* r_string)
{
    // The length comes from the BSTR's prefix and not from a terminator, so embedded zeros are
    // kept. A null BSTR has length 0 and gives the empty string.
    UINT count = SysStringLen(reinterpret_cast<BSTR>(const_cast<QVChar*>(bstr)));
    return CreateFromUnits(bstr, count, r_string);
}

bool QVStringCreateWithDataAsLatin1(QVDataRef data, QVStringRef* r_string)
{
    uint32_t count = QVDataGetLength(data);
    if (count == 0) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    if (count > kQVStringMaximumLength) return QVErrorThrowOutOfMemory();
    QVString* string;
    if (!AllocateBlock(&string)) return false;
    void* buffer;
    if (!QVMemoryAllocate((size_t { count } + 1) * sizeof(QVChar), &buffer)) {
        QVValueRelease(string);
        return false;
    }
    const uint8_t* bytes = QVDataGetBytePtr(data);
    string->chars = static_cast<QVChar*>(buffer);
    // Each byte becomes the unit of the same value, so 0x85 turns into U+0085 and is not looked up
    // in the native set. The result stays in UTF-16 storage even when native bytes would do.
    for (uint32_t i = 0; i < count; ++i)
        string->chars[i] = bytes[i];
    string->chars[count] = 0;
    string->length = count;
    QVStringSetFlags(string, kQVStringFlagUnicode);
    *r_string = string;
    return true;
}

bool QVStringCreateMutable(uint32_t capacity_hint, QVStringRef* r_string)
{
    return CreateMutableWithStorage(capacity_hint, false, r_string);
}

QVStringRef QVSTR(const char* cstring)
{
    // A constant that exists already is found through a string on the stack
    // that borrows the C string, so asking for it again needs no memory.
    size_t length = cstring != nullptr ? std::strlen(cstring) : 0;
    // The empty string is left out and takes the ordinary creation path below.
    if (length != 0 && length <= kQVStringMaximumLength) {
        // The probe is set up as an immutable native string with one reference. It lives on the
        // stack and borrows its text, so it must never be released or kept.
        QVString probe {};
        probe.header.references = 1;
        probe.header.flags = kQVValueTypeCodeString << kQVValueTypeCodeShift;
        probe.length = uint32_t(length);
        probe.native = const_cast<char*>(cstring);
        if (QVValueRef found = QVValueUniqueTableLookup(&probe))
            return static_cast<QVStringRef>(QVValueKeepConstant(QVValueRetain(found)));
    }
    QVStringRef string;
    // Both failures return null, so callers have to allow for that result.
    if (!QVStringCreateWithCString(cstring, &string)) return nullptr;
    // Interning consumes the string even when it fails.
    QVValueRef unique;
    if (!QVValueInterAndRelease(string, &unique)) return nullptr;
    // The registry keeps one reference to each constant until finalisation,
    // however often it is asked for.
    return static_cast<QVStringRef>(QVValueKeepConstant(unique));
}

// ---------------------------------------------------------------------------
// Copying

bool QVStringCopy(QVStringRef string, QVStringRef* r_copy)
{
    // Immutable text can be shared, so a copy is one more reference.
    if ((string->header.flags & kQVStringFlagMutable) == 0) {
        *r_copy = QVValueRetain(string);
        return true;
    }
    if (QVStringIsIndirect(string)) {
        *r_copy = QVValueRetain(string->target);
        return true;
    }
    // The first copy of a direct string moves its buffer into a new target. A second copy without
    // an edit in between finds the string indirect and returns that same target.
    return CopyMutable(string, r_copy);
}

bool QVStringCopyAndRelease(QVStringRef string, QVStringRef* r_copy)
{
    if ((string->header.flags & kQVStringFlagMutable) == 0) {
        *r_copy = string;
        return true;
    }
    // The sole holder gives the string up, so it can be made immutable in place without copying
    // any text. Trimming comes first, as it may fail, and the caller then still has an unchanged
    // mutable string.
    if (string->header.references == 1 && !QVStringIsIndirect(string)) {
        if (!QVStringShrinkToFit(string)) return false;
        QVStringClearFlags(string, kQVStringFlagMutable);
        *r_copy = string;
        return true;
    }
    if (!QVStringCopy(string, r_copy)) return false;
    // Released only after the copy exists, so a failure leaves the caller's reference in place.
    QVValueRelease(string);
    return true;
}

bool QVStringMutableCopy(QVStringRef string, QVStringRef* r_copy)
{
    QVStringRef target;
    if (!QVStringCopy(string, &target)) return false;
    // The new string retains the target itself, so the reference from QVStringCopy is dropped
    // whether or not the creation worked. The text is duplicated only when one side is edited.
    bool created = QVStringCreateIndirect(target, r_copy);
    QVValueRelease(target);
    return created;
}

bool QVStringMutableCopyAndRelease(QVStringRef string, QVStringRef* r_copy)
{
    // An interned string is never edited in place: the uniquing table finds it
    // by the hash of its text.
    if (string->header.references == 1 && !QVValueIsInterned(string)) {
        // The sole holder's string becomes mutable where it stands; its capacity is unchanged, and
        // 0 means there is no spare room yet.
        QVStringSetFlags(string, kQVStringFlagMutable);
        // A cached number belongs to immutable text only.
        QVStringClearFlags(string, kQVStringFlagHasNumber);
        *r_copy = string;
        return true;
    }
    if (!QVStringMutableCopy(string, r_copy)) return false;
    QVValueRelease(string);
    return true;
}

bool QVStringCopySubstring(QVStringRef string, QVRange range, QVStringRef* r_copy)
{
    const QVString* source = QVStringResolve(string);
    // A range from the start that runs past the end asks for the whole string, which can be shared
    // and not copied.
    if (range.offset == 0 && range.length > source->length) return QVStringCopy(string, r_copy);
    // From here offset and length lie within the text, so the pointer arithmetic below stays
    // inside the buffer.
    QVRange clamped = QVStringClampRange(string, range);
    if ((source->header.flags & kQVStringFlagUnicode) != 0)
        return CreateFromUnits(source->chars + clamped.offset, clamped.length, r_copy);
    return QVStringCreateWithNativeChars(source->native + clamped.offset, clamped.length, r_copy);
}

bool QVStringCopySubstringAndRelease(QVStringRef string, QVRange range, QVStringRef* r_copy)
{
    if (!QVStringCopySubstring(string, range, r_copy)) return false;
    QVValueRelease(string);
    return true;
}

bool QVStringMutableCopySubstring(QVStringRef string, QVRange range, QVStringRef* r_copy)
{
    const QVString* source = QVStringResolve(string);
    QVRange clamped = QVStringClampRange(string, range);
    bool unicode = (source->header.flags & kQVStringFlagUnicode) != 0;
    QVStringRef copy;
    // The copy keeps the storage form of the source, so the text can be moved as raw bytes. The
    // hint asks for one unit more than the text.
    if (!CreateMutableWithStorage(clamped.length + 1, unicode, &copy)) return false;
    size_t unit_size = UnitSize(source);
    // The offset counts units and has to be scaled: offset 3 in UTF-16 storage begins 6 bytes in.
    std::memcpy(copy->buffer,
        static_cast<const char*>(source->buffer) + size_t { clamped.offset } * unit_size,
        size_t { clamped.length } * unit_size);
    copy->length = clamped.length;
    if (unicode)
        copy->chars[clamped.length] = 0;
    else
        copy->native[clamped.length] = 0;
    *r_copy = copy;
    return true;
}

bool QVStringMutableCopySubstringAndRelease(QVStringRef string, QVRange range, QVStringRef* r_copy)
{
    if (!QVStringMutableCopySubstring(string, range, r_copy)) return false;
    QVValueRelease(string);
    return true;
}

namespace {

// Finishes a working copy made by CopyInForm and QVStringCopyReversed: the
// result is an immutable string with a buffer of exactly its length.
bool FinishWorkingCopy(QVString* copy, QVStringRef* r_copy)
{
    // Consumes the working copy in both outcomes: on failure it is released here, so callers
    // return the result directly.
    if (!QVStringShrinkToFit(copy)) {
        QVValueRelease(copy);
        return false;
    }
    QVStringClearFlags(copy, kQVStringFlagMutable);
    *r_copy = copy;
    return true;
}

// A direct mutable copy of the string that owns its own buffer.
bool CreateWorkingCopy(QVStringRef string, QVString** r_copy)
{
    QVStringRef copy;
    if (!QVStringMutableCopy(string, &copy)) return false;
    // The mutable copy begins as an indirect string; resolving it now gives it a buffer that can
    // be changed without touching the original.
    if (!QVStringResolveIndirect(copy)) {
        QVValueRelease(copy);
        return false;
    }
    *r_copy = copy;
    return true;
}

bool CopyInForm(QVStringRef string, bool unicode, QVStringRef* r_copy)
{
    // Text already in the wanted form needs no conversion, so an ordinary copy is enough.
    if (QVStringIsUnicodeStorage(string) == unicode) return QVStringCopy(string, r_copy);
    QVString* copy;
    if (!CreateWorkingCopy(string, &copy)) return false;
    // The conversion works on a private copy held once, which is what allows QVStringMakeNative to
    // replace characters with "?". The original keeps its text.
    if (!(unicode ? QVStringMakeUnicode(copy) : QVStringMakeNative(copy))) {
        QVValueRelease(copy);
        return false;
    }
    return FinishWorkingCopy(copy, r_copy);
}

} // namespace

bool QVStringCopyReversed(QVStringRef string, QVStringRef* r_copy)
{
    // Text of fewer than two units reads the same both ways.
    if (QVStringLength(string) < 2) return QVStringCopy(string, r_copy);
    QVString* copy;
    if (!CreateWorkingCopy(string, &copy)) return false;
    uint32_t length = copy->length;
    if ((copy->header.flags & kQVStringFlagUnicode) == 0) {
        // In native storage each byte is one character, so plain byte reversal is right.
        std::reverse(copy->native, copy->native + length);
        return FinishWorkingCopy(copy, r_copy);
    }
    QVStringAnalyze(copy);
    // Trivial text has no pairs or combining sequences, so its units can be reversed one by one as
    // well.
    if ((copy->header.flags & kQVStringFlagTrivial) != 0) {
        std::reverse(copy->chars, copy->chars + length);
        return FinishWorkingCopy(copy, r_copy);
    }
    // Move each character (grapheme cluster) as a whole to its mirrored place,
    // so that surrogate pairs and combining sequences stay intact.
    const QVString* source = QVStringResolve(string);
    // Characters are read from the original because the copy's buffer is being overwritten. The
    // original is resolved only after CreateWorkingCopy, which may have turned a direct mutable
    // string into an indirect one.
    const QVChar* units = source->chars;
    uint32_t start = 0;
    while (start < length) {
        uint32_t end = CharacterEnd(units, length, start);
        // A character at start to end moves to length - end. For "e", U+0301, "x" with length 3,
        // the first character covers 0 to 2 and goes to index 1, and "x" covers 2 to 3 and goes to
        // index 0.
        std::memcpy(copy->chars + (length - end), units + start, (end - start) * sizeof(QVChar));
        start = end;
    }
    // The order of neighbouring units has changed, so facts recorded for the old order are
    // dropped.
    QVStringClearFlags(copy, kQVStringFlagsEdited);
    return FinishWorkingCopy(copy, r_copy);
}

bool QVStringNativeCopy(QVStringRef string, QVStringRef* r_copy)
{
    return CopyInForm(string, false, r_copy);
}

bool QVStringUnicodeCopy(QVStringRef string, QVStringRef* r_copy)
{
    return CopyInForm(string, true, r_copy);
}

bool QVStringCreateWithStrings(QVStringRef* r_string, QVStringRef first, QVStringRef second)
{
    return QVStringCreateWithTwoStrings(first, second, false, 0, r_string);
}

bool QVStringCreateWithStringsAndSeparator(
    QVStringRef* r_string, QVChar separator, QVStringRef first, QVStringRef second)
{
    return QVStringCreateWithTwoStrings(first, second, true, separator, r_string);
}

bool QVStringCreateWithTwoStrings(QVStringRef first, QVStringRef second, bool has_separator,
    QVChar separator, QVStringRef* r_string)
{
    const QVString* parts[2] = { QVStringResolve(first), QVStringResolve(second) };
    QVNativeChar native_separator = 0;
    // Without a separator nothing is looked up, and the missing separator counts as one that maps.
    bool separator_maps = !has_separator || QVUnicodeCharMapToNative(separator, &native_separator);
    bool unicode = !separator_maps;
    bool nativeable = separator_maps;
    for (const QVString* part : parts) {
        bool part_unicode = (part->header.flags & kQVStringFlagUnicode) != 0;
        // One UTF-16 part, or a separator without a native byte, forces UTF-16 storage for the
        // whole result.
        unicode = unicode || part_unicode;
        // The result is marked nativeable only if each UTF-16 part already carries that mark. No
        // part is scanned for it, so an unmarked part counts as not nativeable.
        if (part_unicode && (part->header.flags & kQVStringFlagNativeable) == 0) nativeable = false;
    }
    // Summed in 64 bits, as two long strings could exceed 32; lengths 3 and 4 with a separator
    // give 8.
    uint64_t total = uint64_t { parts[0]->length } + parts[1]->length + (has_separator ? 1 : 0);
    if (total > kQVStringMaximumLength) return QVErrorThrowOutOfMemory();
    uint32_t length = static_cast<uint32_t>(total);

    QVString* string;
    if (!AllocateBlock(&string)) return false;
    void* buffer;
    if (!QVMemoryAllocate((size_t { length } + 1) * (unicode ? sizeof(QVChar) : 1), &buffer)) {
        QVValueRelease(string);
        return false;
    }
    string->buffer = buffer;
    string->length = length;
    uint32_t at = 0;
    for (int index = 0; index < 2; ++index) {
        const QVString* part = parts[index];
        // The separator is written between the parts, even when one or both of them are empty.
        if (index == 1 && has_separator) {
            if (unicode)
                string->chars[at] = separator;
            else
                string->native[at] = native_separator;
            at += 1;
        }
        // When the result is native both parts are native too, so bytes can be copied. In a UTF-16
        // result each part is either copied or widened, according to its own form.
        if (!unicode)
            std::memcpy(string->native + at, part->native, part->length);
        else if ((part->header.flags & kQVStringFlagUnicode) != 0)
            std::memcpy(string->chars + at, part->chars, size_t { part->length } * sizeof(QVChar));
        else
            QVUnicodeCharsMapFromNative(part->native, part->length, string->chars + at);
        at += part->length;
    }
    if (unicode) {
        string->chars[length] = 0;
        QVStringSetFlags(string,
            kQVStringFlagUnicode | (nativeable ? uint32_t { kQVStringFlagNativeable } : 0u));
    } else {
        string->native[length] = 0;
    }
    *r_string = string;
    return true;
}

// ---------------------------------------------------------------------------
// Queries

bool QVStringIsMutable(QVStringRef string)
{
    // Looks at the string itself and not at its target, since an indirect string is mutable while
    // its target is not.
    return (string->header.flags & kQVStringFlagMutable) != 0;
}

bool QVStringIsEmpty(QVStringRef string)
{
    // A null string counts as empty, so callers need no check of their own.
    return string == nullptr || QVStringLength(string) == 0;
}

bool QVStringIsNative(QVStringRef string)
{
    return !QVStringIsUnicodeStorage(string);
}

bool QVStringCanBeNative(QVStringRef string)
{
    const QVString* resolved = QVStringResolve(string);
    // Reads the flags without scanning, so false for UTF-16 text can also mean that it has not
    // been analysed. Call QVStringAnalyze first for a settled answer.
    return (resolved->header.flags & kQVStringFlagUnicode) == 0
        || (resolved->header.flags & kQVStringFlagNativeable) != 0;
}

bool QVStringIsBasic(QVStringRef string)
{
    // Analysing first may write flags to the string that holds the text, so this query is not
    // purely a read. Later calls find the answer cached.
    QVStringAnalyze(string);
    const QVString* resolved = QVStringResolve(string);
    return (resolved->header.flags & kQVStringFlagUnicode) == 0
        || (resolved->header.flags & kQVStringFlagBasic) != 0;
}

bool QVStringIsTrivial(QVStringRef string)
{
    QVStringAnalyze(string);
    const QVString* resolved = QVStringResolve(string);
    return (resolved->header.flags & kQVStringFlagUnicode) == 0
        || (resolved->header.flags & kQVStringFlagTrivial) != 0;
}

uint32_t QVStringGetLength(QVStringRef string)
{
    return QVStringLength(string);
}

bool QVStringResolvesLeftToRight(QVStringRef string)
{
    // Text that fits the native set is taken as left to right without a scan; other text is judged
    // by its first strong character.
    if (QVStringCanBeNative(string)) return true;
    return !QVBidiFirstStrongIsRightToLeft(string, 0);
}

// ---------------------------------------------------------------------------
// Character access

QVChar QVStringGetCharAtIndex(QVStringRef string, uint32_t index)
{
    const QVString* resolved = QVStringResolve(string);
    // The index is not checked and must be below the length; it counts stored units, so a
    // surrogate pair takes two of them.
    if ((resolved->header.flags & kQVStringFlagUnicode) != 0) return resolved->chars[index];
    return QVUnicodeCharMapFromNative(resolved->native[index]);
}

QVNativeChar QVStringGetNativeCharAtIndex(QVStringRef string, uint32_t index)
{
    const QVString* resolved = QVStringResolve(string);
    if ((resolved->header.flags & kQVStringFlagUnicode) != 0)
        return QVUnicodeCharMapToNativeLossy(resolved->chars[index]);
    return resolved->native[index];
}

QVCodepoint QVStringGetCodepointAtIndex(QVStringRef string, uint32_t index)
{
    const QVString* resolved = QVStringResolve(string);
    if ((resolved->header.flags & kQVStringFlagUnicode) != 0)
        return CodepointAt(resolved->chars, resolved->length, index);
    return QVUnicodeCharMapFromNative(resolved->native[index]);
}

uint32_t QVStringGetChars(QVStringRef string, uint32_t start, uint32_t count, QVChar* r_units)
{
    // The range is clamped before copying, so the result can be smaller than the count asked for.
    // No terminator is written; callers go by the returned number.
    QVRange range = QVStringClampRange(string, QVRangeMake(start, count));
    const QVString* resolved = QVStringResolve(string);
    if ((resolved->header.flags & kQVStringFlagUnicode) != 0)
        std::memcpy(
            r_units, resolved->chars + range.offset, size_t { range.length } * sizeof(QVChar));
    else
        QVUnicodeCharsMapFromNative(resolved->native + range.offset, range.length, r_units);
    return range.length;
}

uint32_t QVStringGetNativeChars(
    QVStringRef string, uint32_t start, uint32_t count, QVNativeChar* r_bytes)
{
    QVRange range = QVStringClampRange(string, QVRangeMake(start, count));
    const QVString* resolved = QVStringResolve(string);
    if ((resolved->header.flags & kQVStringFlagUnicode) == 0) {
        std::memcpy(r_bytes, resolved->native + range.offset, range.length);
    } else {
        // Converts unit by unit with the lossy mapping, so each unit gives one byte and the
        // returned count matches the range.
        for (uint32_t i = 0; i < range.length; ++i)
            r_bytes[i] = QVUnicodeCharMapToNativeLossy(resolved->chars[range.offset + i]);
    }
    return range.length;
}

const QVChar* QVStringGetCharPtr(QVStringRef string)
{
    // Converts the string itself to UTF-16 if needed. The pointer refers to the string's own
    // buffer and holds only until its storage next changes.
    if (!QVStringMakeUnicode(string)) return nullptr;
    return string->chars;
}

const QVNativeChar* QVStringGetNativeCharPtr(QVStringRef string)
{
    // Resolving must come before the flag test, because an indirect string does not carry its
    // target's UTF-16 flag.
    if (!QVStringResolveIndirect(string)) return nullptr;
    // UTF-16 storage gives null and is not converted; QVStringGetNativeCharPtrAndLength is the
    // call that converts.
    if ((string->header.flags & kQVStringFlagUnicode) != 0) return nullptr;
    return string->native;
}

const QVNativeChar* QVStringGetNativeCharPtrAndLength(QVStringRef string, uint32_t* r_length)
{
    // The explicit resolve is needed because QVStringMakeNative returns early for an indirect
    // string with a native target. Null is returned, and r_length left alone, when a shared or
    // interned string has units without a native byte.
    if (!QVStringResolveIndirect(string) || !QVStringMakeNative(string)) return nullptr;
    *r_length = string->length;
    return string->native;
}

const char* QVStringGetCString(QVStringRef string)
{
    if (string == nullptr) return nullptr;
    // The length is dropped here, so text with embedded zero bytes looks shorter to code that
    // scans for the terminator.
    uint32_t ignored;
    return QVStringGetNativeCharPtrAndLength(string, &ignored);
}

bool QVStringNativize(QVStringRef string)
{
    return QVStringMakeNative(string);
}

// ---------------------------------------------------------------------------
// Numeric value cache

bool QVStringSetNumericValue(QVStringRef string, double number)
{
    QVString* resolved = QVStringResolve(string);
    // An indirect string resolves to its immutable target, which can hold the number. A direct
    // mutable string refuses, because an edit would leave the number describing old text.
    if ((resolved->header.flags & kQVStringFlagMutable) != 0) return false;
    resolved->number = number;
    QVStringSetFlags(resolved, kQVStringFlagHasNumber);
    return true;
}

bool QVStringGetNumericValue(QVStringRef string, double* r_number)
{
    const QVString* resolved = QVStringResolve(string);
    // False means only that no number is cached, not that the text is not numeric; r_number is
    // then left untouched.
    if ((resolved->header.flags & kQVStringFlagHasNumber) == 0) return false;
    *r_number = resolved->number;
    return true;
}
