// The paint tools: what the image editor does with the mouse. Brush,
// eraser and spray stamp a shape through a mask that keeps every stamp of
// the gesture; the bucket fills the area of exactly the seed's value; the
// pencil draws thin strokes; line, rectangle, rounded rectangle, oval and
// regular polygon draw rubber-band shapes over a snapshot; polygon and
// curve collect points; select makes, moves and copies the selection.
// Points arrive in card coordinates; the picture's are those less the
// control's origin. A gesture started with the right button erases.

#include "QVImageEditor.h"

#include "QVImage.h"
#include "QVPattern.h"

#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVNumberForms.h"
#include "QVScreen.h"

#include "QVGraphicsLayer.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Capacity of the point table when there is no screen to ask.
constexpr uint32_t kDefaultMaxPoints = 3500;

// Takes the pointer by reference and nulls it, so a second call does nothing.
void Destroy(QVImageBitmap*& x_bitmap)
{
    if (x_bitmap != nullptr) QVImageBitmapDestroy(x_bitmap);
    x_bitmap = nullptr;
}

QVTool Tool()
{
    return QVCurrentTool();
}

bool ShiftDown()
{
    return (g_modifierState & kQVModifierShift) != 0;
}

bool ControlDown()
{
    return (g_modifierState & kQVModifierControl) != 0;
}

bool AltDown()
{
    return (g_modifierState & kQVModifierOption) != 0;
}

// Snaps a coordinate to the paint grid while it is on.
int16_t Snap(int16_t value)
{
    // Rounds to the nearest multiple: with size 8, 11 becomes 15 / 8 × 8 = 8 and 13 becomes 17 / 8
    // × 8 = 16. A size below 2 leaves the value alone, which also keeps zero out of the division.
    const int32_t size = int32_t(g_properties.grid_size);
    if (!g_properties.grid || size < 2) return value;
    return int16_t(((int32_t(value) + size / 2) / size) * size);
}

QVPoint Snapped(QVPoint point)
{
    return { Snap(point.x), Snap(point.y) };
}

// Takes 64 bits so that sums and mirrored coordinates are worked out in full before they are cut
// to a point's 16-bit range.
int16_t Clamp16(int64_t value)
{
    return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// The rectangle grown by n on every side.
QVRectangle Grown(const QVRectangle& rect, int32_t n)
{
    return QVUtilRectangleInset(rect, -n);
}

// The stroke's reach beyond its path.
int32_t StrokeReach()
{
    // Half the width plus a pixel for rounding: a line size of 5 reaches 3.
    return int32_t(g_properties.line_size / 2 + 1);
}

// Colour components run from 0 to 65535 and the graphics layer wants 0 to 1.
float Component(uint16_t value)
{
    return float(value) / 65535.0f;
}

// A context over the picture's premultiplied pixels.
QVGContext* PictureContext(QVImageBitmap* picture)
{
    // The context draws straight into the bitmap's memory, so results are in the picture as soon
    // as it is drawn on. The caller releases it; null means there was no picture or no context.
    QVGContext* context = nullptr;
    if (picture == nullptr
        || !QVGContextCreateWithPixels(
            picture->width, picture->height, picture->stride, picture->pixels, kQVGHasAlpha, context))
        return nullptr;
    return context;
}

// The pattern that paints fills (and strokes with Alt) or strokes; null
// when a colour paints.
QVPattern* PaintPattern(bool fill)
{
    const QVImagePaintState& paint = QVImagePaintStateGet();
    // The condition reads as (fill or Alt), so Alt makes a stroke use the brush's pattern.
    // SetPaint picks its colour by the same test.
    return fill || AltDown() ? paint.brush_pattern : paint.pen_pattern;
}

// Sets the pattern as the context's fill or stroke paint at the context's
// device transform; false when its image cannot be had.
bool SetPatternPaint(QVGContext* context, QVPattern* pattern, bool fill)
{
    QVGImage* image = nullptr;
    QVGAffineTransform transform;
    // The transform that comes back with the image is the one to set with it; on failure nothing
    // is locked and there is nothing to unlock.
    if (!QVPatternLockImage(pattern, QVGContextGetDeviceTransform(context), image, transform))
        return false;
    uint32_t filter = kQVGImageFilterNone;
    QVPatternGetFilter(pattern, filter);
    if (fill)
        QVGContextSetFillPattern(context, image, transform, QVGImageFilter(filter));
    else
        QVGContextSetStrokePattern(context, image, transform, QVGImageFilter(filter));
    // Each successful lock is matched here, after the context has been given the image.
    QVPatternUnlockImage(pattern, image);
    return true;
}

// The paint of fills and strokes: clear while erasing, else the brush
// pattern or colour (fills, and strokes with Alt) or the pen's.
void SetPaint(QVGContext* context, bool fill)
{
    const QVImagePaintState& paint = QVImagePaintStateGet();
    if (paint.erasing) {
        // The clear blend empties the pixels that the shape covers, so the colour set with it does
        // not matter.
        QVGContextSetBlendMode(context, kQVGBlendModeClear);
        if (fill)
            QVGContextSetFillRGBA(context, 0, 0, 0, 0);
        else
            QVGContextSetStrokeRGBA(context, 0, 0, 0, 0);
        return;
    }
    QVPattern* pattern = PaintPattern(fill);
    // A pattern whose image cannot be had falls through to the plain colour, so the shape is still
    // painted.
    if (pattern != nullptr && SetPatternPaint(context, pattern, fill)) return;
    const QVColor& color = fill || AltDown() ? g_properties.brush_color : g_properties.pen_color;
    const float r = Component(color.red), g = Component(color.green), b = Component(color.blue);
    if (fill)
        QVGContextSetFillRGBA(context, r, g, b, 1);
    else
        QVGContextSetStrokeRGBA(context, r, g, b, 1);
}

// The paint tools' stroke settings: the "dashes" lengths from phase 0, the
// ends, and the line size (1 for 0).
void SetStrokeStyle(QVGContext* context)
{
    QVValueRef dashes = g_properties.dashes;
    if (dashes != nullptr && QVValueGetTypeCode(dashes) == kQVValueTypeCodeData) {
        const uint32_t count = QVDataGetLength(QVDataRef(dashes));
        const uint8_t* bytes = QVDataGetBytePtr(QVDataRef(dashes));
        if (count != 0) {
            // Each byte of the data is one length from 0 to 255, widened to the floats the call
            // takes.
            std::vector<float> lengths(bytes, bytes + count);
            QVGContextSetStrokeDashes(context, 0, lengths.data(), count);
        }
    }
    if (g_properties.round_ends) {
        QVGContextSetStrokeCapStyle(context, kQVGCapStyleRound);
    } else {
        QVGContextSetStrokeCapStyle(context, kQVGCapStyleSquare);
        QVGContextSetStrokeJoinStyle(context, kQVGJoinStyleMiter);
        QVGContextSetStrokeMiterLimit(context, 1);
    }
    // Box and regular polygon skip their outline when the size is 0, so the width of 1 serves
    // lines, polygons and curves.
    QVGContextSetStrokeWidth(
        context, g_properties.line_size == 0 ? 1.0f : float(g_properties.line_size));
}

// A pixel's centre, where the paths of lines and outlines run.
QVGPoint Centre(int32_t x, int32_t y)
{
    // A line one pixel wide through x = 3.5 covers pixel column 3 exactly; through 3.0 it would
    // straddle two columns.
    return { float(x) + 0.5f, float(y) + 0.5f };
}

// The shape tools' outline of a box: the edge pixels' centres for a stroke,
// the whole box for a fill.
QVGRectangle BoxPath(const QVRectangle& box, bool stroke)
{
    // A box at 10 that is 5 wide is stroked from 10.5 to 14.5, the centres of its first and last
    // pixels. The max keeps an empty box from getting a negative size.
    const float inset = stroke ? 0.5f : 0.0f;
    return { float(box.x) + inset, float(box.y) + inset,
        std::max(float(box.width) - 2 * inset, 0.0f), std::max(float(box.height) - 2 * inset, 0.0f) };
}

double SnappedAngle(double angle)
{
    // Adding half a step before the floor gives the nearest slice: with 16 slices the step is 22.5
    // degrees and 30 degrees becomes 22.5. At least two slices are assumed, so zero cannot reach
    // the division.
    const double step = 2 * std::numbers::pi / double(std::max<uint32_t>(g_properties.slices, 2));
    return std::floor((angle + step / 2) / step) * step;
}

// Shift makes the box between the press point and the mouse square.
QVPoint Squared(QVPoint press, QVPoint mouse)
{
    // The longer side is cut to the shorter one and keeps its direction: a press at (10, 10) with
    // the mouse at (50, 30) gives (30, 30), and with the mouse at (-30, 30) gives (-10, 30).
    const int32_t dx = mouse.x - press.x, dy = mouse.y - press.y;
    if (std::abs(dy) < std::abs(dx))
        mouse.x = Clamp16(press.x + (dx < 0 ? -std::abs(dy) : std::abs(dy)));
    else
        mouse.y = Clamp16(press.y + (dy < 0 ? -std::abs(dx) : std::abs(dx)));
    return mouse;
}

} // namespace

// ---- the mouse -----------------------------------------------------------------

bool QVImageEditor::MouseMove(int32_t x, int32_t y)
{
    // m_pointer keeps the raw position while m_mouse may be snapped or constrained later; the
    // shape tools start again from m_pointer at each drawing.
    m_pointer = { Clamp16(x), Clamp16(y) };
    m_mouse = m_pointer;
    // Dragging a selection sets its own flag and not the gesture flag, so both are tested.
    if ((m_state & (kQVImageEditorGesture | kQVImageEditorDragging)) != 0) {
        ContinueGesture();
        return true;
    }
    if (!HasSelection()) return false;
    // Once another tool is chosen, the first move over the image puts the selection down.
    if (Tool() != QVTool::Select) {
        CommitSelection();
        return false;
    }
    return true;
}

// Button 1 paints and button 3 erases; other buttons are refused. The answer tells the caller
// whether the press was taken.
bool QVImageEditor::MouseDown(uint32_t button)
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    const bool in_gesture = (m_state & kQVImageEditorGesture) != 0;
    if (button == 3) {
        // Left alone during a gesture, so that the test below can still tell which button began
        // it.
        if (!in_gesture) paint.erasing = true;
    } else if (button != 1) {
        return false;
    }
    if (in_gesture) {
        // Only a polygon spans several presses: a press on its first point,
        // or with the other button, closes it; any other adds a vertex.
        const bool other_button = (button == 1 && paint.erasing) || (button == 3 && !paint.erasing);
        const bool on_first = paint.points != nullptr && paint.point_count > 0
            && paint.points[0] == m_mouse;
        // A press on the first point repeats that point in the table, which joins the outline up;
        // the other button ends the polygon where it stands.
        if (on_first || other_button) {
            if (on_first) AppendPoint(paint.points[0].x, paint.points[0].y);
            EndGesture();
            paint.erasing = false;
        } else if (AppendPoint(m_mouse.x, m_mouse.y)) {
            // The edge just drawn becomes part of the snapshot, so the next rubber band no longer
            // wipes it, and the new vertex becomes its anchor. When the table is full the press is
            // swallowed and the band stays at the old vertex.
            Destroy(m_snapshot);
            if (!QVImageBitmapCopy(m_picture, m_snapshot)) m_snapshot = nullptr;
            m_previous = m_mouse;
        }
        return true;
    }
    BeginGesture();
    return true;
}

bool QVImageEditor::MouseUp()
{
    const QVTool tool = Tool();
    if (tool == QVTool::Browse || tool == QVTool::Help || tool == QVTool::Image
        || tool == QVTool::Pointer)
        return false;
    // Releasing the button does not end a polygon; it goes on to the next press.
    if (tool == QVTool::Polygon) return true;
    if ((m_state & (kQVImageEditorGesture | kQVImageEditorDragging)) != 0) EndGesture();
    QVImagePaintStateGet().erasing = false;
    return true;
}

// Claims a double click during a polygon without adding a vertex. It changes nothing, which lets
// MouseDoubleUp use it as its test before ending the gesture.
bool QVImageEditor::MouseDoubleDown(uint32_t button)
{
    const bool erasing = QVImagePaintStateGet().erasing;
    return (m_state & kQVImageEditorGesture) != 0 && (button == 1 || (button == 3 && erasing))
        && Tool() == QVTool::Polygon;
}

bool QVImageEditor::MouseDoubleUp(uint32_t button)
{
    if (!MouseDoubleDown(button)) return false;
    EndGesture();
    QVImagePaintStateGet().erasing = false;
    return true;
}

// Ends whatever is in progress, as a release would. EndGesture chooses its work by the current
// tool, so this has to come before a change of tool.
void QVImageEditor::FinishGesture()
{
    if ((m_state & (kQVImageEditorGesture | kQVImageEditorDragging)) == 0) return;
    EndGesture();
    QVImagePaintStateGet().erasing = false;
}

// ---- gestures ------------------------------------------------------------------

bool QVImageEditor::AppendPoint(int32_t x, int32_t y)
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    // One entry stays free: a table of 3500 takes 3499 points. A missing table counts as full, so
    // callers need no separate test.
    if (paint.points == nullptr || paint.point_count + 1 >= paint.point_capacity) return false;
    paint.points[paint.point_count++] = { Clamp16(x), Clamp16(y) };
    return true;
}

// One byte of coverage per picture pixel, rows packed without padding, zero meaning untouched. An
// earlier mask is freed first; on failure the mask stays null, and StampStroke then does nothing.
bool QVImageEditor::AllocateMask()
{
    FreeMask();
    if (m_picture == nullptr) return false;
    void* block = nullptr;
    if (!QVMemoryNewArray(size_t(m_picture->width) * m_picture->height, 1, &block)) return false;
    m_mask = static_cast<uint8_t*>(block);
    std::memset(m_mask, 0, size_t(m_picture->width) * m_picture->height);
    return true;
}

void QVImageEditor::FreeMask()
{
    if (m_mask != nullptr) QVMemoryDeleteArray(m_mask);
    m_mask = nullptr;
}

// Starts the current tool's work at the press point. Tools that follow the mouse set the gesture
// flag, while the bucket finishes its work right here. The redraw areas are in card coordinates.
void QVImageEditor::BeginGesture()
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    paint.painted_image.SetObject(m_owner);
    m_previous = m_mouse;
    const QVTool tool = Tool();
    QVObject* other = paint.selected_image.GetObject();
    // One image holds the selection at a time, so one in another image is put down first.
    if (tool == QVTool::Select && other != nullptr && other != m_owner)
        static_cast<QVImage*>(other)->CommitSelection();
    // Called before the tools below touch any pixel.
    BeginChange();
    QVRectangle redraw { 0, 0, 0, 0 };
    switch (tool) {
    case QVTool::Brush:
    case QVTool::Eraser:
    case QVTool::Spray:
        AllocateMask();
        redraw = StampStroke(uint32_t(tool));
        m_state |= kQVImageEditorGesture;
        break;
    case QVTool::Bucket:
        // The press may lie off the image, where there is no seed to fill from.
        if (QVUtilRectangleContainsPoint(m_owner->GetRect(), m_mouse.x, m_mouse.y)) FloodFill();
        redraw = m_owner->GetRect();
        break;
    case QVTool::Pencil:
        m_state |= kQVImageEditorGesture;
        redraw = DrawPencil();
        break;
    case QVTool::Line:
        BeginShape();
        redraw = DrawLine(true);
        break;
    case QVTool::Polygon:
    case QVTool::Curve: {
        // A polygon needs the snapshot for its rubber band; a curve draws straight into the
        // picture and does without.
        if (tool == QVTool::Polygon) {
            BeginShape();
            redraw = DrawLine(true);
        }
        // Points left from an earlier gesture are dropped before a new table is made.
        if (paint.points != nullptr) QVMemoryDeleteArray(paint.points);
        paint.points = nullptr;
        paint.point_count = 0;
        QVScreen* screen = QVScreenGet();
        const uint32_t capacity = screen != nullptr ? screen->GetMaxPoints() : kDefaultMaxPoints;
        void* block = nullptr;
        if (capacity > 1 && QVMemoryNewArray(capacity, sizeof(QVPoint), &block)) {
            paint.points = static_cast<QVPoint*>(block);
            paint.point_capacity = capacity;
            // For a polygon BeginShape has already snapped this point to the grid; a curve starts
            // at the raw position.
            AppendPoint(m_mouse.x, m_mouse.y);
        }
        // Set even when no table could be made; the code that uses the points tests for null.
        m_state |= kQVImageEditorGesture;
        break;
    }
    case QVTool::Rectangle:
    case QVTool::RoundedRectangle:
    case QVTool::Oval:
        BeginShape();
        redraw = DrawBox(uint32_t(tool));
        break;
    case QVTool::RegularPolygon:
        BeginShape();
        redraw = DrawRegularPolygon();
        break;
    case QVTool::Select:
        SelectPress();
        break;
    default:
        break;
    }
    if (!redraw.IsEmpty()) m_owner->InvalidateRect(redraw);
}

void QVImageEditor::ContinueGesture()
{
    QVRectangle redraw { 0, 0, 0, 0 };
    switch (Tool()) {
    case QVTool::Brush:
    case QVTool::Eraser:
    case QVTool::Spray:
        redraw = StampStroke(uint32_t(Tool()));
        // The next piece starts where this one ended, so the stroke has no gaps however far the
        // mouse jumps between moves.
        m_previous = m_mouse;
        break;
    case QVTool::Pencil:
        redraw = DrawPencil();
        m_previous = m_mouse;
        break;
    case QVTool::Curve: {
        QVImagePaintState& paint = QVImagePaintStateGet();
        // Each move adds a point for the final curve; when the table is full the move draws
        // nothing.
        if (paint.points == nullptr || !AppendPoint(m_mouse.x, m_mouse.y)) break;
        // After a successful append there are at least two points, as BeginGesture stored the
        // first, so count - 2 is the one before the mouse.
        const QVPoint from = paint.points[paint.point_count - 2];
        const QVRectangle& origin = m_owner->GetRect();
        QVGPath* path = nullptr;
        if (QVGPathCreateMutable(path)) {
            QVGPathMoveTo(path, Centre(m_mouse.x - origin.x, m_mouse.y - origin.y));
            QVGPathLineTo(path, Centre(from.x - origin.x, from.y - origin.y));
            StrokePath(path);
            QVGPathRelease(path);
        }
        // The stroke is wider than the line between the points, so the redraw area has to include
        // its reach.
        redraw = Grown(QVUtilRectangleFromPoints(from.x, from.y, m_mouse.x, m_mouse.y), StrokeReach());
        break;
    }
    case QVTool::Line:
        redraw = DrawLine(true);
        break;
    case QVTool::Polygon:
        // A polygon's edge starts at its last vertex, so the centred option must not mirror it.
        redraw = DrawLine(false);
        break;
    case QVTool::Rectangle:
    case QVTool::RoundedRectangle:
    case QVTool::Oval:
        redraw = DrawBox(uint32_t(Tool()));
        break;
    case QVTool::RegularPolygon:
        redraw = DrawRegularPolygon();
        break;
    case QVTool::Select:
        redraw = SelectMove();
        break;
    default:
        break;
    }
    if (!redraw.IsEmpty()) m_owner->InvalidateRect(redraw);
}

// Clears the gesture flag, then finishes by the current tool. The right button's erasing mode is
// still on here, because the callers reset it afterwards and the final drawing needs it.
void QVImageEditor::EndGesture()
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    m_state &= ~kQVImageEditorGesture;
    const QVTool tool = Tool();
    switch (tool) {
    case QVTool::Brush:
    case QVTool::Eraser:
    case QVTool::Spray:
        FreeMask();
        break;
    case QVTool::Line:
    case QVTool::Rectangle:
    case QVTool::RoundedRectangle:
    case QVTool::Oval:
    case QVTool::RegularPolygon: {
        QVRectangle redraw { 0, 0, 0, 0 };
        if (tool == QVTool::Line) {
            // When erasing, the line from the last move already stands in the picture.
            if (!paint.erasing) redraw = DrawLine(true);
        } else if (tool == QVTool::RegularPolygon) {
            redraw = DrawRegularPolygon();
        } else {
            // Drawn once more over the restored snapshot, so the shape left behind follows the
            // properties and keys as they are at the release.
            redraw = DrawBox(uint32_t(tool));
        }
        // A scripted drag keeps its snapshot beyond the gesture, and BeginShape in turn does not
        // replace it.
        if (!paint.scripted_drag) Destroy(m_snapshot);
        if (!redraw.IsEmpty()) m_owner->InvalidateRect(redraw);
        break;
    }
    case QVTool::Polygon:
        if (!paint.scripted_drag) Destroy(m_snapshot);
        FinishPoints();
        break;
    case QVTool::Curve:
        FinishPoints();
        break;
    case QVTool::Select:
        SelectRelease();
        break;
    default:
        break;
    }
    // The drawing may have changed whether the picture has clear pixels, so the bitmap's record of
    // that is brought up to date.
    if (m_picture != nullptr) QVImageBitmapCheckTransparency(m_picture);
}

// The polyline through the points (the first included), filled when asked
// and there are more than two, then stroked; the points go.
void QVImageEditor::FinishPoints()
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    if (paint.points != nullptr && paint.point_count > 0) {
        const QVRectangle& origin = m_owner->GetRect();
        // Moves the points to picture coordinates in place, which is fine because the table is
        // freed below.
        QVUtilPointsOffset(paint.points, paint.point_count, -origin.x, -origin.y);
        QVGPath* path = nullptr;
        if (QVGPathCreateMutable(path)) {
            QVGPathMoveTo(path, Centre(paint.points[0].x, paint.points[0].y));
            // Begins at 0 again and not at 1, so a single point still yields a segment.
            for (uint32_t index = 0; index < paint.point_count; index++)
                QVGPathLineTo(path, Centre(paint.points[index].x, paint.points[index].y));
            // The subpath is closed just for a fill; an unfilled line stays open unless its last
            // point was put on the first. The stroke comes after the fill and so lies on top of
            // it.
            if (g_properties.filled && paint.point_count > 2) {
                QVGPathCloseSubpath(path);
                FillPath(path);
            }
            StrokePath(path);
            QVGPathRelease(path);
        }
    }
    if (paint.points != nullptr) QVMemoryDeleteArray(paint.points);
    paint.points = nullptr;
    paint.point_count = 0;
    paint.point_capacity = 0;
    RedrawAll();
}

// ---- fills and strokes ---------------------------------------------------------

void QVImageEditor::FillPath(QVGPath* path)
{
    // The path is in picture coordinates. A context of its own for each call keeps the clear blend
    // or a pattern from carrying over into the next drawing.
    QVGContext* context = PictureContext(m_picture);
    if (context == nullptr) return;
    SetPaint(context, true);
    QVGContextBeginPath(context);
    QVGContextAddPath(context, path);
    QVGContextFill(context);
    QVGContextRelease(context);
    SetChanged();
}

void QVImageEditor::StrokePath(QVGPath* path)
{
    QVGContext* context = PictureContext(m_picture);
    if (context == nullptr) return;
    SetPaint(context, false);
    // Dashes, ends and width belong to strokes alone, which is why FillPath has no such step.
    SetStrokeStyle(context);
    QVGContextBeginPath(context);
    QVGContextAddPath(context, path);
    QVGContextStroke(context);
    QVGContextRelease(context);
    SetChanged();
}

// ---- the pencil ----------------------------------------------------------------

QVRectangle QVImageEditor::DrawPencil()
{
    const QVRectangle& origin = m_owner->GetRect();
    const int32_t x1 = m_previous.x - origin.x, y1 = m_previous.y - origin.y;
    const int32_t x2 = m_mouse.x - origin.x, y2 = m_mouse.y - origin.y;
    QVGContext* context = PictureContext(m_picture);
    if (context == nullptr) return { 0, 0, 0, 0 };
    const QVImagePaintState& paint = QVImagePaintStateGet();
    // The pencil takes the pen's colour and a width of 1 directly, leaving aside patterns, dashes
    // and the line size that StrokePath would apply.
    const QVColor& color = g_properties.pen_color;
    if (paint.erasing) QVGContextSetBlendMode(context, kQVGBlendModeClear);
    // One pixel wide and crisp; a press without a move sets one pixel.
    QVGContextSetShouldAntialias(context, false);
    // A line without length gets a 1 × 1 rectangle instead, so that a click leaves a dot.
    if (x1 == x2 && y1 == y2) {
        QVGContextSetFillRGBA(
            context, Component(color.red), Component(color.green), Component(color.blue), 1);
        QVGContextBeginPath(context);
        QVGContextAddRectangle(context, { float(x1), float(y1), 1, 1 });
        QVGContextFill(context);
    } else {
        QVGContextSetStrokeRGBA(
            context, Component(color.red), Component(color.green), Component(color.blue), 1);
        QVGContextSetStrokeCapStyle(context, kQVGCapStyleSquare);
        QVGContextSetStrokeWidth(context, 1);
        QVGContextBeginPath(context);
        QVGContextMoveTo(context, Centre(x1, y1));
        QVGContextLineTo(context, Centre(x2, y2));
        QVGContextStroke(context);
    }
    QVGContextRelease(context);
    SetChanged();
    return QVUtilRectangleFromPoints(m_previous.x, m_previous.y, m_mouse.x, m_mouse.y);
}

// ---- brush, eraser and spray ---------------------------------------------------

QVRectangle QVImageEditor::StampStroke(uint32_t tool)
{
    QVGImage* shape = nullptr;
    int32_t hot_x = 1, hot_y = 1;
    QVGRaster raster;
    // A failed mask allocation in BeginGesture ends up here and the stroke paints nothing.
    if (m_mask == nullptr || m_picture == nullptr
        || !QVImageBrushShapeFor(tool, shape, hot_x, hot_y))
        return { 0, 0, 0, 0 };
    if (shape == nullptr || !QVGImageGetRaster(shape, raster)) {
        QVGImageRelease(shape);
        return { 0, 0, 0, 0 };
    }
    const int32_t width = int32_t(m_picture->width), height = int32_t(m_picture->height);
    // One stamp: the shape's coverage over the mask, its hot spot on the
    // point.
    auto stamp = [&](int32_t x, int32_t y) {
        // The hot spot counts from 1: with hot_x = 4 and the point at 20 the shape starts at 17,
        // and its fourth column lands on 20.
        const int32_t left = x + 1 - hot_x, top = y + 1 - hot_y;
        for (uint32_t row = 0; row < raster.height; row++) {
            const int32_t my = top + int32_t(row);
            // Rows and columns outside the picture are skipped, since the mask has no bytes for
            // them.
            if (my < 0 || my >= height) continue;
            const auto* pixels = reinterpret_cast<const uint8_t*>(raster.pixels) + size_t(row) * raster.stride;
            for (uint32_t column = 0; column < raster.width; column++) {
                const int32_t mx = left + int32_t(column);
                if (mx < 0 || mx >= width) continue;
                // An alpha raster has one byte of coverage per pixel; other formats are 32-bit
                // with the alpha in the top byte.
                const uint32_t alpha = raster.format == kQVGRasterFormatAlpha
                    ? pixels[column]
                    : (reinterpret_cast<const uint32_t*>(pixels)[column] >> 24);
                if (raster.format == kQVGRasterFormatNoAlpha && alpha == 0) continue;
                uint8_t& covered = m_mask[size_t(my) * size_t(width) + size_t(mx)];
                // Stamps build up like layers and cannot pass 255: 128 over 128 gives 128 + 128 ×
                // 127 / 255 = 191.
                covered = uint8_t(alpha + covered * (255 - alpha) / 255);
            }
        }
    };
    const QVRectangle& origin = m_owner->GetRect();
    const int32_t x2 = m_mouse.x - origin.x, y2 = m_mouse.y - origin.y;
    QVRectangle area;
    if (tool == uint32_t(QVTool::Spray)) {
        // Spray stamps once per event, without joining the points, so a fast move leaves separate
        // blots.
        stamp(x2, y2);
        area = { Clamp16(x2), Clamp16(y2), 1, 1 };
    } else {
        int32_t x = m_previous.x - origin.x, y = m_previous.y - origin.y;
        area = QVUtilRectangleFromPoints(x, y, x2, y2);
        const int32_t dx = std::abs(x2 - x), dy = std::abs(y2 - y);
        const int32_t sx = x2 < x ? -1 : 1, sy = y2 < y ? -1 : 1;
        const bool steep = dy > dx;
        const int32_t longer = steep ? dy : dx, shorter = steep ? dx : dy;
        // Steps one pixel at a time along the longer direction and moves sideways when the error
        // turns positive. From (0, 0) to (5, 2) the stamps fall on (0, 0), (1, 0), (2, 1), (3, 1),
        // (4, 2) and (5, 2), both ends included.
        int32_t error = 2 * shorter - longer;
        for (int32_t step = 0; step <= longer; step++) {
            stamp(x, y);
            if (error > 0) {
                if (steep)
                    x += sx;
                else
                    y += sy;
                error -= 2 * longer;
            }
            error += 2 * shorter;
            if (steep)
                y += sy;
            else
                x += sx;
        }
    }
    // The eraser clears with any button; the other tools clear while the right button's erasing
    // mode is on.
    ApplyMask(tool == uint32_t(QVTool::Eraser) || QVImagePaintStateGet().erasing);
    // Every stamp lies within the shape's size of the line's box.
    area = QVUtilRectangleOffset(area, 1 - hot_x, 1 - hot_y);
    // The shape's size is added because a stamp reaches that far beyond its point, capped to what
    // the 16-bit fields hold.
    area.width = uint16_t(std::min<int32_t>(area.width + raster.width, UINT16_MAX));
    area.height = uint16_t(std::min<int32_t>(area.height + raster.height, UINT16_MAX));
    area = QVUtilRectangleClip(area, 0, 0, width, height);
    QVGImageRelease(shape);
    return QVUtilRectangleOffset(area, origin.x, origin.y);
}

// value × factor / 255, rounded (the product at most 255 × 255 × 2).
uint32_t Scaled(uint32_t value, uint32_t factor)
{
    // Divides by 255 with shifts: 128 × 255 = 32640 becomes 32768, plus 128 is 32896, and shifted
    // down gives 128. The mask leaves nine bits, as a sum of two products can come out above 255.
    const uint32_t t = value * factor + 0x80;
    return ((t + (t >> 8)) >> 8) & 0x1FF;
}

// The brush pattern over a picture's whole area (premultiplied); null
// when there is no pattern or it cannot be drawn.
QVImageBitmap* PatternLayer(const QVImageBitmap* picture)
{
    QVPattern* pattern = QVImagePaintStateGet().brush_pattern;
    QVImageBitmap* layer = nullptr;
    if (pattern == nullptr || !QVImageBitmapCreate(picture->width, picture->height, layer))
        return nullptr;
    // Emptied first, so that where the pattern is clear the layer is clear too.
    QVImageBitmapClear(layer);
    QVGContext* context = PictureContext(layer);
    const bool painted = context != nullptr && SetPatternPaint(context, pattern, true);
    if (painted) {
        QVGContextBeginPath(context);
        QVGContextAddRectangle(
            context, QVGRectangle { 0, 0, float(picture->width), float(picture->height) });
        QVGContextFill(context);
    }
    if (context != nullptr) QVGContextRelease(context);
    // Destroy nulls the pointer, so the caller gets null and paints with the plain colour. A layer
    // that is returned belongs to the caller.
    if (!painted) Destroy(layer);
    return layer;
}

// The mask over the whole picture: clearing where it covers, or painting
// the brush pattern or colour through it. The mask holds the gesture's
// every stamp.
void QVImageEditor::ApplyMask(bool clear)
{
    if (m_mask == nullptr || m_picture == nullptr) return;
    const QVColor& color = g_properties.brush_color;
    // An opaque pixel from the high byte of each component: red 0xFFFF, green 0x8000 and blue 0
    // give 0xFFFF8000.
    const uint32_t colour = 0xFF000000u | (uint32_t(color.red >> 8) << 16)
        | (uint32_t(color.green >> 8) << 8) | uint32_t(color.blue >> 8);
    QVImageBitmap* layer = clear ? nullptr : PatternLayer(m_picture);
    for (uint32_t y = 0; y < m_picture->height; y++) {
        uint32_t* row = QVImageBitmapRow(m_picture, y);
        const uint32_t* pattern_row = layer != nullptr ? QVImageBitmapRow(layer, y) : nullptr;
        const uint8_t* coverage = m_mask + size_t(y) * m_picture->width;
        for (uint32_t x = 0; x < m_picture->width; x++) {
            const uint32_t m = coverage[x];
            // Pixels without coverage are skipped, so they keep their exact value.
            if (m == 0) continue;
            // Source over with the paint scaled by the coverage: for an
            // opaque paint the mix of the two by the coverage; clearing
            // keeps 255 - m of what is there.
            const uint32_t paint = clear ? 0 : pattern_row != nullptr ? pattern_row[x] : colour;
            uint32_t blended = 0;
            if (clear || (paint >> 24) == 255) {
                // At coverage 128 a channel of 255 under a paint of 0 keeps 255 × 127 / 255 = 127.
                // Alpha goes through the same sum as the colours, which is right for premultiplied
                // pixels.
                const uint32_t keep = 255 - m;
                for (uint32_t shift = 0; shift < 32; shift += 8) {
                    const uint32_t t
                        = ((row[x] >> shift) & 0xFF) * keep + ((paint >> shift) & 0xFF) * m;
                    blended |= Scaled(t, 1) << shift;
                }
            } else {
                // A paint that is itself partly clear hides less: alpha 128 at full coverage
                // leaves 127 parts of what is there.
                const uint32_t keep = 255 - Scaled(paint >> 24, m);
                for (uint32_t shift = 0; shift < 32; shift += 8) {
                    const uint32_t t = ((paint >> shift) & 0xFF) * m + ((row[x] >> shift) & 0xFF) * keep;
                    // The capped value cannot spill into the next channel's bits when the sum
                    // comes out above 255.
                    blended |= std::min<uint32_t>(Scaled(t, 1), 255) << shift;
                }
            }
            row[x] = blended;
        }
    }
    if (layer != nullptr) QVImageBitmapDestroy(layer);
    QVImageBitmapCheckTransparency(m_picture);
    SetChanged();
}

// ---- the bucket ----------------------------------------------------------------

QVRectangle QVImageEditor::FloodFill()
{
    if (m_picture == nullptr) return { 0, 0, 0, 0 };
    QVObject* stack = m_owner->GetStackObject();
    QVUtilBusyCursorSet(stack, false);
    const QVRectangle& origin = m_owner->GetRect();
    const int32_t width = int32_t(m_picture->width), height = int32_t(m_picture->height);
    const int32_t seed_x = m_mouse.x - origin.x, seed_y = m_mouse.y - origin.y;
    // A seed outside the picture or a failed mask changes nothing, but the busy cursor set above
    // still has to be cleared.
    if (seed_x < 0 || seed_y < 0 || seed_x >= width || seed_y >= height || !AllocateMask()) {
        QVUtilBusyCursorClear(stack, false);
        return { 0, 0, 0, 0 };
    }
    const uint32_t seed = QVImageBitmapRow(m_picture, uint32_t(seed_y))[seed_x];
    // The mask doubles as the list of pixels already taken. The picture stays untouched until
    // ApplyMask, so comparing with the seed's value holds throughout the search.
    auto matches = [&](int32_t x, int32_t y) {
        return m_mask[size_t(y) * size_t(width) + size_t(x)] == 0
            && QVImageBitmapRow(m_picture, uint32_t(y))[x] == seed;
    };
    // Runs waiting to be filled: a point of the area on a row; the table
    // grows as it must, so no part of the area is left out.
    struct Pending {
        int32_t x;
        int32_t y;
    };
    std::vector<Pending> pending;
    pending.push_back({ seed_x, seed_y });
    while (!pending.empty()) {
        const Pending run = pending.back();
        pending.pop_back();
        // The point may have been filled by another run after it was put on the list.
        if (!matches(run.x, run.y)) continue;
        int32_t left = run.x, right = run.x;
        while (left > 0 && matches(left - 1, run.y)) left--;
        while (right + 1 < width && matches(right + 1, run.y)) right++;
        // The run is marked before its neighbours are looked at, so it is not found again from the
        // rows next to it.
        std::memset(m_mask + size_t(run.y) * size_t(width) + size_t(left), 255,
            size_t(right - left + 1));
        // Looks straight up and down from the run and not past its ends, so areas that touch just
        // at a corner are not joined.
        for (int32_t row : { run.y - 1, run.y + 1 }) {
            if (row < 0 || row >= height) continue;
            bool in_run = false;
            for (int32_t x = left; x <= right; x++) {
                const bool open = matches(x, row);
                // One entry per open stretch is enough, as a run widens itself both ways: with
                // columns 3, 4 and 7 open, 3 and 7 are listed.
                if (open && !in_run) pending.push_back({ x, row });
                in_run = open;
            }
        }
    }
    // All marked pixels have full coverage, so the paint goes on without soft edges.
    ApplyMask(QVImagePaintStateGet().erasing);
    // The bucket sets no gesture flag, so it frees its mask itself instead of leaving that to
    // EndGesture.
    FreeMask();
    QVUtilBusyCursorClear(stack, false);
    return m_owner->GetRect();
}

// ---- rubber-band shapes --------------------------------------------------------

void QVImageEditor::BeginShape()
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    m_state |= kQVImageEditorGesture;
    m_mouse = Snapped(m_mouse);
    // The snapped press point is the anchor from which the shape is measured until the gesture
    // ends.
    m_previous = m_mouse;
    const QVRectangle& origin = m_owner->GetRect();
    // Starts as the single pixel under the press, in picture coordinates, so the first restore has
    // an old area to work with.
    paint.last_shape = { Clamp16(m_mouse.x - origin.x), Clamp16(m_mouse.y - origin.y), 1, 1 };
    if (!paint.scripted_drag) {
        Destroy(m_snapshot);
        // Without a copy the shapes are still drawn, but RestoreFromSnapshot has nothing to put
        // back.
        if (!QVImageBitmapCopy(m_picture, m_snapshot)) m_snapshot = nullptr;
    }
}

QVRectangle QVImageEditor::RestoreFromSnapshot(const QVRectangle& old_rect, const QVRectangle& new_rect)
{
    // Takes both rectangles in picture coordinates: the old one has to be wiped and the new one is
    // about to be drawn. The result is the same area in card coordinates, ready for the redraw.
    QVRectangle area = Grown(QVUtilRectangleUnion(old_rect, new_rect), StrokeReach());
    area.width = uint16_t(std::min<int32_t>(area.width + 1, UINT16_MAX));
    area.height = uint16_t(std::min<int32_t>(area.height + 1, UINT16_MAX));
    if (m_snapshot != nullptr && m_picture != nullptr) {
        // The blit needs coordinates inside the bitmaps, and a shape may well reach beyond the
        // picture.
        const QVRectangle clipped
            = QVUtilRectangleClip(area, 0, 0, int32_t(m_picture->width), int32_t(m_picture->height));
        if (!clipped.IsEmpty())
            QVImageBitmapBlit(m_snapshot, m_picture, clipped.x, clipped.y, clipped.x, clipped.y,
                clipped.width, clipped.height);
    }
    const QVRectangle& origin = m_owner->GetRect();
    return QVUtilRectangleOffset(area, origin.x, origin.y);
}

// Works out where the shape now lies, stores it as last_shape and restores the picture beneath.
// The drawing methods must call it before they draw, as it also settles m_mouse.
QVRectangle QVImageEditor::UpdateShapeRect(bool is_line)
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    // From the pointer each time, so that drawing again gives the same
    // shape.
    m_mouse = Snapped(m_pointer);
    const QVRectangle old_rect = paint.last_shape;
    if (ShiftDown()) {
        if (is_line) {
            // Keeps the length and turns the line to the nearest slice: with 16 slices, a line
            // from (0, 0) to (30, 4) becomes one to (30, 0).
            const double dx = m_mouse.x - m_previous.x, dy = m_mouse.y - m_previous.y;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = SnappedAngle(std::atan2(dy, dx));
            m_mouse = { Clamp16(m_previous.x + int64_t(std::cos(a) * r)),
                Clamp16(m_previous.y + int64_t(std::sin(a) * r)) };
        } else {
            m_mouse = Squared(m_previous, m_mouse);
        }
    }
    QVPoint corner = m_previous;
    // The press point becomes the middle by mirroring the mouse through it: a press at (50, 50)
    // with the mouse at (60, 55) puts the other corner at (40, 45).
    if (g_properties.centered)
        corner = { Clamp16(2 * int32_t(m_previous.x) - m_mouse.x),
            Clamp16(2 * int32_t(m_previous.y) - m_mouse.y) };
    const QVRectangle& origin = m_owner->GetRect();
    paint.last_shape = QVUtilRectangleFromPoints(
        corner.x - origin.x, corner.y - origin.y, m_mouse.x - origin.x, m_mouse.y - origin.y);
    return RestoreFromSnapshot(old_rect, paint.last_shape);
}

QVRectangle QVImageEditor::DrawLine(bool allow_centre)
{
    const QVRectangle redraw = UpdateShapeRect(true);
    const QVRectangle& origin = m_owner->GetRect();
    // UpdateShapeRect mirrors its corner in the same way; the start is worked out again here
    // because that corner is not handed back.
    QVPoint from = m_previous;
    if (allow_centre && g_properties.centered)
        from = { Clamp16(2 * int32_t(m_previous.x) - m_mouse.x),
            Clamp16(2 * int32_t(m_previous.y) - m_mouse.y) };
    QVGPath* path = nullptr;
    if (!QVGPathCreateMutable(path)) return redraw;
    QVGPathMoveTo(path, Centre(from.x - origin.x, from.y - origin.y));
    QVGPathLineTo(path, Centre(m_mouse.x - origin.x, m_mouse.y - origin.y));
    StrokePath(path);
    QVGPathRelease(path);
    return redraw;
}

QVRectangle QVImageEditor::DrawBox(uint32_t tool)
{
    const QVRectangle redraw = UpdateShapeRect(false);
    // Read after UpdateShapeRect, which has just written it.
    const QVRectangle box = QVImagePaintStateGet().last_shape;
    // Built afresh for fill and stroke, since BoxPath insets the outline by half a pixel. The
    // caller releases the path.
    auto build = [&](bool stroke) -> QVGPath* {
        QVGPath* path = nullptr;
        if (!QVGPathCreateMutable(path)) return nullptr;
        const QVGRectangle r = BoxPath(box, stroke);
        if (tool == uint32_t(QVTool::Rectangle)) {
            QVGPathAddRectangle(path, r);
        } else if (tool == uint32_t(QVTool::RoundedRectangle)) {
            const float radius = float(g_properties.round_radius);
            QVGPathAddRoundedRectangle(path, r, radius, radius);
        } else {
            const QVGPoint centre { r.x + r.width * 0.5f, r.y + r.height * 0.5f };
            const QVGSize radii { r.width * 0.5f, r.height * 0.5f };
            const uint32_t arc = g_properties.arc_angle, start = g_properties.start_angle;
            // The start and arc angles are turned round to count the other way: start 0 with arc
            // 90 runs from 270 to 360.
            const float from = float(360.0 - double(start) - double(arc));
            const float to = float(360.0 - double(start));
            // A full turn is added as a plain arc, other angles as a sector.
            if (arc != 0 && arc % 360 == 0)
                QVGPathAddArc(path, centre, radii, 0, from, to);
            else
                QVGPathAddSector(path, centre, radii, 0, from, to);
        }
        return path;
    };
    // Filled first, so the outline lies over the fill's edge. A line size of 0 means no outline
    // here.
    if (g_properties.filled) {
        if (QVGPath* path = build(false)) {
            FillPath(path);
            QVGPathRelease(path);
        }
    }
    if (g_properties.line_size != 0) {
        if (QVGPath* path = build(true)) {
            StrokePath(path);
            QVGPathRelease(path);
        }
    }
    return redraw;
}

QVRectangle QVImageEditor::DrawRegularPolygon()
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    // Does its own snapping and restoring instead of calling UpdateShapeRect, because its bounds
    // come from the vertices and not from the press and mouse points.
    m_mouse = Snapped(m_pointer);
    const QVRectangle& origin = m_owner->GetRect();
    const double cx = m_previous.x - origin.x, cy = m_previous.y - origin.y;
    const double mx = m_mouse.x - origin.x, my = m_mouse.y - origin.y;
    const double r = std::sqrt((mx - cx) * (mx - cx) + (my - cy) * (my - cy));
    double a0 = (mx == cx && my == cy) ? 0 : std::atan2(my - cy, mx - cx);
    // Fewer than three sides would enclose nothing, so 3 is the least.
    const uint32_t sides = std::max<uint32_t>(g_properties.poly_sides, 3);
    std::vector<QVPoint> vertices(sides);
    if (ShiftDown()) {
        a0 = SnappedAngle(a0);
        vertices[0] = { Clamp16(int64_t(cx) + int64_t(std::cos(a0) * r)),
            Clamp16(int64_t(cy) + int64_t(std::sin(a0) * r)) };
    } else {
        // Without Shift the first vertex is exactly the mouse position, with no rounding through
        // the angle.
        vertices[0] = { Clamp16(int64_t(mx)), Clamp16(int64_t(my)) };
    }
    // The others follow at equal angles: four sides centred on (50, 50) with the mouse at (60, 50)
    // give (60, 50), (50, 60), (40, 50) and (50, 40).
    for (uint32_t k = 1; k < sides; k++) {
        const double a = a0 + double(k) * 2 * std::numbers::pi / double(sides);
        vertices[k] = { Clamp16(int64_t(cx) + int64_t(std::cos(a) * r)),
            Clamp16(int64_t(cy) + int64_t(std::sin(a) * r)) };
    }
    int32_t left = vertices[0].x, right = left, top = vertices[0].y, bottom = top;
    for (const QVPoint& v : vertices) {
        left = std::min<int32_t>(left, v.x);
        right = std::max<int32_t>(right, v.x);
        top = std::min<int32_t>(top, v.y);
        bottom = std::max<int32_t>(bottom, v.y);
    }
    const QVRectangle bounds = QVUtilRectangleFromPoints(left, top, right, bottom);
    // Needs the previous bounds, so last_shape is replaced after this call and not before.
    const QVRectangle redraw = RestoreFromSnapshot(paint.last_shape, bounds);
    paint.last_shape = bounds;
    QVGPath* path = nullptr;
    if (!QVGPathCreateMutable(path)) return redraw;
    QVGPathMoveTo(path, Centre(vertices[0].x, vertices[0].y));
    for (uint32_t k = 1; k < sides; k++) QVGPathLineTo(path, Centre(vertices[k].x, vertices[k].y));
    QVGPathCloseSubpath(path);
    if (g_properties.filled) FillPath(path);
    if (g_properties.line_size != 0) StrokePath(path);
    QVGPathRelease(path);
    return redraw;
}

// ---- the select tool -----------------------------------------------------------

void QVImageEditor::SelectPress()
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    QVObject* other = paint.selected_image.GetObject();
    if (other != nullptr && other != m_owner) static_cast<QVImage*>(other)->CommitSelection();
    const QVRectangle& origin = m_owner->GetRect();
    if (HasSelection()) {
        // The selection is kept in picture coordinates and the mouse in card coordinates, hence
        // the offset. A press inside begins a drag.
        if (QVUtilRectangleContainsPoint(
                QVUtilRectangleOffset(m_selection, origin.x, origin.y), m_mouse.x, m_mouse.y)) {
            m_mouse = Snapped(m_mouse);
            m_previous = m_mouse;
            StartSelectionDrag();
            return;
        }
        const uint32_t saved = paint.saved_tool;
        CommitSelection();
        // With a saved tool, a press outside puts the selection down and goes back to that tool
        // without starting a new selection.
        if (saved != 0) {
            g_properties.tool = saved;
            paint.saved_tool = 0;
            return;
        }
    }
    m_mouse = Snapped(m_mouse);
    m_previous = m_mouse;
    // A new selection starts as one pixel held inside the picture; SelectMove then stretches it.
    m_selection = QVUtilRectangleConstrain(
        { Clamp16(m_mouse.x - origin.x), Clamp16(m_mouse.y - origin.y), 1, 1 }, 0, 0,
        int32_t(m_picture != nullptr ? m_picture->width : 0),
        int32_t(m_picture != nullptr ? m_picture->height : 0));
    m_state |= kQVImageEditorSelection | kQVImageEditorGesture;
    // Lets another image find this one and commit its selection when a press starts there.
    paint.selected_image.SetObject(m_owner);
}

void QVImageEditor::StartSelectionDrag()
{
    m_state |= kQVImageEditorDragging;
    // Without a floating bitmap the selected pixels are lifted first, and the Control key decides
    // the argument. A bitmap that already floats is stamped when Control is down.
    if (m_floating == nullptr)
        LiftSelection(!ControlDown());
    else if (ControlDown())
        StampFloating();
}

QVRectangle QVImageEditor::SelectMove()
{
    const QVRectangle& origin = m_owner->GetRect();
    const QVRectangle old_rect = m_selection;
    m_mouse = Snapped(m_mouse);
    const int32_t width = m_picture != nullptr ? int32_t(m_picture->width) : 0;
    const int32_t height = m_picture != nullptr ? int32_t(m_picture->height) : 0;
    if ((m_state & kQVImageEditorDragging) != 0) {
        const QVRectangle moved = QVUtilRectangleOffset(
            m_selection, m_mouse.x - m_previous.x, m_mouse.y - m_previous.y);
        // A drag past the edge is held there, and m_previous is shifted by the part refused. For a
        // selection at 90, 10 wide in a picture of 100, a move from 200 to 205 leaves it at 90 and
        // sets the anchor back to 200.
        m_selection = QVUtilRectangleConstrain(moved, 0, 0, width, height);
        // The selection stays under the same spot of the pointer.
        m_previous = { Clamp16(m_mouse.x + (m_selection.x - moved.x)),
            Clamp16(m_mouse.y + (m_selection.y - moved.y)) };
    } else {
        QVPoint mouse = m_mouse;
        // A new selection follows the same Shift and centred rules as the box shapes.
        if (ShiftDown()) mouse = Squared(m_previous, mouse);
        QVPoint corner = m_previous;
        if (g_properties.centered)
            corner = { Clamp16(2 * int32_t(m_previous.x) - mouse.x),
                Clamp16(2 * int32_t(m_previous.y) - mouse.y) };
        const QVRectangle spanned
            = QVUtilRectangleFromPoints(corner.x, corner.y, mouse.x, mouse.y);
        // Clipped to the image in card coordinates before the shift to picture coordinates, so a
        // selection cannot reach outside the picture.
        const QVRectangle clipped = QVUtilRectangleIntersect(spanned, origin);
        m_selection = QVUtilRectangleOffset(clipped, -origin.x, -origin.y);
    }
    // The old outline has to be repainted along with the new one.
    return QVUtilRectangleOffset(QVUtilRectangleUnion(old_rect, m_selection), origin.x, origin.y);
}

void QVImageEditor::SelectRelease()
{
    // The end of a drag leaves the selection in place, so it can be picked up again.
    if ((m_state & kQVImageEditorDragging) != 0) {
        m_state &= ~kQVImageEditorDragging;
        return;
    }
    // A freshly drawn selection has no lifted pixels yet; StartSelectionDrag lifts them when a
    // drag begins.
    Destroy(m_floating);
    m_state &= ~kQVImageEditorFloating;
    // Both sides must exceed 2 pixels; anything smaller counts as a click and the selection is
    // dropped through CommitSelection.
    if (m_selection.width > 2 && m_selection.height > 2) {
        RedrawPictureRect(m_selection);
        return;
    }
    CommitSelection();
}
