// The raster kit under the graphics layer: bitmaps, matrices, paths with
// conics, regions, paints with shaders and dashes, and a canvas with a save
// stack, clips and offscreen layers. It draws through Cairo image surfaces
// and pixman regions; conics, sweep gradients, span shaders and mask filters
// are computed here.
//
// Pixels are 32-bit native words, premultiplied, alpha in the top byte (the
// layout of a Cairo ARGB32 surface), or one alpha byte a pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

struct Point {
    float x;
    float y;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

// Edge form: right and bottom exclusive for integer rectangles.
struct Rect {
    float left;
    float top;
    float right;
    float bottom;
    float width() const { return right - left; }
    float height() const { return bottom - top; }
    bool isEmpty() const { return !(left < right && top < bottom); }
};

struct IRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return left >= right || top >= bottom; }
};

// ---- bitmaps ---------------------------------------------------------------

enum class ColorType : uint8_t { kN32, kAlpha8 };
enum class AlphaType : uint8_t { kOpaque, kPremul };

// An immutable block of bytes shared by reference count.
class Data {
public:
    static std::shared_ptr<Data> MakeCopy(const void* bytes, size_t size);
    const uint8_t* bytes() const { return m_bytes.get(); }
    uint8_t* writableBytes() { return m_bytes.get(); }
    size_t size() const { return m_size; }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size = 0;
};

// A view of pixels with their layout. Copies of a bitmap share its storage;
// the storage is one of: the caller's memory (wrapped), a shared data block,
// or pixels the bitmap allocated.
class Bitmap {
public:
    bool setInfo(int width, int height, ColorType, AlphaType);
    // Allocates zeroed pixels with tight rows.
    bool allocPixels();
    void installPixels(void* pixels, size_t row_bytes);
    void installData(std::shared_ptr<Data> data, size_t row_bytes);

    int width() const { return m_width; }
    int height() const { return m_height; }
    size_t rowBytes() const { return m_row_bytes; }
    ColorType colorType() const { return m_color_type; }
    AlphaType alphaType() const { return m_alpha_type; }
    int bytesPerPixel() const { return m_color_type == ColorType::kAlpha8 ? 1 : 4; }
    bool isOpaque() const { return m_alpha_type == AlphaType::kOpaque; }
    bool drawsNothing() const { return m_pixels == nullptr || m_width <= 0 || m_height <= 0; }
    uint8_t* getPixels() const { return m_pixels; }
    uint8_t* row(int y) const { return m_pixels + size_t(y) * m_row_bytes; }
    uint32_t* row32(int y) const { return reinterpret_cast<uint32_t*>(row(y)); }

private:
    int m_width = 0;
    int m_height = 0;
    ColorType m_color_type = ColorType::kN32;
    AlphaType m_alpha_type = AlphaType::kPremul;
    size_t m_row_bytes = 0;
    uint8_t* m_pixels = nullptr;
    std::shared_ptr<void> m_storage;
};

// ---- matrices --------------------------------------------------------------

// Rows (scaleX, skewX, transX), (skewY, scaleY, transY), (persp0, persp1, persp2).
class Matrix {
public:
    enum Index { kScaleX, kSkewX, kTransX, kSkewY, kScaleY, kTransY, kPersp0, kPersp1, kPersp2 };
    static Matrix Identity() { return Matrix(); }
    static Matrix Translate(float dx, float dy);
    static Matrix Scale(float sx, float sy);
    static Matrix Affine(float a, float b, float c, float d, float tx, float ty);
    float get(Index index) const { return m_values[index]; }
    void set(Index index, float value) { m_values[index] = value; }
    bool isIdentity() const;
    bool isTranslate() const; // identity or a pure translation
    bool isScaleTranslate() const; // no rotation, skew or perspective
    bool hasPerspective() const
    {
        return m_values[kPersp0] != 0 || m_values[kPersp1] != 0 || m_values[kPersp2] != 1;
    }
    // Inline: paths map every point they emit.
    Point mapPoint(Point p) const
    {
        const float* m = m_values;
        float x = m[kScaleX] * p.x + m[kSkewX] * p.y + m[kTransX];
        float y = m[kSkewY] * p.x + m[kScaleY] * p.y + m[kTransY];
        if (!hasPerspective()) return { x, y };
        float w = m[kPersp0] * p.x + m[kPersp1] * p.y + m[kPersp2];
        if (w != 0) w = 1 / w;
        return { x * w, y * w };
    }
    Rect mapRect(const Rect& rect) const; // bounds of the mapped corners
    // This · other: other applies first.
    Matrix concat(const Matrix& other) const;
    bool invert(Matrix& r_inverse) const;
    bool operator==(const Matrix& other) const;

private:
    float m_values[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
};

// ---- paths -----------------------------------------------------------------

enum class Verb : uint8_t { kMove, kLine, kQuad, kConic, kCubic, kClose, kDone };
enum class FillType : uint8_t { kWinding, kEvenOdd };

class Path {
public:
    void moveTo(Point point);
    void lineTo(Point point);
    void quadTo(Point control, Point end);
    void conicTo(Point control, Point end, float weight);
    void cubicTo(Point control1, Point control2, Point end);
    void close();
    // Closed clockwise subpaths.
    void addRect(const Rect& rect);
    void addOval(const Rect& oval);
    void addRoundRect(const Rect& rect, float rx, float ry);
    void addPoly(const Point* points, int count, bool close);
    // The arc of the oval from start sweeping sweep degrees, as conics; it
    // begins with a move when force_move or when the path is empty, otherwise
    // with a line from the last point.
    void arcTo(const Rect& oval, float start_degrees, float sweep_degrees, bool force_move);
    // Appends another path's elements as new subpaths.
    void addPath(const Path& other);
    void transform(const Matrix& matrix);
    void reset();

    FillType fillType() const { return m_fill_type; }
    void setFillType(FillType type) { m_fill_type = type; }
    bool isEmpty() const { return m_verbs.empty(); }
    int countPoints() const { return int(m_points.size()); }
    Point getPoint(int index) const { return m_points[size_t(index)]; }
    bool getLastPoint(Point& r_point) const;
    // The bounds of every point, control points included; empty for no points.
    Rect getBounds() const;
    bool operator==(const Path& other) const;

    const std::vector<Verb>& verbs() const { return m_verbs; }
    const std::vector<Point>& points() const { return m_points; }
    const std::vector<float>& weights() const { return m_weights; }

    // Walks the elements; a close whose contour does not end at its start is
    // reported first as a line flagged as closing, then as the close.
    // Degenerate elements (a move followed by a move, a zero-length line) are
    // consumed.
    class Iter {
    public:
        explicit Iter(const Path& path);
        // Fills points with the start point then the element's points (move:
        // one point).
        Verb next(Point points[4]);
        bool isCloseLine() const { return m_close_line; }
        float conicWeight() const { return m_weight; }

    private:
        const Path& m_path;
        size_t m_verb = 0;
        size_t m_point = 0;
        size_t m_weight_index = 0;
        float m_weight = 1;
        Point m_move_point { 0, 0 };
        Point m_last { 0, 0 };
        bool m_close_line = false;
        bool m_pending_close = false;
        bool m_contour_open = false;
    };

private:
    void injectMoveIfNeeded();

    std::vector<Verb> m_verbs;
    std::vector<Point> m_points;
    std::vector<float> m_weights;
    FillType m_fill_type = FillType::kWinding;
    int m_last_move = -1; // index of the last move's point, -1 before any
    bool m_needs_move = true;
};

// Splits a conic into quadratic pieces within tolerance; appends control and
// end point pairs to r_points (2 per piece) and answers the piece count.
int ConicToQuads(Point p0, Point p1, Point p2, float weight, float tolerance,
    std::vector<Point>& r_points);

// ---- regions ---------------------------------------------------------------

enum class RegionOp : uint8_t { kDifference, kIntersect, kUnion, kXor, kReplace };

class Region {
public:
    Region();
    Region(const Region& other);
    Region& operator=(const Region& other);
    ~Region();

    bool isEmpty() const;
    IRect getBounds() const;
    void setEmpty();
    bool setRect(const IRect& rect);
    bool op(const IRect& rect, RegionOp);
    bool op(const Region& other, RegionOp);
    void translate(int dx, int dy);
    // The normalised rectangles, bands top to bottom, left to right.
    std::vector<IRect> rects() const;
    // The outline as closed rectangles (non-overlapping, so any fill rule).
    void getBoundaryPath(Path& r_path) const;
    // The pixels whose centres the path covers, within the clip.
    bool setPath(const Path& path, const Region& clip);
    bool contains(int x, int y) const;
    bool operator==(const Region& other) const;

private:
    struct Storage;
    std::unique_ptr<Storage> m_storage;
    friend class Canvas;
};

// ---- paints ----------------------------------------------------------------

enum class BlendMode : uint8_t {
    kClear, kSrc, kSrcOver, kDstOver, kSrcIn, kDstIn, kSrcOut, kDstOut, kSrcATop, kDstATop,
    kXor, kPlus, kScreen, kOverlay, kDarken, kLighten, kColorDodge, kColorBurn, kHardLight,
    kSoftLight, kDifference, kExclusion, kMultiply, kHue, kSaturation, kColor, kLuminosity,
};

enum class TileMode : uint8_t { kClamp, kRepeat, kMirror };
enum class FilterQuality : uint8_t { kNone, kLow, kMedium, kHigh };

// Fills a run of device pixels (premultiplied words) starting at (x, y).
using SpanFunction = std::function<void(int x, int y, int count, uint32_t* r_span)>;
// Makes the span function of one draw from the canvas's total matrix.
using SpanFactory = std::function<SpanFunction(const Matrix& total)>;

class Shader {
public:
    enum class Kind : uint8_t { kLinear, kRadial, kConical, kSweep, kImage, kSpan };
    static std::shared_ptr<Shader> MakeLinear(Point start, Point end, const uint32_t* colors,
        const float* offsets, int count, TileMode, const Matrix& local);
    static std::shared_ptr<Shader> MakeRadial(Point centre, float radius, const uint32_t* colors,
        const float* offsets, int count, TileMode, const Matrix& local);
    static std::shared_ptr<Shader> MakeTwoPointConical(Point start, float start_radius, Point end,
        float end_radius, const uint32_t* colors, const float* offsets, int count, TileMode,
        const Matrix& local);
    // Angles measured from the positive x axis, clockwise in device space.
    static std::shared_ptr<Shader> MakeSweep(Point centre, const uint32_t* colors,
        const float* offsets, int count, const Matrix& local);
    static std::shared_ptr<Shader> MakeImage(const Bitmap& bitmap, TileMode x_mode,
        TileMode y_mode, const Matrix& local);
    // A shader computed by the caller in device pixels: the hook for shaders
    // the kit does not draw itself.
    static std::shared_ptr<Shader> MakeSpan(SpanFunction function);
    // A span shader that sets itself up for each draw from the total matrix
    // (a shader that works in an integer device frame).
    static std::shared_ptr<Shader> MakeSpanPerDraw(SpanFactory factory);

    Kind kind() const { return m_kind; }
    // Colours are non-premultiplied ARGB words.
    std::vector<uint32_t> colors;
    std::vector<float> offsets;
    Point points[2] {};
    float radii[2] {};
    TileMode tile_mode = TileMode::kClamp;
    TileMode tile_mode_y = TileMode::kClamp;
    Matrix local;
    Bitmap bitmap;
    SpanFunction span;
    SpanFactory span_factory;

private:
    friend class ShaderFactory;
    explicit Shader(Kind kind) : m_kind(kind) {}
    Kind m_kind;
};

// 8-bit coverage at device bounds.
struct Mask {
    IRect bounds {};
    size_t row_bytes = 0;
    std::vector<uint8_t> image;
    uint8_t* row(int y) { return image.data() + size_t(y - bounds.top) * row_bytes; }
};

// Reshapes a shape's coverage before it is composited: the hook for mask
// filters (blur, stipple). The filter may replace the mask, bounds included.
class MaskFilter {
public:
    virtual ~MaskFilter() = default;
    // The margin the filter may grow a mask by, in device pixels.
    virtual int margin() const { return 0; }
    virtual bool filterMask(Mask& mask) const = 0;
};

class DashEffect {
public:
    // Fails (null) for an odd count, a negative interval or all zero.
    static std::shared_ptr<DashEffect> Make(const float* intervals, int count, float phase);
    std::vector<float> intervals;
    float phase = 0;
};

enum class Join : uint8_t { kBevel, kRound, kMiter };
enum class Cap : uint8_t { kButt, kRound, kSquare };

class Paint {
public:
    enum class Style : uint8_t { kFill, kStroke, kStrokeAndFill };
    uint32_t color = 0xFF000000; // non-premultiplied ARGB
    Style style = Style::kFill;
    float stroke_width = 0; // 0: a one-pixel hairline
    float miter_limit = 4;
    Join join = Join::kMiter;
    Cap cap = Cap::kButt;
    BlendMode blend_mode = BlendMode::kSrcOver;
    bool antialias = false;
    FilterQuality filter_quality = FilterQuality::kNone;
    std::shared_ptr<Shader> shader;
    std::shared_ptr<DashEffect> dash;
    std::shared_ptr<MaskFilter> mask_filter;

    uint8_t alpha() const { return uint8_t(color >> 24); }
    void setAlpha(uint8_t alpha) { color = (color & 0x00FFFFFF) | (uint32_t(alpha) << 24); }
};

// ---- canvas ----------------------------------------------------------------

// The short routes the canvas takes where Cairo would give the same bytes,
// counted on this thread: unscaled image puts that went straight to the
// pixels, and clips of rectangles that held the whole clip already, so
// that Cairo was not asked to clip. Turning the routes off sends everything
// through Cairo, so that the two can be compared.
uint64_t DirectImagePutCount();
uint64_t KeptClipCount();
void SetShortRoutes(bool enabled);

enum class ClipOp : uint8_t { kIntersect, kReplace };

struct ClipElement {
    enum class Kind : uint8_t { kRect, kPath, kRegion };
    Kind kind;
    ClipOp op;
    bool antialias;
    Path device_path; // the clip in device pixels (a region as its rectangles)
};

class Canvas {
public:
    // Draws into a 32-bit bitmap's pixels; the canvas keeps the storage alive.
    explicit Canvas(const Bitmap& bitmap);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    bool isValid() const;
    const Bitmap& bitmap() const { return m_bitmap; }

    int save();
    // An offscreen group composited on restore with the paint's alpha and
    // blend mode (null: source over, opaque).
    int saveLayer(const Rect* bounds, const Paint* paint);
    void restore();
    int getSaveCount() const { return int(m_saves.size()); }

    const Matrix& getTotalMatrix() const { return m_matrix; }
    void setMatrix(const Matrix& matrix) { m_matrix = matrix; }
    void resetMatrix() { m_matrix = Matrix(); }
    void concat(const Matrix& matrix) { m_matrix = m_matrix.concat(matrix); }
    void translate(float dx, float dy) { concat(Matrix::Translate(dx, dy)); }

    void clipRect(const Rect& rect, ClipOp op, bool antialias);
    void clipPath(const Path& path, ClipOp op, bool antialias);
    void clipRegion(const Region& device_region, ClipOp op);
    // Rounded outward; empty when nothing can be drawn.
    IRect getDeviceClipBounds() const;
    // Every clip in force, oldest first, for replaying into another canvas.
    std::vector<ClipElement> clipStack() const;

    void drawPath(const Path& path, const Paint& paint);
    void drawRect(const Rect& rect, const Paint& paint);
    void drawPaint(const Paint& paint);
    void drawBitmap(const Bitmap& bitmap, float x, float y, const Paint* paint);
    // Only pixels inside src are sampled.
    void drawBitmapRect(const Bitmap& bitmap, const Rect& src, const Rect& dst, const Paint* paint);
    // Corners keep their size, edges stretch along one axis, the centre along
    // both (corners shrink together when dst is too small for them).
    void drawBitmapNine(const Bitmap& bitmap, const IRect& center, const Rect& dst, const Paint* paint);
    // Coverage in device pixels, tinted by the paint (the matrix is ignored).
    void drawMask(const Mask& mask, const Paint& paint);
    // Glyph coverage masks placed at device positions.
    void drawGlyphMasks(const Mask* masks, int count, const Paint& paint);

private:
    struct SaveRecord {
        Matrix matrix;
        size_t clip_count;
        bool layer;
        uint8_t alpha;
        BlendMode mode;
        bool cairo_saved; // Cairo was asked to save for it
    };
    struct Impl;
    // Makes the innermost save a save of Cairo's state, before something
    // changes that state.
    void saveCairoState();
    void applyClip(const ClipElement& element);
    // Puts an unscaled image straight into the pixels when nothing Cairo
    // would do differs from a copy over them: whole device pixels, a clip
    // of rectangles, no filter, alpha or layer. Answers whether it did.
    bool putPixelsDirectly(const Bitmap& bitmap, const Rect& src, const Rect& dst, const Paint& paint);
    // The clip of the first count elements as one device rectangle, when
    // they are all rectangles on whole pixels.
    bool clipIsPixelRectangle(size_t count, IRect& r_clip) const;
    bool setSource(const Paint& paint, const IRect& clip, double& r_alpha);
    std::unique_ptr<Impl> m_impl;
    Bitmap m_bitmap;
    Matrix m_matrix;
    // The next clip element to fill: one per clip and per save made at
    // each draw of a control, so a restore keeps the elements past the
    // count with their storage for the next clips.
    ClipElement& nextClip(ClipElement::Kind kind, ClipOp op, bool antialias);

    std::vector<SaveRecord> m_saves;
    std::vector<ClipElement> m_clips; // the first m_clip_count are in force
    size_t m_clip_count = 0;
    // Beside each clip element: whether the clip up to it is a rectangle on
    // whole pixels, and which (within the canvas).
    struct PixelClip {
        bool is_rect;
        IRect rect;
    };
    std::vector<PixelClip> m_pixel_clips;
    // The device clip's bounds, asked for by every draw, known until a clip
    // or a restore changes them.
    mutable IRect m_clip_bounds { 0, 0, 0, 0 };
    mutable bool m_clip_bounds_known = false;
};

} // namespace kit
