// Engine regions over the graphics layer's regions: 16-bit rectangles in,
// 16-bit rectangles out.

#include "QVRegion.h"

#include <algorithm>

namespace {

// The limits are 64-bit so that signed origins and unsigned sizes are compared in one type,
// without wrapping.
constexpr int64_t kLowestOrigin = INT16_MIN;
constexpr int64_t kHighestOrigin = INT16_MAX;
constexpr int64_t kLargestSize = UINT16_MAX;

QVGIntegerRectangle ToLayer(const QVRectangle& rect)
{
    return { rect.x, rect.y, rect.width, rect.height };
}

// Origin and size are limited separately, so a clamped origin shifts the far edge: x -40000 with
// width 50000 becomes x -32768 with width 50000, and the right edge moves from 10000 to 17232.
QVRectangle FromLayer(const QVGIntegerRectangle& rect)
{
    return { int16_t(std::clamp<int64_t>(rect.x, kLowestOrigin, kHighestOrigin)),
        int16_t(std::clamp<int64_t>(rect.y, kLowestOrigin, kHighestOrigin)),
        uint16_t(std::min<int64_t>(rect.width, kLargestSize)),
        uint16_t(std::min<int64_t>(rect.height, kLargestSize)) };
}

// Carries the engine's callback and its user data through the one pointer the layer's iteration
// passes on.
struct RectWalk {
    QVRegionRectCallback callback;
    void* user_data;
};

// Hands the callback's answer back unchanged, which is how a false reaches the layer and ends the
// walk.
bool ConvertRect(void* walk, const QVGIntegerRectangle& rect)
{
    auto* w = static_cast<RectWalk*>(walk);
    return w->callback(w->user_data, FromLayer(rect));
}

} // namespace

bool QVRegionCreate(QVRegionRef& r_region)
{
    r_region = nullptr;
    return QVGRegionCreate(r_region);
}

void QVRegionDestroy(QVRegionRef region)
{
    QVGRegionDestroy(region);
}

bool QVRegionIsEmpty(QVRegionRef region)
{
    return QVGRegionIsEmpty(region);
}

QVRectangle QVRegionGetBounds(QVRegionRef region)
{
    if (QVGRegionIsEmpty(region)) return { 0, 0, 0, 0 };
    return FromLayer(QVGRegionGetBounds(region));
}

void QVRegionSetEmpty(QVRegionRef region)
{
    if (region != nullptr) QVGRegionSetEmpty(region);
}

void QVRegionSetRect(QVRegionRef region, const QVRectangle& rect)
{
    if (region != nullptr) QVGRegionSetRect(region, ToLayer(rect));
}

void QVRegionIncludeRect(QVRegionRef region, const QVRectangle& rect)
{
    if (region != nullptr) QVGRegionAddRect(region, ToLayer(rect));
}

void QVRegionIncludeRegion(QVRegionRef region, QVRegionRef other)
{
    if (region != nullptr && other != nullptr) QVGRegionAddRegion(region, other);
}

void QVRegionSetToUnion(QVRegionRef region, QVRegionRef a, QVRegionRef b)
{
    if (region == nullptr || a == nullptr || b == nullptr) return;
    // Through a copy of a, so that b may be the region itself.
    QVGRegion* sum = nullptr;
    // If the copy or the addition fails, the region keeps its old contents; the temporary sum is
    // destroyed either way.
    if (!QVGRegionCopy(a, sum)) return;
    if (QVGRegionAddRegion(sum, b)) QVGRegionSetRegion(region, sum);
    QVGRegionDestroy(sum);
}

bool QVRegionTransform(QVRegionRef region, const QVGAffineTransform& transform, QVRegionRef& r_region)
{
    // Cleared first, so a null region leaves the caller with null rather than an old handle. On
    // success the caller owns the result and frees it with QVRegionDestroy.
    r_region = nullptr;
    if (region == nullptr) return false;
    return QVGRegionCopyWithTransform(region, transform, r_region);
}

void QVRegionForEachRect(QVRegionRef region, QVRegionRectCallback callback, void* user_data)
{
    if (region == nullptr || callback == nullptr) return;
    // Lives in this stack frame, so its address is good only until the iteration returns.
    RectWalk walk { callback, user_data };
    QVGRegionIterate(region, ConvertRect, &walk);
}
