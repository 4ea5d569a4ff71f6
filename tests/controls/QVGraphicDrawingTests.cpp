// What graphics draw, against golden pictures: every style (arcs, holed
// polygons under both rules), caps by joins, dashes, arrows, markers, the
// editing handles, and the gradient kinds with mirror, wrap and repeat.

#include "EngineTestSupport.h"

#include "GraphicsGolden.h"

#include "QVGraphic.h"

#include "QVGraphicsContext.h"

#include "QVExecContext.h"
#include "QVGlobals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Lays out graphics on a white in-memory bitmap, has them paint into it through a graphics
// context, and compares the resulting pixels with a named golden picture. Scene holds the bitmap,
// the context and the graphics; its Add methods return references that a test goes on configuring
// before one call to Draw, after which Raster hands the pixels to the comparison. The last test
// reads single pixels instead. Smoothing is chosen for the whole scene at draw time, so the same
// layout can serve both an anti-aliased and an aliased picture.
constexpr uint32_t kWhite = 0xFFFFFFFF;
// Separates the outlines within one point list. It is a marker and not a position, so code that
// shifts points has to leave it alone.
constexpr QVPoint kGap { kQVPointGapMarker, kQVPointGapMarker };
// Anti-aliased edges may differ a little between builds; aliased ones not.
constexpr QVGoldenTolerance kSmooth { 2, 0 };
constexpr QVGoldenTolerance kExact { 0, 0 };

// Widens 8-bit channels to 16 bits. Multiplying by 257 repeats the byte, so 0x80 becomes 0x8080
// and 255 becomes exactly 65535; a shift by 8 would stop short of full intensity.
QVColor Rgb(uint32_t rgb)
{
    QVColor color {};
    color.red = uint16_t(((rgb >> 16) & 0xFF) * 257);
    color.green = uint16_t(((rgb >> 8) & 0xFF) * 257);
    color.blue = uint16_t((rgb & 0xFF) * 257);
    return color;
}

// The context draws straight into the memory of pixels, so pixels is declared first: it is built
// before the context and destroyed after it. The vector must not be resized while the context
// lives, as that could move its memory. Graphics are held by pointer so that references returned
// by Add stay valid when the list grows.
struct Scene {
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pixels;
    std::unique_ptr<QVGraphicsContext> context;
    std::vector<std::unique_ptr<QVGraphic>> graphics;

    Scene(uint32_t w, uint32_t h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * h, kWhite)
        , context(QVGraphicsContext::CreateWithPixels(w, h, w * 4, pixels.data(), kQVGHasAlpha))
    {
        // The layer's hooks (the gradients the kit does not draw) are
        // installed when the platform's fonts first start it.
        QVGInitialize();
    }
    // Describes the scene's own memory without copying it, so it must be used while the scene is
    // alive and after Draw. A row is width * 4 bytes, the same stride the context was given.
    QVGRaster Raster()
    {
        return { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
    }

    QVGraphic& Add(uint32_t style, QVRectangle rect, uint32_t fore, uint32_t back = 0xFFFFFF)
    {
        graphics.push_back(std::make_unique<QVGraphic>());
        QVGraphic& graphic = *graphics.back();
        graphic.SetStyleValue(style);
        graphic.SetRectValue(rect);
        QVExecContext exec;
        graphic.SetForegroundColor(exec, 0, { Rgb(fore), nullptr });
        graphic.SetBackgroundColor(exec, 0, { Rgb(back), nullptr });
        return graphic;
    }
    // The 1 by 1 rectangle is a placeholder that ComputeRectFromPoints replaces. That call comes
    // last because the margin around the points depends on the line size. A caller that later adds
    // something reaching further out, such as markers, has to compute the rectangle again.
    QVGraphic& AddPoints(
        uint32_t style, std::vector<QVPoint> points, uint32_t fore, uint16_t line = 1)
    {
        QVGraphic& graphic = Add(style, { 0, 0, 1, 1 }, fore);
        graphic.SetLineSizeValue(line);
        graphic.SetPointsValue(std::move(points));
        graphic.ComputeRectFromPoints();
        return graphic;
    }
    // Paints in the order of adding, so later graphics cover earlier ones. The smoothing flag is
    // written on each graphic here and overrides whatever a test set before.
    void Draw(bool antialiased)
    {
        for (auto& graphic : graphics) {
            graphic->SetFlag(antialiased, kQVGraphicFlagAntialiased);
            graphic->Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) },
                QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        }
    }
};

void AddStyles(Scene& scene)
{
    scene.Add(kQVGraphicStyleRectangle, { 4, 4, 40, 30 }, 0x202080).SetLineSizeValue(3);
    QVGraphic& round = scene.Add(kQVGraphicStyleRoundRect, { 52, 4, 50, 30 }, 0x000000, 0x80C0FF);
    round.SetFlagOn(kQVGraphicFlagFilled);
    round.SetRoundRadiusValue(20);
    QVGraphic& oval = scene.Add(kQVGraphicStyleOval, { 110, 4, 50, 30 }, 0x800000, 0xFFE080);
    oval.SetFlagOn(kQVGraphicFlagFilled);
    oval.SetLineSizeValue(2);
    QVGraphic& pie = scene.Add(kQVGraphicStyleArc, { 168, 4, 40, 40 }, 0x004000, 0x80FF80);
    pie.SetFlagOn(kQVGraphicFlagFilled);
    pie.SetStartAngleValue(30);
    // An oval with an arc angle, not the arc style: it covers the unfilled partial outline, beside
    // the filled pie above.
    QVGraphic& arc = scene.Add(kQVGraphicStyleOval, { 212, 4, 40, 40 }, 0x400040);
    arc.SetArcAngleValue(200);
    arc.SetLineSizeValue(3);
    QVGraphic& regular = scene.Add(kQVGraphicStyleRegular, { 4, 50, 44, 44 }, 0x000000, 0xC0C0C0);
    regular.SetPolySidesValue(6);
    regular.SetAngleValue(15);
    regular.SetFlagOn(kQVGraphicFlagFilled);
    // Two overlapping squares: under even-odd their overlap is a hole;
    // under nonzero it is filled; without a rule each is filled alone.
    const std::vector<QVPoint> squares { { 0, 0 }, { 30, 0 }, { 30, 30 }, { 0, 30 }, { 0, 0 }, kGap,
        { 15, 15 }, { 45, 15 }, { 45, 45 }, { 15, 45 }, { 15, 15 } };
    const QVGraphicFillRule rules[]
        = { kQVGraphicFillRuleEvenOdd, kQVGraphicFillRuleNonZero, kQVGraphicFillRuleNone };
    for (uint32_t index = 0; index < 3; index++) {
        std::vector<QVPoint> moved = squares;
        // Each copy moves 52 to the right, which leaves 7 pixels between shapes 45 wide. For index
        // 1 the corner (15, 15) lands on (123, 65).
        for (QVPoint& point : moved)
            if (point.x != kQVPointGapMarker)
                point = { int16_t(point.x + 56 + 52 * index), int16_t(point.y + 50) };
        QVGraphic& holed = scene.AddPoints(kQVGraphicStylePolygon, moved, 0x000000);
        holed.SetFillRule(rules[index]);
        holed.SetFlagOn(kQVGraphicFlagFilled);
        // AddPoints leaves the background white, which would make the fill, and so the holes,
        // invisible on the white page.
        QVExecContext exec;
        holed.SetBackgroundColor(exec, 0, { Rgb(0xFF8040), nullptr });
    }
    scene.AddPoints(kQVGraphicStyleCurve,
        { { 4, 110 }, { 20, 130 }, { 40, 112 }, { 60, 135 }, { 80, 108 } }, 0x0000C0, 2);
    scene.AddPoints(kQVGraphicStyleLine, { { 100, 110 }, { 180, 140 } }, 0x000000, 4);
    QVGraphic& text = scene.Add(kQVGraphicStyleText, { 200, 100, 40, 40 }, 0x000000);
    text.SetFlagOff(kQVGraphicFlagShowName);
}

TEST(GraphicDrawing, EveryStyleAntialiased)
{
    Scene scene(260, 150);
    AddStyles(scene);
    scene.Draw(true);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "graphic-styles", kSmooth));
}

TEST(GraphicDrawing, EveryStyleAliased)
{
    Scene scene(260, 150);
    AddStyles(scene);
    scene.Draw(false);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "graphic-styles-aliased", kExact));
}

TEST(GraphicDrawing, CapsByJoins)
{
    Scene scene(190, 130);
    const QVGraphicCap caps[] = { kQVGraphicCapButt, kQVGraphicCapRound, kQVGraphicCapSquare };
    const QVGraphicJoin joins[] = { kQVGraphicJoinRound, kQVGraphicJoinMiter, kQVGraphicJoinBevel };
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++) {
            // Rows choose the cap and columns the join. Row 1, column 2 starts at (135, 55) and
            // gives the round cap and bevel join on the points (135, 75), (155, 55), (175, 75).
            // The legs meet at a right angle, and the width of 8 makes the corner shapes easy to
            // tell apart.
            const int16_t x = int16_t(15 + 60 * column), y = int16_t(15 + 40 * row);
            QVGraphic& graphic = scene.AddPoints(kQVGraphicStyleLine,
                { { x, int16_t(y + 20) }, { int16_t(x + 20), y },
                    { int16_t(x + 40), int16_t(y + 20) } },
                0x303030, 8);
            graphic.SetCapStyle(caps[row]);
            graphic.SetJoinStyle(joins[column]);
        }
    // A zero-length line is a dot with round or square caps, nothing butt.
    for (int row = 0; row < 3; row++) {
        QVGraphic& dot = scene.AddPoints(kQVGraphicStyleLine,
            { { 180, int16_t(25 + 40 * row) }, { 180, int16_t(25 + 40 * row) } }, 0xC00000, 8);
        dot.SetCapStyle(caps[row]);
    }
    scene.Draw(true);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "graphic-caps-joins", kSmooth));
}

TEST(GraphicDrawing, DashesArrowsAndMarkers)
{
    Scene scene(200, 120);
    QVGraphic& dashed
        = scene.AddPoints(kQVGraphicStyleLine, { { 10, 10 }, { 190, 10 } }, 0x000000, 2);
    dashed.SetDashesValue({ 8, 4, 2, 4 });
    // The same option on a closed outline, where the pattern has to run round corners.
    QVGraphic& box = scene.Add(kQVGraphicStyleRectangle, { 10, 20, 60, 30 }, 0x000080);
    box.SetDashesValue({ 5, 5 });
    QVGraphic& arrows
        = scene.AddPoints(kQVGraphicStyleLine, { { 90, 30 }, { 180, 50 } }, 0x800000, 1);
    arrows.SetFlagOn(kQVGraphicFlagStartArrow | kQVGraphicFlagEndArrow);
    QVGraphic& thick
        = scene.AddPoints(kQVGraphicStyleLine, { { 20, 70 }, { 90, 70 } }, 0x008000, 3);
    thick.SetFlagOn(kQVGraphicFlagEndArrow);
    thick.SetArrowSizeValue(6);
    QVGraphic& marked = scene.AddPoints(kQVGraphicStylePolygon,
        { { 110, 70 }, { 140, 100 }, { 170, 70 }, { 190, 100 } }, 0x000000, 1);
    // Marker points are offsets from each vertex: at (110, 70) this square spans (106, 66) to
    // (114, 74). The first offset is repeated to close it.
    marked.SetMarkerPointsValue({ { -4, -4 }, { 4, -4 }, { 4, 4 }, { -4, 4 }, { -4, -4 } });
    marked.SetFlagOn(kQVGraphicFlagMarkerDrawn | kQVGraphicFlagMarkerFilled);
    QVExecContext exec;
    marked.SetHiliteColor(exec, 0, { Rgb(0x0000FF), nullptr });
    marked.SetBorderColor(exec, 0, { Rgb(0xFFFF00), nullptr });
    // AddPoints measured the rectangle before there were markers, and they reach beyond the
    // outermost vertices.
    marked.ComputeRectFromPoints();
    scene.Draw(true);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "graphic-dashes-arrows-markers", kSmooth));
}

TEST(GraphicDrawing, EditingHandles)
{
    Scene scene(160, 90);
    QVGraphic& polygon = scene.AddPoints(
        kQVGraphicStylePolygon, { { 10, 10 }, { 60, 20 }, { 30, 70 }, { 10, 10 } }, 0x000000);
    polygon.SetEditMode(kQVGraphicEditPolygon);
    QVGraphic& filled = scene.Add(kQVGraphicStyleRectangle, { 80, 10, 70, 70 }, 0x000000);
    filled.SetFlagOn(kQVGraphicFlagFilled);
    // The gradient has to be in place before the edit mode is set; without a fill gradient that
    // mode falls back to none.
    filled.GradientSlot(true) = QVGradientFillCreateDefault(filled.GetRect());
    filled.SetEditMode(kQVGraphicEditFillGradient);
    // The handle colour is global state. It is pinned so the picture doesn't depend on the current
    // setting, and put back for the tests that follow.
    const QVColor saved = g_properties.selection_handle_color;
    g_properties.selection_handle_color = Rgb(0x4060FF);
    scene.Draw(true);
    // A second pass, so that handles lie on top of all the graphics.
    for (auto& graphic : scene.graphics)
        graphic->DrawSelection(*scene.context, { 0, 0, 160, 90 });
    g_properties.selection_handle_color = saved;
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "graphic-handles", kSmooth));
}

TEST(GraphicDrawing, GradientKinds)
{
    Scene scene(250, 110);
    const uint8_t kinds[] = { kQVGradientKindLinear, kQVGradientKindRadial, kQVGradientKindConical,
        kQVGradientKindDiamond, kQVGradientKindSpiral, kQVGradientKindXY, kQVGradientKindSqrtXY };
    for (uint32_t index = 0; index < 10; index++) {
        // Ten cells in two rows of five: index 7 is column 2, row 1, at (103, 57).
        const QVRectangle rect { int16_t(5 + 49 * (index % 5)), int16_t(5 + 52 * (index / 5)), 44,
            46 };
        QVGraphic& graphic = scene.Add(kQVGraphicStyleRectangle, rect, 0x000000);
        graphic.SetFlagOn(kQVGraphicFlagFilled);
        // No outline, so only the gradient shows.
        graphic.SetLineSizeValue(0);
        QVControlGradient* gradient = QVGradientFillCreateDefault(rect);
        gradient->SetKind(kinds[index % 7]);
        // The last three: mirrored, wrapped and repeated linear ramps.
        if (index >= 7) {
            gradient->SetKind(kQVGradientKindLinear);
            // A ramp just 8 pixels long ends well inside the 44-pixel cell, which leaves room to
            // see what mirror, wrap and repeat do past its end. Each of the three cells turns on
            // one of them alone.
            gradient->fill.to.x = int16_t(gradient->fill.from.x + 8);
            gradient->SetMirror(index == 7);
            gradient->SetWrap(index == 8);
            gradient->fill.repeat = index == 9 ? 3 : 1;
        }
        graphic.GradientSlot(true) = gradient;
    }
    scene.Draw(true);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "graphic-gradients", kSmooth));
}

TEST(GraphicDrawing, AnArrowHeadsTipLiesBeyondTheEnd)
{
    // Aliased, h = 3 + 1 * 11 / 8 + 2 = 6 past the end of the line.
    Scene scene(60, 30);
    QVGraphic& line = scene.AddPoints(kQVGraphicStyleLine, { { 10, 15 }, { 40, 15 } }, 0x000000, 1);
    line.SetFlagOn(kQVGraphicFlagEndArrow);
    scene.Draw(false);
    // Pixels are stored row by row: (45, 15) is entry 15 * 60 + 45 = 945.
    auto at = [&](int x, int y) { return scene.pixels[size_t(y) * scene.width + size_t(x)]; };
    // The line ends at x = 40, so ink at 45 must come from the head, while 48 lies past its tip at
    // about 46. Likewise (38, 17) is too far below a 1-pixel line to be the line itself, and (38,
    // 20) bounds the head's width.
    EXPECT_NE(at(45, 15), kWhite);
    EXPECT_EQ(at(48, 15), kWhite);
    EXPECT_NE(at(38, 17), kWhite);
    EXPECT_EQ(at(38, 20), kWhite);
}

} // namespace
