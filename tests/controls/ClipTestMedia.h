// Sound files made byte by byte for the clip tests and fuzz seeds: ".snd",
// AIFF and WAVE around given samples.
#pragma once

#include <stdint.h>

#include <vector>

namespace clipmedia {

using Bytes = std::vector<uint8_t>;

inline void Big(Bytes& x_bytes, uint64_t value, int count)
{
    for (int index = count - 1; index >= 0; index--)
        x_bytes.push_back(uint8_t(value >> (8 * index)));
}

inline void Little(Bytes& x_bytes, uint64_t value, int count)
{
    for (int index = 0; index < count; index++)
        x_bytes.push_back(uint8_t(value >> (8 * index)));
}

inline void Id(Bytes& x_bytes, const char* id)
{
    for (int index = 0; index < 4; index++)
        x_bytes.push_back(uint8_t(id[index]));
}

// An 80-bit extended real of a whole number (0 for 0).
inline void Extended(Bytes& x_bytes, uint32_t value)
{
    if (value == 0) {
        x_bytes.insert(x_bytes.end(), 10, 0);
        return;
    }
    int top = 31;
    while ((value >> top) == 0)
        top--;
    Big(x_bytes, uint64_t(16383 + top), 2);
    Big(x_bytes, uint64_t(value) << (63 - top), 8);
}

} // namespace clipmedia

inline clipmedia::Bytes SndFile(
    uint32_t encoding, uint32_t rate, uint32_t channels, const clipmedia::Bytes& data)
{
    using namespace clipmedia;
    Bytes bytes;
    Id(bytes, ".snd");
    for (uint32_t field : { 24u, uint32_t(data.size()), encoding, rate, channels })
        Big(bytes, field, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// With 'extra_chunk' bytes of a chunk of its own before the description
// (an odd count is padded).
inline clipmedia::Bytes AiffFile(uint16_t channels, uint16_t bits, uint32_t rate,
    const clipmedia::Bytes& data, uint32_t extra_chunk = 0)
{
    using namespace clipmedia;
    Bytes body;
    Id(body, "AIFF");
    if (extra_chunk > 0) {
        Id(body, "NAME");
        Big(body, extra_chunk, 4);
        body.insert(body.end(), extra_chunk + (extra_chunk & 1), 'x');
    }
    Id(body, "COMM");
    Big(body, 18, 4);
    Big(body, channels, 2);
    const uint32_t frame = uint32_t(channels) * (bits / 8u);
    Big(body, frame != 0 ? data.size() / frame : 0, 4);
    Big(body, bits, 2);
    Extended(body, rate);
    Id(body, "SSND");
    Big(body, 8 + data.size(), 4);
    Big(body, 0, 8);
    body.insert(body.end(), data.begin(), data.end());
    Bytes bytes;
    Id(bytes, "FORM");
    Big(bytes, body.size(), 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// With 'extra_chunk' bytes of a chunk of its own after the description
// (not padded).
inline clipmedia::Bytes WaveFile(uint16_t channels, uint16_t bits, uint32_t rate,
    const clipmedia::Bytes& data, uint32_t extra_chunk = 0)
{
    using namespace clipmedia;
    Bytes body;
    Id(body, "WAVE");
    Id(body, "fmt ");
    Little(body, 16, 4);
    Little(body, 1, 2);
    Little(body, channels, 2);
    Little(body, rate, 4);
    const uint32_t block = uint32_t(channels) * (bits / 8u);
    Little(body, uint64_t(block) * rate, 4);
    Little(body, block, 2);
    Little(body, bits, 2);
    if (extra_chunk > 0) {
        Id(body, "LIST");
        Little(body, extra_chunk, 4);
        body.insert(body.end(), extra_chunk, 'x');
    }
    Id(body, "data");
    Little(body, data.size(), 4);
    body.insert(body.end(), data.begin(), data.end());
    Bytes bytes;
    Id(bytes, "RIFF");
    Little(bytes, body.size(), 4);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}
