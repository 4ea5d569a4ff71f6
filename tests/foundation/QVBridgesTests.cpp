// Tests of the Java and Objective-C bridges on a platform that has neither
// run time: their types and values, the JNI signature check, and the stubs'
// failures and errors.

#include "QVTypeTestSupport.h"

#include "QVBridges.h"
#include "QVForeign.h"
#include "QVMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace typetest;

namespace {

// The id handed over is the address of a local that is gone once the helper returns. Callers
// expect the value to read back a null id, so nothing may follow that pointer later.
QVAutoValue<QVValueRef> ObjcObject()
{
    QVAutoValue<QVValueRef> value;
    int ignored = 0;
    EXPECT_TRUE(QVObjcObjectCreateWithId(&ignored, value.Out()));
    return value;
}

// Builds a foreign handler type with one in-mode entry per parameter, in the order given. The
// count passed on includes the variadic entry: one int with variadic set gives two entries, and an
// empty list gives a count of 0.
QVAutoValue<QVTypeInfoRef> ForeignHandlerType(
    std::vector<QVTypeInfoRef> parameters, QVTypeInfoRef return_type, bool variadic = false)
{
    std::vector<QVHandlerTypeInfoParameter> list;
    for (QVTypeInfoRef type : parameters)
        list.push_back({ type, kQVHandlerTypeFieldModeIn });
    // The variadic entry goes in after the loop so that it stays behind the fixed parameters.
    if (variadic) list.push_back({ kQVAnyTypeInfo, kQVHandlerTypeFieldModeVariadic });
    QVAutoValue<QVTypeInfoRef> type;
    EXPECT_TRUE(
        QVForeignHandlerTypeInfoCreate(list.data(), int32_t(list.size()), return_type, type.Out()));
    return type;
}

} // namespace

// Checks that the constant, the accessor and the lookup by name all lead to the same type pointer.
// The comparison is by identity, so an equivalent but separate type object would fail.
TEST(QVObjcBridge, TypesAreRegistered)
{
    struct Case {
        QVTypeInfoRef type;
        QVTypeInfoRef (*accessor)();
        const char* name;
    };
    const Case cases[] = {
        { kQVObjcObjectTypeInfo, QVObjcObjectTypeInfo, "com.tarnwick.objc.ObjcObject" },
        { kQVObjcIdTypeInfo, QVObjcIdTypeInfo, "com.tarnwick.objc.Id" },
        { kQVObjcRetainedIdTypeInfo, QVObjcRetainedIdTypeInfo, "com.tarnwick.objc.RetainedId" },
        { kQVObjcAutoreleasedIdTypeInfo, QVObjcAutoreleasedIdTypeInfo,
            "com.tarnwick.objc.AutoreleasedId" },
    };
    for (const Case& c : cases) {
        // Checked first, because a null constant would otherwise compare equal to an accessor or
        // lookup that also gave null.
        ASSERT_NE(c.type, nullptr) << c.name;
        EXPECT_EQ(c.accessor(), c.type);
        EXPECT_EQ(Named(c.name).Get(), c.type);
    }
    // The object type is a name bound to another type, so it is unwrapped before asking whether it
    // is custom.
    EXPECT_TRUE(QVTypeInfoIsCustom(QVNamedTypeInfoGetBoundTypeInfo(kQVObjcObjectTypeInfo)));
    const QVForeignTypeDescriptor* id = QVForeignTypeInfoGetDescriptor(kQVObjcIdTypeInfo);
    EXPECT_EQ(id->size, sizeof(void*));
    EXPECT_EQ(id->bridge, kQVObjcObjectTypeInfo);
    // A foreign id conforms to the object type through its bridge.
    EXPECT_TRUE(QVTypeInfoConforms(kQVObjcIdTypeInfo, kQVObjcObjectTypeInfo));
    // The other direction holds too: an object value's type conforms to a foreign id type, here
    // the retained one.
    EXPECT_TRUE(QVTypeInfoConforms(kQVObjcObjectTypeInfo, kQVObjcRetainedIdTypeInfo));
}

// One value is made from a non-null id and the other from null, yet both must read back null,
// which is why they compare equal.
TEST(QVObjcBridge, ObjectValuesHoldANullId)
{
    QVAutoValue<QVValueRef> first = ObjcObject();
    QVAutoValue<QVValueRef> second;
    ASSERT_TRUE(QVObjcObjectCreateWithRetainedId(nullptr, second.Out()));
    EXPECT_EQ(QVObjcObjectGetId(first), nullptr);
    EXPECT_EQ(QVObjcObjectGetRetainedId(first), nullptr);
    EXPECT_EQ(QVObjcObjectGetAutoreleasedId(first), nullptr);
    EXPECT_TRUE(QVValueIsEqualTo(first, second)); // the same (null) id
    // Equal values need equal hashes, so the hash has to come from the null id and not from the
    // address given at creation.
    EXPECT_EQ(QVValueHash(first), QVHashPointer(nullptr));
    char expected[64];
    // The C library decides how %p prints a null pointer, so the expected text is formatted the
    // same way instead of being written out.
    std::snprintf(expected, sizeof(expected), "<objc object %p>", static_cast<void*>(nullptr));
    EXPECT_EQ(Describe(first), expected);

    QVAutoValue<QVValueRef> copy;
    ASSERT_TRUE(QVValueCopy(first, copy.Out()));
    // Copying yields the very same object, not a second one with equal contents.
    EXPECT_EQ(copy.Get(), first.Get());

    // The proxy is the return value rather than an out parameter, so the null check takes the
    // place of a success flag before the proxy is used.
    QVAutoValue<QVValueRef> proxy(QVObjcObjectCreateActionProxy(nullptr, nullptr));
    ASSERT_NE(proxy.Get(), nullptr);
    EXPECT_EQ(QVObjcObjectGetId(proxy), nullptr);
    EXPECT_EQ(QVObjcObjectGetActionProxySelector(proxy), nullptr);
}

TEST(QVObjcBridge, IdValuesAlwaysCompareEqual)
{
    int a = 0, b = 0;
    void* first_id = &a;
    void* second_id = &b;
    QVAutoValue<QVForeignValueRef> first;
    QVAutoValue<QVForeignValueRef> second;
    // Creation takes the address of the storage that holds the id, hence &first_id and not
    // first_id itself.
    ASSERT_TRUE(QVForeignValueCreate(kQVObjcIdTypeInfo, &first_id, first.Out()));
    ASSERT_TRUE(QVForeignValueCreate(kQVObjcIdTypeInfo, &second_id, second.Out()));
    EXPECT_TRUE(QVValueIsEqualTo(first, second));
    // Equal values hash alike, whatever ids they hold.
    EXPECT_EQ(QVValueHash(first), QVValueHash(second));
    char expected[64];
    // Unlike equality and hashing, the description does show which id is held.
    std::snprintf(expected, sizeof(expected), "<objc retained id %p>", first_id);
    QVAutoValue<QVForeignValueRef> retained;
    ASSERT_TRUE(QVForeignValueCreate(kQVObjcRetainedIdTypeInfo, &first_id, retained.Out()));
    EXPECT_EQ(Describe(retained), expected);

    // Import makes an object value with a null id; export writes the id.
    const QVForeignTypeDescriptor* id = QVForeignTypeInfoGetDescriptor(kQVObjcIdTypeInfo);
    QVAutoValue<QVValueRef> object;
    // The import function is reached through the descriptor, which is also passed as its first
    // argument. The id going in is not null, but the object that comes out holds null.
    ASSERT_TRUE(id->import_value(id, &first_id, false, object.Out()));
    EXPECT_EQ(QVValueGetTypeInfo(object), kQVObjcObjectTypeInfo);
    EXPECT_EQ(QVObjcObjectGetId(object), nullptr);
    QVAutoValue<QVForeignValueRef> exported;
    ASSERT_TRUE(QVForeignValueExport(kQVObjcAutoreleasedIdTypeInfo, object, exported.Out()));
    // The contents pointer addresses the stored id, so one dereference gives the id. It is null
    // because the imported object had already dropped first_id.
    EXPECT_EQ(*static_cast<void**>(QVForeignValueGetContentsPtr(exported)), nullptr);
}

// All four creators share one output variable, so the single null check after them covers a value
// left behind by the last write. Failure shows only in the return value, with no error pending.
TEST(QVObjcBridge, DelegatesFailSilently)
{
    QVValueRef delegate = nullptr;
    EXPECT_FALSE(QVObjcCreateDelegate(nullptr, nullptr, &delegate));
    EXPECT_FALSE(QVObjcCreateDelegateWithContext(nullptr, nullptr, kQVNull, &delegate));
    EXPECT_FALSE(QVObjcCreateInformalDelegate(nullptr, nullptr, &delegate));
    EXPECT_FALSE(QVObjcCreateInformalDelegateWithContext(nullptr, nullptr, kQVNull, &delegate));
    EXPECT_EQ(delegate, nullptr);
    EXPECT_FALSE(QVErrorIsPending());
}

// The Java tests run in this order: the stubs' errors before the virtual
// machine start is asked for, then everything that needs it started.
TEST(QVJavaBridge, A_StubsBeforeTheStartRaiseNotSupported)
{
    EXPECT_FALSE(QVJavaCallJNIMethod(nullptr, nullptr, kQVJavaCallTypeStatic, nullptr, nullptr, 0));
    // Catching also clears the pending error, so the next failing call is checked against its own
    // error and not this one.
    EXPECT_EQ(CatchMessage(), "Java Runtime Environment no supported with current configuration");
    QVStringRef string;
    EXPECT_FALSE(QVJavaConvertJStringToStringRef(nullptr, &string));
    // The error itself is caught this time, not just its message, so that its type name and domain
    // can be checked.
    QVAutoValue<QVErrorRef> error = CatchError();
    ASSERT_NE(error.Get(), nullptr);
    EXPECT_EQ(Text(QVNameGetString(QVNamedTypeInfoGetName(QVValueGetTypeInfo(error)))),
        "tarnwick.java.JRENotSupported");
    EXPECT_EQ(Text(QVNameGetString(QVErrorGetDomain(error))), "java");
    // This stub returns a pointer, so null is its failure result, but it raises the same error as
    // the others.
    EXPECT_EQ(
        QVJavaGetMethodId(nullptr, nullptr, nullptr, nullptr, kQVJavaCallTypeStatic), nullptr);
    EXPECT_EQ(CatchMessage(), "Java Runtime Environment no supported with current configuration");

    // Java object values cannot describe themselves before the start.
    QVAutoValue<QVValueRef> object;
    // Creating the value works before the start, even for a null reference; only describing it
    // fails.
    ASSERT_TRUE(QVJavaObjectCreate(nullptr, object.Out()));
    QVStringRef description;
    EXPECT_FALSE(QVValueCopyDescription(object, &description));
}

// The same call that raised an error in the test before now just returns false, so a caller has
// only the result to go by. The start changes state that outlives a test, so this must stay after
// the A test.
TEST(QVJavaBridge, B_AfterTheStartStubsFailWithoutAnError)
{
    ASSERT_TRUE(QVJavaVMInitialize());
    // A second start must succeed as well; C_ObjectValues relies on that when it starts the
    // machine again.
    ASSERT_TRUE(QVJavaVMInitialize());
    QVStringRef string;
    QVDataRef data;
    QVValueRef value;
    EXPECT_FALSE(QVJavaCallJNIMethod(nullptr, nullptr, kQVJavaCallTypeStatic, nullptr, nullptr, 0));
    EXPECT_FALSE(QVJavaGetJObjectClassName(nullptr, &string));
    EXPECT_FALSE(QVJavaConvertStringRefToJString(nullptr, &value));
    EXPECT_FALSE(QVJavaConvertJByteArrayToDataRef(nullptr, &data));
    EXPECT_FALSE(QVJavaConvertDataRefToJByteArray(nullptr, &value));
    EXPECT_EQ(
        QVJavaGetMethodId(nullptr, nullptr, nullptr, nullptr, kQVJavaCallTypeStatic), nullptr);
    EXPECT_FALSE(QVErrorIsPending());
}

TEST(QVJavaBridge, C_ObjectValues)
{
    // Comes before the type is fetched. C_SignatureCheck repeats the call so that it can run
    // alone, which means a repeated call has to succeed.
    ASSERT_TRUE(QVJavaCreateJavaObjectTypeInfo());
    ASSERT_TRUE(QVJavaVMInitialize()); // descriptions need the (not started) virtual machine
    QVTypeInfoRef type = QVJavaGetObjectTypeInfo();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(Named("com.tarnwick.java.JavaObject").Get(), type);

    // Only the addresses matter: they serve as two distinct references, and the ints are never
    // read.
    int a = 0, b = 0;
    QVAutoValue<QVValueRef> first;
    QVAutoValue<QVValueRef> same;
    QVAutoValue<QVValueRef> other;
    ASSERT_TRUE(QVJavaObjectCreate(&a, first.Out()));
    ASSERT_TRUE(QVJavaObjectCreate(&a, same.Out()));
    ASSERT_TRUE(QVJavaObjectCreate(&b, other.Out()));
    EXPECT_EQ(QVJavaObjectGetObject(first), &a);
    EXPECT_TRUE(QVValueIsEqualTo(first, same));
    EXPECT_FALSE(QVValueIsEqualTo(first, other));
    void* reference = &a;
    // The hash covers the bytes of the reference itself, not what it points to, so a variable is
    // needed to take its address. Two values made from &a therefore hash alike, in line with their
    // equality.
    EXPECT_EQ(QVValueHash(first), QVHashBytes(&reference, sizeof(reference)));
    EXPECT_EQ(Describe(first), "<java: not supported>");
}

TEST(QVJavaBridge, C_SignatureCheck)
{
    ASSERT_TRUE(QVJavaCreateJavaObjectTypeInfo());
    QVTypeInfoRef object = QVJavaGetObjectTypeInfo();
    QVAutoValue<QVTypeInfoRef> static_int = ForeignHandlerType({ kQVSInt32TypeInfo }, kQVNullTypeInfo);
    // The leading object is the receiver. With an instance call the parameter string leaves it
    // out, so object plus int matches "(I)".
    QVAutoValue<QVTypeInfoRef> instance_int
        = ForeignHandlerType({ object, kQVSInt32TypeInfo }, kQVNullTypeInfo);
    QVAutoValue<QVTypeInfoRef> takes_object = ForeignHandlerType({ object }, kQVNullTypeInfo);
    // Same shape as instance_int, but used with a static call, where the object is an ordinary
    // parameter and must appear in the string.
    QVAutoValue<QVTypeInfoRef> object_and_int
        = ForeignHandlerType({ object, kQVSInt32TypeInfo }, kQVNullTypeInfo);
    QVAutoValue<QVTypeInfoRef> takes_uint = ForeignHandlerType({ kQVUInt32TypeInfo }, kQVNullTypeInfo);
    QVAutoValue<QVTypeInfoRef> returns_double = ForeignHandlerType({}, kQVDoubleTypeInfo);
    QVAutoValue<QVTypeInfoRef> returns_object = ForeignHandlerType({}, object);
    QVAutoValue<QVTypeInfoRef> variadic = ForeignHandlerType({ kQVSInt32TypeInfo }, kQVNullTypeInfo, true);

    struct Case {
        QVTypeInfoRef type;
        const char* parameters;
        const char* returns;
        QVJavaCallType call_type;
        bool matches;
    };
    // Rows that differ in one respect show what is compared. "I" accepts the signed 32-bit type
    // but not the unsigned one, and "D" accepts double where "F" does not. A constructor pairs "V"
    // with an object result and rejects a double. The setter row matches although "I" stands
    // against a null return type. The variadic row fails on the same "(I)" that static_int passes.
    // For an interface proxy even "Q", which is no JNI type code, matches.
    const Case cases[] = {
        { static_int, "(I)", "V", kQVJavaCallTypeStatic, true },
        { instance_int, "(I)", "V", kQVJavaCallTypeInstance, true },
        { takes_object, "([B)", "V", kQVJavaCallTypeStatic, true },
        { object_and_int, "(Ljava/lang/String;I)", "V", kQVJavaCallTypeStatic, true },
        { takes_object, "(Ljava/lang/String;I)", "V", kQVJavaCallTypeStatic, true },
        { static_int, "(Ljava/lang/String;I)", "V", kQVJavaCallTypeStatic, false },
        { takes_uint, "(I)", "V", kQVJavaCallTypeStatic, false },
        { static_int, "()", "V", kQVJavaCallTypeStatic, false },
        { returns_double, "()", "D", kQVJavaCallTypeStatic, true },
        { returns_double, "()", "F", kQVJavaCallTypeStatic, false },
        { returns_object, "()", "V", kQVJavaCallTypeConstructor, true },
        { returns_double, "()", "D", kQVJavaCallTypeConstructor, false },
        { instance_int, "(I)", "I", kQVJavaCallTypeSetter, true },
        { variadic, "(I)", "V", kQVJavaCallTypeStatic, false },
        { takes_uint, "(Z)", "Q", kQVJavaCallTypeInterfaceProxy, true },
    };
    for (const Case& c : cases) {
        QVAutoValue<QVStringRef> parameters = String(c.parameters);
        QVAutoValue<QVStringRef> returns = String(c.returns);
        bool matches = QVJavaCheckSignature(c.type, parameters, returns, c.call_type);
        EXPECT_EQ(matches, c.matches) << c.parameters << c.returns << " " << c.call_type;
        // A match must leave no error pending, while a mismatch must both return false and raise
        // one. Catching it here keeps it from failing the pending check of a later matching row.
        if (matches) {
            EXPECT_FALSE(QVErrorIsPending());
        } else {
            EXPECT_EQ(CatchMessage(),
                "Java binding string does not match foreign handler "
                "signature or signature not supported");
        }
    }
}
