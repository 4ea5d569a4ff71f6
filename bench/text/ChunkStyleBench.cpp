// Styling every 10th word of a 1 MB field: the textStyle of each such word
// set bold through the field's run write walk (the words' offsets found
// once, before the timing), beside Pango's pango_attr_list_change putting
// a bold weight on the same byte ranges of an attribute list. Each
// iteration starts from a field (and a list) without styles.

#include "QVField.h"
#include "QVFieldChunk.h"

#include "QVChunkMark.h"

#include "QVExecContext.h"
#include "QVTextStyle.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <pango/pango.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t kTextSize = 1024 * 1024;

struct Words {
    std::string text;
    // The [start, end) of every 10th word.
    std::vector<std::pair<uint32_t, uint32_t>> ranges;
};

// The text and its ranges are built on the first call and kept for the life of the process, so
// both benchmarks style exactly the same words. Each calls this before its loop, which keeps the
// building out of the timing.
const Words& StyledWords()
{
    static const Words words = [] {
        static const char* const kWords[] = { "lorem", "ipsum", "dolor", "sit", "amet",
            "consectetur", "adipiscing", "elit", "sed", "do", "eiusmod" };
        Words out;
        size_t index = 0;
        size_t line = 0;
        // The size is tested before a word is added, so the text ends a few bytes past kTextSize
        // rather than cutting a word short.
        while (out.text.size() < kTextSize) {
            const std::string word = kWords[index % 11];
            const uint32_t start = uint32_t(out.text.size());
            out.text += word;
            // The end is taken before the separator is added, so a range covers the word alone.
            // Index 0 gives [0, 5) for "lorem"; the ten words before index 10 take 62 bytes with
            // their separators, so "eiusmod" gives [62, 69).
            if (index % 10 == 0) out.ranges.emplace_back(start, uint32_t(out.text.size()));
            line += word.size() + 1;
            // The count includes the separator: after "eiusmod" it is 70 and a space follows, then
            // "lorem" makes it 76 and the line ends.
            out.text += line > 70 ? '\n' : ' ';
            if (line > 70) line = 0;
            index++;
        }
        return out;
    }();
    return words;
}

void BM_FieldTextStyleEveryTenthWord(benchmark::State& state)
{
    const Words& words = StyledWords();
    QVStringRef text = nullptr;
    QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(words.text.data()),
        uint32_t(words.text.size()), &text);
    QVTextStyle style = 0;
    QVTextStyleSetWord(style, QVTextStyleWord::kBold, true);
    const uint16_t bold = uint16_t(style);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QVField> field(new QVField);
        field->SetFlagValue(kQVFieldFlagSharedText, true);
        field->SetPlainText(0, text);
        QVExecContext context;
        QVObjectChunkRef ref;
        ref.object = field.get();
        QVPropertyTarget target;
        target.object = field.get();
        // The target points at ref, so moving ref.mark in the loop below is enough to aim the same
        // target at the next word.
        target.chunk = &ref;
        state.ResumeTiming();
        for (const auto& range : words.ranges) {
            ref.mark.start = range.first;
            ref.mark.finish = range.second;
            QVFieldWriteRunAttribute(
                context, target, [bold](QVBlock& block) { block.SetTextStyle(bold, true); });
        }
        state.PauseTiming();
        // Reset here, while the timing is paused; left to the end of the scope, the field would be
        // destroyed after the timing resumes.
        field.reset();
        state.ResumeTiming();
    }
    QVValueRelease(text);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.ranges.size()));
}
BENCHMARK(BM_FieldTextStyleEveryTenthWord)
    ->Name("ChunkStyle/field-every-10th-word")
    ->Unit(benchmark::kMillisecond);

void BM_PangoAttrListChangeEveryTenthWord(benchmark::State& state)
{
    const Words& words = StyledWords();
    for (auto _ : state) {
        PangoAttrList* list = pango_attr_list_new();
        for (const auto& range : words.ranges) {
            PangoAttribute* attribute = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
            attribute->start_index = range.first;
            attribute->end_index = range.second;
            // The list takes ownership of the attribute, so it is not freed here; the unref below
            // releases it with the list.
            pango_attr_list_change(list, attribute);
        }
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        pango_attr_list_unref(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.ranges.size()));
}
BENCHMARK(BM_PangoAttrListChangeEveryTenthWord)
    ->Name("ChunkStyle/peer-pango_attr_list_change")
    ->Unit(benchmark::kMillisecond);

} // namespace
