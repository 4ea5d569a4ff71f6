// Tests of string values: the native code page, creation, storage forms,
// copy-on-write copies, character access and the value-core callbacks.

#include "QVStringTestSupport.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <oleauto.h>

#include <cstring>

// Checks what string values contain and how they store it. Text is held as native bytes, one a
// character, or as UTF-16 units, and a mutable string may be indirect, pointing at an immutable
// target until its next edit. The tests therefore read the text through helpers and also look at
// capacity, target, flags, object identity and retain counts. Forms that take over a reference or
// buffer are tested for who owns it afterwards, and some creation paths are rerun with one
// allocation after another failing. References obtained from creation and copy calls are released
// by the test, even when they turn out to be the shared empty constant.
TEST(QVNativeCharset, MapsUnitsToBytes)
{
    struct Case {
        QVChar unit;
        bool maps;
        uint8_t byte;
    };
    // The mapping is that of Windows-1252. The euro sign takes byte 0x80, so unit 0x0080 has no
    // byte of its own and does not map, and 0x0083 loses its byte to another character in the same
    // way. Bytes which that code page leaves undefined, such as 0x81 and 0x8D, stand for the unit
    // of the same value.
    const Case cases[] = {
        { u'A', true, 'A' },
        { 0x00E9, true, 0xE9 },
        { 0x20AC, true, 0x80 },
        { 0x0081, true, 0x81 },
        { 0x008D, true, 0x8D },
        { 0x0178, true, 0x9F },
        { 0x2122, true, 0x99 },
        { 0x00A0, true, 0xA0 },
        { 0x0080, false, 0 },
        { 0x0083, false, 0 },
        { 0x03A9, false, 0 },
        { 0xFFFF, false, 0 },
    };
    for (const Case& test : cases) {
        QVNativeChar byte = 0;
        EXPECT_EQ(QVUnicodeCharMapToNative(test.unit, &byte), test.maps) << int(test.unit);
        if (test.maps) {
            // The cast matters because a native character is a plain char: where that is signed,
            // 0xE9 would compare as a negative number.
            EXPECT_EQ(static_cast<uint8_t>(byte), test.byte) << int(test.unit);
        }
        EXPECT_EQ(QVUnicodeCharMapToNativeLossy(test.unit), test.maps ? char(test.byte) : '?');
    }
}

TEST(QVNativeCharset, EveryByteRoundTrips)
{
    // Every byte needs a unit of its own, the undefined ones included, or turning native storage
    // into UTF-16 and back would change the text.
    for (uint32_t value = 0; value < 256; ++value) {
        QVChar unit = QVUnicodeCharMapFromNative(static_cast<QVNativeChar>(value));
        QVNativeChar back = 0;
        ASSERT_TRUE(QVUnicodeCharMapToNative(unit, &back)) << value;
        EXPECT_EQ(static_cast<uint8_t>(back), value);
    }
    EXPECT_EQ(QVUnicodeCharMapFromNative(char(0x80)), 0x20AC);
    EXPECT_EQ(QVUnicodeCharMapFromNative(char(0x9D)), 0x009D);
}

TEST(QVNativeCharset, CaseTablesPairWithinTheCodePage)
{
    // Both helpers return unsigned bytes, so that results above 0x7F compare equal to the hex
    // values below.
    auto lower = [](int byte) { return uint8_t(QVNativeCharLowercase(char(byte))); };
    auto upper = [](int byte) { return uint8_t(QVNativeCharUppercase(char(byte))); };
    // 0xFF is the small y with diaeresis. Its capital is U+0178, which this code page keeps at
    // 0x9F, away from the usual distance of 0x20.
    EXPECT_EQ(upper(0xFF), 0x9F);
    EXPECT_EQ(lower(0x9F), 0xFF);
    EXPECT_EQ(lower(0x8A), 0x9A);
    EXPECT_EQ(upper(0x9C), 0x8C);
    EXPECT_EQ(lower(0xC9), 0xE9);
    EXPECT_EQ(upper('q'), 'Q');
    // These bytes have no partner within the code page: the capital of the micro sign 0xB5 is a
    // Greek letter, 0xDF has no single capital here, and 0xD7 and 0xF7 are the multiplication and
    // division signs.
    for (int fixed : { 0xB5, 0xDF, 0x83, 0xD7, 0xF7, 0x31 }) {
        EXPECT_EQ(lower(fixed), fixed);
        EXPECT_EQ(upper(fixed), fixed);
    }
    int cased = 0;
    for (int byte = 0; byte < 256; ++byte)
        cased += QVNativeCharIsCased(uint8_t(byte)) ? 1 : 0;
    // 52 ASCII letters, 60 from 0xC0 to 0xFE without 0xD7, 0xDF and 0xF7, six at 0x8A, 0x8C, 0x8E,
    // 0x9A, 0x9C and 0x9E, and the pair 0x9F and 0xFF.
    EXPECT_EQ(cased, 120);
}

TEST(QVString, ConstantsAreNative)
{
    const struct {
        QVStringRef string;
        const char* text;
        // Given explicitly because the NUL string has one character, which a search for the
        // terminator would count as none.
        uint32_t length;
    } constants[] = {
        { kQVEmptyString, "", 0 },
        { kQVTrueString, "true", 4 },
        { kQVFalseString, "false", 5 },
        { kQVMixedString, "mixed", 5 },
        { kQVCommaString, ",", 1 },
        { kQVLineEndString, "\n", 1 },
        { kQVTabString, "\t", 1 },
        { kQVNulString, "\0", 1 },
    };
    for (const auto& constant : constants) {
        ASSERT_NE(constant.string, nullptr);
        EXPECT_TRUE(QVStringIsNative(constant.string));
        EXPECT_FALSE(QVStringIsMutable(constant.string));
        EXPECT_EQ(BytesOf(constant.string), std::string(constant.text, constant.length));
    }
    EXPECT_EQ(QVStringGetCharAtIndex(kQVNulString, 0), 0);
}

TEST(QVString, CreateWithCharsStoresNativelyWhenItCan)
{
    struct Case {
        std::u16string units;
        bool native;
        std::string bytes;
    };
    // One unit without a native byte sends the whole text to UTF-16: "abc" would fit, but the
    // U+0080 after it does not.
    const Case cases[] = {
        { u"\u00E9", true, "\xE9" },
        { u"\u20AC", true, "\x80" },
        { u"\u0081", true, "\x81" },
        { u"ab\u0178", true, "ab\x9F" },
        { u"\u03A9", false, "" },
        { u"abc\u0080", false, "" },
    };
    for (const Case& test : cases) {
        QVStringRef string = MakeChars(test.units);
        ASSERT_NE(string, nullptr);
        EXPECT_EQ(QVStringIsNative(string), test.native);
        // For UTF-16 text creation claims no facts: the known flags stay clear until something
        // analyses the text.
        if (test.native)
            EXPECT_EQ(BytesOf(string), test.bytes);
        else
            EXPECT_EQ(StringFlags(string) & kQVStringFlagsKnown, 0u);
        EXPECT_EQ(TextOf(string), test.units);
        QVValueRelease(string);
    }
}

// Long runs are mapped in blocks: every kind of unit, at every position of a
// block and in the tail after the last whole block, decides the storage.
TEST(QVString, CreateWithCharsMapsLongRunsUnitByUnit)
{
    // 0x0180, 0x1080 and 0x8080 end in the same byte as 0x0080, so a block check that looked at
    // low bytes alone, or narrowed with wrapping, would show up here.
    const QVChar units[] = { 0x0000, 0x007F, 0x0080, 0x0081, 0x009F, 0x00A0, 0x00FF, 0x0100, 0x0180,
        0x1080, 0x20AC, 0x2122, 0x8080, 0xFFFF };
    for (QVChar unit : units) {
        QVNativeChar expected = 0;
        // The single-unit mapping decides what the block path must produce.
        bool maps = QVUnicodeCharMapToNative(unit, &expected);
        // The positions lie on both sides of likely block edges, such as 7 and 8 or 63 and 64.
        // With 131 units, 130 is the last one and falls into the tail for blocks of 8, 16, 32 or
        // 64.
        for (uint32_t position : { 0u, 7u, 8u, 31u, 63u, 64u, 100u, 130u }) {
            std::u16string text(131, u'a');
            text[position] = unit;
            QVStringRef string = MakeChars(text);
            ASSERT_EQ(QVStringIsNative(string), maps) << int(unit) << " at " << position;
            if (maps) {
                std::string bytes(131, 'a');
                bytes[position] = expected;
                EXPECT_EQ(BytesOf(string), bytes) << int(unit) << " at " << position;
            }
            EXPECT_EQ(TextOf(string), text);
            QVValueRelease(string);
        }
    }
}

TEST(QVString, EmptyInputsGiveTheEmptyConstant)
{
    QVStringRef strings[5];
    ASSERT_TRUE(QVStringCreateWithChars(u"x", 0, &strings[0]));
    // A null pointer wins over the count: the 3 is ignored and nothing is read.
    ASSERT_TRUE(QVStringCreateWithNativeChars(nullptr, 3, &strings[1]));
    ASSERT_TRUE(QVStringCreateWithCString(nullptr, &strings[2]));
    ASSERT_TRUE(QVStringCreateWithWString(u"", &strings[3]));
    const uint8_t pascal[] = { 0 };
    ASSERT_TRUE(QVStringCreateWithPascalString(pascal, &strings[4]));
    for (QVStringRef string : strings) {
        // Compares identity, not text: the five creation paths hand out the one shared empty
        // object, and each result is still released.
        EXPECT_EQ(string, kQVEmptyString);
        QVValueRelease(string);
    }
    const uint8_t longer[] = { 2, 'h', 'i' };
    QVStringRef untouched = nullptr;
    EXPECT_FALSE(QVStringCreateWithPascalString(longer, &untouched));
    EXPECT_FALSE(QVErrorIsPending());
    EXPECT_EQ(untouched, nullptr);
}

TEST(QVString, CreateWithWStringReadsToTheTerminator)
{
    QVStringRef string;
    ASSERT_TRUE(QVStringCreateWithWString(u"h\u00E9llo", &string));
    EXPECT_TRUE(QVStringIsNative(string));
    EXPECT_EQ(TextOf(string), u"h\u00E9llo");
    QVValueRelease(string);
}

TEST(QVString, NativeBufferIsTakenOver)
{
    void* block;
    ASSERT_TRUE(QVMemoryAllocate(16, &block));
    // Copies five bytes and no terminator, so the terminator that GetCString relies on below must
    // come from the string code.
    std::memcpy(block, "hello", 5);
    QVStringRef string;
    ASSERT_TRUE(
        QVStringCreateWithNativeCharBufferAndRelease(static_cast<char*>(block), 5, 16, &string));
    // The block itself becomes the storage; nothing is copied.
    EXPECT_EQ(string->native, block);
    // Capacity leaves out the byte kept for the terminator: 16 - 1 = 15.
    EXPECT_EQ(string->capacity, 15u);
    EXPECT_EQ(QVStringGetCString(string), std::string("hello"));
    QVValueRelease(string);

    // A buffer without room for the terminator grows to count + 1.
    ASSERT_TRUE(QVMemoryAllocate(3, &block));
    std::memcpy(block, "abc", 3);
    ASSERT_TRUE(QVStringCreateWithNativeCharsAndRelease(static_cast<char*>(block), 3, &string));
    EXPECT_EQ(QVStringGetCString(string), std::string("abc"));
    // Three characters and the terminator need four bytes, which again counts as a capacity of 3.
    EXPECT_EQ(string->capacity, 3u);
    QVValueRelease(string);

    // Counted before the block is allocated, so an equal count afterwards proves that the call
    // freed the block, although the result is the constant and has no use for it.
    int64_t live = QVMemoryTestLiveBlocks();
    ASSERT_TRUE(QVMemoryAllocate(8, &block));
    ASSERT_TRUE(QVStringCreateWithNativeCharsAndRelease(static_cast<char*>(block), 0, &string));
    EXPECT_EQ(string, kQVEmptyString);
    EXPECT_EQ(QVMemoryTestLiveBlocks(), live);
    QVValueRelease(string);
}

TEST(QVString, TakenOverBufferIsFreedOnlyOnSuccess)
{
    ForEachAllocationFailure([](auto arm) {
        void* block;
        // Six units are five characters and the terminator. The block is made before arm() is
        // called, so the induced failure hits the creation and not this setup.
        QVMemoryAllocateCopy(u"\u03A9mega", 6 * sizeof(QVChar), &block);
        QVStringRef string;
        arm();
        // Ownership moves on success alone. After a failure the caller still has to free the
        // block, and the harness would report it as left behind otherwise.
        if (!QVStringCreateWithCharsAndRelease(static_cast<QVChar*>(block), 5, &string)) {
            // Still the caller's: it must be intact.
            EXPECT_EQ(static_cast<QVChar*>(block)[0], 0x03A9);
            QVMemoryDeallocate(block);
            return false;
        }
        EXPECT_EQ(TextOf(string), u"\u03A9mega");
        QVValueRelease(string);
        return true;
    });
    // The same contract for a native C string, whose length is found from its terminator.
    ForEachAllocationFailure([](auto arm) {
        void* block;
        QVMemoryAllocateCopy("native", 7, &block);
        QVStringRef string;
        arm();
        if (!QVStringCreateWithCStringAndRelease(static_cast<char*>(block), &string)) {
            EXPECT_STREQ(static_cast<char*>(block), "native");
            QVMemoryDeallocate(block);
            return false;
        }
        QVValueRelease(string);
        return true;
    });
}

TEST(QVString, CreationFailsCleanlyWithoutMemory)
{
    ForEachAllocationFailure([](auto arm) {
        QVStringRef string;
        arm();
        // The omegas have no native byte, so this run goes through the UTF-16 path. On failure
        // there is nothing to release, and the harness checks that no half-built string stays
        // allocated.
        if (!QVStringCreateWithChars(u"\u03A9\u03A9", 2, &string)) return false;
        QVValueRelease(string);
        return true;
    });
    ForEachAllocationFailure([](auto arm) {
        QVStringRef string;
        arm();
        if (!QVStringCreateMutable(10, &string)) return false;
        QVValueRelease(string);
        return true;
    });
}

TEST(QVString, CreateMutableRoundsItsCapacity)
{
    const struct {
        uint32_t hint;
        uint32_t capacity;
    } cases[] = { { 0, 63 }, { 1, 63 }, { 63, 63 }, { 64, 127 }, { 200, 255 } };
    // The hint plus one for the terminator is rounded up to a block of 64, 128 or 256, and
    // capacity is that less one. 63 + 1 fits 64 and gives 63, while 64 + 1 needs 128 and gives
    // 127.
    for (const auto& test : cases) {
        QVStringRef string;
        ASSERT_TRUE(QVStringCreateMutable(test.hint, &string));
        EXPECT_TRUE(QVStringIsMutable(string));
        EXPECT_TRUE(QVStringIsNative(string));
        EXPECT_EQ(QVStringGetLength(string), 0u);
        EXPECT_EQ(string->capacity, test.capacity) << test.hint;
        QVValueRelease(string);
    }
}

TEST(QVString, ConstantStringsAreUniqued)
{
    // Two separate uses of the macro with equal text must give one object, so constants can be
    // compared by pointer. They are not released here.
    QVStringRef first = QVSTR("uniqued constant");
    QVStringRef second = QVSTR("uniqued constant");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(QVValueIsUnique(first));
    EXPECT_NE(QVSTR("another constant"), first);
}

TEST(QVString, CopyOfImmutableSharesIt)
{
    QVStringRef string = MakeNative("shared");
    QVStringRef copy;
    ASSERT_TRUE(QVStringCopy(string, &copy));
    EXPECT_EQ(copy, string);
    // An immutable string needs no second buffer: the copy is the same object with one more
    // reference, which is why it is released twice.
    EXPECT_EQ(QVValueGetRetainCount(string), 2u);
    QVValueRelease(copy);
    QVValueRelease(string);
}

TEST(QVString, CopyingAnUneditedMutableStringTwiceGivesTheSameString)
{
    QVStringRef mutable_string = MakeMutable(u"abc");
    QVStringRef first;
    QVStringRef second;
    // The first copy moves the text into an immutable string and leaves the mutable one pointing
    // at it. The second finds that target and retains it again.
    ASSERT_TRUE(QVStringCopy(mutable_string, &first));
    ASSERT_TRUE(QVStringCopy(mutable_string, &second));
    EXPECT_EQ(first, second);
    EXPECT_FALSE(QVStringIsMutable(first));
    EXPECT_EQ(QVValueGetRetainCount(first), 3u); // both copies and the mutable string
    // An immutable string keeps no room to grow, which shows as capacity 0.
    EXPECT_EQ(first->capacity, 0u);
    EXPECT_TRUE(QVStringIsIndirect(mutable_string));
    EXPECT_EQ(mutable_string->target, first);

    // The next edit makes the mutable string direct; the copy keeps its text.
    ASSERT_TRUE(QVStringAppendNativeChar(mutable_string, 'd'));
    EXPECT_FALSE(QVStringIsIndirect(mutable_string));
    EXPECT_EQ(TextOf(mutable_string), u"abcd");
    EXPECT_EQ(TextOf(first), u"abc");
    QVValueRelease(first);
    QVValueRelease(second);
    QVValueRelease(mutable_string);
}

TEST(QVString, CopyOfEmptyMutableStringIsTheEmptyConstant)
{
    QVStringRef mutable_string;
    ASSERT_TRUE(QVStringCreateMutable(0, &mutable_string));
    QVStringRef copy;
    ASSERT_TRUE(QVStringCopy(mutable_string, &copy));
    EXPECT_EQ(copy, kQVEmptyString);
    // The edit must give the mutable string storage of its own. Writing through to the shared
    // constant would change every empty string in the process, which the length check below rules
    // out.
    ASSERT_TRUE(QVStringAppendNativeChar(mutable_string, 'x'));
    EXPECT_EQ(TextOf(mutable_string), u"x");
    EXPECT_EQ(QVStringGetLength(kQVEmptyString), 0u);
    QVValueRelease(copy);
    QVValueRelease(mutable_string);
}

TEST(QVString, MutableCopyOfImmutableIsIndirectUntilEdited)
{
    QVStringRef source = MakeNative("source");
    QVStringRef copy;
    ASSERT_TRUE(QVStringMutableCopy(source, &copy));
    EXPECT_TRUE(QVStringIsMutable(copy));
    EXPECT_TRUE(QVStringIsIndirect(copy));
    // Nothing is copied yet: the mutable string refers to the source, and its length is read
    // through that target.
    EXPECT_EQ(copy->target, source);
    EXPECT_EQ(QVStringGetLength(copy), 6u);
    ASSERT_TRUE(QVStringAppendNativeChars(copy, "!!", 2));
    EXPECT_EQ(TextOf(copy), u"source!!");
    EXPECT_EQ(TextOf(source), u"source");
    // The edit copied the text and gave up the target, so the count is back to the test's own
    // reference.
    EXPECT_EQ(QVValueGetRetainCount(source), 1u);
    QVValueRelease(copy);
    QVValueRelease(source);
}

TEST(QVString, MutableCopyOfMutableStringSharesOneTarget)
{
    QVStringRef original = MakeMutable(u"\u03A9 text");
    QVStringRef copy;
    // The original is mutable, so its text cannot be shared as it stands. It moves into an
    // immutable target, and both strings end up indirect.
    ASSERT_TRUE(QVStringMutableCopy(original, &copy));
    ASSERT_TRUE(QVStringIsIndirect(original));
    ASSERT_TRUE(QVStringIsIndirect(copy));
    EXPECT_EQ(original->target, copy->target);
    // The storage form is answered through the target, which is UTF-16 because of the omega.
    EXPECT_FALSE(QVStringIsNative(copy));
    // Each edit detaches its own string. The different endings show that neither writes into text
    // the other still reads.
    ASSERT_TRUE(QVStringAppendNativeChar(copy, '1'));
    ASSERT_TRUE(QVStringAppendNativeChar(original, '2'));
    EXPECT_EQ(TextOf(copy), u"\u03A9 text1");
    EXPECT_EQ(TextOf(original), u"\u03A9 text2");
    QVValueRelease(copy);
    QVValueRelease(original);
}

TEST(QVString, AndReleaseFormsChangeASolelyHeldStringInPlace)
{
    QVStringRef string = MakeMutable(u"in place");
    // Keeps the address for comparison, because the calls below consume the reference that was
    // passed in.
    QVStringRef same = string;
    QVStringRef copy;
    // With one holder nobody else can notice the change, so the string itself is turned immutable
    // instead of being copied.
    ASSERT_TRUE(QVStringCopyAndRelease(string, &copy));
    EXPECT_EQ(copy, same);
    EXPECT_FALSE(QVStringIsMutable(copy));
    EXPECT_EQ(copy->capacity, 0u);
    QVStringRef mutable_again;
    ASSERT_TRUE(QVStringMutableCopyAndRelease(copy, &mutable_again));
    EXPECT_EQ(mutable_again, same);
    EXPECT_TRUE(QVStringIsMutable(mutable_again));
    ASSERT_TRUE(QVStringAppendNativeChar(mutable_again, '!'));
    EXPECT_EQ(TextOf(mutable_again), u"in place!");

    // Shared: a real copy, and the caller's reference is dropped.
    QVValueRetain(mutable_again);
    ASSERT_TRUE(QVStringCopyAndRelease(mutable_again, &copy));
    EXPECT_NE(copy, mutable_again);
    // The count was 2 after the retain and the call dropped one, so the string stays valid and
    // needs one more release.
    EXPECT_EQ(QVValueGetRetainCount(mutable_again), 1u);
    QVValueRelease(copy);
    QVValueRelease(mutable_again);
}

TEST(QVString, CopySubstringClampsItsRange)
{
    QVStringRef string = MakeNative("abcdef");
    // The last field says whether the result is the source object itself. Here {0, 7}, which
    // reaches past the six characters, gives the source back, while the exact {0, 6} gives a new
    // string. In {3, 0xFFFFFFFF} offset plus length would wrap to 2 in 32 bits, so the length has
    // to be held against what remains: 6 - 3 = 3.
    const struct {
        QVRange range;
        const char16_t* text;
        bool same;
    } cases[] = {
        { { 0, 6 }, u"abcdef", false },
        { { 0, 7 }, u"abcdef", true },
        { { 2, 2 }, u"cd", false },
        { { 4, 100 }, u"ef", false },
        { { 9, 2 }, u"", false },
        { { 3, 0xFFFFFFFF }, u"def", false },
    };
    for (const auto& test : cases) {
        QVStringRef copy;
        ASSERT_TRUE(QVStringCopySubstring(string, test.range, &copy));
        EXPECT_EQ(TextOf(copy), test.text);
        EXPECT_EQ(copy == string, test.same) << test.range.offset << "," << test.range.length;
        QVValueRelease(copy);
    }
    QVValueRelease(string);

    // A UTF-16 source gives native storage for a range that fits.
    QVStringRef unicode = MakeChars(u"ab\u03A9");
    QVStringRef part;
    // The range stops before the omega, the one unit that kept the source from native storage.
    ASSERT_TRUE(QVStringCopySubstring(unicode, QVRangeMake(0, 2), &part));
    EXPECT_TRUE(QVStringIsNative(part));
    EXPECT_EQ(TextOf(part), u"ab");
    QVValueRelease(part);
    QVValueRelease(unicode);
}

TEST(QVString, MutableCopySubstringKeepsTheStorageForm)
{
    QVStringRef unicode = MakeChars(u"xy\u03A9z");
    QVStringRef copy;
    // Units 1 and 2 are 'y' and the omega.
    ASSERT_TRUE(QVStringMutableCopySubstring(unicode, QVRangeMake(1, 2), &copy));
    EXPECT_TRUE(QVStringIsMutable(copy));
    // Part of a text cannot be shared through a target, so the copy gets a buffer of its own at
    // once.
    EXPECT_FALSE(QVStringIsIndirect(copy));
    EXPECT_FALSE(QVStringIsNative(copy));
    EXPECT_EQ(StringFlags(copy) & kQVStringFlagsKnown, 0u);
    EXPECT_EQ(TextOf(copy), u"y\u03A9");
    // Two units and a terminator, rounded up to 64 and less one, leave room for later edits.
    EXPECT_EQ(copy->capacity, 63u);
    QVValueRelease(copy);
    QVValueRelease(unicode);

    QVStringRef native = MakeNative("native");
    // The length 100 is cut to the four characters after offset 2.
    ASSERT_TRUE(QVStringMutableCopySubstring(native, QVRangeMake(2, 100), &copy));
    EXPECT_TRUE(QVStringIsNative(copy));
    EXPECT_EQ(TextOf(copy), u"tive");
    QVValueRelease(copy);
    QVValueRelease(native);
}

TEST(QVString, NativizeGivesOneByteACharacter)
{
    // Conversion works on whole characters, not units. 'e' with an acute composes to the single
    // byte 0xE9, a surrogate pair gives one "?" and not two, and 'x' with two marks has no native
    // form and becomes one "?".
    const struct {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        { u"e\u0301", "\xE9" },
        { u"\u4E00\u4E8C", "??" },
        { u"\U0001F600", "?" },
        { u"a\u03A9\u20AC", "a?\x80" },
        { u"x\u0301\u0302y", "?y" },
    };
    for (const auto& test : cases) {
        QVStringRef string = MakeChars(test.text);
        // Makes sure the conversion has something to do: each text must start out in UTF-16.
        ASSERT_FALSE(QVStringIsNative(string));
        ASSERT_TRUE(QVStringNativize(string));
        EXPECT_TRUE(QVStringIsNative(string));
        EXPECT_EQ(BytesOf(string), test.bytes);
        // The byte after the text must be the terminator, though the converted text is often
        // shorter than the original.
        EXPECT_EQ(QVStringGetNativeCharPtr(string)[test.bytes.size()], 0);
        QVValueRelease(string);
    }
}

TEST(QVString, CharPtrConvertsStorageButNotText)
{
    QVStringRef string = MakeNative("caf\xE9 \x80");
    // Asking for units switches the stored form in place and returns the new buffer, which must be
    // terminated because the check below reads it up to a zero unit.
    const QVChar* units = QVStringGetCharPtr(string);
    ASSERT_NE(units, nullptr);
    EXPECT_FALSE(QVStringIsNative(string));
    EXPECT_EQ(std::u16string(units), u"caf\u00E9 \u20AC");
    // This getter does not convert: it answers null while the storage is UTF-16. GetCString on the
    // next line does convert, after which the earlier unit pointer is no longer read.
    EXPECT_EQ(QVStringGetNativeCharPtr(string), nullptr);
    EXPECT_STREQ(QVStringGetCString(string), "caf\xE9 \x80");
    EXPECT_TRUE(QVStringIsNative(string));
    EXPECT_EQ(QVStringGetCString(nullptr), nullptr);
    QVValueRelease(string);
}

TEST(QVString, CharacterAccessMapsBetweenForms)
{
    QVStringRef native = MakeNative("a\x80");
    EXPECT_EQ(QVStringGetCharAtIndex(native, 1), 0x20AC);
    EXPECT_EQ(QVStringGetCodepointAtIndex(native, 1), 0x20ACu);
    // The units are the omega at 0, the emoji's two halves at 1 and 2, and U+00E9 at 3.
    QVStringRef unicode = MakeChars(u"\u03A9\U0001F600\xE9");
    EXPECT_EQ(QVStringGetNativeCharAtIndex(unicode, 0), '?');
    EXPECT_EQ(QVStringGetNativeCharAtIndex(unicode, 3), char(0xE9));
    EXPECT_EQ(QVStringGetCodepointAtIndex(unicode, 1), 0x1F600u);
    // Starting on the low half gives that half alone; the access does not step back to complete
    // the pair.
    EXPECT_EQ(QVStringGetCodepointAtIndex(unicode, 2), 0xDE00u);

    QVChar units[8];
    // Eight units are asked for but one remains after offset 1, and the result is the number
    // actually written.
    EXPECT_EQ(QVStringGetChars(native, 1, 8, units), 1u);
    EXPECT_EQ(units[0], 0x20AC);
    QVNativeChar bytes[8];
    // Works unit by unit, so the stray low half becomes "?" and U+00E9 becomes its own byte.
    EXPECT_EQ(QVStringGetNativeChars(unicode, 2, 8, bytes), 2u);
    EXPECT_EQ(std::string(bytes, 2), "?\xE9");
    EXPECT_EQ(QVStringGetChars(unicode, 9, 2, units), 0u);
    QVValueRelease(native);
    QVValueRelease(unicode);
}

TEST(QVString, NumericValueIsCachedOnlyForImmutableText)
{
    QVStringRef mutable_string;
    ASSERT_TRUE(QVStringCreateMutable(0, &mutable_string));
    // The text of a mutable string can change later, so a cached number could become wrong. The
    // refusal is an ordinary false with no error pending.
    EXPECT_FALSE(QVStringSetNumericValue(mutable_string, 1.5));
    EXPECT_FALSE(QVErrorIsPending());
    double number = 0;
    EXPECT_FALSE(QVStringGetNumericValue(mutable_string, &number));

    QVStringRef string = MakeNative("2.5");
    // Reading the cache does not parse the text: "2.5" has no number until one is set.
    EXPECT_FALSE(QVStringGetNumericValue(string, &number));
    ASSERT_TRUE(QVStringSetNumericValue(string, 2.5));
    ASSERT_TRUE(QVStringGetNumericValue(string, &number));
    EXPECT_EQ(number, 2.5);

    // A mutable string that takes over the target's buffer leaves the cache
    // behind, and never answers with a stale number.
    QVStringRef copy;
    ASSERT_TRUE(QVStringMutableCopyAndRelease(string, &copy));
    EXPECT_FALSE(QVStringGetNumericValue(copy, &number));
    QVValueRelease(copy);
    QVValueRelease(mutable_string);
}

// A clear known flag means "not known": the analysis proves the facts only for
// UTF-16 text whose every unit is a native character on its own.
TEST(QVString, AnalysisFindsTheKnownFacts)
{
    const struct {
        std::u16string text;
        bool known;
    } cases[] = {
        { u"caf\u00E9 \u20AC", true },
        { u"\u03A9\u03A9", false },
        { u"a\U0001F600", false },
        { u"e\u0301", false },
    };
    for (const auto& test : cases) {
        // Built in UTF-16 on purpose, since ordinary creation would store the first text natively
        // and leave nothing to analyse.
        QVStringRef string = MakeMutableUnicode(test.text);
        ASSERT_FALSE(QVStringIsNative(string));
        // This query just reads the flag, so it is false even for text that would fit. IsTrivial
        // on the next line runs the analysis, and the same query gives the real answer after that,
        // so the order of these calls matters.
        EXPECT_FALSE(QVStringCanBeNative(string)); // not analysed yet
        EXPECT_EQ(QVStringIsTrivial(string), test.known);
        EXPECT_TRUE(StringFlags(string) & kQVStringFlagAnalysed);
        EXPECT_EQ(QVStringIsBasic(string), test.known);
        EXPECT_EQ(QVStringCanBeNative(string), test.known);
        QVValueRelease(string);
    }
    // A surrogate pair disproves every fact, a combining mark only the
    // character facts.
    QVStringRef pair = MakeMutableUnicode(u"a\U0001F600");
    // Sets the flags by hand as claims that the text contradicts; the queries must withdraw them
    // rather than trust them.
    QVStringSetFlags(pair, kQVStringFlagsKnown & ~kQVStringFlagNativeable);
    EXPECT_FALSE(QVStringIsBasic(pair));
    EXPECT_FALSE(QVStringIsTrivial(pair));
    QVValueRelease(pair);
    QVStringRef combining = MakeMutableUnicode(u"e\u0301");
    // Both units are complete code points, so the Basic claim stands. Together they make one
    // character, so the Trivial claim falls.
    QVStringSetFlags(combining, kQVStringFlagBasic | kQVStringFlagTrivial);
    EXPECT_TRUE(QVStringIsBasic(combining));
    EXPECT_FALSE(QVStringIsTrivial(combining));
    QVValueRelease(combining);
}

TEST(QVString, CreateWithStringsChoosesTheStorage)
{
    QVStringRef native = MakeNative("ab");
    QVStringRef unicode = MakeChars(u"\u03A9");
    // The separator counts towards the storage too: the euro sign has a native byte and keeps the
    // result native, while an omega between two native strings forces UTF-16.
    const struct {
        QVStringRef first;
        QVStringRef second;
        bool separator;
        QVChar unit;
        const char16_t* text;
        bool native;
    } cases[] = {
        { native, native, false, 0, u"abab", true },
        { native, native, true, 0x20AC, u"ab\u20ACab", true },
        { native, native, true, 0x03A9, u"ab\u03A9ab", false },
        { native, unicode, true, ',', u"ab,\u03A9", false },
        { kQVEmptyString, kQVEmptyString, false, 0, u"", true },
    };
    for (const auto& test : cases) {
        QVStringRef result;
        if (test.separator)
            ASSERT_TRUE(
                QVStringCreateWithStringsAndSeparator(&result, test.unit, test.first, test.second));
        else
            ASSERT_TRUE(QVStringCreateWithStrings(&result, test.first, test.second));
        EXPECT_EQ(TextOf(result), test.text);
        EXPECT_EQ(QVStringIsNative(result), test.native);
        // Joining gives a new string even when both parts are empty, unlike the creation functions
        // that return the shared constant.
        EXPECT_NE(result, kQVEmptyString);
        QVValueRelease(result);
    }
    QVValueRelease(native);
    QVValueRelease(unicode);
}

TEST(QVString, ReversedCopyKeepsCharactersWhole)
{
    // Characters are reversed, not units, so a surrogate pair or a letter with its accent keeps
    // its inner order. The first expected text is written as two literals because 'c', 'b' and 'a'
    // are hex digits and would otherwise be read as part of the \x80 escape.
    const struct {
        std::u16string text;
        std::u16string reversed;
    } cases[] = {
        { u"abc\x80",
            u"\x80"
            u"cba" },
        { u"x", u"x" },
        { u"\u03A9ab", u"ba\u03A9" },
        { u"a\U0001F600b", u"b\U0001F600a" },
        { u"e\u0301o", u"oe\u0301" },
    };
    for (const auto& test : cases) {
        QVStringRef string = MakeChars(test.text);
        QVStringRef reversed;
        ASSERT_TRUE(QVStringCopyReversed(string, &reversed));
        EXPECT_EQ(TextOf(reversed), test.reversed);
        EXPECT_FALSE(QVStringIsMutable(reversed));
        EXPECT_EQ(TextOf(string), test.text);
        QVValueRelease(reversed);
        QVValueRelease(string);
    }
}

TEST(QVString, CopiesInAStorageForm)
{
    QVStringRef native = MakeNative("abc");
    QVStringRef unicode;
    ASSERT_TRUE(QVStringUnicodeCopy(native, &unicode));
    EXPECT_FALSE(QVStringIsNative(unicode));
    EXPECT_FALSE(QVStringIsMutable(unicode));
    // The conversion went into a new string. GetCharPtr, by contrast, changes the storage of the
    // string it is given.
    EXPECT_TRUE(QVStringIsNative(native));
    EXPECT_EQ(TextOf(unicode), u"abc");
    QVStringRef back;
    ASSERT_TRUE(QVStringNativeCopy(unicode, &back));
    EXPECT_TRUE(QVStringIsNative(back));
    EXPECT_NE(back, unicode);
    QVStringRef same;
    ASSERT_TRUE(QVStringNativeCopy(native, &same));
    // The source is already native and immutable, so the copy is the same object with another
    // reference.
    EXPECT_EQ(same, native);
    QVValueRelease(same);
    QVValueRelease(back);
    QVValueRelease(unicode);
    QVValueRelease(native);
}

TEST(QVString, ValueCoreCopiesAndDescribesStrings)
{
    QVStringRef string = MakeMutable(u"quoted");
    QVValueRef copy;
    // The generic copy follows the string rules: a mutable source gives an immutable result.
    ASSERT_TRUE(QVValueCopy(string, &copy));
    EXPECT_FALSE(QVStringIsMutable(static_cast<QVStringRef>(copy)));
    QVStringRef description;
    ASSERT_TRUE(QVValueCopyDescription(string, &description));
    EXPECT_EQ(TextOf(description), u"\"quoted\"");
    EXPECT_TRUE(QVValueIsEqualTo(copy, string));
    // Equal values must hash alike whether or not they are mutable, or lookups by hash would miss
    // them.
    EXPECT_EQ(QVValueHash(copy), QVValueHash(string));
    QVValueRelease(description);
    QVValueRelease(copy);
    QVValueRelease(string);
}

TEST(QVString, EditingAMutableCopyOfAnInternedStringLeavesItInterned)
{
    QVStringRef original = MakeNative("interned text");
    QVValueRef unique;
    // Consumes the reference to the original, so from here on the interned one is what has to be
    // released.
    ASSERT_TRUE(QVValueInterAndRelease(original, &unique));
    QVStringRef copy;
    ASSERT_TRUE(QVStringMutableCopy(static_cast<QVStringRef>(unique), &copy));
    QVValueRelease(unique); // the mutable copy now holds the only reference
    uint32_t count = QVValueUniqueTableCount();
    // The edit copies the text and drops the interned string, which leaves
    // the table whole.
    ASSERT_TRUE(QVStringAppendNativeChar(copy, '!'));
    EXPECT_EQ(TextOf(copy), u"interned text!");
    // Dropping the last reference destroys the interned string and removes its entry, hence one
    // fewer. Taking over its buffer instead, as is possible for an unshared ordinary string, would
    // change text the table still relies on.
    EXPECT_EQ(QVValueUniqueTableCount(), count - 1);
    QVValueRelease(copy);

    QVStringRef again = MakeNative("interned text");
    // Interning the same text again shows that no stale entry was left to be found.
    ASSERT_TRUE(QVValueInterAndRelease(again, &unique));
    EXPECT_EQ(TextOf(static_cast<QVStringRef>(unique)), u"interned text");
    QVValueRelease(unique);
}

TEST(QVString, CreateWithDataAsLatin1IsAlwaysUnicode)
{
    const uint8_t bytes[] = { 'a', 0x80, 0xE9 };
    QVDataRef data;
    ASSERT_TRUE(QVDataCreateWithBytes(bytes, 3, &data));
    QVStringRef string;
    ASSERT_TRUE(QVStringCreateWithDataAsLatin1(data, &string));
    // In Latin-1 byte 0x80 is the control character U+0080, which has no native byte, so the bytes
    // cannot simply be kept as native text.
    EXPECT_FALSE(QVStringIsNative(string));
    EXPECT_EQ(StringFlags(string) & kQVStringFlagsKnown, 0u);
    EXPECT_EQ(TextOf(string), u"a\u0080\u00E9"); // ISO-8859-1, not the native code page
    QVValueRelease(string);
    QVValueRelease(data);

    ASSERT_TRUE(QVStringCreateWithDataAsLatin1(kQVEmptyData, &string));
    EXPECT_EQ(string, kQVEmptyString);
    QVValueRelease(string);
}

TEST(QVString, CreateWithBSTRReadsItsLengthPrefix)
{
    const QVChar text[] = u"a\0\u03A9c";
    // The four units include a NUL at index 1. Reading up to a terminator would give just "a",
    // while the length prefix of the BSTR gives all four.
    BSTR bstr = SysAllocStringLen(text, 4);
    QVStringRef string;
    ASSERT_TRUE(QVStringCreateWithBSTR(bstr, &string));
    EXPECT_EQ(TextOf(string), std::u16string(text, 4));
    QVValueRelease(string);
    // Creating the string does not take over the BSTR, so the test frees it itself.
    SysFreeString(bstr);
}

TEST(QVString, ResolvesLeftToRightByTheFirstStrongCharacter)
{
    // Digits and spaces have no strong direction and are passed over, so "123 " followed by an
    // Arabic letter resolves right to left. Later letters do not count: "abc" decides before the
    // Hebrew one.
    const struct {
        std::u16string text;
        bool left_to_right;
    } cases[] = {
        { u"plain", true },
        { u"\u05D0\u05D1 abc", false },
        { u"123 \u0627", false },
        { u"abc \u05D0", true },
        { u"\u03A9", true },
    };
    for (const auto& test : cases) {
        QVStringRef string = MakeChars(test.text);
        EXPECT_EQ(QVStringResolvesLeftToRight(string), test.left_to_right);
        QVValueRelease(string);
    }
}

TEST(QVString, LossyNativeConversionNeverChangesSharedText)
{
    const QVChar units[] = { 0x03A9, u'x' };
    QVStringRef alone;
    ASSERT_TRUE(QVStringCreateWithChars(units, 2, &alone));
    // A string held once may be converted in place, lossily.
    EXPECT_STREQ(QVStringGetCString(alone), "?x");
    QVValueRelease(alone);

    QVStringRef shared;
    ASSERT_TRUE(QVStringCreateWithChars(units, 2, &shared));
    QVStringRef other = static_cast<QVStringRef>(QVValueRetain(shared));
    // With a second holder the conversion would change text that holder still reads, so the call
    // gives null and leaves the string alone.
    EXPECT_EQ(QVStringGetCString(shared), nullptr);
    EXPECT_FALSE(QVErrorIsPending());
    EXPECT_EQ(QVStringGetCharAtIndex(other, 0), 0x03A9);
    QVValueRelease(other);

    QVValueRef interned;
    // After the release above the string has one holder again, so the refusal below is due to its
    // being interned and not to sharing.
    ASSERT_TRUE(QVValueInterAndRelease(shared, &interned));
    uint32_t hash = QVValueHash(interned);
    // The table finds a string by its text, so changing that text in place would leave an entry
    // that no longer matches its hash.
    EXPECT_FALSE(QVStringNativize(static_cast<QVStringRef>(interned)));
    EXPECT_EQ(QVValueHash(interned), hash);
    QVValueRef again;
    ASSERT_TRUE(QVValueInter(interned, &again));
    // Interning it again finds the same object, so its entry is still reachable; the extra
    // reference this gives is released too.
    EXPECT_EQ(again, interned);
    QVValueRelease(again);
    QVValueRelease(interned);
}
