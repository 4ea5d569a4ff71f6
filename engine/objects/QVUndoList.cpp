// The undo list's entries and undoing them.

#include "QVUndoList.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVInputEvents.h"
#include "QVPropertyIds.h"
#include "QVSelectionServices.h"
#include "QVStack.h"

#include "QVObjectHandle.h"
#include "QVPredefinedNames.h"

#include <new>
#include <vector>

namespace {

enum class UndoKind : uint8_t {
    // The control was moved by (dx, dy): undo moves it back, and the entry
    // then holds the opposite move, so undoing again redoes it.
    Move,
    // The control had another rectangle: undo swaps the two.
    Rectangle,
    // The control was deleted: undo puts it back.
    Restore,
    // The control was put back: undo deletes it again.
    DeleteAgain,
};

struct UndoEntry {
    UndoKind kind;
    // Owned while the control is out of the tree.
    QVControl* deleted;
    // The control while it is in the tree (it may go away meanwhile): put
    // back, moved or resized.
    QVObjectHandle restored;
    // The group or card the control was in; the pointer finds an owner that
    // went with the same deletion (its handles are cut) once it is back.
    QVObjectHandle owner;
    QVObject* owner_object;
    uint16_t layer;
    // A move's displacement, or the other rectangle.
    QVRectangle rect;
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
    // The control comes back selected; it hears of it once the undo is
    // over.
    if (auto add = QVSelectionServicesGet().add) add(*control, QVSelectionNotify::Silent);
    QVObjectAddTimer(*control, kQVNameSelectedObjectChanged, 0);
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

// A moved control goes back (a control with lockLocation stays); a resized
// one takes its other rectangle.
bool MoveBack(UndoEntry& entry)
{
    QVControl* control = QVControlOf(entry.restored.GetObject());
    if (control == nullptr || !control->IsMovable()) return false;
    QVRectangle rect = control->GetRect();
    rect.x = int16_t(rect.x - entry.rect.x);
    rect.y = int16_t(rect.y - entry.rect.y);
    entry.rect.x = int16_t(-entry.rect.x);
    entry.rect.y = int16_t(-entry.rect.y);
    control->MoveAndRedraw(rect);
    control->MarkStackEdited(kQVPropertyLocation);
    return true;
}

bool SwapRectangle(UndoEntry& entry)
{
    QVControl* control = QVControlOf(entry.restored.GetObject());
    if (control == nullptr) return false;
    QVRectangle rect = control->GetRect();
    control->MoveAndRedraw(entry.rect);
    entry.rect = rect;
    control->MarkStackEdited(kQVPropertyRectangle);
    return true;
}

bool Apply(UndoEntry& entry)
{
    switch (entry.kind) {
    case UndoKind::Move: return MoveBack(entry);
    case UndoKind::Rectangle: return SwapRectangle(entry);
    case UndoKind::Restore: return Restore(entry);
    case UndoKind::DeleteAgain: break;
    }
    return DeleteAgain(entry);
}

void SendUndoChanged(QVControl& control)
{
    QVStack* stack = QVStackOf(control);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (card != nullptr) QVCardSendMessage(*card, kQVNameUndoChanged, 0);
}

bool Push(QVControl& control, UndoEntry entry)
{
    try {
        Entries().push_back(entry);
    } catch (const std::bad_alloc&) {
        return false;
    }
    SendUndoChanged(control);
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
    if (Push(control,
            { UndoKind::Restore, &control, QVObjectHandle(), QVObjectHandle(owner), owner, layer, {} }))
        return true;
    Dispose(control);
    return false;
}

bool QVUndoListPushMove(QVControl& control, int16_t dx, int16_t dy)
{
    return Push(control,
        { UndoKind::Move, nullptr, QVObjectHandle(&control), QVObjectHandle(), nullptr, 0,
            { dx, dy, 0, 0 } });
}

bool QVUndoListPushRectangle(QVControl& control, const QVRectangle& rect)
{
    return Push(control,
        { UndoKind::Rectangle, nullptr, QVObjectHandle(&control), QVObjectHandle(), nullptr, 0, rect });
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
        bool done = Apply(entry);
        undone = undone || done;
    }
    // A control that could not go back, or that went away, leaves the list
    // (the entries of moves and rectangles hold their controls weakly, so a
    // control that is destroyed leaves its entry behind for this to drop).
    std::erase_if(entries, [](const UndoEntry& entry) {
        return entry.deleted == nullptr && entry.restored.GetObject() == nullptr;
    });
    return undone;
}

uint32_t QVUndoListCount()
{
    return uint32_t(Entries().size());
}
