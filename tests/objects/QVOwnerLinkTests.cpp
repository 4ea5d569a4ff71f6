// The owner links of the objects a stack file's load makes: a card, nested
// groups and the buttons inside them each read their owner, and an object
// taken out of its owner's ring in a way that lets it outlive the owner (a
// deletion kept for an undo, a deletion pool, a copy) reads it as a weak
// handle does: null once the owner is gone or while its references are
// removed, the owner again once it is put back.

#include "EngineTestSupport.h"
#include "RecordTestSupport.h"

#include "QVButton.h"
#include "QVDeletedObjectPool.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kVersion = 8100;

QVGroup* FirstGroupIn(QVListNode* ring)
{
    QVListNode* node = ring;
    do {
        if (static_cast<QVControl*>(node)->GetType() == kQVObjectTypeGroup)
            return static_cast<QVGroup*>(static_cast<QVControl*>(node));
        node = node->GetNext();
    } while (node != ring);
    return nullptr;
}

QVControl* FirstButtonIn(QVListNode* ring)
{
    QVListNode* node = ring;
    do {
        if (static_cast<QVControl*>(node)->GetType() == kQVObjectTypeButton)
            return static_cast<QVControl*>(node);
        node = node->GetNext();
    } while (node != ring);
    return nullptr;
}

// A stack of two cards whose first shows a group 'outer' holding 'middle',
// which holds 'inner' and a button, and 'inner' holds a button too: written
// as a stack file and read back, so that every object is one a load made.
struct LoadedTree {
    LoadedTree()
    {
        QVStack original;
        original.SetNameFromCString("Owners");
        for (int index = 0; index < 2; index++) {
            auto* card = new QVCard;
            card->SetIdValue(original.NewObjectId());
            original.AppendCard(card);
        }
        auto* top = new QVGroup;
        top->SetIdValue(original.NewObjectId());
        top->SetParent(&original);
        original.AddControl(top);
        static_cast<QVCard*>(original.CardsRing())->AppendReference(top->GetId());
        QVGroup* owner = top;
        for (int depth = 0; depth < 2; depth++) {
            auto* group = new QVGroup;
            group->SetIdValue(original.NewObjectId());
            group->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
            group->SetParent(owner);
            group->AppendTo(owner->ChildrenRing());
            auto* button = new QVButton;
            button->SetIdValue(original.NewObjectId());
            button->SetParent(group);
            button->AppendTo(group->ChildrenRing());
            owner = group;
        }
        stack = LoadStack(SaveStack(original, kVersion), kVersion);
        if (stack == nullptr) return;
        first_card = static_cast<QVCard*>(stack->CardsRing());
        second_card = static_cast<QVCard*>(first_card->GetNext());
        outer = FirstGroupIn(stack->ControlsRing());
        middle = FirstGroupIn(outer->ChildrenRing());
        middle_button = FirstButtonIn(middle->ChildrenRing());
        inner = FirstGroupIn(middle->ChildrenRing());
        inner_button = FirstButtonIn(inner->ChildrenRing());
    }

    StackPtr stack;
    QVCard* first_card = nullptr;
    QVCard* second_card = nullptr;
    QVGroup* outer = nullptr;
    QVGroup* middle = nullptr;
    QVControl* middle_button = nullptr;
    QVGroup* inner = nullptr;
    QVControl* inner_button = nullptr;
};

class QVOwnerLinkTest : public testing::Test {
protected:
    void TearDown() override { QVDeletedObjectPoolDrain(); }
};

} // namespace

TEST_F(QVOwnerLinkTest, LoadedObjectsReadTheirOwners)
{
    LoadedTree tree;
    ASSERT_NE(tree.stack, nullptr);
    ASSERT_NE(tree.inner_button, nullptr);
    ASSERT_NE(tree.middle_button, nullptr);
    EXPECT_EQ(tree.first_card->GetParent(), tree.stack.get());
    EXPECT_EQ(tree.second_card->GetParent(), tree.stack.get());
    EXPECT_EQ(tree.outer->GetParent(), tree.stack.get());
    EXPECT_EQ(tree.middle->GetParent(), tree.outer);
    EXPECT_EQ(tree.inner->GetParent(), tree.middle);
    EXPECT_EQ(tree.middle_button->GetParent(), tree.middle);
    EXPECT_EQ(tree.inner_button->GetParent(), tree.inner);
    EXPECT_EQ(tree.inner_button->FindOwnStack(), tree.stack.get());
    EXPECT_EQ(QVStackOf(*tree.inner_button), tree.stack.get());
}

// Buttons deleted out of their groups, kept as an undo record keeps them,
// while their owners go before them: one group deleted on its own, and the
// other with the whole stack.
TEST_F(QVOwnerLinkTest, DeletedChildrenKeptPastTheirGroupsReadNoOwner)
{
    LoadedTree tree;
    ASSERT_NE(tree.stack, nullptr);
    QVControl* kept = tree.inner_button;
    QVControl* kept_too = tree.middle_button;
    ASSERT_TRUE(kept->DeleteFromOwner());
    ASSERT_TRUE(kept_too->DeleteFromOwner());
    EXPECT_EQ(kept->GetParent(), tree.inner);
    EXPECT_EQ(kept_too->GetParent(), tree.middle);
    ASSERT_TRUE(tree.inner->DeleteFromOwner());
    delete tree.inner;
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->FindOwnStack(), nullptr);
    EXPECT_EQ(kept_too->GetParent(), tree.middle);
    tree.stack.reset();
    EXPECT_EQ(kept_too->GetParent(), nullptr);
    EXPECT_EQ(kept_too->FindOwnStack(), nullptr);
    delete kept;
    delete kept_too;
}

// A group deleted with its children: while its references are removed none
// of the objects inside reads it, and once it is put back each reads its
// owner again.
TEST_F(QVOwnerLinkTest, AGroupPutBackIsItsChildrensOwnerAgain)
{
    LoadedTree tree;
    ASSERT_NE(tree.stack, nullptr);
    ASSERT_TRUE(tree.middle->DeleteFromOwner());
    EXPECT_EQ(tree.inner->GetParent(), nullptr);
    EXPECT_EQ(tree.middle_button->GetParent(), nullptr);
    EXPECT_EQ(tree.inner_button->GetParent(), nullptr);
    ASSERT_TRUE(tree.middle->Restore(tree.outer, 0));
    EXPECT_EQ(tree.middle->GetParent(), tree.outer);
    EXPECT_EQ(tree.inner->GetParent(), tree.middle);
    EXPECT_EQ(tree.middle_button->GetParent(), tree.middle);
    EXPECT_EQ(tree.inner_button->GetParent(), tree.inner);
    EXPECT_EQ(tree.inner_button->FindOwnStack(), tree.stack.get());
}

// Objects waiting in a deletion pool while their owners go first: a button
// whose group is deleted, and a card whose stack is.
TEST_F(QVOwnerLinkTest, ObjectsInADeletionPoolOutliveTheirOwners)
{
    LoadedTree tree;
    ASSERT_NE(tree.stack, nullptr);
    // Deleted, the objects are reached by pointer: their handles read null.
    QVControl* button = tree.inner_button;
    QVCard* card = tree.second_card;
    ASSERT_NE(button->GetDeletedObjectPool(), nullptr);
    ASSERT_TRUE(button->Delete());
    ASSERT_TRUE(card->Delete());
    ASSERT_TRUE(button->IsScheduledForDeletion());
    ASSERT_TRUE(card->IsScheduledForDeletion());
    EXPECT_EQ(card->GetParent(), tree.stack.get());
    EXPECT_EQ(button->GetParent(), tree.inner);
    ASSERT_TRUE(tree.inner->DeleteFromOwner());
    delete tree.inner;
    EXPECT_EQ(button->GetParent(), nullptr);
    tree.stack.reset();
    EXPECT_EQ(card->GetParent(), nullptr);
    // The pool deletes both now, each reading no owner as it goes.
    QVDeletedObjectPoolDrain();
}

// A copy is in no ring of the original's owner: it reads the owner while
// the owner is there, and nothing once the stack is gone.
TEST_F(QVOwnerLinkTest, ACopyOutlivesTheOriginalsOwner)
{
    LoadedTree tree;
    ASSERT_NE(tree.stack, nullptr);
    QVControl* copy = tree.inner_button->Clone();
    ASSERT_NE(copy, nullptr);
    QVControl* group_copy = tree.middle->Clone();
    ASSERT_NE(group_copy, nullptr);
    EXPECT_EQ(copy->GetParent(), tree.inner);
    EXPECT_EQ(group_copy->GetParent(), tree.outer);
    // The copied group's children are its own.
    QVGroup* copied_inner = FirstGroupIn(static_cast<QVGroup*>(group_copy)->ChildrenRing());
    ASSERT_NE(copied_inner, nullptr);
    EXPECT_EQ(copied_inner->GetParent(), group_copy);
    tree.stack.reset();
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(group_copy->GetParent(), nullptr);
    EXPECT_EQ(copied_inner->GetParent(), group_copy);
    delete copy;
    delete group_copy;
}
