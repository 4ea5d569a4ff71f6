// Feeds arbitrary bytes to the field's record reader (card contents and
// embedded scrollbars with it) at the version the first byte picks. Bad
// bytes must fail with a status and leak nothing; a record that reads
// saves and reads again; from the second save on, what
// it saved reads again to the same bytes (files up to 2000 shrink the
// rectangle on every read, so those are only read). QV_FUZZ_DUMP in the
// environment prints two saves that differ.

#include "FuzzEngineSetup.h"

#include "QVField.h"

#include "QVControlClasses.h"
#include "QVGroup.h"
#include "QVStack.h"

#include "QVByteStream.h"
#include "QVMemory.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<QVField> Read(
    const uint8_t* data, size_t size, uint32_t version, QVStreamStatus& r_status)
{
    QVControl* made = QVControlCreateForTag(kQVRecordTagField);
    std::unique_ptr<QVField> field(QVFieldOf(made));
    if (field == nullptr) {
        delete made;
        __builtin_trap();
    }
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(data, uint32_t(size));
    r_status = field->Load(stream, version);
    QVByteStreamClose(&stream);
    return field;
}

// The record after its tag, with the end byte that follows every record;
// empty when the save fails.
std::vector<uint8_t> Save(QVField& field, uint32_t version)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    const QVStreamStatus status = field.Save(stream, 0, false, version);
    void* buffer = nullptr;
    size_t length = 0;
    QVByteStreamTakeBufferAndClose(stream, buffer, length);
    std::vector<uint8_t> bytes;
    if (status == kQVStreamStatusNormal && length > 1)
        bytes.assign(static_cast<uint8_t*>(buffer) + 1, static_cast<uint8_t*>(buffer) + length);
    QVMemoryDeallocate(buffer);
    if (!bytes.empty()) bytes.push_back(0);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > UINT32_MAX) return 0;
    const uint32_t versions[] = { 1300, 2000, 2400, 5500, 7000, 8100 };
    const uint32_t version = versions[data[0] % 6];
    QVStreamStatus status;
    std::unique_ptr<QVField> field = Read(data + 1, size - 1, version, status);
    if (status != kQVStreamStatusNormal) return 0;
    if (version <= 2000) return 0;
    // A record read once is in its settled form: the paragraphs' blocks
    // may merge on the first read, never after.
    const std::vector<uint8_t> first = Save(*field, version);
    if (first.empty()) return 0;
    std::unique_ptr<QVField> again = Read(first.data(), first.size(), version, status);
    if (status != kQVStreamStatusNormal) __builtin_trap();
    const std::vector<uint8_t> second = Save(*again, version);
    std::unique_ptr<QVField> third = Read(second.data(), second.size(), version, status);
    if (status != kQVStreamStatusNormal) __builtin_trap();
    const std::vector<uint8_t> settled = Save(*third, version);
    if (settled != second) {
        if (getenv("QV_FUZZ_DUMP") != nullptr) {
            for (uint8_t byte : second)
                fprintf(stderr, "%02X ", byte);
            fprintf(stderr, "\n");
            for (uint8_t byte : settled)
                fprintf(stderr, "%02X ", byte);
            fprintf(stderr, "\n");
        }
        __builtin_trap();
    }
    return 0;
}
