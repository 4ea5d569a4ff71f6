// The extensions scripts load: the list of loaded extension modules, newest
// first, the loads and unloads the statements hand over, the global property
// "loadedextensions", and the calls of the public handlers of loaded library
// modules, which scripts make as commands and functions.
#pragma once

#include "QVExecStatus.h"

#include "QVBase.h"
#include "QVScript.h"

class QVExecContext;
class QVParameter;

// Start-up: empties the list, installs the registry's operations for the
// statements and the property's getter, and registers the built-in library
// and widget modules; false when one of them cannot be registered.
bool QVExtensionInitialize();
// Shutdown: releases every loaded extension.
void QVExtensionFinalize();

// Loads come through the statements' operations (QVExtensionModules.h):
// the modules in the data, the first the main module and the others its
// support modules, whose names must begin with the main module's and ".";
// the main module is registered, and a failure is a message in "the result".
// Unloads the extension of that name (caseless): "module not loaded", or
// "module in use" while another module still depends on it.
void QVExtensionUnloadByName(QVExecContext& context, QVStringRef name);

// The folder of a loaded extension's resources: set resolved (false when
// the module has no record or the path does not resolve); got as a new
// reference, the empty string when none was given (false without a record).
bool QVExtensionSetResourcePath(QVScriptModuleRef module, QVStringRef path);
bool QVExtensionGetResourcePath(QVScriptModuleRef module, QVStringRef* r_path);

// The names of the loaded extensions, newest first.
bool QVExtensionListLoaded(QVProperListRef* r_names);

// Calls the handler of that name of the newest loaded library that exports
// one, with the message's parameters converted to the handler's types; out
// and inout parameters are written back, the result goes into "the result".
// Not handled (10) when no loaded library exports the name; 0 when the call
// failed, with its execution errors recorded.
QVExecStatus QVExtensionCallHandler(QVNameRef message, QVParameter* parameters);

// Moves the pending foundation error into the context's execution errors:
// the domain and message (863, 864), then for each level of its backtrace
// the file, line and column (865, 866, 897). Nothing when none is pending.
void QVExtensionThrowPendingError(QVExecContext& context);
