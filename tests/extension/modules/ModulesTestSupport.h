// What the library module tests share: values written as short texts, the
// text of a value (foreign values by what they import as), and the module of
// calls into the library (fixtures/library-calls.kasm), loaded once.
#pragma once

#include "QVBase.h"
#include "QVScript.h"

#include <string>
#include <vector>

// A value from its text: 5 (integer number), 2.5 or 7.0 (real number), "ab"
// (string), true, false, nothing, [1, "a"] (proper list), {k: 1} (array),
// data:0102 (data). A new reference.
QVValueRef ModulesTestValue(const std::string& text);

// The text of a value, in the same form.
std::string ModulesTestDescribe(QVValueRef value);

// The instance of the module of calls.
QVScriptInstanceRef ModulesTestCalls();

// Calls one handler of the module of calls with the arguments' texts: the
// text of its answer, or "error: " and the message of the error it raised.
std::string ModulesTestCall(const char* handler, const std::vector<std::string>& arguments);
