// Text measured in a control's font, inherited from its stack, beside the
// graphics layer's cached measure of the same run in the same font: the
// difference is what finding the effective font and its record costs.

#include "QVControl.h"
#include "QVDeletedObjectPool.h"
#include "QVFont.h"
#include "QVStack.h"

#include "QVGPlatformText.h"
#include "QVGraphics.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const char kSample[] = "The quick brown fox jumps over the lazy dog";
constexpr uint16_t kPlain = 0x55;

struct Sample {
    QVStack* stack = new QVStack;
    QVControl* control = new QVControl;
    QVStringRef text = nullptr;

    Sample()
    {
        control->SetParent(stack);
        stack->SetFontAttributes(QVNAME("DejaVu Sans"), 14, kPlain);
        QVStringCreateWithCString(kSample, &text);
    }
    ~Sample()
    {
        QVValueRelease(text);
        control->ScheduleDeletion();
        stack->ScheduleDeletion();
        QVDeletedObjectPoolDrain();
    }
};

void BM_ControlMeasureText(benchmark::State& state)
{
    Sample sample;
    for (auto _ : state)
        benchmark::DoNotOptimize(sample.control->MeasureText(sample.text));
}
BENCHMARK(BM_ControlMeasureText);

void BM_GraphicsLayerMeasureText(benchmark::State& state)
{
    Sample sample;
    QVFont* font = sample.control->CreateEffectiveFont();
    QVGFont graphics_font {};
    if (font == nullptr || !font->GetGraphicsFont(graphics_font)) {
        state.SkipWithError("no platform font");
        QVFontRelease(font);
        return;
    }
    const QVChar* units = QVStringGetCharPtr(sample.text);
    uint32_t bytes = QVStringGetLength(sample.text) * uint32_t(sizeof(QVChar));
    QVGAffineTransform identity = QVGAffineTransformMakeIdentity();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            QVGContextMeasurePlatformText(nullptr, units, bytes, graphics_font, identity));
    font->Release();
}
BENCHMARK(BM_GraphicsLayerMeasureText);

} // namespace
