/* Winsock as far as the system services start it and ask for the host name.
 * The host's sockets need no start-up: WSAStartup only checks the version
 * asked for (1.1 or later) and fills the description. gethostname is the
 * host's own. */
#pragma once

#include "windows.h"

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

#ifdef __cplusplus
}
#endif
