// The stack-file version as scripts write it.

#include "QVStackFileVersion.h"

#include "QVString.h"

#include <stdio.h>

#include <string>

// Converts between a script's dotted version text and the single decimal number that the
// stack-file versions use: "5.5.1" gives 5000 + 500 + 10 = 5510, and 5510 formats back to "5.5.1".
bool QVStackFileVersionParse(QVStringRef text, uint32_t& r_version)
{
    // The text's ASCII form; anything else cannot be a digit or a dot.
    std::string native;
    uint32_t length = QVStringGetLength(text);
    for (uint32_t index = 0; index < length; index++) {
        QVChar character = QVStringGetCharAtIndex(text, index);
        native += character < 0x80 ? char(character) : '?';
    }
    int major = 0;
    int minor = 0;
    int patch = 0;
    int read = sscanf(native.c_str(), "%d.%d.%d", &major, &minor, &patch);
    // sscanf counts the numbers it converted, so 2 means that no patch was given and patch keeps
    // its 0.
    if (read < 2) return false;
    int64_t version = int64_t(major) * 1000 + int64_t(minor) * 100 + int64_t(patch) * 10;
    bool named = (version >= kQVStackFileVersionNamedLowest
                     && version <= kQVStackFileVersionNamedBelowNewest)
        || version == kQVStackFileVersion8100;
    // A refusal leaves r_version untouched: "8.2" gives 8200, which is above 8098 and is not 8100.
    if (!named) return false;
    r_version = uint32_t(version);
    return true;
}

bool QVStackFileVersionFormat(uint32_t version, QVStringRef& r_text)
{
    int major = int(version / 1000);
    int minor = int(version % 1000 / 100);
    int patch = int(version % 100 / 10);
    return patch != 0 ? QVStringFormat(&r_text, "%d.%d.%d", major, minor, patch)
                      : QVStringFormat(&r_text, "%d.%d", major, minor);
}
