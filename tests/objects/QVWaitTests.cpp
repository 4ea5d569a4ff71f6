// The wait statement on the screen's wait, on the test clock: a duration in
// each unit, "until" a condition that a timer message sets, which ends
// within a quarter second of it, and "while" likewise.

#include "ScreenTestSupport.h"

#include "QVScreen.h"

#include "QVAbortKey.h"
#include "QVScriptErrorList.h"

#include "QVName.h"

#include <gtest/gtest.h>

#include <string>

using namespace screen_test;

namespace {

constexpr double kStart = 1000.0;

class QVWaitTest : public testing::Test {
protected:
    void SetUp() override
    {
        QVScreenSetTestClock(kStart);
        g_screen = m_screen = new QVScreen;
    }
    void TearDown() override
    {
        delete m_screen;
        g_screen = nullptr;
        QVScreenClearTestClock();
        g_quitFlag = 0;
    }

    // Runs the handler of the button's script and answers the seconds the
    // test clock moved.
    double Run(Tree<>& tree, const char* handler)
    {
        double before = QVScreenGetCurrentTime();
        EXPECT_EQ(tree.button->Message(QVNAME(handler), nullptr, QVMessageDefaults::Change,
                      QVMessageOrigin::Sent, QVMessageDelivery::Normal),
            kQVExecStatusNormal)
            << handler;
        return QVScreenGetCurrentTime() - before;
    }

    QVScreen* m_screen { nullptr };
};

constexpr const char* kScript = "local sFlag\n"
                                "on waitTicks\n  wait 30\nend waitTicks\n"
                                "on waitMillis\n  wait 250 milliseconds\nend waitMillis\n"
                                "on waitSeconds\n  wait for 2 seconds with messages\nend waitSeconds\n"
                                "on raise\n  put true into sFlag\n  put \"raised\"\nend raise\n"
                                "on untilRaised\n  put false into sFlag\n"
                                "  send \"raise\" to me in 1.1 seconds\n"
                                "  wait until sFlag with messages\n  put \"woke\"\nend untilRaised\n"
                                "on whileLowered\n  put false into sFlag\n"
                                "  send \"raise\" to me in 0.6 seconds\n"
                                "  wait while sFlag is false with messages\nend whileLowered\n"
                                "on waitLong\n  wait 10 seconds\nend waitLong\n"
                                "on waitNever\n  wait until false\nend waitNever\n";

TEST_F(QVWaitTest, DurationsWaitOnTheScreenClock)
{
    Tree<> tree(kScript);
    Output output;
    EXPECT_NEAR(Run(tree, "waitTicks"), 0.5, 1e-6);
    EXPECT_NEAR(Run(tree, "waitMillis"), 0.25, 1e-6);
    EXPECT_NEAR(Run(tree, "waitSeconds"), 2.0, 1e-6);
}

TEST_F(QVWaitTest, UntilAndWhileEndWithinAQuarterSecondOfTheTimer)
{
    Tree<> tree(kScript);
    Output output;
    double waited = Run(tree, "untilRaised");
    EXPECT_GE(waited, 1.1 - 1e-6);
    EXPECT_LE(waited, 1.1 + 0.25 + 1e-6);
    EXPECT_EQ(output.Text(), "raised|woke");
    waited = Run(tree, "whileLowered");
    EXPECT_GE(waited, 0.6 - 1e-6);
    EXPECT_LE(waited, 0.6 + 0.25 + 1e-6);
}

TEST_F(QVWaitTest, AQuitEndsTheWaitWithError624)
{
    Tree<> tree(kScript);
    Output output;
    QVExecutionErrors().Clear();
    g_quitFlag = 1;
    EXPECT_EQ(tree.button->Message(QVNAME("waitLong"), nullptr, QVMessageDefaults::Change,
                  QVMessageOrigin::Sent, QVMessageDelivery::Normal),
        kQVExecStatusError);
    ASSERT_NE(QVExecutionErrors().GetCount(), 0u);
    EXPECT_EQ(QVExecutionErrors().GetFirstCode(), 624u);
    QVExecutionErrors().Clear();
}

// A condition that never comes true is a loop the abort key ends, as any
// loop of the language: with the key pressed after a few checks, "wait until
// false" ends with 624 instead of waiting for ever.
TEST_F(QVWaitTest, TheAbortKeyEndsAWaitForAConditionWithError624)
{
    Tree<> tree(kScript);
    Output output;
    QVExecutionErrors().Clear();
    QVAbortCheckBudget = 8;
    QVExecStatus status = tree.button->Message(QVNAME("waitNever"), nullptr,
        QVMessageDefaults::Change, QVMessageOrigin::Sent, QVMessageDelivery::Normal);
    QVAbortCheckBudget = 0;
    EXPECT_EQ(status, kQVExecStatusError);
    ASSERT_NE(QVExecutionErrors().GetCount(), 0u);
    EXPECT_EQ(QVExecutionErrors().GetFirstCode(), 624u);
    QVExecutionErrors().Clear();
}

} // namespace
