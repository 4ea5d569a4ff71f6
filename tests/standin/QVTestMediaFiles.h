// Media files the media tests make for themselves: a 16-bit WAVE written
// here, and a short Theora video of GStreamer's test source.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace qvtest {

inline void PutLittle(std::string& x_bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) x_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 16-bit stereo WAVE at 44100 Hz of the samples (44 bytes of header).
inline std::string WaveOf(const std::vector<int16_t>& samples)
{
    std::string bytes = "RIFF";
    PutLittle(bytes, static_cast<uint32_t>(36 + samples.size() * 2), 4);
    bytes += "WAVEfmt ";
    PutLittle(bytes, 16, 4);
    PutLittle(bytes, 1, 2);
    PutLittle(bytes, 2, 2);
    PutLittle(bytes, 44100, 4);
    PutLittle(bytes, 44100 * 4, 4);
    PutLittle(bytes, 4, 2);
    PutLittle(bytes, 16, 2);
    bytes += "data";
    PutLittle(bytes, static_cast<uint32_t>(samples.size() * 2), 4);
    for (int16_t sample : samples) PutLittle(bytes, static_cast<uint16_t>(sample), 2);
    return bytes;
}

// Writes a 2 s Theora clip, 64 x 48 at 25 frames a second, of the test
// pattern into the folder; answers its path, empty when it could not.
inline std::string MakeTheora(const std::string& folder, const std::string& pattern)
{
    const std::string path = folder + "/" + pattern + ".ogv";
    const std::string command = "gst-launch-1.0 -q videotestsrc num-buffers=50 pattern=" + pattern
        + " ! video/x-raw,width=64,height=48,framerate=25/1 ! theoraenc ! oggmux ! filesink"
          " location='"
        + path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? path : std::string();
}

} // namespace qvtest
