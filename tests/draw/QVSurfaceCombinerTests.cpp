// The ink combiners: the pixels the inks are known to give, the loop's frame
// (opacity, strides, empty rectangles), and every one of the 100 entries
// against a direct, channel-by-channel statement of its formula on random
// premultiplied pixels.
#include "QVSurfaceCombiners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The channels are not masked, so each must be at most 255 or it spills into its neighbour.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The destination is passed by value: the combiner writes into this copy, which is then returned.
// With a single row the strides of 4 do not matter.
uint32_t CombineOne(uint32_t entry, uint32_t source, uint32_t destination, uint8_t opacity)
{
    kQVSurfaceCombiners[entry](&destination, 4, &source, 4, 1, 1, opacity);
    return destination;
}

struct PixelCase {
    const char* what;
    uint32_t entry;
    uint32_t source;
    uint32_t destination;
    uint8_t opacity;
    uint32_t expected;
};

// Two rows traced: clearing at opacity 128 keeps 127 / 255 of the destination, so 128 becomes 64.
// Alpha-aware multiply of 64 on 32, both at alpha 128, adds the parts outside the overlap, (64 *
// 127 + 32 * 127) / 255 = 48, to the product 64 * 32 / 255 = 8, giving 56.
const PixelCase kPixelCases[] = {
    { "blendClear at full opacity", kQVInkBlendClear, Argb(255, 1, 2, 3), Argb(255, 128, 64, 32),
        255, 0 },
    { "blendClear at half opacity", kQVInkBlendClear, Argb(255, 1, 2, 3), Argb(255, 128, 64, 32),
        128, Argb(127, 64, 32, 16) },
    { "source-over of white onto black at 128", kQVInkSrcCopy, Argb(255, 255, 255, 255),
        Argb(255, 0, 0, 0), 128, Argb(255, 128, 128, 128) },
    { "source-over of a zero word", kQVInkBlendSrcOver, 0, Argb(200, 10, 20, 30), 77,
        Argb(200, 10, 20, 30) },
    { "blend", kQVInkBlend, Argb(255, 16, 32, 48), Argb(255, 48, 32, 16), 255,
        Argb(255, 32, 32, 32) },
    { "addpin", kQVInkAddPin, Argb(255, 0, 200, 255), Argb(255, 0, 100, 1), 255,
        Argb(255, 0, 255, 255) },
    { "subPin", kQVInkSubPin, Argb(255, 16, 200, 0), Argb(255, 100, 7, 9), 255,
        Argb(255, 0, 193, 0) },
    { "subOver", kQVInkSubOver, Argb(255, 16, 50, 255), Argb(255, 100, 60, 255), 255,
        Argb(255, 172, 246, 0) },
    { "noop raises alpha only", kQVInkNoop, Argb(128, 10, 10, 10), Argb(100, 40, 50, 60), 255,
        Argb(178, 40, 50, 60) },
    { "raster ink over a transparent source", kQVInkSrcXor, Argb(0, 0, 0, 0), Argb(9, 8, 7, 6), 255,
        Argb(9, 8, 7, 6) },
    { "transparent: translucent black shows the destination", kQVInkTransparent, Argb(128, 0, 0, 0),
        Argb(255, 32, 64, 96), 255, Argb(255, 32, 64, 96) },
    { "transparent: opaque black is drawn", kQVInkTransparent, Argb(255, 0, 0, 0),
        Argb(255, 32, 64, 96), 255, Argb(255, 0, 0, 0) },
    // Overlay through exclusion keep their colour and write source-over's alpha.
    { "overlay of a pixel on itself", kQVInkBlendOverlay, Argb(255, 128, 128, 128),
        Argb(255, 128, 128, 128), 255, Argb(255, 128, 128, 128) },
    { "overlay at half opacity", kQVInkBlendOverlay, Argb(255, 128, 128, 128),
        Argb(255, 128, 128, 128), 128, Argb(255, 128, 128, 128) },
    { "exclusion of white on mid grey", kQVInkBlendExclusion, Argb(255, 255, 255, 255),
        Argb(255, 100, 100, 100), 255, Argb(255, 155, 155, 155) },
    { "difference keeps alpha", kQVInkBlendDifference, Argb(255, 200, 50, 0), Argb(255, 50, 200, 0),
        255, Argb(255, 150, 150, 0) },
    { "soft light of translucent source", kQVInkBlendSoftLight, Argb(128, 64, 64, 64),
        Argb(255, 0, 0, 0), 255, Argb(255, 0, 0, 0) },
    { "multiply, opaque destination", kQVInkBlendMultiply, Argb(255, 128, 128, 128),
        Argb(255, 64, 64, 64), 255, Argb(255, 32, 32, 32) },
    { "multiply, alpha-aware", kQVInkAlphaAware + kQVInkBlendMultiply, Argb(128, 64, 64, 64),
        Argb(128, 32, 32, 32), 255, Argb(191, 56, 56, 56) },
    { "dst-over, alpha-aware", kQVInkAlphaAware + kQVInkBlendDstOver, Argb(128, 64, 64, 64),
        Argb(64, 32, 32, 32), 255, Argb(160, 80, 80, 80) },
};

TEST(QVSurfaceCombiners, KnownPixels)
{
    for (const PixelCase& c : kPixelCases)
        EXPECT_EQ(CombineOne(c.entry, c.source, c.destination, c.opacity), c.expected) << c.what;
}

TEST(QVSurfaceCombiners, OpacityZeroTouchesNothingForEveryEntry)
{
    // The source is opaque and differs from the destination in every channel, so an entry that
    // ignored opacity 0 and drew its source would show.
    for (uint32_t entry = 0; entry < kQVSurfaceCombinerCount; ++entry)
        EXPECT_EQ(CombineOne(entry, Argb(255, 1, 2, 3), Argb(255, 128, 64, 32), 0),
            Argb(255, 128, 64, 32))
            << "entry " << entry;
}

TEST(QVSurfaceCombiners, OpaqueRasterInksKeepDestinationUnderTransparentSource)
{
    for (uint32_t ink = 0; ink <= kQVInkAdMin; ++ink) {
        // This ink's entry is a source-over and not a raster operation, so it is left to the other
        // tests.
        if (ink == kQVInkSrcCopy) continue;
        EXPECT_EQ(CombineOne(ink, 0, Argb(90, 80, 70, 60), 255), Argb(90, 80, 70, 60))
            << "ink " << ink;
    }
}

TEST(QVSurfaceCombiners, StraightOver)
{
    uint32_t destination = Argb(255, 0, 0, 0);
    // The colour here is not multiplied by alpha. The combiner has to do that itself, so 255 at
    // alpha 128 adds 128 over black.
    uint32_t source = Argb(128, 255, 0, 0);
    QVSurfaceCombineStraightOver(&destination, 4, &source, 4, 1, 1, 255);
    EXPECT_EQ(destination, Argb(255, 128, 0, 0));
    // White at alpha 0 tells the two conventions apart: read as premultiplied it would add 255 to
    // each channel, read as straight it adds nothing.
    source = Argb(0, 255, 255, 255);
    QVSurfaceCombineStraightOver(&destination, 4, &source, 4, 1, 1, 255);
    EXPECT_EQ(destination, Argb(255, 128, 0, 0)) << "alpha 0 leaves the destination";
}

// A 3 by 2 source onto the bottom-up rows of a 3 by 3 buffer: only the rows and
// columns named are written, the stride's padding is left alone.
TEST(QVSurfaceCombiners, FrameWalksStridesAndBottomUpRows)
{
    const uint32_t kSentinel = 0x12345678;
    // One entry replaces the destination and the other composites over it. With opaque sources
    // both must write the same pixels, so one set of expectations serves them.
    for (uint32_t entry : { uint32_t(kQVInkBlendSrc), uint32_t(kQVInkSrcCopy) }) {
        std::vector<uint32_t> destination(3 * 4, kSentinel);
        // Rows are five words, 20 bytes, of which three are pixels; a loop that ignored the source
        // stride would take the zeros for the second row.
        const uint32_t source[2][5]
            = { { Argb(255, 1, 1, 1), Argb(255, 2, 2, 2), Argb(255, 3, 3, 3), 0, 0 },
                  { Argb(255, 4, 4, 4), Argb(255, 5, 5, 5), Argb(255, 6, 6, 6), 0, 0 } };
        // Start at the last row and walk upwards by 16 bytes a row.
        kQVSurfaceCombiners[entry](&destination[2 * 4], -16, &source[0][0], 20, 3, 2, 255);
        // The first source row lands at words 8 to 10 and the second, 16 bytes lower in memory, at
        // 4 to 6.
        EXPECT_EQ(destination[8], Argb(255, 1, 1, 1));
        EXPECT_EQ(destination[10], Argb(255, 3, 3, 3));
        EXPECT_EQ(destination[4], Argb(255, 4, 4, 4));
        EXPECT_EQ(destination[6], Argb(255, 6, 6, 6));
        // Words 0 to 2 are the row that a height of 2 does not reach; 3, 7 and 11 are the fourth
        // word of each destination row.
        for (uint32_t untouched : { 0, 1, 2, 3, 7, 11 })
            EXPECT_EQ(destination[untouched], kSentinel)
                << "entry " << entry << " word " << untouched;

        std::vector<uint32_t> empty(4, kSentinel);
        // A width of 0 and then a height of 0 must write nothing, not even a first pixel.
        kQVSurfaceCombiners[entry](empty.data(), 16, &source[0][0], 20, 0, 1, 255);
        kQVSurfaceCombiners[entry](empty.data(), 16, &source[0][0], 20, 3, 0, 255);
        EXPECT_EQ(empty, std::vector<uint32_t>(4, kSentinel));
    }
}

// --- the direct formulas ---------------------------------------------------------

int64_t Round255(int64_t x)
{
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

// Goes from x at t = 0 to y at t = 255. The sum is rounded once; rounding the two products
// separately could differ by one, and the tests compare exactly.
int64_t MixValue(int64_t x, int64_t y, int64_t t)
{
    return Round255(y * t + x * (255 - t));
}

// Undoes the premultiplication and truncates: 64 at alpha 128 becomes 127. Alpha must not be 0, so
// RasterReference returns early for transparent pixels before it calls this.
int64_t Straight(int64_t c, int64_t a)
{
    return a == 255 ? c : c * 255 / a;
}

// The channels are 64-bit because intermediate values can be negative, and the soft light term
// multiplies enough channels to overflow 32 bits.
struct Channels {
    int64_t v[4]; // blue, green, red, alpha
};

Channels Split(uint32_t p)
{
    return { { p & 255, (p >> 8) & 255, (p >> 16) & 255, p >> 24 } };
}

// Limits each channel to 0 to 255. A formula that is meant to wrap must therefore do so before it
// gets here.
uint32_t Join(const Channels& c)
{
    uint32_t p = 0;
    for (int i = 0; i < 4; ++i)
        p |= uint32_t(std::clamp<int64_t>(c.v[i], 0, 255)) << (8 * i);
    return p;
}

// S and X are the source and destination channels with alpha divided out, or the destination as it
// is in the opaque form. Since they are 8-bit values, 255 - v is the bitwise complement.
// kQVInkSrcCopy and kQVInkTransparent have no case because Reference and RasterReference deal with
// them first.
int64_t RasterOperation(uint32_t ink, int64_t S, int64_t X)
{
    switch (ink) {
    case kQVInkClear:
        return 0;
    case kQVInkSrcAnd:
    case kQVInkNotSrcBic:
        return S & X;
    case kQVInkSrcAndReverse:
    case kQVInkSrcBic:
        return S & (255 - X);
    case kQVInkNotSrcAnd:
        return (255 - S) & X;
    case kQVInkNoop:
        return X;
    case kQVInkSrcXor:
        return S ^ X;
    case kQVInkSrcOr:
        return S | X;
    case kQVInkNotSrcAndReverse:
        return 255 - (S | X);
    case kQVInkNotSrcXor:
        return 255 - (S ^ X);
    case kQVInkReverse:
        return 255 - X;
    case kQVInkSrcOrReverse:
        return S | (255 - X);
    case kQVInkNotSrcCopy:
        return 255 - S;
    case kQVInkNotSrcOr:
        return (255 - S) | X;
    case kQVInkNotSrcOrReverse:
        return 255 - (S & X);
    case kQVInkSet:
        return 255;
    case kQVInkBlend:
        return (S + X) >> 1;
    case kQVInkAddPin:
        return std::min<int64_t>(S + X, 255);
    case kQVInkAddOver:
        return (S + X) % 256;
    case kQVInkSubPin:
        return std::max<int64_t>(S - X, 0);
    case kQVInkAddMax:
        return std::max(S, X);
    case kQVInkSubOver:
        // The remainder of a negative number is negative in C++, so 256 is added before the second
        // remainder: 16 - 100 = -84 becomes 172.
        return ((S - X) % 256 + 256) % 256;
    case kQVInkAdMin:
        return std::min(S, X);
    }
    ADD_FAILURE() << "no raster operation for ink " << ink;
    return 0;
}

uint32_t RasterReference(uint32_t ink, bool alpha_aware, const Channels& s, const Channels& d)
{
    int64_t sa = s.v[3], da = d.v[3];
    // The order matters: a transparent source leaves the destination even when that is transparent
    // too. Both returns also keep Straight from dividing by zero.
    if (sa == 0) return Join(d);
    if (alpha_aware && da == 0) return Join(s);
    int64_t S[3], X[3];
    for (int i = 0; i < 3; ++i) {
        S[i] = Straight(s.v[i], sa);
        X[i] = alpha_aware ? Straight(d.v[i], da) : d.v[i];
    }
    bool shows_destination = false;
    if (ink == kQVInkTransparent) {
        // An opaque source is tested as a whole word, whose alpha keeps it from being zero, so
        // opaque black is drawn. A translucent one is tested by its colour alone, so translucent
        // black shows the destination.
        uint32_t word = sa == 255 ? Join(s) : uint32_t(S[2] << 16 | S[1] << 8 | S[0]);
        shows_destination = word == 0;
    }
    int64_t o[4];
    for (int i = 0; i < 3; ++i)
        o[i] = ink == kQVInkTransparent ? (shows_destination ? X[i] : S[i])
                                        : RasterOperation(ink, S[i], X[i]);
    // The operation's result counts as opaque, so alpha rises even for an ink that keeps the
    // colour: source alpha 128 over 100 gives (255 * 128 + 100 * 127) / 255 = 178.
    o[3] = 255;
    Channels r;
    int64_t t = Round255(sa * da);
    // The alpha-aware form adds the parts of each pixel outside the other to the result weighted
    // by their overlap t. With both alphas 128, t is 64 and the new alpha is 127 + 64 = 191. The
    // opaque form just moves from the destination towards the result by the source's alpha.
    for (int i = 0; i < 4; ++i)
        r.v[i] = alpha_aware
            ? Round255(s.v[i] * (255 - da) + d.v[i] * (255 - sa)) + Round255(o[i] * t)
            : MixValue(d.v[i], o[i], sa);
    return Join(r);
}

// Called for all four channels, alpha included, where s equals sa and d equals da. The opaque form
// is the same formula with da taken as 255: source-out becomes 0 and source-in becomes s. Whether
// a sum is rounded once or in two parts is significant, because the results must match exactly.
int64_t PorterDuff(uint32_t ink, bool alpha_aware, int64_t s, int64_t d, int64_t sa, int64_t da)
{
    switch (ink) {
    case kQVInkBlendClear:
        return 0;
    case kQVInkBlendSrc:
        return s;
    case kQVInkBlendDst:
        return d;
    case kQVInkBlendDstOver:
        return alpha_aware ? d + Round255(s * (255 - da)) : d;
    case kQVInkBlendSrcIn:
        return alpha_aware ? Round255(s * da) : s;
    case kQVInkBlendDstIn:
        return Round255(d * sa);
    case kQVInkBlendSrcOut:
        return alpha_aware ? Round255(s * (255 - da)) : 0;
    case kQVInkBlendDstOut:
        return Round255(d * (255 - sa));
    case kQVInkBlendSrcAtop:
        return alpha_aware ? Round255(s * da + d * (255 - sa)) : s + Round255(d * (255 - sa));
    case kQVInkBlendDstAtop:
        return alpha_aware ? Round255(s * (255 - da) + d * sa) : Round255(d * sa);
    case kQVInkBlendXor:
        return alpha_aware ? Round255(s * (255 - da) + d * (255 - sa)) : Round255(d * (255 - sa));
    case kQVInkBlendPlus:
        return std::min<int64_t>(s + d, 255);
    case kQVInkBlendMultiply:
        return alpha_aware ? Round255(s * (255 - da) + d * (255 - sa)) + Round255(s * d)
                           : Round255(s * d) + Round255(d * (255 - sa));
    case kQVInkBlendScreen:
        return Round255(s * (255 - d)) + d;
    }
    ADD_FAILURE() << "no compositing operator for ink " << ink;
    return 0;
}

// Returns the part of the blend where both pixels overlap, still scaled by 255, so that Reference
// can add the other parts and round once. Overlay of opaque 128 on itself takes the second branch:
// 65025 - 2 * 127 * 127 = 32767, which rounds to 128.
int64_t BlendTerm(uint32_t ink, int64_t s, int64_t d, int64_t sa, int64_t da)
{
    switch (ink) {
    case kQVInkBlendOverlay:
        return 2 * d < da ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s);
    case kQVInkBlendHardLight:
        return 2 * s < sa ? 2 * s * d : sa * da - 2 * (da - d) * (sa - s);
    case kQVInkBlendDarken:
        return std::min(s * da, d * sa);
    case kQVInkBlendLighten:
        return std::max(s * da, d * sa);
    case kQVInkBlendDodge:
        // The division is reached only if s * da + d * sa is below sa * da, which implies s < sa,
        // so the divisor is positive. A zero alpha takes the first branch.
        return s * da + d * sa >= sa * da ? sa * da : d * sa * sa / (sa - s);
    case kQVInkBlendBurn:
        // With premultiplied input d is at most da, so s = 0 always ends in the first branch and
        // the division by s is never by zero.
        return s * da + d * sa <= sa * da ? 0 : sa * (s * da + d * sa - sa * da) / s;
    case kQVInkBlendExclusion:
        return s * da + d * sa - 2 * s * d;
    case kQVInkBlendSoftLight:
        // This return has to come first, because the two branches after it divide by da.
        if (da == 0) return 0;
        if (2 * s < sa) return d * (sa * da + (da - d) * (2 * s - sa)) / da;
        if (8 * d < da)
            return d * (sa * da * da + (da - d) * (3 * da - 8 * d) * (2 * s - sa)) / (da * da);
        {
            // sqrt(d da) in 8.8 fixed point, as the combiner computes it.
            int64_t root = int64_t(std::sqrt(double(d * da) * 65536.0));
            // The root carries a factor of 256, hence 256 * d in the difference and the shift at
            // the end. The root's truncation is part of the expected value; an exact square root
            // could differ in the last bit.
            return d * sa + (((root - 256 * d) * (2 * s - sa)) >> 8);
        }
    }
    ADD_FAILURE() << "no separable term for ink " << ink;
    return 0;
}

// Works out one pixel by the plain formula, picking the family from the entry's number. Inputs are
// expected to be premultiplied, as RandomPixel makes them.
uint32_t Reference(uint32_t entry, uint32_t source, uint32_t destination, uint8_t opacity)
{
    if (opacity == 0) return destination;
    bool alpha_aware = entry >= kQVInkAlphaAware;
    // Both forms of an ink share its number: the remainder removes the offset that alpha-aware
    // entries carry.
    uint32_t ink = entry % kQVInkCount;
    Channels s = Split(source), d = Split(destination);
    if (ink == kQVInkSrcCopy || ink == kQVInkBlendSrcOver) {
        if (source == 0) return destination;
        // Source-over applies opacity to the source beforehand and returns without the final mix.
        // White at 128 becomes 128 in all channels, and over opaque black gives colour 128 and
        // alpha 128 + 127 = 255.
        if (opacity != 255)
            for (int64_t& c : s.v)
                c = Round255(c * opacity);
        Channels r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = s.v[i] + Round255(d.v[i] * (255 - s.v[3]));
        return Join(r);
    }
    uint32_t r;
    int64_t sa = s.v[3];
    // The opaque form uses 255 in the colour terms whatever the pixel says, yet over_alpha below
    // still reads the destination's real alpha. The two alpha expressions round different
    // products, so each form keeps its own.
    int64_t da = alpha_aware ? d.v[3] : 255;
    int64_t over_alpha
        = alpha_aware ? sa + da - Round255(sa * da) : sa + Round255(d.v[3] * (255 - sa));
    // The comparisons rely on the order of the ink constants: raster inks up to kQVInkAdMin, then
    // compositing operators up to kQVInkBlendScreen, then the separable blends.
    if (ink <= kQVInkAdMin) {
        r = RasterReference(ink, alpha_aware, s, d);
    } else if (ink <= kQVInkBlendScreen) {
        Channels c;
        for (int i = 0; i < 4; ++i)
            c.v[i] = PorterDuff(ink, alpha_aware, s.v[i], d.v[i], s.v[3], d.v[3]);
        r = Join(c);
    } else if (ink == kQVInkBlendDifference) {
        Channels c;
        // The smaller product is rounded before it is doubled: 200 and 50, both opaque, give 250 -
        // 2 * 50 = 150. The mask makes an out-of-range value wrap, where Join would limit it.
        for (int i = 0; i < 3; ++i)
            c.v[i] = (s.v[i] + d.v[i] - 2 * Round255(std::min(s.v[i] * da, d.v[i] * sa))) & 255;
        c.v[3] = over_alpha;
        r = Join(c);
    } else {
        Channels c;
        // Only the colours go through the blend term; alpha is source-over's for each of these
        // inks.
        for (int i = 0; i < 3; ++i)
            c.v[i] = Round255(
                s.v[i] * (255 - da) + d.v[i] * (255 - sa) + BlendTerm(ink, s.v[i], d.v[i], sa, da));
        c.v[3] = over_alpha;
        r = Join(c);
    }
    if (opacity == 255) return r;
    Channels mixed, result = Split(r);
    // Opacity is applied last, moving from the untouched destination to the full result, alpha
    // included.
    for (int i = 0; i < 4; ++i)
        mixed.v[i] = MixValue(d.v[i], result.v[i], opacity);
    return Join(mixed);
}

// A premultiplied pixel, with the alphas that take the special paths (0, 255)
// drawn often.
uint32_t RandomPixel(std::mt19937& random)
{
    // One pixel in eight is fully transparent and two are forced opaque. The colours are drawn
    // from 0 to alpha, which keeps them premultiplied, as the divisions in BlendTerm require.
    uint32_t pick = random() % 8;
    uint32_t alpha = pick == 0 ? 0 : pick < 3 ? 255 : random() % 256;
    uint32_t p = alpha << 24;
    for (int i = 0; i < 3; ++i)
        p |= (alpha == 0 ? 0 : random() % (alpha + 1)) << (8 * i);
    return p;
}

TEST(QVSurfaceCombiners, EveryEntryMatchesItsFormula)
{
    std::mt19937 random(20261227);
    // 255 skips the final mix, 1 stays nearest the destination, and the other two lie between.
    const uint8_t opacities[] = { 255, 128, 1, 200 };
    const uint32_t kPixels = 37; // odd, so the vector loops leave a tail
    for (uint32_t entry = 0; entry < kQVSurfaceCombinerCount; ++entry) {
        for (uint8_t opacity : opacities) {
            for (int round = 0; round < 40; ++round) {
                std::vector<uint32_t> source(kPixels), destination(kPixels);
                for (uint32_t i = 0; i < kPixels; ++i) {
                    source[i] = RandomPixel(random);
                    destination[i] = RandomPixel(random);
                }
                // The combiner overwrites its destination, so it works on a copy and the original
                // stays available to Reference.
                std::vector<uint32_t> result = destination;
                kQVSurfaceCombiners[entry](
                    result.data(), 4 * kPixels, source.data(), 4 * kPixels, kPixels, 1, opacity);
                for (uint32_t i = 0; i < kPixels; ++i) {
                    uint32_t expected = Reference(entry, source[i], destination[i], opacity);
                    // The match must be exact, so a change of rounding in a combiner needs the
                    // same change in the formulas above. The message gives both pixels in
                    // hexadecimal, enough to repeat the case through CombineOne.
                    ASSERT_EQ(result[i], expected)
                        << "entry " << entry << " opacity " << int(opacity) << std::hex
                        << " source " << source[i] << " destination " << destination[i];
                }
            }
        }
    }
}

// Every result stays premultiplied when both inputs are, for the inks whose
// formulas promise it (the bitwise raster inks of the alpha-aware form can
// exceed the alpha by their nature).
TEST(QVSurfaceCombiners, CompositingInksKeepPixelsPremultiplied)
{
    std::mt19937 random(7);
    for (uint32_t form : { 0u, kQVInkAlphaAware }) {
        // Starting at kQVInkBlendClear leaves out the raster inks in both forms.
        for (uint32_t ink = kQVInkBlendClear; ink < kQVInkCount; ++ink) {
            if (ink == kQVInkBlendPlus || ink == kQVInkBlendDifference)
                continue; // plus saturates per channel; difference wraps by design
            for (int i = 0; i < 2000; ++i) {
                uint32_t s = RandomPixel(random), d = RandomPixel(random);
                // Raising alpha to 255 cannot break the premultiplied rule, since the colours stay
                // as they were.
                if (form == 0)
                    d |= 0xFF000000; // the opaque-destination form assumes an opaque destination
                uint32_t r = CombineOne(form + ink, s, d, 255);
                Channels c = Split(r);
                // Colour and alpha are rounded separately, so a colour may come out one above the
                // alpha.
                ASSERT_LE(std::max({ c.v[0], c.v[1], c.v[2] }), c.v[3] + 1)
                    << "entry " << form + ink << std::hex << " source " << s << " destination "
                    << d;
            }
        }
    }
}

} // namespace
