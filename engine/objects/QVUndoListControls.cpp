// A control taking back what the pointer tool and the delete command did:
// a move, a resize, a deletion and the putting back of a deleted control.

#include "QVControl.h"
#include "QVInputEvents.h"
#include "QVPropertyIds.h"
#include "QVSelectionServices.h"
#include "QVUndoList.h"

#include "QVObjectHandle.h"
#include "QVPredefinedNames.h"

namespace {

// The owner a control goes back into: still in the tree, or put back by
// this undo before it.
QVObject* OwnerOf(const QVUndoRecord& record)
{
    if (QVObject* owner = record.owner.GetObject()) return owner;
    return QVUndoListIsPutBack(record.owner_object) ? record.owner_object : nullptr;
}

} // namespace

void QVControl::Undo(QVUndoRecord* record)
{
    switch (record->kind) {
    case kQVUndoMoved: {
        // A control with lockLocation stays; the record then holds the
        // opposite move, so undoing again redoes it.
        if (!IsMovable()) return;
        QVRectangle rect = GetRect();
        rect.x = int16_t(rect.x - record->rect.x);
        rect.y = int16_t(rect.y - record->rect.y);
        record->rect.x = int16_t(-record->rect.x);
        record->rect.y = int16_t(-record->rect.y);
        MoveAndRedraw(rect);
        MarkStackEdited(kQVPropertyLocation);
        record->applied = true;
        return;
    }
    case kQVUndoResized: {
        QVRectangle rect = GetRect();
        MoveAndRedraw(record->rect);
        record->rect = rect;
        MarkStackEdited(kQVPropertyRectangle);
        record->applied = true;
        return;
    }
    case kQVUndoDeleted:
        // A control that cannot go back is dropped with its entry.
        if (!Restore(OwnerOf(*record), record->layer)) {
            record->spent = true;
            return;
        }
        record->kind = kQVUndoPutBack;
        record->applied = true;
        // The control comes back selected; it hears of it once the undo is
        // over.
        if (auto add = QVSelectionServicesGet().add) add(*this, QVSelectionNotify::Silent);
        QVObjectAddTimer(*this, kQVNameSelectedObjectChanged, 0);
        return;
    case kQVUndoPutBack: {
        const uint16_t layer = GetLayerOnCard(0);
        QVObject* parent = GetParent();
        QVObject* owner
            = parent != nullptr && parent->GetType() == kQVObjectTypeGroup ? parent : GetCard(0);
        if (!DeleteFromOwner()) return;
        record->owner.SetObject(owner);
        record->owner_object = owner;
        record->layer = layer;
        record->kind = kQVUndoDeleted;
        record->applied = true;
        return;
    }
    default:
        return;
    }
}
