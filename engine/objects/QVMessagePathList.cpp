// The list of objects a message can reach, for the listing of available
// handlers.

#include "QVMessagePathList.h"

#include "QVObject.h"
#include "QVParentScript.h"

#include <algorithm>

namespace {

QVMessagePathLists s_lists {};

} // namespace

bool QVMessagePathList::Contains(const QVObject* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void QVMessagePathList::AddObject(QVObject* object)
{
    if (object == nullptr || Contains(object)) return;
    object->ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::IfNeeded);
    m_objects.push_back(object);
}

void QVMessagePathList::AddObjectWithBehaviors(QVObject* object)
{
    AddObject(object);
    // Each element not yet listed; a chain that comes back round stops
    // where it meets an object already there.
    for (QVObject* user = object; user != nullptr;) {
        QVParentScript* behavior = user->GetBehaviorParentScript();
        if (behavior == nullptr || behavior->IsBlocked()) return;
        QVObject* parent = behavior->GetObject();
        if (parent == nullptr || Contains(parent)) return;
        AddObject(parent);
        user = parent;
    }
}

void QVMessagePathSetLists(const QVMessagePathLists& lists)
{
    s_lists = lists;
}

void QVObjectBuildMessagePath(QVObject& object, QVMessagePathList& r_list)
{
    if (s_lists.add_front_scripts != nullptr) s_lists.add_front_scripts(r_list);
    for (QVObject* step = &object; step != nullptr; step = step->GetParent())
        r_list.AddObjectWithBehaviors(step);
    if (s_lists.add_back_scripts != nullptr) s_lists.add_back_scripts(r_list);
    if (s_lists.add_library_stacks != nullptr) s_lists.add_library_stacks(r_list, &object);
}
