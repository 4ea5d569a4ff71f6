// The engine's undo list: what "undo" takes back. Each entry is a deleted
// control (which the list owns until it is put back or the list is
// cleared) or a control put back (which a second undo deletes again).
#pragma once

#include <stdint.h>

class QVControl;
class QVObject;

// Frees every entry: the deleted controls the list holds go to deferred
// deletion.
void QVUndoListClear();
// Takes a control DeleteFromOwner took out, with the group or card it was
// in and the layer it had on the card (1 the bottom), and sends
// "undoChanged" to its stack's current card. False when memory runs out
// (the control is then deleted).
bool QVUndoListPushDeletion(QVControl& control, QVObject* owner, uint16_t layer);
// Applies every entry: a deleted control goes back to its stack's current
// card at its layer; a control put back is deleted again (and a third undo
// puts it back once more). A control goes back into the group or onto the
// card it came from while that still exists, else onto the current card.
// False when nothing was undone.
bool QVUndoListUndo();
uint32_t QVUndoListCount();
