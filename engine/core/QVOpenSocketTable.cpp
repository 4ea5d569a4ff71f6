// The open-socket table: lookups by name, closing the sockets of a
// destroyed object, and the periodic sweep that drops dead sockets and
// reports time-outs to their owners.

#include "QVObject.h"
#include "QVOpenItemTables.h"
#include "QVSocket.h"

#include "QVGlobals.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVSystemServices.h"
#include "QVValue.h"

#include <algorithm>
#include <string.h>

// Owns the open sockets in one array and ties their lifetime to it: removing an entry destroys the
// socket with its queued requests. A sweep drops sockets with nothing left to deliver, renews
// passed deadlines and queues a message to the owner for each socket that timed out. Lookups by
// name and closing by owner both sweep first, so either can remove entries and shift indexes. Each
// add and remove also updates the global socket count and the object deletion watch, which stays
// on while the table holds a socket.
QVOpenSocketTable QVOpenSockets = {};
double QVSocketTimeoutInterval = 10;
void (*QVSocketQueueMessage)(QVObject* object, QVNameRef message, QVNameRef parameter) = nullptr;
void (*QVSocketCloseConnection)(QVSocket& socket) = nullptr;
bool QVSocketAllowDatagramBroadcasts = false;
char* QVSocketNetworkInterface = nullptr;
char* QVSocketCertificateAuthorities = nullptr;

namespace {

// The longest wait the sweep answers.
constexpr double kLongestWait = 60;

// Without system services the time is 0, so a deadline set 10 seconds ahead is not passed.
double Now()
{
    QVSystemInterface* services = QVServicesGet();
    return services != nullptr ? services->GetCurrentTime() : 0;
}

template<typename Request> void DeleteRequests(Request* request)
{
    while (request != nullptr) {
        Request* next = request->next;
        delete request;
        request = next;
    }
}

} // namespace

// A datagram socket starts out connected because it has no connect to wait for, which also exempts
// it from the connect deadline in the sweep. The name is retained here and released by the
// destructor; the owner may be destroyed first, so users of the object field test for null.
QVSocket::QVSocket(QVNameRef socket_name, QVObject* owner, QVSocketTransport transport,
    uint32_t native_socket, QVSocketRole role)
    : name(socket_name != nullptr ? static_cast<QVNameRef>(QVValueRetain(socket_name)) : nullptr)
    , datagram(transport == QVSocketTransport::Datagram)
    , listening(role == QVSocketRole::Listener)
    , connected(transport == QVSocketTransport::Datagram)
    , object(owner)
    , deadline(Now() + QVSocketTimeoutInterval)
    , native(native_socket)
{
}

QVSocketReadRequest::~QVSocketReadRequest()
{
    QVMemoryDeallocate(sentinel);
    if (message != nullptr) QVValueRelease(message);
}

QVSocketWriteRequest::~QVSocketWriteRequest()
{
    QVMemoryDeallocate(data);
    if (message != nullptr) QVValueRelease(message);
}

QVSocket::~QVSocket()
{
    DeleteRequests(reads);
    DeleteRequests(writes);
    reads = nullptr;
    writes = nullptr;
    // The request lists are already emptied when the hook runs, so it cannot meet freed requests;
    // the name and buffer are still valid for it.
    if (QVSocketCloseConnection != nullptr) QVSocketCloseConnection(*this);
    QVMemoryDeallocate(buffer);
    QVMemoryDeallocate(errorText);
    if (message != nullptr) QVValueRelease(message);
    if (verifyName != nullptr) QVValueRelease(verifyName);
    if (name != nullptr) QVValueRelease(name);
}

// Only marks the socket. It stays in the table, and the sweep neither drops it nor reports its
// time-outs.
void QVSocket::Close()
{
    closing = true;
}

bool QVOpenSocketAdd(QVSocket* socket)
{
    QVOpenSocketTable& table = QVOpenSockets;
    if (table.count == UINT16_MAX) return false;
    void* grown = nullptr;
    // The array grows by one slot per socket. On failure the table is unchanged and the caller
    // still owns the socket.
    if (!QVMemoryReallocate(table.sockets, sizeof(QVSocket*) * (table.count + 1u), &grown))
        return false;
    table.sockets = static_cast<QVSocket**>(grown);
    table.sockets[table.count++] = socket;
    g_openSocketCount = table.count;
    QVObjectSetDeletionWatch(kQVObjectDeletionWatchSockets, true);
    return true;
}

void QVOpenSocketRemoveAt(uint32_t index)
{
    QVOpenSocketTable& table = QVOpenSockets;
    if (index >= table.count) return;
    // The destructor runs while the table still counts this socket; the slot closes up afterwards.
    delete table.sockets[index];
    memmove(table.sockets + index, table.sockets + index + 1,
        sizeof(QVSocket*) * (table.count - index - 1u));
    table.count--;
    g_openSocketCount = table.count;
    QVObjectSetDeletionWatch(kQVObjectDeletionWatchSockets, table.count != 0);
}

void QVOpenSocketRemoveAll()
{
    while (QVOpenSockets.count != 0)
        QVOpenSocketRemoveAt(QVOpenSockets.count - 1u);
    QVMemoryDeallocate(QVOpenSockets.sockets);
    // A null array with a count of 0 lets a later add start over.
    QVOpenSockets.sockets = nullptr;
}

// At time 100 the answer starts at 160, and a waiting read due at 107 lowers it to 107. A busy or
// closing socket's overdue request can bring it below the current time.
double QVOpenSocketCheckTimeouts(double now)
{
    double next = now + kLongestWait;
    for (uint32_t index = 0; index < QVOpenSockets.count;) {
        QVSocket* socket = QVOpenSockets.sockets[index];
        // A socket without a native handle stays while it has buffered bytes to hand out or its
        // resolve is still running.
        if (!socket->closing && !socket->busy && socket->native == 0 && socket->buffered == 0
            && socket->resolveState != kQVSocketResolveRunning) {
            QVOpenSocketRemoveAt(index); // the next socket takes this index
            continue;
        }
        // A busy socket's waiting read or write reports its own time-out.
        if (!socket->closing && !socket->listening && !socket->busy) {
            // The socket's own deadline guards its connect.
            bool timed_out = (!socket->datagram && !socket->connected && now > socket->deadline)
                || (socket->reads != nullptr && now > socket->reads->deadline)
                || (socket->writes != nullptr && now > socket->writes->deadline);
            if (timed_out) {
                // Renewing makes a stalled socket report once per interval, not on every sweep:
                // noticed at 100 with an interval of 10, it is next reported after 110. This
                // happens even when there is no owner to tell.
                double renewed = now + QVSocketTimeoutInterval;
                if (!socket->datagram) socket->deadline = renewed;
                if (socket->reads != nullptr) socket->reads->deadline = renewed;
                if (socket->writes != nullptr) socket->writes->deadline = renewed;
                QVObject* owner = socket->object.GetObject();
                if (owner != nullptr && QVSocketQueueMessage != nullptr)
                    QVSocketQueueMessage(owner, QVNAME("socketTimeout"), socket->name);
            }
        }
        if (socket->reads != nullptr) next = std::min(next, socket->reads->deadline);
        if (socket->writes != nullptr) next = std::min(next, socket->writes->deadline);
        index++;
    }
    return next;
}

bool QVOpenSocketFind(QVNameRef name, uint32_t& r_index)
{
    // The sweep comes before the search because it may remove sockets, which would make an index
    // found earlier wrong.
    QVOpenSocketCheckTimeouts(Now());
    for (r_index = 0; r_index < QVOpenSockets.count; r_index++)
        if (QVNameIsEqualToCaseless(QVOpenSockets.sockets[r_index]->name, name)) return true;
    return false;
}

void QVOpenSocketCloseForObject(QVObject* object)
{
    // Every object's destruction comes here: without sockets there is
    // nothing to sweep and no clock to read.
    if (QVOpenSockets.count == 0) return;
    QVOpenSocketCheckTimeouts(Now());
    for (uint32_t index = 0; index < QVOpenSockets.count; index++) {
        QVSocket* socket = QVOpenSockets.sockets[index];
        QVObject* owner = socket->object.GetObject();
        // Closing leaves the count alone, so a plain forward loop reaches each socket.
        if (owner == nullptr || owner == object) socket->Close();
    }
}
