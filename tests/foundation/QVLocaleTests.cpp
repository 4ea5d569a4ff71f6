// Tests of locales, their shared break iterators, true-word stepping and the
// conversions between strings and ICU texts.

#include "QVAllocationFailureCheck.h"
#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVLocale.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Builds the string from a C string, in contrast to the UTF-16 helper below. The caller releases
// the result.
QVStringRef Native(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

// A string stored as UTF-16, whatever its characters.
QVStringRef Unicode(const char16_t* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(
        QVStringCreateWithChars(text, uint32_t(std::char_traits<char16_t>::length(text)), &string));
    // The storage checks are limited to strings with characters, because the empty text among the
    // word cases comes through here as well.
    if (QVStringGetLength(string) != 0) {
        EXPECT_NE(QVStringGetCharPtr(string), nullptr);
        EXPECT_FALSE(QVStringIsNative(string));
    }
    return string;
}

// Sizes the buffer from the string's length and copies the units out, so the comparison works for
// either storage form.
std::u16string Text(QVStringRef string)
{
    std::u16string text(QVStringGetLength(string), u'\0');
    QVStringGetChars(string, 0, uint32_t(text.size()), text.data());
    return text;
}

// Narrows each UTF-16 unit to one char, which keeps the text only for ASCII such as locale names.
// Text with other characters has to be compared through the UTF-16 form.
std::string NativeText(QVStringRef string)
{
    std::u16string units = Text(string);
    return std::string(units.begin(), units.end());
}

QVLocaleRef LocaleNamed(const char* name)
{
    QVStringRef string = Native(name);
    QVLocaleRef locale = nullptr;
    EXPECT_TRUE(QVLocaleCreateWithName(string, &locale));
    // The name is released as soon as the locale exists; the tests go on to use the locale without
    // it.
    QVValueRelease(string);
    return locale;
}

// Returns a wrapper that the caller must release. The text stays the caller's, and the tests
// release it only after the wrapper.
QVBreakIterator* IteratorOver(QVLocaleRef locale, QVBreakIteratorKind kind, QVStringRef text)
{
    QVBreakIterator* iterator = nullptr;
    EXPECT_TRUE(QVLocaleGetBreakIterator(locale, kind, &iterator));
    EXPECT_TRUE(QVBreakIteratorSetText(iterator, text));
    return iterator;
}

std::vector<std::pair<uint32_t, uint32_t>> TrueWords(QVStringRef string)
{
    QVBreakIterator* iterator = IteratorOver(kQVDefaultLocale, kQVBreakIteratorKindWord, string);
    std::vector<std::pair<uint32_t, uint32_t>> words;
    // The range is both input and output: each call continues after the word found by the last
    // one. An empty range at 0 starts the search at the beginning of the text.
    QVRange range = QVRangeMake(0, 0);
    while (QVBreakIteratorNextTrueWord(string, iterator, &range))
        words.emplace_back(range.offset, range.length);
    QVBreakIteratorRelease(iterator);
    return words;
}

TEST(QVLocale, DefaultLocaleNamePartsAreCached)
{
    ASSERT_NE(kQVDefaultLocale, nullptr);
    EXPECT_STREQ(QVLocaleGetICULocale(kQVDefaultLocale), "en_US");
    QVStringRef name = QVLocaleGetName(kQVDefaultLocale);
    EXPECT_EQ(NativeText(name), "en_US");
    // The second call must return the same pointer, not just equal text. The getters lend out a
    // string kept by the locale, so none of these results is released here.
    EXPECT_EQ(QVLocaleGetName(kQVDefaultLocale), name);
    QVStringRef language = QVLocaleGetLanguage(kQVDefaultLocale);
    EXPECT_EQ(NativeText(language), "en");
    EXPECT_EQ(QVLocaleGetLanguage(kQVDefaultLocale), language);
    EXPECT_EQ(NativeText(QVLocaleGetCountry(kQVDefaultLocale)), "US");
    // A name without a script part gives the shared empty string instead of null, so callers can
    // use the result without a check.
    EXPECT_EQ(QVLocaleGetScript(kQVDefaultLocale), kQVEmptyString);
}

TEST(QVLocale, CreateWithNameUsesNativeCharacters)
{
    // The name is brought into ICU's form: the hyphen becomes an underscore and the country goes
    // to upper case, which turns "de-ch" into "de_CH".
    QVLocaleRef swiss = LocaleNamed("de-ch");
    EXPECT_STREQ(QVLocaleGetICULocale(swiss), "de_CH");
    EXPECT_EQ(NativeText(QVLocaleGetLanguage(swiss)), "de");
    EXPECT_EQ(NativeText(QVLocaleGetCountry(swiss)), "CH");
    QVLocaleRef scripted = LocaleNamed("zh_Hant_TW");
    EXPECT_EQ(NativeText(QVLocaleGetScript(scripted)), "Hant");
    // Retain returns its argument and adds a reference, so this locale needs the two releases that
    // follow.
    EXPECT_EQ(QVLocaleRetain(scripted), scripted);
    QVLocaleRelease(scripted);
    QVLocaleRelease(scripted);
    QVLocaleRelease(swiss);
    // Releasing null is allowed and does nothing, which lets cleanup code run without checks.
    QVLocaleRelease(nullptr);

    // Text held as UTF-16 has no native characters: ICU's default locale,
    // except for the default locale's own name.
    char expected[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    // ICU's default locale depends on the machine, so the expected name is asked for at run time
    // rather than written down.
    uloc_getName(uloc_getDefault(), expected, sizeof expected, &status);
    // The French name is a valid locale name, yet it must give ICU's default, because UTF-16
    // storage keeps it from being read. The second name equals that of the default locale and is
    // still recognised.
    const char16_t* names[] = { u"fr_FR", u"en_US" };
    const char* icu_names[] = { expected, "en_US" };
    for (int index = 0; index < 2; ++index) {
        QVStringRef name = Unicode(names[index]);
        QVLocaleRef locale = nullptr;
        ASSERT_TRUE(QVLocaleCreateWithName(name, &locale));
        EXPECT_STREQ(QVLocaleGetICULocale(locale), icu_names[index]);
        QVLocaleRelease(locale);
        QVValueRelease(name);
    }
}

TEST(QVLocale, CreateWithIdentifier)
{
    const std::pair<uint32_t, const char*> cases[] = {
        { 0x0409, "en_US" },
        { 0x0407, "de_DE" },
        { 0x0411, "ja_JP" },
    };
    for (const auto& [identifier, name] : cases) {
        QVLocaleRef locale = nullptr;
        ASSERT_TRUE(QVLocaleCreateWithIdentifier(identifier, &locale)) << name;
        EXPECT_STREQ(QVLocaleGetICULocale(locale), name);
        QVLocaleRelease(locale);
    }
    QVLocaleRef locale = nullptr;
    EXPECT_FALSE(QVLocaleCreateWithIdentifier(0x12345, &locale));
    // An unknown identifier returns false, leaves the output null and sets no pending error, so
    // the return value is the only sign of failure.
    EXPECT_EQ(locale, nullptr);
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVLocale, DisplayNamesInTheDisplayLanguage)
{
    QVLocaleRef german = LocaleNamed("de_DE");
    // The four display functions take the same arguments, the locale to describe, the locale whose
    // language is used, and the output, so one table can drive them all.
    struct Case {
        QVLocaleRef locale;
        QVLocaleRef display;
        bool (*copy)(QVLocaleRef, QVLocaleRef, QVStringRef*);
        const char16_t* expected;
    };
    // The German locale is described in both languages, "German (Germany)" and "Deutsch
    // (Deutschland)", which shows that the second locale alone picks the language. A missing
    // script counts as success with empty text.
    const Case cases[] = {
        { kQVDefaultLocale, kQVDefaultLocale, QVLocaleCopyDisplayName, u"English (United States)" },
        { kQVDefaultLocale, kQVDefaultLocale, QVLocaleCopyDisplayLanguage, u"English" },
        { kQVDefaultLocale, kQVDefaultLocale, QVLocaleCopyDisplayCountry, u"United States" },
        { kQVDefaultLocale, kQVDefaultLocale, QVLocaleCopyDisplayScript, u"" },
        { german, kQVDefaultLocale, QVLocaleCopyDisplayName, u"German (Germany)" },
        { german, german, QVLocaleCopyDisplayName, u"Deutsch (Deutschland)" },
        { kQVDefaultLocale, german, QVLocaleCopyDisplayCountry, u"Vereinigte Staaten" },
    };
    for (const Case& c : cases) {
        QVStringRef string = nullptr;
        ASSERT_TRUE(c.copy(c.locale, c.display, &string));
        EXPECT_EQ(Text(string), c.expected);
        QVValueRelease(string);
    }
    QVLocaleRelease(german);
}

TEST(QVLocale, Orientations)
{
    QVLocaleRef arabic = LocaleNamed("ar_EG");
    EXPECT_EQ(QVLocaleGetCharacterOrientation(kQVDefaultLocale), kQVLocaleOrientationLeftToRight);
    EXPECT_EQ(QVLocaleGetCharacterOrientation(arabic), kQVLocaleOrientationRightToLeft);
    EXPECT_EQ(QVLocaleGetLineOrientation(kQVDefaultLocale), kQVLocaleOrientationTopToBottom);
    // Arabic differs from English only in the direction of its characters; its lines still run
    // from top to bottom.
    EXPECT_EQ(QVLocaleGetLineOrientation(arabic), kQVLocaleOrientationTopToBottom);
    QVLocaleRelease(arabic);
}

TEST(QVBreakIterator, TrueWordsSkipPunctuationAndSpaces)
{
    struct Case {
        const char16_t* text;
        // Expected words as pairs of offset and length, counted in UTF-16 code units.
        std::vector<std::pair<uint32_t, uint32_t>> words;
    };
    // In the first text "world" starts at 7, after the comma and the space, and the number at 14
    // counts as a word. An apostrophe or a decimal point inside a word doesn't split it. The
    // letter outside the basic plane takes two units, so with the x it makes a word of length 3
    // and puts the y at 4.
    const Case cases[] = {
        { u"Hello, world! 42", { { 0, 5 }, { 7, 5 }, { 14, 2 } } },
        { u"", {} },
        { u" ... -- !", {} },
        { u"don't stop", { { 0, 5 }, { 6, 4 } } },
        // A letter outside the basic plane counts in UTF-16 code units.
        { u"\U0001D400x y", { { 0, 3 }, { 4, 1 } } },
        { u"\u00E9t\u00E9 3.5", { { 0, 3 }, { 4, 3 } } },
    };
    for (const Case& c : cases) {
        QVStringRef string = Unicode(c.text);
        EXPECT_EQ(TrueWords(string), c.words);
        QVValueRelease(string);
    }
    // Natively stored text is read the same way, and is left as UTF-16.
    QVStringRef native = Native("Hello, world! 42");
    EXPECT_EQ(TrueWords(native),
        (std::vector<std::pair<uint32_t, uint32_t>> { { 0, 5 }, { 7, 5 }, { 14, 2 } }));
    EXPECT_FALSE(QVStringIsNative(native));
    QVValueRelease(native);
}

TEST(QVBreakIterator, WrappersOfOneKindShareTheLocaleIterator)
{
    QVStringRef first_text = Native("aaaa bb");
    QVStringRef second_text = Native("c ddd");
    QVBreakIterator* first = IteratorOver(kQVDefaultLocale, kQVBreakIteratorKindWord, first_text);
    // Both wrappers stand on the one word iterator of the locale, so setting the second text
    // replaces the first one for both. From here on, the first wrapper walks the second text: 1
    // after the letter, 2 after the space, 5 at the end, then -1.
    QVBreakIterator* second = IteratorOver(kQVDefaultLocale, kQVBreakIteratorKindWord, second_text);
    EXPECT_EQ(QVBreakIteratorNext(first), 1); // boundaries of "c ddd"
    EXPECT_EQ(QVBreakIteratorNext(first), 2);
    EXPECT_EQ(QVBreakIteratorNext(first), 5);
    EXPECT_EQ(QVBreakIteratorNext(first), -1);

    // Releasing the wrapper whose text the iterator holds takes that text
    // off the iterator: the other wrapper sees no text, not freed memory.
    QVBreakIteratorRelease(second);
    EXPECT_EQ(QVBreakIteratorFollowing(first, 0), -1);
    // Setting the text again makes the first wrapper usable once more, and its next boundary is 4,
    // the end of "aaaa".
    ASSERT_TRUE(QVBreakIteratorSetText(first, first_text));
    EXPECT_EQ(QVBreakIteratorNext(first), 4);
    QVBreakIteratorRelease(first);
    QVValueRelease(first_text);
    QVValueRelease(second_text);
}

TEST(QVBreakIterator, QueriesMoveOverBoundaries)
{
    QVStringRef text = Native("One. Two? Three!");
    // The sentences take their trailing space with them, so the boundaries are 0, 5, 10 and 16,
    // the last being the length of the text.
    QVBreakIterator* sentences = IteratorOver(kQVDefaultLocale, kQVBreakIteratorKindSentence, text);
    // Advancing by zero reports the current boundary without moving. The next two calls go two
    // boundaries on to 10 and one back to 5.
    EXPECT_EQ(QVBreakIteratorAdvance(sentences, 0), 0);
    EXPECT_EQ(QVBreakIteratorAdvance(sentences, 2), 10);
    EXPECT_EQ(QVBreakIteratorAdvance(sentences, -1), 5);
    // Only two boundaries follow 5, so a move by five runs off the end and gives -1 instead of
    // stopping at 16.
    EXPECT_EQ(QVBreakIteratorAdvance(sentences, 5), -1);
    // Offset 7 lies inside the second sentence, and the two queries find the boundaries on either
    // side of it from the offset they are given, wherever the iterator stood before. Nothing
    // follows 16, the end of the text, so that query gives -1.
    EXPECT_EQ(QVBreakIteratorPreceding(sentences, 7), 5);
    EXPECT_EQ(QVBreakIteratorFollowing(sentences, 7), 10);
    EXPECT_EQ(QVBreakIteratorFollowing(sentences, 16), -1);
    EXPECT_TRUE(QVBreakIteratorIsBoundary(sentences, 5));
    EXPECT_FALSE(QVBreakIteratorIsBoundary(sentences, 6));
    EXPECT_EQ(QVBreakIteratorNext(sentences), 16); // IsBoundary moved on to 10
    QVBreakIteratorRelease(sentences);

    const QVBreakIteratorKind kinds[]
        = { kQVBreakIteratorKindCharacter, kQVBreakIteratorKindLine, kQVBreakIteratorKindTitle };
    // The first character ends at 1, while the first line and title boundaries both come after the
    // space, at 5.
    const int32_t firsts[] = { 1, 5, 5 };
    for (int index = 0; index < 3; ++index) {
        QVBreakIterator* iterator = IteratorOver(kQVDefaultLocale, kinds[index], text);
        EXPECT_EQ(QVBreakIteratorNext(iterator), firsts[index]) << kinds[index];
        QVBreakIteratorRelease(iterator);
    }
    QVValueRelease(text);
}

TEST(QVBreakIterator, KindAboveFourHasNoIterator)
{
    QVStringRef text = Native("a b");
    QVBreakIterator* iterator = nullptr;
    // A kind out of range still succeeds and gives a wrapper, but one with no iterator behind it.
    // Setting a text succeeds too, and each query then answers as if there were no boundary, so
    // callers need no special case.
    ASSERT_TRUE(QVLocaleGetBreakIterator(kQVDefaultLocale, 5, &iterator));
    EXPECT_TRUE(QVBreakIteratorSetText(iterator, text));
    EXPECT_EQ(QVBreakIteratorNext(iterator), -1);
    EXPECT_EQ(QVBreakIteratorAdvance(iterator, 1), -1);
    EXPECT_EQ(QVBreakIteratorPreceding(iterator, 2), -1);
    EXPECT_EQ(QVBreakIteratorFollowing(iterator, 0), -1);
    EXPECT_FALSE(QVBreakIteratorIsBoundary(iterator, 0));
    QVRange range = QVRangeMake(0, 0);
    EXPECT_FALSE(QVBreakIteratorNextTrueWord(text, iterator, &range));
    // The wrapper is an object of its own even without an iterator, so it needs its release.
    QVBreakIteratorRelease(iterator);
    QVBreakIteratorRelease(nullptr);
    QVValueRelease(text);
}

TEST(QVBreakIterator, WrapperKeepsItsLocaleAlive)
{
    QVLocaleRef locale = LocaleNamed("fr_FR");
    QVBreakIterator* iterator = nullptr;
    ASSERT_TRUE(QVLocaleGetBreakIterator(locale, kQVBreakIteratorKindWord, &iterator));
    // Drops the test's only reference before the wrapper is first used. The iterator belongs to
    // the locale, so the wrapper has to hold a reference of its own for the calls below to work.
    QVLocaleRelease(locale);
    QVStringRef text = Native("le chat");
    ASSERT_TRUE(QVBreakIteratorSetText(iterator, text));
    EXPECT_EQ(QVBreakIteratorFollowing(iterator, 0), 2);
    QVBreakIteratorRelease(iterator);
    QVValueRelease(text);
}

TEST(QVLocale, ICUStringConversions)
{
    // The last character doesn't fit in eight bits, so the conversion has to carry full UTF-16
    // units.
    QVStringRef string = Unicode(u"caf\u00E9 \u4E2D");
    QVICUString text = { nullptr, 0 };
    ASSERT_TRUE(QVStringCopyToICUString(string, &text));
    EXPECT_EQ(std::u16string(text.chars, size_t(text.length)), u"caf\u00E9 \u4E2D");
    // The buffer has a zero unit after the text that the length does not count, so it can also go
    // to functions that expect terminated text.
    EXPECT_EQ(text.chars[text.length], 0);
    QVStringRef copy = nullptr;
    ASSERT_TRUE(QVStringCreateWithICUString(&text, &copy));
    EXPECT_TRUE(QVStringIsEqualTo(copy, string, kQVStringCompareExact));
    QVValueRelease(copy);
    // The conversion allocated these units for the caller, who must give them back through the
    // library's own deallocation.
    QVMemoryDeallocate(text.chars);
    QVValueRelease(string);

    // Null characters with a negative length are taken as an empty text: the call succeeds and
    // gives a string of length 0.
    const QVICUString invalid = { nullptr, -1 };
    ASSERT_TRUE(QVStringCreateWithICUString(&invalid, &copy));
    EXPECT_EQ(QVStringGetLength(copy), 0u);
    QVValueRelease(copy);
}

TEST(QVLocale, AllocationFailuresAreClean)
{
    // Both strings are made before the checks begin, so the planned failures strike only the
    // locale, iterator and conversion calls.
    QVStringRef name = Native("it_IT");
    QVStringRef text = Native("uno due");
    ExpectCleanFailureAtEveryAllocation([&] {
        QVLocaleRef locale = nullptr;
        // Nothing else has been made at this point, so a failed creation can return at once.
        if (!QVLocaleCreateWithName(name, &locale)) return false;
        QVStringRef display = nullptr;
        QVBreakIterator* iterator = nullptr;
        // The chain stops at the first failure and leaves the later pointers null. The releases
        // below therefore run the same way after success and after failure, and the result tells
        // the helper which one happened.
        bool made = QVLocaleCopyDisplayName(locale, locale, &display)
            && QVLocaleGetBreakIterator(locale, kQVBreakIteratorKindWord, &iterator)
            && QVBreakIteratorSetText(iterator, text);
        QVBreakIteratorRelease(iterator);
        QVValueRelease(display);
        QVLocaleRelease(locale);
        return made;
    });
    ExpectCleanFailureAtEveryAllocation([&] {
        QVLocaleRef locale = nullptr;
        if (!QVLocaleCreateWithIdentifier(0x0407, &locale)) return false;
        QVICUString units = { nullptr, 0 };
        QVStringRef copy = nullptr;
        bool made = QVStringCopyToICUString(text, &units)
            && QVStringCreateWithICUString(&units, &copy);
        // This runs even when the first conversion failed and the pointer is still null, so the
        // deallocation has to accept null.
        QVMemoryDeallocate(units.chars);
        QVValueRelease(copy);
        QVLocaleRelease(locale);
        return made;
    });
    QVValueRelease(text);
    QVValueRelease(name);
}

} // namespace
