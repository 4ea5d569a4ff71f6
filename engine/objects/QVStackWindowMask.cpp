// The window mask: the shape the window shape image gives a stack's window,
// made at the view's scale, and how it limits redraws.

#include "QVStack.h"

#include "QVStackDrawingState.h"
#include "QVStackWindow.h"

#include <cmath>

namespace {

// Renders the stack's shape image into a mask at device resolution and keeps it in the drawing
// state together with its scale. One installed maker function serves every stack; with none
// installed, a shape update leaves the stack unmasked. Replacing the mask marks everything dirty,
// and its bounds are later divided by the stored scale.
QVStackWindowMaskMaker s_maskMaker = nullptr;

// Whether every pixel of the image is opaque.
bool IsPlain(QVGImage* image)
{
    QVGRaster raster {};
    // An image whose pixels cannot be read counts as not plain.
    if (!QVGImageGetRaster(image, raster) || raster.pixels == nullptr) return false;
    if (raster.format == kQVGRasterFormatNoAlpha) return true;
    for (uint32_t y = 0; y < raster.height; y++) {
        // The stride is in bytes, so the row offset is added before the cast.
        auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(raster.pixels) + size_t(y) * raster.stride);
        for (uint32_t x = 0; x < raster.width; x++)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

} // namespace

void QVStackSetWindowMaskMaker(QVStackWindowMaskMaker maker)
{
    s_maskMaker = maker;
}

QVStackWindowMaskMaker QVStackGetWindowMaskMaker()
{
    return s_maskMaker;
}

void QVStack::UpdateWindowMaskFromShape()
{
    if (m_windowShape == 0) return;
    // The headless window keeps no platform region to release.
    QVObject* image = ResolveImageById(m_windowShape);
    if (image == nullptr) return;
    float scale = m_view.device_scale * m_view.scale_factor;
    QVRectangle size = image->GetRect();
    // Fractions are dropped: 25 units at scale 1.5 give 37 pixels, not 37.5.
    auto width = uint32_t(std::trunc(float(size.width) * scale));
    auto height = uint32_t(std::trunc(float(size.height) * scale));
    image->Open();
    QVGImage* mask = s_maskMaker != nullptr ? s_maskMaker(*image, width, height) : nullptr;
    image->Close();
    SetWindowMask(mask);
}

void QVStack::SetWindowMask(QVGImage* mask)
{
    // Clearing an absent mask must not create a drawing state.
    if (mask == nullptr && (m_drawing == nullptr || m_drawing->mask == nullptr)) {
        DirtyAll();
        return;
    }
    QVStackDrawingState* state = EnsureDrawingState();
    if (state == nullptr) {
        // This method owns the mask passed in, so failure has to release it.
        if (mask != nullptr) QVGImageRelease(mask);
        return;
    }
    if (state->mask != nullptr) QVGImageRelease(state->mask);
    state->mask = mask;
    float scale = m_view.device_scale * m_view.scale_factor;
    // GetWindowMaskBounds divides by this, so it must stay above zero.
    state->mask_scale = scale > 0 ? scale : 1.0f;
    state->mask_plain = mask == nullptr || IsPlain(mask);
    DirtyAll();
}

QVGImage* QVStack::GetWindowMask() const
{
    return m_drawing != nullptr ? m_drawing->mask : nullptr;
}

QVRectangle QVStack::GetWindowMaskBounds() const
{
    QVGImage* mask = GetWindowMask();
    // Without a mask the bounds run from -32768 to 32767, the whole coordinate range.
    if (mask == nullptr) return { INT16_MIN, INT16_MIN, UINT16_MAX, UINT16_MAX };
    float scale = m_drawing->mask_scale;
    QVGRectangle bounds { 0, 0, float(QVGImageGetWidth(mask)) / scale,
        float(QVGImageGetHeight(mask)) / scale };
    return QVUtilFloatRectToRectangleOuter(bounds);
}
