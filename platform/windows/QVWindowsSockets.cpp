// The socket layer on Winsock: opening, connecting, listening, accepting,
// reading, writing and closing the scripts' sockets, and the select pass of
// the headless event wait that hands ready sockets to their handlers.
// Everything here runs on the main thread; name lookups of an open with a
// message run on a worker thread and complete through the notification
// queue.

#include "QVWindowsSockets.h"

#include "QVWindowsHostNames.h"
#include "QVWindowsSocketTls.h"
#include "QVWindowsSystemInterface.h"

#include "QVNotify.h"
#include "QVParameter.h"

#include "QVAutoValue.h"
#include "QVExecContext.h"
#include "QVNativeText.h"
#include "QVOpenItemTables.h"
#include "QVScreen.h"
#include "QVSocketServices.h"
#include "QVSystemServices.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <winsock2.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// How long one select call may sleep, so that notifications posted by other
// threads are seen soon.
constexpr double kSelectSlice = 0.02;
// The blocking forms poll in steps of this many seconds.
constexpr double kBlockingStep = 0.25;
// A plain read asks for what is pending; a TLS read for up to this.
constexpr uint32_t kTlsReadSize = 65536;
// The receive buffer grows by the bytes needed plus this.
constexpr uint32_t kBufferSlack = 4096;
// A read of at least this many bytes that empties the buffer takes the
// buffer itself instead of a copy.
constexpr uint32_t kHandOverBytes = 65536;
// Bytes a connection may hold for a read that has not completed: a peer
// that floods without ever sending the awaited sentinel is cut off.
constexpr uint32_t kMaximumBuffered = 64u * 1024u * 1024u;
// The end-of-transmission byte: a read until it waits for the peer's close.
constexpr char kEndOfTransmission = 4;

double Now()
{
    QVSystemInterface* services = QVServicesGet();
    return services != nullptr ? services->GetCurrentTime() : 0;
}

std::string Text(QVNameRef name)
{
    std::string text;
    if (name != nullptr) QVUtilNativeText(QVNameGetString(name), text);
    return text;
}

QVNameRef MakeName(const std::string& text)
{
    QVNameRef name = nullptr;
    if (!QVNameCreateWithNativeChars(text.data(), uint32_t(text.size()), &name)) return nullptr;
    return name;
}

QVNameRef Retained(QVNameRef name)
{
    return name != nullptr ? static_cast<QVNameRef>(QVValueRetain(name)) : nullptr;
}

char* CopyText(const char* text)
{
    void* copy = nullptr;
    if (!QVMemoryAllocateCopy(text, strlen(text) + 1, &copy)) return nullptr;
    return static_cast<char*>(copy);
}

// A socket keeps its first failure's words.
void SetErrorText(QVSocket& socket, const char* words)
{
    if (socket.errorText == nullptr && words != nullptr) socket.errorText = CopyText(words);
}

void SetErrorTextAndFree(QVSocket& socket, char* words)
{
    if (socket.errorText == nullptr)
        socket.errorText = words;
    else
        QVMemoryDeallocate(words);
}

void SetErrorCode(QVSocket& socket, const char* format, int code)
{
    char words[64];
    snprintf(words, sizeof words, format, code);
    SetErrorText(socket, words);
}

void SetResult(const char* words)
{
    QVExecSetResultToCString(words);
}

// Queues a message due now with up to two values to the object, when it
// still exists.
void Delay(QVSocket& socket, const QVObjectHandle& to, QVNameRef message, QVValueRef first,
    QVValueRef second)
{
    socket.activity = true;
    QVObject* object = to.GetObject();
    QVScreen* screen = QVScreenGet();
    if (object == nullptr || screen == nullptr || message == nullptr) return;
    screen->DelayMessage(object, message, first, second);
}

void DelayWords(QVSocket& socket, const char* message, QVValueRef first, const char* words)
{
    QVAutoString text;
    if (words != nullptr && !QVStringCreateWithCString(words, text.Out())) return;
    Delay(socket, socket.object, QVNAME(message), first, text);
}

// Queues a message that carries data (up to three values).
void Send(QVSocket& socket, const QVObjectHandle& to, QVNameRef message,
    std::initializer_list<QVValueRef> values)
{
    socket.activity = true;
    QVObject* object = to.GetObject();
    QVScreen* screen = QVScreenGet();
    if (object == nullptr || screen == nullptr || message == nullptr) return;
    QVParameter* first = nullptr;
    QVParameter* last = nullptr;
    for (QVValueRef value : values) {
        auto* parameter = new QVParameter;
        parameter->SetValue(value);
        if (last == nullptr)
            first = parameter;
        else
            last->SetNext(parameter);
        last = parameter;
    }
    screen->AddMessage(object, message, QVScreenGetCurrentTime(), first);
}

template<typename Request> void Append(Request*& x_head, Request* request)
{
    Request** slot = &x_head;
    while (*slot != nullptr) slot = &(*slot)->next;
    *slot = request;
}

template<typename Request> void Unlink(Request*& x_head, Request* request)
{
    for (Request** slot = &x_head; *slot != nullptr; slot = &(*slot)->next) {
        if (*slot != request) continue;
        *slot = request->next;
        request->next = nullptr;
        return;
    }
}

template<typename Request> void DeleteAll(Request*& x_head)
{
    while (x_head != nullptr) {
        Request* next = x_head->next;
        delete x_head;
        x_head = next;
    }
}

SOCKET Native(const QVSocket& socket)
{
    return static_cast<SOCKET>(socket.native);
}

bool WouldBlock(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAENOTCONN;
}

// The event mask: always the close, the connect while not connected, the
// writes while not connected or writes wait, and the reads when there is
// something to read for.
// The socket window, when the windows layer has made one.
HWND s_socketWindow = nullptr;

// Applies the socket's event mask to the socket window; without one the
// select pass reads the mask itself.
void SelectEvents(QVSocket& socket)
{
    if (s_socketWindow == nullptr || socket.native == 0) return;
    // The answer is ignored: a failure leaves the select pass in charge.
    WSAAsyncSelect(Native(socket), s_socketWindow, WM_USER, long(socket.events));
}

void UpdateEvents(QVSocket& socket)
{
    if (socket.native == 0) return;
    uint32_t mask = FD_CLOSE;
    if (!socket.connected) mask |= FD_CONNECT | FD_WRITE;
    if (socket.writes != nullptr) mask |= FD_WRITE;
    if (socket.connected && !socket.closing
        && ((socket.reads != nullptr && !socket.shared) || socket.listening || socket.datagram))
        mask |= FD_READ;
    socket.events = mask;
    SelectEvents(socket);
}

void CloseConnectionNow(QVSocket& socket)
{
    DeleteAll(socket.writes);
    if (socket.native != 0 && !socket.shared && socket.ownsNative) {
        if (socket.secure) QVSocketTlsShutdown(socket);
        closesocket(Native(socket));
    }
    socket.native = 0;
}

// The record's destructor closes through this.
void CloseConnectionHook(QVSocket& socket)
{
    CloseConnectionNow(socket);
}

// A closed socket whose last write has gone: closed without a message,
// and no longer held back from the sweep, which then drops it.
void FinishClose(QVSocket& socket)
{
    CloseConnectionNow(socket);
    socket.buffered = 0;
    socket.closing = false;
}

void CompleteReads(QVSocket& socket);

void HandleClose(QVSocket& socket)
{
    CloseConnectionNow(socket);
    if (socket.busy) return;
    if (socket.errorText != nullptr) {
        DelayWords(socket, "socketError", socket.name, socket.errorText);
    } else if (socket.reads != nullptr) {
        // The pending read completes with what arrived; "socketClosed"
        // follows its delivery.
        CompleteReads(socket);
    } else if (socket.buffered == 0) {
        Delay(socket, socket.object, QVNAME("socketClosed"), socket.name, nullptr);
    }
    socket.activity = true;
}

// Receives into the buffer or sends from it, through TLS on a secure
// socket. -1 with the reason in the socket's last error; kQVTlsTryAgain
// there means "later".
int ReceiveBytes(QVSocket& socket, char* buffer, uint32_t size)
{
    if (socket.secure) return QVSocketTlsReceive(socket, buffer, size);
    return int(recv(int(Native(socket)), buffer, size, 0));
}

int SendBytes(QVSocket& socket, const char* bytes, uint32_t length)
{
    if (socket.secure) return QVSocketTlsSend(socket, bytes, length);
    return int(send(int(Native(socket)), bytes, length, 0));
}

bool GrowBuffer(QVSocket& socket, uint32_t needed)
{
    if (needed <= socket.capacity) return true;
    // Growing by half at least keeps a long arrival from copying the
    // buffer once for every piece.
    uint64_t size = std::max(uint64_t(needed) + kBufferSlack, uint64_t(socket.capacity) * 3 / 2);
    if (size > UINT32_MAX) return false;
    void* grown = nullptr;
    if (!QVMemoryReallocate(socket.buffer, size_t(size), &grown)) return false;
    socket.buffer = static_cast<char*>(grown);
    socket.capacity = uint32_t(size);
    return true;
}

// Whether the first read is complete; sets its count to the bytes to
// deliver and r_eof when it completed because the peer closed.
bool IsReadComplete(QVSocket& socket, bool& r_eof)
{
    r_eof = false;
    QVSocketReadRequest* read = socket.reads;
    if (read == nullptr) return false;
    bool closed = socket.native == 0;
    if (read->hasSentinel && read->sentinelLength == 0) {
        read->count = socket.buffered;
        r_eof = closed;
        return true;
    }
    bool until_close = read->hasSentinel && read->sentinel[0] == kEndOfTransmission;
    if (read->hasSentinel && !until_close) {
        // Bytes searched before cannot hold the sentinel unless it spans
        // them and the new ones: the search goes back only that far.
        const char* start = socket.buffer;
        const char* end = start + socket.buffered;
        uint32_t overlap = read->sentinelLength - 1;
        uint32_t from = read->searched > overlap ? read->searched - overlap : 0;
        const char* found = std::search(
            start + std::min(from, socket.buffered), end, read->sentinel, read->sentinel + read->sentinelLength);
        read->searched = socket.buffered;
        if (found != end) {
            read->count = uint32_t(found - start) + read->sentinelLength;
            return true;
        }
    } else if (!read->hasSentinel) {
        if (read->count > 0 && socket.buffered >= read->count) return true;
        if (read->count == 0 && socket.buffered > 0) {
            read->count = socket.buffered;
            r_eof = closed;
            return true;
        }
    }
    if (closed && socket.errorText == nullptr) {
        read->count = socket.buffered;
        r_eof = true;
        return true;
    }
    return false;
}

// The first read's bytes as data, taken from the front of the buffer.
QVDataRef TakeBytes(QVSocket& socket, uint32_t count)
{
    count = std::min(count, socket.buffered);
    QVDataRef data = nullptr;
    // A large read of everything buffered takes the buffer itself, so that
    // its bytes are not copied once more; the next read grows a new one.
    if (count == socket.buffered && count >= kHandOverBytes
        && QVDataCreateWithBytesAndRelease(reinterpret_cast<uint8_t*>(socket.buffer), count, &data)) {
        socket.buffer = nullptr;
        socket.capacity = 0;
        socket.buffered = 0;
        return data;
    }
    if (!QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(socket.buffer), count, &data))
        return nullptr;
    // A socket that never received a byte has no buffer at all.
    if (count != 0) memmove(socket.buffer, socket.buffer + count, socket.buffered - count);
    socket.buffered -= count;
    return data;
}

void CompleteReads(QVSocket& socket)
{
    if (socket.busy) return;
    bool eof = false;
    while (IsReadComplete(socket, eof)) {
        QVSocketReadRequest* read = socket.reads;
        QVAutoValue<QVDataRef> data(TakeBytes(socket, read->count));
        Unlink(socket.reads, read);
        Send(socket, read->object, read->message, { socket.name, data });
        delete read;
        if (socket.buffered == 0 && socket.native == 0) {
            Delay(socket, socket.object, QVNAME("socketClosed"), socket.name, nullptr);
            break;
        }
    }
}

// Bytes a connection takes in while no read asks for them.
constexpr uint32_t kUnaskedBytes = 1u << 20;

// Whether a connection should take in more bytes now: not while what it
// holds already answers the first read (or, with no read, fills the unasked
// allowance), so that a peer faster than the script waits in its own
// buffers instead of growing this one. A sentinel the bytes do not hold yet
// keeps it reading, up to the flood bound.
bool WantsBytes(const QVSocket& socket)
{
    if (socket.secure && (socket.tlsFlags & kQVSocketTlsHandshakeDone) == 0) return true;
    const QVSocketReadRequest* read = socket.reads;
    if (read == nullptr) return socket.buffered < kUnaskedBytes;
    if (!read->hasSentinel) return read->count == 0 ? socket.buffered == 0 : socket.buffered < read->count;
    if (read->sentinelLength == 0) return socket.buffered == 0;
    return true;
}

void AcceptConnection(QVSocket& listener);
void HandleReadable(QVSocket& socket);

// A datagram's sender as "%s:%d".
std::string AddressText(const sockaddr_in& address)
{
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted);
    return std::string(dotted) + ":" + std::to_string(ntohs(address.sin_port));
}

void ReceiveDatagram(QVSocket& socket)
{
    u_long pending = 0;
    ioctlsocket(Native(socket), FIONREAD, &pending);
    std::string bytes(size_t(pending) + 1, '\0');
    sockaddr_in from = {};
    socklen_t length = sizeof from;
    long received = long(recvfrom(int(Native(socket)), &bytes[0], bytes.size(), 0,
        reinterpret_cast<sockaddr*>(&from), &length));
    if (received < 0) {
        int error = WSAGetLastError();
        if (!WouldBlock(error)) {
            SetErrorCode(socket, "Error %d on socket", error);
            HandleClose(socket);
        }
    } else if (socket.message != nullptr && socket.object.GetObject() != nullptr) {
        QVAutoName sender(MakeName(AddressText(from)));
        uint32_t index = 0;
        if (socket.listening && sender != nullptr && !QVOpenSocketFind(sender, index)) {
            auto* peer = new QVSocket(sender, socket.object.GetObject(),
                QVSocketTransport::Datagram, socket.native, QVSocketRole::Connection);
            peer->shared = true;
            if (!QVOpenSocketAdd(peer)) delete peer;
        }
        QVAutoValue<QVDataRef> data;
        QVDataCreateWithBytes(
            reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(received), data.Out());
        Send(socket, socket.object, socket.message, { sender, data, socket.name });
    }
    socket.readPosted = false;
    socket.activity = true;
}

void HandleReadable(QVSocket& socket)
{
    if (socket.datagram) {
        if (socket.native != 0 && !socket.shared) ReceiveDatagram(socket);
        return;
    }
    if (socket.listening) {
        AcceptConnection(socket);
        socket.activity = true;
        return;
    }
    if (socket.native != 0 && WantsBytes(socket)) {
        // A plain read takes what has arrived, a TLS read up to 64 KB of it;
        // a counted read takes no more than it still wants, so that the
        // bytes it completes with are the whole buffer, handed over
        // without a copy (the rest waits in the socket or the session).
        uint32_t size = kTlsReadSize;
        if (!socket.secure) {
            u_long pending = 0;
            ioctlsocket(Native(socket), FIONREAD, &pending);
            size = std::max<uint32_t>(uint32_t(std::min<u_long>(pending, UINT32_MAX / 2)), 1);
        }
        if (socket.reads != nullptr && !socket.reads->hasSentinel
            && socket.reads->count > socket.buffered) {
            uint32_t wanted = std::min(socket.reads->count - socket.buffered, kMaximumBuffered);
            size = socket.secure ? wanted : std::min(size, wanted);
        }
        uint32_t limit = kMaximumBuffered;
        if (socket.reads != nullptr && !socket.reads->hasSentinel)
            limit = std::max(limit, socket.reads->count);
        if (uint64_t(socket.buffered) + size > limit || !GrowBuffer(socket, socket.buffered + size)) {
            SetErrorText(socket, "Out of memory");
            HandleClose(socket);
            return;
        }
        int received = ReceiveBytes(socket, socket.buffer + socket.buffered, size);
        if (received > 0) {
            socket.buffered += uint32_t(received);
            if (socket.reads != nullptr && !socket.reads->fixedDeadline)
                socket.reads->deadline = Now() + QVSocketTimeoutInterval;
        } else {
            int error = received < 0 ? (socket.secure ? QVSocketTlsLastError() : WSAGetLastError()) : 0;
            bool later = received < 0
                && (socket.secure ? error == kQVTlsTryAgain : WouldBlock(error));
            if (!socket.readPosted && !later) {
                if (received < 0) {
                    if (socket.secure)
                        SetErrorTextAndFree(socket, QVSocketTlsCopyErrorText());
                    else
                        SetErrorCode(socket, "Error %d reading socket", error);
                }
                HandleClose(socket);
                return;
            }
        }
    }
    socket.readPosted = false;
    CompleteReads(socket);
}

void HandleWritable(QVSocket& socket)
{
    if (!socket.connected) {
        if (socket.message != nullptr) {
            QVNameRef message = socket.message;
            socket.message = nullptr;
            Delay(socket, socket.object, message, socket.name, nullptr);
            QVValueRelease(message);
        }
        socket.connected = true;
    }
    while (socket.writes != nullptr && socket.native != 0) {
        QVSocketWriteRequest* write = socket.writes;
        int sent = SendBytes(socket, write->data + write->written, write->length - write->written);
        if (sent < 0) {
            int error = socket.secure ? QVSocketTlsLastError() : WSAGetLastError();
            if (socket.secure ? error == kQVTlsTryAgain : WouldBlock(error)) break;
            if (socket.secure)
                SetErrorTextAndFree(socket, QVSocketTlsCopyErrorText());
            else
                SetErrorCode(socket, "Error %d on socket", error);
            HandleClose(socket);
            break;
        }
        write->written += uint32_t(sent);
        write->deadline = Now() + QVSocketTimeoutInterval;
        if (write->written < write->length || write->message == nullptr) break;
        Unlink(socket.writes, write);
        Delay(socket, write->object, write->message, socket.name, nullptr);
        delete write;
    }
    if (socket.closing && socket.writes == nullptr) FinishClose(socket);
    UpdateEvents(socket);
}

void AcceptConnection(QVSocket& listener)
{
    sockaddr_in peer = {};
    socklen_t length = sizeof peer;
    SOCKET native = accept(Native(listener), reinterpret_cast<sockaddr*>(&peer), &length);
    if (native == INVALID_SOCKET) return;
    QVObject* owner = listener.object.GetObject();
    if (owner == nullptr) {
        closesocket(native);
        return;
    }
    u_long on = 1;
    ioctlsocket(native, FIONBIO, &on);
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);
    QVAutoName name(MakeName(std::string(dotted) + ":" + std::to_string(native)));
    auto* connection = new QVSocket(
        name, owner, QVSocketTransport::Stream, uint32_t(native), QVSocketRole::Connection);
    connection->connected = true;
    connection->ownsNative = true;
    if (name == nullptr || !QVOpenSocketAdd(connection)) {
        delete connection;
        return;
    }
    UpdateEvents(*connection);
    Delay(listener, listener.object, listener.message, name, listener.name);
}

// Binds the socket to its local address, when one is given or the network
// interface is set; false with the socket's error text set.
bool BindLocal(QVSocket& socket, const std::string& local)
{
    QVHostPort parsed;
    if (!local.empty()) {
        const char* words = nullptr;
        if (!QVParseHostPort(local, parsed, words)) {
            SetErrorText(socket, "error parsing the local host and port");
            return false;
        }
    }
    if (!parsed.hasHost && QVSocketNetworkInterface != nullptr) {
        parsed.host = QVSocketNetworkInterface;
        parsed.hasHost = true;
    }
    if (!parsed.hasHost && !parsed.hasPort) return true;
    if (!parsed.hasHost) parsed.host = "0.0.0.0";
    sockaddr_in address = {};
    if (!QVResolveHostAndPortSync(parsed.host, parsed.port, address)) {
        SetErrorText(socket, "can't resolve local host and port");
        return false;
    }
    int on = 1;
    if (setsockopt(int(Native(socket)), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        SetErrorText(socket, "can't use the local port");
        return false;
    }
    if (bind(int(Native(socket)), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        SetErrorText(socket, "can't bind to local host and port");
        return false;
    }
    return true;
}

bool Connect(QVSocket& socket, const std::string& local, const sockaddr_in& address)
{
    socket.resolveState = kQVSocketResolveConnecting;
    if (socket.native == 0) return false;
    if (!BindLocal(socket, local)) {
        HandleClose(socket);
        return false;
    }
    UpdateEvents(socket);
    int status = connect(int(Native(socket)), reinterpret_cast<const sockaddr*>(&address),
        sizeof address);
    if (status != 0 && WSAGetLastError() != WSAEWOULDBLOCK) {
        SetErrorText(socket, "can't connect to host");
        HandleClose(socket);
        return false;
    }
    return true;
}

// An open with a message resolves in the background; the socket and its
// local address wait for the answer here.
struct OpenLookup {
    QVSocket* socket;
    std::string local;
    uint16_t port;
};

bool IsListed(const QVSocket* socket)
{
    for (uint32_t index = 0; index < QVOpenSockets.count; index++)
        if (QVOpenSockets.sockets[index] == socket) return true;
    return false;
}

void OpenResolved(void* context, bool ok, const std::vector<std::string>& addresses)
{
    auto* lookup = static_cast<OpenLookup*>(context);
    QVSocket* socket = lookup->socket;
    if (!IsListed(socket)) {
        delete lookup;
        return;
    }
    if (socket->closing) {
        socket->resolveState = kQVSocketResolveClosedWhileRunning;
    } else if (!ok) {
        socket->resolveState = kQVSocketResolveFailed;
        SetErrorText(*socket, "can't resolve hostname");
        HandleClose(*socket);
    } else {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(lookup->port);
        inet_pton(AF_INET, addresses.front().c_str(), &address.sin_addr);
        Connect(*socket, lookup->local, address);
    }
    delete lookup;
}

QVSocket* Open(QVNameRef name, QVNameRef from, QVSocketTransport transport, QVObject* object,
    QVNameRef message, bool secure, bool verify, QVNameRef verify_name)
{
    if (!QVWindowsSocketsInitialize()) return nullptr;
    std::string endpoint = QVSocketNameEndpoint(Text(name));
    QVHostPort parsed;
    const char* words = nullptr;
    if (!QVParseHostPort(endpoint, parsed, words)) {
        SetResult(words);
        return nullptr;
    }
    uint16_t port = parsed.hasPort ? parsed.port : 80;
    sockaddr_in address = {};
    if (message == nullptr && !QVResolveHostAndPortSync(parsed.host, port, address))
        return nullptr;
    bool datagram = transport == QVSocketTransport::Datagram;
    SOCKET native = socket(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (native == INVALID_SOCKET) {
        QVServicesSetErrno(WSAGetLastError());
        SetResult("can't create socket");
        return nullptr;
    }
    if (datagram) {
        int broadcast = QVSocketAllowDatagramBroadcasts ? 1 : 0;
        setsockopt(int(native), SOL_SOCKET, SO_BROADCAST, &broadcast, sizeof broadcast);
    }
    u_long on = 1;
    ioctlsocket(native, FIONBIO, &on);
    auto* record = new QVSocket(name, object, transport, uint32_t(native), QVSocketRole::Connection);
    record->ownsNative = true;
    record->secure = secure && !datagram;
    if (record->secure) record->tlsFlags = kQVSocketTlsClientHandshakeDue;
    record->verify = verify;
    if (verify && verify_name != nullptr) record->verifyName = Retained(verify_name);
    record->message = Retained(message);
    UpdateEvents(*record);
    std::string local = Text(from);
    if (message != nullptr && QVScreenGet() == nullptr) {
        // Nothing would run a background completion: the name is resolved
        // now, and the connect message comes with the first writable event.
        if (!QVResolveHostAndPortSync(parsed.host, port, address)) {
            delete record;
            SetResult("can't resolve hostname");
            return nullptr;
        }
    } else if (message != nullptr) {
        auto* lookup = new OpenLookup { record, local, port };
        record->resolveState = kQVSocketResolveRunning;
        if (!parsed.hasHost || !QVResolveHostInBackground(parsed.host, OpenResolved, lookup)) {
            delete lookup;
            delete record;
            SetResult("can't resolve hostname");
            return nullptr;
        }
        return record;
    }
    if (!Connect(*record, local, address)) {
        SetResult(record->errorText != nullptr ? record->errorText : "can't connect to host");
        delete record;
        return nullptr;
    }
    return record;
}

QVSocket* Accept(uint16_t port, QVObject* object, QVNameRef message, QVSocketTransport transport)
{
    if (!QVWindowsSocketsInitialize()) return nullptr;
    bool datagram = transport == QVSocketTransport::Datagram;
    SOCKET native = socket(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, 0);
    if (native == INVALID_SOCKET) {
        QVServicesSetErrno(WSAGetLastError());
        SetResult("can't create socket");
        return nullptr;
    }
    u_long on = 1;
    ioctlsocket(native, FIONBIO, &on);
    int reuse = 1;
    setsockopt(int(native), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (QVSocketNetworkInterface != nullptr
        && !QVResolveHostAndPortSync(QVSocketNetworkInterface, port, address)) {
        closesocket(native);
        SetResult("can't resolve network interface");
        return nullptr;
    }
    if (bind(int(native), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || (!datagram && listen(int(native), SOMAXCONN) != 0)) {
        int error = WSAGetLastError();
        closesocket(native);
        QVServicesSetErrno(error);
        char words[64];
        snprintf(words, sizeof words, "Error %d on socket", error);
        SetResult(words);
        return nullptr;
    }
    socklen_t length = sizeof address;
    if (getsockname(int(native), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(native);
        SetResult("can't get bound port");
        return nullptr;
    }
    QVAutoName name(MakeName(std::to_string(ntohs(address.sin_port))));
    auto* record = new QVSocket(name, object, transport, uint32_t(native), QVSocketRole::Listener);
    record->ownsNative = true;
    record->connected = true;
    record->message = Retained(message);
    UpdateEvents(*record);
    return record;
}

bool SocketWait(double seconds);

// Blocking operations poll the wait in steps; true when the user or a quit
// interrupted it. Without a screen the select pass itself waits.
bool WaitStep(double seconds)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) {
        SocketWait(seconds);
        return false;
    }
    return screen->Wait(seconds, QVWaitDispatch::No, QVWaitEnd::OnAnyEvent);
}

QVDataRef Read(QVExecContext& context, QVSocket& socket, const QVSocketReadSpec& spec,
    QVNameRef message)
{
    if (socket.datagram) {
        socket.object.SetObject(context.GetObject());
        if (socket.message != nullptr) QVValueRelease(socket.message);
        socket.message = Retained(message);
        UpdateEvents(socket);
        return nullptr;
    }
    if (socket.listening) {
        context.SetResultToCString("can't read from this socket");
        return nullptr;
    }
    auto* read = new QVSocketReadRequest;
    read->fixedDeadline = spec.timeLimit >= 0;
    read->deadline = Now() + (read->fixedDeadline ? spec.timeLimit : QVSocketTimeoutInterval);
    read->count = spec.count;
    read->hasSentinel = spec.hasSentinel;
    if (spec.hasSentinel) {
        void* copy = nullptr;
        if (!QVMemoryAllocate(spec.sentinelLength + 1, &copy)) {
            delete read;
            context.SetResultToCString("Out of memory");
            return nullptr;
        }
        read->sentinel = static_cast<char*>(copy);
        memcpy(read->sentinel, spec.sentinel, spec.sentinelLength);
        read->sentinel[spec.sentinelLength] = 0;
        read->sentinelLength = spec.sentinelLength;
    }
    read->object.SetObject(context.GetObject());
    read->message = Retained(message);
    Append(socket.reads, read);
    UpdateEvents(socket);
    // A counted read reserves its bytes up front (within the flood bound).
    if (!spec.hasSentinel) GrowBuffer(socket, socket.buffered + std::min(spec.count, kMaximumBuffered));
    if (message != nullptr) {
        socket.readPosted = true;
        CompleteReads(socket);
        context.ClearResult();
        return nullptr;
    }
    // A close found while the read waits sends nothing then: the read
    // sends "socketClosed" once it has taken the last bytes.
    bool open_at_start = socket.native != 0;
    socket.busy = true;
    HandleReadable(socket);
    const char* words = nullptr;
    if (WaitStep(0)) words = "interrupted";
    while (words == nullptr) {
        bool eof = false;
        if (socket.reads == read && IsReadComplete(socket, eof)) {
            QVDataRef data = TakeBytes(socket, read->count);
            Unlink(socket.reads, read);
            delete read;
            socket.busy = false;
            if (eof) context.SetResultToCString("eof");
            if (socket.native == 0 && socket.buffered == 0 && socket.errorText == nullptr
                && (open_at_start || (data != nullptr && QVDataGetLength(data) != 0)))
                Delay(socket, socket.object, QVNAME("socketClosed"), socket.name, nullptr);
            return data;
        }
        if (socket.errorText != nullptr) {
            words = socket.errorText;
        } else if (socket.native == 0) {
            words = "eof";
        } else if (Now() > read->deadline) {
            words = "timeout";
        } else if (WaitStep(kBlockingStep)) {
            words = "interrupted";
        }
    }
    context.SetResultToCString(words);
    Unlink(socket.reads, read);
    delete read;
    socket.busy = false;
    return nullptr;
}

void WriteDatagram(QVExecContext& context, QVSocket& socket, const std::string& bytes,
    QVNameRef message)
{
    long sent = -1;
    if (socket.shared) {
        std::string name = Text(socket.name);
        size_t colon = name.rfind(':');
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        if (colon != std::string::npos
            && inet_pton(AF_INET, name.substr(0, colon).c_str(), &to.sin_addr) == 1) {
            to.sin_port = htons(uint16_t(atoi(name.c_str() + colon + 1)));
            sent = long(sendto(int(Native(socket)), bytes.data(), bytes.size(), 0,
                reinterpret_cast<sockaddr*>(&to), sizeof to));
        }
    } else if (socket.native != 0) {
        sent = long(send(int(Native(socket)), bytes.data(), bytes.size(), 0));
    }
    if (sent < 0) {
        context.SetResultToCString("error sending datagram");
        return;
    }
    if (message != nullptr) {
        QVObjectHandle to(context.GetObject());
        Delay(socket, to, message, socket.name, nullptr);
    }
}

void Write(QVExecContext& context, QVSocket& socket, QVStringRef data, QVNameRef message)
{
    std::string bytes;
    QVUtilNativeText(data, bytes);
    if (socket.datagram) {
        WriteDatagram(context, socket, bytes, message);
        return;
    }
    auto* write = new QVSocketWriteRequest;
    void* copy = nullptr;
    if (!QVMemoryAllocateCopy(bytes.data(), bytes.size() + 1, &copy)) {
        delete write;
        context.SetResultToCString("Out of memory");
        return;
    }
    write->data = static_cast<char*>(copy);
    write->length = uint32_t(bytes.size());
    write->deadline = Now() + QVSocketTimeoutInterval;
    write->object.SetObject(context.GetObject());
    write->message = Retained(message);
    Append(socket.writes, write);
    UpdateEvents(socket);
    if (message != nullptr) {
        if (socket.connected) HandleWritable(socket);
        return;
    }
    socket.busy = true;
    if (socket.connected) HandleWritable(socket);
    const char* words = nullptr;
    for (;;) {
        if (socket.errorText != nullptr) {
            words = socket.errorText;
        } else if (socket.native == 0) {
            words = "socket closed";
        } else if (Now() > write->deadline) {
            words = "timeout";
        } else if (socket.writes == write && write->written == write->length) {
            break;
        } else if (WaitStep(kBlockingStep)) {
            words = "interrupted";
        }
        if (words != nullptr) break;
    }
    if (words != nullptr) context.SetResultToCString(words);
    // The socket may have closed meanwhile, deleting its writes.
    for (QVSocketWriteRequest* pending = socket.writes; pending != nullptr; pending = pending->next) {
        if (pending != write) continue;
        Unlink(socket.writes, write);
        delete write;
        break;
    }
    socket.busy = false;
    if (socket.closing && socket.writes == nullptr) FinishClose(socket);
    UpdateEvents(socket);
}

// Without pending writes the socket closes at once and the sweep drops it;
// otherwise it closes after its last write.
void Close(QVSocket& socket)
{
    DeleteAll(socket.reads);
    socket.buffered = 0;
    socket.closing = true;
    if (socket.writes == nullptr) FinishClose(socket);
    UpdateEvents(socket);
}

void Secure(QVSocket& socket, bool verify, QVNameRef verify_name)
{
    if (socket.secure) return;
    socket.secure = true;
    socket.tlsFlags |= kQVSocketTlsClientHandshakeDue;
    socket.verify = verify;
    if (verify && verify_name != nullptr) {
        if (socket.verifyName != nullptr) QVValueRelease(socket.verifyName);
        socket.verifyName = Retained(verify_name);
    }
}

QVStringRef Address(QVSocket& socket, QVSocketEnd end)
{
    if (socket.native == 0) return nullptr;
    sockaddr_in address = {};
    socklen_t length = sizeof address;
    int status = end == QVSocketEnd::Peer
        ? getpeername(int(Native(socket)), reinterpret_cast<sockaddr*>(&address), &length)
        : getsockname(int(Native(socket)), reinterpret_cast<sockaddr*>(&address), &length);
    char dotted[INET_ADDRSTRLEN] = {};
    if (status != 0 || inet_ntop(AF_INET, &address.sin_addr, dotted, sizeof dotted) == nullptr)
        return nullptr;
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString(dotted, &text)) return nullptr;
    return text;
}

std::string Lines(const std::vector<std::string>& addresses)
{
    std::string lines;
    for (const std::string& address : addresses) {
        if (!lines.empty()) lines += '\n';
        lines += address;
    }
    return lines;
}

// A background host look-up: the message goes to the object, with the host
// text as the script gave it and the addresses found.
struct HostLookup {
    QVObjectHandle object;
    QVStringRef host = nullptr;
    QVNameRef message = nullptr;
};

void HostLookedUp(void* context, bool, const std::vector<std::string>& addresses)
{
    auto* lookup = static_cast<HostLookup*>(context);
    QVObject* object = lookup->object.GetObject();
    QVScreen* screen = QVScreenGet();
    QVAutoString text;
    std::string lines = Lines(addresses);
    if (object != nullptr && screen != nullptr
        && QVStringCreateWithNativeChars(lines.data(), uint32_t(lines.size()), text.Out()))
        screen->DelayMessage(object, lookup->message, lookup->host, text);
    QVValueRelease(lookup->host);
    QVValueRelease(lookup->message);
    delete lookup;
}

bool LookUp(QVStringRef host, QVObject* object, QVNameRef message, QVStringRef& r_addresses)
{
    r_addresses = nullptr;
    if (!QVWindowsSocketsInitialize()) return false;
    std::string text;
    QVUtilNativeText(host, text);
    text = text.substr(0, text.find(':'));
    // Without a screen nothing would run the completion or take the
    // message: the look-up is not started.
    if (message != nullptr && QVScreenGet() == nullptr) {
        return QVStringCreateWithCString("", &r_addresses);
    }
    if (message != nullptr) {
        auto* lookup = new HostLookup;
        lookup->object.SetObject(object);
        lookup->host = static_cast<QVStringRef>(QVValueRetain(host));
        lookup->message = Retained(message);
        if (!QVResolveHostInBackground(text, HostLookedUp, lookup)) {
            QVValueRelease(lookup->host);
            QVValueRelease(lookup->message);
            delete lookup;
            return false;
        }
        return true;
    }
    std::vector<std::string> addresses;
    if (!QVResolveHostAddresses(text, addresses)) return false;
    std::string lines = Lines(addresses);
    return QVStringCreateWithNativeChars(lines.data(), uint32_t(lines.size()), &r_addresses);
}

bool AddressToName(QVStringRef address, QVStringRef& r_name)
{
    r_name = nullptr;
    if (!QVWindowsSocketsInitialize()) return false;
    std::string text;
    QVUtilNativeText(address, text);
    std::string name;
    if (!QVHostAddressToName(text, name)) return false;
    return QVStringCreateWithNativeChars(name.data(), uint32_t(name.size()), &r_name);
}

bool Interfaces(QVStringRef& r_addresses)
{
    r_addresses = nullptr;
    std::vector<std::string> addresses;
    if (!QVHostListAddresses(addresses)) return false;
    std::string lines = Lines(addresses);
    return QVStringCreateWithNativeChars(lines.data(), uint32_t(lines.size()), &r_addresses);
}

bool HostName(QVStringRef& r_name)
{
    r_name = nullptr;
    std::string name = QVWindowsSocketsInitialize() ? QVHostGetName() : std::string();
    return QVStringCreateWithNativeChars(name.data(), uint32_t(name.size()), &r_name);
}

bool ResolveToAddress(QVStringRef host, QVStringRef& r_address)
{
    r_address = nullptr;
    if (!QVWindowsSocketsInitialize()) return false;
    std::string text;
    QVUtilNativeText(host, text);
    std::string address;
    if (!QVHostResolveToAddress(text, address)) return false;
    return QVStringCreateWithNativeChars(address.data(), uint32_t(address.size()), &r_address);
}

bool PrimaryAddress(QVStringRef& r_address)
{
    r_address = nullptr;
    std::string address;
    if (!QVWindowsSocketsInitialize() || !QVHostGetPrimaryAddress(address)) return false;
    return QVStringCreateWithNativeChars(address.data(), uint32_t(address.size()), &r_address);
}

// One select over the open sockets; true when at least one was ready or
// something was delivered since the last pass.
bool SelectOnce(double seconds)
{
    // Reads posted with a message are tried first, and so are secure
    // sockets whose session holds decrypted bytes that a read wants: no
    // select reports those. Each turn takes at least a byte of them.
    bool handled = false;
    for (uint32_t index = 0; index < QVOpenSockets.count; index++) {
        QVSocket* socket = QVOpenSockets.sockets[index];
        bool decrypted = socket->secure && socket->native != 0 && !socket->closing
            && WantsBytes(*socket) && QVSocketTlsHasPending(*socket);
        if (!socket->readPosted && !decrypted) continue;
        HandleReadable(*socket);
        socket->readPosted = false;
        handled = handled || decrypted;
        index = UINT32_MAX; // restart from the first socket
    }
    fd_set readable;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    bool activity = false;
    for (uint32_t index = 0; index < QVOpenSockets.count; index++) {
        QVSocket* socket = QVOpenSockets.sockets[index];
        if (socket->activity) activity = true;
        socket->activity = false;
        if (socket->native == 0 || socket->resolveState == kQVSocketResolveRunning
            || socket->resolveState == kQVSocketResolveFailed || socket->shared)
            continue;
        if ((socket->connected && !socket->closing && (socket->datagram || WantsBytes(*socket)))
            || socket->listening)
            FD_SET(Native(*socket), &readable);
        if (!socket->connected || socket->writes != nullptr) FD_SET(Native(*socket), &writable);
        FD_SET(Native(*socket), &failed);
    }
    if (handled) activity = true;
    if (activity) seconds = 0;
    timeval timeout;
    timeout.tv_sec = long(seconds);
    timeout.tv_usec = long((seconds - double(timeout.tv_sec)) * 1e6);
    if (readable.fd_count + writable.fd_count + failed.fd_count == 0) {
        if (seconds > 0) QVNotifyWaitForWake(seconds);
        return activity;
    }
    int ready = select(0, &readable, &writable, &failed, &timeout);
    if (ready <= 0) return activity;
    // A handler may add or remove sockets: each native socket is handled
    // once, looked up again for every step.
    for (uint32_t index = 0; index < QVOpenSockets.count; index++) {
        QVSocket* socket = QVOpenSockets.sockets[index];
        SOCKET native = Native(*socket);
        if (socket->native == 0 || socket->shared) continue;
        if (FD_ISSET(native, &failed)) {
            if (socket->busy) continue;
            SetErrorText(*socket, socket->connected ? "select error" : "can't connect to host");
            HandleClose(*socket);
            continue;
        }
        if (FD_ISSET(native, &readable)) HandleReadable(*socket);
        if (socket->native == Native(*socket) && socket->native != 0 && FD_ISSET(native, &writable))
            HandleWritable(*socket);
    }
    return true;
}

bool SocketWait(double seconds)
{
    double end = Now() + seconds;
    for (;;) {
        double left = end - Now();
        double slice = std::clamp(left, 0.0, kSelectSlice);
        if (SelectOnce(slice)) return true;
        if (left <= kSelectSlice || QVNotifyHasPending()) return false;
    }
}

} // namespace

void QVWindowsSocketsInstall()
{
    QVSocketCloseConnection = CloseConnectionHook;
    QVSocketServices services = {};
    services.open = Open;
    services.accept = Accept;
    services.read = Read;
    services.write = Write;
    services.close = Close;
    services.secure = Secure;
    services.address = Address;
    services.look_up = LookUp;
    services.address_to_name = AddressToName;
    services.interfaces = Interfaces;
    services.wait = SocketWait;
    services.host_name = HostName;
    services.resolve_to_address = ResolveToAddress;
    services.primary_address = PrimaryAddress;
    QVSocketServicesInstall(services);
}

namespace {

// Whether the socket has bytes (or an error) to read now.
bool IsReadable(QVSocket& socket)
{
    fd_set readable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    FD_SET(Native(socket), &readable);
    FD_SET(Native(socket), &failed);
    timeval zero = {};
    return select(0, &readable, nullptr, &failed, &zero) > 0;
}

} // namespace

void QVWindowsSocketsSetWindow(void* window)
{
    s_socketWindow = static_cast<HWND>(window);
    for (uint32_t index = 0; index < QVOpenSockets.count; index++)
        SelectEvents(*QVOpenSockets.sockets[index]);
}

bool QVWindowsSocketsHandleNotification(uintptr_t native, uint32_t event, uint32_t error)
{
    QVSocket* found = nullptr;
    for (uint32_t index = 0; index < QVOpenSockets.count && found == nullptr; index++) {
        QVSocket* socket = QVOpenSockets.sockets[index];
        // A closed socket's pending reads finish as the scan passes it.
        if (socket->native == 0) {
            HandleReadable(*socket);
            continue;
        }
        if (uintptr_t(socket->native) == native && !socket->shared) found = socket;
    }
    if (found == nullptr) return true;
    QVSocket& socket = *found;
    if (error != 0) {
        SetErrorCode(socket, "Error %d on socket", int(error));
        HandleClose(socket);
        return true;
    }
    switch (event) {
    case FD_READ:
    case FD_OOB:
        if (IsReadable(socket) || QVSocketTlsHasPending(socket)) HandleReadable(socket);
        break;
    case FD_WRITE:
        HandleWritable(socket);
        UpdateEvents(socket);
        break;
    case FD_ACCEPT:
        AcceptConnection(socket);
        break;
    case FD_CONNECT:
        HandleWritable(socket);
        HandleReadable(socket);
        UpdateEvents(socket);
        break;
    case FD_CLOSE:
        HandleReadable(socket);
        if (socket.native != 0 && !socket.secure) HandleClose(socket);
        break;
    default:
        break;
    }
    return true;
}
