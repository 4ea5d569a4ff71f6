// The paragraph attribute record's copy and the list labels.

#include "QVParagraphAttrs.h"

#include "QVValue.h"

#include <algorithm>
#include <stdio.h>
#include <string.h>

// The metadata is shared by taking one more reference, which the destructor of this copy gives
// back. The two arrays are allocated anew, so either record can change or free its own.
QVParagraphAttrs::QVParagraphAttrs(const QVParagraphAttrs& other)
    : flags(other.flags)
    , grid_flags(other.grid_flags)
    , border_width(other.border_width)
    , padding(other.padding)
    , indent(other.indent)
    , left_indent(other.left_indent)
    , right_indent(other.right_indent)
    , space_above(other.space_above)
    , space_below(other.space_below)
    , tab_stop_count(other.tab_stop_count)
    , list_index(other.list_index)
    , background_color(other.background_color)
    , border_color(other.border_color)
    , metadata(other.metadata != nullptr ? QVValueRetain(other.metadata) : nullptr)
    , tab_align_count(other.tab_align_count)
{
    // The counts were copied by the initialisers, so they already size the new arrays. With a
    // count of zero the pointer stays null.
    if (tab_stop_count != 0) {
        tab_stops.reset(new uint16_t[tab_stop_count]);
        std::copy_n(other.tab_stops.get(), tab_stop_count, tab_stops.get());
    }
    if (tab_align_count != 0) {
        tab_aligns.reset(new int32_t[tab_align_count]);
        std::copy_n(other.tab_aligns.get(), tab_align_count, tab_aligns.get());
    }
}

QVParagraphAttrs::~QVParagraphAttrs()
{
    if (metadata != nullptr) QVValueRelease(metadata);
}

// Only bits 20 and 21 change. The presence bit kQVParagraphAttrTextAlign is not set here, so a
// caller has to see to it. An align of 2 adds 0x200000.
void QVParagraphAttrs::SetAlignBits(uint8_t align)
{
    flags = (flags & ~(0x3u << kQVParagraphAlignShift))
        | (uint32_t(align & 0x3) << kQVParagraphAlignShift);
}

// The depth is stored minus 1 so that 1 to 16 fits four bits. Style 4 at depth 3 gives 0x1000000
// plus 0x8000000. Depth 0 is stored like depth 1, and GetListDepth then returns 1.
void QVParagraphAttrs::SetListBits(uint8_t style, uint8_t depth)
{
    const uint32_t mask
        = (0xFu << kQVParagraphListStyleShift) | (0xFu << kQVParagraphListDepthShift);
    const uint32_t depth_bits = depth == 0 ? 0 : uint32_t(depth - 1) & 0xF;
    flags = (flags & ~mask) | (uint32_t(style & 0xF) << kQVParagraphListStyleShift)
        | (depth_bits << kQVParagraphListDepthShift);
}

namespace {

// The number in bijective base 26: 1 "a", 26 "z", 27 "aa".
uint32_t FormatLatin(uint32_t number, char first, char* r_buffer)
{
    char reversed[16];
    uint32_t count = 0;
    while (number > 0 && count < sizeof reversed) {
        // Taking 1 off first makes each digit run from 0 to 25 with no zero letter. For 28, 27
        // gives "b" and leaves 1, which gives "a"; reversed, that is "ab". Zero writes nothing.
        number -= 1;
        reversed[count++] = char(first + number % 26);
        number /= 26;
    }
    for (uint32_t index = 0; index < count; index++)
        r_buffer[index] = reversed[count - 1 - index];
    return count;
}

uint32_t FormatRoman(uint32_t number, bool upper, char* r_buffer)
{
    static const struct {
        uint32_t value;
        const char* lower;
        const char* upper;
    } kNumerals[] = {
        { 1000, "m", "M" },
        { 900, "cm", "CM" },
        { 500, "d", "D" },
        { 400, "cd", "CD" },
        { 100, "c", "C" },
        { 90, "xc", "XC" },
        { 50, "l", "L" },
        { 40, "xl", "XL" },
        { 10, "x", "X" },
        { 9, "ix", "IX" },
        { 5, "v", "V" },
        { 4, "iv", "IV" },
        { 1, "i", "I" },
    };
    // The cap bounds the label's length: everything above 4000 reads "mmmm", and the longest
    // result, 3888, takes 15 characters.
    number = std::min<uint32_t>(number, 4000);
    uint32_t length = 0;
    // Taking the largest value that fits works because the table falls in value and holds the
    // subtractive pairs: 1994 goes m, cm, xc, iv.
    for (const auto& numeral : kNumerals) {
        while (number >= numeral.value) {
            const char* text = upper ? numeral.upper : numeral.lower;
            const size_t size = strlen(text);
            memcpy(r_buffer + length, text, size);
            length += uint32_t(size);
            number -= numeral.value;
        }
    }
    return length;
}

} // namespace

uint32_t QVListFormatLabel(uint8_t style, uint32_t number, char* r_buffer)
{
    uint32_t length = 0;
    switch (style) {
    case kQVListStyleDecimal:
        length = uint32_t(snprintf(r_buffer, kQVListLabelSize, "%d.", int(number)));
        return length;
    case kQVListStyleLowerLatin:
    case kQVListStyleUpperLatin:
        length = FormatLatin(number, style == kQVListStyleLowerLatin ? 'a' : 'A', r_buffer);
        break;
    case kQVListStyleLowerRoman:
    case kQVListStyleUpperRoman:
        length = FormatRoman(number, style == kQVListStyleUpperRoman, r_buffer);
        break;
    default:
        r_buffer[0] = '\0';
        return 0;
    }
    // The letter and roman helpers write no terminator, so the full stop and the closing null are
    // added here. The returned length leaves out the null.
    r_buffer[length++] = '.';
    r_buffer[length] = '\0';
    return length;
}

QVCodepoint QVListBulletChar(uint8_t style, bool unicode)
{
    if (!unicode) return 0x95;
    // Disc has no case of its own and takes the default bullet.
    switch (style) {
    case kQVListStyleCircle:
        return 0x25E6;
    case kQVListStyleSquare:
        return 0x25AA;
    default:
        return 0x2022;
    }
}
