// Filtering 1,000,000 lines with a regular expression through the library's
// filter, beside the same pattern through Python 3's "re" over the same
// lines, and 100,000 lines with a wildcard pattern. The goal: no slower than
// Python.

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

// The linear congruential sequence the lines are made from (the peers make
// the same one).
struct Sequence {
    uint32_t seed = 2026;
    uint32_t operator()()
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    }
};

// Lines of 8 to 40 lower-case letters and digits, about a tenth of them
// matching, made once per run and written to a file for the peer.
const Lines& TheLines()
{
    static Lines lines = [] {
        Lines made;
        Sequence next;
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

// Filters the lines by the pattern in every iteration; the length of what
// was kept becomes the counter "kept".
void FilterLines(benchmark::State& state, const std::string& lines, const char* pattern_text,
    QVTextFilterKind kind, uint32_t line_count)
{
    QVStringRef text = nullptr;
    QVStringRef pattern = nullptr;
    if (!QVStringCreateWithNativeChars(lines.data(), uint32_t(lines.size()), &text)
        || !QVStringCreateWithCString(pattern_text, &pattern)) {
        state.SkipWithError("no memory");
        return;
    }
    QVExecContext context;
    uint32_t kept = 0;
    for (auto _ : state) {
        QVStringRef filtered = nullptr;
        QVTextFilter(context, text, pattern, kind, QVTextFilterChunk::Lines,
            QVTextFilterMode::Keep, filtered);
        if (filtered == nullptr) {
            state.SkipWithError("the filter failed");
            break;
        }
        kept = QVStringGetLength(filtered);
        QVValueRelease(filtered);
    }
    QVValueRelease(text);
    QVValueRelease(pattern);
    state.counters["kept"] = double(kept);
    state.SetItemsProcessed(int64_t(state.iterations()) * line_count);
}

void BM_FilterLinesWithRegexThroughTheEngine(benchmark::State& state)
{
    FilterLines(state, TheLines().text, kPattern, QVTextFilterKind::Regex, kLines);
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

// Filtering 100,000 lines with a wildcard pattern of six stars.
// bench/engine/run_wildcard_filter_bench.py makes the same lines for fnmatch
// of /usr/bin/python3 and prints the two side by side. The goal: no slower
// than the peer.
constexpr uint32_t kWildcardLines = 100000;
constexpr const char* kWildcardPattern = "*a*e*i*o*u*s";

// Lines of 20 to 59 lower-case letters (the driver makes the same ones).
std::string MakeWildcardLines()
{
    std::string text;
    Sequence next;
    for (uint32_t line = 0; line < kWildcardLines; line++) {
        uint32_t length = 20 + next() % 40;
        for (uint32_t index = 0; index < length; index++)
            text += char('a' + next() % 26);
        if (line + 1 < kWildcardLines) text += '\n';
    }
    return text;
}

void BM_FilterLinesWithWildcardThroughTheEngine(benchmark::State& state)
{
    FilterLines(state, MakeWildcardLines(), kWildcardPattern, QVTextFilterKind::Wildcard,
        kWildcardLines);
}
BENCHMARK(BM_FilterLinesWithWildcardThroughTheEngine)->Unit(benchmark::kMillisecond);

} // namespace
