// The PDF document printer over Cairo's PDF surface. The file is written to
// a temporary beside its target and renamed over it when the job ends, so a
// cancelled or failed job leaves the target as it was.

#include "QVPdfPrinter.h"

#include "QVPrintMetaContext.h"
#include "QVPrinter.h"

#include "QVFont.h"
#include "QVGraphicsContext.h"

#include "windows.h"
#include "wingdi.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A text inside a single-quoted attribute value: quotes and backslashes
// are escaped, so a name cannot end the value and add attributes.
std::string Quoted(const char* text)
{
    std::string quoted = "'";
    for (const char* at = text; *at != '\0'; at++) {
        // The backslash goes in before the character it protects, so it's becomes 'it\'s' and a
        // single backslash becomes two.
        if (*at == '\'' || *at == '\\') quoted += '\\';
        quoted += *at;
    }
    return quoted + "'";
}

// %g keeps six significant digits and drops trailing zeros: 72.0 gives 72, 1234.5678 gives
// 1234.57. The longest result, with sign and exponent, fits well within the 32 characters.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Cairo's colour for an engine colour: each channel's high byte.
void SetSourceColor(cairo_t* cairo, const QVColor& color)
{
    // Dividing by 255 maps the high byte onto Cairo's range of 0 to 1: 0xFFFF gives 255 and so
    // 1.0, 0x8000 gives 128 and so about 0.5.
    cairo_set_source_rgb(
        cairo, (color.red >> 8) / 255.0, (color.green >> 8) / 255.0, (color.blue >> 8) / 255.0);
}

// The face a font's text is written in: its platform font's face name,
// weight and slant, which the font matching of the PDF surface resolves
// as the screen's text drawing does; false for a font without one.
bool TextFace(QVFont* font, std::string& r_family, bool& r_bold, bool& r_italic)
{
    void* handle = font != nullptr ? QVFontGetPlatformHandle(font) : nullptr;
    LOGFONTW logical {};
    // A null font ends here too, since its handle was set to null above. A size other than
    // LOGFONTW's means the handle did not describe a font.
    if (handle == nullptr || GetObjectW(handle, sizeof logical, &logical) != int(sizeof logical))
        return false;
    r_family.clear();
    for (const WCHAR* at = logical.lfFaceName; *at != 0 && at < logical.lfFaceName + LF_FACESIZE;
         at++) {
        // A face name outside ASCII is refused, which makes CanRenderMark turn down the text.
        if (*at >= 0x80) return false;
        r_family += char(*at);
    }
    // Cairo's font selection knows two weights, so the scale is split at 600: 500 is written as
    // normal, 700 as bold.
    r_bold = logical.lfWeight >= 600;
    r_italic = logical.lfItalic != 0;
    return !r_family.empty();
}

// Each character becomes one to three bytes: 0x41 gives 41, 0xE9 gives C3 A9, 0x20AC gives E2 82
// AC. Units are converted one by one, without joining surrogate pairs; CanRenderMark accepts just
// the text that QVPrintTextIsPlain lets through.
std::string Utf8OfChars(const QVChar* characters, uint16_t length)
{
    std::string text;
    for (uint16_t index = 0; index < length; index++) {
        const uint32_t code = characters[index];
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            text += char(0xC0 | code >> 6);
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xE0 | code >> 12);
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return text;
}

// One printed area: the marks a card records, replayed on the page. The page
// transform maps the area's card rectangle onto its page rectangle.
class PdfAreaContext final : public QVPrintMetaContext {
public:
    // The Cairo context is borrowed from the device, which must outlive this object. The clip goes
    // to the recording base class and is also kept as the source side of the page transform.
    PdfAreaContext(cairo_t* cairo, const QVRectangle& clip, const QVPrintRect& page)
        : QVPrintMetaContext(clip)
        , m_cairo(cairo)
        , m_area(clip)
        , m_page(page)
    {
    }

    // Answers whether RenderMark can draw a mark as vectors. The two must change together: a kind
    // accepted here needs a case there, and what RenderMark cannot reproduce must be refused here.
    bool CanRenderMark(const QVPrintMark* mark) override
    {
        switch (mark->kind) {
        case kQVPrintMarkLink:
            return true;
        case kQVPrintMarkText: {
            const auto* text = static_cast<const QVPrintTextMark*>(mark);
            std::string family;
            bool bold = false, italic = false;
            // RenderText writes glyphs and no background, so a text with one is refused. The face
            // found here is dropped; RenderText looks it up again.
            if (text->background != nullptr || !QVPrintTextIsPlain(text->characters, text->length)
                || !TextFace(text->font, family, bold, italic))
                return false;
            break;
        }
        case kQVPrintMarkLine:
        case kQVPrintMarkRectangle:
        case kQVPrintMarkPath:
            break;
        case kQVPrintMarkPolygon:
            // Fewer than two points give no segment to draw.
            if (static_cast<const QVPrintPolygonMark*>(mark)->count < 2) return false;
            break;
        default:
            return false;
        }
        // RenderMark takes nothing from the fill but its colour, so a fill that is not solid
        // cannot be drawn there. Links returned earlier and need no fill.
        return QVPrintFillIsSolid(mark->fill);
    }

    void RenderMark(const QVPrintMark* mark) override
    {
        if (mark->kind == kQVPrintMarkLink) return;
        // The save keeps this mark's transform, clip, line settings and fill rule from reaching
        // the next mark; each way out from here must restore.
        cairo_save(m_cairo);
        PageTransform();
        if (mark->kind == kQVPrintMarkText) {
            RenderText(*static_cast<const QVPrintTextMark*>(mark));
            cairo_restore(m_cairo);
            return;
        }
        // The clip is set before the shape is built because cairo_clip uses up the current path,
        // leaving an empty one for the shape.
        cairo_rectangle(m_cairo, mark->clip.x, mark->clip.y, mark->clip.width, mark->clip.height);
        cairo_clip(m_cairo);
        // The colour comes from the fill for stroked shapes as well; the stroke record gives the
        // line's form.
        SetSourceColor(m_cairo, mark->fill->color);
        const QVPrintStrokeRecord* stroke = mark->stroke;
        if (stroke != nullptr) SetStroke(*stroke);
        switch (mark->kind) {
        case kQVPrintMarkLine: {
            const auto* line = static_cast<const QVPrintLineMark*>(mark);
            // The half unit centres the line on its row or column of units: a one-unit line at y
            // 20 runs along 20.5 and covers 20 to 21.
            cairo_move_to(m_cairo, line->x1 + 0.5, line->y1 + 0.5);
            cairo_line_to(m_cairo, line->x2 + 0.5, line->y2 + 0.5);
            break;
        }
        case kQVPrintMarkRectangle: {
            const auto* rectangle = static_cast<const QVPrintRectangleMark*>(mark);
            const QVShapeInset inset
                = rectangle->inset_width != 0 ? QVShapeInset::kInside : QVShapeInset::kOnEdge;
            // Without a stroke the width is 0 and inset_width has no effect, since the fill uses
            // kOnEdge.
            const uint16_t width = stroke != nullptr ? stroke->width : 0;
            const QVGRectangle shape = stroke != nullptr
                ? QVContextStrokeInsetRect(rectangle->rect, width, inset)
                : QVContextFillInsetRect(rectangle->rect, width, QVShapeInset::kOnEdge);
            cairo_rectangle(m_cairo, shape.x, shape.y, shape.width, shape.height);
            break;
        }
        case kQVPrintMarkPolygon: {
            const auto* polygon = static_cast<const QVPrintPolygonMark*>(mark);
            // A point at (10, 20) lands on (10.5, 20.5) when stroked, like a line's ends, and on
            // (10.25, 20.25) when filled.
            const double offset = stroke != nullptr ? 0.5 : 0.25;
            for (uint16_t index = 0; index < polygon->count; index++)
                (index == 0 ? cairo_move_to : cairo_line_to)(
                    m_cairo, polygon->points[index].x + offset, polygon->points[index].y + offset);
            // This matters for strokes, which would otherwise lack the last side and its join;
            // Cairo closes open shapes by itself when filling.
            if (polygon->closed) cairo_close_path(m_cairo);
            break;
        }
        case kQVPrintMarkPath: {
            const auto* path = static_cast<const QVPrintPathMark*>(mark);
            AddPath(*path);
            if (path->even_odd) cairo_set_fill_rule(m_cairo, CAIRO_FILL_RULE_EVEN_ODD);
            break;
        }
        default:
            break;
        }
        // Both calls use up the path, so none is left over for the next mark. The path needs this
        // because cairo_save does not cover it.
        if (stroke != nullptr)
            cairo_stroke(m_cairo);
        else
            cairo_fill(m_cairo);
        cairo_restore(m_cairo);
    }

    // Sets up a pixel context for marks that are not drawn as vectors; EndRaster puts its pixels
    // on the page. An empty area or a context that cannot be made answers false with r_context
    // null.
    bool BeginRaster(const QVRectangle& bounds, QVContext*& r_context) override
    {
        r_context = nullptr;
        // Cutting to the area bounds the buffer: in an area of 600 by 800 at (0, 0), bounds of 200
        // by 200 at (500, 700) shrink to 100 by 100, which is 10,000 pixels in rows of 400 bytes.
        m_rasterBounds = QVUtilRectangleIntersect(bounds, m_area);
        if (m_rasterBounds.width == 0 || m_rasterBounds.height == 0) return false;
        // Zero is a fully transparent pixel, so places that nothing is drawn on let the page show
        // through.
        m_pixels.assign(size_t(m_rasterBounds.width) * m_rasterBounds.height, 0);
        // The context draws straight into m_pixels, so the vector must not be resized while
        // m_raster lives.
        m_raster = QVGraphicsContext::CreateWithPixels(m_rasterBounds.width, m_rasterBounds.height,
            uint32_t(m_rasterBounds.width) * 4, m_pixels.data(), kQVGHasAlpha);
        if (m_raster == nullptr) return false;
        // Shifts card coordinates so the corner of the bounds falls on the first pixel: with
        // bounds at (500, 700), that card point becomes pixel (0, 0).
        m_raster->SetOrigin(int16_t(-m_rasterBounds.x), int16_t(-m_rasterBounds.y));
        r_context = m_raster.get();
        return true;
    }

    void EndRaster() override
    {
        if (m_raster == nullptr) return;
        // The drawing context goes first, so it is finished with the pixels before Cairo reads
        // them.
        m_raster.reset();
        // The image uses m_pixels without a copy of its own, so the vector is cleared only after
        // the image is destroyed at the end.
        cairo_surface_t* image = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(m_pixels.data()), CAIRO_FORMAT_ARGB32,
            m_rasterBounds.width, m_rasterBounds.height, m_rasterBounds.width * 4);
        cairo_save(m_cairo);
        // The raster has one pixel for each card unit, and this transform scales it onto the page
        // like the vector marks.
        PageTransform();
        // A filled rectangle, not a paint: a paint over the whole page makes
        // the surface drop what came before it on the page, the anchors and
        // links included.
        cairo_set_source_surface(m_cairo, image, m_rasterBounds.x, m_rasterBounds.y);
        cairo_rectangle(m_cairo, m_rasterBounds.x, m_rasterBounds.y, m_rasterBounds.width,
            m_rasterBounds.height);
        cairo_fill(m_cairo);
        cairo_restore(m_cairo);
        cairo_surface_destroy(image);
        m_pixels.clear();
    }

private:
    // The text as glyphs of its face, embedded in the document, at its
    // baseline.
    void RenderText(const QVPrintTextMark& text)
    {
        std::string family;
        bool bold = false, italic = false;
        if (!TextFace(text.font, family, bold, italic)) return;
        cairo_rectangle(m_cairo, text.clip.x, text.clip.y, text.clip.width, text.clip.height);
        cairo_clip(m_cairo);
        SetSourceColor(m_cairo, text.fill->color);
        cairo_select_font_face(m_cairo, family.c_str(),
            italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        // The size is taken in card units and scaled by the page transform: size 12 in an area
        // printed at half scale comes out as 6 points.
        cairo_set_font_size(m_cairo, QVFontGetSize(text.font));
        // This must follow the clip, because cairo_clip clears the path and the current point with
        // it.
        cairo_move_to(m_cairo, text.x, text.y);
        cairo_show_text(m_cairo, Utf8OfChars(text.characters, text.length).c_str());
    }

    // A recorded path in card units (its points carry 8 bits of fraction).
    void AddPath(const QVPrintPathMark& path)
    {
        // A point index past the recorded count reads as (0, 0), so commands that ask for more
        // points than there are do not read beyond the array. A stored 640 gives 2.5.
        const auto at = [&](uint32_t index, double& r_x, double& r_y) {
            r_x = index < path.point_count ? path.points[index].x / 256.0 : 0;
            r_y = index < path.point_count ? path.points[index].y / 256.0 : 0;
        };
        // Counts through the shared point list: a move or line takes one point, a quadratic two, a
        // cubic three and a close none.
        uint32_t point = 0;
        double x1, y1, x2, y2, x3, y3;
        for (uint32_t index = 0; index < path.command_count; index++) {
            switch (path.commands[index]) {
            case kQVPathCommandMoveTo:
                at(point++, x1, y1);
                cairo_move_to(m_cairo, x1, y1);
                break;
            case kQVPathCommandLineTo:
                at(point++, x1, y1);
                cairo_line_to(m_cairo, x1, y1);
                break;
            case kQVPathCommandCubicTo:
                at(point, x1, y1), at(point + 1, x2, y2), at(point + 2, x3, y3);
                point += 3;
                cairo_curve_to(m_cairo, x1, y1, x2, y2, x3, y3);
                break;
            case kQVPathCommandQuadraticTo: {
                // The cubic through the same control point.
                double x0 = 0, y0 = 0;
                // Cairo has no quadratic curves, so each control moves two thirds of the way from
                // its end towards the single one: from (0, 0) by (30, 60) to (60, 0) the controls
                // become (20, 40) and (40, 40). The current point is read back in card units, as
                // the page transform is in force.
                if (cairo_has_current_point(m_cairo)) cairo_get_current_point(m_cairo, &x0, &y0);
                at(point, x1, y1), at(point + 1, x2, y2);
                point += 2;
                cairo_curve_to(m_cairo, x0 + 2.0 / 3 * (x1 - x0), y0 + 2.0 / 3 * (y1 - y0),
                    x2 + 2.0 / 3 * (x1 - x2), y2 + 2.0 / 3 * (y1 - y2), x2, y2);
                break;
            }
            case kQVPathCommandClose:
                cairo_close_path(m_cairo);
                break;
            default:
                // How many points an unknown command takes cannot be told, so the walk stops; the
                // part already added is still drawn.
                return;
            }
        }
    }

    // Cairo applies the last call first: a point is moved relative to the area's corner, scaled,
    // then moved to the page rectangle. With an area at x 100, 400 wide, and a page rectangle from
    // 50 to 250, the scale is 0.5 and card x 300 lands at 50 + 200 * 0.5 = 150.
    void PageTransform()
    {
        cairo_translate(m_cairo, m_page.left, m_page.top);
        cairo_scale(m_cairo, (m_page.right - m_page.left) / m_area.width,
            (m_page.bottom - m_page.top) / m_area.height);
        cairo_translate(m_cairo, -m_area.x, -m_area.y);
    }

    // A width of 0 is the one-unit hairline the screen draws.
    void SetStroke(const QVPrintStrokeRecord& stroke)
    {
        cairo_set_line_width(m_cairo, stroke.width == 0 ? 1.0 : stroke.width);
        // The two masked bits are ignored, so a cap that carries them still selects by its
        // remaining bits. An unmatched value gives butt ends.
        switch (stroke.cap & ~uint16_t(0x0C)) {
        case kQVLineCapRound:
            cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_ROUND);
            break;
        case kQVLineCapSquare:
            cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_SQUARE);
            break;
        default:
            cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_BUTT);
            break;
        }
        cairo_set_line_join(m_cairo,
            stroke.join == kQVLineJoinRound       ? CAIRO_LINE_JOIN_ROUND
                : stroke.join == kQVLineJoinMiter ? CAIRO_LINE_JOIN_MITER
                                                  : CAIRO_LINE_JOIN_BEVEL);
        cairo_set_miter_limit(m_cairo, stroke.miter_limit);
        // Dashes of all zero lengths would never advance: they draw solid.
        uint32_t sum = 0;
        for (uint16_t index = 0; index < stroke.dash_count; index++)
            sum += stroke.dashes[index];
        if (stroke.style == kQVLineStyleDashed && stroke.dash_count != 0 && sum != 0) {
            std::vector<double> dashes(stroke.dashes, stroke.dashes + stroke.dash_count);
            // A zero among other lengths becomes a tiny dash: 0, 4 turns into 0.01, 4, a near-dot
            // every 4.01 units.
            for (double& dash : dashes)
                if (dash == 0) dash = 0.01;
            cairo_set_dash(m_cairo, dashes.data(), int(dashes.size()), stroke.dash_offset);
        }
    }

    cairo_t* m_cairo;
    QVRectangle m_area;
    QVPrintRect m_page;
    QVRectangle m_rasterBounds {};
    std::vector<uint32_t> m_pixels;
    // Set between BeginRaster and EndRaster. It is declared after m_pixels so that it is destroyed
    // before the pixels it draws on.
    std::unique_ptr<QVGraphicsContext> m_raster;
};

// One job's document, owning the temporary file, the PDF surface and its Cairo context. Finish
// puts the file in place; Abort, a failure or plain destruction removes it.
class PdfDevice final : public QVPrintDevice {
public:
    // Takes over the caller's reference to the surface, which Close releases. A failing
    // cairo_create still returns a context, one in an error state, so the failure shows at the
    // next Checked.
    PdfDevice(std::string target, std::string temporary, cairo_surface_t* surface)
        : m_target(std::move(target))
        , m_temporary(std::move(temporary))
        , m_surface(surface)
        , m_cairo(cairo_create(surface))
    {
    }
    ~PdfDevice() override
    {
        Close();
        // After Finish has renamed the file there is nothing to remove; on other paths this
        // catches a device destroyed without Finish or Abort.
        if (!m_finished) std::remove(m_temporary.c_str());
    }
    PdfDevice(const PdfDevice&) = delete;
    PdfDevice& operator=(const PdfDevice&) = delete;

    const char* GetErrorText() override { return m_error.c_str(); }

    // Leaves m_cairo null and m_error as it was, by which a later Finish tells a cancelled job
    // from a failed one.
    QVPrintDeviceResult Abort() override
    {
        Close();
        std::remove(m_temporary.c_str());
        return kQVPrintDeviceResultCancelled;
    }

    QVPrintDeviceResult NextPage() override
    {
        // Writes out the current page and starts an empty one. m_page then stands for the new
        // page, the one later bookmarks point to.
        cairo_show_page(m_cairo);
        m_page += 1;
        return Checked("Unable to end page");
    }

    QVPrintDeviceResult BeginArea(
        const QVPrintRect& source, const QVPrintRect& page, QVContext*& r_context) override
    {
        r_context = nullptr;
        const double left = std::floor(source.left);
        const double top = std::floor(source.top);
        // The edges are widened to whole units: 10.4 to 20.2 becomes left 10 and width 21 - 10 =
        // 11, so partly covered units are kept.
        const int32_t width = int32_t(std::ceil(source.right) - left);
        const int32_t height = int32_t(std::ceil(source.bottom) - top);
        // An empty area counts as done with a null context, which EndArea accepts.
        if (width <= 0 || height <= 0) return kQVPrintDeviceResultDone;
        m_page = std::max(m_page, 1);
        QVRectangle clip {};
        clip.x = int16_t(left);
        clip.y = int16_t(top);
        clip.width = uint16_t(width);
        clip.height = uint16_t(height);
        r_context = new (std::nothrow) PdfAreaContext(m_cairo, clip, page);
        if (r_context == nullptr) {
            m_error = "unable to begin page";
            return kQVPrintDeviceResultFailed;
        }
        return kQVPrintDeviceResultDone;
    }

    // Replays what the card drew: shapes in solid colours become vectors,
    // the rest is rasterized with what lies beneath it.
    QVPrintDeviceResult EndArea(QVContext* context) override
    {
        // The cast relies on the context having come from BeginArea, which allocates it; it is
        // freed here.
        auto* area = static_cast<PdfAreaContext*>(context);
        if (area != nullptr) area->Execute();
        delete area;
        return Checked("unable to end page");
    }

    QVPrintDeviceResult AddAnchor(const char* name, double x, double y) override
    {
        // The result reads like name='intro' x=72 y=100. The tag is closed at once because its
        // position is given, not taken from drawn content.
        const std::string attributes
            = "name=" + Quoted(name) + " x=" + Number(x) + " y=" + Number(y);
        cairo_tag_begin(m_cairo, CAIRO_TAG_DEST, attributes.c_str());
        cairo_tag_end(m_cairo, CAIRO_TAG_DEST);
        return Checked("printing failed");
    }

    QVPrintDeviceResult AddLink(const char* target, const QVPrintRect& area, int32_t kind) override
    {
        // Cairo wants a corner and a size, so edges 10, 20, 110, 40 become rect=[10 20 100 20].
        const std::string rect = " rect=[" + Number(area.left) + " " + Number(area.top) + " "
            + Number(area.right - area.left) + " " + Number(area.bottom - area.top) + "]";
        // An anchor link refers to a name given to AddAnchor and must spell it the same; other
        // kinds are written as web addresses.
        const std::string attributes
            = (kind == kQVPrintLinkAnchor ? "dest=" : "uri=") + Quoted(target) + rect;
        cairo_tag_begin(m_cairo, CAIRO_TAG_LINK, attributes.c_str());
        cairo_tag_end(m_cairo, CAIRO_TAG_LINK);
        return Checked("printing failed");
    }

    QVPrintDeviceResult AddBookmark(
        const char* title, double x, double y, int32_t level, bool closed) override
    {
        // Each level hangs under the latest entry of the level above it.
        if (level < 0) level = 0;
        // Keeps the latest entry of each level down to this one. After levels 0 and 1 with ids 1
        // and 2, another level 1 hangs under 1, and a level 0 cuts the list to one entry. A
        // skipped level is filled with the root, so going from 0 straight to 2 hangs the entry at
        // the root.
        m_outline.resize(size_t(level) + 1, CAIRO_PDF_OUTLINE_ROOT);
        const int parent = level == 0 ? CAIRO_PDF_OUTLINE_ROOT : m_outline[size_t(level) - 1];
        const std::string link = "page=" + std::to_string(std::max(m_page, 1)) + " pos=["
            + Number(x) + " " + Number(y) + "]";
        const int id = cairo_pdf_surface_add_outline(m_surface, parent, title, link.c_str(),
            closed ? cairo_pdf_outline_flags_t(0) : CAIRO_PDF_OUTLINE_FLAG_OPEN);
        m_outline[size_t(level)] = id;
        m_outline.resize(size_t(level) + 1);
        return Checked("printing failed");
    }

    // Ends the last page, writes the file and puts it in place.
    QVPrintDeviceResult Finish()
    {
        // An abandoned or failed document is not put in place.
        if (m_cairo == nullptr || !m_error.empty()) {
            Close();
            std::remove(m_temporary.c_str());
            // Close has just made m_cairo null, so m_error decides: empty after an Abort means
            // cancelled, otherwise failed.
            return m_cairo == nullptr && m_error.empty() ? kQVPrintDeviceResultCancelled
                                                         : kQVPrintDeviceResultFailed;
        }
        cairo_show_page(m_cairo);
        // The status has to be read before Close destroys the context.
        const cairo_status_t status = cairo_status(m_cairo);
        // Closing finishes the surface, which writes the end of the document, so it must come
        // before the rename.
        Close();
        if (status != CAIRO_STATUS_SUCCESS
            || std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            m_error = "unable to finish document";
            std::remove(m_temporary.c_str());
            return kQVPrintDeviceResultFailed;
        }
        // The temporary was made private; the document gets the mode a new
        // file gets.
        const mode_t mask = umask(0);
        umask(mask);
        chmod(m_target.c_str(), 0666 & ~mask);
        m_finished = true;
        return kQVPrintDeviceResultDone;
    }

private:
    QVPrintDeviceResult Checked(const char* failure)
    {
        // A Cairo error stays with its context and turns later drawing into no-ops, so one check
        // after a group of calls is enough. The message left in m_error also makes Finish discard
        // the document.
        if (cairo_status(m_cairo) == CAIRO_STATUS_SUCCESS) return kQVPrintDeviceResultDone;
        m_error = failure;
        return kQVPrintDeviceResultFailed;
    }

    // May be called repeatedly, as both pointers are null afterwards; Finish, Abort and the
    // destructor rely on that. The context is released before the surface it draws on is finished.
    void Close()
    {
        if (m_cairo != nullptr) cairo_destroy(m_cairo);
        m_cairo = nullptr;
        if (m_surface != nullptr) {
            cairo_surface_finish(m_surface);
            cairo_surface_destroy(m_surface);
        }
        m_surface = nullptr;
    }

    std::string m_target;
    std::string m_temporary;
    cairo_surface_t* m_surface;
    cairo_t* m_cairo;
    // Empty while all is well; any text here keeps Finish from replacing the target.
    std::string m_error;
    int32_t m_page { 1 };
    // The outline id of the latest bookmark at each level, indexed by level and cut back when a
    // shallower one arrives.
    std::vector<int> m_outline;
    bool m_finished { false };
};

// A printer without a choice of devices or stored settings: its output is a file at the output
// location. CreateDevice opens the document and DestroyDevice completes it.
class PdfPrinter final : public QVPrinter {
protected:
    void ResetSettings() override { SetDeviceOutput(kQVPrintDeviceOutputFile, nullptr); }
    void ReleaseSettings() override { }
    bool ChooseDeviceByName(QVStringRef) override { return false; }
    bool ChooseDeviceBySettings(QVDataRef) override { return false; }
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
        QVRectangle page = GetPageRectangle();
        SetDeviceRectangle(page);
        SetDeviceFeatures(kQVPrinterFeatureColor);
        ClearSettingsChanged();
    }
    int32_t ShowPrinterDialog(bool, void*) override { return 2; }
    int32_t ShowPageSetupDialog(bool, void*) override { return 2; }

    QVPrintDeviceResult CreateDevice(const std::string&, QVPrintDevice*& r_device) override
    {
        r_device = nullptr;
        const std::string& target = GetDeviceOutputLocation();
        if (target.empty()) return kQVPrintDeviceResultFailed;
        // Staying in the target's folder keeps both names on one file system, which rename needs.
        // mkstemp replaces the six X's with a unique ending.
        std::string temporary = target + ".XXXXXX";
        const int descriptor = mkstemp(temporary.data());
        if (descriptor < 0) return kQVPrintDeviceResultFailed;
        // Just the reserved name is needed; Cairo opens the file again by its path.
        close(descriptor);
        const QVRectangle paper = GetPageRectangle();
        cairo_surface_t* surface
            = cairo_pdf_surface_create(temporary.c_str(), paper.width, paper.height);
        // Cairo reports failure through a surface in an error state, not a null one, and that
        // surface still has to be released.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            std::remove(temporary.c_str());
            return kQVPrintDeviceResultFailed;
        }
        auto* device = new (std::nothrow) PdfDevice(target, temporary, surface);
        // Without a device nobody else owns the surface or the temporary, so both are cleaned up
        // here.
        if (device == nullptr) {
            cairo_surface_destroy(surface);
            std::remove(temporary.c_str());
            return kQVPrintDeviceResultFailed;
        }
        r_device = device;
        return kQVPrintDeviceResultDone;
    }

    QVPrintDeviceResult DestroyDevice(QVPrintDevice* device) override
    {
        auto* pdf = static_cast<PdfDevice*>(device);
        // Finish runs before the delete because its result is the job's outcome. After an Abort it
        // answers cancelled.
        const QVPrintDeviceResult result = pdf->Finish();
        delete pdf;
        return result;
    }
};

} // namespace

QVPrinter* QVPdfPrinterCreate()
{
    return new (std::nothrow) PdfPrinter();
}
