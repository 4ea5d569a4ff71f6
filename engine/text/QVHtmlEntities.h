// The named character references the HTML writer writes and the reader
// reads.
#pragma once

#include "QVBase.h"

#include <stddef.h>
#include <stdint.h>

struct QVHtmlNamedChar {
    QVCodepoint codepoint;
    const char* name;
};

// The names of the code points 160 to 255.
extern const char* const kQVHtmlLatin1Names[96];

// The name of a code point from 160 (null for none); "quot", "amp", "lt"
// and "gt" are never answered.
const char* QVHtmlEntityName(QVCodepoint codepoint);
// The code point of a name, matched with case (0 for none).
QVCodepoint QVHtmlEntityCodepoint(const char* name, size_t length);
