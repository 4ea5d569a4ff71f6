// Loops and text building through the statement runners: a counting loop
// that adds to a variable ten million times, "repeat for each line" over a
// 50 MB text, and a 10 MB string built with "put ... after".
// run_statement_bench.py runs the same programs in Python 3 beside them; the
// goal is to be no slower.

#include "ScriptBenchSupport.h"

#include "QVParameter.h"

#include <string>

namespace {

constexpr const char* kScript = "on countUp\n"
                                "  put 0 into total\n"
                                "  repeat with i = 1 to 10000000\n"
                                "    add i to total\n"
                                "  end repeat\n"
                                "  return total\n"
                                "end countUp\n"
                                "on countLines pText\n"
                                "  put 0 into n\n"
                                "  repeat for each line l in pText\n"
                                "    add 1 to n\n"
                                "  end repeat\n"
                                "  return n\n"
                                "end countLines\n"
                                "on buildText\n"
                                "  put empty into s\n"
                                "  repeat 1000000\n"
                                "    put \"0123456789\" after s\n"
                                "  end repeat\n"
                                "  return s\n"
                                "end buildText\n";

// 50 MB of 49-character lines and their line ends.
QVStringRef MakeLines()
{
    std::string line(49, 'x');
    line += '\n';
    std::string text;
    text.reserve(50'000'000);
    while (text.size() + line.size() <= 50'000'000)
        text += line;
    QVStringRef string = nullptr;
    QVStringCreateWithCString(text.c_str(), &string);
    return string;
}

void RunHandler(benchmark::State& state, const char* name, QVValueRef argument)
{
    QVScriptHandlerList list;
    if (!QVBenchCompileScript(state, kScript, list)) return;
    QVNameRef handler = QVNAME(name);
    for (auto _ : state) {
        QVParameter* parameter = nullptr;
        if (argument != nullptr) {
            parameter = new QVParameter;
            parameter->SetValue(argument);
        }
        bool ran = QVBenchRunHandler(state, list, handler, parameter);
        QVParameterChainDelete(parameter);
        if (!ran) break;
    }
}

void BM_RepeatWithAdd(benchmark::State& state)
{
    RunHandler(state, "countUp", nullptr);
}

void BM_RepeatForEachLine(benchmark::State& state)
{
    QVStringRef lines = MakeLines();
    RunHandler(state, "countLines", lines);
    QVValueRelease(lines);
}

void BM_PutAfter(benchmark::State& state)
{
    RunHandler(state, "buildText", nullptr);
}

} // namespace

BENCHMARK(BM_RepeatWithAdd)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatForEachLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PutAfter)->Iterations(1)->Unit(benchmark::kMillisecond);
