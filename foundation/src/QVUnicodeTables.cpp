// The Unicode layer's compact tables: code page mappings, compositions into
// 8-bit code pages, and the character classes of field layout. Every table is
// an array of 32-bit words sorted by key and searched by halving; the tables
// taken from ICU's data are generated at build time (QVUnicodeTablesData.cpp).

#include "QVUnicodeTables.h"

#include "QVString.h"
#include "QVUnicodeTablesInternal.h"

#include <array>
#include <cstddef>

namespace {

// Finds the byte an 8-bit code page has for a code point, or for a base with a mark, and decides
// where text may be divided into lines and words. The hand-written ranges are packed into single
// words at compile time; the other tables arrive already packed. A lookup hands Search a small
// comparison that unpacks one entry, so a table's bit layout and the comparison that reads it must
// change together. The class numbers found this way feed the word boundary rules at the end. The
// tables are constant, so lookups in them keep no state between calls.
struct CodepointRange {
    uint32_t first;
    uint32_t last;
};

// Combining marks: the first code point in the low 24 bits, last - first in
// the top 8, both ends included.
// clang-format off
constexpr CodepointRange kCombiningMarkRanges[] = {
    { 0x0300, 0x034F }, { 0x0350, 0x0370 }, { 0x0483, 0x0487 }, { 0x0591, 0x05BE },
    { 0x05BF, 0x05C0 }, { 0x05C1, 0x05C3 }, { 0x05C4, 0x05C6 }, { 0x05C7, 0x05C8 },
    { 0x0610, 0x0616 }, { 0x064B, 0x065F }, { 0x0670, 0x0671 }, { 0x06D6, 0x06DD },
    { 0x06DF, 0x06E5 }, { 0x06E7, 0x06E9 }, { 0x06EA, 0x06EE }, { 0x0711, 0x0712 },
    { 0x0730, 0x074B }, { 0x07EB, 0x07F4 }, { 0x093C, 0x093D }, { 0x094D, 0x094E },
    { 0x0951, 0x0955 }, { 0x09BC, 0x09BD }, { 0x09CD, 0x09CE }, { 0x0A3C, 0x0A3D },
    { 0x0A4D, 0x0A4E }, { 0x0ABC, 0x0ABD }, { 0x0ACD, 0x0ACE }, { 0x0B3C, 0x0B3D },
    { 0x0B4D, 0x0B4E }, { 0x0BCD, 0x0BCE }, { 0x0C4D, 0x0C4E }, { 0x0C55, 0x0C57 },
    { 0x0CBC, 0x0CBD }, { 0x0CCD, 0x0CCE }, { 0x0D4D, 0x0D4E }, { 0x0DCA, 0x0DCB },
    { 0x0E38, 0x0E3B }, { 0x0E48, 0x0E4C }, { 0x0EB8, 0x0EBA }, { 0x0EC8, 0x0ECC },
    { 0x0F18, 0x0F1A }, { 0x0F35, 0x0F36 }, { 0x0F37, 0x0F38 }, { 0x0F39, 0x0F3A },
    { 0x0F71, 0x0F73 }, { 0x0F74, 0x0F75 }, { 0x0F7A, 0x0F7E }, { 0x0F80, 0x0F81 },
    { 0x0F82, 0x0F85 }, { 0x0F86, 0x0F88 }, { 0x0FC6, 0x0FC7 }, { 0x1037, 0x1038 },
    { 0x1039, 0x103A }, { 0x135F, 0x1360 }, { 0x1714, 0x1715 }, { 0x1734, 0x1735 },
    { 0x17D2, 0x17D3 }, { 0x17DD, 0x17DE }, { 0x18A9, 0x18AA }, { 0x1939, 0x193C },
    { 0x1A17, 0x1A19 }, { 0x1B34, 0x1B35 }, { 0x1B44, 0x1B45 }, { 0x1B6B, 0x1B74 },
    { 0x1DC0, 0x1DCB }, { 0x1DFE, 0x1E00 }, { 0x20D0, 0x20DD }, { 0x20E1, 0x20E2 },
    { 0x20E5, 0x20F0 }, { 0x302A, 0x3030 }, { 0x3099, 0x309B }, { 0xA806, 0xA807 },
    { 0xFB1E, 0xFB1F }, { 0xFE20, 0xFE24 }, { 0x10A0D, 0x10A0E }, { 0x10A0F, 0x10A10 },
    { 0x10A38, 0x10A3B }, { 0x10A3F, 0x10A40 }, { 0x1D165, 0x1D16A }, { 0x1D16D, 0x1D173 },
    { 0x1D17B, 0x1D183 }, { 0x1D185, 0x1D18C }, { 0x1D1AA, 0x1D1AE }, { 0x1D242, 0x1D245 },
};

// Thai, Lao, Myanmar, Hangul Jamo, Khmer, Tai Le, New Tai Lue, CJK radicals
// and ideographs, kana, Bopomofo, Yi, Hangul syllables, CJK compatibility and
// fullwidth forms: (first << 16) | last.
constexpr CodepointRange kBreakAnywhereRanges[] = {
    { 0x0E01, 0x0E3A }, { 0x0E40, 0x0E4E }, { 0x0E81, 0x0E82 }, { 0x0E84, 0x0E84 },
    { 0x0E87, 0x0E88 }, { 0x0E8A, 0x0E8A }, { 0x0E8D, 0x0E8D }, { 0x0E94, 0x0E97 },
    { 0x0E99, 0x0E9F }, { 0x0EA1, 0x0EA3 }, { 0x0EA5, 0x0EA5 }, { 0x0EA7, 0x0EA7 },
    { 0x0EAA, 0x0EAB }, { 0x0EAD, 0x0EB9 }, { 0x0EBB, 0x0EBD }, { 0x0EC0, 0x0EC4 },
    { 0x0EC6, 0x0EC6 }, { 0x0EC8, 0x0ECD }, { 0x0EDC, 0x0EDD }, { 0x1000, 0x1021 },
    { 0x1023, 0x1027 }, { 0x1029, 0x102A }, { 0x102C, 0x1032 }, { 0x1036, 0x1039 },
    { 0x1050, 0x1059 }, { 0x1100, 0x1159 }, { 0x115F, 0x11A2 }, { 0x11A8, 0x11F9 },
    { 0x1780, 0x17D3 }, { 0x17D7, 0x17D7 }, { 0x17DC, 0x17DD }, { 0x1950, 0x196D },
    { 0x1970, 0x1974 }, { 0x1980, 0x19A9 }, { 0x19B0, 0x19C9 }, { 0x19DE, 0x19DF },
    { 0x2E80, 0x2E99 }, { 0x2E9B, 0x2EF3 }, { 0x2F00, 0x2FD5 }, { 0x2FF0, 0x2FFB },
    { 0x3000, 0x3000 }, { 0x3003, 0x3004 }, { 0x3006, 0x3007 }, { 0x3012, 0x3013 },
    { 0x3020, 0x3029 }, { 0x3030, 0x303A }, { 0x303D, 0x303F }, { 0x3042, 0x3042 },
    { 0x3044, 0x3044 }, { 0x3046, 0x3046 }, { 0x3048, 0x3048 }, { 0x304A, 0x3062 },
    { 0x3064, 0x3082 }, { 0x3084, 0x3084 }, { 0x3086, 0x3086 }, { 0x3088, 0x308D },
    { 0x308F, 0x3094 }, { 0x309F, 0x309F }, { 0x30A2, 0x30A2 }, { 0x30A4, 0x30A4 },
    { 0x30A6, 0x30A6 }, { 0x30A8, 0x30A8 }, { 0x30AA, 0x30C2 }, { 0x30C4, 0x30E2 },
    { 0x30E4, 0x30E4 }, { 0x30E6, 0x30E6 }, { 0x30E8, 0x30ED }, { 0x30EF, 0x30F4 },
    { 0x30F7, 0x30FA }, { 0x30FF, 0x30FF }, { 0x3105, 0x312C }, { 0x3131, 0x318E },
    { 0x3190, 0x31B7 }, { 0x31C0, 0x31CF }, { 0x3200, 0x321E }, { 0x3220, 0x3243 },
    { 0x3250, 0x32FE }, { 0x3300, 0x4DB5 }, { 0x4E00, 0x9FBB }, { 0xA000, 0xA014 },
    { 0xA016, 0xA48C }, { 0xA490, 0xA4C6 }, { 0xAC00, 0xD7A3 }, { 0xF900, 0xFA2D },
    { 0xFA30, 0xFA6A }, { 0xFA70, 0xFAD9 }, { 0xFE30, 0xFE34 }, { 0xFE45, 0xFE46 },
    { 0xFE49, 0xFE4F }, { 0xFE51, 0xFE51 }, { 0xFE58, 0xFE58 }, { 0xFE5F, 0xFE66 },
    { 0xFE68, 0xFE68 }, { 0xFE6B, 0xFE6B }, { 0xFF02, 0xFF03 }, { 0xFF06, 0xFF07 },
    { 0xFF0A, 0xFF0B }, { 0xFF0D, 0xFF0D }, { 0xFF0F, 0xFF19 }, { 0xFF1C, 0xFF1E },
    { 0xFF20, 0xFF3A }, { 0xFF3C, 0xFF3C }, { 0xFF3E, 0xFF5A }, { 0xFF5C, 0xFF5C },
    { 0xFF5E, 0xFF5E }, { 0xFFE2, 0xFFE4 },
};
// clang-format on

template<size_t N>
constexpr std::array<uint32_t, N> PackCombiningMarks(const CodepointRange (&ranges)[N])
{
    // The range 0x0483 to 0x0487 becomes 0x04000483: a span of 4 above the first code point. A
    // span above 255 would lose its upper bits in the shift, so a longer range has to be split
    // into several entries.
    std::array<uint32_t, N> words {};
    for (size_t i = 0; i < N; ++i)
        words[i] = ranges[i].first | ((ranges[i].last - ranges[i].first) << 24);
    return words;
}

template<size_t N>
constexpr std::array<uint32_t, N> PackBreakAnywhere(const CodepointRange (&ranges)[N])
{
    // The range 0x0E01 to 0x0E3A becomes 0x0E010E3A. Both ends must fit in 16 bits, since a larger
    // first would lose bits and a larger last would spill into the first.
    std::array<uint32_t, N> words {};
    for (size_t i = 0; i < N; ++i)
        words[i] = (ranges[i].first << 16) | ranges[i].last;
    return words;
}

// The packing keeps the order of the source ranges and does not sort, so new ranges must be
// inserted in ascending order without overlap or Search will miss entries.
constexpr auto kCombiningMarks = PackCombiningMarks(kCombiningMarkRanges);
constexpr auto kBreakAnywhere = PackBreakAnywhere(kBreakAnywhereRanges);
// Pins the number of entries, so adding or dropping a range by accident stops the build. It checks
// neither order nor overlap.
static_assert(kCombiningMarks.size() == 84 && kBreakAnywhere.size() == 106);

// The half-open binary search every table uses. Compare(word) is negative
// when the key lies before the word's entry, positive when after, 0 on a hit.
template<typename Compare>
const uint32_t* Search(const uint32_t* words, uint32_t count, Compare compare)
{
    // The entry sought, if there is one, lies in [low, high). An empty table skips the loop and
    // never reads words.
    uint32_t low = 0;
    uint32_t high = count;
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        int order = compare(words[middle]);
        if (order < 0)
            high = middle;
        else if (order > 0)
            low = middle + 1;
        else
            return &words[middle];
    }
    return nullptr;
}

// Both ends belong to the range, so passing the same value twice asks for an exact match, as the
// pair tables do.
int CompareToRange(uint32_t key, uint32_t first, uint32_t last)
{
    if (key < first) return -1;
    return key > last ? 1 : 0;
}

// Pair tables: the key in the low 24 bits, the byte in the top 8.
bool LookUpByte(const uint32_t* words, uint32_t count, uint32_t key, uint8_t* r_byte)
{
    // The entry is masked but the key is not, so a key above 0xFFFFFF matches nothing. A word
    // 0x800020AC answers the key 0x20AC with byte 0x80.
    const uint32_t* word = Search(words, count,
        [key](uint32_t entry) { return CompareToRange(key, entry & 0xFFFFFF, entry & 0xFFFFFF); });
    // On a miss *r_byte keeps its old value, so callers must test the result before they read it.
    if (word == nullptr) return false;
    *r_byte = uint8_t(*word >> 24);
    return true;
}

// Class tables: (first << 16) | (count << bits) | class, covering first to
// first + count. Only 16-bit code points have a class.
uint32_t LookUpClass(const uint32_t* words, uint32_t count, uint32_t bits, QVCodepoint codepoint)
{
    // An entry has only 16 bits for its first code point, so supplementary characters get class 0
    // without a search.
    if (codepoint > 0xFFFF) return 0;
    const uint32_t* word = Search(words, count, [codepoint, bits](uint32_t entry) {
        uint32_t first = entry >> 16;
        // The stored count is last minus first, not the number of code points. With 3 class bits,
        // 0x004100CA has the low half 0xCA, which is 25 << 3 | 2, and so covers 0x41 to 0x5A with
        // class 2.
        return CompareToRange(codepoint, first, first + ((entry & 0xFFFF) >> bits));
    });
    // The mask keeps just the class bits: 0xCA & 7 is 2. A code point in no range gets 0, the same
    // answer as a character without a class.
    return word == nullptr ? 0 : (*word & ((1u << bits) - 1));
}

// The key of a composition: (base << 16) | mark within 24 bits; pairs that
// do not fit are in no table.
bool CompositionKey(QVCodepoint base, QVCodepoint mark, uint32_t* r_key)
{
    // A base up to 0xFF shifted by 16 stays within the 24 key bits, and a wider mark would
    // overwrite the base. Base 0x65 with mark 0x0301 gives 0x650301.
    if (base > 0xFF || mark > 0xFFFF) return false;
    *r_key = (base << 16) | mark;
    return true;
}

// Looks a base and mark up as one key. If the pair has no key, the && stops before the search, so
// the unset key is never read and *r_byte is not written.
bool Compose(
    const uint32_t* words, uint32_t count, QVCodepoint base, QVCodepoint mark, uint8_t* r_byte)
{
    uint32_t key;
    return CompositionKey(base, mark, &key) && LookUpByte(words, count, key, r_byte);
}

// These numbers are compared directly with what the generated table stores, so they must stay
// equal to those QVUnicodeTableWordBreakClass returns, and none may exceed 7, the most three bits
// can hold.
enum WordBreakClass : uint32_t {
    kOther = 0,
    kKatakana = 1,
    kALetter = 2,
    kMidLetter = 3,
    kMidNum = 4,
    kMidNumLet = 5,
    kNumeric = 6,
    kExtendNumLet = 7,
};

} // namespace

// Returns false, with *r_byte untouched, when the table has no byte for the code point; choosing a
// substitute is left to the caller.
bool QVUnicodeMapCodepointToNative(QVCodepoint codepoint, uint8_t* r_byte)
{
    return LookUpByte(
        kQVUnicodeCodepointToNativeMap, kQVUnicodeCodepointToNativeMapCount, codepoint, r_byte);
}

bool QVUnicodeMapCodepointToMacRoman(QVCodepoint codepoint, uint8_t* r_byte)
{
    return LookUpByte(
        kQVUnicodeCodepointToMacRomanMap, kQVUnicodeCodepointToMacRomanMapCount, codepoint, r_byte);
}

bool QVUnicodeMapCodepointToISO8859_15(QVCodepoint codepoint, uint8_t* r_byte)
{
    return LookUpByte(kQVUnicodeCodepointToISO8859_15Map, kQVUnicodeCodepointToISO8859_15MapCount,
        codepoint, r_byte);
}

// Takes a base and one mark as separate code points and succeeds only if the code page has a
// single byte for the pair.
bool QVUnicodeComposeToNative(QVCodepoint base, QVCodepoint mark, uint8_t* r_byte)
{
    return Compose(
        kQVUnicodeComposeToNativeMap, kQVUnicodeComposeToNativeMapCount, base, mark, r_byte);
}

bool QVUnicodeComposeToMacRoman(QVCodepoint base, QVCodepoint mark, uint8_t* r_byte)
{
    return Compose(
        kQVUnicodeComposeToMacRomanMap, kQVUnicodeComposeToMacRomanMapCount, base, mark, r_byte);
}

bool QVUnicodeComposeToISO8859_15(QVCodepoint base, QVCodepoint mark, uint8_t* r_byte)
{
    return Compose(kQVUnicodeComposeToISO8859_15Map, kQVUnicodeComposeToISO8859_15MapCount, base,
        mark, r_byte);
}

QVChar QVUnicodeMapNativeToCodepoint(uint8_t byte)
{
    // The native code page's own table, shared with the string layer.
    return QVUnicodeCharMapFromNative(QVNativeChar(byte));
}

QVChar QVUnicodeMapMacRomanToCodepoint(uint8_t byte)
{
    // The table starts at byte 0x80, so 0x80 reads entry 0 and 0xFF reads entry 127. The function
    // is meant for the upper half only: the mask keeps smaller bytes in bounds, but 0x41 would
    // read the entry of 0xC1.
    return kQVUnicodeMacRomanToCodepointMap[(byte - 0x80) & 0x7F];
}

QVChar QVUnicodeMapISO8859_15ToCodepoint(uint8_t byte)
{
    // ISO-8859-15 is ISO-8859-1 except for eight bytes of 0xA4-0xBE, which
    // the inverse table already holds.
    if (byte >= 0xA4 && byte <= 0xBE) {
        // The table is sorted by code point, not by byte, so the reverse lookup has to scan it.
        // For byte 0xA4 it stops at the word 0xA40020AC and returns U+20AC.
        for (uint32_t i = 0; i < kQVUnicodeCodepointToISO8859_15MapCount; ++i) {
            if ((kQVUnicodeCodepointToISO8859_15Map[i] >> 24) == byte)
                return QVChar(kQVUnicodeCodepointToISO8859_15Map[i] & 0xFFFFFF);
        }
    }
    // Reached for bytes outside the range and for those inside it that the scan did not find; both
    // keep their ISO-8859-1 meaning, where byte and code point are equal.
    return byte;
}

bool QVUnicodeIsCombiningMark(QVCodepoint codepoint)
{
    return Search(kCombiningMarks.data(), kCombiningMarks.size(), [codepoint](uint32_t entry) {
        // Undoes PackCombiningMarks: 0x04000483 gives first 0x0483 and last 0x0487, so 0x0485 is a
        // hit. With 24 bits for the first code point, marks above 0xFFFF are found too.
        uint32_t first = entry & 0xFFFFFF;
        return CompareToRange(codepoint, first, first + (entry >> 24));
    }) != nullptr;
}

bool QVUnicodeIsBreakAnywhere(QVCodepoint codepoint)
{
    return Search(kBreakAnywhere.data(), kBreakAnywhere.size(), [codepoint](uint32_t entry) {
        // The code point is compared at full width, so one above 0xFFFF lies after the last range
        // and gives false instead of matching by its low 16 bits.
        return CompareToRange(codepoint, entry >> 16, entry & 0xFFFF);
    }) != nullptr;
}

uint32_t QVUnicodeGetLineBreakClass(QVCodepoint codepoint)
{
    // The 2 is the width of the class field and must match how the generated table was packed.
    return LookUpClass(kQVUnicodeLineBreakRanges, kQVUnicodeLineBreakRangesCount, 2, codepoint);
}

uint32_t QVUnicodeGetWordBreakClass(QVCodepoint codepoint)
{
    // Eight word break classes need three bits, which leaves 13 bits for the count of a range.
    return LookUpClass(kQVUnicodeWordBreakRanges, kQVUnicodeWordBreakRangesCount, 3, codepoint);
}

// Decides whether a boundary lies between b and c; a and d are only context for rules that look
// one character further. The rules can only forbid a break, so their order does not affect the
// result. An outer position with no character needs a code point of class 0, which switches those
// wider rules off.
bool QVUnicodeIsWordBreak(QVCodepoint a, QVCodepoint b, QVCodepoint c, QVCodepoint d)
{
    uint32_t before = QVUnicodeGetWordBreakClass(a);
    uint32_t left = QVUnicodeGetWordBreakClass(b);
    uint32_t right = QVUnicodeGetWordBreakClass(c);
    uint32_t after = QVUnicodeGetWordBreakClass(d);
    // kMidNumLet counts as a joiner both between letters and between digits, so it appears in this
    // test and in the next one.
    auto is_mid_letter = [](uint32_t value) { return value == kMidLetter || value == kMidNumLet; };
    auto is_mid_num = [](uint32_t value) { return value == kMidNum || value == kMidNumLet; };
    auto is_word = [](uint32_t value) {
        return value == kALetter || value == kNumeric || value == kKatakana;
    };

    if (left == kALetter && right == kALetter) // WB5
        return false;
    // Looks past the joiner: in "can't" the n and the apostrophe stay together because a t
    // follows, while an apostrophe at the end of a word is split off.
    if (left == kALetter && is_mid_letter(right) && after == kALetter) // WB6
        return false;
    // The other half of the same case: between the apostrophe and the t, the n before the joiner
    // is what forbids the break.
    if (before == kALetter && is_mid_letter(left) && right == kALetter) // WB7
        return false;
    if (left == kNumeric && right == kNumeric) // WB8
        return false;
    if ((left == kALetter && right == kNumeric)
        || (left == kNumeric && right == kALetter)) // WB9, WB10
        return false;
    // In "3,14" this rule holds the comma to the 1 after it and the next rule holds the 3 to the
    // comma. In "3, " the comma has no digit after it, so a break falls before it.
    if (before == kNumeric && is_mid_num(left) && right == kNumeric) // WB11
        return false;
    if (left == kNumeric && is_mid_num(right) && after == kNumeric) // WB12
        return false;
    if (left == kKatakana && right == kKatakana) // WB13
        return false;
    // kExtendNumLet is tested separately because is_word leaves it out; this keeps a run such as
    // "__" in one piece.
    if ((is_word(left) || left == kExtendNumLet) && right == kExtendNumLet) // WB13a
        return false;
    if (left == kExtendNumLet && is_word(right)) // WB13b
        return false;
    // Every rule above needs a class other than 0 on both sides, so a break falls next to any
    // character without a class, including all those above 0xFFFF.
    return true;
}
