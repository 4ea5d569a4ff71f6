// JavaScript object references and the exchange of values with a
// JavaScript host: the same extension code loads everywhere, but no
// JavaScript host runs beside this program, so evaluation and handler
// wrapping answer false without raising anything.
#pragma once

#include "QVBase.h"

#include <stdint.h>

QV_EXTERN_C_BEGIN

typedef void (*QVJSObjectReleaseCallback)(int32_t id);

// "com.tarnwick.emscripten.JSObject": a host object's id and the function
// told, once, when the last reference goes. Values with one id are equal.
QV_API QVTypeInfoRef QVJSObjectTypeInfo(void);
QV_API bool QVJSObjectCreate(int32_t id, QVJSObjectReleaseCallback release, QVValueRef* r_value);
QV_API int32_t QVJSObjectGetID(QVValueRef value);

QV_API bool QVEmscriptenEvaluateJavaScriptWithArguments(
    QVStringRef script, QVProperListRef arguments, QVValueRef* r_result);
QV_API bool QVEmscriptenWrapJSEventHandler(QVValueRef handler, QVValueRef* r_value);
// The pointer is the value reference itself; back, it is retained.
QV_API void QVEmscriptenPointerFromJSObject(QVValueRef value, void** r_pointer);
QV_API void QVEmscriptenPointerToJSObject(void* pointer, QVValueRef* r_value);

QV_EXTERN_C_END

// The module's start-up: the type, made once.
bool QVEmscriptenModuleInitialize();
void QVEmscriptenModuleFinalize();
