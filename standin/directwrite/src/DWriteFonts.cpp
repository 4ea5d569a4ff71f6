// Font files, faces, families and collections of the text stand-in, over
// FreeType (reading files), HarfBuzz (the faces' shaping data) and
// fontconfig (the system collection and substitutes).

#include "DWriteInternal.h"

#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_LCD_FILTER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <utility>

namespace qvdwrite {

// Takes an explicit length, so the text need not end in a zero and may contain zeros.
std::string Utf8FromUtf16(const WCHAR* text, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length; i++) {
        uint32_t unit = text[i];
        // A high surrogate joins with the low one after it. For D83D DE00 this gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, written below as F0 9F 98 80. The length test keeps the
        // look ahead inside the text. A surrogate without its partner stays a single unit and
        // takes the three-byte form.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00
            && text[i + 1] < 0xE000) {
            unit = 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            i++;
        }
        if (unit < 0x80) {
            out += char(unit);
        } else if (unit < 0x800) {
            out += char(0xC0 | (unit >> 6));
            out += char(0x80 | (unit & 0x3F));
        } else if (unit < 0x10000) {
            out += char(0xE0 | (unit >> 12));
            out += char(0x80 | ((unit >> 6) & 0x3F));
            out += char(0x80 | (unit & 0x3F));
        } else {
            out += char(0xF0 | (unit >> 18));
            out += char(0x80 | ((unit >> 12) & 0x3F));
            out += char(0x80 | ((unit >> 6) & 0x3F));
            out += char(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

std::string Utf8FromUtf16(const WCHAR* text)
{
    // A null text counts as empty and gives an empty string.
    size_t length = 0;
    while (text != nullptr && text[length] != 0) length++;
    return Utf8FromUtf16(text, length);
}

std::u16string Utf16FromUtf8(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        auto byte = uint8_t(text[i]);
        uint32_t code = byte;
        // The lead byte tells how many continuation bytes follow, and the mask on the next line
        // strips its length bits: 0x1F for one, 0x0F for two, 0x07 for three. For C3 A9, 0xC3 &
        // 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
        size_t extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        if (extra > 0) code = byte & (0x3F >> extra);
        // The bound on text.size() stops a sequence cut off at the end from reading past the
        // string; the code is then made from the bytes there are.
        for (size_t k = 1; k <= extra && i + k < text.size(); k++)
            code = (code << 6) | (uint8_t(text[i + k]) & 0x3F);
        i += extra + 1;
        // Codes beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
        // upper bits give D83D and lower ten bits DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
    }
    return out;
}

// Ignores case byte by byte, so letters that take several bytes in UTF-8 are not folded as
// characters. Used for family names and for locale names alike.
bool FamilyNamesMatch(const std::string& left, const std::string& right)
{
    // Sizes are compared first because std::equal reads as many bytes from right as left has.
    return left.size() == right.size()
        && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               // The cast to uint8_t matters: std::tolower is undefined for negative values, which
               // bytes above 0x7F would be where char is signed.
               return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b));
           });
}

namespace {

// The file a face was read from, as far as telling a replaced file goes.
struct FileIdentity {
    int64_t device = 0;
    int64_t inode = 0;
    int64_t size = 0;
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// False means the path could not be examined, for example because the file is gone; r_identity is
// then left alone.
bool IdentityOf(const std::string& path, FileIdentity& r_identity)
{
    struct stat status { };
    if (stat(path.c_str(), &status) != 0) return false;
    r_identity = { int64_t(status.st_dev), int64_t(status.st_ino), int64_t(status.st_size),
        int64_t(status.st_mtim.tv_sec), int64_t(status.st_mtim.tv_nsec) };
    return true;
}

struct CachedFace {
    std::shared_ptr<FaceData> face;
    FileIdentity identity;
    // The collection generation the file was last found unchanged in.
    uint64_t checked = 0;
};

// Guards s_faces and s_faces_generation.
std::mutex s_faces_mutex;
// Faces stay open once read: every measure opens its face, and reading the
// file, or even asking after it, each time would cost far more than the
// measure. A face's file is looked at again only after the set of fonts has
// changed (a collection built from files), so that a file replaced at the
// same path is read again then.
std::map<std::pair<std::string, uint32_t>, CachedFace> s_faces;
// Starts above the 0 that CachedFace::checked defaults to, so an entry without a recorded check
// never passes for current.
uint64_t s_faces_generation = 1;

// Opens the file twice over, with FreeType and with HarfBuzz, and takes the metrics from HarfBuzz.
// Returns null when FreeType cannot open the face or it has no scalable outlines, as with a pure
// bitmap font.
std::shared_ptr<FaceData> ReadFace(const std::string& path, uint32_t index)
{
    FT_Library library = FreeTypeLibrary();
    if (library == nullptr) return nullptr;
    auto face = std::make_shared<FaceData>();
    face->path = path;
    face->index = index;
    if (FT_New_Face(library, path.c_str(), FT_Long(index), &face->ft_face) != 0) {
        // Keeps the destructor from closing a face that was never opened.
        face->ft_face = nullptr;
        return nullptr;
    }
    // The FreeType face is open by now; dropping the shared pointer closes it through the
    // destructor.
    if (!FT_IS_SCALABLE(face->ft_face)) return nullptr;
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* hb_face = hb_face_create(blob, index);
    // The HarfBuzz objects hold references on what they are made from: the face keeps the blob and
    // the font keeps the face. Giving up the local references here and below leaves hb_font as the
    // one object to destroy later.
    hb_blob_destroy(blob);
    face->hb_font = hb_font_create(hb_face);
    hb_face_destroy(hb_face);
    face->units_per_em = face->ft_face->units_per_EM;
    // With the scale equal to the units per em, HarfBuzz reports advances and extents in font
    // design units, the same unit as the fields below.
    hb_font_set_scale(face->hb_font, int(face->units_per_em), int(face->units_per_em));
    hb_font_extents_t extents {};
    hb_font_get_h_extents(face->hb_font, &extents);
    face->ascender = extents.ascender;
    // HarfBuzz gives the descender as negative below the baseline; it is stored as a distance, so
    // -400 becomes 400.
    face->descender = -extents.descender;
    face->line_gap = extents.line_gap;
    return face;
}

} // namespace

// Made on first use and shared from then on; the static's initialization is thread-safe. A failed
// start is kept as null and not tried again, so callers check for null.
FT_Library FreeTypeLibrary()
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) return static_cast<FT_Library>(nullptr);
        // Without this filter, subpixel rendering fringes strongly; a build of
        // FreeType without it still renders, only less filtered.
        FT_Library_SetLcdFilter(made, FT_LCD_FILTER_DEFAULT);
        return made;
    }();
    return library;
}

// Either handle can be null: ReadFace may give up halfway, and a synthetic face has no FreeType
// face.
FaceData::~FaceData()
{
    if (hb_font != nullptr) hb_font_destroy(hb_font);
    if (ft_face != nullptr) FT_Done_Face(ft_face);
}

// Returns the cached face at once if its file was checked in the current generation. Otherwise the
// file's identity decides: unchanged keeps the face and marks it checked, changed reads it anew,
// and a file that is gone or unreadable drops the entry and gives null. The lock is held while
// reading, so two threads asking for the same face read it once.
std::shared_ptr<FaceData> OpenFace(const std::string& path, uint32_t index)
{
    std::lock_guard<std::mutex> lock(s_faces_mutex);
    auto key = std::make_pair(path, index);
    auto found = s_faces.find(key);
    if (found != s_faces.end() && found->second.checked == s_faces_generation)
        return found->second.face;
    // Taken before the file is read. If the file is replaced in between, the stored identity is
    // the older one, and the next check sees a difference and reads again.
    FileIdentity identity;
    if (!IdentityOf(path, identity)) {
        if (found != s_faces.end()) s_faces.erase(found);
        return nullptr;
    }
    if (found != s_faces.end() && found->second.identity == identity) {
        found->second.checked = s_faces_generation;
        return found->second.face;
    }
    std::shared_ptr<FaceData> face = ReadFace(path, index);
    if (face == nullptr) {
        if (found != s_faces.end()) s_faces.erase(found);
        return nullptr;
    }
    // Replaces only the cache's reference. Font faces handed out earlier share the old FaceData
    // and keep it open until they are released.
    s_faces[key] = { face, identity, s_faces_generation };
    return face;
}

// Touches no file itself. Raising the generation makes each cached entry out of date, and OpenFace
// looks at a file again when it is next asked for.
void CheckFaceFilesAgain()
{
    std::lock_guard<std::mutex> lock(s_faces_mutex);
    s_faces_generation++;
}

// A font collection file holds several faces, a plain font file one. Zero stands for a file
// FreeType cannot open.
uint32_t CountFaces(const std::string& path)
{
    FT_Library library = FreeTypeLibrary();
    FT_Face face = nullptr;
    // A negative face index asks FreeType only to recognize the file and report num_faces; the
    // face it returns is good for nothing else.
    if (library == nullptr || FT_New_Face(library, path.c_str(), -1, &face) != 0) return 0;
    auto count = uint32_t(face->num_faces);
    FT_Done_Face(face);
    return count;
}

// Appends one entry for each face in the file. If a later face fails, the entries of the earlier
// ones stay in x_entries, so the caller discards the list when this returns false.
bool ReadFontFile(const std::string& path, std::vector<FontEntry>& x_entries)
{
    uint32_t count = CountFaces(path);
    if (count == 0) return false;
    for (uint32_t index = 0; index < count; index++) {
        // Going through OpenFace leaves the faces in the cache, so creating a face from the
        // collection later does not read the file again.
        std::shared_ptr<FaceData> face = OpenFace(path, index);
        if (face == nullptr) return false;
        FontEntry entry;
        entry.path = path;
        entry.index = index;
        entry.family = face->ft_face->family_name != nullptr ? face->ft_face->family_name : "";
        auto os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face->ft_face, FT_SFNT_OS2));
        // The OS/2 table gives the exact weight. Without one, the bold flag can only tell bold
        // from the rest, and a face without that flag keeps the entry's default weight.
        if (os2 != nullptr && os2->usWeightClass > 0)
            entry.weight = DWRITE_FONT_WEIGHT(os2->usWeightClass);
        else if (face->ft_face->style_flags & FT_STYLE_FLAG_BOLD)
            entry.weight = DWRITE_FONT_WEIGHT_BOLD;
        if (os2 != nullptr && os2->usWidthClass > 0)
            entry.stretch = DWRITE_FONT_STRETCH(os2->usWidthClass);
        std::string style_name = face->ft_face->style_name != nullptr ? face->ft_face->style_name : "";
        // FreeType's style flags have no separate bit for oblique, so the style name is looked at
        // before the italic flag. In the other order, an oblique face carrying the italic flag
        // would be listed as italic.
        if (style_name.find("Oblique") != std::string::npos)
            entry.style = DWRITE_FONT_STYLE_OBLIQUE;
        else if (face->ft_face->style_flags & FT_STYLE_FLAG_ITALIC)
            entry.style = DWRITE_FONT_STYLE_ITALIC;
        x_entries.push_back(entry);
    }
    return true;
}

namespace {

// Started on the first call, after which each caller shares the same configuration.
FcConfig* Config()
{
    static FcConfig* config = [] {
        FcInit();
        // fontconfig's own state is freed at exit, so that leak checks see
        // only the program's leaks.
        std::atexit(FcFini);
        return FcConfigGetCurrent();
    }();
    return config;
}

// Any slant other than the two named counts as upright.
DWRITE_FONT_STYLE StyleFromSlant(int slant)
{
    if (slant == FC_SLANT_ITALIC) return DWRITE_FONT_STYLE_ITALIC;
    if (slant == FC_SLANT_OBLIQUE) return DWRITE_FONT_STYLE_OBLIQUE;
    return DWRITE_FONT_STYLE_NORMAL;
}

int SlantFromStyle(DWRITE_FONT_STYLE style)
{
    if (style == DWRITE_FONT_STYLE_ITALIC) return FC_SLANT_ITALIC;
    if (style == DWRITE_FONT_STYLE_OBLIQUE) return FC_SLANT_OBLIQUE;
    return FC_SLANT_ROMAN;
}

// fontconfig widths are percentages; the stretch classes 1 to 9 map onto them.
DWRITE_FONT_STRETCH StretchFromWidth(int width)
{
    // Sorted by stretch class, with class 1 at index 0. The nearest width wins and a tie keeps the
    // narrower class: 80 is 5 away from 75 and 7 from 87, so it gives index 2 and class 3, while
    // 56 lies midway between 50 and 62 and gives class 1.
    static const int kWidths[] = { 50, 62, 75, 87, 100, 112, 125, 150, 200 };
    int best = 0;
    for (int i = 1; i < 9; i++)
        if (std::abs(kWidths[i] - width) < std::abs(kWidths[best] - width)) best = i;
    return DWRITE_FONT_STRETCH(best + 1);
}

// Turns a fontconfig pattern into an entry. A pattern without a family or file, or one marked as
// not scalable, gives false and leaves r_entry as it was.
bool EntryFromPattern(FcPattern* pattern, FontEntry& r_entry)
{
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    // A font may list several family names; only the first is taken.
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch
        || FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch)
        return false;
    // These values stand when the pattern lacks a property, since the results of the calls below
    // are not looked at.
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    FcPatternGetInteger(pattern, FC_WIDTH, 0, &width);
    FcBool scalable = FcTrue;
    FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable);
    if (!scalable) return false;
    // The strings belong to the pattern; assigning them copies the text, so the pattern may be
    // destroyed once this returns.
    r_entry.family = reinterpret_cast<const char*>(family);
    r_entry.path = reinterpret_cast<const char*>(file);
    // fontconfig keeps a variable font's named instance in the upper 16 bits of the index. Only
    // the face number is kept: 0x20001 becomes 1.
    r_entry.index = uint32_t(index & 0xFFFF);
    // fontconfig has its own weight scale, so its regular weight of 80 becomes 400 here.
    // MatchSystemFont converts the other way.
    r_entry.weight = DWRITE_FONT_WEIGHT(FcWeightToOpenType(weight));
    r_entry.style = StyleFromSlant(slant);
    r_entry.stretch = StretchFromWidth(width);
    return true;
}

}  // namespace

std::vector<FontEntry> ListSystemFonts()
{
    std::vector<FontEntry> fonts;
    // A pattern without properties matches each installed font. The object set names the
    // properties to return, which have to include those EntryFromPattern reads.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                            FC_WIDTH, FC_SCALABLE, nullptr);
    FcFontSet* set = FcFontList(Config(), pattern, objects);
    if (set != nullptr) {
        for (int i = 0; i < set->nfont; i++) {
            FontEntry entry;
            if (EntryFromPattern(set->fonts[i], entry)) fonts.push_back(entry);
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    // fontconfig's order is its cache's; sort so that families and their
    // fonts come out the same on every machine.
    std::sort(fonts.begin(), fonts.end(), [](const FontEntry& a, const FontEntry& b) {
        return std::tie(a.family, a.path, a.index) < std::tie(b.family, b.path, b.index);
    });
    return fonts;
}

// Asks fontconfig for the closest font at normal width. The result can be of quite another family,
// as fontconfig prefers a substitute to no answer. False means it had nothing to offer or the
// match gave no usable entry.
bool MatchSystemFont(const std::string& family, DWRITE_FONT_WEIGHT weight,
                     DWRITE_FONT_STYLE style, FontEntry& r_entry)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(int(weight)));
    FcPatternAddInteger(pattern, FC_SLANT, SlantFromStyle(style));
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's aliases and the default values have to be filled in before FcFontMatch,
    // which expects a pattern prepared this way.
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(Config(), pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    bool found = EntryFromPattern(match, r_entry);
    FcPatternDestroy(match);
    return found;
}

// Returns the font with the lowest score, the earlier one on a tie, or null for an empty list. The
// pointer is into fonts and lasts only as long as that vector is unchanged. Asked for italic 400
// at normal width, an oblique 700 scores 10000 + 300 = 10300 and beats an upright 400 at 20000.
const FontEntry* ChooseFont(const std::vector<FontEntry>& fonts, DWRITE_FONT_WEIGHT weight,
                            DWRITE_FONT_STYLE style)
{
    const FontEntry* best = nullptr;
    long best_score = 0;
    for (const FontEntry& font : fonts) {
        // Width first, then style (italic and oblique stand in for each
        // other), then the nearest weight.
        long score = std::abs(long(font.stretch) - DWRITE_FONT_STRETCH_NORMAL) * 100000;
        if (font.style != style)
            score += (font.style == DWRITE_FONT_STYLE_NORMAL || style == DWRITE_FONT_STYLE_NORMAL)
                ? 20000 : 10000;
        score += std::abs(long(font.weight) - long(weight));
        if (best == nullptr || score < best_score) {
            best = &font;
            best_score = score;
        }
    }
    return best;
}

namespace {

// Carries only a path; the file is not opened or held open by this object.
class FontFile final : public Counted<IDWriteFontFile> {
public:
    explicit FontFile(std::string path) : path(std::move(path)) {}
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        return Answer(IsEqualIID(id, &IID_IUnknown), r_object);
    }
    std::string path;
};

// Shares its FaceData with the cache and other font faces, so it stays usable after the cache has
// moved on to a newer file.
class FontFace final : public Counted<IDWriteFontFace> {
public:
    explicit FontFace(std::shared_ptr<FaceData> face) : face(std::move(face)) {}
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        return Answer(IsEqualIID(id, &IID_IUnknown), r_object);
    }
    UINT32 GetIndex() override { return face->index; }
    UINT16 GetGlyphCount() override
    {
        // A synthetic face has a glyph for every code point of the plane.
        return face->ft_face != nullptr ? UINT16(face->ft_face->num_glyphs) : UINT16(0xFFFF);
    }
    std::shared_ptr<FaceData> face;
};

// A list of locale and text pairs, filled with one pair by the constructor.
class LocalizedStrings final : public Counted<IDWriteLocalizedStrings> {
public:
    LocalizedStrings(std::u16string locale, std::u16string text)
    {
        m_entries.push_back({ std::move(locale), std::move(text) });
    }
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        return Answer(IsEqualIID(id, &IID_IUnknown), r_object);
    }
    UINT32 GetCount() override { return UINT32(m_entries.size()); }
    // A locale that is not there is no error: the call succeeds with r_exists false and the index
    // at UINT32_MAX. Case is ignored, so en-US finds en-us.
    HRESULT FindLocaleName(const WCHAR* locale, UINT32* r_index, BOOL* r_exists) override
    {
        std::string wanted = Utf8FromUtf16(locale);
        *r_index = UINT32_MAX;
        *r_exists = FALSE;
        for (size_t i = 0; i < m_entries.size(); i++) {
            if (FamilyNamesMatch(Utf8FromUtf16(m_entries[i].first.c_str()), wanted)) {
                *r_index = UINT32(i);
                *r_exists = TRUE;
            }
        }
        return S_OK;
    }
    // The length leaves out the closing zero, while GetString needs room for it: a name of 5 units
    // reports 5 and wants a buffer of 6.
    HRESULT GetStringLength(UINT32 index, UINT32* r_length) override
    {
        if (index >= m_entries.size()) return E_INVALIDARG;
        *r_length = UINT32(m_entries[index].second.size());
        return S_OK;
    }
    HRESULT GetString(UINT32 index, WCHAR* buffer, UINT32 size) override
    {
        if (index >= m_entries.size()) return E_INVALIDARG;
        const std::u16string& text = m_entries[index].second;
        // Nothing is written to a buffer that is too small, not even a shortened text.
        if (size < text.size() + 1) return E_NOT_SUFFICIENT_BUFFER;
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = 0;
        return S_OK;
    }

private:
    std::vector<std::pair<std::u16string, std::u16string>> m_entries;
};

class FontFamily;

// A light object made anew by each GetFont call. It holds a reference on its family, which may
// therefore outlive the collection; the family keeps no reference back, so there is no cycle.
class Font final : public Counted<IDWriteFont> {
public:
    Font(FontFamily* family, FontEntry entry);
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        return Answer(IsEqualIID(id, &IID_IUnknown), r_object);
    }
    HRESULT GetFontFamily(IDWriteFontFamily** r_family) override;
    DWRITE_FONT_WEIGHT GetWeight() override { return m_entry.weight; }
    DWRITE_FONT_STYLE GetStyle() override { return m_entry.style; }
    // Opens through the cache, so fonts with the same path and index normally share one FaceData.
    // A file that has vanished or can no longer be read shows up here, not when the collection was
    // built.
    HRESULT CreateFontFace(IDWriteFontFace** r_face) override
    {
        std::shared_ptr<FaceData> face = OpenFace(m_entry.path, m_entry.index);
        if (face == nullptr) return DWRITE_E_FILEFORMAT;
        *r_face = MakeFontFace(face);
        return S_OK;
    }

private:
    ~Font() override;
    FontFamily* m_family;
    FontEntry m_entry;
};

// Owns the entries of one family. Its name and fonts do not change after construction, so they are
// read without a lock.
class FontFamily final : public Counted<IDWriteFontFamily> {
public:
    FontFamily(std::string name, std::vector<FontEntry> fonts)
        : m_name(std::move(name)), m_fonts(std::move(fonts))
    {
    }
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        return Answer(IsEqualIID(id, &IID_IUnknown), r_object);
    }
    UINT32 GetFontCount() override { return UINT32(m_fonts.size()); }
    HRESULT GetFont(UINT32 index, IDWriteFont** r_font) override
    {
        // The index is the position in the collection's input order within this family.
        if (index >= m_fonts.size()) return E_INVALIDARG;
        *r_font = new Font(this, m_fonts[index]);
        return S_OK;
    }
    HRESULT GetFamilyNames(IDWriteLocalizedStrings** r_names) override
    {
        *r_names = new LocalizedStrings(u"en-us", Utf16FromUtf8(m_name));
        return S_OK;
    }
    const std::string& Name() const { return m_name; }
    const std::vector<FontEntry>& Fonts() const { return m_fonts; }

private:
    std::string m_name;
    std::vector<FontEntry> m_fonts;
};

// Defined down here because AddRef and Release need the complete FontFamily, which is only
// declared ahead of Font.
Font::Font(FontFamily* family, FontEntry entry) : m_family(family), m_entry(std::move(entry))
{
    m_family->AddRef();
}

Font::~Font()
{
    m_family->Release();
}

HRESULT Font::GetFontFamily(IDWriteFontFamily** r_family)
{
    m_family->AddRef();
    *r_family = m_family;
    return S_OK;
}

// Groups its entries into families once, in the constructor. Later calls only read the families;
// the remembered choices are the one part that changes, and they have their own lock.
class FontCollection final : public Counted<IDWriteFontCollection> {
public:
    explicit FontCollection(std::vector<FontEntry> fonts)
    {
        std::vector<std::pair<std::string, std::vector<FontEntry>>> groups;
        for (FontEntry& font : fonts) {
            // Names differing only in case fall into one family, which takes the spelling of its
            // first font. Families keep the order in which they first appear, so the order of the
            // input decides their indices.
            auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
                return FamilyNamesMatch(g.first, font.family);
            });
            if (group == groups.end()) {
                groups.push_back({ font.family, {} });
                // Growing the vector may move its elements, so the iterator is taken afresh after
                // the push.
                group = groups.end() - 1;
            }
            group->second.push_back(font);
        }
        for (auto& group : groups)
            m_families.push_back(new FontFamily(group.first, std::move(group.second)));
    }
    HRESULT QueryInterface(REFIID id, void** r_object) override
    {
        return Answer(IsEqualIID(id, &IID_IUnknown), r_object);
    }
    UINT32 GetFontFamilyCount() override { return UINT32(m_families.size()); }
    HRESULT GetFontFamily(UINT32 index, IDWriteFontFamily** r_family) override
    {
        if (index >= m_families.size()) return E_INVALIDARG;
        m_families[index]->AddRef();
        *r_family = m_families[index];
        return S_OK;
    }
    // As with locale names, an unknown family is a success with r_exists false, so callers check
    // both the result and the flag.
    HRESULT FindFamilyName(const WCHAR* name, UINT32* r_index, BOOL* r_exists) override
    {
        std::string wanted = Utf8FromUtf16(name);
        *r_index = UINT32_MAX;
        *r_exists = FALSE;
        for (size_t i = 0; i < m_families.size(); i++) {
            if (FamilyNamesMatch(m_families[i]->Name(), wanted)) {
                *r_index = UINT32(i);
                *r_exists = TRUE;
                break;
            }
        }
        return S_OK;
    }
    HRESULT GetFontFromFontFace(IDWriteFontFace* face, IDWriteFont** r_font) override
    {
        std::shared_ptr<FaceData> data = FaceDataOf(face);
        if (data == nullptr) return E_INVALIDARG;
        for (FontFamily* family : m_families)
            for (UINT32 i = 0; i < family->Fonts().size(); i++)
                if (family->Fonts()[i].path == data->path && family->Fonts()[i].index == data->index)
                    return family->GetFont(i, r_font);
        *r_font = nullptr;
        return DWRITE_E_NOFONT;
    }

    // Copies the entry out under the lock, because another thread may clear the map right after.
    bool RecallChoice(const FontChoiceKey& key, FontEntry& r_entry)
    {
        std::lock_guard<std::mutex> lock(m_choices_mutex);
        auto found = m_choices.find(key);
        if (found == m_choices.end()) return false;
        r_entry = found->second;
        return true;
    }
    void RememberChoice(FontChoiceKey key, const FontEntry& entry)
    {
        std::lock_guard<std::mutex> lock(m_choices_mutex);
        // Names asked for are few; a script making up many starts the
        // memory again rather than growing it without end.
        if (m_choices.size() >= kMostFontChoices) m_choices.clear();
        m_choices[std::move(key)] = entry;
    }

private:
    // Drops only the collection's own references; a family still held by a caller or by one of its
    // fonts lives on.
    ~FontCollection() override
    {
        for (FontFamily* family : m_families) family->Release();
    }
    static constexpr size_t kMostFontChoices = 256;
    std::vector<FontFamily*> m_families;
    // The fonts formats were given for a family name, weight and style: a
    // collection's fonts never change, so each is chosen once.
    std::mutex m_choices_mutex;
    std::map<FontChoiceKey, FontEntry> m_choices;
};

}  // namespace

IDWriteFontFace* MakeFontFace(std::shared_ptr<FaceData> face)
{
    return new FontFace(std::move(face));
}

std::shared_ptr<FaceData> FaceDataOf(IDWriteFontFace* face)
{
    // The cast gives null for a null pointer as well as for an object of another class, and both
    // come back as null data.
    auto ours = dynamic_cast<FontFace*>(face);
    return ours == nullptr ? nullptr : ours->face;
}

const std::string* FontFilePath(IDWriteFontFile* file)
{
    auto ours = dynamic_cast<FontFile*>(file);
    // Points into the file object, so it is valid only while the caller holds a reference on that
    // object.
    return ours == nullptr ? nullptr : &ours->path;
}

// A collection of another implementation has no memory for choices. It reports nothing found here
// and ignores RememberFontChoice, so CreateTextFormat searches it each time.
bool RecallFontChoice(
    IDWriteFontCollection* collection, const FontChoiceKey& key, FontEntry& r_entry)
{
    auto ours = dynamic_cast<FontCollection*>(collection);
    return ours != nullptr && ours->RecallChoice(key, r_entry);
}

void RememberFontChoice(
    IDWriteFontCollection* collection, FontChoiceKey key, const FontEntry& entry)
{
    if (auto ours = dynamic_cast<FontCollection*>(collection))
        ours->RememberChoice(std::move(key), entry);
}

// The caller receives the first reference and has to release it; MakeFontFace and MakeFontFile
// work the same way.
IDWriteFontCollection* MakeCollection(std::vector<FontEntry> fonts)
{
    return new FontCollection(std::move(fonts));
}

IDWriteFontFile* MakeFontFile(std::string path)
{
    return new FontFile(std::move(path));
}

}  // namespace qvdwrite

const char* QVDWriteTestingGetFacePath(IDWriteFontFace* face)
{
    // The returned text belongs to the FaceData, which the face object keeps alive after this
    // local pointer is gone. It is valid until the face is released.
    std::shared_ptr<qvdwrite::FaceData> data = qvdwrite::FaceDataOf(face);
    return data == nullptr ? nullptr : data->path.c_str();
}
