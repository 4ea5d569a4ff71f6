// 32-bit integer rectangles intersected in 64-bit arithmetic, so that
// origins near the limits and sizes up to the 32-bit maximum neither wrap
// nor overflow. An empty result keeps the far origin and has no size.
#pragma once

#include "QVGraphics.h"

#include <stdint.h>

#include <algorithm>

inline QVGIntegerRectangle QVIntegerRectangleIntersect(
    const QVGIntegerRectangle& a, const QVGIntegerRectangle& b)
{
    int64_t left = std::max<int64_t>(a.x, b.x);
    int64_t top = std::max<int64_t>(a.y, b.y);
    int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (right <= left || bottom <= top) return { int32_t(left), int32_t(top), 0, 0 };
    return { int32_t(left), int32_t(top), uint32_t(right - left), uint32_t(bottom - top) };
}
