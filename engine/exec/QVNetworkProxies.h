// The proxy settings and the other network properties the library holds
// ("ftpProxy", "httpProxy", "httpHeaders", "urlResponse",
// "networkInterfaces"), and the proxy auto-configuration behind
// httpProxyForUrl.
#pragma once

#include "QVOperandsFunction.h"

#include "QVBase.h"

#include <stdint.h>

#include <string>

class QVExecContext;

// The FTP proxy as a script sets it: the host is the text before the first
// ":" (all of it without one, and then the port becomes 80); the text after
// it must be a whole decimal integer (the empty text counting as 0) from 0
// to 65535 to replace the port, which otherwise stays as it was.
void QVNetworkParseFtpProxy(const std::string& text, std::string& x_host, uint16_t& x_port);

// The engine's HTTP proxy, which the platform sets from the system's
// Internet settings at start-up and scripts set later; null clears it.
void QVNetworkSetHttpProxy(QVStringRef proxy);
// The HTTP proxy, lent (null when none was set).
QVStringRef QVNetworkGetHttpProxy();

// The proxy the current auto-configuration gives the URL and host; the
// empty text when there is none.
void QVNetworkEvalHttpProxyForUrl(
    QVExecContext& context, QVStringRef url, QVStringRef host, QVStringRef& r_proxy);
// The same after replacing the auto-configuration with the script's (an
// empty script leaves none).
void QVNetworkEvalHttpProxyForUrlWithPac(QVExecContext& context, QVStringRef url,
    QVStringRef host, QVStringRef script, QVStringRef& r_proxy);

// Gives the rows of these properties their accessors.
void QVNetworkPropertiesBind();

// "httpProxyForUrl" "(" url "," host [ "," script ")" ] (9).
class QVHttpProxyForUrlFunction final : public QVOperandsFunction {
public:
    QVHttpProxyForUrlFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};
