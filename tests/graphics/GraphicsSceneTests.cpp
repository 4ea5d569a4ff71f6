// Pixel scenes drawn through contexts and compared with golden pictures:
// joins, caps, dashes, gradients, patterns, images by filter, nine-slices,
// nested layers and clips.

#include "GraphicsGolden.h"
#include "QVGLayerInternal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr QVGoldenTolerance kAntialiased { 2, 0 };
constexpr QVGoldenTolerance kExact { 0, 0 };

class GraphicsScene : public QVGSceneTest {};

QVGImage* Checker(uint32_t size, uint32_t cell)
{
    std::vector<uint32_t> pixels(size * size);
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++)
            pixels[y * size + x] = ((x / cell + y / cell) % 2 == 0) ? 0xFF2040C0 : 0xFFF0D020;
    QVGImage* image = nullptr;
    QVGImageCreateWithRaster({ kQVGRasterFormatPremultiplied, size, size, size * 4, pixels.data() }, image);
    return image;
}

TEST_F(GraphicsScene, JoinsAndCaps)
{
    QVGContext* c = Scene(120, 90);
    QVGContextSetShouldAntialias(c, true);
    QVGContextSetStrokeRGBA(c, 0.1f, 0.2f, 0.6f, 1);
    QVGContextSetStrokeWidth(c, 8);
    QVGContextSetStrokeMiterLimit(c, 10);
    QVGJoinStyle joins[] = { kQVGJoinStyleBevel, kQVGJoinStyleRound, kQVGJoinStyleMiter };
    QVGCapStyle caps[] = { kQVGCapStyleButt, kQVGCapStyleRound, kQVGCapStyleSquare };
    for (int index = 0; index < 3; index++) {
        float x = 12 + index * 38.0f;
        QVGPoint points[3] = { { x, 70 }, { x + 12, 15 }, { x + 24, 70 } };
        QVGContextSetStrokeJoinStyle(c, joins[index]);
        QVGContextSetStrokeCapStyle(c, caps[index]);
        QVGContextAddPolyline(c, points, 3);
        ASSERT_TRUE(QVGContextStroke(c));
    }
    // A hairline across the bottom.
    QVGContextSetStrokeWidth(c, 0);
    QVGContextSetShouldAntialias(c, false);
    QVGContextAddLine(c, { 4, 84.5f }, { 116, 84.5f });
    ASSERT_TRUE(QVGContextStroke(c));
    EXPECT_TRUE(QVGMatchesGolden(c, "joins-caps", kAntialiased));
}

TEST_F(GraphicsScene, Dashes)
{
    QVGContext* c = Scene(100, 40);
    QVGContextSetStrokeRGBA(c, 0, 0, 0, 1);
    QVGContextSetStrokeWidth(c, 2);
    float five = 5;
    QVGContextSetStrokeDashes(c, 0, &five, 1); // 5 on, 5 off
    QVGContextAddLine(c, { 0, 6 }, { 100, 6 });
    ASSERT_TRUE(QVGContextStroke(c));
    float odd[3] = { 5, 2, 1 }; // becomes 5, 2, 1, 5, 2, 1
    QVGContextSetStrokeDashes(c, 0, odd, 3);
    QVGContextAddLine(c, { 0, 16 }, { 100, 16 });
    ASSERT_TRUE(QVGContextStroke(c));
    QVGContextSetStrokeDashPhase(c, 3);
    QVGContextAddLine(c, { 0, 26 }, { 100, 26 });
    ASSERT_TRUE(QVGContextStroke(c));
    QVGContextSetStrokeDashes(c, 0, nullptr, 0); // solid
    QVGContextAddLine(c, { 0, 36 }, { 100, 36 });
    ASSERT_TRUE(QVGContextStroke(c));
    EXPECT_TRUE(QVGMatchesGolden(c, "dashes", kExact));
    // The first line: pixels 0-4 on, 5-9 off.
    auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(c));
    EXPECT_EQ(pixels[6 * 100 + 2], 0xFF000000u);
    EXPECT_EQ(pixels[6 * 100 + 7], 0xFFFFFFFFu);
    // All-zero intervals fail the stroke and the context.
    float zeros[2] = { 0, 0 };
    QVGContextSetStrokeDashes(c, 0, zeros, 2);
    QVGContextAddLine(c, { 0, 1 }, { 10, 1 });
    EXPECT_FALSE(QVGContextStroke(c));
    EXPECT_FALSE(QVGContextIsValid(c));
}

TEST_F(GraphicsScene, GradientsByRepeatMirrorAndWrap)
{
    // Rows: linear, radial, sweep; columns: three copies, mirrored, mirrored and wrapped.
    QVGContext* c = Scene(150, 150);
    float offsets[2] = { 0, 1 };
    QVGColor colors[2] = { 0xFFD02020, 0xFF2020D0 };
    QVGGradientFunction functions[3] = { kQVGGradientFunctionLinear, kQVGGradientFunctionRadial,
        kQVGGradientFunctionConical };
    QVGGradientOptions options[3] = { { false, false, 3 }, { true, false, 3 }, { true, true, 4 } };
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++) {
            float x = column * 50.0f, y = row * 50.0f;
            // The gradient's unit square maps onto the cell (centred for the round kinds).
            QVGAffineTransform frame = row == 0 ? QVGAffineTransform { 40, 0, 0, 40, x + 5, y + 5 }
                                                : QVGAffineTransform { 20, 0, 0, 20, x + 25, y + 25 };
            QVGContextSetFillGradient(c, functions[row], offsets, colors, 2, options[column], frame, kQVGImageFilterNone);
            QVGContextAddRectangle(c, { x + 5, y + 5, 40, 40 });
            ASSERT_TRUE(QVGContextFill(c)) << row << " " << column;
        }
    EXPECT_TRUE(QVGMatchesGolden(c, "gradients", kAntialiased));
}

TEST_F(GraphicsScene, GradientPaintsBySpread)
{
    // Rows: linear, radial, two-point conical; columns: pad, reflect, repeat.
    QVGContext* c = Scene(150, 150);
    float offsets[3] = { 0, 0.5f, 1 };
    QVGColor colors[3] = { 0xFFE0A020, 0xFF208040, 0x80202080 };
    QVGGradientStops* stops = nullptr;
    ASSERT_TRUE(QVGGradientStopsCreate(offsets, colors, 3, stops));
    QVGGradientSpread spreads[3] = { kQVGGradientSpreadPad, kQVGGradientSpreadReflect, kQVGGradientSpreadRepeat };
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++) {
            float x = column * 50.0f + 25, y = row * 50.0f + 25;
            QVGAffineTransform identity = QVGAffineTransformMakeIdentity();
            QVGPaint* paint = nullptr;
            bool made = false;
            switch (row) {
            case 0: made = QVGLinearGradientPaintCreate({ x - 8, y }, { x + 8, y + 4 }, stops, spreads[column], identity, paint); break;
            case 1: made = QVGRadialGradientPaintCreate({ x, y }, 9, stops, spreads[column], identity, paint); break;
            default:
                made = QVGConicalGradientPaintCreate({ x - 6, y - 4 }, 2, { x, y }, 10, stops, spreads[column], identity, paint);
                break;
            }
            ASSERT_TRUE(made);
            QVGContextSetFillPaint(c, paint);
            QVGPaintRelease(paint);
            QVGContextAddRectangle(c, { x - 20, y - 20, 40, 40 });
            ASSERT_TRUE(QVGContextFill(c)) << row << " " << column;
        }
    QVGGradientStopsRelease(stops);
    EXPECT_TRUE(QVGMatchesGolden(c, "gradient-spreads", kAntialiased));
}

TEST_F(GraphicsScene, PatternsAndImagesByFilter)
{
    QVGContext* c = Scene(140, 50);
    QVGImage* image = Checker(4, 2);
    ASSERT_NE(image, nullptr);
    // Nearest and high filtering of a 4 x 4 image scaled by 8; drawn 1:1 it is
    // never filtered, whatever the filter.
    QVGContextSave(c);
    QVGContextScale(c, 8, 8);
    QVGContextDrawImage(c, image, { 0.5f, 0.5f, 4, 4 }, kQVGImageFilterNone);
    QVGContextDrawImage(c, image, { 5, 0.5f, 4, 4 }, kQVGImageFilterHigh);
    QVGContextRestore(c);
    QVGContextDrawImage(c, image, { 4, 40, 4, 4 }, kQVGImageFilterHigh);
    // The top-left quarter only, nothing sampled outside it.
    QVGContextDrawRectOfImage(c, image, { 0, 0, 2, 2 }, { 76, 4, 16, 32 }, kQVGImageFilterLow);
    // A repeating pattern fill, scaled by 3.
    QVGContextSetFillPattern(c, image, QVGAffineTransformMakeScale(3, 3), kQVGImageFilterNone);
    QVGContextAddEllipse(c, { 116, 20 }, { 18, 16 }, 0);
    ASSERT_TRUE(QVGContextFill(c));
    QVGImageRelease(image);
    EXPECT_TRUE(QVGMatchesGolden(c, "images-filters", kAntialiased));
    EXPECT_TRUE(QVGContextIsValid(c));
}

TEST_F(GraphicsScene, NineSlice)
{
    // An 8 x 8 frame with a 2-pixel border: corners keep their size.
    std::vector<uint32_t> pixels(64, 0xFFF0F0F0);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            if (x < 2 || y < 2 || x >= 6 || y >= 6) pixels[size_t(y * 8 + x)] = (x < 2 && y < 2) ? 0xFFC02020 : 0xFF202020;
    QVGImage* image = nullptr;
    ASSERT_TRUE(QVGImageCreateWithRaster({ kQVGRasterFormatPremultiplied, 8, 8, 32, pixels.data() }, image));
    QVGContext* c = Scene(60, 40);
    QVGContextDrawImageWithCenter(c, image, { 2, 2, 4, 4 }, { 4, 4, 50, 30 }, kQVGImageFilterNone);
    QVGImageRelease(image);
    EXPECT_TRUE(QVGMatchesGolden(c, "nine-slice", kExact));
    auto* out = static_cast<uint32_t*>(QVGContextGetPixelPointer(c));
    EXPECT_EQ(out[5 * 60 + 5], 0xFFC02020u); // the corner, unscaled
    EXPECT_EQ(out[5 * 60 + 6], 0xFF202020u); // the top edge, stretched
    EXPECT_EQ(out[33 * 60 + 53], 0xFF202020u); // the far corner at its size
    EXPECT_EQ(out[20 * 60 + 30], 0xFFF0F0F0u);
}

TEST_F(GraphicsScene, NestedLayersAndClips)
{
    QVGContext* c = Scene(100, 60);
    QVGContextSetShouldAntialias(c, true);
    // Clip to an ellipse, then a group at half opacity whose two overlapping
    // squares do not darken each other.
    QVGContextSave(c);
    QVGContextAddEllipse(c, { 50, 30 }, { 46, 27 }, 0);
    QVGContextClipToPath(c);
    QVGContextSetOpacity(c, 0.5f);
    QVGContextBeginLayer(c, kQVGLayerIfNeeded);
    QVGContextSetFillRGBA(c, 0.8f, 0, 0, 1);
    QVGContextAddRectangle(c, { 10, 10, 40, 40 });
    QVGContextFill(c);
    QVGContextSetFillRGBA(c, 0, 0, 0.8f, 1);
    QVGContextAddRectangle(c, { 30, 20, 40, 40 });
    QVGContextFill(c);
    // A nested group, clipped to a rectangle, in multiply.
    QVGContextSetBlendMode(c, kQVGBlendModeMultiply);
    QVGContextBeginLayer(c, kQVGLayerForced);
    QVGContextClipToRect(c, { 60, 0, 40, 30 });
    QVGContextSetFillRGBA(c, 0, 0.7f, 0, 1);
    QVGContextAddRectangle(c, { 50, 5, 45, 40 });
    QVGContextFill(c);
    QVGContextEndLayer(c);
    QVGContextEndLayer(c);
    QVGContextRestore(c);
    // Outside the restored clip, a device region clip.
    QVGRegion* region = nullptr;
    ASSERT_TRUE(QVGRegionCreate(region));
    QVGRegionAddRect(region, { 0, 52, 20, 8 });
    QVGRegionAddRect(region, { 40, 56, 60, 4 });
    QVGContextSave(c);
    QVGContextClipToDeviceRegion(c, region);
    QVGContextSetFillRGBA(c, 0.2f, 0.6f, 0.2f, 1);
    QVGContextAddRectangle(c, { 0, 0, 100, 60 });
    QVGContextFill(c);
    QVGContextRestore(c);
    QVGRegionDestroy(region);
    EXPECT_TRUE(QVGContextIsValid(c));
    EXPECT_TRUE(QVGMatchesGolden(c, "layers-clips", kAntialiased));
    auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(c));
    // Where the squares overlap, only the upper one shows, at half strength.
    uint32_t overlap = pixels[30 * 100 + 40];
    EXPECT_NEAR(int(overlap & 0xFF), (0xFF + 0xCC) / 2, 2) << std::hex << overlap;
    EXPECT_NEAR(int((overlap >> 16) & 0xFF), 0x7F, 2) << std::hex << overlap;
}

} // namespace
