// The engine's undo list: the changes of the last user operation, each an
// (object, undo record) entry, that "undo" takes back all at once; a second
// undo takes them back again. The list does not read the records: each
// object applies and frees its own (QVObject::Undo and FreeUndo). Every
// operation that records clears the list first, so it holds the entries of
// one operation.
//
// The controls' own records: a control moved by the pointer tool (kind 0)
// or resized (kind 1; undo swaps the two rectangles, so undoing again
// redoes), a control deleted (kind 2; the entry owns the control until it
// is put back or the list is cleared) and a control put back (kind 3; a
// second undo deletes it again). Fields record their text edits (kinds
// 4-7) and images their editing (kind 8).
#pragma once

#include "QVRectangle.h"

#include "QVObjectHandle.h"

#include <stdint.h>

class QVControl;
class QVListNode;
class QVObject;

enum QVUndoKind : int32_t {
    kQVUndoMoved = 0,
    kQVUndoResized = 1,
    kQVUndoDeleted = 2,
    kQVUndoPutBack = 3,
    kQVUndoTextDeleted = 4,
    kQVUndoTextInserted = 5,
    kQVUndoTextReplaced = 6,
    kQVUndoTextMoved = 7,
    kQVUndoImageEdited = 8,
};

// One change, allocated by the code that records it and owned by the list
// once pushed. The kind says which members hold data.
struct QVUndoRecord {
    int32_t kind = kQVUndoMoved;
    // Moved: x and y hold the displacement. Resized: the other rectangle.
    QVRectangle rect {};
    // Deleted and put back: the layer on the card (1 the bottom) and the
    // group or card the control was in. The pointer finds an owner that went
    // with the same deletion (its handles are cut) once it is back.
    uint16_t layer = 0;
    QVObjectHandle owner;
    QVObject* owner_object = nullptr;
    // Text edits: the offset of the change, a second offset (a move's
    // destination), whether a paragraph break went, the length of the new
    // text, and the styled text taken out (a ring of paragraphs, owned and
    // freed by the field's FreeUndo).
    int32_t offset = 0;
    int32_t second_offset = 0;
    uint8_t paragraph_break = 0;
    int32_t length = 0;
    QVListNode* paragraphs = nullptr;
    // Image edits: the image editor's own data, freed by the image.
    void* data = nullptr;
    // Set by the object's Undo: whether it changed anything, and whether
    // the record can never apply again (the entry is then dropped).
    bool applied = false;
    bool spent = false;
};

// Appends (object, record) at the tail and sends "undoChanged" to the
// current card of the object's stack. The list owns the record from here;
// false when memory runs out (the record is then freed as the list would,
// a deleted control with it).
bool QVUndoListPush(QVObject& object, QVUndoRecord* record);
// Destroys every entry: the object frees its record, a deleted control the
// list holds goes to deferred deletion.
void QVUndoListClear();
// Takes a control DeleteFromOwner took out, with the group or card it was
// in and the layer it had on the card (1 the bottom). False when memory
// runs out (the control is then deleted).
bool QVUndoListPushDeletion(QVControl& control, QVObject* owner, uint16_t layer);
// A control the pointer tool moved by (dx, dy), and one whose rectangle it
// is about to change (the rectangle it had). False when memory runs out.
bool QVUndoListPushMove(QVControl& control, int16_t dx, int16_t dy);
bool QVUndoListPushRectangle(QVControl& control, const QVRectangle& rect);
// Applies every entry; the list then holds them in reverse order, ready for
// a second undo to reverse the change again. Deleted controls go back last
// deleted first (a group before the controls that were in it) and are
// deleted again in the order they were deleted, so their entries keep
// their order. False when the list was empty or nothing could be undone.
bool QVUndoListUndo();
// False while the list surely holds no entry and no undo is applying (set
// by every push and undo, cleared when a removal finds the list empty): a
// control's deletion then has nothing to look for, and asks with no call.
extern bool g_undoListMayHold;
void QVUndoListRemoveObjectEntries(QVObject& object);
// Destroys every entry of the object (called as it is destroyed, or as a
// field closes its shown text).
inline void QVUndoListRemoveObject(QVObject& object)
{
    if (g_undoListMayHold) [[unlikely]]
        QVUndoListRemoveObjectEntries(object);
}
// The head entry's object and record, null when the list is empty.
QVObject* QVUndoListGetFirstObject();
QVUndoRecord* QVUndoListGetFirstRecord();
uint32_t QVUndoListCount();
// Whether the undo running now has put the object back already (a control
// goes back into a group put back before it).
bool QVUndoListIsPutBack(const QVObject* object);
