// Engine regions against a brute-force set of pixels: random rectangle
// unions, region unions (the region itself among the operands) and
// transforms, and the 16-bit limits of what comes back out.

#include "QVRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The pixels of a square window of the plane, one flag each.
constexpr int kLow = -24;
// The upper limit is exclusive, so the window has 80 pixels a side. It must hold whatever the
// tests draw: RandomRect reaches from -16 to 40 + 14 = 54. PixelSet::At does not check its
// arguments, so wider random ranges need a wider window.
constexpr int kHigh = 56;
constexpr int kSide = kHigh - kLow;

struct PixelSet {
    // Rows follow one another, shifted so that (-24, -24) is element 0; pixel (0, 0) is then 24 *
    // 80 + 24 = 1944.
    std::vector<uint8_t> in = std::vector<uint8_t>(size_t(kSide) * kSide, 0);
    uint8_t& At(int x, int y) { return in[size_t(y - kLow) * kSide + size_t(x - kLow)]; }
    // Right and bottom edges are exclusive, so a rectangle of zero width or height adds nothing.
    // The sums are made in int and cannot wrap at 16 bits.
    void Add(const QVRectangle& r)
    {
        for (int y = r.y; y < r.y + r.height; y++)
            for (int x = r.x; x < r.x + r.width; x++) At(x, y) = 1;
    }
    void Add(const PixelSet& other)
    {
        for (size_t i = 0; i < in.size(); i++) in[i] |= other.in[i];
    }
    // The edges start inverted, so an empty set leaves right below left and returns all zeros.
    // Right and bottom are kept one past the last pixel: the single pixel (3, 4) gives { 3, 4, 1,
    // 1 }.
    QVRectangle Bounds()
    {
        int left = kHigh, top = kHigh, right = kLow, bottom = kLow;
        for (int y = kLow; y < kHigh; y++)
            for (int x = kLow; x < kHigh; x++)
                if (At(x, y)) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
                }
        if (right <= left) return { 0, 0, 0, 0 };
        return { int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top) };
    }
};

// The region's pixels, each rectangle painted once; overlapping rectangles
// or pixels outside the window fail the test.
bool Paint(void* user_data, const QVRectangle& r)
{
    auto* set = static_cast<PixelSet*>(user_data);
    for (int y = r.y; y < r.y + r.height; y++) {
        for (int x = r.x; x < r.x + r.width; x++) {
            EXPECT_TRUE(x >= kLow && x < kHigh && y >= kLow && y < kHigh) << x << ", " << y;
            // EXPECT_TRUE records a failure but carries on, so this return is what keeps At from
            // indexing outside the vector. False also ends the enumeration.
            if (x < kLow || x >= kHigh || y < kLow || y >= kHigh) return false;
            EXPECT_EQ(set->At(x, y), 0) << "rectangles overlap at " << x << ", " << y;
            set->At(x, y) = 1;
        }
    }
    return true;
}

// Compares pixels first, then emptiness and bounds, so a region may cut its area into rectangles
// in whatever way it likes. The ASSERT leaves only this function; a caller that wants to stop has
// to ask HasFatalFailure.
void ExpectSame(QVRegionRef region, PixelSet& model, int step)
{
    PixelSet seen;
    QVRegionForEachRect(region, Paint, &seen);
    ASSERT_TRUE(seen.in == model.in) << "after step " << step;
    QVRectangle bounds = QVRegionGetBounds(region), expected = model.Bounds();
    EXPECT_EQ(QVRegionIsEmpty(region), expected.width == 0) << step;
    EXPECT_EQ(bounds.x, expected.x) << step;
    EXPECT_EQ(bounds.y, expected.y) << step;
    EXPECT_EQ(bounds.width, expected.width) << step;
    EXPECT_EQ(bounds.height, expected.height) << step;
}

// The braces fix the order of the draws as x, y, width, height, which a function call's arguments
// would not do. Sizes start at 0 so that rectangles without area are tried as well.
QVRectangle RandomRect(std::mt19937& random)
{
    std::uniform_int_distribution<int> origin(-16, 40), size(0, 14);
    return { int16_t(origin(random)), int16_t(origin(random)), uint16_t(size(random)), uint16_t(size(random)) };
}

TEST(QVRegion, UnionsMatchAPixelSet)
{
    std::mt19937 random(20261227);
    QVRegionRef region = nullptr, other = nullptr;
    ASSERT_TRUE(QVRegionCreate(region));
    ASSERT_TRUE(QVRegionCreate(other));
    PixelSet model, other_model;
    // Each step applies one operation to the region and its counterpart to the model, then
    // compares them. Expected values come from the model, so no particular random sequence is
    // needed.
    for (int step = 0; step < 400; step++) {
        QVRectangle r = RandomRect(random);
        switch (random() % 6) {
        case 0: // becomes the rectangle
            // A rectangle without area must leave the region empty, just as the fresh model stays
            // empty after Add.
            QVRegionSetRect(region, r);
            model = PixelSet();
            model.Add(r);
            break;
        case 1:
        case 2:
            QVRegionIncludeRect(region, r);
            model.Add(r);
            break;
        case 3: // the other region grows, then joins
            // The second region is not reset during the run, so other_model gathers every
            // rectangle of cases 3 and 4, and each union brings in all of them.
            QVRegionIncludeRect(other, r);
            other_model.Add(r);
            QVRegionIncludeRegion(region, other);
            model.Add(other_model);
            break;
        case 4: // a union with the region itself as the second operand
            QVRegionIncludeRect(other, r);
            other_model.Add(r);
            // The destination is also an operand here, so its old contents must still count in the
            // result and not be cleared before they are read.
            QVRegionSetToUnion(region, other, region);
            model.Add(other_model);
            break;
        default:
            // About one step in 24 empties the region; the rest of this branch changes nothing and
            // checks the same contents again.
            if (random() % 4 == 0) {
                QVRegionSetEmpty(region);
                model = PixelSet();
            }
            break;
        }
        ExpectSame(region, model, step);
        // Breaking out instead of returning lets both regions be destroyed below.
        if (HasFatalFailure()) break;
    }
    QVRegionDestroy(other);
    QVRegionDestroy(region);
}

TEST(QVRegion, TransformsMatchAPixelSet)
{
    std::mt19937 random(7);
    struct Case {
        const char* name;
        QVGAffineTransform transform;
        // Where the pixel (x, y) lands: its new top-left and its scale.
        int a, b, c, d, tx, ty;
    } cases[] = {
        { "move", { 1, 0, 0, 1, 5, -3 }, 1, 0, 0, 1, 5, -3 },
        { "double", { 2, 0, 0, 2, 0, 0 }, 2, 0, 0, 2, 0, 0 },
        { "mirror", { -1, 0, 0, 1, 20, 0 }, -1, 0, 0, 1, 20, 0 },
        { "quarter turn", { 0, 1, -1, 0, 10, 0 }, 0, 1, -1, 0, 10, 0 },
    };
    // The integers repeat the transform, so the expected image needs no floating point: x' = a x +
    // c y + tx and y' = b x + d y + ty.
    for (const Case& c : cases) {
        QVRegionRef region = nullptr;
        ASSERT_TRUE(QVRegionCreate(region));
        PixelSet source;
        for (int index = 0; index < 5; index++) {
            QVRectangle r = RandomRect(random);
            // Halving keeps the doubled case inside the window: origins up to 20 and sizes up to 7
            // end at 27, which doubles to 54, below kHigh.
            r.x = int16_t(r.x / 2), r.y = int16_t(r.y / 2);
            r.width = uint16_t(r.width / 2), r.height = uint16_t(r.height / 2);
            QVRegionIncludeRect(region, r);
            source.Add(r);
        }
        // The image of each source pixel's square.
        PixelSet expected;
        for (int y = kLow; y < kHigh; y++) {
            for (int x = kLow; x < kHigh; x++) {
                if (!source.At(x, y)) continue;
                // Two opposite corners of the pixel are mapped. The quarter turn sends pixel (2,
                // 3) from (7, 2) to (6, 3), so its image is { 6, 2, 1, 1 }; the minimum and the
                // absolute difference below are needed because a mirrored corner can come out on
                // the other side.
                int x0 = c.a * x + c.c * y + c.tx, y0 = c.b * x + c.d * y + c.ty;
                int x1 = c.a * (x + 1) + c.c * (y + 1) + c.tx, y1 = c.b * (x + 1) + c.d * (y + 1) + c.ty;
                QVRectangle image = { int16_t(std::min(x0, x1)), int16_t(std::min(y0, y1)),
                    uint16_t(std::abs(x1 - x0)), uint16_t(std::abs(y1 - y0)) };
                expected.Add(image);
            }
        }
        QVRegionRef mapped = nullptr;
        // The transform makes a new region in mapped and leaves the source to its owner, so both
        // are destroyed.
        ASSERT_TRUE(QVRegionTransform(region, c.transform, mapped)) << c.name;
        // The step number is 0 for each transform, so the trace is what names the case in a
        // failure.
        SCOPED_TRACE(c.name);
        ExpectSame(mapped, expected, 0);
        QVRegionDestroy(mapped);
        QVRegionDestroy(region);
    }
}

TEST(QVRegion, SixteenBitLimitsAndNullRegions)
{
    QVRegionRef region = nullptr;
    ASSERT_TRUE(QVRegionCreate(region));
    // Wider than 65535 pixels: the width stops there.
    QVRegionIncludeRect(region, { -32768, 0, 65535, 4 });
    // The union runs from -32768 to 30000 + 65535 = 95535, which is 128303 pixels, so the reported
    // width is held at 65535 instead of wrapping.
    QVRegionIncludeRect(region, { 30000, 0, 65535, 4 });
    QVRectangle bounds = QVRegionGetBounds(region);
    EXPECT_EQ(bounds.x, -32768);
    EXPECT_EQ(bounds.width, 65535);
    EXPECT_EQ(bounds.height, 4);
    // Moved beyond the 16-bit origin: the origin stops at its limit, and so
    // does each rectangle handed out.
    QVRegionSetRect(region, { -30000, 32000, 10, 10 });
    QVRegionRef moved = nullptr;
    // The move gives x = -35000 and y = 37000, which are held at -32768 and 32767.
    ASSERT_TRUE(QVRegionTransform(region, { 1, 0, 0, 1, -5000, 5000 }, moved));
    bounds = QVRegionGetBounds(moved);
    EXPECT_EQ(bounds.x, -32768);
    EXPECT_EQ(bounds.y, 32767);
    QVRectangle seen {};
    // The lambda captures nothing, so it converts to a plain function pointer, and the result
    // travels through the user data. Returning false stops after the first rectangle.
    QVRegionForEachRect(
        moved,
        [](void* out, const QVRectangle& r) {
            *static_cast<QVRectangle*>(out) = r;
            return false;
        },
        &seen);
    EXPECT_EQ(seen.x, -32768);
    // Holding the origin at its limit does not shorten the rectangle.
    EXPECT_EQ(seen.width, 10);
    QVRegionDestroy(moved);
    // A rectangle without area empties the region it is set to.
    QVRegionSetRect(region, { 3, 3, 0, 9 });
    EXPECT_TRUE(QVRegionIsEmpty(region));

    // Null regions answer empty or false and change nothing.
    EXPECT_TRUE(QVRegionIsEmpty(nullptr));
    bounds = QVRegionGetBounds(nullptr);
    EXPECT_EQ(bounds.width, 0);
    QVRegionIncludeRect(nullptr, { 0, 0, 4, 4 });
    QVRegionIncludeRegion(region, nullptr);
    QVRegionSetToUnion(nullptr, region, region);
    EXPECT_FALSE(QVRegionTransform(nullptr, { 1, 0, 0, 1, 0, 0 }, moved));
    // moved still had the old region's address before this call, so the null must have been
    // written by the failing transform.
    EXPECT_EQ(moved, nullptr);
    QVRegionForEachRect(nullptr, [](void*, const QVRectangle&) { return true; }, nullptr);
    QVRegionDestroy(nullptr);
    QVRegionDestroy(region);
}

} // namespace
