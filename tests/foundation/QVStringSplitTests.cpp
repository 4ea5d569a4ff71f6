// Tests of splitting, dividing and breaking strings, and of wildcard matching.

#include "QVStringSplit.h"

#include "QVArray.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace {

// Checks how text is cut into lists, arrays, halves and ranges, and how wildcard patterns match
// strings and raw bytes. Helpers turn results into standard strings, so the expected values can be
// written as literals and a failure prints text. Lists, arrays and halves that a call hands out
// are released by the test, while values fetched from an array are read before the array is
// released and are not released themselves. The wildcard tests run tables of subject, pattern and
// options, then long inputs that repeated backtracking could not finish.
std::string Text(QVValueRef value)
{
    QVStringRef string = static_cast<QVStringRef>(value);
    std::string text(QVStringGetLength(string), '\0');
    // Reads one byte per character, so this suits text within the native code page; other
    // characters would come back as '?'.
    QVStringGetNativeChars(string, 0, uint32_t(text.size()), text.data());
    return text;
}

// Runs one split from C strings and copies the parts out before the list that holds them is
// released.
std::vector<std::string> Split(const char* text, const char* delimiter)
{
    QVStringRef string;
    QVStringCreateWithCString(text, &string);
    QVStringRef separator;
    QVStringCreateWithCString(delimiter, &separator);
    QVProperListRef list = nullptr;
    EXPECT_TRUE(QVStringSplitByDelimiter(string, separator, kQVStringCompareExact, &list));
    std::vector<std::string> parts;
    for (uint32_t i = 0; i < QVProperListGetLength(list); ++i)
        parts.push_back(Text(QVProperListFetchElementAtIndex(list, i)));
    QVValueRelease(list);
    QVValueRelease(separator);
    QVValueRelease(string);
    return parts;
}

} // namespace

TEST(QVStringSplit, ByDelimiter)
{
    using List = std::vector<std::string>;
    // A delimiter at the very end adds no empty part, so this gives two parts and not three.
    // Leading and doubled delimiters do leave empty parts, as the next cases show.
    EXPECT_EQ(Split("a,b,", ","), (List { "a", "b" }));
    EXPECT_EQ(Split("a,,b", ","), (List { "a", "", "b" }));
    EXPECT_EQ(Split(",a", ","), (List { "", "a" }));
    EXPECT_EQ(Split("", ","), List {});
    // The delimiter is matched as a whole, so "::" cuts once and not twice.
    EXPECT_EQ(Split("a::b", "::"), (List { "a", "b" }));
    EXPECT_EQ(Split("abc", ""), List { "abc" });
}

TEST(QVStringSplit, IntoArrays)
{
    QVArrayRef array;
    // The second delimiter splits each chunk into key and value. Four chunks give three entries
    // because the later "x=3" replaces "x=1", and "k" without "=" gets an empty value.
    ASSERT_TRUE(QVStringSplit(QVSTR("x=1;y=2;x=3;k"), QVSTR(";"), QVSTR("="), kQVStringCompareExact, &array));
    EXPECT_EQ(QVArrayGetCount(array), 3u);
    QVValueRef value;
    ASSERT_TRUE(QVArrayFetchValue(array, true, QVNAME("x"), &value));
    EXPECT_EQ(Text(value), "3");
    ASSERT_TRUE(QVArrayFetchValue(array, true, QVNAME("y"), &value));
    EXPECT_EQ(Text(value), "2");
    ASSERT_TRUE(QVArrayFetchValue(array, true, QVNAME("k"), &value));
    EXPECT_EQ(Text(value), "");
    EXPECT_FALSE(QVArrayIsMutable(array));
    // The fetched values belong to the array, so they are read before this and not released on
    // their own.
    QVValueRelease(array);

    // Without a second delimiter the chunks are stored by number, counted from 1: "b", the second
    // chunk, is at index 2.
    ASSERT_TRUE(QVStringSplit(QVSTR("a,b"), QVSTR(","), nullptr, kQVStringCompareExact, &array));
    ASSERT_TRUE(QVArrayFetchValueAtIndex(array, 2, &value));
    EXPECT_EQ(Text(value), "b");
    QVValueRelease(array);

    ASSERT_TRUE(QVStringSplit(kQVEmptyString, QVSTR(","), nullptr, kQVStringCompareExact, &array));
    // The result is the shared empty array itself, and it is still released like any other result.
    EXPECT_EQ(array, kQVEmptyArray);
    QVValueRelease(array);
}

TEST(QVStringSplit, Divide)
{
    QVStringRef head, tail;
    // The dividing character goes into neither half.
    ASSERT_TRUE(QVStringDivideAtChar(QVSTR("name:value"), ':', kQVStringCompareExact, &head, &tail));
    EXPECT_EQ(Text(head), "name");
    EXPECT_EQ(Text(tail), "value");
    QVValueRelease(head);
    QVValueRelease(tail);
    // When the character does not occur, the whole text becomes the head and the tail is the empty
    // constant. Both halves are released all the same.
    ASSERT_TRUE(QVStringDivideAtChar(QVSTR("abc"), ':', kQVStringCompareExact, &head, &tail));
    EXPECT_EQ(Text(head), "abc");
    EXPECT_EQ(tail, kQVEmptyString);
    QVValueRelease(head);
    QVValueRelease(tail);
    // Dividing at an index drops the character there: index 2 of "abcde" removes 'c'.
    ASSERT_TRUE(QVStringDivideAtIndex(QVSTR("abcde"), 2, &head, &tail));
    EXPECT_EQ(Text(head), "ab");
    EXPECT_EQ(Text(tail), "de");
    QVValueRelease(head);
    QVValueRelease(tail);
    // Index 1 is the last character of "ab", so nothing is left for the tail.
    ASSERT_TRUE(QVStringDivideAtIndex(QVSTR("ab"), 1, &head, &tail));
    EXPECT_EQ(Text(tail), "");
    QVValueRelease(head);
    QVValueRelease(tail);
}

TEST(QVStringSplit, BreakIntoChunks)
{
    QVRange* ranges;
    uint32_t count;
    // The ranges are (0, 1) for "a" and (2, 2) for "bb"; as with a list, the final delimiter opens
    // no further chunk. The caller owns the array of ranges and frees it.
    ASSERT_TRUE(QVStringBreakIntoChunks(QVSTR("a,bb,"), ',', kQVStringCompareExact, &ranges, &count));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(ranges[0].offset, 0u);
    EXPECT_EQ(ranges[0].length, 1u);
    EXPECT_EQ(ranges[1].offset, 2u);
    EXPECT_EQ(ranges[1].length, 2u);
    QVMemoryDeleteArray(ranges);
    // Empty text still gives one range, of length 0, where splitting into an array gives no
    // entries.
    ASSERT_TRUE(QVStringBreakIntoChunks(kQVEmptyString, ',', kQVStringCompareExact, &ranges, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(ranges[0].length, 0u);
    QVMemoryDeleteArray(ranges);
}

TEST(QVStringSplit, WildcardMatching)
{
    struct Case {
        const char* text;
        const char* pattern;
        QVStringCompareOption options;
        bool matches;
    };
    // A pattern must cover the whole text. In "a*b?" against "abcbd" the star first tries to end
    // before the first 'b', which leaves "cbd" for "?", so it must extend to "bc". An unclosed "["
    // makes the match fail, and a "]" directly after "[" is a member of the set.
    const Case cases[] = {
        { "abc", "*", 0, true }, { "abc", "a*", 0, true }, { "abc", "?b?", 0, true }, { "abc", "[a-c]bc", 0, true },
        { "abc", "[!x]*", 0, true }, { "abc", "ab", 0, false }, { "abc", "[!a]*", 0, false },
        { "abc", "[abc", 0, false }, { "", "*", 0, true }, { "", "", 0, true }, { "", "?", 0, false },
        { "ABC", "a*", kQVStringCompareCaseless, true }, { "ABC", "a*", 0, false },
        { "abc", "[A-Z]*", kQVStringCompareCaseless, true }, { "a]c", "a[]]c", 0, true },
        { "axxbc", "a*bc", 0, true }, { "abcbd", "a*b?", 0, true }, { "ab", "a**", 0, true },
    };
    for (const Case& test : cases) {
        QVStringRef text, pattern;
        ASSERT_TRUE(QVStringCreateWithCString(test.text, &text));
        ASSERT_TRUE(QVStringCreateWithCString(test.pattern, &pattern));
        // The length UINT32_MAX is cut to what the text holds, so it means "to the end".
        EXPECT_EQ(QVStringWildcardMatch(text, QVRangeMake(0, UINT32_MAX), pattern, test.options), test.matches)
            << test.text << " ~ " << test.pattern;
        QVValueRelease(text);
        QVValueRelease(pattern);
    }
    // The match is tied to both ends of the range: "abc" at 2 is tested, and the leading "xx"
    // plays no part.
    EXPECT_TRUE(QVStringWildcardMatch(QVSTR("xxabc"), QVRangeMake(2, 3), QVSTR("a?c"), 0));
}

TEST(QVStringSplit, ByteWildcardRules)
{
    // The subject carries its own length and may contain NUL bytes; the pattern is measured with
    // strlen and may not.
    struct Case {
        std::string subject;
        const char* pattern;
        uint32_t flags;
        bool matches;
    };
    // Subjects with a NUL are built with an explicit length of 3, since a plain literal would stop
    // after "a". In the last case the letters are present but no 'b' follows the 'c', so the order
    // of the pattern's pieces decides.
    const Case cases[] = {
        { "Host", "h*T", kQVWildcardCaseless, true },
        { "Host", "h*T", 0, false },
        // Sets compare bytes exactly even when letters do not.
        { "a", "[A]", kQVWildcardCaseless, false },
        // With stars only, "?" and "[" are themselves.
        { "a?[b]", "a?[b]", kQVWildcardStarsOnly, true },
        { "ab", "a?", kQVWildcardStarsOnly, false },
        // x-y with y below x still holds x.
        { "b", "[b-a]", 0, true },
        { "a", "[b-a]", 0, false },
        // A star that stops at a NUL takes none, unless it ends the pattern.
        { std::string("a\0b", 3), "a*b", kQVWildcardStarStopsAtNul, false },
        { std::string("a\0b", 3), "a*b", 0, true },
        { std::string("a\0b", 3), "a*", kQVWildcardStarStopsAtNul, true },
        { std::string("a\0b", 3), "a?b", kQVWildcardStarStopsAtNul, true },
        { "aXXbYc", "*a*b*c*", 0, true },
        { "aXXbYc", "*a*c*b*", 0, false },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(QVWildcardMatchBytes(reinterpret_cast<const uint8_t*>(test.subject.data()),
                      uint32_t(test.subject.size()), reinterpret_cast<const uint8_t*>(test.pattern),
                      uint32_t(strlen(test.pattern)), test.flags),
                  test.matches)
            << test.pattern << " flags " << test.flags;
    }
}

// Stars before a letter the text lacks: trying every position at every star
// afresh takes exponential time here; one pass answers at once, over bytes
// and over Unicode text alike.
TEST(QVStringSplit, ManyStarsMatchInOnePass)
{
    std::string subject(4096, 'a');
    std::string pattern = "*a*a*a*a*a*a*a*a*ab";
    EXPECT_FALSE(QVWildcardMatchBytes(reinterpret_cast<const uint8_t*>(subject.data()),
                                      uint32_t(subject.size()), reinterpret_cast<const uint8_t*>(pattern.data()),
                                      uint32_t(pattern.size()), 0));
    // One 'b' at the end turns the same search into a match, so the failure before came from the
    // missing letter and not from giving up early.
    subject += "b";
    EXPECT_TRUE(QVWildcardMatchBytes(reinterpret_cast<const uint8_t*>(subject.data()),
                                     uint32_t(subject.size()), reinterpret_cast<const uint8_t*>(pattern.data()),
                                     uint32_t(pattern.size()), 0));
    // The Greek alpha has no native byte, which forces UTF-16 storage for the whole text. It also
    // stands last, where the pattern wants a 'b'.
    std::u16string text(4096, u'a');
    text += u"\u03B1";
    QVStringRef string = nullptr;
    QVStringRef wildcard = nullptr;
    ASSERT_TRUE(QVStringCreateWithChars(reinterpret_cast<const QVChar*>(text.data()), uint32_t(text.size()), &string));
    ASSERT_TRUE(QVStringCreateWithCString("*a*a*a*a*a*a*a*a*ab", &wildcard));
    EXPECT_FALSE(QVStringWildcardMatch(string, QVRangeMake(0, UINT32_MAX), wildcard, 0));
    QVValueRelease(wildcard);
    // The capital pattern can advance over the small letters through case folding alone, so the
    // caseless path faces the same number of stars.
    ASSERT_TRUE(QVStringCreateWithCString("*A*A*A*A*A*A*A*A*AB", &wildcard));
    EXPECT_FALSE(QVStringWildcardMatch(string, QVRangeMake(0, UINT32_MAX), wildcard, kQVStringCompareCaseless));
    QVValueRelease(wildcard);
    QVValueRelease(string);
}
