// Source-over of a full 1920 by 1080 frame of translucent premultiplied
// pixels: the ink combiner beside pixman's compositing of the same frame.
#include "QVSurfaceCombiners.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <vector>

namespace {

// Both benchmarks blend the same pair of generated frames, at full and at half opacity, and report
// pixels and bytes through one helper so that the rates compare directly. The seeds are fixed,
// which gives both sides identical pixels. The destination is not reset between iterations: each
// one blends onto the result of the last.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A mix of transparent, opaque and translucent premultiplied pixels.
std::vector<uint32_t> MakeFrame(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (uint32_t& p : pixels) {
        uint32_t pick = random() % 4;
        // About a quarter of the pixels are fully transparent and a quarter opaque; the rest take
        // any alpha from 0 to 255.
        uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() % 256;
        p = alpha << 24;
        // A premultiplied colour channel may not exceed its alpha, hence the modulus: alpha 128
        // allows 0 to 128.
        for (int i = 0; i < 3; ++i)
            p |= (alpha == 0 ? 0 : random() % (alpha + 1)) << (8 * i);
    }
    return pixels;
}

void SetFrameCounters(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_CombinerSrcOver(benchmark::State& state)
{
    std::vector<uint32_t> source = MakeFrame(1);
    std::vector<uint32_t> destination = MakeFrame(2);
    uint8_t opacity = uint8_t(state.range(0));
    for (auto _ : state) {
        // Strides are in bytes: 1920 * 4 = 7680 a row.
        kQVSurfaceCombiners[kQVInkBlendSrcOver](
            destination.data(), kWidth * 4, source.data(), kWidth * 4, kWidth, kHeight, opacity);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    SetFrameCounters(state);
}
BENCHMARK(BM_CombinerSrcOver)->Arg(255)->Arg(128);

void BM_PixmanSrcOver(benchmark::State& state)
{
    std::vector<uint32_t> source = MakeFrame(1);
    std::vector<uint32_t> destination = MakeFrame(2);
    // The images use the vectors' memory directly, so the vectors must outlive them.
    pixman_image_t* source_image
        = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    pixman_image_t* destination_image = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kWidth, kHeight, destination.data(), kWidth * 4);
    // The opacity as a solid mask, as the combiner's opacity scales the source.
    pixman_color_t mask_colour = { 0, 0, 0, uint16_t(state.range(0) * 257) };
    // Full opacity needs no mask, and a null one spares pixman the extra multiplication.
    pixman_image_t* mask
        = state.range(0) == 255 ? nullptr : pixman_image_create_solid_fill(&mask_colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source_image, mask, destination_image, 0, 0, 0, 0,
            0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(source_image);
    pixman_image_unref(destination_image);
    SetFrameCounters(state);
}
BENCHMARK(BM_PixmanSrcOver)->Arg(255)->Arg(128);

} // namespace

BENCHMARK_MAIN();
