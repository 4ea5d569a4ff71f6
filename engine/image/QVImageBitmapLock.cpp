// The image's uses of its rep and the bitmaps it lends: a use fits the
// control to the picture and keeps its frames decoded while it lasts; a
// locked bitmap is the current frame as it shows at a size, lent without a
// copy when the frame's own pixels already are that bitmap: the drawable
// frame's for premultiplied pixels, the rep's bitmap frame for straight.

#include "QVImage.h"

#include "QVImageRep.h"
#include "QVImageReps.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVStack.h"

#include "QVGDrawing.h"
#include "QVGraphicsLayer.h"

#include "QVName.h"

#include <algorithm>
#include <cmath>

namespace {

// The larger absolute row sum of the matrix, which bounds how far one unit can stretch along
// either axis. A scale of 2 by 3 gives 3; a quarter turn at scale 2 has a and d at zero and still
// gives 2. Translation has no effect.
float DensityOf(const QVGAffineTransform& t)
{
    return std::max(std::fabs(t.a) + std::fabs(t.c), std::fabs(t.b) + std::fabs(t.d));
}

// The comparison is exact. A transform off by a rounding error counts as different, which costs a
// render in LockBitmap but never lends pixels that would show shifted or scaled.
bool IsIdentity(const QVGAffineTransform& t)
{
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

// The nearest frame pixel at each pixel's centre; pixels the frame does not
// cover stay clear.
void SampleNearest(
    const QVGRaster& source, const QVGAffineTransform& inverse, QVImageBitmap* bitmap)
{
    for (uint32_t row = 0; row < bitmap->height; row++) {
        uint32_t* out = QVImageBitmapRow(bitmap, row);
        for (uint32_t column = 0; column < bitmap->width; column++) {
            const double x = column + 0.5, y = row + 0.5;
            // Floor comes before the range test: -0.3 becomes -1 and is rejected, where a plain
            // cast would turn it into 0 and smear the edge pixels outward.
            const double sx = std::floor(inverse.a * x + inverse.c * y + inverse.tx);
            const double sy = std::floor(inverse.b * x + inverse.d * y + inverse.ty);
            if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
            // Stride is in bytes, so the row is found on a byte pointer before the cast to pixels.
            auto* line = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(source.pixels) + size_t(sy) * source.stride);
            out[column] = line[size_t(sx)];
        }
    }
}

// The frame drawn through the transform into a new cleared bitmap of
// exactly width x height (premultiplied), its transparency flags computed.
// Without a filter each pixel takes the nearest frame pixel; a filter draws
// through the graphics layer.
bool RenderFrame(QVGImage* image, const QVGAffineTransform& transform, uint32_t filter,
    uint32_t width, uint32_t height, QVImageBitmap*& r_bitmap)
{
    QVGRaster source;
    QVGAffineTransform inverse;
    // A transform that cannot be inverted, such as a scale of zero, fails here before anything is
    // allocated.
    if (!QVGImageGetRaster(image, source) || !QVGAffineTransformInvert(transform, inverse))
        return false;
    QVImageBitmap* bitmap = nullptr;
    if (!QVImageBitmapCreate(std::max<uint32_t>(width, 1), std::max<uint32_t>(height, 1), bitmap))
        return false;
    QVImageBitmapClear(bitmap);
    if (filter == kQVGImageFilterNone) {
        SampleNearest(source, inverse, bitmap);
    } else {
        QVGRaster target;
        // The context draws straight into the bitmap's memory, so the bitmap must outlive it;
        // nothing is copied back afterwards.
        QVImageBitmapGetRaster(target, bitmap, true);
        QVGContext* context = nullptr;
        if (!QVGContextCreateWithRaster(target, context)) {
            QVImageBitmapDestroy(bitmap);
            return false;
        }
        QVGContextConcatTransform(context, transform);
        const QVGRectangle whole { 0, 0, float(source.width), float(source.height) };
        QVGContextDrawImage(context, image, whole, QVGImageFilter(filter));
        QVGContextRelease(context);
    }
    // The flags describe finished pixels, so this comes after both ways of drawing and after the
    // context is released.
    QVImageBitmapCheckTransparency(bitmap);
    r_bitmap = bitmap;
    return true;
}

} // namespace

// Without a size the bitmap takes the transformed bounds, rounded up to whole pixels. With one,
// the transform is stretched so that those bounds fill it: bounds 50 wide and a size of 100 give a
// horizontal factor of 2.
bool QVImageRenderFrameToBitmap(QVGImage* image, const QVGAffineTransform& transform,
    uint32_t filter, const QVImageSize* size, QVImageBitmap*& r_bitmap)
{
    if (image == nullptr) return false;
    const QVGRectangle bounds = QVGAffineTransformMapRect(
        transform, { 0, 0, float(QVGImageGetWidth(image)), float(QVGImageGetHeight(image)) });
    const uint32_t width = uint32_t(std::max(0.0f, std::ceil(bounds.width)));
    const uint32_t height = uint32_t(std::max(0.0f, std::ceil(bounds.height)));
    if (size == nullptr) return RenderFrame(image, transform, filter, width, height, r_bitmap);
    QVGAffineTransform scaled = transform;
    // Empty bounds would divide by zero, so the transform then stays unscaled.
    if (width != 0 && height != 0)
        scaled = QVGAffineTransformScale(
            transform, float(size->width) / float(width), float(size->height) / float(height));
    return RenderFrame(image, scaled, filter, size->width, size->height, r_bitmap);
}

// ---- rep uses ------------------------------------------------------------------

bool QVImage::IsBuffered() const
{
    // The global property turns buffering on for every image; the flag does so for one.
    return g_properties.buffer_hidden_images || (m_flags & kQVImageFlagAlwaysBuffer) != 0;
}

// An image without a stack, or a stack reporting a scale of zero or less, counts as 1, so callers
// always get a positive density.
float QVImage::GetDeviceScale() const
{
    const QVStack* stack = QVStackOf(*this);
    const float scale = stack != nullptr ? stack->GetDeviceScale() : 1.0f;
    return scale > 0 ? scale : 1.0f;
}

// Locks the first frame at the device scale and gives it back at once. No lock is left held, and a
// failure is ignored because nothing here needs the pixels.
void QVImage::PrepareFrame()
{
    QVImageFrame frame {};
    if (m_rep != nullptr && m_rep->LockFrame(0, GetDeviceScale(), frame))
        m_rep->UnlockFrame(0, frame);
}

// Takes one use, which EndRepUpdate gives back. The count rises even without a rep or when its
// geometry is unavailable, so calls still pair up.
void QVImage::FitToRep()
{
    // Every call is a use; only the first fits the control to the picture.
    if (m_repUses++ != 0 || m_rep == nullptr) return;
    uint32_t width, height;
    if (!m_rep->GetGeometry(width, height)) return;
    const QVRectangle old = m_rect;
    if ((m_flags & kQVImageFlagLockLocation) == 0) {
        // The rectangle holds 16-bit sizes; a larger picture is clamped, since a bare cast would
        // wrap 65536 to 0.
        const uint16_t w = uint16_t(std::min<uint32_t>(width, 65535));
        const uint16_t h = uint16_t(std::min<uint32_t>(height, 65535));
        // The centre stays: half the change in size, rounded down.
        m_rect.x = int16_t(old.x + ((int32_t(old.width) - int32_t(w)) >> 1));
        // The shift rounds toward negative infinity: shrinking from 100 to 41 moves the edge by
        // 29, growing from 40 to 45 moves it by -3.
        m_rect.y = int16_t(old.y + ((int32_t(old.height) - int32_t(h)) >> 1));
        m_rect.width = w;
        m_rect.height = h;
    }
    UpdateTransform();
    if (IsBuffered()) PrepareFrame();
    // The old rectangle is what gets invalidated, because m_rect already holds the new one.
    if (IsOpen()
        && (old.x != m_rect.x || old.y != m_rect.y || old.width != m_rect.width
            || old.height != m_rect.height))
        InvalidateWithHandles(old);
    if (m_rep->GetFrameCount() > 1) {
        m_repeatsLeft = m_repeatCount;
        ArmAnimation();
    }
}

// Gives back one use taken by FitToRep. With none outstanding it returns at once, which keeps the
// count from going below zero and leaves the timer alone.
void QVImage::EndRepUpdate()
{
    if (m_repUses == 0) return;
    if (auto cancel = QVRuntimeServicesGet().cancel_timer) cancel(*this, QVNAME("internal"));
    // An animation that was running goes on from its current frame rather
    // than stopping with the cancelled timer.
    if (m_animationQueued) {
        // The flag described the timer just cancelled, so it is cleared before the next frame is
        // queued afresh.
        m_animationQueued = false;
        QueueNextFrame();
    }
    if (IsOpen()) EndEditing();
    m_repUses -= 1;
}

void QVImage::Open()
{
    // Read before the base class opens the control, so that repeated opens do not each take
    // another use.
    const bool first = !IsOpen();
    QVControl::Open();
    if (first && IsBuffered()) FitToRep();
}

void QVImage::SetVisible(QVExecContext& context, uint32_t part, bool setting)
{
    const bool was_visible = IsVisible(true);
    QVControl::SetVisible(context, part, setting);
    const bool visible = IsVisible(true);
    // A buffered image keeps its use while hidden; others give one back here.
    if (!IsBuffered() && !visible && m_rep != nullptr) EndRepUpdate();
    if (!was_visible && visible && m_rep != nullptr && m_rep->GetFrameCount() > 1) QueueNextFrame();
    if (visible != was_visible) NotifyDependants(false);
}

// ---- locked bitmaps ------------------------------------------------------------

bool QVImage::LockBitmap(
    bool premultiplied, bool update_transform, const QVImageSize* size, QVImageBitmap*& r_bitmap)
{
    // One bitmap is lent at a time.
    if (m_lockedBitmap != nullptr) return false;
    const uint32_t width = size != nullptr ? size->width : m_rect.width;
    const uint32_t height = size != nullptr ? size->height : m_rect.height;
    if (update_transform) UpdateTransform();
    if (m_rep == nullptr) return false;
    // The ratios stretch the picture from the control's rectangle to the requested size: 200 asked
    // of a control 100 wide gives 2. An empty side uses 1 to avoid dividing by zero.
    const float x_ratio = m_rect.width != 0 ? float(width) / float(m_rect.width) : 1.0f;
    const float y_ratio = m_rect.height != 0 ? float(height) / float(m_rect.height) : 1.0f;
    QVImageBitmap* bitmap = nullptr;
    if (m_rep->GetType() == kQVImageRepTypeDrawing) {
        // A drawing has no frames: it is played into a bitmap of its own.
        const QVGAffineTransform base
            = m_transformValid ? m_transform : QVGAffineTransformMakeIdentity();
        if (!RenderDrawing(QVGAffineTransformScale(base, x_ratio, y_ratio), width, height, bitmap))
            return false;
        if (!premultiplied) QVImageBitmapUnpremultiply(bitmap);
        m_lockedBitmap = bitmap;
        r_bitmap = bitmap;
        return true;
    }
    bool has_transform = false;
    QVGAffineTransform transform = QVGAffineTransformMakeIdentity();
    QVImageRep* source = GetSourceRep(has_transform, transform);
    // Without a transform of its own, the source starts from identity, whatever the call left in
    // the variable.
    if (!has_transform) transform = QVGAffineTransformMakeIdentity();
    transform = QVGAffineTransformScale(transform, x_ratio, y_ratio);
    const uint32_t index = uint32_t(std::max<int16_t>(m_currentFrame, 0));
    QVImageFrame frame {};
    const float density = DensityOf(transform);
    // From here the frame is locked, so every path out must either unlock it or record it for
    // ReleaseBitmapCache.
    if (source == nullptr || !source->LockFrame(index, density, frame)) return false;
    // Frame pixels to rep points first.
    uint32_t natural_width = 0, natural_height = 0;
    if (!source->GetGeometry(natural_width, natural_height))
        GetNaturalSize(natural_width, natural_height);
    const uint32_t frame_width = QVGImageGetWidth(frame.image);
    const uint32_t frame_height = QVGImageGetHeight(frame.image);
    // Example: a frame 200 pixels wide for a rep 100 points wide contributes 0.5. Shown at twice
    // the control's size, 0.5 * 2 gives 1, so the frame can be used without resampling.
    transform = QVGAffineTransformConcat(transform,
        QVGAffineTransformMakeScale(float(natural_width) / float(std::max(frame_width, 1u)),
            float(natural_height) / float(std::max(frame_height, 1u))));
    QVGRaster raster {};
    const bool shown_as_is = IsIdentity(transform) && frame_width == width && frame_height == height
        && QVGImageGetRaster(frame.image, raster);
    if (shown_as_is && premultiplied && raster.format == kQVGRasterFormatPremultiplied) {
        // The frame's own pixels are the bitmap: lent, the frame kept locked.
        QVImageBitmapFromRaster(m_lockedView, raster);
        QVImageBitmapCheckTransparency(&m_lockedView);
        m_lockedImage = frame.image;
        m_lockedIndex = index;
        m_lockedOwner = source;
        // The reference keeps the rep alive until its frame is unlocked, even if the image changes
        // to another rep meanwhile.
        source->Retain();
        m_lockedBitmap = &m_lockedView;
        r_bitmap = m_lockedBitmap;
        return true;
    }
    if (shown_as_is && !premultiplied && LendBitmapFrame(source, index, density, width, height)) {
        // The bitmap frame has its own lock, so the image frame taken above is no longer needed.
        source->UnlockFrame(index, frame);
        r_bitmap = m_lockedBitmap;
        return true;
    }
    bool done;
    if (shown_as_is) {
        // The same pixels in another form: a copy.
        done = QVImageBitmapCopyFromRaster(raster, premultiplied, bitmap);
    } else {
        done = RenderFrame(frame.image, transform, QVImageFilterForQuality(m_resizeQuality), width,
            height, bitmap);
        if (done && !premultiplied) QVImageBitmapUnpremultiply(bitmap);
    }
    source->UnlockFrame(index, frame);
    if (!done) return false;
    // m_lockedOwner stays null for a bitmap made here; that is how IsBitmapLent and
    // ReleaseBitmapCache know the image owns it.
    m_lockedBitmap = bitmap;
    r_bitmap = bitmap;
    return true;
}

// On success the bitmap frame stays locked and the rep retained, both recorded for
// ReleaseBitmapCache. On failure neither is held and the members are untouched, so LockBitmap can
// go on to copy.
bool QVImage::LendBitmapFrame(
    QVImageRep* source, uint32_t index, float density, uint32_t width, uint32_t height)
{
    QVImageBitmap* bitmap = nullptr;
    if (!source->LockBitmapFrame(index, density, bitmap)) return false;
    // Lent only when it is the frame as it shows.
    if (bitmap->width != width || bitmap->height != height) {
        source->UnlockBitmapFrame(index, bitmap);
        return false;
    }
    QVImageBitmapCheckTransparency(bitmap);
    m_lockedOwner = source;
    source->Retain();
    m_lockedIndex = index;
    m_lockedBitmap = bitmap;
    return true;
}

// Undoes whichever kind of lock LockBitmap took, and does nothing when there is none, so failure
// paths may call it freely.
void QVImage::ReleaseBitmapCache()
{
    if (m_lockedBitmap == nullptr) return;
    if (m_lockedBitmap == &m_lockedView) {
        // A lent frame: the frame's lock and the rep's reference go.
        QVImageFrame frame { m_lockedImage, 1.0f, 1.0f };
        m_lockedOwner->UnlockFrame(m_lockedIndex, frame);
        m_lockedImage = nullptr;
        m_lockedView = {};
    } else if (m_lockedOwner != nullptr) {
        // A lent bitmap frame goes back to its rep.
        m_lockedOwner->UnlockBitmapFrame(m_lockedIndex, m_lockedBitmap);
    } else {
        QVImageBitmapDestroy(m_lockedBitmap);
    }
    // The reference goes last: it may be what keeps the rep alive, and the unlock calls above
    // still use it.
    if (m_lockedOwner != nullptr) m_lockedOwner->Release();
    m_lockedOwner = nullptr;
    m_lockedBitmap = nullptr;
}

// Plays the drawing at its natural size and leaves all scaling to the transform. The result is
// premultiplied; LockBitmap converts it when straight pixels are wanted.
bool QVImage::RenderDrawing(
    const QVGAffineTransform& transform, uint32_t width, uint32_t height, QVImageBitmap*& r_bitmap)
{
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint32_t natural_width = 0, natural_height = 0;
    if (!QVImageRepGetBytes(m_rep, bytes, size)
        || !m_rep->GetGeometry(natural_width, natural_height))
        return false;
    QVImageBitmap* bitmap = nullptr;
    if (!QVImageBitmapCreate(std::max<uint32_t>(width, 1), std::max<uint32_t>(height, 1), bitmap))
        return false;
    QVImageBitmapClear(bitmap);
    QVGRaster raster;
    QVImageBitmapGetRaster(raster, bitmap, true);
    QVGContext* context = nullptr;
    if (!QVGContextCreateWithRaster(raster, context)) {
        QVImageBitmapDestroy(bitmap);
        return false;
    }
    QVGContextConcatTransform(context, transform);
    const QVGRectangle area { 0, 0, float(natural_width), float(natural_height) };
    QVGContextRenderDrawing(context, bytes, size, area, area);
    QVGContextRelease(context);
    QVImageBitmapCheckTransparency(bitmap);
    r_bitmap = bitmap;
    return true;
}

bool QVImage::LockBitmapInPlace(bool premultiplied, QVImageBitmap*& r_bitmap)
{
    if (m_lockedBitmap != nullptr) return false;
    // The picture being painted is read as it is, editing going on.
    m_usedInPlace = m_rep != nullptr && m_rep->GetType() != kQVImageRepTypeEditor;
    if (m_usedInPlace) {
        // Remembers whether the flag was clear, so that release removes it only if it was set
        // here. While set, it stops FitToRep from moving or resizing the control.
        m_lockedInPlace = (m_flags & kQVImageFlagLockLocation) == 0;
        m_flags |= kQVImageFlagLockLocation;
        FitToRep();
    }
    if (LockBitmap(premultiplied, true, nullptr, r_bitmap)) return true;
    // Also undoes the use and the flag when no bitmap could be locked.
    ReleaseBitmapInPlace();
    return false;
}

void QVImage::ReleaseBitmapInPlace()
{
    // The bitmap goes back before the use that covered it ends.
    ReleaseBitmapCache();
    if (m_usedInPlace) EndRepUpdate();
    if (m_lockedInPlace) m_flags &= ~kQVImageFlagLockLocation;
    m_lockedInPlace = m_usedInPlace = false;
}

bool QVImage::IsBitmapLent() const
{
    // Both kinds of lent frame record an owner; a bitmap rendered or copied for the lock does not.
    return m_lockedBitmap != nullptr && m_lockedOwner != nullptr;
}

bool QVImage::CopyBitmap(bool update_transform, QVImageBitmap*& r_bitmap)
{
    return CopyBitmapAt(update_transform, nullptr, r_bitmap);
}

bool QVImage::CopyBitmap(QVImageBitmap*& r_bitmap)
{
    return CopyBitmapAt(true, nullptr, r_bitmap);
}

bool QVImage::CopyBitmapAtSize(uint32_t width, uint32_t height, QVImageBitmap*& r_bitmap)
{
    const QVImageSize size { width, height };
    return CopyBitmapAt(true, &size, r_bitmap);
}

// Yields straight, not premultiplied, pixels that the caller owns, and leaves the image with no
// locked bitmap. It fails while another lock is held.
bool QVImage::CopyBitmapAt(bool update_transform, const QVImageSize* size, QVImageBitmap*& r_bitmap)
{
    QVImageBitmap* locked = nullptr;
    if (!LockBitmap(false, update_transform, size, locked)) return false;
    // A bitmap made for the lock is the caller's; a lent one is copied.
    bool done = true;
    if (IsBitmapLent()) {
        done = QVImageBitmapCopy(locked, r_bitmap);
        if (done) QVImageBitmapCheckTransparency(r_bitmap);
        // Released even if the copy failed, so the frame does not stay locked.
        ReleaseBitmapCache();
    } else {
        r_bitmap = locked;
        // Forgetting the pointer hands over ownership; otherwise a later release would destroy the
        // caller's bitmap.
        m_lockedBitmap = nullptr;
    }
    return done;
}

bool QVImageLockBitmap(QVImage& image, bool premultiplied, bool update_transform,
    const QVImageSize* size, QVImageBitmap*& r_bitmap)
{
    return image.LockBitmap(premultiplied, update_transform, size, r_bitmap);
}

void QVImageReleaseBitmapCache(QVImage& image)
{
    image.ReleaseBitmapCache();
}

// ---- the window shape ------------------------------------------------------------

bool QVImage::LockShape(QVObjectShape& r_shape)
{
    QVImageBitmap* bitmap = nullptr;
    // LockBitmap is tested last, so falling back to the control's own shape never leaves a bitmap
    // locked by this call.
    if ((m_flags & kQVObjectFlagShowBorder) != 0 || GetFocusBorderWidth() != 0 || m_rep == nullptr
        || m_rep->GetType() == kQVImageRepTypeDrawing || !LockBitmap(true, true, nullptr, bitmap))
        return QVControl::LockShape(r_shape);
    if (!bitmap->has_transparency) {
        // An opaque shape needs only the rectangle, so the bitmap is given back now and
        // UnlockShape has nothing to do.
        ReleaseBitmapCache();
        r_shape.kind = kQVObjectShapeOpaque;
        r_shape.rectangle = m_rect;
        return true;
    }
    r_shape.kind = kQVObjectShapeMask;
    r_shape.rectangle = m_rect;
    // The mask points into the locked bitmap, so the lock must last until UnlockShape.
    r_shape.mask = { bitmap->pixels, bitmap->width, bitmap->height, bitmap->stride, m_rect.x,
        m_rect.y, 1.0f };
    return true;
}

void QVImage::UnlockShape(QVObjectShape& shape)
{
    if (shape.kind == kQVObjectShapeMask) ReleaseBitmapCache();
}
