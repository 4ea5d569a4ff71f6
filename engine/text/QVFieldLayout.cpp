// The field's geometry and scrolling: the text rectangle and wrap width,
// laying the whole text out, the scroll offsets clamped to the text and
// reported, and the embedded scrollbars placed and fed.

#include "QVField.h"

#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVInputEvents.h"
#include "QVPropertyIds.h"
#include "QVScrollbarServices.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"

#include <algorithm>

namespace {

// The look that draws embedded scrollbars without a border.
constexpr uint32_t kFlatScrollbarLook = 5;
// The scrollbar thicknesses a field adopts from its scrollbar.
constexpr uint16_t kStandardScrollbarWidths[] = { 20, 16 };
// The room below the text and right of it that the scroll limits leave
// out: the first line starts 6 above the top margin, the text 2 left of
// the left margin.
constexpr int32_t kScrollHeightSlack = 12;
constexpr int32_t kScrollWidthSlack = 4;
// The content width fed to the horizontal scrollbar leaves out 8, while the clamp in HScrollBy
// leaves out 4, so the two sums are not interchangeable.
constexpr int32_t kContentWidthSlack = 8;

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give a negative
// coordinate.
int16_t Clamp16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// A negative size becomes 0; a bare cast would turn -1 into 65535.
uint16_t ClampSize(int32_t value)
{
    return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX));
}

bool IsStandardWidth(uint32_t width)
{
    return std::find(
               std::begin(kStandardScrollbarWidths), std::end(kStandardScrollbarWidths), width)
        != std::end(kStandardScrollbarWidths);
}

// A scroll offset inside the text: 0 when the text fits the visible size
// (limit the text's extent less what the limits leave out), else at most
// the extent less the visible size.
int32_t ClampScroll(int64_t offset, int32_t limit, int32_t visible)
{
    // With limit 300 and visible 100, an offset of 250 comes back as 200 and one of -5 as 0. The
    // offset is 64-bit so that a caller's sum of old offset and delta cannot overflow before it is
    // clamped.
    if (offset < 0 || limit < visible) return 0;
    return int32_t(std::min<int64_t>(offset, int64_t(limit) - visible));
}

} // namespace

int32_t QVField::ShadowOffset() const
{
    return (m_flags & kQVObjectFlagShadow) != 0 ? GetShadowOffset() : 0;
}

QVRectangle QVField::GetTextRect() const
{
    const int32_t border = GetBorderWidthValue();
    int32_t width = int32_t(m_rect.width) - 2 * border;
    int32_t height = int32_t(m_rect.height) - 2 * border;
    const int32_t shadow = ShadowOffset();
    // A shadow as large as either side of the field is left out altogether, so that it cannot use
    // up the rectangle.
    if (shadow != 0 && shadow < int32_t(m_rect.width) && shadow < int32_t(m_rect.height)) {
        width -= shadow;
        height -= shadow;
    }
    // A scrollbar takes one pixel less than its thickness, because LayoutScrollbars lets it
    // overlap the border by one. For a field at x 0, 200 wide with border 1 and a 20-pixel bar,
    // the text starts at 1 and is 198 - 19 = 179 wide, ending at 180 where the bar begins. A bar
    // too thick for the remaining room is not subtracted.
    if (m_hScrollbar != nullptr && m_scrollbarWidth < height) height -= m_scrollbarWidth - 1;
    if (m_vScrollbar != nullptr && m_scrollbarWidth < width) width -= m_scrollbarWidth - 1;
    return { Clamp16(m_rect.x + border), Clamp16(m_rect.y + border), ClampSize(width),
        ClampSize(height) };
}

int32_t QVField::GetTextAreaWidth() const
{
    // Unlike GetTextRect, this counts the border only when it is shown, gives 4 back, and takes
    // off the bar's full thickness. A shown border of 2 costs nothing, one of 3 costs 2. A result
    // outside 1 to 65534 is reported as 0.
    int32_t width = m_rect.width;
    if ((m_flags & kQVObjectFlagShowBorder) != 0 && GetBorderWidthValue() != 0)
        width += 4 - 2 * int32_t(GetBorderWidthValue());
    width -= ShadowOffset();
    if (m_vScrollbar != nullptr) width -= m_scrollbarWidth;
    return width >= 1 && width <= 65534 ? width : 0;
}

int32_t QVField::GetTextAreaHeight() const
{
    // The height loses the border whether or not it is shown, and nothing is given back as it is
    // for the width.
    int32_t height = int32_t(m_rect.height) - 2 * int32_t(GetBorderWidthValue()) - ShadowOffset();
    if (m_hScrollbar != nullptr) height -= m_scrollbarWidth;
    return height >= 1 && height <= 65534 ? height : 0;
}

int32_t QVField::GetWrapWidth() const
{
    // An area of 0, or margins wider than the area, still yields a width of 1, so layout gets a
    // positive width.
    const int32_t width
        = GetTextAreaWidth() - GetMargin(QVMarginSide::Left) - GetMargin(QVMarginSide::Right);
    // Lines place themselves in 16-bit coordinates.
    return std::clamp<int32_t>(width, 1, INT16_MAX);
}

int32_t QVField::GetContentLeft() const
{
    // The horizontal scroll offset is already part of this origin; a paragraph's x is simply added
    // to it.
    return m_rect.x + GetMargin(QVMarginSide::Left) + GetBorderWidthValue() - m_textX - 2;
}

int32_t QVField::GetContentTop() const
{
    // The vertical scroll offset is not part of this origin. It is carried by the paragraph tops
    // (FirstParagraphY, m_topY, m_focusedY), so subtracting m_textY here as well would scroll the
    // text twice.
    return m_rect.y + GetBorderWidthValue() - 6;
}

int32_t QVField::GetEffectiveLineHeight() const
{
    const uint16_t height = GetTextHeightValue();
    // With no text height set, a line is four thirds of the text size, rounded down: size 12 gives
    // 16, size 14 gives 18.
    return height != 0 ? height : (int32_t(GetEffectiveTextSize()) * 4) / 3;
}

void QVField::Reflow(bool force)
{
    // A closed field keeps its old measurements.
    if (!IsOpen()) return;
    const int32_t line_height = GetEffectiveLineHeight();
    int32_t width = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    // The first of two passes lays every paragraph out and gathers the largest width, ascent and
    // descent. Heights wait for the second pass, since GetHeight needs the m_fixedHeight settled
    // in between.
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        paragraph.Layout(force, false);
        int32_t own_width = 0;
        int32_t own_ascent = 0;
        int32_t own_descent = 0;
        paragraph.GetLineMetrics(own_width, own_ascent, own_descent);
        width = std::max(width, own_width);
        ascent = std::max(ascent, own_ascent);
        descent = std::max(descent, own_descent);
        return true;
    });
    m_textWidth = ClampSize(width);
    m_fixedDescent = ClampSize(descent);
    m_fixedAscent = ClampSize(ascent);
    if ((m_flags & kQVFieldFlagFixedLineHeight) != 0) {
        m_fixedHeight = ClampSize(line_height);
        // The descent keeps its room at the bottom of a fixed line and the ascent gets the rest:
        // height 16 with descent 4 leaves 12. A descent larger than the line leaves 0.
        m_fixedAscent = ClampSize(line_height - descent);
    } else {
        // Zero stands for lines of their own natural height wherever m_fixedHeight is passed to a
        // paragraph.
        m_fixedHeight = 0;
    }
    // Summed in 64 bits, so that a very long text saturates at INT32_MAX instead of overflowing.
    int64_t height = 0;
    QVEachParagraph(m_paragraphs, [&](QVParagraph& paragraph) {
        height += paragraph.GetHeight(m_fixedHeight);
        return true;
    });
    m_textHeight = int32_t(std::min<int64_t>(height, INT32_MAX));
    // The top is anchored with the current offset first. If the new text is shorter and
    // UpdateScrollbars has to clamp that offset, VScrollBy then shifts an m_topY that is already
    // right.
    AnchorTopAtFirst();
    UpdateScrollbars(false);
    ForgetSelecting();
}

int32_t QVField::FirstParagraphY() const
{
    // Relative to GetContentTop, and negative once the text has scrolled past the margin: margin 8
    // and offset 30 give -22.
    return GetMargin(QVMarginSide::Top) - m_textY;
}

void QVField::AnchorTopAtFirst()
{
    // A field without paragraphs gets a null top paragraph.
    m_topParagraph = static_cast<QVParagraph*>(m_paragraphs);
    m_topY = FirstParagraphY();
}

// The visible width and height the scroll limits use: the text rectangle
// with what the border leaves of it.
QVRectangle QVField::GetScrollRect() const
{
    QVRectangle rect = GetTextRect();
    const uint8_t border = GetBorderWidthValue();
    if (border == 0) {
        // Without a border the visible size counts one pixel less, which lets the text scroll one
        // pixel further.
        rect.width = ClampSize(int32_t(rect.width) - 1);
        rect.height = ClampSize(int32_t(rect.height) - 1);
    } else if (border > 1 && (m_flags & kQVObjectFlagShowBorder) == 0) {
        // A border wider than 1 that is not shown gives back 2 pixels on each side, except on a
        // side taken by a scrollbar, hence 2 instead of 4 there.
        rect.x = Clamp16(rect.x - 2);
        rect.y = Clamp16(rect.y - 2);
        rect.width = ClampSize(int32_t(rect.width) + (m_vScrollbar != nullptr ? 2 : 4));
        rect.height = ClampSize(int32_t(rect.height) + (m_hScrollbar != nullptr ? 2 : 4));
    }
    return rect;
}

// A changed offset redraws the text and tells the script; the caller says
// whether it changed.
void QVField::ReportScroll(uint32_t property, int32_t offset, bool redraw)
{
    // The redraw argument governs only the invalidation; the property is marked and the message
    // sent either way. Callers must store the new offset first, so that a handler of the message
    // reads the current one.
    if (redraw && IsOpen()) QVInvalidateWithHandles(*this, GetScrollRect());
    MarkStackEdited(property);
    QVSendWithNumber(*this, kQVNameScrollbarDrag, offset);
}

bool QVField::HScrollBy(int32_t delta, bool redraw)
{
    const int32_t old = m_textX;
    // With margins of 8 and 8, text 300 wide and 200 visible, the limit is 312 and the largest
    // offset 112.
    const int32_t limit = GetMargin(QVMarginSide::Left) + GetMargin(QVMarginSide::Right)
        + int32_t(m_textWidth) - kScrollWidthSlack;
    m_textX = ClampScroll(int64_t(m_textX) + delta, limit, GetScrollRect().width);
    if (m_textX == old) return false;
    ReportScroll(kQVPropertyHScroll, m_textX, redraw);
    return true;
}

bool QVField::VScrollBy(int32_t delta, bool redraw)
{
    const int32_t old = m_textY;
    const int32_t limit = m_textHeight + GetMargin(QVMarginSide::Top)
        + GetMargin(QVMarginSide::Bottom) - kScrollHeightSlack;
    m_textY = ClampScroll(int64_t(m_textY) + delta, limit, GetScrollRect().height);
    if (m_textY == old) return false;
    // The cached tops move against the offset: scrolling from 10 to 30 gives -20. All three must
    // shift before ReportScroll, or the cursor and selection would be placed by the old offset.
    const int32_t moved = old - m_textY;
    m_topY += moved;
    m_focusedY += moved;
    m_selectionFirstY += moved;
    ReportScroll(kQVPropertyVScroll, m_textY, redraw);
    return true;
}

void QVField::SyncScrollFromScrollbars()
{
    auto thumb = QVScrollbarServicesGet().get_thumb_position;
    if (thumb == nullptr) return;
    // The thumb's absolute position is turned into a delta, so that it goes through the same
    // clamping and reporting as other scrolling.
    if (m_hScrollbar != nullptr) HScrollBy(int32_t(thumb(*m_hScrollbar)) - m_textX, true);
    if (m_vScrollbar != nullptr) VScrollBy(int32_t(thumb(*m_vScrollbar)) - m_textY, true);
}

void QVField::LayoutScrollbars()
{
    if (m_hScrollbar == nullptr && m_vScrollbar == nullptr) return;
    const struct {
        QVControl* scrollbar;
        bool linked;
        bool horizontal;
    } bars[2] = { { m_hScrollbar, m_hLinked, true }, { m_vScrollbar, m_vLinked, false } };
    for (const auto& bar : bars) {
        // A linked scrollbar is neither styled nor placed here, though it still shortens the other
        // bar and is fed its values.
        if (bar.scrollbar == nullptr || bar.linked) continue;
        bar.scrollbar->SetBorderWidthValue(
            g_properties.look_and_feel == kFlatScrollbarLook ? 0 : 2);
        const QVRectangle rect = bar.scrollbar->GetRect();
        const uint16_t thickness = bar.horizontal ? rect.height : rect.width;
        // The thickness changes only from one standard width to another, so a field set to some
        // other width keeps it. If both bars qualify, the vertical one, visited last, decides.
        if (IsStandardWidth(m_scrollbarWidth) && IsStandardWidth(thickness))
            m_scrollbarWidth = thickness;
    }
    const int32_t border = GetBorderWidthValue();
    // One pixel of the border is left for the bars to overlap, which GetTextRect counts on.
    const int32_t inset = border > 0 ? border - 1 : 0;
    const int32_t left = m_rect.x + inset;
    const int32_t top = m_rect.y + inset;
    const int32_t width = std::max(0, int32_t(m_rect.width) - 2 * inset);
    const int32_t height = std::max(0, int32_t(m_rect.height) - 2 * inset);
    const int32_t size = m_scrollbarWidth;
    const int32_t shadow = (m_flags & kQVObjectFlagShadow) != 0 ? GetShadowOffset() : 0;
    if (m_hScrollbar != nullptr && !m_hLinked) {
        int32_t x = left;
        int32_t y = top + height - size;
        if (shadow < 1)
            x += shadow;
        else
            y -= shadow;
        int32_t length = shadow < width ? width - std::abs(shadow) : 0;
        // The bars share one pixel at the corner: a 200 wide run with a 20-pixel vertical bar
        // leaves 181, and the vertical bar starts at 180.
        if (m_vScrollbar != nullptr) length = std::max(0, length - size + 1);
        m_hScrollbar->SetRect({ Clamp16(x), Clamp16(y), ClampSize(length), ClampSize(size) });
    }
    if (m_vScrollbar != nullptr && !m_vLinked) {
        int32_t x = left + width - size;
        int32_t y = top;
        if (shadow < 1)
            y += shadow;
        else
            x -= shadow;
        int32_t length = shadow < height ? height - std::abs(shadow) : 0;
        if (m_hScrollbar != nullptr) length = std::max(0, length - size + 1);
        m_vScrollbar->SetRect({ Clamp16(x), Clamp16(y), ClampSize(size), ClampSize(length) });
    }
    UpdateScrollbars(false);
}

void QVField::UpdateScrollbars(bool position_only)
{
    if (m_hScrollbar == nullptr && m_vScrollbar == nullptr) return;
    const QVScrollbarServices& services = QVScrollbarServicesGet();
    const QVRectangle text = GetTextRect();
    auto feed
        = [&](QVControl* scrollbar, int32_t content, int32_t visible, bool full, int32_t offset) {
              if (scrollbar == nullptr) return;
              // When all the text fits, the thumb is as large as the content, and position and
              // line step are 0, leaving nothing to scroll.
              const double position = full ? 0.0 : double(offset);
              const double thumb = full ? double(content) : double(visible);
              const double line = full ? 0.0 : double(GetEffectiveLineHeight());
              if (position_only) {
                  if (services.set_thumb_position != nullptr)
                      services.set_thumb_position(*scrollbar, position);
              } else if (services.set_values != nullptr) {
                  services.set_values(*scrollbar, position, thumb, line, double(content));
              }
          };
    if (m_hScrollbar != nullptr) {
        // A zero delta moves nothing by itself but clamps the offset again to the present text and
        // field size, reporting it if it changed. This must precede feed, which passes the offset
        // on. HScrollBy does not call back here, so there is no recursion.
        HScrollBy(0, true);
        const int32_t content = std::max(0,
            GetMargin(QVMarginSide::Left) + int32_t(m_textWidth) + GetMargin(QVMarginSide::Right)
                - kContentWidthSlack);
        const int32_t visible = text.width;
        feed(m_hScrollbar, content, visible, visible > content, m_textX);
    }
    if (m_vScrollbar != nullptr) {
        VScrollBy(0, true);
        const int32_t content = std::max(0,
            GetMargin(QVMarginSide::Top) + GetMargin(QVMarginSide::Bottom) + m_textHeight
                - kScrollHeightSlack);
        const int32_t visible = text.height;
        feed(m_vScrollbar, content, visible, visible >= content, m_textY);
    }
}

void QVField::SetRect(const QVRectangle& rect)
{
    // Kept before the base class takes the new rectangle. Only a change of width wraps the text
    // anew; a change of height just places and feeds the scrollbars again.
    const uint16_t old_width = m_rect.width;
    QVControl::SetRect(rect);
    LayoutScrollbars();
    if (IsOpen() && rect.width != old_width) Reflow(true);
}

bool QVField::SetScrollbarShown(QVScrollbarAxis axis, bool shown)
{
    const bool horizontal = axis == QVScrollbarAxis::Horizontal;
    const uint32_t flag = horizontal ? kQVFieldFlagHScrollbar : kQVFieldFlagVScrollbar;
    // A reference to the member itself, so that the assignments below set or clear the field's own
    // pointer.
    QVControl*& slot = horizontal ? m_hScrollbar : m_vScrollbar;
    SetFlag(shown, flag);
    if (!shown) {
        // The field owns only a scrollbar it is not linked to; a linked one is dropped without
        // being deleted.
        if (!(horizontal ? m_hLinked : m_vLinked)) delete slot;
        slot = nullptr;
    } else if (slot == nullptr) {
        auto create = QVScrollbarServicesGet().create_embedded;
        slot = create != nullptr ? create(*this, axis) : nullptr;
        if (slot == nullptr) return false;
        slot->SetParent(GetParent());
        // The new scrollbar is opened as many times as the field is, so that their open counts
        // match; for a closed field that is not at all.
        for (int32_t count = 0; count < GetOpenCount(); count++)
            slot->Open();
    }
    if (IsOpen()) {
        LayoutScrollbars();
        Redraw();
    }
    return true;
}

int32_t QVField::GetFormattedWidth() const
{
    if (GetOpenCount() == 0) return 0;
    // Text and margins plus whatever the field spends around its text area. A field 200 wide with
    // an area of 176 spends 24, so text of 300 with margins of 16 gives 340.
    int32_t width = GetMargin(QVMarginSide::Left) + GetMargin(QVMarginSide::Right) + m_textWidth
        + (int32_t(m_rect.width) - GetTextAreaWidth());
    // For wrapping text the vertical scrollbar's share is taken out again: 340 becomes 320 with a
    // 20-pixel bar.
    if (m_vScrollbar != nullptr && (m_flags & kQVFieldFlagDontWrap) == 0) width -= m_scrollbarWidth;
    return width;
}

int32_t QVField::GetFormattedHeight() const
{
    if (GetOpenCount() == 0) return 0;
    // With margins of 16, a field 100 high, an area of 96 and text of 300, this gives 16 + 100 +
    // 300 - 96 - 12 = 308.
    return GetMargin(QVMarginSide::Top) + GetMargin(QVMarginSide::Bottom) + int32_t(m_rect.height)
        + m_textHeight - GetTextAreaHeight() - kScrollHeightSlack;
}
