// The engine's own compressed image record, which stack files keep for
// images that hold pixels: run-length coded 32-bit words, packed indices or
// one-bit colour planes, each with an optional one-bit transparency mask.
// The same record carries whole image files and compiled drawings, stored
// unchanged; then the compression code says which.
//
// Run-length packets are a control byte c and its data: c >= 128 repeats
// one unit c - 128 times, c < 128 copies c units. A unit is a byte, or a
// 32-bit word stored most significant byte first. Encoders write at most
// 127 units a packet; decoders accept 0.
#pragma once

#include "QVImageBitmap.h"

#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    kQVImageCompressionOwn = 0,
    kQVImageCompressionGIF = 0x20000,
    kQVImageCompressionJPEG = 0x40000,
    kQVImageCompressionPNG = 0x60000,
    kQVImageCompressionDrawing = 0x400000,
};

// Colour count 0: data is the 32-bit stream (depth 32). 1 to 8: one plane a
// colour (depth 8). 9 to 16: data is the byte stream of 4-bit indices, the
// first pixel of a pair in the low nibble; 17 to 256: of 8-bit indices. The
// planes and the mask have rows of QVImageMaskRowBytes, most significant bit
// first; in the mask 1 is opaque. Every block is a foundation block owned by
// the record; the planes array has plane_count entries, at least the colour
// count's (null past those in use).
struct QVImageCompressedData {
    uint32_t compression;
    uint8_t* data;
    uint32_t size;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    QVImagePaletteColor* palette;
    uint32_t color_count;
    uint8_t* mask;
    uint32_t mask_size;
    uint8_t** planes;
    uint32_t* plane_sizes;
    uint32_t plane_count;
};

bool QVImageCompressedDataCreate(QVImageCompressedData*& r_record);
void QVImageCompressedDataDestroy(QVImageCompressedData* record);
// A deep copy: every block of the record copied into blocks of the copy.
bool QVImageCompressedDataCopy(const QVImageCompressedData* record, QVImageCompressedData*& r_copy);

bool QVImageCompress(const QVImageBitmap* bitmap, QVImageCompressedData*& r_record);
bool QVImageCompressIndexed(const QVImageIndexedBitmap* indexed, QVImageCompressedData*& r_record);
// Decodes a record of compression 0. Every size in the record is checked
// against the decode limit and what its blocks hold before anything is made.
bool QVImageDecompress(const QVImageCompressedData* record, QVImageBitmap*& r_bitmap);

// The encoders hand out a foundation block to deallocate.
bool QVImageRLE32Encode(const void* words, uint32_t length, uint8_t*& r_stream, uint32_t& r_size);
bool QVImageRLE32Decode(const uint8_t* stream, uint32_t size, void* pixels, uint32_t room);
bool QVImageRLE8Encode(const uint8_t* bytes, uint32_t length, uint8_t*& r_stream, uint32_t& r_size);
bool QVImageRLE8Decode(const uint8_t* stream, uint32_t size, uint8_t* bytes, uint32_t room);
// Rows padded with zeros to a multiple of 4 bytes before encoding.
bool QVImageRLE8EncodeRows(const uint8_t* rows, uint32_t row_length, uint32_t row_count,
    uint8_t*& r_stream, uint32_t& r_size);
bool QVImageRLE8DecodeRows(const uint8_t* stream, uint32_t size, uint32_t row_length,
    uint32_t row_count, uint8_t* bytes, uint32_t room);

// One zero-filled plane of QVImageMaskRowBytes rows a palette index of the
// range, consecutive in one block; a set bit marks that index.
bool QVImageIndexedBitmapToPlanes(const QVImageIndexedBitmap* indexed, uint32_t first_index,
    uint32_t index_count, uint8_t*& r_planes, uint32_t& r_row_length);
void QVImageBitmapFillFromPlane(
    QVImageBitmap* bitmap, const uint8_t* plane, uint32_t row_length, uint32_t pixel);
// The smallest multiple of 4 that holds a row of width bits.
uint32_t QVImageMaskRowBytes(uint32_t width);
bool QVImageBufferReallocate(void* block, size_t new_size, void*& r_block);
