// Host names and addresses: host:port texts, the service-name ports,
// resolving a host to an IPv4 socket address, at once or on a worker thread,
// an address's host name, and the addresses of the machine's adapters.
#pragma once

#include "QVBase.h"

#include <stdint.h>

#include <string>
#include <vector>

struct sockaddr_in;

// The host and port of a host:port text (cut at the first "|" first when
// the text is a socket name). Without ":" the whole text is the host. An
// empty host is none; a port may be a number up to 65535 or a service name.
// False with the reason ("not a valid port", ...) in r_words.
struct QVHostPort {
    std::string host;
    bool hasHost = false;
    bool hasPort = false;
    uint16_t port = 0;
};
bool QVParseHostPort(const std::string& text, QVHostPort& r_parsed, const char*& r_words);
// The part of a socket name before its first "|".
std::string QVSocketNameEndpoint(const std::string& name);

// The IPv4 addresses of a host in resolver order, dotted; false when it
// does not resolve.
bool QVResolveHostAddresses(const std::string& host, std::vector<std::string>& r_addresses);
// A host and port as a socket address (the first address found).
bool QVResolveHostAndPortSync(const std::string& host, uint16_t port, sockaddr_in& r_address);

// Looks the host up on a worker thread; the completion runs on the main
// thread through the notification queue with the addresses found (none
// when the host does not resolve). False when the thread cannot start.
typedef void (*QVHostLookupDone)(void* context, bool ok, const std::vector<std::string>& addresses);
bool QVResolveHostInBackground(const std::string& host, QVHostLookupDone done, void* context);

// The name of a host (a name or a dotted address, cut at its first ":" and
// "|"): its first address looked up again by address. False when the host
// does not resolve or the reverse look-up fails.
bool QVHostAddressToName(const std::string& host, std::string& r_name);

// Every IPv4 address of every adapter, in the order the system lists them;
// false (and none) when the adapters cannot be listed.
bool QVHostListAddresses(std::vector<std::string>& r_addresses);

// The machine's host name (at most 64 bytes); empty when it cannot be read.
std::string QVHostGetName();
// The first address of a host[:port] text (cut at its first "|"), dotted.
bool QVHostResolveToAddress(const std::string& host, std::string& r_address);
// The first address of the first adapter that is up and no loopback.
bool QVHostGetPrimaryAddress(std::string& r_address);
