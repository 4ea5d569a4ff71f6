// A stack's redraw requests: the rectangles it marks go, in view
// coordinates and within the window mask, into its window's update region.

#include "QVStack.h"

#include "QVStackWindow.h"

#include "QVUtil.h"

#include "QVRedraw.h"

#include <algorithm>
#include <cstring>

namespace {

// The smallest 16-bit rectangle holding a rectangle mapped by the view's
// transform; a stack at scale 1 and not full screen maps its rectangles as
// they are.
QVRectangle MapRectangle(const QVStackView& view, const QVRectangle& rect)
{
    if (view.maps_as_is) return rect;
    return QVUtilRectangleTransform(rect, view.transform);
}

// Whether the rectangle lies wholly inside the bounds. The same rectangle
// again, the common case, is one compare of its eight bytes, with no call.
bool Holds(const QVRectangle& bounds, const QVRectangle& rect)
{
    static_assert(sizeof(QVRectangle) == sizeof(uint64_t));
    uint64_t bounds_bytes = 0;
    uint64_t rect_bytes = 0;
    std::memcpy(&bounds_bytes, &bounds, sizeof bounds_bytes);
    std::memcpy(&rect_bytes, &rect, sizeof rect_bytes);
    return bounds_bytes == rect_bytes || QVUtilRectangleWithin(rect, bounds);
}

// A rectangle of the card where the view shows it, scrolled.
QVRectangle Scrolled(QVRectangle rect, int32_t scroll)
{
    rect.y = int16_t(std::clamp(int32_t(rect.y) - scroll, int32_t(INT16_MIN), int32_t(INT16_MAX)));
    return rect;
}

} // namespace

void QVStack::DirtyRect(const QVRectangle& rect)
{
    if (!IsOpen() || m_window == nullptr || !m_window->visible || m_currentCard == nullptr) {
        // A change the window does not show now: nothing cached may stand
        // for it when it shows again.
        FlushTiles();
        return;
    }
    DirtyShown(QVUtilRectangleIntersect(Scrolled(rect, m_verticalScroll), m_view.visible_rect));
}

void QVStack::DirtyRectKeepingTiles(const QVRectangle& rect)
{
    if (!IsOpen() || m_window == nullptr || !m_window->visible || m_currentCard == nullptr) return;
    DirtyShown(
        QVUtilRectangleIntersect(Scrolled(rect, m_verticalScroll), m_view.visible_rect), false);
}

void QVStack::DirtyShown(QVRectangle shown, bool drop_tiles)
{
    if (GetWindowMask() != nullptr) shown = QVUtilRectangleIntersect(shown, GetWindowMaskBounds());
    if (shown.IsEmpty()) return;
    QVRectangle view = MapRectangle(m_view, shown);
    float scale = m_view.device_scale > 0 ? m_view.device_scale : 1.0f;
    if (drop_tiles)
        InvalidateTiles(scale == 1.0f
                ? view
                : QVUtilRectangleTransform(view, QVGAffineTransformMakeScale(scale, scale)));
    QVStackWindowRecord& window = *m_window;
    // A card move marks the whole view, often again before it is painted:
    // a mark inside what already waits leaves it as it is.
    if (!window.update_pending)
        window.update_bounds = view;
    else if (!Holds(window.update_bounds, view))
        window.update_bounds = QVUtilRectangleUnion(window.update_bounds, view);
    window.update_pending = true;
    window.dirty_rect_count += 1;
    // The next pass of the main loop paints it.
    QVRedrawMarkPending();
}
