// A stack's listeners: told in order when the stack is about to be deleted
// and when the tool changes (every stack and substack of the dispatcher),
// each callback and user data once, and no longer after they are removed.

#include "EngineTestSupport.h"

#include "QVDispatcher.h"
#include "QVGlobals.h"
#include "QVToolChoice.h"
#include "QVExecContext.h"
#include "QVInputEvents.h"

#include "QVName.h"
#include "QVString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the listeners heard: "<tag>:<stack name>:<event>", one a line.
std::string s_heard;

struct Tag {
    const char* name;
    bool answer;
};

bool Record(void* user_data, QVStack& stack, QVStackEvent event)
{
    auto* tag = static_cast<Tag*>(user_data);
    const char* stack_name = QVStringGetCString(QVNameGetString(stack.GetName()));
    s_heard += std::string(tag->name) + ":" + (stack_name != nullptr ? stack_name : "") + ":"
        + std::to_string(uint32_t(event)) + "\n";
    return tag->answer;
}

QVStack* MakeStack(const char* name)
{
    auto* stack = new QVStack;
    stack->SetNameFromCString(name);
    auto* card = new QVCard;
    card->SetParent(stack);
    card->SetIdValue(1002);
    stack->AppendCard(card);
    return stack;
}

class StackListenersTest : public testing::Test {
protected:
    void SetUp() override
    {
        s_heard.clear();
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = m_dispatcher;
    }
    void TearDown() override
    {
        g_defaultStack.SetObject(nullptr);
        g_staticDefaultStack.SetObject(nullptr);
        g_dispatcher = m_savedDispatcher;
        delete m_dispatcher;
        QVDeletedObjectPoolDrain();
    }
    QVDispatcher* m_dispatcher = new QVDispatcher;
    QVObject* m_savedDispatcher { nullptr };
};

} // namespace

TEST_F(StackListenersTest, ListenersHearInOrderOnceAndAnswerTheLastOnesWord)
{
    QVStack* stack = MakeStack("Main");
    m_dispatcher->AppendStack(stack);
    Tag first { "first", true };
    Tag second { "second", false };
    EXPECT_TRUE(stack->NotifyListeners(QVStackEvent::ToolChanged)) << "none: true";
    stack->AddListener(Record, &first);
    stack->AddListener(Record, &second);
    stack->AddListener(Record, &first); // already there
    EXPECT_FALSE(stack->NotifyListeners(QVStackEvent::ToolChanged));
    EXPECT_EQ(s_heard, "first:Main:3\nsecond:Main:3\n");

    s_heard.clear();
    stack->RemoveListener(Record, &second);
    EXPECT_TRUE(stack->NotifyListeners(QVStackEvent::ToolChanged));
    EXPECT_EQ(s_heard, "first:Main:3\n");

    s_heard.clear();
    m_dispatcher->DestroyStack(stack, false);
    EXPECT_EQ(s_heard, "first:Main:0\n") << "told before the stack goes";
}

// The tool change reaches every stack and each of its substacks; deleting
// a stack with its substacks tells each substack and then the stack.
TEST_F(StackListenersTest, ToolChangesReachSubstacksAndDeletionTellsEachOne)
{
    QVStack* main = MakeStack("Main");
    QVStack* sub = MakeStack("Sub");
    sub->SetParent(main);
    sub->AppendTo(main->SubstacksRing());
    m_dispatcher->AppendStack(main);
    QVStack* other = MakeStack("Other");
    m_dispatcher->AppendStack(other);
    Tag tag { "heard", true };
    for (QVStack* stack : { main, sub, other }) stack->AddListener(Record, &tag);

    EXPECT_TRUE(m_dispatcher->ForEachStackAndSubstack(QVDispatcherNotifyStackListeners, nullptr));
    EXPECT_EQ(s_heard, "heard:Main:3\nheard:Sub:3\nheard:Other:3\n");

    s_heard.clear();
    m_dispatcher->DestroyStack(main, true);
    EXPECT_EQ(s_heard, "heard:Sub:0\nheard:Main:0\n");
}

// Choosing a tool tells the listeners of every stack; choosing the tool in
// use tells nobody.
TEST_F(StackListenersTest, ChoosingAToolTellsEveryStacksListeners)
{
    QVStack* main = MakeStack("Main");
    QVStack* sub = MakeStack("Sub");
    sub->SetParent(main);
    sub->AppendTo(main->SubstacksRing());
    m_dispatcher->AppendStack(main);
    Tag tag { "heard", true };
    main->AddListener(Record, &tag);
    sub->AddListener(Record, &tag);
    uint32_t saved = g_properties.tool;
    g_properties.tool = uint32_t(QVTool::Browse);
    QVExecContext context(nullptr, nullptr, nullptr);
    EXPECT_TRUE(QVUtilChooseTool(context, nullptr, uint32_t(QVTool::Pointer)));
    EXPECT_EQ(s_heard, "heard:Main:3\nheard:Sub:3\n");
    s_heard.clear();
    EXPECT_TRUE(QVUtilChooseTool(context, nullptr, uint32_t(QVTool::Pointer)));
    EXPECT_EQ(s_heard, "");
    g_properties.tool = saved;
    main->RemoveListener(Record, &tag);
    sub->RemoveListener(Record, &tag);
}
