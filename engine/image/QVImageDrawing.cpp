// Drawing the image control's picture through the drawing interface: at
// its rectangle, scaled into another rectangle, centred on a point or
// placed in a box; the placeholder of a picture that cannot be drawn.

#include "QVImage.h"

#include "QVImageEditor.h"
#include "QVImageRep.h"
#include "QVImageReps.h"

#include "QVContext.h"
#include "QVGDrawing.h"
#include "QVObjectDrawing.h"

#include "QVRectangle.h"

#include <algorithm>
#include <cmath>

namespace {

// True when the transform has no cross terms. Scaling, mirroring and moving all pass; a quarter
// turn or a shear does not. GetSourceRep needs this because a resampled rep is described by a size
// and two flips alone.
bool IsIdentityScaleFree(const QVGAffineTransform& t)
{
    return t.b == 0 && t.c == 0;
}

// The larger of two sums of absolute coefficients, so a mirrored picture has the same density as
// an unmirrored one. Scales of 2 and 3 give 3, and a plain quarter turn gives 1.
float DensityOf(const QVGAffineTransform& t)
{
    return std::max(std::fabs(t.a) + std::fabs(t.c), std::fabs(t.b) + std::fabs(t.d));
}

// A frame decoded whole from JPEG file bytes lends the descriptor those
// bytes, so that a printer can write the file's own data; frames at another
// density or of another size came through a resampling and do not.
void AttachJpegBytes(QVImageRep& source, const QVImageFrame& frame, QVImageDescriptor& descriptor)
{
    // The descriptor only borrows these bytes from the rep, so it must be drawn before the frame
    // is unlocked.
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint32_t width = 0, height = 0;
    // FF D8 FF is how a JPEG file starts. The size is tested first, so data shorter than three
    // bytes is never indexed.
    if (source.GetType() != kQVImageRepTypeEncoded || !QVImageRepGetBytes(&source, bytes, size)
        || size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return;
    // A scale of 0 counts as unscaled, the same as 1. The centre flag is read from the descriptor,
    // so the caller has to set it before calling here.
    if ((frame.x_scale != 0 && frame.x_scale != 1) || (frame.y_scale != 0 && frame.y_scale != 1)
        || (descriptor.flags & kQVImageDescriptorHasCentre) != 0
        || !source.GetGeometry(width, height))
        return;
    // The decoded image must have the rep's own size: an 800 x 600 file decoded to 400 x 300 lends
    // no bytes.
    const QVGSize decoded = QVGImageGetSize(frame.image);
    if (uint32_t(decoded.width) != width || uint32_t(decoded.height) != height) return;
    descriptor.compressed_kind = kQVImageCompressedJPEG;
    descriptor.compressed_data = bytes;
    descriptor.compressed_size = size;
}

} // namespace

// The pointer is cleared after the release, so calling this again does nothing, and GetSourceRep
// can tell that it has no resampled rep to return.
void QVImage::ReleaseResampled()
{
    if (m_resampled != nullptr) m_resampled->Release();
    m_resampled = nullptr;
}

void QVImage::GetNaturalSize(uint32_t& r_width, uint32_t& r_height)
{
    // While a natural resize runs, the size stored for it wins over what the rep reports.
    if (IsNaturalResizing()) {
        r_width = m_resizeNaturalWidth;
        r_height = m_resizeNaturalHeight;
        return;
    }
    // Without a rep that knows its size the rectangle stands in, which makes UpdateTransform see
    // no scaling.
    if (m_rep != nullptr && m_rep->GetGeometry(r_width, r_height)) return;
    r_width = m_rect.width;
    r_height = m_rect.height;
}

void QVImage::UpdateTransform()
{
    // An angle takes precedence: the flips and the scaling below are not reached for a turned
    // picture.
    if (m_angle != 0) {
        ComputeRotationTransform(m_angle);
        // A turned picture never draws from a resampled rep.
        ReleaseResampled();
        return;
    }
    uint32_t natural_width, natural_height;
    GetNaturalSize(natural_width, natural_height);
    const bool flip_h = (m_flips & kQVImageFlipHorizontal) != 0;
    const bool flip_v = (m_flips & kQVImageFlipVertical) != 0;
    // A natural size of zero counts as unscaled, which keeps the divisions below from dividing by
    // zero.
    const bool scaled = natural_width != 0 && natural_height != 0
        && (natural_width != m_rect.width || natural_height != m_rect.height);
    // When this is false the transform is the identity, and drawing goes ahead without one.
    m_transformValid = scaled || flip_h || flip_v;
    if (!m_transformValid) {
        m_transform = QVGAffineTransformMakeIdentity();
        ReleaseResampled();
        return;
    }
    // Flipped about the natural centre, then scaled to the rectangle.
    const float x_scale = scaled ? float(m_rect.width) / float(natural_width) : 1.0f;
    const float y_scale = scaled ? float(m_rect.height) / float(natural_height) : 1.0f;
    // A flip negates the scale and moves the picture back by its scaled size. For a picture 100
    // wide flipped into a rectangle 50 wide, a is -0.5 and the offset 50, so x 0 lands at 50 and x
    // 100 at 0.
    m_transform = QVGAffineTransformMake(flip_h ? -x_scale : x_scale, 0, 0,
        flip_v ? -y_scale : y_scale, flip_h ? float(natural_width) * x_scale : 0.0f,
        flip_v ? float(natural_height) * y_scale : 0.0f);
    // A resampled rep that no longer fits is dropped.
    if (m_resampled != nullptr
        && !QVImageRepMatchesResampled(
            m_resampled, m_rect.width, m_rect.height, m_transform.a < 0, m_transform.d < 0, m_rep))
        ReleaseResampled();
}

// Picks what DrawPicture draws from: a rep resampled to the rectangle's exact size, or the
// picture's own rep with its transform. The pointer is borrowed from this image either way. With
// the resampled rep the size and flips are already in its pixels, so r_has_transform stays false
// and r_transform is not written.
QVImageRep* QVImage::GetSourceRep(bool& r_has_transform, QVGAffineTransform& r_transform)
{
    r_has_transform = false;
    if (m_rep != nullptr && m_transformValid && IsIdentityScaleFree(m_transform)
        && m_resizeQuality == kQVImageQualityBest && !HasCenterRect()) {
        // The flips are the signs of the scales, whatever their size.
        const bool flip_h = m_transform.a < 0;
        const bool flip_v = m_transform.d < 0;
        // The resampled rep is kept between draws and made again only when the size, the flips or
        // the rep it came from no longer match.
        if (!QVImageRepMatchesResampled(
                m_resampled, m_rect.width, m_rect.height, flip_h, flip_v, m_rep)) {
            ReleaseResampled();
            QVImageRepCreateResampled(
                m_rect.width, m_rect.height, flip_h, flip_v, m_rep, m_resampled);
        }
        // If no resampled rep could be made, the picture is still drawn from its own rep through
        // the transform.
        if (m_resampled != nullptr) return m_resampled;
    }
    r_has_transform = m_transformValid;
    r_transform = m_transform;
    return m_rep;
}

void QVImage::DrawPlaceholder(QVContext& context, const QVRectangle& rect)
{
    uint16_t style;
    QVPattern* pattern;
    int16_t x, y;
    // The fill style is read first and put back at the end, because the stipple set here would
    // otherwise carry over into whatever is drawn next.
    context.GetFillStyle(style, pattern, x, y);
    QVObjectSetForeground(context, *this, kQVColorSlotBackground, false, false, false);
    context.SetBackground(context.GetGrayColor());
    context.SetFillStyle(kQVFillStyleOpaqueStippled, nullptr, 0, 0);
    context.FillRect(rect, QVShapeInset::kOnEdge);
    context.SetFillStyle(style, pattern, x, y);
    context.SetBackground(context.GetWhiteColor());
}

void QVImage::DrawPicture(QVContext& context, int16_t sx, int16_t sy, uint16_t sw, uint16_t sh,
    int16_t dx, int16_t dy, uint16_t dw, uint16_t dh)
{
    // The source rectangle is measured in the picture as the control shows it, after its
    // transform. A destination of another size adds a further scale on top.
    const QVRectangle destination { dx, dy, dw, dh };
    if (m_rep == nullptr) {
        // Without a rep the placeholder shows only when a file name is set; an image that has
        // neither draws nothing.
        if (m_fileName != nullptr) DrawPlaceholder(context, destination);
        return;
    }
    // During a natural resize the transform is left alone, so that the picture is cropped by the
    // moving rectangle and not stretched to it.
    if (!IsNaturalResizing()) UpdateTransform();
    if (m_rep->GetType() == kQVImageRepTypeDrawing) {
        if (!PlayDrawing(context, sx, sy, sw, sh, dx, dy, dw, dh))
            DrawPlaceholder(context, destination);
        return;
    }
    bool has_transform = false;
    QVGAffineTransform transform = QVGAffineTransformMakeIdentity();
    QVImageRep* source = GetSourceRep(has_transform, transform);
    // GetSourceRep also hands out m_transform when it is not valid, so it is replaced here before
    // anything multiplies into it.
    if (!has_transform) transform = QVGAffineTransformMakeIdentity();
    // Drawing a 100 x 50 source into 200 x 100 adds a scale of 2 both ways. An empty source skips
    // this, as it would divide by zero.
    if ((dw != sw || dh != sh) && sw != 0 && sh != 0) {
        transform
            = QVGAffineTransformScale(transform, float(dw) / float(sw), float(dh) / float(sh));
        has_transform = true;
    }
    // The density covers the context's transform and the picture's together: a picture at half
    // size on a context scaled by 2 asks for density 1.
    const float density
        = DensityOf(QVGAffineTransformConcat(context.GetDeviceTransform(), transform));
    QVImageFrame frame {};
    // A negative current frame draws frame 0.
    const uint32_t index = uint32_t(std::max<int16_t>(m_currentFrame, 0));
    // A successful lock has to be matched by UnlockFrame with the same index and frame, which is
    // why nothing returns between here and the end.
    if (source == nullptr || !source->LockFrame(index, density, frame)) {
        DrawPlaceholder(context, destination);
        return;
    }
    QVImageDescriptor descriptor {};
    descriptor.flags = has_transform ? uint32_t(kQVImageDescriptorHasTransform) : 0u;
    descriptor.transform = transform;
    if (HasCenterRect()) {
        // The centre is stored as edges and passed on as origin and size: left 10 and right 30
        // become x 10 and width 20.
        descriptor.flags |= kQVImageDescriptorHasCentre;
        descriptor.centre = { float(m_centerRect.left), float(m_centerRect.top),
            float(int32_t(m_centerRect.right) - m_centerRect.left),
            float(int32_t(m_centerRect.bottom) - m_centerRect.top) };
    }
    descriptor.filter = QVGImageFilter(QVImageFilterForQuality(m_resizeQuality));
    descriptor.scale_x = frame.x_scale;
    descriptor.scale_y = frame.y_scale;
    descriptor.image = frame.image;
    // This comes after the flags and the frame's image are filled in, because both decide whether
    // the file's bytes may be attached.
    AttachJpegBytes(*source, frame, descriptor);
    context.DrawImage(descriptor, sx, sy, sw, sh, dx, dy);
    // The descriptor refers to the frame's image, so the frame is given back only once it has been
    // drawn.
    source->UnlockFrame(index, frame);
}

bool QVImage::PlayDrawing(QVContext& context, int16_t sx, int16_t sy, uint16_t sw, uint16_t sh,
    int16_t dx, int16_t dy, uint16_t dw, uint16_t dh)
{
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint32_t width = 0, height = 0;
    // Each failure returns before anything is drawn, so DrawPicture can put the placeholder in the
    // drawing's place.
    if (!QVImageRepGetBytes(m_rep, bytes, size) || !m_rep->GetGeometry(width, height)) return false;
    QVGAffineTransform transform
        = m_transformValid ? m_transform : QVGAffineTransformMakeIdentity();
    if ((dw != sw || dh != sh) && sw != 0 && sh != 0)
        transform
            = QVGAffineTransformScale(transform, float(dw) / float(sw), float(dh) / float(sh));
    QVGContext* graphics = nullptr;
    if (!context.LockGContext(graphics)) return false;
    // The clip, the move and the transform below all end with the matching restore.
    QVGContextSave(graphics);
    if (sx != 0 && sy != 0)
        QVGContextClipToRect(graphics, { float(dx), float(dy), float(sw), float(sh) });
    // Moves the origin so that the source corner falls on the destination corner: with dx 100 and
    // sx 20 the origin goes to 80, and point 20 of an unscaled drawing lands at 100.
    QVGContextTranslate(graphics, float(dx - sx), float(dy - sy));
    QVGContextConcatTransform(graphics, transform);
    const QVGRectangle area { 0, 0, float(width), float(height) };
    QVGContextRenderDrawing(graphics, bytes, size, area, area);
    QVGContextRestore(graphics);
    context.UnlockGContext(graphics);
    return true;
}

void QVImage::Draw(
    QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation, QVDrawSprite sprite)
{
    if (isolation == QVDrawIsolation::AmongOthers && sprite == QVDrawSprite::No) {
        context.SetInk(m_ink);
        // The blend level is a percentage, turned into 0 to 255 with the fraction dropped: 100
        // gives 255 and 50 gives 127.
        context.SetOpacity(uint8_t(uint32_t(m_blendLevel) * 255 / 100));
    }
    // An armed animation starts with the first draw that shows it.
    if (m_animationArmed && !m_animationQueued) {
        // The armed flag is cleared before the frame is queued, so a later draw does not start the
        // animation a second time.
        m_animationArmed = false;
        QueueNextFrame();
    }
    const QVRectangle area = QVUtilRectangleIntersect(dirty, m_rect);
    if (area.width == 0 || area.height == 0) return;
    uint32_t natural_width, natural_height;
    GetNaturalSize(natural_width, natural_height);
    // This case is for a rectangle that differs from the natural size while it is being resized.
    // Source and destination have the same size here, so DrawPicture adds no scale.
    if (IsNaturalResizing() && (natural_width != m_rect.width || natural_height != m_rect.height)) {
        // The picture at its own size, cut to what the rectangle shows.
        QVRectangle shown;
        int32_t source_x, source_y;
        ComputeResizeCrop(shown, source_x, source_y);
        // The clip is needed only for the cropped picture and is undone before the border and the
        // overlay are drawn.
        context.Save();
        context.ClipToRect(shown);
        DrawPicture(context, int16_t(source_x), int16_t(source_y), shown.width, shown.height,
            shown.x, shown.y, shown.width, shown.height);
        context.Restore();
    } else {
        DrawPicture(context, 0, 0, m_rect.width, m_rect.height, m_rect.x, m_rect.y, m_rect.width,
            m_rect.height);
    }
    // The border goes over the picture, and the editor's overlay and the magnify frame over both,
    // so this order decides what stays visible.
    if ((m_flags & kQVObjectFlagShowBorder) != 0)
        QVObjectDrawBorderRect(context, *this, m_rect, m_borderWidth);
    if (isolation == QVDrawIsolation::AmongOthers) {
        if (QVImageEditor* editor = GetEditor()) editor->DrawOverlay(context);
        DrawMagnifyFrame(context);
    }
}

namespace {

// Runs 'draw' in the image's own ink and opacity, then puts the context's
// back.
template<typename Draw> void InOwnInk(QVContext& context, uint8_t ink, uint8_t level, Draw draw)
{
    const uint8_t saved_ink = context.GetInk();
    const uint8_t saved_opacity = context.GetOpacity();
    context.SetInk(ink);
    context.SetOpacity(uint8_t(uint32_t(level) * 255 / 100));
    draw();
    context.SetInk(saved_ink);
    context.SetOpacity(saved_opacity);
}

} // namespace

void QVImage::DrawCentered(QVContext& context, int16_t x, int16_t y)
{
    // The halves are whole numbers, so a picture 15 wide starts 7 to the left of x and has its
    // spare pixel on the right.
    const uint16_t w = m_rect.width, h = m_rect.height;
    InOwnInk(context, m_ink, m_blendLevel,
        [&] { DrawPicture(context, 0, 0, w, h, int16_t(x - w / 2), int16_t(y - h / 2), w, h); });
}

void QVImage::DrawAligned(
    QVContext& context, int16_t x, int16_t y, uint16_t width, uint16_t height, uint32_t alignment)
{
    const int32_t w = m_rect.width, h = m_rect.height;
    // A picture 40 wide in a box 100 wide at x 10 starts at 10 + 50 - 20 = 40. One 140 wide starts
    // at -10 and hangs out equally on both sides, since nothing here clips it to the box.
    const int32_t centre_x = x + width / 2 - w / 2;
    const int32_t centre_y = y + height / 2 - h / 2;
    const int32_t right = x + width - w;
    const int32_t bottom = y + height - h;
    int32_t dx = x, dy = y, dw = w, dh = h;
    // Codes 1 to 9 place the picture at its control's size: 1 and 3 at the middle of the left and
    // right edges, 2 and 4 at the middle of the top and bottom, 5 to 8 in the corners and 9 in the
    // centre.
    switch (alignment) {
    case 1:
        dy = centre_y;
        break;
    case 2:
        dx = centre_x;
        break;
    case 3:
        dx = right;
        dy = centre_y;
        break;
    case 4:
        dx = centre_x;
        dy = bottom;
        break;
    // The starting values already are the top left corner.
    case 5:
        break;
    case 6:
        dx = right;
        break;
    case 7:
        dy = bottom;
        break;
    case 8:
        dx = right;
        dy = bottom;
        break;
    case 9:
        dx = centre_x;
        dy = centre_y;
        break;
    // These three fill the box from its top left corner, without keeping the picture's
    // proportions.
    case 10:
    case 11:
    case 12:
        dw = width;
        dh = height;
        break;
    default:
        // An unknown code leaves a destination of no size, so the picture is scaled down to
        // nothing.
        dw = dh = 0;
        break;
    }
    InOwnInk(context, m_ink, m_blendLevel, [&] {
        DrawPicture(context, 0, 0, uint16_t(w), uint16_t(h), int16_t(dx), int16_t(dy), uint16_t(dw),
            uint16_t(dh));
    });
}
