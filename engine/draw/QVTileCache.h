// The tile cache: the rendered content of one window kept as square tiles of
// premultiplied 32-bit pixels, so that a redraw renders only what changed and
// composes the window from cached tiles.
//
// A frame is a list of layers handed over front to back. Scenery layers (the
// card, static controls) are cached by runs: a scenery tile holds, for one
// grid cell, the composite of the scenery layers between two sprites (or down
// to the first opaque layer). Sprite layers (controls that move, scroll or
// blend) keep tiles of their own content in a grid of their own, so moving or
// scrolling one needs no rendering. Compositing goes through a table of
// callbacks chosen by the compositor type; the software compositor is the
// only one there is.
//
// A procedural module: an opaque handle, free functions with boolean results
// and a sticky validity flag that any failure clears and only a flush (or an
// activation) sets again. While the cache is invalid the frame and update
// operations do nothing, and its owner paints without it.
#pragma once

#include "QVGraphicsLayer.h"

#include <stddef.h>
#include <stdint.h>

class QVRedrawSurface;
struct QVTileCache;

enum QVTileCacheCompositorType : uint32_t {
    kQVTileCacheCompositorNone = 0,
    kQVTileCacheCompositorSoftware = 1,
    kQVTileCacheCompositorCoreGraphics = 2,
    kQVTileCacheCompositorOpenGL = 3,
    kQVTileCacheCompositorStaticOpenGL = 4,
    kQVTileCacheCompositorDynamicOpenGL = 5,
};

// Tile indices and the lists of tiles are 16-bit; index 0 is never used.
constexpr uint32_t kQVTileCacheMaxTiles = 65536;
// A sprite's id is its slot + 1 in 16 bits, so 65,535 slots at most.
constexpr uint32_t kQVTileCacheMaxSprites = 65535;
// Frame numbers are 16-bit and 0xFFFF marks a closed cell.
constexpr uint32_t kQVTileCacheMaxSceneryLayers = 65534;
// The tile sizes a cache takes: powers of two in this range.
constexpr uint32_t kQVTileCacheMinTileSize = 16;
constexpr uint32_t kQVTileCacheMaxTileSize = 256;

// Draws a layer into a graphics-layer context whose transform maps the
// layer's coordinates (device pixels for scenery, the sprite's own content
// coordinates for a sprite) and which is clipped to what is rendered; bounds
// is the area rendered, in the same coordinates. False fails the frame.
typedef bool (*QVTileCacheRenderCallback)(
    void* context, QVGContext* target, const QVGIntegerRectangle* bounds);

// One layer of a frame.
struct QVTileCacheLayer {
    // In: the number (scenery) or sprite id the cache gave the layer last
    // frame, 0 when new. Out: the one to hand in next frame.
    uint32_t id;
    // The layer's area in device pixels.
    QVGIntegerRectangle region;
    // The layer paints every pixel of its region opaquely.
    bool opaque;
    // The part of the region that may show, device pixels.
    QVGIntegerRectangle clip;
    uint8_t opacity;
    // The layer's ink (a sprite is composited with it).
    uint32_t ink;
    QVTileCacheRenderCallback render;
    void* context;
};

// The compositor's table. Every call gets the context first; an empty slot
// is skipped and counts as success.
struct QVTileCacheCompositor {
    void* context;
    void (*destroy)(void* context);
    void (*flush)(void* context);
    bool (*begin_render)(void* context);
    bool (*end_render)(void* context);
    // Stores size rows of size pixels (stride bytes apart) as a tile.
    bool (*allocate_tile)(
        void* context, uint32_t size, const void* pixels, uint32_t stride, void** r_tile);
    void (*deallocate_tile)(void* context, void* tile);
    bool (*begin_frame)(void* context, QVRedrawSurface* surface, const QVGRegion* region);
    void (*end_frame)(void* context, QVRedrawSurface* surface);
    // A sprite's tiles follow: composited within the clip (device pixels)
    // with the opacity and ink.
    bool (*begin_layer)(
        void* context, const QVGIntegerRectangle* clip, uint8_t opacity, uint32_t ink);
    bool (*end_layer)(void* context);
    bool (*composite_tile)(void* context, int32_t x, int32_t y, void* tile);
    // A tile of one premultiplied colour.
    bool (*composite_rect)(void* context, int32_t x, int32_t y, uint32_t color);
    bool (*begin_snapshot)(void* context, const QVGIntegerRectangle* rect, QVGRaster* raster);
    bool (*end_snapshot)(void* context, const QVGIntegerRectangle* rect, QVGRaster* raster);
};

// A zero-filled, valid cache with no compositor (type 0). False when the
// tile size is not a power of two from 16 to 256 or memory runs out.
bool QVTileCacheCreate(uint32_t tile_size, uint32_t cache_limit, QVTileCache** r_cache);
// Flushes, destroys the compositor and frees everything; null allowed.
void QVTileCacheDestroy(QVTileCache* cache);
// Installs the compositor of the current type afresh and makes the cache
// valid.
void QVTileCacheActivate(QVTileCache* cache);
// Flushes, destroys the compositor and makes the cache invalid.
void QVTileCacheDeactivate(QVTileCache* cache);
bool QVTileCacheIsCompositorTypeSupported(uint32_t type);
bool QVTileCacheIsValid(const QVTileCache* cache);
// Set by a flush, cleared at the end of the next frame: the ids handed in
// meanwhile are ignored.
bool QVTileCacheIsFlushed(const QVTileCache* cache);
// A limit below the bytes in use flushes first.
void QVTileCacheSetCacheLimit(QVTileCache* cache, uint32_t bytes);
uint32_t QVTileCacheGetCacheLimit(const QVTileCache* cache);
uint32_t QVTileCacheGetBytesUsed(const QVTileCache* cache);
// A different size flushes; a size the cache does not take is ignored.
void QVTileCacheSetTileSize(QVTileCache* cache, uint32_t size);
uint32_t QVTileCacheGetTileSize(const QVTileCache* cache);
// The tile records the cache may hold, index 0 included (at most, and by
// default, 65,536): an owner short of memory may ask for fewer.
void QVTileCacheSetTileLimit(QVTileCache* cache, uint32_t limit);
void QVTileCacheSetViewport(QVTileCache* cache, const QVGIntegerRectangle* viewport);
QVGIntegerRectangle QVTileCacheGetViewport(const QVTileCache* cache);
// Flushes, destroys the compositor and installs the software compositor for
// type 1 (nothing for any other type).
void QVTileCacheSetCompositorType(QVTileCache* cache, uint32_t type);
uint32_t QVTileCacheGetCompositorType(const QVTileCache* cache);
// The compositor's table (tests read and replace slots).
QVTileCacheCompositor* QVTileCacheGetCompositor(QVTileCache* cache);
// Forgets every tile, sprite and list; valid and flushed afterwards.
void QVTileCacheFlush(QVTileCache* cache);
// Evicts every tile the last frame did not use.
void QVTileCacheCompact(QVTileCache* cache);

// Invalidation between frames, with the numbers and ids of the last frame;
// rectangles in device pixels (a sprite's in its content coordinates).
// Drops the scenery tiles of the rectangle's cells whose run holds the layer.
void QVTileCacheUpdateScenery(QVTileCache* cache, uint32_t layer, const QVGIntegerRectangle* rect);
// Drops the tiles of the rectangle's cells whose run holds both layer - 1
// and layer (a layer put in between them).
void QVTileCacheReshapeScenery(QVTileCache* cache, uint32_t layer, const QVGIntegerRectangle* rect);
// A layer moved: its tiles in the old area, and those holding it and the
// layer behind it in the new area.
void QVTileCacheUpdateSceneryRange(QVTileCache* cache, uint32_t layer,
    const QVGIntegerRectangle* old_rect, const QVGIntegerRectangle* new_rect);
void QVTileCacheUpdateSprite(QVTileCache* cache, uint32_t sprite, const QVGIntegerRectangle* rect);
// Drops every tile of the sprite; its slot stays until a flush.
void QVTileCacheRemoveSprite(QVTileCache* cache, uint32_t sprite);
// The sprite's content moved by (dx, dy) in its own coordinates: the tiles
// cached so far move with it, without rendering.
void QVTileCacheScrollSprite(QVTileCache* cache, uint32_t sprite, int32_t dx, int32_t dy);

// A frame: begin, every layer front to back, end (which renders the new
// tiles). The owner ends the list with an opaque scenery layer over the
// whole viewport.
void QVTileCacheBeginFrame(QVTileCache* cache);
void QVTileCacheRenderScenery(QVTileCache* cache, QVTileCacheLayer* layer);
void QVTileCacheRenderSprite(QVTileCache* cache, QVTileCacheLayer* layer);
void QVTileCacheEndFrame(QVTileCache* cache);
// Composites the last frame onto the surface; false when the cache is
// invalid or a compositor call failed.
bool QVTileCacheComposite(QVTileCache* cache, QVRedrawSurface* surface, const QVGRegion* region);
// The last frame composited into a new image of the rectangle; false
// without a compositor that takes snapshots (the software one does not).
bool QVTileCacheSnapshot(QVTileCache* cache, const QVGIntegerRectangle* rect, QVGImage** r_image);

// What a test reads of the cache: the tiles holding content, how many the
// last frame created, and the last frame's compositing program.
uint32_t QVTileCacheGetTileCount(const QVTileCache* cache);
uint32_t QVTileCacheGetNewTileCount(const QVTileCache* cache);
const uint16_t* QVTileCacheGetCompositeList(const QVTileCache* cache, uint32_t* r_count);
