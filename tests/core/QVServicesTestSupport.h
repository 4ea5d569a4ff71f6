// Helpers for the system-services tests: strings from UTF-8 and back, and
// the result variable's text.
#pragma once

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystemServices.h"
#include "QVValue.h"

#include <string>

inline QVStringRef Utf8(const std::string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
        static_cast<uint32_t>(text.size()), kQVStringEncodingUTF8, false, &string);
    return string;
}

// The string's text, "<none>" for null.
inline std::string TextOf(QVStringRef string)
{
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr) return "<none>";
    if (!QVStringConvertToUTF8(string, &bytes, &count)) return "<bad>";
    std::string text(bytes, count);
    QVMemoryDeallocate(bytes);
    return text;
}

// Takes over a string reference and answers its text.
inline std::string TakenText(QVStringRef string)
{
    std::string text = TextOf(string);
    if (string != nullptr) QVValueRelease(string);
    return text;
}

// The result's text as a string, "<empty>" when it is cleared.
inline std::string ResultString()
{
    QVValueRef result = QVServicesPeekResult();
    return result == nullptr ? "<empty>" : TextOf(static_cast<QVStringRef>(result));
}
