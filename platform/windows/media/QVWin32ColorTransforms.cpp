// The Windows screen's colour transforms over the system's colour
// management.

#include "QVWin32ColorTransforms.h"

#include "QVWin32Screen.h"

#include "QVImageBitmap.h"
#include "QVImageLoader.h"
#include "QVMemory.h"

#include <icm.h>

#include <cmath>
#include <cstring>

namespace {

constexpr DWORD kCmykSignature = 0x434D594B;

// Opens the system's standard RGB profile at first need and keeps it in the caller's variable for
// later transforms. After a failure the variable stays null, so the next call tries again.
HPROFILE OpenDisplayProfile(void*& x_profile)
{
    if (x_profile == nullptr) {
        static char name[] = SRGB_PROFILE_NAME;
        PROFILE profile = { PROFILE_FILENAME, name, DWORD(sizeof name) };
        x_profile = OpenColorProfileA(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    }
    return x_profile;
}

LONG Fixed230(float value)
{
    // Fixed point with 30 fraction bits: 1.0 becomes 1073741824 and 0.5 becomes 536870912. The
    // value must lie strictly between -2 and 2, since 2.0 would give 2^31 and overflow a LONG.
    return LONG(double(value) * double(1 << 30));
}

} // namespace

bool QVWin32ColorMatrixFromChromaticities(const float white[2], const float red[2],
    const float green[2], const float blue[2], float r_white[3], float r_matrix[3][3])
{
    const float* primaries[3] = { red, green, blue };
    float p[3][3];
    for (int column = 0; column < 3; column++) {
        p[0][column] = primaries[column][0];
        p[1][column] = primaries[column][1];
        // x, y and z of a chromaticity add up to 1, so z is derived: red at (0.64, 0.33) gets
        // 0.03. Each primary fills one column.
        p[2][column] = 1.0f - primaries[column][0] - primaries[column][1];
    }
    float cofactor[3][3];
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++) {
            // Taking the next two rows and columns in a circle gives each cofactor its sign
            // already, so no alternating factor is needed. For row 0, column 1 this is p[1][2] *
            // p[2][0] - p[1][0] * p[2][2].
            int r1 = (row + 1) % 3, r2 = (row + 2) % 3, c1 = (column + 1) % 3, c2 = (column + 2) % 3;
            cofactor[row][column] = p[r1][c1] * p[r2][c2] - p[r1][c2] * p[r2][c1];
        }
    float determinant = p[0][0] * cofactor[0][0] + p[0][1] * cofactor[0][1] + p[0][2] * cofactor[0][2];
    if (determinant == 0.0f || white[1] == 0.0f) return false;
    // The white point scaled to Y = 1: (0.3127, 0.3290) becomes about (0.9505, 1, 1.0891).
    float w[3] = { white[0] / white[1], 1.0f, (1.0f - white[0] - white[1]) / white[1] };
    // S = P^-1 W: the inverse is the transposed cofactors over the determinant.
    float scale[3];
    for (int row = 0; row < 3; row++)
        scale[row] = (cofactor[0][row] * w[0] + cofactor[1][row] * w[1] + cofactor[2][row] * w[2])
            / determinant;
    for (int row = 0; row < 3; row++) {
        r_white[row] = w[row];
        // Scaling each primary's column this way makes the three columns add up to the white
        // point, so RGB (1, 1, 1) maps exactly to white, apart from rounding.
        for (int column = 0; column < 3; column++) r_matrix[row][column] = p[row][column] * scale[column];
    }
    return true;
}

// The nine numbers are x and y of white, red, green and blue, in that order, and then the gamma.
// The structure is written only after all checks have passed, so a refusal leaves it untouched.
bool QVWin32CalibratedColorSpace(const double calibrated[9], LOGCOLORSPACEA& r_space)
{
    float chromaticities[8];
    for (int index = 0; index < 8; index++) chromaticities[index] = float(calibrated[index]);
    double gamma = calibrated[8];
    float white[3], matrix[3][3];
    // Written as a negation so that a NaN gamma is refused too. The upper bound keeps 256 / gamma
    // within the 16 bits it is cut to below; a gamma of 1/256 would give 65536 and is refused.
    if (!(gamma > 0.0) || !std::isfinite(256.0 / gamma) || 256.0 / gamma >= 65536.0
        || !QVWin32ColorMatrixFromChromaticities(&chromaticities[0], &chromaticities[2],
            &chromaticities[4], &chromaticities[6], white, matrix))
        return false;
    // Fixed230 can only hold magnitudes below 2. Nearly collinear primaries pass the test for a
    // zero determinant but can give huge or infinite entries, which stop here.
    for (const auto& row : matrix)
        for (float value : row)
            if (!std::isfinite(value) || std::fabs(value) >= 2.0f) return false;
    std::memset(&r_space, 0, sizeof r_space);
    r_space.lcsSignature = LCS_SIGNATURE;
    r_space.lcsVersion = 0x400;
    r_space.lcsSize = sizeof(LOGCOLORSPACEA);
    r_space.lcsCSType = LCS_CALIBRATED_RGB;
    r_space.lcsIntent = LCS_GM_GRAPHICS;
    CIEXYZ* ends[3] = { &r_space.lcsEndpoints.ciexyzRed, &r_space.lcsEndpoints.ciexyzGreen,
        &r_space.lcsEndpoints.ciexyzBlue };
    for (int column = 0; column < 3; column++)
        *ends[column] = { Fixed230(matrix[0][column]), Fixed230(matrix[1][column]),
            Fixed230(matrix[2][column]) };
    // The field takes the reciprocal of the gamma in 16.16 fixed point, with 8 fraction bits kept:
    // 0.45455 gives 563.19, cut to 563, times 256 is 144128, or about 2.2.
    DWORD fixed_gamma = DWORD(uint16_t(256.0 / gamma)) * 256;
    r_space.lcsGammaRed = r_space.lcsGammaGreen = r_space.lcsGammaBlue = fixed_gamma;
    return true;
}

void QVWin32CloseDisplayProfile(void*& x_profile)
{
    if (x_profile != nullptr) CloseColorProfile(x_profile);
    // Clearing the variable makes a second call harmless and lets OpenDisplayProfile open the
    // profile again.
    x_profile = nullptr;
}

// Null means failure. The standard RGB space also gets a handle, one without a system transform,
// so callers can tell "no conversion needed" from "failed". The handle goes back through
// FreeColorTransform.
void* QVWin32Screen::CreateColorTransform(const void* color_space)
{
    const auto* space = static_cast<const QVImageColorSpace*>(color_space);
    if (space == nullptr) return nullptr;
    HTRANSFORM system = nullptr;
    bool cmyk = false;
    if (space->kind == kQVImageColorSpaceCalibrated) {
        LOGCOLORSPACEA logical;
        HPROFILE display = OpenDisplayProfile(m_displayProfile);
        if (display == nullptr || !QVWin32CalibratedColorSpace(space->calibrated, logical))
            return nullptr;
        system = CreateColorTransformA(&logical, display, nullptr, 0);
        if (system == nullptr) return nullptr;
    } else if (space->kind == kQVImageColorSpaceEmbedded) {
        HPROFILE display = OpenDisplayProfile(m_displayProfile);
        if (display == nullptr || space->profile == nullptr) return nullptr;
        PROFILE bytes = { PROFILE_MEMBUFFER, const_cast<void*>(space->profile), space->profile_size };
        HPROFILE source = OpenColorProfileA(&bytes, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
        if (source == nullptr) return nullptr;
        PROFILEHEADER header;
        if (!GetColorProfileHeader(source, &header)) {
            CloseColorProfile(source);
            return nullptr;
        }
        cmyk = header.phDataColorSpace == kCmykSignature;
        // The order is the direction of the conversion: from the image's profile to the display's.
        HPROFILE profiles[2] = { source, display };
        DWORD intent = INTENT_RELATIVE_COLORIMETRIC;
        system = CreateMultiProfileTransform(profiles, 2, &intent, 1, 0, INDEX_DONT_CARE);
        // The finished transform no longer needs the source profile. The display profile stays
        // open, because the screen shares it among its transforms.
        CloseColorProfile(source);
        if (system == nullptr) return nullptr;
    }
    QVColorTransform* transform = nullptr;
    if (!QVMemoryAllocate(sizeof(QVColorTransform), reinterpret_cast<void**>(&transform))) {
        if (system != nullptr) DeleteColorTransform(system);
        return nullptr;
    }
    transform->transform = system;
    transform->cmyk = cmyk ? 1 : 0;
    return transform;
}

void QVWin32Screen::FreeColorTransform(void* handle)
{
    auto* transform = static_cast<QVColorTransform*>(handle);
    if (transform == nullptr) return;
    if (transform->transform != nullptr) DeleteColorTransform(transform->transform);
    QVMemoryDeallocate(transform);
}

bool QVWin32Screen::TransformImageColors(void* handle, QVImageBitmap* bitmap)
{
    auto* transform = static_cast<QVColorTransform*>(handle);
    // A handle for the standard RGB space ends here with false and the pixels unchanged.
    if (transform == nullptr || transform->transform == nullptr || bitmap == nullptr) return false;
    // The conversion runs in place, which works because the CMYK and the RGB layout both take four
    // bytes a pixel, so the stride is the same on both sides.
    return TranslateBitmapBits(transform->transform, bitmap->pixels,
               transform->cmyk != 0 ? BM_KYMCQUADS : BM_xRGBQUADS, bitmap->width, bitmap->height,
               bitmap->stride, bitmap->pixels, BM_xRGBQUADS, bitmap->stride, nullptr, 0)
        != FALSE;
}
