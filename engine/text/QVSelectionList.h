// The list of selected objects: so far only adding and removing, which the
// object base needs when a selected object closes or dies. Redraw and
// grouped selection come with the fields' selection and undo lists.
#pragma once

#include <cstddef>
#include <vector>

class QVObject;

class QVSelectionList {
public:
    // Selects the object (adding it once).
    void Add(QVObject* object, bool notify);
    // Deselects the object; with notify, the list would send
    // "selectedObjectChanged" to it.
    void Remove(QVObject* object, bool notify);
    void Clear(bool notify);
    bool Contains(const QVObject* object) const;
    size_t GetCount() const { return m_objects.size(); }
    // The selected objects in the order they were selected.
    const std::vector<QVObject*>& GetObjects() const { return m_objects; }
    // The object selected first, or null.
    QVObject* GetFirst() const { return m_objects.empty() ? nullptr : m_objects.front(); }

private:
    std::vector<QVObject*> m_objects;
};

// The engine's selection list (made at start-up).
extern QVSelectionList* g_selectionList;
