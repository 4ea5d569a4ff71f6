// PNG files: the loader (format id 2) and the writers, over libpng with
// callbacks on the engine's byte streams.
#pragma once

#include "QVImageLoader.h"

// A new loader over the stream, or null when memory runs out.
QVImageLoader* QVPNGImageLoaderCreate(QVByteStream* stream);

// Writes the bitmap: as a palette file when it has at most 256 colours and
// no partial alpha, else 8-bit RGB (with alpha when it has transparency).
// The options, when given, may ask for a density to be written. r_written
// is the number of bytes passed to the stream; a failed export leaves what
// was written.
bool QVImageExportPNG(const QVImageBitmap* bitmap, const QVImageMetadata* options,
    QVByteStream* stream, uint32_t& r_written);
bool QVImageExportIndexedPNG(const QVImageIndexedBitmap* indexed, const QVImageMetadata* options,
    QVByteStream* stream, uint32_t& r_written);
