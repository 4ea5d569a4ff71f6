#include "DSAudioSink.h"

#include <gst/gst.h>

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qvds {

namespace {

constexpr const char* kFilePrefix = "file:";
constexpr size_t kFilePrefixLength = 5;

// The null and file sinks take what plays in pieces of at least a tenth of
// a second, as a device takes its periods: a parser's buffers are a few
// hundredths of a second long, and a sink in real time wakes its streaming
// thread for each buffer it is given, which costs far more than the buffer.
// Buffers that follow one another without a gap are joined (their memory,
// not copied) before the sink sees them; whatever else reaches the sink in
// order (an event, a serialized query, a buffer that does not follow) first
// lets what is held go on, and a flush or a new stream drops it.
constexpr GstClockTime kJoinedDuration = 100 * GST_MSECOND;

struct JoinedAudio {
    GstBuffer* held = nullptr;
    // The held buffer is on its way to the sink through the same pad.
    bool passing = false;

    static void Destroy(gpointer data)
    {
        auto* joined = static_cast<JoinedAudio*>(data);
        if (joined->held != nullptr) gst_buffer_unref(joined->held);
        delete joined;
    }

    void Drop()
    {
        if (held != nullptr) gst_buffer_unref(held);
        held = nullptr;
    }

    void Pass(GstPad* pad)
    {
        GstBuffer* buffer = held;
        if (buffer == nullptr) return;
        held = nullptr;
        passing = true;
        gst_pad_chain(pad, buffer);
        passing = false;
    }

    // Everything the probe sees comes on the pad's streaming thread, in
    // order, but a flush's start, which is left alone.
    static GstPadProbeReturn Probe(GstPad* pad, GstPadProbeInfo* info, gpointer data)
    {
        auto& joined = *static_cast<JoinedAudio*>(data);
        if ((info->type & GST_PAD_PROBE_TYPE_BUFFER) != 0)
            return joined.passing ? GST_PAD_PROBE_OK : joined.Take(pad, info);
        if ((info->type & GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM) != 0) {
            if ((info->type & GST_PAD_PROBE_TYPE_PUSH) != 0
                && (static_cast<unsigned>(GST_QUERY_TYPE(GST_PAD_PROBE_INFO_QUERY(info)))
                       & static_cast<unsigned>(GST_QUERY_TYPE_SERIALIZED)) != 0)
                joined.Pass(pad);
            return GST_PAD_PROBE_OK;
        }
        if ((info->type & (GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH)) != 0) {
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            const GstEventType type = GST_EVENT_TYPE(event);
            if (type == GST_EVENT_FLUSH_STOP || type == GST_EVENT_STREAM_START)
                joined.Drop();
            else if ((static_cast<unsigned>(type) & static_cast<unsigned>(GST_EVENT_TYPE_SERIALIZED)) != 0)
                joined.Pass(pad);
        }
        return GST_PAD_PROBE_OK;
    }

    GstPadProbeReturn Take(GstPad* pad, GstPadProbeInfo* info)
    {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const bool timed = GST_BUFFER_PTS_IS_VALID(buffer) && GST_BUFFER_DURATION_IS_VALID(buffer)
            && !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_GAP);
        if (held != nullptr
            && !(timed && !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DISCONT)
                && GST_BUFFER_PTS(held) + GST_BUFFER_DURATION(held) == GST_BUFFER_PTS(buffer)))
            Pass(pad);
        if (!timed || (held == nullptr && GST_BUFFER_DURATION(buffer) >= kJoinedDuration))
            return GST_PAD_PROBE_OK;
        if (held == nullptr) {
            // The pad lets go of its own reference when the buffer is dropped.
            held = gst_buffer_ref(buffer);
            return GST_PAD_PROBE_DROP;
        }
        const GstClockTime duration = GST_BUFFER_DURATION(held) + GST_BUFFER_DURATION(buffer);
        const guint64 end = GST_BUFFER_OFFSET_END(buffer);
        GstBuffer* both = gst_buffer_append(held, gst_buffer_ref(buffer));
        held = nullptr;
        if (both == nullptr) return GST_PAD_PROBE_OK;
        GST_BUFFER_DURATION(both) = duration;
        GST_BUFFER_OFFSET_END(both) = end;
        if (duration < kJoinedDuration) {
            held = both;
            return GST_PAD_PROBE_DROP;
        }
        // The joined buffer goes on in the place of the last one.
        gst_buffer_unref(buffer);
        GST_PAD_PROBE_INFO_DATA(info) = both;
        return GST_PAD_PROBE_OK;
    }
};

// The sink, with its input joined as above; null when the sink is.
GstElement* Joined(GstElement* sink)
{
    if (sink == nullptr) return nullptr;
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    if (pad == nullptr) return sink;
    auto* joined = new (std::nothrow) JoinedAudio;
    if (joined != nullptr)
        gst_pad_add_probe(pad,
            static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM
                | GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM),
            &JoinedAudio::Probe, joined, &JoinedAudio::Destroy);
    gst_object_unref(pad);
    return sink;
}

} // namespace

bool InitializeMedia(std::string& r_error)
{
    static std::once_flag once;
    static bool initialized = false;
    static std::string failure;
    std::call_once(once, [] {
        if (!LoadMediaLibraries(failure)) return;
        GError* error = nullptr;
        initialized = gst_init_check(nullptr, nullptr, &error);
        if (!initialized) failure = error != nullptr ? error->message : "gst_init_check failed";
        if (error != nullptr) g_error_free(error);
    });
    if (!initialized) r_error = failure;
    return initialized;
}

AudioSinkKind ChosenAudioSink()
{
    const char* choice = std::getenv("QV_WIN32_AUDIO_SINK");
    if (choice == nullptr) return AudioSinkKind::System;
    if (std::strncmp(choice, kFilePrefix, kFilePrefixLength) == 0) return AudioSinkKind::File;
    if (std::strcmp(choice, "none") == 0) return AudioSinkKind::None;
    return AudioSinkKind::Null;
}

GstElement* AudioSink::Make()
{
    const AudioSinkKind kind = ChosenAudioSink();
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        first = m_path.empty();
    }
    if (kind == AudioSinkKind::File && first) {
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        if (sink == nullptr) return nullptr;
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE",
            "layout", G_TYPE_STRING, "interleaved", nullptr);
        g_object_set(sink, "caps", caps, "sync", TRUE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks {};
        callbacks.new_sample = [](GstAppSink* s, gpointer d) {
            static_cast<AudioSink*>(d)->Record(GST_ELEMENT(s));
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        std::lock_guard<std::mutex> guard(m_lock);
        m_path = std::getenv("QV_WIN32_AUDIO_SINK") + kFilePrefixLength;
        return Joined(sink);
    }
    if (kind == AudioSinkKind::System) {
        if (GstElement* device = gst_element_factory_make("autoaudiosink", nullptr)) return device;
    }
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (sink != nullptr) g_object_set(sink, "sync", TRUE, nullptr);
    return Joined(sink);
}

// Keeps the samples that reached the file sink; only what plays does (a
// prerolled buffer comes again as a sample when it is played).
void AudioSink::Record(GstElement* element)
{
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(element));
    if (sample == nullptr) return;
    GstStructure* format = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    int rate = 0;
    int channels = 0;
    gst_structure_get_int(format, "rate", &rate);
    gst_structure_get_int(format, "channels", &channels);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    // A buffer reaches past the segment a seek or a stop made: only the part
    // inside it plays, as an audio device would play it.
    if (buffer != nullptr && rate > 0 && channels > 0)
        buffer = gst_audio_buffer_clip(
            gst_buffer_ref(buffer), gst_sample_get_segment(sample), rate, channels * 2);
    else
        buffer = nullptr;
    GstMapInfo map;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_rate = rate;
        m_channels = channels;
        m_samples.insert(m_samples.end(), map.data, map.data + map.size);
        gst_buffer_unmap(buffer, &map);
    }
    if (buffer != nullptr) gst_buffer_unref(buffer);
    gst_sample_unref(sample);
}

void AudioSink::WriteRecording()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_path.empty()) return;
    FILE* file = std::fopen(m_path.c_str(), "wb");
    if (file == nullptr) return;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
    };
    const auto size = static_cast<uint32_t>(m_samples.size());
    const auto rate = static_cast<uint32_t>(m_rate);
    const auto channels = static_cast<uint32_t>(m_channels);
    std::fputs("RIFF", file);
    put(36 + size, 4);
    std::fputs("WAVEfmt ", file);
    put(16, 4);
    put(1, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    std::fputs("data", file);
    put(size, 4);
    std::fwrite(m_samples.data(), 1, m_samples.size(), file);
    std::fclose(file);
}

} // namespace qvds
