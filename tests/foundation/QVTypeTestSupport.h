// Helpers for the tests of type information, foreign values, records,
// handlers and the bridges: names and strings from C strings, descriptions
// and error messages as text, and a holder that releases what it holds.
#pragma once

#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace typetest {

// Owns one reference and releases it when it goes out of scope.
template<typename T> class Held {
public:
    Held() = default;
    explicit Held(T value)
        : m_value(value)
    {
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Held(Held&& other)
        : m_value(std::exchange(other.m_value, nullptr))
    {
    }
    Held& operator=(Held&& other)
    {
        if (this != &other) {
            QVValueRelease(m_value);
            m_value = std::exchange(other.m_value, nullptr);
        }
        return *this;
    }
    ~Held() { QVValueRelease(m_value); }

    T get() const { return m_value; }
    operator T() const { return m_value; }
    // For out-parameters: releases what is held and hands out the slot.
    T* out()
    {
        QVValueRelease(m_value);
        m_value = nullptr;
        return &m_value;
    }

private:
    T m_value { nullptr };
};

inline Held<QVNameRef> Name(const char* text)
{
    Held<QVStringRef> string;
    EXPECT_TRUE(QVStringCreateWithCString(text, string.out()));
    Held<QVNameRef> name;
    EXPECT_TRUE(QVNameCreate(string, name.out()));
    return name;
}

inline Held<QVStringRef> String(const char* text)
{
    Held<QVStringRef> string;
    EXPECT_TRUE(QVStringCreateWithCString(text, string.out()));
    return string;
}

inline std::string Text(QVStringRef string)
{
    std::string text;
    for (uint32_t i = 0; i < QVStringGetLength(string); ++i)
        text.push_back(char(QVStringGetCharAtIndex(string, i)));
    return text;
}

inline std::string Describe(QVValueRef value)
{
    QVStringRef description;
    if (!QVValueCopyDescription(value, &description)) return "<no description>";
    std::string text = Text(description);
    QVValueRelease(description);
    return text;
}

// The message of the pending error, which is caught; "<none>" when nothing
// is pending.
inline std::string CatchMessage()
{
    QVErrorRef error;
    if (!QVErrorCatch(&error)) return "<none>";
    std::string message = Text(QVErrorGetMessage(error));
    QVValueRelease(error);
    return message;
}

// The pending error, caught: a new reference, or null when nothing is pending.
inline Held<QVErrorRef> CatchError()
{
    Held<QVErrorRef> error;
    if (!QVErrorCatch(error.out())) return Held<QVErrorRef>();
    return error;
}

inline Held<QVTypeInfoRef> Named(const char* text)
{
    Held<QVTypeInfoRef> type;
    EXPECT_TRUE(QVNamedTypeInfoCreate(Name(text), type.out()));
    return type;
}

inline Held<QVNumberRef> Integer(int32_t value)
{
    Held<QVNumberRef> number;
    EXPECT_TRUE(QVNumberCreateWithInteger(value, number.out()));
    return number;
}

inline Held<QVNumberRef> Real(double value)
{
    Held<QVNumberRef> number;
    EXPECT_TRUE(QVNumberCreateWithReal(value, number.out()));
    return number;
}

inline Held<QVTypeInfoRef> HandlerType(
    const std::vector<QVHandlerTypeInfoParameter>& parameters, QVTypeInfoRef return_type)
{
    Held<QVTypeInfoRef> type;
    EXPECT_TRUE(QVHandlerTypeInfoCreate(
        parameters.data(), int32_t(parameters.size()), return_type, type.out()));
    return type;
}

} // namespace typetest
