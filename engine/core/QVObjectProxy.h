// The weak-reference cell an object shares with every handle to it. The
// object holds one reference and clears the cell when it goes away, so a
// handle then reads null instead of freed memory.
#pragma once

#include "QVBlockPool.h"

#include <stdint.h>

class QVObject;

// How many cells objects have cut since start-up: a list of handles that
// found all of its objects alive need not look again while it stays.
extern uint64_t g_objectCellsCut;

class QVObjectProxy {
public:
    explicit QVObjectProxy(QVObject* object)
        : m_object(object)
    {
    }
    QVObjectProxy(const QVObjectProxy&) = delete;
    QVObjectProxy& operator=(const QVObjectProxy&) = delete;
    QV_BLOCK_POOL_ALLOCATION(QVObjectProxy)

    void Retain() { m_count += 1; }
    // The references of a run of new holders, taken at once.
    void RetainMany(int32_t count) { m_count += count; }
    // Frees the cell with its last reference.
    void Release()
    {
        if (--m_count == 0) delete this;
    }
    QVObject* GetObject() const { return m_object; }
    bool IsValid() const { return m_object != nullptr; }
    int32_t GetCount() const { return m_count; }

    // Called by the object as it goes away; the object's own reference is
    // dropped by the caller.
    void Invalidate()
    {
        m_object = nullptr;
        g_objectCellsCut += 1;
    }

private:
    ~QVObjectProxy() = default;

    int32_t m_count { 1 };
    QVObject* m_object;
};
