// The sort command over 1,000,000 lines: a numeric sort of decimal numbers
// and a text sort of words, each of the texts run_sort_bench.py sorts with
// Python 3's sorted() and the matching key (goal: within 1.5 times).

#include "ScriptBenchSupport.h"

#include "QVParameter.h"

#include <string>

namespace {

constexpr uint32_t kLines = 1'000'000;

constexpr const char* kScript = "on sortNumeric pText\n"
                                "  sort lines of pText numeric\n"
                                "  return pText\n"
                                "end sortNumeric\n"
                                "on sortText pText\n"
                                "  sort lines of pText\n"
                                "  return pText\n"
                                "end sortText\n";

// The generator run_sort_bench.py repeats: a 32-bit linear congruence.
uint32_t Next(uint32_t& x_state)
{
    x_state = x_state * 1664525u + 1013904223u;
    return x_state;
}

// Numbers from 0 to 999999.99 with two decimals, one a line.
std::string NumbersText()
{
    std::string text;
    text.reserve(size_t(kLines) * 10);
    uint32_t state = 1;
    for (uint32_t index = 0; index < kLines; index++) {
        uint32_t value = Next(state) % 100'000'000u;
        text += std::to_string(value / 100);
        text += '.';
        text += char('0' + value / 10 % 10);
        text += char('0' + value % 10);
        text += '\n';
    }
    text.pop_back();
    return text;
}

// Words of six lower-case letters, one a line.
std::string WordsText()
{
    std::string text;
    text.reserve(size_t(kLines) * 7);
    uint32_t state = 7;
    for (uint32_t index = 0; index < kLines; index++) {
        uint32_t value = Next(state);
        for (int letter = 0; letter < 6; letter++) {
            text += char('a' + value % 26);
            value /= 26;
        }
        text += '\n';
    }
    text.pop_back();
    return text;
}

void SortLines(benchmark::State& state, const char* handler_name, const std::string& text)
{
    QVScriptHandlerList list;
    if (!QVBenchCompileScript(state, kScript, list)) return;
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(text.c_str(), &string)) {
        state.SkipWithError("no text");
        return;
    }
    QVNameRef handler = QVNAME(handler_name);
    for (auto _ : state) {
        auto* parameter = new QVParameter;
        parameter->SetValue(string);
        bool ran = QVBenchRunHandler(state, list, handler, parameter);
        QVParameterChainDelete(parameter);
        if (!ran) break;
    }
    QVValueRelease(string);
}

void BM_SortNumericLines(benchmark::State& state)
{
    SortLines(state, "sortNumeric", NumbersText());
}

void BM_SortTextLines(benchmark::State& state)
{
    SortLines(state, "sortText", WordsText());
}

} // namespace

BENCHMARK(BM_SortNumericLines)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTextLines)->Iterations(3)->Unit(benchmark::kMillisecond);
