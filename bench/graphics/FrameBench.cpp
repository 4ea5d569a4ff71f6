// One 1920 x 1080 frame (anti-aliased paths, a gradient, a scaled image and a
// layer at half opacity) drawn through a graphics-layer context, beside Cairo
// drawing the same directly. The goal is at most 1.3 times Cairo's time.

#include "QVGraphicsLayer.h"

#include <QVValue.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace {

// Two benchmarks draw the same scene step by step, one through QVGContext and one through Cairo,
// so a change to either must be mirrored in the other. Context, surface and source image are made
// once, outside the timing, and reused for each frame. A frame runs from background through image
// and shapes to the half-opaque layer, and has to leave transform and opacity as it found them for
// the next one. The program's own main starts the foundation and graphics libraries around the
// run.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kShapes = 60;
constexpr int kImageSize = 256;

// An opaque test pattern: red follows x, green follows y and blue is their exclusive or, so x = 3,
// y = 5 gives 0xFF030506. With full alpha, premultiplied and plain colour are the same, and both
// libraries can take the pixels as they are.
std::vector<uint32_t> MakeImagePixels()
{
    std::vector<uint32_t> pixels(kImageSize * kImageSize);
    for (int y = 0; y < kImageSize; y++)
        for (int x = 0; x < kImageSize; x++)
            pixels[size_t(y * kImageSize + x)] = 0xFF000000u | uint32_t(x << 16) | uint32_t(y << 8) | uint32_t((x ^ y) & 0xFF);
    return pixels;
}

void LayerFrame(benchmark::State& state)
{
    std::vector<uint32_t> image_pixels = MakeImagePixels();
    QVGImage* image = nullptr;
    QVGImageCreateWithRaster({ kQVGRasterFormatPremultiplied, kImageSize, kImageSize, kImageSize * 4, image_pixels.data() },
        image);
    QVGContext* context = nullptr;
    QVGContextCreate(kWidth, kHeight, kQVGHasAlpha, context);
    float offsets[2] = { 0, 1 };
    QVGColor colors[2] = { 0xFF3060A0, 0xFFF0E0C0 };
    for (auto _ : state) {
        QVGContextSetShouldAntialias(context, true);
        // The transform stretches the gradient over the frame's width, matching Cairo's line from
        // 0 to kWidth. The two colours are the same ones Cairo gets as separate channels.
        QVGContextSetFillGradient(context, kQVGGradientFunctionLinear, offsets, colors, 2, { false, false, 1 },
            { float(kWidth), 0, 0, float(kWidth), 0, 0 }, kQVGImageFilterNone);
        // The opaque background covers the whole frame, so nothing of the previous pass shows
        // through and no clearing is needed.
        QVGContextAddRectangle(context, { 0, 0, float(kWidth), float(kHeight) });
        QVGContextFill(context);
        QVGContextSave(context);
        // The image lands at 60 and reaches 828 in both directions, three times 20 and 276. The
        // restore below removes the scale before the shapes are placed.
        QVGContextScale(context, 3, 3);
        QVGContextDrawImage(context, image, { 20, 20, float(kImageSize), float(kImageSize) }, kQVGImageFilterLow);
        QVGContextRestore(context);
        // Remainders scatter the shapes the same way in each frame. Index 20, for example, is an
        // ellipse at (700, 340) with red 6/7 and no blue.
        for (int index = 0; index < kShapes; index++) {
            QVGContextSetFillRGBA(context, float(index % 7) / 7, 0.4f, float(index % 5) / 5, 0.8f);
            float x = float((index * 131) % kWidth), y = float((index * 71) % kHeight);
            if (index % 2 == 0)
                QVGContextAddEllipse(context, { x, y }, { 60, 40 }, 0);
            else
                QVGContextAddRoundedRectangle(context, { x, y, 140, 90 }, 16, 16);
            QVGContextFill(context);
        }
        // Set before the layer begins so that it applies to the layer as a whole, and put back to
        // 1 afterwards, or the next frame's background would be drawn at half opacity.
        QVGContextSetOpacity(context, 0.5f);
        QVGContextBeginLayer(context, kQVGLayerIfNeeded);
        QVGContextSetFillRGBA(context, 0.9f, 0.2f, 0.1f, 1);
        QVGContextAddRectangle(context, { 400, 300, 800, 400 });
        QVGContextFill(context);
        QVGContextSetFillRGBA(context, 0.1f, 0.2f, 0.9f, 1);
        QVGContextAddEllipse(context, { 1100, 600 }, { 300, 200 }, 0);
        QVGContextFill(context);
        QVGContextEndLayer(context);
        QVGContextSetOpacity(context, 1);
        benchmark::DoNotOptimize(QVGContextGetPixelPointer(context));
    }
    QVGContextRelease(context);
    QVGImageRelease(image);
}
BENCHMARK(LayerFrame)->Unit(benchmark::kMillisecond);

void CairoFrame(benchmark::State& state)
{
    std::vector<uint32_t> image_pixels = MakeImagePixels();
    // Cairo uses these pixels in place without copying them, so image_pixels has to outlive the
    // surface.
    cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image_pixels.data()),
        CAIRO_FORMAT_ARGB32, kImageSize, kImageSize, kImageSize * 4);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kWidth, 0);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0x30 / 255.0, 0x60 / 255.0, 0xA0 / 255.0);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0xF0 / 255.0, 0xE0 / 255.0, 0xC0 / 255.0);
        cairo_set_source(cr, gradient);
        cairo_rectangle(cr, 0, 0, kWidth, kHeight);
        cairo_fill(cr);
        // The context holds its own reference to the pattern; this drops only the one from
        // creation.
        cairo_pattern_destroy(gradient);
        cairo_save(cr);
        cairo_scale(cr, 3, 3);
        cairo_set_source_surface(cr, image, 20, 20);
        // The filter belongs to the pattern that cairo_set_source_surface has just made, so it
        // must be set after that call, each time.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_rectangle(cr, 20, 20, kImageSize, kImageSize);
        cairo_fill(cr);
        cairo_restore(cr);
        for (int index = 0; index < kShapes; index++) {
            cairo_set_source_rgba(cr, double(index % 7) / 7, 0.4, double(index % 5) / 5, 0.8);
            double x = (index * 131) % kWidth, y = (index * 71) % kHeight;
            if (index % 2 == 0) {
                // Cairo has no ellipse call, so a unit circle is drawn under a scale of 60 by 40.
                // The path keeps its shape when the transform is restored.
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 60, 40);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
            } else {
                double r = 16;
                cairo_new_sub_path(cr);
                // Cairo joins each arc to the one before with a straight line, which gives the
                // right, bottom and left edges; closing the path adds the top one.
                cairo_arc(cr, x + 140 - r, y + r, r, -M_PI / 2, 0);
                cairo_arc(cr, x + 140 - r, y + 90 - r, r, 0, M_PI / 2);
                cairo_arc(cr, x + r, y + 90 - r, r, M_PI / 2, M_PI);
                cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
        }
        // Rectangle and ellipse overlap. Drawn into a group, the blue hides the red fully and the
        // result is blended once at half opacity; blending each by itself would let red show
        // through.
        cairo_push_group(cr);
        cairo_set_source_rgb(cr, 0.9, 0.2, 0.1);
        cairo_rectangle(cr, 400, 300, 800, 400);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.2, 0.9);
        cairo_save(cr);
        cairo_translate(cr, 1100, 600);
        cairo_scale(cr, 300, 200);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_fill(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.5);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_destroy(image);
}
BENCHMARK(CairoFrame)->Unit(benchmark::kMillisecond);

} // namespace

// The graphics library starts after the foundation and is finalised before it.
int main(int argc, char** argv)
{
    if (!QVFoundationInitialize() || !QVGInitialize()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVGFinalize();
    QVFoundationFinalize();
    return 0;
}
