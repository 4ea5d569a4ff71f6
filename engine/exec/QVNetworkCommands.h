// The network commands scripts call: opening, reading, writing, securing and
// closing sockets by name, listening on a port, and the URL commands load,
// unload and post, which the scripts' own handlers serve. The sockets
// themselves are the platform's (QVSocketServices.h).
#pragma once

#include "QVExecStatus.h"

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;
struct QVSocketReadSpec;

class QVParameter;

// Sends a URL message (loadURL, getURL, postURL ...) to the context's object
// with messages unlocked for the duration: the scripts' handlers serve the
// URLs. Status 0 makes the context fail; the message's status comes back.
QVExecStatus QVNetworkSendUrlMessage(
    QVExecContext& context, const char* name, QVParameter* parameters);

// How a socket carries its data.
enum class QVSocketKind : uint8_t { Plain, Secure, Datagram };
// Whether a secure socket checks its peer's certificate.
enum class QVSocketVerify : uint8_t { Off, On };

// "from", the message and the host may be null.
void QVNetworkExecOpenSocket(QVExecContext& context, QVNameRef name, QVNameRef from,
    QVNameRef message, QVNameRef host, QVSocketKind kind, QVSocketVerify verify);
void QVNetworkExecCloseSocket(QVExecContext& context, QVNameRef name);
// The data go into "it" (a read without a message) or come in the message.
void QVNetworkExecReadFromSocket(
    QVExecContext& context, QVNameRef name, const QVSocketReadSpec& spec, QVNameRef message);
void QVNetworkExecWriteToSocket(
    QVExecContext& context, QVNameRef name, QVStringRef data, QVNameRef message);
// Listens on the port; the listener's name goes into "it".
void QVNetworkExecAcceptConnectionsOnPort(
    QVExecContext& context, uint16_t port, QVNameRef message, QVSocketKind kind);
void QVNetworkExecSecureSocket(
    QVExecContext& context, QVNameRef name, QVSocketVerify verify, QVNameRef host);
// The dotted address of one end of an open socket; empty when it has none,
// and "not an open socket" for a name that is not open.
enum class QVSocketEnd : uint8_t;
void QVNetworkEvalAddress(
    QVExecContext& context, QVNameRef name, QVSocketEnd end, QVStringRef& r_address);

// The host's addresses, one a line; with a message (else null) the look-up
// runs in the background, the answer is empty and the message brings them.
// "invalid host address" goes into the result when it fails.
void QVNetworkEvalHostNameToAddress(
    QVExecContext& context, QVStringRef host, QVNameRef message, QVStringRef& r_addresses);

// The host name of an address (the empty text with "invalid host address"
// in the result when it does not resolve, the result cleared otherwise).
void QVNetworkEvalHostAddressToName(QVExecContext& context, QVStringRef address, QVStringRef& r_name);

// The machine's host name (empty when sockets are not available); false
// when memory runs out.
bool QVNetworkGetHostName(QVExecContext& context, QVStringRef& r_name);

// The open sockets' names, one a line (closing ones left out); false when
// memory runs out.
bool QVNetworkGetOpenSockets(QVExecContext& context, QVStringRef& r_list);

void QVNetworkExecLoadUrl(QVExecContext& context, QVStringRef url, QVNameRef message);
void QVNetworkExecUnloadUrl(QVExecContext& context, QVStringRef url);
void QVNetworkExecPostToUrl(QVExecContext& context, QVValueRef data, QVStringRef url);
// "file:" and "binfile:" URLs delete the file after the scheme; "resfile:"
// ones have no resource fork to empty here ("not supported"); any other
// URL goes to the scripts' "deleteURL" handler.
void QVNetworkExecDeleteUrl(QVExecContext& context, QVStringRef url);
