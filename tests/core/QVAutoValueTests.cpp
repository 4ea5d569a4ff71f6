// The foundation value holder: who owns the reference after each operation,
// checked through the value's reference count.

#include "QVAutoValue.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A fresh string whose one reference is the test's own, so that its count
// can be read after a holder lets go.
class QVAutoValueTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QVStringCreateWithCString("held", &m_string)); }
    void TearDown() override
    {
        EXPECT_EQ(QVValueGetRetainCount(m_string), 1u);
        QVValueRelease(m_string);
    }

    // The count beyond the test's own reference.
    uint32_t HolderReferences() const { return QVValueGetRetainCount(m_string) - 1; }

    QVStringRef m_string = nullptr;
};

// Fills r_string with a new reference to the source, as the foundation's
// out-parameters do.
bool CopyInto(QVStringRef source, QVStringRef* r_string)
{
    *r_string = QVValueRetain(source);
    return true;
}

void CopyIntoReference(QVStringRef source, QVStringRef& r_string)
{
    r_string = QVValueRetain(source);
}

TEST_F(QVAutoValueTest, AdoptsAndReleasesOnDestruction)
{
    {
        QVAutoString held(QVValueRetain(m_string));
        EXPECT_EQ(held.Get(), m_string);
        QVStringRef lent = held;
        EXPECT_EQ(lent, m_string);
        EXPECT_EQ(HolderReferences(), 1u);
    }
    EXPECT_EQ(HolderReferences(), 0u);
}

TEST_F(QVAutoValueTest, RetainedAddsItsOwnReference)
{
    {
        QVAutoString held = QVAutoString::Retained(m_string);
        EXPECT_EQ(HolderReferences(), 1u);
        QVAutoString empty = QVAutoString::Retained(nullptr);
        EXPECT_EQ(empty.Get(), nullptr);
    }
    EXPECT_EQ(HolderReferences(), 0u);
}

TEST_F(QVAutoValueTest, MoveTransfersTheOneReference)
{
    QVAutoString first(QVValueRetain(m_string));
    QVAutoString second(std::move(first));
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(second.Get(), m_string);
    EXPECT_EQ(HolderReferences(), 1u);

    // Assigning over a holder releases what it held.
    QVAutoString third(QVValueRetain(m_string));
    EXPECT_EQ(HolderReferences(), 2u);
    third = std::move(second);
    EXPECT_EQ(second.Get(), nullptr);
    EXPECT_EQ(third.Get(), m_string);
    EXPECT_EQ(HolderReferences(), 1u);
}

TEST_F(QVAutoValueTest, TakeHandsTheReferenceOn)
{
    QVStringRef taken = nullptr;
    {
        QVAutoString held(QVValueRetain(m_string));
        taken = held.Take();
        EXPECT_EQ(held.Get(), nullptr);
    }
    EXPECT_EQ(taken, m_string);
    EXPECT_EQ(HolderReferences(), 1u);
    QVValueRelease(taken);
}

TEST_F(QVAutoValueTest, OutReleasesTheHeldValueBeforeReceiving)
{
    QVAutoString held(QVValueRetain(m_string));
    ASSERT_TRUE(CopyInto(m_string, held.Out()));
    EXPECT_EQ(HolderReferences(), 1u);
    CopyIntoReference(m_string, held.Out());
    EXPECT_EQ(HolderReferences(), 1u);
    EXPECT_EQ(held.Get(), m_string);

    // A writer that fails without writing leaves the holder empty.
    QVStringRef& slot = held.Out();
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(HolderReferences(), 0u);
}

TEST_F(QVAutoValueTest, ResetReleasesAndAdopts)
{
    QVAutoString held(QVValueRetain(m_string));
    EXPECT_EQ(HolderReferences(), 1u);
    held.Reset(QVValueRetain(m_string));
    EXPECT_EQ(HolderReferences(), 1u);
    held.Reset();
    EXPECT_EQ(held.Get(), nullptr);
    EXPECT_EQ(HolderReferences(), 0u);
}

} // namespace
