// The image editor as a rep, its selection with floating contents, the
// editor-wide undo, and the operations scripts and the clipboard reach
// through the image control: copy, cut, delete, select all, paste, rotate
// and flip. The paint tools are QVImagePaintTools.cpp's.

#include "QVImageEditor.h"
#include "QVImages.h"

#include "QVImage.h"

#include "QVImageExport.h"
#include "QVImageReps.h"
#include "QVImageTransform.h"

#include "QVClipboard.h"
#include "QVContext.h"
#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVScreen.h"
#include "QVUndoList.h"

#include "QVByteStream.h"
#include "QVData.h"
#include "QVMemory.h"

#include <algorithm>
#include <new>

namespace {

// One state shared by the editors of all images: which image holds the selection, which was
// painted last, the tool to go back to, and the stroke's points.
QVImagePaintState s_paint;
// While this is set, QVImageBrushShapeFor takes its answer from it and leaves the shapes kept here
// alone.
QVImageBrushShapeLookup s_brushShapes = nullptr;

// Clearing the pointer lets callers destroy a bitmap that may be null or already gone, and then
// test the same pointer for whether there is one.
void Destroy(QVImageBitmap*& x_bitmap)
{
    if (x_bitmap != nullptr) QVImageBitmapDestroy(x_bitmap);
    x_bitmap = nullptr;
}

// The part of the rectangle inside a width x height bitmap.
QVRectangle ClipTo(const QVRectangle& rect, uint32_t width, uint32_t height)
{
    // A selection may lie partly or wholly off the picture, so callers test the result with
    // IsEmpty before they touch pixels.
    return QVUtilRectangleClip(rect, 0, 0, int32_t(width), int32_t(height));
}

} // namespace

QVImagePaintState& QVImagePaintStateGet()
{
    return s_paint;
}

void QVImagePaintStateForget(QVObject* image)
{
    // Each reference is compared first, so forgetting one image leaves another image's selection
    // in place.
    if (s_paint.selected_image.GetObject() == image) s_paint.selected_image.SetObject(nullptr);
    if (s_paint.painted_image.GetObject() == image) s_paint.painted_image.SetObject(nullptr);
}

void QVImageSetBrushShapeLookup(QVImageBrushShapeLookup lookup)
{
    s_brushShapes = lookup;
}

namespace {

// Sides of the square shapes in pixels. MakeEngineShapes puts the hot spot at half of them, 4 for
// the brush and 8 for the other two.
constexpr uint32_t kBrushSize = 8;
constexpr uint32_t kEraserSize = 16;
constexpr uint32_t kSpraySize = 16;

// One of the engine's own shapes, black where 'covers' says.
template<typename Covers>
QVGImage* MakeShape(uint32_t size, Covers covers)
{
    QVImageBitmap* bitmap = nullptr;
    // Returns null when the bitmap or the image cannot be made; users of a shape test its image
    // for that.
    if (!QVImageBitmapCreate(size, size, bitmap)) return nullptr;
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++)
            QVImageBitmapSetPixel(bitmap, x, y, covers(int32_t(x), int32_t(y)) ? 0xFF000000u : 0);
    QVImageBitmapCheckTransparency(bitmap);
    QVGImage* image = nullptr;
    // The bitmap is destroyed here only when the conversion fails. On success it is left to the
    // image.
    if (!QVImageBitmapToGImage(bitmap, true, image)) {
        QVImageBitmapDestroy(bitmap);
        return nullptr;
    }
    return image;
}

// Each shape holds one reference to its image, which SetAsShape swaps for another and
// QVImagePaintShapesFinalize releases.
struct Shapes {
    QVImageShape brush { nullptr, 0, 0 };
    QVImageShape eraser { nullptr, 0, 0 };
    QVImageShape spray { nullptr, 0, 0 };
    bool made = false;
};
Shapes s_shapes;

void MakeEngineShapes()
{
    if (s_shapes.made) return;
    // Set before the shapes are made, so a shape that failed is not tried again on each call, and
    // an image put in by SetAsShape is not overwritten.
    s_shapes.made = true;
    s_shapes.brush = { MakeShape(kBrushSize,
                           [](int32_t x, int32_t y) {
                               // Distances are doubled so that they can be measured from pixel
                               // centres in whole numbers. Pixel (0, 0) gives -7 and -7, and 98 is
                               // over 64, so the corner stays clear. Pixel (0, 2) gives -7 and -3,
                               // and 58 is covered.
                               const int32_t dx = 2 * x + 1 - int32_t(kBrushSize);
                               const int32_t dy = 2 * y + 1 - int32_t(kBrushSize);
                               return dx * dx + dy * dy <= int32_t(kBrushSize * kBrushSize);
                           }),
        int32_t(kBrushSize / 2), int32_t(kBrushSize / 2) };
    s_shapes.eraser = { MakeShape(kEraserSize, [](int32_t, int32_t) { return true; }),
        int32_t(kEraserSize / 2), int32_t(kEraserSize / 2) };
    // A fixed scatter, so that every spray looks the same.
    s_shapes.spray = { MakeShape(kSpraySize,
                           [](int32_t x, int32_t y) {
                               // The product wraps as unsigned arithmetic does. A pixel is covered
                               // when the top four bits are zero, about one value in sixteen;
                               // pixel (0, 0) hashes to 0 and is covered.
                               const uint32_t hash = uint32_t(x * 73 + y * 151) * 2654435761u;
                               return (hash >> 28) == 0;
                           }),
        int32_t(kSpraySize / 2), int32_t(kSpraySize / 2) };
}

} // namespace

// Returns the stored shape itself, not a copy, so that SetAsShape can replace its contents. Tools
// without a shape get null.
QVImageShape* QVImageShapeForTool(uint32_t tool)
{
    QVImageResolveDefaultShapes();
    MakeEngineShapes();
    switch (QVTool(tool)) {
    case QVTool::Brush:
        return &s_shapes.brush;
    case QVTool::Eraser:
        return &s_shapes.eraser;
    case QVTool::Spray:
        return &s_shapes.spray;
    default:
        return nullptr;
    }
}

void QVImagePaintShapesFinalize()
{
    for (QVImageShape* shape : { &s_shapes.brush, &s_shapes.eraser, &s_shapes.spray }) {
        QVGImageRelease(shape->image);
        *shape = { nullptr, 0, 0 };
    }
    // With this cleared, a later request for a shape makes the engine's shapes again.
    s_shapes.made = false;
    QVImageForgetDefaultShapes();
    if (s_paint.points != nullptr) QVMemoryDeleteArray(s_paint.points);
    // Pointer, count and capacity are reset together, so that none of them still describes the
    // freed array.
    s_paint.points = nullptr;
    s_paint.point_count = 0;
    s_paint.point_capacity = 0;
    QVImageBuiltInImagesFinalize();
}

bool QVImageBrushShapeFor(uint32_t tool, QVGImage*& r_image, int32_t& r_hot_x, int32_t& r_hot_y)
{
    if (s_brushShapes != nullptr) return s_brushShapes(tool, r_image, r_hot_x, r_hot_y);
    const QVImageShape* shape = QVImageShapeForTool(tool);
    if (shape == nullptr || shape->image == nullptr) return false;
    // The image is retained for the caller, who has to release it. On failure the results are left
    // unset.
    r_image = QVGImageRetain(shape->image);
    r_hot_x = shape->hot_x;
    r_hot_y = shape->hot_y;
    return true;
}

void QVImage::SetAsShape(uint32_t tool, bool with_cursor)
{
    QVImageShape* shape = QVImageShapeForTool(tool);
    if (shape == nullptr) return;
    // Frame 0 as it shows; a drawing or an image without a picture empties
    // the shape.
    QVGImage* image = nullptr;
    QVImageBitmap* bitmap = nullptr;
    // The copy has straight alpha, so it is premultiplied before it becomes the shape's image.
    if (m_rep != nullptr && m_rep->GetType() != kQVImageRepTypeDrawing && CopyBitmap(bitmap)) {
        QVImageBitmapPremultiply(bitmap);
        QVImageBitmapCheckTransparency(bitmap);
        if (!QVImageBitmapToGImage(bitmap, true, image)) QVImageBitmapDestroy(bitmap);
    }
    // The shape's own reference to its old image is given up before the new image takes its place.
    QVGImageRelease(shape->image);
    *shape = { image, m_hotX, m_hotY };
    // An empty shape paints nothing but leaves the tool's cursor.
    if (image != nullptr && with_cursor) QVImageSetToolCursor(*this, tool);
}

// ---- the rep -------------------------------------------------------------------

QVImageEditor::QVImageEditor(QVImage& owner, const QVImageBitmap* bitmap)
    : m_owner(&owner)
{
    // The editor works on its own copy, so the caller still owns the bitmap it passed. A failed
    // copy leaves no picture, and BeginEditing then drops the editor.
    if (bitmap != nullptr && !QVImageBitmapCopy(bitmap, m_picture)) m_picture = nullptr;
}

QVImageEditor::~QVImageEditor()
{
    FreeMask();
    Destroy(m_picture);
    Destroy(m_floating);
    Destroy(m_undoCopy);
    Destroy(m_snapshot);
    // Copies lent out by LockBitmapFrame and never given back are freed here.
    for (QVImageBitmap* locked : m_locked)
        QVImageBitmapDestroy(locked);
}

bool QVImageEditor::LockFrame(uint32_t index, float, QVImageFrame& r_frame)
{
    // The editor has a single frame, so any other index fails.
    if (index != 0 || m_picture == nullptr) return false;
    QVImageBitmapCheckTransparency(m_picture);
    QVGImage* image = nullptr;
    // The frame is a copy, so painting that goes on while it is locked does not change it. The
    // editor also retains itself until UnlockFrame, so it outlives the lock even if the control
    // takes another rep.
    if (!QVImageBitmapCopyToGImage(m_picture, true, image)) return false;
    Retain();
    r_frame = { image, 1.0f, 1.0f };
    return true;
}

void QVImageEditor::UnlockFrame(uint32_t index, QVImageFrame& frame)
{
    if (index != 0 || frame.image == nullptr) return;
    QVGImageRelease(frame.image);
    // A cleared image makes a second unlock of the same frame return early, which keeps the
    // releases level with the retains.
    frame.image = nullptr;
    // This may be the last reference, so no member is touched after it.
    Release();
}

bool QVImageEditor::GetGeometry(uint32_t& r_width, uint32_t& r_height)
{
    if (m_picture == nullptr) return false;
    r_width = m_picture->width;
    r_height = m_picture->height;
    return true;
}

bool QVImageEditor::LockBitmapFrame(uint32_t index, float, QVImageBitmap*& r_bitmap)
{
    if (index != 0 || m_picture == nullptr) return false;
    // Lends out a copy with straight alpha, while the picture itself stays premultiplied. Changes
    // made to the copy do not reach the picture.
    QVImageBitmap* copy = nullptr;
    if (!QVImageBitmapCopy(m_picture, copy)) return false;
    m_locked.push_back(copy);
    QVImageBitmapUnpremultiply(copy);
    QVImageBitmapCheckTransparency(copy);
    Retain();
    r_bitmap = copy;
    return true;
}

void QVImageEditor::UnlockBitmapFrame(uint32_t index, QVImageBitmap* bitmap)
{
    // Only a bitmap found on the list is freed and released, so one that is foreign or was already
    // given back is ignored.
    auto found = std::find(m_locked.begin(), m_locked.end(), bitmap);
    if (index != 0 || bitmap == nullptr || found == m_locked.end()) return;
    m_locked.erase(found);
    QVImageBitmapDestroy(bitmap);
    Release();
}

// ---- redrawing -----------------------------------------------------------------

QVRectangle QVImageEditor::PictureBounds() const
{
    if (m_picture == nullptr) return { 0, 0, 0, 0 };
    return { 0, 0, uint16_t(m_picture->width), uint16_t(m_picture->height) };
}

void QVImageEditor::RedrawPictureRect(const QVRectangle& rect)
{
    if (rect.IsEmpty()) return;
    // Selections and strokes are kept in picture coordinates; the control's origin is added for
    // the redraw. A rectangle at (5, 5) in a control at (100, 50) is redrawn at (105, 55).
    const QVRectangle& origin = m_owner->GetRect();
    m_owner->InvalidateRect(QVUtilRectangleOffset(rect, origin.x, origin.y));
}

void QVImageEditor::RedrawAll()
{
    m_owner->InvalidateAll();
}

void QVImageEditor::SetChanged()
{
    m_state |= kQVImageEditorChanged;
}

// ---- undo ----------------------------------------------------------------------

void QVImageEditor::BeginChange()
{
    // Call this before the pixels change, since it copies the picture as it stands. It keeps a
    // single step: earlier undo records are cleared and the previous copy is replaced.
    SetChanged();
    QVUndoListClear();
    auto* record = new (std::nothrow) QVUndoRecord;
    if (record != nullptr) {
        record->kind = kQVUndoImageEdited;
        m_undoPush = true;
        QVUndoListPush(*m_owner, record);
        m_undoPush = false;
    }
    // The copy is taken after the calls to the undo list, because freeing one of this editor's
    // records destroys m_undoCopy.
    Destroy(m_undoCopy);
    if (m_picture != nullptr && !QVImageBitmapCopy(m_picture, m_undoCopy)) m_undoCopy = nullptr;
}

void QVImageEditor::Undo()
{
    if ((m_state & kQVImageEditorGesture) != 0 || m_undoCopy == nullptr) return;
    // Swapping keeps the undone picture as the new copy, so the next call brings it back and the
    // same function serves as redo. During a gesture or without a copy nothing happens.
    std::swap(m_picture, m_undoCopy);
    SetChanged();
    RedrawAll();
}

void QVImageEditor::FreeUndo()
{
    Destroy(m_undoCopy);
}

// ---- the selection -------------------------------------------------------------

bool QVImageEditor::CopySelection(QVImageBitmap*& r_bitmap)
{
    if (m_picture == nullptr) return false;
    // Without a selection the whole picture is copied. Floating contents come before the picture
    // beneath them. The result belongs to the caller and is still premultiplied.
    if (!HasSelection()) return QVImageBitmapCopy(m_picture, r_bitmap);
    if (m_floating != nullptr) return QVImageBitmapCopy(m_floating, r_bitmap);
    const QVRectangle area = ClipTo(m_selection, m_picture->width, m_picture->height);
    // A selection wholly outside the picture has nothing to copy.
    if (area.IsEmpty()) return false;
    return QVImageBitmapCopyRect(m_picture, area, r_bitmap);
}

void QVImageEditor::LiftSelection(bool clear)
{
    if (m_picture == nullptr) return;
    // Copies the selected pixels into a floating bitmap, which can then move or change without
    // touching the picture. With 'clear' they also leave the picture, so that committing elsewhere
    // moves them instead of doubling them.
    Destroy(m_floating);
    // The floating contents keep the selection's size; what lies outside
    // the picture is clear.
    if (m_selection.IsEmpty()
        || !QVImageBitmapCreate(m_selection.width, m_selection.height, m_floating))
        return;
    // The blit fills only the part inside the picture, so the rest has to be cleared beforehand.
    QVImageBitmapClear(m_floating);
    const QVRectangle area = ClipTo(m_selection, m_picture->width, m_picture->height);
    if (!area.IsEmpty()) {
        // The destination offset makes up for what was clipped: with the selection at x -3 the
        // area starts at 0, so pixels land from column 3 and the first three columns stay clear.
        QVImageBitmapBlit(m_picture, m_floating, area.x, area.y, area.x - m_selection.x,
            area.y - m_selection.y, area.width, area.height);
        if (clear) QVImageBitmapClearRect(m_picture, area);
    }
    QVImageBitmapCheckTransparency(m_floating);
    m_state |= kQVImageEditorFloating;
}

void QVImageEditor::StampFloating()
{
    // Only draws the floating contents into the picture; destroying them is left to
    // CommitSelection.
    if (m_floating == nullptr || m_picture == nullptr) return;
    // Each floating pixel over the picture's by its own alpha; both are
    // premultiplied.
    const uint32_t columns = std::min<uint32_t>(m_selection.width, m_floating->width);
    // The two sizes can differ, because Rotate enlarges the floating bitmap when needed but never
    // shrinks it.
    const uint32_t rows = std::min<uint32_t>(m_selection.height, m_floating->height);
    for (uint32_t row = 0; row < rows; row++) {
        const int32_t y = m_selection.y + int32_t(row);
        // Rows outside the picture are skipped, and columns likewise below, so a selection dragged
        // partly off it loses what hangs over.
        if (y < 0 || y >= int32_t(m_picture->height)) continue;
        const uint32_t* source = QVImageBitmapRow(m_floating, row);
        uint32_t* target = QVImageBitmapRow(m_picture, uint32_t(y));
        for (uint32_t column = 0; column < columns; column++) {
            const int32_t x = m_selection.x + int32_t(column);
            if (x < 0 || x >= int32_t(m_picture->width)) continue;
            const uint32_t s = source[column];
            // An opaque floating pixel has alpha 255 and keeps nothing of the picture's; a clear
            // one keeps all 255 parts and leaves the pixel as it was.
            const uint32_t keep = 255 - (s >> 24);
            const uint32_t d = target[x];
            uint32_t blended = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                // This divides by 255 with rounding, without a division. For a channel of 200 and
                // a keep of 127 it goes from 25528 to 100, where the exact value is 99.6.
                uint32_t t = ((d >> shift) & 0xFF) * keep + 0x80;
                t = (t + (t >> 8)) >> 8;
                // The cap keeps a sum over 255 from spilling into the next channel.
                blended |= std::min<uint32_t>(((s >> shift) & 0xFF) + t, 255) << shift;
            }
            target[x] = blended;
        }
    }
    QVImageBitmapCheckTransparency(m_picture);
    SetChanged();
}

void QVImageEditor::CommitSelection()
{
    // Ends the selection: floating contents go into the picture, the flags are cleared and the
    // shared state lets go of this image. m_selection keeps its rectangle, which is what gets
    // redrawn.
    if (m_floating != nullptr) {
        StampFloating();
        Destroy(m_floating);
    }
    m_state &= ~(kQVImageEditorSelection | kQVImageEditorFloating);
    if (s_paint.selected_image.GetObject() == m_owner) s_paint.selected_image.SetObject(nullptr);
    RedrawPictureRect(m_selection);
    // The remembered tool is dropped too, so SelectAll and Paste save it around this call.
    s_paint.saved_tool = 0;
}

void QVImageEditor::DeleteSelection()
{
    if (m_floating != nullptr) {
        // The floating contents are emptied but stay selected. Stamping them later changes
        // nothing, since clear pixels keep the picture's.
        QVImageBitmapClear(m_floating);
        return;
    }
    if (m_picture == nullptr) return;
    const QVRectangle area = ClipTo(m_selection, m_picture->width, m_picture->height);
    if (!area.IsEmpty()) QVImageBitmapClearRect(m_picture, area);
    SetChanged();
}

void QVImageEditor::UseSelectTool()
{
    // When the select tool is already chosen, the tool remembered earlier stays and is not
    // overwritten with the select tool itself.
    if (g_properties.tool == uint32_t(QVTool::Select)) return;
    s_paint.saved_tool = g_properties.tool;
    g_properties.tool = uint32_t(QVTool::Select);
}

void QVImageEditor::SelectAll()
{
    UseSelectTool();
    if (HasSelection()) {
        // UseSelectTool has just stored the tool to return to, and committing the old selection
        // would set it to 0.
        const uint32_t saved = s_paint.saved_tool;
        CommitSelection();
        s_paint.saved_tool = saved;
    }
    const QVRectangle& rect = m_owner->GetRect();
    m_state |= kQVImageEditorSelection | kQVImageEditorChanged;
    m_selection = { 0, 0, rect.width, rect.height };
    s_paint.selected_image.SetObject(m_owner);
    s_paint.painted_image.SetObject(m_owner);
    // The undo copy is made after the old selection has been committed, so undo goes back to a
    // picture that includes it.
    BeginChange();
    RedrawAll();
}

void QVImageEditor::Paste(const QVImageBitmap* bitmap)
{
    UseSelectTool();
    const QVRectangle& rect = m_owner->GetRect();
    // The new contents are centred in the selection they replace, or in the whole control when
    // there is none.
    QVRectangle target { 0, 0, rect.width, rect.height };
    if (HasSelection()) {
        target = m_selection;
        const uint32_t saved = s_paint.saved_tool;
        CommitSelection();
        s_paint.saved_tool = saved;
    }
    Destroy(m_floating);
    // The caller keeps its bitmap. The picture is not changed by the new contents until the
    // selection is committed.
    if (!QVImageBitmapCopy(bitmap, m_floating)) return;
    // The picture is premultiplied; so are floating contents.
    QVImageBitmapPremultiply(m_floating);
    QVImageBitmapCheckTransparency(m_floating);
    m_state |= kQVImageEditorSelection | kQVImageEditorFloating;
    // The contents keep their own size, even when that is larger than the target.
    const QVRectangle size { 0, 0, uint16_t(bitmap->width), uint16_t(bitmap->height) };
    m_selection = QVUtilRectangleCenter(target, size);
    s_paint.selected_image.SetObject(m_owner);
    RedrawAll();
}

// ---- rotate and flip -----------------------------------------------------------

void QVImageEditor::Rotate(int32_t angle)
{
    if (m_picture == nullptr) return;
    const QVRectangle rect = m_owner->GetRect();
    // With a selection only its contents turn, as floating pixels. Without one the whole picture
    // turns, and the control may take a new size.
    const bool active = HasSelection();
    if (!active)
        m_selection = { 0, 0, rect.width, rect.height };
    else if (m_floating == nullptr)
        LiftSelection(true);
    // Lifting can fail, for example for an empty selection, and then there is nothing to turn.
    if (active && m_floating == nullptr) return;

    QVImageBitmap* source = nullptr;
    // The turn reads from a copy, because the original pixels are cleared next to make room for
    // the result.
    if (!QVImageBitmapCopy(active ? m_floating : m_picture, source)) return;
    if (active) {
        QVImageBitmapClear(m_floating);
    } else {
        const QVRectangle area = ClipTo(m_selection, m_picture->width, m_picture->height);
        if (!area.IsEmpty()) QVImageBitmapClearRect(m_picture, area);
    }
    QVImageBitmap* turned = nullptr;
    const bool bilinear = m_owner->GetResizeQuality() != kQVImageQualityNormal;
    const bool made = QVImageBitmapRotate(source, double(angle), bilinear, 0, turned);
    QVImageBitmapDestroy(source);
    if (!made) return;
    QVRectangle bounds;
    // Only the part of the turned bitmap that is not fully clear is placed, so empty corners do
    // not enlarge the result. A picture that is clear all over has nothing to place.
    QVImageBitmapOpaqueBounds(turned, bounds);
    if (bounds.IsEmpty()) {
        QVImageBitmapDestroy(turned);
        RedrawAll();
        return;
    }

    QVRectangle placed = rect;
    int32_t source_x = bounds.x, source_y = bounds.y;
    bool replaced = false;
    const bool lock_location = (m_owner->GetFlags() & kQVImageFlagLockLocation) != 0;
    // Floating contents and a control with a locked location must fit the control as it is;
    // otherwise the control is fitted to the picture.
    if (lock_location || m_floating != nullptr) {
        // The selection keeps its centre within the control.
        auto place = [](int32_t position, int32_t size, int32_t extent, int32_t room) {
            // Centres the new extent on the old one, then pushes it back inside. Position 60, size
            // 40 and extent 60 in a room of 100 give 50, cut to 40. An extent larger than the room
            // comes out negative and starts at 0.
            int32_t p = position + (size - extent) / 2;
            p = std::min(p, room - extent);
            return p < 1 ? 0 : p;
        };
        const int32_t x = place(m_selection.x, m_selection.width, bounds.width, rect.width);
        const int32_t y = place(m_selection.y, m_selection.height, bounds.height, rect.height);
        const int32_t width = std::min<int32_t>(rect.width, bounds.width);
        const int32_t height = std::min<int32_t>(rect.height, bounds.height);
        // What is larger than the control is cut evenly at both ends: 120 into 100 skips the first
        // 10 columns.
        if (bounds.width > width) source_x = bounds.x + (bounds.width - width) / 2;
        if (bounds.height > height) source_y = bounds.y + (bounds.height - height) / 2;
        m_selection = { int16_t(x), int16_t(y), uint16_t(width), uint16_t(height) };
    } else {
        // The whole picture: the control takes the turned size about its
        // centre.
        placed.x = int16_t(rect.x + (int32_t(rect.width) - bounds.width) / 2);
        // A control 80 high at y 100 whose picture turns out 40 high moves to y 120, so its centre
        // stays at 140.
        placed.y = int16_t(rect.y + (int32_t(rect.height) - bounds.height) / 2);
        placed.width = bounds.width;
        placed.height = bounds.height;
        m_selection = { 0, 0, placed.width, placed.height };
        if (m_picture->width != placed.width || m_picture->height != placed.height) {
            QVImageBitmap* picture = nullptr;
            if (!QVImageBitmapCreate(placed.width, placed.height, picture)) {
                QVImageBitmapDestroy(turned);
                return;
            }
            QVImageBitmapClear(picture);
            Destroy(m_picture);
            m_picture = picture;
            // The undo copy has the old size and would not fit the resized control if it were
            // swapped back.
            Destroy(m_undoCopy);
            replaced = true;
        }
    }
    // The floating bitmap must cover the whole new selection before the turned pixels are put in
    // it. One that is already large enough is kept.
    if (m_floating != nullptr
        && (m_floating->width < m_selection.width || m_floating->height < m_selection.height)) {
        QVImageBitmap* floating = nullptr;
        if (!QVImageBitmapCreate(m_selection.width, m_selection.height, floating)) {
            QVImageBitmapDestroy(turned);
            return;
        }
        QVImageBitmapClear(floating);
        Destroy(m_floating);
        m_floating = floating;
    }
    if (m_floating != nullptr)
        QVImageBitmapBlit(
            turned, m_floating, source_x, source_y, 0, 0, m_selection.width, m_selection.height);
    else
        QVImageBitmapBlit(turned, m_picture, source_x, source_y, m_selection.x, m_selection.y,
            m_selection.width, m_selection.height);
    QVImageBitmapDestroy(turned);
    if (m_floating != nullptr) QVImageBitmapCheckTransparency(m_floating);
    QVImageBitmapCheckTransparency(m_picture);
    SetChanged();
    // Undo starts afresh once the turned pixels are in, so its copy has the same size as the new
    // picture.
    if (replaced) BeginChange();
    m_owner->SetRectAndInvalidate(
        placed, placed.width != rect.width || placed.height != rect.height);
    RedrawAll();
}

void QVImageEditor::Flip(bool horizontal)
{
    if (m_picture == nullptr) return;
    if (m_floating != nullptr) {
        // Exactly one direction is flipped: across when 'horizontal' is set, otherwise top to
        // bottom.
        QVImageBitmapFlip(m_floating, horizontal, !horizontal);
    } else {
        const QVRectangle area = ClipTo(m_selection, m_picture->width, m_picture->height);
        QVImageBitmap* part = nullptr;
        // The selected part is flipped in a copy and put back at the same place, so the rest of
        // the picture is untouched.
        if (area.IsEmpty() || !QVImageBitmapCopyRect(m_picture, area, part)) return;
        QVImageBitmapFlip(part, horizontal, !horizontal);
        QVImageBitmapBlit(part, m_picture, 0, 0, area.x, area.y, area.width, area.height);
        QVImageBitmapDestroy(part);
    }
    SetChanged();
    RedrawAll();
}

// ---- the overlay ---------------------------------------------------------------

void QVImageEditor::DrawOverlay(QVContext& context)
{
    if (!HasSelection()) return;
    const QVRectangle& origin = m_owner->GetRect();
    const QVRectangle shown = QVUtilRectangleOffset(m_selection, origin.x, origin.y);
    // Floating contents are not part of the picture until they are stamped, so they are drawn here
    // on top of it.
    if (m_floating != nullptr) {
        QVGImage* image = nullptr;
        if (QVImageBitmapCopyToGImage(m_floating, true, image)) {
            QVImageDescriptor descriptor {};
            descriptor.transform = QVGAffineTransformMakeIdentity();
            descriptor.filter = kQVGImageFilterNone;
            descriptor.scale_x = 1.0f;
            descriptor.scale_y = 1.0f;
            descriptor.image = image;
            context.DrawImage(descriptor, 0, 0, m_selection.width, m_selection.height, shown.x,
                shown.y);
            QVGImageRelease(image);
        }
    }
    // A drag run by a script shows the floating contents without the outline.
    if (s_paint.scripted_drag) return;
    // The outline: black dashes of 4 over white, their phase moving.
    constexpr uint16_t kDashedStyle = 2;
    constexpr uint16_t kRoundCap = 1;
    constexpr uint16_t kMiterJoin = 2;
    static constexpr uint8_t kDashes[] = { 4, 4 };
    context.SetLineAttributes(0, kDashedStyle, kRoundCap, kMiterJoin);
    context.SetForeground(context.GetBlackColor());
    context.SetBackground(context.GetWhiteColor());
    context.SetDashes(s_paint.outline_phase, kDashes, 2);
    context.DrawRect(shown, QVShapeInset::kOnEdge);
    // The plain line style is put back so that the dashes do not carry over into later lines.
    context.SetLineAttributes(0, 0, kRoundCap, kMiterJoin);
    context.SetBackground(context.GetBackgroundColor());
}

// ---- the image control's side --------------------------------------------------

QVImageEditor* QVImage::GetEditor() const
{
    // The type is tested first, which is what makes the cast valid. The pointer is borrowed from
    // the image, and is null when another kind of rep is installed.
    if (m_rep == nullptr || m_rep->GetType() != kQVImageRepTypeEditor) return nullptr;
    return static_cast<QVImageEditor*>(m_rep);
}

bool QVImage::IsBeingEdited() const
{
    return GetEditor() != nullptr;
}

bool QVImage::BeginEditing()
{
    // Images with the file flag cannot be edited. Calling this during editing succeeds and changes
    // nothing, so each operation below can start with it.
    if ((m_flags & kQVImageFlagFile) != 0) return false;
    if (IsBeingEdited()) return true;
    if (m_rect.width == 0 || m_rect.height == 0) return false;
    QVImageBitmap* bitmap = nullptr;
    // Editing starts from a copy of the picture, or from a clear bitmap of the control's size when
    // there is none.
    if (m_rep != nullptr) {
        if (!CopyBitmap(bitmap)) return false;
        QVImageBitmapPremultiply(bitmap);
    } else {
        if (!QVImageBitmapCreate(m_rect.width, m_rect.height, bitmap)) return false;
        QVImageBitmapClear(bitmap);
    }
    QVImageBitmapCheckTransparency(bitmap);
    auto* editor = new (std::nothrow) QVImageEditor(*this, bitmap);
    QVImageBitmapDestroy(bitmap);
    if (editor == nullptr) return false;
    if (!editor->IsValid()) {
        editor->Release();
        return false;
    }
    // The image holds its own reference to the editor once it is installed, so the one from
    // creating it is given up.
    SetRep(editor);
    editor->Release();
    // The copied bitmap already shows the turn and the flips, so they are reset here; otherwise
    // they would be applied a second time.
    m_angle = 0;
    m_flags &= ~kQVImageFlagAngle;
    m_flips = 0;
    UpdateTransform();
    return true;
}

void QVImage::EndEditing()
{
    QVImageEditor* editor = GetEditor();
    if (editor == nullptr) return;
    // The order matters: a gesture in progress is finished and floating pixels are stamped first,
    // so that both are in the bitmap stored below.
    editor->FinishGesture();
    editor->CommitSelection();
    QVImagePaintStateForget(this);
    // Undo records of the editor go with it.
    QVUndoListRemoveObject(*this);
    QVImageBitmap* bitmap = nullptr;
    // Storing the bitmap installs another rep in the editor's place. This extra reference keeps
    // the editor alive until its bitmap is given back.
    editor->Retain();
    if (editor->LockBitmapFrame(0, 1.0f, bitmap)) {
        StorePaintedBitmap(bitmap);
        editor->UnlockBitmapFrame(0, bitmap);
    }
    editor->Release();
}

bool QVImage::StorePaintedBitmap(const QVImageBitmap* bitmap)
{
    const uint32_t format = g_properties.paint_compression;
    // Any other setting for the paint format uses the engine's own compression, which also takes
    // over when the chosen export fails.
    if (format != kQVImageExportPNG && format != kQVImageExportJPEG && format != kQVImageExportGIF)
        return CompressAndInstall(bitmap);
    QVByteStream* stream = QVByteStreamCreateMemory();
    if (stream == nullptr) return false;
    uint32_t written = 0;
    const bool dither = (m_flags & kQVImageFlagDontDither) == 0;
    if (!QVImageExportBitmap(bitmap, format, dither, nullptr, stream, written)) {
        QVByteStreamClose(&stream);
        return CompressAndInstall(bitmap);
    }
    QVDataRef data = nullptr;
    if (!QVImageStreamTakeData(stream, data)) return false;
    QVImageRep* rep = nullptr;
    const bool made
        = QVImageRepCreateWithEncodedData(QVDataGetBytePtr(data), QVDataGetLength(data), rep);
    QVValueRelease(data);
    if (!made) return false;
    SetRep(rep);
    // The compression bits are replaced by those of the new rep, and the other flags stay.
    m_flags = (m_flags & ~kQVImageFlagsCompression) | rep->GetDataCompression();
    rep->Release();
    m_angle = 0;
    m_flags &= ~kQVImageFlagAngle;
    return true;
}

void QVImage::CommitSelection()
{
    if (QVImageEditor* editor = GetEditor()) editor->CommitSelection();
}

void QVImage::CopySelection()
{
    QVDataRef data = nullptr;
    // While the image is being edited its selection is copied, or the whole picture if there is
    // none. Otherwise the image's own data goes to the clipboard.
    if (QVImageEditor* editor = GetEditor()) {
        QVImageBitmap* bitmap = nullptr;
        if (!editor->CopySelection(bitmap)) return;
        // PNG stores straight alpha, while the editor's pixels are premultiplied.
        QVImageBitmapUnpremultiply(bitmap);
        QVImageBitmapCheckTransparency(bitmap);
        const bool encoded = QVImageBitmapEncodePNGData(bitmap, data);
        QVImageBitmapDestroy(bitmap);
        if (!encoded) return;
    } else if (!GetImageData(data)) {
        return;
    }
    // The clipboard is cleared only once there is something to put on it, so a failed copy keeps
    // its earlier contents.
    if (data == nullptr) return;
    if (g_systemClipboard != nullptr) {
        g_systemClipboard->Clear();
        g_systemClipboard->AddImage(data);
    }
    QVValueRelease(data);
}

void QVImage::CutSelection()
{
    // Once BeginEditing succeeds GetEditor is not null, which this and the operations below rely
    // on.
    if (!BeginEditing()) return;
    CopySelection();
    GetEditor()->DeleteSelection();
    InvalidateAll();
}

void QVImage::DeleteSelection()
{
    if (!BeginEditing()) return;
    GetEditor()->DeleteSelection();
    InvalidateAll();
}

void QVImage::SelectAll()
{
    if (!BeginEditing()) return;
    GetEditor()->SelectAll();
}

void QVImage::PasteImage(QVImage& source)
{
    if (!BeginEditing()) return;
    QVImageBitmap* bitmap = nullptr;
    // The copy has straight alpha, and Paste premultiplies its own copy, so this one is destroyed
    // right after.
    if (!source.CopyBitmap(bitmap)) return;
    GetEditor()->Paste(bitmap);
    QVImageBitmapDestroy(bitmap);
}

void QVImage::RotateSelection(int32_t angle)
{
    if (!BeginEditing()) return;
    GetEditor()->Rotate(angle);
}

void QVImage::FlipSelection(bool horizontal)
{
    if (!BeginEditing()) return;
    GetEditor()->Flip(horizontal);
}

void QVImage::Undo(QVUndoRecord* record)
{
    if (record->kind != kQVUndoImageEdited) {
        QVControl::Undo(record);
        return;
    }
    QVImageEditor* editor = GetEditor();
    if (editor == nullptr) {
        // The copy to go back to went away with the editor, so the record is marked spent.
        record->spent = true;
        return;
    }
    editor->Undo();
    record->applied = true;
}

void QVImage::FreeUndo(QVUndoRecord* record)
{
    if (record->kind != kQVUndoImageEdited) {
        QVControl::FreeUndo(record);
        return;
    }
    // Without an editor there is nothing to free, since the undo copy is destroyed along with it.
    if (QVImageEditor* editor = GetEditor()) editor->FreeUndo();
}
