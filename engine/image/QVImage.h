// The image control: a picture held as a rep (or a reference to a file),
// saved in stack files as record tag 14, and the pattern it makes for
// objects whose pattern slots name it.
#pragma once

#include "QVControl.h"
#include "QVGraphics.h"
#include "QVGraphicsLayer.h"
#include "QVImageBitmap.h"

#include "QVValue.h"

#include <stdint.h>

struct QVImageBitmapFrame;
struct QVImageCompressedData;
struct QVImageDependant;
class QVByteStream;
struct QVPattern;
class QVImageRep;
class QVImageEditor;
struct QVUndoRecord;

// The image's persistent bits of the object's flag word.
enum : uint32_t {
    kQVImageFlagDontDither = 0x4000,
    kQVImageFlagNoPalette = 0x8000,
    kQVImageFlagFile = 0x10000,
    kQVImageFlagCompressionGIF = 0x20000,
    kQVImageFlagCompressionJPEG = 0x40000,
    kQVImageFlagCompressionPNG = 0x60000,
    kQVImageFlagPaletteWithoutBlack = 0x80000,
    kQVImageFlagRepeatCount = 0x100000,
    kQVImageFlagPalindrome = 0x200000,
    kQVImageFlagCompressionDrawing = 0x400000,
    kQVImageFlagRepSize = 0x800000,
    kQVImageFlagAlwaysBuffer = 0x1000000,
    kQVImageFlagConstantMask = 0x2000000,
    kQVImageFlagAngle = 0x4000000,
    kQVImageFlagLockLocation = 0x8000000,
    kQVImageFlagsCompression = 0x460000,
};

// The centre rectangle in rep pixels; this value of it is none.
struct QVImageCenterRect {
    int16_t left;
    int16_t top;
    uint16_t right;
    uint16_t bottom;
};
inline constexpr QVImageCenterRect kQVImageCenterRectNone { -32768, -32768, 65535, 65535 };

// The flip bits (not saved).
enum : uint8_t {
    kQVImageFlipHorizontal = 1,
    kQVImageFlipVertical = 2,
};

// The image's meanings of the object's state word.
enum : uint32_t {
    // A resize with the Control key down: the picture keeps its size and is
    // cropped or padded when the resize ends.
    kQVImageStateNaturalResize = 0x400000,
    // Shown enlarged in the magnifier, and its region dragged there.
    kQVImageStateMagnifying = 0x4000,
    kQVImageStateDraggingMagnified = 0x10000,
};

enum : uint8_t {
    kQVImageQualityNormal = 0,
    kQVImageQualityGood = 1,
    kQVImageQualityBest = 2,
};

// The graphics layer's filter for a resize quality: good 2, best 3, any
// other value 0.
uint32_t QVImageFilterForQuality(uint32_t quality);
// Destroys every frame's bitmap, then the array; null is allowed.
void QVImageFrameListDestroy(QVImageBitmapFrame* frames, uint32_t count);
// The bitmap as PNG file bytes.
bool QVImageBitmapEncodePNGData(const QVImageBitmap* bitmap, QVDataRef& r_data);
// Closes the memory stream, its bytes becoming the data.
bool QVImageStreamTakeData(QVByteStream* stream, QVDataRef& r_data);
// A new block (QVMemoryDeallocate) holding a copy of the bytes.
bool QVImageCopyBytes(const void* bytes, uint32_t size, uint8_t*& r_copy);

// A size in pixels asked of a locked bitmap.
struct QVImageSize {
    uint32_t width;
    uint32_t height;
};

class QVImage : public QVControl {
public:
    QVImage();
    QVImage(const QVImage& other);
    ~QVImage() override;
    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    QVControl* Clone() override;

    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;

    // The rep (lent), null without one.
    QVImageRep* GetRep() const { return m_rep; }
    // Takes a new reference to the rep (null leaves the image without one)
    // and clears the file name.
    void SetRep(QVImageRep* rep);
    // The rep of a stored record: encoded bytes for GIF, JPEG and PNG, a
    // drawing, or the engine's own record; the compression bits and the
    // no-palette bit follow it. False (the image unchanged) when the record
    // cannot become a rep.
    bool SetRepFromCompressedData(const QVImageCompressedData& record);
    // The file or URL the image refers to; empty or null drops the
    // reference. The file bit follows it.
    void SetFileName(QVStringRef name);
    QVStringRef GetFileName() const { return m_fileName; }
    // The rep a file name resolved to (the name stays).
    void SetRepKeepingFileName(QVImageRep* rep);
    // Imports the bytes as the picture: GIF, PNG, JPEG and drawings keep
    // their bytes, other formats are decoded and compressed; empty bytes
    // remove the picture (unless the image names a file). False, and the
    // picture as it was, for bytes that cannot be imported.
    bool SetText(const uint8_t* bytes, uint32_t size);
    // The stored bytes (lent): encoded or drawing bytes, or a compressed
    // record's data block, else its first plane; none for other reps.
    void GetStoredBytes(const uint8_t*& r_bytes, uint32_t& r_size);
    uint32_t GetStoredSize();
    // The current frame as it shows, at a size (the rectangle's without
    // one), premultiplied or straight as asked, the transform recomputed
    // first when asked. When the frame's own pixels are that bitmap they
    // are lent (the frame stays locked); otherwise a bitmap is made. One
    // lock at a time: a second fails until ReleaseBitmapCache gives back
    // what was lent or destroys what was made. Drawings give no bitmap.
    bool LockBitmap(bool premultiplied, bool update_transform, const QVImageSize* size,
        QVImageBitmap*& r_bitmap);
    void ReleaseBitmapCache();
    // LockBitmap at the rectangle's size within a use of the rep, the
    // location locked meanwhile so that the use leaves the rectangle as it
    // is; ReleaseBitmapInPlace gives the bitmap back and ends the use.
    bool LockBitmapInPlace(bool premultiplied, QVImageBitmap*& r_bitmap);
    void ReleaseBitmapInPlace();
    // Whether the locked bitmap is the frame's own pixels.
    bool IsBitmapLent() const;
    // A new straight bitmap of the current frame at the rectangle's size
    // (turned and flipped as the image is); the caller destroys it.
    bool CopyBitmap(bool update_transform, QVImageBitmap*& r_bitmap);
    bool CopyBitmap(QVImageBitmap*& r_bitmap);
    // The same at another size.
    bool CopyBitmapAtSize(uint32_t width, uint32_t height, QVImageBitmap*& r_bitmap);
    // Uses of the rep bracket work that needs the picture decoded. The first
    // use fits the control to the picture about its centre (unless its
    // location is locked), recomputes the transform, decodes frame 0 of a
    // buffered image and arms the animation of several frames; every call
    // counts. Ending one cancels the pending frame timer (the next draw
    // queues it again) and ends editing of an open image.
    void FitToRep();
    void EndRepUpdate();
    uint32_t GetRepUseCount() const { return m_repUses; }
    // alwaysBuffer, or "bufferhiddenimages".
    bool IsBuffered() const;
    // Locks and unlocks frame 0 at the stack's device scale, so that the
    // rep holds it decoded.
    void PrepareFrame();
    // A buffered image's first open opens a use of its rep; the last close
    // ends one still open.
    void Open() override;
    // An unbuffered image that no longer shows ends its use of the rep; one
    // that starts showing with several frames queues its next frame.
    void SetVisible(QVExecContext& context, uint32_t part, bool setting) override;
    // The shape of an image without borders is its picture's: a mask of
    // the current frame, or an opaque rectangle when it has no
    // transparency.
    bool LockShape(QVObjectShape& r_shape) override;
    void UnlockShape(QVObjectShape& shape) override;
    // Compresses the bitmap as the picture, the control taking its size.
    bool SetRepFromBitmap(const QVImageBitmap* bitmap);
    // Compresses the bitmap as the picture, the rectangle staying; the angle
    // becomes 0.
    bool InstallBitmap(const QVImageBitmap* bitmap);

    // The transform of a picture turned by the angle (flipped, and scaled
    // into a locked rectangle); the rectangle takes the turned size about
    // its centre unless its location is locked.
    void ComputeRotationTransform(uint16_t angle);
    // A resize with the Control key down remembers the natural size at its
    // start; while it lasts the picture shows unscaled.
    void BeginNaturalResize();
    void EndNaturalResize();
    bool IsNaturalResizing() const;
    // Where the unscaled picture shows during such a resize, and the offset
    // into it of what shows (an edge dragged from the left or top keeps the
    // picture against the opposite edge).
    void ComputeResizeCrop(QVRectangle& r_rect, int32_t& r_source_x, int32_t& r_source_y);
    // Replaces the picture by a copy cropped or padded to the rectangle (in
    // card coordinates), the control moving there; with none, the picture as
    // a resize that kept its size shows it, at the control's new size.
    // Drawings only take the size.
    void Crop(const QVRectangle* rect);
    // Mirrors the picture left to right or upside down: an image that shows
    // a file (or a drawing) toggles its flip, which is not saved; one with
    // pixels of its own has them flipped. False when memory runs out.
    bool Flip(bool horizontal);

    // The objects that show the image (icons, inline images), most recent
    // first: adding one moves it to the front. Each change of the picture
    // tells them; one that answers false, or is gone, drops out, and all
    // drop out when the image goes away. The answer is the last one's.
    void AddDependant(QVObject* object);
    bool NotifyDependants(bool going_away);
    uint32_t GetDependantCount();
    // Null past the end or for an object that is gone.
    QVObject* GetDependant(uint32_t index);

    // Imports the stream (and the mask) as the picture: stored formats keep
    // their bytes, others are decoded and compressed. The hot spot becomes
    // the file's, the control takes the picture's size unless its location
    // is locked, and an unnamed image takes the format's name, else the
    // file's. 0, or kQVImageImportFailed with the picture as it was.
    uint32_t ImportFromFile(QVStringRef path, QVByteStream* stream, QVByteStream* mask_stream);
    // The stored bytes of an encoded or drawing rep, else the current frame
    // as PNG data.
    bool GetImageData(QVDataRef& r_data);

    // True unless an entry of the object's colour table is black (an empty
    // table lacks it).
    bool ColorTableLacksBlack() const;
    int16_t GetCurrentFrame() const { return m_currentFrame; }
    // Clamped to the frames there are; 0 with one frame or none.
    void SetCurrentFrame(int32_t index);
    // After a new picture: the control takes the picture's size about its
    // centre (unless its location is locked) and a picture of several
    // frames animates for ever unless a repeat count is stored.
    void PictureChanged();

    // Replaces the picture with a copy of the raster; false when memory runs
    // out.
    bool SetPixels(const QVGRaster& raster);
    // A new pattern of the picture (count 1); false without a picture.
    bool MakePattern(QVPattern*& r_pattern);
    uint32_t GetPatternsMade() const { return m_patternsMade; }

    // Draws the current frame laid out at source width x height (normally
    // the rectangle's size) into the destination, scaled when the sizes
    // differ; without a rep, an image that names a file draws the
    // placeholder, any other nothing.
    void DrawPicture(QVContext& context, int16_t sx, int16_t sy, uint16_t sw, uint16_t sh,
        int16_t dx, int16_t dy, uint16_t dw, uint16_t dh);
    // At its own size centred on the point, in its own ink and opacity.
    void DrawCentered(QVContext& context, int16_t x, int16_t y);
    // Placed in the box by alignment 1 to 12 (10 to 12 stretch it).
    void DrawAligned(QVContext& context, int16_t x, int16_t y, uint16_t width, uint16_t height,
        uint32_t alignment);
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    bool MouseMove(int32_t x, int32_t y) override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    // A point touches the picture where its pixel is not clear (or where the
    // frame cannot be read); a larger rectangle, or a selected image, its
    // whole rectangle.
    bool ShapeTouches(const QVRectangle& probe) const override;
    // The rep and the transform to draw with: at best quality an unturned
    // picture draws from a rep resampled to the rectangle (flipped as the
    // transform's scales' signs say), without a transform.
    QVImageRep* GetSourceRep(bool& r_has_transform, QVGAffineTransform& r_transform);
    // Maps rep points to control points: scaled from the natural size to the
    // rectangle and flipped about the centre; invalid when neither applies.
    void UpdateTransform();
    bool IsTransformValid() const { return m_transformValid; }
    const QVGAffineTransform& GetTransform() const { return m_transform; }
    void SetFlipsValue(uint8_t flips) { m_flips = flips; }
    // The rep's geometry, else the rectangle's size.
    void GetNaturalSize(uint32_t& r_width, uint32_t& r_height);

    int16_t GetHotSpotX() const { return m_hotX; }
    int16_t GetHotSpotY() const { return m_hotY; }
    void SetHotSpot(int16_t x, int16_t y)
    {
        m_hotX = x;
        m_hotY = y;
    }
    uint16_t GetAngle() const { return m_angle; }
    void SetAngleValue(uint16_t angle) { m_angle = angle; }
    int16_t GetRepeatCount() const { return m_repeatCount; }
    void SetRepeatCountValue(int16_t count)
    {
        m_repeatCount = count;
        m_repeatsLeft = count;
    }
    int16_t GetRepeatsLeft() const { return m_repeatsLeft; }
    // The next frame of the animation: forwards, or back and forth with
    // palindrome frames; a positive repeat count ends the run on the frame
    // where the last pass ends. Nothing with fewer than two frames or no
    // repeats left.
    void AdvanceFrame();
    // Animation: an armed image queues "internal" at its next draw, after
    // the current frame's duration; each "internal" shows the next frame and
    // queues the one after, until the repeats end. Armed by a new picture of
    // several frames and by a new repeat count.
    void ArmAnimation();
    bool IsAnimationArmed() const { return m_animationArmed; }
    bool IsAnimationTimerQueued() const { return m_animationQueued; }
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    // Painting: while painted on, the image's rep is the image editor. An
    // image that shows a file cannot be edited; editing starts from the
    // current frame as it shows at the rectangle's size (or a clear picture
    // without one) and ends by compressing the editor's picture as the rep.
    QVImageEditor* GetEditor() const;
    bool IsBeingEdited() const;
    bool BeginEditing();
    void EndEditing();
    // The selection operations; each starts editing first (nothing happens
    // when it cannot start). Copy puts the selection, or the whole picture,
    // on the clipboard as PNG data.
    void CommitSelection();
    void CopySelection();
    void CutSelection();
    void DeleteSelection();
    void SelectAll();
    // The source's current frame as floating contents centred in the
    // selection (or the picture).
    void PasteImage(QVImage& source);
    // Angle in whole degrees, 1 to 359.
    void RotateSelection(int32_t angle);
    void FlipSelection(bool horizontal);
    // The picture (frame 0 as it shows, none for a drawing or without one)
    // and hot spot become the shape the tool paints with, and the tool's
    // cursor unless with_cursor is false.
    void SetAsShape(uint32_t tool, bool with_cursor = true);
    // The picture as the custom cursor of "defaultcursor" (is_default) or
    // "cursor"; an image without a picture leaves the setting's cursor.
    void SetAsCursor(bool is_default);
    void Undo(QVUndoRecord* record) override;
    void FreeUndo(QVUndoRecord* record) override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    // The magnified view (one image at a time, shown by the "Magnify"
    // stack's magnifier): starting centres the region on the point (image
    // coordinates) and opens the stack, which must exist; stopping closes it
    // when asked.
    bool IsMagnifying() const;
    void StartMagnify(int32_t x, int32_t y);
    void StopMagnify(bool close);
    // Stops and closes the stack.
    void StopMagnifying();
    void DrawMagnifyFrame(QVContext& context);
    // A rectangle of the card (card coordinates) redrawn in the magnifier.
    void InvalidateMagnified(const QVRectangle& rect);
    // The magnifier's drawing and its mouse, in the magnifier's coordinates.
    void DrawMagnified(QVContext& context, const QVRectangle& dirty);
    bool MagnifierMouseMove(int32_t x, int32_t y);
    bool MagnifierMouseDown(uint32_t button);
    // The dropper's press in the magnifier.
    void PickMagnifiedColour();
    bool MagnifierMouseUp(uint32_t button);
    bool MagnifierMouseDoubleDown(uint32_t button);
    bool MagnifierMouseDoubleUp(uint32_t button);
    void Close() override;
    // The magnified view's timer step ("internal2").
    void MagnifyTick();
    // A press outside the magnified region but within 8 pixels of it starts
    // dragging the region (card coordinates), which the mouse then moves.
    bool PressDragsMagnified(int32_t x, int32_t y);
    bool IsDraggingMagnified() const
    {
        return (m_stateFlags & (kQVImageStateMagnifying | kQVImageStateDraggingMagnified))
            == (kQVImageStateMagnifying | kQVImageStateDraggingMagnified);
    }
    void DragMagnified(int32_t x, int32_t y);
    uint8_t GetResizeQuality() const { return m_resizeQuality; }
    void SetResizeQualityValue(uint8_t quality) { m_resizeQuality = quality; }
    const QVImageCenterRect& GetCenterRect() const { return m_centerRect; }
    void SetCenterRectValue(const QVImageCenterRect& rect) { m_centerRect = rect; }
    bool HasCenterRect() const;

protected:
    // The record's colour table is the picture's palette.
    bool ReadsColorTableAsList() const override { return true; }

private:
    QVStreamStatus LoadPicture(QVRecordReader& reader, uint32_t version);
    // Compresses the bitmap as the rep; the angle becomes 0.
    bool CompressAndInstall(const QVImageBitmap* bitmap);
    // The same for painted pixels, as the paint compression says: PNG, JPEG
    // and GIF keep encoded bytes, any other the engine's own record.
    bool StorePaintedBitmap(const QVImageBitmap* bitmap);

    void DrawPlaceholder(QVContext& context, const QVRectangle& rect);
    // Plays a drawing rep's program through the image transform; false when
    // it cannot be read or the context gives no graphics context.
    bool PlayDrawing(QVContext& context, int16_t sx, int16_t sy, uint16_t sw, uint16_t sh,
        int16_t dx, int16_t dy, uint16_t dw, uint16_t dh);
    // Queues "internal" after the current frame's duration.
    void QueueNextFrame();
    void ReleaseResampled();
    bool CopyBitmapAt(bool update_transform, const QVImageSize* size, QVImageBitmap*& r_bitmap);
    // Lends the source's bitmap frame when it is width x height pixels.
    bool LendBitmapFrame(
        QVImageRep* source, uint32_t index, float density, uint32_t width, uint32_t height);
    float GetDeviceScale() const;
    // A drawing rep played through the transform into a new cleared
    // bitmap (premultiplied) of width x height.
    bool RenderDrawing(const QVGAffineTransform& transform, uint32_t width, uint32_t height,
        QVImageBitmap*& r_bitmap);

    QVImageRep* m_rep { nullptr };
    QVImageRep* m_resampled { nullptr };
    // What LockBitmap lent: the rep whose frame it is and the frame's image,
    // viewed by m_lockedView, or the rep's bitmap frame; or (no owner) a
    // bitmap made for the lock.
    QVImageRep* m_lockedOwner { nullptr };
    QVGImage* m_lockedImage { nullptr };
    QVImageBitmap* m_lockedBitmap { nullptr };
    QVImageBitmap m_lockedView {};
    uint32_t m_lockedIndex { 0 };
    uint32_t m_repUses { 0 };
    // LockBitmapInPlace set the lock-location flag, and clears it again.
    bool m_lockedInPlace { false };
    bool m_usedInPlace { false };
    QVGAffineTransform m_transform { 1, 0, 0, 1, 0, 0 };
    bool m_transformValid { false };
    // Bit 0 horizontal, bit 1 vertical; not saved.
    uint8_t m_flips { 0 };
    QVGImage* m_picture { nullptr };
    QVStringRef m_fileName { nullptr };
    QVImageCenterRect m_centerRect { kQVImageCenterRectNone };
    QVListNode* m_dependants { nullptr };
    uint32_t m_resizeNaturalWidth { 0 };
    uint32_t m_resizeNaturalHeight { 0 };
    uint32_t m_patternsMade { 0 };
    int16_t m_hotX { 1 };
    int16_t m_hotY { 1 };
    uint16_t m_angle { 0 };
    int16_t m_currentFrame { 0 };
    int16_t m_repeatCount { 0 };
    int16_t m_repeatsLeft { 0 };
    uint8_t m_resizeQuality { kQVImageQualityNormal };
    // A palindrome animation on its way back.
    bool m_backwards { false };
    bool m_animationArmed { false };
    bool m_animationQueued { false };
};

// The image shown in the magnifier, or null; the magnification factor (8
// until changed, and again after the paint reset); the region shown, in the
// image's coordinates; the outline phase's step.
QVImage* QVImageGetMagnified();
uint16_t QVImageGetMagnification();
void QVImageResetMagnification();
QVRectangle QVImageGetMagnifiedRegion();
void QVImageAdvanceOutlinePhase();
// The tools that paint in the magnifier as on the image.
bool QVImageToolEditsInMagnifier(uint32_t tool);
// A hidden image of a square side showing the encoded picture (GIF bytes
// the engine carries, say), not on any card; null when the bytes make no rep
// or memory runs out.
// The image's LockBitmap and ReleaseBitmapCache for callers outside it.
bool QVImageLockBitmap(QVImage& image, bool premultiplied, bool update_transform,
    const QVImageSize* size, QVImageBitmap*& r_bitmap);
void QVImageReleaseBitmapCache(QVImage& image);
// The image drawn through the transform with the filter into a new cleared
// bitmap whose size is the mapped image's bounds (each side's ceiling); with
// a size, the transform is scaled from those bounds to it and the bitmap
// takes it. Premultiplied, its transparency flags computed.
bool QVImageRenderFrameToBitmap(QVGImage* image, const QVGAffineTransform& transform,
    uint32_t filter, const QVImageSize* size, QVImageBitmap*& r_bitmap);
QVImage* QVImageCreateHiddenFromBytes(const uint8_t* bytes, uint32_t size, uint16_t side);
