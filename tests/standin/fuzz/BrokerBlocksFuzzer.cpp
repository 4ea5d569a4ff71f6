// libFuzzer target of the elevated broker's pipe blocks: arbitrary bytes as
// what the slave reads from its input pipe, taken as blocks until one fails,
// each checked as a command line and as an environment block the way the
// slave checks them. A block never exceeds what arrived or the limit, and a
// damaged stream ends the reads, never with a crash or a leak.

#include "QVElevatedBroker.h"

#include <windows.h>

#include <stdint.h>
#include <stdlib.h>
#include <vector>

namespace {

// What fits into a pipe at once, so that writing it all before reading does
// not block.
constexpr size_t kPipeRoom = 60000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kPipeRoom) return 0;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) abort();
    DWORD written = 0;
    if (size != 0 && (!WriteFile(write_end, data, DWORD(size), &written, nullptr) || written != size))
        abort();
    CloseHandle(write_end);
    size_t taken = 0;
    std::vector<uint8_t> block;
    while (QVElevatedPipeRead(read_end, block)) {
        taken += 4 + block.size();
        if (taken > size || block.size() > kQVElevatedBlockLimit) abort();
        bool line = QVElevatedIsCommandLine(block);
        bool environment = QVElevatedIsEnvironment(block);
        // Both end in a NUL unit.
        if ((line || environment)
            && (block.size() < 2 || block[block.size() - 1] != 0 || block[block.size() - 2] != 0))
            abort();
    }
    CloseHandle(read_end);
    return 0;
}
