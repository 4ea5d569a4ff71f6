// Typed lists and dictionaries: cells, ownership of what they hold, growth,
// keys and the memory hooks.
#include "QVBrowser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Takes ownership of a string the library handed out: copies it, then frees it. Null reads as
// "<null>", which keeps it apart from an empty string, and is passed on to the free function as
// well.
std::string Take(char* text)
{
    std::string out = text != nullptr ? text : "<null>";
    QVBrowserStringFree(text);
    return out;
}

// Three cells have the indexes 0 to 2, so 3 is the first one refused. Failed reads must leave the
// caller's variable alone, which the marks -1 and 7 show.
TEST(BrowserList, FreshCellsAreNoneAndIndexesAreChecked)
{
    QVBrowserListRef list = nullptr;
    ASSERT_TRUE(QVBrowserListCreate(&list, 3));
    uint32_t size = 0;
    ASSERT_TRUE(QVBrowserListGetSize(list, &size));
    EXPECT_EQ(size, 3u);
    for (uint32_t index = 0; index < 3; ++index) {
        QVBrowserValueType type = -1;
        ASSERT_TRUE(QVBrowserListGetType(list, index, &type));
        EXPECT_EQ(type, kQVBrowserValueTypeNone);
    }
    QVBrowserValueType type = -1;
    EXPECT_FALSE(QVBrowserListGetType(list, 3, &type));
    EXPECT_EQ(type, -1);
    EXPECT_FALSE(QVBrowserListSetInteger(list, 3, 1));
    int32_t integer = 7;
    EXPECT_FALSE(QVBrowserListGetInteger(list, 0, &integer)) << "a None cell is no integer";
    EXPECT_EQ(integer, 7);
    QVBrowserListRelease(list);
}

// Cell number n holds the type in row n of the expected table, and every getter is tried on every
// cell. Just the matching getter may succeed: the integer -5, for one, must not be readable as a
// double.
TEST(BrowserList, EachTypeReadsBackOnlyAsItself)
{
    QVBrowserListRef list = nullptr, inner = nullptr;
    QVBrowserDictionaryRef dictionary = nullptr;
    // The list starts with no cells, so the six appends below also exercise its growth.
    ASSERT_TRUE(QVBrowserListCreate(&list, 0));
    ASSERT_TRUE(QVBrowserListCreate(&inner, 1));
    ASSERT_TRUE(QVBrowserDictionaryCreate(&dictionary, 0));
    ASSERT_TRUE(QVBrowserListAppendBoolean(list, true));
    ASSERT_TRUE(QVBrowserListAppendInteger(list, -5));
    ASSERT_TRUE(QVBrowserListAppendDouble(list, 2.5));
    // The two escaped bytes are one accented letter in UTF-8. The text has to come back byte for
    // byte.
    ASSERT_TRUE(QVBrowserListAppendUTF8String(list, "h\xC3\xA9"));
    ASSERT_TRUE(QVBrowserListAppendList(list, inner));
    ASSERT_TRUE(QVBrowserListAppendDictionary(list, dictionary));
    const QVBrowserValueType expected[] = { kQVBrowserValueTypeBoolean, kQVBrowserValueTypeInteger,
        kQVBrowserValueTypeDouble, kQVBrowserValueTypeUTF8String, kQVBrowserValueTypeList,
        kQVBrowserValueTypeDictionary };
    for (uint32_t index = 0; index < 6; ++index) {
        QVBrowserValueType type;
        ASSERT_TRUE(QVBrowserListGetType(list, index, &type));
        EXPECT_EQ(type, expected[index]) << index;
        // These may stay unset because the loop looks at return values alone. The string pointer
        // is different: it is freed in each round, also after a failed read, so it must start as
        // null.
        bool b;
        int32_t i;
        double d;
        char* s = nullptr;
        QVBrowserListRef l;
        QVBrowserDictionaryRef m;
        EXPECT_EQ(QVBrowserListGetBoolean(list, index, &b), index == 0);
        EXPECT_EQ(QVBrowserListGetInteger(list, index, &i), index == 1);
        EXPECT_EQ(QVBrowserListGetDouble(list, index, &d), index == 2);
        EXPECT_EQ(QVBrowserListGetUTF8String(list, index, &s), index == 3);
        QVBrowserStringFree(s);
        EXPECT_EQ(QVBrowserListGetList(list, index, &l), index == 4);
        EXPECT_EQ(QVBrowserListGetDictionary(list, index, &m), index == 5);
    }
    // The second reading checks the values themselves, now that the loop has shown which getter
    // fits which cell.
    bool b = false;
    int32_t i = 0;
    double d = 0;
    char* s = nullptr;
    QVBrowserListRef l = nullptr;
    QVBrowserListGetBoolean(list, 0, &b);
    QVBrowserListGetInteger(list, 1, &i);
    QVBrowserListGetDouble(list, 2, &d);
    QVBrowserListGetUTF8String(list, 3, &s);
    QVBrowserListGetList(list, 4, &l);
    EXPECT_TRUE(b);
    EXPECT_EQ(i, -5);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(Take(s), "h\xC3\xA9");
    EXPECT_EQ(l, inner) << "a nested list comes back borrowed";
    // These give up the test's own references. The outer list has its own on both and drops them
    // when it is released; the pointer read back from it was borrowed, so it gets no release.
    QVBrowserListRelease(inner);
    QVBrowserDictionaryRelease(dictionary);
    QVBrowserListRelease(list);
}

// Counts what the hooks hand out, to show that what a list holds goes when
// the list does.
int g_live_blocks = 0;
// Makes a single request fail: the allocate or reallocate hook that sees the flag clears it, so
// the request after that succeeds again.
bool g_fail_next_allocation = false;

// Success is the return value and the block comes out through the pointer, which is left unwritten
// on a forced failure. A size of zero asks for one byte, since malloc may answer zero with null.
bool CountingAllocate(size_t size, void** r_block)
{
    if (g_fail_next_allocation) {
        g_fail_next_allocation = false;
        return false;
    }
    *r_block = std::malloc(size == 0 ? 1 : size);
    ++g_live_blocks;
    return true;
}

// A null block makes this a first allocation, which is counted; resizing an existing block leaves
// the count as it is. A forced failure returns before realloc is called, so the old block stays
// valid for its owner.
bool CountingReallocate(void* block, size_t size, void** r_block)
{
    if (g_fail_next_allocation) {
        g_fail_next_allocation = false;
        return false;
    }
    if (block == nullptr)
        ++g_live_blocks;
    *r_block = std::realloc(block, size == 0 ? 1 : size);
    return true;
}

// Counts down for whatever it is given, null included, so the balance holds only if each call
// matches a block that was handed out.
void CountingDeallocate(void* block)
{
    --g_live_blocks;
    std::free(block);
}

// Installs the counting hooks for one test at a time. Everything made under them must be released
// before the test ends, so that blocks are freed by the hooks that allocated them.
class BrowserListHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_live_blocks = 0;
        g_fail_next_allocation = false;
        QVBrowserLibrarySetAllocator(CountingAllocate);
        QVBrowserLibrarySetReallocator(CountingReallocate);
        QVBrowserLibrarySetDeallocator(CountingDeallocate);
    }
    void TearDown() override
    {
        QVBrowserLibrarySetAllocator(nullptr);
        QVBrowserLibrarySetReallocator(nullptr);
        QVBrowserLibrarySetDeallocator(nullptr);
    }
};

TEST_F(BrowserListHooks, StoringOverAListReleasesItAndChangesTheType)
{
    QVBrowserListRef outer = nullptr, inner = nullptr;
    ASSERT_TRUE(QVBrowserListCreate(&outer, 1));
    ASSERT_TRUE(QVBrowserListCreate(&inner, 2));
    ASSERT_TRUE(QVBrowserListSetList(outer, 0, inner));
    QVBrowserListRelease(inner); // the outer list's reference keeps it
    // Taken after the test has dropped its own reference, so the inner list now lives through the
    // outer one alone and the drop measured below comes from the store.
    int with_inner = g_live_blocks;
    ASSERT_TRUE(QVBrowserListSetUTF8String(outer, 0, "text"));
    EXPECT_EQ(g_live_blocks, with_inner - 1) << "the inner list's cells were freed";
    QVBrowserListRef back = nullptr;
    EXPECT_FALSE(QVBrowserListGetList(outer, 0, &back));
    QVBrowserListRelease(outer);
    EXPECT_EQ(g_live_blocks, 0);
}

// The second append has to ask a hook for memory, or the flag would not take effect and the append
// would succeed. Both failed appends must leave the size at 1.
TEST_F(BrowserListHooks, AFailedGrowthLeavesTheListAsItWas)
{
    QVBrowserListRef list = nullptr;
    ASSERT_TRUE(QVBrowserListCreate(&list, 0));
    ASSERT_TRUE(QVBrowserListAppendInteger(list, 1));
    g_fail_next_allocation = true;
    EXPECT_FALSE(QVBrowserListAppendInteger(list, 2));
    uint32_t size = 0;
    QVBrowserListGetSize(list, &size);
    EXPECT_EQ(size, 1u);
    // A string that cannot be stored gives its cell back.
    EXPECT_FALSE(QVBrowserListAppendUTF8String(list, nullptr));
    QVBrowserListGetSize(list, &size);
    EXPECT_EQ(size, 1u);
    ASSERT_TRUE(QVBrowserListAppendInteger(list, 3));
    // The 3 has to be at index 1, directly after the first integer; a cell left behind by either
    // failed append would have pushed it further.
    int32_t value = 0;
    ASSERT_TRUE(QVBrowserListGetInteger(list, 1, &value));
    EXPECT_EQ(value, 3);
    QVBrowserListRelease(list);
    EXPECT_EQ(g_live_blocks, 0);
}

// Room for one key and three keys stored means the dictionary has to grow. The same list goes in
// under each key, so three references must be dropped before its cells are freed and the count
// returns to zero.
TEST_F(BrowserListHooks, ADictionaryFreesItsKeysAndCells)
{
    QVBrowserDictionaryRef dictionary = nullptr;
    QVBrowserListRef list = nullptr;
    ASSERT_TRUE(QVBrowserDictionaryCreate(&dictionary, 1));
    ASSERT_TRUE(QVBrowserListCreate(&list, 4));
    for (const char* key : { "one", "two", "three" })
        ASSERT_TRUE(QVBrowserDictionarySetList(dictionary, key, list));
    QVBrowserListRelease(list);
    QVBrowserDictionaryRelease(dictionary);
    EXPECT_EQ(g_live_blocks, 0);
}

// A lookup tries the exact spelling first and then the first key that matches without regard to
// case. With "Key" and "key" stored, "key" finds the double, while "kEY" matches neither exactly
// and gets "Key", which was inserted first.
TEST(BrowserDictionary, KeysAreExactAndLookupsFallBackToTheFirstCaselessOne)
{
    QVBrowserDictionaryRef dictionary = nullptr;
    ASSERT_TRUE(QVBrowserDictionaryCreate(&dictionary, 0));
    ASSERT_TRUE(QVBrowserDictionarySetInteger(dictionary, "Key", 1));
    int32_t integer = 0;
    ASSERT_TRUE(QVBrowserDictionaryGetInteger(dictionary, "KEY", &integer));
    EXPECT_EQ(integer, 1);
    // Another spelling is another key; each reads back its own value.
    ASSERT_TRUE(QVBrowserDictionarySetDouble(dictionary, "key", 2.5));
    uint32_t count = 0;
    ASSERT_TRUE(QVBrowserDictionaryGetKeyCount(dictionary, &count));
    EXPECT_EQ(count, 2u);
    QVBrowserValueType type;
    ASSERT_TRUE(QVBrowserDictionaryGetType(dictionary, "key", &type));
    EXPECT_EQ(type, kQVBrowserValueTypeDouble);
    ASSERT_TRUE(QVBrowserDictionaryGetType(dictionary, "Key", &type));
    EXPECT_EQ(type, kQVBrowserValueTypeInteger);
    ASSERT_TRUE(QVBrowserDictionaryGetType(dictionary, "kEY", &type));
    EXPECT_EQ(type, kQVBrowserValueTypeInteger) << "the first caseless key in insertion order";
    // Setting an exact key again replaces its value in place.
    ASSERT_TRUE(QVBrowserDictionarySetUTF8String(dictionary, "Key", "v"));
    ASSERT_TRUE(QVBrowserDictionaryGetKeyCount(dictionary, &count));
    EXPECT_EQ(count, 2u);
    // This array is borrowed from the dictionary and is not freed here, whereas the single key
    // read below is a copy that Take frees.
    const char* const* keys = nullptr;
    ASSERT_TRUE(QVBrowserDictionaryGetKeys(dictionary, &keys, &count));
    EXPECT_STREQ(keys[0], "Key");
    EXPECT_STREQ(keys[1], "key");
    char* key = nullptr;
    ASSERT_TRUE(QVBrowserDictionaryGetKey(dictionary, 1, &key));
    EXPECT_EQ(Take(key), "key");
    EXPECT_FALSE(QVBrowserDictionaryGetKey(dictionary, 2, &key));
    EXPECT_FALSE(QVBrowserDictionaryGetType(dictionary, "absent", &type));
    char* text = nullptr;
    // By now "Key" holds a string, yet the lookup fails: once the exact key is found, its wrong
    // type does not send the search on to the other spelling.
    EXPECT_FALSE(QVBrowserDictionaryGetUTF8String(dictionary, "key", &text)) << "a double";
    QVBrowserDictionaryRelease(dictionary);
}

// Functions with a result answer false or null and leave the caller's variable as it was, here 9.
// Releasing null does nothing, so callers may release a handle that was not created.
TEST(BrowserHandles, NullHandlesFailWithoutEffect)
{
    uint32_t size = 9;
    EXPECT_FALSE(QVBrowserListGetSize(nullptr, &size));
    EXPECT_EQ(size, 9u);
    EXPECT_FALSE(QVBrowserListAppendInteger(nullptr, 1));
    EXPECT_FALSE(QVBrowserDictionarySetInteger(nullptr, "k", 1));
    EXPECT_EQ(QVBrowserListRetain(nullptr), nullptr);
    QVBrowserListRelease(nullptr);
    QVBrowserDictionaryRelease(nullptr);
    EXPECT_FALSE(QVBrowserGoToURL(nullptr, "file:///"));
    EXPECT_FALSE(QVBrowserSetRequestHandler(nullptr, nullptr, nullptr));
    EXPECT_EQ(QVBrowserGetNativeLayer(nullptr), nullptr);
    EXPECT_FALSE(QVBrowserFactoryCreateBrowser(nullptr, nullptr, nullptr, nullptr));
}

} // namespace
