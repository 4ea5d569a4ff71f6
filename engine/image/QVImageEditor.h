// The image editor: the rep of an image control while it is painted on. It
// owns a premultiplied copy of the picture and what a paint gesture needs
// (the undo copy, the floating selection, the rubber-band snapshot, the
// brush mask), keeps the rectangular selection, and runs the paint tools
// from the mouse. The engine-wide paint state (the tool saved by select
// all and paste, the images holding the selection and painted last, the
// erasing flag, the polygon's points) is shared by every editor: one
// gesture runs at a time.
#pragma once

#include "QVImageRep.h"

#include "QVImageBitmap.h"

#include "QVObjectHandle.h"
#include "QVRectangle.h"

#include <stdint.h>
#include <vector>

class QVContext;
class QVImage;
struct QVGContext;
struct QVCursor;
struct QVGPath;
struct QVPattern;

// The editor's state bits.
enum : uint32_t {
    kQVImageEditorFloating = 0x2000,
    kQVImageEditorDragging = 0x8000,
    kQVImageEditorGesture = 0x20000,
    kQVImageEditorSelection = 0x40000,
    kQVImageEditorChanged = 0x400000,
    kQVImageEditorBusy = 0x38000,
};

// The paint state every editor shares.
struct QVImagePaintState {
    // The tool that was current when select all or paste switched to the
    // select tool; 0 for none.
    uint32_t saved_tool = 0;
    QVObjectHandle selected_image;
    QVObjectHandle painted_image;
    // A gesture started with the right button clears what it draws.
    bool erasing = false;
    // Set while a script's drag command simulates the mouse: shapes keep
    // no snapshot and the selection shows no outline.
    bool scripted_drag = false;
    // The selection outline's dash offset, 0 to 7.
    uint8_t outline_phase = 0;
    // The "penpattern" and "brushpattern" settings (lent by their owner,
    // the paint settings); null while a colour paints.
    QVPattern* pen_pattern = nullptr;
    QVPattern* brush_pattern = nullptr;
    // The area the rubber-band shape covered, in picture coordinates.
    QVRectangle last_shape {};
    // The polygon's and curve's points (card coordinates) while they last.
    QVPoint* points = nullptr;
    uint32_t point_count = 0;
    uint32_t point_capacity = 0;
};
QVImagePaintState& QVImagePaintStateGet();
// Drops the handles that point at the image (as editing of it ends).
void QVImagePaintStateForget(QVObject* image);

// The brush, eraser and spray shapes: a shape image each with its 1-based
// hot spot. Until a script sets one (QVImage::SetAsShape) the engine's own
// shapes serve: a round brush 8 pixels across, a square eraser of 16 and a
// spray of scattered dots in 16.
struct QVImageShape {
    QVGImage* image; // owned; null for none
    int32_t hot_x;
    int32_t hot_y;
};
// A new cursor of the screen from the image's current picture and hot
// spot, within the screen's cursor limits; null when the image has no
// picture or the conversion fails.
QVCursor* QVImageMakeCursor(QVImage& image);
// Replaces the brush, eraser or spray entry of the screen's cursor table
// with the image's cursor; an image without a picture keeps the entry.
void QVImageSetToolCursor(QVImage& image, uint32_t tool);
// The record of the brush, eraser or spray tool; null for other tools.
QVImageShape* QVImageShapeForTool(uint32_t tool);
// The brush, eraser and spray from the images 108, 102 and 134 of the open
// stacks, else the built-in ones (the template image where one is missing),
// with their cursors. The built-in images are decoded only when a shape, a
// tool cursor or a built-in image is first asked for (start-up does not pay
// for painting it may never do); the tool cursors wait in the screen's
// cursor table until then, and one set in the meantime stays.
void QVImagePaintShapesInitialize();
// Makes the deferred default shapes (and the tool cursors still deferred)
// now; nothing when none are waiting.
void QVImageResolveDefaultShapes();
// Drops the deferred default shapes unmade.
void QVImageForgetDefaultShapes();
// Releases the three shapes' images, the paint tools' points and the
// built-in images.
void QVImagePaintShapesFinalize();
// The shape image (a new reference) and hot spot of a tool; false when it
// has none. A test may install a lookup in place of the records.
using QVImageBrushShapeLookup = bool (*)(
    uint32_t tool, QVGImage*& r_image, int32_t& r_hot_x, int32_t& r_hot_y);
void QVImageSetBrushShapeLookup(QVImageBrushShapeLookup lookup);
bool QVImageBrushShapeFor(uint32_t tool, QVGImage*& r_image, int32_t& r_hot_x, int32_t& r_hot_y);

class QVImageEditor : public QVImageRep {
public:
    // The editor of the control with a copy of the premultiplied bitmap; the
    // picture is null when the copy could not be made.
    QVImageEditor(QVImage& owner, const QVImageBitmap* bitmap);

    uint32_t GetType() const override { return kQVImageRepTypeEditor; }
    // Frame 0 only: a graphics image of a copy of the picture.
    bool LockFrame(uint32_t index, float scale, QVImageFrame& r_frame) override;
    void UnlockFrame(uint32_t index, QVImageFrame& frame) override;
    bool GetGeometry(uint32_t& r_width, uint32_t& r_height) override;
    bool HasDecodedFrames() const override { return true; }
    // Frame 0 as a straight-colour copy of the picture, the density
    // ignored; each lock has its own copy until UnlockBitmapFrame.
    bool LockBitmapFrame(uint32_t index, float density, QVImageBitmap*& r_bitmap) override;
    void UnlockBitmapFrame(uint32_t index, QVImageBitmap* bitmap) override;
    // True only while the editor pushes its undo record.
    bool IsLocked() const { return m_undoPush; }

    bool IsValid() const { return m_picture != nullptr; }
    const QVImageBitmap* GetPicture() const { return m_picture; }
    const QVImageBitmap* GetFloating() const { return m_floating; }
    const QVImageBitmap* GetUndoCopy() const { return m_undoCopy; }
    uint32_t GetState() const { return m_state; }
    const QVRectangle& GetSelection() const { return m_selection; }
    bool HasSelection() const { return (m_state & kQVImageEditorSelection) != 0; }

    // A copy of the floating contents, else of the selected rectangle, else
    // of the whole picture (premultiplied).
    bool CopySelection(QVImageBitmap*& r_bitmap);
    // Swaps the picture and the undo copy (not during a gesture).
    void Undo();
    void FreeUndo();
    void DrawOverlay(QVContext& context);
    // Stamps floating contents and ends the selection.
    void CommitSelection();
    // Clears the floating contents, else the selected rectangle.
    void DeleteSelection();
    // Clears the undo list and pushes the editor's record for the owner; the
    // undo copy becomes the picture as it is.
    void BeginChange();
    void LiftSelection(bool clear);
    void StampFloating();
    void Rotate(int32_t angle);
    void Flip(bool horizontal);
    // Select all and paste: the selection the control asks for.
    void SelectAll();
    void Paste(const QVImageBitmap* bitmap);

    bool MouseMove(int32_t x, int32_t y);
    bool MouseDown(uint32_t button);
    bool MouseUp();
    bool MouseDoubleDown(uint32_t button);
    bool MouseDoubleUp(uint32_t button);
    // Ends the gesture in progress, if any.
    void FinishGesture();

protected:
    ~QVImageEditor() override;

private:
    // Switches to the select tool, saving the tool in force.
    void UseSelectTool();
    void RedrawPictureRect(const QVRectangle& rect);
    void RedrawAll();
    QVRectangle PictureBounds() const;
    void SetChanged();

    void BeginGesture();
    void ContinueGesture();
    void EndGesture();
    void BeginShape();
    QVRectangle UpdateShapeRect(bool is_line);
    QVRectangle RestoreFromSnapshot(const QVRectangle& old_rect, const QVRectangle& new_rect);
    QVRectangle StampStroke(uint32_t tool);
    void ApplyMask(bool clear);
    QVRectangle FloodFill();
    QVRectangle DrawPencil();
    QVRectangle DrawLine(bool allow_centre);
    QVRectangle DrawBox(uint32_t tool);
    QVRectangle DrawRegularPolygon();
    void FillPath(QVGPath* path);
    void StrokePath(QVGPath* path);
    void FinishPoints();
    bool AppendPoint(int32_t x, int32_t y);
    void SelectPress();
    void StartSelectionDrag();
    QVRectangle SelectMove();
    void SelectRelease();
    bool AllocateMask();
    void FreeMask();

    QVImage* m_owner;
    std::vector<QVImageBitmap*> m_locked;
    QVImageBitmap* m_picture { nullptr };
    QVImageBitmap* m_floating { nullptr };
    QVImageBitmap* m_undoCopy { nullptr };
    QVImageBitmap* m_snapshot { nullptr };
    uint8_t* m_mask { nullptr };
    QVRectangle m_selection { 0, 0, 0, 0 };
    uint32_t m_state { 0 };
    // The pointer as it was reported, and the point the tools use (snapped
    // to the grid and constrained by Shift from it).
    QVPoint m_pointer { 0, 0 };
    QVPoint m_mouse { 0, 0 };
    QVPoint m_previous { 0, 0 };
    bool m_undoPush { false };
};
