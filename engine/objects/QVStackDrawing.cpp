// A stack's redraw requests: the rectangles it marks go, in view
// coordinates and within the window mask, into its window's update region.

#include "QVStack.h"

#include "QVStackWindow.h"

#include "QVRedraw.h"

#include <algorithm>

namespace {

// The smallest 16-bit rectangle holding a rectangle mapped by a transform.
QVRectangle MapRectangle(const QVGAffineTransform& t, const QVRectangle& rect)
{
    // A stack at scale 1 and not full screen maps its rectangles as they are.
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0) return rect;
    const float xs[2] = { float(rect.x), float(rect.x) + float(rect.width) };
    const float ys[2] = { float(rect.y), float(rect.y) + float(rect.height) };
    float left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    for (float x : xs) {
        for (float y : ys) {
            float mx = t.a * x + t.c * y + t.tx;
            float my = t.b * x + t.d * y + t.ty;
            left = first ? mx : std::min(left, mx);
            right = first ? mx : std::max(right, mx);
            top = first ? my : std::min(top, my);
            bottom = first ? my : std::max(bottom, my);
            first = false;
        }
    }
    QVGRectangle mapped;
    QVUtilFloatRectangleSet(mapped, left, top, right - left, bottom - top);
    return QVUtilFloatRectToRectangleOuter(mapped);
}

} // namespace

void QVStack::DirtyRect(const QVRectangle& rect)
{
    if (!IsOpen() || m_window == nullptr || !m_window->visible || m_currentCard == nullptr) return;
    QVRectangle scrolled = rect;
    scrolled.y = int16_t(std::clamp(int32_t(rect.y) - m_verticalScroll, int32_t(INT16_MIN),
        int32_t(INT16_MAX)));
    QVRectangle shown = QVUtilRectangleIntersect(scrolled, m_view.visible_rect);
    if (GetWindowMask() != nullptr) shown = QVUtilRectangleIntersect(shown, GetWindowMaskBounds());
    if (shown.IsEmpty()) return;
    QVRectangle view = MapRectangle(m_view.transform, shown);
    m_window->update_bounds = !m_window->update_pending
        ? view
        : QVUtilRectangleUnion(m_window->update_bounds, view);
    m_window->update_pending = true;
    m_window->dirty_rect_count += 1;
    // The next pass of the main loop paints it.
    QVRedrawMarkPending();
}
