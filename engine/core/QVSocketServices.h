// What the built-in library and the event wait ask of the platform's socket
// layer: opening, listening, reading, writing, securing and closing
// sockets, and the select pass that the headless wait runs while sockets
// are open. The platform fills the table when it is installed
// (QVPlatformInstall); until then no socket opens.
#pragma once

#include "QVBase.h"
#include "QVSocket.h"

#include <stdint.h>

class QVExecContext;
class QVObject;

// What a read waits for: a byte count, or a sentinel (which may be empty:
// whatever is buffered now; one end-of-transmission byte: the peer's close);
// and for how long: a time limit of its own in seconds (arrivals do not
// extend it), or, when negative, the socket time-out interval renewed by
// every arrival.
struct QVSocketReadSpec {
    uint32_t count = 0;
    const char* sentinel = nullptr;
    uint32_t sentinelLength = 0;
    bool hasSentinel = false;
    double timeLimit = -1;
};

// Which end of a connection an address query asks about.
enum class QVSocketEnd : uint8_t { Local, Peer };

struct QVSocketServices {
    // A new socket (not yet in the open-socket table), or null with the
    // reason in the result. "from" and the message may be null.
    QVSocket* (*open)(QVNameRef name, QVNameRef from, QVSocketTransport transport,
        QVObject* object, QVNameRef message, bool secure, bool verify, QVNameRef verify_name);
    // A listener on the port (0: any free port), or null with the reason in
    // the result.
    QVSocket* (*accept)(uint16_t port, QVObject* object, QVNameRef message,
        QVSocketTransport transport);
    // With a message the read is queued and the data come in the message;
    // without one it waits and answers the data (null on failure, with the
    // reason, or "eof" with the data, in the result).
    QVDataRef (*read)(QVExecContext& context, QVSocket& socket, const QVSocketReadSpec& spec,
        QVNameRef message);
    // Queues the bytes (with a message) or sends them and waits.
    void (*write)(QVExecContext& context, QVSocket& socket, QVStringRef data, QVNameRef message);
    void (*close)(QVSocket& socket);
    void (*secure)(QVSocket& socket, bool verify, QVNameRef verify_name);
    // The dotted address of one end of the socket, a new string; null when
    // it has none (a peer that has gone).
    QVStringRef (*address)(QVSocket& socket, QVSocketEnd end);
    // The host's IPv4 addresses, dotted, one a line. Without a message the
    // look-up waits and r_addresses holds them; with one it runs on a worker
    // thread, r_addresses is empty, and the message comes to the object
    // with the host text and the addresses. False when the host does not
    // resolve (or the look-up cannot start).
    bool (*look_up)(QVStringRef host, QVObject* object, QVNameRef message,
        QVStringRef& r_addresses);
    // The host name of an address (or of a host name's first address); false
    // when it does not resolve.
    bool (*address_to_name)(QVStringRef address, QVStringRef& r_name);
    // The machine's adapters' IPv4 addresses, dotted, one a line; false
    // when they cannot be listed.
    bool (*interfaces)(QVStringRef& r_addresses);
    // Waits at most the seconds for a socket to become ready and handles
    // what became ready; true when something did.
    bool (*wait)(double seconds);
    // The machine's own host name (empty when sockets are not available).
    bool (*host_name)(QVStringRef& r_name);
    // The first IPv4 address of a host[:port] text, dotted; false when it
    // does not resolve.
    bool (*resolve_to_address)(QVStringRef host, QVStringRef& r_address);
    // The address of the machine's first adapter that is up and no
    // loopback, dotted; false when it has none.
    bool (*primary_address)(QVStringRef& r_address);
};

void QVSocketServicesInstall(const QVSocketServices& services);
// The installed table, or one whose fields are null.
const QVSocketServices& QVSocketServicesGet();
