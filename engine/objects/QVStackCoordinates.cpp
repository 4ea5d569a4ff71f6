// A stack's coordinate spaces: its own (the card area), the view (the
// window's content, through the scroll and the view transform), device
// pixels and the screen; points and rectangles mapped between them.

#include "QVStack.h"

#include "QVRectangle.h"

#include <algorithm>
#include <cmath>

namespace {

// After a transform each coordinate is clamped to 16 bits and truncated
// toward zero.
int16_t Clamp(float value)
{
    // The clamp comes before the cast because converting a float outside the 16-bit range is
    // undefined: 40000 gives 32767, and -2.7 gives -2.
    return int16_t(std::trunc(std::clamp(value, float(INT16_MIN), float(INT16_MAX))));
}

QVPoint Map(const QVGAffineTransform& t, const QVPoint& point)
{
    float x = float(point.x);
    float y = float(point.y);
    return { Clamp(t.a * x + t.c * y + t.tx), Clamp(t.b * x + t.d * y + t.ty) };
}

QVGAffineTransform Inverse(const QVGAffineTransform& transform)
{
    // The identity is a starting value, so a call that writes nothing leaves a mapping that
    // returns points unmoved.
    QVGAffineTransform inverse = QVGAffineTransformMakeIdentity();
    QVGAffineTransformInvert(transform, inverse);
    return inverse;
}

} // namespace

QVGAffineTransform QVStack::GetScrollTransform() const
{
    // A positive scroll moves content up: at scroll 100, stack y 150 lands at y 50.
    return QVGAffineTransformMakeTranslation(0, -float(m_verticalScroll));
}

QVGAffineTransform QVStack::GetViewTransform() const
{
    // The argument order matters as soon as the view transform scales, since a scale and a
    // translation do not commute.
    return QVGAffineTransformConcat(m_view.transform, GetScrollTransform());
}

QVGAffineTransform QVStack::GetDeviceTransform() const
{
    return QVGAffineTransformConcat(
        QVGAffineTransformMakeScale(m_view.device_scale, m_view.device_scale), GetViewTransform());
}

QVGAffineTransform QVStack::GetGlobalTransform() const
{
    return QVGAffineTransformConcat(QVGAffineTransformMakeTranslation(float(m_view.window_rect.x),
                                        float(m_view.window_rect.y)),
        GetViewTransform());
}

QVPoint QVStack::StackToViewPoint(const QVPoint& point) const
{
    return Map(GetViewTransform(), point);
}

QVPoint QVStack::ViewToStackPoint(const QVPoint& point) const
{
    // Truncation follows the inverse mapping, so a round trip can lose a pixel. At a view scale of
    // 2 with no scroll, view x 5 becomes 2.5, then 2, which maps back to 4.
    return Map(Inverse(GetViewTransform()), point);
}

QVPoint QVStack::StackToGlobalPoint(const QVPoint& point) const
{
    return Map(GetGlobalTransform(), point);
}

QVPoint QVStack::GlobalToStackPoint(const QVPoint& point) const
{
    return Map(Inverse(GetGlobalTransform()), point);
}

QVRectangle QVStack::GetCardRect() const
{
    // The sum is made in 32 bits and clamped afterwards, so it cannot wrap in the 16-bit height. A
    // height of 400 scrolled by 100 gives a card area 500 high.
    int32_t height = int32_t(m_rect.height) + m_verticalScroll;
    return { 0, 0, m_rect.width, uint16_t(std::clamp(height, 0, 65535)) };
}

QVRectangle QVUtilStackRectangleToScreen(QVStack* stack, const QVRectangle& rect)
{
    if (stack == nullptr) return rect;
    // The enclosing whole-pixel rectangle of the four corners mapped.
    const QVGAffineTransform t = stack->GetGlobalTransform();
    const float xs[] = { float(rect.x), float(rect.x) + float(rect.width) };
    const float ys[] = { float(rect.y), float(rect.y) + float(rect.height) };
    // Inverted infinities let the first corner set all four bounds. Every corner is tried because
    // a rotation or flip can make any of them the extreme one.
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (float x : xs) {
        for (float y : ys) {
            const float mx = t.a * x + t.c * y + t.tx;
            const float my = t.b * x + t.d * y + t.ty;
            left = std::min(left, mx);
            right = std::max(right, mx);
            top = std::min(top, my);
            bottom = std::max(bottom, my);
        }
    }
    auto edge = [](float value) { return int32_t(std::clamp(value, float(INT16_MIN), float(INT16_MAX))); };
    // The near edges round down and the far edges up, so partly covered pixels are kept: 10.4 to
    // 20.2 becomes 10 to 21, a width of 11.
    const int32_t x0 = edge(std::floor(left));
    const int32_t y0 = edge(std::floor(top));
    const int32_t x1 = edge(std::ceil(right));
    const int32_t y1 = edge(std::ceil(bottom));
    // With both edges inside the signed 16-bit range, the difference is at most 32767 + 32768 =
    // 65535, which still fits the unsigned size.
    return { int16_t(x0), int16_t(y0), uint16_t(std::min(x1 - x0, 65535)), uint16_t(std::min(y1 - y0, 65535)) };
}
