// A small open tree for the font and theme tests: a stack under its own
// dispatcher, whose card shows a group holding one control and a control of
// the card's beside the group.
#pragma once

#include "EngineTestSupport.h"

#include "QVGlobals.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVGroup.h"
#include "QVScreen.h"
#include "QVStack.h"

#include <gtest/gtest.h>

namespace font_test {

// An open stack whose card shows a group holding one control, and a control
// of the card's beside the group.
struct GroupTree {
    GroupTree()
    {
        if (g_screen == nullptr) {
            g_screen = QVScreenCreate();
            m_ownsScreen = true;
        }
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        stack->SetRectValue({ 0, 0, 400, 300 });
        dispatcher->AppendStack(stack);
        card->SetIdValue(stack->NewObjectId());
        card->SetRectValue({ 0, 0, 400, 300 });
        stack->AppendCard(card);
        group->SetIdValue(stack->NewObjectId());
        group->SetRectValue({ 10, 10, 200, 100 });
        group->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
        group->SetParent(stack);
        stack->AddControl(group);
        card->AppendReference(group->GetId());
        child->SetIdValue(stack->NewObjectId());
        child->SetRectValue({ 20, 20, 40, 40 });
        child->SetParent(group);
        child->AppendTo(group->ChildrenRing());
        control->SetIdValue(stack->NewObjectId());
        control->SetRectValue({ 250, 20, 40, 40 });
        control->SetParent(stack);
        stack->AddControl(control);
        card->AppendReference(control->GetId());
        g_defaultStack = QVObjectHandle(stack);
    }
    ~GroupTree()
    {
        stack->Close();
        g_defaultStack.SetObject(nullptr);
        dispatcher->RemoveStack(stack);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
        if (m_ownsScreen) {
            delete QVScreenGet();
            g_screen = nullptr;
        }
    }
    GroupTree(const GroupTree&) = delete;
    GroupTree& operator=(const GroupTree&) = delete;

    void Open()
    {
        ASSERT_EQ(stack->OpenInMode(stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0), 1u);
        ASSERT_TRUE(child->IsOpen());
        ASSERT_TRUE(control->IsOpen());
    }

    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    QVGroup* group = new QVGroup;
    TestControl* child = new TestControl;
    TestControl* control = new TestControl;

private:
    QVObject* m_savedDispatcher { nullptr };
    bool m_ownsScreen { false };
};

} // namespace font_test
