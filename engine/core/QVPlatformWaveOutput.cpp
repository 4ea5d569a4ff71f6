/*
 * Hands each open request to the installed factory, or answers null while none is set.
 */
#include "QVPlatformWaveOutput.h"

namespace {

QVWaveOutputFactory s_factory = nullptr;

} // namespace

void QVWaveOutputSetFactory(QVWaveOutputFactory factory)
{
    s_factory = factory;
}

QVWaveOutputDevice* QVWaveOutputOpen(const QVWaveFormat& format)
{
    return s_factory != nullptr ? s_factory(format) : nullptr;
}
