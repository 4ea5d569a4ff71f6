// The built-in library's stack windows and card navigation: opening stacks
// in a window mode (toplevel, modeless, palette, modal, sheets, drawers and
// menus), going to cards (in a mode, in another stack's window, home, in the
// recent-card history), pushing and popping cards, closing stacks, and the
// group operations of the message statements (edit-group mode, taking a
// group off a card). Each operation takes the execution context first; a
// failed open leaves status 0 with no number.
#pragma once

#include "QVErrorNumbers.h"
#include "QVExecContext.h"

#include "QVRectangle.h"

#include "QVBase.h"

#include <stdint.h>

class QVCard;
class QVObject;
class QVStack;

// Drawer edges and alignments along the edge.
enum : uint32_t {
    kQVDrawerEdgeNone = 0,
    kQVDrawerEdgeRight = 5,
    kQVDrawerEdgeLeft = 6,
    kQVDrawerEdgeTop = 7,
    kQVDrawerEdgeBottom = 8,
    kQVDrawerAlignLeft = 1,
    kQVDrawerAlignCenter = 3,
    kQVDrawerAlignRight = 5,
    kQVDrawerAlignTop = 6,
    kQVDrawerAlignBottom = 10,
};

// The edge and the alignment of a drawer from the "at" and "aligned" texts
// (either may be null): without an alignment text, an "at" text with a comma
// holds both. Words compare caselessly; an unknown edge is none and an
// unknown alignment centred.
void QVInterfaceDrawerPlacement(
    QVStringRef at, QVStringRef aligned, uint32_t& r_edge, uint32_t& r_alignment);

// The stack whose rectangle places a new window: the default stack when it
// is open and visible, else the top stack when it is visible, else the
// fallback.
QVStack* QVInterfaceGetReferenceStack(QVStack* fallback);
// The shared core of every open: the trace flag cleared, the debugger's
// context pushed, the stack opened with the parent (null for none); a mode
// other than toplevel keeps the default stack as it was.
void QVInterfaceOpenStackWithParent(QVExecContext& context, QVStack& stack, QVStack* parent,
    const QVRectangle& rect, uint32_t mode, uint32_t edge, uint32_t alignment);

// "toplevel", "modeless", "palette" and "modal". By name, a stack that is not
// found puts "can't find stack" into an unset result and opens nothing.
void QVInterfaceOpenStackInMode(QVExecContext& context, QVStack& stack, uint32_t mode);
void QVInterfaceOpenStackByNameInMode(QVExecContext& context, QVStringRef name, uint32_t mode);
// "sheet" and "drawer": attached to the named stack (null or empty for
// none), or to the default stack when "this" stack was named. Error 582 for
// a parent that is not found or not open.
void QVInterfaceOpenStackAsSheet(
    QVExecContext& context, QVStack& stack, QVStringRef parent_name, bool this_stack);
void QVInterfaceOpenStackAsDrawer(QVExecContext& context, QVStack& stack, QVStringRef parent_name,
    bool this_stack, uint32_t edge, uint32_t alignment);
// "pulldown", "popup" and "option": the current target opens the stack as its
// menu (error 894 without one, 582 for its own stack); a popup point moves
// the mouse there first.
void QVInterfaceOpenStackAsMenu(
    QVExecContext& context, QVStack& stack, const QVPoint* point, uint32_t mode);
// "popup" of a button: over the stack under the mouse (else error 583),
// at the point when given (the mouse stack's coordinates), the button's
// menu opens as a popup menu; the mouse buttons held are first released,
// outside, on the target, so that no press stays pending.
void QVInterfacePopupButton(QVExecContext& context, QVObject& button, const QVPoint* point);
// "popup widget": shows a popup of the widget kind at the point (the mouse
// stack's coordinates; null: the mouse location) with the properties (null:
// none) and waits until it closes. What it closed with goes into "it" with
// "the result" cleared; when it closed with nothing or could not open (its
// error reported into the context), "it" is empty and "the result" is
// "Cancel".
void QVInterfacePopupWidget(
    QVExecContext& context, QVNameRef kind, const QVPoint* point, QVArrayRef properties);
// What shows the popup, installed by the widget layer: false when it could
// not open, with its error reported into the context; otherwise r_value is
// what it closed with as a script value (a new reference; null or empty:
// nothing). Without one every popup is cancelled.
using QVPopupWidgetService = bool (*)(QVExecContext& context, QVNameRef kind, QVPoint location,
    QVArrayRef properties, QVValueRef* r_value);
void QVInterfaceSetPopupWidgetService(QVPopupWidgetService service);

// The stack found by name from the stack of the running script, or null with
// "can't find stack" in an unset result.
QVStack* QVInterfaceFindStackOrReport(QVExecContext& context, QVStringRef name);

// Going to a card in a window mode (16 for the stack's own), visible or
// not, in the window of "this" stack; or in the window of another stack,
// named by its name or its window id (error 229 when that window is not
// open, is modal or a sheet). No card puts "No such card" into an unset
// result.
void QVInterfaceGoCard(
    QVExecContext& context, QVCard* card, uint32_t mode, bool visible, bool this_stack);
void QVInterfaceGoCardInWindow(
    QVExecContext& context, QVCard* card, QVStringRef window, bool visible, bool this_stack);
// The recent-card history: n steps (negative goes back), or to its oldest or
// newest card.
void QVInterfaceGoRecentCard(QVExecContext& context, int32_t steps);
void QVInterfaceGoRecentEnd(QVExecContext& context, bool oldest);
// "go home": the default stack closes when the card is of another stack.
void QVInterfaceGoHome(QVExecContext& context, QVCard* card);
// The home stack (the first top-level stack), or null.
QVStack* QVInterfaceGetHomeStack();

// "push": the default stack's current card, the card one step back in the
// recent cards, or the given card.
void QVInterfacePushCurrentCard(QVExecContext& context);
void QVInterfacePushRecentCard(QVExecContext& context);
void QVInterfacePushCard(QVExecContext& context, QVCard* card);
// "pop": the last pushed card (the home stack's current card when none is
// pushed) becomes current and its stack opens in its own mode; or, with a
// container, only its long id is given (a new reference; false when there
// is no card).
void QVInterfacePopCard(QVExecContext& context);
bool QVInterfacePopCardToValue(QVExecContext& context, QVStringRef& r_long_id);

// The message box: the stack named "Message Box", found from the running
// script's stack, opens as a palette at that stack's rectangle, or closes.
// Without such a stack neither does anything.
void QVInterfaceShowMessageBox(QVExecContext& context);
void QVInterfaceHideMessageBox(QVExecContext& context);

// "close": the stack (the default stack when null) closes and is released
// when nothing uses it.
void QVInterfaceCloseStack(QVExecContext& context, QVStack* stack);

// "start editing" a group (error 569 when its stack can't be modified),
// "stop editing" a group or whatever the default stack edits.
void QVInterfaceStartEditingGroup(QVExecContext& context, QVObject* group);
void QVInterfaceStopEditingGroup(QVExecContext& context, QVObject* group);
void QVInterfaceStopEditingDefaultStack(QVExecContext& context);
// "remove" group "from" card: a group inside a group is error 721; the card
// no longer shows the group, which becomes shared.
void QVInterfaceRemoveGroupFromCard(
    QVExecContext& context, QVObject* group, uint32_t part_id, QVObject* card);
