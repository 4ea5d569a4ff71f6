// A graphic's geometry: the hit test against distances measured by brute
// force, resizing without drift, flips, the outline's margins with arrows,
// closing polygons, the editing tools' drags and drawing with the tool.

#include "EngineTestSupport.h"

#include "QVControls.h"
#include "QVGraphic.h"
#include "QVGraphicEditTool.h"

#include "QVSelectionServices.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr QVPoint kGap { kQVPointGapMarker, kQVPointGapMarker };

std::unique_ptr<QVGraphic> Shape(
    uint32_t style, std::vector<QVPoint> points, uint16_t line_size = 1)
{
    auto graphic = std::make_unique<QVGraphic>();
    graphic->SetStyleValue(style);
    graphic->SetLineSizeValue(line_size);
    graphic->SetPointsValue(std::move(points));
    graphic->ComputeRectFromPoints();
    return graphic;
}

bool Touches(const QVGraphic& graphic, int32_t x, int32_t y)
{
    return graphic.IntersectsRect({ int16_t(x), int16_t(y), 1, 1 });
}

// The least squared distance from the point to the polyline, found by
// walking each segment in small steps.
double SampledDistanceSquared(const std::vector<QVPoint>& points, double x, double y)
{
    double best = 1e18;
    for (size_t index = 0; index + 1 < points.size(); index++) {
        const QVPoint a = points[index], b = points[index + 1];
        if (a.x == kQVPointGapMarker || b.x == kQVPointGapMarker) continue;
        for (int step = 0; step <= 2000; step++) {
            const double t = step / 2000.0;
            const double dx = a.x + t * (b.x - a.x) - x, dy = a.y + t * (b.y - a.y) - y;
            best = std::min(best, dx * dx + dy * dy);
        }
    }
    return best;
}

TEST(GraphicHitTest, LinesAgreeWithMeasuredDistances)
{
    struct Case {
        uint32_t style;
        uint16_t line_size;
        std::vector<QVPoint> points;
    };
    const Case cases[] = {
        { kQVGraphicStyleLine, 1, { { 10, 10 }, { 60, 35 } } },
        { kQVGraphicStyleLine, 9, { { 10, 40 }, { 60, 12 } } },
        { kQVGraphicStyleCurve, 2, { { 5, 5 }, { 30, 50 }, { 55, 8 } } },
        { kQVGraphicStylePolygon, 1, { { 10, 10 }, { 40, 10 }, kGap, { 20, 30 }, { 50, 45 } } },
    };
    for (const Case& each : cases) {
        std::unique_ptr<QVGraphic> graphic = Shape(each.style, each.points, each.line_size);
        const double tolerance = double(each.line_size / 2) * (each.line_size / 2) + 16;
        const QVRectangle rect = graphic->GetRect();
        uint32_t hits = 0;
        for (int32_t y = rect.y; y < rect.y + rect.height; y++)
            for (int32_t x = rect.x; x < rect.x + rect.width; x++) {
                const double distance = SampledDistanceSquared(each.points, x, y);
                // The sampling is exact to well under a tenth of a pixel.
                if (std::abs(distance - tolerance) < 0.1) continue;
                ASSERT_EQ(Touches(*graphic, x, y), distance < tolerance)
                    << "style " << each.style << " at " << x << "," << y;
                hits += distance < tolerance;
            }
        EXPECT_GT(hits, 0u);
    }
    // Within its rectangle, a point 2.8 pixels from a 1-pixel line hits it,
    // 4.6 pixels away does not.
    std::unique_ptr<QVGraphic> line = Shape(kQVGraphicStyleLine, { { 0, 0 }, { 100, 40 } });
    EXPECT_TRUE(Touches(*line, 50, 23));
    EXPECT_FALSE(Touches(*line, 50, 25));
}

TEST(GraphicHitTest, FilledShapesAndTheirOutlines)
{
    // A filled triangle is hit anywhere inside (checked by the signs of the
    // edges' cross products), far from its edges too.
    std::unique_ptr<QVGraphic> triangle
        = Shape(kQVGraphicStylePolygon, { { 0, 0 }, { 80, 0 }, { 0, 80 }, { 0, 0 } });
    triangle->SetFlagOn(kQVGraphicFlagFilled);
    for (int32_t y = 1; y < 80; y += 3)
        for (int32_t x = 1; x < 80; x += 3) {
            const bool inside = x + y < 80;
            const bool near_edge = std::abs(x + y - 80) < 8;
            if (!near_edge) {
                EXPECT_EQ(Touches(*triangle, x, y), inside) << x << "," << y;
            }
        }
    // An unfilled rectangle is hit on its band only, a filled one anywhere.
    QVGraphic rect;
    rect.SetRectValue({ 0, 0, 40, 40 });
    rect.SetLineSizeValue(2);
    EXPECT_TRUE(Touches(rect, 1, 20));
    EXPECT_FALSE(Touches(rect, 20, 20));
    rect.SetFlagOn(kQVGraphicFlagFilled);
    EXPECT_TRUE(Touches(rect, 20, 20));
    // An oval's outline band, its inside when filled, never its corners.
    QVGraphic oval;
    oval.SetStyleValue(kQVGraphicStyleOval);
    oval.SetRectValue({ 0, 0, 60, 40 });
    EXPECT_TRUE(Touches(oval, 1, 21));
    EXPECT_FALSE(Touches(oval, 30, 20));
    EXPECT_FALSE(Touches(oval, 1, 1));
    oval.SetFlagOn(kQVGraphicFlagFilled);
    EXPECT_TRUE(Touches(oval, 30, 20));
    // A wide probe always touches; a label alone never does.
    EXPECT_TRUE(oval.IntersectsRect({ 0, 0, 5, 5 }));
    QVGraphic text;
    text.SetStyleValue(kQVGraphicStyleText);
    text.SetRectValue({ 0, 0, 40, 40 });
    text.SetFlagOn(kQVGraphicFlagFilled | kQVGraphicFlagStyleMask);
    EXPECT_FALSE(Touches(text, 20, 20));
}

TEST(GraphicGeometry, ResizingNeverDrifts)
{
    std::mt19937 random(7);
    std::vector<QVPoint> points;
    for (int index = 0; index < 40; index++)
        points.push_back(
            index % 9 == 8 ? kGap : QVPoint { int16_t(random() % 300), int16_t(random() % 200) });
    std::unique_ptr<QVGraphic> graphic = Shape(kQVGraphicStylePolygon, points, 3);
    const QVRectangle original = graphic->GetRect();
    const std::vector<QVPoint> before = graphic->GetPoints();
    for (int round = 0; round < 50; round++)
        graphic->SetRect({ int16_t(random() % 100), int16_t(random() % 100),
            uint16_t(1 + random() % 500), uint16_t(1 + random() % 500) });
    graphic->SetRect({ 3, 3, 9, 9 });
    graphic->SetRect(original);
    EXPECT_EQ(graphic->GetPoints(), before);
    // A move moves every point but the gaps.
    graphic->SetRect(
        { int16_t(original.x + 5), int16_t(original.y - 2), original.width, original.height });
    for (size_t index = 0; index < before.size(); index++) {
        const QVPoint expected = before[index].x == kQVPointGapMarker
            ? before[index]
            : QVPoint { int16_t(before[index].x + 5), int16_t(before[index].y - 2) };
        EXPECT_EQ(graphic->GetPoints()[index], expected);
    }
}

TEST(GraphicGeometry, AVerticalLineWidenedSlantsToTheRightEdge)
{
    std::unique_ptr<QVGraphic> line = Shape(kQVGraphicStyleLine, { { 50, 10 }, { 50, 60 } });
    line->SetRect({ 30, line->GetRect().y, 40, line->GetRect().height });
    const QVRectangle inner = line->InnerRect(line->GetRect());
    EXPECT_EQ(line->GetPoints()[0].x, inner.x);
    EXPECT_EQ(line->GetPoints()[1].x, inner.x + inner.width);
    // A line with distinct x keeps its proportions.
    std::unique_ptr<QVGraphic> slanted = Shape(kQVGraphicStyleLine, { { 10, 10 }, { 30, 50 } });
    const QVRectangle rect = slanted->GetRect();
    slanted->SetRect({ rect.x, rect.y, uint16_t(rect.width * 2 - 2), rect.height });
    EXPECT_EQ(slanted->GetPoints()[1].x - slanted->GetPoints()[0].x, 40);
    // Two gap markers are no line: resizing leaves them gaps.
    QVGraphic gaps;
    gaps.SetStyleValue(kQVGraphicStylePolygon);
    gaps.SetPointsValue({ kGap, kGap });
    gaps.SetRect({ 0, 0, 50, 50 });
    EXPECT_EQ(gaps.GetPoints(), (std::vector<QVPoint> { kGap, kGap }));
}

TEST(GraphicGeometry, FlipsMirrorTheNextResize)
{
    std::unique_ptr<QVGraphic> graphic
        = Shape(kQVGraphicStylePolygon, { { 0, 0 }, { 100, 0 }, { 0, 50 } }, 0);
    const QVRectangle rect = graphic->GetRect();
    graphic->SetRect({ rect.x, rect.y, uint16_t(rect.width + 10), rect.height });
    graphic->FlipHorizontal();
    graphic->SetRect(rect);
    EXPECT_EQ(graphic->GetPoints(), (std::vector<QVPoint> { { 100, 0 }, { 0, 0 }, { 100, 50 } }));
    graphic->FlipVertical();
    graphic->SetRect({ rect.x, rect.y, rect.width, uint16_t(rect.height + 4) });
    graphic->SetRect(rect);
    EXPECT_EQ(graphic->GetPoints(), (std::vector<QVPoint> { { 100, 50 }, { 0, 50 }, { 100, 0 } }));
}

TEST(GraphicGeometry, OutlineMarginsArrowsAndMarkers)
{
    struct Case {
        uint32_t style;
        uint16_t line_size;
        uint32_t flags;
        int32_t margin;
    };
    const Case cases[] = {
        { kQVGraphicStyleLine, 1, 0, 1 },
        { kQVGraphicStyleLine, 6, 0, 4 },
        // 1 * (3 + 8) / 8 + 3 + 2: the arrow heads' tips lie 6 beyond the ends.
        { kQVGraphicStyleLine, 1, kQVGraphicFlagEndArrow, 6 },
        { kQVGraphicStyleLine, 4, kQVGraphicFlagStartArrow, 10 },
        // ceil(4 * 1.414...) / 2 + 1
        { kQVGraphicStyleLine, 4, kQVGraphicFlagSquareCap, 4 },
        { kQVGraphicStyleLine, 0, 0, 0 },
    };
    for (const Case& each : cases) {
        std::unique_ptr<QVGraphic> graphic
            = Shape(each.style, { { 100, 100 }, { 200, 150 } }, each.line_size);
        if (each.flags == kQVGraphicFlagSquareCap) graphic->SetCapStyle(kQVGraphicCapSquare);
        graphic->SetFlagOn(each.flags & ~kQVGraphicFlagSquareCap);
        graphic->ComputeRectFromPoints();
        EXPECT_EQ(graphic->GetRect().x, 100 - each.margin) << each.line_size << " " << each.flags;
        EXPECT_EQ(graphic->GetRect().width, 100 + 2 * each.margin);
        EXPECT_EQ(graphic->InnerRect(graphic->GetRect()).x, 100);
    }
    // A miter join on a polygon reaches out by the limit.
    std::unique_ptr<QVGraphic> polygon
        = Shape(kQVGraphicStylePolygon, { { 100, 100 }, { 200, 150 }, { 100, 150 } }, 4);
    polygon->SetJoinStyle(kQVGraphicJoinMiter);
    polygon->ComputeRectFromPoints();
    EXPECT_EQ(polygon->GetRect().x, 100 - 21);
    // Markers widen it by their shape and line; a tiny polygon without
    // markers is at least 8 square.
    polygon->SetJoinStyle(kQVGraphicJoinRound);
    polygon->SetMarkerPointsValue({ { -5, -3 }, { 4, 6 } });
    polygon->SetFlagOn(kQVGraphicFlagMarkerDrawn);
    polygon->ComputeRectFromPoints();
    EXPECT_EQ(polygon->GetRect().x, 100 - 3 - 5 - 1);
    EXPECT_EQ(polygon->GetRect().width, 100 + 6 + 5 + 4 + 2);
    std::unique_ptr<QVGraphic> dot = Shape(kQVGraphicStylePolygon, { { 10, 10 }, { 10, 11 } }, 0);
    EXPECT_EQ(dot->GetRect().width, 8);
    EXPECT_EQ(dot->GetRect().height, 8);
}

TEST(GraphicGeometry, ClosingPolygons)
{
    QVGraphic graphic;
    graphic.SetStyleValue(kQVGraphicStylePolygon);
    std::vector<QVPoint> points { { 0, 0 }, { 9, 0 }, { 9, 9 }, kGap, { 20, 20 }, { 30, 20 },
        { 20, 20 }, kGap };
    ASSERT_TRUE(graphic.ClosePolygons(points));
    EXPECT_EQ(points,
        (std::vector<QVPoint> { { 0, 0 }, { 9, 0 }, { 9, 9 }, { 0, 0 }, kGap, { 20, 20 },
            { 30, 20 }, { 20, 20 }, kGap }));
    // Past the most points nothing changes and the close fails.
    std::vector<QVPoint> many;
    for (int index = 0; index < 65535 / 3; index++)
        many.insert(many.end(), { { 0, 0 }, { 1, 1 }, kGap });
    const std::vector<QVPoint> kept = many;
    EXPECT_FALSE(graphic.ClosePolygons(many));
    EXPECT_EQ(many, kept);
    // Other styles need no closing.
    graphic.SetStyleValue(kQVGraphicStyleLine);
    EXPECT_TRUE(graphic.ClosePolygons(many));
    EXPECT_EQ(many, kept);
}

TEST(GraphicEditTools, DraggingTheFirstPointOfAClosedPolygonMovesItsLastToo)
{
    std::unique_ptr<QVGraphic> graphic
        = Shape(kQVGraphicStylePolygon, { { 10, 10 }, { 60, 10 }, { 30, 50 }, { 10, 10 } });
    graphic->SetEditMode(kQVGraphicEditPolygon);
    QVGraphicEditTool* tool = graphic->GetEditTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->HitTestHandle(12, 12), 0);
    EXPECT_TRUE(tool->MouseDown(12, 11, 1));
    EXPECT_TRUE(tool->MouseMove(2, 31));
    EXPECT_TRUE(tool->MouseUp(2, 31, 1));
    EXPECT_EQ(graphic->GetPoints(),
        (std::vector<QVPoint> { { 0, 30 }, { 60, 10 }, { 30, 50 }, { 0, 30 } }));
    EXPECT_EQ(graphic->GetRect().x, 0 - 1);
    EXPECT_FALSE(tool->MouseUp(0, 0, 1));
    // A handle under the point counts as a hit, away from the outline too.
    const uint16_t saved_size = g_properties.selection_handle_size;
    g_properties.selection_handle_size = 40;
    EXPECT_TRUE(Touches(*graphic, 28, 30));
    graphic->SetEditMode(kQVGraphicEditNone);
    EXPECT_FALSE(Touches(*graphic, 28, 30));
    g_properties.selection_handle_size = saved_size;
}

TEST(GraphicEditTools, GradientHandles)
{
    QVGraphic graphic;
    graphic.SetRectValue({ 0, 0, 80, 80 });
    // Without a fill gradient there is no tool.
    graphic.SetEditMode(kQVGraphicEditFillGradient);
    EXPECT_EQ(graphic.GetEditMode(), kQVGraphicEditNone);
    graphic.GradientSlot(true) = QVGradientFillCreateDefault(graphic.GetRect());
    graphic.SetEditMode(kQVGraphicEditFillGradient);
    ASSERT_EQ(graphic.GetEditMode(), kQVGraphicEditFillGradient);
    QVGraphicEditTool* tool = graphic.GetEditTool();
    QVGradientFill& fill = graphic.GetFillGradient()->fill;
    ASSERT_EQ(fill.from, (QVPoint { 40, 40 }));
    ASSERT_EQ(fill.to, (QVPoint { 70, 40 }));
    ASSERT_EQ(fill.via, (QVPoint { 40, 70 }));

    const uint16_t saved_modifiers = g_modifierState;
    // From without shift moves the whole gradient.
    g_modifierState = 0;
    ASSERT_TRUE(tool->MouseDown(41, 41, 1));
    tool->MouseMove(51, 46);
    tool->MouseUp(51, 46, 1);
    EXPECT_EQ(fill.from, (QVPoint { 50, 45 }));
    EXPECT_EQ(fill.to, (QVPoint { 80, 45 }));
    EXPECT_EQ(fill.via, (QVPoint { 50, 75 }));
    // To without shift turns via with it: a quarter turn of to turns via too.
    ASSERT_TRUE(tool->MouseDown(80, 45, 1));
    tool->MouseMove(50, 75);
    tool->MouseUp(50, 75, 1);
    EXPECT_EQ(fill.to, (QVPoint { 50, 75 }));
    EXPECT_EQ(fill.via, (QVPoint { 20, 45 }));
    // With shift, via stays, and from moves alone.
    g_modifierState = 1;
    ASSERT_TRUE(tool->MouseDown(50, 75, 1));
    tool->MouseMove(60, 60);
    tool->MouseUp(60, 60, 1);
    EXPECT_EQ(fill.to, (QVPoint { 60, 60 }));
    EXPECT_EQ(fill.via, (QVPoint { 20, 45 }));
    ASSERT_TRUE(tool->MouseDown(50, 45, 1));
    tool->MouseMove(40, 40);
    tool->MouseUp(40, 40, 1);
    EXPECT_EQ(fill.from, (QVPoint { 40, 40 }));
    EXPECT_EQ(fill.to, (QVPoint { 60, 60 }));
    g_modifierState = saved_modifiers;
    // Deleting the gradient ends its tool.
    graphic.DeleteGradient(true);
    EXPECT_EQ(graphic.GetEditMode(), kQVGraphicEditNone);
}

TEST(GraphicCreation, TheGraphicToolCopiesTheTemplateAndTakesPointsFromTheMouse)
{
    auto make = QVSelectionServicesGet().make_from_template;
    ASSERT_NE(make, nullptr);
    // The headless screen leaves room for many points.
    const bool owns_screen = g_screen == nullptr;
    if (owns_screen) g_screen = QVScreenCreate();
    EXPECT_EQ(QVScreenGet()->GetMaxPoints(), 3500u);
    // The engine tests make no templates; this one stands in for the one
    // made at start-up.
    std::unique_ptr<QVObject> made;
    if (g_templates.graphic == nullptr) {
        made.reset(QVControlsMakeTemplate(kQVObjectTypeGraphic));
        g_templates.graphic = made.get();
    }
    auto* original = static_cast<QVGraphic*>(g_templates.graphic);
    const uint32_t saved_style = original->GetStyle();
    original->SetStyleValue(kQVGraphicStyleLine);
    QVStack stack;
    std::unique_ptr<QVGraphic> graphic(QVGraphicOf(make(9, stack)));
    original->SetStyleValue(saved_style);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->GetStyle(), kQVGraphicStyleLine);
    EXPECT_NE(graphic->GetId(), 0u);
    // Drawn out from (20, 30): the first point stays there, the second
    // follows the mouse.
    const uint16_t saved_modifiers = g_modifierState;
    g_modifierState = 0;
    graphic->SetRectValue({ 20, 30, 1, 1 });
    graphic->SetFlagOn(kQVObjectFlagVisible);
    graphic->SetExtraFlag(true, kQVControlStateCreatedByDrag);
    graphic->MouseMove(70, 35);
    graphic->MouseMove(80, 90);
    EXPECT_EQ(graphic->GetPoints(), (std::vector<QVPoint> { { 20, 30 }, { 80, 90 } }));
    // Shift keeps the direction to a slice of the turn.
    g_modifierState = 1;
    graphic->MouseMove(80, 34);
    EXPECT_EQ(graphic->GetPoints()[1], (QVPoint { 80, 30 }));
    g_modifierState = saved_modifiers;
    if (made != nullptr) g_templates.graphic = nullptr;
    if (owns_screen) {
        delete QVScreenGet();
        g_screen = nullptr;
    }
}

} // namespace
