// The X window system's image files, read only: X bitmaps (format id 6,
// with their name and hot spot), X pixmaps (format id 7) and window dumps
// (format id 9, also tried for data that matched no signature, with the
// window's name).
#pragma once

#include "QVImageLoader.h"

// New loaders over the stream, or null when memory runs out.
QVImageLoader* QVXBMImageLoaderCreate(QVByteStream* stream);
QVImageLoader* QVXPMImageLoaderCreate(QVByteStream* stream);
QVImageLoader* QVXWDImageLoaderCreate(QVByteStream* stream);

// The suffixes of bitmap "#define" names.
enum : uint32_t {
    kQVXBMDefineOther = 0,
    kQVXBMDefineWidth = 1,
    kQVXBMDefineHeight = 2,
    kQVXBMDefineHotX = 3,
    kQVXBMDefineHotY = 4,
    kQVXBMDefineFormat = 5,
    kQVXBMDefineColorCount = 6,
    kQVXBMDefineCharsPerPixel = 7,
};

// "#define NAME VALUE": the name without its suffix, the suffix's code (0
// and the whole name when it has none) and the value. The name points into
// the line.
bool QVXBMParseDefine(const char* line, const char*& r_name, uint32_t& r_name_length,
    uint32_t& r_code, int32_t& r_value);
// A pixmap colour value: "#RRGGBB", a colour name, or "none" (in any case)
// for transparent (0).
bool QVXPMParseColor(const char* text, uint32_t start, uint32_t end, uint32_t& r_pixel);
