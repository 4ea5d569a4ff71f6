/* The media graph under the player's filter-graph interfaces: one GStreamer
 * pipeline for one file or URL. The source is a decoding bin; its streams
 * are linked as they appear while the pipeline prerolls (bounded), so a
 * built graph knows its media types, video size, frame duration and
 * duration before it is run. Audio goes through conversion, resampling and
 * a volume element to the sink QV_WIN32_AUDIO_SINK names (DSAudioSink.h; "null": a
 * discarding sink in real time; "file:PATH": a 16-bit WAVE file of what
 * played, written at each end of the stream and when the graph goes;
 * "none": no device, the audio streams are discarded; unset: the system's
 * audio output when there is one, else "null"). Video goes through colour
 * conversion and a flip stage to an application sink of 32-bit BGRA frames,
 * which are the video window's pixels.
 *
 * Times are in 100-nanosecond units. The end of the stream and errors on the
 * bus are queued as graph events (1 complete, 3 aborted by an error) from
 * GStreamer's threads; the notify function given to SetNotify is called on
 * that thread after each one is queued, so the owner can post a message to
 * its window and read the events on its own thread. */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvds {

enum : uint32_t {
    kMediaVideo = 1,
    kMediaAudio = 2,
};

enum : int32_t {
    kEventComplete = 1,
    kEventUserAbort = 2,
    kEventErrorAbort = 3,
};

enum class GraphState { Stopped, Paused, Running };

struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels; // BGRA rows, top-down, width * 4 bytes each
};

class Graph {
public:
    // Builds the graph for a URI (a path is made a file URI) and prerolls it.
    // Answers none when nothing plays from it; r_error says why.
    static Graph* Build(const std::string& uri_or_path, std::string& r_error);
    ~Graph();
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    uint32_t MediaTypes() const { return m_mediaTypes; }
    int64_t FrameDuration() const { return m_frameDuration; }
    int32_t VideoWidth() const { return m_videoWidth; }
    int32_t VideoHeight() const { return m_videoHeight; }

    bool Run();
    bool Pause();
    // Back to the start, paused (the filter graph's stop).
    bool Stop();
    GraphState State() const { return m_state; }

    bool Duration(int64_t& r_time) const;
    bool Position(int64_t& r_time) const;
    int64_t StopPosition() const { return m_stop; }
    // Moves the current position (negative: where it is) and, when
    // set_stop, the stop position; a negative stop, or one at or past the
    // duration, is the end (StopPosition answers -1).
    bool SetPositions(int64_t current, bool set_stop = false, int64_t stop = -1);
    double Rate() const { return m_rate; }
    bool SetRate(double rate);

    // Volume in hundredths of a decibel, -10000 (silent) to 0 (full).
    int32_t Volume() const { return m_volume; }
    bool SetVolume(int32_t volume);

    bool Mirrored() const { return m_mirrored; }
    bool SetMirrored(bool mirrored);

    // The last video frame that reached the sink; false before the first.
    bool LatestFrame(Frame& r_frame) const;

    void SetNotify(std::function<void()> notify);
    // The next queued event; false when none is left.
    bool NextEvent(int32_t& r_code);

    struct Impl;

private:
    Graph() = default;
    bool Seek(int64_t current, int64_t stop);

    Impl* m_impl = nullptr;
    uint32_t m_mediaTypes = 0;
    int64_t m_frameDuration = 0;
    int32_t m_videoWidth = 0;
    int32_t m_videoHeight = 0;
    GraphState m_state = GraphState::Stopped;
    int64_t m_stop = -1;
    double m_rate = 1.0;
    int32_t m_volume = 0;
    bool m_mirrored = false;
};

// Time limit of the preroll while building, in milliseconds (tests lower it).
void SetPrerollLimit(uint32_t milliseconds);

} // namespace qvds
