// Calls into an instance of an extension module from the browser module's
// tests: values described as text, pointers as foreign values, handlers
// called by name with the arguments they take over.
#pragma once

#include "QVError.h"
#include "QVForeign.h"
#include "QVName.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace browser_module_calls {

// A value's description, "<none>" for no value.
inline std::string Describe(QVValueRef value)
{
    QVStringRef description = nullptr;
    if (value == nullptr || !QVValueCopyDescription(value, &description))
        return "<none>";
    const char* text = QVStringGetCString(description);
    std::string result = text != nullptr ? text : "<?>";
    QVValueRelease(description);
    return result;
}

inline QVValueRef Pointer(void* pointer)
{
    QVForeignValueRef value = nullptr;
    EXPECT_TRUE(QVForeignValueCreate(QVForeignPointerTypeInfo(), &pointer, &value));
    return value;
}

// The message of the error thrown last, caught; empty when none was.
inline std::string Caught()
{
    QVErrorRef error = nullptr;
    if (!QVErrorCatch(&error))
        return "";
    std::string text = Describe(QVErrorGetMessage(error));
    QVValueRelease(error);
    return text;
}

// Calls a handler of the instance with arguments it takes over: its result
// described, or "error: " and the message it threw; the last argument's
// value after the call (an out argument's) when asked, and the result
// itself, which the caller then releases, when asked.
inline std::string CallHandler(QVScriptInstanceRef instance, const char* handler,
    std::vector<QVValueRef> arguments, QVValueRef* r_result = nullptr, std::string* r_last = nullptr)
{
    QVValueRef result = nullptr;
    bool called = QVScriptCallHandlerOfInstanceByName(
        instance, QVNAME(handler), arguments.data(), uint32_t(arguments.size()), &result);
    std::string text = called ? Describe(result) : "error: " + Caught();
    if (r_last != nullptr)
        *r_last = Describe(arguments.back());
    for (QVValueRef argument : arguments)
        QVValueRelease(argument);
    if (r_result != nullptr && called)
        *r_result = result;
    else
        QVValueRelease(result);
    return text;
}

} // namespace browser_module_calls
