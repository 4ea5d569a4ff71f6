// A card redrawn through the tile cache: a 1920 by 1080 card showing 500
// controls, painted whole into a window surface through a new frame of the
// cache, then again after one control changed (only its tiles are drawn
// again and only its area is composited), beside drawing the whole card
// directly. And a 60-frame dissolve over 1920 by 1080 through the effect
// step beside pixman_image_composite32 on the same two pictures.

#include "QVCard.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVContext.h"
#include "QVGraphicsContext.h"
#include "QVRedrawSurface.h"
#include "QVTileCache.h"
#include "QVVisualEffectSteps.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <utility>
#include <vector>

namespace {

constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
constexpr uint32_t kControls = 500;

class FilledControl : public QVControl {
public:
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
    void Draw(QVContext& context, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override
    {
        QVColor color {};
        // The product is cut to its low 16 bits, which spreads consecutive ids far apart: id 1
        // gives 31153, id 2 gives 62306 and id 3 gives 27923, so neighbouring controls differ in
        // colour.
        color.red = uint16_t(GetId() * 2654435761u);
        color.green = m_shade;
        color.blue = 0x8000;
        context.SetForeground(color);
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        context.FillRect(GetRect(), QVShapeInset::kOnEdge);
        // A second shape, so that tiles are not of one colour.
        color.blue = 0xFFFF;
        context.SetForeground(color);
        QVRectangle inner = GetRect();
        inner.x += 5;
        inner.y += 5;
        inner.width = 20;
        inner.height = 10;
        context.FillRect(inner, QVShapeInset::kOnEdge);
    }
    // The green channel of the first rectangle. BM_TileCacheCardOneControlChanged raises it to
    // give one control new content without moving it.
    uint16_t m_shade { 0 };
};

struct CachedCard {
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    QVTileCache* cache = nullptr;
    QVHeadlessWindowSurface surface;
    std::vector<FilledControl*> controls;
    // The id the cache gave the black layer, carried from one Paint to the next. Zero means the
    // layer is not in the cache yet.
    uint32_t black_id = 0;

    CachedCard()
    {
        stack->SetRectValue({ 0, 0, kWidth, kHeight });
        card->SetParent(stack);
        card->SetSize(kWidth, kHeight);
        stack->AppendCard(card);
        stack->SetCurrentCard(card);
        // 25 columns by 20 rows of 72 by 50, overlapping their neighbours.
        for (uint32_t index = 0; index < kControls; index++) {
            auto* control = new FilledControl;
            control->SetIdValue(stack->NewObjectId());
            // The step of 76 by 54 is smaller than the size of 90 by 64, so neighbours overlap by
            // 14 across and 10 down. Index 262 is column 12, row 10, and lands at 912, 540; the
            // last row starts at 1026 and runs to 1090, past the card's bottom edge.
            control->SetRectValue({ int16_t(index % 25 * 76), int16_t(index / 25 * 54), 90, 64 });
            stack->AddControl(control);
            card->AddObject(control);
            controls.push_back(control);
        }
        card->Open();
        surface.SetSize(kWidth, kHeight);
        QVTileCacheCreate(32, 32u << 20, &cache);
        QVTileCacheSetCompositorType(cache, kQVTileCacheCompositorSoftware);
        QVGIntegerRectangle viewport { 0, 0, kWidth, kHeight };
        QVTileCacheSetViewport(cache, &viewport);
    }
    ~CachedCard()
    {
        // The cache goes first, while the card whose layers it rendered still exists. The stack
        // goes last because the card is closed and taken off as the current card before that.
        QVTileCacheDestroy(cache);
        card->Close();
        stack->SetCurrentCard(nullptr);
        delete stack;
    }
    static bool Black(void*, QVGContext* target, const QVGIntegerRectangle* bounds)
    {
        QVGContextSetFillRGBA(target, 0, 0, 0, 1);
        QVGContextBeginPath(target);
        QVGContextAddRectangle(target,
            { float(bounds->x), float(bounds->y), float(bounds->width), float(bounds->height) });
        QVGContextFill(target);
        return true;
    }
    // Renders one complete frame and shows part of it: the layers are submitted for the whole
    // card, and the area limits only what is composited to the surface.
    void Paint(const QVGIntegerRectangle& area)
    {
        // After a flush the layer ids held by the card and in black_id no longer name anything in
        // the cache, so both are forgotten before the frame starts and the layers are made anew.
        if (QVTileCacheIsFlushed(cache)) {
            card->ResetTileLayers();
            black_id = 0;
        }
        QVTileCacheBeginFrame(cache);
        card->RenderLayers(cache, QVGAffineTransformMakeIdentity(), { 0, 0, kWidth, kHeight });
        // At 8192 by 8192 the layer reaches well beyond the 1920 by 1080 viewport, so black lies
        // behind every part of the card.
        QVTileCacheLayer black { black_id, { 0, 0, 8192, 8192 }, true, { 0, 0, 8192, 8192 }, 255,
            29, Black, nullptr };
        QVTileCacheRenderScenery(cache, &black);
        // Rendering writes the layer's id into the local struct; unless it were kept, the next
        // frame would pass zero and ask for a new layer.
        black_id = black.id;
        QVTileCacheEndFrame(cache);
        QVGRegion* region = nullptr;
        QVGRegionCreate(region);
        QVGRegionSetRect(region, area);
        QVTileCacheComposite(cache, &surface, region);
        QVGRegionDestroy(region);
    }
};

void BM_TileCacheCardFullRedraw(benchmark::State& state)
{
    CachedCard drawn;
    for (auto _ : state) {
        // Without the flush, iterations after the first would find their tiles already drawn. It
        // also sends Paint through its branch that resets the layer ids.
        QVTileCacheFlush(drawn.cache);
        drawn.Paint({ 0, 0, kWidth, kHeight });
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kControls);
}
BENCHMARK(BM_TileCacheCardFullRedraw)->Unit(benchmark::kMillisecond);

void BM_TileCacheCardOneControlChanged(benchmark::State& state)
{
    CachedCard drawn;
    // Fills the cache and gives the layers their ids before timing begins, so the loop measures
    // updates alone.
    drawn.Paint({ 0, 0, kWidth, kHeight });
    FilledControl& control = *drawn.controls[262];
    QVRectangle rect = control.GetRect();
    QVGIntegerRectangle area { rect.x, rect.y, rect.width, rect.height };
    // The callback below is a lambda without captures that receives one untyped pointer, so the
    // cache and the area travel together in a pair.
    std::pair<QVTileCache*, QVGIntegerRectangle> pass { drawn.cache, area };
    for (auto _ : state) {
        // Each step changes the colour from the frame before. The 16-bit value wraps to where it
        // began after 16 steps of 0x1000.
        control.m_shade = uint16_t(control.m_shade + 0x1000);
        // What the stack's dirty rectangle does: every layer's tiles there.
        drawn.card->ForEachTileLayer(
            [](QVCard::TileLayer layer, void* data) {
                auto& pass = *static_cast<std::pair<QVTileCache*, QVGIntegerRectangle>*>(data);
                // A layer with id zero has nothing in the cache to invalidate.
                if (layer.id != 0) QVTileCacheUpdateScenery(pass.first, layer.id, &pass.second);
            },
            &pass);
        // For control 262 the area is 90 by 64 at 912, 540, so the composite covers 5,760 pixels
        // instead of 2,073,600.
        drawn.Paint(area);
    }
}
BENCHMARK(BM_TileCacheCardOneControlChanged)->Unit(benchmark::kMillisecond);

void BM_CardDrawDirect1920(benchmark::State& state)
{
    CachedCard drawn;
    // The fixture still builds its tile cache, but this benchmark leaves it idle and draws the
    // card straight into one raster.
    auto context = QVGraphicsContext::CreateWithRaster(kWidth, kHeight, kQVGHasAlpha);
    for (auto _ : state)
        drawn.card->Draw(*context, { 0, 0, kWidth, kHeight });
    state.SetItemsProcessed(int64_t(state.iterations()) * kControls);
}
BENCHMARK(BM_CardDrawDirect1920)->Unit(benchmark::kMillisecond);

// Two pictures of the window's size, the old and the new.
struct Pictures {
    std::vector<uint32_t> old_pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFFC02020);
    std::vector<uint32_t> new_pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFF2040C0);
    QVGImage* old_image = nullptr;
    QVGImage* new_image = nullptr;
    Pictures()
    {
        // Breaks up the flat colour of the old picture. As 1920 leaves 2 when divided by 7, the
        // marked pixels shift from row to row: columns 0, 7, 14 in the first, columns 5, 12, 19 in
        // the second.
        for (size_t i = 0; i < old_pixels.size(); i += 7)
            old_pixels[i] = 0xFFF0E0A0;
        // Every pixel has alpha 0xFF, so its premultiplied and plain forms are the same. A row
        // takes 1920 * 4 = 7680 bytes.
        QVGImageCreateWithRaster(
            { kQVGRasterFormatPremultiplied, kWidth, kHeight, kWidth * 4u, old_pixels.data() },
            old_image);
        QVGImageCreateWithRaster(
            { kQVGRasterFormatPremultiplied, kWidth, kHeight, kWidth * 4u, new_pixels.data() },
            new_image);
    }
    ~Pictures()
    {
        // The images were created over the vectors' memory. The destructor's body runs before the
        // members are destroyed, so they are released while that memory is still there.
        QVGImageRelease(old_image);
        QVGImageRelease(new_image);
    }
};

constexpr uint32_t kDissolveFrames = 60;

void BM_DissolveSixtyFrames(benchmark::State& state)
{
    Pictures pictures;
    QVHeadlessWindowSurface surface;
    surface.SetSize(kWidth, kHeight);
    // Frames run from 0 to 59 and the last argument is 59, so the final frame stands at the full
    // end of the dissolve.
    for (auto _ : state)
        for (uint32_t frame = 0; frame < kDissolveFrames; ++frame)
            QVVisualEffectDissolve({ 0, 0, kWidth, kHeight }, surface, pictures.old_image,
                pictures.new_image, 0, frame, kDissolveFrames - 1);
    state.SetItemsProcessed(int64_t(state.iterations()) * kDissolveFrames);
}
BENCHMARK(BM_DissolveSixtyFrames)->Unit(benchmark::kMillisecond);

// The peer: the same frames with pixman, the old picture copied over and the
// new one composited over it through a solid mask of the frame's opacity.
void BM_DissolveSixtyFramesPixman(benchmark::State& state)
{
    Pictures pictures;
    std::vector<uint32_t> window(size_t(kWidth) * kHeight);
    pixman_image_t* destination
        = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, window.data(), kWidth * 4);
    pixman_image_t* old_image = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kWidth, kHeight, pictures.old_pixels.data(), kWidth * 4);
    pixman_image_t* new_image = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, kWidth, kHeight, pictures.new_pixels.data(), kWidth * 4);
    for (auto _ : state)
        for (uint32_t frame = 0; frame < kDissolveFrames; ++frame) {
            // Copying the old picture again in every frame makes each blend start from it, not
            // from the mixture the previous frame left behind.
            pixman_image_composite32(
                PIXMAN_OP_SRC, old_image, nullptr, destination, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
            // Only the mask's alpha matters. Frame 0 gives 0, frame 30 gives 65535 * 30 / 59 =
            // 33322 and frame 59 gives 65535, which shows the new picture alone.
            pixman_color_t alpha { 0, 0, 0, uint16_t(0xFFFF * frame / (kDissolveFrames - 1)) };
            pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
            pixman_image_composite32(
                PIXMAN_OP_OVER, new_image, mask, destination, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
            // A mask is made for each frame, so it is released here; making and releasing it are
            // part of the measured time.
            pixman_image_unref(mask);
        }
    pixman_image_unref(new_image);
    pixman_image_unref(old_image);
    pixman_image_unref(destination);
    state.SetItemsProcessed(int64_t(state.iterations()) * kDissolveFrames);
}
BENCHMARK(BM_DissolveSixtyFramesPixman)->Unit(benchmark::kMillisecond);

} // namespace
