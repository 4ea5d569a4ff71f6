// Helpers for the tests of the container and value commands: a function
// body compiled and called, and tables of bodies with what they give.
#pragma once

#include "QVExecContext.h"

#include <stddef.h>

#include <string>

struct ScriptOutcome {
    bool compiled;
    QVExecStatus status;
    // What the function returns (or "the result"), or the parse errors.
    std::string text;
};

// Compiles "function f" with the prelude and then the body, and calls it.
ScriptOutcome RunFunctionBody(const std::string& body, const char* prelude = "");

struct ScriptCase {
    const char* body;
    const char* expected;
};

// Each body runs normally and gives the expected text.
void ExpectResults(const ScriptCase* cases, size_t count, const char* prelude = "");
// Each body fails to compile with the code among the parse errors.
void ExpectParseErrors(const ScriptCase* cases, size_t count, const char* prelude = "");
// The body compiles, runs and fails with the code as its first execution
// error.
void ExpectExecutionError(const char* body, const char* code);
