// What both externals interfaces share: the script handler whose context
// they work in, and text between strings and the bytes a library gives and
// takes, native or UTF-8.
#pragma once

#include "QVString.h"

#include <stdint.h>

class QVExecContext;

// The innermost script handler's context, or null when none runs.
QVExecContext* QVExternalCallingContext();

// Bytes, or a C string (null gives false), to a new string; false, the
// error cleared, when they do not decode.
bool QVExternalStringFromBytes(const void* bytes, uint32_t count, bool utf8, QVStringRef& r_text);
bool QVExternalStringFromCString(const char* cstring, bool utf8, QVStringRef& r_text);

// The text in a new zero-ended buffer (malloc) with its byte count; false,
// the error cleared, when it cannot be made.
bool QVExternalBytesOf(QVStringRef text, bool utf8, char*& r_bytes, uint32_t& r_count);
