// The array encoders' two forms and their lead bytes, round trips of nested
// arrays through both, and the decoder's answer to bytes that are no array.

#include "QVArrayLibrary.h"

#include "EngineTestSupport.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds small mutable arrays, runs them through the array encoder, decoder and filter, and
// compares the results as plain text. Values made by the helpers belong to the caller, except that
// Store takes over the value it is given, so one release of an outermost array ends a test. TextAt
// reads a decoded array back by key path, and FilteredKeys turns a filtered array into one
// comparable string. The tests share the fixture's context and the global error list, so a loop
// that provokes failures must reset the status, and also the list where it checks a code, before
// its next turn.
QVDataRef DataOf(const std::string& bytes)
{
    QVDataRef data = nullptr;
    QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
        static_cast<uint32_t>(bytes.size()), &data);
    return data;
}

// The caller owns the new string and either releases it or hands it to Store.
QVStringRef StringOf(const char* text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithCString(text, &string);
    return string;
}

// Uses up the caller's reference to value: the array keeps what it needs and the caller must not
// release value again. This is what lets a freshly made string be passed in directly without a
// variable to release.
void Store(QVArrayRef array, const char* key, QVValueRef value)
{
    QVArrayStoreValue(array, false, QVNAME(key), value);
    QVValueRelease(value);
}

// {name: "top", count: 3, inner: {leaf: "deep", more: {seven: 7}}}
QVArrayRef MakeNested()
{
    // Built from the inside out, because Store gives up each child's reference as it goes in. Only
    // top is left for the caller to release, and that covers inner and more as well.
    QVArrayRef more = nullptr;
    QVArrayCreateMutable(&more);
    QVNumberRef seven = nullptr;
    QVNumberCreateWithInteger(7, &seven);
    Store(more, "seven", seven);
    QVArrayRef inner = nullptr;
    QVArrayCreateMutable(&inner);
    Store(inner, "leaf", StringOf("deep"));
    Store(inner, "more", more);
    QVArrayRef top = nullptr;
    QVArrayCreateMutable(&top);
    Store(top, "name", StringOf("top"));
    QVNumberRef three = nullptr;
    QVNumberCreateWithInteger(3, &three);
    Store(top, "count", three);
    Store(top, "inner", inner);
    return top;
}

// Follows the keys one level at a time and gives the value found there as text, so that the number
// 3 compares as "3". A failed step gives a marker in parentheses instead of stopping, so the
// failed comparison shows whether a key was missing or a level was no array.
std::string TextAt(QVExecContext& context, QVArrayRef array, std::initializer_list<const char*> path)
{
    QVValueRef value = array;
    for (const char* key : path) {
        // The type must be checked before the cast below, since a path may run on past a leaf: {
        // "name", "x" } reaches the string "top" and ends here.
        if (QVValueGetTypeCode(value) != kQVValueTypeCodeArray) return "(no array)";
        QVValueRef next = nullptr;
        if (!QVArrayFetchValue(static_cast<QVArrayRef>(value), false, QVNAME(key), &next)
            || next == nullptr)
            return "(missing)";
        // Fetched values are borrowed from the array and are not released; only the converted text
        // further down is owned here.
        value = next;
    }
    QVStringRef text = nullptr;
    if (!context.ConvertToString(value, text)) return "(no text)";
    // The characters are copied out before the release, as the pointer belongs to text.
    std::string result = QVStringGetCString(text);
    QVValueRelease(text);
    return result;
}

// The error list is global, so it is cleared on both sides of each test to keep codes from passing
// between tests. The context is a member and so is new for each test, but its status carries over
// between the turns of a loop within one.
class QVArrayLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { QVExecutionErrors().Clear(); }
    void TearDown() override { QVExecutionErrors().Clear(); }
    // Gives 0 for an empty list, so the first code is asked for only when there is one.
    uint32_t FirstError() const
    {
        return QVExecutionErrors().GetCount() != 0 ? QVExecutionErrors().GetFirstCode() : 0;
    }
    QVExecContext context;
};

TEST_F(QVArrayLibraryTest, BothFormsRoundTripNestedArrays)
{
    QVArrayRef nested = MakeNested();
    struct Form {
        const char* version; // null for the current form
        uint8_t lead;
    };
    // The lead byte changes at 7.0: "6.9.9" still gives 5 and "7.0" gives 6, while no version at
    // all gives 6 like the newest. "2.4" is the lowest version accepted here; the next test has
    // "2.3" refused.
    for (const Form& form : { Form { nullptr, 6 }, Form { "7.0", 6 }, Form { "8.1.0", 6 },
             Form { "5.5", 5 }, Form { "6.9.9", 5 }, Form { "2.4", 5 } }) {
        SCOPED_TRACE(form.version != nullptr ? form.version : "current");
        QVStringRef version = form.version != nullptr ? StringOf(form.version) : nullptr;
        QVDataRef data = nullptr;
        ASSERT_TRUE(QVArrayLibEncode(context, nested, version, data));
        // Stops the test before the lead byte is read from data that might have no bytes.
        ASSERT_GT(QVDataGetLength(data), 1u);
        EXPECT_EQ(QVDataGetBytePtr(data)[0], form.lead);
        QVArrayRef back = nullptr;
        ASSERT_TRUE(QVArrayLibDecode(context, data, back));
        EXPECT_EQ(TextAt(context, back, { "name" }), "top");
        EXPECT_EQ(TextAt(context, back, { "count" }), "3");
        EXPECT_EQ(TextAt(context, back, { "inner", "leaf" }), "deep");
        EXPECT_EQ(TextAt(context, back, { "inner", "more", "seven" }), "7");
        // The four paths show that nothing was lost; the count shows that no key was added at the
        // top level.
        EXPECT_EQ(QVArrayGetCount(back), 3u);
        QVValueRelease(back);
        QVValueRelease(data);
        if (version != nullptr) QVValueRelease(version);
    }
    QVValueRelease(nested);
}

// Several of these lie right beside an accepted version: "7" fails where "7.0" works, "2.3" where
// "2.4" does, and "8.1.5" where "8.1.0" does. A number that merely looks like a version is
// therefore not enough.
TEST_F(QVArrayLibraryTest, VersionsThatDoNotParseFailWith632)
{
    QVArrayRef nested = MakeNested();
    for (const char* text : { "7", "seven", "", "9.0", "2.3", "8.1.5" }) {
        SCOPED_TRACE(text);
        // FirstError reports the oldest entry, so without this clearing a later turn could pass on
        // the code left by an earlier one.
        QVExecutionErrors().Clear();
        context.SetStatus(kQVExecStatusNormal);
        QVStringRef version = StringOf(text);
        QVDataRef data = nullptr;
        EXPECT_FALSE(QVArrayLibEncode(context, nested, version, data));
        EXPECT_EQ(FirstError(), 632u);
        EXPECT_EQ(data, nullptr);
        QVValueRelease(version);
    }
    QVValueRelease(nested);
}

// In the second literal the hexadecimal escape ends at the g, which is no hexadecimal digit, so
// the bytes are a 2 followed by the word garbage.
TEST_F(QVArrayLibraryTest, DecodingAnswersTheLeadByte)
{
    // A lone 2 (or 2 followed by anything) is the empty array.
    for (const std::string& bytes : { std::string("\x02", 1), std::string("\x02garbage") }) {
        QVDataRef data = DataOf(bytes);
        QVArrayRef array = nullptr;
        EXPECT_TRUE(QVArrayLibDecode(context, data, array));
        EXPECT_EQ(QVArrayGetCount(array), 0u);
        QVValueRelease(array);
        QVValueRelease(data);
    }
    // No bytes, a cut form of either kind, or a tagged value that is no
    // array: the status error and no array.
    QVArrayRef nested = MakeNested();
    QVDataRef current = nullptr;
    QVDataRef legacy = nullptr;
    QVStringRef old_version = StringOf("5.5");
    ASSERT_TRUE(QVArrayLibEncode(context, nested, nullptr, current));
    ASSERT_TRUE(QVArrayLibEncode(context, nested, old_version, legacy));
    // Copies the encoded bytes without the last drop of them. The subtraction is unsigned, so drop
    // must not be larger than the data's length.
    auto cut = [](QVDataRef data, uint32_t drop) {
        return std::string(reinterpret_cast<const char*>(QVDataGetBytePtr(data)),
            QVDataGetLength(data) - drop);
    };
    for (const std::string& bytes : { std::string(), cut(current, 1), cut(current, 5),
             cut(legacy, 1), std::string("\x05\xff\xff\xff\xff", 5), std::string("\x06", 1) }) {
        // Every turn is expected to leave the status at error, so it has to start from normal or
        // the check below would prove nothing after the first turn.
        context.SetStatus(kQVExecStatusNormal);
        QVDataRef data = DataOf(bytes);
        QVArrayRef array = nullptr;
        // The byte count is printed because the inputs are binary and would not be readable in a
        // failure message.
        EXPECT_FALSE(QVArrayLibDecode(context, data, array)) << bytes.size();
        EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
        EXPECT_EQ(array, nullptr);
        QVValueRelease(data);
    }
    // The casts give the list a single element type; a braced list of different reference types
    // would not compile in a range loop.
    for (QVValueRef value : { QVValueRef(nested), QVValueRef(current), QVValueRef(legacy),
             QVValueRef(old_version) })
        QVValueRelease(value);
}

TEST_F(QVArrayLibraryTest, TheLegacyFormRefusesKeysItCannotHold)
{
    // The legacy form ends each key at a zero byte: a key holding one, at
    // any depth, fails to encode there instead of writing bytes that do not
    // decode. The current form keeps it.
    const QVChar units[] = { '1', 0, 2 };
    QVNameRef odd = nullptr;
    ASSERT_TRUE(QVNameCreateWithChars(units, 3, &odd));
    QVArrayRef inner = nullptr;
    QVArrayCreateMutable(&inner);
    // Store is passed over here for two reasons: it takes its key as C text, which would end at
    // the zero, and it would release the shared empty string, which this test does not own.
    QVArrayStoreValue(inner, true, odd, kQVEmptyString);
    QVArrayRef outer = nullptr;
    QVArrayCreateMutable(&outer);
    Store(outer, "inner", inner);
    QVStringRef old_version = StringOf("5.5");
    // inner has the odd key at its top level and outer has it one level down. The test's own
    // reference to inner went into Store, so inner is only borrowed from outer and must not be
    // used once outer is released.
    for (QVArrayRef array : { inner, outer }) {
        context.SetStatus(kQVExecStatusNormal);
        QVDataRef data = nullptr;
        EXPECT_FALSE(QVArrayLibEncode(context, array, old_version, data));
        EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
        EXPECT_EQ(data, nullptr);
        // The refused encoding left the status at error and data null, so the same variables can
        // serve the current form after this reset.
        context.SetStatus(kQVExecStatusNormal);
        ASSERT_TRUE(QVArrayLibEncode(context, array, nullptr, data));
        QVArrayRef back = nullptr;
        EXPECT_TRUE(QVArrayLibDecode(context, data, back));
        QVValueRelease(back);
        QVValueRelease(data);
    }
    for (QVValueRef value : { QVValueRef(odd), QVValueRef(outer), QVValueRef(old_version) })
        QVValueRelease(value);
}

} // namespace

namespace {

// The keys of the filtered array, sorted and joined by ",".
std::string FilteredKeys(QVExecContext& context, QVArrayRef array, const char* pattern_text,
    QVArrayLibFilterPart part, QVArrayLibFilterKeep keep)
{
    // The result "(failed)" keeps a refused filter apart from one that worked and left no keys,
    // which gives an empty text.
    QVStringRef pattern = StringOf(pattern_text);
    QVArrayLibMatcher matcher = QVArrayLibWildcardMatcher(pattern);
    QVArrayRef filtered = nullptr;
    std::string text = "(failed)";
    if (QVArrayLibFilter(context, array, matcher, part, keep, filtered)) {
        std::vector<std::string> keys;
        // The iterator has to start at 0. Keys and values are borrowed from the filtered array, so
        // the key texts are copied before it is released.
        uintptr_t iterator = 0;
        QVNameRef key = nullptr;
        QVValueRef value = nullptr;
        while (QVArrayIterate(filtered, &iterator, &key, &value))
            keys.push_back(QVStringGetCString(QVNameGetString(key)));
        // Sorting makes the result independent of the array's own order. It goes by byte value, so
        // capitals come first: "Avocado" stands before "apple".
        std::sort(keys.begin(), keys.end());
        text.clear();
        for (const std::string& each : keys)
            text += (text.empty() ? "" : ",") + each;
        QVValueRelease(filtered);
    }
    QVValueRelease(pattern);
    return text;
}

TEST_F(QVArrayLibraryTest, FilteringKeepsTheKeysOrElementsThatMatch)
{
    // {apple: red, Avocado: green, banana: yellow, cherry: red}
    QVArrayRef fruit = nullptr;
    QVArrayCreateMutable(&fruit);
    Store(fruit, "apple", StringOf("red"));
    Store(fruit, "Avocado", StringOf("green"));
    Store(fruit, "banana", StringOf("yellow"));
    Store(fruit, "cherry", StringOf("red"));
    using Part = QVArrayLibFilterPart;
    using Keep = QVArrayLibFilterKeep;
    struct FilterCase {
        const char* pattern;
        Part part;
        Keep keep;
        bool caseless;
        // The expected keys, in the sorted and joined form that FilteredKeys returns.
        const char* keys;
    };
    // With case ignored "a*" finds both apple and Avocado, otherwise only apple. All four colours
    // contain an e, so keeping those that do not match "*e*" leaves nothing. Five question marks
    // match exactly five characters, which only apple has.
    const FilterCase kCases[] = {
        { "a*", Part::Keys, Keep::Matching, true, "Avocado,apple" },
        { "a*", Part::Keys, Keep::Matching, false, "apple" },
        { "a*", Part::Keys, Keep::NotMatching, true, "banana,cherry" },
        { "red", Part::Elements, Keep::Matching, true, "apple,cherry" },
        { "*e*", Part::Elements, Keep::NotMatching, true, "" },
        // Without a pattern that matches every key: nothing is left.
        { "*", Part::Keys, Keep::NotMatching, true, "" },
        { "?????", Part::Keys, Keep::Matching, true, "apple" },
    };
    for (const FilterCase& test : kCases) {
        // Whether case counts is read from the context and not handed to the matcher, so it is set
        // on every turn; passing 0 undoes the option of the row before.
        context.SetStringOptions(test.caseless ? uint32_t(kQVExecStringCaseless) : 0u);
        EXPECT_EQ(FilteredKeys(context, fruit, test.pattern, test.part, test.keep), test.keys)
            << test.pattern << " " << int(test.part) << " " << int(test.keep) << " "
            << test.caseless;
    }
    EXPECT_EQ(QVArrayGetCount(fruit), 4u); // the source is not changed
    QVValueRelease(fruit);
}

} // namespace
