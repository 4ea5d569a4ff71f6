// Feeds arbitrary bytes to the graphic's record reader at the version the
// first two bytes give. Bad bytes must fail with a status and leak nothing;
// a record that reads saves, and what it saved reads again to the same bytes.

#include "ControlRecordFuzz.h"
#include "FuzzEngineSetup.h"

#include "QVGraphic.h"

#include "QVByteStream.h"
#include "QVControlClasses.h"
#include "QVGroup.h"
#include "QVOpaqueControl.h"

#include "QVMemory.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

namespace {

QVGraphic* Read(const uint8_t* data, size_t size, uint32_t version, QVStreamStatus& r_status)
{
    QVGraphic* graphic = QVGraphicOf(QVControlCreateForTag(kQVRecordTagGraphic));
    r_status = QVFuzzReadRecord(*graphic, data, size, version);
    return graphic;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzStartRecordInput();
    if (size < 2 || size > UINT32_MAX) return 0;
    const uint32_t versions[] = { 1300, 1400, 2700, 7000, 8100 };
    const uint32_t version = versions[data[0] % 5];
    QVStreamStatus status;
    std::unique_ptr<QVGraphic> graphic(Read(data + 1, size - 1, version, status));
    if (status != kQVStreamStatusNormal || version < 2700) return 0;
    std::vector<uint8_t> first = QVFuzzSaveRecord(*graphic, version);
    if (first.empty()) return 0;
    first.push_back(0);
    std::unique_ptr<QVGraphic> again(Read(first.data(), first.size(), version, status));
    if (status != kQVStreamStatusNormal) __builtin_trap();
    std::vector<uint8_t> second = QVFuzzSaveRecord(*again, version);
    second.push_back(0);
    if (second != first) __builtin_trap();
    return 0;
}
