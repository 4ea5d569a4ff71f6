// Weak handles over the objects' proxy cells, and the process-wide handles.

#include "QVObjectHandle.h"

#include "QVObject.h"
#include "QVObjectProxy.h"

QVObjectHandle QVErrorObject;

QVObjectHandle::QVObjectHandle(const QVObjectHandle& other)
    : m_proxy(other.m_proxy)
{
    if (m_proxy != nullptr) m_proxy->Retain();
}

QVObjectHandle& QVObjectHandle::operator=(const QVObjectHandle& other)
{
    Hold(other.m_proxy);
    return *this;
}

QVObjectHandle& QVObjectHandle::operator=(QVObjectHandle&& other) noexcept
{
    if (this == &other) return *this;
    if (m_proxy != nullptr) m_proxy->Release();
    m_proxy = other.m_proxy;
    other.m_proxy = nullptr;
    return *this;
}

QVObjectHandle::~QVObjectHandle()
{
    if (m_proxy != nullptr) m_proxy->Release();
}

void QVObjectHandle::Hold(QVObjectProxy* proxy)
{
    if (proxy == m_proxy) return;
    if (proxy != nullptr) proxy->Retain();
    if (m_proxy != nullptr) m_proxy->Release();
    m_proxy = proxy;
}

void QVObjectHandle::SetObject(QVObject* object)
{
    Hold(object != nullptr ? object->GetProxy() : nullptr);
}

QVObject* QVObjectHandle::GetObject() const
{
    return m_proxy != nullptr ? m_proxy->GetObject() : nullptr;
}

QVObjectScriptRef& QVObjectScriptRef::operator=(QVObjectScriptRef&& other) noexcept
{
    m_object = static_cast<QVObjectHandle&&>(other.m_object);
    m_list = other.m_list;
    other.m_list = nullptr;
    return *this;
}

void QVObjectScriptRef::Reset()
{
    m_object.SetObject(nullptr);
    m_list = nullptr;
}

void QVObjectScriptRef::Set(QVObject* object, QVScriptHandlerList* list)
{
    m_object.SetObject(object);
    m_list = list;
}

void QVObjectScriptRef::Resolve(QVObject*& r_object, QVScriptHandlerList*& r_list) const
{
    r_object = m_object.GetObject();
    r_list = r_object != nullptr ? m_list : nullptr;
}

void QVObjectScriptRef::Swap(QVObjectScriptRef& other)
{
    QVObjectScriptRef held = static_cast<QVObjectScriptRef&&>(other);
    other = static_cast<QVObjectScriptRef&&>(*this);
    *this = static_cast<QVObjectScriptRef&&>(held);
}
