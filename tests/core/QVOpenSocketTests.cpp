// The open-socket table: the time-out sweep, lookups by name and closing
// the sockets of an object.

#include "CoreTestSupport.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVObject.h"
#include "QVOpenItemTables.h"
#include "QVSocket.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystemServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills the global open-socket table with hand-made sockets and checks what a sweep, a lookup or
// the end of an owner does to them. Time is a plain number passed to the sweep, so no test waits.
// SetUp points the message hook at Record, which collects reports in s_reported, and sets the
// time-out interval to 10; TearDown empties the table and then takes the hook away. Tests do not
// delete the sockets they add.
struct Owner : QVObject {
    bool Accept(QVObjectVisitor&) override { return true; }
};

struct Reported {
    QVObject* object;
    std::string message;
    std::string parameter;
};
std::vector<Reported> s_reported;

std::string NameText(QVNameRef name)
{
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!QVStringConvertToUTF8(QVNameGetString(name), &bytes, &count)) return "<bad>";
    std::string text(bytes, count);
    QVMemoryDeallocate(bytes);
    return text;
}

// Turns the names into text at once, so a report can be compared later without depending on how
// long the names live.
void Record(QVObject* object, QVNameRef message, QVNameRef parameter)
{
    s_reported.push_back(Reported { object, NameText(message), NameText(parameter) });
}

class QVOpenSocketTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QVServicesInitialize());
        s_reported.clear();
        QVSocketQueueMessage = Record;
        QVSocketTimeoutInterval = 10;
    }
    void TearDown() override
    {
        QVOpenSocketRemoveAll();
        QVSocketQueueMessage = nullptr;
    }

    // A live connection whose idle deadline lies far ahead.
    QVSocket* Add(const char* name, QVObject* owner = nullptr, uint32_t native = 5)
    {
        auto* socket = new QVSocket(
            QVNAME(name), owner, QVSocketTransport::Stream, native, QVSocketRole::Connection);
        // Far beyond the times used in the tests, so a socket's idle deadline matters only where a
        // test sets it.
        socket->deadline = 1e12;
        EXPECT_TRUE(QVOpenSocketAdd(socket));
        return socket;
    }

    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (uint32_t index = 0; index < QVOpenSockets.count; index++)
            names.push_back(NameText(QVOpenSockets.sockets[index]->name));
        return names;
    }
};

} // namespace

TEST_F(QVOpenSocketTest, SweepDropsDeadSocketsInPlace)
{
    // A socket with native handle 0 is dropped unless it still has buffered data, is resolving or
    // is closing. Two dead ones stand side by side and one is last, because removal in place can
    // easily skip the entry that slides into the gap.
    Add("a:1");
    Add("dead1:1", nullptr, 0);
    Add("dead2:1", nullptr, 0);
    Add("buffered:1", nullptr, 0)->buffered = 3;
    Add("resolving:1", nullptr, 0)->resolveState = 1;
    QVSocket* closing = Add("closing:1", nullptr, 0);
    closing->Close();
    Add("dead3:1", nullptr, 0);
    // With no request pending, the sweep answers 60 past the current time: 100 + 60.
    EXPECT_EQ(QVOpenSocketCheckTimeouts(100), 160);
    EXPECT_EQ(
        Names(), (std::vector<std::string> { "a:1", "buffered:1", "resolving:1", "closing:1" }));
}

TEST_F(QVOpenSocketTest, ExpiredReadIsReportedOnceAndRenewed)
{
    Owner owner;
    QVSocket* socket = Add("host:80", &owner);
    // At time 100 the read, due at 50, has expired and the write, due at 130, has not. One report
    // is made, yet both are moved to 100 + 10 = 110, which is also the answer.
    socket->reads = new QVSocketReadRequest { 50, nullptr };
    socket->writes = new QVSocketWriteRequest { 130, nullptr };

    EXPECT_EQ(QVOpenSocketCheckTimeouts(100), 110);
    ASSERT_EQ(s_reported.size(), 1u);
    EXPECT_EQ(s_reported[0].object, &owner);
    EXPECT_EQ(s_reported[0].message, "socketTimeout");
    EXPECT_EQ(s_reported[0].parameter, "host:80");
    // Every deadline that applies moved to now + the interval.
    EXPECT_EQ(socket->reads->deadline, 110);
    EXPECT_EQ(socket->writes->deadline, 110);
    EXPECT_EQ(socket->deadline, 110);

    // At 105 the renewed deadlines are still ahead, so nothing is reported again.
    EXPECT_EQ(QVOpenSocketCheckTimeouts(105), 110);
    EXPECT_EQ(s_reported.size(), 1u);
}

TEST_F(QVOpenSocketTest, WhichSocketsCanTimeOut)
{
    Owner owner;
    QVSocket* idle = Add("idle:1", &owner);
    idle->deadline = 10;
    auto* datagram = new QVSocket(
        QVNAME("datagram:1"), &owner, QVSocketTransport::Datagram, 5, QVSocketRole::Connection);
    datagram->deadline = 10;
    QVOpenSocketAdd(datagram);
    auto* listener = new QVSocket(
        QVNAME("8080"), &owner, QVSocketTransport::Stream, 5, QVSocketRole::Listener);
    listener->deadline = 10;
    // This read request is what makes the sweep answer 10, although the listener itself is neither
    // reported nor renewed.
    listener->reads = new QVSocketReadRequest { 10, nullptr };
    QVOpenSocketAdd(listener);
    QVSocket* closing = Add("closing:1", &owner);
    closing->deadline = 10;
    closing->Close();
    QVSocket* orphan = Add("orphan:1");
    orphan->deadline = 10;

    // The idle deadline never shortens the answer; request deadlines do,
    // even on sockets that cannot time out.
    EXPECT_EQ(QVOpenSocketCheckTimeouts(100), 10);
    // All five sockets were overdue, but only the idle connection is reported: the datagram
    // socket, the listener and the closing one do not time out, and the orphan has no owner to
    // tell.
    ASSERT_EQ(s_reported.size(), 1u);
    EXPECT_EQ(s_reported[0].parameter, "idle:1");
    EXPECT_EQ(idle->deadline, 110);
    EXPECT_EQ(datagram->deadline, 10);
    EXPECT_EQ(listener->deadline, 10);
    // A socket without an owner still has its deadline renewed.
    EXPECT_EQ(orphan->deadline, 110);
}

TEST_F(QVOpenSocketTest, FindIsCaselessFromTheFirst)
{
    // The first and third names differ only in case, so finding index 0 shows that the search
    // starts at the front.
    Add("Host:80");
    Add("host:80|second");
    Add("HOST:80");
    uint32_t index = 99;
    EXPECT_TRUE(QVOpenSocketFind(QVNAME("host:80"), index));
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(QVOpenSocketFind(QVNAME("HOST:80|SECOND"), index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(QVOpenSocketFind(QVNAME("other:1"), index));
    // A miss sets the index to the number of sockets, 3, which is not a valid position.
    EXPECT_EQ(index, 3u);
}

TEST_F(QVOpenSocketTest, CloseForObjectClosesItsAndOrphanedSockets)
{
    Owner kept;
    QVSocket* other = Add("other:1", &kept);
    QVSocket* orphan = Add("orphan:1");
    QVSocket* gone = nullptr;
    QVSocket* mine = nullptr;
    {
        // This owner is gone before the call below, so its socket has outlived it by then.
        Owner dying;
        gone = Add("gone:1", &dying);
    }
    Owner target;
    mine = Add("mine:1", &target);
    // Closes the target's sockets and those without an owner, but leaves alone the one whose owner
    // is another living object.
    QVOpenSocketCloseForObject(&target);
    EXPECT_FALSE(other->closing);
    EXPECT_TRUE(orphan->closing);
    EXPECT_TRUE(gone->closing);
    EXPECT_TRUE(mine->closing);
}

TEST_F(QVOpenSocketTest, DestroyingAnObjectClosesItsSockets)
{
    Owner kept;
    QVSocket* other = Add("other:1", &kept);
    QVSocket* mine = nullptr;
    {
        Owner dying;
        mine = Add("mine:1", &dying);
        EXPECT_FALSE(mine->closing);
    }
    // The socket is marked as closing but not deleted when its owner dies, so the pointer can
    // still be read here.
    EXPECT_TRUE(mine->closing);
    EXPECT_FALSE(other->closing);
}

// A deletion asks the table only while it holds sockets: the table emptied,
// filled again, and emptied down to one socket still tells each deletion.
TEST_F(QVOpenSocketTest, DestroyingAnObjectClosesItsSocketsAfterTheTableEmptiedAndFilled)
{
    Add("first:1");
    QVOpenSocketRemoveAll();
    EXPECT_EQ(QVOpenSockets.count, 0u);
    {
        // An object destroyed while the table is empty; this must not stop later deletions from
        // being noticed.
        Owner alone;
    }
    QVSocket* mine = nullptr;
    {
        Owner dying;
        Add("before:1");
        mine = Add("mine:1", &dying);
        // Index 0 is "before:1", since the table was empty when it was added. That leaves the
        // dying object's socket as the only entry.
        QVOpenSocketRemoveAt(0);
        ASSERT_EQ(QVOpenSockets.count, 1u);
        EXPECT_FALSE(mine->closing);
    }
    EXPECT_TRUE(mine->closing);
}
