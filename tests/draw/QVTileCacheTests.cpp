// The tile cache: runs, closed cells, reuse, invalidation, solid tiles, the
// limits, sprite grids, and frames checked against drawing directly.

#include "QVTileCache.h"

#include "TileScene.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kHalfWhite = 0x80808080;

QVTileSceneLayer Scenery(QVGIntegerRectangle rect, uint32_t color, uint32_t mark = 0xFFFFFFFF)
{
    QVTileSceneLayer layer;
    layer.rect = rect;
    layer.color = color;
    layer.mark = mark;
    return layer;
}

QVTileSceneLayer Sprite(QVGIntegerRectangle rect, uint32_t color, uint32_t ink = kQVInkBlendSrcOver)
{
    QVTileSceneLayer layer = Scenery(rect, color);
    layer.sprite = true;
    layer.ink = ink;
    return layer;
}

uint32_t SpriteGroups(QVTileCache* cache)
{
    uint32_t count = 0;
    const uint16_t* items = QVTileCacheGetCompositeList(cache, &count);
    uint32_t groups = 0;
    bool inside = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (items[i] != 0) continue;
        if (!inside) {
            groups += 1;
            inside = true;
        } else {
            inside = false;
        }
    }
    return groups;
}

} // namespace

TEST(QVTileCache, AnOpaqueLayerClosesItsCellsToWhatLiesBehind)
{
    // 64 x 64 at tile size 32: the front layer covers the left column of
    // cells completely; the sprite and the blue layer lie only behind it.
    QVTileScene scene(64, 64, 32, 1 << 20);
    scene.Layers().push_back(Scenery({ 0, 0, 32, 64 }, kRed, kRed));
    scene.Layers().push_back(Sprite({ 4, 4, 20, 20 }, kGreen));
    scene.Layers().push_back(Scenery({ 0, 0, 32, 64 }, kBlue));
    ASSERT_TRUE(scene.Frame());
    EXPECT_EQ(scene.Layers()[1].renders, 0u);
    EXPECT_EQ(scene.Layers()[2].renders, 0u);
    EXPECT_EQ(SpriteGroups(scene.Cache()), 0u);
    EXPECT_EQ(scene.LargestDifference(), 0);
}

TEST(QVTileCache, ASpriteSplitsTheRunsItCoversAndAnUpdateDropsOnlyOneRun)
{
    QVTileScene scene(64, 32, 32, 1 << 20);
    scene.Layers().push_back(Scenery({ 0, 0, 64, 32 }, kHalfWhite, kHalfWhite));
    scene.Layers().push_back(Sprite({ 8, 8, 16, 16 }, kGreen));
    scene.Layers().push_back(Scenery({ 0, 0, 64, 32 }, kBlue));
    ASSERT_TRUE(scene.Frame());
    // Left cell: two runs (front, and blue + black); right cell: one.
    EXPECT_EQ(QVTileCacheGetNewTileCount(scene.Cache()), 3u + 1u);
    EXPECT_LE(scene.LargestDifference(), 1);

    // The same frame again renders nothing and composites the same list.
    uint32_t count = 0;
    const uint16_t* items = QVTileCacheGetCompositeList(scene.Cache(), &count);
    std::vector<uint16_t> before(items, items + count);
    uint32_t renders = scene.TotalRenders();
    ASSERT_TRUE(scene.Frame());
    EXPECT_EQ(scene.TotalRenders(), renders);
    EXPECT_EQ(QVTileCacheGetNewTileCount(scene.Cache()), 0u);
    items = QVTileCacheGetCompositeList(scene.Cache(), &count);
    EXPECT_EQ(std::vector<uint16_t>(items, items + count), before);

    // The blue layer changes in the left cell: only its run there is drawn
    // again; the front run in the same cell stays.
    scene.Layers()[2].color = kRed;
    QVGIntegerRectangle left { 0, 0, 32, 32 };
    QVTileCacheUpdateScenery(scene.Cache(), scene.Layers()[2].id, &left);
    uint32_t front = scene.Layers()[0].renders;
    ASSERT_TRUE(scene.Frame());
    EXPECT_EQ(QVTileCacheGetNewTileCount(scene.Cache()), 1u);
    EXPECT_EQ(scene.Layers()[0].renders, front);
    // The left cell shows the change; the right cell, not updated, still
    // shows the blue it cached.
    std::vector<uint32_t> direct = scene.Direct();
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            ASSERT_NEAR(double(scene.Surface().GetPixel(x, y) & 0xFF),
                double(direct[y * 64 + x] & 0xFF), 1);
    EXPECT_NE(scene.Surface().GetPixel(50, 2), direct[2 * 64 + 50]);
}

TEST(QVTileCache, OneColourTilesKeepNoPixelsAndClearOnesAreNotComposited)
{
    QVTileScene scene(64, 64, 32, 1 << 20);
    // A clear sprite: its tiles are solid with alpha 0.
    scene.Layers().push_back(Sprite({ 0, 0, 64, 64 }, 0, kQVInkBlendSrcOver));
    scene.Layers().back().mark = 0;
    scene.Layers().push_back(Scenery({ 0, 0, 64, 64 }, kBlue, kBlue));
    QVTileCacheCompositor* table = QVTileCacheGetCompositor(scene.Cache());
    static uint32_t s_rects;
    static uint32_t s_tiles;
    s_rects = s_tiles = 0;
    static bool (*s_rect)(void*, int32_t, int32_t, uint32_t);
    static bool (*s_tile)(void*, int32_t, int32_t, void*);
    s_rect = table->composite_rect;
    s_tile = table->composite_tile;
    table->composite_rect = [](void* c, int32_t x, int32_t y, uint32_t color) {
        s_rects += 1;
        return s_rect(c, x, y, color);
    };
    table->composite_tile = [](void* c, int32_t x, int32_t y, void* tile) {
        s_tiles += 1;
        return s_tile(c, x, y, tile);
    };
    ASSERT_TRUE(scene.Frame());
    EXPECT_EQ(QVTileCacheGetBytesUsed(scene.Cache()), 0u);
    EXPECT_EQ(s_tiles, 0u);
    // Only the four blue tiles; the clear sprite's four are skipped.
    EXPECT_EQ(s_rects, 4u);
    EXPECT_EQ(scene.LargestDifference(), 0);
}

TEST(QVTileCache, ALimitBelowOneFrameFailsTheFrame)
{
    // Each tile holds two colours, so each needs a buffer of 4 KiB; three
    // do not fit in 8 KiB.
    QVTileScene scene(96, 32, 32, 8192);
    for (int32_t x = 0; x < 96; x += 32)
        scene.Layers().push_back(Scenery({ x, 0, 32, 32 }, kRed));
    EXPECT_FALSE(scene.Frame());
    EXPECT_FALSE(QVTileCacheIsValid(scene.Cache()));
    // With room for them the next frame (after the flush) succeeds.
    QVTileCacheSetCacheLimit(scene.Cache(), 3 * 4096);
    EXPECT_TRUE(scene.Frame());
    EXPECT_EQ(scene.LargestDifference(), 0);
}

TEST(QVTileCache, LeastRecentlyUsedTilesMakeRoomBetweenFrames)
{
    QVTileScene scene(64, 32, 32, 2 * 4096);
    scene.Layers().push_back(Scenery({ 0, 0, 32, 32 }, kRed));
    scene.Layers().push_back(Scenery({ 32, 0, 32, 32 }, kGreen));
    ASSERT_TRUE(scene.Frame());
    // The left layer hides: its tile is no longer used, and the right
    // layer's new content evicts it.
    scene.SetVisible(0, false);
    scene.SetColor(1, kBlue);
    ASSERT_TRUE(scene.Frame());
    EXPECT_LE(QVTileCacheGetBytesUsed(scene.Cache()), 2u * 4096);
    EXPECT_EQ(scene.LargestDifference(), 0);
}

TEST(QVTileCache, CapsOnRecordsSpritesAndLayersFailTheFrame)
{
    struct Case {
        const char* what;
        uint32_t sceneries;
        uint32_t sprites;
        uint32_t tile_limit;
        bool valid;
    };
    const Case cases[] = {
        // 16 cells of tiles; records 1 to 16 (index 0 unused) need a limit
        // of 17.
        { "records within the limit", 16, 0, 17, true },
        { "one record too many", 16, 0, 16, false },
        { "the last sprite id", 0, 65535, 65536, true },
        { "a sprite past the last id", 0, 65536, 65536, false },
        { "the last frame number", 65533, 0, 65536, true },
        { "a scenery layer past the last number", 65534, 0, 65536, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVTileCache* cache = nullptr;
        ASSERT_TRUE(QVTileCacheCreate(16, 1 << 24, &cache));
        QVTileCacheSetCompositorType(cache, kQVTileCacheCompositorSoftware);
        QVTileCacheSetTileLimit(cache, c.tile_limit);
        QVGIntegerRectangle viewport { 0, 0, 64, 64 };
        QVTileCacheSetViewport(cache, &viewport);
        QVTileSceneLayer content = Scenery({ 0, 0, 64, 64 }, kRed);
        auto render = [](void*, QVGContext*, const QVGIntegerRectangle*) { return true; };
        QVTileCacheBeginFrame(cache);
        for (uint32_t i = 0; i < c.sprites; ++i) {
            QVTileCacheLayer sprite { 0, { 0, 0, 0, 0 }, false, { 0, 0, 0, 0 }, 255, 29, render,
                &content };
            QVTileCacheRenderSprite(cache, &sprite);
        }
        for (uint32_t i = 0; i < c.sceneries; ++i) {
            // One pixel each, never opaque: the cells stay open.
            QVTileCacheLayer layer { 0, { 0, 0, 1, 1 }, false, { int32_t(i % 64), 0, 1, 1 }, 255,
                29, render, &content };
            QVTileCacheRenderScenery(cache, &layer);
        }
        QVTileCacheLayer back { 0, viewport, true, viewport, 255, 29, render, &content };
        QVTileCacheRenderScenery(cache, &back);
        QVTileCacheEndFrame(cache);
        EXPECT_EQ(QVTileCacheIsValid(cache), c.valid);
        QVTileCacheDestroy(cache);
    }
}

TEST(QVTileCache, AScrolledSpriteKeepsItsTilesAndRebasesPastItsGrid)
{
    QVTileScene scene(128, 64, 16, 1 << 22);
    scene.Layers().push_back(Sprite({ 16, 8, 64, 48 }, kGreen, kQVInkBlendSrcOver));
    scene.Layers().push_back(Scenery({ 0, 0, 128, 64 }, kBlue));
    ASSERT_TRUE(scene.Frame());
    uint32_t renders = scene.Layers()[0].renders;
    // A scroll within the grid renders nothing new where the content was
    // cached (the mark square moves with it)...
    scene.Scroll(0, 16, 0);
    ASSERT_TRUE(scene.Frame());
    EXPECT_EQ(scene.LargestDifference(), 0);
    EXPECT_EQ(scene.Layers()[0].renders, renders + 1);
    // ... and a scroll of 300 tiles re-bases the grid: the tiles pushed off
    // are dropped, and what shows is rendered again.
    for (int i = 0; i < 3; ++i) {
        scene.Scroll(0, -1600, 0);
        ASSERT_TRUE(scene.Frame());
        EXPECT_EQ(scene.LargestDifference(), 0);
    }
    for (int i = 0; i < 3; ++i) {
        scene.Scroll(0, 0, 1600);
        ASSERT_TRUE(scene.Frame());
        EXPECT_EQ(scene.LargestDifference(), 0);
    }
}

TEST(QVTileCache, ASnapshotNeedsACompositorThatTakesThem)
{
    QVTileScene scene(32, 32, 32, 1 << 20);
    ASSERT_TRUE(scene.Frame());
    QVGImage* image = nullptr;
    QVGIntegerRectangle rect { 0, 0, 32, 32 };
    EXPECT_FALSE(QVTileCacheSnapshot(scene.Cache(), &rect, &image));
    EXPECT_EQ(image, nullptr);
}

TEST(QVTileCache, SettingsAndTypes)
{
    EXPECT_TRUE(QVTileCacheIsCompositorTypeSupported(0));
    EXPECT_TRUE(QVTileCacheIsCompositorTypeSupported(1));
    for (uint32_t type = 2; type <= 6; ++type)
        EXPECT_FALSE(QVTileCacheIsCompositorTypeSupported(type));
    QVTileCache* cache = nullptr;
    EXPECT_FALSE(QVTileCacheCreate(24, 1024, &cache));
    EXPECT_FALSE(QVTileCacheCreate(512, 1024, &cache));
    ASSERT_TRUE(QVTileCacheCreate(32, 1024, &cache));
    EXPECT_TRUE(QVTileCacheIsValid(cache));
    QVTileCacheSetTileSize(cache, 48);
    EXPECT_EQ(QVTileCacheGetTileSize(cache), 32u);
    QVTileCacheSetTileSize(cache, 64);
    EXPECT_EQ(QVTileCacheGetTileSize(cache), 64u);
    EXPECT_TRUE(QVTileCacheIsFlushed(cache));
    QVTileCacheDeactivate(cache);
    EXPECT_FALSE(QVTileCacheIsValid(cache));
    QVTileCacheActivate(cache);
    EXPECT_TRUE(QVTileCacheIsValid(cache));
    QVTileCacheDestroy(cache);
    QVTileCacheDestroy(nullptr);
}

// After random edits the cache's frame matches the direct picture within 1
// per channel, whatever the edits dropped or kept.
TEST(QVTileCache, RandomEditsMatchTheDirectPicture)
{
    const uint32_t inks[] = { kQVInkSrcCopy, kQVInkBlendSrcOver, kQVInkBlend, kQVInkBlendOverlay,
        kQVInkBlendMultiply, kQVInkSrcXor, kQVInkBlendDifference };
    const uint32_t colors[] = { kRed, kGreen, kBlue, 0xFF808080, 0x80400000, 0xC0C0C0C0 };
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
        uint32_t tile = 16u << pick(3);
        QVTileScene scene(160, 120, tile, pick(2) == 0 ? (1u << 22) : 160u * 1024);
        for (uint32_t i = 0; i < 8; ++i) {
            QVGIntegerRectangle rect { int32_t(pick(150)) - 10, int32_t(pick(110)) - 10,
                10 + pick(80), 10 + pick(60) };
            QVTileSceneLayer layer = Scenery(rect, colors[pick(6)], colors[pick(6)]);
            scene.Layers().push_back(layer);
            if (pick(3) == 0) scene.SetInk(i, inks[pick(7)]);
        }
        if (!scene.Frame()) scene.Frame();
        ASSERT_LE(scene.LargestDifference(), 1) << "first frame";
        for (uint32_t step = 0; step < 40; ++step) {
            size_t index = pick(uint32_t(scene.Layers().size()));
            uint32_t edit = pick(9);
            SCOPED_TRACE(testing::Message() << "edit " << edit << " of layer " << index);
            switch (edit) {
            case 0:
                scene.Move(index, int32_t(pick(41)) - 20, int32_t(pick(41)) - 20);
                break;
            case 1:
                scene.SetVisible(index, !scene.Layers()[index].visible);
                break;
            case 2:
                scene.SetInk(index, inks[pick(7)]);
                break;
            case 3:
                scene.SetOpacity(index, uint8_t(pick(256)));
                break;
            case 4:
                scene.Relayer(index);
                break;
            case 5:
                scene.Scroll(index, int32_t(pick(41)) - 20, int32_t(pick(41)) - 20);
                break;
            case 6:
                scene.Resize(index, 10 + pick(80), 10 + pick(60));
                break;
            case 7:
                scene.SetColor(index, colors[pick(6)]);
                break;
            default:
                scene.SetViewport(100 + pick(61), 80 + pick(41));
                break;
            }
            // A failed frame (a limit too small for it) is drawn directly
            // by the owner; the next one starts from a flush.
            if (!scene.Frame() && !scene.Frame()) continue;
            ASSERT_LE(scene.LargestDifference(), 1) << "step " << step;
        }
    }
}

// Two half-red sheets of scenery composite in the cache's tiles before the
// sprite behind them and layer by layer directly: the two round apart by one.
// The xor sprite in front turns that into a difference of two, so its pixels
// over the sheets are left out of the comparison; over the opaque sprite
// alone they are compared, and match.
TEST(QVTileCache, AnXorSpriteIsComparedWhereItReadsExactPixels)
{
    QVTileScene scene(96, 72, 16, 73728);
    auto add = [&](QVGIntegerRectangle rect, uint32_t color, uint32_t mark, uint32_t ink) {
        scene.Layers().push_back(Scenery(rect, color, mark));
        if (ink != kQVInkSrcCopy) scene.SetInk(scene.Layers().size() - 1, ink);
    };
    add({ 47, 40, 43, 20 }, 0x80400000, 0xC0C0C0C0, kQVInkSrcXor);
    add({ 11, 4, 72, 57 }, 0x80400000, 0xC0C0C0C0, kQVInkSrcCopy);
    add({ 66, 16, 17, 57 }, 0x80400000, kGreen, kQVInkSrcCopy);
    add({ 67, 1, 61, 57 }, 0xFF808080, kBlue, kQVInkNotSrcCopy);
    ASSERT_TRUE(scene.Frame());
    EXPECT_FALSE(scene.IsComparable(67, 40));
    EXPECT_TRUE(scene.IsComparable(86, 50));
    EXPECT_TRUE(scene.IsComparable(70, 20));
    EXPECT_LE(scene.LargestDifference(), 1);
    EXPECT_EQ(scene.Surface().GetPixel(86, 50), scene.Direct()[50 * 96 + 86]);
}

// A viewport that shrinks keeps the tiles of the cells it cuts, with what
// they hold past its edge: a layer moved from there into view must drop
// them over its whole old area, not only the part that showed.
TEST(QVTileCache, ALayerMovedFromPastAShrunkenViewportDrawsAfresh)
{
    QVTileScene scene(96, 72, 16, 4u << 20);
    scene.Layers().push_back(Scenery({ 22, 61, 69, 53 }, 0, kGreen));
    scene.Layers().push_back(Sprite({ 2, 40, 63, 54 }, 0xC0C0C0C0, kQVInkBlend));
    ASSERT_TRUE(scene.Frame());
    scene.SetViewport(87, 55);
    ASSERT_TRUE(scene.Frame());
    scene.Move(0, -1, -11);
    ASSERT_TRUE(scene.Frame());
    EXPECT_EQ(scene.LargestDifference(), 0);
    EXPECT_EQ(scene.Surface().GetPixel(25, 54), kGreen);
}

// A layer handed over without a number (new, or a sprite until now, as the
// redraw code hands it) lies between two numbered layers of last frame. In
// its cells every tile cached across that place lacks it: the one its run
// would find now, and one kept from another run of the cell that would be
// found once a sprite stops splitting it.
TEST(QVTileCache, ALayerWithoutANumberDropsTheTilesCachedAcrossItsPlace)
{
    struct Case {
        const char* what;
        bool splitter_shown; // a sprite behind the layer splits the cell
    };
    const Case cases[] = {
        { "the run it joins", false },
        { "a run of the cell that shows later", true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Front to back: a half-white sheet, the layer, the splitting
        // sprite and blue, over the left cell of two.
        QVTileScene scene(64, 32, 32, 1 << 20);
        scene.Layers().push_back(Scenery({ 0, 0, 64, 32 }, kHalfWhite, kHalfWhite));
        scene.Layers().push_back(Sprite({ 4, 4, 20, 20 }, kGreen));
        scene.Layers().push_back(Sprite({ 0, 0, 32, 32 }, kRed));
        scene.Layers().push_back(Scenery({ 0, 0, 64, 32 }, kBlue));
        QVTileSceneLayer& layer = scene.Layers()[1];
        QVTileSceneLayer& splitter = scene.Layers()[2];
        // Frame 1: the sheet, blue and black make one run in the left cell.
        layer.visible = false;
        splitter.visible = false;
        ASSERT_TRUE(scene.Frame());
        // Frame 2: the layer shows as a sprite and splits that run.
        layer.visible = true;
        ASSERT_TRUE(scene.Frame());
        // Frame 3: it is scenery now, without a number.
        QVTileCacheRemoveSprite(scene.Cache(), layer.id);
        layer.sprite = false;
        layer.ink = kQVInkSrcCopy;
        layer.id = 0;
        splitter.visible = test.splitter_shown;
        ASSERT_TRUE(scene.Frame());
        EXPECT_LE(scene.LargestDifference(), 1);
        // Frame 4: the sprite behind it goes (a hidden sprite drops no
        // tile): the sheet, the layer, blue and black are one run again.
        splitter.visible = false;
        ASSERT_TRUE(scene.Frame());
        EXPECT_LE(scene.LargestDifference(), 1);
    }
}
