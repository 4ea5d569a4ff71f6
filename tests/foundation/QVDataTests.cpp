// Tests of byte data values: creation, copy-on-write between mutable and
// immutable values, searching, editing and allocation failures.

#include "QVCollectionTestSupport.h"

#include "QVData.h"
#include "QVMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Tests byte data values through their observable bytes, object identity, buffer addresses and
// retain counts. MakeData and MakeMutable build the inputs and Bytes reads the results back for
// comparison. Much of the suite concerns sharing: copies between mutable and immutable values may
// show the same buffer until one side changes, and the other side must then keep its old bytes.
// Each test releases the references it receives, and the allocation failure test depends on that,
// because it compares live block counts between runs.
QVDataRef MakeData(const char* text)
{
    QVDataRef data = nullptr;
    EXPECT_TRUE(QVDataCreateWithBytes(
        reinterpret_cast<const uint8_t*>(text), uint32_t(std::strlen(text)), &data));
    return data;
}

// The conversion consumes the reference from MakeData, so only the returned mutable value is left
// for the caller to release.
QVDataRef MakeMutable(const char* text)
{
    QVDataRef data = MakeData(text);
    QVDataRef mutable_data = nullptr;
    EXPECT_TRUE(QVDataMutableCopyAndRelease(data, &mutable_data));
    return mutable_data;
}

// The length is passed explicitly, because data bytes carry no terminator and may themselves
// include zeros.
std::string Bytes(QVDataRef data)
{
    return std::string(
        reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
}

} // namespace

TEST(QVData, EmptyCreationsGiveTheEmptyConstant)
{
    QVDataRef data;
    // A zero length gives the constant even with a valid pointer, and below a null pointer gives
    // it even with a length of 5. The constant is released like any other result, so callers need
    // no special case for it.
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("x"), 0, &data));
    EXPECT_EQ(data, kQVEmptyData);
    QVValueRelease(data);
    ASSERT_TRUE(QVDataCreateWithBytes(nullptr, 5, &data));
    EXPECT_EQ(data, kQVEmptyData);
    QVValueRelease(data);
    ASSERT_TRUE(QVDataCreateWithData(&data, kQVEmptyData, kQVEmptyData));
    EXPECT_EQ(data, kQVEmptyData);
    QVValueRelease(data);
}

TEST(QVData, CreateWithDataJoinsAndTakesOverBuffers)
{
    QVDataRef first = MakeData("ab");
    QVDataRef second = MakeData("cde");
    QVDataRef joined;
    ASSERT_TRUE(QVDataCreateWithData(&joined, first, second));
    EXPECT_EQ(Bytes(joined), "abcde");
    EXPECT_FALSE(QVDataIsMutable(joined));

    void* block;
    // The block must come from QVMemoryAllocate because the data value becomes its owner. The test
    // therefore never frees it; releasing taken does.
    ASSERT_TRUE(QVMemoryAllocate(3, &block));
    std::memcpy(block, "xyz", 3);
    QVDataRef taken;
    ASSERT_TRUE(QVDataCreateWithBytesAndRelease(static_cast<uint8_t*>(block), 3, &taken));
    // An equal address proves that the buffer was adopted and not copied.
    EXPECT_EQ(QVDataGetBytePtr(taken), block);
    EXPECT_EQ(Bytes(taken), "xyz");
    QVValueRelease(first);
    QVValueRelease(second);
    QVValueRelease(joined);
    QVValueRelease(taken);
}

TEST(QVData, CreateMutableOpensRoomForTheCaller)
{
    QVDataRef data;
    ASSERT_TRUE(QVDataCreateMutable(5, &data));
    EXPECT_TRUE(QVDataIsMutable(data));
    // The length is already 5 before anything is written, so the caller must fill all 5 bytes
    // before reading them.
    ASSERT_EQ(QVDataGetLength(data), 5u);
    std::memcpy(QVDataGetBytePtr(data), "hello", 5);
    // Appending after the direct write checks that the bytes the caller filled in survive a later
    // edit.
    ASSERT_TRUE(QVDataAppendByte(data, '!'));
    EXPECT_EQ(Bytes(data), "hello!");
    QVValueRelease(data);

    ASSERT_TRUE(QVDataCreateMutable(0, &data));
    EXPECT_TRUE(QVDataIsEmpty(data));
    QVValueRelease(data);
}

TEST(QVData, MutableCopySharesBytesUntilChanged)
{
    QVDataRef source = MakeData("abc");
    QVDataRef copy;
    ASSERT_TRUE(QVDataMutableCopy(source, &copy));
    EXPECT_TRUE(QVDataIsMutable(copy));
    // Reads before the first change see the source's very bytes.
    EXPECT_EQ(QVDataGetBytePtr(copy), QVDataGetBytePtr(source));
    EXPECT_TRUE(QVDataIsEqualTo(copy, source));

    // The first change must give the copy its own bytes; writing into the shared buffer would
    // alter the immutable source.
    ASSERT_TRUE(QVDataAppendByte(copy, 'd'));
    EXPECT_EQ(Bytes(copy), "abcd");
    EXPECT_EQ(Bytes(source), "abc");
    QVValueRelease(source);
    QVValueRelease(copy);
}

TEST(QVData, MutableCopyTakesOverBytesWhenTheSourceIsGone)
{
    QVDataRef source = MakeData("abc");
    // The address is kept only for comparison. It stays meaningful after the source is released
    // because the mutable copy still holds the bytes.
    const uint8_t* bytes = QVDataGetBytePtr(source);
    QVDataRef copy;
    ASSERT_TRUE(QVDataMutableCopy(source, &copy));
    // This drops the last outside reference, leaving the copy as the sole holder. The reversal can
    // then work in place, and the unchanged address shows that it did.
    QVValueRelease(source);
    ASSERT_TRUE(QVDataReverse(copy));
    EXPECT_EQ(QVDataGetBytePtr(copy), bytes);
    EXPECT_EQ(Bytes(copy), "cba");
    QVValueRelease(copy);
}

TEST(QVData, ImmutableCopyOfMutableTakesOverTheBuffer)
{
    QVDataRef data = MakeMutable("abc");
    ASSERT_TRUE(QVDataAppendByte(data, 'd'));

    QVDataRef copy;
    ASSERT_TRUE(QVDataCopy(data, &copy));
    EXPECT_FALSE(QVDataIsMutable(copy));
    EXPECT_EQ(Bytes(copy), "abcd");
    // No bytes copied: the mutable value now shows the copy.
    EXPECT_EQ(QVDataGetBytePtr(data), QVDataGetBytePtr(copy));

    QVDataRef again;
    // With no change since the first copy, a second one returns the same object and adds only a
    // reference, which is why both again and copy are released.
    ASSERT_TRUE(QVDataCopy(data, &again));
    EXPECT_EQ(again, copy);

    // An edit now has to part the mutable value from its immutable copy, which must still read
    // "abcd".
    ASSERT_TRUE(QVDataAppendByte(data, 'e'));
    EXPECT_EQ(Bytes(copy), "abcd");
    EXPECT_EQ(Bytes(data), "abcde");
    QVValueRelease(again);
    QVValueRelease(copy);
    QVValueRelease(data);
}

TEST(QVData, CopyAndReleaseOfSoleMutableBecomesImmutableInPlace)
{
    QVDataRef data = MakeMutable("abc");
    ASSERT_TRUE(QVDataAppendByte(data, 'd'));
    QVDataRef copy;
    // The call consumes the only reference, so nobody else can see the value change kind and the
    // object itself turns immutable. From here data is only an alias of copy and must not be
    // released separately.
    ASSERT_TRUE(QVDataCopyAndRelease(data, &copy));
    EXPECT_EQ(copy, data);
    EXPECT_FALSE(QVDataIsMutable(copy));
    EXPECT_EQ(Bytes(copy), "abcd");

    // A shared mutable value is frozen instead, and the other holder keeps it.
    QVDataRef shared;
    // The same shortcut works in the other direction: a solely held immutable value becomes
    // mutable in place, so the object is still the one data points to.
    ASSERT_TRUE(QVDataMutableCopyAndRelease(copy, &shared));
    EXPECT_EQ(shared, data);
    // The extra reference stands for a second holder. Turning the object immutable would now break
    // that holder, so the call must return a different object.
    QVValueRetain(shared);
    QVDataRef frozen;
    ASSERT_TRUE(QVDataCopyAndRelease(shared, &frozen));
    EXPECT_NE(frozen, shared);
    EXPECT_TRUE(QVDataIsMutable(shared));
    // Of the two references, the call consumed one, and the frozen value holds none on the mutable
    // object.
    EXPECT_EQ(QVValueGetRetainCount(shared), 1u);
    EXPECT_EQ(Bytes(frozen), "abcd");
    QVValueRelease(frozen);
    QVValueRelease(shared);
}

TEST(QVData, CopyOfEmptyMutableIsTheEmptyConstant)
{
    QVDataRef data;
    ASSERT_TRUE(QVDataCreateMutable(0, &data));
    // Appending and then removing a byte gives a value that has held content but has length 0, so
    // the result must depend on the current length and not on how the value was created.
    ASSERT_TRUE(QVDataAppendByte(data, 'x'));
    ASSERT_TRUE(QVDataRemove(data, 0, 1));
    QVDataRef copy;
    ASSERT_TRUE(QVDataCopy(data, &copy));
    EXPECT_EQ(copy, kQVEmptyData);
    QVValueRelease(copy);
    QVValueRelease(data);
}

TEST(QVData, CopyRangeClampsAndSharesSingleBytes)
{
    QVDataRef data = MakeData("abcdef");
    QVDataRef first;
    QVDataRef second;
    ASSERT_TRUE(QVDataCopyRange(data, 2, 1, &first));
    ASSERT_TRUE(QVDataCopyRange(data, 2, 1, &second));
    // Comparing the pointers, not the bytes, shows that two requests for the same single byte
    // yield one shared object.
    EXPECT_EQ(first, second);
    EXPECT_EQ(Bytes(first), "c");
    QVValueRelease(first);
    QVValueRelease(second);

    // The count is limited to what remains after the start. For start 4 of 6 bytes that is 2, even
    // for UINT32_MAX, where a 32-bit sum of start and count would wrap round to 3. A start beyond
    // the end gives empty data, not a failure.
    struct Case {
        uint32_t start, count;
        const char* expected;
    } cases[] = {
        { 1, 3, "bcd" },
        { 4, 100, "ef" },
        { 4, UINT32_MAX, "ef" },
        { 10, 2, "" },
        { 0, 0, "" },
    };
    for (const Case& c : cases) {
        QVDataRef range;
        ASSERT_TRUE(QVDataCopyRange(data, c.start, c.count, &range));
        EXPECT_EQ(Bytes(range), c.expected) << c.start << "," << c.count;
        QVValueRelease(range);
    }
    QVValueRelease(data);
}

TEST(QVData, CompareToOrdersBytesThenLengths)
{
    struct Case {
        const char* left;
        const char* right;
        int sign;
    } cases[] = {
        { "ab", "abc", -1 }, { "b", "abc", 1 }, { "abc", "abc", 0 }, { "", "", 0 },
        { "\xff", "\x01", 1 }, // bytes compare unsigned
    };
    for (const Case& c : cases) {
        QVDataRef left = MakeData(c.left);
        QVDataRef right = MakeData(c.right);
        int32_t order = QVDataCompareTo(left, right);
        // Only the sign is compared here, so the result is reduced to -1, 0 or 1 first.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.left << " vs " << c.right;
        EXPECT_EQ(QVDataIsEqualTo(left, right), c.sign == 0);
        QVValueRelease(left);
        QVValueRelease(right);
    }
    QVDataRef ab = MakeData("ab");
    QVDataRef abcd = MakeData("abcd");
    // When one value is a prefix of the other, the result is the difference in lengths, here 2 -
    // 4.
    EXPECT_EQ(QVDataCompareTo(ab, abcd), -2);
    QVValueRelease(ab);
    QVValueRelease(abcd);
}

TEST(QVData, SearchesWithinRanges)
{
    QVDataRef data = MakeData("abcb");
    QVDataRef b = MakeData("b");
    QVDataRef cb = MakeData("cb");
    uint32_t offset = 99;
    // Offsets count from the start of the searched range. Starting at 2 the range is "cb", so the
    // match at absolute position 3 is reported as 1.
    EXPECT_TRUE(QVDataFirstIndexOf(data, b, 2, 2, &offset));
    EXPECT_EQ(offset, 1u);
    EXPECT_TRUE(QVDataLastIndexOf(data, b, 0, UINT32_MAX, &offset));
    EXPECT_EQ(offset, 3u);
    EXPECT_TRUE(QVDataLastIndexOf(data, b, 0, 3, &offset));
    EXPECT_EQ(offset, 1u);
    // The needle must end inside the range.
    EXPECT_FALSE(QVDataFirstIndexOf(data, cb, 0, 3, &offset));
    // A failed search still writes the offset, setting it to 0, so callers must look at the return
    // value to tell this from a match at the start.
    EXPECT_EQ(offset, 0u);
    EXPECT_TRUE(QVDataFirstIndexOf(data, cb, 1, 3, &offset));
    EXPECT_EQ(offset, 1u);

    // Empty data counts as contained and as a prefix, yet the index searches below do not find it,
    // having no single position to report.
    EXPECT_TRUE(QVDataContains(data, kQVEmptyData));
    EXPECT_FALSE(QVDataFirstIndexOf(data, kQVEmptyData, 0, 4, &offset));
    EXPECT_FALSE(QVDataLastIndexOf(data, kQVEmptyData, 0, 4, &offset));
    // A start equal to the length leaves an empty range, and the large count does not extend it.
    EXPECT_FALSE(QVDataFirstIndexOf(data, b, 4, 10, &offset));
    EXPECT_TRUE(QVDataContains(data, cb));
    EXPECT_TRUE(QVDataBeginsWith(data, kQVEmptyData));
    EXPECT_TRUE(QVDataEndsWith(data, cb));
    EXPECT_FALSE(QVDataBeginsWith(data, cb));
    EXPECT_FALSE(QVDataEndsWith(b, data));
    QVValueRelease(data);
    QVValueRelease(b);
    QVValueRelease(cb);
}

TEST(QVData, EditsGiveTheExpectedBytes)
{
    // Counts that run past the end are clamped, and a removal that starts past the end succeeds
    // without changing anything. The self cases read from the buffer they are moving: inserting
    // "ab" into itself at 1 must give "a" + "ab" + "b", so the source has to be preserved before
    // the tail shifts.
    struct Case {
        const char* name;
        const char* start;
        std::function<bool(QVDataRef)> edit;
        const char* expected;
    } cases[] = {
        { "insert", "abc",
            [](QVDataRef d) { return QVDataInsertBytes(d, 1, (const uint8_t*)"XY", 2); }, "aXYbc" },
        { "replace longer", "abc",
            [](QVDataRef d) { return QVDataReplaceBytes(d, 1, 1, (const uint8_t*)"XYZ", 3); },
            "aXYZc" },
        { "replace with nothing", "abc",
            [](QVDataRef d) { return QVDataReplaceBytes(d, 1, 1, nullptr, 0); }, "ac" },
        { "replace shorter", "abcdef",
            [](QVDataRef d) { return QVDataReplaceBytes(d, 1, 4, (const uint8_t*)"X", 1); },
            "aXf" },
        { "replace clamped", "abc",
            [](QVDataRef d) { return QVDataReplaceBytes(d, 2, 100, (const uint8_t*)"XY", 2); },
            "abXY" },
        { "remove clamped", "abcdef", [](QVDataRef d) { return QVDataRemove(d, 4, UINT32_MAX); },
            "abcd" },
        { "remove beyond", "abc", [](QVDataRef d) { return QVDataRemove(d, 9, 1); }, "abc" },
        { "prepend", "bc", [](QVDataRef d) { return QVDataPrependByte(d, 'a'); }, "abc" },
        { "prepend bytes", "c",
            [](QVDataRef d) { return QVDataPrependBytes(d, (const uint8_t*)"ab", 2); }, "abc" },
        { "pad", "a", [](QVDataRef d) { return QVDataPad(d, '-', 3); }, "a---" },
        { "reverse", "abc", [](QVDataRef d) { return QVDataReverse(d); }, "cba" },
        { "insert self", "ab", [](QVDataRef d) { return QVDataInsert(d, 1, d); }, "aabb" },
        { "append self", "ab", [](QVDataRef d) { return QVDataAppend(d, d); }, "abab" },
        { "replace by self", "abc", [](QVDataRef d) { return QVDataReplace(d, 1, 1, d); },
            "aabcc" },
    };
    for (const Case& c : cases) {
        // Every case gets a fresh mutable value, so one edit cannot influence the next.
        QVDataRef data = MakeMutable(c.start);
        ASSERT_TRUE(c.edit(data)) << c.name;
        EXPECT_EQ(Bytes(data), c.expected) << c.name;
        QVValueRelease(data);
    }
}

TEST(QVData, InsertingTheSourceOfAMutableCopyKeepsItIntact)
{
    QVDataRef source = MakeData("ab");
    QVDataRef copy;
    ASSERT_TRUE(QVDataMutableCopy(source, &copy));
    // The copy still shows the source's own buffer here, so the append must give it separate
    // storage while reading from the bytes it is leaving.
    ASSERT_TRUE(QVDataAppend(copy, source));
    EXPECT_EQ(Bytes(copy), "abab");
    EXPECT_EQ(Bytes(source), "ab");
    QVValueRelease(copy);
    QVValueRelease(source);
}

TEST(QVData, GrowthStaysCorrectAcrossManyAppends)
{
    QVDataRef data;
    ASSERT_TRUE(QVDataCreateMutable(0, &data));
    // A std::string built alongside serves as the model. The repeating alphabet makes a byte lost
    // or doubled during growth put the following ones out of step.
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        uint8_t byte = uint8_t('a' + i % 26);
        ASSERT_TRUE(QVDataAppendByte(data, byte));
        expected.push_back(char(byte));
    }
    EXPECT_EQ(Bytes(data), expected);
    QVValueRelease(data);
}

TEST(QVData, GenericOperations)
{
    QVDataRef data = MakeData("abc");
    QVDataRef same = MakeMutable("abc");
    // Equality and hash depend on the bytes alone, so a mutable and an immutable value with the
    // same content must agree in both.
    EXPECT_TRUE(QVValueIsEqualTo(data, same));
    EXPECT_EQ(QVValueHash(data), QVValueHash(same));
    EXPECT_EQ(QVValueHash(data), QVHashBytes("abc", 3));

    EXPECT_EQ(Describe(data), "<data: 3 B>");

    QVValueRef copy;
    // The generic copy of a mutable value is immutable, as with QVDataCopy.
    ASSERT_TRUE(QVValueCopy(same, &copy));
    EXPECT_FALSE(QVDataIsMutable(static_cast<QVDataRef>(copy)));
    QVValueRelease(copy);
    QVValueRelease(data);
    QVValueRelease(same);
}

TEST(QVData, ConvertStringToDataGivesNativeBytes)
{
    QVStringRef string;
    ASSERT_TRUE(QVStringCreateWithCString("caf\xe9", &string));
    QVDataRef data;
    ASSERT_TRUE(QVDataConvertStringToData(string, &data));
    EXPECT_EQ(Bytes(data), "caf\xe9");
    QVValueRelease(data);
    QVValueRelease(string);

    // UTF-16 text: characters without a native byte become "?".
    const QVChar units[] = { u'a', 0x20AC, 0x03A9 };
    ASSERT_TRUE(QVStringCreateWithChars(units, 3, &string));
    ASSERT_TRUE(QVDataConvertStringToData(string, &data));
    // The euro sign has the native byte 0x80, while the Greek capital omega has none and turns
    // into a question mark. One byte comes out for each of the three characters.
    EXPECT_EQ(Bytes(data), "a\x80?");
    QVValueRelease(data);
    QVValueRelease(string);
}

TEST(QVData, AllocationFailuresLeaveValuesUnchanged)
{
    // With 64 bytes, the tail makes the expected lengths 3 + 64 = 67 for the first operation and
    // 64 + 1 = 65 for the second. It is created outside the runs, so it does not disturb their
    // block counts.
    QVDataRef tail = MakeData("0123456789012345678901234567890123456789012345678901234567890123");
    // An append that must grow the buffer, and the first change of a mutable
    // copy, which must copy the shared bytes.
    ForEachAllocationFailure([&](QVAllocationFailure& failure) {
        QVDataRef data = MakeMutable("abc");
        // Arming comes after the setup, so that only allocations of the append itself can fail.
        failure.Arm();
        bool appended = QVDataAppend(data, tail);
        bool failed = failure.Disarm();
        if (failed) {
            ExpectFailedWithPendingError(appended);
            // A failed append must leave the old content whole, with no partly written tail.
            EXPECT_EQ(Bytes(data), "abc");
        } else {
            EXPECT_EQ(QVDataGetLength(data), 67u);
        }
        // The value is released before the attempt returns, because the caller then compares live
        // blocks with the count taken before it.
        QVValueRelease(data);
        return failed;
    });
    ForEachAllocationFailure([&](QVAllocationFailure& failure) {
        QVDataRef copy;
        EXPECT_TRUE(QVDataMutableCopy(tail, &copy));
        failure.Arm();
        // Creating the copy happens before arming; this first change is what needs memory for
        // separate bytes.
        bool appended = QVDataAppendByte(copy, 'x');
        bool failed = failure.Disarm();
        if (failed) {
            ExpectFailedWithPendingError(appended);
            // After the failure the copy must still read as the shared bytes, without the new one.
            EXPECT_TRUE(QVDataIsEqualTo(copy, tail));
        } else {
            EXPECT_EQ(QVDataGetLength(copy), 65u);
        }
        QVValueRelease(copy);
        return failed;
    });
    QVValueRelease(tail);
}
