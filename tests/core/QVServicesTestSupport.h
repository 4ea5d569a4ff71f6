// Helpers for the system-services tests: strings from UTF-8 and back.
#pragma once

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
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
