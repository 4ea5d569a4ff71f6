// Weak handles to engine objects: a handle shares the object's proxy cell,
// which the object clears when it goes away, so a handle whose object died
// reads null instead of freed memory. Also QVObjectScriptRef (an object with
// the handler list whose script runs for it) and the process-wide handle of
// the object in which the last execution error arose.
#pragma once

#include "QVObjectProxy.h"

class QVObject;
class QVScriptHandlerList;

class QVObjectHandle {
public:
    QVObjectHandle() = default;
    explicit QVObjectHandle(QVObject* object) { SetObject(object); }
    // A handle that takes over a reference on a cell at hand (none for
    // null), which its maker retains for it.
    enum AdoptTag { kAdopt };
    QVObjectHandle(QVObjectProxy* proxy, AdoptTag)
        : m_proxy(proxy)
    {
    }
    QVObjectHandle(const QVObjectHandle& other)
        : m_proxy(other.m_proxy)
    {
        if (m_proxy != nullptr) m_proxy->Retain();
    }
    QVObjectHandle(QVObjectHandle&& other) noexcept
        : m_proxy(other.m_proxy)
    {
        other.m_proxy = nullptr;
    }
    QVObjectHandle& operator=(const QVObjectHandle& other)
    {
        Hold(other.m_proxy);
        return *this;
    }
    // Inline too: the message path hands the target back by a move.
    QVObjectHandle& operator=(QVObjectHandle&& other) noexcept
    {
        if (this == &other) return *this;
        if (m_proxy != nullptr) m_proxy->Release();
        m_proxy = other.m_proxy;
        other.m_proxy = nullptr;
        return *this;
    }
    ~QVObjectHandle()
    {
        if (m_proxy != nullptr) m_proxy->Release();
    }

    // Takes the object's cell (none for null or for an object whose
    // references were removed).
    void SetObject(QVObject* object);
    // The same, for a caller that has the object's cell at hand: the
    // message path takes one for every message, without a call.
    void SetProxy(QVObjectProxy* proxy) { Hold(proxy); }
    // The same for a handle known to be empty (a new object's).
    void TakeIntoEmpty(QVObjectProxy* proxy)
    {
        if (proxy != nullptr) proxy->Retain();
        m_proxy = proxy;
    }
    static QVObjectHandle FromProxy(QVObjectProxy* proxy)
    {
        QVObjectHandle handle;
        handle.Hold(proxy);
        return handle;
    }
    // Puts the cell in the handle's place and hands back the one it held,
    // the references going with them: the message path swaps the target in
    // and out for every message without counting.
    QVObjectProxy* Exchange(QVObjectProxy* proxy)
    {
        QVObjectProxy* held = m_proxy;
        m_proxy = proxy;
        return held;
    }
    // Null for an empty handle and once the object is gone.
    QVObject* GetObject() const { return m_proxy != nullptr ? m_proxy->GetObject() : nullptr; }
    bool IsValid() const { return GetObject() != nullptr; }
    QVObjectProxy* GetProxy() const { return m_proxy; }

private:
    // Inline, like the copies: the message path copies and drops handles
    // for every message.
    void Hold(QVObjectProxy* proxy)
    {
        if (proxy == m_proxy) return;
        if (proxy != nullptr) proxy->Retain();
        if (m_proxy != nullptr) m_proxy->Release();
        m_proxy = proxy;
    }

    QVObjectProxy* m_proxy { nullptr };
};

class QVObjectScriptRef {
public:
    QVObjectScriptRef() = default;
    QVObjectScriptRef(QVObject* object, QVScriptHandlerList* list)
        : m_object(object)
        , m_list(list)
    {
    }
    QVObjectScriptRef(const QVObjectScriptRef&) = default;
    QVObjectScriptRef& operator=(const QVObjectScriptRef&) = default;
    QVObjectScriptRef(QVObjectScriptRef&& other) noexcept
        : m_object(static_cast<QVObjectHandle&&>(other.m_object))
        , m_list(other.m_list)
    {
        other.m_list = nullptr;
    }
    QVObjectScriptRef& operator=(QVObjectScriptRef&& other) noexcept;

    void Reset();
    void Set(QVObject* object, QVScriptHandlerList* list);
    // The object and list while the object lives, else (null, null).
    void Resolve(QVObject*& r_object, QVScriptHandlerList*& r_list) const;
    void Swap(QVObjectScriptRef& other);

private:
    QVObjectHandle m_object;
    QVScriptHandlerList* m_list { nullptr };
};

// The object in which the last execution error arose. Clearing the execution
// error list empties it.
extern QVObjectHandle QVErrorObject;
