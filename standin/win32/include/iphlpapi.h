/* The network parameters query: the host name, the domain and the DNS
 * servers; and the adapters query, one record for each network interface with
 * its IPv4 addresses. The stand-in reads the "nameserver" lines of the resolver's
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

#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_ADDRESS_LENGTH 8
#define MIB_IF_TYPE_OTHER 1
#define MIB_IF_TYPE_ETHERNET 6

typedef struct _IP_ADAPTER_INFO {
    struct _IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    PIP_ADDR_STRING CurrentIpAddress;
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    long long LeaseObtained;
    long long LeaseExpires;
} IP_ADAPTER_INFO, *PIP_ADAPTER_INFO;

/* The adapters in the order the system lists its interfaces, each with its
 * IPv4 addresses chained from IpAddressList; the loopback interface is left
 * out, as the system's own adapter list leaves it out. With a null buffer or
 * one smaller than the list needs: the size in x_size and
 * ERROR_BUFFER_OVERFLOW; no adapter with an IPv4 address: ERROR_NO_DATA. The
 * further records and addresses are laid out inside the same buffer. */
DWORD WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO r_adapters, PULONG x_size);

#ifdef __cplusplus
}
#endif
