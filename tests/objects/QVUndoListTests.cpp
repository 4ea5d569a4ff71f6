// The undo list on its own: objects apply and free their own records, an
// undo takes every entry back first to last and turns the list round (so a
// second undo redoes in the right order), an object that goes takes all of
// its entries with it, and the head entry is there for a typing merge.

#include "EngineTestSupport.h"

#include "QVControl.h"
#include "QVUndoList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_log;

// A control whose records are text changes it logs: undoing one logs its
// offset and flips it between "done" and "undone"; freeing logs it too.
class LoggingControl : public QVControl {
public:
    explicit LoggingControl(char name)
        : QVControl(0)
        , m_name(name)
    {
    }
    ~LoggingControl() override { QVUndoListRemoveObject(*this); }
    void Undo(QVUndoRecord* record) override
    {
        g_log += m_name;
        g_log += std::to_string(record->offset);
        g_log += record->kind == kQVUndoTextReplaced ? "u " : "r ";
        record->kind
            = record->kind == kQVUndoTextReplaced ? kQVUndoTextInserted : kQVUndoTextReplaced;
        record->applied = true;
    }
    void FreeUndo(QVUndoRecord* record) override
    {
        g_log += "free";
        g_log += m_name;
        g_log += std::to_string(record->offset);
        g_log += ' ';
    }

private:
    char m_name;
};

QVUndoRecord* Edit(int32_t offset)
{
    auto* record = new QVUndoRecord;
    record->kind = kQVUndoTextReplaced;
    record->offset = offset;
    return record;
}

class QVUndoListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVUndoListClear();
        g_log.clear();
    }
    void TearDown() override { QVUndoListClear(); }
};

TEST_F(QVUndoListTest, UndoReversesTheEntriesAndASecondUndoRedoes)
{
    LoggingControl a('a');
    LoggingControl b('b');
    EXPECT_FALSE(QVUndoListUndo());
    ASSERT_TRUE(QVUndoListPush(a, Edit(1)));
    ASSERT_TRUE(QVUndoListPush(b, Edit(2)));
    ASSERT_TRUE(QVUndoListPush(a, Edit(3)));
    EXPECT_EQ(QVUndoListGetFirstObject(), &a);
    EXPECT_EQ(QVUndoListGetFirstRecord()->offset, 1);

    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(g_log, "a1u b2u a3u ");
    // The list holds the same entries, last change first.
    EXPECT_EQ(QVUndoListCount(), 3u);
    EXPECT_EQ(QVUndoListGetFirstRecord()->offset, 3);
    g_log.clear();
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(g_log, "a3r b2r a1r ");

    g_log.clear();
    QVUndoListClear();
    EXPECT_EQ(g_log, "freea1 freeb2 freea3 ");
    EXPECT_EQ(QVUndoListCount(), 0u);
    EXPECT_EQ(QVUndoListGetFirstObject(), nullptr);
    EXPECT_EQ(QVUndoListGetFirstRecord(), nullptr);
}

// Every entry of an object that goes leaves the list, freed by the object,
// and a later undo never reaches it.
TEST_F(QVUndoListTest, AnObjectThatGoesTakesAllItsEntries)
{
    LoggingControl b('b');
    {
        LoggingControl a('a');
        QVUndoListPush(a, Edit(1));
        QVUndoListPush(b, Edit(2));
        QVUndoListPush(a, Edit(3));
    }
    EXPECT_EQ(g_log, "freea1 freea3 ");
    EXPECT_EQ(QVUndoListCount(), 1u);
    g_log.clear();
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(g_log, "b2u ");

    // Going away without a field's own removal still drops the entry: the
    // control base removes what is left.
    g_log.clear();
    auto* plain = new QVControl(0);
    QVUndoListPush(*plain, Edit(4));
    delete plain;
    EXPECT_EQ(QVUndoListCount(), 1u);
}

// An object that goes while its own undo runs is not applied again and its
// entry is gone once the undo is over.
TEST_F(QVUndoListTest, AnObjectDestroyedDuringUndoLeavesTheList)
{
    class SelfDestroying : public QVControl {
    public:
        SelfDestroying()
            : QVControl(0)
        {
        }
        ~SelfDestroying() override { QVUndoListRemoveObject(*this); }
        void Undo(QVUndoRecord* record) override { record->applied = true; }
    };
    // The first entry's undo (standing in for a script it runs) destroys
    // the second entry's object.
    class Killer : public QVControl {
    public:
        explicit Killer(QVObject* victim)
            : QVControl(0)
            , m_victim(victim)
        {
        }
        void Undo(QVUndoRecord* record) override
        {
            delete m_victim;
            record->applied = true;
        }
        QVObject* m_victim;
    };
    LoggingControl a('a');
    auto* victim = new SelfDestroying;
    Killer killer(victim);
    QVUndoListPush(killer, Edit(1));
    QVUndoListPush(*victim, Edit(2));
    QVUndoListPush(a, Edit(3));
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(g_log, "a3u ");
    EXPECT_EQ(QVUndoListCount(), 2u);
    EXPECT_EQ(QVUndoListGetFirstObject(), &a);
}

} // namespace
