/*
 * Plays blocks of PCM sound through the system's default wave device, one block at a time. Opening
 * describes the format and wraps the device handle; each write stops the previous block, prepares
 * the single header and queues it. The samples are lent, so the caller keeps them alive until the
 * block is done or reset.
 */
#include "QVWin32WaveOutput.h"

#include <new>

#include <windows.h>

namespace {

// Most loops a header plays.
constexpr uint32_t kMaximumLoops = 65535;

class Device final : public QVWaveOutputDevice {
public:
    explicit Device(HWAVEOUT device)
        : m_device(device)
    {
    }

    ~Device() override
    {
        // A device with a block still queued refuses to close, so playing is stopped first.
        Reset();
        waveOutClose(m_device);
    }

    bool SetVolume(uint16_t left, uint16_t right) override
    {
        // Left goes in the low word and right in the high one.
        return waveOutSetVolume(m_device, DWORD(left) | DWORD(right) << 16) == MMSYSERR_NOERROR;
    }

    bool GetVolume(uint16_t& r_left, uint16_t& r_right) override
    {
        DWORD volume = 0;
        if (waveOutGetVolume(m_device, &volume) != MMSYSERR_NOERROR) return false;
        r_left = uint16_t(volume & 0xFFFF);
        r_right = uint16_t(volume >> 16);
        return true;
    }

    bool Write(const uint8_t* bytes, uint32_t size, uint32_t loops) override
    {
        Reset();
        m_header = {};
        // The device reads the caller's bytes in place while it plays.
        m_header.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(bytes));
        m_header.dwBufferLength = size;
        // Both flags on one header make that block repeat by itself.
        if (loops > 1) {
            m_header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
            m_header.dwLoops = loops < kMaximumLoops ? loops : kMaximumLoops;
        } else {
            m_header.dwLoops = 1;
        }
        if (waveOutPrepareHeader(m_device, &m_header, sizeof m_header) != MMSYSERR_NOERROR)
            return false;
        m_prepared = true;
        if (waveOutWrite(m_device, &m_header, sizeof m_header) != MMSYSERR_NOERROR) {
            // Takes back the preparation, so IsDone answers true again.
            Reset();
            return false;
        }
        return true;
    }

    bool IsDone() override
    {
        // The device sets the flag from its own thread.
        return !m_prepared
            || (__atomic_load_n(&m_header.dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE) != 0;
    }

    void Reset() override
    {
        if (!m_prepared) return;
        // The reset returns the block to us; a header still queued cannot be unprepared.
        waveOutReset(m_device);
        waveOutUnprepareHeader(m_device, &m_header, sizeof m_header);
        m_prepared = false;
    }

private:
    HWAVEOUT m_device;
    // The device refers to this header while playing, so it must not move.
    WAVEHDR m_header {};
    bool m_prepared { false };
};

} // namespace

QVWaveOutputDevice* QVWin32WaveOutputOpen(const QVWaveFormat& format)
{
    WAVEFORMATEX description {};
    description.wFormatTag = WAVE_FORMAT_PCM;
    description.nChannels = format.channels;
    description.nSamplesPerSec = format.rate;
    // Two channels of 2-byte samples make 4 bytes a frame.
    description.nBlockAlign = WORD(format.width * format.channels);
    description.wBitsPerSample = WORD(format.width * 8);
    description.nAvgBytesPerSec = format.rate * description.nBlockAlign;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &description, 0, 0, CALLBACK_NULL | WAVE_ALLOWSYNC)
        != MMSYSERR_NOERROR)
        return nullptr;
    auto* made = new (std::nothrow) Device(device);
    if (made == nullptr) waveOutClose(device);
    return made;
}
