// Tests of mutable string editing: insertion in both storage forms, buffer
// growth, removal and replacement, padding, find and replace, case changes.

#include "QVStringTestSupport.h"

#include "QVLocale.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

// One string is taken through both storage forms in a fixed order, so each step depends on the one
// before: a character with a native byte keeps byte storage, the first one without widens the
// text, and a later native character does not narrow it again.
TEST(QVStringEdit, AppendingKeepsNativeStorageWhileItCan)
{
    QVStringRef string = MakeMutable(u"ab");
    // U+20AC has the native byte 0x80, so the buffer grows by one byte and the text stays native.
    ASSERT_TRUE(QVStringAppendChar(string, 0x20AC));
    EXPECT_TRUE(QVStringIsNative(string));
    EXPECT_EQ(BytesOf(string), "ab\x80");

    // Capital omega has no native byte, so the whole text has to widen. The byte 0x80 already
    // stored must come out as U+20AC, not as the code unit 0x0080.
    ASSERT_TRUE(QVStringAppendChar(string, 0x03A9));
    EXPECT_FALSE(QVStringIsNative(string));
    EXPECT_EQ(TextOf(string), u"ab\u20AC\u03A9");
    EXPECT_EQ(StringFlags(string) & kQVStringFlagsKnown, 0u);

    // The byte 0xE9 has to be mapped to its character before it is stored, because the string now
    // holds UTF-16 units.
    ASSERT_TRUE(QVStringAppendNativeChar(string, char(0xE9)));
    EXPECT_FALSE(QVStringIsNative(string));
    EXPECT_EQ(TextOf(string), u"ab\u20AC\u03A9\u00E9");
    // The length leaves out the terminator, so the unit at index length must be zero after every
    // edit.
    EXPECT_EQ(string->chars[QVStringGetLength(string)], 0);
    QVValueRelease(string);
}

// Appending a string joins its text whichever way each side keeps it, and
// the joined text drops the number and analysis cached for the old one.
TEST(QVStringEdit, AppendingAStringJoinsItsTextWhateverTheStorage)
{
    // The strings are given as functions that make them, not as ready strings, because an append
    // changes its base. Each row builds its own pair inside the loop, which also releases it. The
    // last two fields give the joined text and whether it must still be in native storage.
    struct Case {
        const char* name;
        QVStringRef (*base)();
        QVStringRef (*other)();
        std::u16string text;
        bool native;
    };
    const Case cases[] = {
        { "native into native room", [] { return MakeMutable(u"12"); },
            [] { return MakeNative("34"); }, u"1234", true },
        { "empty", [] { return MakeMutable(u"12"); }, [] { return MakeNative(""); }, u"12",
            true },
        { "indirect source", [] { return MakeMutable(u"12"); },
            [] {
                QVStringRef copy = nullptr;
                QVStringRef target = MakeNative("56");
                QVStringMutableCopy(target, &copy);
                // The test gives up its own reference here, so the text has to stay readable
                // through the copy alone.
                QVValueRelease(target);
                return copy;
            },
            u"1256", true },
        { "indirect base", [] {
              QVStringRef copy = nullptr;
              QVStringRef target = MakeNative("12");
              QVStringMutableCopy(target, &copy);
              QVValueRelease(target);
              return copy;
          },
            [] { return MakeNative("7"); }, u"127", true },
        { "UTF-16 into native", [] { return MakeMutable(u"12"); },
            [] { return MakeChars(u"\u03A9"); }, u"12\u03A9", false },
        { "native into UTF-16", [] { return MakeMutableUnicode(u"\u03A91"); },
            [] { return MakeNative("2"); }, u"\u03A912", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVStringRef base = c.base();
        QVStringRef other = c.other();
        ASSERT_NE(base, nullptr);
        ASSERT_NE(other, nullptr);
        // A number cached for the old text.
        if (!QVStringIsIndirect(base)) {
            // 99 is the number of neither the old nor the joined text in any row; only the flags
            // are checked afterwards. An indirect base is left out, since these writes go straight
            // into the string's own fields.
            base->number = 99;
            QVStringSetFlags(base, kQVStringFlagHasNumber | kQVStringFlagAnalysed);
        }
        ASSERT_TRUE(QVStringAppend(base, other));
        EXPECT_EQ(TextOf(base), c.text);
        EXPECT_EQ(QVStringIsNative(base), c.native);
        // An indirect base keeps its text elsewhere, so the buffer is looked up through the
        // resolved string, and only after the append, which may have replaced it.
        const QVString* resolved = QVStringResolve(base);
        // This holds for the row that appends an empty string too: the text is still "12", yet the
        // planted number and analysis must be gone.
        EXPECT_EQ(StringFlags(base) & (kQVStringFlagHasNumber | kQVStringFlagAnalysed), 0u);
        if (c.native) {
            EXPECT_EQ(resolved->native[resolved->length], 0);
            // A native result must have all the bits of this mask set, whereas text that has just
            // widened to UTF-16 must have none of them.
            EXPECT_EQ(StringFlags(base) & kQVStringFlagsKnown, kQVStringFlagsKnown);
        } else {
            EXPECT_EQ(resolved->chars[resolved->length], 0);
        }
        QVValueRelease(other);
        QVValueRelease(base);
    }
}

TEST(QVStringEdit, InsertionFormsPlaceTheirText)
{
    QVStringRef source = MakeNative("abcdef");
    // Each row edits "XY" with the source "abcdef" or with text of its own. Offsets past the end
    // count as the end, so inserting at 99 gives the same text as appending.
    const struct {
        const char* name;
        bool (*edit)(QVStringRef string, QVStringRef source);
        const char16_t* text;
    } cases[] = {
        { "append", [](QVStringRef s, QVStringRef o) { return QVStringAppend(s, o); },
            u"XYabcdef" },
        { "prepend", [](QVStringRef s, QVStringRef o) { return QVStringPrepend(s, o); },
            u"abcdefXY" },
        { "insert", [](QVStringRef s, QVStringRef o) { return QVStringInsert(s, 1, o); },
            u"XabcdefY" },
        { "insert beyond the end",
            [](QVStringRef s, QVStringRef o) { return QVStringInsert(s, 99, o); }, u"XYabcdef" },
        { "prepend substring",
            [](QVStringRef s, QVStringRef o) {
                // Ranges are an offset and a length, not a start and an end: { 2, 2 } picks "cd".
                return QVStringPrependSubstring(s, o, { 2, 2 });
            },
            u"cdXY" },
        { "append substring",
            [](QVStringRef s, QVStringRef o) {
                // Only two characters follow offset 4 in "abcdef", so the length 9 is cut to 2 and
                // "ef" is appended.
                return QVStringAppendSubstring(s, o, { 4, 9 });
            },
            u"XYef" },
        { "insert substring",
            [](QVStringRef s, QVStringRef o) {
                // A range that starts past the end of the source is empty. The insertion then adds
                // nothing but still reports success.
                return QVStringInsertSubstring(s, 1, o, { 9, 9 });
            },
            u"XY" },
        { "codepoint",
            [](QVStringRef s, QVStringRef) { return QVStringInsertCodepoint(s, 1, 0x1F600); },
            u"X\U0001F600Y" },
        { "prepend native chars",
            [](QVStringRef s, QVStringRef) { return QVStringPrependNativeChars(s, "\x80!", 2); },
            u"\u20AC!XY" },
        { "prepend chars",
            [](QVStringRef s, QVStringRef) { return QVStringPrependChars(s, u"\u03A9", 1); },
            u"\u03A9XY" },
    };
    for (const auto& test : cases) {
        for (bool unicode : { false, true }) {
            // A new target is made for each run because the edit changes it, while the source is
            // only read and serves all rows.
            QVStringRef string = unicode ? MakeMutableUnicode(u"XY") : MakeMutable(u"XY");
            ASSERT_TRUE(test.edit(string, source)) << test.name;
            EXPECT_EQ(TextOf(string), test.text) << test.name << (unicode ? " (UTF-16)" : "");
            QVValueRelease(string);
        }
    }
    QVValueRelease(source);
}

TEST(QVStringEdit, StringInsertedIntoItselfInsertsItsOldText)
{
    QVStringRef string = MakeMutable(u"abc");
    ASSERT_TRUE(QVStringAppend(string, string));
    EXPECT_EQ(TextOf(string), u"abcabc");
    // The target is "abcabc" by now. Its old text goes in after the first a: "a" + "abcabc" +
    // "bcabc". Reading the source while the tail is being moved would give a different result.
    ASSERT_TRUE(QVStringInsert(string, 1, string));
    EXPECT_EQ(TextOf(string), u"aabcabcbcabc");
    // The range covers 11 of the 12 characters, so the old text of 12 is followed by the one
    // character left over, the final c, which makes 13.
    ASSERT_TRUE(QVStringReplace(string, QVRangeMake(0, 11), string));
    EXPECT_EQ(TextOf(string), u"aabcabcbcabcc");
    QVValueRelease(string);

    // Units taken from the string's own buffer survive its growth.
    string = MakeMutableUnicode(u"\u03A9xyz");
    // The pointer is fetched again on each pass because an append may move the buffer. Each pass
    // copies the first four units, so the length goes from 4 to 4 + 6 * 4 = 28 and the last copy
    // starts at 24.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(QVStringAppendChars(string, QVStringGetCharPtr(string), 4));
    EXPECT_EQ(QVStringGetLength(string), 28u);
    EXPECT_EQ(TextOf(string).substr(24), u"\u03A9xyz");
    QVValueRelease(string);
}

TEST(QVStringEdit, CapacityGrowsInStepsOf64)
{
    QVStringRef string;
    ASSERT_TRUE(QVStringCreateMutable(0, &string));
    // The capacity leaves out the terminator: a block of 64 holds 63 characters and the zero.
    EXPECT_EQ(string->capacity, 63u);
    for (int i = 0; i < 63; ++i)
        ASSERT_TRUE(QVStringAppendNativeChar(string, 'a'));
    EXPECT_EQ(string->capacity, 63u);
    // The 64th character needs 65 places with the terminator, which rounds up to 128 and so gives
    // a capacity of 127.
    ASSERT_TRUE(QVStringAppendNativeChar(string, 'b'));
    EXPECT_EQ(QVStringGetLength(string), 64u);
    EXPECT_EQ(string->capacity, 127u);
    EXPECT_EQ(string->native[64], 0);
    QVValueRelease(string);
}

// Appending to a long string reallocates its buffer a logarithmic number of
// times; the text and its terminator stay right through insertions anywhere
// in the grown buffer, native and UTF-16 alike.
TEST(QVStringEdit, LongStringsGrowByHalfAgain)
{
    for (bool unicode : { false, true }) {
        SCOPED_TRACE(unicode ? "UTF-16" : "native");
        QVStringRef string;
        ASSERT_TRUE(QVStringCreateMutable(0, &string));
        if (unicode) {
            // One character without a native byte moves the string to UTF-16 before the loop, so
            // the digits appended later all go into a UTF-16 buffer.
            ASSERT_TRUE(QVStringAppendChar(string, u'\u4E2D'));
        }
        ASSERT_EQ(QVStringHasFlags(string, kQVStringFlagUnicode), unicode);
        std::u16string expected = unicode ? u"\u4E2D" : u"";
        // Growth is counted by watching the capacity change, so an append that fits the spare room
        // adds nothing to the count.
        uint32_t growths = 0;
        uint32_t capacity = string->capacity;
        for (int i = 0; i < 20000; ++i) {
            ASSERT_TRUE(QVStringAppendNativeChars(string, "0123456789", 10));
            expected += u"0123456789";
            if (string->capacity != capacity) {
                growths += 1;
                capacity = string->capacity;
            }
            ASSERT_GE(capacity, QVStringGetLength(string));
        }
        // 64-unit steps up to 4096 units, then about 14 growths by half.
        EXPECT_LT(growths, 64u + 20u);
        EXPECT_GE(capacity, 200000u);
        // Growing by half may leave at most about half the text's length unused: 200000 * 3 / 2 +
        // 64 = 300064, where the 64 allows for rounding up to a step.
        EXPECT_LT(capacity, 200000u * 3 / 2 + 64);
        // Room to spare: an insertion in the middle and one at the start move
        // the tail, terminator included, within the buffer.
        ASSERT_TRUE(QVStringInsertNativeChars(string, 100000, "ab", 2));
        expected.insert(100000, u"ab");
        ASSERT_TRUE(QVStringInsertNativeChars(string, 0, "c", 1));
        expected.insert(0, u"c");
        // An unchanged capacity shows that the three inserted characters went into the spare room,
        // so the checks below are about moving the tail and not about copying to a new buffer.
        EXPECT_EQ(capacity, string->capacity);
        EXPECT_EQ(TextOf(string), expected);
        uint32_t length = QVStringGetLength(string);
        if (unicode)
            EXPECT_EQ(string->chars[length], 0);
        else
            EXPECT_EQ(string->native[length], 0);
        QVValueRelease(string);
    }
}

TEST(QVStringEdit, LengthLimitFailsAsOutOfMemory)
{
    QVStringRef string = MakeMutable(u"ab");
    // Added to the two characters present, this makes 0x80000001, beyond the signed 32-bit range.
    // The request must be refused before any text moves, and the sum must not wrap to a small
    // size.
    EXPECT_FALSE(QVStringExpandAt(string, 0, 0x7FFFFFFF));
    EXPECT_TRUE(QVErrorIsPending());
    // The error is cleared so that the next check sees the one raised by the padding and not this
    // one.
    QVErrorReset();
    EXPECT_FALSE(QVStringPad(string, 0, 0x7FFFFFFE, nullptr));
    EXPECT_TRUE(QVErrorIsPending());
    QVErrorReset();
    EXPECT_EQ(TextOf(string), u"ab");
    QVValueRelease(string);
}

TEST(QVStringEdit, FailedInsertionLeavesTheText)
{
    // The string is made before arm() is called, so that the failure is aimed at the append. Both
    // outcomes are accepted as long as the text matches the reported result, which is handed back
    // to the helper.
    ForEachAllocationFailure([](auto arm) {
        QVStringRef string = MakeMutable(u"native text");
        arm();
        // Omega forces the native text to widen, so a failure here must not leave the string half
        // converted or without its old bytes.
        bool appended = QVStringAppendChars(string, u"\u03A9", 1);
        EXPECT_EQ(TextOf(string), appended ? u"native text\u03A9" : u"native text");
        QVValueRelease(string);
        return appended;
    });
    // The copy starts out from the source's text and has to part from it when edited. The source
    // must read "shared" whether or not the append succeeds.
    ForEachAllocationFailure([](auto arm) {
        QVStringRef source = MakeNative("shared");
        QVStringRef copy;
        QVStringMutableCopy(source, &copy);
        arm();
        bool appended = QVStringAppendNativeChars(copy, "!", 1);
        EXPECT_EQ(TextOf(copy), appended ? u"shared!" : u"shared");
        EXPECT_EQ(TextOf(source), u"shared");
        QVValueRelease(copy);
        QVValueRelease(source);
        return appended;
    });
}

TEST(QVStringEdit, RemoveSubstringAndReplaceClampTheirRanges)
{
    // Rows run on "abcdef" in both storage forms. A range reaching past the end is cut there:
    // removing { 4, 99 } drops only "ef", and the substring { 8, 1 } is empty.
    const struct {
        const char* name;
        bool (*edit)(QVStringRef string, QVStringRef other);
        const char16_t* text;
    } cases[] = {
        { "remove",
            [](QVStringRef s, QVStringRef) {
                return QVStringRemove(s, { 1, 2 });
            },
            u"adef" },
        { "remove past end",
            [](QVStringRef s, QVStringRef) {
                return QVStringRemove(s, { 4, 99 });
            },
            u"abcd" },
        { "substring",
            [](QVStringRef s, QVStringRef) {
                return QVStringSubstring(s, { 2, 3 });
            },
            u"cde" },
        { "substring beyond",
            [](QVStringRef s, QVStringRef) {
                return QVStringSubstring(s, { 8, 1 });
            },
            u"" },
        { "replace grows",
            [](QVStringRef s, QVStringRef o) {
                // One character gives way to three, so the tail "cdef" moves two places right and
                // the length goes from 6 to 8.
                return QVStringReplace(s, { 1, 1 }, o);
            },
            u"a\u03A9-\u03A9cdef" },
        { "replace shrinks",
            [](QVStringRef s, QVStringRef o) {
                return QVStringReplace(s, { 0, 5 }, o);
            },
            u"\u03A9-\u03A9f" },
        { "replace at end",
            [](QVStringRef s, QVStringRef o) {
                // The offset 9 is brought back to the end at 6 and nothing is left to remove, so
                // the replacement acts as an append.
                return QVStringReplace(s, { 9, 9 }, o);
            },
            u"abcdef\u03A9-\u03A9" },
    };
    // The omegas make native targets widen during the replacement, and the same text must result
    // as from a UTF-16 target.
    QVStringRef other = MakeChars(u"\u03A9-\u03A9");
    for (const auto& test : cases) {
        for (bool unicode : { false, true }) {
            QVStringRef string = unicode ? MakeMutableUnicode(u"abcdef") : MakeMutable(u"abcdef");
            ASSERT_TRUE(test.edit(string, other)) << test.name;
            EXPECT_EQ(TextOf(string), test.text) << test.name << (unicode ? " (UTF-16)" : "");
            QVValueRelease(string);
        }
    }
    QVValueRelease(other);

    QVStringRef string = MakeMutable(u"abc");
    QVStringRef native = MakeNative("\x80\x80");
    ASSERT_TRUE(QVStringReplace(string, QVRangeMake(1, 1), native));
    EXPECT_TRUE(QVStringIsNative(string));
    // The literal is split because a hexadecimal escape takes in every hex digit after it, and the
    // c would become part of \x80.
    EXPECT_EQ(BytesOf(string),
        "a\x80\x80"
        "c");
    QVValueRelease(native);
    QVValueRelease(string);
}

TEST(QVStringEdit, EditsClearTheCachedNumberOfTheTarget)
{
    QVStringRef number = MakeNative("12");
    ASSERT_TRUE(QVStringSetNumericValue(number, 12));
    QVStringRef copy;
    ASSERT_TRUE(QVStringMutableCopy(number, &copy));
    double value = 0;
    EXPECT_TRUE(QVStringGetNumericValue(copy, &value)); // still the target's text
    ASSERT_TRUE(QVStringSubstring(copy, QVRangeMake(0, 1)));
    // The text is now "1", which could be read as a number, but the call reports only a number
    // that has been set. Reporting 12 here would mean the old text's value had outlived the edit.
    EXPECT_FALSE(QVStringGetNumericValue(copy, &value));
    EXPECT_EQ(TextOf(copy), u"1");
    QVValueRelease(copy);
    QVValueRelease(number);
}

TEST(QVStringEdit, PadInsertsRepeatedText)
{
    QVStringRef string = MakeMutable(u"ab");
    QVStringRef pad = MakeNative("-=");
    // The count is of whole copies of the pad, not of characters: three times "-=" inserts six
    // characters at offset 1.
    ASSERT_TRUE(QVStringPad(string, 1, 3, pad));
    EXPECT_EQ(TextOf(string), u"a-=-=-=b");
    QVStringRef unicode_pad = MakeChars(u"\u03A9");
    ASSERT_TRUE(QVStringPad(string, 99, 2, unicode_pad));
    EXPECT_EQ(TextOf(string), u"a-=-=-=b\u03A9\u03A9");
    // Without a pad string, spaces are inserted.
    ASSERT_TRUE(QVStringPad(string, 0, 2, nullptr));
    EXPECT_EQ(TextOf(string), u"  a-=-=-=b\u03A9\u03A9");
    // The string is its own pad, so its 12 units as they stood before the call are inserted once,
    // giving 24.
    ASSERT_TRUE(QVStringPad(string, 0, 1, string));
    EXPECT_EQ(TextOf(string), u"  a-=-=-=b\u03A9\u03A9  a-=-=-=b\u03A9\u03A9");
    QVValueRelease(unicode_pad);
    QVValueRelease(pad);
    QVValueRelease(string);
}

TEST(QVStringEdit, FindAndReplaceReplacesEveryOccurrence)
{
    // An empty pattern matches nowhere, and a pattern that is not found leaves the text alone;
    // both still count as success.
    const struct {
        std::u16string text;
        std::u16string pattern;
        std::u16string replacement;
        QVStringCompareOption options;
        std::u16string result;
    } cases[] = {
        { u"aaa", u"a", u"bb", kQVStringCompareExact, u"bbbbbb" },
        { u"aAa", u"A", u"x", kQVStringCompareCaseless, u"xxx" },
        { u"aAa", u"A", u"x", kQVStringCompareExact, u"axa" },
        { u"one two one", u"one", u"1", kQVStringCompareExact, u"1 two 1" },
        { u"abab", u"ab", u"", kQVStringCompareExact, u"" },
        { u"abc", u"\u03A9", u"x", kQVStringCompareExact, u"abc" },
        { u"x\u03A9y\u03A9", u"\u03A9", u"-", kQVStringCompareExact, u"x-y-" },
        { u"\u03A9\u03A9", u"\u03A9", u"\u20AC", kQVStringCompareExact, u"\u20AC\u20AC" },
        // A native replacement put into Unicode text is read byte by byte.
        { u"a\u03A9b\u03A9", u"\u03A9", u"\r\n", kQVStringCompareExact, u"a\r\nb\r\n" },
        { u"abc", u"", u"x", kQVStringCompareExact, u"abc" },
        { u"", u"a", u"x", kQVStringCompareExact, u"" },
    };
    for (const auto& test : cases) {
        QVStringRef string = MakeMutable(test.text);
        QVStringRef pattern = MakeChars(test.pattern);
        QVStringRef replacement = MakeChars(test.replacement);
        bool native_before = QVStringIsNative(string);
        ASSERT_TRUE(QVStringFindAndReplace(string, pattern, replacement, test.options));
        EXPECT_EQ(TextOf(string), test.result);
        // Every row with native text and a native pattern also has an ASCII replacement, so
        // nothing forces the text to widen. A new row that puts a character such as omega into
        // native text would need this condition changed.
        if (native_before && QVStringIsNative(pattern)) {
            EXPECT_TRUE(QVStringIsNative(string));
        }
        QVValueRelease(replacement);
        QVValueRelease(pattern);
        QVValueRelease(string);
    }
}

TEST(QVStringEdit, FindAndReplaceCharReplacesInPlace)
{
    QVStringRef string = MakeMutable(u"\u20ACuro \u20AC");
    ASSERT_TRUE(QVStringFindAndReplaceChar(string, 0x20AC, 'E', kQVStringCompareExact));
    EXPECT_TRUE(QVStringIsNative(string));
    EXPECT_EQ(TextOf(string), u"Euro E");
    ASSERT_TRUE(QVStringFindAndReplaceChar(string, 'E', 0x03A9, kQVStringCompareExact));
    EXPECT_EQ(TextOf(string), u"\u03A9uro \u03A9");
    // The replacement takes a surrogate pair where one unit stood, so the text grows from 6 to 8
    // units and the second match shifts.
    ASSERT_TRUE(QVStringFindAndReplaceChar(string, 0x03A9, 0x1F600, kQVStringCompareExact));
    EXPECT_EQ(TextOf(string), u"\U0001F600uro \U0001F600");
    // The caseless search for U finds the u, which is replaced by itself, so the text stays the
    // same.
    ASSERT_TRUE(QVStringFindAndReplaceChar(string, 'U', 'u', kQVStringCompareCaseless));
    EXPECT_EQ(TextOf(string), u"\U0001F600uro \U0001F600");
    QVValueRelease(string);
}

TEST(QVStringEdit, FoldOnlyForCaselessOptions)
{
    for (bool unicode : { false, true }) {
        QVStringRef string = unicode ? MakeMutableUnicode(u"ABC") : MakeMutable(u"ABC");
        ASSERT_TRUE(QVStringFold(string, kQVStringCompareExact));
        EXPECT_EQ(TextOf(string), u"ABC");
        ASSERT_TRUE(QVStringFold(string, kQVStringCompareCaseless));
        EXPECT_EQ(TextOf(string), u"abc");
        // Folding keeps the storage form: the UTF-16 text is not narrowed even though "abc" would
        // fit in bytes.
        EXPECT_EQ(QVStringIsNative(string), !unicode);
        QVValueRelease(string);
    }
}

// Native text changes case through the native tables: a character whose
// other case is not native (the sharp s, the micro sign, the florin) stays
// itself, and the locale is not consulted. UTF-16 text takes the full
// Unicode mapping for the locale, which may change its length.
TEST(QVStringEdit, CaseChangesOfNativeTextUseTheNativeTables)
{
    // Upper case needs a column for each storage form, while one lower-case column serves both,
    // because these texts lower-case alike in either form. The first row grows from 6 to 7
    // characters in UTF-16, where the sharp s becomes SS.
    const struct {
        std::u16string text;
        std::u16string upper;
        std::u16string upper_native;
        std::u16string lower;
    } cases[] = {
        { u"Stra\u00DFe", u"STRASSE", u"STRA\u00DFE", u"stra\u00DFe" },
        { u"\u00B5m \u0192", u"\u039CM \u0191", u"\u00B5M \u0192", u"\u00B5m \u0192" },
        { u"\u00FF\u0178 \u0161", u"\u0178\u0178 \u0160", u"\u0178\u0178 \u0160", u"\u00FF\u00FF \u0161" },
        { u"Caf\u00E9 OK", u"CAF\u00C9 OK", u"CAF\u00C9 OK", u"caf\u00E9 ok" },
    };
    for (const auto& test : cases) {
        for (bool unicode : { false, true }) {
            const char* form = unicode ? " (UTF-16)" : " (native)";
            // Both changes work in place, so each direction starts from its own string.
            QVStringRef upper = unicode ? MakeMutableUnicode(test.text) : MakeMutable(test.text);
            QVStringRef lower = unicode ? MakeMutableUnicode(test.text) : MakeMutable(test.text);
            ASSERT_EQ(QVStringIsNative(upper), !unicode);
            ASSERT_TRUE(QVStringUppercase(upper, nullptr));
            ASSERT_TRUE(QVStringLowercase(lower, nullptr));
            EXPECT_EQ(TextOf(upper), unicode ? test.upper : test.upper_native) << form;
            EXPECT_EQ(TextOf(lower), test.lower) << form;
            EXPECT_EQ(QVStringIsNative(upper), !unicode) << form;
            QVValueRelease(upper);
            QVValueRelease(lower);
        }
    }
}

TEST(QVStringEdit, TurkicCaseChangesApplyToUnicodeText)
{
    QVLocaleRef turkish = nullptr;
    ASSERT_TRUE(QVLocaleCreateWithName(QVSTR("tr_TR"), &turkish));
    ASSERT_NE(turkish, nullptr);
    for (bool unicode : { false, true }) {
        QVStringRef upper = unicode ? MakeMutableUnicode(u"Ii") : MakeMutable(u"Ii");
        QVStringRef lower = unicode ? MakeMutableUnicode(u"Ii") : MakeMutable(u"Ii");
        ASSERT_TRUE(QVStringUppercase(upper, turkish));
        ASSERT_TRUE(QVStringLowercase(lower, turkish));
        // Turkish pairs dotted i with U+0130 and dotless U+0131 with I. Only the UTF-16 text
        // follows this; the native text gives plain II and ii.
        EXPECT_EQ(TextOf(upper), unicode ? u"I\u0130" : u"II");
        EXPECT_EQ(TextOf(lower), unicode ? u"\u0131i" : u"ii");
        QVValueRelease(upper);
        QVValueRelease(lower);
    }
    QVLocaleRelease(turkish);
}

TEST(QVStringEdit, GrowthRefusedByTheAllocatorFailsAndKeepsTheText)
{
    // Doubling a string onto itself, and growing it in place, until the
    // buffer it needs is more than the allocator gives.
    QVStringRef string = MakeMutable(u"x");
    QVMemoryTestLimitRequests(4096);
    uint32_t length = 1;
    // The length doubles only after a successful append, so it ends as the length of the last good
    // text. Going from 2048 to 4096 characters needs 4097 bytes with the terminator, one more than
    // the limit.
    while (QVStringAppend(string, string))
        length *= 2;
    // The limit is lifted before the checks, so that they do not run under it themselves.
    QVMemoryTestLimitRequests(0);
    EXPECT_EQ(length, 2048u);
    QVErrorRef error = nullptr;
    // Catching the error takes it out of the pending state, so the pending check after the second
    // loop can only be met by a new one.
    ASSERT_TRUE(QVErrorCatch(&error));
    EXPECT_EQ(QVValueGetTypeInfo(error), kQVOutOfMemoryErrorTypeInfo);
    QVValueRelease(error);
    EXPECT_EQ(QVStringGetLength(string), length);
    EXPECT_EQ(TextOf(string), std::u16string(length, u'x'));

    QVMemoryTestLimitRequests(4096);
    // Appends that fit the spare room ask for no memory, so the point of refusal depends on the
    // growth steps. The loop therefore counts its successes and expects no fixed length.
    while (QVStringAppendNativeChars(string, "y", 1))
        length += 1;
    QVMemoryTestLimitRequests(0);
    EXPECT_TRUE(QVErrorIsPending());
    QVErrorReset();
    EXPECT_EQ(QVStringGetLength(string), length);
    // A final y shows that at least one single-byte append succeeded after the refused doubling,
    // so the string was still usable.
    EXPECT_EQ(TextOf(string).back(), u'y');
    QVValueRelease(string);
}
