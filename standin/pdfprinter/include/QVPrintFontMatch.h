// The font file a printed face is drawn from. The engine shapes a run with
// the face this gives and the PDF library embeds the same face, so the
// glyph indices the one hands the other name the same glyphs.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

struct QVPrintFontFile {
    std::string path;
    int index = 0;
};

// The file fontconfig picks for a family, weight (100 to 900) and slant;
// false when none is found.
inline bool QVPrintFontMatch(
    const std::string& family, int weight, bool italic, QVPrintFontFile& r_file)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight == 0 ? 400 : weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return false;
    FcChar8* path = nullptr;
    int index = 0;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
    if (found) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        r_file.path = reinterpret_cast<const char*>(path);
        r_file.index = index;
    }
    FcPatternDestroy(match);
    return found;
}
