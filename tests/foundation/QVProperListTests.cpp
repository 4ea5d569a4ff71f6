// Tests of proper lists: copy-on-write, insertion and removal, searching,
// sorting, mapping and the conversions to arrays and foreign C arrays.

#include "QVCollectionTestSupport.h"

#include "QVArray.h"
#include "QVForeign.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVProperList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

QVNumberRef Number(int32_t value)
{
    QVNumberRef number = nullptr;
    EXPECT_TRUE(QVNumberCreateWithInteger(value, &number));
    return number;
}

// An immutable list of integer numbers.
QVProperListRef MakeList(std::vector<int32_t> values)
{
    QVProperListRef list;
    EXPECT_TRUE(QVProperListCreateMutable(&list));
    for (int32_t value : values) {
        QVNumberRef number = Number(value);
        EXPECT_TRUE(QVProperListPushElementOntoBack(list, number));
        QVValueRelease(number);
    }
    QVProperListRef result = nullptr;
    EXPECT_TRUE(QVProperListCopyAndRelease(list, &result));
    return result;
}

QVProperListRef MakeMutableList(std::vector<int32_t> values)
{
    QVProperListRef result = nullptr;
    EXPECT_TRUE(QVProperListMutableCopyAndRelease(MakeList(values), &result));
    return result;
}

std::vector<int32_t> Values(QVProperListRef list)
{
    std::vector<int32_t> values;
    uintptr_t iterator = 0;
    QVValueRef element;
    while (QVProperListIterate(list, &iterator, &element))
        values.push_back(QVNumberFetchAsInteger(static_cast<QVNumberRef>(element)));
    return values;
}

int CompareNumbers(const void* left, const void* right)
{
    return QVNumberCompareTo(
        *static_cast<const QVNumberRef*>(left), *static_cast<const QVNumberRef*>(right));
}

} // namespace

TEST(QVProperList, CreationAndFetches)
{
    QVProperListRef list = MakeList({ 10, 20, 30 });
    EXPECT_FALSE(QVProperListIsMutable(list));
    EXPECT_EQ(QVProperListGetLength(list), 3u);
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(QVProperListFetchHead(list))), 10);
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(QVProperListFetchTail(list))), 30);
    EXPECT_EQ(QVProperListFetchElementAtIndex(list, 3), kQVNull);
    EXPECT_EQ(QVProperListFetchElementAtIndex(list, UINT32_MAX), kQVNull);
    EXPECT_TRUE(QVProperListIsEmpty(kQVEmptyProperList));

    QVValueRef values[] = { kQVTrue, kQVFalse };
    QVProperListRef booleans;
    ASSERT_TRUE(QVProperListCreate(values, 2, &booleans));
    EXPECT_EQ(QVProperListFetchElementAtIndex(booleans, 1), kQVFalse);
    QVValueRelease(booleans);
    QVValueRelease(list);
}

TEST(QVProperList, MutableCopySharesUntilChanged)
{
    QVProperListRef list = MakeList({ 1, 2 });
    QVProperListRef copy;
    ASSERT_TRUE(QVProperListMutableCopy(list, &copy));
    EXPECT_TRUE(QVProperListIsEqualTo(copy, list));
    EXPECT_EQ(QVProperListFetchHead(copy), QVProperListFetchHead(list));
    QVNumberRef three = Number(3);
    ASSERT_TRUE(QVProperListPushElementOntoBack(copy, three));
    QVValueRelease(three);
    EXPECT_EQ(Values(list), (std::vector<int32_t> { 1, 2 }));
    EXPECT_EQ(Values(copy), (std::vector<int32_t> { 1, 2, 3 }));

    // Copying the changed list moves its elements into an immutable list.
    QVProperListRef frozen;
    ASSERT_TRUE(QVProperListCopy(copy, &frozen));
    QVProperListRef again;
    ASSERT_TRUE(QVProperListCopy(copy, &again));
    EXPECT_EQ(frozen, again);
    ASSERT_TRUE(QVProperListRemoveElement(copy, 0));
    EXPECT_EQ(Values(frozen), (std::vector<int32_t> { 1, 2, 3 }));
    EXPECT_EQ(Values(copy), (std::vector<int32_t> { 2, 3 }));
    QVValueRelease(again);
    QVValueRelease(frozen);
    QVValueRelease(copy);
    QVValueRelease(list);
}

TEST(QVProperList, FreezingMakesNestedListsImmutable)
{
    QVProperListRef outer;
    ASSERT_TRUE(QVProperListCreateMutable(&outer));
    QVProperListRef inner = MakeMutableList({ 1 });
    ASSERT_TRUE(QVProperListPushElementOntoBack(outer, inner));
    QVProperListRef frozen;
    ASSERT_TRUE(QVProperListCopy(outer, &frozen));
    QVValueRef element = QVProperListFetchHead(frozen);
    EXPECT_FALSE(QVProperListIsMutable(static_cast<QVProperListRef>(element)));
    // The other holder of the nested list may still change it.
    ASSERT_TRUE(QVProperListPushElementOntoBack(inner, kQVTrue));
    EXPECT_EQ(QVProperListGetLength(static_cast<QVProperListRef>(element)), 1u);
    QVValueRelease(inner);
    QVValueRelease(frozen);
    QVValueRelease(outer);
}

TEST(QVProperList, InsertionsAndRemovals)
{
    QVProperListRef list = MakeMutableList({ 1, 4 });
    QVNumberRef two = Number(2);
    QVNumberRef three = Number(3);
    QVValueRef middle[] = { two, three };
    ASSERT_TRUE(QVProperListInsertElements(list, middle, 2, 1));
    EXPECT_EQ(Values(list), (std::vector<int32_t> { 1, 2, 3, 4 }));
    QVNumberRef zero = Number(0);
    ASSERT_TRUE(QVProperListPushElementOntoFront(list, zero));
    ASSERT_TRUE(QVProperListPushElementsOntoBack(list, middle, 2));
    EXPECT_EQ(Values(list), (std::vector<int32_t> { 0, 1, 2, 3, 4, 2, 3 }));
    ASSERT_TRUE(QVProperListRemoveElements(list, 5, 2));
    ASSERT_TRUE(QVProperListRemoveElement(list, 2));
    EXPECT_EQ(Values(list), (std::vector<int32_t> { 0, 1, 3, 4 }));

    QVValueRef popped;
    ASSERT_TRUE(QVProperListPopFront(list, &popped));
    EXPECT_EQ(popped, zero);
    QVValueRelease(popped);
    ASSERT_TRUE(QVProperListPopBack(list, &popped));
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(popped)), 4);
    QVValueRelease(popped);
    ASSERT_TRUE(QVProperListReverse(list));
    EXPECT_EQ(Values(list), (std::vector<int32_t> { 3, 1 }));
    ASSERT_TRUE(QVProperListRemoveElements(list, 0, 2));
    EXPECT_TRUE(QVProperListIsEmpty(list));
    QVValueRelease(zero);
    QVValueRelease(two);
    QVValueRelease(three);
    QVValueRelease(list);
}

TEST(QVProperList, AppendingAListToItselfDoublesIt)
{
    QVProperListRef list = MakeMutableList({ 1, 2 });
    ASSERT_TRUE(QVProperListAppendList(list, list));
    EXPECT_EQ(Values(list), (std::vector<int32_t> { 1, 2, 1, 2 }));
    ASSERT_TRUE(QVProperListInsertList(list, list, 1));
    EXPECT_EQ(Values(list), (std::vector<int32_t> { 1, 1, 2, 1, 2, 2, 1, 2 }));
    QVProperListRef other = MakeList({ 9 });
    ASSERT_TRUE(QVProperListInsertList(list, other, 0));
    EXPECT_EQ(Values(list).front(), 9);
    QVValueRelease(other);
    QVValueRelease(list);
}

TEST(QVProperList, ElementSearchesWithinRanges)
{
    QVProperListRef list = MakeList({ 5, 7, 6, 7 });
    QVNumberRef seven = Number(7);
    uint32_t offset = 99;
    ASSERT_TRUE(QVProperListFirstIndexOfElementInRange(list, seven, 2, 2, &offset));
    EXPECT_EQ(offset, 1u);
    ASSERT_TRUE(QVProperListLastIndexOfElementInRange(list, seven, 0, UINT32_MAX, &offset));
    EXPECT_EQ(offset, 3u);
    ASSERT_TRUE(QVProperListFirstIndexOfElement(list, seven, 2, &offset));
    EXPECT_EQ(offset, 1u);
    EXPECT_FALSE(QVProperListFirstIndexOfElementInRange(list, seven, 2, 1, &offset));
    EXPECT_FALSE(QVProperListFirstIndexOfElement(list, seven, 9, &offset));
    // Element equality is value equality: a real 7.0 is found too.
    QVNumberRef real;
    ASSERT_TRUE(QVNumberCreateWithReal(7.0, &real));
    ASSERT_TRUE(QVProperListFirstIndexOfElement(list, real, 0, &offset));
    EXPECT_EQ(offset, 1u);
    QVValueRelease(real);
    QVValueRelease(seven);
    QVValueRelease(list);
}

TEST(QVProperList, SublistSearches)
{
    QVProperListRef list = MakeList({ 1, 2, 1, 2, 3 });
    QVProperListRef needle = MakeList({ 1, 2 });
    QVProperListRef empty = MakeList({});
    uint32_t offset = 99;
    ASSERT_TRUE(QVProperListFirstOffsetOfList(list, needle, 1, &offset));
    EXPECT_EQ(offset, 1u);
    ASSERT_TRUE(QVProperListLastOffsetOfListInRange(list, needle, 0, UINT32_MAX, &offset));
    EXPECT_EQ(offset, 2u);
    EXPECT_FALSE(QVProperListFirstOffsetOfListInRange(list, needle, 2, 1, &offset));
    EXPECT_FALSE(QVProperListFirstOffsetOfListInRange(list, empty, 0, 5, &offset));
    EXPECT_FALSE(QVProperListLastOffsetOfListInRange(list, empty, 0, 5, &offset));
    EXPECT_TRUE(QVProperListBeginsWithList(list, empty));
    EXPECT_TRUE(QVProperListEndsWithList(list, empty));
    EXPECT_TRUE(QVProperListBeginsWithList(list, needle));
    EXPECT_FALSE(QVProperListEndsWithList(list, needle));
    EXPECT_FALSE(QVProperListBeginsWithList(needle, list));
    QVValueRelease(empty);
    QVValueRelease(needle);
    QVValueRelease(list);
}

TEST(QVProperList, TypeQueries)
{
    QVValueTypeCode code = 99;
    EXPECT_TRUE(QVProperListIsHomogeneous(kQVEmptyProperList, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(QVProperListIsListOfType(kQVEmptyProperList, kQVValueTypeCodeString));
    QVProperListRef numbers = MakeList({ 1, 2 });
    EXPECT_TRUE(QVProperListIsHomogeneous(numbers, &code));
    EXPECT_EQ(code, kQVValueTypeCodeNumber);
    EXPECT_TRUE(QVProperListIsListOfType(numbers, kQVValueTypeCodeNumber));
    QVProperListRef mixed;
    ASSERT_TRUE(QVProperListMutableCopy(numbers, &mixed));
    ASSERT_TRUE(QVProperListPushElementOntoBack(mixed, kQVTrue));
    EXPECT_FALSE(QVProperListIsHomogeneous(mixed, &code));
    EXPECT_FALSE(QVProperListIsListOfType(mixed, kQVValueTypeCodeNumber));
    QVValueRelease(mixed);
    QVValueRelease(numbers);
}

TEST(QVProperList, SortOrdersElements)
{
    QVProperListRef list = MakeMutableList({ 3, -1, 2, 2, 10, 0 });
    ASSERT_TRUE(QVProperListSort(list, false, CompareNumbers));
    EXPECT_EQ(Values(list), (std::vector<int32_t> { -1, 0, 2, 2, 3, 10 }));
    QVValueRelease(list);
}

namespace {

struct Pair {
    const char* key;
    int order;
};

int CompareFirstMember(void*, QVValueRef left, QVValueRef right)
{
    QVProperListRef a = static_cast<QVProperListRef>(left);
    QVProperListRef b = static_cast<QVProperListRef>(right);
    return QVStringCompareTo(static_cast<QVStringRef>(QVProperListFetchHead(a)),
        static_cast<QVStringRef>(QVProperListFetchHead(b)), kQVStringCompareExact);
}

} // namespace

TEST(QVProperList, StableSortKeepsEqualElementsInOrderBothWays)
{
    Pair pairs[] = { { "b", 1 }, { "a", 2 }, { "b", 3 }, { "c", 4 }, { "a", 5 } };
    struct Case {
        bool descending;
        std::vector<int> expected;
    } cases[] = {
        { false, { 2, 5, 1, 3, 4 } },
        { true, { 4, 1, 3, 2, 5 } },
    };
    for (const Case& c : cases) {
        QVProperListRef list;
        ASSERT_TRUE(QVProperListCreateMutable(&list));
        for (const Pair& pair : pairs) {
            QVStringRef key = MakeString(pair.key);
            QVNumberRef order = Number(pair.order);
            QVValueRef members[] = { key, order };
            QVProperListRef element;
            ASSERT_TRUE(QVProperListCreate(members, 2, &element));
            ASSERT_TRUE(QVProperListPushElementOntoBack(list, element));
            QVValueRelease(element);
            QVValueRelease(order);
            QVValueRelease(key);
        }
        ASSERT_TRUE(QVProperListStableSort(list, c.descending, CompareFirstMember, nullptr));
        std::vector<int> orders;
        for (uint32_t i = 0; i < QVProperListGetLength(list); ++i) {
            QVProperListRef element
                = static_cast<QVProperListRef>(QVProperListFetchElementAtIndex(list, i));
            orders.push_back(QVNumberFetchAsInteger(
                static_cast<QVNumberRef>(QVProperListFetchElementAtIndex(element, 1))));
        }
        EXPECT_EQ(orders, c.expected) << (c.descending ? "descending" : "ascending");
        QVValueRelease(list);
    }
}

TEST(QVProperList, StableSortOfManyElementsMatchesTheStandardLibrary)
{
    std::vector<int32_t> values;
    uint32_t seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 1103515245u + 12345u;
        values.push_back(int32_t(seed >> 16) % 100);
    }
    QVProperListRef list = MakeMutableList(values);
    ASSERT_TRUE(QVProperListStableSort(
        list, false,
        [](void*, QVValueRef left, QVValueRef right) {
            return int(
                QVNumberCompareTo(static_cast<QVNumberRef>(left), static_cast<QVNumberRef>(right)));
        },
        nullptr));
    std::stable_sort(values.begin(), values.end());
    EXPECT_EQ(Values(list), values);
    QVValueRelease(list);
}

TEST(QVProperList, MapBuildsANewListOrFailsCleanly)
{
    QVProperListRef list = MakeList({ 1, 2, 3 });
    QVProperListRef doubled;
    ASSERT_TRUE(QVProperListMap(
        list,
        [](void*, QVValueRef element, QVValueRef* r_value) {
            QVNumberRef number;
            if (!QVNumberCreateWithInteger(
                    2 * QVNumberFetchAsInteger(static_cast<QVNumberRef>(element)), &number))
                return false;
            *r_value = number;
            return true;
        },
        &doubled, nullptr));
    EXPECT_EQ(Values(doubled), (std::vector<int32_t> { 2, 4, 6 }));
    EXPECT_FALSE(QVProperListIsMutable(doubled));

    int calls = 0;
    QVProperListRef failed = nullptr;
    int64_t live = QVMemoryTestLiveBlocks();
    EXPECT_FALSE(QVProperListMap(
        list,
        [](void* context, QVValueRef element, QVValueRef* r_value) {
            if (++*static_cast<int*>(context) == 3) return false;
            *r_value = QVValueRetain(element);
            return true;
        },
        &failed, &calls));
    EXPECT_EQ(failed, nullptr);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
    QVValueRelease(doubled);
    QVValueRelease(list);
}

TEST(QVProperList, ApplyStopsWhenTheCallbackSaysSo)
{
    QVProperListRef list = MakeList({ 1, 2, 3 });
    int seen = 0;
    EXPECT_FALSE(QVProperListApply(
        list, [](void* context, QVValueRef) { return ++*static_cast<int*>(context) < 2; }, &seen));
    EXPECT_EQ(seen, 2);
    QVValueRelease(list);
}

TEST(QVProperList, SublistAndConversionToArray)
{
    QVProperListRef list = MakeList({ 1, 2, 3, 4 });
    QVProperListRef sublist;
    ASSERT_TRUE(QVProperListCopySublist(list, 1, 2, &sublist));
    EXPECT_EQ(Values(sublist), (std::vector<int32_t> { 2, 3 }));
    QVValueRelease(sublist);
    ASSERT_TRUE(QVProperListCopySublist(list, 3, 100, &sublist));
    EXPECT_EQ(Values(sublist), (std::vector<int32_t> { 4 }));
    QVValueRelease(sublist);

    QVArrayRef array;
    ASSERT_TRUE(QVProperListConvertToArray(list, &array));
    EXPECT_FALSE(QVArrayIsMutable(array));
    EXPECT_EQ(QVArrayGetCount(array), 4u);
    QVValueRef value;
    ASSERT_TRUE(QVArrayFetchValueAtIndex(array, 4, &value));
    EXPECT_EQ(value, QVProperListFetchTail(list));
    QVProperListRef back;
    ASSERT_TRUE(QVArrayConvertToProperList(array, &back));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(QVProperListIsEqualTo(back, list));
    QVValueRelease(back);
    QVValueRelease(array);
    QVValueRelease(list);
}

TEST(QVProperList, GenericOperations)
{
    QVProperListRef list = MakeList({ 1, 2 });
    QVProperListRef same = MakeMutableList({ 1, 2 });
    EXPECT_TRUE(QVValueIsEqualTo(list, same));
    EXPECT_EQ(QVValueHash(list), 2u);
    EXPECT_EQ(QVValueHash(same), 2u);
    EXPECT_EQ(Describe(list), "[1, 2]");
    EXPECT_EQ(Describe(kQVEmptyProperList), "[]");
    QVStringRef a = MakeString("a");
    ASSERT_TRUE(QVProperListPushElementOntoBack(same, a));
    ASSERT_TRUE(QVProperListPushElementOntoBack(same, list));
    EXPECT_EQ(Describe(same), "[1, 2, \"a\", [1, 2]]");
    EXPECT_FALSE(QVValueIsEqualTo(list, same));
    QVValueRelease(a);
    QVValueRelease(same);
    QVValueRelease(list);
}

TEST(QVProperList, ForeignConversions)
{
    QVProperListRef list = MakeList({ 1, 2 });
    void* native = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(QVProperListConvertToForeignValues(list, kQVUInt8TypeInfo, &native, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(static_cast<uint8_t*>(native)[0], 1);
    EXPECT_EQ(static_cast<uint8_t*>(native)[1], 2);

    QVProperListRef back;
    ASSERT_TRUE(QVProperListCreateWithForeignValues(kQVUInt8TypeInfo, native, count, &back));
    EXPECT_EQ(Values(back), (std::vector<int32_t> { 1, 2 }));
    EXPECT_FALSE(QVProperListIsMutable(back));
    QVMemoryDeleteArray(native);
    QVValueRelease(back);

    QVProperListRef strings;
    QVValueRef elements[] = { QVSTR("x") };
    ASSERT_TRUE(QVProperListCreate(elements, 1, &strings));
    EXPECT_FALSE(QVProperListConvertToForeignValues(strings, kQVUInt8TypeInfo, &native, &count));
    EXPECT_FALSE(QVErrorIsPending());
    QVValueRelease(strings);
    QVValueRelease(list);
}

TEST(QVProperList, FailedInsertionKeepsTheContents)
{
    ForEachAllocationFailure([](QVAllocationFailure& failure) {
        QVProperListRef source = MakeList({ 1, 2, 3 });
        QVProperListRef list;
        EXPECT_TRUE(QVProperListMutableCopy(source, &list));
        failure.Arm();
        bool pushed = QVProperListPushElementOntoBack(list, kQVTrue);
        bool failed = failure.Disarm();
        if (failed) {
            ExpectFailedWithPendingError(pushed);
            EXPECT_EQ(QVProperListGetLength(list), 3u);
            EXPECT_TRUE(QVProperListIsEqualTo(list, source));
        }
        QVValueRelease(list);
        QVValueRelease(source);
        return failed;
    });
}

TEST(QVProperList, DeeplyNestedListsAreFreedWithoutRecursion)
{
    QVProperListRef inner;
    ASSERT_TRUE(QVProperListCreate(nullptr, 0, &inner));
    for (int depth = 0; depth < 200000; ++depth) {
        QVValueRef element = inner;
        QVProperListRef outer;
        ASSERT_TRUE(QVProperListCreate(&element, 1, &outer));
        QVValueRelease(inner);
        inner = outer;
    }
    QVValueRelease(inner);
}
