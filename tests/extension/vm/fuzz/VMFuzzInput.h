// The fuzz input of the machine's targets: the first byte picks one of the
// fixture images (or, past them, takes the rest of the input as the image);
// the rest patches the picked image, three bytes a patch: a 16-bit offset
// (low byte first) and a byte XORed into the image there.
#pragma once

#include "QVData.h"
#include "QVError.h"
#include "QVScript.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

extern "C" const uint8_t kFuzzImage_runtime[];
extern "C" const uint32_t kFuzzImage_runtime_length;
extern "C" const uint8_t kFuzzImage_geometry[];
extern "C" const uint32_t kFuzzImage_geometry_length;
extern "C" const uint8_t kFuzzImage_shapes[];
extern "C" const uint32_t kFuzzImage_shapes_length;
extern "C" const uint8_t kFuzzImage_validate[];
extern "C" const uint32_t kFuzzImage_validate_length;

namespace vmfuzz {

// Starts the foundation and the machine once for the process.
inline void Start()
{
    static bool s_started = QVFoundationInitialize() && QVSInitialize() && QVScriptInitialize();
    if (!s_started) __builtin_trap();
}

inline std::vector<uint8_t> Image(const uint8_t* data, size_t size)
{
    struct Fixture {
        const uint8_t* bytes;
        uint32_t length;
    };
    const Fixture fixtures[] = {
        { kFuzzImage_runtime, kFuzzImage_runtime_length },
        { kFuzzImage_geometry, kFuzzImage_geometry_length },
        { kFuzzImage_shapes, kFuzzImage_shapes_length },
        { kFuzzImage_validate, kFuzzImage_validate_length },
    };
    const size_t count = sizeof fixtures / sizeof fixtures[0];
    if (size == 0) return {};
    size_t pick = data[0] % (count + 1);
    if (pick == count) return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> image(fixtures[pick].bytes, fixtures[pick].bytes + fixtures[pick].length);
    for (size_t at = 1; at + 3 <= size; at += 3) {
        size_t offset = data[at] | (static_cast<size_t>(data[at + 1]) << 8);
        if (offset < image.size()) image[offset] ^= data[at + 2];
    }
    return image;
}

// Reads the modules of the input's image into the array; true when the read
// failed with a message or succeeded, false when it failed in silence.
inline bool ReadModules(const uint8_t* data, size_t size, QVAutoScriptObjectRefArrayBase* modules)
{
    std::vector<uint8_t> image = Image(data, size);
    QVDataRef bytes;
    if (!QVDataCreateWithBytes(image.data(), static_cast<uint32_t>(image.size()), &bytes))
        __builtin_trap();
    bool sound = QVScriptCreateModulesFromData(bytes, modules) || QVErrorIsPending();
    QVErrorReset();
    QVValueRelease(bytes);
    return sound;
}

} // namespace vmfuzz
