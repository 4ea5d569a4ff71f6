// The graphic's editing tools: the gradient's three handles and the
// polygon's point handles.

#include "QVGraphicEditTool.h"

#include "QVGraphic.h"

#include "QVInputEvents.h"
#include "QVObjectDrawing.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include <new>

namespace {

// Lets the user drag handles on a graphic to reshape its gradient or its polygon points.
// SetEditMode builds the tool for a mode and keeps it in the graphic's m_editTool, while the tool
// holds a reference back to the graphic. A drag runs from MouseDown through MouseMove to MouseUp,
// and m_dragged names the handle, or is -1 when none is held. MouseDown records where in the
// handle it was grabbed, so the handle doesn't jump to the pointer. Each move invalidates the
// handle bounds before and after the change, so that both the old and new places are repainted.
struct Offset {
    int32_t x;
    int32_t y;
};

// The right and bottom edges lie outside: a rectangle at 10 with width 5 holds 10 to 14.
bool Contains(const QVRectangle& rect, int32_t x, int32_t y)
{
    return x >= rect.x && y >= rect.y && x < rect.x + int32_t(rect.width)
        && y < rect.y + int32_t(rect.height);
}

QVRectangle Union(const QVRectangle& a, const QVRectangle& b)
{
    // An empty rectangle counts as nothing. Without this, GetBounds, which starts from an empty
    // one at (0,0), would stretch its result to the origin.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return QVUtilRectangleUnion(a, b);
}

// Resets the drawing state so that handles look the same whatever the graphic's own opacity, fill
// or dashes. Callers set the quality back to normal when done.
void BeginHandles(QVContext& context, const QVGraphic& graphic)
{
    context.SetOpacity(255);
    context.SetInk(3);
    context.SetFillStyle(0, nullptr, 0, 0);
    context.SetLineAttributes(1, 0, 1, 2);
    context.SetQuality((graphic.GetFlags() & kQVGraphicFlagAntialiased) != 0
            ? kQVDrawQualityAntialiased
            : kQVDrawQualityNormal);
}

void FillHandle(QVContext& context, QVPoint point)
{
    // The handle is drawn round, but hit tests accept its whole square.
    context.FillArc(QVGraphicHandleRect(point), 0, 360, QVShapeInset::kOnEdge);
}

// Handles are numbered 0 for 'from', 1 for 'to' and 2 for 'via'. The gradient is looked up anew in
// each call, so one that has gone in the middle of a drag is noticed as null.
class GradientTool final : public QVGraphicEditTool {
public:
    GradientTool(QVGraphic& graphic, bool fill)
        : m_graphic(graphic)
        , m_fill(fill)
    {
    }

    bool MouseDown(int32_t x, int32_t y, uint32_t) override
    {
        QVControlGradient* gradient = Gradient();
        if (gradient == nullptr) return false;
        m_graphic.NoteChange(8);
        const int32_t handle = HitTestHandle(x, y);
        if (handle < 0) return false;
        if (handle == 1) {
            gradient->DropReference();
            // Dragging 'to' also turns 'via', so both starting places are kept. Working from them
            // on each move, not from the last result, keeps rounding errors from piling up.
            m_savedTo = gradient->fill.to;
            m_savedVia = gradient->fill.via;
        }
        const QVPoint centre = Point(*gradient, handle);
        m_dragged = handle;
        m_grab = { x - centre.x, y - centre.y };
        return true;
    }

    bool MouseMove(int32_t x, int32_t y) override
    {
        QVControlGradient* gradient = Gradient();
        // With no drag under way, the result only says whether the pointer is over a handle.
        if (m_dragged < 0 || gradient == nullptr) return HitTestHandle(x, y) >= 0;
        Invalidate();
        QVGradientFill& fill = gradient->fill;
        const QVPoint point { int16_t(x - m_grab.x), int16_t(y - m_grab.y) };
        const bool shift = (g_modifierState & 1) != 0;
        if (m_dragged == 0) {
            // The distance is taken before 'from' is overwritten. Dragging 'from' carries the
            // whole gradient along; with shift, the other two points stay put.
            const int32_t dx = point.x - fill.from.x, dy = point.y - fill.from.y;
            fill.from = point;
            if (!shift) {
                fill.to = { int16_t(fill.to.x + dx), int16_t(fill.to.y + dy) };
                fill.via = { int16_t(fill.via.x + dx), int16_t(fill.via.y + dy) };
            }
        } else if (m_dragged == 1) {
            fill.to = point;
            // With shift, 'to' moves alone. The saved places are renewed so that letting go of
            // shift in mid-drag carries on from the current shape without a jump.
            if (shift) {
                m_savedTo = fill.to;
                m_savedVia = fill.via;
            } else {
                // The via axis turns and scales with the to axis.
                const int64_t ux = m_savedTo.x - fill.from.x, uy = m_savedTo.y - fill.from.y;
                const int64_t tx = fill.to.x - fill.from.x, ty = fill.to.y - fill.from.y;
                const int64_t vx = m_savedVia.x - fill.from.x, vy = m_savedVia.y - fill.from.y;
                // The squared length of the old axis; if it is zero there is no direction to turn
                // from, and 'via' stays where it is. The sums use 64 bits because they multiply
                // three coordinate differences.
                const int64_t q = ux * ux + uy * uy;
                if (q > 0) {
                    // Applies to 'via' the turn and scale that take the old axis to the new one.
                    // With 'from' (0,0), saved 'to' (10,0), saved 'via' (0,5) and 'to' now at
                    // (0,20), q is 100, dot 0 and cross 200, so 'via' becomes (-10,0): a quarter
                    // turn at twice the length.
                    const int64_t dot = tx * ux + ty * uy, cross = ux * ty - uy * tx;
                    fill.via = { int16_t(fill.from.x + (vx * dot - vy * cross) / q),
                        int16_t(fill.from.y + (vy * dot + vx * cross) / q) };
                }
            }
        } else {
            fill.via = point;
        }
        gradient->DropReference();
        Invalidate();
        m_graphic.Changed(m_graphic.GetRect());
        // The message goes out last, when the gradient already holds its new points.
        QVSendWithPoint(m_graphic, kQVNameMouseMove, x, y);
        return true;
    }

    bool MouseUp(int32_t, int32_t, uint32_t) override
    {
        m_graphic.NoteChange(16);
        if (m_dragged < 0) return false;
        m_dragged = -1;
        return true;
    }

    void Draw(QVContext& context) override
    {
        QVControlGradient* gradient = Gradient();
        if (gradient == nullptr) return;
        const QVGradientFill& fill = gradient->fill;
        BeginHandles(context, m_graphic);
        context.SetForeground(context.GetBlackColor());
        context.DrawLine(fill.from.x, fill.from.y, fill.to.x, fill.to.y);
        context.DrawLine(fill.from.x, fill.from.y, fill.via.x, fill.via.y);
        context.SetOpacity(255);
        context.SetForeground(g_properties.selection_handle_color);
        // The handles are drawn after the lines, so they cover the line ends.
        for (const QVPoint& point : { fill.from, fill.to, fill.via })
            FillHandle(context, point);
        context.SetQuality(kQVDrawQualityNormal);
    }

    int32_t HitTestHandle(int32_t x, int32_t y) const override
    {
        const QVControlGradient* gradient = Gradient();
        if (gradient == nullptr) return -1;
        // Runs against the drawing order, so where handles overlap, the one on top is taken.
        for (int32_t handle : { 2, 1, 0 })
            if (Contains(QVGraphicHandleRect(Point(*gradient, handle)), x, y)) return handle;
        return -1;
    }

    QVRectangle GetBounds() const override
    {
        const QVControlGradient* gradient = Gradient();
        if (gradient == nullptr) return { 0, 0, 0, 0 };
        QVRectangle bounds { 0, 0, 0, 0 };
        for (int32_t handle : { 0, 1, 2 })
            bounds = Union(bounds, QVGraphicHandleRect(Point(*gradient, handle)));
        return bounds;
    }

    uint32_t GetMode() const override
    {
        return m_fill ? kQVGraphicEditFillGradient : kQVGraphicEditStrokeGradient;
    }

private:
    QVControlGradient* Gradient() const
    {
        return m_fill ? m_graphic.GetFillGradient() : m_graphic.GetStrokeGradient();
    }
    static QVPoint Point(const QVControlGradient& gradient, int32_t handle)
    {
        return handle == 0 ? gradient.fill.from
            : handle == 1  ? gradient.fill.to
                           : gradient.fill.via;
    }
    void Invalidate() { m_graphic.InvalidateWithHandles(GetBounds()); }

    // The graphic owns the tool through m_editTool, so this reference must not be used beyond the
    // graphic's life.
    QVGraphic& m_graphic;
    bool m_fill;
    int32_t m_dragged { -1 };
    Offset m_grab { 0, 0 };
    QVPoint m_savedTo { 0, 0 };
    QVPoint m_savedVia { 0, 0 };
};

// A handle's number is its index in the graphic's point list. Gap markers keep their place in that
// numbering but are never drawn or hit.
class PolygonTool final : public QVGraphicEditTool {
public:
    explicit PolygonTool(QVGraphic& graphic)
        : m_graphic(graphic)
    {
    }

    bool MouseDown(int32_t x, int32_t y, uint32_t) override
    {
        m_closing = -1;
        m_dragged = HitTestHandle(x, y);
        if (m_dragged < 0) return false;
        const auto& points = m_graphic.GetPoints();
        const QVPoint point = points[size_t(m_dragged)];
        m_grab = { x - point.x, y - point.y };
        // The first point of a closed sub-polygon moves with its last.
        const bool starts = m_dragged == 0 || points[size_t(m_dragged) - 1].x == kQVPointGapMarker;
        if (starts) {
            // Walks to the end of this sub-polygon. For A, B, C, A, a hit on index 0 finds last =
            // 3 at the same place, so m_closing becomes 0 and m_dragged 3. A lone point is not
            // paired with itself.
            size_t last = size_t(m_dragged);
            while (last + 1 < points.size() && points[last + 1].x != kQVPointGapMarker)
                last++;
            if (last != size_t(m_dragged) && points[last] == point) {
                m_closing = m_dragged;
                m_dragged = int32_t(last);
            }
        }
        return true;
    }

    bool MouseMove(int32_t x, int32_t y) override
    {
        if (m_dragged < 0) return HitTestHandle(x, y) >= 0;
        Invalidate();
        const int16_t px = int16_t(x - m_grab.x), py = int16_t(y - m_grab.y);
        // For a closed pair the last point is set first and the first point second. The final
        // argument is true only on the last SetPoint of a move, so once per move in both cases.
        m_graphic.SetPoint(uint32_t(m_dragged), px, py, m_closing < 0);
        if (m_closing >= 0) m_graphic.SetPoint(uint32_t(m_closing), px, py, true);
        Invalidate();
        return true;
    }

    bool MouseUp(int32_t, int32_t, uint32_t) override
    {
        if (m_dragged < 0) return false;
        m_dragged = -1;
        m_closing = -1;
        return true;
    }

    void Draw(QVContext& context) override
    {
        if (m_graphic.GetPoints().empty()) return;
        BeginHandles(context, m_graphic);
        context.SetForeground(g_properties.selection_handle_color);
        for (const QVPoint& point : m_graphic.GetPoints())
            if (point.x != kQVPointGapMarker) FillHandle(context, point);
        context.SetQuality(kQVDrawQualityNormal);
    }

    int32_t HitTestHandle(int32_t x, int32_t y) const override
    {
        const auto& points = m_graphic.GetPoints();
        // The lowest index wins. MouseDown needs this: on a closed sub-polygon the hit must land
        // on the first of the two equal points for the pair to be found.
        for (size_t index = 0; index < points.size(); index++)
            if (points[index].x != kQVPointGapMarker
                && Contains(QVGraphicHandleRect(points[index]), x, y))
                return int32_t(index);
        return -1;
    }

    QVRectangle GetBounds() const override
    {
        QVRectangle bounds { 0, 0, 0, 0 };
        for (const QVPoint& point : m_graphic.GetPoints())
            if (point.x != kQVPointGapMarker) bounds = Union(bounds, QVGraphicHandleRect(point));
        return bounds;
    }

    uint32_t GetMode() const override { return kQVGraphicEditPolygon; }

private:
    void Invalidate() { m_graphic.InvalidateWithHandles(GetBounds()); }

    QVGraphic& m_graphic;
    int32_t m_dragged { -1 };
    // The index of the first point while a closed pair is dragged, otherwise -1.
    int32_t m_closing { -1 };
    Offset m_grab { 0, 0 };
};

} // namespace

QVRectangle QVGraphicHandleRect(QVPoint point)
{
    const int32_t size = g_properties.selection_handle_size;
    // Centres the square on the point; a size of 8 at x 100 covers 96 to 103.
    return { int16_t(point.x - size / 2), int16_t(point.y - size / 2), uint16_t(size),
        uint16_t(size) };
}

QVGraphicEditTool* QVGradientEditToolCreate(QVGraphic& graphic, bool fill)
{
    // Without a gradient there is nothing to edit, and the null result leaves the graphic with no
    // tool.
    if ((fill ? graphic.GetFillGradient() : graphic.GetStrokeGradient()) == nullptr) return nullptr;
    // The caller owns the tool, and gets null if memory runs out.
    return new (std::nothrow) GradientTool(graphic, fill);
}

QVGraphicEditTool* QVPolygonEditToolCreate(QVGraphic& graphic)
{
    return new (std::nothrow) PolygonTool(graphic);
}

uint32_t QVGraphic::GetEditMode() const
{
    return m_editTool != nullptr ? m_editTool->GetMode() : kQVGraphicEditNone;
}

void QVGraphic::SetEditMode(uint32_t mode)
{
    // Asking for the current mode again keeps the tool, along with any drag in progress.
    if (mode == GetEditMode()) return;
    // Must come before the reset, while the old tool can still say where its handles are; the call
    // at the end does the same for the new tool.
    InvalidateToolHandles();
    // Dropping the old tool first means that an unknown mode or a failed creation ends with no
    // tool, and GetEditMode then reports none.
    m_editTool.reset();
    if (mode == kQVGraphicEditFillGradient || mode == kQVGraphicEditStrokeGradient)
        m_editTool.reset(QVGradientEditToolCreate(*this, mode == kQVGraphicEditFillGradient));
    else if (mode == kQVGraphicEditPolygon)
        m_editTool.reset(QVPolygonEditToolCreate(*this));
    InvalidateToolHandles();
}
