// The foreign module's zero-terminated string types, operation by operation
// on their storage, and the Java module, whose conversions all fail here.

#include "ModulesTestSupport.h"

#include "QVModules.h"

#include "QVError.h"
#include "QVForeign.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Resolves the type first, because the descriptor is read from the resolved type. A missing or
// unresolvable type gives null, which the test can assert on.
const QVForeignTypeDescriptor* DescriptorOf(QVTypeInfoRef type)
{
    QVResolvedTypeInfo resolved;
    if (type == nullptr || !QVTypeInfoResolve(type, &resolved)) return nullptr;
    return QVForeignTypeInfoGetDescriptor(resolved.type);
}

// The message of the pending error, in quotes because it is described as a string value, or empty
// text when no error is pending.
std::string Caught()
{
    QVErrorRef error = nullptr;
    if (!QVErrorCatch(&error)) return "";
    std::string text = ModulesTestDescribe(QVErrorGetMessage(error));
    QVValueRelease(error);
    return text;
}

// Holds a function and not the type itself, so the type is asked for only when the test runs,
// after the environment has started the foundation.
struct StringType {
    const char* name;
    QVTypeInfoRef (*type)(void);
};

const StringType kTypes[] = {
    { "native", QVNativeCStringTypeInfo },
    { "UTF-16", QVWStringTypeInfo },
    { "UTF-8", QVUTF8StringTypeInfo },
};

// Exports a string into a slot, or answers false with the error pending.
bool Export(const QVForeignTypeDescriptor* descriptor, const std::string& text, void** slot)
{
    // The export is told not to take the value over, so the reference is released here whether it
    // succeeds or fails.
    QVValueRef value = ModulesTestValue(text);
    bool done = descriptor->export_value(descriptor, value, false, slot);
    QVValueRelease(value);
    return done;
}

// Imports with the take-over flag false, so the slot keeps its buffer and can be imported again or
// finalized later.
std::string Import(const QVForeignTypeDescriptor* descriptor, void** slot)
{
    QVValueRef value = nullptr;
    if (!descriptor->import_value(descriptor, slot, false, &value)) return "failed";
    std::string text = ModulesTestDescribe(value);
    QVValueRelease(value);
    return text;
}

TEST(ModulesForeignStrings, EachTypeRoundTripsAndGuardsItsTerminator)
{
    for (const StringType& row : kTypes) {
        SCOPED_TRACE(row.name);
        const QVForeignTypeDescriptor* descriptor = DescriptorOf(row.type());
        ASSERT_NE(descriptor, nullptr);
        // The storage of each type is a single pointer, which is why plain void* slots serve for
        // all three below.
        EXPECT_EQ(descriptor->size, sizeof(void*));
        EXPECT_EQ(descriptor->bridge, kQVStringTypeInfo);

        void* slot = nullptr;
        ASSERT_TRUE(descriptor->initialize(&slot));
        EXPECT_EQ(slot, nullptr);
        EXPECT_FALSE(descriptor->defined(&slot));
        // A null pointer imports as the empty string.
        EXPECT_EQ(Import(descriptor, &slot), "\"\"");

        // The two escaped bytes are the UTF-8 form of one accented letter, so the round trip
        // covers a character outside ASCII in each type's encoding.
        ASSERT_TRUE(Export(descriptor, "\"caf\xc3\xa9\"", &slot));
        EXPECT_TRUE(descriptor->defined(&slot));
        EXPECT_EQ(Import(descriptor, &slot), "\"caf\xc3\xa9\"");

        // Copies are their own buffers, equal and hashing alike.
        void* copy = nullptr;
        ASSERT_TRUE(descriptor->copy(descriptor, &slot, &copy));
        EXPECT_NE(copy, slot);
        bool equal = false;
        ASSERT_TRUE(descriptor->equal(descriptor, &slot, &copy, &equal));
        EXPECT_TRUE(equal);
        // The two start out different, so a hash that succeeds without writing its result cannot
        // pass as a match.
        uint32_t a = 0, b = 1;
        ASSERT_TRUE(descriptor->hash(descriptor, &slot, &a));
        ASSERT_TRUE(descriptor->hash(descriptor, &copy, &b));
        EXPECT_EQ(a, b);

        // Null equals null only; the empty text is not null.
        void* none = nullptr;
        void* other_none = nullptr;
        void* empty = nullptr;
        // Exporting the empty text gives a buffer holding just the terminator; the slot owns it
        // and is finalized at the end.
        ASSERT_TRUE(Export(descriptor, "\"\"", &empty));
        ASSERT_TRUE(descriptor->equal(descriptor, &none, &other_none, &equal));
        EXPECT_TRUE(equal);
        ASSERT_TRUE(descriptor->equal(descriptor, &none, &empty, &equal));
        EXPECT_FALSE(equal);
        ASSERT_TRUE(descriptor->equal(descriptor, &slot, &empty, &equal));
        EXPECT_FALSE(equal);

        // A string with U+0000 has no zero-terminated form.
        void* refused = nullptr;
        QVStringRef with_nul;
        // The length is passed as 3, so the zero counts as a character in the middle and does not
        // end the string.
        const QVChar units[] = { 'a', 0, 'b' };
        ASSERT_TRUE(QVStringCreateWithChars(units, 3, &with_nul));
        EXPECT_FALSE(descriptor->export_value(descriptor, with_nul, false, &refused));
        EXPECT_EQ(Caught(), "\"cannot export char U+0000 in nul-terminated string buffer\"");
        // A refused export must leave the slot null; the move below relies on this when it uses
        // the same slot as its empty destination.
        EXPECT_EQ(refused, nullptr);
        QVValueRelease(with_nul);

        // A buffer handed over on import ends with it.
        ASSERT_TRUE(descriptor->move(descriptor, &copy, &refused));
        QVValueRef taken = nullptr;
        ASSERT_TRUE(descriptor->import_value(descriptor, &refused, true, &taken));
        EXPECT_EQ(ModulesTestDescribe(taken), "\"caf\xc3\xa9\"");
        QVValueRelease(taken);

        descriptor->finalize(&slot);
        descriptor->finalize(&empty);
        // Finalizing a null slot has to be harmless, as a slot that was initialized but never
        // filled is also finalized.
        descriptor->finalize(&none);
        EXPECT_EQ(slot, nullptr);
    }
}

// Every Java conversion needs a virtual machine that never starts here.
TEST(ModulesJava, ConversionsRaiseThatJavaCannotStart)
{
    // The prefix comes from ModulesTestCall, which adds the message without quotes, unlike Caught.
    const char* expected = "error: could not initialize java";
    EXPECT_EQ(ModulesTestCall("java_StringToJString", { "\"text\"" }), expected);
    EXPECT_EQ(ModulesTestCall("java_DataToJByteArray", { "data:01" }), expected);
    // The conversions from Java get nothing as their argument, as no Java object can exist without
    // the machine; the failure to start must still be what is reported.
    EXPECT_EQ(ModulesTestCall("java_StringFromJString", { "nothing" }), expected);
    EXPECT_EQ(ModulesTestCall("java_DataFromJByteArray", { "nothing" }), expected);
    EXPECT_EQ(ModulesTestCall("java_GetJavaClassName", { "nothing" }), expected);
    ASSERT_NE(kQVJavaCouldNotCreateJObjectErrorTypeInfo, nullptr);
    // This compares name references, not texts, so it relies on equal names being one shared
    // object.
    EXPECT_EQ(QVErrorTypeInfoGetDomain(kQVJavaCouldNotConvertStringToJStringErrorTypeInfo),
        QVNAME("java"));
}

} // namespace
