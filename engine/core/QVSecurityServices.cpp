// The encryption services' table, filled by the platform.

#include "QVSecurityServices.h"

namespace {

QVSecurityServices s_securityServices {};

} // namespace

void QVSecurityServicesInstall(const QVSecurityServices& services)
{
    s_securityServices = services;
}

const QVSecurityServices& QVSecurityServicesGet()
{
    return s_securityServices;
}
