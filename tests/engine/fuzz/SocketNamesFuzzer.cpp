// Arbitrary text as socket names, host:port texts, network interfaces, FTP
// proxy settings, serial port set-ups, and (split at the first zero byte) as
// a certificate name and a host to match.

#include "QVNetworkProxies.h"
#include "QVNetworkSettings.h"
#include "QVWindowsHostNames.h"
#include "QVWindowsSocketTls.h"

#include <windows.h>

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
    // The proxy's host is the text before the first colon; its port is 80
    // without one, else the old one or what the text after it spells.
    std::string proxy_host = "old";
    uint16_t proxy_port = 1234;
    QVNetworkParseFtpProxy(text, proxy_host, proxy_port);
    size_t colon = text.find(':');
    if (proxy_host != text.substr(0, colon)) __builtin_trap();
    if (colon == std::string::npos && proxy_port != 80) __builtin_trap();
    if (colon != std::string::npos && proxy_port != 1234) {
        std::string port_text = text.substr(colon + 1);
        size_t digits = port_text.empty() || (port_text[0] != '+' && port_text[0] != '-') ? 0 : 1;
        if (port_text.find_first_not_of("0123456789", digits) != std::string::npos) __builtin_trap();
        std::string value = port_text.substr(digits);
        value.erase(0, value.find_first_not_of('0'));
        if (value != (proxy_port == 0 ? "" : std::to_string(proxy_port))) __builtin_trap();
        if (digits == 1 && port_text[0] == '-' && proxy_port != 0) __builtin_trap();
    }
    // A set-up text either builds a port state in range or is refused.
    std::u16string wide(name.begin(), name.end());
    DCB state = {};
    state.BaudRate = 9600;
    state.ByteSize = 8;
    if (BuildCommDCBW(wide.c_str(), &state)
        && (state.ByteSize < 5 || state.ByteSize > 8 || state.Parity > SPACEPARITY
            || state.StopBits > TWOSTOPBITS))
        __builtin_trap();
    size_t split = name.size() < text.size() ? name.size() + 1 : text.size();
    std::string host = text.substr(split);
    host.resize(strlen(host.c_str()));
    bool matched = QVSslMatchHostName(name.c_str(), host.c_str());
    // A name without a wildcard matches only the same text, caselessly.
    if (name.find('*') == std::string::npos && matched && name.size() != host.size())
        __builtin_trap();
    return 0;
}
