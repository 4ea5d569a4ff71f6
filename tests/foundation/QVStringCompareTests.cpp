// Tests of string comparison, ordering, hashing and search. Every case runs
// over both storage forms of each text (native where the text allows it, and
// UTF-16) and must give the same answer in every pairing.

#include "QVString.h"

#include "QVUnicodeInternal.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr QVStringCompareOption kAllOptions[] = { kQVStringCompareExact, kQVStringCompareNormalized,
    kQVStringCompareCaseless, kQVStringCompareCaselessNormalized };

// Owns the storage forms of one text: the natural one (native when every
// character has a native byte) and a UTF-16 copy.
class Forms {
public:
    explicit Forms(const std::u16string& text)
    {
        QVStringRef natural;
        EXPECT_TRUE(QVStringCreateWithChars(text.data(), uint32_t(text.size()), &natural));
        m_strings.push_back(natural);
        QVStringRef wide;
        EXPECT_TRUE(QVStringUnicodeCopy(natural, &wide));
        EXPECT_FALSE(text.size() > 0 && QVStringIsNative(wide));
        m_strings.push_back(wide);
    }
    ~Forms()
    {
        for (QVStringRef string : m_strings)
            QVValueRelease(string);
    }
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    const std::vector<QVStringRef>& All() const { return m_strings; }
    QVStringRef Natural() const { return m_strings[0]; }

private:
    std::vector<QVStringRef> m_strings;
};

const char* FormName(QVStringRef string)
{
    return QVStringIsNative(string) ? "native" : "utf16";
}

// Runs check(a, b) over every pairing of the forms of the two texts.
template<typename Check>
void ForEachPairing(const std::u16string& a, const std::u16string& b, Check check)
{
    Forms forms_a(a);
    Forms forms_b(b);
    for (QVStringRef x : forms_a.All()) {
        for (QVStringRef y : forms_b.All()) {
            SCOPED_TRACE(std::string(FormName(x)) + " / " + FormName(y));
            check(x, y);
        }
    }
}

} // namespace

TEST(QVStringCompare, EqualityAgreesAcrossStorage)
{
    struct Case {
        std::u16string a, b;
        bool expected[4]; // by option 0-3
    } cases[] = {
        { u"ABC", u"abc", { false, false, true, true } },
        { u"e\u0301", u"\u00E9", { false, true, false, true } },
        { u"E\u0301", u"\u00E9", { false, false, false, true } },
        { u"\u00B5", u"\u039C", { false, false, true, true } }, // micro sign and capital mu
        { u"k", u"\u212A", { false, false, true, true } }, // Kelvin sign folds to k
        { u"\u00FF", u"\u0178", { false, false, true, true } }, // y diaeresis, native 0x9F
        { u"stra\u00DFe", u"STRASSE", { false, false, false, false } }, // simple folding
        { u"\u20AC", u"\u20AC", { true, true, true, true } },
        { u"", u"a", { false, false, false, false } },
        { u"a\U0001F600", u"A\U0001F600", { false, false, true, true } },
        { u"\u03A9", u"\u2126",
            { false, true, true, true } }, // ohm sign: NFC omega, folds to omega
    };
    for (const Case& c : cases) {
        for (QVStringCompareOption options : kAllOptions) {
            SCOPED_TRACE("options " + std::to_string(options));
            ForEachPairing(c.a, c.b, [&](QVStringRef a, QVStringRef b) {
                EXPECT_EQ(QVStringIsEqualTo(a, b, options), c.expected[options]);
                EXPECT_EQ(QVStringIsEqualTo(b, a, options), c.expected[options]);
                if (c.expected[options]) {
                    EXPECT_EQ(QVStringHash(a, options), QVStringHash(b, options));
                }
            });
        }
    }
}

TEST(QVStringCompare, HashDependsOnlyOnTheText)
{
    const std::u16string texts[] = { u"abc", u"ABC", u"\u00B5m", u"\u20AC\u0178\u00DF", u"",
        u"Z\u00E9\u00C9", u"x\U0001F600" };
    for (const std::u16string& text : texts) {
        Forms forms(text);
        for (QVStringCompareOption options : kAllOptions)
            EXPECT_EQ(QVStringHash(forms.All()[0], options), QVStringHash(forms.All()[1], options))
                << "options " << options;
    }
    // The caseless hash of UTF-16 text takes a loop of its own; it must agree
    // with the hash over the filter chain.
    const std::u16string wide = u"A\u03A9\U00010400\u00B5z\xD800";
    Forms forms(wide);
    EXPECT_EQ(QVStringHash(forms.Natural(), kQVStringCompareCaseless),
        QVUnicodeHash(wide.data(), uint32_t(wide.size()), false, kQVStringCompareCaseless));

    // FNV-1a over the UTF-16 little-endian bytes of the text.
    Forms abc(u"abc");
    uint32_t hash = 0x811C9DC5u;
    for (char16_t unit : std::u16string(u"abc")) {
        hash = (hash ^ (unit & 0xFF)) * 16777619u;
        hash = (hash ^ (unit >> 8)) * 16777619u;
    }
    EXPECT_EQ(QVStringHash(abc.Natural(), kQVStringCompareExact), hash);
}

// ASCII bytes hash eight at a time: texts that cross the eight-byte steps,
// with the characters on either side of both letter ranges, hash as their
// UTF-16 forms do under every option, and a byte past ASCII anywhere in
// them still gives the hash of its own character.
TEST(QVStringCompare, AsciiBytesHashAsTheirUnicodeForms)
{
    const std::string texts[] = { "@AZ[`az{", "Card 12345 of Stack", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "abcdefgh", "ABCDEFG", "a1b2c3d4e5f6g7h8i", "~\x7F!\x01 Z@[", "longer than eight\xC9",
        "\xE9" "abcdefghij" };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::u16string wide;
        for (unsigned char byte : text)
            wide.push_back(QVUnicodeCharMapFromNative(QVNativeChar(byte)));
        Forms forms(wide);
        for (QVStringCompareOption options : kAllOptions) {
            uint32_t bytes_hash = QVUnicodeHash(text.data(), uint32_t(text.size()), true, options);
            for (QVStringRef form : forms.All())
                EXPECT_EQ(QVStringHash(form, options), bytes_hash) << "options " << options;
        }
    }
}

// Texts of digits hash by their value: every form and option agrees, as the
// name table's hash of the bytes does, and numbers a power of two apart
// still differ in their low bits, which choose buckets and slots.
TEST(QVStringCompare, DigitTextsHashByValue)
{
    const std::string texts[] = { "0", "7", "007", "1024", "123456789", "1234567890", "12a" };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Forms forms(std::u16string(text.begin(), text.end()));
        for (QVStringCompareOption options : kAllOptions) {
            uint32_t bytes_hash = QVUnicodeHash(text.data(), uint32_t(text.size()), true, options);
            for (QVStringRef form : forms.All())
                EXPECT_EQ(QVStringHash(form, options), bytes_hash) << "options " << options;
        }
    }
    std::set<uint32_t> low_bits;
    for (uint32_t multiple = 0; multiple < 1024; multiple++) {
        std::string text = std::to_string(multiple * 1024);
        uint32_t hash = QVUnicodeHash(
            text.data(), uint32_t(text.size()), true, kQVStringCompareCaselessNormalized);
        low_bits.insert(hash & 1023);
    }
    EXPECT_EQ(low_bits.size(), 1024u);
}

TEST(QVStringCompare, NativeFoldingMatchesUnicodeFolding)
{
    // Every native byte's fold is the simple case folding of its character, so
    // caseless hashing agrees between storage forms for the whole code page.
    for (unsigned byte = 1; byte < 256; byte++) {
        QVChar unit = QVUnicodeCharMapFromNative(QVNativeChar(byte));
        EXPECT_EQ(QVUnicodeNativeFoldUnit(uint8_t(byte)),
            QVChar(QVUnicodeGetCodepointProperty(unit, kQVUnicodePropertySimpleCaseFolding)))
            << std::hex << byte;
    }
}

TEST(QVStringCompare, OrderDependsOnlyOnTheText)
{
    struct Case {
        std::u16string a, b;
        int sign[4];
    } cases[] = {
        { u"\u20AC", u"\u00FF", { 1, 1, 1, 1 } }, // euro (native 0x80) after y diaeresis
        { u"a", u"ab", { -1, -1, -1, -1 } },
        { u"abd", u"abc", { 1, 1, 1, 1 } },
        { u"B", u"a", { -1, -1, 1, 1 } },
        { u"abc", u"ABC", { 1, 1, 0, 0 } },
        { u"\uFFFF", u"\U00010000", { -1, -1, -1, -1 } }, // by code point, not code unit
        { u"e\u0301", u"\u00E9", { -1, 0, -1, 0 } },
        { u"", u"", { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        for (QVStringCompareOption options : kAllOptions) {
            SCOPED_TRACE("options " + std::to_string(options));
            Forms forms_a(c.a);
            int32_t reference = QVStringCompareTo(forms_a.Natural(), Forms(c.b).Natural(), options);
            ForEachPairing(c.a, c.b, [&](QVStringRef a, QVStringRef b) {
                int32_t result = QVStringCompareTo(a, b, options);
                EXPECT_EQ((result > 0) - (result < 0), c.sign[options]);
                EXPECT_EQ(result, reference); // the same value, not only the same sign
            });
        }
    }
}

TEST(QVStringCompare, SearchAgreesAcrossStorage)
{
    struct Case {
        std::u16string text, needle;
        QVStringCompareOption options;
        int64_t first, last; // -1: not found
        uint32_t count;
        uint32_t found_length; // of the first occurrence
    } cases[] = {
        { u"xabc", u"bc", 0, 2, 2, 1, 2 },
        { u"abc", u"abc", 0, 0, 0, 1, 3 },
        { u"aaaa", u"aa", 0, 0, 2, 2, 2 },
        { u"aaaa", u"", 0, -1, -1, 0, 0 },
        { u"Hello World", u"WORLD", 2, 6, 6, 1, 5 },
        { u"Hello World", u"WORLD", 0, -1, -1, 0, 0 },
        { u"caf\u00E9 CAF\u00C9", u"\u00E9", 2, 3, 8, 2, 1 },
        { u"caf\u00E9 CAF\u00C9", u"F\u00C9", 2, 2, 7, 2, 2 },
        { u"kit", u"\u212A", 2, 0, 0, 1, 1 },
        { u"kit", u"\u212A", 0, -1, -1, 0, 0 },
        { u"\u039Cx", u"\u00B5", 2, 0, 0, 1, 1 },
        { u"cafe\u0301!", u"\u00E9", 1, 3, 3, 1, 2 },
        { u"cafe\u0301!", u"e", 1, -1, -1, 0, 0 }, // the e is part of a composed character
        { u"ab\U0001F600cd\U0001F600", u"\U0001F600", 0, 2, 6, 2, 2 },
        { u"a\U0001F600", u"\xD83D", 0, -1, -1, 0, 0 }, // half a pair is not a character
        { u"A.b.C", u".", 3, 1, 3, 2, 1 },
        { u"\u0178\u00FF", u"\u00FF", 2, 0, 1, 2, 1 },
        { u"ss\u00DF", u"SS", 2, 0, 0, 1, 2 },
        { u"\u03A9 CAFE\u0301 cafe\u0301", u"\u00C9", 3, 5, 11, 2, 2 },
        { u"\u03A9 CAFE\u0301 cafe\u0301", u"\u00C9", 2, -1, -1, 0, 0 },
        { u"\u03A9 CAFE\u0301 cafe\u0301", u"Fe\u0301", 3, 4, 10, 2, 3 },
        { u"\u2126\u212A", u"\u03C9k", 3, 0, 0, 1, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("options " + std::to_string(c.options));
        ForEachPairing(c.text, c.needle, [&](QVStringRef text, QVStringRef needle) {
            uint32_t offset = 0;
            bool found = QVStringFirstIndexOf(text, needle, 0, c.options, &offset);
            EXPECT_EQ(found ? int64_t(offset) : -1, c.first);
            found = QVStringLastIndexOf(text, needle, 0xFFFFFFFFu, c.options, &offset);
            EXPECT_EQ(found ? int64_t(offset) : -1, c.last);
            EXPECT_EQ(QVStringContains(text, needle, c.options), c.first >= 0);
            EXPECT_EQ(QVStringCount(text, QVRangeMake(0, 0xFFFFFFFFu), needle, c.options), c.count);
            QVRange range;
            if (QVStringFind(text, QVRangeMake(0, 0xFFFFFFFFu), needle, c.options, &range)) {
                EXPECT_EQ(int64_t(range.offset), c.first);
                EXPECT_EQ(range.length, c.found_length);
            } else {
                EXPECT_EQ(c.first, -1);
            }
        });
    }
}

// Caseless search in long UTF-16 texts passes over runs of units in blocks:
// a match must be found at every position within and across the blocks, and
// the characters outside ASCII that fold to ASCII letters, surrogate pairs and
// a first character outside ASCII must still be found.
TEST(QVStringCompare, CaselessSearchFindsMatchesAtEveryPositionInLongUnicodeTexts)
{
    struct Case {
        std::u16string match, needle;
    } cases[] = {
        { u"ZEBRA", u"zebra" },
        { u"zebra", u"ZeBrA" },
        { u"\u212Aey", u"KEY" }, // Kelvin sign folds to k
        { u"\u017Fun", u"SUN" }, // long s folds to s
        { u"\u00C9t\u00E9", u"\u00E9T\u00C9" },
        { u"\U00010400x", u"\U00010428X" }, // Deseret capital and small long i
        { u"1+2", u"1+2" },
    };
    for (const Case& c : cases) {
        for (size_t padding = 0; padding < 40; ++padding) {
            // The filler holds a unit outside ASCII and letters that start no
            // match.
            std::u16string text;
            for (size_t i = 0; i < padding; ++i)
                text.push_back(i % 7 == 3 ? u'\u00E0' : char16_t(u'a' + i % 5));
            text += c.match;
            text += u"\u00E0 tail";
            SCOPED_TRACE("padding " + std::to_string(padding));
            ForEachPairing(text, c.needle, [&](QVStringRef string, QVStringRef needle) {
                uint32_t offset = 0;
                EXPECT_TRUE(QVStringFirstIndexOf(string, needle, 0, kQVStringCompareCaseless, &offset));
                EXPECT_EQ(offset, padding);
            });
        }
    }
}

TEST(QVStringCompare, RangesAreClampedAndOffsetsAbsolute)
{
    ForEachPairing(u"abcabcabc", u"abc", [](QVStringRef text, QVStringRef needle) {
        uint32_t offset = 0;
        EXPECT_TRUE(QVStringLastIndexOfStringInRange(text, needle, QVRangeMake(1, 7), 0, &offset));
        EXPECT_EQ(offset, 3u);
        EXPECT_TRUE(
            QVStringFirstIndexOfStringInRange(text, needle, QVRangeMake(1, 100), 0, &offset));
        EXPECT_EQ(offset, 3u);
        EXPECT_TRUE(QVStringFirstIndexOf(text, needle, 4, 0, &offset));
        EXPECT_EQ(offset, 6u);
        EXPECT_FALSE(QVStringFirstIndexOf(text, needle, 7, 0, &offset));
        EXPECT_TRUE(QVStringLastIndexOf(text, needle, 8, 0, &offset));
        EXPECT_EQ(offset, 3u);
        EXPECT_EQ(QVStringCount(text, QVRangeMake(2, 0xFFFFFFFFu), needle, 0), 2u);
        EXPECT_FALSE(QVStringSubstringContains(text, QVRangeMake(100, 5), needle, 0));
        QVRange found;
        EXPECT_TRUE(QVStringFindNth(text, QVRangeMake(1, 100), needle, 2, 0, &found));
        EXPECT_EQ(found.offset, 6u);
        EXPECT_FALSE(QVStringFindNth(text, QVRangeMake(1, 100), needle, 3, 0, &found));
        EXPECT_EQ(QVStringCountInRange(text, QVRangeMake(0, 9), needle, 0, &found), 3u);
        EXPECT_EQ(found.offset, 6u);
    });
}

TEST(QVStringCompare, CharacterSearch)
{
    ForEachPairing(u"banana", u"", [](QVStringRef text, QVStringRef) {
        uint32_t offset = 0;
        EXPECT_TRUE(QVStringLastIndexOfChar(text, 'A', 0xFFFFFFFFu, 2, &offset));
        EXPECT_EQ(offset, 5u);
        EXPECT_FALSE(QVStringLastIndexOfChar(text, 'A', 0xFFFFFFFFu, 0, &offset));
        EXPECT_TRUE(QVStringLastIndexOfChar(text, 'a', 5, 0, &offset));
        EXPECT_EQ(offset, 3u);
        EXPECT_TRUE(QVStringFirstIndexOfChar(text, 'N', 3, 2, &offset));
        EXPECT_EQ(offset, 4u);
        EXPECT_TRUE(QVStringFirstIndexOfCharInRange(text, 'a', QVRangeMake(2, 2), 0, &offset));
        EXPECT_EQ(offset, 3u);
        EXPECT_EQ(QVStringCountChar(text, QVRangeMake(0, 0xFFFFFFFFu), 'A', 2), 3u);
        EXPECT_EQ(QVStringCountChar(text, QVRangeMake(0, 0xFFFFFFFFu), 0x20AC, 0), 0u);
    });
    ForEachPairing(u"k\u00B5", u"", [](QVStringRef text, QVStringRef) {
        uint32_t offset = 0;
        EXPECT_TRUE(QVStringFirstIndexOfChar(text, 0x212A, 0, 2, &offset)); // Kelvin sign
        EXPECT_EQ(offset, 0u);
        EXPECT_TRUE(QVStringFirstIndexOfChar(text, 0x039C, 0, 2, &offset)); // capital mu
        EXPECT_EQ(offset, 1u);
    });
    Forms emoji(u"x\U0001F600y\U0001F600");
    for (QVStringRef text : emoji.All()) {
        uint32_t offset = 0;
        EXPECT_TRUE(QVStringFirstIndexOfChar(text, 0x1F600, 0, 0, &offset));
        EXPECT_EQ(offset, 1u);
        EXPECT_TRUE(QVStringLastIndexOfChar(text, 0x1F600, 0xFFFFFFFFu, 2, &offset));
        EXPECT_EQ(offset, 4u);
        EXPECT_EQ(QVStringCountChar(text, QVRangeMake(0, 0xFFFFFFFFu), 0x1F600, 0), 2u);
    }
}

TEST(QVStringCompare, PrefixesAndSuffixes)
{
    ForEachPairing(u"abc", u"bc", [](QVStringRef text, QVStringRef suffix) {
        EXPECT_TRUE(QVStringEndsWith(text, suffix, 0, nullptr));
        EXPECT_FALSE(QVStringBeginsWith(text, suffix, 0, nullptr));
    });
    ForEachPairing(u"Abc", u"aB", [](QVStringRef text, QVStringRef prefix) {
        uint32_t matched = 0;
        EXPECT_TRUE(QVStringBeginsWith(text, prefix, 2, &matched));
        EXPECT_EQ(matched, 2u);
        EXPECT_FALSE(QVStringBeginsWith(text, prefix, 0, nullptr));
    });
    // A UTF-16 text beyond the native code page still begins and ends with
    // native text.
    ForEachPairing(u"ab\u03A9x", u"ab", [](QVStringRef text, QVStringRef prefix) {
        EXPECT_TRUE(QVStringBeginsWith(text, prefix, 0, nullptr));
        uint32_t length = 0;
        EXPECT_TRUE(QVStringSharedPrefix(text, QVRangeMake(0, 0xFFFFFFFFu), prefix, 0, &length));
        EXPECT_EQ(length, 2u);
    });
    ForEachPairing(u"\u03A9ab", u"Ab", [](QVStringRef text, QVStringRef suffix) {
        uint32_t matched = 0;
        EXPECT_TRUE(QVStringEndsWith(text, suffix, 2, &matched));
        EXPECT_EQ(matched, 2u);
    });
    // The matched length counts the text's own units.
    ForEachPairing(u"e\u0301x", u"\u00E9", [](QVStringRef text, QVStringRef prefix) {
        uint32_t matched = 0;
        EXPECT_TRUE(QVStringBeginsWith(text, prefix, 1, &matched));
        EXPECT_EQ(matched, 2u);
    });
    ForEachPairing(u"abcd", u"abxy", [](QVStringRef text, QVStringRef other) {
        uint32_t length = 0;
        EXPECT_FALSE(QVStringSharedPrefix(text, QVRangeMake(0, 0xFFFFFFFFu), other, 0, &length));
        EXPECT_EQ(length, 2u);
        EXPECT_FALSE(QVStringSharedSuffix(text, QVRangeMake(1, 2), other, 0, &length));
        EXPECT_EQ(length, 0u);
    });
    Forms text(u"Hello");
    EXPECT_TRUE(QVStringBeginsWithCString(text.All()[1], "hel", 2));
    EXPECT_TRUE(QVStringEndsWithCString(text.All()[0], "LLO", 3));
    EXPECT_TRUE(QVStringIsEqualToCString(text.All()[1], "hello", 2));
    EXPECT_TRUE(QVStringSubstringIsEqualToCString(text.All()[1], QVRangeMake(1, 3), "ell", 0));
    EXPECT_FALSE(QVStringIsEqualToNativeChars(text.All()[0], "Hell", 4, 0));
}

TEST(QVStringCompare, CantBeEqualToNative)
{
    Forms omega(u"\u03A9");
    Forms plain(u"abc");
    EXPECT_TRUE(QVStringCantBeEqualToNative(omega.Natural(), 0));
    EXPECT_FALSE(QVStringCantBeEqualToNative(omega.Natural(), 1));
    EXPECT_FALSE(QVStringCantBeEqualToNative(omega.Natural(), 2)); // Kelvin-like folds exist
    for (QVStringRef string : plain.All())
        EXPECT_FALSE(QVStringCantBeEqualToNative(string, 0));
}

TEST(QVStringCompare, IndirectStringsCompareByTheirTarget)
{
    QVStringRef text;
    ASSERT_TRUE(QVStringCreateWithCString("Hello", &text));
    QVStringRef copy;
    ASSERT_TRUE(QVStringMutableCopy(text, &copy));
    EXPECT_TRUE(QVStringIsEqualTo(copy, text, 0));
    EXPECT_EQ(QVStringHash(copy, 2), QVStringHash(text, 2));
    uint32_t offset = 0;
    EXPECT_TRUE(QVStringFirstIndexOfChar(copy, 'L', 0, 2, &offset));
    EXPECT_EQ(offset, 2u);
    QVValueRelease(copy);
    QVValueRelease(text);
}

TEST(QVStringCompare, LongCaselessTextsFindTheFirstDifference)
{
    // Long enough for the block scans; the text mixes ASCII letters, Latin-1
    // letters whose case pairs differ by more than the ASCII case bit, and
    // punctuation, and the other side is upper-cased through the native table.
    std::string lower;
    while (lower.size() < 300)
        lower += "ab\xE0z-\xFF"
                 "q\x9A 09~";
    lower.resize(300);
    std::string upper;
    for (char c : lower)
        upper += QVNativeCharUppercase(c);
    auto wide = [](const std::string& bytes) {
        std::u16string units;
        for (char c : bytes)
            units += QVUnicodeCharMapFromNative(c);
        return units;
    };
    ForEachPairing(wide(lower), wide(upper), [&](QVStringRef a, QVStringRef b) {
        EXPECT_TRUE(QVStringIsEqualTo(a, b, kQVStringCompareCaseless));
        EXPECT_FALSE(QVStringIsEqualTo(a, b, kQVStringCompareExact));
        EXPECT_EQ(QVStringCompareTo(a, b, kQVStringCompareCaseless), 0);
    });
    for (uint32_t position : { 0u, 2u, 15u, 63u, 64u, 130u, 299u }) {
        SCOPED_TRACE("difference at " + std::to_string(position));
        std::string changed = upper;
        changed[position] = '#';
        ForEachPairing(wide(lower), wide(changed), [&](QVStringRef a, QVStringRef b) {
            EXPECT_FALSE(QVStringIsEqualTo(a, b, kQVStringCompareCaseless));
            uint32_t length = 0;
            EXPECT_FALSE(QVStringSharedPrefix(
                a, QVRangeMake(0, 0xFFFFFFFFu), b, kQVStringCompareCaseless, &length));
            EXPECT_EQ(length, position);
            EXPECT_GT(QVStringCompareTo(a, b, kQVStringCompareCaseless), 0);
        });
    }
}

namespace {

// Short random texts over an alphabet: every operation must answer the same
// whatever the storage, and the fast paths must agree with the filter chains.
void CheckRandomTexts(const std::u16string& alphabet, uint32_t seed)
{
    auto next = [&](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    auto random_text = [&](uint32_t max_length) {
        std::u16string text;
        for (uint32_t n = next(max_length + 1); n > 0; n--)
            text += alphabet[next(uint32_t(alphabet.size()))];
        return text;
    };
    for (int round = 0; round < 300; round++) {
        std::u16string text = random_text(10);
        std::u16string other = next(4) == 0 ? text : random_text(3);
        Forms forms_a(text);
        Forms forms_b(other);
        for (QVStringCompareOption options : kAllOptions) {
            struct Answers {
                bool equal, begins, ends, found_first, found_last;
                int32_t order;
                uint32_t hash, first, last, count, prefix;
                bool operator==(const Answers&) const = default;
            };
            auto answers = [&](QVStringRef a, QVStringRef b) {
                Answers r {};
                r.equal = QVStringIsEqualTo(a, b, options);
                r.begins = QVStringBeginsWith(a, b, options, nullptr);
                r.ends = QVStringEndsWith(a, b, options, nullptr);
                r.found_first = QVStringFirstIndexOf(a, b, 0, options, &r.first);
                r.found_last = QVStringLastIndexOf(a, b, 0xFFFFFFFFu, options, &r.last);
                r.order = QVStringCompareTo(a, b, options);
                r.hash = QVStringHash(a, options);
                r.count = QVStringCount(a, QVRangeMake(0, 0xFFFFFFFFu), b, options);
                QVStringSharedPrefix(a, QVRangeMake(0, 0xFFFFFFFFu), b, options, &r.prefix);
                return r;
            };
            Answers reference = answers(forms_a.All()[0], forms_b.All()[0]);
            // The fast paths agree with the filter chains that define them.
            uint32_t a_length = uint32_t(text.size());
            uint32_t b_length = uint32_t(other.size());
            EXPECT_EQ(QVUnicodeCompare(
                          text.data(), a_length, false, other.data(), b_length, false, options),
                reference.order);
            EXPECT_EQ(QVUnicodeHash(text.data(), a_length, false, options), reference.hash);
            QVRange found;
            bool chain_found = QVUnicodeFind(
                text.data(), a_length, false, other.data(), b_length, false, options, &found);
            EXPECT_EQ(chain_found, reference.found_first);
            if (chain_found && reference.found_first) {
                EXPECT_EQ(found.offset, reference.first);
            }
            for (QVStringRef a : forms_a.All()) {
                for (QVStringRef b : forms_b.All()) {
                    EXPECT_TRUE(answers(a, b) == reference)
                        << "round " << round << " options " << options << " " << FormName(a) << "/"
                        << FormName(b);
                }
            }
        }
    }
}

} // namespace

TEST(QVStringCompare, RandomTextsAnswerAlikeInEveryForm)
{
    // Characters that stress the native tables: case pairs inside and outside
    // ASCII, the micro sign, the euro sign and a C1 control.
    CheckRandomTexts(u"aAb\u00E0\u00C0\u00B5\u00FF\u0178\u20AC\u0081.\u0161\u0160", 2024);
    // Characters beyond the code page: combining marks, compatibility
    // characters that fold or normalise onto others, and halves of pairs.
    CheckRandomTexts(u"eE\u00E9\u0301k\u212A\u03A9\u2126\u03C9\xD83D\xDE00\u00B5\u039C", 7);
}
