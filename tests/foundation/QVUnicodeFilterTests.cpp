// Tests of the Unicode filter chains: decoding, folding, normalising,
// reverse walks, source positions and chain ownership.

#include "QVUnicodeInternal.h"

#include "QVData.h"
#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// The caller keeps ownership of the filter; the walk only moves its cursor to the end, so a second
// drain of the same filter would give nothing.
std::vector<QVCodepoint> Drain(QVUnicodeFilter* filter)
{
    std::vector<QVCodepoint> result;
    // HasData is asked before the first read, so an empty source gives an empty vector.
    // GetCodepoint does not move the cursor; without AdvanceCursor the loop would not end.
    while (filter->HasData()) {
        result.push_back(filter->GetCodepoint());
        filter->AdvanceCursor();
    }
    return result;
}

std::vector<QVCodepoint> Walk(
    const std::u16string& text, QVStringCompareOption options, bool reverse = false)
{
    QVUnicodeFilter* filter = QVUnicodeFilterCreateForChars(
        text.data(), uint32_t(text.size()), kQVUnicodeFilterEncodingUTF16, options, reverse);
    // EXPECT is used here because the ASSERT macros return without a value and need a void
    // function.
    EXPECT_NE(filter, nullptr);
    std::vector<QVCodepoint> result = Drain(filter);
    // Deleting the stage the factory returns deletes the stages upstream of it too, so this one
    // delete is enough. The text must live until here, since the filter reads it during the drain.
    delete filter;
    return result;
}

std::vector<QVCodepoint> WalkNative(
    const std::string& bytes, QVStringCompareOption options, bool reverse = false)
{
    // Encoding 0 selects native single-byte text, so the length counts bytes and not UTF-16 units.
    QVUnicodeFilter* filter
        = QVUnicodeFilterCreateForChars(bytes.data(), uint32_t(bytes.size()), 0, options, reverse);
    EXPECT_NE(filter, nullptr);
    std::vector<QVCodepoint> result = Drain(filter);
    delete filter;
    return result;
}

using Points = std::vector<QVCodepoint>;

} // namespace

TEST(QVUnicodeFilter, OptionsSelectTheStages)
{
    struct Case {
        std::u16string text;
        QVStringCompareOption options;
        bool reverse;
        Points expected;
    } cases[] = {
        { u"Abc", kQVStringCompareExact, false, { 'A', 'b', 'c' } },
        { u"Abc", kQVStringCompareCaseless, false, { 'a', 'b', 'c' } },
        { u"e\u0301", kQVStringCompareNormalized, false, { 0xE9 } },
        { u"e\u0301", kQVStringCompareExact, false, { 'e', 0x301 } },
        { u"E\u0301x", kQVStringCompareCaselessNormalized, false, { 0xE9, 'x' } },
        { u"\U0001F600", kQVStringCompareExact, false, { 0x1F600 } },
        { u"a\xD800", kQVStringCompareExact, false, { 'a', 0xD800 } }, // lone lead at the end
        { u"\xDC00"
          u"a",
            kQVStringCompareExact, false, { 0xDC00, 'a' } },
        { u"ab", kQVStringCompareExact, true, { 'b', 'a' } },
        { u"x\U0001F600", kQVStringCompareExact, true, { 0x1F600, 'x' } },
        { u"ae\u0301", kQVStringCompareNormalized, true, { 0xE9, 'a' } },
        { u"\u00B5", kQVStringCompareCaseless, false, { 0x3BC } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(c.text, c.options, c.reverse), c.expected)
            << "options " << c.options << " reverse " << c.reverse;
}

TEST(QVUnicodeFilter, NativeSourceMapsTheCodePage)
{
    // 0xE9 keeps its value, while 0x80 and 0x9F go through the code page table to U+20AC and
    // U+0178.
    EXPECT_EQ(WalkNative("\xE9\x80\x9F", kQVStringCompareExact), (Points { 0xE9, 0x20AC, 0x178 }));
    // Folding works on decoded code points: 0x9F becomes U+0178 first and then U+00FF. The literal
    // is split in two because 'A' would otherwise be read as a further hex digit of the escape.
    EXPECT_EQ(WalkNative("\x9F"
                         "A",
                  kQVStringCompareCaseless),
        (Points { 0xFF, 'a' }));
    EXPECT_EQ(WalkNative("ab", kQVStringCompareExact, true), (Points { 'b', 'a' }));
    // Native text is never normalised: options 1 behave as 0.
    EXPECT_EQ(WalkNative("Ab", kQVStringCompareNormalized), (Points { 'A', 'b' }));
}

TEST(QVUnicodeFilter, SurrogatePairAdvancesTwoUnits)
{
    const std::u16string text = u"\U0001F600z";
    QVUnicodeFilterUTF16 filter(text.data(), uint32_t(text.size()), false);
    EXPECT_EQ(filter.GetCodepoint(), 0x1F600u);
    // AdvanceCursor returns true while something is left to read. Here it steps over both units of
    // the pair and stops on 'z'.
    EXPECT_TRUE(filter.AdvanceCursor());
    filter.MarkText();
    EXPECT_EQ(filter.GetMarkedLength(), 3u); // two units passed, plus the first of 'z'
    EXPECT_EQ(filter.GetCodepoint(), uint32_t('z'));
    EXPECT_FALSE(filter.AdvanceCursor());
    // Past the end the source answers 0xFFFF instead of failing, so a loop should ask HasData and
    // not look at the code point.
    EXPECT_EQ(filter.GetCodepoint(), 0xFFFFu);
}

TEST(QVUnicodeFilter, NormaliserReportsSourceOffsets)
{
    // "ae\u0301b": the normalised run "é" starts at unit 1, 'b' at unit 3.
    const std::u16string text = u"ae\u0301b";
    // The chain is a local object that owns its stages. Last gives a reference to the final stage,
    // which must not be deleted and must not be used after the chain goes out of scope.
    QVUnicodeFilterChain chain(
        text.data(), uint32_t(text.size()), false, kQVStringCompareNormalized, false);
    QVUnicodeFilter& filter = chain.Last();
    std::vector<uint32_t> offsets;
    while (filter.HasData()) {
        // The code point is read only so that the offset asked for next belongs to it.
        filter.GetCodepoint();
        offsets.push_back(filter.SourceOffset());
        filter.AdvanceCursor();
    }
    EXPECT_EQ(offsets, (std::vector<uint32_t> { 0, 1, 3 }));
    // At the end the offset is the length of the source, 4 units, although only three code points
    // came out.
    EXPECT_EQ(filter.SourceOffset(), 4u);
}

TEST(QVUnicodeFilter, LongCombiningRunsAreSplitNotLost)
{
    // The text is 301 units long, one base and 300 marks, to exceed what the normaliser takes as
    // one run.
    std::u16string text = u"a";
    for (int i = 0; i < 300; i++)
        text += u'\u0301';
    std::vector<QVCodepoint> points = Walk(text, kQVStringCompareNormalized);
    // ASSERT stops the test here, so that the next line does not index an empty vector.
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points[0], 0xE1u); // a + acute composed
    // Only the first mark composes with the base. The other 299 come through as they are, which
    // with U+00E1 makes 300 code points.
    EXPECT_EQ(points.size(), text.size() - 1);
}

TEST(QVUnicodeFilter, DeletingAnyStageDeletesTheChainOnce)
{
    const std::u16string text = u"Abc";
    // The count is taken before the first stage is allocated, so the comparison at the end covers
    // all three blocks.
    int64_t live = QVMemoryTestLiveBlocks();
    QVUnicodeFilterUTF16* source = nullptr;
    {
        void* block;
        // The stages are built by placement new in blocks from QVMemoryNew, so that the live block
        // count sees them.
        ASSERT_TRUE(QVMemoryNew(sizeof(QVUnicodeFilterUTF16), &block));
        source = new (block) QVUnicodeFilterUTF16(text.data(), 3, false);
    }
    void* block;
    ASSERT_TRUE(QVMemoryNew(sizeof(QVUnicodeFilterFold), &block));
    auto* fold = new (block) QVUnicodeFilterFold;
    ASSERT_TRUE(QVMemoryNew(sizeof(QVUnicodeFilterNormalize), &block));
    auto* normalize = new (block) QVUnicodeFilterNormalize(false);
    // Both calls state the place of the receiver: the source goes before the fold and the
    // normaliser after it, giving source, fold, normalise.
    EXPECT_TRUE(source->PlaceBefore(fold));
    EXPECT_TRUE(normalize->PlaceAfter(fold));
    // The refused call must leave the links as they were; the drain below still runs through all
    // three stages.
    EXPECT_FALSE(source->PlaceAfter(normalize)); // sources take no upstream
    EXPECT_EQ(Drain(normalize), (Points { 'a', 'b', 'c' }));
    // After this line all three pointers are dead. Deleting source or normalize as well would free
    // them twice.
    delete fold; // the middle stage
    EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
}

TEST(QVUnicodeFilter, FactoryFailsCleanly)
{
    const std::u16string text = u"Abc";
    // Each of the factory's first three allocations fails in turn. With nth = 3 two blocks have
    // been allocated before the failure, and they must be gone again when the count is compared.
    for (uint64_t nth = 1; nth <= 3; nth++) {
        int64_t live = QVMemoryTestLiveBlocks();
        QVMemoryTestFailAllocation(nth);
        QVUnicodeFilter* filter = QVUnicodeFilterCreateForChars(text.data(), 3,
            kQVUnicodeFilterEncodingUTF16, kQVStringCompareCaselessNormalized, false);
        QVMemoryTestFailAllocation(0);
        EXPECT_EQ(filter, nullptr) << nth;
        EXPECT_TRUE(QVErrorIsPending());
        // The error is cleared in each round, as one left pending would satisfy the check of the
        // next round by itself.
        QVErrorReset();
        EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
    }
}

TEST(QVUnicodeFilter, ForStringUsesItsStorage)
{
    QVStringRef native;
    ASSERT_TRUE(QVStringCreateWithCString("AB", &native));
    // No encoding or direction is passed; the filter takes the encoding from how the string stores
    // its text.
    QVUnicodeFilter* filter = QVUnicodeFilterCreateForString(native, kQVStringCompareCaseless);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(Drain(filter), (Points { 'a', 'b' }));
    delete filter;
    // The string is released only after the filter is deleted, because the filter reads from it.
    QVValueRelease(native);

    const QVChar units[] = { 'e', 0x301 };
    QVStringRef wide;
    ASSERT_TRUE(QVStringCreateWithChars(units, 2, &wide));
    filter = QVUnicodeFilterCreateForString(wide, kQVStringCompareNormalized);
    ASSERT_NE(filter, nullptr);
    // U+0301 has no place in the native code page, so this string holds UTF-16 units. The two
    // units compose to one code point.
    EXPECT_EQ(Drain(filter), (Points { 0xE9 }));
    delete filter;
    QVValueRelease(wide);
}

TEST(QVUnicodeFilter, ForDataReadsBytesOrUnits)
{
    const uint8_t bytes[] = { 'A', 0x80 };
    QVDataRef data;
    ASSERT_TRUE(QVDataCreateWithBytes(bytes, 2, &data));
    QVUnicodeFilter* filter = QVUnicodeFilterCreateForData(data, 0, kQVStringCompareCaseless);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(Drain(filter), (Points { 'a', 0x20AC }));
    delete filter;
    // The same two bytes as one UTF-16 unit in host order.
    filter
        = QVUnicodeFilterCreateForData(data, kQVUnicodeFilterEncodingUTF16, kQVStringCompareExact);
    ASSERT_NE(filter, nullptr);
    // The byte 0x41 comes first, so 0x8041 is the little-endian reading; a big-endian host would
    // give 0x4180.
    EXPECT_EQ(Drain(filter), (Points { 0x8041 }));
    delete filter;
    QVValueRelease(data);
}
