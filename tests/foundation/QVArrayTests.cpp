// Tests of name-keyed arrays: exact and caseless keys, table growth and
// shrinking, copy-on-write, paths, iteration and the generic operations.

#include "QVCollectionTestSupport.h"

#include "QVValueInternal.h"

#include "QVArray.h"
#include "QVNumber.h"
#include "QVProperList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Holds names for a test and releases them at its end.
class Names {
public:
    // A name asked for twice is in the list twice and is released twice, once for each reference
    // taken.
    ~Names()
    {
        for (QVNameRef name : m_names)
            QVValueRelease(name);
    }
    // The reference returned belongs to this object: callers must not release it, and must retain
    // it if they need it after the object is gone.
    QVNameRef operator()(const char* text)
    {
        m_names.push_back(MakeName(text));
        return m_names.back();
    }
    QVNameRef operator()(const std::string& text) { return (*this)(text.c_str()); }

private:
    std::vector<QVNameRef> m_names;
};

// The caller owns the number and releases it, usually straight after storing it, since an array
// keeps its own reference.
QVNumberRef Number(int32_t value)
{
    QVNumberRef number = nullptr;
    EXPECT_TRUE(QVNumberCreateWithInteger(value, &number));
    return number;
}

// The caller owns the array and must release it or hand it to one of the AndRelease calls.
QVArrayRef MakeMutable()
{
    QVArrayRef array = nullptr;
    EXPECT_TRUE(QVArrayCreateMutable(&array));
    return array;
}

// Stores a number under a key, case-sensitively.
void Store(QVArrayRef array, QVNameRef key, int32_t value)
{
    QVNumberRef number = Number(value);
    EXPECT_TRUE(QVArrayStoreValue(array, true, key, number));
    QVValueRelease(number);
}

// The number under a key, or -1 when it is missing.
int32_t Fetch(QVArrayRef array, bool case_sensitive, QVNameRef key)
{
    // The fetched value is borrowed and so is not released. The cast is unchecked: use this only
    // where a number is stored. A stored -1 cannot be told from a missing key.
    QVValueRef value;
    if (!QVArrayFetchValue(array, case_sensitive, key, &value)) return -1;
    return QVNumberFetchAsInteger(static_cast<QVNumberRef>(value));
}

// The low six bits of the type flags hold the position of the table's size in the prime table, not
// the size itself: 1 stands for capacity 3, 2 for 7 and 4 for 23. White-box tests of growth and
// shrinking depend on this layout.
uint32_t CapacityIndex(QVArrayRef array)
{
    return QVValueTypeFlags(array) & 0x3Fu;
}

} // namespace

// Checks that the choice between exact and caseless matching belongs to the single call, not to
// the array: one array answers both kinds of search and takes both kinds of store.
TEST(QVArray, CaselessFetchFindsExactlyStoredKeys)
{
    Names name;
    QVArrayRef array = MakeMutable();
    Store(array, name("A"), 1);
    EXPECT_EQ(Fetch(array, false, name("a")), 1);
    EXPECT_EQ(Fetch(array, true, name("a")), -1);
    EXPECT_EQ(Fetch(array, true, name("A")), 1);

    // An exact store keeps both spellings; a caseless store replaces.
    Store(array, name("a"), 2);
    EXPECT_EQ(QVArrayGetCount(array), 2u);
    EXPECT_EQ(Fetch(array, true, name("a")), 2);
    QVNumberRef three = Number(3);
    // Both "A" and "a" are present, so a caseless store must replace an existing entry. The count
    // stays at 2; which of the two entries it picks is left open here.
    ASSERT_TRUE(QVArrayStoreValue(array, false, name("A"), three));
    QVValueRelease(three);
    EXPECT_EQ(QVArrayGetCount(array), 2u);
    QVValueRelease(array);
}

// A key with no caseless variant is found by identity; once a variant
// exists, a caseless search for either spelling finds it.
TEST(QVArray, CaselessSearchSeesVariantsMadeAfterTheStore)
{
    Names name;
    QVArrayRef array = MakeMutable();
    Store(array, name("Later Variant"), 1);
    // Forty more entries make the table grow well past its first size. Their values are offset by
    // 10, so key "39" holds 49.
    for (int i = 0; i < 40; ++i)
        Store(array, name(std::to_string(i).c_str()), i + 10);
    EXPECT_EQ(Fetch(array, false, name("Later Variant")), 1);
    {
        // The variants live only as long as this inner holder. When the block ends their names are
        // released, and the search after it runs with the stored spelling alone again.
        Names variant;
        EXPECT_EQ(Fetch(array, false, variant("LATER variant")), 1);
        EXPECT_EQ(Fetch(array, true, variant("LATER variant")), -1);
        EXPECT_EQ(Fetch(array, false, name("Later Variant")), 1);
        // One character more is a different text, not a variant in case, so it must not match.
        EXPECT_EQ(Fetch(array, false, variant("later variant!")), -1);
    }
    EXPECT_EQ(Fetch(array, false, name("Later Variant")), 1) << "alone again";
    EXPECT_EQ(Fetch(array, false, name("39")), 49);
    QVValueRelease(array);
}

TEST(QVArray, CreateLetsLaterPairsWin)
{
    Names name;
    QVNameRef keys[] = { name("Key"), name("other"), name("KEY") };
    QVNumberRef numbers[] = { Number(1), Number(2), Number(3) };
    QVValueRef values[] = { numbers[0], numbers[1], numbers[2] };
    QVArrayRef caseless;
    // The pairs are stored in order: "Key" gets 1, "other" gets 2, then "KEY" matches "Key"
    // caselessly and replaces its 1 by 3. That leaves two entries, where the exact form below
    // keeps three.
    ASSERT_TRUE(QVArrayCreate(false, keys, values, 3, &caseless));
    EXPECT_FALSE(QVArrayIsMutable(caseless));
    EXPECT_EQ(QVArrayGetCount(caseless), 2u);
    EXPECT_EQ(Fetch(caseless, false, name("key")), 3);
    QVArrayRef exact;
    ASSERT_TRUE(QVArrayCreate(true, keys, values, 3, &exact));
    EXPECT_EQ(QVArrayGetCount(exact), 3u);
    // The arrays hold their own references, so the numbers can be released before the arrays are.
    for (QVNumberRef number : numbers)
        QVValueRelease(number);
    QVValueRelease(caseless);
    QVValueRelease(exact);
}

// Follows the table size from empty, through the first steps one store at a time, to 200 entries,
// and checks that entries stay reachable after the moves to larger tables.
TEST(QVArray, CapacityGrowsThroughThePrimeTable)
{
    Names name;
    QVArrayRef array = MakeMutable();
    EXPECT_EQ(CapacityIndex(array), 0u);
    Store(array, name("k1"), 1);
    EXPECT_EQ(CapacityIndex(array), 1u); // capacity 3
    Store(array, name("k2"), 2);
    Store(array, name("k3"), 3);
    EXPECT_EQ(CapacityIndex(array), 1u);
    // The fourth entry no longer fits a capacity of 3, so this store must move the table to the
    // next size.
    Store(array, name("k4"), 4);
    EXPECT_EQ(CapacityIndex(array), 2u); // capacity 7

    for (int i = 5; i <= 200; ++i)
        Store(array, name("k" + std::to_string(i)), i);
    EXPECT_EQ(QVArrayGetCount(array), 200u);
    // Looks up "K5" where "k5" was stored, so the caseless search is tested across the grown table
    // as well.
    for (int i = 1; i <= 200; ++i)
        ASSERT_EQ(Fetch(array, false, name("K" + std::to_string(i))), i);
    uint32_t index = CapacityIndex(array);
    // The two checks pin the size from both sides: 200 entries fit under this threshold but not
    // under the one before it, so the table is no larger than it has to be.
    EXPECT_LE(200u, kQVPrimeThresholds[index]);
    EXPECT_GT(200u, kQVPrimeThresholds[index - 1]);
    QVValueRelease(array);
}

// Shrinking waits until the count falls below the threshold of a much smaller table, so a few
// removals do not make the table move back and forth between sizes.
TEST(QVArray, RemovalShrinksButNeverBelowSeven)
{
    Names name;
    QVArrayRef array = MakeMutable();
    for (int i = 0; i < 12; ++i)
        Store(array, name("k" + std::to_string(i)), i);
    EXPECT_EQ(CapacityIndex(array), 4u); // capacity 23
    // Removing a key that is not there counts as success and must not change the count the steps
    // below rely on.
    ASSERT_TRUE(QVArrayRemoveValue(array, true, name("missing")));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(QVArrayRemoveValue(array, false, name("K" + std::to_string(i))));
    // 6 left: not below the threshold of capacity 7 (6), so still 23.
    EXPECT_EQ(CapacityIndex(array), 4u);
    // Twelve entries less seven leaves five, which is below the threshold of 6, so the table goes
    // from capacity 23 straight to 7.
    ASSERT_TRUE(QVArrayRemoveValue(array, true, name("k6")));
    EXPECT_EQ(CapacityIndex(array), 2u);
    for (int i = 7; i < 12; ++i)
        EXPECT_EQ(Fetch(array, true, name("k" + std::to_string(i))), i);
    for (int i = 7; i < 12; ++i)
        ASSERT_TRUE(QVArrayRemoveValue(array, true, name("k" + std::to_string(i))));
    // Even an empty array stays at capacity 7 once it has shrunk there; it does not return to
    // index 1 or 0.
    EXPECT_TRUE(QVArrayIsEmpty(array));
    EXPECT_EQ(CapacityIndex(array), 2u);
    QVValueRelease(array);
}

// A hundred rounds make 200 stores but never hold more than two entries at once. If removed slots
// went on counting as used, the table would have to grow beyond capacity 3.
TEST(QVArray, DeletedSlotsAreReused)
{
    Names name;
    QVArrayRef array = MakeMutable();
    for (int round = 0; round < 100; ++round) {
        Store(array, name("a"), round);
        Store(array, name("b"), round);
        ASSERT_TRUE(QVArrayRemoveValue(array, true, name("a")));
        ASSERT_TRUE(QVArrayRemoveValue(array, true, name("b")));
    }
    EXPECT_EQ(CapacityIndex(array), 1u);
    Store(array, name("c"), 1);
    EXPECT_EQ(Fetch(array, true, name("c")), 1);
    QVValueRelease(array);
}

TEST(QVArray, CopyOfImmutableSharesAndCopyOfMutableIsSnapshot)
{
    Names name;
    QVArrayRef array = MakeMutable();
    Store(array, name("x"), 1);
    QVArrayRef copy;
    ASSERT_TRUE(QVArrayCopy(array, &copy));
    EXPECT_FALSE(QVArrayIsMutable(copy));
    QVArrayRef again;
    // With no change in between, a second copy gives the same snapshot again, and copying an
    // immutable array gives that array itself. Each call still hands out a reference, hence the
    // three separate releases at the end.
    ASSERT_TRUE(QVArrayCopy(array, &again));
    EXPECT_EQ(again, copy);
    QVArrayRef shared;
    ASSERT_TRUE(QVArrayCopy(copy, &shared));
    EXPECT_EQ(shared, copy);

    // The first store after the copy must part the array from the snapshot. The snapshot keeps x =
    // 1 and its single entry while the array goes on to x = 2 and y = 3.
    Store(array, name("x"), 2);
    Store(array, name("y"), 3);
    EXPECT_EQ(Fetch(copy, true, name("x")), 1);
    EXPECT_EQ(QVArrayGetCount(copy), 1u);
    EXPECT_EQ(Fetch(array, true, name("x")), 2);
    QVValueRelease(shared);
    QVValueRelease(again);
    QVValueRelease(copy);
    QVValueRelease(array);
}

TEST(QVArray, MutableCopyCopiesNothingUntilChanged)
{
    Names name;
    QVArrayRef source;
    QVNameRef keys[] = { name("a"), name("b") };
    QVNumberRef one = Number(1);
    QVNumberRef two = Number(2);
    QVValueRef values[] = { one, two };
    ASSERT_TRUE(QVArrayCreate(true, keys, values, 2, &source));
    QVArrayRef copy;
    ASSERT_TRUE(QVArrayMutableCopy(source, &copy));
    EXPECT_TRUE(QVArrayIsMutable(copy));
    EXPECT_EQ(QVArrayGetCount(copy), 2u);
    EXPECT_EQ(Fetch(copy, false, name("B")), 2);
    // The copy is read above while it may still share the source's table. This store is the point
    // where it needs a table of its own, so the source stays at two entries.
    Store(copy, name("c"), 3);
    EXPECT_EQ(QVArrayGetCount(source), 2u);
    EXPECT_EQ(QVArrayGetCount(copy), 3u);

    // A mutable copy of a source nobody else holds takes its table over.
    QVArrayRef only;
    ASSERT_TRUE(QVArrayMutableCopy(source, &only));
    // Once the source is released, the new copy is the sole holder of that table; the earlier copy
    // got its own when "c" was stored.
    QVValueRelease(source);
    uint32_t retains_before = QVValueGetRetainCount(one);
    ASSERT_TRUE(QVArrayRemoveValue(only, true, name("a")));
    // The count drops by exactly one: the removed entry gave up its reference, and no extra
    // reference from a copied table is left behind.
    EXPECT_EQ(QVValueGetRetainCount(one), retains_before - 1);
    QVValueRelease(only);
    QVValueRelease(one);
    QVValueRelease(two);
    QVValueRelease(copy);
}

TEST(QVArray, CopyAndReleaseForms)
{
    Names name;
    QVArrayRef array = MakeMutable();
    Store(array, name("k"), 1);
    QVArrayRef frozen;
    // Uses up the caller's reference, so from here on "array" is reached only through "frozen" and
    // is not released by itself. The same holds for the forms below.
    ASSERT_TRUE(QVArrayCopyAndRelease(array, &frozen));
    EXPECT_EQ(frozen, array); // the only holder: immutable in place
    EXPECT_FALSE(QVArrayIsMutable(frozen));
    QVArrayRef thawed;
    ASSERT_TRUE(QVArrayMutableCopyAndRelease(frozen, &thawed));
    EXPECT_EQ(thawed, frozen);
    EXPECT_TRUE(QVArrayIsMutable(thawed));

    // A second reference makes the array shared. Freezing it in place would then take away the
    // other holder's right to change it, so the call must make a separate snapshot and give up
    // just one of the two references.
    QVValueRetain(thawed);
    QVArrayRef snapshot;
    ASSERT_TRUE(QVArrayCopyAndRelease(thawed, &snapshot));
    EXPECT_NE(snapshot, thawed);
    EXPECT_EQ(QVValueGetRetainCount(thawed), 1u);
    Store(thawed, name("k"), 2);
    EXPECT_EQ(Fetch(snapshot, true, name("k")), 1);
    QVValueRelease(snapshot);
    QVValueRelease(thawed);

    QVArrayRef empty;
    // With no pairs the key and value pointers may be null, and the result is the shared empty
    // array, not a new one.
    ASSERT_TRUE(QVArrayCreate(true, nullptr, nullptr, 0, &empty));
    EXPECT_EQ(empty, kQVEmptyArray);
    QVArrayRef thawed_empty;
    ASSERT_TRUE(QVArrayMutableCopyAndRelease(empty, &thawed_empty));
    // The shared constant must not be thawed in place, or a store by one user would show up for
    // everyone who holds the empty array.
    EXPECT_NE(thawed_empty, kQVEmptyArray);
    EXPECT_FALSE(QVArrayIsMutable(kQVEmptyArray));
    QVValueRelease(thawed_empty);
}

TEST(QVArray, CopyMakesNestedValuesImmutable)
{
    Names name;
    QVArrayRef outer = MakeMutable();
    QVArrayRef inner = MakeMutable();
    Store(inner, name("n"), 1);
    ASSERT_TRUE(QVArrayStoreValue(outer, true, name("inner"), inner));
    QVArrayRef frozen;
    // Freezing the outer array alone would not be enough: the mutable inner array could still
    // change underneath it. So the copy holds a frozen version of the inner one, and the later
    // store of 2 leaves its 1 alone.
    ASSERT_TRUE(QVArrayCopy(outer, &frozen));
    QVValueRef nested;
    ASSERT_TRUE(QVArrayFetchValue(frozen, true, name("inner"), &nested));
    EXPECT_FALSE(QVArrayIsMutable(static_cast<QVArrayRef>(nested)));
    Store(inner, name("n"), 2);
    EXPECT_EQ(Fetch(static_cast<QVArrayRef>(nested), true, name("n")), 1);
    QVValueRelease(frozen);
    QVValueRelease(inner);
    QVValueRelease(outer);
}

TEST(QVArray, StoreOnPathCreatesAndReplacesNestedArrays)
{
    Names name;
    QVArrayRef array = MakeMutable();
    QVNameRef ab[] = { name("a"), name("b") };
    QVNumberRef seven = Number(7);
    // Nothing is stored under "a" yet, so the call makes an array there and puts the number under
    // "b" in it.
    ASSERT_TRUE(QVArrayStoreValueOnPath(array, true, ab, 2, seven));
    QVValueRef value;
    ASSERT_TRUE(QVArrayFetchValueOnPath(array, true, ab, 2, &value));
    EXPECT_EQ(value, seven);
    ASSERT_TRUE(QVArrayFetchValue(array, true, name("a"), &value));
    EXPECT_EQ(QVValueGetTypeCode(value), kQVValueTypeCodeArray);

    // "a"/"b" holds a number: a deeper store replaces it by an array.
    QVNameRef abc[] = { name("a"), name("b"), name("c") };
    QVNumberRef eight = Number(8);
    ASSERT_TRUE(QVArrayStoreValueOnPath(array, true, QVSpan<const QVNameRef> { abc, 3 }, eight));
    ASSERT_TRUE(QVArrayFetchValueOnPath(array, true, abc, 3, &value));
    EXPECT_EQ(value, eight);
    // Uses just the first two keys of the longer path, to see what now stands where 7 was.
    ASSERT_TRUE(QVArrayFetchValueOnPath(array, true, abc, 2, &value));
    EXPECT_EQ(QVValueGetTypeCode(value), kQVValueTypeCodeArray);
    // A path through a non-array fails to fetch.
    QVNameRef abcd[] = { name("a"), name("b"), name("c"), name("d") };
    // "c" holds a number, so there is no array in which to look for "d".
    EXPECT_FALSE(QVArrayFetchValueOnPath(array, true, abcd, 4, &value));
    // Caseless paths.
    QVNameRef upper[] = { name("A"), name("B"), name("C") };
    // The exact search stops at "A" already, while the caseless one follows the three keys to the
    // same value.
    EXPECT_FALSE(QVArrayFetchValueOnPath(array, true, upper, 3, &value));
    ASSERT_TRUE(QVArrayFetchValueOnPath(array, false, upper, 3, &value));
    EXPECT_EQ(value, eight);
    // One reference is the test's and one the array's. The fetches above added none, which shows
    // that fetched values are borrowed.
    EXPECT_EQ(QVValueGetRetainCount(eight), 2u);
    QVValueRelease(seven);
    QVValueRelease(eight);
    QVValueRelease(array);
}

TEST(QVArray, StoreOnPathLeavesOtherHoldersOfNestedArraysAlone)
{
    Names name;
    QVArrayRef nested = MakeMutable();
    Store(nested, name("b"), 1);
    QVArrayRef frozen_nested;
    ASSERT_TRUE(QVArrayCopyAndRelease(nested, &frozen_nested));

    QVArrayRef array = MakeMutable();
    // The nested array now has two holders, the test and the outer array. Storing through the path
    // must replace the outer array's reference by a changed copy, not write into the shared one.
    ASSERT_TRUE(QVArrayStoreValue(array, true, name("a"), frozen_nested));
    QVNameRef ab[] = { name("a"), name("b") };
    QVNumberRef two = Number(2);
    ASSERT_TRUE(QVArrayStoreValueOnPath(array, true, ab, 2, two));
    EXPECT_EQ(Fetch(frozen_nested, true, name("b")), 1);
    QVValueRef value;
    ASSERT_TRUE(QVArrayFetchValueOnPath(array, true, ab, 2, &value));
    EXPECT_EQ(value, two);

    // The same through a copy of the outer array.
    QVArrayRef snapshot;
    ASSERT_TRUE(QVArrayCopy(array, &snapshot));
    QVNumberRef three = Number(3);
    // Here the outer array is shared with the snapshot as well, so both levels must part before
    // the write. The snapshot goes on finding 2 under the path while the array has 3.
    ASSERT_TRUE(QVArrayStoreValueOnPath(array, true, ab, 2, three));
    ASSERT_TRUE(QVArrayFetchValueOnPath(snapshot, true, ab, 2, &value));
    EXPECT_EQ(value, two);
    QVValueRelease(snapshot);
    QVValueRelease(two);
    QVValueRelease(three);
    QVValueRelease(frozen_nested);
    QVValueRelease(array);
}

TEST(QVArray, RemoveOnPath)
{
    Names name;
    QVArrayRef array = MakeMutable();
    QVNameRef ab[] = { name("a"), name("b") };
    QVNameRef ac[] = { name("a"), name("c") };
    ASSERT_TRUE(QVArrayStoreValueOnPath(array, true, ab, 2, kQVTrue));
    ASSERT_TRUE(QVArrayStoreValueOnPath(array, true, ac, 2, kQVFalse));
    QVArrayRef snapshot;
    ASSERT_TRUE(QVArrayCopy(array, &snapshot));
    // Removing "b" must leave its neighbour "c" in the same nested array, and must not reach the
    // snapshot, which shares that nested array until the change.
    ASSERT_TRUE(QVArrayRemoveValueOnPath(array, false, QVSpan<const QVNameRef> { ab, 2 }));
    QVValueRef value;
    EXPECT_FALSE(QVArrayFetchValueOnPath(array, true, ab, 2, &value));
    EXPECT_TRUE(QVArrayFetchValueOnPath(array, true, ac, 2, &value));
    EXPECT_TRUE(QVArrayFetchValueOnPath(snapshot, true, ab, 2, &value));
    // Paths that end early succeed without a change.
    QVNameRef deeper[] = { name("a"), name("c"), name("x") };
    QVNameRef missing[] = { name("q"), name("x") };
    EXPECT_TRUE(QVArrayRemoveValueOnPath(array, true, deeper, 3));
    EXPECT_TRUE(QVArrayRemoveValueOnPath(array, true, missing, 2));
    EXPECT_TRUE(QVArrayFetchValueOnPath(array, true, ac, 2, &value));
    QVValueRelease(snapshot);
    QVValueRelease(array);
}

TEST(QVArray, IndexKeysAndConversionToProperList)
{
    QVArrayRef array = MakeMutable();
    QVNumberRef x = Number(10);
    QVNumberRef y = Number(20);
    ASSERT_TRUE(QVArrayStoreValueAtIndex(array, 1, x));
    ASSERT_TRUE(QVArrayStoreValueAtIndex(array, 2, y));
    QVValueRef value;
    // An index and the name with its decimal text are one key, so "2" finds what was stored at
    // index 2.
    ASSERT_TRUE(QVArrayFetchValue(array, true, QVNAME("2"), &value));
    EXPECT_EQ(value, y);
    QVProperListRef list;
    // Keys 1 and 2 without a gap form a proper list, with the value of key 1 at its head.
    ASSERT_TRUE(QVArrayConvertToProperList(array, &list));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(QVProperListGetLength(list), 2u);
    EXPECT_EQ(QVProperListFetchHead(list), x);
    QVValueRelease(list);

    ASSERT_TRUE(QVArrayRemoveValueAtIndex(array, 2));
    // The keys are now 1 and 3. The gap at 2 means that the array is no proper list, which the
    // conversion reports as success with a null list.
    ASSERT_TRUE(QVArrayStoreValueAtIndex(array, 3, y));
    // A pointer that cannot be a real list, so that the null seen afterwards must have been
    // written by the call. It is never followed.
    list = reinterpret_cast<QVProperListRef>(1);
    ASSERT_TRUE(QVArrayConvertToProperList(array, &list));
    EXPECT_EQ(list, nullptr);
    EXPECT_FALSE(QVArrayFetchValueAtIndex(array, 2, &value));
    QVValueRelease(x);
    QVValueRelease(y);
    QVValueRelease(array);
}

namespace {

// The keys in iteration order, joined by spaces.
std::string KeysInOrder(QVArrayRef array)
{
    std::string keys;
    // Zero starts a walk. The call moves the iterator on and answers false at the end. The key and
    // value are borrowed from the array and are not released.
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    while (QVArrayIterate(array, &iterator, &key, &value))
        keys += (keys.empty() ? "" : " ") + Text(QVNameGetString(key));
    return keys;
}

} // namespace

// Iteration follows the order keys were first stored, through growth, the
// compaction of removed entries, shrinking and copies.
TEST(QVArray, IterationFollowsTheOrderOfFirstStores)
{
    Names name;
    QVArrayRef array = MakeMutable();
    for (const char* key : { "z", "b", "y", "a" })
        Store(array, name(key), 1);
    // Storing under a key that is present changes the value but not its place. Removing "y" and
    // storing it again moves it to the end, so "z b y a" becomes "z b a y".
    Store(array, name("b"), 2);
    ASSERT_TRUE(QVArrayRemoveValue(array, true, name("y")));
    Store(array, name("y"), 3);
    EXPECT_EQ(KeysInOrder(array), "z b a y");

    // Many removals and stores: the table compacts and grows, keeping order.
    std::string expected = "z b a y";
    for (int i = 0; i < 300; ++i) {
        Store(array, name("n" + std::to_string(i)), i);
        // Two of three new keys go again at once, which leaves many removed entries between live
        // ones. Of the 300, the 100 whose number divides by 3 stay.
        if (i % 3 != 0) ASSERT_TRUE(QVArrayRemoveValue(array, true, name("n" + std::to_string(i))));
        else expected += " n" + std::to_string(i);
    }
    EXPECT_EQ(KeysInOrder(array), expected);
    for (int i = 0; i < 300; i += 3)
        ASSERT_EQ(Fetch(array, true, name("n" + std::to_string(i))), i);

    // A copy keeps the order, and a change to the source after it does not
    // reach the copy.
    QVArrayRef copy;
    ASSERT_TRUE(QVArrayCopy(array, &copy));
    Store(array, name("last"), 1);
    ASSERT_TRUE(QVArrayRemoveValue(array, true, name("z")));
    EXPECT_EQ(KeysInOrder(copy), expected);
    // Dropping the first two characters takes "z " off the front, to match the removal of the
    // oldest entry.
    EXPECT_EQ(KeysInOrder(array), expected.substr(2) + " last");

    // Removing the remaining numbered keys brings the array down to four entries, so the order
    // must survive the shrink too.
    for (int i = 0; i < 300; i += 3)
        ASSERT_TRUE(QVArrayRemoveValue(array, true, name("n" + std::to_string(i))));
    EXPECT_EQ(KeysInOrder(array), "b a y last");
    QVValueRelease(copy);
    QVValueRelease(array);
}

// Checks completeness and uniqueness only; the order of a walk has its own test.
TEST(QVArray, IterationVisitsEveryEntryOnce)
{
    Names name;
    QVArrayRef array = MakeMutable();
    std::set<std::string> expected;
    for (int i = 0; i < 50; ++i) {
        std::string key = "key" + std::to_string(i);
        Store(array, name(key), i);
        expected.insert(key);
    }
    std::set<std::string> seen;
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        std::string text = Text(QVNameGetString(key));
        // The insertion reports false for a key seen before, so an entry visited twice fails here
        // and not in the final comparison, which could not show it.
        EXPECT_TRUE(seen.insert(text).second);
        EXPECT_EQ(
            "key" + std::to_string(QVNumberFetchAsInteger(static_cast<QVNumberRef>(value))), text);
    }
    EXPECT_EQ(seen, expected);
    // Asking again after the end must go on answering false and must not start a new round.
    EXPECT_FALSE(QVArrayIterate(array, &iterator, &key, &value));

    int visits = 0;
    // The callback returns true for visits 1 to 4 and false on the fifth, which stops the walk at
    // once. The call passes on that early stop as false, with 45 entries not visited.
    EXPECT_FALSE(QVArrayApply(
        array,
        [](void* context, QVArrayRef, QVNameRef, QVValueRef) {
            return ++*static_cast<int*>(context) < 5;
        },
        &visits));
    EXPECT_EQ(visits, 5);
    QVValueRelease(array);
}

TEST(QVArray, EqualityComparesValueReferences)
{
    Names name;
    QVStringRef first = MakeString("same");
    QVStringRef second = MakeString("same");
    QVArrayRef left = MakeMutable();
    QVArrayRef right = MakeMutable();
    ASSERT_TRUE(QVArrayStoreValue(left, true, name("k"), first));
    ASSERT_TRUE(QVArrayStoreValue(right, true, name("k"), second));
    // The two strings have the same text but are separate objects, and arrays compare stored
    // values by reference. Only after the right array takes the very same string are the two
    // equal.
    EXPECT_FALSE(QVValueIsEqualTo(left, right));
    ASSERT_TRUE(QVArrayStoreValue(right, true, name("k"), first));
    EXPECT_TRUE(QVValueIsEqualTo(left, right));
    // The key in the other case is a separate entry under an exact store, so the right array now
    // has two entries against one. It then hashes to 2.
    ASSERT_TRUE(QVArrayStoreValue(right, true, name("K"), first));
    EXPECT_FALSE(QVValueIsEqualTo(left, right));
    EXPECT_EQ(QVValueHash(right), 2u);
    QVValueRelease(first);
    QVValueRelease(second);
    QVValueRelease(left);
    QVValueRelease(right);
}

TEST(QVArray, Descriptions)
{
    Names name;
    EXPECT_EQ(Describe(kQVEmptyArray), "{}");
    QVArrayRef array = MakeMutable();
    QVStringRef text = MakeString("v");
    ASSERT_TRUE(QVArrayStoreValue(array, true, name("s"), text));
    EXPECT_EQ(Describe(array), "{s: \"v\"}");
    Store(array, name("n"), 5);
    std::string description = Describe(array);
    // Either order is accepted here. What counts is the form: string values are quoted, keys and
    // numbers are not.
    EXPECT_TRUE(description == "{s: \"v\", n: 5}" || description == "{n: 5, s: \"v\"}")
        << description;
    QVValueRelease(text);
    QVValueRelease(array);
}

// Stores along a path of three new keys while allocations fail in turn. Whatever the step that
// fails, the entries that were there before must still be readable and the source must be
// unchanged.
TEST(QVArray, FailedStoresLeaveTheArrayConsistent)
{
    Names name;
    QVNameRef keys[] = { name("p"), name("q"), name("r") };
    ForEachAllocationFailure([&](QVAllocationFailure& failure) {
        QVArrayRef source = MakeMutable();
        for (int i = 0; i < 3; ++i)
            Store(source, name("k" + std::to_string(i)), i);
        QVArrayRef array;
        // A mutable copy made just before the store adds work to it: it has to part from the
        // source's table as well as make the nested arrays, and both need memory.
        EXPECT_TRUE(QVArrayMutableCopy(source, &array));
        // Failure is switched on for the store alone, so neither the setup nor the checks can use
        // up the failing allocation.
        failure.Arm();
        bool stored = QVArrayStoreValueOnPath(array, true, keys, 3, kQVTrue);
        bool failed = failure.Disarm();
        if (failed) {
            ExpectFailedWithPendingError(stored);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Fetch(array, true, name("k" + std::to_string(i))), i);
        } else {
            QVValueRef value;
            EXPECT_TRUE(QVArrayFetchValueOnPath(array, true, keys, 3, &value));
        }
        EXPECT_EQ(QVArrayGetCount(source), 3u);
        QVValueRelease(array);
        QVValueRelease(source);
        // Tells the helper whether this run met a failure; a run without one has reached the end
        // of the operation's allocations.
        return failed;
    });
}

TEST(QVArray, RemovalSucceedsEvenWhenTheShrinkCannotAllocate)
{
    Names name;
    QVArrayRef array = MakeMutable();
    for (int i = 0; i < 12; ++i)
        Store(array, name("k" + std::to_string(i)), i);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(QVArrayRemoveValue(array, true, name("k" + std::to_string(i))));
    // The name is made before the failure is set, so that the first allocation afterwards is the
    // shrink's and not the name's.
    QVNameRef last = name("k6");
    QVMemoryTestFailAllocation(1);
    EXPECT_TRUE(QVArrayRemoveValue(array, true, last));
    // Must be read before the call below that switches the failure off. It proves that the shrink
    // did try to allocate; without it the test could pass with no shrink attempted.
    EXPECT_TRUE(QVMemoryTestAllocationFailed());
    QVMemoryTestFailAllocation(0);
    // Shrinking only saves space, so its failure is dropped: the removal succeeds, no error is
    // left pending, and five entries stay in the table of capacity 23.
    EXPECT_FALSE(QVErrorIsPending());
    EXPECT_EQ(QVArrayGetCount(array), 5u);
    EXPECT_EQ(CapacityIndex(array), 4u);
    for (int i = 7; i < 12; ++i)
        EXPECT_EQ(Fetch(array, true, name("k" + std::to_string(i))), i);
    QVValueRelease(array);
}

// Builds a chain of 200000 arrays in which each is held by the next one out. Freeing it with one
// nested call for each level could run out of stack.
TEST(QVArray, DeeplyNestedArraysAreFreedWithoutRecursion)
{
    QVNameRef key = QVNAME("child");
    QVArrayRef inner = MakeMutable();
    for (int depth = 0; depth < 200000; ++depth) {
        QVArrayRef outer = MakeMutable();
        ASSERT_TRUE(QVArrayStoreValue(outer, true, key, inner));
        // Leaves the outer array as the only holder, so the single release after the loop has to
        // free the whole chain.
        QVValueRelease(inner);
        inner = outer;
    }
    QVValueRelease(inner);
}

namespace {

// Fetch for a key that may be an integer or a name, done as a path of length one. As with Fetch,
// -1 means missing and the value must be a number.
int32_t FetchKey(QVArrayRef array, QVArrayKey key)
{
    QVValueRef value;
    if (!QVArrayFetchValueOnKeyPath(array, true, &key, 1, &value)) return -1;
    return QVNumberFetchAsInteger(static_cast<QVNumberRef>(value));
}

// The keys in walk order, as QVArrayIterate names them.
std::string NamedKeys(QVArrayRef array)
{
    std::string keys;
    uintptr_t iterator = 0;
    QVNameRef key;
    QVValueRef value;
    // Unlike KeysInOrder, this puts a space after the last key too. An empty name therefore still
    // shows, as a lone space.
    while (QVArrayIterate(array, &iterator, &key, &value))
        keys.append(Text(QVNameGetString(key))).push_back(' ');
    return keys;
}

} // namespace

// A name whose text is an integer's canonical form and the integer are one
// key; any other spelling of the number is a name of its own.
TEST(QVArray, CanonicalIntegerTextsAreIntegerKeys)
{
    struct Case {
        const char* text;
        bool integer;
        int64_t value;
    };
    // The accepted numbers end at 18 nines on either side; one more is already a name. "1/" and
    // "1:" use the characters next to '0' and '9' in ASCII, which a digit test off by one would
    // let through. The value is compared only in the rows marked as integers.
    const Case cases[] = {
        { "0", true, 0 },
        { "7", true, 7 },
        { "-5", true, -5 },
        { "123456789", true, 123456789 },
        { "999999999999999999", true, 999999999999999999 },
        { "-999999999999999999", true, -999999999999999999 },
        { "1000000000000000000", false, 0 },
        { "-0", false, 0 },
        { "007", false, 0 },
        { "+7", false, 0 },
        { " 7", false, 0 },
        { "7 ", false, 0 },
        { "7.0", false, 0 },
        { "1e3", false, 0 },
        { "-", false, 0 },
        { "", false, 0 },
        { "x7", false, 0 },
        { "1\xB9", false, 0 },
        { "-\xB5", false, 0 },
        { "1/", false, 0 },
        { "1:", false, 0 },
    };
    Names name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = -1;
        EXPECT_EQ(QVArrayKeyParseNativeChars(c.text, uint32_t(std::strlen(c.text)), &value),
            c.integer);
        QVNameRef key = name(c.text);
        // The name's own answer must agree with the parser's for the same text, or the same key
        // could be stored in one way and looked up in another.
        EXPECT_EQ(QVNameGetInteger(key, &value), c.integer);
        if (c.integer) {
            EXPECT_EQ(value, c.value);
        }
        QVArrayRef array = MakeMutable();
        Store(array, key, 1);
        if (c.integer) {
            EXPECT_EQ(FetchKey(array, QVArrayKeyFromInteger(c.value)), 1);
            // The integer's own text, made again, finds it too.
            QVNameRef text = nullptr;
            ASSERT_TRUE(QVArrayKeyCopyName(QVArrayKeyFromInteger(c.value), &text));
            // Compares pointers, not texts: while the name is held, making its text again must
            // give that same name.
            EXPECT_EQ(text, key);
            QVValueRelease(text);
        }
        uintptr_t iterator = 0;
        QVArrayKey stored {};
        QVValueRef element;
        // The array has one entry, so the first step of the walk shows in which form the key was
        // stored.
        ASSERT_TRUE(QVArrayIterateKeys(array, &iterator, &stored, &element));
        EXPECT_EQ(QVArrayKeyIsInteger(stored), c.integer);
        std::string walked = c.text;
        walked.push_back(' ');
        // A walk by names gives back the original spelling in both cases, so a caller cannot see
        // from it that the key was held as an integer.
        EXPECT_EQ(NamedKeys(array), walked);
        QVValueRelease(array);
    }
}

// A name made from a UTF-16 string holds its text as a string, not inline;
// it still stands for the integer, caselessly as well as exactly.
TEST(QVArray, IntegerKeysMatchNamesOfEveryStorage)
{
    const QVChar units[] = { u'4', u'2' };
    QVNameRef wide = nullptr;
    ASSERT_TRUE(QVNameCreateWithChars(units, 2, &wide));
    QVArrayRef array = MakeMutable();
    QVNumberRef number = Number(5);
    // Stored by index and looked up by name, so the match has to come from reading the name's text
    // as a number.
    ASSERT_TRUE(QVArrayStoreValueAtIndex(array, 42, number));
    QVValueRelease(number);
    EXPECT_EQ(Fetch(array, true, wide), 5);
    EXPECT_EQ(Fetch(array, false, wide), 5);
    ASSERT_TRUE(QVArrayRemoveValue(array, false, wide));
    EXPECT_TRUE(QVArrayIsEmpty(array));
    QVValueRelease(wide);
    QVValueRelease(array);
}

// Integers beyond the keys' range become names of their text.
TEST(QVArray, OutOfRangeIntegersAreNames)
{
    // One step beyond the range at either end, then the limits of the 64-bit type. INT64_MIN is
    // the awkward one: its negation does not fit in the type.
    const int64_t values[] = { kQVArrayKeyIntegerMaximum + 1, -kQVArrayKeyIntegerMaximum - 1,
        INT64_MAX, INT64_MIN };
    for (int64_t value : values) {
        QVArrayKey key {};
        ASSERT_TRUE(QVArrayKeyCreateWithInteger(value, &key));
        EXPECT_FALSE(QVArrayKeyIsInteger(key));
        EXPECT_EQ(Text(QVNameGetString(QVArrayKeyGetName(key))), std::to_string(value));
        // The key owns the name that was made for it, so the reference must be given back.
        QVArrayKeyRelease(key);
    }
    QVArrayKey largest {};
    // The maximum itself still belongs to the range and stays an integer.
    ASSERT_TRUE(QVArrayKeyCreateWithInteger(kQVArrayKeyIntegerMaximum, &largest));
    EXPECT_TRUE(QVArrayKeyIsInteger(largest));
    EXPECT_EQ(QVArrayKeyGetInteger(largest), kQVArrayKeyIntegerMaximum);
}

// Integer and name keys share one order of first stores, through growth in
// place, removals, compaction and copies; the names QVArrayIterate makes for
// integer keys stay right as the table changes under later walks.
TEST(QVArray, MixedKeysKeepTheirOrderThroughGrowthAndCopies)
{
    Names name;
    QVArrayRef array = MakeMutable();
    Store(array, name("first"), -1);
    // The names are decimal texts, so 3000 of the 3002 entries have integer keys, with one name
    // key before them and one after.
    for (int32_t i = 1; i <= 3000; ++i)
        Store(array, name(std::to_string(i)), i);
    Store(array, name("Last"), -2);
    EXPECT_EQ(QVArrayGetCount(array), 3002u);
    EXPECT_EQ(NamedKeys(array).substr(0, 14), "first 1 2 3 4 ");

    QVArrayRef copy = nullptr;
    ASSERT_TRUE(QVArrayCopy(array, &copy));
    for (int32_t i = 1; i <= 3000; ++i)
        if (i % 1000 != 0) {
            // Leaves only 1000, 2000 and 3000 of the integers, which gives the table reason to
            // drop the removed entries.
            ASSERT_TRUE(QVArrayRemoveValueAtIndex(array, uint32_t(i)));
        }
    // Key 1 was removed above, so storing it again is a first store and puts it behind "Last",
    // although it used to come second.
    Store(array, name("1"), 11);
    EXPECT_EQ(NamedKeys(array), "first 1000 2000 3000 Last 1 ");
    EXPECT_EQ(Fetch(array, false, name("last")), -2);
    EXPECT_EQ(FetchKey(array, QVArrayKeyFromInteger(2000)), 2000);
    EXPECT_EQ(FetchKey(array, QVArrayKeyFromInteger(2)), -1);

    // The copy kept every entry.
    EXPECT_EQ(QVArrayGetCount(copy), 3002u);
    EXPECT_EQ(FetchKey(copy, QVArrayKeyFromInteger(2)), 2);
    // The copy still has the old 1 under this key, not the 11 stored in the array since.
    EXPECT_EQ(Fetch(copy, true, name("1")), 1);
    QVValueRelease(copy);
    QVValueRelease(array);
}

// Paths mix the two kinds of key, and a name of an integer text reaches
// the element an integer stored.
TEST(QVArray, KeyPathsMixIntegersAndNames)
{
    Names name;
    QVArrayRef array = MakeMutable();
    // The middle key refers to a name that the holder above keeps alive, so the path must not be
    // used after that holder is gone.
    QVArrayKey path[] = { QVArrayKeyFromInteger(3), QVArrayKeyFromName(name("x")),
        QVArrayKeyFromInteger(-4) };
    QVNumberRef number = Number(9);
    ASSERT_TRUE(QVArrayStoreValueOnKeyPath(array, false, path, 3, number));
    QVValueRelease(number);
    QVNameRef names[] = { name("3"), name("X"), name("-4") };
    QVValueRef value = nullptr;
    ASSERT_TRUE(QVArrayFetchValueOnPath(array, false, names, 3, &value));
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(value)), 9);
    // Only "X" against "x" makes this fail: the integer keys have no case and match either way.
    EXPECT_FALSE(QVArrayFetchValueOnPath(array, true, names, 3, &value));
    ASSERT_TRUE(QVArrayRemoveValueOnPath(array, false, names, 3));
    EXPECT_FALSE(QVArrayFetchValueOnKeyPath(array, false, path, 3, &value));
    // Removal takes out the last key alone. The arrays on the way stay, even when they are now
    // empty.
    EXPECT_EQ(Describe(array), "{3: {x: {}}}");
    QVValueRelease(array);
}

namespace {

// Comparing bits tells 0.0 from -0.0, which == calls equal. Copying the bytes is the permitted way
// to read a double as an integer.
uint64_t BitsOf(double real)
{
    uint64_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    return bits;
}

// The real a fetched value holds, as bits.
uint64_t RealBitsOf(QVValueRef value)
{
    // A wrong type is reported but does not stop the test, and the cast after it is unchecked.
    EXPECT_EQ(QVValueGetTypeCode(value), kQVValueTypeCodeNumber);
    return BitsOf(QVNumberFetchAsReal(static_cast<QVNumberRef>(value)));
}

} // namespace

// A number stored as a real comes back as exactly that number: held in the
// entry (the fetch of elements gives the real itself) or as a number value,
// and a fetch as a value makes the number value once, in the entry.
TEST(QVArray, RealsComeBackAsTheNumbersStored)
{
    // Whole numbers such as 42.0 are here because they must stay reals. Signed zeros, infinities
    // and the double right after 1 catch a conversion through text or integers that loses
    // something. 9007199254740993 has no exact double, so the literal is already rounded before it
    // is stored.
    const double reals[] = { 0.0, -0.0, 1.0, -7.0, 42.0, 0.1, 1.0 / 3, 1e300, 1e-300,
        9007199254740993.0, -2.5, std::nextafter(1.0, 2.0), 1.0 / 0.0, -1.0 / 0.0 };
    QVArrayRef array = MakeMutable();
    for (uint32_t i = 0; i < std::size(reals); ++i) {
        QVArrayKey key = QVArrayKeyFromInteger(i);
        ASSERT_TRUE(QVArrayStoreRealOnKeyPath(array, true, &key, 1, reals[i]));
    }
    EXPECT_EQ(QVArrayGetCount(array), std::size(reals));
    for (uint32_t i = 0; i < std::size(reals); ++i) {
        SCOPED_TRACE(i);
        QVArrayKey key = QVArrayKeyFromInteger(i);
        QVValueRef element = nullptr;
        double real = 0;
        ASSERT_TRUE(QVArrayFetchElementOnKeyPath(array, true, &key, 1, &element, &real));
        // A null element means that the entry holds the real itself, given back in the last
        // argument. Otherwise the element is a number value and the real must be read from it.
        if (element == nullptr)
            EXPECT_EQ(BitsOf(real), BitsOf(reals[i]));
        else
            EXPECT_EQ(RealBitsOf(element), BitsOf(reals[i]));
        QVValueRef value = nullptr;
        ASSERT_TRUE(QVArrayFetchValueWithKey(array, true, key, &value));
        EXPECT_EQ(RealBitsOf(value), BitsOf(reals[i]));
        EXPECT_FALSE(QVNumberIsInteger(static_cast<QVNumberRef>(value)));
        QVValueRef again = nullptr;
        ASSERT_TRUE(QVArrayFetchElementOnKeyPath(array, true, &key, 1, &again, &real));
        // The value fetch left its number in the entry, so the element fetch now gives that same
        // object. A second one would mean that each fetch allocates anew.
        EXPECT_EQ(again, value);
    }
    QVValueRef missing = nullptr;
    double real = 0;
    QVArrayKey absent = QVArrayKeyFromInteger(99);
    EXPECT_FALSE(QVArrayFetchElementOnKeyPath(array, true, &absent, 1, &missing, &real));
    QVValueRelease(array);
}

// Reals held in entries live through the array's other operations: copies
// (immutable, mutable, changed afterwards), walks, replacement by and of other
// values, removal, nested paths and equality.
TEST(QVArray, RealsInEntriesThroughCopiesWalksAndReplacement)
{
    // Taken before anything is made and compared after the last release, so a reference lost in
    // any of the steps shows up as a leak.
    int64_t live = QVMemoryTestLiveBlocks();
    QVArrayRef array = MakeMutable();
    for (int64_t i = 1; i <= 200; ++i) {
        QVArrayKey key = QVArrayKeyFromInteger(i);
        ASSERT_TRUE(QVArrayStoreRealOnKeyPath(array, true, &key, 1, double(i) / 2));
    }
    QVArrayRef frozen = nullptr;
    ASSERT_TRUE(QVArrayCopy(array, &frozen));
    QVArrayRef changed = nullptr;
    ASSERT_TRUE(QVArrayMutableCopy(frozen, &changed));
    QVArrayKey first = QVArrayKeyFromInteger(1);
    // The first change to the mutable copy, which must part it from the frozen one. Its key 1
    // becomes 100 while the frozen copy keeps 0.5.
    ASSERT_TRUE(QVArrayStoreRealOnKeyPath(changed, true, &first, 1, 100.0));
    QVArrayKey second = QVArrayKeyFromInteger(2);
    ASSERT_TRUE(QVArrayStoreValueWithKey(changed, true, second, kQVTrue));
    ASSERT_TRUE(QVArrayRemoveValueAtIndex(changed, 3));
    QVArrayKey fourth = QVArrayKeyFromInteger(4);
    // A real is replaced by a value and that value by a real again, so the entry has to change its
    // form in both directions.
    ASSERT_TRUE(QVArrayStoreValueWithKey(array, true, fourth, kQVFalse));
    ASSERT_TRUE(QVArrayStoreRealOnKeyPath(array, true, &fourth, 1, 0.25));

    // Every walk of the frozen copy sees the reals as numbers, in order.
    uintptr_t iterator = 0;
    QVArrayKey key {};
    QVValueRef value = nullptr;
    int64_t expected = 1;
    while (QVArrayIterateKeys(frozen, &iterator, &key, &value)) {
        ASSERT_EQ(QVArrayKeyGetInteger(key), expected);
        EXPECT_EQ(RealBitsOf(value), BitsOf(double(expected) / 2));
        expected += 1;
    }
    // The count started at 1 and rose once for each entry, so 201 means that 200 were visited.
    EXPECT_EQ(expected, 201);
    // The keys alone, past a removed entry.
    iterator = 0;
    std::string keys;
    // Stops after five keys. Key 3 was removed and must be passed over, while keys 1 and 2, whose
    // contents were replaced, keep their places.
    for (int walked = 0; walked < 5 && QVArrayNextKey(changed, &iterator, &key); ++walked)
        keys += std::to_string(QVArrayKeyGetInteger(key)) + " ";
    EXPECT_EQ(keys, "1 2 4 5 6 ");

    QVValueRef element = nullptr;
    double real = 0;
    ASSERT_TRUE(QVArrayFetchElementOnKeyPath(changed, true, &first, 1, &element, &real));
    EXPECT_TRUE(element == nullptr && real == 100.0);
    ASSERT_TRUE(QVArrayFetchElementOnKeyPath(changed, true, &second, 1, &element, &real));
    EXPECT_EQ(element, kQVTrue);
    ASSERT_TRUE(QVArrayFetchElementOnKeyPath(array, true, &first, 1, &element, &real));
    EXPECT_TRUE(element == nullptr && real == 0.5);
    ASSERT_TRUE(QVArrayFetchElementOnKeyPath(array, true, &fourth, 1, &element, &real));
    EXPECT_TRUE(element == nullptr && real == 0.25);
    EXPECT_EQ(QVArrayGetCount(frozen), 200u);

    // A real under a longer path makes the nested arrays, and a nested
    // array replaces a real on the way.
    QVArrayKey path[] = { QVArrayKeyFromInteger(5), QVArrayKeyFromInteger(6) };
    // Key 5 holds 2.5 in this array. The longer path needs an array there, so the real gives way
    // to a new array with 7.5 under key 6.
    ASSERT_TRUE(QVArrayStoreRealOnKeyPath(changed, true, path, 2, 7.5));
    ASSERT_TRUE(QVArrayFetchElementOnKeyPath(changed, true, path, 2, &element, &real));
    EXPECT_TRUE(element == nullptr && real == 7.5);
    ASSERT_TRUE(QVArrayFetchElementOnKeyPath(changed, true, path, 1, &element, &real));
    EXPECT_EQ(QVValueGetTypeCode(element), kQVValueTypeCodeArray);
    // The frozen copy still has the real under key 5, and a path cannot go through a real.
    EXPECT_FALSE(QVArrayFetchElementOnKeyPath(frozen, true, path, 2, &element, &real));

    // Two arrays of the same reals held in their entries are equal.
    QVArrayRef left = MakeMutable();
    QVArrayRef right = MakeMutable();
    ASSERT_TRUE(QVArrayStoreRealOnKeyPath(left, true, &first, 1, 3.0));
    ASSERT_TRUE(QVArrayStoreRealOnKeyPath(right, true, &first, 1, 3.0));
    // Neither array holds a number object here, so there are no references to compare as with
    // strings: the reals themselves have to be compared.
    EXPECT_TRUE(QVValueIsEqualTo(left, right));

    QVValueRelease(left);
    QVValueRelease(right);
    QVValueRelease(changed);
    QVValueRelease(frozen);
    QVValueRelease(array);
    EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
}

// Without memory for the number value a fetch fails with the error pending
// and the entry keeps its real.
TEST(QVArray, FetchOfARealWithoutMemoryKeepsTheReal)
{
    QVArrayKey key = QVArrayKeyFromInteger(1);
    // Records that a run really met a failed allocation. Without the check at the end, the test
    // would pass unnoticed if the fetch always found a pooled block.
    bool failure_seen = false;
    ForEachAllocationFailure([&](QVAllocationFailure& failure) {
        // Numbers held meanwhile empty the value core's pool of number
        // blocks, so that the fetch's number is a new allocation.
        std::vector<QVNumberRef> held;
        for (int i = 0; i < 64; ++i)
            held.push_back(Number(i));
        QVArrayRef array = MakeMutable();
        EXPECT_TRUE(QVArrayStoreRealOnKeyPath(array, true, &key, 1, 2.0));
        QVValueRef value = nullptr;
        failure.Arm();
        bool fetched = QVArrayFetchValueWithKey(array, true, key, &value);
        bool failed = failure.Disarm();
        if (failed) {
            failure_seen = true;
            ExpectFailedWithPendingError(fetched);
            QVValueRef element = nullptr;
            double real = 0;
            // After the failed fetch the entry must be as before: still a plain real of 2.0, with
            // no half-made number in its place.
            EXPECT_TRUE(QVArrayFetchElementOnKeyPath(array, true, &key, 1, &element, &real));
            EXPECT_TRUE(element == nullptr && real == 2.0);
        } else {
            EXPECT_EQ(RealBitsOf(value), BitsOf(2.0));
        }
        QVValueRelease(array);
        for (QVNumberRef number : held)
            QVValueRelease(number);
        return failed;
    });
    EXPECT_TRUE(failure_seen);
}

// A key's text is rewritten into a string only when nothing else can see the
// string change: the only reference, direct, immutable, native, as long.
TEST(QVArray, KeyTextRewritesOnlyAStringNobodyElseHolds)
{
    auto make = [](const char* text) {
        QVStringRef string = nullptr;
        EXPECT_TRUE(QVStringCreateWithCString(text, &string));
        return string;
    };
    QVArrayKey key = QVArrayKeyFromInteger(-42);
    // Three characters long, as "-42" is and as "123" is further down, so both rewrites fit.
    QVStringRef sole = make("abc");
    ASSERT_TRUE(QVArrayKeyRewriteString(key, sole));
    EXPECT_EQ(Text(sole), "-42");
    double number = 0;
    // The string's numeric value must follow the new text as well, not just its characters.
    ASSERT_TRUE(QVStringGetNumericValue(sole, &number));
    EXPECT_EQ(number, -42.0);
    EXPECT_TRUE(QVArrayKeyRewriteString(QVArrayKeyFromInteger(123), sole));
    EXPECT_EQ(Text(sole), "123");
    QVValueRelease(sole);

    QVStringRef shared = make("xyz");
    // The extra reference is what makes the rewrite refuse. The loop below gives up one of the two
    // and the last line the other.
    QVValueRetain(shared);
    QVStringRef longer = make("abcd");
    QVStringRef mutable_text = nullptr;
    // The call uses up the string passed to it, so only the mutable copy needs a release.
    ASSERT_TRUE(QVStringMutableCopyAndRelease(make("def"), &mutable_text));
    QVStringRef unicode = nullptr;
    // As long as "-42", so that the width of the storage is the only reason left to refuse.
    const QVChar wide[] = { 0x3B1, 0x3B2, 0x3B3 };
    ASSERT_TRUE(QVStringCreateWithChars(wide, 3, &unicode));
    QVStringRef wide_again = nullptr;
    ASSERT_TRUE(QVStringCreateWithChars(wide, 3, &wide_again));
    Names name;
    // Each string, and another string of the same text made apart from it.
    const struct {
        const char* what;
        QVArrayKey key;
        QVStringRef string;
        QVStringRef same_text;
    } refused[] = {
        { "a name key", QVArrayKeyFromName(name("abc")), make("abc"), make("abc") },
        { "another reference", key, shared, make("xyz") },
        { "another length", key, longer, make("abcd") },
        { "a mutable string", key, mutable_text, make("def") },
        { "wide storage", key, unicode, wide_again },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // A refusal is an ordinary answer, not an error: it returns false, leaves nothing pending
        // and does not touch the text.
        EXPECT_FALSE(QVArrayKeyRewriteString(c.key, c.string));
        EXPECT_FALSE(QVErrorIsPending());
        EXPECT_TRUE(QVStringIsEqualTo(c.string, c.same_text, kQVStringCompareExact));
        QVValueRelease(c.same_text);
        QVValueRelease(c.string);
    }
    QVValueRelease(shared);
}

// An integer key's text is the integer's decimal text at every length and
// sign, up to the largest integer key.
TEST(QVArray, IntegerKeyTextsAtEveryLength)
{
    std::vector<int64_t> values { 0, kQVArrayKeyIntegerMaximum, -kQVArrayKeyIntegerMaximum };
    // For each power of ten this takes both sides of the step to one more digit and two values
    // within the new length: 100 gives 99, 100, 101, 703 and 900. Values above the maximum are
    // left out, and the rest are tried with both signs.
    for (int64_t power = 1; power <= kQVArrayKeyIntegerMaximum / 10 + 1; power *= 10)
        for (int64_t value : { power - 1, power, power + 1, 7 * power + 3, 9 * power })
            if (value <= kQVArrayKeyIntegerMaximum) {
                values.push_back(value);
                values.push_back(-value);
            }
    for (int64_t value : values) {
        QVNativeChar text[kQVArrayKeyIntegerTextLimit];
        uint32_t length = QVArrayKeyFormatInteger(value, text);
        // The text is read by the length returned, so no closing zero is expected in the buffer.
        EXPECT_EQ(std::string(text, length), std::to_string(value));
    }
}
