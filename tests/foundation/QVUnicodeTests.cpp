// Tests of the Unicode layer over ICU: properties, normalisation, case
// mapping, collation and grapheme boundaries.

#include "QVUnicode.h"

#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes over the array that a transform allocated. The text is copied first, because the units are
// gone after the delete and the caller must not touch them again.
std::u16string Take(QVChar* units, uint32_t count)
{
    std::u16string text(units, count);
    QVMemoryDeleteArray(units);
    return text;
}

using Transform = bool (*)(const QVChar*, uint32_t, QVChar**, uint32_t*);

std::u16string Apply(Transform transform, const std::u16string& text)
{
    // Null and zero are set beforehand, so that a transform that fails reports through EXPECT and
    // still leaves defined values for Take.
    QVChar* units = nullptr;
    uint32_t count = 0;
    EXPECT_TRUE(transform(text.data(), uint32_t(text.size()), &units, &count));
    return Take(units, count);
}

} // namespace

TEST(QVUnicode, GraphemeBreakRule)
{
    // The rule sees just two neighbouring code points and no earlier context. It therefore joins
    // two regional indicators without knowing how many came before them.
    struct Case {
        QVCodepoint before, after;
        bool expected;
    } cases[] = {
        { 0x000D, 0x000A, true }, // CR LF is two characters here
        { 'e', 0x0301, false }, // a combining mark extends
        { 0x1100, 0x1161, false }, // L then V
        { 0x1100, 0x11A8, true }, // L then T
        { 0xAC00, 0x11A8, false }, // LV then T
        { 0xAC01, 0x1161, true }, // LVT then V
        { 0x1F1E6, 0x1F1E8, false }, // two regional indicators
        { 'a', 'b', true },
        { 'a', 0x0903, false }, // spacing mark
        { 0x0600, 'a', false }, // prepend
        { 'a', 0x200D, true }, // zero width joiner counts as Other
        { 0x0301, 0x000A, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVUnicodeIsGraphemeBreak(c.before, c.after), c.expected)
            << std::hex << c.before << " " << c.after;
}

TEST(QVUnicode, CodepointAndRealProperties)
{
    EXPECT_EQ(QVUnicodeGetCodepointProperty('A', kQVUnicodePropertySimpleCaseFolding), 'a');
    EXPECT_EQ(QVUnicodeGetCodepointProperty('a', kQVUnicodePropertySimpleUppercaseMapping), 'A');
    EXPECT_EQ(QVUnicodeGetCodepointProperty(0xB5, kQVUnicodePropertySimpleCaseFolding), 0x3BC);
    EXPECT_EQ(QVUnicodeGetCodepointProperty('(', kQVUnicodePropertyBidiMirroringGlyph), ')');
    EXPECT_EQ(QVUnicodeGetCodepointProperty('[', kQVUnicodePropertyBidiPairedBracket), ']');
    // A numeric value is not a code point, so this getter answers -1 for such a property, whatever
    // the character is.
    EXPECT_EQ(QVUnicodeGetCodepointProperty('a', kQVUnicodePropertyNumericValue), -1);

    EXPECT_EQ(QVUnicodeGetRealProperty('5', kQVUnicodePropertyNumericValue), 5.0);
    // This is ICU's marker for a character without a numeric value. It is an ordinary double, so a
    // caller has to compare against it before using the result.
    EXPECT_EQ(QVUnicodeGetRealProperty('a', kQVUnicodePropertyNumericValue), -123456789.0);
    // A property that has no real value gives NaN. It needs isnan, because NaN is not equal even
    // to itself.
    EXPECT_TRUE(std::isnan(QVUnicodeGetRealProperty('5', kQVUnicodePropertyBidiClass)));
}

TEST(QVUnicode, BinaryAndIntegerPropertiesFollowTheIndexTable)
{
    EXPECT_TRUE(QVUnicodeHasBinaryProperty('a', kQVUnicodePropertyAlphabetic));
    EXPECT_TRUE(QVUnicodeHasBinaryProperty('a', kQVUnicodePropertyLowercase));
    EXPECT_TRUE(QVUnicodeHasBinaryProperty('A', kQVUnicodePropertyUppercase));
    EXPECT_TRUE(QVUnicodeHasBinaryProperty(' ', kQVUnicodePropertyWhiteSpace));
    EXPECT_FALSE(QVUnicodeHasBinaryProperty('1', kQVUnicodePropertyAlphabetic));
    // The count is no property itself, and asking for it gives false instead of a read past the
    // index table.
    EXPECT_FALSE(QVUnicodeHasBinaryProperty('a', kQVUnicodePropertyCount));
    // Bidi class of a Hebrew letter is R (1); its grapheme class is Other.
    EXPECT_EQ(QVUnicodeGetIntegerProperty(0x05D0, kQVUnicodePropertyBidiClass), 1);
    // Carriage return has a grapheme class of its own, 2 in ICU's numbering, apart from the other
    // control characters.
    EXPECT_EQ(QVUnicodeGetIntegerProperty(0x000D, kQVUnicodePropertyGraphemeClusterBreak), 2);
    EXPECT_STREQ(QVUnicodeGetPropertyValueName(kQVUnicodePropertyBidiClass, 1), "Right_To_Left");
}

TEST(QVUnicode, StringProperties)
{
    // The string properties hold full mappings, which may be longer than one code point: sharp s
    // becomes "SS". The simple mappings tested above can give one code point only.
    EXPECT_EQ(std::u16string(QVUnicodeGetStringProperty(0xDF, kQVUnicodePropertyUppercaseMapping)),
        u"SS");
    EXPECT_EQ(
        std::u16string(QVUnicodeGetStringProperty(0xDF, kQVUnicodePropertyCaseFolding)), u"ss");
    EXPECT_EQ(
        std::u16string(QVUnicodeGetStringProperty('A', kQVUnicodePropertyLowercaseMapping)), u"a");
    EXPECT_EQ(std::u16string(QVUnicodeGetStringProperty('A', kQVUnicodePropertyName)),
        u"LATIN CAPITAL LETTER A");
    // A property without a string form gives null. It is compared as a pointer, since a
    // std::u16string must not be built from null.
    EXPECT_EQ(QVUnicodeGetStringProperty('A', kQVUnicodePropertyAge), nullptr);
}

TEST(QVUnicode, PropertyForCharsCoversBothUnitsOfAPair)
{
    // The text has three code points in four units: 'a' at 0, the surrogate pair at 1 and 2, and
    // the Hebrew letter at 3. The output needs one element for each unit.
    const std::u16string text = u"a\U0001F600\u05D0";
    std::vector<uint8_t> bidi(text.size());
    ASSERT_TRUE(QVUnicodeGetPropertyForChars(text.data(), uint32_t(text.size()),
        kQVUnicodePropertyBidiClass, kQVUnicodePropertyElementUInt8, bidi.data()));
    EXPECT_EQ(bidi[0], 0); // L
    EXPECT_EQ(bidi[1], 10); // ON
    EXPECT_EQ(bidi[2], 10);
    EXPECT_EQ(bidi[3], 1); // R

    std::vector<int32_t> upper(text.size());
    ASSERT_TRUE(QVUnicodeGetPropertyForChars(text.data(), uint32_t(text.size()),
        kQVUnicodePropertySimpleUppercaseMapping, kQVUnicodePropertyElementCodepoint,
        upper.data()));
    EXPECT_EQ(upper[0], 'A');
    // Both units of the pair receive the whole code point, here mapped to itself, and not their
    // own surrogate values.
    EXPECT_EQ(upper[1], 0x1F600);
    EXPECT_EQ(upper[2], 0x1F600);

    // A general category mask does not fit one byte.
    std::vector<uint8_t> mask(text.size());
    // The call fails when the property cannot fit the chosen element size, so a caller does not
    // get masks cut down to eight bits.
    EXPECT_FALSE(QVUnicodeGetPropertyForChars(text.data(), uint32_t(text.size()),
        kQVUnicodePropertyGeneralCategoryMask, kQVUnicodePropertyElementUInt8, mask.data()));
}

TEST(QVUnicode, StringElementsOwnTheirText)
{
    // Each element keeps its own text: reading them after the walk gives each
    // code point's name, not the last one's.
    const std::u16string text = u"AB\U0001F600";
    std::vector<QVChar*> names(text.size());
    ASSERT_TRUE(QVUnicodeGetPropertyForChars(text.data(), uint32_t(text.size()),
        kQVUnicodePropertyName, kQVUnicodePropertyElementString, names.data()));
    EXPECT_EQ(std::u16string(names[0]), u"LATIN CAPITAL LETTER A");
    EXPECT_EQ(std::u16string(names[1]), u"LATIN CAPITAL LETTER B");
    EXPECT_EQ(std::u16string(names[2]), u"GRINNING FACE");
    // The two units of a pair share one pointer, not two copies of the name.
    EXPECT_EQ(names[2], names[3]);
    // The array goes back through this function because entries 2 and 3 are the same pointer;
    // deleting entry by entry would free that name twice.
    QVUnicodeFreeStringPropertyElements(names.data(), uint32_t(names.size()));

    std::vector<QVChar*> none(text.size());
    // A property without text is no failure: the call returns true and the elements are null,
    // which leaves nothing to free.
    ASSERT_TRUE(QVUnicodeGetPropertyForChars(text.data(), uint32_t(text.size()),
        kQVUnicodePropertyAge, kQVUnicodePropertyElementString, none.data()));
    EXPECT_EQ(none[0], nullptr);
}

TEST(QVUnicode, StringElementsLeakNothingWhenAllocationFails)
{
    const std::u16string text = u"ABC";
    // With nth = 3 two allocations succeed before the failure, so names made for earlier
    // characters must be freed by the failing call. The test frees none of them itself, and after
    // a false return a caller must not either.
    for (uint64_t nth = 1; nth <= 3; nth++) {
        std::vector<QVChar*> names(text.size());
        int64_t live = QVMemoryTestLiveBlocks();
        QVMemoryTestFailAllocation(nth);
        EXPECT_FALSE(QVUnicodeGetPropertyForChars(text.data(), uint32_t(text.size()),
            kQVUnicodePropertyName, kQVUnicodePropertyElementString, names.data()));
        QVMemoryTestFailAllocation(0);
        EXPECT_TRUE(QVErrorIsPending());
        // Clearing the error before the count matters, since a pending error may hold live blocks
        // of its own.
        QVErrorReset();
        EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
    }
}

TEST(QVUnicode, Predicates)
{
    EXPECT_TRUE(QVUnicodeIsAlphabetic(0x00E9));
    EXPECT_TRUE(QVUnicodeIsHexDigit('f'));
    EXPECT_FALSE(QVUnicodeIsHexDigit('g'));
    EXPECT_TRUE(QVUnicodeIsAlphanumeric('7'));
    EXPECT_TRUE(QVUnicodeIsBlank('\t'));
    // Blank means horizontal space, so a tab counts and a line feed does not.
    EXPECT_FALSE(QVUnicodeIsBlank('\n'));
    EXPECT_TRUE(QVUnicodeIsGraphic('!'));
    EXPECT_FALSE(QVUnicodeIsGraphic(' '));
    // A space is printable but not graphic; the two predicates differ on it.
    EXPECT_TRUE(QVUnicodeIsPrintable(' '));
    EXPECT_FALSE(QVUnicodeIsIdentifierStart('_'));
    // An underscore may continue an identifier but not start one, so a parser that allows a
    // leading underscore must test for it separately.
    EXPECT_TRUE(QVUnicodeIsIdentifierContinue('_'));
    // U+01C5 is a single character with a capital first part and a small second part, neither
    // upper nor lower case.
    EXPECT_TRUE(QVUnicodeIsTitlecase(0x01C5));
    // Digits are not limited to ASCII: this is the Arabic-Indic three. Subtracting '0' from a code
    // point that passes does not give its value.
    EXPECT_TRUE(QVUnicodeIsDigit(0x0663));
    EXPECT_TRUE(QVUnicodeIsControl(0x0007));
    EXPECT_TRUE(QVUnicodeIsPunctuation(0x00AB)); // Pi
    EXPECT_TRUE(QVUnicodeIsPunctuation('-'));
    // The plus sign is a mathematical symbol in Unicode, while the hyphen on the line above is
    // punctuation.
    EXPECT_FALSE(QVUnicodeIsPunctuation('+'));
    EXPECT_TRUE(QVUnicodeIsWhitespace(0x00A0));
}

TEST(QVUnicode, NormalisationForms)
{
    // The text has a part that canonical forms change, 'e' with its mark, and one that only
    // compatibility forms change, the ligature U+FB01. Each of the four forms gives a different
    // result for it or for its composed twin.
    const std::u16string decomposed = u"e\u0301\uFB01";
    EXPECT_EQ(Apply(QVUnicodeNormalize, decomposed), u"\u00E9\uFB01");
    EXPECT_EQ(Apply(QVUnicodeNormalizeNFKC, decomposed), u"\u00E9fi");
    EXPECT_EQ(Apply(QVUnicodeNormalizeNFD, u"\u00E9"), u"e\u0301");
    EXPECT_EQ(Apply(QVUnicodeNormalizeNFKD, u"\u00E9\uFB01"), u"e\u0301fi");
    // Empty input is a success with a count of 0, not an error.
    EXPECT_EQ(Apply(QVUnicodeNormalize, u""), u"");

    EXPECT_TRUE(QVUnicodeIsNormalizedNFC(u"\u00E9", 1));
    EXPECT_FALSE(QVUnicodeIsNormalizedNFC(u"e\u0301", 2));
    EXPECT_TRUE(QVUnicodeIsNormalizedNFD(u"e\u0301", 2));
    EXPECT_FALSE(QVUnicodeIsNormalizedNFKC(u"\uFB01", 1));
    // The composed letter fails here because the compatibility form also takes it apart; it need
    // not contain a ligature.
    EXPECT_FALSE(QVUnicodeIsNormalizedNFKD(u"\u00E9", 1));
}

TEST(QVUnicode, CaseMapping)
{
    // The case functions take a locale first and so do not fit the Transform type. The generic
    // lambda does the work of Apply for them and also checks the terminator.
    auto map = [](auto function, QVLocaleRef locale, const std::u16string& text) {
        QVChar* units = nullptr;
        uint32_t count = 0;
        EXPECT_TRUE(function(locale, text.data(), uint32_t(text.size()), &units, &count));
        // The terminator lies just past the counted units. It has to be read before Take, which
        // frees the array.
        EXPECT_EQ(units[count], 0); // terminated
        return Take(units, count);
    };
    // The result can be longer than the input: six units become seven here, so a caller must use
    // the returned count and not its own length.
    EXPECT_EQ(map(QVUnicodeUppercase, nullptr, u"stra\u00DFe"), u"STRASSE");
    // U+0130 lowers to 'i' and a combining dot above, so lower case can grow too: two units become
    // three.
    EXPECT_EQ(map(QVUnicodeLowercase, nullptr, u"\u0130X"), u"i\u0307x");
    EXPECT_EQ(map(QVUnicodeTitlecase, nullptr, u"hello wORLD"), u"Hello World");
    // Simple folding keeps one code point for one: sharp s stays.
    EXPECT_EQ(Apply(QVUnicodeFold, u"A\u00DF\u00B5\U00010400"), u"a\u00DF\u03BC\U00010428");
}

TEST(QVUnicode, AllocationFailureRaisesOutOfMemory)
{
    int64_t live = QVMemoryTestLiveBlocks();
    QVChar* units = nullptr;
    uint32_t count = 0;
    // The next allocation fails, and the failure is switched off again before the checks. It is
    // set anew for the fold below, so that each function meets its own failure.
    QVMemoryTestFailAllocation(1);
    EXPECT_FALSE(QVUnicodeNormalize(u"abc", 3, &units, &count));
    QVMemoryTestFailAllocation(0);
    EXPECT_TRUE(QVErrorIsPending());
    QVErrorReset();
    QVMemoryTestFailAllocation(1);
    EXPECT_FALSE(QVUnicodeFold(u"abc", 3, &units, &count));
    QVMemoryTestFailAllocation(0);
    EXPECT_TRUE(QVErrorIsPending());
    QVErrorReset();
    // The count is compared once both errors are reset, so it shows that neither the failed calls
    // nor their errors left a block behind.
    EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
}

TEST(QVUnicode, Collation)
{
    // Tertiary strength tells case apart; secondary does not.
    EXPECT_NE(QVUnicodeCollate(nullptr, kQVUnicodeCollateStrengthTertiary, u"a", 1, u"A", 1), 0);
    EXPECT_EQ(QVUnicodeCollate(nullptr, kQVUnicodeCollateStrengthSecondary, u"a", 1, u"A", 1), 0);
    // Primary strength looks at base letters only, so the accent makes no difference.
    EXPECT_EQ(
        QVUnicodeCollate(nullptr, kQVUnicodeCollateStrengthPrimary, u"\u00E9", 1, u"e", 1), 0);
    // Numeric collation orders digit runs by value.
    EXPECT_LT(
        QVUnicodeCollate(nullptr, kQVUnicodeCollateStrengthTertiary | kQVUnicodeCollateNumeric,
            u"a2", 2, u"a10", 3),
        0);
    // Without the numeric flag the digits are compared one by one, and '2' sorts after '1'. The
    // same two strings thus change their order with the flag.
    EXPECT_GT(QVUnicodeCollate(nullptr, kQVUnicodeCollateStrengthTertiary, u"a2", 2, u"a10", 3), 0);
    // Shifted alternate handling ignores punctuation.
    EXPECT_EQ(
        QVUnicodeCollate(nullptr, kQVUnicodeCollateStrengthTertiary | kQVUnicodeCollateShifted,
            u"a-b", 3, u"ab", 2),
        0);

    QVUnicodeCollatorRef collator;
    ASSERT_TRUE(QVUnicodeCreateCollator(nullptr, kQVUnicodeCollateStrengthTertiary, &collator));
    EXPECT_LT(QVUnicodeCollatorCompare(collator, u"apple", 5, u"banana", 6), 0);
    uint8_t* key_a;
    uint8_t* key_b;
    uint32_t length_a, length_b;
    ASSERT_TRUE(QVUnicodeCollatorGetSortKey(collator, u"apple", 5, &key_a, &length_a));
    // This key comes from the one-step function and the other from a collator. They may be
    // compared because both use the same locale and strength; keys made with different settings
    // have no common order.
    ASSERT_TRUE(QVUnicodeCreateSortKey(
        nullptr, kQVUnicodeCollateStrengthTertiary, u"banana", 6, &key_b, &length_b));
    EXPECT_EQ(key_a[length_a - 1], 0); // ICU's keys end in a zero byte
    // The strcmp works because the keys end in a zero byte and ICU puts no zero inside them. A
    // plain byte comparison then gives the same order as the collator.
    EXPECT_LT(std::strcmp(reinterpret_cast<char*>(key_a), reinterpret_cast<char*>(key_b)), 0);
    // The keys belong to the caller and are deleted as arrays, apart from the collator's own
    // release.
    QVMemoryDeleteArray(key_a);
    QVMemoryDeleteArray(key_b);
    QVUnicodeCollatorRelease(collator);
    // Releasing a null collator is allowed and does nothing.
    QVUnicodeCollatorRelease(nullptr);
}

TEST(QVUnicode, CollationFlagsForOptions)
{
    EXPECT_EQ(QVUnicodeCollationFlagsForOptions(0), 0x0Fu);
    EXPECT_EQ(QVUnicodeCollationFlagsForOptions(1), 0x1Fu);
    EXPECT_EQ(QVUnicodeCollationFlagsForOptions(2), 0x03u);
    // The options do not map bit by bit: option 1 adds 0x10 to the flags of 0, yet 3 gives 0x12
    // and not the 0x13 that joining 0x03 and 0x10 would give.
    EXPECT_EQ(QVUnicodeCollationFlagsForOptions(3), 0x12u);
    // The third option bit has no influence here, as 7 gives the same flags as 3.
    EXPECT_EQ(QVUnicodeCollationFlagsForOptions(7), 0x12u);
}
