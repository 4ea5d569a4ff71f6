// The reps that hold a private copy of their source: encoded file bytes
// (GIF, PNG, JPEG or any format the loaders read), a compiled drawing, and
// the engine's own compressed record, and a file path or URL. Each reads
// its header on the first question about its size and decodes its frames
// on the first lock; decoded frames of all reps count against one budget
// (QVImageCacheGetLimit), the least recently used giving theirs up first.
#pragma once

#include "QVImageCompression.h"
#include "QVImageRep.h"

#include "QVColor.h"
#include "QVValue.h"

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
// How a caller's 32-bit pixel value, read as an integer, holds its
// channels: ARGB has alpha in the high byte, RGBA red; any other format
// decodes every channel as 0.
enum : uint32_t {
    kQVImagePixelFormatARGB = 0,
    kQVImagePixelFormatABGR = 1,
    kQVImagePixelFormatRGBA = 2,
    kQVImagePixelFormatBGRA = 3,
};
struct QVPixelChannels {
    uint8_t alpha;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
QVPixelChannels QVPixelDecode(uint32_t pixel, uint32_t format);
// Each channel times 257; alpha is dropped.
QVColor QVColorFromPixel(uint32_t pixel, uint32_t format);
// A rep of the data's width x height pixels (the data is held, not
// copied); pixels past the data's end are 0x01000000, bytes past the last
// pixel are ignored. False for an empty size or one over the decode limit.
bool QVImageRepCreateWithPixels(QVDataRef data, uint32_t width, uint32_t height, uint32_t format,
    bool premultiplied, QVImageRep*& r_rep);
// Drawing bytes start with "TWD"; anything else is taken as encoded bytes.
bool QVImageRepCreateWithData(const void* bytes, uint32_t size, QVImageRep*& r_rep);

// The bytes an encoded or drawing rep holds (lent); false for other reps.
bool QVImageRepGetBytes(QVImageRep* rep, const uint8_t*& r_bytes, uint32_t& r_size);
// The record a compressed rep holds (lent); null for other reps.
const QVImageCompressedData* QVImageRepGetCompressedData(QVImageRep* rep);

// A rep over a path or URL found under 'key' by QVImageRepCacheFind.
bool QVImageRepCreateReferenced(QVStringRef path, QVStringRef key, QVImageRep*& r_rep);
// The cached rep whose key is the path exactly (a new reference), else a
// new referenced rep of the path.
bool QVImageRepCreateWithPath(QVStringRef path, QVImageRep*& r_rep);
// The newest rep whose search key equals the name exactly (lent); null.
QVImageRep* QVImageRepCacheFind(QVStringRef name);
// Every unlocked rep gives its decoded frames up.
void QVImageRepCacheFlushAll();

// Fetches a URL's contents as data for the referenced reps (installed by
// the runtime, which owns the URL getter); false when the fetch fails.
extern bool (*g_imageUrlFetcher)(QVStringRef url, QVDataRef& r_data);

// Begins with "http://", "https://" or "ftp://", in any case.
bool QVImagePathIsUrl(QVStringRef path);
// Begins with "/" or has ":" as its second character.
bool QVImagePathIsAbsolute(QVStringRef path);
// Ends with "/", or is two characters ending in ":".
bool QVImagePathIsFolder(QVStringRef path);
// The folder and the relative path with exactly one separator between.
bool QVImagePathJoin(QVStringRef folder, QVStringRef path, QVStringRef& r_joined);

// The source's frames resampled to width x height and flipped as asked
// (both flips turn the picture by 180 degrees).
bool QVImageRepCreateResampled(uint32_t width, uint32_t height, bool flip_h, bool flip_v,
    QVImageRep* source, QVImageRep*& r_rep);
// Whether the rep is the resampled rep of exactly these arguments.
bool QVImageRepMatchesResampled(
    QVImageRep* rep, uint32_t width, uint32_t height, bool flip_h, bool flip_v, QVImageRep* source);
