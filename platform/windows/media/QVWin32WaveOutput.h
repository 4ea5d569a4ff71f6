// The wave output over the system's waveOut devices: one device a format,
// one prepared header, polled for its done flag.
#pragma once

#include "QVPlatformWaveOutput.h"

QVWaveOutputDevice* QVWin32WaveOutputOpen(const QVWaveFormat& format);
