// Parsing host:port texts and resolving host names to IPv4 addresses, on
// the calling thread or on a worker thread whose completion the main thread
// runs through the notification queue.

#include "QVWindowsHostNames.h"

#include "QVWindowsServiceNames.h"

#include "QVNotify.h"

#include <iphlpapi.h>
#include <winsock2.h>

#include <stdlib.h>
#include <string.h>

#include <thread>

namespace {

constexpr uint32_t kHighestPort = 65535;
// What the first adapters query offers; a longer list asks for more.
constexpr ULONG kFirstAdapterBufferSize = 648;
// The longest host name a reverse look-up gives.
constexpr size_t kHostNameSize = 64;

// A port text: decimal digits (a sign or fraction makes it no port), or
// a service name.
bool ParsePort(const std::string& text, uint16_t& r_port, const char*& r_words)
{
    r_words = "not a valid port";
    if (text.empty()) return false;
    bool numeric = false;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')
            numeric = true;
    bool digits = text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
        if (text.size() > 5) return false;
        uint32_t value = uint32_t(strtoul(text.c_str(), nullptr, 10));
        if (value > kHighestPort) return false;
        r_port = uint16_t(value);
        return true;
    }
    // Text that reads as a number but is not a whole one (-1, 1.5) is no
    // port; anything else is looked up as a service.
    char* end = nullptr;
    strtod(text.c_str(), &end);
    if (numeric && end != nullptr && *end == 0) return false;
    uint32_t port = 0;
    if (!QVServiceNameFind(text.c_str(), port)) return false;
    r_port = uint16_t(port);
    return true;
}

struct BackgroundLookup {
    std::string host;
    QVHostLookupDone done = nullptr;
    void* context = nullptr;
    bool ok = false;
    std::vector<std::string> addresses;
};

void CompleteLookup(void* context)
{
    auto* lookup = static_cast<BackgroundLookup*>(context);
    lookup->done(lookup->context, lookup->ok, lookup->addresses);
    delete lookup;
}

} // namespace

std::string QVSocketNameEndpoint(const std::string& name)
{
    return name.substr(0, name.find('|'));
}

bool QVParseHostPort(const std::string& text, QVHostPort& r_parsed, const char*& r_words)
{
    r_parsed = QVHostPort();
    size_t colon = text.find(':');
    std::string host = colon == std::string::npos ? text : text.substr(0, colon);
    if (colon != std::string::npos) {
        if (!ParsePort(text.substr(colon + 1), r_parsed.port, r_words)) return false;
        r_parsed.hasPort = true;
    }
    r_parsed.hasHost = !host.empty();
    r_parsed.host = host;
    return true;
}

bool QVResolveHostAddresses(const std::string& host, std::vector<std::string>& r_addresses)
{
    r_addresses.clear();
    if (host.empty()) return false;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    WSASetLastError(status);
    if (status != 0) return false;
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            r_addresses.emplace_back(text);
    }
    freeaddrinfo(found);
    return !r_addresses.empty();
}

bool QVResolveHostAndPortSync(const std::string& host, uint16_t port, sockaddr_in& r_address)
{
    memset(&r_address, 0, sizeof r_address);
    r_address.sin_family = AF_INET;
    r_address.sin_port = htons(port);
    std::vector<std::string> addresses;
    if (!QVResolveHostAddresses(host, addresses)) return false;
    return inet_pton(AF_INET, addresses.front().c_str(), &r_address.sin_addr) == 1;
}

bool QVResolveHostInBackground(const std::string& host, QVHostLookupDone done, void* context)
{
    auto* lookup = new BackgroundLookup;
    lookup->host = host;
    lookup->done = done;
    lookup->context = context;
    try {
        std::thread([lookup] {
            lookup->ok = QVResolveHostAddresses(lookup->host, lookup->addresses);
            if (!QVNotifyPush(reinterpret_cast<void*>(CompleteLookup), lookup, kQVNotifyPlain))
                delete lookup; // the engine is shutting down: nobody waits
        }).detach();
    } catch (...) {
        delete lookup;
        return false;
    }
    return true;
}

bool QVHostAddressToName(const std::string& host, std::string& r_name)
{
    r_name.clear();
    std::string endpoint = QVSocketNameEndpoint(host);
    std::vector<std::string> addresses;
    if (!QVResolveHostAddresses(endpoint.substr(0, endpoint.find(':')), addresses)) return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, addresses.front().c_str(), &address.sin_addr) != 1) return false;
    char name[kHostNameSize] = {};
    int status = getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, name,
        sizeof name, nullptr, 0, 0);
    WSASetLastError(status);
    if (status != 0) return false;
    r_name = name;
    return true;
}

bool QVHostListAddresses(std::vector<std::string>& r_addresses)
{
    r_addresses.clear();
    ULONG size = kFirstAdapterBufferSize;
    std::vector<unsigned char> buffer(size);
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    DWORD status = GetAdaptersInfo(adapters, &size);
    if (status == ERROR_BUFFER_OVERFLOW) {
        buffer.assign(size, 0);
        adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
        status = GetAdaptersInfo(adapters, &size);
    }
    if (status != ERROR_SUCCESS) return false;
    for (const IP_ADAPTER_INFO* adapter = adapters; adapter != nullptr; adapter = adapter->Next)
        for (const IP_ADDR_STRING* entry = &adapter->IpAddressList; entry != nullptr;
             entry = entry->Next)
            r_addresses.emplace_back(entry->IpAddress.String);
    return true;
}

std::string QVHostGetName()
{
    char host[kHostNameSize + 1] = {};
    if (gethostname(host, int(kHostNameSize)) != 0) return std::string();
    return std::string(host, strnlen(host, kHostNameSize));
}

bool QVHostResolveToAddress(const std::string& host, std::string& r_address)
{
    r_address.clear();
    QVHostPort parsed;
    const char* words = nullptr;
    if (!QVParseHostPort(QVSocketNameEndpoint(host), parsed, words) || !parsed.hasHost) return false;
    std::vector<std::string> addresses;
    if (!QVResolveHostAddresses(parsed.host, addresses)) return false;
    r_address = addresses.front();
    return true;
}

bool QVHostGetPrimaryAddress(std::string& r_address)
{
    // The adapters' list leaves out the loopback and the adapters that are
    // down, so its first address is the one.
    r_address.clear();
    std::vector<std::string> addresses;
    if (!QVHostListAddresses(addresses) || addresses.empty()) return false;
    r_address = addresses.front();
    return true;
}
