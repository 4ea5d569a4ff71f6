// The socket record: the name, the state flags, the owner, the pending
// requests and their deadlines, the receive buffer and the native socket,
// which the open-socket table and its time-out sweep read, and the fields
// the platform's socket layer (opening, reading, writing, TLS) keeps.
#pragma once

#include "QVBase.h"
#include "QVObjectHandle.h"

#include <stdint.h>

// A pending read; the sweep reads only the deadline (seconds). The request
// owns its sentinel and message.
struct QVSocketReadRequest {
    QVSocketReadRequest() = default;
    QVSocketReadRequest(double due, QVSocketReadRequest* following)
        : deadline(due)
        , next(following)
    {
    }
    ~QVSocketReadRequest();
    QVSocketReadRequest(const QVSocketReadRequest&) = delete;
    QVSocketReadRequest& operator=(const QVSocketReadRequest&) = delete;

    double deadline = 0;
    bool fixedDeadline = false; // a time limit of the read's own: arrivals keep it
    QVSocketReadRequest* next = nullptr;
    uint32_t count = 0; // bytes wanted; once complete, bytes to deliver
    bool hasSentinel = false;
    char* sentinel = nullptr; // the bytes to read up to (may be empty)
    uint32_t sentinelLength = 0;
    uint32_t searched = 0; // buffered bytes already searched for the sentinel
    QVObjectHandle object;
    QVNameRef message = nullptr; // null for a read that waits
};

// A pending write: a copy of the bytes to send and how many have gone.
struct QVSocketWriteRequest {
    QVSocketWriteRequest() = default;
    QVSocketWriteRequest(double due, QVSocketWriteRequest* following)
        : deadline(due)
        , next(following)
    {
    }
    ~QVSocketWriteRequest();
    QVSocketWriteRequest(const QVSocketWriteRequest&) = delete;
    QVSocketWriteRequest& operator=(const QVSocketWriteRequest&) = delete;

    double deadline = 0;
    QVSocketWriteRequest* next = nullptr;
    char* data = nullptr;
    uint32_t length = 0;
    uint32_t written = 0;
    QVObjectHandle object;
    QVNameRef message = nullptr; // null for a write that waits
};

// What a name lookup of a socket is doing.
enum QVSocketResolveState : int32_t {
    kQVSocketResolveNone = 0,
    kQVSocketResolveRunning = 1,
    kQVSocketResolveConnecting = 2,
    kQVSocketResolveClosedWhileRunning = 3,
    kQVSocketResolveFailed = 4,
};

// The bits of a socket's TLS state.
enum QVSocketTlsFlags : uint16_t {
    kQVSocketTlsHandshakeDone = 2,
    kQVSocketTlsClientHandshakeDue = 4,
    kQVSocketTlsReadWaits = 8,
    kQVSocketTlsWriteWaits = 16,
    kQVSocketTlsServerHandshakeDue = 64,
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
    bool readPosted = false; // a read with a message waits for the next select pass
    bool activity = false; // something was delivered or sent since the last pass
    bool connected = false;
    bool shared = false; // a datagram peer using its listener's native socket
    bool ownsNative = false; // the socket layer opened the native socket and closes it
    int32_t resolveState = kQVSocketResolveNone;
    QVObjectHandle object;
    QVNameRef message = nullptr; // connect, accept or datagram message; owned
    QVSocketReadRequest* reads = nullptr; // oldest first; owned
    QVSocketWriteRequest* writes = nullptr;
    char* buffer = nullptr; // received bytes not yet delivered
    uint32_t capacity = 0;
    uint32_t buffered = 0;
    char* errorText = nullptr; // the first failure's words; owned
    double deadline = 0; // the connection's idle deadline
    uint32_t native = 0; // 0 once closed
    uint32_t events = 0; // the readiness the socket waits for
    QVNameRef verifyName = nullptr; // the host its certificate must name; owned
    uint16_t tlsFlags = 0;
    bool verify = false;
    bool secure = false;
    void* tls = nullptr; // the TLS session and its context, the platform's
    void* tlsContext = nullptr;
};

// The platform's socket layer closes a record's native socket and TLS
// session; the record's destructor calls it.
extern void (*QVSocketCloseConnection)(QVSocket& socket);

// The scripts' network settings: whether datagram sockets may broadcast,
// the dotted address sockets bind to (null: any), and the return-delimited
// certificate files and folders TLS trusts (null: the system's).
extern bool QVSocketAllowDatagramBroadcasts;
extern char* QVSocketNetworkInterface;
extern char* QVSocketCertificateAuthorities;
