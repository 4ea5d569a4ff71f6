// Property access from a script "repeat" loop: each pass sets and reads
// global properties of four value types (a string, a flag, a small integer
// and a custom type), so that the cost of the typed getters and setters and
// the conversions around them shows in an instruction count. Beside it, the
// compiling of a script of chunk expressions, for the cost of their parsing.

#include "ScriptBenchSupport.h"

#include <string>

namespace {

// A short run, for an instruction counter.
constexpr int64_t kProfiledPasses = 20'000;

std::string PropertyScript(int64_t passes)
{
    return "on caller\n"
           "  repeat with i = 1 to "
        + std::to_string(passes)
        + "\n"
          "    set the itemdelimiter to \";\"\n"
          "    put the itemdelimiter into d\n"
          "    set the casesensitive to true\n"
          "    put the casesensitive into c\n"
          "    set the centurycutoff to 40\n"
          "    put the centurycutoff into y\n"
          "    set the numberformat to \"0.00\"\n"
          "    put the numberformat into f\n"
          "  end repeat\n"
          "end caller\n";
}

void BM_PropertyLoopForProfiling(benchmark::State& state)
{
    QVBenchRunCaller(state, PropertyScript(kProfiledPasses).c_str(), kProfiledPasses * 8);
}

// 2,000 handlers, each putting a text chunk of a variable into a chunk of
// another, reading a chunk of a field and putting a range of items.
std::string ChunkScript()
{
    std::string script;
    for (int index = 0; index < 2000; index++) {
        script += "on chunks" + std::to_string(index) + " x, y\n"
            + "  put word 2 of item 3 of line 4 of x into char 1 to 3 of y\n"
            + "  get the last word of line (y + 1) of field \"list\" of card 2\n"
            + "  put item 2 to 5 of the second line of y after word 3 of x\n"
            + "end chunks" + std::to_string(index) + "\n";
    }
    return script;
}

void BM_ChunkParseForProfiling(benchmark::State& state)
{
    std::string script = ChunkScript();
    for (auto _ : state) {
        QVScriptHandlerList list;
        if (!QVBenchCompileScript(state, script.c_str(), list)) return;
    }
    state.SetItemsProcessed(state.iterations() * 2000 * 3);
}

} // namespace

BENCHMARK(BM_PropertyLoopForProfiling)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChunkParseForProfiling)->Iterations(1)->Unit(benchmark::kMillisecond);
