// Popup widgets: a widget kind shown in a popup window of its own until it
// closes, and the widget module's popup functions.
#pragma once

#include "QVCanvas.h"

#include "QVRectangle.h"

#include "QVBase.h"

// Shows a popup of the kind at the location (the mouse stack's coordinates)
// with the properties set on it, and waits until it closes. False, with the
// error pending, when it could not open; otherwise r_result is what it
// closed with (a new reference, the null value for nothing).
bool QVWidgetPopup(QVNameRef kind, QVPoint location, QVArrayRef properties, QVValueRef* r_result);
// Gives the "popup widget" command its popups.
void QVWidgetPopupInstall();

QV_EXTERN_C_BEGIN

QV_API QVValueRef QVWidgetExecPopupMenuAtLocation(QVStringRef menu, QVCanvasPointRef location);
QV_API QVValueRef QVWidgetExecPopupAtLocation(QVStringRef kind, QVCanvasPointRef location);
QV_API QVValueRef QVWidgetExecPopupAtLocationWithProperties(
    QVStringRef kind, QVCanvasPointRef location, QVArrayRef properties);
QV_API void QVWidgetEvalIsPopup(bool* r_popup);
QV_API void QVWidgetExecClosePopup(void);
QV_API void QVWidgetExecClosePopupWithResult(QVValueRef result);

QV_EXTERN_C_END
