// A group's embedded scrollbars: made and deleted as their flags change,
// laid out along the bottom and right edges, and given the scroll and the
// content's extent as their values. The scrollbar class makes them through
// the scrollbar services; until it is installed the flags stand alone.

#include "QVGroup.h"

#include "QVObjectRing.h"
#include "QVPropertyIds.h"
#include "QVScrollbarServices.h"

#include "QVString.h"

#include <algorithm>

namespace {

// Holds the callbacks that create the scrollbars and carry values to and from them. It starts
// zeroed, so a callback reads as null until the install call, and each use below tests for that.
// Values run both ways: SyncScrollFromScrollbars turns thumb positions into scrolling, while
// UpdateScrollbars works the scroll out from the content's bounds and hands it to the scrollbars.
// LayoutScrollbars ends with that update, so a change of geometry also refreshes the values.
QVScrollbarServices s_scrollbarServices {};

// The line increment of a group without a text height of its own.
constexpr uint32_t kDefaultLineIncrement = 8;

// Saturates rather than wraps: a coordinate of 40000 becomes 32767, not a negative position.
int16_t Clamp16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// A negative length, as from insetting a rectangle past its middle, becomes 0 instead of wrapping
// to a huge unsigned size.
uint16_t ClampSize(int32_t value)
{
    return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX));
}

// Moves every edge inwards: 100 by 50 at 10,10 inset by 2 becomes 96 by 46 at 12,12. A negative
// amount grows the rectangle, which UpdateScrollbars uses to undo the border inset.
QVRectangle Inset(const QVRectangle& rect, int32_t by)
{
    return { Clamp16(rect.x + by), Clamp16(rect.y + by), ClampSize(int32_t(rect.width) - 2 * by),
        ClampSize(int32_t(rect.height) - 2 * by) };
}

} // namespace

void QVScrollbarServicesInstall(const QVScrollbarServices& services)
{
    s_scrollbarServices = services;
}

const QVScrollbarServices& QVScrollbarServicesGet()
{
    return s_scrollbarServices;
}

QVControl* QVGroup::GetScrollbar(QVScrollbarAxis axis) const
{
    return axis == QVScrollbarAxis::Horizontal ? HScrollbar() : VScrollbar();
}

// Expects the axis's slot to be empty, because a pointer already there would be overwritten
// without being deleted; SetScrollbarShown checks this first.
bool QVGroup::AdoptScrollbar(QVScrollbarAxis axis)
{
    // The slot lives in the extras, so they are secured before the scrollbar is created; otherwise
    // there would be nowhere to keep it.
    Extras* extras = EnsureExtras();
    if (extras == nullptr) return false;
    auto create = s_scrollbarServices.create_embedded;
    QVControl* scrollbar = create != nullptr ? create(*this, axis) : nullptr;
    if (scrollbar == nullptr) return false;
    scrollbar->SetParent(this);
    scrollbar->AllowMessages(false);
    extras->ScrollbarSlot(axis) = scrollbar;
    return true;
}

// The result tells whether the flag changed, not whether a scrollbar exists: the flag stays on and
// true is returned even when AdoptScrollbar fails.
bool QVGroup::SetScrollbarShown(QVScrollbarAxis axis, bool shown)
{
    const uint32_t flag
        = axis == QVScrollbarAxis::Horizontal ? kQVGroupFlagHScrollbar : kQVGroupFlagVScrollbar;
    if (((m_flags & flag) != 0) == shown) return false;
    SetFlag(shown, flag);
    if (!shown) {
        if (m_extras != nullptr) {
            // Taken by reference so that clearing it below reaches the extras, and GetScrollbar
            // cannot return the deleted scrollbar.
            QVControl*& slot = m_extras->ScrollbarSlot(axis);
            delete slot;
            slot = nullptr;
        }
        // A scrollbar left on the other axis takes back the length it gave up at the corner.
        if (IsOpen()) LayoutScrollbars();
        return true;
    }
    // On a closed group the new scrollbar just waits in its slot; OpenScrollbars opens and
    // measures it later.
    if (GetScrollbar(axis) != nullptr || !AdoptScrollbar(axis) || !IsOpen()) return true;
    // The content is clamped again before the scrollbar shows it.
    if (axis == QVScrollbarAxis::Horizontal)
        HScrollBy(0, true);
    else
        VScrollBy(0, true);
    QVControl* scrollbar = GetScrollbar(axis);
    scrollbar->Open();
    // Measured after Open. Both axes share one stored thickness, so the scrollbar measured last
    // sets it for both.
    QVRectangle rect = scrollbar->GetRect();
    // A group with a scrollbar has its extras.
    m_extras->scrollbar_width = axis == QVScrollbarAxis::Horizontal ? rect.height : rect.width;
    LayoutScrollbars();
    return true;
}

bool QVGroup::SetScrollbarWidth(uint16_t width)
{
    if (width == GetScrollbarWidth()) return true;
    if (EnsureExtras() == nullptr) return false;
    m_extras->scrollbar_width = width;
    LayoutScrollbars();
    return true;
}

void QVGroup::OpenScrollbars()
{
    if (QVControl* horizontal = HScrollbar()) {
        horizontal->Open();
        m_extras->scrollbar_width = horizontal->GetRect().height;
    }
    // Runs second, so with two scrollbars the vertical one's width is the thickness that remains.
    if (QVControl* vertical = VScrollbar()) {
        vertical->Open();
        m_extras->scrollbar_width = vertical->GetRect().width;
    }
}

void QVGroup::CloseScrollbars()
{
    if (QVControl* vertical = VScrollbar()) vertical->Close();
    if (QVControl* horizontal = HScrollbar()) horizontal->Close();
}

void QVGroup::LayoutScrollbars()
{
    if (!HasScrollbars()) return;
    QVRectangle area = m_rect;
    if ((m_flags & kQVObjectFlagShowBorder) != 0) area = Inset(area, GetBorderWidthValue());
    if ((m_flags & kQVGroupFlagShowName) != 0) {
        // The name sits across the top edge: the scrollbars start below its
        // middle.
        int32_t half = MeasureText(kQVEmptyString).height / 2;
        area.y = Clamp16(area.y + half);
        area.height = ClampSize(int32_t(area.height) - half);
    }
    const int32_t width = GetScrollbarWidth();
    QVControl* const horizontal = HScrollbar();
    QVControl* const vertical = VScrollbar();
    if (horizontal != nullptr) {
        // The scrollbars share one pixel at the corner: in an area 100 wide with thickness 16, the
        // horizontal one is 85 long and covers 0 to 84, and the vertical one starts at 84.
        int32_t length = int32_t(area.width) - (vertical != nullptr ? width - 1 : 0);
        horizontal->SetRect({ area.x, Clamp16(area.y + int32_t(area.height) - width),
            ClampSize(length), ClampSize(width) });
    }
    if (vertical != nullptr) {
        int32_t length = int32_t(area.height) - (horizontal != nullptr ? width - 1 : 0);
        vertical->SetRect({ Clamp16(area.x + int32_t(area.width) - width), area.y,
            ClampSize(width), ClampSize(length) });
    }
    UpdateScrollbars(false);
}

// Thumb positions are absolute while scrolling is relative, so the current scroll is subtracted: a
// thumb at 120 with a scroll of 100 scrolls by 20.
void QVGroup::SyncScrollFromScrollbars()
{
    auto thumb = s_scrollbarServices.get_thumb_position;
    if (thumb == nullptr) return;
    if (QVControl* horizontal = HScrollbar())
        HScrollBy(int32_t(thumb(*horizontal)) - GetHScroll(), true);
    if (QVControl* vertical = VScrollbar()) VScrollBy(int32_t(thumb(*vertical)) - GetVScroll(), true);
}

void QVGroup::AlignContent()
{
    if (!HasScrollbars() || (m_flags & kQVGroupFlagBoundsLocked) != 0) return;
    // A group with a scrollbar has its extras.
    QVRectangle& bounds = m_extras->bounds;
    // Only a gap before the content counts: a group at x 10 with bounds at 25 gives 15, while
    // bounds at -5 give 0 and leave the scrolled content alone.
    const int32_t dx = std::max(int32_t(bounds.x) - m_rect.x, 0);
    const int32_t dy = std::max(int32_t(bounds.y) - m_rect.y, 0);
    if (dx == 0 && dy == 0) return;
    QVRingForEach<QVObject>(m_children, [&](QVObject& child) {
        QVRectangle rect = child.GetRect();
        rect.x = Clamp16(rect.x - dx);
        rect.y = Clamp16(rect.y - dy);
        child.SetRect(rect);
        child.MarkStackEdited(kQVPropertyLocation);
        return true;
    });
    // The bounds move with the children, so a repeated call finds no gap.
    bounds.x = Clamp16(bounds.x - dx);
    bounds.y = Clamp16(bounds.y - dy);
}

QVRectangle QVGroup::GetVisibleRect() const
{
    QVRectangle visible = m_rect;
    if ((m_flags & kQVGroupFlagShowName) != 0) {
        // The measured y is negative above the baseline: -12 gives an ascent of 12, and the
        // visible top moves down by that much.
        int32_t ascent = -int32_t(MeasureText(kQVEmptyString).y);
        visible.y = Clamp16(visible.y + ascent);
        visible.height = ClampSize(int32_t(visible.height) - ascent);
    }
    if (HScrollbar() != nullptr)
        visible.height = ClampSize(int32_t(visible.height) - GetScrollbarWidth());
    if (VScrollbar() != nullptr)
        visible.width = ClampSize(int32_t(visible.width) - GetScrollbarWidth());
    if ((m_flags & kQVObjectFlagShowBorder) != 0) visible = Inset(visible, GetBorderWidthValue());
    return visible;
}

void QVGroup::UpdateScrollbars(bool thumb_only)
{
    if (!HasScrollbars() || GetBoundsValue().width == 0) return;
    QVRectangle visible = GetVisibleRect();
    // GetVisibleRect took the border off; it is added back so that scroll and extent are measured
    // with the border included.
    if ((m_flags & kQVObjectFlagShowBorder) != 0) visible = Inset(visible, -GetBorderWidthValue());
    uint32_t text_height = GetTextHeightValue();
    double line = text_height != 0 ? text_height : kDefaultLineIncrement;
    auto give = [&](QVControl* scrollbar, int32_t& r_scroll, int32_t visible_start,
                    int32_t visible_size, int32_t bounds_start, int32_t bounds_size) {
        if (scrollbar == nullptr) return;
        // Writes through to the extras, so the group's stored scroll is renewed even when no
        // service is installed to receive it.
        r_scroll = std::max(visible_start - bounds_start, 0);
        if (thumb_only) {
            if (s_scrollbarServices.set_thumb_position != nullptr)
                s_scrollbarServices.set_thumb_position(*scrollbar, r_scroll);
            return;
        }
        if (s_scrollbarServices.set_values == nullptr) return;
        // The end is never less than the scroll plus the visible size. Bounds at -30 of size 200,
        // seen through 0 to 100, give scroll 30 and end 30 + max(170, 100) = 200; content of size
        // 50 at 0 gives end 100.
        double end = r_scroll + std::max(bounds_start + bounds_size - visible_start, visible_size);
        s_scrollbarServices.set_values(*scrollbar, r_scroll, visible_size, line, end);
    };
    // A group with a scrollbar has its extras.
    const QVRectangle bounds = m_extras->bounds;
    give(HScrollbar(), m_extras->h_scroll, visible.x, visible.width, bounds.x, bounds.width);
    give(VScrollbar(), m_extras->v_scroll, visible.y, visible.height, bounds.y, bounds.height);
}
