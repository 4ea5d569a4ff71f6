// Typing into a field: characters typed one at a time at the insertion
// point of paragraph 5,000 of a 10,000-paragraph field (400 by 300, DejaVu
// Sans 14), each laid out and its band redrawn into the field's picture,
// beside the same in a field of 10 paragraphs; and Pango, a layout for each
// of 10,000 paragraphs, inserting each character into the middle one,
// laying it out and drawing its band into a Cairo surface.

#include "PangoLayoutPeer.h"

#include "QVField.h"
#include "QVParagraph.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVGraphicsContext.h"

#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 400;
constexpr uint32_t kHeight = 300;

std::string ParagraphText(int index)
{
    return "Paragraph " + std::to_string(index) + " of the field, with some words to wrap.";
}

// A stack with an open card and its focused field of the given paragraphs.
struct TypingScene {
    explicit TypingScene(int count)
    {
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetNameFromCString("Bench");
        stack->SetIdValue(1);
        stack->SetRectValue({ 0, 0, uint16_t(kWidth), uint16_t(kHeight) });
        dispatcher->AppendStack(stack);
        card->SetIdValue(stack->NewObjectId());
        card->SetRectValue({ 0, 0, uint16_t(kWidth), uint16_t(kHeight) });
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        field->SetIdValue(stack->NewObjectId());
        field->SetParent(stack);
        field->SetRectValue({ 0, 0, uint16_t(kWidth), uint16_t(kHeight) });
        stack->AddControl(field);
        card->AppendReference(field->GetId());
        QVExecContext context;
        field->SetTextFont(context, 0, QVSTR("DejaVu Sans"));
        const uint32_t size = 14;
        field->SetTextSize(context, 0, &size);
        auto* record = new QVFieldCardData(card->GetId());
        QVListNode* ring = nullptr;
        for (int index = 0; index < count; index++) {
            auto* paragraph = new QVParagraph;
            QVStringRef text = nullptr;
            QVStringCreateWithCString(ParagraphText(index).c_str(), &text);
            paragraph->SetText(text);
            QVValueRelease(text);
            paragraph->AppendTo(ring);
        }
        record->SetParagraphs(ring);
        field->SetCardData(record, card->GetId());
        field->Open();
        card->Open();
        stack->SetKeyFocusControl(field);
        // The insertion point in the middle paragraph, in view.
        int32_t offset = 0;
        for (int index = 0; index < count / 2; index++)
            offset += int32_t(ParagraphText(index).size()) + 1;
        field->SelectOffsets(offset + 20, offset + 20, false);
        field->ShowCursor(true, true);
        pixels.assign(size_t(kWidth) * kHeight, 0xFFFFFFFF);
        picture = QVGraphicsContext::CreateWithPixels(
            kWidth, kHeight, kWidth * 4, pixels.data(), kQVGHasAlpha);
    }
    ~TypingScene()
    {
        QVUndoListClear();
        stack->SetKeyFocusControl(nullptr);
        card->Close();
        while (field->IsOpen())
            field->Close();
        dispatcher->RemoveStack(stack);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
    }
    TypingScene(const TypingScene&) = delete;
    TypingScene& operator=(const TypingScene&) = delete;

    // The band of the focused paragraph drawn again, as the window's
    // redraw of the typed line would.
    void RedrawBand()
    {
        QVRectangle band = field->GetCursorRect();
        band.x = 0;
        band.width = uint16_t(kWidth);
        band.y = int16_t(band.y - 4);
        band.height = uint16_t(band.height + 8);
        field->Draw(*picture, band, QVDrawIsolation::Isolated, QVDrawSprite::No);
    }

    QVDispatcher* dispatcher { new QVDispatcher };
    QVStack* stack { new QVStack };
    QVCard* card { new QVCard };
    QVField* field { new QVField };
    std::vector<uint32_t> pixels;
    std::unique_ptr<QVGraphicsContext> picture;

private:
    QVObject* m_savedDispatcher { nullptr };
};

// Each round types 100 characters and takes them out again with one undo,
// so the paragraph stays the same length from round to round.
void BM_FieldTyping(benchmark::State& state)
{
    TypingScene scene(int(state.range(0)));
    QVStringRef typed = nullptr;
    QVStringCreateWithCString("x", &typed);
    for (auto _ : state) {
        for (int step = 0; step < 100; step++) {
            scene.field->InsertTypedText(typed);
            scene.RedrawBand();
        }
        state.PauseTiming();
        QVUndoListUndo();
        QVUndoListClear();
        int32_t start = 0;
        int32_t end = 0;
        scene.field->GetSelectedOffsets(start, end);
        scene.field->SelectOffsets(start, start, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    QVValueRelease(typed);
}
BENCHMARK(BM_FieldTyping)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PangoFieldTyping(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<std::string> texts;
    for (int index = 0; index < count; index++)
        texts.push_back(ParagraphText(index));
    PeerTyping* typing = PeerTypingCreate(count, [&]() {
        static std::vector<const char*> pointers;
        pointers.clear();
        for (const std::string& text : texts)
            pointers.push_back(text.c_str());
        return pointers.data();
    }(), "DejaVu Sans", 14, int(kWidth), int(kHeight));
    if (typing == nullptr) {
        state.SkipWithError("Pango could not be set up");
        return;
    }
    for (auto _ : state) {
        for (int step = 0; step < 100; step++)
            PeerTypingType(typing, count / 2, 20 + step);
        state.PauseTiming();
        PeerTypingReset(typing, count / 2, texts[size_t(count / 2)].c_str());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    PeerTypingDestroy(typing);
}
BENCHMARK(BM_PangoFieldTyping)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
