// The socket record as far as the open-socket table and its time-out sweep
// use it: the name, the state flags, the owner, the pending requests' and
// the connection's deadlines, the buffered byte count and the native
// socket. The socket layer proper (opening, reading, writing, TLS) builds
// on these fields.
#pragma once

#include "QVBase.h"
#include "QVObjectHandle.h"

#include <stdint.h>

// A pending read or write; the sweep reads only the deadline (seconds).
struct QVSocketReadRequest {
    double deadline = 0;
    QVSocketReadRequest* next = nullptr;
};

struct QVSocketWriteRequest {
    double deadline = 0;
    QVSocketWriteRequest* next = nullptr;
};

// How a socket carries its data: a connected stream, or datagrams.
enum class QVSocketTransport : uint8_t { Stream, Datagram };
// Whether a socket carries data or listens for connections.
enum class QVSocketRole : uint8_t { Connection, Listener };

class QVSocket {
public:
    // Retains the name; the deadline is now plus the time-out interval.
    QVSocket(QVNameRef name, QVObject* object, QVSocketTransport transport, uint32_t native,
        QVSocketRole role);
    ~QVSocket();
    QVSocket(const QVSocket&) = delete;
    QVSocket& operator=(const QVSocket&) = delete;

    // Requests the close: the socket no longer counts as open for scripts.
    void Close();

    QVNameRef name = nullptr;
    bool closing = false;
    bool busy = false;
    bool datagram = false;
    bool listening = false;
    int32_t resolveState = 0; // 1 while the name lookup runs
    QVObjectHandle object;
    QVSocketReadRequest* reads = nullptr; // oldest first; owned
    QVSocketWriteRequest* writes = nullptr;
    uint32_t buffered = 0;
    double deadline = 0; // the connection's idle deadline
    uint32_t native = 0; // 0 once closed
};
