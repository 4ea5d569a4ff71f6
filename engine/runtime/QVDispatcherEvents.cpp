// Input the dispatcher hands to a stack or an object, or to the active menu
// while one is open.

#include "QVDispatcher.h"

#include "QVStack.h"

#include "QVClipboard.h"

bool QVDispatcher::StackMouseMove(QVStack* stack, int32_t x, int32_t y)
{
    if (m_activeMenu != nullptr) return m_activeMenu->MouseMove(x, y);
    return stack != nullptr && stack->MouseMove(x, y);
}

bool QVDispatcher::StackMouseDown(QVStack* stack, uint32_t button)
{
    if (m_activeMenu != nullptr) return m_activeMenu->MouseDown(button);
    if (!m_engineDrag) {
        QVDragSettingsReset();
        if (g_dragBoard != nullptr) g_dragBoard->Clear();
    }
    return stack != nullptr && stack->MouseDown(button);
}

bool QVDispatcher::ObjectMouseUp(QVObject* object, uint32_t button)
{
    if (m_activeMenu != nullptr) return m_activeMenu->MouseUp(button, false);
    return object != nullptr && object->MouseUp(button, false);
}
