// Parsing against tokenizing: a generated 5 MB script of expression lines is
// read once by a bare tokenizer pass and once by the expression parser,
// which builds (and frees) a tree per line. The goal is that parsing costs
// at most four times the bare pass.

#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"
#include "QVScriptPoint.h"

#include "QVGlobals.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kScriptSize = 5 * 1024 * 1024;

// Lines of typical expressions: variables, numbers, literals, constants,
// built-in functions, handler calls, operators of every strength and
// comments.
const std::string& GeneratedScript()
{
    static const std::string script = [] {
        static const char* const kLines[] = {
            "(alpha + 12.5) * beta - gamma / 4 -- the first term",
            "\"some text\" & delta && \"more\" & comma",
            "the sqrt of (epsilon ^ 2 + zeta ^ 2) >= 0.5 and not eta",
            "abs(theta - iota) mod 360 div 90 wrap 4 # a comment",
            "average(kappa, lambda, 3, 4) < pi or mu = 7",
            "myHandler(nu, xi[1][\"key\"], omicron) = empty",
            "rho bitand 255 bitor sigma bitxor tau <> 0",
            "the length of upsilon contains \"abc\" and phi > chi",
            "-psi ^ 2 + (omega, alpha) & space & quote /* inline */ & tab",
        };
        std::string text;
        text.reserve(kScriptSize + 128);
        for (size_t line = 0; text.size() < kScriptSize; line++) {
            text += kLines[line % std::size(kLines)];
            text += '\n';
        }
        return text;
    }();
    return script;
}

class ScriptText {
public:
    ScriptText()
    {
        const std::string& script = GeneratedScript();
        QVStringCreateWithNativeChars(script.data(), static_cast<uint32_t>(script.size()), &m_text);
    }
    ~ScriptText() { QVValueRelease(m_text); }
    QVStringRef Get() const { return m_text; }

private:
    QVStringRef m_text { nullptr };
};

void BM_TokenizeScript(benchmark::State& state)
{
    ScriptText text;
    for (auto _ : state) {
        QVScriptPoint point(nullptr, nullptr, text.Get());
        size_t tokens = 0;
        for (;;) {
            QVTokenType type;
            QVParseResult result = point.NextToken(type);
            if (result == kQVParseNormal) {
                tokens++;
                continue;
            }
            if (result != kQVParseEndOfLine || point.NextLine() != kQVParseNormal) break;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GeneratedScript().size()));
}
BENCHMARK(BM_TokenizeScript)->Unit(benchmark::kMillisecond);

void BM_ParseScript(benchmark::State& state)
{
    ScriptText text;
    for (auto _ : state) {
        QVScriptHandlerList list;
        QVScriptHandler handler(QVScriptHandler::kCommand, false);
        handler.SetHandlerList(&list);
        QVScriptPoint point(nullptr, &list, text.Get());
        point.SetHandler(&handler);
        size_t failures = 0;
        for (;;) {
            QVExpression* root = nullptr;
            if (point.ParseExpression(kQVExpressionWhole, root) != kQVParseNormal) failures++;
            QVExpressionDelete(root);
            if (point.NextLine() != kQVParseNormal) break;
        }
        benchmark::DoNotOptimize(failures);
        QVParseErrors().Clear();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * GeneratedScript().size()));
}
BENCHMARK(BM_ParseScript)->Unit(benchmark::kMillisecond);


// Compiling whole scripts of many handlers, and one handler of many
// parameters: every new handler is checked against the handlers before it
// and every new parameter against the parameters before it, so the goal is
// that the time grows with the script's size alone (50,000 handlers within
// twelve times 5,000). The same holds for many declarations: globals (each
// checked against the script's and found among the engine's), constants,
// and script locals recompiled with "preservevariables" (each taking over
// the variable of its name from the compile before).

std::string ManyHandlersScript(int64_t count)
{
    std::string text;
    for (int64_t index = 0; index < count; index++) {
        std::string name = "handler" + std::to_string(index);
        text += "on " + name + " alpha, beta\n  put alpha into beta\nend " + name + "\n";
    }
    return text;
}

std::string ManyParametersScript(int64_t count)
{
    std::string text = "on wide ";
    for (int64_t index = 0; index < count; index++) {
        if (index > 0) text += ", ";
        text += "parameter" + std::to_string(index);
    }
    text += "\nend wide\n";
    return text;
}

// One declaration a line: "global gN", "constant kN = N" or "local vN",
// and a handler that uses the last one.
std::string ManyDeclarationsScript(const char* keyword, const char* prefix, int64_t count)
{
    const bool constant = strcmp(keyword, "constant") == 0;
    std::string text;
    for (int64_t index = 0; index < count; index++) {
        std::string number = std::to_string(index);
        text += std::string(keyword) + " " + prefix + number;
        if (constant) text += " = " + number;
        text += "\n";
    }
    text += "on useLast\n  return " + std::string(prefix) + std::to_string(count - 1) + "\nend useLast\n";
    return text;
}

void CompileScript(benchmark::State& state, const std::string& script)
{
    QVStringRef text = nullptr;
    QVStringCreateWithNativeChars(script.data(), static_cast<uint32_t>(script.size()), &text);
    for (auto _ : state) {
        QVScriptHandlerList list;
        bool compiled = list.Parse(nullptr, text);
        if (!compiled) state.SkipWithError("the script did not compile");
        benchmark::DoNotOptimize(compiled);
    }
    QVValueRelease(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}

void BM_CompileHandlers(benchmark::State& state)
{
    CompileScript(state, ManyHandlersScript(state.range(0)));
}
BENCHMARK(BM_CompileHandlers)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

void BM_CompileParameters(benchmark::State& state)
{
    CompileScript(state, ManyParametersScript(state.range(0)));
}
BENCHMARK(BM_CompileParameters)->Arg(40'000)->Unit(benchmark::kMillisecond);

void BM_CompileGlobals(benchmark::State& state)
{
    CompileScript(state, ManyDeclarationsScript("global", "gDeclared", state.range(0)));
}
BENCHMARK(BM_CompileGlobals)->Arg(5'000)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

void BM_CompileConstants(benchmark::State& state)
{
    CompileScript(state, ManyDeclarationsScript("constant", "kDeclared", state.range(0)));
}
BENCHMARK(BM_CompileConstants)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// Each pass compiles the script again into the same list, so each script
// local is taken over from the compile before.
void BM_RecompilePreservedLocals(benchmark::State& state)
{
    const std::string script = ManyDeclarationsScript("local", "vKept", state.range(0));
    QVStringRef text = nullptr;
    QVStringCreateWithNativeChars(script.data(), static_cast<uint32_t>(script.size()), &text);
    bool saved = g_properties.preserve_variables;
    g_properties.preserve_variables = true;
    QVScriptHandlerList list;
    if (!list.Parse(nullptr, text)) state.SkipWithError("the script did not compile");
    for (auto _ : state) {
        bool compiled = list.Parse(nullptr, text);
        if (!compiled) state.SkipWithError("the script did not compile");
        benchmark::DoNotOptimize(compiled);
    }
    g_properties.preserve_variables = saved;
    QVValueRelease(text);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}
BENCHMARK(BM_RecompilePreservedLocals)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// Handlers added one by one to a compiled list, each put into its sorted
// place.
void BM_AddHandlers(benchmark::State& state)
{
    std::vector<QVNameRef> names;
    for (int64_t index = 0; index < state.range(0); index++) {
        std::string name = "added" + std::to_string(index);
        QVStringRef string = nullptr;
        QVNameRef key = nullptr;
        QVStringCreateWithNativeChars(name.data(), static_cast<uint32_t>(name.size()), &string);
        QVNameCreate(string, &key);
        QVValueRelease(string);
        names.push_back(key);
    }
    for (auto _ : state) {
        QVScriptHandlerList list;
        for (QVNameRef name : names) {
            auto* handler = new QVScriptHandler(QVScriptHandler::kCommand, false);
            handler->SetName(name);
            list.AddHandler(QVScriptHandler::kCommand, handler);
        }
        benchmark::DoNotOptimize(list.GetHandlerCount(QVScriptHandler::kCommand));
    }
    for (QVNameRef name : names)
        QVValueRelease(name);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * state.range(0)));
}
BENCHMARK(BM_AddHandlers)->Arg(5'000)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

} // namespace
