// Colour transforms into the display's profile: the matrix from
// chromaticities, the logical colour space of a calibrated description,
// and what each kind of description does to pixels.

#include "QVWin32ColorTransforms.h"
#include "QVWin32Screen.h"

#include "QVImageBitmap.h"
#include "QVImageLoader.h"

#include <icm.h>
#include <lcms2.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Checks how a described colour space becomes a transform to the display's profile, first in the
// arithmetic and then on real pixels. The two helpers are tested directly: one derives an XYZ
// matrix from chromaticities, the other fills a logical colour space. The pixel test sends small
// bitmaps through a screen with Convert, which creates, applies and frees a transform, and
// compares the result channel by channel within a tolerance.
const double kSrgb[9] = { 0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.45455 };

TEST(Win32ColorTransforms, StandardPrimariesGiveTheStandardMatrix)
{
    const float white[2] = { 0.3127f, 0.3290f }, red[2] = { 0.64f, 0.33f },
                green[2] = { 0.30f, 0.60f }, blue[2] = { 0.15f, 0.06f };
    float w[3], m[3][3];
    ASSERT_TRUE(QVWin32ColorMatrixFromChromaticities(white, red, green, blue, w, m));
    // The middle row gives luminance, and white has a luminance of 1, so its three entries must
    // add up to 1.
    EXPECT_NEAR(m[1][0] + m[1][1] + m[1][2], 1.0f, 1e-5);
    EXPECT_NEAR(m[0][0], 0.4124f, 5e-4);
    EXPECT_NEAR(m[1][0], 0.2126f, 5e-4);
    EXPECT_NEAR(m[2][0], 0.0193f, 5e-4);
    EXPECT_NEAR(m[2][2], 0.9505f, 5e-4);
    // White's X is x / y: 0.3127 / 0.3290 is 0.9505.
    EXPECT_NEAR(w[0], 0.9505f, 5e-4);
    // Collinear primaries, and a white point of y 0, have no matrix.
    const float on_line[3][2] = { { 0.125f, 0.125f }, { 0.25f, 0.25f }, { 0.5f, 0.5f } };
    EXPECT_FALSE(QVWin32ColorMatrixFromChromaticities(white, on_line[0], on_line[1], on_line[2], w, m));
    const float dark[2] = { 0.3f, 0.0f };
    // Going from chromaticity to XYZ divides by y, so a y of 0 must be refused.
    EXPECT_FALSE(QVWin32ColorMatrixFromChromaticities(dark, red, green, blue, w, m));
}

TEST(Win32ColorTransforms, ACalibratedSpaceCarriesItsEndpointsAndGamma)
{
    LOGCOLORSPACEA space;
    ASSERT_TRUE(QVWin32CalibratedColorSpace(kSrgb, space));
    EXPECT_EQ(space.lcsSignature, 0x50534F43u);
    EXPECT_EQ(space.lcsVersion, 0x400u);
    EXPECT_EQ(space.lcsSize, 328u);
    EXPECT_EQ(space.lcsIntent, 2);
    EXPECT_EQ(space.lcsGammaRed, 144128u); // 256 / 0.45455 is 563, times 256
    EXPECT_EQ(space.lcsGammaBlue, 144128u);
    // Endpoints are fixed point with 30 fraction bits, so dividing by 2^30 gives the red X of the
    // matrix test.
    EXPECT_NEAR(space.lcsEndpoints.ciexyzRed.ciexyzX / double(1 << 30), 0.4124, 5e-4);
    double no_gamma[9] = { 0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.0 };
    EXPECT_FALSE(QVWin32CalibratedColorSpace(no_gamma, space));
}

// The pixels come by value and are converted in place, so the caller's stay as they were for
// comparison. r_made and r_converted tell a transform that could not be made from one that changes
// nothing.
std::vector<uint32_t> Convert(QVWin32Screen& screen, const QVImageColorSpace& space,
    std::vector<uint32_t> pixels, bool& r_converted, bool& r_made)
{
    void* transform = screen.CreateColorTransform(&space);
    r_made = transform != nullptr;
    QVImageBitmap bitmap = { uint32_t(pixels.size()), 1, uint32_t(pixels.size() * 4),
        pixels.data(), false, false };
    r_converted = r_made && screen.TransformImageColors(transform, &bitmap);
    screen.FreeColorTransform(transform);
    return pixels;
}

int Channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

TEST(Win32ColorTransforms, EachKindOfDescriptionConvertsAsItSays)
{
    QVWin32Screen screen;
    const std::vector<uint32_t> pixels = { 0xFF808080, 0x7FFF0000, 0xFF00FF00 };
    bool converted = false, made = false;

    // The standard space: a record, no conversion.
    QVImageColorSpace standard = {};
    standard.kind = kQVImageColorSpaceStandard;
    EXPECT_EQ(Convert(screen, standard, pixels, converted, made), pixels);
    EXPECT_TRUE(made);
    EXPECT_FALSE(converted);

    // The standard primaries and gamma described by hand: nearly nothing
    // changes, and alpha is kept.
    QVImageColorSpace calibrated = {};
    calibrated.kind = kQVImageColorSpaceCalibrated;
    std::copy(kSrgb, kSrgb + 9, calibrated.calibrated);
    auto near = Convert(screen, calibrated, pixels, converted, made);
    ASSERT_TRUE(converted);
    // The tolerance of 3 leaves room for a plain power of 1 / 0.45455, about 2.2, where the sRGB
    // curve is piecewise.
    for (size_t index = 0; index < pixels.size(); index++)
        for (int shift : { 0, 8, 16, 24 })
            EXPECT_NEAR(Channel(near[index], shift), Channel(pixels[index], shift), 3) << index;

    // Linear light (gamma 1): a middle grey is brighter on the display.
    calibrated.calibrated[8] = 1.0;
    auto linear = Convert(screen, calibrated, { 0xFF808080 }, converted, made);
    ASSERT_TRUE(converted);
    // 0x80 is 0.502 of full light, which the sRGB curve encodes as about 0.737, or 188 of 255.
    EXPECT_NEAR(Channel(linear[0], 8), 188, 3);

    // An embedded standard profile converts to nearly the same colours; a
    // damaged one makes nothing.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // With no buffer this call only gives the size, and the second call writes the bytes.
    cmsSaveProfileToMem(srgb, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(srgb, bytes.data(), &size);
    cmsCloseProfile(srgb);
    QVImageColorSpace embedded = {};
    embedded.kind = kQVImageColorSpaceEmbedded;
    embedded.profile = bytes.data();
    embedded.profile_size = uint32_t(bytes.size());
    auto same = Convert(screen, embedded, pixels, converted, made);
    ASSERT_TRUE(converted);
    for (size_t index = 0; index < pixels.size(); index++)
        for (int shift : { 0, 8, 16, 24 })
            EXPECT_NEAR(Channel(same[index], shift), Channel(pixels[index], shift), 1) << index;
    // An ICC header alone takes 128 bytes, so 60 cannot hold one. Shrinking the vector keeps its
    // storage, so embedded.profile still points at the data.
    bytes.resize(60);
    embedded.profile_size = uint32_t(bytes.size());
    Convert(screen, embedded, pixels, converted, made);
    EXPECT_FALSE(made);
}

} // namespace
