// The list of selected objects: adding and removing them (each change told
// to the object by "selectedObjectChanged" when asked), and moving them
// together while the mouse drags one of them under the pointer tool.
#pragma once

#include "QVObjectHandle.h"
#include "QVRectangle.h"

#include <cstddef>
#include <vector>

class QVObject;

class QVSelectionList {
public:
    // Selects the object (adding it once).
    void Add(QVObject* object, bool notify);
    // Deselects the object; with notify, "selectedObjectChanged" goes to it.
    void Remove(QVObject* object, bool notify);
    void Clear(bool notify);
    bool Contains(const QVObject* object) const;
    // Makes a selected object the first of the list.
    void MoveToFront(QVObject* object);
    // The object alone is selected: the others leave silently, the object
    // joins with the notification.
    void SelectOnly(QVObject* object);
    size_t GetCount() const { return m_objects.size(); }
    // The selected objects in the order they were selected.
    const std::vector<QVObject*>& GetObjects() const { return m_objects; }
    // The object selected first, or null.
    QVObject* GetFirst() const { return m_objects.empty() ? nullptr : m_objects.front(); }

    // Moving the selection with the mouse: the start remembers where every
    // selected object is; each drag puts them all at the same offset from
    // there, the offset chosen so that the first lands on the grid (and,
    // constrained, only along the axis the mouse went further along); the
    // end is true when they moved, and leaves one move entry for each in
    // the undo list, which it clears first.
    void SetStartPoint(QVPoint point, bool constrain);
    void DragTo(QVPoint point);
    bool EndMove();

private:
    struct Moving {
        QVObjectHandle object;
        QVRectangle start;
    };
    std::vector<QVObject*> m_objects;
    std::vector<Moving> m_moving;
    QVPoint m_startPoint { 0, 0 };
    int32_t m_dx { 0 };
    int32_t m_dy { 0 };
    bool m_constrain { false };
};

// The engine's selection list (made at start-up).
extern QVSelectionList* g_selectionList;
