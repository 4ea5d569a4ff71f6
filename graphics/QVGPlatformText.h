// Platform text: runs shaped, measured and drawn by the platform's text
// service, and the private font files that scripts load beside the system's
// fonts. A measure or a first draw builds its text format and layout afresh
// from the font; repeated widths are served by the measurement cache, and
// repeated draws by the glyph runs kept of the texts drawn.
#pragma once

#include "QVGraphics.h"

#include <QVBase.h>

#include <stdint.h>

struct IDWriteFontFace;
struct QVGContext;

// The graphics layer's font: the platform font (a GDI font handle), its size
// in user units, the style bits that only the measurement cache reads, and
// the common advance of a fixed-pitch font (0 for a proportional one), which
// the text operations leave to their callers.
struct QVGFont {
    void* handle;
    uint16_t size;
    uint16_t style;
    uint16_t fixed_advance = 0;
};

// Style bits of a QVGFont, as the cache key records them.
enum QVGFontStyle : uint16_t {
    kQVGFontStyleBold = 1 << 0,
    kQVGFontStyleItalic = 1 << 1,
};

// How a glyph is drawn: the typeface (a face of the text service, retained),
// its size, the premultiplied colour (alpha in the top byte) and the
// rendering switches.
struct QVGGlyphPaint {
    IDWriteFontFace* typeface;
    float text_size;
    uint32_t color;
    bool subpixel;
    bool anti_alias;
    bool embedded_bitmaps;
};

// A glyph of a run and its origin in user space.
struct QVGGlyphPlacement {
    uint16_t glyph;
    float x;
    float y;
};

// What platform text draws into: the parts of a drawing context its glyph
// renderer reads, and the glyph draws of its canvas. A context adapts itself
// to this; QVGRasterTextCanvas is the plain one over a raster.
class QVGTextCanvas {
public:
    virtual bool IsValid() = 0;
    virtual QVGAffineTransform GetDeviceTransform() = 0;
    virtual bool IsLayerOpaque() = 0;
    // The fill paint's colour, premultiplied; false when no paint can be made.
    virtual bool GetFillColor(uint32_t& r_color) = 0;
    // Draws the glyph with its origin at (x, y) in user space.
    virtual void DrawGlyph(const QVGGlyphPaint& paint, uint16_t glyph, float x, float y) = 0;
    // Draws a run's glyphs in order, as one glyph draw each; a canvas whose
    // target takes setting up does it once for the run.
    virtual void DrawGlyphs(const QVGGlyphPaint& paint, const QVGGlyphPlacement* glyphs, uint32_t count)
    {
        for (uint32_t index = 0; index < count; index++)
            DrawGlyph(paint, glyphs[index].glyph, glyphs[index].x, glyphs[index].y);
    }

protected:
    ~QVGTextCanvas() = default;
};

// Draws a glyph's coverage into a raster through a transform from user space
// to the raster's pixels: per colour channel when the paint is subpixel,
// grey-scale when anti-aliased, bi-level otherwise; composited source-over.
// The canvas's glyph draw calls this; a raster kit can call it or replace it.
void QVGGlyphMaskDraw(const QVGRaster& raster, const QVGAffineTransform& transform,
                      const QVGGlyphPaint& paint, uint16_t glyph, float x, float y);
// Drops the glyph coverages the draws keep (and their references to faces).
void QVGGlyphMaskFlush();

// A canvas over a raster with a device transform, a fill colour and the
// opacity of the layer it stands for.
class QVGRasterTextCanvas final : public QVGTextCanvas {
public:
    QVGRasterTextCanvas(const QVGRaster& raster, const QVGAffineTransform& transform,
                        uint32_t color, bool layer_opaque)
        : m_raster(raster), m_transform(transform), m_color(color), m_layer_opaque(layer_opaque)
    {
    }
    bool IsValid() override { return m_raster.pixels != nullptr; }
    QVGAffineTransform GetDeviceTransform() override { return m_transform; }
    bool IsLayerOpaque() override { return m_layer_opaque; }
    bool GetFillColor(uint32_t& r_color) override
    {
        r_color = m_color;
        return true;
    }
    void DrawGlyph(const QVGGlyphPaint& paint, uint16_t glyph, float x, float y) override
    {
        QVGGlyphMaskDraw(m_raster, m_transform, paint, glyph, x, y);
    }

private:
    QVGRaster m_raster;
    QVGAffineTransform m_transform;
    uint32_t m_color;
    bool m_layer_opaque;
};

// The module's start-up and shut-down (the layer's initialise and finalise
// call them). Without the platform's factory, draws do nothing, measures give
// 0 and false, and the font-file operations give false.
void QVGPlatformTextInitialize();
void QVGPlatformTextFinalize();

// Adds or removes a private font file and rebuilds the private collection; a
// path already present (or absent, for removal) changes nothing and succeeds.
bool QVGPlatformTextAddFontFile(QVStringRef path);
bool QVGPlatformTextRemoveFontFile(QVStringRef path);
// The private font list now, lent (for tests and the screen's own listing).
QVProperListRef QVGPlatformTextGetFontFiles();
// A new mutable list of the family names of the system collection, then the
// private one.
bool QVGPlatformTextListFontFamilies(QVProperListRef& r_families);

// Draws the run (UTF-16, byte length bytes) with its baseline origin at
// (x, y) in the canvas's user space in its fill colour; a right-to-left run
// ends at x plus its width. The run's glyphs are kept by its text and font,
// so that drawing it again lays nothing out.
void QVGTextCanvasDrawPlatformText(QVGTextCanvas* canvas, const QVChar* text,
                                   uint32_t byte_length, float x, float y, const QVGFont& font,
                                   bool right_to_left);
// The same through a drawing context: its device transform, its fill paint's
// colour and its current layer (grey-scale glyphs unless the layer is
// opaque); the glyphs go into the layer's pixels within the device clip's
// bounds. Nothing for an invalid context.
void QVGContextDrawPlatformText(QVGContext* context, const QVChar* text, uint32_t byte_length,
                                float x, float y, const QVGFont& font, bool right_to_left);
// A font's vertical metrics in user units, from its line as the text service
// lays it out: ascent from the top of the line to the baseline, descent from
// the baseline to the bottom (the line gap included), no extra leading.
struct QVGFontMetrics {
    float ascent;
    float descent;
    float leading;
};
// False when the text service has no font for it.
bool QVGPlatformTextGetFontMetrics(const QVGFont& font, QVGFontMetrics& r_metrics);
// Whether the system collection or the private one has a family of the name
// (UTF-16, zero-terminated), without regard to case.
bool QVGPlatformTextHasFontFamily(const QVChar* family);

// The run's advance width, trailing white space included; 0 on any failure.
// Neither the context nor the transform is used: the width does not depend
// on the device.
float QVGContextMeasurePlatformTextWidth(QVGContext* context, const QVChar* text,
                                         uint32_t byte_length, const QVGFont& font,
                                         const QVGAffineTransform& transform);
// The run's layout box relative to its baseline origin; false on any failure,
// a run that lays out on more than one line among them. The context is not
// used.
bool QVGContextMeasurePlatformTextImageBounds(QVGContext* context, const QVChar* text,
                                              uint32_t byte_length, const QVGFont& font,
                                              QVGRectangle& r_bounds);

// The measurement cache: created by the layer's start-up, emptied by its
// cache flush (which also empties the shapes that draws keep of the texts
// they drew), destroyed at shut-down.
bool QVGTextMeasurementCacheInitialize();
void QVGTextMeasurementCacheFinalize();
void QVGTextMeasurementCacheFlush();
// Empties the drawn texts' shapes alone (the private collection's changes
// do it too).
void QVGPlatformTextFlushShapes();
// The cached width of a run under a transform's scale and rotation: a run of
// 65,536 bytes or more is measured directly; without a cache the width is 0.
float QVGContextMeasurePlatformText(QVGContext* context, const QVChar* text, uint32_t byte_length,
                                    const QVGFont& font, const QVGAffineTransform& transform);
