// Feeds arbitrary bytes to the stack-file reader: the header, a binary stack
// with its records and substacks, and a script-only stack in whatever
// encoding its mark names. A stack that is read is saved again into memory.
// Nothing may crash or leak, whatever the bytes.

#include "FuzzEngineSetup.h"

#include "QVStackFile.h"

#include "QVStack.h"

#include "QVError.h"
#include "QVString.h"

#include <stddef.h>
#include <stdint.h>

namespace {

void SaveAndDelete(QVStack* stack)
{
    if (stack == nullptr) return;
    QVByteStream* out = QVByteStreamCreateMemory();
    if (out != nullptr) {
        stack->Save(out, 0, false, 8100);
        QVByteStreamClose(&out);
    }
    delete stack;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFF) return 0;
    uint32_t length = static_cast<uint32_t>(size);

    QVByteStream* stream = QVByteStreamCreateMemoryFixed(data, length);
    QVStack* stack = nullptr;
    const char* error = nullptr;
    QVStackFileRead(kQVEmptyString, kQVEmptyString, stream, nullptr, stack, error);
    SaveAndDelete(stack);

    QVByteStreamSeekAbsolute(stream, 0);
    stack = nullptr;
    QVStackFileReadScriptOnly(kQVEmptyString, stream, length, nullptr, stack, error);
    SaveAndDelete(stack);
    QVByteStreamClose(&stream);

    QVDeletedObjectPoolDrain();
    QVErrorReset();
    return 0;
}
