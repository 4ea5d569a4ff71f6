// Writing bitmaps in the export formats: one entry by export code that every
// format's writer is reached through, for whole-colour and for indexed
// bitmaps.
#pragma once

#include "QVImageBitmap.h"
#include "QVImageLoader.h"

#include "QVByteStream.h"

#include <stdint.h>

// The export codes (the import and export statements' format words).
enum : uint32_t {
    kQVImageExportGIF = 4,
    kQVImageExportJPEG = 5,
    kQVImageExportNetPBM = 6,
    kQVImageExportPNG = 7,
    kQVImageExportRaw = 17,
    kQVImageExportARGB = 18,
    kQVImageExportABGR = 19,
    kQVImageExportRGBA = 20,
    kQVImageExportBGRA = 21,
    kQVImageExportPackedIndices = 26,
    kQVImageExportBMP = 27,
};

// GIF with the dither flag, JPEG and PNG with the metadata's density, raw
// 32-bit pixels in the code's byte order, packed palette indices, BMP, and
// any other code as PPM. r_written is the byte count passed to the stream.
bool QVImageExportBitmap(const QVImageBitmap* bitmap, uint32_t format, bool dither,
    const QVImageMetadata* metadata, QVByteStream* stream, uint32_t& r_written);
// GIF, PNG and packed indices of the indexed bitmap; any other code expands
// it to 32 bits and writes that without dithering.
bool QVImageExportIndexed(const QVImageIndexedBitmap* indexed, uint32_t format,
    const QVImageMetadata* metadata, QVByteStream* stream, uint32_t& r_written);
// The codes written without a header: raw pixels and packed indices.
bool QVImageExportFormatIsRaw(uint32_t format);
// The bitmap's alpha as a raw PBM mask: a bit set where a pixel's alpha is
// above 0 (opaque is black, in the PBM sense).
bool QVImageExportMask(const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written);
