// The tables the upper layers fill, the "object forgotten" lists, and the
// handler lists an object's replaced script leaves behind.

#include "QVLayerServices.h"

#include "QVGlobals.h"
#include "QVObject.h"

#include <stddef.h>

#include <algorithm>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

QVScriptServices s_scriptServices {};

QVObjectTreeServices s_treeServices {};
QVRuntimeServices s_runtimeServices {};

// Few members join, so a small vector in joining order serves.
std::vector<QVObjectForgetter> s_forgetters;
std::vector<QVObjectForgetter> s_stackForgetters;

// Handler lists replaced while a handler of theirs ran, with their objects.
std::vector<std::pair<QVObject*, QVScriptHandlerList*>> s_retiredLists;

// Objects whose handler list was compiled from a script since replaced.
std::unordered_set<const QVObject*> s_changedScripts;

bool Join(std::vector<QVObjectForgetter>& list, QVObjectForgetter member)
{
    if (std::find(list.begin(), list.end(), member) != list.end()) return true;
    try {
        list.push_back(member);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void Tell(const std::vector<QVObjectForgetter>& list, QVObject* object)
{
    for (QVObjectForgetter member : list)
        member(object);
}

} // namespace

uintptr_t g_nativeStackFloor = 0;
uint64_t g_nativeStackBudget = kQVNativeStackBudget;
// Where the native stack measures from (see QVNativeStackSetBase).
const char* g_nativeStackBase = nullptr;
// No base: every address is within the limit.
uintptr_t g_recursionLow = 0;
uint64_t g_recursionSpan = UINT64_MAX;
uint32_t g_recursionLimitSeen = 0;

uint32_t g_retiredHandlerListCount = 0;
uint32_t g_changedScriptCount = 0;

void QVScriptServicesInstall(const QVScriptServices& services)
{
    s_scriptServices = services;
}

const QVScriptServices& QVScriptServicesGet()
{
    return s_scriptServices;
}

void QVObjectTreeServicesInstall(const QVObjectTreeServices& services)
{
    s_treeServices = services;
}

const QVObjectTreeServices& QVObjectTreeServicesGet()
{
    return s_treeServices;
}

bool QVObjectScriptsAccessible(const QVObject* object)
{
    if (object == nullptr || s_treeServices.is_script_accessible == nullptr) return true;
    const QVObject* stack = object->GetStackObject();
    return stack == nullptr || s_treeServices.is_script_accessible(*stack);
}

void QVRuntimeServicesInstall(const QVRuntimeServices& services)
{
    s_runtimeServices = services;
}

const QVRuntimeServices& QVRuntimeServicesGet()
{
    return s_runtimeServices;
}

bool QVObjectForgettersAdd(QVObjectForgetter forgetter)
{
    return Join(s_forgetters, forgetter);
}

void QVObjectForgettersTell(QVObject* object)
{
    Tell(s_forgetters, object);
}

bool QVStackForgettersAdd(QVObjectForgetter forgetter)
{
    return Join(s_stackForgetters, forgetter);
}

void QVStackForgettersTell(QVObject* stack)
{
    Tell(s_stackForgetters, stack);
}

void QVObjectRetireHandlerList(QVObject* object, QVScriptHandlerList* list)
{
    if (list == nullptr) return;
    s_retiredLists.emplace_back(object, list);
    g_retiredHandlerListCount = uint32_t(s_retiredLists.size());
}

void QVObjectMarkScriptChanged(QVObject* object)
{
    s_changedScripts.insert(object);
    g_changedScriptCount = uint32_t(s_changedScripts.size());
    g_objectScriptChanges++;
}

bool QVObjectTakeMarkedScriptChange(const QVObject* object)
{
    bool marked = s_changedScripts.erase(object) != 0;
    g_changedScriptCount = uint32_t(s_changedScripts.size());
    return marked;
}

void QVObjectFreeRetiredHandlerLists(QVObject* object)
{
    // Unlinked before deleting: a list's destructor may release values whose
    // finalisation reaches back here.
    std::vector<QVScriptHandlerList*> doomed;
    std::erase_if(s_retiredLists, [&](const auto& entry) {
        if (object != nullptr && entry.first != object) return false;
        doomed.push_back(entry.second);
        return true;
    });
    g_retiredHandlerListCount = uint32_t(s_retiredLists.size());
    auto remove = s_scriptServices.delete_handler_list;
    for (QVScriptHandlerList* list : doomed)
        if (remove != nullptr) remove(list);
}
