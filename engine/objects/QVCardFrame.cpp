// A card's part of a tile-cache frame: the layers it hands over front to
// back and the callbacks that draw each of them through a graphics context.

#include "QVCard.h"

#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVGraphicsContext.h"
#include "QVInk.h"
#include "QVTileCache.h"

#include "QVUtil.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

QVGAffineTransform Inverse(const QVGAffineTransform& transform)
{
    QVGAffineTransform inverse = QVGAffineTransformMakeIdentity();
    QVGAffineTransformInvert(transform, inverse);
    return inverse;
}

// The enclosing device rectangle of a card rectangle.
QVGIntegerRectangle DeviceBounds(const QVRectangle& rect, const QVGAffineTransform& transform)
{
    if (rect.IsEmpty()) return { 0, 0, 0, 0 };
    QVGRectangle mapped = QVGAffineTransformMapRect(transform, QVUtilRectangleToFloatRect(rect));
    return QVGRectangleGetIntegerBounds(mapped);
}

// The card rectangle the bounds (in the context's device terms) stand for.
QVRectangle DirtyOf(const QVGIntegerRectangle& bounds, const QVGAffineTransform& transform)
{
    QVGRectangle area { float(bounds.x), float(bounds.y), float(bounds.width),
        float(bounds.height) };
    return QVUtilFloatRectToRectangleOuter(QVGAffineTransformMapRect(Inverse(transform), area));
}

QVGAffineTransform WithoutTranslation(QVGAffineTransform transform)
{
    transform.tx = 0;
    transform.ty = 0;
    return transform;
}

// The frame under way: the card, its transform to device pixels and the part
// the window shows. A frame's tiles are rendered before the next frame
// begins (the stack ends each frame at once), so the callbacks find them
// here; each layer's context is the object it draws.
struct Frame {
    QVCard* card;
    QVGAffineTransform transform;
    QVRectangle visible;
};
Frame s_frame {};

// Runs draw over a graphics context on the target with the transform
// concatenated; the dirty rectangle is the bounds in card coordinates.
template<typename Draw>
bool RenderThrough(QVGContext* target, const QVGAffineTransform& transform,
    const QVGIntegerRectangle* bounds, Draw draw)
{
    QVGContextSave(target);
    QVGContextConcatTransform(target, transform);
    std::unique_ptr<QVGraphicsContext> drawing = QVGraphicsContext::Create(target);
    bool ok = drawing != nullptr;
    if (ok) draw(*drawing, DirtyOf(*bounds, transform));
    drawing.reset();
    QVGContextRestore(target);
    return ok;
}

bool RenderForeground(void* data, QVGContext* target, const QVGIntegerRectangle* bounds)
{
    auto* card = static_cast<QVCard*>(data);
    return RenderThrough(
        target, s_frame.transform, bounds, [&](QVContext& context, const QVRectangle& dirty) {
            context.SetInk(kQVInkSrcCopy);
            context.SetOpacity(255);
            card->DrawBorder(context, dirty);
            card->DrawSelection(context, dirty);
        });
}

bool RenderBackground(void* data, QVGContext* target, const QVGIntegerRectangle* bounds)
{
    auto* card = static_cast<QVCard*>(data);
    return RenderThrough(
        target, s_frame.transform, bounds, [&](QVContext& context, const QVRectangle& dirty) {
            QVRectangle area = QVUtilRectangleIntersect(dirty, s_frame.visible);
            context.ClipToRect(s_frame.visible);
            context.SetInk(kQVInkSrcCopy);
            context.SetOpacity(255);
            if (!area.IsEmpty()) card->DrawBackground(context, area);
        });
}

bool RenderScenery(void* data, QVGContext* target, const QVGIntegerRectangle* bounds)
{
    auto* control = static_cast<QVControl*>(data);
    return RenderThrough(
        target, s_frame.transform, bounds, [&](QVContext& context, const QVRectangle& dirty) {
            context.ClipToRect(s_frame.visible);
            QVRectangle area = QVUtilRectangleIntersect(dirty, s_frame.visible);
            if (!area.IsEmpty()) control->Redraw(context, area);
        });
}

// A sprite is drawn in its own coordinates: its rectangle's corner at 0, 0,
// at the device scale, with no ink or blend (the compositor applies them).
bool RenderSprite(void* data, QVGContext* target, const QVGIntegerRectangle* bounds)
{
    auto* control = static_cast<QVControl*>(data);
    // A scrolling layer's own coordinates start at its content's corner.
    QVRectangle rect
        = control->IsScrollingLayer() ? control->GetLayerContentRect() : control->GetEffectiveRect();
    QVGAffineTransform scale = WithoutTranslation(s_frame.transform);
    QVGAffineTransform transform = QVGAffineTransformConcat(
        scale, QVGAffineTransformMakeTranslation(-float(rect.x), -float(rect.y)));
    return RenderThrough(
        target, transform, bounds, [&](QVContext& context, const QVRectangle& dirty) {
            QVRectangle area = QVUtilRectangleIntersect(dirty, rect);
            if (area.IsEmpty()) return;
            context.ClipToRect(area);
            context.SetInk(kQVInkSrcCopy);
            context.SetOpacity(255);
            if (control->IsShown())
                control->Draw(context, area, QVDrawIsolation::AmongOthers, QVDrawSprite::Yes);
        });
}

} // namespace

void QVCard::RenderLayers(
    QVTileCache* cache, const QVGAffineTransform& transform, const QVRectangle& visible)
{
    bool flushed = QVTileCacheIsFlushed(cache);
    if (flushed) ResetTileLayers();
    QVGIntegerRectangle view = DeviceBounds(visible, transform);
    s_frame = { this, transform, visible };
    std::vector<QVControl*> controls;
    ForEachControl(
        [](QVControl& control, void* data) {
            static_cast<std::vector<QVControl*>*>(data)->push_back(&control);
            return true;
        },
        &controls);
    QVTileCacheLayer front { m_frontLayerId, DeviceBounds(m_rect, transform), false, view, 255,
        kQVInkBlendSrcOver, RenderForeground, this };
    QVTileCacheRenderScenery(cache, &front);
    m_frontLayerId = front.id;
    for (size_t i = controls.size(); i > 0; --i) {
        QVControl& control = *controls[i - 1];
        TileLayer last = GetTileLayer(control);
        bool was_sprite = last.sprite;
        uint32_t id = last.id;
        QVLayerMode mode = control.LayerComputeAttributes();
        bool sprite = mode == QVLayerMode::Dynamic || mode == QVLayerMode::Scrolling;
        bool scrolling = control.IsScrollingLayer();
        QVTileCacheLayer layer { id, { 0, 0, 0, 0 }, control.IsOpaqueLayer(), { 0, 0, 0, 0 },
            // The object keeps 100 - blend level: the opacity in percent.
            uint8_t(std::min<uint32_t>(control.GetBlendLevelByte(), 100) * 255 / 100),
            control.GetInkValue(), sprite ? RenderSprite : RenderScenery, &control };
        if (control.IsShown()) {
            // A scrolling layer's tiles cover its content, shown through the
            // group: a scroll moves the region and keeps every tile.
            QVRectangle rect = control.GetEffectiveRect();
            layer.region = DeviceBounds(scrolling ? control.GetLayerContentRect() : rect, transform);
            layer.clip = DeviceBounds(QVUtilRectangleIntersect(rect, visible), transform);
        }
        if (sprite) {
            // Scenery turning into a sprite leaves its tiles behind first;
            // a sprite whose tiles lay over another area starts again.
            if (!was_sprite && id != 0) QVTileCacheUpdateScenery(cache, id, &layer.region);
            if (was_sprite && id != 0 && last.scrolling != scrolling)
                QVTileCacheRemoveSprite(cache, id);
            if (!was_sprite || last.scrolling != scrolling) layer.id = 0;
            // Content of another size (a child added at an edge, an opaque
            // group resized) is rendered again whole.
            // A hidden one keeps its tiles for when it shows again.
            const bool hidden = layer.region.width == 0 || layer.region.height == 0;
            if (scrolling && layer.id != 0 && !hidden
                && (last.content_width != layer.region.width
                    || last.content_height != layer.region.height))
                QVTileCacheRemoveSprite(cache, layer.id);
            QVTileCacheRenderSprite(cache, &layer);
        } else {
            if (was_sprite && id != 0) QVTileCacheRemoveSprite(cache, id);
            if (was_sprite) layer.id = 0;
            QVTileCacheRenderScenery(cache, &layer);
        }
        TileLayer kept { layer.id, sprite, scrolling && sprite };
        if (kept.scrolling) {
            const bool hidden = layer.region.width == 0 || layer.region.height == 0;
            kept.content_width = hidden && layer.id == last.id ? last.content_width : layer.region.width;
            kept.content_height
                = hidden && layer.id == last.id ? last.content_height : layer.region.height;
        }
        SetTileLayer(control, kept);
    }
    QVTileCacheLayer back { m_backLayerId, view, true, view, 255, kQVInkBlendSrcOver,
        RenderBackground, this };
    QVTileCacheRenderScenery(cache, &back);
    m_backLayerId = back.id;
}

QVCard::TileLayer QVCard::GetTileLayer(const QVControl& control) const
{
    if (m_tileLayers == nullptr) return TileLayer { 0, false };
    auto found = m_tileLayers->find(control.GetId());
    return found != m_tileLayers->end() ? found->second : TileLayer { 0, false };
}

void QVCard::SetTileLayer(const QVControl& control, TileLayer layer)
{
    if (layer.id == 0) {
        if (m_tileLayers != nullptr) m_tileLayers->erase(control.GetId());
        return;
    }
    if (m_tileLayers == nullptr) m_tileLayers = std::make_unique<std::unordered_map<uint32_t, TileLayer>>();
    (*m_tileLayers)[control.GetId()] = layer;
}

void QVCard::ResetTileLayers()
{
    if (m_tileLayers != nullptr) m_tileLayers->clear();
    m_frontLayerId = m_backLayerId = 0;
}

namespace {

// The open control on a shown card of an open stack whose layers a change
// reaches; null otherwise.
QVControl* LayerControl(QVCard& card, QVObject* object, QVStack*& r_stack)
{
    QVControl* control = QVControlOf(object);
    r_stack = QVStackOf(card);
    if (control == nullptr || r_stack == nullptr || !card.IsOpen() || !control->IsOpen())
        return nullptr;
    return control;
}

} // namespace

bool QVCard::JoinLayerBelow(QVTileCache* cache, QVControl& control, QVCardObjectRef* below)
{
    if (below == nullptr) return false;
    QVControl* neighbour = QVControlOf(below->GetControl());
    if (neighbour == nullptr || neighbour == &control) return false;
    TileLayer under = GetTileLayer(*neighbour);
    QVLayerMode mode = control.LayerComputeAttributes();
    if (under.id == 0 || under.sprite || mode == QVLayerMode::Dynamic
        || mode == QVLayerMode::Scrolling)
        return false;
    // The control now lies between the neighbour and the layer in front of
    // it: the runs holding the neighbour in the control's cells no longer
    // hold what shows there. That is the runs joining the two, and those
    // starting at the neighbour (behind a sprite), which the control starts
    // now under the number it takes.
    QVStack* stack = QVStackOf(*this);
    QVGIntegerRectangle device
        = DeviceBounds(control.GetEffectiveRect(), stack->GetDeviceTransform());
    QVTileCacheUpdateScenery(cache, under.id, &device);
    // Under the neighbour's number the tiles of every other cell keep
    // theirs: the neighbour, later in the next frame, renumbers them.
    SetTileLayer(control, { under.id, false });
    return true;
}

void QVCard::LayerInsertControl(QVObject* object, QVCardObjectRef* below, QVCardObjectRef*)
{
    QVStack* stack = nullptr;
    QVControl* control = LayerControl(*this, object, stack);
    if (control == nullptr) return;
    SetTileLayer(*control, { 0, false });
    QVTileCache* cache = stack->GetFrameTileCache(this);
    if (!control->IsShown()) return;
    const QVRectangle rect = control->GetEffectiveRect();
    if (cache == nullptr) {
        stack->DirtyRect(rect);
        return;
    }
    // A sprite splits the runs it lies between in the next frame by itself,
    // and runs are found again only by the layers they hold.
    QVLayerMode mode = control->LayerComputeAttributes();
    bool sprite = mode == QVLayerMode::Dynamic || mode == QVLayerMode::Scrolling;
    if (sprite || JoinLayerBelow(cache, *control, below))
        stack->DirtyRectKeepingTiles(rect);
    else
        stack->DirtyRect(rect);
}

void QVCard::LayerRemoveControl(QVObject* object, QVCardObjectRef* below, QVCardObjectRef* above)
{
    QVStack* stack = nullptr;
    QVControl* control = LayerControl(*this, object, stack);
    if (control == nullptr) return;
    const QVRectangle rect = control->GetEffectiveRect();
    TileLayer layer = GetTileLayer(*control);
    QVTileCache* cache = stack->GetFrameTileCache(this);
    if (cache != nullptr && layer.id != 0) {
        if (layer.sprite) {
            QVTileCacheRemoveSprite(cache, layer.id);
        } else {
            QVGIntegerRectangle device = DeviceBounds(rect, stack->GetDeviceTransform());
            QVTileCacheUpdateScenery(cache, layer.id, &device);
        }
    }
    SetTileLayer(*control, { 0, false });
    // The scenery control that comes down onto the one below without a
    // number of its own (put there since the last frame) joins its number.
    if (cache != nullptr && layer.id != 0 && !layer.sprite && above != nullptr) {
        QVControl* next = QVControlOf(above->GetControl());
        if (next != nullptr && next != control && next->IsOpen() && GetTileLayer(*next).id == 0)
            JoinLayerBelow(cache, *next, below);
    }
    if (control->IsShown()) stack->DirtyRectKeepingTiles(rect);
}

void QVCard::ForEachTileLayer(void (*visit)(TileLayer layer, void* context), void* context) const
{
    visit({ m_frontLayerId, false }, context);
    visit({ m_backLayerId, false }, context);
    if (m_tileLayers == nullptr) return;
    for (const auto& entry : *m_tileLayers)
        visit(entry.second, context);
}
