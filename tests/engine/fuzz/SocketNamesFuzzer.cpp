// Arbitrary text as socket names, host:port texts, network interfaces, and
// (split at the first zero byte) as a certificate name and a host to match.

#include "QVNetworkSettings.h"
#include "QVWindowsHostNames.h"
#include "QVWindowsSocketTls.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string name = text.substr(0, strlen(text.c_str()));
    QVHostPort parsed;
    const char* words = nullptr;
    if (QVParseHostPort(QVSocketNameEndpoint(name), parsed, words)) {
        if (!parsed.hasPort && parsed.port != 0) __builtin_trap();
        if (parsed.hasHost == parsed.host.empty()) __builtin_trap();
    } else if (words == nullptr) {
        __builtin_trap();
    }
    QVNetworkIsDottedAddress(name.c_str());
    size_t split = name.size() < text.size() ? name.size() + 1 : text.size();
    std::string host = text.substr(split);
    host.resize(strlen(host.c_str()));
    bool matched = QVSslMatchHostName(name.c_str(), host.c_str());
    // A name without a wildcard matches only the same text, caselessly.
    if (name.find('*') == std::string::npos && matched && name.size() != host.size())
        __builtin_trap();
    return 0;
}
