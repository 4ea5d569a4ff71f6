// The control base: visiting, margins and the searches by ordinal, name and
// id.

#include "QVControl.h"

#include "QVObjectProperties.h"
#include "QVUndoList.h"

#include "QVBitmapEffects.h"
#include "QVCard.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVGroup.h"
#include "QVNumberForms.h"
#include "QVObjectVisitor.h"
#include "QVScreen.h"
#include "QVStack.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

#include <algorithm>

QVControl::QVControl(const QVControl& other)
    : QVObject(other)
    , m_layerMode(other.m_layerMode)
    , m_layerModeSet(other.m_layerModeSet)
{
    for (uint32_t side = 0; side < 4; side++)
        m_margins[side] = other.m_margins[side];
    // A copy that cannot be made leaves the new control without effects.
    QVBitmapEffectsAssign(m_effects, other.m_effects);
}


bool QVControl::SetBitmapEffects(const QVBitmapEffects* effects)
{
    return QVBitmapEffectsAssign(m_effects, effects);
}

bool QVControl::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnControl(*this);
}

const QVPropertyTable* QVControl::GetPropertyTable() const
{
    return &kQVControlPropertyTable;
}

bool QVControl::IsOfType(uint32_t type) const
{
    return type == kQVObjectTypeAnyControl || type == GetType();
}

QVControl* QVControl::FindByOrdinal(uint32_t type, uint32_t& x_counter)
{
    if (!IsOfType(type)) return nullptr;
    if (x_counter-- == 0) return this;
    return nullptr;
}

QVControl* QVControl::FindByName(uint32_t type, QVNameRef name)
{
    if (!IsOfType(type) || name == nullptr) return nullptr;
    return QVUtilMatchObjectName(name, type, GetName()) ? this : nullptr;
}

namespace {

// The control when it is of the type, else null; out of line, so that the id
// test before it returns for every other control without setting up a frame.
__attribute__((noinline)) QVControl* ControlIfOfType(QVControl& control, uint32_t type)
{
    return control.IsOfType(type) ? &control : nullptr;
}

} // namespace

QVControl* QVControl::FindById(uint32_t type, uint32_t id, bool alternate)
{
    // The id first: it rules out almost every control without a call.
    if (GetId() != id && !(alternate && id != 0 && GetAltId() == id)) return nullptr;
    return ControlIfOfType(*this, type);
}

bool QVControl::CountUpTo(uint32_t type, const QVControl* target, uint32_t& x_counter)
{
    if (IsOfType(type)) x_counter++;
    return this == target;
}

void QVControl::SetMargin(QVMarginSide side, int16_t value)
{
    m_margins[uint8_t(side)] = value;
}

bool QVControl::HasDefaultMargins() const
{
    for (int16_t margin : m_margins)
        if (margin != kQVControlDefaultMargin) return false;
    return true;
}

double QVControl::AspectRatioOf(const QVRectangle& rect)
{
    uint16_t width = rect.width != 0 ? rect.width : 1;
    return double(rect.height) / double(width);
}

QVControl* QVControlOf(QVObject* object)
{
    if (object == nullptr) return nullptr;
    uint32_t type = object->GetType();
    bool control = type == kQVObjectTypeGroup
        || (type >= kQVObjectTypeButton && type <= kQVObjectTypeField);
    return control ? static_cast<QVControl*>(object) : nullptr;
}

bool QVObjectOrdinalToIndex(uint32_t ordinal, uint32_t count, uint32_t& r_index)
{
    constexpr uint32_t kFirst = 11, kTenth = 20, kLast = 21, kMiddle = 24, kAny = 25;
    if (count == 0) return false;
    if (ordinal >= kFirst && ordinal <= kTenth)
        r_index = ordinal - kFirst;
    else if (ordinal == kLast)
        r_index = count - 1;
    else if (ordinal == kMiddle)
        r_index = count / 2;
    else if (ordinal == kAny)
        r_index = uint32_t(QVUtilRandomScaled(int32_t(count)));
    else
        return false;
    return r_index < count;
}

namespace {

constexpr uint32_t kMaxPlainDigits = 9;

} // namespace

bool QVObjectNameIsNumber(QVNameRef name, uint32_t& r_number)
{
    if (name == nullptr) return false;
    QVStringRef text = QVNameGetString(name);
    if (QVStringIsEmpty(text)) return false;
    uint32_t length = QVStringGetLength(text);
    uint32_t number = 0;
    for (uint32_t index = 0; index < length; index++) {
        uint32_t unit = QVStringGetCharAtIndex(text, index);
        if (unit < '0' || unit > '9') return false;
        number = number * 10 + (unit - '0');
    }
    // Up to nine digits cannot overflow; longer ones take the number
    // reading's own limits.
    if (length > kMaxPlainDigits) return QVUtilStringToUInt32(text, r_number);
    r_number = number;
    return true;
}

namespace {

constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyReturn = 0xff0d;
constexpr uint32_t kKeyEnter = 0xff8d;
constexpr uint32_t kLookMotif = 2;

} // namespace

void QVControl::FocusIn()
{
    if ((m_flags & kQVObjectFlagTraversalOn) == 0) return;
    m_stateFlags |= kQVObjectStateKeyFocus;
    Message(QVNAME("focusIn"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

void QVControl::FocusOut()
{
    if (!IsFocused()) return;
    m_stateFlags &= ~kQVObjectStateKeyFocus;
    Message(QVNAME("focusOut"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

bool QVControl::ClickByKey(uint32_t key)
{
    if (key != kKeySpace && key != kKeyReturn && key != kKeyEnter) return false;
    QVStringRef one = nullptr;
    if (QVStringCreateWithCString("1", &one)) {
        MessageWithValue(QVNAME("mouseUp"), one);
        QVValueRelease(one);
    }
    return true;
}

uint32_t QVControl::GetFocusBorderWidth() const
{
    bool shows = (GetLookFlags() & kQVLookFlagFocusBorderHidden) == 0;
    return IsFocused() && g_properties.look_and_feel == kLookMotif && shows
        ? g_properties.focus_border_width
        : 0;
}

QVControl* QVControl::Clone()
{
    fprintf(stderr, "Control: ERROR tried to clone control id %d\n", int32_t(GetId()));
    return nullptr;
}

bool QVControl::IntersectsRect(const QVRectangle& rect) const
{
    if ((m_flags & kQVObjectFlagVisible) == 0 && !StackShowsInvisibles()) return false;
    int32_t left = std::max<int32_t>(m_rect.x, rect.x);
    int32_t top = std::max<int32_t>(m_rect.y, rect.y);
    int32_t right = std::min<int32_t>(int32_t(m_rect.x) + m_rect.width, int32_t(rect.x) + rect.width);
    int32_t bottom
        = std::min<int32_t>(int32_t(m_rect.y) + m_rect.height, int32_t(rect.y) + rect.height);
    return right > left && bottom > top && ShapeTouches(rect);
}

QVControl* QVControl::HitTestPoint(int32_t x, int32_t y) const
{
    QVRectangle point { int16_t(x), int16_t(y), 1, 1 };
    return IntersectsRect(point) ? const_cast<QVControl*>(this) : nullptr;
}

QVRectangle QVControl::GetEffectiveRect() const
{
    int32_t grow = int32_t(GetFocusBorderWidth());
    QVRectangle rect { int16_t(m_rect.x - grow), int16_t(m_rect.y - grow),
        uint16_t(m_rect.width + 2 * grow), uint16_t(m_rect.height + 2 * grow) };
    return m_effects != nullptr ? QVBitmapEffectsExpandRect(m_effects, rect) : rect;
}

namespace {

// The current card of the stack under the mouse, when the control is open
// on that stack; null otherwise.
QVCard* MouseCardOf(const QVControl& control)
{
    if (!control.IsOpen()) return nullptr;
    QVStack* stack = QVStackOf(control);
    if (stack == nullptr || g_mouseStack.GetObject() != stack) return nullptr;
    return stack->GetCurrentCard();
}

bool IsHeldBy(const QVControl& control, const QVObject* object)
{
    for (const QVObject* holder = object; holder != nullptr; holder = holder->GetParent())
        if (holder == &control) return true;
    return false;
}

// Whether the control under the mouse is the control or lies inside it:
// the one the stack's tracking last found there, or the card's
// mouse-focused control followed down through each group's mouse-focused
// child.
bool HoldsMouseFocus(const QVControl& control, const QVCard& card)
{
    if (IsHeldBy(control, g_mouseObject.GetObject())) return true;
    QVObject* focus = card.GetMouseFocusObject();
    while (focus != nullptr && focus != &control && focus->GetType() == kQVObjectTypeGroup) {
        QVObject* child = static_cast<QVGroup*>(focus)->GetMouseFocusedChild();
        if (child == nullptr) break;
        focus = child;
    }
    return IsHeldBy(control, focus);
}

// The stack under the mouse works out again which control the unmoved
// mouse is over, as if the mouse had moved to where it is: the control it
// leaves hears "mouseLeave", the one it finds "mouseEnter", and the move
// goes to whichever is under the mouse now.
void ReplayMouseMove(const QVControl& control)
{
    if (MouseCardOf(control) == nullptr) return;
    QVStackOf(control)->MouseMove(g_mousePoint.x, g_mousePoint.y);
}

} // namespace

void QVControl::RecheckMouseOver()
{
    if (MouseCardOf(*this) == nullptr) return;
    if (QVUtilRectangleContainsPoint(m_rect, g_mousePoint.x, g_mousePoint.y)) ReplayMouseMove(*this);
}

void QVControl::SetRectangle(QVExecContext&, uint32_t, const QVRectangle& rect)
{
    if (rect == m_rect) return;
    // The control holding the mouse that moves off it or under it again
    // has the card look once more at what the mouse is over.
    bool replay = false;
    if (const QVCard* card = MouseCardOf(*this)) {
        const bool was_inside = QVUtilRectangleContainsPoint(m_rect, g_mousePoint.x, g_mousePoint.y);
        const bool is_inside = QVUtilRectangleContainsPoint(rect, g_mousePoint.x, g_mousePoint.y);
        replay = was_inside != is_inside && HoldsMouseFocus(*this, *card);
    }
    QVObjectHandle self(this);
    // Both areas are redrawn (and the layer's tiles dropped) before the
    // groups around the control fit it.
    SetRectAndInvalidate(rect, false);
    UpdateParentGroupBounds();
    if (replay && self.IsValid()) ReplayMouseMove(*this);
}

void QVControl::SetEffectiveRectangle(
    QVExecContext& context, uint32_t part, const QVRectangle& rect)
{
    // The rectangle stored is the plain one: the given one less what the
    // focus border and the bitmap effects add around it.
    const QVRectangle effective = GetEffectiveRect();
    QVRectangle plain { int16_t(rect.x + (m_rect.x - effective.x)),
        int16_t(rect.y + (m_rect.y - effective.y)),
        uint16_t(rect.width + (m_rect.width - effective.width)),
        uint16_t(rect.height + (m_rect.height - effective.height)) };
    SetRectangle(context, part, plain);
}

void QVControl::SetVisible(QVExecContext& context, uint32_t part, bool setting)
{
    const bool shown = IsShown();
    const bool was_visible = IsVisible(false);
    QVObject::SetVisible(context, part, setting);
    if (IsVisible(false) == was_visible) return;
    if (IsShown() != shown) LayerVisibilityChanged(GetEffectiveRect());
    // A control that now shows under the mouse, or that held the mouse and
    // is now hidden, changes what the mouse is over: the card works it out
    // again once the groups around the control fit it.
    bool replay = false;
    if (const QVCard* card = MouseCardOf(*this)) {
        replay = IsVisible(false)
            ? QVUtilRectangleContainsPoint(m_rect, g_mousePoint.x, g_mousePoint.y)
            : HoldsMouseFocus(*this, *card);
    }
    QVObjectHandle self(this);
    // The control with the key focus gives it up, shown or hidden.
    if ((m_stateFlags & kQVObjectStateKeyFocus) != 0) {
        QVStack* stack = QVStackOf(*this);
        QVCard* current = stack != nullptr ? stack->GetCurrentCard() : nullptr;
        if (current != nullptr) current->FocusOut();
        if (!self.IsValid()) return;
    }
    m_stateFlags &= ~kQVControlStateGrabbed;
    UpdateParentGroupBounds();
    if (replay && self.IsValid()) ReplayMouseMove(*this);
}

bool QVControl::UpdateParentGroupBounds()
{
    QVObject* owner = GetParent();
    if (owner == nullptr || owner->GetType() != kQVObjectTypeGroup) return false;
    // The group refits the groups around it in turn.
    return static_cast<QVGroup*>(owner)->ComputeChildBounds();
}
