// GDI font objects of the Windows stand-in: each holds its logical font. The
// live handles are kept in a set so that a stale or foreign handle is refused
// instead of read.

#include "Win32Desktop.h"
#include "Win32Internal.h"

#include <wingdi.h>

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

// A font handle is the address of one of these objects, so a handle can be tested by looking its
// address up in the set, without reading what it points to.
struct HFONT__ {
    LOGFONTW logical_font;
};

namespace {

// Guards the set and the objects in it. DeleteObject calls win32::DeleteGdiObject, which takes the
// desktop lock, while holding this mutex, so code that already holds the desktop lock must not
// wait for this one.
std::mutex s_fonts_mutex;
std::unordered_set<HFONT__*> s_fonts;

// An added font file: how many times it was added and its faces' families.
struct FontFile {
    // Starts at 0 because AddFontResourceExW inserts the entry first and then counts the add; the
    // entry is erased when removals bring it back to 0.
    int count = 0;
    std::vector<std::u16string> families;
};

// Guards the map below, and is held while a new file's families are read, so that two threads
// adding the same file cannot both insert it.
std::mutex s_files_mutex;
// Keyed by the converted POSIX path, so Windows paths that convert to the same text share one
// entry. ResolveFace walks the map in path order, not in the order of adding.
std::map<std::string, FontFile> s_files;

// The faces programs name that the system's fonts stand in for: a font of
// one of them reads back its own face.
constexpr const char16_t* kCoreFaces[] = {
    u"Arial",
    u"Courier New",
    u"Lucida Console",
    u"MS Sans Serif",
    u"Segoe UI",
    u"Tahoma",
    u"Times New Roman",
};

// Folds ASCII letters only, whatever the locale: 'T' becomes 't', while an accented capital stays
// as it is and matches only itself.
char16_t Lower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

bool EqualCaseless(const std::u16string& left, const std::u16string& right)
{
    // The sizes are compared first because std::equal is given no end for the right-hand side and
    // would read past a shorter one.
    return left.size() == right.size()
        && std::equal(left.begin(), left.end(), right.begin(),
               [](char16_t a, char16_t b) { return Lower(a) == Lower(b); });
}

FcConfig* FontConfig()
{
    // The initialiser of a static local runs once, even when several threads arrive together, so
    // fontconfig is initialised before its current configuration is fetched.
    static FcConfig* s_config = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return s_config;
}

// The families of every face in a font file; empty when it holds none.
std::vector<std::u16string> FileFamilies(const std::string& path)
{
    std::vector<std::u16string> families;
    FontConfig();
    // One is only a starting value that lets the loop ask for face 0; the query then stores the
    // file's real number of faces. For a collection of three, the first query sets 3 and the loop
    // goes on to indexes 1 and 2.
    int faces = 1;
    for (int index = 0; index < faces; index++) {
        FcPattern* pattern = FcFreeTypeQuery(
            reinterpret_cast<const FcChar8*>(path.c_str()), index, nullptr, &faces);
        // A face that cannot be read ends the walk but keeps the families found before it.
        if (pattern == nullptr) break;
        FcChar8* family = nullptr;
        // Only the face's first family name is taken, and a face without one adds nothing. The
        // string belongs to the pattern, so it is copied before the pattern is destroyed.
        if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) {
            std::string name = reinterpret_cast<const char*>(family);
            families.push_back(win32::Utf8ToUtf16(name.data(), name.size()));
        }
        FcPatternDestroy(pattern);
    }
    return families;
}

// fontconfig's choice of font for a face name (its default font for an
// empty one); null when there is none. The caller destroys it.
FcPattern* MatchFace(const std::u16string& face)
{
    std::string name = win32::Utf16ToUtf8(reinterpret_cast<const WCHAR*>(face.data()), face.size());
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    // Without a family in the pattern, the substitutions below supply the default one.
    if (!name.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // fontconfig expects both the configuration's rules and the defaults to be applied to a
    // pattern before it is matched; an unprepared pattern can match badly.
    FcConfigSubstitute(FontConfig(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(FontConfig(), pattern, &result);
    // The match is a pattern of its own, so the query can go before the match is used.
    FcPatternDestroy(pattern);
    return match;
}

// fontconfig's choice of family for a face name.
std::u16string MatchedFamily(const std::u16string& face)
{
    FcPattern* match = MatchFace(face);
    std::u16string family;
    FcChar8* chosen = nullptr;
    // The chosen name points into the match, so it is converted before the match is destroyed.
    // With no match or no family name the answer is an empty string.
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &chosen) == FcResultMatch) {
        std::string text = reinterpret_cast<const char*>(chosen);
        family = win32::Utf8ToUtf16(text.data(), text.size());
    }
    if (match != nullptr) FcPatternDestroy(match);
    return family;
}

// The family a face resolves to: an added file's, a core face's own name,
// else fontconfig's choice.
std::u16string ResolveFace(const std::u16string& face)
{
    {
        // The lock covers only the search of the added files and is released before the slower
        // question to fontconfig.
        std::lock_guard<std::mutex> lock(s_files_mutex);
        // Added files come first, so a file whose family has a core face's name wins over that
        // core face. The answer has the file's own spelling, not the caller's.
        for (const auto& [path, file] : s_files)
            for (const std::u16string& family : file.families)
                if (EqualCaseless(family, face)) return family;
    }
    // A face asked for as "segoe ui" answers "Segoe UI" here, even if fontconfig would draw it
    // with some other family.
    for (const char16_t* core : kCoreFaces)
        if (EqualCaseless(core, face)) return core;
    return MatchedFamily(face);
}

// The languages a pattern's font covers include the language.
bool Covers(FcPattern* font, const char* language)
{
    // The language set stays the property of the pattern, so it is not destroyed here.
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch) return false;
    // Only an exact answer counts. A match in language but not in territory is refused, which
    // keeps "zh-cn" and "zh-tw" apart.
    return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
}

// The character set of the font fontconfig chooses for the face.
int MatchedCharset(const std::u16string& face)
{
    FcPattern* match = MatchFace(face);
    if (match == nullptr) return ANSI_CHARSET;
    static const struct {
        const char* language;
        int charset;
    } kScripts[] = {
        { "ja", SHIFTJIS_CHARSET }, { "ko", HANGUL_CHARSET }, { "zh-cn", GB2312_CHARSET },
        { "zh-tw", CHINESEBIG5_CHARSET }, { "ru", RUSSIAN_CHARSET }, { "el", GREEK_CHARSET },
        { "he", HEBREW_CHARSET }, { "ar", ARABIC_CHARSET }, { "th", THAI_CHARSET },
    };
    int charset = ANSI_CHARSET;
    // A font that covers English answers ANSI_CHARSET even if it covers other scripts too.
    // Otherwise the first language in the table's order wins: a font covering both "ja" and
    // "zh-cn" answers SHIFTJIS_CHARSET.
    if (!Covers(match, "en"))
        for (const auto& script : kScripts)
            if (Covers(match, script.language)) {
                charset = script.charset;
                break;
            }
    FcPatternDestroy(match);
    return charset;
}

bool FontFilePath(LPCWSTR path, std::string& r_path)
{
    // Refuses a null or empty path before the conversion; a path that converts to nothing is
    // refused after it.
    if (path == nullptr || path[0] == 0) return false;
    r_path = win32::PosixPath(path);
    return !r_path.empty();
}

}  // namespace

int WINAPI AddFontResourceExW(LPCWSTR path, DWORD, LPVOID)
{
    std::string file_path;
    if (!FontFilePath(path, file_path)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Held from the search to the count, so the entry found or inserted cannot be removed by
    // another thread in between.
    std::lock_guard<std::mutex> lock(s_files_mutex);
    auto found = s_files.find(file_path);
    if (found == s_files.end()) {
        // Tested before parsing so that a missing or unreadable file gets a different error from a
        // file that holds no usable font.
        if (access(file_path.c_str(), R_OK) != 0) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        std::vector<std::u16string> families = FileFamilies(file_path);
        if (families.empty()) {
            SetLastError(ERROR_INVALID_DATA);
            return 0;
        }
        found = s_files.emplace(file_path, FontFile { 0, std::move(families) }).first;
    }
    found->second.count++;
    // The answer is the number of family names read, and a repeated add answers the same number
    // without reading the file again.
    return int(found->second.families.size());
}

BOOL WINAPI RemoveFontResourceExW(LPCWSTR path, DWORD, LPVOID)
{
    std::string file_path;
    std::lock_guard<std::mutex> lock(s_files_mutex);
    // A path that cannot be converted ends up like one that was never added, with the same error.
    auto found = FontFilePath(path, file_path) ? s_files.find(file_path) : s_files.end();
    if (found == s_files.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Removals must balance adds: after two adds, the first removal leaves a count of 1 and the
    // faces still resolve.
    if (--found->second.count == 0) s_files.erase(found);
    return TRUE;
}

int WINAPI GetTextFaceW(HDC context, int count, LPWSTR face)
{
    LOGFONTW logical {};
    // Asked before the font mutex is taken, so the desktop lock is not wanted while that mutex is
    // held. A context with no font gives null, which is not in the set and is refused below.
    HGDIOBJ font = win32::ContextFont(context);
    {
        std::lock_guard<std::mutex> lock(s_fonts_mutex);
        auto found = s_fonts.find(static_cast<HFONT__*>(font));
        if (found == s_fonts.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        // Copied out so that the face can be resolved after the lock is gone, even if another
        // thread deletes the font meanwhile.
        logical = (*found)->logical_font;
    }
    // The caller's structure may have filled the whole name array, so a terminator is forced
    // before it is read as a string.
    logical.lfFaceName[LF_FACESIZE - 1] = 0;
    std::u16string family = ResolveFace(reinterpret_cast<const char16_t*>(logical.lfFaceName));
    if (family.size() >= LF_FACESIZE) family.resize(LF_FACESIZE - 1);
    // A null buffer asks for the size needed, counted in characters with the terminator.
    if (face == nullptr) return int(family.size()) + 1;
    if (count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One place is kept for the terminator: with a count of 4, "Tahoma" is cut to "Tah" and the
    // answer is 4.
    size_t copied = std::min(family.size(), size_t(count) - 1);
    std::memcpy(face, family.data(), copied * sizeof(WCHAR));
    face[copied] = 0;
    return int(copied) + 1;
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* logical_font)
{
    if (logical_font == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The whole structure is copied, so the caller may change or discard its own afterwards.
    auto font = new HFONT__ { *logical_font };
    std::lock_guard<std::mutex> lock(s_fonts_mutex);
    s_fonts.insert(font);
    return font;
}

int WINAPI GetObjectW(HGDIOBJ object, int buffer_size, LPVOID buffer)
{
    {
        std::lock_guard<std::mutex> lock(s_fonts_mutex);
        auto found = s_fonts.find(static_cast<HFONT__*>(object));
        if (found != s_fonts.end()) {
            if (buffer == nullptr) return int(sizeof(LOGFONTW));
            // A short buffer gets the leading part of the structure, and a negative size is
            // treated as 0 and copies nothing.
            int count = std::clamp(buffer_size, 0, int(sizeof(LOGFONTW)));
            std::memcpy(buffer, &(*found)->logical_font, size_t(count));
            return count;
        }
    }
    // A bitmap answers its size and pixels.
    std::lock_guard<std::recursive_mutex> hold(win32::DesktopLock());
    uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    bool top_down = true;
    // Only 32-bit bitmaps are answered, so a 1-bit one is refused here like an unknown handle.
    if (!win32::BitmapPixels(static_cast<HBITMAP>(object), pixels, width, height, stride, top_down)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (buffer == nullptr) return int(sizeof(BITMAP));
    if (buffer_size < int(sizeof(BITMAP))) return 0;
    // The stride is in bytes, 40 for a bitmap 10 pixels wide, and the pointer is to the bitmap's
    // own pixels, not to a copy.
    BITMAP answer = { 0, width, height, stride, 1, 32, pixels };
    std::memcpy(buffer, &answer, sizeof answer);
    return int(sizeof answer);
}

BOOL WINAPI DeleteObject(HGDIOBJ object)
{
    std::lock_guard<std::mutex> lock(s_fonts_mutex);
    auto found = s_fonts.find(static_cast<HFONT__*>(object));
    // What is not a live font is passed on to the other GDI objects, which check the handle
    // against their own registry.
    if (found == s_fonts.end()) return win32::DeleteGdiObject(object) ? TRUE : FALSE;
    delete *found;
    s_fonts.erase(found);
    return TRUE;
}

// Five LOGFONTW of 92 bytes make 460 and eleven 4-byte integers make 44. Callers state this size
// and SystemParametersInfoW compares it exactly, so a change in the layout has to stop the build.
static_assert(sizeof(NONCLIENTMETRICSW) == 504, "the non-client metrics record is 504 bytes");

BOOL WINAPI SystemParametersInfoW(UINT action, UINT size, LPVOID data, UINT)
{
    auto* metrics = static_cast<NONCLIENTMETRICSW*>(data);
    // Both the size argument and the size inside the record must match before anything is written,
    // because the whole record is then overwritten.
    if (action != SPI_GETNONCLIENTMETRICS || metrics == nullptr || size != sizeof(NONCLIENTMETRICSW)
        || metrics->cbSize != sizeof(NONCLIENTMETRICSW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *metrics = {};
    // Clearing the record wiped the caller's size field, so it is put back.
    metrics->cbSize = sizeof(NONCLIENTMETRICSW);
    metrics->iBorderWidth = 1;
    metrics->iScrollWidth = metrics->iScrollHeight = 17;
    metrics->iCaptionWidth = metrics->iCaptionHeight = 23;
    metrics->iSmCaptionWidth = metrics->iSmCaptionHeight = 22;
    metrics->iMenuWidth = metrics->iMenuHeight = 19;
    for (LOGFONTW* font : { &metrics->lfCaptionFont, &metrics->lfSmCaptionFont, &metrics->lfMenuFont,
             &metrics->lfStatusFont, &metrics->lfMessageFont }) {
        // A negative height asks for the height of the characters rather than of the cell; 12
        // pixels is 9 points at 96 dpi.
        font->lfHeight = -12;
        font->lfWeight = 400;
        font->lfCharSet = DEFAULT_CHARSET;
        const char16_t face[] = u"Segoe UI";
        // The array's size includes its terminator: 9 units, 18 bytes.
        std::memcpy(font->lfFaceName, face, sizeof face);
    }
    return TRUE;
}

int WINAPI GetTextCharset(HDC context)
{
    LOGFONTW logical {};
    HGDIOBJ font = win32::ContextFont(context);
    {
        std::lock_guard<std::mutex> lock(s_fonts_mutex);
        auto found = s_fonts.find(static_cast<HFONT__*>(font));
        if (found == s_fonts.end()) return DEFAULT_CHARSET;
        logical = (*found)->logical_font;
    }
    // A character set the font names outright is answered as it is; only the default one is worked
    // out from the matched font.
    if (logical.lfCharSet != DEFAULT_CHARSET) return logical.lfCharSet;
    logical.lfFaceName[LF_FACESIZE - 1] = 0;
    return MatchedCharset(reinterpret_cast<const char16_t*>(logical.lfFaceName));
}
