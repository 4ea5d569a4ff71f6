// The recording context a print device hands to a card's draw code. It draws
// nothing: every drawing operation becomes a mark, in drawing order, with the
// drawing state it needs, inside a tree of groups (layers that blend, fade or
// carry effects). At the end of the area the device replays the marks: each
// mark the device can render with its own means it renders; every other mark
// is rasterized in software together with everything recorded beneath it, and
// the raster goes on the page. Devices derive from it and answer the four
// replay operations.
#pragma once

#include "QVContext.h"

#include <stddef.h>
#include <stdint.h>

enum QVPrintMarkKind : uint32_t {
    kQVPrintMarkLine = 1,
    kQVPrintMarkPolygon = 2,
    kQVPrintMarkText = 3,
    kQVPrintMarkRectangle = 4,
    kQVPrintMarkRoundRectangle = 5,
    kQVPrintMarkArc = 6,
    kQVPrintMarkImage = 7,
    kQVPrintMarkPicture = 8,
    kQVPrintMarkTheme = 10,
    kQVPrintMarkGroup = 11,
    kQVPrintMarkLink = 12,
    kQVPrintMarkPath = 13,
};

// Memory of marks, records and copied data: blocks of whole 4 KiB multiples,
// newest first, freed only together.
class QVPrintMarkArena {
public:
    QVPrintMarkArena() = default;
    ~QVPrintMarkArena();
    QVPrintMarkArena(const QVPrintMarkArena&) = delete;
    QVPrintMarkArena& operator=(const QVPrintMarkArena&) = delete;

    // Zeroed storage rounded up to 4 bytes, or null when memory runs out.
    void* Allocate(size_t size);
    // A copy of the bytes in the arena, or null.
    void* Copy(const void* bytes, size_t size);
    // Whether an allocation has found no memory.
    bool Exhausted() const { return m_exhausted; }

    // The most blocks each arena may take from now on (0: no limit), so
    // that tests can make an arena run out.
    static void SetBlockLimit(uint32_t blocks);

private:
    struct Block {
        Block* previous;
        uint8_t* next_free;
        size_t free_count;
    };
    Block* m_newest = nullptr;
    uint32_t m_blocks = 0;
    bool m_exhausted = false;
};

struct QVPrintStrokeRecord {
    uint16_t style;
    uint16_t width;
    uint16_t cap;
    uint16_t join;
    uint8_t* dashes;
    uint16_t dash_count;
    uint16_t dash_offset;
    double miter_limit;
};

struct QVPrintFillRecord {
    uint16_t style;
    QVColor color;
    QVPattern* pattern; // retained
    int16_t origin_x;
    int16_t origin_y;
    const QVGradientFill* gradient; // the caller's
    QVPrintFillRecord* previous;
};

// A fill of one plain colour (no pattern, no gradient): what a printer's
// own vector calls can paint.
inline bool QVPrintFillIsSolid(const QVPrintFillRecord* fill)
{
    return fill != nullptr && fill->style == kQVFillStyleSolid && fill->pattern == nullptr
        && fill->gradient == nullptr;
}

struct QVPrintMark {
    QVPrintMarkKind kind;
    QVPrintMark* newer;
    QVPrintMark* older;
    QVRectangle clip;
    QVPrintStrokeRecord* stroke; // stroked marks
    QVPrintFillRecord* fill; // stroked and filled marks
};

struct QVPrintLineMark : QVPrintMark {
    int16_t x1, y1, x2, y2;
};

struct QVPrintPolygonMark : QVPrintMark {
    QVPoint* points;
    uint16_t count;
    uint8_t closed;
};

struct QVPrintTextMark : QVPrintMark {
    QVPrintFillRecord* background;
    QVFont* font; // the caller's
    int16_t x;
    int16_t y;
    QVChar* characters;
    uint16_t length;
    // 1 when the run was drawn right to left, so that a replay lays its
    // letters out in the same order.
    uint8_t right_to_left;
};

struct QVPrintRectangleMark : QVPrintMark {
    QVRectangle rect;
    uint16_t inset_width;
};

struct QVPrintRoundRectangleMark : QVPrintMark {
    QVRectangle rect;
    uint16_t corner_size;
    uint16_t inset_width;
};

constexpr uint8_t kQVPrintArcClosed = 1;

struct QVPrintArcMark : QVPrintMark {
    QVRectangle rect;
    uint16_t start;
    uint16_t angle;
    uint8_t flags;
    uint16_t inset_width;
};

struct QVPrintImageMark : QVPrintMark {
    QVImageDescriptor descriptor; // its image retained
    int16_t sx, sy;
    uint16_t width, height;
    int16_t dx, dy;
    QVPrintImageMark* next_image;
};

struct QVPrintGroupMark : QVPrintMark {
    QVPrintMark* first;
    QVPrintMark* last;
    uint8_t opacity;
    uint8_t ink;
    const QVBitmapEffects* effects; // the caller's
    QVRectangle region;
};

struct QVPrintLinkMark : QVPrintMark {
    char* target;
    QVRectangle rect;
};

struct QVPrintPathMark : QVPrintMark {
    uint32_t command_count;
    uint8_t* commands;
    uint32_t point_count;
    QVPathPoint* points;
    uint8_t even_odd;
};

class QVPrintMetaContext : public QVContext {
public:
    // Records what is drawn inside the clip, a card rectangle.
    explicit QVPrintMetaContext(const QVRectangle& clip);
    ~QVPrintMetaContext() override;

    // Replays the root group's marks through the device.
    void Execute();

    // The root group, for devices and tests that walk the marks.
    const QVPrintGroupMark* GetRoot() const { return m_root; }

    // Whether something drawn could not be recorded for want of memory:
    // the marks are then not the card's drawing, and the area fails.
    bool RecordingFailed() const { return m_failed || m_arena.Exhausted(); }

    // What the device answers.
    virtual bool CanRenderMark(const QVPrintMark* mark) = 0;
    virtual void RenderMark(const QVPrintMark* mark) = 0;
    // A context to rasterize the bounds into (its own coordinates are card
    // coordinates); false when none can be made.
    virtual bool BeginRaster(const QVRectangle& bounds, QVContext*& r_context) = 0;
    // Places what was rasterized; called even when BeginRaster failed.
    virtual void EndRaster() = 0;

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
    // Replays a group's marks: rendered by the device or rasterized.
    void ExecuteGroup(const QVPrintGroupMark* group);

private:
    struct GroupNode {
        GroupNode* next;
        uint32_t suppressed;
        QVPrintGroupMark* group;
    };

    template<typename Mark> Mark* NewMark(QVPrintMarkKind kind, bool stroked, bool filled);
    void Link(QVPrintMark* mark);
    bool EnsureStroke();
    bool EnsureFill();
    QVPrintStrokeRecord* StrokeForChange();
    QVPrintFillRecord* FillForChange(QVPrintFillRecord*& x_current, bool& x_in_use, bool black);
    uint16_t InsetWidth(QVShapeInset inset) const;
    void AddRectangle(const QVRectangle& rect, QVShapeInset inset, bool stroked);
    void AddRoundRectangle(
        const QVRectangle& rect, uint16_t diameter, QVShapeInset inset, bool stroked);
    void AddArc(const QVRectangle& rect, uint16_t start, uint16_t angle, QVShapeInset inset,
        bool stroked, uint8_t flags);
    void AddPolygon(const QVPoint* points, uint16_t count, bool stroked, bool closed);
    void AddPath(const QVPath* path, bool stroked, bool even_odd);
    static QVRectangle BoundsOf(const QVPrintMark* mark);

    uint8_t m_ink = kQVInkSrcCopy;
    uint8_t m_opacity = 255;
    QVRectangle m_clip;
    QVPrintStrokeRecord* m_stroke = nullptr;
    QVPrintFillRecord* m_fill = nullptr;
    QVPrintFillRecord* m_background = nullptr;
    QVPrintImageMark* m_images = nullptr;
    bool m_strokeInUse = false;
    bool m_fillInUse = false;
    bool m_backgroundInUse = false;
    GroupNode* m_groups = nullptr;
    QVRectangle* m_clips = nullptr;
    uint32_t m_clipCapacity = 0;
    uint32_t m_clipCount = 0;
    QVPrintGroupMark* m_root = nullptr;
    bool m_failed = false;
    QVPrintMarkArena m_arena;
};

// How many raster pixels a card unit of a raster over the bounds gets:
// four, or two or one where four would take more than 64 Mi pixels (the
// pixels are held whole while the raster is drawn); 0 when even one would.
uint32_t QVPrintRasterScale(const QVRectangle& bounds);

// Replays one mark into a context, clipped to the bounds; nested groups are
// replayed through. Answers whether the stop mark was reached.
bool QVPrintMetaContextReplayMark(QVContext* context, const QVPrintMark* mark,
    const QVPrintMark* stop, const QVRectangle& bounds);

// Whether a text mark's characters are left-to-right runs of scripts that
// need no shaping, which a device may write as text; right-to-left and
// complex scripts, and characters past the basic plane, are rasterized.
bool QVPrintTextIsPlain(const QVChar* characters, uint16_t length);
