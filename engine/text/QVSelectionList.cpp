// The selection list.

#include "QVSelectionList.h"

#include "QVObject.h"

#include <algorithm>

QVSelectionList* g_selectionList = nullptr;

void QVSelectionList::Add(QVObject* object, bool)
{
    if (Contains(object)) return;
    m_objects.push_back(object);
    object->Select();
}

void QVSelectionList::Remove(QVObject* object, bool)
{
    // FIXME: the "selectedObjectChanged" notification needs the message path.
    auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found == m_objects.end()) return;
    m_objects.erase(found);
    object->Deselect();
}

void QVSelectionList::Clear(bool notify)
{
    while (!m_objects.empty())
        Remove(m_objects.back(), notify);
}

bool QVSelectionList::Contains(const QVObject* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}
