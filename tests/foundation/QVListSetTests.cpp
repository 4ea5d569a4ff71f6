// Tests of lists (delimited string builders) and sets of small integers.

#include "QVCollectionTestSupport.h"

#include "QVData.h"
#include "QVList.h"
#include "QVMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads the list through a separate string copy and releases only that copy, so the caller keeps
// its list and can go on appending to it between checks.
std::string ListText(QVListRef list)
{
    QVStringRef text;
    EXPECT_TRUE(QVListCopyAsString(list, &text));
    std::string result = Text(text);
    QVValueRelease(text);
    return result;
}

// Hands the caller a reference it must release. The EXPECT only records a failed creation, so the
// test goes on with whatever the pointer holds, which is null at the start.
QVSetRef MakeSet(std::vector<uint32_t> indices)
{
    QVSetRef set = nullptr;
    EXPECT_TRUE(QVSetCreateWithIndices(indices.data(), uint32_t(indices.size()), &set));
    return set;
}

QVSetRef MakeMutableSet(std::vector<uint32_t> indices)
{
    QVSetRef set = MakeSet(indices);
    QVSetRef mutable_set = nullptr;
    // This call uses up the reference to the immutable set, so the mutable set is the only one
    // left for the caller to release.
    EXPECT_TRUE(QVSetMutableCopyAndRelease(set, &mutable_set));
    return mutable_set;
}

// Collects the members in the order the iteration yields them. The tests compare the result with
// ascending vectors, so they check the order as well as the contents.
std::vector<uint32_t> Members(QVSetRef set)
{
    std::vector<uint32_t> members;
    // The iteration keeps its whole position in this variable, so it must start at zero and be
    // passed unchanged from call to call.
    uintptr_t iterator = 0;
    uint32_t index;
    while (QVSetIterate(set, &iterator, &index))
        members.push_back(index);
    return members;
}

} // namespace

TEST(QVList, AppendJoinsElementTextsWithTheDelimiter)
{
    QVListRef list;
    ASSERT_TRUE(QVListCreateMutable('\n', &list));
    EXPECT_TRUE(QVListIsEmpty(list));
    QVStringRef a = MakeString("a");
    QVNameRef x = MakeName("x");
    QVValueRef data;
    ASSERT_TRUE(
        QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("zz"), 2, (QVDataRef*)&data));
    ASSERT_TRUE(QVListAppend(list, a));
    ASSERT_TRUE(QVListAppendFormat(list, "%d", 2));
    ASSERT_TRUE(QVListAppend(list, kQVTrue));
    ASSERT_TRUE(QVListAppend(list, x));
    ASSERT_TRUE(QVListAppend(list, data));
    // Five elements give four delimiters. Values that are not strings go in by their description:
    // the true constant as its word, and the data as its size rather than its two bytes.
    EXPECT_EQ(ListText(list), "a\n2\ntrue\nx\n<data: 2 B>");
    QVValueRelease(a);
    QVValueRelease(x);
    QVValueRelease(data);
    QVValueRelease(list);
}

TEST(QVList, EmptyFirstElementStillCounts)
{
    QVListRef list;
    ASSERT_TRUE(QVListCreateMutable('\n', &list));
    // The text is still empty after this append, so emptiness can't be judged from the text
    // length. If it were, the next append would leave out the delimiter and give "b" instead of
    // "\nb".
    ASSERT_TRUE(QVListAppend(list, kQVEmptyString));
    EXPECT_FALSE(QVListIsEmpty(list));
    ASSERT_TRUE(QVListAppendNativeChars(list, "b", 1));
    EXPECT_EQ(ListText(list), "\nb");
    QVValueRelease(list);
}

TEST(QVList, SubstringsOtherListsAndItself)
{
    QVListRef list;
    ASSERT_TRUE(QVListCreateMutableWithDelimiter(QVSTR(", "), &list));
    QVStringRef abcd = MakeString("abcd");
    ASSERT_TRUE(QVListAppendSubstring(list, abcd, QVRangeMake(1, 2)));
    // The range asks for ten characters from offset 3 of a four-character string. It is cut at the
    // end of the string, so only "d" is added and the call still succeeds.
    ASSERT_TRUE(QVListAppendSubstring(list, abcd, QVRangeMake(3, 10)));
    QVListRef inner;
    ASSERT_TRUE(QVListCreateMutable(',', &inner));
    ASSERT_TRUE(QVListAppendNativeChars(inner, "p", 1));
    ASSERT_TRUE(QVListAppendNativeChars(inner, "q", 1));
    // The inner list is joined with its own comma first and then added as one element, so "p,q"
    // has no space although the outer delimiter is ", ".
    ASSERT_TRUE(QVListAppend(list, inner));
    EXPECT_EQ(ListText(list), "bc, d, p,q");
    // Source and target are the same object here. The text as it stood before the call must be
    // added once, after a delimiter, even though the append changes the text being read.
    ASSERT_TRUE(QVListAppend(list, list));
    EXPECT_EQ(ListText(list), "bc, d, p,q, bc, d, p,q");
    QVValueRelease(inner);
    QVValueRelease(abcd);
    QVValueRelease(list);
}

TEST(QVList, CopiesAndStrings)
{
    QVListRef fresh;
    ASSERT_TRUE(QVListCreateMutable('\n', &fresh));
    QVStringRef text;
    ASSERT_TRUE(QVListCopyAsString(fresh, &text));
    // Pointers are compared: a list without elements gives the shared empty string, not a new one.
    // The reference is still released like any other.
    EXPECT_EQ(text, kQVEmptyString);
    QVValueRelease(text);

    ASSERT_TRUE(QVListAppendNativeChars(fresh, "one", 3));
    QVListRef copy;
    ASSERT_TRUE(QVListCopy(fresh, &copy));
    // Changing the source after the copy shows that the copy has a text of its own.
    ASSERT_TRUE(QVListAppendNativeChars(fresh, "two", 3));
    EXPECT_EQ(ListText(copy), "one");
    EXPECT_EQ(ListText(fresh), "one\ntwo");
    QVListRef shared;
    // The source is already immutable, so the copy is the same object with one more reference,
    // which needs its own release.
    ASSERT_TRUE(QVListCopy(copy, &shared));
    EXPECT_EQ(shared, copy);
    QVValueRelease(shared);

    // The only holder's list becomes immutable in place, and its text moves out.
    QVListRef frozen;
    ASSERT_TRUE(QVListCopyAndRelease(fresh, &frozen));
    EXPECT_EQ(frozen, fresh);
    // The frozen list is the same object as the fresh one, and this call uses up its last
    // reference. Neither variable may be released or read afterwards.
    ASSERT_TRUE(QVListCopyAsStringAndRelease(frozen, &text));
    EXPECT_EQ(Text(text), "one\ntwo");
    QVValueRelease(text);
    QVValueRelease(copy);
}

TEST(QVList, EqualityHashAndDescriptionUseTheText)
{
    QVListRef lines;
    QVListRef items;
    ASSERT_TRUE(QVListCreateMutable('\n', &lines));
    ASSERT_TRUE(QVListCreateMutable(',', &items));
    // One element holding a comma and two elements joined by a comma give the same text "a,b".
    // Equality therefore ignores both the delimiter and the number of elements.
    ASSERT_TRUE(QVListAppendNativeChars(lines, "a,b", 3));
    ASSERT_TRUE(QVListAppendNativeChars(items, "a", 1));
    ASSERT_TRUE(QVListAppendNativeChars(items, "b", 1));
    EXPECT_TRUE(QVValueIsEqualTo(lines, items));
    EXPECT_EQ(QVValueHash(lines), QVValueHash(items));
    EXPECT_EQ(Describe(items), "\"a,b\"");
    EXPECT_EQ(Describe(kQVEmptyList), "\"\"");
    EXPECT_TRUE(QVValueIsEqualTo(kQVEmptyList, kQVEmptyList));
    QVValueRelease(lines);
    QVValueRelease(items);
}

TEST(QVList, FailedAppendLeavesTheTextAsItWas)
{
    ForEachAllocationFailure([](QVAllocationFailure& failure) {
        QVListRef list;
        EXPECT_TRUE(QVListCreateMutable(',', &list));
        EXPECT_TRUE(QVListAppendNativeChars(list, "first", 5));
        // Armed only after the list and its first element exist, so a failure can strike only the
        // append under test.
        failure.Arm();
        // The joined text would be 5 + 1 + 80 = 86 characters, so the append needs room for far
        // more than the five already held.
        bool appended = QVListAppendNativeChars(list,
            "0123456789012345678901234567890123456789"
            "0123456789012345678901234567890123456789",
            80);
        // Disarmed before the checks, because reading the list's text back must not run into the
        // planned failure.
        bool failed = failure.Disarm();
        if (failed) {
            ExpectFailedWithPendingError(appended);
            EXPECT_EQ(ListText(list), "first");
        }
        QVValueRelease(list);
        return failed;
    });
}

TEST(QVSet, CreationAndDescription)
{
    // Limbs hold 32 bits, so 1 and 3 lie in limb 0 while 64 is bit 0 of limb 2. Limb 1 stays zero,
    // and iteration has to pass over it.
    QVSetRef set = MakeSet({ 1, 3, 64 });
    EXPECT_EQ(Describe(set), "{1,3,64}");
    EXPECT_FALSE(QVSetIsMutable(set));
    EXPECT_EQ(Members(set), (std::vector<uint32_t> { 1, 3, 64 }));
    EXPECT_TRUE(QVSetContainsIndex(set, 64));
    EXPECT_FALSE(QVSetContainsIndex(set, 2));
    // Index 5000 would be in limb 156, far past the last limb of this set. It must be reported as
    // absent without reading there.
    EXPECT_FALSE(QVSetContainsIndex(set, 5000));
    EXPECT_EQ(Describe(kQVEmptySet), "{}");

    QVSetRef empty = MakeSet({});
    // Zero indices give the shared empty set itself, yet the reference is released below like that
    // of a new set.
    EXPECT_EQ(empty, kQVEmptySet);
    QVSetRef single;
    ASSERT_TRUE(QVSetCreateSingleton(7, &single));
    EXPECT_EQ(Members(single), (std::vector<uint32_t> { 7 }));
    QVValueRelease(single);
    QVValueRelease(empty);
    QVValueRelease(set);
}

TEST(QVSet, LimbsFromTheCaller)
{
    void* block;
    ASSERT_TRUE(QVMemoryNewArray(3, sizeof(uint32_t), &block));
    uint32_t* limbs = static_cast<uint32_t*>(block);
    // Bit 1 of limb 0 stands for member 1, and bit 0 of limb 2 for 2 * 32 + 0 = 64. Limb 1 is not
    // written, so the expected members depend on the array being zeroed when it is allocated.
    limbs[0] = 0x2;
    limbs[2] = 0x1;
    QVSetRef set;
    // The set takes over the block, so the test releases the set and doesn't deallocate the limbs.
    ASSERT_TRUE(QVSetCreateWithLimbsAndRelease(limbs, 3, &set));
    EXPECT_EQ(Members(set), (std::vector<uint32_t> { 1, 64 }));
    QVValueRelease(set);
}

TEST(QVSet, IterationCrossesLimbBoundaries)
{
    // These are the first and last bits of limb 0 and the first bit of limb 1, where a shift by a
    // full limb or a missed step to the next limb would show.
    QVSetRef set = MakeSet({ 0, 31, 32 });
    uintptr_t iterator = 0;
    uint32_t index;
    ASSERT_TRUE(QVSetIterate(set, &iterator, &index));
    EXPECT_EQ(index, 0u);
    ASSERT_TRUE(QVSetIterate(set, &iterator, &index));
    EXPECT_EQ(index, 31u);
    ASSERT_TRUE(QVSetIterate(set, &iterator, &index));
    EXPECT_EQ(index, 32u);
    EXPECT_FALSE(QVSetIterate(set, &iterator, &index));
    // A finished iteration must stay finished: another call with the same iterator neither starts
    // over nor reads past the limbs.
    EXPECT_FALSE(QVSetIterate(set, &iterator, &index));
    QVValueRelease(set);
}

TEST(QVSet, TrailingZeroLimbsDoNotMatter)
{
    // Index 40 is in limb 1, so this set keeps two limbs after the exclusion, the second one zero,
    // while the narrow set needs one.
    QVSetRef wide = MakeMutableSet({ 1, 40 });
    ASSERT_TRUE(QVSetExcludeIndex(wide, 40)); // limbs are never shrunk
    QVSetRef narrow = MakeSet({ 1 });
    EXPECT_TRUE(QVSetIsEqualTo(wide, narrow));
    EXPECT_TRUE(QVValueIsEqualTo(wide, narrow));
    // Equal sets need equal hashes, so the hash can't depend on how many zero limbs follow the
    // last member.
    EXPECT_EQ(QVValueHash(wide), QVValueHash(narrow));
    ASSERT_TRUE(QVSetExcludeIndex(wide, 1));
    EXPECT_TRUE(QVSetIsEmpty(wide));
    EXPECT_TRUE(QVSetIsEqualTo(wide, kQVEmptySet));
    EXPECT_EQ(QVValueHash(wide), QVValueHash(kQVEmptySet));
    QVValueRelease(wide);
    QVValueRelease(narrow);
}

TEST(QVSet, Operations)
{
    // Each operation writes its result into the left set. In the union, 100 belongs to limb 3, so
    // the left set must grow; in the difference, 3 is not in the left set and has no effect; in
    // the last case, 70 lies beyond the left set's only limb and is ignored.
    struct Case {
        const char* name;
        std::vector<uint32_t> left, right;
        bool (*operation)(QVSetRef, QVSetRef);
        std::vector<uint32_t> expected;
    } cases[] = {
        { "union", { 1 }, { 2, 100 }, QVSetUnion, { 1, 2, 100 } },
        { "difference", { 1, 2, 100 }, { 2, 3 }, QVSetDifference, { 1, 100 } },
        { "intersect", { 1, 40 }, { 1 }, QVSetIntersect, { 1 } },
        { "intersect longer", { 1, 5 }, { 5, 70 }, QVSetIntersect, { 5 } },
    };
    for (const Case& c : cases) {
        QVSetRef left = MakeMutableSet(c.left);
        QVSetRef right = MakeSet(c.right);
        ASSERT_TRUE(c.operation(left, right)) << c.name;
        EXPECT_EQ(Members(left), c.expected) << c.name;
        QVValueRelease(left);
        QVValueRelease(right);
    }

    QVSetRef set = MakeMutableSet({ 1, 40 });
    QVSetRef one = MakeSet({ 1 });
    ASSERT_TRUE(QVSetIntersect(set, one));
    EXPECT_EQ(Describe(set), "{1}");
    QVSetRef copy;
    ASSERT_TRUE(QVSetCopy(set, &copy));
    EXPECT_TRUE(QVSetIsEqualTo(copy, one)); // the intersection kept one limb
    QVValueRelease(copy);
    QVValueRelease(one);
    QVValueRelease(set);
}

TEST(QVSet, QueriesTreatMissingLimbsAsZero)
{
    QVSetRef big = MakeSet({ 1, 2, 70 });
    QVSetRef small = MakeSet({ 2 });
    QVSetRef other = MakeSet({ 3, 71 });
    EXPECT_TRUE(QVSetContains(big, small));
    EXPECT_FALSE(QVSetContains(small, big));
    EXPECT_TRUE(QVSetContains(big, kQVEmptySet));
    EXPECT_TRUE(QVSetIntersects(big, small));
    // Both sets have bits in limbs 0 and 2, but not the same ones: 70 is bit 6 and 71 is bit 7 of
    // limb 2. Sharing a limb is not enough to intersect.
    EXPECT_FALSE(QVSetIntersects(big, other));
    EXPECT_FALSE(QVSetIsEmpty(small));
    QVValueRelease(big);
    QVValueRelease(small);
    QVValueRelease(other);
}

TEST(QVSet, ImmutableSetsRefuseChanges)
{
    QVSetRef set = MakeSet({ 1 });
    QVSetRef other = MakeSet({ 2 });
    // Index 5 would fit in the limb that already holds 1, so the refusal comes from the set being
    // immutable and not from a lack of room.
    EXPECT_FALSE(QVSetIncludeIndex(set, 5));
    EXPECT_FALSE(QVSetExcludeIndex(set, 1));
    EXPECT_FALSE(QVSetUnion(set, other));
    EXPECT_FALSE(QVSetDifference(set, other));
    EXPECT_FALSE(QVSetIntersect(set, other));
    // A refused change returns false without a pending error, unlike a failed allocation, so
    // callers can't take false alone as a sign that an error is waiting.
    EXPECT_FALSE(QVErrorIsPending());
    EXPECT_EQ(Members(set), (std::vector<uint32_t> { 1 }));
    QVValueRelease(set);
    QVValueRelease(other);
}

TEST(QVSet, CopiesShareOrCopyLimbs)
{
    QVSetRef set = MakeSet({ 4 });
    QVSetRef shared;
    ASSERT_TRUE(QVSetCopy(set, &shared));
    EXPECT_EQ(shared, set);
    QVSetRef mutable_copy;
    ASSERT_TRUE(QVSetMutableCopy(set, &mutable_copy));
    // Indices 4 and 5 fall in the same limb, so a limb shared with the immutable source would show
    // this change there too.
    ASSERT_TRUE(QVSetIncludeIndex(mutable_copy, 5));
    EXPECT_EQ(Members(set), (std::vector<uint32_t> { 4 }));
    QVSetRef frozen;
    ASSERT_TRUE(QVSetCopy(mutable_copy, &frozen));
    // Copying a set that is still mutable must give a separate object, or the inclusion of 6 below
    // would reach the frozen copy.
    EXPECT_NE(frozen, mutable_copy);
    ASSERT_TRUE(QVSetIncludeIndex(mutable_copy, 6));
    EXPECT_EQ(Members(frozen), (std::vector<uint32_t> { 4, 5 }));
    // The only holder changes the flag in place.
    QVSetRef in_place;
    // The reference to the mutable set passes to the result, which is the same object, so only the
    // result is released below.
    ASSERT_TRUE(QVSetCopyAndRelease(mutable_copy, &in_place));
    EXPECT_EQ(in_place, mutable_copy);
    EXPECT_FALSE(QVSetIsMutable(in_place));
    QVValueRelease(in_place);
    QVValueRelease(frozen);
    QVValueRelease(shared);
    QVValueRelease(set);
}

TEST(QVSet, FailedInclusionLeavesTheSetUnchanged)
{
    ForEachAllocationFailure([](QVAllocationFailure& failure) {
        QVSetRef set = MakeMutableSet({ 3 });
        failure.Arm();
        // Index 1000 is in limb 31, so the set must grow from one limb to 32. That makes the
        // inclusion allocate, and a failure there must keep the old limb and its member 3.
        bool included = QVSetIncludeIndex(set, 1000);
        bool failed = failure.Disarm();
        if (failed) {
            ExpectFailedWithPendingError(included);
            EXPECT_EQ(Members(set), (std::vector<uint32_t> { 3 }));
        }
        QVValueRelease(set);
        return failed;
    });
}
