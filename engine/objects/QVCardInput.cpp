// The card's share of keyboard and mouse events: it keeps the key focus and
// the mouse focus among the controls it shows, hands each event to the
// control concerned, and sends the card-level message ("mouseDown",
// "mouseMove", "focusIn" ...) when no control takes it. The shared tool and
// message helpers of input handling are here too.

#include "QVCard.h"

#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVInputEvents.h"
#include "QVObjectRing.h"
#include "QVStack.h"
#include "QVTooltip.h"

#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVParameter.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVNumber.h"
#include "QVValue.h"

#include <algorithm>
#include <vector>

// Routes each event through two remembered controls, the key focus and the mouse focus. Moves
// choose the mouse focus, and presses, releases and double clicks then go to it without a new hit
// test, so a move has to come before the press it belongs to. Both are read back through Shows, so
// a control that has left the card counts as no focus. Calls into controls and messages may change
// the card or delete objects, so the methods walk snapshots of handles and test validity again
// after such calls. With no control concerned, the card answers for itself, depending on the
// current tool.
QVTool QVCurrentTool()
{
    return QVTool(g_properties.tool);
}

// The answer decides a branch in MouseDown: true leads to CreateControlWithTool, while tools that
// reach the test and give false go on to painting into a new image.
bool QVToolCreatesControls(QVTool tool)
{
    switch (tool) {
    case QVTool::Button:
    case QVTool::Field:
    case QVTool::Graphic:
    case QVTool::Image:
    case QVTool::Scrollbar:
    case QVTool::Player:
        return true;
    default:
        return false;
    }
}

QVExecStatus QVSendWithNumber(QVObject& object, QVNameRef message, int32_t number)
{
    return object.MessageWithInteger(message, number);
}

// Sends x and y as two chained parameters, x first. The result is the message's own status, or an
// error when a number can't be made, in which case nothing is sent.
QVExecStatus QVSendWithPoint(QVObject& object, QVNameRef message, int32_t x, int32_t y)
{
    QVNumberRef numbers[2] = { nullptr, nullptr };
    // The second number is not tried when the first fails. Both entries start as null, so the loop
    // releases just what was made.
    if (!QVNumberCreateWithInteger(x, &numbers[0]) || !QVNumberCreateWithInteger(y, &numbers[1])) {
        for (QVNumberRef number : numbers)
            if (number != nullptr) QVValueRelease(number);
        return kQVExecStatusError;
    }
    QVParameter parameters[2];
    parameters[0].SetValue(numbers[0]);
    // The chain links elements of a local array, so it holds only while this call runs.
    parameters[0].SetNext(&parameters[1]);
    parameters[1].SetValue(numbers[1]);
    QVExecStatus status = object.Message(
        message, &parameters[0], QVMessageDefaults::Change, QVMessageOrigin::Event, QVMessageDelivery::Normal);
    // Array elements are destroyed last to first, so parameters[1] would go while parameters[0]
    // still pointed at it; the link is cut before that.
    parameters[0].SetNext(nullptr);
    // The message works with these numbers while it runs, so they are released only after it has
    // returned.
    for (QVNumberRef number : numbers) QVValueRelease(number);
    return status;
}

// The timer service is optional: with no function registered, the request is dropped silently.
// QVObjectCancelTimer treats its own service the same way.
void QVObjectAddTimer(QVObject& object, QVNameRef name, uint32_t delay_milliseconds)
{
    auto add_timer = QVRuntimeServicesGet().add_timer;
    if (add_timer != nullptr) add_timer(object, name, delay_milliseconds);
}

void QVObjectCancelTimer(QVObject& object, QVNameRef name)
{
    auto cancel_timer = QVRuntimeServicesGet().cancel_timer;
    if (cancel_timer != nullptr) cancel_timer(object, name);
}

// Does nothing for a target whose handler bits lack mouseStillDown, so a press on such a target
// starts no timer. The timer uses the name "idle" and the global idle rate as its delay.
void QVStartStillDownTimer(QVObject& target)
{
    if ((target.GetHandlerBits() & kQVHandlerBitMouseStillDown) == 0) return;
    QVObjectAddTimer(target, QVNAME("idle"), g_properties.idle_rate);
}

// Needs the mouseWithin bit set and the idle bit clear; a target with both bits gets no timer from
// here.
void QVStartWithinTimer(QVObject& target)
{
    uint8_t bits = target.GetHandlerBits();
    if ((bits & kQVHandlerBitMouseWithin) == 0 || (bits & kQVHandlerBitIdle) != 0) return;
    QVObjectAddTimer(target, QVNAME("idle"), g_properties.idle_rate);
}

namespace {

// The controls the card shows, bottom layer first; a snapshot, since the
// messages sent on the way may relayer or delete them.
std::vector<QVObjectHandle> ControlsBottomUp(QVListNode* references)
{
    std::vector<QVObjectHandle> controls;
    QVRingForEach<QVCardObjectRef>(references, [&](QVCardObjectRef& reference) {
        QVObject* control = reference.GetControl();
        // References without a control are left out, so the list can be shorter than the ring, or
        // empty while the ring is not. A handle can still lose its object later, so callers test
        // each one when they reach it.
        if (control != nullptr) controls.emplace_back(control);
        return true;
    });
    return controls;
}

std::vector<QVObjectHandle> ControlsTopDown(QVListNode* references)
{
    std::vector<QVObjectHandle> controls = ControlsBottomUp(references);
    std::reverse(controls.begin(), controls.end());
    return controls;
}

// Climbs the parent chain starting with the target itself, so a control counts as held by itself.
// A null target is held by nothing.
bool IsHeldBy(const QVObject& group, const QVObject* target)
{
    for (const QVObject* holder = target; holder != nullptr; holder = holder->GetParent())
        if (holder == &group) return true;
    return false;
}

// Whether the control is a group with a child (not only its own area) under
// the point; asked without sending anything. A hidden group, or a disabled
// one under the browse tool, has none.
bool GroupHasChildAt(QVControl& control, int32_t x, int32_t y)
{
    if (control.GetType() != kQVObjectTypeGroup) return false;
    QVControl* hit = static_cast<QVGroup&>(control).HitTestChildren(x, y);
    return hit != nullptr && hit != &control;
}

} // namespace

// A control belongs to the card's display only while the card has a reference to it; one that
// still exists elsewhere gives false. The cast is there because FindReference is not const.
bool QVCard::Shows(const QVObject* control) const
{
    return control != nullptr && const_cast<QVCard*>(this)->FindReference(control) != nullptr;
}

// Gives null for a held control the card no longer shows, but leaves the held entry as it is. The
// result can be a group; GetKeyFocusObject goes on to the control inside it.
QVObject* QVCard::KeyFocusReference() const
{
    QVObject* focus = Held(&Focus::key_focus);
    return Shows(focus) ? focus : nullptr;
}

QVObject* QVCard::GetKeyFocusObject() const
{
    // Down through each group's key-focused child.
    QVObject* focus = KeyFocusReference();
    while (focus != nullptr && focus->GetType() == kQVObjectTypeGroup) {
        QVObject* child = static_cast<QVGroup*>(focus)->GetKeyFocusedChild();
        // A group with no focused child is itself the answer.
        if (child == nullptr) break;
        focus = child;
    }
    return focus;
}

QVObject* QVCard::GetMouseFocusObject() const
{
    QVObject* focus = Held(&Focus::mouse_focus);
    return Shows(focus) ? focus : nullptr;
}

// Asks from the top layer down and takes the first hit, which may be something inside the control
// asked. The card is the fallback, so the result is not null even for a point outside its
// controls.
QVObject* QVCard::HitTest(int32_t x, int32_t y)
{
    std::vector<QVObjectHandle> controls = ControlsBottomUp(m_references);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        QVControl* control = QVControlOf(it->GetObject());
        QVObject* hit = control != nullptr ? control->HitTestPoint(x, y) : nullptr;
        if (hit != nullptr) return hit;
    }
    return this;
}

// -- The key focus.

bool QVCard::FocusNext()
{
    return FocusNextFrom(FocusStart::AfterFocus);
}

bool QVCard::FocusPrevious()
{
    return FocusPreviousFrom(FocusStart::AfterFocus);
}

// False means that the card is closed, has no controls, or changed while the focus moved. True
// does not prove that a control has the focus: it is also the result when none takes it.
bool QVCard::FocusNextFrom(FocusStart start)
{
    if (!IsOpen()) return false;
    std::vector<QVObjectHandle> controls = ControlsBottomUp(m_references);
    if (controls.empty()) {
        Hold(&Focus::key_focus, nullptr);
        Hold(&Focus::old_key_focus, nullptr);
        return false;
    }
    // 1. The walk starts at the focused control (or the bottom one) and
    // goes round the card once.
    QVObject* focus = KeyFocusReference();
    // With four controls and the focus at index 2, the order is 2, 3, 0, 1. The focused control is
    // asked first, and if it accepts, it keeps the focus and gets FocusIn without a FocusOut. Any
    // start other than AfterFocus begins at index 0.
    size_t first = 0;
    if (focus != nullptr && start == FocusStart::AfterFocus)
        for (size_t index = 0; index < controls.size(); index++)
            if (controls[index].GetObject() == focus) first = index;
    for (size_t step = 0; step < controls.size(); step++) {
        QVObject* candidate = controls[(first + step) % controls.size()].GetObject();
        if (candidate == nullptr || !candidate->FocusNext()) continue;
        // 2. The first that takes it: the focused one loses the focus.
        if (candidate != focus && focus != nullptr) {
            Hold(&Focus::old_key_focus, focus);
            // Cleared before FocusOut, so that code run by that call finds no key focus on the
            // card rather than the control that is losing it.
            Hold(&Focus::key_focus, nullptr);
            focus->FocusOut();
            // FocusOut may have done away with the control just left; the move then ends here
            // without giving the candidate the focus.
            if (!HoldsValid(&Focus::old_key_focus)) return false;
        }
        // The calls above may also have taken the candidate off the card, and only a control still
        // shown may be held as the focus.
        if (!Shows(candidate)) return false;
        Hold(&Focus::key_focus, candidate);
        candidate->FocusIn();
        return true;
    }
    // 3. Nothing else takes it: the focused control may keep it.
    if (focus != nullptr && focus->FocusNext()) return true;
    // No control wants the focus, so the card itself is told, and the caller still gets true.
    Message(QVNAME("focusIn"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
    return true;
}

bool QVCard::FocusPreviousFrom(FocusStart start)
{
    if (!IsOpen()) return false;
    std::vector<QVObjectHandle> controls = ControlsBottomUp(m_references);
    if (controls.empty()) {
        Hold(&Focus::key_focus, nullptr);
        Hold(&Focus::old_key_focus, nullptr);
        return false;
    }
    QVObject* focus = KeyFocusReference();
    // Going backwards, the walk starts at the top control unless it continues from the focus.
    size_t first = controls.size() - 1;
    if (focus != nullptr && start == FocusStart::AfterFocus)
        for (size_t index = 0; index < controls.size(); index++)
            if (controls[index].GetObject() == focus) first = index;
    for (size_t step = 0; step < controls.size(); step++) {
        // Adding the size before subtracting keeps the unsigned sum from wrapping below zero. With
        // four controls, first 0 and step 1, this is (0 + 4 - 1) % 4 = 3, the top control.
        size_t index = (first + controls.size() - step) % controls.size();
        QVObject* candidate = controls[index].GetObject();
        if (candidate == nullptr || !candidate->FocusPrevious()) continue;
        if (candidate != focus && focus != nullptr) {
            Hold(&Focus::old_key_focus, focus);
            Hold(&Focus::key_focus, nullptr);
            focus->FocusOut();
            if (!HoldsValid(&Focus::old_key_focus)) return false;
        }
        if (!Shows(candidate)) return false;
        Hold(&Focus::key_focus, candidate);
        candidate->FocusIn();
        return true;
    }
    // Unlike FocusNextFrom, this direction sends the card no "focusIn" when no control takes the
    // focus.
    if (focus != nullptr) focus->FocusPrevious();
    return true;
}

// Undoes FocusOut: the control remembered there gets the focus back if the card still shows it. A
// card that already has a key focus is left alone.
void QVCard::FocusIn()
{
    QVObject* old = Held(&Focus::old_key_focus);
    if (KeyFocusReference() == nullptr && Shows(old)) {
        Hold(&Focus::key_focus, old);
        old->FocusIn();
    }
    // Read again, because the restored control's FocusIn can itself change the focus. If there is
    // still none, the walk starts from the bottom control.
    if (KeyFocusReference() == nullptr) FocusNextFrom(FocusStart::AtEnd);
}

void QVCard::FocusOut()
{
    QVObject* focus = KeyFocusReference();
    if (focus == nullptr) {
        Message(QVNAME("focusOut"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
            QVMessageDelivery::Normal);
        // The card had the focus without any control, so no old control is kept; the next FocusIn
        // then searches from the bottom instead of restoring one.
        Hold(&Focus::old_key_focus, nullptr);
        return;
    }
    // Remembered for the next FocusIn, and stored before the call below can run other code.
    Hold(&Focus::old_key_focus, focus);
    Hold(&Focus::key_focus, nullptr);
    focus->FocusOut();
}

// A null target just takes the focus away. A target deep inside a group gives the card's focus to
// the group shown on the card, which passes it inwards.
void QVCard::SetKeyFocusObject(QVObject* target)
{
    QVObject* focus = KeyFocusReference();
    // A target inside the focused group passes this test too, since the focus held here is the
    // group: the group gets FocusOut, and the loop below then finds it again and gives it FocusIn.
    if (focus != nullptr && focus != target) {
        Hold(&Focus::key_focus, nullptr);
        focus->FocusOut();
    }
    // A focus is still set here when the target had it already, or when the FocusOut above led to
    // another control getting it; neither is overridden.
    if (KeyFocusReference() != nullptr || target == nullptr) return;
    for (QVObjectHandle& handle : ControlsBottomUp(m_references)) {
        QVObject* control = handle.GetObject();
        if (control == nullptr || !IsHeldBy(*control, target)) continue;
        // A group takes it for the child that holds the target.
        if (control != target && control->GetType() == kQVObjectTypeGroup
            && !static_cast<QVGroup*>(control)->TakeKeyFocus(target))
            continue;
        Hold(&Focus::key_focus, control);
        control->FocusIn();
        return;
    }
}

// The two entries are tested separately, since the button may be held in either or both. Entries
// for another button stay.
void QVCard::ClearDefaultButton(const QVObject* button)
{
    if (Held(&Focus::default_button) == button) Hold(&Focus::default_button, nullptr);
    if (Held(&Focus::initial_default_button) == button)
        Hold(&Focus::initial_default_button, nullptr);
}

void QVCard::AddAccelerators(QVStack& stack)
{
    for (QVObjectHandle& handle : ControlsBottomUp(m_references))
        if (QVControl* control = QVControlOf(handle.GetObject())) control->AddAccelerators(stack);
}

void QVCard::RemoveAccelerators(QVStack& stack)
{
    for (QVObjectHandle& handle : ControlsBottomUp(m_references))
        if (QVControl* control = QVControlOf(handle.GetObject())) control->RemoveAccelerators(stack);
}

// -- Keys.

bool QVCard::KeyDown(QVStringRef text, uint32_t key)
{
    if (QVTooltip* tip = QVTooltipGet()) tip->Hide();
    QVObject* focus = KeyFocusReference();
    if (focus != nullptr && QVCurrentTool() == QVTool::Browse) return focus->KeyDown(text, key);
    return QVObject::KeyDown(text, key);
}

bool QVCard::KeyUp(QVStringRef text, uint32_t key)
{
    QVObject* focus = KeyFocusReference();
    if (focus != nullptr && QVCurrentTool() == QVTool::Browse) return focus->KeyUp(text, key);
    return QVObject::KeyUp(text, key);
}

// -- The mouse.

void QVCard::LeaveMouseFocus()
{
    QVObject* focus = GetMouseFocusObject();
    // Cleared before MouseLeave, so that code run by that call sees no mouse focus and a nested
    // call can't send the same leave twice.
    Hold(&Focus::mouse_focus, nullptr);
    if (focus != nullptr) focus->MouseLeave();
}

// True means that a control the card shows has the mouse. The moves sent during the search are
// real ones, so a control can get more than one for a single point.
bool QVCard::UpdateMouseFocus(int32_t x, int32_t y)
{
    QVObject* found = nullptr;
    // Groups and handles first, from the top down: a group with one of its
    // children under the point, or a selected control with one of its
    // handles there, comes before the controls above it, so that what a
    // group holds and the handles of the selection can always be reached.
    for (QVObjectHandle& handle : ControlsTopDown(m_references)) {
        QVControl* control = QVControlOf(handle.GetObject());
        if (control == nullptr) continue;
        if (GroupHasChildAt(*control, x, y)) {
            // The group's own move searches its children and keeps its
            // last point for an edit click that follows.
            if (control->MouseMove(x, y)) {
                found = control;
                break;
            }
            // The refused move may have deleted the group, and the raw pointer must not be used
            // after that.
            if (!handle.IsValid()) continue;
        }
        if ((control->GetStateFlags() & kQVObjectStateSelected) == 0
            || control->HitTestHandles(x, y) == 0)
            continue;
        // The first selected control with a handle here ends this walk even if it refuses the
        // move; the ordinary walk below then starts with nothing found.
        if (control->MouseMove(x, y)) found = control;
        break;
    }
    // The walk goes from the top down; passing the mouse focus without it
    // taking the move leaves it, and the walk starts again once.
    for (int pass = 0; pass < 2 && found == nullptr; pass++) {
        std::vector<QVObjectHandle> controls = ControlsBottomUp(m_references);
        bool restart = false;
        for (auto it = controls.rbegin(); it != controls.rend() && !restart; ++it) {
            QVObject* control = it->GetObject();
            if (control == nullptr) continue;
            if (control->MouseMove(x, y)) {
                found = control;
                break;
            }
            if (control == Held(&Focus::mouse_focus)) {
                // A group that let go of its child (its move left it) only
                // forgets the mouse; it was never entered itself.
                QVGroup* group = control->GetType() == kQVObjectTypeGroup
                    ? static_cast<QVGroup*>(control)
                    : nullptr;
                if (group != nullptr && group->GetMouseFocusedChild() == nullptr) {
                    Hold(&Focus::mouse_focus, nullptr);
                    group->ClearMouseFocus();
                } else {
                    LeaveMouseFocus();
                }
                restart = true;
            }
        }
        if (!restart) break;
    }
    if (found == nullptr || !Shows(found)) return false;
    QVObject* previous = GetMouseFocusObject();
    if (previous == found) return true;
    // Set before the old control's MouseLeave, so code run by that call already finds the new
    // focus.
    Hold(&Focus::mouse_focus, found);
    if (previous != nullptr) previous->MouseLeave();
    // A group gets neither MouseEnter nor the second move below.
    if (found->GetType() == kQVObjectTypeGroup) return true;
    QVControl* control = QVControlOf(found);
    if (control != nullptr) {
        // MouseEnter may delete the control, so the handle is tested before it gets the move
        // again, this time as the control that has been entered.
        QVObjectHandle held(found);
        control->MouseEnter();
        if (held.IsValid()) found->MouseMove(x, y);
    }
    return true;
}

bool QVCard::MouseMove(int32_t x, int32_t y)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseMove(x, y);
    // A grab counts as inside wherever the point is, so after a press on the card and a move
    // beyond its edge, MouseUp still sends its message.
    m_mouseInside = m_mouseGrabbed || QVUtilRectangleContainsPoint(m_rect, x, y);
    QVNameRef move = QVNAME("mouseMove");
    if (m_references == nullptr) {
        QVSendWithPoint(*this, move, x, y);
        Hold(&Focus::mouse_focus, nullptr);
        return false;
    }
    QVObject* focus = GetMouseFocusObject();
    // While a press holds the grab, moves go to the control that took it with no new search.
    // Without such a control they go to the card, and to its rubber band if one is being drawn.
    if (m_mouseGrabbed) {
        if (focus != nullptr) {
            if (focus->MouseMove(x, y)) return true;
            focus->MouseMove(x, y);
        } else {
            if (IsRubberBandInProgress()) FollowRubberBand(x, y);
            QVSendWithPoint(*this, move, x, y);
            return true;
        }
    }
    // Reached with the grab still set only when the focused control refused the move. The grab
    // then ends, and the search below may choose another control.
    m_mouseGrabbed = false;
    QVTooltip* tip = QVTooltipGet();
    if (UpdateMouseFocus(x, y)) {
        // The tip follows the point over the control under the mouse.
        if (tip != nullptr) tip->SetTarget(int16_t(x), int16_t(y), GetMouseFocusObject());
        return true;
    }
    if (tip != nullptr) tip->Clear();
    QVSendWithPoint(*this, move, x, y);
    return false;
}

void QVCard::MouseLeave()
{
    if (QVTooltip* tip = QVTooltipGet()) tip->Clear();
    m_mouseInside = false;
    // During a grab the focused control is not left: the card gets "mouseLeave", but the control
    // stays the mouse focus, so further moves still reach it.
    if (GetMouseFocusObject() == nullptr || m_mouseGrabbed) {
        Message(QVNAME("mouseLeave"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
            QVMessageDelivery::Normal);
        return;
    }
    LeaveMouseFocus();
}

void QVCard::DragStart()
{
    // A drag needs a press first, since MouseDown sets the grab, and starts under the browse tool
    // only.
    if (!m_mouseGrabbed || QVCurrentTool() != QVTool::Browse) return;
    QVObject* focus = GetMouseFocusObject();
    if (focus != nullptr) return focus->DragStart();
    Message(QVNAME("dragStart"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
    // The card names itself as the drag source only when no control has the mouse, and only after
    // "dragStart" has run.
    g_dragSource.SetObject(this);
}

namespace {

// Button n has bit n - 1 in the state, so button 3 tests 1 << 2 = 4. Button 0 has no bit and
// counts as up.
bool ButtonIsUp(uint32_t button)
{
    return button == 0 || (g_mouseButtonState & (1u << (button - 1))) == 0;
}

} // namespace

bool QVCard::MouseDown(uint32_t button)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseDown(button);
    if (QVTooltip* tip = QVTooltipGet()) tip->Hide();
    // From here until a release or a refused move, the present mouse focus keeps the mouse.
    m_mouseGrabbed = true;
    QVTool tool = QVCurrentTool();
    QVObject* focus = GetMouseFocusObject();
    // 1. A control under the mouse takes the press; a click that is over
    // already is released at once.
    if (focus != nullptr) {
        QVObjectHandle held(focus);
        QVObject* deepest = focus;
        // The still-down timer goes to the innermost focused child, while the press itself goes to
        // the outermost control, which is the one the card holds.
        while (QVGroup* group = deepest->GetType() == kQVObjectTypeGroup
                   ? static_cast<QVGroup*>(deepest)
                   : nullptr) {
            QVObject* child = group->GetMouseFocusedChild();
            if (child == nullptr) break;
            deepest = child;
        }
        QVStartStillDownTimer(*deepest);
        if (!focus->MouseDown(button) && tool == QVTool::Browse)
            QVSendWithNumber(*this, QVNAME("mouseDown"), 1);
        // The card's MouseUp is tried first because it also ends the grab. The control is called
        // directly only if that returns false and the press has not deleted it.
        if (ButtonIsUp(button) && !MouseUp(button, false) && held.IsValid())
            focus->MouseUp(button, false);
        return true;
    }
    // 2. The card itself.
    QVStartStillDownTimer(*this);
    if (button == 2 || button == 3) {
        QVSendWithNumber(*this, QVNAME("mouseDown"), int32_t(button));
        return false;
    }
    if (button != 1) return true;
    switch (tool) {
    case QVTool::Browse:
        // A click on the bare card takes the key focus from its control but remembers it, so a
        // later FocusIn can bring it back.
        FocusOut();
        QVSendWithNumber(*this, QVNAME("mouseDown"), 1);
        if (ButtonIsUp(button)) MouseUp(button, false);
        return true;
    case QVTool::Pointer: {
        // A press no handler takes (or one that exited to top) starts a
        // rubber band.
        QVObjectHandle self(this);
        QVExecStatus status = QVSendWithNumber(*this, QVNAME("mouseDown"), 1);
        // The message may have deleted the card, so the handle is asked before any member is used
        // again.
        if (!self.IsValid()) return true;
        if (status != kQVExecStatusNormal || QVExitToTopFlag != 0) {
            // Cleared here so that the exit to top ends with this press and does not carry over
            // into what runs next.
            QVExitToTopFlag = 0;
            StartRubberBand();
        }
        return true;
    }
    case QVTool::Dropper:
        return PickColor();
    case QVTool::Help:
        return true;
    case QVTool::Eraser:
    case QVTool::Lasso:
    case QVTool::Browser:
    case QVTool::Select:
    case QVTool::Undefined:
        return false;
    default:
        break;
    }
    if (QVToolCreatesControls(tool)) return CreateControlWithTool(uint32_t(tool));
    // The paint tools paint into a new image, never into one the card has.
    if (ShowsImage() || !CreatePaintImage()) return false;
    QVObject* image = GetMouseFocusObject();
    if (image == nullptr) return true;
    QVObjectHandle held(image);
    // MouseDown carries no coordinates, so the new image gets the current point through a move
    // first. That move may delete it, hence the test before the press.
    image->MouseMove(g_mousePoint.x, g_mousePoint.y);
    if (held.IsValid()) image->MouseDown(button);
    return true;
}

// The release flag only chooses the message for the card, "mouseRelease" instead of "mouseUp"; a
// focused control gets the flag passed on.
bool QVCard::MouseUp(uint32_t button, bool release)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseUp(button, release);
    QVObject* focus = GetMouseFocusObject();
    if (focus != nullptr) {
        // Dropped before the control is called, so moves that follow search for the control under
        // the mouse again.
        m_mouseGrabbed = false;
        focus->MouseUp(button, release);
        return true;
    }
    // With the mouse off the card and no rubber band to end, no message goes out. The false result
    // is what lets MouseDown release the control itself.
    if (!m_mouseInside && !IsRubberBandInProgress()) {
        m_mouseGrabbed = false;
        return false;
    }
    QVNameRef message = release ? QVNAME("mouseRelease") : QVNAME("mouseUp");
    QVTool tool = QVCurrentTool();
    if (button == 1) {
        QVObjectHandle self(this);
        if (IsRubberBandInProgress()) EndRubberBand();
        // Ending the rubber band may delete the card, so nothing of it is used until the handle
        // has been tested.
        if (!self.IsValid()) return true;
        if (tool == QVTool::Browse || tool == QVTool::Pointer)
            QVSendWithNumber(*this, message, 1);
        else if (tool == QVTool::Help)
            Message(QVNAME("help"), nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
                QVMessageDelivery::Normal);
    } else if (button == 2 || button == 3) {
        QVSendWithNumber(*this, message, int32_t(button));
    }
    m_mouseGrabbed = false;
    return true;
}

bool QVCard::MouseDoubleDown(uint32_t button)
{
    QVTool tool = QVCurrentTool();
    QVObject* focus = GetMouseFocusObject();
    if (focus != nullptr) {
        // Only a double press on a control sets the grab; one on the card itself leaves it
        // unchanged.
        m_mouseGrabbed = true;
        QVObjectHandle held(focus);
        if (!focus->MouseDoubleDown(button) && tool == QVTool::Browse)
            QVSendWithNumber(*this, QVNAME("mouseDoubleDown"), 1);
        if (ButtonIsUp(button) && !MouseDoubleUp(button) && held.IsValid())
            focus->MouseDoubleUp(button);
        return true;
    }
    if (button == 1 && (tool == QVTool::Browse || tool == QVTool::Pointer))
        QVSendWithNumber(*this, QVNAME("mouseDoubleDown"), 1);
    else if (button == 2 || button == 3)
        QVSendWithNumber(*this, QVNAME("mouseDoubleDown"), int32_t(button));
    return true;
}

bool QVCard::MouseDoubleUp(uint32_t button)
{
    QVObject* focus = GetMouseFocusObject();
    if (focus != nullptr) {
        m_mouseGrabbed = false;
        focus->MouseDoubleUp(button);
        return true;
    }
    QVTool tool = QVCurrentTool();
    if (button == 1 && tool == QVTool::Browse) {
        QVSendWithNumber(*this, QVNAME("mouseDoubleUp"), 1);
    } else if (button == 1 && tool == QVTool::Pointer) {
        // The stack gives up its key focus before the card is selected or its script is opened.
        if (QVStack* stack = QVStackOf(*this)) stack->SetKeyFocusObject(nullptr);
        if ((g_modifierState & kQVModifierOption) != 0) {
            Message(QVNAME("editScript"), nullptr, QVMessageDefaults::Change,
                QVMessageOrigin::Event, QVMessageDelivery::Normal);
        } else {
            // SelectItself may delete the card, so "mouseDoubleUp" goes out only if the handle
            // still holds. With the option key down, "editScript" is sent instead and the card is
            // not selected.
            QVObjectHandle self(this);
            SelectItself();
            if (self.IsValid()) QVSendWithNumber(*this, QVNAME("mouseDoubleUp"), 1);
        }
    } else if (button == 2 || button == 3) {
        QVSendWithNumber(*this, QVNAME("mouseDoubleUp"), int32_t(button));
    }
    return true;
}
