// The selection list.

#include "QVSelectionList.h"

#include "QVControl.h"
#include "QVPropertyIds.h"
#include "QVUndoList.h"

#include "QVGlobals.h"
#include "QVObject.h"
#include "QVPredefinedNames.h"

#include <algorithm>
#include <cstdlib>

QVSelectionList* g_selectionList = nullptr;

namespace {

void Notify(QVObject* object)
{
    object->Message(kQVNameSelectedObjectChanged, nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

// The coordinate on the grid nearest to it, when the grid is on.
int32_t Snapped(int32_t value)
{
    int32_t size = int32_t(std::min<uint32_t>(g_properties.grid_size, INT16_MAX));
    if (!g_properties.grid || size <= 1) return value;
    int32_t half = size / 2;
    return value >= 0 ? (value + half) / size * size : -((-value + half) / size * size);
}

int16_t Clamped(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

void QVSelectionList::Add(QVObject* object, bool notify)
{
    if (object == nullptr || Contains(object)) return;
    // The selection holds controls of one stack, or a card or stack alone.
    QVObject* first = GetFirst();
    if (first != nullptr
        && (first->GetStackObject() != object->GetStackObject() || QVControlOf(first) == nullptr))
        Clear(false);
    m_objects.push_back(object);
    object->Select();
    if (notify) Notify(object);
}

void QVSelectionList::Remove(QVObject* object, bool notify)
{
    auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found == m_objects.end()) return;
    m_objects.erase(found);
    // The object hears of it while it still shows as selected.
    QVObjectHandle held(object);
    if (notify) Notify(object);
    if (held.IsValid()) object->Deselect();
}

void QVSelectionList::Clear(bool notify)
{
    // Only the last object to leave hears of it.
    QVObjectHandle last;
    while (!m_objects.empty()) {
        QVObject* object = m_objects.back();
        m_objects.pop_back();
        last.SetObject(object);
        object->Deselect();
    }
    if (notify && last.IsValid()) Notify(last.GetObject());
}

bool QVSelectionList::Contains(const QVObject* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void QVSelectionList::MoveToFront(QVObject* object)
{
    auto found = std::find(m_objects.begin(), m_objects.end(), object);
    if (found != m_objects.end()) std::rotate(m_objects.begin(), found, found + 1);
}

void QVSelectionList::SelectOnly(QVObject* object)
{
    Clear(false);
    Add(object, true);
}

void QVSelectionList::SetStartPoint(QVPoint point, bool constrain)
{
    m_moving.clear();
    for (QVObject* object : m_objects)
        m_moving.push_back({ QVObjectHandle(object), object->GetRect() });
    m_startPoint = point;
    m_dx = 0;
    m_dy = 0;
    m_constrain = constrain;
}

void QVSelectionList::DragTo(QVPoint point)
{
    if (m_moving.empty()) return;
    int32_t dx = int32_t(point.x) - m_startPoint.x;
    int32_t dy = int32_t(point.y) - m_startPoint.y;
    if (m_constrain) {
        if (std::abs(dx) >= std::abs(dy))
            dy = 0;
        else
            dx = 0;
    }
    // The first object lands on the grid; the others keep their places
    // relative to it.
    const QVRectangle& first = m_moving.front().start;
    dx = Snapped(first.x + dx) - first.x;
    dy = Snapped(first.y + dy) - first.y;
    if (dx == m_dx && dy == m_dy) return;
    m_dx = dx;
    m_dy = dy;
    for (Moving& moving : m_moving) {
        QVControl* control = QVControlOf(moving.object.GetObject());
        if (control == nullptr || !control->IsMovable()) continue;
        QVRectangle rect = moving.start;
        rect.x = Clamped(rect.x + dx);
        rect.y = Clamped(rect.y + dy);
        control->MoveAndRedraw(rect);
        control->MarkStackEdited(kQVPropertyLocation);
    }
}

bool QVSelectionList::EndMove()
{
    std::vector<Moving> moving;
    moving.swap(m_moving);
    if (moving.empty() || (m_dx == 0 && m_dy == 0)) return false;
    // Each object has its entry, also one that lockLocation kept in place
    // (undoing leaves it there too).
    QVUndoListClear();
    for (Moving& entry : moving)
        if (QVControl* control = QVControlOf(entry.object.GetObject()))
            QVUndoListPushMove(*control, Clamped(m_dx), Clamped(m_dy));
    m_dx = 0;
    m_dy = 0;
    return true;
}
