// Helpers shared by the files of the Windows system services: strings to
// and from the wide text the Windows API takes.
#pragma once

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"

#include <string>

inline std::u16string QVWindowsWide(QVStringRef string)
{
    QVChar* units = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !QVStringConvertToUnicode(string, &units, &count))
        return std::u16string();
    std::u16string text(units, count);
    QVMemoryDeallocate(units);
    return text;
}

inline bool QVWindowsFromWide(const std::u16string& text, QVStringRef& r_string)
{
    return QVStringCreateWithChars(text.data(), static_cast<uint32_t>(text.size()), &r_string);
}
