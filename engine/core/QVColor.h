// The engine's colour record as the stack-file encodings read and write it.
#pragma once

#include <stdint.h>

struct QVColor {
    uint32_t pixel;
    uint16_t red;
    uint16_t green;
    uint16_t blue;
    uint8_t flags;
    uint8_t pad;
};
