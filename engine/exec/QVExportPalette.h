// The palette option of the export commands: the record the export
// statement fills from its palette clause before it exports an image, and
// frees after.
#pragma once

#include "QVColor.h"

#include "QVBase.h"

#include <stdint.h>

#include <memory>

class QVExecContext;

// The palette kinds a record holds.
enum QVExportPaletteKind : uint32_t {
    kQVExportPaletteDefault = 0,
    kQVExportPaletteOptimized = 2,
    kQVExportPaletteCustom = 3,
};

// The colour count an optimized palette has when the clause gives none.
constexpr uint32_t kQVExportPaletteLargestSize = 256;

struct QVExportPalette {
    uint32_t kind { kQVExportPaletteDefault };
    // An optimized palette's colour count.
    uint32_t size { 0 };
    // A custom palette's colours (16-bit red, green and blue), owned.
    std::unique_ptr<QVColor[]> colors;
    uint32_t color_count { 0 };
};

// The default palette.
void QVExportPaletteSetDefault(QVExecContext& context, QVExportPalette& r_palette);

// An optimized palette of the size, or of 256 colours without one; a size
// outside 1 to 256 throws 706 and leaves the record as it was.
void QVExportPaletteSetOptimized(
    QVExecContext& context, const uint32_t* size, QVExportPalette& r_palette);

// A custom palette: the record takes over the count colours. A count of 0
// throws 705 and leaves the record as it was.
void QVExportPaletteSetColors(QVExecContext& context, std::unique_ptr<QVColor[]> colors,
    uint32_t count, QVExportPalette& r_palette);

// A custom palette from a text of colours, one a line, each as the colour
// properties read one (a name, "#rrggbb", "r,g,b" or a palette index); an
// empty text, or a line that is no colour, throws 705.
void QVExportPaletteSetColorsFromText(
    QVExecContext& context, QVStringRef text, QVExportPalette& r_palette);

// Frees a custom palette's colours; the record is the default palette again.
void QVExportPaletteFree(QVExecContext& context, QVExportPalette& x_palette);
