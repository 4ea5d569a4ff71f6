// Reading a 100 MB text file line by line through the library's channel
// reader, beside Python 3's "for line in f" over the same file; and reading
// it in binary blocks through the reader, beside plain read(2) calls. The
// goals: lines no slower than Python, binary blocks within 1.2 times read(2).

#include "QVFileCommands.h"
#include "QVSystemServices.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Writes one temporary text file on first use and times four ways of reading it to the end: lines
// and blocks through the channel reader, lines in a Python child process, and blocks with read
// calls. The two reader benchmarks differ only in the request and encoding they pass to
// ReadThrough, which opens the stream anew in each pass. The file and its path live in one static
// TextFile that all four share, so they see identical bytes.
constexpr size_t kFileBytes = 100u << 20;
constexpr uint32_t kBlockBytes = 65536;

struct TextFile {
    std::string path;
    QVStringRef path_string { nullptr };
};

// Lines of 20 to 120 characters, made once per run.
const TextFile& File()
{
    static TextFile file = [] {
        QVServicesCreate();
        TextFile made;
        // mkstemp overwrites the X characters in place, so this must be a writable array, and the
        // path is copied from it only after the call.
        char pattern[] = "/tmp/qvreadbenchXXXXXX";
        int descriptor = mkstemp(pattern);
        made.path = pattern;
        std::string line;
        std::vector<char> block;
        block.reserve(kFileBytes);
        uint32_t seed = 12345;
        // The size is tested only between lines, so the file ends on a whole line and can pass
        // kFileBytes by up to 119 bytes.
        while (block.size() < kFileBytes) {
            seed = seed * 1103515245u + 12345u;
            // Uses the upper half of the seed, whose bits vary better than the low ones. The first
            // seed is 3554416254 with upper half 54236, so the line gets 20 + 36 = 56 letters, and
            // as the seed modulo 26 is 12 it starts at 'm'.
            size_t length = 20 + (seed >> 16) % 100;
            for (size_t index = 0; index < length; index++)
                block.push_back(char('a' + (index + seed) % 26));
            block.push_back('\n');
        }
        if (descriptor >= 0) {
            (void)!write(descriptor, block.data(), block.size());
            close(descriptor);
        }
        QVStringCreateWithCString(made.path.c_str(), &made.path_string);
        return made;
    }();
    return file;
}

// Reads the whole file through the reader by the request, one read a pass.
void ReadThrough(benchmark::State& state, uint32_t encoding, const QVReadRequest& request)
{
    const TextFile& file = File();
    for (auto _ : state) {
        QVByteStream* stream = QVByteStreamOpenFile(
            file.path_string, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
        if (stream == nullptr) {
            state.SkipWithError("cannot open the file");
            return;
        }
        QVExecContext context;
        size_t reads = 0;
        for (;;) {
            QVValueRef value = nullptr;
            uint32_t status = QVFilesReadFromStreamDirect(context, stream, encoding, request, value);
            // Released before the status is tested, so a value that arrives together with the last
            // status is not leaked.
            if (value != nullptr) QVValueRelease(value);
            reads++;
            // Any status but normal ends the pass, end of file and errors alike, and the count
            // includes that last call.
            if (status != kQVReadStatusNormal) break;
        }
        benchmark::DoNotOptimize(reads);
        QVByteStreamClose(&stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

void BM_ReadLinesThroughTheEngine(benchmark::State& state)
{
    QVReadRequest request = {};
    request.count = 1;
    request.unit = kQVUnitLine;
    request.timeout = kQVReadForever;
    ReadThrough(state, kQVChannelEncodingNative, request);
}
BENCHMARK(BM_ReadLinesThroughTheEngine)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer: Python 3 times its own loop and prints the seconds it took.
void BM_ReadLinesWithPython(benchmark::State& state)
{
    const TextFile& file = File();
    // Python reads the clock inside the script, so opening and looping are timed but starting the
    // interpreter is not. The script uses only double quotes because the shell receives it in
    // single quotes; the path follows as argv[1].
    std::string command = "/usr/bin/python3 -c 'import sys, time\n"
                          "start = time.perf_counter()\n"
                          "n = 0\n"
                          "with open(sys.argv[1], \"r\") as f:\n"
                          "    for line in f: n += 1\n"
                          "print(time.perf_counter() - start)' "
        + file.path;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = 0;
        // The null test must come first, since fscanf cannot take a null pipe. Output that does
        // not start with a number is treated as a failed run.
        if (pipe == nullptr || fscanf(pipe, "%lf", &seconds) != 1) {
            if (pipe != nullptr) pclose(pipe);
            state.SkipWithError("/usr/bin/python3 did not run");
            return;
        }
        pclose(pipe);
        // With UseManualTime the reported time is what is set here, so each completed pass has to
        // set it.
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}
BENCHMARK(BM_ReadLinesWithPython)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

void BM_ReadBlocksThroughTheEngine(benchmark::State& state)
{
    QVReadRequest request = {};
    // A pass takes 1600 full blocks for the 100 MB, plus a short one for whatever the last line
    // added.
    request.count = kBlockBytes;
    request.unit = kQVUnitByte;
    request.timeout = kQVReadForever;
    ReadThrough(state, kQVChannelEncodingBinary, request);
}
BENCHMARK(BM_ReadBlocksThroughTheEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadBlocksWithReadCalls(benchmark::State& state)
{
    const TextFile& file = File();
    std::vector<char> buffer(kBlockBytes);
    for (auto _ : state) {
        int descriptor = open(file.path.c_str(), O_RDONLY);
        size_t total = 0;
        // Stops at 0 for end of file and at -1 for an error; short reads are simply added up.
        ssize_t got = 0;
        while ((got = read(descriptor, buffer.data(), buffer.size())) > 0) total += size_t(got);
        close(descriptor);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}
BENCHMARK(BM_ReadBlocksWithReadCalls)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
