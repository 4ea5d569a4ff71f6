// Simulated input: clicks, drags and keystrokes sent to the default stack as
// its window's events would be, beeps, and the key focus.

#include "QVInterfaceInput.h"

#include "QVControl.h"
#include "QVErrorNumbers.h"
#include "QVStack.h"

#include "QVExecContext.h"

#include "QVGlobals.h"
#include "QVObject.h"
#include "QVObjectHandle.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVUnicodeTables.h"
#include "QVValue.h"

#include <math.h>

#include <new>

namespace {

constexpr double kClickPause = 0.2;
constexpr double kBeepPause = 0.5;
constexpr uint32_t kControlKeyBase = 0xFF00;
constexpr uint32_t kReturnKey = 0xFF0D;
constexpr uint32_t kWideCharacterBase = 0x1000000;
constexpr uint32_t kLineFeed = 10;
constexpr uint32_t kFirstPrintable = 32;
constexpr uint32_t kNativeDelete = 255;

bool s_dragging = false;

QVStack* DefaultStack()
{
    QVObject* object = g_defaultStack.GetObject();
    return object != nullptr && object->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(object)
        : nullptr;
}

// The button's bit of the mouse-button state: bit n - 1 for button n.
uint16_t ButtonBit(uint32_t button)
{
    return button == 0 ? 0 : static_cast<uint16_t>(1u << ((button - 1) & 15));
}

// The interface state a simulated action changes, saved when it begins and
// put back when it ends, however it ends.
struct SavedInput {
    SavedInput()
        : modifiers(g_modifierState)
        , buttons(g_mouseButtonState)
        , mouse_stack(g_mouseStack.GetObject())
        , mouse_point(g_mousePoint)
        , had_mouse_stack(g_mouseStack.GetObject() != nullptr)
    {
    }
    void RestoreKeys() const
    {
        g_modifierState = modifiers;
        g_mouseButtonState = buttons;
    }

    uint16_t modifiers;
    uint16_t buttons;
    QVObjectHandle mouse_stack;
    QVPoint mouse_point { 0, 0 };
    bool had_mouse_stack { false };
};

// The mouse and click locations as the screen keeps them (the screen's own
// setters are the runtime's).
void SetMouseLocation(QVStack* stack, const QVPoint& point)
{
    g_mouseStack.SetObject(stack);
    if (stack != nullptr) g_mousePoint = point;
}

void SetClickLocation(QVStack* stack, const QVPoint& point)
{
    g_clickStack.SetObject(stack);
    if (stack != nullptr) g_clickPoint = point;
}

void SetState(uint16_t modifiers, uint16_t buttons)
{
    g_modifierState = modifiers;
    g_mouseButtonState = buttons;
}

} // namespace

bool QVInterfaceIsDragging()
{
    return s_dragging;
}

void QVInterfaceBeep(QVExecContext& context, uint32_t count)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    for (uint32_t index = 0; index < count; index++) {
        screen->Beep();
        if (index + 1 == count) break;
        if (screen->Wait(kBeepPause, QVWaitDispatch::No, QVWaitEnd::AfterDuration))
            return context.Throw(kQVExecErrorUserAbort);
    }
}

void QVInterfaceClick(
    QVExecContext& context, uint32_t button, const QVPoint& point, uint16_t modifiers)
{
    QVScreen* screen = QVScreenGet();
    QVStack* stack = DefaultStack();
    if (screen == nullptr || stack == nullptr || !stack->IsOpen() || !stack->HasWindow())
        return context.Throw(kQVExecErrorClickNoWindow);
    QVObjectHandle held(stack);
    SavedInput saved;
    uint16_t bit = ButtonBit(button);

    // The mouse comes into the stack at the point and presses there; the
    // state is set again before each step, since a handler may change it.
    SetMouseLocation(stack, point);
    screen->SetSimulatingInput(true);
    SetState(modifiers, uint16_t(saved.buttons | bit));
    stack->MouseMove(point.x, point.y);
    if (held.IsValid()) {
        SetState(modifiers, uint16_t(g_mouseButtonState | bit));
        stack->MouseDown(button);
    }
    bool aborted = screen->Wait(kClickPause, QVWaitDispatch::No, QVWaitEnd::OnAnyEvent);
    if (held.IsValid()) {
        SetClickLocation(stack, point);
        SetState(modifiers, uint16_t(g_mouseButtonState & ~bit));
        stack->MouseUp(button, false);
    }
    saved.RestoreKeys();

    // The mouse goes back where it was, unless the stack it was in closed
    // meanwhile.
    auto* previous = static_cast<QVStack*>(saved.mouse_stack.GetObject());
    if (!saved.had_mouse_stack) {
        SetMouseLocation(nullptr, saved.mouse_point);
    } else if (previous != nullptr && previous->IsOpen()) {
        SetMouseLocation(previous, saved.mouse_point);
        previous->MouseMove(saved.mouse_point.x, saved.mouse_point.y);
    }
    screen->SetSimulatingInput(false);
    if (aborted) context.Throw(kQVExecErrorClickAborted);
}

void QVInterfaceDrag(QVExecContext& context, uint32_t button, const QVPoint& start,
    const QVPoint& end, uint16_t modifiers)
{
    QVScreen* screen = QVScreenGet();
    QVStack* stack = DefaultStack();
    if (screen == nullptr || stack == nullptr) return;
    QVObjectHandle held(stack);
    SavedInput saved;
    uint16_t bit = ButtonBit(button);
    SetState(modifiers, bit);
    SetMouseLocation(stack, start);
    screen->SetSimulatingInput(true);
    stack->MouseMove(start.x, start.y);
    if (held.IsValid()) stack->MouseDown(button);

    bool aborted = false;
    uint16_t speed = uint16_t(g_properties.drag_speed);
    if (speed == 0) {
        SetMouseLocation(stack, end);
        if (held.IsValid()) stack->MouseMove(end.x, end.y);
    } else {
        // The steps follow the clock: each puts the mouse where the line
        // from start to end has reached after the time taken so far.
        int32_t dx = int32_t(end.x) - start.x;
        int32_t dy = int32_t(end.y) - start.y;
        int32_t step_x = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
        int32_t step_y = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
        double duration = sqrt(double(dx) * dx + double(dy) * dy) / speed;
        double start_time = QVScreenGetCurrentTime();
        double time = start_time;
        s_dragging = true;
        QVPoint current = start;
        while ((current.x != end.x || current.y != end.y) && held.IsValid()) {
            double elapsed = time - start_time;
            QVPoint next = current;
            if (duration > 0.0) {
                next.x = int16_t(start.x + int32_t(elapsed * fabs(double(dx)) / duration) * step_x);
                next.y = int16_t(start.y + int32_t(elapsed * fabs(double(dy)) / duration) * step_y);
            }
            if (screen->Wait(
                    g_properties.sync_rate / 1000.0, QVWaitDispatch::No, QVWaitEnd::OnAnyEvent)) {
                aborted = true;
                break;
            }
            time = QVScreenGetCurrentTime();
            if (time >= start_time + duration) {
                next = end;
                time = start_time + duration;
            }
            if (!held.IsValid()) break;
            if (next.x != current.x || next.y != current.y) {
                current = next;
                SetMouseLocation(stack, current);
                stack->MouseMove(current.x, current.y);
            }
        }
        s_dragging = false;
    }
    if (held.IsValid()) stack->MouseUp(button, false);
    saved.RestoreKeys();
    SetMouseLocation(static_cast<QVStack*>(saved.mouse_stack.GetObject()), saved.mouse_point);
    screen->SetSimulatingInput(false);
    if (aborted) context.Throw(kQVExecErrorDragAborted);
}

uint32_t QVInterfaceKeyCodeOf(uint32_t codepoint)
{
    if (codepoint < kFirstPrintable || codepoint == kNativeDelete)
        return codepoint == kLineFeed ? kReturnKey : codepoint + kControlKeyBase;
    if (codepoint < 0x80 || (codepoint >= 0xA0 && codepoint <= 0xFE)) return codepoint;
    uint8_t native = 0;
    if (codepoint <= 0xFFFF && QVUnicodeMapCodepointToNative(QVCodepoint(codepoint), &native))
        return native;
    return codepoint + kWideCharacterBase;
}

void QVInterfaceType(QVExecContext& context, QVStringRef text, uint16_t modifiers)
{
    QVScreen* screen = QVScreenGet();
    QVStack* stack = DefaultStack();
    if (screen == nullptr || stack == nullptr) return;
    QVObjectHandle held(stack);
    uint16_t saved_modifiers = g_modifierState;
    g_modifierState = modifiers;
    screen->SetSimulatingInput(true);
    stack->FocusIn();

    double deadline = QVScreenGetCurrentTime();
    uint32_t length = QVStringGetLength(text);
    for (uint32_t index = 0; index < length && held.IsValid();) {
        uint32_t codepoint = QVStringGetCodepointAtIndex(text, index);
        uint32_t width = codepoint > 0xFFFF ? 2 : 1;
        uint32_t key = QVInterfaceKeyCodeOf(codepoint);
        QVStringRef character = nullptr;
        bool made = key >= kControlKeyBase && key < kControlKeyBase + 0x100
            ? QVStringCopy(kQVEmptyString, &character)
            : QVStringCopySubstring(text, QVRangeMake(index, width), &character);
        if (!made) {
            context.ThrowOutOfMemory();
            break;
        }
        stack->KeyDown(character, key);
        if (held.IsValid()) stack->KeyUp(character, key);
        QVValueRelease(character);
        index += width;

        deadline += g_properties.typing_rate / 1000.0;
        double remaining = deadline - QVScreenGetCurrentTime();
        if (remaining > 0.0
            && screen->Wait(remaining, QVWaitDispatch::No, QVWaitEnd::AfterDuration)) {
            context.Throw(kQVExecErrorTypeAborted);
            break;
        }
    }
    g_modifierState = saved_modifiers;
    screen->SetSimulatingInput(false);
}

void QVInterfaceFocusOn(QVExecContext& context, QVObject* object)
{
    QVControl* control = QVControlOf(object);
    if (control == nullptr || (control->GetFlags() & kQVObjectFlagTraversalOn) == 0)
        return context.Throw(kQVExecErrorFocusObject);
    QVObject* owner = control->GetStackObject();
    if (owner == nullptr || owner->GetType() != kQVObjectTypeStack) return;
    static_cast<QVStack*>(owner)->SetKeyFocusControl(control);
}

void QVInterfaceFocusNothing(QVExecContext&)
{
    // Headless there may be no focused stack yet: the default stack's card
    // then gives up the focus.
    QVObject* focused = g_focusObject.GetObject();
    if (focused == nullptr || focused->GetType() != kQVObjectTypeStack) focused = DefaultStack();
    if (focused != nullptr) static_cast<QVStack*>(focused)->SetKeyFocusControl(nullptr);
}

void QVInterfaceGrab(QVExecContext&, QVObject* control)
{
    if (QVControl* grabbed = QVControlOf(control)) grabbed->BeginGrab();
}

namespace {

double Seconds(double duration, uint32_t unit)
{
    if (unit == kQVMoveUnitMilliseconds) return duration / 1000.0;
    if (unit == kQVMoveUnitTicks) return duration / 60.0;
    return duration;
}

// Starts the move along the copied points and, when asked, waits for its
// end; the object may be deleted while it waits.
void StartMove(QVExecContext& context, QVObject* object, const QVPoint* points, uint32_t count,
    double duration, uint32_t unit, QVMoveWait wait, QVMoveMessages messages)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr || count < 2 || count > 0xFFFF) return;
    auto* copy = new (std::nothrow) QVPoint[count];
    if (copy == nullptr) return context.ThrowOutOfMemory();
    for (uint32_t index = 0; index < count; index++)
        copy[index] = points[index];
    double seconds = Seconds(duration, unit);
    bool dispatching = messages == QVMoveMessages::Dispatched;
    QVObjectHandle held(object);
    screen->AddMove(object, copy, uint16_t(count), seconds, !dispatching);
    if (wait == QVMoveWait::No) return;
    if (screen->Wait(seconds, dispatching ? QVWaitDispatch::Yes : QVWaitDispatch::No,
            QVWaitEnd::AfterDuration))
        return context.Throw(kQVExecErrorMoveAborted);
    if (held.IsValid()) screen->StopMove(object, true);
}

} // namespace

void QVInterfaceMoveObject(QVExecContext& context, QVObject* object, const QVPoint& start,
    const QVPoint& end, double duration, uint32_t unit, QVMoveWait wait, QVMoveMessages messages)
{
    const QVPoint points[] = { start, end };
    StartMove(context, object, points, 2, duration, unit, wait, messages);
}

void QVInterfaceMoveObjectAlong(QVExecContext& context, QVObject* object, const QVPoint* points,
    uint32_t count, bool relative, double duration, uint32_t unit, QVMoveWait wait,
    QVMoveMessages messages)
{
    if (count != 1)
        return StartMove(context, object, points, count, duration, unit, wait, messages);
    QVRectangle rect = object->GetRect();
    QVPoint centre { int16_t(rect.x + rect.width / 2), int16_t(rect.y + rect.height / 2) };
    QVPoint end = relative
        ? QVPoint { int16_t(centre.x + points[0].x), int16_t(centre.y + points[0].y) }
        : points[0];
    QVInterfaceMoveObject(context, object, centre, end, duration, unit, wait, messages);
}

void QVInterfaceStopMoving(QVExecContext&, QVObject* object)
{
    if (QVScreen* screen = QVScreenGet()) screen->StopMove(object, false);
}

bool QVInterfaceParsePointList(QVStringRef text, std::vector<QVPoint>& r_points)
{
    r_points.clear();
    std::vector<int32_t> numbers;
    uint32_t length = QVStringGetLength(text);
    uint32_t index = 0;
    while (index < length) {
        // One number, with optional spaces around it and an optional sign.
        while (index < length && QVStringGetCharAtIndex(text, index) == ' ')
            index++;
        bool negative = index < length && QVStringGetCharAtIndex(text, index) == '-';
        if (negative) index++;
        uint32_t digits = 0;
        int64_t value = 0;
        while (index < length) {
            QVChar unit = QVStringGetCharAtIndex(text, index);
            if (unit < '0' || unit > '9') break;
            value = value * 10 + (unit - '0');
            if (value > 0x7FFF) return false;
            index++;
            digits++;
        }
        if (digits == 0) return false;
        numbers.push_back(int32_t(negative ? -value : value));
        while (index < length && QVStringGetCharAtIndex(text, index) == ' ')
            index++;
        if (index == length) break;
        QVChar separator = QVStringGetCharAtIndex(text, index);
        if (separator != ',' && separator != '\n') return false;
        index++;
        if (index == length) return false;
    }
    if (numbers.empty() || numbers.size() % 2 != 0) return false;
    for (size_t at = 0; at < numbers.size(); at += 2)
        r_points.push_back(QVPoint { int16_t(numbers[at]), int16_t(numbers[at + 1]) });
    return true;
}
