// The headless window's in-memory pixels and the context the painter draws
// into them through.

#include "QVWindowSurface.h"

#include <new>

// Keeps a headless window's pixels in a memory buffer and draws into them through one graphics
// context that points at that buffer. SetSize makes both together or leaves neither, so the other
// methods test for null before they touch them. LockGraphics saves the context's state and
// UnlockGraphics restores it, so a successful lock needs one unlock with the same context.
QVHeadlessWindowSurface::~QVHeadlessWindowSurface()
{
    Free();
}

void QVHeadlessWindowSurface::Free()
{
    // The context draws into m_pixels, so it is released before the buffer goes.
    if (m_context != nullptr) QVGContextRelease(m_context);
    m_context = nullptr;
    m_pixels.reset();
    m_width = m_height = 0;
}

bool QVHeadlessWindowSurface::SetSize(uint32_t width, uint32_t height)
{
    if (width == m_width && height == m_height && m_context != nullptr) return true;
    Free();
    // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits, but here it exceeds
    // the limit and is refused.
    uint64_t count = uint64_t(width) * height;
    if (count == 0 || count > kQVMaxRasterPixels) return false;
    m_pixels.reset(new (std::nothrow) uint32_t[size_t(count)]());
    if (m_pixels == nullptr) return false;
    if (!QVGContextCreateWithPixels(
            width, height, width * 4, m_pixels.get(), kQVGHasAlpha, m_context)) {
        Free();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

uint32_t QVHeadlessWindowSurface::GetPixel(uint32_t x, uint32_t y) const
{
    if (m_pixels == nullptr || x >= m_width || y >= m_height) return 0;
    return m_pixels[size_t(y) * m_width + x];
}

bool QVHeadlessWindowSurface::LockGraphics(const QVGIntegerRectangle& area, QVGContext*& r_context)
{
    r_context = nullptr;
    if (m_context == nullptr || area.width == 0 || area.height == 0) return false;
    QVGContextSave(m_context);
    QVGContextResetTransform(m_context);
    QVGContextClipToRect(m_context,
        { float(area.x), float(area.y), float(area.width), float(area.height) });
    r_context = m_context;
    return true;
}

void QVHeadlessWindowSurface::UnlockGraphics(QVGContext* context)
{
    if (context != nullptr && context == m_context) QVGContextRestore(m_context);
}
