// Weak handles over the objects' proxy cells, and the process-wide handles.

#include "QVObjectHandle.h"

#include "QVObject.h"
#include "QVObjectProxy.h"

QVObjectHandle QVErrorObject;
uint64_t g_objectCellsCut = 0;

void QVObjectHandle::SetObject(QVObject* object)
{
    Hold(object != nullptr ? object->GetProxy() : nullptr);
}

QVObjectScriptRef& QVObjectScriptRef::operator=(QVObjectScriptRef&& other) noexcept
{
    // The handle's move drops the cell held here and takes over the other's reference uncounted.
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
    // The list is a bare pointer with no reference behind it, so the object's cell vouches for it:
    // once the object is gone, m_list may still hold the old address, but callers get null.
    r_list = r_object != nullptr ? m_list : nullptr;
}

void QVObjectScriptRef::Swap(QVObjectScriptRef& other)
{
    // Three moves pass the references round without counting, and held ends empty, so its
    // destructor releases nothing.
    QVObjectScriptRef held = static_cast<QVObjectScriptRef&&>(other);
    other = static_cast<QVObjectScriptRef&&>(*this);
    *this = static_cast<QVObjectScriptRef&&>(held);
}
