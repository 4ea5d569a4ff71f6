// The custom printer: each job's device records a printed area with a
// recording context and replays its marks as backend calls, in page
// coordinates: a card point (x, y) maps to (x × x scale + x offset,
// y × y scale + y offset), the scales and offsets taking the area's card
// rectangle onto its page rectangle. Marks the backend cannot draw are
// rasterized with what lies beneath them and handed over as images. Text is
// laid out with font linking into runs of positioned glyphs.

#include "QVCustomPrinter.h"

#include "QVCustomPrinterBackend.h"
#include "QVFontLink.h"
#include "QVPrintMetaContext.h"
#include "QVPrinter.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVFont.h"
#include "QVGraphics.h"
#include "QVGraphicsContext.h"
#include "QVInk.h"
#include "QVName.h"
#include "QVString.h"
#include "QVUrlForms.h"
#include "QVValue.h"

#include "windows.h"
#include "wingdi.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr const char* kLibraryLeaf = "kespdfprinter.so";
constexpr const char* kEntryPoint = "QVCustomPrinterCreate";

std::string s_libraryPathForTesting;
QVValueRef s_library = nullptr;
// Null both before the lookup and after a failed one; the flag below tells the two apart.
QVCustomPrinterCreateFunction s_create = nullptr;
bool s_loadTried = false;

// Turns UTF-16 into UTF-8. A surrogate pair is joined into one code first: D83D and DE00 give
// 1F600, written as the four bytes F0 9F 98 80. A surrogate without its partner is encoded by
// itself in three bytes, so no unit is dropped.
std::string Utf8OfUtf16(const char16_t* units, size_t count)
{
    std::string text;
    for (size_t index = 0; index < count; index++) {
        uint32_t code = units[index];
        if (code >= 0xD800 && code < 0xDC00 && index + 1 < count && units[index + 1] >= 0xDC00
            && units[index + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++index] - 0xDC00);
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            text += char(0xC0 | code >> 6);
            text += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += char(0xE0 | code >> 12);
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xF0 | code >> 18);
            text += char(0x80 | ((code >> 12) & 0x3F));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return text;
}

std::string DefaultLibraryPath()
{
    WCHAR buffer[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    // A length equal to the buffer's size means the path was cut off, and a truncated path would
    // look in the wrong folder.
    if (length == 0 || length >= MAX_PATH * 4) return {};
    std::string path = Utf8OfUtf16(buffer, length);
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // The slash is kept, so the library is looked for beside the running program.
    return path.substr(0, slash + 1) + kLibraryLeaf;
}

// The library's entry point, looked up once per process.
QVCustomPrinterCreateFunction EntryPoint()
{
    if (s_loadTried) return s_create;
    // Set before the attempt, so a failure is remembered too: a missing library is not searched
    // for again with every printer, and later calls return the null kept in s_create.
    s_loadTried = true;
    const std::string path
        = s_libraryPathForTesting.empty() ? DefaultLibraryPath() : s_libraryPathForTesting;
    if (path.empty()) return nullptr;
    s_library = QVUtilLibraryLoadCString(path.c_str());
    if (s_library == nullptr) return nullptr;
    s_create = reinterpret_cast<QVCustomPrinterCreateFunction>(
        QVUtilLibraryLookupSymbolCString(s_library, kEntryPoint));
    return s_create;
}

// The backend's blend mode for a group's ink; -1 for inks it has none for.
int32_t BlendModeOfInk(uint8_t ink)
{
    // The number 2 is also what RenderGroup tests for when it decides that a group needs no
    // backend group, so the two places have to change together.
    if (ink == kQVInkSrcCopy) return 2;
    if (ink >= kQVInkBlendSrc && ink <= kQVInkBlendExclusion) return int32_t(ink - kQVInkBlendSrc);
    return -1;
}

bool HasTextFace(QVFont* font)
{
    void* handle = font != nullptr ? QVFontGetPlatformHandle(font) : nullptr;
    LOGFONTW logical {};
    // The handle counts as a font when the system fills a whole LOGFONTW for it. An empty face
    // name is refused as well, which sends the text to be rasterized.
    return handle != nullptr && GetObjectW(handle, sizeof logical, &logical) == int(sizeof logical)
        && logical.lfFaceName[0] != 0;
}

// A path in backend codes and double points, built mark by mark; arcs and
// rounded rectangles arrive through the same outline writers the screen's
// drawing uses, so the page has the screen's shapes.
struct PathBuilder final : QVContextPathSink {
    // The two lists run in step without counts: a move or line takes one point, a quadratic two, a
    // cubic three and a close none, with two doubles for each point. A command added without its
    // points would shift all that follow.
    std::vector<int32_t> commands;
    std::vector<double> points;

    void Add(int32_t command, std::initializer_list<double> coordinates)
    {
        commands.push_back(command);
        points.insert(points.end(), coordinates);
    }
    void MoveTo(const QVGPoint& point) override
    {
        Add(kQVCustomPrinterPathMoveTo, { point.x, point.y });
    }
    void LineTo(const QVGPoint& point) override
    {
        Add(kQVCustomPrinterPathLineTo, { point.x, point.y });
    }
    void CubicTo(const QVGPoint& first, const QVGPoint& second, const QVGPoint& end) override
    {
        Add(kQVCustomPrinterPathCubicTo, { first.x, first.y, second.x, second.y, end.x, end.y });
    }
    void Close() override { Add(kQVCustomPrinterPathClose, {}); }
    // Ends the command list and lends pointers into the vectors, so the builder must outlive the
    // backend call and take no more points after this.
    QVCustomPrinterPath Finish()
    {
        commands.push_back(kQVCustomPrinterPathEnd);
        return { commands.data(), points.data() };
    }
};

// The backend's gradient kind of an engine gradient; 0 for none.
int32_t GradientKindOf(const QVGradientFill* gradient)
{
    // Engine kinds are shifted to start at 1, which leaves 0 free to mean that the backend has no
    // such kind.
    const uint8_t kind = gradient->kind_and_flags & kQVGradientKindMask;
    return kind >= kQVGradientKindLinear && kind <= kQVGradientKindSqrtXY
        ? int32_t(kind - kQVGradientKindLinear + 1)
        : 0;
}

// An engine gradient the page can shade: a ramp, and a frame whose two axes
// span an area (a frame squashed to a line shades nothing a paint could say).
bool GradientIsDrawable(const QVGradientFill* gradient)
{
    if (gradient->ramp == nullptr || gradient->ramp_length == 0 || GradientKindOf(gradient) == 0)
        return false;
    // The cross product of the two axes is zero when they lie on one line. From (0, 0), to (10, 0)
    // and via (0, 5) give 50; with via at (20, 0) the result is 0 and the gradient is refused.
    const int64_t ax = gradient->to.x - gradient->from.x, ay = gradient->to.y - gradient->from.y;
    const int64_t bx = gradient->via.x - gradient->from.x, by = gradient->via.y - gradient->from.y;
    return ax * by - ay * bx != 0;
}

// The pixels of an engine image as the backend takes them: 32-bit
// premultiplied words, 4 × width bytes a row. An image whose own rows are
// like that is lent; any other is copied into the holder.
class ImagePixels {
public:
    bool Describe(QVGImage* image, QVCustomPrinterImage& r_record)
    {
        QVGRaster raster {};
        // Alpha-only rasters, empty ones and rows narrower than four bytes a pixel are refused,
        // since the code below reads each pixel as a 32-bit word.
        if (image == nullptr || !QVGImageGetRaster(image, raster) || raster.width == 0
            || raster.height == 0 || raster.format == kQVGRasterFormatAlpha
            || raster.stride < raster.width * 4)
            return false;
        r_record.image = image;
        r_record.width = int32_t(raster.width);
        r_record.height = int32_t(raster.height);
        // Opaque is asked first, then partial transparency; what remains has pixels that are
        // either fully there or fully absent.
        r_record.format = QVGImageIsOpaque(image) ? kQVCustomPrinterImageOpaque
            : QVGImageHasPartialTransparency(image) ? kQVCustomPrinterImageAlpha
                                                    : kQVCustomPrinterImageMasked;
        r_record.data_size = raster.width * 4 * raster.height;
        // Lending needs rows without padding and premultiplied pixels. The record then points into
        // the image itself, which must stay alive while the backend uses it.
        if (raster.stride == raster.width * 4 && raster.format != kQVGRasterFormatUnpremultiplied) {
            r_record.data = raster.pixels;
            return true;
        }
        // The copy drops the padding at the end of each row, so a raster with a wider stride comes
        // out at exactly width words a row.
        m_copy.resize(size_t(raster.width) * raster.height);
        for (uint32_t y = 0; y < raster.height; y++) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(raster.pixels) + size_t(y) * raster.stride);
            for (uint32_t x = 0; x < raster.width; x++)
                m_copy[size_t(y) * raster.width + x]
                    = raster.format == kQVGRasterFormatUnpremultiplied ? Premultiplied(row[x])
                                                                        : row[x];
        }
        r_record.data = m_copy.data();
        return true;
    }

private:
    static uint32_t Premultiplied(uint32_t pixel)
    {
        // Alpha stays in the top byte and each colour channel is scaled by it, rounding to the
        // nearest: 200 at alpha 128 is (25600 + 127) / 255, which gives 100.
        const uint32_t alpha = pixel >> 24;
        uint32_t result = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8)
            result |= ((((pixel >> shift) & 0xFF) * alpha + 127) / 255) << shift;
        return result;
    }

    // Records filled by Describe may point here, so this object has to live until the backend has
    // taken the image, and a second Describe may invalidate the first record.
    std::vector<uint32_t> m_copy;
};

// A paint for a mark's fill record, holding what the paint points at (the
// pattern's locked image, the gradient's stops) until it goes.
class MarkPaint {
public:
    MarkPaint() = default;
    // A copy would unlock the pattern's image a second time, and its paint would still point at
    // the first object's stops.
    MarkPaint(const MarkPaint&) = delete;
    MarkPaint& operator=(const MarkPaint&) = delete;
    ~MarkPaint()
    {
        // The lock is given back through the same services that took it, which need both the
        // pattern and the image.
        const QVContextServices services = QVContextServicesGet();
        if (m_patternImage != nullptr && services.unlock_pattern_image != nullptr)
            services.unlock_pattern_image(m_pattern, m_patternImage);
    }

    // False when the fill has a pattern whose image cannot be had.
    bool Make(const QVPrintFillRecord* fill)
    {
        // A null fill succeeds with this cleared paint. A gradient wins over the style, and a
        // tiled style without a pattern also ends with the cleared paint.
        m_paint = {};
        if (fill == nullptr) return true;
        if (fill->gradient != nullptr) return MakeGradient(*fill->gradient);
        if (fill->style == kQVFillStyleTiled && fill->pattern != nullptr)
            return MakePattern(*fill);
        if (fill->style != kQVFillStyleSolid) return true;
        m_paint.kind = kQVCustomPrinterPaintSolid;
        // Channels are 16-bit, so 65535 becomes 1.0.
        m_paint.red = fill->color.red / 65535.0;
        m_paint.green = fill->color.green / 65535.0;
        m_paint.blue = fill->color.blue / 65535.0;
        return true;
    }

    const QVCustomPrinterPaint& Get() const { return m_paint; }

private:
    bool MakeGradient(const QVGradientFill& gradient)
    {
        m_paint.kind = kQVCustomPrinterPaintGradient;
        m_paint.gradient_kind = GradientKindOf(&gradient);
        m_paint.mirror = (gradient.kind_and_flags & kQVGradientMirrorBit) != 0;
        m_paint.wrap = (gradient.kind_and_flags & kQVGradientWrapBit) != 0;
        m_paint.repeat = gradient.repeat;
        // Each stop takes five doubles: red, green, blue, alpha and offset, all from 0 to 1. The
        // colour 0x80FF0000 gives 1, 0, 0 and about 0.502. Offsets are capped at the engine's
        // maximum before the division, so none exceeds 1.
        m_stops.clear();
        for (uint32_t index = 0; index < gradient.ramp_length; index++) {
            const uint32_t color = gradient.ramp[index].color;
            m_stops.insert(m_stops.end(),
                { ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                    (color & 0xFF) / 255.0, (color >> 24) / 255.0,
                    std::min<uint32_t>(gradient.ramp[index].offset, kQVGradientOffsetMax)
                        / double(kQVGradientOffsetMax) });
        }
        // Counts stops, not doubles; the list is five times as long.
        m_paint.stop_count = gradient.ramp_length;
        // Taken after the loop because the vector may move while it grows.
        m_paint.stops = m_stops.data();
        // The unit frame: u along from → to, v along from → via.
        const QVPoint& from = gradient.from;
        // The first two numbers give x from u and v, the next two give y, and the last two are the
        // origin. From (10, 20), to (110, 20) and via (10, 70) give 100, 0, 0, 50, 10, 20, so u =
        // v = 1 lands on (110, 70).
        m_paint.transform = { double(gradient.to.x - from.x), double(gradient.via.x - from.x),
            double(gradient.to.y - from.y), double(gradient.via.y - from.y), double(from.x),
            double(from.y) };
        return true;
    }

    bool MakePattern(const QVPrintFillRecord& fill)
    {
        const QVContextServices services = QVContextServicesGet();
        QVGAffineTransform transform {};
        QVGImageFilter filter = kQVGImageFilterNone;
        // Without a lock service, or when the lock fails, the paint cannot be made and the caller
        // sees false.
        if (services.lock_pattern_image == nullptr
            || !services.lock_pattern_image(fill.pattern, QVGAffineTransformMakeIdentity(),
                m_patternImage, transform, filter))
            return false;
        // Stored before the pixels are described, so that the destructor can unlock the image even
        // when the description fails.
        m_pattern = fill.pattern;
        if (!m_pixels.Describe(m_patternImage, m_paint.pattern)) return false;
        m_paint.kind = kQVCustomPrinterPaintPattern;
        // The engine's b and c change places because the backend lists the factors of x before
        // those of y. The fill's origin is added to the translation, so the tiles start from it.
        m_paint.transform = { transform.a, transform.c, transform.b, transform.d,
            double(transform.tx) + fill.origin_x, double(transform.ty) + fill.origin_y };
        return true;
    }

    QVCustomPrinterPaint m_paint {};
    std::vector<double> m_stops;
    QVPattern* m_pattern = nullptr;
    QVGImage* m_patternImage = nullptr;
    ImagePixels m_pixels;
};

// Records the marks of one area as it is drawn, then replays them to the backend when EndArea sets
// the transform and executes it. For each mark CanRenderMark decides between RenderMark and the
// raster pair BeginRaster and EndRaster. The first failed backend call sets a flag that stays set,
// and the remaining marks are then passed over. The backend is borrowed from the printer.
class CustomAreaContext final : public QVPrintMetaContext {
public:
    CustomAreaContext(
        const QVRectangle& clip, QVCustomPrinterBackend* backend, const QVPrintRect& page_bounds)
        : QVPrintMetaContext(clip)
        , m_backend(backend)
        , m_bounds(page_bounds)
    {
    }

    // The card rectangle onto the page rectangle.
    void SetTransform(const QVPrintRect& source, const QVPrintRect& page)
    {
        // A card range of 100 to 300 on a page range of 80 to 180 gives a scale of 0.5 and an
        // offset of 80 - 50 = 30, so 100 lands on 80 and 300 on 180. The offsets use the scales,
        // which must be set first.
        m_xScale = (page.right - page.left) / (source.right - source.left);
        m_yScale = (page.bottom - page.top) / (source.bottom - source.top);
        m_xOffset = page.left - source.left * m_xScale;
        m_yOffset = page.top - source.top * m_yScale;
    }

    bool Failed() const { return m_error; }

    bool CanRenderMark(const QVPrintMark* mark) override
    {
        // After a failure every mark is claimed as drawable, which avoids rasterizing it;
        // RenderMark then returns at once.
        if (m_error) return true;
        switch (mark->kind) {
        case kQVPrintMarkLink:
            return true;
        case kQVPrintMarkText: {
            // Glyphs go out in one colour, without a backdrop.
            const auto* text = static_cast<const QVPrintTextMark*>(mark);
            // The text needs no background, a font with a real face and a solid fill; otherwise it
            // is rasterized.
            return text->background == nullptr && HasTextFace(text->font)
                && QVPrintFillIsSolid(mark->fill);
        }
        case kQVPrintMarkPolygon:
            // A polygon of fewer than two points makes no segment and is left to the raster path.
            if (static_cast<const QVPrintPolygonMark*>(mark)->count < 2) return false;
            break;
        case kQVPrintMarkLine:
        case kQVPrintMarkRectangle:
        case kQVPrintMarkRoundRectangle:
        case kQVPrintMarkArc:
        case kQVPrintMarkPath:
            break;
        case kQVPrintMarkImage:
            return CanDrawImage(*static_cast<const QVPrintImageMark*>(mark));
        case kQVPrintMarkGroup: {
            const auto* group = static_cast<const QVPrintGroupMark*>(mark);
            const int32_t mode = BlendModeOfInk(group->ink);
            // Effects, and inks without a backend mode, cannot be expressed as a backend group, so
            // the whole group becomes one image.
            if (group->effects != nullptr || mode < 0) return false;
            // The clip is left empty because this record is a question about the mode and opacity;
            // RenderGroup fills it in for the real call.
            QVCustomPrinterGroup record { mode, group->opacity / 255.0, {} };
            return m_backend->CanGroup(record);
        }
        default:
            return false;
        }
        // Reached by lines, rectangles, rounded rectangles, arcs, paths and polygons, for which
        // the fill alone decides.
        return CanFill(mark->fill);
    }

    void RenderMark(const QVPrintMark* mark) override
    {
        if (m_error) return;
        switch (mark->kind) {
        case kQVPrintMarkLink: {
            const auto* link = static_cast<const QVPrintLinkMark*>(mark);
            Check(
                m_backend->MakeLink(MappedClip(link->rect), link->target, kQVCustomPrinterLinkUri));
            return;
        }
        case kQVPrintMarkText:
            RenderText(*static_cast<const QVPrintTextMark*>(mark));
            return;
        case kQVPrintMarkGroup:
            RenderGroup(*static_cast<const QVPrintGroupMark*>(mark));
            return;
        case kQVPrintMarkImage:
            RenderImage(*static_cast<const QVPrintImageMark*>(mark));
            return;
        default:
            break;
        }
        const QVPrintStrokeRecord* stroke = mark->stroke;
        // Used for polygon points: a stroke runs through the middle of the card's pixels, half a
        // unit in, while a filled outline is shifted by a quarter.
        const double offset = stroke != nullptr ? 0.5 : 0.25;
        const uint16_t line_width = stroke != nullptr ? stroke->width : 0;
        // A stroked shape honours its inset width by moving the outline inside the rectangle; a
        // filled one is placed on the edge whatever the inset width says.
        const auto shape_rect = [&](const QVRectangle& rect, uint16_t inset_width) {
            const QVShapeInset inset
                = inset_width != 0 ? QVShapeInset::kInside : QVShapeInset::kOnEdge;
            return stroke != nullptr ? QVContextStrokeInsetRect(rect, line_width, inset)
                                     : QVContextFillInsetRect(rect, line_width, QVShapeInset::kOnEdge);
        };
        // Stays 0 for the built-in shapes; a recorded path brings its own rule.
        uint8_t even_odd = 0;
        PathBuilder path;
        switch (mark->kind) {
        case kQVPrintMarkLine: {
            const auto* line = static_cast<const QVPrintLineMark*>(mark);
            path.Add(kQVCustomPrinterPathMoveTo, { line->x1 + 0.5, line->y1 + 0.5 });
            path.Add(kQVCustomPrinterPathLineTo, { line->x2 + 0.5, line->y2 + 0.5 });
            break;
        }
        case kQVPrintMarkRectangle: {
            const auto* rectangle = static_cast<const QVPrintRectangleMark*>(mark);
            const QVGRectangle shape = shape_rect(rectangle->rect, rectangle->inset_width);
            path.Add(kQVCustomPrinterPathMoveTo, { shape.x, shape.y });
            path.Add(kQVCustomPrinterPathLineTo, { shape.x + shape.width, shape.y });
            path.Add(kQVCustomPrinterPathLineTo, { shape.x + shape.width, shape.y + shape.height });
            path.Add(kQVCustomPrinterPathLineTo, { shape.x, shape.y + shape.height });
            path.Add(kQVCustomPrinterPathClose, {});
            break;
        }
        case kQVPrintMarkRoundRectangle: {
            const auto* round = static_cast<const QVPrintRoundRectangleMark*>(mark);
            QVContextWriteRoundRect(
                path, shape_rect(round->rect, round->inset_width), round->corner_size);
            break;
        }
        case kQVPrintMarkArc: {
            const auto* arc = static_cast<const QVPrintArcMark*>(mark);
            // A filled arc has to enclose an area and is closed through the centre. A stroked one
            // stays open unless it is flagged as closed.
            const bool pie = stroke == nullptr || (arc->flags & kQVPrintArcClosed) != 0;
            // An arc that yields no outline is skipped without failing the area, as is a recorded
            // path that lacks points.
            if (!QVContextWriteArc(path, shape_rect(arc->rect, arc->inset_width), arc->start,
                    arc->angle, pie ? QVArcShape::kPie : QVArcShape::kOpen))
                return;
            break;
        }
        case kQVPrintMarkPolygon: {
            const auto* polygon = static_cast<const QVPrintPolygonMark*>(mark);
            for (uint16_t index = 0; index < polygon->count; index++)
                path.Add(index == 0 ? kQVCustomPrinterPathMoveTo : kQVCustomPrinterPathLineTo,
                    { polygon->points[index].x + offset, polygon->points[index].y + offset });
            if (polygon->closed) path.Add(kQVCustomPrinterPathClose, {});
            break;
        }
        case kQVPrintMarkPath: {
            const auto* recorded = static_cast<const QVPrintPathMark*>(mark);
            if (!AddRecordedPath(*recorded, path)) return;
            even_odd = recorded->even_odd;
            break;
        }
        default:
            return;
        }
        // Declared in this scope so that the stops and the locked pattern image the paint points
        // at last until the backend call has returned.
        MarkPaint paint;
        if (!Check(paint.Make(mark->fill))) return;
        // The shape lends the builder's vectors, so it is taken once all commands and points are
        // in.
        const QVCustomPrinterPath shape = path.Finish();
        if (stroke == nullptr) {
            Check(m_backend->FillPath(
                shape, even_odd, paint.Get(), AreaTransform(), MappedClip(mark->clip)));
            return;
        }
        std::vector<double> dashes;
        // Dashes whose lengths add up to zero would never advance along the path, so such a stroke
        // goes out solid.
        uint32_t sum = 0;
        for (uint16_t index = 0; index < stroke->dash_count; index++)
            sum += stroke->dashes[index];
        if (stroke->style == kQVLineStyleDashed && sum != 0)
            dashes.assign(stroke->dashes, stroke->dashes + stroke->dash_count);
        QVCustomPrinterStroke record {};
        if (stroke->width == 0) {
            // The one-unit hairline the screen draws.
            record.width = 1;
            record.cap = 0;
            record.join = 2;
            record.miter_limit = 10;
        } else {
            // Two flag bits are masked off so that they do not hide a round or square cap from the
            // comparison; any other value falls back to 0.
            const uint16_t cap = stroke->cap & ~uint16_t(0x0C);
            record.width = stroke->width;
            record.cap = cap == kQVLineCapRound ? 1 : cap == kQVLineCapSquare ? 2 : 0;
            record.join = stroke->join == kQVLineJoinRound ? 1
                : stroke->join == kQVLineJoinMiter         ? 2
                                                           : 0;
            record.miter_limit = stroke->miter_limit;
        }
        record.dash_count = uint32_t(dashes.size());
        // Widths, dashes and their offset stay in card units; the transform passed with the path
        // takes them to the page.
        record.dash_offset = stroke->dash_offset;
        record.dashes = dashes.data();
        Check(m_backend->StrokePath(
            shape, record, paint.Get(), AreaTransform(), MappedClip(mark->clip)));
    }

    // What cannot be drawn on the page is drawn at four times the card's
    // resolution (less for a raster too large for that) and placed there as
    // an image of the same size; a raster too large even at the card's
    // resolution fails the area.
    bool BeginRaster(const QVRectangle& bounds, QVContext*& r_context) override
    {
        r_context = nullptr;
        // Just the part inside the recorded area is rasterized. When nothing is left the function
        // answers false without an error, so an invisible mark does not fail the page.
        m_rasterBounds = QVUtilRectangleIntersect(bounds, GetClipBounds());
        if (m_error || m_rasterBounds.width == 0 || m_rasterBounds.height == 0) return false;
        m_rasterScale = QVPrintRasterScale(m_rasterBounds);
        const uint32_t width = uint32_t(m_rasterBounds.width) * m_rasterScale;
        const uint32_t height = uint32_t(m_rasterBounds.height) * m_rasterScale;
        QVGContext* gcontext = nullptr;
        // Zeroed pixels are fully transparent, so places that are not drawn let the page show
        // through. A scale of 0 means the raster is too large, and nothing is allocated.
        if (m_rasterScale != 0) m_pixels.assign(size_t(width) * height, 0);
        if (m_rasterScale != 0
            && QVGContextCreateWithPixels(
                width, height, width * 4, m_pixels.data(), kQVGHasAlpha, gcontext)) {
            // The two calls together place the bounds' corner at pixel (0, 0): with bounds
            // starting at x = 10 and a scale of 4, card x 12 falls on pixel (12 - 10) × 4 = 8.
            QVGContextScale(gcontext, float(m_rasterScale), float(m_rasterScale));
            QVGContextTranslate(gcontext, -float(m_rasterBounds.x), -float(m_rasterBounds.y));
            m_raster = QVGraphicsContext::Create(gcontext);
            QVGContextRelease(gcontext);
        }
        // One test covers a raster too large, a context that could not be made over the pixels and
        // a wrapper that could not be made; each of them fails the area.
        if (m_raster == nullptr) {
            m_error = true;
            m_pixels.clear();
            return false;
        }
        // Lent to the caller; it remains owned here and goes away in EndRaster.
        r_context = m_raster.get();
        return true;
    }

    void EndRaster() override
    {
        if (m_raster == nullptr) return;
        // The drawing context goes before its pixels are handed on, so nothing can still be
        // drawing into them.
        m_raster.reset();
        QVCustomPrinterImage image {};
        image.format = kQVCustomPrinterImageAlpha;
        image.width = int32_t(m_rasterBounds.width * m_rasterScale);
        image.height = int32_t(m_rasterBounds.height * m_rasterScale);
        image.data = m_pixels.data();
        image.data_size = uint32_t(m_pixels.size() * 4);
        // A raster pixel covers the page scale divided by the raster scale: at 0.5 and 4 that is
        // 0.125 page units, so the image fills the same place as the marks it stands for.
        const QVCustomPrinterTransform transform { m_xScale / m_rasterScale, 0, 0,
            m_yScale / m_rasterScale, MapX(m_rasterBounds.x), MapY(m_rasterBounds.y) };
        if (!m_error) Check(m_backend->DrawImage(image, transform, MappedClip(m_rasterBounds)));
        // Cleared after the backend call, because the image record points at these pixels.
        m_pixels.clear();
    }

private:
    // Carries what the static layout callback needs through its opaque pointer. It lives on the
    // stack of RenderText and is valid for the duration of the layout call.
    struct GlyphRunContext {
        CustomAreaContext* area;
        const QVPrintTextMark* mark;
        QVCustomPrinterPaint paint;
        uint16_t size;
    };

    // Solid fills are drawn as vectors; patterns and gradients when the
    // backend takes them as paints. Stipples have no paint: they are
    // rasterized, so that no fill is drawn as nothing.
    bool CanFill(const QVPrintFillRecord* fill)
    {
        // A mark without a fill needs nothing from the backend.
        if (fill == nullptr) return true;
        QVCustomPrinterPaint paint {};
        if (fill->gradient != nullptr) {
            if (!GradientIsDrawable(fill->gradient)) return false;
            paint.kind = kQVCustomPrinterPaintGradient;
            // This paint is a question and carries the kind and its flags but no stops or frame;
            // MarkPaint builds the full one when the mark is drawn.
            paint.gradient_kind = GradientKindOf(fill->gradient);
            paint.mirror = (fill->gradient->kind_and_flags & kQVGradientMirrorBit) != 0;
            paint.wrap = (fill->gradient->kind_and_flags & kQVGradientWrapBit) != 0;
            paint.repeat = fill->gradient->repeat;
            return m_backend->CanFill(paint);
        }
        if (fill->style == kQVFillStyleTiled && fill->pattern != nullptr) {
            paint.kind = kQVCustomPrinterPaintPattern;
            paint.pattern.format = kQVCustomPrinterImageAlpha;
            // The backend is asked before the image is locked, so a refusal costs no pixel work.
            if (!m_backend->CanFill(paint)) return false;
            // A pattern whose image cannot be had as pixels is rasterized.
            MarkPaint made;
            // The trial paint unlocks its image when it leaves this scope; RenderMark locks it
            // anew for the drawing.
            return made.Make(fill);
        }
        return fill->style == kQVFillStyleSolid;
    }

    // A nine-slice image is cut into pieces by the screen's drawing: it is
    // rasterized. Others go whole, when the backend takes their kind.
    bool CanDrawImage(const QVPrintImageMark& mark)
    {
        const QVImageDescriptor& descriptor = mark.descriptor;
        // There is nothing to draw, and RenderImage returns early for it, so rasterizing would be
        // wasted.
        if (descriptor.image == nullptr) return true;
        if ((descriptor.flags & kQVImageDescriptorHasCentre) != 0) return false;
        QVGRaster raster {};
        if (!QVGImageGetRaster(descriptor.image, raster) || raster.format == kQVGRasterFormatAlpha)
            return false;
        // Opaque images go to the backend without asking; those with masked or partial
        // transparency depend on its answer.
        if (QVGImageIsOpaque(descriptor.image)) return true;
        QVCustomPrinterImage query {};
        query.format = QVGImageHasPartialTransparency(descriptor.image)
            ? kQVCustomPrinterImageAlpha
            : kQVCustomPrinterImageMasked;
        return m_backend->CanDrawImage(query);
    }

    // The image with its origin at the destination less the source offset,
    // through its own transform and at its pixel density; JPEG data goes as
    // it was read when the backend takes it.
    void RenderImage(const QVPrintImageMark& mark)
    {
        const QVImageDescriptor& descriptor = mark.descriptor;
        if (descriptor.image == nullptr) return;
        QVCustomPrinterImage image {};
        ImagePixels pixels;
        // Done even when the JPEG data will be sent, since the width, height and image come from
        // here; the branch below replaces the format, data and size.
        if (!Check(pixels.Describe(descriptor.image, image))) return;
        if (descriptor.compressed_kind == kQVImageCompressedJPEG
            && descriptor.compressed_data != nullptr && descriptor.compressed_size != 0) {
            QVCustomPrinterImage query {};
            query.format = kQVCustomPrinterImageCompressed5;
            if (m_backend->CanDrawImage(query)) {
                image.format = kQVCustomPrinterImageCompressed5;
                image.data = descriptor.compressed_data;
                image.data_size = descriptor.compressed_size;
            }
        }
        // For a destination of 100 and a source offset of 20 the image's origin goes to 80, so its
        // column 20 lands at 100. The part outside the wanted area is cut off by the clip.
        QVGAffineTransform placed = QVGAffineTransformMakeTranslation(
            float(mark.dx - mark.sx), float(mark.dy - mark.sy));
        if ((descriptor.flags & kQVImageDescriptorHasTransform) != 0)
            placed = QVGAffineTransformConcat(placed, descriptor.transform);
        // Zero means that no density was given and counts as 1.
        const float scale_x = descriptor.scale_x == 0 ? 1.0f : descriptor.scale_x;
        const float scale_y = descriptor.scale_y == 0 ? 1.0f : descriptor.scale_y;
        // At a density of 2 each image pixel covers half a card unit.
        if (scale_x != 1 || scale_y != 1)
            placed = QVGAffineTransformConcat(
                placed, QVGAffineTransformMakeScale(1 / scale_x, 1 / scale_y));
        // The area's scales and offsets are applied after the image's own placement: x is the x
        // scale times (a × u + c × v + tx) plus the x offset, and MapX covers the tx part.
        const QVCustomPrinterTransform transform { m_xScale * placed.a, m_xScale * placed.c,
            m_yScale * placed.b, m_yScale * placed.d, MapX(placed.tx), MapY(placed.ty) };
        Check(m_backend->DrawImage(image, transform, MappedClip(mark.clip)));
    }

    void RenderGroup(const QVPrintGroupMark& group)
    {
        const int32_t mode = BlendModeOfInk(group.ink);
        const double opacity = group.opacity / 255.0;
        // A full opacity of 255 divides to exactly 1. Together with the plain copy mode the group
        // changes nothing, so its marks are drawn straight onto the page.
        if (opacity == 1 && mode == 2) {
            ExecuteGroup(&group);
            return;
        }
        const QVCustomPrinterGroup record { mode, opacity, MappedClip(group.clip) };
        // When the backend refuses to begin the group its marks are not drawn, and the area has
        // failed.
        if (!Check(m_backend->BeginGroup(record))) return;
        ExecuteGroup(&group);
        // A group begun is ended even after a failure inside it, so the
        // backend's nesting stays whole.
        const bool ended = m_backend->EndGroup();
        Check(ended);
    }

    void RenderText(const QVPrintTextMark& text)
    {
        const QVPlatformFont* platform = QVFontGetPlatformFont(text.font);
        void* handle = QVFontGetPlatformHandle(text.font);
        // The platform font's own size is preferred; the engine font's size stands in when there
        // is no platform font.
        const uint16_t size
            = platform != nullptr ? platform->size : uint16_t(QVFontGetSize(text.font));
        MarkPaint paint;
        paint.Make(text.fill);
        // The paint is copied, but whatever it points at still belongs to the MarkPaint above,
        // which lives until the layout is finished.
        GlyphRunContext context { this, &text, paint.Get(), size };
        // The layout hands each run to GlyphRun, and a false result from it fails the area.
        Check(QVFontLinkLayoutText(reinterpret_cast<const uint16_t*>(text.characters), text.length,
            handle, size, GlyphRun, &context));
    }

    // One laid-out run: its text in UTF-8 with each byte mapped to the
    // cluster of the UTF-16 unit it came from.
    static bool GlyphRun(void* opaque, const QVFontLinkGlyphRun& run)
    {
        auto& context = *static_cast<GlyphRunContext*>(opaque);
        CustomAreaContext& area = *context.area;
        std::string text;
        std::vector<uint32_t> clusters;
        for (uint32_t index = 0; index < run.character_count;) {
            const uint32_t start = index;
            const char16_t unit = char16_t(run.characters[index]);
            // The same test for a surrogate pair as in Utf8OfUtf16; the units are passed on
            // together so that the pair becomes one four-byte sequence.
            const bool pair = unit >= 0xD800 && unit < 0xDC00 && index + 1 < run.character_count
                && run.characters[index + 1] >= 0xDC00 && run.characters[index + 1] < 0xE000;
            const uint32_t units = pair ? 2 : 1;
            const std::string bytes
                = Utf8OfUtf16(reinterpret_cast<const char16_t*>(run.characters + start), units);
            text += bytes;
            // The list must stay as long as the text in bytes. The units "a" and "é" with clusters
            // 0 and 1 give three bytes with clusters 0, 1 and 1; a pair takes the cluster of its
            // first unit.
            clusters.insert(clusters.end(), bytes.size(), run.clusters[start]);
            index += units;
        }
        std::vector<QVCustomPrinterGlyph> glyphs(run.glyph_count);
        for (uint32_t index = 0; index < run.glyph_count; index++)
            glyphs[index]
                = { run.positions[index].glyph, run.positions[index].x, run.positions[index].y };
        const QVCustomPrinterFont font { int32_t(context.size), run.font };
        // The origin is the mark's position on the page and the scales are the area's, so glyph
        // positions count from the start of the text in card units.
        const QVCustomPrinterTransform transform { area.m_xScale, 0, 0, area.m_yScale,
            area.MapX(context.mark->x), area.MapY(context.mark->y) };
        return area.m_backend->DrawGlyphs(glyphs.data(), run.glyph_count, text.c_str(),
            uint32_t(text.size()), clusters.data(), font, context.paint, transform,
            area.MappedClip(context.mark->clip));
    }

    // The recorded commands and points (8 bits of fraction); a path whose
    // commands want more points than it holds is not drawn.
    bool AddRecordedPath(const QVPrintPathMark& recorded, PathBuilder& path)
    {
        uint32_t point = 0;
        // Moves the given number of points over, or none at all when fewer are left. Recorded
        // values hold 256 to the unit, so 384 becomes 1.5.
        const auto take = [&](uint32_t count) {
            if (point + count > recorded.point_count) return false;
            for (uint32_t index = 0; index < count; index++) {
                path.points.push_back(recorded.points[point + index].x / 256.0);
                path.points.push_back(recorded.points[point + index].y / 256.0);
            }
            point += count;
            return true;
        };
        for (uint32_t index = 0; index < recorded.command_count; index++) {
            bool whole = true;
            switch (recorded.commands[index]) {
            case kQVPathCommandMoveTo:
                // The command goes in ahead of its points. If the points are missing the function
                // answers false and the caller drops the whole path, so the lists never reach the
                // backend out of step.
                path.commands.push_back(kQVCustomPrinterPathMoveTo);
                whole = take(1);
                break;
            case kQVPathCommandLineTo:
                path.commands.push_back(kQVCustomPrinterPathLineTo);
                whole = take(1);
                break;
            case kQVPathCommandCubicTo:
                path.commands.push_back(kQVCustomPrinterPathCubicTo);
                whole = take(3);
                break;
            case kQVPathCommandQuadraticTo:
                path.commands.push_back(kQVCustomPrinterPathQuadraticTo);
                whole = take(2);
                break;
            case kQVPathCommandClose:
                path.commands.push_back(kQVCustomPrinterPathClose);
                break;
            default:
                // An unknown command ends the path, and what came before it is still drawn.
                return true;
            }
            if (!whole) return false;
        }
        return true;
    }

    double MapX(double x) const { return x * m_xScale + m_xOffset; }
    double MapY(double y) const { return y * m_yScale + m_yOffset; }

    QVCustomPrinterTransform AreaTransform() const
    {
        return { m_xScale, 0, 0, m_yScale, m_xOffset, m_yOffset };
    }

    // A card rectangle on the page, kept within the page bounds.
    QVCustomPrinterRect MappedClip(const QVRectangle& rect) const
    {
        // The right and bottom edges are mapped as points rather than as a scaled width. The
        // result is then cut to the page: on a page starting at 0, a left edge of -10 becomes 0.
        QVCustomPrinterRect mapped { MapX(rect.x), MapY(rect.y), MapX(rect.x + rect.width),
            MapY(rect.y + rect.height) };
        mapped.left = std::max(mapped.left, m_bounds.left);
        mapped.top = std::max(mapped.top, m_bounds.top);
        mapped.right = std::min(mapped.right, m_bounds.right);
        mapped.bottom = std::min(mapped.bottom, m_bounds.bottom);
        return mapped;
    }

    // Passes the outcome through so that it can be used in a condition, and remembers a failure.
    // Success does not clear an earlier failure, which is why EndArea can ask once at the end.
    bool Check(bool done)
    {
        if (!done) m_error = true;
        return done;
    }

    QVCustomPrinterBackend* m_backend;
    QVPrintRect m_bounds;
    double m_xScale = 1, m_yScale = 1, m_xOffset = 0, m_yOffset = 0;
    bool m_error = false;
    QVRectangle m_rasterBounds {};
    uint32_t m_rasterScale = 4;
    // Declared before the raster context that draws into it: members are destroyed in reverse
    // order, so the context goes first if the area is dropped in the middle of a raster.
    std::vector<uint32_t> m_pixels;
    std::unique_ptr<QVGraphicsContext> m_raster;
};

class CustomPrinter;

// One print job on the printer's backend. Pages open lazily through EnsurePage, areas are recorded
// and replayed one at a time, and Ready guards the calls that add to the document, so nothing is
// added after an abort or a backend error. The printer's DestroyDevice calls Finish to end the
// document.
class CustomDevice final : public QVPrintDevice {
public:
    CustomDevice(CustomPrinter& printer, QVCustomPrinterBackend* backend)
        : m_printer(printer)
        , m_backend(backend)
    {
    }
    ~CustomDevice() override { QVFontLinkFinalize(); }
    CustomDevice(const CustomDevice&) = delete;
    CustomDevice& operator=(const CustomDevice&) = delete;

    QVPrintDeviceResult Start(const std::string& job_name, QVArrayRef options);

    const char* GetErrorText() override
    {
        // The backend answers null when nothing has gone wrong, and callers get an empty text
        // instead.
        const char* text = m_backend->GetError();
        return text != nullptr ? text : "";
    }

    QVPrintDeviceResult Abort() override
    {
        m_backend->AbortDocument();
        // From here on the calls that add to the document answer cancelled, and Finish does not
        // end a document that was aborted.
        m_aborted = true;
        return kQVPrintDeviceResultCancelled;
    }

    QVPrintDeviceResult NextPage() override
    {
        if (const QVPrintDeviceResult result = Ready(); result != kQVPrintDeviceResultDone)
            return result;
        // A break on an untouched page begins it first, so a blank page still comes out. The page
        // after the break is not begun until something needs it, so a break at the end adds no
        // empty page.
        if (!EnsurePage()) return kQVPrintDeviceResultFailed;
        if (!m_backend->EndPage()) return kQVPrintDeviceResultFailed;
        m_pageOpen = false;
        return kQVPrintDeviceResultDone;
    }

    QVPrintDeviceResult BeginArea(
        const QVPrintRect& source, const QVPrintRect& page, QVContext*& r_context) override;

    QVPrintDeviceResult EndArea(QVContext* context) override
    {
        // Ownership is taken before any check, so the recording is freed on every way out,
        // including after an abort.
        std::unique_ptr<CustomAreaContext> area(static_cast<CustomAreaContext*>(context));
        if (const QVPrintDeviceResult result = Ready(); result != kQVPrintDeviceResultDone)
            return result;
        // BeginArea gives a null context for an empty source, and ending that area is a success.
        if (area == nullptr) return kQVPrintDeviceResultDone;
        // An area whose drawing could not all be recorded fails rather than
        // print without what it lost.
        if (area->RecordingFailed()) return kQVPrintDeviceResultFailed;
        // The rectangles come from the latest BeginArea. There is one pair for the device, so an
        // area has to be ended before the next is begun.
        area->SetTransform(m_source, m_page);
        area->Execute();
        return area->Failed() ? kQVPrintDeviceResultFailed : kQVPrintDeviceResultDone;
    }

    QVPrintDeviceResult AddAnchor(const char* name, double x, double y) override
    {
        if (const QVPrintDeviceResult result = Ready(); result != kQVPrintDeviceResultDone)
            return result;
        // The position is already in page coordinates and is passed on unmapped. The page is made
        // sure of first, because an anchor needs one to sit on; links and bookmarks follow the
        // same pattern.
        return EnsurePage() && m_backend->MakeAnchor(x, y, name) ? kQVPrintDeviceResultDone
                                                                 : kQVPrintDeviceResultFailed;
    }

    QVPrintDeviceResult AddLink(const char* target, const QVPrintRect& area, int32_t kind) override
    {
        if (const QVPrintDeviceResult result = Ready(); result != kQVPrintDeviceResultDone)
            return result;
        const QVCustomPrinterRect rect { area.left, area.top, area.right, area.bottom };
        return EnsurePage() && m_backend->MakeLink(rect, target, kind) ? kQVPrintDeviceResultDone
                                                                       : kQVPrintDeviceResultFailed;
    }

    QVPrintDeviceResult AddBookmark(
        const char* title, double x, double y, int32_t level, bool closed) override
    {
        if (const QVPrintDeviceResult result = Ready(); result != kQVPrintDeviceResultDone)
            return result;
        return EnsurePage() && m_backend->MakeBookmark(x, y, title, level, closed ? 1 : 0)
            ? kQVPrintDeviceResultDone
            : kQVPrintDeviceResultFailed;
    }

    // Ends the open page and the document.
    QVPrintDeviceResult Finish()
    {
        // Checked in this order, an abort is reported as cancelled even when the backend also
        // holds an error.
        if (m_aborted) return kQVPrintDeviceResultCancelled;
        if (m_backend->GetError() != nullptr) return kQVPrintDeviceResultFailed;
        // The last page is open when it was drawn on without a break after it; it must be ended
        // before the document.
        if (m_pageOpen && !m_backend->EndPage()) return kQVPrintDeviceResultFailed;
        m_pageOpen = false;
        return m_backend->EndDocument() ? kQVPrintDeviceResultDone : kQVPrintDeviceResultFailed;
    }

private:
    QVPrintDeviceResult Ready()
    {
        if (m_aborted) return kQVPrintDeviceResultCancelled;
        if (m_backend->GetError() != nullptr) return kQVPrintDeviceResultFailed;
        return kQVPrintDeviceResultDone;
    }

    bool EnsurePage();

    // Lends the page size, scale and output location, so the printer has to outlive the device.
    CustomPrinter& m_printer;
    // Borrowed: the printer destroys it, not the device.
    QVCustomPrinterBackend* m_backend;
    bool m_aborted = false;
    bool m_pageOpen = false;
    // Card and page rectangles of the area being recorded, kept from BeginArea until EndArea
    // builds the transform from them.
    QVPrintRect m_source {};
    QVPrintRect m_page {};
};

// Owns the backend and its own copy of the options, and lends both to each device it creates, so
// every device must be destroyed before it. There is one fixed device named "pdf" with no
// settings, and its printable area is the whole page.
class CustomPrinter final : public QVPrinter {
public:
    CustomPrinter(QVCustomPrinterBackend* backend, QVArrayRef options)
        : m_backend(backend)
        , m_options(options)
    {
    }
    ~CustomPrinter() override
    {
        m_backend->Destroy();
        if (m_options != nullptr) QVValueRelease(m_options);
    }
    CustomPrinter(const CustomPrinter&) = delete;
    CustomPrinter& operator=(const CustomPrinter&) = delete;

    // The page's position and size turned into edges, which is the form MappedClip cuts against.
    QVPrintRect PageBounds() const
    {
        const QVRectangle page = GetPageRectangle();
        return { double(page.x), double(page.y), double(page.x + page.width),
            double(page.y + page.height) };
    }

protected:
    void ResetSettings() override { }
    void ReleaseSettings() override { }
    bool ChooseDeviceByName(QVStringRef name) override
    {
        // The comparison ignores case, so "PDF" is accepted as well.
        return QVStringIsEqualToCString(name, "pdf", kQVStringCompareCaseless);
    }
    bool ChooseDeviceBySettings(QVDataRef settings) override
    {
        // QueryDeviceSettings gives out an empty block, so an empty or null one is what this
        // device recognises as its own.
        return settings == nullptr || QVDataGetLength(settings) == 0;
    }
    bool QueryDeviceName(std::string& r_name) override
    {
        r_name = "pdf";
        return true;
    }
    void QueryDeviceSettings(void*& r_bytes, uint32_t& r_length) override
    {
        r_bytes = nullptr;
        r_length = 0;
    }
    // The whole paper is printable.
    void SyncSettings() override
    {
        SetDeviceRectangle(GetPageRectangle());
        SetDeviceFeatures(kQVPrinterFeatureColor);
        ClearSettingsChanged();
    }
    int32_t ShowPrinterDialog(bool, void*) override { return 2; }
    int32_t ShowPageSetupDialog(bool, void*) override { return 2; }

    QVPrintDeviceResult CreateDevice(const std::string& job_name, QVPrintDevice*& r_device) override
    {
        r_device = nullptr;
        auto* device = new (std::nothrow) CustomDevice(*this, m_backend);
        if (device == nullptr) return kQVPrintDeviceResultFailed;
        const QVPrintDeviceResult result = device->Start(job_name, m_options);
        // A device that did not start is deleted here and the caller keeps a null pointer, so
        // there is nothing to pass to DestroyDevice.
        if (result != kQVPrintDeviceResultDone) {
            delete device;
            return result;
        }
        r_device = device;
        return kQVPrintDeviceResultDone;
    }

    QVPrintDeviceResult DestroyDevice(QVPrintDevice* device) override
    {
        auto* custom = static_cast<CustomDevice*>(device);
        // The document is completed before the device goes, and the outcome is returned because a
        // failure to end it would otherwise be lost.
        const QVPrintDeviceResult result = custom->Finish();
        delete custom;
        return result;
    }

private:
    QVCustomPrinterBackend* m_backend;
    QVArrayRef m_options;
};

// Each option's key and value (a string or a name) as text; any other
// value fails the start.
bool OptionTexts(
    QVArrayRef options, std::vector<std::string>& r_keys, std::vector<std::string>& r_values)
{
    // No options is a valid case and leaves both lists empty.
    if (options == nullptr) return true;
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef value = nullptr;
    while (QVArrayIterate(options, &iterator, &key, &value)) {
        QVStringRef text = nullptr;
        switch (QVValueGetTypeCode(value)) {
        case kQVValueTypeCodeString:
            // Both kinds give a borrowed string that belongs to the option's value, so nothing is
            // released here.
            text = static_cast<QVStringRef>(value);
            break;
        case kQVValueTypeCodeName:
            text = QVNameGetString(static_cast<QVNameRef>(value));
            break;
        default:
            return false;
        }
        // Keys and values are added together, so the same index in both lists belongs to one
        // option.
        r_keys.push_back(QVPrinterUtf8(QVNameGetString(key)));
        r_values.push_back(QVPrinterUtf8(text));
    }
    return true;
}

QVPrintDeviceResult CustomDevice::Start(const std::string& job_name, QVArrayRef options)
{
    // A backend that already reports an error is not asked to begin a document.
    if (m_backend->GetError() != nullptr) return kQVPrintDeviceResultFailed;
    QVFontLinkInitialize();
    std::vector<std::string> keys, values;
    if (!OptionTexts(options, keys, values)) return kQVPrintDeviceResultFailed;
    // The pointers are gathered in a second pass, once the string lists are complete. Taken while
    // the lists still grew, they could be left pointing at strings that have moved.
    std::vector<const char*> key_texts, value_texts;
    for (size_t index = 0; index < keys.size(); index++) {
        key_texts.push_back(keys[index].c_str());
        value_texts.push_back(values[index].c_str());
    }
    const QVCustomPrinterDocumentInfo info { job_name.c_str(),
        m_printer.GetDeviceOutputLocation().c_str(), uint32_t(keys.size()), key_texts.data(),
        value_texts.data() };
    return m_backend->BeginDocument(info) ? kQVPrintDeviceResultDone : kQVPrintDeviceResultFailed;
}

// A page is begun on the first drawing or break on it, of the paper's size.
bool CustomDevice::EnsurePage()
{
    if (m_pageOpen) return true;
    const QVRectangle paper = m_printer.GetPageRectangle();
    const QVCustomPrinterPageInfo info { double(paper.width), double(paper.height),
        m_printer.GetPageScale() };
    // A page that fails to begin leaves the flag clear, so EndPage is not called for it.
    if (!m_backend->BeginPage(info)) return false;
    m_pageOpen = true;
    return true;
}

QVPrintDeviceResult CustomDevice::BeginArea(
    const QVPrintRect& source, const QVPrintRect& page, QVContext*& r_context)
{
    r_context = nullptr;
    if (const QVPrintDeviceResult result = Ready(); result != kQVPrintDeviceResultDone)
        return result;
    if (!EnsurePage()) return kQVPrintDeviceResultFailed;
    // The recording's bounds grow outward to whole units: a source from 10.4 to 20.2 starts at 10
    // and is 21 - 10 = 11 wide, so marks on its edges are not cut off.
    const double left = std::floor(source.left);
    const double top = std::floor(source.top);
    const int32_t width = int32_t(std::ceil(source.right) - left);
    const int32_t height = int32_t(std::ceil(source.bottom) - top);
    // An empty source is a success without a context, which EndArea accepts in turn.
    if (width <= 0 || height <= 0) return kQVPrintDeviceResultDone;
    QVRectangle clip {};
    clip.x = int16_t(left);
    clip.y = int16_t(top);
    clip.width = uint16_t(width);
    clip.height = uint16_t(height);
    // The exact source is kept rather than the rounded bounds, so the rounding does not alter the
    // scale or position on the page.
    m_source = source;
    m_page = page;
    // Belongs to the caller until it is passed to EndArea, which deletes it.
    r_context = new (std::nothrow) CustomAreaContext(clip, m_backend, m_printer.PageBounds());
    return r_context != nullptr ? kQVPrintDeviceResultDone : kQVPrintDeviceResultFailed;
}

} // namespace

void QVCustomPrinterSetLibraryPathForTesting(const char* path)
{
    s_libraryPathForTesting = path != nullptr ? path : "";
    // Forgets the entry point and the earlier attempt, so the next printer loads from the new
    // path; null or empty goes back to the default place. Printers whose backend came from the old
    // library must be gone by now, since their code is unloaded here.
    s_create = nullptr;
    s_loadTried = false;
    QVUtilLibraryUnload(s_library);
    s_library = nullptr;
}

QVPrinter* QVCustomPrinterCreateWithBackend(QVCustomPrinterBackend* backend, QVArrayRef options)
{
    // The printer keeps its own copy of the options, so the caller may change or release its array
    // after this call.
    QVArrayRef copy = nullptr;
    if (options != nullptr && !QVArrayCopy(options, &copy)) {
        // This function takes over the backend whatever happens: it is destroyed on both failures
        // and otherwise handed to the printer, so the caller must not use or destroy it
        // afterwards.
        backend->Destroy();
        return nullptr;
    }
    auto* printer = new (std::nothrow) CustomPrinter(backend, copy);
    if (printer == nullptr) {
        backend->Destroy();
        if (copy != nullptr) QVValueRelease(copy);
    }
    return printer;
}

QVPrinter* QVCustomPrinterCreateFor(QVArrayRef options)
{
    QVCustomPrinterCreateFunction create = EntryPoint();
    // Null tells the caller that there is no custom printer to use, whether the library, its entry
    // point or the backend itself could not be had.
    if (create == nullptr) return nullptr;
    QVCustomPrinterBackend* backend = create();
    if (backend == nullptr) return nullptr;
    return QVCustomPrinterCreateWithBackend(backend, options);
}
