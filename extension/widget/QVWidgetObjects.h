// Widgets: module instances of widget modules placed in the world. A widget
// control owns one root widget; module code makes child widgets and places
// them inside others, forming a tree drawn and hit-tested in the control's
// rectangle. The widget value ("com.tarnwick.widget.Widget") is the widget
// itself; the event manager turns the control's input into handler calls.
#pragma once

#include "QVBase.h"

#include <vector>

class QVWidget;
struct QVGContext;

// The widget value type, made by the widget module's initialisation.
bool QVWidgetTypesInitialize();
void QVWidgetTypesFinalize();
QVTypeInfoRef QVWidgetGetType();
QVTypeInfoRef QVWidgetNoCurrentWidgetErrorType();
QVTypeInfoRef QVWidgetSizeFormatErrorType();

// A root for the control, or an unplaced child; each calls OnCreate.
bool QVWidgetCreateRoot(QVWidget& control, QVNameRef kind, QVValueRef* r_widget);
bool QVWidgetCreateChild(QVNameRef kind, QVValueRef* r_widget);

// The widget whose handler runs innermost (lent), or null.
QVValueRef QVWidgetGetCurrent();
// True while a context-free handler call runs (OnPaint, OnSave ...), during
// which scripts may not be reached.
bool QVWidgetScriptAccessRefused();

// Lent: the control of the widget's tree, null when there is none (an
// unplaced child) or the control is gone.
QVWidget* QVWidgetGetHost(QVValueRef widget);
QVValueRef QVWidgetGetOwner(QVValueRef widget);
bool QVWidgetIsRoot(QVValueRef widget);
// x, y, width, height in the owner's coordinates.
void QVWidgetGetFrame(QVValueRef widget, float r_frame[4]);
void QVWidgetSetFrame(QVValueRef widget, const float frame[4]);
bool QVWidgetGetDisabled(QVValueRef widget);
void QVWidgetSetDisabled(QVValueRef widget, bool disabled);
// Card coordinates into the widget's own.
void QVWidgetMapFromCard(QVValueRef widget, float& x_x, float& x_y);
// The widget's own coordinates into the card's.
void QVWidgetMapToCard(QVValueRef widget, float& x_x, float& x_y);

// Handler calls. With the host context the control is the current target
// and its stack the default stack; failures are reported as the control's
// errors. Without context script access is refused for the call. A handler
// the module does not export is a successful call with a null result.
bool QVWidgetCallHandler(QVValueRef widget, const char* handler, QVValueRef* arguments,
    uint32_t count, QVValueRef* r_result);
bool QVWidgetCallHandlerWithoutContext(QVValueRef widget, const char* handler,
    QVValueRef* arguments, uint32_t count, QVValueRef* r_result);
// Bubbling: true when the handler let the event pass (it returned true or
// the module has no such handler); r_failed when the call failed.
bool QVWidgetDispatchEvent(QVValueRef widget, const char* handler, QVValueRef* arguments,
    uint32_t count, bool& r_failed);
// The widget and every descendant, in tree order.
void QVWidgetDispatchToTree(QVValueRef widget, const char* handler);

void QVWidgetOpen(QVValueRef widget);
void QVWidgetClose(QVValueRef widget);
void QVWidgetPaint(QVValueRef widget, QVGContext* context);
// The widget under the point (owner coordinates), lent; null outside.
QVValueRef QVWidgetHitTest(QVValueRef widget, float x, float y);
bool QVWidgetPlace(QVValueRef owner, QVValueRef child, QVValueRef relative, bool below);
bool QVWidgetUnplace(QVValueRef owner, QVValueRef child);
// A copy of the children list (a new reference).
bool QVWidgetCopyChildren(QVValueRef widget, QVProperListRef* r_children);

void QVWidgetRedraw(QVValueRef widget);
void QVWidgetScheduleTimer(QVValueRef widget, double seconds);
void QVWidgetCancelTimer(QVValueRef widget);
void QVWidgetTimerFired(QVValueRef widget);
void QVWidgetToolChanged(QVValueRef widget, uint32_t tool);

// Module properties of the widget's instance.
bool QVWidgetHasProperty(QVValueRef widget, QVNameRef property, QVTypeInfoRef* r_setter_type);
bool QVWidgetGetProperty(QVValueRef widget, QVNameRef property, QVValueRef* r_value);
bool QVWidgetSetProperty(QVValueRef widget, QVNameRef property, QVValueRef value);

// Annotations: values module code keeps on a widget under case-sensitive
// names; an absent one reads as the null value. New references out.
bool QVWidgetGetAnnotation(QVValueRef widget, QVNameRef name, QVValueRef* r_value);
bool QVWidgetSetAnnotation(QVValueRef widget, QVNameRef name, QVValueRef value);

// Keyed accessors of a module property: the handlers "Get<property>Of<type>"
// (one parameter, the key) and "Set<property>Of<type>" (the key and the
// value). r_type (a new reference or null) is the getter's result type or
// the setter's value type. Calls run without a script context.
bool QVWidgetQueryAccessor(QVValueRef widget, QVNameRef property, QVNameRef type_name,
    bool getter, QVTypeInfoRef* r_type);
bool QVWidgetCallGetAccessor(QVValueRef widget, QVNameRef property, QVNameRef type_name,
    QVValueRef key, QVValueRef* r_value);
bool QVWidgetCallSetAccessor(
    QVValueRef widget, QVNameRef property, QVNameRef type_name, QVValueRef key, QVValueRef value);

// Whether the widget or an owner exports a touch handler.
bool QVWidgetHasTouchHandlers(QVValueRef widget);
// Whether the widget is the root or lies below it.
bool QVWidgetInSubtree(QVValueRef widget, QVValueRef root);

// The event manager: the control's input.
bool QVWidgetEventsMouseMove(QVWidget& control, int32_t x, int32_t y);
bool QVWidgetEventsMouseDown(QVWidget& control, uint32_t button);
bool QVWidgetEventsMouseUp(QVWidget& control, uint32_t button, bool release);
void QVWidgetEventsMouseLeave(QVWidget& control);
void QVWidgetEventsKeyDown(QVWidget& control, uint32_t key);
void QVWidgetEventsClose(QVWidget& control);
// A touch (phase 0 start, 1 move, 2 finish, 3 cancel) at a card point:
// every touch of a sequence goes to the widget its first touch started on.
// False when nothing heard it.
bool QVWidgetEventsTouch(QVWidget& control, int32_t platform_id, uint32_t phase, float x, float y);
// Cancels the touches of a sequence whose widget lies in the subtree.
void QVWidgetEventsCancelTouches(QVValueRef subtree);
// The number of the touch being dispatched (false outside a touch event),
// the card position of an active touch by number, how many are active and
// their numbers in ascending order.
bool QVWidgetEventsGetTouchNumber(int32_t& r_number);
bool QVWidgetEventsGetTouchPosition(int32_t number, float& r_x, float& r_y);
uint32_t QVWidgetEventsGetTouchCount();
void QVWidgetEventsGetTouchNumbers(std::vector<int32_t>& r_numbers);
// A widget left the tree: drops it as the mouse or grabbed widget and
// cancels the touches of its subtree.
void QVWidgetEventsForget(QVValueRef widget);
// What the module reads: positions in card coordinates.
void QVWidgetEventsGetMousePosition(float& r_x, float& r_y);
void QVWidgetEventsGetClickPosition(float& r_x, float& r_y);
uint32_t QVWidgetEventsGetClickButton();
uint32_t QVWidgetEventsGetClickCount();
// The widget an event came through (lent): the null value for the widget's
// own events, null outside dispatches.
QVValueRef QVWidgetEventsGetTarget();
QVValueRef QVWidgetEventsSetTarget(QVValueRef target);
// Forgets every widget and position (the state a new engine starts with).
void QVWidgetEventsReset();
