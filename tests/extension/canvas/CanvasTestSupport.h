// What the canvas tests share: lists of numbers, the pending error's
// message and type, texts of values.
#pragma once

#include "QVAutoValue.h"
#include "QVBase.h"

#include <initializer_list>
#include <string>

// A proper list of the numbers.
QVAutoProperList NumberList(std::initializer_list<double> numbers);
// A proper list of the values (retained by the list).
QVAutoProperList ValueList(std::initializer_list<QVValueRef> values);
QVAutoString Text(const char* text);
std::string Utf8(QVStringRef string);
// The description of a value, or "" when it has none.
std::string Describe(QVValueRef value);

// The pending error, caught: its type's name is compared by the type.
struct CaughtError {
    bool pending = false;
    QVTypeInfoRef type = nullptr;
    std::string message;
};
CaughtError CatchError();
