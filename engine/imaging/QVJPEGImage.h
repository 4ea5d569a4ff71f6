// JPEG files: the loader (format id 3), with the file's density, embedded
// colour profile, CMYK and Exif orientation, the writer, and a reader of the
// size of a JPEG held in memory; over libjpeg with source and destination
// managers on the engine's byte streams.
#pragma once

#include "QVImageLoader.h"

// A new loader over the stream, or null when memory runs out.
QVImageLoader* QVJPEGImageLoaderCreate(QVByteStream* stream);

// Writes the bitmap's colours (alpha ignored) at the "jpegquality"; the
// options, when given, may ask for a density. r_written is the number of
// bytes passed to the stream; a failed export leaves what was written.
bool QVImageExportJPEG(const QVImageBitmap* bitmap, const QVImageMetadata* options,
    QVByteStream* stream, uint32_t& r_written);

// The decoded size of the JPEG in the block, from its header alone.
bool QVJPEGGetSizeFromMemory(
    const void* bytes, uint32_t length, uint16_t& r_width, uint16_t& r_height);

// The Exif orientation (1 to 8) an APP1 marker's data names; 0 for none.
uint32_t QVJPEGReadExifOrientation(const uint8_t* data, uint32_t length);
// Mirrors, flips and transposes the bitmap as the orientation says; a
// transpose that cannot allocate leaves the bitmap untransposed.
void QVJPEGApplyOrientation(QVImageBitmap* bitmap, uint32_t orientation);
