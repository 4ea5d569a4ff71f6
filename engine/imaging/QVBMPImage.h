// Windows bitmap files: the loader (format id 5) in the file form and the
// bare form (a device-independent bitmap), the writer, and the headerless
// raw exports of 32-bit pixels and packed palette indices.
#pragma once

#include "QVImageLoader.h"

// A new loader over the stream, or null when memory runs out. The file form
// begins with the 14-byte file header; the bare form with the information
// header.
QVImageLoader* QVBMPImageLoaderCreate(QVByteStream* stream, bool bare = false);
// Decodes the bare form at the stream's position; the bitmap is the caller's.
bool QVImageDecodeDIB(QVByteStream* stream, QVImageBitmap*& r_bitmap);

bool QVImageExportBMP(const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written);

// The byte orders of the raw exports, one pixel's four bytes in turn.
enum : uint32_t {
    kQVImageRawARGB = 18,
    kQVImageRawABGR = 19,
    kQVImageRawRGBA = 20,
    kQVImageRawBGRA = 21,
};
bool QVImageExportRawPixels(
    const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t format, uint32_t& r_written);
// Indices packed most significant first at 1, 2, 4 or 8 bits, rows with no
// padding; fails for a bitmap without an exact palette.
bool QVImageExportPackedIndices(
    const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written);
bool QVImageExportIndexedPackedIndices(
    const QVImageIndexedBitmap* indexed, QVByteStream* stream, uint32_t& r_written);

// Expands count values of bits (1, 2, 4 or 8) each into a byte each, from
// the last value back, so that the packed bytes may sit at the start of the
// destination. With msb_first the first value of a byte is its top bits.
void QVImageUnpackBits(
    uint8_t* destination, const uint8_t* packed, uint32_t count, uint32_t bits, bool msb_first);
