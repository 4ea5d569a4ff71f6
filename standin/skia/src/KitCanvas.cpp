// The kit's canvas over a Cairo image surface, with its shaders, dashes and
// the hooks for span shaders and mask filters.
//
// Fills are drawn by clipping to the shape and painting the source, so every
// blend mode leaves the pixels outside the shape alone. Strokes, masks and
// shapes that go through a mask filter are turned into 8-bit coverage first
// and the source is composited through it.

#include "KitRaster.h"
#include "KitCairo.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace kit {

// ---- shaders and dashes ----------------------------------------------------

namespace {

std::shared_ptr<Shader> MakeGradient(Shader::Kind kind, const uint32_t* colors,
    const float* offsets, int count, TileMode mode, const Matrix& local);

} // namespace

class ShaderFactory {
public:
    static std::shared_ptr<Shader> Make(Shader::Kind kind)
    {
        return std::shared_ptr<Shader>(new Shader(kind));
    }
};

namespace {

std::shared_ptr<Shader> MakeGradient(Shader::Kind kind, const uint32_t* colors,
    const float* offsets, int count, TileMode mode, const Matrix& local)
{
    if (count < 1 || colors == nullptr) return nullptr;
    auto shader = ShaderFactory::Make(kind);
    shader->colors.assign(colors, colors + count);
    if (offsets != nullptr)
        shader->offsets.assign(offsets, offsets + count);
    else
        for (int index = 0; index < count; index++)
            shader->offsets.push_back(count == 1 ? 0 : float(index) / float(count - 1));
    shader->tile_mode = mode;
    shader->local = local;
    return shader;
}

} // namespace

std::shared_ptr<Shader> Shader::MakeLinear(Point start, Point end, const uint32_t* colors,
    const float* offsets, int count, TileMode mode, const Matrix& local)
{
    auto shader = MakeGradient(Kind::kLinear, colors, offsets, count, mode, local);
    if (shader != nullptr) {
        shader->points[0] = start;
        shader->points[1] = end;
    }
    return shader;
}

std::shared_ptr<Shader> Shader::MakeRadial(Point centre, float radius, const uint32_t* colors,
    const float* offsets, int count, TileMode mode, const Matrix& local)
{
    if (!(radius >= 0)) return nullptr;
    auto shader = MakeGradient(Kind::kRadial, colors, offsets, count, mode, local);
    if (shader != nullptr) {
        shader->points[0] = shader->points[1] = centre;
        shader->radii[1] = radius;
    }
    return shader;
}

std::shared_ptr<Shader> Shader::MakeTwoPointConical(Point start, float start_radius, Point end,
    float end_radius, const uint32_t* colors, const float* offsets, int count, TileMode mode,
    const Matrix& local)
{
    if (!(start_radius >= 0) || !(end_radius >= 0)) return nullptr;
    auto shader = MakeGradient(Kind::kConical, colors, offsets, count, mode, local);
    if (shader != nullptr) {
        shader->points[0] = start;
        shader->points[1] = end;
        shader->radii[0] = start_radius;
        shader->radii[1] = end_radius;
    }
    return shader;
}

std::shared_ptr<Shader> Shader::MakeSweep(Point centre, const uint32_t* colors,
    const float* offsets, int count, const Matrix& local)
{
    auto shader = MakeGradient(Kind::kSweep, colors, offsets, count, TileMode::kClamp, local);
    if (shader != nullptr) shader->points[0] = centre;
    return shader;
}

std::shared_ptr<Shader> Shader::MakeImage(const Bitmap& bitmap, TileMode x_mode,
    TileMode y_mode, const Matrix& local)
{
    if (bitmap.drawsNothing()) return nullptr;
    auto shader = ShaderFactory::Make(Kind::kImage);
    shader->bitmap = bitmap;
    shader->tile_mode = x_mode;
    shader->tile_mode_y = y_mode;
    shader->local = local;
    return shader;
}

std::shared_ptr<Shader> Shader::MakeSpan(SpanFunction function)
{
    if (!function) return nullptr;
    auto shader = ShaderFactory::Make(Kind::kSpan);
    shader->span = std::move(function);
    return shader;
}

std::shared_ptr<Shader> Shader::MakeSpanPerDraw(SpanFactory factory)
{
    if (!factory) return nullptr;
    auto shader = ShaderFactory::Make(Kind::kSpan);
    shader->span_factory = std::move(factory);
    return shader;
}

std::shared_ptr<DashEffect> DashEffect::Make(const float* intervals, int count, float phase)
{
    if (count < 2 || count % 2 != 0 || intervals == nullptr) return nullptr;
    double total = 0;
    for (int index = 0; index < count; index++) {
        if (!(intervals[index] >= 0) || !std::isfinite(intervals[index])) return nullptr;
        total += intervals[index];
    }
    if (!(total > 0)) return nullptr;
    auto dash = std::make_shared<DashEffect>();
    dash->intervals.assign(intervals, intervals + count);
    dash->phase = phase;
    return dash;
}

// ---- Cairo helpers ---------------------------------------------------------

namespace {

cairo_matrix_t ToCairo(const Matrix& m)
{
    cairo_matrix_t result;
    cairo_matrix_init(&result, m.get(Matrix::kScaleX), m.get(Matrix::kSkewY), m.get(Matrix::kSkewX),
        m.get(Matrix::kScaleY), m.get(Matrix::kTransX), m.get(Matrix::kTransY));
    return result;
}

cairo_operator_t ToCairo(BlendMode mode)
{
    switch (mode) {
    case BlendMode::kClear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::kSrc: return CAIRO_OPERATOR_SOURCE;
    case BlendMode::kSrcOver: return CAIRO_OPERATOR_OVER;
    case BlendMode::kDstOver: return CAIRO_OPERATOR_DEST_OVER;
    case BlendMode::kSrcIn: return CAIRO_OPERATOR_IN;
    case BlendMode::kDstIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::kSrcOut: return CAIRO_OPERATOR_OUT;
    case BlendMode::kDstOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::kSrcATop: return CAIRO_OPERATOR_ATOP;
    case BlendMode::kDstATop: return CAIRO_OPERATOR_DEST_ATOP;
    case BlendMode::kXor: return CAIRO_OPERATOR_XOR;
    case BlendMode::kPlus: return CAIRO_OPERATOR_ADD;
    case BlendMode::kScreen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::kOverlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::kDarken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::kLighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::kColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case BlendMode::kColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case BlendMode::kHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::kSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case BlendMode::kDifference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::kExclusion: return CAIRO_OPERATOR_EXCLUSION;
    case BlendMode::kMultiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::kHue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::kSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::kColor: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::kLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    }
    return CAIRO_OPERATOR_OVER;
}

// Operators that Cairo lets reach outside the mask they are drawn through.
bool IsUnbounded(BlendMode mode)
{
    return mode == BlendMode::kSrcIn || mode == BlendMode::kSrcOut || mode == BlendMode::kDstIn
        || mode == BlendMode::kDstATop;
}

cairo_filter_t ToCairo(FilterQuality quality)
{
    switch (quality) {
    case FilterQuality::kNone: return CAIRO_FILTER_NEAREST;
    case FilterQuality::kLow: return CAIRO_FILTER_BILINEAR;
    case FilterQuality::kMedium: return CAIRO_FILTER_GOOD;
    case FilterQuality::kHigh: return CAIRO_FILTER_BEST;
    }
    return CAIRO_FILTER_NEAREST;
}

cairo_extend_t ToCairo(TileMode mode)
{
    switch (mode) {
    case TileMode::kClamp: return CAIRO_EXTEND_PAD;
    case TileMode::kRepeat: return CAIRO_EXTEND_REPEAT;
    case TileMode::kMirror: return CAIRO_EXTEND_REFLECT;
    }
    return CAIRO_EXTEND_PAD;
}

double Channel(uint32_t color, int shift)
{
    return double((color >> shift) & 0xFF) / 255.0;
}

// A Cairo surface over a bitmap's pixels; 8-bit rows that Cairo cannot
// address are copied into rows it can.
struct BitmapSurface {
    cairo_surface_t* surface = nullptr;
    std::vector<uint8_t> copy;

    explicit BitmapSurface(const Bitmap& bitmap)
    {
        if (bitmap.drawsNothing()) return;
        cairo_format_t format = bitmap.colorType() == ColorType::kAlpha8
            ? CAIRO_FORMAT_A8
            : (bitmap.isOpaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32);
        int stride = cairo_format_stride_for_width(format, bitmap.width());
        uint8_t* pixels = bitmap.getPixels();
        int row_bytes = int(bitmap.rowBytes());
        if (row_bytes % 4 != 0 || row_bytes < stride) {
            copy.assign(size_t(stride) * size_t(bitmap.height()), 0);
            for (int y = 0; y < bitmap.height(); y++)
                std::memcpy(copy.data() + size_t(y) * size_t(stride), bitmap.row(y),
                    size_t(bitmap.width() * bitmap.bytesPerPixel()));
            pixels = copy.data();
            row_bytes = stride;
        }
        surface = cairo_image_surface_create_for_data(pixels, format, bitmap.width(),
            bitmap.height(), row_bytes);
    }
    ~BitmapSurface()
    {
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
    BitmapSurface(const BitmapSurface&) = delete;
    BitmapSurface& operator=(const BitmapSurface&) = delete;
};

cairo_surface_t* MaskSurface(const Mask& mask, std::vector<uint8_t>& r_storage)
{
    int width = mask.bounds.width(), height = mask.bounds.height();
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    r_storage.assign(size_t(stride) * size_t(height), 0);
    for (int y = 0; y < height; y++)
        std::memcpy(r_storage.data() + size_t(y) * size_t(stride),
            mask.image.data() + size_t(y) * mask.row_bytes, size_t(width));
    return cairo_image_surface_create_for_data(r_storage.data(), CAIRO_FORMAT_A8, width, height, stride);
}

// The colour of a gradient at t in 0..1, interpolated between unpremultiplied
// stops, then premultiplied.
uint32_t GradientColor(const Shader& shader, float t)
{
    const auto& offsets = shader.offsets;
    const auto& colors = shader.colors;
    size_t count = colors.size();
    uint32_t a = colors[0], b = colors[0];
    float mix = 0;
    if (t <= offsets[0]) {
        a = b = colors[0];
    } else if (t >= offsets[count - 1]) {
        a = b = colors[count - 1];
    } else {
        size_t index = 1;
        while (index < count && offsets[index] < t) index++;
        a = colors[index - 1];
        b = colors[index];
        float span = offsets[index] - offsets[index - 1];
        mix = span > 0 ? (t - offsets[index - 1]) / span : 1;
    }
    float channels[4];
    for (int channel = 0; channel < 4; channel++) {
        int shift = 24 - channel * 8;
        channels[channel] = float((a >> shift) & 0xFF) * (1 - mix) + float((b >> shift) & 0xFF) * mix;
    }
    float alpha = channels[0] / 255;
    uint32_t result = uint32_t(channels[0] + 0.5f) << 24;
    for (int channel = 1; channel < 4; channel++)
        result |= uint32_t(channels[channel] * alpha + 0.5f) << (24 - channel * 8);
    return result;
}

void FillSweepSpan(const Shader& shader, const Matrix& inverse, int x, int y, int count, uint32_t* span)
{
    for (int index = 0; index < count; index++) {
        Point p = inverse.mapPoint({ float(x + index) + 0.5f, float(y) + 0.5f });
        double angle = std::atan2(double(p.y - shader.points[0].y), double(p.x - shader.points[0].x));
        if (angle < 0) angle += 2 * M_PI;
        span[index] = GradientColor(shader, float(angle / (2 * M_PI)));
    }
}

} // namespace

void CairoEmitPath(cairo_t* cr, const Path& path, const Matrix& matrix, float tolerance)
{
    Path::Iter iter(path);
    Point p[4];
    // Kept between paths: every rounded corner is a conic split here.
    thread_local std::vector<Point> quads;
    Verb verb;
    auto quad = [&](Point p0, Point c, Point e) {
        cairo_curve_to(cr, p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y),
            e.x + 2.0 / 3 * (c.x - e.x), e.y + 2.0 / 3 * (c.y - e.y), e.x, e.y);
    };
    const bool identity = matrix.isIdentity();
    while ((verb = iter.next(p)) != Verb::kDone) {
        if (!identity)
            for (Point& point : p) point = matrix.mapPoint(point);
        switch (verb) {
        case Verb::kMove: cairo_move_to(cr, p[0].x, p[0].y); break;
        case Verb::kLine:
            if (!iter.isCloseLine()) cairo_line_to(cr, p[1].x, p[1].y);
            break;
        case Verb::kQuad: quad(p[0], p[1], p[2]); break;
        case Verb::kConic: {
            quads.clear();
            int count = ConicToQuads(p[0], p[1], p[2], iter.conicWeight(), tolerance, quads);
            Point start = p[0];
            for (int piece = 0; piece < count; piece++) {
                quad(start, quads[size_t(piece) * 2], quads[size_t(piece) * 2 + 1]);
                start = quads[size_t(piece) * 2 + 1];
            }
            break;
        }
        case Verb::kCubic: cairo_curve_to(cr, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y); break;
        case Verb::kClose: cairo_close_path(cr); break;
        case Verb::kDone: break;
        }
    }
}

namespace {

// The larger of the matrix's two axis scales.
float StrokeScale(const Matrix& matrix)
{
    return std::max(std::hypot(matrix.get(Matrix::kScaleX), matrix.get(Matrix::kSkewY)),
        std::hypot(matrix.get(Matrix::kSkewX), matrix.get(Matrix::kScaleY)));
}

// Whether the stroke is at most a pixel wide on the device (a hairline is).
bool IsThinStroke(const Paint& paint, const Matrix& matrix)
{
    return paint.stroke_width <= 0 || paint.stroke_width * StrokeScale(matrix) <= 1;
}

// A stroke's dashes. A stroke at most a pixel wide lights the pixels whose
// centres lie inside a dash, as a hairline does: a path through pixel
// centres has its dash ends at centres too, so each dash drawn as it is
// would cover halves of two pixels and a one-on, one-off pattern would come
// out as an even grey. Such a dash is drawn a pixel shorter with square
// caps, half a pixel at each end, so that it covers whole pixels; its gap
// takes what it gave up, keeping the period.
void SetCairoDash(cairo_t* cr, const DashEffect& dash, bool thin)
{
    // Cairo leaves out some dashes of no length, so the shortest is a
    // sliver, too thin to show beyond its caps.
    constexpr double kShortestDash = 1.0 / 1024;
    std::vector<double> intervals(dash.intervals.begin(), dash.intervals.end());
    if (thin) {
        for (size_t index = 0; index + 1 < intervals.size(); index += 2) {
            const double shortened = std::max(kShortestDash, intervals[index] - 1);
            intervals[index + 1] += intervals[index] - shortened;
            intervals[index] = shortened;
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    }
    cairo_set_dash(cr, intervals.data(), int(intervals.size()), dash.phase);
}

// Cairo's aliased stroker closes one-pixel gaps between dashes, so a thin
// dashed stroke without anti-aliasing is rasterised anti-aliased and its
// coverage cut at a half.
bool IsAliasedThinDash(const Paint& paint, const Matrix& matrix)
{
    return !paint.antialias && paint.dash != nullptr && IsThinStroke(paint, matrix);
}

// Draws a shape's coverage (its fill, or its stroke under the matrix) into an
// 8-bit mask over bounds.
bool RasterizeShape(const Path& path, const Matrix& matrix, const Paint* stroke, const IRect& bounds,
    bool antialias, Mask& r_mask)
{
    r_mask.bounds = bounds;
    int width = std::max(0, bounds.width()), height = std::max(0, bounds.height());
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    r_mask.row_bytes = size_t(stride);
    r_mask.image.assign(size_t(stride) * size_t(height), 0);
    if (width == 0 || height == 0) return true;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(r_mask.image.data(),
        CAIRO_FORMAT_A8, width, height, stride);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -bounds.left, -bounds.top);
    const bool threshold = stroke != nullptr && IsAliasedThinDash(*stroke, matrix);
    cairo_set_antialias(cr, antialias || threshold ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    if (stroke == nullptr) {
        CairoEmitPath(cr, path, matrix, 0.25f);
        cairo_set_fill_rule(cr, path.fillType() == FillType::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                      : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    } else {
        cairo_matrix_t user = ToCairo(matrix);
        if (cairo_matrix_invert(&user) == CAIRO_STATUS_SUCCESS) {
            cairo_matrix_t forward = ToCairo(matrix);
            cairo_transform(cr, &forward);
            float scale = std::max(std::hypot(matrix.get(Matrix::kScaleX), matrix.get(Matrix::kSkewY)),
                std::hypot(matrix.get(Matrix::kSkewX), matrix.get(Matrix::kScaleY)));
            CairoEmitPath(cr, path, Matrix(), scale > 0 ? 0.25f / scale : 0.25f);
            if (stroke->stroke_width > 0) {
                cairo_set_line_width(cr, stroke->stroke_width);
            } else {
                cairo_identity_matrix(cr);
                cairo_set_line_width(cr, 1);
            }
            cairo_set_line_join(cr, stroke->join == Join::kBevel
                    ? CAIRO_LINE_JOIN_BEVEL
                    : (stroke->join == Join::kRound ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER));
            cairo_set_line_cap(cr, stroke->cap == Cap::kRound
                    ? CAIRO_LINE_CAP_ROUND
                    : (stroke->cap == Cap::kSquare ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT));
            cairo_set_miter_limit(cr, std::max(1.0f, stroke->miter_limit));
            if (stroke->dash != nullptr) SetCairoDash(cr, *stroke->dash, IsThinStroke(*stroke, matrix));
            cairo_stroke(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (threshold)
        for (uint8_t& coverage : r_mask.image) coverage = coverage >= 128 ? 255 : 0;
    return true;
}

IRect Intersect(const IRect& a, const IRect& b)
{
    IRect result { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    if (result.isEmpty()) return { 0, 0, 0, 0 };
    return result;
}

IRect RoundOut(const Rect& rect)
{
    // Bounds that are not numbers (a NaN coordinate or stroke width) cover nothing.
    if (std::isnan(rect.left) || std::isnan(rect.top) || std::isnan(rect.right) || std::isnan(rect.bottom))
        return { 0, 0, 0, 0 };
    auto clampInt = [](double value) { return int32_t(std::clamp(value, -1e9, 1e9)); };
    return { clampInt(std::floor(rect.left)), clampInt(std::floor(rect.top)),
        clampInt(std::ceil(rect.right)), clampInt(std::ceil(rect.bottom)) };
}

// What a baked image of a gradient that does not change along a row
// depends on: the stops, the extend, and the geometry that reaches the
// colour of a row. A gradient running along the pattern's y axis, whose y
// does not follow the device's x, is a function of the device's y alone:
// where it stands across (its points' x, the matrix's x row) is left out,
// so that a shape and its gradient moved sideways find the image made for
// them before. Likewise across for one running along x.
struct GradientKey {
    double points[4] {};
    double matrix[6] {};
    cairo_extend_t extend { CAIRO_EXTEND_PAD };
    std::vector<double> stops; // offset, red, green, blue, alpha of each

    static GradientKey Of(cairo_pattern_t* pattern)
    {
        GradientKey key;
        key.extend = cairo_pattern_get_extend(pattern);
        int count = 0;
        cairo_pattern_get_color_stop_count(pattern, &count);
        key.stops.resize(size_t(std::max(count, 0)) * 5);
        for (int index = 0; index < count; index++) {
            double* stop = &key.stops[size_t(index) * 5];
            cairo_pattern_get_color_stop_rgba(
                pattern, index, &stop[0], &stop[1], &stop[2], &stop[3], &stop[4]);
        }
        cairo_pattern_get_linear_points(
            pattern, &key.points[0], &key.points[1], &key.points[2], &key.points[3]);
        cairo_matrix_t m;
        cairo_pattern_get_matrix(pattern, &m);
        const double values[6] = { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
        std::copy(std::begin(values), std::end(values), key.matrix);
        // The renderer rescales a gradient whose points lie far out, which
        // rounds its rows otherwise: only one near the origin is taken as
        // the same wherever it stands across.
        const auto within = [](double value) { return std::fabs(value) < 8192; };
        const bool near = std::all_of(std::begin(key.points), std::end(key.points), within)
            && within(m.x0) && within(m.y0);
        if (!near) return key;
        if (key.points[0] == key.points[2] && m.yx == 0) {
            key.points[0] = key.points[2] = 0;
            key.matrix[0] = key.matrix[2] = key.matrix[4] = 0;
        } else if (key.points[1] == key.points[3] && m.xx == 0) {
            key.points[1] = key.points[3] = 0;
            key.matrix[1] = key.matrix[3] = key.matrix[5] = 0;
        }
        return key;
    }
    bool operator==(const GradientKey& other) const
    {
        return std::equal(std::begin(points), std::end(points), std::begin(other.points))
            && std::equal(std::begin(matrix), std::end(matrix), std::begin(other.matrix))
            && extend == other.extend && stops == other.stops;
    }
};

// The last small gradient image baked on this thread. Its gradient does not
// change along a row, so its columns are all alike: the same gradient over
// rows of the same height and width is the same image wherever the rows
// start across, and a shape that only moved sideways (a control's knob
// sliding along its track) is filled from it again.
struct BakedGradient {
    GradientKey key;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    cairo_surface_t* image = nullptr;

    ~BakedGradient()
    {
        if (image != nullptr) cairo_surface_destroy(image);
    }
};

constexpr int64_t kLargestKeptImage = 1 << 14; // pixels

// A gradient source is composited one span row at a time, each through
// the renderer's general route, which clears its scanline buffers (24 KB)
// on every row. A linear gradient painted once into an image over the
// pixels the fill can touch gives the same pixels, and an image source
// takes the renderer's direct routes. Large areas keep the gradient as it
// is rather than hold an image of their size.
void BakeGradientSource(cairo_t* cr, const IRect& clip)
{
    constexpr int64_t kLargestImage = 1 << 18; // pixels
    cairo_pattern_t* source = cairo_get_source(cr);
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_LINEAR) return;
    // Only a gradient whose colour does not change along a row: elsewhere
    // the colours are stepped along each row from where the row starts,
    // and rows that start elsewhere round a little differently.
    double start_x, start_y, end_x, end_y;
    cairo_pattern_get_linear_points(source, &start_x, &start_y, &end_x, &end_y);
    cairo_matrix_t to_pattern;
    cairo_pattern_get_matrix(source, &to_pattern);
    if ((to_pattern.xx != 0 && end_x != start_x) || (to_pattern.yx != 0 && end_y != start_y)) return;
    // The path's own bounds (its points, control points included) hold
    // every pixel the fill touches: asking for the fill's exact extents
    // would run the whole scan conversion once more.
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    // A pixel wider on each side than the extents, which are rounded to floats.
    IRect bounds = RoundOut({ float(x1), float(y1), float(x2), float(y2) });
    bounds = Intersect({ bounds.left - 1, bounds.top - 1, bounds.right + 1, bounds.bottom + 1 }, clip);
    const int64_t area = int64_t(bounds.width()) * bounds.height();
    if (bounds.isEmpty() || area > kLargestImage) return;
    thread_local BakedGradient kept;
    const bool keep = area <= kLargestKeptImage;
    GradientKey key;
    if (keep) {
        key = GradientKey::Of(source);
        if (kept.image != nullptr && kept.top == bounds.top && kept.width == bounds.width()
            && kept.height == bounds.height() && kept.key == key) {
            cairo_set_source_surface(cr, kept.image, bounds.left, bounds.top);
            return;
        }
    }
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bounds.width(), bounds.height());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return;
    }
    cairo_t* painter = cairo_create(image);
    cairo_translate(painter, -bounds.left, -bounds.top);
    cairo_set_source(painter, source);
    cairo_set_operator(painter, CAIRO_OPERATOR_SOURCE);
    cairo_paint(painter);
    const bool painted = cairo_status(painter) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(painter);
    cairo_surface_flush(image);
    if (painted) cairo_set_source_surface(cr, image, bounds.left, bounds.top);
    if (painted && keep) {
        if (kept.image != nullptr) cairo_surface_destroy(kept.image);
        kept.key = std::move(key);
        kept.top = bounds.top;
        kept.width = bounds.width();
        kept.height = bounds.height();
        kept.image = cairo_surface_reference(image);
    }
    cairo_surface_destroy(image);
}

} // namespace

bool CairoRasterizeFill(const Path& path, const IRect& bounds, bool antialias, Mask& r_mask)
{
    return RasterizeShape(path, Matrix(), nullptr, bounds, antialias, r_mask);
}

// ---- canvas ----------------------------------------------------------------

namespace {

thread_local uint64_t t_direct_puts = 0;
thread_local uint64_t t_kept_clips = 0;
thread_local bool t_short_routes_enabled = true;

// A whole number of pixels, small enough to hold as an int.
bool IsWholePixel(float value)
{
    return std::fabs(value) < 1e7f && value == std::floor(value);
}

// The device rectangle a clip element holds, when it is one axis-aligned
// rectangle on whole pixels (a rectangle clipped under a translation, a
// region of one rectangle).
bool ElementPixelRectangle(const ClipElement& element, IRect& r_rect)
{
    if (element.kind == ClipElement::Kind::kPath) return false;
    const Path& path = element.device_path;
    const std::vector<Verb>& verbs = path.verbs();
    if (path.countPoints() != 4 || verbs.size() != 5 || verbs[0] != Verb::kMove || verbs[1] != Verb::kLine
        || verbs[2] != Verb::kLine || verbs[3] != Verb::kLine || verbs[4] != Verb::kClose)
        return false;
    const Point p[4] = { path.getPoint(0), path.getPoint(1), path.getPoint(2), path.getPoint(3) };
    for (const Point& point : p)
        if (!IsWholePixel(point.x) || !IsWholePixel(point.y)) return false;
    const bool across_first = p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool down_first = p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    if (!across_first && !down_first) return false;
    r_rect = { int32_t(std::min(p[0].x, p[2].x)), int32_t(std::min(p[0].y, p[2].y)),
        int32_t(std::max(p[0].x, p[2].x)), int32_t(std::max(p[0].y, p[2].y)) };
    return true;
}

} // namespace

uint64_t DirectImagePutCount()
{
    return t_direct_puts;
}

uint64_t KeptClipCount()
{
    return t_kept_clips;
}

void SetShortRoutes(bool enabled)
{
    t_short_routes_enabled = enabled;
}

struct Canvas::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // The surface's pixels as pixman sees them, made at the first direct put.
    pixman_image_t* pixels = nullptr;

    // Sets the paint's source; r_alpha is the alpha to apply on top of it
    // (a shader's colours are scaled by the paint's alpha).
    bool setSource(const Paint& paint, const Matrix& total, const IRect& clip, double& r_alpha);
    // Composites the paint's source through an 8-bit coverage pattern.
    void composite(cairo_pattern_t* coverage, cairo_surface_t* coverage_surface, int origin_x,
        int origin_y, const Paint& paint, const Matrix& total, const IRect& clip);
};

bool Canvas::Impl::setSource(const Paint& paint, const Matrix& total, const IRect& clip, double& r_alpha)
{
    r_alpha = 1;
    const Shader* shader = paint.shader.get();
    if (shader == nullptr) {
        cairo_set_source_rgba(cr, Channel(paint.color, 16), Channel(paint.color, 8),
            Channel(paint.color, 0), Channel(paint.color, 24));
        return true;
    }
    r_alpha = paint.alpha() / 255.0;
    Matrix inverse;
    if (shader->kind() != Shader::Kind::kSpan && !total.concat(shader->local).invert(inverse)) return false;
    cairo_matrix_t to_shader = ToCairo(inverse);
    cairo_pattern_t* pattern = nullptr;
    switch (shader->kind()) {
    case Shader::Kind::kLinear:
        pattern = cairo_pattern_create_linear(shader->points[0].x, shader->points[0].y,
            shader->points[1].x, shader->points[1].y);
        break;
    case Shader::Kind::kRadial:
    case Shader::Kind::kConical:
        pattern = cairo_pattern_create_radial(shader->points[0].x, shader->points[0].y,
            shader->radii[0], shader->points[1].x, shader->points[1].y, shader->radii[1]);
        break;
    case Shader::Kind::kImage: {
        BitmapSurface image(shader->bitmap);
        if (image.surface == nullptr) return false;
        if (!image.copy.empty()) {
            // The copied rows must outlive this call: let the surface own them.
            cairo_surface_t* owned = cairo_image_surface_create(
                cairo_image_surface_get_format(image.surface), shader->bitmap.width(),
                shader->bitmap.height());
            cairo_t* copier = cairo_create(owned);
            cairo_set_source_surface(copier, image.surface, 0, 0);
            cairo_set_operator(copier, CAIRO_OPERATOR_SOURCE);
            cairo_paint(copier);
            cairo_destroy(copier);
            pattern = cairo_pattern_create_for_surface(owned);
            cairo_surface_destroy(owned);
        } else {
            pattern = cairo_pattern_create_for_surface(image.surface);
        }
        cairo_pattern_set_extend(pattern, ToCairo(shader->tile_mode));
        cairo_pattern_set_filter(pattern, ToCairo(paint.filter_quality));
        cairo_pattern_set_matrix(pattern, &to_shader);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        return true;
    }
    case Shader::Kind::kSweep:
    case Shader::Kind::kSpan: {
        if (clip.isEmpty()) return false;
        cairo_surface_t* spans = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, clip.width(), clip.height());
        if (cairo_surface_status(spans) != CAIRO_STATUS_SUCCESS) return false;
        uint8_t* data = cairo_image_surface_get_data(spans);
        int stride = cairo_image_surface_get_stride(spans);
        SpanFunction span = shader->span_factory ? shader->span_factory(total) : shader->span;
        for (int y = clip.top; y < clip.bottom; y++) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(y - clip.top) * size_t(stride));
            if (shader->kind() == Shader::Kind::kSweep)
                FillSweepSpan(*shader, inverse, clip.left, y, clip.width(), row);
            else
                span(clip.left, y, clip.width(), row);
        }
        cairo_surface_mark_dirty(spans);
        cairo_set_source_surface(cr, spans, clip.left, clip.top);
        cairo_surface_destroy(spans);
        return true;
    }
    }
    for (size_t index = 0; index < shader->colors.size(); index++) {
        uint32_t color = shader->colors[index];
        cairo_pattern_add_color_stop_rgba(pattern, shader->offsets[index], Channel(color, 16),
            Channel(color, 8), Channel(color, 0), Channel(color, 24));
    }
    cairo_pattern_set_extend(pattern, ToCairo(shader->tile_mode));
    cairo_pattern_set_matrix(pattern, &to_shader);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

void Canvas::Impl::composite(cairo_pattern_t* coverage, cairo_surface_t* coverage_surface,
    int origin_x, int origin_y, const Paint& paint, const Matrix& total, const IRect& clip)
{
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (IsUnbounded(paint.blend_mode) && coverage_surface != nullptr) {
        // Keep the operator to the covered pixels, as for a fill.
        cairo_surface_flush(coverage_surface);
        const uint8_t* data = cairo_image_surface_get_data(coverage_surface);
        int stride = cairo_image_surface_get_stride(coverage_surface);
        int width = cairo_image_surface_get_width(coverage_surface);
        int height = cairo_image_surface_get_height(coverage_surface);
        cairo_new_path(cr);
        for (int y = 0; y < height; y++) {
            const uint8_t* row = data + size_t(y) * size_t(stride);
            for (int x = 0; x < width;) {
                while (x < width && row[x] == 0) x++;
                int start = x;
                while (x < width && row[x] != 0) x++;
                if (x > start) cairo_rectangle(cr, origin_x + start, origin_y + y, x - start, 1);
            }
        }
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_clip(cr);
    }
    double alpha = 1;
    if (!setSource(paint, total, clip, alpha)) {
        cairo_restore(cr);
        return;
    }
    if (alpha < 1) {
        cairo_push_group(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pop_group_to_source(cr);
    }
    cairo_set_operator(cr, ToCairo(paint.blend_mode));
    cairo_mask(cr, coverage);
    cairo_restore(cr);
}

Canvas::Canvas(const Bitmap& bitmap)
    : m_impl(new Impl)
    , m_bitmap(bitmap)
{
    if (bitmap.colorType() != ColorType::kN32 || bitmap.drawsNothing()) return;
    m_impl->surface = cairo_image_surface_create_for_data(bitmap.getPixels(),
        bitmap.isOpaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height(),
        int(bitmap.rowBytes()));
    m_impl->cr = cairo_create(m_impl->surface);
}

Canvas::~Canvas()
{
    if (m_impl->pixels != nullptr) pixman_image_unref(m_impl->pixels);
    if (m_impl->cr != nullptr) {
        cairo_destroy(m_impl->cr);
        cairo_surface_flush(m_impl->surface);
    }
    if (m_impl->surface != nullptr) cairo_surface_destroy(m_impl->surface);
}

bool Canvas::isValid() const
{
    return m_impl->cr != nullptr && cairo_status(m_impl->cr) == CAIRO_STATUS_SUCCESS;
}

// Cairo's state outside a draw changes only by clips and layers (a draw
// sets and puts back what it uses), so a save asks Cairo to save only once
// one of those is about to change it: a save with no clip given to Cairo
// before its restore costs Cairo nothing. Saves further out that are still
// waiting need no Cairo save of their own: the state they would put back
// is what the innermost save puts back.
int Canvas::save()
{
    m_saves.push_back({ m_matrix, m_clip_count, false, 255, BlendMode::kSrcOver, false });
    if (!t_short_routes_enabled) saveCairoState();
    return int(m_saves.size());
}

void Canvas::saveCairoState()
{
    if (m_saves.empty() || !isValid()) return;
    SaveRecord& record = m_saves.back();
    if (record.layer || record.cairo_saved) return;
    cairo_save(m_impl->cr);
    record.cairo_saved = true;
}

int Canvas::saveLayer(const Rect* /*bounds*/, const Paint* paint)
{
    m_clip_bounds_known = false;
    saveCairoState();
    if (isValid()) cairo_push_group_with_content(m_impl->cr, CAIRO_CONTENT_COLOR_ALPHA);
    m_saves.push_back({ m_matrix, m_clip_count, true, paint != nullptr ? paint->alpha() : uint8_t(255),
        paint != nullptr ? paint->blend_mode : BlendMode::kSrcOver, false });
    return int(m_saves.size());
}

void Canvas::restore()
{
    if (m_saves.empty()) return;
    SaveRecord record = m_saves.back();
    m_saves.pop_back();
    m_matrix = record.matrix;
    m_clip_count = record.clip_count;
    // A save Cairo was never asked for saw no clip reach Cairo: the clip's
    // bounds are what they were.
    if (!record.layer && !record.cairo_saved) return;
    m_clip_bounds_known = false;
    if (!isValid()) return;
    cairo_t* cr = m_impl->cr;
    if (!record.layer) {
        cairo_restore(cr);
        return;
    }
    cairo_pop_group_to_source(cr);
    saveCairoState();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, ToCairo(record.mode));
    cairo_paint_with_alpha(cr, record.alpha / 255.0);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
}

void Canvas::applyClip(const ClipElement& element)
{
    // What the clip is with this element, kept beside it for the draws and
    // clips that ask whether it is a rectangle.
    const size_t index = m_clip_count - 1;
    if (m_pixel_clips.size() <= index) m_pixel_clips.resize(index + 1);
    PixelClip before { true, { 0, 0, m_bitmap.width(), m_bitmap.height() } };
    if (index > 0 && element.op == ClipOp::kIntersect) before = m_pixel_clips[index - 1];
    IRect rect;
    const bool is_rect = ElementPixelRectangle(element, rect);
    m_pixel_clips[index] = { before.is_rect && is_rect, is_rect ? Intersect(before.rect, rect) : IRect {} };
    if (!isValid()) return;
    cairo_t* cr = m_impl->cr;
    if (element.op == ClipOp::kIntersect && t_short_routes_enabled) {
        // A rectangle on whole pixels that holds all of a clip of such
        // rectangles leaves it as it is: Cairo is not asked to clip again
        // (a clip is a path made, turned into boxes and intersected), and
        // the clip's bounds stay known. Controls clip to their rectangles
        // inside the strip being redrawn.
        const IRect& current = before.rect;
        if (is_rect && before.is_rect
            && (current.isEmpty()
                || (rect.left <= current.left && rect.top <= current.top && rect.right >= current.right
                    && rect.bottom >= current.bottom))) {
            t_kept_clips++;
            return;
        }
    }
    m_clip_bounds_known = false;
    saveCairoState();
    if (element.op == ClipOp::kReplace) cairo_reset_clip(cr);
    // The clip stays with the current state: only the matrix, fill rule and
    // anti-aliasing are put back.
    cairo_matrix_t current;
    cairo_get_matrix(cr, &current);
    cairo_fill_rule_t old_rule = cairo_get_fill_rule(cr);
    cairo_antialias_t old_antialias = cairo_get_antialias(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    CairoEmitPath(cr, element.device_path, Matrix(), 0.25f);
    cairo_set_fill_rule(cr, element.device_path.fillType() == FillType::kEvenOdd
            ? CAIRO_FILL_RULE_EVEN_ODD
            : CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr, element.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, old_rule);
    cairo_set_antialias(cr, old_antialias);
    cairo_set_matrix(cr, &current);
}

ClipElement& Canvas::nextClip(ClipElement::Kind kind, ClipOp op, bool antialias)
{
    if (m_clip_count == m_clips.size()) m_clips.emplace_back();
    ClipElement& element = m_clips[m_clip_count++];
    element.kind = kind;
    element.op = op;
    element.antialias = antialias;
    element.device_path.reset();
    return element;
}

void Canvas::clipRect(const Rect& rect, ClipOp op, bool antialias)
{
    ClipElement& element = nextClip(ClipElement::Kind::kRect, op, antialias);
    element.device_path.addRect(rect);
    element.device_path.transform(m_matrix);
    applyClip(element);
}

void Canvas::clipPath(const Path& path, ClipOp op, bool antialias)
{
    ClipElement& element = nextClip(ClipElement::Kind::kPath, op, antialias);
    element.device_path = path;
    element.device_path.transform(m_matrix);
    applyClip(element);
}

void Canvas::clipRegion(const Region& device_region, ClipOp op)
{
    ClipElement element { ClipElement::Kind::kRegion, op, false, {} };
    device_region.getBoundaryPath(element.device_path);
    if (element.device_path.isEmpty()) element.device_path.addRect({ 0, 0, 0, 0 });
    ClipElement& next = nextClip(ClipElement::Kind::kRegion, op, false);
    next.device_path = std::move(element.device_path);
    applyClip(next);
}

IRect Canvas::getDeviceClipBounds() const
{
    if (!isValid()) return { 0, 0, 0, 0 };
    if (m_clip_bounds_known) return m_clip_bounds;
    cairo_t* cr = m_impl->cr;
    cairo_matrix_t current;
    cairo_get_matrix(cr, &current);
    cairo_identity_matrix(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_set_matrix(cr, &current);
    IRect bounds = RoundOut({ float(x1), float(y1), float(x2), float(y2) });
    m_clip_bounds = Intersect(bounds, { 0, 0, m_bitmap.width(), m_bitmap.height() });
    m_clip_bounds_known = true;
    return m_clip_bounds;
}

std::vector<ClipElement> Canvas::clipStack() const
{
    return { m_clips.begin(), m_clips.begin() + std::ptrdiff_t(m_clip_count) };
}

void Canvas::drawPath(const Path& path, const Paint& paint)
{
    if (!isValid()) return;
    IRect clip = getDeviceClipBounds();
    if (clip.isEmpty()) return;
    cairo_t* cr = m_impl->cr;
    bool fill = paint.style != Paint::Style::kStroke;
    bool stroke = paint.style != Paint::Style::kFill;
    if (fill && paint.mask_filter == nullptr) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        CairoEmitPath(cr, path, m_matrix, 0.25f);
        cairo_set_fill_rule(cr, path.fillType() == FillType::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                      : CAIRO_FILL_RULE_WINDING);
        cairo_set_antialias(cr, paint.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        double alpha = 1;
        if (paint.blend_mode == BlendMode::kSrcOver) {
            // Over the surface a source touches only the shape: an opaque
            // paint fills it straight on, without the shape made a clip to
            // paint through (a clip of a path is a mask made for each shape).
            if (setSource(paint, clip, alpha)) {
                cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                if (alpha < 1) {
                    cairo_clip(cr);
                    cairo_paint_with_alpha(cr, alpha);
                } else {
                    if (paint.shader != nullptr) BakeGradientSource(cr, clip);
                    cairo_fill(cr);
                }
            }
        } else {
            cairo_clip(cr);
            if (setSource(paint, clip, alpha)) {
                cairo_set_operator(cr, ToCairo(paint.blend_mode));
                if (alpha < 1)
                    cairo_paint_with_alpha(cr, alpha);
                else
                    cairo_paint(cr);
            }
        }
        cairo_restore(cr);
        fill = false;
    }
    if (stroke && paint.mask_filter == nullptr && paint.shader == nullptr
        && paint.blend_mode == BlendMode::kSrcOver && !IsAliasedThinDash(paint, m_matrix)) {
        // A plain colour over the surface is stroked straight onto it: the
        // same coverage as the mask below, without a mask to make and
        // composite. (An operator that reaches outside the shape needs the
        // mask.)
        cairo_matrix_t forward = ToCairo(m_matrix);
        cairo_matrix_t inverse = forward;
        if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) {
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_antialias(cr, paint.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
            double alpha = 1;
            setSource(paint, clip, alpha);
            cairo_set_operator(cr, ToCairo(paint.blend_mode));
            cairo_transform(cr, &forward);
            float scale
                = std::max(std::hypot(m_matrix.get(Matrix::kScaleX), m_matrix.get(Matrix::kSkewY)),
                    std::hypot(m_matrix.get(Matrix::kSkewX), m_matrix.get(Matrix::kScaleY)));
            cairo_new_path(cr);
            CairoEmitPath(cr, path, Matrix(), scale > 0 ? 0.25f / scale : 0.25f);
            if (paint.stroke_width > 0) {
                cairo_set_line_width(cr, paint.stroke_width);
            } else {
                cairo_identity_matrix(cr);
                cairo_set_line_width(cr, 1);
            }
            cairo_set_line_join(cr,
                paint.join == Join::kBevel
                    ? CAIRO_LINE_JOIN_BEVEL
                    : (paint.join == Join::kRound ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER));
            cairo_set_line_cap(cr,
                paint.cap == Cap::kRound
                    ? CAIRO_LINE_CAP_ROUND
                    : (paint.cap == Cap::kSquare ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT));
            cairo_set_miter_limit(cr, std::max(1.0f, paint.miter_limit));
            if (paint.dash != nullptr) SetCairoDash(cr, *paint.dash, IsThinStroke(paint, m_matrix));
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        stroke = false;
    }
    for (int pass = 0; pass < 2; pass++) {
        bool stroking = pass == 1;
        if (stroking ? !stroke : !fill) continue;
        // The shape's device bounds, grown by what a stroke or filter adds.
        Rect shape = m_matrix.mapRect(path.getBounds());
        float grow = 2;
        if (stroking) {
            float scale = std::max(std::hypot(m_matrix.get(Matrix::kScaleX), m_matrix.get(Matrix::kSkewY)),
                std::hypot(m_matrix.get(Matrix::kSkewX), m_matrix.get(Matrix::kScaleY)));
            float width = paint.stroke_width > 0 ? paint.stroke_width * scale : 1;
            float miter = paint.join == Join::kMiter ? std::max(1.0f, paint.miter_limit) : 1.5f;
            grow += width * miter;
        }
        int margin = paint.mask_filter != nullptr ? paint.mask_filter->margin() : 0;
        IRect bounds = RoundOut({ shape.left - grow, shape.top - grow, shape.right + grow, shape.bottom + grow });
        IRect reach { clip.left - margin, clip.top - margin, clip.right + margin, clip.bottom + margin };
        bounds = Intersect(bounds, reach);
        if (bounds.isEmpty()) continue;
        Mask mask;
        RasterizeShape(path, m_matrix, stroking ? &paint : nullptr, bounds, paint.antialias, mask);
        if (paint.mask_filter != nullptr && !paint.mask_filter->filterMask(mask)) continue;
        Paint plain = paint;
        plain.mask_filter = nullptr;
        drawMask(mask, plain);
    }
}

bool Canvas::setSource(const Paint& paint, const IRect& clip, double& r_alpha)
{
    return m_impl->setSource(paint, m_matrix, clip, r_alpha);
}

void Canvas::drawRect(const Rect& rect, const Paint& paint)
{
    Path path;
    path.addRect(rect);
    drawPath(path, paint);
}

void Canvas::drawPaint(const Paint& paint)
{
    if (!isValid()) return;
    IRect clip = getDeviceClipBounds();
    if (clip.isEmpty()) return;
    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double alpha = 1;
    if (setSource(paint, clip, alpha)) {
        cairo_set_operator(cr, ToCairo(paint.blend_mode));
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

void Canvas::drawMask(const Mask& mask, const Paint& paint)
{
    if (!isValid() || mask.bounds.isEmpty() || mask.image.empty()) return;
    IRect clip = getDeviceClipBounds();
    if (clip.isEmpty()) return;
    std::vector<uint8_t> storage;
    cairo_surface_t* surface = MaskSurface(mask, storage);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_matrix_t offset;
    cairo_matrix_init_translate(&offset, -mask.bounds.left, -mask.bounds.top);
    cairo_pattern_set_matrix(pattern, &offset);
    m_impl->composite(pattern, surface, mask.bounds.left, mask.bounds.top, paint, m_matrix, clip);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

void Canvas::drawGlyphMasks(const Mask* masks, int count, const Paint& paint)
{
    for (int index = 0; index < count; index++) drawMask(masks[index], paint);
}

void Canvas::drawBitmap(const Bitmap& bitmap, float x, float y, const Paint* paint)
{
    drawBitmapRect(bitmap, { 0, 0, float(bitmap.width()), float(bitmap.height()) },
        { x, y, x + float(bitmap.width()), y + float(bitmap.height()) }, paint);
}

bool Canvas::clipIsPixelRectangle(size_t count, IRect& r_clip) const
{
    if (count == 0) {
        r_clip = { 0, 0, m_bitmap.width(), m_bitmap.height() };
        return true;
    }
    const PixelClip& clip = m_pixel_clips[count - 1];
    r_clip = clip.rect;
    return clip.is_rect;
}

bool Canvas::putPixelsDirectly(const Bitmap& bitmap, const Rect& src, const Rect& dst, const Paint& paint)
{
    if (!t_short_routes_enabled) return false;
    if (bitmap.colorType() != ColorType::kN32 || bitmap.rowBytes() % 4 != 0) return false;
    if (paint.alpha() != 255 || paint.blend_mode != BlendMode::kSrcOver
        || paint.filter_quality != FilterQuality::kNone)
        return false;
    if (!m_matrix.isTranslate()) return false;
    const float dx = m_matrix.get(Matrix::kTransX), dy = m_matrix.get(Matrix::kTransY);
    const float values[] = { src.left, src.top, src.right, src.bottom, dst.left, dst.top, dst.right,
        dst.bottom, dx, dy, dst.left + dx, dst.top + dy };
    for (float value : values)
        if (!IsWholePixel(value)) return false;
    if (src.left < 0 || src.top < 0 || src.right > float(bitmap.width()) || src.bottom > float(bitmap.height()))
        return false;
    if (dst.width() != src.width() || dst.height() != src.height()) return false;
    // A layer draws into a group of Cairo's, not into the canvas's pixels.
    cairo_t* cr = m_impl->cr;
    if (cairo_get_group_target(cr) != m_impl->surface) return false;
    IRect clip;
    if (!clipIsPixelRectangle(m_clip_count, clip)) return false;
    const int32_t left = int32_t(dst.left + dx), top = int32_t(dst.top + dy);
    IRect area = Intersect({ left, top, left + int32_t(dst.width()), top + int32_t(dst.height()) }, clip);
    t_direct_puts++;
    if (area.isEmpty()) return true;
    // The same composite Cairo makes of an image painted through a box:
    // pixman's over, which takes an opaque image as a copy.
    pixman_image_t* source = pixman_image_create_bits(
        bitmap.isOpaque() ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, bitmap.width(), bitmap.height(),
        reinterpret_cast<uint32_t*>(bitmap.getPixels()), int(bitmap.rowBytes()));
    if (source == nullptr) return false;
    if (m_impl->pixels == nullptr) {
        cairo_surface_t* surface = m_impl->surface;
        m_impl->pixels = pixman_image_create_bits(
            cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8,
            cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface),
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)),
            cairo_image_surface_get_stride(surface));
        if (m_impl->pixels == nullptr) {
            pixman_image_unref(source);
            return false;
        }
    }
    cairo_surface_flush(m_impl->surface);
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, m_impl->pixels,
        int32_t(src.left) + area.left - left, int32_t(src.top) + area.top - top, 0, 0, area.left, area.top,
        area.width(), area.height());
    pixman_image_unref(source);
    cairo_surface_mark_dirty_rectangle(m_impl->surface, area.left, area.top, area.width(), area.height());
    return true;
}

void Canvas::drawBitmapRect(const Bitmap& bitmap, const Rect& src, const Rect& dst, const Paint* paint)
{
    if (!isValid() || bitmap.drawsNothing() || src.isEmpty() || dst.isEmpty()) return;
    IRect clip = getDeviceClipBounds();
    if (clip.isEmpty()) return;
    Paint plain;
    const Paint& used = paint != nullptr ? *paint : plain;
    if (putPixelsDirectly(bitmap, src, dst, used)) return;
    // Sample only inside the source's pixels: a sub-surface clamped at its edges.
    IRect cut = Intersect(RoundOut(src), { 0, 0, bitmap.width(), bitmap.height() });
    if (cut.isEmpty()) return;
    Matrix to_dst = Matrix::Affine(dst.width() / src.width(), 0, 0, dst.height() / src.height(),
        dst.left - src.left * (dst.width() / src.width()), dst.top - src.top * (dst.height() / src.height()));
    Matrix device = m_matrix.concat(to_dst);
    Matrix inverse;
    if (!device.invert(inverse)) return;
    inverse = Matrix::Translate(float(-cut.left), float(-cut.top)).concat(inverse);
    cairo_matrix_t to_source = ToCairo(inverse);

    BitmapSurface image(bitmap);
    if (image.surface == nullptr) return;
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(image.surface, cut.left, cut.top,
        cut.width(), cut.height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, ToCairo(used.filter_quality));
    cairo_pattern_set_matrix(pattern, &to_source);

    cairo_t* cr = m_impl->cr;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    Path area;
    area.addRect(dst);
    CairoEmitPath(cr, area, m_matrix, 0.25f);
    cairo_set_antialias(cr, used.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_clip(cr);
    if (bitmap.colorType() == ColorType::kAlpha8) {
        m_impl->composite(pattern, nullptr, 0, 0, used, m_matrix, clip);
    } else {
        cairo_set_source(cr, pattern);
        cairo_set_operator(cr, ToCairo(used.blend_mode));
        cairo_paint_with_alpha(cr, used.alpha() / 255.0);
    }
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(sub);
}

void Canvas::drawBitmapNine(const Bitmap& bitmap, const IRect& center, const Rect& dst, const Paint* paint)
{
    if (bitmap.drawsNothing()) return;
    IRect c = Intersect(center, { 0, 0, bitmap.width(), bitmap.height() });
    if (c.isEmpty()) {
        drawBitmapRect(bitmap, { 0, 0, float(bitmap.width()), float(bitmap.height()) }, dst, paint);
        return;
    }
    // The source and destination edges along one axis: the fixed ends keep
    // their size unless the destination is too short, then they shrink
    // together and the middle vanishes.
    auto divide = [](int size, int start, int end, float from, float to, float source[4], float target[4]) {
        float head = float(start), tail = float(size - end), length = to - from;
        float scale = head + tail > length && head + tail > 0 ? length / (head + tail) : 1;
        source[0] = 0;
        source[1] = float(start);
        source[2] = float(end);
        source[3] = float(size);
        target[0] = from;
        target[1] = from + head * scale;
        target[2] = to - tail * scale;
        target[3] = to;
    };
    float sx[4], dx[4], sy[4], dy[4];
    divide(bitmap.width(), c.left, c.right, dst.left, dst.right, sx, dx);
    divide(bitmap.height(), c.top, c.bottom, dst.top, dst.bottom, sy, dy);
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++) {
            Rect src { sx[column], sy[row], sx[column + 1], sy[row + 1] };
            Rect target { dx[column], dy[row], dx[column + 1], dy[row + 1] };
            if (src.isEmpty() || target.isEmpty()) continue;
            drawBitmapRect(bitmap, src, target, paint);
        }
}

} // namespace kit
