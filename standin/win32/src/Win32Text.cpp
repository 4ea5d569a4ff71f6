// Text in the stand-in: UTF-16/UTF-8 conversion, OLE strings and the code-page
// converters.

#include "Win32Internal.h"

#include <errno.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Windows-1252's bytes 0x80-0x9F; the five bytes it leaves undefined stand for
// the C1 controls of the same value.
const char16_t kCodePage1252High[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
    0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019,
    0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E,
    0x0178 };

// The first half of a surrogate pair, which carries the upper ten bits.
bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The second half of a surrogate pair, which carries the lower ten bits.
bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Reads one code point from UTF-16; lone surrogates come back as themselves
// with valid set to false.
uint32_t NextCodepoint(const WCHAR* text, size_t count, size_t& index, bool& valid)
{
    // The index must be below count on entry; it moves past one unit, or past two for a pair.
    uint32_t unit = text[index++];
    valid = true;
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The index test keeps a high surrogate at
    // the end of the text from reading beyond it.
    if (IsHighSurrogate(unit) && index < count && IsLowSurrogate(text[index]))
        return 0x10000 + ((unit - 0xD800) << 10) + (text[index++] - 0xDC00);
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
        valid = false;
    return unit;
}

// Does not check for surrogates, so callers replace an invalid code point with U+FFFD first.
// U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t codepoint)
{
    if (codepoint < 0x80) {
        out += char(codepoint);
    } else if (codepoint < 0x800) {
        out += char(0xC0 | (codepoint >> 6));
        out += char(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        out += char(0xE0 | (codepoint >> 12));
        out += char(0x80 | ((codepoint >> 6) & 0x3F));
        out += char(0x80 | (codepoint & 0x3F));
    } else {
        out += char(0xF0 | (codepoint >> 18));
        out += char(0x80 | ((codepoint >> 12) & 0x3F));
        out += char(0x80 | ((codepoint >> 6) & 0x3F));
        out += char(0x80 | (codepoint & 0x3F));
    }
}

// The reverse of the pair arithmetic in NextCodepoint: U+1F600 less 0x10000 is 0xF600, whose upper
// bits give D83D and lower ten bits DE00.
void AppendUtf16(std::u16string& out, uint32_t codepoint)
{
    if (codepoint < 0x10000) {
        out += char16_t(codepoint);
    } else {
        codepoint -= 0x10000;
        out += char16_t(0xD800 + (codepoint >> 10));
        out += char16_t(0xDC00 + (codepoint & 0x3FF));
    }
}

// Decodes one UTF-8 sequence; overlong forms, surrogates, values above
// U+10FFFF and truncated sequences are invalid and consume one byte.
uint32_t NextUtf8(const unsigned char* bytes, size_t count, size_t& index, bool& valid)
{
    unsigned char lead = bytes[index];
    valid = true;
    size_t length;
    uint32_t codepoint;
    uint32_t minimum;
    if (lead < 0x80) {
        index += 1;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte fixes the length and supplies the top bits; minimum is the smallest value
        // that needs this length, used below to detect overlong forms.
        length = 2, codepoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codepoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codepoint = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (80 to BF) or F8 to FF cannot start a sequence.
        index += 1;
        valid = false;
        return 0xFFFD;
    }
    if (index + length > count) {
        index += 1;
        valid = false;
        return 0xFFFD;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = bytes[index + i];
        // Only the lead is consumed, so a byte that interrupts a sequence is decoded in its own
        // right: E2 41 gives U+FFFD and then "A".
        if ((next & 0xC0) != 0x80) {
            index += 1;
            valid = false;
            return 0xFFFD;
        }
        codepoint = (codepoint << 6) | (next & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum of 0x80, and ED A0 80 decodes to the surrogate D800;
    // both are refused here although their bit patterns are well formed.
    if (codepoint < minimum || codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) {
        index += 1;
        valid = false;
        return 0xFFFD;
    }
    index += length;
    return codepoint;
}

// Returns false when the code page lacks the character; byte is then not to be used, since the
// first two branches store a truncated value before they test the range. A code page other than
// 20127 and 28591 is treated as 1252.
bool SingleByteEncode(UINT code_page, uint32_t codepoint, unsigned char& byte)
{
    if (code_page == 20127) {
        byte = (unsigned char)codepoint;
        return codepoint < 0x80;
    }
    if (code_page == 28591) {
        byte = (unsigned char)codepoint;
        return codepoint < 0x100;
    }
    // In these ranges 1252 has the same values as Unicode.
    if (codepoint < 0x80 || (codepoint >= 0xA0 && codepoint <= 0xFF)) {
        byte = (unsigned char)codepoint;
        return true;
    }
    // Looks the character up backwards: U+20AC is at position 0 and gives 0x80. U+0080 is not in
    // the table, so it has no byte in 1252.
    for (int i = 0; i < 32; ++i) {
        if (kCodePage1252High[i] == codepoint) {
            byte = (unsigned char)(0x80 + i);
            return true;
        }
    }
    return false;
}

// Only 20127 has invalid bytes, those from 0x80 up. 28591 maps each byte to the code point of the
// same value, as 1252 does outside 0x80 to 0x9F.
uint32_t SingleByteDecode(UINT code_page, unsigned char byte, bool& valid)
{
    valid = true;
    if (code_page == 20127 && byte >= 0x80) {
        valid = false;
        return 0xFFFD;
    }
    if (code_page == 1252 && byte >= 0x80 && byte < 0xA0)
        return kCodePage1252High[byte - 0x80];
    return byte;
}

// Must run before the IsNativeCodePage test, which does not know the two symbolic values. The
// result agrees with GetACP.
UINT ResolveCodePage(UINT code_page)
{
    if (code_page == CP_ACP || code_page == CP_OEMCP)
        return 1252;
    return code_page;
}

// These are the code pages that the conversion loops handle themselves. One added here also needs
// its own branch in SingleByteEncode and SingleByteDecode, or it would be converted as 1252.
bool IsNativeCodePage(UINT code_page)
{
    return code_page == CP_UTF8 || code_page == 1252 || code_page == 28591 || code_page == 20127;
}

// The C library's name of a Windows code page that the stand-in does not
// convert itself.
std::string ConverterName(UINT code_page)
{
    switch (code_page) {
    case 10000:
        return "MACINTOSH";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 20932:
        return "EUC-JP";
    case 51949:
        return "EUC-KR";
    case 54936:
        return "GB18030";
    case 65000:
        return "UTF-7";
    default:
        break;
    }
    char name[24];
    // The part number is the code page less 28590: 28605 becomes ISO-8859-15. 28591 is native and
    // does not need a converter.
    if (code_page >= 28592 && code_page <= 28606)
        std::snprintf(name, sizeof name, "ISO-8859-%u", code_page - 28590);
    else
        std::snprintf(name, sizeof name, "CP%u", code_page);
    return name;
}

// A converter between the code page and host-order UTF-16, closed on scope exit.
struct Converter {
    // The value that iconv_open returns on failure, so one test covers an unopened and a refused
    // converter.
    iconv_t handle = iconv_t(-1);
    Converter(UINT code_page, bool to_wide)
    {
        std::string name = ConverterName(code_page);
        // iconv_open takes the target first. Naming the byte order keeps byte order marks out of
        // the conversion, which plain UTF-16 may add or interpret.
        handle = to_wide ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
    }
    ~Converter()
    {
        if (Valid())
            iconv_close(handle);
    }
    bool Valid() const { return handle != iconv_t(-1); }
    // A copy would close the same handle a second time.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
};

// For a code page that is not native this opens a converter just to see whether the host has one,
// so the answer depends on the host's iconv.
bool IsSupportedCodePage(UINT code_page)
{
    return IsNativeCodePage(code_page) || Converter(code_page, true).Valid();
}

// Decodes the bytes through the C library; an undecodable sequence gives
// U+FFFD for its first byte, or fails when strict.
bool ConvertedToWide(UINT code_page, const char* bytes, size_t count, bool strict, std::u16string& out)
{
    // Returns false for a missing converter or, when strict, at the first bad sequence; out may
    // then hold the text decoded so far, which the caller must discard.
    Converter converter(code_page, true);
    if (!converter.Valid())
        return false;
    char* input = const_cast<char*>(bytes);
    size_t input_left = count;
    char16_t buffer[256];
    while (input_left != 0) {
        char* output = reinterpret_cast<char*>(buffer);
        size_t output_left = sizeof buffer;
        size_t converted = iconv(converter.handle, &input, &input_left, &output, &output_left);
        // iconv advances the input and fills the buffer even when it stops with an error, so the
        // output is collected before the result is examined.
        out.append(buffer, (sizeof buffer - output_left) / sizeof(char16_t));
        // E2BIG only means that the buffer is full; the next round goes on with an empty one.
        if (converted != size_t(-1) || errno == E2BIG)
            continue;
        if (strict)
            return false;
        out += char16_t(0xFFFD);
        // A sequence cut off at the end of the input also lands here. Skipping a byte each time
        // makes the loop end.
        input += 1;
        input_left -= 1;
        // Returns the converter to its initial state, so that a shift state left by the bad bytes
        // does not affect what follows.
        iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

// Encodes the UTF-16 units through the C library; a character the code page
// lacks gives the default character.
bool ConvertedFromWide(UINT code_page, const WCHAR* wide, size_t count, char default_char, std::string& out,
                       bool& used_default)
{
    Converter converter(code_page, false);
    if (!converter.Valid())
        return false;
    char* input = reinterpret_cast<char*>(const_cast<WCHAR*>(wide));
    size_t input_left = count * sizeof(WCHAR);
    char buffer[512];
    // Input is counted in bytes, and a further round needs at least one whole unit.
    while (input_left >= sizeof(WCHAR)) {
        char* output = buffer;
        size_t output_left = sizeof buffer;
        size_t converted = iconv(converter.handle, &input, &input_left, &output, &output_left);
        out.append(buffer, sizeof buffer - output_left);
        if (converted != size_t(-1) || errno == E2BIG)
            continue;
        out += default_char;
        // Only ever set, never cleared, so the caller must initialise it to false.
        used_default = true;
        // iconv leaves the input pointer at the character it could not convert, which gives that
        // character's unit index.
        size_t index = size_t(reinterpret_cast<WCHAR*>(input) - wide);
        // A surrogate pair is one character, so it is skipped whole and gives one default
        // character instead of two.
        bool pair = index + 1 < count && IsHighSurrogate(wide[index]) && IsLowSurrogate(wide[index + 1]);
        size_t skipped = (pair ? 2 : 1) * sizeof(WCHAR);
        input += skipped;
        input_left -= skipped < input_left ? skipped : input_left;
        iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

} // namespace

namespace win32 {

// The text must be non-null and end with a zero unit, which is not counted.
size_t WideLength(const WCHAR* text)
{
    size_t length = 0;
    while (text[length] != 0)
        length += 1;
    return length;
}

// Converts exactly count units, embedded zeros included; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const WCHAR* text, size_t count)
{
    std::string out;
    // Exact for ASCII only; a single unit can take up to three bytes, and the string grows then.
    out.reserve(count);
    size_t index = 0;
    while (index < count) {
        bool valid;
        uint32_t codepoint = NextCodepoint(text, count, index, valid);
        AppendUtf8(out, valid ? codepoint : 0xFFFD);
    }
    return out;
}

std::string Utf16ToUtf8(const WCHAR* text)
{
    return Utf16ToUtf8(text, WideLength(text));
}

std::u16string Utf8ToUtf16(const char* text, size_t count)
{
    std::u16string out;
    // Enough for all input: a sequence never gives more units than it has bytes.
    out.reserve(count);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t index = 0;
    while (index < count) {
        bool valid;
        // The validity flag can be ignored because NextUtf8 already returns U+FFFD for bad input.
        AppendUtf16(out, NextUtf8(bytes, count, index, valid));
    }
    return out;
}

} // namespace win32

extern "C" {

BSTR WINAPI SysAllocString(const OLECHAR* text)
{
    // Null stays null and does not become an allocated empty string.
    if (text == nullptr)
        return nullptr;
    return SysAllocStringLen(text, UINT(win32::WideLength(text)));
}

// The result points past the start of the allocation, so it must be released with SysFreeString
// and not with free. Null text gives count zero units for the caller to fill in.
BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT count)
{
    // A 4-byte length prefix in bytes, the units, then a zero unit.
    unsigned char* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + (size_t(count) + 1) * sizeof(OLECHAR)));
    if (block == nullptr)
        return nullptr;
    // The prefix leaves out the terminator: 3 units store 6, in a block of 4 + 8 bytes.
    uint32_t bytes = count * uint32_t(sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof bytes);
    BSTR result = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
    if (text != nullptr)
        std::memcpy(result, text, size_t(count) * sizeof(OLECHAR));
    else
        std::memset(result, 0, size_t(count) * sizeof(OLECHAR));
    result[count] = 0;
    return result;
}

// Reads the prefix instead of searching for a zero, so zeros inside the string count towards its
// length.
UINT WINAPI SysStringLen(BSTR text)
{
    if (text == nullptr)
        return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

void WINAPI SysFreeString(BSTR text)
{
    // Steps back over the prefix to the address that malloc returned.
    if (text != nullptr)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

// Consoles use UTF-8, unlike the ANSI code page that GetACP reports.
UINT WINAPI GetConsoleOutputCP(void)
{
    return CP_UTF8;
}

UINT WINAPI GetConsoleCP(void)
{
    return CP_UTF8;
}

UINT WINAPI GetACP(void)
{
    return 1252;
}

// Converts the whole text into a string first and only then looks at the caller's buffer, so a
// size query and the real call give the same length, and a failed call writes no bytes.
int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, LPSTR bytes,
                               int byte_count, LPCSTR default_char, LPBOOL r_used_default)
{
    code_page = ResolveCodePage(code_page);
    if (wide == nullptr || wide_count == 0 || byte_count < 0 || !IsSupportedCodePage(code_page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative count means zero-terminated text, and the terminator is converted too; with an
    // explicit count the output gets no terminator of its own.
    size_t count = wide_count < 0 ? win32::WideLength(wide) + 1 : size_t(wide_count);
    std::string out;
    bool used_default = false;
    if (!IsNativeCodePage(code_page))
        ConvertedFromWide(code_page, wide, count, default_char != nullptr ? *default_char : '?', out, used_default);
    // For a code page converted through iconv the text is already done, and starting at count
    // skips the loop.
    size_t index = IsNativeCodePage(code_page) ? 0 : count;
    while (index < count) {
        bool valid;
        uint32_t codepoint = NextCodepoint(wide, count, index, valid);
        if (code_page == CP_UTF8) {
            // Only UTF-8 output heeds this flag; in the single-byte code pages a lone surrogate
            // gives the default character.
            if (!valid && (flags & WC_ERR_INVALID_CHARS) != 0) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            AppendUtf8(out, valid ? codepoint : 0xFFFD);
            continue;
        }
        unsigned char byte;
        if (valid && SingleByteEncode(code_page, codepoint, byte)) {
            out += char(byte);
        } else {
            out += default_char != nullptr ? *default_char : '?';
            used_default = true;
        }
    }
    // Stored before the size checks, so a size query reports it as well.
    if (r_used_default != nullptr)
        *r_used_default = used_default ? TRUE : FALSE;
    if (byte_count == 0)
        return int(out.size());
    if (out.size() > size_t(byte_count)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(bytes, out.data(), out.size());
    return int(out.size());
}

// Mirrors WideCharToMultiByte: the complete result is built first, and sizes count UTF-16 units,
// so a character above U+FFFF counts as two.
int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR bytes, int byte_count, LPWSTR wide,
                               int wide_count)
{
    code_page = ResolveCodePage(code_page);
    if (bytes == nullptr || byte_count == 0 || wide_count < 0 || !IsSupportedCodePage(code_page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The terminator is included for a negative count, so the result is then terminated as well.
    size_t count = byte_count < 0 ? std::strlen(bytes) + 1 : size_t(byte_count);
    const unsigned char* input = reinterpret_cast<const unsigned char*>(bytes);
    std::u16string out;
    if (!IsNativeCodePage(code_page)
        && !ConvertedToWide(code_page, bytes, count, (flags & MB_ERR_INVALID_CHARS) != 0, out)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    size_t index = IsNativeCodePage(code_page) ? 0 : count;
    while (index < count) {
        bool valid;
        uint32_t codepoint = code_page == CP_UTF8 ? NextUtf8(input, count, index, valid)
                                                  : SingleByteDecode(code_page, input[index++], valid);
        // Without the flag the U+FFFD that the decoders return for bad input goes into the text.
        if (!valid && (flags & MB_ERR_INVALID_CHARS) != 0) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        AppendUtf16(out, codepoint);
    }
    if (wide_count == 0)
        return int(out.size());
    if (out.size() > size_t(wide_count)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Sizes are in units up to here, but memcpy needs bytes.
    std::memcpy(wide, out.data(), out.size() * sizeof(WCHAR));
    return int(out.size());
}

} // extern "C"
