// Tests of foreign types and values: the built-in types' conversions with
// their range checks and errors, equality, hashes and descriptions, and
// aggregate types made from layout strings.

#include "QVTypeTestSupport.h"

#include "QVAllocationFailureCheck.h"

#include "QVForeign.h"
#include "QVNumber.h"
#include "QVProperList.h"

#include <ffi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace typetest;

namespace {

// T is not checked against the type. Only the address of contents is passed on, so the caller must
// pick a T as large as the type's descriptor says, such as uint8_t for kQVBoolTypeInfo, whose size
// is 1.
template<typename T> QVAutoValue<QVForeignValueRef> Foreign(QVTypeInfoRef type, T contents)
{
    QVAutoValue<QVForeignValueRef> value;
    EXPECT_TRUE(QVForeignValueCreate(type, &contents, value.Out()));
    return value;
}

// Copies sizeof(T) bytes out instead of casting the pointer, so nothing is assumed about its
// alignment. T must not be larger than the type's contents, or the copy reads past them.
template<typename T> T ContentsOf(QVForeignValueRef value)
{
    T contents;
    std::memcpy(&contents, QVForeignValueGetContentsPtr(value), sizeof(T));
    return contents;
}

const QVForeignTypeDescriptor* DescriptorOf(QVTypeInfoRef type)
{
    return QVForeignTypeInfoGetDescriptor(type);
}

// Imports native contents through the type's import callback.
QVAutoValue<QVValueRef> Import(QVTypeInfoRef type, void* contents)
{
    const QVForeignTypeDescriptor* descriptor = DescriptorOf(type);
    QVAutoValue<QVValueRef> value;
    // A failed import gives an empty handle and leaves the raised error pending. A test that
    // expects the failure has to take the error with CatchMessage or QVErrorReset before it goes
    // on.
    if (!descriptor->import_value(descriptor, contents, false, value.Out()))
        return QVAutoValue<QVValueRef>();
    return value;
}

// Element order matters to the aggregate tests, where element i is exported into field i. The
// count comes from the braces, so a list of the wrong length for a layout can be built on purpose.
QVAutoValue<QVProperListRef> List(std::initializer_list<QVValueRef> values)
{
    QVAutoValue<QVProperListRef> list;
    EXPECT_TRUE(QVProperListCreate(values.begin(), uint32_t(values.size()), list.Out()));
    return list;
}

} // namespace

// Reaches each type in three ways, by variable, by accessor function and by registered name, and
// expects the same object from all three.
TEST(QVForeign, BuiltinTypesAreRegisteredUnderTheirNames)
{
    struct Case {
        QVTypeInfoRef type;
        QVTypeInfoRef (*accessor)();
        const char* name;
        size_t size;
    };
    const Case cases[] = {
        { kQVBoolTypeInfo, QVForeignBoolTypeInfo, "__builtin__.bool", 1 },
        { kQVUInt8TypeInfo, QVForeignUInt8TypeInfo, "__builtin__.uint8", 1 },
        { kQVSInt16TypeInfo, QVForeignSInt16TypeInfo, "__builtin__.sint16", 2 },
        { kQVUInt32TypeInfo, QVForeignUInt32TypeInfo, "__builtin__.uint32", 4 },
        { kQVSInt64TypeInfo, QVForeignSInt64TypeInfo, "__builtin__.sint64", 8 },
        { kQVFloatTypeInfo, QVForeignFloatTypeInfo, "__builtin__.float", 4 },
        { kQVDoubleTypeInfo, QVForeignDoubleTypeInfo, "__builtin__.double", 8 },
        // Pointer, size, intptr and long types take the host's sizes.
        { kQVPointerTypeInfo, QVForeignPointerTypeInfo, "__builtin__.pointer", sizeof(void*) },
        { kQVUIntSizeTypeInfo, QVForeignUIntSizeTypeInfo, "__builtin__.uintsize", sizeof(size_t) },
        { kQVSIntPtrTypeInfo, QVForeignSIntPtrTypeInfo, "__builtin__.sintptr", sizeof(intptr_t) },
        { kQVCULongTypeInfo, QVForeignCULongTypeInfo, "__builtin__.culong", sizeof(long) },
        { kQVCSLongLongTypeInfo, QVForeignCSLongLongTypeInfo, "__builtin__.cslonglong", 8 },
        { kQVNaturalUIntTypeInfo, QVForeignNaturalUIntTypeInfo, "__builtin__.naturaluint", 4 },
        { kQVCCharTypeInfo, QVForeignCCharTypeInfo, "__builtin__.cchar", 1 },
        { kQVSIntTypeInfo, QVForeignSIntTypeInfo, "__builtin__.sint", 4 },
    };
    for (const Case& c : cases) {
        // Stops the test at a null type, because the checks below read through it.
        ASSERT_NE(c.type, nullptr) << c.name;
        EXPECT_EQ(c.accessor(), c.type) << c.name;
        // Pointers are compared, so the lookup by name has to give the very object in the variable
        // and not merely an equal one.
        EXPECT_EQ(Named(c.name).Get(), c.type) << c.name;
        EXPECT_TRUE(QVTypeInfoIsForeign(QVNamedTypeInfoGetBoundTypeInfo(c.type))) << c.name;
        EXPECT_EQ(DescriptorOf(c.type)->size, c.size) << c.name;
    }
    // The bridge is the type of value that contents are converted to and from. A type with no such
    // counterpart, like the pointer, has kQVNullTypeInfo here.
    EXPECT_EQ(DescriptorOf(kQVBoolTypeInfo)->bridge, kQVBooleanTypeInfo);
    EXPECT_EQ(DescriptorOf(kQVUInt16TypeInfo)->bridge, kQVNumberTypeInfo);
    EXPECT_EQ(DescriptorOf(kQVPointerTypeInfo)->bridge, kQVNullTypeInfo);
    // Promotion follows C's rules for variadic arguments: integers narrower than 32 bits widen to
    // 32, and float widens to double. A type that is already wide enough names kQVNullTypeInfo,
    // and its promote callback is null.
    EXPECT_EQ(DescriptorOf(kQVSInt8TypeInfo)->promoted_to, kQVSInt32TypeInfo);
    EXPECT_EQ(DescriptorOf(kQVFloatTypeInfo)->promoted_to, kQVDoubleTypeInfo);
    EXPECT_EQ(DescriptorOf(kQVUInt32TypeInfo)->promoted_to, kQVNullTypeInfo);
    // libffi describes its basic types with static objects, so comparing addresses is enough.
    EXPECT_EQ(QVForeignTypeInfoGetLayoutType(kQVSInt16TypeInfo), &ffi_type_sint16);
    EXPECT_EQ(QVForeignTypeInfoGetLayoutType(kQVPointerTypeInfo), &ffi_type_pointer);
}

// Each row exports a number, then imports the stored contents again and compares the result with
// stored. For a row that must fail, stored is not used.
TEST(QVForeign, ExportChecksTheRangeBeforeTruncating)
{
    struct Case {
        QVTypeInfoRef type;
        double number;
        bool exported;
        double stored;
    };
    // 2^53 is the bound up to which a double holds every integer exactly. 2^53 + 1 has no double
    // of its own, so the first value beyond the bound that a row can hold is 2^53 + 2.
    const double two53 = 9007199254740992.0;
    // The rows around the limits fix the order of the two steps. 255.5 would truncate to a valid
    // 255 and -0.5 to a valid 0, yet both fail because the range is checked first. Inside the
    // range the fraction is cut towards zero: 3.7 gives 3 and -3.7 gives -3. NAN is refused for an
    // integer type, and 0.1 comes back from a float as the nearest float widened to double.
    const Case cases[] = {
        { kQVUInt8TypeInfo, 255, true, 255 },
        { kQVUInt8TypeInfo, 255.5, false, 0 },
        { kQVUInt8TypeInfo, 256, false, 0 },
        { kQVUInt8TypeInfo, 3.7, true, 3 },
        { kQVUInt8TypeInfo, -0.5, false, 0 },
        { kQVSInt8TypeInfo, -3.7, true, -3 },
        { kQVSInt8TypeInfo, -128, true, -128 },
        { kQVSInt8TypeInfo, 128, false, 0 },
        { kQVUInt16TypeInfo, 65535, true, 65535 },
        { kQVSInt32TypeInfo, -2147483648.0, true, -2147483648.0 },
        { kQVSInt32TypeInfo, 2147483648.0, false, 0 },
        { kQVUInt32TypeInfo, 4294967295.0, true, 4294967295.0 },
        { kQVSInt64TypeInfo, two53, true, two53 },
        { kQVSInt64TypeInfo, -two53, true, -two53 },
        { kQVSInt64TypeInfo, two53 + 2, false, 0 },
        { kQVUInt64TypeInfo, two53, true, two53 },
        { kQVUIntSizeTypeInfo, two53, true, two53 },
        { kQVUInt32TypeInfo, NAN, false, 0 },
        { kQVDoubleTypeInfo, 1e300, true, 1e300 },
        { kQVFloatTypeInfo, 0.1, true, double(0.1f) },
    };
    for (const Case& c : cases) {
        QVAutoValue<QVForeignValueRef> value;
        bool exported = QVForeignValueExport(c.type, Real(c.number), value.Out());
        ASSERT_EQ(exported, c.exported) << Describe(c.type) << " " << c.number;
        if (!exported) {
            // Taking the message also clears the error, so the next row starts with none pending.
            EXPECT_EQ(CatchMessage(),
                "error exporting foreign '" + Describe(c.type) + "' value: numeric overflow");
            continue;
        }
        QVAutoValue<QVValueRef> back = Import(c.type, QVForeignValueGetContentsPtr(value));
        ASSERT_NE(back.Get(), nullptr);
        // Fetched as a real for every type, so one comparison serves both integer and floating
        // rows.
        EXPECT_EQ(QVNumberFetchAsReal(static_cast<QVNumberRef>(back.Get())), c.stored)
            << Describe(c.type) << " " << c.number;
    }
}

TEST(QVForeign, ExportOfBooleansAndOfValuesWithoutExport)
{
    QVAutoValue<QVForeignValueRef> value;
    // The contents are read as uint8_t because the bool type is one byte wide.
    ASSERT_TRUE(QVForeignValueExport(kQVBoolTypeInfo, kQVTrue, value.Out()));
    EXPECT_EQ(ContentsOf<uint8_t>(value), 1);
    ASSERT_TRUE(QVForeignValueExport(kQVCBoolTypeInfo, kQVZero, value.Out()));
    EXPECT_EQ(ContentsOf<uint8_t>(value), 0);
    // A pointer cannot be exported; no error is raised.
    EXPECT_FALSE(QVForeignValueExport(kQVPointerTypeInfo, kQVNull, value.Out()));
    // There are two kinds of failed export: a number out of range raises an error, while a type
    // that cannot export just returns false. Callers that get false must not assume an error is
    // waiting.
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVForeign, ImportOfWideIntegers)
{
    // 2^31 is one more than 2147483647, the largest signed 32-bit integer, so the number has to be
    // held as a real. The -5 below fits and stays an integer.
    int64_t value = int64_t(1) << 31;
    QVAutoValue<QVValueRef> number = Import(kQVSInt64TypeInfo, &value);
    ASSERT_NE(number.Get(), nullptr);
    EXPECT_TRUE(QVNumberIsReal(static_cast<QVNumberRef>(number.Get())));
    EXPECT_EQ(QVNumberFetchAsReal(static_cast<QVNumberRef>(number.Get())), 2147483648.0);

    value = -5;
    number = Import(kQVSInt64TypeInfo, &value);
    EXPECT_TRUE(QVNumberIsInteger(static_cast<QVNumberRef>(number.Get())));

    // 2^53 + 1 would be rounded if it became a double, so the import fails instead of changing the
    // value.
    value = (int64_t(1) << 53) + 1;
    EXPECT_EQ(Import(kQVSInt64TypeInfo, &value).Get(), nullptr);
    EXPECT_EQ(CatchMessage(),
        "error importing foreign '<type: __builtin__.sint64>' value: numeric overflow");
    EXPECT_EQ(Import(kQVCSLongLongTypeInfo, &value).Get(), nullptr);
    EXPECT_EQ(CatchMessage(),
        "error importing foreign '<type: __builtin__.cslonglong>' value: numeric overflow");

    uint64_t unsigned_value = (uint64_t(1) << 53) + 1;
    EXPECT_EQ(Import(kQVUInt64TypeInfo, &unsigned_value).Get(), nullptr);
    // Only the failure is tested here, but the error must still be cleared so that it does not
    // reach the imports below.
    QVErrorReset();

    // Too large for a signed 32-bit integer but well below 2^53, so it arrives exactly, as a real.
    uint32_t largest = 4294967295u;
    number = Import(kQVUInt32TypeInfo, &largest);
    EXPECT_EQ(QVNumberFetchAsReal(static_cast<QVNumberRef>(number.Get())), 4294967295.0);

    // A byte other than 0 counts as true, not just 1, and the import gives the shared kQVTrue
    // object itself.
    uint8_t byte = 2;
    EXPECT_EQ(Import(kQVBoolTypeInfo, &byte).Get(), static_cast<QVValueRef>(kQVTrue));
    int8_t negative = -7;
    number = Import(kQVSInt8TypeInfo, &negative);
    EXPECT_EQ(QVNumberFetchAsInteger(static_cast<QVNumberRef>(number.Get())), -7);
}

TEST(QVForeign, EqualityIsPerTypeButHashesAgreeAcrossTypes)
{
    QVAutoValue<QVForeignValueRef> small = Foreign<uint8_t>(kQVUInt8TypeInfo, 5);
    QVAutoValue<QVForeignValueRef> wide = Foreign<uint32_t>(kQVUInt32TypeInfo, 5);
    QVAutoValue<QVForeignValueRef> same = Foreign<uint8_t>(kQVUInt8TypeInfo, 5);
    // Equality needs the same type as well as the same contents, so 5 as uint8 differs from 5 as
    // uint32. Their hashes still agree, since they depend on the number and not on its width.
    EXPECT_FALSE(QVValueIsEqualTo(small, wide));
    EXPECT_EQ(QVValueHash(small), QVValueHash(wide));
    EXPECT_TRUE(QVValueIsEqualTo(small, same));
    // The hash also matches that of the plain number 5.
    EXPECT_EQ(QVValueHash(small), QVValueHash(Integer(5)));

    // Signed types hash by magnitude within their width.
    EXPECT_EQ(QVValueHash(Foreign<int8_t>(kQVSInt8TypeInfo, -128)),
        QVValueHash(Foreign<uint8_t>(kQVUInt8TypeInfo, 128)));
    // The sign is dropped before hashing, so -3 and 3 give the same hash.
    EXPECT_EQ(QVValueHash(Foreign<int64_t>(kQVSInt64TypeInfo, -3)),
        QVValueHash(Foreign<uint64_t>(kQVUInt64TypeInfo, 3)));

    // Floating types compare as floating-point numbers.
    QVAutoValue<QVForeignValueRef> nan = Foreign<double>(kQVDoubleTypeInfo, NAN);
    // As in C, NaN is unequal to NaN even when the bytes are the same, and 0.0 equals -0.0
    // although the bytes differ. A bytewise comparison would fail both checks.
    EXPECT_FALSE(QVValueIsEqualTo(nan, Foreign<double>(kQVDoubleTypeInfo, NAN)));
    EXPECT_TRUE(QVValueIsEqualTo(
        Foreign<float>(kQVFloatTypeInfo, 0.0f), Foreign<float>(kQVFloatTypeInfo, -0.0f)));
}

TEST(QVForeign, Descriptions)
{
    int dummy = 0;
    char pointer_text[64];
    // The text that %p gives depends on the platform, and the address changes from run to run, so
    // the expected string is built here with the same format.
    std::snprintf(
        pointer_text, sizeof(pointer_text), "<foreign pointer %p>", static_cast<void*>(&dummy));
    struct Case {
        QVAutoValue<QVForeignValueRef> value;
        std::string description;
    };
    // The contents are chosen to expose a wrong width or sign: 200 read as a signed byte would
    // show -56, and 2^40 would be lost in 32 bits. 1.5 and 0.25 are exact in binary, so rounding
    // cannot alter their text.
    Case cases[] = {
        { Foreign<uint8_t>(kQVUInt8TypeInfo, 200), "<foreign 8-bit unsigned integer 200>" },
        { Foreign<int16_t>(kQVSInt16TypeInfo, -300), "<foreign 16-bit signed integer -300>" },
        { Foreign<uint64_t>(kQVUInt64TypeInfo, 1ull << 40),
            "<foreign 64-bit unsigned integer 1099511627776>" },
        { Foreign<uint8_t>(kQVBoolTypeInfo, 1), "<foreign bool true>" },
        { Foreign<uint8_t>(kQVCBoolTypeInfo, 0), "<foreign c bool false>" },
        { Foreign<char>(kQVCCharTypeInfo, 'A'), "<foreign c char 'A'>" },
        { Foreign<double>(kQVDoubleTypeInfo, 1.5), "<foreign double 1.5>" },
        { Foreign<float>(kQVFloatTypeInfo, 0.25f), "<foreign float 0.25>" },
        { Foreign<size_t>(kQVUIntSizeTypeInfo, 7), "<foreign unsigned size 7>" },
        { Foreign<long>(kQVCSLongTypeInfo, -9), "<foreign c signed long -9>" },
        { Foreign<uint32_t>(kQVNaturalUIntTypeInfo, 12), "<foreign natural unsigned integer 12>" },
        { Foreign<void*>(kQVPointerTypeInfo, &dummy), pointer_text },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.value), c.description);
}

TEST(QVForeign, ValueWithoutDescribeCallbackShowsItsAddress)
{
    // Works on a copy, so clearing the callback does not touch the built-in type that other tests
    // use.
    QVForeignTypeDescriptor descriptor = *DescriptorOf(kQVUInt32TypeInfo);
    descriptor.describe = nullptr;
    QVAutoValue<QVTypeInfoRef> type;
    ASSERT_TRUE(QVForeignTypeInfoCreate(&descriptor, type.Out()));
    QVAutoValue<QVForeignValueRef> value = Foreign<uint32_t>(type, 1);
    char expected[64];
    // The address shown is that of the value object, not of its contents.
    std::snprintf(expected, sizeof(expected), "<foreign: %p>", static_cast<void*>(value.Get()));
    EXPECT_EQ(Describe(value), expected);
    // Each creation is a type of its own.
    QVAutoValue<QVTypeInfoRef> again;
    ASSERT_TRUE(QVForeignTypeInfoCreate(&descriptor, again.Out()));
    EXPECT_NE(type.Get(), again.Get());
}

TEST(QVForeign, PromotionWidensInPlace)
{
    // Promotion writes the wide form over the narrow one at the same address, so the storage must
    // be large enough for the wide type. The union guarantees that.
    union {
        uint8_t narrow;
        uint32_t wide;
    } unsigned_storage = {};
    unsigned_storage.narrow = 200;
    DescriptorOf(kQVUInt8TypeInfo)->promote(&unsigned_storage);
    // Unsigned bytes are extended with zeros; sign extension would turn 200 into 4294967240.
    EXPECT_EQ(unsigned_storage.wide, 200u);

    union {
        int8_t narrow;
        int32_t wide;
    } signed_storage = {};
    signed_storage.narrow = -2;
    DescriptorOf(kQVCSCharTypeInfo)->promote(&signed_storage);
    // Signed bytes keep their sign; zero extension would give 254.
    EXPECT_EQ(signed_storage.wide, -2);

    union {
        float narrow;
        double wide;
    } float_storage = {};
    float_storage.narrow = 1.25f;
    DescriptorOf(kQVFloatTypeInfo)->promote(&float_storage);
    EXPECT_EQ(float_storage.wide, 1.25);
    // A type that needs no promotion has no callback, so test for null before calling it.
    EXPECT_EQ(DescriptorOf(kQVUInt32TypeInfo)->promote, nullptr);
}

TEST(QVForeign, PrimitiveTypeInfo)
{
    // These start without a value and are read only after the call has succeeded.
    QVTypeInfoRef type;
    size_t size, alignment;
    ASSERT_TRUE(
        QVForeignPrimitiveTypeGetInfo(kQVForeignPrimitiveTypeUInt16, &type, &size, &alignment));
    EXPECT_EQ(type, kQVUInt16TypeInfo);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(alignment, 2u);
    ASSERT_TRUE(
        QVForeignPrimitiveTypeGetInfo(kQVForeignPrimitiveTypePointer, &type, &size, &alignment));
    EXPECT_EQ(type, kQVPointerTypeInfo);
    EXPECT_EQ(size, sizeof(void*));
    // Void has no storage to describe, so the lookup reports failure.
    EXPECT_FALSE(
        QVForeignPrimitiveTypeGetInfo(kQVForeignPrimitiveTypeVoid, &type, &size, &alignment));
    EXPECT_FALSE(QVForeignPrimitiveTypeGetInfo(13, &type, &size, &alignment));
}

TEST(QVForeign, ConformanceThroughBridges)
{
    // A foreign type and its bridge conform to each other in both directions, and two foreign
    // types conform when they share a bridge, as uint8 and sint64 do through the number type.
    EXPECT_TRUE(QVTypeInfoConforms(kQVUInt8TypeInfo, kQVNumberTypeInfo));
    EXPECT_TRUE(QVTypeInfoConforms(kQVNumberTypeInfo, kQVUInt8TypeInfo));
    EXPECT_TRUE(QVTypeInfoConforms(kQVUInt8TypeInfo, kQVSInt64TypeInfo));
    EXPECT_TRUE(QVTypeInfoConforms(kQVBoolTypeInfo, kQVBooleanTypeInfo));
    // The bool type bridges to booleans, not numbers, so it does not conform to the number type.
    // The pointer type has no bridge to share with uint8.
    EXPECT_FALSE(QVTypeInfoConforms(kQVBoolTypeInfo, kQVNumberTypeInfo));
    EXPECT_FALSE(QVTypeInfoConforms(kQVPointerTypeInfo, kQVUInt8TypeInfo));
    EXPECT_FALSE(QVTypeInfoConforms(kQVStringTypeInfo, kQVUInt8TypeInfo));
}

TEST(QVForeign, AggregateLayouts)
{
    struct Case {
        const char* layout;
        size_t size;
    };
    // Fields are aligned, but nothing is added after the last one. "Ga" is 8 + 1 = 9 bytes, where
    // C's sizeof would give 16, while "aG" is 1 byte, 7 of padding and 8 more, 16 in all. An empty
    // layout is valid and has size 0.
    const Case cases[] = {
        { "Ga", 9 },
        { "aG", 16 },
        { "cIN", 16 },
        { "ar", 2 * sizeof(void*) },
        { "", 0 },
    };
    for (const Case& c : cases) {
        QVAutoValue<QVTypeInfoRef> type;
        ASSERT_TRUE(QVAggregateTypeInfo(c.layout, type.Out())) << c.layout;
        EXPECT_EQ(DescriptorOf(type)->size, c.size) << c.layout;
        EXPECT_EQ(DescriptorOf(type)->bridge, kQVProperListTypeInfo);
    }
    // One unusable letter refuses the whole layout: "aA" fails although "a" alone is accepted. The
    // output stays null.
    for (const char* layout : { "s", "aA", "Q", "`", "z" }) {
        QVAutoValue<QVTypeInfoRef> type;
        EXPECT_FALSE(QVAggregateTypeInfo(layout, type.Out())) << layout;
        EXPECT_EQ(type.Get(), nullptr);
    }
    QVAutoValue<QVTypeInfoRef> first;
    QVAutoValue<QVTypeInfoRef> second;
    ASSERT_TRUE(QVAggregateTypeInfo("ii", first.Out()));
    ASSERT_TRUE(QVAggregateTypeInfo("ii", second.Out()));
    // Types are not shared between calls, so the same layout string gives two distinct types.
    EXPECT_NE(first.Get(), second.Get());
    // libffi wants a structure's elements as an array ended by a null pointer, so with two fields
    // the entry at index 2 is the end mark.
    ffi_type* layout = static_cast<ffi_type*>(QVForeignTypeInfoGetLayoutType(first));
    EXPECT_EQ(layout->type, FFI_TYPE_STRUCT);
    EXPECT_EQ(layout->elements[0], &ffi_type_uint16);
    EXPECT_EQ(layout->elements[2], nullptr);
}

TEST(QVForeign, AggregateExportAndImport)
{
    QVAutoValue<QVTypeInfoRef> type;
    // The fields lie at offsets 0, 8, 16 and 24: the 8-byte integer skips 7 bytes after the bool,
    // and the pointer skips 7 after the single byte at 16. The reads below use these offsets.
    ASSERT_TRUE(QVAggregateTypeInfo("aGcr", type.Out()));
    QVAutoValue<QVForeignValueRef> small = Foreign<int16_t>(kQVSInt16TypeInfo, 7);
    QVAutoValue<QVProperListRef> list = List({ kQVTrue, Real(-12), small, kQVNull });
    QVAutoValue<QVForeignValueRef> value;
    ASSERT_TRUE(QVForeignValueExport(type, list, value.Out()));
    const unsigned char* bytes
        = static_cast<const unsigned char*>(QVForeignValueGetContentsPtr(value));
    int64_t wide;
    std::memcpy(&wide, bytes + 8, sizeof(wide));
    void* pointer;
    std::memcpy(&pointer, bytes + 24, sizeof(pointer));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(wide, -12);
    EXPECT_EQ(bytes[16], 7); // the foreign sint16 converted into a uint8 field
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(Describe(value), "<foreign aggregate>");

    QVAutoValue<QVValueRef> back = Import(type, QVForeignValueGetContentsPtr(value));
    ASSERT_NE(back.Get(), nullptr);
    QVProperListRef elements = static_cast<QVProperListRef>(back.Get());
    ASSERT_EQ(QVProperListGetLength(elements), 4u);
    EXPECT_EQ(QVProperListFetchElementAtIndex(elements, 0), static_cast<QVValueRef>(kQVTrue));
    EXPECT_EQ(QVNumberFetchAsInteger(
                  static_cast<QVNumberRef>(QVProperListFetchElementAtIndex(elements, 1))),
        -12);
    EXPECT_EQ(QVProperListFetchElementAtIndex(elements, 3), kQVNull);
    // An imported list cannot be changed by its receiver.
    EXPECT_FALSE(QVProperListIsMutable(elements));

    // The imported list holds a plain number where the first list held a foreign sint16. Exporting
    // it must still give equal contents, and equal values must have equal hashes.
    QVAutoValue<QVForeignValueRef> copy;
    ASSERT_TRUE(QVForeignValueExport(type, back, copy.Out()));
    EXPECT_TRUE(QVValueIsEqualTo(copy, value));
    EXPECT_EQ(QVValueHash(copy), QVValueHash(value));
}

TEST(QVForeign, AggregateExportFailures)
{
    QVAutoValue<QVTypeInfoRef> type;
    ASSERT_TRUE(QVAggregateTypeInfo("ci", type.Out()));
    QVAutoValue<QVForeignValueRef> value;
    // The element count must match the field count; no error is raised.
    EXPECT_FALSE(QVForeignValueExport(type, List({ kQVZero, kQVZero, kQVZero }), value.Out()));
    // A wrong length is refused in silence, like a type without export, unlike the field errors
    // below.
    EXPECT_FALSE(QVErrorIsPending());

    // Fields are numbered from 1 in messages, so the string at index 1 is reported as field 2.
    EXPECT_FALSE(QVForeignValueExport(type, List({ kQVZero, kQVEmptyString }), value.Out()));
    EXPECT_EQ(CatchMessage(), "error exporting aggregate field 2: type mismatch");

    // 300 is above 255, the limit of the uint8 field. The field's own export error is kept and
    // follows the prefix that names the field.
    EXPECT_FALSE(QVForeignValueExport(type, List({ Real(300), kQVZero }), value.Out()));
    EXPECT_EQ(CatchMessage(),
        "error exporting aggregate field 1: error exporting foreign "
        "'<type: __builtin__.uint8>' value: numeric overflow");
    // None of the failed exports may leave a partly filled value behind.
    EXPECT_EQ(value.Get(), nullptr);
}

TEST(QVForeign, CreationFailsCleanlyWithoutMemory)
{
    // The callback returns false only when creation fails, and releases what it made on success,
    // so a block still live afterwards was left by the creation itself.
    ExpectCleanFailureAtEveryAllocation([] {
        QVTypeInfoRef type;
        if (!QVAggregateTypeInfo("aGN", &type)) return false;
        QVValueRelease(type);
        return true;
    });
    // The same check for a single value, whose creation is separate from that of its type.
    ExpectCleanFailureAtEveryAllocation([] {
        QVForeignValueRef value;
        uint16_t contents = 9;
        if (!QVForeignValueCreate(kQVUInt16TypeInfo, &contents, &value)) return false;
        QVValueRelease(value);
        return true;
    });
}
