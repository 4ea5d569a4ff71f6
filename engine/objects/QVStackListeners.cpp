// A stack's listeners: callbacks that other parts of the engine register to
// hear of the stack's deletion and of tool changes.

#include "QVStack.h"

#include <algorithm>

void QVStack::AddListener(QVStackListener callback, void* user_data)
{
    if (callback == nullptr) return;
    for (const Listener& listener : m_listeners)
        if (listener.callback == callback && listener.user_data == user_data) return;
    m_listeners.push_back(Listener { callback, user_data });
}

void QVStack::RemoveListener(QVStackListener callback, void* user_data)
{
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                          [&](const Listener& listener) {
                              return listener.callback == callback && listener.user_data == user_data;
                          }),
        m_listeners.end());
}

bool QVStack::NotifyListeners(QVStackEvent event)
{
    // A listener may remove itself or others while it is told: the ones
    // told are those registered when the telling began.
    std::vector<Listener> listeners = m_listeners;
    bool answer = true;
    for (const Listener& listener : listeners) answer = listener.callback(listener.user_data, *this, event);
    return answer;
}
