// Tests of the property dispatchers: range checks, optional values, sets,
// enumerations, list splitting, the "mixed" answer and what each scalar type
// reads after a set, against accessors that keep their value in this file.

#include "QVExecTestSupport.h"
#include "ScriptTestSupport.h"

#include "QVExecContext.h"
#include "QVPropertyValues.h"
#include "QVScriptErrorList.h"

#include "QVPropertyTypes.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// What the accessors below store and how often a setter ran.
int64_t g_number = 0;
// False stands for an unset property. The optional setters derive it from whether they were handed
// a pointer, and GetOptionalUInt16 answers null while it is false.
bool g_present = false;
// No setter stores this; the tests raise it themselves, and the mixed getters, including the
// templated ones further down, pass it on as their answer.
bool g_mixed = false;
// Tells a refused value from one that was stored but happens to equal the old number. The
// templated setters further down do not count here.
uint32_t g_setterCalls = 0;
QVPropertyQuad g_quad {};
std::vector<std::string> g_strings;
// Holds what the integer and the real list setters receive. Reals arrive multiplied by ten, see
// SetReals.
std::vector<int64_t> g_numbers;
std::vector<QVExecPoint> g_points;

// Has to run before each case that looks at the store: SetStrings and SetUnsigned append, so
// elements of an earlier case would otherwise show up in the next one. The templated g_kept values
// are not reset here.
void ResetStore()
{
    g_number = 0;
    g_present = false;
    g_mixed = false;
    g_setterCalls = 0;
    g_quad = {};
    g_strings.clear();
    g_numbers.clear();
    g_points.clear();
}

void SetInt16(QVExecContext&, const QVPropertyTarget&, int16_t value)
{
    g_setterCalls++;
    g_number = value;
}
void SetUInt16(QVExecContext&, const QVPropertyTarget&, uint16_t value)
{
    g_setterCalls++;
    g_number = value;
}
void SetUInt32(QVExecContext&, const QVPropertyTarget&, uint32_t value)
{
    g_setterCalls++;
    g_number = value;
}
void GetUInt32(QVExecContext&, const QVPropertyTarget&, uint32_t& r_value)
{
    r_value = static_cast<uint32_t>(g_number);
}
// A null pointer means "unset", which differs from a pointer to zero. Both leave g_number at 0, so
// only g_present tells them apart.
void SetOptionalUInt8(QVExecContext&, const QVPropertyTarget&, const uint8_t* value)
{
    g_setterCalls++;
    g_present = value != nullptr;
    g_number = value != nullptr ? *value : 0;
}
void SetOptionalInt16(QVExecContext&, const QVPropertyTarget&, const int16_t* value)
{
    g_setterCalls++;
    g_present = value != nullptr;
    g_number = value != nullptr ? *value : 0;
}
void SetOptionalUInt16(QVExecContext&, const QVPropertyTarget&, const uint16_t* value)
{
    g_setterCalls++;
    g_present = value != nullptr;
    g_number = value != nullptr ? *value : 0;
}
// On entry r_value points at storage the caller provides. A set value is written through the
// pointer, while an unset one is reported by replacing the pointer itself with null.
void GetOptionalUInt16(QVExecContext&, const QVPropertyTarget&, uint16_t*& r_value)
{
    if (g_present)
        *r_value = static_cast<uint16_t>(g_number);
    else
        r_value = nullptr;
}
// Both outputs are filled even when the range is mixed, so a test can check that the flag wins
// over a perfectly readable number.
void GetMixedUInt16(QVExecContext&, const QVPropertyTarget&, bool& r_mixed, uint16_t& r_value)
{
    r_mixed = g_mixed;
    r_value = static_cast<uint16_t>(g_number);
}
// Writes a result before throwing, so that a dispatcher which copied the output without looking at
// the context's status would be caught with 7 in its value.
void GetFailing(QVExecContext& context, const QVPropertyTarget&, uint16_t& r_value)
{
    r_value = 7;
    context.Throw(65);
}
void SetQuad(QVExecContext&, const QVPropertyTarget&, const QVPropertyQuad& value)
{
    g_setterCalls++;
    g_quad = value;
}
void GetQuad(QVExecContext&, const QVPropertyTarget&, QVPropertyQuad& r_value)
{
    r_value = g_quad;
}
// Borrows the first two slots of g_quad; the other two keep what they held.
void SetPair(QVExecContext&, const QVPropertyTarget&, const QVPropertyPair& value)
{
    g_setterCalls++;
    g_quad.values[0] = value.x;
    g_quad.values[1] = value.y;
}
void SetStrings(QVExecContext&, const QVPropertyTarget&, uint32_t count, const QVStringRef* elements)
{
    g_setterCalls++;
    for (uint32_t index = 0; index < count; index++)
        g_strings.push_back(StringToUtf8(elements[index]));
}
void SetUnsigned(QVExecContext&, const QVPropertyTarget&, uint32_t count, const uint32_t* elements)
{
    g_setterCalls++;
    for (uint32_t index = 0; index < count; index++)
        g_numbers.push_back(elements[index]);
}
// Keeps one decimal in an integer store: 1.5 becomes 15 and -2 becomes -20, which lets the list
// tests compare reals as exact text.
void SetReals(QVExecContext&, const QVPropertyTarget&, uint32_t count, const double* elements)
{
    g_setterCalls++;
    for (uint32_t index = 0; index < count; index++)
        g_numbers.push_back(static_cast<int64_t>(elements[index] * 10));
}
// Replaces the stored points rather than appending, unlike the string and number list setters.
void SetPoints(QVExecContext&, const QVPropertyTarget&, uint32_t count, const QVExecPoint* elements)
{
    g_setterCalls++;
    g_points.assign(elements, elements + count);
}
// Answers with a newly allocated copy of g_points, so the array no longer belongs to this file
// once it is returned. An empty store gives count 0 and a null array without allocating.
void GetPoints(QVExecContext&, const QVPropertyTarget&, uint32_t& r_count, QVExecPoint*& r_elements)
{
    void* block = nullptr;
    r_count = static_cast<uint32_t>(g_points.size());
    r_elements = nullptr;
    if (r_count == 0 || !QVMemoryNewArray(r_count, sizeof(QVExecPoint), &block)) return;
    r_elements = static_cast<QVExecPoint*>(block);
    for (uint32_t index = 0; index < r_count; index++)
        r_elements[index] = g_points[index];
}
// Like GetPoints, but each element is a string created here as well, so the receiver gets both the
// array and one reference for each string in it.
void GetStrings(QVExecContext&, const QVPropertyTarget&, uint32_t& r_count, QVStringRef*& r_elements)
{
    void* block = nullptr;
    r_count = static_cast<uint32_t>(g_strings.size());
    r_elements = nullptr;
    if (r_count == 0 || !QVMemoryNewArray(r_count, sizeof(QVStringRef), &block)) return;
    r_elements = static_cast<QVStringRef*>(block);
    for (uint32_t index = 0; index < r_count; index++)
        QVStringCreateWithCString(g_strings[index].c_str(), &r_elements[index]);
}

// The number beside each name is a bit position, not a mask: "process" with 2 stands for 0x4, so
// "disk,process" is stored as 0x1 + 0x4 = 0x5.
const QVSetEntry kCategoryEntries[] = { { "disk", 0 }, { "network", 1 }, { "process", 2 },
    { "printing", 3 } };
// The count has to match the table above; a new entry needs both changed.
const QVSetDescriptor kCategories = { "Test.Categories", 4, kCategoryEntries };

// Each entry is a name, the stored value and a flag that hides the name from sets. Values
// deliberately differ from table positions: "stderr" is third but stores 3, and "inline" is fourth
// but stores 2, so a lookup that returned the index would fail the tests.
const QVEnumEntry kModeEntries[] = { { "", 0, 1 }, { "quiet", 1, 0 }, { "stderr", 3, 0 },
    { "inline", 2, 0 }, { "debugger", 4, 1 } };
const QVEnumDescriptor kModes = { "Test.Mode", 5, kModeEntries };

// Accessors with many different signatures go through the same two parameters, so the type given
// here has to be the one whose signature the getter and setter have. Either may be null when a
// test uses just the other direction. A descriptor is needed for the set and enumeration types,
// and it is held by pointer.
QVPropertyEntry Entry(QVPropertyType type, QVPropertyGetter getter, QVPropertySetter setter,
    const void* descriptor = nullptr)
{
    return { 1, 0, type, descriptor, getter, setter, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelObject };
}

// Puts a new string into an execution value. The type tag alone decides whether the dispatcher
// sees an untyped value or a string, and for empty text that changes the outcome.
QVExecValue Text(const char* text, QVExecValueType type = kQVExecValueTypeValue)
{
    QVStringRef string = nullptr;
    QVStringCreateWithCString(text, &string);
    QVExecValue value;
    value.valueRef = string;
    value.type = type;
    return value;
}

// Sets the entry from the text as an untyped value.
QVPropertySetOutcome Set(QVExecContext& context, const QVPropertyEntry& entry, const char* text,
    QVExecValueType type = kQVExecValueTypeValue)
{
    // Errors of an earlier set are dropped first, so that ExecutionErrorText() afterwards shows
    // just what this set recorded. The context's status is not reset here; a test that reuses a
    // context after a failure does that itself.
    QVExecutionErrors().Clear();
    QVExecValue value = Text(text, type);
    return QVExecSetProperty(context, entry, QVPropertyTarget(), value);
}

// The text the entry reads as, or "<failed>".
std::string Get(QVExecContext& context, const QVPropertyEntry& entry)
{
    // Starts as none, so there is nothing to release when the getter fails and the function
    // returns early.
    QVExecValue value = QVExecValueMakeNone();
    if (!QVExecGetProperty(context, entry, QVPropertyTarget(), value)) return "<failed>";
    // Boxing changes the value in place and yields the reference it holds, so the text has to be
    // copied out before the release below.
    std::string text = ValueText(QVExecValueBoxInPlace(value));
    QVExecValueRelease(value);
    return text;
}

// Covers both sides of each limit where it matters: 32767 passes as an Int16 and 40000 does not,
// 255 passes as an optional UInt8 and 256 does not. A refused number is not clipped or wrapped;
// 65536 does not become 0 through a setter call.
TEST(QVExecSetProperty, RangeChecksFailWithoutCallingTheSetter)
{
    struct Case {
        QVPropertyType type;
        QVPropertySetter setter;
        const char* text;
        QVPropertySetOutcome outcome;
        int64_t stored;
        const char* errors;
    };
    using Outcome = QVPropertySetOutcome;
    // Error lines read code, line, column. The position is 0,0 because no script is running.
    const Case cases[] = {
        { kQVPropertyTypeInt16, SetInt16, "40000", Outcome::Failed, 0, "453,0,0" },
        { kQVPropertyTypeInt16, SetInt16, "-32768", Outcome::Done, -32768, "" },
        { kQVPropertyTypeInt16, SetInt16, "32767", Outcome::Done, 32767, "" },
        { kQVPropertyTypeInt16, SetInt16, "-32769", Outcome::Failed, 0, "453,0,0" },
        { kQVPropertyTypeUInt16, SetUInt16, "65535", Outcome::Done, 65535, "" },
        { kQVPropertyTypeUInt16, SetUInt16, "65536", Outcome::Failed, 0, "453,0,0" },
        { kQVPropertyTypeOptionalUInt8, SetOptionalUInt8, "255", Outcome::Done, 255, "" },
        { kQVPropertyTypeOptionalUInt8, SetOptionalUInt8, "256", Outcome::Failed, 0, "453,0,0" },
        { kQVPropertyTypeOptionalInt16, SetOptionalInt16, "-40000", Outcome::Failed, 0,
            "453,0,0" },
        { kQVPropertyTypeOptionalUInt16, SetOptionalUInt16, "70000", Outcome::Failed, 0,
            "453,0,0" },
        { kQVPropertyTypeUInt32, SetUInt32, "4000000000", Outcome::Done, 4000000000, "" },
        // A value that is no number is the caller's to report.
        { kQVPropertyTypeInt16, SetInt16, "abc", Outcome::NotConverted, 0, "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.text) + " as type " + std::to_string(test.type));
        ResetStore();
        QVExecContext context;
        QVPropertyEntry entry = Entry(test.type, nullptr, test.setter);
        EXPECT_EQ(Set(context, entry, test.text), test.outcome);
        bool done = test.outcome == Outcome::Done;
        // The count matters for failed cases: their expected stored number is 0, which a setter
        // wrongly called with 0 would also leave behind.
        EXPECT_EQ(g_setterCalls, done ? 1u : 0u);
        EXPECT_EQ(g_number, test.stored);
        // NotConverted also leaves the error status on the context. It differs from Failed in that
        // the error list stays empty, so the caller still has to add its own error.
        EXPECT_EQ(context.GetStatus(), done ? kQVExecStatusNormal : kQVExecStatusError);
        EXPECT_EQ(ExecutionErrorText(), test.errors);
    }
}

// The same empty text has two meanings. As an untyped value it unsets the property, so the setter
// gets null; as a string it converts to the number 0, so the setter gets a pointer to 0.
TEST(QVExecSetProperty, EmptyUntypedValueUnsetsButEmptyStringSetsZero)
{
    ResetStore();
    QVExecContext context;
    QVPropertyEntry entry = Entry(kQVPropertyTypeOptionalUInt16, GetOptionalUInt16, SetOptionalUInt16);
    // A value is set first so that the unset below has something to remove; after ResetStore
    // g_present would be false anyway.
    ASSERT_EQ(Set(context, entry, "12"), QVPropertySetOutcome::Done);
    EXPECT_EQ(Get(context, entry), "12");

    ASSERT_EQ(Set(context, entry, ""), QVPropertySetOutcome::Done);
    EXPECT_FALSE(g_present);
    EXPECT_EQ(Get(context, entry), "");

    ASSERT_EQ(Set(context, entry, "", kQVExecValueTypeString), QVPropertySetOutcome::Done);
    EXPECT_TRUE(g_present);
    EXPECT_EQ(g_number, 0);
    EXPECT_EQ(Get(context, entry), "0");
    // Unsetting goes through the setter too, so all three sets are counted.
    EXPECT_EQ(g_setterCalls, 3u);
}

// Element names are case-sensitive, and names that are empty or unknown are skipped without an
// error. "Disk,network" therefore keeps just bit 1, which is 0x2, and "disk,,nothing,printing"
// keeps bits 0 and 3, which is 0x1 + 0x8 = 0x9. The order of the text is lost, since reading walks
// the entries.
TEST(QVExecSetProperty, SetElementsMatchExactlyAndFormatInEntryOrder)
{
    struct Case {
        const char* text;
        uint32_t bits;
        const char* reads;
    };
    const Case cases[] = {
        { "disk,process", 0x5, "disk,process" },
        { "process,disk", 0x5, "disk,process" },
        { "Disk,network", 0x2, "network" },
        { "disk,,nothing,printing", 0x9, "disk,printing" },
        { "", 0, "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        ResetStore();
        QVExecContext context;
        QVPropertyEntry entry = Entry(kQVPropertyTypeSet, GetUInt32, SetUInt32, &kCategories);
        ASSERT_EQ(Set(context, entry, test.text), QVPropertySetOutcome::Done);
        EXPECT_EQ(g_number, test.bits);
        EXPECT_EQ(Get(context, entry), test.reads);
    }
}

// Unlike set elements, enumeration names match without regard to case, and an unknown name is an
// error. A hidden entry gets the same error as an unknown one when set, but its value still reads
// back as its name.
TEST(QVExecSetProperty, HiddenEnumEntriesFormatButNeverMatch)
{
    struct Case {
        const char* text;
        QVPropertySetOutcome outcome;
        int64_t stored;
    };
    const Case cases[] = {
        { "Stderr", QVPropertySetOutcome::Done, 3 },
        { "inline", QVPropertySetOutcome::Done, 2 },
        { "debugger", QVPropertySetOutcome::Failed, 99 },
        { "", QVPropertySetOutcome::Failed, 99 },
        { "loud", QVPropertySetOutcome::Failed, 99 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        ResetStore();
        // A marker no entry uses. With the 0 that ResetStore leaves, the "" case could not show
        // that the setter was skipped, because 0 is the value of the hidden empty entry.
        g_number = 99;
        QVExecContext context;
        QVPropertyEntry entry = Entry(kQVPropertyTypeEnum, GetUInt32, SetUInt32, &kModes);
        EXPECT_EQ(Set(context, entry, test.text), test.outcome);
        EXPECT_EQ(g_number, test.stored);
        EXPECT_EQ(ExecutionErrorText(),
            test.outcome == QVPropertySetOutcome::Done ? "" : "855,0,0");
    }
    QVExecContext context;
    QVPropertyEntry entry = Entry(kQVPropertyTypeEnum, GetUInt32, SetUInt32, &kModes);
    // Stored directly, because "debugger" is hidden and could not be put there by a set.
    g_number = 4;
    EXPECT_EQ(Get(context, entry), "debugger");
    g_number = 1;
    EXPECT_EQ(Get(context, entry), "quiet");
    // A value no entry has reads as nothing.
    g_number = 17;
    EXPECT_EQ(Get(context, entry), "");
}

// The element types differ on a trailing delimiter: strings keep an empty last element, so "a,,b,"
// gives four, while integers drop it, so "1,,3," gives three. Empty elements inside a list become
// 0 for numbers and the missing point for points.
TEST(QVExecSetProperty, ListsSplitAtTheirDelimiter)
{
    struct Case {
        QVPropertyType type;
        QVPropertySetter setter;
        const char* text;
        QVPropertySetOutcome outcome;
        std::string received;
        const char* errors;
    };
    using Outcome = QVPropertySetOutcome;
    // "5.0" counts as an integer but "1.5" does not. One bad element fails the whole list before
    // the setter runs, so "1,x" stores nothing, not even the 1. The lenient point list instead
    // turns a bad line into -32768,-32768, the missing point.
    const Case cases[] = {
        { kQVPropertyTypeStringListByCommas, SetStrings, "a,,b,", Outcome::Done, "a||b|", "" },
        { kQVPropertyTypeStringListByLines, SetStrings, "one,two\nthree", Outcome::Done,
            "one,two|three", "" },
        { kQVPropertyTypeStringListByLines, SetStrings, "", Outcome::Done, "", "" },
        { kQVPropertyTypeIntegerListByCommas, SetUnsigned, "1,,3,", Outcome::Done, "1|0|3", "" },
        { kQVPropertyTypeIntegerListByLines, SetUnsigned, "4\n5.0", Outcome::Done, "4|5", "" },
        { kQVPropertyTypeIntegerListByCommas, SetUnsigned, "1,x", Outcome::Failed, "",
            "453,0,0" },
        { kQVPropertyTypeIntegerListByCommas, SetUnsigned, "1.5", Outcome::Failed, "",
            "453,0,0" },
        { kQVPropertyTypeRealListByLines, SetReals, "1.5\n\n-2", Outcome::Done, "15|0|-20", "" },
        { kQVPropertyTypeRealListByLines, SetReals, "1.5\nhalf", Outcome::Failed, "",
            "453,0,0" },
        { kQVPropertyTypePointListByLines, SetPoints, "1,2\n\n3,4", Outcome::Done,
            "1,2|-32768,-32768|3,4", "" },
        { kQVPropertyTypePointListByLines, SetPoints, "1,2\nx", Outcome::Failed, "",
            "849,0,0" },
        { kQVPropertyTypePointListLenient, SetPoints, "1,2\nx", Outcome::Done,
            "1,2|-32768,-32768", "" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        ResetStore();
        QVExecContext context;
        QVPropertyEntry entry = Entry(test.type, nullptr, test.setter);
        EXPECT_EQ(Set(context, entry, test.text), test.outcome);
        // At most one of the three vectors is filled in a case, so joining them one after the
        // other yields that one list. The "|" separator keeps empty strings visible: "a||b|" is a,
        // empty, b, empty.
        std::string received;
        for (size_t index = 0; index < g_strings.size(); index++)
            received += (index == 0 ? "" : "|") + g_strings[index];
        for (size_t index = 0; index < g_numbers.size(); index++)
            received += (index == 0 ? "" : "|") + std::to_string(g_numbers[index]);
        for (size_t index = 0; index < g_points.size(); index++)
            received += (index == 0 ? "" : "|") + std::to_string(g_points[index].x) + ","
                + std::to_string(g_points[index].y);
        EXPECT_EQ(received, test.received);
        EXPECT_EQ(ExecutionErrorText(), test.errors);
    }
}

// The unreadable line "x" is stored as the missing point and reads back as an empty line, not as
// its -32768 coordinates, so the text ends with the line break before it.
TEST(QVExecGetProperty, ListsJoinAndTheMissingPointIsAnEmptyElement)
{
    ResetStore();
    QVExecContext context;
    QVPropertyEntry points = Entry(kQVPropertyTypePointListLenient, GetPoints, SetPoints);
    ASSERT_EQ(Set(context, points, "1,2\nx"), QVPropertySetOutcome::Done);
    EXPECT_EQ(Get(context, points), "1,2\n");

    // The strings are placed in the store directly, since these entries have no setter and only
    // the joining is of interest.
    g_strings = { "a", "", "b" };
    EXPECT_EQ(Get(context, Entry(kQVPropertyTypeStringListByCommas, GetStrings, nullptr)), "a,,b");
    g_strings.clear();
    EXPECT_EQ(Get(context, Entry(kQVPropertyTypeStringListByLines, GetStrings, nullptr)), "");
}

// The entry pairs a getter that has the extra mixed flag with the plain UInt16 setter, because a
// set applies one value to the whole range.
TEST(QVExecGetProperty, MixedRangeReadsMixed)
{
    ResetStore();
    QVExecContext context;
    QVPropertyEntry entry = Entry(kQVPropertyTypeMixedUInt16, GetMixedUInt16, SetUInt16);
    g_number = 12;
    EXPECT_EQ(Get(context, entry), "12");
    // The number stays 12 here, so "mixed" can only come from the flag.
    g_mixed = true;
    EXPECT_EQ(Get(context, entry), "mixed");
    // The chunk form sets through its base form, with its range check.
    EXPECT_EQ(Set(context, entry, "70000"), QVPropertySetOutcome::Failed);
    // The refused 70000 left the error status on this context, which is shared with the next set.
    context.SetStatus(kQVExecStatusNormal);
    EXPECT_EQ(Set(context, entry, "14"), QVPropertySetOutcome::Done);
    EXPECT_EQ(g_number, 14);
}

// The getter writes 7 before it throws, yet the caller's value must keep both its type and its
// content, so the result may be copied out only after the status has been checked.
TEST(QVExecGetProperty, FailingGetterLeavesTheValueAndItsStatus)
{
    // This test calls the dispatcher directly instead of using Set, so it clears the errors
    // itself.
    QVExecutionErrors().Clear();
    QVExecContext context;
    QVPropertyEntry entry = Entry(kQVPropertyTypeUInt16, GetFailing, nullptr);
    QVExecValue value = QVExecValueMakeNone();
    // A recognisable old value: 5 differs from the getter's 7 and from an empty result.
    value.intValue = 5;
    value.type = kQVExecValueTypeInt;
    EXPECT_FALSE(QVExecGetProperty(context, entry, QVPropertyTarget(), value));
    EXPECT_EQ(value.type, kQVExecValueTypeInt);
    EXPECT_EQ(value.intValue, 5);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
}

// The rectangle type converts between corners in text and a size in storage. Setting
// "10,20,110,70" stores width 110 - 10 = 100 and height 70 - 20 = 50, and reading adds the origin
// back.
TEST(QVExecSetProperty, RectangleAndPointTexts)
{
    ResetStore();
    QVExecContext context;
    QVPropertyEntry rectangle = Entry(kQVPropertyTypeRectangle32, GetQuad, SetQuad);
    ASSERT_EQ(Set(context, rectangle, "10,20,110,70"), QVPropertySetOutcome::Done);
    EXPECT_EQ(g_quad.values[0], 10);
    EXPECT_EQ(g_quad.values[1], 20);
    EXPECT_EQ(g_quad.values[2], 100);
    EXPECT_EQ(g_quad.values[3], 50);
    EXPECT_EQ(Get(context, rectangle), "10,20,110,70");

    // The four-integer forms pass the numbers unchanged.
    QVPropertyEntry margins = Entry(kQVPropertyTypeQuadRectangleSyntax, GetQuad, SetQuad);
    // With the rectangle's conversion these would be stored as 1,2,2,2, and a getter without the
    // reverse step would show the difference.
    ASSERT_EQ(Set(context, margins, "1,2,3,4"), QVPropertySetOutcome::Done);
    EXPECT_EQ(Get(context, margins), "1,2,3,4");

    struct Case {
        QVPropertyEntry entry;
        const char* text;
        const char* errors;
    };
    // Too few numbers and text that is no number give the same error. The quad forms report 854
    // and the point form 853.
    const Case failures[] = {
        { rectangle, "10,20,110", "854,0,0" },
        { margins, "a,b,c,d", "854,0,0" },
        { Entry(kQVPropertyTypeQuad, GetQuad, SetQuad), "1,2,3", "854,0,0" },
        { Entry(kQVPropertyTypePoint32, nullptr, SetPair), "5", "853,0,0" },
    };
    for (const Case& test : failures) {
        SCOPED_TRACE(test.text);
        // The successful sets above and the previous case share this context and counter, so both
        // are put back before each attempt.
        g_setterCalls = 0;
        context.SetStatus(kQVExecStatusNormal);
        EXPECT_EQ(Set(context, test.entry, test.text), QVPropertySetOutcome::Failed);
        EXPECT_EQ(g_setterCalls, 0u);
        EXPECT_EQ(ExecutionErrorText(), test.errors);
    }
}

// What the typed accessors of the round-trip table below keep: one value of
// each type, whether it is set and whether the range reads as mixed.
template<typename T> T g_kept {};
// Like g_kept, there is a separate flag for each type. ResetStore does not touch either, so a test
// has to set a type before reading it.
template<typename T> bool g_keptPresent = false;

// T is the plain value type, matching the g_kept instance that SetKept writes for both plain and
// const reference setters.
template<typename T> void GetKept(QVExecContext&, const QVPropertyTarget&, T& r_value)
{
    r_value = g_kept<T>;
}
// Shares the single g_mixed flag across all types, so the test must lower it again before it
// expects a plain reading.
template<typename T>
void GetKeptMixed(QVExecContext&, const QVPropertyTarget&, bool& r_mixed, T& r_value)
{
    r_mixed = g_mixed;
    r_value = g_kept<T>;
}
template<typename T> void GetKeptOptional(QVExecContext&, const QVPropertyTarget&, T*& r_value)
{
    if (g_keptPresent<T>)
        *r_value = g_kept<T>;
    else
        r_value = nullptr;
}
// Leaves the presence check to GetKeptOptional; passing r_value by reference lets that call null
// the caller's pointer.
template<typename T>
void GetKeptMixedOptional(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed,
    T*& r_value)
{
    r_mixed = g_mixed;
    GetKeptOptional<T>(context, target, r_value);
}
// T is the setter's parameter type, which is a const reference for colors, rectangles and points.
// Stripping both parts makes SetKept<const QVExecColor&> write g_kept<QVExecColor>, the variable
// that GetKept<QVExecColor> reads.
template<typename T> void SetKept(QVExecContext&, const QVPropertyTarget&, T value)
{
    g_kept<std::remove_cv_t<std::remove_reference_t<T>>> = value;
}
// Unsetting keeps the old value in g_kept and clears just the flag, so a getter has to look at the
// flag first.
template<typename T> void SetKeptOptional(QVExecContext&, const QVPropertyTarget&, const T* value)
{
    g_keptPresent<T> = value != nullptr;
    if (value != nullptr) g_kept<T> = *value;
}

// Runs set, read, mixed read and unset in one context for each type, to show that the accessor
// signature chosen for a type tag agrees in both directions.
TEST(QVExecGetProperty, EveryScalarTypeReadsWhatItsSetterWasGiven)
{
    struct Case {
        QVPropertyType type;
        QVPropertyGetter getter;
        QVPropertySetter setter;
        const char* text;
        const char* read;
        bool optional;
        bool mixed;
    };
    using Color = QVExecColor;
    using Rectangle = QVExecRectangle;
    using Point = QVExecPoint;
    // The flags must agree with the accessors of the row: mixed needs a getter that reports
    // g_mixed, and optional needs a pair that understands null. Mixed types take the setter of
    // their base form.
    const Case cases[] = {
        { kQVPropertyTypeBool, GetKept<bool>, SetKept<bool>, "true", "true", false, false },
        { kQVPropertyTypeMixedBool, GetKeptMixed<bool>, SetKept<bool>, "false", "false", false,
            true },
        { kQVPropertyTypeInt16, GetKept<int16_t>, SetKept<int16_t>, "-12", "-12", false, false },
        { kQVPropertyTypeMixedInt16, GetKeptMixed<int16_t>, SetKept<int16_t>, "12", "12", false,
            true },
        { kQVPropertyTypeInt32, GetKept<int32_t>, SetKept<int32_t>, "-70000", "-70000", false,
            false },
        { kQVPropertyTypeUInt32, GetKept<uint32_t>, SetKept<uint32_t>, "70000", "70000", false,
            false },
        { kQVPropertyTypeDouble, GetKept<double>, SetKept<double>, "2.5", "2.5", false, false },
        { kQVPropertyTypeChar, GetKept<char>, SetKept<char>, "q", "q", false, false },
        { kQVPropertyTypeColor, GetKept<Color>, SetKept<const Color&>, "1,2,3", "1,2,3", false,
            false },
        { kQVPropertyTypeRectangle, GetKept<Rectangle>, SetKept<const Rectangle&>, "1,2,30,40",
            "1,2,30,40", false, false },
        { kQVPropertyTypePoint, GetKept<Point>, SetKept<const Point&>, "5,-6", "5,-6", false,
            false },
        { kQVPropertyTypeOptionalBool, GetKeptOptional<bool>, SetKeptOptional<bool>, "true",
            "true", true, false },
        { kQVPropertyTypeMixedOptionalBool, GetKeptMixedOptional<bool>, SetKeptOptional<bool>,
            "true", "true", true, true },
        { kQVPropertyTypeOptionalUInt32, GetKeptOptional<uint32_t>, SetKeptOptional<uint32_t>,
            "9", "9", true, false },
        { kQVPropertyTypeMixedOptionalUInt32, GetKeptMixedOptional<uint32_t>,
            SetKeptOptional<uint32_t>, "9", "9", true, true },
        { kQVPropertyTypeMixedOptionalUInt8, GetKeptMixedOptional<uint8_t>,
            SetKeptOptional<uint8_t>, "200", "200", true, true },
        { kQVPropertyTypeOptionalDouble, GetKeptOptional<double>, SetKeptOptional<double>, "0.25",
            "0.25", true, false },
        { kQVPropertyTypeOptionalColor, GetKeptOptional<Color>, SetKeptOptional<Color>, "4,5,6",
            "4,5,6", true, false },
        { kQVPropertyTypeOptionalRectangle, GetKeptOptional<Rectangle>,
            SetKeptOptional<Rectangle>, "0,0,8,9", "0,0,8,9", true, false },
        { kQVPropertyTypeOptionalPoint, GetKeptOptional<Point>, SetKeptOptional<Point>, "7,8",
            "7,8", true, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.text) + " as type " + std::to_string(test.type));
        ResetStore();
        QVExecContext context;
        QVPropertyEntry entry = Entry(test.type, test.getter, test.setter);
        ASSERT_EQ(Set(context, entry, test.text), QVPropertySetOutcome::Done);
        EXPECT_EQ(Get(context, entry), test.read);
        if (test.mixed) {
            g_mixed = true;
            EXPECT_EQ(Get(context, entry), "mixed");
            // Lowered before the optional check, which otherwise would read "mixed" instead of the
            // empty text of an unset value.
            g_mixed = false;
        }
        if (test.optional) {
            ASSERT_EQ(Set(context, entry, ""), QVPropertySetOutcome::Done);
            EXPECT_EQ(Get(context, entry), "");
        }
        // Neither a mixed reading nor an unset value counts as an error.
        EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
    }
}

} // namespace
