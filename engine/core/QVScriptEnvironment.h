// An environment of another installed scripting language, as the screen
// makes one for a language's name (QVScreen::CreateScriptEnvironment): the
// engine defines native functions in it, runs texts in it and calls the
// functions those texts defined. Texts and values cross as UTF-8.
#pragma once

#include "QVBase.h"

#include <stdint.h>

// A native function the foreign script calls: the arguments in the order
// the script wrote them; answers a new text (malloc'd, the environment
// frees it) or null for none.
typedef char* (*QVScriptFunction)(const char* const* arguments, uint32_t count);

struct QVScriptEnvironment {
    virtual ~QVScriptEnvironment() = default;
    virtual void Retain() = 0;
    // The last release closes the language's engine.
    virtual void Release() = 0;
    // Functions must be defined before the text that calls them runs; false
    // when memory runs out.
    virtual bool DefineFunction(const char* name, QVScriptFunction callback) = 0;
    // Runs the text; r_result becomes (a new string) the value the text left
    // in its variable "result", or the empty string.
    virtual void Run(QVStringRef script, QVStringRef& r_result) = 0;
    // Calls a function the texts defined: a new text (malloc'd) or null.
    virtual char* Call(const char* name, const char* const* arguments, uint32_t count) = 0;
    // The environment runs downloaded code from now on: the language's
    // built-ins and the defined functions only, a bounded heap and a time
    // limit on each run and call. False when the language cannot be told,
    // and then nothing may run in it.
    virtual bool RestrictToUntrustedCode() = 0;
    // The description of the last script error (a new string), or null.
    virtual QVStringRef CopyLastError() = 0;
};
