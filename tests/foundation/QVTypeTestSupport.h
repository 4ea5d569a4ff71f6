// Helpers for the tests of type information, foreign values, records,
// handlers and the bridges: names and strings from C strings, descriptions
// and error messages as text, kept in the engine's value holder.
#pragma once

#include "QVAutoValue.h"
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

inline QVAutoValue<QVNameRef> Name(const char* text)
{
    QVAutoValue<QVStringRef> string;
    EXPECT_TRUE(QVStringCreateWithCString(text, string.Out()));
    QVAutoValue<QVNameRef> name;
    EXPECT_TRUE(QVNameCreate(string, name.Out()));
    return name;
}

inline QVAutoValue<QVStringRef> String(const char* text)
{
    QVAutoValue<QVStringRef> string;
    EXPECT_TRUE(QVStringCreateWithCString(text, string.Out()));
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
inline QVAutoValue<QVErrorRef> CatchError()
{
    QVAutoValue<QVErrorRef> error;
    if (!QVErrorCatch(error.Out())) return QVAutoValue<QVErrorRef>();
    return error;
}

inline QVAutoValue<QVTypeInfoRef> Named(const char* text)
{
    QVAutoValue<QVTypeInfoRef> type;
    EXPECT_TRUE(QVNamedTypeInfoCreate(Name(text), type.Out()));
    return type;
}

inline QVAutoValue<QVNumberRef> Integer(int32_t value)
{
    QVAutoValue<QVNumberRef> number;
    EXPECT_TRUE(QVNumberCreateWithInteger(value, number.Out()));
    return number;
}

inline QVAutoValue<QVNumberRef> Real(double value)
{
    QVAutoValue<QVNumberRef> number;
    EXPECT_TRUE(QVNumberCreateWithReal(value, number.Out()));
    return number;
}

inline QVAutoValue<QVTypeInfoRef> HandlerType(
    const std::vector<QVHandlerTypeInfoParameter>& parameters, QVTypeInfoRef return_type)
{
    QVAutoValue<QVTypeInfoRef> type;
    EXPECT_TRUE(QVHandlerTypeInfoCreate(
        parameters.data(), int32_t(parameters.size()), return_type, type.Out()));
    return type;
}

} // namespace typetest
