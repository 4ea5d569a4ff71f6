// The externals seam's one table.

#include "QVExternalServices.h"

namespace {

const QVExternalServices* s_services = nullptr;

} // namespace

void QVExternalServicesSet(const QVExternalServices* services)
{
    s_services = services;
}

const QVExternalServices* QVExternalServicesGet()
{
    return s_services;
}
