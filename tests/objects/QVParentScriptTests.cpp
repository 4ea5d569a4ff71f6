// Tests of the behaviour registry: shared entries, caseless stack names,
// table growth and shrinking, chains and per-user variables.

#include "EngineTestSupport.h"

#include "QVDeletedObjectPool.h"
#include "QVParentScript.h"

#include "QVScriptHandlerList.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Covers how objects share a behaviour through one global registry. Acquiring with an id and a
// stack name gives an object its own use, which points to the entry shared by whoever named the
// same pair; releasing the last use removes the entry. Binding the entry to a behaviour object is
// a separate step, and chains and per-user variables depend on it. The table outlives a single
// test, so each test releases or destroys what it acquired.
TEST(QVParentScript, UsersShareOneEntryWithCaselessStackNames)
{
    auto* first = new TestControl;
    auto* second = new TestControl;
    uint32_t entries = QVParentScriptGetEntryCount();
    QVParentScriptUse* a = QVParentScriptAcquire(first, 1005, QVNAME("A"));
    QVParentScriptUse* b = QVParentScriptAcquire(second, 1005, QVNAME("a"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetParent(), b->GetParent());
    EXPECT_EQ(QVParentScriptGetEntryCount(), entries + 1);
    EXPECT_EQ(QVParentScriptHash(1005, QVNAME("A")), QVParentScriptHash(1005, QVNAME("a")));
    EXPECT_EQ(a->GetParent()->GetFirstUse(), b); // newest first
    // The entry survives this release because b still uses it; the second release removes it.
    a->Release();
    EXPECT_EQ(QVParentScriptGetEntryCount(), entries + 1);
    b->Release();
    EXPECT_EQ(QVParentScriptGetEntryCount(), entries);
    Destroy(first);
    Destroy(second);
}

// Growth and shrinking have different limits: the table doubles above 1024 entries but halves only
// below 640. A count that hovers around either limit therefore does not resize the table again and
// again.
TEST(QVParentScript, TableDoublesAt1025EntriesAndHalvesBackTo1024)
{
    // The limits below are absolute counts, so an entry left over from elsewhere would shift them.
    ASSERT_EQ(QVParentScriptGetEntryCount(), 0u);
    auto* user = new TestControl;
    std::vector<QVParentScriptUse*> uses;
    for (uint32_t id = 1; id <= 1024; id++)
        uses.push_back(QVParentScriptAcquire(user, id, QVNAME("Behaviours")));
    EXPECT_EQ(QVParentScriptGetBucketCount(), 1024u);
    uses.push_back(QVParentScriptAcquire(user, 1025, QVNAME("Behaviours")));
    EXPECT_EQ(QVParentScriptGetBucketCount(), 2048u);
    // Every entry is still found after the move.
    QVParentScriptUse* again = QVParentScriptAcquire(user, 7, QVNAME("behaviours"));
    // Ids start at 1, so id 7 sits at index 6. This lookup makes a further use of that entry,
    // which must be released or the entry would outlive uses[6].
    EXPECT_EQ(again->GetParent(), uses[6]->GetParent());
    again->Release();
    while (QVParentScriptGetEntryCount() > 640) {
        uses.back()->Release();
        uses.pop_back();
    }
    // The loop stops at exactly 640 entries, which still keeps 2048 buckets; one release more
    // gives 639 and halves the table.
    EXPECT_EQ(QVParentScriptGetBucketCount(), 2048u);
    uses.back()->Release();
    uses.pop_back();
    EXPECT_EQ(QVParentScriptGetEntryCount(), 639u);
    EXPECT_EQ(QVParentScriptGetBucketCount(), 1024u);
    while (!uses.empty()) {
        uses.back()->Release();
        uses.pop_back();
    }
    // 1024 buckets is also the lower bound: the table stays that size with no entries left.
    EXPECT_EQ(QVParentScriptGetBucketCount(), 1024u);
    Destroy(user);
}

TEST(QVParentScript, BindingMarksTheObjectAndItsStacks)
{
    auto* main = new QVStack;
    auto* substack = new QVStack;
    substack->SetParent(main);
    auto* behavior = new TestControl;
    behavior->SetParent(substack);
    behavior->SetIdValue(1010);
    auto* user = new TestControl;
    ASSERT_TRUE(user->SetBehaviorReference(1010, QVNAME("Sub")));
    QVParentScript* entry = user->GetBehaviorParentScript();
    ASSERT_NE(entry, nullptr);
    // Blocked first, so that the check after SetObject shows that binding clears the state.
    entry->SetBlocked(true);
    entry->SetObject(behavior);
    EXPECT_FALSE(entry->IsBlocked());
    EXPECT_NE(behavior->GetMiscFlags() & kQVMiscFlagUsedAsBehavior, 0);
    EXPECT_NE(substack->GetStackState() & kQVStackStateHoldsBehavior, 0u);
    EXPECT_NE(main->GetStackState() & kQVStackStateHoldsBehavior, 0u);
    EXPECT_EQ(QVParentScriptFindByObject(behavior), entry);

    // Copying the user makes a new use of the same entry.
    auto* copy = new TestControl(*user);
    EXPECT_EQ(copy->GetBehaviorParentScript(), entry);
    QVArrayRef users;
    ASSERT_TRUE(entry->ListUsers(users));
    // The two users are the original and its copy.
    EXPECT_EQ(QVArrayGetCount(users), 2u);
    QVValueRelease(users);

    // The behaviour's destruction unbinds the entry.
    Destroy(behavior);
    EXPECT_EQ(entry->GetObject(), nullptr);
    Destroy(copy);
    Destroy(user);
    Destroy(substack);
    Destroy(main);
}

TEST(QVParentScript, ChainsFollowTheBehaviourOfTheBehaviour)
{
    auto* stack = new QVStack;
    auto* inner = new TestControl;
    inner->SetParent(stack);
    auto* outer = new TestControl;
    outer->SetParent(stack);
    auto* user = new TestControl;
    ASSERT_TRUE(user->SetBehaviorReference(1, QVNAME("S")));
    QVParentScriptUse* use = user->GetBehavior();
    use->GetParent()->SetObject(outer);
    ASSERT_TRUE(use->BuildChain());
    // No chain yet, because outer has no behaviour of its own.
    EXPECT_EQ(use->GetChain(), nullptr);

    // The behaviour gets a behaviour of its own later; rebuilding gives the
    // existing user a chain.
    ASSERT_TRUE(outer->SetBehaviorReference(2, QVNAME("S")));
    outer->GetBehavior()->GetParent()->SetObject(inner);
    ASSERT_TRUE(use->GetParent()->RebuildChains());
    ASSERT_NE(use->GetChain(), nullptr);
    // The added link points to the entry for id 2, but its user is still the object at the start
    // of the chain, not outer.
    EXPECT_EQ(use->GetChain()->GetParent(), outer->GetBehaviorParentScript());
    EXPECT_EQ(use->GetChain()->GetUser(), user);

    // Behaviours that refer to each other in a circle make a finite chain.
    ASSERT_TRUE(inner->SetBehaviorReference(1, QVNAME("S")));
    ASSERT_TRUE(use->BuildChain());
    int length = 0;
    for (QVParentScriptUse* link = use; link != nullptr; link = link->GetChain())
        length += 1;
    EXPECT_LE(length, 3);

    Destroy(user);
    Destroy(outer);
    Destroy(inner);
    Destroy(stack);
}

TEST(QVParentScript, ScriptLocalVariablesArePerUserAndRemap)
{
    auto* stack = new QVStack;
    auto* behavior = new TestControl;
    behavior->SetParent(stack);
    auto* list = new QVScriptHandlerList;
    QVVarRef* reference = nullptr;
    // The caller gets a reference object along with the declaration and has to delete it. The
    // order of the three calls fixes the positions used below: sCount 0, sName 1, sStart 2.
    ASSERT_EQ(list->AddVariable(QVNAME("sCount"), nullptr, reference), kQVParseNormal);
    delete reference;
    reference = nullptr;
    ASSERT_EQ(list->AddVariable(QVNAME("sName"), nullptr, reference), kQVParseNormal);
    delete reference;
    reference = nullptr;
    ASSERT_EQ(list->AddVariable(QVNAME("sStart"), QVSTR("declared"), reference), kQVParseNormal);
    delete reference;
    behavior->SetHandlerList(list);

    auto* first = new TestControl;
    auto* second = new TestControl;
    ASSERT_TRUE(first->SetBehaviorReference(0, QVNAME("B")));
    ASSERT_TRUE(second->SetBehaviorReference(0, QVNAME("B")));
    // Both users named the same id and stack, so binding the entry through first serves second as
    // well.
    first->GetBehaviorParentScript()->SetObject(behavior);

    QVVariable* a = first->GetBehavior()->GetVariable(0);
    QVVariable* b = second->GetBehavior()->GetVariable(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_TRUE(QVNameIsEqualToCaseless(a->GetName(), QVNAME("scount")));
    EXPECT_EQ(second->GetBehavior()->GetVariableCount(), 3u);
    // Three variables take positions 0 to 2; a position past the end gives null.
    EXPECT_EQ(first->GetBehavior()->GetVariable(3), nullptr);
    // Each user's copy starts with the value the script declared.
    EXPECT_TRUE(QVValueIsEqualTo(second->GetBehavior()->GetVariable(2)->GetValueRef(), QVSTR("declared")));
    ASSERT_TRUE(a->SetValue(kQVOne));
    EXPECT_TRUE(b->IsUnset());
    ASSERT_TRUE(second->GetBehavior()->GetVariable(1)->SetValue(QVSTR("two")));

    // After a new parse: the old variable 1 moves to 0, the old 0 is dropped
    // and the new position 1 takes its initial value.
    int32_t map[] = { -1, 0 };
    QVValueRef initial[] = { nullptr, kQVZero };
    ASSERT_TRUE(QVParentScriptRemapVariables(behavior, map, 2, initial, 2));
    // first never set sName, so it arrives unset, while second's "two" moves along with the
    // variable.
    EXPECT_TRUE(first->GetBehavior()->GetVariable(0)->IsUnset());
    EXPECT_TRUE(QVValueIsEqualTo(first->GetBehavior()->GetVariable(1)->GetValueRef(), kQVZero));
    EXPECT_TRUE(
        QVValueIsEqualTo(second->GetBehavior()->GetVariable(0)->GetValueRef(), QVSTR("two")));

    QVParentScriptReleaseVariables(behavior);
    EXPECT_EQ(first->GetBehavior()->GetVariableCount(), 0u);
    Destroy(first);
    Destroy(second);
    Destroy(behavior);
    Destroy(stack);
}
