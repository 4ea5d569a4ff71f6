// Drawing a scrollbar in the engine's own looks: the track, the arrows, the
// thumb with its value label or tick marks, a scale's pointed thumb, a
// progress bar's blocks, and the border.

#include "QVScrollbar.h"

#include "QVObjectDrawing.h"
#include "QVStack.h"

#include "QVFont.h"
#include "QVGlobals.h"
#include "QVTheme.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>

namespace {

// Paints the scrollbar, from the outside in. Draw opens a compositing layer unless the caller has
// isolated the drawing, then hands the whole widget to the theme if it supports this kind, or else
// to DrawOwnLook. That path paints back to front: track, arrows, thumb or progress blocks, then a
// label or tick marks; the border comes last, over either result. The helpers read the same range,
// position and state flags, and the global look decides between their variants. They set the
// foreground just before they paint, so their order matters only for what covers what.
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;

// The fixed colours of the engine's looks.
constexpr uint16_t kScrollbarColors[7][3] = {
    { 0x7070, 0x7070, 0x7070 },
    { 0xCCCC, 0xCCCC, 0xFFFF },
    { 0x9999, 0x9999, 0xFFFF },
    { 0x6666, 0x6666, 0xCCCC },
    { 0x3333, 0x3333, 0x9999 },
    { 0x0000, 0x0000, 0x5555 },
    { 0xE8E8, 0xE8E8, 0xE8E8 },
};
// These three are row numbers in kScrollbarColors, so reordering that table means changing them
// too.
constexpr uint32_t kColorDisabledTrack = 6;
constexpr uint32_t kColorThumb = 2;
constexpr uint32_t kColorThumbDragged = 3;
// The screen's standard light and dark colours, and the light track under
// a plain scrollbar's thumb in the "Windows 95" look.
constexpr uint16_t kStandardLight = 0xFFFF;
constexpr uint16_t kStandardDark = 0x8080;
constexpr uint16_t kTrackLight = 0xE0E0;

// Pixels left unpainted between two blocks of a progress bar.
constexpr int32_t kProgressGap = 2;

// The index is not checked: it must be below 7, the number of rows in the table.
QVColor TableColor(uint32_t index)
{
    QVColor color {};
    color.red = kScrollbarColors[index][0];
    color.green = kScrollbarColors[index][1];
    color.blue = kScrollbarColors[index][2];
    return color;
}

QVColor Grey(uint16_t level)
{
    QVColor color {};
    color.red = color.green = color.blue = level;
    return color;
}

// The sizes are worked out as signed 32-bit numbers so that a small rectangle ends at 0 instead of
// wrapping to a huge unsigned size: a width of 3 inset by 2 gives -1, cut to 0. The origin still
// moves by the full inset, so callers test the size before they draw.
QVRectangle Inset(const QVRectangle& rect, int32_t by)
{
    const int32_t width = std::max<int32_t>(0, int32_t(rect.width) - 2 * by);
    const int32_t height = std::max<int32_t>(0, int32_t(rect.height) - 2 * by);
    return { int16_t(rect.x + by), int16_t(rect.y + by), uint16_t(width), uint16_t(height) };
}

// The object is a parameter because DrawThumb also takes a colour from the parent field, not just
// from the scrollbar itself.
void Slot(QVContext& context, const QVObject& object, uint32_t slot)
{
    QVObjectSetForeground(context, object, slot, false, true, false);
}

} // namespace

// Up to two fills lie on top of each other here, and some cases paint nothing at all, such as a
// disabled bar in the Motif look.
void QVScrollbar::DrawTrack(QVContext& context, const QVRectangle& bar)
{
    const uint32_t look = g_properties.look_and_feel;
    const bool disabled = IsDisabled();
    // The shadow fill at the end asks for an enabled bar, so this grey stays visible.
    if (look == kLookMacintosh && disabled && IsPlain()) {
        context.SetForeground(TableColor(kColorDisabledTrack));
        context.FillRect(bar, QVShapeInset::kOnEdge);
    }
    if (look != kLookMotif && look != kLookMacintosh && IsPlain()) {
        context.SetForeground(Grey(kTrackLight));
        context.FillRect(bar, QVShapeInset::kOnEdge);
    }
    const bool opaque = (m_flags & kQVObjectFlagOpaque) != 0;
    // An enabled, opaque, plain bar outside the Motif and Macintosh looks shows the difference:
    // lying horizontally it fails this test and keeps the light grey from above, standing
    // vertically it is painted over in the shadow colour.
    if (!disabled && opaque
        && (!IsHorizontal() || IsProgress() || look == kLookMotif
            || (IsPlain() && look == kLookMacintosh))) {
        Slot(context, *this, kQVDrawShadow);
        context.FillRect(bar, QVShapeInset::kOnEdge);
    }
}

void QVScrollbar::DrawArrows(QVContext& context, const QVRectangle& bar)
{
    const bool horizontal = IsHorizontal();
    // The square is one pixel shorter than the arrow's length; a length of 1 or less means no
    // arrows.
    const int32_t a = std::max<int32_t>(0, ArrowLength() - 1);
    if (a <= 0) return;
    const bool pressed = (m_stateFlags & kQVControlStateHeld) != 0;
    // The decrement arrow sits at the left or top end, the increment arrow at the other. With a
    // bar at x 10, 100 wide, and a of 15, the squares start at 10 and 95. On a bar too short for
    // both they overlap, and the increment arrow, painted second, covers the other.
    for (bool decrement : { true, false }) {
        QVRectangle square = bar;
        if (horizontal) {
            square.width = uint16_t(std::min<int32_t>(a, bar.width));
            if (!decrement) square.x = int16_t(bar.x + bar.width - square.width);
        } else {
            square.height = uint16_t(std::min<int32_t>(a, bar.height));
            if (!decrement) square.y = int16_t(bar.y + bar.height - square.height);
        }
        // An arrow looks pressed only while the control is held and the current mode is that
        // arrow's own step.
        const bool down = pressed
            && GetMode() == (decrement ? QVScrollbarMode::LineDec : QVScrollbarMode::LineInc);
        Slot(context, *this, kQVDrawBackground);
        context.FillRect(square, QVShapeInset::kOnEdge);
        QVObjectDrawThreeDBorder(
            context, *this, square, down ? kQVBevelPressed : kQVBevelNormal, 1);
        // A triangle pointing out of the bar, a third of the square in.
        const QVRectangle in = Inset(square, std::max<int32_t>(2, square.width / 4));
        // A triangle needs two pixels each way: a square of 5 is inset by 2 on both sides, which
        // leaves 1, so it stays blank.
        if (in.width < 2 || in.height < 2) continue;
        QVPoint points[3];
        const int16_t l = in.x;
        const int16_t t = in.y;
        const int16_t r = int16_t(in.x + in.width);
        const int16_t b = int16_t(in.y + in.height);
        const int16_t cx = int16_t(in.x + in.width / 2);
        const int16_t cy = int16_t(in.y + in.height / 2);
        // The first point is the tip, on the side facing the bar's end; the other two are the
        // corners of the base.
        if (horizontal && decrement) {
            points[0] = { l, cy }, points[1] = { r, t }, points[2] = { r, b };
        } else if (horizontal) {
            points[0] = { r, cy }, points[1] = { l, t }, points[2] = { l, b };
        } else if (decrement) {
            points[0] = { cx, t }, points[1] = { l, b }, points[2] = { r, b };
        } else {
            points[0] = { cx, b }, points[1] = { l, t }, points[2] = { r, t };
        }
        Slot(context, *this, IsDisabled() ? kQVDrawShadow : kQVDrawForeground);
        context.FillPolygon(points, 3);
    }
}

// Serves the looks with a rectangular thumb. DrawOwnLook paints the pointed thumb of a horizontal
// scale itself, except in the Motif look, which comes here.
void QVScrollbar::DrawThumb(QVContext& context, const QVRectangle& thumb)
{
    const uint32_t look = g_properties.look_and_feel;
    // A disabled scrollbar shows no thumb at all, which differs from the pointed thumb: that one
    // is still drawn, in another colour.
    if (IsDisabled() || thumb.width == 0 || thumb.height == 0) return;
    const bool dragged = (m_stateFlags & kQVScrollbarStateDragging) != 0;
    QVObject* parent = GetParent();
    if (look == kLookMacintosh) {
        context.SetForeground(TableColor(dragged ? kColorThumbDragged : kColorThumb));
    } else if (parent != nullptr && parent->GetType() == kQVObjectTypeField) {
        // Inside a field the thumb takes the field's background rather than the scrollbar's own.
        Slot(context, *parent, kQVDrawBackground);
    } else {
        Slot(context, *this, kQVDrawBackground);
    }
    context.FillRect(thumb, QVShapeInset::kOnEdge);
    // At a depth of one bit the thumb stays a bare fill without a border.
    if (context.GetDepth() > 1) {
        if ((m_flags & kQVObjectFlagThreeD) != 0)
            QVObjectDrawThreeDBorder(context, *this, thumb, kQVBevelHilited, 2);
        else
            QVObjectDrawBorderRect(context, *this, thumb, 1);
    }
    // What follows is reached by vertical scales, and by horizontal ones in the Motif look.
    if (!IsScale()) return;
    // The scale's etched centre mark.
    const QVRectangle in = Inset(thumb, 2);
    if (in.width == 0 || in.height == 0) return;
    if (IsHorizontal()) {
        // Two neighbouring lines in the top and bottom colours make the groove. A thumb at x 20,
        // 30 wide, is inset to x 22 and 26 wide, so the lines fall at 35 and 36.
        const int16_t x = int16_t(in.x + in.width / 2);
        Slot(context, *this, kQVDrawTop);
        context.DrawLine(x, in.y, x, int16_t(in.y + in.height - 1));
        Slot(context, *this, kQVDrawBottom);
        context.DrawLine(int16_t(x + 1), in.y, int16_t(x + 1), int16_t(in.y + in.height - 1));
    } else {
        const int16_t y = int16_t(in.y + in.height / 2);
        Slot(context, *this, kQVDrawTop);
        context.DrawLine(in.x, y, int16_t(in.x + in.width - 1), y);
        Slot(context, *this, kQVDrawBottom);
        context.DrawLine(in.x, int16_t(y + 1), int16_t(in.x + in.width - 1), int16_t(y + 1));
    }
}

// The caller passes the thumb it has drawn or, under a theme, the one computed for the current
// position; the label is placed from that rectangle and the control's own.
void QVScrollbar::DrawValueLabel(QVContext& context, const QVRectangle& thumb)
{
    // The text belongs to this method from here on, so both ways out below release it.
    QVStringRef text = FormatPosition();
    if (text == nullptr) return;
    const QVRectangle measure = MeasureText(text);
    // The measured rectangle is relative to the baseline, with y negative above it: y of -9 and a
    // height of 12 mean 9 pixels above and 3 below.
    const int32_t ascent = -measure.y;
    const int32_t descent = int32_t(measure.height) - ascent;
    // No room beside the thumb for the font: no label.
    if (ascent >= int32_t(m_rect.height) - int32_t(thumb.height)) {
        QVValueRelease(text);
        return;
    }
    int32_t x = 0;
    int32_t y = 0;
    if (!IsHorizontal()) {
        // The label is centred in the room to the right of the thumb. With a thumb at x 0, 16
        // wide, a control 60 wide and a text of 20, it starts at 16 + 24 / 2 = 28.
        x = thumb.x + thumb.width + (int32_t(m_rect.width) - thumb.width - measure.width) / 2;
        // This is the baseline, half the ascent below the thumb's middle: a thumb at y 40, 20
        // high, with an ascent of 10 gives 55.
        y = thumb.y + (int32_t(thumb.height) + ascent) / 2;
    } else {
        x = thumb.x + int32_t(thumb.width) / 2 - int32_t(measure.width) / 2;
        // The right edge is enforced first and the left edge last, so a text wider than the
        // control starts at its left edge and runs over on the right.
        x = std::min<int32_t>(x, m_rect.x + int32_t(m_rect.width) - measure.width);
        x = std::max<int32_t>(x, m_rect.x);
        // The Motif look puts the label at the top of the control, the others at the bottom; the
        // ascent or descent keeps the glyphs inside that edge.
        y = g_properties.look_and_feel == kLookMotif ? m_rect.y + ascent
                                                     : m_rect.y + int32_t(m_rect.height) - descent;
    }
    Slot(context, *this, kQVDrawForeground);
    // The font is a reference of our own and is released once the text is drawn.
    QVFont* font = CopyFont();
    QVObjectDrawText(context, int16_t(x), int16_t(y), text, font);
    QVFontRelease(font);
    QVValueRelease(text);
}

void QVScrollbar::DrawScaleMarks(QVContext& context, const QVRectangle& thumb)
{
    // The distance between marks is the page increment less the line increment, taken without sign
    // so that descending ranges work too.
    const double steps = std::fabs(m_pageInc - m_lineInc);
    const double range = std::fabs(m_endValue - m_startValue);
    // A range of 100 with increments of 25 and 5 gives 100 / 20 + 1 = 6 parts, hence five inner
    // marks. The cap at the control's width is applied before the conversion to an integer, so a
    // tiny step can neither overflow it nor draw more marks than there are pixels. Equal
    // increments give one part and no inner marks.
    int32_t n = steps == 0.0 ? 1 : int32_t(std::min(range / steps + 1, double(m_rect.width)));
    n = std::max(n, 1);
    const bool mac = g_properties.look_and_feel == kLookMacintosh;
    const int32_t t = mac ? 27 : thumb.width;
    const int32_t left = m_rect.x + t / 2 + (mac ? 1 : 0);
    const int32_t top = thumb.y + thumb.height + 2;
    Slot(context, *this, kQVDrawForeground);
    for (int32_t i = 1; i < n; i++) {
        // Multiplying before dividing keeps rounding errors from adding up along the scale. For a
        // control at x 0, 200 wide, with t of 20 and 6 parts, the first mark falls at 10 + 181 / 6
        // = 40 and the fifth at 160.
        const int16_t x = int16_t(left + i * (int32_t(m_rect.width) - t + 1) / n);
        context.DrawLine(x, int16_t(top), x, int16_t(top + 2));
    }
    // The two end marks are one pixel longer than the inner ones and are drawn even when there are
    // none of those.
    for (int32_t x : { left, int32_t(m_rect.x) + int32_t(m_rect.width) - t / 2 })
        context.DrawLine(int16_t(x), int16_t(top), int16_t(x), int16_t(top + 3));
}

void QVScrollbar::DrawProgress(QVContext& context, const QVRectangle& bar)
{
    const QVRectangle in = Inset(bar, 1);
    if (in.width == 0 || in.height == 0) return;
    // The sign is kept on purpose: for a range from 100 down to 0 and a position of 75, -25 / -100
    // still gives a share of 0.25.
    const double range = m_endValue - m_startValue;
    const double share = range == 0.0 ? 0.0 : (m_thumbPosition - m_startValue) / range;
    // The clamp keeps the filled part inside the bar when the position lies outside the range.
    const int32_t extent = in.x + int32_t(in.width * std::clamp(share, 0.0, 1.0));
    Slot(context, *this, kQVDrawHilite);
    // Blocks are two thirds as wide as the bar is high, and at least one pixel.
    const int32_t block = std::max<int32_t>(1, int32_t(in.height) * 2 / 3);
    // A block that starts before the extent is painted in full and cut only at the bar's inner
    // end. With a height of 12 the blocks are 8 wide and start 10 apart, so an extent 25 pixels in
    // shows blocks at 0, 10 and 20, the last reaching 28.
    for (int32_t x = in.x; x < extent; x += block + kProgressGap) {
        const int32_t width = std::min<int32_t>(block, in.x + int32_t(in.width) - x);
        context.FillRect({ int16_t(x), in.y, uint16_t(width), in.height }, QVShapeInset::kOnEdge);
    }
}

void QVScrollbar::Draw(
    QVContext& context, const QVRectangle&, QVDrawIsolation isolation, QVDrawSprite sprite)
{
    // This comes first because the steps below ask for the orientation again and again.
    UpdateOrientation();
    const bool isolated = isolation == QVDrawIsolation::Isolated;
    // An isolated drawing begins no layer here and ends none below; the two tests must stay
    // paired.
    if (!isolated) {
        if (sprite == QVDrawSprite::No) {
            // The blend level is a percentage, capped at 100 and scaled to a byte: 50 becomes 127.
            // Opacity and ink are left alone when drawing as a sprite.
            context.SetOpacity(uint8_t(std::min<uint32_t>(GetBlendLevelByte(), 100) * 255 / 100));
            context.SetInk(GetInkValue());
        }
        if (GetBitmapEffects() != nullptr) {
            // When this layer does not begin there is nothing to draw and nothing to end, hence
            // the return past EndLayer.
            if (!context.BeginLayerWithEffects(GetBitmapEffects(), m_rect)) return;
        } else {
            context.BeginLayer(kQVGLayerIfNeeded);
        }
    }
    const uint32_t look = g_properties.look_and_feel;
    // The Macintosh look insets the bar by one pixel whatever the border width is.
    const QVRectangle bar = Inset(GetBarRect(), look == kLookMacintosh ? 1 : GetBorderWidthValue());
    const bool horizontal_scale = IsScale() && IsHorizontal();
    QVThemeDrawing* theme = QVThemeGetDrawing();
    const uint32_t kind = GetWidgetKind();
    if (theme != nullptr && theme->IsWidgetSupported(kind)) {
        // The theme draws the whole widget; the value label goes over it.
        theme->DrawWidget(context, GetThemeInfo(kind), m_rect);
        if ((m_flags & kQVScrollbarFlagShowValue) != 0 && !IsProgress())
            DrawValueLabel(context, ComputeThumbRect(m_thumbPosition));
    } else {
        DrawOwnLook(context, bar);
    }
    // A horizontal scale goes without a border except in the Motif look, even when a theme has
    // drawn it.
    const bool skip_border = horizontal_scale && look != kLookMotif;
    if ((m_flags & kQVObjectFlagShowBorder) != 0 && !skip_border) {
        // The pressed bevel makes the whole bar look sunken; the Macintosh look has a flat border
        // even with the 3D flag on.
        if ((m_flags & kQVObjectFlagThreeD) != 0 && look != kLookMacintosh)
            QVObjectDrawThreeDBorder(
                context, *this, m_rect, kQVBevelPressed, GetBorderWidthValue());
        else
            QVObjectDrawBorderRect(context, *this, m_rect, GetBorderWidthValue());
    }
    if (!isolated) context.EndLayer();
}

uint32_t QVScrollbar::GetWidgetKind() const
{
    if (IsProgress()) return kQVThemeWidgetProgressBar;
    if (IsScale()) return kQVThemeWidgetScale;
    // Too short a bar takes the small scrollbar's look; the themes with
    // their own sizes of arrows ask for more room.
    int32_t minimum = 10;
    QVThemeDrawing* theme = QVThemeGetDrawing();
    if (theme != nullptr && theme->GetThemeId() == kQVThemeIdSeven) minimum = 14;
    if (theme != nullptr && theme->GetThemeId() == kQVThemeIdEight) {
        // The metric can only lower the limit: 13 gives 8, while 17 gives 12 and leaves it at 10.
        const int32_t metric = theme->GetMetric(11) - 5;
        if (metric < minimum) minimum = metric;
    }
    // Direction is judged here from the rectangle alone. With a limit of 10, a bar of 200 by 9 is
    // small because of its height. An upright bar must also be more than twice as high as wide: 16
    // by 30 is small, 16 by 40 is full.
    const bool wide = m_rect.width > m_rect.height;
    const bool full = m_rect.width >= minimum && (!wide || m_rect.height >= minimum)
        && (wide || m_rect.height > 2 * m_rect.width);
    return full ? kQVThemeWidgetScrollbar : kQVThemeWidgetSmallScrollbar;
}

// The theme's record of the scrollbar: its values, what is pressed,
// dragged or hovered, and the label and orientation it shows.
QVThemeWidgetInfo QVScrollbar::GetThemeInfo(uint32_t kind) const
{
    // The record points into this array, which is static so that it outlives the call. Every
    // scrollbar shares it and the next call overwrites it, so a record has to be used before
    // another is made.
    static double s_values[6];
    s_values[0] = m_startValue;
    s_values[1] = m_thumbPosition;
    s_values[2] = m_endValue;
    s_values[3] = m_thumbSize;
    s_values[4] = m_pageInc;
    s_values[5] = m_lineInc;
    QVThemeWidgetInfo info;
    info.type = kind;
    info.object = this;
    info.data_kind = 1;
    info.data = s_values;
    if ((m_flags & kQVScrollbarFlagShowValue) != 0) info.attributes |= 0x2000;
    if (!IsHorizontal()) info.attributes |= 0x4000;
    const bool held = (m_stateFlags & kQVControlStateHeld) != 0;
    const bool dragged = (m_stateFlags & kQVScrollbarStateDragging) != 0;
    if (IsDisabled()) info.state |= 0x1;
    if (held) info.state |= 0x2;
    if ((m_stateFlags & kQVObjectStateKeyFocus) != 0) info.state |= 0x20;
    if ((m_stateFlags & 0x40) != 0) info.state |= 0x4;
    constexpr uint32_t kPartThumb = 6;
    // Dragging wins over a held button, and that over hovering, so the record names a single part.
    // Parts 2 and 3 are the line steps, 4 and 5 the page steps, 6 the thumb.
    if (dragged) {
        info.part = kPartThumb;
    } else if (held && GetMode() != QVScrollbarMode::None) {
        switch (GetMode()) {
        case QVScrollbarMode::LineDec: info.part = 2; break;
        case QVScrollbarMode::LineInc: info.part = 3; break;
        case QVScrollbarMode::PageDec: info.part = 4; break;
        case QVScrollbarMode::PageInc: info.part = 5; break;
        default: info.part = kPartThumb; break;
        }
    } else if (m_hoveredPart != 0) {
        info.part = m_hoveredPart;
        info.state |= 0x40;
    }
    // This bit goes with a named part, whichever of the three cases named it.
    if (info.part != 0) info.state |= 0x10;
    return info;
}

// The engine's own looks: track, arrows, thumb or progress, label and
// tick marks.
void QVScrollbar::DrawOwnLook(QVContext& context, const QVRectangle& bar)
{
    const uint32_t look = g_properties.look_and_feel;
    const bool horizontal_scale = IsScale() && IsHorizontal();
    // Outside the Motif look a horizontal scale has no filled track; its four lines are drawn
    // further down.
    if (!horizontal_scale || look == kLookMotif) DrawTrack(context, bar);
    if (IsProgress()) {
        DrawProgress(context, bar);
    } else {
        // The arrows come before the thumb, so the thumb would cover them where the two meet.
        if (IsPlain()) DrawArrows(context, bar);
        const QVRectangle thumb = ComputeThumbRect(m_thumbPosition);
        if (horizontal_scale && look != kLookMotif) {
            // A track of four lines across, and a thumb pointed at its foot.
            const double k = std::min(1.0, GetBarRect().height / 26.0);
            // The track lies about a quarter of the way down, at most 8 pixels, and moves up
            // further when the bar is under 26 high. With both heights at 40 this is min(8, 11) =
            // 8; with both at 20 it is floor(3.8) + 1 = 4.
            const int32_t y = m_rect.y
                + std::min<int32_t>(8, int32_t(std::floor(m_rect.height * 0.25 * k)) + 1);
            const int16_t right = int16_t(m_rect.x + m_rect.width - 1);
            context.SetForeground(Grey(kStandardDark));
            context.DrawLine(m_rect.x, int16_t(y), right, int16_t(y));
            context.SetForeground(Grey(kStandardLight));
            context.DrawLine(m_rect.x, int16_t(y + 1), right, int16_t(y + 1));
            Slot(context, *this, kQVDrawTop);
            context.DrawLine(m_rect.x, int16_t(y + 2), right, int16_t(y + 2));
            context.DrawLine(m_rect.x, int16_t(y + 3), right, int16_t(y + 3));
            const QVRectangle in = Inset(thumb, 2);
            if (in.width > 0 && in.height > 0) {
                const int16_t l = in.x;
                const int16_t r = int16_t(in.x + in.width - 1);
                const int16_t t = in.y;
                const int16_t point = int16_t(in.y + in.height - 1);
                // The shoulders sit half the width above the point, which gives sloping sides of
                // about 45 degrees: 10 wide with the point at y 24 puts them at 19.
                const int16_t shoulder = int16_t(point - in.width / 2);
                // The first corner is repeated at the end because DrawLines is told to leave the
                // shape open.
                const QVPoint shape[6] = { { l, t }, { r, t }, { r, shoulder },
                    { int16_t(l + in.width / 2), point }, { l, shoulder }, { l, t } };
                Slot(context, *this, IsDisabled() ? kQVDrawBackground : kQVDrawShadow);
                context.FillPolygon(shape, 6);
                Slot(context, *this, kQVDrawTop);
                context.DrawLines(shape, 6, QVLineClosure::kOpen);
            }
            // A label replaces the tick marks; the two are never shown together.
            if ((m_flags & kQVScrollbarFlagShowValue) != 0)
                DrawValueLabel(context, thumb);
            else
                DrawScaleMarks(context, thumb);
        } else {
            DrawThumb(context, thumb);
            // Tick marks here are for the horizontal scale in the Motif look; a vertical scale
            // gets a label or nothing.
            if ((m_flags & kQVScrollbarFlagShowValue) != 0)
                DrawValueLabel(context, thumb);
            else if (horizontal_scale)
                DrawScaleMarks(context, thumb);
        }
    }
}
