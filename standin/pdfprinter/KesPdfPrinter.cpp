// The PDF printer library: a custom printer backend over Cairo's PDF
// surface. The document is written to a temporary beside its target and
// renamed over it when the document ends, so an aborted or failed document
// leaves the target as it was. Text arrives as positioned glyphs of a face
// named by the engine's font handle; the face is embedded and the text kept
// beside its glyphs, so the document's text can be extracted.

#include "QVCustomPrinterBackend.h"
#include "QVPrintFontMatch.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The part of the engine's logical font description the face is chosen by;
// the engine's own GetObjectW fills it, found in the running program.
struct LogicalFont {
    // The layout has to match what GetObjectW writes: five 32-bit fields, eight bytes and 32
    // UTF-16 units make 92 bytes, and FaceOf refuses a handle for which any other size comes back.
    int32_t height, width, escapement, orientation, weight;
    uint8_t italic, underline, strike_out, charset, out_precision, clip_precision, quality,
        pitch_and_family;
    char16_t face[32];
};
using GetObjectFunction = int (*)(void*, int, void*);

// Wraps text as a string value for Cairo's tag attributes. Quotes and backslashes are escaped,
// since a bare quote would end the value early: it's becomes 'it\'s'.
std::string Quoted(const char* text)
{
    std::string quoted = "'";
    for (const char* at = text; *at != '\0'; at++) {
        if (*at == '\'' || *at == '\\') quoted += '\\';
        quoted += *at;
    }
    return quoted + "'";
}

std::string Number(double value)
{
    char text[32];
    // %g keeps six significant digits and drops trailing zeros, so 72.0 is written 72 and 123.4567
    // becomes 123.457.
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// The mode is an index into the table, so the order of the entries is the contract: 2 is OVER, 12
// MULTIPLY and 22 EXCLUSION, the values CanGroup accepts. A mode outside 0 to 22 falls back to
// OVER.
cairo_operator_t OperatorOfBlend(int32_t mode)
{
    static const cairo_operator_t kOperators[] = { CAIRO_OPERATOR_SOURCE, CAIRO_OPERATOR_DEST,
        CAIRO_OPERATOR_OVER, CAIRO_OPERATOR_DEST_OVER, CAIRO_OPERATOR_IN, CAIRO_OPERATOR_DEST_IN,
        CAIRO_OPERATOR_OUT, CAIRO_OPERATOR_DEST_OUT, CAIRO_OPERATOR_ATOP, CAIRO_OPERATOR_DEST_ATOP,
        CAIRO_OPERATOR_XOR, CAIRO_OPERATOR_ADD, CAIRO_OPERATOR_MULTIPLY, CAIRO_OPERATOR_SCREEN,
        CAIRO_OPERATOR_OVERLAY, CAIRO_OPERATOR_DARKEN, CAIRO_OPERATOR_LIGHTEN,
        CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN, CAIRO_OPERATOR_HARD_LIGHT,
        CAIRO_OPERATOR_SOFT_LIGHT, CAIRO_OPERATOR_DIFFERENCE, CAIRO_OPERATOR_EXCLUSION };
    return mode >= 0 && mode < int32_t(sizeof kOperators / sizeof kOperators[0])
        ? kOperators[mode]
        : CAIRO_OPERATOR_OVER;
}

// One object serves one document: the first error, the page count and the outline are never reset.
// BeginDocument opens the temporary, pages are drawn between BeginPage and EndPage, and
// EndDocument or AbortDocument closes it. Drawing calls save the Cairo state, clip, transform,
// draw and restore, so nothing they set leaks into the next call. A failure is remembered by Fail
// and makes EndDocument discard the document.
class PdfBackend final : public QVCustomPrinterBackend {
public:
    ~PdfBackend()
    {
        // The surface is finished first because it may still need the faces to embed them.
        Close();
        // The path is still set only if the document was neither ended nor aborted; a finished one
        // has already been renamed and is not touched.
        if (!m_temporary.empty()) std::remove(m_temporary.c_str());
        // Cairo's faces go before the FreeType faces they draw on, and the library goes last
        // because closing it would free any face still open.
        for (auto& [key, face] : m_faces)
            cairo_font_face_destroy(face.cairo);
        for (auto& [key, face] : m_faces)
            if (face.freetype != nullptr) FT_Done_Face(face.freetype);
        if (m_freetype != nullptr) FT_Done_FreeType(m_freetype);
    }

    void Destroy() override { delete this; }

    // Solid colours, tiled images, and the linear and radial gradients that
    // run once from their first stop to their last, padded beyond.
    bool CanFill(const QVCustomPrinterPaint& paint) override
    {
        switch (paint.kind) {
        case kQVCustomPrinterPaintSolid:
            return true;
        case kQVCustomPrinterPaintPattern:
            return paint.pattern.format >= kQVCustomPrinterImageOpaque
                && paint.pattern.format <= kQVCustomPrinterImageAlpha;
        case kQVCustomPrinterPaintGradient:
            return (paint.gradient_kind == kLinearGradient || paint.gradient_kind == kRadialGradient)
                && paint.mirror == 0 && paint.wrap == 0 && paint.repeat <= 1;
        // An empty paint lands here too, which is why FillPath and StrokePath accept it as nothing
        // to draw before they ask.
        default:
            return false;
        }
    }

    // Pixels, and JPEG data, which the document keeps as it is.
    bool CanDrawImage(const QVCustomPrinterImage& image) override
    {
        return (image.format >= kQVCustomPrinterImageOpaque
                   && image.format <= kQVCustomPrinterImageAlpha)
            || image.format == kQVCustomPrinterImageCompressed5;
    }

    // Source-over and the separable and non-separable blend modes a PDF
    // writes as vectors.
    bool CanGroup(const QVCustomPrinterGroup& group) override
    {
        return group.blend_mode == 2 || (group.blend_mode >= 12 && group.blend_mode <= 22);
    }

    // Null until something fails. Fail stores only the first message, so the pointer returned
    // stays good for the life of the object.
    const char* GetError() override { return m_error.empty() ? nullptr : m_error.c_str(); }

    bool BeginDocument(const QVCustomPrinterDocumentInfo& info) override
    {
        if (info.output_file == nullptr || *info.output_file == '\0') return Fail("no output file");
        m_target = info.output_file;
        // The temporary sits in the target's own directory, so the final rename stays within one
        // file system and replaces the target in a single step. mkstemp fills in the six X
        // characters in place.
        m_temporary = m_target + ".XXXXXX";
        const int descriptor = mkstemp(m_temporary.data());
        if (descriptor < 0) {
            // No file was made, so the name is forgotten and later clean-up has nothing to remove.
            m_temporary.clear();
            return Fail("unable to start document");
        }
        // The descriptor only served to reserve the name; Cairo opens the path itself.
        close(descriptor);
        // The size is only a starting value in points, as BeginPage sets the size of each page.
        m_surface = cairo_pdf_surface_create(m_temporary.c_str(), 612, 792);
        if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
            return Fail("unable to start document");
        m_cairo = cairo_create(m_surface);
        if (info.title != nullptr && *info.title != '\0')
            cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, info.title);
        // Options named after the document's descriptive fields fill them.
        static const std::pair<const char*, cairo_pdf_metadata_t> kFields[]
            = { { "title", CAIRO_PDF_METADATA_TITLE }, { "author", CAIRO_PDF_METADATA_AUTHOR },
                  { "subject", CAIRO_PDF_METADATA_SUBJECT },
                  { "keywords", CAIRO_PDF_METADATA_KEYWORDS },
                  { "creator", CAIRO_PDF_METADATA_CREATOR } };
        // Keys match without regard to case and unknown ones are ignored. These run after the
        // title above, so an option named title replaces info.title.
        for (uint32_t index = 0; index < info.option_count; index++)
            for (const auto& [name, field] : kFields)
                if (strcasecmp(info.option_keys[index], name) == 0)
                    cairo_pdf_surface_set_metadata(m_surface, field, info.option_values[index]);
        return Checked("unable to start document");
    }

    // Closing first lets Cairo finish with the file before it is removed. With nothing open or
    // left to remove it does nothing, so a repeated call is harmless.
    bool AbortDocument() override
    {
        Close();
        if (!m_temporary.empty()) std::remove(m_temporary.c_str());
        m_temporary.clear();
        return true;
    }

    bool EndDocument() override
    {
        // The abort removes the temporary, and the false after it turns its success into a failed
        // end, with the earlier error left for GetError.
        if (m_cairo == nullptr || !m_error.empty()) return AbortDocument() && false;
        // The status has to be read before Close destroys the context, and Close has to come
        // before the rename because finishing the surface writes the rest of the PDF.
        const cairo_status_t status = cairo_status(m_cairo);
        Close();
        if (status != CAIRO_STATUS_SUCCESS
            || std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
            std::remove(m_temporary.c_str());
            m_temporary.clear();
            return Fail("unable to finish document");
        }
        // Once renamed the temporary is gone; clearing the name keeps the destructor from trying
        // to remove it.
        m_temporary.clear();
        // The temporary was made private; the document gets a new file's mode.
        const mode_t mask = umask(0);
        // The mask can be read only by replacing it, so it is put back at once. A mask of 022
        // gives the document mode 0644.
        umask(mask);
        chmod(m_target.c_str(), 0666 & ~mask);
        return true;
    }

    bool BeginPage(const QVCustomPrinterPageInfo& info) override
    {
        if (m_cairo == nullptr) return Fail("unable to begin page");
        // Cairo takes a new size only for a page that has no drawing on it yet, so this comes
        // before any other call for the page.
        cairo_pdf_surface_set_size(m_surface, info.width, info.height);
        // Pages count from 1, as the outline links of MakeBookmark expect.
        m_page += 1;
        return Checked("unable to begin page");
    }

    bool EndPage() override
    {
        if (m_cairo == nullptr) return Fail("unable to end page");
        cairo_show_page(m_cairo);
        return Checked("unable to end page");
    }

    // Redirects drawing to an offscreen group until the matching EndGroup. The clip is set before
    // the push so that it bounds the group and also holds when the result is painted back. The
    // save stays open across the two calls, and the description is stacked because blend mode and
    // opacity are needed only at the end.
    bool BeginGroup(const QVCustomPrinterGroup& group) override
    {
        cairo_save(m_cairo);
        Clip(group.region);
        cairo_push_group(m_cairo);
        m_groups.push_back(group);
        return Checked("printing failed");
    }

    bool EndGroup() override
    {
        if (m_groups.empty()) return Fail("printing failed");
        // Copied, since pop_back ends the life of the stacked entry.
        const QVCustomPrinterGroup group = m_groups.back();
        m_groups.pop_back();
        // Popping brings back the state from before the push, so the operator has to be set after
        // it; the restore below then undoes the operator and the clip of BeginGroup.
        cairo_pop_group_to_source(m_cairo);
        cairo_set_operator(m_cairo, OperatorOfBlend(group.blend_mode));
        cairo_paint_with_alpha(m_cairo, group.opacity);
        cairo_restore(m_cairo);
        return Checked("printing failed");
    }

    // The clip is applied before the transform, so it is read in the caller's space while the
    // path's points are read in the transformed one. The source is set after the transform because
    // Cairo fixes a pattern to the user space in force at that moment.
    bool FillPath(const QVCustomPrinterPath& path, uint8_t even_odd,
        const QVCustomPrinterPaint& paint, const QVCustomPrinterTransform& transform,
        const QVCustomPrinterRect& clip) override
    {
        if (paint.kind == kQVCustomPrinterPaintNone) return true;
        if (!CanFill(paint)) return Fail("unsupported paint");
        cairo_save(m_cairo);
        Clip(clip);
        SetTransform(transform);
        AddPath(path);
        if (!SetSource(paint)) {
            cairo_restore(m_cairo);
            return Fail("unsupported paint");
        }
        cairo_set_fill_rule(
            m_cairo, even_odd != 0 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(m_cairo);
        cairo_restore(m_cairo);
        return Checked("printing failed");
    }

    bool StrokePath(const QVCustomPrinterPath& path, const QVCustomPrinterStroke& stroke,
        const QVCustomPrinterPaint& paint, const QVCustomPrinterTransform& transform,
        const QVCustomPrinterRect& clip) override
    {
        if (paint.kind == kQVCustomPrinterPaintNone) return true;
        if (!CanFill(paint)) return Fail("unsupported paint");
        cairo_save(m_cairo);
        Clip(clip);
        SetTransform(transform);
        AddPath(path);
        if (!SetSource(paint)) {
            cairo_restore(m_cairo);
            return Fail("unsupported paint");
        }
        // Cairo applies the transform in force when it strokes, so the width and the dashes scale
        // with the path.
        cairo_set_line_width(m_cairo, stroke.width);
        // Caps other than 1 and 2 are butt, and below, joins other than 1 and 2 are bevel.
        cairo_set_line_cap(m_cairo,
            stroke.cap == 1       ? CAIRO_LINE_CAP_ROUND
                : stroke.cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                  : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(m_cairo,
            stroke.join == 1       ? CAIRO_LINE_JOIN_ROUND
                : stroke.join == 2 ? CAIRO_LINE_JOIN_MITER
                                   : CAIRO_LINE_JOIN_BEVEL);
        cairo_set_miter_limit(m_cairo, stroke.miter_limit);
        // Dashes that add up to nothing would never advance: they draw solid.
        double sum = 0;
        for (uint32_t index = 0; index < stroke.dash_count; index++)
            sum += stroke.dashes[index];
        // A single zero among real dashes is raised to 0.01: {4, 0} adds up to 4 and becomes {4,
        // 0.01}, while {0, 0} adds up to 0 and leaves the line solid. Cairo would put the whole
        // context in error for a negative length.
        if (stroke.dash_count != 0 && sum > 0) {
            std::vector<double> dashes(stroke.dashes, stroke.dashes + stroke.dash_count);
            for (double& dash : dashes)
                if (dash <= 0) dash = 0.01;
            cairo_set_dash(m_cairo, dashes.data(), int(dashes.size()), stroke.dash_offset);
        }
        cairo_stroke(m_cairo);
        cairo_restore(m_cairo);
        return Checked("printing failed");
    }

    bool DrawImage(const QVCustomPrinterImage& image, const QVCustomPrinterTransform& transform,
        const QVCustomPrinterRect& clip) override
    {
        // Made before the save, so the failure below has no state to restore.
        cairo_surface_t* surface = SurfaceOf(image);
        if (surface == nullptr) return Fail("unsupported image");
        cairo_save(m_cairo);
        Clip(clip);
        SetTransform(transform);
        // A filled rectangle, not a paint: a paint over the whole page makes
        // the surface drop what came before it on the page, anchors and
        // links included.
        cairo_set_source_surface(m_cairo, surface, 0, 0);
        // The rectangle is in image pixels, one unit each; the transform alone decides how large
        // the image is on the page.
        cairo_rectangle(m_cairo, 0, 0, image.width, image.height);
        cairo_fill(m_cairo);
        cairo_restore(m_cairo);
        cairo_surface_destroy(surface);
        return Checked("printing failed");
    }

    bool DrawGlyphs(const QVCustomPrinterGlyph* glyphs, uint32_t glyph_count, const char* text,
        uint32_t text_length, const uint32_t* clusters, const QVCustomPrinterFont& font,
        const QVCustomPrinterPaint& paint, const QVCustomPrinterTransform& transform,
        const QVCustomPrinterRect& clip) override
    {
        // An empty run succeeds without its font being looked up, so a font that has no face does
        // not fail the document here.
        if (glyph_count == 0) return true;
        // Glyph numbers are passed on unchanged, and they mean something only within one font
        // file, so the face matched here must be the one the run was laid out with.
        cairo_font_face_t* face = FaceOf(font.handle);
        if (face == nullptr) return Fail("no face for the font");
        std::vector<cairo_glyph_t> placed(glyph_count);
        for (uint32_t index = 0; index < glyph_count; index++)
            placed[index] = { glyphs[index].index, glyphs[index].x, glyphs[index].y };
        cairo_save(m_cairo);
        Clip(clip);
        SetTransform(transform);
        cairo_set_font_face(m_cairo, face);
        cairo_set_font_size(m_cairo, font.size);
        cairo_set_source_rgb(m_cairo, paint.red, paint.green, paint.blue);
        std::vector<cairo_text_cluster_t> spans;
        bool backward = false;
        // Text is attached only when ClusterSpans can account for all glyphs. If it fails, the
        // spans it may have begun are ignored, the glyphs keep their order, and they are drawn
        // without text.
        if (text != nullptr && clusters != nullptr
            && ClusterSpans(clusters, text_length, glyph_count, spans, backward)) {
            // A right-to-left run is written in reading order, its glyphs
            // from right to left, so that the text read back from the page
            // runs the way it is read.
            if (backward) std::reverse(placed.begin(), placed.end());
            // The flags stay 0 for right-to-left runs too, because the glyphs were reversed above.
            // With 3 glyphs and the spans {2 bytes, 1 glyph} and {1 byte, 2 glyphs}, the first
            // takes glyph 2 and the second glyphs 1 and 0.
            cairo_show_text_glyphs(m_cairo, text, int(text_length), placed.data(), int(glyph_count),
                spans.data(), int(spans.size()), cairo_text_cluster_flags_t(0));
        } else
            cairo_show_glyphs(m_cairo, placed.data(), int(glyph_count));
        cairo_restore(m_cairo);
        return Checked("printing failed");
    }

    // The tag encloses no drawing, so the position is given outright. The name is what MakeLink
    // refers to as dest.
    bool MakeAnchor(double x, double y, const char* name) override
    {
        const std::string attributes
            = "name=" + Quoted(name) + " x=" + Number(x) + " y=" + Number(y);
        cairo_tag_begin(m_cairo, CAIRO_TAG_DEST, attributes.c_str());
        cairo_tag_end(m_cairo, CAIRO_TAG_DEST);
        return Checked("printing failed");
    }

    bool MakeLink(const QVCustomPrinterRect& area, const char* target, int32_t kind) override
    {
        // Cairo wants a corner with width and height, not two corners: an area from 10, 20 to 110,
        // 50 becomes rect=[10 20 100 30].
        const std::string rect = " rect=[" + Number(area.left) + " " + Number(area.top) + " "
            + Number(area.right - area.left) + " " + Number(area.bottom - area.top) + "]";
        const std::string attributes
            = (kind == kQVCustomPrinterLinkAnchor ? "dest=" : "uri=") + Quoted(target) + rect;
        cairo_tag_begin(m_cairo, CAIRO_TAG_LINK, attributes.c_str());
        cairo_tag_end(m_cairo, CAIRO_TAG_LINK);
        return Checked("printing failed");
    }

    bool MakeBookmark(double x, double y, const char* title, int32_t level, int32_t closed) override
    {
        // Each level hangs under the latest entry of the level above it.
        if (level < 0) level = 0;
        // m_outline holds the latest entry id for each level. Shrinking drops the deeper entries
        // of an earlier branch, and growing fills skipped levels with the root: a level 2 entry
        // straight after a level 0 one finds the root at level 1 and hangs there.
        m_outline.resize(size_t(level) + 1, CAIRO_PDF_OUTLINE_ROOT);
        const int parent = level == 0 ? CAIRO_PDF_OUTLINE_ROOT : m_outline[size_t(level) - 1];
        // A bookmark made before the first page points to page 1, since Cairo's page numbers start
        // there.
        const std::string link = "page=" + std::to_string(m_page < 1 ? 1 : m_page) + " pos=["
            + Number(x) + " " + Number(y) + "]";
        const int id = cairo_pdf_surface_add_outline(m_surface, parent, title, link.c_str(),
            closed != 0 ? cairo_pdf_outline_flags_t(0) : CAIRO_PDF_OUTLINE_FLAG_OPEN);
        m_outline[size_t(level)] = id;
        m_outline.resize(size_t(level) + 1);
        return Checked("printing failed");
    }

private:
    static constexpr int32_t kLinearGradient = 1;
    static constexpr int32_t kRadialGradient = 2;

    // A surface of the image's pixels (lent: it lives no longer than the
    // call, and the document copies what it keeps), or of its JPEG data,
    // which the document writes unchanged; null for anything else.
    static cairo_surface_t* SurfaceOf(const QVCustomPrinterImage& image)
    {
        if (image.width <= 0 || image.height <= 0 || image.data == nullptr) return nullptr;
        if (image.format == kQVCustomPrinterImageCompressed5) {
            const auto* bytes = static_cast<const unsigned char*>(image.data);
            // JPEG data opens with these three bytes; other compressed data is refused here,
            // before Cairo is asked to embed it.
            if (image.data_size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
                return nullptr;
            // The pixels of this surface are left blank. It carries the size, and the PDF surface
            // writes the JPEG data attached below in their place.
            cairo_surface_t* surface
                = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
            // The surface may be kept after this call, so it gets its own copy of the lent bytes,
            // which it releases through std::free.
            auto* copy = static_cast<unsigned char*>(std::malloc(image.data_size));
            if (copy == nullptr) {
                cairo_surface_destroy(surface);
                return nullptr;
            }
            std::memcpy(copy, bytes, image.data_size);
            if (cairo_surface_set_mime_data(
                    surface, CAIRO_MIME_TYPE_JPEG, copy, image.data_size, std::free, copy)
                != CAIRO_STATUS_SUCCESS) {
                // Cairo takes over the copy only on success, so here it is still ours to free.
                std::free(copy);
                cairo_surface_destroy(surface);
                return nullptr;
            }
            return surface;
        }
        if (image.format < kQVCustomPrinterImageOpaque || image.format > kQVCustomPrinterImageAlpha
            || image.data_size < uint32_t(image.width) * 4 * uint32_t(image.height))
            return nullptr;
        // Rows are packed at 4 bytes a pixel: 10 by 5 pixels need 200 bytes with a stride of 40.
        // Cairo reads the caller's memory directly; the cast drops const only to fit its
        // signature, as the surface serves as a source.
        return cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(const_cast<void*>(image.data)),
            image.format == kQVCustomPrinterImageOpaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
            image.width, image.height, image.width * 4);
    }

    // The paint as the source, its own transform taking its space into the
    // current user space; false for a paint that has no inverse.
    bool SetSource(const QVCustomPrinterPaint& paint)
    {
        if (paint.kind == kQVCustomPrinterPaintSolid) {
            cairo_set_source_rgb(m_cairo, paint.red, paint.green, paint.blue);
            return true;
        }
        cairo_matrix_t matrix;
        // A Cairo pattern matrix runs from user space to pattern space, the opposite of the
        // paint's transform, hence the inversion. With a paint scaled by 2 the matrix scales by
        // 0.5, and user x 10 reads the pattern at 5.
        cairo_matrix_init(&matrix, paint.transform.a, paint.transform.b, paint.transform.c,
            paint.transform.d, paint.transform.tx, paint.transform.ty);
        if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) return false;
        cairo_pattern_t* pattern = nullptr;
        cairo_surface_t* surface = nullptr;
        if (paint.kind == kQVCustomPrinterPaintPattern) {
            surface = SurfaceOf(paint.pattern);
            if (surface == nullptr) return false;
            pattern = cairo_pattern_create_for_surface(surface);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        } else {
            // Gradients are built on a unit shape, a circle of radius 1 about the origin or a line
            // from 0 to 1 along x; the paint's transform gives them place and size.
            pattern = paint.gradient_kind == kRadialGradient
                ? cairo_pattern_create_radial(0, 0, 0, 0, 0, 1)
                : cairo_pattern_create_linear(0, 0, 1, 0);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            for (uint32_t index = 0; index < paint.stop_count; index++) {
                // Each stop is five doubles, red, green, blue, alpha and then offset, whereas
                // Cairo takes the offset first.
                const double* stop = paint.stops + size_t(index) * 5;
                cairo_pattern_add_color_stop_rgba(
                    pattern, stop[4], stop[0], stop[1], stop[2], stop[3]);
            }
        }
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_set_source(m_cairo, pattern);
        // The context now holds the pattern and the pattern holds the surface, so both local
        // references can be dropped.
        cairo_pattern_destroy(pattern);
        if (surface != nullptr) cairo_surface_destroy(surface);
        return true;
    }

    // Both handles belong to the backend. Cairo's face does not take over the FreeType one, so the
    // destructor has to release each.
    struct Face {
        FT_Face freetype = nullptr;
        cairo_font_face_t* cairo = nullptr;
    };

    // Cairo's clusters from a map of one glyph start per text byte: runs of
    // bytes with one value are a cluster whose glyphs reach the next value.
    // Values rising through the text are forward clusters, falling ones
    // (right-to-left runs) backward; any other map gives no clusters.
    static bool ClusterSpans(const uint32_t* map, uint32_t length, uint32_t glyph_count,
        std::vector<cairo_text_cluster_t>& r_spans, bool& r_backward)
    {
        std::vector<std::pair<uint32_t, int>> runs; // value, bytes
        for (uint32_t index = 0; index < length; index++) {
            // A value must name an existing glyph, or the counts worked out below would run past
            // the run's end.
            if (map[index] >= glyph_count) return false;
            if (!runs.empty() && runs.back().first == map[index])
                runs.back().second += 1;
            else
                runs.emplace_back(map[index], 1);
        }
        if (runs.empty()) return false;
        // The first change of value settles the direction, and the loop below refuses a map that
        // turns round later. A single run counts as forward and must start at glyph 0.
        r_backward = runs.size() > 1 && runs[1].first < runs[0].first;
        // Going backward, each cluster reaches from its value up to the one before it. For 3
        // glyphs and the map {2, 2, 0}, the runs are 2 for two bytes and 0 for one, giving {2
        // bytes, 1 glyph} and {1 byte, 2 glyphs}.
        uint32_t previous = r_backward ? glyph_count : 0;
        if (!r_backward && runs[0].first != 0) return false;
        for (size_t index = 0; index < runs.size(); index++) {
            const uint32_t value = runs[index].first;
            int glyphs;
            if (r_backward) {
                if (value >= previous) return false;
                glyphs = int(previous - value);
                previous = value;
            } else {
                // Going forward, a cluster ends where the next begins, and the last one at
                // glyph_count: the map {0, 0, 1, 3} with 4 glyphs gives {2, 1}, {1, 2} and {1, 1}.
                const uint32_t next = index + 1 < runs.size() ? runs[index + 1].first : glyph_count;
                if (next <= value) return false;
                glyphs = int(next - value);
            }
            r_spans.push_back({ runs[index].second, glyphs });
        }
        // A backward map that stops above glyph 0 leaves glyphs in no cluster, so it is refused.
        return !r_backward || previous == 0;
    }

    // The face of an engine font handle, opened once per file.
    cairo_font_face_t* FaceOf(void* handle)
    {
        // Looked up once for the process; if the running program has no such function, no handle
        // can be resolved and text fails to draw.
        static const auto get_object
            = reinterpret_cast<GetObjectFunction>(dlsym(RTLD_DEFAULT, "GetObjectW"));
        LogicalFont logical {};
        if (get_object == nullptr || handle == nullptr
            || get_object(handle, int(sizeof logical), &logical) != int(sizeof logical))
            return nullptr;
        std::string family;
        // Only ASCII family names are handled; another character gives no face. The loop also ends
        // with the array, so a name filling all 32 units needs no terminator.
        for (char16_t unit : logical.face) {
            if (unit == 0) break;
            if (unit >= 0x80) return nullptr;
            family += char(unit);
        }
        QVPrintFontFile file;
        if (!QVPrintFontMatch(family, logical.weight, logical.italic != 0, file)) return nullptr;
        // The index is part of the key because one file can hold several faces. Different family
        // names that match the same file and index share one entry.
        const std::string key = file.path + '\n' + std::to_string(file.index);
        auto known = m_faces.find(key);
        if (known != m_faces.end()) return known->second.cairo;
        // FreeType starts with the first face needed, so a document without text never loads it.
        if (m_freetype == nullptr && FT_Init_FreeType(&m_freetype) != 0) return nullptr;
        Face face;
        if (FT_New_Face(m_freetype, file.path.c_str(), file.index, &face.freetype) != 0)
            return nullptr;
        face.cairo = cairo_ft_font_face_create_for_ft_face(face.freetype, 0);
        m_faces.emplace(key, face);
        return face.cairo;
    }

    // Narrows the clip already in force rather than replacing it, so only a restore widens it
    // again. cairo_clip also clears the current path, leaving it empty for the shape that follows.
    void Clip(const QVCustomPrinterRect& clip)
    {
        cairo_rectangle(
            m_cairo, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
        cairo_clip(m_cairo);
    }

    void SetTransform(const QVCustomPrinterTransform& transform)
    {
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, transform.a, transform.b, transform.c, transform.d, transform.tx,
            transform.ty);
        // Multiplies into the current matrix instead of replacing it; the caller's save and
        // restore take it off again.
        cairo_transform(m_cairo, &matrix);
    }

    // Walks two arrays in step: a move or line uses 2 numbers, a quadratic 4, a cubic 6 and a
    // close none. The command list must end with kQVCustomPrinterPathEnd, as no length is passed.
    void AddPath(const QVCustomPrinterPath& path)
    {
        const double* at = path.points;
        for (const int32_t* command = path.commands; *command != kQVCustomPrinterPathEnd;
             command++) {
            switch (*command) {
            case kQVCustomPrinterPathMoveTo:
                cairo_move_to(m_cairo, at[0], at[1]);
                at += 2;
                break;
            case kQVCustomPrinterPathLineTo:
                cairo_line_to(m_cairo, at[0], at[1]);
                at += 2;
                break;
            case kQVCustomPrinterPathCubicTo:
                cairo_curve_to(m_cairo, at[0], at[1], at[2], at[3], at[4], at[5]);
                at += 6;
                break;
            case kQVCustomPrinterPathQuadraticTo: {
                // The cubic through the same control point.
                double x0 = 0, y0 = 0;
                // With no current point, the control points are worked out from the origin.
                if (cairo_has_current_point(m_cairo)) cairo_get_current_point(m_cairo, &x0, &y0);
                // Each cubic control point lies two thirds of the way from an end to the
                // quadratic's one. From 0, 0 through 3, 3 to 6, 0 they come out at 2, 2 and 4, 2.
                cairo_curve_to(m_cairo, x0 + 2.0 / 3 * (at[0] - x0), y0 + 2.0 / 3 * (at[1] - y0),
                    at[2] + 2.0 / 3 * (at[0] - at[2]), at[3] + 2.0 / 3 * (at[1] - at[3]), at[2],
                    at[3]);
                at += 4;
                break;
            }
            case kQVCustomPrinterPathClose:
                cairo_close_path(m_cairo);
                break;
            default:
                // How many numbers an unknown command uses cannot be told, so the rest of the path
                // would be misread; what was added so far stays.
                return;
            }
        }
    }

    // Keeps the first message, as later failures often follow from it, and returns false so that
    // callers can return the call itself.
    bool Fail(const char* text)
    {
        if (m_error.empty()) m_error = text;
        return false;
    }

    // A Cairo context keeps its first error and ignores drawing from then on, so one check after a
    // group of calls covers them all.
    bool Checked(const char* failure)
    {
        if (m_cairo == nullptr) return Fail(failure);
        if (cairo_status(m_cairo) == CAIRO_STATUS_SUCCESS) return true;
        return Fail(failure);
    }

    // Safe to repeat, as the pointers are cleared; the null context then makes BeginPage, EndPage
    // and Checked fail. Finishing the surface is what completes the PDF file.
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
    // Set only while a temporary file may be on disk; clean-up relies on it being empty otherwise.
    std::string m_temporary;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    // Once set, it is never cleared, and EndDocument will not produce the document.
    std::string m_error;
    int32_t m_page = 0;
    std::vector<int> m_outline;
    std::vector<QVCustomPrinterGroup> m_groups;
    FT_Library m_freetype = nullptr;
    std::map<std::string, Face> m_faces;
};

} // namespace

// Exported under its plain C name so that it can be looked up in the library. It gives null when
// memory runs out; otherwise the caller owns the object and releases it through Destroy.
extern "C" __attribute__((visibility("default"))) QVCustomPrinterBackend* QVCustomPrinterCreate()
{
    return new (std::nothrow) PdfBackend();
}
