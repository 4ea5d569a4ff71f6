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
    // The group or card the control was in.
    QVObjectHandle owner;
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

// Puts the control back; an entry whose control cannot go back is dropped
// with it.
bool Restore(UndoEntry& entry)
{
    QVControl* control = entry.deleted;
    entry.deleted = nullptr;
    if (!control->Restore(entry.owner.GetObject(), entry.layer)) {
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
        Entries().push_back({ UndoKind::Restore, &control, QVObjectHandle(), QVObjectHandle(owner), layer });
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
    bool undone = false;
    std::vector<UndoEntry>& entries = Entries();
    for (size_t index = 0; index < entries.size();) {
        UndoEntry& entry = entries[index];
        bool done = entry.kind == UndoKind::Restore ? Restore(entry) : DeleteAgain(entry);
        undone = undone || done;
        // A control that could not go back, or that went away, leaves the list.
        if (entry.deleted == nullptr && entry.restored.GetObject() == nullptr)
            entries.erase(entries.begin() + ptrdiff_t(index));
        else
            index++;
    }
    return undone;
}

uint32_t QVUndoListCount()
{
    return uint32_t(Entries().size());
}
