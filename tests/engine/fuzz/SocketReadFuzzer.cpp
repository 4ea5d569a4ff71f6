// A connected socket pair whose far end sends arbitrary bytes in arbitrary
// pieces to queued reads of every kind on the engine's end: a byte count,
// a sentinel, whatever arrives, and until the peer closes. The input is a
// list of steps; the first byte of each chooses it:
//   0: queue a read of the next byte's count (0: whatever arrives first)
//   1: queue a read until the next byte's length of sentinel bytes
//   2: queue a read of what is buffered now (the empty sentinel)
//   3: queue a read until the peer closes
//   4: send the next byte's length of bytes from the far end
//   5: close the far end
// after every step the select pass runs once without waiting. Nothing may
// crash, leak or hang, whatever the bytes.

#include "FuzzEngineSetup.h"

#include "QVExecContext.h"
#include "QVOpenItemTables.h"
#include "QVSocket.h"
#include "QVSocketServices.h"

#include "QVName.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!QVFuzzEngineStart()) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
    // The engine's end moves above the standard streams, as its sockets do.
    int engine_end = fcntl(ends[0], F_DUPFD_CLOEXEC, 3);
    close(ends[0]);
    fcntl(engine_end, F_SETFL, fcntl(engine_end, F_GETFL) | O_NONBLOCK);
    int far_end = ends[1];
    fcntl(far_end, F_SETFL, fcntl(far_end, F_GETFL) | O_NONBLOCK);

    auto* socket = new QVSocket(QVNAME("fuzz:1"), nullptr, QVSocketTransport::Stream,
        uint32_t(engine_end), QVSocketRole::Connection);
    socket->connected = true;
    socket->ownsNative = true;
    if (!QVOpenSocketAdd(socket)) {
        delete socket;
        close(far_end);
        return 0;
    }
    const QVSocketServices& services = QVSocketServicesGet();
    QVExecContext context;
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        uint8_t step = next() % 6;
        QVSocketReadSpec spec;
        std::string sentinel;
        switch (step) {
        case 0:
            spec.count = next();
            break;
        case 1: {
            uint8_t length = next();
            for (uint8_t index = 0; index < length && at < size; index++)
                sentinel += char(next());
            spec.hasSentinel = true;
            break;
        }
        case 2:
            spec.hasSentinel = true;
            break;
        case 3:
            sentinel = "\x04";
            spec.hasSentinel = true;
            break;
        case 4: {
            uint8_t length = next();
            std::string bytes;
            for (uint8_t index = 0; index < length && at < size; index++)
                bytes += char(next());
            if (far_end >= 0 && !bytes.empty()) {
                ssize_t sent = send(far_end, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                (void)sent;
            }
            break;
        }
        default:
            if (far_end >= 0) close(far_end);
            far_end = -1;
            break;
        }
        if (step <= 3 && QVOpenSockets.count != 0 && !QVOpenSockets.sockets[0]->closing) {
            spec.sentinel = sentinel.data();
            spec.sentinelLength = uint32_t(sentinel.size());
            services.read(context, *QVOpenSockets.sockets[0], spec, QVNAME("fuzzRead"));
        }
        services.wait(0);
    }
    if (far_end >= 0) close(far_end);
    services.wait(0);
    QVOpenSocketRemoveAll();
    return 0;
}
