// Feeds arbitrary bytes to the project capsule reader. The first byte
// chooses the reading: bit 0 deflates the rest first (so that the section
// layer sees the bytes as they are), bit 1 queues the input in pieces of
// the second byte's size (plus one) before marking the last one. Each
// section's stream is read in part, stepped back and sought; stack sections
// are read as stacks. Nothing may crash or leak, whatever the bytes.

#include "FuzzEngineSetup.h"

#include "../CapsuleTestSupport.h"

#include "QVProjectCapsule.h"
#include "QVStackFile.h"

#include "QVStack.h"

#include "QVError.h"
#include "QVString.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace {

bool VisitSection(void*, const uint8_t*, QVCapsuleSectionType type, uint32_t length,
    QVByteStream* stream)
{
    QVStack* stack = nullptr;
    const char* error = nullptr;
    switch (type) {
    case kQVCapsuleSectionMainStack:
    case kQVCapsuleSectionAuxiliaryStack:
        QVStackFileRead(kQVEmptyString, kQVEmptyString, stream, nullptr, stack, error);
        break;
    case kQVCapsuleSectionScriptOnlyMainStack:
    case kQVCapsuleSectionScriptOnlyAuxiliaryStack:
        QVStackFileReadScriptOnly(kQVEmptyString, stream, length, nullptr, stack, error);
        break;
    default: {
        uint8_t bytes[64];
        uint32_t read = 0;
        QVByteStreamReadAvailable(bytes, length < sizeof(bytes) ? length : sizeof(bytes), stream, read);
        QVByteStreamSeekRelative(stream, -1);
        QVByteStreamReadAvailable(bytes, 2, stream, read);
        QVByteStreamSeekAbsolute(stream, length / 2);
        break;
    }
    }
    delete stack;
    return type != 99;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 0x100000) return 0;
    uint8_t flags = data[0];
    size_t piece = size_t(data[1]) + 1;
    std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
    if ((flags & 1) != 0) input = CapsuleBuilder::Deflate(input);

    QVProjectCapsule* reader = nullptr;
    if (!QVProjectCapsuleCreate(VisitSection, nullptr, reader)) return 0;
    if ((flags & 2) != 0) {
        for (size_t offset = 0; offset < input.size(); offset += piece) {
            size_t count = input.size() - offset < piece ? input.size() - offset : piece;
            QVProjectCapsuleFillFromCopy(reader, input.data() + offset, uint32_t(count), false);
            if (!QVProjectCapsuleProcess(reader)) break;
        }
        QVProjectCapsuleFillFromMemory(reader, nullptr, 0, true);
    } else {
        QVProjectCapsuleFillFromMemory(reader, input.data(), uint32_t(input.size()), true);
    }
    QVProjectCapsuleProcess(reader);
    QVProjectCapsuleNeedsMoreInput(reader);
    QVProjectCapsuleClose(reader);

    QVDeletedObjectPoolDrain();
    QVErrorReset();
    return 0;
}
