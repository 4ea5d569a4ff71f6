// Paths: a reference-counted kit path with sticky validity and a mutability
// flag, the shapes added to it, elliptical and tangent arcs, iteration and
// copies of subpaths.

#include "QVGLayerInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace {

// Builds paths on top of a kit path and reads them back as a stream of commands. The adding
// functions mostly return nothing: they get the kit path through Addable, and a failed add marks
// the path invalid, so a caller can add many elements and test validity once at the end. Endpoint
// arcs go from MakeArcFrame to FinishArc, which finds centre and angles, and then to
// AppendEllipticArc, which emits cubics. Iteration drives the subpath copy, whose callback adds
// through the same public functions. A path is mutable until it is frozen by one of the copy
// functions, after which holders can share it.
constexpr float kTwoPi = 6.2831855f;
// The longest arc given to one cubic. At a quarter turn the cubic strays from a circle by less
// than a thousandth of the radius; longer pieces would drift visibly.
constexpr float kHalfPi = 1.5707964f;
// Conics are reported as quadratic pieces no further than this from the curve.
constexpr float kConicTolerance = 0.25f;

// How an arc joins the path. Continue emits neither a move nor a line, so the path must already
// stand at the arc's start.
enum ArcStart : uint8_t { kArcContinue = 0, kArcMove = 1, kArcLine = 2 };

float Radians(float degrees)
{
    return float(double(degrees) * M_PI / 180.0);
}

kit::Point ToKit(const QVGPoint& point)
{
    return { point.x, point.y };
}

// A path that may be added to: valid and mutable. Adding to a valid path
// that is not mutable poisons it.
kit::Path* Addable(QVGPath* path)
{
    if (path == nullptr || !path->valid) return nullptr;
    if (!path->is_mutable) {
        // The mark is on the shared object, so every holder of this path sees it as invalid from
        // now on.
        path->valid = false;
        return nullptr;
    }
    return path->path;
}

// The kit wants edges: centre (10, 20) with radii (3, 4) gives left 7, top 16, right 13, bottom
// 24.
kit::Rect OvalBox(const QVGPoint& centre, const QVGSize& radii)
{
    float left = centre.x - radii.width, top = centre.y - radii.height;
    return { left, top, left + radii.width * 2, top + radii.height * 2 };
}

// Adds one cubic for a piece of at most a quarter turn, starting at angle theta on an ellipse
// turned by phi. Angles are in radians.
void AppendArcPiece(kit::Path& path, ArcStart start, float cx, float cy, float rx, float ry, float theta,
    float delta, float phi)
{
    // The control distance is 4/3 · tan(delta / 4), about 0.5523 for a quarter turn. It takes the
    // sign of delta, so backward pieces need no separate case.
    float k = float(std::tan(double(delta * 0.25f)));
    k = k * 4.0f / 3.0f;
    float cos_phi = float(std::cos(double(phi))), sin_phi = float(std::sin(double(phi)));
    float c0 = float(std::cos(double(theta))), s0 = float(std::sin(double(theta)));
    float c1 = float(std::cos(double(theta + delta))), s1 = float(std::sin(double(theta + delta)));
    // Points are first placed on the unrotated ellipse around the origin; this turns them by phi
    // and moves them to the centre.
    auto place = [&](float x, float y) {
        return kit::Point { cx + x * cos_phi - y * sin_phi, cy + y * cos_phi + x * sin_phi };
    };
    kit::Point s = place(rx * c0, ry * s0);
    kit::Point e = place(rx * c1, ry * s1);
    // The control points lie along the ellipse's tangents, forward from the start and backward
    // from the end, so neighbouring pieces join smoothly.
    kit::Point control1 = place(rx * c0 - k * rx * s0, ry * s0 + k * ry * c0);
    kit::Point control2 = place(rx * c1 + k * rx * s1, ry * s1 - k * ry * c1);
    if (start == kArcMove) path.moveTo(s);
    if (start == kArcLine) path.lineTo(s);
    path.cubicTo(control1, control2, e);
}

// Splits a sweep into quarter turns and a remainder: 200 degrees becomes pieces of 90, 90 and 20,
// and -100 becomes -90 and -10.
void AppendEllipticArc(kit::Path& path, ArcStart start, float cx, float cy, float rx, float ry, float theta,
    float delta, float phi)
{
    // An angle that is not a number, or an infinite start, places no arc.
    if (!std::isfinite(theta)) return;
    theta = std::fmod(theta, kTwoPi);
    // More than a full turn retraces the ellipse, and the kit's own arcs stop
    // at one turn: so do these, which also keeps a huge or infinite sweep from
    // adding pieces without end. A sweep that is not a number adds nothing.
    delta = std::clamp(delta, -kTwoPi, kTwoPi);
    float remaining = delta;
    ArcStart mode = start;
    // A sweep of 0 or one that is not a number fails both tests, so not even the opening move or
    // line is added.
    if (delta > 0) {
        while (remaining > 0) {
            float piece = std::min(remaining, kHalfPi);
            AppendArcPiece(path, mode, cx, cy, rx, ry, theta, piece, phi);
            // Only the first piece may open or join a subpath; another move here would break the
            // arc into separate subpaths.
            mode = kArcContinue;
            theta += piece;
            remaining -= piece;
        }
    } else if (delta < 0) {
        while (remaining < 0) {
            float piece = -std::min(-remaining, kHalfPi);
            AppendArcPiece(path, mode, cx, cy, rx, ry, theta, piece, phi);
            mode = kArcContinue;
            theta += piece;
            remaining -= piece;
        }
    }
}

// The signed angle from u to v.
double VectorAngle(double ux, double uy, double vx, double vy)
{
    double length = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
    // A vector of zero length has no direction, so its angle counts as 0 instead of dividing by
    // zero.
    double cosine = length == 0 ? 1 : (ux * vx + uy * vy) / length;
    // Rounding can push the cosine of parallel vectors slightly past 1, where acos would give not
    // a number.
    double angle = std::acos(std::max(-1.0, std::min(1.0, cosine)));
    // The cross product gives the sign: from (1, 0) to (0, 1) is +90 degrees and the reverse is
    // -90. Opposite vectors give +180.
    return ux * vy - uy * vx < 0 ? -angle : angle;
}

kit::Point LastPoint(const kit::Path& path)
{
    // The result of getLastPoint is not tested, so the origin is preset for a path that has no
    // last point.
    kit::Point point { 0, 0 };
    path.getLastPoint(point);
    return point;
}

// Steps 3 and 4 of an endpoint arc: the midpoint frame, the radii grown to
// reach, and the centre in the rotated frame (positive root).
struct ArcFrame {
    double x1, y1; // P1 in the rotated frame, relative to the midpoint
    double rx, ry;
    // The centre relative to the midpoint. Negating both values gives the other ellipse through
    // the same two points.
    double cx, cy;
    double mx, my;
    double cos_phi, sin_phi;
};

ArcFrame MakeArcFrame(kit::Point p1, kit::Point p2, float rx, float ry, float phi, bool negate)
{
    ArcFrame f {};
    f.mx = (double(p1.x) + p2.x) / 2;
    f.my = (double(p1.y) + p2.y) / 2;
    double dx = p1.x - f.mx, dy = p1.y - f.my;
    f.cos_phi = std::cos(double(phi));
    f.sin_phi = std::sin(double(phi));
    // Turning by -phi lines the ellipse's axes up with the coordinate axes, which the equations
    // below rely on.
    double c = std::cos(-double(phi)), s = std::sin(-double(phi));
    f.x1 = dx * c - dy * s;
    f.y1 = dy * c + dx * s;
    f.rx = std::fabs(double(rx));
    f.ry = std::fabs(double(ry));
    // Above 1 the ellipse is too small to span the chord. The radii must not be 0 here; the
    // callers draw a line in that case.
    double lambda = f.y1 * f.y1 / (f.ry * f.ry) + f.x1 * f.x1 / (f.rx * f.rx);
    if (lambda > 1) {
        // Both radii grow by the same factor until the ellipse just reaches. From (0, 0) to (10,
        // 0) with radii 3, lambda is 25/9, the radii become 5 and the centre is the midpoint.
        double grow = std::sqrt(lambda);
        f.rx *= grow;
        f.ry *= grow;
        f.cx = f.cy = 0;
    } else {
        double rx2 = f.rx * f.rx, ry2 = f.ry * f.ry;
        double numerator = rx2 * ry2 - rx2 * f.y1 * f.y1 - ry2 * f.x1 * f.x1;
        double denominator = ry2 * f.x1 * f.x1 + rx2 * f.y1 * f.y1;
        // For (0, 0) to (6, 0) with radii 5 this is sqrt(400 / 225) = 4/3, which puts the centre 4
        // from the midpoint. The clamp to 0 absorbs rounding when the ellipse barely reaches.
        double root = denominator == 0 ? 0 : std::sqrt(std::max(0.0, numerator / denominator));
        if (negate) root = -root;
        f.cx = root * f.rx * f.y1 / f.ry;
        f.cy = -root * f.ry * f.x1 / f.rx;
    }
    return f;
}

// Steps 5 to 8: the centre, the angles and the arc, continuing from P1.
void FinishArc(kit::Path& path, const ArcFrame& f, double cx, double cy, bool positive, float phi, kit::Point p2)
{
    // Turns the centre back by phi and adds the midpoint, returning to the path's own coordinates.
    double centre_x = cx * f.cos_phi - cy * f.sin_phi + f.mx;
    double centre_y = cx * f.sin_phi + cy * f.cos_phi + f.my;
    // An ellipse so flat that the radii grown to reach P2 leave the float
    // range (a radius the size of a denormal against an ordinary chord) is
    // drawn as the straight line to P2, as a radius of 0 is.
    double reach = std::max(f.rx, f.ry) + std::max(std::fabs(centre_x), std::fabs(centre_y));
    // The comparison is negated so that a reach that is not a number also takes the straight line.
    if (!(reach <= double(std::numeric_limits<float>::max()))) {
        path.lineTo(p2);
        return;
    }
    // Dividing by the radii maps the ellipse to a unit circle. Around the midpoint P2 is exactly
    // -P1, hence the negated x1 and y1 for the end.
    double ux = (f.x1 - cx) / f.rx, uy = (f.y1 - cy) / f.ry;
    double vx = (-f.x1 - cx) / f.rx, vy = (-f.y1 - cy) / f.ry;
    double theta = VectorAngle(1, 0, ux, uy);
    double delta = VectorAngle(ux, uy, vx, vy);
    delta = std::fmod(delta, double(kTwoPi));
    // VectorAngle gives the shorter way round; a full turn is added when the wanted direction
    // differs, so -90 degrees in the positive direction becomes 270.
    if (positive && delta < 0) delta += 2 * M_PI;
    if (!positive && delta > 0) delta -= 2 * M_PI;
    AppendEllipticArc(path, kArcContinue, float(centre_x), float(centre_y), float(f.rx), float(f.ry), float(theta),
        float(delta), phi);
}

void ArcTo(kit::Path& path, const QVGSize& radii, float phi, bool large_arc, bool sweep, kit::Point p2)
{
    // This has to come before MakeArcFrame, which divides by both radii.
    if (radii.width == 0 || radii.height == 0) {
        path.lineTo(p2);
        return;
    }
    kit::Point p1 = LastPoint(path);
    // Equal end points leave the ellipse undetermined, so nothing is added.
    if (p1 == p2) return;
    // Equal flags take the negative root. With radii 5 from (0, 0) to (6, 0), a small positive arc
    // keeps the positive root, is centred at (3, 4) and spans about 74 degrees.
    ArcFrame f = MakeArcFrame(p1, p2, radii.width, radii.height, phi, large_arc == sweep);
    FinishArc(path, f, f.cx, f.cy, sweep, phi, p2);
}

struct IterateState {
    QVGPathIterateCallback callback;
    void* context;
};

} // namespace

// ---- lifetime and copies ---------------------------------------------------

bool QVGPathCreateMutable(QVGPath*& r_path)
{
    r_path = nullptr;
    // The record comes from calloc but the kit path from new, so QVGPathRelease has to delete one
    // and free the other.
    auto* path = static_cast<QVGPath*>(std::calloc(1, sizeof(QVGPath)));
    if (path == nullptr) return false;
    path->path = new (std::nothrow) kit::Path;
    if (path->path == nullptr) {
        std::free(path);
        return false;
    }
    path->valid = true;
    path->is_mutable = true;
    path->references = 1;
    r_path = path;
    return true;
}

QVGPath* QVGPathRetain(QVGPath* path)
{
    if (path != nullptr) path->references += 1;
    return path;
}

void QVGPathRelease(QVGPath* path)
{
    if (path == nullptr || --path->references != 0) return;
    delete path->path;
    std::free(path);
}

bool QVGPathIsValid(const QVGPath* path)
{
    return path != nullptr && path->valid;
}

bool QVGPathIsMutable(const QVGPath* path)
{
    return path != nullptr && path->is_mutable;
}

bool QVGPathIsEmpty(const QVGPath* path)
{
    // Unlike the two tests above, this needs a path that is not null.
    return path->path->isEmpty();
}

bool QVGPathIsEqualTo(const QVGPath* path, const QVGPath* other)
{
    if (path == nullptr || other == nullptr) return false;
    // Compares the geometry alone; validity and mutability play no part.
    return *path->path == *other->path;
}

// Gives an immutable path owned by the caller, or null on failure. An already immutable source is
// shared by taking another reference instead of being duplicated.
void QVGPathCopy(QVGPath* path, QVGPath*& r_copy)
{
    r_copy = nullptr;
    if (!QVGPathIsValid(path)) return;
    if (!path->is_mutable) {
        r_copy = QVGPathRetain(path);
        return;
    }
    QVGPath* copy;
    if (!QVGPathCreateMutable(copy)) return;
    QVGPathAddPath(copy, path);
    if (!copy->valid) {
        QVGPathRelease(copy);
        return;
    }
    // Frozen only after the contents are in, because QVGPathAddPath would mark an immutable target
    // invalid.
    copy->is_mutable = false;
    r_copy = copy;
}

// Exchanges the caller's reference for an immutable path. If r_copy comes back null, the caller
// still owns its reference to the source.
void QVGPathCopyAndRelease(QVGPath* path, QVGPath*& r_copy)
{
    r_copy = nullptr;
    if (!QVGPathIsValid(path)) return;
    if (!path->is_mutable) {
        // The caller's reference moves to r_copy, so the count does not change.
        r_copy = path;
        return;
    }
    // With a single holder nobody else can notice the change, so the path is frozen in place
    // without duplicating its points.
    if (path->references == 1) {
        path->is_mutable = false;
        r_copy = path;
        return;
    }
    QVGPathCopy(path, r_copy);
    if (QVGPathIsValid(r_copy)) QVGPathRelease(path);
}

// Makes a separate path even when the source is immutable, since the result is meant to be
// changed.
void QVGPathMutableCopy(QVGPath* path, QVGPath*& r_copy)
{
    r_copy = nullptr;
    if (!QVGPathIsValid(path)) return;
    QVGPath* copy;
    if (!QVGPathCreateMutable(copy)) return;
    *copy->path = *path->path;
    r_copy = copy;
}

void QVGPathMutableCopyAndRelease(QVGPath* path, QVGPath*& r_copy)
{
    QVGPathMutableCopy(path, r_copy);
    // The source is given up only when the copy exists; on failure the caller's reference remains.
    if (QVGPathIsValid(r_copy)) QVGPathRelease(path);
}

namespace {

struct SubpathState {
    QVGPath* target;
    // Both ends are inclusive. The fields are signed 64-bit so that number can start at -1 and
    // still be compared with any 32-bit index.
    int64_t first;
    int64_t last;
    int64_t number;
    bool reached_end;
};

bool CopySubpathElement(void* context, QVGPathCommand command, const QVGPoint* points, uint32_t)
{
    auto& state = *static_cast<SubpathState*>(context);
    if (command == kQVGPathCommandEnd) return true;
    if (command == kQVGPathCommandMoveTo) {
        state.number += 1;
        // Stops the iteration early, past the wanted range. The flag lets QVGPathCopySubpaths tell
        // this stop from a failure, as both return false.
        if (state.number > state.last) {
            state.reached_end = true;
            return false;
        }
    }
    if (state.number < state.first || state.number > state.last) return true;
    switch (command) {
    case kQVGPathCommandMoveTo: QVGPathMoveTo(state.target, points[0]); break;
    case kQVGPathCommandLineTo: QVGPathLineTo(state.target, points[0]); break;
    case kQVGPathCommandQuadraticTo: QVGPathQuadraticTo(state.target, points[0], points[1]); break;
    case kQVGPathCommandCubicTo: QVGPathCubicTo(state.target, points[0], points[1], points[2]); break;
    case kQVGPathCommandClose: QVGPathCloseSubpath(state.target); break;
    case kQVGPathCommandEnd: break;
    }
    // An add that fails marks the target invalid, and this ends the iteration at once.
    return QVGPathIsValid(state.target);
}

} // namespace

bool QVGPathCopySubpaths(QVGPath* path, uint32_t first, uint32_t last, QVGPath*& r_copy)
{
    r_copy = nullptr;
    if (!QVGPathIsValid(path)) return false;
    // The first move raises the number to 0. For first = last = 1 in a path of three subpaths,
    // subpath 0 is skipped, 1 is copied and the move of 2 stops the walk. A range that matches
    // nothing succeeds with an empty path.
    SubpathState state { nullptr, first, last, -1, false };
    if (!QVGPathCreateMutable(state.target)) return false;
    bool completed = QVGPathIterate(path, CopySubpathElement, &state);
    if (!(completed || state.reached_end) || !QVGPathIsValid(state.target)) {
        QVGPathRelease(state.target);
        return false;
    }
    r_copy = state.target;
    return true;
}

// ---- shapes ----------------------------------------------------------------

void QVGPathAddRectangle(QVGPath* path, const QVGRectangle& r)
{
    if (kit::Path* kit_path = Addable(path)) kit_path->addRect({ r.x, r.y, r.x + r.width, r.y + r.height });
}

void QVGPathAddRoundedRectangle(QVGPath* path, const QVGRectangle& r, float radius_x, float radius_y)
{
    if (kit::Path* kit_path = Addable(path))
        kit_path->addRoundRect({ r.x, r.y, r.x + r.width, r.y + r.height }, radius_x, radius_y);
}

void QVGPathAddEllipse(QVGPath* path, const QVGPoint& centre, const QVGSize& radii, float rotation)
{
    kit::Path* kit_path = Addable(path);
    if (kit_path == nullptr) return;
    if (rotation == 0) {
        kit_path->addOval(OvalBox(centre, radii));
        return;
    }
    // A rotated ellipse is a full turn from angle 0, drawn as four cubics, because the box given
    // to addOval cannot express rotation.
    AppendEllipticArc(*kit_path, kArcMove, centre.x, centre.y, radii.width, radii.height, 0, kTwoPi,
        Radians(rotation));
}

void QVGPathAddArc(QVGPath* path, const QVGPoint& centre, const QVGSize& radii, float rotation, float start_angle,
    float end_angle)
{
    kit::Path* kit_path = Addable(path);
    if (kit_path == nullptr) return;
    if (rotation == 0) {
        // The kit's arc takes degrees and a sweep, so 30 to 120 is passed as 30 and 90; the
        // rotated branch converts to radians.
        kit_path->arcTo(OvalBox(centre, radii), start_angle, end_angle - start_angle, true);
        return;
    }
    AppendEllipticArc(*kit_path, kArcMove, centre.x, centre.y, radii.width, radii.height, Radians(start_angle),
        Radians(end_angle - start_angle), Radians(rotation));
}

void QVGPathAddSector(QVGPath* path, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle)
{
    kit::Path* kit_path = Addable(path);
    if (kit_path == nullptr) return;
    // Starting at the centre makes the joining line to the arc one radius, and the close draws the
    // other.
    kit_path->moveTo(ToKit(centre));
    if (rotation == 0)
        kit_path->arcTo(OvalBox(centre, radii), start_angle, end_angle - start_angle, false);
    else
        AppendEllipticArc(*kit_path, kArcLine, centre.x, centre.y, radii.width, radii.height, Radians(start_angle),
            Radians(end_angle - start_angle), Radians(rotation));
    kit_path->close();
}

void QVGPathAddSegment(QVGPath* path, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle)
{
    kit::Path* kit_path = Addable(path);
    if (kit_path == nullptr) return;
    if (rotation == 0)
        kit_path->arcTo(OvalBox(centre, radii), start_angle, end_angle - start_angle, false);
    else
        AppendEllipticArc(*kit_path, kArcMove, centre.x, centre.y, radii.width, radii.height, Radians(start_angle),
            Radians(end_angle - start_angle), Radians(rotation));
    kit_path->close();
}

void QVGPathAddLine(QVGPath* path, const QVGPoint& from, const QVGPoint& to)
{
    kit::Path* kit_path = Addable(path);
    if (kit_path == nullptr) return;
    kit_path->moveTo(ToKit(from));
    kit_path->lineTo(ToKit(to));
}

namespace {

void AddPoly(QVGPath* path, const QVGPoint* points, uint32_t count, bool close)
{
    kit::Path* kit_path = Addable(path);
    if (kit_path == nullptr) return;
    std::vector<kit::Point> copy;
    try {
        // Reserving everything first means the push_back calls below never allocate, so running
        // out of memory shows up here and makes the path invalid instead of throwing.
        copy.reserve(count);
    } catch (const std::bad_alloc&) {
        path->valid = false;
        return;
    }
    for (uint32_t index = 0; index < count; index++) copy.push_back(ToKit(points[index]));
    kit_path->addPoly(copy.data(), int(count), close);
}

} // namespace

void QVGPathAddPolygon(QVGPath* path, const QVGPoint* points, uint32_t count)
{
    AddPoly(path, points, count, true);
}

void QVGPathAddPolyline(QVGPath* path, const QVGPoint* points, uint32_t count)
{
    AddPoly(path, points, count, false);
}

void QVGPathAddPath(QVGPath* path, const QVGPath* other)
{
    kit::Path* kit_path = Addable(path);
    if (kit_path == nullptr) return;
    // A null or invalid source makes the target invalid too, so an earlier failure is not lost
    // when paths are combined.
    if (!QVGPathIsValid(other)) {
        path->valid = false;
        return;
    }
    kit_path->addPath(*other->path);
}

// ---- elements --------------------------------------------------------------

void QVGPathMoveTo(QVGPath* path, const QVGPoint& point)
{
    // A null, invalid or immutable path takes no point, and nothing is returned to say so;
    // QVGPathIsValid tells afterwards.
    if (kit::Path* kit_path = Addable(path)) kit_path->moveTo(ToKit(point));
}

void QVGPathLineTo(QVGPath* path, const QVGPoint& point)
{
    if (kit::Path* kit_path = Addable(path)) kit_path->lineTo(ToKit(point));
}

void QVGPathQuadraticTo(QVGPath* path, const QVGPoint& control, const QVGPoint& end)
{
    if (kit::Path* kit_path = Addable(path)) kit_path->quadTo(ToKit(control), ToKit(end));
}

void QVGPathCubicTo(QVGPath* path, const QVGPoint& control1, const QVGPoint& control2, const QVGPoint& end)
{
    if (kit::Path* kit_path = Addable(path)) kit_path->cubicTo(ToKit(control1), ToKit(control2), ToKit(end));
}

void QVGPathCloseSubpath(QVGPath* path)
{
    if (kit::Path* kit_path = Addable(path)) kit_path->close();
}

void QVGPathArcTo(QVGPath* path, const QVGSize& radii, float rotation, bool large_arc, bool sweep, const QVGPoint& end)
{
    if (kit::Path* kit_path = Addable(path)) ArcTo(*kit_path, radii, Radians(rotation), large_arc, sweep, ToKit(end));
}

// Draws an arc to the end point without flags: of the two possible ellipses and directions it
// picks the one that best continues the path's incoming direction.
void QVGPathEllipticArcTo(QVGPath* path, const QVGSize& radii, float rotation, const QVGPoint& end)
{
    kit::Path* kit_path = Addable(path);
    if (kit_path == nullptr) return;
    kit::Point p2 = ToKit(end);
    float phi = Radians(rotation);
    if (radii.width == 0 || radii.height == 0) {
        kit_path->lineTo(p2);
        return;
    }
    kit::Point p1 = LastPoint(*kit_path);
    if (p1 == p2) return;
    ArcFrame f = MakeArcFrame(p1, p2, radii.width, radii.height, phi, false);
    int count = kit_path->countPoints();
    // The point before the last, which may be a control point, so the line from it to P1 gives the
    // incoming direction. With fewer than two points the origin stands in.
    kit::Point q = count >= 2 ? kit_path->getPoint(count - 2) : kit::Point { 0, 0 };
    double cx = f.cx, cy = f.cy;
    bool positive = true;
    // When both points coincide there is no incoming direction, and the positive root with a
    // positive sweep stands.
    if (!(q == p1)) {
        // The incoming direction in the rotated frame.
        double c = std::cos(-double(phi)), s = std::sin(-double(phi));
        // The previous point goes into the same midpoint frame as P1, so the two can be
        // subtracted.
        double qdx = q.x - f.mx, qdy = q.y - f.my;
        double qx = qdx * c - qdy * s, qy = qdy * c + qdx * s;
        double wx = f.x1 - qx, wy = f.y1 - qy;
        auto tangent_angle = [&](double ccx, double ccy) {
            double sx = (f.x1 - ccx) / f.rx, sy = (f.y1 - ccy) / f.ry;
            // The second vector is the ellipse's tangent at P1 for decreasing angles. An angle
            // near 0 therefore means the path already runs that way, and one near 180 degrees that
            // it runs the positive way.
            return std::fabs(VectorAngle(wx, wy, f.rx * sy, -f.ry * sx));
        };
        double alpha_a = tangent_angle(f.cx, f.cy), alpha_b = tangent_angle(-f.cx, -f.cy);
        // The smaller of alpha and 180 minus alpha measures the bend whichever way the arc runs.
        // With 60 for the first centre and 170 for the second, the bends are 60 and 10, so the
        // second wins and the sweep is positive. A tie keeps the first.
        if (std::min(alpha_b, M_PI - alpha_b) < std::min(alpha_a, M_PI - alpha_a)) {
            cx = -f.cx;
            cy = -f.cy;
            positive = alpha_b > M_PI - alpha_b;
        } else {
            positive = M_PI - alpha_a < alpha_a;
        }
    }
    FinishArc(*kit_path, f, cx, cy, positive, phi, p2);
}

void QVGPathTangentArcTo(QVGPath* path, const QVGPoint& corner, const QVGPoint& end, float radius)
{
    // This test is made without Addable, so an immutable path is left as it is and stays valid.
    if (path == nullptr || !path->valid || !path->is_mutable) return;
    kit::Path& kit_path = *path->path;
    kit::Point p0 = LastPoint(kit_path), p1 = ToKit(corner), p2 = ToKit(end);
    double lx = p0.x - p1.x, ly = p0.y - p1.y, nx = p2.x - p1.x, ny = p2.y - p1.y;
    double theta = VectorAngle(lx, ly, nx, ny);
    // The distance from the corner to where the circle touches each leg: radius 10 gives 10 at a
    // right angle and about 17.3 at 60 degrees.
    double distance = std::fabs(radius / std::tan(theta / 2));
    double l_length = std::sqrt(lx * lx + ly * ly), n_length = std::sqrt(nx * nx + ny * ny);
    // A leg shorter than that distance is used up to its far end, so the arc does not start behind
    // the current point. This branch also avoids dividing by a leg of length 0.
    kit::Point t0 = l_length > distance
        ? kit::Point { float(p1.x + lx * distance / l_length), float(p1.y + ly * distance / l_length) }
        : p0;
    kit::Point t1 = n_length > distance
        ? kit::Point { float(p1.x + nx * distance / n_length), float(p1.y + ny * distance / n_length) }
        : p2;
    kit_path.lineTo(t0);
    // The sign of theta tells the turn. From (0, 0) around (10, 0) to (10, 10) theta is -90
    // degrees, so the sweep is positive; radius 4 gives an arc from (6, 0) to (10, 4).
    ArcTo(kit_path, { radius, radius }, 0, false, theta < 0, t1);
    kit_path.lineTo(p2);
}

// ---- whole paths -----------------------------------------------------------

bool QVGPathTransform(QVGPath* path, const QVGAffineTransform& transform)
{
    // Refusing an immutable path here returns false and leaves it valid, unlike the adding
    // functions.
    if (!QVGPathIsValid(path) || !path->is_mutable) return false;
    path->path->transform(QVGAffineTransformToKitMatrix(transform));
    return true;
}

bool QVGPathGetBounds(const QVGPath* path, QVGRectangle& r_bounds)
{
    if (!QVGPathIsValid(path)) return false;
    kit::Rect bounds = path->path->getBounds();
    r_bounds = { bounds.left, bounds.top, bounds.width(), bounds.height() };
    return true;
}

bool QVGPathGetCurrentPoint(const QVGPath* path, QVGPoint& r_point)
{
    if (path == nullptr) return false;
    kit::Point point;
    // A path without a last point returns false and leaves r_point unwritten.
    if (!path->path->getLastPoint(point)) return false;
    r_point = { point.x, point.y };
    return true;
}

// Returns false both for an invalid path and when the callback stops the walk, so a callback that
// stops on purpose has to record that itself.
bool QVGPathIterate(const QVGPath* path, QVGPathIterateCallback callback, void* context)
{
    if (!QVGPathIsValid(path)) return false;
    kit::Path::Iter iter(*path->path);
    kit::Point p[4];
    std::vector<kit::Point> quads;
    for (;;) {
        kit::Verb verb = iter.next(p);
        QVGPoint points[3];
        switch (verb) {
        case kit::Verb::kMove:
            points[0] = { p[0].x, p[0].y };
            if (!callback(context, kQVGPathCommandMoveTo, points, 1)) return false;
            break;
        case kit::Verb::kLine:
            // The line the iterator produces for a close is skipped, because the close command
            // that follows already stands for it.
            if (iter.isCloseLine()) break;
            points[0] = { p[1].x, p[1].y };
            if (!callback(context, kQVGPathCommandLineTo, points, 1)) return false;
            break;
        case kit::Verb::kQuad:
            points[0] = { p[1].x, p[1].y };
            points[1] = { p[2].x, p[2].y };
            if (!callback(context, kQVGPathCommandQuadraticTo, points, 2)) return false;
            break;
        case kit::Verb::kConic: {
            // Emptied for each conic, since the pieces below are read from index 0; the vector is
            // kept outside the loop to reuse its memory.
            quads.clear();
            int count = kit::ConicToQuads(p[0], p[1], p[2], iter.conicWeight(), kConicTolerance, quads);
            for (int piece = 0; piece < count; piece++) {
                // Each piece stores a control and an end point, so piece 2 reads entries 4 and 5.
                // Its start is the end of the piece before.
                points[0] = { quads[size_t(piece) * 2].x, quads[size_t(piece) * 2].y };
                points[1] = { quads[size_t(piece) * 2 + 1].x, quads[size_t(piece) * 2 + 1].y };
                if (!callback(context, kQVGPathCommandQuadraticTo, points, 2)) return false;
            }
            break;
        }
        case kit::Verb::kCubic:
            for (int index = 0; index < 3; index++) points[index] = { p[index + 1].x, p[index + 1].y };
            if (!callback(context, kQVGPathCommandCubicTo, points, 3)) return false;
            break;
        case kit::Verb::kClose:
            if (!callback(context, kQVGPathCommandClose, nullptr, 0)) return false;
            break;
        // The end command is reported too, and the callback's answer to it becomes the result of
        // the whole iteration.
        case kit::Verb::kDone: return callback(context, kQVGPathCommandEnd, nullptr, 0);
        }
    }
}
