// The behaviour registry: one engine-wide hash table of behaviour entries,
// one per distinct (object id, stack name) reference, each with the list of
// the objects that use it. A use holds its user's copies of the behaviour
// script's script-local variables, and a chain to the use of the
// behaviour's own behaviour made for the same user.
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVObject;
class QVParentScriptUse;
class QVVariable;

class QVParentScript {
public:
    QVObject* GetObject() const { return m_object; }
    uint32_t GetObjectId() const { return m_objectId; }
    QVNameRef GetStackName() const { return m_stackName; }
    bool IsBlocked() const { return m_blocked; }
    void SetBlocked(bool blocked) { m_blocked = blocked; }
    uint32_t GetHash() const { return m_hash; }
    QVParentScriptUse* GetFirstUse() const { return m_firstUse; }

    // Binds the entry to its resolved object and marks the object and its
    // stack.
    void SetObject(QVObject* object);
    // Rebuilds the chain of every use; false when a build failed.
    bool RebuildChains();
    // A new array, indexed from 1, of the users' long ids in use-list order.
    bool ListUsers(QVArrayRef& r_array) const;

private:
    friend class QVParentScriptUse;
    friend QVParentScriptUse* QVParentScriptAcquire(QVObject*, uint32_t, QVNameRef);
    friend struct QVParentScriptRegistry;

    QVParentScript* m_next { nullptr };
    uint32_t m_hash { 0 };
    uint32_t m_objectId { 0 };
    QVNameRef m_stackName { nullptr };
    QVObject* m_object { nullptr };
    bool m_blocked { false };
    QVParentScriptUse* m_firstUse { nullptr };
    QVParentScriptUse* m_lastUse { nullptr };
};

class QVParentScriptUse {
public:
    // A new use of the same entry for another user, with a clone of the
    // chain; null when memory runs out.
    static QVParentScriptUse* Clone(QVParentScriptUse* use, QVObject* user);
    // Unlinks the use, releases its variables and its chain, frees it, and
    // removes the entry with its last use.
    void Release();
    // Rebuilds the chain from the resolved behaviour's own behaviour; false
    // when memory runs out.
    bool BuildChain();
    // The user's script-local variable at that index, creating all of them
    // on first use; null for an index out of range or when memory runs out.
    QVVariable* GetVariable(uint32_t index);

    QVParentScript* GetParent() const { return m_entry; }
    QVObject* GetUser() const { return m_user; }
    QVParentScriptUse* GetChain() const { return m_chain; }
    QVParentScriptUse* GetNext() const { return m_next; }
    uint32_t GetVariableCount() const { return m_variableCount; }

    void ReleaseVariables();
    bool RemapVariables(const int32_t* index_map, uint32_t old_count,
        const QVValueRef* initial_values, uint32_t new_count);

private:
    friend QVParentScriptUse* QVParentScriptAcquire(QVObject*, uint32_t, QVNameRef);
    friend class QVParentScript;
    static QVParentScriptUse* Make(QVParentScript* entry, QVObject* user);
    bool BuildChainAvoiding(const QVParentScriptUse* outer);
    void LinkFirst();

    QVParentScriptUse* m_next { nullptr };
    QVParentScriptUse* m_previous { nullptr };
    QVParentScriptUse* m_chain { nullptr };
    QVParentScript* m_entry { nullptr };
    QVObject* m_user { nullptr };
    uint32_t m_variableCount { 0 };
    QVVariable** m_variables { nullptr };
};

// A new use of the behaviour (id 0 for a stack) for the user; null when
// memory runs out.
QVParentScriptUse* QVParentScriptAcquire(QVObject* user, uint32_t object_id, QVNameRef stack_name);
QVParentScript* QVParentScriptFindByObject(QVObject* object);
// The entry bound to the object forgets it; every use loses its variables.
void QVParentScriptUnbindObject(QVObject* object);
// The same for every entry whose object lies on the stack.
void QVParentScriptUnbindStack(QVObject* stack);
// After the behaviour's script was parsed again: each user's variable at old
// index i moves to index_map[i] (-1 drops it); new positions take the
// initial values (null allowed).
bool QVParentScriptRemapVariables(QVObject* behavior, const int32_t* index_map, uint32_t old_count,
    const QVValueRef* initial_values, uint32_t new_count);
void QVParentScriptReleaseVariables(QVObject* behavior);
void QVParentScriptFinalize();

// The hash of a reference: Jenkins' one-at-a-time over the id's four bytes
// and the eight bytes of the stack name's caseless identity.
uint32_t QVParentScriptHash(uint32_t object_id, QVNameRef stack_name);
uint32_t QVParentScriptGetBucketCount();
uint32_t QVParentScriptGetEntryCount();
