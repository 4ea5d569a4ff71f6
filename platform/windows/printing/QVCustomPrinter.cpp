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
QVCustomPrinterCreateFunction s_create = nullptr;
bool s_loadTried = false;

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
    if (length == 0 || length >= MAX_PATH * 4) return {};
    std::string path = Utf8OfUtf16(buffer, length);
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1) + kLibraryLeaf;
}

// The library's entry point, looked up once per process.
QVCustomPrinterCreateFunction EntryPoint()
{
    if (s_loadTried) return s_create;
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
    if (ink == kQVInkSrcCopy) return 2;
    if (ink >= kQVInkBlendSrc && ink <= kQVInkBlendExclusion) return int32_t(ink - kQVInkBlendSrc);
    return -1;
}

bool HasTextFace(QVFont* font)
{
    void* handle = font != nullptr ? QVFontGetPlatformHandle(font) : nullptr;
    LOGFONTW logical {};
    return handle != nullptr && GetObjectW(handle, sizeof logical, &logical) == int(sizeof logical)
        && logical.lfFaceName[0] != 0;
}

// A path in backend codes and double points, built mark by mark.
struct PathBuilder {
    std::vector<int32_t> commands;
    std::vector<double> points;

    void Add(int32_t command, std::initializer_list<double> coordinates)
    {
        commands.push_back(command);
        points.insert(points.end(), coordinates);
    }
    QVCustomPrinterPath Finish()
    {
        commands.push_back(kQVCustomPrinterPathEnd);
        return { commands.data(), points.data() };
    }
};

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
        m_xScale = (page.right - page.left) / (source.right - source.left);
        m_yScale = (page.bottom - page.top) / (source.bottom - source.top);
        m_xOffset = page.left - source.left * m_xScale;
        m_yOffset = page.top - source.top * m_yScale;
    }

    bool Failed() const { return m_error; }

    bool CanRenderMark(const QVPrintMark* mark) override
    {
        if (m_error) return true;
        switch (mark->kind) {
        case kQVPrintMarkLink:
            return true;
        case kQVPrintMarkText: {
            const auto* text = static_cast<const QVPrintTextMark*>(mark);
            if (text->background != nullptr || !HasTextFace(text->font)) return false;
            break;
        }
        case kQVPrintMarkPolygon:
            if (static_cast<const QVPrintPolygonMark*>(mark)->count < 2) return false;
            break;
        case kQVPrintMarkLine:
        case kQVPrintMarkRectangle:
        case kQVPrintMarkPath:
            break;
        case kQVPrintMarkGroup: {
            const auto* group = static_cast<const QVPrintGroupMark*>(mark);
            const int32_t mode = BlendModeOfInk(group->ink);
            if (group->effects != nullptr || mode < 0) return false;
            QVCustomPrinterGroup record { mode, group->opacity / 255.0, {} };
            return m_backend->CanGroup(record);
        }
        default:
            return false;
        }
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
        default:
            break;
        }
        const QVPrintStrokeRecord* stroke = mark->stroke;
        const double offset = stroke != nullptr ? 0.5 : 0.25;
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
            const QVShapeInset inset
                = rectangle->inset_width != 0 ? QVShapeInset::kInside : QVShapeInset::kOnEdge;
            const uint16_t width = stroke != nullptr ? stroke->width : 0;
            const QVGRectangle shape = stroke != nullptr
                ? QVContextStrokeInsetRect(rectangle->rect, width, inset)
                : QVContextFillInsetRect(rectangle->rect, width, QVShapeInset::kOnEdge);
            path.Add(kQVCustomPrinterPathMoveTo, { shape.x, shape.y });
            path.Add(kQVCustomPrinterPathLineTo, { shape.x + shape.width, shape.y });
            path.Add(kQVCustomPrinterPathLineTo, { shape.x + shape.width, shape.y + shape.height });
            path.Add(kQVCustomPrinterPathLineTo, { shape.x, shape.y + shape.height });
            path.Add(kQVCustomPrinterPathClose, {});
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
        const QVCustomPrinterPaint paint = PaintOf(mark->fill);
        const QVCustomPrinterPath shape = path.Finish();
        if (stroke == nullptr) {
            Check(m_backend->FillPath(
                shape, even_odd, paint, AreaTransform(), MappedClip(mark->clip)));
            return;
        }
        std::vector<double> dashes;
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
            const uint16_t cap = stroke->cap & ~uint16_t(0x0C);
            record.width = stroke->width;
            record.cap = cap == kQVLineCapRound ? 1 : cap == kQVLineCapSquare ? 2 : 0;
            record.join = stroke->join == kQVLineJoinRound ? 1
                : stroke->join == kQVLineJoinMiter         ? 2
                                                           : 0;
            record.miter_limit = stroke->miter_limit;
        }
        record.dash_count = uint32_t(dashes.size());
        record.dash_offset = stroke->dash_offset;
        record.dashes = dashes.data();
        Check(m_backend->StrokePath(shape, record, paint, AreaTransform(), MappedClip(mark->clip)));
    }

    bool BeginRaster(const QVRectangle& bounds, QVContext*& r_context) override
    {
        r_context = nullptr;
        m_rasterBounds = QVUtilRectangleIntersect(bounds, GetClipBounds());
        if (m_error || m_rasterBounds.width == 0 || m_rasterBounds.height == 0) return false;
        m_pixels.assign(size_t(m_rasterBounds.width) * m_rasterBounds.height, 0);
        m_raster = QVGraphicsContext::CreateWithPixels(m_rasterBounds.width, m_rasterBounds.height,
            uint32_t(m_rasterBounds.width) * 4, m_pixels.data(), kQVGHasAlpha);
        if (m_raster == nullptr) {
            m_error = true;
            return false;
        }
        m_raster->SetOrigin(int16_t(-m_rasterBounds.x), int16_t(-m_rasterBounds.y));
        r_context = m_raster.get();
        return true;
    }

    void EndRaster() override
    {
        if (m_raster == nullptr) return;
        m_raster.reset();
        QVCustomPrinterImage image {};
        image.format = kQVCustomPrinterImageAlpha;
        image.width = m_rasterBounds.width;
        image.height = m_rasterBounds.height;
        image.data = m_pixels.data();
        image.data_size = uint32_t(m_pixels.size() * 4);
        const QVCustomPrinterTransform transform { m_xScale, 0, 0, m_yScale, MapX(m_rasterBounds.x),
            MapY(m_rasterBounds.y) };
        if (!m_error) Check(m_backend->DrawImage(image, transform, MappedClip(m_rasterBounds)));
        m_pixels.clear();
    }

private:
    struct GlyphRunContext {
        CustomAreaContext* area;
        const QVPrintTextMark* mark;
        QVCustomPrinterPaint paint;
        uint16_t size;
    };

    // Solid fills are drawn as vectors. Patterns would be offered to the
    // backend as pattern paints, which this device does not yet send, and
    // stipples have no paint: both are rasterized, so that no fill is drawn
    // as nothing.
    static bool CanFill(const QVPrintFillRecord* fill) { return QVPrintFillIsSolid(fill); }

    static QVCustomPrinterPaint PaintOf(const QVPrintFillRecord* fill)
    {
        QVCustomPrinterPaint paint {};
        if (fill == nullptr || fill->style != kQVFillStyleSolid) return paint;
        paint.kind = kQVCustomPrinterPaintSolid;
        paint.red = fill->color.red / 65535.0;
        paint.green = fill->color.green / 65535.0;
        paint.blue = fill->color.blue / 65535.0;
        return paint;
    }

    void RenderGroup(const QVPrintGroupMark& group)
    {
        const int32_t mode = BlendModeOfInk(group.ink);
        const double opacity = group.opacity / 255.0;
        if (opacity == 1 && mode == 2) {
            ExecuteGroup(&group);
            return;
        }
        const QVCustomPrinterGroup record { mode, opacity, MappedClip(group.region) };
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
        const uint16_t size
            = platform != nullptr ? platform->size : uint16_t(QVFontGetSize(text.font));
        GlyphRunContext context { this, &text, PaintOf(text.fill), size };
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
            const bool pair = unit >= 0xD800 && unit < 0xDC00 && index + 1 < run.character_count
                && run.characters[index + 1] >= 0xDC00 && run.characters[index + 1] < 0xE000;
            const uint32_t units = pair ? 2 : 1;
            const std::string bytes
                = Utf8OfUtf16(reinterpret_cast<const char16_t*>(run.characters + start), units);
            text += bytes;
            clusters.insert(clusters.end(), bytes.size(), run.clusters[start]);
            index += units;
        }
        std::vector<QVCustomPrinterGlyph> glyphs(run.glyph_count);
        for (uint32_t index = 0; index < run.glyph_count; index++)
            glyphs[index]
                = { run.positions[index].glyph, run.positions[index].x, run.positions[index].y };
        const QVCustomPrinterFont font { int32_t(context.size), run.font };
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
        QVCustomPrinterRect mapped { MapX(rect.x), MapY(rect.y), MapX(rect.x + rect.width),
            MapY(rect.y + rect.height) };
        mapped.left = std::max(mapped.left, m_bounds.left);
        mapped.top = std::max(mapped.top, m_bounds.top);
        mapped.right = std::min(mapped.right, m_bounds.right);
        mapped.bottom = std::min(mapped.bottom, m_bounds.bottom);
        return mapped;
    }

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
    std::vector<uint32_t> m_pixels;
    std::unique_ptr<QVGraphicsContext> m_raster;
};

class CustomPrinter;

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
        const char* text = m_backend->GetError();
        return text != nullptr ? text : "";
    }

    QVPrintDeviceResult Abort() override
    {
        m_backend->AbortDocument();
        m_aborted = true;
        return kQVPrintDeviceResultCancelled;
    }

    QVPrintDeviceResult NextPage() override
    {
        if (const QVPrintDeviceResult result = Ready(); result != kQVPrintDeviceResultDone)
            return result;
        if (!EnsurePage()) return kQVPrintDeviceResultFailed;
        if (!m_backend->EndPage()) return kQVPrintDeviceResultFailed;
        m_pageOpen = false;
        return kQVPrintDeviceResultDone;
    }

    QVPrintDeviceResult BeginArea(
        const QVPrintRect& source, const QVPrintRect& page, QVContext*& r_context) override;

    QVPrintDeviceResult EndArea(QVContext* context) override
    {
        std::unique_ptr<CustomAreaContext> area(static_cast<CustomAreaContext*>(context));
        if (const QVPrintDeviceResult result = Ready(); result != kQVPrintDeviceResultDone)
            return result;
        if (area == nullptr) return kQVPrintDeviceResultDone;
        area->SetTransform(m_source, m_page);
        area->Execute();
        return area->Failed() ? kQVPrintDeviceResultFailed : kQVPrintDeviceResultDone;
    }

    QVPrintDeviceResult AddAnchor(const char* name, double x, double y) override
    {
        if (const QVPrintDeviceResult result = Ready(); result != kQVPrintDeviceResultDone)
            return result;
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
        if (m_aborted) return kQVPrintDeviceResultCancelled;
        if (m_backend->GetError() != nullptr) return kQVPrintDeviceResultFailed;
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

    CustomPrinter& m_printer;
    QVCustomPrinterBackend* m_backend;
    bool m_aborted = false;
    bool m_pageOpen = false;
    QVPrintRect m_source {};
    QVPrintRect m_page {};
};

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
        return QVStringIsEqualToCString(name, "pdf", kQVStringCompareCaseless);
    }
    bool ChooseDeviceBySettings(QVDataRef settings) override
    {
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
    if (options == nullptr) return true;
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef value = nullptr;
    while (QVArrayIterate(options, &iterator, &key, &value)) {
        QVStringRef text = nullptr;
        switch (QVValueGetTypeCode(value)) {
        case kQVValueTypeCodeString:
            text = static_cast<QVStringRef>(value);
            break;
        case kQVValueTypeCodeName:
            text = QVNameGetString(static_cast<QVNameRef>(value));
            break;
        default:
            return false;
        }
        r_keys.push_back(QVPrinterUtf8(QVNameGetString(key)));
        r_values.push_back(QVPrinterUtf8(text));
    }
    return true;
}

QVPrintDeviceResult CustomDevice::Start(const std::string& job_name, QVArrayRef options)
{
    if (m_backend->GetError() != nullptr) return kQVPrintDeviceResultFailed;
    QVFontLinkInitialize();
    std::vector<std::string> keys, values;
    if (!OptionTexts(options, keys, values)) return kQVPrintDeviceResultFailed;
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
    const double left = std::floor(source.left);
    const double top = std::floor(source.top);
    const int32_t width = int32_t(std::ceil(source.right) - left);
    const int32_t height = int32_t(std::ceil(source.bottom) - top);
    if (width <= 0 || height <= 0) return kQVPrintDeviceResultDone;
    QVRectangle clip {};
    clip.x = int16_t(left);
    clip.y = int16_t(top);
    clip.width = uint16_t(width);
    clip.height = uint16_t(height);
    m_source = source;
    m_page = page;
    r_context = new (std::nothrow) CustomAreaContext(clip, m_backend, m_printer.PageBounds());
    return r_context != nullptr ? kQVPrintDeviceResultDone : kQVPrintDeviceResultFailed;
}

} // namespace

void QVCustomPrinterSetLibraryPathForTesting(const char* path)
{
    s_libraryPathForTesting = path != nullptr ? path : "";
    s_create = nullptr;
    s_loadTried = false;
    QVUtilLibraryUnload(s_library);
    s_library = nullptr;
}

QVPrinter* QVCustomPrinterCreateWithBackend(QVCustomPrinterBackend* backend, QVArrayRef options)
{
    QVArrayRef copy = nullptr;
    if (options != nullptr && !QVArrayCopy(options, &copy)) {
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
    if (create == nullptr) return nullptr;
    QVCustomPrinterBackend* backend = create();
    if (backend == nullptr) return nullptr;
    return QVCustomPrinterCreateWithBackend(backend, options);
}
