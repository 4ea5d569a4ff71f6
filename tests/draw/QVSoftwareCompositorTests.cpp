// The software compositor: clipped tile offsets, the solid row, layer inks
// and opacities, and frames locked beyond 16-bit coordinates.

#include "QVSoftwareCompositor.h"

#include "QVRedrawSurface.h"
#include "QVSurfaceCombiners.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A surface whose pixels stand for a window area at any origin: locks
// return the part of the area asked for, as an ordinary window would.
class OffsetSurface final : public QVRedrawSurface {
public:
    // Every pixel starts as opaque black, the value the tests look for where nothing was drawn.
    OffsetSurface(int32_t x, int32_t y, uint32_t width, uint32_t height)
        : m_area { x, y, width, height }
        , m_pixels(size_t(width) * height, 0xFF000000)
    {
    }
    // Refuses a drawing context, so a frame on this surface can go only through LockRaster.
    bool LockContext(const QVGIntegerRectangle&, QVGContext*& r_context) override
    {
        r_context = nullptr;
        return false;
    }
    void UnlockContext(QVGContext*) override { }
    bool LockRaster(const QVGIntegerRectangle& area, QVGRaster& r_raster,
        QVGIntegerRectangle& r_locked) override
    {
        // The lock may be smaller than the area asked for, and r_locked tells the caller which
        // part it got. An empty overlap returns before a pixel address is formed or the lock is
        // counted.
        r_locked = QVGIntegerRectangleIntersection(area, m_area);
        if (r_locked.width == 0 || r_locked.height == 0) return false;
        // The stride is that of the whole surface, although the width is the locked part's. The
        // pointer already stands at the locked corner: on a 64-wide surface, a lock starting 16
        // right and 1 down begins at element 1 * 64 + 16 = 80.
        r_raster = {
            kQVGRasterFormatPremultiplied, r_locked.width, r_locked.height, m_area.width * 4,
            &m_pixels[size_t(r_locked.y - m_area.y) * m_area.width + size_t(r_locked.x - m_area.x)]
        };
        m_unlocks_pending += 1;
        return true;
    }
    void UnlockRaster(const QVGIntegerRectangle&, const QVGRaster&) override
    {
        m_unlocks_pending -= 1;
    }

    // Takes window coordinates, as the compositor does, not positions in the buffer; the point
    // must lie inside the surface's area.
    uint32_t Pixel(int32_t x, int32_t y) const
    {
        return m_pixels[size_t(y - m_area.y) * m_area.width + size_t(x - m_area.x)];
    }
    // Successful locks less unlocks, so 0 after a frame means each lock was given back.
    int m_unlocks_pending { 0 };

private:
    QVGIntegerRectangle m_area;
    std::vector<uint32_t> m_pixels;
};

struct Compositor {
    Compositor()
    {
        // The size 16 matches the tiles that Tile builds. The table is fetched from the cache
        // after its type is chosen, and only the cache is destroyed here.
        QVTileCacheCreate(16, 1 << 20, &cache);
        QVTileCacheSetCompositorType(cache, kQVTileCacheCompositorSoftware);
        table = QVTileCacheGetCompositor(cache);
    }
    ~Compositor() { QVTileCacheDestroy(cache); }
    // The region exists only for the duration of begin_frame and is destroyed whether or not the
    // frame began.
    bool Begin(QVRedrawSurface& surface, QVGIntegerRectangle area)
    {
        QVGRegion* region = nullptr;
        QVGRegionCreate(region);
        QVGRegionSetRect(region, area);
        bool ok = table->begin_frame(table->context, &surface, region);
        QVGRegionDestroy(region);
        return ok;
    }
    // Each pixel holds first plus its index, so its value tells where in the tile it came from.
    // Starting at 0xFF000001 the last one is 0xFF000100: alpha stays 255 and no pixel equals the
    // surface's black. The vector dies on return, so the tile cannot lean on it; 64 is the row
    // length in bytes.
    void* Tile(uint32_t first)
    {
        std::vector<uint32_t> pixels(16 * 16);
        for (uint32_t i = 0; i < pixels.size(); ++i)
            pixels[i] = first + i;
        void* tile = nullptr;
        table->allocate_tile(table->context, 16, pixels.data(), 64, &tile);
        return tile;
    }
    QVTileCache* cache { nullptr };
    QVTileCacheCompositor* table { nullptr };
};

} // namespace

// The tile and rectangle slots must be filled, while flush and the render and snapshot pairs stay
// null, so a caller has to test those before calling them.
TEST(QVSoftwareCompositor, FillsTheSlotsItHasAndLeavesTheOthers)
{
    Compositor c;
    EXPECT_NE(c.table->composite_tile, nullptr);
    EXPECT_NE(c.table->composite_rect, nullptr);
    EXPECT_EQ(c.table->flush, nullptr);
    EXPECT_EQ(c.table->begin_render, nullptr);
    EXPECT_EQ(c.table->end_render, nullptr);
    EXPECT_EQ(c.table->begin_snapshot, nullptr);
    EXPECT_EQ(c.table->end_snapshot, nullptr);
}

TEST(QVSoftwareCompositor, AClippedTileCompositesOnlyItsOverlapFromTheMatchingSourcePixel)
{
    struct Case {
        int32_t x, y;
        QVGIntegerRectangle clip;
        QVGIntegerRectangle drawn;
    };
    // The drawn area is the overlap of the 16 by 16 tile with the clip. At (-6, -3) that leaves 16
    // - 6 = 10 by 16 - 3 = 13 pixels, and the first one drawn is tile pixel (6, 3), with the value
    // 0xFF000001 + 3 * 16 + 6.
    const Case cases[] = {
        { 0, 0, { 0, 0, 64, 64 }, { 0, 0, 16, 16 } },
        { 8, 4, { 0, 0, 64, 64 }, { 8, 4, 16, 16 } },
        { -6, -3, { 0, 0, 64, 64 }, { 0, 0, 10, 13 } },
        { 56, 60, { 0, 0, 64, 64 }, { 56, 60, 8, 4 } },
        { 10, 10, { 14, 12, 5, 30 }, { 14, 12, 5, 14 } },
        { 30, 30, { 0, 0, 20, 20 }, { 0, 0, 0, 0 } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        Compositor c;
        OffsetSurface surface(0, 0, 64, 64);
        void* tile = c.Tile(0xFF000001);
        ASSERT_TRUE(c.Begin(surface, { 0, 0, 64, 64 }));
        ASSERT_TRUE(c.table->begin_layer(c.table->context, &k.clip, 255, kQVInkSrcCopy));
        // A tile wholly outside the clip must still return true: the last case draws nothing and
        // is not a failure.
        ASSERT_TRUE(c.table->composite_tile(c.table->context, k.x, k.y, tile));
        c.table->end_frame(c.table->context, &surface);
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                bool inside = x >= k.drawn.x && x < k.drawn.x + int32_t(k.drawn.width)
                    && y >= k.drawn.y && y < k.drawn.y + int32_t(k.drawn.height);
                // Opaque pixels at opacity 255 arrive unchanged, so they can be compared exactly.
                // Checking the whole surface also catches pixels drawn outside the overlap.
                uint32_t expected
                    = inside ? 0xFF000001 + uint32_t((y - k.y) * 16 + (x - k.x)) : 0xFF000000;
                ASSERT_EQ(surface.Pixel(x, y), expected) << x << "," << y;
            }
        // The tile goes back while its compositor still exists; c destroys the cache at the end of
        // the iteration.
        c.table->deallocate_tile(c.table->context, tile);
    }
}

TEST(QVSoftwareCompositor, ALockPastSixteenBitsDrawsAtTheLockedOrigin)
{
    // A window area at x = 40000, 70000 wide in the frame rectangle's terms.
    Compositor c;
    OffsetSurface surface(40000, 5, 64, 32);
    void* tile = c.Tile(0xFF000001);
    ASSERT_TRUE(c.Begin(surface, { 40000, 5, 70000, 32 }));
    // The frame rectangle has 16-bit fields, so x = 40000 is reported as 32767. The width is that
    // of the 64 pixels locked, not of the 70000 asked for.
    QVRectangle frame = QVSoftwareCompositorGetFrameRect(c.table->context);
    EXPECT_EQ(frame.x, 32767);
    EXPECT_EQ(frame.width, 64u);
    // Drawing must subtract the locked origin and not the clamped one: 40016 - 40000 puts the tile
    // at column 16, whereas 40016 - 32767 would give 7249, far outside the raster.
    ASSERT_TRUE(c.table->composite_tile(c.table->context, 40016, 5, tile));
    ASSERT_TRUE(c.table->composite_rect(c.table->context, 40040, 21, 0xFF00FF00));
    c.table->end_frame(c.table->context, &surface);
    EXPECT_EQ(surface.Pixel(40016, 5), 0xFF000001u);
    // The tile's last pixel, 15 right and 15 down from (40016, 5).
    EXPECT_EQ(surface.Pixel(40031, 20), 0xFF000001u + 15 * 16 + 15);
    EXPECT_EQ(surface.Pixel(40015, 5), 0xFF000000u);
    EXPECT_EQ(surface.Pixel(40040, 21), 0xFF00FF00u);
    EXPECT_EQ(surface.Pixel(40039, 21), 0xFF000000u);
    EXPECT_EQ(surface.m_unlocks_pending, 0);
    c.table->deallocate_tile(c.table->context, tile);

    // The clamp itself: a lock whose origin and size pass 16 bits.
    class Wide final : public QVRedrawSurface {
    public:
        bool LockContext(const QVGIntegerRectangle&, QVGContext*&) override { return false; }
        void UnlockContext(QVGContext*) override { }
        // Claims to lock whatever is asked but supplies no pixels, so a frame on this surface may
        // be measured and not drawn on.
        bool LockRaster(const QVGIntegerRectangle& area, QVGRaster& r_raster,
            QVGIntegerRectangle& r_locked) override
        {
            r_locked = area;
            r_raster = { kQVGRasterFormatPremultiplied, area.width, area.height, 0, nullptr };
            return true;
        }
        void UnlockRaster(const QVGIntegerRectangle&, const QVGRaster&) override { }
    } wide;
    // Each field is limited separately: -40000 becomes -32768, 40000 becomes 32767 and 70000
    // becomes 65535.
    ASSERT_TRUE(c.Begin(wide, { -40000, 40000, 70000, 1 }));
    frame = QVSoftwareCompositorGetFrameRect(c.table->context);
    EXPECT_EQ(frame.x, -32768);
    EXPECT_EQ(frame.y, 32767);
    EXPECT_EQ(frame.width, 65535u);
}

TEST(QVSoftwareCompositor, TheSolidRowIsFilledOnlyWhenItsColourChanges)
{
    Compositor c;
    OffsetSurface surface(0, 0, 64, 16);
    ASSERT_TRUE(c.Begin(surface, { 0, 0, 64, 16 }));
    // The counter is read as a baseline, so the test does not depend on fills made before its
    // first rectangle.
    uint32_t fills = QVSoftwareCompositorGetSolidFills(c.table->context);
    ASSERT_TRUE(c.table->composite_rect(c.table->context, 0, 0, 0xFFFF0000));
    // The same colour again must reuse the row, so two rectangles cost one fill; the blue one
    // below costs the second.
    ASSERT_TRUE(c.table->composite_rect(c.table->context, 16, 0, 0xFFFF0000));
    EXPECT_EQ(QVSoftwareCompositorGetSolidFills(c.table->context), fills + 1);
    ASSERT_TRUE(c.table->composite_rect(c.table->context, 32, 0, 0xFF0000FF));
    EXPECT_EQ(QVSoftwareCompositorGetSolidFills(c.table->context), fills + 2);
    c.table->end_frame(c.table->context, &surface);
    // This pixel lies in the second square's last row, which shows that the reused row still held
    // red and was repeated all the way down. Column 50 is past the third square's end at 32 + 16 =
    // 48.
    EXPECT_EQ(surface.Pixel(20, 15), 0xFFFF0000u);
    EXPECT_EQ(surface.Pixel(40, 15), 0xFF0000FFu);
    EXPECT_EQ(surface.Pixel(50, 15), 0xFF000000u);
}

TEST(QVSoftwareCompositor, ALayerUsesItsInkAndOpacityAndTheSceneryAfterItSourceOver)
{
    Compositor c;
    OffsetSurface surface(0, 0, 32, 16);
    // Premultiplied: alpha is 192 and no colour channel exceeds it.
    const uint32_t color = 0xC0604020;
    QVGIntegerRectangle everything { 0, 0, 32, 16 };
    ASSERT_TRUE(c.Begin(surface, everything));
    ASSERT_TRUE(c.table->begin_layer(c.table->context, &everything, 200, kQVInkBlendOverlay));
    ASSERT_TRUE(c.table->composite_rect(c.table->context, 0, 0, color));
    ASSERT_TRUE(c.table->end_layer(c.table->context));
    // Drawn after end_layer, so the layer's overlay and its opacity of 200 must no longer apply.
    ASSERT_TRUE(c.table->composite_rect(c.table->context, 16, 0, color));
    c.table->end_frame(c.table->context, &surface);

    uint32_t overlay = 0xFF000000;
    // The expected pixels come from the combiners themselves, run on one pixel over the surface's
    // initial black. The test therefore checks which ink and opacity the compositor picks, not the
    // arithmetic.
    kQVSurfaceCombiners[kQVInkBlendOverlay](&overlay, 4, &color, 4, 1, 1, 200);
    uint32_t over = 0xFF000000;
    QVSurfaceCombineSrcOver(&over, 4, &color, 4, 1, 1, 255);
    EXPECT_EQ(surface.Pixel(3, 3), overlay);
    EXPECT_EQ(surface.Pixel(20, 3), over);
}

TEST(QVSoftwareCompositor, AFailedLockDrawsNothing)
{
    Compositor c;
    OffsetSurface surface(0, 0, 16, 16);
    // The area misses the surface, so LockRaster returns false before counting a lock. begin_frame
    // has to pass that on, and there is nothing to unlock.
    EXPECT_FALSE(c.Begin(surface, { 100, 100, 16, 16 }));
    EXPECT_EQ(surface.m_unlocks_pending, 0);
}
