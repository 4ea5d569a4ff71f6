// One 1920 x 1080 scene (a gradient background, sixty shapes from path
// instruction strings, a layer at half opacity holding two shapes, a band
// filled with a pattern of a 16 x 16 checker image, a line of text) drawn
// three ways: through the canvas's exported functions, by extension code
// through the machine (as a widget's paint handler would), and by Cairo
// directly. The goal for the canvas's functions is at most 1.2 times
// Cairo's time; the machine's time is a figure.

#include "QVCanvas.h"
#include "QVCanvasInternal.h"

#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVScript.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"
#include "QVWindowsFonts.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Times one fixed scene drawn by three benchmarks, which take the places and colours of the
// shapes, the tile's pixels and the text from shared helpers so that the pictures match. The two
// canvas benchmarks call Start first, because the libraries and the module must be set up before
// the other QV calls; CairoScene needs none of that. Font, pattern and canvas are made ahead of
// the timed loops, while colours, paints and paths made inside them count towards the time. In the
// machine's benchmark the background, shapes and layer go through Call, but the pattern band and
// the text use the same direct helpers as CanvasScene.
extern "C" const uint8_t kBenchCanvasSceneImage[];
extern "C" const uint32_t kBenchCanvasSceneImage_length;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kShapes = 60;

// Shape i: a rounded box or an ellipse of arcs, written at the origin and
// moved to its place.
const char* ShapeText(int index)
{
    // The even shapes are two half turns with radii 60 and 40 about the origin, and the odd ones a
    // 140 x 90 box with corners of 16. CairoShape holds the same geometry as numbers, so a change
    // here needs one there.
    return index % 2 == 0 ? "M-60 0 A60 40 0 1 1 60 0 A60 40 0 1 1 -60 0 Z"
                          : "M16 0 H124 Q140 0 140 16 V74 Q140 90 124 90 H16 Q0 90 0 74 V16 Q0 0 16 0 Z";
}

void ShapePlace(int index, float& r_x, float& r_y)
{
    // The remainders scatter the origins without random numbers: index 16 gives x = 2096 % 1920 =
    // 176 and y = 1136 % 1080 = 56. A shape may hang over the edge, as the ellipse of index 0,
    // centred on the corner, does.
    r_x = float((index * 131) % kWidth);
    r_y = float((index * 71) % kHeight);
}

void ShapeColor(int index, double rgb[3])
{
    // Red repeats every 7 shapes and blue every 5, so a colour comes back after 35 shapes. Index 8
    // gives red 1/7 and blue 3/5.
    rgb[0] = double(index % 7) / 7;
    rgb[1] = 0.4;
    rgb[2] = double(index % 5) / 5;
}

struct Machine {
    Machine()
    {
        if (!QVFoundationInitialize() || !QVSInitialize() || !QVGInitialize()) abort();
        QVWindowsFontsInstall();
        if (!QVScriptInitialize()) abort();
        QVDataRef image = nullptr;
        QVScriptModuleRef module = nullptr;
        if (!QVDataCreateWithBytes(kBenchCanvasSceneImage, kBenchCanvasSceneImage_length, &image)
            || !QVScriptCreateModuleFromData(image, &module)
            || !QVScriptEnsureModuleIsUsable(module) || !QVScriptInstantiateModule(module, &scene))
            abort();
        QVValueRelease(image);
    }
    // This initializer runs before the constructor's body, so the handle starts as null and is
    // then filled in by QVScriptInstantiateModule.
    QVScriptInstanceRef scene = nullptr;
};

Machine& Start()
{
    // Built on the first call and kept until the process ends, so repeated runs of the benchmark
    // functions share one instance of the module.
    static Machine s_machine;
    return s_machine;
}

// The caller owns the returned list and must release it.
QVProperListRef Reals(std::initializer_list<double> reals)
{
    std::vector<double> values(reals);
    QVProperListRef list = nullptr;
    QVCanvasProperListCreateWithReals(values.data(), uint32_t(values.size()), &list);
    return list;
}

// Parses the string on each call, so in the timed loops parsing is part of the figure. The caller
// owns the returned path.
QVValueRef MakePath(const char* text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithCString(text, &string);
    QVValueRef path = nullptr;
    if (!QVCanvasPathMakeWithInstructionsAsString(string, &path)) abort();
    QVValueRelease(string);
    return path;
}

// Makes and releases its own colour, paint and path, so a frame of CanvasScene pays for 62 such
// sets: sixty shapes and the two in the layer.
void FillShape(QVCanvasRef canvas, double r, double g, double b, const char* text, float dx, float dy)
{
    QVValueRef color = nullptr, paint = nullptr;
    QVCanvasColorMakeRGBA(float(r), float(g), float(b), 1, &color);
    QVCanvasSolidPaintMakeWithColor(color, &paint);
    QVCanvasSetPaint(paint, canvas);
    QVValueRef path = MakePath(text);
    // The call takes the address of the handle and may put another path there, so the lines below
    // must use the variable and not an earlier copy of it.
    QVCanvasPathTranslate(&path, dx, dy);
    QVCanvasFillPath(path, canvas);
    QVValueRelease(path);
    QVValueRelease(paint);
    QVValueRelease(color);
}

// One tile covers 16 * 4 = 64 pixels of the canvas, so the 600 x 200 band shows a little over nine
// tiles across and three down.
constexpr int kTile = 16;
constexpr float kTileScale = 4;
// Left, top, width and height, read by CairoScene. CanvasPattern spells out the same rectangle as
// a path.
constexpr double kBand[4] = { 1250, 40, 600, 200 };

// A checker of two colours, as alpha, red, green, blue bytes.
std::vector<uint8_t> TileBytes()
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < kTile; y++)
        for (int x = 0; x < kTile; x++) {
            // Integer division groups the pixels into 4 x 4 squares, and the parity of the sum
            // alternates them: x = 5, y = 2 gives 1 + 0, which is odd and so the light colour.
            bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            bytes.insert(bytes.end(), { 255, uint8_t(dark ? 40 : 230), uint8_t(dark ? 90 : 200), 60 });
        }
    return bytes;
}

// The checker scaled up as a pattern, made once as a widget would keep it.
QVValueRef TilePattern()
{
    std::vector<uint8_t> bytes = TileBytes();
    QVDataRef data = nullptr;
    QVValueRef image = nullptr, pattern = nullptr;
    if (!QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data)
        || !QVCanvasImageMakeWithPixels(kTile, kTile, data, &image)
        || !QVCanvasPatternMakeWithScaledImage(image, kTileScale, kTileScale, &pattern))
        abort();
    QVValueRelease(image);
    QVValueRelease(data);
    return pattern;
}

void CanvasPattern(QVCanvasRef canvas, QVValueRef pattern)
{
    QVCanvasSetPaint(pattern, canvas);
    // The corners follow from kBand: 1250 + 600 = 1850 and 40 + 200 = 240. Change both together,
    // or the canvas and Cairo fill different areas.
    QVValueRef path = MakePath("M1250 40 H1850 V240 H1250 Z");
    QVCanvasFillPath(path, canvas);
    QVValueRelease(path);
}

constexpr const char* kText = "A line of text drawn across the frame, 32 points";

void CanvasText(QVCanvasRef canvas, QVCanvasFontRef font)
{
    QVCanvasSetFont(font, canvas);
    QVValueRef color = nullptr, paint = nullptr, at = nullptr;
    QVCanvasColorMakeRGBA(0.1f, 0.1f, 0.1f, 1, &color);
    QVCanvasSolidPaintMakeWithColor(color, &paint);
    QVCanvasSetPaint(paint, canvas);
    QVCanvasPointMake(100, 1000, &at);
    QVStringRef text = nullptr;
    QVStringCreateWithCString(kText, &text);
    QVCanvasFillText(text, at, canvas);
    // The cast gives the four entries one type, without which the braced list would not compile.
    for (QVValueRef value : { static_cast<QVValueRef>(text), at, paint, color })
        QVValueRelease(value);
}

QVCanvasFontRef TextFont()
{
    QVStringRef name = nullptr;
    QVStringCreateWithCString("DejaVu Sans", &name);
    QVCanvasFontRef font = nullptr;
    if (!QVCanvasFontMakeWithSize(name, false, false, 32, &font)) abort();
    QVValueRelease(name);
    return font;
}

void CanvasScene(benchmark::State& state)
{
    Start();
    QVCanvasFontRef font = TextFont();
    QVValueRef pattern = TilePattern();
    QVProperListRef size = Reals({ kWidth, kHeight });
    QVCanvasRef canvas = nullptr;
    if (!QVCanvasNewCanvasWithSize(size, &canvas)) abort();
    for (auto _ : state) {
        QVValueRef c0 = nullptr, c1 = nullptr, s0 = nullptr, s1 = nullptr, gradient = nullptr;
        QVCanvasColorMakeRGBA(0.19f, 0.38f, 0.63f, 1, &c0);
        QVCanvasColorMakeRGBA(0.94f, 0.88f, 0.75f, 1, &c1);
        QVCanvasGradientStopMake(0, c0, &s0);
        QVCanvasGradientStopMake(1, c1, &s1);
        QVValueRef stops[2] = { s0, s1 };
        QVProperListRef ramp = nullptr;
        QVProperListCreate(stops, 2, &ramp);
        QVCanvasGradientMakeWithRamp(0, ramp, &gradient);
        // The stops lie at 0 and 1, and scaling by 1920 stretches that unit ramp to the canvas's
        // width, to match Cairo's gradient from x = 0 to x = 1920.
        QVCanvasGradientScale(&gradient, kWidth, kWidth);
        QVCanvasSetPaint(gradient, canvas);
        // The path covers the whole canvas and both stops are opaque, so each round paints over
        // the frame before it and no clearing is needed.
        QVValueRef background = MakePath("M0 0 H1920 V1080 H0 Z");
        QVCanvasFillPath(background, canvas);
        for (int index = 0; index < kShapes; index++) {
            double rgb[3];
            ShapeColor(index, rgb);
            float x = 0, y = 0;
            ShapePlace(index, x, y);
            FillShape(canvas, rgb[0], rgb[1], rgb[2], ShapeText(index), x, y);
        }
        // Half opacity is set before the layer begins so that it applies to the layer as a whole.
        // It goes back to 1 inside, or the two shapes would be faded a second time, and again
        // after the layer ends, so that the band and the text are drawn in full.
        QVCanvasSetOpacity(0.5f, canvas);
        QVCanvasBeginLayer(canvas);
        QVCanvasSetOpacity(1, canvas);
        FillShape(canvas, 0.9, 0.2, 0.1, "M400 300 H1200 V700 H400 Z", 0, 0);
        FillShape(canvas, 0.1, 0.2, 0.9,
            "M800 600 A300 200 0 1 1 1400 600 A300 200 0 1 1 800 600 Z", 0, 0);
        QVCanvasEndLayer(canvas);
        QVCanvasSetOpacity(1, canvas);
        CanvasPattern(canvas, pattern);
        CanvasText(canvas, font);
        for (QVValueRef value : { background, gradient, static_cast<QVValueRef>(ramp), s0, s1, c0, c1 })
            QVValueRelease(value);
        benchmark::DoNotOptimize(QVGContextGetPixelPointer(QVCanvasGetQVGContext(canvas)));
    }
    QVValueRelease(pattern);
    QVValueRelease(font);
    QVValueRelease(canvas);
    QVValueRelease(size);
}
BENCHMARK(CanvasScene)->Unit(benchmark::kMillisecond);

// Runs a handler of the shared instance and drops its result. The arguments are borrowed: the
// caller keeps its references and releases them itself. The vector is built for each call, so that
// small cost is part of the machine's time.
bool Call(const char* handler, std::vector<QVValueRef> arguments)
{
    QVValueRef result = nullptr;
    bool called = QVScriptCallHandlerOfInstanceByName(Start().scene, QVNAME(handler),
        arguments.data(), uint32_t(arguments.size()), &result);
    QVValueRelease(result);
    return called;
}

// Makes 62 handler calls a frame: one for the background, sixty for the shapes and one for the
// layer. Colours, offsets and instruction strings are made before the loop, unlike in CanvasScene,
// where each shape's colour and string are turned into values inside it.
void CanvasSceneThroughTheMachine(benchmark::State& state)
{
    Start();
    QVCanvasFontRef font = TextFont();
    QVValueRef pattern = TilePattern();
    QVProperListRef size = Reals({ kWidth, kHeight });
    QVCanvasRef canvas = nullptr;
    if (!QVCanvasNewCanvasWithSize(size, &canvas)) abort();
    std::vector<QVValueRef> colors, offsets, texts;
    for (int index = 0; index < kShapes; index++) {
        double rgb[3];
        ShapeColor(index, rgb);
        float x = 0, y = 0;
        ShapePlace(index, x, y);
        colors.push_back(Reals({ rgb[0], rgb[1], rgb[2] }));
        offsets.push_back(Reals({ x, y }));
        QVStringRef text = nullptr;
        QVStringCreateWithCString(ShapeText(index), &text);
        texts.push_back(text);
    }
    for (auto _ : state) {
        if (!Call("Background", { canvas })) abort();
        for (int index = 0; index < kShapes; index++)
            if (!Call("Shape", { colors[size_t(index)], texts[size_t(index)], offsets[size_t(index)], canvas }))
                abort();
        if (!Call("Layer", { canvas })) abort();
        CanvasPattern(canvas, pattern);
        CanvasText(canvas, font);
        benchmark::DoNotOptimize(QVGContextGetPixelPointer(QVCanvasGetQVGContext(canvas)));
    }
    // The list holds pointers, because a braced list of the vectors themselves would copy them.
    for (std::vector<QVValueRef>* values : { &colors, &offsets, &texts })
        for (QVValueRef value : *values)
            QVValueRelease(value);
    QVValueRelease(pattern);
    QVValueRelease(font);
    QVValueRelease(canvas);
    QVValueRelease(size);
}
BENCHMARK(CanvasSceneThroughTheMachine)->Unit(benchmark::kMillisecond);

void CairoShape(cairo_t* cr, int index)
{
    float x = 0, y = 0;
    ShapePlace(index, x, y);
    double rgb[3];
    ShapeColor(index, rgb);
    cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (index % 2 == 0) {
        // The unit circle becomes an ellipse with radii 60 and 40 under this scale.
        cairo_scale(cr, 60, 40);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    } else {
        cairo_move_to(cr, 16, 0);
        cairo_line_to(cr, 124, 0);
        // Cairo has no quadratic curves, so each corner is written as the equal cubic, with its
        // control points two thirds of the way to the quadratic one: 124 + 16 * 2/3 = 134.67 and
        // 16 - 16 * 2/3 = 5.33.
        cairo_curve_to(cr, 134.67, 0, 140, 5.33, 140, 16);
        cairo_line_to(cr, 140, 74);
        cairo_curve_to(cr, 140, 84.67, 134.67, 90, 124, 90);
        cairo_line_to(cr, 16, 90);
        cairo_curve_to(cr, 5.33, 90, 0, 84.67, 0, 74);
        cairo_line_to(cr, 0, 16);
        cairo_curve_to(cr, 0, 5.33, 5.33, 0, 16, 0);
        cairo_close_path(cr);
    }
    // Cairo transforms points as they are added, so the finished path survives the restore, and
    // the next shape starts from an unchanged matrix. The colour was set before the save and so
    // stays in force for the fill.
    cairo_restore(cr);
    cairo_fill(cr);
}

void CairoScene(benchmark::State& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    // The checker as a repeating source scaled up, made once.
    std::vector<uint8_t> bytes = TileBytes();
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kTile, kTile);
    uint8_t* tile_pixels = cairo_image_surface_get_data(tile);
    const int tile_stride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < kTile; y++)
        for (int x = 0; x < kTile; x++) {
            const uint8_t* argb = &bytes[size_t((y * kTile + x) * 4)];
            // Cairo's pixels are 32-bit words with alpha in the top byte, so the bytes are packed
            // by shifts: 255, 40, 90, 60 becomes 0xFF285A3C. Cairo expects premultiplied colour,
            // which at alpha 255 is the colour itself.
            uint32_t pixel = uint32_t(argb[0]) << 24 | uint32_t(argb[1]) << 16
                | uint32_t(argb[2]) << 8 | argb[3];
            // Rows are stepped by the stride, which Cairo may make longer than the width times
            // four.
            std::memcpy(tile_pixels + y * tile_stride + x * 4, &pixel, 4);
        }
    // Cairo must be told that the pixels were written behind its back before it reads the surface
    // again.
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* checker = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(checker, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(checker, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t matrix;
    // A pattern's matrix maps canvas positions to tile positions, so enlarging by 4 takes the
    // inverse: x = 64 on the canvas reads x = 16 in the tile, where the repeat starts over.
    cairo_matrix_init_scale(&matrix, 1 / kTileScale, 1 / kTileScale);
    cairo_pattern_set_matrix(checker, &matrix);
    for (auto _ : state) {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kWidth, 0);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.19, 0.38, 0.63);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.94, 0.88, 0.75);
        cairo_set_source(cr, gradient);
        cairo_rectangle(cr, 0, 0, kWidth, kHeight);
        cairo_fill(cr);
        cairo_pattern_destroy(gradient);
        for (int index = 0; index < kShapes; index++)
            CairoShape(cr, index);
        // The group stands for the canvas's layer: both shapes are drawn opaque into it, and the
        // result is painted once at half opacity, so the red box does not show through the blue
        // ellipse where they overlap.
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
        cairo_set_source(cr, checker);
        cairo_rectangle(cr, kBand[0], kBand[1], kBand[2], kBand[3]);
        cairo_fill(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 32);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, 100, 1000);
        cairo_show_text(cr, kText);
        // Drawing still pending must be finished before the pixels are read directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_pattern_destroy(checker);
    cairo_surface_destroy(tile);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(CairoScene)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
