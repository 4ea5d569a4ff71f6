// Tests of the object visitor: default forwarding, post-order walks and the
// minimum stack-file version.

#include "EngineTestSupport.h"

#include "QVDeletedObjectPool.h"
#include "QVObjectVisitor.h"
#include "QVParagraphBase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Checks what a visitor is shown, and in which order, when a walk runs over a small object tree.
// Two recording visitors log what reaches them, one through OnControl and one through OnObject,
// and the tests compare the logs with the exact lists expected. Each test builds its own Tree,
// whose destructor unlinks and deletes the objects, so the tests do not share any. The last test
// looks at the version number gathered during a walk instead of at a log.
struct ControlCounter : QVObjectVisitor {
    std::vector<uint32_t> seen;
    bool OnControl(QVObject& control) override
    {
        seen.push_back(control.GetType());
        return true;
    }
};

// Overrides only OnObject, so the cards and controls in its log show that the type-specific
// callbacks forward there by default.
struct OrderRecorder : QVObjectVisitor {
    std::vector<std::string> order;
    bool OnObject(QVObject& object) override
    {
        order.push_back(object.GetTypeString());
        return true;
    }
};

// A card, a group holding a field and a widget, and a button.
struct Tree {
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    QVGroup* group = new QVGroup;
    TestControl* field = new TestControl(kQVObjectTypeField, "field");
    TestControl* widget = new TestControl(kQVObjectTypeWidget, "widget");
    TestControl* button = new TestControl(kQVObjectTypeButton, "button");

    // The parent link and the place in a ring are set separately, and a walk depends on the rings.
    // Append order is the order the tests expect: field before widget, group before button.
    Tree()
    {
        card->SetParent(stack);
        card->AppendTo(stack->CardsRing());
        group->SetParent(card);
        field->SetParent(group);
        widget->SetParent(group);
        field->AppendTo(group->ChildrenRing());
        widget->AppendTo(group->ChildrenRing());
        button->SetParent(card);
        group->AppendTo(card->ObjectsRing());
        button->AppendTo(card->ObjectsRing());
    }
    ~Tree()
    {
        // Children first, each out of its owner's ring before it goes.
        field->RemoveFrom(group->ChildrenRing());
        widget->RemoveFrom(group->ChildrenRing());
        group->RemoveFrom(card->ObjectsRing());
        button->RemoveFrom(card->ObjectsRing());
        card->RemoveFrom(stack->CardsRing());
        // Owners come after what they hold: the group after its two children, the card after its
        // controls, the stack last.
        for (QVObject* object :
            std::initializer_list<QVObject*> { field, widget, group, button, card, stack })
            object->ScheduleDeletion();
        QVDeletedObjectPoolDrain();
    }
};

} // namespace

TEST(QVObjectVisitor, OnControlSeesEveryControlButNotStacksOrCards)
{
    Tree tree;
    ControlCounter counter;
    EXPECT_TRUE(tree.stack->Visit(kQVVisitChildren, 0, counter));
    EXPECT_EQ(counter.seen,
        (std::vector<uint32_t> {
            kQVObjectTypeGroup, kQVObjectTypeField, kQVObjectTypeWidget, kQVObjectTypeButton }));
}

TEST(QVObjectVisitor, PostOrderVisitsChildrenFirst)
{
    Tree tree;
    OrderRecorder pre, post;
    tree.card->Visit(kQVVisitChildren, 0, pre);
    tree.card->Visit(kQVVisitChildren | kQVVisitPostOrder, 0, post);
    EXPECT_EQ(
        pre.order, (std::vector<std::string> { "card", "group", "field", "widget", "button" }));
    EXPECT_EQ(
        post.order, (std::vector<std::string> { "field", "widget", "group", "button", "card" }));
    // Without the children option only the object itself is visited.
    OrderRecorder alone;
    tree.card->Visit(0, 0, alone);
    EXPECT_EQ(alone.order, (std::vector<std::string> { "card" }));
}

TEST(QVObjectVisitor, MinimumFileVersion)
{
    Tree tree;
    // 2400 is the answer while no object in the tree asks for a newer version.
    EXPECT_EQ(tree.stack->ComputeMinimumFileVersion(), 2400u);
    tree.widget->SetMinimumVersion(8000);
    EXPECT_EQ(tree.stack->ComputeMinimumFileVersion(), 8000u);
    // The walk stops once the newest version is needed.
    tree.field->SetMinimumVersion(8100);
    struct Stopper : QVMinimumFileVersionVisitor {
        int visits = 0;
        bool OnObject(QVObject& object) override
        {
            visits += 1;
            return QVMinimumFileVersionVisitor::OnObject(object);
        }
    } stopper;
    // The field comes before the widget. Once it raises the version to 8100 the callback returns
    // false, Visit hands that false back, and neither the widget (8000) nor the button is reached.
    EXPECT_FALSE(tree.stack->Visit(kQVVisitChildren, 0, stopper));
    EXPECT_EQ(stopper.GetVersion(), 8100u);
    EXPECT_EQ(stopper.visits, 4); // stack, card, group, field

    // The paragraph is handed straight to the callback, so no field with text is needed.
    struct : QVParagraphBase {
        uint32_t GetMinimumFileVersion() const override { return 7000; }
    } paragraph;
    QVMinimumFileVersionVisitor visitor;
    EXPECT_TRUE(visitor.OnParagraph(paragraph));
    EXPECT_EQ(visitor.GetVersion(), 7000u);
}
