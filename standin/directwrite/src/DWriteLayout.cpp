// Text formats, text layouts and glyph-run analysis of the text stand-in:
// lines cut at hard breaks, each shaped with HarfBuzz into one glyph run, and
// coverage rendered with FreeType.

#include "DWriteInternal.h"

#include FT_OUTLINE_H
#include <unicode/ubidi.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

namespace qvdwrite {

namespace {

// Implements the layout interface, not just the format one, so that TextLayout can inherit the
// getters and the font from here. MakeTextLayout recognises a format it can use by casting to this
// type.
class TextFormat : public Counted<IDWriteTextLayout> {
public:
    TextFormat(const FontEntry& font, IDWriteFontCollection* collection, DWRITE_FONT_WEIGHT weight,
               DWRITE_FONT_STYLE style, FLOAT size)
        : m_font(font), m_collection(collection), m_weight(weight), m_style(style), m_size(size)
    {
        if (m_collection != nullptr) m_collection->AddRef();
    }
    // The base is built afresh, so the copy starts with a count of 1 whatever the count of the
    // source. The collection is shared, and each object takes its own reference because each
    // destructor releases one.
    TextFormat(const TextFormat& other)
        : Counted<IDWriteTextLayout>(), m_font(other.m_font), m_collection(other.m_collection),
          m_weight(other.m_weight), m_style(other.m_style), m_size(other.m_size)
    {
        if (m_collection != nullptr) m_collection->AddRef();
    }
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        // Only IUnknown is answered; any other id, a layout's own included, gives E_NOINTERFACE
        // and a null object.
        return Answer(IsEqualIID(id, &IID_IUnknown), r_object);
    }
    FLOAT GetFontSize() override { return m_size; }
    DWRITE_FONT_WEIGHT GetFontWeight() override { return m_weight; }
    DWRITE_FONT_STYLE GetFontStyle() override { return m_style; }
    HRESULT GetFontCollection(IDWriteFontCollection** r_collection) override
    {
        // The caller gets a reference of its own to release. Without a collection the result is
        // null and still S_OK.
        if (m_collection != nullptr) m_collection->AddRef();
        *r_collection = m_collection;
        return S_OK;
    }
    // A format is not a layout: these fail on it.
    HRESULT GetMetrics(DWRITE_TEXT_METRICS*) override { return E_NOINTERFACE; }
    HRESULT GetLineMetrics(DWRITE_LINE_METRICS*, UINT32, UINT32*) override { return E_NOINTERFACE; }
    HRESULT Draw(void*, IDWriteTextRenderer*, FLOAT, FLOAT) override { return E_NOINTERFACE; }

    const FontEntry& Font() const { return m_font; }

protected:
    ~TextFormat() override
    {
        if (m_collection != nullptr) m_collection->Release();
    }

private:
    FontEntry m_font;
    // Null, or a reference held until the destructor.
    IDWriteFontCollection* m_collection;
    DWRITE_FONT_WEIGHT m_weight;
    DWRITE_FONT_STYLE m_style;
    FLOAT m_size;
};

// Judges one unit at a time; Lay joins a carriage return and the line feed after it into one
// break.
bool IsLineBreak(WCHAR unit)
{
    return unit == u'\n' || unit == u'\r' || unit == 0x2028 || unit == 0x2029;
}

// White space that a line's width leaves out at its end (the non-breaking
// spaces are not among them).
bool IsTrailingSpace(WCHAR unit)
{
    // The range stops at 0x2006 and resumes at 0x2008 because 0x2007, the figure space, is
    // non-breaking.
    return unit == u' ' || unit == u'\t' || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x2006)
        || (unit >= 0x2008 && unit <= 0x200A) || unit == 0x205F || unit == 0x3000;
}

// A HarfBuzz buffer that lives as long as its thread.
struct ShapingBuffer {
    hb_buffer_t* buffer = hb_buffer_create();
    ShapingBuffer() = default;
    // A copy would hold the same pointer, and the buffer would be destroyed twice.
    ShapingBuffer(const ShapingBuffer&) = delete;
    ShapingBuffer& operator=(const ShapingBuffer&) = delete;
    ~ShapingBuffer() { hb_buffer_destroy(buffer); }
};

// One direction's stretch of a line, shaped into one glyph run.
struct Run {
    // An index in UTF-16 units into the whole text of the layout, not into the line.
    UINT32 start = 0;
    UINT32 length = 0;
    bool right_to_left = false;
    // Glyphs, advances and offsets run in parallel, one entry a glyph in reading order; Draw hands
    // out their data with a single count.
    std::vector<UINT16> glyphs;
    std::vector<FLOAT> advances;
    std::vector<DWRITE_GLYPH_OFFSET> offsets;
    // The sum of the advances, trailing white space included. Draw steps from run to run by it.
    FLOAT advance = 0;
};

// Counts are in UTF-16 units. For "ab", two spaces and CR LF, length is 6, newline_length 2 and
// trailing_length 2: the break is not part of the trailing count.
struct Line {
    UINT32 start = 0;
    UINT32 length = 0;  // with the line break
    UINT32 newline_length = 0;
    UINT32 trailing_length = 0;
    std::vector<Run> runs;  // in visual order, left to right
    FLOAT width = 0;  // trailing white space left out
    FLOAT width_with_trailing = 0;
};

// Usable only once Lay has succeeded, as the metrics and Draw read the lines and the face it fills
// in. Lay appends to m_lines, so it runs once for each object; MakeTextLayout does this before
// handing the layout out.
class TextLayout final : public TextFormat {
public:
    TextLayout(const TextFormat& format, std::u16string text, FLOAT max_width, FLOAT max_height)
        : TextFormat(format), m_text(std::move(text)), m_max_width(max_width),
          m_max_height(max_height)
    {
    }
    bool Lay();
    // The end leaves out the line break, and content_end leaves out the trailing white space too.
    // The line's widths grow as its runs are shaped.
    bool ShapeLine(Line& line, UINT32 end, UINT32 content_end);
    void ShapeRun(Run& run, Line& line, UINT32 content_end);
    void ShapeSyntheticRun(Run& run, Line& line, UINT32 content_end, FLOAT scale);
    HRESULT GetMetrics(DWRITE_TEXT_METRICS* r_metrics) override
    {
        DWRITE_TEXT_METRICS metrics {};
        for (const Line& line : m_lines) {
            metrics.width = std::max(metrics.width, line.width);
            metrics.widthIncludingTrailingWhitespace
                = std::max(metrics.widthIncludingTrailingWhitespace, line.width_with_trailing);
        }
        // Empty lines count in full: three lines of height 20 give 60 even if one has no text.
        metrics.height = m_line_height * FLOAT(m_lines.size());
        // The maximum sizes are only reported back. Lines are cut at hard breaks alone, so a width
        // above this one is possible.
        metrics.layoutWidth = m_max_width;
        metrics.layoutHeight = m_max_height;
        metrics.maxBidiReorderingDepth = 1;
        for (const Line& line : m_lines)
            for (const Run& run : line.runs)
                if (run.right_to_left) metrics.maxBidiReorderingDepth = 2;
        metrics.lineCount = UINT32(m_lines.size());
        *r_metrics = metrics;
        return S_OK;
    }
    HRESULT GetLineMetrics(DWRITE_LINE_METRICS* r_metrics, UINT32 max_line_count,
                           UINT32* r_actual_line_count) override
    {
        *r_actual_line_count = UINT32(m_lines.size());
        // The count is written before this test, so a caller can ask with no room, allocate and
        // ask again. Nothing is written to r_metrics in that case.
        if (max_line_count < m_lines.size()) return E_NOT_SUFFICIENT_BUFFER;
        for (size_t i = 0; i < m_lines.size(); i++) {
            const Line& line = m_lines[i];
            r_metrics[i] = { line.length, line.trailing_length, line.newline_length,
                             m_line_height, m_baseline, FALSE };
        }
        return S_OK;
    }
    HRESULT Draw(void* client, IDWriteTextRenderer* renderer, FLOAT x, FLOAT y) override;

private:
    // Must not change after Lay: runs hold indices into it, and Draw passes out pointers to its
    // units.
    std::u16string m_text;
    FLOAT m_max_width;
    FLOAT m_max_height;
    std::shared_ptr<FaceData> m_face;
    FLOAT m_line_height = 0;
    FLOAT m_baseline = 0;
    std::vector<Line> m_lines;
};

// Whether every unit is left to right or neutral: nothing below the Hebrew
// block is of a right-to-left class or an embedding control, so in a left to
// right paragraph such text is one run of level 0.
bool HasOnlyLeftToRight(const char16_t* units, UINT32 length)
{
    // Units from 0x0590 up fail the test even when they read left to right, such as a dash at
    // 0x2013 or a surrogate. Such text takes the longer way through ICU.
    return std::all_of(units, units + length, [](char16_t unit) { return unit < 0x0590; });
}

// Splits the line into runs of one direction (the paragraph reads left to
// right) and shapes each.
bool TextLayout::ShapeLine(Line& line, UINT32 end, UINT32 content_end)
{
    if (HasOnlyLeftToRight(m_text.data() + line.start, end - line.start)) {
        Run run;
        run.start = line.start;
        run.length = end - line.start;
        ShapeRun(run, line, content_end);
        line.runs.push_back(std::move(run));
        return true;
    }
    // ICU calls do nothing once the status holds a failure, so the one check after the runs are
    // counted covers all three calls.
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(end - line.start), 0, &status);
    // The fixed paragraph level keeps a line that begins with Hebrew in a left to right order of
    // runs. ICU keeps a pointer to the text instead of copying it, so m_text has to stay put until
    // the close.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(m_text.data() + line.start),
                  int32_t(end - line.start), UBIDI_LTR, nullptr, &status);
    int32_t count = ubidi_countRuns(bidi, &status);
    if (U_FAILURE(status)) {
        ubidi_close(bidi);
        return false;
    }
    // Asking for visual runs in turn gives the left to right order that line.runs promises. The
    // logical start counts from the line: in a line starting at 10, a logical start of 3 makes
    // run.start 13.
    for (int32_t i = 0; i < count; i++) {
        int32_t logical_start = 0, length = 0;
        Run run;
        run.right_to_left = ubidi_getVisualRun(bidi, i, &logical_start, &length) == UBIDI_RTL;
        run.start = line.start + UINT32(logical_start);
        run.length = UINT32(length);
        ShapeRun(run, line, content_end);
        line.runs.push_back(std::move(run));
    }
    ubidi_close(bidi);
    return true;
}

// Fills the run's glyph lists and adds their advances to the run and to both widths of the line.
// Needs m_face, which Lay sets first.
void TextLayout::ShapeRun(Run& run, Line& line, UINT32 content_end)
{
    // Turns design units into the units of the font size: at size 16 with 2048 units an em, an
    // advance of 1024 becomes 8.
    FLOAT scale = GetFontSize() / FLOAT(m_face->units_per_em);
    if (m_face->synthetic) {
        ShapeSyntheticRun(run, line, content_end, scale);
        return;
    }
    // One buffer a thread, emptied for each run: making and freeing one for
    // each measure costs more than many a short run's shaping.
    thread_local ShapingBuffer shaping;
    hb_buffer_t* buffer = shaping.buffer;
    // Clearing also drops the direction, script and language of the run before, so they are set
    // again below each time.
    hb_buffer_clear_contents(buffer);
    // The whole text goes in with the run marked as the part to shape. HarfBuzz can then see the
    // neighbouring characters, and its cluster values are indices into m_text, which the
    // comparison with content_end relies on.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(m_text.data()),
                        int(m_text.size()), run.start, int(run.length));
    hb_buffer_set_direction(buffer, run.right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    static const hb_language_t kLanguage = hb_language_from_string("en-us", -1);
    hb_buffer_set_language(buffer, kLanguage);
    // Fills in only what is still unset, here the script; the direction from the bidi pass and the
    // language stay.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_face->hb_font, buffer, nullptr, 0);
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    // A glyph offset counts along the reading direction, while HarfBuzz's x_offset points right,
    // so a right-to-left run flips the sign. MakeGlyphRunAnalysis flips it back: a shift of 1 to
    // the right is stored as -1 and drawn as +1.
    FLOAT direction = run.right_to_left ? -1 : 1;
    run.glyphs.reserve(count);
    run.advances.reserve(count);
    run.offsets.reserve(count);
    for (unsigned i = 0; i < count; i++) {
        // HarfBuzz gives a right-to-left run left to right; the run goes out
        // in reading order.
        unsigned k = run.right_to_left ? count - 1 - i : i;
        FLOAT advance = FLOAT(positions[k].x_advance) * scale;
        // After shaping, the codepoint field holds a glyph index, no longer a character.
        run.glyphs.push_back(UINT16(infos[k].codepoint));
        run.advances.push_back(advance);
        run.offsets.push_back({ direction * FLOAT(positions[k].x_offset) * scale,
                                FLOAT(positions[k].y_offset) * scale });
        run.advance += advance;
        line.width_with_trailing += advance;
        // Glyphs whose cluster lies in the trailing white space count in width_with_trailing but
        // not in width.
        if (infos[k].cluster < content_end) line.width += advance;
    }
}

// One glyph a code point, in reading order, with the face's own advances.
void TextLayout::ShapeSyntheticRun(Run& run, Line& line, UINT32 content_end, FLOAT scale)
{
    UINT32 end = run.start + run.length;
    for (UINT32 at = run.start; at < end;) {
        UINT32 cluster = at;
        uint32_t codepoint = m_text[at++];
        // Joins a surrogate pair: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // The test against the end comes before the read of the second unit, and a surrogate
        // without its partner stays a code point of its own.
        if (codepoint >= 0xD800 && codepoint < 0xDC00 && at < end && m_text[at] >= 0xDC00
            && m_text[at] < 0xE000)
            codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (uint32_t(m_text[at++]) - 0xDC00);
        FLOAT advance = FLOAT(SyntheticAdvance(*m_face, codepoint)) * scale;
        // The low 16 bits of the code point stand in as the glyph index. MakeGlyphRunAnalysis
        // returns empty coverage for a synthetic face, so no glyph is looked up by it there.
        run.glyphs.push_back(UINT16(codepoint));
        run.advances.push_back(advance);
        run.offsets.push_back({ 0, 0 });
        run.advance += advance;
        line.width_with_trailing += advance;
        // The cluster is the pair's first unit, so both halves fall on the same side of
        // content_end.
        if (cluster < content_end) line.width += advance;
    }
}

// Opens the face, derives the line height and baseline, then cuts the text and shapes each line.
// Returns false when the face cannot be opened or a line's bidi analysis fails; MakeTextLayout
// then discards the layout.
bool TextLayout::Lay()
{
    m_face = Font().synthetic != nullptr ? Font().synthetic : OpenFace(Font().path, Font().index);
    if (m_face == nullptr) return false;
    FLOAT scale = GetFontSize() / FLOAT(m_face->units_per_em);
    m_baseline = FLOAT(m_face->ascender) * scale;
    // The descender is positive downwards, so the three parts add up. With 1000 units an em,
    // ascender 800, descender 200, gap 90 and size 20, the baseline is 16 and the height 21.8.
    m_line_height = FLOAT(m_face->ascender + m_face->descender + m_face->line_gap) * scale;

    // Cut at hard breaks; a break at the very end opens an empty last line.
    UINT32 start = 0;
    auto size = UINT32(m_text.size());
    // For "a", CR LF, "b" the first line has start 0 and length 3, the second start 3 and length
    // 1. Empty text still yields one line of length 0, so a layout has at least one line.
    for (;;) {
        Line line;
        line.start = start;
        UINT32 end = start;
        while (end < size && !IsLineBreak(m_text[end])) end++;
        if (end < size)
            line.newline_length = (m_text[end] == u'\r' && end + 1 < size && m_text[end + 1] == u'\n')
                ? 2 : 1;
        line.length = end - start + line.newline_length;
        UINT32 content_end = end;
        while (content_end > start && IsTrailingSpace(m_text[content_end - 1])) content_end--;
        line.trailing_length = end - content_end;

        // An empty line is not shaped: it keeps no runs and zero widths, but takes its place in
        // the height.
        if (end > start && !ShapeLine(line, end, content_end)) return false;
        m_lines.push_back(std::move(line));
        if (end >= size) break;
        // The line has been moved into the list, so its break length is read from there.
        start = end + m_lines.back().newline_length;
        if (start >= size) {
            Line last;
            last.start = start;
            m_lines.push_back(last);
            break;
        }
    }
    return true;
}

// Moves a point to where its device position is a whole pixel, when the
// transform can be undone.
void Snap(const DWRITE_MATRIX& m, FLOAT pixels_per_dip, FLOAT& x, FLOAT& y)
{
    // The combined transform is x' = a*x + c*y + dx and y' = b*x + d*y + dy. The scale applies to
    // the matrix but not to its translation, which is already in device pixels.
    FLOAT a = m.m11 * pixels_per_dip, b = m.m12 * pixels_per_dip;
    FLOAT c = m.m21 * pixels_per_dip, d = m.m22 * pixels_per_dip;
    FLOAT determinant = a * d - b * c;
    // A transform that flattens the plane has no inverse; the point then stays as it was.
    if (determinant == 0 || !std::isfinite(determinant)) return;
    // The translation takes part in the rounding and is taken off again, since the inverse below
    // undoes only the linear part. With a scale of 1.5 and no translation, x = 10.3 lies at 15.45,
    // rounds to 15 and comes back as 10.
    FLOAT dx = std::round(a * x + c * y + m.dx) - m.dx;
    FLOAT dy = std::round(b * x + d * y + m.dy) - m.dy;
    x = (d * dx - c * dy) / determinant;
    y = (a * dy - b * dx) / determinant;
}

HRESULT TextLayout::Draw(void* client, IDWriteTextRenderer* renderer, FLOAT x, FLOAT y)
{
    if (renderer == nullptr) return E_INVALIDARG;
    // With pixel snapping, each baseline origin moves to the nearest whole
    // device pixel under the renderer's transform.
    BOOL snapping_disabled = TRUE;
    HRESULT result = renderer->IsPixelSnappingDisabled(client, &snapping_disabled);
    if (FAILED(result)) return result;
    DWRITE_MATRIX matrix { 1, 0, 0, 1, 0, 0 };
    FLOAT pixels_per_dip = 1;
    if (!snapping_disabled) {
        result = renderer->GetCurrentTransform(client, &matrix);
        if (SUCCEEDED(result)) result = renderer->GetPixelsPerDip(client, &pixels_per_dip);
        if (FAILED(result)) return result;
    }
    // One face object serves all runs. From here on a failure ends the loops instead of returning,
    // so that the release at the end is reached.
    IDWriteFontFace* face = MakeFontFace(m_face);
    for (size_t i = 0; i < m_lines.size() && SUCCEEDED(result); i++) {
        const Line& line = m_lines[i];
        FLOAT left = x;
        for (const Run& shaped : line.runs) {
            if (FAILED(result)) break;
            // The run and its description borrow the layout's arrays and text, so their pointers
            // are good only while the layout lives.
            DWRITE_GLYPH_RUN run {};
            run.fontFace = face;
            run.fontEmSize = GetFontSize();
            run.glyphCount = UINT32(shaped.glyphs.size());
            run.glyphIndices = shaped.glyphs.data();
            run.glyphAdvances = shaped.advances.data();
            run.glyphOffsets = shaped.offsets.data();
            // Odd levels read right to left; MakeGlyphRunAnalysis tests that lowest bit.
            run.bidiLevel = shaped.right_to_left ? 1 : 0;
            DWRITE_GLYPH_RUN_DESCRIPTION description {};
            description.localeName = u"en-us";
            description.string = m_text.data() + shaped.start;
            description.stringLength = shaped.length;
            description.textPosition = shaped.start;
            // A right-to-left run's origin is its right end.
            FLOAT origin_x = left + (shaped.right_to_left ? shaped.advance : 0);
            FLOAT origin_y = y + m_line_height * FLOAT(i) + m_baseline;
            // Snapping alters only the origin handed to the renderer. The left edge goes on from
            // the unrounded sum, so rounding does not build up from run to run.
            if (!snapping_disabled) Snap(matrix, pixels_per_dip, origin_x, origin_y);
            if (!shaped.glyphs.empty())
                result = renderer->DrawGlyphRun(client, origin_x, origin_y,
                                                DWRITE_MEASURING_MODE_NATURAL, &run, &description,
                                                nullptr);
            left += shaped.advance;
        }
    }
    face->Release();
    return result;
}

// Coverage of a glyph run, rendered once when the analysis is made.
class GlyphRunAnalysis final : public Counted<IDWriteGlyphRunAnalysis> {
public:
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        return Answer(IsEqualIID(id, &IID_IUnknown), r_object);
    }
    // Asking for the texture type the analysis was not made for succeeds with an empty rectangle.
    HRESULT GetAlphaTextureBounds(DWRITE_TEXTURE_TYPE type, RECT* r_bounds) override
    {
        *r_bounds = type == m_type ? m_bounds : RECT {};
        return S_OK;
    }
    HRESULT CreateAlphaTexture(DWRITE_TEXTURE_TYPE type, const RECT* bounds, BYTE* r_texture,
                               UINT32 buffer_size) override;

    DWRITE_TEXTURE_TYPE m_type = DWRITE_TEXTURE_CLEARTYPE_3x1;
    // In device pixels, y down, with right and bottom exclusive. Stays all zero when nothing is
    // covered.
    RECT m_bounds {};
    std::vector<BYTE> m_coverage;  // over m_bounds, channels() bytes a pixel
    // A run of one glyph lends the face's rendering instead of a copy.
    std::shared_ptr<const RenderedGlyph> m_single;

    int Channels() const { return m_type == DWRITE_TEXTURE_CLEARTYPE_3x1 ? 3 : 1; }
    const BYTE* Coverage() const
    {
        // Exactly one of the two holds the pixels, laid out alike: rows without padding over
        // m_bounds. With empty bounds the pointer may be null and must not be read.
        return m_single != nullptr ? m_single->coverage.data() : m_coverage.data();
    }
};

// Copies the part of the coverage inside the asked rectangle and sets the rest to zero. The
// rectangle may lie partly or wholly outside m_bounds.
HRESULT GlyphRunAnalysis::CreateAlphaTexture(DWRITE_TEXTURE_TYPE type, const RECT* bounds,
                                             BYTE* r_texture, UINT32 buffer_size)
{
    if (bounds == nullptr || r_texture == nullptr || bounds->right < bounds->left
        || bounds->bottom < bounds->top)
        return E_INVALIDARG;
    int channels = type == DWRITE_TEXTURE_CLEARTYPE_3x1 ? 3 : 1;
    long width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;
    // Multiplied in 64 bits, as 32 bits could wrap for a large rectangle. A texture of 10 by 12
    // pixels with 3 channels needs 360 bytes.
    if (uint64_t(width) * uint64_t(height) * uint64_t(channels) > buffer_size)
        return E_NOT_SUFFICIENT_BUFFER;
    const size_t size = size_t(width * height * channels);
    // The whole texture asked for, as the usual caller does, is one copy.
    if (type == m_type && bounds->left == m_bounds.left && bounds->top == m_bounds.top
        && bounds->right == m_bounds.right && bounds->bottom == m_bounds.bottom) {
        // The source pointer may be null when there is no coverage, and memcpy must not be given
        // null even for zero bytes.
        if (size != 0) std::memcpy(r_texture, Coverage(), size);
        return S_OK;
    }
    std::fill(r_texture, r_texture + size, BYTE(0));
    // A request for the other type gets a zeroed texture and success, in line with the empty
    // bounds it is told.
    if (type != m_type) return S_OK;
    long own_width = m_bounds.right - m_bounds.left;
    // The columns both rectangles hold go over a row at a time.
    long first = std::max<long>(bounds->left, m_bounds.left);
    // Asked for columns 0 to 10 with coverage at 4 to 14, this leaves 4 to 10: six pixels, read
    // from the start of the coverage row and written four pixels in.
    long last = std::min<long>(bounds->right, m_bounds.right);
    if (first >= last) return S_OK;
    for (long row = 0; row < height; row++) {
        long y = bounds->top + row;
        if (y < m_bounds.top || y >= m_bounds.bottom) continue;
        const BYTE* from
            = Coverage() + size_t(((y - m_bounds.top) * own_width + (first - m_bounds.left)) * channels);
        std::copy(from, from + (last - first) * channels,
                  r_texture + (row * width + (first - bounds->left)) * channels);
    }
    return S_OK;
}

// One lock for all faces. It covers a face's cache of renderings as well as the size, transform
// and glyph slot of its FT_Face, which are shared state that a second thread would overwrite
// between setting and rendering.
std::mutex s_render_mutex;

// The most glyph renderings a face keeps.
constexpr size_t kRenderedGlyphBound = 8192;

// A rendered glyph placed at its whole-pixel origin.
struct GlyphImage {
    long left;
    long top;
    std::shared_ptr<const RenderedGlyph> glyph;
};

// The glyph rendered by FreeType for the key, with the face's transform
// already set; null when it cannot be loaded or rendered.
std::shared_ptr<const RenderedGlyph> RenderGlyph(FT_Face ft, const GlyphKey& key, int channels)
{
    // Loading applies the size and transform set on the face, so both must already match the key,
    // or a wrong picture would be cached under it.
    if (FT_Load_Glyph(ft, key.glyph, FT_LOAD_NO_HINTING) != 0) return nullptr;
    if (FT_Render_Glyph(ft->glyph, FT_Render_Mode(key.mode)) != 0) return nullptr;
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    auto rendered = std::make_shared<RenderedGlyph>();
    rendered->left = ft->glyph->bitmap_left;
    // FreeType measures the top upwards from the baseline; here y points down. A glyph reaching 12
    // pixels above the baseline gets top -12.
    rendered->top = -ft->glyph->bitmap_top;
    // An LCD bitmap counts its width in subpixels: 30 across are 10 pixels of 3 channels.
    rendered->width = long(bitmap.width) / (channels == 3 ? 3 : 1);
    rendered->height = long(bitmap.rows);
    // The pixels are copied out because the next glyph loaded reuses FreeType's slot.
    rendered->coverage.resize(size_t(rendered->width * rendered->height * channels));
    for (long row = 0; row < rendered->height; row++) {
        // Source rows lie a pitch apart, which can exceed their width, while the copy is packed
        // without padding.
        const unsigned char* source = bitmap.buffer + row * bitmap.pitch;
        for (long column = 0; column < rendered->width * channels; column++) {
            // A mono bitmap packs eight pixels a byte, the leftmost in the highest bit: column 10
            // is bit 5 of byte 1. It is widened to 0 or 255 so that both modes hold one byte a
            // channel.
            BYTE value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                ? ((source[column >> 3] >> (7 - (column & 7))) & 1 ? 255 : 0)
                : source[column];
            rendered->coverage[size_t(row * rendered->width * channels + column)] = value;
        }
    }
    return rendered;
}

}  // namespace

IDWriteTextFormat* MakeTextFormat(const FontEntry& font, IDWriteFontCollection* collection,
                                  DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style, FLOAT size)
{
    // The new object starts with one reference, which passes to the caller.
    return new TextFormat(font, collection, weight, style, size);
}

HRESULT MakeTextLayout(const WCHAR* text, UINT32 length, IDWriteTextFormat* format,
                       FLOAT max_width, FLOAT max_height, IDWriteTextLayout** r_layout)
{
    // Null for a null format or one of another implementation. A layout passes as well, since it
    // derives from TextFormat, and lends its font and size.
    auto ours = dynamic_cast<TextFormat*>(format);
    if (ours == nullptr || (text == nullptr && length > 0) || r_layout == nullptr)
        return E_INVALIDARG;
    std::u16string copy = length > 0 ? std::u16string(text, length) : std::u16string();
    auto layout = new TextLayout(*ours, std::move(copy), max_width, max_height);
    if (!layout->Lay()) {
        // Dropping the only reference destroys the layout. The caller's pointer is not written on
        // failure.
        layout->Release();
        return DWRITE_E_FILEFORMAT;
    }
    *r_layout = layout;
    return S_OK;
}

// Places each glyph in device space, takes its picture from the face's cache or renders it, then
// merges the pictures into one coverage over their common bounds.
HRESULT MakeGlyphRunAnalysis(const DWRITE_GLYPH_RUN* run, FLOAT pixels_per_dip,
                             const DWRITE_MATRIX* transform, DWRITE_RENDERING_MODE mode, FLOAT x,
                             FLOAT y, IDWriteGlyphRunAnalysis** r_analysis)
{
    if (run == nullptr || r_analysis == nullptr) return E_INVALIDARG;
    std::shared_ptr<FaceData> face = FaceDataOf(run->fontFace);
    if (face == nullptr) return E_INVALIDARG;
    DWRITE_MATRIX m = transform != nullptr ? *transform : DWRITE_MATRIX { 1, 0, 0, 1, 0, 0 };
    if (!std::isfinite(pixels_per_dip) || pixels_per_dip <= 0) return E_INVALIDARG;

    auto analysis = new GlyphRunAnalysis();
    analysis->m_type = mode == DWRITE_RENDERING_MODE_ALIASED ? DWRITE_TEXTURE_ALIASED_1x1
                                                             : DWRITE_TEXTURE_CLEARTYPE_3x1;
    // A synthetic face's glyphs cover nothing.
    if (face->synthetic) {
        *r_analysis = analysis;
        return S_OK;
    }
    int channels = analysis->Channels();
    std::vector<GlyphImage> images;
    {
        // Held only while the face and its cache are in use. The merging below needs no lock, as
        // the renderings are constant and kept alive by their shared pointers.
        std::lock_guard<std::mutex> lock(s_render_mutex);
        FT_Face ft = face->ft_face;
        const long size = std::lround(run->fontEmSize * 64);
        // The size is set at the first glyph the cache lacks, so a run found wholly in the cache
        // leaves the FT_Face untouched. The flag also tells whether the transform needs resetting.
        bool size_set = false;
        // The glyph's outline is y-up; device space is y-down.
        FLOAT a = m.m11 * pixels_per_dip, b = m.m12 * pixels_per_dip;
        FLOAT c = m.m21 * pixels_per_dip, d = m.m22 * pixels_per_dip;
        // Turning y over on both the outline and the device side negates the two mixed terms and
        // leaves the diagonal as it is. The factor 65536 is 1.0 in 16.16.
        FT_Matrix matrix { FT_Fixed(std::lround(a * 65536)), FT_Fixed(std::lround(-c * 65536)),
                           FT_Fixed(std::lround(-b * 65536)), FT_Fixed(std::lround(d * 65536)) };
        bool right_to_left = run->bidiLevel & 1;
        FLOAT pen = 0;
        FT_Render_Mode render_mode = channels == 3 ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_MONO;
        for (UINT32 i = 0; i < run->glyphCount; i++) {
            FLOAT advance = run->glyphAdvances != nullptr ? run->glyphAdvances[i] : 0;
            // A right-to-left run steps back before placing the glyph and a left-to-right one
            // steps on after, so the pen is at the glyph's left edge either way. Advances 5 and 7
            // put the pen at -5 and -12, or at 0 and 5.
            if (right_to_left) pen -= advance;
            FLOAT gx = x + pen, gy = y;
            if (run->glyphOffsets != nullptr) {
                gx += (right_to_left ? -1 : 1) * run->glyphOffsets[i].advanceOffset;
                gy -= run->glyphOffsets[i].ascenderOffset;
            }
            if (!right_to_left) pen += advance;
            // The glyph origin in device pixels, split into whole pixels and
            // the fraction FreeType renders at.
            FLOAT px = gx * pixels_per_dip, py = gy * pixels_per_dip;
            FLOAT dx = m.m11 * px + m.m21 * py + m.dx, dy = m.m12 * px + m.m22 * py + m.dy;
            // Infinity and NaN cannot be converted to whole pixels; such a glyph is left out,
            // though the pen has already moved.
            if (!std::isfinite(dx) || !std::isfinite(dy)) continue;
            // Rounding down keeps the fraction from being negative: -0.25 splits into -1 and 0.75,
            // not 0 and -0.25. At dx = 10.25 the whole part is 10 and the delta 16; a y fraction
            // of 0.75 becomes -48, as FreeType's y points up.
            long whole_x = long(std::floor(dx)), whole_y = long(std::floor(dy));
            FT_Vector delta { FT_Pos(std::lround((dx - FLOAT(whole_x)) * 64)),
                              FT_Pos(-std::lround((dy - FLOAT(whole_y)) * 64)) };
            // Holds whatever changes the picture but not the whole pixels, so the same glyph
            // elsewhere on the screen at the same fraction is found again.
            const GlyphKey key { run->glyphIndices[i], size, matrix.xx, matrix.xy, matrix.yx,
                                 matrix.yy, delta.x, delta.y, int(render_mode) };
            std::shared_ptr<const RenderedGlyph> glyph;
            auto cached = face->rendered.find(key);
            if (cached != face->rendered.end()) {
                glyph = cached->second;
            } else {
                if (!size_set) {
                    // At 72 dots an inch a point is a pixel, so the size counts 64ths of a pixel.
                    // A width of 0 means the same as the height.
                    if (FT_Set_Char_Size(ft, 0, FT_F26Dot6(size), 72, 72) != 0) {
                        analysis->Release();
                        return E_FAIL;
                    }
                    size_set = true;
                }
                // Set for every rendering, because the delta differs from glyph to glyph.
                FT_Set_Transform(ft, &matrix, &delta);
                glyph = RenderGlyph(ft, key, channels);
                // A failed glyph leaves a gap of its advance, and is not cached, so the next run
                // tries it again.
                if (glyph == nullptr) continue;
                // Emptying the cache cannot take away a picture already collected for this run,
                // since images shares ownership.
                if (face->rendered.size() >= kRenderedGlyphBound) face->rendered.clear();
                face->rendered.emplace(key, glyph);
            }
            // A blank glyph such as a space is cached but adds no image, so it does not widen the
            // bounds.
            if (glyph->width > 0 && glyph->height > 0)
                images.push_back(GlyphImage { whole_x + glyph->left, whole_y + glyph->top, glyph });
        }
        // The face is shared, and a transform left on it would apply to the next glyph loaded by
        // anyone else.
        if (size_set) FT_Set_Transform(ft, nullptr, nullptr);
    }

    // Starts inside out, so the first image replaces all four sides. With no images it would stay
    // so, hence the reset to an empty rectangle below.
    RECT bounds { INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN };
    for (const GlyphImage& image : images) {
        bounds.left = std::min<LONG>(bounds.left, LONG(image.left));
        bounds.top = std::min<LONG>(bounds.top, LONG(image.top));
        bounds.right = std::max<LONG>(bounds.right, LONG(image.left + image.glyph->width));
        bounds.bottom = std::max<LONG>(bounds.bottom, LONG(image.top + image.glyph->height));
    }
    if (images.empty()) bounds = RECT {};
    analysis->m_bounds = bounds;
    long width = bounds.right - bounds.left;
    // One glyph (the usual run of the drawing layer) is its coverage as is.
    if (images.size() == 1) {
        // The bounds are then exactly this glyph's rectangle, so its rows already have the layout
        // that Coverage promises.
        analysis->m_single = images.front().glyph;
        *r_analysis = analysis;
        return S_OK;
    }
    analysis->m_coverage.assign(size_t(width * (bounds.bottom - bounds.top) * channels), 0);
    for (const GlyphImage& image : images) {
        const RenderedGlyph& glyph = *image.glyph;
        const long row_bytes = glyph.width * channels;
        for (long row = 0; row < glyph.height; row++) {
            // The bounds enclose every image, so the offsets are not negative and the row fits.
            // Images at columns 0 to 8 and 6 to 14 share a buffer 14 wide, and the second starts 6
            // pixels in.
            BYTE* into = &analysis->m_coverage[size_t(
                ((image.top + row - bounds.top) * width + (image.left - bounds.left)) * channels)];
            const BYTE* from = &glyph.coverage[size_t(row * row_bytes)];
            // Where glyphs overlap, their coverage adds up and stops at full: 200 and 100 give 255
            // instead of wrapping round to 44.
            for (long column = 0; column < row_bytes; column++)
                into[column] = BYTE(std::min(255, into[column] + from[column]));
        }
    }
    *r_analysis = analysis;
    return S_OK;
}

}  // namespace qvdwrite
