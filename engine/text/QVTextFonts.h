// The text layer's use of shared fonts: a run's font made from its members,
// and widths of pieces of a paragraph's text. Kept behind these functions so
// that the fonts' own substring measure and style conversion can take their
// place without touching the blocks.
#pragma once

#include "QVBase.h"

#include "QVGraphics.h"

#include <stdint.h>

class QVFont;

// The font style a run's font is made with for its text-style word.
uint16_t QVTextFontStyleForTextStyle(uint16_t text_style);
// A new font (a reference for the caller) for the members; null when none
// can be made.
QVFont* QVTextCreateFont(QVNameRef name, uint16_t size, uint16_t text_style);
// The width of a range of the text in the font (0 without a font).
float QVTextMeasureRange(QVFont* font, QVStringRef text, uint32_t start, uint32_t length,
    const QVGAffineTransform& transform);
// The font's leading (0 without a font).
float QVTextFontLeading(QVFont* font);
// The width of one space in the font.
float QVTextMeasureSpace(QVFont* font, const QVGAffineTransform& transform);
