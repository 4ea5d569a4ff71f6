// The recursion check of the native stack: the range it tests follows the
// base, the limit and the check's switch however each changes.

#include "QVGlobals.h"
#include "QVLayerServices.h"

#include <gtest/gtest.h>

namespace {

class RecursionCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = g_nativeStackBase;
        m_limit = g_properties.recursion_limit;
        m_enabled = g_recursionCheckEnabled;
    }
    void TearDown() override
    {
        g_properties.recursion_limit = m_limit;
        g_recursionCheckEnabled = m_enabled;
        QVNativeStackSetBase(m_base);
    }
    // A base this many bytes above (positive) or below (negative) the
    // caller's frame.
    __attribute__((noinline)) static void SetBaseAtDistance(ptrdiff_t bytes)
    {
        const char* here = static_cast<const char*>(__builtin_frame_address(0));
        QVNativeStackSetBase(here + bytes);
    }
    // Asked from a frame of its own, as a handler call asks.
    __attribute__((noinline)) static bool Past() { return QVNativeStackPastRecursionLimit(); }

    const char* m_base { nullptr };
    uint32_t m_limit { 0 };
    uint8_t m_enabled { 1 };
};

TEST_F(RecursionCheck, MeasuresTheDistanceFromTheBaseEitherWay)
{
    g_recursionCheckEnabled = 1;
    g_properties.recursion_limit = 100000;
    struct Case {
        ptrdiff_t distance;
        bool past;
    };
    // The frames between differ by far less than the margins here.
    for (Case c : { Case { 1000, false }, Case { -1000, false }, Case { 99000, false },
             Case { 101000, true }, Case { -101000, true }, Case { 1 << 30, true } }) {
        SetBaseAtDistance(c.distance);
        EXPECT_EQ(Past(), c.past) << c.distance;
    }
}

TEST_F(RecursionCheck, ALimitSetDirectlyTakesEffectAtTheNextCheck)
{
    g_recursionCheckEnabled = 1;
    g_properties.recursion_limit = 100000;
    SetBaseAtDistance(50000);
    EXPECT_FALSE(Past());
    g_properties.recursion_limit = 1000;
    EXPECT_TRUE(Past());
    // Zero stands for the default of 400,000 bytes.
    g_properties.recursion_limit = 0;
    EXPECT_FALSE(Past());
    SetBaseAtDistance(500000);
    EXPECT_TRUE(Past());
}

TEST_F(RecursionCheck, NothingIsPastWithTheCheckOffOrWithoutABase)
{
    g_properties.recursion_limit = 1000;
    g_recursionCheckEnabled = 1;
    SetBaseAtDistance(50000);
    EXPECT_TRUE(Past());
    g_recursionCheckEnabled = 0;
    QVNativeStackNoteRecursionCheck();
    EXPECT_FALSE(Past());
    g_recursionCheckEnabled = 1;
    QVNativeStackNoteRecursionCheck();
    EXPECT_TRUE(Past());
    QVNativeStackSetBase(nullptr);
    EXPECT_FALSE(Past());
    EXPECT_EQ(QVNativeStackDepth(), 0u);
}

} // namespace
