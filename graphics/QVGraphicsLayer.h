// The graphics layer's drawing interface: value arithmetic, paths, drawing
// contexts with states, clips and layers, paints and dashes, images and
// regions. C-style functions over reference-counted records; a failing
// operation clears the record's validity flag, which its owner tests after a
// sequence of calls.
#pragma once

#include "QVGMask.h"
#include "QVGraphics.h"

#include <QVBase.h>

#include <stddef.h>
#include <stdint.h>

typedef float QVGFloat;

// An absolute position. Arrays of these feed the polygon and polyline calls, which take a separate
// count.
struct QVGPoint {
    float x;
    float y;
};

// Besides extents, this carries the two radii of ellipses and arcs, where width and height are
// half the size of the full shape.
struct QVGSize {
    float width;
    float height;
};

// Non-premultiplied: alpha in bits 24 to 31, red 16 to 23, green 8 to 15, blue 0 to 7.
typedef uint32_t QVGColor;

// Compositing codes; 28 to 53 are the engine's old ink codes, composited as
// source over.
enum QVGBlendMode : uint32_t {
    // Zero is Clear, not source over, so a zero-filled record that holds a blend mode has to have
    // the mode set before it is used.
    kQVGBlendModeClear = 0,
    kQVGBlendModeCopy = 1,
    kQVGBlendModeSourceOver = 2,
    kQVGBlendModeSourceIn = 3,
    kQVGBlendModeSourceOut = 4,
    kQVGBlendModeSourceAtop = 5,
    kQVGBlendModeDestinationOver = 6,
    kQVGBlendModeDestinationIn = 7,
    kQVGBlendModeDestinationOut = 8,
    kQVGBlendModeDestinationAtop = 9,
    kQVGBlendModeXor = 10,
    kQVGBlendModePlusDarker = 11,
    kQVGBlendModePlusLighter = 12,
    kQVGBlendModeMultiply = 13,
    kQVGBlendModeScreen = 14,
    kQVGBlendModeOverlay = 15,
    kQVGBlendModeDarken = 16,
    kQVGBlendModeLighten = 17,
    kQVGBlendModeColorDodge = 18,
    kQVGBlendModeColorBurn = 19,
    kQVGBlendModeSoftLight = 20,
    kQVGBlendModeHardLight = 21,
    kQVGBlendModeDifference = 22,
    kQVGBlendModeExclusion = 23,
    kQVGBlendModeHue = 24,
    kQVGBlendModeSaturation = 25,
    kQVGBlendModeColor = 26,
    kQVGBlendModeLuminosity = 27,
    // These two only bound a range of 26 codes. The codes between them have no enumerators, but
    // the fixed uint32_t type can hold them, so test with both bounds and not by listing cases.
    kQVGBlendModeFirstLegacy = 28,
    kQVGBlendModeLastLegacy = 53,
};

// The rules differ where a path overlaps itself. For two nested rectangles drawn in the same
// direction, the inner area has winding 2: non-zero fills it, even-odd leaves a hole.
enum QVGFillRule : uint32_t { kQVGFillRuleNonZero = 0, kQVGFillRuleEvenOdd = 1 };
// Bevel is 0, so a zeroed value means bevel and not miter. The numbering is separate from the cap
// styles below, and the two must not be exchanged.
enum QVGJoinStyle : uint32_t { kQVGJoinStyleBevel = 0, kQVGJoinStyleRound = 1, kQVGJoinStyleMiter = 2 };
enum QVGCapStyle : uint32_t { kQVGCapStyleButt = 0, kQVGCapStyleRound = 1, kQVGCapStyleSquare = 2 };
// Taken by the image calls, pattern paints and the gradients chosen by QVGGradientFunction. The
// linear, radial, conical and sweep paint constructors have no filter argument.
enum QVGImageFilter : uint32_t {
    kQVGImageFilterNone = 0,
    kQVGImageFilterLow = 1,
    kQVGImageFilterMedium = 2,
    kQVGImageFilterHigh = 3,
};
// Stippled goes with the mask filter QVGStippleMask, which keeps covered pixels only where row +
// column is odd. A solid 4 by 4 mask keeps 8 of its 16 pixels.
enum QVGPaintStyle : uint32_t { kQVGPaintStylePlain = 0, kQVGPaintStyleStippled = 1 };

// How a raster's pixels reach a kit bitmap: referred to, copied into one
// shared immutable block, or copied into the bitmap's own rows.
enum QVGRasterMode : uint32_t {
    // The bitmap refers to the caller's memory, so the pixels must stay allocated for as long as
    // the bitmap is in use.
    kQVGRasterModeWrap = 0,
    // The pixels are copied, so the caller's buffer may go afterwards. The block is shared and
    // must not be written to.
    kQVGRasterModeSharedCopy = 1,
    kQVGRasterModeCopy = 2,
};

// Selects the shape by number for QVGLegacyGradientPaintCreate and the two context gradient
// setters. The other gradient paints choose their shape by the function called.
enum QVGGradientFunction : uint32_t {
    kQVGGradientFunctionLinear = 0,
    kQVGGradientFunctionRadial = 1,
    kQVGGradientFunctionConical = 2,
    kQVGGradientFunctionDiamond = 3,
    kQVGGradientFunctionSpiral = 4,
    kQVGGradientFunctionXY = 5,
    kQVGGradientFunctionSqrtXY = 6,
};

// Decides the colour where the gradient parameter leaves 0 to 1. At 1.25, pad uses the colour at
// 1, reflect the one at 0.75 and repeat the one at 0.25.
enum QVGGradientSpread : uint32_t {
    kQVGGradientSpreadPad = 0,
    kQVGGradientSpreadReflect = 1,
    kQVGGradientSpreadRepeat = 2,
};

// There is no command for a conic, which is why QVGPathIterate has to report conics as quadratic
// pieces. A callback should take its points by the command together with point_count.
enum QVGPathCommand : uint32_t {
    kQVGPathCommandEnd = 0,
    kQVGPathCommandMoveTo = 1,
    kQVGPathCommandLineTo = 2,
    kQVGPathCommandCubicTo = 3,
    kQVGPathCommandQuadraticTo = 4,
    kQVGPathCommandClose = 5,
};

// This interface handles these records by pointer. What a create or copy function hands out goes
// back through the release function of the same type; a region has no reference count and is
// destroyed instead.
struct QVGContext;
struct QVGPath;
struct QVGRegion;
struct QVGDashes;
struct QVGMask;
class QVGPaint;
class QVGGradientStops;

// ---- start-up --------------------------------------------------------------

bool QVGInitialize();
void QVGFinalize();
void QVGFlushCaches();

// ---- colours, rectangles, points, transforms -------------------------------

// Each component mapped to max(min(c × 255, 255), 0), truncated.
QVGColor QVGColorMakeWithComponents(float red, float green, float blue, float alpha);

QVGRectangle QVGRectangleIntersection(const QVGRectangle& r1, const QVGRectangle& r2);
QVGRectangle QVGRectangleUnion(const QVGRectangle& r1, const QVGRectangle& r2);
QVGIntegerRectangle QVGIntegerRectangleIntersection(const QVGIntegerRectangle& r1, const QVGIntegerRectangle& r2);
QVGIntegerRectangle QVGIntegerRectangleMake(int32_t x, int32_t y, uint32_t width, uint32_t height);
// A QVGRectangle cannot hold a turned shape, so under rotation or skew the result cannot be the
// exact image. Map the four corners as points where the exact outline matters.
QVGRectangle QVGRectangleApplyAffineTransform(const QVGRectangle& rect, const QVGAffineTransform& t);
QVGIntegerRectangle QVGIntegerRectangleApplyAffineTransform(
    const QVGIntegerRectangle& rect, const QVGAffineTransform& t);
// Uses the mapping given at QVGAffineTransform: with a scale of 2 and a translation of (10, 0),
// the point (2, 3) goes to (14, 6).
QVGPoint QVGPointApplyAffineTransform(const QVGPoint& point, const QVGAffineTransform& t);
QVGSize QVGSizeApplyAffineTransform(const QVGSize& size, const QVGAffineTransform& t);

// Takes degrees, while the C math functions take radians: a quarter turn is 90 here.
QVGAffineTransform QVGAffineTransformMakeRotation(float degrees);
QVGAffineTransform QVGAffineTransformMakeSkew(float x_factor, float y_factor);
// Mapping (0, 0, 10, 10) onto (5, 5, 20, 20) needs a scale of 2 and an offset of 5, so the corner
// (10, 10) lands on (25, 25). A source with no width or no height defines no such scale.
QVGAffineTransform QVGAffineTransformMakeRectToRect(const QVGRectangle& from, const QVGRectangle& to);
// R · t: the rotation applied after t.
QVGAffineTransform QVGAffineTransformRotate(const QVGAffineTransform& t, float degrees);
// The Pre forms put the new step before t instead of after it. With t a translation of (10, 0),
// rotating afterwards swings that offset around the origin; rotating first leaves it as it is.
QVGAffineTransform QVGAffineTransformPreRotate(const QVGAffineTransform& t, float degrees);
QVGAffineTransform QVGAffineTransformTranslate(const QVGAffineTransform& t, float dx, float dy);
// The offset passes through t's linear part. With t a scale of 2, an offset of (3, 0) changes tx
// by 6 here and by 3 in QVGAffineTransformTranslate.
QVGAffineTransform QVGAffineTransformPreTranslate(const QVGAffineTransform& t, float dx, float dy);
// Leaves the translation alone, unlike QVGAffineTransformScale: for a translation of 10 and a
// scale of 2, tx stays 10 here and becomes 20 there.
QVGAffineTransform QVGAffineTransformPreScale(const QVGAffineTransform& t, float sx, float sy);
QVGAffineTransform QVGAffineTransformSkew(const QVGAffineTransform& t, float x_factor, float y_factor);
QVGAffineTransform QVGAffineTransformPreSkew(const QVGAffineTransform& t, float x_factor, float y_factor);
// No determinant test: a singular transform gives non-finite coefficients.
QVGAffineTransform QVGAffineTransformInvert(const QVGAffineTransform& t);
// Three point pairs give six equations for the six coefficients. Source points on one line do not
// determine a transform, so test the result before using r_transform.
bool QVGAffineTransformMakeFromPoints(const QVGPoint source[3], const QVGPoint target[3],
    QVGAffineTransform& r_transform);

// Integer rectangles in edge form.
struct QVGIntegerEdges {
    int32_t left;
    int32_t top;
    // A far edge, not a width: x -2 with width 5 becomes left -2 and right 3.
    int32_t right;
    int32_t bottom;
};
QVGIntegerEdges QVGIntegerEdgesUnion(const QVGIntegerEdges& e1, const QVGIntegerEdges& e2);
// Compare the edges before converting the result to a QVGIntegerRectangle. The sizes there are
// unsigned, so left 10 with right 5 would turn into a huge width instead of an empty one.
QVGIntegerEdges QVGIntegerEdgesIntersection(const QVGIntegerEdges& e1, const QVGIntegerEdges& e2);
QVGIntegerEdges QVGIntegerEdgesOffset(const QVGIntegerEdges& edges, int32_t dx, int32_t dy);
// The amounts apply to both opposite edges: 0 to 10 with dx 2 becomes -2 to 12, so the width grows
// by 4.
QVGIntegerEdges QVGIntegerEdgesOutset(const QVGIntegerEdges& edges, int32_t dx, int32_t dy);
// a1 x + b1 y = c1, a2 x + b2 y = c2; false when singular or inexact.
bool QVGSolveLinearEquations(float a1, float b1, float c1, float a2, float b2, float c2,
    float& r_x, float& r_y);

// The origin is signed, so a mask may begin left of or above the origin of its space. There is no
// stride field: the spacing of the rows has to follow from the format and the width.
struct QVGMaskDescription {
    QVGMaskFormat format;
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    void* pixels;
};
bool QVGMaskCreate(const QVGMaskDescription& description, QVGMask*& r_mask);
void QVGMaskRelease(QVGMask* mask);
QVGRectangle QVGMaskGetBounds(const QVGMask* mask);

// ---- paths -----------------------------------------------------------------

typedef bool (*QVGPathIterateCallback)(void* context, QVGPathCommand command,
    const QVGPoint* points, uint32_t point_count);

// On success the caller owns one reference, to be given back with QVGPathRelease or one of the
// AndRelease copies.
bool QVGPathCreateMutable(QVGPath*& r_path);
QVGPath* QVGPathRetain(QVGPath* path);
void QVGPathRelease(QVGPath* path);
// The building calls below return nothing, so a failure among them shows only here. Test once
// after the sequence, before the path is used.
bool QVGPathIsValid(const QVGPath* path);
bool QVGPathIsMutable(const QVGPath* path);
bool QVGPathIsEmpty(const QVGPath* path);
bool QVGPathIsEqualTo(const QVGPath* path, const QVGPath* other);
void QVGPathCopy(QVGPath* path, QVGPath*& r_copy);
// Also gives up the caller's reference to path, so path must not be used or released again
// afterwards unless another reference is held. It suits the last step of building a path.
void QVGPathCopyAndRelease(QVGPath* path, QVGPath*& r_copy);
void QVGPathMutableCopy(QVGPath* path, QVGPath*& r_copy);
void QVGPathMutableCopyAndRelease(QVGPath* path, QVGPath*& r_copy);
bool QVGPathCopySubpaths(QVGPath* path, uint32_t first, uint32_t last, QVGPath*& r_copy);

void QVGPathAddRectangle(QVGPath* path, const QVGRectangle& rect);
void QVGPathAddRoundedRectangle(QVGPath* path, const QVGRectangle& rect, float radius_x, float radius_y);
// The shape is given by its centre and radii, not by a bounding box: centre (10, 10) with radii
// (5, 3) and no rotation spans 5 to 15 across and 7 to 13 down.
void QVGPathAddEllipse(QVGPath* path, const QVGPoint& centre, const QVGSize& radii, float rotation);
void QVGPathAddArc(QVGPath* path, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle);
// A sector is bounded by the arc and the two radii at its ends, like a slice of a pie; the arc
// call above adds the curve alone.
void QVGPathAddSector(QVGPath* path, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle);
// A segment is bounded by the arc and the straight chord between its ends, so it does not pass
// through the centre as a sector does.
void QVGPathAddSegment(QVGPath* path, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle);
void QVGPathAddLine(QVGPath* path, const QVGPoint& from, const QVGPoint& to);
// A polygon joins its last point back to the first; the polyline below stays open, which matters
// for stroking, where an open end gets a cap and a closed corner a join.
void QVGPathAddPolygon(QVGPath* path, const QVGPoint* points, uint32_t count);
void QVGPathAddPolyline(QVGPath* path, const QVGPoint* points, uint32_t count);
void QVGPathAddPath(QVGPath* path, const QVGPath* other);

void QVGPathMoveTo(QVGPath* path, const QVGPoint& point);
void QVGPathLineTo(QVGPath* path, const QVGPoint& point);
void QVGPathQuadraticTo(QVGPath* path, const QVGPoint& control, const QVGPoint& end);
void QVGPathCubicTo(QVGPath* path, const QVGPoint& control1, const QVGPoint& control2, const QVGPoint& end);
void QVGPathCloseSubpath(QVGPath* path);
// Given radii and two end points generally allow two ellipses with two arcs each. The flags pick
// one of the four: large_arc the longer way round, sweep the direction. The arc starts at the
// current point.
void QVGPathArcTo(QVGPath* path, const QVGSize& radii, float rotation, bool large_arc, bool sweep,
    const QVGPoint& end);
void QVGPathEllipticArcTo(QVGPath* path, const QVGSize& radii, float rotation, const QVGPoint& end);
// The arc touches the line from the current point to the corner and the line from the corner
// towards end. At a right angle it touches them one radius away from the corner, so it need not
// reach end.
void QVGPathTangentArcTo(QVGPath* path, const QVGPoint& corner, const QVGPoint& end, float radius);

// Changes the path itself; take a mutable copy first if the old outline is still needed.
bool QVGPathTransform(QVGPath* path, const QVGAffineTransform& transform);
bool QVGPathGetBounds(const QVGPath* path, QVGRectangle& r_bounds);
bool QVGPathGetCurrentPoint(const QVGPath* path, QVGPoint& r_point);
// Conics are reported as quadratic pieces within a quarter of a unit.
bool QVGPathIterate(const QVGPath* path, QVGPathIterateCallback callback, void* context);

// ---- contexts: creation, state, transforms, clips, layers ------------------

// Five optional effects composed when a layer with effects ends.
struct QVGLayerEffects {
    struct {
        QVGColor color;
        // Zero here is kQVGBlendModeClear, so clearing the record is not enough to set up an
        // effect that is then switched on.
        QVGBlendMode blend_mode;
    } color_overlay;
    struct {
        QVGColor color;
        QVGBlendMode blend_mode;
        float size;
        float spread;
        uint8_t inverted;
    } inner_glow;
    struct {
        QVGColor color;
        QVGBlendMode blend_mode;
        float size;
        float spread;
        float x_offset;
        float y_offset;
        uint8_t knockout;
    } inner_shadow;
    struct {
        QVGColor color;
        QVGBlendMode blend_mode;
        float size;
        float spread;
        uint8_t inverted;
    } outer_glow;
    struct {
        QVGColor color;
        QVGBlendMode blend_mode;
        float size;
        float spread;
        float x_offset;
        float y_offset;
        uint8_t knockout;
    } drop_shadow;
    // These flags say which of the structs above are in use. The values of an effect can stay
    // filled in while its flag is 0, and clearing the whole record leaves the five effects off.
    uint8_t has_color_overlay;
    uint8_t has_inner_glow;
    uint8_t has_inner_shadow;
    uint8_t has_outer_glow;
    uint8_t has_drop_shadow;
};

enum QVGAlphaKind : uint8_t { kQVGOpaque = 0, kQVGHasAlpha = 1 };

bool QVGContextCreate(uint32_t width, uint32_t height, QVGAlphaKind alpha, QVGContext*& r_context);
// The caller supplies the rows to draw into, so they have to stay allocated until the context is
// finished with them. A separate stride allows rows longer than width, as for a part of a larger
// bitmap.
bool QVGContextCreateWithPixels(uint32_t width, uint32_t height, uint32_t stride, void* pixels,
    QVGAlphaKind alpha, QVGContext*& r_context);
// Needs no QVGAlphaKind, since the raster's format already says whether its pixels have alpha.
bool QVGContextCreateWithRaster(const QVGRaster& raster, QVGContext*& r_context);
QVGContext* QVGContextRetain(QVGContext* context);
void QVGContextRelease(QVGContext* context);
// State and drawing calls that return void report a failure only through this flag, so check it
// after a sequence of them.
bool QVGContextIsValid(const QVGContext* context);
void* QVGContextGetPixelPointer(const QVGContext* context);
uint32_t QVGContextGetWidth(const QVGContext* context);
uint32_t QVGContextGetHeight(const QVGContext* context);
bool QVGContextIsLayerOpaque(const QVGContext* context);

// Saves and restores nest: a restore goes back to the most recent save not yet restored. Keep them
// balanced on early exits too, or later drawing runs with the wrong state.
void QVGContextSave(QVGContext* context);
void QVGContextRestore(QVGContext* context);
void QVGContextSetOpacity(QVGContext* context, float opacity);
void QVGContextSetBlendMode(QVGContext* context, QVGBlendMode mode);
void QVGContextSetShouldAntialias(QVGContext* context, bool antialias);
bool QVGContextGetShouldAntialias(const QVGContext* context);
// The distance by which the straight pieces may stray from a true curve. A larger value gives
// fewer pieces and coarser curves.
void QVGContextSetFlatness(QVGContext* context, float flatness);

// Replaces the current transform, while the concat, translate, scale and rotate calls below build
// on it.
void QVGContextSetTransform(QVGContext* context, const QVGAffineTransform& transform);
void QVGContextConcatTransform(QVGContext* context, const QVGAffineTransform& transform);
void QVGContextTranslate(QVGContext* context, float dx, float dy);
void QVGContextScale(QVGContext* context, float sx, float sy);
void QVGContextRotate(QVGContext* context, float degrees);
void QVGContextResetTransform(QVGContext* context);
QVGAffineTransform QVGContextGetDeviceTransform(const QVGContext* context);

// Narrows the present clip, so repeated calls can only shrink the drawable area. The SetClip calls
// replace it instead.
void QVGContextClipToRect(QVGContext* context, const QVGRectangle& rect);
void QVGContextSetClipToRect(QVGContext* context, const QVGRectangle& rect);
// Has no path argument: it uses the path built up on the context, which must therefore be in place
// before the call.
void QVGContextClipToPath(QVGContext* context);
void QVGContextClipToRegion(QVGContext* context, const QVGRegion* region);
// The region is in device pixels, so the context's transform does not move it, unlike the region
// given to QVGContextClipToRegion.
void QVGContextClipToDeviceRegion(QVGContext* context, const QVGRegion* region);
void QVGContextSetClipToDeviceRegion(QVGContext* context, const QVGRegion* region);
QVGRectangle QVGContextGetClipBounds(const QVGContext* context);
// Whole device pixels, whereas QVGContextGetClipBounds gives floating-point bounds; do not mix the
// two under a transform.
QVGIntegerRectangle QVGContextGetDeviceClipBounds(const QVGContext* context);

enum QVGLayerForce : uint8_t { kQVGLayerIfNeeded = 0, kQVGLayerForced = 1 };
void QVGContextBeginLayer(QVGContext* context, QVGLayerForce force);
void QVGContextBeginLayerWithEffects(QVGContext* context, const QVGRectangle& rect,
    const QVGLayerEffects* effects);
// Ends the innermost open layer of either kind, and for one begun with effects this is where they
// are composed. A layer left open keeps its content from reaching what lies beneath.
void QVGContextEndLayer(QVGContext* context);

// ---- contexts: paths, fill, stroke, images ---------------------------------

void QVGContextBeginPath(QVGContext* context);
// From here on the calls mirror the path functions, with the context holding the path under
// construction.
void QVGContextAddRectangle(QVGContext* context, const QVGRectangle& rect);
void QVGContextAddRoundedRectangle(QVGContext* context, const QVGRectangle& rect, float radius_x, float radius_y);
void QVGContextAddEllipse(QVGContext* context, const QVGPoint& centre, const QVGSize& radii, float rotation);
void QVGContextAddArc(QVGContext* context, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle);
void QVGContextAddSector(QVGContext* context, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle);
void QVGContextAddSegment(QVGContext* context, const QVGPoint& centre, const QVGSize& radii, float rotation,
    float start_angle, float end_angle);
void QVGContextAddLine(QVGContext* context, const QVGPoint& from, const QVGPoint& to);
void QVGContextAddPolygon(QVGContext* context, const QVGPoint* points, uint32_t count);
void QVGContextAddPolyline(QVGContext* context, const QVGPoint* points, uint32_t count);
void QVGContextAddPath(QVGContext* context, const QVGPath* path);
void QVGContextAddDot(QVGContext* context, const QVGPoint& point);
void QVGContextMoveTo(QVGContext* context, const QVGPoint& point);
void QVGContextLineTo(QVGContext* context, const QVGPoint& point);
void QVGContextQuadraticTo(QVGContext* context, const QVGPoint& control, const QVGPoint& end);
void QVGContextCubicTo(QVGContext* context, const QVGPoint& control1, const QVGPoint& control2,
    const QVGPoint& end);
void QVGContextArcTo(QVGContext* context, const QVGSize& radii, float rotation, bool large_arc, bool sweep,
    const QVGPoint& end);
void QVGContextCloseSubpath(QVGContext* context);
// Hands the caller a path of its own, to be released with QVGPathRelease.
void QVGContextCopyPath(QVGContext* context, QVGPath*& r_path);

// Takes its path, paint and fill rule from the context, so these have to be set before the call.
bool QVGContextFill(QVGContext* context);
bool QVGContextStroke(QVGContext* context);
bool QVGContextFillAndStroke(QVGContext* context);

void QVGContextDrawPixels(QVGContext* context, const QVGRaster& raster, const QVGRectangle& dst,
    QVGImageFilter filter);
void QVGContextDrawImage(QVGContext* context, const QVGImage* image, const QVGRectangle& dst,
    QVGImageFilter filter);
// Stretches the src part of the image to fill dst: a src 10 wide drawn into a dst 20 wide is
// doubled.
void QVGContextDrawRectOfImage(QVGContext* context, const QVGImage* image, const QVGRectangle& src,
    const QVGRectangle& dst, QVGImageFilter filter);
// Corners keep their size, edges stretch along one axis and the centre along both. For an image 30
// wide with a centre from 10 to 20, drawn 50 wide, the sides stay 10 each and the middle grows
// from 10 to 30.
void QVGContextDrawImageWithCenter(QVGContext* context, const QVGImage* image,
    const QVGRectangle& center, const QVGRectangle& dst, QVGImageFilter filter);
bool QVGContextCopyImage(QVGContext* context, QVGImage*& r_image);

// Platform text is drawn and measured through QVGPlatformText.h.

// ---- paints and dashes -----------------------------------------------------

bool QVGSolidPaintCreate(float red, float green, float blue, float alpha, QVGPaint*& r_paint);
bool QVGPatternPaintCreate(QVGImage* image, const QVGAffineTransform& transform, QVGImageFilter filter,
    QVGPaint*& r_paint);
// The two arrays run in parallel: entry i of offsets belongs to entry i of colors, and both need
// count entries.
bool QVGGradientStopsCreate(const float* offsets, const QVGColor* colors, uint32_t count,
    QVGGradientStops*& r_stops);
bool QVGGradientStopsCreateWithFloatColors(const float* offsets, const float* colors, uint32_t count,
    QVGGradientStops*& r_stops);
// The parameter runs along the line from start to end. With start (0, 0) and end (100, 0), x 25
// gives 0.25, and x 125 gives 1.25, which is left to the spread.
bool QVGLinearGradientPaintCreate(const QVGPoint& start, const QVGPoint& end, QVGGradientStops* stops,
    QVGGradientSpread spread, const QVGAffineTransform& transform, QVGPaint*& r_paint);
// The parameter is the distance from the centre over the radius: 25 away with radius 50 gives 0.5.
bool QVGRadialGradientPaintCreate(const QVGPoint& centre, float radius, QVGGradientStops* stops,
    QVGGradientSpread spread, const QVGAffineTransform& transform, QVGPaint*& r_paint);
// Conical here means a blend between two circles. The gradient that follows the angle around a
// point is the sweep paint below.
bool QVGConicalGradientPaintCreate(const QVGPoint& start, float start_radius, const QVGPoint& end,
    float end_radius, QVGGradientStops* stops, QVGGradientSpread spread, const QVGAffineTransform& transform,
    QVGPaint*& r_paint);
bool QVGSweepGradientPaintCreate(const QVGPoint& centre, QVGGradientStops* stops, QVGGradientSpread spread,
    const QVGAffineTransform& transform, QVGPaint*& r_paint);
// Takes no points or radius, so the transform has to give the gradient its place and size.
bool QVGLegacyGradientPaintCreate(QVGGradientFunction function, QVGGradientStops* stops, bool mirror,
    bool wrap, uint32_t repeat_count, const QVGAffineTransform& transform, QVGImageFilter filter,
    QVGPaint*& r_paint);
void QVGPaintRelease(QVGPaint* paint);
QVGPaint* QVGPaintRetain(QVGPaint* paint);
void QVGGradientStopsRelease(QVGGradientStops* stops);

void QVGContextSetFillRGBA(QVGContext* context, float red, float green, float blue, float alpha);
void QVGContextSetStrokeRGBA(QVGContext* context, float red, float green, float blue, float alpha);
void QVGContextSetFillPattern(QVGContext* context, QVGImage* image, const QVGAffineTransform& transform,
    QVGImageFilter filter);
void QVGContextSetStrokePattern(QVGContext* context, QVGImage* image, const QVGAffineTransform& transform,
    QVGImageFilter filter);
// The options of a gradient set on a context: mirrored copies, the ramp
// repeated beyond the unit length, the number of copies in it.
struct QVGGradientOptions {
    // With repeat_count 2, position 0.6 falls 0.2 into the second copy; mirrored, that copy runs
    // backwards and shows the colour at 0.8.
    bool mirror;
    bool wrap;
    uint32_t repeat_count;
};
void QVGContextSetFillGradient(QVGContext* context, QVGGradientFunction function, const float* offsets,
    const QVGColor* colors, uint32_t count, const QVGGradientOptions& options,
    const QVGAffineTransform& transform, QVGImageFilter filter);
void QVGContextSetStrokeGradient(QVGContext* context, QVGGradientFunction function, const float* offsets,
    const QVGColor* colors, uint32_t count, const QVGGradientOptions& options,
    const QVGAffineTransform& transform, QVGImageFilter filter);
void QVGContextSetFillPaint(QVGContext* context, QVGPaint* paint);
void QVGContextSetStrokePaint(QVGContext* context, QVGPaint* paint);
void QVGContextSetFillNone(QVGContext* context);
void QVGContextSetStrokeNone(QVGContext* context);
void QVGContextSetFillOpacity(QVGContext* context, float opacity);
void QVGContextSetStrokeOpacity(QVGContext* context, float opacity);
void QVGContextSetFillRule(QVGContext* context, QVGFillRule rule);
void QVGContextSetFillPaintStyle(QVGContext* context, QVGPaintStyle style);
void QVGContextSetStrokePaintStyle(QVGContext* context, QVGPaintStyle style);
// The stroke is centred on the path, so a width of 4 reaches 2 to either side.
void QVGContextSetStrokeWidth(QVGContext* context, float width);
// Bounds miter length over stroke width, and matters to miter joins only. A right-angled corner
// has a ratio of about 1.41; sharper corners have larger ones, and those beyond the limit are
// bevelled.
void QVGContextSetStrokeMiterLimit(QVGContext* context, float limit);
void QVGContextSetStrokeJoinStyle(QVGContext* context, QVGJoinStyle style);
void QVGContextSetStrokeCapStyle(QVGContext* context, QVGCapStyle style);
// The lengths alternate between dash and gap, and the phase is how far into the pattern the stroke
// starts. With lengths 4 and 2 and phase 1, the first dash is 3 long, then a gap of 2, then a full
// 4.
void QVGContextSetStrokeDashes(QVGContext* context, float phase, const float* lengths, uint32_t count);
void QVGContextSetStrokeDashPhase(QVGContext* context, float phase);
void QVGContextSetStrokeDashLengths(QVGContext* context, const float* lengths, uint32_t count);

bool QVGDashesCreate(float phase, const float* lengths, uint32_t count, QVGDashes*& r_dashes);
QVGDashes* QVGDashesRetain(QVGDashes* dashes);
void QVGDashesRelease(QVGDashes* dashes);

// ---- images ----------------------------------------------------------------

bool QVGImageCreateWithRasterNoCopy(const QVGRaster& raster, QVGImage*& r_image);
bool QVGImageCreateWithRasterShared(const QVGRaster& raster, QVGImage*& r_image);
// Lets the caller choose at run time between referring to the pixels and the two ways of copying
// them. With the wrap mode the raster's memory must outlive the image's use of it.
bool QVGImageCreateWithRasterAndMode(const QVGRaster& raster, QVGRasterMode mode, QVGImage*& r_image);
bool QVGImageIsValid(const QVGImage* image);
QVGSize QVGImageGetSize(const QVGImage* image);
// Not the opposite of QVGImageHasPartialAlpha: an image whose alpha values are just 0 and 255 has
// no partial alpha, yet is not opaque.
bool QVGImageIsOpaque(const QVGImage* image);
// Test the result before reading r_pixel. The coordinates are unsigned, so a negative one turns
// into a very large value.
bool QVGImageGetPixel(const QVGImage* image, uint32_t x, uint32_t y, uint32_t& r_pixel);
bool QVGImageHasPartialTransparency(const QVGImage* image);

// ---- regions ---------------------------------------------------------------

typedef bool (*QVGRegionIterateCallback)(void* context, const QVGIntegerRectangle& rect);

bool QVGRegionCreate(QVGRegion*& r_region);
// Regions are not reference counted: one owner destroys each, and a second owner needs its own
// QVGRegionCopy.
void QVGRegionDestroy(QVGRegion* region);
bool QVGRegionCopy(const QVGRegion* region, QVGRegion*& r_copy);
bool QVGRegionIsEmpty(const QVGRegion* region);
// The bounds can cover ground outside the region: rectangles 10 by 10 at x 0 and x 20 give bounds
// 30 wide, including the gap between them.
QVGIntegerRectangle QVGRegionGetBounds(const QVGRegion* region);
bool QVGRegionSetEmpty(QVGRegion* region);
// The Set calls discard what the region held, the Add calls join to it and the Intersect calls
// keep the common part. They change the region in place, so copy it first if the old area is still
// needed.
bool QVGRegionSetRect(QVGRegion* region, const QVGIntegerRectangle& rect);
bool QVGRegionSetRegion(QVGRegion* region, const QVGRegion* other);
bool QVGRegionAddRect(QVGRegion* region, const QVGIntegerRectangle& rect);
bool QVGRegionAddRegion(QVGRegion* region, const QVGRegion* other);
bool QVGRegionIntersectRect(QVGRegion* region, const QVGIntegerRectangle& rect);
bool QVGRegionIntersectRegion(QVGRegion* region, const QVGRegion* other);
bool QVGRegionTranslate(QVGRegion* region, int32_t dx, int32_t dy);
bool QVGRegionIterate(const QVGRegion* region, QVGRegionIterateCallback callback, void* context);
// Leaves the source as it was and gives the caller a new region to destroy. Regions are made of
// whole-number rectangles, so a rotated or fractionally scaled outline can only be approximated.
bool QVGRegionCopyWithTransform(const QVGRegion* region, const QVGAffineTransform& transform,
    QVGRegion*& r_copy);
