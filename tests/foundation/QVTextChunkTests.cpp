// Tests of text chunk iteration: every chunk type, the counting, membership
// and offset questions, and sub-ranges.

#include "QVTextChunkIterator.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

QVStringRef Make(const std::u16string& units)
{
    QVStringRef string = nullptr;
    QVStringCreateWithChars(units.data(), uint32_t(units.size()), &string);
    return string;
}

std::unique_ptr<QVTextChunkIterator> Iterator(QVStringRef string, QVChunkType type, const QVRange* range = nullptr,
                                              QVStringCompareOption options = kQVStringCompareCaseless)
{
    return std::unique_ptr<QVTextChunkIterator>(
        QVTextChunkIteratorCreate(string, range, type, kQVLineEndString, kQVCommaString, options));
}

std::vector<std::u16string> Chunks(const std::u16string& text, QVChunkType type, const QVRange* range = nullptr)
{
    QVStringRef string = Make(text);
    std::vector<std::u16string> chunks;
    auto iterator = Iterator(string, type, range);
    while (iterator != nullptr && iterator->Next()) {
        std::u16string chunk(iterator->range.length, u'\0');
        QVStringGetChars(string, iterator->range.offset, iterator->range.length, chunk.data());
        chunks.push_back(chunk);
    }
    QVValueRelease(string);
    return chunks;
}

using List = std::vector<std::u16string>;

} // namespace

TEST(QVTextChunkIterator, Lines)
{
    EXPECT_EQ(Chunks(u"", kQVChunkTypeLine), List {});
    EXPECT_EQ(Chunks(u"a", kQVChunkTypeLine), List { u"a" });
    EXPECT_EQ(Chunks(u"a\n", kQVChunkTypeLine), List { u"a" });
    EXPECT_EQ(Chunks(u"\n", kQVChunkTypeLine), List { u"" });
    EXPECT_EQ(Chunks(u"a\n\nb", kQVChunkTypeLine), (List { u"a", u"", u"b" }));
    EXPECT_EQ(Chunks(u"a,b,,c", kQVChunkTypeItem), (List { u"a", u"b", u"", u"c" }));
}

// Items are found by a scan that reads blocks of units (of bytes in native
// text): every chunk length up to past two blocks, and a delimiter at the very
// end, must split exactly as the text says, with only the final chunk marked
// as the last, in both storage forms.
TEST(QVTextChunkIterator, ItemsOfEveryLengthInBothForms)
{
    struct Form {
        const char* name;
        char16_t letter;
    };
    for (Form form : { Form { "UTF-16", u'\u00E9' }, Form { "native", u'e' } }) {
        for (size_t length = 0; length < 72; ++length) {
            SCOPED_TRACE(std::string(form.name) + " length " + std::to_string(length));
            std::u16string chunk(length, form.letter);
            for (const std::u16string& tail : { std::u16string(u","), std::u16string(u",,") }) {
                std::u16string text = chunk + u",x," + chunk + tail;
                QVStringRef string = nullptr;
                if (form.letter < 0x80) {
                    std::string bytes(text.begin(), text.end());
                    QVStringCreateWithNativeChars(bytes.data(), uint32_t(bytes.size()), &string);
                } else {
                    string = Make(text);
                }
                List chunks;
                std::vector<bool> lasts;
                auto iterator = Iterator(string, kQVChunkTypeItem);
                while (iterator->Next()) {
                    std::u16string found(iterator->range.length, u'\0');
                    QVStringGetChars(string, iterator->range.offset, iterator->range.length, found.data());
                    chunks.push_back(found);
                    lasts.push_back(iterator->last);
                }
                QVValueRelease(string);
                List expected { chunk, u"x", chunk };
                if (tail.size() == 2) expected.push_back(u"");
                EXPECT_EQ(chunks, expected);
                std::vector<bool> expected_lasts(expected.size(), false);
                expected_lasts.back() = true;
                EXPECT_EQ(lasts, expected_lasts);
            }
        }
    }
}

TEST(QVTextChunkIterator, ParagraphsAlwaysUseLineFeeds)
{
    QVStringRef string = Make(u"a\nb|c");
    std::unique_ptr<QVTextChunkIterator> iterator(
        QVTextChunkIteratorCreate(string, nullptr, kQVChunkTypeParagraph, QVSTR("|"), kQVCommaString, 0));
    EXPECT_EQ(iterator->CountChunks(), 2u);
    QVValueRelease(string);
}

TEST(QVTextChunkIterator, Words)
{
    EXPECT_EQ(Chunks(u"  one two  ", kQVChunkTypeWord), (List { u"one", u"two" }));
    EXPECT_EQ(Chunks(u"\"a b\" c", kQVChunkTypeWord), (List { u"\"a b\"", u"c" }));
    EXPECT_EQ(Chunks(u"\"a b\nc d", kQVChunkTypeWord), (List { u"\"a b\n", u"c", u"d" }));
    EXPECT_EQ(Chunks(u"x \"open", kQVChunkTypeWord), (List { u"x", u"\"open" }));
}

TEST(QVTextChunkIterator, CharactersCodepointsAndUnits)
{
    EXPECT_EQ(Chunks(u"e\u0301x", kQVChunkTypeCharacter), (List { u"e\u0301", u"x" }));
    EXPECT_EQ(Chunks(u"\U0001F600a", kQVChunkTypeCodepoint), (List { u"\U0001F600", u"a" }));
    EXPECT_EQ(Chunks(u"\xD800z", kQVChunkTypeCodepoint), (List { u"\xD800", u"z" }));
    EXPECT_EQ(Chunks(u"ab", kQVChunkTypeCodeunit), (List { u"a", u"b" }));

    // On a trivial string a character iterator is a code unit iterator.
    QVStringRef plain = Make(u"abc");
    auto iterator = Iterator(plain, kQVChunkTypeCharacter);
    EXPECT_NE(dynamic_cast<QVTextChunkIteratorCodeunit*>(iterator.get()), nullptr);
    EXPECT_EQ(iterator->type, kQVChunkTypeCharacter);
    QVValueRelease(plain);
}

TEST(QVTextChunkIterator, SentencesAndTrueWords)
{
    EXPECT_EQ(Chunks(u"One. Two!", kQVChunkTypeSentence), (List { u"One. ", u"Two!" }));
    EXPECT_EQ(Chunks(u"Hello, world! 42", kQVChunkTypeTrueWord), (List { u"Hello", u"world", u"42" }));
    QVRange sub = QVRangeMake(7, 9);
    EXPECT_EQ(Chunks(u"Hello, world! 42", kQVChunkTypeTrueWord, &sub), (List { u"world", u"42" }));
}

TEST(QVTextChunkIterator, SubRanges)
{
    QVRange sub = QVRangeMake(2, 3);
    EXPECT_EQ(Chunks(u"a,b,c,d", kQVChunkTypeItem, &sub), (List { u"b", u"c" }));
    QVRange to_end = QVRangeMake(4, UINT32_MAX);
    EXPECT_EQ(Chunks(u"a,b,c,d", kQVChunkTypeItem, &to_end), (List { u"c", u"d" }));
    QVRange empty = QVRangeMake(1, 0);
    QVStringRef string = Make(u"abc");
    auto iterator = Iterator(string, kQVChunkTypeLine, &empty);
    EXPECT_TRUE(iterator->last);
    EXPECT_FALSE(iterator->Next());
    QVValueRelease(string);
}

TEST(QVTextChunkIterator, FactoryRejectsTokensBytesAndUnknownTypes)
{
    QVStringRef string = Make(u"abc");
    EXPECT_EQ(Iterator(string, kQVChunkTypeToken), nullptr);
    EXPECT_EQ(Iterator(string, kQVChunkTypeByte), nullptr);
    EXPECT_EQ(Iterator(string, 11), nullptr);
    EXPECT_EQ(Iterator(string, kQVChunkTypeLine, nullptr, kQVStringCompareExact)->options, kQVStringCompareExact);
    QVValueRelease(string);
}

TEST(QVTextChunkIterator, IsAmong)
{
    struct Case {
        std::u16string text;
        QVChunkType type;
        const char* needle;
        bool expected;
    };
    const Case cases[] = {
        { u"a\n\nb", kQVChunkTypeLine, "", true },
        { u"a\nb", kQVChunkTypeLine, "", false },
        { u"one\ntwo", kQVChunkTypeLine, "TWO", true },
        { u"one\ntwo", kQVChunkTypeLine, "tw", false },
        { u"one\ntwo\nsix", kQVChunkTypeLine, "two\nsix", true }, // a needle over several lines
        { u"a b c", kQVChunkTypeWord, "b", true },
        { u"abc", kQVChunkTypeCodeunit, "bc", true }, // a substring test
        { u"abc", kQVChunkTypeCodeunit, "", false },
        { u"e\u0301x", kQVChunkTypeCharacter, "x", true },
    };
    for (const Case& test : cases) {
        QVStringRef string = Make(test.text);
        QVStringRef needle;
        ASSERT_TRUE(QVStringCreateWithCString(test.needle, &needle));
        EXPECT_EQ(Iterator(string, test.type)->IsAmong(needle), test.expected) << test.needle;
        QVValueRelease(needle);
        QVValueRelease(string);
    }
}

TEST(QVTextChunkIterator, ChunkOffset)
{
    struct Case {
        std::u16string text;
        QVChunkType type;
        const char* needle;
        uint32_t skip;
        bool whole;
        uint32_t expected;
    };
    const Case cases[] = {
        { u"a b x", kQVChunkTypeWord, "x", 2, true, 1 },
        { u"a b x", kQVChunkTypeWord, "x", 3, true, 0 },
        { u"abc", kQVChunkTypeCodeunit, "c", 1, false, 3 },
        { u"abc", kQVChunkTypeCodeunit, "bc", 0, true, 0 },
        { u"one,two,three", kQVChunkTypeItem, "three", 0, true, 3 },
        { u"one,two,three", kQVChunkTypeItem, "hre", 0, false, 3 },
        { u"one,two,three", kQVChunkTypeItem, "hre", 0, true, 0 },
        { u"xtwo,two", kQVChunkTypeItem, "two", 0, true, 2 },
        { u"one,two,three", kQVChunkTypeItem, "one", 1, true, 0 },
        { u"a,,b", kQVChunkTypeItem, "", 0, true, 2 },
    };
    for (const Case& test : cases) {
        QVStringRef string = Make(test.text);
        QVStringRef needle;
        ASSERT_TRUE(QVStringCreateWithCString(test.needle, &needle));
        EXPECT_EQ(Iterator(string, test.type)->ChunkOffset(needle, test.skip, nullptr, test.whole), test.expected)
            << test.needle << " skip " << test.skip;
        QVValueRelease(needle);
        QVValueRelease(string);
    }
    QVStringRef string = Make(u"a,b,c");
    uint32_t limit = 2;
    EXPECT_EQ(Iterator(string, kQVChunkTypeItem)->ChunkOffset(QVSTR("c"), 0, &limit, true), 0u);
    QVValueRelease(string);
}

TEST(QVTextChunkIterator, CaselessDelimiterMatchLengthCarriesOver)
{
    QVStringRef string = Make(u"aXbxc");
    std::unique_ptr<QVTextChunkIterator> iterator(
        QVTextChunkIteratorCreate(string, nullptr, kQVChunkTypeItem, kQVLineEndString, QVSTR("x"),
                                  kQVStringCompareCaseless));
    EXPECT_EQ(iterator->CountChunks(), 3u);
    QVValueRelease(string);
}

TEST(QVTextChunkIterator, SkipWordWithTrailingSpace)
{
    QVStringRef string = Make(u"word   next");
    uint32_t position = 0;
    QVChunkSkipWord(string, kQVLineEndString, 0, true, &position);
    EXPECT_EQ(position, 7u);
    QVValueRelease(string);
}
