// The widget module ("com.tarnwick.widget"): the functions widget code
// calls, bound to the built-in foreign table's widget entries, and the
// install that fills those entries and gives the widget control its
// services.
#pragma once

#include "QVCanvas.h"

#include "QVBase.h"

// Declares the functions widget code calls with C linkage, so their names cannot be overloaded and
// variants such as placing at an end or beside another child need names of their own. Nearly all
// hand results back through trailing r_ pointers. Most return nothing, so the signature gives a
// caller no sign of failure; the native layer group returns a bool instead. The install,
// initialise and finalise functions at the end are plain C++ and stand outside the C block.
QV_EXTERN_C_BEGIN

QV_API void QVWidgetExecRedrawAll(void);
QV_API void QVWidgetExecScheduleTimerIn(double seconds);
QV_API void QVWidgetExecCancelTimer(void);
QV_API void QVWidgetEvalInEditMode(bool* r_edit);
QV_API void QVWidgetExecTriggerAll(void);
QV_API void QVWidgetGetMyScriptObject(QVValueRef* r_object);
QV_API void QVWidgetGetMyPixelScale(double* r_scale);
QV_API void QVWidgetGetMyName(QVStringRef* r_name);
QV_API void QVWidgetGetMyRectangle(QVCanvasRectangleRef* r_rect);
QV_API void QVWidgetGetMyBounds(QVCanvasRectangleRef* r_rect);
QV_API void QVWidgetGetMyWidth(QVNumberRef* r_width);
QV_API void QVWidgetGetMyHeight(QVNumberRef* r_height);
QV_API void QVWidgetGetMyFont(QVCanvasFontRef* r_font);
QV_API void QVWidgetGetMyEnabled(bool* r_enabled);
QV_API void QVWidgetGetMyDisabled(bool* r_disabled);
// Unlike the other "my" getters, this one takes a selector, an unsigned index, ahead of its
// result.
QV_API void QVWidgetGetMyPaint(uint32_t index, QVValueRef* r_paint);
QV_API void QVWidgetGetMousePosition(bool current, QVCanvasPointRef* r_point);
QV_API void QVWidgetGetClickPosition(bool current, QVCanvasPointRef* r_point);
QV_API void QVWidgetGetClickButton(bool current, QVNumberRef* r_button);
QV_API void QVWidgetGetClickCount(bool current, QVNumberRef* r_count);
QV_API void QVWidgetGetTouchId(QVNumberRef* r_id);
QV_API void QVWidgetGetTouchPosition(QVCanvasPointRef* r_point);
QV_API void QVWidgetGetNumberOfTouches(QVNumberRef* r_count);
QV_API void QVWidgetGetPositionOfTouch(uint32_t number, QVCanvasPointRef* r_point);
QV_API void QVWidgetGetTouchIDs(QVProperListRef* r_ids);
QV_API void QVWidgetEvalIsPointWithinRect(
    QVCanvasPointRef point, QVCanvasRectangleRef rect, bool* r_in);
QV_API void QVWidgetEvalIsPointNotWithinRect(
    QVCanvasPointRef point, QVCanvasRectangleRef rect, bool* r_out);
// The type comes back as the return value here, not through a pointer as in the functions around
// it.
QV_API QVTypeInfoRef QVWidgetTypeInfo(void);
QV_API void QVWidgetEvalTheTarget(QVValueRef* r_target);
QV_API void QVWidgetEvalMyChildren(QVProperListRef* r_children);
// The kind arrives as a string, while QVWidgetCreateChild takes a name, so it has to be turned
// into a name before a child can be made from it.
QV_API void QVWidgetEvalANewWidget(QVStringRef kind, QVValueRef* r_widget);
QV_API void QVWidgetExecPlaceWidget(QVValueRef child);
// In QVWidgetPlace the bottom is index 0 of the child list: that child is painted first and hit
// tested last.
QV_API void QVWidgetExecPlaceWidgetAt(QVValueRef child, bool at_bottom);
// The flag stands before the relative widget here, while QVWidgetPlace takes the relative widget
// first and the flag last.
QV_API void QVWidgetExecPlaceWidgetRelative(QVValueRef child, bool below, QVValueRef relative);
QV_API void QVWidgetExecUnplaceWidget(QVValueRef child);
QV_API void QVWidgetGetPropertyOfWidget(QVStringRef property, QVValueRef widget, QVValueRef* r_value);
// Setters take the new value first and the widget last. Value and widget have the same type here,
// so the compiler does not notice if a caller swaps them.
QV_API void QVWidgetSetPropertyOfWidget(QVValueRef value, QVStringRef property, QVValueRef widget);
QV_API void QVWidgetGetRectangleOfWidget(QVValueRef widget, QVCanvasRectangleRef* r_rect);
QV_API void QVWidgetSetRectangleOfWidget(QVCanvasRectangleRef rect, QVValueRef widget);
QV_API void QVWidgetGetWidthOfWidget(QVValueRef widget, QVNumberRef* r_width);
QV_API void QVWidgetSetWidthOfWidget(QVNumberRef width, QVValueRef widget);
QV_API void QVWidgetGetHeightOfWidget(QVValueRef widget, QVNumberRef* r_height);
QV_API void QVWidgetSetHeightOfWidget(QVNumberRef height, QVValueRef widget);
QV_API void QVWidgetGetLocationOfWidget(QVValueRef widget, QVCanvasPointRef* r_point);
QV_API void QVWidgetSetLocationOfWidget(QVCanvasPointRef point, QVValueRef widget);
// Enabled and disabled are two views of one state. A widget's record stores just a disabled flag,
// so a change to one accessor pair must keep the other its exact inverse.
QV_API void QVWidgetGetEnabledOfWidget(QVValueRef widget, bool* r_enabled);
QV_API void QVWidgetSetEnabledOfWidget(bool enabled, QVValueRef widget);
QV_API void QVWidgetGetDisabledOfWidget(QVValueRef widget, bool* r_disabled);
QV_API void QVWidgetSetDisabledOfWidget(bool disabled, QVValueRef widget);
QV_API void QVWidgetGetAnnotationOfWidget(QVStringRef name, QVValueRef widget, QVValueRef* r_value);
QV_API void QVWidgetSetAnnotationOfWidget(QVValueRef value, QVStringRef name, QVValueRef widget);

// Native layers: the view a widget's host shows in place of its drawing
// while live. Each answers false when there is no layer (or none could be
// made), with nothing raised.
QV_API bool QVWidgetGetNativeLayerOfWidget(QVValueRef widget, void** r_view);
// The view is an opaque pointer, which keeps platform view types out of this header.
QV_API bool QVWidgetSetNativeLayerOfWidget(void* view, QVValueRef widget);
QV_API bool QVWidgetGetStackNativeViewOfWidget(QVValueRef widget, void** r_view);
QV_API bool QVWidgetGetStackNativeDisplayOfWidget(QVValueRef widget, void** r_display);
QV_API bool QVWidgetGetMyNativeLayer(void** r_view);
QV_API bool QVWidgetSetMyNativeLayer(void* view);
QV_API bool QVWidgetGetMyStackNativeView(void** r_view);
QV_API bool QVWidgetGetMyStackNativeDisplay(void** r_display);
// Two answers come back: the return value tells whether there was a layer to ask, and r_can holds
// the layer's answer. Test the first before reading the second.
QV_API bool QVWidgetGetNativeLayerCanRenderToContext(QVValueRef widget, bool* r_can);
QV_API bool QVWidgetSetNativeLayerCanRenderToContext(bool can, QVValueRef widget);
QV_API bool QVWidgetGetMyNativeLayerCanRenderToContext(bool* r_can);
QV_API bool QVWidgetSetMyNativeLayerCanRenderToContext(bool can);

QV_EXTERN_C_END

// Fills the table's widget entries and installs the control's services.
bool QVWidgetModuleInstall();
// The module's initialise and finalise functions: the widget type and the
// error types.
bool QVWidgetModuleInitialize();
void QVWidgetModuleFinalize();
