#include "DSAudioSink.h"

#include <gst/gst.h>

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvds {

namespace {

constexpr const char* kFilePrefix = "file:";
constexpr size_t kFilePrefixLength = 5;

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
        return sink;
    }
    if (kind == AudioSinkKind::System) {
        if (GstElement* device = gst_element_factory_make("autoaudiosink", nullptr)) return device;
    }
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (sink != nullptr) g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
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
