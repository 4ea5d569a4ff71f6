// The mouse and key input of a stack's window: the stack takes the window's
// events (from the event queue or from simulated input) and passes them to
// its current card, where the mouse reaches the topmost control under it and
// keys reach the control with the key focus. The messages are the script's
// "mouseEnter", "mouseLeave", "mouseMove", "mouseDown", "mouseUp" and
// "mouseRelease"; keys go along the key path of the object base.
//
// There is one mouse, so what it is over, what it pressed and what it drags
// is kept here once for every stack.

#include "QVCard.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVInputEvents.h"
#include "QVObjectRing.h"
#include "QVStack.h"
#include "QVTooltip.h"

#include "QVGlobals.h"
#include "QVObjectHandle.h"
#include "QVScreen.h"

#include "QVParameter.h"

#include "QVName.h"

namespace {

// The control under the mouse (null over the bare card) and the card it
// was found on.
QVObjectHandle s_mouseControl;
QVObjectHandle s_mouseCard;
// The object that took the last press, until its release.
QVObjectHandle s_pressed;
// The control following the mouse and the mouse's offset from its corner.
QVObjectHandle s_grabbed;
int32_t s_grabOffsetX = 0;
int32_t s_grabOffsetY = 0;
// The last point the mouse moved to, in the stack's coordinates.
int32_t s_mouseX = 0;
int32_t s_mouseY = 0;

QVExecStatus SendEvent(QVObject& target, QVNameRef message, QVParameter* parameters)
{
    return target.Message(message, parameters, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

void SendPoint(QVObject& target, QVNameRef message, int32_t x, int32_t y)
{
    QVParameter first;
    QVParameter second;
    first.SetReal(double(x));
    second.SetReal(double(y));
    first.SetNext(&second);
    SendEvent(target, message, &first);
    first.SetNext(nullptr);
}

// The topmost control at the point among the ring's controls (a group's
// children), descending into groups.
QVControl* TopmostIn(QVListNode* ring, int32_t x, int32_t y);

QVControl* HitControl(QVControl& control, int32_t x, int32_t y)
{
    if (control.GetType() != kQVObjectTypeGroup) return control.HitTestPoint(x, y);
    auto& group = static_cast<QVGroup&>(control);
    if (control.HitTestPoint(x, y) == nullptr) return nullptr;
    QVControl* child = TopmostIn(group.ChildrenRing(), x, y);
    return child != nullptr ? child : &control;
}

QVControl* TopmostIn(QVListNode* ring, int32_t x, int32_t y)
{
    QVControl* found = nullptr;
    QVRingForEach<QVControl>(ring, [&](QVControl& control) {
        if (QVControl* hit = HitControl(control, x, y)) found = hit;
        return true;
    });
    return found;
}

// The key-focused control among the ring's controls, descending into
// groups.
QVControl* FocusedIn(QVListNode* ring)
{
    QVControl* found = nullptr;
    QVRingForEach<QVControl>(ring, [&](QVControl& control) {
        if (control.IsFocused())
            found = &control;
        else if (control.GetType() == kQVObjectTypeGroup)
            found = FocusedIn(static_cast<QVGroup&>(control).ChildrenRing());
        return found == nullptr;
    });
    return found;
}

// Whether the control is shown by the card: a top-level control of it or a
// child of one of its groups.
bool IsOnCard(QVCard& card, QVObject* control)
{
    struct Search {
        QVObject* control;
        bool found;
    } search { control, false };
    card.ForEachControl(
        [](QVControl& top, void* context) {
            auto& state = *static_cast<Search*>(context);
            for (QVObject* object = state.control; object != nullptr && !state.found;
                 object = object->GetParent()) {
                if (object == &top) state.found = true;
                if (object->GetType() == kQVObjectTypeCard
                    || object->GetType() == kQVObjectTypeStack)
                    break;
            }
            return !state.found;
        },
        &search);
    return search.found;
}

// The object the mouse is over on the card: its control, else the card.
QVObject* MouseTarget(QVCard& card)
{
    QVObject* control = s_mouseControl.GetObject();
    if (control != nullptr && s_mouseCard.GetObject() == &card) return control;
    return &card;
}

} // namespace

QVControl* QVCard::FindControlAt(int32_t x, int32_t y)
{
    struct Search {
        int32_t x;
        int32_t y;
        QVControl* found;
    } search { x, y, nullptr };
    ForEachControl(
        [](QVControl& control, void* context) {
            auto& state = *static_cast<Search*>(context);
            if (QVControl* hit = HitControl(control, state.x, state.y)) state.found = hit;
            return true;
        },
        &search);
    return search.found;
}

bool QVStack::MouseMove(int32_t x, int32_t y)
{
    s_mouseX = x;
    s_mouseY = y;
    QVCard* card = GetCurrentCard();
    if (card == nullptr) return false;
    QVObjectHandle held_card(card);

    // A grabbed control follows the mouse first, so that the hit test below
    // finds it where the mouse is.
    if (auto* grabbed = static_cast<QVControl*>(s_grabbed.GetObject())) {
        QVRectangle rect = grabbed->GetRect();
        rect.x = int16_t(x - s_grabOffsetX);
        rect.y = int16_t(y - s_grabOffsetY);
        grabbed->SetRect(rect);
    }

    QVControl* hit = card->FindControlAt(x, y);
    QVObject* previous = s_mouseCard.GetObject() == card ? s_mouseControl.GetObject() : nullptr;
    if (hit != previous) {
        s_mouseControl.SetObject(hit);
        s_mouseCard.SetObject(card);
        if (previous != nullptr) SendEvent(*previous, QVNAME("mouseLeave"), nullptr);
        if (hit != nullptr && s_mouseControl.GetObject() == hit) {
            SendEvent(*hit, QVNAME("mouseEnter"), nullptr);
            // The control entered offers its tip under the browse tool.
            QVTooltip* tip = QVTooltipGet();
            if (tip != nullptr && s_mouseControl.GetObject() == hit
                && QVCurrentTool() == QVTool::Browse)
                tip->SetTip(hit->GetTooltip());
        }
    }
    if (!held_card.IsValid()) return true;
    // The tool tip follows the point over the control under the mouse.
    if (QVTooltip* tip = QVTooltipGet()) {
        if (hit != nullptr && s_mouseControl.GetObject() == hit)
            tip->SetTarget(int16_t(x), int16_t(y), hit);
        else
            tip->Clear();
    }
    QVObject* target = MouseTarget(*card);
    if (target != card) g_mouseObject.SetObject(target);
    SendPoint(*target, QVNAME("mouseMove"), x, y);
    return true;
}

void QVStack::MouseLeave()
{
    if (QVTooltip* tip = QVTooltipGet()) tip->Clear();
    QVObject* control = s_mouseControl.GetObject();
    QVObject* card = s_mouseCard.GetObject();
    s_mouseControl.SetObject(nullptr);
    s_mouseCard.SetObject(nullptr);
    if (control != nullptr && card == GetCurrentCard())
        SendEvent(*control, QVNAME("mouseLeave"), nullptr);
}

bool QVStack::MouseDown(uint32_t button)
{
    QVCard* card = GetCurrentCard();
    if (card == nullptr) return false;
    if (QVTooltip* tip = QVTooltipGet()) tip->Hide();
    QVObject* target = MouseTarget(*card);
    s_pressed.SetObject(target);
    target->MessageWithInteger(QVNAME("mouseDown"), int32_t(button));
    return true;
}

bool QVStack::MouseUp(uint32_t button, bool release)
{
    QVCard* card = GetCurrentCard();
    QVObject* target = s_pressed.GetObject();
    s_pressed.SetObject(nullptr);
    s_grabbed.SetObject(nullptr);
    if (target == nullptr) target = card != nullptr ? MouseTarget(*card) : nullptr;
    if (target == nullptr) return false;
    // A release over the object it was pressed in is a click ("mouseUp");
    // anywhere else, or a release the window reports outside, is a
    // "mouseRelease".
    bool over
        = target == card || (card != nullptr && card->FindControlAt(s_mouseX, s_mouseY) == target);
    target->MessageWithInteger(
        QVNAME(!release && over ? "mouseUp" : "mouseRelease"), int32_t(button));
    return true;
}

QVControl* QVStack::GetKeyFocusObject() const
{
    QVCard* card = GetCurrentCard();
    if (card == nullptr) return nullptr;
    struct Search {
        QVControl* found;
    } search { nullptr };
    card->ForEachControl(
        [](QVControl& control, void* context) {
            auto& state = *static_cast<Search*>(context);
            if (control.IsFocused())
                state.found = &control;
            else if (control.GetType() == kQVObjectTypeGroup)
                state.found = FocusedIn(static_cast<QVGroup&>(control).ChildrenRing());
            return state.found == nullptr;
        },
        &search);
    return search.found;
}

void QVStack::SetKeyFocusControl(QVControl* control)
{
    QVCard* card = GetCurrentCard();
    if (control != nullptr && (card == nullptr || !IsOnCard(*card, control))) return;
    QVControl* current = GetKeyFocusObject();
    if (current == control) return;
    QVObjectHandle held(control);
    if (current != nullptr) current->FocusOut();
    QVObject* alive = held.GetObject();
    if (alive != nullptr) static_cast<QVControl*>(alive)->FocusIn();
}

bool QVStack::KeyDown(QVStringRef text, uint32_t key)
{
    QVObject* target = GetKeyFocusObject();
    if (target == nullptr) target = GetCurrentCard();
    if (target == nullptr) return QVObject::KeyDown(text, key);
    QVObjectHandle self(this);
    if (target->KeyDown(text, key)) return true;
    return self.IsValid() && StackKeyDown(text, key);
}

bool QVStack::KeyUp(QVStringRef text, uint32_t key)
{
    QVObject* target = GetKeyFocusObject();
    if (target == nullptr) target = GetCurrentCard();
    if (target == nullptr) return QVObject::KeyUp(text, key);
    return target->KeyUp(text, key);
}

void QVStack::FocusIn()
{
    QVObject* previous = g_focusObject.GetObject();
    if (previous == this) return;
    g_focusObject.SetObject(this);
    if (previous != nullptr) previous->FocusOut();
}

void QVStack::FocusOut()
{
    if (g_focusObject.GetObject() == this) g_focusObject.SetObject(nullptr);
    if (QVControl* focused = GetKeyFocusObject()) focused->FocusOut();
}

void QVControl::BeginGrab()
{
    if (s_pressed.GetObject() != this || g_mouseButtonState == 0) return;
    s_grabbed.SetObject(this);
    s_grabOffsetX = s_mouseX - m_rect.x;
    s_grabOffsetY = s_mouseY - m_rect.y;
}

bool QVControl::IsGrabbed() const
{
    return s_grabbed.GetObject() == this;
}
