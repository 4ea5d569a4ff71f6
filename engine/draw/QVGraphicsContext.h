// The drawing interface over a graphics-layer context: window tiles,
// off-screen rasters and snapshots draw through it. It keeps the engine's
// ink, opacity, fill style, pattern and line attributes as last set, and
// turns every shape into a path on the half-pixel grid so that aliased
// drawing lands on whole pixels.
#pragma once

#include "QVContext.h"

#include <memory>

class QVGraphicsContext : public QVContext {
public:
    // Over an existing context, which it retains.
    static std::unique_ptr<QVGraphicsContext> Create(QVGContext* context);
    // Over a new raster, or over the caller's 32-bit pixels; the drawing
    // interface holds the only reference to the context it makes.
    static std::unique_ptr<QVGraphicsContext> CreateWithRaster(
        uint32_t width, uint32_t height, QVGAlphaKind alpha);
    static std::unique_ptr<QVGraphicsContext> CreateWithPixels(
        uint32_t width, uint32_t height, uint32_t stride, void* pixels, QVGAlphaKind alpha);

    ~QVGraphicsContext() override;
    QVGraphicsContext(const QVGraphicsContext&) = delete;
    QVGraphicsContext& operator=(const QVGraphicsContext&) = delete;

    // The held context, for widgets that draw on the graphics layer directly
    // once they know the context is not a printing one. Nothing is saved.
    QVGContext* GetGContext() const { return m_context; }

    void BeginLayer(QVGLayerForce force) override;
    bool BeginLayerWithEffects(const QVBitmapEffects* effects, const QVRectangle& rect) override;
    void EndLayer() override;
    QVContextType GetType() override;
    bool SetOpaqueHint(bool opaque) override;
    void Save() override;
    void Restore() override;
    void ClipToRect(const QVRectangle& rect) override;
    void SetDeviceAlignedClip(const QVRectangle& rect) override;
    QVRectangle GetClipBounds() override;
    void ClearClip() override;
    void SetOrigin(int16_t x, int16_t y) override;
    void ClearOrigin() override;
    void SetQuality(QVDrawQuality quality) override;
    void SetInk(uint8_t ink) override;
    uint8_t GetInk() override;
    void SetOpacity(uint8_t opacity) override;
    uint8_t GetOpacity() override;
    void SetForeground(const QVColor& color) override;
    void SetBackground(const QVColor& color) override;
    void SetDashes(uint16_t phase, const uint8_t* lengths, uint16_t count) override;
    void SetFillStyle(uint16_t style, QVPattern* pattern, int16_t x, int16_t y) override;
    void GetFillStyle(
        uint16_t& r_style, QVPattern*& r_pattern, int16_t& r_x, int16_t& r_y) override;
    void SetLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) override;
    void GetLineAttributes(
        uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap, uint16_t& r_join) override;
    void SetMiterLimit(double limit) override;
    double GetMiterLimit() override;
    void SetGradientFill(const QVGradientFill* gradient) override;
    void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override;
    void DrawLines(const QVPoint* points, uint16_t count, QVLineClosure closure) override;
    void DrawSegments(const QVPathSegment* segments, uint16_t count) override;
    void DrawText(float x, int16_t y, QVStringRef string, QVFont* font, QVTextBackdrop backdrop,
        QVTextBreaking breaking, QVTextDirection direction) override;
    void DrawTextWithFont(float x, int16_t y, QVStringRef string, uint32_t start, uint32_t length,
        QVFont* font, QVTextBackdrop backdrop, QVTextBreaking breaking,
        QVTextDirection direction) override;
    void DrawRect(const QVRectangle& rect, QVShapeInset inset) override;
    void FillRect(const QVRectangle& rect, QVShapeInset inset) override;
    void FillRects(const QVRectangle* rects, uint16_t count) override;
    void FillPolygon(const QVPoint* points, uint16_t count) override;
    void DrawRoundRect(const QVRectangle& rect, uint16_t diameter, QVShapeInset inset) override;
    void FillRoundRect(const QVRectangle& rect, uint16_t diameter, QVShapeInset inset) override;
    void DrawArc(
        const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset) override;
    void DrawSegmentArc(
        const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset) override;
    void FillArc(
        const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset) override;
    void DrawPath(const QVPath* path) override;
    void FillPath(const QVPath* path, QVGFillRule rule) override;
    void DrawImage(const QVImageDescriptor& image, int16_t sx, int16_t sy, uint16_t width,
        uint16_t height, int16_t dx, int16_t dy) override;
    void DrawLink(QVStringRef link, const QVRectangle& rect) override;
    void DrawTheme(uint32_t widget_type, const QVWidgetInfo* info) override;
    bool LockGContext(QVGContext*& r_context) override;
    void UnlockGContext(QVGContext* context) override;
    QVGAffineTransform GetDeviceTransform() override;
    uint32_t GetDepth() override;
    QVColor GetBlackColor() override;
    QVColor GetWhiteColor() override;
    QVColor GetGrayColor() override;
    QVColor GetBackgroundColor() override;

protected:
    // Takes over one reference to the context.
    explicit QVGraphicsContext(QVGContext* adopted_context);

private:
    void ApplyDashes();

    QVGContext* m_context;
    QVColor m_background;
    uint8_t m_ink { kQVInkSrcCopy };
    uint8_t m_opacity { 255 };
    int32_t m_pattern_x { 0 };
    int32_t m_pattern_y { 0 };
    QVPattern* m_pattern { nullptr };
    uint16_t m_fill_style { kQVFillStyleSolid };
    uint16_t m_line_width { 0 };
    uint16_t m_line_style { kQVLineStyleSolid };
    uint16_t m_cap { kQVLineCapButt };
    uint16_t m_join { kQVLineJoinBevel };
    double m_miter_limit { 0.0 };
    float m_dash_phase { 0.0f };
    std::unique_ptr<float[]> m_dash_lengths;
    uint32_t m_dash_count { 0 };
    bool m_always_antialias { false };
};

// Draws an object into an off-screen image: the same drawing as
// QVGraphicsContext, told apart only by its type.
class QVSnapshotContext final : public QVGraphicsContext {
public:
    static std::unique_ptr<QVSnapshotContext> Create(QVGContext* context);
    static std::unique_ptr<QVSnapshotContext> CreateWithRaster(
        uint32_t width, uint32_t height, QVGAlphaKind alpha);

    QVContextType GetType() override;

private:
    using QVGraphicsContext::QVGraphicsContext;
};

// The conversions the context applies, for the drawing code that talks to
// the graphics layer directly.
// The blend mode an ink composites with.
QVGBlendMode QVContextInkToBlendMode(uint8_t ink);
// The blend mode of a bitmap effect's blend code.
QVGBlendMode QVContextEffectBlendMode(uint32_t code);
// Each channel's high byte over 255.
void QVContextColorToComponents(const QVColor& color, float& r_red, float& r_green, float& r_blue);
// The graphics layer's effects for a control's bitmap effects.
QVGLayerEffects QVContextConvertEffects(const QVBitmapEffects* effects);
// The screen's standard black, white and grey, or fixed ones without a
// screen: what every drawing interface answers for them.
QVColor QVContextScreenBlack();
QVColor QVContextScreenWhite();
QVColor QVContextScreenGray();
// The float rectangle a stroke of the line width runs on: inset by half a
// pixel for a hairline, by half the width inside, not at all on the edge.
QVGRectangle QVContextStrokeInsetRect(
    const QVRectangle& rect, uint16_t line_width, QVShapeInset inset);
// The float rectangle a fill covers: inset only when asked, by half the line
// width or half a pixel for a hairline.
QVGRectangle QVContextFillInsetRect(
    const QVRectangle& rect, uint16_t line_width, QVShapeInset inset);
enum class QVArcShape : uint8_t {
    kOpen, // closed only when it is a full turn
    kPie, // closed through the centre
};
// What receives the outline of an arc or a rounded rectangle: the
// graphics layer's current path, or a printer's own path.
class QVContextPathSink {
public:
    virtual void MoveTo(const QVGPoint& point) = 0;
    virtual void LineTo(const QVGPoint& point) = 0;
    virtual void CubicTo(const QVGPoint& first, const QVGPoint& second, const QVGPoint& end) = 0;
    virtual void Close() = 0;

protected:
    ~QVContextPathSink() = default;
};
// Writes an arc over the rectangle, built in doubled whole units so that
// every point lies on the half-pixel grid; false (nothing written) for an
// empty rectangle or a zero angle.
bool QVContextWriteArc(QVContextPathSink& sink, const QVGRectangle& rect, uint16_t start,
    uint16_t angle, QVArcShape shape);
// Writes a rounded rectangle with the corner diameter, its radii at most
// half of each side.
void QVContextWriteRoundRect(
    QVContextPathSink& sink, const QVGRectangle& rect, uint16_t diameter);
// The same, added to the context's current path.
bool QVContextAddArc(QVGContext* context, const QVGRectangle& rect, uint16_t start, uint16_t angle,
    QVArcShape shape);
void QVContextAddRoundRect(QVGContext* context, const QVGRectangle& rect, uint16_t diameter);
// A graphics-layer path of the engine path on the half-pixel grid; false
// when the path cannot be made.
bool QVContextConvertPath(const QVPath* path, QVGPath*& r_path);
