// The two ways of drawing a tile scene, and its edits.

#include "TileScene.h"

#include "QVIntegerRectangles.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Turns one stack of layers into pixels by two routes and measures how far they part. Frame passes
// the layers front to back to the tile cache and composites them into m_surface, while Direct
// paints them back to front into a plain pixel array, and LargestDifference compares the two once
// a Frame has succeeded. Both routes draw a layer's content through DrawContent. The edits change
// a layer between frames and tell the cache what that spoils, naming the layer by the id the last
// Frame stored in it.
void FillPremultiplied(QVGContext* context, const QVGRectangle& rect, uint32_t color)
{
    // The fill call gets straight components, so alpha is divided out: 0x80400000 has alpha
    // 128/255 and red 64/255, which gives a red of 0.5. Zero alpha gives black instead of a
    // division by zero.
    float alpha = float(color >> 24) / 255.0f;
    auto channel = [&](int shift) {
        return alpha > 0 ? float((color >> shift) & 0xFF) / 255.0f / alpha : 0.0f;
    };
    QVGContextSetFillRGBA(context, channel(16), channel(8), channel(0), alpha);
    QVGContextBeginPath(context);
    QVGContextAddRectangle(context, rect);
    QVGContextFill(context);
}

// The layer's content in its own coordinates (device pixels for scenery):
// the fill over the whole area and the mark square.
void DrawContent(QVGContext* context, const QVTileSceneLayer& layer, int32_t x, int32_t y,
    const QVGIntegerRectangle& bounds)
{
    QVGContextSetBlendMode(context, kQVGBlendModeSourceOver);
    // A sprite fills whatever bounds it is asked for, even past its own rectangle. Scenery fills
    // its own rectangle from x, y and ignores the bounds.
    if (layer.sprite) {
        FillPremultiplied(context,
            { float(bounds.x), float(bounds.y), float(bounds.width), float(bounds.height) },
            layer.color);
    } else {
        FillPremultiplied(context,
            { float(x), float(y), float(layer.rect.width), float(layer.rect.height) }, layer.color);
    }
    FillPremultiplied(context,
        { float(x + 4 + layer.scroll_x), float(y + 4 + layer.scroll_y), 10, 10 }, layer.mark);
}

// The context is the address of an element of m_layers, set by Frame. Scenery is drawn at its
// place on the device, a sprite from its own origin. Direct doesn't come through here, so renders
// counts the cache's drawing alone.
bool RenderLayer(void* context, QVGContext* target, const QVGIntegerRectangle* bounds)
{
    auto* layer = static_cast<QVTileSceneLayer*>(context);
    layer->renders += 1;
    if (layer->sprite)
        DrawContent(target, *layer, 0, 0, *bounds);
    else
        DrawContent(target, *layer, layer->rect.x, layer->rect.y, *bounds);
    return true;
}

bool RenderBlack(void*, QVGContext* target, const QVGIntegerRectangle* bounds)
{
    FillPremultiplied(target,
        { float(bounds->x), float(bounds->y), float(bounds->width), float(bounds->height) },
        0xFF000000);
    return true;
}

} // namespace

QVTileScene::QVTileScene(uint32_t width, uint32_t height, uint32_t tile_size, uint32_t limit)
    : m_width(width)
    , m_height(height)
{
    QVTileCacheCreate(tile_size, limit, &m_cache);
    QVTileCacheSetCompositorType(m_cache, kQVTileCacheCompositorSoftware);
    QVGIntegerRectangle viewport { 0, 0, width, height };
    QVTileCacheSetViewport(m_cache, &viewport);
    m_surface.SetSize(width, height);
}

QVTileScene::~QVTileScene()
{
    QVTileCacheDestroy(m_cache);
}

// A hidden layer gives an empty rectangle, which Direct and Covers recognise by its zero width.
// The clipping also keeps Direct's offsets inside the picture: x -16 with width 40 becomes x 0
// with width 24.
QVGIntegerRectangle QVTileScene::Shown(const QVTileSceneLayer& layer) const
{
    if (!layer.visible) return { 0, 0, 0, 0 };
    return QVIntegerRectangleIntersect(layer.rect, { 0, 0, m_width, m_height });
}

QVGIntegerRectangle QVTileScene::Area(const QVTileSceneLayer& layer) const
{
    return layer.visible ? layer.rect : QVGIntegerRectangle { 0, 0, 0, 0 };
}

bool QVTileScene::Frame()
{
    // The flush comes before the test for a flushed cache, so that ids from before it are dropped
    // in this same frame. Id 0 marks a layer that has no entry in the cache yet.
    if (!QVTileCacheIsValid(m_cache)) {
        QVTileCacheFlush(m_cache);
    }
    if (QVTileCacheIsFlushed(m_cache)) {
        for (auto& layer : m_layers)
            layer.id = 0;
        m_backgroundId = 0;
    }
    QVTileCacheBeginFrame(m_cache);
    // The order of m_layers is the front to back order. Each entry points at its layer, so the
    // vector must not grow or shrink while the cache may still call back.
    for (auto& layer : m_layers) {
        QVGIntegerRectangle shown = Shown(layer);
        QVTileCacheLayer entry { layer.id,
            layer.visible ? layer.rect : QVGIntegerRectangle { 0, 0, 0, 0 },
            layer.IsOpaque() && layer.visible, shown, layer.opacity, layer.ink, RenderLayer,
            &layer };
        if (layer.sprite)
            QVTileCacheRenderSprite(m_cache, &entry);
        else
            QVTileCacheRenderScenery(m_cache, &entry);
        // The id comes back in the entry. Without this copy the edits and the next frame could not
        // name the same layer again.
        layer.id = entry.id;
    }
    // Black over 8192 x 8192: it covers the last, partly shown cells
    // wholly, so it closes every cell.
    QVTileCacheLayer background { m_backgroundId, { 0, 0, 8192, 8192 }, true, { 0, 0, 8192, 8192 },
        255, kQVInkBlendSrcOver, RenderBlack, nullptr };
    QVTileCacheRenderScenery(m_cache, &background);
    m_backgroundId = background.id;
    QVTileCacheEndFrame(m_cache);
    // Nothing is composited after a failure, so the surface doesn't show this frame and should not
    // be compared.
    if (!QVTileCacheIsValid(m_cache)) return false;
    QVGRegion* region = nullptr;
    QVGRegionCreate(region);
    QVGRegionSetRect(region, { 0, 0, m_width, m_height });
    bool ok = QVTileCacheComposite(m_cache, &m_surface, region);
    QVGRegionDestroy(region);
    return ok;
}

std::vector<uint32_t> QVTileScene::Direct() const
{
    std::vector<uint32_t> picture(size_t(m_width) * m_height, 0xFF000000);
    // One scratch buffer serves all layers. Each is drawn alone on transparent pixels and then
    // combined, so ink and opacity act on the finished content, not on fill and mark separately.
    std::vector<uint32_t> layer_pixels(picture.size());
    for (size_t i = m_layers.size(); i > 0; --i) {
        const QVTileSceneLayer& layer = m_layers[i - 1];
        QVGIntegerRectangle shown = Shown(layer);
        if (shown.width == 0) continue;
        std::fill(layer_pixels.begin(), layer_pixels.end(), 0);
        QVGContext* context = nullptr;
        QVGContextCreateWithPixels(
            m_width, m_height, m_width * 4, layer_pixels.data(), kQVGHasAlpha, context);
        // The clip is in device pixels, so it has to be set before the translation moves the
        // origin to the layer's corner.
        QVGContextClipToRect(
            context, { float(shown.x), float(shown.y), float(shown.width), float(shown.height) });
        QVGContextTranslate(context, float(layer.rect.x), float(layer.rect.y));
        // The shown part in the layer's own coordinates: with the layer at x -16 and shown from x
        // 0, the bounds start at x 16.
        QVGIntegerRectangle bounds { shown.x - layer.rect.x, shown.y - layer.rect.y, shown.width,
            shown.height };
        DrawContent(context, layer, 0, 0, layer.sprite ? bounds : layer.rect);
        QVGContextRelease(context);
        // Index of the first shown pixel, the same in both buffers: at (5, 2) with a width of 96
        // it is 197. The strides passed below are in bytes, hence the factor of 4.
        size_t offset = size_t(shown.y) * m_width + size_t(shown.x);
        // The ink indexes the combiner table directly, so it must be a valid ink. Scenery ignores
        // its ink and opacity here.
        QVSurfaceCombiner combiner
            = layer.sprite ? kQVSurfaceCombiners[layer.ink] : QVSurfaceCombineSrcOver;
        combiner(&picture[offset], int32_t(m_width * 4), &layer_pixels[offset], m_width * 4,
            shown.width, shown.height, layer.sprite ? layer.opacity : 255);
    }
    return picture;
}

namespace {

// And, or and xor in their forms: a difference of one in what lies beneath
// can come out of them as any difference.
bool IsBitwiseInk(uint32_t ink)
{
    switch (ink) {
    case kQVInkSrcAnd:
    case kQVInkSrcAndReverse:
    case kQVInkNotSrcAnd:
    case kQVInkSrcXor:
    case kQVInkSrcOr:
    case kQVInkNotSrcAndReverse:
    case kQVInkNotSrcXor:
    case kQVInkSrcOrReverse:
    case kQVInkNotSrcOr:
    case kQVInkNotSrcOrReverse:
    case kQVInkSrcBic:
    case kQVInkNotSrcBic:
        return true;
    default:
        return false;
    }
}

// Whether a layer covering a pixel sets it without reading what lies
// beneath, so that the pixel comes out the same whichever order of
// rounding composited it.
bool ReplacesBeneath(const QVTileSceneLayer& layer)
{
    if (!layer.IsOpaque()) return false;
    if (!layer.sprite) return true;
    return layer.opacity == 255
        && (layer.ink == kQVInkSrcCopy || layer.ink == kQVInkBlendSrcOver
            || layer.ink == kQVInkNotSrcCopy);
}

// Widening to 64 bits keeps a negative origin from being compared as unsigned, and the sum from
// overflowing. The far edges are outside: x 0 with width 24 covers 23 but not 24.
bool Covers(const QVGIntegerRectangle& rect, uint32_t x, uint32_t y)
{
    return rect.width != 0 && int64_t(x) >= rect.x && int64_t(x) < int64_t(rect.x) + rect.width
        && int64_t(y) >= rect.y && int64_t(y) < int64_t(rect.y) + rect.height;
}

} // namespace

bool QVTileScene::IsComparable(uint32_t x, uint32_t y) const
{
    // The cache composites a run of scenery in its tiles before what lies
    // behind it, the direct picture layer by layer: the two round apart by
    // one at most where layers blend. A bitwise sprite over such a pixel
    // makes that any difference, so the pixel is compared only where what
    // the sprite reads was set exactly.
    bool exact = true;
    // Walks from back to front, with exact telling whether the pixel so far is free of blending;
    // the black at the back is. A translucent layer clears it and an opaque one above sets it
    // again. A xor sprite clears it too, so a second xor sprite directly over it rules the pixel
    // out.
    for (size_t i = m_layers.size(); i > 0; --i) {
        const QVTileSceneLayer& layer = m_layers[i - 1];
        if (!Covers(Shown(layer), x, y)) continue;
        if (layer.sprite && IsBitwiseInk(layer.ink) && !exact) return false;
        exact = ReplacesBeneath(layer);
    }
    return true;
}

int QVTileScene::LargestDifference() const
{
    std::vector<uint32_t> direct = Direct();
    int largest = 0;
    for (uint32_t y = 0; y < m_height; ++y)
        for (uint32_t x = 0; x < m_width; ++x) {
            if (!IsComparable(x, y)) continue;
            uint32_t a = m_surface.GetPixel(x, y);
            uint32_t b = direct[size_t(y) * m_width + x];
            // Compares all four bytes, alpha included, each by itself: 0xFF800000 against
            // 0xFF7F0000 differs by 1.
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(
                    largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
    return largest;
}

uint32_t QVTileScene::TotalRenders() const
{
    uint32_t total = 0;
    for (const auto& layer : m_layers)
        total += layer.renders;
    return total;
}

// The index is not checked, here or in most other edits. The old area has to be read before the
// rectangle changes; a hidden layer gives two empty areas.
void QVTileScene::Move(size_t index, int32_t dx, int32_t dy)
{
    QVTileSceneLayer& layer = m_layers[index];
    QVGIntegerRectangle old = Area(layer);
    layer.rect.x += dx;
    layer.rect.y += dy;
    QVGIntegerRectangle now = Area(layer);
    // A moved sprite keeps its tiles; moved scenery drops the runs it left
    // and the runs it joins.
    if (!layer.sprite) QVTileCacheUpdateSceneryRange(m_cache, layer.id, &old, &now);
}

void QVTileScene::Resize(size_t index, uint32_t width, uint32_t height)
{
    QVTileSceneLayer& layer = m_layers[index];
    QVGIntegerRectangle old = Area(layer);
    // The sprite's extent before the change, in its own coordinates, which start at 0, 0 wherever
    // the sprite stands.
    QVGIntegerRectangle content { 0, 0, layer.rect.width, layer.rect.height };
    layer.rect.width = width;
    layer.rect.height = height;
    QVGIntegerRectangle now = Area(layer);
    if (layer.sprite)
        QVTileCacheUpdateSprite(m_cache, layer.id, &content);
    else
        QVTileCacheUpdateSceneryRange(m_cache, layer.id, &old, &now);
}

void QVTileScene::SetVisible(size_t index, bool visible)
{
    QVTileSceneLayer& layer = m_layers[index];
    QVGIntegerRectangle old = Area(layer);
    layer.visible = visible;
    QVGIntegerRectangle now = Area(layer);
    if (!layer.sprite) QVTileCacheUpdateSceneryRange(m_cache, layer.id, &old, &now);
}

void QVTileScene::SetInk(size_t index, uint32_t ink)
{
    QVTileSceneLayer& layer = m_layers[index];
    // A layer can stay scenery only with a plain copy or source-over ink at full opacity; anything
    // else makes it a sprite.
    bool sprite = !(ink == kQVInkSrcCopy || ink == kQVInkBlendSrcOver) || layer.opacity != 255;
    layer.ink = ink;
    // When the kind stays the same nothing is invalidated, since Frame passes ink and opacity anew
    // with each entry.
    if (sprite == layer.sprite) return;
    QVGIntegerRectangle shown = Area(layer);
    if (layer.sprite) {
        // A sprite turning into scenery joins the runs around it: the
        // scenery it lands between is drawn afresh there.
        QVTileCacheRemoveSprite(m_cache, layer.id);
        for (auto& other : m_layers)
            if (!other.sprite && other.id != 0) QVTileCacheUpdateScenery(m_cache, other.id, &shown);
    } else {
        QVTileCacheUpdateScenery(m_cache, layer.id, &shown);
    }
    layer.sprite = sprite;
    // The old id belonged to the other kind. It is cleared only after the calls above have used
    // it, and the next Frame stores a new one.
    layer.id = 0;
}

void QVTileScene::SetOpacity(size_t index, uint8_t opacity)
{
    QVTileSceneLayer& layer = m_layers[index];
    layer.opacity = opacity;
    // SetInk reads the opacity stored just above and turns the layer into a sprite. Going back to
    // 255 doesn't make it scenery again until SetInk is called.
    if (!layer.sprite && opacity != 255) SetInk(index, layer.ink);
}

// Unlike ink and opacity, the colour is part of the drawn content, so what the cache holds has to
// be drawn again.
void QVTileScene::SetColor(size_t index, uint32_t color)
{
    QVTileSceneLayer& layer = m_layers[index];
    layer.color = color;
    QVGIntegerRectangle shown = Area(layer);
    // Sprites are drawn over their whole tile grid: all of it goes.
    QVGIntegerRectangle everything { -(1 << 20), -(1 << 20), 1u << 21, 1u << 21 };
    if (layer.sprite)
        QVTileCacheUpdateSprite(m_cache, layer.id, &everything);
    else
        QVTileCacheUpdateScenery(m_cache, layer.id, &shown);
}

void QVTileScene::Relayer(size_t index)
{
    if (index + 1 >= m_layers.size()) return;
    QVTileSceneLayer& front = m_layers[index];
    QVTileSceneLayer& back = m_layers[index + 1];
    // Two scenery layers are each invalidated over both areas. With a sprite in the pair, only the
    // order in m_layers changes.
    if (!front.sprite && !back.sprite) {
        QVGIntegerRectangle a = Area(front);
        QVGIntegerRectangle b = Area(back);
        QVTileCacheUpdateScenery(m_cache, front.id, &a);
        QVTileCacheUpdateScenery(m_cache, back.id, &b);
        QVTileCacheUpdateScenery(m_cache, front.id, &b);
        QVTileCacheUpdateScenery(m_cache, back.id, &a);
    }
    // The whole layers change places, so ids and render counts go with them.
    std::swap(front, back);
}

void QVTileScene::Scroll(size_t index, int32_t dx, int32_t dy)
{
    QVTileSceneLayer& layer = m_layers[index];
    layer.scroll_x += dx;
    layer.scroll_y += dy;
    if (layer.sprite) {
        // The cache gets only this step, while scroll_x and scroll_y hold the sum: two scrolls by
        // 8 put the mark at x 20, with 8 passed each time.
        QVTileCacheScrollSprite(m_cache, layer.id, dx, dy);
    } else {
        QVGIntegerRectangle shown = Area(layer);
        QVTileCacheUpdateScenery(m_cache, layer.id, &shown);
    }
}

// The members, the cache's viewport and the surface must agree in size, as Frame and
// LargestDifference go over the whole of it. Another Frame is needed before comparing.
void QVTileScene::SetViewport(uint32_t width, uint32_t height)
{
    m_width = width;
    m_height = height;
    QVGIntegerRectangle viewport { 0, 0, width, height };
    QVTileCacheSetViewport(m_cache, &viewport);
    m_surface.SetSize(width, height);
}
