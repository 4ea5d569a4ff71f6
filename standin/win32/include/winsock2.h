/* Winsock over the host's BSD sockets.
 *
 * The host's socket functions (socket, bind, listen, accept, connect, send,
 * recv, sendto, recvfrom, setsockopt, getsockopt, getpeername, getsockname,
 * getaddrinfo) and address structures are the platform's own; what Winsock
 * does differently is declared here:
 * - SOCKET is unsigned, INVALID_SOCKET all ones, SOCKET_ERROR -1; closesocket
 *   closes one, ioctlsocket sets FIONBIO and reads FIONREAD.
 * - fd_set is Winsock's: a count and an array of at most FD_SETSIZE (64)
 *   sockets; select ignores its first argument and answers the number of
 *   sockets left in the sets. A connect that failed is reported in the error
 *   set, not the write set, as Winsock does.
 * - WSAGetLastError answers the WSA code of the calling thread's last
 *   failure (EWOULDBLOCK and EINPROGRESS are both WSAEWOULDBLOCK).
 * - A socket number below 3 is moved above the standard streams, so no open
 *   socket is 0; writing to a socket whose peer has gone never raises a
 *   signal (WSAStartup turns the host's broken-pipe signal off).
 * - WSAStartup only checks the version asked for (1.1 or later) and fills the
 *   description. gethostname is the host's own. */
#pragma once

#include "windows.h"

/* The host's select and fd_set first, so that Winsock's names below take
 * their place. */
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | ((WORD)((BYTE)(high))) << 8))
#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
#define WSAVERNOTSUPPORTED 10092
typedef struct WSAData {
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;
/* Answers 0, or WSAVERNOTSUPPORTED for a version below 1.1. */
int WINAPI WSAStartup(WORD version, LPWSADATA r_data);
int WINAPI WSACleanup(void);

typedef unsigned int SOCKET;
#define INVALID_SOCKET ((SOCKET)(~0u))
#define SOCKET_ERROR (-1)
typedef unsigned long u_long;

/* Winsock's error codes. */
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEMSGSIZE 10040
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065

/* Winsock's socket set. */
#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ZERO
#undef FD_ISSET
#define FD_SETSIZE 64
typedef struct QVWin32FdSet {
    u_int fd_count;
    SOCKET fd_array[FD_SETSIZE];
} QVWin32FdSet;
#define fd_set QVWin32FdSet
#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_SET(socket, set) QVWin32FdSetAdd((SOCKET)(socket), (fd_set*)(set))
#define FD_CLR(socket, set) QVWin32FdSetRemove((SOCKET)(socket), (fd_set*)(set))
#define FD_ISSET(socket, set) __WSAFDIsSet((SOCKET)(socket), (fd_set*)(set))
void QVWin32FdSetAdd(SOCKET socket, fd_set* set);
void QVWin32FdSetRemove(SOCKET socket, fd_set* set);
int WINAPI __WSAFDIsSet(SOCKET socket, fd_set* set);
#define select(ignored, readable, writable, failed, timeout) \
    QVWin32Select(ignored, readable, writable, failed, timeout)
int WINAPI QVWin32Select(int ignored, fd_set* readable, fd_set* writable, fd_set* failed,
    const struct timeval* timeout);

/* The readiness events a socket may ask to be told of. */
#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20

/* Asks for the events as messages to a window. The stand-in has no windows
 * yet: every call answers SOCKET_ERROR with WSAEINVAL (no such window), so
 * a program without a socket window waits with select instead. */
int WINAPI WSAAsyncSelect(SOCKET socket, HWND window, UINT message, long events);

int WINAPI closesocket(SOCKET socket);
int WINAPI ioctlsocket(SOCKET socket, long command, u_long* x_argument);
int WINAPI WSAGetLastError(void);
void WINAPI WSASetLastError(int code);
/* The host's socket call, with the number moved above the standard streams;
 * the Winsock names call it. */
SOCKET WINAPI QVWin32Socket(int family, int type, int protocol);
SOCKET WINAPI QVWin32Accept(SOCKET socket, struct sockaddr* r_address, socklen_t* x_length);
#define socket(family, type, protocol) QVWin32Socket(family, type, protocol)
#define accept(socket, r_address, x_length) QVWin32Accept(socket, r_address, x_length)

#ifdef __cplusplus
}
#endif
