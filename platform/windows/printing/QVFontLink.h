// Font linking for printed text: a text is laid out into runs of glyphs, each
// run in one face, in visual order, so a printer that places glyphs itself
// can write every character as text in a face that has it. A character's
// face is the text's own face when it has the character, else the first of
// the faces the system font-link table (the SystemLink key) names for that
// face, else the face the system's font matching picks for the character;
// characters no face has stay in the text's face. Right-to-left text is
// ordered by the bidirectional algorithm and shaped right to left.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// One SystemLink value: a face and the fallback faces named for it.
struct QVFontLinkEntry {
    std::string face;
    std::vector<std::string> fallbacks;
};

struct QVFontLinkGlyphPosition {
    uint32_t glyph;
    double x;
    double y;
};

// A run handed to the layout's callback, valid only during the call: its
// characters (UTF-16), for each character the index of the first glyph (in
// visual order) of its cluster, the glyphs at their positions relative to
// the text's origin, and the run face's font handle.
struct QVFontLinkGlyphRun {
    const uint16_t* characters;
    const uint16_t* clusters;
    uint32_t character_count;
    const QVFontLinkGlyphPosition* positions;
    uint32_t glyph_count;
    void* font;
};

using QVFontLinkCallback = bool (*)(void* context, const QVFontLinkGlyphRun& run);

// Reads the SystemLink table; a missing or unreadable key leaves it empty.
// Always true.
bool QVFontLinkInitialize();
// Frees the table and every face and font handle the layouts made.
void QVFontLinkFinalize();
// The table as read, newest value first.
const std::vector<QVFontLinkEntry>& QVFontLinkGetTable();
// Adds one registry value to the table: an unnamed value or one of another
// type than a list of strings is skipped; each string "file,face" names the
// fallback face after its first comma; a string without a comma adds none.
void QVFontLinkAddSystemLink(const uint16_t* name, uint32_t type, const void* data, uint32_t size);

// Lays out the characters in the font (a font handle) at a size in points,
// calling the callback for each run in visual order; false when a face
// cannot be opened, memory runs out or the callback answers false.
bool QVFontLinkLayoutText(const uint16_t* characters, uint32_t count, void* font, uint16_t size,
    QVFontLinkCallback callback, void* context);
