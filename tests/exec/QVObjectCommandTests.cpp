// The object commands on a stack built in memory: grouping and its
// refusals, ungrouping and grouping again, placing shared groups, deleting
// controls and cards (a refusal deletes nothing), and undoing a deletion.

#include "EngineTestSupport.h"

#include "QVCardObjectRef.h"
#include "QVGlobals.h"
#include "QVObjectCommands.h"
#include "QVObjectRing.h"
#include "QVOpaqueControl.h"
#include "QVUndoList.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stack "s" with cards 1002 and 1003. On card 1002: group "a" (1010)
// holding group "n" (1012), group "b" (1011) above it, and the shared group
// "shared" (1020), which card 1003 shows too; on card 1003 also group "far"
// (1030).
struct ObjectTree {
    ObjectTree()
    {
        stack->SetNameFromCString("s");
        stack->SetIdValue(1);
        stack->SetIdCounter(1030);
        first = AddCard(1002);
        second = AddCard(1003);
        stack->SetCurrentCard(first);
        a = TopLevel(1010, "a", { first });
        b = TopLevel(1011, "b", { first });
        shared = TopLevel(1020, "shared", { first, second });
        shared->SetFlagOn(kQVObjectFlagSharedGroup);
        far = TopLevel(1030, "far", { second });
        n = new QVGroup;
        n->SetIdValue(1012);
        n->SetNameFromCString("n");
        n->SetParent(a);
        n->AppendTo(a->ChildrenRing());
        g_defaultStack = QVObjectHandle(stack);
    }
    ~ObjectTree()
    {
        QVObjectCommandsFinalize();
        QVExecutionErrors().Clear();
        g_defaultStack.SetObject(nullptr);
        Destroy(stack);
    }
    ObjectTree(const ObjectTree&) = delete;
    ObjectTree& operator=(const ObjectTree&) = delete;

    QVCard* AddCard(uint32_t id)
    {
        auto* card = new QVCard;
        card->SetIdValue(id);
        stack->AppendCard(card);
        return card;
    }

    QVGroup* TopLevel(uint32_t id, const char* name, std::initializer_list<QVCard*> cards)
    {
        auto* group = new QVGroup;
        group->SetIdValue(id);
        group->SetNameFromCString(name);
        group->SetParent(stack);
        stack->AddControl(group);
        for (QVCard* card : cards)
            card->AddObject(group);
        return group;
    }

    // The ids a card shows, bottom first, and the stack's controls.
    static std::string Shown(QVCard& card)
    {
        std::string ids;
        QVRingForEach<QVCardObjectRef>(card.ReferencesRing(), [&](QVCardObjectRef& reference) {
            ids += (ids.empty() ? "" : ",") + std::to_string(reference.GetId());
            return true;
        });
        return ids;
    }
    std::string Controls() const
    {
        std::string ids;
        QVRingForEach<QVObject>(stack->ControlsRing(), [&](QVObject& control) {
            ids += (ids.empty() ? "" : ",") + std::to_string(control.GetId());
            return true;
        });
        return ids;
    }
    std::string State() const { return Shown(*first) + "/" + Shown(*second) + "/" + Controls(); }

    QVStack* stack = new QVStack;
    QVCard* first = nullptr;
    QVCard* second = nullptr;
    QVGroup* a = nullptr;
    QVGroup* b = nullptr;
    QVGroup* n = nullptr;
    QVGroup* shared = nullptr;
    QVGroup* far = nullptr;
};

// The code of the first error the operation recorded, 0 for none.
template<typename Operation> uint32_t ErrorOf(Operation operation)
{
    QVExecutionErrors().Clear();
    QVExecContext context;
    operation(context);
    uint32_t code = context.HasError() ? QVExecutionErrors().GetFirstCode() : 0;
    QVExecutionErrors().Clear();
    return code;
}

} // namespace

TEST(QVObjectCommands, GroupRefusalsChangeNothing)
{
    ObjectTree tree;
    const std::string before = tree.State();
    struct Case {
        const char* what;
        std::vector<QVObjectAndPart> objects;
        uint32_t error;
    };
    const Case kCases[] = {
        { "inside a group", { { tree.b, 0 }, { tree.n, 0 } }, 796 },
        { "two cards", { { tree.b, 1002 }, { tree.far, 1003 } }, 782 },
        { "a shared group", { { tree.b, 1002 }, { tree.shared, 1002 } }, 723 },
        { "a card", { { tree.first, 0 } }, 796 },
    };
    for (const Case& test : kCases) {
        EXPECT_EQ(ErrorOf([&](QVExecContext& context) {
            QVInterfaceGroupObjects(context, test.objects.data(), uint32_t(test.objects.size()));
        }),
            test.error)
            << test.what;
        EXPECT_EQ(tree.State(), before) << test.what;
    }
    EXPECT_EQ(tree.n->GetParent(), tree.a);
}

// Grouping right after ungrouping takes the same group object back.
TEST(QVObjectCommands, GroupAfterUngroupRestoresTheSameGroup)
{
    ObjectTree tree;
    const QVObjectAndPart pair[] = { { tree.a, 1002 }, { tree.b, 1002 } };
    QVExecContext context;
    QVInterfaceGroupObjects(context, pair, 2);
    ASSERT_FALSE(context.HasError());
    EXPECT_EQ(ObjectTree::Shown(*tree.first), "1020,1031");
    QVObject* made = tree.a->GetParent();
    ASSERT_EQ(made->GetType(), kQVObjectTypeGroup);
    EXPECT_EQ(made->GetId(), 1031u);
    EXPECT_EQ(tree.b->GetParent(), made);
    EXPECT_EQ(tree.Controls(), "1020,1030,1031");

    QVInterfaceUngroup(context, { made, 1002 });
    ASSERT_FALSE(context.HasError());
    EXPECT_EQ(ObjectTree::Shown(*tree.first), "1020,1010,1011");
    EXPECT_EQ(QVObjectCommandsUngroupedCount(), 1u);

    QVInterfaceGroupObjects(context, pair, 2);
    EXPECT_EQ(tree.a->GetParent(), made);
    EXPECT_EQ(made->GetId(), 1031u);
    EXPECT_EQ(QVObjectCommandsUngroupedCount(), 0u);
    EXPECT_EQ(ErrorOf([&](QVExecContext& failing) { QVInterfaceUngroup(failing, { tree.first, 0 }); }),
        607u);
}

TEST(QVObjectCommands, PlaceSharesTheGroupOrRefuses)
{
    ObjectTree tree;
    QVStack other;
    QVCard* foreign = new QVCard;
    foreign->SetIdValue(5000);
    other.AppendCard(foreign);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfacePlaceGroup(context, tree.shared, tree.second); }),
        386u);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfacePlaceGroup(context, tree.b, foreign); }), 386u);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfacePlaceGroup(context, tree.n, tree.second); }), 389u);
    EXPECT_EQ(ObjectTree::Shown(*tree.second), "1020,1030");

    tree.b->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfacePlaceGroup(context, tree.b, tree.second); }), 0u);
    EXPECT_EQ(ObjectTree::Shown(*tree.second), "1020,1030,1011");
    EXPECT_NE(tree.b->GetFlags() & kQVObjectFlagSharedGroup, 0u);
    EXPECT_EQ(tree.b->GetFlags() & kQVGroupFlagNoBackgroundBehavior, 0u);
}

// Every object is asked before the first goes: one that refuses keeps the
// others too.
TEST(QVObjectCommands, RefusedDeleteDeletesNothing)
{
    ObjectTree tree;
    const std::string before = tree.State();
    tree.b->SetFlagOn(kQVGroupFlagCantDelete);
    const QVObjectAndPart both[] = { { tree.a, 1002 }, { tree.b, 1002 } };
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfaceDeleteObjects(context, both, 2); }), 347u);
    EXPECT_EQ(tree.State(), before);
    EXPECT_EQ(QVUndoListCount(), 0u);

    // A card that shows the only copy of a group refuses when the group does.
    tree.far->SetFlagOn(kQVGroupFlagCantDelete);
    const QVObjectAndPart card[] = { { tree.second, 0 } };
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfaceDeleteObjects(context, card, 1); }), 347u);
    EXPECT_EQ(tree.State(), before);
}

// A deleted control waits in the undo list: the first undo puts it back
// where it was, the second deletes it again, the third puts it back.
TEST(QVObjectCommands, UndoTogglesADeletion)
{
    ObjectTree tree;
    const std::string before = tree.State();
    QVObjectHandle nested(tree.n);
    const QVObjectAndPart targets[] = { { tree.n, 0 }, { tree.a, 1002 } };
    QVExecContext context;
    QVInterfaceDeleteObjects(context, targets, 2);
    ASSERT_FALSE(context.HasError());
    EXPECT_EQ(tree.State(), "1011,1020/1020,1030/1011,1020,1030");
    EXPECT_EQ(QVUndoListCount(), 2u);
    EXPECT_EQ(nested.GetObject(), nullptr);

    QVInterfaceUndo(context);
    // Group "a" is back at the bottom layer with "n" inside it again.
    EXPECT_EQ(ObjectTree::Shown(*tree.first), "1011,1020,1010");
    EXPECT_EQ(tree.n->GetParent(), tree.a);
    QVObjectHandle back(tree.n);
    EXPECT_EQ(back.GetObject(), tree.n);

    QVInterfaceUndo(context);
    EXPECT_EQ(tree.State(), "1011,1020/1020,1030/1011,1020,1030");
    QVInterfaceUndo(context);
    EXPECT_EQ(tree.a->GetParent(), tree.stack);
    EXPECT_EQ(tree.n->GetParent(), tree.a);
    EXPECT_FALSE(context.HasError());
}

// A deleted card takes the controls only it showed; the shared group stays
// with the stack. The last card of a stack leaves a new card in its place.
TEST(QVObjectCommands, DeletingACardKeepsSharedGroups)
{
    ObjectTree tree;
    const QVObjectAndPart second[] = { { tree.second, 0 } };
    QVExecContext context;
    QVInterfaceDeleteObjects(context, second, 1);
    ASSERT_FALSE(context.HasError());
    EXPECT_EQ(tree.State(), "1010,1011,1020//1010,1011,1020");
    EXPECT_EQ(tree.stack->CountCards(), 1u);

    const QVObjectAndPart last[] = { { tree.first, 0 } };
    EXPECT_EQ(ErrorOf([&](QVExecContext& deleting) { QVInterfaceDeleteObjects(deleting, last, 1); }), 0u);
    EXPECT_EQ(tree.stack->CountCards(), 1u);
    QVCard* replacement = tree.stack->GetCurrentCard();
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(static_cast<QVListNode*>(replacement), tree.stack->CardsRing());
    EXPECT_NE(replacement->GetId(), 1002u);
    EXPECT_NE(replacement->GetId(), 0u);
    EXPECT_EQ(tree.Controls(), "1020");
}

// Cards from the template show the current card's background groups; a
// cloned card copies its own groups and shows the shared ones.
TEST(QVObjectCommands, NewAndClonedCards)
{
    ObjectTree tree;
    tree.a->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    tree.b->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    QVExecContext context;
    QVInterfaceCreateCard(context, nullptr, nullptr);
    ASSERT_FALSE(context.HasError());
    QVCard* made = tree.stack->GetCurrentCard();
    ASSERT_NE(made, tree.first);
    EXPECT_EQ(made->GetPrev(), tree.first);
    EXPECT_EQ(ObjectTree::Shown(*made), "1020");

    QVInterfaceClone(context, { tree.first, 0 }, nullptr, QVAttachVisibility::Keep);
    ASSERT_FALSE(context.HasError());
    QVCard* twin = tree.stack->GetCurrentCard();
    EXPECT_EQ(ObjectTree::Shown(*twin), "1032,1034,1020");
}

// A control kept as its unread record (or a group holding one) is neither
// grouped, ungrouped, cloned nor deleted: the records saved after it would
// be lost.
TEST(QVObjectCommands, KeptRecordsAreLeftAlone)
{
    ObjectTree tree;
    auto* kept = new QVOpaqueControl(kQVRecordTagButton);
    kept->SetIdValue(1040);
    kept->SetParent(tree.n);
    kept->AppendTo(tree.n->ChildrenRing());
    const std::string before = tree.State();
    const QVObjectAndPart group[] = { { tree.a, 1002 } };
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfaceDeleteObjects(context, group, 1); }), 1000u);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfaceGroupObjects(context, group, 1); }), 1000u);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfaceUngroup(context, group[0]); }), 1000u);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) {
        QVInterfaceClone(context, group[0], nullptr, QVAttachVisibility::Keep);
    }),
        1000u);
    EXPECT_EQ(tree.State(), before);
    EXPECT_EQ(kept->GetParent(), tree.n);
}

// A stack that may not be changed gets no new card or control and no clone.
TEST(QVObjectCommands, CantModifyRefusesNewObjects)
{
    ObjectTree tree;
    tree.stack->SetFlagOn(kQVStackFlagCantModify);
    const std::string before = tree.State();
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) {
        QVInterfaceCreateControl(context, nullptr, kQVObjectTypeGroup, nullptr, QVAttachVisibility::Keep);
    }),
        134u);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) { QVInterfaceCreateCard(context, nullptr, nullptr); }), 134u);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) {
        QVInterfaceClone(context, { tree.b, 1002 }, nullptr, QVAttachVisibility::Keep);
    }),
        105u);
    EXPECT_EQ(ErrorOf([&](QVExecContext& context) {
        QVInterfaceClone(context, { tree.second, 0 }, nullptr, QVAttachVisibility::Keep);
    }),
        105u);
    EXPECT_EQ(tree.State(), before);
    EXPECT_EQ(tree.stack->CountCards(), 2u);
}

// A card is cloned from another stack only when neither stack keeps its
// scripts protected; a refusal makes nothing.
TEST(QVObjectCommands, CardsStayInAProtectedStack)
{
    struct Case {
        bool protect_source;
        bool protect_default;
        uint32_t error;
        uint32_t cards_after;
    } cases[] = {
        { false, false, 0, 3 },
        { true, false, 104, 2 },
        { false, true, 104, 2 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.protect_source) + std::to_string(test.protect_default));
        ObjectTree tree;
        auto* other = new QVStack;
        other->SetNameFromCString("other");
        other->SetIdValue(1);
        auto* card = new QVCard;
        card->SetIdValue(1002);
        other->AppendCard(card);
        other->SetCurrentCard(card);
        other->SetScriptsProtected(test.protect_source);
        tree.stack->SetScriptsProtected(test.protect_default);
        EXPECT_EQ(ErrorOf([&](QVExecContext& context) {
            QVInterfaceClone(context, { card, 0 }, nullptr, QVAttachVisibility::Keep);
        }),
            test.error);
        EXPECT_EQ(tree.stack->CountCards(), test.cards_after);
        EXPECT_EQ(other->CountCards(), 1u);
        other->SetCurrentCard(nullptr);
        Destroy(other);
    }
}
