// JavaScript object values and the inert JavaScript host functions.

#include "QVEmscripten.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <cstring>

namespace {

// Wraps a JavaScript object's number and its release function in a custom value, so that reference
// counting decides when the release is called. QVJSObjectCreate makes the type on first need and
// fills the payload, and the callbacks in kCallbacks read it back through Read. The calls that
// would need a host do no work and answer false.
struct Payload {
    int32_t id;
    QVJSObjectReleaseCallback release;
};

QVTypeInfoRef s_type = nullptr;

Payload Read(QVValueRef value)
{
    Payload payload;
    std::memcpy(&payload, QVCustomValueGetPayload(value), sizeof payload);
    return payload;
}

void Destroy(QVValueRef value)
{
    // A null release is allowed and means that nobody is told.
    const Payload payload = Read(value);
    if (payload.release != nullptr) payload.release(payload.id);
}

// The values are immutable: a copy is the value itself.
bool Copy(QVValueRef value, bool release, QVValueRef* r_copy)
{
    *r_copy = release ? value : QVValueRetain(value);
    return true;
}

bool Equal(QVValueRef value, QVValueRef other)
{
    return Read(value).id == Read(other).id;
}

uint32_t Hash(QVValueRef value)
{
    // Hashes the id alone because Equal compares the id alone: two values with one id but
    // different release functions are equal, so they must hash alike.
    return QVHashUInteger(uint32_t(Read(value).id));
}

bool Describe(QVValueRef value, QVStringRef* r_description)
{
    return QVStringFormat(r_description, "<javascript object %d>", Read(value).id);
}

const QVCustomValueCallbacks kCallbacks = {
    0, Destroy, Copy, Equal, Hash, Describe, nullptr, nullptr,
};

} // namespace

bool QVEmscriptenModuleInitialize()
{
    // QVJSObjectCreate comes through here on each call, so the type must not be made again.
    if (s_type != nullptr) return true;
    return QVNamedCustomTypeInfoCreate(
        QVNAME("com.tarnwick.emscripten.JSObject"), kQVNullTypeInfo, &kCallbacks, &s_type);
}

void QVEmscriptenModuleFinalize() { }

QVTypeInfoRef QVJSObjectTypeInfo(void)
{
    return s_type;
}

bool QVJSObjectCreate(int32_t id, QVJSObjectReleaseCallback release, QVValueRef* r_value)
{
    if (!QVEmscriptenModuleInitialize()) return false;
    QVValueRef value = nullptr;
    if (!QVValueCreateCustom(s_type, sizeof(Payload), &value)) return false;
    const Payload payload { id, release };
    // The caller's reference is set only after the payload is filled; a call that fails leaves it
    // untouched.
    std::memcpy(QVCustomValueGetPayload(value), &payload, sizeof payload);
    *r_value = value;
    return true;
}

int32_t QVJSObjectGetID(QVValueRef value)
{
    return Read(value).id;
}

bool QVEmscriptenEvaluateJavaScriptWithArguments(QVStringRef, QVProperListRef, QVValueRef*)
{
    return false;
}

bool QVEmscriptenWrapJSEventHandler(QVValueRef, QVValueRef*)
{
    return false;
}

void QVEmscriptenPointerFromJSObject(QVValueRef value, void** r_pointer)
{
    *r_pointer = value;
}

void QVEmscriptenPointerToJSObject(void* pointer, QVValueRef* r_value)
{
    // A null pointer leaves *r_value as the caller set it.
    if (pointer == nullptr) return;
    *r_value = QVValueRetain(static_cast<QVValueRef>(pointer));
}
