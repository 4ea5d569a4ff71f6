// Images made from rasters, and regions checked against a brute-force pixel set.

#include "QVGLayerInternal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Checks images by reading them back and comparing with the buffer they came from, and regions by
// comparing them with a plain set of pixel coordinates. The image tests cover the reported format,
// opacity, memory sharing and coordinate limits. For regions, PixelsOf flattens whatever
// rectangles the region reports into a set, and AddRect builds the expected set directly, so the
// result does not depend on how a region splits its area. The transform test finds its expected
// pixels by mapping pixel centres back through the inverse.
TEST(GraphicsImage, FormatsModesAndQueries)
{
    uint32_t pixels[4] = { 0xFF000000, 0x80FF0000, 0xFFFFFFFF, 0 };
    // The last five fields are what the image should report. Unpremultiplied input is converted,
    // so it reports premultiplied, shares no memory even in wrap mode, and turns 0x80FF0000 into
    // 0x80800000. The row without alpha is opaque because of its format, although its stored alpha
    // bytes include 0x80 and 0.
    struct Case {
        QVGRasterFormat format;
        QVGRasterMode mode;
        QVGRasterFormat reported;
        bool opaque;
        bool partial;
        uint32_t second_pixel;
        bool shares_memory;
    } cases[] = {
        { kQVGRasterFormatNoAlpha, kQVGRasterModeCopy, kQVGRasterFormatNoAlpha, true, false, 0x80FF0000, false },
        { kQVGRasterFormatPremultiplied, kQVGRasterModeWrap, kQVGRasterFormatPremultiplied, false, true, 0x80FF0000,
            true },
        { kQVGRasterFormatUnpremultiplied, kQVGRasterModeWrap, kQVGRasterFormatPremultiplied, false, true,
            0x80800000, false },
        { kQVGRasterFormatUnpremultiplied, kQVGRasterModeSharedCopy, kQVGRasterFormatPremultiplied, false, true,
            0x80800000, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " mode " << c.mode);
        QVGImage* image = nullptr;
        ASSERT_TRUE(QVGImageCreateWithRasterAndMode({ c.format, 2, 2, 8, pixels }, c.mode, image));
        QVGRaster raster;
        ASSERT_TRUE(QVGImageGetRaster(image, raster));
        EXPECT_EQ(raster.format, c.reported);
        EXPECT_EQ(QVGImageIsOpaque(image), c.opaque);
        EXPECT_EQ(QVGImageHasPartialTransparency(image), c.partial);
        // Equal addresses are the proof that wrap mode made no copy.
        EXPECT_EQ(raster.pixels == pixels, c.shares_memory);
        uint32_t pixel = 0;
        ASSERT_TRUE(QVGImageGetPixel(image, 1, 0, pixel));
        EXPECT_EQ(pixel, c.second_pixel);
        EXPECT_TRUE(QVGImageGetPixel(image, 1, 1, pixel));
        // Coordinates run from 0 to size minus 1 on each axis, so 2 is already outside a 2 by 2
        // image.
        EXPECT_FALSE(QVGImageGetPixel(image, 2, 0, pixel));
        EXPECT_FALSE(QVGImageGetPixel(image, 0, 2, pixel));
        EXPECT_EQ(QVGImageGetSize(image).width, 2);
        // The retain is undone by this release, and the next one gives up the reference from
        // creation.
        QVGImageRelease(QVGImageRetain(image));
        QVGImageRelease(image);
    }
    EXPECT_EQ(pixels[1], 0x80FF0000u); // the caller's buffer is never changed
    uint8_t alpha[4] = { 0, 0, 255, 255 };
    QVGImage* mask = nullptr;
    ASSERT_TRUE(QVGImageCreateWithRaster({ kQVGRasterFormatAlpha, 2, 2, 2, alpha }, mask));
    // An alpha image reports partial transparency even though its bytes here are only 0 and 255.
    EXPECT_TRUE(QVGImageHasPartialTransparency(mask));
    uint32_t value = 0;
    // Column 0 of row 1 is byte 2 of the buffer. The coverage comes back as a plain number, not
    // shifted into the alpha byte.
    ASSERT_TRUE(QVGImageGetPixel(mask, 0, 1, value));
    EXPECT_EQ(value, 255u);
    QVGImageRelease(mask);
    // The size query, the validity test and the release accept null.
    EXPECT_EQ(QVGImageGetSize(nullptr).width, 0);
    EXPECT_FALSE(QVGImageIsValid(nullptr));
    QVGImageRelease(nullptr);
}

TEST(GraphicsImage, PartialTransparencyNeedsAnAlphaStrictlyBetween)
{
    // The values sit at both ends of the range: 0 and 255 do not count as partial, while 1 and 254
    // do. The first pixel is opaque, so the second alone decides.
    for (uint32_t alpha : { 0u, 1u, 254u, 255u }) {
        uint32_t pixels[2] = { 0xFF000000, alpha << 24 };
        QVGImage* image = nullptr;
        ASSERT_TRUE(QVGImageCreateWithRaster({ kQVGRasterFormatPremultiplied, 2, 1, 8, pixels }, image));
        EXPECT_EQ(QVGImageHasPartialTransparency(image), alpha == 1 || alpha == 254) << alpha;
        QVGImageRelease(image);
    }
}

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PixelsOf(const QVGRegion* region)
{
    PixelSet pixels;
    // The callback takes no captures, so the set travels through the context pointer. Returning
    // true keeps the iteration going.
    QVGRegionIterate(region, [](void* context, const QVGIntegerRectangle& r) {
        auto& set = *static_cast<PixelSet*>(context);
        // The height is cast to int because the sum would otherwise be unsigned: for y = -2 and
        // height 5 the comparison would treat -2 as a huge number and the loop would not run.
        for (int y = r.y; y < r.y + int(r.height); y++)
            for (int x = r.x; x < r.x + int(r.width); x++) set.insert({ x, y });
        return true;
    }, &pixels);
    return pixels;
}

void AddRect(PixelSet& set, const QVGIntegerRectangle& r)
{
    // Overlapping rectangles need no special care, since the set keeps each pixel once; a size of
    // 0 adds nothing.
    for (int y = r.y; y < r.y + int(r.height); y++)
        for (int x = r.x; x < r.x + int(r.width); x++) set.insert({ x, y });
}

TEST(GraphicsRegion, SetOperationsMatchAPixelSet)
{
    // The fixed seed repeats the same sequence on each run, so a reported trial number can be
    // reproduced.
    std::mt19937 random(7);
    // The ranges include negative positions and sizes of 0, so empty rectangles and ones crossing
    // the axes turn up among the trials.
    std::uniform_int_distribution<int> position(-10, 30), size(0, 12);
    for (int trial = 0; trial < 50; trial++) {
        QVGRegion* region = nullptr;
        QVGRegion* other = nullptr;
        ASSERT_TRUE(QVGRegionCreate(region));
        ASSERT_TRUE(QVGRegionCreate(other));
        PixelSet expected, second;
        for (int index = 0; index < 4; index++) {
            QVGIntegerRectangle r { position(random), position(random), uint32_t(size(random)), uint32_t(size(random)) };
            QVGRegionAddRect(region, r);
            AddRect(expected, r);
            QVGIntegerRectangle s { position(random), position(random), uint32_t(size(random)), uint32_t(size(random)) };
            QVGRegionAddRect(other, s);
            AddRect(second, s);
        }
        // Stops the test here if the construction is already wrong, because the later sets are
        // derived from expected.
        ASSERT_EQ(PixelsOf(region), expected) << trial;
        QVGRegion* both = nullptr;
        // The intersection changes its first operand, so it works on a copy; region is still
        // needed for the union below.
        ASSERT_TRUE(QVGRegionCopy(region, both));
        QVGRegionIntersectRegion(both, other);
        PixelSet intersection;
        for (const auto& pixel : expected)
            if (second.count(pixel)) intersection.insert(pixel);
        EXPECT_EQ(PixelsOf(both), intersection) << trial;
        QVGRegionAddRegion(region, other);
        PixelSet united = expected;
        united.insert(second.begin(), second.end());
        EXPECT_EQ(PixelsOf(region), united) << trial;
        // The translation works on the united region, so its expected set comes from united and
        // not from expected.
        QVGRegionTranslate(region, 3, -2);
        PixelSet moved;
        for (const auto& [x, y] : united) moved.insert({ x + 3, y - 2 });
        EXPECT_EQ(PixelsOf(region), moved) << trial;
        QVGRegionDestroy(both);
        QVGRegionDestroy(region);
        QVGRegionDestroy(other);
    }
}

TEST(GraphicsRegion, EdgeCases)
{
    QVGRegion* region = nullptr;
    ASSERT_TRUE(QVGRegionCreate(region));
    int calls = 0;
    // Returns false to ask the iteration to stop after the first rectangle.
    auto count = [](void* context, const QVGIntegerRectangle&) {
        ++*static_cast<int*>(context);
        return false;
    };
    // An empty region makes no calls and still returns true: false means the callback stopped it,
    // or the region is null as tested below.
    EXPECT_TRUE(QVGRegionIterate(region, count, &calls));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(QVGRegionIsEmpty(region));
    // A rectangle with a height but no width adds nothing.
    QVGRegionAddRect(region, { 10, 10, 0, 5 });
    EXPECT_TRUE(QVGRegionIsEmpty(region));
    QVGRegionAddRect(region, { 0, 0, 10, 10 });
    // The two squares touch at x = 10, giving bounds from 0 to 20.
    QVGRegionAddRect(region, { 10, 0, 10, 10 });
    QVGIntegerRectangle bounds = QVGRegionGetBounds(region);
    EXPECT_EQ(bounds.width, 20u);
    EXPECT_EQ(bounds.height, 10u);
    // This rectangle lies apart from the others, so the region cannot be a single rectangle. One
    // call and a false result then show that the iteration really stopped early.
    QVGRegionAddRect(region, { 0, 20, 5, 5 });
    EXPECT_FALSE(QVGRegionIterate(region, count, &calls));
    EXPECT_EQ(calls, 1);
    // Setting an empty rectangle clears what the region held before.
    QVGRegionSetRect(region, { 10, 10, 0, 5 });
    EXPECT_TRUE(QVGRegionIsEmpty(region));
    EXPECT_TRUE(QVGRegionIsEmpty(nullptr));
    EXPECT_EQ(QVGRegionGetBounds(nullptr).width, 0u);
    EXPECT_FALSE(QVGRegionAddRect(nullptr, { 0, 0, 1, 1 }));
    EXPECT_FALSE(QVGRegionIterate(nullptr, count, &calls));
    QVGRegionDestroy(region);
}

TEST(GraphicsRegion, Transforms)
{
    QVGRegion* region = nullptr;
    ASSERT_TRUE(QVGRegionCreate(region));
    QVGRegionAddRect(region, { 1, 1, 1, 1 });
    QVGRegion* scaled = nullptr;
    ASSERT_TRUE(QVGRegionCopyWithTransform(region, QVGAffineTransformMakeScale(1.5f, 1.5f), scaled));
    // The pixel from 1 to 2 scales to 1.5 to 3, and the result covers 1 to 3.
    QVGIntegerRectangle bounds = QVGRegionGetBounds(scaled);
    EXPECT_EQ(bounds.x, 1);
    EXPECT_EQ(bounds.width, 2u);
    QVGRegionDestroy(scaled);

    // A 90-degree turn takes the outline route and gives the turned pixels;
    // 45 degrees gives a stair-stepped diamond: the pixels whose centres lie
    // inside the turned square.
    QVGRegionSetRect(region, { 0, 0, 10, 4 });
    // Together with the first rectangle this makes an L of 40 + 24 = 64 pixels. The shape is not
    // symmetric, so a turn in the wrong direction would be noticed.
    QVGRegionAddRect(region, { 0, 4, 4, 6 });
    for (float degrees : { 90.0f, 45.0f }) {
        QVGAffineTransform turn = QVGAffineTransformMakeRotation(degrees);
        // The translation is written into the finished rotation, so it acts after the turn: at 90
        // degrees the point (x, y) goes to (20 - y, 3 + x).
        turn.tx = 20;
        turn.ty = 3;
        QVGRegion* turned = nullptr;
        ASSERT_TRUE(QVGRegionCopyWithTransform(region, turn, turned));
        QVGAffineTransform back = QVGAffineTransformInvert(turn);
        PixelSet expected;
        // The search range is wider than the turned shape at either angle, so no expected pixel is
        // missed.
        for (int y = -20; y < 40; y++)
            for (int x = -20; x < 60; x++) {
                // Half a pixel is added because a pixel belongs to the region when its centre
                // does. The centre goes back into the untransformed plane, where the L is a simple
                // test of two rectangles.
                QVGPoint p = QVGPointApplyAffineTransform({ x + 0.5f, y + 0.5f }, back);
                bool inside = (p.x > 0 && p.x < 10 && p.y > 0 && p.y < 4) || (p.x > 0 && p.x < 4 && p.y > 0 && p.y < 10);
                // Centres on the outline may go either way.
                bool near_edge = std::fabs(p.x - std::round(p.x)) < 1e-3 || std::fabs(p.y - std::round(p.y)) < 1e-3;
                if (inside && !near_edge) expected.insert({ x, y });
            }
        PixelSet actual = PixelsOf(turned);
        for (const auto& pixel : expected) EXPECT_TRUE(actual.count(pixel)) << degrees << ": " << pixel.first << "," << pixel.second;
        // Leaves room for a few centres on the outline, which were kept out of expected.
        EXPECT_LE(actual.size(), expected.size() + 4) << degrees;
        // The L has an area of 64, so at least 50 pixels must remain. Without this limit an empty
        // result could pass if expected were empty too.
        EXPECT_GE(actual.size(), 50u) << degrees;
        QVGRegionDestroy(turned);
    }
    QVGRegionDestroy(region);
}

} // namespace
