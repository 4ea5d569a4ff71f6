// Helpers shared by the files of the Windows system services: strings to
// and from the wide text the Windows API takes.
#pragma once

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <string.h>
#include <string>
#include <string_view>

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

// The UTF-16 units of a string with a terminating zero, for the calls that
// take a wide path: a path of usual length stays in the object's own buffer,
// with no allocation.
class QVWindowsWideText {
public:
    explicit QVWindowsWideText(QVStringRef string)
    {
        uint32_t length = string != nullptr ? QVStringGetLength(string) : 0;
        if (length >= kInlineUnits) {
            m_spill.resize(length + 1);
            m_units = m_spill.data();
        }
        m_length = length != 0 ? QVStringGetChars(string, 0, length, m_units) : 0;
        m_units[m_length] = 0;
    }
    QVWindowsWideText(const QVWindowsWideText&) = delete;
    QVWindowsWideText& operator=(const QVWindowsWideText&) = delete;

    char16_t* data() { return m_units; }
    const char16_t* c_str() const { return m_units; }
    uint32_t size() const { return m_length; }
    std::u16string_view view() const { return std::u16string_view(m_units, m_length); }

private:
    static constexpr uint32_t kInlineUnits = 512;
    char16_t m_inline[kInlineUnits];
    std::u16string m_spill;
    char16_t* m_units = m_inline;
    uint32_t m_length = 0;
};

// The string with every "from" unit made "to": the string itself when it
// has none, and native text stays native.
inline bool QVWindowsReplaceSeparator(
    QVStringRef string, char16_t from, char16_t to, QVStringRef& r_string)
{
    if (string == nullptr) string = kQVEmptyString;
    uint32_t found = 0;
    if (!QVStringFirstIndexOfChar(string, from, 0, kQVStringCompareExact, &found))
        return QVStringCopy(string, &r_string);
    QVStringRef copy = nullptr;
    if (!QVStringMutableCopy(string, &copy)) return false;
    if (QVStringFindAndReplaceChar(copy, from, to, kQVStringCompareExact))
        return QVStringCopyAndRelease(copy, &r_string);
    QVValueRelease(copy);
    return false;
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
