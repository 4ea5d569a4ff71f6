// The accessors of the global properties that set up the sockets: their
// time-out, datagram broadcasts, the interface they bind to and the
// certificate authorities TLS trusts.
#pragma once

#include "QVPropertyTypes.h"

#include <stdint.h>

// The time-out reads and sets milliseconds (at least one).
void QVNetworkGetSocketTimeoutInterval(QVExecContext&, const QVPropertyTarget&, double& r_value);
void QVNetworkSetSocketTimeoutInterval(QVExecContext&, const QVPropertyTarget&, double value);
void QVNetworkGetAllowDatagramBroadcasts(QVExecContext&, const QVPropertyTarget&, bool& r_value);
void QVNetworkSetAllowDatagramBroadcasts(QVExecContext&, const QVPropertyTarget&, bool value);
// Empty, or a dotted IPv4 address; anything else is a bad network interface.
void QVNetworkGetDefaultNetworkInterface(
    QVExecContext&, const QVPropertyTarget&, QVStringRef& r_value);
void QVNetworkSetDefaultNetworkInterface(
    QVExecContext&, const QVPropertyTarget&, QVStringRef value);
void QVNetworkGetSslCertificates(QVExecContext&, const QVPropertyTarget&, QVStringRef& r_value);
void QVNetworkSetSslCertificates(QVExecContext&, const QVPropertyTarget&, QVStringRef value);

// Whether the text is four dot-separated decimal numbers of 0 to 255.
bool QVNetworkIsDottedAddress(const char* text);
