// The software compositor's record and callbacks.

#include "QVSoftwareCompositor.h"

#include "QVRedrawSurface.h"
#include "QVSurfaceCombiners.h"

#include "QVIntegerRectangles.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

// Draws a tile cache's frames straight into the locked pixels of a surface. The install function
// puts a zeroed record into the callback table as context, and the frame callbacks get it back
// through that pointer. BeginFrame locks the raster and resets clip, ink and opacity; BeginLayer
// sets them for one sprite group and EndLayer puts them back. The composite callbacks cut each
// tile to the clip and run the combiner, so BeginFrame must have succeeded first, as the raster,
// its origin and the tile size come from it.
struct SoftwareCompositor {
    QVTileCache* owner;
    uint32_t tile_size;
    // The frame rectangle as 16-bit values, and the area actually locked:
    // every offset into the raster is taken from the locked origin, which
    // may lie beyond 16 bits.
    QVRectangle frame;
    QVGIntegerRectangle locked;
    QVGRaster raster;
    QVGIntegerRectangle clip;
    QVSurfaceCombiner combiner;
    uint8_t opacity;
    uint32_t* solid_row;
    uint32_t solid_color;
    uint32_t solid_fills;
};

SoftwareCompositor* Record(void* context)
{
    return static_cast<SoftwareCompositor*>(context);
}

void FreeSolidRow(SoftwareCompositor* record)
{
    free(record->solid_row);
    record->solid_row = nullptr;
}

// Valid only for points inside the locked area, as the differences from its origin become unsigned
// sizes. With the origin at (100, 50) and a stride of 4096, point (103, 52) lies 2 * 4096 + 3 * 4
// = 8204 bytes in.
uint32_t* Destination(const SoftwareCompositor* record, int32_t x, int32_t y)
{
    auto* base = static_cast<uint8_t*>(record->raster.pixels);
    return reinterpret_cast<uint32_t*>(base
        + size_t(int64_t(y) - record->locked.y) * record->raster.stride
        + size_t(int64_t(x) - record->locked.x) * 4);
}

void Destroy(void* context)
{
    SoftwareCompositor* record = Record(context);
    FreeSolidRow(record);
    free(record);
}

// Copies row by row because the source stride may be wider than a tile. The stored block has no
// gaps, so CompositeTile can use size * 4 as its stride.
bool AllocateTile(void*, uint32_t size, const void* pixels, uint32_t stride, void** r_tile)
{
    *r_tile = nullptr;
    auto* tile = static_cast<uint8_t*>(malloc(size_t(size) * size * 4));
    if (tile == nullptr) return false;
    const auto* source = static_cast<const uint8_t*>(pixels);
    for (uint32_t row = 0; row < size; ++row)
        memcpy(tile + size_t(row) * size * 4, source + size_t(row) * stride, size_t(size) * 4);
    *r_tile = tile;
    return true;
}

void DeallocateTile(void*, void* tile)
{
    free(tile);
}

bool BeginFrame(void* context, QVRedrawSurface* surface, const QVGRegion* region)
{
    SoftwareCompositor* record = Record(context);
    if (surface == nullptr || region == nullptr) return false;
    QVGIntegerRectangle bounds = QVGRegionGetBounds(region);
    QVGRaster raster {};
    QVGIntegerRectangle locked {};
    if (!surface->LockRaster(bounds, raster, locked)) return false;
    record->raster = raster;
    record->locked = locked;
    // The row's length follows the tile size, which may have changed since the last frame, so
    // CompositeRect has to make it anew.
    FreeSolidRow(record);
    record->tile_size = QVTileCacheGetTileSize(record->owner);
    record->frame = { int16_t(std::clamp<int64_t>(locked.x, INT16_MIN, INT16_MAX)),
        int16_t(std::clamp<int64_t>(locked.y, INT16_MIN, INT16_MAX)),
        uint16_t(std::min<uint32_t>(locked.width, UINT16_MAX)),
        uint16_t(std::min<uint32_t>(locked.height, UINT16_MAX)) };
    record->clip = locked;
    record->combiner = QVSurfaceCombineSrcOver;
    record->opacity = 255;
    return true;
}

void EndFrame(void* context, QVRedrawSurface* surface)
{
    SoftwareCompositor* record = Record(context);
    if (surface != nullptr) surface->UnlockRaster(record->locked, record->raster);
}

bool BeginLayer(void* context, const QVGIntegerRectangle* clip, uint8_t opacity, uint32_t ink)
{
    SoftwareCompositor* record = Record(context);
    // Cutting the layer's clip to the locked area keeps later writes inside the raster, as both
    // composite callbacks cut their tile to this clip.
    record->clip = QVIntegerRectangleIntersect(record->locked, *clip);
    record->opacity = opacity;
    record->combiner = ink < kQVInkCount ? kQVSurfaceCombiners[ink] : QVSurfaceCombineSrcOver;
    return true;
}

bool EndLayer(void* context)
{
    SoftwareCompositor* record = Record(context);
    record->clip = record->locked;
    record->opacity = 255;
    record->combiner = QVSurfaceCombineSrcOver;
    return true;
}

bool CompositeTile(void* context, int32_t x, int32_t y, void* tile)
{
    SoftwareCompositor* record = Record(context);
    uint32_t size = record->tile_size;
    QVGIntegerRectangle part = QVIntegerRectangleIntersect({ x, y, size, size }, record->clip);
    if (part.width == 0 || part.height == 0) return true;
    // A tile cut at its left or top starts inside its own pixels: with x = -10 and the clip
    // starting at 0, each row begins at pixel 10.
    const uint32_t* source = static_cast<const uint32_t*>(tile)
        + (size_t(int64_t(part.y) - y) * size + size_t(int64_t(part.x) - x));
    record->combiner(Destination(record, part.x, part.y), int32_t(record->raster.stride), source,
        size * 4, part.width, part.height, record->opacity);
    return true;
}

bool CompositeRect(void* context, int32_t x, int32_t y, uint32_t color)
{
    SoftwareCompositor* record = Record(context);
    uint32_t size = record->tile_size;
    // solid_color means something only while the row exists: once BeginFrame has freed it, even
    // the same colour is filled in again.
    if (record->solid_row == nullptr) {
        record->solid_row = static_cast<uint32_t*>(malloc(size_t(size) * 4));
        if (record->solid_row == nullptr) return false;
        std::fill(record->solid_row, record->solid_row + size, color);
        record->solid_fills += 1;
    } else if (record->solid_color != color) {
        std::fill(record->solid_row, record->solid_row + size, color);
        record->solid_fills += 1;
    }
    record->solid_color = color;
    QVGIntegerRectangle part = QVIntegerRectangleIntersect({ x, y, size, size }, record->clip);
    // The row holds a single line of the colour, so the combiner is called for one row at a time
    // and the source stride never matters.
    for (uint32_t row = 0; row < part.height; ++row)
        record->combiner(Destination(record, part.x, int32_t(int64_t(part.y) + row)),
            int32_t(record->raster.stride), record->solid_row, size * 4, part.width, 1,
            record->opacity);
    return true;
}

} // namespace

bool QVTileCacheSoftwareCompositorInstall(QVTileCache* cache, QVTileCacheCompositor* table)
{
    // The zeros matter: solid_row starts null, so the first FreeSolidRow does nothing, and
    // solid_fills starts at 0.
    auto* record = static_cast<SoftwareCompositor*>(calloc(1, sizeof(SoftwareCompositor)));
    if (record == nullptr) return false;
    record->owner = cache;
    table->context = record;
    table->destroy = Destroy;
    table->allocate_tile = AllocateTile;
    table->deallocate_tile = DeallocateTile;
    table->begin_frame = BeginFrame;
    table->end_frame = EndFrame;
    table->begin_layer = BeginLayer;
    table->end_layer = EndLayer;
    table->composite_tile = CompositeTile;
    table->composite_rect = CompositeRect;
    return true;
}

QVRectangle QVSoftwareCompositorGetFrameRect(const void* compositor)
{
    return static_cast<const SoftwareCompositor*>(compositor)->frame;
}

uint32_t QVSoftwareCompositorGetSolidFills(const void* compositor)
{
    return static_cast<const SoftwareCompositor*>(compositor)->solid_fills;
}
