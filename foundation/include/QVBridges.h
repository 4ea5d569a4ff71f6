/* The Java and Objective-C bridges. This platform runs neither a Java
 * virtual machine nor the Objective-C run time: the bridges' types are
 * registered so that modules that name them load, their values can be made,
 * compared, hashed and described, and Java binding signatures can be checked,
 * but every call that needs a run time fails.
 *
 * Ownership: Create functions hand the caller a new reference; Get functions
 * and the type accessors lend. */
#pragma once

#include "QVBase.h"
#include "QVTypeInfo.h"

QV_EXTERN_C_BEGIN

/* Objective-C. Object values carry an id, which is always null here. */
QV_API QVTypeInfoRef QVObjcObjectTypeInfo(void);
QV_API QVTypeInfoRef QVObjcIdTypeInfo(void);
QV_API QVTypeInfoRef QVObjcRetainedIdTypeInfo(void);
QV_API QVTypeInfoRef QVObjcAutoreleasedIdTypeInfo(void);

QV_API extern QVTypeInfoRef kQVObjcObjectTypeInfo;
QV_API extern QVTypeInfoRef kQVObjcIdTypeInfo;
QV_API extern QVTypeInfoRef kQVObjcRetainedIdTypeInfo;
QV_API extern QVTypeInfoRef kQVObjcAutoreleasedIdTypeInfo;

/* The id given is ignored: the value's id is null. False only when
 * allocation fails. */
QV_API bool QVObjcObjectCreateWithId(void* object_id, QVValueRef* r_value);
QV_API bool QVObjcObjectCreateWithRetainedId(void* object_id, QVValueRef* r_value);
QV_API bool QVObjcObjectCreateWithAutoreleasedId(void* object_id, QVValueRef* r_value);
QV_API void* QVObjcObjectGetId(QVValueRef value);
QV_API void* QVObjcObjectGetRetainedId(QVValueRef value);
QV_API void* QVObjcObjectGetAutoreleasedId(QVValueRef value);

/* Delegates need the run time: false, with no error raised. */
QV_API bool QVObjcCreateDelegate(QVStringRef protocol, QVArrayRef handlers, QVValueRef* r_delegate);
QV_API bool QVObjcCreateDelegateWithContext(
    QVStringRef protocol, QVArrayRef handlers, QVValueRef context, QVValueRef* r_delegate);
QV_API bool QVObjcCreateInformalDelegate(
    QVProperListRef protocols, QVArrayRef handlers, QVValueRef* r_delegate);
QV_API bool QVObjcCreateInformalDelegateWithContext(
    QVProperListRef protocols, QVArrayRef handlers, QVValueRef context, QVValueRef* r_delegate);

/* A new object value with a null id, or null when allocation fails. */
QV_API QVValueRef QVObjcObjectCreateActionProxy(QVHandlerRef handler, QVValueRef context);
/* Null. */
QV_API void* QVObjcObjectGetActionProxySelector(QVValueRef proxy);

/* Java. */

/* Calling conventions of Java bindings. */
typedef uint32_t QVJavaCallType;
enum {
    kQVJavaCallTypeInstance = 0,
    kQVJavaCallTypeStatic = 1,
    kQVJavaCallTypeNonVirtual = 2,
    kQVJavaCallTypeConstructor = 3,
    kQVJavaCallTypeInterfaceProxy = 4,
    kQVJavaCallTypeGetter = 5,
    kQVJavaCallTypeSetter = 6,
    kQVJavaCallTypeStaticGetter = 7,
    kQVJavaCallTypeStaticSetter = 8,
};

/* Succeeds without starting anything; later calls return at once. */
QV_API bool QVJavaVMInitialize(void);
QV_API void QVJavaVMFinalize(void);

/* Registers the Java object type "com.tarnwick.java.JavaObject"; true when
 * it is registered already. */
QV_API bool QVJavaCreateJavaObjectTypeInfo(void);
/* The Java object type; null until it is registered. */
QV_API extern QVTypeInfoRef kQVJavaObjectTypeInfo;
QV_API QVTypeInfoRef QVJavaGetObjectTypeInfo(void);

/* A Java object value holding the JNI reference unchanged. */
QV_API bool QVJavaObjectCreate(void* object, QVValueRef* r_value);
QV_API void* QVJavaObjectGetObject(QVValueRef value);

/* True when the binding's JNI signature matches the handler type; otherwise
 * raises "tarnwick.java.BindingStringSignatureError" and returns false. */
QV_API bool QVJavaCheckSignature(QVTypeInfoRef handler_type, QVStringRef parameter_signature,
    QVStringRef return_signature, QVJavaCallType call_type);

/* These need the virtual machine and always fail. Before QVJavaVMInitialize
 * they raise "tarnwick.java.JRENotSupported"; after it they raise nothing. */
QV_API bool QVJavaCallJNIMethod(QVStringRef class_name, void* method_id, QVJavaCallType call_type,
    void* return_value, void** arguments, uint32_t argument_count);
QV_API bool QVJavaGetJObjectClassName(QVValueRef object, QVStringRef* r_class_name);
QV_API bool QVJavaConvertJStringToStringRef(QVValueRef string, QVStringRef* r_string);
QV_API bool QVJavaConvertStringRefToJString(QVStringRef string, QVValueRef* r_string);
QV_API bool QVJavaConvertJByteArrayToDataRef(QVValueRef byte_array, QVDataRef* r_data);
QV_API bool QVJavaConvertDataRefToJByteArray(QVDataRef data, QVValueRef* r_byte_array);
/* Null; raises "tarnwick.java.JRENotSupported" before QVJavaVMInitialize. */
QV_API void* QVJavaGetMethodId(QVStringRef class_name, QVStringRef method_name,
    QVStringRef arguments, QVStringRef return_type, QVJavaCallType call_type);

QV_EXTERN_C_END
