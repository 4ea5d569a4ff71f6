// What the stack-file sources share: the header reader that gives its error
// text back, the header writer, the checks before a save, and the result test.
#pragma once

#include "QVByteStream.h"

#include "QVBase.h"

#include <stdint.h>

#include <string>

class QVStack;

// QVStackFileReadHeader, with the error text given back instead of stored;
// a read failure answers 2 with no text.
QVStreamStatus QVStackFileReadHeaderWithError(
    QVByteStream* stream, uint32_t& r_version, const char*& r_error);
// The header for the version, the character-set byte 0, the byte 2 and an
// empty string.
QVStreamStatus QVStackFileWriteHeader(QVByteStream* stream, uint32_t version);
// Refuses the installer's own stack, a stack without a path, and a folder or
// read-only file (storing the message in the result); else the target path
// (a new reference).
bool QVStackFileCheckSaveTarget(
    QVStack* stack, QVStringRef path, const char* no_permission, QVStringRef& r_target);
bool QVStackFileResultIsEmpty();
// Reads exactly length bytes, growing the buffer only as bytes arrive, so
// that a length no data backs never allocates it; false on a short read.
bool QVStackFileReadExactly(QVByteStream* stream, uint32_t length, std::string& r_bytes);
