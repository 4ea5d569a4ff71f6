// The Java and Objective-C bridges. Neither run time exists on this platform:
// the types and error types are registered, values can be made and compared,
// Java binding signatures are checked, and every call that needs a run time
// fails.

#include "QVTypeInfoInternal.h"

#include "QVBridges.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"

#include <cstring>
#include <iterator>

QVTypeInfoRef kQVObjcObjectTypeInfo = nullptr;
QVTypeInfoRef kQVObjcIdTypeInfo = nullptr;
QVTypeInfoRef kQVObjcRetainedIdTypeInfo = nullptr;
QVTypeInfoRef kQVObjcAutoreleasedIdTypeInfo = nullptr;

QVTypeInfoRef kQVJavaObjectTypeInfo = nullptr;

namespace {

// Objective-C and Java object values hold one pointer in their payload.
void* PayloadPointer(QVValueRef value)
{
    void* pointer;
    std::memcpy(&pointer, QVCustomValueGetPayload(value), sizeof(pointer));
    return pointer;
}

bool CreatePointerValue(QVTypeInfoRef type, void* pointer, QVValueRef* r_value)
{
    QVValueRef value;
    if (!QVValueCreateCustom(type, sizeof(void*), &value)) return false;
    std::memcpy(QVCustomValueGetPayload(value), &pointer, sizeof(pointer));
    *r_value = value;
    return true;
}

// Both object types are immutable: a copy is the value itself.
bool ShareCopy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    *r_copy = release ? value : QVValueRetain(value);
    return true;
}

bool SamePointer(QVValueRef value, QVValueRef other)
{
    return value == other || PayloadPointer(value) == PayloadPointer(other);
}

// Objective-C.

uint32_t ObjcObjectHash(QVValueRef value)
{
    return QVHashPointer(PayloadPointer(value));
}

bool ObjcObjectDescribe(QVValueRef value, QVStringRef* r_description)
{
    return QVStringFormat(r_description, "<objc object %p>", PayloadPointer(value));
}

const QVCustomValueCallbacks kObjcObjectCallbacks = {
    0,
    nullptr,
    ShareCopy,
    SamePointer,
    ObjcObjectHash,
    ObjcObjectDescribe,
    nullptr,
    nullptr,
};

bool IdEqual(const QVForeignTypeDescriptor*, void*, void*, bool* r_equal)
{
    *r_equal = true;
    return true;
}

// Every two ids compare equal, so every id must hash alike: the hash is the
// pointer hash of the null id that this platform's objects all carry.
bool IdHash(const QVForeignTypeDescriptor*, void*, uint32_t* r_hash)
{
    *r_hash = QVHashPointer(nullptr);
    return true;
}

bool IdImport(const QVForeignTypeDescriptor*, void*, bool, QVValueRef* r_value)
{
    return CreatePointerValue(kQVObjcObjectTypeInfo, nullptr, r_value);
}

bool IdExport(const QVForeignTypeDescriptor*, QVValueRef value, bool release, void* contents)
{
    void* object_id = PayloadPointer(value);
    std::memcpy(contents, &object_id, sizeof(object_id));
    if (release) QVValueRelease(value);
    return true;
}

bool OwnedIdExport(const QVForeignTypeDescriptor*, QVValueRef value, bool release, void* contents)
{
    std::memset(contents, 0, sizeof(void*));
    if (release) QVValueRelease(value);
    return true;
}

template<const char* Format>
bool IdDescribe(const QVForeignTypeDescriptor*, void* contents, QVStringRef* r_description)
{
    return QVStringFormat(r_description, Format, *static_cast<void**>(contents));
}

constexpr char kIdFormat[] = "<objc id %p>";
constexpr char kRetainedIdFormat[] = "<objc retained id %p>";
constexpr char kAutoreleasedIdFormat[] = "<objc autoreleased id %p>";

struct ObjcIdType {
    QVTypeInfoRef* variable;
    const char* name;
    bool (*export_value)(const QVForeignTypeDescriptor*, QVValueRef, bool, void*);
    bool (*describe)(const QVForeignTypeDescriptor*, void*, QVStringRef*);
};

const ObjcIdType kObjcIdTypes[] = {
    { &kQVObjcIdTypeInfo, "com.tarnwick.objc.Id", IdExport, IdDescribe<kIdFormat> },
    { &kQVObjcRetainedIdTypeInfo, "com.tarnwick.objc.RetainedId", OwnedIdExport,
        IdDescribe<kRetainedIdFormat> },
    { &kQVObjcAutoreleasedIdTypeInfo, "com.tarnwick.objc.AutoreleasedId", OwnedIdExport,
        IdDescribe<kAutoreleasedIdFormat> },
};

bool RegisterObjcIdType(const ObjcIdType& row)
{
    QVForeignPrimitiveType code = kQVForeignPrimitiveTypePointer;
    QVForeignTypeDescriptor descriptor
        = QVForeignPlainDescriptor(kQVForeignPointerSize, kQVObjcObjectTypeInfo, &code, 1);
    descriptor.equal = IdEqual;
    descriptor.hash = IdHash;
    descriptor.import_value = IdImport;
    descriptor.export_value = row.export_value;
    descriptor.describe = row.describe;
    return QVTypeInfoRegisterForeign(row.name, &descriptor, row.variable);
}

// Java.

bool s_java_started = false;

enum JavaError {
    kNativeMethodIdError,
    kNativeMethodCallError,
    kBindingStringSignatureError,
    kCouldNotInitialiseJREError,
    kJRENotSupported,
    kInterfaceCallbackSignatureError,
};

struct JavaErrorType {
    const char* name;
    const char* message;
};

const JavaErrorType kJavaErrorTypes[] = {
    { "tarnwick.java.NativeMethodIdError", "JNI exception thrown when getting native method id" },
    { "tarnwick.java.NativeMethodCallError", "JNI exception thrown when calling native method" },
    { "tarnwick.java.BindingStringSignatureError",
        "Java binding string does not match foreign handler signature or signature not "
        "supported" },
    { "tarnwick.java.CouldNotInitialiseJREError", "Could not initialise Java Runtime Environment" },
    { "tarnwick.java.JRENotSupported",
        "Java Runtime Environment no supported with current configuration" },
    { "tarnwick.java.InterfaceCallbackSignatureError",
        "Handler for interface callback does not match callback signature" },
};

QVTypeInfoRef s_java_errors[std::size(kJavaErrorTypes)];

bool ThrowJavaError(JavaError error)
{
    return QVErrorCreateAndThrow(s_java_errors[error], nullptr);
}

// Calls that need the virtual machine: they fail, and report why only while
// no start has been asked for.
bool FailWithoutVM()
{
    if (!s_java_started) return ThrowJavaError(kJRENotSupported);
    return false;
}

uint32_t JavaObjectHash(QVValueRef value)
{
    void* object = PayloadPointer(value);
    return QVHashBytes(&object, sizeof(object));
}

bool JavaObjectDescribe(QVValueRef, QVStringRef* r_description)
{
    if (!s_java_started) return false;
    return QVStringFormat(r_description, "<java: %s>", "not supported");
}

const QVCustomValueCallbacks kJavaObjectCallbacks = {
    0,
    nullptr,
    ShareCopy,
    SamePointer,
    JavaObjectHash,
    JavaObjectDescribe,
    nullptr,
    nullptr,
};

// JNI type codes.
enum JniCode : uint32_t {
    kJniNone = 0,
    kJniVoid = 1,
    kJniBoolean = 2,
    kJniByte = 3,
    kJniChar = 4,
    kJniShort = 5,
    kJniInt = 6,
    kJniLong = 7,
    kJniFloat = 8,
    kJniDouble = 9,
    kJniArray = 10,
    kJniObject = 11,
};

JniCode JniCodeForCharacter(QVChar character)
{
    switch (character) {
    case 'V':
        return kJniVoid;
    case 'Z':
        return kJniBoolean;
    case 'B':
        return kJniByte;
    case 'C':
        return kJniChar;
    case 'S':
        return kJniShort;
    case 'I':
        return kJniInt;
    case 'J':
        return kJniLong;
    case 'F':
        return kJniFloat;
    case 'D':
        return kJniDouble;
    case '[':
        return kJniArray;
    case 'L':
        return kJniObject;
    default:
        return kJniNone;
    }
}

// The JNI code a handler slot of the type stands for; kJniNone when the type
// has no JNI counterpart.
JniCode JniCodeForType(QVTypeInfoRef type)
{
    if (type == kQVSInt8TypeInfo) return kJniByte;
    if (type == kQVSInt16TypeInfo) return kJniShort;
    if (type == kQVSInt32TypeInfo) return kJniInt;
    if (type == kQVSInt64TypeInfo) return kJniLong;
    if (type == kQVBoolTypeInfo) return kJniBoolean;
    if (type == kQVFloatTypeInfo) return kJniFloat;
    if (type == kQVDoubleTypeInfo) return kJniDouble;
    if (type == kQVNullTypeInfo) return kJniVoid;
    if (kQVJavaObjectTypeInfo != nullptr) {
        if (QVTypeInfoConforms(type, kQVJavaObjectTypeInfo)) return kJniObject;
        QVErrorReset(); // an unresolvable type simply has no JNI code
    }
    return kJniNone;
}

// Reads the next token of a JNI parameter list: any number of "[" and one
// type character, running to the next ";" for an object. False at the end.
bool NextSignatureToken(QVStringRef signature, uint32_t* x_offset, uint32_t end, QVChar* r_first)
{
    uint32_t offset = *x_offset;
    if (offset >= end) return false;
    *r_first = QVStringGetCharAtIndex(signature, offset);
    while (offset < end && QVStringGetCharAtIndex(signature, offset) == '[')
        offset += 1;
    if (offset < end && QVStringGetCharAtIndex(signature, offset) == 'L') {
        while (offset < end && QVStringGetCharAtIndex(signature, offset) != ';')
            offset += 1;
    }
    *x_offset = offset + 1;
    return true;
}

bool SlotMatches(JniCode token, QVTypeInfoRef type)
{
    JniCode code = JniCodeForType(type);
    if (code == kJniNone) return false;
    return code == token || (token == kJniArray && code == kJniObject);
}

bool SignatureMatches(QVTypeInfoRef handler_type, QVStringRef parameters, QVStringRef returns,
    QVJavaCallType call_type)
{
    if (QVHandlerTypeInfoIsVariadic(handler_type)) return false;
    if (call_type == kQVJavaCallTypeInterfaceProxy) return true;

    // The text between the enclosing parentheses.
    uint32_t length = QVStringGetLength(parameters);
    uint32_t offset = 0;
    if (offset < length && QVStringGetCharAtIndex(parameters, offset) == '(') offset += 1;
    uint32_t end = offset;
    while (end < length && QVStringGetCharAtIndex(parameters, end) != ')')
        end += 1;

    uint32_t count = QVHandlerTypeInfoGetParameterCount(handler_type);
    bool has_target = call_type == kQVJavaCallTypeInstance || call_type == kQVJavaCallTypeNonVirtual
        || call_type == kQVJavaCallTypeGetter || call_type == kQVJavaCallTypeSetter;
    for (uint32_t i = has_target ? 1 : 0; i < count; ++i) {
        QVChar first;
        if (!NextSignatureToken(parameters, &offset, end, &first)) return false;
        if (!SlotMatches(
                JniCodeForCharacter(first), QVHandlerTypeInfoGetParameterType(handler_type, i)))
            return false;
    }

    QVTypeInfoRef return_type = QVHandlerTypeInfoGetReturnType(handler_type);
    switch (call_type) {
    case kQVJavaCallTypeConstructor:
        return JniCodeForType(return_type) == kJniObject;
    case kQVJavaCallTypeSetter:
    case kQVJavaCallTypeStaticSetter:
        return JniCodeForType(return_type) == kJniVoid;
    default:
        if (QVStringGetLength(returns) == 0) return false;
        return SlotMatches(JniCodeForCharacter(QVStringGetCharAtIndex(returns, 0)), return_type);
    }
}

} // namespace

bool QVObjcInitialize()
{
    if (!QVTypeInfoRegisterCustom(
            "com.tarnwick.objc.ObjcObject", &kObjcObjectCallbacks, &kQVObjcObjectTypeInfo))
        return false;
    for (const ObjcIdType& row : kObjcIdTypes) {
        if (!RegisterObjcIdType(row)) return false;
    }
    return true;
}

void QVObjcFinalize()
{
    for (const ObjcIdType& row : kObjcIdTypes) {
        QVValueRelease(*row.variable);
        *row.variable = nullptr;
    }
    QVValueRelease(kQVObjcObjectTypeInfo);
    kQVObjcObjectTypeInfo = nullptr;
}

QVTypeInfoRef QVObjcObjectTypeInfo()
{
    return kQVObjcObjectTypeInfo;
}

QVTypeInfoRef QVObjcIdTypeInfo()
{
    return kQVObjcIdTypeInfo;
}

QVTypeInfoRef QVObjcRetainedIdTypeInfo()
{
    return kQVObjcRetainedIdTypeInfo;
}

QVTypeInfoRef QVObjcAutoreleasedIdTypeInfo()
{
    return kQVObjcAutoreleasedIdTypeInfo;
}

bool QVObjcObjectCreateWithId(void*, QVValueRef* r_value)
{
    return CreatePointerValue(kQVObjcObjectTypeInfo, nullptr, r_value);
}

bool QVObjcObjectCreateWithRetainedId(void*, QVValueRef* r_value)
{
    return CreatePointerValue(kQVObjcObjectTypeInfo, nullptr, r_value);
}

bool QVObjcObjectCreateWithAutoreleasedId(void*, QVValueRef* r_value)
{
    return CreatePointerValue(kQVObjcObjectTypeInfo, nullptr, r_value);
}

void* QVObjcObjectGetId(QVValueRef value)
{
    return PayloadPointer(value);
}

void* QVObjcObjectGetRetainedId(QVValueRef)
{
    return nullptr;
}

void* QVObjcObjectGetAutoreleasedId(QVValueRef)
{
    return nullptr;
}

bool QVObjcCreateDelegate(QVStringRef, QVArrayRef, QVValueRef*)
{
    return false;
}

bool QVObjcCreateDelegateWithContext(QVStringRef, QVArrayRef, QVValueRef, QVValueRef*)
{
    return false;
}

bool QVObjcCreateInformalDelegate(QVProperListRef, QVArrayRef, QVValueRef*)
{
    return false;
}

bool QVObjcCreateInformalDelegateWithContext(QVProperListRef, QVArrayRef, QVValueRef, QVValueRef*)
{
    return false;
}

QVValueRef QVObjcObjectCreateActionProxy(QVHandlerRef, QVValueRef)
{
    QVValueRef proxy;
    if (!CreatePointerValue(kQVObjcObjectTypeInfo, nullptr, &proxy)) return nullptr;
    return proxy;
}

void* QVObjcObjectGetActionProxySelector(QVValueRef)
{
    return nullptr;
}

bool QVJavaInitialize()
{
    for (size_t i = 0; i < std::size(kJavaErrorTypes); ++i) {
        if (!QVTypeInfoRegisterError(
                kJavaErrorTypes[i].name, "java", kJavaErrorTypes[i].message, &s_java_errors[i]))
            return false;
    }
    return true;
}

void QVJavaFinalize()
{
    for (QVTypeInfoRef& type : s_java_errors) {
        QVValueRelease(type);
        type = nullptr;
    }
    QVValueRelease(kQVJavaObjectTypeInfo);
    kQVJavaObjectTypeInfo = nullptr;
}

bool QVJavaVMInitialize()
{
    // The platform start does nothing here and succeeds; a start that could
    // fail would raise the could-not-initialise error.
    s_java_started = true;
    return true;
}

void QVJavaVMFinalize() { }

bool QVJavaCreateJavaObjectTypeInfo()
{
    if (kQVJavaObjectTypeInfo != nullptr) return true;
    return QVTypeInfoRegisterCustom(
        "com.tarnwick.java.JavaObject", &kJavaObjectCallbacks, &kQVJavaObjectTypeInfo);
}

QVTypeInfoRef QVJavaGetObjectTypeInfo()
{
    return kQVJavaObjectTypeInfo;
}

bool QVJavaObjectCreate(void* object, QVValueRef* r_value)
{
    if (!QVJavaCreateJavaObjectTypeInfo()) return false;
    return CreatePointerValue(kQVJavaObjectTypeInfo, object, r_value);
}

void* QVJavaObjectGetObject(QVValueRef value)
{
    return PayloadPointer(value);
}

bool QVJavaCheckSignature(QVTypeInfoRef handler_type, QVStringRef parameter_signature,
    QVStringRef return_signature, QVJavaCallType call_type)
{
    if (SignatureMatches(handler_type, parameter_signature, return_signature, call_type))
        return true;
    return ThrowJavaError(kBindingStringSignatureError);
}

bool QVJavaCallJNIMethod(QVStringRef, void*, QVJavaCallType, void*, void**, uint32_t)
{
    return FailWithoutVM();
}

bool QVJavaGetJObjectClassName(QVValueRef, QVStringRef*)
{
    return FailWithoutVM();
}

bool QVJavaConvertJStringToStringRef(QVValueRef, QVStringRef*)
{
    return FailWithoutVM();
}

bool QVJavaConvertStringRefToJString(QVStringRef, QVValueRef*)
{
    return FailWithoutVM();
}

bool QVJavaConvertJByteArrayToDataRef(QVValueRef, QVDataRef*)
{
    return FailWithoutVM();
}

bool QVJavaConvertDataRefToJByteArray(QVDataRef, QVValueRef*)
{
    return FailWithoutVM();
}

void* QVJavaGetMethodId(QVStringRef, QVStringRef, QVStringRef, QVStringRef, QVJavaCallType)
{
    FailWithoutVM();
    return nullptr;
}
