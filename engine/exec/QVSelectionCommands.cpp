// The forms of "group", "ungroup" and "delete" that act on the selected
// objects rather than on named ones.

#include "QVObjectCommands.h"

#include "QVClipboardCommands.h"
#include "QVEditingServices.h"

#include "QVErrorNumbers.h"
#include "QVGroup.h"
#include "QVStackList.h"

#include "QVSelectionList.h"

#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <vector>

namespace {

// The selected objects as the commands take them, each seen through the
// current card. A copy: the commands change the selection as they go.
std::vector<QVObjectAndPart> SelectedObjects()
{
    std::vector<QVObjectAndPart> objects;
    if (g_selectionList == nullptr) return objects;
    for (QVObject* object : g_selectionList->GetObjects())
        objects.push_back({ object, 0 });
    return objects;
}

} // namespace

void QVInterfaceGroupSelection(QVExecContext& context)
{
    std::vector<QVObjectAndPart> objects = SelectedObjects();
    if (objects.empty()) {
        if (!context.SetItToEmpty()) context.ThrowOutOfMemory();
        return;
    }
    for (const QVObjectAndPart& object : objects)
        if (QVControlOf(object.object) == nullptr) {
            context.SetStatus(kQVExecStatusError);
            return;
        }
    QVInterfaceGroupObjects(context, objects.data(), uint32_t(objects.size()));
    if (context.HasError()) return;
    // The new group stands for its controls in the selection.
    g_selectionList->Clear(true);
    QVObject* group = nullptr;
    if (QVControl* first = QVControlOf(objects.front().object)) group = first->GetParent();
    if (group != nullptr && group->GetType() == kQVObjectTypeGroup) g_selectionList->Add(group, true);
}

void QVInterfaceUngroupSelection(QVExecContext& context)
{
    if (QVOpenStacks().GetTopStack() == nullptr) return;
    QVObject* first = g_selectionList != nullptr ? g_selectionList->GetFirst() : nullptr;
    if (first == nullptr || first->GetType() != kQVObjectTypeGroup) {
        context.Throw(kQVExecErrorUngroupNotGroup);
        return;
    }
    QVInterfaceUngroup(context, { first, 0 });
}

void QVInterfaceDeleteSelection(QVExecContext& context)
{
    // Fields and images keep no selection of their own yet, so the selected
    // objects are what goes.
    std::vector<QVObjectAndPart> objects = SelectedObjects();
    if (objects.empty()) return;
    QVInterfaceDeleteObjects(context, objects.data(), uint32_t(objects.size()));
}

void QVInterfaceGetSelectedObjects(QVExecContext& context, QVStringRef& r_list)
{
    QVStringRef list = nullptr;
    if (!QVStringCreateMutable(0, &list)) return context.ThrowOutOfMemory();
    bool first = true;
    for (const QVObjectAndPart& object : SelectedObjects()) {
        QVStringRef name = nullptr;
        bool added = object.object->GetNameProperty(kQVNameFormLongId, 0, name)
            && (first || QVStringAppendNativeChar(list, '\n')) && QVStringAppend(list, name);
        if (name != nullptr) QVValueRelease(name);
        if (!added) {
            QVValueRelease(list);
            return context.ThrowOutOfMemory();
        }
        first = false;
    }
    if (!QVStringCopyAndRelease(list, &r_list)) context.ThrowOutOfMemory();
}

namespace {

// The stack's editing keys on the selected objects: Delete deletes them,
// the copy and cut keys put them on the clipboard (the cut ones go). Each
// answers whether there was a selection to act on.
bool EditSelection(bool copy, bool cut)
{
    if (g_selectionList == nullptr || g_selectionList->GetCount() == 0) return false;
    QVExecContext context;
    if (!copy) {
        QVInterfaceDeleteSelection(context);
        return true;
    }
    std::vector<QVObject*> selected = g_selectionList->GetObjects();
    std::vector<uint32_t> parts(selected.size(), 0);
    QVClipboardCopyObjects(context, selected.data(), parts.data(), uint32_t(selected.size()), cut);
    return true;
}

bool DeleteSelection()
{
    return EditSelection(false, false);
}

bool CopySelection()
{
    return EditSelection(true, false);
}

bool CutSelection()
{
    return EditSelection(true, true);
}

} // namespace

void QVSelectionCommandsInstall()
{
    QVEditingServicesInstall({ DeleteSelection, CopySelection, CutSelection });
}
