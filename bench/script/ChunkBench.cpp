// Chunks of long texts: line 50,000 of a 100,000-line text read 1,000 times,
// beside a plain scan for the same line feed with memchr over the same text
// (goal: within 3 times the scan), and "the number of words of" a 10 MB
// text, which run_chunk_bench.py sets beside Python 3's len(text.split())
// (goal: within 2 times).

#include "ScriptBenchSupport.h"

#include "QVParameter.h"

#include <string.h>

#include <string>

namespace {

constexpr int kLines = 100000;
constexpr int kWantedLine = 50000;
constexpr int kReads = 1000;

constexpr const char* kScript = "on readLine pText\n"
                                "  repeat 1000\n"
                                "    get line 50000 of pText\n"
                                "  end repeat\n"
                                "  return it\n"
                                "end readLine\n"
                                "on countWords pText\n"
                                "  return the number of words of pText\n"
                                "end countWords\n";

// 100,000 lines of 19 characters and their line ends.
std::string LinesText()
{
    std::string text;
    text.reserve(kLines * 20);
    for (int index = 0; index < kLines; index++) {
        std::string line = "line " + std::to_string(index + 1);
        line.resize(19, '.');
        text += line;
        text += '\n';
    }
    return text;
}

// 10 MB of words of two to nine letters, separated by spaces and line ends:
// the text run_chunk_bench.py builds in Python.
std::string WordsText()
{
    std::string text;
    text.reserve(10'000'000);
    static const char* const kWords[] = { "lorem", "ipsum", "dolor", "sit", "amet", "consectetur",
        "adipiscing", "elit", "sed", "do" };
    for (uint32_t index = 0; text.size() < 10'000'000; index++) {
        text += kWords[index % 10];
        text += index % 12 == 11 ? '\n' : ' ';
    }
    return text;
}

void RunOnText(benchmark::State& state, const char* name, const std::string& text)
{
    QVScriptHandlerList list;
    if (!QVBenchCompileScript(state, kScript, list)) return;
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(text.c_str(), &string)) {
        state.SkipWithError("no text");
        return;
    }
    QVNameRef handler = QVNAME(name);
    for (auto _ : state) {
        auto* parameter = new QVParameter;
        parameter->SetValue(string);
        bool ran = QVBenchRunHandler(state, list, handler, parameter);
        QVParameterChainDelete(parameter);
        if (!ran) break;
    }
    QVValueRelease(string);
}

void BM_ChunkLineOfLongText(benchmark::State& state)
{
    RunOnText(state, "readLine", LinesText());
}

// The same 1,000 reads as a plain scan: memchr from line feed to line feed
// up to the wanted line, which is then copied.
void BM_ChunkLineByMemchr(benchmark::State& state)
{
    std::string text = LinesText();
    for (auto _ : state) {
        std::string line;
        for (int read = 0; read < kReads; read++) {
            const char* position = text.data();
            const char* end = text.data() + text.size();
            for (int skipped = 1; skipped < kWantedLine && position != nullptr; skipped++) {
                position = static_cast<const char*>(memchr(position, '\n', end - position));
                if (position != nullptr) position++;
            }
            const char* finish = static_cast<const char*>(memchr(position, '\n', end - position));
            line.assign(position, finish != nullptr ? finish : end);
            benchmark::DoNotOptimize(line);
        }
    }
}

void BM_ChunkNumberOfWords(benchmark::State& state)
{
    RunOnText(state, "countWords", WordsText());
}

} // namespace

BENCHMARK(BM_ChunkLineOfLongText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkLineByMemchr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkNumberOfWords)->Iterations(3)->Unit(benchmark::kMillisecond);
