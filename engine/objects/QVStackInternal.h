// What the stack's own files share: the font table entries a stack file
// held, kept so that a save writes them again in the same order.
#pragma once

#include "QVBase.h"

#include <stdint.h>

struct QVStackLoadedFont {
    QVNameRef name;
    uint16_t style;
    uint16_t size;
    bool unicode;
};

// Copies the logical font table as it is now; false when memory runs out.
bool QVStackCopyLoadedFonts(QVStackLoadedFont*& r_fonts, uint32_t& r_count);
void QVStackFreeLoadedFonts(QVStackLoadedFont*& x_fonts, uint32_t& x_count);
