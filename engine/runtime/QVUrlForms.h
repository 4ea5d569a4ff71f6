// Shared rules for three kinds of names: URLs that scripts read and write
// (the local file forms are the engine's, every other URL goes to the
// scripts' "getURL" and "putURL" handlers), engine paths split into folder
// and leaf, and native libraries loaded by a name that may be relative to
// the engine's folder or mapped by the dispatcher's library mapping.
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;

// True for a scheme of two or more letters, digits, "+", "-" or "." that
// starts with a letter and is followed by ":" and at least one character,
// and for a word made only of such characters.
bool QVUtilIsUrl(QVStringRef string);

// Reads a URL: "file:" text, "binfile:" data, "resfile:" (not supported
// here), or "getURL" sent to the context's object, whose handler leaves its
// value in "QVurlresult". r_value is a new reference, never null (the empty
// string when nothing was produced). Anything else puts "invalid URL: %@"
// into the result.
void QVUtilUrlGet(QVExecContext& context, QVStringRef url, QVValueRef& r_value);
// Writes a URL: the same forms, or "putURL" with the value and the URL.
void QVUtilUrlPut(QVExecContext& context, QVStringRef url, QVValueRef value);

// The variable "QVurlresult" where URL handlers leave what they fetched.
class QVVariable;
QVVariable* QVUtilUrlResultVariable();

// Splits a path at its last "/" into folder and leaf (either may be null):
// the plain rules, or the Windows rules that keep drive roots and "//server/
// share" roots whole. New references; false when a copy fails.
bool QVUtilPathSplitPlain(QVStringRef path, QVStringRef* r_folder, QVStringRef* r_leaf);
bool QVUtilPathSplitNative(QVStringRef path, QVStringRef* r_folder, QVStringRef* r_leaf);

// Native libraries. A path starting "./" is looked up in the library mapping
// and made relative to the engine folder; a leaf without "." gets ".dll".
// Failed loads answer null quietly.
QVValueRef QVUtilLibraryLoad(QVStringRef path);
QVValueRef QVUtilLibraryLoadCString(const char* name);
void QVUtilLibraryUnload(QVValueRef library);
void* QVUtilLibraryLookupSymbol(QVValueRef library, QVStringRef name);
void* QVUtilLibraryLookupSymbolCString(QVValueRef library, const char* name);
// A new UTF-8 C string of the library's native path (free it), or null.
char* QVUtilLibraryCopyPath(QVValueRef library);
// The path a library name resolves to (new reference); false when the
// services cannot resolve it.
bool QVUtilLibraryResolvePath(QVStringRef path, QVStringRef& r_path);
