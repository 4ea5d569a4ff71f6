// A stack painted through its tile cache: each paint builds a frame of the
// current card (its layers front to back and a final opaque black layer
// that closes every cell), renders only the tiles that changed and
// composites the frame onto the window's surface with the software
// compositor. Any failure leaves the window to be drawn directly.

#include "QVStack.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVStackWindow.h"

#include "QVInk.h"
#include "QVRegion.h"
#include "QVTileCache.h"

#include "QVMemory.h"
#include "QVUtil.h"

#include <algorithm>

namespace {

// Extra state bit 19: the stack's rendering is held off.
constexpr uint32_t kExtraRenderingHeld = 1u << 19;
// The final layer: opaque black over more than any window, so that the
// partly shown cells at the right and bottom are wholly inside it.
constexpr uint32_t kFinalLayerSize = 8192;

bool RenderBlack(void*, QVGContext* target, const QVGIntegerRectangle* bounds)
{
    QVGContextSetFillRGBA(target, 0, 0, 0, 1);
    QVGContextBeginPath(target);
    QVGContextAddRectangle(target,
        { float(bounds->x), float(bounds->y), float(bounds->width), float(bounds->height) });
    QVGContextFill(target);
    return true;
}

} // namespace

void QVStack::FreeTileCache()
{
    if (m_tileCache == nullptr) return;
    QVTileCacheDestroy(m_tileCache->cache);
    QVMemoryDelete(m_tileCache);
    m_tileCache = nullptr;
}

void QVStack::FlushTiles()
{
    if (m_tileCache != nullptr && m_tileCache->cache != nullptr)
        QVTileCacheFlush(m_tileCache->cache);
}

QVTileCache* QVStack::GetFrameTileCache(const QVCard* card) const
{
    if (m_tileCache == nullptr || m_tileCache->cache == nullptr || card == nullptr
        || m_tileCache->card != card)
        return nullptr;
    return m_tileCache->cache;
}

void QVStack::InvalidateTiles(const QVRectangle& device)
{
    if (m_tileCache == nullptr || m_tileCache->cache == nullptr || m_currentCard == nullptr) return;
    QVTileCache* cache = m_tileCache->cache;
    if (m_tileCache->card != m_currentCard) {
        QVTileCacheFlush(cache);
        return;
    }
    // Every layer's tiles under the rectangle go: the change may be any of
    // them, and what lies in the other cells stays cached.
    struct Pass {
        QVTileCache* cache;
        QVGIntegerRectangle rect;
    } pass { cache, { device.x, device.y, device.width, device.height } };
    m_currentCard->ForEachTileLayer(
        [](QVCard::TileLayer layer, void* data) {
            auto& pass = *static_cast<Pass*>(data);
            if (layer.id == 0) return;
            // A sprite's tiles are in its own coordinates: all of them go.
            QVGIntegerRectangle everything { -(1 << 24), -(1 << 24), 1u << 25, 1u << 25 };
            if (layer.sprite)
                QVTileCacheUpdateSprite(pass.cache, layer.id, &everything);
            else
                QVTileCacheUpdateScenery(pass.cache, layer.id, &pass.rect);
        },
        &pass);
}

void QVStack::EnsureTileCache(uint32_t tile_size, uint32_t cache_limit, uint32_t type)
{
    if (m_tileCache == nullptr) {
        QVTileCache* cache = nullptr;
        if (!QVTileCacheCreate(tile_size, cache_limit, &cache)) return;
        if (!QVMemoryNew(sizeof(QVStackTileCache), reinterpret_cast<void**>(&m_tileCache))) {
            QVTileCacheDestroy(cache);
            return;
        }
        *m_tileCache = { kQVCompositorNone, tile_size, cache_limit, cache, nullptr, 0 };
        UpdateTileCacheViewport();
    }
    if (m_tileCache->compositor_type == type) return;
    m_tileCache->compositor_type = type;
    QVTileCacheSetCompositorType(m_tileCache->cache,
        type == kQVCompositorSoftware ? kQVTileCacheCompositorSoftware
                                      : kQVTileCacheCompositorNone);
}

void QVStack::UpdateTileCacheViewport()
{
    if (m_tileCache == nullptr || m_tileCache->cache == nullptr) return;
    float scale = m_view.device_scale > 0 ? m_view.device_scale : 1.0f;
    QVRectangle window { 0, 0, m_view.window_rect.width, m_view.window_rect.height };
    QVRectangle pixels = scale == 1.0f
        ? window
        : QVUtilRectangleTransform(window, QVGAffineTransformMakeScale(scale, scale));
    QVGIntegerRectangle viewport { 0, 0, pixels.width, pixels.height };
    QVTileCacheSetViewport(m_tileCache->cache, &viewport);
}

void QVStack::RenderTileCacheFrame()
{
    if (m_tileCache == nullptr || m_tileCache->cache == nullptr || m_currentCard == nullptr) return;
    QVStackTileCache& settings = *m_tileCache;
    QVTileCache* cache = settings.cache;
    // Another card, or a cache that failed, starts from nothing.
    if (settings.card != m_currentCard || !QVTileCacheIsValid(cache)) QVTileCacheFlush(cache);
    if (QVTileCacheIsFlushed(cache)) m_currentCard->ResetTileLayers();
    settings.card = m_currentCard;
    // The part of the card the window shows.
    QVRectangle visible = m_view.visible_rect;
    visible.y = int16_t(
        std::clamp(int32_t(visible.y) + m_verticalScroll, int32_t(INT16_MIN), int32_t(INT16_MAX)));
    QVTileCacheBeginFrame(cache);
    m_currentCard->RenderLayers(cache, GetDeviceTransform(), visible);
    if (QVTileCacheIsFlushed(cache)) settings.black_id = 0;
    QVTileCacheLayer black { settings.black_id, { 0, 0, kFinalLayerSize, kFinalLayerSize }, true,
        { 0, 0, kFinalLayerSize, kFinalLayerSize }, 255, kQVInkBlendSrcOver, RenderBlack, nullptr };
    QVTileCacheRenderScenery(cache, &black);
    settings.black_id = black.id;
    QVTileCacheEndFrame(cache);
}

QVGImage* QVStack::SnapshotTileCache(const QVRectangle& rect)
{
    if (m_tileCache == nullptr || m_tileCache->cache == nullptr) return nullptr;
    QVRectangle area = QVUtilRectangleTransform(rect, GetViewTransform());
    area = QVUtilRectangleIntersect(
        area, { 0, 0, m_view.window_rect.width, m_view.window_rect.height });
    float scale = m_view.device_scale > 0 ? m_view.device_scale : 1.0f;
    if (scale != 1.0f)
        area = QVUtilRectangleTransform(area, QVGAffineTransformMakeScale(scale, scale));
    QVGIntegerRectangle pixels { area.x, area.y, area.width, area.height };
    QVGImage* image = nullptr;
    if (!QVTileCacheSnapshot(m_tileCache->cache, &pixels, &image)) return nullptr;
    return image;
}

bool QVStack::PaintThroughTileCache(QVRedrawSurface& surface, QVGRegion* region)
{
    if (m_tileCache == nullptr || m_tileCache->cache == nullptr
        || m_tileCache->compositor_type != kQVCompositorSoftware || m_currentCard == nullptr
        || (m_extraState & kExtraRenderingHeld) != 0 || IsEffectiveFullscreen()
        || GetWindowMask() != nullptr || m_menu.scrolling)
        return false;
    QVTileCache* cache = m_tileCache->cache;
    // The surface has the window's pixels, whatever is still to reach it.
    QVGIntegerRectangle viewport { 0, 0, 0, 0 };
    if (m_window != nullptr && m_window->surface != nullptr)
        viewport = { 0, 0, m_window->surface->GetWidth(), m_window->surface->GetHeight() };
    QVTileCacheSetViewport(cache, &viewport);
    RenderTileCacheFrame();
    if (!QVTileCacheIsValid(cache)) return false;
    return QVTileCacheComposite(cache, &surface, region);
}
