// Conversions between the graphics layer's regions and rasters and GDI's
// regions, DIB sections and device contexts, and the GDI drawing helpers
// the windows, themes and printers share: clip and window regions, the
// alpha mask of shaped windows, colour and mask bitmaps of images, picture
// (metafile) playback and arcs. Everything runs on the main thread and
// keeps no state.
#pragma once

#include "QVRectangle.h"

#include "QVGraphics.h"
#include "QVGraphicsLayer.h"

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

struct QVImageBitmap;

// ---- regions ---------------------------------------------------------------

// A new GDI region covering the region's pixels, each rectangle clamped to
// 16 bits (x and y to -32768..32767, width and height to 65535).
bool QVWin32RegionFromGRegion(const QVGRegion* region, HRGN& r_region);
// A new graphics-layer region with the GDI region's rectangles.
bool QVWin32RegionToGRegion(HRGN region, QVGRegion*& r_region);
typedef bool (*QVWin32RegionCallback)(void* context, const QVRectangle& rect);
// Hands each rectangle of the region, in GDI's order, to the callback until
// it answers false; the answer is the last callback's (true for an empty
// region), false when the rectangle list cannot be had.
bool QVWin32RegionIterate(HRGN region, QVWin32RegionCallback callback, void* context);
// Makes the region (logical coordinates, mapped through the context's
// current mapping) the context's clip region. A region that cannot be
// converted leaves the context unclipped.
bool QVWin32SelectClipRegion(const QVGRegion* region, HDC context);
void QVWin32DeleteRegion(HRGN region);
bool QVWin32OffsetRegion(HRGN region, int32_t dx, int32_t dy);
// The window owns the region from then on: the caller must not delete it.
bool QVWin32SetWindowRegion(HRGN region, HWND window);

// ---- rasters ---------------------------------------------------------------

// Sets every 32-bit pixel of the rectangle (within the raster) to 0.
void QVWin32ClearRasterRect(QVGRaster& raster, const QVGIntegerRectangle& rect);
// Takes the alpha of each pixel from the 8-bit mask placed at (x, y),
// premultiplying red, green and blue by it; pixels outside the mask become
// 0. The raster is premultiplied afterwards.
void QVWin32ApplyAlphaMask(QVGRaster& raster, const QVGRaster& mask, int32_t x, int32_t y);
// The same for one row of pixels and mask bytes; the SSE2 path and the
// per-pixel formula give the same pixels.
void QVWin32ApplyAlphaMaskRow(uint32_t* pixels, const uint8_t* mask, size_t count);
void QVWin32ApplyAlphaMaskRowPlain(uint32_t* pixels, const uint8_t* mask, size_t count);

// ---- DIB sections ----------------------------------------------------------

// A top-down 32-bit section (blue, green, red, alpha in memory, so a pixel
// read as a word is 0xAARRGGBB) and a top-down 1-bit section (rows padded
// to 32 bits, colour 0 white, colour 1 black). Nothing is handed out on
// failure.
bool QVWin32CreateDIBSection(
    HDC context, uint32_t width, uint32_t height, HBITMAP& r_bitmap, void*& r_bits);
bool QVWin32CreateMaskDIBSection(
    HDC context, uint32_t width, uint32_t height, HBITMAP& r_bitmap, void*& r_bits);
// A colour section of the bitmap (made opaque over white when it has
// partial alpha) and, when it has transparency, a mask section whose bit is
// 1 where alpha is above 0; the mask is null without transparency. The
// caller deletes both.
bool QVWin32BitmapToDIBSections(
    HDC context, const QVImageBitmap& bitmap, HBITMAP& r_color, HBITMAP& r_mask);
// The same for an image's pixels, its transparency found afresh; the
// outputs are set only on success.
bool QVWin32ImageToDIBSections(HDC context, QVGImage* image, HBITMAP& r_color, HBITMAP& r_mask);

// ---- pictures and arcs -----------------------------------------------------

// The size of the placeable header before a Windows metafile, and its key.
constexpr size_t kQVWin32PlaceableHeaderSize = 22;
constexpr uint32_t kQVWin32PlaceableKey = 0x9AC6CDD7;
// The extents (0.01 mm) of a placeable metafile's box of the given units per
// inch, as it is shown at 72 points an inch on a 96-pixel screen.
int32_t QVWin32PlaceableExtent(int32_t units, int32_t units_per_inch);
// Plays a placeable Windows metafile or an enhanced metafile into the
// rectangle; other data, or data GDI refuses, draws nothing.
void QVWin32PlayPicture(HDC context, const void* data, size_t size, const QVRectangle& target);
// An arc of the ellipse in the rectangle, from the start angle to the end
// angle (degrees, counter-clockwise from the positive x axis), filled as a
// pie or stroked.
void QVWin32DrawArc(HDC context, bool filled, int32_t left, int32_t top, int32_t right,
    int32_t bottom, int32_t start_angle, int32_t end_angle);
