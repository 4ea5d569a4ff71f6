// The object commands' work: creating cards, groups and stacks from the
// templates, cloning, grouping and ungrouping controls, placing a group on
// a card, deleting objects and undoing a deletion. Each operation that
// makes an object puts its long id into "it"; every refusal is found before
// the first change, so a refused command changes nothing.
#pragma once

#include "QVControl.h"

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
class QVObject;

// An object and the id of the card it is seen through (0 the current one).
struct QVObjectAndPart {
    QVObject* object;
    uint32_t part;
};

// "create" of a control of the type (45 and 48 a group; the classes not
// built yet end with error 1000 naming the class) in the container (a card
// or a group; null for the default stack's current card). Error 134 when
// the stack may not be changed.
void QVInterfaceCreateControl(QVExecContext& context, QVStringRef name, uint32_t type,
    QVObject* container, QVAttachVisibility visibility);
// "create widget ... as kind": a widget of the kind (bound before it is
// placed, with the state given, null for none) made as any control is.
void QVInterfaceCreateWidget(QVExecContext& context, QVStringRef name, QVNameRef kind,
    QVValueRef state, QVObject* container, QVAttachVisibility visibility);
// "create card" in the stack (null for the default stack): the new card
// shows the current card's background groups and comes after it; the stack
// goes to it. Error 134 when the stack may not be changed.
void QVInterfaceCreateCard(QVExecContext& context, QVStringRef name, QVObject* stack);
// "create stack": a new main stack copied from the stack template, opened;
// with a main stack it becomes that stack's substack, with a group it gets a
// copy of the group. The default stack stays what it was.
void QVInterfaceCreateStack(QVExecContext& context, QVStringRef name, QVObject* main_or_group,
    QVAttachVisibility visibility);
// "create script only stack": an invisible script-only stack with one card,
// opened.
void QVInterfaceCreateScriptOnlyStack(QVExecContext& context, QVStringRef name);
// "clone": a card (into the default stack, error 105 when that may not be
// changed), a group or control (beside itself, cascaded; error 105 when its
// stack may not be changed, 104 for the group its stack edits), or a stack
// (a new main stack with copies of its cards, named "Copy of " and the
// stack's name unless a name is given). Anything else is error 104.
void QVInterfaceClone(QVExecContext& context, QVObjectAndPart object, QVStringRef name,
    QVAttachVisibility visibility);
// "group": every object must be a control directly on one card (796 for one
// inside a group, 782 for two cards, 723 for a shared group); they become
// the children of a new group, the one the last "ungroup" took apart when
// there is one.
void QVInterfaceGroupObjects(QVExecContext& context, const QVObjectAndPart* objects, uint32_t count);
// "ungroup": the group's children go onto its card at the top and the
// group is kept for the next "group". Error 607 for what is not a group.
void QVInterfaceUngroup(QVExecContext& context, QVObjectAndPart group);
// The forms without objects act on the selection. "group": the selected
// controls are grouped and the new group becomes the selection ("it" empty
// when nothing is selected; status 0 when something selected is no
// control). "ungroup": the first selected object must be a group, else
// error 607 (nothing happens without a top stack). "delete": the selected
// objects go as "delete" of them would.
void QVInterfaceGroupSelection(QVExecContext& context);
void QVInterfaceUngroupSelection(QVExecContext& context);
void QVInterfaceDeleteSelection(QVExecContext& context);
// Fills the stack's editing services: its Delete, copy and cut keys act on
// the selected objects as the commands without objects do.
void QVSelectionCommandsInstall();
// "the selectedObjects": the long ids of the selected objects, one a line,
// in the order they were selected.
void QVInterfaceGetSelectedObjects(QVExecContext& context, QVStringRef& r_list);
// "place": the group becomes shared and shows on the card as well. Error
// 389 for a group inside a group, 386 for a card of another stack or one
// that shows the group already.
void QVInterfacePlaceGroup(QVExecContext& context, QVObject* group, QVObject* card);
// "delete" of objects, in order: controls go to the undo list, cards and
// stacks go for good. Error 76 when one refuses (the objects before it are
// gone; every object is checked before the first goes).
void QVInterfaceDeleteObjects(QVExecContext& context, const QVObjectAndPart* objects, uint32_t count);
// "undo": takes the last deletion back (a second undo deletes again).
void QVInterfaceUndo(QVExecContext& context);

// At shutdown: the undo list and the groups "ungroup" kept.
void QVObjectCommandsFinalize();
// The number of groups kept for the next "group".
uint32_t QVObjectCommandsUngroupedCount();
