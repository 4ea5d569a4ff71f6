// Deleted-object pools and the deferred-deletion operations of the object
// base.

#include "QVDeletedObjectPool.h"

#include "QVGlobals.h"
#include "QVObject.h"

#include <new>

QVDeletedObjectPool* g_currentDeletedObjectPool = nullptr;
QVDeletedObjectPool* g_bottomDeletedObjectPool = nullptr;
QVDeletedObjectPool* g_spareDeletedObjectPool = nullptr;

namespace {

uint32_t s_livePools = 0;

QVDeletedObjectPool* NewPool()
{
    QVDeletedObjectPool* pool = g_spareDeletedObjectPool;
    if (pool != nullptr) {
        g_spareDeletedObjectPool = nullptr;
        *pool = QVDeletedObjectPool();
        return pool;
    }
    pool = new (std::nothrow) QVDeletedObjectPool;
    if (pool != nullptr) s_livePools += 1;
    return pool;
}

// Keeps at most one spare.
void FreePool(QVDeletedObjectPool* pool)
{
    if (g_spareDeletedObjectPool == nullptr) {
        g_spareDeletedObjectPool = pool;
        return;
    }
    delete pool;
    s_livePools -= 1;
}

void DestroyObjects(QVDeletedObjectPool* pool)
{
    while (pool->objects != nullptr) {
        QVListNode* node = pool->objects->RemoveFrom(pool->objects);
        delete node;
    }
}

void PopCurrent()
{
    QVDeletedObjectPool* popped = g_currentDeletedObjectPool;
    g_currentDeletedObjectPool = popped->older;
    popped->flags |= QVDeletedObjectPool::kFinished;
    if (popped->count == 0) {
        QVDeletedObjectPool* older = popped->older;
        FreePool(popped);
        QVDeletedObjectPoolRelease(older);
    }
}

} // namespace

void QVDeletedObjectPoolRelease(QVDeletedObjectPool* pool)
{
    while (pool != nullptr) {
        pool->count -= 1;
        if (!pool->IsFinished() || pool->count != 0) return;
        QVDeletedObjectPool* older = pool->older;
        FreePool(pool);
        pool = older;
    }
}

bool QVDeletedObjectPoolsInitialize()
{
    auto* bottom = new (std::nothrow) QVDeletedObjectPool;
    auto* first = new (std::nothrow) QVDeletedObjectPool;
    if (bottom == nullptr || first == nullptr) {
        delete bottom;
        delete first;
        return false;
    }
    s_livePools += 2;
    // One reference for the first pool, one that nothing ever drops.
    bottom->count = 2;
    first->older = bottom;
    g_bottomDeletedObjectPool = bottom;
    g_currentDeletedObjectPool = first;
    return true;
}

void QVDeletedObjectPoolsFinalize()
{
    if (g_bottomDeletedObjectPool == nullptr) return;
    while (g_currentDeletedObjectPool != g_bottomDeletedObjectPool) {
        DestroyObjects(g_currentDeletedObjectPool);
        PopCurrent();
        DestroyObjects(g_currentDeletedObjectPool);
    }
    DestroyObjects(g_bottomDeletedObjectPool);
    // Objects that are still alive keep their pools (and the bottom pool)
    // named; those stay allocated rather than be freed under them.
    if (g_bottomDeletedObjectPool->count <= 1) {
        delete g_bottomDeletedObjectPool;
        s_livePools -= 1;
    }
    if (g_spareDeletedObjectPool != nullptr) {
        delete g_spareDeletedObjectPool;
        s_livePools -= 1;
    }
    g_bottomDeletedObjectPool = nullptr;
    g_currentDeletedObjectPool = nullptr;
    g_spareDeletedObjectPool = nullptr;
}

void QVDeletedObjectPoolPush(bool dispatching)
{
    if (!dispatching || g_currentDeletedObjectPool == nullptr) return;
    QVDeletedObjectPoolDrain();
    QVDeletedObjectPool* pool = NewPool();
    if (pool == nullptr) return; // objects keep going to the current pool
    pool->older = g_currentDeletedObjectPool;
    g_currentDeletedObjectPool->count += 1;
    g_currentDeletedObjectPool = pool;
}

void QVDeletedObjectPoolPop(bool dispatching)
{
    if (!dispatching || g_currentDeletedObjectPool == nullptr) return;
    // The first pool above the bottom is popped only at finalisation.
    if (g_currentDeletedObjectPool->older == g_bottomDeletedObjectPool) return;
    QVDeletedObjectPoolDrain();
    PopCurrent();
    QVDeletedObjectPoolDrain();
}

void QVDeletedObjectPoolDrain()
{
    QVDeletedObjectPool* pool = g_currentDeletedObjectPool;
    if (pool == nullptr) return;
    DestroyObjects(pool);
    g_pendingWork &= ~kQVPendingWorkDeletions;
}

uint32_t QVDeletedObjectPoolLiveCount()
{
    return s_livePools;
}

void QVObject::JoinDeletedObjectPool()
{
    QVDeletedObjectPool* pool = g_currentDeletedObjectPool;
    m_miscFlags &= ~kQVMiscFlagPoolSuspended;
    m_pool = pool;
    m_joinedPool = pool;
    if (pool != nullptr) pool->count += 1;
}

// ScheduleDeletion's move into the pool, for an object not scheduled yet.
[[gnu::always_inline]] inline void QVObject::MoveIntoDeletedObjectPool()
{
    // The newest pool still open at or below the one the object names.
    QVDeletedObjectPool* target = m_pool;
    while (target->IsFinished() && target->older != nullptr)
        target = target->older;
    m_pool = nullptr;
    AppendTo(target->objects);
    if (target == g_currentDeletedObjectPool) g_pendingWork |= kQVPendingWorkDeletions;

    // The reference goes back to the pool the object joined, which may be
    // newer than the one it was routed to while a message suspended it.
    LeaveDeletedObjectPool();
}

void QVObject::ScheduleDeletion()
{
    if (m_pool == nullptr) return; // scheduled already
    // The pool may delete the object after its owner: a direct link turns
    // weak first, out of line, so that the common path keeps no frame (one
    // without an owner takes that path too, which changes nothing there).
    if (!m_parent.IsWeak()) [[unlikely]]
        return ScheduleDeletionOfLinked();
    MoveIntoDeletedObjectPool();
}

[[gnu::noinline]] void QVObject::ScheduleDeletionOfLinked()
{
    m_parent.MakeWeak();
    MoveIntoDeletedObjectPool();
}

void QVObject::LeaveDeletedObjectPool()
{
    QVDeletedObjectPool* pool = m_joinedPool;
    m_joinedPool = nullptr;
    if (pool != nullptr) QVDeletedObjectPoolRelease(pool);
}

void QVObject::SuspendDeletedObjectPool(QVDeletedObjectPool*& r_saved)
{
    if ((m_miscFlags & kQVMiscFlagPoolSuspended) != 0 || m_pool == nullptr) {
        r_saved = nullptr;
        return;
    }
    r_saved = m_pool;
    if (m_pool->older != nullptr) m_pool = m_pool->older;
    m_miscFlags |= kQVMiscFlagPoolSuspended;
}

void QVObject::RestoreDeletedObjectPool(QVDeletedObjectPool* saved)
{
    if (saved == nullptr) return;
    m_miscFlags &= ~kQVMiscFlagPoolSuspended;
    // An object scheduled during the suspension stays scheduled; its pool
    // reference has been released already, so the saved pool may be gone.
    if (m_pool != nullptr) m_pool = saved;
}
