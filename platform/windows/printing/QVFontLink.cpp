// Font linking for printed text over fontconfig (which face has a
// character), HarfBuzz (shaping at 256 units to the em, scaled to the text's
// size at the end) and ICU's bidirectional algorithm (levels and visual
// order). The faces and the font handles made for fallback faces live for
// one print job: QVFontLinkFinalize frees them.

#include "QVFontLink.h"

#include "QVPrintFontMatch.h"

#include "windows.h"
#include "wingdi.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr int kUnitsPerEm = 256;

// One face at 256 units to the em, shared by every size of it. A fallback
// face owns the font handle that names it to the printer; a text's own face
// is named by the text's font, whose handle it does not keep (the engine
// may flush its fonts while the job runs).
struct LinkFace {
    std::string family;
    int32_t weight = 0;
    bool italic = false;
    hb_font_t* font = nullptr;
    HFONT handle = nullptr;
    const QVFontLinkEntry* link = nullptr;
};

std::vector<QVFontLinkEntry> s_table;
std::vector<std::unique_ptr<LinkFace>> s_faces;

std::string AsciiOfFace(const WCHAR* face)
{
    std::string text;
    for (const WCHAR* at = face; at < face + LF_FACESIZE && *at != 0; at++)
        text += *at < 0x80 ? char(*at) : '?';
    return text;
}

const QVFontLinkEntry* LinkOf(const std::string& family)
{
    for (const QVFontLinkEntry& entry : s_table)
        if (strcasecmp(entry.face.c_str(), family.c_str()) == 0) return &entry;
    return nullptr;
}

hb_font_t* OpenFont(const std::string& family, int32_t weight, bool italic)
{
    QVPrintFontFile file;
    if (!QVPrintFontMatch(family, weight, italic, file)) return nullptr;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.path.c_str());
    if (blob == nullptr) return nullptr;
    hb_face_t* face = hb_face_create(blob, unsigned(file.index));
    hb_blob_destroy(blob);
    hb_font_t* font = hb_font_create(face);
    hb_face_destroy(face);
    hb_font_set_scale(font, kUnitsPerEm, kUnitsPerEm);
    return font;
}

// The face of a family in the style of a font description; a fallback
// face gets a handle made from the description with the face name
// replaced, cut to the face field.
LinkFace* FaceOf(const LOGFONTW& logical, const std::string& family, bool fallback)
{
    const int32_t weight = logical.lfWeight;
    const bool italic = logical.lfItalic != 0;
    for (const auto& face : s_faces)
        if (face->weight == weight && face->italic == italic
            && (face->handle != nullptr) == fallback
            && strcasecmp(face->family.c_str(), family.c_str()) == 0)
            return face.get();
    auto face = std::make_unique<LinkFace>();
    face->family = family;
    face->weight = weight;
    face->italic = italic;
    face->font = OpenFont(family, weight, italic);
    if (face->font == nullptr) return nullptr;
    if (fallback) {
        LOGFONTW named = logical;
        std::memset(named.lfFaceName, 0, sizeof named.lfFaceName);
        for (size_t index = 0; index < family.size() && index + 1 < LF_FACESIZE; index++)
            named.lfFaceName[index] = WCHAR(uint8_t(family[index]));
        face->handle = CreateFontIndirectW(&named);
        if (face->handle == nullptr) {
            hb_font_destroy(face->font);
            return nullptr;
        }
    }
    face->link = LinkOf(family);
    s_faces.push_back(std::move(face));
    return s_faces.back().get();
}

bool HasGlyph(const LinkFace* face, uint32_t code)
{
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(face->font, code, &glyph) && glyph != 0;
}

// The family the system's font matching gives for a character in the
// style of the text's face; empty when no face has it.
std::string SystemFallbackFamily(const std::string& family, uint32_t code)
{
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* characters = FcCharSetCreate();
    FcCharSetAddChar(characters, code);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddCharSet(pattern, FC_CHARSET, characters);
    FcCharSetDestroy(characters);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string answer;
    FcCharSet* covered = nullptr;
    FcChar8* name = nullptr;
    if (match != nullptr && FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch
        && FcCharSetHasChar(covered, code)
        && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        answer = reinterpret_cast<const char*>(name);
    if (match != nullptr) FcPatternDestroy(match);
    return answer;
}

uint32_t CodeAt(const uint16_t* characters, uint32_t count, uint32_t index)
{
    UChar32 code = 0;
    U16_GET(characters, 0, index, count, code);
    return uint32_t(code);
}

// Whether a character continues the cluster before it: marks, joiners and
// the second half of a surrogate pair.
bool ContinuesCluster(const uint16_t* characters, uint32_t count, uint32_t index)
{
    if (U16_IS_TRAIL(characters[index]) && index > 0 && U16_IS_LEAD(characters[index - 1]))
        return true;
    const uint32_t code = CodeAt(characters, count, index);
    const int8_t type = int8_t(u_charType(UChar32(code)));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK
        || type == U_COMBINING_SPACING_MARK || code == 0x200D || (code >= 0xFE00 && code <= 0xFE0F);
}

// The face of one cluster: the piece's face, its linked faces, then the
// system's choice; the text's face when none has the character.
LinkFace* ClusterFace(LinkFace* base, const LOGFONTW& logical, uint32_t code)
{
    if (HasGlyph(base, code)) return base;
    if (base->link != nullptr) {
        for (const std::string& name : base->link->fallbacks) {
            LinkFace* fallback = FaceOf(logical, name, true);
            if (fallback != nullptr && HasGlyph(fallback, code)) return fallback;
        }
    }
    const std::string family = SystemFallbackFamily(base->family, code);
    if (!family.empty()) {
        LinkFace* fallback = FaceOf(logical, family, true);
        if (fallback != nullptr && HasGlyph(fallback, code)) return fallback;
    }
    return base;
}

struct Layout {
    const uint16_t* characters;
    void* font;
    uint16_t size;
    QVFontLinkCallback callback;
    void* context;
    double x = 0;
    hb_buffer_t* buffer = nullptr;
};

// Shapes characters [start, end) of one direction in one face and hands
// the run to the callback; the running x moves past its glyphs.
bool ShapeRun(Layout& layout, uint32_t start, uint32_t end, bool right_to_left, LinkFace* face)
{
    hb_buffer_t* buffer = layout.buffer;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf16(buffer, layout.characters + start, int(end - start), 0, int(end - start));
    hb_buffer_set_direction(buffer, right_to_left ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face->font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* places = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<QVFontLinkGlyphPosition> positions(count);
    const double scale = double(layout.size) / kUnitsPerEm;
    for (unsigned index = 0; index < count; index++) {
        positions[index].glyph = infos[index].codepoint;
        positions[index].x = (places[index].x_offset + layout.x) * scale;
        positions[index].y = double(int32_t(layout.size) * -places[index].y_offset) / kUnitsPerEm;
        layout.x += places[index].x_advance;
    }
    // Each character maps to the first glyph, in visual order, of its
    // cluster: glyphs come left to right, so in a right-to-left run a
    // cluster's first glyph is the one after the next cluster's glyphs.
    const uint32_t length = end - start;
    std::vector<uint16_t> clusters(length, 0);
    std::vector<int32_t> first(length, -1);
    for (unsigned index = 0; index < count; index++) {
        const uint32_t cluster = infos[index].cluster;
        if (cluster < length && first[cluster] < 0) first[cluster] = int32_t(index);
    }
    int32_t current = right_to_left ? int32_t(count) - 1 : 0;
    for (uint32_t index = 0; index < length; index++) {
        if (first[index] >= 0) current = first[index];
        clusters[index] = uint16_t(current < 0 ? 0 : current);
    }
    const QVFontLinkGlyphRun run { layout.characters + start, clusters.data(), length,
        positions.data(), uint32_t(count), face->handle != nullptr ? face->handle : layout.font };
    return layout.callback(layout.context, run);
}

} // namespace

const std::vector<QVFontLinkEntry>& QVFontLinkGetTable()
{
    return s_table;
}

void QVFontLinkAddSystemLink(const uint16_t* name, uint32_t type, const void* data, uint32_t size)
{
    if (name == nullptr || name[0] == 0 || type != REG_MULTI_SZ) return;
    QVFontLinkEntry entry;
    for (const uint16_t* at = name; *at != 0; at++)
        entry.face += *at < 0x80 ? char(*at) : '?';
    const auto* units = static_cast<const uint16_t*>(data);
    const uint32_t count = data != nullptr ? size / 2 : 0;
    uint32_t index = 0;
    while (index < count) {
        std::string text;
        while (index < count && units[index] != 0)
            text += units[index] < 0x80 ? char(units[index++]) : (index++, '?');
        index += 1;
        const size_t comma = text.find(',');
        if (text.empty() || comma == std::string::npos) continue;
        const size_t next = text.find(',', comma + 1);
        entry.fallbacks.push_back(
            text.substr(comma + 1, next == std::string::npos ? next : next - comma - 1));
    }
    s_table.insert(s_table.begin(), std::move(entry));
}

bool QVFontLinkInitialize()
{
    s_table.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE,
            u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink", 0,
            KEY_QUERY_VALUE, &key)
        != ERROR_SUCCESS)
        return true;
    for (DWORD index = 0;; index++) {
        WCHAR name[256];
        DWORD name_size = sizeof name / sizeof name[0];
        DWORD type = 0, data_size = 0;
        if (RegEnumValueW(key, index, name, &name_size, nullptr, &type, nullptr, &data_size)
            != ERROR_SUCCESS)
            break;
        std::vector<uint8_t> data(data_size);
        name_size = sizeof name / sizeof name[0];
        if (RegEnumValueW(key, index, name, &name_size, nullptr, &type, data.data(), &data_size)
            != ERROR_SUCCESS)
            break;
        QVFontLinkAddSystemLink(
            reinterpret_cast<const uint16_t*>(name), type, data.data(), data_size);
    }
    RegCloseKey(key);
    return true;
}

void QVFontLinkFinalize()
{
    for (const auto& face : s_faces) {
        hb_font_destroy(face->font);
        if (face->handle != nullptr) DeleteObject(face->handle);
    }
    s_faces.clear();
    s_table.clear();
}

bool QVFontLinkLayoutText(const uint16_t* characters, uint32_t count, void* font, uint16_t size,
    QVFontLinkCallback callback, void* context)
{
    LOGFONTW logical {};
    if (font == nullptr || GetObjectW(font, sizeof logical, &logical) != int(sizeof logical))
        return false;
    LinkFace* base = FaceOf(logical, AsciiOfFace(logical.lfFaceName), false);
    if (base == nullptr) return false;
    if (count == 0 || callback == nullptr) return true;

    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(int32_t(count), 0, &status);
    if (U_FAILURE(status)) return false;
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(characters), int32_t(count),
        UBIDI_DEFAULT_LTR, nullptr, &status);
    const int32_t run_count = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
    Layout layout { characters, font, size, callback, context };
    layout.buffer = hb_buffer_create();
    bool answer = U_SUCCESS(status) && hb_buffer_allocation_successful(layout.buffer);
    for (int32_t visual = 0; answer && visual < run_count; visual++) {
        int32_t start = 0, length = 0;
        const bool right_to_left = ubidi_getVisualRun(bidi, visual, &start, &length) == UBIDI_RTL;
        // Pieces of one face in logical order; a right-to-left run shows
        // its last piece first.
        struct Piece {
            uint32_t start, end;
            LinkFace* face;
        };
        std::vector<Piece> pieces;
        for (uint32_t index = uint32_t(start); index < uint32_t(start + length); index++) {
            if (index > uint32_t(start) && ContinuesCluster(characters, count, index)) {
                pieces.back().end = index + 1;
                continue;
            }
            LinkFace* face = ClusterFace(base, logical, CodeAt(characters, count, index));
            if (!pieces.empty() && pieces.back().face == face)
                pieces.back().end = index + 1;
            else
                pieces.push_back({ index, index + 1, face });
        }
        if (right_to_left) std::reverse(pieces.begin(), pieces.end());
        for (const Piece& piece : pieces)
            if (answer)
                answer = ShapeRun(layout, piece.start, piece.end, right_to_left, piece.face);
    }
    hb_buffer_destroy(layout.buffer);
    ubidi_close(bidi);
    return answer;
}
