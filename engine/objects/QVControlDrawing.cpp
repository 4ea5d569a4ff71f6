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

void QVControl::Draw(QVContext&, const QVRectangle&, QVDrawIsolation, QVDrawSprite) { }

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

void QVGroup::Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation, QVDrawSprite sprite)
{
    QVRectangle area = sprite == QVDrawSprite::Yes || !ClipsToRect()
        ? dirty
        : QVUtilRectangleIntersect(dirty, GetRect());
    if (area.IsEmpty()) return;
    QVRingForEach<QVControl>(ChildrenRing(), [&](QVControl& child) {
        child.Redraw(context, area);
        return true;
    });
    // The scrollbars lie over the children, within the group.
    QVRectangle bars = QVUtilRectangleIntersect(dirty, GetRect());
    for (QVScrollbarAxis axis : { QVScrollbarAxis::Horizontal, QVScrollbarAxis::Vertical })
        if (QVControl* scrollbar = GetScrollbar(axis)) scrollbar->Redraw(context, bars);
}
