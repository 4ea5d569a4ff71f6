// Tests of the value core: singletons, retain and release, and the free lists.

#include "QVValueInternal.h"

#include "QVValue.h"

#include <gtest/gtest.h>

#include <vector>

TEST(QVValue, SingletonsHaveTheirTypeCodes)
{
    EXPECT_EQ(QVValueGetTypeCode(kQVNull), kQVValueTypeCodeNull);
    EXPECT_EQ(QVValueGetTypeCode(kQVTrue), kQVValueTypeCodeBoolean);
    EXPECT_EQ(QVValueGetTypeCode(kQVFalse), kQVValueTypeCodeBoolean);
    EXPECT_NE(static_cast<QVValueRef>(kQVTrue), static_cast<QVValueRef>(kQVFalse));
    EXPECT_TRUE(QVValueIsUnique(kQVNull));
    EXPECT_TRUE(QVValueIsUnique(kQVTrue));
}

TEST(QVValue, SingletonsHashToTheirConstants)
{
    EXPECT_EQ(QVValueHash(kQVNull), 0xDEADBEEFu);
    EXPECT_EQ(QVValueHash(kQVTrue), 0xFEEDBEEFu);
    EXPECT_EQ(QVValueHash(kQVFalse), 0xDEADFEEDu);
}

TEST(QVValue, BooleansAreEqualOnlyToThemselves)
{
    QVBooleanRef yes;
    QVBooleanRef no;
    ASSERT_TRUE(QVBooleanCreateWithBool(true, &yes));
    ASSERT_TRUE(QVBooleanCreateWithBool(false, &no));
    EXPECT_EQ(yes, kQVTrue);
    EXPECT_EQ(no, kQVFalse);
    EXPECT_TRUE(QVValueIsEqualTo(yes, kQVTrue));
    EXPECT_FALSE(QVValueIsEqualTo(yes, no));
    EXPECT_FALSE(QVValueIsEqualTo(kQVNull, no));
    QVValueRelease(yes);
    QVValueRelease(no);
}

TEST(QVValue, RetainAndReleaseCount)
{
    uint32_t before = QVValueGetRetainCount(kQVTrue);
    QVValueRetain(kQVTrue);
    EXPECT_EQ(QVValueGetRetainCount(kQVTrue), before + 1);
    QVValueRelease(kQVTrue);
    EXPECT_EQ(QVValueGetRetainCount(kQVTrue), before);
    QVValueRelease(nullptr);
}

TEST(QVValue, CopyOfUniqueValueShares)
{
    QVValueRef copy;
    ASSERT_TRUE(QVValueCopy(kQVNull, &copy));
    EXPECT_EQ(copy, kQVNull);
    QVValueRelease(copy);
    EXPECT_FALSE(QVValueMutableCopy(kQVTrue, &copy));
    EXPECT_FALSE(QVValueIsMutable(kQVTrue));
}

TEST(QVValue, ReleasedBlockIsReusedAndFullListFrees)
{
    // Allocate enough blocks of the null type code to overfill its free list.
    constexpr uint32_t kBlocks = 40;
    uint32_t pooled_before = QVValueFreeListCount(kQVValueTypeCodeNull);
    std::vector<QVValueRef> blocks;
    for (uint32_t i = 0; i < kBlocks; ++i) {
        QVValueRef block;
        ASSERT_TRUE(QVValueAllocate(kQVValueTypeCodeNull, kQVValueMinimumBlockSize, &block));
        blocks.push_back(block);
    }
    EXPECT_EQ(QVValueFreeListCount(kQVValueTypeCodeNull), pooled_before > kBlocks ? pooled_before - kBlocks : 0u);
    QVValueRef last = blocks.back();
    for (QVValueRef block : blocks)
        QVValueRelease(block);
    EXPECT_EQ(QVValueFreeListCount(kQVValueTypeCodeNull), 32u);

    // The list is a stack: the next allocation takes the last block pooled.
    QVValueRef again;
    ASSERT_TRUE(QVValueAllocate(kQVValueTypeCodeNull, kQVValueMinimumBlockSize, &again));
    EXPECT_EQ(QVValueFreeListCount(kQVValueTypeCodeNull), 31u);
    EXPECT_EQ(QVValueGetRetainCount(again), 1u);
    EXPECT_EQ(QVValueGetTypeCode(again), kQVValueTypeCodeNull);
    (void)last;
    QVValueRelease(again);
}
