// The undo list's entries and undoing them.

#include "QVUndoList.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVObjectHandle.h"
#include "QVPredefinedNames.h"

#include <new>
#include <vector>

namespace {

enum class UndoKind : uint8_t {
    // The control was deleted: undo puts it back.
    Restore,
    // The control was put back: undo deletes it again.
    DeleteAgain,
};

struct UndoEntry {
    UndoKind kind;
    // Owned while the control is out of the tree.
    QVControl* deleted;
    // The control while it is back in the tree (it may go away meanwhile).
    QVObjectHandle restored;
    // The group or card the control was in; the pointer finds an owner that
    // went with the same deletion (its handles are cut) once it is back.
    QVObjectHandle owner;
    QVObject* owner_object;
    uint16_t layer;
};

std::vector<UndoEntry>& Entries()
{
    static std::vector<UndoEntry> s_entries;
    return s_entries;
}

void Dispose(QVControl& control)
{
    if (control.GetDeletedObjectPool() != nullptr)
        control.ScheduleDeletion();
    else
        delete &control;
}

// The owner a control goes back into: still in the tree, or put back by
// this undo before it.
QVObject* OwnerOf(const UndoEntry& entry)
{
    if (QVObject* owner = entry.owner.GetObject()) return owner;
    for (const UndoEntry& other : Entries())
        if (other.kind == UndoKind::DeleteAgain && other.restored.GetObject() == entry.owner_object)
            return entry.owner_object;
    return nullptr;
}

// Puts the control back; an entry whose control cannot go back is dropped
// with it.
bool Restore(UndoEntry& entry)
{
    QVControl* control = entry.deleted;
    entry.deleted = nullptr;
    if (!control->Restore(OwnerOf(entry), entry.layer)) {
        Dispose(*control);
        return false;
    }
    entry.restored.SetObject(control);
    entry.kind = UndoKind::DeleteAgain;
    return true;
}

bool DeleteAgain(UndoEntry& entry)
{
    QVControl* control = QVControlOf(entry.restored.GetObject());
    if (control == nullptr) return false;
    uint16_t layer = control->GetLayerOnCard(0);
    QVObject* parent = control->GetParent();
    QVObject* owner = parent != nullptr && parent->GetType() == kQVObjectTypeGroup ? parent
                                                                                   : control->GetCard(0);
    if (!control->DeleteFromOwner()) return false;
    entry.owner.SetObject(owner);
    entry.owner_object = owner;
    entry.restored.SetObject(nullptr);
    entry.deleted = control;
    entry.layer = layer;
    entry.kind = UndoKind::Restore;
    return true;
}

} // namespace

void QVUndoListClear()
{
    std::vector<UndoEntry> entries;
    entries.swap(Entries());
    for (UndoEntry& entry : entries)
        if (entry.deleted != nullptr) Dispose(*entry.deleted);
}

bool QVUndoListPushDeletion(QVControl& control, QVObject* owner, uint16_t layer)
{
    QVStack* stack = QVStackOf(control);
    try {
        Entries().push_back(
            { UndoKind::Restore, &control, QVObjectHandle(), QVObjectHandle(owner), owner, layer });
    } catch (const std::bad_alloc&) {
        Dispose(control);
        return false;
    }
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (card != nullptr) QVCardSendMessage(*card, kQVNameUndoChanged, 0);
    return true;
}

bool QVUndoListUndo()
{
    std::vector<UndoEntry>& entries = Entries();
    if (entries.empty()) return false;
    // Controls go back last deleted first, so that a group is back before
    // the controls that were in it; they are deleted again in the order
    // they were deleted.
    bool restoring = entries.front().kind == UndoKind::Restore;
    bool undone = false;
    size_t count = entries.size();
    for (size_t step = 0; step < count; step++) {
        UndoEntry& entry = entries[restoring ? count - 1 - step : step];
        bool done = entry.kind == UndoKind::Restore ? Restore(entry) : DeleteAgain(entry);
        undone = undone || done;
    }
    // A control that could not go back, or that went away, leaves the list.
    std::erase_if(entries, [](const UndoEntry& entry) {
        return entry.deleted == nullptr && entry.restored.GetObject() == nullptr;
    });
    return undone;
}

uint32_t QVUndoListCount()
{
    return uint32_t(Entries().size());
}
