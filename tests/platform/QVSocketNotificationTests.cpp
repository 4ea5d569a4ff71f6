// The socket window's notifications, as the windows layer will deliver
// them: a readable socket completes its queued read, an error closes the
// socket with its number, a closed socket's reads finish as the next
// notification passes it, and another socket's events change nothing. A
// socket window that refuses the events leaves the sockets as they were.

#include "QVWindowsSockets.h"

#include "QVExecContext.h"
#include "QVOpenItemTables.h"
#include "QVSocket.h"
#include "QVSocketServices.h"

#include "QVName.h"

#include <gtest/gtest.h>
#include <winsock2.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

class QVSocketNotification : public testing::Test {
protected:
    void SetUp() override
    {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        // The engine's end above the standard streams, as its sockets are.
        m_engineEnd = fcntl(ends[0], F_DUPFD_CLOEXEC, 3);
        close(ends[0]);
        fcntl(m_engineEnd, F_SETFL, fcntl(m_engineEnd, F_GETFL) | O_NONBLOCK);
        m_farEnd = ends[1];
        m_socket = new QVSocket(QVNAME("notified:1"), nullptr, QVSocketTransport::Stream,
            uint32_t(m_engineEnd), QVSocketRole::Connection);
        m_socket->connected = true;
        m_socket->ownsNative = true;
        ASSERT_TRUE(QVOpenSocketAdd(m_socket));
    }
    void TearDown() override
    {
        QVWindowsSocketsSetWindow(nullptr);
        uint32_t index = 0;
        if (QVOpenSocketFind(QVNAME("notified:1"), index)) QVOpenSocketRemoveAt(index);
        close(m_farEnd);
    }
    // Queues a read of four bytes whose message nobody receives.
    void QueueRead()
    {
        QVSocketReadSpec spec;
        spec.count = 4;
        QVExecContext context;
        QVSocketServicesGet().read(context, *m_socket, spec, QVNAME("got"));
    }

    int m_engineEnd = -1;
    int m_farEnd = -1;
    QVSocket* m_socket = nullptr;
};

TEST_F(QVSocketNotification, AReadableSocketCompletesItsRead)
{
    // A window that is none refuses the events: nothing changes.
    QVWindowsSocketsSetWindow(reinterpret_cast<void*>(uintptr_t(0x1234)));
    QueueRead();
    ASSERT_NE(m_socket->reads, nullptr);
    EXPECT_NE(m_socket->events & FD_READ, 0u);
    // Told before anything arrived: nothing to read yet.
    EXPECT_TRUE(QVWindowsSocketsHandleNotification(uintptr_t(m_engineEnd), FD_READ, 0));
    EXPECT_NE(m_socket->reads, nullptr);
    ASSERT_EQ(write(m_farEnd, "data", 4), 4);
    EXPECT_TRUE(QVWindowsSocketsHandleNotification(uintptr_t(m_engineEnd), FD_READ, 0));
    EXPECT_EQ(m_socket->reads, nullptr);
    EXPECT_EQ(m_socket->buffered, 0u);
}

TEST_F(QVSocketNotification, AnErrorClosesTheSocketWithItsNumber)
{
    QueueRead();
    // Another socket's events change nothing here.
    EXPECT_TRUE(QVWindowsSocketsHandleNotification(uintptr_t(m_engineEnd) + 100, FD_CLOSE, 0));
    EXPECT_NE(m_socket->native, 0u);
    EXPECT_TRUE(QVWindowsSocketsHandleNotification(uintptr_t(m_engineEnd), FD_READ, WSAECONNRESET));
    EXPECT_EQ(m_socket->native, 0u);
    ASSERT_NE(m_socket->errorText, nullptr);
    EXPECT_STREQ(m_socket->errorText, "Error 10054 on socket");
}

TEST_F(QVSocketNotification, ThePeersCloseEndsTheSocket)
{
    QueueRead();
    ASSERT_EQ(write(m_farEnd, "ab", 2), 2);
    shutdown(m_farEnd, SHUT_WR);
    EXPECT_TRUE(QVWindowsSocketsHandleNotification(uintptr_t(m_engineEnd), FD_CLOSE, 0));
    EXPECT_EQ(m_socket->native, 0u);
    // The next notification, for whatever socket, finishes the closed
    // socket's short read with what had come.
    EXPECT_TRUE(QVWindowsSocketsHandleNotification(uintptr_t(m_engineEnd) + 100, FD_READ, 0));
    EXPECT_EQ(m_socket->reads, nullptr);
}

} // namespace
