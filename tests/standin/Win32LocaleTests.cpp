// Tests of the stand-in's locale settings: names, designators and pictures
// from ICU's data for the locale the environment names, the Windows picture
// letters they are turned into, and the buffer-size protocol.

#include "windows.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

namespace {

// Sets LC_ALL, LC_TIME and LANG for one test and puts them back.
class EnvironmentScope {
public:
    // A null argument unsets its variable, so a locale exported by the shell that runs the tests
    // cannot leak into the expectations.
    EnvironmentScope(const char* all, const char* time, const char* lang)
    {
        Set(0, "LC_ALL", all);
        Set(1, "LC_TIME", time);
        Set(2, "LANG", lang);
    }
    // A variable that was absent before is unset again, not set to an empty string. The
    // environment belongs to the whole process, so scopes may nest but must end in reverse order.
    ~EnvironmentScope()
    {
        for (const Saved& saved : m_saved) {
            if (saved.had)
                setenv(saved.name, saved.value.c_str(), 1);
            else
                unsetenv(saved.name);
        }
    }

private:
    struct Saved {
        // Only the pointer is kept, so the name must outlive the scope; the constructor passes
        // string literals.
        const char* name { nullptr };
        bool had { false };
        std::string value;
    };
    void Set(int index, const char* name, const char* value)
    {
        Saved& saved = m_saved[index];
        saved.name = name;
        const char* old = getenv(name);
        saved.had = old != nullptr;
        // The old value is copied before the variable changes, because setenv or unsetenv may
        // invalidate the text getenv returned.
        if (saved.had) saved.value = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    Saved m_saved[3];
};

// Answers the setting as ASCII so it compares with plain literals: each UTF-16 unit from 0x80 up
// becomes one '?'. The returned length counts the terminator, so the loop stops one short of it;
// "M/d/yy" comes back as 7 and yields 6 characters.
std::string Read(LCTYPE type)
{
    WCHAR buffer[128];
    int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 128);
    if (length <= 0) return "<failed>";
    std::string text;
    for (int index = 0; index + 1 < length; index++)
        text += buffer[index] < 0x80 ? char(buffer[index]) : '?';
    return text;
}

TEST(Win32Locale, UnitedStatesPictures)
{
    // With all three variables unset, the United States settings are the fallback.
    EnvironmentScope scope(nullptr, nullptr, nullptr);
    EXPECT_EQ(Read(LOCALE_SSHORTDATE), "M/d/yy");
    EXPECT_EQ(Read(LOCALE_SLONGDATE), "dddd, MMMM d, yyyy");
    EXPECT_EQ(Read(LOCALE_STIMEFORMAT), "h:mm:ss tt");
    EXPECT_EQ(Read(LOCALE_SSHORTTIME), "h:mm tt");
    EXPECT_EQ(Read(LOCALE_S1159), "AM");
    EXPECT_EQ(Read(LOCALE_S2359), "PM");
    // The system counts the weekdays from Monday.
    EXPECT_EQ(Read(LOCALE_SDAYNAME1), "Monday");
    EXPECT_EQ(Read(LOCALE_SDAYNAME7), "Sunday");
    EXPECT_EQ(Read(LOCALE_SABBREVDAYNAME3), "Wed");
    EXPECT_EQ(Read(LOCALE_SMONTHNAME1), "January");
    EXPECT_EQ(Read(LOCALE_SMONTHNAME12), "December");
    EXPECT_EQ(Read(LOCALE_SABBREVMONTHNAME12), "Dec");
}

TEST(Win32Locale, TheFirstVariableSetChoosesTheLocale)
{
    {
        EnvironmentScope scope("de_DE.UTF-8", "en_US", "fr_FR");
        EXPECT_EQ(Read(LOCALE_SSHORTDATE), "dd.MM.yy");
        EXPECT_EQ(Read(LOCALE_SLONGDATE), "dddd, d. MMMM yyyy");
        EXPECT_EQ(Read(LOCALE_STIMEFORMAT), "HH:mm:ss");
        // The month constants are consecutive, so January's plus 2 is March; the umlaut in "März"
        // is one unit and reads as a single '?'.
        EXPECT_EQ(Read(LOCALE_SMONTHNAME1 + 2), "M?rz");
        EXPECT_EQ(Read(LOCALE_SDAYNAME7), "Sonntag");
    }
    {
        EnvironmentScope scope(nullptr, "de_DE", "en_US");
        // LC_TIME wins over LANG here; en_US would have given "Monday".
        EXPECT_EQ(Read(LOCALE_SDAYNAME1), "Montag");
    }
    {
        EnvironmentScope scope(nullptr, nullptr, "de_DE");
        EXPECT_EQ(Read(LOCALE_SDAYNAME1), "Montag");
    }
    {
        // The C locale reads as the United States.
        EnvironmentScope scope("C", nullptr, "de_DE");
        // "C" still counts as set, so the search ends at LC_ALL and the German LANG is not
        // reached.
        EXPECT_EQ(Read(LOCALE_SDAYNAME1), "Monday");
    }
}

TEST(Win32Locale, SizesAndUnknownTypes)
{
    EnvironmentScope scope("en_US", nullptr, nullptr);
    // "M/d/yy" and its terminator.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0), 7);
    WCHAR small[4];
    // Four units cannot hold the seven needed, and the call fails instead of truncating.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, small, 4), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    WCHAR buffer[16];
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
    // 0x0409 is the identifier of United States English, yet it is refused even though the
    // environment names that same locale.
    EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SSHORTDATE, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_FLAGS));
}

} // namespace
