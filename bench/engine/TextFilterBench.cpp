// Filtering 1,000,000 lines with a regular expression through the library's
// filter, beside the same pattern through Python 3's "re" over the same
// lines. The goal: no slower than Python.

#include "QVTextSearch.h"

#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

constexpr uint32_t kLines = 1000000;
constexpr const char* kPattern = "^[a-f]+[0-9]{2,}x";

struct Lines {
    std::string text;
    std::string path;
};

// Lines of 8 to 40 lower-case letters and digits, about a tenth of them
// matching, made once per run and written to a file for the peer.
const Lines& TheLines()
{
    static Lines lines = [] {
        Lines made;
        uint32_t seed = 2026;
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7FFF;
        };
        for (uint32_t line = 0; line < kLines; line++) {
            uint32_t length = 8 + next() % 33;
            bool matching = next() % 10 == 0;
            for (uint32_t index = 0; index < length; index++) {
                if (matching && index < 3)
                    made.text += char('a' + next() % 6);
                else if (matching && index < 5)
                    made.text += char('0' + next() % 10);
                else if (matching && index == 5)
                    made.text += 'x';
                else
                    made.text += char(index % 3 == 0 ? '0' + next() % 10 : 'a' + next() % 26);
            }
            if (line + 1 < kLines) made.text += '\n';
        }
        char pattern[] = "/tmp/qvfilterbenchXXXXXX";
        int descriptor = mkstemp(pattern);
        made.path = pattern;
        if (descriptor >= 0) {
            ssize_t written = write(descriptor, made.text.data(), made.text.size());
            (void)written;
            close(descriptor);
        }
        return made;
    }();
    return lines;
}

void BM_FilterLinesWithRegexThroughTheEngine(benchmark::State& state)
{
    const Lines& lines = TheLines();
    QVStringRef text = nullptr;
    QVStringRef pattern = nullptr;
    if (!QVStringCreateWithNativeChars(lines.text.data(), uint32_t(lines.text.size()), &text)
        || !QVStringCreateWithCString(kPattern, &pattern)) {
        state.SkipWithError("no memory");
        return;
    }
    QVExecContext context;
    uint32_t kept = 0;
    for (auto _ : state) {
        QVStringRef filtered = nullptr;
        QVTextFilter(context, text, pattern, QVTextFilterKind::Regex, QVTextFilterChunk::Lines,
            QVTextFilterMode::Keep, filtered);
        if (filtered == nullptr) {
            state.SkipWithError("the filter failed");
            break;
        }
        kept = QVStringGetLength(filtered);
        QVValueRelease(filtered);
    }
    benchmark::DoNotOptimize(kept);
    QVValueRelease(text);
    QVValueRelease(pattern);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_FilterLinesWithRegexThroughTheEngine)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: Python 3 times its own filter over the lines and prints the
// seconds it took.
void BM_FilterLinesWithPythonRe(benchmark::State& state)
{
    const Lines& lines = TheLines();
    std::string command = std::string("/usr/bin/python3 -c 'import re, sys, time\n"
                                      "text = open(sys.argv[1]).read()\n"
                                      "start = time.perf_counter()\n"
                                      "pattern = re.compile(r\"")
        + kPattern
        + "\")\n"
          "kept = \"\\n\".join(l for l in text.split(\"\\n\") if pattern.search(l))\n"
          "print(time.perf_counter() - start)' "
        + lines.path;
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        double seconds = 0;
        if (pipe == nullptr || fscanf(pipe, "%lf", &seconds) != 1) {
            if (pipe != nullptr) pclose(pipe);
            state.SkipWithError("/usr/bin/python3 did not run");
            return;
        }
        pclose(pipe);
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLines);
}
BENCHMARK(BM_FilterLinesWithPythonRe)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

} // namespace
