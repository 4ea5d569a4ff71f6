// Tests of names: uniquing, caseless classes and their keys, the name table's
// growth and shrinking, and allocation failure during creation.

#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVName.h"
#include "QVNameInternal.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Makes a name through a temporary string. The creating call consumes the string's reference, so
// the caller has just the name to release.
QVNameRef Name(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    QVNameRef name = nullptr;
    EXPECT_TRUE(QVNameCreateAndRelease(string, &name));
    return name;
}

// Reads the text through the name's own string, which is borrowed and therefore not released here.
std::string Text(QVNameRef name)
{
    QVStringRef string = QVNameGetString(name);
    std::string text;
    for (uint32_t i = 0; i < QVStringGetLength(string); ++i)
        text += char(QVStringGetNativeCharAtIndex(string, i));
    return text;
}

// Names that are distinct classes and live only while the vector does.
std::vector<QVNameRef> MakeClasses(const char* prefix, uint32_t count)
{
    std::vector<QVNameRef> names;
    // The running number makes the texts differ by more than case ("grow 0", "grow 1"), so each
    // name adds a class of its own to the table.
    for (uint32_t i = 0; i < count; ++i)
        names.push_back(Name((prefix + std::to_string(i)).c_str()));
    return names;
}

// Each name is found again, both exactly and by its caseless class.
void ExpectEveryNameFound(const std::vector<QVNameRef>& names)
{
    for (QVNameRef name : names) {
        QVNameRef again;
        // Creating an existing name gives one more reference to it, which is released again below;
        // the caseless lookup gives none. A failed assertion here leaves only this helper, not the
        // test that called it.
        ASSERT_TRUE(QVNameCreate(QVNameGetString(name), &again));
        EXPECT_EQ(again, name) << Text(name);
        QVValueRelease(again);
        EXPECT_EQ(QVNameLookupCaseless(QVNameGetString(name)), QVNameGetCaselessSearchKey(name));
    }
}

void ReleaseAll(std::vector<QVNameRef>& names)
{
    for (QVNameRef name : names)
        QVValueRelease(name);
    // The vector holds plain references, so it is emptied to keep a later use from reaching
    // released names.
    names.clear();
}

} // namespace

TEST(QVName, ExactStringsShareOneNameAndCaselessOnesShareAKey)
{
    // "Foo" has to be made first: the first member of a caseless class becomes its key, and the
    // checks below expect `foo` to be the key of "FOO".
    QVNameRef foo = Name("Foo");
    QVNameRef upper = Name("FOO");
    QVNameRef again = Name("Foo");

    EXPECT_EQ(again, foo);
    EXPECT_NE(upper, foo);
    EXPECT_EQ(QVNameGetCaselessSearchKey(foo), foo);
    EXPECT_EQ(QVNameGetCaselessSearchKey(upper), foo);
    EXPECT_TRUE(QVNameIsEqualToCaseless(foo, upper));
    EXPECT_FALSE(QVNameIsEqualTo(foo, upper, kQVStringCompareExact));
    EXPECT_TRUE(QVNameIsEqualTo(foo, upper, kQVStringCompareCaselessNormalized));
    EXPECT_TRUE(QVNameIsEqualTo(foo, upper, kQVStringCompareCaseless));
    // Normalized comparison without caseless still tells "Foo" from "FOO".
    EXPECT_FALSE(QVNameIsEqualTo(foo, upper, kQVStringCompareNormalized));
    EXPECT_TRUE(QVNameIsEqualTo(foo, foo, kQVStringCompareExact));
    EXPECT_EQ(Text(upper), "FOO");

    QVStringRef lower;
    ASSERT_TRUE(QVStringCreateWithCString("foo", &lower));
    // No name "foo" was ever created, yet its class is found and the key "Foo" comes back. The
    // result carries no reference, so only the string is released.
    EXPECT_EQ(QVNameLookupCaseless(lower), foo);
    QVValueRelease(lower);

    // Names are unique values: equality is identity and the hash is caseless.
    EXPECT_FALSE(QVValueIsEqualTo(foo, upper));
    EXPECT_TRUE(QVValueIsUnique(foo));
    EXPECT_EQ(QVValueHash(foo), QVValueHash(upper));
    QVStringRef description;
    ASSERT_TRUE(QVValueCopyDescription(upper, &description));
    EXPECT_TRUE(QVStringIsEqualTo(description, QVNameGetString(upper), kQVStringCompareExact));
    QVValueRelease(description);

    // `again` and `foo` are the same name held twice, so both references have to be given up.
    QVValueRelease(again);
    QVValueRelease(upper);
    QVValueRelease(foo);
}

TEST(QVName, KeyOutlivesTheOtherMembersOfItsClass)
{
    QVNameRef foo = Name("Keyed");
    QVNameRef upper = Name("KEYED");
    QVNameRef mixed = Name("kEyEd");
    // One reference is the test's own and the other two belong to "KEYED" and "kEyEd": 1 + 2 = 3.
    EXPECT_EQ(QVValueGetRetainCount(foo), 3u) << "each member holds its key";

    // This gives up only the test's reference. The two variants keep the key alive, so comparing
    // against `foo` and reading its text stay valid below.
    QVValueRelease(foo);
    EXPECT_EQ(QVNameGetCaselessSearchKey(upper), foo);
    EXPECT_EQ(Text(QVNameGetCaselessSearchKey(mixed)), "Keyed");

    // The key is still found and still exactly matched.
    QVNameRef back = Name("Keyed");
    // Asking for "Keyed" again must revive no second name: it adds a reference to the key that the
    // variants hold, given back at once.
    EXPECT_EQ(back, foo);
    QVValueRelease(back);

    // The count is taken while two variants are alive. Releasing "KEYED" leaves "kEyEd" holding
    // the key; releasing that one drops the key too, and exactly one class disappears.
    uint32_t classes = QVNameTableClassCount();
    QVValueRelease(upper);
    QVValueRelease(mixed);
    EXPECT_EQ(QVNameTableClassCount(), classes - 1) << "the last member takes the class away";

    QVStringRef string;
    ASSERT_TRUE(QVStringCreateWithCString("keyed", &string));
    EXPECT_EQ(QVNameLookupCaseless(string), nullptr);
    QVValueRelease(string);
}

TEST(QVName, ConstantsAndCreationForms)
{
    EXPECT_TRUE(QVNameIsEmpty(kQVEmptyName));
    EXPECT_EQ(Text(kQVTrueName), "true");
    EXPECT_EQ(Text(kQVFalseName), "false");

    QVNameRef empty;
    ASSERT_TRUE(QVNameCreate(kQVEmptyString, &empty));
    EXPECT_EQ(empty, kQVEmptyName);
    QVValueRelease(empty);
    // A null pointer is accepted with a length of 0 and leads to the same constant as the empty
    // string. Both forms give a reference that has to be released.
    ASSERT_TRUE(QVNameCreateWithNativeChars(nullptr, 0, &empty));
    EXPECT_EQ(empty, kQVEmptyName);
    QVValueRelease(empty);

    QVNameRef upper_true = Name("TRUE");
    // The constant "true" exists before "TRUE" is made, so it is the key and the new name merely
    // joins its class.
    EXPECT_EQ(QVNameGetCaselessSearchKey(upper_true), kQVTrueName);
    QVValueRelease(upper_true);

    const QVChar units[] = { u'A', u'\u00e9', u'\u4e2d' };
    QVNameRef wide;
    ASSERT_TRUE(QVNameCreateWithChars(units, 3, &wide));
    // The case differs in opposite directions, "A" against "a" but é against É, so folding has to
    // work on both texts and beyond ASCII. The last character has no case and must match as it is.
    const QVChar folded[] = { u'a', u'\u00c9', u'\u4e2d' };
    QVNameRef other;
    ASSERT_TRUE(QVNameCreateWithChars(folded, 3, &other));
    EXPECT_NE(wide, other);
    EXPECT_TRUE(QVNameIsEqualToCaseless(wide, other));
    QVValueRelease(other);
    QVValueRelease(wide);

    const QVNativeChar bytes[] = { 'a', 'b', 'c' };
    QVNameRef abc;
    ASSERT_TRUE(QVNameCreateWithNativeChars(bytes, 3, &abc));
    // The macro arrives at the name already made from bytes, and gives the same one on each use.
    // Its result is not released here, while `abc` is.
    EXPECT_EQ(QVNAME("abc"), abc);
    EXPECT_EQ(QVNAME("abc"), QVNAME("abc"));
    QVValueRelease(abc);
}

// A name looked up from native bytes is found without a string being made
// first: it must be the very name that a string of those bytes finds, whichever
// form made it, join the caseless class of its variants, and tell apart texts
// that differ only in case, length or a byte above ASCII.
TEST(QVName, NativeBytesFindTheNameTheirStringFinds)
{
    // The list mixes case variants, a trailing space, a leading zero and two bytes above ASCII.
    // The last text needs its length of 8 spelled out, since the constructor would otherwise stop
    // at the embedded zero.
    const std::vector<std::string> texts = { "k", "Key", "key", "KEY", "key ", "12", "012",
        "caf\xE9", "CAF\xC9", std::string("nul\0byte", 8) };
    auto from_bytes = [](const std::string& text) {
        QVNameRef name = nullptr;
        EXPECT_TRUE(QVNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &name));
        return name;
    };
    auto from_string = [](const std::string& text) {
        QVStringRef string = nullptr;
        EXPECT_TRUE(QVStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string));
        QVNameRef name = nullptr;
        EXPECT_TRUE(QVNameCreateAndRelease(string, &name));
        return name;
    };
    // Whichever form comes first inserts the name and the other one has to find it, so both orders
    // are run. The names are released at the end of a pass, which makes the next pass insert them
    // afresh.
    for (bool bytes_first : { true, false }) {
        SCOPED_TRACE(bytes_first ? "bytes first" : "string first");
        std::vector<QVNameRef> first;
        for (const std::string& text : texts)
            first.push_back(bytes_first ? from_bytes(text) : from_string(text));
        for (size_t i = 0; i < texts.size(); ++i) {
            QVNameRef again = bytes_first ? from_string(texts[i]) : from_bytes(texts[i]);
            EXPECT_EQ(again, first[i]) << i;
            // Comparing with all earlier entries checks every pair once, so no two texts may end
            // up as one name, not even those of one caseless class.
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(first[j], first[i]) << j << " " << i;
            QVValueRelease(again);
        }
        // "Key", "key" and "KEY" are one caseless class, as are the two cafés.
        EXPECT_TRUE(QVNameIsEqualToCaseless(first[1], first[3]));
        EXPECT_TRUE(QVNameIsEqualToCaseless(first[7], first[8]));
        // "key" and "key " differ in length only, and a caseless comparison must not ignore the
        // space.
        EXPECT_FALSE(QVNameIsEqualToCaseless(first[2], first[4]));
        for (QVNameRef name : first)
            QVValueRelease(name);
    }
}

// A name made from few ASCII bytes, or from a native string of them, keeps
// them itself and makes its string only when asked for it; either way it is
// the same name to every lookup.
TEST(QVName, ShortAsciiNamesGiveTheirTextAndStayFoundOnceTheStringIsMade)
{
    // The lengths are 1, 7, 11, 12 and 3. The last text holds a zero byte, so the text has to be
    // kept and compared by its length, not up to a terminator.
    const std::vector<std::string> texts = { "7", "1000000", "elevenbytes", "twelve bytes",
        std::string("a\0b", 3) };
    for (bool from_string : { false, true })
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        SCOPED_TRACE(from_string ? "made from a string" : "made from bytes");
        QVNameRef name = nullptr;
        if (from_string) {
            QVStringRef made = nullptr;
            ASSERT_TRUE(QVStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &made));
            // Plain creation leaves the caller's reference to the string alone, so it is released
            // separately.
            ASSERT_TRUE(QVNameCreate(made, &name));
            QVValueRelease(made);
        } else {
            ASSERT_TRUE(QVNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &name));
        }
        // The description is taken before QVNameGetString is called, so it is also checked on a
        // name whose string this test has not yet asked for.
        QVStringRef description = nullptr;
        ASSERT_TRUE(QVValueCopyDescription(name, &description));
        EXPECT_TRUE(QVStringIsEqualToNativeChars(
            description, text.data(), uint32_t(text.size()), kQVStringCompareExact));
        QVValueRelease(description);
        QVStringRef string = QVNameGetString(name);
        EXPECT_EQ(QVNameGetString(name), string) << "the string is made once";
        EXPECT_EQ(Text(name), text);
        // Now that the string exists, lookups by bytes and by string must still end at this name.
        // Each adds a reference, so three are released below.
        QVNameRef by_bytes = nullptr;
        ASSERT_TRUE(QVNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &by_bytes));
        EXPECT_EQ(by_bytes, name);
        QVNameRef by_string = nullptr;
        ASSERT_TRUE(QVNameCreate(string, &by_string));
        EXPECT_EQ(by_string, name);
        QVValueRelease(by_bytes);
        QVValueRelease(by_string);
        QVValueRelease(name);
    }
}

// Caseless classes hold across the two ways of keeping the text, whichever
// member comes first: the Kelvin sign folds to "k".
TEST(QVName, ShortAsciiNamesShareCaselessClassesWithStringNames)
{
    const QVChar kelvin[] = { 0x212A };
    for (bool bytes_first : { true, false }) {
        SCOPED_TRACE(bytes_first ? "bytes first" : "string first");
        QVNameRef ascii = nullptr;
        QVNameRef sign = nullptr;
        // Exactly one of the two conditional creations runs in a pass. With bytes first "K"
        // becomes the key of the class, otherwise the Kelvin sign does.
        if (bytes_first) {
            ASSERT_TRUE(QVNameCreateWithNativeChars("K", 1, &ascii));
        }
        ASSERT_TRUE(QVNameCreateWithChars(kelvin, 1, &sign));
        if (!bytes_first) {
            ASSERT_TRUE(QVNameCreateWithNativeChars("K", 1, &ascii));
        }
        EXPECT_NE(ascii, sign);
        EXPECT_TRUE(QVNameIsEqualToCaseless(ascii, sign));
        QVNameRef lower = nullptr;
        ASSERT_TRUE(QVNameCreateWithNativeChars("k", 1, &lower));
        EXPECT_TRUE(QVNameIsEqualToCaseless(lower, ascii));
        // The keys are compared with each other and not with a fixed name, because the key changes
        // with the order of creation.
        EXPECT_EQ(QVNameGetCaselessSearchKey(lower), QVNameGetCaselessSearchKey(sign));
        EXPECT_TRUE(QVNameIsEqualTo(lower, ascii, kQVStringCompareCaseless));
        EXPECT_FALSE(QVNameIsEqualTo(lower, ascii, kQVStringCompareExact));
        QVValueRelease(lower);
        QVValueRelease(sign);
        QVValueRelease(ascii);
    }
}

TEST(QVName, NameKeepsAnImmutableCopyOfAMutableString)
{
    QVStringRef mutable_string;
    ASSERT_TRUE(QVStringCreateMutable(0, &mutable_string));
    ASSERT_TRUE(QVStringAppendNativeChars(mutable_string, "Mutable", 7));
    QVNameRef name;
    ASSERT_TRUE(QVNameCreate(mutable_string, &name));
    // The source string changes after the name was made. If the name shared it, its text would no
    // longer match the place in the table where it was filed.
    ASSERT_TRUE(QVStringAppendNativeChars(mutable_string, "!", 1));
    EXPECT_EQ(Text(name), "Mutable");
    EXPECT_FALSE(QVStringIsMutable(QVNameGetString(name)));
    QVValueRelease(mutable_string);
    QVValueRelease(name);
}

TEST(QVName, TableDoublesWhenFullAndHalvesWhenSparse)
{
    // The checks depend on the table being at its smallest size, so names that an earlier test
    // failed to release could make this one fail at the start.
    ASSERT_EQ(QVNameTableBucketCount(), 1024u);
    uint32_t start = QVNameTableClassCount();
    ASSERT_LT(start, 1024u);

    // Fills the table to exactly one class per bucket; with 10 classes present at the start, 1014
    // are added. A full table does not grow yet, only the next class makes it double.
    std::vector<QVNameRef> names = MakeClasses("grow ", 1024 - start);
    EXPECT_EQ(QVNameTableClassCount(), 1024u);
    EXPECT_EQ(QVNameTableBucketCount(), 1024u);
    names.push_back(Name("the 1025th class"));
    EXPECT_EQ(QVNameTableBucketCount(), 2048u);
    // A second member of a class adds no class.
    names.push_back(Name("THE 1025TH CLASS"));
    EXPECT_EQ(QVNameTableClassCount(), 1025u);

    // Every name is still found after the move.
    ExpectEveryNameFound(names);

    // Fewer than 5/16 of 2048 classes (640) halves the array, never below 1024.
    while (QVNameTableClassCount() >= 640) {
        // Checked before every release, so the larger array must last down to 640 classes; the
        // release that leaves 639 halves it. The first release takes "THE 1025TH CLASS", which
        // changes no count because its key is still held.
        ASSERT_EQ(QVNameTableBucketCount(), 2048u) << QVNameTableClassCount();
        QVValueRelease(names.back());
        names.pop_back();
    }
    EXPECT_EQ(QVNameTableBucketCount(), 1024u);
    ExpectEveryNameFound(names);
    ReleaseAll(names);
    EXPECT_EQ(QVNameTableBucketCount(), 1024u);
    EXPECT_EQ(QVNameTableClassCount(), start);
}

TEST(QVName, GrowthThatCannotAllocateKeepsTheTableWorking)
{
    QVStringRef string;
    ASSERT_TRUE(QVStringCreateWithCString("one more", &string));
    QVErrorRef earlier;
    // This error is made pending before each attempt below, so that the test can tell whether the
    // table's failed growth disturbs an error the caller already had.
    ASSERT_TRUE(QVErrorCreateS(&earlier, kQVGenericErrorTypeInfo, "reason", string, nullptr));
    // A table an earlier test grew and halved keeps its larger block, and growth
    // within it allocates nothing: fill the table to its block's size so that the
    // next class must allocate.
    uint32_t start = QVNameTableClassCount();
    // The allocated size may exceed the buckets in use. After a growth to 2048 and a return to
    // 1024, for example, `full` is 2048 and the table has to be filled that far before growing
    // needs new memory.
    const uint32_t full = uint32_t(QVNameTableAllocatedBucketCount());
    std::vector<QVNameRef> names = MakeClasses("full ", full - start);
    ASSERT_EQ(QVNameTableBucketCount(), full);

    // The bucket array's growth is the last allocation of the creation, so the
    // first failure point at which the creation succeeds is the growth.
    QVNameRef extra = nullptr;
    bool created = false;
    bool failed = false;
    // Each pass lets a later allocation fail. While the creation itself needs that allocation it
    // returns false; the bound of 50 ends the loop if no pass succeeds.
    for (uint64_t nth = 1; !created && nth < 50; ++nth) {
        // Thrown anew each time, since a creation that fails replaces the pending error with its
        // own.
        QVErrorThrow(earlier);
        QVMemoryTestFailAllocation(nth);
        created = QVNameCreate(string, &extra);
        // This tells a creation that survived a failed allocation from one that met no failure at
        // all, and it is read before the hook is switched off.
        failed = QVMemoryTestAllocationFailed();
        QVMemoryTestFailAllocation(0);
        if (!created) {
            EXPECT_NE(QVErrorPeek(), earlier) << nth;
        }
    }
    QVValueRelease(string);
    ASSERT_TRUE(created);
    EXPECT_TRUE(failed) << "the growth was attempted";
    EXPECT_EQ(QVErrorPeek(), earlier) << "the failed growth is not the caller's error";
    // The table now holds one class more than it has buckets. That must cost nothing but longer
    // searches, so every name is looked up again below.
    EXPECT_EQ(QVNameTableBucketCount(), full);
    EXPECT_EQ(QVNameTableClassCount(), full + 1);
    names.push_back(extra);

    ExpectEveryNameFound(names);
    names.push_back(Name("and one more"));
    // Growth is tried again with the next new class, and with no failure injected the array
    // doubles.
    EXPECT_EQ(QVNameTableBucketCount(), 2 * full) << "the next class grows the table";
    ExpectEveryNameFound(names);
    ReleaseAll(names);
    QVErrorReset();
    QVValueRelease(earlier);
    EXPECT_EQ(QVNameTableBucketCount(), 1024u);
}

TEST(QVName, FailedCreationRaisesOutOfMemoryAndLeaksNothing)
{
    // Blocks that a first creation might allocate and keep are made here, before the live blocks
    // are counted.
    QVValueRelease(Name("warm up"));
    bool created = false;
    for (uint64_t nth = 1; !created && nth < 50; ++nth) {
        // Clears the error of the previous pass, so the pending error checked below comes from
        // this one.
        QVErrorReset();
        QVStringRef string;
        ASSERT_TRUE(QVStringCreateWithCString("fresh name", &string));
        // Counted after the string is made, because the string stays alive until the end of the
        // pass and must not look like a leak.
        int64_t live = QVMemoryTestLiveBlocks();
        uint32_t classes = QVNameTableClassCount();
        QVMemoryTestFailAllocation(nth);
        QVNameRef name = nullptr;
        created = QVNameCreate(string, &name);
        QVMemoryTestFailAllocation(0);
        if (created) {
            QVValueRelease(name);
        } else {
            EXPECT_EQ(name, nullptr);
            EXPECT_TRUE(QVErrorIsPending()) << nth;
            // The out-of-memory error is still pending here, so it must not add a live block
            // either.
            EXPECT_EQ(QVMemoryTestLiveBlocks(), live) << nth;
            EXPECT_EQ(QVNameTableClassCount(), classes) << nth;
            // The half-made name must not stay in the table, where a later lookup would find it.
            EXPECT_EQ(QVNameLookupCaseless(string), nullptr) << nth;
        }
        QVValueRelease(string);
    }
    EXPECT_TRUE(created);
    QVErrorReset();
}

TEST(QVName, AloneInItsCaselessClassUntilAVariantLives)
{
    QVNameRef upper = Name("Alone In Class");
    EXPECT_TRUE(QVNameIsAloneInCaselessClass(upper));
    QVNameRef lower = Name("alone in class");
    // Being alone is a state of the class, not of the key, so both members lose it as soon as the
    // variant exists.
    EXPECT_FALSE(QVNameIsAloneInCaselessClass(upper));
    EXPECT_FALSE(QVNameIsAloneInCaselessClass(lower));
    QVValueRelease(lower);
    EXPECT_TRUE(QVNameIsAloneInCaselessClass(upper)) << "the variant is gone";
    // Digits have no case, so no variant is made of this text and it is alone from the start.
    QVNameRef digits = Name("123456");
    EXPECT_TRUE(QVNameIsAloneInCaselessClass(digits));
    QVValueRelease(digits);
    QVValueRelease(upper);
}
