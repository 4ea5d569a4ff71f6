// A stack's coordinate spaces: its own (the card area), the view (the
// window's content, through the scroll and the view transform), device
// pixels and the screen; points and rectangles mapped between them.

#include "QVStack.h"

#include <algorithm>
#include <cmath>

namespace {

// After a transform each coordinate is clamped to 16 bits and truncated
// toward zero.
int16_t Clamp(float value)
{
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
    QVGAffineTransform inverse = QVGAffineTransformMakeIdentity();
    QVGAffineTransformInvert(transform, inverse);
    return inverse;
}

} // namespace

QVGAffineTransform QVStack::GetScrollTransform() const
{
    return QVGAffineTransformMakeTranslation(0, -float(m_verticalScroll));
}

QVGAffineTransform QVStack::GetViewTransform() const
{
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
    int32_t height = int32_t(m_rect.height) + m_verticalScroll;
    return { 0, 0, m_rect.width, uint16_t(std::clamp(height, 0, 65535)) };
}
