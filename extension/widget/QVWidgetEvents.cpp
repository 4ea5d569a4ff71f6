// The widget event manager: which widget is under the mouse and which holds
// the grab, where and how often the user clicked, which touches are down,
// and the bubbling of mouse and touch events from a widget through its
// owners.

#include "QVWidgetObjects.h"

#include "QVWidget.h"

#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVScreen.h"

#include "QVError.h"
#include "QVNumber.h"
#include "QVValue.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// A finger down: the platform's id, the number module code sees (1, 2, 3 ...
// within a sequence) and where it is, in card coordinates.
struct TouchRecord {
    bool active;
    int32_t platform_id;
    int32_t number;
    float x;
    float y;
};

struct Manager {
    // The start values equal no whole 16-bit coordinate, so the first mouse move after a reset
    // counts as a movement.
    float mouse_x = FLT_MIN;
    float mouse_y = FLT_MAX;
    float click_x = FLT_MIN;
    float click_y = FLT_MAX;
    uint32_t click_time = 0;
    // Zero means no press has been counted since the last reset. The first press then gives 1,
    // whatever time and place are stored.
    uint32_t click_count = 0;
    uint32_t click_button = 0;
    // One bit for each button held, bit n for button n: button 1 alone gives 2, buttons 1 and 3
    // give 10. The grab starts when this leaves zero and ends when it returns there.
    uint32_t pressed = 0;
    // This slot, the grabbed widget and the touch widget hold references of their own, so change
    // them through Replace and not by plain assignment.
    QVValueRef mouse_widget = nullptr;
    QVValueRef grabbed_widget = nullptr;
    // Borrowed, not retained. Whoever sets it must keep the widget alive and put the previous
    // value back afterwards, as Bubble does.
    QVValueRef target = nullptr;
    // Read once, when the manager first works.
    bool settings_read = false;
    uint32_t interval = 250;
    float delta = 4;
    // Records are reused once their touch ends.
    std::vector<TouchRecord> touches;
    // Equals the number of records with active set. A new touch raises it and EndTouch lowers it.
    uint32_t active_touches = 0;
    // The last number given out. It returns to 0 only when no finger is left down.
    uint32_t touch_sequence = 0;
    // The widget every touch of the sequence goes to.
    QVValueRef touch_widget = nullptr;
    // The platform id of the touch being dispatched; 0 otherwise.
    int32_t current_touch = 0;
};

Manager s_manager;

void ReadSettings()
{
    // Later changes to the properties go unseen until QVWidgetEventsReset clears the flag.
    if (s_manager.settings_read) return;
    s_manager.settings_read = true;
    s_manager.interval = g_properties.double_click_interval;
    // The value is cut to 16 unsigned bits first, so the tolerance can't be negative.
    s_manager.delta = float(uint16_t(g_properties.double_click_delta));
}

void Replace(QVValueRef& slot, QVValueRef widget)
{
    // The new value is retained before the old one is released. In the other order, storing the
    // widget the slot already holds could destroy it.
    QVValueRef kept = widget != nullptr ? QVValueRetain(widget) : nullptr;
    QVValueRelease(slot);
    slot = kept;
}

bool BelongsTo(QVValueRef widget, QVWidget& control)
{
    return widget != nullptr && QVWidgetGetHost(widget) == &control;
}

uint32_t EventTime()
{
    // Only the low 32 bits are kept, so the count wraps. The unsigned subtraction in
    // QVWidgetEventsMouseDown survives that: 5 minus 4294967290 gives 11.
    return uint32_t(std::llround(QVScreenGetCurrentTime() * 1000.0));
}

// From the widget through its owners: each owner sees the child the event
// came through as the target, the widget itself the null value. Stops at a
// handler that does not pass it, unless every owner is to hear it.
bool Bubble(bool always, QVValueRef widget, const char* handler, QVValueRef* arguments = nullptr,
    uint32_t count = 0)
{
    // Handlers can cause further events while this walk runs, so the outer target is saved here
    // and restored at the end.
    QVValueRef saved = s_manager.target;
    bool failed_any = false;
    QVValueRef through = kQVNull;
    for (QVValueRef receiver = widget; receiver != nullptr;) {
        s_manager.target = through;
        bool failed = false;
        const bool passes = QVWidgetDispatchEvent(receiver, handler, arguments, count, failed);
        failed_any = failed_any || failed;
        // A handler that failed doesn't stop the walk; its owner still hears the event, and the
        // failure shows only in the result.
        if (!passes && !failed && !always) break;
        through = receiver;
        // The owner is read after the handler has run, so a handler that moves its widget changes
        // who hears the event next.
        receiver = QVWidgetGetOwner(receiver);
    }
    s_manager.target = saved;
    return !failed_any;
}

void SetMouseControl(QVValueRef widget, bool entering)
{
    if (!QVWidgetIsRoot(widget)) return;
    QVWidget* host = QVWidgetGetHost(widget);
    if (host == nullptr) return;
    (void)entering;
}

void Enter(QVValueRef widget)
{
    // Owners hear this even when the widget's handler doesn't pass it. For a child C in a root R,
    // C runs with the null value as target, then R runs with C as target.
    Bubble(true, widget, "OnMouseEnter");
    SetMouseControl(widget, true);
}

void Leave(QVValueRef widget)
{
    Bubble(true, widget, "OnMouseLeave");
    SetMouseControl(widget, false);
}

void Cancel(QVValueRef widget)
{
    // The button state, the grab and the host's held mark are all cleared before OnMouseCancel
    // runs, so its handler already finds the mouse free.
    s_manager.click_button = 0;
    s_manager.pressed = 0;
    // Replace drops the manager's reference to the grabbed widget, so this one keeps it alive for
    // the handler.
    QVValueRef kept = QVValueRetain(widget);
    Replace(s_manager.grabbed_widget, nullptr);
    QVWidget* host = QVWidgetGetHost(kept);
    if (host != nullptr) host->ClearHeld();
    if (host != nullptr && host->IsLive()) Bubble(false, kept, "OnMouseCancel");
    QVValueRelease(kept);
}

bool InSubtree(QVValueRef widget, QVValueRef root)
{
    return QVWidgetInSubtree(widget, root);
}

// Indexed by the touch phase: 0 start, 1 move, 2 finish, 3 cancel. The order must stay in step
// with the phase tests in QVWidgetEventsTouch and the 3 passed by CancelTouches.
const char* const kTouchHandlers[] = { "OnTouchStart", "OnTouchMove", "OnTouchFinish",
    "OnTouchCancel" };

void DispatchTouch(QVValueRef widget, const TouchRecord& record, uint32_t phase)
{
    // The id is read from the record before any handler runs. A handler that makes the touch list
    // grow may move the record, so don't use it after the dispatch.
    s_manager.current_touch = record.platform_id;
    Bubble(false, widget, kTouchHandlers[phase]);
    s_manager.current_touch = 0;
}

void EndTouch(TouchRecord& record)
{
    record.active = false;
    if (s_manager.active_touches > 0) s_manager.active_touches--;
    // Numbers run on while any finger stays down. With 1 and 2 down, lifting 1 and touching again
    // gives 3; once all are up, the next finger is 1 again.
    if (s_manager.active_touches == 0) {
        Replace(s_manager.touch_widget, nullptr);
        s_manager.touch_sequence = 0;
    }
}

// Every touch of the sequence is cancelled when its widget lies in the
// subtree that goes away or hides.
void CancelTouches(QVValueRef subtree)
{
    if (s_manager.touch_widget == nullptr || !InSubtree(s_manager.touch_widget, subtree)) return;
    // Ending the last touch empties the manager's slot, so the widget is held here until the loop
    // is done.
    QVValueRef widget = QVValueRetain(s_manager.touch_widget);
    QVWidget* host = QVWidgetGetHost(widget);
    // Handlers may add records and so move the array. The loop therefore works by index and reads
    // the size anew on each turn.
    for (size_t i = 0; i < s_manager.touches.size(); i++) {
        if (!s_manager.touches[i].active) continue;
        // The touch is ended only after its handler has run, so that the handler can still ask for
        // its number and position.
        if (host != nullptr && host->IsLive()) DispatchTouch(widget, s_manager.touches[i], 3);
        EndTouch(s_manager.touches[i]);
    }
    QVValueRelease(widget);
}

const TouchRecord* FindActiveTouch(bool by_number, int32_t id)
{
    // The pointer found goes into the touch list and is good only until the list grows. The
    // callers copy what they need at once.
    for (const TouchRecord& record : s_manager.touches)
        if (record.active && (by_number ? record.number : record.platform_id) == id)
            return &record;
    return nullptr;
}

} // namespace

bool QVWidgetEventsTouch(QVWidget& control, int32_t platform_id, uint32_t phase, float x, float y)
{
    if (!control.IsLive() || control.GetRoot() == nullptr || phase > 3) return false;
    // Only the first finger of a sequence is hit-tested. Later ones take the widget already
    // stored, wherever they land.
    QVValueRef widget = s_manager.touch_widget;
    if (widget == nullptr) {
        if (phase != 0) return false;
        widget = QVWidgetHitTest(control.GetRoot(), x, y);
        if (widget == nullptr) return false;
    }
    if (!QVWidgetHasTouchHandlers(widget)) return false;
    // The size of the list stands for "not found" until the loop finds an active record with this
    // id.
    size_t at = s_manager.touches.size();
    for (size_t i = 0; i < s_manager.touches.size(); i++)
        if (s_manager.touches[i].active && s_manager.touches[i].platform_id == platform_id) at = i;
    const bool found = at < s_manager.touches.size();
    // A start needs an id that isn't down yet, and the other phases need one that is. A repeated
    // start and a move of an unknown finger are both refused.
    if (found == (phase == 0)) return false;
    if (phase == 0) {
        for (at = 0; at < s_manager.touches.size() && s_manager.touches[at].active; at++) { }
        if (at == s_manager.touches.size()) s_manager.touches.push_back(TouchRecord {});
        s_manager.touches[at] = TouchRecord { true, platform_id,
            int32_t(++s_manager.touch_sequence), x, y };
        s_manager.active_touches++;
    }
    QVValueRef kept = QVValueRetain(widget);
    Replace(s_manager.touch_widget, kept);
    // The position is stored before the dispatch, so a handler that asks for it gets the new one.
    s_manager.touches[at].x = x;
    s_manager.touches[at].y = y;
    // A handler may start or end other touches: the record is copied.
    const TouchRecord record = s_manager.touches[at];
    DispatchTouch(kept, record, phase);
    QVValueRelease(kept);
    // The record is looked up again by its platform id, because the handler may have ended the
    // touch already or changed the list.
    if (phase >= 2) {
        for (TouchRecord& entry : s_manager.touches)
            if (entry.active && entry.platform_id == platform_id) EndTouch(entry);
    }
    return true;
}

void QVWidgetEventsCancelTouches(QVValueRef subtree)
{
    if (subtree != nullptr) CancelTouches(subtree);
}

bool QVWidgetEventsGetTouchNumber(int32_t& r_number)
{
    // Outside a touch handler there is no current touch, and the caller's number is left as it
    // was.
    if (s_manager.current_touch == 0) return false;
    const TouchRecord* record = FindActiveTouch(false, s_manager.current_touch);
    if (record == nullptr) return false;
    r_number = record->number;
    return true;
}

bool QVWidgetEventsGetTouchPosition(int32_t number, float& r_x, float& r_y)
{
    const TouchRecord* record = FindActiveTouch(true, number);
    if (record == nullptr) return false;
    r_x = record->x;
    r_y = record->y;
    return true;
}

uint32_t QVWidgetEventsGetTouchCount()
{
    return s_manager.active_touches;
}

void QVWidgetEventsGetTouchNumbers(std::vector<int32_t>& r_numbers)
{
    r_numbers.clear();
    for (const TouchRecord& record : s_manager.touches)
        if (record.active) r_numbers.push_back(record.number);
    // Reused records put the numbers out of order: the first may hold 3 while the second holds 2.
    std::sort(r_numbers.begin(), r_numbers.end());
}

bool QVWidgetEventsMouseMove(QVWidget& control, int32_t x, int32_t y)
{
    ReadSettings();
    if (!control.IsLive() || control.GetRoot() == nullptr) return false;
    // Only the low 16 bits count, read as signed, so 65535 becomes -1.
    const float fx = float(int16_t(x));
    const float fy = float(int16_t(y));
    QVValueRef hit = QVWidgetHitTest(control.GetRoot(), fx, fy);
    // When the mouse is over nothing here and the manager is busy with another control's widget,
    // this control must not disturb that state.
    if (hit == nullptr
        && ((s_manager.mouse_widget != nullptr && !BelongsTo(s_manager.mouse_widget, control))
            || (s_manager.grabbed_widget != nullptr
                && !BelongsTo(s_manager.grabbed_widget, control))))
        return false;
    // Compared before the new position is stored. A repeated position can still cause enter and
    // leave events, but sends no OnMouseMove.
    const bool moved = fx != s_manager.mouse_x || fy != s_manager.mouse_y;
    s_manager.mouse_x = fx;
    s_manager.mouse_y = fy;
    // During a grab only the grabbed widget hears of the mouse entering and leaving. The widget
    // under the mouse is still recorded, so that the state is right when the grab ends.
    if (s_manager.grabbed_widget != nullptr) {
        QVValueRef grabbed = QVValueRetain(s_manager.grabbed_widget);
        if (hit != s_manager.mouse_widget) {
            if (hit != grabbed && s_manager.mouse_widget == grabbed)
                Leave(grabbed);
            else if (hit == grabbed && s_manager.mouse_widget != grabbed)
                Enter(grabbed);
            Replace(s_manager.mouse_widget, hit);
        }
        if (moved) Bubble(true, grabbed, "OnMouseMove");
        QVValueRelease(grabbed);
        return true;
    }
    if (hit != nullptr) {
        QVValueRef kept = QVValueRetain(hit);
        if (hit != s_manager.mouse_widget) {
            if (s_manager.mouse_widget != nullptr) {
                QVValueRef old = QVValueRetain(s_manager.mouse_widget);
                Leave(old);
                QVValueRelease(old);
            }
            // The old widget has been told by now, and the new one is stored before its
            // OnMouseEnter, so that handler sees itself as the widget under the mouse.
            Replace(s_manager.mouse_widget, kept);
            Enter(kept);
        }
        if (moved) Bubble(true, kept, "OnMouseMove");
        QVValueRelease(kept);
        return true;
    }
    if (s_manager.mouse_widget != nullptr) {
        QVValueRef old = QVValueRetain(s_manager.mouse_widget);
        Replace(s_manager.mouse_widget, nullptr);
        Leave(old);
        QVValueRelease(old);
    }
    return false;
}

bool QVWidgetEventsMouseDown(QVWidget& control, uint32_t button)
{
    ReadSettings();
    if (!BelongsTo(s_manager.mouse_widget, control)) return false;
    QVValueRef widget = QVValueRetain(s_manager.mouse_widget);
    const uint32_t mask = button < 32 ? 1u << button : 0;
    // A second press of a button that is already down is taken but does nothing.
    if ((s_manager.pressed & mask) != 0) {
        QVValueRelease(widget);
        return true;
    }
    // The first button down sets the grab and becomes the click button. Others pressed meanwhile
    // only add their bit and return before the click is counted or OnMouseDown sent.
    if (s_manager.pressed == 0) {
        Replace(s_manager.grabbed_widget, widget);
        s_manager.click_button = button;
    }
    s_manager.pressed |= mask;
    control.SetHeld();
    if (!control.IsLive() || button != s_manager.click_button) {
        QVValueRelease(widget);
        return control.IsLive();
    }
    const uint32_t now = EventTime();
    // Each press is measured against the one before it. With an interval of 250 and a delta of 4,
    // presses at 1000 and 1200, 3 apart, count 1 and 2; another at 1500 is 300 later and counts 1
    // again.
    if (s_manager.click_count != 0 && now - s_manager.click_time <= s_manager.interval
        && std::fabs(s_manager.mouse_x - s_manager.click_x) <= s_manager.delta
        && std::fabs(s_manager.mouse_y - s_manager.click_y) <= s_manager.delta)
        s_manager.click_count++;
    else
        s_manager.click_count = 1;
    s_manager.click_x = s_manager.mouse_x;
    s_manager.click_y = s_manager.mouse_y;
    s_manager.click_time = now;
    Bubble(false, widget, "OnMouseDown");
    QVValueRelease(widget);
    return true;
}

bool QVWidgetEventsMouseUp(QVWidget& control, uint32_t button, bool release)
{
    if (!BelongsTo(s_manager.grabbed_widget, control)) return false;
    QVValueRef widget = QVValueRetain(s_manager.grabbed_widget);
    // A release means the press was taken away: the widget gets OnMouseCancel, with no OnMouseUp
    // or OnClick.
    if (release) {
        Cancel(widget);
        QVValueRelease(widget);
        return true;
    }
    const uint32_t mask = button < 32 ? 1u << button : 0;
    if ((s_manager.pressed & mask) != 0) s_manager.pressed &= ~mask;
    bool answer = true;
    // Only the last button up ends the grab. With 1 and 3 held, the bits go from 10 to 8 without
    // an event, then to 0 with OnMouseUp and OnClick.
    if (s_manager.pressed == 0) {
        Replace(s_manager.grabbed_widget, nullptr);
        control.ClearHeld();
        if (control.IsLive()) {
            Bubble(false, widget, "OnMouseUp");
            Bubble(false, widget, "OnClick");
            // Cleared after both handlers, so that they can still ask which button was clicked.
            s_manager.click_button = 0;
        } else {
            answer = false;
        }
    }
    QVValueRelease(widget);
    return answer;
}

void QVWidgetEventsMouseLeave(QVWidget& control)
{
    // The grab is cancelled before the widget is left, so OnMouseCancel comes ahead of
    // OnMouseLeave.
    if (BelongsTo(s_manager.grabbed_widget, control)) {
        QVValueRef grabbed = QVValueRetain(s_manager.grabbed_widget);
        Cancel(grabbed);
        QVValueRelease(grabbed);
    }
    if (BelongsTo(s_manager.mouse_widget, control)) {
        QVValueRef old = QVValueRetain(s_manager.mouse_widget);
        Replace(s_manager.mouse_widget, nullptr);
        Leave(old);
        QVValueRelease(old);
    }
}

void QVWidgetEventsKeyDown(QVWidget& control, uint32_t key)
{
    if (!BelongsTo(s_manager.mouse_widget, control) || !control.IsLive()) return;
    double dx = 0;
    double dy = 0;
    // Four key codes each become one scroll step, sent as the two arguments of OnMouseScroll. The
    // code 0xff1c gives 0 and 1, for example. Other keys are ignored.
    switch (key) {
    case 0xff1c: dy = 1; break;
    case 0xff1d: dy = -1; break;
    case 0xff1e: dx = 1; break;
    case 0xff1f: dx = -1; break;
    default: return;
    }
    QVNumberRef numbers[2] = { nullptr, nullptr };
    if (!QVNumberCreateWithReal(dx, &numbers[0]) || !QVNumberCreateWithReal(dy, &numbers[1])) {
        QVValueRelease(numbers[0]);
        // The event is given up, and the error is taken away so that it doesn't stay pending.
        QVErrorRef error = nullptr;
        if (QVErrorCatch(&error)) QVValueRelease(error);
        return;
    }
    QVValueRef widget = QVValueRetain(s_manager.mouse_widget);
    QVValueRef arguments[2] = { numbers[0], numbers[1] };
    Bubble(false, widget, "OnMouseScroll", arguments, 2);
    QVValueRelease(widget);
    QVValueRelease(numbers[0]);
    QVValueRelease(numbers[1]);
}

void QVWidgetEventsClose(QVWidget& control)
{
    // Mouse and touch events are finished first, so their cancel and leave handlers run before the
    // root is closed.
    QVWidgetEventsMouseLeave(control);
    if (control.GetRoot() == nullptr) return;
    CancelTouches(control.GetRoot());
    QVWidgetClose(control.GetRoot());
}

void QVWidgetEventsForget(QVValueRef widget)
{
    if (s_manager.grabbed_widget != nullptr && InSubtree(s_manager.grabbed_widget, widget)) {
        QVValueRef grabbed = QVValueRetain(s_manager.grabbed_widget);
        Cancel(grabbed);
        QVValueRelease(grabbed);
    }
    // The widget is going away, so the slot is emptied without an OnMouseLeave. The test covers
    // its descendants too.
    if (s_manager.mouse_widget != nullptr && InSubtree(s_manager.mouse_widget, widget))
        Replace(s_manager.mouse_widget, nullptr);
    CancelTouches(widget);
}

void QVWidgetEventsGetMousePosition(float& r_x, float& r_y)
{
    r_x = s_manager.mouse_x;
    r_y = s_manager.mouse_y;
}

void QVWidgetEventsGetClickPosition(float& r_x, float& r_y)
{
    r_x = s_manager.click_x;
    r_y = s_manager.click_y;
}

uint32_t QVWidgetEventsGetClickButton()
{
    return s_manager.click_button;
}

uint32_t QVWidgetEventsGetClickCount()
{
    return s_manager.click_count;
}

QVValueRef QVWidgetEventsGetTarget()
{
    // A borrowed value, and a null pointer when no event is being sent. That differs from the null
    // value, which marks the widget that got the event first.
    return s_manager.target;
}

QVValueRef QVWidgetEventsSetTarget(QVValueRef target)
{
    // The caller gets the previous target and must set it again when done, as PostToOwner does.
    QVValueRef previous = s_manager.target;
    s_manager.target = target;
    return previous;
}

void QVWidgetEventsReset()
{
    // The three retained slots are released; the target is borrowed and so is left out. The fresh
    // manager also makes the settings be read again at the next mouse event.
    QVValueRelease(s_manager.mouse_widget);
    QVValueRelease(s_manager.grabbed_widget);
    QVValueRelease(s_manager.touch_widget);
    s_manager = Manager {};
}
