// A card's part of a tile-cache frame: the layers it hands over front to
// back and the callbacks that draw each of them through a graphics context.

#include "QVCard.h"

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
    QVRectangle rect = control->GetEffectiveRect();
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
        QVTileCacheLayer layer { id, { 0, 0, 0, 0 }, control.IsOpaqueLayer(), { 0, 0, 0, 0 },
            // The object keeps 100 - blend level: the opacity in percent.
            uint8_t(std::min<uint32_t>(control.GetBlendLevelByte(), 100) * 255 / 100),
            control.GetInkValue(), sprite ? RenderSprite : RenderScenery, &control };
        if (control.IsShown()) {
            QVRectangle rect = control.GetEffectiveRect();
            layer.region = DeviceBounds(rect, transform);
            layer.clip = DeviceBounds(QVUtilRectangleIntersect(rect, visible), transform);
        }
        if (sprite) {
            // Scenery turning into a sprite leaves its tiles behind first.
            if (!was_sprite && id != 0) QVTileCacheUpdateScenery(cache, id, &layer.region);
            if (!was_sprite) layer.id = 0;
            QVTileCacheRenderSprite(cache, &layer);
        } else {
            if (was_sprite && id != 0) QVTileCacheRemoveSprite(cache, id);
            if (was_sprite) layer.id = 0;
            QVTileCacheRenderScenery(cache, &layer);
        }
        SetTileLayer(control, { layer.id, sprite });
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

void QVCard::LayerInsertControl(QVObject* object)
{
    QVStack* stack = nullptr;
    QVControl* control = LayerControl(*this, object, stack);
    if (control == nullptr) return;
    SetTileLayer(*control, { 0, false });
    if (control->IsShown()) stack->DirtyRect(control->GetEffectiveRect());
}

void QVCard::LayerRemoveControl(QVObject* object)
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
