// Finding text near the end of a 10 MB field: the field's find in string
// mode, exact and caseless, beside memmem over the same bytes (exact) and
// ICU's usearch over the same UTF-16 text (caseless, primary strength).
// The field's text is words on lines of about 60 characters; the word
// looked for comes once, 200 bytes before the end. The walk along the
// paragraph ring alone is measured too: it bounds from below the first
// find after an edit, measured as well.

#include "QVField.h"
#include "QVParagraph.h"

#include "QVListNode.h"

#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <unicode/usearch.h>
#include <unicode/ustring.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kTextSize = 10 * 1024 * 1024;
constexpr uint32_t kStringMode = 5;
const char kNeedle[] = "quixotically";

const std::string& Haystack()
{
    static const std::string text = [] {
        static const char* const kWords[] = { "alpha", "beta", "gamma", "delta", "epsilon",
            "zeta", "eta", "theta", "iota", "kappa" };
        std::string out;
        out.reserve(kTextSize + 64);
        size_t word = 0;
        size_t line = 0;
        while (out.size() < kTextSize - 200) {
            const char* next = kWords[word++ % 10];
            out += next;
            line += std::strlen(next) + 1;
            if (line > 60) {
                out += '\n';
                line = 0;
            } else {
                out += ' ';
            }
        }
        out += kNeedle;
        while (out.size() < kTextSize)
            out += " tail";
        return out;
    }();
    return text;
}

struct FindScene {
    FindScene()
    {
        field->SetFlagValue(kQVFieldFlagSharedText, true);
        QVStringRef text = nullptr;
        QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(Haystack().data()),
            uint32_t(Haystack().size()), &text);
        field->SetPlainText(0, text);
        QVValueRelease(text);
        QVStringCreateWithCString(kNeedle, &needle);
    }
    ~FindScene() { QVValueRelease(needle); }
    FindScene(const FindScene&) = delete;
    FindScene& operator=(const FindScene&) = delete;

    std::unique_ptr<QVField> field { new QVField };
    QVStringRef needle { nullptr };
};

template<bool Caseless> void BM_FieldFindNearTheEnd(benchmark::State& state)
{
    FindScene scene;
    QVExecContext context;
    context.SetStringOptions(Caseless ? uint32_t(kQVExecStringCaseless) : 0u);
    // The find must answer the needle's one place, not only that it found.
    int32_t found_start = -1;
    int32_t found_end = -1;
    if (!scene.field->Find(context, 0, kStringMode, scene.needle, false, true)
        || !scene.field->GetFoundRange(false, found_start, found_end)
        || size_t(found_start) != Haystack().find(kNeedle)) {
        state.SkipWithError("found at the wrong place");
        return;
    }
    QVFieldSetFound(nullptr);
    for (auto _ : state) {
        bool found = scene.field->Find(context, 0, kStringMode, scene.needle, false, false);
        if (!found) state.SkipWithError("not found");
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextSize));
}
BENCHMARK_TEMPLATE(BM_FieldFindNearTheEnd, false)->Name("FieldFind/exact")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_FieldFindNearTheEnd, true)->Name("FieldFind/caseless")->Unit(benchmark::kMillisecond);

// The same exact find when the text changed since the last one: a
// character typed into the first line and taken out again (untimed) before
// each find, which then searches the paragraphs where they lie.
void BM_FieldFindAfterAnEdit(benchmark::State& state)
{
    FindScene scene;
    QVExecContext context;
    context.SetStringOptions(0);
    QVStringRef letter = nullptr;
    QVStringCreateWithCString("x", &letter);
    for (auto _ : state) {
        state.PauseTiming();
        auto* first = static_cast<QVParagraph*>(scene.field->ResolveParagraphs(0));
        first->SetFocusedIndex(0);
        first->InsertText(letter, 0, 1);
        first->DeleteRange(0, 1, QVDeleteStyle::Plain);
        state.ResumeTiming();
        bool found = scene.field->Find(context, 0, kStringMode, scene.needle, false, false);
        if (!found) state.SkipWithError("not found");
        benchmark::DoNotOptimize(found);
    }
    QVValueRelease(letter);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextSize));
}
BENCHMARK(BM_FieldFindAfterAnEdit)->Name("FieldFind/exact-after-an-edit")->Unit(benchmark::kMillisecond);

void BM_MemmemNearTheEnd(benchmark::State& state)
{
    const std::string& text = Haystack();
    for (auto _ : state) {
        const void* hit = memmem(text.data(), text.size(), kNeedle, sizeof kNeedle - 1);
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextSize));
}
BENCHMARK(BM_MemmemNearTheEnd)->Name("FieldFind/peer-memmem")->Unit(benchmark::kMillisecond);

void BM_UsearchNearTheEnd(benchmark::State& state)
{
    const std::string& text = Haystack();
    std::u16string haystack(text.begin(), text.end());
    std::u16string needle(kNeedle, kNeedle + sizeof kNeedle - 1);
    UErrorCode status = U_ZERO_ERROR;
    UStringSearch* search = usearch_open(reinterpret_cast<const UChar*>(needle.data()),
        int32_t(needle.size()), reinterpret_cast<const UChar*>(haystack.data()),
        int32_t(haystack.size()), "en", nullptr, &status);
    if (U_FAILURE(status)) {
        state.SkipWithError("usearch_open failed");
        return;
    }
    ucol_setStrength(usearch_getCollator(search), UCOL_PRIMARY);
    usearch_reset(search);
    for (auto _ : state) {
        status = U_ZERO_ERROR;
        const int32_t hit = usearch_first(search, &status);
        benchmark::DoNotOptimize(hit);
    }
    usearch_close(search);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextSize));
}
BENCHMARK(BM_UsearchNearTheEnd)->Name("FieldFind/peer-usearch")->Unit(benchmark::kMillisecond);

} // namespace
namespace {

// The floor under the field's find: the walk along the paragraph ring alone,
// reading no text. The paragraphs of a 10 MB field lie apart in memory (each
// with its text and runs), so each step waits on memory.
void BM_ParagraphRingWalk(benchmark::State& state)
{
    FindScene scene;
    QVListNode* ring = scene.field->ResolveParagraphs(0);
    for (auto _ : state) {
        size_t count = 0;
        QVListNode* node = ring;
        do {
            node = node->GetNext();
            count++;
        } while (node != ring);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTextSize));
}
BENCHMARK(BM_ParagraphRingWalk)->Name("FieldFind/ring-walk")->Unit(benchmark::kMillisecond);

} // namespace
