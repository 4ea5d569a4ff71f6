// A compiled script with calls of its handlers by name, for the tests of
// handlers, variables and handler calls.
#pragma once

#include "QVExecContext.h"
#include "QVScriptHandlerList.h"

#include "QVBase.h"

#include <string>
#include <vector>

class TestScript {
public:
    TestScript() = default;
    ~TestScript() = default;
    TestScript(const TestScript&) = delete;
    TestScript& operator=(const TestScript&) = delete;

    // Compiles the text (errors cleared first).
    bool Compile(const char* text);
    QVScriptHandlerList& GetList() { return m_list; }

    // Calls the handler with text arguments from a context outside any
    // handler. The status is left in r_status; the answer is the text of
    // "the result" afterwards.
    std::string Call(const char* name, const std::vector<const char*>& arguments, bool is_function,
        QVExecStatus* r_status = nullptr);
    // Runs do-text in a context of this script without a handler.
    QVExecStatus Do(const char* text, uint16_t line = 1, uint16_t column = 1);

private:
    QVScriptHandlerList m_list;
};

// The text of "the result", or of a global.
std::string ResultText();
std::string GlobalText(const char* name);
// The text of a value, converted with a default context.
std::string ValueText(QVValueRef value);
