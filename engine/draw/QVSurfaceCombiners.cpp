// The ink combiners. Every ink is a per-pixel function of the source and
// destination words inlined into one frame loop, which applies the opacity by
// mixing the result with the destination; source-over has a loop of its own
// that works on two 16-bit lanes at a time (and on SSE2 registers where the
// processor has them), because the compositor runs it over whole frames.
#include "QVSurfaceCombiners.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Combines rows of premultiplied 32-bit pixels, with one function per ink chosen through a table.
// A pixel function turns a source and a destination word into a result; CombineFrame is
// instantiated with it, walks the rows and mixes the result back by the opacity. Raster inks work
// on straight colours, Porter-Duff inks on all four premultiplied channels and separable modes on
// a blend term at the 255 x 255 scale, so each family has its own wrapper template. The arithmetic
// expects colour channels no larger than their alpha. Source-over and the straight-alpha loop walk
// the rows themselves.
constexpr uint32_t kLaneMask = 0x00FF00FF;
constexpr uint32_t kLaneHalf = 0x00800080;

// x / 255 to the nearest integer, exact for 0 <= x <= 65535.
inline uint32_t Div255(uint32_t x)
{
    // Adding the number's own 256th before the shift stands in for a division by 255: x = 16384
    // becomes 16512, plus 64 is 16576, and shifted down by 8 gives 64, where 16384 / 255 is 64.25.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// t is y's weight out of 255: 0 gives back x and 255 gives y exactly. The weights add up to 255,
// so byte inputs keep the sum within 65025, inside Div255's range.
inline uint32_t Mix(uint32_t x, uint32_t y, uint32_t t)
{
    return Div255(y * t + x * (255 - t));
}

inline uint32_t Channel(uint32_t pixel, int index)
{
    return (pixel >> (8 * index)) & 0xFF;
}

inline uint32_t Alpha(uint32_t pixel)
{
    return pixel >> 24;
}

// The colour without its alpha: the caller has excluded alpha 0.
inline uint32_t Straighten(uint32_t channel, uint32_t alpha)
{
    // The division truncates: channel 64 at alpha 128 gives 16320 / 128 = 127. A channel no larger
    // than its alpha gives at most 255.
    return alpha == 255 ? channel : channel * 255 / alpha;
}

// Each channel of the pixel scaled by t / 255, both lanes at once.
inline uint32_t ScaleLanes(uint32_t pixel, uint32_t t)
{
    // This is Div255 done on bytes 0 and 2 at once. Each lane has 16 bits, and 255 * 255 + 128 =
    // 65153 still fits, so no carry reaches the neighbouring lane.
    uint32_t rb = (pixel & kLaneMask) * t + kLaneHalf;
    rb = ((rb + ((rb >> 8) & kLaneMask)) >> 8) & kLaneMask;
    uint32_t ag = ((pixel >> 8) & kLaneMask) * t + kLaneHalf;
    // Bytes 1 and 3 were shifted down for the multiplication. Their results already sit in the
    // high byte of each lane, which is their place in the pixel, so a mask replaces the shift
    // back.
    ag = (ag + ((ag >> 8) & kLaneMask)) & ~kLaneMask;
    return rb | ag;
}

// mix(d, r, t) in all four channels.
inline uint32_t MixLanes(uint32_t d, uint32_t r, uint32_t t)
{
    // t must not pass 255, or 255 - t wraps. The weights sum to 255, so a lane stays within 65025
    // + 128 and cannot overflow into the next.
    uint32_t rb = (r & kLaneMask) * t + (d & kLaneMask) * (255 - t) + kLaneHalf;
    rb = ((rb + ((rb >> 8) & kLaneMask)) >> 8) & kLaneMask;
    uint32_t ag = ((r >> 8) & kLaneMask) * t + ((d >> 8) & kLaneMask) * (255 - t) + kLaneHalf;
    ag = (ag + ((ag >> 8) & kLaneMask)) & ~kLaneMask;
    return rb | ag;
}

inline const uint32_t* AdvanceSource(const uint32_t* row, uint32_t stride)
{
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(row) + stride);
}

inline uint32_t* AdvanceDestination(uint32_t* row, int32_t stride)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(row) + stride);
}

typedef uint32_t (*PixelFunction)(uint32_t source, uint32_t destination);

// The frame shared by every ink but source-over: opacity 255 stores the ink's
// result, a lower opacity mixes it with the destination.
template<PixelFunction kPixel>
void CombineFrame(uint32_t* destination, int32_t destination_stride, const uint32_t* source,
    uint32_t source_stride, uint32_t width, uint32_t height, uint8_t opacity)
{
    if (opacity == 0) return;
    for (uint32_t y = 0; y < height; ++y) {
        if (opacity == 255) {
            for (uint32_t x = 0; x < width; ++x)
                destination[x] = kPixel(source[x], destination[x]);
        } else {
            for (uint32_t x = 0; x < width; ++x)
                destination[x]
                    = MixLanes(destination[x], kPixel(source[x], destination[x]), opacity);
        }
        destination = AdvanceDestination(destination, destination_stride);
        source = AdvanceSource(source, source_stride);
    }
}

// --- raster inks -------------------------------------------------------------

// Each operation gives one colour channel from the straight source S and the
// destination colour X.
inline uint32_t OpClear(uint32_t, uint32_t)
{
    return 0;
}
inline uint32_t OpSrcAnd(uint32_t s, uint32_t x)
{
    return s & x;
}
inline uint32_t OpSrcAndReverse(uint32_t s, uint32_t x)
{
    return s & (255 - x);
}
inline uint32_t OpNotSrcAnd(uint32_t s, uint32_t x)
{
    return (255 - s) & x;
}
inline uint32_t OpNoop(uint32_t, uint32_t x)
{
    return x;
}
inline uint32_t OpSrcXor(uint32_t s, uint32_t x)
{
    return s ^ x;
}
inline uint32_t OpSrcOr(uint32_t s, uint32_t x)
{
    return s | x;
}
inline uint32_t OpNotSrcAndReverse(uint32_t s, uint32_t x)
{
    return 255 - (s | x);
}
inline uint32_t OpNotSrcXor(uint32_t s, uint32_t x)
{
    return 255 - (s ^ x);
}
inline uint32_t OpReverse(uint32_t, uint32_t x)
{
    return 255 - x;
}
inline uint32_t OpSrcOrReverse(uint32_t s, uint32_t x)
{
    return s | (255 - x);
}
inline uint32_t OpNotSrcCopy(uint32_t s, uint32_t)
{
    return 255 - s;
}
inline uint32_t OpNotSrcOr(uint32_t s, uint32_t x)
{
    return (255 - s) | x;
}
inline uint32_t OpNotSrcOrReverse(uint32_t s, uint32_t x)
{
    return 255 - (s & x);
}
inline uint32_t OpSet(uint32_t, uint32_t)
{
    return 255;
}
inline uint32_t OpBlend(uint32_t s, uint32_t x)
{
    return (s + x) >> 1;
}
inline uint32_t OpAddPin(uint32_t s, uint32_t x)
{
    return std::min<uint32_t>(s + x, 255);
}
// Wraps modulo 256 instead of pinning: 200 + 100 = 300 gives 44. The mask also keeps the carry out
// of the next channel.
inline uint32_t OpAddOver(uint32_t s, uint32_t x)
{
    return (s + x) & 0xFF;
}
inline uint32_t OpSubPin(uint32_t s, uint32_t x)
{
    return s > x ? s - x : 0;
}
inline uint32_t OpAddMax(uint32_t s, uint32_t x)
{
    return std::max(s, x);
}
// The unsigned difference wraps and the mask takes it modulo 256: 10 - 20 gives 246.
inline uint32_t OpSubOver(uint32_t s, uint32_t x)
{
    return (s - x) & 0xFF;
}
inline uint32_t OpAdMin(uint32_t s, uint32_t x)
{
    return std::min(s, x);
}

typedef uint32_t (*ChannelOperation)(uint32_t s, uint32_t x);

// Opaque destination: the operation's colour, at alpha 255, is mixed over the
// destination by the source's alpha.
template<ChannelOperation kOp> uint32_t RasterOpaque(uint32_t s, uint32_t d)
{
    uint32_t sa = Alpha(s);
    // Alpha 0 adds nothing, and going on would divide by zero in Straighten.
    if (sa == 0) return d;
    uint32_t r = Mix(Alpha(d), 255, sa) << 24;
    for (int i = 0; i < 3; ++i) {
        // The source is straightened but the destination channel goes in as it stands, which fits
        // only a destination of alpha 255.
        uint32_t o = kOp(Straighten(Channel(s, i), sa), Channel(d, i));
        r |= Mix(Channel(d, i), o, sa) << (8 * i);
    }
    return r;
}

// With the destination's alpha: the parts of each pixel outside the other
// plus the operation's colour over their overlap.
template<ChannelOperation kOp> uint32_t RasterAlpha(uint32_t s, uint32_t d)
{
    uint32_t sa = Alpha(s);
    if (sa == 0) return d;
    uint32_t da = Alpha(d);
    if (da == 0) return s;
    uint32_t t = Div255(sa * da);
    // The first part is what only one of the pixels covers, t the overlap. With both alphas 128, t
    // = 64, the rest is Div255(32512) = 127, and the alpha comes to 191.
    uint32_t r = (Div255(sa * (255 - da) + da * (255 - sa)) + t) << 24;
    for (int i = 0; i < 3; ++i) {
        uint32_t sc = Channel(s, i);
        uint32_t dc = Channel(d, i);
        uint32_t o = kOp(Straighten(sc, sa), Straighten(dc, da));
        // o is a straight colour, so it is weighted by the overlap t, while sc and dc are already
        // premultiplied and need only the share the other pixel leaves uncovered.
        r |= (Div255(sc * (255 - da) + dc * (255 - sa)) + Div255(o * t)) << (8 * i);
    }
    return r;
}

// "transparent": a translucent source whose straight colour is black shows the
// destination; an opaque source never matches (its alpha byte is in the word).
template<bool kAlphaAware> uint32_t Transparent(uint32_t s, uint32_t d)
{
    uint32_t sa = Alpha(s);
    if (sa == 0) return d;
    uint32_t da = Alpha(d);
    if (kAlphaAware && da == 0) return s;
    uint32_t straight[3];
    for (int i = 0; i < 3; ++i)
        straight[i] = Straighten(Channel(s, i), sa);
    // A straight channel is 0 only where the premultiplied one is: 255 / alpha is at least 1, so
    // truncation cannot lose a nonzero channel.
    bool shows_destination = sa != 255 && straight[0] == 0 && straight[1] == 0 && straight[2] == 0;
    if (!kAlphaAware) {
        uint32_t r = Mix(da, 255, sa) << 24;
        for (int i = 0; i < 3; ++i) {
            uint32_t o = shows_destination ? Channel(d, i) : straight[i];
            r |= Mix(Channel(d, i), o, sa) << (8 * i);
        }
        return r;
    }
    uint32_t t = Div255(sa * da);
    uint32_t r = (Div255(sa * (255 - da) + da * (255 - sa)) + t) << 24;
    for (int i = 0; i < 3; ++i) {
        uint32_t sc = Channel(s, i);
        uint32_t dc = Channel(d, i);
        uint32_t o = shows_destination ? Straighten(dc, da) : straight[i];
        r |= (Div255(sc * (255 - da) + dc * (255 - sa)) + Div255(o * t)) << (8 * i);
    }
    return r;
}

// --- Porter-Duff and arithmetic inks, on all four channels --------------------

typedef uint32_t (*FourChannelOperation)(uint32_t s, uint32_t d, uint32_t sa, uint32_t da);

// Alpha goes through the operation as the fourth channel, with s = sa and d = da, so a formula has
// to give the right coverage as well as the right colour. The results are joined unmasked, so each
// must fit in a byte.
template<FourChannelOperation kOp> uint32_t FourChannels(uint32_t s, uint32_t d)
{
    uint32_t sa = Alpha(s);
    uint32_t da = Alpha(d);
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
        r |= kOp(Channel(s, i), Channel(d, i), sa, da) << (8 * i);
    return r;
}

inline uint32_t PdClear(uint32_t, uint32_t, uint32_t, uint32_t)
{
    return 0;
}
inline uint32_t PdSrc(uint32_t s, uint32_t, uint32_t, uint32_t)
{
    return s;
}
inline uint32_t PdDst(uint32_t, uint32_t d, uint32_t, uint32_t)
{
    return d;
}
// The source shows just through what the destination leaves uncovered. At da = 255 nothing is
// added, which is why the opaque half of the table uses PdDst.
inline uint32_t PdDstOver(uint32_t s, uint32_t d, uint32_t, uint32_t da)
{
    return d + Div255(s * (255 - da));
}
inline uint32_t PdSrcIn(uint32_t s, uint32_t, uint32_t, uint32_t da)
{
    return Div255(s * da);
}
inline uint32_t PdDstIn(uint32_t, uint32_t d, uint32_t sa, uint32_t)
{
    return Div255(d * sa);
}
inline uint32_t PdSrcOut(uint32_t s, uint32_t, uint32_t, uint32_t da)
{
    return Div255(s * (255 - da));
}
inline uint32_t PdDstOut(uint32_t, uint32_t d, uint32_t sa, uint32_t)
{
    return Div255(d * (255 - sa));
}
inline uint32_t PdSrcAtopOpaque(uint32_t s, uint32_t d, uint32_t sa, uint32_t)
{
    return s + Div255(d * (255 - sa));
}
// For the alpha channel this is sa * da + da * (255 - sa) = 255 * da, so the destination's alpha
// comes out unchanged.
inline uint32_t PdSrcAtop(uint32_t s, uint32_t d, uint32_t sa, uint32_t da)
{
    return Div255(s * da + d * (255 - sa));
}
inline uint32_t PdDstAtop(uint32_t s, uint32_t d, uint32_t sa, uint32_t da)
{
    return Div255(s * (255 - da) + d * sa);
}
inline uint32_t PdXor(uint32_t s, uint32_t d, uint32_t sa, uint32_t da)
{
    return Div255(s * (255 - da) + d * (255 - sa));
}
inline uint32_t PdPlus(uint32_t s, uint32_t d, uint32_t, uint32_t)
{
    return std::min<uint32_t>(s + d, 255);
}
inline uint32_t MultiplyOpaque(uint32_t s, uint32_t d, uint32_t sa, uint32_t)
{
    return Div255(s * d) + Div255(d * (255 - sa));
}
inline uint32_t MultiplyAlpha(uint32_t s, uint32_t d, uint32_t sa, uint32_t da)
{
    return Div255(s * (255 - da) + d * (255 - sa)) + Div255(s * d);
}
// This is s + d - s * d / 255, written so that it cannot pass 255: the added part is at most 255 -
// d.
inline uint32_t Screen(uint32_t s, uint32_t d, uint32_t, uint32_t)
{
    return Div255(s * (255 - d)) + d;
}

// --- separable modes ------------------------------------------------------------

// Each gives the blend term B at the 255 x 255 scale from premultiplied
// channels and alphas.
typedef int64_t (*BlendTerm)(int64_t s, int64_t d, int64_t sa, int64_t da);

// Below half the source's alpha the term multiplies, from there on it screens. Both sides are
// scaled by the alphas, so no division is needed: s = 64, d = 100 at full alphas gives 12800, or
// 50 after Div255.
inline int64_t HardLightTerm(int64_t s, int64_t d, int64_t sa, int64_t da)
{
    if (2 * s < sa) return 2 * s * d;
    return sa * da - 2 * (da - d) * (sa - s);
}
// Hard light with the roles swapped: the destination decides between multiplying and screening.
inline int64_t OverlayTerm(int64_t s, int64_t d, int64_t sa, int64_t da)
{
    if (2 * d < da) return 2 * s * d;
    return sa * da - 2 * (da - d) * (sa - s);
}
// Compares the straight colours s / sa and d / da by cross-multiplying with the alphas, so zero
// alphas need no special case.
inline int64_t DarkenTerm(int64_t s, int64_t d, int64_t sa, int64_t da)
{
    return std::min(s * da, d * sa);
}
inline int64_t LightenTerm(int64_t s, int64_t d, int64_t sa, int64_t da)
{
    return std::max(s * da, d * sa);
}
inline int64_t DodgeTerm(int64_t s, int64_t d, int64_t sa, int64_t da)
{
    if (s * da + d * sa >= sa * da) return sa * da;
    // Here s < sa, since s = sa would have passed the test above, so the divisor is positive. s =
    // 128, d = 64 at full alphas gives 32768, or 129 after Div255.
    return d * sa * sa / (sa - s);
}
inline int64_t BurnTerm(int64_t s, int64_t d, int64_t sa, int64_t da)
{
    if (s * da + d * sa <= sa * da || s == 0) // s = 0 only outside premultiplied pixels
        return 0;
    // At full alphas s = 128 and d = 200 give 255 * 18615 / 128 = 37084, or 145 after Div255.
    return sa * (s * da + d * sa - sa * da) / s;
}
inline int64_t SoftLightTerm(int64_t s, int64_t d, int64_t sa, int64_t da)
{
    // The branches below divide by da, so an empty destination leaves first.
    if (da == 0) return 0;
    if (2 * s < sa) return d * (sa * da + (da - d) * (2 * s - sa)) / da;
    if (8 * d < da)
        return d * (sa * da * da + (da - d) * (3 * da - 8 * d) * (2 * s - sa)) / (da * da);
    // The square root in 8.8 fixed point, so that the term stays an integer.
    int64_t root = static_cast<int64_t>(std::sqrt(static_cast<double>(d * da * 65536)));
    // root is 256 times the square root of d * da. The shift takes the 256 out again only after
    // the multiplication, so the fraction bits still count.
    return d * sa + (((root - 256 * d) * (2 * s - sa)) >> 8);
}
inline int64_t ExclusionTerm(int64_t s, int64_t d, int64_t sa, int64_t da)
{
    return s * da + d * sa - 2 * s * d;
}

inline uint32_t ClampChannel(int64_t value)
{
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 255));
}

// The opaque-destination form puts 255 for the destination's alpha in the
// colour terms; its alpha is written as source-over writes it, so that the
// pixel stays validly premultiplied.
template<BlendTerm kTerm, bool kAlphaAware> uint32_t Separable(uint32_t s, uint32_t d)
{
    int64_t sa = Alpha(s);
    int64_t real_da = Alpha(d);
    int64_t da = kAlphaAware ? real_da : 255;
    uint32_t a = kAlphaAware ? static_cast<uint32_t>(sa + da - Div255(sa * da))
                             : static_cast<uint32_t>(sa + Div255(real_da * (255 - sa)));
    uint32_t r = a << 24;
    for (int i = 0; i < 3; ++i) {
        int64_t sc = Channel(s, i);
        int64_t dc = Channel(d, i);
        // With da = 255 the first product vanishes. The sum is clamped to Div255's exact range
        // before the cast, as a negative value would turn into a huge unsigned one.
        int64_t sum = sc * (255 - da) + dc * (255 - sa) + kTerm(sc, dc, sa, da);
        // 65535 divides to 257, so the channel is clamped once more to fit its byte.
        r |= ClampChannel(Div255(static_cast<uint32_t>(std::clamp<int64_t>(sum, 0, 65535))))
            << (8 * i);
    }
    return r;
}

template<bool kAlphaAware> uint32_t Difference(uint32_t s, uint32_t d)
{
    uint32_t sa = Alpha(s);
    uint32_t real_da = Alpha(d);
    uint32_t da = kAlphaAware ? real_da : 255;
    uint32_t a = kAlphaAware ? sa + da - Div255(sa * da) : sa + Div255(real_da * (255 - sa));
    uint32_t r = a << 24;
    for (int i = 0; i < 3; ++i) {
        uint32_t sc = Channel(s, i);
        uint32_t dc = Channel(d, i);
        // Twice the smaller weighted colour is taken from the sum: at full alphas 200 and 50 give
        // 250 - 100 = 150. The mask keeps a wrapped value out of the neighbouring channels.
        r |= ((sc + dc - 2 * Div255(std::min(sc * da, dc * sa))) & 0xFF) << (8 * i);
    }
    return r;
}

// --- the table ------------------------------------------------------------------

#define QV_RASTER_OPAQUE(op) &CombineFrame<&RasterOpaque<&op>>
#define QV_RASTER_ALPHA(op) &CombineFrame<&RasterAlpha<&op>>
#define QV_FOUR(op) &CombineFrame<&FourChannels<&op>>

} // namespace

void QVSurfaceCombineSrcOver(uint32_t* destination, int32_t destination_stride,
    const uint32_t* source, uint32_t source_stride, uint32_t width, uint32_t height,
    uint8_t opacity)
{
    if (opacity == 0) return;
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t x = 0;
#if defined(__SSE2__)
        // Four pixels at a time as 16-bit channels; a zero source word gives
        // back the destination exactly ([d x 255] = d), so no test is needed.
        const __m128i zero = _mm_setzero_si128();
        const __m128i half = _mm_set1_epi16(128);
        // The upper half of a product with 257 equals (x + (x >> 8)) >> 8, so with the added 128
        // this is Div255 exactly, and the vector loop agrees with the scalar one below.
        const __m128i mul257 = _mm_set1_epi16(257);
        const __m128i scale = _mm_set1_epi16(opacity);
        // Source bytes equal to 255 become set mask bits in the comparison. 0x8888 picks bits 3,
        // 7, 11 and 15, the alpha bytes of the four pixels.
        const __m128i ones = _mm_set1_epi8(char(0xFF));
        for (; x + 4 <= width; x += 4) {
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
            // Four opaque source pixels at full opacity replace the
            // destination: the sum below would give them back exactly.
            if (opacity == 255 && (_mm_movemask_epi8(_mm_cmpeq_epi8(s, ones)) & 0x8888) == 0x8888) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x), s);
                continue;
            }
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + x));
            if (opacity != 255) {
                __m128i lo = _mm_unpacklo_epi8(s, zero);
                __m128i hi = _mm_unpackhi_epi8(s, zero);
                lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(lo, scale), half), mul257);
                hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(hi, scale), half), mul257);
                s = _mm_packus_epi16(lo, hi);
            }
            __m128i inverse = _mm_xor_si128(_mm_srli_epi32(s, 24), _mm_set1_epi32(255));
            inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16)); // 255 - sa in both halves
            // Each pixel's factor is spread over four 16-bit lanes, two pixels to a register, to
            // line up with the unpacked channels of d.
            __m128i inverse_lo = _mm_unpacklo_epi32(inverse, inverse);
            __m128i inverse_hi = _mm_unpackhi_epi32(inverse, inverse);
            __m128i dlo = _mm_unpacklo_epi8(d, zero);
            __m128i dhi = _mm_unpackhi_epi8(d, zero);
            dlo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(dlo, inverse_lo), half), mul257);
            dhi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(dhi, inverse_hi), half), mul257);
            __m128i scaled = _mm_packus_epi16(dlo, dhi);
            // The bytes cannot overflow while the source is premultiplied: s is at most sa and the
            // scaled part at most 255 - sa.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + x), _mm_add_epi8(s, scaled));
        }
#endif
        for (; x < width; ++x) {
            uint32_t s = source[x];
            if (s == 0) continue;
            if (opacity != 255) s = ScaleLanes(s, opacity);
            destination[x] = s + ScaleLanes(destination[x], 255 - Alpha(s));
        }
        destination = AdvanceDestination(destination, destination_stride);
        source = AdvanceSource(source, source_stride);
    }
}

void QVSurfaceCombineStraightOver(uint32_t* destination, int32_t destination_stride,
    const uint32_t* source, uint32_t source_stride, uint32_t width, uint32_t height,
    uint8_t opacity)
{
    if (opacity == 0) return;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t s = source[x];
            uint32_t sa = Alpha(s);
            if (sa == 0) continue;
            uint32_t h = opacity == 255 ? sa : Div255(sa * opacity);
            uint32_t d = destination[x];
            // Setting the alpha byte to 255 makes alpha mix like a colour, to h + da * (255 - h) /
            // 255, while the straight colours are weighted by their alpha here for the first time.
            destination[x] = MixLanes(d, s | 0xFF000000, h);
        }
        destination = AdvanceDestination(destination, destination_stride);
        source = AdvanceSource(source, source_stride);
    }
}

// The order must follow the ink numbers, as the software compositor's BeginLayer indexes with the
// ink directly and the second half starts kQVInkCount later. The first half drops terms that
// vanish at destination alpha 255: src-in becomes the source, src-out clears, dst-atop becomes
// dst-in and xor becomes dst-out.
const QVSurfaceCombiner kQVSurfaceCombiners[kQVSurfaceCombinerCount] = {
    // Opaque-destination forms.
    QV_RASTER_OPAQUE(OpClear),
    QV_RASTER_OPAQUE(OpSrcAnd),
    QV_RASTER_OPAQUE(OpSrcAndReverse),
    &QVSurfaceCombineSrcOver,
    QV_RASTER_OPAQUE(OpNotSrcAnd),
    QV_RASTER_OPAQUE(OpNoop),
    QV_RASTER_OPAQUE(OpSrcXor),
    QV_RASTER_OPAQUE(OpSrcOr),
    QV_RASTER_OPAQUE(OpNotSrcAndReverse),
    QV_RASTER_OPAQUE(OpNotSrcXor),
    QV_RASTER_OPAQUE(OpReverse),
    QV_RASTER_OPAQUE(OpSrcOrReverse),
    QV_RASTER_OPAQUE(OpNotSrcCopy),
    QV_RASTER_OPAQUE(OpNotSrcOr),
    QV_RASTER_OPAQUE(OpNotSrcOrReverse),
    QV_RASTER_OPAQUE(OpSet),
    QV_RASTER_OPAQUE(OpSrcAndReverse), // srcBic
    QV_RASTER_OPAQUE(OpSrcAnd), // notSrcBic
    QV_RASTER_OPAQUE(OpBlend),
    QV_RASTER_OPAQUE(OpAddPin),
    QV_RASTER_OPAQUE(OpAddOver),
    QV_RASTER_OPAQUE(OpSubPin),
    &CombineFrame<&Transparent<false>>,
    QV_RASTER_OPAQUE(OpAddMax),
    QV_RASTER_OPAQUE(OpSubOver),
    QV_RASTER_OPAQUE(OpAdMin),
    QV_FOUR(PdClear),
    QV_FOUR(PdSrc),
    QV_FOUR(PdDst),
    &QVSurfaceCombineSrcOver,
    QV_FOUR(PdDst), // dst-over onto an opaque destination
    QV_FOUR(PdSrc), // src-in
    QV_FOUR(PdDstIn),
    QV_FOUR(PdClear), // src-out
    QV_FOUR(PdDstOut),
    QV_FOUR(PdSrcAtopOpaque),
    QV_FOUR(PdDstIn), // dst-atop
    QV_FOUR(PdDstOut), // xor
    QV_FOUR(PdPlus),
    QV_FOUR(MultiplyOpaque),
    QV_FOUR(Screen),
    &CombineFrame<&Separable<&OverlayTerm, false>>,
    &CombineFrame<&Separable<&DarkenTerm, false>>,
    &CombineFrame<&Separable<&LightenTerm, false>>,
    &CombineFrame<&Separable<&DodgeTerm, false>>,
    &CombineFrame<&Separable<&BurnTerm, false>>,
    &CombineFrame<&Separable<&HardLightTerm, false>>,
    &CombineFrame<&Separable<&SoftLightTerm, false>>,
    &CombineFrame<&Difference<false>>,
    &CombineFrame<&Separable<&ExclusionTerm, false>>,
    // Alpha-aware forms.
    QV_RASTER_ALPHA(OpClear),
    QV_RASTER_ALPHA(OpSrcAnd),
    QV_RASTER_ALPHA(OpSrcAndReverse),
    &QVSurfaceCombineSrcOver,
    QV_RASTER_ALPHA(OpNotSrcAnd),
    QV_RASTER_ALPHA(OpNoop),
    QV_RASTER_ALPHA(OpSrcXor),
    QV_RASTER_ALPHA(OpSrcOr),
    QV_RASTER_ALPHA(OpNotSrcAndReverse),
    QV_RASTER_ALPHA(OpNotSrcXor),
    QV_RASTER_ALPHA(OpReverse),
    QV_RASTER_ALPHA(OpSrcOrReverse),
    QV_RASTER_ALPHA(OpNotSrcCopy),
    QV_RASTER_ALPHA(OpNotSrcOr),
    QV_RASTER_ALPHA(OpNotSrcOrReverse),
    QV_RASTER_ALPHA(OpSet),
    QV_RASTER_ALPHA(OpSrcAndReverse), // srcBic
    QV_RASTER_ALPHA(OpSrcAnd), // notSrcBic
    QV_RASTER_ALPHA(OpBlend),
    QV_RASTER_ALPHA(OpAddPin),
    QV_RASTER_ALPHA(OpAddOver),
    QV_RASTER_ALPHA(OpSubPin),
    &CombineFrame<&Transparent<true>>,
    QV_RASTER_ALPHA(OpAddMax),
    QV_RASTER_ALPHA(OpSubOver),
    QV_RASTER_ALPHA(OpAdMin),
    QV_FOUR(PdClear),
    QV_FOUR(PdSrc),
    QV_FOUR(PdDst),
    &QVSurfaceCombineSrcOver,
    QV_FOUR(PdDstOver),
    QV_FOUR(PdSrcIn),
    QV_FOUR(PdDstIn),
    QV_FOUR(PdSrcOut),
    QV_FOUR(PdDstOut),
    QV_FOUR(PdSrcAtop),
    QV_FOUR(PdDstAtop),
    QV_FOUR(PdXor),
    QV_FOUR(PdPlus),
    QV_FOUR(MultiplyAlpha),
    QV_FOUR(Screen),
    &CombineFrame<&Separable<&OverlayTerm, true>>,
    &CombineFrame<&Separable<&DarkenTerm, true>>,
    &CombineFrame<&Separable<&LightenTerm, true>>,
    &CombineFrame<&Separable<&DodgeTerm, true>>,
    &CombineFrame<&Separable<&BurnTerm, true>>,
    &CombineFrame<&Separable<&HardLightTerm, true>>,
    &CombineFrame<&Separable<&SoftLightTerm, true>>,
    &CombineFrame<&Difference<true>>,
    &CombineFrame<&Separable<&ExclusionTerm, true>>,
};
