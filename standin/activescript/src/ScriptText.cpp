// Text between the platform's UTF-16 and the interpreter's strings, which
// hold each UTF-16 unit (a lone surrogate too) as its own byte sequence.

#include "ScriptInternal.h"

namespace qvjs {

// Turns UTF-16 into the interpreter's bytes one unit at a time, without joining surrogate pairs,
// so a pair takes six bytes and a lone half survives: 0xD83D becomes ED A0 BD. UnitsFromInternal
// reads these bytes back, and BstrFromInternal builds on it to hand text to the platform.
std::string InternalFromUnits(const char16_t* units, size_t count)
{
    std::string bytes;
    bytes.reserve(count);
    for (size_t index = 0; index < count; ++index) {
        uint32_t unit = units[index];
        if (unit < 0x80) {
            bytes.push_back(char(unit));
        } else if (unit < 0x800) {
            bytes.push_back(char(0xC0 | (unit >> 6)));
            bytes.push_back(char(0x80 | (unit & 0x3F)));
        } else {
            bytes.push_back(char(0xE0 | (unit >> 12)));
            bytes.push_back(char(0x80 | ((unit >> 6) & 0x3F)));
            bytes.push_back(char(0x80 | (unit & 0x3F)));
        }
    }
    return bytes;
}

std::u16string UnitsFromInternal(const char* text, size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::u16string units;
    units.reserve(length);
    size_t index = 0;
    while (index < length) {
        unsigned char lead = bytes[index];
        if (lead < 0x80) {
            units.push_back(char16_t(lead));
            ++index;
            continue;
        }
        // An extra of zero marks a byte that cannot lead a sequence, such as a stray continuation
        // byte.
        size_t extra = 0;
        uint32_t code = 0;
        if (lead >= 0xC0 && lead < 0xE0) {
            extra = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            extra = 3;
            code = lead & 0x07;
        }
        // Requires the whole sequence to lie inside the text before the loop reads past the lead
        // byte.
        bool good = extra != 0 && length - index > extra;
        for (size_t step = 1; good && step <= extra; ++step) {
            unsigned char next = bytes[index + step];
            good = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!good || code > 0x10FFFF) {
            // Skips a single byte after a bad sequence, so decoding picks up again at the next
            // possible lead.
            units.push_back(u'\xFFFD');
            ++index;
            continue;
        }
        index += extra + 1;
        // Four-byte input becomes a surrogate pair: 0x1F600 leaves 0xF600, giving 0xD83D and
        // 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(char16_t(0xD800 + (code >> 10)));
            units.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(char16_t(code));
        }
    }
    return units;
}

// The caller owns the returned string; it is null when the allocation fails.
BSTR BstrFromInternal(const char* bytes, size_t length)
{
    std::u16string units = UnitsFromInternal(bytes, length);
    return SysAllocStringLen(units.data(), UINT(units.size()));
}

} // namespace qvjs
