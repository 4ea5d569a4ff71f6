// The three resampling filters. Nearest and bilinear are integer-only (16.16
// and 8.8 fixed point); the spline works in doubles a channel, a row and a
// column at a time.

#include "QVImageResample.h"

#include "QVMemory.h"

#include <algorithm>
#include <string.h>

namespace {

const uint32_t* SourceRow(const uint32_t* pixels, uint32_t stride, uint32_t y)
{
    return reinterpret_cast<const uint32_t*>(
        reinterpret_cast<const uint8_t*>(pixels) + size_t(y) * (stride & ~3u));
}

uint32_t* DestinationRow(uint32_t* pixels, uint32_t stride, uint32_t y)
{
    return reinterpret_cast<uint32_t*>(
        reinterpret_cast<uint8_t*>(pixels) + size_t(y) * (stride & ~3u));
}

// v / 255 rounded, for v up to 255 x 255 x 4.
uint32_t DivideBy255(uint32_t v)
{
    uint32_t t = v + 128;
    return (t + (t >> 8)) >> 8;
}

constexpr uint32_t kLanes = 0x00FF00FFu;

// DivideBy255 in each of the two 16-bit lanes.
uint32_t DivideLanesBy255(uint32_t lanes)
{
    uint32_t t = lanes + 0x00800080u;
    return (t + ((t >> 8) & kLanes)) >> 8;
}

uint8_t Store(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    return uint8_t(int(value * 255 + 0.5));
}

} // namespace

void QVImageScaleNearest(const uint32_t* source, uint32_t source_stride, uint32_t* destination,
    uint32_t destination_stride, uint32_t source_width, uint32_t source_height,
    uint32_t destination_width, uint32_t destination_height)
{
    uint64_t xs = (uint64_t(source_width) << 16) / destination_width;
    uint64_t ys = (uint64_t(source_height) << 16) / destination_height;
    uint64_t y = 0;
    for (uint32_t j = 0; j < destination_height; j++, y += ys) {
        const uint32_t* in = SourceRow(source, source_stride, uint32_t(y >> 16));
        uint32_t* out = DestinationRow(destination, destination_stride, j);
        uint64_t x = 0;
        for (uint32_t i = 0; i < destination_width; i++, x += xs)
            out[i] = in[x >> 16];
    }
}

void QVImageScaleBilinear(const uint32_t* source, uint32_t source_stride, uint32_t* destination,
    uint32_t destination_stride, uint32_t source_width, uint32_t source_height,
    uint32_t destination_width, uint32_t destination_height)
{
    // X(i) = floor(i x source width x 256 / destination width), exactly.
    uint64_t x_step = uint64_t(source_width) * 256 / destination_width;
    uint64_t x_rest = uint64_t(source_width) * 256 % destination_width;
    uint64_t y_step = uint64_t(source_height) * 256 / destination_height;
    uint64_t y_rest = uint64_t(source_height) * 256 % destination_height;
    uint64_t Y = 0;
    int64_t y_error = -int64_t(destination_height);
    for (uint32_t j = 0; j < destination_height; j++) {
        uint32_t y = uint32_t(Y >> 8), fy = uint32_t(Y & 255);
        uint32_t y1 = y + 1 < source_height ? y + 1 : y;
        const uint32_t* row0 = SourceRow(source, source_stride, y);
        const uint32_t* row1 = SourceRow(source, source_stride, y1);
        uint32_t* out = DestinationRow(destination, destination_stride, j);
        uint64_t X = 0;
        int64_t x_error = -int64_t(destination_width);
        for (uint32_t i = 0; i < destination_width; i++) {
            uint32_t x = uint32_t(X >> 8), fx = uint32_t(X & 255);
            uint32_t x1 = x + 1 < source_width ? x + 1 : x;
            if ((fx | fy) == 0) {
                // All the weight on one pixel, which the rounding gives back.
                out[i] = row0[x];
            } else {
                uint32_t w11 = DivideBy255(fx * fy);
                uint32_t w10 = fx - w11, w01 = fy - w11, w00 = 255 - fx - fy + w11;
                // Two channels side by side in 16-bit lanes: a lane's sum
                // stays below 65536, so the lanes never carry into each other.
                uint32_t p00 = row0[x], p10 = row0[x1], p01 = row1[x], p11 = row1[x1];
                uint32_t red_blue = w00 * (p00 & kLanes) + w10 * (p10 & kLanes)
                    + w01 * (p01 & kLanes) + w11 * (p11 & kLanes);
                uint32_t alpha_green = w00 * (p00 >> 8 & kLanes) + w10 * (p10 >> 8 & kLanes)
                    + w01 * (p01 >> 8 & kLanes) + w11 * (p11 >> 8 & kLanes);
                out[i] = (DivideLanesBy255(alpha_green) & kLanes) << 8
                    | (DivideLanesBy255(red_blue) & kLanes);
            }
            X += x_step;
            x_error += int64_t(x_rest);
            if (x_error >= 0) {
                X++;
                x_error -= int64_t(destination_width);
            }
        }
        Y += y_step;
        y_error += int64_t(y_rest);
        if (y_error >= 0) {
            Y++;
            y_error -= int64_t(destination_height);
        }
    }
}

namespace {

// v / 255 for every byte, as the samples are read.
const double* UnitTable()
{
    static const double* table = [] {
        static double units[256];
        for (int v = 0; v < 256; v++)
            units[v] = v / 255.0;
        return units;
    }();
    return table;
}

// The diagonal of the slopes' system after elimination from the last
// equation up; it depends on the count alone. factors[k] = 1 / diagonal[k].
void EliminateDiagonal(uint32_t n, double* diagonal, double* factors)
{
    diagonal[n - 1] = 2;
    if (factors != nullptr) factors[n - 1] = 1 / diagonal[n - 1];
    for (uint32_t k = n - 1; k-- > 0;) {
        double factor = factors != nullptr ? factors[k + 1] : 1 / diagonal[k + 1];
        diagonal[k] = (k == 0 ? 2 : 4) - factor;
        if (factors != nullptr) factors[k] = 1 / diagonal[k];
    }
}

// Two doubles in one register (the compilers' vector extension): each
// operation on a pair is the lane-by-lane operation, with the same result.
typedef double LanePair __attribute__((vector_size(16)));

LanePair LoadPair(const double* values)
{
    LanePair pair;
    memcpy(&pair, values, sizeof pair);
    return pair;
}

void StorePair(double* values, LanePair pair)
{
    memcpy(values, &pair, sizeof pair);
}

// The spline through n samples of L lanes (channels) at once, to m outputs:
// sample(k, lane) reads a sample as a value of 0 to 1, store(i, values)
// writes output i of every lane. Each lane is computed exactly as alone;
// running lanes side by side lets their divisions overlap. D is room for
// L x n slopes; factors, when given, are the diagonal's reciprocals.
template<uint32_t L, typename Sample, typename Write>
void SplineLanes(uint32_t n, uint32_t m, Sample sample, Write store, const double* diagonal,
    const double* factors, double* D)
{
    for (uint32_t c = 0; c < L; c++)
        D[(n - 1) * L + c] = 3 * (sample(n - 1, c) - sample(n - 2, c));
    // The two sweeps run each lane's chain of products and divisions; two
    // lanes share a register, so that the pairs' operations (the same ones
    // a lane at a time, with the same results) overlap.
    for (uint32_t k = n - 1; k-- > 0;) {
        double factor = factors != nullptr ? factors[k + 1] : 1 / diagonal[k + 1];
        uint32_t before = k == 0 ? 0 : k - 1;
        uint32_t c = 0;
        for (; c + 1 < L; c += 2) {
            LanePair right = 3.0
                * (LanePair { sample(k + 1, c), sample(k + 1, c + 1) }
                    - LanePair { sample(before, c), sample(before, c + 1) });
            StorePair(D + k * L + c, right - factor * LoadPair(D + (k + 1) * L + c));
        }
        for (; c < L; c++) {
            double right = 3 * (sample(k + 1, c) - sample(before, c));
            D[k * L + c] = right - factor * D[(k + 1) * L + c];
        }
    }
    for (uint32_t c = 0; c < L; c++)
        D[c] /= diagonal[0];
    for (uint32_t k = 1; k < n; k++) {
        uint32_t c = 0;
        for (; c + 1 < L; c += 2)
            StorePair(D + k * L + c,
                (LoadPair(D + k * L + c) - LoadPair(D + (k - 1) * L + c)) / diagonal[k]);
        for (; c < L; c++)
            D[k * L + c] = (D[k * L + c] - D[(k - 1) * L + c]) / diagonal[k];
    }

    // Segment k of every lane: P(x) = y + D x + c x^2 + d x^3.
    struct Lanes {
        double y[L], slope[L], c[L], d[L];
    };
    auto segment = [&](uint32_t k, Lanes& r) {
        for (uint32_t c = 0; c < L; c++) {
            double y0 = sample(k, c), y1 = sample(k + 1, c);
            double d0 = D[k * L + c], d1 = D[(k + 1) * L + c];
            r.y[c] = y0;
            r.slope[c] = d0;
            r.c[c] = 3 * (y1 - y0) - 2 * d0 - d1;
            r.d[c] = 2 * (y0 - y1) + d0 + d1;
        }
    };
    auto integral = [](const Lanes& g, uint32_t c, double x) {
        return g.y[c] * x + g.slope[c] * x * x / 2 + g.c[c] / 3 * x * x * x
            + g.d[c] / 4 * x * x * x * x;
    };
    double B = double(n - 1) / m;
    Lanes f;
    double values[L];
    if (n < m) {
        for (uint32_t i = 0; i < m; i++) {
            double p = i * B;
            uint32_t k = uint32_t(p);
            double x = p - k;
            if (x >= 0.99999999) {
                k++;
                x = 0;
            }
            if (k >= n - 1) {
                for (uint32_t c = 0; c < L; c++)
                    values[c] = sample(n - 1, c);
            } else {
                segment(k, f);
                for (uint32_t c = 0; c < L; c++)
                    values[c] = f.y[c] + x * (f.slope[c] + x * (f.c[c] + x * f.d[c]));
            }
            store(i, values);
        }
        return;
    }
    uint32_t k = 0;
    double x = 0; // where the previous interval ended in segment k
    for (uint32_t i = 0; i < m; i++) {
        double sum[L] = {}, used = 0;
        if (x > 0 && k < n - 1) {
            segment(k, f);
            for (uint32_t c = 0; c < L; c++)
                sum[c] += integral(f, c, 1) - integral(f, c, x);
            used = 1 - x;
            k++;
            x = 0;
        }
        while (used + 1 <= B + 1e-8 && k < n - 1) {
            segment(k, f);
            for (uint32_t c = 0; c < L; c++)
                sum[c] += integral(f, c, 1);
            used += 1;
            k++;
        }
        double rest = B - used;
        if (rest > 1e-8 && k < n - 1) {
            segment(k, f);
            for (uint32_t c = 0; c < L; c++)
                sum[c] += integral(f, c, rest);
            x = rest;
        }
        for (uint32_t c = 0; c < L; c++)
            values[c] = sum[c] / B;
        store(i, values);
    }
}

// One channel through the spline. The diagonal (and, when given, its
// reciprocals) is the count's; slopes is work room of count_in doubles. The
// samples are read from the source as needed.
void ResampleChannel(const uint32_t* source, uint32_t count_in, uint32_t step_in,
    uint32_t* destination, uint32_t count_out, uint32_t step_out, uint32_t shift,
    const double* diagonal, const double* factors, double* slopes)
{
    uint32_t n = count_in, m = count_out;
    const double* unit = UnitTable();
    auto in = [&](uint32_t k) { return (source[size_t(k) * step_in] >> shift) & 255; };
    auto out = [&](uint32_t i, uint8_t value) {
        destination[size_t(i) * step_out] |= uint32_t(value) << shift;
    };
    if (n == m) {
        for (uint32_t i = 0; i < m; i++)
            out(i, uint8_t(in(i)));
        return;
    }
    if (n == 1) {
        for (uint32_t i = 0; i < m; i++)
            out(i, uint8_t(in(0)));
        return;
    }
    if (m == 1) {
        double sum = 0;
        for (uint32_t k = 0; k < n; k++)
            sum += unit[in(k)];
        out(0, uint8_t(int(255 * sum / n + 0.5)));
        return;
    }
    if (n == 2) {
        double y0 = unit[in(0)], y1 = unit[in(1)];
        for (uint32_t i = 0; i < m; i++)
            out(i, uint8_t(int((y0 + i * (y1 - y0) / (m - 1)) * 255 + 0.5)));
        return;
    }

    SplineLanes<1>(
        n, m, [&](uint32_t k, uint32_t) { return unit[in(k)]; },
        [&](uint32_t i, const double* values) { out(i, Store(values[0])); }, diagonal, factors,
        slopes);
}

// The four channels of R rows or columns at once (R is 1 or 2), each in
// the order red, green, blue, alpha: two runs side by side give the
// sweeps' chains of divisions twice the work to overlap. slopes and
// samples hold 4 x R x count_in doubles.
template<uint32_t R>
void ResampleRuns(const uint32_t* const* sources, uint32_t count_in, uint32_t* const* destinations,
    uint32_t count_out, const double* diagonal, const double* factors, double* slopes,
    double* samples)
{
    static const uint32_t kShifts[4] = { 16, 8, 0, 24 };
    constexpr uint32_t kLanes = 4 * R;
    uint32_t n = count_in, m = count_out;
    if (n < 3 || n == m || m == 1) {
        for (uint32_t r = 0; r < R; r++)
            for (uint32_t shift : kShifts)
                ResampleChannel(sources[r], n, 1, destinations[r], m, 1, shift, diagonal, factors,
                    slopes);
        return;
    }
    const double* unit = UnitTable();
    for (uint32_t k = 0; k < n; k++)
        for (uint32_t r = 0; r < R; r++)
            for (uint32_t c = 0; c < 4; c++)
                samples[(k * R + r) * 4 + c] = unit[(sources[r][k] >> kShifts[c]) & 255];
    SplineLanes<kLanes>(
        n, m, [&](uint32_t k, uint32_t lane) { return samples[k * kLanes + lane]; },
        [&](uint32_t i, const double* values) {
            for (uint32_t r = 0; r < R; r++) {
                uint32_t word = 0;
                for (uint32_t c = 0; c < 4; c++)
                    word |= uint32_t(Store(values[r * 4 + c])) << kShifts[c];
                destinations[r][i] |= word;
            }
        },
        diagonal, factors, slopes);
}

} // namespace

void QVImageResampleChannel(const uint32_t* source, uint32_t count_in, uint32_t step_in,
    uint32_t* destination, uint32_t count_out, uint32_t step_out, uint32_t shift, double* work_a,
    double* work_b)
{
    // work_a holds the diagonal, work_b the slopes; the samples are read
    // from the source as needed.
    if (count_in >= 3) EliminateDiagonal(count_in, work_a, nullptr);
    ResampleChannel(source, count_in, step_in, destination, count_out, step_out, shift, work_a,
        nullptr, work_b);
}

constexpr uint32_t kColumnGroup = 16;

bool QVImageScaleSpline(const uint32_t* source, uint32_t source_stride, uint32_t* destination,
    uint32_t destination_stride, uint32_t source_width, uint32_t source_height,
    uint32_t destination_width, uint32_t destination_height)
{
    // The horizontal pass's rows; the diagonal of each pass's system and its
    // reciprocals, made once since they depend on the counts alone; the
    // slopes and samples; a group of columns in and out, gathered so that
    // the vertical pass reads and writes in order.
    size_t work = std::max<size_t>(std::max(source_width, source_height), 3);
    size_t row_work = std::max<size_t>(source_width, 3),
           column_work = std::max<size_t>(source_height, 3);
    size_t sizes[] = { size_t(destination_width) * source_height * 4, row_work * sizeof(double),
        row_work * sizeof(double), column_work * sizeof(double), column_work * sizeof(double),
        work * 8 * sizeof(double), work * 8 * sizeof(double),
        size_t(source_height) * 4 * kColumnGroup, size_t(destination_height) * 4 * kColumnGroup };
    constexpr int kBlocks = 9;
    void* blocks[kBlocks] = {};
    for (int n = 0; n < kBlocks; n++)
        if (!QVMemoryNewArray(sizes[n], 1, &blocks[n])) {
            for (void* block : blocks)
                QVMemoryDeleteArray(block);
            return false;
        }
    auto* buffer = static_cast<uint32_t*>(blocks[0]);
    auto* row_diagonal = static_cast<double*>(blocks[1]);
    auto* row_factors = static_cast<double*>(blocks[2]);
    auto* column_diagonal = static_cast<double*>(blocks[3]);
    auto* column_factors = static_cast<double*>(blocks[4]);
    auto* slopes = static_cast<double*>(blocks[5]);
    auto* samples = static_cast<double*>(blocks[6]);
    auto* column_in = static_cast<uint32_t*>(blocks[7]);
    auto* column_out = static_cast<uint32_t*>(blocks[8]);
    if (source_width >= 3) EliminateDiagonal(source_width, row_diagonal, row_factors);
    if (source_height >= 3) EliminateDiagonal(source_height, column_diagonal, column_factors);
    // Rows two at a time, the last alone.
    uint32_t y = 0;
    for (; y + 1 < source_height; y += 2) {
        const uint32_t* in[2] = { SourceRow(source, source_stride, y),
            SourceRow(source, source_stride, y + 1) };
        uint32_t* out[2]
            = { buffer + size_t(y) * destination_width, buffer + size_t(y + 1) * destination_width };
        ResampleRuns<2>(in, source_width, out, destination_width, row_diagonal, row_factors,
            slopes, samples);
    }
    if (y < source_height) {
        const uint32_t* in[1] = { SourceRow(source, source_stride, y) };
        uint32_t* out[1] = { buffer + size_t(y) * destination_width };
        ResampleRuns<1>(in, source_width, out, destination_width, row_diagonal, row_factors,
            slopes, samples);
    }
    // Columns in groups, so that gathering and scattering them reads and
    // writes whole runs of each row.
    for (uint32_t first = 0; first < destination_width; first += kColumnGroup) {
        uint32_t group = std::min(kColumnGroup, destination_width - first);
        for (uint32_t y = 0; y < source_height; y++) {
            const uint32_t* row = buffer + size_t(y) * destination_width + first;
            for (uint32_t c = 0; c < group; c++)
                column_in[size_t(c) * source_height + y] = row[c];
        }
        memset(column_out, 0, size_t(destination_height) * group * 4);
        uint32_t c = 0;
        for (; c + 1 < group; c += 2) {
            const uint32_t* in[2] = { column_in + size_t(c) * source_height,
                column_in + size_t(c + 1) * source_height };
            uint32_t* out[2] = { column_out + size_t(c) * destination_height,
                column_out + size_t(c + 1) * destination_height };
            ResampleRuns<2>(in, source_height, out, destination_height, column_diagonal,
                column_factors, slopes, samples);
        }
        if (c < group) {
            const uint32_t* in[1] = { column_in + size_t(c) * source_height };
            uint32_t* out[1] = { column_out + size_t(c) * destination_height };
            ResampleRuns<1>(in, source_height, out, destination_height, column_diagonal,
                column_factors, slopes, samples);
        }
        for (uint32_t j = 0; j < destination_height; j++) {
            uint32_t* row = DestinationRow(destination, destination_stride, j) + first;
            for (uint32_t c = 0; c < group; c++)
                row[c] = column_out[size_t(c) * destination_height + j];
        }
    }
    for (void* block : blocks)
        QVMemoryDeleteArray(block);
    return true;
}

bool QVImageBitmapScale(const QVImageBitmap* bitmap, uint32_t width, uint32_t height,
    uint32_t quality, QVImageBitmap*& r_bitmap)
{
    QVImageBitmap* scaled;
    if (width == 0 || height == 0) {
        // An empty bitmap: a record without pixels.
        void* record;
        if (!QVMemoryNew(sizeof(QVImageBitmap), &record)) return false;
        scaled = static_cast<QVImageBitmap*>(record);
        *scaled = { width, height, width * 4, nullptr, false, false };
        r_bitmap = scaled;
        return true;
    }
    if (!QVImageBitmapCreate(width, height, scaled)) return false;
    scaled->has_transparency = bitmap->has_transparency;
    scaled->has_alpha = bitmap->has_alpha;
    if (quality == kQVImageScaleQualityBilinear || quality == kQVImageScaleQualitySpline)
        scaled->has_alpha = bitmap->has_transparency;
    bool done = true;
    switch (quality) {
    case kQVImageScaleQualityNearest:
    case kQVImageScaleQualityNearestToo:
        QVImageScaleNearest(bitmap->pixels, bitmap->stride, scaled->pixels, scaled->stride,
            bitmap->width, bitmap->height, width, height);
        break;
    case kQVImageScaleQualityBilinear:
        QVImageScaleBilinear(bitmap->pixels, bitmap->stride, scaled->pixels, scaled->stride,
            bitmap->width, bitmap->height, width, height);
        break;
    case kQVImageScaleQualitySpline:
        done = QVImageScaleSpline(bitmap->pixels, bitmap->stride, scaled->pixels, scaled->stride,
            bitmap->width, bitmap->height, width, height);
        break;
    default:
        break;
    }
    if (!done) {
        QVImageBitmapDestroy(scaled);
        return false;
    }
    r_bitmap = scaled;
    return true;
}
