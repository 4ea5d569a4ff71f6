// Winsock's select over the host's sockets: a socket is reported in a set
// only when it is ready for what that set asks, and a socket that is ready
// for nothing asked does not end the wait early.

#include "winsock2.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#undef socket
#undef accept

namespace {

// A connected loopback pair: the client's end and the server's end.
struct LoopbackPair {
    LoopbackPair()
    {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener, 1), 0);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        server = ::accept(listener, nullptr, nullptr);
        close(listener);
    }
    ~LoopbackPair()
    {
        if (client >= 0) close(client);
        if (server >= 0) close(server);
    }
    int client = -1;
    int server = -1;
};

// Selects the socket for reading and for failure with the timeout; the
// count and the seconds the call took.
int SelectReadOrFail(int socket, long microseconds, fd_set& readable, fd_set& failed, double& r_seconds)
{
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    FD_SET(SOCKET(socket), &readable);
    FD_SET(SOCKET(socket), &failed);
    timeval timeout = { 0, microseconds };
    auto start = std::chrono::steady_clock::now();
    int ready = select(0, &readable, nullptr, &failed, &timeout);
    r_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ready;
}

} // namespace

// A connected socket with nothing to read can be written to at once: that
// must not wake a select that asks for reading and failures, which waits
// its whole time and answers none.
TEST(Win32Select, AWritableSocketDoesNotEndAWaitForReadsOrFailures)
{
    LoopbackPair pair;
    fd_set readable;
    fd_set failed;
    double seconds = 0;
    EXPECT_EQ(SelectReadOrFail(pair.client, 50000, readable, failed, seconds), 0);
    EXPECT_EQ(readable.fd_count, 0u);
    EXPECT_EQ(failed.fd_count, 0u);
    EXPECT_GE(seconds, 0.045) << "the wait ended before its time";

    // Bytes to read end it, in the read set only.
    ASSERT_EQ(send(pair.server, "x", 1, 0), 1);
    EXPECT_EQ(SelectReadOrFail(pair.client, 1000000, readable, failed, seconds), 1);
    EXPECT_EQ(readable.fd_count, 1u);
    EXPECT_EQ(failed.fd_count, 0u);
}

// The peer's close makes the socket readable (the read answers the end);
// it is not a failure, since no error is pending.
TEST(Win32Select, APeersCloseIsReadableAndNotAFailure)
{
    LoopbackPair pair;
    close(pair.server);
    pair.server = -1;
    fd_set readable;
    fd_set failed;
    double seconds = 0;
    EXPECT_EQ(SelectReadOrFail(pair.client, 1000000, readable, failed, seconds), 1);
    EXPECT_EQ(readable.fd_count, 1u);
    EXPECT_EQ(failed.fd_count, 0u);

    // Asked only for failures, the hung-up socket waits out the time.
    FD_ZERO(&failed);
    FD_SET(SOCKET(pair.client), &failed);
    shutdown(pair.client, SHUT_RDWR);
    timeval timeout = { 0, 50000 };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(select(0, nullptr, nullptr, &failed, &timeout), 0);
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.045);
}

// A refused connection is a failure and, as on Windows, not writable.
TEST(Win32Select, ARefusedConnectIsAFailure)
{
    int unused = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(unused, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(unused, reinterpret_cast<sockaddr*>(&address), &length);
    close(unused); // nothing listens on the port now

    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    u_long on = 1;
    ASSERT_EQ(ioctlsocket(SOCKET(client), FIONBIO, &on), 0);
    connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(SOCKET(client), &writable);
    FD_SET(SOCKET(client), &failed);
    timeval timeout = { 2, 0 };
    EXPECT_EQ(select(0, nullptr, &writable, &failed, &timeout), 1);
    EXPECT_EQ(writable.fd_count, 0u);
    EXPECT_EQ(failed.fd_count, 1u);
    close(client);
}
