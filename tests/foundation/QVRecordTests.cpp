// Tests of record values and handler values, including native calls through
// a handler's libffi closure.

#include "QVTypeTestSupport.h"

#include "QVAllocationFailureCheck.h"

#include "QVArray.h"
#include "QVForeign.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVRecord.h"

#include <gtest/gtest.h>

#include <vector>

using namespace typetest;

namespace {

// A record type of a number field "Width" and a string field "Label", bound
// to a name so that records reach it through the binding.
class RecordFixture : public testing::Test {
protected:
    void SetUp() override
    {
        QVRecordTypeInfoField fields[]
            = { { m_width, kQVNumberTypeInfo }, { m_label, kQVStringTypeInfo } };
        QVAutoValue<QVTypeInfoRef> record_type;
        ASSERT_TRUE(QVRecordTypeInfoCreate(fields, 2, record_type.Out()));
        m_type = Named("com.example.Box");
        ASSERT_TRUE(QVNamedTypeInfoBind(m_type, record_type));
    }
    void TearDown() override { ASSERT_TRUE(QVNamedTypeInfoUnbind(m_type)); }

    QVAutoValue<QVRecordRef> Make(int32_t width, const char* label)
    {
        QVAutoValue<QVStringRef> text = String(label);
        QVAutoValue<QVNumberRef> number = Integer(width);
        QVValueRef values[] = { number, text };
        QVAutoValue<QVRecordRef> record;
        EXPECT_TRUE(QVRecordCreate(m_type, values, 2, record.Out()));
        return record;
    }

    QVAutoValue<QVNameRef> m_width = Name("Width");
    QVAutoValue<QVNameRef> m_label = Name("Label");
    QVAutoValue<QVTypeInfoRef> m_type;
};

} // namespace

TEST_F(RecordFixture, CreateChecksCountAndConformance)
{
    QVAutoValue<QVRecordRef> record = Make(3, "box");
    EXPECT_FALSE(QVRecordIsMutable(record));
    EXPECT_EQ(QVValueGetTypeInfo(record), m_type.Get());
    QVValueRef value;
    ASSERT_TRUE(QVRecordFetchValue(record, Name("WIDTH"), &value));
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(value)), 3);
    EXPECT_FALSE(QVRecordFetchValue(record, Name("height"), &value));
    EXPECT_FALSE(QVErrorIsPending());

    QVAutoValue<QVRecordRef> refused;
    QVValueRef one[] = { kQVZero };
    EXPECT_FALSE(QVRecordCreate(m_type, one, 1, refused.Out()));
    EXPECT_EQ(CatchMessage(), "record does not conform to target type: not enough fields");
    QVAutoValue<QVStringRef> wide = String("wide");
    QVValueRef swapped[] = { wide, kQVZero };
    EXPECT_FALSE(QVRecordCreate(m_type, swapped, 2, refused.Out()));
    EXPECT_EQ(CatchMessage(),
        "record field wide does not conform to target type <type: tarnwick.lang.number>");
    EXPECT_EQ(refused.Get(), nullptr);
}

TEST_F(RecordFixture, StoreChecksTheFieldType)
{
    QVAutoValue<QVRecordRef> record;
    ASSERT_TRUE(QVRecordCreateMutable(m_type, record.Out()));
    QVValueRef value;
    ASSERT_TRUE(QVRecordFetchValue(record, m_width, &value));
    EXPECT_EQ(value, kQVNull);

    EXPECT_FALSE(QVRecordStoreValue(record, m_width, String("wide")));
    EXPECT_EQ(CatchMessage(), "");
    EXPECT_FALSE(QVRecordStoreValue(record, Name("depth"), kQVZero));
    EXPECT_FALSE(QVErrorIsPending());

    QVAutoValue<QVNumberRef> first = Integer(1000);
    ASSERT_TRUE(QVRecordStoreValue(record, m_width, first));
    uint32_t held = QVValueGetRetainCount(first);
    ASSERT_TRUE(QVRecordStoreValue(record, Name("width"), Integer(2000)));
    EXPECT_EQ(QVValueGetRetainCount(first), held - 1);
    ASSERT_TRUE(QVRecordFetchValue(record, m_width, &value));
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(value)), 2000);
}

TEST_F(RecordFixture, CopiesAndEquality)
{
    QVAutoValue<QVRecordRef> record = Make(4, "a");
    QVAutoValue<QVRecordRef> shared;
    ASSERT_TRUE(QVRecordCopy(record, shared.Out()));
    EXPECT_EQ(shared.Get(), record.Get());

    QVAutoValue<QVRecordRef> editable;
    ASSERT_TRUE(QVRecordMutableCopy(record, editable.Out()));
    EXPECT_TRUE(QVRecordIsMutable(editable));
    EXPECT_TRUE(QVValueIsEqualTo(editable, record));
    EXPECT_EQ(QVValueHash(editable), QVValueHash(record));
    ASSERT_TRUE(QVRecordStoreValue(editable, m_width, Integer(5)));
    EXPECT_FALSE(QVValueIsEqualTo(editable, record));
    QVValueRef value;
    ASSERT_TRUE(QVRecordFetchValue(record, m_width, &value));
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(value)), 4);

    // A copy of a shared mutable record is a new immutable record; with the
    // only reference the record becomes immutable in place.
    QVAutoValue<QVRecordRef> frozen;
    ASSERT_TRUE(QVRecordCopy(editable, frozen.Out()));
    EXPECT_NE(frozen.Get(), editable.Get());
    EXPECT_FALSE(QVRecordIsMutable(frozen));
    EXPECT_TRUE(QVValueIsEqualTo(frozen, editable));
    QVRecordRef in_place = editable.Get();
    QVRecordRef result;
    ASSERT_TRUE(QVRecordCopyAndRelease(QVValueRetain(in_place), &result));
    EXPECT_NE(result, in_place); // two references were held
    QVValueRelease(result);

    // Records have no description.
    QVStringRef description;
    EXPECT_FALSE(QVValueCopyDescription(record, &description));
    EXPECT_FALSE(QVErrorIsPending());
}

TEST_F(RecordFixture, CopyAndReleaseOfSoleReferenceFreezesInPlace)
{
    QVRecordRef before;
    ASSERT_TRUE(QVRecordCreateMutable(m_type, &before));
    QVRecordRef after;
    ASSERT_TRUE(QVRecordCopyAndRelease(before, &after));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(QVRecordIsMutable(after));
    QVValueRelease(after);
}

TEST_F(RecordFixture, ArrayEncodingAndDecoding)
{
    QVAutoValue<QVRecordRef> record = Make(8, "crate");
    QVAutoValue<QVArrayRef> array;
    ASSERT_TRUE(QVRecordEncodeAsArray(record, array.Out()));
    EXPECT_EQ(QVArrayGetCount(array), 2u);
    EXPECT_FALSE(QVArrayIsMutable(array));
    QVValueRef value;
    ASSERT_TRUE(QVArrayFetchValue(array, false, Name("label"), &value));
    EXPECT_EQ(Text(static_cast<QVStringRef>(value)), "crate");

    QVAutoValue<QVRecordRef> decoded;
    ASSERT_TRUE(QVRecordDecodeFromArray(array, m_type, decoded.Out()));
    EXPECT_FALSE(QVRecordIsMutable(decoded));
    EXPECT_TRUE(QVValueIsEqualTo(decoded, record));

    QVAutoValue<QVArrayRef> partial;
    ASSERT_TRUE(QVArrayCreateMutable(partial.Out()));
    ASSERT_TRUE(QVArrayStoreValue(partial, false, m_width, kQVZero));
    EXPECT_FALSE(QVRecordDecodeFromArray(partial, m_type, decoded.Out()));
    EXPECT_FALSE(QVErrorIsPending());
    ASSERT_TRUE(QVArrayStoreValue(partial, false, m_label, kQVZero));
    EXPECT_FALSE(QVRecordDecodeFromArray(partial, m_type, decoded.Out()));
    EXPECT_EQ(CatchMessage(), "");
}

TEST_F(RecordFixture, IterateVisitsFieldsInOrder)
{
    QVAutoValue<QVRecordRef> record = Make(1, "x");
    uintptr_t iterator = 0;
    QVNameRef field;
    QVValueRef value;
    std::vector<std::string> names;
    while (QVRecordIterate(record, &iterator, &field, &value))
        names.push_back(Text(QVNameGetString(field)));
    EXPECT_EQ(names, (std::vector<std::string> { "Width", "Label" }));
}

TEST_F(RecordFixture, CreationFailsCleanlyWithoutMemory)
{
    QVTypeInfoRef type = m_type;
    ExpectCleanFailureAtEveryAllocation([type] {
        QVRecordRef record;
        if (!QVRecordCreateMutable(type, &record)) return false;
        QVArrayRef array;
        bool encoded = QVRecordEncodeAsArray(record, &array);
        QVValueRelease(record);
        if (encoded) QVValueRelease(array);
        return encoded;
    });
}

// Handlers.

namespace {

struct Adder {
    int32_t bias;
    int calls;
};

Adder* AdderOf(void* context)
{
    return *static_cast<Adder**>(context);
}

// Adds the numbers among the arguments to the bias; a string argument counts
// its length.
bool AdderInvoke(void* context, QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    Adder* adder = AdderOf(context);
    adder->calls += 1;
    double total = adder->bias;
    for (uint32_t i = 0; i < count; ++i) {
        if (QVValueGetTypeCode(arguments[i]) == kQVValueTypeCodeNumber)
            total += QVNumberFetchAsReal(static_cast<QVNumberRef>(arguments[i]));
        else if (QVValueGetTypeCode(arguments[i]) == kQVValueTypeCodeString)
            total += QVStringGetLength(static_cast<QVStringRef>(arguments[i]));
    }
    return QVNumberCreateWithReal(total, reinterpret_cast<QVNumberRef*>(r_result));
}

bool AdderDescribe(void* context, QVStringRef* r_description)
{
    return QVStringFormat(r_description, "<adder %d>", int(AdderOf(context)->bias));
}

const QVHandlerCallbacks kAdderCallbacks
    = { sizeof(Adder*), nullptr, AdderInvoke, AdderDescribe, nullptr };
const QVHandlerCallbacks kPlainAdderCallbacks
    = { sizeof(Adder*), nullptr, AdderInvoke, nullptr, nullptr };

// Replaces its first argument by the number 42 and fails when asked to.
bool ReplacingInvoke(void* context, QVValueRef* arguments, uint32_t count, QVValueRef* r_result)
{
    if (*static_cast<bool*>(context)) {
        QVStringRef reason;
        QVStringCreateWithCString("refused", &reason);
        QVErrorThrowGeneric(reason);
        QVValueRelease(reason);
        return false;
    }
    if (count > 0) {
        QVValueRelease(arguments[0]);
        QVNumberCreateWithInteger(42, reinterpret_cast<QVNumberRef*>(&arguments[0]));
    }
    *r_result = QVValueRetain(kQVTrue);
    return true;
}

const QVHandlerCallbacks kReplacingCallbacks
    = { sizeof(bool), nullptr, ReplacingInvoke, nullptr, nullptr };

QVAutoValue<QVHandlerRef> MakeAdder(
    QVTypeInfoRef type, Adder* adder, const QVHandlerCallbacks* callbacks = &kAdderCallbacks)
{
    QVAutoValue<QVHandlerRef> handler;
    EXPECT_TRUE(QVHandlerCreate(type, callbacks, &adder, handler.Out()));
    return handler;
}

void* FunctionOf(QVHandlerRef handler)
{
    void* function = nullptr;
    EXPECT_TRUE(QVHandlerGetFunctionPtr(handler, &function));
    return function;
}

} // namespace

TEST(QVHandler, InvokeDescribeAndContext)
{
    Adder adder = { 10, 0 };
    QVAutoValue<QVTypeInfoRef> type
        = HandlerType({ { kQVNumberTypeInfo, kQVHandlerTypeFieldModeIn } }, kQVNumberTypeInfo);
    QVAutoValue<QVHandlerRef> handler = MakeAdder(type, &adder);
    EXPECT_EQ(AdderOf(QVHandlerGetContext(handler)), &adder);
    EXPECT_EQ(QVHandlerGetCallbacks(handler), &kAdderCallbacks);
    EXPECT_EQ(QVValueGetTypeInfo(handler), type.Get());

    QVAutoValue<QVNumberRef> five = Integer(5);
    QVValueRef arguments[] = { five };
    QVAutoValue<QVValueRef> result;
    ASSERT_TRUE(QVHandlerInvoke(handler, arguments, 1, result.Out()));
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(result.Get())), 15);
    ASSERT_TRUE(QVHandlerExternalInvoke(handler, arguments, 1, result.Out()));
    EXPECT_EQ(adder.calls, 2);

    EXPECT_EQ(Describe(handler), "<adder 10>");
    QVAutoValue<QVHandlerRef> plain = MakeAdder(type, &adder, &kPlainAdderCallbacks);
    EXPECT_EQ(Describe(plain), "<handler>");
    EXPECT_FALSE(QVValueIsEqualTo(plain, handler));
    EXPECT_EQ(QVValueHash(handler), QVHashPointer(handler.Get()));
}

TEST(QVHandler, InvokeWithListReplacesTheArguments)
{
    QVAutoValue<QVTypeInfoRef> type
        = HandlerType({ { kQVAnyTypeInfo, kQVHandlerTypeFieldModeInOut } }, kQVBooleanTypeInfo);
    bool refuse = false;
    QVAutoValue<QVHandlerRef> handler;
    ASSERT_TRUE(QVHandlerCreate(type, &kReplacingCallbacks, &refuse, handler.Out()));
    QVAutoValue<QVStringRef> text = String("in");
    QVValueRef elements[] = { text };
    QVProperListRef list;
    ASSERT_TRUE(QVProperListCreate(elements, 1, &list));
    QVProperListRef original = list;
    QVValueRef result = nullptr;
    EXPECT_EQ(QVHandlerTryToInvokeWithList(handler, &list, &result), nullptr);
    EXPECT_NE(list, original);
    EXPECT_EQ(result, static_cast<QVValueRef>(kQVTrue));
    QVValueRelease(result);
    EXPECT_EQ(
        QVNumberFetchAsInteger(static_cast<QVNumberRef>(QVProperListFetchElementAtIndex(list, 0))),
        42);

    // A failure hands back the caught error and leaves the list alone.
    *static_cast<bool*>(QVHandlerGetContext(handler)) = true;
    QVProperListRef kept = list;
    QVAutoValue<QVErrorRef> error(QVHandlerTryToExternalInvokeWithList(handler, &list, &result));
    ASSERT_NE(error.Get(), nullptr);
    EXPECT_EQ(Text(QVErrorGetMessage(error)), "refused");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(list, kept);
    EXPECT_FALSE(QVErrorIsPending());
    QVValueRelease(list);
}

TEST(QVHandler, ClosureCallsTheHandlerFromNativeCode)
{
    Adder adder = { 100, 0 };
    QVAutoValue<QVTypeInfoRef> type = HandlerType({ { kQVSInt32TypeInfo, kQVHandlerTypeFieldModeIn },
                                               { kQVDoubleTypeInfo, kQVHandlerTypeFieldModeIn },
                                               { kQVStringTypeInfo, kQVHandlerTypeFieldModeIn },
                                               { kQVUInt8TypeInfo, kQVHandlerTypeFieldModeIn } },
        kQVSInt32TypeInfo);
    QVAutoValue<QVHandlerRef> handler = MakeAdder(type, &adder);
    void* function = FunctionOf(handler);
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(FunctionOf(handler), function);

    auto native = reinterpret_cast<int32_t (*)(int32_t, double, QVValueRef, uint8_t)>(function);
    QVAutoValue<QVStringRef> text = String("four");
    EXPECT_EQ(native(-7, 2.5, text, 200), 100 - 7 + 2 + 4 + 200); // 299.5 truncated
    EXPECT_EQ(adder.calls, 1);
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVHandler, ClosureReturnsValueReferencesAndNothing)
{
    Adder adder = { 1, 0 };
    QVAutoValue<QVTypeInfoRef> returns_value
        = HandlerType({ { kQVNumberTypeInfo, kQVHandlerTypeFieldModeIn } }, kQVNumberTypeInfo);
    QVAutoValue<QVHandlerRef> handler = MakeAdder(returns_value, &adder);
    auto native = reinterpret_cast<QVValueRef (*)(QVValueRef)>(FunctionOf(handler));
    QVValueRef result = native(Integer(41));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(result)), 42);
    EXPECT_EQ(QVValueGetRetainCount(result), 1u); // the caller owns it
    QVValueRelease(result);

    QVAutoValue<QVTypeInfoRef> returns_nothing
        = HandlerType({ { kQVNullTypeInfo, kQVHandlerTypeFieldModeIn } }, kQVNullTypeInfo);
    QVAutoValue<QVHandlerRef> silent = MakeAdder(returns_nothing, &adder);
    reinterpret_cast<void (*)(QVValueRef)>(FunctionOf(silent))(kQVNull);
    EXPECT_EQ(adder.calls, 2);
}

TEST(QVHandler, ClosureConvertsPointersAndBridgelessArguments)
{
    static QVValueRef s_seen;
    struct Recorder {
        static bool Invoke(void*, QVValueRef* arguments, uint32_t, QVValueRef* r_result)
        {
            s_seen = QVValueRetain(arguments[0]);
            *r_result = QVValueRetain(kQVNull);
            return true;
        }
    };
    const QVHandlerCallbacks callbacks = { 1, nullptr, Recorder::Invoke, nullptr, nullptr };
    QVAutoValue<QVTypeInfoRef> type
        = HandlerType({ { kQVPointerTypeInfo, kQVHandlerTypeFieldModeIn } }, kQVNullTypeInfo);
    QVAutoValue<QVHandlerRef> handler;
    char context = 0;
    ASSERT_TRUE(QVHandlerCreate(type, &callbacks, &context, handler.Out()));
    auto native = reinterpret_cast<void (*)(void*)>(FunctionOf(handler));

    int target = 0;
    native(&target);
    ASSERT_EQ(QVValueGetTypeCode(s_seen), kQVValueTypeCodeForeignValue);
    EXPECT_EQ(QVValueGetTypeInfo(s_seen), kQVPointerTypeInfo);
    EXPECT_EQ(
        *static_cast<void**>(QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(s_seen))),
        &target);
    QVValueRelease(s_seen);
    // A null pointer is not defined: the handler sees kQVNull.
    native(nullptr);
    EXPECT_EQ(s_seen, kQVNull);
    QVValueRelease(s_seen);
}

TEST(QVHandler, ClosureRefusals)
{
    Adder adder = { 0, 0 };
    QVAutoValue<QVTypeInfoRef> with_out
        = HandlerType({ { kQVNumberTypeInfo, kQVHandlerTypeFieldModeIn },
                          { kQVNumberTypeInfo, kQVHandlerTypeFieldModeOut } },
            kQVNumberTypeInfo);
    QVAutoValue<QVHandlerRef> handler = MakeAdder(with_out, &adder);
    auto native = reinterpret_cast<QVValueRef (*)(QVValueRef, QVValueRef*)>(FunctionOf(handler));
    QVValueRef slot = nullptr;
    EXPECT_EQ(native(kQVZero, &slot), nullptr);
    EXPECT_EQ(CatchMessage(), "closures only support in arguments");
    EXPECT_EQ(adder.calls, 0);

    std::vector<QVHandlerTypeInfoParameter> many(
        17, { kQVSInt32TypeInfo, kQVHandlerTypeFieldModeIn });
    QVAutoValue<QVTypeInfoRef> wide = HandlerType(many, kQVNullTypeInfo);
    QVAutoValue<QVHandlerRef> wide_handler = MakeAdder(wide, &adder);
    auto seventeen = reinterpret_cast<void (*)(int, int, int, int, int, int, int, int, int, int,
        int, int, int, int, int, int, int)>(FunctionOf(wide_handler));
    seventeen(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17);
    EXPECT_EQ(CatchMessage(), "closures only supported for handlers with at most 16 parameters");
    EXPECT_EQ(adder.calls, 0);

    // A name unbound after the call interface was built fails at call time.
    QVAutoValue<QVTypeInfoRef> later = Named("com.example.Later2");
    ASSERT_TRUE(QVNamedTypeInfoBind(later, kQVNumberTypeInfo));
    QVAutoValue<QVTypeInfoRef> late_type
        = HandlerType({ { later, kQVHandlerTypeFieldModeIn } }, kQVNumberTypeInfo);
    QVAutoValue<QVHandlerRef> late = MakeAdder(late_type, &adder);
    auto late_native = reinterpret_cast<QVValueRef (*)(QVValueRef)>(FunctionOf(late));
    ASSERT_TRUE(QVNamedTypeInfoUnbind(later));
    EXPECT_EQ(late_native(kQVZero), nullptr);
    EXPECT_EQ(CatchMessage(), "attempt to use unbound named type com.example.Later2");
}

TEST(QVHandler, FunctionPointerNeedsABoundSignature)
{
    Adder adder = { 0, 0 };
    QVAutoValue<QVTypeInfoRef> unbound = Named("com.example.NotYet");
    QVAutoValue<QVTypeInfoRef> type
        = HandlerType({ { unbound, kQVHandlerTypeFieldModeIn } }, kQVNullTypeInfo);
    QVAutoValue<QVHandlerRef> handler = MakeAdder(type, &adder);
    void* function = nullptr;
    EXPECT_FALSE(QVHandlerGetFunctionPtr(handler, &function));
    EXPECT_EQ(CatchMessage(), "attempt to use unbound named type com.example.NotYet");
    EXPECT_EQ(function, nullptr);
}
