// The socket layer's table, filled by the platform.

#include "QVSocketServices.h"

namespace {

QVSocketServices s_socketServices {};

} // namespace

void QVSocketServicesInstall(const QVSocketServices& services)
{
    s_socketServices = services;
}

const QVSocketServices& QVSocketServicesGet()
{
    return s_socketServices;
}
