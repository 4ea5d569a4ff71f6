// The layer mode a control gets from the one it asks for: whether it is
// drawn with the scenery around it or as a sprite of its own, and which
// groups may scroll or be drawn as containers. And the routes by which a
// change of a control reaches the stack's tile cache and window: each drops
// the tiles of the one layer it touches.

#include "QVControl.h"

#include "QVCard.h"
#include "QVGroup.h"
#include "QVStack.h"

#include "QVBitmapEffects.h"
#include "QVInk.h"
#include "QVTileCache.h"

#include "QVUtil.h"

QVLayerMode QVControl::LayerComputeAttributes() const
{
    bool group = GetType() == kQVObjectTypeGroup;
    // Only a control without any effect can be plain.
    bool plain = m_effects == nullptr && HasPlainLayerContent();
    switch (m_layerMode) {
    case uint8_t(QVLayerMode::Static): {
        // An ink that mixes with what lies below needs a layer of its own.
        uint8_t ink = GetInkValue();
        bool scenery = ink == kQVInkSrcCopy || ink == kQVInkBlendSrcOver;
        return scenery ? QVLayerMode::Static : QVLayerMode::Dynamic;
    }
    case uint8_t(QVLayerMode::Dynamic):
        return QVLayerMode::Dynamic;
    case uint8_t(QVLayerMode::Scrolling):
        return group && plain ? QVLayerMode::Scrolling : QVLayerMode::Dynamic;
    case uint8_t(QVLayerMode::Container):
        return group && plain && !IsOpaqueLayer() ? QVLayerMode::Container : QVLayerMode::Static;
    default:
        // No layer was computed for another value; the reset mode stands.
        return QVLayerMode::Static;
    }
}

namespace {

// The parts of a group drawn around its children.
constexpr uint32_t kGroupDecorations = uint32_t(kQVObjectFlagShowBorder)
    | uint32_t(kQVGroupFlagShowName) | uint32_t(kQVGroupFlagHScrollbar)
    | uint32_t(kQVGroupFlagVScrollbar);

} // namespace

bool QVGroup::IsOpaqueLayer() const
{
    if (!QVBitmapEffectsIsContained(GetBitmapEffects())) return false;
    return (m_flags & kQVObjectFlagOpaque) != 0 && (m_flags & kGroupDecorations) == 0;
}

bool QVGroup::HasPlainLayerContent() const
{
    if (GetBitmapEffects() != nullptr || (m_flags & kGroupDecorations) != 0) return false;
    if ((m_flags & kQVObjectFlagOpaque) == 0) return true;
    uint32_t position = 0;
    bool own_fill = GetColorSlot(kQVColorSlotBackground, position);
    bool unbounded = (m_flags & kQVGroupFlagUnboundedHScroll) != 0
        || (m_flags & kQVGroupFlagUnboundedVScroll) != 0;
    return own_fill && !unbounded;
}

namespace {

// The enclosing device rectangle of a card rectangle.
QVGIntegerRectangle Device(const QVRectangle& rect, const QVGAffineTransform& transform)
{
    if (rect.IsEmpty()) return { 0, 0, 0, 0 };
    return QVGRectangleGetIntegerBounds(
        QVGAffineTransformMapRect(transform, QVUtilRectangleToFloatRect(rect)));
}

QVGAffineTransform WithoutTranslation(QVGAffineTransform transform)
{
    transform.tx = 0;
    transform.ty = 0;
    return transform;
}

bool SameRect(const QVRectangle& a, const QVRectangle& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

QVCard* CardOf(QVObject* owner)
{
    while (owner != nullptr && owner->GetType() == kQVObjectTypeGroup)
        owner = owner->GetParent();
    return owner != nullptr && owner->GetType() == kQVObjectTypeCard ? static_cast<QVCard*>(owner)
                                                                     : nullptr;
}

} // namespace

bool QVControl::IsScrollingLayer() const
{
    const QVObject* owner = GetParent();
    return GetType() == kQVObjectTypeGroup && owner != nullptr
        && owner->GetType() == kQVObjectTypeCard
        && LayerComputeAttributes() == QVLayerMode::Scrolling;
}

QVRectangle QVControl::GetLayerContentRect() const
{
    if (GetType() != kQVObjectTypeGroup) return GetEffectiveRect();
    QVRectangle content = static_cast<const QVGroup*>(this)->GetBoundsValue();
    // An opaque group fills its rectangle, also where no child reaches.
    if ((m_flags & kQVObjectFlagOpaque) != 0)
        content = content.IsEmpty() ? m_rect : QVUtilRectangleUnion(content, m_rect);
    return content;
}

void QVControl::LayerScrollingContentChanged(const QVRectangle& rect, bool shown)
{
    if (!IsOpen() || rect.IsEmpty()) return;
    QVCard* card = CardOf(GetParent());
    QVStack* stack = QVStackOf(*this);
    if (card == nullptr || stack == nullptr) return;
    QVTileCache* cache = stack->GetFrameTileCache(card);
    QVCard::TileLayer tile = card->GetTileLayer(*this);
    // Tiles laid out over another area (the group was not yet a scrolling
    // layer last frame) go when the next frame finds the change.
    if (cache != nullptr && tile.id != 0 && tile.sprite && tile.scrolling) {
        QVRectangle content = GetLayerContentRect();
        QVRectangle own = QVUtilRectangleOffset(rect, -content.x, -content.y);
        QVGIntegerRectangle device = Device(own, WithoutTranslation(stack->GetDeviceTransform()));
        QVTileCacheUpdateSprite(cache, tile.id, &device);
    }
    if (shown) stack->DirtyRectKeepingTiles(QVUtilRectangleIntersect(rect, GetEffectiveRect()));
}

void QVControl::LayerRedraw()
{
    if (!IsOpen()) return;
    if (IsScrollingLayer()) {
        // The cached content moved with the group's content rectangle: the
        // compositor places it anew, and what the scroll uncovers is
        // rendered for the first time.
        QVStack* stack = QVStackOf(*this);
        if (IsShown() && stack != nullptr) stack->DirtyRectKeepingTiles(GetEffectiveRect());
        return;
    }
    QVCard* card = CardOf(GetParent());
    bool sprite = card != nullptr && card->GetTileLayer(*this).sprite;
    if (sprite || IsShown()) LayerContentChanged(GetEffectiveRect(), IsShown());
}

void QVControl::LayerScroll(int32_t dx, int32_t dy)
{
    if (!IsOpen() || !IsScrollingLayer()) return;
    QVCard* card = CardOf(GetParent());
    QVStack* stack = QVStackOf(*this);
    if (card == nullptr || stack == nullptr) return;
    QVTileCache* cache = stack->GetFrameTileCache(card);
    QVCard::TileLayer tile = card->GetTileLayer(*this);
    if (cache == nullptr || tile.id == 0 || !tile.sprite || !tile.scrolling) return;
    // The shift in device pixels: the transform without its translation,
    // truncated.
    const QVGAffineTransform t = stack->GetDeviceTransform();
    float x = t.a * float(dx) + t.c * float(dy);
    float y = t.b * float(dx) + t.d * float(dy);
    QVTileCacheScrollSprite(cache, tile.id, int32_t(x), int32_t(y));
}

void QVControl::LayerContentChanged(const QVRectangle& changed, bool shown)
{
    if (!IsOpen()) return;
    // The layer the card holds: this control, or the group on the card
    // that it is inside, the rectangle clipped by each group on the way. A
    // scrolling layer holds its content beyond its rectangle: it takes the
    // change as it is.
    QVRectangle rect = changed;
    QVControl* layer = this;
    QVObject* owner = GetParent();
    while (owner != nullptr && owner->GetType() == kQVObjectTypeGroup) {
        auto* group = static_cast<QVGroup*>(owner);
        if (group->IsScrollingLayer()) {
            group->LayerScrollingContentChanged(rect, shown);
            return;
        }
        rect = QVUtilRectangleIntersect(rect, group->GetRect());
        if (group->GetBitmapEffects() != nullptr)
            rect = QVBitmapEffectsExpandRect(group->GetBitmapEffects(), rect);
        layer = group;
        owner = group->GetParent();
    }
    // A control outside any card has no layer.
    if (owner == nullptr || owner->GetType() != kQVObjectTypeCard || rect.IsEmpty()) return;
    auto* card = static_cast<QVCard*>(owner);
    QVStack* stack = QVStackOf(*this);
    if (stack == nullptr) return;
    if (QVTileCache* cache = stack->GetFrameTileCache(card)) {
        QVCard::TileLayer tile = card->GetTileLayer(*layer);
        QVGAffineTransform transform = stack->GetDeviceTransform();
        if (tile.id != 0 && tile.sprite) {
            // A sprite's tiles are in its own coordinates.
            QVRectangle origin = layer->GetEffectiveRect();
            QVRectangle own = QVUtilRectangleOffset(rect, -origin.x, -origin.y);
            QVGIntegerRectangle device = Device(own, WithoutTranslation(transform));
            QVTileCacheUpdateSprite(cache, tile.id, &device);
        } else if (tile.id != 0) {
            QVGIntegerRectangle device = Device(rect, transform);
            QVTileCacheUpdateScenery(cache, tile.id, &device);
        }
    }
    if (shown) stack->DirtyRectKeepingTiles(rect);
}

void QVControl::LayerEffectiveRectChanged(const QVRectangle& old, bool size_changed, bool shown)
{
    if (!IsOpen()) return;
    QVRectangle now = IsShown() ? GetEffectiveRect() : QVRectangle { 0, 0, 0, 0 };
    const bool scrolling = IsScrollingLayer();
    if (SameRect(old, now)) {
        if (!size_changed) return;
        if (scrolling)
            LayerScrollingContentChanged(GetLayerContentRect(), shown);
        else
            LayerContentChanged(now, shown);
        return;
    }
    // Inside a group: the group's layer over both areas.
    if (GetParent() != nullptr && GetParent()->GetType() == kQVObjectTypeGroup) {
        LayerContentChanged(old, shown);
        LayerContentChanged(now, shown);
        return;
    }
    QVCard* card = CardOf(GetParent());
    QVStack* stack = QVStackOf(*this);
    if (card == nullptr || stack == nullptr) return;
    QVTileCache* cache = stack->GetFrameTileCache(card);
    if (cache == nullptr) {
        if (shown) {
            stack->DirtyRect(old);
            stack->DirtyRect(now);
        }
        return;
    }
    if (shown) {
        stack->DirtyRectKeepingTiles(old);
        stack->DirtyRectKeepingTiles(now);
    }
    QVCard::TileLayer tile = card->GetTileLayer(*this);
    if (tile.id == 0) return;
    QVGAffineTransform transform = stack->GetDeviceTransform();
    if (!tile.sprite) {
        // The tiles holding the control where it was, and those holding it
        // and the layer behind it where it is now.
        QVGIntegerRectangle from = Device(old, transform);
        QVGIntegerRectangle to = Device(now, transform);
        QVTileCacheUpdateSceneryRange(cache, tile.id, &from, &to);
    } else if (size_changed) {
        // A sprite moves without rendering; a new size renders it whole.
        QVRectangle content = scrolling ? GetLayerContentRect() : old;
        QVGIntegerRectangle whole
            = Device({ 0, 0, content.width, content.height }, WithoutTranslation(transform));
        QVTileCacheUpdateSprite(cache, tile.id, &whole);
    }
}

void QVControl::InvalidateAfterRectChange(const QVRectangle& old)
{
    if (!IsOpen()) return;
    LayerEffectiveRectChanged(old, true, IsShown());
}

void QVControl::LayerVisibilityChanged(const QVRectangle& old)
{
    QVObject* owner = GetParent();
    if (!IsOpen() || owner == nullptr) return;
    bool owner_shown
        = owner->GetType() != kQVObjectTypeGroup || static_cast<QVControl*>(owner)->IsShown();
    if (!owner_shown) return;
    LayerEffectiveRectChanged(IsShown() ? QVRectangle { 0, 0, 0, 0 } : old, false, true);
}

void QVControl::InvalidateAll()
{
    InvalidateRect(IsScrollingLayer() ? GetLayerContentRect() : GetRect());
}

void QVControl::InvalidateRect(const QVRectangle& rect)
{
    if (!IsOpen()) return;
    QVCard* card = CardOf(GetParent());
    bool sprite = card != nullptr && card->GetTileLayer(*this).sprite;
    if (!sprite && !IsShown()) return;
    if (IsScrollingLayer()) {
        LayerScrollingContentChanged(rect, IsShown());
        return;
    }
    QVRectangle grown = m_effects != nullptr ? QVBitmapEffectsExpandRect(m_effects, rect) : rect;
    LayerContentChanged(grown, IsShown());
}

void QVControl::InvalidateOutsetRect(int32_t outset)
{
    if (!IsOpen()) return;
    QVRectangle grown = QVUtilRectangleInset(m_rect, -outset);
    if (m_effects != nullptr) grown = QVBitmapEffectsExpandRect(m_effects, grown);
    LayerEffectiveRectChanged(grown, true, IsShown());
}

void QVControl::RedrawIfOpen(int32_t outset)
{
    if (!IsOpen()) return;
    if (outset != 0)
        InvalidateOutsetRect(outset);
    else
        InvalidateAll();
}

void QVControl::BlendLevelChanged()
{
    if (!IsOpen()) return;
    // A sprite keeps its tiles: only the composition changes.
    QVCard* card = CardOf(GetParent());
    QVStack* stack = QVStackOf(*this);
    if (card != nullptr && stack != nullptr && card->GetTileLayer(*this).sprite) {
        if (IsShown()) stack->DirtyRectKeepingTiles(GetEffectiveRect());
        return;
    }
    InvalidateAll();
}

void QVControl::SetRectAndInvalidate(const QVRectangle& rect, bool size_changed)
{
    QVCard* card = CardOf(GetParent());
    bool sprite = card != nullptr && card->GetTileLayer(*this).sprite;
    if (!IsOpen() || (!sprite && !IsShown())) {
        ChangeRect(rect);
        return;
    }
    bool selected = (m_stateFlags & kQVObjectStateSelected) != 0;
    if (selected) InvalidateWithHandles(m_rect);
    QVRectangle old = GetEffectiveRect();
    // A scrolling layer's tiles hold its content, which a new size of the
    // group leaves as it is: only the part shown changes.
    if (!IsScrollingLayer() && (rect.width != m_rect.width || rect.height != m_rect.height))
        size_changed = true;
    ChangeRect(rect);
    if (selected) InvalidateWithHandles(m_rect);
    LayerEffectiveRectChanged(old, size_changed, IsShown());
}
