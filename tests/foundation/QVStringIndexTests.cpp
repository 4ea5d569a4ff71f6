// Tests of index mapping between code units and characters, code points, true
// words and sentences, and of delimited chunk location.

#include "QVStringIndex.h"

#include "QVLocale.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how ranges are converted between UTF-16 code units and larger text elements, and how a
// chunk is located between delimiters. The tests build short literals through this wrapper, which
// holds one reference and drops it at scope end, even when a fatal assertion leaves the test
// early. Mapping turns element indices into code units and clamps what lies past the end;
// unmapping goes the other way and can refuse a range that overruns the text. Results come back
// through an out parameter and go to a helper that compares offset and length.
class Text {
public:
    explicit Text(const std::u16string& units) { QVStringCreateWithChars(units.data(), uint32_t(units.size()), &m_string); }
    explicit Text(const char* native) { QVStringCreateWithCString(native, &m_string); }
    ~Text() { QVValueRelease(m_string); }
    // Lends the held reference without retaining it, so the wrapper must outlive whatever uses the
    // pointer.
    operator QVStringRef() const { return m_string; }

private:
    QVStringRef m_string = nullptr;
};

// Uses non-fatal checks, so a wrong offset does not hide a wrong length.
void ExpectRange(QVRange range, uint32_t offset, uint32_t length)
{
    EXPECT_EQ(range.offset, offset);
    EXPECT_EQ(range.length, length);
}

} // namespace

TEST(QVStringIndex, SurrogatePairsAndCodepoints)
{
    // The emoji fills units 0 and 1 (0xD83D, 0xDE00) and 'a' is unit 2: three units, two code
    // points.
    Text text(u"\U0001F600a");
    EXPECT_TRUE(QVStringIsValidSurrogatePair(text, 0));
    // Unit 1 is the low half, and a pair is recognised from its high half.
    EXPECT_FALSE(QVStringIsValidSurrogatePair(text, 1));
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    EXPECT_EQ(QVStringSurrogatesToCodepoint(0xD83D, 0xDE00), 0x1F600u);
    QVChar units[2];
    ASSERT_EQ(QVStringCodepointToSurrogates(0x1F600, units), 2u);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    // The result is the number of units written, so a code point below 0x10000 gives 1.
    EXPECT_EQ(QVStringCodepointToSurrogates('a', units), 1u);

    QVRange range;
    // Code point 1 is 'a', which starts at unit 2 because the emoji before it takes two units.
    ASSERT_TRUE(QVStringMapCodepointIndices(text, QVRangeMake(1, 1), &range));
    ExpectRange(range, 2, 1);
    ASSERT_TRUE(QVStringUnmapCodepointIndices(text, QVRangeMake(2, 1), &range));
    ExpectRange(range, 1, 1);
    // Units 2 to 7 overrun the three-unit text, so unmapping fails, whereas mapping code point 5
    // below succeeds with an empty range at the end.
    EXPECT_FALSE(QVStringUnmapCodepointIndices(text, QVRangeMake(2, 5), &range));
    ASSERT_TRUE(QVStringMapCodepointIndices(text, QVRangeMake(5, 1), &range));
    ExpectRange(range, 3, 0);

    uint32_t offset = 0;
    QVCodepoint codepoint;
    ASSERT_TRUE(QVStringReadCodepointForward(text, &offset, &codepoint));
    EXPECT_EQ(codepoint, 0x1F600u);
    EXPECT_EQ(offset, 2u);
    // Reading backward takes the code point that ends at the offset, so starting at 2 it consumes
    // both halves and stops at 0.
    offset = 2;
    ASSERT_TRUE(QVStringReadCodepointBackward(text, &offset, &codepoint));
    EXPECT_EQ(codepoint, 0x1F600u);
    EXPECT_EQ(offset, 0u);

    EXPECT_TRUE(QVStringCodepointIsWordPart('a'));
    EXPECT_TRUE(QVStringCodepointIsWordPart('7'));
    EXPECT_FALSE(QVStringCodepointIsWordPart(','));
}

TEST(QVStringIndex, GraphemeBoundariesAndMapping)
{
    // 'e' and the combining acute accent form one cluster in units 0 and 1; 'x' is unit 2.
    Text text(u"e\u0301x");
    EXPECT_TRUE(QVStringIsGraphemeClusterBoundary(text, 0));
    EXPECT_FALSE(QVStringIsGraphemeClusterBoundary(text, 1));
    EXPECT_TRUE(QVStringIsGraphemeClusterBoundary(text, 2));
    EXPECT_TRUE(QVStringIsGraphemeClusterBoundary(text, 3));
    EXPECT_EQ(QVStringNextGraphemeBoundary(text, 0), 2);
    // The end of the text counts as a boundary above, yet the search from the last cluster answers
    // -1, so a caller must take -1 as "nothing further" and not as an offset.
    EXPECT_EQ(QVStringNextGraphemeBoundary(text, 2), -1);
    EXPECT_EQ(QVStringPreviousGraphemeBoundary(text, 2), 0);
    EXPECT_EQ(QVStringPreviousGraphemeBoundary(text, 0), -1);
    EXPECT_EQ(QVStringCountGraphemes(text, 0, 3), 2u);

    QVRange range;
    ASSERT_TRUE(QVStringMapGraphemeIndices(text, QVRangeMake(1, 1), &range));
    ExpectRange(range, 2, 1);
    ASSERT_TRUE(QVStringUnmapGraphemeIndices(text, QVRangeMake(0, 2), &range));
    ExpectRange(range, 0, 1);
    // With kind 2 the range (0, 1) widens to both units of the accented letter, the same as a
    // grapheme mapping.
    ASSERT_TRUE(QVStringMapIndices(text, 2, QVRangeMake(0, 1), &range));
    ExpectRange(range, 0, 2);
    // Kind 0 does not clamp either: 7 lies well past this three-unit text.
    ASSERT_TRUE(QVStringMapIndices(text, 0, QVRangeMake(7, 9), &range));
    ExpectRange(range, 7, 9); // code units come back as given

    Text pair(u"\U0001F600b");
    EXPECT_FALSE(QVStringIsGraphemeClusterBoundary(pair, 1));

    // CR and LF count separately here, giving 4; the default Unicode segmentation rules would join
    // them and give 3.
    Text crlf(u"a\r\nb");
    EXPECT_EQ(QVStringCountGraphemes(crlf, 0, 4), 4u);
}

TEST(QVStringIndex, NativeTextMapsInPlace)
{
    // Natively stored text has one byte per character, so an index needs clamping but no
    // translation: (1, 10) becomes (1, 4) in five characters.
    Text text("hello");
    QVRange range;
    ASSERT_TRUE(QVStringMapGraphemeIndices(text, QVRangeMake(1, 10), &range));
    ExpectRange(range, 1, 4);
    // A start past the end is pulled back to 5 and leaves nothing to cover.
    ASSERT_TRUE(QVStringUnmapCodepointIndices(text, QVRangeMake(9, 2), &range));
    ExpectRange(range, 5, 0);
}

TEST(QVStringIndex, TrueWordsAndSentences)
{
    // The words start at 0, 7 and 14, and the text is 16 units long. Words 1 and 2 therefore span
    // 7 to 16, taking in the "! " between them.
    Text text("Hello, world! 42");
    QVRange range;
    ASSERT_TRUE(QVStringMapTrueWordIndices(text, kQVDefaultLocale, QVRangeMake(1, 2), &range));
    ExpectRange(range, 7, 9);
    ASSERT_TRUE(QVStringMapTrueWordIndices(text, kQVDefaultLocale, QVRangeMake(5, 1), &range));
    ExpectRange(range, 16, 0);
    ASSERT_TRUE(QVStringUnmapTrueWordIndices(text, kQVDefaultLocale, QVRangeMake(7, 9), &range));
    ExpectRange(range, 1, 2);
    // 7 + 20 runs past the end at 16, so there is no word range to report.
    EXPECT_FALSE(QVStringUnmapTrueWordIndices(text, kQVDefaultLocale, QVRangeMake(7, 20), &range));

    // A sentence owns the space after it: "Two! " starts at 5 and is 5 long.
    Text sentences("One. Two! Three?");
    ASSERT_TRUE(QVStringMapSentenceIndices(sentences, kQVDefaultLocale, QVRangeMake(1, 1), &range));
    ExpectRange(range, 5, 5);
    ASSERT_TRUE(QVStringMapSentenceIndices(sentences, kQVDefaultLocale, QVRangeMake(7, 1), &range));
    ExpectRange(range, 16, 0);
    // Units 5 to 16 cover the last two sentences, numbered 1 and 2.
    ASSERT_TRUE(QVStringUnmapSentenceIndices(sentences, kQVDefaultLocale, QVRangeMake(5, 11), &range));
    ExpectRange(range, 1, 2);
}

TEST(QVStringIndex, ForwardDelimitedRegion)
{
    Text text("a,b,c,d");
    QVRange range;
    // Chunks 1 and 2 are "b" and "c". The delimiter between them belongs to the region, those
    // around it do not, hence "b,c" at 2 with length 3.
    ASSERT_TRUE(QVStringForwardDelimitedRegion(text, QVRangeMake(0, 7), QVSTR(","), 1, 2, kQVStringCompareExact, &range));
    ExpectRange(range, 2, 3);
    // There are four chunks, so chunk 5 gives an empty range at the end rather than a failure.
    ASSERT_TRUE(QVStringForwardDelimitedRegion(text, QVRangeMake(0, 7), QVSTR(","), 5, 1, kQVStringCompareExact, &range));
    ExpectRange(range, 7, 0);
    ASSERT_TRUE(QVStringForwardDelimitedRegion(text, QVRangeMake(0, 7), QVSTR(","), 0, 9, kQVStringCompareExact, &range));
    ExpectRange(range, 0, 7);
}

TEST(QVStringIndex, DelimitedOffset)
{
    struct Case {
        uint32_t skip;
        uint32_t index;
        QVRange before;
    };
    // "c" is chunk 2 whatever number of chunks is skipped: the index counts from the start of the
    // range, not from where the search begins.
    const Case cases[] = {
        { 0, 2, { 3, 1 } },
        { 1, 2, { 3, 1 } },
        { 2, 2, { 3, 1 } },
    };
    Text text("a,b,c");
    for (const Case& test : cases) {
        uint32_t index = 0;
        QVRange found, before, after;
        ASSERT_TRUE(QVStringDelimitedOffset(text, QVRangeMake(0, 5), QVSTR("c"), QVSTR(","), test.skip,
                                            kQVStringCompareExact, &index, &found, &before, &after))
            << test.skip;
        EXPECT_EQ(index, test.index);
        ExpectRange(found, 4, 1);
        ExpectRange(before, test.before.offset, test.before.length);
        // The last chunk has no delimiter after it, which is reported as an empty range at the
        // end.
        ExpectRange(after, 5, 0);
    }
    uint32_t index;
    EXPECT_FALSE(QVStringDelimitedOffset(text, QVRangeMake(0, 5), QVSTR("z"), QVSTR(","), 0, kQVStringCompareExact,
                                         &index, nullptr, nullptr, nullptr));
    // Skipping three chunks passes the whole text, so "c" is no longer found. Null may be passed
    // for the ranges a caller does not need.
    EXPECT_FALSE(QVStringDelimitedOffset(text, QVRangeMake(0, 5), QVSTR("c"), QVSTR(","), 3, kQVStringCompareExact,
                                         &index, nullptr, nullptr, nullptr));
    EXPECT_FALSE(QVStringDelimitedOffset(text, QVRangeMake(0, 5), kQVEmptyString, QVSTR(","), 0,
                                         kQVStringCompareExact, &index, nullptr, nullptr, nullptr));
    QVRange after;
    // "b" is chunk 1 at unit 2, so the delimiter after it is unit 3.
    ASSERT_TRUE(QVStringDelimitedOffset(text, QVRangeMake(0, 5), QVSTR("B"), QVSTR(","), 0, kQVStringCompareCaseless,
                                        &index, nullptr, nullptr, &after));
    EXPECT_EQ(index, 1u);
    ExpectRange(after, 3, 1);
}
