// The legacy gradient shader's context: the inverse of the gradient's frame in
// integer fixed point, stepped along each row; the ramp of stops searched from
// the previous pixel's interval; one sample a pixel at its centre, or four
// averaged.
#include "QVGLegacyGradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A full turn of atan2 scaled by 256 is 1,608 steps; 10,433 / 256 maps a step
// to gradient units (65,535 a turn).
constexpr int64_t kTurnSteps = 1608;
constexpr int64_t kStepToUnits = 10433;
// The slope of a stop with no interval after it, or with one of zero length. It equals 255 x 2^24
// / 65,536, close to the slope of a single interval across the whole ramp.
constexpr uint32_t kFlatSlope = 65280;
constexpr int64_t kUnitSquared = int64_t(kQVGGradientUnit) * kQVGGradientUnit;

// Wrapping 32-bit arithmetic for the stepped coordinates.
inline int32_t Wrap(int64_t value)
{
    // Keeps the low 32 bits: 2,147,483,648 becomes -2,147,483,648. Since sums modulo 2^32 don't
    // depend on grouping, adding a step n times and adding n x step at once land on the same
    // coordinate.
    return int32_t(uint32_t(uint64_t(value)));
}

inline int32_t Truncate(float value)
{
    // NaN and the infinities have no integer value, so they become 0.
    if (!std::isfinite(value)) return 0;
    double t = std::trunc(double(value));
    // The clamp has to precede the cast, because converting an out-of-range floating value to an
    // integer is undefined. It works in double because float can't hold 2,147,483,647 exactly.
    t = std::clamp(t, double(std::numeric_limits<int32_t>::min()),
        double(std::numeric_limits<int32_t>::max()));
    return int32_t(t);
}

// Divides by 255 to the nearest without a division, for products of two bytes (up to 65,025). For
// 255 x 128 = 32,640: s is 32,768, adding s >> 8 = 128 gives 32,896, and the last shift gives 128.
inline uint32_t RoundDiv255(uint32_t x)
{
    uint32_t s = x + 128;
    return (s + (s >> 8)) >> 8;
}

// Scales the three colour bytes by alpha and leaves alpha alone: 0x80FF0000 becomes 0x80800000.
// Zero alpha gives a zero word.
uint32_t Premultiply(uint32_t colour)
{
    uint32_t a = colour >> 24;
    uint32_t r = RoundDiv255(((colour >> 16) & 0xFF) * a);
    uint32_t g = RoundDiv255(((colour >> 8) & 0xFF) * a);
    uint32_t b = RoundDiv255((colour & 0xFF) * a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Folds x into a rise and fall with a period of 131,072. 65,535 and 65,536 both give 65,535, and
// 131,071 gives 0 again. The mask also folds negative values: -1 becomes 131,071 and so 0.
int64_t Triangle(int64_t x)
{
    int64_t y = int64_t(uint64_t(x) & 0x1FFFF);
    return y <= kQVGGradientUnit ? y : 131071 - y;
}

// The angle in steps, from -804 to 804 (256 x pi is about 804.2). The origin gives 0, as atan2(0,
// 0) does.
int64_t Angle(int64_t u, int64_t v)
{
    return int64_t(std::nearbyint(256.0 * std::atan2(double(v), double(u))));
}

// The ramp colour (not premultiplied) at t; interval carries the search's
// position from one pixel to the next.
uint32_t RampColour(
    const QVGGeneralizedGradientShaderContext& context, int64_t t, uint32_t& x_interval)
{
    const QVGGradientRampEntry* ramp = context.ramp;
    uint32_t last = context.stop_count - 1;
    // These two tests take any t outside the ramp, negative values included. With a single stop
    // one of them is certain to hold, so the code below can rely on a second stop being there.
    if (t <= int64_t(ramp[0].offset)) return ramp[0].colour;
    if (t >= int64_t(ramp[last].offset)) return ramp[last].colour;
    // The remembered interval is just a starting point: the two loops move it down or up as far as
    // needed, so a stale value costs steps but doesn't change the colour. The cap keeps ramp[j +
    // 1] within the ramp.
    uint32_t j = std::min(x_interval, last - 1);
    while (j > 0 && t < int64_t(ramp[j].offset))
        --j;
    while (j + 1 < last && t > int64_t(ramp[j + 1].offset))
        ++j;
    x_interval = j;
    // The weight of the next stop in 255ths. With stops at 0 and 65,535 the slope is 65,280, so t
    // = 32,768 gives 2,139,095,040, and the shift leaves 127. Within an interval the product stays
    // at or below 255 x 2^24, which fits 32 bits.
    uint32_t w = (uint32_t(t - int64_t(ramp[j].offset)) * ramp[j].slope) >> 24;
    w = std::min<uint32_t>(w, 255);
    uint32_t from = ramp[j].colour;
    uint32_t to = ramp[j + 1].colour;
    uint32_t result = 0;
    // Alpha is blended like the colour bytes, which is why premultiplying has to wait until after
    // the blend.
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t a = (from >> shift) & 0xFF;
        uint32_t b = (to >> shift) & 0xFF;
        result |= RoundDiv255(a * (255 - w) + b * w) << shift;
    }
    return result;
}

void ClearSpan(uint32_t* destination, int32_t count)
{
    if (count > 0) std::memset(destination, 0, size_t(count) * sizeof(uint32_t));
}

} // namespace

// Turns coordinates into a raw T by the function, then folds T by the flags and the repeat count.
// The result may lie below 0 or above 65,535; RampColour then gives the first or last colour.
int64_t QVGGeneralizedGradientParameter(
    const QVGGeneralizedGradientShaderContext& context, int32_t u32, int32_t v32)
{
    // Widened first, since the products below don't fit 32 bits.
    int64_t u = u32;
    int64_t v = v32;
    bool mirror = (context.flags & kQVGGradientShadeMirror) != 0;
    bool wrap = (context.flags & kQVGGradientShadeWrap) != 0;

    // 1. The raw value from the function.
    int64_t T = 0;
    switch (context.function) {
    case kQVGGradientFunctionLinear:
        T = u;
        break;
    case kQVGGradientFunctionRadial: {
        int64_t squared = u * u + v * v;
        // Outside the unit circle the square root is skipped: 65,536 lies past the largest
        // possible stop offset, which is all step 2 and the ramp need to know. With wrapping the
        // true distance matters, so it is computed.
        if (!wrap && squared > kUnitSquared)
            T = kQVGGradientUnit + 1;
        else
            T = int64_t(std::nearbyint(std::sqrt(double(squared))));
        break;
    }
    case kQVGGradientFunctionConical: {
        int64_t angle = Angle(u, v);
        // Moves the lower half turn above the upper one, so T runs from 0 through one turn. A
        // quarter turn backwards, -402, becomes 1,206, and 1,206 x 10,433 >> 8 is 49,149, about
        // three quarters.
        if (angle < 0) angle += kTurnSteps;
        T = (angle * kStepToUnits) >> 8;
        break;
    }
    case kQVGGradientFunctionDiamond:
        T = std::max(std::abs(u), std::abs(v));
        break;
    case kQVGGradientFunctionSpiral: {
        int64_t angle = Angle(u, v);
        // k lies in -1,608..0, so subtracting it adds up to one turn to the radius and keeps the
        // remainder from going negative. An angle of 402 gives k = -1,206 and adds 49,150.
        int64_t k = angle <= 0 ? angle : angle - kTurnSteps;
        int64_t radius = int64_t(std::nearbyint(std::sqrt(double(u * u + v * v))));
        T = (radius - ((k * kStepToUnits) >> 8)) % kQVGGradientUnit;
        break;
    }
    case kQVGGradientFunctionXY:
        T = std::abs(u) * std::abs(v) / kQVGGradientUnit;
        break;
    case kQVGGradientFunctionSqrtXY:
        T = int64_t(std::nearbyint(std::sqrt(double(std::abs(u)) * double(std::abs(v)))));
        break;
    }

    // 2. Repeat, mirror and wrap.
    int64_t repeat = context.repeat;
    if (!mirror) {
        // The mask repeats every 65,536 units and also works below zero: -1 becomes 65,535.
        int64_t t = wrap ? (T & 0xFFFF) : T;
        // Values at or beyond the ends are left alone so that they keep the end colours. Inside, a
        // repeat of 3 turns 30,000 into 90,000, which the mask brings to 24,464 in the second
        // pass.
        if (repeat > 1 && t > 0 && t < kQVGGradientUnit) t = (t * repeat) & 0xFFFF;
        return t;
    }
    if (!wrap) {
        // Beyond the end, the colour where the last pass stopped goes on. An odd number of
        // mirrored passes ends on the last stop, so T is kept; an even number ends on the first,
        // which -T selects.
        if (T >= kQVGGradientUnit) return (repeat & 1) != 0 ? T : -T;
        if (repeat <= 1 || T <= 0) return T;
        // With a repeat of 2, T = 40,000 becomes 80,000, which lies on the falling side and gives
        // 51,071.
        return Triangle(T * repeat);
    }
    return Triangle(repeat > 1 ? T * repeat : T);
}

bool QVGGeneralizedGradientShaderContextInitialize(QVGGeneralizedGradientShaderContext& r_context,
    const QVGLegacyGradientParameters& gradient, const QVGAffineTransform& device)
{
    // Clears the pointers without freeing what they held, so a context used before must be
    // finalised first.
    r_context = {};
    r_context.function = gradient.function;

    // 1. The frame in device pixels, truncated to integers.
    QVGAffineTransform m = QVGAffineTransformConcat(device, gradient.transform);
    int64_t A = Truncate(m.a), B = Truncate(m.b), C = Truncate(m.c), D = Truncate(m.d);
    int64_t X = Truncate(m.tx), Y = Truncate(m.ty);
    r_context.translation_x = int32_t(X);
    r_context.translation_y = int32_t(Y);

    // 2. The ramp, one entry a stop.
    if (gradient.stop_count == 0 || gradient.offsets == nullptr || gradient.colours == nullptr)
        return false;
    r_context.ramp = static_cast<QVGGradientRampEntry*>(
        std::calloc(gradient.stop_count, sizeof(QVGGradientRampEntry)));
    if (r_context.ramp == nullptr) return false;
    r_context.stop_count = gradient.stop_count;
    for (uint32_t i = 0; i < gradient.stop_count; ++i) {
        float offset = std::isfinite(gradient.offsets[i])
            ? std::clamp(gradient.offsets[i], 0.0f, 1.0f)
            : 0.0f;
        // Truncated, so an offset of 0.5 is stored as 32,767.
        r_context.ramp[i].offset = uint32_t(offset * float(kQVGGradientUnit));
        r_context.ramp[i].colour = gradient.colours[i];
        r_context.ramp[i].native_colour = gradient.colours[i];
    }
    for (uint32_t i = 0; i + 1 < gradient.stop_count; ++i) {
        // Unsigned: offsets that go backwards give a tiny slope, not a fault.
        uint32_t span = r_context.ramp[i + 1].offset - r_context.ramp[i].offset;
        // Rounded down, so that a distance within the interval times the slope can't pass 255 x
        // 2^24. A span of 32,767 gives 130,563.
        r_context.ramp[i].slope = span == 0 ? kFlatSlope : uint32_t(4278190080u / span);
    }
    r_context.ramp[gradient.stop_count - 1].slope = kFlatSlope;

    // 3. Flags and repeat.
    if (gradient.mirror) r_context.flags |= kQVGGradientShadeMirror;
    if (gradient.wrap) r_context.flags |= kQVGGradientShadeWrap;
    if (gradient.supersample) r_context.flags |= kQVGGradientShadeSupersample;
    // The field is signed, so a larger count would turn negative without the cap.
    r_context.repeat
        = int32_t(std::min<uint32_t>(gradient.repeat, std::numeric_limits<int32_t>::max()));

    // 4. The inverse frame in fixed point; a degenerate frame shows t = 0 everywhere.
    __int128 det = __int128(A) * D - __int128(B) * C;
    // 128 bits hold the products before the division. As an example, A = D = 100, B = C = 0 and X
    // = 10 give det = 10,000, du_dx = 655 and u = -6,553: column 10 is where u reaches about 0.
    if (det != 0) {
        const __int128 unit = kQVGGradientUnit;
        r_context.du_dx = Wrap(int64_t(unit * D / det));
        r_context.du_dy = Wrap(int64_t(-unit * C / det));
        r_context.u = Wrap(int64_t(unit * (__int128(C) * Y - __int128(D) * X) / det));
        r_context.dv_dx = Wrap(int64_t(-unit * B / det));
        r_context.dv_dy = Wrap(int64_t(unit * A / det));
        r_context.v = Wrap(int64_t(unit * (__int128(B) * X - __int128(A) * Y) / det));
    }

    // 5. The first sample: the pixel's centre, or a quarter pixel in.
    int shift = gradient.supersample ? 2 : 1;
    r_context.u
        = Wrap(int64_t(r_context.u) + ((int64_t(r_context.du_dx) + r_context.du_dy) >> shift));
    r_context.v
        = Wrap(int64_t(r_context.v) + ((int64_t(r_context.dv_dx) + r_context.dv_dy) >> shift));
    return true;
}

// Clearing the pointers and the capacity lets it be called twice, and a span asked for afterwards
// comes out transparent.
void QVGGeneralizedGradientShaderContextFinalize(QVGGeneralizedGradientShaderContext& x_context)
{
    std::free(x_context.ramp);
    std::free(x_context.samples);
    x_context.ramp = nullptr;
    x_context.samples = nullptr;
    x_context.sample_capacity = 0;
}

void QVGGeneralizedGradientShadeSpan(QVGGeneralizedGradientShaderContext& x_context, int32_t x,
    int32_t y, uint32_t* destination, int32_t count)
{
    if (count <= 0) return;
    // Cleared first so that each early return below leaves transparent pixels rather than old
    // memory.
    ClearSpan(destination, count);
    if (x_context.ramp == nullptr) return;

    // 1. Move the row's coordinates to y; the update is exact in any order.
    int64_t rows = int64_t(y) - x_context.last_y;
    x_context.u = Wrap(int64_t(x_context.u) + int64_t(x_context.du_dy) * rows);
    x_context.v = Wrap(int64_t(x_context.v) + int64_t(x_context.dv_dy) * rows);
    x_context.last_y = y;

    // Starts over with each span and is carried through its pixels, where neighbouring values of t
    // tend to share an interval.
    uint32_t interval = 0;
    if ((x_context.flags & kQVGGradientShadeSupersample) == 0) {
        int32_t u = Wrap(int64_t(x_context.u) + int64_t(x) * x_context.du_dx);
        int32_t v = Wrap(int64_t(x_context.v) + int64_t(x) * x_context.dv_dx);
        for (int32_t i = 0; i < count; ++i) {
            int64_t t = QVGGeneralizedGradientParameter(x_context, u, v);
            destination[i] = Premultiply(RampColour(x_context, t, interval));
            u = Wrap(int64_t(u) + x_context.du_dx);
            v = Wrap(int64_t(v) + x_context.dv_dx);
        }
        return;
    }

    // 2. Supersampling: two rows of two samples a pixel at half steps.
    int64_t needed = 2 * int64_t(count);
    // The capacity counts one row and the buffer holds two, hence the further factor of 2 in the
    // allocation. Pointer and capacity change only after realloc succeeds; on failure the old
    // buffer still belongs to the context.
    if (needed > x_context.sample_capacity) {
        if (needed > std::numeric_limits<int32_t>::max() / 2) return;
        void* grown = std::realloc(x_context.samples, size_t(needed) * 2 * sizeof(uint32_t));
        if (grown == nullptr) return;
        x_context.samples = static_cast<uint32_t*>(grown);
        x_context.sample_capacity = int32_t(needed);
    }
    int32_t half_du_dx = x_context.du_dx / 2, half_dv_dx = x_context.dv_dx / 2;
    int32_t half_du_dy = x_context.du_dy / 2, half_dv_dy = x_context.dv_dy / 2;
    for (int row = 0; row < 2; ++row) {
        uint32_t* samples = x_context.samples + row * needed;
        // Columns are counted in half steps from x = 0, not from the span's start, so a row split
        // into several spans takes the same samples as one drawn whole.
        int64_t first = 2 * int64_t(x);
        int32_t u = Wrap(int64_t(x_context.u) + row * half_du_dy + first * half_du_dx);
        int32_t v = Wrap(int64_t(x_context.v) + row * half_dv_dy + first * half_dv_dx);
        for (int64_t i = 0; i < needed; ++i) {
            samples[i]
                = RampColour(x_context, QVGGeneralizedGradientParameter(x_context, u, v), interval);
            u = Wrap(int64_t(u) + half_du_dx);
            v = Wrap(int64_t(v) + half_dv_dx);
        }
    }
    const uint32_t* top = x_context.samples;
    // The second row begins at this span's own length, not at the capacity, matching where the
    // loop above wrote it.
    const uint32_t* bottom = x_context.samples + needed;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t average = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Each byte is averaged before premultiplying and rounded down: 255, 255, 0 and 0 give
            // 127.
            uint32_t sum = ((top[2 * i] >> shift) & 0xFF) + ((top[2 * i + 1] >> shift) & 0xFF)
                + ((bottom[2 * i] >> shift) & 0xFF) + ((bottom[2 * i + 1] >> shift) & 0xFF);
            average |= (sum / 4) << shift;
        }
        destination[i] = Premultiply(average);
    }
}
