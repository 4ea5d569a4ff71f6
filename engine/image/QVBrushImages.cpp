// The engine's built-in brush images, ids 101 to 136 (scripts name them 1
// to 36): invisible, buffered images made on first use from GIF bytes the
// engine carries, found by id after the open stacks. The brush, eraser and
// spray start with images 108, 102 and 134.

#include "QVImage.h"
#include "QVImageEditor.h"
#include "QVImageReps.h"
#include "QVImages.h"

#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVLayerServices.h"

#include <cstdint>
#include <iterator>
#include <new>

namespace {

struct BrushImageData {
    const uint8_t* bytes;
    uint32_t size;
    uint16_t side;
};

#include "QVBrushImagesData.inc"

constexpr uint32_t kFirstBrushImageId = 101;
constexpr uint32_t kBrushImageCount = std::size(kBrushImageData);
constexpr uint32_t kDefaultBrush = 108;
constexpr uint32_t kDefaultEraser = 102;
constexpr uint32_t kDefaultSpray = 134;

QVImage* s_brushImages[kBrushImageCount] {};
bool s_brushImagesMade = false;

QVImage* MakeBrushImage(uint32_t index)
{
    const BrushImageData& data = kBrushImageData[index];
    QVImage* image = QVImageCreateHiddenFromBytes(data.bytes, data.size, data.side);
    if (image == nullptr) return nullptr;
    image->SetIdValue(kFirstBrushImageId + index);
    image->SetFlag(true, kQVImageFlagAlwaysBuffer);
    const int16_t hot = int16_t(data.side > 1 ? data.side / 2 : 1);
    image->SetHotSpot(hot, hot);
    return image;
}

void MakeBrushImages()
{
    if (s_brushImagesMade) return;
    s_brushImagesMade = true;
    for (uint32_t index = 0; index < kBrushImageCount; index++)
        s_brushImages[index] = MakeBrushImage(index);
}

// The image of the id in the open stacks, else the built-in one, else the
// template image.
QVImage* ShapeImage(uint32_t id)
{
    auto find = QVObjectTreeServicesGet().find_control_in_open_stacks;
    QVObject* found = find != nullptr ? find(kQVObjectTypeImage, id) : nullptr;
    if (found == nullptr) found = QVImageFindBuiltInImage(id);
    auto* image = dynamic_cast<QVImage*>(found);
    if (image == nullptr) image = dynamic_cast<QVImage*>(g_templates.image);
    return image;
}

} // namespace

QVObject* QVImageFindBuiltInImage(uint32_t id)
{
    if (id < kFirstBrushImageId || id >= kFirstBrushImageId + kBrushImageCount) return nullptr;
    MakeBrushImages();
    return s_brushImages[id - kFirstBrushImageId];
}

void QVImageBuiltInImagesFinalize()
{
    for (QVImage*& image : s_brushImages) {
        delete image;
        image = nullptr;
    }
    s_brushImagesMade = false;
}

void QVImagePaintShapesInitialize()
{
    struct Default {
        uint32_t id;
        QVTool tool;
    };
    for (const Default& shape : { Default { kDefaultBrush, QVTool::Brush },
             Default { kDefaultEraser, QVTool::Eraser }, Default { kDefaultSpray, QVTool::Spray } }) {
        if (QVImage* image = ShapeImage(shape.id)) image->SetAsShape(uint32_t(shape.tool));
    }
}

QVImage* QVImageCreateHiddenFromBytes(const uint8_t* bytes, uint32_t size, uint16_t side)
{
    QVImageRep* rep = nullptr;
    if (!QVImageRepCreateWithEncodedData(bytes, size, rep)) return nullptr;
    auto* image = new (std::nothrow) QVImage;
    if (image == nullptr) {
        rep->Release();
        return nullptr;
    }
    image->SetRectValue({ 0, 0, side, side });
    image->SetFlag(false, kQVObjectFlagVisible);
    image->SetRep(rep);
    rep->Release();
    return image;
}
