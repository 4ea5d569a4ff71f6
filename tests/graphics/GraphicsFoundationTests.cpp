// The graphics layer's value arithmetic, blend-mode mapping and raster import.

#include "QVGLayerInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Checks the layer's value types against results worked out by hand, and its raster import against
// the source buffer it was given. Most tests are tables: a local Case struct holds inputs and the
// expected value, and a loop runs each row through the function under test. Transforms go through
// the helper below, which compares six coefficients. Results that are exact in binary floating
// point are compared with EXPECT_EQ, and rotated ones with a tolerance where the cosine leaves a
// residue. The raster tests also check who owns the pixels, by comparing the bitmap's address with
// the caller's buffer.
void ExpectTransform(const QVGAffineTransform& actual, const QVGAffineTransform& expected)
{
    // Reads each transform as six consecutive floats starting at a, so this depends on the
    // coefficients staying adjacent floats in the struct.
    const float* a = &actual.a;
    const float* e = &expected.a;
    // The comparison allows four units in the last place. The printed index is the position in the
    // struct; 4 and 5 are the translation.
    for (int index = 0; index < 6; index++) EXPECT_FLOAT_EQ(a[index], e[index]) << "coefficient " << index;
}

TEST(GraphicsFoundation, ColorPackingTruncatesAndClamps)
{
    // The packed value is alpha, red, green, blue from the top byte down. Each component is
    // clamped to 0..1, scaled by 255 and truncated: 0.5 gives 127.5, stored as 0x7F, and 0.999
    // gives 254.7, stored as 0xFE. 0.004 and 0.0039 lie on either side of 1/255, so they give 1
    // and 0.
    struct Case {
        float r, g, b, a;
        QVGColor expected;
    } cases[] = {
        { 1.2f, -0.1f, 0.5f, 1, 0xFFFF007F },
        { 1, 1, 1, 1, 0xFFFFFFFF },
        { 0.5f, 0.5f, 0.5f, 0.5f, 0x7F7F7F7F },
        { 0, 0, 0, 0, 0 },
        { 0.999f, 0.004f, 0.0039f, 2, 0xFFFE0100 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVGColorMakeWithComponents(c.r, c.g, c.b, c.a), c.expected) << c.r << " " << c.g << " " << c.b;
}

TEST(GraphicsFoundation, RectangleArithmetic)
{
    // Disjoint intersection: zero size at the larger origin, never negative.
    QVGRectangle disjoint = QVGRectangleIntersection({ 0, 0, 10, 10 }, { 20, 30, 5, 5 });
    EXPECT_EQ(disjoint.x, 20);
    EXPECT_EQ(disjoint.y, 30);
    EXPECT_EQ(disjoint.width, 0);
    EXPECT_EQ(disjoint.height, 0);
    // The overlap runs from the larger origin to the smaller far edge on each axis: x from 5 to 10
    // and y from 0 to 5.
    QVGRectangle overlap = QVGRectangleIntersection({ 0, 0, 10, 10 }, { 5, -5, 10, 10 });
    EXPECT_EQ(overlap.x, 5);
    EXPECT_EQ(overlap.y, 0);
    EXPECT_EQ(overlap.width, 5);
    EXPECT_EQ(overlap.height, 5);
    // An empty rectangle far away does not stretch a union.
    QVGRectangle joined = QVGRectangleUnion({ 1000, 1000, 0, 5 }, { 1, 2, 3, 4 });
    // Had the empty rectangle counted, the union would reach from x = 1 to x = 1000 and be 999
    // wide. A size of 0 on one axis is enough to make it empty, although its height is 5.
    EXPECT_EQ(joined.x, 1);
    EXPECT_EQ(joined.width, 3);
    // The far edges are 5 and 6, so the gap between the two squares becomes part of the union.
    joined = QVGRectangleUnion({ 0, 0, 1, 1 }, { 4, 5, 1, 1 });
    EXPECT_EQ(joined.width, 5);
    EXPECT_EQ(joined.height, 6);

    // Each axis is clamped by itself. Horizontally the far edge 5 lies before the origin 10, so
    // the width is 0; vertically 1 to 5 still overlap, so the height stays 4. The width is
    // unsigned, and without the clamp the difference of -5 would wrap to a huge value.
    QVGIntegerRectangle none = QVGIntegerRectangleIntersection({ 0, 0, 5, 5 }, { 10, 1, 5, 5 });
    EXPECT_EQ(none.x, 10);
    EXPECT_EQ(none.width, 0u);
    EXPECT_EQ(none.height, 4u);

    // The origin is rounded down and the far edge up, so the result covers every pixel touched:
    // 0.5 to 1.5 becomes 0 to 2. Negative values round towards minus infinity, not towards zero,
    // so -1.5 becomes -2. A rectangle with no width gets both sizes 0 but keeps its floored
    // origin.
    struct BoundsCase {
        QVGRectangle rect;
        QVGIntegerRectangle expected;
    } bounds[] = {
        { { 0.5f, 0.5f, 1, 1 }, { 0, 0, 2, 2 } },
        { { 3.2f, 4.7f, 0, 5 }, { 3, 4, 0, 0 } },
        { { -1.5f, -0.5f, 1, 1 }, { -2, -1, 2, 2 } },
        { { 2, 3, 4, 5 }, { 2, 3, 4, 5 } },
    };
    for (const BoundsCase& c : bounds) {
        QVGIntegerRectangle r = QVGRectangleGetIntegerBounds(c.rect);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

TEST(GraphicsFoundation, RectangleThroughTransform)
{
    // A mirroring scale keeps the sign of the width: the origin stays at 0 and the rectangle
    // extends to -10. Callers of this function can therefore receive a negative size.
    QVGRectangle mirrored = QVGRectangleApplyAffineTransform({ 0, 0, 10, 10 }, QVGAffineTransformMakeScale(-1, 1));
    EXPECT_EQ(mirrored.x, 0);
    EXPECT_EQ(mirrored.width, -10);
    EXPECT_EQ(mirrored.height, 10);
    // A rotation gives the bounding box of the turned corners instead, with positive sizes. The
    // corner (0, 10) lands at about (-10, 0), which becomes the left edge; the tolerance covers
    // the cosine of 90 degrees not being exactly 0.
    QVGRectangle turned = QVGRectangleApplyAffineTransform({ 0, 0, 10, 10 }, QVGAffineTransformMakeRotation(90));
    EXPECT_GT(turned.width, 0);
    EXPECT_GT(turned.height, 0);
    EXPECT_NEAR(turned.x, -10, 1e-5);
    // The square from 1 to 2 becomes 1.5 to 3. Its origin rounds down to 1 and its far edge stays
    // at 3, so it is 2 wide.
    QVGIntegerRectangle scaled = QVGIntegerRectangleApplyAffineTransform({ 1, 1, 1, 1 }, QVGAffineTransformMakeScale(1.5f, 1.5f));
    EXPECT_EQ(scaled.x, 1);
    EXPECT_EQ(scaled.width, 2u);
    // A size is a vector, so the translation of 100 has no effect: the width is 1*2 + 3*3 = 11 and
    // the height is 2*2 + 4*3 = 16.
    QVGSize size = QVGSizeApplyAffineTransform({ 2, 3 }, { 1, 2, 3, 4, 100, 100 });
    EXPECT_EQ(size.width, 11);
    EXPECT_EQ(size.height, 16);
}

TEST(GraphicsFoundation, TransformTable)
{
    // No two coefficients are equal, so a swapped pair shows up as a wrong value.
    QVGAffineTransform t { 2, 3, 5, 7, 11, 13 };
    float x = 0.5f, y = -2;
    // The plain operations act after t and change its output, translation included; the pre- forms
    // act before t, on its input. Scaling by 0.5 after t turns the x translation 11 into 5.5,
    // while pre-scaling leaves it at 11. Pre-translation passes the offset through t: 2*0.5 +
    // 5*(-2) + 11 = 2. Rect to rect scales by the size ratio, 2/4 = 0.5, then moves the origin: 10
    // - 1*0.5 = 9.5.
    struct Case {
        const char* name;
        QVGAffineTransform actual;
        QVGAffineTransform expected;
    } cases[] = {
        { "rotate after", QVGAffineTransformRotate(t, 90),
            QVGAffineTransformMultiply(QVGAffineTransformMakeRotation(90), t) },
        { "rotate before", QVGAffineTransformPreRotate(t, 90),
            QVGAffineTransformMultiply(t, QVGAffineTransformMakeRotation(90)) },
        { "translate", QVGAffineTransformTranslate(t, x, y), { 2, 3, 5, 7, 11.5f, 11 } },
        { "pre-translate", QVGAffineTransformPreTranslate(t, x, y), { 2, 3, 5, 7, 1 - 10 + 11, 1.5f - 14 + 13 } },
        { "scale", QVGAffineTransformScale(t, x, y), { 1, -6, 2.5f, -14, 5.5f, -26 } },
        { "pre-scale", QVGAffineTransformPreScale(t, x, y), { 1, 1.5f, -10, -14, 11, 13 } },
        { "skew", QVGAffineTransformSkew(t, x, y), { 2 + 0.5f * 3, -4 + 3, 5 + 3.5f, -10 + 7, 11 + 6.5f, -22 + 13 } },
        { "pre-skew", QVGAffineTransformPreSkew(t, x, y), { 2 - 10, 3 - 14, 1 + 5, 1.5f + 7, 11, 13 } },
        { "skew made", QVGAffineTransformMakeSkew(x, y), { 1, y, x, 1, 0, 0 } },
        { "rect to rect", QVGAffineTransformMakeRectToRect({ 1, 2, 4, 8 }, { 10, 20, 2, 2 }),
            { 0.5f, 0, 0, 0.25f, 9.5f, 19.5f } },
        { "inverse", QVGAffineTransformMultiply(t, QVGAffineTransformInvert(t)), { 1, 0, 0, 1, 0, 0 } },
    };
    for (const Case& c : cases) {
        // Adds the operation's name to a failure, which would otherwise show only a coefficient
        // index.
        SCOPED_TRACE(c.name);
        ExpectTransform(c.actual, c.expected);
    }
    // A singular transform inverts to non-finite values, without a test.
    QVGAffineTransform singular = QVGAffineTransformInvert({ 1, 2, 2, 4, 0, 0 });
    // The determinant is 1*4 - 2*2 = 0. A caller that can hold such a matrix has to look at the
    // result, because the inversion itself reports nothing.
    EXPECT_FALSE(std::isfinite(singular.a));
}

TEST(GraphicsFoundation, ConcatOrderAndRotation)
{
    QVGAffineTransform translate = QVGAffineTransformMakeTranslation(10, 0);
    QVGAffineTransform scale = QVGAffineTransformMakeScale(2, 2);
    // Multiply applies its second operand first: the point is scaled to (2, 2), then moved to (12,
    // 2). With the operands exchanged below it is moved to (11, 1) first and then doubled to (22,
    // 2).
    QVGPoint p = QVGPointApplyAffineTransform({ 1, 1 }, QVGAffineTransformMultiply(translate, scale));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 2);
    p = QVGPointApplyAffineTransform({ 1, 1 }, QVGAffineTransformMultiply(scale, translate));
    EXPECT_EQ(p.x, 22);
    // The rotation's cosine is the float of the double result, not exactly 0.
    p = QVGPointApplyAffineTransform({ 1, 0 }, QVGAffineTransformMakeRotation(90));
    // The angle is rounded to float before the cosine is taken in double, which leaves a residue
    // of about -4e-8. Computing the angle in double throughout would give another value and fail
    // this exact comparison.
    EXPECT_EQ(p.x, float(std::cos(double(float(90 * M_PI / 180)))));
    EXPECT_NE(p.x, 0);
    EXPECT_EQ(p.y, 1);
}

// The public concatenation is t1 · t2 (t2 first), the same product the layer
// composes its own transforms with.
TEST(GraphicsFoundation, PublicConcatAppliesItsSecondOperandFirst)
{
    QVGAffineTransform translate = QVGAffineTransformMakeTranslation(10, 0);
    QVGAffineTransform scale = QVGAffineTransformMakeScale(2, 2);
    // In the last row the point moves to (11, 1) and then turns to (-1, 11); turning first would
    // give (9, 1).
    struct Case {
        QVGAffineTransform t1, t2;
        QVGPoint expected;
    } cases[] = {
        { translate, scale, { 12, 2 } },
        { scale, translate, { 22, 2 } },
        { QVGAffineTransformMakeRotation(90), translate, { -1, 11 } },
    };
    for (const Case& c : cases) {
        QVGPoint p = QVGPointApplyAffineTransform({ 1, 1 }, QVGAffineTransformConcat(c.t1, c.t2));
        EXPECT_NEAR(p.x, c.expected.x, 1e-5);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5);
    }
    QVGAffineTransform t1 = { 1.5f, -0.25f, 0.75f, 2, 3, -4 }, t2 = { 0.5f, 1, -2, 0.25f, -7, 9 };
    QVGAffineTransform product = QVGAffineTransformConcat(t1, t2), layer = QVGAffineTransformMultiply(t1, t2);
    // Comparing bytes is stricter than comparing values: a difference in the last bit or in the
    // sign of a zero also fails.
    EXPECT_EQ(std::memcmp(&product, &layer, sizeof product), 0);
}

TEST(GraphicsFoundation, TransformFromPoints)
{
    // The source points are the origin and the two unit vectors, so the answer can be read off the
    // targets: the origin's image (5, 6) is the translation, and the other two minus it are the
    // columns (2, 0) and (0, 3).
    QVGPoint source[3] = { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    QVGPoint target[3] = { { 5, 6 }, { 7, 6 }, { 5, 9 } };
    QVGAffineTransform t;
    ASSERT_TRUE(QVGAffineTransformMakeFromPoints(source, target, t));
    ExpectTransform(t, { 2, 0, 0, 3, 5, 6 });
    // Points on one line span no area, so they do not determine a transform and the function
    // returns false.
    QVGPoint collinear[3] = { { 0, 0 }, { 1, 1 }, { 2, 2 } };
    EXPECT_FALSE(QVGAffineTransformMakeFromPoints(collinear, target, t));
}

TEST(GraphicsFoundation, EdgesAndEquations)
{
    // Edges are given as left, top, right, bottom, not as an origin and a size.
    QVGIntegerEdges u = QVGIntegerEdgesUnion({ 0, 0, 5, 5 }, { 3, -2, 8, 4 });
    EXPECT_EQ(u.top, -2);
    EXPECT_EQ(u.right, 8);
    // The left edge 7 ends up beyond the right edge 5. Code that uses the result must compare the
    // edges itself to find an empty intersection.
    QVGIntegerEdges i = QVGIntegerEdgesIntersection({ 0, 0, 5, 5 }, { 7, 0, 9, 5 });
    EXPECT_EQ(i.left, 7); // no emptiness test
    EXPECT_EQ(i.right, 5);
    // The offset gives { 2, 3, 3, 4 }; the outset then lowers left and top by 1 and raises right
    // and bottom by 1, giving { 1, 2, 4, 5 }.
    QVGIntegerEdges o = QVGIntegerEdgesOutset(QVGIntegerEdgesOffset({ 0, 0, 1, 1 }, 2, 3), 1, 1);
    EXPECT_EQ(o.left, 1);
    EXPECT_EQ(o.bottom, 5);
    float x, y;
    // The arguments are two rows of coefficients with their right-hand side: x + y = 3 and x - y =
    // 1.
    ASSERT_TRUE(QVGSolveLinearEquations(1, 1, 3, 1, -1, 1, x, y));
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    // The second row is twice the first, so infinitely many solutions exist and none is returned.
    EXPECT_FALSE(QVGSolveLinearEquations(1, 2, 3, 2, 4, 6, x, y));
}

TEST(GraphicsFoundation, BlendModesToKit)
{
    using kit::BlendMode;
    // Copy maps to source-over, so the kit's mode alone cannot tell a copy from an ordinary draw.
    EXPECT_EQ(QVGBlendModeToKit(kQVGBlendModeCopy), BlendMode::kSrcOver);
    EXPECT_EQ(QVGBlendModeToKit(kQVGBlendModeSourceOver), BlendMode::kSrcOver);
    EXPECT_EQ(QVGBlendModeToKit(kQVGBlendModePlusDarker), BlendMode::kPlus);
    EXPECT_EQ(QVGBlendModeToKit(kQVGBlendModePlusLighter), BlendMode::kPlus);
    EXPECT_EQ(QVGBlendModeToKit(kQVGBlendModeMultiply), BlendMode::kMultiply);
    EXPECT_EQ(QVGBlendModeToKit(kQVGBlendModeSoftLight), BlendMode::kSoftLight);
    EXPECT_EQ(QVGBlendModeToKit(kQVGBlendModeHardLight), BlendMode::kHardLight);
    EXPECT_EQ(QVGBlendModeToKit(kQVGBlendModeLuminosity), BlendMode::kLuminosity);
    // Values from the first legacy mode up to 299 fall back to source-over instead of reaching the
    // kit as a number.
    for (uint32_t mode = kQVGBlendModeFirstLegacy; mode < 300; mode++)
        EXPECT_EQ(QVGBlendModeToKit(QVGBlendMode(mode)), BlendMode::kSrcOver) << mode;
}

TEST(GraphicsFoundation, UnpremultipliedRasterIsNeverWrapped)
{
    // The first pixel is red at alpha 128, so premultiplying gives 255*128/255 = 128, or
    // 0x80800000. The second is opaque and must come out unchanged.
    uint32_t pixels[2] = { 0x80FF0000, 0xFF102030 };
    QVGRaster raster { kQVGRasterFormatUnpremultiplied, 2, 1, 8, pixels };
    for (QVGRasterMode mode : { kQVGRasterModeWrap, kQVGRasterModeSharedCopy, kQVGRasterModeCopy }) {
        kit::Bitmap bitmap;
        ASSERT_TRUE(QVGRasterToBitmap(raster, mode, bitmap));
        // Even wrap mode gets its own memory here, since the kit bitmap is premultiplied and the
        // stored values have to change.
        EXPECT_NE(static_cast<void*>(bitmap.getPixels()), static_cast<void*>(pixels)) << mode;
        EXPECT_EQ(bitmap.row32(0)[0], 0x80800000u) << mode;
        EXPECT_EQ(bitmap.row32(0)[1], 0xFF102030u) << mode;
        EXPECT_EQ(bitmap.alphaType(), kit::AlphaType::kPremul);
    }
    // The conversion must not happen in place: the caller's pixels still hold the unpremultiplied
    // value after all three modes.
    EXPECT_EQ(pixels[0], 0x80FF0000u);
}

TEST(GraphicsFoundation, PremultiplyRoundsCorrectly)
{
    std::vector<uint32_t> pixels;
    // 52 alphas by 86 colour values give 4472 pixels in a single row. Green runs opposite to red
    // and blue, so a mixed-up channel is noticed.
    for (uint32_t alpha = 0; alpha < 256; alpha += 5)
        for (uint32_t c = 0; c < 256; c += 3) pixels.push_back((alpha << 24) | (c << 16) | ((255 - c) << 8) | c);
    QVGRaster raster { kQVGRasterFormatUnpremultiplied, uint32_t(pixels.size()), 1, uint32_t(pixels.size() * 4),
        pixels.data() };
    kit::Bitmap bitmap;
    ASSERT_TRUE(QVGRasterToBitmap(raster, kQVGRasterModeCopy, bitmap));
    for (size_t index = 0; index < pixels.size(); index++) {
        uint32_t alpha = pixels[index] >> 24;
        uint32_t out = bitmap.row32(0)[index];
        for (int shift : { 0, 8, 16 }) {
            uint32_t c = (pixels[index] >> shift) & 0xFF;
            // The product is rounded to nearest, not truncated: colour 27 at alpha 5 gives 135/255
            // = 0.53 and so 1. An exact half cannot occur because 255 is odd, so the tie rule of
            // lround does not matter.
            EXPECT_EQ((out >> shift) & 0xFF, uint32_t(std::lround(c * alpha / 255.0))) << index << " " << shift;
        }
        EXPECT_EQ(out >> 24, alpha);
    }
}

TEST(GraphicsFoundation, RasterModesByStride)
{
    // Rows 12 bytes apart for 2 pixels: copy makes tight rows, wrap keeps them.
    uint32_t pixels[6] = { 1, 2, 0xDEAD, 3, 4, 0xBEEF };
    QVGRaster raster { kQVGRasterFormatPremultiplied, 2, 2, 12, pixels };
    kit::Bitmap copy, wrapped, shared;
    ASSERT_TRUE(QVGRasterToBitmap(raster, kQVGRasterModeCopy, copy));
    EXPECT_EQ(copy.rowBytes(), 8u);
    EXPECT_EQ(copy.row32(1)[0], 3u);
    EXPECT_EQ(copy.row32(1)[1], 4u);
    ASSERT_TRUE(QVGRasterToBitmap(raster, kQVGRasterModeWrap, wrapped));
    EXPECT_EQ(static_cast<void*>(wrapped.getPixels()), static_cast<void*>(pixels));
    EXPECT_EQ(wrapped.rowBytes(), 12u);
    // A shared copy has its own memory but keeps the 12-byte stride, unlike the plain copy with
    // its tight rows.
    ASSERT_TRUE(QVGRasterToBitmap(raster, kQVGRasterModeSharedCopy, shared));
    EXPECT_NE(static_cast<void*>(shared.getPixels()), static_cast<void*>(pixels));
    EXPECT_EQ(shared.rowBytes(), 12u);
    EXPECT_EQ(shared.row32(1)[1], 4u);
    kit::Bitmap opaque, alpha;
    // Only the format label changes; opacity follows from it, although the alpha bytes of these
    // pixels are 0.
    raster.format = kQVGRasterFormatNoAlpha;
    ASSERT_TRUE(QVGRasterToBitmap(raster, kQVGRasterModeWrap, opaque));
    EXPECT_TRUE(opaque.isOpaque());
    raster.format = kQVGRasterFormatAlpha;
    ASSERT_TRUE(QVGRasterToBitmap(raster, kQVGRasterModeCopy, alpha));
    EXPECT_EQ(alpha.colorType(), kit::ColorType::kAlpha8);
    // An alpha raster has one byte per pixel, so a tight row of 2 pixels is 2 bytes.
    EXPECT_EQ(alpha.rowBytes(), 2u);
}

TEST(GraphicsFoundation, Masks)
{
    // A null mask is accepted and has empty bounds.
    EXPECT_EQ(QVGMaskGetBounds(nullptr).width, 0);
    QVGMask* mask = nullptr;
    // 12 bytes hold 4 by 3 pixels at one byte each. They stay unset because only the bounds are
    // read.
    void* pixels = std::malloc(12);
    ASSERT_TRUE(QVGMaskCreate({ kQVGMaskFormatAlpha8, 2, 3, 4, 3, pixels }, mask));
    QVGRectangle bounds = QVGMaskGetBounds(mask);
    EXPECT_EQ(bounds.x, 2);
    EXPECT_EQ(bounds.y, 3);
    EXPECT_EQ(bounds.width, 4);
    EXPECT_EQ(bounds.height, 3);
    QVGMaskRelease(mask);
}

} // namespace
