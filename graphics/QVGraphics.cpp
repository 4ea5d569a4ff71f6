// Transforms and integer bounds of the graphics layer.

#include "QVGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

QVGAffineTransform QVGAffineTransformMakeIdentity()
{
    return { 1, 0, 0, 1, 0, 0 };
}

// With b and c left at 0, x and y stay independent. The scale is about the origin, so a point at x
// 3 under x_scale 2 lands at 6.
QVGAffineTransform QVGAffineTransformMakeScale(float x_scale, float y_scale)
{
    return { x_scale, 0, 0, y_scale, 0, 0 };
}

QVGAffineTransform QVGAffineTransformMakeTranslation(float dx, float dy)
{
    return { 1, 0, 0, 1, dx, dy };
}

QVGAffineTransform QVGAffineTransformMake(float a, float b, float c, float d, float tx, float ty)
{
    return { a, b, c, d, tx, ty };
}

// The 2 by 2 parts multiply as matrices, and t2's translation passes through t1's linear part
// before t1's own is added. With t1 a scale of 2 and t2 a translation of (3, 0), tx is 6: x 1 goes
// to 4, then 8.
QVGAffineTransform QVGAffineTransformConcat(
    const QVGAffineTransform& t1, const QVGAffineTransform& t2)
{
    return {
        t1.a * t2.a + t1.c * t2.b,
        t1.b * t2.a + t1.d * t2.b,
        t1.a * t2.c + t1.c * t2.d,
        t1.b * t2.c + t1.d * t2.d,
        t1.a * t2.tx + t1.c * t2.ty + t1.tx,
        t1.b * t2.tx + t1.d * t2.ty + t1.ty,
    };
}

// The coefficients that feed x (a, c, tx) take x_scale and those that feed y (b, d, ty) take
// y_scale, so the translation is scaled too.
QVGAffineTransform QVGAffineTransformScale(
    const QVGAffineTransform& transform, float x_scale, float y_scale)
{
    // The scale applies after the transform.
    return { transform.a * x_scale, transform.b * y_scale, transform.c * x_scale, transform.d * y_scale,
        transform.tx * x_scale, transform.ty * y_scale };
}

// The transform and the result may be the same object, as the new value is complete before it is
// assigned.
bool QVGAffineTransformInvert(const QVGAffineTransform& t, QVGAffineTransform& r_inverse)
{
    float determinant = t.a * t.d - t.b * t.c;
    // Only an exactly zero determinant is refused, and r_inverse then keeps its old value.
    if (determinant == 0) return false;
    float a = t.d / determinant, b = -t.b / determinant;
    float c = -t.c / determinant, d = t.a / determinant;
    // The translation is undone through the inverse linear part: scale 2 with tx 6 gives a 0.5 and
    // tx -3.
    r_inverse = { a, b, c, d, -(t.tx * a + t.ty * c), -(t.tx * b + t.ty * d) };
    return true;
}

QVGRectangle QVGAffineTransformMapRect(const QVGAffineTransform& t, const QVGRectangle& rect)
{
    float xs[4] = { rect.x, rect.x + rect.width, rect.x, rect.x + rect.width };
    float ys[4] = { rect.y, rect.y, rect.y + rect.height, rect.y + rect.height };
    // Inverted infinities let the first corner set the four edges.
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (int corner = 0; corner < 4; corner++) {
        float x = t.a * xs[corner] + t.c * ys[corner] + t.tx;
        float y = t.b * xs[corner] + t.d * ys[corner] + t.ty;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return { left, top, right - left, bottom - top };
}

QVGIntegerRectangle QVGRectangleGetIntegerBounds(const QVGRectangle& rect)
{
    // Without this case, an empty rectangle at x 0.5 would round out to one pixel.
    if (rect.width == 0 || rect.height == 0) return { int32_t(std::floor(rect.x)), int32_t(std::floor(rect.y)), 0, 0 };
    double left = std::floor(rect.x), top = std::floor(rect.y);
    // The sum is made in double because float loses small widths at large origins: 16777216 + 1 is
    // 16777216 in float.
    double right = std::ceil(double(rect.x) + rect.width);
    double bottom = std::ceil(double(rect.y) + rect.height);
    // Negative extents become 0 before the unsigned conversion.
    return { int32_t(left), int32_t(top), uint32_t(std::max(0.0, right - left)),
        uint32_t(std::max(0.0, bottom - top)) };
}
