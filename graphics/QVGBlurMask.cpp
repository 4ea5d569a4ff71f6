// The spread and the box passes, and the blur that chains them: the x passes
// run along rows, the third writes the image transposed so that the y passes
// also run along contiguous rows, and the last transposes it back.
#include "QVGBlurMask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The distance map keeps horizontal distances in bytes; this one means no
// pixel in the row at all.
constexpr uint32_t kNoPixel = 255;
constexpr uint32_t kMaximumSpread = 254;

inline void Store(uint8_t* destination, uint32_t row, uint32_t column, uint32_t row_length,
    uint32_t height, bool transpose, uint8_t value)
{
    if (transpose)
        destination[size_t(column) * height + row] = value;
    else
        destination[size_t(row) * row_length + column] = value;
}

} // namespace

bool QVGBlurComputeRadii(float size, float spread, QVGBlurRadii& r_radii)
{
    if (!std::isfinite(size) || !std::isfinite(spread)) return false;
    // A mirroring transform maps a size to a negative one: the extent is the same.
    size = std::fabs(size);
    if (size > kQVGBlurMaximumSize) return false;
    spread = std::clamp(spread, 0.0f, 1.0f);
    uint32_t spread_radius = uint32_t(std::floor(size * spread));
    spread_radius = std::min(spread_radius, kMaximumSpread);
    float blur = size - float(spread_radius);
    uint32_t whole = uint32_t(std::ceil(blur));
    r_radii.spread = spread_radius;
    r_radii.blur = whole;
    r_radii.outer_weight = 255 - uint32_t(std::floor((float(whole) - blur) * 255.0f + 0.5f));
    r_radii.passes[0] = (whole + 2) / 3;
    r_radii.passes[1] = (whole - r_radii.passes[0] + 1) / 2;
    r_radii.passes[2] = whole - r_radii.passes[0] - r_radii.passes[1];
    return true;
}

uint32_t QVGBlurBoxPass(const uint8_t* source, uint32_t source_row_bytes, uint8_t* destination,
    uint32_t left_radius, uint32_t right_radius, uint32_t width, uint32_t height, bool transpose)
{
    uint32_t kernel = left_radius + right_radius + 1;
    uint32_t row_length = width + 2 * std::max(left_radius, right_radius);
    uint32_t scale = (uint32_t(1) << 24) / kernel;
    // Outputs at the start (right radius larger) or the end (left radius
    // larger) that the kernel's asymmetry leaves empty.
    uint32_t leading_zeros = right_radius > left_radius ? right_radius - left_radius : 0;
    uint32_t trailing_zeros = left_radius > right_radius ? left_radius - right_radius : 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + size_t(y) * source_row_bytes;
        if (kernel == 1) {
            for (uint32_t o = 0; o < row_length; ++o)
                Store(destination, y, o, row_length, height, transpose, o < width ? row[o] : 0);
            continue;
        }
        // The running sum covers source positions o - kernel + 1 through o.
        uint32_t sum = 0;
        for (uint32_t o = 0; o < row_length; ++o) {
            if (o < width) sum += row[o];
            if (o >= kernel && o - kernel < width) sum -= row[o - kernel];
            uint8_t value = uint8_t((uint64_t(sum) * scale) >> 24);
            if (o < leading_zeros || o >= row_length - trailing_zeros) value = 0;
            Store(destination, y, o, row_length, height, transpose, value);
        }
    }
    return row_length;
}

uint32_t QVGBlurBoxPassInterpolated(const uint8_t* source, uint32_t source_row_bytes,
    uint8_t* destination, uint32_t radius, uint32_t width, uint32_t height, bool transpose,
    uint32_t outer_weight)
{
    if (radius == 0)
        return QVGBlurBoxPass(
            source, source_row_bytes, destination, 0, 0, width, height, transpose);
    uint32_t kernel = 2 * radius + 1;
    uint32_t row_length = width + 2 * radius;
    uint32_t weight = outer_weight + (outer_weight >> 7);
    uint32_t inner_weight = (255 - outer_weight) + ((255 - outer_weight) >> 7);
    uint32_t outer_scale = weight * 65536 / kernel;
    uint32_t inner_scale = inner_weight * 65536 / (kernel - 2);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + size_t(y) * source_row_bytes;
        // outer covers o - 2q through o, inner o - 2q + 1 through o - 1.
        uint32_t outer = 0;
        uint32_t inner = 0;
        for (uint32_t o = 0; o < row_length; ++o) {
            if (o < width) outer += row[o];
            if (o >= kernel && o - kernel < width) outer -= row[o - kernel];
            if (o >= 1 && o - 1 < width) inner += row[o - 1];
            if (o >= kernel - 1 && o - (kernel - 1) < width) inner -= row[o - (kernel - 1)];
            uint32_t value = (outer * outer_scale + inner * inner_scale) >> 24;
            Store(destination, y, o, row_length, height, transpose, uint8_t(value));
        }
    }
    return row_length;
}

bool QVGMaskSpread(const uint8_t* source, uint32_t source_row_bytes, uint8_t* destination,
    uint32_t x_radius, uint32_t y_radius, uint32_t width, uint32_t height, uint32_t& r_new_width,
    uint32_t& r_new_height)
{
    uint32_t new_width = width + 2 * x_radius;
    uint32_t new_height = height + 2 * y_radius;
    r_new_width = new_width;
    r_new_height = new_height;
    uint8_t* map = static_cast<uint8_t*>(std::malloc(size_t(new_width) * new_height));
    if (new_width != 0 && new_height != 0 && map == nullptr) return false;
    if (map != nullptr) std::memset(map, kNoPixel, size_t(new_width) * new_height);

    // 1. Each source row's horizontal distance to its nearest non-zero pixel,
    // by a sweep from each side.
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = source + size_t(y) * source_row_bytes;
        uint8_t* map_row = map + size_t(y + y_radius) * new_width;
        uint32_t distance = kNoPixel;
        for (uint32_t column = 0; column < new_width; ++column) {
            bool inside
                = column >= x_radius && column - x_radius < width && row[column - x_radius] != 0;
            distance = inside ? 0 : std::min(distance + 1, kNoPixel);
            map_row[column] = uint8_t(distance);
        }
        distance = kNoPixel;
        for (uint32_t column = new_width; column-- > 0;) {
            distance = map_row[column] == 0 ? 0 : std::min(distance + 1, kNoPixel);
            map_row[column] = uint8_t(std::min<uint32_t>(map_row[column], distance));
        }
    }

    // 2. A pixel is inside where some row within the y radius has a pixel
    // strictly inside the ellipse: dy^2 Sx^2 + dx^2 Sy^2 < Sx^2 Sy^2. With one
    // radius 0 the ellipse flattens to a segment along the other axis.
    uint32_t dx_table[256];
    uint32_t dy_table[256];
    uint64_t threshold;
    if (x_radius == 0 || y_radius == 0) {
        // Along one axis only: the distance along it must be below its radius
        // and the distance across it 0.
        for (uint32_t d = 0; d < 256; ++d) {
            dx_table[d] = x_radius == 0 ? (d == 0 ? 0 : std::numeric_limits<uint32_t>::max()) : d;
            dy_table[d] = y_radius == 0 ? (d == 0 ? 0 : std::numeric_limits<uint32_t>::max()) : d;
        }
        threshold = std::max<uint32_t>(std::max(x_radius, y_radius), 1);
    } else {
        for (uint32_t d = 0; d < 256; ++d) {
            dx_table[d] = d * d * y_radius * y_radius;
            dy_table[d] = d * d * x_radius * x_radius;
        }
        threshold = uint64_t(x_radius) * x_radius * y_radius * y_radius;
    }
    dx_table[kNoPixel] = std::numeric_limits<uint32_t>::max();
    dy_table[kNoPixel] = std::numeric_limits<uint32_t>::max();

    for (uint32_t y = 0; y < new_height; ++y) {
        uint32_t first = y >= y_radius ? y - y_radius : 0;
        uint32_t last = std::min(y + y_radius, new_height - 1);
        for (uint32_t x = 0; x < new_width; ++x) {
            bool inside = false;
            for (uint32_t i = y; i <= last && !inside; ++i) {
                uint64_t sum = uint64_t(dy_table[i - y]) + dx_table[map[size_t(i) * new_width + x]];
                inside = sum < threshold;
            }
            for (uint32_t i = y; i-- > first && !inside;) {
                uint64_t sum = uint64_t(dy_table[y - i]) + dx_table[map[size_t(i) * new_width + x]];
                inside = sum < threshold;
            }
            destination[size_t(y) * new_width + x] = inside ? 255 : 0;
        }
    }
    std::free(map);
    return true;
}

bool QVGBlurMask(const QVGMask& source, float x_size, float y_size, float x_spread, float y_spread,
    QVGMask& r_result)
{
    r_result = { nullptr, source.bounds, 0, kQVGMaskFormatAlpha8 };
    QVGBlurRadii x_radii;
    QVGBlurRadii y_radii;
    if (!QVGBlurComputeRadii(x_size, x_spread, x_radii)
        || !QVGBlurComputeRadii(y_size, y_spread, y_radii))
        return false;
    if (QVGMaskBoundsWidth(source.bounds) < 0 || QVGMaskBoundsHeight(source.bounds) < 0)
        return false;

    // 1. The bounds grow by spread and blur on each side.
    int64_t x_grow = int64_t(x_radii.spread) + x_radii.blur;
    int64_t y_grow = int64_t(y_radii.spread) + y_radii.blur;
    int64_t left = source.bounds.left - x_grow;
    int64_t top = source.bounds.top - y_grow;
    int64_t right = source.bounds.right + x_grow;
    int64_t bottom = source.bounds.bottom + y_grow;
    constexpr int64_t kLow = std::numeric_limits<int32_t>::min();
    constexpr int64_t kHigh = std::numeric_limits<int32_t>::max();
    if (left < kLow || top < kLow || right > kHigh || bottom > kHigh) return false;
    r_result.bounds = { int32_t(left), int32_t(top), int32_t(right), int32_t(bottom) };
    r_result.row_bytes = uint32_t(right - left);
    if (source.image == nullptr) return true;

    // 2. Two buffers the size of the result; the passes alternate between them.
    size_t size = QVGMaskComputeImageSize(r_result);
    if (size == 0) return false;
    uint8_t* a = QVGMaskAllocateImage(size);
    uint8_t* b = QVGMaskAllocateImage(size);
    if (a == nullptr || b == nullptr) {
        QVGMaskFreeImage(a);
        QVGMaskFreeImage(b);
        return false;
    }

    // 3. The spread, into A.
    const uint8_t* input = source.image;
    uint32_t input_row_bytes = source.row_bytes;
    uint32_t width = uint32_t(QVGMaskBoundsWidth(source.bounds));
    uint32_t height = uint32_t(QVGMaskBoundsHeight(source.bounds));
    if (x_radii.spread != 0 || y_radii.spread != 0) {
        if (!QVGMaskSpread(input, input_row_bytes, a, x_radii.spread, y_radii.spread, width, height,
                width, height)) {
            QVGMaskFreeImage(a);
            QVGMaskFreeImage(b);
            return false;
        }
        input = a;
        input_row_bytes = width;
    }

    // 4. Without a blur the passes would only copy: the spread, or the
    // source itself, is the result.
    if (x_radii.blur == 0 && y_radii.blur == 0) {
        QVGMaskFreeImage(b);
        if (input != a)
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(a + size_t(y) * width, input + size_t(y) * input_row_bytes, width);
        r_result.image = a;
        return true;
    }

    auto pass
        = [](const QVGBlurRadii& radii, int index, const uint8_t* from, uint32_t from_row_bytes,
              uint8_t* to, uint32_t row_length, uint32_t rows, bool transpose) {
              uint32_t radius = radii.passes[index];
              if (radii.outer_weight == 255)
                  return QVGBlurBoxPass(
                      from, from_row_bytes, to, radius, radius, row_length, rows, transpose);
              return QVGBlurBoxPassInterpolated(from, from_row_bytes, to, radius, row_length, rows,
                  transpose, radii.outer_weight);
          };

    // 5. Along the rows: input to B, B to A, A to B transposed.
    uint32_t length = pass(x_radii, 0, input, input_row_bytes, b, width, height, false);
    length = pass(x_radii, 1, b, length, a, length, height, false);
    length = pass(x_radii, 2, a, length, b, length, height, true);
    // 6. B now has one row per column: the same three passes down the columns,
    // the last transposing back into A.
    uint32_t columns = length;
    uint32_t column_length = pass(y_radii, 0, b, height, a, height, columns, false);
    column_length = pass(y_radii, 1, a, column_length, b, column_length, columns, false);
    pass(y_radii, 2, b, column_length, a, column_length, columns, true);

    QVGMaskFreeImage(b);
    r_result.image = a;
    return true;
}
