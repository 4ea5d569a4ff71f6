// The graphic's life: defaults, copies, its geometry following rectangle
// changes, flips, and the mouse (moving and resizing it, drawing a new
// polygon, curve or line point by point).

#include "QVGraphic.h"

#include "QVGraphicEditTool.h"

#include "QVInputEvents.h"
#include "QVObjectVisitor.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVNumberForms.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A new graphic: no border, fill or traversal; a centred label, round caps,
// round joins, antialiased, fill rule none.
constexpr uint32_t kGraphicFlagsDefault
    = (kQVObjectFlagsDefault
          & ~(kQVObjectFlagShowBorder | kQVObjectFlagOpaque | kQVObjectFlagTraversalOn))
    | kQVGraphicFlagAlignCenter | kQVGraphicFlagRoundCap | kQVGraphicFlagAntialiased
    | (1u << kQVGraphicFlagFillRuleShift);

// Only x is compared, so a point's y plays no part in marking a break, and no ordinary point may
// have an x equal to the marker.
bool IsGap(const QVPoint& point)
{
    return point.x == kQVPointGapMarker;
}

// These styles have a rectangle that ComputeRectFromPoints derives from m_points. The other styles
// leave the rectangle as it was set.
bool StyleHasPoints(uint32_t style)
{
    return style == kQVGraphicStylePolygon || style == kQVGraphicStyleCurve
        || style == kQVGraphicStyleLine;
}

int32_t CeilToInt(double value)
{
    return int32_t(std::ceil(value));
}

} // namespace

QVGraphic::QVGraphic()
    : QVControl(kGraphicFlagsDefault)
{
}

// The computed points, the resize reference, the edit tool and the creation fields are not copied.
// They start at their defaults, so the copy builds its own reference at its first change of size.
QVGraphic::QVGraphic(const QVGraphic& other)
    : QVControl(other)
    , m_lineSize(other.m_lineSize)
    , m_angle(other.m_angle)
    , m_startAngle(other.m_startAngle)
    , m_arcAngle(other.m_arcAngle)
    , m_roundRadius(other.m_roundRadius)
    , m_arrowSize(other.m_arrowSize)
    , m_polySides(other.m_polySides)
    , m_markerLineSize(other.m_markerLineSize)
    , m_miterLimit(other.m_miterLimit)
    , m_dashes(other.m_dashes)
    , m_points(other.m_points)
    , m_markerPoints(other.m_markerPoints)
{
    // The label is shared through an extra reference, which the copy's destructor gives back.
    if (other.m_label != nullptr) m_label = QVStringRef(QVValueRetain(other.m_label));
    // Each graphic deletes its gradients in its destructor, so the copy needs its own and must not
    // hold the same pointers.
    if (other.m_fillGradient != nullptr) m_fillGradient = QVGradientFillCopy(*other.m_fillGradient);
    if (other.m_strokeGradient != nullptr)
        m_strokeGradient = QVGradientFillCopy(*other.m_strokeGradient);
}

// The header only forward declares QVGraphicEditTool, and the unique_ptr needs the complete type
// to delete it, so this destructor has to stay in a file that includes the tool's header.
QVGraphic::~QVGraphic()
{
    if (m_label != nullptr) QVValueRelease(m_label);
    QVGradientFillDelete(m_fillGradient);
    QVGradientFillDelete(m_strokeGradient);
}

uint32_t QVGraphic::GetType() const
{
    return kQVObjectTypeGraphic;
}

const char* QVGraphic::GetTypeString() const
{
    return "graphic";
}

bool QVGraphic::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnGraphic(*this);
}

// The caller gets a new object, or null when the memory for it cannot be had.
QVControl* QVGraphic::Clone()
{
    return new (std::nothrow) QVGraphic(*this);
}

QVGraphic* QVGraphicOf(QVObject* object)
{
    // The type code is what makes the static_cast valid, so another class must not return the same
    // code from GetType.
    return object != nullptr && object->GetType() == kQVObjectTypeGraphic
        ? static_cast<QVGraphic*>(object)
        : nullptr;
}

// -- Style and line attributes.

uint32_t QVGraphic::GetScriptStyle() const
{
    // Text is never stored as a style. A rectangle with line size 0 and its name shown reads as
    // text, however it came to that state, and with a line size of 1 the same graphic reads as a
    // rectangle again.
    uint32_t style = GetStyle();
    if (style == kQVGraphicStyleRectangle && m_lineSize == 0
        && (m_flags & kQVGraphicFlagShowName) != 0)
        return kQVGraphicStyleText;
    return style;
}

void QVGraphic::SetStyleValue(uint32_t style)
{
    // Clearing the style bits leaves 0, the rectangle, and together with the shown name and line
    // size 0 this is the state GetScriptStyle reports as text. A later change to another style
    // does not bring the line size back.
    if (style == kQVGraphicStyleText) {
        m_flags = (m_flags & ~kQVGraphicFlagStyleMask) | kQVGraphicFlagShowName;
        m_lineSize = 0;
    } else if (style == kQVGraphicStyleArc) {
        // The arc's number 8 does not fit the three style bits: 8 & 7 is 0 and would store a
        // rectangle. It therefore has its own branch, which stores an oval with an arc angle of
        // 90.
        m_flags = (m_flags & ~kQVGraphicFlagStyleMask) | kQVGraphicStyleOval;
        m_arcAngle = 90;
    } else {
        m_flags = (m_flags & ~kQVGraphicFlagStyleMask) | (style & kQVGraphicFlagStyleMask);
    }
    // The cached points belong to the previous style and must not outlive it.
    ClearPointCache();
}

QVGraphicCap QVGraphic::GetCapStyle() const
{
    // The caps are two separate bits. Round wins when both are set, and neither means butt.
    if ((m_flags & kQVGraphicFlagRoundCap) != 0) return kQVGraphicCapRound;
    if ((m_flags & kQVGraphicFlagSquareCap) != 0) return kQVGraphicCapSquare;
    return kQVGraphicCapButt;
}

void QVGraphic::SetCapStyle(QVGraphicCap cap)
{
    // Both bits are cleared first, so at most one is set afterwards. Butt, or an unknown value,
    // leaves both clear.
    m_flags &= ~(kQVGraphicFlagRoundCap | kQVGraphicFlagSquareCap);
    if (cap == kQVGraphicCapRound) m_flags |= kQVGraphicFlagRoundCap;
    if (cap == kQVGraphicCapSquare) m_flags |= kQVGraphicFlagSquareCap;
}

QVGraphicJoin QVGraphic::GetJoinStyle() const
{
    // The two-bit field holds the join plus 1, so miter (1) is stored as 2 and bevel (2) as 3.
    // Both 0, a field never set, and 1 read as round.
    switch ((m_flags & kQVGraphicFlagJoinMask) >> kQVGraphicFlagJoinShift) {
    case 2:
        return kQVGraphicJoinMiter;
    case 3:
        return kQVGraphicJoinBevel;
    default:
        return kQVGraphicJoinRound;
    }
}

void QVGraphic::SetJoinStyle(QVGraphicJoin join)
{
    // The largest join is 2, stored as 3, which just fills the field. A larger value would spill
    // into the bit above, the one for drawn markers.
    m_flags
        = (m_flags & ~kQVGraphicFlagJoinMask) | ((uint32_t(join) + 1) << kQVGraphicFlagJoinShift);
}

QVGraphicFillRule QVGraphic::GetFillRule() const
{
    // Stored plus 1 like the join: 2 is nonzero, 3 is even-odd, and 0 or 1 is none. The default
    // flags of a new graphic store 1.
    switch ((m_flags & kQVGraphicFlagFillRuleMask) >> kQVGraphicFlagFillRuleShift) {
    case 2:
        return kQVGraphicFillRuleNonZero;
    case 3:
        return kQVGraphicFillRuleEvenOdd;
    default:
        return kQVGraphicFillRuleNone;
    }
}

void QVGraphic::SetFillRule(QVGraphicFillRule rule)
{
    m_flags = (m_flags & ~kQVGraphicFlagFillRuleMask)
        | ((uint32_t(rule) + 1) << kQVGraphicFlagFillRuleShift);
}

void QVGraphic::SetDashesValue(std::vector<uint8_t> dashes)
{
    // An empty list also passes this test, and clearing it changes nothing. Lengths 0, 0 become no
    // dashes, while 4, 0 are kept as they are.
    if (std::all_of(dashes.begin(), dashes.end(), [](uint8_t length) { return length == 0; }))
        dashes.clear();
    m_dashes = std::move(dashes);
    // The flag is taken from m_dashes because the parameter has been moved from by now.
    SetFlag(!m_dashes.empty(), kQVGraphicFlagHasDashes);
}

QVStringRef QVGraphic::CopyEffectiveLabel() const
{
    if (m_label != nullptr && !QVStringIsEmpty(m_label)) return QVStringRef(QVValueRetain(m_label));
    return QVStringRef(QVValueRetain(QVNameGetString(GetName())));
}

bool QVGraphic::SetLabelValue(QVStringRef label)
{
    // The copy is made before the old label is released, so a failed copy returns with the old
    // label still in place. A null label skips the copy and clears the label.
    QVStringRef copy = nullptr;
    if (label != nullptr && !QVStringCopy(label, &copy)) return false;
    if (m_label != nullptr) QVValueRelease(m_label);
    m_label = copy;
    return true;
}

void QVGraphic::DeleteGradient(bool fill)
{
    QVControlGradient*& slot = GradientSlot(fill);
    const uint32_t mode = fill ? kQVGraphicEditFillGradient : kQVGraphicEditStrokeGradient;
    // Editing of this gradient ends while the gradient still exists. Editing of the other
    // gradient, or of the polygon, goes on.
    if (GetEditMode() == mode) SetEditMode(kQVGraphicEditNone);
    QVGradientFillDelete(slot);
    // The slot is a reference to the member itself, so this clears the member and the destructor
    // will not delete the same gradient again.
    slot = nullptr;
}

// -- Points and rectangles.

void QVGraphic::SetPointsValue(std::vector<QVPoint> points)
{
    // FollowRectWithPoints reads the reference copy by the index of m_points, so the two must have
    // the same count. Whoever replaces points or changes their number has to drop the reference as
    // well.
    m_points = std::move(points);
    m_referencePoints.clear();
}

// The margin is in whole pixels and applies to each side. OuterRectFromBounds adds it and
// InnerRect takes it off, so both must see the same line size, flags and style for one to undo the
// other.
int32_t QVGraphic::OutlineMargin() const
{
    const int32_t w = m_lineSize;
    if (w == 0) return 0;
    const uint32_t style = GetStyle();
    const bool open_path = style == kQVGraphicStylePolygon || style == kQVGraphicStyleCurve;
    const bool arrows = (m_flags & (kQVGraphicFlagStartArrow | kQVGraphicFlagEndArrow)) != 0;
    // Arrows need more room than the line. Line size 4 with arrow size 3 gives 4 * 11 / 8 = 5,
    // plus 3 and 2, so 10.
    if (arrows && (StyleHasPoints(style) || style == kQVGraphicStyleRegular))
        return w * (m_arrowSize + 8) / 8 + m_arrowSize + 2;
    int32_t e = w;
    // A mitred corner can reach out as far as the limit allows. Line size 4 with limit 10 gives e
    // = 40 and a margin of 21, against 3 for a plain line of that size.
    if (open_path && GetJoinStyle() == kQVGraphicJoinMiter && m_miterLimit > 1.0f)
        e = CeilToInt(double(w) * m_miterLimit);
    // A square cap on a slanted line reaches out by its diagonal, hence the square root of 2. It
    // multiplies an e already widened by the miter: 40 becomes 57 and the margin 29.
    if ((open_path || style == kQVGraphicStyleLine) && GetCapStyle() == kQVGraphicCapSquare)
        e = std::max(e, CeilToInt(e * 1.414213562));
    return e / 2 + 1;
}

// Marker points are measured from 0, 0, so negative coordinates reach left and up. Points (-3, -2)
// and (4, 5) give an extent of 3, 2, 4, 5. The result is false when the list is empty or holds
// only gaps.
bool QVGraphic::MarkerExtent(QVRectangle& r_extent) const
{
    if (GetStyle() != kQVGraphicStylePolygon || (m_flags & kQVGraphicFlagMarkerDrawn) == 0)
        return false;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool any = false;
    for (const QVPoint& point : m_markerPoints) {
        if (IsGap(point)) continue;
        // The first real point replaces the starting zeros, and later ones widen the range.
        min_x = any ? std::min<int32_t>(min_x, point.x) : point.x;
        min_y = any ? std::min<int32_t>(min_y, point.y) : point.y;
        max_x = any ? std::max<int32_t>(max_x, point.x) : point.x;
        max_y = any ? std::max<int32_t>(max_y, point.y) : point.y;
        any = true;
    }
    // Left and top as how far the shape reaches out, width and height the
    // same to the right and below.
    r_extent = { int16_t(min_x < 0 ? -min_x : 0), int16_t(min_y < 0 ? -min_y : 0),
        uint16_t(max_x > 0 ? max_x : 0), uint16_t(max_y > 0 ? max_y : 0) };
    return any;
}

// Turns the bounds of the bare points into the rectangle that also holds the outline and the
// markers. With the don't-resize flag the two rectangles are the same, here and in InnerRect.
QVRectangle QVGraphic::OuterRectFromBounds(const QVRectangle& bounds) const
{
    if ((m_flags & kQVGraphicFlagDontResize) != 0) return bounds;
    const int32_t grow = OutlineMargin();
    int32_t x = bounds.x - grow, y = bounds.y - grow;
    int32_t width = bounds.width + 2 * grow, height = bounds.height + 2 * grow;
    QVRectangle extent;
    if (MarkerExtent(extent)) {
        // Half of the marker's own line lies outside its shape, with one pixel to spare. It is
        // added on both sides, so the sizes grow by twice this.
        const int32_t marker = m_markerLineSize / 2 + 1;
        x -= extent.x + marker;
        y -= extent.y + marker;
        width += extent.x + extent.width + 2 * marker;
        height += extent.y + extent.height + 2 * marker;
    } else if (GetStyle() == kQVGraphicStylePolygon) {
        // A polygon without markers gets at least 8 pixels each way, centred on its points. Bounds
        // 2 wide at x 10 with line size 1 become 4 wide at 9, then 8 wide at 7. InnerRect does not
        // undo this step.
        if (width < 8) x -= (8 - width) / 2, width = 8;
        if (height < 8) y -= (8 - height) / 2, height = 8;
    }
    // Sizes are clamped into 16 bits, while x and y are simply narrowed.
    return { int16_t(x), int16_t(y), uint16_t(std::clamp(width, 0, 65535)),
        uint16_t(std::clamp(height, 0, 65535)) };
}

// Takes off what OuterRectFromBounds adds, to find the area the points themselves span. A
// rectangle smaller than its margins gives size 0 rather than wrapping round to a huge unsigned
// one.
QVRectangle QVGraphic::InnerRect(const QVRectangle& outer) const
{
    if ((m_flags & kQVGraphicFlagDontResize) != 0) return outer;
    const int32_t grow = OutlineMargin();
    int32_t x = outer.x + grow, y = outer.y + grow;
    int32_t width = int32_t(outer.width) - 2 * grow, height = int32_t(outer.height) - 2 * grow;
    QVRectangle extent;
    int32_t least = 0;
    if (MarkerExtent(extent)) {
        const int32_t marker = m_markerLineSize / 2 + 1;
        x += extent.x + marker;
        y += extent.y + marker;
        width -= extent.x + extent.width + 2 * marker;
        height -= extent.y + extent.height + 2 * marker;
        // With markers the inner size stays at least 1, so FollowRectWithPoints can still divide
        // by it.
        least = 1;
    }
    return { int16_t(x), int16_t(y), uint16_t(std::clamp(width, least, 65535)),
        uint16_t(std::clamp(height, least, 65535)) };
}

void QVGraphic::ComputeRectFromPoints()
{
    if ((m_flags & kQVGraphicFlagDontResize) != 0 || !StyleHasPoints(GetStyle())) return;
    int32_t min_x = INT32_MAX, min_y = INT32_MAX, max_x = INT32_MIN, max_y = INT32_MIN;
    for (const QVPoint& point : m_points) {
        if (IsGap(point)) continue;
        min_x = std::min<int32_t>(min_x, point.x);
        min_y = std::min<int32_t>(min_y, point.y);
        max_x = std::max<int32_t>(max_x, point.x);
        max_y = std::max<int32_t>(max_y, point.y);
    }
    // No real point was found, so the present rectangle stays.
    if (min_x == INT32_MAX) return;
    // The rectangle is assigned directly because SetRect would move the points to follow it. A
    // line from (10, 10) to (30, 20) with line size 1 and round caps has bounds 10, 10, 20, 10 and
    // gets the rectangle 9, 9, 22, 12.
    m_rect = OuterRectFromBounds({ int16_t(min_x), int16_t(min_y),
        uint16_t(std::min(max_x - min_x, 65535)), uint16_t(std::min(max_y - min_y, 65535)) });
}

// Works on a second list, so the caller's points change only on success. A B C gap D E becomes A B
// C A gap D E D.
bool QVGraphic::ClosePolygons(std::vector<QVPoint>& x_points) const
{
    if (GetStyle() != kQVGraphicStylePolygon || x_points.empty()) return true;
    std::vector<QVPoint> closed;
    // A gap at the very end closes nothing further. It is left out of the count and put back after
    // the last sub-polygon.
    const bool trailing_gap = IsGap(x_points.back());
    const size_t count = x_points.size() - (trailing_gap ? 1 : 0);
    size_t start = 0;
    bool added = false;
    // The loop runs one step past the last point, so that the final sub-polygon, which no gap
    // ends, is closed too.
    for (size_t index = 0; index <= count; index++) {
        if (index < count && !IsGap(x_points[index])) continue;
        // The sub-polygon [start, index).
        closed.insert(
            closed.end(), x_points.begin() + ptrdiff_t(start), x_points.begin() + ptrdiff_t(index));
        // An empty sub-polygon, as between two gaps in a row, has no first point to repeat. A
        // single point equals its own start and gains nothing.
        if (index > start && !(x_points[index - 1] == x_points[start])) {
            closed.push_back(x_points[start]);
            added = true;
        }
        if (index < count) closed.push_back(x_points[index]);
        start = index + 1;
    }
    if (!added) return true;
    if (trailing_gap) closed.push_back(x_points.back());
    if (closed.size() > kQVGraphicMostPoints) return false;
    x_points = std::move(closed);
    return true;
}

bool QVGraphic::SetPoint(uint32_t index, int16_t x, int16_t y, bool recompute)
{
    // An index past the end also returns false, with nothing changed.
    if (index >= m_points.size()) return false;
    const QVRectangle old = m_rect;
    if (!(m_points[index] == QVPoint { x, y })) {
        m_points[index] = { x, y };
        // The reference still holds the old place of this point, and the next resize would put it
        // back there.
        m_referencePoints.clear();
    }
    if (!recompute) return true;
    if ((m_flags & kQVGraphicFlagFilled) != 0) {
        // Closing is tried on a copy, so that a list that would grow too long never reaches
        // m_points.
        std::vector<QVPoint> points = m_points;
        if (!ClosePolygons(points)) return false;
        // Closing only ever adds points, so an equal count means that nothing was added.
        if (points.size() != m_points.size()) SetPointsValue(std::move(points));
    }
    ComputeRectFromPoints();
    if (!(m_rect.x == old.x && m_rect.y == old.y && m_rect.width == old.width
            && m_rect.height == old.height)) {
        if (m_fillGradient != nullptr) m_fillGradient->DropReference();
        if (m_strokeGradient != nullptr) m_strokeGradient->DropReference();
    }
    Changed(old);
    return true;
}

void QVGraphic::Changed(const QVRectangle& old)
{
    QVStack* stack = QVStackOf(*this);
    const bool moved = !(old.x == m_rect.x && old.y == m_rect.y && old.width == m_rect.width
        && old.height == m_rect.height);
    if (moved) {
        // Handles reach beyond the rectangle, so both the old and the new place are invalidated
        // with them, before the group has its turn.
        if (IsOpen() && ((m_stateFlags & kQVObjectStateSelected) != 0 || m_editTool != nullptr)) {
            InvalidateWithHandles(old);
            InvalidateWithHandles(m_rect);
        }
        // A true result from the group ends the work here, and the graphic dirties nothing more
        // itself.
        if (UpdateParentGroupBounds()) return;
    }
    if (!IsOpen() || stack == nullptr) return;
    if (moved) {
        stack->DirtyRect(old);
        QVObject::GeometryChanged(m_rect);
    }
    // This is done even when the rectangle stayed the same, since the shape inside it may have
    // changed.
    stack->DirtyRect(GetEffectiveRect());
    if (m_editTool != nullptr) InvalidateToolHandles();
}

void QVGraphic::InvalidateToolHandles()
{
    if (m_editTool != nullptr && IsOpen()) InvalidateWithHandles(m_editTool->GetBounds());
}

void QVGraphic::MoveAllPoints(int32_t dx, int32_t dy)
{
    for (QVPoint& point : m_points)
        if (!IsGap(point)) point = { int16_t(point.x + dx), int16_t(point.y + dy) };
}

// Must run before m_rect takes the new value, because the shift and the first reference are both
// worked out from the old rectangle.
void QVGraphic::FollowRectWithPoints(const QVRectangle& rect)
{
    if (m_points.empty()) return;
    // A plain move shifts the points and keeps the reference. Its points are relative to the inner
    // rectangle's corner, so they stay right wherever the graphic goes.
    if (rect.width == m_rect.width && rect.height == m_rect.height) {
        MoveAllPoints(rect.x - m_rect.x, rect.y - m_rect.y);
        return;
    }
    // The reference is taken once, at the first change of size, and serves every later one until
    // something drops it.
    if (m_referencePoints.empty()) {
        m_referenceRect = InnerRect(m_rect);
        m_referencePoints = m_points;
        for (QVPoint& point : m_referencePoints)
            if (!IsGap(point))
                point = { int16_t(point.x - m_referenceRect.x),
                    int16_t(point.y - m_referenceRect.y) };
        // A vertical or horizontal two-point line takes a width or height
        // of 1, so that widening it slants it rather than dividing by 0.
        if (m_referencePoints.size() == 2 && !IsGap(m_referencePoints[0])
            && !IsGap(m_referencePoints[1])) {
            // For a vertical line the reference x values become 0 and 1 over a width of 1. A new
            // inner rectangle 20 wide at x 50 puts the ends at 50 and 70, while one of width 0
            // leaves both at 50.
            if (m_referencePoints[0].x == m_referencePoints[1].x) {
                m_referencePoints[1].x++;
                m_referenceRect.width++;
            }
            // The same for a horizontal line, whose second end moves down as the height grows.
            if (m_referencePoints[0].y == m_referencePoints[1].y) {
                m_referencePoints[1].y++;
                m_referenceRect.height++;
            }
        }
    }
    // Each point is scaled from the reference, never from its present place. Reference x 5 in a
    // width of 20 lands at 5 * 40 / 20 + 100 = 110 when the new inner rectangle is 40 wide at x
    // 100. Points squeezed together by a tiny rectangle therefore spread out again when it grows.
    const QVRectangle inner = InnerRect(rect);
    for (size_t index = 0; index < m_points.size(); index++) {
        const QVPoint& reference = m_referencePoints[index];
        if (IsGap(reference)) continue;
        QVPoint& point = m_points[index];
        // A reference size of 0 gives no scale, so that coordinate keeps its value.
        if (m_referenceRect.width != 0)
            point.x = int16_t(int64_t(reference.x) * inner.width / m_referenceRect.width + inner.x);
        if (m_referenceRect.height != 0)
            point.y
                = int16_t(int64_t(reference.y) * inner.height / m_referenceRect.height + inner.y);
    }
}

void QVGraphic::SetRect(const QVRectangle& rect)
{
    // The tool's handles are invalidated here at their old place and again at the end at the new
    // one. Dropping either call would leave one of the places without a redraw.
    InvalidateToolHandles();
    FollowRectWithPoints(rect);
    // The points and gradients need both rectangles, so m_rect is assigned only after they have
    // followed.
    const QVRectangle old_inner = InnerRect(m_rect), new_inner = InnerRect(rect);
    for (QVControlGradient* gradient : { m_fillGradient, m_strokeGradient })
        if (gradient != nullptr)
            QVGradientFillFollowRect(*gradient, m_rect, rect, old_inner, new_inner);
    m_rect = rect;
    ClearPointCache();
    InvalidateToolHandles();
}

void QVGraphic::FlipHorizontal()
{
    // Only the reference is mirrored: x 5 in a width of 20 becomes 15. The points themselves
    // change at the next SetRect with a new size, which scales them from this reference.
    for (QVPoint& point : m_referencePoints)
        if (!IsGap(point)) point.x = int16_t(m_referenceRect.width - point.x);
    for (QVControlGradient* gradient : { m_fillGradient, m_strokeGradient })
        if (gradient != nullptr) QVGradientFillFlip(*gradient, true);
}

void QVGraphic::FlipVertical()
{
    // Mirrors over the height in the same way, and the points again wait for the next change of
    // size.
    for (QVPoint& point : m_referencePoints)
        if (!IsGap(point)) point.y = int16_t(m_referenceRect.height - point.y);
    for (QVControlGradient* gradient : { m_fillGradient, m_strokeGradient })
        if (gradient != nullptr) QVGradientFillFlip(*gradient, false);
}

// The corners lie on the ellipse inside the rectangle, one pixel in from its edge, with the angle
// in degrees turning the first one. Four sides at angle 0 in a 100 by 100 rectangle at 0, 0 give
// (99, 50), (50, 99), (1, 50), (50, 1) and (99, 50) again.
std::vector<QVPoint> QVGraphic::ComputeRegularPoints(const QVRectangle& rect) const
{
    std::vector<QVPoint> points;
    const int32_t width = rect.width, height = rect.height;
    const int32_t cx = rect.x + width / 2, cy = rect.y + height / 2;
    const int32_t rx = width / 2 - 1, ry = height / 2 - 1;
    const double start = m_angle * 2 * 3.141592653589793 / 360;
    // The division relies on a side count above 0. SetPolySidesValue keeps it at 3 or more.
    const double step = 6.283185307179586 / m_polySides;
    for (uint32_t k = 0; k < m_polySides; k++)
        points.push_back({ int16_t(int32_t(std::cos(start + k * step) * rx) + cx),
            int16_t(int32_t(std::sin(start + k * step) * ry) + cy) });
    // The first corner is repeated to close the outline, and it has to exist for front() to be
    // valid.
    points.push_back(points.front());
    return points;
}

// -- Colours replace gradients.

void QVGraphic::SetForegroundColor(QVExecContext& context, uint32_t part, const QVNamedColor& color)
{
    // The foreground belongs to the stroke and the background to the fill, so each setter drops
    // only its own gradient before the base takes the colour or pattern.
    DeleteGradient(false);
    QVControl::SetForegroundColor(context, part, color);
}

void QVGraphic::SetBackgroundColor(QVExecContext& context, uint32_t part, const QVNamedColor& color)
{
    DeleteGradient(true);
    QVControl::SetBackgroundColor(context, part, color);
}

void QVGraphic::SetForegroundPattern(QVExecContext& context, uint32_t part, const uint32_t* id)
{
    DeleteGradient(false);
    QVControl::SetForegroundPattern(context, part, id);
}

void QVGraphic::SetBackgroundPattern(QVExecContext& context, uint32_t part, const uint32_t* id)
{
    DeleteGradient(true);
    QVControl::SetBackgroundPattern(context, part, id);
}

// -- The mouse.

void QVGraphic::TrackCreation(int32_t x, int32_t y)
{
    const uint32_t style = GetStyle();
    // The first move sets the drawing up, and the state bit keeps later moves from starting it
    // again.
    if ((m_stateFlags & kQVGraphicStateAddingPoints) == 0) {
        QVScreen* screen = QVScreenGet();
        m_creationCapacity
            = std::min<uint32_t>(screen != nullptr ? screen->GetMaxPoints() : kQVGraphicMostPoints,
                kQVGraphicMostPoints);
        // A line or polygon begins with two points, so the capacity may not be less.
        if (m_creationCapacity < 2) m_creationCapacity = 2;
        QVPoint origin { m_rect.x, m_rect.y };
        QVUtilSnapToGrid(&origin.x);
        QVUtilSnapToGrid(&origin.y);
        m_constrainOrigin = origin;
        m_points.clear();
        m_referencePoints.clear();
        // The first of the two points stays fixed and the last follows the mouse. A curve starts
        // empty and collects its points as the mouse passes.
        if (style != kQVGraphicStyleCurve) m_points = { origin, origin };
        if (style == kQVGraphicStylePolygon) BeginGrab();
        m_stateFlags |= kQVGraphicStateAddingPoints;
    }
    QVPoint point { int16_t(x), int16_t(y) };
    // Curve points are not snapped to the grid, and once the capacity is reached further ones are
    // ignored.
    if (style == kQVGraphicStyleCurve) {
        if (m_points.size() < m_creationCapacity) m_points.push_back(point);
    } else {
        QVUtilSnapToGrid(&point.x);
        QVUtilSnapToGrid(&point.y);
        // The point keeps its distance from the origin but turns to the nearest of the equal
        // slices. With 8 slices of 45 degrees, an angle of 50 gives floor(72.5 / 45) = 1 and so 45
        // degrees.
        if ((g_modifierState & 1) != 0) {
            const double dx = point.x - m_constrainOrigin.x, dy = point.y - m_constrainOrigin.y;
            const double distance = std::sqrt(dx * dx + dy * dy);
            const uint32_t slices = std::max<uint32_t>(g_properties.slices, 2);
            const double step = 2 * 3.141592653589793 / slices;
            const double angle = std::floor((std::atan2(dy, dx) + step / 2) / step) * step;
            point = { int16_t(m_constrainOrigin.x + int32_t(std::cos(angle) * distance)),
                int16_t(m_constrainOrigin.y + int32_t(std::sin(angle) * distance)) };
        }
        if (!m_points.empty()) m_points.back() = point;
    }
    const QVRectangle old = m_rect;
    ComputeRectFromPoints();
    Changed(old);
    QVSendWithPoint(*this, kQVNameMouseMove, x, y);
    MarkStackEdited(0);
}

bool QVGraphic::MouseMove(int32_t x, int32_t y)
{
    if ((m_flags & kQVObjectFlagVisible) == 0 && !StackShowsInvisibles()) return false;
    // A disabled graphic ignores the mouse only in the browse tool, so it can still be moved and
    // resized with the editing tools.
    if ((m_flags & kQVObjectFlagDisabled) != 0 && QVCurrentTool() == QVTool::Browse) return false;
    if ((m_stateFlags & kQVControlStateResizing) != 0 && GetStyle() != kQVGraphicStyleRectangle)
        ClearPointCache();
    const bool creating = (m_stateFlags & kQVControlStateCreatedByDrag) != 0;
    // Drawing takes the move before the edit tool and the base do. Once there are points and the
    // adding bit is clear, moves pass on to those two.
    if (creating && StyleHasPoints(GetStyle())
        && (m_points.empty() || (m_stateFlags & kQVGraphicStateAddingPoints) != 0)) {
        TrackCreation(x, y);
        return true;
    }
    if (m_editTool != nullptr && m_editTool->MouseMove(x, y)) return true;
    return QVControl::MouseMove(x, y);
}

bool QVGraphic::MouseDown(uint32_t button)
{
    // A polygon being drawn takes each press first, with any button and before the held check,
    // because its presses place corners.
    if ((m_stateFlags & kQVGraphicStateAddingPoints) != 0 && GetStyle() == kQVGraphicStylePolygon) {
        // The last point follows the mouse, so a press while it lies on the first point ends the
        // drawing. It stays in the list as the closing point.
        if (m_points.size() >= 2 && m_points.back() == m_points.front()) {
            m_stateFlags &= ~(kQVGraphicStateAddingPoints | kQVControlStateGrabbed);
            EditMouseUp(EditEndMessage::None, false);
            return true;
        }
        // The present point becomes a fixed corner and its duplicate follows the mouse from now
        // on: A B turns into A B B. At full capacity no corner is added.
        if (m_points.size() < m_creationCapacity) m_points.push_back(m_points.back());
        // Shift now constrains around the corner just fixed, which is the last but one.
        if (m_points.size() >= 2) m_constrainOrigin = m_points[m_points.size() - 2];
        MarkStackEdited(0);
        return true;
    }
    if ((m_stateFlags & kQVControlStateHeld) != 0) return false;
    if ((m_stateFlags & kQVGraphicStateBaseHandlesMouse) != 0) return QVObject::MouseDown(button);
    m_stateFlags |= kQVControlStateHeld;
    if (button != 1) {
        QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
        return true;
    }
    const QVTool tool = QVCurrentTool();
    if (tool == QVTool::Browse) {
        // The message can run a script that deletes this graphic, so the handle is checked before
        // any member is read again.
        QVObjectHandle self(this);
        QVExecStatus status = QVSendWithNumber(*this, kQVNameMouseDown, 1);
        if (self.IsValid() && status != kQVExecStatusError && m_editTool != nullptr)
            m_editTool->MouseDown(g_mousePoint.x, g_mousePoint.y, button);
        return true;
    }
    if (tool == QVTool::Pointer || tool == QVTool::Graphic) {
        // The edit tool has the first claim on the press, for its handles. Moving or resizing the
        // graphic starts only when it declines.
        if (m_editTool != nullptr && m_editTool->MouseDown(g_mousePoint.x, g_mousePoint.y, button))
            return true;
        EditMouseDown(EditStart::Click);
        return true;
    }
    if (tool == QVTool::Help) return true;
    // Any other tool refuses the press, so the held bit is taken back and the coming release is
    // refused as well.
    m_stateFlags &= ~kQVControlStateHeld;
    return false;
}

bool QVGraphic::MouseUp(uint32_t button, bool release)
{
    // Releases between the clicks of a drawing are swallowed. Drawing goes on until MouseDown
    // closes the polygon or MouseDoubleUp ends it.
    if ((m_stateFlags & kQVGraphicStateAddingPoints) != 0) return true;
    // A release counts only after a press that this graphic took.
    if ((m_stateFlags & kQVControlStateHeld) == 0) return false;
    if ((m_stateFlags & kQVGraphicStateBaseHandlesMouse) != 0)
        return QVObject::MouseUp(button, release);
    m_stateFlags &= ~(kQVControlStateHeld | kQVGraphicStateAddingPoints);
    auto send_release = [&](int32_t number) {
        const bool inside = QVUtilRectangleContainsPoint(m_rect, g_mousePoint.x, g_mousePoint.y);
        // The up message needs the mouse inside the rectangle and no forced release. Every other
        // case sends the release message.
        QVSendWithNumber(*this, inside && !release ? kQVNameMouseUp : kQVNameMouseRelease, number);
    };
    if (button != 1) {
        send_release(int32_t(button));
        return true;
    }
    const QVTool tool = QVCurrentTool();
    if (tool == QVTool::Browse) {
        // The edit tool finishes its drag before the message is sent, so a script sees the result.
        if (m_editTool != nullptr) m_editTool->MouseUp(g_mousePoint.x, g_mousePoint.y, button);
        send_release(1);
        return true;
    }
    if (tool == QVTool::Pointer || tool == QVTool::Graphic) {
        if (m_editTool != nullptr) m_editTool->MouseUp(g_mousePoint.x, g_mousePoint.y, button);
        EditMouseUp(EditEndMessage::MouseUp, release);
        return true;
    }
    return tool == QVTool::Help;
}

bool QVGraphic::MouseDoubleUp(uint32_t button)
{
    if ((m_stateFlags & kQVGraphicStateAddingPoints) == 0) return QVControl::MouseDoubleUp(button);
    m_stateFlags &= ~(kQVGraphicStateAddingPoints | kQVControlStateHeld | kQVControlStateGrabbed);
    // The last point only follows the mouse and is not a corner of its own, so it goes before the
    // rectangle is worked out. A polygon ended this way may stay open.
    if (!m_points.empty()) m_points.pop_back();
    const QVRectangle old = m_rect;
    ComputeRectFromPoints();
    Changed(old);
    EditMouseUp(EditEndMessage::None, false);
    return true;
}
