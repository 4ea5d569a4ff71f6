// A snapshot of one object: the object drawn alone into a new raster through
// a snapshot context, opened for the drawing when it is closed. And whether
// two objects overlap, by their rectangles or pixel by pixel against an
// alpha threshold, their pixels drawn the same way where they are needed.

#include "QVObject.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVRedrawSurface.h"
#include "QVStack.h"

#include "QVBitmapEffects.h"
#include "QVGraphicsContext.h"

#include "QVGlobals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

QVRectangle SnapshotArea(QVObject& object, QVSnapshotEffects effects)
{
    if (object.GetType() == kQVObjectTypeCard) return object.GetRect();
    QVRectangle area = QVUtilRectangleInset(object.GetRect(), -int32_t(object.GetFocusBorderWidth()));
    auto* control = dynamic_cast<QVControl*>(&object);
    if (effects == QVSnapshotEffects::With && control != nullptr
        && control->GetBitmapEffects() != nullptr)
        area = QVBitmapEffectsExpandRect(control->GetBitmapEffects(), area);
    return area;
}

// Opens a closed object for the drawing, with the closed owners above it up
// to its card (a closed stack stays closed: its window has no part in an
// object drawn alone), and closes them again in reverse order; a parentless
// object borrows the default stack's current card as its parent meanwhile.
class TemporaryOpen {
public:
    explicit TemporaryOpen(QVObject& object)
        : m_object(object)
    {
        if (object.IsOpen()) return;
        if (object.GetParent() == nullptr) {
            auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
            QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
            if (card != nullptr && card != &object) {
                object.SetParent(card);
                m_borrowedParent = true;
            }
        }
        for (QVObject* holder = &object; holder != nullptr && !holder->IsOpen()
             && holder->GetType() != kQVObjectTypeStack;
             holder = holder->GetParent())
            m_opened.push_back(QVObjectHandle(holder));
        // The outermost first, so that each opens inside an open owner.
        for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it)
            if (QVObject* holder = it->GetObject()) holder->Open();
    }
    ~TemporaryOpen()
    {
        for (QVObjectHandle& handle : m_opened)
            if (QVObject* holder = handle.GetObject()) holder->Close();
        if (m_borrowedParent) m_object.SetParent(nullptr);
    }
    TemporaryOpen(const TemporaryOpen&) = delete;
    TemporaryOpen& operator=(const TemporaryOpen&) = delete;

private:
    QVObject& m_object;
    std::vector<QVObjectHandle> m_opened;
    bool m_borrowedParent { false };
};

} // namespace

QVGImage* QVObject::Snapshot(const QVSnapshotRequest& request)
{
    // 1. A stack is never snapshotted alone.
    if (GetType() == kQVObjectTypeStack) return nullptr;
    // 2. The area, within the clip.
    QVRectangle area = SnapshotArea(*this, request.effects);
    if (request.clip != nullptr) area = QVUtilRectangleIntersect(area, *request.clip);
    if (area.IsEmpty()) return nullptr;
    // 3. The output size and the raster.
    float scale = request.scale > 0 ? request.scale : 1.0f;
    uint32_t out_width = request.size != nullptr ? request.size->width : area.width;
    uint32_t out_height = request.size != nullptr ? request.size->height : area.height;
    double scaled_width = std::ceil(double(out_width) * scale);
    double scaled_height = std::ceil(double(out_height) * scale);
    if (scaled_width * scaled_height > double(kQVMaxRasterPixels)) return nullptr;
    auto width = uint32_t(scaled_width);
    auto height = uint32_t(scaled_height);
    if (width == 0 || height == 0 || uint64_t(width) * height > kQVMaxRasterPixels)
        return nullptr;
    std::unique_ptr<QVSnapshotContext> drawing
        = QVSnapshotContext::CreateWithRaster(width, height, kQVGHasAlpha);
    if (drawing == nullptr) return nullptr;
    QVGContext* raster = drawing->GetGContext();
    QVGContextSetBlendMode(raster, kQVGBlendModeClear);
    QVGContextBeginPath(raster);
    QVGContextAddRectangle(raster, { 0, 0, float(width), float(height) });
    QVGContextFill(raster);
    QVGContextSetBlendMode(raster, kQVGBlendModeSourceOver);
    // 4. Units to pixels, the size's stretch, and the area at the origin.
    QVGContextScale(raster, scale, scale);
    if (request.size != nullptr)
        QVGContextScale(raster, float(out_width) / float(area.width),
            float(out_height) / float(area.height));
    QVGContextTranslate(raster, -float(area.x), -float(area.y));
    drawing->ClipToRect(area);
    {
        // 5. Open for the drawing; 7. closed again afterwards.
        TemporaryOpen opened(*this);
        // 6. The drawing.
        if (GetType() == kQVObjectTypeCard) {
            static_cast<QVCard*>(this)->Draw(*drawing, area);
        } else if (auto* control = dynamic_cast<QVControl*>(this)) {
            drawing->SetOpacity(uint8_t(uint32_t(GetBlendLevelByte()) * 255 / 100));
            drawing->SetInk(kQVInkBlendSrcOver);
            // No player class exists yet, so no player frame needs
            // bringing up to date first.
            const QVBitmapEffects* effects = request.effects == QVSnapshotEffects::With
                ? control->GetBitmapEffects()
                : nullptr;
            if (effects != nullptr) drawing->BeginLayerWithEffects(effects, area);
            control->Draw(*drawing, area, QVDrawIsolation::Isolated, QVDrawSprite::No);
            if (effects != nullptr) drawing->EndLayer();
        }
    }
    QVGImage* image = nullptr;
    if (!QVGContextCopyImage(raster, image)) return nullptr;
    return image;
}

namespace {

// A threshold at or above this never passes: no alpha exceeds 255.
constexpr uint32_t kNoThreshold = 256;

// Between the object's stack and the screen.
struct Placement {
    QVGAffineTransform to_global;
    QVGAffineTransform to_stack;
};

Placement PlacementOf(const QVObject& object)
{
    Placement placement { QVGAffineTransformMakeIdentity(), QVGAffineTransformMakeIdentity() };
    QVObject* holder = object.GetStackObject();
    if (holder == nullptr || holder->GetType() != kQVObjectTypeStack) return placement;
    placement.to_global = static_cast<QVStack*>(holder)->GetGlobalTransform();
    if (!QVGAffineTransformInvert(placement.to_global, placement.to_stack))
        placement.to_stack = QVGAffineTransformMakeIdentity();
    return placement;
}

QVGPoint MapPoint(const QVGAffineTransform& t, const QVGPoint& p)
{
    return { t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty };
}

QVGRectangle ToFloat(const QVRectangle& rect)
{
    return { float(rect.x), float(rect.y), float(rect.width), float(rect.height) };
}

bool IsEmpty(const QVGRectangle& rect)
{
    return !(rect.width > 0) || !(rect.height > 0);
}

QVGRectangle Intersection(const QVGRectangle& a, const QVGRectangle& b)
{
    float left = std::max(a.x, b.x);
    float top = std::max(a.y, b.y);
    float right = std::min(a.x + a.width, b.x + b.width);
    float bottom = std::min(a.y + a.height, b.y + b.height);
    if (!(right > left) || !(bottom > top)) return { 0, 0, 0, 0 };
    return { left, top, right - left, bottom - top };
}

// The shape's bounds in its stack: a mask covers its pixels scaled back to
// units, rounding up.
QVRectangle ShapeBounds(const QVObjectShape& shape, const QVRectangle& object)
{
    switch (shape.kind) {
    case kQVObjectShapeOpaque:
        return shape.rectangle;
    case kQVObjectShapeMask: {
        float scale = shape.mask.scale > 0 ? shape.mask.scale : 1.0f;
        return { shape.mask.x, shape.mask.y,
            uint16_t(std::min(std::ceil(float(shape.mask.width) / scale), 65535.0f)),
            uint16_t(std::min(std::ceil(float(shape.mask.height) / scale), 65535.0f)) };
    }
    case kQVObjectShapeRectangle:
        return object;
    default:
        return { 0, 0, 0, 0 };
    }
}

// A shape locked for the test and unlocked when it ends.
class LockedShape {
public:
    explicit LockedShape(QVObject& object)
        : m_object(object)
    {
        m_locked = object.LockShape(m_shape);
        if (!m_locked) m_shape.kind = kQVObjectShapeEmpty;
    }
    ~LockedShape()
    {
        if (m_locked) m_object.UnlockShape(m_shape);
    }
    LockedShape(const LockedShape&) = delete;
    LockedShape& operator=(const LockedShape&) = delete;
    const QVObjectShape& Get() const { return m_shape; }

private:
    QVObject& m_object;
    QVObjectShape m_shape {};
    bool m_locked { false };
};

// The alpha of a shape's pixels, read at points of its stack: a mask's own
// pixels, or the object drawn over the part of it that matters.
class ShapePixels {
public:
    void Borrow(const QVObjectShapeMask& mask) { m_mask = mask; }
    // Draws the object alone over the area (stack coordinates) through a
    // snapshot context; false when memory runs out.
    bool Draw(QVObject& object, const QVRectangle& area)
    {
        m_mask = { nullptr, 0, 0, 0, area.x, area.y, 1.0f };
        if (area.IsEmpty()) return true;
        m_owned.assign(size_t(area.width) * area.height, 0);
        QVGRaster raster { kQVGRasterFormatPremultiplied, area.width, area.height,
            uint32_t(area.width) * 4, m_owned.data() };
        QVGContext* context = nullptr;
        if (!QVGContextCreateWithRaster(raster, context)) return false;
        std::unique_ptr<QVSnapshotContext> drawing = QVSnapshotContext::Create(context);
        QVGContextRelease(context);
        if (drawing == nullptr) return false;
        QVGContextTranslate(drawing->GetGContext(), -float(area.x), -float(area.y));
        drawing->ClipToRect(area);
        {
            TemporaryOpen opened(object);
            if (object.GetType() == kQVObjectTypeCard)
                static_cast<QVCard&>(object).Draw(*drawing, area);
            else if (auto* control = dynamic_cast<QVControl*>(&object))
                control->Draw(*drawing, area, QVDrawIsolation::Isolated, QVDrawSprite::No);
        }
        drawing.reset();
        m_mask.pixels = m_owned.data();
        m_mask.width = area.width;
        m_mask.height = area.height;
        m_mask.stride = uint32_t(area.width) * 4;
        return true;
    }
    // 0 outside the pixels.
    uint32_t AlphaAt(float x, float y) const
    {
        if (m_mask.pixels == nullptr) return 0;
        float scale = m_mask.scale > 0 ? m_mask.scale : 1.0f;
        float column = std::floor((x - float(m_mask.x)) * scale);
        float row = std::floor((y - float(m_mask.y)) * scale);
        if (!(column >= 0) || !(row >= 0) || column >= float(m_mask.width)
            || row >= float(m_mask.height))
            return 0;
        const auto* line = static_cast<const uint8_t*>(m_mask.pixels) + size_t(row) * m_mask.stride;
        uint32_t pixel = reinterpret_cast<const uint32_t*>(line)[size_t(column)];
        return pixel >> 24;
    }

private:
    QVObjectShapeMask m_mask { nullptr, 0, 0, 0, 0, 0, 1.0f };
    std::vector<uint32_t> m_owned;
};

// The pixels of a shape that is not an opaque rectangle over the screen
// area: its mask, or the object drawn over that area taken back to its
// stack and limited to its rectangle.
bool PixelsOf(QVObject& object, const QVObjectShape& shape, const Placement& placement,
    const QVGRectangle& global, ShapePixels& r_pixels)
{
    if (shape.kind == kQVObjectShapeMask) {
        r_pixels.Borrow(shape.mask);
        return true;
    }
    QVRectangle area
        = QVUtilFloatRectToRectangleOuter(QVGAffineTransformMapRect(placement.to_stack, global));
    return r_pixels.Draw(object, QVUtilRectangleIntersect(area, object.GetRect()));
}

} // namespace

bool QVObject::Intersects(QVObject& other, uint32_t threshold)
{
    // 1. No alpha passes a threshold of 256.
    if (threshold >= kNoThreshold) return false;
    // 2. The rectangles on the screen; a threshold of 0 asks no more.
    Placement mine = PlacementOf(*this);
    Placement theirs = PlacementOf(other);
    QVGRectangle rects = Intersection(QVGAffineTransformMapRect(mine.to_global, ToFloat(GetRect())),
        QVGAffineTransformMapRect(theirs.to_global, ToFloat(other.GetRect())));
    if (IsEmpty(rects)) return false;
    if (threshold == 0) return true;
    // 3. The shapes' bounds on the screen.
    LockedShape my_shape(*this);
    LockedShape their_shape(other);
    const QVObjectShape& a = my_shape.Get();
    const QVObjectShape& b = their_shape.Get();
    QVGRectangle global = Intersection(
        QVGAffineTransformMapRect(mine.to_global, ToFloat(ShapeBounds(a, GetRect()))),
        QVGAffineTransformMapRect(theirs.to_global, ToFloat(ShapeBounds(b, other.GetRect()))));
    if (IsEmpty(global)) return false;
    // 4. Two opaque rectangles.
    bool a_opaque = a.kind == kQVObjectShapeOpaque;
    bool b_opaque = b.kind == kQVObjectShapeOpaque;
    if (a_opaque && b_opaque) return true;
    // 5 and 6. The pixels of what is not opaque, at the screen's pixels of
    // the intersection: above the threshold against an opaque shape, at or
    // above it in both.
    ShapePixels a_pixels;
    ShapePixels b_pixels;
    if (!a_opaque && !PixelsOf(*this, a, mine, global, a_pixels)) return false;
    if (!b_opaque && !PixelsOf(other, b, theirs, global, b_pixels)) return false;
    int32_t left = int32_t(std::floor(global.x));
    int32_t top = int32_t(std::floor(global.y));
    int32_t right = int32_t(std::ceil(global.x + global.width));
    int32_t bottom = int32_t(std::ceil(global.y + global.height));
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            QVGPoint point { float(x) + 0.5f, float(y) + 0.5f };
            if (point.x < global.x || point.x > global.x + global.width || point.y < global.y
                || point.y > global.y + global.height)
                continue;
            QVGPoint at_a = MapPoint(mine.to_stack, point);
            QVGPoint at_b = MapPoint(theirs.to_stack, point);
            if (a_opaque) {
                if (b_pixels.AlphaAt(at_b.x, at_b.y) > threshold) return true;
            } else if (b_opaque) {
                if (a_pixels.AlphaAt(at_a.x, at_a.y) > threshold) return true;
            } else if (a_pixels.AlphaAt(at_a.x, at_a.y) >= threshold
                && b_pixels.AlphaAt(at_b.x, at_b.y) >= threshold) {
                return true;
            }
        }
    return false;
}
