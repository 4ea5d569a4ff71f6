// The installer mode's start-up hooks that read the script side: whether
// the default stack asks for one running copy ("relaunch"), and the text of
// a fatal start-up error taken from the result.

#include "MessageTestSupport.h"

#include "QVModeHooks.h"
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
