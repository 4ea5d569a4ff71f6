// The layer effects' masks: the mode's shaping against the layer's alpha, the
// offset, the crop of the centre glow and the knockout that falls back to a
// plain shadow when the shadow leaves the layer.
#include "QVGEffectMask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const QVGAffineTransform kIdentity = { 1, 0, 0, 1, 0, 0 };

struct Layer {
    std::vector<uint8_t> bytes;
    QVGMask mask;
};

// A 6 by 6 layer at (10, 20) with a solid 2 by 2 square in its middle.
Layer MakeLayer()
{
    Layer layer { std::vector<uint8_t>(36, 0), {} };
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            layer.bytes[y * 6 + x] = 255;
    layer.mask = { layer.bytes.data(), { 10, 20, 16, 26 }, 6, kQVGMaskFormatAlpha8 };
    return layer;
}

uint8_t ByteAt(const QVGMask& mask, int32_t x, int32_t y)
{
    return mask.image[(y - mask.bounds.top) * mask.row_bytes + (x - mask.bounds.left)];
}

TEST(QVGEffectMask, PlainScalesByTheColoursAlpha)
{
    Layer layer = MakeLayer();
    QVGEffectMask out;
    // Size 0: the blurred mask is the layer; alpha 127 halves it ((255 * 128) >> 8).
    ASSERT_TRUE(QVGEffectMaskCreate(
        layer.mask, kIdentity, { 0, 0, 0, 0, 0x7F000000, kQVGEffectMaskPlain }, out));
    EXPECT_EQ(ByteAt(out.mask, 12, 22), 127);
    EXPECT_EQ(ByteAt(out.mask, 10, 20), 0);
    QVGMaskFreeImage(out.storage);
}

TEST(QVGEffectMask, OffsetMovesTheMaskThroughTheTransform)
{
    Layer layer = MakeLayer();
    QVGEffectMask out;
    const QVGAffineTransform doubled = { 2, 0, 0, 2, 100, 100 };
    ASSERT_TRUE(QVGEffectMaskCreate(
        layer.mask, doubled, { 0, 0, 1.75f, -1.5f, 0xFF000000, kQVGEffectMaskPlain }, out));
    // (1.75, -1.5) doubled is (3.5, -3), truncated to (3, -3); no translation.
    EXPECT_EQ(out.mask.bounds.left, 13);
    EXPECT_EQ(out.mask.bounds.top, 17);
    EXPECT_EQ(ByteAt(out.mask, 15, 19), 255);
    QVGMaskFreeImage(out.storage);
}

TEST(QVGEffectMask, KnockoutCutsTheLayerOutOfTheShadow)
{
    Layer layer = MakeLayer();
    QVGEffectMask out;
    ASSERT_TRUE(QVGEffectMaskCreate(
        layer.mask, kIdentity, { 0, 0, 1, 0, 0xFF000000, kQVGEffectMaskKnockout }, out));
    // The shadow's pixel at (13, 22) lies under the layer's square: knocked out.
    EXPECT_EQ(ByteAt(out.mask, 13, 22), 0);
    EXPECT_EQ(ByteAt(out.mask, 14, 22), 255);
    QVGMaskFreeImage(out.storage);

    // Moved entirely off the layer, the knockout is a plain shadow.
    ASSERT_TRUE(QVGEffectMaskCreate(
        layer.mask, kIdentity, { 0, 0, 40, 0, 0xFF000000, kQVGEffectMaskKnockout }, out));
    EXPECT_EQ(ByteAt(out.mask, 53, 22), 255);
    QVGMaskFreeImage(out.storage);
}

TEST(QVGEffectMask, InvertedAndCentreShapeAgainstTheLayer)
{
    Layer layer = MakeLayer();
    QVGEffectMask out;
    // Inverted: the layer's bounds; where blur and layer are both solid,
    // (256 - 255) * 255 >> 8 leaves 0; the layer's empty pixels stay 0.
    ASSERT_TRUE(QVGEffectMaskCreate(
        layer.mask, kIdentity, { 0, 0, 0, 0, 0xFF000000, kQVGEffectMaskInverted }, out));
    EXPECT_EQ(out.mask.bounds.left, 10);
    EXPECT_EQ(out.mask.row_bytes, 6u);
    EXPECT_EQ(ByteAt(out.mask, 12, 22), 0);
    QVGMaskFreeImage(out.storage);
    // Shifted by one pixel, the square's left column is no longer under the
    // blur and keeps the layer's alpha.
    ASSERT_TRUE(QVGEffectMaskCreate(
        layer.mask, kIdentity, { 0, 0, 1, 0, 0xFF000000, kQVGEffectMaskInverted }, out));
    EXPECT_EQ(ByteAt(out.mask, 12, 22), 255);
    EXPECT_EQ(ByteAt(out.mask, 13, 22), 0);
    QVGMaskFreeImage(out.storage);

    // Centre: a blur of size 2 grows the bounds by 2; the result is cropped
    // back to the layer's bounds.
    ASSERT_TRUE(QVGEffectMaskCreate(
        layer.mask, kIdentity, { 2, 0, 0, 0, 0xFF000000, kQVGEffectMaskCentre }, out));
    EXPECT_EQ(out.mask.bounds.left, 10);
    EXPECT_EQ(out.mask.bounds.bottom, 26);
    EXPECT_EQ(out.mask.row_bytes, 10u) << "the blurred mask's rows";
    EXPECT_GT(ByteAt(out.mask, 12, 22), 0);
    QVGMaskFreeImage(out.storage);
}

TEST(QVGEffectMask, OverlayAndFailedBlur)
{
    Layer layer = MakeLayer();
    QVGEffectMask out;
    ASSERT_TRUE(QVGEffectMaskCreateOverlay(layer.mask, 0x3F000000, out));
    EXPECT_EQ(ByteAt(out.mask, 12, 22), 63);
    QVGMaskFreeImage(out.storage);
    const QVGAffineTransform huge = { 1e9f, 0, 0, 1, 0, 0 };
    EXPECT_FALSE(QVGEffectMaskCreate(
        layer.mask, huge, { 5, 0, 0, 0, 0xFF000000, kQVGEffectMaskPlain }, out));

    // Moved beyond 32-bit device coordinates: nothing to draw.
    Layer far = MakeLayer();
    far.mask.bounds = { INT32_MAX - 6, 0, INT32_MAX, 6 };
    EXPECT_FALSE(QVGEffectMaskCreate(
        far.mask, kIdentity, { 0, 0, 1e9f, 0, 0xFF000000, kQVGEffectMaskPlain }, out));
}

} // namespace
