// The pixel scale of the Windows screen and the conversions between the
// engine's logical pixels and the device pixels of the displays, the
// displays themselves, and keeping a window's rectangle on its display.
#pragma once

#include "QVRectangle.h"
#include "QVScreen.h"

// At start-up: makes the process aware of the displays' DPI and turns pixel
// scaling on when the system reports the process aware.
void QVWin32PixelScaleInitialize();
bool QVWin32GetUsePixelScaling();
// 1 without pixel scaling, else the screen's DPI over 96.
float QVWin32GetPixelScale();
// A display's scale: its effective DPI over 96 (the screen's when the
// display answers none); false when neither answers.
bool QVWin32GetMonitorPixelScale(void* monitor, float& r_scale);

// Points are scaled, held to 16 bits and truncated toward zero;
// rectangles scaled, then rounded down (to the screen) or up (to logical
// pixels) field by field.
QVPoint QVWin32PointToScreen(const QVPoint& point, float scale);
QVPoint QVWin32PointToLogical(const QVPoint& point, float scale);
QVRectangle QVWin32RectToScreen(const QVRectangle& rect, float scale);
QVRectangle QVWin32RectToLogical(const QVRectangle& rect, float scale);

// The displays, the primary first and the others in the system's order,
// in logical pixels; while the task bar is hidden each work area is its
// viewport. The caller frees the array (delete[]).
bool QVWin32EnumerateDisplays(bool task_bar_hidden, QVDisplayInfo*& r_displays, uint32_t& r_count);
// Moves the rectangle into the area: its left edge no further left than
// the area's, its right edge no further right unless that moves its left
// edge out; the same vertically, against a top 16 pixels lower when the
// title bar is to be kept.
void QVWin32ClampRectToArea(QVRectangle& x_rect, bool keep_title_bar, const QVRectangle& area);
