// What the kit's canvas and regions share of Cairo: emitting a path and
// rasterising coverage.
#pragma once

#include "KitRaster.h"

#include <cairo.h>

namespace kit {

// Emits the path into Cairo's current path, mapping each point through the
// matrix; conics become quadratic pieces within tolerance (in the emitted
// space), quadratics become cubics.
void CairoEmitPath(cairo_t* cr, const Path& path, const Matrix& matrix, float tolerance);

// The path's fill coverage over bounds (device pixels), one byte a pixel.
bool CairoRasterizeFill(const Path& path, const IRect& bounds, bool antialias, Mask& r_mask);

} // namespace kit
