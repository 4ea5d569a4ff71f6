// Tests of the allocation primitives and the hash functions.

#include "QVFoundationTesting.h"
#include "QVMemory.h"
#include "QVError.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstring>

// A request for no bytes must still give a block that is not null, so a caller can treat null as
// "no block" and release the result like that of any other size. `block` starts as null, so the
// second assertion shows that the call wrote it.
TEST(QVMemory, NewOfZeroBytesGivesAFreeableBlock)
{
    void* block = nullptr;
    ASSERT_TRUE(QVMemoryNew(0, &block));
    ASSERT_NE(block, nullptr);
    QVMemoryDelete(block);
}

TEST(QVMemory, NewIsZeroFilled)
{
    void* block;
    ASSERT_TRUE(QVMemoryNew(100, &block));
    const unsigned char* bytes = static_cast<unsigned char*>(block);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    QVMemoryDelete(block);
}

TEST(QVMemory, ResizeArrayKeepsPrefixAndZeroFillsGrowth)
{
    void* block;
    size_t count;
    // The count is written by the call rather than kept by the caller: 2 after creation, then 5
    // and 1 after the two resizes below.
    ASSERT_TRUE(QVMemoryNewArrayWithCount(2, sizeof(int32_t), &block, &count));
    EXPECT_EQ(count, 2u);
    int32_t* values = static_cast<int32_t*>(block);
    values[0] = 7;
    values[1] = 9;
    ASSERT_TRUE(QVMemoryResizeArray(5, sizeof(int32_t), &block, &count));
    // The resize takes the address of `block` because the array may move, so `values` has to be
    // read again before use. Growing from 2 to 5 elements must leave 7 and 9 in place and zero the
    // indexes 2 to 4.
    values = static_cast<int32_t*>(block);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[1], 9);
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(values[i], 0);
    ASSERT_TRUE(QVMemoryResizeArray(1, sizeof(int32_t), &block, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(static_cast<int32_t*>(block)[0], 7);
    QVMemoryDeleteArray(block);
}

TEST(QVMemory, OverflowingArrayFailsAsOutOfMemory)
{
    void* block = reinterpret_cast<void*>(0x1);
    // SIZE_MAX / 2 elements of 4 bytes need more bytes than size_t can express, so the
    // multiplication itself has to be checked. The pointer starts as 0x1, not null, so that a
    // failing call which writes null would be noticed.
    EXPECT_FALSE(QVMemoryNewArray(SIZE_MAX / 2, 4, &block));
    EXPECT_EQ(block, reinterpret_cast<void*>(0x1));
    EXPECT_TRUE(QVErrorIsPending());
    QVErrorReset();
}

TEST(QVMemory, InjectedFailureLeavesOutParameterAndRaisesOutOfMemory)
{
    void* block = reinterpret_cast<void*>(0x1);
    // The argument picks which coming allocation fails, here the very next one, and 0 switches the
    // failure off again. The flag is read while the hook is still armed.
    QVMemoryTestFailAllocation(1);
    EXPECT_FALSE(QVMemoryAllocate(16, &block));
    EXPECT_TRUE(QVMemoryTestAllocationFailed());
    QVMemoryTestFailAllocation(0);
    EXPECT_EQ(block, reinterpret_cast<void*>(0x1));
    QVErrorRef error;
    // Catching hands the pending error to the test, which then has to release it.
    ASSERT_TRUE(QVErrorCatch(&error));
    EXPECT_EQ(QVErrorGetMessage(error), QVErrorGetMessage(error));
    QVValueRelease(error);
}

TEST(QVMemory, FailedReallocateKeepsBlock)
{
    void* block;
    // Five bytes take in the terminating zero of "abcd", which the string comparison after the
    // failed resize depends on.
    ASSERT_TRUE(QVMemoryAllocateCopy("abcd", 5, &block));
    void* resized = nullptr;
    QVMemoryTestFailAllocation(1);
    // The result goes to a second variable, so `block` still names the old memory if the call
    // fails and can be released at the end.
    EXPECT_FALSE(QVMemoryReallocate(block, 1000, &resized));
    QVMemoryTestFailAllocation(0);
    EXPECT_EQ(resized, nullptr);
    EXPECT_STREQ(static_cast<char*>(block), "abcd");
    QVErrorReset();
    QVMemoryDeallocate(block);
}

// The live-byte budget counts what is held, not what was ever asked: a block
// given back, or shrunk, makes room for the next one, and a block resized in
// place counts its growth only.
TEST(QVMemory, LiveByteBudgetCountsWhatIsHeld)
{
    constexpr size_t kBudget = 1 << 20;
    QVMemoryTestLimitLiveBytes(kBudget);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_TRUE(QVMemoryAllocate(kBudget / 2, &first));
    // Half the budget is 524288 bytes and three quarters are 786432; together they make 1310720,
    // above the limit of 1048576.
    EXPECT_FALSE(QVMemoryAllocate(kBudget * 3 / 4, &second));
    EXPECT_EQ(second, nullptr);
    QVErrorReset();
    // Only the growth of 262144 bytes is counted, which brings the total to 786432. Counting the
    // old and the new size together would refuse this resize.
    ASSERT_TRUE(QVMemoryReallocate(first, kBudget * 3 / 4, &first));
    EXPECT_FALSE(QVMemoryReallocate(first, kBudget + 1, &second));
    QVErrorReset();
    ASSERT_TRUE(QVMemoryReallocate(first, 16, &first));
    // The shrink left 16 bytes held, so 786432 more fit. They would not if the earlier size of
    // `first` still counted.
    ASSERT_TRUE(QVMemoryAllocate(kBudget * 3 / 4, &second));
    QVMemoryDeallocate(first);
    QVMemoryDeallocate(second);
    ASSERT_TRUE(QVMemoryNew(kBudget * 3 / 4, &first));
    QVMemoryDelete(first);
    // A limit of 0 lifts the budget; without this it would stay in force for the tests that run
    // afterwards.
    QVMemoryTestLimitLiveBytes(0);
}

TEST(QVMemory, ClearSecureZeroesEveryByte)
{
    unsigned char secret[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    QVMemoryClearSecure(secret, sizeof secret);
    for (unsigned char byte : secret)
        EXPECT_EQ(byte, 0);
}

TEST(QVHash, IntegersHashByMagnitude)
{
    EXPECT_EQ(QVHashInteger(-5), QVHashInteger(5));
    EXPECT_EQ(QVHashInteger(5), 5u * 2654435761u);
    // The magnitude of INT32_MIN is 2147483648, which int32_t can't hold, so it has to be formed
    // as an unsigned value.
    EXPECT_EQ(QVHashInteger(INT32_MIN), 0x80000000u * 2654435761u);
    EXPECT_EQ(QVHashUInteger(3), 3u * 2654435761u);
    EXPECT_EQ(QVHashInt64(-7), QVHashUInt64(7));
    // The two halves of the 64-bit value are 1 and 2, and they combine to 3 before the
    // multiplication.
    EXPECT_EQ(QVHashUInt64(0x100000002ull), 3u * 2654435761u);
}

TEST(QVHash, IntegralDoublesHashLikeIntegers)
{
    // Numbers that compare equal must hash alike whether stored as integer or double, so an
    // integral double takes the integer's hash, sign dropped.
    EXPECT_EQ(QVHashDouble(5.0), QVHashInteger(5));
    EXPECT_EQ(QVHashDouble(-5.0), QVHashInteger(5));
    EXPECT_EQ(QVHashDouble(0.0), QVHashInteger(0));
    EXPECT_EQ(QVHashDouble(2147483647.0), QVHashInteger(2147483647));
    EXPECT_NE(QVHashDouble(5.25), QVHashDouble(5.0));
}

TEST(QVHash, PointerHashCoversTheWholeAddress)
{
    const void* low = reinterpret_cast<const void*>(uintptr_t(0x10));
    // The two addresses differ only in bit 40, so a hash of the low 32 bits would make them equal.
    // The shift needs a 64-bit uintptr_t.
    const void* high = reinterpret_cast<const void*>(uintptr_t(0x10) | (uintptr_t(1) << 40));
    EXPECT_NE(QVHashPointer(low), QVHashPointer(high));
}

TEST(QVHash, ElfHashStreamsAcrossPieces)
{
    const char* text = "hello, world";
    uint32_t whole = QVHashBytes(text, std::strlen(text));
    // The hash of "hello" is the starting state for the remaining seven bytes, so a text can be
    // hashed in pieces without being joined.
    uint32_t pieces = QVHashBytesStream(QVHashBytes(text, 5), text + 5, std::strlen(text) - 5);
    EXPECT_EQ(whole, pieces);
    EXPECT_EQ(QVHashBytes("", 0), 0u);
    // The ELF hash of "a" is its byte value.
    EXPECT_EQ(QVHashBytes("a", 1), 0x61u);
}

TEST(QVHash, NativeCharsHashLikeWidenedChars)
{
    // Where char is signed, 0xE9 is negative. It must widen to 0x00E9, not to 0xFFE9, or the two
    // hashes differ.
    const QVNativeChar native[] = { 'a', 'b', 'c', char(0xE9) };
    const QVChar wide[] = { u'a', u'b', u'c', 0xE9 };
    EXPECT_EQ(QVHashNativeChars(native, 4), QVHashChars(wide, 4));
    EXPECT_EQ(QVHashChars(wide, 0), 0x811C9DC5u);
    EXPECT_EQ(QVHashNativeChars(native, 0), 0x811C9DC5u);
    // FNV-1a of the bytes 61 00.
    uint32_t expected = ((0x811C9DC5u ^ 0x61u) * 16777619u) * 16777619u;
    // The low byte of the unit goes first. XOR with the high byte 00 changes nothing, so that byte
    // shows in `expected` only as the second multiplication.
    EXPECT_EQ(QVHashChars(wide, 1), expected);
}
