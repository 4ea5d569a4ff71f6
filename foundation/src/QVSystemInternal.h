// Internals shared by the files of the system layer: the path forms, the
// error helpers and the initialisation steps of its families.
#pragma once

#include "QVSystem.h"

#include <cstdint>

// The native form of an engine path ("/" becomes "\"), or the invalid-filename
// error for an empty path, a control character, a backslash or a reserved
// device name.
bool QVSPathToNative(QVStringRef path, QVStringRef* r_native);
// The engine form of a native path ("\" and "/" become "/", cut at a NUL).
bool QVSPathFromNative(QVStringRef native, QVStringRef* r_path);
// True when the path's last component names a reserved device.
bool QVSPathIsReserved(QVStringRef path);

// The system's message for an error code, or "Unknown error" when the code is
// 0 or has no message.
bool QVSCopySystemErrorDescription(uint32_t code, QVStringRef* r_description);

// Raise an error of the type with the template, filling "description" and
// "error_code" from a system error code (or from a C library errno value),
// plus the extra key and value pairs, ended by a null key.
bool QVSThrowSystemError(QVTypeInfoRef type, const char* message_template, uint32_t code, ...);
bool QVSThrowCError(QVTypeInfoRef type, const char* message_template, int error_number, ...);

bool QVSFileInitialize();
void QVSFileFinalize();
bool QVSStreamInitialize();
void QVSStreamFinalize();
void QVSStreamClearStandardStreams();
