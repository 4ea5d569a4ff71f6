// The event queue: a singly linked list of event records with a head and a
// tail, posted to on the main thread and drained one event per call.

#include "QVEventQueue.h"

#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVObject.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVCard.h"
#include "QVField.h"
#include "QVStack.h"

#include "QVDebugger.h"
#include "QVExecContext.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdlib.h>
#include <string.h>

#include <new>

// Queues input, window, application, callback and custom events, and turns each one, when its turn
// comes, into calls on the object it concerns. The post functions link a record through NewEvent
// and then fill it in; QVEventQueueDispatch takes the head off, hands it to QVEventDispatchOne and
// destroys it. Mouse dispatch carries state from event to event in globals: a focus event picks
// g_mouseStack, a position event sets g_mousePoint, and a press uses both, so the order of posting
// matters. Other functions walk the waiting list to drop, change or consume events before they are
// dispatched.
int32_t g_clickCount = 0;
// The event time of the latest button event that was not a press. DispatchMousePress measures the
// double-click interval from here, not from the previous press.
uint32_t g_lastReleaseTime = 0;

namespace {

// Head and tail are both null when the queue is empty and both set otherwise. A linked event
// belongs to the queue; whoever unlinks it must pass it to QVEventDestroy.
QVEvent* s_head = nullptr;
QVEvent* s_tail = nullptr;

// Does nothing while there is no screen, so events can be posted before one exists.
void PingWait()
{
    if (QVScreenGet() != nullptr) QVScreenGet()->PingWait();
}

// The event comes back already linked, with only its kind set, so the caller must fill in the rest
// before the queue is next drained. Null when memory runs out, with the queue unchanged.
QVEvent* NewEvent(QVEventKind kind, bool at_front = false)
{
    QVEvent* event = new (std::nothrow) QVEvent;
    if (event == nullptr) return nullptr;
    event->kind = kind;
    if (at_front) {
        event->next = s_head;
        s_head = event;
        // In an empty queue the new front event is also the last one; without this the next append
        // would overwrite s_head and lose it.
        if (s_tail == nullptr) s_tail = event;
    } else {
        if (s_tail != nullptr)
            s_tail->next = event;
        else
            s_head = event;
        s_tail = event;
    }
    PingWait();
    return event;
}

// A new queued event aimed at an object or a stack.
QVEvent* NewTargetEvent(QVEventKind kind, QVObject* target)
{
    QVEvent* event = NewEvent(kind);
    if (event != nullptr) event->target.SetObject(target);
    return event;
}

// Takes the event out of the list without freeing it. The list has no back links, so anything but
// the head costs a walk from the front; an event that is not queued leaves the list as it was.
void Unlink(QVEvent* event)
{
    if (s_head == event) {
        s_head = event->next;
        // The only event is leaving, so the tail must be cleared too, or the next append would
        // write through a pointer to a destroyed event.
        if (s_tail == event) s_tail = nullptr;
        event->next = nullptr;
        return;
    }
    QVEvent* previous = s_head;
    while (previous != nullptr && previous->next != event)
        previous = previous->next;
    if (previous == nullptr) return;
    previous->next = event->next;
    if (s_tail == event) s_tail = previous;
    event->next = nullptr;
}

// A range test, so it depends on the order of the enumerators: a new mouse kind must be declared
// between these two to be seen by the position merging and by QVEventQueueGetMouseClick.
bool IsMouseKind(QVEventKind kind)
{
    return kind >= kQVEventKindMouseFocus && kind <= kQVEventKindMousePosition;
}

// Also a range test over the enumerator order. The kinds inside it are the ones
// QVEventQueueRemoveForObject may remove and QVEventGetTargetProxy answers for.
bool HasStack(QVEventKind kind)
{
    return kind >= kQVEventKindWindowReshape && kind <= kQVEventKindImeCompose;
}

// Converts to the base pointer so that a stack can be compared with what a target handle returns.
QVObject* AsObject(QVStack* stack)
{
    return stack;
}

// The current card of the default stack, where application events go.
QVObject* DefaultCard()
{
    QVObject* stack = g_defaultStack.GetObject();
    return stack != nullptr ? stack->GetCard(0) : nullptr;
}

// Without a default stack or a current card the answer is "not handled", the same as when no
// handler took the message. DispatchQuit relies on this to go on quitting when there is nobody to
// ask.
QVExecStatus SendToDefaultCard(const char* message)
{
    QVObject* card = DefaultCard();
    if (card == nullptr) return kQVExecStatusNotHandled;
    return card->Message(QVNAME(message), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

// A window point in the stack's own coordinates, through its view.
QVPoint ViewToStackPoint(QVObject* target, int32_t x, int32_t y)
{
    QVPoint point { static_cast<int16_t>(x), static_cast<int16_t>(y) };
    auto* stack = dynamic_cast<QVStack*>(target);
    return stack != nullptr ? stack->ViewToStackPoint(point) : point;
}

// Subtracts the smaller from the larger, so the result is never negative before it becomes
// unsigned: 10 and 13 give 3 in either order.
uint32_t Difference(int32_t a, int32_t b)
{
    return static_cast<uint32_t>(a > b ? a - b : b - a);
}

// Asks first, then quits. The answer to "shutDown" is ignored, since by then the decision is made;
// the flags set afterwards end the main loop and any script or debugger trace still under way.
void DispatchQuit()
{
    QVExecStatus status = SendToDefaultCard("shutDownRequest");
    // A handler that takes "shutDownRequest" without passing it on cancels the quit.
    if (status != kQVExecStatusPass && status != kQVExecStatusNotHandled) return;
    SendToDefaultCard("shutDown");
    g_quitFlag = 1;
    QVExitToTopFlag = 1;
    QVDebuggerSetTraceStack(nullptr);
    QVDebuggerTraceAbort = 1;
    QVDebuggerTraceReturn = 1;
}

// The flag tells entering from leaving. Entering makes the stack the mouse stack and then repeats
// the last known point as a mouse move, which goes to the open menu instead when there is one.
void DispatchMouseFocus(QVEvent& event, QVObject* menu)
{
    QVObject* stack = event.target.GetObject();
    if (event.flag) {
        // MouseEnter is sent only on a real change, so a repeated enter event for the same stack
        // yields just the move.
        if (stack != nullptr && g_mouseStack.GetObject() != stack) {
            g_mouseStack.SetObject(stack);
            if (stack->GetType() == kQVObjectTypeStack) static_cast<QVStack*>(stack)->MouseEnter();
        }
        QVObject* target = menu != nullptr ? menu : g_mouseStack.GetObject();
        if (target != nullptr) target->MouseMove(g_mousePoint.x, g_mousePoint.y);
        return;
    }
    // A leave event counts only for the stack that still has the mouse. One that arrives after
    // another stack was entered must not clear the newer g_mouseStack.
    if (stack != nullptr && stack == g_mouseStack.GetObject()) {
        stack->MouseLeave();
        g_mouseStack.SetObject(nullptr);
    }
}

// A press carries no coordinates: it happens at g_mousePoint, left by the position event before
// it. Without an open menu, a press for a stack other than the mouse stack is dropped before any
// state changes.
void DispatchMousePress(QVEvent& event, QVObject* menu)
{
    QVObject* stack = event.target.GetObject();
    if (menu == nullptr && (stack == nullptr || stack != g_mouseStack.GetObject())) return;
    // The mask keeps the shift inside the 16-bit state word. Button 0 uses bit 0x1, button 2 uses
    // bit 0x4.
    uint16_t bit = static_cast<uint16_t>(1u << (event.button & 15));
    if (event.state == kQVMousePressed)
        g_mouseButtonState |= bit;
    else
        g_mouseButtonState &= static_cast<uint16_t>(~bit);

    if (event.state == kQVMousePressed) {
        // A press extends the click run if it comes soon enough after the last release and near
        // enough to the last press on both axes. The comparisons are strict: with a delta of 4, a
        // press 3 away counts and one 4 away starts again at 0.
        if (event.time - g_lastReleaseTime < g_properties.double_click_interval
            && Difference(g_clickPoint.x, g_mousePoint.x) < g_properties.double_click_delta
            && Difference(g_clickPoint.y, g_mousePoint.y) < g_properties.double_click_delta)
            g_clickCount++;
        else
            g_clickCount = 0;
        // Moved on every press, so the distance is measured from the previous press and not from
        // the first of the run.
        g_clickPoint = g_mousePoint;
    } else {
        g_lastReleaseTime = event.time;
    }

    g_modifierState = static_cast<uint16_t>(event.modifiers);
    g_clickStack.SetObject(g_mouseStack.GetObject());
    QVObject* target = menu != nullptr ? menu : g_clickStack.GetObject();
    if (target == nullptr) return;
    uint32_t button = static_cast<uint32_t>(event.button + 1);
    if (event.state == kQVMousePressed) {
        // The count is 0 for a first press and 1 for a quick second one, which is the double
        // click. A quick third press makes it 2 and is sent as a plain MouseDown again.
        if (g_clickCount == 1)
            target->MouseDoubleDown(button);
        else
            target->MouseDown(button);
    } else if (event.state == kQVMouseReleased) {
        if (g_clickCount == 1)
            target->MouseDoubleUp(button);
        else
            target->MouseUp(button, false);
    } else {
        // Any state other than pressed or released ends the press without a click: the target gets
        // MouseUp with g_messageLock set, then "mouseRelease".
        g_clickCount = 0;
        QVObjectHandle held(target);
        uint8_t saved = g_messageLock;
        g_messageLock = 1;
        target->MouseUp(button, false);
        // The earlier value is put back, not zero, so a lock that was already in force stays so.
        g_messageLock = saved;
        // MouseUp may have deleted the target, so the handle is checked before the pointer is used
        // again.
        if (held.IsValid())
            target->MessageWithInteger(QVNAME("mouseRelease"), static_cast<int32_t>(button));
    }
}

// Turns the wheel into key presses with an empty text. Only the sign of each delta matters: a
// delta_y of -1 or -120 sends one 0xFF1C, a positive one sends one 0xFF1D. No KeyUp follows, and
// an open menu is not consulted.
void DispatchMouseWheel(QVEvent& event)
{
    QVObject* stack = event.target.GetObject();
    if (stack == nullptr || stack != g_mouseStack.GetObject()) return;
    g_modifierState = static_cast<uint16_t>(event.modifiers);
    // The card's mouse-focused control takes the wheel, else the card, else
    // the stack; looked up again for each direction, since the first key
    // may have changed it.
    auto target = [] () -> QVObject* {
        QVObject* mouse_stack = g_mouseStack.GetObject();
        if (mouse_stack == nullptr) return nullptr;
        QVObject* card = mouse_stack->GetCard(0);
        if (card == nullptr) return mouse_stack;
        QVObject* focused = card->GetType() == kQVObjectTypeCard
            ? static_cast<QVCard*>(card)->GetMouseFocusObject()
            : nullptr;
        return focused != nullptr ? focused : card;
    };
    if (event.delta_y != 0) {
        QVObject* object = target();
        if (object != nullptr)
            object->KeyDown(kQVEmptyString, event.delta_y < 0 ? 0xFF1C : 0xFF1D);
    }
    if (event.delta_x != 0) {
        QVObject* object = target();
        if (object != nullptr)
            object->KeyDown(kQVEmptyString, event.delta_x < 0 ? 0xFF1E : 0xFF1F);
    }
}

// Updates g_mousePoint for the presses that follow, then reports the move to the open menu or the
// mouse stack.
void DispatchMousePosition(QVEvent& event, QVObject* menu)
{
    QVObject* stack = event.target.GetObject();
    if (menu == nullptr && (stack == nullptr || stack != g_mouseStack.GetObject())) return;
    g_modifierState = static_cast<uint16_t>(event.modifiers);
    QVObject* mouse_stack = g_mouseStack.GetObject();
    // For a position event, delta_x and delta_y hold the window point itself, not a change. With a
    // menu open and no mouse stack there is no view to convert through, so the old point stays.
    if (mouse_stack != nullptr)
        g_mousePoint = ViewToStackPoint(mouse_stack, event.delta_x, event.delta_y);
    QVObject* target = menu != nullptr ? menu : mouse_stack;
    if (target != nullptr) target->MouseMove(g_mousePoint.x, g_mousePoint.y);
}

// Sends a KeyDown and KeyUp pair from one event. The modifiers are stored even when there is no
// target.
void DispatchKeyPress(QVEvent& event, QVObject* menu)
{
    QVObject* target = menu != nullptr ? menu : event.target.GetObject();
    g_modifierState = static_cast<uint16_t>(event.modifiers);
    if (target == nullptr) return;
    QVStringRef text = nullptr;
    if (event.character == 0) {
        // Retained so that the release at the end is balanced whichever branch supplied the text.
        text = QVValueRetain(kQVEmptyString);
    } else {
        QVChar units[2];
        bool pair = QVUtilCodepointToUtf16(event.character, units[0], units[1]);
        if (!QVStringCreateWithChars(units, pair ? 2 : 1, &text)) return;
    }
    // The KeyDown handler may delete the target; the handle shows whether KeyUp still has an
    // object to go to.
    QVObjectHandle held(target);
    target->KeyDown(text, event.key_code);
    if (held.IsValid() && !event.flag) target->KeyUp(text, event.key_code);
    QVValueRelease(text);
}

} // namespace

// Clears the pointers without destroying anything, so it expects a queue that holds no events.
bool QVEventQueueInitialize()
{
    s_head = s_tail = nullptr;
    return true;
}

// Reads the head again on each pass, so events that a callback posts while the queue is being
// emptied are removed too.
void QVEventQueueFinalize()
{
    while (s_head != nullptr) {
        QVEvent* event = s_head;
        Unlink(event);
        // False tells the callback that it is being discarded; dispatch passes true. Each queued
        // callback is thus called once either way, and can use that call to clean up its context.
        if (event->kind == kQVEventKindCallback && event->callback != nullptr)
            event->callback(event->context, false);
        QVEventDestroy(event);
    }
}

bool QVEventQueueIsEmpty()
{
    return s_head == nullptr;
}

// The context is stored as a bare pointer, so it must stay valid until the callback is called.
bool QVEventQueuePostCallback(QVEventCallback callback, void* context)
{
    QVEvent* event = NewEvent(kQVEventKindCallback);
    if (event == nullptr) return false;
    event->callback = callback;
    event->context = context;
    return true;
}

bool QVEventQueuePostQuit()
{
    return NewEvent(kQVEventKindQuit) != nullptr;
}

bool QVEventQueuePostSuspend()
{
    return NewEvent(kQVEventKindSuspend) != nullptr;
}

bool QVEventQueuePostResume()
{
    return NewEvent(kQVEventKindResume) != nullptr;
}

bool QVEventQueuePostObjectMouseDown(QVObject* object)
{
    QVEvent* event = NewTargetEvent(kQVEventKindObjectMouseDown, object);
    if (event == nullptr) return false;
    return true;
}

// The text is copied before the event is made, so a failed copy leaves nothing in the queue. The
// event then owns the copy and QVEventDestroy releases it.
bool QVEventQueuePostMenuPick(QVObject* object, QVStringRef text)
{
    QVStringRef copy = nullptr;
    if (!QVStringCopy(text, &copy)) return false;
    QVEvent* event = NewTargetEvent(kQVEventKindMenuPick, object);
    if (event == nullptr) {
        QVValueRelease(copy);
        return false;
    }
    event->pick_text = copy;
    return true;
}

// Keeps one waiting reshape per stack, with the newest scale. The replacement goes to the tail, so
// it is handled after events posted since the older one.
bool QVEventQueuePostWindowReshape(QVStack* stack, float scale)
{
    QVEvent* last = nullptr;
    for (QVEvent* event = s_head; event != nullptr; event = event->next)
        if (event->kind == kQVEventKindWindowReshape && event->target.IsValid()
            && event->target.GetObject() == AsObject(stack))
            last = event;
    if (last != nullptr) {
        Unlink(last);
        QVEventDestroy(last);
    }
    QVEvent* event = NewTargetEvent(kQVEventKindWindowReshape, stack);
    if (event == nullptr) return false;
    event->scale = scale;
    return true;
}

bool QVEventQueueNewMouseEvent(QVEventKind kind, QVStack* stack, uint32_t time, QVEvent*& r_event)
{
    r_event = NewTargetEvent(kind, stack);
    if (r_event == nullptr) return false;
    r_event->time = time;
    return true;
}

bool QVEventQueuePostMouseFocus(QVStack* stack, uint32_t time, bool entered)
{
    QVEvent* event = nullptr;
    if (!QVEventQueueNewMouseEvent(kQVEventKindMouseFocus, stack, time, event)) return false;
    event->flag = entered;
    return true;
}

bool QVEventQueuePostMousePress(
    QVStack* stack, uint32_t time, uint32_t modifiers, int32_t state, int32_t button)
{
    QVEvent* event = nullptr;
    if (!QVEventQueueNewMouseEvent(kQVEventKindMousePress, stack, time, event)) return false;
    event->modifiers = modifiers;
    event->state = state;
    event->button = button;
    return true;
}

bool QVEventQueuePostMouseWheel(
    QVStack* stack, uint32_t time, uint32_t modifiers, int32_t delta_x, int32_t delta_y)
{
    QVEvent* event = nullptr;
    if (!QVEventQueueNewMouseEvent(kQVEventKindMouseWheel, stack, time, event)) return false;
    event->modifiers = modifiers;
    event->delta_x = delta_x;
    event->delta_y = delta_y;
    return true;
}

// Merges a run of moves into its last point but keeps order around other mouse events: position,
// press, position stays three events, because the press must see the first point. Events for other
// stacks or of other kinds do not break a run.
bool QVEventQueuePostMousePosition(
    QVStack* stack, uint32_t time, uint32_t modifiers, int32_t x, int32_t y)
{
    // The stack's latest mouse event goes when it is a position event.
    QVEvent* latest = nullptr;
    for (QVEvent* event = s_head; event != nullptr; event = event->next)
        if (IsMouseKind(event->kind) && event->target.GetObject() == AsObject(stack))
            latest = event->kind == kQVEventKindMousePosition ? event : nullptr;
    if (latest != nullptr) {
        Unlink(latest);
        QVEventDestroy(latest);
    }
    QVEvent* event = nullptr;
    if (!QVEventQueueNewMouseEvent(kQVEventKindMousePosition, stack, time, event)) return false;
    event->modifiers = modifiers;
    event->delta_x = x;
    event->delta_y = y;
    return true;
}

bool QVEventQueuePostKeyFocus(QVStack* stack, bool gained)
{
    QVEvent* event = NewTargetEvent(kQVEventKindKeyFocus, stack);
    if (event == nullptr) return false;
    event->flag = gained;
    return true;
}

bool QVEventQueuePostKeyPress(
    QVStack* stack, uint32_t modifiers, uint32_t character, uint32_t key_code)
{
    QVEvent* event = NewTargetEvent(kQVEventKindKeyPress, stack);
    if (event == nullptr) return false;
    event->modifiers = modifiers;
    event->key_code = key_code;
    event->character = character;
    return true;
}

// Copies the characters, so the caller's buffer is free again on return. chars is not read when
// count is 0.
bool QVEventQueuePostImeCompose(
    QVStack* stack, bool enabled, uint32_t caret_offset, const QVChar* chars, uint32_t count)
{
    void* copy = nullptr;
    // An empty composition still allocates one unit, while char_count stays 0 to mark it as empty.
    if (!QVMemoryNewArray(count == 0 ? 1 : count, sizeof(QVChar), &copy)) return false;
    if (count != 0) memcpy(copy, chars, count * sizeof(QVChar));
    QVEvent* event = NewTargetEvent(kQVEventKindImeCompose, stack);
    if (event == nullptr) {
        QVMemoryDeleteArray(copy);
        return false;
    }
    event->flag = enabled;
    event->caret_offset = caret_offset;
    event->char_count = count;
    event->chars = static_cast<QVChar*>(copy);
    return true;
}

namespace {

// On success the event owns the custom object and QVEventDestroy calls its Destroy. On false the
// object is untouched and still the caller's.
bool PostCustom(QVCustomEvent* custom, bool at_front)
{
    QVEvent* event = NewEvent(kQVEventKindCustom, at_front);
    if (event == nullptr) return false;
    event->custom = custom;
    return true;
}

} // namespace

bool QVEventQueuePostCustom(QVCustomEvent* custom)
{
    return PostCustom(custom, false);
}

// Events posted here run in reverse order of posting, each going ahead of those already waiting.
bool QVEventQueuePostCustomAtFront(QVCustomEvent* custom)
{
    return PostCustom(custom, true);
}

// True means that an event was taken, not that anything handled it; false means the queue was
// empty.
bool QVEventQueueDispatch()
{
    QVEvent* event = s_head;
    if (event == nullptr) return false;
    // Unlinked before it is dispatched, so a handler that runs the queue itself, or flushes it,
    // cannot meet or free this event a second time.
    Unlink(event);
    QVEventDispatchOne(event);
    QVEventDestroy(event);
    return true;
}

// Neither unlinks nor frees the event; that is the caller's part. The menu and target are looked
// up now rather than at posting time, so an object that went away in between is skipped.
void QVEventDispatchOne(QVEvent* event)
{
    QVObject* menu = g_activeMenu.GetObject();
    QVObject* target = event->target.GetObject();
    switch (event->kind) {
    case kQVEventKindCallback:
        if (event->callback != nullptr) event->callback(event->context, true);
        break;
    case kQVEventKindQuit:
        DispatchQuit();
        break;
    case kQVEventKindSuspend:
        SendToDefaultCard("suspend");
        break;
    case kQVEventKindResume:
        SendToDefaultCard("resume");
        break;
    case kQVEventKindObjectMouseDown:
        if (target != nullptr) target->MessageWithValue(QVNAME("mouseDown"), kQVEmptyString);
        break;
    case kQVEventKindMenuPick:
        if (target != nullptr) target->MessageWithValue(QVNAME("menuPick"), event->pick_text);
        break;
    case kQVEventKindWindowReshape:
        if (target != nullptr && target->GetType() == kQVObjectTypeStack) {
            auto* stack = static_cast<QVStack*>(target);
            stack->SetDeviceScale(event->scale);
            stack->SyncWindowRect(true);
        }
        break;
    case kQVEventKindMouseFocus:
        DispatchMouseFocus(*event, menu);
        break;
    case kQVEventKindMousePress:
        DispatchMousePress(*event, menu);
        break;
    case kQVEventKindMouseWheel:
        DispatchMouseWheel(*event);
        break;
    case kQVEventKindMousePosition:
        DispatchMousePosition(*event, menu);
        break;
    case kQVEventKindKeyFocus:
        if (target == nullptr) break;
        if (event->flag)
            target->FocusIn();
        else
            target->FocusOut();
        break;
    case kQVEventKindKeyPress:
        DispatchKeyPress(*event, menu);
        break;
    case kQVEventKindImeCompose:
        QVFieldTakeComposition(event->flag, event->caret_offset, event->chars, event->char_count);
        break;
    case kQVEventKindCustom:
        if (event->custom != nullptr) event->custom->Dispatch();
        break;
    default:
        break;
    }
}

// Frees whatever payload is set without looking at the kind, so unused payload fields must be
// null. The event must already be unlinked.
void QVEventDestroy(QVEvent* event)
{
    if (event->pick_text != nullptr) QVValueRelease(event->pick_text);
    if (event->chars != nullptr) QVMemoryDeleteArray(event->chars);
    if (event->custom != nullptr) event->custom->Destroy();
    delete event;
}

// The handle is lent from inside the event and is valid only as long as the event is.
const QVObjectHandle* QVEventGetTargetProxy(const QVEvent* event)
{
    return HasStack(event->kind) ? &event->target : nullptr;
}

// Removes the stack events aimed at the object, and also those whose target no longer exists.
void QVEventQueueRemoveForObject(QVObject* object)
{
    // Starts again from the head after each removal, so the walk never reads a destroyed event or
    // a link that the destruction changed.
    for (bool removed = true; removed;) {
        removed = false;
        for (QVEvent* event = s_head; event != nullptr; event = event->next) {
            if (!HasStack(event->kind)) continue;
            QVObject* stack = event->target.GetObject();
            if (stack != nullptr && stack != object) continue;
            Unlink(event);
            QVEventDestroy(event);
            removed = true;
            break;
        }
    }
}

// Keeps the events for which the predicate answers true and destroys the others. The predicate
// must not change the queue itself, because the next event has already been noted.
void QVEventQueueFilter(bool (*predicate)(void* context, const QVEvent* event), void* context)
{
    QVEvent* event = s_head;
    while (event != nullptr) {
        QVEvent* next = event->next;
        if (!predicate(context, event)) {
            Unlink(event);
            QVEventDestroy(event);
        }
        event = next;
    }
}

namespace {

// Mouse focus and key focus are left out on purpose of flushing: dropping them would leave
// g_mouseStack or the focused stack out of step with the window system.
bool IsInputKind(QVEventKind kind)
{
    return kind == kQVEventKindMousePress || kind == kQVEventKindMouseWheel
        || kind == kQVEventKindMousePosition || kind == kQVEventKindKeyPress
        || kind == kQVEventKindImeCompose;
}

// Whether "flushevents" of the kind discards the whole event.
bool IsFlushed(uint32_t kind, const QVEvent& event)
{
    switch (kind) {
    case kQVFlushEventsAll:
        return IsInputKind(event.kind);
    case kQVFlushEventsMouseDown:
        return event.kind == kQVEventKindMousePress && event.state == kQVMousePressed;
    // Anything but a press counts as mouse up here, so a cancelled press is flushed along with the
    // releases.
    case kQVFlushEventsMouseUp:
        return event.kind == kQVEventKindMousePress && event.state != kQVMousePressed;
    case kQVFlushEventsKeyDown:
        return event.kind == kQVEventKindKeyPress;
    // Key up lands here as well, since it has no event of its own; QVEventQueueFlushInput deals
    // with it.
    default:
        return false;
    }
}

} // namespace

void QVEventQueueFlushInput(uint32_t kind)
{
    QVEvent* event = s_head;
    while (event != nullptr) {
        QVEvent* next = event->next;
        if (IsFlushed(kind, *event)) {
            Unlink(event);
            QVEventDestroy(event);
        } else if (kind == kQVFlushEventsKeyUp && event->kind == kQVEventKindKeyPress) {
            // One event stands for both key down and key up. The flag makes DispatchKeyPress send
            // the KeyDown and leave out the KeyUp.
            event->flag = true;
        }
        event = next;
    }
}

// Looks for a press and a later release still waiting in the queue and consumes them without
// sending any message. A button of 0 accepts any button. When either half is missing it returns
// false and changes nothing.
bool QVEventQueueGetMouseClick(uint32_t button)
{
    auto matches = [button](const QVEvent* event, int32_t state) {
        return event->kind == kQVEventKindMousePress && event->state == state
            && (button == 0 || uint32_t(event->button) == button);
    };
    // Ends as the last position event before the press, which is where the click took place.
    QVEvent* position = nullptr;
    QVEvent* press = s_head;
    for (; press != nullptr && !matches(press, kQVMousePressed); press = press->next)
        if (press->kind == kQVEventKindMousePosition) position = press;
    if (press == nullptr) return false;
    QVEvent* release = press->next;
    while (release != nullptr && !matches(release, kQVMouseReleased))
        release = release->next;
    if (release == nullptr) return false;

    g_modifierState = static_cast<uint16_t>(release->modifiers);
    QVObject* mouse_stack = g_mouseStack.GetObject();
    g_clickStack.SetObject(mouse_stack);
    // With a position at (10, 20) before the press, the click point is (10, 20) taken through the
    // mouse stack's view. Without one the mouse has not moved since the last dispatch, so
    // g_mousePoint still holds.
    g_clickPoint = position != nullptr
        ? ViewToStackPoint(mouse_stack, position->delta_x, position->delta_y)
        : g_mousePoint;

    // Every mouse event up to and including the release goes; others stay.
    QVEvent* event = s_head;
    for (;;) {
        QVEvent* next = event->next;
        // Noted before the event is destroyed. The release was found in this same list, so the
        // loop reaches it before the end.
        bool last = event == release;
        if (IsMouseKind(event->kind)) {
            Unlink(event);
            QVEventDestroy(event);
        }
        if (last) break;
        event = next;
    }
    return true;
}

// True when the code point needs two units. 0x1F600 less 0x10000 is 0xF600; its upper bits give
// 0x3D and its low ten bits 0x200, so the pair is 0xD83D, 0xDE00. Below 0x10000 the first unit is
// the code point itself and the second is 0.
bool QVUtilCodepointToUtf16(uint32_t codepoint, QVChar& r_first, QVChar& r_second)
{
    if (codepoint >= 0x10000) {
        r_first = static_cast<QVChar>(0xD800 + ((codepoint - 0x10000) >> 10));
        r_second = static_cast<QVChar>(0xDC00 + ((codepoint - 0x10000) & 0x3FF));
        return true;
    }
    r_first = static_cast<QVChar>(codepoint);
    r_second = 0;
    return false;
}
