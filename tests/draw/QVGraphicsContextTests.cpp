// The drawing interface over a graphics-layer context: the conversions it
// applies (inks, effect blend codes, colours, insets, arcs, rounded
// rectangles, engine paths), the state it hands the layer, and pixel scenes
// drawn onto off-screen rasters and compared with reviewed goldens.
#include "QVGraphicsContext.h"

#include "GraphicsGolden.h"
#include "QVGLayerInternal.h"
#include "TextTestSupport.h"

#include <QVString.h>
#include <QVValue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Alpha is in the top byte, then red, green and blue. Scenes start out filled with this value, and
// "painted" in the tests means any other.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Channels have 16 bits, so full intensity is 0xFFFF. With 0xFF the drawing code, which takes the
// high byte, would see black.
QVColor Color(uint16_t red, uint16_t green, uint16_t blue)
{
    QVColor color {};
    color.red = red;
    color.green = green;
    color.blue = blue;
    return color;
}

// A raster of opaque white pixels with a drawing interface over it.
struct Scene {
    uint32_t width;
    uint32_t height;
    // Must stay declared before the context, which draws straight into this memory. Members are
    // destroyed in reverse order, so the context goes first and does not outlive its pixels.
    // Resizing the vector would leave the context with a stale pointer.
    std::vector<uint32_t> pixels;
    std::unique_ptr<QVGraphicsContext> context;

    Scene(uint32_t w, uint32_t h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * h, kWhite)
        , context(QVGraphicsContext::CreateWithPixels(w, h, w * 4, pixels.data(), kQVGHasAlpha))
    {
    }
    // Does no range check; x and y must lie inside the scene.
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
    // A view of the scene's own pixels, not a copy, so it is good only as long as the scene is.
    QVGRaster Raster()
    {
        return { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
    }
    // Follows the context's state pointer anew on each call, so a check made after a Save or
    // Restore sees the state current at that moment. Do not keep the reference across either.
    QVGState& State() { return *context->GetGContext()->state; }
    // The pixels of the rectangle that differ from white, as a count.
    uint32_t PaintedIn(uint32_t x, uint32_t y, uint32_t w, uint32_t h) const
    {
        // A faintly tinted edge pixel counts as much as a solid one. A count equal to the shape's
        // area therefore also shows that nothing bled into the neighbouring pixels of the range.
        uint32_t count = 0;
        for (uint32_t j = y; j < y + h; j++)
            for (uint32_t i = x; i < x + w; i++)
                count += At(i, j) != kWhite;
        return count;
    }
};

// The test program's main starts the foundation and the graphics layer
// (hooks, platform text, measurement cache) once around every suite.
class GraphicsContextTest : public ::testing::Test {};

// ---- conversions -------------------------------------------------------------

TEST_F(GraphicsContextTest, InksMapToTheirBlendModes)
{
    // Every ink code, then codes past the table.
    const uint32_t expected[] = {
        0, 29, 30, 2, 32, 33, 10, 35, 36, 37, 38, 39, 40, 41, 42, 43, // 0-15
        2, 2, 44, 45, 46, 47, 48, 49, 50, 51, // 16-25
        0, 52, 53, 2, 6, 3, 7, 4, 8, 5, 9, 10, 12, // 26-38
        13, 14, 15, 16, 17, 18, 19, 21, 20, 22, 23, // 39-49
    };
    // The position in the table is the ink code. The table has 50 entries, so code 50, tried in
    // the next loop, is the first one that falls back to source over.
    for (uint32_t ink = 0; ink < sizeof expected / sizeof expected[0]; ink++)
        EXPECT_EQ(QVContextInkToBlendMode(uint8_t(ink)), expected[ink]) << "ink " << ink;
    for (uint32_t ink : { 50u, 53u, 200u, 255u })
        EXPECT_EQ(QVContextInkToBlendMode(uint8_t(ink)), kQVGBlendModeSourceOver) << "ink " << ink;
}

TEST_F(GraphicsContextTest, EffectBlendCodesMapToLayerModes)
{
    // Not a fixed offset from the code: code 8 maps to 21 and code 9 to 20, crosswise, so this
    // cannot be reduced to adding 12.
    const uint32_t expected[] = { 2, 13, 14, 15, 16, 17, 18, 19, 21, 20, 22, 23, 24, 25, 26, 27 };
    for (uint32_t code = 0; code < 16; code++)
        EXPECT_EQ(QVContextEffectBlendMode(code), expected[code]) << "code " << code;
    EXPECT_EQ(QVContextEffectBlendMode(16), kQVGBlendModeSourceOver);
    EXPECT_EQ(QVContextEffectBlendMode(0xFFFFFFFF), kQVGBlendModeSourceOver);
}

TEST_F(GraphicsContextTest, ColoursTakeTheHighByteOfEachChannel)
{
    struct Case {
        uint16_t channel;
        float component;
    } cases[] = { { 0x0000, 0 }, { 0x00FF, 0 }, { 0x0100, 1 / 255.0f }, { 0x80FF, 128 / 255.0f },
        { 0xFF00, 1 }, { 0xFFFF, 1 } };
    for (const Case& c : cases) {
        float r, g, b;
        // Red varies while green stays 0 and blue full, so swapped channels would show up. For
        // 0x80FF the low byte is dropped and 0x80 gives 128 / 255.
        QVContextColorToComponents(Color(c.channel, 0, 0xFFFF), r, g, b);
        EXPECT_FLOAT_EQ(r, c.component) << std::hex << c.channel;
        EXPECT_FLOAT_EQ(g, 0);
        EXPECT_FLOAT_EQ(b, 1);
    }
}

TEST_F(GraphicsContextTest, StrokesAndFillsInsetTheirRectangles)
{
    // The inset is half the line width, and width 0 counts as one pixel: a hairline on 10 to 30
    // runs from 10.5 to 29.5. For width 3 inside { -5, 3, 7, 1 } the corner moves by 1.5, the
    // width becomes 7 - 3 = 4, and the height, 1 - 3, is held at 0. A fill on the edge keeps its
    // rectangle.
    struct Case {
        QVRectangle rect;
        uint16_t width;
        QVShapeInset inset;
        QVGRectangle stroke;
        QVGRectangle fill;
    } cases[] = {
        { { 10, 10, 20, 20 }, 0, QVShapeInset::kOnEdge, { 10.5f, 10.5f, 19, 19 },
            { 10, 10, 20, 20 } },
        { { 10, 10, 20, 20 }, 0, QVShapeInset::kInside, { 10.5f, 10.5f, 19, 19 },
            { 10.5f, 10.5f, 19, 19 } },
        { { 10, 10, 20, 20 }, 4, QVShapeInset::kInside, { 12, 12, 16, 16 }, { 12, 12, 16, 16 } },
        { { 10, 10, 20, 20 }, 4, QVShapeInset::kOnEdge, { 10, 10, 20, 20 }, { 10, 10, 20, 20 } },
        { { -5, 3, 7, 1 }, 3, QVShapeInset::kInside, { -3.5f, 4.5f, 4, 0 }, { -3.5f, 4.5f, 4, 0 } },
        // Narrower than twice the inset: an empty rectangle, never a negative one.
        { { 0, 0, 3, 2 }, 10, QVShapeInset::kInside, { 5, 5, 0, 0 }, { 5, 5, 0, 0 } },
    };
    // Exact comparison is fine here: all the expected values are whole or half numbers, which a
    // float holds exactly.
    auto same = [](const QVGRectangle& a, const QVGRectangle& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    for (const Case& c : cases) {
        QVGRectangle stroke = QVContextStrokeInsetRect(c.rect, c.width, c.inset);
        QVGRectangle fill = QVContextFillInsetRect(c.rect, c.width, c.inset);
        EXPECT_TRUE(same(stroke, c.stroke))
            << "width " << c.width << ": stroke " << stroke.x << "," << stroke.y << " "
            << stroke.width << "x" << stroke.height;
        EXPECT_TRUE(same(fill, c.fill)) << "width " << c.width << ": fill " << fill.x << ","
                                        << fill.y << " " << fill.width << "x" << fill.height;
    }
}

// A path's commands and points, as the layer reports them.
struct PathRecord {
    std::vector<QVGPathCommand> commands;
    std::vector<QVGPoint> points;
};

// The callback for QVGPathIterate, with the PathRecord passed through the untyped context. The end
// marker is dropped so that expected lists name just the drawing commands. Points are appended
// flat: one for a move or line, three for a cubic.
bool Record(void* context, QVGPathCommand command, const QVGPoint* points, uint32_t count)
{
    auto* record = static_cast<PathRecord*>(context);
    if (command == kQVGPathCommandEnd) return true;
    record->commands.push_back(command);
    record->points.insert(record->points.end(), points, points + count);
    return true;
}

PathRecord RecordPath(QVGPath* path)
{
    PathRecord record;
    QVGPathIterate(path, Record, &record);
    return record;
}

// What an arc builder adds to a fresh context's path; empty when nothing.
template<typename Build> PathRecord BuiltPath(Build build)
{
    // The 8 by 8 size has no bearing on the result: the tests add larger shapes and still get
    // their points back unclipped.
    QVGContext* context = nullptr;
    EXPECT_TRUE(QVGContextCreate(8, 8, kQVGHasAlpha, context));
    build(context);
    QVGPath* path = nullptr;
    // A context to which nothing was added has no path at all. Copying is skipped then, and the
    // caller receives an empty record.
    if (context->path != nullptr) QVGContextCopyPath(context, path);
    PathRecord record = path != nullptr ? RecordPath(path) : PathRecord {};
    QVGPathRelease(path);
    QVGContextRelease(context);
    return record;
}

constexpr QVGPathCommand kMove = kQVGPathCommandMoveTo;
constexpr QVGPathCommand kLine = kQVGPathCommandLineTo;
constexpr QVGPathCommand kCubic = kQVGPathCommandCubicTo;
constexpr QVGPathCommand kClose = kQVGPathCommandClose;

TEST_F(GraphicsContextTest, ArcsAreBuiltInQuarterPiecesOnTheHalfPixelGrid)
{
    // A quarter of a 20 by 10 oval: centre (10, 5); handles 20 and 10 doubled
    // units times 36195 / 65536, truncated (11 and 5).
    PathRecord quarter = BuiltPath([](QVGContext* c) {
        QVContextAddArc(c, { 0, 0, 20, 10 }, 0, 90, QVArcShape::kOpen);
    });
    ASSERT_EQ(quarter.commands, (std::vector<QVGPathCommand> { kMove, kCubic }));
    // The arc starts at the middle of the right side and runs up to the middle of the top, so
    // angles count counterclockwise from the right. Halving the truncated handles gives 5.5 and
    // 2.5: the first control point is at y 5 - 2.5 = 2.5, the second at x 10 + 5.5 = 15.5.
    const float expected[][2] = { { 20, 5 }, { 20, 2.5f }, { 15.5f, 0 }, { 10, 0 } };
    for (size_t i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(quarter.points[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(quarter.points[i].y, expected[i][1]) << i;
    }

    // Pieces break at multiples of 90 degrees. From 30, a full turn needs five: 30-90, 90-180,
    // 180-270, 270-360 and 360-390. An angle of 450 is cut to one turn, and a full turn is closed
    // even when the shape is open. A pie adds a line before closing, and a zero angle adds
    // nothing.
    struct Case {
        uint16_t start;
        uint16_t angle;
        QVArcShape shape;
        std::vector<QVGPathCommand> commands;
    } cases[] = {
        { 45, 90, QVArcShape::kOpen, { kMove, kCubic, kCubic } }, // 45-90 and 90-135
        { 0, 450, QVArcShape::kOpen, { kMove, kCubic, kCubic, kCubic, kCubic, kClose } },
        { 30, 360, QVArcShape::kOpen, { kMove, kCubic, kCubic, kCubic, kCubic, kCubic, kClose } },
        { 10, 20, QVArcShape::kPie, { kMove, kCubic, kLine, kClose } },
        { 0, 0, QVArcShape::kOpen, {} },
    };
    for (const Case& c : cases) {
        PathRecord arc = BuiltPath([&](QVGContext* context) {
            QVContextAddArc(context, { 2, 2, 40, 30 }, c.start, c.angle, c.shape);
        });
        EXPECT_EQ(arc.commands, c.commands) << "start " << c.start << " angle " << c.angle;
    }

    // A start past a full turn is taken modulo 360; an empty rectangle adds nothing.
    PathRecord at90 = BuiltPath([](QVGContext* c) {
        QVContextAddArc(c, { 0, 0, 30, 30 }, 90, 60, QVArcShape::kOpen);
    });
    PathRecord at450 = BuiltPath([](QVGContext* c) {
        QVContextAddArc(c, { 0, 0, 30, 30 }, 450, 60, QVArcShape::kOpen);
    });
    ASSERT_EQ(at90.points.size(), at450.points.size());
    // Equality is exact because, once the start is reduced, both arcs go through the same
    // arithmetic.
    for (size_t i = 0; i < at90.points.size(); i++) {
        EXPECT_EQ(at90.points[i].x, at450.points[i].x);
        EXPECT_EQ(at90.points[i].y, at450.points[i].y);
    }
    EXPECT_TRUE(BuiltPath([](QVGContext* c) {
        QVContextAddArc(c, { 0, 0, 0, 30 }, 0, 90, QVArcShape::kPie);
    }).commands.empty());
}

TEST_F(GraphicsContextTest, RoundedRectangleCornersAreAtMostHalfTheSides)
{
    // A diameter past the rectangle: radii of half the width and height.
    PathRecord path = BuiltPath([](QVGContext* c) {
        QVContextAddRoundRect(c, { 0, 0, 20, 10 }, 100);
    });
    // There are four corners but just three lines, since the close command draws the top edge. The
    // lines are emitted even where they have no length, as here, where the radii of 10 and 5 use
    // up the sides.
    ASSERT_EQ(path.commands,
        (std::vector<QVGPathCommand> {
            kMove, kCubic, kLine, kCubic, kLine, kCubic, kLine, kCubic, kClose }));
    EXPECT_FLOAT_EQ(path.points[0].x, 10);
    EXPECT_FLOAT_EQ(path.points[0].y, 0);
    EXPECT_FLOAT_EQ(path.points[3].x, 20); // the first corner ends on the right edge
    EXPECT_FLOAT_EQ(path.points[3].y, 5);

    // A small diameter: corners of radius 2 on a stroke-inset rectangle.
    PathRecord small = BuiltPath([](QVGContext* c) {
        QVContextAddRoundRect(c, { 10.5f, 10.5f, 19, 19 }, 4);
    });
    // Points 0 to 3 belong to the move and the first corner, so point 4 is the end of the first
    // line. The inset rectangle ends at 10.5 + 19 = 29.5, and with a radius of 2 both 27.5 values
    // follow.
    ASSERT_EQ(small.commands.size(), 9u);
    EXPECT_FLOAT_EQ(small.points[0].x, 27.5f);
    EXPECT_FLOAT_EQ(small.points[0].y, 10.5f);
    EXPECT_FLOAT_EQ(small.points[4].x, 29.5f); // the right edge's line ends 2 above the bottom
    EXPECT_FLOAT_EQ(small.points[4].y, 27.5f);
}

TEST_F(GraphicsContextTest, EnginePathsLandOnTheHalfPixelGrid)
{
    const uint8_t commands[] = { kQVPathCommandMoveTo, kQVPathCommandLineTo,
        kQVPathCommandQuadraticTo, kQVPathCommandCubicTo, kQVPathCommandClose };
    // Fixed point with 8 fraction bits: 10.25 and 10.5, -0.25, 3.75 ...
    const QVPathPoint points[] = { { 2624, 2688 }, { -64, 960 }, { 256, 256 }, { 384, 127 },
        { 0, 0 }, { 128, 129 }, { 25599, -25600 } };
    // The 7 points are shared out in command order: one for the move, one for the line, two for
    // the quadratic, three for the cubic and none for the close.
    QVPath* path = QVPathCreate(commands, 5, points, 7);
    ASSERT_NE(path, nullptr);
    QVGPath* converted = nullptr;
    ASSERT_TRUE(QVContextConvertPath(path, converted));
    PathRecord record = RecordPath(converted);
    EXPECT_EQ(record.commands,
        (std::vector<QVGPathCommand> { kMove, kLine, kQVGPathCommandQuadraticTo, kCubic, kClose }));
    // Coordinates go down to the next half, not to the nearest or towards zero: 10.25 becomes 10,
    // -0.25 becomes -0.5, and 127 / 256, just under a half, becomes 0.
    const float expected[][2] = { { 10, 10.5f }, { -0.5f, 3.5f }, { 1, 1 }, { 1.5f, 0 }, { 0, 0 },
        { 0.5f, 0.5f }, { 99.5f, -100 } };
    ASSERT_EQ(record.points.size(), 7u);
    for (size_t i = 0; i < 7; i++) {
        EXPECT_FLOAT_EQ(record.points[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(record.points[i].y, expected[i][1]) << i;
    }
    QVGPathRelease(converted);
    QVPathRelease(path);
    EXPECT_FALSE(QVContextConvertPath(nullptr, converted));
}

TEST_F(GraphicsContextTest, EffectsConvertToTheLayersRecord)
{
    QVBitmapEffects effects {};
    // Sets the mask bit along with the slot. The outer glow is not put, its bit stays clear, and
    // the result must then say that there is none.
    auto put = [&](QVBitmapEffectKind kind, uint32_t colour, uint32_t parameters, uint32_t distance,
                   uint8_t flags) {
        effects.mask |= 1u << kind;
        effects.effects[kind] = { colour, parameters, distance, flags };
    };
    // blend, size << 7, spread << 15, angle << 23
    put(kQVBitmapEffectDropShadow, 0x80FF0000, 1 | 10 << 7 | 51 << 15 | 90u << 23, 5, 1);
    put(kQVBitmapEffectInnerShadow, 0xFF00FF00, 9 | 4 << 7 | 255u << 15 | 180u << 23, 3, 1);
    put(kQVBitmapEffectInnerGlow, 0x400000FF, 8 | 6 << 7, 0, 0); // source bit clear: from the edge
    put(kQVBitmapEffectColorOverlay, 0xFF123456, 15, 0, 0);

    // For the drop shadow, the spread of 51 becomes 51 / 255 = 0.2, and distance 5 at 90 degrees
    // becomes the offset (0, 5), downwards. For the inner shadow, distance 3 at 180 degrees gives
    // (-3, 0).
    QVGLayerEffects out = QVContextConvertEffects(&effects);
    EXPECT_TRUE(out.has_drop_shadow);
    EXPECT_EQ(out.drop_shadow.color, 0x80FF0000u);
    EXPECT_EQ(out.drop_shadow.blend_mode, kQVGBlendModeMultiply);
    EXPECT_FLOAT_EQ(out.drop_shadow.size, 10);
    EXPECT_FLOAT_EQ(out.drop_shadow.spread, 0.2f);
    EXPECT_FLOAT_EQ(out.drop_shadow.x_offset, 0);
    EXPECT_FLOAT_EQ(out.drop_shadow.y_offset, 5);
    EXPECT_EQ(out.drop_shadow.knockout, 1);

    EXPECT_TRUE(out.has_inner_shadow);
    EXPECT_EQ(out.inner_shadow.blend_mode, kQVGBlendModeSoftLight);
    EXPECT_FLOAT_EQ(out.inner_shadow.spread, 1);
    EXPECT_FLOAT_EQ(out.inner_shadow.x_offset, -3);
    EXPECT_FLOAT_EQ(out.inner_shadow.y_offset, 0);
    // The inner shadow was given flag 1 just like the drop shadow, but its knockout comes out as
    // 0.
    EXPECT_EQ(out.inner_shadow.knockout, 0);

    EXPECT_TRUE(out.has_inner_glow);
    EXPECT_EQ(out.inner_glow.blend_mode, kQVGBlendModeHardLight);
    EXPECT_FLOAT_EQ(out.inner_glow.size, 6);
    EXPECT_EQ(out.inner_glow.inverted, 1);
    EXPECT_TRUE(out.has_color_overlay);
    EXPECT_EQ(out.color_overlay.color, 0xFF123456u);
    EXPECT_EQ(out.color_overlay.blend_mode, kQVGBlendModeLuminosity);
    EXPECT_FALSE(out.has_outer_glow);

    // A glow has no angle, so the top bit of the parameters selects its source. In a shadow the
    // same bit belongs to the angle, which takes the 9 bits from bit 23 up.
    effects.effects[kQVBitmapEffectInnerGlow].parameters |= 1u << 31; // from the centre
    EXPECT_EQ(QVContextConvertEffects(&effects).inner_glow.inverted, 0);

    QVGLayerEffects none = QVContextConvertEffects(nullptr);
    EXPECT_FALSE(none.has_drop_shadow || none.has_inner_shadow || none.has_inner_glow
        || none.has_outer_glow || none.has_color_overlay);
}

// ---- state handed to the layer ---------------------------------------------------

TEST_F(GraphicsContextTest, LineAttributesKeepWhatAnUnknownValueDoesNotReplace)
{
    Scene scene(4, 4);
    QVContext& c = *scene.context;
    c.SetLineAttributes(3, kQVLineStyleSolid, kQVLineCapRound, kQVLineJoinMiter);
    EXPECT_EQ(scene.State().cap_style, kQVGCapStyleRound);
    EXPECT_EQ(scene.State().join_style, kQVGJoinStyleMiter);
    EXPECT_FLOAT_EQ(scene.State().stroke_width, 3);

    // Cap 0 and join 3 leave the stroke as it was; the getters give them back.
    c.SetLineAttributes(1, kQVLineStyleSolid, 0, 3);
    EXPECT_EQ(scene.State().cap_style, kQVGCapStyleRound);
    EXPECT_EQ(scene.State().join_style, kQVGJoinStyleMiter);
    uint16_t width, style, cap, join;
    c.GetLineAttributes(width, style, cap, join);
    // The getters return the recorded arguments, not what the layer draws with: here they report
    // cap 0 and join 3 while the stroke is still round and mitred.
    EXPECT_EQ(width, 1);
    EXPECT_EQ(cap, 0);
    EXPECT_EQ(join, 3);

    // Cap 5 (bit 2 set) is a butt cap; join 0 is round.
    c.SetLineAttributes(1, kQVLineStyleSolid, 5, kQVLineJoinRound);
    c.GetLineAttributes(width, style, cap, join);
    EXPECT_EQ(cap, kQVLineCapButt);
    EXPECT_EQ(scene.State().cap_style, kQVGCapStyleButt);
    EXPECT_EQ(scene.State().join_style, kQVGJoinStyleRound);
}

TEST_F(GraphicsContextTest, DashesWaitForTheDashedLineStyle)
{
    Scene scene(4, 4);
    QVContext& c = *scene.context;
    const uint8_t lengths[] = { 0, 4, 2 };
    c.SetDashes(3, lengths, 3);
    // The layer may show "no dashes" as a null pointer or as a count of 0, and the test takes
    // either. The lengths are just recorded at this stage.
    EXPECT_TRUE(scene.State().dashes == nullptr || scene.State().dashes->count == 0);

    c.SetLineAttributes(1, kQVLineStyleDashed, kQVLineCapButt, kQVLineJoinBevel);
    QVGDashes* dashes = scene.State().dashes;
    ASSERT_NE(dashes, nullptr);
    EXPECT_FLOAT_EQ(dashes->phase, 3);
    // An odd count is doubled by the layer; the recorded ones come first.
    ASSERT_GE(dashes->count, 3u);
    // A length of 0 is passed on as 0.01, so that it still makes a dash.
    EXPECT_FLOAT_EQ(dashes->lengths[0], 0.01f);
    EXPECT_FLOAT_EQ(dashes->lengths[1], 4);
    EXPECT_FLOAT_EQ(dashes->lengths[2], 2);

    // While dashed, new dashes apply at once; a solid style clears them.
    const uint8_t other[] = { 5, 5 };
    c.SetDashes(0, other, 2);
    ASSERT_NE(scene.State().dashes, nullptr);
    EXPECT_FLOAT_EQ(scene.State().dashes->lengths[0], 5);
    c.SetLineAttributes(1, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinBevel);
    EXPECT_TRUE(scene.State().dashes == nullptr || scene.State().dashes->count == 0);
}

TEST_F(GraphicsContextTest, RecordedValuesSurviveARestore)
{
    Scene scene(4, 4);
    QVContext& c = *scene.context;
    EXPECT_EQ(c.GetType(), kQVContextTypeScreen);
    EXPECT_EQ(c.GetInk(), kQVInkSrcCopy);
    EXPECT_EQ(c.GetOpacity(), 255);
    c.Save();
    c.SetInk(kQVInkBlendDifference);
    c.SetOpacity(64);
    c.SetMiterLimit(7.5);
    EXPECT_EQ(scene.State().blend_mode, kQVGBlendModeDifference);
    EXPECT_FLOAT_EQ(scene.State().opacity, 64 / 255.0f);
    c.Restore();
    // Restore takes back the layer's state but not the values recorded in the drawing interface.
    // From here on GetInk reports difference while the layer blends with source over, so the
    // getters do not tell what is in force after a restore.
    EXPECT_EQ(scene.State().blend_mode, kQVGBlendModeSourceOver);
    EXPECT_EQ(c.GetInk(), kQVInkBlendDifference);
    EXPECT_EQ(c.GetOpacity(), 64);
    EXPECT_EQ(c.GetMiterLimit(), 7.5);
    EXPECT_TRUE(c.SetOpaqueHint(false));

    QVGContext* locked = nullptr;
    ASSERT_TRUE(c.LockGContext(locked));
    // Locking lends out the interface's own layer context, not a copy, so the borrower's changes
    // act on it directly. Unlocking has to undo them: the xor mode set below must be gone
    // afterwards.
    EXPECT_EQ(locked, scene.context->GetGContext());
    QVGContextSetBlendMode(locked, kQVGBlendModeXor);
    c.UnlockGContext(locked);
    EXPECT_EQ(scene.State().blend_mode, kQVGBlendModeSourceOver);

    auto snapshot = QVSnapshotContext::CreateWithRaster(2, 2, kQVGHasAlpha);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->GetType(), kQVContextTypeSnapshot);
    EXPECT_EQ(snapshot->GetDepth(), 32u);
}

TEST_F(GraphicsContextTest, GradientFillsOnlyAValidRecord)
{
    Scene scene(4, 4);
    QVContext& c = *scene.context;
    c.SetForeground(Color(0xFFFF, 0, 0));
    // Kept for its address: an ignored gradient must leave this very paint in place, not an equal
    // new one.
    QVGPaint* solid = scene.State().fill_paint;
    ASSERT_NE(solid, nullptr);

    QVGradientRampEntry ramp[2]
        = { { 0, 0xFF000000, {} }, { kQVGradientOffsetMax, 0xFFFFFFFF, {} } };
    QVGradientFill gradient { kQVGradientKindLinear, 1, 2, { 0, 0 }, { 10, 0 }, { 0, 10 }, ramp };
    QVGradientFill none = gradient;
    // Kind and flags share one field. With the mirror bit set the field is not equal to the plain
    // "none" value, so the kind has to be masked out before it is tested.
    none.kind_and_flags = kQVGradientKindNone | kQVGradientMirrorBit;
    QVGradientFill empty = gradient;
    empty.ramp_length = 0;
    const QVGradientFill* kept[] = { nullptr, &none, &empty };
    for (const QVGradientFill* left : kept) {
        c.SetGradientFill(left);
        EXPECT_EQ(scene.State().fill_paint, solid);
    }
    c.SetGradientFill(&gradient);
    EXPECT_NE(scene.State().fill_paint, solid);
    // A valid gradient is not for fills alone: the stroke has a paint too after this call.
    EXPECT_NE(scene.State().stroke_paint, nullptr);
    EXPECT_TRUE(QVGContextIsValid(scene.context->GetGContext()));
}

TEST_F(GraphicsContextTest, ClipBoundsAreTheEnclosingRectangle)
{
    Scene scene(40, 40);
    QVContext& c = *scene.context;
    c.ClipToRect({ 5, 6, 20, 10 });
    EXPECT_EQ(c.GetClipBounds(), (QVRectangle { 5, 6, 20, 10 }));
    // Moving the origin does not move the clip on the device. The same area is now described from
    // the new origin, (5 - 2, 6 - 3) = (3, 3), with its size unchanged.
    c.SetOrigin(2, 3);
    EXPECT_EQ(c.GetClipBounds(), (QVRectangle { 3, 3, 20, 10 }));
    c.ClearOrigin();

    // Under a scale of 1.5 the aligned clip covers whole device pixels: 1..3
    // becomes 1.5..4.5, widened to 1..5, which is 2/3..10/3 in user space.
    QVGContext* scaled = nullptr;
    ASSERT_TRUE(QVGContextCreate(20, 20, kQVGHasAlpha, scaled));
    QVGContextScale(scaled, 1.5f, 1.5f);
    // The test gives up its own reference on the next line and goes on drawing, so the interface
    // has to hold one of its own.
    auto aligned = QVGraphicsContext::Create(scaled);
    QVGContextRelease(scaled);
    aligned->SetDeviceAlignedClip({ 1, 1, 2, 2 });
    QVGIntegerRectangle device = QVGContextGetDeviceClipBounds(aligned->GetGContext());
    EXPECT_EQ(device.x, 1);
    EXPECT_EQ(device.y, 1);
    EXPECT_EQ(device.width, 4u);
    EXPECT_EQ(device.height, 4u);
}

// ---- pixels ---------------------------------------------------------------------

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

TEST_F(GraphicsContextTest, AliasedShapesHitWholePixels)
{
    Scene scene(40, 40);
    QVContext& c = *scene.context;
    c.SetQuality(kQVDrawQualityNormal);
    c.SetForeground(Color(0xFFFF, 0, 0));

    // A filled rectangle covers exactly its pixels.
    c.FillRect({ 2, 2, 6, 4 }, QVShapeInset::kOnEdge);
    // 6 by 4 pixels, from (2, 2) to (7, 5) inclusive; the far edges at 8 and 6 are not painted.
    EXPECT_EQ(scene.PaintedIn(0, 0, 12, 10), 24u);
    EXPECT_EQ(scene.At(2, 2), kRed);
    EXPECT_EQ(scene.At(7, 5), kRed);

    // A hairline frame runs through its border pixels.
    c.DrawRect({ 20, 2, 10, 8 }, QVShapeInset::kOnEdge);
    // Two full rows of 10 and two columns of 6, the corners being counted with the rows. The
    // hairline's half-pixel inset puts it on the centres of the border pixels, so it fills them
    // without spilling over.
    EXPECT_EQ(scene.PaintedIn(20, 2, 10, 8), 2u * 10 + 2u * 6);
    EXPECT_EQ(scene.At(20, 2), kRed);
    EXPECT_EQ(scene.At(29, 9), kRed);
    EXPECT_EQ(scene.At(21, 3), kWhite);

    // A one-pixel line covers its row; a single point is one pixel.
    c.SetLineAttributes(1, kQVLineStyleSolid, kQVLineCapSquare, kQVLineJoinMiter);
    c.DrawLine(2, 14, 9, 14);
    // Both end points are included: columns 2 to 9 make 8 pixels.
    EXPECT_EQ(scene.PaintedIn(0, 12, 12, 5), 8u);
    EXPECT_EQ(scene.At(2, 14), kRed);
    EXPECT_EQ(scene.At(9, 14), kRed);
    // A lone point gives no segment to stroke and still has to leave a mark, exactly one pixel.
    QVPoint dot { 30, 30 };
    c.DrawLines(&dot, 1, QVLineClosure::kOpen);
    EXPECT_EQ(scene.PaintedIn(26, 26, 8, 8), 1u);
    EXPECT_EQ(scene.At(30, 30), kRed);

    // A polygon's corners, + 0.25, fill the pixels from the first corner up
    // to, not including, the last.
    const QVPoint triangle[] = { { 2, 20 }, { 12, 20 }, { 2, 30 } };
    c.FillPolygon(triangle, 3);
    EXPECT_EQ(scene.At(2, 20), kRed);
    EXPECT_EQ(scene.At(11, 20), kRed);
    EXPECT_EQ(scene.At(12, 20), kWhite);
    EXPECT_EQ(scene.At(2, 29), kRed);
    EXPECT_EQ(scene.At(2, 30), kWhite);
}

TEST_F(GraphicsContextTest, FractionalDisplaysStayAntialiased)
{
    QVGContext* scaled = nullptr;
    std::vector<uint32_t> pixels(20 * 20, kWhite);
    ASSERT_TRUE(QVGContextCreateWithPixels(20, 20, 80, pixels.data(), kQVGHasAlpha, scaled));
    QVGContextScale(scaled, 1.5f, 1.5f);
    auto context = QVGraphicsContext::Create(scaled);
    QVGContextRelease(scaled);
    // This quality gives hard edges at whole scales. At 1.5 a rectangle edge can fall inside a
    // device pixel, and the test expects blending there all the same.
    context->SetQuality(kQVDrawQualityNormal);
    context->SetForeground(Color(0, 0, 0));
    context->FillRect({ 1, 1, 3, 3 }, QVShapeInset::kOnEdge); // device 1.5 to 6
    // Row 1, column 3. The fill starts at device y 1.5 and covers half of this pixel, so it must
    // be neither white nor black, while row 3 lies fully inside.
    uint32_t edge = pixels[1 * 20 + 3];
    EXPECT_NE(edge, kWhite);
    EXPECT_NE(edge, 0xFF000000u);
    EXPECT_EQ(pixels[3 * 20 + 3], 0xFF000000u);
}

TEST_F(GraphicsContextTest, InkClipAndLayerOpacity)
{
    Scene scene(48, 24);
    QVContext& c = *scene.context;
    c.SetForeground(Color(0xFFFF, 0xFFFF, 0xFFFF));
    c.SetInk(kQVInkBlendDifference);
    c.FillRect({ 0, 0, 12, 12 }, QVShapeInset::kOnEdge);
    EXPECT_EQ(scene.At(5, 5), 0xFF000000u); // white differs from white by nothing
    c.SetInk(kQVInkSrcCopy);

    c.Save();
    c.ClipToRect({ 16, 0, 8, 8 });
    c.SetForeground(Color(0, 0, 0xFFFF));
    c.FillRect({ 12, 0, 16, 16 }, QVShapeInset::kOnEdge);
    c.Restore();
    // The rectangle is 16 by 16, but the clip lets through just its own 8 by 8. The clip was set
    // after Save, so Restore removes it and later fills are free of it.
    EXPECT_EQ(scene.PaintedIn(12, 0, 16, 16), 64u);
    EXPECT_EQ(scene.At(16, 0), kBlue);
    EXPECT_EQ(scene.At(24, 0), kWhite);

    // Two overlapping rectangles in a layer at half opacity: the overlap is
    // no darker than the rest.
    c.SetOpacity(128);
    c.BeginLayer(kQVGLayerIfNeeded);
    c.SetForeground(Color(0xFFFF, 0, 0));
    c.FillRect({ 30, 2, 10, 10 }, QVShapeInset::kOnEdge);
    c.FillRect({ 34, 6, 10, 10 }, QVShapeInset::kOnEdge);
    c.EndLayer();
    // (31, 3) lies in the first rectangle alone, (36, 8) in both and (42, 14) in the second alone.
    // Were each fill blended at half opacity by itself, the middle one would come out stronger.
    EXPECT_EQ(scene.At(31, 3), scene.At(36, 8));
    EXPECT_EQ(scene.At(31, 3), scene.At(42, 14));
    EXPECT_NE(scene.At(31, 3), kRed);
    EXPECT_NE(scene.At(31, 3), kWhite);
}

// An image of distinct opaque colours: red border, blue centre, a green
// top-left pixel.
QVGImage* FramedImage(uint32_t size)
{
    // The pixels live in this local vector, and the image is used long after the function returns.
    // The caller releases the image.
    std::vector<uint32_t> pixels(size * size);
    for (uint32_t y = 0; y < size; y++)
        for (uint32_t x = 0; x < size; x++) {
            bool border = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            pixels[y * size + x] = border ? kRed : kBlue;
        }
    // The odd pixel marks the top-left corner, so a flipped, shifted or cropped image is noticed.
    pixels[0] = 0xFF00FF00;
    QVGImage* image = nullptr;
    EXPECT_TRUE(QVGImageCreateWithRaster(
        { kQVGRasterFormatPremultiplied, size, size, size * 4, pixels.data() }, image));
    return image;
}

TEST_F(GraphicsContextTest, ImagesDrawWholeUnlessTheSourceIsOffset)
{
    QVGImage* image = FramedImage(8);
    QVImageDescriptor plain {};
    plain.image = image;

    // Source (0, 0) and a smaller destination: the whole image, unclipped.
    Scene whole(40, 20);
    // The arguments are the source position, the size and the destination. With the source at (0,
    // 0) the size of 4 by 4 does not crop: all 64 pixels appear, from (2, 2) to (9, 9).
    whole.context->DrawImage(plain, 0, 0, 4, 4, 2, 2);
    EXPECT_EQ(whole.At(2, 2), 0xFF00FF00u);
    EXPECT_EQ(whole.At(9, 9), kRed);
    EXPECT_EQ(whole.At(7, 7), kBlue);
    EXPECT_EQ(whole.PaintedIn(0, 0, 20, 20), 64u);

    // Source (5, 0): the image moves left by 5 and is cut to the destination.
    Scene offset(40, 20);
    offset.context->DrawImage(plain, 5, 0, 3, 4, 20, 2);
    // Here the size does cut, to 3 by 4 pixels. Destination column 20 shows image column 5, so
    // (20, 2) is the red top border, (21, 3) the blue inside and (22, 3) the red right border in
    // column 7.
    EXPECT_EQ(offset.PaintedIn(0, 0, 40, 20), 12u);
    EXPECT_EQ(offset.At(20, 2), kRed);
    EXPECT_EQ(offset.At(21, 3), kBlue);
    EXPECT_EQ(offset.At(22, 3), kRed);

    // Twice the pixels per unit: drawn at half size.
    QVImageDescriptor dense = plain;
    dense.scale_x = 2;
    dense.scale_y = 2;
    Scene half(40, 20);
    half.context->DrawImage(dense, 0, 0, 8, 8, 4, 4);
    EXPECT_EQ(half.PaintedIn(0, 0, 40, 20), 16u);
    QVGImageRelease(image);
}

TEST_F(GraphicsContextTest, NineSliceKeepsCornersAndStretchesTheCentre)
{
    QVGImage* image = FramedImage(6);
    QVImageDescriptor sliced {};
    sliced.image = image;
    // The flags say that the transform and the centre are filled in.
    sliced.flags = kQVImageDescriptorHasTransform | kQVImageDescriptorHasCentre;
    sliced.transform = QVGAffineTransformMakeScale(3, 3);
    sliced.centre = { 1, 1, 4, 4 };

    Scene scene(40, 40);
    scene.context->DrawImage(sliced, 0, 0, 18, 18, 2, 2);
    // The 6-pixel image becomes 18 wide, from 2 to 19. The margins keep their single pixel, so the
    // centre's 4 columns are stretched over the 16 columns 3 to 18. Scaled evenly, the border
    // would be 3 pixels thick.
    EXPECT_EQ(scene.At(2, 2), 0xFF00FF00u); // the corner keeps its one pixel
    EXPECT_EQ(scene.At(3, 2), kRed);
    EXPECT_EQ(scene.At(3, 3), kBlue);
    EXPECT_EQ(scene.At(18, 18), kBlue);
    EXPECT_EQ(scene.At(19, 18), kRed);
    EXPECT_EQ(scene.At(19, 19), kRed);
    EXPECT_EQ(scene.PaintedIn(0, 0, 40, 40), 18u * 18);

    // A centre past the image: no right or bottom margin, the centre (its
    // last column and row the image's border) runs to the far edges.
    sliced.centre = { 1, 1, 10, 10 };
    Scene past(40, 40);
    past.context->DrawImage(sliced, 0, 0, 18, 18, 2, 2);
    EXPECT_EQ(past.At(2, 2), 0xFF00FF00u);
    EXPECT_EQ(past.At(10, 10), kBlue);
    EXPECT_EQ(past.At(19, 19), kRed);
    EXPECT_EQ(past.At(20, 20), kWhite);
    EXPECT_EQ(past.PaintedIn(0, 0, 40, 40), 18u * 18);
    QVGImageRelease(image);
}

// Patterns through the drawing services: a fake pattern holding an image,
// counting its references.
struct FakePattern {
    QVGImage* image;
    // Starts at 0 and counts just what the drawing interface takes and gives back, so 0 at the end
    // means the two balance. Nothing is freed when it gets there.
    int references;
};

QVContextServices FakePatternServices()
{
    // Starts from the installed services and replaces the pattern entries alone, so everything
    // else a context asks for keeps working.
    QVContextServices services = QVContextServicesGet();
    services.retain_pattern = [](QVPattern* p) {
        reinterpret_cast<FakePattern*>(p)->references++;
        return p;
    };
    services.release_pattern
        = [](QVPattern* p) { reinterpret_cast<FakePattern*>(p)->references--; };
    services.lock_pattern_image = [](QVPattern* p, const QVGAffineTransform&, QVGImage*& r_image,
                                      QVGAffineTransform& r_transform, QVGImageFilter& r_filter) {
        auto* fake = reinterpret_cast<FakePattern*>(p);
        // Refuses before touching any of the results. On success the image is retained here and
        // released again by the unlock function, so a lock without its unlock would leak a
        // reference.
        if (fake->image == nullptr) return false;
        r_image = QVGImageRetain(fake->image);
        r_transform = QVGAffineTransformMakeIdentity();
        r_filter = kQVGImageFilterNone;
        return true;
    };
    services.unlock_pattern_image = [](QVPattern*, QVGImage* image) { QVGImageRelease(image); };
    return services;
}

TEST_F(GraphicsContextTest, TiledFillsStartAtTheOrigin)
{
    // The services are shared by the whole program. They must be put back at the end, or later
    // tests would have their patterns cast to FakePattern.
    QVContextServices saved = QVContextServicesGet();
    QVContextServicesInstall(FakePatternServices());
    uint32_t tile[4] = { kRed, kBlue, kBlue, kRed };
    QVGImage* image = nullptr;
    ASSERT_TRUE(QVGImageCreateWithRaster({ kQVGRasterFormatPremultiplied, 2, 2, 8, tile }, image));
    FakePattern pattern { image, 0 };
    auto* as_pattern = reinterpret_cast<QVPattern*>(&pattern);
    {
        // The inner scope destroys the context while the fake services are still installed,
        // because giving back its pattern goes through them.
        Scene scene(8, 8);
        QVContext& c = *scene.context;
        c.SetFillStyle(kQVFillStyleTiled, as_pattern, 1, 0);
        EXPECT_EQ(pattern.references, 1);
        c.FillRect({ 0, 0, 8, 8 }, QVShapeInset::kOnEdge);
        // With the tile origin at (1, 0), that pixel shows the tile's red first pixel. (0, 0) lies
        // one to the left and wraps round to the tile's second column, which is blue.
        EXPECT_EQ(scene.At(1, 0), kRed);
        EXPECT_EQ(scene.At(2, 0), kBlue);
        EXPECT_EQ(scene.At(0, 0), kBlue);
        EXPECT_EQ(scene.At(1, 1), kBlue);

        uint16_t style;
        QVPattern* recorded;
        int16_t x, y;
        c.GetFillStyle(style, recorded, x, y);
        EXPECT_EQ(style, kQVFillStyleTiled);
        EXPECT_EQ(recorded, as_pattern);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 0);

        // A pattern without an image is still recorded; the paint stays.
        FakePattern blank { nullptr, 0 };
        c.SetFillStyle(kQVFillStyleTiled, reinterpret_cast<QVPattern*>(&blank), 0, 0);
        EXPECT_EQ(pattern.references, 0);
        EXPECT_EQ(blank.references, 1);
        c.FillRect({ 0, 0, 8, 8 }, QVShapeInset::kOnEdge);
        // The new style has its origin at (0, 0), where this pixel would be blue. Red shows that
        // the earlier paint is still in use, along with its own origin.
        EXPECT_EQ(scene.At(1, 0), kRed);
        c.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        EXPECT_EQ(blank.references, 0);
        // Sets a pattern once more so that the context holds a reference when it is destroyed.
        c.SetFillStyle(kQVFillStyleTiled, as_pattern, 0, 0);
    }
    EXPECT_EQ(pattern.references, 0); // destroying the context gives it back
    QVGImageRelease(image);
    QVContextServicesInstall(saved);
}

// Text through the drawing services: a font the services map to a platform
// font, with fixed metrics.
class GraphicsContextTextTest : public ::testing::Test {};

// The service functions below capture nothing, so they reach the font through this pointer. It
// refers to a local of the test and is cleared before that local goes.
TestFont* g_test_font = nullptr;

TEST_F(GraphicsContextTextTest, ABackdropFillsTheRunsBoxInTheBackground)
{
    TestFont sans(u"DejaVu Sans", 16);
    g_test_font = &sans;
    QVContextServices saved = QVContextServicesGet();
    QVContextServices services = saved;
    services.get_platform_font = [](QVFont*, QVGFont& r_font) {
        r_font = g_test_font->font;
        return true;
    };
    // From baseline 20 the box's top is 20 - 12.5 = 7.5, taken down to 7. Its height, 12.5 + 4 =
    // 16.5, is taken down to 16, which makes row 22 the last one painted.
    services.get_font_ascent = [](QVFont*) { return 12.5f; };
    services.get_font_descent = [](QVFont*) { return 4.0f; };
    QVContextServicesInstall(services);

    QVStringRef text = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("Hello there", &text));
    // The pointer serves as a mere handle: the three functions installed above ignore their font
    // argument.
    auto* font = reinterpret_cast<QVFont*>(&sans);
    // Skips the 6 characters of "Hello " and measures "there". The length is in bytes, 5
    // characters of 2 bytes each. The width is rounded down, as the box's is.
    float width = std::floor(QVGContextMeasurePlatformText(
        nullptr, QVStringGetCharPtr(text) + 6, 5 * 2, sans.font, QVGAffineTransformMakeIdentity()));
    ASSERT_GT(width, 10);

    Scene scene(120, 40);
    QVContext& c = *scene.context;
    c.SetForeground(Color(0xFFFF, 0, 0));
    c.SetBackground(Color(0, 0, 0xFFFF));
    // "there" at x 10.75, baseline 20: the box from (10, 7), 16 high.
    c.DrawTextWithFont(10.75f, 20, text, 6, 5, font, QVTextBackdrop::kFilled,
        QVTextBreaking::kWhole, QVTextDirection::kLeftToRight);
    uint32_t box_width = uint32_t(width);
    EXPECT_EQ(scene.At(10, 7), kBlue);
    // The box's last column and row. One further to the right is already white, so the box must
    // not be rounded up.
    EXPECT_EQ(scene.At(10 + box_width - 1, 22), kBlue);
    EXPECT_EQ(scene.At(10 + box_width, 22), kWhite);
    EXPECT_EQ(scene.At(10, 23), kWhite);
    EXPECT_EQ(scene.At(9, 7), kWhite);
    // The background went back: the foreground is still red.
    c.FillRect({ 0, 30, 4, 4 }, QVShapeInset::kOnEdge);
    EXPECT_EQ(scene.At(1, 31), kRed);

    // No backdrop, or a range outside the string: nothing but the glyphs.
    Scene plain(120, 40);
    plain.context->SetBackground(Color(0, 0, 0xFFFF));
    plain.context->DrawText(10, 20, text, font, QVTextBackdrop::kNone, QVTextBreaking::kInPieces,
        QVTextDirection::kLeftToRight);
    // The start, 40, is past the 11 characters of the string. Such a range draws no glyphs and,
    // although a filled backdrop is asked for, no box either.
    plain.context->DrawTextWithFont(10, 20, text, 40, 5, font, QVTextBackdrop::kFilled,
        QVTextBreaking::kWhole, QVTextDirection::kLeftToRight);
    EXPECT_EQ(plain.At(10, 7), kWhite);

    QVValueRelease(text);
    QVContextServicesInstall(saved);
    g_test_font = nullptr;
}

// ---- golden scenes ---------------------------------------------------------------

TEST_F(GraphicsContextTest, SceneLinesWithLineAttributes)
{
    Scene scene(120, 80);
    QVContext& c = *scene.context;
    c.SetQuality(kQVDrawQualityAntialiased);
    c.SetForeground(Color(0x2000, 0x4000, 0xA000));
    const uint16_t caps[] = { kQVLineCapButt, kQVLineCapRound, kQVLineCapSquare };
    const uint16_t joins[] = { kQVLineJoinBevel, kQVLineJoinRound, kQVLineJoinMiter };
    c.SetMiterLimit(10);
    // Draws three open corners side by side, at x 10, 46 and 82, pairing the caps and joins by
    // index. A wide line and a sharp apex make the differences visible.
    for (int i = 0; i < 3; i++) {
        c.SetLineAttributes(6, kQVLineStyleSolid, caps[i], joins[i]);
        int16_t x = int16_t(10 + i * 36);
        const QVPoint points[] = { { x, 50 }, { int16_t(x + 12), 12 }, { int16_t(x + 24), 50 } };
        c.DrawLines(points, 3, QVLineClosure::kOpen);
    }
    // Aliased: a dashed hairline, a two-pixel line and segments.
    c.SetQuality(kQVDrawQualityNormal);
    c.SetForeground(Color(0xC000, 0x2000, 0x2000));
    const uint8_t dashes[] = { 6, 3, 0, 3 };
    // Recorded now and put to use by the dashed style on the next line. The solid lines drawn
    // later ignore the dashes without their having to be cleared.
    c.SetDashes(0, dashes, 4);
    c.SetLineAttributes(0, kQVLineStyleDashed, kQVLineCapButt, kQVLineJoinMiter);
    c.DrawLine(4, 62, 115, 62);
    c.SetLineAttributes(2, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
    c.DrawLine(4, 68, 115, 68);
    const QVPathSegment segments[] = { { 4, 74, 40, 78 }, { 50, 78, 110, 73 } };
    c.SetLineAttributes(1, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
    c.DrawSegments(segments, 2);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "context-lines", { 2, 0 }));
}

TEST_F(GraphicsContextTest, SceneShapesFilledAndFramed)
{
    Scene scene(140, 70);
    QVContext& c = *scene.context;
    c.SetQuality(kQVDrawQualityAntialiased);
    c.SetForeground(Color(0xF000, 0xC000, 0x3000));
    c.FillRect({ 4, 4, 28, 24 }, QVShapeInset::kOnEdge);
    c.FillArc({ 38, 4, 30, 24 }, 0, 360, QVShapeInset::kOnEdge);
    c.FillRoundRect({ 72, 4, 30, 24 }, 12, QVShapeInset::kOnEdge);
    // The last corner lies above the base line between the first and third, so the shape is
    // concave, with a notch at the bottom. Below, the same points are drawn again as a closed
    // outline.
    const QVPoint polygon[] = { { 106, 28 }, { 121, 4 }, { 136, 28 }, { 121, 20 } };
    c.FillPolygon(polygon, 4);

    c.SetForeground(Color(0x1000, 0x3000, 0x8000));
    c.SetLineAttributes(3, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
    // With a width of 3 and the inside inset, the outlines stay within their rectangles instead of
    // reaching over them by half a line.
    c.DrawRect({ 4, 36, 28, 28 }, QVShapeInset::kInside);
    c.DrawArc({ 38, 36, 30, 28 }, 0, 360, QVShapeInset::kInside);
    c.DrawRoundRect({ 72, 36, 30, 28 }, 14, QVShapeInset::kInside);
    c.SetLineAttributes(1, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
    c.DrawSegmentArc({ 106, 36, 30, 28 }, 30, 240, QVShapeInset::kOnEdge);
    c.DrawLines(polygon, 4, QVLineClosure::kClosed);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "context-shapes", { 2, 0 }));
}

TEST_F(GraphicsContextTest, SceneInkClipLayerAndImage)
{
    Scene scene(120, 60);
    QVContext& c = *scene.context;
    c.SetQuality(kQVDrawQualityAntialiased);
    // A multiplied oval over stripes.
    for (int16_t x = 4; x < 56; x += 8) {
        c.SetForeground(Color(0x3000, 0xA000, 0x3000));
        c.FillRect({ x, 4, 4, 52 }, QVShapeInset::kOnEdge);
    }
    c.SetInk(kQVInkBlendMultiply);
    c.SetForeground(Color(0xFFFF, 0x6000, 0x6000));
    c.FillArc({ 8, 10, 44, 40 }, 0, 360, QVShapeInset::kOnEdge);
    // The ink stays in force until it is changed, so without this the layer and the image would be
    // multiplied as well.
    c.SetInk(kQVInkSrcCopy);

    // A layer at 60% opacity, clipped to a band.
    c.Save();
    c.ClipToRect({ 60, 14, 56, 32 });
    // 153 / 255 = 0.6. It comes after Save and before BeginLayer, so it applies to the finished
    // layer: the two ovals do not darken each other where they meet, and the band clips both.
    c.SetOpacity(153);
    c.BeginLayer(kQVGLayerIfNeeded);
    c.SetForeground(Color(0x2000, 0x2000, 0xE000));
    c.FillArc({ 62, 4, 30, 30 }, 0, 360, QVShapeInset::kOnEdge);
    c.FillArc({ 80, 24, 30, 30 }, 0, 360, QVShapeInset::kOnEdge);
    c.EndLayer();
    c.Restore();

    // An image, nine-sliced and stretched, in the corner.
    QVGImage* image = FramedImage(6);
    QVImageDescriptor sliced {};
    sliced.image = image;
    sliced.flags = kQVImageDescriptorHasTransform | kQVImageDescriptorHasCentre;
    // Uneven on purpose: 6 by 6 pixels become 12 by 9, matching the size passed to DrawImage.
    sliced.transform = QVGAffineTransformMakeScale(2, 1.5f);
    sliced.centre = { 1, 1, 4, 4 };
    c.DrawImage(sliced, 0, 0, 12, 9, 104, 48);
    QVGImageRelease(image);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "context-ink-layer-image", { 2, 0 }));
}

} // namespace

// A one-on, one-off dash on a line one pixel wide lights every other pixel
// from the line's start, aliased or not, hairline or width 1, along lines
// and round a rectangle; longer dashes light as many pixels as they are long.
TEST_F(GraphicsContextTest, SceneOnePixelDashesLightWholePixels)
{
    Scene scene(48, 44);
    QVContext& c = *scene.context;
    c.SetForeground(Color(0, 0, 0));
    const uint8_t dots[] = { 1, 1 };
    const uint8_t longer[] = { 3, 2 };
    int16_t y = 2;
    for (QVDrawQuality quality : { kQVDrawQualityNormal, kQVDrawQualityAntialiased })
        for (uint16_t width : { 0, 1 }) {
            c.SetQuality(quality);
            // In the first pass these wait for the dashed style set on the next line. Later passes
            // are still dashed from the one before, and the new lengths replace the longer ones at
            // once.
            c.SetDashes(0, dots, 2);
            c.SetLineAttributes(width, kQVLineStyleDashed, kQVLineCapButt, kQVLineJoinMiter);
            c.DrawLine(2, y, 30, y);
            // The line starts at the even column 2, so the lit pixels are the even ones. The loop
            // stops short of the end point at column 30.
            for (int x = 2; x < 30; x++)
                EXPECT_EQ(scene.At(uint32_t(x), uint32_t(y)), x % 2 == 0 ? 0xFF000000u : kWhite)
                    << "quality " << quality << " width " << width << " x " << x;
            // The column depends on width and quality, so the vertical lines of the four passes do
            // not fall on top of each other.
            c.DrawLine(int16_t(34 + width * 4 + quality * 8), 2, int16_t(34 + width * 4 + quality * 8), 30);
            c.SetDashes(0, longer, 2);
            c.DrawLine(2, int16_t(y + 2), 30, int16_t(y + 2));
            // Each pass uses its own band: the dotted row at y, the longer dashes at y + 2. The
            // four passes start at 2, 8, 14 and 20 and leave the rows from 28 free for the
            // rectangles.
            y = int16_t(y + 6);
        }
    // Row 4 holds the first pass's longer dashes. Of the pixels 2 to 6, three are lit and two are
    // left out.
    EXPECT_EQ(scene.PaintedIn(2, 4, 5, 1), 3u);
    c.SetQuality(kQVDrawQualityNormal);
    c.SetDashes(0, dots, 2);
    c.SetLineAttributes(0, kQVLineStyleDashed, kQVLineCapButt, kQVLineJoinMiter);
    c.DrawRect({ 2, 28, 15, 13 }, QVShapeInset::kOnEdge);
    c.SetQuality(kQVDrawQualityAntialiased);
    c.DrawRect({ 20, 28, 15, 13 }, QVShapeInset::kOnEdge);
    EXPECT_TRUE(QVGMatchesGolden(scene.Raster(), "context-dotted-lines", { 2, 0 }));
}
