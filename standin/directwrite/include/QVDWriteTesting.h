/* Test controls of the text stand-in. */
#pragma once

#include "dwrite.h"

/* While set, DWriteCreateFactory fails with E_FAIL. */
void QVDWriteTestingFailFactoryCreation(bool fail);
/* How many custom collections have been built since the process started. */
UINT32 QVDWriteTestingGetCustomCollectionBuildCount();
/* The path of the font file a face was read from (UTF-8). */
const char* QVDWriteTestingGetFacePath(IDWriteFontFace* face);

/* A synthetic face, for layout that tests can check to the unit: a text
 * format of its family (ASCII case ignored) takes it before any installed
 * or loaded font. Its metrics are fixed, in units of a 1000-unit em scaled
 * to the format's size: the ascent, the descent and the line gap, and an
 * advance for each code point, the default one unless the table gives
 * another, and 0 for combining and enclosing marks unless the table gives
 * one. Lines break as with any face; each code point is one glyph; the
 * glyphs draw nothing. */
struct QVDWriteSyntheticFace {
    const char* family;
    UINT32 ascent;
    UINT32 descent;
    UINT32 line_gap;
    UINT32 advance;
    /* Pairs of code point and advance, or null. */
    const UINT32* advances;
    UINT32 advance_count;
};
/* The standard synthetic face: "Synthetic Test Face", ascent 800, descent
 * 200, no line gap, every code point 500 (5 pixels at size 10), marks 0. */
QVDWriteSyntheticFace QVDWriteTestingStandardSyntheticFace();
/* Adds the face, replacing one of the same family. */
void QVDWriteTestingAddSyntheticFace(const QVDWriteSyntheticFace& face);
/* Removes the face of the family, if there is one. */
void QVDWriteTestingRemoveSyntheticFace(const char* family);
