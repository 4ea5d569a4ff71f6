// A 4000 x 3000 photograph-like picture (smooth shading with a little noise,
// opaque) held by an image control as a stack keeps it, drawn scaled to
// 1920 x 1080 through the control onto a headless surface, beside Cairo
// drawing the same pixels scaled onto a surface of that size with the same
// filter (nearest for "normal", Cairo's good filter for "good"). The
// picture is decoded once, before timing, as a drawn image keeps it. The
// goal is at most 1.2 times Cairo's time.

#include "QVImage.h"
#include "QVImageCompression.h"

#include "QVGraphicsContext.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <stdlib.h>
#include <vector>

namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;
constexpr uint16_t kTargetWidth = 1920;
constexpr uint16_t kTargetHeight = 1080;

QVImageBitmap* MakePhotograph()
{
    QVImageBitmap* bitmap = nullptr;
    if (!QVImageBitmapCreate(kWidth, kHeight, bitmap)) abort();
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < kHeight; y++) {
        uint32_t* row = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < kWidth; x++) {
            noise = noise * 1664525 + 1013904223;
            int32_t grain = int32_t(noise >> 29) - 4;
            auto channel = [&](uint32_t value) {
                return uint32_t(std::min(255, std::max(0, int32_t(value & 0xFF) + grain)));
            };
            uint32_t red = channel(x * 255 / kWidth), green = channel(y * 255 / kHeight);
            uint32_t blue = channel((x ^ y) & 0xFF);
            row[x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
    return bitmap;
}

const QVImageBitmap* Photograph()
{
    static QVImageBitmap* s_photograph = MakePhotograph();
    return s_photograph;
}

const uint8_t kQualities[] = { kQVImageQualityNormal, kQVImageQualityGood };
const cairo_filter_t kCairoFilters[] = { CAIRO_FILTER_NEAREST, CAIRO_FILTER_GOOD };

void ImageControl(benchmark::State& state)
{
    auto image = std::make_unique<QVImage>();
    image->SetRectValue({ 0, 0, uint16_t(kWidth), uint16_t(kHeight) });
    if (!image->SetRepFromBitmap(Photograph())) abort();
    image->SetFlagsValue(image->GetFlags() | kQVImageFlagLockLocation);
    image->SetRectValue({ 0, 0, kTargetWidth, kTargetHeight });
    image->SetResizeQualityValue(kQualities[state.range(0)]);
    std::vector<uint32_t> pixels(size_t(kTargetWidth) * kTargetHeight, 0xFFFFFFFFu);
    std::unique_ptr<QVGraphicsContext> context(QVGraphicsContext::CreateWithPixels(
        kTargetWidth, kTargetHeight, kTargetWidth * 4, pixels.data(), kQVGHasAlpha));
    const QVRectangle all { 0, 0, kTargetWidth, kTargetHeight };
    // The first draw decodes the picture.
    image->Draw(*context, all, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    for (auto _ : state) {
        image->Draw(*context, all, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(state.range(0) == 0 ? "normal" : "good");
}
BENCHMARK(ImageControl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void CairoDirect(benchmark::State& state)
{
    const QVImageBitmap* photograph = Photograph();
    std::vector<uint32_t> source(size_t(kWidth) * kHeight);
    for (uint32_t y = 0; y < kHeight; y++)
        std::copy_n(QVImageBitmapRow(photograph, y), kWidth, source.data() + size_t(y) * kWidth);
    cairo_surface_t* picture
        = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(source.data()),
            CAIRO_FORMAT_ARGB32, kWidth, kHeight, int(kWidth * 4));
    std::vector<uint32_t> pixels(size_t(kTargetWidth) * kTargetHeight, 0xFFFFFFFFu);
    cairo_surface_t* target
        = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
            CAIRO_FORMAT_ARGB32, kTargetWidth, kTargetHeight, kTargetWidth * 4);
    cairo_t* cairo = cairo_create(target);
    for (auto _ : state) {
        cairo_save(cairo);
        cairo_scale(cairo, double(kTargetWidth) / kWidth, double(kTargetHeight) / kHeight);
        cairo_set_source_surface(cairo, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo), kCairoFilters[state.range(0)]);
        cairo_paint(cairo);
        cairo_restore(cairo);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(pixels.data());
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(target);
    cairo_surface_destroy(picture);
    state.SetLabel(state.range(0) == 0 ? "normal" : "good");
}
BENCHMARK(CairoDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
