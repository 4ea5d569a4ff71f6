// The stipple mask filter: a coverage mask turned into a one-pixel
// checkerboard, for paints whose style is stippled.
#pragma once

#include "QVGMask.h"

// The destination gets the source's bounds and tight rows; each byte is 255
// where the source is non-zero and row + column (from the mask's own corner)
// is odd, else 0. Only the bounds without a source image. False for a source
// that is not 8-bit alpha, an empty mask or a failed allocation; the image is
// the caller's, freed with QVGMaskFreeImage.
bool QVGStippleMask(const QVGMask& source, QVGMask& r_destination);
