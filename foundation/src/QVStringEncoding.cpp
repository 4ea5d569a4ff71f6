// String encodings: creation from bytes in each encoding, conversion back to
// bytes and to C, wide, OLE and console strings, the UTF-8 codec, the normal
// forms and line endings.

#include "QVStringEncoding.h"

#include "QVStringInternal.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVUnicode.h"

#include <windows.h>

#include <cstring>

namespace {

// The unit arrives widened to 32 bits, and the masks keep just its low two bytes: 0x20AC becomes
// 0xAC20. Callers narrow the result back to QVChar.
uint32_t SwapUnit(uint32_t unit)
{
    return ((unit & 0xFF) << 8) | ((unit >> 8) & 0xFF);
}

uint32_t SwapCodepoint(uint32_t value)
{
    return __builtin_bswap32(value);
}

// Decodes one UTF-8 sequence at index. Answers false for a byte that starts no
// complete sequence (it is dropped); a complete sequence that is overlong,
// encodes a surrogate or lies above U+10FFFF gives U+FFFD, so that no text can
// smuggle a character past a check on its bytes.
bool DecodeSequence(const unsigned char* bytes, uint32_t count, uint32_t& index, uint32_t& codepoint)
{
    // Reads without a check of its own, so index must be below count on entry; the loop in
    // DecodeUtf8 sees to that.
    unsigned char lead = bytes[index];
    uint32_t length;
    uint32_t minimum;
    if (lead < 0x80) {
        codepoint = lead;
        index += 1;
        return true;
    }
    // The lead byte gives the length and the top payload bits. The minimum is the smallest
    // codepoint that needs that length, so a longer spelling is caught at the end: C0 80 yields 0,
    // which is below 0x80, and becomes U+FFFD.
    if ((lead & 0xE0) == 0xC0)
        length = 2, codepoint = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, codepoint = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, codepoint = lead & 0x07, minimum = 0x10000;
    else {
        // A continuation byte with no lead, or a byte of 0xF8 and above. The index must move even
        // though nothing was decoded, or the caller's loop would meet the same byte for ever.
        index += 1;
        return false;
    }
    // Written as a subtraction because index + length could wrap near the 32-bit limit; index is
    // below count, so the difference cannot go negative. When the text ends too early just the
    // lead is dropped here, and the continuation bytes after it are then dropped one by one.
    if (count - index < length) {
        index += 1;
        return false;
    }
    for (uint32_t i = 1; i < length; ++i) {
        if ((bytes[index + i] & 0xC0) != 0x80) {
            // Skips the lead alone, so the byte that broke the sequence is read again as a
            // possible start: C3 41 loses C3 and still gives the letter A.
            index += 1;
            return false;
        }
        codepoint = (codepoint << 6) | (bytes[index + i] & 0x3F);
    }
    // The whole sequence is passed before its value is judged, so a bad but complete one leaves a
    // single U+FFFD: ED A0 80 decodes to 0xD800 and gives one replacement, not three.
    index += length;
    if (codepoint < minimum || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF))
        codepoint = 0xFFFD;
    return true;
}

// Decodes into units (or counts them), stopping before a unit or pair that
// would not fit the capacity in units.
uint32_t DecodeUtf8(const char* bytes, uint32_t count, QVChar* r_units, uint32_t capacity)
{
    const unsigned char* input = reinterpret_cast<const unsigned char*>(bytes);
    uint32_t produced = 0;
    uint32_t index = 0;
    while (index < count) {
        uint32_t codepoint;
        if (!DecodeSequence(input, count, index, codepoint))
            continue;
        QVChar units[2];
        uint32_t needed = QVCodepointToUnits(codepoint, units);
        // A null buffer means counting, and the capacity is then ignored. Dropped bytes add
        // nothing in either mode, so a count and a later decode of the same bytes agree.
        if (r_units != nullptr) {
            // Stops at the first character that does not fit instead of trying shorter ones after
            // it, so the output is a prefix of the text and a surrogate pair is not split: U+1F600
            // with one unit of room left writes nothing.
            if (produced + needed > capacity)
                break;
            std::memcpy(r_units + produced, units, needed * sizeof(QVChar));
        }
        produced += needed;
    }
    return produced;
}

// Copies the string's units into a new buffer of length + 1 (zero-terminated).
bool CopyUnits(QVStringRef string, QVChar** r_units, uint32_t* r_count)
{
    // The length returned leaves out the terminator. The block belongs to the caller, who frees it
    // with QVMemoryDeallocate; on failure neither output is written.
    uint32_t length = QVStringGetLength(string);
    void* block;
    // The length is widened before the addition and the multiplication, so neither can wrap in 32
    // bits.
    if (!QVMemoryAllocate((size_t(length) + 1) * sizeof(QVChar), &block))
        return false;
    QVChar* units = static_cast<QVChar*>(block);
    QVStringGetChars(string, 0, length, units);
    units[length] = 0;
    *r_units = units;
    *r_count = length;
    return true;
}

// Gives one byte for each unit of the string, zero-terminated, with the terminator left out of the
// count. With ascii set, a native byte outside ASCII becomes a question mark, so the length stays
// the same.
bool CopyNative(QVStringRef string, bool ascii, QVNativeChar** r_bytes, uint32_t* r_count)
{
    uint32_t length = QVStringGetLength(string);
    void* block;
    if (!QVMemoryAllocate(size_t(length) + 1, &block))
        return false;
    QVNativeChar* bytes = static_cast<QVNativeChar*>(block);
    QVStringGetNativeChars(string, 0, length, bytes);
    if (ascii) {
        for (uint32_t i = 0; i < length; ++i) {
            // The cast matters where plain char is signed: a byte such as 0xE9 would be negative
            // and never reach 0x80.
            if ((unsigned char)bytes[i] >= 0x80)
                bytes[i] = '?';
        }
    }
    bytes[length] = 0;
    *r_bytes = bytes;
    *r_count = length;
    return true;
}

// Whether no byte has its high bit set, tested a word at a time; text
// that is not all ASCII is most often told by its first block of 64 bytes.
bool IsAllAscii(const uint8_t* bytes, uint32_t count)
{
    constexpr uint64_t kHighBits = 0x8080808080808080u;
    uint64_t seen = 0;
    uint32_t index = 0;
    for (; index + 8 <= count; index += 8) {
        uint64_t word;
        // Copied into the word because the bytes may start at any address; a direct 64-bit read
        // would assume alignment.
        std::memcpy(&word, bytes + index, sizeof word);
        seen |= word;
        // The index moves in steps of 8, so index & 56 equals 56 at 56, 120, 184 and so on, the
        // last word of each 64-byte block. Testing there lets text with high bytes leave early
        // without a branch on every word.
        if ((index & 56) == 56 && (seen & kHighBits) != 0) return false;
    }
    // The last bytes, up to seven, land in the low byte of seen, whose high bit is part of the
    // mask. With no bytes at all the answer is true.
    for (; index < count; ++index)
        seen |= bytes[index];
    return (seen & kHighBits) == 0;
}

// Takes over the units: they are freed whether or not the string could be made, so a caller must
// not touch them afterwards.
bool StringFromUnitsAndFree(QVChar* units, uint32_t count, QVStringRef* r_string)
{
    bool ok = QVStringCreateWithChars(units, count, r_string);
    QVMemoryDeallocate(units);
    return ok;
}

bool Utf32ToString(const uint8_t* bytes, uint32_t count, bool swap, QVStringRef* r_string)
{
    // Bytes after the last whole group of four are ignored: 10 bytes give 2 groups.
    uint32_t groups = count / 4;
    void* block;
    // Room for the worst case, a surrogate pair from each group, plus one unit: 2 groups reserve 5
    // units. This bound is what lets the loop write without checking the space left.
    if (!QVMemoryAllocate((size_t(groups) * 2 + 1) * sizeof(QVChar), &block))
        return false;
    QVChar* units = static_cast<QVChar*>(block);
    uint32_t produced = 0;
    for (uint32_t i = 0; i < groups; ++i) {
        uint32_t value;
        std::memcpy(&value, bytes + i * 4, 4);
        if (swap)
            value = SwapCodepoint(value);
        produced += QVCodepointToUnits(value, units + produced);
    }
    return StringFromUnitsAndFree(units, produced, r_string);
}

using Normalizer = bool (*)(const QVChar*, uint32_t, QVChar**, uint32_t*);

// Shared body of the four normal forms. The normaliser allocates its result, which
// StringFromUnitsAndFree then copies into a string and frees.
bool NormalizedCopy(QVStringRef string, Normalizer normalize, bool native_is_normal, QVStringRef* r_copy)
{
    // The shortcut needs both conditions: the caller vouches that native text is already in the
    // wanted form, and the string is in fact native. Only the NFC copy passes true; the other
    // forms put native text through the normaliser as well.
    if (native_is_normal && QVStringIsNative(string))
        return QVStringCopy(string, r_copy);
    const QVChar* units = QVStringGetCharPtr(string);
    if (units == nullptr)
        return false;
    QVChar* normalized;
    uint32_t count;
    if (!normalize(units, QVStringGetLength(string), &normalized, &count))
        return false;
    return StringFromUnitsAndFree(normalized, count, r_copy);
}

// Answers a count in bytes, not units: 3 units give 6. The terminator behind them is outside the
// count and outside the swap, which leaves zero as it is.
bool ConvertToSwappedUnits(QVStringRef string, bool swap, uint8_t** r_bytes, uint32_t* r_count)
{
    QVChar* units;
    uint32_t count;
    if (!CopyUnits(string, &units, &count))
        return false;
    if (swap) {
        for (uint32_t i = 0; i < count; ++i)
            units[i] = QVChar(SwapUnit(units[i]));
    }
    *r_bytes = reinterpret_cast<uint8_t*>(units);
    *r_count = count * 2;
    return true;
}

// Takes the buffer of QVStringConvertToUTF32 and swaps it in place. The count is again in bytes,
// four for each codepoint, and text which that function refuses fails here too.
bool ConvertToSwappedCodepoints(QVStringRef string, bool swap, uint8_t** r_bytes, uint32_t* r_count)
{
    uint32_t* codepoints;
    uint32_t count;
    if (!QVStringConvertToUTF32(string, &codepoints, &count))
        return false;
    if (swap) {
        for (uint32_t i = 0; i < count; ++i)
            codepoints[i] = SwapCodepoint(codepoints[i]);
    }
    *r_bytes = reinterpret_cast<uint8_t*>(codepoints);
    *r_count = count * 4;
    return true;
}

} // namespace

// Returns the bytes written, or the bytes needed when the buffer is null or the capacity is 0. No
// terminator is added; a caller that wants one reserves the space and writes it itself.
uint32_t QVUtf8Encode(const QVChar* units, uint32_t count, char* r_bytes, uint32_t capacity)
{
    uint32_t produced = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t codepoint = units[i];
        // The test on i + 1 comes before the read, so a high surrogate at the end does not look
        // past the text. The two units of a pair are joined into one codepoint and the second is
        // skipped.
        if (QVIsHighSurrogate(codepoint) && i + 1 < count && QVIsLowSurrogate(units[i + 1])) {
            codepoint = QVCodepointFromSurrogates(codepoint, units[i + 1]);
            i += 1;
        }
        char sequence[4];
        uint32_t length;
        if (codepoint < 0x80) {
            sequence[0] = char(codepoint);
            length = 1;
        } else if (codepoint < 0x800) {
            sequence[0] = char(0xC0 | (codepoint >> 6));
            sequence[1] = char(0x80 | (codepoint & 0x3F));
            length = 2;
        } else if (codepoint < 0x10000) {
            // The top 4 bits go in the lead, then 6 and 6 in the bytes after it: U+20AC splits
            // into 2, 2 and 0x2C and gives E2 82 AC.
            sequence[0] = char(0xE0 | (codepoint >> 12));
            sequence[1] = char(0x80 | ((codepoint >> 6) & 0x3F));
            sequence[2] = char(0x80 | (codepoint & 0x3F));
            length = 3;
        } else {
            sequence[0] = char(0xF0 | (codepoint >> 18));
            sequence[1] = char(0x80 | ((codepoint >> 12) & 0x3F));
            sequence[2] = char(0x80 | ((codepoint >> 6) & 0x3F));
            sequence[3] = char(0x80 | (codepoint & 0x3F));
            length = 4;
        }
        if (r_bytes != nullptr && capacity != 0) {
            // A sequence that does not fit whole ends the output, so the result is never cut
            // inside a character.
            if (produced + length > capacity)
                break;
            std::memcpy(r_bytes + produced, sequence, length);
        }
        produced += length;
    }
    return produced;
}

uint32_t QVUtf8Decode(const char* bytes, uint32_t count, QVChar* r_units, uint32_t capacity)
{
    // Here capacity and result are in bytes, while DecodeUtf8 works in units, hence the halving
    // and doubling. The zero test uses the undivided capacity: 0 asks for a count, but 1 leaves
    // room for no unit and writes nothing. A capacity of 5 gives at most 2 units, 4 bytes.
    return DecodeUtf8(bytes, count, capacity != 0 ? r_units : nullptr, capacity / 2) * 2;
}

uint32_t QVUtf8DecodeToChars(const char* bytes, uint32_t count, QVChar* r_units, uint32_t capacity)
{
    // The same decoder with capacity and result in units. A capacity of 0 asks for the count, even
    // when a buffer is given.
    return DecodeUtf8(bytes, count, capacity != 0 ? r_units : nullptr, capacity);
}

bool QVStringCreateWithBytes(const uint8_t* bytes, uint32_t count, QVStringEncoding encoding, bool,
                             QVStringRef* r_string)
{
    // Empty input gives the shared empty string, retained so that the caller owns a reference as
    // with a new one. The two encodings named here go on to the switch instead, which has no case
    // for them, so they fail even when empty. The last test relies on the order of the
    // enumerators.
    if (count == 0 && encoding != kQVStringEncodingMacRoman && encoding != kQVStringEncodingISO8859_1
        && encoding <= kQVStringEncodingUTF32) {
        *r_string = QVValueRetain(kQVEmptyString);
        return true;
    }
    switch (encoding) {
    // ASCII is taken as native text with no check here: bytes of 0x80 and above are passed on, not
    // refused or replaced, whereas QVStringConvertToAscii does replace them.
    case kQVStringEncodingASCII:
    case kQVStringEncodingNative:
        return QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(bytes), count, r_string);
    case kQVStringEncodingUTF8: {
        const char* input = reinterpret_cast<const char*>(bytes);
        // Text all in ASCII is its own native form: copied as it is, with
        // no count and decode into units that would be narrowed again.
        if (IsAllAscii(bytes, count)) return QVStringCreateWithNativeChars(input, count, r_string);
        uint32_t units_needed = QVUtf8DecodeToChars(input, count, nullptr, 0);
        // Input that is not empty can still decode to nothing, for instance a single byte 0x80,
        // which starts no sequence.
        if (units_needed == 0) {
            *r_string = QVValueRetain(kQVEmptyString);
            return true;
        }
        void* block;
        if (!QVMemoryAllocate((size_t(units_needed) + 1) * sizeof(QVChar), &block))
            return false;
        QVChar* units = static_cast<QVChar*>(block);
        // The second pass has exactly the space the first one counted, so it runs to the end of
        // the input. The order matters: the count sizes the buffer.
        uint32_t produced = QVUtf8DecodeToChars(input, count, units, units_needed);
        return StringFromUnitsAndFree(units, produced, r_string);
    }
    case kQVStringEncodingUTF16LE:
    case kQVStringEncodingUTF16BE:
    case kQVStringEncodingUTF16: {
        // An odd last byte is ignored. The form without a named byte order is read like the
        // little-endian one; no byte order mark is looked for here, so one would be copied as a
        // unit.
        uint32_t units_count = count / 2;
        void* block;
        if (!QVMemoryAllocate((size_t(units_count) + 1) * sizeof(QVChar), &block))
            return false;
        QVChar* units = static_cast<QVChar*>(block);
        // The input may lie at an odd address, so the units are copied before the swap. This also
        // leaves the caller's bytes unchanged.
        std::memcpy(units, bytes, size_t(units_count) * 2);
        if (encoding == kQVStringEncodingUTF16BE) {
            for (uint32_t i = 0; i < units_count; ++i)
                units[i] = QVChar(SwapUnit(units[i]));
        }
        return StringFromUnitsAndFree(units, units_count, r_string);
    }
    case kQVStringEncodingUTF32LE:
    case kQVStringEncodingUTF32:
        return Utf32ToString(bytes, count, false, r_string);
    case kQVStringEncodingUTF32BE:
        return Utf32ToString(bytes, count, true, r_string);
    default:
        return false;
    }
}

bool QVStringCreateWithBytesAndRelease(uint8_t* bytes, uint32_t count, QVStringEncoding encoding, bool flag,
                                       QVStringRef* r_string)
{
    // Native text, and UTF-8 all in ASCII (its own native form), keeps the
    // buffer: a whole file read is then never copied.
    bool keeps = count != 0
        && (encoding == kQVStringEncodingASCII || encoding == kQVStringEncodingNative
            || (encoding == kQVStringEncodingUTF8 && IsAllAscii(bytes, count)));
    // An empty buffer is not kept: it goes the copying way below, which gives the shared empty
    // string and frees the bytes.
    if (keeps) {
        void* block;
        // One byte more than the text is reserved, and the call below is told of it as the
        // capacity, count + 1. The block may move, so after success only the new pointer is valid;
        // after a failure the old one is still live and has to be freed.
        if (!QVMemoryReallocate(bytes, size_t(count) + 1, &block)) {
            QVMemoryDeallocate(bytes);
            return false;
        }
        if (QVStringCreateWithNativeCharBufferAndRelease(static_cast<QVNativeChar*>(block), count, count + 1,
                                                         r_string))
            return true;
        QVMemoryDeallocate(block);
        return false;
    }
    // Every other encoding is decoded into a new string, so the source bytes are freed whether or
    // not that worked.
    bool created = QVStringCreateWithBytes(bytes, count, encoding, flag, r_string);
    QVMemoryDeallocate(bytes);
    return created;
}

// The data is only read and stays with the caller, who still has to release it.
bool QVStringDecode(QVDataRef data, QVStringEncoding encoding, bool flag, QVStringRef* r_string)
{
    return QVStringCreateWithBytes(QVDataGetBytePtr(data), QVDataGetLength(data), encoding, flag, r_string);
}

bool QVStringDecodeAndRelease(QVDataRef data, QVStringEncoding encoding, bool flag, QVStringRef* r_string)
{
    // The data is released only on success. After a failure the caller still holds its reference,
    // and may try another encoding or must release it.
    if (!QVStringDecode(data, encoding, flag, r_string))
        return false;
    QVValueRelease(data);
    return true;
}

// The caller receives a block to be freed with QVMemoryDeallocate, and a count in bytes whatever
// the encoding. Encodings without a case here fail and write no output.
bool QVStringConvertToBytes(QVStringRef string, QVStringEncoding encoding, bool, uint8_t** r_bytes,
                            uint32_t* r_count)
{
    switch (encoding) {
    case kQVStringEncodingASCII:
        return QVStringConvertToAscii(string, reinterpret_cast<QVNativeChar**>(r_bytes), r_count);
    case kQVStringEncodingNative:
        return QVStringConvertToNative(string, reinterpret_cast<QVNativeChar**>(r_bytes), r_count);
    case kQVStringEncodingUTF8:
        return QVStringConvertToUTF8(string, reinterpret_cast<char**>(r_bytes), r_count);
    case kQVStringEncodingUTF16LE:
    case kQVStringEncodingUTF16:
        return ConvertToSwappedUnits(string, false, r_bytes, r_count);
    case kQVStringEncodingUTF16BE:
        return ConvertToSwappedUnits(string, true, r_bytes, r_count);
    case kQVStringEncodingUTF32LE:
    case kQVStringEncodingUTF32:
        return ConvertToSwappedCodepoints(string, false, r_bytes, r_count);
    case kQVStringEncodingUTF32BE:
        return ConvertToSwappedCodepoints(string, true, r_bytes, r_count);
    default:
        return false;
    }
}

bool QVStringEncode(QVStringRef string, QVStringEncoding encoding, bool flag, QVDataRef* r_data)
{
    uint8_t* bytes;
    uint32_t count;
    if (!QVStringConvertToBytes(string, encoding, flag, &bytes, &count))
        return false;
    // On success the data object owns the bytes, so they are freed here only when it could not be
    // made.
    if (!QVDataCreateWithBytesAndRelease(bytes, count, r_data)) {
        QVMemoryDeallocate(bytes);
        return false;
    }
    return true;
}

bool QVStringEncodeAndRelease(QVStringRef string, QVStringEncoding encoding, bool flag, QVDataRef* r_data)
{
    // As with decoding, the string is released only when the data exists; on failure the caller
    // keeps its reference.
    if (!QVStringEncode(string, encoding, flag, r_data))
        return false;
    QVValueRelease(string);
    return true;
}

bool QVStringConvertToAscii(QVStringRef string, QVNativeChar** r_bytes, uint32_t* r_count)
{
    return CopyNative(string, true, r_bytes, r_count);
}

bool QVStringConvertToNative(QVStringRef string, QVNativeChar** r_bytes, uint32_t* r_count)
{
    return CopyNative(string, false, r_bytes, r_count);
}

bool QVStringConvertToUnicode(QVStringRef string, QVChar** r_units, uint32_t* r_count)
{
    return CopyUnits(string, r_units, r_count);
}

bool QVStringConvertToUTF8(QVStringRef string, char** r_bytes, uint32_t* r_count)
{
    const QVChar* units = QVStringGetCharPtr(string);
    if (units == nullptr)
        return false;
    uint32_t length = QVStringGetLength(string);
    // A first pass without a buffer gives the exact size, and the second then fills it. The count
    // handed back is this size, without the terminator.
    uint32_t needed = QVUtf8Encode(units, length, nullptr, 0);
    void* block;
    if (!QVMemoryAllocate(size_t(needed) + 1, &block))
        return false;
    char* bytes = static_cast<char*>(block);
    if (needed != 0)
        QVUtf8Encode(units, length, bytes, needed);
    bytes[needed] = 0;
    *r_bytes = bytes;
    *r_count = needed;
    return true;
}

bool QVStringConvertToUTF8String(QVStringRef string, char** r_cstring)
{
    // The length is dropped, so the caller must find the end by the zero byte; a U+0000 inside the
    // text looks the same as that end.
    uint32_t ignored;
    return QVStringConvertToUTF8(string, r_cstring, &ignored);
}

bool QVStringConvertToUTF32(QVStringRef string, uint32_t** r_codepoints, uint32_t* r_count)
{
    uint32_t length = QVStringGetLength(string);
    void* block;
    // Each codepoint comes from at least one unit, so the string's length bounds the count and the
    // loops need no check on the space. The extra element is for the terminator.
    if (!QVMemoryAllocate((size_t(length) + 1) * sizeof(uint32_t), &block))
        return false;
    uint32_t* codepoints = static_cast<uint32_t*>(block);
    uint32_t count = 0;
    // Native text maps one byte to one codepoint, so the buffer is already the right size and is
    // not shrunk.
    if (QVStringIsNative(string)) {
        const QVNativeChar* bytes = QVStringGetNativeCharPtr(string);
        for (uint32_t i = 0; i < length; ++i)
            codepoints[count++] = QVUnicodeCharMapFromNative(bytes[i]);
    } else {
        const QVChar* units = QVStringGetCharPtr(string);
        if (units == nullptr) {
            QVMemoryDeallocate(block);
            return false;
        }
        for (uint32_t i = 0; i < length; ++i) {
            uint32_t unit = units[i];
            if (QVIsHighSurrogate(unit) && i + 1 < length) {
                // A high surrogate followed by anything but a low one makes the whole conversion
                // fail, unlike the UTF-8 encoder, which has no failure to report.
                if (!QVIsLowSurrogate(units[i + 1])) {
                    QVMemoryDeallocate(block);
                    return false;
                }
                codepoints[count++] = QVCodepointFromSurrogates(unit, units[i + 1]);
                i += 1;
                continue;
            }
            codepoints[count++] = unit;
        }
        void* shrunk;
        // Pairs take one element instead of two, so the buffer may be too large: 4 units forming 2
        // pairs need 2 codepoints and the terminator, 3 elements in place of 5.
        if (QVMemoryReallocate(block, (size_t(count) + 1) * sizeof(uint32_t), &shrunk))
            block = shrunk;
        else
            QVErrorReset(); // a failed shrink keeps the larger buffer
        // Read again from block, since a successful shrink may have moved it and left the earlier
        // pointer stale.
        codepoints = static_cast<uint32_t*>(block);
    }
    codepoints[count] = 0;
    *r_codepoints = codepoints;
    *r_count = count;
    return true;
}

bool QVStringConvertToCString(QVStringRef string, char** r_cstring)
{
    uint32_t ignored;
    return QVStringConvertToNative(string, reinterpret_cast<QVNativeChar**>(r_cstring), &ignored);
}

bool QVStringConvertToWString(QVStringRef string, QVChar** r_wstring)
{
    uint32_t ignored;
    return QVStringConvertToUnicode(string, r_wstring, &ignored);
}

bool QVStringConvertToBSTR(QVStringRef string, QVChar** r_bstr)
{
    QVChar* units;
    uint32_t count;
    if (!QVStringConvertToUnicode(string, &units, &count))
        return false;
    // SysAllocString makes its own copy and finds the end by the zero unit, so it depends on the
    // terminator that CopyUnits writes. The result comes from the OLE allocator and is freed with
    // SysFreeString, not QVMemoryDeallocate.
    BSTR text = SysAllocString(reinterpret_cast<const OLECHAR*>(units));
    QVMemoryDeallocate(units);
    if (text == nullptr)
        return false;
    *r_bstr = reinterpret_cast<QVChar*>(text);
    return true;
}

bool QVStringConvertToSysString(QVStringRef string, char** r_bytes, uint32_t* r_count)
{
    const QVChar* units = QVStringGetCharPtr(string);
    if (units == nullptr)
        return false;
    UINT code_page = GetConsoleOutputCP();
    // Best-fit mapping is off, so a character missing from the code page becomes the default
    // character instead of a lookalike.
    DWORD flags = WC_NO_BEST_FIT_CHARS | WC_COMPOSITECHECK;
    LPCWSTR wide = reinterpret_cast<LPCWSTR>(units);
    // The length of -1 makes the call read up to the zero unit and count the terminator in its
    // result: "abc" on a single-byte code page needs 4, and the count handed back is 3.
    int needed = WideCharToMultiByte(code_page, flags, wide, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return false;
    void* block;
    if (!QVMemoryAllocate(size_t(needed), &block))
        return false;
    // Both calls must use the same code page and flags, or the size asked for would not match; any
    // other result than that size is treated as a failure.
    if (WideCharToMultiByte(code_page, flags, wide, -1, static_cast<char*>(block), needed, nullptr, nullptr) != needed) {
        QVMemoryDeallocate(block);
        return false;
    }
    *r_bytes = static_cast<char*>(block);
    *r_count = uint32_t(needed - 1);
    return true;
}

bool QVStringNormalizeAndConvertToNative(QVStringRef string, QVNativeChar** r_bytes, uint32_t* r_count)
{
    QVStringRef normalized;
    // Composing first lets a letter and its combining mark become one character, which the native
    // set may hold: e followed by U+0301 becomes U+00E9. The temporary string is released below
    // whether or not the conversion worked.
    if (!QVStringNormalizedCopyNFC(string, &normalized))
        return false;
    bool ok = QVStringConvertToNative(normalized, r_bytes, r_count);
    QVValueRelease(normalized);
    return ok;
}

bool QVStringNormalizeAndConvertToCString(QVStringRef string, char** r_cstring)
{
    uint32_t ignored;
    return QVStringNormalizeAndConvertToNative(string, reinterpret_cast<QVNativeChar**>(r_cstring), &ignored);
}

bool QVStringNormalizedCopyNFC(QVStringRef string, QVStringRef* r_copy)
{
    return NormalizedCopy(string, QVUnicodeNormalize, true, r_copy);
}

bool QVStringNormalizedCopyNFKC(QVStringRef string, QVStringRef* r_copy)
{
    return NormalizedCopy(string, QVUnicodeNormalizeNFKC, false, r_copy);
}

bool QVStringNormalizedCopyNFD(QVStringRef string, QVStringRef* r_copy)
{
    return NormalizedCopy(string, QVUnicodeNormalizeNFD, false, r_copy);
}

bool QVStringNormalizedCopyNFKD(QVStringRef string, QVStringRef* r_copy)
{
    return NormalizedCopy(string, QVUnicodeNormalizeNFKD, false, r_copy);
}

namespace {

// Where a normalisation starts: the first carriage return and the first line
// feed (length when there is none), and whether the text holds a unit the pass
// changes.
struct LineEndingScan {
    uint32_t first_return;
    uint32_t first_feed;
    bool changes;
};

const char* FindByte(const char* bytes, uint32_t length, uint32_t from, char byte)
{
    // The guard covers a search that starts at the end, and empty text, where memchr is not called
    // at all.
    const void* found = from < length ? std::memchr(bytes + from, byte, length - from) : nullptr;
    return static_cast<const char*>(found);
}

LineEndingScan ScanLineEndings(const char* bytes, uint32_t length, uint32_t target_form)
{
    // Any carriage return counts as a change, even when the target form is already the one in use;
    // such text is then rewritten with the same content. A line feed counts only when the target
    // is not the line feed.
    const char* cr = FindByte(bytes, length, 0, '\r');
    const char* lf = FindByte(bytes, length, 0, '\n');
    LineEndingScan scan { cr != nullptr ? uint32_t(cr - bytes) : length,
        lf != nullptr ? uint32_t(lf - bytes) : length, false };
    // Native text holds neither U+2028 nor U+2029.
    scan.changes = cr != nullptr || (target_form != kQVStringLineEndingLineFeed && lf != nullptr);
    return scan;
}

LineEndingScan ScanLineEndings(
    const QVChar* units, uint32_t length, uint32_t target_form, uint32_t options)
{
    LineEndingScan scan { length, length, false };
    // Bit 2 of the options turns U+2028 into a vertical tab, and bit 1 treats U+2029 as a line
    // end; without its bit a separator is left alone.
    bool separators = (options & 2) != 0, paragraphs = (options & 1) != 0;
    for (uint32_t i = 0; i < length; ++i) {
        QVChar unit = units[i];
        // Passes ordinary text with one comparison in most cases. Other low units, such as a tab,
        // get through but match no branch below.
        if (unit > u'\r' && unit != 0x2028 && unit != 0x2029) continue;
        if (unit == u'\r') {
            if (scan.first_return == length) scan.first_return = i;
            scan.changes = true;
        } else if (unit == u'\n') {
            if (scan.first_feed == length) scan.first_feed = i;
            scan.changes |= target_form != kQVStringLineEndingLineFeed;
        } else if (unit == 0x2028) {
            scan.changes |= separators;
        } else if (unit == 0x2029) {
            scan.changes |= paragraphs;
        }
        // Stopping early is sound only once all three answers are settled; text lacking one of
        // them is read to the end, so a first position equal to length really means there is none.
        if (scan.changes && scan.first_return != length && scan.first_feed != length) break;
    }
    return scan;
}

// Writes the text with CR LF and lone CR as line feeds, the separators as the
// options say, and every line feed in the target form; answers the count of
// units written (out may be null to count them only).
template<typename Unit>
size_t WriteLineEndings(
    const Unit* in, uint32_t length, uint32_t target_form, uint32_t options, Unit* out)
{
    // Wider than the length because line ends can double the text when the target is CR LF, beyond
    // 32 bits for a very long string.
    size_t written = 0;
    auto put = [&](Unit unit) {
        if (out != nullptr) out[written] = unit;
        ++written;
    };
    // Each test leaves out one half: the line feed form skips the return, the carriage return form
    // skips the feed, and CR LF skips neither.
    auto put_feed = [&]() {
        if (target_form != kQVStringLineEndingLineFeed) put(Unit(u'\r'));
        if (target_form != kQVStringLineEndingCarriageReturn) put(Unit(u'\n'));
    };
    for (uint32_t i = 0; i < length; ++i) {
        Unit unit = in[i];
        if (unit == Unit(u'\r')) {
            // The feed of a CR LF is swallowed so that the pair makes one line end; CR LF LF makes
            // two.
            if (i + 1 < length && in[i + 1] == Unit(u'\n')) ++i;
            put_feed();
        } else if (unit == Unit(u'\n')
            || (sizeof(Unit) == 2 && unit == Unit(0x2029) && (options & 1) != 0)) {
            // The size test in these conditions keeps bytes out: narrowed to a char, 0x2029 would
            // be 0x29, a closing parenthesis, and 0x2028 an opening one.
            put_feed();
        } else if (sizeof(Unit) == 2 && unit == Unit(0x2028) && (options & 2) != 0) {
            put(Unit(0x000B));
        } else {
            put(unit);
        }
    }
    return written;
}

// The common case, native text to line feeds: the runs between carriage
// returns are copied whole.
uint32_t WriteNativeFeeds(const char* in, uint32_t length, char* out)
{
    // The output never outgrows the input, so length bytes are enough. For "a\r\nb\rc", the runs
    // "a" and "b" are copied with a feed after each, read stands at 3 and then 5, and the tail "c"
    // brings the total to 5 from 6.
    uint32_t read = 0, written = 0;
    while (const char* cr = FindByte(in, length, read, '\r')) {
        uint32_t run = uint32_t(cr - in) - read;
        std::memcpy(out + written, in + read, run);
        written += run;
        out[written++] = '\n';
        read += run + 1;
        if (read < length && in[read] == '\n') ++read;
    }
    std::memcpy(out + written, in + read, length - read);
    return written + (length - read);
}

bool CreateNormalizedNative(
    const char* in, uint32_t length, uint32_t target_form, QVStringRef* r_string)
{
    // Only the CR LF form can grow the text, so only it pays for a counting pass: "a\nb" goes from
    // 3 to 4. For the other forms length is an upper bound, and the text written may be shorter
    // than the buffer.
    size_t count = target_form == kQVStringLineEndingCarriageReturnLineFeed
        ? WriteLineEndings(in, length, target_form, 0, static_cast<char*>(nullptr))
        : length;
    // Checked before the allocation and before the count is narrowed to 32 bits below.
    if (count > kQVStringMaximumLength) return QVErrorThrowOutOfMemory();
    void* block;
    if (!QVMemoryAllocate(count + 1, &block)) return false;
    char* out = static_cast<char*>(block);
    uint32_t written = target_form == kQVStringLineEndingLineFeed
        ? WriteNativeFeeds(in, length, out)
        : uint32_t(WriteLineEndings(in, length, target_form, 0, out));
    return QVStringCreateWithNativeCharBufferAndRelease(
        out, written, uint32_t(count + 1), r_string);
}

bool CreateNormalizedUnits(const QVChar* in, uint32_t length, uint32_t target_form,
    uint32_t options, QVStringRef* r_string)
{
    // The same sizing as for native text: outside the CR LF form each unit read writes at most
    // one. The counting pass must get the same options as the writing pass, since a converted
    // U+2029 also becomes two units.
    size_t count = target_form == kQVStringLineEndingCarriageReturnLineFeed
        ? WriteLineEndings(in, length, target_form, options, static_cast<QVChar*>(nullptr))
        : length;
    if (count > kQVStringMaximumLength) return QVErrorThrowOutOfMemory();
    void* block;
    if (!QVMemoryAllocate((count + 1) * sizeof(QVChar), &block)) return false;
    QVChar* out = static_cast<QVChar*>(block);
    uint32_t written = uint32_t(WriteLineEndings(in, length, target_form, options, out));
    return QVStringCreateWithCharsAndRelease(out, written, r_string);
}

} // namespace

bool QVStringNormalizeLineEndings(QVStringRef string, uint32_t target_form, uint32_t options, QVStringRef* r_string,
                                  uint32_t* r_detected_form)
{
    // The flag on the resolved string decides which buffer is read, and the scan, the detection
    // and the rewrite all follow that one choice.
    const QVString* text = QVStringResolve(string);
    bool unicode = (text->header.flags & kQVStringFlagUnicode) != 0;
    uint32_t length = text->length;
    LineEndingScan scan = unicode ? ScanLineEndings(text->chars, length, target_form, options)
                                  : ScanLineEndings(text->native, length, target_form);

    // The form in use, from the first carriage return and line feed (a
    // return that ends the text has no feed after it).
    uint32_t detected = kQVStringLineEndingLineFeed;
    // Only the first return and the first feed decide, so mixed text is named after its first line
    // end. "a\r\nb" has them at 1 and 2 and is CR LF; "a\rb\n" has 1 and 3 and is a carriage
    // return; "a\nb\r" has the feed first and keeps the default.
    if (scan.first_return < length) {
        if (scan.first_feed < length && scan.first_feed == scan.first_return + 1)
            detected = kQVStringLineEndingCarriageReturnLineFeed;
        else if (scan.first_feed == length || scan.first_return < scan.first_feed)
            detected = kQVStringLineEndingCarriageReturn;
    }

    // Text the pass would leave as it is is shared, not copied.
    bool ok = !scan.changes ? QVStringCopy(string, r_string)
        : unicode ? CreateNormalizedUnits(text->chars, length, target_form, options, r_string)
                  : CreateNormalizedNative(text->native, length, target_form, r_string);
    // The form reported is that of the text as it came in, not of the result. It is written only
    // on success, and a caller that does not need it may pass null.
    if (ok && r_detected_form != nullptr) *r_detected_form = detected;
    return ok;
}
