// The bitmap forms the system exchanges: the version-5 device-independent
// bitmap that is offered beside PNG, GIF and JPEG data on the clipboard, the
// DIB of a drag image (a version-4 or a plain info header, by the system's
// version), and the window shape of a stack shaped by an image (an 8-bit
// alpha mask, or a region where every pixel is clear or opaque).
//
// All are pure conversions of the image layer's 32-bit bitmaps: nothing is
// kept, and every one answers false (or none) when memory runs out or the
// input cannot be read, having freed what it allocated.
#pragma once

#include "QVBase.h"

#include <windows.h>

#include <stdint.h>

struct QVImageBitmap;
class QVObject;

// The system version from which drag images keep their alpha (major x 256 +
// minor); below it they are composited over white with a key colour.
constexpr uint32_t kQVWin32VersionAlphaDragImages = 0x0501;
// The key colour of the transparent pixels of a drag image without alpha.
constexpr uint32_t kQVWin32DragImageKeyColor = 0x00010101;

constexpr uint32_t kQVWin32DIBV5HeaderSize = 124;
constexpr uint32_t kQVWin32DIBV4HeaderSize = 108;
constexpr uint32_t kQVWin32DIBInfoHeaderSize = 40;

// The bitmap as a version-5 DIB: the 124-byte header (positive height, 32
// bits, the four channel masks) and the rows bottom row first, width x 4
// bytes each, the pixels copied unchanged.
bool QVWin32BitmapToDIBV5(const QVImageBitmap& bitmap, QVDataRef& r_dib);
// The first frame of encoded image data (any format the image library
// reads) as a version-5 DIB; false when the data cannot be decoded.
bool QVWin32ImageDataToDIBV5(QVDataRef data, QVDataRef& r_dib);

// The drag-image DIB of a premultiplied bitmap for the given system version:
// from kQVWin32VersionAlphaDragImages on, a 108-byte header and the pixels as
// they are; below it, a 40-byte header and each pixel composited over white,
// clear pixels taking the key colour and opaque ones of that colour moving
// off it. Rows stay top first (the header's height is negative).
bool QVWin32BitmapToDIB(const QVImageBitmap& bitmap, uint32_t version, QVDataRef& r_dib);
// The drag-image DIB of an image control's current picture, premultiplied,
// for the running system's version; false when the image has no bitmap.
bool QVWin32ImageCopyDIB(QVObject& image, QVDataRef& r_dib);

// A window's shape. Bit 0 of the flags set: the shape is the region; clear:
// the alpha mask (height rows of stride bytes, top row first). The record
// owns its mask and region.
constexpr uint32_t kQVWindowShapeIsRegion = 1u << 0;
struct QVWindowShape {
    uint32_t width;
    uint32_t height;
    uint32_t flags;
    uint32_t stride;
    uint8_t* mask;
    HRGN region;
};

// The shape of a bitmap (straight or premultiplied: only alpha is read): a
// mask when some pixel is partly transparent, a region of the pixels that
// are not clear when every pixel is clear or opaque, and none (false, with
// r_shape null) for an opaque bitmap or a failure.
bool QVWin32BitmapCreateWindowShape(const QVImageBitmap& bitmap, QVWindowShape*& r_shape);
// The shape of an image control's picture at the size in pixels.
bool QVWin32ImageCreateWindowShape(QVObject& image, uint32_t width, uint32_t height, QVWindowShape*& r_shape);
void QVWindowShapeDestroy(QVWindowShape* shape);
