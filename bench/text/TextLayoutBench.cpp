// Paragraph layout. 1 MB of styled text (2,500 paragraphs of 400 characters
// with bold and italic runs, of new words or of a vocabulary) made into
// paragraphs and laid out in DejaVu Sans 14 at a width of 400, the text
// measurement cache emptied before each round, beside Pango making and
// laying out a layout for each of the same paragraphs with the same
// attributes. Then one character typed into the
// middle paragraph of 10,000 and laid out (and taken out again), beside the
// same in a text of 10 paragraphs: an edit lays out its own paragraph only.

#include "PangoLayoutPeer.h"

#include "QVLine.h"
#include "QVParagraph.h"
#include "QVParagraphOwner.h"

#include "QVFont.h"

#include "QVGraphicsLayer.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kFace = "DejaVu Sans";
constexpr uint16_t kSize = 14;
constexpr int32_t kWidth = 400;
constexpr int kParagraphs = 2500;
constexpr size_t kCharacters = 400;

// What the paragraphs' field would give them: its font and width.
struct BenchOwner : QVParagraphOwner {
    QVFont* font = QVFont::Create(QVNAME(kFace), kSize, 0x55, true);
    ~BenchOwner() override { QVFontRelease(font); }
    QVFont* GetOwnerFont() override { return font; }
    void GetEffectiveFontAttrs(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style) override
    {
        r_name = QVNAME(kFace);
        r_size = kSize;
        r_style = 0x55;
    }
    int32_t GetTextWidth() override { return kWidth; }
};

// The same paragraphs for both sides: words of 2 to 9 letters, every
// seventh word bold and every eleventh italic. Without a vocabulary every
// word is new letters (no two paragraphs share a measure); with one, words
// come from that many made-up words, the first ones far more often, as the
// words of running text do.
struct Corpus {
    std::vector<std::string> texts;
    std::vector<std::vector<PeerRun>> runs;
    std::vector<QVStringRef> strings;
    std::vector<PeerParagraph> peer;

    explicit Corpus(int count, uint32_t vocabulary = 0)
    {
        uint32_t seed = 12345;
        auto next = [&]() {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7FFF;
        };
        auto make_word = [&]() {
            std::string word;
            const uint32_t letters = 2 + next() % 8;
            for (uint32_t letter = 0; letter < letters; letter++)
                word += char('a' + next() % 26);
            return word;
        };
        std::vector<std::string> words;
        for (uint32_t index = 0; index < vocabulary; index++)
            words.push_back(make_word());
        for (int index = 0; index < count; index++) {
            std::string text;
            std::vector<PeerRun> styled;
            for (int word = 0; text.size() < kCharacters; word++) {
                if (!text.empty()) text += ' ';
                const int start = int(text.size());
                if (words.empty()) {
                    text += make_word();
                } else {
                    const double pick = double(next()) / 32768.0;
                    text += words[size_t(double(words.size()) * pick * pick * pick)];
                }
                if (word % 7 == 3)
                    styled.push_back({ start, int(text.size()), 1, 0 });
                else if (word % 11 == 5)
                    styled.push_back({ start, int(text.size()), 0, 1 });
            }
            text.resize(kCharacters);
            for (PeerRun& run : styled)
                run.end = std::min(run.end, int(kCharacters));
            while (!styled.empty() && styled.back().start >= styled.back().end)
                styled.pop_back();
            texts.push_back(text);
            runs.push_back(styled);
        }
        for (size_t index = 0; index < texts.size(); index++) {
            QVStringRef string = nullptr;
            QVStringCreateWithNativeChars(
                texts[index].data(), uint32_t(texts[index].size()), &string);
            strings.push_back(string);
            peer.push_back({ texts[index].data(), int(texts[index].size()), runs[index].data(),
                int(runs[index].size()) });
        }
    }
    ~Corpus()
    {
        for (QVStringRef string : strings)
            QVValueRelease(string);
    }
};

// Fills a paragraph with one corpus paragraph, its runs styled.
void Fill(QVParagraph& paragraph, QVStringRef text, const std::vector<PeerRun>& runs)
{
    static const uint16_t kBold = QVFontStyleToTextStyle(kQVFontStyleBold);
    static const uint16_t kItalic = QVFontStyleToTextStyle(kQVFontStyleItalic);
    paragraph.SetText(text);
    for (const PeerRun& run : runs) {
        QVBlock* block = paragraph.GetBlocks()->GetPrevBlock();
        if (run.start > block->GetIndex()) block = block->Split(run.start);
        if (run.end < block->GetEnd()) block->Split(run.end);
        block->SetTextStyle(run.bold ? kBold : kItalic, true);
    }
}

uint32_t CountLines(const QVParagraph& paragraph)
{
    uint32_t count = 0;
    QVLine* head = paragraph.GetLines();
    QVLine* line = head;
    do {
        count++;
        line = line->GetNextLine();
    } while (line != head);
    return count;
}

// The first argument 1 empties the measurement cache before each round (the
// figure beside Pango), 0 leaves it warm; the second is the corpus's
// vocabulary (0 for words of new letters).
void BM_LayOutStyledText(benchmark::State& state)
{
    Corpus corpus(kParagraphs, uint32_t(state.range(1)));
    BenchOwner owner;
    const bool cold = state.range(0) != 0;
    uint32_t lines = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            QVGFlushCaches();
            state.ResumeTiming();
        }
        lines = 0;
        for (int index = 0; index < kParagraphs; index++) {
            QVParagraph paragraph;
            paragraph.SetOwner(&owner);
            Fill(paragraph, corpus.strings[size_t(index)], corpus.runs[size_t(index)]);
            paragraph.Open(owner.font);
            paragraph.Layout(true, false);
            lines += CountLines(paragraph);
            paragraph.Close();
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * kParagraphs * int64_t(kCharacters));
}
BENCHMARK(BM_LayOutStyledText)
    ->Args({ 1, 0 })
    ->Args({ 1, 5000 })
    ->Args({ 0, 5000 })
    ->Unit(benchmark::kMillisecond);

// The argument is the corpus's vocabulary, as above.
void BM_PangoLayOutStyledText(benchmark::State& state)
{
    Corpus corpus(kParagraphs, uint32_t(state.range(0)));
    PeerPango* pango = PeerPangoCreate();
    if (pango == nullptr) {
        state.SkipWithError("Pango has no font map");
        return;
    }
    int lines = 0;
    for (auto _ : state) {
        lines = PeerLayOutParagraphs(pango, corpus.peer.data(), kParagraphs, kFace, kSize, kWidth);
        benchmark::DoNotOptimize(lines);
    }
    PeerPangoDestroy(pango);
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * kParagraphs * int64_t(kCharacters));
}
BENCHMARK(BM_PangoLayOutStyledText)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

// A character typed into the middle paragraph of a laid-out text of the
// argument's paragraphs, laid out, then taken out and laid out again.
void BM_TypeIntoTheMiddleParagraph(benchmark::State& state)
{
    const int count = int(state.range(0));
    Corpus corpus(10);
    BenchOwner owner;
    QVListNode* ring = nullptr;
    QVParagraph* middle = nullptr;
    for (int index = 0; index < count; index++) {
        auto* paragraph = new QVParagraph;
        paragraph->SetOwner(&owner);
        paragraph->AppendTo(ring);
        Fill(*paragraph, corpus.strings[size_t(index % 10)], corpus.runs[size_t(index % 10)]);
        paragraph->Open(owner.font);
        paragraph->Layout(true, false);
        if (index == count / 2) middle = paragraph;
    }
    QVStringRef typed = nullptr;
    QVStringCreateWithNativeChars("x", 1, &typed);
    for (auto _ : state) {
        middle->SetFocusedIndex(200);
        middle->InsertText(typed, 0, 1);
        middle->Layout(false, false);
        middle->DeleteRange(200, 201, QVDeleteStyle::FromBefore);
        middle->Layout(false, false);
    }
    QVValueRelease(typed);
    QVParagraph* paragraph = static_cast<QVParagraph*>(ring);
    do {
        paragraph->Close();
        paragraph = paragraph->GetNextParagraph();
    } while (paragraph != ring);
    QVParagraphRingDestroy(ring);
}
BENCHMARK(BM_TypeIntoTheMiddleParagraph)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
