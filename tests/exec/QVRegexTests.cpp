// Regular expressions: the pattern cache's slots and identity keys, match
// pairs over a range, the fixed error texts, and the native wildcard match.

#include "QVRegex.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Takes the length from the std::string, so the bytes need no terminator. The caller owns the
// returned reference and has to release it, which Keep does for the tests of the fixture.
QVStringRef Text(const std::string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string);
    return string;
}

// QVRegexGetError hands over a reference that is released here, so the text is copied into the
// std::string first. After the release the C string may no longer be read.
std::string ErrorText()
{
    QVStringRef error = QVRegexGetError();
    std::string text = QVStringGetCString(error);
    QVValueRelease(error);
    return text;
}

// The cache outlives a single test, so it is emptied before and after each one; slot numbers
// checked in a test would otherwise depend on the tests run earlier. The patterns stay referenced
// until the test ends, so no two of them can share an address while the cache tells keys apart by
// value identity.
class QVRegexCacheTest : public ::testing::Test {
protected:
    void SetUp() override { QVRegexClearCache(); }
    void TearDown() override
    {
        // The cache is emptied while the patterns its entries were compiled from are still
        // referenced, and only then are those references given up.
        QVRegexClearCache();
        for (QVStringRef pattern : m_patterns)
            QVValueRelease(pattern);
    }
    // Takes over the caller's reference and returns the same pointer, so a call can be wrapped
    // around Text in the middle of an expression. The result must not be released by the test as
    // well.
    QVStringRef Keep(QVStringRef pattern)
    {
        m_patterns.push_back(pattern);
        return pattern;
    }

    std::vector<QVStringRef> m_patterns;
};

// The key is the pattern value together with the case flag. The same value and flag give back the
// same record pointer, while passing false for the same value gives a second record whose caseless
// field is 1.
TEST_F(QVRegexCacheTest, SameValueIsOneRecordAndCaselessIsAnother)
{
    QVStringRef pattern = Keep(Text("a+b"));
    QVRegexPattern* first = QVRegexCompile(pattern, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QVRegexCompile(pattern, true), first);
    QVRegexPattern* caseless = QVRegexCompile(pattern, false);
    ASSERT_NE(caseless, nullptr);
    EXPECT_NE(caseless, first);
    EXPECT_EQ(caseless->caseless, 1);
    // An equal text in another value is another key.
    QVStringRef equal = Keep(Text("a+b"));
    EXPECT_NE(QVRegexCompile(equal, true), first);
}

// Follows one entry through the slots: the first pattern starts in slot 0 and is pushed to the
// last slot when the second is compiled, leaving the slots between them empty.
TEST_F(QVRegexCacheTest, NewestIsInSlotZeroAndAHitKeepsItsSlot)
{
    QVStringRef first = Keep(Text("first"));
    QVRegexPattern* first_record = QVRegexCompile(first, true);
    QVStringRef second = Keep(Text("second"));
    QVRegexPattern* second_record = QVRegexCompile(second, true);
    EXPECT_EQ(QVRegexPeekCacheSlot(0), second_record);
    // The entry of slot 0 moved to the highest empty slot.
    EXPECT_EQ(QVRegexPeekCacheSlot(kQVRegexCacheSize - 1), first_record);
    // A hit does not move.
    EXPECT_EQ(QVRegexCompile(first, true), first_record);
    // After the hit on the first pattern the second is still in slot 0, so slot 0 tells which
    // pattern was compiled last, not which was used last.
    EXPECT_EQ(QVRegexPeekCacheSlot(0), second_record);
}

// Compiles one pattern more than there are slots. Which earlier entry has to go is left open; the
// test asks only that the newest is kept and that the other slots stay filled.
TEST_F(QVRegexCacheTest, TwentyFirstPatternFreesOneEntry)
{
    std::vector<QVRegexPattern*> records;
    for (uint32_t index = 0; index < kQVRegexCacheSize + 1; index++) {
        QVStringRef pattern = Keep(Text("p" + std::to_string(index)));
        records.push_back(QVRegexCompile(pattern, true));
        ASSERT_NE(records.back(), nullptr);
        // Holds in every round, including the last, where an entry has to be freed to make room.
        EXPECT_EQ(QVRegexPeekCacheSlot(0), records.back());
    }
    EXPECT_NE(QVRegexPeekCacheSlot(0), records.front());
    // Twenty slots hold twenty of the twenty-one: every slot is full, the
    // newest is in slot 0, and exactly one earlier record is gone.
    uint32_t found = 0;
    // Record pointers are compared by address and not dereferenced, since one of them belongs to
    // an entry that has been freed. Each full slot adds one for the record it holds, so twenty
    // slots add up to twenty.
    for (uint32_t slot = 0; slot < kQVRegexCacheSize; slot++) {
        const QVRegexPattern* entry = QVRegexPeekCacheSlot(slot);
        ASSERT_NE(entry, nullptr);
        for (QVRegexPattern* record : records)
            found += entry == record ? 1 : 0;
    }
    EXPECT_EQ(found, kQVRegexCacheSize);
}

// A failed compile returns null and takes no slot: the good record stays in slot 0 and slot 1
// stays empty. Each failure also replaces the error text of the one before, as the three different
// texts in a row show.
TEST_F(QVRegexCacheTest, CompileFailureLeavesTheCacheAndSetsTheText)
{
    QVStringRef good = Keep(Text("x"));
    QVRegexPattern* record = QVRegexCompile(good, true);
    EXPECT_EQ(ErrorText(), "");
    QVStringRef bad = Keep(Text("(a"));
    EXPECT_EQ(QVRegexCompile(bad, true), nullptr);
    EXPECT_EQ(ErrorText(), "unbalanced ()");
    EXPECT_EQ(QVRegexPeekCacheSlot(0), record);
    EXPECT_EQ(QVRegexPeekCacheSlot(1), nullptr);
    EXPECT_EQ(QVRegexCompile(Keep(Text("[a")), true), nullptr);
    EXPECT_EQ(ErrorText(), "unbalanced []");
    EXPECT_EQ(QVRegexCompile(Keep(Text("a{3,1}")), true), nullptr);
    EXPECT_EQ(ErrorText(), "invalid repeat counts in {}");
}

// The range starts at 10 and is 5 long, so the matcher sees "abbbc". The run of b is at 1 to 4 in
// it, the end being one past the last character; in the whole subject that would be 11 to 14.
// Group 2 is optional and takes no part, so both its numbers are -1.
TEST_F(QVRegexCacheTest, PairsAreRelativeToTheRangeStart)
{
    QVRegexPattern* record = QVRegexCompile(Keep(Text("(b+)(x)?")), true);
    ASSERT_NE(record, nullptr);
    QVStringRef subject = Keep(Text("bbbbbbbbbbabbbc"));
    ASSERT_TRUE(QVRegexMatch(record, subject, 10, 5));
    EXPECT_EQ(record->matches[0][0], 1);
    EXPECT_EQ(record->matches[0][1], 4);
    EXPECT_EQ(record->matches[1][0], 1);
    EXPECT_EQ(record->matches[2][0], -1);
    EXPECT_EQ(record->matches[2][1], -1);
    EXPECT_EQ(record->errorOffset, -1);
    // A range of length 1 holds just the "a". The b characters on both sides of it are outside the
    // range and must not be found.
    EXPECT_FALSE(QVRegexMatch(record, subject, 10, 1));
    // No match is no error text.
    EXPECT_EQ(ErrorText(), "");
}

// Pair 0 is the whole match, which leaves pairs 1 to 49 for groups. Group n matches character n -
// 1, so pair 49 is 48 to 49. Groups 50 and 51 get no pair, yet the match succeeds and captureCount
// still says 51, so that count must not be used unchecked as a bound for the pairs.
TEST_F(QVRegexCacheTest, FiftyOneGroupsFillFiftyPairs)
{
    std::string pattern;
    std::string subject;
    for (int group = 0; group < 51; group++) {
        pattern += "(.)";
        subject += char('A' + group % 26);
    }
    QVRegexPattern* record = QVRegexCompile(Keep(Text(pattern)), true);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->captureCount, 51u);
    ASSERT_TRUE(QVRegexMatch(record, Keep(Text(subject)), 0, 51));
    EXPECT_EQ(record->matches[0][1], 51);
    EXPECT_EQ(record->matches[49][0], 48);
    EXPECT_EQ(record->matches[49][1], 49);
}

// Numbers past 17 share one text, tried with the next number, 18, and with one far away, 1000.
TEST(QVRegex, CategoryTexts)
{
    const std::pair<uint32_t, const char*> cases[] = {
        { 0, "" },
        { 1, "internal error" },
        { 2, "invalid repeat counts in {}" },
        { 3, "pattern error" },
        { 4, "? * + invalid" },
        { 5, "unbalanced {}" },
        { 6, "unbalanced []" },
        { 7, "collation error - not relevant" },
        { 8, "bad class" },
        { 9, "bad escape sequence" },
        { 10, "empty expression" },
        { 11, "unbalanced ()" },
        { 12, "bad range inside []" },
        { 13, "expression too big" },
        { 14, "failed to get memory" },
        { 15, "bad back reference" },
        { 16, "bad argument" },
        { 17, "match failed" },
        { 18, "unknown error code" },
        { 1000, "unknown error code" },
    };
    for (const auto& [category, text] : cases)
        EXPECT_STREQ(QVRegexCategoryText(category), text) << category;
}

TEST(QVRegex, NativeWildcards)
{
    struct Case {
        const char* pattern;
        const char* subject;
        bool caseSensitive;
        bool matches;
    };
    // Some rows hang on the place of a character in a set. In "[]]" the first "]" is a member and
    // the second closes the set; a "-" at either end of a set stands for itself. A set that is
    // never closed matches nothing, so "[abc" fails even on "a". In "?[!b]" over "ab" the "?"
    // takes the a, and the b left over is the one excluded.
    const Case cases[] = {
        { "*a?c*", "abc", true, true },
        { "*a?c*", "aXc", true, true },
        { "*a?c*", "ac", true, false },
        { "*[a-c]x*", "bx", true, true },
        { "*[a-c]x*", "dx", true, false },
        { "*[!a-c]x*", "dx", true, true },
        { "*[!a-c]x*", "bx", true, false },
        { "*[]]*", "]", true, true },
        { "[-a]", "-", true, true },
        { "[a-]", "-", true, true },
        { "*a*b*", "ab", true, true },
        { "*a*b*", "aXXb", true, true },
        { "*a*b*", "ba", true, false },
        { "**", "", true, true },
        { "*", "", true, true },
        { "", "", true, true },
        { "", "a", true, false },
        { "a", "", true, false },
        { "[abc", "a", true, false },
        { "*[abc", "xa", true, false },
        { "a*", "ab", true, true },
        { "*ABC*", "xabcx", false, true },
        { "*ABC*", "xabcx", true, false },
        // Sets compare bytes exactly even in a caseless match.
        { "*[A]*", "a", false, false },
        { "?[!b]", "ab", true, false },
        // x-y with y below x still holds x.
        { "[b-a]", "b", true, true },
        { "*[b-a]", "xa", true, false },
    };
    for (const Case& test : cases) {
        // Both lengths are passed without the terminator, so the empty pattern and the empty
        // subject arrive with length 0.
        EXPECT_EQ(QVWildcardMatchNative(test.subject, uint32_t(strlen(test.subject)), test.pattern,
                      uint32_t(strlen(test.pattern)), test.caseSensitive),
            test.matches)
            << test.pattern << " over " << test.subject;
    }
}

} // namespace
