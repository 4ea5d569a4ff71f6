// What scripts ask of the interface about the mouse, the open stacks, the
// selection, fonts and the placement of objects. Each takes the running
// context first and gives its answer in the out argument (a new reference
// for strings and names); a failure records its error in the context.
//
// The engine runs on the headless screen until the interface library
// replaces these: the mouse buttons come from the screen, the open stacks
// are the default stack's, and with no fields there is no selection (empty
// answers).
#pragma once

#include "QVExecValue.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

class QVObject;

// Execution errors of these operations.
enum : uint32_t {
    kQVInterfaceErrorMouseState = 624,
};

// "down" or "up" for the mouse button (0: the default button); 624 when the
// screen cannot tell.
void QVInterfaceEvalMouse(QVExecContext& context, uint32_t button, QVNameRef& r_state);

// The topmost open stack's long name, and the open stack of that number
// (from 1, topmost first); empty when there is none.
void QVInterfaceEvalTopStack(QVExecContext& context, QVStringRef& r_stack);
void QVInterfaceEvalTopStackOf(QVExecContext& context, uint32_t index, QVStringRef& r_stack);

// The current selection, or the selection within the object: its chunk,
// line numbers, location and text.
void QVInterfaceEvalSelectedChunk(QVExecContext& context, QVStringRef& r_text);
void QVInterfaceEvalSelectedLine(QVExecContext& context, QVStringRef& r_text);
void QVInterfaceEvalSelectedLoc(QVExecContext& context, QVStringRef& r_text);
void QVInterfaceEvalSelectedText(QVExecContext& context, QVStringRef& r_text);
void QVInterfaceEvalSelectedChunkOf(
    QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text);
void QVInterfaceEvalSelectedLineOf(
    QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text);
void QVInterfaceEvalSelectedLocOf(
    QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text);
void QVInterfaceEvalSelectedTextOf(
    QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text);

// The object's "formattedheight"; 0 for an object that has none.
void QVInterfaceEvalTextHeightSum(
    QVExecContext& context, QVObject* object, uint32_t part, int32_t& r_height);

// Whether the point (card coordinates) lies within the object's rectangle:
// its left and top edges are inside, its right and bottom edges outside.
void QVInterfaceEvalWithin(QVExecContext& context, QVObject* object, uint32_t part,
    const QVExecPoint& point, bool& r_within);

// The seven pseudo-names of fonts, one a line, then the installed families
// (none without a user interface, leaving an empty last line).
void QVInterfaceEvalFontNames(QVExecContext& context, QVStringRef kind, QVStringRef& r_names);
// "plain", "bold", "italic" and "bold-italic" with a user interface, else
// the empty list.
void QVInterfaceEvalFontStyles(
    QVExecContext& context, QVStringRef font, uint32_t size, QVStringRef& r_styles);

// The language name of the font's character set (the name cut at its first
// comma), the empty name for a set the table lacks.
void QVInterfaceEvalFontLanguage(QVExecContext& context, QVStringRef font, QVNameRef& r_language);
// "0" (every size) with a user interface, else the empty list.
void QVInterfaceEvalFontSizes(QVExecContext& context, QVStringRef font, QVStringRef& r_sizes);
