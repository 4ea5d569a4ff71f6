// 100 MB from a local peer through an engine socket, read in counted pieces
// of 1 MB by the socket layer's blocking read, beside the same bytes read
// with plain recv calls. The goal: within 1.5 times the plain reads.

#include "QVOpenItemTables.h"
#include "QVSocket.h"
#include "QVSocketServices.h"
#include "QVSystemServices.h"

#include "QVExecContext.h"

#include "QVData.h"
#include "QVName.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Each iteration starts a peer whose thread pushes the bytes into one loopback connection while
// the benchmark's thread drains it, through the engine's socket services in one case and recv in
// the other. Setting up the peer and joining its thread fall inside the timed loop for both, so
// the difference lies in the client side. Closing the client comes before the peer is destroyed at
// the end of the iteration, and the totals are compared only after that close.
constexpr size_t kTotalBytes = 100u << 20;
constexpr uint32_t kPieceBytes = 1u << 20;

// A listener on a free loopback port whose one connection is sent the
// bytes from a thread.
struct Peer {
    int listener = -1;
    uint16_t port = 0;
    // Runs a lambda that holds this, so the peer must not move while the thread lives.
    std::thread sender;

    Peer()
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding with port zero has the kernel pick a free port, so runs don't collide on a fixed
        // one; getsockname then fills in the chosen number.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        // Kept in host byte order: the engine benchmark prints it into the socket's name, and the
        // recv one converts it back with htons.
        port = ntohs(address.sin_port);
        sender = std::thread([this] {
            int connection = accept(listener, nullptr, nullptr);
            std::vector<char> block(65536, 'x');
            for (size_t sent = 0; sent < kTotalBytes;) {
                // MSG_NOSIGNAL makes a send to a closed connection return an error, which ends the
                // loop, instead of raising SIGPIPE, which would kill the benchmark process.
                ssize_t count = send(connection, block.data(), block.size(), MSG_NOSIGNAL);
                if (count <= 0) break;
                sent += size_t(count);
            }
            close(connection);
        });
    }
    ~Peer()
    {
        // Waits for the thread before closing the listener it accepts on; a thread still joinable
        // at destruction would terminate the process.
        sender.join();
        close(listener);
    }
};

void BM_ReadThroughAnEngineSocket(benchmark::State& state)
{
    QVServicesCreate();
    const QVSocketServices& services = QVSocketServicesGet();
    for (auto _ : state) {
        Peer peer;
        std::string text = "127.0.0.1:" + std::to_string(peer.port);
        QVNameRef name = nullptr;
        QVNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &name);
        QVSocket* socket = services.open(
            name, nullptr, QVSocketTransport::Stream, nullptr, nullptr, false, false, nullptr);
        // A socket that can't be entered in the open socket table is treated like one that didn't
        // open.
        if (socket == nullptr || !QVOpenSocketAdd(socket)) {
            state.SkipWithError("the socket did not open");
            break;
        }
        QVExecContext context;
        QVSocketReadSpec spec;
        spec.count = kPieceBytes;
        size_t received = 0;
        while (received < kTotalBytes) {
            QVDataRef data = services.read(context, *socket, spec, nullptr);
            // No data ends the reading early, and the total compared below then shows how far it
            // got.
            if (data == nullptr) break;
            received += QVDataGetLength(data);
            QVValueRelease(data);
        }
        services.close(*socket);
        QVOpenSocketRemoveAll();
        // Released only after the socket opened under this name is closed and the table emptied.
        QVValueRelease(name);
        if (received != kTotalBytes)
            state.SkipWithError(("short read: " + std::to_string(received) + " bytes").c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}
BENCHMARK(BM_ReadThroughAnEngineSocket)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadWithRecvCalls(benchmark::State& state)
{
    for (auto _ : state) {
        Peer peer;
        int client = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(peer.port);
        connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        std::vector<char> buffer(kPieceBytes);
        size_t received = 0;
        while (received < kTotalBytes) {
            // Without MSG_WAITALL, recv returns whatever has arrived, up to 1 MB, so the number of
            // calls varies from run to run and the loop goes by the sum.
            ssize_t count = recv(client, buffer.data(), buffer.size(), 0);
            // Zero means the peer closed the connection, a negative count an error; both stop the
            // loop.
            if (count <= 0) break;
            received += size_t(count);
        }
        close(client);
        if (received != kTotalBytes) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotalBytes));
}
BENCHMARK(BM_ReadWithRecvCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
