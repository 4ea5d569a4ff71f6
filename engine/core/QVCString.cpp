// Zero-terminated strings, character ranges, the lenient UTF-8 and UTF-16
// codecs, and intrusive singly linked lists.

#include "QVCString.h"

#include "QVData.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Plain arithmetic on the letters keeps the result independent of the locale: 'A' (65) becomes 'a'
// (97), and bytes outside A to Z pass through unchanged.
char FoldAscii(char character)
{
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character + 32) : character;
}

// Gives the difference of the first unequal folded bytes, taken as unsigned so that bytes from
// 0x80 up sort after ASCII. With stop_at_zero false, both buffers must hold n readable bytes.
int CompareCaselessN(const char* a, const char* b, size_t n, bool stop_at_zero)
{
    for (size_t index = 0; index < n; index++) {
        auto left = static_cast<unsigned char>(FoldAscii(a[index]));
        auto right = static_cast<unsigned char>(FoldAscii(b[index]));
        if (left != right) return left - right;
        // A zero on one side alone has already differed above, so stopping here keeps both reads
        // inside their terminators.
        if (stop_at_zero && left == 0) return 0;
    }
    return 0;
}

// Blocks from here are released with QVUtilCStringFree. They must not be mixed with those from
// NewArray, which go to QVMemoryDeleteArray.
bool AllocateChars(size_t count, char*& r_block)
{
    return QVMemoryAllocate(count, reinterpret_cast<void**>(&r_block));
}

bool NewArray(size_t count, size_t size, void*& r_block)
{
    return QVMemoryNewArray(count, size, &r_block);
}

bool IsContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

// Decodes one character per round and counts output in bytes, two for each unit. The measuring
// pass and the writing pass run the same loop, so a buffer of the measured size fits the result
// exactly.
uint32_t QVUtilUtf8ToUtf16(const char* bytes, uint32_t count, QVChar* r_units, uint32_t capacity)
{
    auto* in = reinterpret_cast<const uint8_t*>(bytes);
    uint32_t written = 0; // in bytes
    uint32_t at = 0;
    while (at < count) {
        uint32_t left = count - at;
        uint8_t lead = in[at];
        uint32_t code = 0;
        uint32_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0 && left >= 2 && IsContinuation(in[at + 1])) {
            code = (uint32_t(lead & 0x1F) << 6) | (in[at + 1] & 0x3F);
            length = 2;
        } else if ((lead & 0xF0) == 0xE0 && left >= 3 && IsContinuation(in[at + 1])
            && IsContinuation(in[at + 2])) {
            // The lead byte gives the top four bits and each continuation byte six more. E2 82 AC
            // gives 0x2000 + 0x80 + 0x2C = 0x20AC.
            code = (uint32_t(lead & 0x0F) << 12) | (uint32_t(in[at + 1] & 0x3F) << 6)
                | (in[at + 2] & 0x3F);
            length = 3;
        } else if ((lead & 0xF8) == 0xF0 && left >= 4 && IsContinuation(in[at + 1])
            && IsContinuation(in[at + 2]) && IsContinuation(in[at + 3])) {
            code = (uint32_t(lead & 0x07) << 18) | (uint32_t(in[at + 1] & 0x3F) << 12)
                | (uint32_t(in[at + 2] & 0x3F) << 6) | (in[at + 3] & 0x3F);
            length = 4;
        } else {
            // Skipping a single byte lets decoding pick up again at the next good lead. In E2 82
            // 41 the first two bytes are dropped and 41 still gives 'A'.
            at += 1; // a stray or broken byte produces nothing
            continue;
        }
        uint32_t needed = code >= 0x10000 ? 4 : 2;
        if (capacity != 0) {
            // Stops before a character that does not fit whole, so a surrogate pair is not cut in
            // half. The returned size then covers just what was written.
            if (written + needed > capacity) break;
            QVChar* out = r_units + written / 2;
            if (code >= 0x10000) {
                // The offset above 0x10000 is split into two ten-bit halves. For 0x1F600 the
                // offset is 0xF600, which gives 0xD83D and 0xDE00.
                out[0] = static_cast<QVChar>(0xD800 + ((code - 0x10000) >> 10));
                out[1] = static_cast<QVChar>(0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                out[0] = static_cast<QVChar>(code);
            }
        }
        written += needed;
        at += length;
    }
    return written;
}

// Here size counts input bytes, not units. The position advances by two or four and does not pass
// size, so the unsigned subtraction in the loop condition cannot wrap. An odd last byte is
// ignored.
uint32_t QVUtilUtf16ToUtf8(const QVChar* units, uint32_t size, char* r_bytes, uint32_t capacity)
{
    uint32_t written = 0;
    uint32_t at = 0; // in bytes
    while (size - at >= 2) {
        uint32_t code = units[at / 2];
        uint32_t consumed = 2;
        // A high surrogate joins the next unit only if that unit is there and is a low surrogate.
        // An unpaired one falls through and is encoded as a three-byte sequence like other units
        // from 0x800 up.
        if (code >= 0xD800 && code <= 0xDBFF && size - at >= 4) {
            uint32_t low = units[at / 2 + 1];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Reverses the split made in QVUtilUtf8ToUtf16: 0xD83D and 0xDE00 give 0x10000 +
                // 0xF400 + 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                consumed = 4;
            }
        }
        // The character is encoded here first, so its length is known before the capacity check
        // and a sequence is written whole or not at all.
        uint8_t encoded[4];
        uint32_t length;
        if (code < 0x80) {
            encoded[0] = static_cast<uint8_t>(code);
            length = 1;
        } else if (code < 0x800) {
            encoded[0] = static_cast<uint8_t>(0xC0 | (code >> 6));
            encoded[1] = static_cast<uint8_t>(0x80 | (code & 0x3F));
            length = 2;
        } else if (code < 0x10000) {
            encoded[0] = static_cast<uint8_t>(0xE0 | (code >> 12));
            encoded[1] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
            encoded[2] = static_cast<uint8_t>(0x80 | (code & 0x3F));
            length = 3;
        } else {
            encoded[0] = static_cast<uint8_t>(0xF0 | (code >> 18));
            encoded[1] = static_cast<uint8_t>(0x80 | ((code >> 12) & 0x3F));
            encoded[2] = static_cast<uint8_t>(0x80 | ((code >> 6) & 0x3F));
            encoded[3] = static_cast<uint8_t>(0x80 | (code & 0x3F));
            length = 4;
        }
        if (capacity != 0) {
            if (written + length > capacity) break;
            memcpy(r_bytes + written, encoded, length);
        }
        written += length;
        at += consumed;
    }
    return written;
}

// Measures, allocates, then converts. Null is treated as an empty string and yields an array
// holding just the terminator. r_wide is left alone on failure.
bool QVUtilUtf8ToWideCString(const char* string, QVChar*& r_wide)
{
    const char* text = string == nullptr ? "" : string;
    uint32_t count = static_cast<uint32_t>(strlen(text));
    uint32_t size = QVUtilUtf8ToUtf16(text, count, nullptr, 0);
    void* block = nullptr;
    if (!NewArray(size / 2 + 1, sizeof(QVChar), block)) return false;
    auto* wide = static_cast<QVChar*>(block);
    // A size of zero must skip this call, because a capacity of 0 would mean measuring instead of
    // writing.
    if (size != 0) QVUtilUtf8ToUtf16(text, count, wide, size);
    // size is in bytes, so the terminator's index is half of it.
    wide[size / 2] = 0;
    r_wide = wide;
    return true;
}

// count is in units and is doubled, because the codec takes bytes. The units need no terminator,
// and zero units among them are converted like others.
bool QVUtilUtf16ToUtf8CString(const QVChar* units, uint32_t count, char*& r_string)
{
    uint32_t size = QVUtilUtf16ToUtf8(units, count * 2, nullptr, 0);
    void* block = nullptr;
    if (!NewArray(size + 1, 1, block)) return false;
    auto* string = static_cast<char*>(block);
    if (size != 0) QVUtilUtf16ToUtf8(units, count * 2, string, size);
    string[size] = '\0';
    r_string = string;
    return true;
}

// Unlike the conversions from 8-bit strings, this refuses null instead of producing an empty
// string.
bool QVUtilWideCStringToUtf8(const QVChar* wide, char*& r_string)
{
    if (wide == nullptr) return false;
    uint32_t count = 0;
    while (wide[count] != 0)
        count++;
    return QVUtilUtf16ToUtf8CString(wide, count, r_string);
}

// Goes through UTF-16 and writes one native byte per character, with '?' where no mapping exists.
// Bytes dropped by the UTF-8 decoder leave no '?' behind.
bool QVUtilUtf8ToNativeCString(const char* string, char*& r_native)
{
    QVChar* wide = nullptr;
    if (!QVUtilUtf8ToWideCString(string, wide)) return false;
    // The input's byte count is a large enough bound: each decoded character took at least one
    // input byte and gives one native byte.
    size_t input = string == nullptr ? 0 : strlen(string);
    void* block = nullptr;
    if (!NewArray(input + 1, 1, block)) {
        QVMemoryDeleteArray(wide);
        return false;
    }
    auto* native = static_cast<char*>(block);
    size_t length = 0;
    for (const QVChar* unit = wide; *unit != 0 && length < input; unit++) {
        // A surrogate pair stands for one character that has no native byte.
        if (*unit >= 0xD800 && *unit <= 0xDBFF && unit[1] >= 0xDC00 && unit[1] <= 0xDFFF) unit++;
        QVNativeChar byte;
        native[length++] = QVUnicodeCharMapToNative(*unit, &byte) ? byte : '?';
    }
    native[length] = '\0';
    QVMemoryDeleteArray(wide);
    r_native = native;
    return true;
}

// Each native byte becomes one unit, so the temporary array is sized from the byte count. It goes
// to the encoder with an explicit count and gets no terminator.
bool QVUtilNativeToUtf8CString(const char* native, char*& r_string)
{
    const char* text = native == nullptr ? "" : native;
    uint32_t count = static_cast<uint32_t>(strlen(text));
    void* block = nullptr;
    if (!NewArray(count + 1, sizeof(QVChar), block)) return false;
    auto* wide = static_cast<QVChar*>(block);
    QVUnicodeCharsMapFromNative(text, count, wide);
    bool converted = QVUtilUtf16ToUtf8CString(wide, count, r_string);
    QVMemoryDeleteArray(wide);
    return converted;
}

// Null is copied as null and counts as success, so a true result does not mean r_copy can be
// dereferenced.
bool QVUtilCStringDuplicate(const char* string, char*& r_copy)
{
    if (string == nullptr) {
        r_copy = nullptr;
        return true;
    }
    return QVUtilCStringDuplicateChars(string, static_cast<uint32_t>(strlen(string)), r_copy);
}

bool QVUtilCStringDuplicateChars(const char* chars, uint32_t count, char*& r_copy)
{
    char* copy = nullptr;
    // Widening before adding one keeps the largest 32-bit count from wrapping to zero.
    if (!AllocateChars(size_t(count) + 1, copy)) return false;
    if (count != 0) memcpy(copy, chars, count);
    copy[count] = '\0';
    r_copy = copy;
    return true;
}

// x_string may be null, which counts as empty, and must otherwise be an allocate-family block.
// tail is read after the reallocation, so it must not point into x_string. On failure x_string
// keeps its old value.
bool QVUtilCStringAppend(char*& x_string, const char* tail)
{
    size_t head_length = x_string == nullptr ? 0 : strlen(x_string);
    size_t tail_length = tail == nullptr ? 0 : strlen(tail);
    void* grown = nullptr;
    if (!QVMemoryReallocate(x_string, head_length + tail_length + 1, &grown)) return false;
    auto* string = static_cast<char*>(grown);
    if (tail_length != 0) memcpy(string + head_length, tail, tail_length);
    string[head_length + tail_length] = '\0';
    x_string = string;
    return true;
}

bool QVUtilCStringFormatV(char*& r_string, const char* format, va_list arguments)
{
    va_list measuring;
    // vsnprintf uses up the list it is given, so the measuring call works on a copy and the
    // caller's list stays fresh for the real formatting.
    va_copy(measuring, arguments);
    int needed = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (needed < 0) return false;
    char* string = nullptr;
    // The measured length leaves out the terminator, hence the extra byte here and in the second
    // call.
    if (!AllocateChars(size_t(needed) + 1, string)) return false;
    vsnprintf(string, size_t(needed) + 1, format, arguments);
    r_string = string;
    return true;
}

bool QVUtilCStringFormat(char*& r_string, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    bool formatted = QVUtilCStringFormatV(r_string, format, arguments);
    va_end(arguments);
    return formatted;
}

// The text is formatted into its own block before x_string is touched, so the arguments may refer
// to x_string itself. If either step fails, x_string is unchanged.
bool QVUtilCStringAppendFormat(char*& x_string, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char* tail = nullptr;
    bool formatted = QVUtilCStringFormatV(tail, format, arguments);
    va_end(arguments);
    if (!formatted) return false;
    bool appended = QVUtilCStringAppend(x_string, tail);
    QVUtilCStringFree(tail);
    return appended;
}

void QVUtilCStringFree(char* string)
{
    QVMemoryDeallocate(string);
}

bool QVUtilCStringIsEqual(const char* a, const char* b)
{
    return strcmp(a, b) == 0;
}

bool QVUtilCStringIsEqualCaseless(const char* a, const char* b)
{
    return QVUtilCStringCompareCaseless(a, b) == 0;
}

bool QVUtilCStringIsEqualFirstN(const char* a, const char* b, uint32_t n)
{
    return strncmp(a, b, n) == 0;
}

// Strings that both end before n characters compare equal, as with strncmp.
bool QVUtilCStringIsEqualFirstNCaseless(const char* a, const char* b, uint32_t n)
{
    return CompareCaselessN(a, b, n, true) == 0;
}

bool QVUtilCStringBeginsWith(const char* string, const char* prefix)
{
    size_t length = strlen(prefix);
    // Checking the length first keeps memcmp from reading past the end of a shorter string. An
    // empty prefix matches every string.
    return strlen(string) >= length && memcmp(string, prefix, length) == 0;
}

bool QVUtilCStringBeginsWithCaseless(const char* string, const char* prefix)
{
    size_t length = strlen(prefix);
    return strlen(string) >= length && CompareCaselessN(string, prefix, length, false) == 0;
}

bool QVUtilCStringEndsWith(const char* string, const char* suffix)
{
    size_t length = strlen(string);
    size_t suffix_length = strlen(suffix);
    // The comparison starts where the suffix would have to begin: for "image.png" and ".png" that
    // is 9 - 4 = 5.
    return length >= suffix_length
        && memcmp(string + length - suffix_length, suffix, suffix_length) == 0;
}

bool QVUtilCStringEndsWithCaseless(const char* string, const char* suffix)
{
    size_t length = strlen(string);
    size_t suffix_length = strlen(suffix);
    return length >= suffix_length
        && CompareCaselessN(string + length - suffix_length, suffix, suffix_length, false) == 0;
}

// Null counts as length zero, which QVUtilCStringJoin relies on for null entries.
uint32_t QVUtilCStringLength(const char* string)
{
    return string == nullptr ? 0 : static_cast<uint32_t>(strlen(string));
}

bool QVUtilCStringIsEmpty(const char* string)
{
    return string == nullptr || *string == '\0';
}

// An empty string passes, since it holds no character that is not a digit; null does not. Signs
// and spaces fail.
bool QVUtilCStringIsDigits(const char* string)
{
    if (string == nullptr) return false;
    for (const char* at = string; *at != '\0'; at++)
        if (*at < '0' || *at > '9') return false;
    return true;
}

bool QVUtilCStringContains(const char* string, const char* substring)
{
    return strstr(string, substring) != nullptr;
}

bool QVUtilCStringFirstIndexOfChar(const char* string, char character, uint32_t& r_offset)
{
    if (string == nullptr) return false;
    // strchr also matches the terminator, so looking for '\0' gives the string's length as the
    // offset.
    const char* found = strchr(string, character);
    if (found == nullptr) return false;
    r_offset = static_cast<uint32_t>(found - string);
    return true;
}

bool QVUtilCStringLastIndexOfChar(const char* string, char character, uint32_t& r_offset)
{
    if (string == nullptr) return false;
    const char* found = strrchr(string, character);
    if (found == nullptr) return false;
    r_offset = static_cast<uint32_t>(found - string);
    return true;
}

bool QVUtilCStringFirstIndexOf(const char* string, const char* substring, uint32_t& r_offset)
{
    if (string == nullptr || substring == nullptr) return false;
    const char* found = strstr(string, substring);
    if (found == nullptr) return false;
    r_offset = static_cast<uint32_t>(found - string);
    return true;
}

bool QVUtilCStringLastIndexOf(const char* string, const char* substring, uint32_t& r_offset)
{
    if (string == nullptr || substring == nullptr) return false;
    const char* last = nullptr;
    for (const char* found = strstr(string, substring); found != nullptr;
         found = *found == '\0' ? nullptr : strstr(found + 1, substring))
        last = found;
    if (last == nullptr) return false;
    r_offset = static_cast<uint32_t>(last - string);
    return true;
}

namespace {

// A growing array of allocate-family pieces; frees everything unless taken.
struct PieceArray {
    // The first count entries are owned copies. Slots from count up to capacity are not
    // initialised and must not be read or freed.
    char** pieces = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    // Covers the early returns in the split functions: a failed Add frees the pieces gathered so
    // far. After Take the pointer is null and nothing is freed.
    ~PieceArray() { QVUtilCStringArrayFree(pieces, count); }

    bool Add(const char* chars, size_t length)
    {
        if (count == capacity) {
            // Room starts at 8 entries and doubles. Just the pointers move to the new array, so
            // pieces already added stay where they are.
            uint32_t grown_capacity = capacity == 0 ? 8 : capacity * 2;
            void* grown = nullptr;
            if (!NewArray(grown_capacity, sizeof(char*), grown)) return false;
            if (count != 0) memcpy(grown, pieces, sizeof(char*) * count);
            QVMemoryDeleteArray(pieces);
            pieces = static_cast<char**>(grown);
            capacity = grown_capacity;
        }
        char* piece = nullptr;
        if (!QVUtilCStringDuplicateChars(chars, static_cast<uint32_t>(length), piece)) return false;
        // count goes up after the copy has succeeded, so the destructor does not meet an unset
        // entry.
        pieces[count++] = piece;
        return true;
    }

    // Hands the array and its pieces to the caller, who releases them with QVUtilCStringArrayFree.
    // This is the last step for the object: capacity is kept, so it is not ready for another Add.
    void Take(char**& r_array, uint32_t& r_count)
    {
        r_array = pieces;
        r_count = count;
        pieces = nullptr;
        count = 0;
    }
};

} // namespace

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty string gives one empty piece.
// Null gives a null array with count 0 and still succeeds.
bool QVUtilCStringSplit(const char* string, char delimiter, char**& r_array, uint32_t& r_count)
{
    PieceArray array;
    if (string != nullptr) {
        const char* start = string;
        for (;;) {
            const char* found = strchr(start, delimiter);
            // strchr would find the terminator for a '\0' delimiter and the next start would lie
            // beyond the string, so that delimiter makes the whole string one piece.
            if (delimiter == '\0' || found == nullptr) {
                if (!array.Add(start, strlen(start))) return false;
                break;
            }
            if (!array.Add(start, static_cast<size_t>(found - start))) return false;
            start = found + 1;
        }
    }
    array.Take(r_array, r_count);
    return true;
}

// Null entries join as empty text but still get their delimiter, and a count of 0 gives an empty
// string. The result comes from NewArray, so it is freed with QVMemoryDeleteArray, not
// QVUtilCStringFree.
bool QVUtilCStringJoin(char* const* array, uint32_t count, char delimiter, char*& r_string)
{
    // Starts at one for the terminator. "ab" and "c" need 1 + 2 + (1 + 1) = 5 bytes.
    size_t total = 1;
    for (uint32_t index = 0; index < count; index++)
        total += QVUtilCStringLength(array[index]) + (index != 0 ? 1 : 0);
    void* block = nullptr;
    if (!NewArray(total, 1, block)) return false;
    auto* string = static_cast<char*>(block);
    size_t at = 0;
    for (uint32_t index = 0; index < count; index++) {
        if (index != 0) string[at++] = delimiter;
        size_t length = QVUtilCStringLength(array[index]);
        if (length != 0) memcpy(string + at, array[index], length);
        at += length;
    }
    string[at] = '\0';
    r_string = string;
    return true;
}

void QVUtilCStringArrayFree(char** array, uint32_t count)
{
    if (array == nullptr) return;
    for (uint32_t index = 0; index < count; index++)
        QVUtilCStringFree(array[index]);
    QVMemoryDeleteArray(array);
}

// Runs of spaces separate pieces and give no empty ones; tabs do not separate. A quote matters
// just at the start of a piece, and the quotes stay in the copy: run "a b" c gives three pieces,
// the second being "a b" with its quotes.
bool QVUtilCStringSplitArguments(const char* string, char**& r_array, uint32_t& r_count)
{
    PieceArray array;
    const char* at = string;
    while (at != nullptr) {
        while (*at == ' ')
            at++;
        if (*at == '\0') break;
        const char* end;
        if (*at == '"') {
            const char* closing = strchr(at + 1, '"');
            // Without a closing quote the piece runs to the end of the string. With one, the piece
            // ends right after it, so text that follows directly starts a new piece.
            end = closing != nullptr ? closing + 1 : at + strlen(at);
        } else {
            end = at;
            while (*end != ' ' && *end != '\0')
                end++;
        }
        if (!array.Add(at, static_cast<size_t>(end - at))) return false;
        at = end;
    }
    array.Take(r_array, r_count);
    return true;
}

bool QVUtilCStringIsEqualNullSafe(const char* a, const char* b)
{
    // Identical pointers are equal, which also settles the case of two nulls.
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return strcmp(a, b) == 0;
}

bool QVUtilCStringIsEqualPrefix(const char* a, const char* b, uint32_t n)
{
    if (a == nullptr && b == nullptr) return true;
    if (a == nullptr || b == nullptr) return false;
    return strncmp(a, b, n) == 0;
}

char* QVUtilCStringClone(const char* string)
{
    if (string == nullptr) return nullptr;
    return QVUtilCStringCloneChars(string, static_cast<uint32_t>(strlen(string)));
}

// Uses new[] without exceptions: failure comes back as null, and the caller releases the copy with
// delete[].
char* QVUtilCStringCloneChars(const char* chars, uint32_t count)
{
    char* copy = new (std::nothrow) char[size_t(count) + 1];
    if (copy == nullptr) return nullptr;
    if (count != 0) memcpy(copy, chars, count);
    copy[count] = '\0';
    return copy;
}

void* QVUtilMemoryDuplicate(const void* bytes, size_t size)
{
    // Asking for at least one byte means a null result stands for failure, even when size is 0.
    void* copy = malloc(size == 0 ? 1 : size);
    if (copy != nullptr && size != 0) memcpy(copy, bytes, size);
    return copy;
}

int QVUtilCStringCompareCaseless(const char* a, const char* b)
{
    // SIZE_MAX takes the count out of play, so the first difference or the shared terminator ends
    // the comparison. Both strings must be non-null.
    return CompareCaselessN(a, b, SIZE_MAX, true);
}

bool QVUtilCStringIsEqualCaselessNullSafe(const char* a, const char* b)
{
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return QVUtilCStringCompareCaseless(a, b) == 0;
}

bool QVUtilStringIsEqualNullSafe(QVStringRef a, QVStringRef b)
{
    // Two nulls are not equal here, unlike in QVUtilCStringIsEqualNullSafe.
    if (a == nullptr || b == nullptr) return false;
    return QVStringIsEqualTo(a, b, 0);
}

bool QVUtilListAppendCharRange(QVListRef list, const QVCharRange& range)
{
    return QVListAppendNativeChars(list, range.chars, range.length);
}

bool QVUtilListAppendInteger(QVListRef list, int32_t integer)
{
    // The longest value, -2147483648, takes 11 characters and a terminator, so the text is not cut
    // and length is its true size.
    char text[16];
    int length = snprintf(text, sizeof text, "%d", integer);
    return QVListAppendNativeChars(list, text, static_cast<uint32_t>(length));
}

bool QVUtilListAppendUnsigned(QVListRef list, uint32_t number)
{
    char text[16];
    int length = snprintf(text, sizeof text, "%u", number);
    return QVListAppendNativeChars(list, text, static_cast<uint32_t>(length));
}

namespace {

// Returns a reference to the record's first field, so callers can rewrite the link in place as
// well as follow it.
void*& NextOf(void* record)
{
    return *static_cast<void**>(record);
}

} // namespace

// link points first at the list head and then at each record's next field, so an empty list needs
// no special case. The record's own next field is not written, so it must already be null, or lead
// to further records meant to join the list.
void QVLinkedListAppend(void** x_list, void* record)
{
    void** link = x_list;
    while (*link != nullptr)
        link = &NextOf(*link);
    *link = record;
}

void QVLinkedListPush(void** x_list, void* record)
{
    // On an empty list the record's next field is left as it is, so it must be null before the
    // call.
    if (*x_list != nullptr) NextOf(record) = *x_list;
    *x_list = record;
}

// The list must not be empty, because the first record is read without a check. The popped record
// keeps its old next pointer, which has to be cleared before it goes into a list again.
void* QVLinkedListPop(void** x_list)
{
    void* first = *x_list;
    *x_list = NextOf(first);
    return first;
}

void QVLinkedListRemove(void** x_list, void* record)
{
    for (void** link = x_list; *link != nullptr; link = &NextOf(*link)) {
        if (*link == record) {
            *link = NextOf(record);
            return;
        }
    }
}

QVCharRange::QVCharRange(const char* string)
{
    Assign(string);
}

// Keeps the pointer without copying, so the string must outlive the range. The terminator is not
// counted, and the result is true even for null.
bool QVCharRange::Assign(const char* string)
{
    chars = string;
    length = string == nullptr ? 0 : static_cast<uint32_t>(strlen(string));
    return true;
}

// An empty range, even one with a null pointer, gives an empty string; null means the allocation
// failed.
char* QVCharRange::CloneCString() const
{
    return QVUtilCStringCloneChars(chars, length);
}

bool QVCharRange::IsEqual(const QVCharRange& other) const
{
    // The pointer test settles two default ranges, whose pointers are both null, without calling
    // memcmp.
    return length == other.length
        && (chars == other.chars || memcmp(chars, other.chars, length) == 0);
}

bool QVCharRange::IsEqualCaseless(const QVCharRange& other) const
{
    // The lengths are known to match, so zero bytes inside the ranges are compared like other
    // bytes and do not end the comparison.
    return length == other.length && CompareCaselessN(chars, other.chars, length, false) == 0;
}

// Both results point into the same characters. r_rest may be this very range, which suits a loop
// that peels off heads; r_head must not be, because length is read again after r_head is written.
void QVCharRange::SplitAtChar(char character, QVCharRange& r_head, QVCharRange& r_rest) const
{
    const char* found
        = length == 0 ? nullptr : static_cast<const char*>(memchr(chars, character, length));
    if (found == nullptr) {
        r_head = *this;
        r_rest = QVCharRange(chars + length, 0);
        return;
    }
    uint32_t head = static_cast<uint32_t>(found - chars);
    r_head = QVCharRange(chars, head);
    // Leaves out the character itself: "key=value" split at '=' has a head of 3 and a rest of 9 -
    // 3 - 1 = 5.
    r_rest = QVCharRange(found + 1, length - head - 1);
}

bool QVCharRangeCreateString(const QVCharRange& range, QVStringRef& r_string)
{
    return QVStringCreateWithNativeChars(range.chars, range.length, &r_string);
}

bool QVCharRangeIsEqualToString(
    const QVCharRange& range, QVStringRef string, QVStringCompareOption options)
{
    return QVStringIsEqualToNativeChars(string, range.chars, range.length, options);
}

QVCharRange QVCharRangeFromData(QVDataRef data)
{
    return QVCharRange(
        reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
}

// x_length counts bytes even when wide. Wide scanning moves two bytes at a time from the start, so
// it does not match across two units and leaves an odd last byte unread. If nothing is found, both
// arguments stay as they were.
bool QVCharRangeSkipToChar(
    const char*& x_pointer, uint32_t& x_length, uint16_t character, bool wide)
{
    uint32_t unit = wide ? 2 : 1;
    for (uint32_t at = 0; at + unit <= x_length; at += unit) {
        uint16_t code;
        if (wide)
            memcpy(&code, x_pointer + at, 2);
        else
            code = static_cast<uint8_t>(x_pointer[at]);
        if (code == character) {
            x_pointer += at;
            x_length -= at;
            return true;
        }
    }
    return false;
}
