// The geometric and colour values of the canvas: rectangles, points,
// colours and transforms, with the decomposition of a transform into
// translation, rotation, skew and scale, and the readers of number lists.

#include "QVCanvasInternal.h"
#include "QVCanvasTypes.h"

#include "QVError.h"
#include "QVForeign.h"
#include "QVMemory.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <cmath>
#include <cstring>

namespace {

// The cast is unchecked, so the caller must name the type the value was created with. The
// reference points into the value's own storage and is good only while the value lives. Values
// built by MakeValue are interned and may be shared, so the code here reads through this reference
// and makes changes on a copy.
template<typename Payload> Payload& PayloadOf(QVValueRef value)
{
    return *static_cast<Payload*>(QVCustomValueGetPayload(value));
}

// A new interned value of the type holding the payload.
template<typename Payload>
bool MakeValue(QVTypeInfoRef type, const Payload& payload, QVValueRef* r_value)
{
    QVValueRef value = nullptr;
    // The payload size fixes the storage, so a payload must be a plain record that memcpy can
    // duplicate: no pointers to own, no constructor to run.
    if (!QVValueCreateCustom(type, sizeof(Payload), &value)) return false;
    std::memcpy(QVCustomValueGetPayload(value), &payload, sizeof(Payload));
    // Interning comes last because it needs the finished bytes for hashing and comparing. The new
    // value is not released here on either outcome; the reference is handed over to the call.
    return QVCanvasValueInter(value, r_value);
}

// Replaces the in-out value with one holding the payload; unchanged on failure.
template<typename Payload>
bool ReplaceValue(QVTypeInfoRef type, const Payload& payload, QVValueRef* x_value)
{
    // The replacement is built completely before the caller's variable is touched, which is what
    // keeps the old value in place when creation fails.
    QVValueRef replacement = nullptr;
    if (!MakeValue(type, payload, &replacement)) return false;
    QVCanvasValueReplace(x_value, replacement);
    return true;
}

// Equality and hashing over the whole payload's bytes, for the types whose
// payload is plain numbers.
template<size_t Size> bool BytesEqual(QVValueRef value, QVValueRef other)
{
    // The comparison is by bit pattern, not by number: 0.0 and -0.0 count as different, while a
    // NaN equals another NaN with the same bits. Size must match the payload record exactly, and
    // the record must have no padding.
    return std::memcmp(QVCustomValueGetPayload(value), QVCustomValueGetPayload(other), Size) == 0;
}

// Hashes exactly the bytes that BytesEqual compares, so equal values have equal hashes. Keep the
// two sizes the same in a callback record, or interning would miss equal values.
template<size_t Size> uint32_t BytesHash(QVValueRef value)
{
    return QVHashBytes(QVCustomValueGetPayload(value), Size);
}

// Prints two corners rather than a corner and a size: x 10, y 20, width 30, height 40 gives
// "<rectangle (10, 20) - (40, 60)>".
bool DescribeRectangle(QVValueRef value, QVStringRef* r_description)
{
    const QVGRectangle& rect = PayloadOf<QVGRectangle>(value);
    return QVStringFormat(r_description, "<rectangle (%g, %g) - (%g, %g)>", double(rect.x),
        double(rect.y), double(rect.x + rect.width), double(rect.y + rect.height));
}

bool DescribePoint(QVValueRef value, QVStringRef* r_description)
{
    const QVGPoint& point = PayloadOf<QVGPoint>(value);
    return QVStringFormat(r_description, "(%g, %g)", double(point.x), double(point.y));
}

bool DescribeColor(QVValueRef value, QVStringRef* r_description)
{
    const QVCanvasColor& color = PayloadOf<QVCanvasColor>(value);
    // An opaque colour leaves its alpha out, matching the three-number list form, in which alpha
    // defaults to 1.
    if (color.alpha >= 1)
        return QVStringFormat(r_description, "<color: %g, %g, %g>", double(color.red),
            double(color.green), double(color.blue));
    return QVStringFormat(r_description, "<color: %g, %g, %g, %g>", double(color.red),
        double(color.green), double(color.blue), double(color.alpha));
}

// A transform describes itself with the foundation's generic description.
bool DescribeNothing(QVValueRef, QVStringRef*)
{
    return false;
}

// ---- transforms -----------------------------------------------------------

struct Decomposition {
    // The diagonal of the matrix once the rotation is taken out. sx comes out positive, because
    // the rotation is chosen to turn the first column onto the positive x axis; a mirrored
    // transform shows as a negative sy.
    float sx, sy;
    // Skew factors, not angles: x gains kx times y, and y gains ky times x.
    float kx, ky;
    // Kept in radians, although the rotation builder takes degrees, so every reader and writer of
    // this field converts.
    float radians;
    float tx, ty;
};

// Splits a matrix into the parts that Compose multiplies together again. The split is one choice
// among several: scale (-2, 3) comes back as a rotation of about 180 degrees with scale (2, -3),
// which is the same mapping. A transform that cannot be split throws the decompose error and
// leaves r_parts untouched.
bool Decompose(const QVGAffineTransform& t, Decomposition& r_parts)
{
    QVGAffineTransform m = t;
    m.tx = 0;
    m.ty = 0;
    // (1, 0) maps to (a, b): that is the rotation of the first column.
    float theta = float(std::atan2(double(m.b), double(m.a)));
    // Turning back by theta lays the first column on the x axis, so n.b is zero apart from
    // rounding and n holds only scale and skew.
    QVGAffineTransform n = QVCanvasTransformProduct(
        QVCanvasRotationTransform(float(-double(theta) * 180.0 / M_PI)), m);
    // Both values are divisors in the next statement. n.a is zero when the first column is (0, 0),
    // and n.d is zero when the two columns lie on one line.
    if (n.a == 0 || n.d == 0) return QVCanvasThrowError(kQVCanvasTransformDecomposeErrorTypeInfo);
    // In skew · scale the off-diagonal entries are kx·sy and ky·sx, hence the division of n.c by
    // n.d and of n.b by n.a. The translation is the outermost factor, so it is copied from t
    // unrotated.
    r_parts = { n.a, n.d, n.c / n.d, n.b / n.a, theta, t.tx, t.ty };
    return true;
}

// translation · rotation · skew · scale: the scale applies first.
QVGAffineTransform Compose(const Decomposition& parts)
{
    // Each product puts the new factor on the left, so it acts after those already there. With
    // scale (2, 3), no skew, a quarter turn and translation (5, 0), the point (1, 0) goes to (2,
    // 0), then (0, 2), then (5, 2).
    QVGAffineTransform result = QVCanvasScaleTransform(parts.sx, parts.sy);
    result = QVCanvasTransformProduct(QVCanvasSkewTransform(parts.kx, parts.ky), result);
    result = QVCanvasTransformProduct(
        QVCanvasRotationTransform(float(double(parts.radians) * 180.0 / M_PI)), result);
    return QVCanvasTransformProduct(QVCanvasTranslationTransform(parts.tx, parts.ty), result);
}

bool ReplaceTransform(const QVGAffineTransform& t, QVCanvasTransformRef* x_transform)
{
    return ReplaceValue(QVCanvasTransformTypeInfo(), t, x_transform);
}

// X := X · step.
bool ApplyStep(QVCanvasTransformRef* x_transform, const QVGAffineTransform& step)
{
    // With the step on the right, it acts on a point before the existing transform does. Scaling a
    // translation by (10, 0) by 2 sends (1, 0) to (2, 0) and then to (12, 0), not to (22, 0).
    return ReplaceTransform(
        QVCanvasTransformProduct(QVCanvasTransformGetQVGAffineTransform(*x_transform), step),
        x_transform);
}

// Accepts exactly two numbers; any other length or element throws the error the caller chose for
// its kind of list. Both outputs are written only on success, so callers may pass fields of a live
// record.
bool ReadPair(QVProperListRef list, QVTypeInfoRef error, float& r_first, float& r_second)
{
    float pair[2];
    if (!QVCanvasProperListToFloats(list, 2, pair)) return QVCanvasThrowError(error);
    r_first = pair[0];
    r_second = pair[1];
    return true;
}

bool MakeList2(float first, float second, QVProperListRef* r_list)
{
    const double reals[2] = { first, second };
    return QVCanvasProperListCreateWithReals(reals, 2, r_list);
}

// Decomposes, lets the change replace one component, composes again.
template<typename Change>
bool ChangeComponent(QVCanvasTransformRef* x_transform, Change change)
{
    // The decomposition runs before the change, so a transform that cannot be split fails with the
    // decompose error even if the list is malformed too. A change that returns false has already
    // thrown its own error, and the caller's transform is replaced only after both steps succeed.
    Decomposition parts {};
    if (!Decompose(QVCanvasTransformGetQVGAffineTransform(*x_transform), parts)) return false;
    if (!change(parts)) return false;
    // The whole matrix is rebuilt, and the angle passes through degrees and back in single
    // precision, so entries the change did not aim at may differ in their last digits.
    return ReplaceTransform(Compose(parts), x_transform);
}

} // namespace

// The template sizes cover the entire payload: 16 bytes for the four floats of a rectangle or a
// colour, 8 for a point's two and 24 for a transform's six. Adding a field to one of these records
// means changing both numbers in its line.
const QVCustomValueCallbacks kQVCanvasRectangleCallbacks = { 0, nullptr, QVCanvasCopyShared,
    BytesEqual<16>, BytesHash<16>, DescribeRectangle, nullptr, nullptr };
const QVCustomValueCallbacks kQVCanvasPointCallbacks = { 0, nullptr, QVCanvasCopyShared,
    BytesEqual<8>, BytesHash<8>, DescribePoint, nullptr, nullptr };
const QVCustomValueCallbacks kQVCanvasColorCallbacks = { 0, nullptr, QVCanvasCopyShared,
    BytesEqual<16>, BytesHash<16>, DescribeColor, nullptr, nullptr };
const QVCustomValueCallbacks kQVCanvasTransformCallbacks = { 0, nullptr, QVCanvasCopyShared,
    BytesEqual<24>, BytesHash<24>, DescribeNothing, nullptr, nullptr };

// ---- number lists -----------------------------------------------------------

bool QVCanvasProperListFetchNumber(QVProperListRef list, uint32_t index, QVNumberRef* r_number)
{
    // An index past the end is an ordinary false, with no error thrown.
    if (index >= QVProperListGetLength(list)) return false;
    QVValueRef element = QVProperListFetchElementAtIndex(list, index);
    QVValueTypeCode code = QVValueGetTypeCode(element);
    if (code == kQVValueTypeCodeNumber) {
        *r_number = QVValueRetain(static_cast<QVNumberRef>(element));
        // The caller owns a reference on both successful paths, retained here or newly imported
        // below, and must release it.
        return true;
    }
    // Anything that is neither a number nor a foreign value is refused; strings, for example, are
    // not converted.
    if (code != kQVValueTypeCodeForeignValue) return false;
    // A foreign number (an integer or a float of native code) reads through
    // its type's import into a number value.
    QVTypeInfoRef type = QVValueGetTypeInfo(element);
    QVResolvedTypeInfo resolved {};
    if (!QVTypeInfoResolve(type, &resolved) || !QVTypeInfoIsForeign(resolved.type)) {
        // Failures are reported as a bare false with the error state reset, because callers may go
        // on to try another list length or throw an error of their own.
        QVErrorReset();
        return false;
    }
    const QVForeignTypeDescriptor* descriptor = QVForeignTypeInfoGetDescriptor(resolved.type);
    // The import is attempted only for a foreign type that has an import function and whose
    // bridged type conforms to number. The null tests must come first, since the conformance test
    // uses the bridge.
    if (descriptor == nullptr || descriptor->import_value == nullptr
        || descriptor->bridge == nullptr || !QVTypeInfoConforms(descriptor->bridge, kQVNumberTypeInfo)) {
        QVErrorReset();
        return false;
    }
    QVValueRef imported = nullptr;
    if (!descriptor->import_value(descriptor,
            QVForeignValueGetContentsPtr(static_cast<QVForeignValueRef>(element)), false,
            &imported)) {
        QVErrorReset();
        return false;
    }
    // The type code is tested again on the actual result, because the cast below is unchecked. A
    // result of another kind is released here, as nobody else will receive it.
    if (QVValueGetTypeCode(imported) != kQVValueTypeCodeNumber) {
        QVValueRelease(imported);
        return false;
    }
    *r_number = static_cast<QVNumberRef>(imported);
    return true;
}

// The list must hold exactly count elements; longer lists are refused, not cut short. If a later
// element is not a number, the earlier slots of r_reals have already been written, so callers must
// ignore the array on false.
bool QVCanvasProperListToReals(QVProperListRef list, uint32_t count, double* r_reals)
{
    if (QVProperListGetLength(list) != count) return false;
    for (uint32_t index = 0; index < count; index++) {
        QVNumberRef number = nullptr;
        if (!QVCanvasProperListFetchNumber(list, index, &number)) return false;
        r_reals[index] = QVNumberFetchAsReal(number);
        QVValueRelease(number);
    }
    return true;
}

// Reads into a local buffer first, so r_floats stays untouched on failure.
// QVCanvasColorMakeWithList and QVCanvasScaleListParse depend on this when they try one length
// after another with the same array.
bool QVCanvasProperListToFloats(QVProperListRef list, uint32_t count, float* r_floats)
{
    double reals[8];
    // The size test comes first because the buffer holds eight reals; a larger count fails before
    // anything is written.
    if (count > 8 || !QVCanvasProperListToReals(list, count, reals)) return false;
    for (uint32_t index = 0; index < count; index++)
        r_floats[index] = float(reals[index]);
    return true;
}

// Same contract as QVCanvasProperListToReals, including the exact length and the chance of a
// partly filled array on failure.
bool QVCanvasProperListToIntegers(QVProperListRef list, uint32_t count, int32_t* r_integers)
{
    if (QVProperListGetLength(list) != count) return false;
    for (uint32_t index = 0; index < count; index++) {
        QVNumberRef number = nullptr;
        if (!QVCanvasProperListFetchNumber(list, index, &number)) return false;
        r_integers[index] = QVNumberFetchAsInteger(number);
        QVValueRelease(number);
    }
    return true;
}

bool QVCanvasProperListCreateWithReals(const double* reals, uint32_t count, QVProperListRef* r_list)
{
    // All slots start as null, so the release loop, which walks the full array, never reads an
    // uninitialised pointer when count is below eight or creation stops early.
    QVValueRef numbers[8] = {};
    // Eight is a fixed limit of this helper, reported as an out of memory error; the longest list
    // built in this code is the six matrix values.
    if (count > 8) return QVErrorThrowOutOfMemory();
    bool made = true;
    for (uint32_t index = 0; index < count && made; index++)
        made = QVNumberCreateWithReal(reals[index], reinterpret_cast<QVNumberRef*>(&numbers[index]));
    // The list is made only if every number was. The references held in the array are then dropped
    // on success and failure alike.
    if (made) made = QVProperListCreate(numbers, count, r_list);
    for (QVValueRef number : numbers)
        QVValueRelease(number);
    return made;
}

// One number scales both axes, two give x and y: (2) yields 2 and 2, (2, 3) yields 2 and 3. The
// format error is thrown only after both lengths have failed, and the outputs then keep their
// values.
bool QVCanvasScaleListParse(QVProperListRef list, float& r_sx, float& r_sy)
{
    float scale[2];
    if (QVCanvasProperListToFloats(list, 1, scale)) {
        r_sx = r_sy = scale[0];
        return true;
    }
    if (QVCanvasProperListToFloats(list, 2, scale)) {
        r_sx = scale[0];
        r_sy = scale[1];
        return true;
    }
    return QVCanvasThrowError(kQVCanvasScaleListFormatErrorTypeInfo);
}

// ---- elementary transforms --------------------------------------------------

QVGAffineTransform QVCanvasScaleTransform(float sx, float sy)
{
    // The fields run a, b, c, d, tx, ty, and a point maps to x' = a·x + c·y + tx and y' = b·x +
    // d·y + ty. The other builders follow the same order.
    return { sx, 0, 0, sy, 0, 0 };
}

QVGAffineTransform QVCanvasRotationTransform(float degrees)
{
    // Single-precision radians; double-precision cosine and sine.
    float radians = float(double(degrees) * M_PI / 180.0);
    // The results are rounded, so right angles are not exact: at 90 degrees the cosine is about
    // -0.00000004 instead of 0. A positive angle turns the x axis towards the y axis.
    float cosine = float(std::cos(double(radians)));
    float sine = float(std::sin(double(radians)));
    return { cosine, sine, -sine, cosine, 0, 0 };
}

QVGAffineTransform QVCanvasTranslationTransform(float dx, float dy)
{
    return { 1, 0, 0, 1, dx, dy };
}

QVGAffineTransform QVCanvasSkewTransform(float kx, float ky)
{
    // ky stands before kx because b, the share of x in y', precedes c, the share of y in x'. With
    // kx 1 and ky 0 the point (0, 1) goes to (1, 1).
    return { 1, ky, kx, 1, 0, 0 };
}

QVGAffineTransform QVCanvasTransformProduct(
    const QVGAffineTransform& p, const QVGAffineTransform& q)
{
    // This is p · q, so q acts first and p second. Order matters: translation (10, 0) times scale
    // 2 has tx 10, while scale 2 times that translation has tx 20, because p's linear part also
    // acts on q's translation.
    return { p.a * q.a + p.c * q.b, p.b * q.a + p.d * q.b, p.a * q.c + p.c * q.d,
        p.b * q.c + p.d * q.d, p.a * q.tx + p.c * q.ty + p.tx, p.b * q.tx + p.d * q.ty + p.ty };
}

// ---- rectangles -------------------------------------------------------------

bool QVCanvasRectangleCreateWithQVGRectangle(const QVGRectangle& rect, QVCanvasRectangleRef* r_rect)
{
    return MakeValue(QVCanvasRectangleTypeInfo(), rect, r_rect);
}

QVGRectangle QVCanvasRectangleGetQVGRectangle(QVCanvasRectangleRef rect)
{
    return PayloadOf<QVGRectangle>(rect);
}

// Edges are turned into origin and size: (10, 20, 40, 60) is stored as x 10, y 20, width 30,
// height 40. The edges are not sorted, so a right edge below the left one gives a negative width.
bool QVCanvasRectangleMakeWithLTRB(
    float left, float top, float right, float bottom, QVCanvasRectangleRef* r_rect)
{
    return QVCanvasRectangleCreateWithQVGRectangle({ left, top, right - left, bottom - top }, r_rect);
}

// The four numbers are left, top, right and bottom, not a position and a size.
bool QVCanvasRectangleMakeWithList(QVProperListRef list, QVCanvasRectangleRef* r_rect)
{
    float ltrb[4];
    if (!QVCanvasProperListToFloats(list, 4, ltrb))
        return QVCanvasThrowError(kQVCanvasRectangleListFormatErrorTypeInfo);
    return QVCanvasRectangleMakeWithLTRB(ltrb[0], ltrb[1], ltrb[2], ltrb[3], r_rect);
}

float QVCanvasRectangleGetLeft(QVCanvasRectangleRef rect)
{
    return PayloadOf<QVGRectangle>(rect).x;
}

float QVCanvasRectangleGetTop(QVCanvasRectangleRef rect)
{
    return PayloadOf<QVGRectangle>(rect).y;
}

float QVCanvasRectangleGetRight(QVCanvasRectangleRef rect)
{
    const QVGRectangle& r = PayloadOf<QVGRectangle>(rect);
    return r.x + r.width;
}

float QVCanvasRectangleGetBottom(QVCanvasRectangleRef rect)
{
    const QVGRectangle& r = PayloadOf<QVGRectangle>(rect);
    return r.y + r.height;
}

float QVCanvasRectangleGetWidth(QVCanvasRectangleRef rect)
{
    return PayloadOf<QVGRectangle>(rect).width;
}

float QVCanvasRectangleGetHeight(QVCanvasRectangleRef rect)
{
    return PayloadOf<QVGRectangle>(rect).height;
}

namespace {

// Interned values are not edited in place: the change works on a copy of the record, and a new
// value then replaces the caller's. Other holders of the old rectangle see no difference.
template<typename Change> bool ChangeRectangle(QVCanvasRectangleRef* x_rect, Change change)
{
    QVGRectangle rect = QVCanvasRectangleGetQVGRectangle(*x_rect);
    change(rect);
    return ReplaceValue(QVCanvasRectangleTypeInfo(), rect, x_rect);
}

template<typename Change> bool ChangePoint(QVCanvasPointRef* x_point, Change change)
{
    QVGPoint point = QVCanvasPointGetQVGPoint(*x_point);
    change(point);
    return ReplaceValue(QVCanvasPointTypeInfo(), point, x_point);
}

} // namespace

// Moves the rectangle sideways, since the width is stored and not recomputed; the right edge
// shifts by the same amount.
bool QVCanvasRectangleSetLeft(float value, QVCanvasRectangleRef* x_rect)
{
    return ChangeRectangle(x_rect, [&](QVGRectangle& r) { r.x = value; });
}

bool QVCanvasRectangleSetTop(float value, QVCanvasRectangleRef* x_rect)
{
    return ChangeRectangle(x_rect, [&](QVGRectangle& r) { r.y = value; });
}

// The right and bottom edges move the rectangle; its size stays.
bool QVCanvasRectangleSetRight(float value, QVCanvasRectangleRef* x_rect)
{
    // With left 10 and width 20, setting the right edge to 50 gives left 30, and the width remains
    // 20.
    return ChangeRectangle(x_rect, [&](QVGRectangle& r) { r.x = value - r.width; });
}

bool QVCanvasRectangleSetBottom(float value, QVCanvasRectangleRef* x_rect)
{
    return ChangeRectangle(x_rect, [&](QVGRectangle& r) { r.y = value - r.height; });
}

// The left edge stays where it is, so the right edge moves.
bool QVCanvasRectangleSetWidth(float value, QVCanvasRectangleRef* x_rect)
{
    return ChangeRectangle(x_rect, [&](QVGRectangle& r) { r.width = value; });
}

bool QVCanvasRectangleSetHeight(float value, QVCanvasRectangleRef* x_rect)
{
    return ChangeRectangle(x_rect, [&](QVGRectangle& r) { r.height = value; });
}

// ---- points -----------------------------------------------------------------

bool QVCanvasPointCreateWithQVGPoint(const QVGPoint& point, QVCanvasPointRef* r_point)
{
    return MakeValue(QVCanvasPointTypeInfo(), point, r_point);
}

QVGPoint QVCanvasPointGetQVGPoint(QVCanvasPointRef point)
{
    return PayloadOf<QVGPoint>(point);
}

bool QVCanvasPointMake(float x, float y, QVCanvasPointRef* r_point)
{
    return QVCanvasPointCreateWithQVGPoint({ x, y }, r_point);
}

// The pair is read before any value is made, so a malformed list throws the point format error and
// leaves r_point unwritten.
bool QVCanvasPointMakeWithList(QVProperListRef list, QVCanvasPointRef* r_point)
{
    float x = 0, y = 0;
    if (!ReadPair(list, kQVCanvasPointListFormatErrorTypeInfo, x, y)) return false;
    return QVCanvasPointMake(x, y, r_point);
}

float QVCanvasPointGetX(QVCanvasPointRef point)
{
    return PayloadOf<QVGPoint>(point).x;
}

float QVCanvasPointGetY(QVCanvasPointRef point)
{
    return PayloadOf<QVGPoint>(point).y;
}

bool QVCanvasPointSetX(float value, QVCanvasPointRef* x_point)
{
    return ChangePoint(x_point, [&](QVGPoint& p) { p.x = value; });
}

bool QVCanvasPointSetY(float value, QVCanvasPointRef* x_point)
{
    return ChangePoint(x_point, [&](QVGPoint& p) { p.y = value; });
}

// ---- colours ----------------------------------------------------------------

bool QVCanvasColorCreate(const QVCanvasColor& color, QVCanvasColorRef* r_color)
{
    return MakeValue(QVCanvasColorTypeInfo(), color, r_color);
}

// Components are stored as given, with no clamping to a range.
bool QVCanvasColorCreateWithRGBA(
    float red, float green, float blue, float alpha, QVCanvasColorRef* r_color)
{
    return QVCanvasColorCreate({ red, green, blue, alpha }, r_color);
}

QVCanvasColor QVCanvasColorGetRecord(QVCanvasColorRef color)
{
    return PayloadOf<QVCanvasColor>(color);
}

bool QVCanvasColorMakeRGBA(
    float red, float green, float blue, float alpha, QVCanvasColorRef* r_color)
{
    return QVCanvasColorCreateWithRGBA(red, green, blue, alpha, r_color);
}

bool QVCanvasColorMakeWithList(QVProperListRef list, QVCanvasColorRef* r_color)
{
    // Alpha is preset to 1 for lists of three numbers. A list of four fails the first attempt on
    // its length alone, without disturbing the array, and the second attempt fills all four.
    float rgba[4] = { 0, 0, 0, 1 };
    if (!QVCanvasProperListToFloats(list, 3, rgba) && !QVCanvasProperListToFloats(list, 4, rgba))
        return QVCanvasThrowError(kQVCanvasColorListFormatErrorTypeInfo);
    return QVCanvasColorCreateWithRGBA(rgba[0], rgba[1], rgba[2], rgba[3], r_color);
}

float QVCanvasColorGetRed(QVCanvasColorRef color)
{
    return PayloadOf<QVCanvasColor>(color).red;
}

float QVCanvasColorGetGreen(QVCanvasColorRef color)
{
    return PayloadOf<QVCanvasColor>(color).green;
}

float QVCanvasColorGetBlue(QVCanvasColorRef color)
{
    return PayloadOf<QVCanvasColor>(color).blue;
}

float QVCanvasColorGetAlpha(QVCanvasColorRef color)
{
    return PayloadOf<QVCanvasColor>(color).alpha;
}

namespace {

// A new colour replaces the caller's only when the component changes.
bool SetComponent(float value, QVCanvasColorRef* x_color, float QVCanvasColor::*field)
{
    QVCanvasColor color = QVCanvasColorGetRecord(*x_color);
    // Setting the same number again keeps the caller's value and creates nothing, which still
    // counts as success.
    if (color.*field == value) return true;
    color.*field = value;
    return ReplaceValue(QVCanvasColorTypeInfo(), color, x_color);
}

} // namespace

bool QVCanvasColorSetRed(float value, QVCanvasColorRef* x_color)
{
    return SetComponent(value, x_color, &QVCanvasColor::red);
}

bool QVCanvasColorSetGreen(float value, QVCanvasColorRef* x_color)
{
    return SetComponent(value, x_color, &QVCanvasColor::green);
}

bool QVCanvasColorSetBlue(float value, QVCanvasColorRef* x_color)
{
    return SetComponent(value, x_color, &QVCanvasColor::blue);
}

bool QVCanvasColorSetAlpha(float value, QVCanvasColorRef* x_color)
{
    return SetComponent(value, x_color, &QVCanvasColor::alpha);
}

// ---- transforms -------------------------------------------------------------

bool QVCanvasTransformCreateWithQVGAffineTransform(
    const QVGAffineTransform& transform, QVCanvasTransformRef* r_transform)
{
    return MakeValue(QVCanvasTransformTypeInfo(), transform, r_transform);
}

QVGAffineTransform QVCanvasTransformGetQVGAffineTransform(QVCanvasTransformRef transform)
{
    return PayloadOf<QVGAffineTransform>(transform);
}

// Hands out the shared identity value with a reference added for the caller, in place of building
// a new one.
bool QVCanvasTransformMakeIdentity(QVCanvasTransformRef* r_transform)
{
    *r_transform = QVValueRetain(QVCanvasIdentityTransform());
    return true;
}

bool QVCanvasTransformMakeScale(float sx, float sy, QVCanvasTransformRef* r_transform)
{
    return QVCanvasTransformCreateWithQVGAffineTransform(QVCanvasScaleTransform(sx, sy), r_transform);
}

bool QVCanvasTransformMakeScaleWithList(QVProperListRef list, QVCanvasTransformRef* r_transform)
{
    float sx = 1, sy = 1;
    return QVCanvasScaleListParse(list, sx, sy) && QVCanvasTransformMakeScale(sx, sy, r_transform);
}

bool QVCanvasTransformMakeRotation(float degrees, QVCanvasTransformRef* r_transform)
{
    return QVCanvasTransformCreateWithQVGAffineTransform(
        QVCanvasRotationTransform(degrees), r_transform);
}

bool QVCanvasTransformMakeTranslation(float dx, float dy, QVCanvasTransformRef* r_transform)
{
    return QVCanvasTransformCreateWithQVGAffineTransform(
        QVCanvasTranslationTransform(dx, dy), r_transform);
}

bool QVCanvasTransformMakeTranslationWithList(
    QVProperListRef list, QVCanvasTransformRef* r_transform)
{
    float dx = 0, dy = 0;
    return ReadPair(list, kQVCanvasTranslationListFormatErrorTypeInfo, dx, dy)
        && QVCanvasTransformMakeTranslation(dx, dy, r_transform);
}

bool QVCanvasTransformMakeSkew(float kx, float ky, QVCanvasTransformRef* r_transform)
{
    return QVCanvasTransformCreateWithQVGAffineTransform(QVCanvasSkewTransform(kx, ky), r_transform);
}

bool QVCanvasTransformMakeSkewWithList(QVProperListRef list, QVCanvasTransformRef* r_transform)
{
    float kx = 0, ky = 0;
    return ReadPair(list, kQVCanvasSkewListFormatErrorTypeInfo, kx, ky)
        && QVCanvasTransformMakeSkew(kx, ky, r_transform);
}

// The arguments come in the order of the record's fields, column by column: (a, b) is the image of
// (1, 0), (c, d) that of (0, 1), and (tx, ty) is where the origin goes.
bool QVCanvasTransformMakeWithMatrixValues(float a, float b, float c, float d, float tx,
    float ty, QVCanvasTransformRef* r_transform)
{
    return QVCanvasTransformCreateWithQVGAffineTransform({ a, b, c, d, tx, ty }, r_transform);
}

bool QVCanvasTransformMakeWithMatrixAsList(QVProperListRef list, QVCanvasTransformRef* r_transform)
{
    float m[6];
    if (!QVCanvasProperListToFloats(list, 6, m))
        return QVCanvasThrowError(kQVCanvasTransformMatrixListFormatErrorTypeInfo);
    return QVCanvasTransformMakeWithMatrixValues(m[0], m[1], m[2], m[3], m[4], m[5], r_transform);
}

// Lists a, b, c, d, tx, ty, the order that QVCanvasTransformMakeWithMatrixAsList reads, so the
// list can be fed back to it.
bool QVCanvasTransformGetMatrixAsList(QVCanvasTransformRef transform, QVProperListRef* r_list)
{
    const QVGAffineTransform& t = PayloadOf<QVGAffineTransform>(transform);
    const double m[6] = { t.a, t.b, t.c, t.d, t.tx, t.ty };
    return QVCanvasProperListCreateWithReals(m, 6, r_list);
}

// Stores the six numbers without decomposing anything, so unlike the component setters it also
// works on transforms that cannot be split. A bad list leaves the caller's transform as it was.
bool QVCanvasTransformSetMatrixAsList(QVProperListRef list, QVCanvasTransformRef* x_transform)
{
    QVCanvasTransformRef replacement = nullptr;
    if (!QVCanvasTransformMakeWithMatrixAsList(list, &replacement)) return false;
    QVCanvasValueReplace(x_transform, replacement);
    return true;
}

bool QVCanvasTransformGetInverse(QVCanvasTransformRef transform, QVCanvasTransformRef* r_inverse)
{
    return QVCanvasTransformCreateWithQVGAffineTransform(
        QVGAffineTransformInvert(QVCanvasTransformGetQVGAffineTransform(transform)), r_inverse);
}

bool QVCanvasTransformGetScaleAsList(QVCanvasTransformRef transform, QVProperListRef* r_list)
{
    Decomposition parts {};
    return Decompose(QVCanvasTransformGetQVGAffineTransform(transform), parts)
        && MakeList2(parts.sx, parts.sy, r_list);
}

// Takes one or two numbers and replaces the scale outright, whereas QVCanvasTransformScale
// multiplies a further scale onto the transform.
bool QVCanvasTransformSetScaleAsList(QVProperListRef list, QVCanvasTransformRef* x_transform)
{
    return ChangeComponent(x_transform,
        [&](Decomposition& parts) { return QVCanvasScaleListParse(list, parts.sx, parts.sy); });
}

// The angle comes from atan2, so it lies between -180 and 180 degrees: a transform made with a
// rotation of 270 reads back as about -90.
bool QVCanvasTransformGetRotation(QVCanvasTransformRef transform, float* r_degrees)
{
    Decomposition parts {};
    if (!Decompose(QVCanvasTransformGetQVGAffineTransform(transform), parts)) return false;
    *r_degrees = float(double(parts.radians) * 180.0 / M_PI);
    return true;
}

// Sets the absolute angle and keeps the scale, skew and translation parts; QVCanvasTransformRotate
// adds a turn to the one already present.
bool QVCanvasTransformSetRotation(float degrees, QVCanvasTransformRef* x_transform)
{
    return ChangeComponent(x_transform, [&](Decomposition& parts) {
        parts.radians = float(double(degrees) * M_PI / 180.0);
        return true;
    });
}

bool QVCanvasTransformGetSkewAsList(QVCanvasTransformRef transform, QVProperListRef* r_list)
{
    Decomposition parts {};
    return Decompose(QVCanvasTransformGetQVGAffineTransform(transform), parts)
        && MakeList2(parts.kx, parts.ky, r_list);
}

// Because the split puts the first column's whole slant into the rotation, a nonzero ky does not
// read back as ky. Setting (0, 1) on the identity reads back as a rotation of 45 degrees, a skew
// of about (1, 0) and a scale of about (1.41, 0.71).
bool QVCanvasTransformSetSkewAsList(QVProperListRef list, QVCanvasTransformRef* x_transform)
{
    return ChangeComponent(x_transform, [&](Decomposition& parts) {
        return ReadPair(list, kQVCanvasSkewListFormatErrorTypeInfo, parts.kx, parts.ky);
    });
}

// The translation is read through the full decomposition too, so a transform with a zero scale
// throws the decompose error here.
bool QVCanvasTransformGetTranslationAsList(QVCanvasTransformRef transform, QVProperListRef* r_list)
{
    Decomposition parts {};
    return Decompose(QVCanvasTransformGetQVGAffineTransform(transform), parts)
        && MakeList2(parts.tx, parts.ty, r_list);
}

// Sets the offset in the outer coordinates, where it is applied last. QVCanvasTransformTranslate
// instead moves within the transformed coordinates: after a scale of 2, translating by (5, 0)
// changes tx by 10.
bool QVCanvasTransformSetTranslationAsList(QVProperListRef list, QVCanvasTransformRef* x_transform)
{
    return ChangeComponent(x_transform, [&](Decomposition& parts) {
        return ReadPair(list, kQVCanvasTranslationListFormatErrorTypeInfo, parts.tx, parts.ty);
    });
}

// The other transform acts first on a point, then the one being changed. Its matrix is copied out
// before the replacement, so passing the same value for both is possible.
bool QVCanvasTransformConcat(QVCanvasTransformRef* x_transform, QVCanvasTransformRef other)
{
    return ApplyStep(x_transform, QVCanvasTransformGetQVGAffineTransform(other));
}

bool QVCanvasTransformScale(QVCanvasTransformRef* x_transform, float sx, float sy)
{
    return ApplyStep(x_transform, QVCanvasScaleTransform(sx, sy));
}

// The list is parsed before the transform is touched, so a format error leaves it unchanged; the
// translate and skew list forms work in the same order.
bool QVCanvasTransformScaleWithList(QVCanvasTransformRef* x_transform, QVProperListRef list)
{
    float sx = 1, sy = 1;
    return QVCanvasScaleListParse(list, sx, sy) && QVCanvasTransformScale(x_transform, sx, sy);
}

bool QVCanvasTransformRotate(QVCanvasTransformRef* x_transform, float degrees)
{
    return ApplyStep(x_transform, QVCanvasRotationTransform(degrees));
}

bool QVCanvasTransformTranslate(QVCanvasTransformRef* x_transform, float dx, float dy)
{
    return ApplyStep(x_transform, QVCanvasTranslationTransform(dx, dy));
}

bool QVCanvasTransformTranslateWithList(QVCanvasTransformRef* x_transform, QVProperListRef list)
{
    float dx = 0, dy = 0;
    return ReadPair(list, kQVCanvasTranslationListFormatErrorTypeInfo, dx, dy)
        && QVCanvasTransformTranslate(x_transform, dx, dy);
}

bool QVCanvasTransformSkew(QVCanvasTransformRef* x_transform, float kx, float ky)
{
    return ApplyStep(x_transform, QVCanvasSkewTransform(kx, ky));
}

bool QVCanvasTransformSkewWithList(QVCanvasTransformRef* x_transform, QVProperListRef list)
{
    float kx = 0, ky = 0;
    return ReadPair(list, kQVCanvasSkewListFormatErrorTypeInfo, kx, ky)
        && QVCanvasTransformSkew(x_transform, kx, ky);
}

// The second operand acts on a point first, as in QVCanvasTransformConcat, but the result is a
// separate value and both operands stay as they are.
bool QVCanvasTransformMultiply(
    QVCanvasTransformRef first, QVCanvasTransformRef second, QVCanvasTransformRef* r_product)
{
    return QVCanvasTransformCreateWithQVGAffineTransform(
        QVCanvasTransformProduct(QVCanvasTransformGetQVGAffineTransform(first),
            QVCanvasTransformGetQVGAffineTransform(second)),
        r_product);
}
