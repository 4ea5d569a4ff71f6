// The undo list's entries, pushing, undoing and dropping them.

#include "QVUndoList.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVPredefinedNames.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

struct UndoEntry {
    // A plain pointer: the object leaves the list as it is destroyed. The
    // handle tells an object still in the tree from one that left it
    // without the list hearing (its handles are cut); an entry that owns a
    // deleted control has no handle.
    QVObject* object;
    QVObjectHandle handle;
    QVUndoRecord* record;
};

// Never destroyed, and read with no guard: every control's deletion asks
// whether the list is empty.
std::vector<UndoEntry>& s_entries = *new std::vector<UndoEntry>;

std::vector<UndoEntry>& Entries()
{
    return s_entries;
}

// The entries an undo is applying now, taken off the list meanwhile.
std::vector<UndoEntry>* s_applying = nullptr;

void Dispose(QVControl& control)
{
    if (control.GetDeletedObjectPool() != nullptr)
        control.ScheduleDeletion();
    else
        delete &control;
}

// The object frees what its record holds; a deleted control nobody else
// owns goes with the record.
void Destroy(UndoEntry& entry)
{
    QVObject* object = entry.object;
    QVUndoRecord* record = entry.record;
    entry.object = nullptr;
    entry.record = nullptr;
    if (object != nullptr) {
        object->FreeUndo(record);
        if (record->kind == kQVUndoDeleted)
            if (QVControl* control = QVControlOf(object)) Dispose(*control);
    }
    delete record;
}

void DestroyAll(std::vector<UndoEntry>& entries)
{
    std::vector<UndoEntry> taken;
    taken.swap(entries);
    for (UndoEntry& entry : taken)
        Destroy(entry);
}

void SendUndoChanged(const QVObject& object)
{
    QVStack* stack = QVStackOf(object);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (card != nullptr) QVCardSendMessage(*card, kQVNameUndoChanged, 0);
}

// Whether the entry's object is still there to apply the record to: in the
// tree, or a deleted control the entry holds.
bool Reachable(const UndoEntry& entry)
{
    if (entry.object == nullptr) return false;
    return entry.record->kind == kQVUndoDeleted || entry.handle.GetObject() == entry.object;
}

// Applies one entry; the handle follows the object into or out of the tree.
bool Apply(UndoEntry& entry)
{
    if (!Reachable(entry)) {
        entry.record->spent = true;
        return false;
    }
    entry.record->applied = false;
    entry.object->Undo(entry.record);
    if (entry.object == nullptr) return false;
    entry.handle.SetObject(entry.record->kind == kQVUndoDeleted ? nullptr : entry.object);
    return entry.record->applied;
}

} // namespace

bool QVUndoListPush(QVObject& object, QVUndoRecord* record)
{
    UndoEntry entry { &object, QVObjectHandle(), record };
    if (record->kind != kQVUndoDeleted) entry.handle.SetObject(&object);
    try {
        Entries().push_back(entry);
        g_undoListMayHold = true;
    } catch (const std::bad_alloc&) {
        Destroy(entry);
        return false;
    }
    SendUndoChanged(object);
    return true;
}

void QVUndoListClear()
{
    DestroyAll(Entries());
}

bool QVUndoListPushDeletion(QVControl& control, QVObject* owner, uint16_t layer)
{
    auto* record = new (std::nothrow) QVUndoRecord;
    if (record == nullptr) {
        Dispose(control);
        return false;
    }
    record->kind = kQVUndoDeleted;
    record->layer = layer;
    record->owner.SetObject(owner);
    record->owner_object = owner;
    return QVUndoListPush(control, record);
}

bool QVUndoListPushMove(QVControl& control, int16_t dx, int16_t dy)
{
    auto* record = new (std::nothrow) QVUndoRecord;
    if (record == nullptr) return false;
    record->kind = kQVUndoMoved;
    record->rect = { dx, dy, 0, 0 };
    return QVUndoListPush(control, record);
}

bool QVUndoListPushRectangle(QVControl& control, const QVRectangle& rect)
{
    auto* record = new (std::nothrow) QVUndoRecord;
    if (record == nullptr) return false;
    record->kind = kQVUndoResized;
    record->rect = rect;
    return QVUndoListPush(control, record);
}

bool QVUndoListUndo()
{
    if (Entries().empty()) return false;
    std::vector<UndoEntry> applying;
    applying.swap(Entries());
    s_applying = &applying;
    const int32_t first_kind = applying.front().record->kind;
    // Controls go back last deleted first and are deleted again in the
    // order they were deleted; every other change is taken back first to
    // last, and the list turns round so that a second undo reverses it.
    const bool restoring = first_kind == kQVUndoDeleted;
    const bool keep_order = restoring || first_kind == kQVUndoPutBack;
    bool undone = false;
    const size_t count = applying.size();
    for (size_t step = 0; step < count; step++) {
        const bool done = Apply(applying[restoring ? count - 1 - step : step]);
        undone = undone || done;
    }
    s_applying = nullptr;
    // An entry whose object went or whose record cannot apply again leaves
    // the list.
    std::vector<UndoEntry> kept;
    kept.reserve(applying.size());
    for (UndoEntry& entry : applying) {
        if (entry.object == nullptr || entry.record->spent)
            Destroy(entry);
        else
            kept.push_back(entry);
    }
    if (!keep_order) std::reverse(kept.begin(), kept.end());
    // What an applied record pushed meanwhile follows.
    for (UndoEntry& entry : Entries())
        kept.push_back(entry);
    Entries().swap(kept);
    // A control deleted while the entries were off the list may have found
    // it empty.
    g_undoListMayHold = true;
    return undone;
}

namespace {

[[gnu::noinline]] void RemoveObjectEntries(QVObject& object)
{
    std::vector<UndoEntry> dropped;
    std::erase_if(Entries(), [&](UndoEntry& entry) {
        if (entry.object != &object) return false;
        dropped.push_back(entry);
        return true;
    });
    // The object is going (a deleted control the list holds goes only with
    // its entry): it frees what its records hold, never itself again.
    for (UndoEntry& entry : dropped) {
        object.FreeUndo(entry.record);
        delete entry.record;
    }
    // An entry being applied now keeps its record until the undo is over;
    // the object frees what the record holds while it still can.
    if (s_applying != nullptr)
        for (UndoEntry& entry : *s_applying)
            if (entry.object == &object) {
                object.FreeUndo(entry.record);
                entry.object = nullptr;
            }
}

} // namespace

bool g_undoListMayHold = false;

void QVUndoListRemoveObjectEntries(QVObject& object)
{
    if (Entries().empty() && s_applying == nullptr) {
        g_undoListMayHold = false;
        return;
    }
    RemoveObjectEntries(object);
}

QVObject* QVUndoListGetFirstObject()
{
    return Entries().empty() ? nullptr : Entries().front().object;
}

QVUndoRecord* QVUndoListGetFirstRecord()
{
    return Entries().empty() ? nullptr : Entries().front().record;
}

uint32_t QVUndoListCount()
{
    return uint32_t(Entries().size());
}

bool QVUndoListIsPutBack(const QVObject* object)
{
    if (s_applying == nullptr || object == nullptr) return false;
    for (const UndoEntry& entry : *s_applying)
        if (entry.object == object && entry.record->kind == kQVUndoPutBack) return true;
    return false;
}
