// A window's pixels as the painters see them: the stack's redraw, the tile
// cache's compositor and the visual effects draw onto a redraw surface. A
// surface lends a graphics-layer context or the raw pixels of an area of the
// window (device pixels, the window's top-left at 0, 0) and takes them back
// when the drawing is done, and composites a rectangle of an image onto an
// area. The headless screen's windows keep their pixels in memory, so a
// paint request really draws and tests can read what it drew.
#pragma once

#include "QVGraphicsLayer.h"

#include <stdint.h>

#include <memory>

// The most pixels a window surface or a snapshot raster holds (4096 by 4096,
// 64 MiB): sizes come from scripts and stack files, and a larger one is
// refused rather than allocated.
constexpr uint64_t kQVMaxRasterPixels = uint64_t(4096) * 4096;

class QVRedrawSurface {
public:
    virtual ~QVRedrawSurface() = default;
    // A context clipped to the area, its transform the identity in device
    // pixels; false when nothing can be drawn there. Pair with
    // UnlockContext.
    virtual bool LockContext(const QVGIntegerRectangle& area, QVGContext*& r_context) = 0;
    virtual void UnlockContext(QVGContext* context) = 0;
    // The pixels of the area clipped to the surface: the raster's first pixel
    // is r_locked's top-left corner. False when the clipped area is empty.
    // Pair with UnlockRaster.
    virtual bool LockRaster(
        const QVGIntegerRectangle& area, QVGRaster& r_raster, QVGIntegerRectangle& r_locked)
        = 0;
    virtual void UnlockRaster(const QVGIntegerRectangle& locked, const QVGRaster& raster) = 0;
    // Draws the source rectangle of the image into the destination rectangle
    // (device pixels) with the opacity (0-1) and blend mode, through a
    // context over the destination's integer bounds; false when no context
    // could be had there.
    virtual bool CompositeImage(const QVGRectangle& destination, const QVGImage* image,
        const QVGRectangle& source, float opacity, QVGBlendMode mode);

protected:
    // The image's pixels combined onto the surface's raster directly when
    // nothing is scaled and every edge is on a whole pixel (the common
    // frame of an effect), as the graphics layer would draw them; false
    // when the case is not one of those.
    bool CompositeUnscaled(const QVGRectangle& destination, const QVGImage* image,
        const QVGRectangle& source, float opacity, QVGBlendMode mode);
};

// The headless window's surface: 32-bit premultiplied pixels, cleared to
// transparent black whenever its size changes.
class QVHeadlessWindowSurface final : public QVRedrawSurface {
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
    // The whole surface as a raster (no pixels when it has no size).
    QVGRaster GetRaster() const;

    bool LockContext(const QVGIntegerRectangle& area, QVGContext*& r_context) override;
    void UnlockContext(QVGContext* context) override;
    bool LockRaster(const QVGIntegerRectangle& area, QVGRaster& r_raster,
        QVGIntegerRectangle& r_locked) override;
    void UnlockRaster(const QVGIntegerRectangle& locked, const QVGRaster& raster) override;

private:
    void Free();

    std::unique_ptr<uint32_t[]> m_pixels;
    QVGContext* m_context { nullptr };
    uint32_t m_width { 0 };
    uint32_t m_height { 0 };
};
