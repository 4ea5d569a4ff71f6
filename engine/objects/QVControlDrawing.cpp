// How controls reach the drawing interface: a control redrawn over a dirty
// rectangle draws clipped to itself, a selected control shows its eight
// handles, and a group draws its children bottom first.

#include "QVControl.h"
#include "QVInputEvents.h"

#include "QVContext.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVInk.h"
#include "QVObjectDrawing.h"

#include "QVName.h"
#include "QVString.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint16_t kFullTurn = 360;

// The eight handles around a rectangle in row order, the centre left out:
// columns and rows at the edges and in the middle, each handle size square.
void HandleRects(const QVRectangle& rect, uint16_t size, QVRectangle (&r_handles)[8])
{
    int32_t half = size / 2;
    const int32_t columns[3] = { rect.x - half, rect.x + ((int32_t(rect.width) - size) >> 1),
        rect.x + int32_t(rect.width) - half };
    const int32_t rows[3] = { rect.y - half, rect.y + ((int32_t(rect.height) - size) >> 1),
        rect.y + int32_t(rect.height) - half };
    uint32_t next = 0;
    for (uint32_t row = 0; row < 3; row++)
        for (uint32_t column = 0; column < 3; column++) {
            if (row == 1 && column == 1) continue;
            r_handles[next++] = { int16_t(columns[column]), int16_t(rows[row]), size, size };
        }
}

} // namespace

void QVControl::Draw(QVContext&, const QVRectangle&, QVDrawIsolation, QVDrawSprite)
{
    // Every class that shows on a card draws itself; reaching here is a
    // class without a painter.
    fprintf(stderr, "Control: ERROR tried to draw control id %d\n", int32_t(GetId()));
}

bool QVControl::IsShown() const
{
    return IsOpen() && ((m_flags & kQVObjectFlagVisible) != 0 || StackShowsInvisibles());
}

void QVControl::Redraw(QVContext& context, const QVRectangle& dirty)
{
    if (!IsShown()) return;
    QVRectangle clip = QVUtilRectangleIntersect(dirty, GetEffectiveRect());
    if (clip.IsEmpty()) return;
    context.Save();
    context.SetOpacity(255);
    context.SetInk(kQVInkSrcCopy);
    context.ClipToRect(clip);
    Draw(context, clip, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    context.Restore();
}

void QVControl::InvalidateWithHandles(const QVRectangle& rect)
{
    // The tile cache keeps no layers yet, so only the window is told.
    QVInvalidateWithHandles(*this, rect);
}

void QVControl::DrawSelection(QVContext& context, const QVRectangle&)
{
    if ((m_stateFlags & kQVObjectStateSelected) == 0) return;
    bool locked = (m_flags & kQVObjectFlagLockLocation) != 0;
    context.SetOpacity(255);
    context.SetQuality(kQVDrawQualityAntialiased);
    context.SetInk(kQVInkSrcCopy);
    context.SetFillStyle(locked ? kQVFillStyleStippled : kQVFillStyleSolid, nullptr, 0, 0);
    context.SetForeground(g_properties.selection_handle_color);
    QVRectangle handles[8];
    HandleRects(m_rect, g_properties.selection_handle_size, handles);
    for (const QVRectangle& handle : handles)
        context.FillArc(handle, 0, kFullTurn, QVShapeInset::kOnEdge);
    if (locked) context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
    context.SetQuality(kQVDrawQualityNormal);
}

namespace {

// The gap in a framed group's top edge starts this far right of the border,
// and the name this much further in.
constexpr int32_t kLabelIndent = 6;
constexpr int32_t kLabelPadding = 2;

int16_t Clamp16(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// One outline from the gap's left end around the rectangle to the gap's
// right end, inset by the step.
void DrawFrameOutline(QVContext& context, const QVRectangle& frame, int32_t inset, int32_t gap_left,
    int32_t gap_right)
{
    const int32_t left = frame.x + inset;
    const int32_t top = frame.y + inset;
    const int32_t right = frame.x + int32_t(frame.width) - 1 - inset;
    const int32_t bottom = frame.y + int32_t(frame.height) - 1 - inset;
    const QVPoint points[6] = { { Clamp16(gap_left), Clamp16(top) }, { Clamp16(left), Clamp16(top) },
        { Clamp16(left), Clamp16(bottom) }, { Clamp16(right), Clamp16(bottom) },
        { Clamp16(right), Clamp16(top) }, { Clamp16(gap_right), Clamp16(top) } };
    context.DrawLines(points, 6, QVLineClosure::kOpen);
}

} // namespace

void QVGroup::Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
    QVDrawSprite sprite)
{
    const bool isolated = isolation == QVDrawIsolation::Isolated;
    const bool as_sprite = sprite == QVDrawSprite::Yes;
    QVRectangle area = dirty;
    // 1. The group's blend level and ink apply to it as a whole, through a
    // layer (with its effects when it has some).
    if (!isolated) {
        if (!as_sprite) {
            context.SetOpacity(uint8_t(std::min<uint32_t>(GetBlendLevelByte(), 100) * 255 / 100));
            context.SetInk(GetInkValue());
        }
        if (GetBitmapEffects() != nullptr) {
            QV_TRY_EXEC(context.BeginLayerWithEffects(GetBitmapEffects(), m_rect));
            area = context.GetClipBounds();
        } else {
            bool forced = !as_sprite && GetInkValue() != kQVInkSrcCopy;
            context.BeginLayer(forced ? kQVGLayerForced : kQVGLayerIfNeeded);
        }
    }
    // 2. An opaque group fills its rectangle with its background first.
    bool filled = false;
    bool old_hint = false;
    if ((m_flags & kQVObjectFlagOpaque) != 0) {
        QVObjectSetForeground(context, *this, kQVDrawBackground, false, false, false);
        context.FillRect(as_sprite ? area : m_rect, QVShapeInset::kOnEdge);
        old_hint = context.SetOpaqueHint(true);
        filled = true;
    }
    // 3. The children, bottom first, within the visible area.
    QVRectangle children = as_sprite ? area : QVUtilRectangleIntersect(area, GetVisibleRect());
    if (!children.IsEmpty())
        QVRingForEach<QVControl>(ChildrenRing(), [&](QVControl& child) {
            child.Redraw(context, children);
            return true;
        });
    if (filled) context.SetOpaqueHint(old_hint);
    // 4. The scrollbars lie over the children, within the group.
    QVRectangle bars = QVUtilRectangleIntersect(area, m_rect);
    for (QVScrollbarAxis axis : { QVScrollbarAxis::Horizontal, QVScrollbarAxis::Vertical })
        if (QVControl* scrollbar = GetScrollbar(axis)) scrollbar->Redraw(context, bars);
    // 5. The border and the name on top.
    context.SetOpacity(255);
    context.SetInk(kQVInkSrcCopy);
    DrawBorderAndLabel(context);
    if (!isolated) context.EndLayer();
}

void QVGroup::DrawBorderAndLabel(QVContext& context)
{
    const bool border = (m_flags & kQVObjectFlagShowBorder) != 0;
    const bool three_d = (m_flags & kQVObjectFlagThreeD) != 0;
    const uint16_t width = uint16_t(GetBorderWidthValue());
    // The label shows, else the name; neither leaves a plain border.
    const QVStringRef label = GetLabel();
    QVStringRef text = label != nullptr && !QVStringIsEmpty(label) ? label : nullptr;
    if (text == nullptr && GetName() != nullptr) text = QVNameGetString(GetName());
    const bool named = (m_flags & kQVGroupFlagShowName) != 0 && text != nullptr && !QVStringIsEmpty(text);
    if (!named) {
        if (!border) return;
        if (three_d)
            QVObjectDrawThreeDBorder(context, *this, m_rect, kQVBevelPressed, width);
        else
            QVObjectDrawBorderRect(context, *this, m_rect, width);
        return;
    }
    const QVRectangle measure = MeasureText(text);
    const int32_t ascent = -int32_t(measure.y);
    // The frame's top edge runs through the middle of the name.
    QVRectangle frame = m_rect;
    frame.y = Clamp16(frame.y + ascent / 2);
    frame.height = uint16_t(std::max<int32_t>(int32_t(frame.height) - ascent / 2, 0));
    const int32_t gap_left = m_rect.x + width + kLabelIndent;
    const int32_t gap_right = gap_left + int32_t(measure.width) + 2 * kLabelPadding;
    if (border) {
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        context.SetLineAttributes(1, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
        const int32_t half = width / 2;
        if (half == 0) {
            if (three_d) {
                QVObjectSetForeground(context, *this, kQVDrawBottom, false, false, false);
                DrawFrameOutline(context, frame, 0, gap_left, gap_right);
                QVObjectSetForeground(context, *this, kQVDrawTop, false, false, false);
                DrawFrameOutline(context, frame, 1, gap_left, gap_right);
            } else {
                QVObjectSetForeground(context, *this, kQVDrawBorder, false, false, false);
                DrawFrameOutline(context, frame, 0, gap_left, gap_right);
            }
        } else {
            // The outer half in the top (or border) colour, the inner half
            // of a 3-D frame in the bottom colour: an etched frame.
            QVObjectSetForeground(context, *this, three_d ? kQVDrawTop : kQVDrawBorder, false, false, false);
            for (int32_t step = 0; step < half; step++)
                DrawFrameOutline(context, frame, step, gap_left, gap_right);
            if (three_d) {
                QVObjectSetForeground(context, *this, kQVDrawBottom, false, false, false);
                for (int32_t step = half; step < 2 * half; step++)
                    DrawFrameOutline(context, frame, step, gap_left, gap_right);
            }
        }
    }
    QVObjectSetForeground(context, *this, kQVDrawForeground, false, false, false);
    const int32_t x = gap_left + kLabelPadding;
    const int32_t baseline = m_rect.y + width / 2 - 2 + ascent;
    QVObjectDrawText(context, Clamp16(x), Clamp16(baseline), text, GetFont());
}
