// The raster kit's own promises: path iteration and conics, regions from
// paths, blend modes as composited, operators kept to the covered pixels,
// anti-aliased and aliased clips, the clip stack and save layers, gradient
// fills that keep the renderer's own pixels, and image puts that go
// straight to the pixels giving Cairo's own bytes.

#include "KitRaster.h"
#include "QVGLayerInternal.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Holds a test's pixels in a public bitmap, so a kit::Canvas can be built on it while the test
// reads the results back through at().
struct Raster {
    kit::Bitmap bitmap;
    // The fill word goes into the pixels as it is, so a translucent one must already be
    // premultiplied: 0x80406080 is valid because no colour byte exceeds the alpha byte 0x80.
    explicit Raster(int width, int height, uint32_t fill)
    {
        // allocPixels takes no size of its own, so the width, height and format must be set before
        // it.
        bitmap.setInfo(width, height, kit::ColorType::kN32, kit::AlphaType::kPremul);
        bitmap.allocPixels();
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) bitmap.row32(y)[x] = fill;
    }
    // There is no bounds check: x and y must lie within the size given to the constructor. The
    // word has alpha in its top byte, which is why tests read coverage with a shift of 24.
    uint32_t at(int x, int y) const { return bitmap.row32(y)[x]; }
};

TEST(GraphicsKit, IterationReportsTheClosingLineSeparately)
{
    kit::Path path;
    path.moveTo({ 0, 0 });
    path.lineTo({ 4, 0 });
    path.lineTo({ 4, 4 });
    path.close();
    path.lineTo({ 9, 9 }); // starts again at the last move
    kit::Path::Iter iter(path);
    kit::Point p[4];
    std::vector<kit::Verb> verbs;
    std::vector<bool> closing;
    for (kit::Verb verb; (verb = iter.next(p)) != kit::Verb::kDone;) {
        verbs.push_back(verb);
        // The flag describes the verb that next() has just returned, so it must be read before the
        // following call.
        closing.push_back(iter.isCloseLine());
    }
    using V = kit::Verb;
    // The fourth line runs from (4, 4) back to (0, 0) and was never added by a call: the iterator
    // supplies it for close(). The second move is the one put in before the line to (9, 9). So
    // index 3 is the closing line and index 2 the last line drawn by hand.
    EXPECT_EQ(verbs, (std::vector<V> { V::kMove, V::kLine, V::kLine, V::kLine, V::kClose, V::kMove, V::kLine }));
    EXPECT_EQ(closing[3], true);
    EXPECT_EQ(closing[2], false);
    // The path stores (0, 0), (4, 0) and (4, 4), and close() adds no point, so index 3 is the move
    // back to the contour's start. Without that move, index 3 would be the line's end and x would
    // be 9.
    EXPECT_EQ(path.getPoint(3).x, 0); // the injected move
}

TEST(GraphicsKit, ConicSplitsMeetTheTolerance)
{
    // A quarter circle of radius 100: every piece's middle lies within the tolerance.
    float weight = float(std::sqrt(0.5));
    // With the control point on the square's corner, a weight of cos 45° makes the conic an exact
    // circular arc about the origin, so distance from the origin measures the error directly.
    for (float tolerance : { 1.0f, 0.25f, 0.05f }) {
        std::vector<kit::Point> quads;
        int count = kit::ConicToQuads({ 100, 0 }, { 100, 100 }, { 0, 100 }, weight, tolerance, quads);
        // This stops the test on a mismatch, because the loop below indexes quads by count. Each
        // piece gives two points, its control and its end; the conic's own start is not among
        // them.
        ASSERT_EQ(quads.size(), size_t(count) * 2);
        kit::Point start { 100, 0 };
        for (int piece = 0; piece < count; piece++) {
            kit::Point c = quads[size_t(piece) * 2], e = quads[size_t(piece) * 2 + 1];
            // A quadratic's middle is a quarter of each end plus half the control. A single piece
            // would give (75, 75), which is 106.07 from the origin and outside even the widest
            // tolerance of 1, so the arc has to be split.
            double x = 0.25 * start.x + 0.5 * c.x + 0.25 * e.x, y = 0.25 * start.y + 0.5 * c.y + 0.25 * e.y;
            EXPECT_NEAR(std::hypot(x, y), 100, tolerance) << tolerance << " piece " << piece;
            // Each piece begins where the one before it ended, since only ends are stored.
            start = e;
        }
        // The last end must be the conic's end exactly, not merely within the tolerance, or joined
        // curves would leave a gap.
        EXPECT_EQ(start.x, 0);
        EXPECT_EQ(start.y, 100);
    }
}

TEST(GraphicsKit, RegionFromPathTakesPixelCentres)
{
    kit::Path triangle;
    kit::Point points[3] = { { 0, 0 }, { 16, 0 }, { 0, 16 } };
    triangle.addPoly(points, 3, true);
    kit::Region clip, region;
    // The clip is smaller than the triangle's 16 by 16 bounds, so it has to cut the region as
    // well: pixel (2, 12) has its centre inside the triangle and must still be left out.
    clip.setRect({ 0, 0, 12, 12 });
    region.setPath(triangle, clip);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            // A pixel belongs to the region when its centre does. Pixel (7, 7) sums to 15 and is
            // inside, (8, 8) sums to 17 and is outside.
            bool inside = x + 0.5 + y + 0.5 < 16 && x < 12 && y < 12;
            // Centres with x + y = 15 lie exactly on the slanted side, where either answer is
            // accepted.
            if (std::fabs(x + 0.5 + y + 0.5 - 16) < 1e-6) continue; // on the edge
            EXPECT_EQ(region.contains(x, y), inside) << x << "," << y;
        }
}

TEST(GraphicsKit, BlendModesAsComposited)
{
    // Half-transparent source over a half-transparent destination, for every
    // code of the layer: copy draws as source over, both plus modes add, and
    // the legacy codes are source over.
    const uint32_t background = 0x80406080; // premultiplied
    // Each call starts from a fresh raster and covers only the left two columns, so it returns one
    // blended pixel and also proves that the mode left the right columns alone. That matters most
    // for clear.
    auto draw = [&](QVGBlendMode mode) {
        Raster raster(4, 4, background);
        kit::Canvas canvas(raster.bitmap);
        kit::Paint paint;
        // Paint colours are not premultiplied, unlike the pixels: alpha 0x80 turns red 0xFF into
        // 0x80 and green 0x20 into 0x10.
        paint.color = 0x80FF2000;
        paint.blend_mode = QVGBlendModeToKit(mode);
        canvas.drawRect({ 0, 0, 2, 4 }, paint);
        EXPECT_EQ(raster.at(3, 1), background) << mode; // outside the shape, untouched
        return raster.at(0, 0);
    };
    uint32_t over = draw(kQVGBlendModeSourceOver);
    // Source over: s + d (1 - sa) per channel.
    auto channel = [](uint32_t word, int shift) { return int((word >> shift) & 0xFF); };
    uint32_t source = 0x80801000; // the paint premultiplied
    // Red is 128 + 64 * 127 / 255 = 159 and alpha is 128 + 63 = 191. The integer division drops
    // the fraction, hence the tolerance of one.
    for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR(channel(over, shift), channel(source, shift) + channel(background, shift) * (255 - 128) / 255, 1);
    EXPECT_EQ(draw(kQVGBlendModeCopy), over);
    for (uint32_t mode = kQVGBlendModeFirstLegacy; mode <= kQVGBlendModeLastLegacy; mode++)
        EXPECT_EQ(draw(QVGBlendMode(mode)), over) << mode;
    uint32_t plus = draw(kQVGBlendModePlusDarker);
    EXPECT_EQ(draw(kQVGBlendModePlusLighter), plus);
    // The sum saturates in each channel: alpha is 128 + 128 = 256, held at 255, while red is 128 +
    // 64 = 192.
    for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR(channel(plus, shift), std::min(255, channel(source, shift) + channel(background, shift)), 1);
    EXPECT_EQ(draw(kQVGBlendModeClear), 0u);
    // Multiply: s (1 - da) + d (1 - sa) + s d.
    uint32_t multiplied = draw(kQVGBlendModeMultiply);
    // The loop ends before shift 24, so only the three colour channels are compared.
    for (int shift = 0; shift < 24; shift += 8) {
        double s = channel(source, shift) / 255.0, d = channel(background, shift) / 255.0;
        // For red, s is 128 / 255 and d is 64 / 255, so the terms are about 0.250, 0.125 and
        // 0.126, and the result is near 128.
        double expected = s * (1 - 128 / 255.0) + d * (1 - 128 / 255.0) + s * d;
        EXPECT_NEAR(channel(multiplied, shift), expected * 255, 1.5) << shift;
    }
}

TEST(GraphicsKit, UnboundedOperatorsStayInsideAStroke)
{
    Raster raster(20, 20, 0xFF0000FF);
    kit::Canvas canvas(raster.bitmap);
    kit::Paint paint;
    paint.color = 0xFFFF0000;
    paint.style = kit::Paint::Style::kStroke;
    paint.stroke_width = 2;
    // Cairo's IN operator is not bounded by the shape: left to itself it also clears the pixels
    // outside the mask. The kit has to confine it to the stroke.
    paint.blend_mode = kit::BlendMode::kSrcIn;
    kit::Path line;
    line.moveTo({ 0, 10 });
    line.lineTo({ 20, 10 });
    canvas.drawPath(line, paint);
    // A stroke of width 2 centred on y = 10 covers rows 9 and 10 completely, so this pixel is full
    // red with no blended edge. Row 3 is far from the stroke and would become 0 if the operator
    // spread.
    EXPECT_EQ(raster.at(5, 10), 0xFFFF0000u);
    EXPECT_EQ(raster.at(5, 3), 0xFF0000FFu);
}

TEST(GraphicsKit, ClipsAliasedOrNotAndTheirStack)
{
    for (bool antialias : { false, true }) {
        Raster raster(10, 10, 0);
        kit::Canvas canvas(raster.bitmap);
        canvas.save();
        // Both vertical edges fall in the middle of a pixel: column 2 is covered only from 2.5 to
        // 3. This is what makes the two kinds of clip differ.
        canvas.clipRect({ 2.5f, 0, 7.5f, 10 }, kit::ClipOp::kIntersect, antialias);
        EXPECT_EQ(canvas.clipStack().size(), 1u);
        kit::Paint paint;
        // Painting everything makes the clip itself visible in the pixels: a pixel's alpha is then
        // the clip's coverage of it.
        canvas.drawPaint(paint);
        canvas.restore();
        EXPECT_TRUE(canvas.clipStack().empty());
        uint32_t edge = raster.at(2, 5) >> 24;
        // Half of column 2 is covered, giving alpha near 128 when anti-aliased. An aliased clip
        // must take or leave the whole pixel, and either choice is accepted.
        if (antialias)
            EXPECT_NEAR(int(edge), 128, 2);
        else
            EXPECT_TRUE(edge == 0 || edge == 255) << edge;
        EXPECT_EQ(raster.at(5, 5), 0xFF000000u);
        EXPECT_EQ(raster.at(0, 5), 0u);
        // The restore has to bring back the full width of 10, not only empty the stack.
        EXPECT_EQ(canvas.getDeviceClipBounds().right, 10);
    }
}

TEST(GraphicsKit, SaveLayerCompositesOnceWithItsAlpha)
{
    Raster raster(10, 10, 0);
    kit::Canvas canvas(raster.bitmap);
    kit::Paint group;
    group.setAlpha(128);
    // The group's alpha applies to the finished layer at restore, not to each drawing made inside
    // it.
    canvas.saveLayer(nullptr, &group);
    kit::Paint paint;
    canvas.drawRect({ 0, 0, 6, 6 }, paint);
    canvas.drawRect({ 3, 3, 9, 9 }, paint);
    canvas.restore();
    // The squares overlap from 3 to 6, so (4, 4) is painted twice and (1, 1) once. Both are opaque
    // inside the layer and end at alpha 128; blending each square separately at 128 would leave
    // about 191 in the overlap.
    EXPECT_EQ(raster.at(4, 4) >> 24, raster.at(1, 1) >> 24);
    EXPECT_NEAR(int(raster.at(4, 4) >> 24), 128, 1);
}

TEST(GraphicsKit, GradientFillsGiveTheRenderersOwnPixels)
{
    // A linear gradient filled through the kit, over a background that varies
    // by row and is partly transparent, against the same fill drawn by the
    // renderer directly: every byte equal, with and without a clip.
    const struct {
        kit::Point start, end;
        kit::TileMode tile;
        uint32_t middle;
        bool clipped;
    } cases[] = {
        { { 9, 21 }, { 9, 8 }, kit::TileMode::kClamp, 0xFFFFFFFF, false }, // vertical, as a knob
        { { 9, 21 }, { 9, 8 }, kit::TileMode::kClamp, 0xFFFFFFFF, true },
        { { 3, 4 }, { 3, 9 }, kit::TileMode::kMirror, 0x73FF66FF, false }, // translucent, reflected
        { { 3, 4 }, { 3, 9 }, kit::TileMode::kRepeat, 0x73FF66FF, true },
        { { 2, 20 }, { 12, 6 }, kit::TileMode::kClamp, 0xFFFFFFFF, false }, // slanted
        { { 2, 20 }, { 12, 6 }, kit::TileMode::kClamp, 0xFFFFFFFF, true },
        { { 7, 21 }, { 10, 7.7f }, kit::TileMode::kMirror, 0x73FF66FF, false },
        { { 6.63f, 21 }, { 11, 7.39f }, kit::TileMode::kClamp, 0xFFFF66FF, false },
        { { 0, 0 }, { 24, 1.5f }, kit::TileMode::kRepeat, 0xFFFF66FF, false },
    };
    // The corners lie on fractions of a pixel, so the comparison includes partly covered edge
    // pixels as well as the full interior.
    const kit::Point shape[] = { { 4.3f, 6.6f }, { 15.7f, 7.2f }, { 17.4f, 19.1f }, { 9.2f, 23.8f }, { 3.1f, 15.5f } };
    const uint32_t colors[3] = { 0xFFB7B7B7, 0, 0xFFB7B7B7 };
    const float offsets[3] = { 0, 0.5f, 1 };
    const int width = 24, height = 28;
    // Every fourth row is translucent and already premultiplied. In the others the row number goes
    // into the blue byte, which reaches at most 0xA0 + 27 = 0xBB and so never carries into green.
    // A pixel taken from the wrong row then shows up.
    auto background = [](int y) { return y % 4 == 0 ? 0x80402010u : 0xFF3060A0u + uint32_t(y); };
    for (const auto& c : cases) {
        const uint32_t stops[3] = { colors[0], c.middle, colors[2] };
        Raster raster(width, height, 0);
        std::vector<uint32_t> expected(size_t(width) * height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                raster.bitmap.row32(y)[x] = expected[size_t(y) * width + x] = background(y);

        kit::Canvas canvas(raster.bitmap);
        // The kit's rectangle is left, top, right, bottom, so 6 to 11 is the same area as Cairo's
        // x of 6 and width of 5 below.
        if (c.clipped) canvas.clipRect({ 6, 0, 11, float(height) }, kit::ClipOp::kIntersect, false);
        kit::Paint paint;
        paint.antialias = true;
        paint.shader = kit::Shader::MakeLinear(c.start, c.end, stops, offsets, 3, c.tile, kit::Matrix());
        kit::Path path;
        path.addPoly(shape, 5, true);
        canvas.drawPath(path, paint);

        // The surface draws straight into the vector's memory, so expected must not be resized or
        // freed while it exists. ARGB32 is a premultiplied 32-bit word with alpha on top, which
        // lets its words be compared with the bitmap's directly.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(expected.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
        cairo_t* cr = cairo_create(surface);
        if (c.clipped) {
            cairo_rectangle(cr, 6, 0, 5, height);
            // Clipping also clears Cairo's current path, so the shape added later starts from
            // nothing.
            cairo_clip(cr);
        }
        cairo_pattern_t* gradient = cairo_pattern_create_linear(c.start.x, c.start.y, c.end.x, c.end.y);
        // Cairo takes stop colours unpremultiplied, from 0 to 1 and with alpha last, so the bytes
        // of the word are passed on without scaling by alpha.
        for (int index = 0; index < 3; index++)
            cairo_pattern_add_color_stop_rgba(gradient, offsets[index], ((stops[index] >> 16) & 0xFF) / 255.0,
                ((stops[index] >> 8) & 0xFF) / 255.0, (stops[index] & 0xFF) / 255.0, (stops[index] >> 24) / 255.0);
        cairo_pattern_set_extend(gradient,
            c.tile == kit::TileMode::kClamp ? CAIRO_EXTEND_PAD
                                            : (c.tile == kit::TileMode::kRepeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_REFLECT));
        cairo_set_source(cr, gradient);
        // The context holds its own reference to the source, so the pattern stays alive until the
        // context lets it go.
        cairo_pattern_destroy(gradient);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        cairo_move_to(cr, shape[0].x, shape[0].y);
        for (int index = 1; index < 5; index++) cairo_line_to(cr, shape[index].x, shape[index].y);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_destroy(cr);
        // Dropping the last reference finishes the surface, so all drawing has reached expected
        // before it is compared.
        cairo_surface_destroy(surface);

        // Differences are counted so that a failing case gives one message naming it, instead of
        // up to 672 separate ones.
        int differences = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                differences += raster.at(x, y) != expected[size_t(y) * width + x];
        EXPECT_EQ(differences, 0) << "from " << c.start.x << "," << c.start.y << " tile " << int(c.tile)
                                  << (c.clipped ? " clipped" : "");
    }
}

TEST(GraphicsKit, AGradientFillMovedAlongItsRowsKeepsTheRenderersOwnPixels)
{
    // A vertical gradient's fill slid sideways, as a knob along its track,
    // then another gradient over the same rows, then the first one lower:
    // each fill's bytes equal the renderer's own drawing of it.
    const struct {
        float dx, dy; // the shape's and the gradient's offset
        float lower; // the gradient's alone
        uint32_t middle;
    } steps[] = {
        { 0, 0, 0, 0xFFFFFFFF },
        { 5, 0, 0, 0xFFFFFFFF },
        { 11, 0, 0, 0xFFFFFFFF },
        { 11, 0, 0, 0xFF20C040 }, // other colours, same rows
        { 11, 0, 0, 0x80FFFFFF },
        { 11, 3, 0, 0xFFFFFFFF }, // the first colours again, lower
        { 2, 3, 0, 0xFFFFFFFF },
        { 2, 3, 2, 0xFFFFFFFF }, // the gradient lower in the same shape
        { 7, 3, 2.5f, 0xFFFFFFFF },
    };
    const float offsets[3] = { 0, 0.5f, 1 };
    const int width = 40, height = 32;
    for (const auto& step : steps) {
        const uint32_t stops[3] = { 0xFFB7B7B7, step.middle, 0xFFB7B7B7 };
        // lower moves the gradient without the shape. In the step { 2, 3, 2 } the gradient runs
        // from y = 26 to 13 while the shape is moved down by only 3.
        const kit::Point start { 9 + step.dx, 21 + step.dy + step.lower },
            end { 9 + step.dx, 8 + step.dy + step.lower };
        Raster raster(width, height, 0);
        std::vector<uint32_t> expected(size_t(width) * height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                raster.bitmap.row32(y)[x] = expected[size_t(y) * width + x] = 0xFF3060A0u + uint32_t(y);

        kit::Canvas canvas(raster.bitmap);
        kit::Paint paint;
        paint.antialias = true;
        paint.shader = kit::Shader::MakeLinear(start, end, stops, offsets, 3, kit::TileMode::kClamp, kit::Matrix());
        // The kit and Cairo read the same float array, so any rounding from adding the offsets is
        // shared and cannot cause a difference.
        const kit::Point shape[] = { { 6.3f + step.dx, 8.2f + step.dy }, { 11.6f + step.dx, 8.4f + step.dy },
            { 13.8f + step.dx, 14.5f + step.dy }, { 11.2f + step.dx, 20.9f + step.dy }, { 6.1f + step.dx, 20.6f + step.dy },
            { 4.2f + step.dx, 14.4f + step.dy } };
        kit::Path path;
        path.addPoly(shape, 6, true);
        canvas.drawPath(path, paint);

        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(expected.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
        cairo_t* cr = cairo_create(surface);
        // No extend mode is set because Cairo's default for gradients is to pad, which matches
        // kClamp above.
        cairo_pattern_t* gradient = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
        for (int index = 0; index < 3; index++)
            cairo_pattern_add_color_stop_rgba(gradient, offsets[index], ((stops[index] >> 16) & 0xFF) / 255.0,
                ((stops[index] >> 8) & 0xFF) / 255.0, (stops[index] & 0xFF) / 255.0, (stops[index] >> 24) / 255.0);
        cairo_set_source(cr, gradient);
        cairo_pattern_destroy(gradient);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        cairo_move_to(cr, shape[0].x, shape[0].y);
        for (int index = 1; index < 6; index++) cairo_line_to(cr, shape[index].x, shape[index].y);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);

        int differences = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                differences += raster.at(x, y) != expected[size_t(y) * width + x];
        EXPECT_EQ(differences, 0) << "moved " << step.dx << "," << step.dy << " lower " << step.lower
                                  << " middle " << std::hex << step.middle;
    }
}

TEST(GraphicsKit, DashEffectRefusesBadIntervals)
{
    float zeros[2] = { 0, 0 }, negative[2] = { 2, -1 }, odd[3] = { 1, 2, 3 }, good[2] = { 0, 3 };
    // Zero is refused only when every interval is zero, as the pattern would then have no length
    // to advance by. The pair { 0, 3 } is accepted. A negative interval or an odd count is
    // refused.
    EXPECT_EQ(kit::DashEffect::Make(zeros, 2, 0), nullptr);
    EXPECT_EQ(kit::DashEffect::Make(negative, 2, 0), nullptr);
    EXPECT_EQ(kit::DashEffect::Make(odd, 3, 0), nullptr);
    EXPECT_NE(kit::DashEffect::Make(good, 2, 0), nullptr);
}

} // namespace

namespace {

// Premultiplied pixels of every kind: clear, opaque, and part covered.
void FillWithNoise(kit::Bitmap& bitmap, uint32_t seed, bool opaque)
{
    for (int y = 0; y < bitmap.height(); y++)
        for (int x = 0; x < bitmap.width(); x++) {
            // Unsigned arithmetic wraps, so the sequence depends on the seed alone and two bitmaps
            // filled with the same seed and size are identical. The comparisons below depend on
            // that.
            seed = seed * 1664525u + 1013904223u;
            // The top byte chooses the kind of pixel: a remainder of 0 gives a clear one, 1 an
            // opaque one, and 2 or 3 takes the alpha from bits 8 to 15.
            uint32_t alpha = opaque ? 255 : (seed >> 24) % 4 == 0 ? 0 : (seed >> 24) % 4 == 1 ? 255 : (seed >> 8) & 0xFF;
            // Scaling by alpha keeps every channel at or below it, as premultiplied pixels
            // require: 200 at alpha 128 becomes 100.
            auto channel = [&](int shift) { return (((seed >> shift) & 0xFF) * alpha / 255) << shift; };
            bitmap.row32(y)[x] = (alpha << 24) | channel(16) | channel(8) | channel(0);
        }
}

struct ImagePutCase {
    const char* name;
    bool direct; // whether the put may go straight to the pixels
    // Runs on a new canvas and paint before the puts. It may leave saves open, since the test
    // restores until none remain.
    std::function<void(kit::Canvas&, kit::Paint&)> setup;
};

} // namespace

// An unscaled image put goes straight to the pixels only where Cairo would
// give the same bytes; every case is drawn both ways and compared.
TEST(GraphicsKit, DirectImagePutsMatchCairosPixels)
{
    kit::Region two_rects;
    two_rects.setRect({ 2, 2, 12, 8 });
    // Columns 12 and 13 lie between the two rectangles, so the union cannot collapse into one.
    two_rects.op(kit::IRect { 14, 3, 30, 20 }, kit::RegionOp::kUnion);
    kit::Region one_rect;
    one_rect.setRect({ 3, 4, 25, 18 });
    kit::Path rect_path;
    rect_path.addRect({ 2, 2, 20, 20 });
    const std::vector<ImagePutCase> cases = {
        { "identity", true, [](kit::Canvas&, kit::Paint&) {} },
        { "integer translation", true, [](kit::Canvas& c, kit::Paint&) { c.translate(5, -3); } },
        { "rect clip under translation", true,
            [](kit::Canvas& c, kit::Paint&) {
                c.translate(2, 1);
                // The translation makes this 3, 3, 17, 15 on the device. Its edges are whole
                // pixels, so asking for anti-aliasing does not rule out the direct way.
                c.clipRect({ 1, 2, 15, 14 }, kit::ClipOp::kIntersect, true);
                // Here left exceeds right and top exceeds bottom, so both ways of drawing must
                // also agree on edges given in reverse.
                c.clipRect({ 20, 20, 4, 6 }, kit::ClipOp::kIntersect, false);
            } },
        { "replaced clip", true,
            [](kit::Canvas& c, kit::Paint&) {
                c.clipRect({ 1, 1, 3, 3 }, kit::ClipOp::kIntersect, false);
                // Intersecting with the first clip would leave nothing; replacing it makes this
                // rectangle the whole clip.
                c.clipRect({ 5, 5, 22, 19 }, kit::ClipOp::kReplace, false);
            } },
        { "region of one rectangle", true,
            [&](kit::Canvas& c, kit::Paint&) { c.clipRegion(one_rect, kit::ClipOp::kIntersect); } },
        { "off the canvas's edges", true, [](kit::Canvas& c, kit::Paint&) { c.translate(-9, 14); } },
        { "region of two rectangles", false,
            [&](kit::Canvas& c, kit::Paint&) { c.clipRegion(two_rects, kit::ClipOp::kIntersect); } },
        { "clip of a path", false,
            [&](kit::Canvas& c, kit::Paint&) { c.clipPath(rect_path, kit::ClipOp::kIntersect, false); } },
        { "clip on part pixels", false,
            [](kit::Canvas& c, kit::Paint&) { c.clipRect({ 2.5f, 1, 20, 20 }, kit::ClipOp::kIntersect, true); } },
        { "skewed clip", false,
            [](kit::Canvas& c, kit::Paint&) {
                c.concat(kit::Matrix::Affine(1, 0.25f, 0, 1, 0, 0));
                c.clipRect({ 2, 2, 20, 20 }, kit::ClipOp::kIntersect, false);
                // The matrix is put back, so the puts themselves are plain and only the slanted
                // clip can rule out the direct way.
                c.resetMatrix();
            } },
        { "part-pixel translation", false, [](kit::Canvas& c, kit::Paint&) { c.translate(0.5f, 1); } },
        { "scaled", false, [](kit::Canvas& c, kit::Paint&) { c.concat(kit::Matrix::Scale(2, 1)); } },
        { "rotated", false,
            [](kit::Canvas& c, kit::Paint&) { c.concat(kit::Matrix::Affine(0, 1, -1, 0, 30, 0)); } },
        { "filtered", false,
            [](kit::Canvas&, kit::Paint& p) { p.filter_quality = kit::FilterQuality::kLow; } },
        { "alpha", false, [](kit::Canvas&, kit::Paint& p) { p.setAlpha(200); } },
        { "another blend mode", false,
            [](kit::Canvas&, kit::Paint& p) { p.blend_mode = kit::BlendMode::kMultiply; } },
        { "in a layer", false, [](kit::Canvas& c, kit::Paint&) { c.saveLayer(nullptr, nullptr); } },
    };
    struct Put {
        kit::Rect src;
        kit::Rect dst;
    };
    // Every destination has its source's size and whole-pixel edges, for instance 17 by 11 at (3,
    // 4), so whether a put may go direct depends on the setup alone. The first overlaps both
    // others, so blending over an earlier put is covered too.
    const Put puts[] = { { { 0, 0, 17, 11 }, { 3, 4, 20, 15 } }, { { 4, 2, 13, 9 }, { 0, 0, 9, 7 } },
        { { 0, 0, 17, 11 }, { 14, 12, 31, 23 } } };
    for (bool opaque_image : { false, true })
        for (bool opaque_canvas : { false, true })
            for (const ImagePutCase& item : cases) {
                SCOPED_TRACE(std::string(item.name) + (opaque_image ? ", opaque image" : "")
                    + (opaque_canvas ? ", opaque canvas" : ""));
                kit::Bitmap image;
                image.setInfo(17, 11, kit::ColorType::kN32,
                    opaque_image ? kit::AlphaType::kOpaque : kit::AlphaType::kPremul);
                image.allocPixels();
                FillWithNoise(image, 7, opaque_image);
                std::vector<uint32_t> drawn[2];
                uint64_t taken[2];
                // Way 0 draws with the short routes on and way 1 with them off; the noise seeds
                // are the same, so both start from equal pixels.
                for (int way = 0; way < 2; way++) {
                    kit::Bitmap target;
                    target.setInfo(32, 24, kit::ColorType::kN32,
                        opaque_canvas ? kit::AlphaType::kOpaque : kit::AlphaType::kPremul);
                    target.allocPixels();
                    FillWithNoise(target, 11, opaque_canvas);
                    kit::SetShortRoutes(way == 0);
                    // The counter keeps running across canvases, so only the difference belongs to
                    // this drawing.
                    const uint64_t before = kit::DirectImagePutCount();
                    {
                        // The inner scope ends the canvas before the target's pixels are read.
                        kit::Canvas canvas(target);
                        kit::Paint paint;
                        item.setup(canvas, paint);
                        for (const Put& put : puts) canvas.drawBitmapRect(image, put.src, put.dst, &paint);
                        while (canvas.getSaveCount() > 0) canvas.restore();
                    }
                    taken[way] = kit::DirectImagePutCount() - before;
                    for (int y = 0; y < target.height(); y++)
                        drawn[way].insert(drawn[way].end(), target.row32(y), target.row32(y) + target.width());
                }
                // The switch outlives the canvases, so it is turned on again for whatever runs
                // next.
                kit::SetShortRoutes(true);
                // A put that touches no pixel still counts: translated by (-9, 14), the second one
                // ends at x = 0 and the third starts at y = 26, below the 24 rows, yet all three
                // are expected.
                EXPECT_EQ(taken[0], item.direct ? std::size(puts) : 0u);
                // With the routes off nothing may go direct; otherwise the comparison would set
                // the short way against itself.
                EXPECT_EQ(taken[1], 0u);
                EXPECT_EQ(drawn[0], drawn[1]);
            }
}

// A rectangle clip that holds the whole clip already is kept out of Cairo;
// what is drawn after it, and after the restores, is the same either way.
TEST(GraphicsKit, ClipsThatHoldTheClipAlreadyChangeNothing)
{
    struct ClipCase {
        const char* name;
        // How many clips are expected to be kept out of Cairo with the short routes on.
        uint64_t kept; // the inner clip of the whole area included
        std::function<void(kit::Canvas&)> clips;
    };
    kit::Region one_rect;
    one_rect.setRect({ 0, 0, 40, 40 });
    const std::vector<ClipCase> cases = {
        { "strip then a larger control", 2,
            [](kit::Canvas& c) {
                c.clipRect({ 4, 3, 20, 17 }, kit::ClipOp::kIntersect, false);
                c.translate(2, 2);
                // On the device this is 2, 2, 32, 22, which holds the strip 4, 3, 20, 17. It is
                // kept out, and so is the later clip of the whole area, making two.
                c.clipRect({ 0, 0, 30, 20 }, kit::ClipOp::kIntersect, true);
            } },
        { "the canvas's whole area", 2,
            [](kit::Canvas& c) { c.clipRect({ -5, -5, 50, 50 }, kit::ClipOp::kIntersect, false); } },
        { "a region holding the strip", 2,
            [&](kit::Canvas& c) {
                c.clipRect({ 4, 3, 20, 17 }, kit::ClipOp::kIntersect, false);
                c.clipRegion(one_rect, kit::ClipOp::kIntersect);
            } },
        { "a smaller rectangle", 1,
            [](kit::Canvas& c) {
                c.clipRect({ 4, 3, 20, 17 }, kit::ClipOp::kIntersect, false);
                // This cuts the strip on three sides and must reach Cairo, so only the later clip
                // of the whole area is kept out.
                c.clipRect({ 6, 5, 18, 30 }, kit::ClipOp::kIntersect, false);
            } },
        { "part pixels", 0,
            [](kit::Canvas& c) {
                c.clipRect({ 4, 3, 20, 17 }, kit::ClipOp::kIntersect, false);
                // The rectangle holds the strip, but its left edge is on a part pixel. It goes to
                // Cairo, and the whole-area clip after it does too, hence a count of 0.
                c.clipRect({ 0.5f, 0, 30, 30 }, kit::ClipOp::kIntersect, true);
            } },
        { "after a clip of a path", 0,
            [](kit::Canvas& c) {
                kit::Path oval;
                oval.addOval({ 2, 2, 22, 18 });
                c.clipPath(oval, kit::ClipOp::kIntersect, true);
                c.clipRect({ 0, 0, 30, 30 }, kit::ClipOp::kIntersect, false);
            } },
        { "under a scale", 0,
            [](kit::Canvas& c) {
                c.clipRect({ 4, 3, 20, 17 }, kit::ClipOp::kIntersect, false);
                c.concat(kit::Matrix::Scale(1.5f, 1));
                // Scaled by 1.5, the right edge lands at 19.5, inside the strip's last column, so
                // this clip really does cut it.
                c.clipRect({ 0, 0, 13, 30 }, kit::ClipOp::kIntersect, false);
            } },
    };
    kit::Bitmap image;
    image.setInfo(9, 7, kit::ColorType::kN32, kit::AlphaType::kPremul);
    image.allocPixels();
    FillWithNoise(image, 3, false);
    for (const ClipCase& item : cases) {
        SCOPED_TRACE(item.name);
        std::vector<uint32_t> drawn[2];
        uint64_t kept[2];
        kit::IRect bounds[2], after[2];
        for (int way = 0; way < 2; way++) {
            Raster raster(32, 24, 0xFF808080u);
            kit::SetShortRoutes(way == 0);
            const uint64_t before = kit::KeptClipCount();
            {
                kit::Canvas canvas(raster.bitmap);
                canvas.save();
                item.clips(canvas);
                canvas.save();
                // Far larger than the canvas under every matrix used above, so it must change
                // nothing whether or not it is passed on.
                canvas.clipRect({ -100, -100, 100, 100 }, kit::ClipOp::kIntersect, false);
                bounds[way] = canvas.getDeviceClipBounds();
                kit::Paint paint;
                paint.antialias = true;
                paint.color = 0xC0206080u;
                kit::Path oval;
                oval.addOval({ -3, 1, 25, 21 });
                canvas.drawPath(oval, paint);
                // The 9 by 7 image is drawn at twice its size here and unscaled on the next line,
                // so both kinds of put meet the clip.
                canvas.drawBitmapRect(image, { 0, 0, 9, 7 }, { 1, 1, 19, 15 }, nullptr);
                canvas.drawBitmap(image, 10, 9, nullptr);
                canvas.restore();
                canvas.restore();
                after[way] = canvas.getDeviceClipBounds();
                paint.color = 0x80FF0000u;
                // Drawn after both restores, across the full width of the top two rows: any clip
                // or matrix left behind would shorten or move it.
                canvas.drawRect({ 0, 0, 32, 2 }, paint);
            }
            kept[way] = kit::KeptClipCount() - before;
            for (int y = 0; y < raster.bitmap.height(); y++)
                drawn[way].insert(drawn[way].end(), raster.bitmap.row32(y), raster.bitmap.row32(y) + 32);
        }
        kit::SetShortRoutes(true);
        EXPECT_EQ(kept[0], item.kept);
        EXPECT_EQ(kept[1], 0u);
        EXPECT_EQ(bounds[0].left, bounds[1].left);
        EXPECT_EQ(bounds[0].top, bounds[1].top);
        EXPECT_EQ(bounds[0].right, bounds[1].right);
        EXPECT_EQ(bounds[0].bottom, bounds[1].bottom);
        EXPECT_EQ(after[0].right, 32);
        EXPECT_EQ(after[1].right, 32);
        EXPECT_EQ(drawn[0], drawn[1]);
    }
}

// Saves are given to Cairo only when a clip reaches it; nested saves and
// restores around clips that reach Cairo and clips that do not, with and
// without a layer, put back the same clips as saves given to Cairo at once.
TEST(GraphicsKit, SavesWaitingForAClipPutBackTheSameClips)
{
    const auto draw = [](kit::Canvas& c, uint32_t color) {
        kit::Paint paint;
        paint.antialias = true;
        paint.color = color;
        kit::Path oval;
        oval.addOval({ 1, 2, 31, 22 });
        c.drawPath(oval, paint);
    };
    std::vector<uint32_t> drawn[2];
    std::vector<int> bounds[2];
    for (int way = 0; way < 2; way++) {
        Raster raster(32, 24, 0xFF404040u);
        kit::SetShortRoutes(way == 0);
        {
            kit::Canvas canvas(raster.bitmap);
            // Appends the four edges of the current clip, so each way builds a flat list that is
            // compared as a whole at the end.
            const auto note = [&] {
                kit::IRect b = canvas.getDeviceClipBounds();
                bounds[way].insert(bounds[way].end(), { b.left, b.top, b.right, b.bottom });
            };
            canvas.save();
            canvas.clipRect({ 2, 2, 30, 22 }, kit::ClipOp::kIntersect, false);
            canvas.save();
            // A second save with no clip since the first, so two are pending at once when the next
            // clip arrives.
            canvas.save();
            canvas.clipRect({ 0, 0, 40, 40 }, kit::ClipOp::kIntersect, false); // holds the clip
            canvas.save();
            canvas.clipRect({ 5, 4, 12, 20 }, kit::ClipOp::kIntersect, false);
            note();
            draw(canvas, 0x80FF0000u);
            // Ends only the innermost save, so the bounds noted next must be 2, 2, 30, 22 again.
            canvas.restore();
            note();
            draw(canvas, 0x4000FF00u);
            canvas.restore();
            kit::Path oval;
            oval.addOval({ 8, 3, 28, 21 });
            // The third save has ended, so this oval belongs to the second one and must go when
            // that is restored.
            canvas.clipPath(oval, kit::ClipOp::kIntersect, true);
            note();
            draw(canvas, 0x600000FFu);
            canvas.saveLayer(nullptr, nullptr);
            canvas.save();
            // This clip lives inside the layer and must not outlast the restore below, nor narrow
            // what the layer is composited into.
            canvas.clipRect({ 14, 0, 20, 24 }, kit::ClipOp::kIntersect, false);
            draw(canvas, 0xC0FFFF00u);
            canvas.restore();
            canvas.restore();
            // Three restores in a row undo the clip inside the layer, the layer itself, and then
            // the second save with its oval, leaving the first rectangle.
            canvas.restore();
            note();
            draw(canvas, 0x30FFFFFFu);
            canvas.restore();
            note();
            draw(canvas, 0x30FF00FFu);
        }
        for (int y = 0; y < raster.bitmap.height(); y++)
            drawn[way].insert(drawn[way].end(), raster.bitmap.row32(y), raster.bitmap.row32(y) + 32);
    }
    kit::SetShortRoutes(true);
    EXPECT_EQ(bounds[0], bounds[1]);
    // The last value noted is the bottom edge after the final restore, which must be the canvas's
    // full height. This pins the result itself, where the line above shows only that both ways
    // agree.
    EXPECT_EQ(bounds[0].back(), 24);
    EXPECT_EQ(drawn[0], drawn[1]);
}
