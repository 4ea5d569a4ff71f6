// Winsock's own calls over the host's sockets: the socket set and select,
// closesocket, ioctlsocket and the thread's WSA error code.

#include "winsock2.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <time.h>

// The host's calls under their own names.
#undef socket
#undef accept

namespace {

thread_local int t_lastError = 0;

// The lowest socket number handed out: 0 stands for "no socket" in callers,
// and the standard streams keep theirs.
constexpr int kFirstSocketNumber = 3;

int WsaErrorFromErrno(int error)
{
    switch (error) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN:
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case EPIPE:
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

SOCKET Numbered(int descriptor)
{
    if (descriptor < 0) {
        t_lastError = WsaErrorFromErrno(errno);
        return INVALID_SOCKET;
    }
    if (descriptor < kFirstSocketNumber) {
        int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, kFirstSocketNumber);
        int saved = errno;
        close(descriptor);
        if (moved < 0) {
            t_lastError = WsaErrorFromErrno(saved);
            return INVALID_SOCKET;
        }
        descriptor = moved;
    }
    return static_cast<SOCKET>(descriptor);
}

// Whether a socket has a pending error (a connect that failed).
bool HasPendingError(int descriptor)
{
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0;
}

} // namespace

extern "C" {

void QVWin32FdSetAdd(SOCKET socket, fd_set* set)
{
    for (u_int index = 0; index < set->fd_count; index++)
        if (set->fd_array[index] == socket) return;
    if (set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = socket;
}

void QVWin32FdSetRemove(SOCKET socket, fd_set* set)
{
    for (u_int index = 0; index < set->fd_count; index++) {
        if (set->fd_array[index] != socket) continue;
        set->fd_array[index] = set->fd_array[--set->fd_count];
        return;
    }
}

int WINAPI __WSAFDIsSet(SOCKET socket, fd_set* set)
{
    for (u_int index = 0; index < set->fd_count; index++)
        if (set->fd_array[index] == socket) return 1;
    return 0;
}

int WINAPI QVWin32Select(
    int, fd_set* readable, fd_set* writable, fd_set* failed, const struct timeval* timeout)
{
    struct pollfd polls[3 * FD_SETSIZE];
    nfds_t count = 0;
    fd_set* sets[3] = { readable, writable, failed };
    // The failed set asks for nothing: poll reports errors and hang-ups
    // whatever is asked, and asking for writability there would wake every
    // call at once on any connected socket.
    const short asked[3] = { POLLIN, POLLOUT, 0 };
    for (int kind = 0; kind < 3; kind++) {
        if (sets[kind] == nullptr) continue;
        for (u_int index = 0; index < sets[kind]->fd_count; index++) {
            polls[count].fd = static_cast<int>(sets[kind]->fd_array[index]);
            polls[count].events = asked[kind];
            polls[count].revents = 0;
            count++;
        }
    }
    int milliseconds = -1;
    if (timeout != nullptr)
        milliseconds = static_cast<int>(timeout->tv_sec * 1000 + (timeout->tv_usec + 999) / 1000);
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    // An entry that wakes poll without being ready in select's sense (a
    // hang-up in the failed set with no error pending) is left out of the
    // rest of the wait, which goes on for the time that is left.
    bool kept_entry[3 * FD_SETSIZE] = {};
    // Reading a socket's pending error clears it: it is read once a call,
    // for the first entry of the socket that needs it.
    signed char pending_error[3 * FD_SETSIZE];
    for (nfds_t index = 0; index < count; index++) pending_error[index] = -1;
    int descriptors[3 * FD_SETSIZE];
    for (nfds_t index = 0; index < count; index++) descriptors[index] = polls[index].fd;
    auto has_pending_error = [&](nfds_t entry) {
        for (nfds_t other = 0; other < count; other++)
            if (descriptors[other] == descriptors[entry] && pending_error[other] >= 0)
                return pending_error[other] != 0;
        pending_error[entry] = HasPendingError(descriptors[entry]) ? 1 : 0;
        return pending_error[entry] != 0;
    };
    int total = 0;
    for (;;) {
        int ready = poll(polls, count, milliseconds);
        if (ready < 0) {
            t_lastError = WsaErrorFromErrno(errno);
            return SOCKET_ERROR;
        }
        nfds_t at = 0;
        for (int kind = 0; kind < 3; kind++) {
            if (sets[kind] == nullptr) continue;
            for (u_int index = 0; index < sets[kind]->fd_count; index++, at++) {
                short events = polls[at].revents;
                if (events == 0 || polls[at].fd < 0) continue;
                bool error = (events & (POLLERR | POLLHUP)) != 0;
                bool keep = false;
                if (kind == 0) keep = (events & (POLLIN | POLLHUP | POLLERR)) != 0;
                if (kind == 1) keep = (events & POLLOUT) != 0 && !(error && has_pending_error(at));
                if (kind == 2) keep = error && has_pending_error(at);
                if (keep) {
                    kept_entry[at] = true;
                    total++;
                } else {
                    polls[at].fd = -1;
                }
            }
        }
        if (ready == 0 || total > 0 || milliseconds == 0) break;
        if (milliseconds > 0) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            long long spent = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
            if (spent >= milliseconds) break;
            milliseconds -= static_cast<int>(spent);
            start = now;
        }
    }
    // Each set keeps the sockets that are ready for what it asks.
    nfds_t at = 0;
    for (int kind = 0; kind < 3; kind++) {
        if (sets[kind] == nullptr) continue;
        u_int kept = 0;
        for (u_int index = 0; index < sets[kind]->fd_count; index++, at++)
            if (kept_entry[at]) sets[kind]->fd_array[kept++] = sets[kind]->fd_array[index];
        sets[kind]->fd_count = kept;
    }
    return total;
}

int WINAPI WSAAsyncSelect(SOCKET, HWND, UINT, long)
{
    t_lastError = WSAEINVAL;
    return SOCKET_ERROR;
}

int WINAPI closesocket(SOCKET socket)
{
    if (close(static_cast<int>(socket)) == 0) return 0;
    t_lastError = WsaErrorFromErrno(errno);
    return SOCKET_ERROR;
}

int WINAPI ioctlsocket(SOCKET socket, long command, u_long* x_argument)
{
    int descriptor = static_cast<int>(socket);
    if (command == static_cast<long>(FIONBIO)) {
        int flags = fcntl(descriptor, F_GETFL);
        if (flags >= 0)
            flags = fcntl(descriptor, F_SETFL,
                *x_argument != 0 ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK));
        if (flags >= 0) return 0;
    } else if (command == static_cast<long>(FIONREAD)) {
        int pending = 0;
        if (ioctl(descriptor, FIONREAD, &pending) == 0) {
            *x_argument = static_cast<u_long>(pending);
            return 0;
        }
    } else {
        errno = EINVAL;
    }
    t_lastError = WsaErrorFromErrno(errno);
    return SOCKET_ERROR;
}

int WINAPI WSAGetLastError(void)
{
    // A host call that failed since the last Winsock call left its reason
    // in errno.
    if (errno != 0) {
        t_lastError = WsaErrorFromErrno(errno);
        errno = 0;
    }
    return t_lastError;
}

void WINAPI WSASetLastError(int code)
{
    t_lastError = code;
    errno = 0;
}

SOCKET WINAPI QVWin32Socket(int family, int type, int protocol)
{
    return Numbered(::socket(family, type | SOCK_CLOEXEC, protocol));
}

SOCKET WINAPI QVWin32Accept(SOCKET socket, struct sockaddr* r_address, socklen_t* x_length)
{
    return Numbered(::accept4(static_cast<int>(socket), r_address, x_length, SOCK_CLOEXEC));
}

} // extern "C"
