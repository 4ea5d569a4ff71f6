// Zero-terminated strings, the UTF codecs, character ranges and linked lists.

#include "QVCString.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Converts in two passes: a call with no buffer returns the size needed, a second one fills it.
// Sizes are in bytes on both sides, so the number of UTF-16 units is half the result. The two
// passes must agree on the size.
std::u16string Decode(const std::string& bytes)
{
    uint32_t size
        = QVUtilUtf8ToUtf16(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, 0);
    std::u16string units(size / 2, u'\0');
    uint32_t written = QVUtilUtf8ToUtf16(
        bytes.data(), static_cast<uint32_t>(bytes.size()), units.data(), size == 0 ? 0 : size);
    EXPECT_EQ(written, size);
    return units;
}

// The reverse of Decode, with the input length also in bytes: one euro sign is 2 bytes in and 3
// bytes out. The second pass is skipped when there is nothing to write.
std::string Encode(const std::u16string& units)
{
    uint32_t size
        = QVUtilUtf16ToUtf8(units.data(), static_cast<uint32_t>(units.size() * 2), nullptr, 0);
    std::string bytes(size, '\0');
    if (size != 0) {
        EXPECT_EQ(QVUtilUtf16ToUtf8(
                      units.data(), static_cast<uint32_t>(units.size() * 2), bytes.data(), size),
            size);
    }
    return bytes;
}

// Copies the pieces and then frees the array, so the caller must not use it afterwards. That lets
// the split test pass the same two variables to one call after another.
std::vector<std::string> Pieces(char** array, uint32_t count)
{
    std::vector<std::string> pieces;
    for (uint32_t index = 0; index < count; index++)
        pieces.push_back(array[index]);
    QVUtilCStringArrayFree(array, count);
    return pieces;
}

} // namespace

TEST(QVCString, LenientUtf8Decoding)
{
    // A continuation byte with no lead byte is dropped and decoding goes on after it; a sequence
    // cut off at the end, as in the third case, yields nothing at all.
    EXPECT_EQ(Decode("\x41\x80\x42"), u"AB");
    EXPECT_EQ(Decode("\xF0\x9F\x98\x80"), u"\xD83D\xDE00");
    EXPECT_EQ(Decode("\xE2\x82"), u"");
    EXPECT_EQ(Decode("\xC3\xA9t\xE2\x82\xAC"), u"\u00E9t\u20AC");
    // Half of a surrogate pair on its own is not rejected but encoded as three bytes, while a
    // complete pair becomes one four-byte sequence.
    EXPECT_EQ(Encode(u"\xD800"), "\xED\xA0\x80");
    EXPECT_EQ(Encode(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Encode(u"\u00E9"), "\xC3\xA9");
    // A full buffer stops before a pair that would not fit.
    char16_t units[3] = {};
    // Four bytes hold two units. The letter takes one and the pair would need two more, so the
    // result is 2 bytes and the pair is not split.
    EXPECT_EQ(QVUtilUtf8ToUtf16("a\xF0\x9F\x98\x80", 5, units, 4), 2u);
    char bytes[3] = {};
    // The same rule in the other direction: the letter takes one byte, the euro sign needs three,
    // and only two of the three are left.
    EXPECT_EQ(QVUtilUtf16ToUtf8(u"a\u20AC", 4, bytes, 3), 1u);
}

TEST(QVCString, CStringConversions)
{
    QVChar* wide = nullptr;
    ASSERT_TRUE(QVUtilUtf8ToWideCString("h\xC3\xA9", wide));
    EXPECT_EQ(std::u16string(wide), u"h\u00E9");
    char* utf8 = nullptr;
    ASSERT_TRUE(QVUtilWideCStringToUtf8(wide, utf8));
    EXPECT_STREQ(utf8, "h\xC3\xA9");
    QVMemoryDeleteArray(wide);
    QVMemoryDeleteArray(utf8);
    // Null input is reported as a failure here, unlike in QVUtilCStringDuplicate, which accepts
    // it.
    EXPECT_FALSE(QVUtilWideCStringToUtf8(nullptr, utf8));

    char* native = nullptr;
    ASSERT_TRUE(QVUtilUtf8ToNativeCString("\xE2\x82\xAC\xE4\xB8\x80", native));
    // The euro sign has a native byte, 0x80. The second character has none and becomes a question
    // mark, and the way back to UTF-8 cannot recover it.
    EXPECT_STREQ(native, "\x80?");
    ASSERT_TRUE(QVUtilNativeToUtf8CString(native, utf8));
    EXPECT_STREQ(utf8, "\xE2\x82\xAC?");
    QVMemoryDeleteArray(native);
    QVMemoryDeleteArray(utf8);
}

TEST(QVCString, ComparisonsAndSearches)
{
    EXPECT_TRUE(QVUtilCStringEndsWithCaseless("REPORT.TXT", ".txt"));
    EXPECT_FALSE(QVUtilCStringEndsWith("REPORT.TXT", ".txt"));
    EXPECT_FALSE(QVUtilCStringBeginsWith("ab", "abc"));
    EXPECT_TRUE(QVUtilCStringBeginsWithCaseless("ABC", "ab"));
    EXPECT_TRUE(QVUtilCStringIsEqualFirstNCaseless("ABx", "aby", 2));
    // The count may exceed both strings: the comparison stops at their terminators, so five
    // characters of "ab" are still equal.
    EXPECT_TRUE(QVUtilCStringIsEqualFirstN("ab", "ab", 5));
    EXPECT_FALSE(QVUtilCStringIsDigits("12a"));
    // An empty string counts as all digits because no character breaks the rule, but null does
    // not, so a caller that needs a number must check for empty itself.
    EXPECT_TRUE(QVUtilCStringIsDigits(""));
    EXPECT_FALSE(QVUtilCStringIsDigits(nullptr));
    EXPECT_TRUE(QVUtilCStringIsEmpty(nullptr));
    EXPECT_EQ(QVUtilCStringLength(nullptr), 0u);
    // Only A to Z fold.
    EXPECT_NE(QVUtilCStringCompareCaseless("\xC9", "\xE9"), 0);
    EXPECT_EQ(QVUtilCStringCompareCaseless("HeLLo", "hello"), 0);
    // The order is that of the folded letters. Unfolded, 'a' is 97 and 'B' is 66, and the result
    // would be the opposite.
    EXPECT_LT(QVUtilCStringCompareCaseless("a", "B"), 0);
    // In the null-safe forms null equals null and nothing else, not even the empty string, as the
    // last of these lines shows.
    EXPECT_TRUE(QVUtilCStringIsEqualCaselessNullSafe(nullptr, nullptr));
    EXPECT_FALSE(QVUtilCStringIsEqualNullSafe("a", nullptr));
    EXPECT_TRUE(QVUtilCStringIsEqualPrefix(nullptr, nullptr, 3));
    EXPECT_FALSE(QVUtilStringIsEqualNullSafe(nullptr, kQVEmptyString));

    uint32_t offset = 0;
    EXPECT_TRUE(QVUtilCStringLastIndexOf("aXbXc", "X", offset));
    EXPECT_EQ(offset, 3u);
    // Matches may overlap: the last "aa" in "aaaa" starts at 2, although another one starts at 1.
    EXPECT_TRUE(QVUtilCStringLastIndexOf("aaaa", "aa", offset));
    EXPECT_EQ(offset, 2u);
    EXPECT_TRUE(QVUtilCStringFirstIndexOf("aXbXc", "bX", offset));
    EXPECT_EQ(offset, 2u);
    EXPECT_FALSE(QVUtilCStringFirstIndexOfChar(nullptr, 'a', offset));
    EXPECT_TRUE(QVUtilCStringLastIndexOfChar("a/b/c", '/', offset));
    EXPECT_EQ(offset, 3u);
}

TEST(QVCString, BuildingStrings)
{
    char* string = nullptr;
    ASSERT_TRUE(QVUtilCStringFormat(string, "%d-%s", 7, "x"));
    EXPECT_STREQ(string, "7-x");
    // The string is passed by reference because appending may move it to a new block; a pointer
    // saved before the call must not be used afterwards.
    ASSERT_TRUE(QVUtilCStringAppend(string, "yz"));
    ASSERT_TRUE(QVUtilCStringAppendFormat(string, "%03u", 5u));
    EXPECT_STREQ(string, "7-xyz005");
    QVUtilCStringFree(string);
    string = nullptr;
    // Appending null to null succeeds and leaves an allocated empty string, which has to be freed
    // like any other.
    ASSERT_TRUE(QVUtilCStringAppend(string, nullptr));
    EXPECT_STREQ(string, "");
    QVUtilCStringFree(string);

    char* copy = nullptr;
    // Duplicating null succeeds and gives null, so success does not promise a string.
    ASSERT_TRUE(QVUtilCStringDuplicate(nullptr, copy));
    EXPECT_EQ(copy, nullptr);
    ASSERT_TRUE(QVUtilCStringDuplicateChars("abc", 2, copy));
    EXPECT_STREQ(copy, "ab");
    QVUtilCStringFree(copy);
    char* clone = QVUtilCStringClone("clone");
    EXPECT_STREQ(clone, "clone");
    // Each way of allocating has its own release: the clone goes back with delete[], the copied
    // bytes below with free, and the built strings above with QVUtilCStringFree. They must not be
    // mixed.
    delete[] clone;
    void* bytes = QVUtilMemoryDuplicate("xyz", 3);
    EXPECT_EQ(memcmp(bytes, "xyz", 3), 0);
    free(bytes);
}

TEST(QVCString, SplitJoinAndArguments)
{
    char** array = nullptr;
    uint32_t count = 0;
    // Separators divide and do not end pieces, so n of them give n + 1 pieces: two commas give
    // three empty ones, and an empty string gives one. Null succeeds with none.
    ASSERT_TRUE(QVUtilCStringSplit(",,", ',', array, count));
    EXPECT_EQ(Pieces(array, count), (std::vector<std::string> { "", "", "" }));
    ASSERT_TRUE(QVUtilCStringSplit("a,", ',', array, count));
    EXPECT_EQ(Pieces(array, count), (std::vector<std::string> { "a", "" }));
    ASSERT_TRUE(QVUtilCStringSplit("", ',', array, count));
    EXPECT_EQ(Pieces(array, count), (std::vector<std::string> { "" }));
    ASSERT_TRUE(QVUtilCStringSplit(nullptr, ',', array, count));
    EXPECT_EQ(count, 0u);

    // Runs of spaces separate arguments, and a quoted part keeps both its spaces and its quotes. A
    // quote left open runs to the end of the text.
    ASSERT_TRUE(QVUtilCStringSplitArguments("  a \"b c\" d", array, count));
    EXPECT_EQ(Pieces(array, count), (std::vector<std::string> { "a", "\"b c\"", "d" }));
    ASSERT_TRUE(QVUtilCStringSplitArguments("x \"open", array, count));
    EXPECT_EQ(Pieces(array, count), (std::vector<std::string> { "x", "\"open" }));

    // A null entry is joined as an empty piece, so its separator stays and the result still has
    // three fields.
    char* parts[] = { const_cast<char*>("a"), nullptr, const_cast<char*>("c") };
    char* joined = nullptr;
    ASSERT_TRUE(QVUtilCStringJoin(parts, 3, ';', joined));
    EXPECT_STREQ(joined, "a;;c");
    QVMemoryDeleteArray(joined);
}

TEST(QVCString, CharRanges)
{
    QVCharRange range("key=value");
    QVCharRange head, rest;
    // The separator belongs to neither half. When it is not found, the head is the whole range and
    // the rest is empty.
    range.SplitAtChar('=', head, rest);
    EXPECT_EQ(std::string(head.chars, head.length), "key");
    EXPECT_EQ(std::string(rest.chars, rest.length), "value");
    range.SplitAtChar('#', head, rest);
    EXPECT_EQ(head.length, range.length);
    EXPECT_EQ(rest.length, 0u);
    EXPECT_TRUE(QVCharRange("ABC").IsEqualCaseless(QVCharRange("abc")));
    EXPECT_TRUE(QVCharRange("ABC").IsNotEqualCaseless(QVCharRange("abd")));
    EXPECT_FALSE(QVCharRange("ab").IsEqual(QVCharRange("abc")));
    EXPECT_EQ(QVCharRange(nullptr).length, 0u);

    const char* pointer = "abc";
    uint32_t length = 3;
    // A miss leaves pointer and length as they were; a hit moves the pointer to the character and
    // shortens the length to match, here from 3 to 2.
    EXPECT_FALSE(QVCharRangeSkipToChar(pointer, length, 'z', false));
    EXPECT_EQ(length, 3u);
    EXPECT_TRUE(QVCharRangeSkipToChar(pointer, length, 'b', false));
    EXPECT_EQ(*pointer, 'b');
    EXPECT_EQ(length, 2u);
    const char16_t wide[] = u"xyz";
    const char* wide_pointer = reinterpret_cast<const char*>(wide);
    // The length is in bytes for wide text as well: three units are 6, and stopping at the third
    // leaves 2.
    uint32_t wide_length = 6;
    EXPECT_TRUE(QVCharRangeSkipToChar(wide_pointer, wide_length, u'z', true));
    EXPECT_EQ(wide_length, 2u);

    QVStringRef string = nullptr;
    ASSERT_TRUE(QVCharRangeCreateString(QVCharRange("Text"), string));
    EXPECT_TRUE(QVCharRangeIsEqualToString(QVCharRange("TEXT"), string, 2));
    QVValueRelease(string);

    QVListRef list = nullptr;
    QVListCreateMutable(',', &list);
    QVUtilListAppendInteger(list, -3);
    // The value is above the largest signed 32-bit integer, 2147483647, so it comes out right only
    // if it is formatted as unsigned.
    QVUtilListAppendUnsigned(list, 4000000000u);
    QVUtilListAppendCharRange(list, QVCharRange("r"));
    QVStringRef text = nullptr;
    // The list is consumed by this call, so the text alone is left to release.
    ASSERT_TRUE(QVListCopyAsStringAndRelease(list, &text));
    EXPECT_TRUE(QVStringIsEqualToCString(text, "-3,4000000000,r", 0));
    QVValueRelease(text);
}

TEST(QVCString, LinkedLists)
{
    // The functions get bare pointers and link records through their first field, so next must
    // come first. The records stay on the stack: the list owns nothing.
    struct Record {
        Record* next;
        int id;
    } a { nullptr, 1 }, b { nullptr, 2 }, c { nullptr, 3 };
    void* list = nullptr;
    QVLinkedListAppend(&list, &a);
    QVLinkedListAppend(&list, &b);
    QVLinkedListPush(&list, &c);
    std::vector<int> ids;
    for (auto* record = static_cast<Record*>(list); record != nullptr; record = record->next)
        ids.push_back(record->id);
    EXPECT_EQ(ids, (std::vector<int> { 3, 1, 2 }));
    QVLinkedListRemove(&list, &a);
    // Removing a record that is no longer in the list does nothing, so the second call must leave
    // 3 and 2 in place.
    QVLinkedListRemove(&list, &a);
    EXPECT_EQ(static_cast<Record*>(QVLinkedListPop(&list))->id, 3);
    EXPECT_EQ(static_cast<Record*>(list)->id, 2);
    EXPECT_EQ(static_cast<Record*>(list)->next, nullptr);
}
