// Values between scripts and extensions: each type's rule both ways, what
// cannot be converted, and balanced reference counts.

#include "QVExtensionValues.h"

#include "QVAutoValue.h"
#include "QVExecContext.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVForeign.h"
#include "QVList.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVRecord.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVTypeInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Value = QVAutoValue<QVValueRef>;

// Takes the pending error and returns its message, or an empty string if there is none. A test
// that expects a failure has to call it, because TearDown refuses an error that is still pending.
std::string Message()
{
    QVErrorRef error = nullptr;
    if (!QVErrorCatch(&error)) return "";
    char* bytes = nullptr;
    uint32_t length = 0;
    std::string text;
    // The length comes from the conversion, so a message with a zero byte inside is copied whole.
    if (QVStringConvertToUTF8(QVErrorGetMessage(error), &bytes, &length))
        text.assign(bytes, length);
    QVMemoryDeallocate(bytes);
    QVValueRelease(error);
    return text;
}

// A text that shows a value's structure, for comparing values whose
// elements the foundation compares by identity.
std::string Shape(QVValueRef value)
{
    auto text = [](QVStringRef string) {
        char* bytes = nullptr;
        uint32_t length = 0;
        std::string result;
        if (QVStringConvertToUTF8(string, &bytes, &length)) result.assign(bytes, length);
        QVMemoryDeallocate(bytes);
        return result;
    };
    // Each kind gets its own marking, so values of different kinds cannot look alike: a name x is
    // name:x and a string x is 'x', which shows whether a name was really turned into a string.
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeNull:
        return "null";
    case kQVValueTypeCodeBoolean:
        // Booleans are the two shared constants, so comparing with kQVTrue is enough.
        return value == kQVTrue ? "true" : "false";
    case kQVValueTypeCodeNumber:
        // std::to_string writes six decimals, so -7 becomes #-7.000000 whether it is stored as an
        // integer or a real, and differences below that precision do not show.
        return "#" + std::to_string(QVNumberFetchAsReal(static_cast<QVNumberRef>(value)));
    case kQVValueTypeCodeName:
        return "name:" + text(QVNameGetString(static_cast<QVNameRef>(value)));
    case kQVValueTypeCodeString:
        return "'" + text(static_cast<QVStringRef>(value)) + "'";
    case kQVValueTypeCodeData: {
        QVDataRef data = static_cast<QVDataRef>(value);
        return "data:"
            + std::string(
                reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
    }
    case kQVValueTypeCodeArray: {
        // Elements are written in iteration order, so two arrays need the same order as well as
        // the same pairs to have the same shape.
        std::string result = "[";
        uintptr_t position = 0;
        QVNameRef key = nullptr;
        QVValueRef element = nullptr;
        while (QVArrayIterate(static_cast<QVArrayRef>(value), &position, &key, &element))
            result += text(QVNameGetString(key)) + "=" + Shape(element) + ";";
        return result + "]";
    }
    case kQVValueTypeCodeProperList: {
        std::string result = "(";
        QVProperListRef list = static_cast<QVProperListRef>(value);
        for (uint32_t i = 0; i < QVProperListGetLength(list); ++i)
            result += Shape(QVProperListFetchElementAtIndex(list, i)) + ";";
        return result + ")";
    }
    case kQVValueTypeCodeRecord: {
        std::string result = "record{";
        uintptr_t position = 0;
        QVNameRef field = nullptr;
        QVValueRef element = nullptr;
        while (QVRecordIterate(static_cast<QVRecordRef>(value), &position, &field, &element))
            result += text(QVNameGetString(field)) + "=" + Shape(element) + ";";
        return result + "}";
    }
    // Reads the contents as a 32-bit integer, so only foreign values of such a type may be passed
    // in.
    case kQVValueTypeCodeForeignValue:
        return "foreign:"
            + std::to_string(*static_cast<int32_t*>(
                QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(value))));
    // Kinds without a case share one text and would compare as equal, so a test that expects such
    // a kind needs a case of its own here.
    default:
        return "other";
    }
}

// Returns a new reference that the caller owns, as the other makers below do. That lets them nest,
// since the containers take over what they are given.
QVValueRef String(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

QVValueRef Number(double real)
{
    QVNumberRef number = nullptr;
    EXPECT_TRUE(QVNumberCreateWithReal(real, &number));
    return number;
}

QVValueRef Name(const char* text)
{
    // Retained so that the result can be released like that of any other maker.
    return QVValueRetain(QVNAME(text));
}

// An immutable array of the pairs; a key that is a whole number is an index.
QVValueRef Array(std::vector<std::pair<const char*, QVValueRef>> pairs)
{
    QVArrayRef array = nullptr;
    EXPECT_TRUE(QVArrayCreateMutable(&array));
    for (auto& [key, value] : pairs) {
        // The array holds the element itself after the store, so the reference passed in is
        // dropped and callers have nothing left to release.
        EXPECT_TRUE(QVArrayStoreValue(array, false, QVNAME(key), value));
        QVValueRelease(value);
    }
    QVArrayRef copy = nullptr;
    // Makes the immutable array and gives up the mutable one in a single step, so only copy is
    // left to return.
    EXPECT_TRUE(QVArrayCopyAndRelease(array, &copy));
    return copy;
}

// Takes over the references in values, so List({ String("a") }) leaves nothing for the caller to
// release but the list.
QVValueRef List(std::vector<QVValueRef> values)
{
    QVProperListRef list = nullptr;
    EXPECT_TRUE(QVProperListCreate(values.data(), uint32_t(values.size()), &list));
    for (QVValueRef value : values)
        QVValueRelease(value);
    return list;
}

// Passes the address of a 32-bit integer as the contents, so the type must have contents of that
// size. The pointer case below builds its value itself for this reason.
QVValueRef Foreign(QVTypeInfoRef type, int32_t contents)
{
    QVForeignValueRef value = nullptr;
    EXPECT_TRUE(QVForeignValueCreate(type, &contents, &value));
    return value;
}

// A record type with a string field a and a number field b.
class PointType {
public:
    PointType()
    {
        QVRecordTypeInfoField fields[]
            = { { QVNAME("a"), kQVStringTypeInfo }, { QVNAME("b"), kQVNumberTypeInfo } };
        // A constructor cannot use ASSERT, which returns from the function, so a failure is only
        // recorded here.
        EXPECT_TRUE(QVRecordTypeInfoCreate(fields, 2, &m_type));
    }
    ~PointType() { QVValueRelease(m_type); }
    // A copy would release the same type a second time.
    PointType(const PointType&) = delete;
    PointType& operator=(const PointType&) = delete;
    // Lends the type without retaining it, so the result must not be released and must not outlive
    // this object.
    operator QVTypeInfoRef() const { return m_type; }
    QVValueRef Make(QVValueRef a, QVValueRef b) const
    {
        // Values go in the order in which the constructor declares the fields: a first, then b.
        // Both references are taken over, as in List.
        QVValueRef values[] = { a, b };
        QVRecordRef record = nullptr;
        EXPECT_TRUE(QVRecordCreate(m_type, values, 2, &record));
        QVValueRelease(a);
        QVValueRelease(b);
        return record;
    }

private:
    QVTypeInfoRef m_type = nullptr;
};

// Returns a new type that the caller owns, unlike the built-in types, which are borrowed
// constants.
QVTypeInfoRef Optional(QVTypeInfoRef base)
{
    QVTypeInfoRef type = nullptr;
    EXPECT_TRUE(QVOptionalTypeInfoCreate(base, &type));
    return type;
}

class QVExtensionValuesTest : public testing::Test {
protected:
    // Runs after each test and fails it if an error was left pending; the message printed is that
    // error's own.
    void TearDown() override { EXPECT_FALSE(QVErrorIsPending()) << Message(); }

    QVExecContext m_context;
    // The record type is made for each test, so the rows that use it capture the fixture.
    PointType m_point;
};

// Rows hold functions instead of values, so each value is made when its row runs and the
// references are counted from a fresh start.
struct ToScriptCase {
    const char* name;
    std::function<QVValueRef()> input;
    // Null when the value has no script form.
    std::function<QVValueRef()> expected;
};

TEST_F(QVExtensionValuesTest, ValuesReachScriptsInTheirScriptForm)
{
    const ToScriptCase cases[] = {
        { "a string stays", [] { return String("x"); }, [] { return String("x"); } },
        { "a name stays", [] { return Name("n"); }, [] { return Name("n"); } },
        { "a list becomes an array by index",
            [] {
                return List({ String("a"), String("b"), String("c") });
            },
            [] {
                return Array({ { "1", String("a") }, { "2", String("b") }, { "3", String("c") } });
            } },
        { "a record becomes an array by field",
            [this] { return m_point.Make(String("x"), Number(2)); },
            [] {
                return Array({ { "a", String("x") }, { "b", Number(2) } });
            } },
        { "a foreign number is bridged", [] { return Foreign(kQVSInt32TypeInfo, -7); },
            [] { return Number(-7); } },
        { "elements convert inside arrays",
            [] {
                return Array({ { "k", List({ Foreign(kQVSInt32TypeInfo, 1) }) } });
            },
            [] {
                return Array({ { "k", Array({ { "1", Number(1) } }) } });
            } },
        { "a set has none", [] { return QVValueRetain(kQVEmptySet); }, nullptr },
        { "a list of a set has none", [] { return List({ QVValueRetain(kQVEmptySet) }); },
            nullptr },
        { "a foreign pointer has none",
            [] {
                void* pointer = nullptr;
                QVForeignValueRef value = nullptr;
                EXPECT_TRUE(QVForeignValueCreate(kQVPointerTypeInfo, &pointer, &value));
                return static_cast<QVValueRef>(value);
            },
            nullptr },
    };
    for (const ToScriptCase& row : cases) {
        SCOPED_TRACE(row.name);
        QVValueRef slot = row.input();
        // The conversion works in place on slot, so the first reference is remembered to tell a
        // replaced value from an untouched one. After a success it may no longer be valid and is
        // not used.
        QVValueRef input = slot;
        uint32_t count = QVValueGetRetainCount(input);
        if (row.expected == nullptr) {
            // A failure must leave the caller's value in slot with its count unchanged. That
            // includes the list whose fault lies in an element, where part of the work may already
            // be done.
            EXPECT_FALSE(QVExtensionValueToScript(m_context, slot));
            EXPECT_EQ(Message(), "unrepresentable value");
            EXPECT_EQ(slot, input);
            EXPECT_EQ(QVValueGetRetainCount(input), count);
        } else {
            Value expected(row.expected());
            ASSERT_TRUE(QVExtensionValueToScript(m_context, slot)) << Message();
            // Compares structure, because containers with equal but separate elements are not
            // equal to the foundation.
            EXPECT_EQ(Shape(slot), Shape(expected));
        }
        // Whatever slot holds now, the converted value or the one put in, is the single reference
        // to give back.
        QVValueRelease(slot);
    }
}

TEST_F(QVExtensionValuesTest, AnArrayThatNeedsNoChangeIsKept)
{
    QVValueRef slot = Array({ { "a", String("x") }, { "b", Number(1) } });
    QVValueRef input = slot;
    ASSERT_TRUE(QVExtensionValueToScript(m_context, slot));
    // The same reference must come back: an array whose elements are already in script form is not
    // copied.
    EXPECT_EQ(slot, input);
    // One reference shows that the walk over the elements neither kept an extra one nor lost any.
    EXPECT_EQ(QVValueGetRetainCount(slot), 1u);
    QVValueRelease(slot);
}

// The type is a function too. It returns a reference that the loop releases, so that types made
// for one row and built-in types are handled alike.
struct FromScriptCase {
    const char* name;
    std::function<QVTypeInfoRef()> type;
    std::function<QVValueRef()> input;
    // Null when the value cannot be converted.
    std::function<QVValueRef()> expected;
};

// Retains a type that is only borrowed, so that the loop can release it in the same way as a type
// made by Optional.
QVTypeInfoRef Lent(QVTypeInfoRef type)
{
    return QVValueRetain(type);
}

TEST_F(QVExtensionValuesTest, ScriptValuesTakeTheTypeTheyArePassedAs)
{
    // Makers for the types that several rows share; each call gives a reference of its own.
    auto boolean = [] { return Lent(kQVBooleanTypeInfo); };
    auto number = [] { return Lent(kQVNumberTypeInfo); };
    auto string = [] { return Lent(kQVStringTypeInfo); };
    auto list = [] { return Lent(kQVProperListTypeInfo); };
    auto array = [] { return Lent(kQVArrayTypeInfo); };
    auto point = [this] { return Lent(m_point); };
    auto sint32 = [] { return Lent(kQVSInt32TypeInfo); };
    // The empty string depends on the type: null for an optional one, but not convertible for a
    // plain number. Lists need the keys 1 to n without a gap, so three elements at 1, 2 and 4
    // fail. Records need exactly their fields, each convertible: 3 becomes the string "3" for a
    // and "5" the number 5 for b, while a missing or an extra key fails.
    const FromScriptCase cases[] = {
        { "TRUE is true", boolean, [] { return String("TRUE"); },
            [] { return QVValueRetain(kQVTrue); } },
        { "false is false", boolean, [] { return String("false"); },
            [] { return QVValueRetain(kQVFalse); } },
        { "yes is no boolean", boolean, [] { return String("yes"); }, nullptr },
        { "empty is null when optional", [] { return Optional(kQVBooleanTypeInfo); },
            [] { return String(""); }, [] { return QVValueRetain(kQVNull); } },
        { "a text is a number", number, [] { return String("12.5"); },
            [] { return Number(12.5); } },
        { "an empty optional number is null", [] { return Optional(kQVNumberTypeInfo); },
            [] { return String(""); }, [] { return QVValueRetain(kQVNull); } },
        { "an empty number is none", number, [] { return String(""); }, nullptr },
        { "a word is no number", number, [] { return String("ten"); }, nullptr },
        { "an integer's text", string, [] { return Number(42); }, [] { return String("42"); } },
        { "a real's text", string, [] { return Number(1.0 / 3); },
            [] { return String("0.333333"); } },
        { "a name's text", string, [] { return Name("word"); }, [] { return String("word"); } },
        { "a boolean's text", string, [] { return QVValueRetain(kQVTrue); },
            [] { return String("true"); } },
        { "an array's text is empty", string,
            [] {
                return Array({ { "a", Number(1) } });
            },
            [] { return String(""); } },
        { "a list has no text", string, [] { return List({}); }, nullptr },
        { "data from text", [] { return Lent(kQVDataTypeInfo); }, [] { return String("ab"); },
            [] {
                QVDataRef data = nullptr;
                const uint8_t bytes[] = { 'a', 'b' };
                EXPECT_TRUE(QVDataCreateWithBytes(bytes, 2, &data));
                return static_cast<QVValueRef>(data);
            } },
        { "any text is the empty array", array, [] { return String("anything"); },
            [] { return QVValueRetain(kQVEmptyArray); } },
        { "an array's names become strings", array,
            [] {
                return Array({ { "k", Name("v") } });
            },
            [] {
                return Array({ { "k", String("v") } });
            } },
        { "a sequence is a list", list,
            [] {
                return Array({ { "1", String("a") }, { "2", Name("b") } });
            },
            [] {
                return List({ String("a"), String("b") });
            } },
        { "a gap is no list", list,
            [] {
                return Array({ { "1", Number(1) }, { "2", Number(2) }, { "4", Number(4) } });
            },
            nullptr },
        { "an empty array is the empty list", list, [] { return QVValueRetain(kQVEmptyArray); },
            [] { return QVValueRetain(kQVEmptyProperList); } },
        { "fields convert to their types", point,
            [] {
                return Array({ { "a", Number(3) }, { "b", String("5") } });
            },
            [this] { return m_point.Make(String("3"), Number(5)); } },
        { "a missing field", point,
            [] {
                return Array({ { "a", Number(3) }, { "c", Number(5) } });
            },
            nullptr },
        { "an extra field", point,
            [] {
                return Array({ { "a", Number(3) }, { "b", Number(5) }, { "c", Number(5) } });
            },
            nullptr },
        { "a field that does not convert", point,
            [] {
                return Array({ { "a", Number(3) }, { "b", String("x") } });
            },
            nullptr },
        { "a foreign number from text", sint32, [] { return String("7"); },
            [] { return Foreign(kQVSInt32TypeInfo, 7); } },
        { "a foreign type without a bridge", [] { return Lent(kQVPointerTypeInfo); },
            [] { return String("7"); }, nullptr },
        { "any turns names to strings", [] { return Lent(kQVAnyTypeInfo); },
            [] { return Name("n"); }, [] { return String("n"); } },
        { "a handler type takes nothing",
            [] {
                QVTypeInfoRef type = nullptr;
                EXPECT_TRUE(QVHandlerTypeInfoCreate(nullptr, 0, kQVNullTypeInfo, &type));
                return type;
            },
            [] { return String("x"); }, nullptr },
    };
    for (const FromScriptCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Owns the row's type until the end of the iteration, after the last conversion that uses
        // it.
        QVAutoValue<QVTypeInfoRef> type(row.type());
        QVValueRef slot = row.input();
        QVValueRef input = slot;
        uint32_t count = QVValueGetRetainCount(input);
        bool convertible = false;
        // The return value and convertible answer different questions. A value that does not fit
        // the type is no error: the call returns true with convertible false and leaves nothing
        // pending.
        ASSERT_TRUE(QVExtensionConvertValueToType(m_context, type, slot, convertible)) << Message();
        if (row.expected == nullptr) {
            EXPECT_FALSE(convertible);
            EXPECT_EQ(slot, input);
            EXPECT_EQ(QVValueGetRetainCount(input), count);
            // The same misfit through the other entry point is an error, with a message, and again
            // leaves slot as it was. The first call kept the value, so it can be used for this
            // second one.
            EXPECT_FALSE(QVExtensionValueFromScript(m_context, type, slot));
            EXPECT_EQ(Message(), "cannot convert value");
            EXPECT_EQ(slot, input);
        } else {
            EXPECT_TRUE(convertible);
            Value expected(row.expected());
            EXPECT_EQ(Shape(slot), Shape(expected));
        }
        QVValueRelease(slot);
    }
}

TEST_F(QVExtensionValuesTest, RealsFollowTheContextsNumberFormat)
{
    QVExecContext changed;
    // A second argument of 2 limits the text to two decimals, so a third is written 0.33 and not
    // 0.333333 as in a context left at its defaults.
    changed.SetNumberFormat(0, 2, 0);
    // The pairs hold pointers, so the loop works on the two contexts themselves and not on copies.
    for (auto [context, text] :
        { std::pair(&m_context, "0.333333"), std::pair(&changed, "0.33") }) {
        SCOPED_TRACE(text);
        QVValueRef slot = Number(1.0 / 3);
        ASSERT_TRUE(QVExtensionValueFromScript(*context, kQVStringTypeInfo, slot));
        Value expected(String(text));
        EXPECT_EQ(Shape(slot), Shape(expected));
        QVValueRelease(slot);
    }
}

TEST_F(QVExtensionValuesTest, ARecordGoesToScriptsAndBack)
{
    QVValueRef slot = m_point.Make(String("x"), Number(2));
    ASSERT_TRUE(QVExtensionValueToScript(m_context, slot));
    // Asserted between the two steps, since a first step that did nothing would let the round trip
    // pass with the record untouched.
    ASSERT_EQ(QVValueGetTypeCode(slot), kQVValueTypeCodeArray);
    ASSERT_TRUE(QVExtensionValueFromScript(m_context, m_point, slot)) << Message();
    Value expected(m_point.Make(String("x"), Number(2)));
    EXPECT_EQ(Shape(slot), Shape(expected));
    // The array in between must be gone, and the new record must have slot as its only owner.
    EXPECT_EQ(QVValueGetRetainCount(slot), 1u);
    QVValueRelease(slot);
}

TEST_F(QVExtensionValuesTest, NestingTooDeepFailsInsteadOfOverflowing)
{
    // Lists inside lists need a conversion at every level; names inside
    // arrays do for the any type.
    QVValueRef list = List({ String("x") });
    // Only the innermost element needs a change, so the conversion has to go down through all the
    // levels to find it.
    QVValueRef array = Array({ { "k", Name("x") } });
    for (int level = 0; level < 600; ++level) {
        // List and Array take over the value they wrap, so after the loop the outermost value owns
        // the whole nest and one release frees it.
        list = List({ list });
        array = Array({ { "k", array } });
    }
    QVValueRef slot = list;
    // At 600 levels the conversion gives up with an error instead of going on until the native
    // stack runs out, and the caller's value stays in slot.
    EXPECT_FALSE(QVExtensionValueToScript(m_context, slot));
    EXPECT_EQ(Message(), "unrepresentable value");
    EXPECT_EQ(slot, list);
    QVValueRelease(slot);

    slot = array;
    bool convertible = true;
    // Here the call itself returns false with an error pending, unlike a plain misfit, which
    // returns true and only clears convertible.
    EXPECT_FALSE(QVExtensionConvertValueToType(m_context, kQVAnyTypeInfo, slot, convertible));
    EXPECT_EQ(Message(), "cannot convert value");
    // No half-converted array may be left in slot; the release below then frees the value built
    // above.
    EXPECT_EQ(slot, array);
    QVValueRelease(slot);
}

} // namespace
