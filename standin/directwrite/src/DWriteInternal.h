// What the text stand-in's units share: reference counting, text conversion
// and the faces read with FreeType and HarfBuzz.
#pragma once

#include "dwrite.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace qvdwrite {

// The atomic count and the release every object here shares.
template <typename Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;
    // The object and a new reference when the id is one of its interfaces.
    HRESULT Answer(bool matches, void** r_object)
    {
        if (r_object == nullptr) return E_POINTER;
        if (!matches) {
            *r_object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *r_object = static_cast<Interface*>(this);
        return S_OK;
    }

private:
    std::atomic<ULONG> m_references { 1 };
};

std::string Utf8FromUtf16(const WCHAR* text, size_t length);
std::string Utf8FromUtf16(const WCHAR* text);
std::u16string Utf16FromUtf8(const std::string& text);
// Compares two family names without regard to ASCII case.
bool FamilyNamesMatch(const std::string& left, const std::string& right);

// A glyph as FreeType rendered it: its place from the whole-pixel origin
// and its coverage, one byte a channel.
struct RenderedGlyph {
    long left = 0;
    long top = 0;
    long width = 0;  // pixels
    long height = 0;
    std::vector<BYTE> coverage;
};

// What a rendering of a glyph depends on: the glyph, the size in 64ths, the
// transform in 16.16, the origin's fraction of a pixel in 64ths and the mode.
struct GlyphKey {
    uint32_t glyph = 0;
    long size = 0;
    long xx = 0, xy = 0, yx = 0, yy = 0;
    long delta_x = 0, delta_y = 0;
    int mode = 0;
    bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
    size_t operator()(const GlyphKey& key) const
    {
        size_t hash = key.glyph;
        for (long part : { key.size, key.xx, key.xy, key.yx, key.yy, key.delta_x, key.delta_y,
                           long(key.mode) })
            hash = hash * 1000003u ^ size_t(part);
        return hash;
    }
};

// One face of one font file, opened once and shared.
struct FaceData {
    std::string path;
    uint32_t index = 0;
    FT_Face ft_face = nullptr;
    hb_font_t* hb_font = nullptr;
    uint32_t units_per_em = 0;
    int32_t ascender = 0;   // design units, positive up
    int32_t descender = 0;  // design units, positive down
    int32_t line_gap = 0;
    // A synthetic face has no file: its advances come from these, in design
    // units (a code point the table lacks takes the default, a mark 0).
    bool synthetic = false;
    uint32_t synthetic_advance = 0;
    std::vector<std::pair<uint32_t, uint32_t>> synthetic_advances;
    // The glyphs rendered so far, so that text drawn again (a line redrawn
    // at each keystroke) is not rendered again; guarded by the renderer's
    // lock and emptied when it grows past its bound.
    std::unordered_map<GlyphKey, std::shared_ptr<const RenderedGlyph>, GlyphKeyHash> rendered;
    ~FaceData();
};
// The advance of a code point in a synthetic face, in design units.
uint32_t SyntheticAdvance(const FaceData& face, uint32_t codepoint);
// The face, opened on first use and kept; null when FreeType cannot read it.
// Its file is looked at again only on the first open after
// CheckFaceFilesAgain, and read again when it has changed.
std::shared_ptr<FaceData> OpenFace(const std::string& path, uint32_t index);
// Makes the next open of each face compare its file with the one it was read
// from: called when a collection is built from font files.
void CheckFaceFilesAgain();
// How many faces the file holds; 0 when it is not a font file.
uint32_t CountFaces(const std::string& path);
FT_Library FreeTypeLibrary();

// A font of a collection: where it lives and what it is.
struct FontEntry {
    std::string family;
    std::string path;
    uint32_t index = 0;
    DWRITE_FONT_WEIGHT weight = DWRITE_FONT_WEIGHT_NORMAL;
    DWRITE_FONT_STYLE style = DWRITE_FONT_STYLE_NORMAL;
    DWRITE_FONT_STRETCH stretch = DWRITE_FONT_STRETCH_NORMAL;
    // Set for a synthetic face, which has no path.
    std::shared_ptr<FaceData> synthetic;
};
// Whether a test has added synthetic faces.
bool HasSyntheticFaces();
// The synthetic face of a family name, or null.
std::shared_ptr<FaceData> FindSyntheticFace(const std::string& family);

// The faces of a font file as collection entries (family from FreeType,
// weight and width from its OS/2 table); false when it is not a font file.
bool ReadFontFile(const std::string& path, std::vector<FontEntry>& x_entries);
// The installed fonts as fontconfig lists them.
std::vector<FontEntry> ListSystemFonts();
// fontconfig's substitute for a family name, weight and style.
bool MatchSystemFont(const std::string& family, DWRITE_FONT_WEIGHT weight,
                     DWRITE_FONT_STYLE style, FontEntry& r_entry);

// The font of a family closest to the weight, style and normal width.
const FontEntry* ChooseFont(const std::vector<FontEntry>& fonts, DWRITE_FONT_WEIGHT weight,
                            DWRITE_FONT_STYLE style);

IDWriteFontFace* MakeFontFace(std::shared_ptr<FaceData> face);
IDWriteFontFile* MakeFontFile(std::string path);
std::shared_ptr<FaceData> FaceDataOf(IDWriteFontFace* face);
// The path of a font file reference made by the factory, or null.
const std::string* FontFilePath(IDWriteFontFile* file);

IDWriteFontCollection* MakeCollection(std::vector<FontEntry> fonts);
// A family name as asked for, a weight and a style.
using FontChoiceKey = std::tuple<std::u16string, DWRITE_FONT_WEIGHT, DWRITE_FONT_STYLE>;
// The font a collection of ours gave a format for the key before; false when
// it has none remembered or the collection is another's.
bool RecallFontChoice(
    IDWriteFontCollection* collection, const FontChoiceKey& key, FontEntry& r_entry);
// Has a collection of ours remember the font chosen for the key.
void RememberFontChoice(
    IDWriteFontCollection* collection, FontChoiceKey key, const FontEntry& entry);
IDWriteTextFormat* MakeTextFormat(const FontEntry& font, IDWriteFontCollection* collection,
                                  DWRITE_FONT_WEIGHT weight, DWRITE_FONT_STYLE style, FLOAT size);
HRESULT MakeTextLayout(const WCHAR* text, UINT32 length, IDWriteTextFormat* format,
                       FLOAT max_width, FLOAT max_height, IDWriteTextLayout** r_layout);
HRESULT MakeGlyphRunAnalysis(const DWRITE_GLYPH_RUN* run, FLOAT pixels_per_dip,
                             const DWRITE_MATRIX* transform, DWRITE_RENDERING_MODE mode,
                             FLOAT x, FLOAT y, IDWriteGlyphRunAnalysis** r_analysis);

}  // namespace qvdwrite
