// The installer mode's start-up hooks that read the script side: whether
// the default stack asks for one running copy ("relaunch"), and the text of
// a fatal start-up error taken from the result.

#include "MessageTestSupport.h"

#include "QVDispatcher.h"
#include "QVModeHooks.h"
#include "QVStack.h"
#include "QVVariable.h"

#include <gtest/gtest.h>

#include <string>

TEST(QVModeHooks, RelaunchIsAskedForByAHandlerOfTheDefaultStack)
{
    struct Case {
        const char* stack_script;
        bool relaunch;
    };
    const Case cases[] = {
        { "", false },
        { "on relaunch\nend relaunch\n", true },
        { "before relaunch\nend relaunch\n", true },
        { "after relaunch\nend relaunch\n", true },
        { "on relaunched\nend relaunched\n", false },
        { "function relaunch\nend relaunch\n", false },
    };
    for (const Case& c : cases) {
        message_test::MessageTree tree { "", "", c.stack_script };
        QVNameRef name = nullptr;
        EXPECT_EQ(QVModeShouldRelaunch(name), c.relaunch) << c.stack_script;
        if (c.relaunch) {
            EXPECT_STREQ(QVStringGetCString(QVNameGetString(name)), "Main");
        }
    }
}

TEST(QVModeHooks, TheStartUpErrorSaysWhatTheResultHolds)
{
    auto text = [] () {
        QVStringRef title = nullptr;
        QVStringRef message = nullptr;
        if (!QVModeGetStartupErrorText(title, message)) return std::string("failed");
        // TextOf releases the texts it reads.
        return message_test::TextOf(title) + ": " + message_test::TextOf(message);
    };
    QVVariable* result = QVExecResultVariable();
    ASSERT_NE(result, nullptr);
    result->SetValue(kQVEmptyString);
    EXPECT_EQ(text(), "Initialization Error: unknown reason");
    result->SetValue(QVSTR("no payload"));
    EXPECT_EQ(text(), "Initialization Error: no payload");
    result->SetValue(kQVEmptyString);
}

// Only the installer's own main stack (the dispatcher's first) is refused a
// save, and the refusal is said in the result.
TEST(QVModeHooks, OnlyTheInstallersMainStackIsRefusedASave)
{
    message_test::MessageTree tree { "" };
    QVVariable* result = QVExecResultVariable();
    ASSERT_NE(result, nullptr);
    result->SetValue(kQVEmptyString);
    QVStack* other = nullptr;
    ASSERT_TRUE(QVModeCreateStack(other));
    EXPECT_EQ(QVModeRefuseSave(*other, nullptr), kQVModeSaveAllowed);
    EXPECT_EQ(message_test::TextOf(static_cast<QVStringRef>(QVValueRetain(result->GetValueRef()))), "");
    delete other;
    tree.dispatcher->AppendStack(tree.stack);
    EXPECT_EQ(QVModeRefuseSave(*tree.stack, nullptr), kQVModeSaveRefused);
    EXPECT_EQ(message_test::TextOf(static_cast<QVStringRef>(QVValueRetain(result->GetValueRef()))),
        "can't save into installer");
    tree.dispatcher->RemoveStack(tree.stack);
    result->SetValue(kQVEmptyString);
}

// A clone starts as a copy of the source's rectangle, flags and script, with
// no cards of its own yet; without windows dialogs have no owner.
TEST(QVModeHooks, ACloneCopiesTheStacksOwnSettings)
{
    message_test::MessageTree tree { "", "", "on mouseUp\nend mouseUp\n" };
    tree.stack->SetRectValue({ 10, 20, 300, 200 });
    QVStack* copy = nullptr;
    ASSERT_TRUE(QVModeCloneStack(*tree.stack, copy));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRect().x, 10);
    EXPECT_EQ(copy->GetRect().width, 300);
    EXPECT_EQ(copy->GetFlags(), tree.stack->GetFlags());
    EXPECT_TRUE(QVStringIsEqualTo(copy->GetScript(), tree.stack->GetScript(), kQVStringCompareExact));
    EXPECT_EQ(copy->GetCurrentCard(), nullptr);
    delete copy;
    EXPECT_EQ(QVModeGetParentWindow(), 0u);
}
