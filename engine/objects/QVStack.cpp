// The stack's identity, id counter, state bits and id-cache operations.

#include "QVStack.h"

#include "QVCard.h"
#include "QVGlobals.h"
#include "QVObjectIdCache.h"
#include "QVObjectVisitor.h"

#include "QVValue.h"

QVStack::QVStack() = default;

QVStack::~QVStack()
{
    FreeObjectIdCache();
    if (m_fileName != nullptr) QVValueRelease(m_fileName);
}

uint32_t QVStack::GetType() const
{
    return kQVObjectTypeStack;
}

const char* QVStack::GetTypeString() const
{
    return "stack";
}

bool QVStack::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnStack(*this);
}

bool QVStack::VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor)
{
    // FIXME: substacks and clips are visited too once the stack owns them.
    return QVObjectVisitRing(m_cards, options, part, visitor)
        && QVObjectVisitRing(m_controls, options, part, visitor);
}

QVObjectHandle QVStack::GetStack() const
{
    return QVObjectHandle(const_cast<QVStack*>(this));
}

uint32_t QVStack::NewObjectId()
{
    return ++m_idCounter;
}

void QVStack::SetStackStateBits(bool set, uint32_t bits)
{
    m_stackState = set ? m_stackState | bits : m_stackState & ~bits;
}

bool QVStack::ShowsInvisibles() const
{
    return g_properties.show_invisibles;
}

bool QVStack::IsTopLevel() const
{
    QVObject* parent = GetParent();
    return parent == nullptr || parent->GetType() != kQVObjectTypeStack;
}

QVStack* QVStack::GetOwnerStack() const
{
    QVObject* parent = GetParent();
    if (parent == nullptr || parent->GetType() != kQVObjectTypeStack) return nullptr;
    return static_cast<QVStack*>(parent);
}

void QVStack::SetFileNameValue(QVStringRef path)
{
    if (path != nullptr) QVValueRetain(path);
    if (m_fileName != nullptr) QVValueRelease(m_fileName);
    m_fileName = path;
}

namespace {

bool MatchesType(QVObject* object, uint32_t type)
{
    uint32_t found = object->GetType();
    if (type == kQVObjectTypeAnyControl) return found >= kQVObjectTypeGroup;
    return found == type;
}

QVObject* FindInRing(QVListNode* ring, uint32_t type, uint32_t id)
{
    if (ring == nullptr) return nullptr;
    QVListNode* node = ring;
    do {
        auto* object = static_cast<QVObject*>(node);
        if (object->GetId() == id && MatchesType(object, type)) return object;
        node = node->GetNext();
    } while (node != ring);
    return nullptr;
}

} // namespace

QVCard* QVStack::FindCardById(uint32_t id)
{
    QVObject* cached = FindCachedObjectById(id);
    if (cached != nullptr && cached->GetType() == kQVObjectTypeCard)
        return static_cast<QVCard*>(cached);
    QVObject* found = FindInRing(m_cards, kQVObjectTypeCard, id);
    if (found != nullptr) CacheObjectById(found);
    return static_cast<QVCard*>(found);
}

QVObject* QVStack::FindControlById(uint32_t type, uint32_t id)
{
    QVObject* cached = FindCachedObjectById(id);
    if (cached != nullptr && MatchesType(cached, type)) return cached;
    QVObject* found = FindInRing(m_controls, type, id);
    if (found != nullptr) CacheObjectById(found);
    return found;
}

void QVStack::CacheObjectById(QVObject* object)
{
    QVObjectIdCacheAdd(m_idCache, object);
}

void QVStack::UncacheObjectById(QVObject* object)
{
    QVObjectIdCacheRemove(m_idCache, object);
}

QVObject* QVStack::FindCachedObjectById(uint32_t id)
{
    return QVObjectIdCacheFind(m_idCache, id);
}

void QVStack::FreeObjectIdCache()
{
    QVObjectIdCacheFree(m_idCache);
}
