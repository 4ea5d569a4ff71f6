// A 1920 by 1080 card of 10,000 graphics (rectangles, ovals, polygons and
// dashed lines, anti-aliased, half of them filled, a tenth of those with a
// linear gradient) drawn whole by the card, beside Cairo drawing the same
// shapes with the same joins straight onto a surface of the same size.

#include "QVCard.h"
#include "QVGraphic.h"
#include "QVStack.h"

#include "QVContext.h"
#include "QVExecContext.h"
#include "QVGraphicsContext.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Generates a repeatable scene of shapes and times drawing all of it, once as graphics on an
// opened card and once as plain Cairo calls. Each benchmark calls MakeShapes for itself, and the
// fixed seed there gives both the same scene. GraphicCard turns the shapes into a stack, a card
// and graphics before timing starts, so only Draw is measured; the Cairo loop walks the shape list
// directly. Both report shapes per second.
constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
constexpr uint32_t kGraphics = 10000;

// One shape of the scene, as both drawers take it.
struct Shape {
    uint32_t style;
    QVRectangle rect;
    // Five corners for a polygon and two ends for a line; empty for rectangles and ovals, which
    // are drawn from rect.
    std::vector<QVPoint> points;
    bool filled;
    bool gradient;
    // Both colours are packed as 0xRRGGBB.
    uint32_t fore;
    uint32_t back;
};

std::vector<Shape> MakeShapes()
{
    // The scene depends on the order of the draws below, so adding or moving one changes every
    // shape after it.
    std::mt19937 random(1);
    std::vector<Shape> shapes;
    const uint32_t styles[4] = { kQVGraphicStyleRectangle, kQVGraphicStyleOval,
        kQVGraphicStylePolygon, kQVGraphicStyleLine };
    for (uint32_t index = 0; index < kGraphics; index++) {
        Shape shape {};
        shape.style = styles[index % 4];
        // The margin of 70 keeps shapes on the card: x is at most 1849 and w at most 59, so the
        // right edge reaches 1908 of 1920, and the lowest edge 1068 of 1080.
        const int16_t x = int16_t(random() % (kWidth - 70)), y = int16_t(random() % (kHeight - 70));
        const uint16_t w = uint16_t(10 + random() % 50), h = uint16_t(10 + random() % 50);
        shape.rect = { x, y, w, h };
        if (shape.style == kQVGraphicStylePolygon)
            for (int corner = 0; corner < 5; corner++)
                shape.points.push_back({ int16_t(x + random() % w), int16_t(y + random() % h) });
        if (shape.style == kQVGraphicStyleLine)
            shape.points = { { x, y }, { int16_t(x + w), int16_t(y + h) } };
        // Styles repeat every four indexes, so the even indexes filled here are rectangles and
        // polygons, while ovals fall on odd ones and stay outlines. Multiples of 20 are
        // rectangles, which gives 5000 filled shapes, 500 of them with a gradient.
        shape.filled = shape.style != kQVGraphicStyleLine && index % 2 == 0;
        shape.gradient = shape.filled && index % 20 == 0;
        shape.fore = uint32_t(random()) & 0xFFFFFF;
        shape.back = uint32_t(random()) & 0xFFFFFF;
        shapes.push_back(shape);
    }
    return shapes;
}

// Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so 255 becomes 65535
// and 128 becomes 32896, and the full range is kept.
QVColor ColorOf(uint32_t rgb)
{
    QVColor color {};
    color.red = uint16_t(((rgb >> 16) & 0xFF) * 257);
    color.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
    color.blue = uint16_t((rgb & 0xFF) * 257);
    return color;
}

struct GraphicCard {
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;

    explicit GraphicCard(const std::vector<Shape>& shapes)
    {
        stack->SetRectValue({ 0, 0, kWidth, kHeight });
        card->SetParent(stack);
        card->SetSize(kWidth, kHeight);
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        QVExecContext exec;
        for (const Shape& shape : shapes) {
            auto* graphic = new QVGraphic;
            graphic->SetIdValue(stack->NewObjectId());
            graphic->SetStyleValue(shape.style);
            graphic->SetRectValue(shape.rect);
            // For polygons and lines the rect set above is computed again from the points, so this
            // has to come before anything that reads the rect.
            if (!shape.points.empty()) {
                graphic->SetPointsValue(shape.points);
                graphic->ComputeRectFromPoints();
            }
            // The same pattern as the dashes array in the Cairo benchmark; the two must change
            // together.
            if (shape.style == kQVGraphicStyleLine) graphic->SetDashesValue({ 6, 3 });
            graphic->SetFlag(shape.filled, kQVGraphicFlagFilled);
            graphic->SetForegroundColor(exec, 0, { ColorOf(shape.fore), nullptr });
            graphic->SetBackgroundColor(exec, 0, { ColorOf(shape.back), nullptr });
            // The default gradient is made from the graphic's rect, so the rect must be final by
            // now.
            if (shape.gradient)
                graphic->GradientSlot(true) = QVGradientFillCreateDefault(graphic->GetRect());
            stack->AddControl(graphic);
            card->AddObject(graphic);
        }
        // Opened only once all graphics are attached, and closed again in the destructor before
        // the stack goes.
        card->Open();
    }
    ~GraphicCard()
    {
        card->Close();
        stack->SetCurrentCard(nullptr);
        // Only the stack is deleted here; the card and the graphics were handed to it in the
        // constructor.
        delete stack;
    }
};

void BM_GraphicCardDraw(benchmark::State& state)
{
    const std::vector<Shape> shapes = MakeShapes();
    GraphicCard drawn(shapes);
    // One raster serves all passes, so each draw goes over the picture of the one before.
    auto context = QVGraphicsContext::CreateWithRaster(kWidth, kHeight, kQVGHasAlpha);
    for (auto _ : state)
        drawn.card->Draw(*context, { 0, 0, kWidth, kHeight });
    state.SetItemsProcessed(int64_t(state.iterations()) * kGraphics);
}
BENCHMARK(BM_GraphicCardDraw)->Unit(benchmark::kMillisecond);

void SetSource(cairo_t* cr, uint32_t rgb)
{
    cairo_set_source_rgb(
        cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Scales a unit circle to the box. With x 10.5 and w 20 the centre is 20.5 and the radius 10, so
// the oval spans 10.5 to 30.5.
void OvalPath(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Restoring drops the scaling but keeps the path, so the later stroke has an even width
    // instead of one stretched with the oval.
    cairo_restore(cr);
}

void BM_GraphicCardCairo(benchmark::State& state)
{
    const std::vector<Shape> shapes = MakeShapes();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    const double dashes[2] = { 6, 3 };
    for (auto _ : state) {
        // Painting white first gives each pass the same start, whatever the last one left on the
        // surface.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_line_width(cr, 1);
        for (const Shape& shape : shapes) {
            const double x = shape.rect.x, y = shape.rect.y, w = shape.rect.width,
                         h = shape.rect.height;
            // Builds the current path from scratch. The half-pixel shift centres a line of width 1
            // on pixels: a rectangle with x 10 and w 20 is stroked from 10.5 to 29.5 and covers
            // exactly pixels 10 to 29.
            auto path = [&] {
                cairo_new_path(cr);
                if (shape.style == kQVGraphicStyleRectangle)
                    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
                else if (shape.style == kQVGraphicStyleOval)
                    OvalPath(cr, x + 0.5, y + 0.5, w - 1, h - 1);
                else {
                    // Only polygons and lines get here, and both have at least two points, so the
                    // first one exists.
                    cairo_move_to(cr, shape.points[0].x + 0.5, shape.points[0].y + 0.5);
                    for (size_t index = 1; index < shape.points.size(); index++)
                        cairo_line_to(cr, shape.points[index].x + 0.5, shape.points[index].y + 0.5);
                    if (shape.style == kQVGraphicStylePolygon) cairo_close_path(cr);
                }
            };
            if (shape.filled) {
                path();
                if (shape.gradient) {
                    // Runs from the middle of the shape to seven eighths of its width: with x 100
                    // and w 40, from 120 to 135. Cairo extends the end colours, so the left half
                    // is black and the strip past 135 white.
                    cairo_pattern_t* gradient
                        = cairo_pattern_create_linear(x + w / 2, 0, x + w * 7 / 8, 0);
                    cairo_pattern_add_color_stop_rgb(gradient, 0, 0, 0, 0);
                    cairo_pattern_add_color_stop_rgb(gradient, 1, 1, 1, 1);
                    cairo_set_source(cr, gradient);
                    cairo_fill(cr);
                    // The context holds its own reference to the source, so this drops only the
                    // one from creation.
                    cairo_pattern_destroy(gradient);
                } else {
                    SetSource(cr, shape.back);
                    cairo_fill(cr);
                }
            }
            // cairo_fill clears the path, so a filled shape needs it built again for its outline.
            path();
            SetSource(cr, shape.fore);
            // The joins the graphics stroke with: mitred rectangles, bevelled
            // ovals, round corners for polygons and lines.
            cairo_set_line_join(cr, shape.style == kQVGraphicStyleRectangle ? CAIRO_LINE_JOIN_MITER
                    : shape.style == kQVGraphicStyleOval                    ? CAIRO_LINE_JOIN_BEVEL
                                                                            : CAIRO_LINE_JOIN_ROUND);
            if (shape.style == kQVGraphicStyleLine) cairo_set_dash(cr, dashes, 2, 0);
            cairo_stroke(cr);
            // Dashes stay set in the context, so they are cleared here or the next shape's outline
            // would be dashed too.
            if (shape.style == kQVGraphicStyleLine) cairo_set_dash(cr, nullptr, 0, 0);
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(int64_t(state.iterations()) * kGraphics);
}
BENCHMARK(BM_GraphicCardCairo)->Unit(benchmark::kMillisecond);

} // namespace
