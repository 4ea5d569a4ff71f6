// The field drawing itself: its border, the background of an opaque field,
// the paragraphs that meet the area, its drop shadow and the embedded
// scrollbars.

#include "QVField.h"

#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVObjectDrawing.h"

#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVTheme.h"

#include "QVContext.h"
#include "QVRectangle.h"

#include <algorithm>

namespace {

constexpr uint32_t kLookMacintosh = 4;
// The object extra flag the theme's record carries as its bit 0x4.
constexpr uint32_t kExtraFlagThemeMark = 0x40;

QVRectangle Grown(const QVRectangle& rect, int32_t by)
{
    return QVUtilRectangleInset(rect, -by);
}

} // namespace

void QVField::Draw(
    QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation, QVDrawSprite sprite)
{
    const bool isolated = isolation == QVDrawIsolation::Isolated;
    QVRectangle area = dirty;
    if (!isolated) {
        if (sprite == QVDrawSprite::No) {
            context.SetOpacity(uint8_t(std::min<uint32_t>(GetBlendLevelByte(), 100) * 255 / 100));
            context.SetInk(GetInkValue());
        }
        if (GetBitmapEffects() != nullptr) {
            if (!context.BeginLayerWithEffects(
                    GetBitmapEffects(), Grown(m_rect, int32_t(GetFocusBorderWidth()))))
                return;
            area = context.GetClipBounds();
        } else {
            context.BeginLayer(kQVGLayerIfNeeded);
        }
    }
    if ((m_pendingState & kPendingLayout) != 0) {
        m_pendingState &= uint8_t(~kPendingLayout);
        ResetSelectionState();
        Reflow(true);
    }
    const uint8_t border = GetBorderWidthValue();
    if ((m_flags & kQVObjectFlagShowBorder) != 0 && border != 0) {
        context.Save();
        context.ClipToRect(area);
        QVRectangle frame = Grown(GetTextRect(), border);
        if (m_hScrollbar != nullptr && m_scrollbarWidth < frame.height)
            frame.height = uint16_t(frame.height + m_scrollbarWidth - 1);
        if (m_vScrollbar != nullptr && m_scrollbarWidth < frame.width)
            frame.width = uint16_t(frame.width + m_scrollbarWidth - 1);
        QVThemeDrawing* theme = QVThemeGetDrawing();
        const bool list = (m_flags & kQVFieldFlagList) != 0;
        const uint32_t kind = list && theme != nullptr
                && theme->IsWidgetSupported(kQVThemeWidgetListBox)
            ? kQVThemeWidgetListBox
            : kQVThemeWidgetFieldFrame;
        if ((m_flags & kQVObjectFlagThreeD) != 0 && theme != nullptr && border == 2
            && theme->IsWidgetSupported(kind))
            theme->DrawWidget(context, GetThemeInfo(kind), frame);
        else if ((m_flags & kQVObjectFlagThreeD) != 0)
            QVObjectDrawThreeDBorder(context, *this, frame, kQVBevelPressed, border);
        else
            QVObjectDrawBorderRect(context, *this, frame, border);
        context.Restore();
    }
    const bool opaque = (m_flags & kQVObjectFlagOpaque) != 0;
    const bool was_opaque = opaque && context.SetOpaqueHint(true);
    DrawContents(context, area);
    if (opaque) context.SetOpaqueHint(was_opaque);
    if ((m_flags & kQVObjectFlagShadow) != 0)
        QVObjectDrawShadow(context, *this, m_rect, GetShadowOffset());
    // The focused field with a border is ringed by its focus border, just
    // outside its rectangle (one pixel in under the Macintosh look).
    const uint32_t focus = GetFocusBorderWidth();
    if (focus != 0 && (m_flags & kQVObjectFlagShowBorder) != 0) {
        QVRectangle ring = Grown(m_rect, int32_t(focus));
        if (g_properties.look_and_feel == kLookMacintosh) ring = Grown(ring, -1);
        context.Save();
        context.ClipToRect(area);
        QVObjectDrawBorderRect(context, *this, ring, uint16_t(focus));
        context.Restore();
    }
    if (!isolated) context.EndLayer();
}

// The theme's record of the field: disabled (1), extra flag 0x40 (4), the
// mouse over a field not being edited (0x10), focused with its focus
// border (0x20), its text locked (0x40).
QVThemeWidgetInfo QVField::GetThemeInfo(uint32_t kind) const
{
    QVThemeWidgetInfo info;
    info.type = kind;
    info.object = this;
    if ((m_flags & kQVObjectFlagDisabled) != 0) info.state |= 0x1;
    if ((m_stateFlags & kExtraFlagThemeMark) != 0) info.state |= 0x4;
    const bool over = g_mousePoint.x >= m_rect.x && g_mousePoint.y >= m_rect.y
        && g_mousePoint.x < int32_t(m_rect.x) + m_rect.width
        && g_mousePoint.y < int32_t(m_rect.y) + m_rect.height;
    if (over && QVFieldGetActive() != this) info.state |= 0x10;
    if (GetFocusBorderWidth() != 0) info.state |= 0x20;
    if ((m_flags & kQVFieldFlagLockText) != 0) info.state |= 0x40;
    return info;
}

void QVField::DrawContents(QVContext& context, const QVRectangle& dirty)
{
    QVRectangle area = GetTextRect();
    if ((m_flags & kQVObjectFlagShowBorder) == 0) area = Grown(area, 2);
    area = QVUtilRectangleIntersect(area, dirty);
    if (!area.IsEmpty()) {
        context.Save();
        context.ClipToRect(area);
        if ((m_flags & kQVObjectFlagOpaque) != 0) {
            QVObjectSetForeground(context, *this, kQVDrawBackground, false, true, false);
            context.FillRect(area, QVShapeInset::kOnEdge);
        }
        DrawRuledLines(context, area);
        QVObjectSetForeground(context, *this, kQVDrawForeground, false, true, false);
        DrawParagraphs(context, area);
        DrawCursor(context);
        context.Restore();
    }
    // The scrollbars draw over the text, horizontal first.
    for (QVControl* scrollbar : { m_hScrollbar, m_vScrollbar }) {
        if (scrollbar == nullptr || !QVUtilRectangleTouches(scrollbar->GetRect(), dirty)) continue;
        context.Save();
        context.ClipToRect(scrollbar->GetRect());
        scrollbar->Draw(context, dirty, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        context.Restore();
    }
}

// A field of fixed line height that shows its lines has a dotted line at
// the baseline of every row, below the text too, in the screen's black.
void QVField::DrawRuledLines(QVContext& context, const QVRectangle& area)
{
    if ((m_flags & (kQVFieldFlagFixedLineHeight | kQVFieldFlagShowLines))
            != (kQVFieldFlagFixedLineHeight | kQVFieldFlagShowLines)
        || m_fixedHeight == 0)
        return;
    // The text area: inside the left and right margins.
    const int32_t left_margin = GetMargin(QVMarginSide::Left);
    const int32_t margins = left_margin + GetMargin(QVMarginSide::Right);
    QVRectangle text = area;
    text.x = int16_t(std::clamp<int32_t>(text.x + left_margin, INT16_MIN, INT16_MAX));
    text.width = uint16_t(std::max<int32_t>(int32_t(area.width) - margins, 0));
    text = QVUtilRectangleIntersect(text, area);
    if (text.IsEmpty()) return;
    context.SetForeground(context.GetBlackColor());
    // Dotted: one pixel on, one off, from the line's start.
    static constexpr uint8_t kRuledDashes[] = { 1, 1 };
    uint16_t width = 0;
    uint16_t style = 0;
    uint16_t cap = 0;
    uint16_t join = 0;
    context.GetLineAttributes(width, style, cap, join);
    context.Save();
    context.ClipToRect(text);
    context.SetDashes(0, kRuledDashes, 2);
    context.SetLineAttributes(1, kQVLineStyleDashed, kQVLineCapButt, kQVLineJoinMiter);
    const int32_t from = int32_t(GetTextRect().x) + left_margin - m_textX - 2;
    const int32_t length = std::max<int32_t>(m_textWidth, int32_t(text.width) + 4);
    const int16_t left = int16_t(std::clamp<int32_t>(from, INT16_MIN, INT16_MAX));
    const int16_t right = int16_t(std::clamp<int32_t>(from + length - 1, INT16_MIN, INT16_MAX));
    const int32_t bottom = int32_t(text.y) + text.height;
    int32_t y = GetContentTop() + FirstParagraphY() + m_fixedAscent;
    // The first row's baseline at or below the area's top.
    if (y < text.y) y += (int32_t(text.y) - y + m_fixedHeight - 1) / m_fixedHeight * m_fixedHeight;
    for (; y < bottom; y += m_fixedHeight)
        context.DrawLine(left, int16_t(y), right, int16_t(y));
    context.SetLineAttributes(width, style, cap, join);
    context.Restore();
}

// Each paragraph whose lines meet the area draws at its place, from the
// top paragraph down until one reaches the area's bottom.
void QVField::DrawParagraphs(QVContext& context, const QVRectangle& area)
{
    if (m_paragraphs == nullptr) return;
    const bool list = (m_flags & kQVFieldFlagList) != 0;
    const QVRectangle text = GetTextRect();
    const int32_t fixed = (m_flags & kQVFieldFlagFixedLineHeight) != 0 ? m_fixedHeight : 0;
    const QVParagraph* first = static_cast<QVParagraph*>(m_paragraphs);
    if (m_topParagraph == nullptr) AnchorTopAtFirst();
    // From the paragraph the last draw started at (which scrolling keeps at
    // its place) to the one that meets the area's top: back while it starts
    // below it, on while it ends above it. A long text is not walked from
    // its start at each redraw.
    QVParagraph* paragraph = m_topParagraph;
    const int32_t content_top = GetContentTop();
    int32_t y = content_top + m_topY;
    while (paragraph != first && y > area.y) {
        paragraph = paragraph->GetPrevParagraph();
        y -= paragraph->GetHeight(fixed);
    }
    while (paragraph->GetNextParagraph() != first) {
        const int32_t height = paragraph->GetHeight(fixed);
        if (y + height > area.y) break;
        y += height;
        paragraph = paragraph->GetNextParagraph();
    }
    m_topParagraph = paragraph;
    m_topY = y - content_top;
    const int32_t bottom = int32_t(area.y) + area.height;
    // The found text and the composition's text, as offsets of the whole
    // text; each paragraph is given the part that lies in it.
    int32_t composition_start = 0;
    int32_t composition_length = 0;
    GetCompositionRange(composition_start, composition_length);
    const bool marks = composition_length > 0 || m_foundLength > 0;
    int64_t offset = marks ? OffsetOfParagraph(paragraph) : 0;
    auto part = [&](int32_t start, int32_t length, int32_t& r_start, int32_t& r_end) {
        const int64_t end = int64_t(start) + length;
        const int64_t own_end = offset + paragraph->GetLength();
        if (length <= 0 || end <= offset || start > own_end) return;
        r_start = int32_t(std::max<int64_t>(start - offset, 0));
        r_end = int32_t(std::min<int64_t>(end, own_end) - offset);
    };
    for (;;) {
        const int32_t height = paragraph->GetHeight(fixed);
        if (y + height > area.y) {
            QVParagraphDrawInfo info;
            info.x = int16_t(
                std::clamp<int32_t>(list ? text.x : GetContentLeft(), INT16_MIN, INT16_MAX));
            info.y = int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX));
            info.fixed_ascent = fixed != 0 ? m_fixedAscent : 0;
            info.fixed_descent = fixed != 0 ? m_fixedDescent : 0;
            info.text_width = list ? text.width : GetWrapWidth();
            info.first = first;
            info.area_x = area.x;
            info.area_width = area.width;
            if (marks) {
                part(m_foundOffset, m_foundLength, info.found_start, info.found_end);
                part(composition_start, composition_length, info.composition_start,
                    info.composition_end);
            }
            paragraph->Draw(context, info);
        }
        offset += paragraph->GetLength() + 1;
        y += height;
        if (y >= bottom) break;
        if (paragraph->GetNextParagraph() == first) {
            DrawGridsBelow(context, area, y, fixed != 0 ? fixed : height);
            break;
        }
        paragraph = paragraph->GetNextParagraph();
    }
}

// Under the last paragraph the grid goes on over the empty rows: a line at
// the foot of every row, and the tab stops' columns down to the bottom.
void QVField::DrawGridsBelow(
    QVContext& context, const QVRectangle& area, int32_t top, int32_t row_height)
{
    const bool hgrid = (m_flags & kQVFieldFlagHGrid) != 0;
    const bool vgrid = (m_flags & kQVFieldFlagVGrid) != 0;
    const int32_t bottom = int32_t(area.y) + area.height;
    if ((!hgrid && !vgrid) || top >= bottom) return;
    const QVRectangle text = GetTextRect();
    const int32_t right = int32_t(area.x) + area.width;
    QVObjectSetForeground(context, *this, kQVDrawBorder, false, true, false);
    auto clamp = [](int32_t value) { return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); };
    if (hgrid && row_height > 0)
        for (int32_t y = top + row_height - 1; y < bottom; y += row_height)
            context.DrawLine(
                clamp(text.x), clamp(y), clamp(int32_t(text.x) + text.width - 1), clamp(y));
    if (!vgrid || m_tabStopCount == 0) return;
    const int32_t origin = m_rect.x + GetBorderWidthValue() + GetMargin(QVMarginSide::Left)
        - m_textX - 3;
    const int32_t last = m_tabStops[m_tabStopCount - 1];
    const int32_t interval
        = m_tabStopCount >= 2 ? last - m_tabStops[m_tabStopCount - 2] : last;
    for (uint32_t index = 0;; index++) {
        int32_t stop = 0;
        if (index < m_tabStopCount)
            stop = m_tabStops[index];
        else if (interval > 0)
            stop = last + (index - m_tabStopCount + 1) * interval;
        else
            break;
        const int32_t x = origin + stop;
        if (x >= right) break;
        if (x >= area.x) context.DrawLine(clamp(x), clamp(top), clamp(x), clamp(bottom - 1));
    }
}
