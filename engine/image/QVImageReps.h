// The reps that hold a private copy of their source: encoded file bytes
// (GIF, PNG, JPEG or any format the loaders read), a compiled drawing, and
// the engine's own compressed record. Each reads its header on the first
// question about its size and decodes its frame on the first lock.
#pragma once

#include "QVImageCompression.h"
#include "QVImageRep.h"

#include <stdint.h>

// The stored compression code of a loader format id: GIF, PNG, JPEG and
// drawings have one; false for the others.
bool QVImageRepGetDataCompressionForFormat(uint32_t format, uint32_t& r_compression);

// Each creator copies its input and hands out the rep with one reference.
bool QVImageRepCreateWithEncodedData(const void* bytes, uint32_t size, QVImageRep*& r_rep);
bool QVImageRepCreateWithDrawingData(const void* bytes, uint32_t size, QVImageRep*& r_rep);
// 'decoded', when given, is the record already decoded: the rep takes it as
// its frame (and destroys it, whatever the result).
bool QVImageRepCreateWithCompressedData(
    const QVImageCompressedData* record, QVImageRep*& r_rep, QVImageBitmap* decoded = nullptr);
// Drawing bytes start with "TWD"; anything else is taken as encoded bytes.
bool QVImageRepCreateWithData(const void* bytes, uint32_t size, QVImageRep*& r_rep);

// The bytes an encoded or drawing rep holds (lent); false for other reps.
bool QVImageRepGetBytes(QVImageRep* rep, const uint8_t*& r_bytes, uint32_t& r_size);
// The record a compressed rep holds (lent); null for other reps.
const QVImageCompressedData* QVImageRepGetCompressedData(QVImageRep* rep);
