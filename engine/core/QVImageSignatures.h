// The byte signatures that tell image data apart: the clipboard's image
// import and the image layer test data with them before choosing a reader.
#pragma once

#include "QVData.h"

// More than 8 bytes beginning FF D8 FF and a marker byte (C0 to FE).
bool QVImageDataIsJPEG(QVDataRef data);
// The whole 8-byte signature 89 "PNG" 0D 0A 1A 0A.
bool QVImageDataIsPNG(QVDataRef data);
// "GIF87a" or "GIF89a".
bool QVImageDataIsGIF(QVDataRef data);
// "BM".
bool QVImageDataIsBMP(QVDataRef data);
