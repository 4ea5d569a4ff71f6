// Engine paths: compact, reference-counted outlines in fixed point (8
// fraction bits: a point's value is its coordinate x 256) that the engine
// builds from its 16-bit shapes and hands to the drawing interface and the
// printing code. Every constructor hands the caller one reference, which it
// gives back with QVPathRelease. With the half-pixel flag every coordinate
// gets + 0.5, which puts outlines on pixel centres for stroking.
#pragma once

#include "QVRectangle.h"

#include <stdint.h>

// Path commands, one byte each, ended by kQVPathCommandEnd.
enum QVPathCommand : uint8_t {
    kQVPathCommandEnd = 0,
    kQVPathCommandMoveTo = 1, // one point
    kQVPathCommandLineTo = 2, // one point
    kQVPathCommandCubicTo = 3, // first control, second control, end
    kQVPathCommandQuadraticTo = 4, // control, end
    kQVPathCommandClose = 5, // no point
};

// Whether a constructor moves every coordinate to its pixel's centre.
enum class QVPathAlignment : uint8_t {
    kPixelCorners,
    kPixelCentres,
};

// A point of a path in fixed point.
struct QVPathPoint {
    int32_t x;
    int32_t y;
    bool operator==(const QVPathPoint&) const = default;
};

// A line segment between two 16-bit points.
struct QVPathSegment {
    int16_t x1;
    int16_t y1;
    int16_t x2;
    int16_t y2;
};

// One memory block: this header, the command bytes, then the points.
struct QVPath {
    int32_t references;
    uint8_t* commands;
    QVPathPoint* points;

    // The number of commands including the final end, and of points.
    void GetCounts(uint32_t& r_command_count, uint32_t& r_point_count) const;
};

// An x of this value in a break polygon's points starts a new subpath.
constexpr int16_t kQVPathBreak = INT16_MIN;

void QVPathRelease(QVPath* path);

// Cosine and sine of whole degrees, exact at multiples of 90 so that the
// truncation of a point on an axis does not fall one unit short.
void QVPathDegreesCosSin(int32_t degrees, double& r_cos, double& r_sin);
// A path of copies of the commands (an end is added) and of the points; null
// when memory runs out, as for every constructor.
QVPath* QVPathCreate(const uint8_t* commands, uint32_t command_count, const QVPathPoint* points,
    uint32_t point_count);
// The shared empty path.
QVPath* QVPathCreateEmpty();
QVPath* QVPathCreateLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, QVPathAlignment alignment);
QVPath* QVPathCreatePolyline(const QVPoint* points, uint32_t count, QVPathAlignment alignment);
QVPath* QVPathCreatePolygon(const QVPoint* points, uint32_t count, QVPathAlignment alignment);
QVPath* QVPathCreatePolygonWithBreaks(
    const QVPoint* points, uint32_t count, QVPathAlignment alignment);
QVPath* QVPathCreateSegments(
    const QVPathSegment* segments, uint32_t count, QVPathAlignment alignment);
// Centred on pixels, the outline runs through the border pixels' centres.
QVPath* QVPathCreateRectangle(const QVRectangle& rect, QVPathAlignment alignment);
QVPath* QVPathCreateRoundedRectangle(
    const QVRectangle& rect, uint16_t radius, QVPathAlignment alignment);
// Angles in degrees, counter-clockwise from the positive x axis (y down).
QVPath* QVPathCreateArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVPathAlignment alignment);
// The arc, a line to the centre and a close: a pie.
QVPath* QVPathCreateSegmentArc(
    const QVRectangle& rect, uint16_t start, uint16_t angle, QVPathAlignment alignment);
// A stroke of this path covers the one pixel at (x, y).
QVPath* QVPathCreateDot(int16_t x, int16_t y);
