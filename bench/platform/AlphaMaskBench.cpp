// The alpha mask a shaped window's paint applies: a 1920 x 1080 raster of
// opaque colours under an 8-bit mask, through the fast rows, the per-pixel
// formula, and pixman's IN of an a8 mask for comparison.

#include "QVWin32Gdi.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

namespace {

// Times three ways of masking a 1920 x 1080 raster in place: a whole-raster call, a plain per-row
// function and a pixman composite. Each benchmark builds its own fixture outside the loop and
// restores the pixels from an untouched source at the start of every iteration. That copy is timed
// in all three, so it adds the same work to each figure.
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

struct Fixture {
    // source must stay declared first: members are initialized in declaration order, and the other
    // two take their size from it.
    std::vector<uint32_t> source;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> mask;
    Fixture()
        : source(size_t(kWidth) * kHeight)
        , pixels(source.size())
        , mask(source.size())
    {
        for (size_t index = 0; index < source.size(); index++) {
            source[index] = 0xFF000000u | uint32_t(index * 2654435761u >> 8);
            // Stepping by 7 runs through all 256 mask values every 256 pixels, including 0 and
            // 255, and the row number shifts the pattern. Index 1920, the start of row 1, gives
            // 13440 + 1 = 13441, stored as 129.
            mask[index] = uint8_t(index * 7 + index / kWidth);
        }
    }
};

void MaskRaster(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        // Masking changes the pixels in place, so without this copy later iterations would work on
        // already masked colours.
        fixture.pixels = fixture.source;
        QVGRaster raster = { kQVGRasterFormatNoAlpha, kWidth, kHeight, kWidth * 4, fixture.pixels.data() };
        QVGRaster mask = { kQVGRasterFormatAlpha, kWidth, kHeight, kWidth, fixture.mask.data() };
        QVWin32ApplyAlphaMask(raster, mask, 0, 0);
        benchmark::DoNotOptimize(fixture.pixels.data());
    }
}
BENCHMARK(MaskRaster)->Unit(benchmark::kMillisecond);

void MaskRowsPlain(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        fixture.pixels = fixture.source;
        for (uint32_t row = 0; row < kHeight; row++)
            QVWin32ApplyAlphaMaskRowPlain(fixture.pixels.data() + size_t(row) * kWidth,
                fixture.mask.data() + size_t(row) * kWidth, kWidth);
        benchmark::DoNotOptimize(fixture.pixels.data());
    }
}
BENCHMARK(MaskRowsPlain)->Unit(benchmark::kMillisecond);

void PixmanIn(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        fixture.pixels = fixture.source;
        pixman_image_t* target = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, kWidth, kHeight, fixture.pixels.data(), kWidth * 4);
        pixman_image_t* mask
            = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t*>(fixture.mask.data()), kWidth);
        pixman_image_composite32(PIXMAN_OP_IN, mask, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        pixman_image_unref(mask);
        pixman_image_unref(target);
        benchmark::DoNotOptimize(fixture.pixels.data());
    }
}
BENCHMARK(PixmanIn)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
