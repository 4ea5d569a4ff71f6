// A radio group keeps one of its radio-style buttons hilited on each card:
// the one pressed or hilited unhilites the others. The buttons' hilites and
// styles are the button class's, asked through the button services; until
// buttons are installed nothing is hilited and nothing changes.

#include "QVGroup.h"

#include "QVButtonServices.h"
#include "QVObjectRing.h"

namespace {

bool IsRadioButton(const QVObject& child)
{
    auto is_radio_style = QVButtonServicesGet().is_radio_style;
    return child.GetType() == kQVObjectTypeButton && is_radio_style != nullptr && is_radio_style(child);
}

// Held down in it with the mouse still inside.
bool IsBeingPressed(const QVObject& button)
{
    if ((button.GetStateFlags() & kQVControlStateHeld) == 0) return false;
    const auto& control = static_cast<const QVControl&>(button);
    QVPoint point = control.GetLastMousePoint();
    return control.IntersectsRect({ point.x, point.y, 1, 1 });
}

} // namespace

void QVGroup::ApplyRadioBehavior(uint32_t card_id, QVObject& button)
{
    if ((m_flags & kQVGroupFlagRadioBehavior) == 0 || button.GetParent() != this) return;
    const QVButtonServices& services = QVButtonServicesGet();
    if (services.get_hilite == nullptr || services.set_hilite == nullptr || !IsRadioButton(button))
        return;
    if (!services.get_hilite(button, card_id) && !IsBeingPressed(button)) return;
    QVRingForEach<QVObject>(m_children, [&](QVObject& child) {
        if (&child != &button && IsRadioButton(child) && services.get_hilite(child, card_id))
            services.set_hilite(child, card_id, false);
        return true;
    });
}

QVObject* QVGroup::FirstHilitedButton(uint32_t card_id, uint32_t& r_position) const
{
    r_position = 0;
    auto get_hilite = QVButtonServicesGet().get_hilite;
    if (get_hilite == nullptr) return nullptr;
    // While a press goes to a child its hilite is the press's, not settled.
    const QVObject* pressed = ChildHasMouse() ? MouseFocusChild() : nullptr;
    QVObject* found = nullptr;
    uint32_t position = 0;
    QVRingForEach<QVObject>(m_children, [&](QVObject& child) {
        if (child.GetType() != kQVObjectTypeButton) return true;
        position++;
        if (&child == pressed || !get_hilite(child, card_id)) return true;
        found = &child;
        r_position = position;
        return false;
    });
    return found;
}
