// Drawing a card: a 400 by 300 card showing 100 controls, each filling its
// rectangle, drawn whole into a raster through the graphics context, and
// the same card drawn over one small dirty rectangle (only the controls
// that meet it draw).

#include "QVCard.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVContext.h"
#include "QVGraphicsContext.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A stack with one card is built and opened once per benchmark, then the card is drawn repeatedly
// into one raster with alpha; setup stays outside the timed loop. The controls form a ten by ten
// grid, which makes it predictable how many of them a dirty rectangle meets.
constexpr uint16_t kWidth = 400;
constexpr uint16_t kHeight = 300;
constexpr uint32_t kControls = 100;

// Draws its whole rectangle whatever dirty rectangle is passed in. The low 16 bits of the
// multiplied id give red, so neighbouring controls differ in colour.
class FilledControl : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        QVColor color {};
        color.red = uint16_t(GetId() * 2654435761u);
        color.blue = 0x8000;
        context.SetForeground(color);
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        context.FillRect(GetRect(), QVShapeInset::kOnEdge);
    }
};

struct DrawnCard {
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;

    DrawnCard()
    {
        stack->SetRectValue({ 0, 0, kWidth, kHeight });
        card->SetParent(stack);
        card->SetSize(kWidth, kHeight);
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        for (uint32_t index = 0; index < kControls; index++) {
            auto* control = new FilledControl;
            control->SetIdValue(stack->NewObjectId());
            // Cells are 40 by 30 with a gap of 4 each way: index 57 lands at 280, 150.
            control->SetRectValue({ int16_t(index % 10 * 40), int16_t(index / 10 * 30), 36, 26 });
            stack->AddControl(control);
            card->AddObject(control);
        }
        card->Open();
    }
    // Closes the card and clears the current card before the stack goes; the stack is the only
    // object deleted here.
    ~DrawnCard()
    {
        card->Close();
        stack->SetCurrentCard(nullptr);
        delete stack;
    }
};

void BM_CardDrawWhole(benchmark::State& state)
{
    DrawnCard drawn;
    auto context = QVGraphicsContext::CreateWithRaster(kWidth, kHeight, kQVGHasAlpha);
    for (auto _ : state) drawn.card->Draw(*context, { 0, 0, kWidth, kHeight });
    state.SetItemsProcessed(int64_t(state.iterations()) * kControls);
}
BENCHMARK(BM_CardDrawWhole);

void BM_CardDrawSmallDirtyRect(benchmark::State& state)
{
    DrawnCard drawn;
    auto context = QVGraphicsContext::CreateWithRaster(kWidth, kHeight, kQVGHasAlpha);
    // This area spans 100 to 120 both ways and overlaps just the control with index 32, at 80, 90;
    // the next column and row begin at 120.
    for (auto _ : state) drawn.card->Draw(*context, { 100, 100, 20, 20 });
}
BENCHMARK(BM_CardDrawSmallDirtyRect);

} // namespace
