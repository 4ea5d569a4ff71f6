// Filters of the built-in library: the script functions over the
// foundation's base64 and gzip filters, the two byte tables, URL coding of
// native text, Unicode coding and the binary format language.

#include "QVFilters.h"

#include "QVAutoValue.h"
#include "QVCharset.h"
#include "QVExecContext.h"

#include "QVData.h"
#include "QVFilter.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVUnicode.h"
#include "QVValue.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// One row of sixteen bytes for each high hexadecimal digit of the input.
// clang-format off
const uint8_t kQVFiltersMacToIso[256] = {
    0x00, 0x8A, 0x9A, 0xA6, 0xAD, 0xB2, 0xB3, 0xB9, 0x08, 0x09, 0x0A, 0xBC, 0xBD, 0x0D, 0xBE, 0xD0,
    0xD7, 0xDD, 0xDE, 0xF0, 0xFD, 0xFE, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0x0E, 0xC6, 0xD8,
    0x0F, 0xB1, 0x10, 0x11, 0xA5, 0xB5, 0x12, 0x13, 0x14, 0x15, 0x16, 0xAA, 0xBA, 0x17, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x18, 0x83, 0x19, 0x1B, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x1C, 0xFF, 0x9F, 0x1D, 0xA4, 0x8B, 0x9B, 0x1E, 0x1F,
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0x80, 0xD2, 0xDA, 0xDB, 0xD9, 0x81, 0x88, 0x98, 0xAF, 0x8D, 0x8E, 0x8F, 0xB8, 0x90, 0x9D, 0x9E,
};
// clang-format on

namespace {

// The filters' byte buffers ask for their memory without the throwing form
// of new and throw std::bad_alloc themselves, so that memory running out is
// the exception the callers catch under every allocator (a sanitizer's ends
// the process where the throwing form fails).
template<typename T> struct QuietAllocator {
    using value_type = T;
    QuietAllocator() = default;
    template<typename U> QuietAllocator(const QuietAllocator<U>&) { }
    T* allocate(size_t count)
    {
        void* block = ::operator new(count * sizeof(T), std::nothrow);
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { ::operator delete(block); }
    bool operator==(const QuietAllocator&) const { return true; }
};

using Bytes = std::vector<uint8_t, QuietAllocator<uint8_t>>;

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kLowerHexDigits[] = "0123456789abcdef";

// The string's native bytes (characters without one read as "?").
std::string NativeOf(QVStringRef string)
{
    uint32_t length = QVStringGetLength(string);
    std::string bytes(length, '\0');
    if (length != 0) QVStringGetNativeChars(string, 0, length, bytes.data());
    return bytes;
}

bool NativeString(const char* bytes, size_t count, QVStringRef& r_string)
{
    return QVStringCreateWithNativeChars(bytes, static_cast<uint32_t>(count), &r_string);
}

bool DataOf(const Bytes& bytes, QVDataRef& r_data)
{
    return QVDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &r_data);
}

// The failure without an error number: no result, the status error.
void Fail(QVExecContext& context)
{
    context.SetStatus(kQVExecStatusError);
}

void MapBytes(
    QVExecContext& context, QVDataRef data, const uint8_t (&table)[256], QVDataRef& r_data)
{
    const uint8_t* in = QVDataGetBytePtr(data);
    Bytes out(QVDataGetLength(data));
    for (size_t index = 0; index < out.size(); index++)
        out[index] = table[in[index]];
    if (!DataOf(out, r_data)) Fail(context);
}

bool UrlKeeps(uint8_t byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
        || (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

uint8_t HexValue(uint8_t c)
{
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    return 0;
}

// The names of the text encodings a directive may give in braces.
struct EncodingName {
    const char* name;
    QVStringEncoding encoding;
};
constexpr EncodingName kEncodingNames[] = {
    { "ascii", kQVStringEncodingASCII },
    { "iso88591", kQVStringEncodingISO8859_1 },
    { "macroman", kQVStringEncodingMacRoman },
    { "native", kQVStringEncodingNative },
    { "utf16", kQVStringEncodingUTF16 },
    { "utf16be", kQVStringEncodingUTF16BE },
    { "utf16le", kQVStringEncodingUTF16LE },
    { "utf32", kQVStringEncodingUTF32 },
    { "utf32be", kQVStringEncodingUTF32BE },
    { "utf32le", kQVStringEncodingUTF32LE },
    { "utf8", kQVStringEncodingUTF8 },
    { "cp1252", kQVStringEncodingNative },
};

// Lower-cased letters and digits only; a zero is dropped unless it follows
// another digit.
bool FindEncoding(const char* name, uint32_t length, uint32_t& r_encoding)
{
    std::string key;
    for (uint32_t index = 0; index < length; index++) {
        char c = name[index];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        bool digit = c >= '0' && c <= '9';
        if (!digit && !(c >= 'a' && c <= 'z')) continue;
        if (c == '0' && (key.empty() || key.back() < '0' || key.back() > '9')) continue;
        key += c;
    }
    for (const EncodingName& entry : kEncodingNames) {
        if (key == entry.name) {
            r_encoding = entry.encoding;
            return true;
        }
    }
    return false;
}

// The bytes of a number form: its size, and whether it is read signed.
struct NumberForm {
    char letter;
    uint32_t size;
    bool bigEndian;
    bool isSigned;
    bool isReal;
};
// Decoding: "m" and "n" are both big-endian, read unsigned and signed.
constexpr NumberForm kNumberForms[] = {
    { 'c', 1, false, true, false },
    { 'C', 1, false, false, false },
    { 's', 2, false, true, false },
    { 'S', 2, false, false, false },
    { 'n', 2, true, true, false },
    { 'm', 2, true, false, false },
    { 'i', 4, false, true, false },
    { 'I', 4, false, false, false },
    { 'N', 4, true, true, false },
    { 'M', 4, true, false, false },
    { 'f', 4, false, true, true },
    { 'd', 8, false, true, true },
};

const NumberForm* FindNumberForm(char letter)
{
    for (const NumberForm& form : kNumberForms)
        if (form.letter == letter) return &form;
    return nullptr;
}

void AppendInteger(Bytes& x_out, uint64_t value, uint32_t size, bool big_endian)
{
    for (uint32_t index = 0; index < size; index++) {
        uint32_t shift = 8 * (big_endian ? size - 1 - index : index);
        x_out.push_back(uint8_t(value >> shift));
    }
}

void AppendNumber(Bytes& x_out, const NumberForm& form, double number)
{
    if (form.letter == 'f') {
        float single = static_cast<float>(number);
        uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        AppendInteger(x_out, bits, 4, false);
        return;
    }
    if (form.letter == 'd') {
        uint64_t bits = 0;
        std::memcpy(&bits, &number, sizeof bits);
        AppendInteger(x_out, bits, 8, false);
        return;
    }
    // Truncated toward zero; the form keeps the low bits.
    double whole = std::trunc(number);
    int64_t integer = whole >= 9.2e18 ? INT64_MAX : whole <= -9.2e18 ? INT64_MIN : int64_t(whole);
    AppendInteger(x_out, static_cast<uint64_t>(integer), form.size, form.bigEndian);
}

double ReadNumber(const uint8_t* bytes, const NumberForm& form)
{
    uint64_t value = 0;
    for (uint32_t index = 0; index < form.size; index++) {
        uint32_t shift = 8 * (form.bigEndian ? form.size - 1 - index : index);
        value |= uint64_t(bytes[index]) << shift;
    }
    if (form.letter == 'f') {
        uint32_t bits = uint32_t(value);
        float single = 0;
        std::memcpy(&single, &bits, sizeof single);
        return single;
    }
    if (form.letter == 'd') {
        double real = 0;
        std::memcpy(&real, &value, sizeof real);
        return real;
    }
    if (form.isSigned) {
        uint32_t bits = 8 * form.size;
        int64_t signed_value = int64_t(value << (64 - bits)) >> (64 - bits);
        return double(signed_value);
    }
    return double(value);
}

// The string in an encoding; false when it cannot be converted.
bool Encode(QVStringRef string, uint32_t encoding, Bytes& r_bytes)
{
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToBytes(string, QVStringEncoding(encoding), false, &bytes, &count))
        return false;
    r_bytes.assign(bytes, bytes + count);
    QVMemoryDeallocate(bytes);
    return true;
}

// "u" and "U" with a count: whole grapheme clusters while they fit, then
// copies of the encoded space ("U"), then zero bytes up to the count.
bool EncodeClusters(
    QVStringRef string, uint32_t encoding, uint32_t count, bool pad_with_spaces, Bytes& x_out)
{
    uint32_t* codepoints = nullptr;
    uint32_t length = 0;
    if (!QVStringConvertToUTF32(string, &codepoints, &length)) return false;
    std::vector<uint32_t> all(codepoints, codepoints + length);
    QVMemoryDeallocate(codepoints);
    uint32_t used = 0;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = start + 1;
        while (end < all.size() && !QVUnicodeIsGraphemeBreak(all[end - 1], all[end]))
            end++;
        QVStringRef cluster = nullptr;
        Bytes encoded;
        bool ok = QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(all.data() + start),
                      uint32_t((end - start) * sizeof(uint32_t)), kQVStringEncodingUTF32LE, false,
                      &cluster)
            && Encode(cluster, encoding, encoded);
        QVValueRelease(cluster);
        if (!ok) return false;
        if (used + encoded.size() > count) break;
        x_out.insert(x_out.end(), encoded.begin(), encoded.end());
        used += uint32_t(encoded.size());
        start = end;
    }
    if (pad_with_spaces) {
        Bytes space;
        QVStringRef blank = nullptr;
        bool ok = QVStringCreateWithNativeChars(" ", 1, &blank) && Encode(blank, encoding, space);
        QVValueRelease(blank);
        if (!ok) return false;
        while (!space.empty() && used + space.size() <= count) {
            x_out.insert(x_out.end(), space.begin(), space.end());
            used += uint32_t(space.size());
        }
    }
    x_out.insert(x_out.end(), count - used, 0);
    return true;
}

// "b"/"B" bits or "h"/"H" hexadecimal digits of a value into bytes.
bool PackDigits(const std::string& text, char letter, int32_t count, Bytes& x_out)
{
    bool bits = letter == 'b' || letter == 'B';
    uint32_t per_byte = bits ? 8 : 2;
    uint32_t total = count == kQVBinaryCountAll ? uint32_t(text.size()) : uint32_t(count);
    size_t first = x_out.size();
    x_out.insert(x_out.end(), (total + per_byte - 1) / per_byte, 0);
    uint32_t used = total < text.size() ? total : uint32_t(text.size());
    for (uint32_t index = 0; index < used; index++) {
        char c = text[index];
        uint8_t& byte = x_out[first + index / per_byte];
        if (bits) {
            if (c != '0' && c != '1') return false;
            uint32_t bit = index % 8;
            if (c == '1') byte |= uint8_t(letter == 'B' ? 0x80 >> bit : 1 << bit);
        } else {
            bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex) return false;
            bool high = (index % 2 == 0) == (letter == 'H');
            byte |= uint8_t(high ? HexValue(uint8_t(c)) << 4 : HexValue(uint8_t(c)));
        }
    }
    return true;
}

std::string UnpackDigits(const uint8_t* bytes, char letter, uint32_t count)
{
    std::string text;
    bool bits = letter == 'b' || letter == 'B';
    for (uint32_t index = 0; index < count; index++) {
        if (bits) {
            uint8_t byte = bytes[index / 8];
            uint32_t bit = index % 8;
            bool set = (byte & (letter == 'B' ? 0x80 >> bit : 1 << bit)) != 0;
            text += set ? '1' : '0';
        } else {
            uint8_t byte = bytes[index / 2];
            bool high = (index % 2 == 0) == (letter == 'H');
            text += kLowerHexDigits[high ? byte >> 4 : byte & 15];
        }
    }
    return text;
}

} // namespace

void QVFiltersEvalBase64Encode(QVExecContext& context, QVDataRef data, QVStringRef& r_string)
{
    if (!QVFiltersBase64Encode(data, &r_string)) Fail(context);
}

void QVFiltersEvalBase64Decode(QVExecContext& context, QVStringRef string, QVDataRef& r_data)
{
    if (!QVFiltersBase64Decode(string, &r_data)) Fail(context);
}

void QVFiltersEvalCompress(QVExecContext& context, QVDataRef data, QVDataRef& r_data)
{
    if (!QVFiltersCompress(data, &r_data)) context.Throw(kQVExecErrorCompressFailed);
}

void QVFiltersEvalDecompress(QVExecContext& context, QVDataRef data, QVDataRef& r_data)
{
    if (!QVFiltersIsCompressed(data)) return context.Throw(kQVExecErrorNotCompressed);
    if (!QVFiltersDecompress(data, &r_data)) context.Throw(kQVExecErrorCorrupt);
}

void QVFiltersEvalIsoToMac(QVExecContext& context, QVDataRef data, QVDataRef& r_data)
{
    MapBytes(context, data, kQVFiltersIsoToMac, r_data);
}

void QVFiltersEvalMacToIso(QVExecContext& context, QVDataRef data, QVDataRef& r_data)
{
    MapBytes(context, data, kQVFiltersMacToIso, r_data);
}

void QVFiltersEvalUrlEncode(QVExecContext& context, QVStringRef string, QVStringRef& r_string)
{
    std::string in = NativeOf(string);
    std::string out;
    out.reserve(in.size() + in.size() / 4 + 1);
    for (char c : in) {
        uint8_t byte = uint8_t(c);
        if (UrlKeeps(byte)) {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else if (byte == '\n') {
            out += "%0D%0A";
        } else {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 15];
        }
    }
    if (!NativeString(out.data(), out.size(), r_string)) Fail(context);
}

void QVFiltersEvalUrlDecode(QVExecContext& context, QVStringRef string, QVStringRef& r_string)
{
    std::string in = NativeOf(string);
    std::string out;
    size_t index = 0;
    while (index < in.size()) {
        uint8_t byte = uint8_t(in[index++]);
        if (byte == '%') {
            uint8_t high = index < in.size() ? HexValue(uint8_t(in[index++])) : 0;
            uint8_t low = index < in.size() ? HexValue(uint8_t(in[index++])) : 0;
            uint8_t decoded = uint8_t(high << 4 | low);
            // A carriage return of the "%0D%0A" pair is dropped: the line
            // feed alone stands for the line break.
            if (decoded != '\r') out += char(decoded);
        } else if (byte == '+') {
            out += ' ';
        } else if (byte == '\r') {
            out += '\n';
            if (index < in.size() && in[index] == '\n') index++;
        } else {
            out += char(byte);
        }
    }
    if (!NativeString(out.data(), out.size(), r_string)) Fail(context);
}

void QVFiltersEvalUniEncode(QVExecContext& context, QVStringRef string, QVDataRef& r_data)
{
    if (!QVStringEncode(string, kQVStringEncodingUTF16LE, false, &r_data)) Fail(context);
}

void QVFiltersEvalUniDecode(QVExecContext& context, QVDataRef data, QVStringRef& r_string)
{
    if (!QVStringDecode(data, kQVStringEncodingUTF16LE, false, &r_string)) Fail(context);
}

void QVFiltersEvalUniEncodeLanguage(
    QVExecContext& context, QVDataRef data, QVNameRef language, QVDataRef& r_data)
{
    if (!QVCharsetDecodeData(data, QVCharsetFromName(language), r_data)) Fail(context);
}

void QVFiltersEvalUniDecodeLanguage(
    QVExecContext& context, QVDataRef data, QVNameRef language, QVDataRef& r_data)
{
    if (!QVCharsetEncodeData(data, QVCharsetFromName(language), r_data)) Fail(context);
}

bool QVFiltersParseBinaryDirective(
    const char* format, uint32_t length, uint32_t& x_position, QVBinaryDirective& r_directive)
{
    uint32_t position = x_position;
    if (position >= length) return false;
    QVBinaryDirective directive { format[position++], kQVStringEncodingNative, 1 };
    if (position < length && format[position] == '{') {
        uint32_t name = position + 1;
        uint32_t close = name;
        while (close < length && format[close] != '}')
            close++;
        if (close >= length || !FindEncoding(format + name, close - name, directive.encoding))
            return false;
        position = close + 1;
    }
    if (position < length && format[position] == '*') {
        directive.count = kQVBinaryCountAll;
        position++;
    } else if (position < length && format[position] >= '0' && format[position] <= '9') {
        int64_t count = 0;
        while (position < length && format[position] >= '0' && format[position] <= '9') {
            if (count < INT32_MAX) count = count * 10 + (format[position] - '0');
            position++;
        }
        directive.count = count > INT32_MAX ? INT32_MAX : int32_t(count);
    }
    x_position = position;
    r_directive = directive;
    return true;
}

namespace {

// The bytes of a format's directives over the values; the counts come from
// the script, so the buffer may grow past what memory holds (std::bad_alloc).
void EncodeBinary(QVExecContext& context, QVStringRef format, QVValueRef* values,
    uint32_t value_count, QVDataRef& r_data)
{
    std::string text = NativeOf(format);
    uint32_t length = uint32_t(text.size());
    uint32_t position = 0;
    uint32_t next_value = 0;
    Bytes out;
    while (position < length) {
        QVBinaryDirective directive {};
        if (!QVFiltersParseBinaryDirective(text.data(), length, position, directive))
            return Fail(context);
        if (directive.count == 0 && directive.letter != '@') {
            next_value++;
            continue;
        }
        if (next_value >= value_count) return context.Throw(kQVExecErrorEncodeValue);
        QVValueRef value = values[next_value++];
        char letter = directive.letter;
        if (const NumberForm* form = FindNumberForm(letter)) {
            int32_t repeats = directive.count == kQVBinaryCountAll ? 1 : directive.count;
            for (int32_t repeat = 0; repeat < repeats; repeat++) {
                if (repeat != 0) {
                    if (next_value >= value_count) return context.Throw(kQVExecErrorEncodeValue);
                    value = values[next_value++];
                }
                double number = 0;
                bool converted = false;
                context.TryConvertToReal(value, number, converted);
                if (!converted) return context.Throw(kQVExecErrorBadValue, value);
                AppendNumber(out, *form, number);
            }
            continue;
        }
        QVAutoString string;
        if (!context.ConvertToString(value, string.Out())) return Fail(context);
        std::string native = NativeOf(string);
        bool ok = true;
        switch (letter) {
        case 'a':
        case 'A': {
            size_t count
                = directive.count == kQVBinaryCountAll ? native.size() : size_t(directive.count);
            size_t copied = count < native.size() ? count : native.size();
            out.insert(out.end(), native.begin(), native.begin() + long(copied));
            out.insert(out.end(), count - copied, letter == 'a' ? 0 : ' ');
            break;
        }
        case 'b':
        case 'B':
        case 'h':
        case 'H':
            if (!PackDigits(native, letter, directive.count, out))
                return context.Throw(kQVExecErrorBadValue, value);
            break;
        case 'x': {
            size_t count = directive.count == kQVBinaryCountAll ? QVStringGetLength(string)
                                                                : size_t(directive.count);
            out.insert(out.end(), count, 0);
            break;
        }
        case 'u':
        case 'U': {
            if (directive.count == kQVBinaryCountAll) {
                Bytes encoded;
                ok = Encode(string, directive.encoding, encoded);
                out.insert(out.end(), encoded.begin(), encoded.end());
            } else {
                ok = EncodeClusters(
                    string, directive.encoding, uint32_t(directive.count), letter == 'U', out);
            }
            break;
        }
        default:
            return context.Throw(kQVExecErrorBadValue);
        }
        if (!ok) return Fail(context);
    }
    if (!DataOf(out, r_data)) context.ThrowOutOfMemory();
}

} // namespace

void QVFiltersEvalBinaryEncode(QVExecContext& context, QVStringRef format, QVValueRef* values,
    uint32_t value_count, QVDataRef& r_data)
{
    try {
        EncodeBinary(context, format, values, value_count, r_data);
    } catch (const std::bad_alloc&) {
        context.ThrowOutOfMemory();
    }
}

void QVFiltersEvalBinaryDecode(QVExecContext& context, QVStringRef format, QVDataRef data,
    QVValueRef* r_slots, uint32_t slot_count, uint32_t& r_count)
{
    r_count = 0;
    if (data == nullptr) return context.Throw(kQVExecErrorDecodeData);
    std::string text = NativeOf(format);
    uint32_t length = uint32_t(text.size());
    const uint8_t* bytes = QVDataGetBytePtr(data);
    uint32_t size = QVDataGetLength(data);
    uint32_t position = 0;
    uint32_t at = 0;
    uint32_t slot = 0;
    uint32_t filled = 0;
    // A failure leaves no partial result.
    auto fail = [&](uint32_t error) {
        for (uint32_t index = 0; index < slot_count; index++) {
            QVValueRelease(r_slots[index]);
            r_slots[index] = nullptr;
        }
        if (error == 0) return Fail(context);
        context.Throw(error);
    };
    while (position < length && at < size) {
        QVBinaryDirective directive {};
        if (!QVFiltersParseBinaryDirective(text.data(), length, position, directive))
            return fail(0);
        if (directive.count == 0 && directive.letter != '@') continue;
        char letter = directive.letter;
        uint32_t remaining = size - at;
        if (letter == 'x') {
            uint32_t count = uint32_t(directive.count);
            at = directive.count == kQVBinaryCountAll || count > remaining ? size : at + count;
            if (slot < slot_count) {
                slot++;
                filled++;
            }
            continue;
        }
        if (slot >= slot_count) return fail(kQVExecErrorDecodeTarget);
        if (const NumberForm* form = FindNumberForm(letter)) {
            int32_t repeats = directive.count == kQVBinaryCountAll ? 1 : directive.count;
            for (int32_t repeat = 0; repeat < repeats; repeat++) {
                if (repeat != 0 && ++slot >= slot_count) return fail(kQVExecErrorDecodeData);
                if (size - at < form->size) {
                    at = size;
                    break;
                }
                QVNumberRef number = nullptr;
                if (!QVNumberCreateWithReal(ReadNumber(bytes + at, *form), &number)) return fail(0);
                r_slots[slot] = number;
                filled++;
                at += form->size;
            }
            slot++;
            continue;
        }
        QVStringRef string = nullptr;
        switch (letter) {
        case 'a':
        case 'A':
        case 'u':
        case 'U': {
            uint32_t count
                = directive.count == kQVBinaryCountAll ? remaining : uint32_t(directive.count);
            if (count > remaining) break;
            uint32_t used = count;
            bool ok = true;
            if (letter == 'A') {
                while (used > 0 && (bytes[at + used - 1] == 0 || bytes[at + used - 1] == ' '))
                    used--;
                ok = NativeString(reinterpret_cast<const char*>(bytes + at), used, string);
            } else if (letter == 'a') {
                ok = NativeString(reinterpret_cast<const char*>(bytes + at), used, string);
            } else {
                if (letter == 'U') {
                    Bytes space;
                    QVStringRef blank = nullptr;
                    ok = QVStringCreateWithNativeChars(" ", 1, &blank)
                        && Encode(blank, directive.encoding, space);
                    QVValueRelease(blank);
                    while (ok && !space.empty() && used >= space.size()
                        && std::memcmp(bytes + at + used - space.size(), space.data(), space.size())
                            == 0)
                        used -= uint32_t(space.size());
                }
                ok = ok
                    && QVStringCreateWithBytes(
                        bytes + at, used, QVStringEncoding(directive.encoding), false, &string);
            }
            if (!ok) return fail(0);
            at += count;
            break;
        }
        case 'b':
        case 'B':
        case 'h':
        case 'H': {
            bool bits = letter == 'b' || letter == 'B';
            uint32_t per_byte = bits ? 8 : 2;
            uint64_t count = directive.count == kQVBinaryCountAll ? uint64_t(remaining) * per_byte
                                                                  : uint64_t(directive.count);
            if (count > uint64_t(remaining) * per_byte) break;
            std::string digits = UnpackDigits(bytes + at, letter, uint32_t(count));
            if (!NativeString(digits.data(), digits.size(), string)) return fail(0);
            at += uint32_t((count + per_byte - 1) / per_byte);
            break;
        }
        default:
            return fail(kQVExecErrorDecodeLetter);
        }
        if (string != nullptr) {
            r_slots[slot] = string;
            filled++;
        }
        slot++;
    }
    r_count = filled;
}
