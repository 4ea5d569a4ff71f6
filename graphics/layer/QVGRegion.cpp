// Regions: sets of pixels made of integer rectangles, over the kit's region.

#include "QVGLayerInternal.h"

#include <cmath>
#include <new>

namespace {

kit::IRect ToKit(const QVGIntegerRectangle& r)
{
    return { r.x, r.y, r.x + int32_t(r.width), r.y + int32_t(r.height) };
}

QVGIntegerRectangle FromKit(const kit::IRect& r)
{
    return { r.left, r.top, uint32_t(r.right - r.left), uint32_t(r.bottom - r.top) };
}

} // namespace

bool QVGRegionCreate(QVGRegion*& r_region)
{
    r_region = new (std::nothrow) QVGRegion;
    return r_region != nullptr;
}

void QVGRegionDestroy(QVGRegion* region)
{
    delete region;
}

bool QVGRegionCopy(const QVGRegion* region, QVGRegion*& r_copy)
{
    r_copy = nullptr;
    if (region == nullptr || !QVGRegionCreate(r_copy)) return false;
    r_copy->region = region->region;
    return true;
}

bool QVGRegionIsEmpty(const QVGRegion* region)
{
    return region == nullptr || region->region.isEmpty();
}

QVGIntegerRectangle QVGRegionGetBounds(const QVGRegion* region)
{
    if (region == nullptr) return { 0, 0, 0, 0 };
    return FromKit(region->region.getBounds());
}

bool QVGRegionSetEmpty(QVGRegion* region)
{
    if (region == nullptr) return false;
    region->region.setEmpty();
    return true;
}

bool QVGRegionSetRect(QVGRegion* region, const QVGIntegerRectangle& rect)
{
    if (region == nullptr) return false;
    region->region.setRect(ToKit(rect));
    return true;
}

bool QVGRegionSetRegion(QVGRegion* region, const QVGRegion* other)
{
    if (region == nullptr || other == nullptr) return false;
    region->region = other->region;
    return true;
}

bool QVGRegionAddRect(QVGRegion* region, const QVGIntegerRectangle& rect)
{
    if (region == nullptr) return false;
    kit::IRect r = ToKit(rect);
    if (!r.isEmpty()) region->region.op(r, kit::RegionOp::kUnion);
    return true;
}

bool QVGRegionAddRegion(QVGRegion* region, const QVGRegion* other)
{
    if (region == nullptr || other == nullptr) return false;
    region->region.op(other->region, kit::RegionOp::kUnion);
    return true;
}

bool QVGRegionIntersectRect(QVGRegion* region, const QVGIntegerRectangle& rect)
{
    if (region == nullptr) return false;
    region->region.op(ToKit(rect), kit::RegionOp::kIntersect);
    return true;
}

bool QVGRegionIntersectRegion(QVGRegion* region, const QVGRegion* other)
{
    if (region == nullptr || other == nullptr) return false;
    region->region.op(other->region, kit::RegionOp::kIntersect);
    return true;
}

bool QVGRegionTranslate(QVGRegion* region, int32_t dx, int32_t dy)
{
    if (region == nullptr) return false;
    region->region.translate(dx, dy);
    return true;
}

bool QVGRegionIterate(const QVGRegion* region, QVGRegionIterateCallback callback, void* context)
{
    if (region == nullptr) return false;
    for (const kit::IRect& rect : region->region.rects())
        if (!callback(context, FromKit(rect))) return false;
    return true;
}

bool QVGRegionCopyWithTransform(const QVGRegion* region, const QVGAffineTransform& t, QVGRegion*& r_copy)
{
    r_copy = nullptr;
    if (region == nullptr) return false;
    QVGRegion* copy;
    if (!QVGRegionCreate(copy)) return false;
    if (t.b == 0 && t.c == 0) {
        // Scales, mirrors and moves: each rectangle's mapped bounds, rounded out.
        for (const kit::IRect& rect : region->region.rects())
            copy->region.op(ToKit(QVGIntegerRectangleApplyAffineTransform(FromKit(rect), t)), kit::RegionOp::kUnion);
    } else {
        // Rotations and skews: the pixels whose centres the mapped outline covers.
        kit::Path outline;
        region->region.getBoundaryPath(outline);
        outline.transform(QVGAffineTransformToKitMatrix(t));
        kit::Rect bounds = outline.getBounds();
        if (!outline.isEmpty() && std::isfinite(bounds.left) && std::isfinite(bounds.right)
            && std::isfinite(bounds.top) && std::isfinite(bounds.bottom)) {
            kit::Region clip;
            clip.setRect({ int32_t(std::floor(bounds.left)), int32_t(std::floor(bounds.top)),
                int32_t(std::ceil(bounds.right)), int32_t(std::ceil(bounds.bottom)) });
            copy->region.setPath(outline, clip);
        }
    }
    r_copy = copy;
    return true;
}
