// The callback records of the canvas's custom types, which the module
// registers and each value type's file defines.
#pragma once

#include "QVValue.h"

bool QVCanvasCopyShared(QVValueRef value, bool release, QVValueRef* r_value);

extern const QVCustomValueCallbacks kQVCanvasRectangleCallbacks;
extern const QVCustomValueCallbacks kQVCanvasPointCallbacks;
extern const QVCustomValueCallbacks kQVCanvasColorCallbacks;
extern const QVCustomValueCallbacks kQVCanvasTransformCallbacks;
extern const QVCustomValueCallbacks kQVCanvasPathCallbacks;
extern const QVCustomValueCallbacks kQVCanvasSolidPaintCallbacks;
extern const QVCustomValueCallbacks kQVCanvasGradientStopCallbacks;
extern const QVCustomValueCallbacks kQVCanvasGradientCallbacks;
extern const QVCustomValueCallbacks kQVCanvasImageCallbacks;
extern const QVCustomValueCallbacks kQVCanvasPatternCallbacks;
// The types whose values are made elsewhere: copies share the value.
extern const QVCustomValueCallbacks kQVCanvasSharedCallbacks;
extern const QVCustomValueCallbacks kQVCanvasCallbacks;
extern const QVCustomValueCallbacks kQVCanvasEffectCallbacks;
extern const QVCustomValueCallbacks kQVCanvasFontCallbacks;
