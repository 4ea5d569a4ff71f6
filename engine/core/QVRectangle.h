// The engine's 16-bit geometry: rectangles and points, the free functions
// every subsystem uses on them, conversions to the graphics layer's
// floating-point rectangles, the outlines of arcs, ovals and rounded
// rectangles, point-list parsing and the polyline and polygon hit tests.
#pragma once

#include "QVGraphics.h"

#include "QVBase.h"

#include <stdint.h>

class QVStack;

struct QVRectangle {
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;

    bool IsEmpty() const { return width == 0 || height == 0; }
    bool operator==(const QVRectangle&) const = default;
};

struct QVPoint {
    int16_t x;
    int16_t y;
    bool operator==(const QVPoint&) const = default;
};

// Separates independent runs of a point list; only its x is tested.
constexpr int16_t kQVPointGapMarker = -32768;

inline bool QVPointIsGap(const QVPoint& point)
{
    return point.x == kQVPointGapMarker;
}

// Options of QVUtilArcPoints: degrees outside the arc give the centre, so an
// arc becomes a pie wedge.
constexpr uint32_t kQVArcOptionWedge = 0x40;

void QVUtilRectangleSet(QVRectangle& r_rect, int16_t x, int16_t y, uint16_t width, uint16_t height);
void QVUtilFloatRectangleSet(QVGRectangle& r_rect, float x, float y, float width, float height);
bool QVUtilRectangleContainsPoint(const QVRectangle& rect, int32_t x, int32_t y);
bool QVUtilRectangleWithin(const QVRectangle& a, const QVRectangle& b);
bool QVUtilRectangleTouches(const QVRectangle& a, const QVRectangle& b);
// Both corners included.
QVRectangle QVUtilRectangleFromPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
QVRectangle QVUtilRectangleCenter(const QVRectangle& rect, const QVRectangle& size);
// Moves the rectangle inside the bounds; the left and top edges win when it
// does not fit.
QVRectangle QVUtilRectangleConstrain(
    const QVRectangle& rect, int32_t bx, int32_t by, int32_t bw, int32_t bh);
QVRectangle QVUtilRectangleClip(
    const QVRectangle& rect, int32_t bx, int32_t by, int32_t bw, int32_t bh);
QVRectangle QVUtilRectangleIntersect(const QVRectangle& a, const QVRectangle& b);
QVRectangle QVUtilRectangleUnion(const QVRectangle& a, const QVRectangle& b);
QVRectangle QVUtilRectangleSubtract(const QVRectangle& a, const QVRectangle& b);
// A negative n enlarges.
QVRectangle QVUtilRectangleInset(const QVRectangle& rect, int32_t n);
QVRectangle QVUtilRectangleOffset(const QVRectangle& rect, int32_t dx, int32_t dy);
// A negative factor divides by its magnitude.
QVRectangle QVUtilRectangleScale(const QVRectangle& rect, int32_t factor);
QVRectangle QVUtilStackRectangleToScreen(QVStack* stack, const QVRectangle& rect);
void QVUtilPointsOffset(QVPoint* points, uint32_t count, int32_t dx, int32_t dy);

// The largest integer rectangle inside the floating-point one.
QVRectangle QVUtilFloatRectToRectangleInner(const QVGRectangle& rect);
// The smallest integer rectangle holding the floating-point one.
QVRectangle QVUtilFloatRectToRectangleOuter(const QVGRectangle& rect);
QVGRectangle QVUtilRectangleToFloatRect(const QVRectangle& rect);

// The position and length of the lowest run of set bits (shift 32 for 0).
void QVUtilBitRun(uint32_t mask, uint32_t& r_shift, uint32_t& r_length);

// The outline of a rounded rectangle, an oval (radius at least half the
// size) or an arc, one point per degree, anticlockwise from the right. The
// points are allocated with QVMemoryNewArray; the caller deletes them with
// QVMemoryDeleteArray. False when memory runs out.
bool QVUtilArcPoints(QVPoint*& r_points, uint32_t& r_count, const QVRectangle& rect,
    uint16_t radius, int32_t start_angle, int32_t arc_angle, uint32_t options);

// Parses a graphic's points (pairs "x,y", one per line; a blank line
// separates runs) into x_points, growing it with QVMemoryResizeArray from
// x_capacity as needed. True only for a list of valid points without gaps.
bool QVUtilParsePoints(
    QVPoint*& x_points, uint32_t& x_capacity, uint32_t& r_count, QVStringRef text);
bool QVUtilParsePoint(QVPoint& r_point, QVStringRef text);

// True when (x, y) lies within half the line width (plus a little slack) of
// a segment of the polyline.
bool QVUtilPolylineNearPoint(
    const QVPoint* points, uint32_t count, int32_t x, int32_t y, uint32_t line_width);
// Even-odd test; the last point is not joined back to the first.
bool QVUtilPolygonContainsPoint(QVPoint* points, uint32_t count, int32_t x, int32_t y);

// The quarter-circle table: entry k is (trunc(sin(k°) * 32767),
// 32767 - trunc(cos(k°) * 32767)). Filled by QVUtilInitialize.
extern QVPoint g_quarterCircle[91];
void QVUtilQuarterCircleFill();
