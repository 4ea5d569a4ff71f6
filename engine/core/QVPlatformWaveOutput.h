// The platform's wave output as the audio clips drive it: a device opened
// for one PCM format plays one buffer at a time, once or looping, at a
// volume, and says when it has played it. The platform's install sets the
// factory; without one (or without a sound device) no device opens, and
// clips end after their duration in silence.
#pragma once

#include <stdint.h>

struct QVWaveFormat {
    uint16_t channels;
    uint32_t rate;
    // Bytes a sample: 1 (unsigned), 2, 3 or 4 (little-endian signed).
    uint16_t width;
};

// The full volume of a channel.
constexpr uint16_t kQVWaveVolumeFull = 0xFFFF;

class QVWaveOutputDevice {
public:
    QVWaveOutputDevice() = default;
    QVWaveOutputDevice(const QVWaveOutputDevice&) = delete;
    QVWaveOutputDevice& operator=(const QVWaveOutputDevice&) = delete;
    // Stops playing and closes the device.
    virtual ~QVWaveOutputDevice() = default;

    virtual bool SetVolume(uint16_t left, uint16_t right) = 0;
    virtual bool GetVolume(uint16_t& r_left, uint16_t& r_right) = 0;
    // Starts playing the bytes (kept by the caller until played or reset),
    // 'loops' times over.
    virtual bool Write(const uint8_t* bytes, uint32_t size, uint32_t loops) = 0;
    // True once what was written has played (or was reset).
    virtual bool IsDone() = 0;
    // Stops playing and lets go of the bytes.
    virtual void Reset() = 0;
};

typedef QVWaveOutputDevice* (*QVWaveOutputFactory)(const QVWaveFormat& format);
void QVWaveOutputSetFactory(QVWaveOutputFactory factory);
// A new device for the format; null when none opens.
QVWaveOutputDevice* QVWaveOutputOpen(const QVWaveFormat& format);
