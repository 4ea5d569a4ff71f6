// How a graphic draws itself (fill, outline with dashes, caps, joins and
// arrows, markers, the label, the border) and which points touch it.

#include "QVGraphic.h"

#include "QVGraphicEditTool.h"

#include "QVObjectDrawing.h"
#include "QVStack.h"

#include "QVFont.h"
#include "QVGlobals.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Paints a graphic and tells whether a small probe area touches its shape. Draw sets opacity, ink
// and a layer, then runs fill, outline, markers, label and border in that order, so later stages
// paint over earlier ones. Point lists can hold several sub-paths split by gap-marker points, and
// the stroke, fill and hit-test helpers all respect those breaks. For the regular style, Draw
// fills m_computedPoints before DrawFill and DrawOutline read it, while ShapeTouches and
// GetEffectivePoints compute their own points when it is empty.
constexpr uint32_t kLookMotif = 2;
// 135 degrees in radians. The two back corners of an arrowhead lie this far to either side of its
// direction, which gives a 45 degree tip.
constexpr double kArrowWing = 2.356194490192345;

// Only x is compared, so the y of a marker is free and no real point may use the marker value as
// its x.
bool IsGap(const QVPoint& point)
{
    return point.x == kQVPointGapMarker;
}

// Calls 'each' with the start and length of every sub-path.
template<typename Function>
void ForEachSubPath(const QVPoint* points, uint32_t count, Function each)
{
    uint32_t start = 0;
    // The loop runs one step past the last point so that a final sub-path with no marker after it
    // is still passed on. For A, B, gap, C the calls are (A, 2) and (C, 1). Leading, trailing or
    // doubled gaps give no call, because start then equals index.
    for (uint32_t index = 0; index <= count; index++) {
        if (index < count && !IsGap(points[index])) continue;
        if (index > start) each(points + start, index - start);
        start = index + 1;
    }
}

void SetColor(QVContext& context, const QVObject& object, uint32_t slot)
{
    QVObjectSetForeground(context, object, slot, false, false, false);
}

// The squared distance from (px, py) to the segment a-b.
double SegmentDistanceSquared(double px, double py, QVPoint a, QVPoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    // t is the place along a-b nearest to the point, as a fraction of the segment. A zero-length
    // segment uses a itself and so avoids a division by zero.
    double t = length > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length : 0;
    // Clamping keeps the nearest place on the segment. With a (0,0), b (10,0) and the point
    // (13,4), t goes from 1.3 to 1 and the result is 9 + 16 = 25.
    t = std::clamp(t, 0.0, 1.0);
    const double cx = a.x + t * dx - px, cy = a.y + t * dy - py;
    return cx * cx + cy * cy;
}

bool NearPolyline(const std::vector<QVPoint>& points, int32_t x, int32_t y, uint16_t line_size)
{
    // This is a squared distance, to match SegmentDistanceSquared. A line size of 1 gives 0 + 16,
    // so a hit must be less than 4 pixels away; a line size of 6 gives 9 + 16 = 25, so less than
    // 5.
    const double tolerance = double(line_size / 2) * double(line_size / 2) + 16;
    for (size_t index = 0; index + 1 < points.size(); index++) {
        // A pair that includes a marker is no segment; testing it would join two sub-paths.
        if (IsGap(points[index]) || IsGap(points[index + 1])) continue;
        if (SegmentDistanceSquared(x, y, points[index], points[index + 1]) < tolerance) return true;
    }
    // A lone point has no segment for the loop, so it is tested as one of zero length. An empty
    // list is never near.
    return points.size() == 1 && !IsGap(points[0])
        && SegmentDistanceSquared(x, y, points[0], points[0]) < tolerance;
}

// The even-odd crossing test over all the points' sub-polygons.
bool InsidePolygons(const std::vector<QVPoint>& points, int32_t x, int32_t y)
{
    // One flag is shared by all sub-polygons, so a polygon nested in another flips it back and
    // acts as a hole.
    bool inside = false;
    ForEachSubPath(points.data(), uint32_t(points.size()), [&](const QVPoint* sub, uint32_t n) {
        // Starting j at the last point adds the closing edge, so a sub-polygon need not repeat its
        // first point. If it does, that extra edge has no height and is not counted.
        for (uint32_t i = 0, j = n - 1; i < n; j = i++) {
            const QVPoint a = sub[i], b = sub[j];
            // Comparing with > on both ends counts a vertex lying exactly on y for just one side,
            // so a ray through it is not counted twice. It also rules out a.y == b.y before the
            // division below.
            if ((a.y > y) != (b.y > y)
                && x < double(b.x - a.x) * (y - a.y) / double(b.y - a.y) + a.x)
                inside = !inside;
        }
    });
    return inside;
}

} // namespace

void QVGraphic::StrokePolylines(QVContext& context, const QVPoint* points, uint32_t count) const
{
    const bool antialiased = (m_flags & kQVGraphicFlagAntialiased) != 0;
    const QVGraphicCap cap = GetCapStyle();
    ForEachSubPath(points, count, [&](const QVPoint* sub, uint32_t n) {
        const bool all_equal
            = std::all_of(sub, sub + n, [&](const QVPoint& point) { return point == sub[0]; });
        // A sub-path collapsed onto one spot becomes a single point, or nothing with butt caps,
        // since those add nothing beyond the ends of a zero-length line.
        if (antialiased && all_equal) {
            if (cap != kQVGraphicCapButt) context.DrawLines(sub, 1, QVLineClosure::kOpen);
        } else if (n > 1) {
            // DrawLines takes a 16-bit count, so longer sub-paths are cut at 65535 points; a plain
            // cast would turn 65536 into 0. Closure is still judged from the real last point.
            context.DrawLines(sub, uint16_t(std::min<uint32_t>(n, 65535)),
                sub[0] == sub[n - 1] ? QVLineClosure::kClosed : QVLineClosure::kOpen);
        } else {
            context.DrawLines(sub, 1, QVLineClosure::kOpen);
        }
    });
}

void QVGraphic::FillPolygons(QVContext& context, const QVPoint* points, uint32_t count) const
{
    const QVGraphicFillRule rule = GetFillRule();
    // With a fill rule and antialiasing, all sub-paths go into one path, so the rule decides how
    // they combine, for example as holes. Otherwise each sub-path is filled by itself, and an
    // inner one is simply painted again.
    if (rule != kQVGraphicFillRuleNone && (m_flags & kQVGraphicFlagAntialiased) != 0) {
        QVPath* path = QVPathCreatePolygonWithBreaks(points, count, QVPathAlignment::kPixelCorners);
        if (path == nullptr) return;
        context.FillPath(
            path, rule == kQVGraphicFillRuleEvenOdd ? kQVGFillRuleEvenOdd : kQVGFillRuleNonZero);
        QVPathRelease(path);
        return;
    }
    ForEachSubPath(points, count, [&](const QVPoint* sub, uint32_t n) {
        // Fewer than three points, or points all in one column or row, enclose no area and are
        // skipped.
        if (n <= 2) return;
        const bool same_x
            = std::all_of(sub, sub + n, [&](const QVPoint& p) { return p.x == sub[0].x; });
        const bool same_y
            = std::all_of(sub, sub + n, [&](const QVPoint& p) { return p.y == sub[0].y; });
        if (!same_x && !same_y) context.FillPolygon(sub, uint16_t(std::min<uint32_t>(n, 65535)));
    });
}

void QVGraphic::DrawArrow(QVContext& context, QVPoint from, QVPoint to) const
{
    // Two equal points give no direction to aim the arrow in.
    if (m_arrowSize == 0 || from == to) return;
    const double angle = std::atan2(double(to.y - from.y), double(to.x - from.x));
    // The size grows with the line width so that the head stays wider than a thick line. An arrow
    // size of 8 with a line size of 2 gives 8 + 2 * 16 / 8 + 2 = 14.
    const int32_t h = int16_t(m_arrowSize + m_lineSize * (m_arrowSize + 8) / 8 + 2);
    auto corner = [&](double direction) {
        return QVPoint { int16_t(to.x + int32_t(std::cos(direction) * h)),
            int16_t(to.y + int32_t(std::sin(direction) * h)) };
    };
    // The corners lie on a circle of radius h around 'to', so the tip reaches h pixels beyond the
    // end point and the back corners fall behind it.
    const QVPoint triangle[3]
        = { corner(angle), corner(angle + kArrowWing), corner(angle - kArrowWing) };
    context.FillPolygon(triangle, 3);
}

void QVGraphic::DrawFill(QVContext& context, const QVRectangle& rect)
{
    SetColor(context, *this, kQVDrawBackground);
    // The gradient replaces the plain colour just set. It is cleared at the end of the method, or
    // the later stages would be painted with it too.
    if (m_fillGradient != nullptr) context.SetGradientFill(&m_fillGradient->fill);
    const uint16_t w = m_lineSize;
    // With an outline, the fill asks for the same kInside inset that DrawOutline uses for these
    // shapes. The line width is set first so that both work from the same width.
    const QVShapeInset inset = w > 0 ? QVShapeInset::kInside : QVShapeInset::kOnEdge;
    if (w > 0) context.SetLineAttributes(w, 0, 1, 2);
    switch (GetStyle()) {
    case kQVGraphicStyleRectangle:
        context.FillRect(rect, inset);
        break;
    case kQVGraphicStyleRoundRect:
        context.FillRoundRect(rect, m_roundRadius, inset);
        break;
    case kQVGraphicStyleOval:
        context.FillArc(rect, m_startAngle, m_arcAngle, inset);
        break;
    case kQVGraphicStyleRegular:
        // The points are ready here because Draw computes them before it calls this method.
        context.FillPolygon(m_computedPoints.data(), uint16_t(m_computedPoints.size()));
        break;
    // Styles without a case of their own, such as polygon and curve, fill their stored points,
    // gaps included.
    default:
        FillPolygons(context, m_points.data(), uint32_t(m_points.size()));
        break;
    }
    if (w > 0) context.SetLineAttributes(0, 0, 1, 2);
    if (m_fillGradient != nullptr) context.SetGradientFill(nullptr);
}

void QVGraphic::DrawOutline(QVContext& context, const QVRectangle& rect)
{
    const uint16_t w = m_lineSize;
    SetColor(context, *this, kQVDrawForeground);
    if (m_strokeGradient != nullptr) context.SetGradientFill(&m_strokeGradient->fill);
    const uint16_t dashed = m_dashes.empty() ? 0 : 1;
    if (dashed != 0) context.SetDashes(0, m_dashes.data(), uint16_t(m_dashes.size()));
    const uint16_t join = uint16_t(GetJoinStyle());
    switch (GetStyle()) {
    case kQVGraphicStyleRectangle:
        // The rectangle, round rectangle, oval and regular styles use fixed caps and joins; the
        // graphic's own cap and join styles count only in the default case.
        context.SetLineAttributes(w, dashed, 1, 1);
        context.SetMiterLimit(10.0);
        context.DrawRect(rect, QVShapeInset::kInside);
        break;
    case kQVGraphicStyleRoundRect:
        context.SetLineAttributes(w, dashed, 1, 2);
        context.DrawRoundRect(rect, m_roundRadius, QVShapeInset::kInside);
        break;
    case kQVGraphicStyleOval:
        context.SetLineAttributes(w, dashed, 1, 2);
        // A filled arc of less than a full turn gets a different outline from an open one.
        // GetEffectivePoints makes the same test to add the centre, so the two conditions should
        // change together.
        if ((m_flags & kQVGraphicFlagFilled) != 0 && m_arcAngle != 360)
            context.DrawSegmentArc(rect, m_startAngle, m_arcAngle, QVShapeInset::kInside);
        else
            context.DrawArc(rect, m_startAngle, m_arcAngle, QVShapeInset::kInside);
        break;
    case kQVGraphicStyleRegular:
        context.SetLineAttributes(w, dashed, 1, 0);
        context.DrawLines(
            m_computedPoints.data(), uint16_t(m_computedPoints.size()), QVLineClosure::kClosed);
        break;
    // Text has no outline, but it leaves by break rather than return so that the stroke gradient
    // is still cleared below.
    case kQVGraphicStyleText:
        break;
    default: {
        const bool start = (m_flags & kQVGraphicFlagStartArrow) != 0;
        const bool end = (m_flags & kQVGraphicFlagEndArrow) != 0;
        uint16_t cap = uint16_t(GetCapStyle());
        // Without antialiasing, a line with any arrow gets cap 1, whatever its own style.
        // Otherwise the arrows are added to the cap as bits 4 and 8: a cap of 2 with an end arrow
        // becomes 10.
        if ((m_flags & kQVGraphicFlagAntialiased) == 0 && (start || end))
            cap = 1;
        else
            cap = uint16_t(cap | (start ? 4 : 0) | (end ? 8 : 0));
        context.SetLineAttributes(w, dashed, cap, join);
        if (join == kQVGraphicJoinMiter) context.SetMiterLimit(m_miterLimit);
        StrokePolylines(context, m_points.data(), uint32_t(m_points.size()));
        const size_t n = m_points.size();
        // Each arrow takes its direction from the segment at its end, pointing outwards: from the
        // second point to the first, and from the last but one to the last.
        if (n >= 2) {
            if (start) DrawArrow(context, m_points[1], m_points[0]);
            if (end) DrawArrow(context, m_points[n - 2], m_points[n - 1]);
        }
        break;
    }
    }
    // Markers and label use plain colours, so the stroke gradient must not outlast the outline.
    if (m_strokeGradient != nullptr) context.SetGradientFill(nullptr);
}

// Stamps the marker shape on each point of the graphic; the marker's own points are offsets from
// that point. One buffer is refilled for every stamp.
void QVGraphic::DrawMarkers(QVContext& context)
{
    SetColor(context, *this, kQVDrawHilite);
    context.SetLineAttributes(m_markerLineSize, 0, 2, 0);
    std::vector<QVPoint> shape(m_markerPoints.size());
    for (const QVPoint& point : m_points) {
        if (IsGap(point)) continue;
        // Markers for gaps are copied without the offset. Shifting their x would turn them into
        // ordinary points and join the parts of the shape.
        for (size_t index = 0; index < shape.size(); index++)
            shape[index] = IsGap(m_markerPoints[index])
                ? m_markerPoints[index]
                : QVPoint { int16_t(m_markerPoints[index].x + point.x),
                      int16_t(m_markerPoints[index].y + point.y) };
        if ((m_flags & kQVGraphicFlagMarkerFilled) != 0) {
            // The fill borrows the border colour, so the hilite colour has to be put back for the
            // stroke and for the next point.
            SetColor(context, *this, kQVDrawBorder);
            FillPolygons(context, shape.data(), uint32_t(shape.size()));
            SetColor(context, *this, kQVDrawHilite);
        }
        if (m_markerLineSize != 0) StrokePolylines(context, shape.data(), uint32_t(shape.size()));
    }
}

void QVGraphic::DrawLabel(QVContext& context, const QVRectangle& rect)
{
    QVStringRef label = CopyEffectiveLabel();
    if (label == nullptr) return;
    // The characters are copied before the label is released, since the pointer belongs to it.
    const char* chars = QVStringGetCString(label);
    std::string text = chars != nullptr ? chars : "";
    QVValueRelease(label);
    if (text.empty()) return;
    SetColor(context, *this, kQVDrawForeground);
    std::vector<std::string> lines;
    // Splits at each newline and keeps empty lines, which take up height like any other: a text
    // ending in a newline gets one extra empty line.
    for (size_t start = 0;;) {
        size_t end = text.find('\n', start);
        lines.push_back(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    QVFont* font = GetFont();
    const double a = font != nullptr ? font->GetAscent() : 0;
    const double d = font != nullptr ? font->GetDescent() : 0;
    const double height = a + d;
    const int32_t border = GetBorderWidthValue();
    const int32_t left_margin = GetMargin(QVMarginSide::Left),
                  right_margin = GetMargin(QVMarginSide::Right);
    const int32_t top_margin = GetMargin(QVMarginSide::Top),
                  bottom_margin = GetMargin(QVMarginSide::Bottom);
    const int32_t left = rect.x - 2 + border + left_margin;
    // The middle of the span between the margins. With x 10, width 100, left margin 10 and right
    // margin 20, this is 10 + 10 + 70 / 2 = 55.
    const int32_t centre
        = left_margin + rect.x + (int32_t(rect.width) - right_margin - left_margin) / 2;
    const int32_t middle
        = top_margin + rect.y + (int32_t(rect.height) - bottom_margin - top_margin) / 2;
    const size_t n = lines.size();
    // Places the first baseline so that the block of lines is centred on 'middle'. With ascent 12,
    // descent 4 and middle 50, one line gets 54 and covers 42 to 58; three lines start at 50 - 24
    // + 12 = 38 and cover 26 to 74.
    double baseline = n == 1 ? std::round((a - d) * 0.5 + middle) : middle - n * height * 0.5 + a;
    const bool shadowed
        = (m_flags & kQVObjectFlagDisabled) != 0 && g_properties.look_and_feel != kLookMotif;
    for (const std::string& line : lines) {
        QVStringRef string = nullptr;
        // If a string can't be made, the label ends here with the lines drawn so far.
        if (!QVStringCreateWithCString(line.c_str(), &string)) return;
        const QVRectangle measure = MeasureText(string);
        const int32_t width = measure.width;
        int32_t x = left;
        // Centring wins when both alignment flags are set, and left is used when neither is.
        if ((m_flags & kQVGraphicFlagAlignCenter) != 0)
            x = centre - width / 2;
        else if ((m_flags & kQVGraphicFlagAlignRight) != 0)
            x = rect.x + int32_t(rect.width) - right_margin - border - width + 2;
        // Only the drawn position is cut to whole pixels. The running baseline stays a double, so
        // fractional line heights don't add up to a drift.
        const int16_t y = int16_t(baseline);
        if (shadowed) {
            // A disabled label is drawn twice: first one pixel down and right in the foreground
            // colour, then in place in the bottom colour. The foreground is restored for the next
            // line's first pass.
            QVObjectDrawText(context, int16_t(x + 1), int16_t(y + 1), string, font);
            SetColor(context, *this, kQVDrawBottom);
            QVObjectDrawText(context, int16_t(x), y, string, font);
            SetColor(context, *this, kQVDrawForeground);
        } else {
            QVObjectDrawText(context, int16_t(x), y, string, font);
        }
        QVValueRelease(string);
        baseline += height;
    }
}

void QVGraphic::Draw(
    QVContext& context, const QVRectangle&, QVDrawIsolation isolation, QVDrawSprite sprite)
{
    const bool isolated = isolation == QVDrawIsolation::Isolated;
    const bool antialiased = (m_flags & kQVGraphicFlagAntialiased) != 0;
    context.SetQuality(antialiased ? kQVDrawQualityAntialiased : kQVDrawQualityNormal);
    // An isolated drawing uses neither the graphic's opacity and ink nor a layer; EndLayer below
    // depends on the same test.
    if (!isolated) {
        if (sprite == QVDrawSprite::No) {
            // The stored level is the opacity in percent.
            context.SetOpacity(uint8_t(std::min<uint32_t>(GetBlendLevelByte(), 100) * 255 / 100));
            context.SetInk(GetInkValue());
        }
        if (GetBitmapEffects() != nullptr) {
            // If the effects layer can't begin, nothing is drawn, and EndLayer is not called for
            // it.
            if (!context.BeginLayerWithEffects(GetBitmapEffects(), m_rect)) return;
        } else {
            // A stroke gradient forces a layer everywhere, a fill gradient only when printing.
            const bool force = m_strokeGradient != nullptr
                || (context.GetType() == kQVContextTypePrinter && m_fillGradient != nullptr);
            context.BeginLayer(force ? kQVGLayerForced : kQVGLayerIfNeeded);
        }
    }
    QVRectangle rect = m_rect;
    if ((m_flags & kQVObjectFlagShowBorder) != 0)
        rect = QVUtilRectangleInset(rect, GetBorderWidthValue());
    // The points are computed only while the cache is empty. The shape is inset by half the line
    // width to leave room for the outer half of the stroke; a line size of 5 insets by 2.
    if (GetStyle() == kQVGraphicStyleRegular && m_computedPoints.empty()) {
        QVRectangle inner = m_lineSize != 0 ? QVUtilRectangleInset(rect, m_lineSize / 2) : rect;
        m_computedPoints = ComputeRegularPoints(inner);
        rect = inner;
    }
    if ((m_flags & kQVGraphicFlagFilled) != 0) DrawFill(context, rect);
    if (m_lineSize != 0) DrawOutline(context, rect);
    // Markers need the polygon style, points on both sides, and something visible to draw: a line
    // width or a fill.
    if ((m_flags & kQVGraphicFlagMarkerDrawn) != 0 && !m_points.empty() && !m_markerPoints.empty()
        && (m_markerLineSize != 0 || (m_flags & kQVGraphicFlagMarkerFilled) != 0)
        && GetStyle() == kQVGraphicStylePolygon)
        DrawMarkers(context);
    if ((m_flags & kQVGraphicFlagShowName) != 0) DrawLabel(context, rect);
    // Clears the width and dashes left by the outline or markers before the border is drawn.
    context.SetLineAttributes(0, 0, 1, 2);
    context.SetQuality(kQVDrawQualityNormal);
    if ((m_flags & kQVObjectFlagShowBorder) != 0) {
        if ((m_flags & kQVObjectFlagThreeD) != 0)
            QVObjectDrawThreeDBorder(context, *this, m_rect, 0, GetBorderWidthValue());
        else
            QVObjectDrawBorderRect(context, *this, m_rect, GetBorderWidthValue());
    }
    if (!isolated) context.EndLayer();
    context.SetQuality(kQVDrawQualityNormal);
}

void QVGraphic::DrawSelection(QVContext& context, const QVRectangle& dirty)
{
    QVControl::DrawSelection(context, dirty);
    // The handles come after the inherited selection, so they lie on top of it.
    if (m_editTool != nullptr) m_editTool->Draw(context);
}

bool QVGraphic::ShapeTouches(const QVRectangle& probe) const
{
    const QVRectangle area = QVUtilRectangleIntersect(probe, m_rect);
    if (area.IsEmpty()) return false;
    // Exact shape tests are only for point-like probes. A selected graphic, or a probe overlapping
    // it by more than 2 pixels in either direction, counts as touching on the rectangle alone.
    if ((m_stateFlags & kQVObjectStateSelected) != 0 || area.width > 2 || area.height > 2)
        return true;
    // An edit handle can be grabbed even where the shape itself would not be hit.
    if (m_editTool != nullptr && m_editTool->HitTestHandle(area.x, area.y) >= 0) return true;
    const int32_t x = area.x, y = area.y;
    const bool filled = (m_flags & kQVGraphicFlagFilled) != 0;
    switch (GetStyle()) {
    case kQVGraphicStylePolygon:
    case kQVGraphicStyleCurve:
        if (m_points.size() < 2) return true;
        if (filled && InsidePolygons(m_points, x, y)) return true;
        return NearPolyline(m_points, x, y, m_lineSize);
    case kQVGraphicStyleLine:
        return NearPolyline(m_points, x, y, m_lineSize);
    case kQVGraphicStyleOval: {
        // Very small ovals count as hit anywhere in their rectangle, as the ring test below would
        // leave too little to aim at.
        if (m_rect.width < 5 || m_rect.height < 5) return true;
        const double ey = m_rect.height / 2 + 1, ex = m_rect.width / 2 + 1;
        const double dy = y - (m_rect.y + ey), dx = x - (m_rect.x + ex);
        if ((dy / ey) * (dy / ey) + (dx / ex) * (dx / ex) > 1) return false;
        if (filled) return true;
        // An unfilled oval is hit only in the ring between two ellipses. With width 20 and line
        // size 1, the horizontal radii are 11 and 11 - 3 = 8. If the line is so thick that an
        // inner radius is not positive, there is no hole and any place inside counts.
        const double iy = ey - (m_lineSize + 2), ix = ex - (m_lineSize + 2);
        if (iy > 0 && ix > 0) return (dy / iy) * (dy / iy) + (dx / ix) * (dx / ix) > 1;
        return true;
    }
    case kQVGraphicStyleRegular: {
        const std::vector<QVPoint> outline
            = m_computedPoints.empty() ? ComputeRegularPoints(m_rect) : m_computedPoints;
        if (NearPolyline(outline, x, y, m_lineSize)) return true;
        return filled && InsidePolygons(outline, x, y);
    }
    case kQVGraphicStyleText:
        // Text style reports no touch for a point, so only selection, a handle or a larger probe
        // finds it.
        return false;
    default: {
        if (filled) return true;
        // An unfilled rectangle is hit only within the band taken up by its outline and, if shown,
        // its border.
        int32_t band = m_lineSize;
        if ((m_flags & kQVObjectFlagShowBorder) != 0) band += GetBorderWidthValue();
        const QVRectangle inner = QVUtilRectangleInset(m_rect, band);
        return !QVUtilRectangleContainsPoint(inner, x, y);
    }
    }
}

std::vector<QVPoint> QVGraphic::GetEffectivePoints() const
{
    const int16_t x = m_rect.x, y = m_rect.y;
    const int16_t right = int16_t(x + m_rect.width), bottom = int16_t(y + m_rect.height);
    switch (GetStyle()) {
    case kQVGraphicStyleRectangle:
    case kQVGraphicStyleRoundRect:
    case kQVGraphicStyleText:
        // The corners are not closed by repeating the first, and a round rectangle is given square
        // corners.
        return { { x, y }, { right, y }, { right, bottom }, { x, bottom } };
    case kQVGraphicStyleOval: {
        std::vector<QVPoint> points;
        const double cx = x + m_rect.width / 2.0, cy = y + m_rect.height / 2.0;
        const double rx = m_rect.width / 2.0, ry = m_rect.height / 2.0;
        // One point per degree, both ends included, so a full oval has 361 points and the last
        // repeats the angle of the first.
        for (uint32_t degree = 0; degree <= m_arcAngle; degree += 1) {
            const double angle = (m_startAngle + degree) * 3.141592653589793 / 180;
            // Sine is subtracted because y grows downwards; angles thus run anticlockwise from the
            // right.
            points.push_back(
                { int16_t(cx + std::cos(angle) * rx), int16_t(cy - std::sin(angle) * ry) });
        }
        // A filled partial arc also gets the centre, which makes it a pie slice.
        if ((m_flags & kQVGraphicFlagFilled) != 0 && m_arcAngle != 360)
            points.push_back({ int16_t(cx), int16_t(cy) });
        return points;
    }
    case kQVGraphicStyleRegular:
        return m_computedPoints.empty() ? ComputeRegularPoints(m_rect) : m_computedPoints;
    default:
        return m_points;
    }
}
