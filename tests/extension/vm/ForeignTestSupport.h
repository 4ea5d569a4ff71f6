// What the machine's tests share: texts of strings and of the pending error.
#pragma once

#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <string>

inline std::string TextOf(QVStringRef string)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    if (string == nullptr || !QVStringConvertToUTF8(string, &bytes, &length)) return "<none>";
    std::string text(bytes, length);
    QVMemoryDeallocate(bytes);
    return text;
}

// The message of the pending error, which is caught; "" when none is pending.
inline std::string CatchMessage()
{
    QVErrorRef error = nullptr;
    if (!QVErrorCatch(&error)) return "";
    std::string message = TextOf(QVErrorGetMessage(error));
    QVValueRelease(error);
    return message;
}

// A string made from a C string, released with the holder.
class TestString {
public:
    explicit TestString(const char* text) { QVStringCreateWithCString(text, &m_string); }
    ~TestString() { QVValueRelease(m_string); }
    TestString(const TestString&) = delete;
    TestString& operator=(const TestString&) = delete;
    operator QVStringRef() const { return m_string; }

private:
    QVStringRef m_string = nullptr;
};
