// The editing tools on the card's empty area: the pointer tool's rubber
// band, the creation tools drawing out a new control, the paint tools'
// image, the dropper, and the card selecting itself.

#include "QVCard.h"

#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVInputEvents.h"
#include "QVObjectRing.h"
#include "QVSelectionServices.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include <algorithm>
#include <vector>

namespace {

// Handles editing gestures that land on the card itself. A rubber band runs through start, follow
// and end in that order: the start point and current rectangle are shared by the whole file, while
// the card remembers whether its band has changed the selection. Each move compares the old band
// with the new one and adds or removes only the controls whose state differs. The creation tools
// get a control from the selection services, add it to the stack and then the card, and give it
// the mouse focus. Services may be unset, so each is tested before use.
constexpr uint32_t kSelectionModeSurround = 0;
constexpr uint32_t kGroupFlagNoSelectGrouped = 1u << 26;

// One band for all cards: starting a band on any card replaces these values.
QVPoint s_bandStart { 0, 0 };
QVRectangle s_band { 0, 0, 0, 0 };

void SendPlain(QVObject& object, QVNameRef message)
{
    object.Message(message, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

// The rectangle spanned by two points, both included.
QVRectangle Spanned(QVPoint a, QVPoint b)
{
    // Counting both end points makes a single point 1 by 1, as the band is at its start. From
    // 10,20 to 4,25 the result is 4,20 with width 7 and height 6.
    int32_t left = std::min(a.x, b.x);
    int32_t top = std::min(a.y, b.y);
    int32_t width = std::abs(int32_t(a.x) - b.x) + 1;
    int32_t height = std::abs(int32_t(a.y) - b.y) + 1;
    return { int16_t(left), int16_t(top), uint16_t(width), uint16_t(height) };
}

QVPoint Clamped(int32_t x, int32_t y)
{
    return { int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)),
        int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX)) };
}

// Rectangles that only share an edge have no common area and give zero width and height, which
// callers take as empty.
QVRectangle Intersection(const QVRectangle& a, const QVRectangle& b)
{
    int32_t left = std::max<int32_t>(a.x, b.x);
    int32_t top = std::max<int32_t>(a.y, b.y);
    int32_t right = std::min<int32_t>(int32_t(a.x) + a.width, int32_t(b.x) + b.width);
    int32_t bottom = std::min<int32_t>(int32_t(a.y) + a.height, int32_t(b.y) + b.height);
    if (right <= left || bottom <= top) return { int16_t(left), int16_t(top), 0, 0 };
    return { int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top) };
}

// An empty rectangle adds nothing, so a union may start from all zeros without being stretched to
// the card's origin.
QVRectangle Union(const QVRectangle& a, const QVRectangle& b)
{
    if (a.width == 0 || a.height == 0) return b;
    if (b.width == 0 || b.height == 0) return a;
    int32_t left = std::min<int32_t>(a.x, b.x);
    int32_t top = std::min<int32_t>(a.y, b.y);
    int32_t right = std::max<int32_t>(int32_t(a.x) + a.width, int32_t(b.x) + b.width);
    int32_t bottom = std::max<int32_t>(int32_t(a.y) + a.height, int32_t(b.y) + b.height);
    return { int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top) };
}

bool Meets(const QVRectangle& a, const QVRectangle& b)
{
    QVRectangle common = Intersection(a, b);
    return common.width != 0 && common.height != 0;
}

// Whether the band holds the control: under "intersect" it meets the
// control (one of no width or height by touching it), under "surround" it
// contains the whole control.
bool BandHolds(const QVControl& control, const QVRectangle& band)
{
    // A band clipped to a group it lies outside arrives here empty and must hold nothing, even a
    // child of no size.
    if (band.width == 0 || band.height == 0) return false;
    const QVRectangle& rect = control.GetRect();
    int32_t band_right = int32_t(band.x) + band.width;
    int32_t band_bottom = int32_t(band.y) + band.height;
    int32_t right = int32_t(rect.x) + rect.width;
    int32_t bottom = int32_t(rect.y) + rect.height;
    if (g_properties.selection_mode == kSelectionModeSurround)
        return rect.x >= band.x && rect.y >= band.y && right <= band_right && bottom <= band_bottom;
    // A control of no width or height skips this test and is compared with edges included below. A
    // vertical line at x 50 is held by a band from 30 to 50, provided it is visible or the stack
    // shows invisibles.
    if (rect.width != 0 && rect.height != 0) return control.IntersectsRect(band);
    if (!control.IsVisible(false) && !control.StackShowsInvisibles()) return false;
    return rect.x <= band_right && right >= band.x && rect.y <= band_bottom && bottom >= band.y;
}

} // namespace

void QVInvalidateWithHandles(const QVObject& object, const QVRectangle& rect)
{
    QVStack* stack = QVStackOf(object);
    if (stack == nullptr) return;
    // Selection handles stick out by half their size, and one more pixel covers rounding. With
    // handles of 7 the margin is 4, so 10,10 of 20 by 20 becomes 6,6 of 28 by 28.
    int32_t grow = g_properties.selection_handle_size / 2 + 1;
    QVRectangle grown { int16_t(std::clamp<int32_t>(rect.x - grow, INT16_MIN, INT16_MAX)),
        int16_t(std::clamp<int32_t>(rect.y - grow, INT16_MIN, INT16_MAX)),
        uint16_t(std::min<int32_t>(rect.width + 2 * grow, UINT16_MAX)),
        uint16_t(std::min<int32_t>(rect.height + 2 * grow, UINT16_MAX)) };
    stack->DirtyRect(grown);
}

QVPoint QVRubberBandStart()
{
    return s_bandStart;
}

QVRectangle QVRubberBandRect()
{
    return s_band;
}

void QVCard::StartRubberBand()
{
    // With shift down the earlier selection stays and the band works on top of it.
    if ((g_modifierState & kQVModifierShift) == 0) {
        if (auto clear = QVSelectionServicesGet().clear) clear(QVSelectionNotify::Notify);
    }
    m_stateFlags |= kQVCardStateRubberBand;
    m_bandChangedSelection = false;
    s_bandStart = g_mousePoint;
    s_band = { g_mousePoint.x, g_mousePoint.y, 1, 1 };
}

void QVCard::FollowRubberBand(int32_t x, int32_t y)
{
    QVRectangle old_band = s_band;
    QVRectangle new_band = Spanned(s_bandStart, Clamped(x, y));
    // Stored before any message goes out, so code run by a handler already reads the new band.
    s_band = new_band;
    QVRectangle changed { 0, 0, 0, 0 };
    // A snapshot: the messages sent on the way may relayer or delete them.
    std::vector<QVObjectHandle> controls;
    QVRingForEach<QVCardObjectRef>(m_references, [&](QVCardObjectRef& reference) {
        if (QVObject* control = reference.GetControl()) controls.emplace_back(control);
        return true;
    });
    QVObjectHandle self(this);
    for (QVObjectHandle& handle : controls) {
        QVObject* control = handle.GetObject();
        if (control != nullptr) UpdateRubberBandSelection(*control, old_band, new_band, changed);
        // A message may have deleted this card. Nothing of it may be touched after that, so the
        // walk ends without the redraw.
        if (!self.IsValid()) return;
    }
    QVInvalidateWithHandles(*this, old_band);
    QVInvalidateWithHandles(*this, new_band);
}

// Calls itself for the children of an entered group, which is then not selected as a whole.
// Clipping keeps the part of a band outside the group from reaching them: a group at 100,100 of 50
// by 50 under a band from 0,0 of 120 by 120 passes on 100,100 of 20 by 20.
void QVCard::UpdateRubberBandSelection(
    QVObject& object, const QVRectangle& old_band, const QVRectangle& new_band, QVRectangle& x_changed)
{
    QVControl* control = QVControlOf(&object);
    if (control == nullptr) return;
    bool is_group = object.GetType() == kQVObjectTypeGroup;
    // 1, 2. In selectGroupedControls mode a shown group is entered: its
    // children are passed on with both bands clipped to it.
    if (g_properties.select_grouped_controls && is_group) {
        auto* group = static_cast<QVGroup*>(control);
        bool enters = group->ChildrenRing() != nullptr && (group->GetFlags() & kQVObjectFlagVisible) != 0
            && (group->GetFlags() & kGroupFlagNoSelectGrouped) == 0;
        if (enters) {
            const QVRectangle& rect = group->GetRect();
            QVRectangle old_clipped = Intersection(old_band, rect);
            QVRectangle new_clipped = Intersection(new_band, rect);
            std::vector<QVObjectHandle> children;
            QVRingForEach<QVObject>(group->ChildrenRing(), [&](QVObject& child) {
                if (Meets(child.GetRect(), rect)) children.emplace_back(&child);
                return true;
            });
            for (QVObjectHandle& handle : children)
                if (QVObject* child = handle.GetObject())
                    UpdateRubberBandSelection(*child, old_clipped, new_clipped, x_changed);
            return;
        }
    }
    if (!object.IsSelectable(false)) return;
    // 3, 4. A change between the bands joins or leaves the selection.
    bool was_held = BandHolds(*control, old_band);
    // Only crossings act. A selected control the band never reaches stays selected, while one the
    // band covers and then leaves is removed, even if it was selected before the drag.
    bool is_held = BandHolds(*control, new_band);
    if (was_held == is_held) return;
    const QVSelectionServices& selection = QVSelectionServicesGet();
    QVObjectHandle held(&object);
    x_changed = Union(x_changed, control->GetRect());
    if (is_held) {
        if (selection.add != nullptr) selection.add(object, QVSelectionNotify::Notify);
    } else if (selection.remove != nullptr) {
        selection.remove(object, QVSelectionNotify::Notify);
    }
    if (m_bandChangedSelection) return;
    // Set before sending, so the started message goes out once per band even if its handler leads
    // back here. EndRubberBand relies on it to send the matching ended message.
    m_bandChangedSelection = true;
    SendPlain(*this, kQVNameObjectSelectionStarted);
}

void QVCard::EndRubberBand()
{
    m_stateFlags &= ~kQVCardStateRubberBand;
    QVInvalidateWithHandles(*this, s_band);
    // A band that changed nothing sent no started message, so it sends no ended one.
    if (!m_bandChangedSelection) return;
    m_bandChangedSelection = false;
    SendPlain(*this, kQVNameObjectSelectionEnded);
}

bool QVCard::CreateControlWithTool(uint32_t tool)
{
    QVStack* stack = QVStackOf(*this);
    auto make = QVSelectionServicesGet().make_from_template;
    QVControl* control = stack != nullptr && make != nullptr ? make(tool, *stack) : nullptr;
    if (control == nullptr) return false;
    // The stack must have the control before the card refers to it, since references are looked up
    // by id on the stack. AddObject opens the control on an open card, so dragging begins on an
    // opened control.
    stack->AddControl(control);
    AddObject(control);
    Hold(&Focus::mouse_focus, control);
    control->BeginCreateByDrag(g_mousePoint.x, g_mousePoint.y);
    return true;
}

// Looks only at the card's own references; an image inside a group does not count.
bool QVCard::ShowsImage() const
{
    bool found = false;
    QVRingForEach<QVCardObjectRef>(m_references, [&](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        found = control != nullptr && control->GetType() == kQVObjectTypeImage;
        return !found;
    });
    return found;
}

bool QVCard::CreatePaintImage()
{
    QVStack* stack = QVStackOf(*this);
    auto make = QVSelectionServicesGet().make_paint_image;
    // Made from the card, not from a tool and stack, and no drag follows: the image only takes the
    // mouse focus.
    QVControl* image = stack != nullptr && make != nullptr ? make(*this) : nullptr;
    if (image == nullptr) return false;
    stack->AddControl(image);
    AddObject(image);
    Hold(&Focus::mouse_focus, image);
    return true;
}

bool QVCard::PickColor()
{
    // The screen's pixel under the mouse becomes the current colour.
    if (QVScreen* screen = QVScreenGet())
        screen->PickColorAtPoint(nullptr, g_mousePoint.x, g_mousePoint.y, nullptr);
    // The message goes out even when there is no screen to pick from.
    SendPlain(*this, kQVNameColorChanged);
    return true;
}

void QVCard::SelectItself()
{
    if (auto select_only = QVSelectionServicesGet().select_only) select_only(*this);
}
