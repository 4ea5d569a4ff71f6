// One stack-file load as the load benchmarks time it: the file opened, its
// stack loaded and the file closed, timed by a steady clock read around the
// three (the benchmarks that use it are registered with UseManualTime).
//
// Why not the library's own timer with the deletion of the loaded stack
// paused: each pause and resume reads the thread's CPU clock with a real
// system call, and part of that call lands inside the timed load. The
// steady clock is read without one, so the figure is the load alone, and
// the deletion between loads is left out of it without a pause.
#pragma once

#include "QVStackFile.h"
#include "QVSystemServices.h"

#include "QVStack.h"

#include "QVString.h"

#include <benchmark/benchmark.h>

#include <chrono>

// The stack loaded from the file at the path (null when the load failed);
// the caller deletes it.
inline QVStack* TimedStackFileLoad(benchmark::State& state, QVStringRef path)
{
    const auto start = std::chrono::steady_clock::now();
    QVByteStream* stream
        = QVByteStreamOpenFile(path, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
    QVStack* stack = nullptr;
    QVStackFileLoad(path, path, stream, stack);
    QVByteStreamClose(&stream);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    return stack;
}

// One load as a project pays for it: the file opened, its stack loaded, the
// file closed and the stack deleted again, by the library's own timer (for
// the benchmarks that compare the whole of it with a raw read).
inline bool StackFileLoadAndDelete(QVStringRef path)
{
    QVByteStream* stream
        = QVByteStreamOpenFile(path, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
    QVStack* stack = nullptr;
    QVStackFileLoad(path, path, stream, stack);
    QVByteStreamClose(&stream);
    bool loaded = stack != nullptr;
    delete stack;
    return loaded;
}
