// Loading and saving a generated stack of 1,000 cards through the stack-file
// layer, beside reading and writing the same number of bytes with plain file
// I/O. The goal is loading within five times the raw read.

#include "StackFileLoadTiming.h"

#include "QVStackFile.h"
#include "QVSystemServices.h"

#include "QVCard.h"
#include "QVStack.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kCardCount = 1000;

struct StackFixture {
    std::string path;
    std::string raw_path;
    QVStringRef path_string { nullptr };
    QVStack* stack { nullptr };
    std::vector<char> bytes;
};

StackFixture& Fixture()
{
    static StackFixture fixture = [] {
        QVServicesCreate();
        StackFixture made;
        char pattern[] = "/tmp/qvstackbenchXXXXXX";
        int descriptor = mkstemp(pattern);
        if (descriptor >= 0) close(descriptor);
        made.path = pattern;
        made.raw_path = made.path + ".raw";
        QVStringCreateWithCString(made.path.c_str(), &made.path_string);
        made.stack = new QVStack;
        made.stack->SetNameFromCString("Bench");
        for (uint32_t index = 0; index < kCardCount; ++index) {
            auto* card = new QVCard;
            card->SetIdValue(made.stack->NewObjectId());
            std::string name = "card " + std::to_string(index);
            card->SetNameFromCString(name.c_str());
            made.stack->AppendCard(card);
        }
        QVStackFileWrite(made.stack, made.path_string, 8100);
        FILE* file = fopen(made.path.c_str(), "rb");
        if (file != nullptr) {
            fseek(file, 0, SEEK_END);
            made.bytes.resize(size_t(ftell(file)));
            fseek(file, 0, SEEK_SET);
            if (fread(made.bytes.data(), 1, made.bytes.size(), file) != made.bytes.size())
                made.bytes.clear();
            fclose(file);
        }
        return made;
    }();
    static const bool cleanup_registered = atexit([] {
        unlink(Fixture().path.c_str());
        unlink(Fixture().raw_path.c_str());
    }) == 0;
    (void)cleanup_registered;
    return fixture;
}

void StackFileLoad(benchmark::State& state)
{
    StackFixture& fixture = Fixture();
    for (auto _ : state) {
        QVStack* stack = TimedStackFileLoad(state, fixture.path_string);
        if (stack == nullptr || stack->CountCards() != kCardCount) state.SkipWithError("load failed");
        delete stack;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
// Timed by the steady clock around the load alone (StackFileLoadTiming.h).
BENCHMARK(StackFileLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);
// One load alone, to count its instructions (callgrind, collecting in
// QVStackFileLoad): the first load of a process, whose object pools are new.
BENCHMARK(StackFileLoad)
    ->Name("StackFileLoadForProfiling")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The load with the stack's deletion, both timed.
void StackFileLoadAndDelete(benchmark::State& state)
{
    StackFixture& fixture = Fixture();
    for (auto _ : state)
        if (!StackFileLoadAndDelete(fixture.path_string)) state.SkipWithError("load failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(StackFileLoadAndDelete)->Unit(benchmark::kMicrosecond);

// Opening and closing the file stream alone, as each load above does: the
// part of a load's time that is the platform's file handle, not the reading.
void StackFileOpenClose(benchmark::State& state)
{
    StackFixture& fixture = Fixture();
    for (auto _ : state) {
        QVByteStream* stream = QVByteStreamOpenFile(
            fixture.path_string, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
        if (stream == nullptr) state.SkipWithError("open failed");
        QVByteStreamClose(&stream);
    }
}
BENCHMARK(StackFileOpenClose)->Unit(benchmark::kMicrosecond);

void RawFileRead(benchmark::State& state)
{
    StackFixture& fixture = Fixture();
    std::vector<char> buffer(fixture.bytes.size());
    for (auto _ : state) {
        FILE* file = fopen(fixture.path.c_str(), "rb");
        size_t read = file != nullptr ? fread(buffer.data(), 1, buffer.size(), file) : 0;
        if (file != nullptr) fclose(file);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(RawFileRead)->Unit(benchmark::kMicrosecond);

void StackFileSave(benchmark::State& state)
{
    StackFixture& fixture = Fixture();
    for (auto _ : state) {
        if (QVStackFileWrite(fixture.stack, fixture.path_string, 8100) != kQVStreamStatusNormal)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(StackFileSave)->Unit(benchmark::kMicrosecond);

void RawFileWrite(benchmark::State& state)
{
    StackFixture& fixture = Fixture();
    for (auto _ : state) {
        FILE* file = fopen(fixture.raw_path.c_str(), "wb");
        size_t written = file != nullptr ? fwrite(fixture.bytes.data(), 1, fixture.bytes.size(), file) : 0;
        if (file != nullptr) fclose(file);
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.bytes.size()));
}
BENCHMARK(RawFileWrite)->Unit(benchmark::kMicrosecond);

} // namespace
