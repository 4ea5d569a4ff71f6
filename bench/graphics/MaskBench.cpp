// The blur of a 512 by 512 mask at growing sizes (its cost should not grow
// with the radius), the spread, and legacy gradient spans over a 1920 by 1080
// frame with one sample and with four a pixel.
#include "QVGBlurMask.h"
#include "QVGLegacyGradient.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The blur benchmark runs QVGBlurMask over one fixed mask and frees each result; the gradient
// benchmark sets up a shader context per frame and shades it row by row. Sizes, spread and
// gradient kind come from the registered arguments. Both count pixels as items, so rates compare
// across arguments.
constexpr uint32_t kSide = 512;

void BM_BlurMask(benchmark::State& state)
{
    std::vector<uint8_t> bytes(kSide * kSide);
    // Repeatable noise: the product wraps at 32 bits and its top byte is kept, so index 1 gives
    // 0x9E and index 2 gives 0x3C.
    for (uint32_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t((i * 2654435761u) >> 24);
    QVGMask source = { bytes.data(), { 0, 0, int32_t(kSide), int32_t(kSide) }, kSide, kQVGMaskFormatAlpha8 };
    // An argument of 25 means 2.5 pixels and 2000 means 200; a spread of 50 becomes 0.5.
    float size = float(state.range(0)) / 10.0f; // in tenths of a pixel
    float spread = float(state.range(1)) / 100.0f;
    for (auto _ : state) {
        QVGMask result;
        QVGBlurMask(source, size, size, spread, spread, result);
        benchmark::DoNotOptimize(result.image);
        QVGMaskFreeImage(result.image);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
// The two runs of size 200 differ only in spread, so their difference is its cost.
BENCHMARK(BM_BlurMask)
    ->Args({ 20, 0 })
    ->Args({ 200, 0 })
    ->Args({ 2000, 0 })
    ->Args({ 25, 0 })
    ->Args({ 200, 50 })
    ->Unit(benchmark::kMillisecond);

void BM_LegacyGradientFrame(benchmark::State& state)
{
    constexpr int32_t kWidth = 1920;
    constexpr int32_t kHeight = 1080;
    const float offsets[] = { 0, 0.3f, 1 };
    const uint32_t colours[] = { 0xFFFF0000, 0x8000FF00, 0xFF0000FF };
    QVGLegacyGradientParameters gradient = { QVGGradientFunction(state.range(0)), 3, offsets, colours,
        { 400, 100, -100, 400, 960, 540 }, 3, true, true, state.range(1) != 0 };
    // One row serves the whole frame, as each span overwrites the last; memory traffic for a full
    // frame is not measured.
    std::vector<uint32_t> row(kWidth);
    for (auto _ : state) {
        QVGGeneralizedGradientShaderContext context;
        QVGGeneralizedGradientShaderContextInitialize(context, gradient, { 1, 0, 0, 1, 0, 0 });
        for (int32_t y = 0; y < kHeight; ++y)
            QVGGeneralizedGradientShadeSpan(context, 0, y, row.data(), kWidth);
        benchmark::DoNotOptimize(row.data());
        QVGGeneralizedGradientShaderContextFinalize(context);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_LegacyGradientFrame)
    ->Args({ kQVGGradientFunctionLinear, 0 })
    ->Args({ kQVGGradientFunctionRadial, 0 })
    ->Args({ kQVGGradientFunctionConical, 0 })
    ->Args({ kQVGGradientFunctionLinear, 1 })
    ->Unit(benchmark::kMillisecond);

} // namespace
