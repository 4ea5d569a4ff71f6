// The engine's drawing interface. Every control, card and stack draws
// through a QVContext in the engine's own terms: 16-bit rectangles and
// points, inks, fill styles, line attributes and 16-bit colours. An
// implementation translates these to a drawing back end; which one is in use
// shows through GetType, for the callers whose output must differ by device.
#pragma once

#include "QVBitmapEffects.h"
#include "QVColor.h"
#include "QVInk.h"
#include "QVPath.h"
#include "QVRectangle.h"

#include <QVBase.h>
#include <QVGraphicsLayer.h>

#include <stdint.h>

class QVFont;
struct QVPattern;
struct QVGFont;
struct QVWidgetInfo;

enum QVContextType : uint32_t {
    kQVContextTypeScreen = 0,
    kQVContextTypeSnapshot = 1,
    kQVContextTypePrinter = 2,
};


enum QVDrawQuality : uint32_t {
    kQVDrawQualityNormal = 0, // aliased
    kQVDrawQualityAntialiased = 1,
};

enum QVFillStyle : uint16_t {
    kQVFillStyleSolid = 0,
    kQVFillStyleTiled = 1,
    kQVFillStyleStippled = 2,
    kQVFillStyleOpaqueStippled = 3,
};

enum QVLineStyle : uint16_t {
    kQVLineStyleSolid = 0,
    kQVLineStyleDashed = 1,
};

enum QVLineCap : uint16_t {
    kQVLineCapButt = 1,
    kQVLineCapRound = 2,
    kQVLineCapSquare = 3,
};

enum QVLineJoin : uint16_t {
    kQVLineJoinRound = 0,
    kQVLineJoinMiter = 1,
    kQVLineJoinBevel = 2,
};

// Where a stroked or filled shape lies against its rectangle: a stroke
// centred on the edge (a fill up to the edge), or drawn inside it.
enum class QVShapeInset : uint8_t {
    kOnEdge,
    kInside,
};

enum class QVLineClosure : uint8_t {
    kOpen,
    kClosed,
};

// Whether a text run first fills its box with the background colour.
enum class QVTextBackdrop : uint8_t {
    kNone,
    kFilled,
};

// Whether a long run is drawn in pieces of at most 64 code units.
enum class QVTextBreaking : uint8_t {
    kWhole,
    kInPieces,
};

enum class QVTextDirection : uint8_t {
    kLeftToRight,
    kRightToLeft,
};

enum QVImageDescriptorFlags : uint32_t {
    kQVImageDescriptorHasTransform = 1 << 0,
    kQVImageDescriptorHasCentre = 1 << 1,
};

// The encoded form an image's pixels were decoded from, which a printer
// may write as it is instead of the pixels.
enum QVImageCompressedKind : uint32_t {
    kQVImageCompressedNone = 0,
    kQVImageCompressedJPEG = 3,
};

// An image to draw: an optional transform applied about its origin, an
// optional nine-slice centre (in logical image units), the filter, the
// image's pixels per logical unit (0 meaning 1), and the encoded bytes the
// pixels came from, when they are exactly those bytes decoded (lent by the
// image for as long as it is drawn).
struct QVImageDescriptor {
    uint32_t flags;
    QVGAffineTransform transform;
    QVGRectangle centre;
    QVGImageFilter filter;
    float scale_x;
    float scale_y;
    QVGImage* image;
    uint32_t compressed_kind;
    const void* compressed_data;
    uint32_t compressed_size;
};

// A control's gradient: kind, quality, mirror and wrap in the first byte,
// the repeat count, the ramp's length and the three points that place it.
enum QVGradientKind : uint8_t {
    kQVGradientKindNone = 0,
    kQVGradientKindLinear = 3,
    kQVGradientKindRadial = 4,
    kQVGradientKindConical = 5,
    kQVGradientKindDiamond = 6,
    kQVGradientKindSpiral = 7,
    kQVGradientKindXY = 8,
    kQVGradientKindSqrtXY = 9,
};
constexpr uint8_t kQVGradientKindMask = 0x0F;
constexpr uint8_t kQVGradientQualityShift = 4;
constexpr uint8_t kQVGradientQualityMask = 0x30;
constexpr uint8_t kQVGradientQualityGood = 1;
constexpr uint8_t kQVGradientMirrorBit = 1 << 6;
constexpr uint8_t kQVGradientWrapBit = 1 << 7;
// The largest ramp offset: a stop at the far end.
constexpr uint32_t kQVGradientOffsetMax = 65535;

struct QVGradientRampEntry {
    uint32_t offset;
    uint32_t color;
    uint32_t reserved[2];
};
static_assert(sizeof(QVGradientRampEntry) == 16);

struct QVGradientFill {
    uint8_t kind_and_flags;
    uint8_t repeat;
    uint8_t ramp_length;
    QVPoint from;
    QVPoint to;
    QVPoint via;
    QVGradientRampEntry* ramp;
};

// What drawing asks of the layers above it: patterns (the image layer),
// fonts (the text layer) and themed widgets (the platform). Each is filled
// at start-up by its layer; until then patterns make no paint, text draws
// nothing and themed widgets are not drawn.
struct QVContextServices {
    QVPattern* (*retain_pattern)(QVPattern* pattern);
    void (*release_pattern)(QVPattern* pattern);
    // The pattern's image (a reference for the caller) and its transform to
    // user space under the device transform, and the pattern's filter.
    bool (*lock_pattern_image)(QVPattern* pattern, const QVGAffineTransform& device_transform,
        QVGImage*& r_image, QVGAffineTransform& r_transform, QVGImageFilter& r_filter);
    void (*unlock_pattern_image)(QVPattern* pattern, QVGImage* image);
    // The graphics layer's font for the engine's font; false when it has none.
    bool (*get_platform_font)(QVFont* font, QVGFont& r_font);
    float (*get_font_ascent)(QVFont* font);
    float (*get_font_descent)(QVFont* font);
    void (*draw_theme)(QVGContext* context, uint32_t widget_type, const QVWidgetInfo* info);
};

QVContextServices QVContextServicesGet();
void QVContextServicesInstall(const QVContextServices& services);

// The drawing interface. Destroying a context releases what it holds.
class QVContext {
public:
    virtual ~QVContext() = default;

    // A layer is made when forced or when the opacity or blend mode in force
    // need one; otherwise only the nesting grows.
    virtual void BeginLayer(QVGLayerForce force) = 0;
    // Always true.
    virtual bool BeginLayerWithEffects(const QVBitmapEffects* effects, const QVRectangle& rect) = 0;
    virtual void EndLayer() = 0;
    virtual QVContextType GetType() = 0;
    // Answers the previous hint.
    virtual bool SetOpaqueHint(bool opaque) = 0;
    // Only the back end's state is pushed: ink, opacity, fill style, line
    // attributes and dashes as recorded here are not.
    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void ClipToRect(const QVRectangle& rect) = 0;
    // The clip becomes the rectangle widened to whole device pixels.
    virtual void SetDeviceAlignedClip(const QVRectangle& rect) = 0;
    virtual QVRectangle GetClipBounds() = 0;
    virtual void ClearClip() = 0;
    virtual void SetOrigin(int16_t x, int16_t y) = 0;
    virtual void ClearOrigin() = 0;
    virtual void SetQuality(QVDrawQuality quality) = 0;
    virtual void SetInk(uint8_t ink) = 0;
    virtual uint8_t GetInk() = 0;
    virtual void SetOpacity(uint8_t opacity) = 0;
    virtual uint8_t GetOpacity() = 0;
    virtual void SetForeground(const QVColor& color) = 0;
    virtual void SetBackground(const QVColor& color) = 0;
    // Each length byte is a dash or a gap in pixels; a 0 byte is a dash of
    // 0.01 so that none is empty.
    virtual void SetDashes(uint16_t phase, const uint8_t* lengths, uint16_t count) = 0;
    virtual void SetFillStyle(uint16_t style, QVPattern* pattern, int16_t x, int16_t y) = 0;
    virtual void GetFillStyle(uint16_t& r_style, QVPattern*& r_pattern, int16_t& r_x, int16_t& r_y)
        = 0;
    virtual void SetLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) = 0;
    virtual void GetLineAttributes(
        uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap, uint16_t& r_join)
        = 0;
    virtual void SetMiterLimit(double limit) = 0;
    virtual double GetMiterLimit() = 0;
    // Null, kind none or an empty ramp leave the paint as it is.
    virtual void SetGradientFill(const QVGradientFill* gradient) = 0;

    // Lines and polygons lie on the half-pixel grid: + 0.5 for lines and
    // points, + 0.25 for polygon fills; segments are drawn as given.
    virtual void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) = 0;
    virtual void DrawLines(const QVPoint* points, uint16_t count, QVLineClosure closure) = 0;
    virtual void DrawSegments(const QVPathSegment* segments, uint16_t count) = 0;
    virtual void DrawText(float x, int16_t y, QVStringRef string, QVFont* font,
        QVTextBackdrop backdrop, QVTextBreaking breaking, QVTextDirection direction)
        = 0;
    // Start and length count UTF-16 code units.
    virtual void DrawTextWithFont(float x, int16_t y, QVStringRef string, uint32_t start,
        uint32_t length, QVFont* font, QVTextBackdrop backdrop, QVTextBreaking breaking,
        QVTextDirection direction)
        = 0;
    virtual void DrawRect(const QVRectangle& rect, QVShapeInset inset) = 0;
    virtual void FillRect(const QVRectangle& rect, QVShapeInset inset) = 0;
    virtual void FillRects(const QVRectangle* rects, uint16_t count) = 0;
    virtual void FillPolygon(const QVPoint* points, uint16_t count) = 0;
    virtual void DrawRoundRect(const QVRectangle& rect, uint16_t diameter, QVShapeInset inset) = 0;
    virtual void FillRoundRect(const QVRectangle& rect, uint16_t diameter, QVShapeInset inset) = 0;
    // Angles in degrees, counter-clockwise from the positive x axis.
    virtual void DrawArc(
        const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset)
        = 0;
    virtual void DrawSegmentArc(
        const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset)
        = 0;
    virtual void FillArc(
        const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset)
        = 0;
    virtual void DrawPath(const QVPath* path) = 0;
    virtual void FillPath(const QVPath* path, QVGFillRule rule) = 0;
    // Draws the image so that its source point (sx, sy) lands on (dx, dy).
    virtual void DrawImage(const QVImageDescriptor& image, int16_t sx, int16_t sy, uint16_t width,
        uint16_t height, int16_t dx, int16_t dy)
        = 0;
    virtual void DrawLink(QVStringRef link, const QVRectangle& rect) = 0;
    virtual void DrawTheme(uint32_t widget_type, const QVWidgetInfo* info) = 0;
    // Saves the back end's state and lends its context (not retained); pair
    // with UnlockGContext, which restores it. Always true.
    virtual bool LockGContext(QVGContext*& r_context) = 0;
    virtual void UnlockGContext(QVGContext* context) = 0;
    virtual QVGAffineTransform GetDeviceTransform() = 0;
    virtual uint32_t GetDepth() = 0;
    virtual QVColor GetBlackColor() = 0;
    virtual QVColor GetWhiteColor() = 0;
    virtual QVColor GetGrayColor() = 0;
    virtual QVColor GetBackgroundColor() = 0;
};
