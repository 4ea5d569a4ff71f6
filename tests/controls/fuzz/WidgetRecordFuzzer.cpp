// Arbitrary bytes as a widget record (after its tag) read at the widgets'
// version: a record that reads saves, and reads again to the same bytes,
// whatever kind and state it names (no module binds here, so the state is
// kept as read).

#include "ControlRecordFuzz.h"
#include "FuzzEngineSetup.h"

#include "QVWidget.h"

#include "QVByteStream.h"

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
    if (size < 1 || size > UINT32_MAX) return 0;
    const uint32_t version = kQVWidgetMinimumFileVersion;
    QVWidget widget;
    if (QVFuzzReadRecord(widget, data, size, version) != kQVStreamStatusNormal) return 0;
    if (widget.IsBound()) __builtin_trap();
    std::vector<uint8_t> first = QVFuzzSaveRecord(widget, version);
    if (first.empty()) return 0;
    first.push_back(0);
    QVWidget again;
    if (QVFuzzReadRecord(again, first.data(), first.size(), version) != kQVStreamStatusNormal)
        __builtin_trap();
    std::vector<uint8_t> second = QVFuzzSaveRecord(again, version);
    second.push_back(0);
    if (second != first) __builtin_trap();
    // No version without widgets takes one.
    if (!QVFuzzSaveRecord(widget, 7000).empty()) __builtin_trap();
    return 0;
}
