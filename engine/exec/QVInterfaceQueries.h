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

#include "QVErrorNumbers.h"
#include "QVExecValue.h"
#include "QVRectangle.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

class QVObject;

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

// "measuretext"(text, object [, mode]) and "measureunicodetext": the text
// measured in the object's font (QVEngineMeasureText), answered by the mode,
// compared caselessly: empty or "width" gives the width, "size" width and
// height, "bounds" left, top, right and bottom. Another mode sets the error
// status and answers nothing. Both forms measure alike.
void QVInterfaceEvalMeasureText(QVExecContext& context, QVObject* object, QVStringRef text,
    QVStringRef mode, bool unicode, QVStringRef& r_measure);
// The text's rectangle in the object's font: at x 0 and y minus the font's
// ascent, as wide as the text and as high as the ascent plus the descent.
QVRectangle QVEngineMeasureText(QVObject* object, QVStringRef text);

// Whether the point (card coordinates) lies within the object's rectangle:
// its left and top edges are inside, its right and bottom edges outside. A
// control must also be shown (visible, or invisible ones shown).
void QVInterfaceEvalWithin(QVExecContext& context, QVObject* object, uint32_t part,
    const QVExecPoint& point, bool& r_within);

// Whether the two objects overlap: their rectangles share some area (a
// control only where it is shown). With a threshold, a whole number or
// "bounds" (0), "pixels" (1) or "opaque pixels" (255) in any case, the
// objects compare their shapes on the screen (QVObject::Intersects): the
// rectangles for 0, the alpha of their drawn pixels above it; any other
// text is error 748 with the text.
void QVInterfaceEvalIntersect(QVExecContext& context, QVObject* first, uint32_t first_part,
    QVObject* second, uint32_t second_part, bool& r_intersects);
void QVInterfaceEvalIntersectWithThreshold(QVExecContext& context, QVObject* first,
    uint32_t first_part, QVObject* second, uint32_t second_part, QVStringRef threshold,
    bool& r_intersects);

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

// The modifier keys: "down" or "up" for the bit (1 shift, 2 command or
// control, 4 option, 0x80 caps lock), read from the keyboard
// (QVScreen::QueryModifiers) or from the state recorded with the event
// being handled.
void QVInterfaceGetKeyState(QVExecContext& context, uint16_t bit, QVNameRef& r_state);
void QVInterfaceGetEventKeyState(QVExecContext& context, uint16_t bit, QVNameRef& r_state);
template<uint16_t kBit> void QVInterfaceGetKey(QVExecContext& context, QVNameRef& r_state)
{
    QVInterfaceGetKeyState(context, kBit, r_state);
}
template<uint16_t kBit> void QVInterfaceGetEventKey(QVExecContext& context, QVNameRef& r_state)
{
    QVInterfaceGetEventKeyState(context, kBit, r_state);
}
// The keys held down, as the screen lists them.
void QVInterfaceGetKeysDown(QVExecContext& context, QVStringRef& r_keys);

// The last click: its point in the click stack's coordinates ("x,y", or
// each coordinate) and the click stack's long name (empty without one).
void QVInterfaceGetClickH(QVExecContext& context, int32_t& r_x);
void QVInterfaceGetClickV(QVExecContext& context, int32_t& r_y);
void QVInterfaceGetClickLoc(QVExecContext& context, QVStringRef& r_point);
void QVInterfaceGetClickStack(QVExecContext& context, QVStringRef& r_stack);

// The mouse: the screen's mouse position mapped into the default stack, and
// the mouse stack's short name (empty without one).
void QVInterfaceGetMouseH(QVExecContext& context, int32_t& r_x);
void QVInterfaceGetMouseV(QVExecContext& context, int32_t& r_y);
void QVInterfaceGetMouseLoc(QVExecContext& context, QVStringRef& r_point);
void QVInterfaceGetMouseStack(QVExecContext& context, QVStringRef& r_stack);
// Whether button 1 was clicked since the last check; 624 when aborted.
void QVInterfaceGetMouseClick(QVExecContext& context, bool& r_clicked);

// The screen: its depth, 2 to that power, its display's name and the centre
// of the first display (0,0 without one).
void QVInterfaceGetScreenDepth(QVExecContext& context, uint32_t& r_depth);
void QVInterfaceGetScreenColors(QVExecContext& context, double& r_colors);
void QVInterfaceGetScreenName(QVExecContext& context, QVNameRef& r_name);
void QVInterfaceGetScreenLoc(QVExecContext& context, QVStringRef& r_point);
void QVInterfaceGetColorNames(QVExecContext& context, QVStringRef& r_names);

// The open stacks in window order: their short names, or their file names.
void QVInterfaceGetOpenStacks(QVExecContext& context, QVStringRef& r_names);
void QVInterfaceGetStackFiles(QVExecContext& context, QVStringRef& r_names);
// The long id of the key-focused control of the focused stack's current
// card, else of that card; empty without a focused stack.
void QVInterfaceGetFocusedObject(QVExecContext& context, QVStringRef& r_object);
// The names of the top-level stacks, and the long ids of the objects being
// moved, one a line (empty before the runtime is installed).
void QVInterfaceGetMainStacks(QVExecContext& context, QVStringRef& r_names);
void QVInterfaceGetMovingControls(QVExecContext& context, QVStringRef& r_list);
// How deeply the event waits are nested.
void QVInterfaceGetWaitDepth(QVExecContext& context, uint32_t& r_depth);

// The texts of fields at the click or the mouse, the found text and the
// selected field and image. No field or image exists yet: each answers
// empty.
void QVInterfaceGetNoFieldText(QVExecContext& context, QVStringRef& r_text);
// The text the last find found: its chunk ("char %d to %d of field %d"), its
// line ("line %d of field %d"), its text and its field's name; empty when
// nothing is found.
void QVInterfaceGetFoundChunk(QVExecContext& context, QVStringRef& r_text);
void QVInterfaceGetFoundLine(QVExecContext& context, QVStringRef& r_text);
void QVInterfaceGetFoundText(QVExecContext& context, QVStringRef& r_text);
void QVInterfaceGetFoundField(QVExecContext& context, QVStringRef& r_text);

// "flushevents"(name): the name, compared caselessly with the kinds of
// QVFlushEventsKind ("all", "mouseDown" ... "system"), discards that kind of
// queued input; another name does nothing. The answer is always empty.
void QVInterfaceFlushEvents(QVExecContext& context, QVNameRef kind);
void QVInterfaceOperationFlushEvents(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);

// "globalloc"(point) and "localloc"(point): the point mapped from the
// default stack to the screen, or back.
void QVInterfaceOperationGlobalLoc(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVInterfaceOperationLocalLoc(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
// "mousecontrol": "control <layer>" of the control that last had the mouse
// on the mouse stack's current card; empty without one.
void QVInterfaceGetMouseControl(QVExecContext& context, QVStringRef& r_control);
// "controlatloc"(point): "control <layer>" of the topmost control at the
// point of the default stack's current card, empty over the card itself.
// "controlatscreenloc"(point): the long id of what is at the screen point
// in the stack whose window is there (a card too), empty over no stack.
void QVInterfaceOperationControlAtLoc(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
void QVInterfaceOperationControlAtScreenLoc(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result);
