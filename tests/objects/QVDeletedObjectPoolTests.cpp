// Tests of weak handles and deferred deletion: handles that outlive their
// objects, pools that nest, and the counts that keep pools alive while an
// object or a newer pool names them.

#include "EngineTestSupport.h"

#include "QVDeletedObjectPool.h"
#include "QVGlobals.h"
#include "QVObjectHandle.h"
#include "QVObjectProxy.h"

#include <gtest/gtest.h>

namespace {

// Counts destructions.
class CountedControl : public TestControl {
public:
    explicit CountedControl(int* destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CountedControl() override { *m_destroyed += 1; }

private:
    int* m_destroyed;
};

} // namespace

TEST(QVObjectHandle, ResolvesToNullOnceTheObjectIsGone)
{
    auto* object = new TestControl;
    QVObjectProxy* proxy = object->GetProxy();
    QVObjectHandle handle;
    handle.SetObject(object);
    EXPECT_EQ(proxy->GetCount(), 2);
    // Setting the same object again leaves the count unchanged.
    handle.SetObject(object);
    EXPECT_EQ(proxy->GetCount(), 2);
    {
        QVObjectHandle copy = handle;
        EXPECT_EQ(proxy->GetCount(), 3);
        QVObjectHandle assigned;
        assigned = copy;
        assigned = copy;
        EXPECT_EQ(proxy->GetCount(), 4);
    }
    EXPECT_EQ(proxy->GetCount(), 2);

    object->ScheduleDeletion();
    EXPECT_EQ(handle.GetObject(), object); // still waiting in its pool
    QVDeletedObjectPoolDrain();
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(proxy->GetCount(), 1); // only the handle holds the cell now
    handle.SetObject(nullptr); // frees the cell (AddressSanitizer checks it)
}

TEST(QVObjectHandle, RemoveReferencesInvalidatesBeforeDestruction)
{
    auto* object = new TestControl;
    QVObjectHandle handle;
    handle.SetObject(object);
    object->RemoveReferences();
    EXPECT_EQ(handle.GetObject(), nullptr);
    EXPECT_EQ(object->GetProxy(), nullptr);
    // A handle set to the object now stays empty.
    QVObjectHandle later;
    later.SetObject(object);
    EXPECT_EQ(later.GetObject(), nullptr);
    object->ScheduleDeletion();
    QVDeletedObjectPoolDrain();
}

TEST(QVObjectHandle, CellIsMadeOnFirstRequestAndNotAfterReferencesGo)
{
    // An object no handle ever named gets no cell once its references are
    // removed, so a handle taken then stays empty.
    auto* unnamed = new TestControl;
    unnamed->RemoveReferences();
    EXPECT_EQ(unnamed->GetProxy(), nullptr);
    QVObjectHandle late(unnamed);
    EXPECT_FALSE(late.IsValid());

    // An object put back gets a new cell; handles of the old one stay empty.
    auto* object = new TestControl;
    QVObjectHandle first(object);
    ASSERT_TRUE(first.IsValid());
    object->RemoveReferences();
    EXPECT_FALSE(first.IsValid());
    ASSERT_TRUE(object->EnsureProxy());
    QVObjectHandle again(object);
    EXPECT_EQ(again.GetObject(), object);
    EXPECT_NE(again.GetProxy(), first.GetProxy());
    EXPECT_FALSE(first.IsValid());
    ASSERT_TRUE(unnamed->EnsureProxy());
    EXPECT_EQ(QVObjectHandle(unnamed).GetObject(), unnamed);

    Destroy(object);
    Destroy(unnamed);
    EXPECT_FALSE(again.IsValid());
}

TEST(QVObjectScriptRef, ResolvesToNothingOnceTheObjectIsGone)
{
    auto* object = new TestControl;
    auto* list = reinterpret_cast<QVScriptHandlerList*>(object); // only compared
    QVObjectScriptRef target(object, list);
    QVObjectScriptRef copy = target;
    QVObject* resolved;
    QVScriptHandlerList* resolved_list;
    copy.Resolve(resolved, resolved_list);
    EXPECT_EQ(resolved, object);
    EXPECT_EQ(resolved_list, list);
    QVObjectScriptRef other;
    other.Swap(copy);
    copy.Resolve(resolved, resolved_list);
    EXPECT_EQ(resolved, nullptr);
    QVObjectScriptRef moved = static_cast<QVObjectScriptRef&&>(other);
    other.Resolve(resolved, resolved_list);
    EXPECT_EQ(resolved, nullptr);
    EXPECT_EQ(object->GetProxy()->GetCount(), 3); // the object, target and moved
    Destroy(object);
    target.Resolve(resolved, resolved_list);
    EXPECT_EQ(resolved, nullptr);
    EXPECT_EQ(resolved_list, nullptr);
    moved.Reset();
}

TEST(QVDeletedObjectPool, ObjectsDieOnlyWhenTheirPoolDrains)
{
    int destroyed = 0;
    auto* object = new CountedControl(&destroyed);
    object->ScheduleDeletion();
    EXPECT_NE(g_pendingWork & kQVPendingWorkDeletions, 0u);
    // Scheduling twice does nothing.
    object->ScheduleDeletion();
    EXPECT_EQ(destroyed, 0);
    QVDeletedObjectPoolDrain();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(g_pendingWork & kQVPendingWorkDeletions, 0u);
}

TEST(QVDeletedObjectPool, PushAndPopWithoutDispatchingChangeNothing)
{
    QVDeletedObjectPool* current = g_currentDeletedObjectPool;
    QVDeletedObjectPoolPush(false);
    EXPECT_EQ(g_currentDeletedObjectPool, current);
    QVDeletedObjectPoolPop(false);
    EXPECT_EQ(g_currentDeletedObjectPool, current);
}

TEST(QVDeletedObjectPool, EmptyPoolIsFreedAtPopAndKeptAsSpare)
{
    QVDeletedObjectPool* current = g_currentDeletedObjectPool;
    uint32_t count = current->count;
    QVDeletedObjectPoolPush(true);
    QVDeletedObjectPool* pushed = g_currentDeletedObjectPool;
    EXPECT_NE(pushed, current);
    EXPECT_EQ(pushed->older, current);
    EXPECT_EQ(current->count, count + 1);
    QVDeletedObjectPoolPop(true);
    EXPECT_EQ(g_currentDeletedObjectPool, current);
    EXPECT_EQ(current->count, count);
    EXPECT_EQ(g_spareDeletedObjectPool, pushed);
    // The next push takes the spare.
    QVDeletedObjectPoolPush(true);
    EXPECT_EQ(g_currentDeletedObjectPool, pushed);
    EXPECT_EQ(g_spareDeletedObjectPool, nullptr);
    QVDeletedObjectPoolPop(true);
}

TEST(QVDeletedObjectPool, ObjectFromFinishedWaitGoesToTheOlderPool)
{
    int destroyed = 0;
    QVDeletedObjectPool* outer = g_currentDeletedObjectPool;
    QVDeletedObjectPoolPush(true);
    QVDeletedObjectPool* inner = g_currentDeletedObjectPool;
    auto* object = new CountedControl(&destroyed);
    EXPECT_EQ(object->GetDeletedObjectPool(), inner);
    QVDeletedObjectPoolPop(true);
    // The finished pool stays while the object names it.
    EXPECT_TRUE(inner->IsFinished());
    EXPECT_EQ(inner->count, 1u);
    object->ScheduleDeletion();
    EXPECT_EQ(outer->objects, static_cast<QVListNode*>(object));
    EXPECT_EQ(destroyed, 0);
    QVDeletedObjectPoolDrain();
    EXPECT_EQ(destroyed, 1);
}

TEST(QVDeletedObjectPool, SuspendedObjectDeletedByItsHandlerOutlivesTheWait)
{
    // The receiver's pool is suspended around its message; a handler that
    // deletes it routes it to the older pool, while its counted reference
    // goes back to the pool it joined.
    int destroyed = 0;
    QVDeletedObjectPool* outer = g_currentDeletedObjectPool;
    uint32_t outer_count = outer->count;
    QVDeletedObjectPoolPush(true);
    QVDeletedObjectPool* inner = g_currentDeletedObjectPool;
    auto* object = new CountedControl(&destroyed);
    QVDeletedObjectPool* saved;
    object->SuspendDeletedObjectPool(saved);
    EXPECT_EQ(saved, inner);
    EXPECT_EQ(object->GetDeletedObjectPool(), outer);
    // A nested suspension saves nothing.
    QVDeletedObjectPool* nested;
    object->SuspendDeletedObjectPool(nested);
    EXPECT_EQ(nested, nullptr);

    object->ScheduleDeletion();
    EXPECT_EQ(outer->objects, static_cast<QVListNode*>(object));
    EXPECT_EQ(inner->count, 0u);
    EXPECT_EQ(outer->count, outer_count + 1); // the inner pool still names it
    object->RestoreDeletedObjectPool(saved);
    EXPECT_TRUE(object->IsScheduledForDeletion());

    QVDeletedObjectPoolDrain(); // the inner pool's drain leaves it alone
    EXPECT_EQ(destroyed, 0);
    QVDeletedObjectPoolPop(true); // back in the outer wait, its pool drains
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(outer->count, outer_count);
}

TEST(QVDeletedObjectPool, OwnerDeletesSuspendedReceiverAfterItsWaitFinished)
{
    // The object joined a nested pool that finished while the object's
    // message still runs; deleting it then must free that pool exactly once
    // and never under the object.
    int destroyed = 0;
    uint32_t live = QVDeletedObjectPoolLiveCount();
    QVDeletedObjectPool* outer = g_currentDeletedObjectPool;
    uint32_t outer_count = outer->count;
    QVDeletedObjectPoolPush(true);
    QVDeletedObjectPool* middle = g_currentDeletedObjectPool;
    QVDeletedObjectPoolPush(true);
    QVDeletedObjectPool* innermost = g_currentDeletedObjectPool;
    auto* object = new CountedControl(&destroyed);
    QVDeletedObjectPool* saved;
    object->SuspendDeletedObjectPool(saved);
    QVDeletedObjectPoolPop(true);
    EXPECT_TRUE(innermost->IsFinished());
    EXPECT_EQ(innermost->count, 1u); // the object still names it
    object->ScheduleDeletion(); // to the middle pool; the innermost is freed
    EXPECT_EQ(middle->objects, static_cast<QVListNode*>(object));
    EXPECT_EQ(middle->count, 0u);
    object->RestoreDeletedObjectPool(saved);
    EXPECT_EQ(destroyed, 0);
    QVDeletedObjectPoolPop(true); // the middle wait ends and drains it
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(g_currentDeletedObjectPool, outer);
    EXPECT_EQ(outer->count, outer_count);
    // Both nested pools are gone except the one spare.
    EXPECT_LE(QVDeletedObjectPoolLiveCount(), live + 1);
}

TEST(QVDeletedObjectPool, ObjectScheduledWhileDrainingDiesInTheSameDrain)
{
    int destroyed = 0;
    struct Chain : CountedControl {
        Chain(int* destroyed, QVObject* next)
            : CountedControl(destroyed)
            , m_next(next)
        {
        }
        ~Chain() override
        {
            if (m_next != nullptr) m_next->ScheduleDeletion();
        }
        QVObject* m_next;
    };
    auto* second = new CountedControl(&destroyed);
    auto* first = new Chain(&destroyed, second);
    first->ScheduleDeletion();
    QVDeletedObjectPoolDrain();
    EXPECT_EQ(destroyed, 2);
}

TEST(QVDeletedObjectPool, DirectDestructionLeavesThePool)
{
    QVDeletedObjectPool* current = g_currentDeletedObjectPool;
    uint32_t count = current->count;
    auto* object = new TestControl;
    EXPECT_EQ(current->count, count + 1);
    delete object;
    EXPECT_EQ(current->count, count);
}
