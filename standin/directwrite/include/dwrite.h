/* The text service as far as the graphics layer calls it: the shared
 * factory, font files and collections (the system's and custom ones built
 * through a collection loader of the caller's), font families and their
 * localized names, text formats, text layouts with their metrics, Draw
 * handing glyph runs to a renderer of the caller's, and glyph-run analysis
 * giving a run's coverage as an alpha texture.
 *
 * What this stand-in does on Linux:
 * - The system collection is the fonts fontconfig lists; a font's family is
 *   its first family name there. A text format whose family is not in its
 *   collection takes fontconfig's substitute for the name, weight and style.
 * - A custom collection holds the faces of the font files its enumerator
 *   hands over, read with FreeType; a file FreeType cannot open fails the
 *   build.
 * - Layout shapes each line with HarfBuzz in the font's design units scaled
 *   to the em size (no hinting, no font fallback for missing glyphs). Lines
 *   break only at hard line breaks (CR, LF, CR LF, U+2028, U+2029); the
 *   maximum width does not wrap. The paragraph reads left to right; ICU's
 *   bidirectional algorithm splits each line into runs of one direction,
 *   drawn in visual order, one glyph run each; a right-to-left run hands its
 *   glyphs over in reading order, starting at its right end, as the platform
 *   does.
 * - Glyph-run analysis renders with FreeType, without hinting: the aliased
 *   1x1 texture is bi-level (the aliased rendering mode), the ClearType 3x1
 *   texture has one coverage byte per colour channel (every other mode).
 * - Interface ids are our own values; the objects answer QueryInterface for
 *   the interfaces declared here. */
#pragma once

#include "unknwn.h"
#include "wingdi.h"

typedef float FLOAT;
typedef uint16_t UINT16;
typedef uint32_t UINT32;
typedef int32_t INT32;

enum DWRITE_FACTORY_TYPE { DWRITE_FACTORY_TYPE_SHARED = 0, DWRITE_FACTORY_TYPE_ISOLATED = 1 };

enum DWRITE_FONT_WEIGHT {
    DWRITE_FONT_WEIGHT_THIN = 100,
    DWRITE_FONT_WEIGHT_LIGHT = 300,
    DWRITE_FONT_WEIGHT_NORMAL = 400,
    DWRITE_FONT_WEIGHT_MEDIUM = 500,
    DWRITE_FONT_WEIGHT_BOLD = 700,
    DWRITE_FONT_WEIGHT_BLACK = 900,
};
enum DWRITE_FONT_STYLE {
    DWRITE_FONT_STYLE_NORMAL = 0,
    DWRITE_FONT_STYLE_OBLIQUE = 1,
    DWRITE_FONT_STYLE_ITALIC = 2,
};
enum DWRITE_FONT_STRETCH { DWRITE_FONT_STRETCH_UNDEFINED = 0, DWRITE_FONT_STRETCH_NORMAL = 5 };
enum DWRITE_MEASURING_MODE {
    DWRITE_MEASURING_MODE_NATURAL = 0,
    DWRITE_MEASURING_MODE_GDI_CLASSIC = 1,
    DWRITE_MEASURING_MODE_GDI_NATURAL = 2,
};
enum DWRITE_RENDERING_MODE {
    DWRITE_RENDERING_MODE_DEFAULT = 0,
    DWRITE_RENDERING_MODE_ALIASED = 1,
    DWRITE_RENDERING_MODE_NATURAL = 4,
    DWRITE_RENDERING_MODE_NATURAL_SYMMETRIC = 5,
};
enum DWRITE_TEXTURE_TYPE { DWRITE_TEXTURE_ALIASED_1x1 = 0, DWRITE_TEXTURE_CLEARTYPE_3x1 = 1 };

struct DWRITE_MATRIX {
    FLOAT m11;
    FLOAT m12;
    FLOAT m21;
    FLOAT m22;
    FLOAT dx;
    FLOAT dy;
};

struct DWRITE_TEXT_METRICS {
    FLOAT left;
    FLOAT top;
    FLOAT width;
    FLOAT widthIncludingTrailingWhitespace;
    FLOAT height;
    FLOAT layoutWidth;
    FLOAT layoutHeight;
    UINT32 maxBidiReorderingDepth;
    UINT32 lineCount;
};

struct DWRITE_LINE_METRICS {
    UINT32 length;
    UINT32 trailingWhitespaceLength;
    UINT32 newlineLength;
    FLOAT height;
    FLOAT baseline;
    BOOL isTrimmed;
};

struct DWRITE_GLYPH_OFFSET {
    FLOAT advanceOffset;
    FLOAT ascenderOffset;
};

struct IDWriteFontFace;
struct DWRITE_GLYPH_RUN {
    IDWriteFontFace* fontFace;
    FLOAT fontEmSize;
    UINT32 glyphCount;
    const UINT16* glyphIndices;
    const FLOAT* glyphAdvances;
    const DWRITE_GLYPH_OFFSET* glyphOffsets;
    BOOL isSideways;
    UINT32 bidiLevel;
};

struct DWRITE_GLYPH_RUN_DESCRIPTION {
    const WCHAR* localeName;
    const WCHAR* string;
    UINT32 stringLength;
    const UINT16* clusterMap;
    UINT32 textPosition;
};

struct DWRITE_UNDERLINE {
    FLOAT width;
    FLOAT thickness;
    FLOAT offset;
    FLOAT runHeight;
};
struct DWRITE_STRIKETHROUGH {
    FLOAT width;
    FLOAT thickness;
    FLOAT offset;
};

inline constexpr IID IID_IDWriteFactory = { 0x51C0F3A1, 0x6D2B, 0x4E17,
    { 0x9A, 0x10, 0x51, 0x4B, 0x77, 0x02, 0x11, 0x01 } };
inline constexpr IID IID_IDWriteFontCollectionLoader = { 0x51C0F3A1, 0x6D2B, 0x4E17,
    { 0x9A, 0x10, 0x51, 0x4B, 0x77, 0x02, 0x11, 0x02 } };
inline constexpr IID IID_IDWriteFontFileEnumerator = { 0x51C0F3A1, 0x6D2B, 0x4E17,
    { 0x9A, 0x10, 0x51, 0x4B, 0x77, 0x02, 0x11, 0x03 } };
inline constexpr IID IID_IDWritePixelSnapping = { 0x51C0F3A1, 0x6D2B, 0x4E17,
    { 0x9A, 0x10, 0x51, 0x4B, 0x77, 0x02, 0x11, 0x04 } };
inline constexpr IID IID_IDWriteTextRenderer = { 0x51C0F3A1, 0x6D2B, 0x4E17,
    { 0x9A, 0x10, 0x51, 0x4B, 0x77, 0x02, 0x11, 0x05 } };

struct IDWriteFactory;

/* A font file named by its path. */
struct IDWriteFontFile : IUnknown {
protected:
    ~IDWriteFontFile() = default;
};

/* A face of a font file at a size-independent scale. */
struct IDWriteFontFace : IUnknown {
    virtual UINT32 GetIndex() = 0;
    virtual UINT16 GetGlyphCount() = 0;

protected:
    ~IDWriteFontFace() = default;
};

struct IDWriteLocalizedStrings : IUnknown {
    virtual UINT32 GetCount() = 0;
    virtual HRESULT FindLocaleName(const WCHAR* locale_name, UINT32* r_index, BOOL* r_exists) = 0;
    virtual HRESULT GetStringLength(UINT32 index, UINT32* r_length) = 0;
    virtual HRESULT GetString(UINT32 index, WCHAR* buffer, UINT32 size) = 0;

protected:
    ~IDWriteLocalizedStrings() = default;
};

struct IDWriteFontFamily;
struct IDWriteFont : IUnknown {
    virtual HRESULT GetFontFamily(IDWriteFontFamily** r_family) = 0;
    virtual DWRITE_FONT_WEIGHT GetWeight() = 0;
    virtual DWRITE_FONT_STYLE GetStyle() = 0;
    virtual HRESULT CreateFontFace(IDWriteFontFace** r_face) = 0;

protected:
    ~IDWriteFont() = default;
};

struct IDWriteFontFamily : IUnknown {
    virtual UINT32 GetFontCount() = 0;
    virtual HRESULT GetFont(UINT32 index, IDWriteFont** r_font) = 0;
    virtual HRESULT GetFamilyNames(IDWriteLocalizedStrings** r_names) = 0;

protected:
    ~IDWriteFontFamily() = default;
};

struct IDWriteFontCollection : IUnknown {
    virtual UINT32 GetFontFamilyCount() = 0;
    virtual HRESULT GetFontFamily(UINT32 index, IDWriteFontFamily** r_family) = 0;
    /* Family names compare without regard to case. */
    virtual HRESULT FindFamilyName(const WCHAR* family_name, UINT32* r_index, BOOL* r_exists) = 0;
    /* DWRITE_E_NOFONT when no font of the collection has the face's file. */
    virtual HRESULT GetFontFromFontFace(IDWriteFontFace* face, IDWriteFont** r_font) = 0;

protected:
    ~IDWriteFontCollection() = default;
};

struct IDWriteFontFileEnumerator : IUnknown {
    virtual HRESULT MoveNext(BOOL* r_has_current) = 0;
    virtual HRESULT GetCurrentFontFile(IDWriteFontFile** r_file) = 0;

protected:
    ~IDWriteFontFileEnumerator() = default;
};

struct IDWriteFontCollectionLoader : IUnknown {
    virtual HRESULT CreateEnumeratorFromKey(IDWriteFactory* factory, const void* key,
                                            UINT32 key_size,
                                            IDWriteFontFileEnumerator** r_enumerator) = 0;

protected:
    ~IDWriteFontCollectionLoader() = default;
};

struct IDWriteTextFormat : IUnknown {
    virtual FLOAT GetFontSize() = 0;
    virtual DWRITE_FONT_WEIGHT GetFontWeight() = 0;
    virtual DWRITE_FONT_STYLE GetFontStyle() = 0;
    /* The collection the family was found in: the one given, the system's,
     * or (for a substitute) the system's too. */
    virtual HRESULT GetFontCollection(IDWriteFontCollection** r_collection) = 0;

protected:
    ~IDWriteTextFormat() = default;
};

struct IDWritePixelSnapping : IUnknown {
    virtual HRESULT IsPixelSnappingDisabled(void* client_context, BOOL* r_disabled) = 0;
    virtual HRESULT GetCurrentTransform(void* client_context, DWRITE_MATRIX* r_transform) = 0;
    virtual HRESULT GetPixelsPerDip(void* client_context, FLOAT* r_pixels_per_dip) = 0;

protected:
    ~IDWritePixelSnapping() = default;
};

struct IDWriteInlineObject;
struct IDWriteTextRenderer : IDWritePixelSnapping {
    virtual HRESULT DrawGlyphRun(void* client_context, FLOAT baseline_origin_x,
                                 FLOAT baseline_origin_y, DWRITE_MEASURING_MODE measuring_mode,
                                 const DWRITE_GLYPH_RUN* glyph_run,
                                 const DWRITE_GLYPH_RUN_DESCRIPTION* description,
                                 IUnknown* client_effect) = 0;
    virtual HRESULT DrawUnderline(void* client_context, FLOAT baseline_origin_x,
                                  FLOAT baseline_origin_y, const DWRITE_UNDERLINE* underline,
                                  IUnknown* client_effect) = 0;
    virtual HRESULT DrawStrikethrough(void* client_context, FLOAT baseline_origin_x,
                                      FLOAT baseline_origin_y,
                                      const DWRITE_STRIKETHROUGH* strikethrough,
                                      IUnknown* client_effect) = 0;
    virtual HRESULT DrawInlineObject(void* client_context, FLOAT origin_x, FLOAT origin_y,
                                     IDWriteInlineObject* inline_object, BOOL is_sideways,
                                     BOOL is_right_to_left, IUnknown* client_effect) = 0;

protected:
    ~IDWriteTextRenderer() = default;
};

struct IDWriteTextLayout : IDWriteTextFormat {
    virtual HRESULT GetMetrics(DWRITE_TEXT_METRICS* r_metrics) = 0;
    /* E_NOT_SUFFICIENT_BUFFER, with the line count, when there are more lines
     * than the array holds. */
    virtual HRESULT GetLineMetrics(DWRITE_LINE_METRICS* r_metrics, UINT32 max_line_count,
                                   UINT32* r_actual_line_count) = 0;
    /* Hands each line's glyph run to the renderer, the baseline origin of the
     * first line at origin plus its baseline. */
    virtual HRESULT Draw(void* client_context, IDWriteTextRenderer* renderer, FLOAT origin_x,
                         FLOAT origin_y) = 0;

protected:
    ~IDWriteTextLayout() = default;
};

struct IDWriteGlyphRunAnalysis : IUnknown {
    /* The pixel bounds of the run's coverage in that texture; empty when the
     * analysis' rendering mode has no texture of that type. */
    virtual HRESULT GetAlphaTextureBounds(DWRITE_TEXTURE_TYPE type, RECT* r_bounds) = 0;
    /* Coverage over the bounds, row by row: one byte a pixel (1x1) or three,
     * red, green and blue (3x1). E_NOT_SUFFICIENT_BUFFER when the buffer is
     * smaller. */
    virtual HRESULT CreateAlphaTexture(DWRITE_TEXTURE_TYPE type, const RECT* bounds,
                                       BYTE* r_texture, UINT32 buffer_size) = 0;

protected:
    ~IDWriteGlyphRunAnalysis() = default;
};

struct IDWriteFactory : IUnknown {
    virtual HRESULT GetSystemFontCollection(IDWriteFontCollection** r_collection,
                                            BOOL check_for_updates) = 0;
    virtual HRESULT CreateCustomFontCollection(IDWriteFontCollectionLoader* loader,
                                               const void* key, UINT32 key_size,
                                               IDWriteFontCollection** r_collection) = 0;
    virtual HRESULT RegisterFontCollectionLoader(IDWriteFontCollectionLoader* loader) = 0;
    virtual HRESULT UnregisterFontCollectionLoader(IDWriteFontCollectionLoader* loader) = 0;
    virtual HRESULT CreateFontFileReference(const WCHAR* path, const FILETIME* last_write_time,
                                            IDWriteFontFile** r_file) = 0;
    virtual HRESULT CreateTextFormat(const WCHAR* family_name, IDWriteFontCollection* collection,
                                     DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style,
                                     DWRITE_FONT_STRETCH stretch, FLOAT size,
                                     const WCHAR* locale_name, IDWriteTextFormat** r_format) = 0;
    virtual HRESULT CreateTextLayout(const WCHAR* string, UINT32 length, IDWriteTextFormat* format,
                                     FLOAT max_width, FLOAT max_height,
                                     IDWriteTextLayout** r_layout) = 0;
    virtual HRESULT CreateGlyphRunAnalysis(const DWRITE_GLYPH_RUN* glyph_run,
                                           FLOAT pixels_per_dip, const DWRITE_MATRIX* transform,
                                           DWRITE_RENDERING_MODE rendering_mode,
                                           DWRITE_MEASURING_MODE measuring_mode,
                                           FLOAT baseline_origin_x, FLOAT baseline_origin_y,
                                           IDWriteGlyphRunAnalysis** r_analysis) = 0;

protected:
    ~IDWriteFactory() = default;
};

#define DWRITE_E_FILENOTFOUND ((HRESULT)0x88985003)
#define DWRITE_E_FILEFORMAT ((HRESULT)0x88985000)
#define DWRITE_E_NOFONT ((HRESULT)0x88985002)
#define DWRITE_E_ALREADYREGISTERED ((HRESULT)0x88985006)

/* A new factory; shared and isolated ones behave alike here. */
HRESULT WINAPI DWriteCreateFactory(DWRITE_FACTORY_TYPE type, REFIID interface_id,
                                   IUnknown** r_factory);
