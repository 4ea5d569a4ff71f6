/* The network parameters query: the host name, the domain and the DNS
 * servers. The stand-in reads the "nameserver" lines of the resolver's
 * configuration file (/etc/resolv.conf, or the file a test names with
 * QVWin32SetResolverFile); addresses too long for the record's 16-byte text
 * (IPv6) are left out. With no server listed, or no file, it answers
 * ERROR_NO_DATA. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MAX_HOSTNAME_LEN 128
#define MAX_DOMAIN_NAME_LEN 128
#define MAX_SCOPE_ID_LEN 256
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_NO_DATA 232

typedef struct {
    char String[4 * 4];
} IP_ADDRESS_STRING, IP_MASK_STRING;
typedef struct _IP_ADDR_STRING {
    struct _IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
} IP_ADDR_STRING, *PIP_ADDR_STRING;
typedef struct {
    char HostName[MAX_HOSTNAME_LEN + 4];
    char DomainName[MAX_DOMAIN_NAME_LEN + 4];
    PIP_ADDR_STRING CurrentDnsServer;
    IP_ADDR_STRING DnsServerList;
    UINT NodeType;
    char ScopeId[MAX_SCOPE_ID_LEN + 4];
    UINT EnableRouting;
    UINT EnableProxy;
    UINT EnableDns;
} FIXED_INFO, *PFIXED_INFO;
typedef ULONG* PULONG;

/* With a null record or a size below what the servers need: the size in
 * r_size and ERROR_BUFFER_OVERFLOW. The further servers are chained after
 * the record inside the same buffer. */
DWORD WINAPI GetNetworkParams(PFIXED_INFO r_information, PULONG x_size);

#ifdef __cplusplus
}
#endif
