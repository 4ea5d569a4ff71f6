// A stack drawn: its current card rendered into a drawing context, the view
// transform and scroll applied for the window, the window's paint requests
// drawn onto its surface, and the snapshots of the window that visual
// effects start from.

#include "QVStack.h"

#include "QVCard.h"
#include "QVObjectDrawing.h"
#include "QVRedrawSurface.h"
#include "QVStackDrawingState.h"
#include "QVStackWindow.h"

#include "QVContext.h"
#include "QVGraphicsContext.h"
#include "QVRegion.h"

#include "QVGlobals.h"
#include "QVUtil.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Extra state bit 19: the stack's rendering is held off.
constexpr uint32_t kExtraRenderingHeld = 1u << 19;
// The menu's scroll bands: their height, and the arrows drawn in them.
constexpr int32_t kBandHeight = 16;
constexpr int32_t kBandInset = 2;
constexpr int32_t kArrowTip = 4;
constexpr int32_t kArrowBase = 9;
constexpr int32_t kArrowHalfWidth = 5;

QVGAffineTransform Inverse(const QVGAffineTransform& transform)
{
    QVGAffineTransform inverse = QVGAffineTransformMakeIdentity();
    QVGAffineTransformInvert(transform, inverse);
    return inverse;
}

QVRectangle Scaled(const QVRectangle& rect, float scale)
{
    QVGRectangle scaled;
    QVUtilFloatRectangleSet(scaled, float(rect.x) * scale, float(rect.y) * scale,
        float(rect.width) * scale, float(rect.height) * scale);
    return QVUtilFloatRectToRectangleOuter(scaled);
}

void FillBlack(QVGContext* context, const QVRectangle& rect)
{
    QVGContextSetFillRGBA(context, 0, 0, 0, 1);
    QVGContextBeginPath(context);
    QVGContextAddRectangle(context, QVUtilRectangleToFloatRect(rect));
    QVGContextFill(context);
}

void ReleaseImage(QVGImage*& x_image)
{
    if (x_image != nullptr) QVGImageRelease(x_image);
    x_image = nullptr;
}

} // namespace

QVStackDrawingState* QVStack::EnsureDrawingState()
{
    if (m_drawing == nullptr) m_drawing = new (std::nothrow) QVStackDrawingState;
    return m_drawing;
}

void QVStack::FreeDrawingState()
{
    if (m_drawing == nullptr) return;
    ReleaseImage(m_drawing->snapshot);
    ReleaseImage(m_drawing->mask);
    delete m_drawing;
    m_drawing = nullptr;
}

QVRectangle QVStack::DrawMenuScrollBands(QVContext* context, const QVRectangle& rect)
{
    int32_t width = m_rect.width;
    int32_t height = m_rect.height;
    int32_t top = rect.y;
    int32_t bottom = int32_t(rect.y) + rect.height;
    int32_t left = rect.x;
    int32_t right = int32_t(rect.x) + rect.width;
    // 1. The card's 3-D border, and the rectangle kept inside it.
    if (context != nullptr && m_currentCard != nullptr)
        QVObjectDrawThreeDBorder(*context, *m_currentCard,
            { 0, 0, uint16_t(width), uint16_t(height) }, kQVBevelNormal, kBandInset);
    left = std::max(left, kBandInset);
    right = std::min(right, width - kBandInset);
    top = std::max(top, kBandInset);
    bottom = std::min(bottom, height - kBandInset);
    auto band = [&](int32_t band_top, int32_t tip, int32_t base) {
        if (context == nullptr || m_currentCard == nullptr) return;
        QVObjectSetForeground(*context, *m_currentCard, kQVDrawBackground, false, false, false);
        context->FillRect({ int16_t(kBandInset), int16_t(band_top + 1),
                              uint16_t(std::max(width - 2 * kBandInset, 0)),
                              uint16_t(kBandHeight - kBandInset) },
            QVShapeInset::kOnEdge);
        context->SetForeground(context->GetBlackColor());
        context->SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        const QVPoint arrow[3] = { { int16_t(width / 2), int16_t(tip) },
            { int16_t(width / 2 + kArrowHalfWidth), int16_t(base) },
            { int16_t(width / 2 - kArrowHalfWidth), int16_t(base) } };
        context->FillPolygon(arrow, 3);
    };
    // 2. The top band while the content is scrolled up.
    if (m_menu.scroll_offset < 0) {
        top = std::max(top, kBandHeight);
        band(0, kArrowTip, kArrowBase);
    }
    // 3. The bottom band while the content reaches below the window.
    if (m_menu.natural_height + m_menu.scroll_offset > height) {
        bottom = std::min(bottom, height - kBandHeight);
        band(height - kBandHeight, height - kArrowTip, height - kArrowBase);
    }
    if (right <= left || bottom <= top) return { int16_t(left), int16_t(top), 0, 0 };
    return { int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top) };
}

void QVStack::Render(QVContext& context, const QVRectangle& rect)
{
    context.SetQuality(kQVDrawQualityNormal);
    context.SetOpacity(255);
    QVRectangle area = rect;
    if (m_menu.scrolling
        && (m_menu.natural_height > int32_t(m_rect.height) || m_menu.scroll_offset != 0))
        area = DrawMenuScrollBands(&context, area);
    if (m_currentCard == nullptr || area.IsEmpty()) return;
    m_currentCard->Draw(context, area);
}

void QVStack::RenderOffscreen(QVGContext* context, const QVRectangle& rect)
{
    QVGContextConcatTransform(context, GetScrollTransform());
    QVRectangle area = QVUtilRectangleTransform(rect, Inverse(GetScrollTransform()));
    std::unique_ptr<QVGraphicsContext> drawing = QVGraphicsContext::Create(context);
    if (drawing == nullptr) return;
    Render(*drawing, area);
}

void QVStack::RenderView(QVGContext* context, const QVRectangle& dirty)
{
    if ((m_extraState & kExtraRenderingHeld) != 0) return;
    QVRectangle area = QVUtilRectangleTransform(dirty, Inverse(m_view.transform));
    QVGContextSave(context);
    QVGContextConcatTransform(context, m_view.transform);
    if (IsEffectiveFullscreen()) {
        if (!QVUtilRectangleWithin(area, m_view.visible_rect)) FillBlack(context, area);
        QVGContextClipToRect(context, QVUtilRectangleToFloatRect(m_view.visible_rect));
        area = QVUtilRectangleIntersect(area, m_view.visible_rect);
    }
    if (!area.IsEmpty()) RenderOffscreen(context, area);
    QVGContextRestore(context);
}

void QVStack::UpdateWindowContent(QVRedrawSurface& surface, QVGRegion* region)
{
    // The stack's players would bring their windows up to date first; no
    // player class exists yet.
    QVRectangle bounds = QVRegionGetBounds(region);
    if (bounds.IsEmpty()) return;
    // While the tile cache holds a valid frame it composites the window;
    // otherwise the stack draws the region itself.
    if (PaintThroughTileCache(surface, region)) return;
    QVGIntegerRectangle area { bounds.x, bounds.y, bounds.width, bounds.height };
    QVGContext* context = nullptr;
    if (!surface.LockContext(area, context)) return;
    // The bounds in view units, and the context scaled to draw in them.
    float scale = m_view.device_scale > 0 ? m_view.device_scale : 1.0f;
    QVRectangle view = Scaled(bounds, 1.0f / scale);
    QVGContextScale(context, scale, scale);
    RenderView(context, view);
    surface.UnlockContext(context);
}

bool QVStack::EnsureWindowSurface(bool& r_fresh)
{
    r_fresh = false;
    if (m_window == nullptr) return false;
    float scale = m_view.device_scale > 0 ? m_view.device_scale : 1.0f;
    QVRectangle window { 0, 0, m_window->rect.width, m_window->rect.height };
    QVRectangle pixels = Scaled(window, scale);
    if (m_window->surface == nullptr)
        m_window->surface.reset(new (std::nothrow) QVHeadlessWindowSurface);
    if (m_window->surface == nullptr) return false;
    // A surface new or of a new size holds nothing yet: all of it is drawn.
    QVHeadlessWindowSurface& surface = *m_window->surface;
    r_fresh = surface.GetWidth() != pixels.width || surface.GetHeight() != pixels.height;
    return surface.SetSize(pixels.width, pixels.height);
}

bool QVStack::PaintWindow()
{
    // A window never painted has all of it to paint.
    if (m_window == nullptr || (!m_window->update_pending && m_window->surface != nullptr))
        return false;
    if (!IsOpen() || !m_window->visible || m_currentCard == nullptr) return false;
    m_window->update_pending = false;
    bool fresh = false;
    if (!EnsureWindowSurface(fresh)) return false;
    float scale = m_view.device_scale > 0 ? m_view.device_scale : 1.0f;
    QVRectangle pixels { 0, 0, uint16_t(m_window->surface->GetWidth()),
        uint16_t(m_window->surface->GetHeight()) };
    QVGRegion* region = nullptr;
    if (!QVRegionCreate(region)) return false;
    const QVRectangle asked = fresh ? pixels : Scaled(m_window->update_bounds, scale);
    QVRegionSetRect(region, asked);
    UpdateWindowContent(*m_window->surface, region);
    QVRegionDestroy(region);
    const QVRectangle painted = QVUtilRectangleIntersect(asked, pixels);
    m_window->unsynced_bounds = m_window->unsynced_bounds.IsEmpty()
        ? painted
        : QVUtilRectangleUnion(m_window->unsynced_bounds, painted);
    m_window->paint_count += 1;
    return true;
}

bool QVStack::UpdateWindowWithCallback(QVGRegion* region, RedrawCallback callback, void* context)
{
    bool fresh = false;
    if (callback == nullptr || !EnsureWindowSurface(fresh)) return false;
    m_window->callback_updates += 1;
    m_window->unsynced_bounds = { 0, 0, uint16_t(m_window->surface->GetWidth()),
        uint16_t(m_window->surface->GetHeight()) };
    return callback(*m_window->surface, region, context);
}

void QVStack::SetWindowOpacity(uint8_t alpha)
{
    if (m_window == nullptr) return;
    m_window->opacity = alpha;
    m_window->opacity_count += 1;
}

void QVStack::CaptureSnapshot(const QVRectangle& rect)
{
    // 1. The previous snapshot goes; only a shown window is captured.
    if (m_drawing != nullptr) ReleaseImage(m_drawing->snapshot);
    if (!IsOpen() || m_window == nullptr || !m_window->visible || m_currentCard == nullptr)
        return;
    // 2. The part of the card the window shows, within the rectangle.
    // The current card has the stack's content size.
    QVRectangle card = GetCardRect();
    int32_t shown_height = std::max(int32_t(card.height) - m_verticalScroll, 0);
    QVRectangle visible { card.x, int16_t(std::clamp(m_verticalScroll, int32_t(INT16_MIN),
                                          int32_t(INT16_MAX))),
        card.width, uint16_t(std::min(shown_height, 65535)) };
    QVRectangle capture = QVUtilRectangleIntersect(visible, rect);
    if (capture.IsEmpty()) return;
    // 3. The tile cache keeps only its settings: the stack draws the
    // snapshot itself.
    // 4. The capture in the view, then in device pixels.
    QVRectangle scrolled = QVUtilRectangleTransform(capture, GetScrollTransform());
    QVRectangle view
        = QVUtilRectangleTransform(QVUtilRectangleIntersect(scrolled, m_view.visible_rect), m_view.transform);
    QVRectangle pixels = Scaled(view, m_view.device_scale);
    if (pixels.IsEmpty() || uint64_t(pixels.width) * pixels.height > kQVMaxRasterPixels) return;
    QVStackDrawingState* state = EnsureDrawingState();
    if (state == nullptr) return;
    std::unique_ptr<QVGraphicsContext> drawing
        = QVGraphicsContext::CreateWithRaster(pixels.width, pixels.height, kQVGHasAlpha);
    if (drawing == nullptr) return;
    QVGContext* raster = drawing->GetGContext();
    QVGContextSetBlendMode(raster, kQVGBlendModeClear);
    QVGContextBeginPath(raster);
    QVGContextAddRectangle(
        raster, { 0, 0, float(pixels.width), float(pixels.height) });
    QVGContextFill(raster);
    QVGContextSetBlendMode(raster, kQVGBlendModeSourceOver);
    QVGContextTranslate(raster, -float(pixels.x), -float(pixels.y));
    QVGContextConcatTransform(raster, GetDeviceTransform());
    drawing->ClipToRect(capture);
    Render(*drawing, capture);
    if (state->mask != nullptr && !state->mask_plain) {
        // The mask covers the window from its top-left corner in device
        // pixels; what lies outside the shape is cleared.
        QVGContextSave(raster);
        QVGContextResetTransform(raster);
        QVGContextTranslate(raster, -float(pixels.x), -float(pixels.y));
        QVGContextSetBlendMode(raster, kQVGBlendModeDestinationIn);
        QVGContextDrawImage(raster, state->mask,
            { 0, 0, float(QVGImageGetWidth(state->mask)), float(QVGImageGetHeight(state->mask)) },
            kQVGImageFilterNone);
        QVGContextRestore(raster);
    }
    QVGImage* image = nullptr;
    if (QVGContextCopyImage(raster, image)) state->snapshot = image;
}

void QVStack::TakeSnapshot(QVStack& other)
{
    if (&other == this) return;
    if (m_drawing != nullptr) ReleaseImage(m_drawing->snapshot);
    if (other.m_drawing == nullptr || other.m_drawing->snapshot == nullptr) return;
    QVStackDrawingState* state = EnsureDrawingState();
    if (state == nullptr) return;
    state->snapshot = other.m_drawing->snapshot;
    other.m_drawing->snapshot = nullptr;
}

QVGImage* QVStack::GetSnapshot() const
{
    return m_drawing != nullptr ? m_drawing->snapshot : nullptr;
}
