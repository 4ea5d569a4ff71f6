// The widget module's functions (what widget code calls to learn about
// itself, its input, its children and timers), the services the widget
// control asks of this layer, and the filling of the built-in foreign
// table's widget entries.

#include "QVWidgetModule.h"

#include "QVWidgetObjects.h"
#include "QVWidgetPopup.h"

#include "QVCanvasInternal.h"
#include "QVEngineModule.h"
#include "QVExtensionValues.h"
#include "QVExtensionRegistry.h"
#include "QVModulesTable.h"
#include "QVWidget.h"

#include "QVExecContext.h"
#include "QVFont.h"
#include "QVInputEvents.h"
#include "QVNativeLayer.h"
#include "QVObjectDrawing.h"
#include "QVParameter.h"
#include "QVPropertyIds.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVStackWindow.h"

#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"

#include <cstring>
#include <vector>

namespace {

bool ThrowNoCurrentWidget()
{
    // CheckOwner returns this result as its own, so it has to be false.
    return QVErrorCreateAndThrow(QVWidgetNoCurrentWidgetErrorType(), nullptr);
}

// The current widget, or null with NoCurrentWidgetError pending.
QVValueRef Current()
{
    QVValueRef widget = QVWidgetGetCurrent();
    if (widget == nullptr) ThrowNoCurrentWidget();
    return widget;
}

// A widget argument may be read by its owner or while it has none.
bool CheckOwner(QVValueRef widget)
{
    // The type is checked before anything is asked of the value as a widget, since module code can
    // pass other values here.
    if (widget == nullptr || QVValueGetTypeInfo(widget) != QVWidgetGetType())
        return ThrowNoCurrentWidget();
    QVValueRef owner = QVWidgetGetOwner(widget);
    // Only direct children qualify. If R owns C and C owns G, code running in R can reach C but
    // not G.
    if (owner != nullptr && owner != QVWidgetGetCurrent()) return ThrowNoCurrentWidget();
    return true;
}

// The current widget's frame; false with NoCurrentWidgetError pending.
bool CurrentFrame(float r_frame[4])
{
    QVValueRef widget = Current();
    if (widget == nullptr) return false;
    QVWidgetGetFrame(widget, r_frame);
    return true;
}

// A widget argument's frame, once the owner check passes.
bool FrameOf(QVValueRef widget, float r_frame[4])
{
    if (!CheckOwner(widget)) return false;
    QVWidgetGetFrame(widget, r_frame);
    return true;
}

void MakeNumber(double value, QVNumberRef* r_number)
{
    QVNumberCreateWithReal(value, r_number);
}

void MakePoint(QVValueRef widget, float x, float y, QVCanvasPointRef* r_point)
{
    // The coordinates are this function's own copies and are turned in place from the card's
    // system into the widget's.
    QVWidgetMapFromCard(widget, x, y);
    QVCanvasPointCreateWithQVGPoint(QVGPoint { x, y }, r_point);
}

void DropError()
{
    // Used where a call into module code has nobody to report to, so that the error doesn't stay
    // pending for unrelated code.
    QVErrorRef error = nullptr;
    if (QVErrorCatch(&error)) QVValueRelease(error);
}

} // namespace

// ---- functions on the current widget -----------------------------------------

void QVWidgetExecRedrawAll()
{
    // With no current widget the error from Current stays pending and nothing else happens. The
    // other functions of this section follow the same pattern and leave their results unset.
    if (QVValueRef widget = Current()) QVWidgetRedraw(widget);
}

void QVWidgetExecScheduleTimerIn(double seconds)
{
    if (QVValueRef widget = Current()) QVWidgetScheduleTimer(widget, seconds);
}

void QVWidgetExecCancelTimer()
{
    if (QVValueRef widget = Current()) QVWidgetCancelTimer(widget);
}

void QVWidgetEvalInEditMode(bool* r_edit)
{
    *r_edit = QVCurrentTool() != QVTool::Browse;
}

// Tells whoever watches the host's custom properties that they changed.
void QVWidgetExecTriggerAll()
{
    QVValueRef widget = Current();
    if (widget == nullptr) return;
    // A child that isn't placed has no owner, so the walk ends in null and nothing is marked,
    // without an error.
    while (!QVWidgetIsRoot(widget)) {
        widget = QVWidgetGetOwner(widget);
        if (widget == nullptr) return;
    }
    if (QVWidget* host = QVWidgetGetHost(widget)) host->MarkStackEdited(kQVPropertyCustom);
}

void QVWidgetGetMyScriptObject(QVValueRef* r_object)
{
    QVValueRef widget = Current();
    if (widget == nullptr) return;
    // Only a root stands for the control itself. A child gets the error even though it lies inside
    // a host.
    QVWidget* host = QVWidgetIsRoot(widget) ? QVWidgetGetHost(widget) : nullptr;
    if (host == nullptr) {
        ThrowNoCurrentWidget();
        return;
    }
    QVEngineScriptObjectCreate(host, 0, r_object);
}

void QVWidgetGetMyPixelScale(double* r_scale)
{
    QVValueRef widget = Current();
    if (widget == nullptr) return;
    // Children are allowed here, as the scale belongs to the stack they are shown in. Without a
    // stack the scale is 1.
    QVWidget* host = QVWidgetGetHost(widget);
    if (host == nullptr) {
        ThrowNoCurrentWidget();
        return;
    }
    auto* stack = static_cast<QVStack*>(host->GetStackObject());
    *r_scale = stack != nullptr ? double(stack->GetDeviceScale()) : 1.0;
}

void QVWidgetGetMyName(QVStringRef* r_name)
{
    QVValueRef widget = Current();
    if (widget == nullptr) return;
    // This is the host control's name, so a child reports the name of the control it lies in.
    QVWidget* host = QVWidgetGetHost(widget);
    if (host == nullptr) {
        ThrowNoCurrentWidget();
        return;
    }
    *r_name = static_cast<QVStringRef>(QVValueRetain(QVNameGetString(host->GetName())));
}

void QVWidgetGetMyRectangle(QVCanvasRectangleRef* r_rect)
{
    float frame[4];
    if (!CurrentFrame(frame)) return;
    // This is the frame as stored, with its position in the owner. For a frame of 10, 20, 100, 50
    // this gives those four numbers, while the bounds give 0, 0, 100, 50.
    QVCanvasRectangleCreateWithQVGRectangle(
        QVGRectangle { frame[0], frame[1], frame[2], frame[3] }, r_rect);
}

void QVWidgetGetMyBounds(QVCanvasRectangleRef* r_rect)
{
    float frame[4];
    if (!CurrentFrame(frame)) return;
    // The bounds are in the widget's own coordinates, so they start at 0, 0 and only the size
    // comes from the frame.
    QVCanvasRectangleCreateWithQVGRectangle(QVGRectangle { 0, 0, frame[2], frame[3] }, r_rect);
}

void QVWidgetGetMyWidth(QVNumberRef* r_width)
{
    float frame[4];
    if (!CurrentFrame(frame)) return;
    MakeNumber(frame[2], r_width);
}

void QVWidgetGetMyHeight(QVNumberRef* r_height)
{
    float frame[4];
    if (!CurrentFrame(frame)) return;
    MakeNumber(frame[3], r_height);
}

void QVWidgetGetMyFont(QVCanvasFontRef* r_font)
{
    QVValueRef widget = Current();
    if (widget == nullptr) return;
    // A child widget has no font of its own.
    QVWidget* host = QVWidgetIsRoot(widget) ? QVWidgetGetHost(widget) : nullptr;
    QVFont* font = host != nullptr ? host->CopyFont() : nullptr;
    // Without a font the result stays unset and no error is raised.
    if (font == nullptr) return;
    QVCanvasFontCreateWithQVFont(font, r_font);
    // CopyFont gave this function a reference of its own, which ends here once the canvas font has
    // been made.
    QVFontRelease(font);
}

void QVWidgetGetMyPaint(uint32_t index, QVValueRef* r_paint)
{
    QVValueRef widget = Current();
    if (widget == nullptr) return;
    QVWidget* host = QVWidgetGetHost(widget);
    if (host == nullptr) {
        ThrowNoCurrentWidget();
        return;
    }
    // Colour channels run from 0 to 65535 and are scaled to the canvas's 0 to 1, so 65535 becomes
    // 1. The alpha is always 1.
    QVColor color {};
    QVPattern* pattern = nullptr;
    int16_t x = 0, y = 0;
    QVCanvasColorRef canvas_color = nullptr;
    bool made;
    // The control's colour for the index, inherited from its owners; a
    // pattern paints in the canvas's default colour.
    if (QVObjectGetEffectiveColor(*host, index, false, false, color, pattern, x, y, *host, false))
        made = QVCanvasColorCreateWithRGBA(
            float(color.red / 65535.0), float(color.green / 65535.0), float(color.blue / 65535.0), 1,
            &canvas_color);
    else
        made = (canvas_color = QVValueRetain(QVCanvasDefaultColor())) != nullptr;
    if (made) QVCanvasSolidPaintCreateWithColor(canvas_color, r_paint);
    // The default colour is retained above so that this one release is right for both branches.
    QVValueRelease(canvas_color);
}

void QVWidgetGetMyEnabled(bool* r_enabled)
{
    if (QVValueRef widget = Current()) *r_enabled = !QVWidgetGetDisabled(widget);
}

void QVWidgetGetMyDisabled(bool* r_disabled)
{
    if (QVValueRef widget = Current()) *r_disabled = QVWidgetGetDisabled(widget);
}

namespace {

// A point of the current widget: the engine's point now (card
// coordinates), or the one the widget's event gave.
void EventPoint(bool current, const QVPoint& now, void (*of_event)(float&, float&),
    QVCanvasPointRef* r_point)
{
    QVValueRef widget = Current();
    if (widget == nullptr) return;
    // The engine's point is the starting value. For the event's point, the function passed in
    // overwrites both coordinates.
    float x = float(now.x), y = float(now.y);
    if (!current) of_event(x, y);
    MakePoint(widget, x, y, r_point);
}

} // namespace

void QVWidgetGetMousePosition(bool current, QVCanvasPointRef* r_point)
{
    // With current set, the point is where the engine has the mouse now. Otherwise it is the place
    // of the last mouse move the event manager took, which can be older.
    EventPoint(current, g_mousePoint, QVWidgetEventsGetMousePosition, r_point);
}

void QVWidgetGetClickPosition(bool current, QVCanvasPointRef* r_point)
{
    EventPoint(current, g_clickPoint, QVWidgetEventsGetClickPosition, r_point);
}

void QVWidgetGetClickButton(bool current, QVNumberRef* r_button)
{
    if (Current() == nullptr) return;
    // Only the button recorded by the event manager can be given. It is 0 once the click has been
    // dealt with or cancelled.
    if (current) {
        QVErrorThrowGeneric(QVSTR("'the current click button' is not implemented yet"));
        return;
    }
    MakeNumber(QVWidgetEventsGetClickButton(), r_button);
}

void QVWidgetGetClickCount(bool current, QVNumberRef* r_count)
{
    if (Current() == nullptr) return;
    // The count stays readable after the click has ended, because only the next press changes it.
    if (current) {
        QVErrorThrowGeneric(QVSTR("'the current click count' is not implemented yet"));
        return;
    }
    MakeNumber(QVWidgetEventsGetClickCount(), r_count);
}

void QVWidgetGetTouchId(QVNumberRef* r_id)
{
    if (Current() == nullptr) return;
    int32_t number = 0;
    // Outside a touch handler there is no number; the result stays unset and no error is raised.
    if (QVWidgetEventsGetTouchNumber(number)) MakeNumber(number, r_id);
}

void QVWidgetGetTouchPosition(QVCanvasPointRef* r_point)
{
    QVValueRef widget = Current();
    if (widget == nullptr) return;
    int32_t number = 0;
    float x = 0, y = 0;
    // The current touch is found first and its number then gives the position. If either step
    // fails, the result stays unset.
    if (QVWidgetEventsGetTouchNumber(number) && QVWidgetEventsGetTouchPosition(number, x, y))
        MakePoint(widget, x, y, r_point);
}

void QVWidgetGetNumberOfTouches(QVNumberRef* r_count)
{
    if (Current() != nullptr) MakeNumber(QVWidgetEventsGetTouchCount(), r_count);
}

void QVWidgetGetPositionOfTouch(uint32_t number, QVCanvasPointRef* r_point)
{
    QVValueRef widget = Current();
    // Touch numbers are signed 32-bit, so a larger value can't name one. It is dropped before the
    // cast could turn it negative.
    if (widget == nullptr || number > uint32_t(INT32_MAX)) return;
    float x = 0, y = 0;
    if (QVWidgetEventsGetTouchPosition(int32_t(number), x, y)) MakePoint(widget, x, y, r_point);
}

void QVWidgetGetTouchIDs(QVProperListRef* r_ids)
{
    if (Current() == nullptr) return;
    std::vector<int32_t> numbers;
    QVWidgetEventsGetTouchNumbers(numbers);
    // With no finger down the result is left unset; no empty list is made.
    if (numbers.empty()) return;
    QVProperListRef list = nullptr;
    if (!QVProperListCreateMutable(&list)) return;
    for (int32_t number : numbers) {
        QVNumberRef value = nullptr;
        const bool pushed = QVNumberCreateWithInteger(number, &value)
            && QVProperListPushElementOntoBack(list, value);
        // The reference made in this turn is released whether or not the push worked.
        QVValueRelease(value);
        if (!pushed) {
            QVValueRelease(list);
            return;
        }
    }
    // The list is built in a changeable form, and this call ends our hold on it while handing over
    // the result.
    QVProperListCopyAndRelease(list, r_ids);
}

void QVWidgetEvalIsPointWithinRect(QVCanvasPointRef point, QVCanvasRectangleRef rect, bool* r_in)
{
    // The left and top edges are inside, the right and bottom ones outside, so rectangles side by
    // side never share a point. For 0, 0, 10, 10 the point 0, 0 is in and 10, 5 is out.
    const QVGPoint p = QVCanvasPointGetQVGPoint(point);
    const QVGRectangle r = QVCanvasRectangleGetQVGRectangle(rect);
    *r_in = r.x <= p.x && p.x < r.x + r.width && r.y <= p.y
        && p.y < r.y + r.height;
}

void QVWidgetEvalIsPointNotWithinRect(QVCanvasPointRef point, QVCanvasRectangleRef rect, bool* r_out)
{
    bool in = false;
    QVWidgetEvalIsPointWithinRect(point, rect, &in);
    *r_out = !in;
}

QVTypeInfoRef QVWidgetTypeInfo()
{
    return QVWidgetGetType();
}

void QVWidgetEvalTheTarget(QVValueRef* r_target)
{
    if (Current() == nullptr) return;
    // No event under way and being the first receiver look the same to module code: both give the
    // null value.
    QVValueRef target = QVWidgetEventsGetTarget();
    *r_target = QVValueRetain(target != nullptr ? target : kQVNull);
}

void QVWidgetEvalMyChildren(QVProperListRef* r_children)
{
    if (QVValueRef widget = Current()) QVWidgetCopyChildren(widget, r_children);
}

void QVWidgetEvalANewWidget(QVStringRef kind, QVValueRef* r_widget)
{
    // The name is needed only for the call and is released whether or not a widget was made.
    QVNameRef name = nullptr;
    if (!QVNameCreate(kind, &name)) return;
    QVWidgetCreateChild(name, r_widget);
    QVValueRelease(name);
}

void QVWidgetExecPlaceWidget(QVValueRef child)
{
    // Without a relative widget the last argument chooses the end of the stacking order: false is
    // the top, true the bottom.
    if (QVValueRef widget = Current())
        if (CheckOwner(child)) QVWidgetPlace(widget, child, nullptr, false);
}

void QVWidgetExecPlaceWidgetAt(QVValueRef child, bool at_bottom)
{
    if (QVValueRef widget = Current())
        if (CheckOwner(child)) QVWidgetPlace(widget, child, nullptr, at_bottom);
}

void QVWidgetExecPlaceWidgetRelative(QVValueRef child, bool below, QVValueRef relative)
{
    // With a relative widget the same last argument means directly below it instead of above.
    if (QVValueRef widget = Current())
        if (CheckOwner(child)) QVWidgetPlace(widget, child, relative, below);
}

void QVWidgetExecUnplaceWidget(QVValueRef child)
{
    if (QVValueRef widget = Current())
        if (CheckOwner(child)) QVWidgetUnplace(widget, child);
}

// ---- functions on a widget argument -------------------------------------------

void QVWidgetGetPropertyOfWidget(QVStringRef property, QVValueRef widget, QVValueRef* r_value)
{
    // The owner check comes before the name is made, so a refused call has nothing to release. The
    // property and annotation functions below keep to the same order.
    if (!CheckOwner(widget)) return;
    QVNameRef name = nullptr;
    if (!QVNameCreate(property, &name)) return;
    QVWidgetGetProperty(widget, name, r_value);
    QVValueRelease(name);
}

void QVWidgetSetPropertyOfWidget(QVValueRef value, QVStringRef property, QVValueRef widget)
{
    if (!CheckOwner(widget)) return;
    QVNameRef name = nullptr;
    if (!QVNameCreate(property, &name)) return;
    QVWidgetSetProperty(widget, name, value);
    QVValueRelease(name);
}

void QVWidgetGetRectangleOfWidget(QVValueRef widget, QVCanvasRectangleRef* r_rect)
{
    float frame[4];
    if (!FrameOf(widget, frame)) return;
    QVCanvasRectangleCreateWithQVGRectangle(
        QVGRectangle { frame[0], frame[1], frame[2], frame[3] }, r_rect);
}

void QVWidgetSetRectangleOfWidget(QVCanvasRectangleRef rect, QVValueRef widget)
{
    if (!CheckOwner(widget)) return;
    const QVGRectangle r = QVCanvasRectangleGetQVGRectangle(rect);
    // A frame is always x, y, width, height, in the owner's coordinates.
    const float frame[4] = { r.x, r.y, r.width, r.height };
    QVWidgetSetFrame(widget, frame);
}

void QVWidgetGetWidthOfWidget(QVValueRef widget, QVNumberRef* r_width)
{
    float frame[4];
    if (!FrameOf(widget, frame)) return;
    MakeNumber(frame[2], r_width);
}

void QVWidgetGetHeightOfWidget(QVValueRef widget, QVNumberRef* r_height)
{
    float frame[4];
    if (!FrameOf(widget, frame)) return;
    MakeNumber(frame[3], r_height);
}

// A new width or height keeps the frame's centre.
void QVWidgetSetWidthOfWidget(QVNumberRef width, QVValueRef widget)
{
    float frame[4];
    if (!FrameOf(widget, frame)) return;
    const float wide = float(QVNumberFetchAsReal(width));
    // The new left edge needs the old width, so it is worked out before the width is replaced. A
    // frame with left 10 and width 100 set to width 60 gets left 10 + 50 - 30 = 30, and its centre
    // stays at 60.
    frame[0] = frame[0] + frame[2] / 2 - wide / 2;
    frame[2] = wide;
    QVWidgetSetFrame(widget, frame);
}

void QVWidgetSetHeightOfWidget(QVNumberRef height, QVValueRef widget)
{
    float frame[4];
    if (!FrameOf(widget, frame)) return;
    const float high = float(QVNumberFetchAsReal(height));
    // As with the width, the top is moved first. A top of 20 and height of 50 set to height 30
    // gives 20 + 25 - 15 = 30, with the centre still at 45.
    frame[1] = frame[1] + frame[3] / 2 - high / 2;
    frame[3] = high;
    QVWidgetSetFrame(widget, frame);
}

void QVWidgetGetLocationOfWidget(QVValueRef widget, QVCanvasPointRef* r_point)
{
    // The location is the frame's centre, not its corner: 10, 20, 100, 50 gives the point 60, 45.
    float frame[4];
    if (!FrameOf(widget, frame)) return;
    QVCanvasPointCreateWithQVGPoint(
        QVGPoint { frame[0] + frame[2] / 2, frame[1] + frame[3] / 2 }, r_point);
}

void QVWidgetSetLocationOfWidget(QVCanvasPointRef point, QVValueRef widget)
{
    float frame[4];
    if (!FrameOf(widget, frame)) return;
    const QVGPoint centre = QVCanvasPointGetQVGPoint(point);
    // Half the size is taken off the centre to find the corner. With a size of 100 by 50, the
    // point 60, 45 puts the corner at 10, 20; the size doesn't change.
    frame[0] = centre.x - frame[2] / 2;
    frame[1] = centre.y - frame[3] / 2;
    QVWidgetSetFrame(widget, frame);
}

void QVWidgetGetEnabledOfWidget(QVValueRef widget, bool* r_enabled)
{
    if (CheckOwner(widget)) *r_enabled = !QVWidgetGetDisabled(widget);
}

void QVWidgetSetEnabledOfWidget(bool enabled, QVValueRef widget)
{
    // There is a single stored state, disabled; enabled is read and written as its opposite.
    if (CheckOwner(widget)) QVWidgetSetDisabled(widget, !enabled);
}

void QVWidgetGetDisabledOfWidget(QVValueRef widget, bool* r_disabled)
{
    if (CheckOwner(widget)) *r_disabled = QVWidgetGetDisabled(widget);
}

void QVWidgetSetDisabledOfWidget(bool disabled, QVValueRef widget)
{
    if (CheckOwner(widget)) QVWidgetSetDisabled(widget, disabled);
}

void QVWidgetGetAnnotationOfWidget(QVStringRef name, QVValueRef widget, QVValueRef* r_value)
{
    if (!CheckOwner(widget)) return;
    // The name is turned into a key for this call only and released after it, whether or not the
    // annotation was found.
    QVNameRef key = nullptr;
    if (!QVNameCreate(name, &key)) return;
    QVWidgetGetAnnotation(widget, key, r_value);
    QVValueRelease(key);
}

void QVWidgetSetAnnotationOfWidget(QVValueRef value, QVStringRef name, QVValueRef widget)
{
    if (!CheckOwner(widget)) return;
    QVNameRef key = nullptr;
    if (!QVNameCreate(name, &key)) return;
    QVWidgetSetAnnotation(widget, key, value);
    QVValueRelease(key);
}

// ---- the control's services ---------------------------------------------------

// ---- native layers ------------------------------------------------------------

namespace {

// The host of a widget its caller may reach (see CheckOwner), or null with
// the error raised.
QVWidget* ReachableHost(QVValueRef widget)
{
    if (!CheckOwner(widget)) return nullptr;
    QVWidget* host = QVWidgetGetHost(widget);
    // An error is raised on every path that gives null, so callers need not add one.
    if (host == nullptr) ThrowNoCurrentWidget();
    return host;
}

// The current widget when it is its host's own (a placed child has none of
// its own), or null with NoCurrentWidgetError raised.
QVValueRef CurrentOwnWidget()
{
    QVValueRef widget = Current();
    // Having an owner is what marks a placed child here.
    if (widget != nullptr && QVWidgetGetOwner(widget) != nullptr) {
        ThrowNoCurrentWidget();
        return nullptr;
    }
    return widget;
}

} // namespace

bool QVWidgetGetNativeLayerOfWidget(QVValueRef widget, void** r_view)
{
    QVWidget* host = ReachableHost(widget);
    QVNativeLayer* layer = host != nullptr ? host->GetNativeLayer() : nullptr;
    void* view = nullptr;
    // False has two meanings: with an error pending the widget couldn't be reached, without one
    // there is simply no layer or view. The result is written only on success.
    if (layer == nullptr || !layer->GetNativeView(view)) return false;
    *r_view = view;
    return true;
}

bool QVWidgetSetNativeLayerOfWidget(void* view, QVValueRef widget)
{
    QVWidget* host = ReachableHost(widget);
    // The host does the work; an unreachable widget gives false with the error already raised.
    return host != nullptr && host->SetNativeLayerOverView(view);
}

bool QVWidgetGetStackNativeViewOfWidget(QVValueRef widget, void** r_view)
{
    QVWidget* host = ReachableHost(widget);
    QVStack* stack = host != nullptr ? QVStackOf(*host) : nullptr;
    const QVStackWindowRecord* window = stack != nullptr ? stack->GetWindow() : nullptr;
    // A stack without a window, or with one that has no native handle yet, gives false without an
    // error.
    if (window == nullptr || window->native == 0) return false;
    *r_view = reinterpret_cast<void*>(window->native);
    return true;
}

bool QVWidgetGetStackNativeDisplayOfWidget(QVValueRef widget, void**)
{
    // Windows have no display connection to hand out.
    ReachableHost(widget);
    return false;
}

bool QVWidgetGetNativeLayerCanRenderToContext(QVValueRef widget, bool* r_can)
{
    QVWidget* host = ReachableHost(widget);
    QVNativeLayer* layer = host != nullptr ? host->GetNativeLayer() : nullptr;
    // Without a native layer there is no setting to read, so the result is left alone.
    if (layer == nullptr) return false;
    *r_can = layer->GetCanRenderToContext();
    return true;
}

bool QVWidgetSetNativeLayerCanRenderToContext(bool can, QVValueRef widget)
{
    QVWidget* host = ReachableHost(widget);
    QVNativeLayer* layer = host != nullptr ? host->GetNativeLayer() : nullptr;
    // The setting lives in the layer itself, so it can't be made before the host has one.
    if (layer == nullptr) return false;
    layer->SetCanRenderToContext(can);
    return true;
}

bool QVWidgetGetMyNativeLayer(void** r_view)
{
    QVValueRef widget = CurrentOwnWidget();
    // The checks of the shared function run again here and pass, because the current widget has no
    // owner at this point. The other functions on the current widget work the same way.
    return widget != nullptr && QVWidgetGetNativeLayerOfWidget(widget, r_view);
}

bool QVWidgetSetMyNativeLayer(void* view)
{
    QVValueRef widget = CurrentOwnWidget();
    return widget != nullptr && QVWidgetSetNativeLayerOfWidget(view, widget);
}

bool QVWidgetGetMyStackNativeView(void** r_view)
{
    QVValueRef widget = CurrentOwnWidget();
    return widget != nullptr && QVWidgetGetStackNativeViewOfWidget(widget, r_view);
}

bool QVWidgetGetMyStackNativeDisplay(void** r_display)
{
    QVValueRef widget = CurrentOwnWidget();
    return widget != nullptr && QVWidgetGetStackNativeDisplayOfWidget(widget, r_display);
}

bool QVWidgetGetMyNativeLayerCanRenderToContext(bool* r_can)
{
    QVValueRef widget = CurrentOwnWidget();
    return widget != nullptr && QVWidgetGetNativeLayerCanRenderToContext(widget, r_can);
}

bool QVWidgetSetMyNativeLayerCanRenderToContext(bool can)
{
    QVValueRef widget = CurrentOwnWidget();
    return widget != nullptr && QVWidgetSetNativeLayerCanRenderToContext(can, widget);
}

namespace {

bool CreateRoot(QVWidget& control, QVNameRef kind, QVValueRef state, QVValueRef* r_root)
{
    QVValueRef root = nullptr;
    if (!QVWidgetCreateRoot(control, kind, &root)) return false;
    // A null state means there is nothing to restore, and OnLoad isn't called at all.
    if (state != nullptr) {
        QVValueRef argument = state;
        if (!QVWidgetCallHandlerWithoutContext(root, "OnLoad", &argument, 1, nullptr)) {
            // A widget that can't load its state is thrown away whole. The caller's result stays
            // unset.
            QVValueRelease(root);
            return false;
        }
    }
    *r_root = root;
    return true;
}

void SaveState(QVWidget& control, QVValueRef* r_state)
{
    QVValueRef root = control.GetRoot();
    // The handler writes the state into this argument. It starts as the null value, which is what
    // is saved if the handler leaves it alone.
    QVValueRef argument = QVValueRetain(kQVNull);
    if (root == nullptr
        || !QVWidgetCallHandlerWithoutContext(root, "OnSave", &argument, 1, nullptr)) {
        // Without a root, or when OnSave fails, the null value is saved instead. The caller
        // receives one reference on every path.
        QVValueRelease(argument);
        *r_state = QVValueRetain(kQVNull);
        return;
    }
    *r_state = argument;
}

void Paint(QVWidget& control, QVGContext* context)
{
    QVWidgetPaint(control.GetRoot(), context);
}

bool MouseDown(QVWidget& control, uint32_t button)
{
    return QVWidgetEventsMouseDown(control, button);
}

bool MouseUp(QVWidget& control, uint32_t button, bool release)
{
    return QVWidgetEventsMouseUp(control, button, release);
}

void Timer(QVWidget& control, QVParameter* parameters)
{
    if (parameters == nullptr) return;
    // The timer message carries the widget as a script value, so reading it needs a context built
    // on the control.
    QVExecContext context(&control, nullptr, nullptr);
    QVExecValue value = QVExecValueMakeNone();
    if (!parameters->GetExecValue(context, value)) return;
    // The value has passed through the script layer, so its kind is checked. The host test drops a
    // timer whose widget now belongs to another control.
    if (QVExecValueTypeIsValueRef(value.type) && value.valueRef != nullptr
        && QVValueGetTypeInfo(value.valueRef) == QVWidgetGetType()
        && QVWidgetGetHost(value.valueRef) == &control)
        QVWidgetTimerFired(value.valueRef);
    QVExecValueRelease(value);
}

void Open(QVWidget& control)
{
    QVWidgetOpen(control.GetRoot());
    // The root is told of the tool only when it isn't Browse, and only after it has been opened.
    if (QVCurrentTool() != QVTool::Browse)
        QVWidgetToolChanged(control.GetRoot(), uint32_t(QVCurrentTool()));
}

void Close(QVWidget& control)
{
    // Closing goes through the event manager, which lets go of the mouse and the touches before it
    // closes the root.
    QVWidgetEventsClose(control);
}

void ToolChanged(QVWidget& control, uint32_t tool)
{
    QVWidgetToolChanged(control.GetRoot(), tool);
}

void Notify(QVWidget& control, const char* handler)
{
    QVWidgetCallHandler(control.GetRoot(), handler, nullptr, 0, nullptr);
}

void VisibilityChanged(QVWidget& control, bool visible)
{
    // Touches are cancelled first, so OnTouchCancel arrives before OnVisibilityChanged.
    if (!visible) QVWidgetEventsCancelTouches(control.GetRoot());
    QVValueRef argument = QVValueRetain(visible ? kQVTrue : kQVFalse);
    QVWidgetCallHandler(control.GetRoot(), "OnVisibilityChanged", &argument, 1, nullptr);
    QVValueRelease(argument);
}

bool GetProperty(QVWidget& control, QVExecContext& context, QVNameRef property,
    QVExecValue& r_value, bool& r_ok)
{
    // A false answer means the widget has no such property and r_ok is untouched. Once the answer
    // is true the request has been dealt with, and r_ok alone tells whether it worked.
    if (!QVWidgetHasProperty(control.GetRoot(), property, nullptr)) return false;
    QVValueRef value = nullptr;
    // The value is changed in place into one a script can use. If the read fails, the conversion
    // is skipped.
    r_ok = QVWidgetGetProperty(control.GetRoot(), property, &value)
        && QVExtensionValueToScript(context, value);
    if (!r_ok) {
        QVValueRelease(value);
        QVExtensionThrowPendingError(context);
        return true;
    }
    // The reference moves into the script value, which is why value is released only on the
    // failing path.
    r_value = QVExecValueFromValue(value);
    return true;
}

bool SetProperty(QVWidget& control, QVExecContext& context, QVNameRef property,
    QVExecValue& x_value, bool& r_ok)
{
    // Receives the type the property's setter takes, or stays null when no conversion is called
    // for. It has to be released on each way out once the property is known to exist.
    QVTypeInfoRef setter = nullptr;
    if (!QVWidgetHasProperty(control.GetRoot(), property, &setter)) return false;
    QVValueRef value = nullptr;
    if (!context.ExecValueToValue(x_value, value)) {
        QVValueRelease(setter);
        r_ok = false;
        return true;
    }
    // The value is converted to the setter's type first, and the property isn't touched if that
    // fails.
    r_ok = (setter == nullptr || QVExtensionValueFromScript(context, setter, value))
        && QVWidgetSetProperty(control.GetRoot(), property, value);
    QVValueRelease(setter);
    QVValueRelease(value);
    if (!r_ok) QVExtensionThrowPendingError(context);
    return true;
}

// The keyed accessors are named for the element type: "GetHilitedOfElement".
bool GetElement(QVWidget& control, QVExecContext& context, QVNameRef property, QVNameRef key,
    QVExecValue& r_value, bool& r_ok)
{
    QVValueRef root = control.GetRoot();
    if (!QVWidgetQueryAccessor(root, property, QVNAME("Element"), true, nullptr)) return false;
    QVValueRef value = nullptr;
    r_ok = QVWidgetCallGetAccessor(root, property, QVNAME("Element"), QVNameGetString(key), &value);
    // An accessor that succeeds without giving a value is read as giving the null value, so the
    // conversion below has something to work on.
    if (r_ok && value == nullptr) value = QVValueRetain(kQVNull);
    r_ok = r_ok && QVExtensionValueToScript(context, value);
    // Either the accessor or the conversion failed. What was made is released and the pending
    // error becomes a script error.
    if (!r_ok) {
        QVValueRelease(value);
        QVExtensionThrowPendingError(context);
        return true;
    }
    r_value = QVExecValueFromValue(value);
    return true;
}

bool SetElement(QVWidget& control, QVExecContext& context, QVNameRef property, QVNameRef key,
    QVExecValue& x_value, bool& r_ok)
{
    QVValueRef root = control.GetRoot();
    QVTypeInfoRef type = nullptr;
    // The false argument asks for the set accessor and true, in GetElement, for the get one. A
    // widget may have just one of them, so each direction is tested by itself.
    if (!QVWidgetQueryAccessor(root, property, QVNAME("Element"), false, &type)) return false;
    QVValueRef value = nullptr;
    if (!context.ExecValueToValue(x_value, value)) {
        QVValueRelease(type);
        r_ok = false;
        return true;
    }
    // The steps match SetProperty: convert to the accessor's type, then call it, with the key
    // handed over as a string.
    r_ok = (type == nullptr || QVExtensionValueFromScript(context, type, value))
        && QVWidgetCallSetAccessor(root, property, QVNAME("Element"), QVNameGetString(key), value);
    QVValueRelease(type);
    QVValueRelease(value);
    if (!r_ok) QVExtensionThrowPendingError(context);
    return true;
}

void CallHandler(QVWidget& control, QVNameRef handler, QVProperListRef arguments)
{
    std::vector<QVValueRef> values;
    const uint32_t count = QVProperListGetLength(arguments);
    // Each argument is held for the length of the call, so the handler can't lose one by changing
    // the list. The releases at the end match these one for one.
    for (uint32_t i = 0; i < count; i++)
        values.push_back(QVValueRetain(QVProperListFetchElementAtIndex(arguments, i)));
    const char* name = QVStringGetCString(QVNameGetString(handler));
    if (name != nullptr)
        QVWidgetCallHandler(control.GetRoot(), name, values.data(), count, nullptr);
    else
        DropError();
    for (QVValueRef value : values)
        QVValueRelease(value);
}

// The entries are matched to the fields of QVWidgetServices by position alone. Open and Close, or
// GetProperty and SetProperty, have the same signature, so swapping them would still compile.
const QVWidgetServices kServices = { CreateRoot, SaveState, Paint, QVWidgetEventsMouseMove,
    MouseDown, MouseUp, QVWidgetEventsMouseLeave, QVWidgetEventsKeyDown, Timer, Open, Close,
    ToolChanged, Notify, VisibilityChanged, GetProperty, SetProperty, GetElement, SetElement, CallHandler };

// clang-format off
const QVModulesForeignEntryRow kEntries323[] = {
    QVForeignEntryRow<&QVWidgetExecRedrawAll>,
    QVForeignEntryRow<&QVWidgetExecScheduleTimerIn>,
    QVForeignEntryRow<&QVWidgetExecCancelTimer>,
    QVForeignEntryRow<&QVWidgetEvalInEditMode>,
};
// Rows take their place in the foreign table from their order here: the first is entry 327, the
// second 328. Adding, removing or moving a row shifts the ones after it and must agree with the
// module's own numbering.
const QVModulesForeignEntryRow kEntries327[] = {
    QVForeignEntryRow<&QVWidgetExecTriggerAll>,
    QVForeignEntryRow<&QVWidgetGetMyScriptObject>,
};
// Five rows, filling entries 329 to 333.
const QVModulesForeignEntryRow kEntries329[] = {
    QVForeignEntryRow<&QVWidgetGetMyName>,
    QVForeignEntryRow<&QVWidgetGetMyRectangle>,
    QVForeignEntryRow<&QVWidgetGetMyBounds>,
    QVForeignEntryRow<&QVWidgetGetMyWidth>,
    QVForeignEntryRow<&QVWidgetGetMyHeight>,
};
// Entries 334 to 338. Their order differs from that of the functions above, with the paint at 337,
// and the table's order is the one that counts.
const QVModulesForeignEntryRow kEntries334[] = {
    QVForeignEntryRow<&QVWidgetGetMyFont>,
    QVForeignEntryRow<&QVWidgetGetMyEnabled>,
    QVForeignEntryRow<&QVWidgetGetMyDisabled>,
    QVForeignEntryRow<&QVWidgetGetMyPaint>,
    QVForeignEntryRow<&QVWidgetGetMyPixelScale>,
};
// Nine rows, filling entries 339 to 347.
const QVModulesForeignEntryRow kEntries339[] = {
    QVForeignEntryRow<&QVWidgetGetMousePosition>,
    QVForeignEntryRow<&QVWidgetGetClickPosition>,
    QVForeignEntryRow<&QVWidgetGetClickButton>,
    QVForeignEntryRow<&QVWidgetGetClickCount>,
    QVForeignEntryRow<&QVWidgetGetTouchId>,
    QVForeignEntryRow<&QVWidgetGetTouchPosition>,
    QVForeignEntryRow<&QVWidgetGetNumberOfTouches>,
    QVForeignEntryRow<&QVWidgetGetPositionOfTouch>,
    QVForeignEntryRow<&QVWidgetGetTouchIDs>,
};
const QVModulesForeignEntryRow kEntries348[] = {
    QVForeignEntryRow<&QVWidgetEvalIsPointWithinRect>,
    QVForeignEntryRow<&QVWidgetEvalIsPointNotWithinRect>,
};
// Entries 350 to 355, whose functions belong to the popup code.
const QVModulesForeignEntryRow kEntries350[] = {
    QVForeignEntryRow<&QVWidgetExecPopupMenuAtLocation>,
    QVForeignEntryRow<&QVWidgetExecPopupAtLocation>,
    QVForeignEntryRow<&QVWidgetExecPopupAtLocationWithProperties>,
    QVForeignEntryRow<&QVWidgetEvalIsPopup>,
    QVForeignEntryRow<&QVWidgetExecClosePopup>,
    QVForeignEntryRow<&QVWidgetExecClosePopupWithResult>,
};
// The first row, entry 356, stands for a type and not a function, and so uses the other row
// template. The rest run on to 367.
const QVModulesForeignEntryRow kEntries356[] = {
    QVForeignTypeRow<&QVWidgetTypeInfo>,
    QVForeignEntryRow<&QVWidgetEvalTheTarget>,
    QVForeignEntryRow<&QVWidgetEvalMyChildren>,
    QVForeignEntryRow<&QVWidgetEvalANewWidget>,
    QVForeignEntryRow<&QVWidgetExecPlaceWidget>,
    QVForeignEntryRow<&QVWidgetExecPlaceWidgetAt>,
    QVForeignEntryRow<&QVWidgetExecPlaceWidgetRelative>,
    QVForeignEntryRow<&QVWidgetExecUnplaceWidget>,
    QVForeignEntryRow<&QVWidgetGetPropertyOfWidget>,
    QVForeignEntryRow<&QVWidgetSetPropertyOfWidget>,
    QVForeignEntryRow<&QVWidgetGetRectangleOfWidget>,
    QVForeignEntryRow<&QVWidgetSetRectangleOfWidget>,
};
// The last and longest run, 24 rows for entries 368 to 391.
const QVModulesForeignEntryRow kEntries368[] = {
    QVForeignEntryRow<&QVWidgetGetWidthOfWidget>,
    QVForeignEntryRow<&QVWidgetSetWidthOfWidget>,
    QVForeignEntryRow<&QVWidgetGetHeightOfWidget>,
    QVForeignEntryRow<&QVWidgetSetHeightOfWidget>,
    QVForeignEntryRow<&QVWidgetGetLocationOfWidget>,
    QVForeignEntryRow<&QVWidgetSetLocationOfWidget>,
    QVForeignEntryRow<&QVWidgetGetEnabledOfWidget>,
    QVForeignEntryRow<&QVWidgetSetEnabledOfWidget>,
    QVForeignEntryRow<&QVWidgetGetDisabledOfWidget>,
    QVForeignEntryRow<&QVWidgetSetDisabledOfWidget>,
    QVForeignEntryRow<&QVWidgetGetAnnotationOfWidget>,
    QVForeignEntryRow<&QVWidgetSetAnnotationOfWidget>,
    QVForeignEntryRow<&QVWidgetGetNativeLayerOfWidget>,
    QVForeignEntryRow<&QVWidgetSetNativeLayerOfWidget>,
    QVForeignEntryRow<&QVWidgetGetStackNativeViewOfWidget>,
    QVForeignEntryRow<&QVWidgetGetStackNativeDisplayOfWidget>,
    QVForeignEntryRow<&QVWidgetGetMyNativeLayer>,
    QVForeignEntryRow<&QVWidgetSetMyNativeLayer>,
    QVForeignEntryRow<&QVWidgetGetMyStackNativeView>,
    QVForeignEntryRow<&QVWidgetGetMyStackNativeDisplay>,
    QVForeignEntryRow<&QVWidgetGetNativeLayerCanRenderToContext>,
    QVForeignEntryRow<&QVWidgetSetNativeLayerCanRenderToContext>,
    QVForeignEntryRow<&QVWidgetGetMyNativeLayerCanRenderToContext>,
    QVForeignEntryRow<&QVWidgetSetMyNativeLayerCanRenderToContext>,
};
// clang-format on

struct Run {
    // The index in the foreign table that the first row goes to. The others follow it without
    // gaps.
    uint32_t first;
    const QVModulesForeignEntryRow* entries;
    uint32_t count;
};

template<size_t N>
constexpr Run MakeRun(uint32_t first, const QVModulesForeignEntryRow (&entries)[N])
{
    // The length comes from the array's type, so the count can't fall out of step with the rows.
    return { first, entries, uint32_t(N) };
}

// The first number is written out by hand and must match the one in the array's name. The runs
// meet end to end: 323 with 4 rows reaches 326, and the next starts at 327.
const Run kRuns[] = { MakeRun(323, kEntries323), MakeRun(327, kEntries327),
    MakeRun(329, kEntries329),
    MakeRun(334, kEntries334), MakeRun(339, kEntries339), MakeRun(348, kEntries348),
    MakeRun(350, kEntries350), MakeRun(356, kEntries356), MakeRun(368, kEntries368) };

QVObject* CurrentHost(bool& r_child)
{
    QVValueRef widget = QVWidgetGetCurrent();
    // The flag tells a child from the control's own root, since both give the same host. With no
    // current widget it is false and the host is null.
    r_child = widget != nullptr && !QVWidgetIsRoot(widget);
    return widget != nullptr ? QVWidgetGetHost(widget) : nullptr;
}

// A child's post is a call of its owner's "On" handler with the child as
// the target; an unplaced child has no owner to hear it.
void PostToOwner(QVNameRef message, QVProperListRef arguments)
{
    QVValueRef child = QVWidgetGetCurrent();
    QVValueRef owner = child != nullptr ? QVWidgetGetOwner(child) : nullptr;
    if (owner == nullptr) return;
    QVStringRef handler = nullptr;
    // The handler's name is the message with "On" before it, so a post of "Changed" calls
    // OnChanged.
    if (!QVStringFormat(&handler, "On%@", QVNameGetString(message))) {
        DropError();
        return;
    }
    std::vector<QVValueRef> values;
    const uint32_t count = arguments != nullptr ? QVProperListGetLength(arguments) : 0;
    for (uint32_t i = 0; i < count; i++)
        values.push_back(QVValueRetain(QVProperListFetchElementAtIndex(arguments, i)));
    // The handler may unplace the child or change the tree, so the owner is held until the call
    // returns.
    QVValueRef kept_owner = QVValueRetain(owner);
    // The manager doesn't retain the target, so the old one is put back straight after the call,
    // before anything is released.
    QVValueRef previous = QVWidgetEventsSetTarget(child);
    const char* name = QVStringGetCString(handler);
    if (name != nullptr) QVWidgetCallHandler(kept_owner, name, values.data(), count, nullptr);
    QVWidgetEventsSetTarget(previous);
    QVValueRelease(kept_owner);
    for (QVValueRef value : values)
        QVValueRelease(value);
    QVValueRelease(handler);
}

const QVEngineWidgetServices kEngineServices = { CurrentHost, QVWidgetScriptAccessRefused,
    PostToOwner };

QVStack* CurrentStack()
{
    QVValueRef widget = QVWidgetGetCurrent();
    QVWidget* host = widget != nullptr ? QVWidgetGetHost(widget) : nullptr;
    // A widget drawn outside any stack, or no current widget at all, gives null.
    return host != nullptr ? static_cast<QVStack*>(host->GetStackObject()) : nullptr;
}

} // namespace

bool QVWidgetModuleInstall()
{
    // The foreign entries go in first. If a run is refused the function stops there, and none of
    // the services or hooks below are set.
    for (const Run& run : kRuns)
        if (!QVModulesInstallForeignRows(run.first, run.entries, run.count)) return false;
    // The addresses of constant tables are handed over, which is sound because the tables last as
    // long as the program.
    QVWidgetSetServices(&kServices);
    QVEngineSetWidgetServices(&kEngineServices);
    QVCanvasSetCurrentStackHook(CurrentStack);
    QVWidgetPopupInstall();
    return true;
}

bool QVWidgetModuleInitialize()
{
    return QVWidgetTypesInitialize();
}

void QVWidgetModuleFinalize()
{
    // The event manager still holds references to widgets, so it lets go of them before the widget
    // types are taken down.
    QVWidgetEventsReset();
    QVWidgetTypesFinalize();
}
