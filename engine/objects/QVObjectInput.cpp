// The mouse and key input of a stack's window: the stack takes the window's
// events (from the event queue or from simulated input) and passes them to
// its current card, where the mouse reaches the topmost control under it and
// keys reach the control with the key focus. The messages are the script's
// "mouseEnter", "mouseLeave", "mouseMove", "mouseDown", "mouseUp" and
// "mouseRelease"; keys go along the key path of the object base.
//
// There is one mouse, so what it is over, what it pressed and what it drags
// is kept here once for every stack.

#include "QVButtonServices.h"
#include "QVCard.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVInputEvents.h"
#include "QVObjectRing.h"
#include "QVStack.h"
#include "QVTooltip.h"

#include "QVClipboard.h"
#include "QVGlobals.h"
#include "QVObjectHandle.h"
#include "QVScreen.h"

#include "QVParameter.h"
#include "QVPredefinedNames.h"

#include "QVAutoValue.h"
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

// The topmost control at the point: a group answers for its children, from
// the top down, and for its own area outside them.
QVControl* HitControl(QVControl& control, int32_t x, int32_t y)
{
    if (control.GetType() != kQVObjectTypeGroup) return control.HitTestPoint(x, y);
    return static_cast<QVGroup&>(control).HitTestChildren(x, y);
}

// The key-focused control among the ring's controls, descending into
// groups: a focused group names its key-focused child.
QVControl* FocusedIn(QVListNode* ring)
{
    QVControl* found = nullptr;
    QVRingForEach<QVControl>(ring, [&](QVControl& control) {
        if (control.GetType() == kQVObjectTypeGroup) {
            auto& group = static_cast<QVGroup&>(control);
            found = FocusedIn(group.ChildrenRing());
            // A focused group whose child went holds no focus.
            if (found == nullptr && group.IsFocused() && group.GetKeyFocusedChild() != nullptr)
                found = &group;
        } else if (control.IsFocused()) {
            found = &control;
        }
        return found == nullptr;
    });
    return found;
}

// The control of the card (not inside a group) that holds the control.
QVControl* TopControlOf(QVControl* control)
{
    QVControl* top = control;
    for (QVObject* parent = control->GetParent();
         parent != nullptr && parent->GetType() == kQVObjectTypeGroup; parent = parent->GetParent())
        top = static_cast<QVControl*>(parent);
    return top;
}

// Where a key for the focused control goes: the enclosing group that keeps
// it as its focused child, which hands it down (a tab group keeps the
// arrows and Tab for itself), else the control.
QVControl* KeyTarget(QVControl* focused)
{
    QVControl* top = TopControlOf(focused);
    if (top != focused && top->IsFocused()) return top;
    return focused;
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

// The card that tracks the mouse itself: under every tool but the browse
// tool the current card keeps the mouse focus among its controls and
// carries out the tool (selecting, moving and resizing, making controls);
// null under the browse tool.
QVCard* EditingCard(const QVStack& stack)
{
    QVCard* card = stack.GetCurrentCard();
    if (card == nullptr || stack.GetTool(card) == uint32_t(QVTool::Browse)) return nullptr;
    return card;
}

// The object as a control that follows the mouse itself under the browse
// tool, else null.
QVControl* BrowseTracker(QVObject* object)
{
    QVControl* control = object != nullptr ? QVControlOf(object) : nullptr;
    return control != nullptr && control->TracksBrowseMouse() ? control : nullptr;
}

// The control whose menu is open on the stack: it holds the pointer and
// the keys until the menu closes, wherever the mouse goes, so that it can
// track and pick the menu's items.
QVControl* MenuHolder(const QVStack& stack)
{
    QVObject* object = g_menuObject.GetObject();
    QVControl* control = object != nullptr ? QVControlOf(object) : nullptr;
    if (control == nullptr || (control->GetStateFlags() & kQVObjectStateMenuOpen) == 0) return nullptr;
    return QVStackOf(*control) == &stack ? control : nullptr;
}

// The object of the stack whose script opened a stack as its menu: it takes
// the pointer and keys for its menu until the menu closes.
QVObject* MenuOpener(const QVStack& stack)
{
    QVObject* opener = QVObject::GetMenuOpener();
    return opener != nullptr && QVStackOf(*opener) == &stack ? opener : nullptr;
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

void QVStack::ToolChanged(uint32_t tool)
{
    QVObject::ToolChanged(tool);
    QVCard* card = GetCurrentCard();
    if (card == nullptr) return;
    // Handles first: a control's notice may change the card.
    std::vector<QVObjectHandle> controls;
    card->ForEachControl(
        [](QVControl& control, void* context) {
            static_cast<std::vector<QVObjectHandle>*>(context)->emplace_back(&control);
            return true;
        },
        &controls);
    for (QVObjectHandle& handle : controls)
        if (QVObject* control = handle.GetObject()) control->ToolChanged(tool);
}

bool QVStack::MouseMove(int32_t x, int32_t y)
{
    // While a menu's scroll band holds the mouse, the card sees the move
    // outside every control.
    constexpr int32_t kOutside = -32767;
    if (TrackMenuScroll(x, y)) x = y = kOutside;
    s_mouseX = x;
    s_mouseY = y;
    if (QVCard* editing = EditingCard(*this)) return editing->MouseMove(x, y);
    if (QVObject* opener = MenuOpener(*this)) return opener->QVObject::MouseMove(x, y);
    if (QVControl* holder = MenuHolder(*this)) return holder->MouseMove(x, y);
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
        grabbed->UpdateParentGroupBounds();
    }

    QVObject* previous = s_mouseCard.GetObject() == card ? s_mouseControl.GetObject() : nullptr;
    // An item whose submenu is open keeps the mouse while it takes the
    // move: on the pointer's way into the submenu and over it, the item
    // under the pointer is the submenu's, not one of this card.
    if (QVControl* open = BrowseTracker(previous);
        open != nullptr && (open->GetStateFlags() & kQVObjectStateMenuOpen) != 0) {
        QVObjectHandle held(open);
        if (open->MouseMove(x, y)) {
            if (held.IsValid()) g_mouseObject.SetObject(open);
            return true;
        }
        if (!held_card.IsValid()) return true;
        previous = s_mouseCard.GetObject() == card ? s_mouseControl.GetObject() : nullptr;
    }

    QVControl* hit = card->FindControlAt(x, y);
    if (hit != previous) {
        s_mouseControl.SetObject(hit);
        s_mouseCard.SetObject(card);
        if (previous != nullptr) SendEvent(*previous, QVNAME("mouseLeave"), nullptr);
        if (hit != nullptr && s_mouseControl.GetObject() == hit) {
            SendEvent(*hit, QVNAME("mouseEnter"), nullptr);
            if (s_mouseControl.GetObject() == hit) QVStartWithinTimer(*hit);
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
    // The engine's mouse control: the control under the mouse, none over
    // the bare card.
    g_mouseObject.SetObject(target != card ? target : nullptr);
    // A control that took the press and follows the mouse itself has every
    // move until the release, wherever the mouse goes; one under the mouse
    // takes the move and sends what it makes of it.
    QVControl* tracker = g_mouseButtonState != 0 ? BrowseTracker(s_pressed.GetObject()) : nullptr;
    if (tracker == nullptr) tracker = BrowseTracker(target);
    if (tracker != nullptr) {
        tracker->MouseMove(x, y);
        return true;
    }
    SendPoint(*target, QVNAME("mouseMove"), x, y);
    return true;
}

void QVStack::MouseLeave()
{
    if (QVTooltip* tip = QVTooltipGet()) tip->Clear();
    // Under the select tool the card keeps the mouse.
    if (QVCurrentTool() == QVTool::Select) return;
    if (QVCard* editing = EditingCard(*this)) return editing->MouseLeave();
    QVObject* control = s_mouseControl.GetObject();
    QVObject* card = s_mouseCard.GetObject();
    s_mouseControl.SetObject(nullptr);
    s_mouseCard.SetObject(nullptr);
    if (control != nullptr && card == GetCurrentCard())
        SendEvent(*control, QVNAME("mouseLeave"), nullptr);
}

bool QVStack::MouseDown(uint32_t button)
{
    if (QVCard* editing = EditingCard(*this)) return editing->MouseDown(button);
    if (QVObject* opener = MenuOpener(*this)) {
        opener->QVObject::MouseDown(button);
        return true;
    }
    if (QVControl* holder = MenuHolder(*this)) {
        s_pressed.SetObject(holder);
        holder->MouseDown(button);
        return true;
    }
    QVCard* card = GetCurrentCard();
    if (card == nullptr) return false;
    if (QVTooltip* tip = QVTooltipGet()) tip->Hide();
    QVObject* target = MouseTarget(*card);
    s_pressed.SetObject(target);
    QVObjectHandle held(target);
    QVStartStillDownTimer(*target);
    // A control that follows the mouse itself takes the press and sends its
    // messages; what it leaves is the plain "mouseDown".
    QVControl* tracker = BrowseTracker(target);
    if (tracker == nullptr || (!tracker->MouseDown(button) && held.IsValid()))
        target->MessageWithInteger(QVNAME("mouseDown"), int32_t(button));
    // A script first compiled by the press itself is known only now.
    if (held.IsValid() && s_pressed.GetObject() == target && g_mouseButtonState != 0)
        QVStartStillDownTimer(*target);
    return true;
}

bool QVStack::MouseDoubleDown(uint32_t button)
{
    if (!TakesInput()) return false;
    if (QVCard* editing = EditingCard(*this)) return editing->MouseDoubleDown(button);
    QVCard* card = GetCurrentCard();
    if (QVTooltip* tip = QVTooltipGet()) tip->Hide();
    QVObject* target = MouseTarget(*card);
    s_pressed.SetObject(target);
    if (target == card) return card->MouseDoubleDown(button);
    if (QVControl* tracker = BrowseTracker(target)) return tracker->MouseDoubleDown(button);
    // The control under the mouse answers itself; a group for its own area
    // outside its children.
    return static_cast<QVControl*>(target)->QVControl::MouseDoubleDown(button);
}

bool QVStack::MouseDoubleUp(uint32_t button)
{
    if (!TakesInput()) return false;
    if (QVCard* editing = EditingCard(*this)) {
        s_pressed.SetObject(nullptr);
        return editing->MouseDoubleUp(button);
    }
    QVCard* card = GetCurrentCard();
    QVObject* target = s_pressed.GetObject();
    s_pressed.SetObject(nullptr);
    s_grabbed.SetObject(nullptr);
    if (target == nullptr) target = MouseTarget(*card);
    if (target == card) return card->MouseDoubleUp(button);
    if (target->GetType() == kQVObjectTypeCard || target->GetType() == kQVObjectTypeStack)
        return false;
    if (QVControl* tracker = BrowseTracker(target)) return tracker->MouseDoubleUp(button);
    return static_cast<QVControl*>(target)->QVControl::MouseDoubleUp(button);
}

void QVStack::DragStart()
{
    if (!TakesInput() || QVCurrentTool() != QVTool::Browse) return;
    // The object the held press went to starts the drag: it hears
    // "dragStart" and becomes the object whose drag data the drag carries.
    QVObject* pressed = s_pressed.GetObject();
    if (pressed == nullptr || g_mouseButtonState == 0) return;
    QVObjectHandle held(pressed);
    const QVExecStatus status = SendEvent(*pressed, QVNAME("dragStart"), nullptr);
    if (!held.IsValid()) return;
    g_dragSource.SetObject(pressed);
    g_dragStartObject.SetObject(pressed);
    // Where no handler took the drag, a field drags the selected text its
    // press went down on.
    const bool taken = status != kQVExecStatusNotHandled && status != kQVExecStatusPass;
    if (!taken && pressed->GetType() == kQVObjectTypeField) pressed->DragStart();
}

QVExecStatus QVControl::Timer(QVNameRef message, QVParameter* parameters)
{
    if (!QVNameIsEqualToCaseless(message, QVNAME("idle"))) return QVObject::Timer(message, parameters);
    if (!IsOpen() || QVCurrentTool() != QVTool::Browse) return kQVExecStatusNotHandled;
    QVObjectHandle self(this);
    QVPoint last = m_lastMousePoint;
    // Under the mouse through the window, or by the card's own tracking.
    bool within = s_mouseControl.GetObject() == this
        || (IsMouseControl() && IntersectsRect(QVRectangle { last.x, last.y, 1, 1 }));
    bool held = (m_stateFlags & kQVControlStateHeld) != 0
        || (s_pressed.GetObject() == this && g_mouseButtonState != 0);
    bool again = false;
    struct Step {
        bool applies;
        uint8_t bit;
        const char* message;
    };
    const Step kSteps[] = {
        { within, kQVHandlerBitMouseWithin, "mouseWithin" },
        { held, kQVHandlerBitMouseStillDown, "mouseStillDown" },
    };
    for (const Step& step : kSteps) {
        if (!step.applies || !self.IsValid() || (GetHandlerBits() & step.bit) == 0) continue;
        if (SendEvent(*this, QVNameRef(QVNAME(step.message)), nullptr) == kQVExecStatusError) {
            if (self.IsValid()) SendErrorDialog();
            continue;
        }
        again = true;
    }
    if (!self.IsValid()) return kQVExecStatusNormal;
    // The object's own "idle" handler keeps its chain going itself.
    if ((GetHandlerBits() & kQVHandlerBitIdle) != 0) return QVObject::Timer(message, parameters);
    if (again)
        QVObjectAddTimer(*this, message, g_properties.idle_rate);
    return kQVExecStatusNormal;
}

QVExecStatus QVCard::Timer(QVNameRef message, QVParameter* parameters)
{
    if (!QVNameIsEqualToCaseless(message, QVNAME("idle"))) return QVObject::Timer(message, parameters);
    if (!IsOpen() || QVCurrentTool() != QVTool::Browse) return kQVExecStatusNotHandled;
    QVObjectHandle self(this);
    // Held on the card itself: through the window's press, or the card's
    // own tracking with no control under the mouse.
    bool held = g_mouseButtonState != 0
        && (s_pressed.GetObject() == this || (m_mouseGrabbed && GetMouseFocusObject() == nullptr));
    if (held && (GetHandlerBits() & kQVHandlerBitMouseStillDown) != 0) {
        if (SendEvent(*this, QVNAME("mouseStillDown"), nullptr) == kQVExecStatusError) {
            if (self.IsValid()) SendErrorDialog();
        } else if (self.IsValid()) {
            QVObjectAddTimer(*this, message, g_properties.idle_rate);
        }
    }
    if (!self.IsValid() || (GetHandlerBits() & kQVHandlerBitIdle) == 0) return kQVExecStatusNormal;
    return QVObject::Timer(message, parameters);
}

bool QVStack::MouseUp(uint32_t button, bool release)
{
    if (QVCard* editing = EditingCard(*this)) {
        s_pressed.SetObject(nullptr);
        s_grabbed.SetObject(nullptr);
        return editing->MouseUp(button, release);
    }
    if (QVObject* opener = MenuOpener(*this)) {
        s_pressed.SetObject(nullptr);
        s_grabbed.SetObject(nullptr);
        opener->QVObject::MouseUp(button, release);
        return true;
    }
    if (QVControl* holder = MenuHolder(*this)) {
        s_pressed.SetObject(nullptr);
        s_grabbed.SetObject(nullptr);
        holder->MouseUp(button, release);
        return true;
    }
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
    if (QVControl* tracker = BrowseTracker(target)) {
        QVObjectHandle held(target);
        if (tracker->MouseUp(button, release || !over) || !held.IsValid()) return true;
    }
    target->MessageWithInteger(
        QVNAME(!release && over ? "mouseUp" : "mouseRelease"), int32_t(button));
    return true;
}

QVObject* QVStack::GetMouseControl() const
{
    QVCard* card = GetCurrentCard();
    return card != nullptr && s_mouseCard.GetObject() == card ? s_mouseControl.GetObject() : nullptr;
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
            if (control.GetType() == kQVObjectTypeGroup) {
                auto& group = static_cast<QVGroup&>(control);
                state.found = FocusedIn(group.ChildrenRing());
                if (state.found == nullptr && group.IsFocused() && group.GetKeyFocusedChild() != nullptr)
                    state.found = &group;
            } else if (control.IsFocused()) {
                state.found = &control;
            }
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
    // The focus leaves through the groups that hold it, so that each
    // remembers its child.
    if (current != nullptr) KeyTarget(current)->FocusOut();
    if (control != nullptr && !held.IsValid()) return;
    // The card keeps the control that holds it (the groups around it keep
    // their child), so that tabbing goes on from there.
    if (card != nullptr) card->SetKeyFocusObject(control);
}

// The keys an open menu takes.
constexpr uint32_t kMenuKeySpace = 0x20;
constexpr uint32_t kMenuKeyReturn = 0xff0d;
constexpr uint32_t kMenuKeyEscape = 0xff1b;
constexpr uint32_t kMenuKeyEnter = 0xff8d;

bool QVObject::OpenMenuTakesKey(QVStringRef text, uint32_t key)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) == 0) return false;
    if (key == kMenuKeyEscape) {
        CloseMenu(true, true);
        return true;
    }
    QVObject* menu = GetOpenMenu();
    if (menu == nullptr || GetMenuOpener() != this || menu->GetType() != kQVObjectTypeStack)
        return false;
    QVObjectHandle self(this);
    QVStack* stack = static_cast<QVStack*>(menu);
    QVObjectHandle held(stack);
    QVObjectHandle item;
    if (key != kMenuKeySpace && key != kMenuKeyReturn && key != kMenuKeyEnter) {
        // Any other key is a mnemonic of the menu's items or nothing.
        item.SetObject(stack->FindMnemonic(text));
        if (!item.IsValid()) return false;
    }
    // The menu closes, then the item highlighted in it (or the mnemonic's)
    // is picked and this object hears a click.
    CloseMenu(false, true);
    if (held.IsValid()) {
        QVAutoString picked;
        uint32_t number = 0;
        stack->MenuKeyDown(text, key, picked.Out(), number);
    }
    if (QVObject* button = item.GetObject()) {
        if (auto activate = QVButtonServicesGet().activate) activate(*button, text);
    }
    if (self.IsValid()) QVSendWithNumber(*this, kQVNameMouseUp, 1);
    return true;
}

bool QVStack::KeyDown(QVStringRef text, uint32_t key)
{
    if (QVObject* opener = MenuOpener(*this)) {
        // Escape closes the menu; any other key goes to the opener once (a
        // key it passes on comes back here and goes to the card).
        constexpr uint32_t kEscape = 0xFF1B;
        if (key == kEscape) {
            opener->CloseMenu(true, true);
            return true;
        }
        static bool s_keyInOpener = false;
        if (!s_keyInOpener) {
            s_keyInOpener = true;
            QVObjectHandle self(this);
            const bool taken = opener->KeyDown(text, key);
            s_keyInOpener = false;
            // A stack that opened the menu itself gave the key to its card
            // first; the menu takes what the card did not.
            if (!taken && opener == this && self.IsValid()) return OpenMenuTakesKey(text, key);
            return taken;
        }
    }
    if (QVControl* holder = MenuHolder(*this)) return holder->KeyDown(text, key);
    QVControl* focused = GetKeyFocusObject();
    QVObject* target = focused != nullptr ? KeyTarget(focused) : nullptr;
    if (target == nullptr) target = GetCurrentCard();
    if (target == nullptr) return QVObject::KeyDown(text, key);
    QVObjectHandle self(this);
    if (target->KeyDown(text, key)) return true;
    return self.IsValid() && StackKeyDown(text, key);
}

bool QVStack::KeyUp(QVStringRef text, uint32_t key)
{
    QVControl* focused = GetKeyFocusObject();
    QVObject* target = focused != nullptr ? KeyTarget(focused) : nullptr;
    if (target == nullptr) target = GetCurrentCard();
    if (target == nullptr) return QVObject::KeyUp(text, key);
    QVObjectHandle self(this);
    bool taken = target->KeyUp(text, key);
    if (self.IsValid()) ScrollMenuToFocus();
    return taken;
}

void QVStack::FocusIn()
{
    QVObject* previous = g_focusObject.GetObject();
    if (previous == this) return;
    g_focusObject.SetObject(this);
    if (previous != nullptr) previous->FocusOut();
    // The window focus: the stack's menubar becomes the engine's, and its
    // idle callback runs while it lasts.
    if (!IsOpen() || (m_stateFlags & kQVStackStateActive) != 0) return;
    m_stateFlags |= kQVStackStateActive;
    UpdateMenubar();
    if (m_idleCallback != nullptr) QVObjectAddTimer(*this, QVNAME("idle"), g_properties.idle_rate);
}

void QVStack::FocusOut()
{
    if (g_focusObject.GetObject() == this) g_focusObject.SetObject(nullptr);
    m_stateFlags &= ~kQVStackStateActive;
    if (QVControl* focused = GetKeyFocusObject()) KeyTarget(focused)->FocusOut();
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
