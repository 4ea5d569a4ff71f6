// A snapshot of one object: the object drawn alone into a new raster through
// a snapshot context, opened for the drawing when it is closed.

#include "QVObject.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVRedrawSurface.h"
#include "QVStack.h"

#include "QVBitmapEffects.h"
#include "QVGraphicsContext.h"

#include "QVGlobals.h"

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
