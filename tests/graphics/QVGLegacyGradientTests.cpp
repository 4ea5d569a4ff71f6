// The legacy gradient shader: its fixed-point frame, the gradient parameter of
// each function under repeat, mirror and wrap, the ramp's interpolation and
// premultiplication, supersampling, and the stipple mask.
#include "QVGLegacyGradient.h"
#include "QVGStippleMask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Most tests here initialize a shader context from gradient parameters and a device transform,
// shade a span through it and compare the pixels, while the parameter table calls the per-function
// arithmetic on a hand-built context. Pixels are premultiplied 0xAARRGGBB words, and u, v and t
// are integers that wrap at 65536. A context is initialized before it is shaded and finalized
// afterwards, which a small holder does even when an assertion leaves a test early. The stipple
// test works on byte masks and frees each image it is handed.
const QVGAffineTransform kIdentity = { 1, 0, 0, 1, 0, 0 };
const float kTwoOffsets[] = { 0, 1 };
const uint32_t kBlackToWhite[] = { 0xFF000000, 0xFFFFFFFF };

// The result holds pointers to the stop arrays, not copies, so the default arrays live at file
// scope. A test that swaps in its own arrays must keep them alive while the parameters are in use.
QVGLegacyGradientParameters Gradient(QVGGradientFunction function, const QVGAffineTransform& frame,
    uint32_t repeat = 1, bool mirror = false, bool wrap = false, bool supersample = false)
{
    return { function, 2, kTwoOffsets, kBlackToWhite, frame, repeat, mirror, wrap, supersample };
}

// Finalizes in the destructor because a failed ASSERT returns from the test at once. It also runs
// after an initialization that returned false. Pass it by reference: a copied holder would
// finalize the same context a second time.
struct ContextHolder {
    QVGGeneralizedGradientShaderContext context;
    ~ContextHolder() { QVGGeneralizedGradientShaderContextFinalize(context); }
};

std::vector<uint32_t> Shade(ContextHolder& holder, int32_t x, int32_t y, int32_t count)
{
    // The span starts as a colour that no test expects, so a pixel the shader leaves unwritten
    // fails the comparison instead of passing as black or transparent.
    std::vector<uint32_t> span(size_t(count), 0xDEADBEEF);
    QVGGeneralizedGradientShadeSpan(holder.context, x, y, span.data(), count);
    return span;
}

TEST(QVGLegacyGradient, FrameOfTwoHundredFiftySixPixels)
{
    ContextHolder holder;
    const QVGAffineTransform frame = { 256, 0, 0, 256, 0, 0 };
    ASSERT_TRUE(QVGGeneralizedGradientShaderContextInitialize(
        holder.context, Gradient(kQVGGradientFunctionLinear, frame), kIdentity));
    // The frame spans 65535 units, and 65535 / 256 = 255.99 is cut to 255. The steps therefore
    // fall slightly short of the far end: 127 + 255 x 255 = 65152.
    EXPECT_EQ(holder.context.du_dx, 255);
    EXPECT_EQ(holder.context.dv_dy, 255);
    EXPECT_EQ(holder.context.du_dy, 0);
    EXPECT_EQ(holder.context.u, 127) << "the first pixel's centre";
    EXPECT_EQ(int64_t(holder.context.u) + 255 * holder.context.du_dx, 65152) << "the 256th pixel";

    // Black to white: t = 127 gives w = (127 x 65280) >> 24 = 0; t = 32767 + ... grows.
    std::vector<uint32_t> span = Shade(holder, 0, 0, 256);
    EXPECT_EQ(span[0], 0xFF000000u);
    // Follows from the short step: (65152 x 65280) >> 24 = 253 = 0xFD, so the last pixel inside
    // the frame is not quite white.
    EXPECT_EQ(span[255], 0xFFFDFDFDu);
    for (size_t i = 1; i < span.size(); ++i)
        ASSERT_GE(span[i] & 0xFF, span[i - 1] & 0xFF) << "pixel " << i;

    // A device translation moves the frame with it.
    ContextHolder moved;
    const QVGAffineTransform device = { 1, 0, 0, 1, 128, 0 };
    ASSERT_TRUE(QVGGeneralizedGradientShaderContextInitialize(
        moved.context, Gradient(kQVGGradientFunctionLinear, frame), device));
    EXPECT_EQ(Shade(moved, 128, 0, 1)[0], span[0]);
}

TEST(QVGLegacyGradient, DegenerateFrameShowsTheColourAtZero)
{
    ContextHolder holder;
    // Both axes of this frame are the same vector, so its determinant is 0 and it has no inverse.
    // Initialization must still succeed, and pixels anywhere, here from x = -40, take the first
    // stop's colour.
    const QVGAffineTransform flat = { 256, 256, 256, 256, 0, 0 };
    ASSERT_TRUE(QVGGeneralizedGradientShaderContextInitialize(
        holder.context, Gradient(kQVGGradientFunctionRadial, flat), kIdentity));
    for (uint32_t pixel : Shade(holder, -40, 17, 9))
        EXPECT_EQ(pixel, 0xFF000000u);
}

// One row of the table: the inputs to the parameter function and the exact t expected. t is 64
// bits wide and may lie outside 0 to 65535, since clamping to the end stops is left to the colour
// lookup.
struct ParameterCase {
    const char* what;
    QVGGradientFunction function;
    int32_t repeat;
    bool mirror;
    bool wrap;
    int32_t u;
    int32_t v;
    int64_t t;
};

TEST(QVGLegacyGradient, Parameter)
{
    // Worked rows: repeat 3 at 30000 gives 90000 - 65536 = 24464, and mirror 2 at 50000 gives
    // 131071 - 100000 = 31071. Past the end without wrap, repeat no longer multiplies; an even
    // mirrored count negates u, so the lookup lands on the first stop, and an odd one keeps it.
    // The quarter turn of the conical rows is 65535 / 4 cut to 16383. The xy row is 1000 x 2000 /
    // 65535 = 30.5, cut to 30.
    const ParameterCase cases[] = {
        { "linear", kQVGGradientFunctionLinear, 1, false, false, 1000, 9, 1000 },
        { "linear before the start", kQVGGradientFunctionLinear, 1, false, false, -5, 0, -5 },
        { "linear wrapped", kQVGGradientFunctionLinear, 1, false, true, 70000, 0, 4464 },
        { "linear wrapped below 0", kQVGGradientFunctionLinear, 1, false, true, -1, 0, 65535 },
        { "linear repeat 3", kQVGGradientFunctionLinear, 3, false, false, 30000, 0, 24464 },
        { "linear repeat 3 past the end", kQVGGradientFunctionLinear, 3, false, false, 70000, 0,
            70000 },
        { "mirror 2, first pass", kQVGGradientFunctionLinear, 2, true, false, 20000, 0, 40000 },
        { "mirror 2, second pass", kQVGGradientFunctionLinear, 2, true, false, 50000, 0, 31071 },
        { "mirror 2 past the end", kQVGGradientFunctionLinear, 2, true, false, 70000, 0, -70000 },
        { "mirror 3 past the end", kQVGGradientFunctionLinear, 3, true, false, 70000, 0, 70000 },
        { "mirror and wrap", kQVGGradientFunctionLinear, 1, true, true, 70000, 0, 61071 },
        { "mirror and wrap below 0", kQVGGradientFunctionLinear, 1, true, true, -10, 0, 9 },
        { "radial", kQVGGradientFunctionRadial, 1, false, false, 3000, 4000, 5000 },
        { "radial beyond one unit", kQVGGradientFunctionRadial, 1, false, false, 65535, 1, 65536 },
        { "radial beyond one unit, wrapped", kQVGGradientFunctionRadial, 1, false, true, 65535, 1,
            65535 },
        { "conical on the u axis", kQVGGradientFunctionConical, 1, false, false, 1000, 0, 0 },
        { "conical on the v axis", kQVGGradientFunctionConical, 1, false, false, 0, 1000, 16383 },
        { "conical below the u axis", kQVGGradientFunctionConical, 1, false, false, 0, -1000,
            49149 },
        { "diamond", kQVGGradientFunctionDiamond, 1, false, false, -300, 200, 300 },
        { "spiral on the u axis", kQVGGradientFunctionSpiral, 1, false, false, 1000, 0, 1000 },
        { "spiral on the v axis", kQVGGradientFunctionSpiral, 1, false, false, 0, 1000, 50150 },
        { "spiral below the u axis", kQVGGradientFunctionSpiral, 1, false, false, 0, -1000, 17384 },
        { "xy", kQVGGradientFunctionXY, 1, false, false, -1000, 2000, 30 },
        { "xy at the far corner", kQVGGradientFunctionXY, 1, false, false, 65535, 32768, 32768 },
        { "sqrt xy", kQVGGradientFunctionSqrtXY, 1, false, false, -100, 400, 200 },
    };
    for (const ParameterCase& c : cases) {
        // Only the function, the repeat count and the flags are set. The context has no ramp or
        // frame, so these rows test the arithmetic alone.
        QVGGeneralizedGradientShaderContext context = {};
        context.function = c.function;
        context.repeat = c.repeat;
        context.flags = uint8_t(
            (c.mirror ? kQVGGradientShadeMirror : 0) | (c.wrap ? kQVGGradientShadeWrap : 0));
        EXPECT_EQ(QVGGeneralizedGradientParameter(context, c.u, c.v), c.t) << c.what;
    }
}

// A 65,535-unit frame one pixel wide: pixel x sits at u = 65,535 x + 32,767.
uint32_t ColourAt(const QVGLegacyGradientParameters& gradient, float u)
{
    ContextHolder holder;
    const QVGAffineTransform frame = { 65535, 0, 0, 65535, 0, 0 };
    QVGLegacyGradientParameters g = gradient;
    g.transform = frame;
    QVGGeneralizedGradientShaderContextInitialize(holder.context, g, kIdentity);
    // These fields must be overwritten after initialization, which fills them from the frame. The
    // sample for pixel (0, 0) is then exactly the u asked for, with v = 0.
    holder.context.u = int32_t(u);
    holder.context.du_dx = 0;
    holder.context.v = 0;
    return Shade(holder, 0, 0, 1)[0];
}

TEST(QVGLegacyGradient, RampInterpolatesAndPremultiplies)
{
    QVGLegacyGradientParameters gradient = Gradient(kQVGGradientFunctionLinear, kIdentity);
    EXPECT_EQ(ColourAt(gradient, 32767), 0xFF7F7F7Fu) << "w = (32767 x 65280) >> 24 = 127";
    EXPECT_EQ(ColourAt(gradient, -100), 0xFF000000u);
    EXPECT_EQ(ColourAt(gradient, 90000), 0xFFFFFFFFu);

    // Translucent stops are premultiplied: (128, 255, 0, 0) gives (128, 128, 0, 0).
    const uint32_t red[] = { 0x80FF0000, 0x80FF0000 };
    // Both stops have the same colour, so whatever weight u = 1000 gives, the result shows the
    // premultiplication alone.
    gradient.colours = red;
    EXPECT_EQ(ColourAt(gradient, 1000), 0x80800000u);

    // Two stops at one offset make a hard edge.
    const float offsets[] = { 0, 0.5f, 0.5f, 1 };
    const uint32_t edge[] = { 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF };
    gradient = { kQVGGradientFunctionLinear, 4, offsets, edge, kIdentity, 1, false, false, false };
    // Half of 65535 is 32767.5, so 32766 lies before the edge and 32768 after it. Neither may
    // blend red with blue.
    EXPECT_EQ(ColourAt(gradient, 32766), 0xFFFF0000u);
    EXPECT_EQ(ColourAt(gradient, 32768), 0xFF0000FFu);
}

TEST(QVGLegacyGradient, RepeatMirrorAndWrapAcrossASpan)
{
    // A frame 30 pixels wide; sample every pixel across three frames.
    const QVGAffineTransform frame = { 30, 0, 0, 30, 0, 0 };
    struct Case {
        const char* what;
        uint32_t repeat;
        bool mirror;
        bool wrap;
        int32_t first; // pixel whose colour is compared with ...
        int32_t second; // ... this one's
        bool same;
    };
    // Pixel x samples u = 1092 + 2184x, so pairs agree only after rounding to 8 bits. For repeat
    // 3, pixel 2 gives t = 16380 and pixel 12 gives 81900 - 65536 = 16364; both shade to 63. Other
    // pixel pairs may straddle a rounding step and differ by one level, so recompute them before
    // changing a row. The last row checks that the comparison can also fail.
    const Case cases[] = {
        { "repeat 3 runs three times", 3, false, false, 2, 12, true },
        { "beyond the frame the end holds", 3, false, false, 35, 55, true },
        { "repeat 2 mirrored runs back", 2, true, false, 3, 26, true },
        { "wrap repeats after the frame", 1, false, true, 4, 34, true },
        { "wrap repeats before it", 1, false, true, 4, -26, true },
        { "without wrap the start holds before it", 1, false, false, -26, -3, true },
        { "without repeat no second run", 1, false, false, 2, 12, false },
    };
    for (const Case& c : cases) {
        ContextHolder holder;
        ASSERT_TRUE(QVGGeneralizedGradientShaderContextInitialize(holder.context,
            Gradient(kQVGGradientFunctionLinear, frame, c.repeat, c.mirror, c.wrap), kIdentity));
        // The span covers pixels -30 to 59, hence the + 30 when a pixel number is turned into an
        // index.
        std::vector<uint32_t> span = Shade(holder, -30, 0, 90);
        EXPECT_EQ(span[size_t(c.first + 30)] == span[size_t(c.second + 30)], c.same)
            << c.what << std::hex << ": " << span[size_t(c.first + 30)] << " and "
            << span[size_t(c.second + 30)];
    }
    // Mirrored with repeat 2 and wrap off: past the end the first stop shows.
    ContextHolder mirrored;
    QVGGeneralizedGradientShaderContextInitialize(
        mirrored.context, Gradient(kQVGGradientFunctionLinear, frame, 2, true, false), kIdentity);
    // At pixel 40, u = 1092 + 40 x 2184 = 88452. The even mirrored repeat turns it into -88452,
    // which clamps to the black stop.
    EXPECT_EQ(Shade(mirrored, 40, 0, 1)[0], 0xFF000000u);
}

TEST(QVGLegacyGradient, RowsInAnyOrderAndSupersampling)
{
    const QVGAffineTransform frame = { 40, 10, -10, 40, 5, 7 };
    ContextHolder holder;
    ASSERT_TRUE(QVGGeneralizedGradientShaderContextInitialize(
        holder.context, Gradient(kQVGGradientFunctionRadial, frame), kIdentity));
    std::vector<uint32_t> row5 = Shade(holder, 3, 5, 20);
    // Rows on either side are shaded between two readings of row 5, so a position carried over
    // from an earlier call would show as a difference. The shorter span from x = 8 checks that a
    // pixel's colour does not depend on where its span starts.
    Shade(holder, 0, 30, 4);
    Shade(holder, 0, -12, 4);
    EXPECT_EQ(Shade(holder, 3, 5, 20), row5);
    EXPECT_EQ(Shade(holder, 8, 5, 15), std::vector<uint32_t>(row5.begin() + 5, row5.end()));

    // A frame three pixels wide puts the hard edge at u = 0.5 inside pixel 1:
    // one sample a pixel gives one side's colour, four samples their average.
    const float offsets[] = { 0, 0.5f, 0.5f, 1 };
    const uint32_t edge[] = { 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF };
    const QVGAffineTransform narrow = { 3, 0, 0, 3, 0, 0 };
    for (bool supersample : { false, true }) {
        ContextHolder edged;
        QVGLegacyGradientParameters g = { kQVGGradientFunctionLinear, 4, offsets, edge, narrow, 1,
            false, false, supersample };
        ASSERT_TRUE(QVGGeneralizedGradientShaderContextInitialize(edged.context, g, kIdentity));
        std::vector<uint32_t> span = Shade(edged, 0, 0, 3);
        uint32_t middle = span[1] & 0xFF;
        // Compares two truth values: without supersampling the middle pixel must be pure black or
        // pure white, and with it something in between. Its neighbours lie wholly on one side of
        // the edge, so they are the same either way.
        EXPECT_EQ(middle != 0 && middle != 0xFF, supersample) << std::hex << span[1];
        EXPECT_EQ(span[0], 0xFF000000u);
        EXPECT_EQ(span[2], 0xFFFFFFFFu);
    }
}

TEST(QVGLegacyGradient, WithoutStopsShadesTransparent)
{
    ContextHolder holder;
    QVGLegacyGradientParameters g = Gradient(kQVGGradientFunctionLinear, kIdentity);
    g.stop_count = 0;
    // Initialization reports failure but must leave a context that can still be shaded and
    // finalized. The result is zero pixels, not untouched ones.
    EXPECT_FALSE(QVGGeneralizedGradientShaderContextInitialize(holder.context, g, kIdentity));
    EXPECT_EQ(Shade(holder, 0, 0, 3), std::vector<uint32_t>(3, 0));
}

TEST(QVGStippleMask, Checkerboard)
{
    std::vector<uint8_t> full(16, 255);
    full[5] = 1; // partial coverage becomes full
    // The bounds start at (3, 8), an odd sum, yet the expected pattern is the same as for a mask
    // at (0, 0). The checkerboard is counted from the mask's own corner, not from device
    // coordinates.
    QVGMask source = { full.data(), { 3, 8, 7, 12 }, 4, kQVGMaskFormatAlpha8 };
    QVGMask stippled;
    ASSERT_TRUE(QVGStippleMask(source, stippled));
    EXPECT_EQ(stippled.row_bytes, 4u);
    EXPECT_EQ(stippled.bounds.left, 3);
    const std::vector<uint8_t> expected
        = { 0, 255, 0, 255, 255, 0, 255, 0, 0, 255, 0, 255, 255, 0, 255, 0 };
    EXPECT_EQ(std::vector<uint8_t>(stippled.image, stippled.image + 16), expected);
    // The caller owns the returned image and must free it before the same variable receives the
    // next result, or the pointer is lost.
    QVGMaskFreeImage(stippled.image);

    // Uncovered pixels stay 0; rows wider than the mask are read by row bytes.
    std::vector<uint8_t> wide = { 0, 9, 77, 5, 0, 77 };
    // Each row is three bytes for two pixels, and the 77s are padding that must not be read as
    // coverage. The partial values 9 and 5 fall on kept squares and become 255; the result is
    // packed two bytes a row.
    QVGMask padded = { wide.data(), { 0, 0, 2, 2 }, 3, kQVGMaskFormatAlpha8 };
    ASSERT_TRUE(QVGStippleMask(padded, stippled));
    EXPECT_EQ(std::vector<uint8_t>(stippled.image, stippled.image + 4),
        (std::vector<uint8_t> { 0, 255, 255, 0 }));
    QVGMaskFreeImage(stippled.image);

    // A mask without an image asks for the bounds only, so the call succeeds, allocates no image
    // and leaves nothing to free.
    QVGMask bounds_only = { nullptr, { 0, 0, 5, 5 }, 5, kQVGMaskFormatAlpha8 };
    ASSERT_TRUE(QVGStippleMask(bounds_only, stippled));
    EXPECT_EQ(stippled.image, nullptr);
    QVGMask other_format = source;
    // Only the format differs from the mask accepted above, so the refusal can come from nothing
    // else.
    other_format.format = QVGMaskFormat(7);
    EXPECT_FALSE(QVGStippleMask(other_format, stippled));
    // Left equals right, so the mask has no pixels although it is four rows high; this is refused
    // rather than answered with an empty image.
    QVGMask empty = { full.data(), { 0, 0, 0, 4 }, 0, kQVGMaskFormatAlpha8 };
    EXPECT_FALSE(QVGStippleMask(empty, stippled));
}

} // namespace
