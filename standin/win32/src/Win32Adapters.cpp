// The adapters query of the Windows stand-in: the host's network interfaces
// (getifaddrs) as adapter records with their IPv4 addresses, or the list a
// test sets.

#include "QVWin32Testing.h"
#include "iphlpapi.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The address list holds at least one entry, because AddAddress creates an adapter together with
// its first address. GetAdaptersInfo subtracts one from the list's size and relies on this.
struct Adapter {
    std::string name;
    std::vector<std::string> addresses;
};

std::mutex s_lock;
// Kept apart from the text so that an empty list set by a test, meaning no adapters, differs from
// no list set, meaning the host's own.
bool s_overridden = false;
std::string s_lines;

void AddAddress(std::vector<Adapter>& x_adapters, const std::string& name, const std::string& address)
{
    for (Adapter& adapter : x_adapters) {
        if (adapter.name != name) continue;
        adapter.addresses.push_back(address);
        return;
    }
    x_adapters.push_back({ name, { address } });
}

std::vector<Adapter> HostAdapters()
{
    std::vector<Adapter> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return adapters;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs lists an interface once per address and may leave the address null, so an
        // interface without an IPv4 address yields no adapter.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) continue;
        AddAddress(adapters, entry->ifa_name, text);
    }
    freeifaddrs(list);
    return adapters;
}

std::vector<Adapter> Adapters()
{
    std::lock_guard<std::mutex> hold(s_lock);
    if (!s_overridden) return HostAdapters();
    std::vector<Adapter> adapters;
    std::istringstream lines(s_lines);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name;
        std::string address;
        // A line is a name and an address split by white space. Lines with fewer than two words
        // are skipped, and further words are ignored.
        if (words >> name >> address) AddAddress(adapters, name, address);
    }
    return adapters;
}

void CopyText(char* field, size_t size, const std::string& text)
{
    // Cuts text that is too long for the field and still ends it with a null.
    std::snprintf(field, size, "%s", text.c_str());
}

} // namespace

extern "C" {

void QVWin32SetAdapters(const char* lines)
{
    std::lock_guard<std::mutex> hold(s_lock);
    s_overridden = lines != nullptr;
    s_lines = lines != nullptr ? lines : "";
}

// Meant to be called twice, first for the size and then with a buffer. The adapters are gathered
// afresh each time, so a list that grew in between gives ERROR_BUFFER_OVERFLOW again with the new
// size.
DWORD WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO r_adapters, PULONG x_size)
{
    if (x_size == nullptr) return ERROR_INVALID_PARAMETER;
    std::vector<Adapter> adapters = Adapters();
    if (adapters.empty()) return ERROR_NO_DATA;
    // The records first, then every address after an adapter's first.
    size_t further = 0;
    for (const Adapter& adapter : adapters) further += adapter.addresses.size() - 1;
    // Two adapters with one and three addresses need two records and two further address entries.
    size_t needed = adapters.size() * sizeof(IP_ADAPTER_INFO) + further * sizeof(IP_ADDR_STRING);
    if (r_adapters == nullptr || *x_size < needed) {
        *x_size = ULONG(needed);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(r_adapters, 0, needed);
    auto* extra = reinterpret_cast<IP_ADDR_STRING*>(r_adapters + adapters.size());
    for (size_t index = 0; index < adapters.size(); index++) {
        const Adapter& adapter = adapters[index];
        IP_ADAPTER_INFO& record = r_adapters[index];
        // The links point into the caller's own buffer, so the block cannot be moved afterwards.
        record.Next = index + 1 < adapters.size() ? &r_adapters[index + 1] : nullptr;
        record.ComboIndex = DWORD(index + 1);
        record.Index = DWORD(index + 1);
        record.Type = MIB_IF_TYPE_ETHERNET;
        CopyText(record.AdapterName, sizeof record.AdapterName, adapter.name);
        CopyText(record.Description, sizeof record.Description, adapter.name);
        IP_ADDR_STRING* entry = &record.IpAddressList;
        for (size_t at = 0; at < adapter.addresses.size(); at++) {
            // The first address sits inside the record itself; later ones take the next free entry
            // after the records.
            if (at != 0) {
                entry->Next = extra++;
                entry = entry->Next;
            }
            CopyText(entry->IpAddress.String, sizeof entry->IpAddress.String, adapter.addresses[at]);
            CopyText(entry->IpMask.String, sizeof entry->IpMask.String, "255.255.255.0");
        }
        record.CurrentIpAddress = &record.IpAddressList;
    }
    return ERROR_SUCCESS;
}

} // extern "C"
