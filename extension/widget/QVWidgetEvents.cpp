// The widget event manager: which widget is under the mouse and which holds
// the grab, where and how often the user clicked, and the bubbling of mouse
// events from a widget through its owners.

#include "QVWidgetObjects.h"

#include "QVWidget.h"

#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVScreen.h"

#include "QVError.h"
#include "QVNumber.h"
#include "QVValue.h"

#include <cfloat>
#include <cmath>

namespace {

struct Manager {
    float mouse_x = FLT_MIN;
    float mouse_y = FLT_MAX;
    float click_x = FLT_MIN;
    float click_y = FLT_MAX;
    uint32_t click_time = 0;
    uint32_t click_count = 0;
    uint32_t click_button = 0;
    uint32_t pressed = 0;
    QVValueRef mouse_widget = nullptr;
    QVValueRef grabbed_widget = nullptr;
    QVValueRef target = nullptr;
    // Read once, when the manager first works.
    bool settings_read = false;
    uint32_t interval = 250;
    float delta = 4;
};

Manager s_manager;

void ReadSettings()
{
    if (s_manager.settings_read) return;
    s_manager.settings_read = true;
    s_manager.interval = g_properties.double_click_interval;
    s_manager.delta = float(uint16_t(g_properties.double_click_delta));
}

void Replace(QVValueRef& slot, QVValueRef widget)
{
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
    return uint32_t(std::llround(QVScreenGetCurrentTime() * 1000.0));
}

// From the widget through its owners: each owner sees the child the event
// came through as the target, the widget itself the null value. Stops at a
// handler that does not pass it, unless every owner is to hear it.
bool Bubble(bool always, QVValueRef widget, const char* handler, QVValueRef* arguments = nullptr,
    uint32_t count = 0)
{
    QVValueRef saved = s_manager.target;
    bool failed_any = false;
    QVValueRef through = kQVNull;
    for (QVValueRef receiver = widget; receiver != nullptr;) {
        s_manager.target = through;
        bool failed = false;
        const bool passes = QVWidgetDispatchEvent(receiver, handler, arguments, count, failed);
        failed_any = failed_any || failed;
        if (!passes && !failed && !always) break;
        through = receiver;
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
    s_manager.click_button = 0;
    s_manager.pressed = 0;
    QVValueRef kept = QVValueRetain(widget);
    Replace(s_manager.grabbed_widget, nullptr);
    QVWidget* host = QVWidgetGetHost(kept);
    if (host != nullptr) host->ClearHeld();
    if (host != nullptr && host->IsLive()) Bubble(false, kept, "OnMouseCancel");
    QVValueRelease(kept);
}

bool InSubtree(QVValueRef widget, QVValueRef root)
{
    for (QVValueRef walk = widget; walk != nullptr; walk = QVWidgetGetOwner(walk))
        if (walk == root) return true;
    return false;
}

} // namespace

bool QVWidgetEventsMouseMove(QVWidget& control, int32_t x, int32_t y)
{
    ReadSettings();
    if (!control.IsLive() || control.GetRoot() == nullptr) return false;
    const float fx = float(int16_t(x));
    const float fy = float(int16_t(y));
    QVValueRef hit = QVWidgetHitTest(control.GetRoot(), fx, fy);
    if (hit == nullptr
        && ((s_manager.mouse_widget != nullptr && !BelongsTo(s_manager.mouse_widget, control))
            || (s_manager.grabbed_widget != nullptr
                && !BelongsTo(s_manager.grabbed_widget, control))))
        return false;
    const bool moved = fx != s_manager.mouse_x || fy != s_manager.mouse_y;
    s_manager.mouse_x = fx;
    s_manager.mouse_y = fy;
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
    if ((s_manager.pressed & mask) != 0) {
        QVValueRelease(widget);
        return true;
    }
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
    if (release) {
        Cancel(widget);
        QVValueRelease(widget);
        return true;
    }
    const uint32_t mask = button < 32 ? 1u << button : 0;
    if ((s_manager.pressed & mask) != 0) s_manager.pressed &= ~mask;
    bool answer = true;
    if (s_manager.pressed == 0) {
        Replace(s_manager.grabbed_widget, nullptr);
        control.ClearHeld();
        if (control.IsLive()) {
            Bubble(false, widget, "OnMouseUp");
            Bubble(false, widget, "OnClick");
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
    QVWidgetEventsMouseLeave(control);
    if (control.GetRoot() != nullptr) QVWidgetClose(control.GetRoot());
}

void QVWidgetEventsForget(QVValueRef widget)
{
    if (s_manager.grabbed_widget != nullptr && InSubtree(s_manager.grabbed_widget, widget)) {
        QVValueRef grabbed = QVValueRetain(s_manager.grabbed_widget);
        Cancel(grabbed);
        QVValueRelease(grabbed);
    }
    if (s_manager.mouse_widget != nullptr && InSubtree(s_manager.mouse_widget, widget))
        Replace(s_manager.mouse_widget, nullptr);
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
    return s_manager.target;
}

QVValueRef QVWidgetEventsSetTarget(QVValueRef target)
{
    QVValueRef previous = s_manager.target;
    s_manager.target = target;
    return previous;
}

void QVWidgetEventsReset()
{
    QVValueRelease(s_manager.mouse_widget);
    QVValueRelease(s_manager.grabbed_widget);
    s_manager = Manager {};
}
