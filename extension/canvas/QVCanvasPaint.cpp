// The canvas's solid paints, gradient stops and gradients: the ramp rules,
// the gradient's geometry as a transform of the unit space, and a colour's
// pixel for the graphics layer.

#include "QVCanvasInternal.h"
#include "QVCanvasTypes.h"

#include "QVAutoValue.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Makes, reads and changes four kinds of custom value: solid paints, image patterns, gradient
// stops and gradients. A maker retains the references it stores, MakeValue copies the payload
// bytes into a new value, and the destroy callbacks give the references back. Payloads are not
// edited in place: a setter builds a complete replacement from the old payload and swaps it in as
// its last step, so a failure leaves the caller's variable alone. Gradient changes pass through
// ChangeGradient, and the point, scale, rotate and translate calls go through StepGradient first,
// because a gradient's three points are derived from its transform.
struct SolidPaint {
    QVCanvasColorRef color;
};

// Holds a reference to both values for as long as the pattern lives: the maker retains them and
// DestroyPattern releases them.
struct Pattern {
    QVCanvasImageRef image;
    QVCanvasTransformRef transform;
};

struct GradientStop {
    // Not limited when a stop is made; CheckRamp and QVCanvasGradientAddStop hold it to 0 to 1
    // when the stop goes into a gradient.
    float offset;
    QVCanvasColorRef color;
};

enum : uint8_t {
    // Single bits of the gradient's flags field, so the two can be on together: mirror and wrap
    // give 1 | 2 = 3.
    kGradientFlagMirror = 1u << 0,
    kGradientFlagWrap = 1u << 1,
};

// Views the payload as the given struct with no check of the value's type, so the caller must
// already know what the value is; IsStop does that test for list elements. The result refers into
// the value and is good while the value lives.
template<typename Payload> Payload& PayloadOf(QVValueRef value)
{
    return *static_cast<Payload*>(QVCustomValueGetPayload(value));
}

// ---- callbacks ---------------------------------------------------------------

void DestroySolidPaint(QVValueRef value)
{
    QVValueRelease(PayloadOf<SolidPaint>(value).color);
}

// Paints match when their colours match by value, so two paints made apart from equal colours are
// equal.
bool SolidPaintsEqual(QVValueRef value, QVValueRef other)
{
    return QVValueIsEqualTo(PayloadOf<SolidPaint>(value).color, PayloadOf<SolidPaint>(other).color);
}

uint32_t HashSolidPaint(QVValueRef value)
{
    return QVValueHash(PayloadOf<SolidPaint>(value).color);
}

void DestroyPattern(QVValueRef value)
{
    QVValueRelease(PayloadOf<Pattern>(value).image);
    QVValueRelease(PayloadOf<Pattern>(value).transform);
}

bool PatternsEqual(QVValueRef value, QVValueRef other)
{
    const Pattern& a = PayloadOf<Pattern>(value);
    const Pattern& b = PayloadOf<Pattern>(other);
    return QVValueIsEqualTo(a.image, b.image) && QVValueIsEqualTo(a.transform, b.transform);
}

// Mixes the same two fields that PatternsEqual compares, so equal patterns hash alike.
uint32_t HashPattern(QVValueRef value)
{
    const Pattern& pattern = PayloadOf<Pattern>(value);
    return QVValueHash(pattern.transform) ^ QVValueHash(pattern.image);
}

void DestroyStop(QVValueRef value)
{
    QVValueRelease(PayloadOf<GradientStop>(value).color);
}

bool StopsEqual(QVValueRef value, QVValueRef other)
{
    const GradientStop& a = PayloadOf<GradientStop>(value);
    const GradientStop& b = PayloadOf<GradientStop>(other);
    // Offsets are compared exactly, with no tolerance: stops at 0.5 and 0.5001 differ even when
    // they have the same colour.
    return a.offset == b.offset && QVValueIsEqualTo(a.color, b.color);
}

uint32_t HashStop(QVValueRef value)
{
    const GradientStop& stop = PayloadOf<GradientStop>(value);
    return QVValueHash(stop.color) ^ QVHashDouble(stop.offset);
}

// Gives back the two references that QVCanvasGradientCreate retained. A further field that holds a
// reference would need a retain there and a release here.
void DestroyGradient(QVValueRef value)
{
    QVCanvasGradient& gradient = PayloadOf<QVCanvasGradient>(value);
    QVValueRelease(gradient.ramp);
    QVValueRelease(gradient.transform);
}

bool GradientsEqual(QVValueRef value, QVValueRef other)
{
    const QVCanvasGradient& a = PayloadOf<QVCanvasGradient>(value);
    const QVCanvasGradient& b = PayloadOf<QVCanvasGradient>(other);
    return a.type == b.type && a.flags == b.flags && a.repeat == b.repeat && a.filter == b.filter
        && QVValueIsEqualTo(a.ramp, b.ramp) && QVValueIsEqualTo(a.transform, b.transform);
}

// Type and filter take no part, so gradients that differ in just those share a hash and
// GradientsEqual tells them apart. Equal gradients still hash alike, since what is mixed in is a
// subset of what is compared.
uint32_t HashGradient(QVValueRef value)
{
    const QVCanvasGradient& gradient = PayloadOf<QVCanvasGradient>(value);
    return QVValueHash(gradient.ramp) ^ QVValueHash(gradient.transform)
        ^ QVHashInteger(gradient.repeat) ^ QVHashUInteger(gradient.flags);
}

// Declines to describe the value and leaves the out string untouched; the four callback tables
// below share it.
bool DescribeNothing(QVValueRef, QVStringRef*)
{
    return false;
}

// ---- making -------------------------------------------------------------------

template<typename Payload>
bool MakeValue(QVTypeInfoRef type, const Payload& payload, QVValueRef* r_value)
{
    QVValueRef value = nullptr;
    if (!QVValueCreateCustom(type, sizeof(Payload), &value)) return false;
    // The bytes are copied without retaining anything, so the references in the payload pass to
    // the new value. Callers therefore retain before calling, and Payload has to be a struct that
    // can be copied byte by byte.
    std::memcpy(QVCustomValueGetPayload(value), &payload, sizeof(Payload));
    return QVCanvasValueInter(value, r_value);
}

// The type code is tested first, so the type info is asked for just on custom values; a number or
// a string in the list is turned down by the first half.
bool IsStop(QVValueRef value)
{
    return QVValueGetTypeCode(value) == kQVValueTypeCodeCustom
        && QVValueGetTypeInfo(value) == QVCanvasGradientStopTypeInfo();
}

// Throws and hands back the result, so that CheckRamp and QVCanvasGradientAddStop can refuse an
// element and return in one statement.
bool RefuseElement()
{
    return QVErrorThrowGeneric(QVSTR("a gradient ramp holds only gradient stops"));
}

// Every element a stop, every offset in 0 to 1, offsets never decreasing.
bool CheckRamp(QVProperListRef ramp)
{
    // The offset of the element before. It has no meaning until index 1, which is why the order
    // test skips index 0.
    float previous = 0;
    for (uint32_t index = 0; index < QVProperListGetLength(ramp); index++) {
        QVValueRef element = QVProperListFetchElementAtIndex(ramp, index);
        // Must come before the payload is read: on another kind of value the cast in PayloadOf
        // would read bytes that are not a stop.
        if (!IsStop(element)) return RefuseElement();
        float offset = PayloadOf<GradientStop>(element).offset;
        // Written as a negated range test so that a not-a-number offset, for which the comparisons
        // are false, is refused as well.
        if (!(offset >= 0 && offset <= 1))
            return QVCanvasThrowError(kQVCanvasGradientStopRangeErrorTypeInfo);
        // Equal neighbours pass: 0, 0.5, 0.5, 1 is a valid ramp, while 0, 0.6, 0.4 fails at index
        // 2 because 0.4 is below 0.6.
        if (index > 0 && offset < previous)
            return QVCanvasThrowError(kQVCanvasGradientStopOrderErrorTypeInfo);
        previous = offset;
    }
    return true;
}

template<typename Change> bool ChangeGradient(QVValueRef* x_gradient, Change change)
{
    // A copy of the record whose ramp and transform still belong to the old gradient. The change
    // may put other borrowed references in their place, because QVCanvasGradientCreate retains
    // whatever ends up in the record.
    QVCanvasGradient gradient = QVCanvasGradientGetRecord(*x_gradient);
    if (!change(gradient)) return false;
    QVValueRef replacement = nullptr;
    if (!QVCanvasGradientCreate(gradient, &replacement)) return false;
    // Done last, once nothing more can fail. Until here the caller still has the old gradient,
    // which also keeps the borrowed ramp and transform alive.
    QVCanvasValueReplace(x_gradient, replacement);
    return true;
}

// Changes the gradient's transform through a function of the old one.
template<typename Step> bool StepGradient(QVValueRef* x_gradient, Step step)
{
    // The step gets the current matrix and returns the whole new one. SetGradientPoint ignores the
    // argument and returns a matrix worked out from the points instead.
    QVGAffineTransform t
        = step(QVCanvasTransformGetQVGAffineTransform(QVCanvasGradientGetRecord(*x_gradient).transform));
    QVAutoValueRef transform;
    if (!QVCanvasTransformCreateWithQVGAffineTransform(t, transform.Out())) return false;
    // The gradient takes its own reference to the transform on the way through ChangeGradient, so
    // the local one is needed just until this call returns.
    return QVCanvasGradientSetTransform(transform, x_gradient);
}

enum class GradientPoint { From, To, Via };

// Reads the three points, replaces one and rebuilds the matrix from them, so the other two stay
// where they were. Starting from the identity, with points (0,0), (1,0) and (0,1), moving from to
// (2,3) gives a = 1 - 2 = -1, b = 0 - 3 = -3, c = 0 - 2 = -2, d = 1 - 3 = -2, tx = 2 and ty = 3;
// to is then read back as (-1 + 2, -3 + 3) = (1,0).
bool SetGradientPoint(GradientPoint which, QVCanvasPointRef point, QVValueRef* x_gradient)
{
    QVGPoint from {}, to {}, via {};
    QVCanvasGradientGetPoints(*x_gradient, from, to, via);
    QVGPoint p = QVCanvasPointGetQVGPoint(point);
    switch (which) {
    case GradientPoint::From: from = p; break;
    case GradientPoint::To: to = p; break;
    case GradientPoint::Via: via = p; break;
    }
    return StepGradient(x_gradient, [&](const QVGAffineTransform&) {
        // The inverse of QVCanvasGradientGetPoints: the first two pairs are the vectors from the
        // start point to the other two points, and the start point is the translation. The two
        // functions must be changed together.
        return QVGAffineTransform { to.x - from.x, to.y - from.y, via.x - from.x, via.y - from.y,
            from.x, from.y };
    });
}

// Works out the three points and picks one; what is neither From nor To falls through to via.
bool GetGradientPoint(GradientPoint which, QVValueRef gradient, QVCanvasPointRef* r_point)
{
    QVGPoint from {}, to {}, via {};
    QVCanvasGradientGetPoints(gradient, from, to, via);
    return QVCanvasPointCreateWithQVGPoint(
        which == GradientPoint::From ? from : which == GradientPoint::To ? to : via, r_point);
}

bool SetFlag(bool value, uint8_t flag, QVValueRef* x_gradient)
{
    return ChangeGradient(x_gradient, [&](QVCanvasGradient& g) {
        // The casts are there because the bit operators widen to int. With both bits set (3),
        // clearing mirror gives 3 & ~1 = 2, so wrap stays on.
        g.flags = value ? uint8_t(g.flags | flag) : uint8_t(g.flags & ~flag);
        return true;
    });
}

} // namespace

// The slots are positional: after the leading number come destroy, copy, equal, hash and describe,
// in the same order in the four tables. Equal and hash have to be changed as a pair, or equal
// values could hash apart.
const QVCustomValueCallbacks kQVCanvasSolidPaintCallbacks = { 0, DestroySolidPaint,
    QVCanvasCopyShared, SolidPaintsEqual, HashSolidPaint, DescribeNothing, nullptr, nullptr };
const QVCustomValueCallbacks kQVCanvasPatternCallbacks = { 0, DestroyPattern,
    QVCanvasCopyShared, PatternsEqual, HashPattern, DescribeNothing, nullptr, nullptr };
const QVCustomValueCallbacks kQVCanvasGradientStopCallbacks = { 0, DestroyStop,
    QVCanvasCopyShared, StopsEqual, HashStop, DescribeNothing, nullptr, nullptr };
const QVCustomValueCallbacks kQVCanvasGradientCallbacks = { 0, DestroyGradient,
    QVCanvasCopyShared, GradientsEqual, HashGradient, DescribeNothing, nullptr, nullptr };

// Packs the colour as alpha, red, green and blue from the highest byte down. Opaque with red 1,
// green 0.5 and blue 0 gives 0xFFFF7F00.
uint32_t QVCanvasColorToPixel(QVCanvasColorRef color)
{
    QVCanvasColor c = QVCanvasColorGetRecord(color);
    auto byte = [](float component) {
        // Clamping comes before the conversion, since a float outside the unsigned range has no
        // defined result there: 1.2 gives 255 and -0.1 gives 0. The fraction is then cut, not
        // rounded, so 0.5 * 255 = 127.5 becomes 127.
        float scaled = std::clamp(component * 255.0f, 0.0f, 255.0f);
        return uint32_t(scaled);
    };
    return byte(c.alpha) << 24 | byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

// ---- solid paints ---------------------------------------------------------------

bool QVCanvasSolidPaintCreateWithColor(QVCanvasColorRef color, QVValueRef* r_paint)
{
    // Retained up front because MakeValue copies the bare pointer; the failure branch gives the
    // reference back.
    SolidPaint paint { QVValueRetain(color) };
    if (!MakeValue(QVCanvasSolidPaintTypeInfo(), paint, r_paint)) {
        QVValueRelease(paint.color);
        return false;
    }
    return true;
}

bool QVCanvasSolidPaintMakeWithColor(QVCanvasColorRef color, QVValueRef* r_paint)
{
    return QVCanvasSolidPaintCreateWithColor(color, r_paint);
}

// The out colour carries a reference of its own, so it stays good after the paint is gone and the
// caller has to release it.
bool QVCanvasSolidPaintGetColor(QVValueRef paint, QVCanvasColorRef* r_color)
{
    *r_color = QVValueRetain(PayloadOf<SolidPaint>(paint).color);
    return true;
}

bool QVCanvasSolidPaintSetColor(QVCanvasColorRef color, QVValueRef* x_paint)
{
    QVValueRef replacement = nullptr;
    if (!QVCanvasSolidPaintCreateWithColor(color, &replacement)) return false;
    // The paint variable is touched just after the new paint exists, so a failed create leaves it
    // holding the old one.
    QVCanvasValueReplace(x_paint, replacement);
    return true;
}

// ---- patterns ----------------------------------------------------------------------

namespace {

// A pattern of the image under the transform made by the step; nothing is
// made when the transform cannot be.
bool MakePatternWith(QVCanvasImageRef image, const QVGAffineTransform& t, QVValueRef* r_pattern)
{
    // QVCanvasPatternCreateWithImage retains the transform for the pattern, so this local
    // reference has to last just until that call returns.
    QVAutoValueRef transform;
    if (!QVCanvasTransformCreateWithQVGAffineTransform(t, transform.Out())) return false;
    return QVCanvasPatternCreateWithImage(image, transform, r_pattern);
}

// Changes the pattern's transform to itself times the step.
bool StepPattern(QVValueRef* x_pattern, const QVGAffineTransform& step)
{
    // The old transform is the left factor and the step the right one. The gradient steps further
    // down multiply in the same order; swapping the factors would change the result for, say, a
    // scale applied to a translated pattern.
    QVGAffineTransform t = QVCanvasTransformProduct(
        QVCanvasTransformGetQVGAffineTransform(PayloadOf<Pattern>(*x_pattern).transform), step);
    QVValueRef replacement = nullptr;
    // The image is borrowed from the old pattern, and the new one retains it before the old one is
    // replaced.
    if (!MakePatternWith(PayloadOf<Pattern>(*x_pattern).image, t, &replacement)) return false;
    QVCanvasValueReplace(x_pattern, replacement);
    return true;
}

// Turns a list of two floats into a translation; a list that does not convert ends in the
// translation format error, and the two outputs then keep what the caller put in them.
bool TranslationListParse(QVProperListRef list, float& r_dx, float& r_dy)
{
    float d[2];
    if (!QVCanvasProperListToFloats(list, 2, d))
        return QVCanvasThrowError(kQVCanvasTranslationListFormatErrorTypeInfo);
    r_dx = d[0];
    r_dy = d[1];
    return true;
}

} // namespace

// Where the pattern makers and setters come together. It retains image and transform itself, so
// callers may pass borrowed ones, such as fields of the pattern that is about to be replaced.
bool QVCanvasPatternCreateWithImage(
    QVCanvasImageRef image, QVCanvasTransformRef transform, QVValueRef* r_pattern)
{
    Pattern pattern { QVValueRetain(image), QVValueRetain(transform) };
    if (!MakeValue(QVCanvasPatternTypeInfo(), pattern, r_pattern)) {
        QVValueRelease(pattern.image);
        QVValueRelease(pattern.transform);
        return false;
    }
    return true;
}

// Returns the pattern's own reference without retaining it, unlike QVCanvasPatternGetImage; the
// caller must not release it or use it longer than the pattern lives.
QVCanvasImageRef QVCanvasPatternGetImageValue(QVValueRef pattern)
{
    return PayloadOf<Pattern>(pattern).image;
}

// Borrowed in the same way as the image above.
QVCanvasTransformRef QVCanvasPatternGetTransformValue(QVValueRef pattern)
{
    return PayloadOf<Pattern>(pattern).transform;
}

bool QVCanvasPatternMakeWithImage(QVCanvasImageRef image, QVValueRef* r_pattern)
{
    return QVCanvasPatternCreateWithImage(image, QVCanvasIdentityTransform(), r_pattern);
}

bool QVCanvasPatternMakeWithTransformedImage(
    QVCanvasImageRef image, QVCanvasTransformRef transform, QVValueRef* r_pattern)
{
    return QVCanvasPatternCreateWithImage(image, transform, r_pattern);
}

bool QVCanvasPatternMakeWithScaledImage(
    QVCanvasImageRef image, float sx, float sy, QVValueRef* r_pattern)
{
    return MakePatternWith(image, QVCanvasScaleTransform(sx, sy), r_pattern);
}

bool QVCanvasPatternMakeWithImageScaledWithList(
    QVCanvasImageRef image, QVProperListRef list, QVValueRef* r_pattern)
{
    float sx = 1, sy = 1;
    return QVCanvasScaleListParse(list, sx, sy)
        && MakePatternWith(image, QVCanvasScaleTransform(sx, sy), r_pattern);
}

bool QVCanvasPatternMakeWithRotatedImage(QVCanvasImageRef image, float degrees, QVValueRef* r_pattern)
{
    return MakePatternWith(image, QVCanvasRotationTransform(degrees), r_pattern);
}

bool QVCanvasPatternMakeWithTranslatedImage(
    QVCanvasImageRef image, float dx, float dy, QVValueRef* r_pattern)
{
    return MakePatternWith(image, QVCanvasTranslationTransform(dx, dy), r_pattern);
}

bool QVCanvasPatternMakeWithImageTranslatedWithList(
    QVCanvasImageRef image, QVProperListRef list, QVValueRef* r_pattern)
{
    float dx = 0, dy = 0;
    return TranslationListParse(list, dx, dy)
        && MakePatternWith(image, QVCanvasTranslationTransform(dx, dy), r_pattern);
}

bool QVCanvasPatternGetImage(QVValueRef pattern, QVCanvasImageRef* r_image)
{
    *r_image = QVValueRetain(PayloadOf<Pattern>(pattern).image);
    return true;
}

bool QVCanvasPatternSetImage(QVCanvasImageRef image, QVValueRef* x_pattern)
{
    QVValueRef replacement = nullptr;
    // The old transform is carried over, so changing the image does not undo earlier scaling,
    // rotation or translation.
    if (!QVCanvasPatternCreateWithImage(image, PayloadOf<Pattern>(*x_pattern).transform, &replacement))
        return false;
    QVCanvasValueReplace(x_pattern, replacement);
    return true;
}

bool QVCanvasPatternGetTransform(QVValueRef pattern, QVCanvasTransformRef* r_transform)
{
    *r_transform = QVValueRetain(PayloadOf<Pattern>(pattern).transform);
    return true;
}

bool QVCanvasPatternSetTransform(QVCanvasTransformRef transform, QVValueRef* x_pattern)
{
    QVValueRef replacement = nullptr;
    if (!QVCanvasPatternCreateWithImage(PayloadOf<Pattern>(*x_pattern).image, transform, &replacement))
        return false;
    QVCanvasValueReplace(x_pattern, replacement);
    return true;
}

// Combines the given transform with the present one, where QVCanvasPatternSetTransform puts it in
// the old one's place.
bool QVCanvasPatternTransform(QVValueRef* x_pattern, QVCanvasTransformRef transform)
{
    return StepPattern(x_pattern, QVCanvasTransformGetQVGAffineTransform(transform));
}

bool QVCanvasPatternScale(QVValueRef* x_pattern, float sx, float sy)
{
    return StepPattern(x_pattern, QVCanvasScaleTransform(sx, sy));
}

bool QVCanvasPatternScaleWithList(QVValueRef* x_pattern, QVProperListRef list)
{
    float sx = 1, sy = 1;
    // When the list is refused the pattern is not touched, and the parser's false is passed on.
    return QVCanvasScaleListParse(list, sx, sy) && QVCanvasPatternScale(x_pattern, sx, sy);
}

bool QVCanvasPatternRotate(QVValueRef* x_pattern, float degrees)
{
    return StepPattern(x_pattern, QVCanvasRotationTransform(degrees));
}

bool QVCanvasPatternTranslate(QVValueRef* x_pattern, float dx, float dy)
{
    return StepPattern(x_pattern, QVCanvasTranslationTransform(dx, dy));
}

bool QVCanvasPatternTranslateWithList(QVValueRef* x_pattern, QVProperListRef list)
{
    float dx = 0, dy = 0;
    return TranslationListParse(list, dx, dy) && QVCanvasPatternTranslate(x_pattern, dx, dy);
}

// ---- gradient stops ---------------------------------------------------------------

bool QVCanvasGradientStopCreate(float offset, QVCanvasColorRef color, QVValueRef* r_stop)
{
    // The offset is taken as it comes, so a stop at 1.5 can exist by itself; it is refused when a
    // ramp is to take it in.
    GradientStop stop { offset, QVValueRetain(color) };
    if (!MakeValue(QVCanvasGradientStopTypeInfo(), stop, r_stop)) {
        QVValueRelease(stop.color);
        return false;
    }
    return true;
}

bool QVCanvasGradientStopMake(float offset, QVCanvasColorRef color, QVValueRef* r_stop)
{
    return QVCanvasGradientStopCreate(offset, color, r_stop);
}

float QVCanvasGradientStopGetOffset(QVValueRef stop)
{
    return PayloadOf<GradientStop>(stop).offset;
}

bool QVCanvasGradientStopSetOffset(float offset, QVValueRef* x_stop)
{
    QVValueRef replacement = nullptr;
    // Makes a new stop with the old colour. A gradient whose ramp holds the old stop is not
    // affected, since that stop value itself does not change.
    if (!QVCanvasGradientStopCreate(offset, PayloadOf<GradientStop>(*x_stop).color, &replacement))
        return false;
    QVCanvasValueReplace(x_stop, replacement);
    return true;
}

bool QVCanvasGradientStopGetColor(QVValueRef stop, QVCanvasColorRef* r_color)
{
    *r_color = QVValueRetain(PayloadOf<GradientStop>(stop).color);
    return true;
}

bool QVCanvasGradientStopSetColor(QVCanvasColorRef color, QVValueRef* x_stop)
{
    QVValueRef replacement = nullptr;
    if (!QVCanvasGradientStopCreate(PayloadOf<GradientStop>(*x_stop).offset, color, &replacement))
        return false;
    QVCanvasValueReplace(x_stop, replacement);
    return true;
}

// ---- gradients ----------------------------------------------------------------------

bool QVCanvasGradientCreate(const QVCanvasGradient& record, QVValueRef* r_gradient)
{
    QVCanvasGradient gradient = record;
    // These retains are why callers can fill the record with borrowed references, whether from an
    // old gradient or from their own arguments.
    QVValueRetain(gradient.ramp);
    QVValueRetain(gradient.transform);
    if (!MakeValue(QVCanvasGradientTypeInfo(), gradient, r_gradient)) {
        QVValueRelease(gradient.ramp);
        QVValueRelease(gradient.transform);
        return false;
    }
    return true;
}

// Copies the record without retaining, so its ramp and transform are good just while the gradient
// lives.
QVCanvasGradient QVCanvasGradientGetRecord(QVValueRef gradient)
{
    return PayloadOf<QVCanvasGradient>(gradient);
}

// Applies the matrix to the unit points (0,0), (1,0) and (0,1). With a = 10, b = 0, c = 0, d = 5,
// tx = 2 and ty = 3 the results are from (2,3), to (12,3) and via (2,8).
void QVCanvasGradientGetPoints(QVValueRef gradient, QVGPoint& r_from, QVGPoint& r_to, QVGPoint& r_via)
{
    QVGAffineTransform t
        = QVCanvasTransformGetQVGAffineTransform(PayloadOf<QVCanvasGradient>(gradient).transform);
    r_from = { t.tx, t.ty };
    r_to = { t.a + t.tx, t.b + t.ty };
    r_via = { t.c + t.tx, t.d + t.ty };
}

// Hands the code back as it came, with no lookup or check.
uint32_t QVCanvasGradientEvaluateType(uint32_t type)
{
    return type;
}

bool QVCanvasGradientMakeWithRamp(uint32_t type, QVProperListRef ramp, QVValueRef* r_gradient)
{
    // CheckRamp finds nothing to refuse in an empty list, so emptiness is tested on its own.
    if (QVProperListIsEmpty(ramp))
        return QVCanvasThrowError(kQVCanvasGradientInvalidRampErrorTypeInfo);
    if (!CheckRamp(ramp)) return false;
    // The identity transform puts the new gradient's points at (0,0), (1,0) and (0,1) until a
    // setter moves them.
    QVCanvasGradient gradient { type, ramp, 0, 1, QVCanvasIdentityTransform(), 0 };
    return QVCanvasGradientCreate(gradient, r_gradient);
}

bool QVCanvasGradientGetRamp(QVValueRef gradient, QVProperListRef* r_ramp)
{
    *r_ramp = QVValueRetain(PayloadOf<QVCanvasGradient>(gradient).ramp);
    return true;
}

bool QVCanvasGradientSetRamp(QVProperListRef ramp, QVValueRef* x_gradient)
{
    // Checked before ChangeGradient, so a bad list fails with its own error and the gradient keeps
    // its ramp.
    if (!CheckRamp(ramp)) return false;
    return ChangeGradient(x_gradient, [&](QVCanvasGradient& g) {
        g.ramp = ramp;
        return true;
    });
}

bool QVCanvasGradientGetTypeAsString(QVValueRef gradient, QVStringRef* r_string)
{
    // The gradient stores a code, and the name comes from the table; a code without an entry there
    // ends in the type error.
    if (QVCanvasNameForCode(
            kQVCanvasNameTableGradientTypes, PayloadOf<QVCanvasGradient>(gradient).type, r_string))
        return true;
    return QVCanvasThrowError(kQVCanvasGradientTypeErrorTypeInfo);
}

bool QVCanvasGradientSetTypeAsString(QVStringRef string, QVValueRef* x_gradient)
{
    uint32_t type = 0;
    // An unknown name fails before the gradient is touched.
    if (!QVCanvasNameLookup(kQVCanvasNameTableGradientTypes, string, &type))
        return QVCanvasThrowError(kQVCanvasGradientTypeErrorTypeInfo);
    return ChangeGradient(x_gradient, [&](QVCanvasGradient& g) {
        g.type = type;
        return true;
    });
}

int32_t QVCanvasGradientGetRepeat(QVValueRef gradient)
{
    return PayloadOf<QVCanvasGradient>(gradient).repeat;
}

bool QVCanvasGradientSetRepeat(int32_t repeat, QVValueRef* x_gradient)
{
    return ChangeGradient(x_gradient, [&](QVCanvasGradient& g) {
        g.repeat = repeat;
        return true;
    });
}

bool QVCanvasGradientGetWrap(QVValueRef gradient)
{
    return (PayloadOf<QVCanvasGradient>(gradient).flags & kGradientFlagWrap) != 0;
}

bool QVCanvasGradientSetWrap(bool wrap, QVValueRef* x_gradient)
{
    return SetFlag(wrap, kGradientFlagWrap, x_gradient);
}

bool QVCanvasGradientGetMirror(QVValueRef gradient)
{
    return (PayloadOf<QVCanvasGradient>(gradient).flags & kGradientFlagMirror) != 0;
}

bool QVCanvasGradientSetMirror(bool mirror, QVValueRef* x_gradient)
{
    return SetFlag(mirror, kGradientFlagMirror, x_gradient);
}

bool QVCanvasGradientGetFrom(QVValueRef gradient, QVCanvasPointRef* r_point)
{
    return GetGradientPoint(GradientPoint::From, gradient, r_point);
}

bool QVCanvasGradientSetFrom(QVCanvasPointRef point, QVValueRef* x_gradient)
{
    return SetGradientPoint(GradientPoint::From, point, x_gradient);
}

bool QVCanvasGradientGetTo(QVValueRef gradient, QVCanvasPointRef* r_point)
{
    return GetGradientPoint(GradientPoint::To, gradient, r_point);
}

bool QVCanvasGradientSetTo(QVCanvasPointRef point, QVValueRef* x_gradient)
{
    return SetGradientPoint(GradientPoint::To, point, x_gradient);
}

bool QVCanvasGradientGetVia(QVValueRef gradient, QVCanvasPointRef* r_point)
{
    return GetGradientPoint(GradientPoint::Via, gradient, r_point);
}

bool QVCanvasGradientSetVia(QVCanvasPointRef point, QVValueRef* x_gradient)
{
    return SetGradientPoint(GradientPoint::Via, point, x_gradient);
}

bool QVCanvasGradientGetTransform(QVValueRef gradient, QVCanvasTransformRef* r_transform)
{
    *r_transform = QVValueRetain(PayloadOf<QVCanvasGradient>(gradient).transform);
    return true;
}

// Replacing the transform moves from, to and via together, as the three are read from it.
bool QVCanvasGradientSetTransform(QVCanvasTransformRef transform, QVValueRef* x_gradient)
{
    return ChangeGradient(x_gradient, [&](QVCanvasGradient& g) {
        g.transform = transform;
        return true;
    });
}

bool QVCanvasGradientAddStop(QVValueRef stop, QVValueRef* x_gradient)
{
    // The new stop does not pass through CheckRamp, so its range is tested here. Its order needs
    // no test, because the insert position below keeps the ramp sorted.
    float offset = PayloadOf<GradientStop>(stop).offset;
    if (!(offset >= 0 && offset <= 1))
        return QVCanvasThrowError(kQVCanvasGradientStopRangeErrorTypeInfo);
    QVProperListRef ramp = PayloadOf<QVCanvasGradient>(*x_gradient).ramp;
    uint32_t length = QVProperListGetLength(ramp);
    // After every stop of an equal offset.
    std::vector<QVValueRef> stops;
    // The length means that no later stop has been found yet, and it is also the right position if
    // none turns up: the stop is appended.
    uint32_t at = length;
    for (uint32_t index = 0; index < length; index++) {
        QVValueRef element = QVProperListFetchElementAtIndex(ramp, index);
        if (!IsStop(element)) return RefuseElement();
        // Strictly greater, and just the first hit counts. Adding 0.5 to 0, 0.5, 0.5, 1 passes
        // over the equal stops and sets at to 3, in front of the 1.
        if (at == length && PayloadOf<GradientStop>(element).offset > offset) at = index;
        stops.push_back(element);
    }
    stops.insert(stops.begin() + at, stop);
    QVProperListRef inserted = nullptr;
    if (!QVProperListCreate(stops.data(), uint32_t(stops.size()), &inserted)) return false;
    bool changed = ChangeGradient(x_gradient, [&](QVCanvasGradient& g) {
        g.ramp = inserted;
        return true;
    });
    // If the change worked, the new gradient has retained the list, so this function's own
    // reference goes in either case. The result waits in a variable to let the release come first.
    QVValueRelease(inserted);
    return changed;
}

bool QVCanvasGradientTransform(QVValueRef* x_gradient, QVCanvasTransformRef transform)
{
    QVGAffineTransform step = QVCanvasTransformGetQVGAffineTransform(transform);
    // The gradient's own transform is the left factor, as in StepPattern.
    return StepGradient(x_gradient,
        [&](const QVGAffineTransform& t) { return QVCanvasTransformProduct(t, step); });
}

bool QVCanvasGradientScale(QVValueRef* x_gradient, float sx, float sy)
{
    return StepGradient(x_gradient, [&](const QVGAffineTransform& t) {
        return QVCanvasTransformProduct(t, QVCanvasScaleTransform(sx, sy));
    });
}

bool QVCanvasGradientScaleWithList(QVValueRef* x_gradient, QVProperListRef list)
{
    float sx = 1, sy = 1;
    return QVCanvasScaleListParse(list, sx, sy) && QVCanvasGradientScale(x_gradient, sx, sy);
}

// Adds to the present transform instead of setting an angle, so two calls with 45 turn by 90 in
// total.
bool QVCanvasGradientRotate(QVValueRef* x_gradient, float degrees)
{
    return StepGradient(x_gradient, [&](const QVGAffineTransform& t) {
        return QVCanvasTransformProduct(t, QVCanvasRotationTransform(degrees));
    });
}

bool QVCanvasGradientTranslate(QVValueRef* x_gradient, float dx, float dy)
{
    return StepGradient(x_gradient, [&](const QVGAffineTransform& t) {
        return QVCanvasTransformProduct(t, QVCanvasTranslationTransform(dx, dy));
    });
}

// Shares TranslationListParse with the patterns, so a malformed list gives the same error for
// both.
bool QVCanvasGradientTranslateWithList(QVValueRef* x_gradient, QVProperListRef list)
{
    float dx = 0, dy = 0;
    return TranslationListParse(list, dx, dy) && QVCanvasGradientTranslate(x_gradient, dx, dy);
}
