// A window's pixels as the stack's painter sees them: a surface lends a
// graphics-layer context over an area of the window (device pixels, the
// window's top-left at 0, 0) and takes it back when the drawing is done. The
// headless screen's windows keep their pixels in memory, so a paint request
// really draws and tests can read what it drew.
#pragma once

#include "QVGraphicsLayer.h"

#include <stdint.h>

#include <memory>

// The most pixels a window surface or a snapshot raster holds (4096 by 4096,
// 64 MiB): sizes come from scripts and stack files, and a larger one is
// refused rather than allocated.
constexpr uint64_t kQVMaxRasterPixels = uint64_t(4096) * 4096;

class QVWindowSurface {
public:
    virtual ~QVWindowSurface() = default;
    // A context clipped to the area, its transform the identity in device
    // pixels; false when nothing can be drawn there. Pair with
    // UnlockGraphics.
    virtual bool LockGraphics(const QVGIntegerRectangle& area, QVGContext*& r_context) = 0;
    virtual void UnlockGraphics(QVGContext* context) = 0;
};

// The headless window's surface: 32-bit premultiplied pixels, cleared to
// transparent black whenever its size changes.
class QVHeadlessWindowSurface final : public QVWindowSurface {
public:
    QVHeadlessWindowSurface() = default;
    ~QVHeadlessWindowSurface() override;
    QVHeadlessWindowSurface(const QVHeadlessWindowSurface&) = delete;
    QVHeadlessWindowSurface& operator=(const QVHeadlessWindowSurface&) = delete;

    // Makes the pixels of the size; false (no pixels) when they cannot be
    // had.
    bool SetSize(uint32_t width, uint32_t height);
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // The pixel as 0xAARRGGBB (premultiplied); 0 outside the surface.
    uint32_t GetPixel(uint32_t x, uint32_t y) const;

    bool LockGraphics(const QVGIntegerRectangle& area, QVGContext*& r_context) override;
    void UnlockGraphics(QVGContext* context) override;

private:
    void Free();

    std::unique_ptr<uint32_t[]> m_pixels;
    QVGContext* m_context { nullptr };
    uint32_t m_width { 0 };
    uint32_t m_height { 0 };
};
