// Colour transforms of image colours into the display's profile: a
// calibrated RGB space (white point, primaries and gamma), an embedded ICC
// profile, or the standard RGB space (which needs no conversion and makes
// no system transform).
#pragma once

#include <stdint.h>

struct QVImageColorSpace;
struct tagLOGCOLORSPACEA;

// What the screen hands out: the system transform (or none) and whether
// the source profile describes CMYK pixels.
struct QVColorTransform {
    void* transform;
    uint8_t cmyk;
};

// The white point's XYZ (Y = 1) and the 3 x 3 matrix (rows X, Y, Z;
// columns red, green, blue) from linear RGB to CIE XYZ; false when the
// primaries are collinear or the white point's y is 0.
bool QVWin32ColorMatrixFromChromaticities(const float white[2], const float red[2],
    const float green[2], const float blue[2], float r_white[3], float r_matrix[3][3]);
// Fills the logical colour space of a calibrated description; false for a
// white point or primaries without a matrix, or a gamma that is not above 0.
bool QVWin32CalibratedColorSpace(const double calibrated[9], tagLOGCOLORSPACEA& r_space);
// Closes the display profile the screen opened (null: nothing).
void QVWin32CloseDisplayProfile(void*& x_profile);
