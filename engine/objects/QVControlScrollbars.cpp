// The mouse inside a control that embeds scrollbars (groups, and fields once
// they come): a press on a shown scrollbar holds it until the release, its
// moves and release go to it, and the control scrolls to follow its thumbs.

#include "QVControl.h"

#include "QVInputEvents.h"

#include "QVName.h"

#include <algorithm>

namespace {

// Pins each coordinate to the 16-bit range a QVPoint holds instead of letting it wrap: an x of
// 40000 becomes 32767, where a bare cast would give -25536, far on the other side.
QVPoint Clamped(int32_t x, int32_t y)
{
    return { int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)),
        int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX)) };
}

// A null scrollbar counts as not shown, so callers can pass both axes unchecked. The point is
// tested as a rectangle one pixel square.
bool Shows(const QVControl* scrollbar, QVPoint point)
{
    return scrollbar != nullptr && scrollbar->IntersectsRect({ point.x, point.y, 1, 1 });
}

} // namespace

void QVControl::SyncScrollFromScrollbars() { }

// The state bits decide, not the mouse position, so a held scrollbar keeps its drag when the
// pointer slides off it.
QVControl* QVControl::PressedScrollbar(QVControl* horizontal, QVControl* vertical) const
{
    if ((m_stateFlags & kQVControlStateHScrollbarPressed) != 0) return horizontal;
    if ((m_stateFlags & kQVControlStateVScrollbarPressed) != 0) return vertical;
    return nullptr;
}

bool QVControl::ScrollbarMouseMove(int32_t x, int32_t y, QVControl* horizontal, QVControl* vertical)
{
    QVObjectHandle self(this);
    // 1. A held scrollbar follows the mouse and the content follows it.
    if (QVControl* pressed = PressedScrollbar(horizontal, vertical)) {
        pressed->MouseMove(x, y);
        // The scrollbar's handling may have deleted this control, so no member is touched after
        // that. The move was still consumed, hence true.
        if (!self.IsValid()) return true;
        SyncScrollFromScrollbars();
        m_lastMousePoint = Clamped(x, y);
        QVSendWithPoint(*this, QVNAME("mouseMove"), x, y);
        return true;
    }
    // 2. A point on a shown scrollbar is the control's, unless it is
    // selected for editing; fields take it only under the browse tool.
    const QVPoint point = Clamped(x, y);
    bool on = (m_stateFlags & kQVObjectStateSelected) == 0
        && (GetType() == kQVObjectTypeGroup || QVCurrentTool() == QVTool::Browse)
        && (Shows(horizontal, point) || Shows(vertical, point));
    if (on) {
        // The scrollbar itself is not told of this move; ScrollbarPress hands it the stored point
        // if a press follows.
        m_lastMousePoint = point;
        QVSendWithPoint(*this, QVNAME("mouseMove"), x, y);
        return true;
    }
    if (horizontal != nullptr) horizontal->MouseLeave();
    if (vertical != nullptr && self.IsValid()) vertical->MouseLeave();
    return false;
}

// A press carries no position: it is tested against m_lastMousePoint, so a move must have stored
// the point first. Where both scrollbars show at that point, the horizontal one takes it.
bool QVControl::ScrollbarPress(uint32_t button, QVControl* horizontal, QVControl* vertical, PressKind kind)
{
    const struct {
        QVControl* scrollbar;
        uint32_t bit;
    } bars[2] = { { horizontal, kQVControlStateHScrollbarPressed },
        { vertical, kQVControlStateVScrollbarPressed } };
    for (const auto& bar : bars) {
        if (!Shows(bar.scrollbar, m_lastMousePoint)) continue;
        QVObjectHandle self(this);
        // Set before the press is forwarded, so that a move arriving during it already finds the
        // held scrollbar, and because this control may be gone afterwards.
        m_stateFlags |= bar.bit;
        if (kind == PressKind::Single) {
            bar.scrollbar->MouseMove(m_lastMousePoint.x, m_lastMousePoint.y);
            bar.scrollbar->MouseDown(button);
        } else {
            bar.scrollbar->MouseDoubleDown(button);
        }
        if (self.IsValid()) SyncScrollFromScrollbars();
        return true;
    }
    return false;
}

bool QVControl::ScrollbarRelease(uint32_t button, QVControl* horizontal, QVControl* vertical, PressKind kind)
{
    QVControl* pressed = PressedScrollbar(horizontal, vertical);
    if (pressed == nullptr) return false;
    // The hold ends before the release is forwarded, while this control surely still exists.
    m_stateFlags &= ~(pressed == horizontal ? kQVControlStateHScrollbarPressed
                                            : kQVControlStateVScrollbarPressed);
    QVObjectHandle self(this);
    if (kind == PressKind::Single)
        pressed->MouseUp(button, false);
    else
        pressed->MouseDoubleUp(button);
    if (self.IsValid()) SyncScrollFromScrollbars();
    return true;
}

bool QVControl::ScrollbarMouseDown(uint32_t button, QVControl* horizontal, QVControl* vertical)
{
    return ScrollbarPress(button, horizontal, vertical, PressKind::Single);
}

bool QVControl::ScrollbarMouseUp(uint32_t button, QVControl* horizontal, QVControl* vertical)
{
    return ScrollbarRelease(button, horizontal, vertical, PressKind::Single);
}

bool QVControl::ScrollbarDoubleDown(uint32_t button, QVControl* horizontal, QVControl* vertical)
{
    return ScrollbarPress(button, horizontal, vertical, PressKind::Double);
}

// The held bit does not record which kind of press set it, so either release ends the hold; only
// the call forwarded to the scrollbar differs.
bool QVControl::ScrollbarDoubleUp(uint32_t button, QVControl* horizontal, QVControl* vertical)
{
    return ScrollbarRelease(button, horizontal, vertical, PressKind::Double);
}
