// A scene of coloured layers drawn two ways: through a tile cache and the
// software compositor onto a headless surface, and directly, layer by layer
// with the same combiners. The tile cache's tests and its fuzz target edit
// the scene between frames, invalidating as the redraw code would, and
// compare the two pictures.
#pragma once

#include "QVRedrawSurface.h"
#include "QVSurfaceCombiners.h"
#include "QVTileCache.h"

#include <stdint.h>

#include <vector>

struct QVTileSceneLayer {
    bool sprite { false };
    bool visible { true };
    // Device pixels; a sprite's content is drawn in its own coordinates.
    QVGIntegerRectangle rect { 0, 0, 0, 0 };
    // Premultiplied 0xAARRGGBB: the fill, and a 10-pixel square inset by 4
    // that moves with the content's scroll.
    uint32_t color { 0xFF000000 };
    uint32_t mark { 0xFFFFFFFF };
    uint8_t opacity { 255 };
    uint32_t ink { kQVInkSrcCopy };
    int32_t scroll_x { 0 };
    int32_t scroll_y { 0 };
    uint32_t id { 0 };
    uint32_t renders { 0 };

    bool IsOpaque() const { return (color >> 24) == 0xFF && (mark >> 24) == 0xFF; }
};

class QVTileScene {
public:
    QVTileScene(uint32_t width, uint32_t height, uint32_t tile_size, uint32_t limit);
    ~QVTileScene();
    QVTileScene(const QVTileScene&) = delete;
    QVTileScene& operator=(const QVTileScene&) = delete;

    QVTileCache* Cache() { return m_cache; }
    QVHeadlessWindowSurface& Surface() { return m_surface; }
    // Front-most first.
    std::vector<QVTileSceneLayer>& Layers() { return m_layers; }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }

    // Builds a frame front to back (ending with opaque black over the
    // viewport), ends it and composites it over the whole surface. False
    // when the cache failed (the owner would then draw directly).
    bool Frame();
    // The picture drawn layer by layer, back to front, over black.
    std::vector<uint32_t> Direct() const;
    // The largest difference of one channel between the surface and the
    // direct picture, over the pixels where the two can be compared.
    int LargestDifference() const;
    // False where a bitwise ink reads a pixel that layers blended: rounding
    // apart by one there can come out as any difference.
    bool IsComparable(uint32_t x, uint32_t y) const;
    uint32_t TotalRenders() const;

    // Edits that invalidate as the redraw code does: over the layers' whole
    // areas.
    void Move(size_t index, int32_t dx, int32_t dy);
    void Resize(size_t index, uint32_t width, uint32_t height);
    void SetVisible(size_t index, bool visible);
    void SetInk(size_t index, uint32_t ink);
    void SetOpacity(size_t index, uint8_t opacity);
    void SetColor(size_t index, uint32_t color);
    // Swaps the layer with the one behind it.
    void Relayer(size_t index);
    void Scroll(size_t index, int32_t dx, int32_t dy);
    void SetViewport(uint32_t width, uint32_t height);

private:
    // Where the layer shows on the viewport: its clip.
    QVGIntegerRectangle Shown(const QVTileSceneLayer& layer) const;
    // Where the layer is, on the viewport or past it: what an edit
    // invalidates, as the redraw code passes a control's whole rectangle
    // (tiles of cells the viewport cuts keep what lies past it).
    QVGIntegerRectangle Area(const QVTileSceneLayer& layer) const;

    QVTileCache* m_cache { nullptr };
    QVHeadlessWindowSurface m_surface;
    std::vector<QVTileSceneLayer> m_layers;
    uint32_t m_backgroundId { 0 };
    uint32_t m_width;
    uint32_t m_height;
};
