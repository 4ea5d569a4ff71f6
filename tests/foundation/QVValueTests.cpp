// Tests of the value core: singletons, retain and release, the free lists and
// the uniquing table.

#include "QVValueInternal.h"

#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Interns strings of a run of their own ("prefix 0", "prefix 1", ...) while
// the condition holds, keeping each interned instance.
template<typename Condition>
void InternNewStringsWhile(const char* prefix, Condition condition, std::vector<QVValueRef>& values)
{
    // The condition is tested before each string, so it may already hold false at the start and
    // nothing is interned. The prefix must differ from that of other live strings, or an existing
    // instance comes back and the table count does not rise.
    for (int i = 0; condition(); ++i) {
        QVStringRef text;
        ASSERT_TRUE(QVStringFormat(&text, "%s %d", prefix, i));
        QVValueRef unique;
        // The call consumes text even when it fails, so there is nothing to release on the ASSERT
        // path.
        ASSERT_TRUE(QVValueInterAndRelease(text, &unique));
        // The caller receives one reference per value and must release it. Holding them keeps the
        // strings in the table; releasing inside the loop would take them out again, and a
        // condition that waits for the table to fill would not be reached.
        values.push_back(unique);
    }
}

} // namespace

TEST(QVValue, SingletonsHaveTheirTypeCodes)
{
    EXPECT_EQ(QVValueGetTypeCode(kQVNull), kQVValueTypeCodeNull);
    EXPECT_EQ(QVValueGetTypeCode(kQVTrue), kQVValueTypeCodeBoolean);
    EXPECT_EQ(QVValueGetTypeCode(kQVFalse), kQVValueTypeCodeBoolean);
    // The casts bring both sides to the common value type, so the comparison is of plain pointers.
    EXPECT_NE(static_cast<QVValueRef>(kQVTrue), static_cast<QVValueRef>(kQVFalse));
    EXPECT_TRUE(QVValueIsUnique(kQVNull));
    EXPECT_TRUE(QVValueIsUnique(kQVTrue));
}

TEST(QVValue, SingletonsHashToTheirConstants)
{
    // The singletons have fixed hashes, each its own, so null and false do not collide although
    // both may be treated as empty by a caller.
    EXPECT_EQ(QVValueHash(kQVNull), 0xDEADBEEFu);
    EXPECT_EQ(QVValueHash(kQVTrue), 0xFEEDBEEFu);
    EXPECT_EQ(QVValueHash(kQVFalse), 0xDEADFEEDu);
}

TEST(QVValue, BooleansAreEqualOnlyToThemselves)
{
    QVBooleanRef yes;
    QVBooleanRef no;
    // Creating a boolean gives back the shared singleton with a reference added, so the result is
    // released like any other value.
    ASSERT_TRUE(QVBooleanCreateWithBool(true, &yes));
    ASSERT_TRUE(QVBooleanCreateWithBool(false, &no));
    EXPECT_EQ(yes, kQVTrue);
    EXPECT_EQ(no, kQVFalse);
    EXPECT_TRUE(QVValueIsEqualTo(yes, kQVTrue));
    EXPECT_FALSE(QVValueIsEqualTo(yes, no));
    // Null is not equal to false, in keeping with their separate type codes.
    EXPECT_FALSE(QVValueIsEqualTo(kQVNull, no));
    QVValueRelease(yes);
    QVValueRelease(no);
}

TEST(QVValue, RetainAndReleaseCount)
{
    // Other holders may have references to the singleton, so the test compares with the count it
    // found and not with a fixed number.
    uint32_t before = QVValueGetRetainCount(kQVTrue);
    QVValueRetain(kQVTrue);
    EXPECT_EQ(QVValueGetRetainCount(kQVTrue), before + 1);
    QVValueRelease(kQVTrue);
    EXPECT_EQ(QVValueGetRetainCount(kQVTrue), before);
    // Releasing null is allowed and has no effect.
    QVValueRelease(nullptr);
}

TEST(QVValue, CopyOfUniqueValueShares)
{
    QVValueRef copy;
    // Copying a unique value gives the same pointer with one more reference, which is why the copy
    // is released.
    ASSERT_TRUE(QVValueCopy(kQVNull, &copy));
    EXPECT_EQ(copy, kQVNull);
    QVValueRelease(copy);
    // The singletons have no mutable form. The call fails, so copy carries no new reference and is
    // not released again.
    EXPECT_FALSE(QVValueMutableCopy(kQVTrue, &copy));
    EXPECT_FALSE(QVValueIsMutable(kQVTrue));
}

TEST(QVValue, ReleasedBlockIsReusedAndFullListFrees)
{
    // Allocate enough blocks of the null type code to overfill its free list.
    constexpr uint32_t kBlocks = 40;
    // Earlier tests may have left blocks in this list, so the starting number is read and not
    // assumed.
    uint32_t pooled_before = QVValueFreeListCount(kQVValueTypeCodeNull);
    std::vector<QVValueRef> blocks;
    for (uint32_t i = 0; i < kBlocks; ++i) {
        QVValueRef block;
        // These blocks only carry the null type code; they are separate from kQVNull, whose own
        // count is not touched.
        ASSERT_TRUE(QVValueAllocate(kQVValueTypeCodeNull, kQVValueMinimumBlockSize, &block));
        blocks.push_back(block);
    }
    // Allocation empties the pool before it asks for new memory. With 32 blocks pooled, the 40
    // allocations use all of them and 8 new ones, leaving 0. The comparison avoids an unsigned
    // wrap below zero.
    EXPECT_EQ(QVValueFreeListCount(kQVValueTypeCodeNull), pooled_before > kBlocks ? pooled_before - kBlocks : 0u);
    QVValueRef last = blocks.back();
    for (QVValueRef block : blocks)
        QVValueRelease(block);
    // The list holds at most 32 blocks. Of the 40 released, 32 are kept and the other 8 go back to
    // the allocator.
    EXPECT_EQ(QVValueFreeListCount(kQVValueTypeCodeNull), 32u);

    // The list is a stack: the next allocation takes the last block pooled.
    QVValueRef again;
    ASSERT_TRUE(QVValueAllocate(kQVValueTypeCodeNull, kQVValueMinimumBlockSize, &again));
    EXPECT_EQ(QVValueFreeListCount(kQVValueTypeCodeNull), 31u);
    // A block from the pool must start again with one reference, whatever its earlier life left in
    // the header.
    EXPECT_EQ(QVValueGetRetainCount(again), 1u);
    EXPECT_EQ(QVValueGetTypeCode(again), kQVValueTypeCodeNull);
    (void)last;
    QVValueRelease(again);
}

TEST(QVValue, InterningEqualStringsGivesOneInstance)
{
    QVStringRef first;
    QVStringRef second;
    ASSERT_TRUE(QVStringCreateWithCString("interned text", &first));
    ASSERT_TRUE(QVStringCreateWithCString("interned text", &second));
    // The strings are separate instances at first; otherwise the equality below would prove
    // nothing about interning.
    EXPECT_NE(first, second);
    QVValueRef unique_first;
    QVValueRef unique_second;
    ASSERT_TRUE(QVValueInter(first, &unique_first));
    // The plain form leaves first with the caller, while this form takes over second. Hence first
    // is released at the end and second is neither used nor released after this line.
    ASSERT_TRUE(QVValueInterAndRelease(second, &unique_second));
    EXPECT_EQ(unique_first, unique_second);
    EXPECT_TRUE(QVValueIsUnique(unique_first));
    QVValueRelease(unique_first);
    QVValueRelease(unique_second);
    QVValueRelease(first);
}

TEST(QVValue, InterningAMutableStringStoresAnImmutableCopy)
{
    QVStringRef text;
    ASSERT_TRUE(QVStringCreateMutable(0, &text));
    ASSERT_TRUE(QVStringAppendNativeChars(text, "mutable source", 14));
    QVValueRef unique;
    ASSERT_TRUE(QVValueInter(text, &unique));
    // The table keeps a copy because it finds entries by hash and content; changing a stored
    // string in place would make it impossible to find.
    EXPECT_NE(unique, static_cast<QVValueRef>(text));
    EXPECT_FALSE(QVStringIsMutable(static_cast<QVStringRef>(unique)));
    EXPECT_TRUE(QVStringIsMutable(text));
    ASSERT_TRUE(QVStringAppendNativeChars(text, "!", 1));
    // The source now has 15 characters and the interned copy still has the 14 it was made with.
    EXPECT_EQ(QVStringGetLength(static_cast<QVStringRef>(unique)), 14u);
    QVValueRelease(unique);
    QVValueRelease(text);
}

TEST(QVValue, UniquingTableGrowsThroughThePrimesAndReusesDeletedSlots)
{
    // Interning and releasing strings of a run of their own leaves deleted
    // slots that later insertions take before the table grows.
    uint32_t capacity = QVValueUniqueTableCapacity();
    uint32_t count = QVValueUniqueTableCount();
    std::vector<QVValueRef> values;
    // The loop ends once the capacity has changed, so the last string interned is the one that
    // made the table grow. The wrapper is needed because an ASSERT inside the helper leaves only
    // the helper.
    ASSERT_NO_FATAL_FAILURE(InternNewStringsWhile(
        "growth", [&] { return QVValueUniqueTableCapacity() == capacity; }, values));
    uint32_t grown = QVValueUniqueTableCapacity();
    EXPECT_GT(grown, capacity);
    bool is_prime_entry = false;
    // The new capacity must be one of the listed primes, not just a larger number.
    for (uint32_t prime : kQVPrimeCapacities)
        is_prime_entry = is_prime_entry || prime == grown;
    EXPECT_TRUE(is_prime_entry);
    // Growing must carry over each entry and add no extra one: the count rises by exactly the
    // strings interned here.
    EXPECT_EQ(QVValueUniqueTableCount(), count + values.size());

    for (QVValueRef value : values)
        QVValueRelease(value);
    // The table holds no reference that keeps a value alive: once the last outside reference goes,
    // the entry goes too.
    EXPECT_EQ(QVValueUniqueTableCount(), count);

    // The same number again fits into the freed slots: no growth.
    std::vector<QVValueRef> again;
    // The condition reads the same vector that the helper fills, so the run stops after as many
    // strings as the first one had.
    ASSERT_NO_FATAL_FAILURE(
        InternNewStringsWhile("again", [&] { return again.size() < values.size(); }, again));
    EXPECT_EQ(QVValueUniqueTableCapacity(), grown);
    for (QVValueRef value : again)
        QVValueRelease(value);
}

TEST(QVValue, InterningThatCannotGrowTheFullTableFailsCleanly)
{
    // Fill every slot, so that the next new value needs the table to grow.
    std::vector<QVValueRef> values;
    // The loop runs until the count equals the capacity, since the table accepts entries up to its
    // last slot before it grows.
    ASSERT_NO_FATAL_FAILURE(InternNewStringsWhile(
        "filler", [] { return QVValueUniqueTableCount() < QVValueUniqueTableCapacity(); },
        values));
    uint32_t capacity = QVValueUniqueTableCapacity();
    uint32_t count = QVValueUniqueTableCount();

    // Each form fails without changing the table; the plain form leaves the
    // caller's reference alone and the AndRelease form consumes it all the same.
    for (bool release : { false, true }) {
        // The count is taken before the string is created, so that the final comparison also shows
        // whether the string itself was freed.
        int64_t live = QVMemoryTestLiveBlocks();
        QVStringRef text;
        ASSERT_TRUE(QVStringCreateWithCString("one value too many", &text));
        // The failure is set after the string exists, so the first allocation it can hit is one
        // made by the interning.
        QVMemoryTestFailAllocation(1);
        QVValueRef unique = nullptr;
        bool interned
            = release ? QVValueInterAndRelease(text, &unique) : QVValueInter(text, &unique);
        // This confirms that the planned failure was met, so the refused interning comes from the
        // allocation and not from some other cause.
        EXPECT_TRUE(QVMemoryTestAllocationFailed());
        QVMemoryTestFailAllocation(0);
        EXPECT_FALSE(interned) << "release " << release;
        EXPECT_EQ(unique, nullptr);
        EXPECT_EQ(QVValueUniqueTableCapacity(), capacity);
        EXPECT_EQ(QVValueUniqueTableCount(), count);
        QVErrorRef error = nullptr;
        // Catching takes the error out of the pending state and hands over a reference, which has
        // to be released before live blocks are compared.
        ASSERT_TRUE(QVErrorCatch(&error));
        EXPECT_EQ(QVValueGetTypeInfo(error), kQVOutOfMemoryErrorTypeInfo);
        QVValueRelease(error);
        // Only the plain form leaves text usable. After the other form the string is gone, and
        // reading its retain count would touch freed memory.
        if (!release) {
            EXPECT_EQ(QVValueGetRetainCount(text), 1u);
            EXPECT_FALSE(QVValueIsInterned(text));
            QVValueRelease(text);
        }
        EXPECT_EQ(QVMemoryTestLiveBlocks(), live) << "release " << release;
    }
    for (QVValueRef value : values)
        QVValueRelease(value);
}

TEST(QVValue, CustomValuesWithoutCallbacksUseIdentity)
{
    // The empty braces set all callbacks to null, so each operation below falls back to its
    // default.
    QVCustomValueCallbacks callbacks {};
    QVTypeInfoRef type;
    ASSERT_TRUE(QVCustomTypeInfoCreate(kQVNullTypeInfo, &callbacks, &type));
    QVValueRef first;
    QVValueRef second;
    ASSERT_TRUE(QVValueCreateCustom(type, 16, &first));
    ASSERT_TRUE(QVValueCreateCustom(type, 16, &second));
    EXPECT_EQ(QVValueGetTypeCode(first), kQVValueTypeCodeCustom);
    EXPECT_EQ(QVValueGetTypeInfo(first), type);
    EXPECT_FALSE(QVValueIsEqualTo(first, second));
    EXPECT_TRUE(QVValueIsEqualTo(first, first));
    // Equality by identity needs a hash by identity; the pointer hash keeps the two in step.
    EXPECT_EQ(QVValueHash(first), QVHashPointer(first));
    QVStringRef description;
    ASSERT_TRUE(QVValueCopyDescription(first, &description));
    char expected[64];
    // The expected text is built with the same pointer format, because the way %p prints depends
    // on the platform.
    std::snprintf(expected, sizeof expected, "<custom: %p>", first);
    EXPECT_STREQ(QVStringGetCString(description), expected);
    QVValueRelease(description);
    QVValueRef copy;
    // Without a copy callback the copy is the same instance with another reference, not a second
    // block with the payload duplicated.
    ASSERT_TRUE(QVValueCopy(first, &copy));
    EXPECT_EQ(copy, first);
    QVValueRelease(copy);
    EXPECT_FALSE(QVValueMutableCopy(first, &copy));
    // The payload is zeroed on creation, so a custom type may rely on clear fields before it fills
    // them in.
    const unsigned char* payload = static_cast<const unsigned char*>(QVCustomValueGetPayload(first));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(payload[i], 0);
    QVValueRelease(first);
    QVValueRelease(second);
    // The creator's own reference to the type is dropped last, after the values that refer to it.
    QVValueRelease(type);
}

TEST(QVValue, TypeInformationOfTypeInformationIsNull)
{
    // Type information is itself a value, and its type is the null type information. This ends the
    // chain, as asking again gives no further level.
    EXPECT_EQ(QVValueGetTypeInfo(kQVStringTypeInfo), kQVNullTypeInfo);
    EXPECT_EQ(QVValueGetTypeInfo(kQVNull), kQVNullTypeInfo);
    EXPECT_EQ(QVValueGetTypeInfo(kQVTrue), kQVBooleanTypeInfo);
}

TEST(QVValue, DescriptionsOfTheSingletonsAndStrings)
{
    struct Case {
        QVValueRef value;
        const char* description;
    };
    QVNameRef name = QVNAME("a name");
    // A string is described in quotes and a name without them, so the two can be told apart in
    // output.
    const Case cases[] = {
        { kQVNull, "<null>" }, { kQVTrue, "true" }, { kQVFalse, "false" }, { QVSTR("text"), "\"text\"" },
        { name, "a name" },
    };
    for (const Case& test : cases) {
        QVStringRef description;
        ASSERT_TRUE(QVValueCopyDescription(test.value, &description));
        EXPECT_STREQ(QVStringGetCString(description), test.description);
        QVValueRelease(description);
    }
    // The call only has to run; what it writes is not checked.
    QVValueLog(kQVTrue);
}
