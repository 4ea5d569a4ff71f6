// The engine's undo list: what "undo" takes back. Each entry is a deleted
// control (which the list owns until it is put back or the list is
// cleared), a control put back (which a second undo deletes again), or a
// control moved or resized by the pointer tool (a second undo redoes it).
#pragma once

#include "QVRectangle.h"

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
// A control the pointer tool moved by (dx, dy), and one whose rectangle it
// is about to change (the rectangle it had): each sends "undoChanged" to
// its stack's current card. False when memory runs out.
bool QVUndoListPushMove(QVControl& control, int16_t dx, int16_t dy);
bool QVUndoListPushRectangle(QVControl& control, const QVRectangle& rect);
// Applies every entry: a moved control moves back (one with lockLocation
// stays), a resized one takes its other rectangle; a deleted control goes back to its stack's current
// card at its layer; a control put back is deleted again (and a third undo
// puts it back once more). A control goes back into the group or onto the
// card it came from while that still exists, else onto the current card.
// False when nothing was undone.
bool QVUndoListUndo();
uint32_t QVUndoListCount();
