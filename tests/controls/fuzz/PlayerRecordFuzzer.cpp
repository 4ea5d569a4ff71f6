// Arbitrary bytes as a player record (after its tag) read at a version the
// first byte picks: its callbacks text parses into records whose count is
// at most the text's commas, and (from 2700, the versions the engine
// writes an object record back unchanged) a record that reads saves and
// reads again to the same bytes.

#include "ControlRecordFuzz.h"
#include "FuzzEngineSetup.h"

#include "QVPlayer.h"

#include "QVStackFileVersion.h"

#include "QVString.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzStartRecordInput();
    if (size < 2 || size > UINT32_MAX) return 0;
    const uint32_t versions[] = { 2400, 5500, kQVStackFileVersion7000, kQVStackFileVersion8100, 2700 };
    const uint32_t version = versions[data[0] % 5];
    data += 1;
    size -= 1;
    QVPlayer player;
    if (QVFuzzReadRecord(player, data, size, version) != kQVStreamStatusNormal) return 0;
    player.SetCallbacks(player.GetCallbacks());
    QVStringRef callbacks = player.GetCallbacks();
    uint32_t commas = 0;
    const uint32_t length = callbacks != nullptr ? QVStringGetLength(callbacks) : 0;
    for (uint32_t i = 0; i < length; i++)
        if (QVStringGetNativeCharAtIndex(callbacks, i) == ',') commas++;
    if (player.GetCallbackCount() > commas) __builtin_trap();
    if (version < 2700) return 0;
    std::vector<uint8_t> first = QVFuzzSaveRecord(player, version);
    if (first.empty()) return 0;
    first.push_back(0);
    QVPlayer again;
    if (QVFuzzReadRecord(again, first.data(), first.size(), version) != kQVStreamStatusNormal)
        __builtin_trap();
    std::vector<uint8_t> second = QVFuzzSaveRecord(again, version);
    second.push_back(0);
    if (second != first) __builtin_trap();
    return 0;
}
