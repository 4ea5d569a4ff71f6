// The surface's image compositing, and the headless window's in-memory
// pixels and the context the painters draw into them through.

#include "QVRedrawSurface.h"

#include "QVSurfaceCombiners.h"

#include "QVGraphics.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Below 2^24 a float holds whole numbers exactly and fits an int32_t, so the later casts lose
// nothing. NaN fails the equality and infinity fails the limit.
bool IsWhole(float value)
{
    return std::nearbyint(value) == value && std::fabs(value) < float(1 << 24);
}

} // namespace

// Every false comes before a pixel is touched, so CompositeImage can still draw the whole image
// through a context. True also covers a destination wholly outside the surface.
bool QVRedrawSurface::CompositeUnscaled(const QVGRectangle& destination, const QVGImage* image,
    const QVGRectangle& source, float opacity, QVGBlendMode mode)
{
    // Only whole pixels onto whole pixels at one scale, under the modes the
    // graphics layer composites as source-over (copy among them).
    if (image == nullptr || destination.width != source.width
        || destination.height != source.height)
        return false;
    if (mode != kQVGBlendModeSourceOver && mode != kQVGBlendModeCopy) return false;
    for (float value : { destination.x, destination.y, destination.width, destination.height,
             source.x, source.y })
        if (!IsWhole(value)) return false;
    QVGRaster picture {};
    if (!QVGImageGetRaster(image, picture) || picture.pixels == nullptr
        || picture.format != kQVGRasterFormatPremultiplied)
        return false;
    // The rows are read straight from the picture's memory, so the source must lie wholly inside
    // it.
    if (source.x < 0 || source.y < 0 || source.x + source.width > float(picture.width)
        || source.y + source.height > float(picture.height))
        return false;
    const QVGIntegerRectangle area { int32_t(destination.x), int32_t(destination.y),
        uint32_t(destination.width), uint32_t(destination.height) };
    QVGRaster raster {};
    QVGIntegerRectangle locked {};
    // Nothing of the destination on the surface: nothing to draw.
    if (area.width == 0 || area.height == 0 || !LockRaster(area, raster, locked)) return true;
    // LockRaster may have cut off the left or top, and the source start moves by the same amount:
    // with destination x -10 and source x 5, locked.x is 0 and the column is 5 + 10 = 15.
    const uint32_t column = uint32_t(source.x) + uint32_t(locked.x - area.x);
    const uint32_t row = uint32_t(source.y) + uint32_t(locked.y - area.y);
    // The stride counts bytes, so the row is added to a byte pointer; the column counts pixels and
    // is added after the cast.
    const auto* from = reinterpret_cast<const uint32_t*>(
                           static_cast<const uint8_t*>(picture.pixels) + size_t(row) * picture.stride)
        + column;
    // The opacity as the graphics layer takes it: 255 times it, truncated.
    const float scaled = 255.0f * opacity;
    // The negated test also sends NaN to 0. An opacity of 0.5 gives 127.5, hence 127.
    const uint8_t alpha = !(scaled > 0) ? 0 : scaled >= 255.0f ? 255 : uint8_t(scaled);
    QVSurfaceCombineSrcOver(static_cast<uint32_t*>(raster.pixels), int32_t(raster.stride), from,
        picture.stride, locked.width, locked.height, alpha);
    UnlockRaster(locked, raster);
    return true;
}

// Tries the direct pixel path first and falls back to a context. A null image draws nothing but
// still answers true if the context could be locked.
bool QVRedrawSurface::CompositeImage(const QVGRectangle& destination, const QVGImage* image,
    const QVGRectangle& source, float opacity, QVGBlendMode mode)
{
    if (CompositeUnscaled(destination, image, source, opacity, mode)) return true;
    QVGIntegerRectangle area = QVGRectangleGetIntegerBounds(destination);
    QVGContext* context = nullptr;
    if (!LockContext(area, context)) return false;
    QVGContextSetBlendMode(context, mode);
    QVGContextSetOpacity(context, opacity);
    if (image != nullptr)
        QVGContextDrawRectOfImage(context, image, source, destination, kQVGImageFilterNone);
    UnlockContext(context);
    return true;
}

QVHeadlessWindowSurface::~QVHeadlessWindowSurface()
{
    Free();
}

void QVHeadlessWindowSurface::Free()
{
    // The context draws into m_pixels, so it goes before the memory does.
    if (m_context != nullptr) QVGContextRelease(m_context);
    m_context = nullptr;
    m_pixels.reset();
    m_width = m_height = 0;
}

bool QVHeadlessWindowSurface::SetSize(uint32_t width, uint32_t height)
{
    // An unchanged size keeps the pixels as drawn. The context test stops a 0 by 0 request from
    // passing as done when nothing is allocated.
    if (width == m_width && height == m_height && m_context != nullptr) return true;
    Free();
    // Multiplied in 64 bits, since 65536 by 65536 would wrap to 0 in 32. The limit also keeps
    // width * 4 below within 32 bits.
    uint64_t count = uint64_t(width) * height;
    if (count == 0 || count > kQVMaxRasterPixels) return false;
    // The trailing parentheses zero the pixels.
    m_pixels.reset(new (std::nothrow) uint32_t[size_t(count)]());
    if (m_pixels == nullptr) return false;
    if (!QVGContextCreateWithPixels(
            width, height, width * 4, m_pixels.get(), kQVGHasAlpha, m_context)) {
        Free();
        return false;
    }
    // Stored only once both pixels and context exist, so a failed call leaves the size at 0 by 0.
    m_width = width;
    m_height = height;
    return true;
}

uint32_t QVHeadlessWindowSurface::GetPixel(uint32_t x, uint32_t y) const
{
    if (m_pixels == nullptr || x >= m_width || y >= m_height) return 0;
    return m_pixels[size_t(y) * m_width + x];
}

bool QVHeadlessWindowSurface::LockContext(const QVGIntegerRectangle& area, QVGContext*& r_context)
{
    r_context = nullptr;
    if (m_context == nullptr || area.width == 0 || area.height == 0) return false;
    // All locks share one context, so its state is saved here and UnlockContext restores it,
    // dropping the clip and whatever the painter set.
    QVGContextSave(m_context);
    // The reset comes before the clip because the clip rectangle is read through the current
    // transform.
    QVGContextResetTransform(m_context);
    QVGContextClipToRect(
        m_context, { float(area.x), float(area.y), float(area.width), float(area.height) });
    r_context = m_context;
    return true;
}

void QVHeadlessWindowSurface::UnlockContext(QVGContext* context)
{
    // Restores only for this surface's own context, keeping restores paired with the saves.
    if (context != nullptr && context == m_context) QVGContextRestore(m_context);
}

QVGRaster QVHeadlessWindowSurface::GetRaster() const
{
    // The raster borrows the pixels: its pointer is good until the size changes or the surface is
    // destroyed.
    return { kQVGRasterFormatPremultiplied, m_width, m_height, m_width * 4, m_pixels.get() };
}

bool QVHeadlessWindowSurface::LockRaster(
    const QVGIntegerRectangle& area, QVGRaster& r_raster, QVGIntegerRectangle& r_locked)
{
    r_raster = { kQVGRasterFormatPremultiplied, 0, 0, 0, nullptr };
    r_locked = { 0, 0, 0, 0 };
    if (m_pixels == nullptr) return false;
    // The edges are worked out in 64 bits so that x + width cannot overflow. On a surface 100
    // wide, x -10 and width 30 give left 0 and right 20.
    int64_t left = std::max<int64_t>(area.x, 0);
    int64_t top = std::max<int64_t>(area.y, 0);
    int64_t right = std::min<int64_t>(int64_t(area.x) + area.width, m_width);
    int64_t bottom = std::min<int64_t>(int64_t(area.y) + area.height, m_height);
    if (right <= left || bottom <= top) return false;
    r_locked = { int32_t(left), int32_t(top), uint32_t(right - left), uint32_t(bottom - top) };
    // The stride stays that of the whole surface: on one 100 wide, an area at (5, 2) starts at
    // pixel 205 and its rows are 400 bytes apart.
    r_raster = { kQVGRasterFormatPremultiplied, r_locked.width, r_locked.height, m_width * 4,
        m_pixels.get() + size_t(top) * m_width + size_t(left) };
    return true;
}

// LockRaster lends a pointer into m_pixels itself, so the drawing is already in place.
void QVHeadlessWindowSurface::UnlockRaster(const QVGIntegerRectangle&, const QVGRaster&) { }
