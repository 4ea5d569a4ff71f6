// Arbitrary bytes as a sound file imported (first byte 0 mod 3), or as an
// audio clip's (1) or video clip's (2) record read. A sound that imports
// describes samples that play and converts for playing; a record that reads
// saves and reads again to the same bytes.

#include "ControlRecordFuzz.h"
#include "FuzzEngineSetup.h"

#include "QVAudioClip.h"
#include "QVVideoClip.h"

#include "QVByteStream.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace {

constexpr uint32_t kVersion = 7000;

template<typename Clip>
void RoundTrip(const uint8_t* data, size_t size)
{
    Clip clip;
    if (QVFuzzReadRecord(clip, data, size, kVersion) != kQVStreamStatusNormal) return;
    std::vector<uint8_t> first = QVFuzzSaveRecord(clip, kVersion);
    if (first.empty()) return;
    first.push_back(0);
    Clip again;
    if (QVFuzzReadRecord(again, first.data(), first.size(), kVersion) != kQVStreamStatusNormal)
        __builtin_trap();
    std::vector<uint8_t> second = QVFuzzSaveRecord(again, kVersion);
    second.push_back(0);
    if (second != first) __builtin_trap();
}

void Import(const uint8_t* data, size_t size)
{
    QVAudioClip clip;
    if (!clip.ImportBytes(std::vector<uint8_t>(data, data + size))) return;
    const QVAudioSamples imported = clip.GetSamples();
    if (imported.channels == 0 || imported.width == 0 || imported.rate == 0
        || imported.bytes.size() > size)
        __builtin_trap();
    if (!clip.ConvertForPlaying() || clip.GetSamples().format != kQVAudioFormatWave
        || clip.GetSamples().bytes.size() != imported.bytes.size())
        __builtin_trap();
    // What a save writes is the sound as imported.
    if (clip.GetSavedSamples().format == kQVAudioFormatMuLaw
        && clip.GetSavedSamples() != imported)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzStartRecordInput();
    if (size < 1 || size > UINT32_MAX) return 0;
    switch (data[0] % 3) {
    case 0:
        Import(data + 1, size - 1);
        break;
    case 1:
        RoundTrip<QVAudioClip>(data + 1, size - 1);
        break;
    default:
        RoundTrip<QVVideoClip>(data + 1, size - 1);
        break;
    }
    return 0;
}
