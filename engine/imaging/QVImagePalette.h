// Reducing 32-bit bitmaps to palettes of at most 256 colours: the web-safe
// cube, an optimal palette by median cut, a palette given as text; the
// nearest-colour search and the remapping of pixels onto a palette, with
// serpentine error diffusion and a transparent index.
//
// Operations answer true on success and leave nothing behind on failure
// (the foundation's out-of-memory error pending where memory ran out).
#pragma once

#include "QVImageBitmap.h"

#include "QVString.h"

#include <stdint.h>

enum : uint32_t {
    kQVImagePaletteNone = 0, // no reduction: the caller's case
    kQVImagePaletteWebSafe = 1,
    kQVImagePaletteOptimal = 2,
    kQVImagePaletteCustom = 3,
};

constexpr uint32_t kQVImageWebSafeCount = 216;

struct QVImagePaletteSettings {
    uint32_t kind;
    QVImagePaletteColor* custom; // the caller's, for the custom kind
    uint32_t color_count; // asked for, or the number of custom entries
};

// Flattens a copy of the bitmap (keeping fully transparent pixels as a
// transparent index when keep_transparency), chooses the palette by the
// settings and remaps the copy onto it.
bool QVImageReduceToPalette(const QVImageBitmap* bitmap, const QVImagePaletteSettings& settings,
    bool dither, bool keep_transparency, QVImageIndexedBitmap*& r_indexed);
// Maps every pixel onto the first count entries; with use_transparent, fully
// transparent pixels take a transparent index appended to the palette.
bool QVImageRemapToPalette(const QVImageBitmap* bitmap, const QVImagePaletteColor* palette,
    uint32_t count, bool dither, bool use_transparent, QVImageIndexedBitmap*& r_indexed);
// The index of the nearest entry by squared distance, the first of equals;
// 0 for an empty palette.
uint32_t QVImageFindNearestColor(
    uint32_t pixel, const QVImagePaletteColor* palette, uint32_t count);
// The 216-entry cube, white first and black last. A null palette is
// allocated (QVMemoryDeleteArray frees it); the count becomes 216.
bool QVImagePaletteWebSafe(uint32_t& x_count, QVImagePaletteColor*& x_palette);
// count entries chosen for the bitmap's opaque pixels; a null palette is
// allocated. Entries beyond the colours found are black.
bool QVImagePaletteOptimal(
    const QVImageBitmap* bitmap, uint32_t count, QVImagePaletteColor*& x_palette);
// One colour a line (as colours parse anywhere); the palette is allocated.
// Fails for the empty text and for any line that is no colour.
bool QVImagePaletteFromText(QVStringRef text, uint32_t& r_count, QVImagePaletteColor*& r_palette);

// The bitmap's exact palette when it has one, else the first 255 entries of
// the screen's built-in palette, mapped with or without dithering, fully
// transparent pixels taking a transparent entry.
bool QVImageBitmapToIndexed(
    const QVImageBitmap* bitmap, bool dither, QVImageIndexedBitmap*& r_indexed);
