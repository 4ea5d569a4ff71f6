// Tests of bidirectional levels: explicit embeddings and isolates with their
// overflow limits, the weak, neutral and implicit rules, and the first strong
// character test.

#include "QVAllocationFailureCheck.h"

#include "QVBidi.h"
#include "QVMemory.h"
#include "QVString.h"

#include <gtest/gtest.h>
#include <unicode/ubidi.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Shorthands for the controls and letters the cases use.
#define LRE_ u"\u202A"
#define RLE_ u"\u202B"
#define PDF_ u"\u202C"
#define LRO_ u"\u202D"
#define RLO_ u"\u202E"
#define LRI_ u"\u2066"
#define RLI_ u"\u2067"
#define FSI_ u"\u2068"
#define PDI_ u"\u2069"
#define ALEF u"\u05D0"
#define BET u"\u05D1"
#define ARABIC_BEH u"\u0628"
#define ACUTE u"\u0301"

QVStringRef MakeString(const std::u16string& text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithChars(text.data(), uint32_t(text.size()), &string));
    return string;
}

std::vector<int> Levels(const std::u16string& text, int32_t paragraph_level)
{
    QVStringRef string = MakeString(text);
    uint8_t* levels = nullptr;
    uint32_t count = 12345;
    EXPECT_TRUE(QVBidiComputeLevels(string, paragraph_level, &levels, &count));
    EXPECT_EQ(count, text.size());
    std::vector<int> result(levels, levels + count);
    QVMemoryDeleteArray(levels);
    QVValueRelease(string);
    return result;
}

bool FirstStrongIsRightToLeft(const std::u16string& text, uint32_t start)
{
    QVStringRef string = MakeString(text);
    bool result = QVBidiFirstStrongIsRightToLeft(string, start);
    QVValueRelease(string);
    return result;
}

} // namespace

TEST(QVBidi, EmptyStringGivesNoLevels)
{
    QVStringRef string = MakeString(u"");
    uint8_t* levels = reinterpret_cast<uint8_t*>(1);
    uint32_t count = 7;
    ASSERT_TRUE(QVBidiComputeLevels(string, -1, &levels, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(levels, nullptr);
    QVValueRelease(string);
}

TEST(QVBidi, ResolvesLevels)
{
    struct Case {
        const char* what;
        std::u16string text;
        int32_t paragraph;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "latin, automatic", u"abc", -1, { 0, 0, 0 } },
        { "hebrew, automatic", ALEF BET ALEF, -1, { 1, 1, 1 } },
        { "latin in a right-to-left paragraph", u"ab", 1, { 2, 2 } },
        { "mixed", u"a " ALEF BET u" b", 0, { 0, 0, 1, 1, 0, 0 } },
        { "embedding ends at its PDF", RLE_ u"x" PDF_ ALEF, 1, { 3, 4, 1, 1 } },
        { "override", LRO_ ALEF BET PDF_, 0, { 2, 2, 2, 0 } },
        { "right-to-left override of latin", RLO_ u"ab" PDF_, 0, { 1, 1, 1, 0 } },
        { "terminator after a number stays neutral", u"1%", 1, { 2, 1 } },
        { "terminator before a number becomes a number", u"%1", 1, { 2, 2 } },
        { "terminator before a number, left to right", u"%1", 0, { 0, 0 } },
        { "number after Arabic letter is Arabic", ARABIC_BEH u"1", 0, { 1, 2 } },
        { "single separator joins numbers", u"1,2", 1, { 2, 2, 2 } },
        { "double separator does not", u"1,,2", 1, { 2, 1, 1, 2 } },
        { "isolate", u"a" RLI_ u"b" PDI_ u"c", 0, { 0, 0, 2, 0, 0 } },
        { "unmatched PDI changes nothing", u"a" PDI_ u"b", 0, { 0, 0, 0 } },
        { "second PDI is unmatched", RLI_ u"a" PDI_ PDI_ u"b", 0, { 0, 2, 0, 0, 0 } },
        { "PDF inside an isolate does not close it", RLI_ u"a" PDF_ u"b" PDI_, 0,
            { 0, 2, 1, 2, 0 } },
        { "first strong isolate, right to left", u"a" FSI_ ALEF PDI_ u"b", 0, { 0, 0, 1, 0, 0 } },
        { "first strong isolate, left to right", u"a" FSI_ u"b" PDI_ u"c", 0, { 0, 0, 2, 0, 0 } },
        { "first strong isolate looks past a nested isolate", FSI_ RLI_ u"b" PDI_ ALEF PDI_, 0,
            { 0, 1, 4, 1, 1, 0 } },
        { "NSM after PDI becomes ON", ALEF LRI_ u"a" PDI_ ACUTE, 1, { 1, 1, 2, 1, 1 } },
        { "NSM starting a run takes sos", ACUTE u"a", 1, { 1, 2 } },
        { "NSM after an embedding start takes sos", u"a" RLE_ ACUTE PDF_, 0, { 0, 1, 1, 0 } },
        { "NSM follows its base", ALEF ACUTE u"b", 0, { 1, 1, 0 } },
        { "surrogate pair, right to left", u"a\U00010800b", 0, { 0, 1, 1, 0 } },
        { "surrogate pair, left to right", u"\U0001D400", 1, { 2, 2 } },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Levels(test.text, test.paragraph), test.expected) << test.what;
}

// Without embeddings, isolates, terminators, brackets and trailing white
// space, the rules here are exactly the full algorithm's, so ICU's levels must
// agree on random mixed-direction text.
TEST(QVBidi, AgreesWithIcuOnWeakAndNeutralTypes)
{
    const char16_t alphabet[] = {
        u'a',
        u'b',
        u'\u05D0',
        u'\u0628',
        u'1',
        u'2',
        u'\u0663',
        u' ',
        u'!',
        u',',
        u'+',
        u'.',
        u'\u0301',
        u'\t',
    };
    std::mt19937 generator(1234);
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ASSERT_NE(bidi, nullptr);
    for (int round = 0; round < 4000; ++round) {
        std::u16string text;
        size_t length = 1 + generator() % 12;
        while (text.size() < length)
            text += alphabet[generator() % std::size(alphabet)];
        while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
            text.pop_back();
        if (text.empty()) continue;
        // ICU skips the rules for text of one direction only (it puts every
        // level at the paragraph level), so compare only mixed text.
        bool has_ltr = text.find_first_of(u"ab12\u0663") != std::u16string::npos;
        bool has_rtl = text.find_first_of(u"\u05D0\u0628") != std::u16string::npos;
        if (!has_ltr || !has_rtl) continue;
        // A tab is a segment separator, before which white space returns to
        // the paragraph level when lines are laid out; keep it out of that.
        if (text.find(u'\t') != std::u16string::npos && text.find(u' ') != std::u16string::npos)
            continue;
        for (uint8_t paragraph = 0; paragraph < 2; ++paragraph) {
            status = U_ZERO_ERROR;
            ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()),
                paragraph, nullptr, &status);
            ASSERT_TRUE(U_SUCCESS(status));
            const UBiDiLevel* icu_levels = ubidi_getLevels(bidi, &status);
            ASSERT_TRUE(U_SUCCESS(status));
            std::vector<int> expected(icu_levels, icu_levels + text.size());
            // Segment separators themselves take the paragraph level there.
            std::vector<int> levels = Levels(text, paragraph);
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == u'\t') levels[i] = paragraph;
            }
            ASSERT_EQ(levels, expected) << "round " << round << " paragraph " << int(paragraph)
                                        << " first unit " << std::hex << int(text[0]);
        }
    }
    ubidi_close(bidi);
}

TEST(QVBidi, EmbeddingDepthOverflows)
{
    // 130 LREs push 125 entries (levels 2 to 250); the five that overflow are
    // matched by the first five PDFs, so the sixth pops one level.
    std::u16string text(130, u'\u202A');
    text += u"x";
    text += std::u16string(6, u'\u202C');
    text += u"y";
    std::vector<int> levels = Levels(text, 0);
    ASSERT_EQ(levels.size(), text.size());
    EXPECT_EQ(levels[124], 250);
    EXPECT_EQ(levels[129], 250);
    EXPECT_EQ(levels[130], 250); // x
    EXPECT_EQ(levels[135], 250); // the fifth PDF, consumed by the overflow count
    EXPECT_EQ(levels[136], 248); // the sixth PDF
    EXPECT_EQ(levels[137], 248); // y

    // Alternating embeddings climb by one level each: the limit is on depth.
    std::u16string alternating;
    for (int i = 0; i < 70; ++i)
        alternating += u"\u202B\u202A";
    alternating += u"x";
    levels = Levels(alternating, 0);
    EXPECT_EQ(levels.back(), 126);

    // Isolates count against the same depth; an overflowing isolate swallows
    // its PDI.
    std::u16string isolates(126, u'\u2066');
    isolates += u"x";
    isolates += PDI_;
    levels = Levels(isolates, 0);
    EXPECT_EQ(levels[126], 250);
    EXPECT_EQ(levels[127], 250);
}

TEST(QVBidi, FirstStrongCharacter)
{
    struct Case {
        std::u16string text;
        uint32_t start;
        bool expected;
    };
    const Case cases[] = {
        { u"abc", 0, false },
        { ALEF u"bc", 0, true },
        { u"123 " ALEF, 0, true },
        { u"123", 0, false },
        { ARABIC_BEH, 0, true },
        { LRI_ ALEF PDI_ u"a", 0, false }, // the isolate's content does not count
        { RLI_ u"a" PDI_ ALEF, 0, true },
        { PDI_ ALEF, 0, true }, // an unmatched PDI is skipped
        { u"a" ALEF, 1, true },
        { u"a" ALEF, 2, false },
        { u"a" ALEF, 9, false },
        { u"\U00010800", 0, true },
    };
    for (const Case& test : cases)
        EXPECT_EQ(FirstStrongIsRightToLeft(test.text, test.start), test.expected)
            << std::string(test.text.begin(), test.text.end()) << " from " << test.start;

    QVStringRef native = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("plain text", &native));
    EXPECT_FALSE(QVBidiFirstStrongIsRightToLeft(native, 0));
    QVValueRelease(native);
}

TEST(QVBidi, FailsCleanlyWhenMemoryRunsOut)
{
    QVStringRef string = MakeString(u"a" RLE_ ALEF u" 12" PDF_ u" b" RLI_ u"c" PDI_ ACUTE);
    ExpectCleanFailureAtEveryAllocation([&] {
        uint8_t* levels = nullptr;
        uint32_t count = 0;
        if (!QVBidiComputeLevels(string, -1, &levels, &count)) return false;
        QVMemoryDeleteArray(levels);
        return true;
    });
    QVValueRelease(string);
}
