// Regions of the raster kit over pixman's 32-bit regions; a path is turned
// into pixels by Cairo without anti-aliasing.

#include "KitRaster.h"
#include "KitCairo.h"

#include <pixman.h>

#include <algorithm>

namespace kit {

// The pixman region is initialised by every constructor and finalised only in the destructor, so
// the other methods can rely on it being valid.
struct Region::Storage {
    pixman_region32_t region;
};

Region::Region()
    : m_storage(new Storage)
{
    pixman_region32_init(&m_storage->region);
}

Region::Region(const Region& other)
    : m_storage(new Storage)
{
    // The copy reads and may free the destination's old rectangle data, so the destination has to
    // be initialised first.
    pixman_region32_init(&m_storage->region);
    pixman_region32_copy(&m_storage->region, &other.m_storage->region);
}

Region& Region::operator=(const Region& other)
{
    if (this != &other) pixman_region32_copy(&m_storage->region, &other.m_storage->region);
    return *this;
}

Region::~Region()
{
    pixman_region32_fini(&m_storage->region);
}

bool Region::isEmpty() const
{
    return !pixman_region32_not_empty(&m_storage->region);
}

IRect Region::getBounds() const
{
    // An empty pixman region can still carry a position in its extents; answering zeros hides it.
    if (isEmpty()) return { 0, 0, 0, 0 };
    const pixman_box32_t* box = pixman_region32_extents(&m_storage->region);
    return { box->x1, box->y1, box->x2, box->y2 };
}

void Region::setEmpty()
{
    pixman_region32_clear(&m_storage->region);
}

bool Region::setRect(const IRect& rect)
{
    if (rect.isEmpty()) {
        setEmpty();
        return false;
    }
    // Initialising overwrites the structure without freeing its rectangle data, so that is
    // released first.
    pixman_region32_fini(&m_storage->region);
    pixman_region32_init_rect(&m_storage->region, rect.left, rect.top,
        unsigned(rect.right - rect.left), unsigned(rect.bottom - rect.top));
    return true;
}

bool Region::op(const IRect& rect, RegionOp operation)
{
    // An empty rectangle becomes an empty operand: intersect and replace then clear this region,
    // while union, difference and xor leave it as it was.
    Region other;
    other.setRect(rect);
    return op(other, operation);
}

// The result tells whether any area is left, not whether the region changed.
bool Region::op(const Region& other, RegionOp operation)
{
    pixman_region32_t* self = &m_storage->region;
    pixman_region32_t* that = &other.m_storage->region;
    switch (operation) {
    case RegionOp::kDifference: pixman_region32_subtract(self, self, that); break;
    case RegionOp::kIntersect: pixman_region32_intersect(self, self, that); break;
    case RegionOp::kUnion: pixman_region32_union(self, self, that); break;
    case RegionOp::kReplace: pixman_region32_copy(self, that); break;
    // Union minus intersection. Spans 0..10 and 5..15 give 0..15 less 5..10, leaving 0..5 and
    // 10..15. Both temporaries are computed before self, an operand of each, is overwritten.
    case RegionOp::kXor: {
        pixman_region32_t both, either;
        pixman_region32_init(&both);
        pixman_region32_init(&either);
        pixman_region32_intersect(&both, self, that);
        pixman_region32_union(&either, self, that);
        pixman_region32_subtract(self, &either, &both);
        pixman_region32_fini(&both);
        pixman_region32_fini(&either);
        break;
    }
    }
    return !isEmpty();
}

void Region::translate(int dx, int dy)
{
    pixman_region32_translate(&m_storage->region, dx, dy);
}

std::vector<IRect> Region::rects() const
{
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&m_storage->region, &count);
    std::vector<IRect> result;
    result.reserve(size_t(count));
    for (int index = 0; index < count; index++)
        result.push_back({ boxes[index].x1, boxes[index].y1, boxes[index].x2, boxes[index].y2 });
    return result;
}

void Region::getBoundaryPath(Path& r_path) const
{
    // Each rectangle becomes its own closed contour, so edges shared by neighbouring rectangles
    // stay in the path.
    r_path.reset();
    for (const IRect& rect : rects())
        r_path.addRect({ float(rect.left), float(rect.top), float(rect.right), float(rect.bottom) });
}

bool Region::setPath(const Path& path, const Region& clip)
{
    setEmpty();
    IRect bounds = clip.getBounds();
    if (bounds.isEmpty() || path.isEmpty()) return false;
    Mask coverage;
    if (!CairoRasterizeFill(path, bounds, false, coverage)) return false;
    std::vector<pixman_box32_t> runs;
    for (int y = bounds.top; y < bounds.bottom; y++) {
        const uint8_t* row = coverage.row(y);
        int x = 0, width = bounds.width();
        // Collects half-open runs of covered pixels, indexed from the left bound. With left 10 and
        // a row of 0, 255, 255, 0, start is 1 and x stops at 3, giving the box 11..13.
        while (x < width) {
            while (x < width && row[x] < 128) x++;
            int start = x;
            while (x < width && row[x] >= 128) x++;
            // After a trailing gap start equals width, and no box is added.
            if (x > start) runs.push_back({ bounds.left + start, y, bounds.left + x, y + 1 });
        }
    }
    pixman_region32_fini(&m_storage->region);
    pixman_region32_init_rects(&m_storage->region, runs.data(), int(runs.size()));
    // The mask spans only the clip's bounding box, so pixels in gaps between the clip's rectangles
    // are removed here.
    op(clip, RegionOp::kIntersect);
    return !isEmpty();
}

bool Region::contains(int x, int y) const
{
    // Right and bottom edges are exclusive: a region 0..10 wide contains x 9 but not 10.
    return pixman_region32_contains_point(&m_storage->region, x, y, nullptr);
}

bool Region::operator==(const Region& other) const
{
    return pixman_region32_equal(&m_storage->region, &other.m_storage->region);
}

} // namespace kit
