// A stack's redraw requests: the rectangles it marks go, in view
// coordinates and within the window mask, into its window's update region.

#include "QVStack.h"

#include "QVStackWindow.h"

#include "QVUtil.h"

#include "QVRedraw.h"

#include <algorithm>

namespace {

// The smallest 16-bit rectangle holding a rectangle mapped by a transform;
// a stack at scale 1 and not full screen maps its rectangles as they are.
QVRectangle MapRectangle(const QVGAffineTransform& t, const QVRectangle& rect)
{
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0) return rect;
    return QVUtilRectangleTransform(rect, t);
}

} // namespace

void QVStack::DirtyRect(const QVRectangle& rect)
{
    if (!IsOpen() || m_window == nullptr || !m_window->visible || m_currentCard == nullptr) return;
    QVRectangle scrolled = rect;
    scrolled.y = int16_t(std::clamp(int32_t(rect.y) - m_verticalScroll, int32_t(INT16_MIN),
        int32_t(INT16_MAX)));
    DirtyShown(QVUtilRectangleIntersect(scrolled, m_view.visible_rect));
}

void QVStack::DirtyShown(QVRectangle shown)
{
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
