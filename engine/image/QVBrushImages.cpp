// The engine's built-in brush images, ids 101 to 136 (scripts name them 1
// to 36): invisible, buffered images made on first use from GIF bytes the
// engine carries, found by id after the open stacks. The brush, eraser and
// spray start with images 108, 102 and 134, made into shapes only once a
// shape, a tool cursor or a built-in image is first wanted.

#include "QVImage.h"
#include "QVImageEditor.h"
#include "QVImageReps.h"
#include "QVImages.h"

#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVLayerServices.h"
#include "QVScreen.h"

#include <cstddef>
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
// The default shapes wait to be made from the built-in images.
bool s_defaultShapesPending = false;
// Whether a built-in image went to a caller, which may have changed it.
bool s_brushImagesHandedOut = false;
// Set while the default shapes look in the open stacks only.
bool s_openStacksOnly = false;

struct DefaultShape {
    uint32_t id;
    QVTool tool;
};
constexpr DefaultShape kDefaultShapes[] = { { kDefaultBrush, QVTool::Brush },
    { kDefaultEraser, QVTool::Eraser }, { kDefaultSpray, QVTool::Spray } };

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

// The image of the id in the open stacks; null when none has it.
QVImage* StackShapeImage(uint32_t id)
{
    auto find = QVObjectTreeServicesGet().find_control_in_open_stacks;
    s_openStacksOnly = true;
    QVObject* found = find != nullptr ? find(kQVObjectTypeImage, id) : nullptr;
    s_openStacksOnly = false;
    return dynamic_cast<QVImage*>(found);
}

// The built-in image of the id, else the template image.
QVImage* BuiltInShapeImage(uint32_t id)
{
    MakeBrushImages();
    QVImage* image = s_brushImages[id - kFirstBrushImageId];
    if (image == nullptr) image = dynamic_cast<QVImage*>(g_templates.image);
    return image;
}

// The screen's cursor entry of a tool with a shape.
uint32_t CursorEntryOf(QVTool tool)
{
    switch (tool) {
    case QVTool::Brush: return kQVCursorEntryBrush;
    case QVTool::Eraser: return kQVCursorEntryEraser;
    default: return kQVCursorEntrySpray;
    }
}

} // namespace

QVObject* QVImageFindBuiltInImage(uint32_t id)
{
    if (id < kFirstBrushImageId || id >= kFirstBrushImageId + kBrushImageCount) return nullptr;
    if (s_openStacksOnly) return nullptr;
    // The default shapes are taken from the built-in images as they were
    // at start-up, before anyone can change one.
    QVImageResolveDefaultShapes();
    MakeBrushImages();
    s_brushImagesHandedOut = true;
    return s_brushImages[id - kFirstBrushImageId];
}

void QVImageBuiltInImagesFinalize()
{
    for (QVImage*& image : s_brushImages) {
        delete image;
        image = nullptr;
    }
    s_brushImagesMade = false;
    s_brushImagesHandedOut = false;
}

void QVImagePaintShapesInitialize()
{
    // An image of an open stack is used at once; the built-in ones wait,
    // unless one has been handed out since they were made.
    bool from_stacks = false;
    for (const DefaultShape& shape : kDefaultShapes)
        from_stacks = from_stacks || StackShapeImage(shape.id) != nullptr;
    if (from_stacks || s_brushImagesHandedOut) {
        s_defaultShapesPending = false;
        for (const DefaultShape& shape : kDefaultShapes) {
            QVImage* image = StackShapeImage(shape.id);
            if (image == nullptr) image = BuiltInShapeImage(shape.id);
            if (image != nullptr) image->SetAsShape(uint32_t(shape.tool));
        }
        return;
    }
    s_defaultShapesPending = true;
    if (QVScreen* screen = QVScreenGet()) {
        uint32_t entries = 0;
        for (const DefaultShape& shape : kDefaultShapes)
            entries |= uint32_t(1) << CursorEntryOf(shape.tool);
        screen->DeferCursors(entries, QVImageResolveDefaultShapes);
    }
}

void QVImageResolveDefaultShapes()
{
    QVScreen* screen = QVScreenGet();
    if (s_defaultShapesPending) {
        s_defaultShapesPending = false;
        // A tool cursor set while the shapes waited stays. Which ones still
        // wait is taken first: making a shape ends the deferrals.
        bool with_cursor[std::size(kDefaultShapes)];
        for (size_t index = 0; index < std::size(kDefaultShapes); index++)
            with_cursor[index]
                = screen != nullptr && screen->IsCursorDeferred(CursorEntryOf(kDefaultShapes[index].tool));
        for (size_t index = 0; index < std::size(kDefaultShapes); index++)
            if (QVImage* image = BuiltInShapeImage(kDefaultShapes[index].id))
                image->SetAsShape(uint32_t(kDefaultShapes[index].tool), with_cursor[index]);
    }
    if (screen != nullptr) screen->EndCursorDeferrals();
}

void QVImageForgetDefaultShapes()
{
    s_defaultShapesPending = false;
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
