// Deferred deletion: an object deleted while scripts may still run in it is
// put on the ring of a deleted-object pool and destroyed when that pool is
// drained. Pools nest with the event wait: each wait that dispatches events
// pushes one on entry and pops it on exit.
//
// Counting: a pool counts the objects that joined it (each holds one
// reference until it is scheduled or destroyed) plus the newer pools whose
// older link names it. A pool is freed only when it is finished (popped) and
// its count is 0, so no object or newer pool can name a freed pool.
#pragma once

#include <stdint.h>

class QVListNode;

class QVDeletedObjectPool {
public:
    uint32_t count { 0 };
    QVDeletedObjectPool* older { nullptr };
    QVListNode* objects { nullptr };
    uint8_t flags { 0 };

    static constexpr uint8_t kFinished = 1;
    bool IsFinished() const { return (flags & kFinished) != 0; }
};

extern QVDeletedObjectPool* g_currentDeletedObjectPool;
extern QVDeletedObjectPool* g_bottomDeletedObjectPool;
extern QVDeletedObjectPool* g_spareDeletedObjectPool;

// Makes the bottom pool (which never empties its count) and a first current
// pool above it. False when memory runs out.
bool QVDeletedObjectPoolsInitialize();
// At shutdown: destroys every waiting object and frees every pool.
void QVDeletedObjectPoolsFinalize();
void QVDeletedObjectPoolPush(bool dispatching);
void QVDeletedObjectPoolPop(bool dispatching);
// Destroys the objects of the current pool, including those scheduled while
// it runs.
void QVDeletedObjectPoolDrain();

// Drops one reference of the pool; frees it (and then drops its reference on
// the older pool) while it is finished and nothing refers to it.
void QVDeletedObjectPoolRelease(QVDeletedObjectPool* pool);

// The number of pools in existence, the spare included (for tests).
uint32_t QVDeletedObjectPoolLiveCount();
