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
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + size_t(y) * (stride & ~3u));
}

// v / 255 rounded, for v up to 255 x 255 x 4.
uint32_t DivideBy255(uint32_t v)
{
    uint32_t t = v + 128;
    return (t + (t >> 8)) >> 8;
}

uint8_t Store(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    return uint8_t(int(value * 255 + 0.5));
}

// The segment's cubic: P(x) = y + D x + c x^2 + d x^3.
struct Segment {
    double y, slope, c, d;

    Segment(const double* samples, const double* slopes, uint32_t k)
        : y(samples[k])
        , slope(slopes[k])
        , c(3 * (samples[k + 1] - samples[k]) - 2 * slopes[k] - slopes[k + 1])
        , d(2 * (samples[k] - samples[k + 1]) + slopes[k] + slopes[k + 1])
    {
    }
    double At(double x) const { return y + x * (slope + x * (c + x * d)); }
    double Integral(double x) const
    {
        return y * x + slope * x * x / 2 + c / 3 * x * x * x + d / 4 * x * x * x * x;
    }
};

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
            uint32_t w11 = DivideBy255(fx * fy);
            uint32_t w10 = fx - w11, w01 = fy - w11, w00 = 255 - fx - fy + w11;
            uint32_t p00 = row0[x], p10 = row0[x1], p01 = row1[x], p11 = row1[x1];
            uint32_t pixel = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                uint32_t sum = w00 * ((p00 >> shift) & 255) + w10 * ((p10 >> shift) & 255)
                    + w01 * ((p01 >> shift) & 255) + w11 * ((p11 >> shift) & 255);
                pixel |= (DivideBy255(sum) & 255) << shift;
            }
            out[i] = pixel;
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

void QVImageResampleChannel(const uint32_t* source, uint32_t count_in, uint32_t step_in,
    uint32_t* destination, uint32_t count_out, uint32_t step_out, uint32_t shift, double* work_a,
    double* work_b)
{
    uint32_t n = count_in, m = count_out;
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
            sum += in(k) / 255.0;
        out(0, uint8_t(int(255 * sum / n + 0.5)));
        return;
    }
    if (n == 2) {
        double y0 = in(0) / 255.0, y1 = in(1) / 255.0;
        for (uint32_t i = 0; i < m; i++)
            out(i, uint8_t(int((y0 + i * (y1 - y0) / (m - 1)) * 255 + 0.5)));
        return;
    }

    // The natural spline's slopes: the tridiagonal system is eliminated from
    // the last equation up (work_a the diagonal, work_b the right side), then
    // solved forward from the first. The samples are read again as needed.
    auto y = [&](uint32_t k) { return in(k) / 255.0; };
    double* diagonal = work_a;
    double* slopes = work_b;
    diagonal[n - 1] = 2;
    slopes[n - 1] = 3 * (y(n - 1) - y(n - 2));
    for (uint32_t k = n - 1; k-- > 0;) {
        double right = k == 0 ? 3 * (y(1) - y(0)) : 3 * (y(k + 1) - y(k - 1));
        double factor = 1 / diagonal[k + 1];
        diagonal[k] = (k == 0 ? 2 : 4) - factor;
        slopes[k] = right - factor * slopes[k + 1];
    }
    slopes[0] /= diagonal[0];
    for (uint32_t k = 1; k < n; k++)
        slopes[k] = (slopes[k] - slopes[k - 1]) / diagonal[k];

    // The samples themselves, for the segments (the diagonal is done with).
    double* samples = work_a;
    for (uint32_t k = 0; k < n; k++)
        samples[k] = y(k);
    double B = double(n - 1) / m;
    if (n < m) {
        for (uint32_t i = 0; i < m; i++) {
            double p = i * B;
            uint32_t k = uint32_t(p);
            double x = p - k;
            if (x >= 0.99999999) {
                k++;
                x = 0;
            }
            out(i, k >= n - 1 ? Store(samples[n - 1]) : Store(Segment(samples, slopes, k).At(x)));
        }
        return;
    }
    uint32_t k = 0;
    double x = 0; // where the previous interval ended in segment k
    for (uint32_t i = 0; i < m; i++) {
        double sum = 0, used = 0;
        if (x > 0 && k < n - 1) {
            Segment segment(samples, slopes, k);
            sum += segment.Integral(1) - segment.Integral(x);
            used = 1 - x;
            k++;
            x = 0;
        }
        while (used + 1 <= B + 1e-8 && k < n - 1) {
            sum += Segment(samples, slopes, k).Integral(1);
            used += 1;
            k++;
        }
        double rest = B - used;
        if (rest > 1e-8 && k < n - 1) {
            sum += Segment(samples, slopes, k).Integral(rest);
            x = rest;
        }
        out(i, Store(sum / B));
    }
}

bool QVImageScaleSpline(const uint32_t* source, uint32_t source_stride, uint32_t* destination,
    uint32_t destination_stride, uint32_t source_width, uint32_t source_height,
    uint32_t destination_width, uint32_t destination_height)
{
    void *buffer_block, *a_block, *b_block;
    size_t work = std::max<size_t>(std::max(source_width, source_height), 2);
    if (!QVMemoryNewArray(size_t(destination_width) * source_height, 4, &buffer_block))
        return false;
    if (!QVMemoryNewArray(work, sizeof(double), &a_block)) {
        QVMemoryDeleteArray(buffer_block);
        return false;
    }
    if (!QVMemoryNewArray(work, sizeof(double), &b_block)) {
        QVMemoryDeleteArray(a_block);
        QVMemoryDeleteArray(buffer_block);
        return false;
    }
    auto* buffer = static_cast<uint32_t*>(buffer_block);
    auto* a = static_cast<double*>(a_block);
    auto* b = static_cast<double*>(b_block);
    static const uint32_t kShifts[] = { 16, 8, 0, 24 }; // red, green, blue, alpha
    for (uint32_t y = 0; y < source_height; y++)
        for (uint32_t shift : kShifts)
            QVImageResampleChannel(SourceRow(source, source_stride, y), source_width, 1,
                buffer + size_t(y) * destination_width, destination_width, 1, shift, a, b);
    for (uint32_t j = 0; j < destination_height; j++)
        memset(DestinationRow(destination, destination_stride, j), 0, size_t(destination_width) * 4);
    uint32_t step = (destination_stride & ~3u) / 4;
    for (uint32_t x = 0; x < destination_width; x++)
        for (uint32_t shift : kShifts)
            QVImageResampleChannel(buffer + x, source_height, destination_width, destination + x,
                destination_height, step, shift, a, b);
    QVMemoryDeleteArray(b);
    QVMemoryDeleteArray(a);
    QVMemoryDeleteArray(buffer);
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
