// The behaviour registry: hashing, the growing and shrinking bucket table,
// uses and their chains, binding and per-user script-local variables.

#include "QVParentScript.h"

#include "QVObject.h"

#include "QVLayerServices.h"

#include "QVArray.h"
#include "QVAutoValue.h"
#include "QVName.h"
#include "QVValue.h"

#include <cstring>
#include <new>

namespace {

void DeleteVariable(QVVariable* variable)
{
    auto remove = QVScriptServicesGet().delete_variable;
    if (variable != nullptr && remove != nullptr) remove(variable);
}

} // namespace

namespace {

constexpr uint32_t kInitialBucketCount = 1024;

} // namespace

// The registry's globals.
struct QVParentScriptRegistry {
    static QVParentScript** s_buckets;
    static uint32_t s_bucketCount;
    static uint32_t s_entryCount;

    static bool Resize(uint32_t new_count)
    {
        auto** buckets = new (std::nothrow) QVParentScript*[new_count]();
        if (buckets == nullptr) return false;
        for (uint32_t index = 0; index < s_bucketCount; index++) {
            QVParentScript* entry = s_buckets[index];
            while (entry != nullptr) {
                QVParentScript* next = entry->m_next;
                uint32_t bucket = entry->m_hash & (new_count - 1);
                entry->m_next = buckets[bucket];
                buckets[bucket] = entry;
                entry = next;
            }
        }
        delete[] s_buckets;
        s_buckets = buckets;
        s_bucketCount = new_count;
        return true;
    }

    static void Insert(QVParentScript* entry)
    {
        // Growing is best effort: a table that cannot grow only gets fuller.
        if (s_entryCount == s_bucketCount) Resize(s_bucketCount * 2);
        uint32_t bucket = entry->m_hash & (s_bucketCount - 1);
        entry->m_next = s_buckets[bucket];
        s_buckets[bucket] = entry;
        s_entryCount += 1;
    }

    static void Remove(QVParentScript* entry)
    {
        QVParentScript** link = &s_buckets[entry->m_hash & (s_bucketCount - 1)];
        while (*link != nullptr && *link != entry)
            link = &(*link)->m_next;
        if (*link == nullptr) return;
        *link = entry->m_next;
        s_entryCount -= 1;
        if (s_bucketCount > kInitialBucketCount && (s_entryCount * 16) / s_bucketCount <= 4)
            Resize(s_bucketCount / 2);
    }

    template<typename Function> static void ForEach(Function function)
    {
        for (uint32_t index = 0; index < s_bucketCount; index++)
            for (QVParentScript* entry = s_buckets[index]; entry != nullptr; entry = entry->m_next)
                function(entry);
    }

    static void ClearObject(QVParentScript* entry) { entry->m_object = nullptr; }

    static void Destroy(QVParentScript* entry)
    {
        if (entry->m_object != nullptr)
            entry->m_object->SetMiscFlag(false, kQVMiscFlagUsedAsBehavior);
        QVValueRelease(entry->m_stackName);
        delete entry;
    }
};

QVParentScript** QVParentScriptRegistry::s_buckets = nullptr;
uint32_t QVParentScriptRegistry::s_bucketCount = 0;
uint32_t QVParentScriptRegistry::s_entryCount = 0;

using Registry = QVParentScriptRegistry;

uint32_t QVParentScriptHash(uint32_t object_id, QVNameRef stack_name)
{
    uint8_t bytes[12];
    uint64_t identity
        = uint64_t(reinterpret_cast<uintptr_t>(QVNameGetCaselessSearchKey(stack_name)));
    for (int index = 0; index < 4; index++)
        bytes[index] = uint8_t(object_id >> (8 * index));
    for (int index = 0; index < 8; index++)
        bytes[4 + index] = uint8_t(identity >> (8 * index));
    uint32_t hash = 0;
    for (uint8_t byte : bytes) {
        hash += uint32_t(int32_t(int8_t(byte)));
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

uint32_t QVParentScriptGetBucketCount()
{
    return Registry::s_bucketCount;
}

uint32_t QVParentScriptGetEntryCount()
{
    return Registry::s_entryCount;
}

QVParentScriptUse* QVParentScriptUse::Make(QVParentScript* entry, QVObject* user)
{
    auto* use = new (std::nothrow) QVParentScriptUse;
    if (use == nullptr) return nullptr;
    use->m_entry = entry;
    use->m_user = user;
    return use;
}

void QVParentScriptUse::LinkFirst()
{
    QVParentScript* entry = m_entry;
    m_previous = nullptr;
    m_next = entry->m_firstUse;
    if (entry->m_firstUse != nullptr)
        entry->m_firstUse->m_previous = this;
    else
        entry->m_lastUse = this;
    entry->m_firstUse = this;
}

QVParentScriptUse* QVParentScriptAcquire(QVObject* user, uint32_t object_id, QVNameRef stack_name)
{
    if (Registry::s_buckets == nullptr) {
        Registry::s_buckets = new (std::nothrow) QVParentScript*[kInitialBucketCount]();
        if (Registry::s_buckets == nullptr) return nullptr;
        Registry::s_bucketCount = kInitialBucketCount;
    }

    uint32_t hash = QVParentScriptHash(object_id, stack_name);
    QVParentScript* entry = Registry::s_buckets[hash & (Registry::s_bucketCount - 1)];
    while (entry != nullptr
        && !(entry->m_hash == hash && entry->m_objectId == object_id
            && QVNameIsEqualToCaseless(entry->m_stackName, stack_name)))
        entry = entry->m_next;
    bool is_new = entry == nullptr;
    if (is_new) {
        entry = new (std::nothrow) QVParentScript;
        if (entry == nullptr) return nullptr;
        entry->m_hash = hash;
        entry->m_objectId = object_id;
        entry->m_stackName = static_cast<QVNameRef>(QVValueRetain(stack_name));
    }

    QVParentScriptUse* use = QVParentScriptUse::Make(entry, user);
    if (use == nullptr) {
        if (is_new) Registry::Destroy(entry);
        return nullptr;
    }
    if (entry->m_firstUse == nullptr) Registry::Insert(entry);
    use->LinkFirst();
    return use;
}

QVParentScriptUse* QVParentScriptUse::Clone(QVParentScriptUse* use, QVObject* user)
{
    QVParentScriptUse* copy = Make(use->m_entry, user);
    if (copy == nullptr) return nullptr;
    if (use->m_chain != nullptr) {
        copy->m_chain = Clone(use->m_chain, user);
        if (copy->m_chain == nullptr) {
            delete copy;
            return nullptr;
        }
    }
    copy->LinkFirst();
    return copy;
}

void QVParentScriptUse::Release()
{
    QVParentScript* entry = m_entry;
    if (m_previous != nullptr)
        m_previous->m_next = m_next;
    else
        entry->m_firstUse = m_next;
    if (m_next != nullptr)
        m_next->m_previous = m_previous;
    else
        entry->m_lastUse = m_previous;
    if (entry->m_firstUse == nullptr) {
        Registry::Remove(entry);
        Registry::Destroy(entry);
    }
    ReleaseVariables();
    if (m_chain != nullptr) m_chain->Release();
    delete this;
}

bool QVParentScriptUse::BuildChain()
{
    return BuildChainAvoiding(this);
}

bool QVParentScriptUse::BuildChainAvoiding(const QVParentScriptUse* outer)
{
    if (m_chain != nullptr) {
        m_chain->Release();
        m_chain = nullptr;
    }
    QVObject* object = m_entry->m_object;
    if (object == nullptr || object->GetBehavior() == nullptr) return true;
    QVParentScript* next_entry = object->GetBehavior()->GetParent();
    // Behaviours that refer to one another in a circle would chain forever;
    // the chain ends where it would meet an entry it already holds.
    for (const QVParentScriptUse* link = outer; link != nullptr; link = link->m_chain)
        if (link->m_entry == next_entry) return true;
    QVParentScriptUse* chain = Make(next_entry, m_user);
    if (chain == nullptr) return false;
    // Linked before its own chain is built, so that the walk above sees it.
    chain->LinkFirst();
    m_chain = chain;
    return chain->BuildChainAvoiding(outer);
}

void QVParentScriptUse::ReleaseVariables()
{
    for (uint32_t index = 0; index < m_variableCount; index++)
        DeleteVariable(m_variables[index]);
    delete[] m_variables;
    m_variables = nullptr;
    m_variableCount = 0;
}

namespace {

// A fresh variable with the name and the initial value (none for null).
QVVariable* MakeVariable(QVNameRef name, QVValueRef initial_value)
{
    auto make = QVScriptServicesGet().make_variable;
    return make != nullptr ? make(name, initial_value) : nullptr;
}

uint16_t LocalCount(const QVScriptHandlerList* list)
{
    auto count = QVScriptServicesGet().get_script_local_count;
    return list != nullptr && count != nullptr ? count(*list) : 0;
}

QVNameRef LocalName(const QVScriptHandlerList* list, uint16_t index)
{
    return QVScriptServicesGet().get_script_local_name(*list, index);
}

QVValueRef LocalInitialValue(const QVScriptHandlerList* list, uint16_t index)
{
    return QVScriptServicesGet().get_script_local_initial_value(*list, index);
}

} // namespace

QVVariable* QVParentScriptUse::GetVariable(uint32_t index)
{
    if (m_variables == nullptr) {
        QVObject* behavior = m_entry->m_object;
        QVScriptHandlerList* list = behavior != nullptr ? behavior->GetHandlerList() : nullptr;
        uint32_t count = LocalCount(list);
        if (count == 0) return nullptr;
        auto** variables = new (std::nothrow) QVVariable*[count]();
        if (variables == nullptr) return nullptr;
        for (uint32_t position = 0; position < count; position++) {
            // Each user's variable starts with the value the script declared.
            variables[position] = MakeVariable(LocalName(list, uint16_t(position)),
                LocalInitialValue(list, uint16_t(position)));
            if (variables[position] == nullptr) {
                for (uint32_t made = 0; made < position; made++)
                    DeleteVariable(variables[made]);
                delete[] variables;
                return nullptr;
            }
        }
        m_variables = variables;
        m_variableCount = count;
    }
    if (index >= m_variableCount) return nullptr;
    return m_variables[index];
}

bool QVParentScriptUse::RemapVariables(const int32_t* index_map, uint32_t old_count,
    const QVValueRef* initial_values, uint32_t new_count)
{
    if (m_variables == nullptr) return true; // made on first use from the new script
    QVObject* behavior = m_entry->m_object;
    QVScriptHandlerList* list = behavior != nullptr ? behavior->GetHandlerList() : nullptr;
    auto** variables = new (std::nothrow) QVVariable*[new_count + 1]();
    if (variables == nullptr) return false;
    // Fresh variables first, so that a failure leaves the old ones intact.
    for (uint32_t index = 0; index < new_count; index++) {
        bool moved = false;
        for (uint32_t old = 0; old < m_variableCount && old < old_count; old++)
            if (index_map[old] == int32_t(index)) moved = true;
        if (moved) continue;
        QVNameRef name = index < LocalCount(list)
            ? LocalName(list, uint16_t(index))
            : nullptr;
        variables[index]
            = MakeVariable(name, initial_values != nullptr ? initial_values[index] : nullptr);
        if (variables[index] == nullptr) {
            for (uint32_t made = 0; made < index; made++)
                DeleteVariable(variables[made]);
            delete[] variables;
            return false;
        }
    }
    for (uint32_t old = 0; old < m_variableCount; old++) {
        int32_t target = old < old_count ? index_map[old] : -1;
        if (target >= 0 && uint32_t(target) < new_count && variables[target] == nullptr)
            variables[target] = m_variables[old];
        else
            DeleteVariable(m_variables[old]);
    }
    delete[] m_variables;
    m_variables = variables;
    m_variableCount = new_count;
    return true;
}

void QVParentScript::SetObject(QVObject* object)
{
    if (m_object == object) return;
    m_object = object;
    m_blocked = false;
    object->SetMiscFlag(true, kQVMiscFlagUsedAsBehavior);
    QVObject* stack = object->GetStackObject();
    auto note = QVObjectTreeServicesGet().note_holds_behavior;
    if (stack != nullptr && note != nullptr) note(*stack);
}

bool QVParentScript::RebuildChains()
{
    bool done = true;
    for (QVParentScriptUse* use = m_firstUse; use != nullptr; use = use->m_next)
        if (!use->BuildChain()) done = false;
    return done;
}

bool QVParentScript::ListUsers(QVArrayRef& r_array) const
{
    QVAutoArray array;
    if (!QVArrayCreateMutable(array.Out())) return false;
    uint32_t index = 1;
    for (QVParentScriptUse* use = m_firstUse; use != nullptr; use = use->GetNext()) {
        QVAutoString long_id;
        if (!use->GetUser()->GetNameProperty(kQVNameFormLongId, 0, long_id.Out())
            || !QVArrayStoreValueAtIndex(array, index++, long_id))
            return false;
    }
    r_array = array.Take();
    return true;
}

QVParentScript* QVParentScriptFindByObject(QVObject* object)
{
    QVParentScript* found = nullptr;
    Registry::ForEach([&](QVParentScript* entry) {
        if (found == nullptr && entry->GetObject() == object) found = entry;
    });
    return found;
}

namespace {

void Unbind(QVParentScript* entry)
{
    for (QVParentScriptUse* use = entry->GetFirstUse(); use != nullptr; use = use->GetNext())
        use->ReleaseVariables();
    Registry::ClearObject(entry);
}

} // namespace

void QVParentScriptUnbindObject(QVObject* object)
{
    Registry::ForEach([&](QVParentScript* entry) {
        if (entry->GetObject() != object) return;
        Unbind(entry);
    });
}

void QVParentScriptUnbindStack(QVObject* stack)
{
    Registry::ForEach([&](QVParentScript* entry) {
        QVObject* object = entry->GetObject();
        if (object == nullptr || object->GetStack().GetObject() != stack) return;
        Unbind(entry);
    });
}

bool QVParentScriptRemapVariables(QVObject* behavior, const int32_t* index_map, uint32_t old_count,
    const QVValueRef* initial_values, uint32_t new_count)
{
    QVParentScript* entry = QVParentScriptFindByObject(behavior);
    if (entry == nullptr) return true;
    bool done = true;
    for (QVParentScriptUse* use = entry->GetFirstUse(); use != nullptr; use = use->GetNext())
        if (!use->RemapVariables(index_map, old_count, initial_values, new_count)) done = false;
    return done;
}

void QVParentScriptReleaseVariables(QVObject* behavior)
{
    QVParentScript* entry = QVParentScriptFindByObject(behavior);
    if (entry == nullptr) return;
    for (QVParentScriptUse* use = entry->GetFirstUse(); use != nullptr; use = use->GetNext())
        use->ReleaseVariables();
}

void QVParentScriptFinalize()
{
    delete[] Registry::s_buckets;
    Registry::s_buckets = nullptr;
    Registry::s_bucketCount = 0;
    Registry::s_entryCount = 0;
}
