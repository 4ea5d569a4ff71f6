// GIF files: the loader (format id 1), which composites every frame onto
// the logical screen, and the writers, over giflib with callbacks on the
// engine's byte streams.
#pragma once

#include "QVImageLoader.h"

// A new loader over the stream, or null when memory runs out.
QVImageLoader* QVGIFImageLoaderCreate(QVByteStream* stream);

// Writes the bitmap through its exact palette, else the built-in palette
// (dithered when asked). r_written is the number of bytes passed to the
// stream; a failed export leaves what was written.
bool QVImageExportGIF(
    const QVImageBitmap* bitmap, QVByteStream* stream, bool dither, uint32_t& r_written);
bool QVImageExportIndexedGIF(
    const QVImageIndexedBitmap* indexed, QVByteStream* stream, uint32_t& r_written);
