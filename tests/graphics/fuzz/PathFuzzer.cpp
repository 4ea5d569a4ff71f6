// Feeds arbitrary numbers to the layer's path operations: segments, arcs of
// every kind, the shape adders, transforms and sub-path copies. Nothing may
// crash, overrun or leak; and while every number given was finite, a valid
// path must have finite bounds and iterate over finite points only.
//
// Input: a sequence of operations, each one byte (taken modulo the number of
// operations) followed by the floats it reads (missing bytes read as 0).
// Finite floats are folded below 4096 in magnitude (transform coefficients
// below 4) onto a grid of 1/16, and at most three transforms and three
// copies apply, so that a finite input cannot overflow merely by its size or
// by a radius a denormal wide (the unit tests hold those).

#include "QVGraphicsLayer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <stddef.h>
#include <stdint.h>

namespace {

constexpr float kCoordinateFold = 4096;
constexpr float kCoefficientFold = 4;
constexpr float kGrid = 16;
constexpr int kTransformLimit = 3;
constexpr int kCopyLimit = 3;
constexpr uint32_t kPolygonPointLimit = 8;

enum Operation : uint8_t {
    kMoveTo,
    kLineTo,
    kQuadraticTo,
    kCubicTo,
    kClose,
    kArcTo,
    kEllipticArcTo,
    kTangentArcTo,
    kAddRectangle,
    kAddRoundedRectangle,
    kAddEllipse,
    kAddArc,
    kAddSector,
    kAddSegment,
    kAddLine,
    kAddPolygon,
    kAddPolyline,
    kTransform,
    kCopySubpaths,
    kOperationCount,
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_size == 0; }
    bool AllFinite() const { return m_all_finite; }
    uint8_t Byte()
    {
        if (m_size == 0) return 0;
        m_size -= 1;
        return *m_data++;
    }
    float Float(float fold = kCoordinateFold)
    {
        float value = 0;
        if (m_size >= sizeof value) {
            std::memcpy(&value, m_data, sizeof value);
            m_data += sizeof value;
            m_size -= sizeof value;
        }
        if (!std::isfinite(value)) {
            m_all_finite = false;
            return value;
        }
        return std::round(std::fmod(value, fold) * kGrid) / kGrid;
    }
    QVGPoint Point() { return { Float(), Float() }; }
    QVGSize Size() { return { Float(), Float() }; }
    QVGRectangle Rectangle() { return { Float(), Float(), Float(), Float() }; }

private:
    const uint8_t* m_data;
    size_t m_size;
    bool m_all_finite = true;
};

struct FiniteCheck {
    bool finite = true;
};

bool CheckPoints(void* context, QVGPathCommand, const QVGPoint* points, uint32_t count)
{
    auto* check = static_cast<FiniteCheck*>(context);
    for (uint32_t index = 0; index < count; index++)
        if (!std::isfinite(points[index].x) || !std::isfinite(points[index].y)) check->finite = false;
    return true;
}

// Transforms and copies are counted: each may multiply the path's size or
// its numbers, and only the first few apply.
struct Limits {
    int transforms = 0;
    int copies = 0;
};

void Apply(QVGPath* path, Reader& in, uint8_t operation, Limits& limits)
{
    switch (Operation(operation % kOperationCount)) {
    case kMoveTo: QVGPathMoveTo(path, in.Point()); break;
    case kLineTo: QVGPathLineTo(path, in.Point()); break;
    case kQuadraticTo: {
        QVGPoint control = in.Point();
        QVGPathQuadraticTo(path, control, in.Point());
        break;
    }
    case kCubicTo: {
        QVGPoint control1 = in.Point();
        QVGPoint control2 = in.Point();
        QVGPathCubicTo(path, control1, control2, in.Point());
        break;
    }
    case kClose: QVGPathCloseSubpath(path); break;
    case kArcTo: {
        QVGSize radii = in.Size();
        float rotation = in.Float();
        QVGPathArcTo(path, radii, rotation, (operation & 0x40) != 0, (operation & 0x80) != 0, in.Point());
        break;
    }
    case kEllipticArcTo: {
        QVGSize radii = in.Size();
        float rotation = in.Float();
        QVGPathEllipticArcTo(path, radii, rotation, in.Point());
        break;
    }
    case kTangentArcTo: {
        QVGPoint corner = in.Point();
        QVGPoint end = in.Point();
        QVGPathTangentArcTo(path, corner, end, in.Float());
        break;
    }
    case kAddRectangle: QVGPathAddRectangle(path, in.Rectangle()); break;
    case kAddRoundedRectangle: {
        QVGRectangle rect = in.Rectangle();
        float radius_x = in.Float();
        QVGPathAddRoundedRectangle(path, rect, radius_x, in.Float());
        break;
    }
    case kAddEllipse: {
        QVGPoint centre = in.Point();
        QVGSize radii = in.Size();
        QVGPathAddEllipse(path, centre, radii, in.Float());
        break;
    }
    case kAddArc:
    case kAddSector:
    case kAddSegment: {
        QVGPoint centre = in.Point();
        QVGSize radii = in.Size();
        float rotation = in.Float();
        float start = in.Float();
        float end = in.Float();
        if (operation % kOperationCount == kAddArc)
            QVGPathAddArc(path, centre, radii, rotation, start, end);
        else if (operation % kOperationCount == kAddSector)
            QVGPathAddSector(path, centre, radii, rotation, start, end);
        else
            QVGPathAddSegment(path, centre, radii, rotation, start, end);
        break;
    }
    case kAddLine: {
        QVGPoint from = in.Point();
        QVGPathAddLine(path, from, in.Point());
        break;
    }
    case kAddPolygon:
    case kAddPolyline: {
        uint32_t count = in.Byte() % (kPolygonPointLimit + 1);
        QVGPoint points[kPolygonPointLimit];
        for (uint32_t index = 0; index < count; index++) points[index] = in.Point();
        if (operation % kOperationCount == kAddPolygon)
            QVGPathAddPolygon(path, points, count);
        else
            QVGPathAddPolyline(path, points, count);
        break;
    }
    case kTransform: {
        QVGAffineTransform t = { in.Float(kCoefficientFold), in.Float(kCoefficientFold), in.Float(kCoefficientFold),
            in.Float(kCoefficientFold), in.Float(), in.Float() };
        if (limits.transforms++ < kTransformLimit) QVGPathTransform(path, t);
        break;
    }
    case kCopySubpaths: {
        uint32_t first = in.Byte() % 4;
        uint32_t last = first + in.Byte() % 4;
        QVGPath* copy = nullptr;
        if (limits.copies++ < kCopyLimit && QVGPathCopySubpaths(path, first, last, copy)) {
            QVGPathAddPath(path, copy);
            QVGPathRelease(copy);
        }
        break;
    }
    case kOperationCount: break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVGPath* path = nullptr;
    if (!QVGPathCreateMutable(path)) return 0;
    Reader in(data, size);
    Limits limits;
    while (!in.AtEnd()) Apply(path, in, in.Byte(), limits);

    QVGRectangle bounds;
    FiniteCheck check;
    if (QVGPathGetBounds(path, bounds) && in.AllFinite()) {
        if (!std::isfinite(bounds.x) || !std::isfinite(bounds.y) || !std::isfinite(bounds.width)
            || !std::isfinite(bounds.height))
            __builtin_trap(); // finite numbers made infinite bounds
        QVGPathIterate(path, CheckPoints, &check);
        if (!check.finite) __builtin_trap();
    } else {
        QVGPathIterate(path, CheckPoints, &check);
    }
    QVGPathRelease(path);
    return 0;
}
