// The image control drawn through the drawing interface onto a headless
// surface, against golden pictures: at its size, scaled by 2 and by 0.5 at
// each quality, flipped, placed by each alignment, and the placeholder of
// a picture that cannot be drawn. Unscaled pictures match exactly.

#include "EngineTestSupport.h"
#include "GraphicsGolden.h"
#include "ImagingTestSupport.h"

#include "QVImage.h"
#include "QVImageRep.h"
#include "QVImageReps.h"

#include "QVGLayerInternal.h"
#include "QVGraphicsContext.h"

#include "QVString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct Surface {
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pixels;
    std::unique_ptr<QVGraphicsContext> context;

    Surface(uint32_t w, uint32_t h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * h, kWhite)
        , context(QVGraphicsContext::CreateWithPixels(w, h, w * 4, pixels.data(), kQVGHasAlpha))
    {
    }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
    QVGRaster Raster()
    {
        return { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
    }
};

// An 8 x 6 picture: four opaque quadrants (red, green, blue, black) with a
// half-transparent yellow stripe along the bottom row.
OwnedBitmap Quadrants()
{
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < 6; y++)
        for (uint32_t x = 0; x < 8; x++) {
            uint32_t pixel
                = y < 3 ? (x < 4 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 4 ? 0xFF0000FFu : 0xFF000000u);
            if (y == 5) pixel = 0x80FFFF00u;
            pixels.push_back(pixel);
        }
    return MakeBitmap(8, 6, pixels);
}

// An image of the picture (compressed as a stack would keep it) in the
// rectangle.
std::unique_ptr<QVImage> ImageOf(const QVRectangle& rect, uint8_t quality = kQVImageQualityNormal)
{
    OwnedBitmap bitmap = Quadrants();
    QVImageCompressedData* record = nullptr;
    EXPECT_TRUE(QVImageCompress(bitmap.get(), record));
    QVImageRep* rep = nullptr;
    EXPECT_TRUE(QVImageRepCreateWithCompressedData(record, rep));
    QVImageCompressedDataDestroy(record);
    auto image = std::make_unique<QVImage>();
    image->SetRectValue(rect);
    image->SetRep(rep);
    rep->Release();
    image->SetResizeQualityValue(quality);
    return image;
}

// The graphics layer's paint hooks (the stipple among them), as a screen
// installs them.
class QVImageDrawing : public ::testing::Test {
protected:
    void SetUp() override { QVGLayerInstallHooks(); }
};

const char* const kQualityNames[] = { "normal", "good", "best" };

TEST_F(QVImageDrawing, APictureAtItsSizeIsDrawnExactly)
{
    Surface surface(12, 10);
    auto image = ImageOf({ 2, 2, 8, 6 });
    image->Draw(*surface.context, { 0, 0, 12, 10 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    EXPECT_TRUE(QVGMatchesGolden(surface.Raster(), "image-natural", { 0, 0 }));
}

TEST_F(QVImageDrawing, ScaledUpAndDownAtEachQuality)
{
    for (uint8_t quality : { kQVImageQualityNormal, kQVImageQualityGood, kQVImageQualityBest }) {
        for (bool up : { true, false }) {
            const std::string name
                = std::string("image-") + (up ? "x2-" : "half-") + kQualityNames[quality];
            SCOPED_TRACE(name);
            Surface surface(20, 16);
            auto image = ImageOf({ 2, 2, uint16_t(up ? 16 : 4), uint16_t(up ? 12 : 3) }, quality);
            image->Draw(
                *surface.context, { 0, 0, 20, 16 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
            EXPECT_TRUE(QVGMatchesGolden(surface.Raster(), name, { 2, 0 }));
        }
    }
}

TEST_F(QVImageDrawing, FlipsMirrorThePicture)
{
    for (uint8_t flips : { 1, 2, 3 }) {
        const std::string name = "image-flip-" + std::to_string(flips);
        SCOPED_TRACE(name);
        Surface surface(12, 10);
        auto image = ImageOf({ 2, 2, 8, 6 });
        image->SetFlipsValue(flips);
        image->Draw(
            *surface.context, { 0, 0, 12, 10 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        EXPECT_TRUE(QVGMatchesGolden(surface.Raster(), name, { 0, 0 }));
    }
}

// At best quality a flipped picture drawn at another size is resampled
// flipped: the flip is read from the sign of the scale, not from a scale
// of exactly -1.
TEST_F(QVImageDrawing, BestQualityKeepsAFlipWithASizeChange)
{
    for (uint8_t quality : { kQVImageQualityGood, kQVImageQualityBest }) {
        SCOPED_TRACE(kQualityNames[quality]);
        Surface surface(16, 12);
        auto image = ImageOf({ 0, 0, 16, 12 }, quality);
        image->SetFlipsValue(1);
        image->Draw(
            *surface.context, { 0, 0, 16, 12 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        // Green (the picture's top right) is now top left, red top right
        // (the spline of best quality rings a little near the edges).
        auto near = [](uint32_t pixel, uint32_t expected) {
            for (uint32_t shift : { 0u, 8u, 16u, 24u })
                if (std::abs(int((pixel >> shift) & 255) - int((expected >> shift) & 255)) > 10)
                    return false;
            return true;
        };
        EXPECT_TRUE(near(surface.At(1, 1), 0xFF00FF00u)) << std::hex << surface.At(1, 1);
        EXPECT_TRUE(near(surface.At(14, 1), 0xFFFF0000u)) << std::hex << surface.At(14, 1);
        bool has_transform = true;
        QVGAffineTransform transform;
        QVImageRep* source = image->GetSourceRep(has_transform, transform);
        EXPECT_EQ(source->GetType(),
            quality == kQVImageQualityBest ? kQVImageRepTypeResampled : kQVImageRepTypeCompressed);
    }
}

TEST_F(QVImageDrawing, AlignmentsPlaceThePictureInItsBox)
{
    // Twelve boxes of 14 x 12 in rows of four.
    Surface surface(4 * 16, 3 * 14);
    auto image = ImageOf({ 0, 0, 8, 6 });
    for (uint32_t alignment = 1; alignment <= 12; alignment++) {
        const int16_t x = int16_t(1 + (alignment - 1) % 4 * 16);
        const int16_t y = int16_t(1 + (alignment - 1) / 4 * 14);
        image->DrawAligned(*surface.context, x, y, 14, 12, alignment);
    }
    EXPECT_TRUE(QVGMatchesGolden(surface.Raster(), "image-alignments", { 2, 0 }));
}

// Turned by 30 degrees the rectangle takes the turned picture's bounds
// about its centre and the picture turns counter-clockwise inside it.
TEST_F(QVImageDrawing, ATurnedPictureFillsItsTurnedBounds)
{
    for (uint8_t quality : { kQVImageQualityNormal, kQVImageQualityGood }) {
        const std::string name = std::string("image-turn-30-") + kQualityNames[quality];
        SCOPED_TRACE(name);
        Surface surface(24, 22);
        auto image = ImageOf({ 8, 8, 8, 6 }, quality);
        image->ComputeRotationTransform(30);
        image->SetAngleValue(30);
        EXPECT_EQ(image->GetRect().width, 10);
        EXPECT_EQ(image->GetRect().height, 10);
        image->Draw(
            *surface.context, { 0, 0, 24, 22 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        EXPECT_TRUE(QVGMatchesGolden(surface.Raster(), name, { 2, 0 }));
    }
}

// A centre rectangle stretches only the picture's middle: the corners keep
// their size.
TEST_F(QVImageDrawing, TheCentreRectangleStretchesOnlyTheMiddle)
{
    Surface surface(28, 22);
    auto image = ImageOf({ 2, 2, 24, 18 });
    image->SetCenterRectValue({ 2, 2, 6, 4 });
    image->Draw(*surface.context, { 0, 0, 28, 22 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    EXPECT_TRUE(QVGMatchesGolden(surface.Raster(), "image-centre-rect", { 2, 0 }));
    // The top-left corner is the picture's own 2 x 2 red.
    EXPECT_EQ(surface.At(2, 2), 0xFFFF0000u);
    EXPECT_EQ(surface.At(3, 3), 0xFFFF0000u);
}

std::vector<uint8_t> ReadFixture(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// A drawing's program is played into the image's rectangle: at its size,
// and scaled to half a size.
TEST_F(QVImageDrawing, ADrawingIsPlayedIntoTheRectangle)
{
    const std::vector<uint8_t> bytes = ReadFixture(QV_DRAWING_FIXTURE_DIR "/emblem.twd");
    ASSERT_FALSE(bytes.empty());
    for (uint16_t side : { 48, 24 }) {
        const std::string name = "image-drawing-" + std::to_string(side);
        SCOPED_TRACE(name);
        Surface surface(52, 52);
        QVImage image;
        image.SetRectValue({ 2, 2, side, side });
        QVImageRep* rep = nullptr;
        ASSERT_TRUE(QVImageRepCreateWithDrawingData(bytes.data(), uint32_t(bytes.size()), rep));
        image.SetRep(rep);
        rep->Release();
        image.Draw(
            *surface.context, { 0, 0, 52, 52 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        EXPECT_TRUE(QVGMatchesGolden(surface.Raster(), name, { side == 48 ? 0 : 2, 0 }));
        EXPECT_NE(std::count(surface.pixels.begin(), surface.pixels.end(), kWhite), 52 * 52);
    }
}

// An image whose own background colour is set, so that the placeholder
// does not depend on the standard colours.
struct ColoredImage : QVImage {
    void SetOwnBackgroundColor(uint16_t red, uint16_t green, uint16_t blue)
    {
        uint32_t position = 0;
        ASSERT_TRUE(AddColorSlot(kQVColorSlotBackground, position));
        m_colors[position] = { 0, red, green, blue, 0, 0 };
    }
};

TEST_F(QVImageDrawing, AMissingFileDrawsThePlaceholder)
{
    Surface surface(12, 10);
    ColoredImage image;
    image.SetOwnBackgroundColor(0xFFFF, 0, 0);
    image.SetRectValue({ 2, 2, 8, 6 });
    image.SetFileName(QVSTR("/no/such/picture.png"));
    image.Draw(*surface.context, { 0, 0, 12, 10 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    EXPECT_TRUE(QVGMatchesGolden(surface.Raster(), "image-placeholder", { 0, 0 }));
    // An image with neither a picture nor a file draws nothing.
    Surface empty(12, 10);
    QVImage nothing;
    nothing.SetRectValue({ 2, 2, 8, 6 });
    nothing.Draw(*empty.context, { 0, 0, 12, 10 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    EXPECT_EQ(std::count(empty.pixels.begin(), empty.pixels.end(), kWhite), 120);
}

} // namespace
