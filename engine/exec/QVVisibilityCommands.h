// What "show", "hide", "lock", "unlock", "save", "compact", "select" and the
// enable family of statements do: visibility of objects, cards, groups, the
// menu bar, the task bar and the message box; the interface locks and the
// screen lock; saving and compacting stacks; the selected objects and the
// boolean properties the enable family sets. Each takes the execution
// context first and leaves a failure as an execution error in it.
#pragma once

#include "QVRectangle.h"

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
class QVObject;
class QVStatement;

// Show and hide. Showing first moves the object's part to the point (when
// one is given); a refused move stops before the object is shown.
void QVInterfaceExecShowObject(
    QVExecContext& context, QVObject* object, uint32_t part, const QVPoint* point);
void QVInterfaceExecHideObject(QVExecContext& context, QVObject* object, uint32_t part);
// Steps through that many cards of the default stack, each in turn
// becoming the current card; all of them, or the marked ones.
// With a visual effect: the effect statement runs first (queuing its
// effect; a failure is error 543 for show, 245 for hide), the object
// changes with the screen locked, and the queued effects play over its
// area (a card's or stack's rectangle, a control's effective one). While
// the screen is locked the object only changes and the effect is not run.
void QVInterfaceExecShowObjectWithEffect(QVExecContext& context, QVObject* object, uint32_t part,
    const QVPoint* point, QVStatement& effect);
void QVInterfaceExecHideObjectWithEffect(
    QVExecContext& context, QVObject* object, uint32_t part, QVStatement& effect);
void QVInterfaceExecShowCards(QVExecContext& context, uint32_t count);
void QVInterfaceExecShowAllCards(QVExecContext& context);
void QVInterfaceExecShowMarkedCards(QVExecContext& context);
// The show-groups flag ("the showgroups").
void QVInterfaceExecShowGroups(QVExecContext& context);
void QVInterfaceExecHideGroups(QVExecContext& context);
void QVInterfaceExecShowMenuBar(QVExecContext& context);
void QVInterfaceExecHideMenuBar(QVExecContext& context);
void QVInterfaceExecShowTaskBar(QVExecContext& context);
void QVInterfaceExecHideTaskBar(QVExecContext& context);
// The stack named "Message Box": opened as a palette at the rectangle of
// the script's stack, or closed; nothing when there is none.
void QVInterfaceExecShowMessageBox(QVExecContext& context);
void QVInterfaceExecHideMessageBox(QVExecContext& context);

// The interface locks.
void QVInterfaceExecLockCursor(QVExecContext& context);
void QVInterfaceExecUnlockCursor(QVExecContext& context);
void QVInterfaceExecLockMenus(QVExecContext& context);
void QVInterfaceExecUnlockMenus(QVExecContext& context);
void QVInterfaceExecLockMoves(QVExecContext& context);
void QVInterfaceExecUnlockMoves(QVExecContext& context);
void QVInterfaceExecLockRecent(QVExecContext& context);
void QVInterfaceExecUnlockRecent(QVExecContext& context);
void QVEngineExecLockColormap(QVExecContext& context);
void QVEngineExecUnlockColormap(QVExecContext& context);
bool QVEngineIsColormapLocked();
// The screen lock count; unlocking to 0 plays the queued visual effects
// over the saved effect area.
void QVInterfaceExecLockScreen(QVExecContext& context);
void QVInterfaceExecUnlockScreen(QVExecContext& context);
// Runs the effect statement (its failure is error 613 and leaves the
// screen locked), then unlocks as above.
void QVInterfaceExecUnlockScreenWithEffect(QVExecContext& context, QVStatement& effect);
// When the screen is not locked yet, the rectangle (the default stack's
// current card's when none is given) becomes the effect area; the lock
// count is raised either way.
void QVInterfaceExecLockScreenForEffect(QVExecContext& context, const QVRectangle* rect);
// Installs the effect queue as what unlocking the screen plays.
void QVInterfaceInstallEffectsPlayer();

// A stack-file format "major.minor[.patch]" as a version: major * 1000 +
// minor * 100 + patch * 10, within 2400-8098 or exactly 8100. False
// otherwise (error 632 in the context).
bool QVInterfaceParseStackFileFormat(
    QVExecContext& context, QVStringRef format, uint32_t& r_version);
// Saves the stack to the file (null or empty for its own) in the version:
// the format when one is given, else the newest when asked, else the
// stack-file-version setting. Clears "the result" first; the disk category
// must be allowed (error 679). A failed write leaves its reason in "the
// result" and the previous file in place.
void QVInterfaceExecSaveStack(QVExecContext& context, QVObject* stack, QVStringRef file,
    QVStringRef format, bool newest_format);
// Leaves edit-group mode and drops the controls' per-card data, in the
// stack and each of its substacks.
void QVEngineExecCompactStack(QVExecContext& context, QVObject* stack);

// The selection: emptied, or replaced by the objects (error 93 for one that
// cannot be selected; the objects before it stay selected).
void QVInterfaceExecSelectEmpty(QVExecContext& context);
void QVInterfaceExecSelectObjects(QVExecContext& context, QVObject* const* objects, uint32_t count);
// "select" of text: a field's whole text, the code-unit range of a chunk,
// or an insertion point before or after it; a button's menu line holding
// the chunk's start (its first line for the whole text). Error 93 for an
// object that is not open, 65 for one that holds no text.
constexpr uint32_t kQVSelectAfter = 1;
constexpr uint32_t kQVSelectBefore = 4;
// The start of the menu line holding the offset of a button's menu text,
// and the edit of that item's markup the enable family makes: disabled
// (property 260) true disables and false enables, hilite (469) true
// hilites and false unhilites.
uint32_t QVInterfaceMenuLineStart(QVObject& button, uint32_t offset);
void QVInterfaceExecEditMenuItem(
    QVExecContext& context, QVObject* button, uint32_t line_start, uint32_t property, bool value);
void QVInterfaceExecSelectText(QVExecContext& context, QVObject* object, uint32_t preposition,
    bool whole, uint32_t start, uint32_t end);

// The enable family: the object's boolean property (disabled or hilite)
// for the part; false when the object refuses it.
bool QVInterfaceExecSetObjectFlag(
    QVExecContext& context, QVObject* object, uint32_t part, uint32_t property, bool value);
