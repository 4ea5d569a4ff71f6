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

// One argument of a command line, quoted so that the platform's splitter
// gives it back as one argument with its text unchanged: backslashes are
// doubled only where they come before a quote (written \") or before the
// closing quote.
inline std::u16string QVWindowsQuoteArgument(const std::u16string& argument)
{
    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (char16_t unit : argument) {
        if (unit == u'\\') {
            backslashes += 1;
            continue;
        }
        quoted.append(unit == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += unit;
    }
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}
