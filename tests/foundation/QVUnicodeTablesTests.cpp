// Tests of the Unicode layer's compact tables: each generated table answers as
// ICU does for the property it was taken from (through the class folding the
// generator uses), and the fixed lists keep their ends.

#include "QVString.h"
#include "QVUnicodeTableClasses.h"
#include "QVUnicodeTables.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <vector>

namespace {

// The code point of each byte in the named ICU converter.
std::vector<UChar32> IcuCodePage(const char* name)
{
    // Each byte is converted by itself, which works for single-byte code pages only. The result
    // has 256 entries and is indexed by the byte value.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << name;
    std::vector<UChar32> codepoints;
    for (int byte = 0; byte < 256; ++byte) {
        char source = char(byte);
        // The array starts as zeros, so a byte that converts to nothing is recorded as 0. The
        // second unit leaves room for the terminator that ICU writes.
        UChar unit[2] = {};
        // ICU functions return at once when the status already holds a failure. Without this reset
        // one bad byte would spoil all the bytes after it.
        status = U_ZERO_ERROR;
        ucnv_toUChars(converter, unit, 2, &source, 1, &status);
        codepoints.push_back(unit[0]);
    }
    ucnv_close(converter);
    return codepoints;
}

// The (base, mark) pair of a code point's canonical decomposition, if it is
// exactly that.
bool DecomposesToPair(UChar32 codepoint, UChar32* r_base, UChar32* r_mark)
{
    // The outputs are written only on success, so a caller must not read them after false. U+00E9
    // gives 'e' and 0x301 and returns true; 'A' decomposes to itself, gives one unit and returns
    // false.
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UChar source[2];
    int32_t length = 0;
    // The macro writes the code point as one or two UTF-16 units and moves length on by that
    // number.
    U16_APPEND_UNSAFE(source, length, codepoint);
    UChar out[8];
    int32_t count = unorm2_normalize(nfd, source, length, out, 8, &status);
    // The count is in UTF-16 units and not in code points. The two agree for the code points
    // passed here, which IcuCodePage keeps as single units.
    if (U_FAILURE(status) || count != 2) return false;
    *r_base = out[0];
    *r_mark = out[1];
    return true;
}

} // namespace

TEST(QVUnicodeTables, CodepointToNativeCoversTheDefinedHighBytes)
{
    uint8_t byte = 0;
    ASSERT_TRUE(QVUnicodeMapCodepointToNative(0x20AC, &byte));
    EXPECT_EQ(byte, 0x80);
    ASSERT_TRUE(QVUnicodeMapCodepointToNative(0x0178, &byte));
    EXPECT_EQ(byte, 0x9F);
    // A marker value goes in before the failing lookups. The last check finds it unchanged, which
    // shows that a failed lookup does not write its output.
    byte = 0x42;
    EXPECT_FALSE(QVUnicodeMapCodepointToNative(0x00E9, &byte)); // the caller's own range
    EXPECT_FALSE(QVUnicodeMapCodepointToNative(0x0081, &byte)); // undefined in Windows-1252
    // This value has the same low 16 bits as U+20AC, so a lookup that cut the code point down to
    // 16 bits would wrongly find 0x80.
    EXPECT_FALSE(QVUnicodeMapCodepointToNative(0x1020AC, &byte));
    EXPECT_EQ(byte, 0x42);

    // The table agrees with the string layer's code page both ways.
    int defined = 0;
    for (int high = 0x80; high <= 0x9F; ++high) {
        QVChar unit = QVUnicodeMapNativeToCodepoint(uint8_t(high));
        EXPECT_EQ(unit, QVUnicodeCharMapFromNative(QVNativeChar(high)));
        // A byte that the code page leaves undefined maps to the C1 control of the same value, as
        // 0x81 does to U+0081. A result that stays within 0x80 to 0x9F therefore marks an
        // undefined byte.
        bool undefined = unit >= 0x80 && unit <= 0x9F;
        // The reverse lookup must refuse just these bytes and give back the starting byte for the
        // others.
        EXPECT_EQ(QVUnicodeMapCodepointToNative(unit, &byte), !undefined) << high;
        if (!undefined) {
            EXPECT_EQ(byte, high);
            defined += 1;
        }
    }
    // Of the 32 bytes from 0x80 to 0x9F five are undefined, which leaves 27. The total keeps the
    // loop from passing with too many bytes taken as undefined.
    EXPECT_EQ(defined, 27);
}

TEST(QVUnicodeTables, MacRomanAndIso885915MatchIcu)
{
    std::vector<UChar32> mac_roman = IcuCodePage("macintosh");
    // Only the upper half is walked, since the lower half is ASCII and not in the table.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        QVChar unit = QVUnicodeMapMacRomanToCodepoint(uint8_t(byte));
        EXPECT_EQ(unit, mac_roman[size_t(byte)]) << byte;
        uint8_t back = 0;
        // Going there and back must end at the same byte, so no two bytes of the upper half may
        // share a code point.
        ASSERT_TRUE(QVUnicodeMapCodepointToMacRoman(unit, &back)) << byte;
        EXPECT_EQ(back, byte);
    }
    // This value is written out so that the euro sign's place is fixed without relying on ICU's
    // converter.
    EXPECT_EQ(QVUnicodeMapMacRomanToCodepoint(0xDB), 0x20AC);
    uint8_t byte = 0;
    // ASCII is not found in the reverse table; a caller has to handle it before asking.
    EXPECT_FALSE(QVUnicodeMapCodepointToMacRoman('A', &byte));

    std::vector<UChar32> iso = IcuCodePage("ISO-8859-15");
    for (int value = 0; value < 256; ++value) {
        EXPECT_EQ(QVUnicodeMapISO8859_15ToCodepoint(uint8_t(value)), iso[size_t(value)]) << value;
        // The forward map covers all 256 bytes, but the reverse one knows only 0xA4 to 0xBE. The
        // byte 0xA3 maps forward to U+00A3, yet looking up U+00A3 returns false and leaves it to
        // the caller.
        bool in_table = value >= 0xA4 && value <= 0xBE;
        EXPECT_EQ(QVUnicodeMapCodepointToISO8859_15(UChar32(iso[size_t(value)]), &byte), in_table);
        if (in_table) {
            EXPECT_EQ(byte, value);
        }
    }
}

TEST(QVUnicodeTables, CompositionsFollowCanonicalDecompositions)
{
    // The expected count belongs to the test as much as the range does: bytes without a two-part
    // decomposition are skipped, so a broken decomposition helper would otherwise let the test
    // pass with nothing compared.
    struct CodePage {
        const char* name;
        bool (*compose)(QVCodepoint, QVCodepoint, uint8_t*);
        int first;
        int last;
        int expected_count;
    };
    const CodePage pages[] = {
        { "windows-1252", QVUnicodeComposeToNative, 0x80, 0xFF, 58 },
        { "macintosh", QVUnicodeComposeToMacRoman, 0x80, 0xFF, 53 },
    };
    for (const CodePage& page : pages) {
        std::vector<UChar32> codepoints = IcuCodePage(page.name);
        int count = 0;
        for (int value = page.first; value <= page.last; ++value) {
            UChar32 base, mark;
            // Most letters with one accent pass this filter; plain signs and letters without a
            // decomposition do not, and the compose tables are not asked about them.
            if (!DecomposesToPair(codepoints[size_t(value)], &base, &mark)) continue;
            uint8_t byte = 0;
            // The pair from ICU must lead back to the byte it came from, as 'e' with 0x301 leads
            // to 0xE9 in windows-1252.
            ASSERT_TRUE(page.compose(QVCodepoint(base), QVCodepoint(mark), &byte))
                << page.name << value;
            EXPECT_EQ(byte, value);
            count += 1;
        }
        EXPECT_EQ(count, page.expected_count) << page.name;
    }

    uint8_t byte = 0;
    ASSERT_TRUE(QVUnicodeComposeToNative('e', 0x0301, &byte));
    EXPECT_EQ(byte, 0xE9);
    // This byte lies in the range 0x80 to 0x9F, where windows-1252 differs from Latin-1.
    ASSERT_TRUE(QVUnicodeComposeToNative('z', 0x030C, &byte));
    EXPECT_EQ(byte, 0x9E);
    EXPECT_FALSE(QVUnicodeComposeToNative('q', 0x0301, &byte));
    // A base outside the 8-bit range is refused like a pair with no composition.
    EXPECT_FALSE(QVUnicodeComposeToNative(0x1E00, 0x0301, &byte));
    // The pair need not be a letter and an accent: '=' with the long solidus overlay composes to
    // U+2260, which is 0xAD in Mac Roman.
    ASSERT_TRUE(QVUnicodeComposeToMacRoman('=', 0x0338, &byte));
    EXPECT_EQ(byte, 0xAD);

    struct Pair {
        QVCodepoint base;
        QVCodepoint mark;
        uint8_t byte;
    };
    // These are the bytes where ISO-8859-15 departs from Latin-1 and the new character has a
    // canonical pair. The euro sign and the two OE ligatures have none.
    const Pair iso_pairs[] = {
        { 'S', 0x030C, 0xA6 },
        { 's', 0x030C, 0xA8 },
        { 'Z', 0x030C, 0xB4 },
        { 'z', 0x030C, 0xB8 },
        { 'Y', 0x0308, 0xBE },
    };
    for (const Pair& pair : iso_pairs) {
        ASSERT_TRUE(QVUnicodeComposeToISO8859_15(pair.base, pair.mark, &byte));
        EXPECT_EQ(byte, pair.byte);
    }
    // Latin-1's own compositions are not repeated in the ISO-8859-15 table.
    EXPECT_FALSE(QVUnicodeComposeToISO8859_15('e', 0x0301, &byte));
}

TEST(QVUnicodeTables, CombiningMarksAndBreakAnywhereKeepTheirRangeEnds)
{
    struct Case {
        QVCodepoint codepoint;
        bool expected;
    };
    // The cases stand on either side of the range ends, which are inclusive: 0x0300 and 0x0370
    // belong, 0x02FF and 0x0371 do not. The last three lie above 0xFFFF, so a lookup limited to 16
    // bits would fail them.
    const Case marks[] = {
        { 0x0301, true },
        { 'a', false },
        { 0x0300, true },
        { 0x0370, true },
        { 0x0371, false },
        { 0x02FF, false },
        { 0x1D245, true },
        { 0x1D246, false },
        { 0x10A0D, true },
    };
    for (const Case& test : marks)
        EXPECT_EQ(QVUnicodeIsCombiningMark(test.codepoint), test.expected)
            << std::hex << test.codepoint;

    // Here too the neighbours fix the ends: 0x0E01 is in and 0x0E00 is out, 0x9FBB is in and
    // 0x9FBC is out.
    const Case anywhere[] = {
        { 0x4E00, true },
        { 'A', false },
        { 0x0E01, true },
        { 0x0E84, true },
        { 0x0E85, false },
        { 0x9FBB, true },
        { 0x9FBC, false },
        { 0xFFE4, true },
        { 0xFFE5, false },
        { 0x0E00, false },
    };
    for (const Case& test : anywhere)
        EXPECT_EQ(QVUnicodeIsBreakAnywhere(test.codepoint), test.expected)
            << std::hex << test.codepoint;
}

TEST(QVUnicodeTables, LineBreakClassesMatchIcu)
{
    // The literal values fix the numbering itself: 1 for a closing bracket, 2 for an opening one,
    // 3 for characters that forbid a break and 0 for the rest tried here. The loop below compares
    // two functions and would not notice if both were renumbered together.
    EXPECT_EQ(QVUnicodeGetLineBreakClass('('), 2u);
    EXPECT_EQ(QVUnicodeGetLineBreakClass(')'), 1u);
    EXPECT_EQ(QVUnicodeGetLineBreakClass(0x00A0), 3u);
    EXPECT_EQ(QVUnicodeGetLineBreakClass('a'), 0u);
    EXPECT_EQ(QVUnicodeGetLineBreakClass(0x2060), 3u);
    EXPECT_EQ(QVUnicodeGetLineBreakClass(0x10000), 0u); // only 16-bit code points have classes
    // Every 16-bit code point, so that long runs split across table words are
    // covered as well.
    for (UChar32 codepoint = 0; codepoint <= 0xFFFF; ++codepoint)
        ASSERT_EQ(QVUnicodeGetLineBreakClass(QVCodepoint(codepoint)),
            QVUnicodeTableLineBreakClass(codepoint))
            << std::hex << codepoint;
}

TEST(QVUnicodeTables, WordBreakClassesMatchIcu)
{
    // As with line breaking, these literals hold the class numbers in place. The names in the rule
    // test below go with them: 2 is ALetter, 3 MidLetter, 4 MidNum, 5 MidNumLet, 6 Numeric and 7
    // ExtendNumLet.
    EXPECT_EQ(QVUnicodeGetWordBreakClass('A'), 2u);
    EXPECT_EQ(QVUnicodeGetWordBreakClass(0x30A2), 1u);
    EXPECT_EQ(QVUnicodeGetWordBreakClass(':'), 3u);
    EXPECT_EQ(QVUnicodeGetWordBreakClass(','), 4u);
    EXPECT_EQ(QVUnicodeGetWordBreakClass('\''), 5u);
    EXPECT_EQ(QVUnicodeGetWordBreakClass('7'), 6u);
    EXPECT_EQ(QVUnicodeGetWordBreakClass('_'), 7u);
    EXPECT_EQ(QVUnicodeGetWordBreakClass(' '), 0u);
    // The counter is wider than 16 bits; a 16-bit one would wrap from 0xFFFF to 0 and never end
    // the loop. ASSERT stops at the first mismatch instead of reporting thousands.
    for (UChar32 codepoint = 0; codepoint <= 0xFFFF; ++codepoint)
        ASSERT_EQ(QVUnicodeGetWordBreakClass(QVCodepoint(codepoint)),
            QVUnicodeTableWordBreakClass(codepoint))
            << std::hex << codepoint;
}

TEST(QVUnicodeTables, WordBreakRules)
{
    // The question is whether a word break falls between b and c; a and d are the context on
    // either side. One code point each way is needed because an apostrophe joins letters only when
    // a letter stands on both sides of it.
    struct Case {
        QVCodepoint a, b, c, d;
        bool expected;
    };
    // Several cases differ in one place only, to show which neighbour decides. With '1' and ','
    // around the gap, a following '5' forbids the break and a following space allows it.
    const Case cases[] = {
        { 'a', 'b', 'c', 'd', false }, // ALetter x ALetter
        { 'a', 'b', ' ', 'c', true },
        { 'a', '\'', 's', 'x', false }, // ALetter MidNumLet x ALetter
        { 'x', 'n', '\'', 't', false }, // ALetter x MidNumLet ALetter
        { 'x', 'n', '\'', ' ', true },
        { 'x', 'a', ':', 'b', false }, // MidLetter
        { 'x', 'a', ',', 'b', true }, // MidNum only joins digits
        { ' ', '1', '2', ' ', false },
        { ' ', 'a', '1', ' ', false },
        { ' ', '1', 'a', ' ', false },
        { '1', ',', '5', ' ', false }, // Numeric MidNum x Numeric
        { ' ', '1', ',', '5', false }, // Numeric x MidNum Numeric
        { ' ', '1', ',', ' ', true },
        { ' ', 0x30A2, 0x30A4, ' ', false }, // Katakana
        { ' ', 0x30A2, 'a', ' ', true },
        { ' ', 'a', '_', ' ', false }, // ExtendNumLet
        { ' ', '_', '1', ' ', false },
        { ' ', '_', 0x30A2, ' ', false },
        { ' ', ' ', ' ', ' ', true },
        { ' ', '.', '.', ' ', true },
    };
    for (const Case& test : cases)
        EXPECT_EQ(QVUnicodeIsWordBreak(test.a, test.b, test.c, test.d), test.expected)
            << std::hex << test.a << " " << test.b << " " << test.c << " " << test.d;
}
