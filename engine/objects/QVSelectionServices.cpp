// The editing tools' table of the layers above, empty until they fill it.

#include "QVSelectionServices.h"

namespace {

QVSelectionServices s_services {};

} // namespace

void QVSelectionServicesInstall(const QVSelectionServices& services)
{
    s_services = services;
}

const QVSelectionServices& QVSelectionServicesGet()
{
    return s_services;
}
