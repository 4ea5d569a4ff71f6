// The tile cache: tile records on intrusive 16-bit lists, the grid of
// scenery tiles by cell, sprites with grids of their own, the frame's runs
// and compositing program, and the rendering of a frame's new tiles.

#include "QVTileCache.h"

#include "QVSoftwareCompositor.h"

#include "QVInk.h"

#include "QVIntegerRectangles.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

// Keeps rendered squares of scenery layers and sprites and works out, frame by frame, which can be
// reused. Between QVTileCacheBeginFrame and QVTileCacheEndFrame the owner passes its layers from
// front to back; each cell gathers scenery layers into a run, which closes into one tile at an
// opaque layer or a sprite, and the tile's index goes on the composite list. EndFrame renders the
// new tiles, and QVTileCacheComposite plays the list backwards through the compositor's callbacks.
// A failed step clears the valid flag, which a flush or activation sets again. Tiles are named by
// 16-bit index, 0 meaning none.
constexpr uint8_t kFlagValid = 1;
// Set by a flush and cleared at the end of the next frame. While it is set, layer numbers and
// sprite ids held by the owner are stale and count as 0.
constexpr uint8_t kFlagFlushed = 2;

constexpr uint8_t kStateClear = 0;
// FinishTile stores a solid tile's own alpha as its state, so other values between 0 and 255 occur
// too; the tests compare only with clear and opaque.
constexpr uint8_t kStatePartial = 127;
constexpr uint8_t kStateOpaque = 255;

// Together with top 0 it marks a cell hidden by something opaque in front, so layers further back
// skip it.
constexpr uint16_t kClosedRun = 0xFFFF;
// Sprite grid coordinates stay in 0-254 (ends exclusive up to 255).
constexpr int64_t kSpriteGridEnd = 255;
constexpr int32_t kSpriteGridLast = 254;
// The header that follows a sprite's tiles in the composite list.
constexpr uint32_t kHeaderItems = 13;

// A record sits on one of the in-use, released and free lists. The links are indices, not
// pointers, because the array may move when it grows.
struct Tile {
    // Scenery: the frame numbers of the run's front-most and rearmost layers.
    // A sprite tile: the sprite's id, and bottom 0.
    uint16_t top;
    // For scenery never less than top, as layers are numbered from the front. 0 is free to mark
    // sprite tiles because layer numbers start at 1.
    uint16_t bottom;
    uint16_t next;
    uint16_t prev;
    // The grid cell, or the position in the sprite's grid.
    uint16_t column;
    uint16_t row;
    uint8_t state;
    // 1 means content is a colour and no buffer exists, so the tile adds nothing to bytes_used.
    uint8_t solid;
    // The compositor's tile, or the colour of a solid tile.
    uintptr_t content;
};

struct TileList {
    uint16_t head;
    uint16_t tail;
};

struct U16Array {
    uint16_t* items;
    uint32_t count;
    uint32_t capacity;
};

// A slot is free while render is null. The tiles array belongs to the slot and covers only the
// columns and rows within the bounds.
struct Sprite {
    QVTileCacheRenderCallback render;
    void* context;
    // Added to a position in the sprite's content to give the position in its grid. It starts well
    // inside the grid so that the grid can grow both ways.
    int32_t x_origin;
    int32_t y_origin;
    uint8_t first_column;
    uint8_t first_row;
    uint8_t end_column;
    uint8_t end_row;
    // Tile indices over the bounds, row by row; 0 for none.
    uint16_t* tiles;
};

// All zero is an empty cell, top set is an open run, and top 0 with kClosedRun is a closed cell.
// The ids are the same two layers' numbers of last frame, 0 when they had none, used to find a
// cached tile.
struct FrameCell {
    uint16_t top;
    uint16_t bottom;
    uint16_t top_id;
    uint16_t bottom_id;
};

struct FrameLayer {
    QVTileCacheRenderCallback render;
    void* context;
    QVGIntegerRectangle clip;
};

// An integer range of cells or sprite tiles, ends exclusive.
struct CellRange {
    int64_t first_column;
    int64_t first_row;
    int64_t end_column;
    int64_t end_row;

    bool IsEmpty() const { return end_column <= first_column || end_row <= first_row; }
};

// C++ division rounds towards zero, so negative positions need the correction: -1 over 256 gives
// -1 here, not 0. b must be positive.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// 257 over 256 gives 2 and -1 over 256 gives 0: for negative numbers truncation already rounds up.
int64_t CeilDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && a > 0) ? q + 1 : q;
}

// A power of two has a single bit set, so taking out the lowest set bit leaves 0: 256 & 255 = 0,
// while 384 & 383 = 256.
bool IsTileSize(uint32_t size)
{
    return size >= kQVTileCacheMinTileSize && size <= kQVTileCacheMaxTileSize
        && (size & (size - 1)) == 0;
}

bool IsEmptyRect(const QVGIntegerRectangle& rect)
{
    return rect.width == 0 || rect.height == 0;
}

template<typename T> bool Grow(T*& x_items, uint32_t& x_capacity, uint32_t wanted)
{
    if (wanted <= x_capacity) return true;
    uint32_t capacity = std::max<uint32_t>(x_capacity * 2, 4);
    capacity = std::max(capacity, wanted);
    auto* items = static_cast<T*>(realloc(x_items, size_t(capacity) * sizeof(T)));
    // realloc leaves the old block alone when it fails, and x_items still points to it, so the
    // caller keeps its data.
    if (items == nullptr) return false;
    // NewSprite relies on these zeros: a fresh slot has a null render and so counts as free.
    memset(items + x_capacity, 0, size_t(capacity - x_capacity) * sizeof(T));
    x_items = items;
    x_capacity = capacity;
    return true;
}

bool Append(U16Array& array, uint16_t item)
{
    if (!Grow(array.items, array.capacity, array.count + 1)) return false;
    array.items[array.count++] = item;
    return true;
}

void FreeArray(U16Array& array)
{
    free(array.items);
    array = { nullptr, 0, 0 };
}

} // namespace

struct QVTileCache {
    uint8_t flags;
    uint32_t tile_size;
    // Bytes of tile buffers held, TileBytes for each tile that is not solid. Released tiles count
    // until their buffers are freed.
    uint32_t bytes_used;
    uint32_t cache_limit;
    uint32_t compositor_type;
    QVTileCacheCompositor compositor;
    QVGIntegerRectangle viewport;
    uint32_t columns;
    uint32_t rows;
    // One list of tile indices per cell, row by row. A cell may hold several tiles, one for each
    // cached run of layers.
    U16Array* cells;
    Sprite* sprites;
    uint32_t sprite_count;
    Tile* tiles;
    // The highest index handed out. Record 0 is never used, as 0 means none.
    uint32_t tiles_used;
    uint32_t touched;
    uint32_t tile_limit;
    uint32_t tile_capacity;
    // Most recently used first: NewTile and UseTile put tiles at the head, eviction takes them
    // from the tail.
    TileList in_use;
    TileList released;
    TileList free_tiles;
    // The first tile in the in-use list not yet used in this frame, 0 when there is none. From
    // here to the tail tiles may be evicted; those before it are needed.
    uint16_t eviction_cursor;
    // Ordered front to back. A scenery item is a tile index; a sprite group is a 0, its tile
    // indices, a header of kHeaderItems items and a closing 0.
    U16Array composite;
    uint16_t* renumbering;
    uint32_t renumbering_capacity;
    uint32_t renumbering_count;
    FrameLayer* frame_layers;
    uint32_t frame_layer_count;
    uint32_t frame_layer_capacity;
    // Tiles made in this frame and not yet in a cell, so CloseRun cannot mistake their new layer
    // numbers for last frame's.
    U16Array new_scenery;
    U16Array new_sprites;
    FrameCell* frame_cells;
    uint32_t* scratch;
    uint32_t new_tile_count;
    // Last frame's number of the latest scenery layer of this frame that
    // had one: a layer without a number comes after it.
    uint32_t last_scenery_id;
};

namespace {

bool IsValid(const QVTileCache* cache)
{
    return cache != nullptr && (cache->flags & kFlagValid) != 0;
}

void Invalidate(QVTileCache* cache)
{
    cache->flags &= uint8_t(~kFlagValid);
}

// 0 is the id of a layer the cache has not numbered. After a flush there is nothing to drop and
// the ids are stale, so updates are ignored until a frame has ended.
bool CanUpdate(const QVTileCache* cache, uint32_t id)
{
    return IsValid(cache) && (cache->flags & kFlagFlushed) == 0 && id != 0;
}

uint32_t TileBytes(const QVTileCache* cache)
{
    return cache->tile_size * cache->tile_size * 4;
}

// ---- tile lists ----------------------------------------------------------

void ListUnlink(QVTileCache* cache, TileList& list, uint16_t index)
{
    Tile& tile = cache->tiles[index];
    // The cursor must not stay on a tile that leaves the list, so the next one towards the tail
    // takes over. Lists are told apart by address, because the cursor belongs to the in-use list
    // alone.
    if (&list == &cache->in_use && cache->eviction_cursor == index)
        cache->eviction_cursor = tile.next;
    if (tile.prev != 0)
        cache->tiles[tile.prev].next = tile.next;
    else
        list.head = tile.next;
    if (tile.next != 0)
        cache->tiles[tile.next].prev = tile.prev;
    else
        list.tail = tile.prev;
    tile.next = tile.prev = 0;
}

void ListPushHead(QVTileCache* cache, TileList& list, uint16_t index)
{
    Tile& tile = cache->tiles[index];
    tile.prev = 0;
    tile.next = list.head;
    if (list.head != 0)
        cache->tiles[list.head].prev = index;
    else
        list.tail = index;
    list.head = index;
}

void FreeTileContent(QVTileCache* cache, Tile& tile)
{
    // A solid tile's content is a colour, which must not reach the compositor as a pointer.
    if (tile.solid == 0 && tile.content != 0) {
        if (cache->compositor.deallocate_tile != nullptr)
            cache->compositor.deallocate_tile(
                cache->compositor.context, reinterpret_cast<void*>(tile.content));
        cache->bytes_used -= TileBytes(cache);
    }
    tile.content = 0;
    tile.solid = 0;
}

// A fresh record at the head of the in-use list; 0 when none can be had.
uint16_t NewTile(QVTileCache* cache)
{
    // Taken from the tail while freed records go to the head, so the record freed longest ago is
    // used again first.
    uint16_t index = cache->free_tiles.tail;
    if (index != 0) {
        ListUnlink(cache, cache->free_tiles, index);
    } else {
        uint32_t next = cache->tiles_used + 1;
        if (next >= cache->tile_limit) return 0;
        // This may move the whole array, so Tile references taken before a call to NewTile must
        // not be used after it.
        if (!Grow(cache->tiles, cache->tile_capacity, std::max<uint32_t>(next + 1, 4))) return 0;
        cache->tiles_used = next;
        index = uint16_t(next);
    }
    cache->tiles[index] = Tile {};
    ListPushHead(cache, cache->in_use, index);
    cache->touched += 1;
    cache->new_tile_count += 1;
    return index;
}

void UseTile(QVTileCache* cache, uint16_t index)
{
    // Unlinking moves the eviction cursor past the tile and the push puts it in front, so it
    // cannot be evicted in this frame.
    ListUnlink(cache, cache->in_use, index);
    ListPushHead(cache, cache->in_use, index);
    cache->touched += 1;
}

// ---- cells and sprite grids ----------------------------------------------

void CellRemove(U16Array& cell, uint16_t index)
{
    for (uint32_t i = 0; i < cell.count; ++i) {
        if (cell.items[i] != index) continue;
        memmove(&cell.items[i], &cell.items[i + 1], (cell.count - i - 1) * sizeof(uint16_t));
        cell.count -= 1;
        break;
    }
    if (cell.count == 0) FreeArray(cell);
}

// Ids are slot numbers plus 1. The pointer goes into the sprite array and is lost when NewSprite
// grows it.
Sprite* FindSprite(QVTileCache* cache, uint32_t id)
{
    if (id == 0 || id > cache->sprite_count) return nullptr;
    Sprite* sprite = &cache->sprites[id - 1];
    return sprite->render != nullptr ? sprite : nullptr;
}

uint16_t* SpriteSlot(Sprite& sprite, int64_t column, int64_t row)
{
    // Positions are 64-bit so that callers can pass ones outside the grid, negative ones included,
    // and get null.
    if (sprite.tiles == nullptr || column < sprite.first_column || column >= sprite.end_column
        || row < sprite.first_row || row >= sprite.end_row)
        return nullptr;
    // The array holds just the bounds: with columns 60 to 64 and rows 60 to 62, ends exclusive,
    // tile (62, 61) is entry 1 * 4 + 2 = 6.
    uint32_t width = uint32_t(sprite.end_column - sprite.first_column);
    return &sprite.tiles[size_t(row - sprite.first_row) * width
        + size_t(column - sprite.first_column)];
}

// Takes the tile out of its cell list or its sprite's grid.
void Detach(QVTileCache* cache, uint16_t index)
{
    Tile& tile = cache->tiles[index];
    if (tile.bottom == 0) {
        Sprite* sprite = FindSprite(cache, tile.top);
        if (sprite == nullptr) return;
        uint16_t* slot = SpriteSlot(*sprite, tile.column, tile.row);
        // A new sprite tile is not in the grid until it is rendered, so the slot is cleared only
        // when it names this tile.
        if (slot != nullptr && *slot == index) *slot = 0;
        return;
    }
    if (tile.column < cache->columns && tile.row < cache->rows)
        CellRemove(cache->cells[size_t(tile.row) * cache->columns + tile.column], index);
}

// An invalidated tile: out of its cell or grid, onto the released list; its
// buffer stays until the next frame begins, as the compositor may still
// show it.
void DropTile(QVTileCache* cache, uint16_t index)
{
    Detach(cache, index);
    ListUnlink(cache, cache->in_use, index);
    ListPushHead(cache, cache->released, index);
}

void EvictTail(QVTileCache* cache)
{
    uint16_t index = cache->in_use.tail;
    Detach(cache, index);
    ListUnlink(cache, cache->in_use, index);
    FreeTileContent(cache, cache->tiles[index]);
    ListPushHead(cache, cache->free_tiles, index);
}

// Evicts the least recently used tiles not used in this frame until one more
// buffer fits.
bool MakeRoom(QVTileCache* cache)
{
    // Solid tiles hold no bytes, so several tiles may go before the sum falls. At cursor 0 those
    // that remain belong to this frame, and the request fails.
    while (uint64_t(cache->bytes_used) + TileBytes(cache) > cache->cache_limit) {
        if (cache->eviction_cursor == 0) return false;
        EvictTail(cache);
    }
    return true;
}

CellRange CellsCovering(const QVTileCache* cache, const QVGIntegerRectangle& rect, bool inside)
{
    int64_t size = cache->tile_size;
    int64_t x = int64_t(rect.x) - cache->viewport.x;
    int64_t y = int64_t(rect.y) - cache->viewport.y;
    CellRange range;
    if (IsEmptyRect(rect)) return { 0, 0, 0, 0 };
    // With 256-pixel cells, a rectangle from 100 to 700 covers only column 1 wholly (ceil 1, floor
    // 2) but touches columns 0 to 2 (floor 0, ceil 3).
    if (inside) {
        range = { CeilDiv(x, size), CeilDiv(y, size), FloorDiv(x + rect.width, size),
            FloorDiv(y + rect.height, size) };
    } else {
        range = { FloorDiv(x, size), FloorDiv(y, size), CeilDiv(x + rect.width, size),
            CeilDiv(y + rect.height, size) };
    }
    range.first_column = std::max<int64_t>(range.first_column, 0);
    range.first_row = std::max<int64_t>(range.first_row, 0);
    range.end_column = std::min<int64_t>(range.end_column, cache->columns);
    range.end_row = std::min<int64_t>(range.end_row, cache->rows);
    return range;
}

// Drops the scenery tiles of the rectangle's cells whose run holds every
// layer from first to last.
void DropRuns(QVTileCache* cache, const QVGIntegerRectangle& rect, uint32_t first, uint32_t last)
{
    CellRange range = CellsCovering(cache, rect, false);
    for (int64_t row = range.first_row; row < range.end_row; ++row) {
        for (int64_t column = range.first_column; column < range.end_column; ++column) {
            U16Array& cell = cache->cells[size_t(row) * cache->columns + size_t(column)];
            // Runs backwards because DropTile removes the item from this same list: the ones still
            // to be visited keep their places, and the count is read only at the start.
            for (uint32_t i = cell.count; i > 0; --i) {
                uint16_t index = cell.items[i - 1];
                const Tile& tile = cache->tiles[index];
                // The run must hold the whole span: for first 3 and last 4 a tile of layers 2 to 5
                // goes, and one of layers 4 to 6 stays.
                if (tile.top <= first && last <= tile.bottom) DropTile(cache, index);
            }
        }
    }
}

void FreeCells(U16Array* cells, uint32_t count)
{
    if (cells == nullptr) return;
    for (uint32_t i = 0; i < count; ++i)
        FreeArray(cells[i]);
    free(cells);
}

void FreeFrameState(QVTileCache* cache)
{
    free(cache->frame_cells);
    cache->frame_cells = nullptr;
    free(cache->scratch);
    cache->scratch = nullptr;
}

void ClearCompositor(QVTileCache* cache)
{
    // The table is zeroed after destroy, so the freed context cannot be reached and a second call
    // does nothing.
    if (cache->compositor.destroy != nullptr) cache->compositor.destroy(cache->compositor.context);
    cache->compositor = QVTileCacheCompositor {};
}

void InstallCompositor(QVTileCache* cache)
{
    ClearCompositor(cache);
    if (cache->compositor_type == kQVTileCacheCompositorSoftware
        && !QVTileCacheSoftwareCompositorInstall(cache, &cache->compositor))
        Invalidate(cache);
}

bool BuildGrid(QVTileCache* cache, const QVGIntegerRectangle& viewport, bool keep)
{
    uint32_t columns = uint32_t(CeilDiv(viewport.width, cache->tile_size));
    uint32_t rows = uint32_t(CeilDiv(viewport.height, cache->tile_size));
    U16Array* cells = nullptr;
    if (uint64_t(columns) * rows > 0) {
        cells = static_cast<U16Array*>(calloc(size_t(columns) * rows, sizeof(U16Array)));
        if (cells == nullptr) return false;
    }
    // The cells wholly inside the old viewport and the new one keep their
    // tiles when the origin stays; every other tile is dropped.
    uint32_t keep_columns = 0;
    uint32_t keep_rows = 0;
    if (keep) {
        // An old width of 1000 with 256-pixel tiles gives 3 whole columns; the fourth, cut off at
        // the viewport's edge, is not carried over.
        keep_columns = std::min<uint32_t>(cache->viewport.width / cache->tile_size, columns);
        keep_rows = std::min<uint32_t>(cache->viewport.height / cache->tile_size, rows);
    }
    for (uint32_t row = 0; row < cache->rows; ++row) {
        for (uint32_t column = 0; column < cache->columns; ++column) {
            U16Array& cell = cache->cells[size_t(row) * cache->columns + column];
            if (column < keep_columns && row < keep_rows) {
                cells[size_t(row) * columns + column] = cell;
                // The array now belongs to the new grid. Emptied here, the old cell does not free
                // it in FreeCells below.
                cell = { nullptr, 0, 0 };
                continue;
            }
            // DropTile finds the cell through cache->cells and the old column count, so those
            // fields may change only after this loop.
            while (cell.count > 0)
                DropTile(cache, cell.items[cell.count - 1]);
        }
    }
    FreeCells(cache->cells, cache->columns * cache->rows);
    cache->cells = cells;
    cache->columns = columns;
    cache->rows = rows;
    cache->viewport = viewport;
    return true;
}

// ---- frames --------------------------------------------------------------

FrameCell& CellOf(QVTileCache* cache, int64_t column, int64_t row)
{
    return cache->frame_cells[size_t(row) * cache->columns + size_t(column)];
}

bool IsClosed(const FrameCell& cell)
{
    return cell.top == 0 && cell.bottom == kClosedRun;
}

bool IsOpen(const FrameCell& cell)
{
    return cell.top != 0;
}

void AppendComposite(QVTileCache* cache, uint16_t item)
{
    if (!Append(cache->composite, item)) Invalidate(cache);
}

// Closes the cell's open run into a tile: one cached for the same layers is
// used again, else a new one is made for rendering.
void CloseRun(QVTileCache* cache, int64_t column, int64_t row, bool opaque)
{
    FrameCell& run = CellOf(cache, column, row);
    uint16_t found = 0;
    // Both ends must have had numbers last frame. Cached tiles keep last frame's numbers until
    // AddScenery, so the ids are compared, not this frame's numbers.
    if (run.top_id != 0 && run.bottom_id != 0) {
        const U16Array& cell = cache->cells[size_t(row) * cache->columns + size_t(column)];
        for (uint32_t i = 0; i < cell.count && found == 0; ++i) {
            const Tile& tile = cache->tiles[cell.items[i]];
            if (tile.top == run.top_id && tile.bottom == run.bottom_id) found = cell.items[i];
        }
    }
    if (found != 0) {
        UseTile(cache, found);
    } else {
        found = NewTile(cache);
        if (found == 0 || !Append(cache->new_scenery, found)) {
            Invalidate(cache);
            return;
        }
        Tile& tile = cache->tiles[found];
        tile.top = run.top;
        tile.bottom = run.bottom;
        tile.column = uint16_t(column);
        tile.row = uint16_t(row);
        // A first guess, which FinishTile replaces by what the pixels show. A tile reused later
        // brings that result, so a run closed as partial can turn out opaque.
        tile.state = opaque ? kStateOpaque : kStatePartial;
    }
    uint8_t state = cache->tiles[found].state;
    if (state != kStateClear) AppendComposite(cache, found);
    // An opaque tile closes the cell to what lies behind; otherwise the cell is empty again and
    // the next layer starts a new run there.
    run = state == kStateOpaque ? FrameCell { 0, kClosedRun, 0, 0 } : FrameCell { 0, 0, 0, 0 };
}

// A new sprite slot: the first free one, else a new one at the end.
uint32_t NewSprite(QVTileCache* cache, const QVTileCacheLayer& layer)
{
    uint32_t slot = 0;
    while (slot < cache->sprite_count && cache->sprites[slot].render != nullptr)
        slot += 1;
    if (slot == cache->sprite_count) {
        if (cache->sprite_count >= kQVTileCacheMaxSprites) return 0;
        // sprite_count counts allocated slots, free ones included, and so serves as the capacity:
        // 0 grows to 4, then 8, and on up to the maximum.
        uint32_t capacity = cache->sprite_count;
        uint32_t wanted
            = std::min<uint32_t>(std::max<uint32_t>(capacity * 2, 4), kQVTileCacheMaxSprites);
        if (!Grow(cache->sprites, capacity, wanted)) return 0;
        cache->sprite_count = std::min<uint32_t>(capacity, kQVTileCacheMaxSprites);
    }
    Sprite& sprite = cache->sprites[slot];
    sprite = Sprite {};
    sprite.render = layer.render;
    sprite.context = layer.context;
    // The content's origin starts well inside the grid, leaving room on both sides: at tile 64 for
    // 256-pixel tiles, so x_origin = 64 * 256 = 16384, and at tile 128 for sizes below 256.
    int32_t tiles = cache->tile_size > 255 ? 64 : 128;
    sprite.x_origin = sprite.y_origin = tiles * int32_t(cache->tile_size);
    return slot + 1;
}

// Shifts a wanted range of sprite tiles into 0-255; answers the shift.
int64_t ShiftIntoGrid(int64_t& x_first, int64_t& x_end)
{
    // -3 to 5 becomes 0 to 8 with shift 3, and 250 to 260 becomes 245 to 255 with shift -5. A
    // range longer than 255 tiles is cut.
    int64_t shift = 0;
    if (x_first < 0) {
        shift = -x_first;
        x_first = 0;
        x_end = std::min(x_end + shift, kSpriteGridEnd);
    } else if (x_end > kSpriteGridEnd) {
        shift = kSpriteGridEnd - x_end;
        x_end = kSpriteGridEnd;
        x_first = std::max<int64_t>(0, x_first + shift);
    }
    return shift;
}

// Widens the sprite's grid to cover the range, re-basing its origin when the
// range leaves 0-255; the range is shifted with it.
bool WidenSpriteGrid(QVTileCache* cache, Sprite& sprite, uint32_t id, CellRange& x_range)
{
    // The new bounds take in the wanted range and the tiles that exist. Empty borders of the old
    // grid are let go, so the grid can also shrink.
    CellRange bounds = x_range;
    uint32_t width = uint32_t(sprite.end_column - sprite.first_column);
    for (int64_t row = sprite.first_row; row < sprite.end_row; ++row)
        for (int64_t column = sprite.first_column; column < sprite.end_column; ++column)
            if (sprite.tiles[size_t(row - sprite.first_row) * width
                    + size_t(column - sprite.first_column)]
                != 0) {
                bounds.first_column = std::min(bounds.first_column, column);
                bounds.first_row = std::min(bounds.first_row, row);
                bounds.end_column = std::max(bounds.end_column, column + 1);
                bounds.end_row = std::max(bounds.end_row, row + 1);
            }
    if (bounds.first_column == sprite.first_column && bounds.first_row == sprite.first_row
        && bounds.end_column == sprite.end_column && bounds.end_row == sprite.end_row)
        return true;
    int64_t dx = ShiftIntoGrid(bounds.first_column, bounds.end_column);
    int64_t dy = ShiftIntoGrid(bounds.first_row, bounds.end_row);
    uint32_t new_width = uint32_t(bounds.end_column - bounds.first_column);
    uint32_t new_height = uint32_t(bounds.end_row - bounds.first_row);
    uint16_t* tiles = nullptr;
    if (new_width * new_height != 0) {
        tiles = static_cast<uint16_t*>(calloc(size_t(new_width) * new_height, sizeof(uint16_t)));
        // So far the shifts have changed only the local bounds, so the sprite and its tiles are
        // untouched on this path.
        if (tiles == nullptr) return false;
    }
    uint16_t* old_tiles = sprite.tiles;
    Sprite old = sprite;
    sprite.tiles = tiles;
    sprite.first_column = uint8_t(bounds.first_column);
    sprite.first_row = uint8_t(bounds.first_row);
    sprite.end_column = uint8_t(bounds.end_column);
    sprite.end_row = uint8_t(bounds.end_row);
    for (int64_t row = old.first_row; row < old.end_row; ++row) {
        for (int64_t column = old.first_column; column < old.end_column; ++column) {
            uint16_t index = old_tiles[size_t(row - old.first_row) * width
                + size_t(column - old.first_column)];
            if (index == 0) continue;
            int64_t new_column = column + dx;
            int64_t new_row = row + dy;
            Tile& tile = cache->tiles[index];
            uint16_t* slot = SpriteSlot(sprite, new_column, new_row);
            if (new_column > kSpriteGridLast || new_row > kSpriteGridLast || slot == nullptr) {
                // Pushed off the grid: re-rendered when needed.
                tile.top = 0;
                // With top 0, Detach finds no sprite, so the tile's old position is not looked up
                // in the new grid. The id goes back afterwards.
                DropTile(cache, index);
                tile.top = uint16_t(id);
                continue;
            }
            tile.column = uint16_t(new_column);
            tile.row = uint16_t(new_row);
            *slot = index;
        }
    }
    free(old_tiles);
    // The origin moves with the tiles: a shift of 3 columns adds 3 tile widths, so a pixel of the
    // content still finds its tile.
    sprite.x_origin += int32_t(dx * cache->tile_size);
    sprite.y_origin += int32_t(dy * cache->tile_size);
    // The caller goes on with this range, so it gets the same shift, cut to the bounds where the
    // grid could not hold it all.
    x_range.first_column = std::max<int64_t>(x_range.first_column + dx, sprite.first_column);
    x_range.end_column = std::min<int64_t>(x_range.end_column + dx, sprite.end_column);
    x_range.first_row = std::max<int64_t>(x_range.first_row + dy, sprite.first_row);
    x_range.end_row = std::min<int64_t>(x_range.end_row + dy, sprite.end_row);
    return true;
}

void AppendInt32(QVTileCache* cache, int32_t value)
{
    // Low half first, as ReadInt32 expects. The cast to unsigned keeps the bits of negative
    // values: -1 becomes 0xFFFF twice.
    AppendComposite(cache, uint16_t(uint32_t(value) & 0xFFFF));
    AppendComposite(cache, uint16_t(uint32_t(value) >> 16));
}

int32_t ReadInt32(const uint16_t* items)
{
    return int32_t(uint32_t(items[0]) | (uint32_t(items[1]) << 16));
}

// ---- rendering -----------------------------------------------------------

struct Bitmap {
    uint32_t* pixels;
    uint32_t width;
    uint32_t height;
    QVGContext* context;
};

// A cleared bitmap over the bounds with a context translated to them and
// clipped to the region.
bool BitmapCreate(const QVGIntegerRectangle& bounds, const QVGRegion* region, Bitmap& r_bitmap)
{
    r_bitmap = { nullptr, bounds.width, bounds.height, nullptr };
    // At most 2^28 pixels, 1 GiB at 4 bytes each; larger bounds fail before anything is allocated.
    if (uint64_t(bounds.width) * bounds.height > (uint64_t(1) << 28)) return false;
    r_bitmap.pixels = static_cast<uint32_t*>(calloc(size_t(bounds.width) * bounds.height, 4));
    if (r_bitmap.pixels == nullptr) return false;
    if (!QVGContextCreateWithPixels(bounds.width, bounds.height, bounds.width * 4, r_bitmap.pixels,
            kQVGHasAlpha, r_bitmap.context)) {
        free(r_bitmap.pixels);
        r_bitmap.pixels = nullptr;
        return false;
    }
    QVGContextTranslate(r_bitmap.context, -float(bounds.x), -float(bounds.y));
    QVGContextClipToRegion(r_bitmap.context, region);
    return true;
}

void BitmapDestroy(Bitmap& bitmap)
{
    if (bitmap.context != nullptr) QVGContextRelease(bitmap.context);
    free(bitmap.pixels);
    bitmap = { nullptr, 0, 0, nullptr };
}

// Stores the tile's square of the bitmap: solid when it holds one colour,
// else through the compositor.
bool FinishTile(QVTileCache* cache, uint16_t index, const Bitmap& bitmap, uint32_t x, uint32_t y)
{
    uint32_t size = cache->tile_size;
    const uint32_t* pixels = bitmap.pixels + size_t(y) * bitmap.width + x;
    uint32_t stride = bitmap.width * 4;
    // In a bitmap one tile wide the rows already follow each other. From a wider one the square is
    // first copied to scratch, so allocate_tile gets packed rows either way.
    if (bitmap.width != size) {
        if (cache->scratch == nullptr) {
            cache->scratch = static_cast<uint32_t*>(malloc(size_t(size) * size * 4));
            if (cache->scratch == nullptr) return false;
        }
        for (uint32_t row = 0; row < size; ++row)
            memcpy(
                cache->scratch + size_t(row) * size, pixels + size_t(row) * bitmap.width, size * 4);
        pixels = cache->scratch;
        stride = size * 4;
    }
    // all keeps the bits set in each pixel, any those set in at least one, so they are equal only
    // when the pixels are all the same. The top byte of all is 0xFF only if each alpha is 255.
    uint32_t all = 0xFFFFFFFFu;
    uint32_t any = 0;
    for (uint32_t row = 0; row < size; ++row) {
        const uint32_t* line = pixels + size_t(row) * (stride / 4);
        for (uint32_t column = 0; column < size; ++column) {
            all &= line[column];
            any |= line[column];
        }
    }
    Tile& tile = cache->tiles[index];
    if (all == any) {
        tile.solid = 1;
        tile.content = all;
        // Alpha 0 makes the tile clear and 255 opaque. A tile found clear may already be on the
        // composite list; PlayList skips it there.
        tile.state = uint8_t(all >> 24);
        return true;
    }
    // Only tiles that need a buffer make room, and they do so before the allocation, so the limit
    // holds with the new buffer included.
    if (!MakeRoom(cache)) return false;
    tile.state = (all >> 24) == 0xFF ? kStateOpaque : kStatePartial;
    void* handle = nullptr;
    if (cache->compositor.allocate_tile == nullptr
        || !cache->compositor.allocate_tile(
            cache->compositor.context, size, pixels, stride, &handle))
        return false;
    tile.content = reinterpret_cast<uintptr_t>(handle);
    cache->bytes_used += TileBytes(cache);
    return true;
}

bool AddSquare(QVGRegion* region, int64_t x, int64_t y, uint32_t size)
{
    return QVGRegionAddRect(region, { int32_t(x), int32_t(y), size, size });
}

// Renders the new tiles of one sprite (items first to end of the list).
bool RenderSpriteGroup(QVTileCache* cache, uint32_t first, uint32_t end)
{
    const Tile& head = cache->tiles[cache->new_sprites.items[first]];
    Sprite* sprite = FindSprite(cache, head.top);
    if (sprite == nullptr) return false;
    uint32_t size = cache->tile_size;
    QVGRegion* region = nullptr;
    if (!QVGRegionCreate(region)) return false;
    bool ok = true;
    int64_t first_column = INT64_MAX;
    int64_t first_row = INT64_MAX;
    for (uint32_t i = first; i < end && ok; ++i) {
        const Tile& tile = cache->tiles[cache->new_sprites.items[i]];
        // Sprite tiles are rendered in the sprite's own coordinates: taking off the origin turns
        // grid positions back into content positions.
        ok = AddSquare(region, int64_t(tile.column) * size - sprite->x_origin,
            int64_t(tile.row) * size - sprite->y_origin, size);
        first_column = std::min<int64_t>(first_column, tile.column);
        first_row = std::min<int64_t>(first_row, tile.row);
    }
    QVGIntegerRectangle bounds = QVGRegionGetBounds(region);
    Bitmap bitmap {};
    ok = ok && BitmapCreate(bounds, region, bitmap);
    ok = ok && sprite->render(sprite->context, bitmap.context, &bounds);
    for (uint32_t i = first; i < end && ok; ++i) {
        uint16_t index = cache->new_sprites.items[i];
        Tile& tile = cache->tiles[index];
        uint16_t* slot = SpriteSlot(*sprite, tile.column, tile.row);
        // The tile joins the grid only now. QVTileCacheRenderSprite left the slot as it was, so a
        // frame that fails before this point leaves no unrendered tile in it.
        if (slot != nullptr) *slot = index;
        ok = FinishTile(cache, index, bitmap, uint32_t((tile.column - first_column) * size),
            uint32_t((tile.row - first_row) * size));
    }
    BitmapDestroy(bitmap);
    QVGRegionDestroy(region);
    return ok;
}

bool RenderSprites(QVTileCache* cache)
{
    uint32_t count = cache->new_sprites.count;
    uint32_t first = 0;
    while (first < count) {
        uint16_t id = cache->tiles[cache->new_sprites.items[first]].top;
        uint32_t end = first + 1;
        while (end < count && cache->tiles[cache->new_sprites.items[end]].top == id)
            end += 1;
        if (!RenderSpriteGroup(cache, first, end)) return false;
        first = end;
    }
    return true;
}

bool DrawSceneryLayer(
    QVTileCache* cache, const Bitmap& bitmap, uint32_t number, const QVGIntegerRectangle& bounds)
{
    const FrameLayer& layer = cache->frame_layers[number];
    // A layer that shows nowhere in the bitmap has nothing to draw there.
    QVGIntegerRectangle shown = QVIntegerRectangleIntersect(layer.clip, bounds);
    if (layer.render == nullptr || shown.width == 0 || shown.height == 0) return true;
    // The layer's clip must not outlast it: without save and restore, the layers drawn after it
    // would be cut by it too.
    QVGContextSave(bitmap.context);
    QVGContextClipToRect(bitmap.context,
        { float(layer.clip.x), float(layer.clip.y), float(layer.clip.width),
            float(layer.clip.height) });
    bool ok = layer.render(layer.context, bitmap.context, &bounds);
    QVGContextRestore(bitmap.context);
    return ok;
}

void ClearSquare(const Bitmap& bitmap, uint32_t x, uint32_t y, uint32_t size)
{
    for (uint32_t row = 0; row < size; ++row)
        memset(bitmap.pixels + size_t(y + row) * bitmap.width + x, 0, size_t(size) * 4);
}

// Renders every new scenery tile in one bitmap, each layer drawn once: from
// the rearmost layer forwards, a tile's square is cleared when its run
// starts and stored when its run's front-most layer has been drawn.
bool RenderScenery(QVTileCache* cache)
{
    uint32_t count = cache->new_scenery.count;
    if (count == 0) return true;
    uint32_t size = cache->tile_size;
    QVGRegion* region = nullptr;
    if (!QVGRegionCreate(region)) return false;
    bool ok = true;
    uint32_t deepest = 0;
    for (uint32_t i = 0; i < count && ok; ++i) {
        const Tile& tile = cache->tiles[cache->new_scenery.items[i]];
        ok = AddSquare(region, int64_t(tile.column) * size + cache->viewport.x,
            int64_t(tile.row) * size + cache->viewport.y, size);
        deepest = std::max<uint32_t>(deepest, tile.bottom);
    }
    QVGIntegerRectangle bounds = QVGRegionGetBounds(region);
    Bitmap bitmap {};
    ok = ok && BitmapCreate(bounds, region, bitmap);
    // The cell at the bitmap's top left corner. The bounds are made of whole cells, so the
    // divisions here and below leave no remainder.
    int64_t base_column = FloorDiv(int64_t(bounds.x) - cache->viewport.x, size);
    int64_t base_row = FloorDiv(int64_t(bounds.y) - cache->viewport.y, size);
    uint32_t mark_width = bounds.width / size;
    uint8_t* marks = nullptr;
    if (ok) {
        marks = static_cast<uint8_t*>(calloc(size_t(mark_width) * (bounds.height / size) + 1, 1));
        ok = marks != nullptr;
    }
    uint32_t finished = 0;
    uint32_t active = 0;
    // Layers behind the deepest run are not drawn, and the loop stops as soon as all the tiles are
    // stored. The test against 1 ends it before the unsigned counter can wrap.
    for (uint32_t layer = deepest; layer >= 1 && ok && finished < count; --layer) {
        for (uint32_t i = 0; i < count; ++i) {
            const Tile& tile = cache->tiles[cache->new_scenery.items[i]];
            // A run of layers 2 to 4 starts when layer is 4: its square is cleared, layers 4, 3
            // and 2 are drawn, and it is stored once layer 2 is done.
            if (tile.bottom != layer) continue;
            uint32_t cx = uint32_t(tile.column - base_column);
            uint32_t cy = uint32_t(tile.row - base_row);
            uint8_t& mark = marks[size_t(cy) * mark_width + cx];
            // The square may hold pixels of layers further back, drawn for other tiles, or of a
            // run of this cell already stored. Mark 2 means a run is being drawn in it, 1 that one
            // has been stored.
            if (mark != 2) ClearSquare(bitmap, cx * size, cy * size, size);
            mark = 2;
            active += 1;
        }
        if (active == 0) continue;
        ok = DrawSceneryLayer(cache, bitmap, layer, bounds);
        for (uint32_t i = 0; i < count && ok; ++i) {
            uint16_t index = cache->new_scenery.items[i];
            const Tile& tile = cache->tiles[index];
            if (tile.top != layer) continue;
            uint32_t cx = uint32_t(tile.column - base_column);
            uint32_t cy = uint32_t(tile.row - base_row);
            ok = FinishTile(cache, index, bitmap, cx * size, cy * size);
            marks[size_t(cy) * mark_width + cx] = 1;
            finished += 1;
            active -= 1;
        }
    }
    free(marks);
    BitmapDestroy(bitmap);
    QVGRegionDestroy(region);
    return ok;
}

// Existing tiles take this frame's numbers (a layer gone from the frame
// leaves tiles nothing can find again: they are dropped), then the new
// tiles join their cells, by row and column.
bool AddScenery(QVTileCache* cache)
{
    bool renumber = (cache->flags & kFlagFlushed) == 0;
    for (uint32_t cell = 0; cell < cache->columns * cache->rows && renumber; ++cell) {
        U16Array& list = cache->cells[cell];
        for (uint32_t i = list.count; i > 0; --i) {
            uint16_t index = list.items[i - 1];
            Tile& tile = cache->tiles[index];
            // If a layer was added in front, last frame's 3 is now 4, and a tile for 3 to 5
            // becomes one for 4 to 6. New tiles join their cells only after this loop, as they
            // carry this frame's numbers already.
            uint16_t top = tile.top < cache->renumbering_count ? cache->renumbering[tile.top] : 0;
            uint16_t bottom
                = tile.bottom < cache->renumbering_count ? cache->renumbering[tile.bottom] : 0;
            if (top == 0 || bottom == 0) {
                DropTile(cache, index);
                continue;
            }
            tile.top = top;
            tile.bottom = bottom;
        }
    }
    U16Array& added = cache->new_scenery;
    std::sort(added.items, added.items + added.count, [cache](uint16_t a, uint16_t b) {
        const Tile& ta = cache->tiles[a];
        const Tile& tb = cache->tiles[b];
        return ta.row != tb.row ? ta.row < tb.row : ta.column < tb.column;
    });
    for (uint32_t i = 0; i < added.count; ++i) {
        const Tile& tile = cache->tiles[added.items[i]];
        if (!Append(cache->cells[size_t(tile.row) * cache->columns + tile.column], added.items[i]))
            return false;
    }
    return true;
}

bool PlayList(QVTileCache* cache)
{
    const QVTileCacheCompositor& table = cache->compositor;
    const uint16_t* items = cache->composite.items;
    int64_t x = cache->viewport.x;
    int64_t y = cache->viewport.y;
    int64_t size = cache->tile_size;
    bool in_group = false;
    // The list was built from the front, so playing it from the end puts the rearmost items down
    // first and the nearer ones over them.
    for (int64_t i = int64_t(cache->composite.count) - 1; i >= 0; --i) {
        uint16_t item = items[i];
        // Read from the end, a group's closing 0 comes first, with the header just before it; the
        // 0 met inside a group is its opening one.
        if (item == 0 && !in_group) {
            if (i < int64_t(kHeaderItems)) return false;
            const uint16_t* header = &items[i - kHeaderItems];
            x = int64_t(cache->viewport.x) + ReadInt32(&header[0]);
            y = int64_t(cache->viewport.y) + ReadInt32(&header[2]);
            QVGIntegerRectangle clip { ReadInt32(&header[4]), ReadInt32(&header[6]),
                uint32_t(ReadInt32(&header[8])), uint32_t(ReadInt32(&header[10])) };
            // Ink is in the low byte and opacity in the high one: 0xFF03 is ink 3 at opacity 255.
            uint32_t ink = header[12] & 0xFF;
            uint8_t opacity = uint8_t(header[12] >> 8);
            // Goes to the header's first item; the loop's own step then reaches the group's last
            // tile.
            i -= kHeaderItems;
            in_group = true;
            if (table.begin_layer != nullptr
                && !table.begin_layer(table.context, &clip, opacity, ink))
                return false;
            continue;
        }
        if (item == 0) {
            in_group = false;
            x = cache->viewport.x;
            y = cache->viewport.y;
            if (table.end_layer != nullptr && !table.end_layer(table.context)) return false;
            continue;
        }
        const Tile& tile = cache->tiles[item];
        int32_t tx = int32_t(x + size * tile.column);
        int32_t ty = int32_t(y + size * tile.row);
        if (tile.solid != 0) {
            if (tile.state == kStateClear) continue;
            if (table.composite_rect != nullptr
                && !table.composite_rect(table.context, tx, ty, uint32_t(tile.content)))
                return false;
        } else if (tile.content != 0) {
            if (table.composite_tile != nullptr
                && !table.composite_tile(
                    table.context, tx, ty, reinterpret_cast<void*>(tile.content)))
                return false;
        }
    }
    return true;
}

void ForgetEverything(QVTileCache* cache)
{
    // Goes over the records instead of the lists, which catches in-use and released tiles alike;
    // free ones have content 0. It has to come before tiles_used and bytes_used are reset.
    for (uint32_t i = 1; i <= cache->tiles_used; ++i)
        FreeTileContent(cache, cache->tiles[i]);
    for (uint32_t i = 0; i < cache->columns * cache->rows; ++i)
        FreeArray(cache->cells[i]);
    for (uint32_t i = 0; i < cache->sprite_count; ++i)
        free(cache->sprites[i].tiles);
    free(cache->sprites);
    cache->sprites = nullptr;
    cache->sprite_count = 0;
    cache->tiles_used = 0;
    cache->touched = 0;
    cache->in_use = cache->released = cache->free_tiles = { 0, 0 };
    cache->eviction_cursor = 0;
    cache->composite.count = 0;
    cache->new_scenery.count = 0;
    cache->new_sprites.count = 0;
    cache->frame_layer_count = 0;
    cache->renumbering_count = 0;
    cache->bytes_used = 0;
}

} // namespace

bool QVTileCacheCreate(uint32_t tile_size, uint32_t cache_limit, QVTileCache** r_cache)
{
    *r_cache = nullptr;
    if (!IsTileSize(tile_size)) return false;
    auto* cache = static_cast<QVTileCache*>(calloc(1, sizeof(QVTileCache)));
    if (cache == nullptr) return false;
    cache->flags = kFlagValid;
    cache->tile_size = tile_size;
    cache->cache_limit = cache_limit;
    cache->tile_limit = kQVTileCacheMaxTiles;
    *r_cache = cache;
    return true;
}

void QVTileCacheDestroy(QVTileCache* cache)
{
    if (cache == nullptr) return;
    // The flush returns the tile buffers through the compositor, so it has to come before
    // ClearCompositor destroys the context.
    QVTileCacheFlush(cache);
    ClearCompositor(cache);
    FreeCells(cache->cells, cache->columns * cache->rows);
    free(cache->tiles);
    FreeArray(cache->composite);
    FreeArray(cache->new_scenery);
    FreeArray(cache->new_sprites);
    free(cache->renumbering);
    free(cache->frame_layers);
    FreeFrameState(cache);
    free(cache);
}

void QVTileCacheActivate(QVTileCache* cache)
{
    if (cache == nullptr) return;
    cache->flags |= kFlagValid;
    InstallCompositor(cache);
}

void QVTileCacheDeactivate(QVTileCache* cache)
{
    if (cache == nullptr) return;
    // The flush sets the valid flag, so Invalidate has to come after it.
    QVTileCacheFlush(cache);
    ClearCompositor(cache);
    Invalidate(cache);
}

bool QVTileCacheIsCompositorTypeSupported(uint32_t type)
{
    return type == kQVTileCacheCompositorNone || type == kQVTileCacheCompositorSoftware;
}

bool QVTileCacheIsValid(const QVTileCache* cache)
{
    return IsValid(cache);
}

bool QVTileCacheIsFlushed(const QVTileCache* cache)
{
    return cache != nullptr && (cache->flags & kFlagFlushed) != 0;
}

void QVTileCacheSetCacheLimit(QVTileCache* cache, uint32_t bytes)
{
    if (cache == nullptr) return;
    if (bytes < cache->bytes_used) QVTileCacheFlush(cache);
    cache->cache_limit = bytes;
}

uint32_t QVTileCacheGetCacheLimit(const QVTileCache* cache)
{
    return cache != nullptr ? cache->cache_limit : 0;
}

uint32_t QVTileCacheGetBytesUsed(const QVTileCache* cache)
{
    return cache != nullptr ? cache->bytes_used : 0;
}

void QVTileCacheSetTileSize(QVTileCache* cache, uint32_t size)
{
    if (cache == nullptr || size == cache->tile_size || !IsTileSize(size)) return;
    // Buffers are counted by the present tile size, so they have to be freed before it changes.
    QVTileCacheFlush(cache);
    QVGIntegerRectangle viewport = cache->viewport;
    FreeCells(cache->cells, cache->columns * cache->rows);
    cache->cells = nullptr;
    cache->columns = cache->rows = 0;
    cache->tile_size = size;
    if (!BuildGrid(cache, viewport, false)) Invalidate(cache);
}

uint32_t QVTileCacheGetTileSize(const QVTileCache* cache)
{
    return cache != nullptr ? cache->tile_size : 0;
}

void QVTileCacheSetTileLimit(QVTileCache* cache, uint32_t limit)
{
    if (cache == nullptr) return;
    // Index 0 means none and the limit itself is excluded, so 2 is the least that allows a tile.
    cache->tile_limit = std::clamp<uint32_t>(limit, 2, kQVTileCacheMaxTiles);
}

void QVTileCacheSetViewport(QVTileCache* cache, const QVGIntegerRectangle* viewport)
{
    if (cache == nullptr) return;
    // Flushing sets the valid flag again, so a cache that failed starts afresh when the owner next
    // gives a viewport.
    if (!IsValid(cache)) QVTileCacheFlush(cache);
    const QVGIntegerRectangle& old = cache->viewport;
    if (cache->cells != nullptr && old.x == viewport->x && old.y == viewport->y
        && old.width == viewport->width && old.height == viewport->height)
        return;
    // Worked out before BuildGrid, which overwrites the viewport that old refers to. Only with an
    // unmoved corner do old cells keep their place in the new grid, so a change of size alone can
    // keep tiles.
    bool keep = old.x == viewport->x && old.y == viewport->y;
    if (!BuildGrid(cache, *viewport, keep)) Invalidate(cache);
}

QVGIntegerRectangle QVTileCacheGetViewport(const QVTileCache* cache)
{
    return cache != nullptr ? cache->viewport : QVGIntegerRectangle { 0, 0, 0, 0 };
}

void QVTileCacheSetCompositorType(QVTileCache* cache, uint32_t type)
{
    if (cache == nullptr) return;
    QVTileCacheFlush(cache);
    cache->compositor_type = type;
    InstallCompositor(cache);
}

uint32_t QVTileCacheGetCompositorType(const QVTileCache* cache)
{
    return cache != nullptr ? cache->compositor_type : 0;
}

QVTileCacheCompositor* QVTileCacheGetCompositor(QVTileCache* cache)
{
    return cache != nullptr ? &cache->compositor : nullptr;
}

void QVTileCacheFlush(QVTileCache* cache)
{
    if (cache == nullptr) return;
    ForgetEverything(cache);
    // The flushed flag makes the next frame treat the numbers and ids in its layers as 0, since
    // the tiles and sprites they named are gone.
    cache->flags |= kFlagValid | kFlagFlushed;
    if (cache->compositor.flush != nullptr) cache->compositor.flush(cache->compositor.context);
}

void QVTileCacheCompact(QVTileCache* cache)
{
    if (cache == nullptr) return;
    // The cursor stands still until the tail is its own tile; evicting that one sets it to 0 and
    // ends the loop. Tiles used since the last frame began stay.
    while (cache->eviction_cursor != 0)
        EvictTail(cache);
    if (cache->compositor.flush != nullptr) cache->compositor.flush(cache->compositor.context);
}

void QVTileCacheUpdateScenery(QVTileCache* cache, uint32_t layer, const QVGIntegerRectangle* rect)
{
    if (!CanUpdate(cache, layer)) return;
    DropRuns(cache, *rect, layer, layer);
}

void QVTileCacheReshapeScenery(QVTileCache* cache, uint32_t layer, const QVGIntegerRectangle* rect)
{
    if (!CanUpdate(cache, layer) || layer == 1) return;
    // Drops only runs that hold both the layer and the one in front of it. Layer 1 has none in
    // front, so it returns above.
    DropRuns(cache, *rect, layer - 1, layer);
}

void QVTileCacheUpdateSceneryRange(QVTileCache* cache, uint32_t layer,
    const QVGIntegerRectangle* old_rect, const QVGIntegerRectangle* new_rect)
{
    if (!CanUpdate(cache, layer)) return;
    DropRuns(cache, *old_rect, layer, layer);
    // Under the old rectangle any run with the layer goes; under the new one only those that reach
    // on to the layer behind.
    DropRuns(cache, *new_rect, layer, layer + 1);
}

void QVTileCacheUpdateSprite(
    QVTileCache* cache, uint32_t sprite_id, const QVGIntegerRectangle* rect)
{
    if (!CanUpdate(cache, sprite_id) || IsEmptyRect(*rect)) return;
    Sprite* sprite = FindSprite(cache, sprite_id);
    if (sprite == nullptr || sprite->tiles == nullptr) return;
    int64_t size = cache->tile_size;
    // Content position plus origin gives the grid position: with 256-pixel tiles and origin 16384,
    // x = 100 and width 200 span 16484 to 16684, columns 64 and 65.
    int64_t first_column = FloorDiv(int64_t(rect->x) + sprite->x_origin, size);
    int64_t end_column = CeilDiv(int64_t(rect->x) + rect->width + sprite->x_origin, size);
    int64_t first_row = FloorDiv(int64_t(rect->y) + sprite->y_origin, size);
    int64_t end_row = CeilDiv(int64_t(rect->y) + rect->height + sprite->y_origin, size);
    first_column = std::max<int64_t>(first_column, sprite->first_column);
    first_row = std::max<int64_t>(first_row, sprite->first_row);
    end_column = std::min<int64_t>(end_column, sprite->end_column);
    end_row = std::min<int64_t>(end_row, sprite->end_row);
    for (int64_t row = first_row; row < end_row; ++row)
        for (int64_t column = first_column; column < end_column; ++column) {
            uint16_t* slot = SpriteSlot(*sprite, column, row);
            if (slot != nullptr && *slot != 0) DropTile(cache, *slot);
        }
}

void QVTileCacheRemoveSprite(QVTileCache* cache, uint32_t sprite_id)
{
    if (!CanUpdate(cache, sprite_id)) return;
    Sprite* sprite = FindSprite(cache, sprite_id);
    if (sprite == nullptr || sprite->tiles == nullptr) return;
    uint32_t count = uint32_t(sprite->end_column - sprite->first_column)
        * uint32_t(sprite->end_row - sprite->first_row);
    for (uint32_t i = 0; i < count; ++i)
        if (sprite->tiles[i] != 0) DropTile(cache, sprite->tiles[i]);
}

void QVTileCacheScrollSprite(QVTileCache* cache, uint32_t sprite_id, int32_t dx, int32_t dy)
{
    if (!CanUpdate(cache, sprite_id)) return;
    Sprite* sprite = FindSprite(cache, sprite_id);
    if (sprite == nullptr) return;
    // Keeps the cached tiles in use: with dx = 10 a pixel moves from x = 50 to 60 while the origin
    // drops by 10, so 60 finds the same spot in the grid.
    sprite->x_origin = int32_t(int64_t(sprite->x_origin) - dx);
    sprite->y_origin = int32_t(int64_t(sprite->y_origin) - dy);
}

void QVTileCacheBeginFrame(QVTileCache* cache)
{
    if (!IsValid(cache)) return;
    cache->new_tile_count = 0;
    // Last frame's numbers map to this frame's as the layers come in.
    if ((cache->flags & kFlagFlushed) == 0) {
        // Last frame's numbers ran from 1 to frame_layer_count, so one more entry is needed. The
        // count has to be read before it is reset below.
        uint32_t wanted = cache->frame_layer_count + 1;
        if (!Grow(cache->renumbering, cache->renumbering_capacity, wanted)) {
            Invalidate(cache);
            return;
        }
        memset(cache->renumbering, 0, size_t(wanted) * sizeof(uint16_t));
        cache->renumbering_count = wanted;
    } else {
        cache->renumbering_count = 0;
    }
    free(cache->frame_cells);
    cache->frame_cells = nullptr;
    if (cache->columns * cache->rows > 0) {
        cache->frame_cells = static_cast<FrameCell*>(
            calloc(size_t(cache->columns) * cache->rows, sizeof(FrameCell)));
        if (cache->frame_cells == nullptr) {
            Invalidate(cache);
            return;
        }
    }
    while (cache->released.head != 0) {
        uint16_t index = cache->released.tail;
        ListUnlink(cache, cache->released, index);
        FreeTileContent(cache, cache->tiles[index]);
        ListPushHead(cache, cache->free_tiles, index);
    }
    cache->composite.count = 0;
    cache->new_scenery.count = 0;
    cache->new_sprites.count = 0;
    cache->frame_layer_count = 0;
    cache->touched = 0;
    cache->last_scenery_id = 0;
    // No tile has been used yet, so the whole list may be evicted; tiles used from now on move in
    // front of the cursor.
    cache->eviction_cursor = cache->in_use.head;
}

void QVTileCacheRenderScenery(QVTileCache* cache, QVTileCacheLayer* layer)
{
    if (!IsValid(cache) || (cache->frame_cells == nullptr && cache->columns * cache->rows > 0))
        return;
    uint32_t id = (cache->flags & kFlagFlushed) != 0 ? 0 : layer->id;
    // A number beyond last frame's layers names nothing; turned to 0, the layer is treated as new.
    if (id >= cache->renumbering_count) id = 0;
    // Past the numbers a frame can hold the frame fails: the owner draws
    // directly.
    if (cache->frame_layer_count >= kQVTileCacheMaxSceneryLayers
        || !Grow(cache->frame_layers, cache->frame_layer_capacity, cache->frame_layer_count + 2)) {
        Invalidate(cache);
        return;
    }
    uint16_t number = uint16_t(++cache->frame_layer_count);
    // Numbers start at 1, leaving 0 for none, and serve as indices here, hence the two extra
    // entries asked of Grow above.
    cache->frame_layers[number] = { layer->render, layer->context, layer->clip };
    if (id != 0) {
        cache->renumbering[id] = number;
        cache->last_scenery_id = id;
    } else if (cache->last_scenery_id != 0 && (cache->flags & kFlagFlushed) == 0) {
        // A layer without a number (new, or a sprite until now) lies
        // between two layers of last frame: every tile cached across that
        // place in its cells lacks it, whichever run it was made for.
        DropRuns(cache, layer->clip, cache->last_scenery_id, cache->last_scenery_id + 1);
    }
    CellRange range = CellsCovering(cache, layer->clip, false);
    // Only a cell that the layer covers wholly can be closed by it; in cells at its edge the run
    // goes on to the layers behind.
    CellRange inside = CellsCovering(cache, layer->clip, true);
    bool closes = layer->opaque && layer->opacity == 255;
    for (int64_t row = range.first_row; row < range.end_row && IsValid(cache); ++row) {
        for (int64_t column = range.first_column; column < range.end_column; ++column) {
            FrameCell& cell = CellOf(cache, column, row);
            if (IsClosed(cell)) continue;
            if (!IsOpen(cell)) {
                cell.top = number;
                cell.top_id = uint16_t(id);
            }
            // Set again for each further layer, so bottom is the rearmost one when the run closes.
            cell.bottom = number;
            cell.bottom_id = uint16_t(id);
            if (closes && column >= inside.first_column && column < inside.end_column
                && row >= inside.first_row && row < inside.end_row)
                CloseRun(cache, column, row, true);
        }
    }
    // The owner hands this number back in the next frame, where it is looked up as last frame's
    // number.
    layer->id = number;
}

void QVTileCacheRenderSprite(QVTileCache* cache, QVTileCacheLayer* layer)
{
    if (!IsValid(cache) || (cache->frame_cells == nullptr && cache->columns * cache->rows > 0))
        return;
    uint32_t id = (cache->flags & kFlagFlushed) != 0 ? 0 : layer->id;
    Sprite* sprite = FindSprite(cache, id);
    if (layer->render == nullptr) {
        Invalidate(cache);
        return;
    }
    if (sprite == nullptr) {
        id = NewSprite(cache, *layer);
        sprite = id != 0 ? &cache->sprites[id - 1] : nullptr;
        if (sprite == nullptr) {
            Invalidate(cache);
            return;
        }
    }
    // Taken again in each frame, so that a known sprite is not rendered at the frame's end through
    // last frame's callback or context.
    sprite->render = layer->render;
    sprite->context = layer->context;
    layer->id = id;
    QVGIntegerRectangle visible = QVIntegerRectangleIntersect(
        QVIntegerRectangleIntersect(layer->region, layer->clip), cache->viewport);
    if (IsEmptyRect(visible)) return;
    // The sprite parts the scenery in front of it from the scenery behind.
    CellRange cells = CellsCovering(cache, visible, false);
    // Runs are closed before the sprite's own items are appended, so they come earlier in the list
    // and are composited over the sprite.
    for (int64_t row = cells.first_row; row < cells.end_row && IsValid(cache); ++row)
        for (int64_t column = cells.first_column; column < cells.end_column; ++column)
            if (IsOpen(CellOf(cache, column, row))) CloseRun(cache, column, row, false);
    int64_t size = cache->tile_size;
    int64_t left = int64_t(visible.x) - layer->region.x + sprite->x_origin;
    int64_t top = int64_t(visible.y) - layer->region.y + sprite->y_origin;
    CellRange range { FloorDiv(left, size), FloorDiv(top, size),
        CeilDiv(left + visible.width, size), CeilDiv(top + visible.height, size) };
    if (!WidenSpriteGrid(cache, *sprite, id, range)) {
        Invalidate(cache);
        return;
    }
    range.end_column = std::min<int64_t>(range.end_column, kSpriteGridLast + 1);
    range.end_row = std::min<int64_t>(range.end_row, kSpriteGridLast + 1);
    // The grid's device position: where sprite tile (0, 0) lies.
    int64_t origin_x = int64_t(layer->region.x) - sprite->x_origin;
    int64_t origin_y = int64_t(layer->region.y) - sprite->y_origin;
    bool any = false;
    for (int64_t row = range.first_row; row < range.end_row && IsValid(cache); ++row) {
        for (int64_t column = range.first_column; column < range.end_column; ++column) {
            QVGIntegerRectangle square { int32_t(origin_x + column * size),
                int32_t(origin_y + row * size), uint32_t(size), uint32_t(size) };
            CellRange under
                = CellsCovering(cache, QVIntegerRectangleIntersect(square, visible), false);
            bool shows = false;
            // One cell that is not closed is enough for the tile to be needed; a tile hidden
            // throughout is neither rendered nor listed.
            for (int64_t r = under.first_row; r < under.end_row && !shows; ++r)
                for (int64_t c = under.first_column; c < under.end_column && !shows; ++c)
                    shows = !IsClosed(CellOf(cache, c, r));
            if (!shows) continue;
            // The opening 0 waits for the first tile that shows, so a sprite wholly hidden adds
            // nothing to the list.
            if (!any) AppendComposite(cache, 0);
            any = true;
            uint16_t* slot = SpriteSlot(*sprite, column, row);
            uint16_t index = slot != nullptr ? *slot : 0;
            if (index != 0) {
                UseTile(cache, index);
            } else {
                index = NewTile(cache);
                if (index == 0 || !Append(cache->new_sprites, index)) {
                    Invalidate(cache);
                    return;
                }
                Tile& tile = cache->tiles[index];
                tile.top = uint16_t(id);
                tile.bottom = 0;
                tile.column = uint16_t(column);
                tile.row = uint16_t(row);
                tile.state = layer->opaque ? kStateOpaque : kStatePartial;
            }
            if (cache->tiles[index].state != kStateClear) AppendComposite(cache, index);
        }
    }
    if (any) {
        // The order has to match PlayList's reading: origin, clip position and clip size as 32-bit
        // values of two items each, then ink and opacity in one, 13 items in all before the
        // closing 0.
        AppendInt32(cache, int32_t(origin_x - cache->viewport.x));
        AppendInt32(cache, int32_t(origin_y - cache->viewport.y));
        AppendInt32(cache, layer->clip.x);
        AppendInt32(cache, layer->clip.y);
        AppendInt32(cache, int32_t(layer->clip.width));
        AppendInt32(cache, int32_t(layer->clip.height));
        AppendComposite(cache, uint16_t((layer->ink & 0xFF) | (uint32_t(layer->opacity) << 8)));
        AppendComposite(cache, 0);
    }
    // Only an opaque sprite composited over what lies behind hides it: one
    // with another ink mixes with it, so the cells stay open.
    bool covers = layer->ink == kQVInkSrcCopy || layer->ink == kQVInkBlendSrcOver;
    if (layer->opaque && layer->opacity == 255 && covers) {
        CellRange inside = CellsCovering(cache, visible, true);
        for (int64_t row = inside.first_row; row < inside.end_row; ++row)
            for (int64_t column = inside.first_column; column < inside.end_column; ++column)
                CellOf(cache, column, row) = { 0, kClosedRun, 0, 0 };
    }
}

void QVTileCacheEndFrame(QVTileCache* cache)
{
    if (cache == nullptr) return;
    free(cache->frame_cells);
    cache->frame_cells = nullptr;
    if (IsValid(cache)) {
        const QVTileCacheCompositor& table = cache->compositor;
        bool ok = table.begin_render == nullptr || table.begin_render(table.context);
        ok = ok && RenderSprites(cache);
        ok = ok && RenderScenery(cache);
        ok = ok && AddScenery(cache);
        ok = ok && (table.end_render == nullptr || table.end_render(table.context));
        if (!ok) Invalidate(cache);
    }
    free(cache->scratch);
    cache->scratch = nullptr;
    // Cleared last, because AddScenery still asks whether the frame followed a flush. From here on
    // the numbers given out in this frame can be used for updates.
    cache->flags &= uint8_t(~kFlagFlushed);
}

bool QVTileCacheComposite(QVTileCache* cache, QVRedrawSurface* surface, const QVGRegion* region)
{
    if (!IsValid(cache)) return false;
    const QVTileCacheCompositor& table = cache->compositor;
    if (table.begin_frame != nullptr && !table.begin_frame(table.context, surface, region))
        return false;
    if (!PlayList(cache)) return false;
    if (table.end_frame != nullptr) table.end_frame(table.context, surface);
    return true;
}

bool QVTileCacheSnapshot(QVTileCache* cache, const QVGIntegerRectangle* rect, QVGImage** r_image)
{
    *r_image = nullptr;
    // The software compositor fills neither snapshot slot, and InstallCompositor starts from a
    // zeroed table, so with it the answer is false.
    if (!IsValid(cache) || cache->compositor.begin_snapshot == nullptr
        || cache->compositor.end_snapshot == nullptr || IsEmptyRect(*rect))
        return false;
    QVGRaster raster { kQVGRasterFormatNoAlpha, rect->width, rect->height, rect->width * 4,
        nullptr };
    raster.pixels = calloc(size_t(rect->width) * rect->height, 4);
    if (raster.pixels == nullptr) return false;
    const QVTileCacheCompositor& table = cache->compositor;
    bool ok = table.begin_snapshot(table.context, rect, &raster);
    ok = ok && PlayList(cache);
    ok = ok && table.end_snapshot(table.context, rect, &raster);
    QVGImage* image = nullptr;
    ok = ok && QVGImageCreateWithRasterShared(raster, image);
    free(raster.pixels);
    if (ok) *r_image = image;
    return ok;
}

uint32_t QVTileCacheGetTileCount(const QVTileCache* cache)
{
    if (cache == nullptr) return 0;
    uint32_t count = 0;
    // Counts sprite tiles as well as scenery; released tiles are left out, as they sit on another
    // list.
    for (uint16_t index = cache->in_use.head; index != 0; index = cache->tiles[index].next)
        count += 1;
    return count;
}

uint32_t QVTileCacheGetNewTileCount(const QVTileCache* cache)
{
    return cache != nullptr ? cache->new_tile_count : 0;
}

const uint16_t* QVTileCacheGetCompositeList(const QVTileCache* cache, uint32_t* r_count)
{
    *r_count = cache != nullptr ? cache->composite.count : 0;
    // This is the cache's own array: the caller must not free it, and a later frame may overwrite
    // or move it.
    return cache != nullptr ? cache->composite.items : nullptr;
}
