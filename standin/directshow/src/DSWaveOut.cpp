/* The wave output over GStreamer: a device is one pipeline from an
 * application source through conversion, resampling and a volume element to
 * the audio sink the environment names. A written header's bytes are pushed
 * in blocks as the source asks for them, once or dwLoops times for a looping
 * header, then the end of the stream; when the end reaches the sink the
 * header is marked done. Reset drops what is queued and marks it done. The
 * pipeline is made at the first write. */

#include <windows.h>

#include "DSAudioSink.h"

#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <string>

namespace {

// Bytes of one pushed block: small enough that a reset or a volume change
// is heard at once, large enough to keep the pushes few.
constexpr DWORD kBlockBytes = 16384;
constexpr DWORD kFullVolume = 0xFFFFFFFF;

// The program's wave volume: every device plays at it, and setting it
// through one sets it for all (as a session volume is).
std::atomic<DWORD> s_volume { kFullVolume };

void MarkDone(LPWAVEHDR header)
{
    __atomic_fetch_or(&header->dwFlags, DWORD(WHDR_DONE), __ATOMIC_RELEASE);
    __atomic_fetch_and(&header->dwFlags, DWORD(~WHDR_INQUEUE), __ATOMIC_RELEASE);
}

bool IsQueued(const WAVEHDR* header)
{
    return (__atomic_load_n(&header->dwFlags, __ATOMIC_ACQUIRE) & WHDR_INQUEUE) != 0;
}

GstAudioFormat FormatOf(WORD bits)
{
    switch (bits) {
    case 8:
        return GST_AUDIO_FORMAT_U8;
    case 16:
        return GST_AUDIO_FORMAT_S16LE;
    case 24:
        return GST_AUDIO_FORMAT_S24LE;
    case 32:
        return GST_AUDIO_FORMAT_S32LE;
    default:
        return GST_AUDIO_FORMAT_UNKNOWN;
    }
}

} // namespace

struct HWAVEOUT__ {
    WAVEFORMATEX format {};
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    GstElement* volume = nullptr;
    qvds::AudioSink audio;
    DWORD bytesPerSecond = 0;
    // Whether the pipeline has run since it was last stopped.
    bool started = false;

    std::mutex lock; // what follows
    LPWAVEHDR playing = nullptr;
    DWORD loopsLeft = 0;
    DWORD offset = 0;
    uint64_t pushed = 0;

    // Pushes the next block of the playing header, or the end of the stream
    // after its last loop.
    void Feed()
    {
        std::lock_guard<std::mutex> guard(lock);
        if (playing == nullptr || loopsLeft == 0) return;
        const DWORD length = playing->dwBufferLength;
        const DWORD count = std::min(kBlockBytes, length - offset);
        GstBuffer* buffer = count > 0 ? gst_buffer_new_allocate(nullptr, count, nullptr) : nullptr;
        if (buffer != nullptr) {
            gst_buffer_fill(buffer, 0, playing->lpData + offset, count);
            GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(pushed, GST_SECOND, bytesPerSecond);
            GST_BUFFER_DURATION(buffer)
                = gst_util_uint64_scale(pushed + count, GST_SECOND, bytesPerSecond)
                - GST_BUFFER_PTS(buffer);
            pushed += count;
            gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
        }
        offset += count;
        if (offset >= length) {
            offset = 0;
            if (--loopsLeft == 0) gst_app_src_end_of_stream(GST_APP_SRC(source));
        }
    }

    void Finish()
    {
        audio.WriteRecording();
        std::lock_guard<std::mutex> guard(lock);
        if (playing != nullptr) MarkDone(playing);
        playing = nullptr;
        loopsLeft = 0;
    }

    // Back to no stream: what is queued is dropped and marked done.
    void Halt()
    {
        if (pipeline != nullptr) gst_element_set_state(pipeline, GST_STATE_NULL);
        started = false;
        Finish();
    }

    // Makes the pipeline on the first write, so that a device opened only
    // for its volume starts no media framework.
    bool Build()
    {
        if (pipeline != nullptr) return true;
        std::string error;
        if (!qvds::InitializeMedia(error)) return false;
        bytesPerSecond = format.nSamplesPerSec * format.nBlockAlign;
        pipeline = gst_pipeline_new(nullptr);
        GstElement* elements[] = { gst_element_factory_make("appsrc", nullptr),
            gst_element_factory_make("audioconvert", nullptr),
            gst_element_factory_make("audioresample", nullptr),
            gst_element_factory_make("volume", nullptr), audio.Make() };
        bool made = pipeline != nullptr;
        for (GstElement* element : elements) made = made && element != nullptr;
        if (!made) {
            for (GstElement* element : elements)
                if (element != nullptr) gst_object_unref(element);
            if (pipeline != nullptr) gst_object_unref(pipeline);
            pipeline = nullptr;
            return false;
        }
        for (GstElement* element : elements) gst_bin_add(GST_BIN(pipeline), element);
        bool linked = true;
        for (size_t i = 0; i + 1 < std::size(elements); ++i)
            linked = linked && gst_element_link(elements[i], elements[i + 1]);
        if (!linked) {
            gst_object_unref(pipeline);
            pipeline = nullptr;
            return false;
        }
        source = elements[0];
        volume = elements[3];
        SetLevel();

        GstAudioInfo info;
        gst_audio_info_set_format(&info, FormatOf(format.wBitsPerSample),
            int(format.nSamplesPerSec), format.nChannels, nullptr);
        GstCaps* caps = gst_audio_info_to_caps(&info);
        g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "max-bytes",
            guint64(4 * kBlockBytes), nullptr);
        gst_caps_unref(caps);
        GstAppSrcCallbacks callbacks {};
        callbacks.need_data = [](GstAppSrc*, guint, gpointer data) {
            static_cast<HWAVEOUT__*>(data)->Feed();
        };
        gst_app_src_set_callbacks(GST_APP_SRC(source), &callbacks, this, nullptr);
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, &HWAVEOUT__::BusMessage, this, nullptr);
        gst_object_unref(bus);
        return true;
    }

    // The left channel's level stands for both.
    void SetLevel()
    {
        if (volume != nullptr)
            g_object_set(volume, "volume", double(s_volume.load() & 0xFFFF) / 0xFFFF, nullptr);
    }

    static GstBusSyncReply BusMessage(GstBus*, GstMessage* message, gpointer data)
    {
        auto* self = static_cast<HWAVEOUT__*>(data);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS
            || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            self->Finish();
        return GST_BUS_DROP;
    }
};

extern "C" {

MMRESULT WINAPI waveOutOpen(LPHWAVEOUT r_device, UINT, LPCWAVEFORMATEX format, DWORD_PTR callback,
    DWORD_PTR, DWORD flags)
{
    if (r_device == nullptr || format == nullptr) return MMSYSERR_INVALPARAM;
    *r_device = nullptr;
    // Only polling is offered: no callback of any kind.
    if (callback != 0 || (flags & ~DWORD(WAVE_ALLOWSYNC)) != 0) return MMSYSERR_INVALPARAM;
    const GstAudioFormat sample_format = FormatOf(format->wBitsPerSample);
    if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels == 0
        || format->nSamplesPerSec == 0 || sample_format == GST_AUDIO_FORMAT_UNKNOWN
        || format->nBlockAlign != format->nChannels * (format->wBitsPerSample / 8))
        return WAVERR_BADFORMAT;
    if (qvds::ChosenAudioSink() == qvds::AudioSinkKind::None) return MMSYSERR_NODRIVER;
    auto* device = new (std::nothrow) HWAVEOUT__;
    if (device == nullptr) return MMSYSERR_NOMEM;
    device->format = *format;
    *r_device = device;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutClose(HWAVEOUT device)
{
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> guard(device->lock);
        if (device->playing != nullptr && IsQueued(device->playing)) return WAVERR_STILLPLAYING;
    }
    device->Halt();
    if (device->pipeline != nullptr) {
        GstBus* bus = gst_element_get_bus(device->pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(device->pipeline);
    }
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR) || header->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    header->dwFlags = WHDR_PREPARED | (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP));
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if (IsQueued(header)) return WAVERR_STILLPLAYING;
    __atomic_fetch_and(&header->dwFlags, DWORD(~WHDR_PREPARED), __ATOMIC_RELEASE);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    if (IsQueued(header)) return WAVERR_STILLPLAYING;
    if (!device->Build()) return MMSYSERR_NODRIVER;
    // One header at a time: a stream that ran is started afresh.
    if (device->started) device->Halt();
    const bool looping = (header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP))
        == (WHDR_BEGINLOOP | WHDR_ENDLOOP);
    {
        std::lock_guard<std::mutex> guard(device->lock);
        header->dwFlags = (header->dwFlags & ~DWORD(WHDR_DONE)) | WHDR_INQUEUE;
        device->playing = header;
        device->loopsLeft = looping ? std::max<DWORD>(header->dwLoops, 1) : 1;
        device->offset = 0;
        device->pushed = 0;
    }
    if (header->dwBufferLength == 0) {
        device->Finish();
        return MMSYSERR_NOERROR;
    }
    device->started = true;
    if (gst_element_set_state(device->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        device->Halt();
        return MMSYSERR_ERROR;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutReset(HWAVEOUT device)
{
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    device->Halt();
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutSetVolume(HWAVEOUT device, DWORD volume)
{
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    s_volume = volume;
    device->SetLevel();
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutGetVolume(HWAVEOUT device, LPDWORD r_volume)
{
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (r_volume == nullptr) return MMSYSERR_INVALPARAM;
    *r_volume = s_volume;
    return MMSYSERR_NOERROR;
}

} // extern "C"
