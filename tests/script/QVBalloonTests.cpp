// The task-bar balloon of the installer commands: what the headless screen
// records for each one shown, and the operands it refuses.

#include "CommandTestSupport.h"

#include "QVHeadlessBalloons.h"

#include <gtest/gtest.h>

#include <string>

// Runs a script that shows two balloons, then reads the headless record by index and checks order,
// title and text. The second balloon takes its operands from variables, so 2 + 3 must arrive as
// the text 5. The record outlives the script call, which is why it is cleared before the run and
// again at the end, where the clear itself is tested.
TEST(QVHeadlessBalloons, EachBalloonShownIsRecordedInOrder)
{
    QVHeadlessBalloonsClear();
    ScriptOutcome outcome = RunFunctionBody("_internal showBalloon \"Setup\" \"Installed\"\n"
                                            "put \"Update\" into tTitle\n"
                                            "put 2 + 3 into tText\n"
                                            "_internal showBalloon tTitle tText\n");
    ASSERT_TRUE(outcome.compiled) << outcome.text;
    EXPECT_EQ(outcome.status, kQVExecStatusNormal) << outcome.text;
    ASSERT_EQ(QVHeadlessBalloonCount(), 2u);
    std::string title;
    std::string text;
    ASSERT_TRUE(QVHeadlessBalloonAt(0, title, text));
    EXPECT_EQ(title + "/" + text, "Setup/Installed");
    ASSERT_TRUE(QVHeadlessBalloonAt(1, title, text));
    EXPECT_EQ(title + "/" + text, "Update/5");
    EXPECT_FALSE(QVHeadlessBalloonAt(2, title, text));
    QVHeadlessBalloonsClear();
    EXPECT_EQ(QVHeadlessBalloonCount(), 0u);
}
