// Arbitrary bytes as an EPS document imported (its header read) and, with
// the first byte odd, as an EPS record read at the version the second byte
// picks; a record of a version the engine writes saves and reads again to
// the same bytes.

#include "ControlRecordFuzz.h"
#include "FuzzEngineSetup.h"

#include "QVEps.h"

#include "QVByteStream.h"

#include "QVMemory.h"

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
    if ((data[0] & 1) == 0) {
        QVEps eps;
        if (eps.Import(data + 1, uint32_t(size - 1), "a/b.eps")) {
            for (uint32_t offset : eps.GetPageOffsets())
                if (offset >= eps.GetText().size() || eps.GetText()[offset] != '%')
                    __builtin_trap();
            if (eps.GetRect().width > 32767 || eps.GetRect().height > 32767) __builtin_trap();
        }
        return 0;
    }
    const uint32_t versions[] = { 1300, 2700, 7000 };
    const uint32_t version = versions[data[1] % 3];
    QVEps eps;
    // Only the versions the engine writes are saved.
    if (QVFuzzReadRecord(eps, data + 2, size - 2, version) != kQVStreamStatusNormal
        || eps.IsKeptRecord() || version < 2700)
        return 0;
    std::vector<uint8_t> first = QVFuzzSaveRecord(eps, version);
    if (first.empty()) return 0;
    first.push_back(0);
    QVEps again;
    if (QVFuzzReadRecord(again, first.data(), first.size(), version) != kQVStreamStatusNormal)
        __builtin_trap();
    std::vector<uint8_t> second = QVFuzzSaveRecord(again, version);
    second.push_back(0);
    if (second != first) __builtin_trap();
    return 0;
}
