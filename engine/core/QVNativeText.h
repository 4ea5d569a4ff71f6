// Native text: a string's characters as native (8-bit) bytes, for the code
// that parses text byte by byte or hands it to C and system interfaces.
#pragma once

#include "QVBase.h"

#include <string>

// The string's text in the native charset, one byte a character: a
// character without a native byte reads "?", a null string reads empty, and
// zero bytes are kept (std::string ends the bytes with one more, so data()
// serves as a C string up to the first of them). False, with the error
// pending and the text empty, when memory runs out.
bool QVUtilNativeText(QVStringRef string, std::string& r_text);

class QVObject;

// The object's name in one of its name forms as native text ("" when it has
// none), for the lines the engine writes to the error output.
std::string QVUtilObjectNameText(const QVObject& object, uint32_t form);
