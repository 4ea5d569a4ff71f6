// The interface between the engine's custom printer and the drawing library
// it loads at run time ("./kespdfprinter"). The engine replays each printed
// area as calls on a backend object that the library's entry point
// QVCustomPrinterCreate makes; the records below are what it passes. Both
// sides are built by the same compiler, so the backend is a plain class with
// virtual operations, in a fixed slot order.
#pragma once

#include <stdint.h>

// A rectangle is left, top, right, bottom. A transform is a, c, b, d, tx, ty:
// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct QVCustomPrinterRect {
    double left, top, right, bottom;
};

struct QVCustomPrinterTransform {
    double a, c, b, d, tx, ty;
};

struct QVCustomPrinterDocumentInfo {
    const char* title;
    const char* output_file; // UTF-8
    uint32_t option_count;
    const char* const* option_keys;
    const char* const* option_values;
};

struct QVCustomPrinterPageInfo {
    double width;
    double height;
    double scale;
};

enum QVCustomPrinterImageFormat : int32_t {
    kQVCustomPrinterImageOpaque = 1,
    kQVCustomPrinterImageMasked = 2, // one-bit transparency
    kQVCustomPrinterImageAlpha = 3, // partial transparency
    kQVCustomPrinterImageCompressed4 = 4,
    kQVCustomPrinterImageCompressed5 = 5,
    kQVCustomPrinterImageCompressed6 = 6,
};

// Pixels are 32-bit premultiplied ARGB words, `stride` = 4 × width.
struct QVCustomPrinterImage {
    int32_t format;
    void* image; // the engine's image, not for the library's use
    int32_t width;
    int32_t height;
    const void* data;
    uint32_t data_size;
};

enum QVCustomPrinterPaintKind : int32_t {
    kQVCustomPrinterPaintNone = 0,
    kQVCustomPrinterPaintSolid = 1,
    kQVCustomPrinterPaintPattern = 2,
    kQVCustomPrinterPaintGradient = 3,
};

struct QVCustomPrinterPaint {
    int32_t kind;
    double red, green, blue; // solid
    QVCustomPrinterImage pattern;
    int32_t gradient_kind;
    uint8_t mirror;
    uint8_t wrap;
    int32_t repeat;
    uint32_t stop_count;
    const double* stops; // count × red, green, blue, alpha, offset
    QVCustomPrinterTransform transform; // pattern and gradient
};

enum QVCustomPrinterPathCode : int32_t {
    kQVCustomPrinterPathEnd = 0,
    kQVCustomPrinterPathClose = 1,
    kQVCustomPrinterPathMoveTo = 2,
    kQVCustomPrinterPathLineTo = 3,
    kQVCustomPrinterPathCubicTo = 4,
    kQVCustomPrinterPathQuadraticTo = 5,
};

struct QVCustomPrinterPath {
    const int32_t* commands; // ends with kQVCustomPrinterPathEnd
    const double* points;
};

struct QVCustomPrinterStroke {
    double width;
    int32_t cap; // 0 butt, 1 round, 2 square
    int32_t join; // 0 bevel, 1 round, 2 miter
    double miter_limit;
    uint32_t dash_count;
    double dash_offset;
    const double* dashes;
};

struct QVCustomPrinterGroup {
    int32_t blend_mode;
    double opacity;
    QVCustomPrinterRect region;
};

struct QVCustomPrinterFont {
    int32_t size;
    void* handle; // the engine's font handle
};

struct QVCustomPrinterGlyph {
    uint32_t index;
    double x;
    double y;
};

class QVCustomPrinterBackend {
public:
    virtual void Destroy() = 0;
    virtual bool CanFill(const QVCustomPrinterPaint& paint) = 0;
    virtual bool CanDrawImage(const QVCustomPrinterImage& image) = 0;
    virtual bool CanGroup(const QVCustomPrinterGroup& group) = 0;
    // The text of the first failure, or null.
    virtual const char* GetError() = 0;
    virtual bool BeginDocument(const QVCustomPrinterDocumentInfo& info) = 0;
    virtual bool AbortDocument() = 0;
    virtual bool EndDocument() = 0;
    virtual bool BeginPage(const QVCustomPrinterPageInfo& info) = 0;
    virtual bool EndPage() = 0;
    virtual bool BeginGroup(const QVCustomPrinterGroup& group) = 0;
    virtual bool EndGroup() = 0;
    virtual bool FillPath(const QVCustomPrinterPath& path, uint8_t even_odd,
        const QVCustomPrinterPaint& paint, const QVCustomPrinterTransform& transform,
        const QVCustomPrinterRect& clip)
        = 0;
    virtual bool StrokePath(const QVCustomPrinterPath& path, const QVCustomPrinterStroke& stroke,
        const QVCustomPrinterPaint& paint, const QVCustomPrinterTransform& transform,
        const QVCustomPrinterRect& clip)
        = 0;
    virtual bool DrawImage(const QVCustomPrinterImage& image,
        const QVCustomPrinterTransform& transform, const QVCustomPrinterRect& clip)
        = 0;
    // The glyphs of one run at their positions; the text and its cluster
    // map (one glyph index per UTF-8 byte) let the document keep the text.
    virtual bool DrawGlyphs(const QVCustomPrinterGlyph* glyphs, uint32_t glyph_count,
        const char* text, uint32_t text_length, const uint32_t* clusters,
        const QVCustomPrinterFont& font, const QVCustomPrinterPaint& paint,
        const QVCustomPrinterTransform& transform, const QVCustomPrinterRect& clip)
        = 0;
    virtual bool MakeAnchor(double x, double y, const char* name) = 0;
    virtual bool MakeLink(const QVCustomPrinterRect& area, const char* target, int32_t kind) = 0;
    virtual bool MakeBookmark(double x, double y, const char* title, int32_t level, int32_t closed)
        = 0;

protected:
    ~QVCustomPrinterBackend() = default;
};

// The library's entry point: a new backend, or null.
extern "C" {
using QVCustomPrinterCreateFunction = QVCustomPrinterBackend* (*)();
QVCustomPrinterBackend* QVCustomPrinterCreate();
}

// The link kinds of MakeLink.
constexpr int32_t kQVCustomPrinterLinkUri = 0;
constexpr int32_t kQVCustomPrinterLinkAnchor = 1;
