// Script environments over the installed Active Scripting engines: the
// environment (an engine, its parser and the host object), the host object
// that the foreign script sees under "__KESTROVIAN_HOST__" with the native
// functions the engine defined, and the script site.
#pragma once

#include "QVScriptEnvironment.h"

// A retained environment of the language (its ProgID), or null when the
// language cannot be started.
QVScriptEnvironment* QVWin32ScriptEnvironmentCreate(QVStringRef language);

// The host object's IDispatch, for its tests: a new object with one
// reference, and a function added to it.
struct IDispatch;
IDispatch* QVWin32ScriptHostObjectCreate();
bool QVWin32ScriptHostObjectDefine(IDispatch* host, const char* name, QVScriptFunction callback);
