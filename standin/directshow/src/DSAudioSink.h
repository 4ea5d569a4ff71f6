/* The audio sink QV_WIN32_AUDIO_SINK names, shared by the media graphs and
 * the wave output: "null" a discarding sink in real time; "file:PATH" an
 * application sink whose 16-bit samples are written as a WAVE file at PATH
 * (at each end of the stream and when the owner goes); "none" no device
 * (the graphs discard their audio, the wave output has no device); unset
 * the system's audio output when there is one, else "null". */
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace qvds {

// Starts GStreamer once for the process, loading its libraries first;
// false (r_error says why) when it cannot start.
bool InitializeMedia(std::string& r_error);
// Opens the media libraries and finds the functions the media graphs call;
// false (r_error says why) when one is missing.
bool LoadMediaLibraries(std::string& r_error);

enum class AudioSinkKind { System, Null, File, None };

// What the environment chooses now.
AudioSinkKind ChosenAudioSink();

class AudioSink {
public:
    // A new sink element (a floating reference); null when none can be made.
    // Only the first sink of an owner records into the file: any further
    // audio stream is discarded.
    GstElement* Make();
    // Writes what the file sink kept; nothing without one.
    void WriteRecording();
    // Keeps the file sink's next sample.
    void Record(GstElement* sink);

private:

    std::mutex m_lock;
    std::string m_path; // the file sink's WAVE, empty without one
    std::vector<uint8_t> m_samples;
    int m_rate = 44100;
    int m_channels = 2;
};

} // namespace qvds
