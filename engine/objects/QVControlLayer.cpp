// The layer mode a control gets from the one it asks for: whether it is
// drawn with the scenery around it or as a sprite of its own, and which
// groups may scroll or be drawn as containers.

#include "QVControl.h"

#include "QVGroup.h"

#include "QVBitmapEffects.h"
#include "QVInk.h"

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
