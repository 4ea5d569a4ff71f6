// What drawing code asks of any object: the colour or pattern of one of its
// eight slots as drawing resolves it (its own, its owners', the theme's,
// then the engine's standard colours), making that the context's drawing
// colour, the standard decorations (drop shadow, bevel, border, focus
// dashes) drawn through a QVContext, and aligning the object's rectangle on
// another. They take the object as their first argument because the object
// base sits below the drawing interface.
#pragma once

#include "QVContext.h"

#include "QVObject.h"
#include "QVRectangle.h"

#include <stdint.h>

// The drawing colour indexes: 0 to 7 the slots, 8 to 14 aliases of the
// foreground, background and hilite (10, 11 and 14 the selected variants).
enum QVDrawColor : uint32_t {
    kQVDrawForeground = 0,
    kQVDrawBackground = 1,
    kQVDrawHilite = 2,
    kQVDrawBorder = 3,
    kQVDrawTop = 4,
    kQVDrawBottom = 5,
    kQVDrawShadow = 6,
    kQVDrawFocus = 7,
};

// The bevel's looks: pressed (2, 3) and hilited (1, 3).
enum QVBevelState : uint32_t {
    kQVBevelNormal = 0,
    kQVBevelHilited = 1,
    kQVBevelPressed = 2,
    kQVBevelPressedHilited = 3,
};

// The slot an index draws with.
uint32_t QVDrawSlotOfIndex(uint32_t index);

// The colour (true) or pattern (false; null for none) the object draws the
// index with; flag picks the light defaults of the foreground and bottom
// and the dark one of the top. The asking object is the one being drawn.
bool QVObjectGetEffectiveColor(const QVObject& object, uint32_t index, bool flag, bool use_theme,
    QVColor& r_color, QVPattern*& r_pattern, int16_t& r_x, int16_t& r_y, const QVObject& asking,
    bool selected);
// The slot's first own colour on the object and its owners as 0xFFRRGGBB;
// the standard colours when none has one.
uint32_t QVObjectGetEffectivePixel(const QVObject& object, uint32_t slot);
// Makes the index's colour or pattern the context's drawing colour; reversed
// swaps the bevel's colours for a pressed look.
void QVObjectSetForeground(
    QVContext& context, const QVObject& object, uint32_t index, bool reversed, bool use_theme,
    bool selected);

void QVObjectDrawShadow(
    QVContext& context, const QVObject& object, const QVRectangle& rect, int16_t offset);
// With a dirty area, an edge that lies wholly outside it is not drawn: the
// clip would hide all of it.
void QVObjectDrawThreeDBorder(QVContext& context, const QVObject& object, const QVRectangle& rect,
    uint32_t state, uint16_t width, const QVRectangle* dirty = nullptr);
void QVObjectDrawBorderRect(
    QVContext& context, const QVObject& object, const QVRectangle& rect, uint16_t width);
void QVObjectDrawFocusDashes(QVContext& context, const QVRectangle& rect);
// Draws the whole text at (x, y) in the font, right to left when the text
// does not resolve left to right.
void QVObjectDrawText(QVContext& context, int16_t x, int16_t y, QVStringRef text, QVFont* font);

// Moves the object's rectangle against the reference: horizontally 1 left
// of it, 2 at its left edge, 3 centred, 4 at its right edge, 5 right of it;
// vertically 6 above, 7 at the top, 8 centred, 9 at the bottom, 10 below;
// other modes leave that axis.
QVRectangle QVObjectAlignRectangle(
    const QVRectangle& rect, const QVRectangle& reference, uint32_t horizontal, uint32_t vertical);
