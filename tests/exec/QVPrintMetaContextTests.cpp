// The print recording context: what a card's drawing records (flat lists
// under the root, groups only where a layer blends, state records shared
// until they change) and how a replay renders what the device can and
// rasterizes the rest with what lies beneath it.

#include "QVPrintMetaContext.h"

#include "QVGraphicsContext.h"

#include <QVGraphics.h>
#include <QVString.h>
#include <QVValue.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

QVRectangle Rect(int16_t x, int16_t y, uint16_t width, uint16_t height)
{
    QVRectangle rect {};
    rect.x = x;
    rect.y = y;
    rect.width = width;
    rect.height = height;
    return rect;
}

QVColor Color(uint16_t red, uint16_t green, uint16_t blue)
{
    QVColor color {};
    color.red = red;
    color.green = green;
    color.blue = blue;
    return color;
}

// A device that renders the kinds it is told to and rasterizes the rest into
// a raster of its own, logging each step.
class LogContext : public QVPrintMetaContext {
public:
    explicit LogContext(std::vector<QVPrintMarkKind> renders = {})
        : QVPrintMetaContext(Rect(0, 0, 100, 100))
        , m_renders(std::move(renders))
    {
    }
    bool CanRenderMark(const QVPrintMark* mark) override
    {
        for (QVPrintMarkKind kind : m_renders)
            if (kind == mark->kind) return true;
        return false;
    }
    void RenderMark(const QVPrintMark* mark) override
    {
        log.push_back("render " + std::to_string(mark->kind));
    }
    bool BeginRaster(const QVRectangle& bounds, QVContext*& r_context) override
    {
        log.push_back("raster " + std::to_string(bounds.x) + "," + std::to_string(bounds.y) + ","
            + std::to_string(bounds.width) + "," + std::to_string(bounds.height));
        raster = QVGraphicsContext::CreateWithRaster(100, 100, kQVGHasAlpha);
        r_context = raster.get();
        return raster != nullptr;
    }
    void EndRaster() override
    {
        log.push_back("end raster");
        raster.reset();
    }
    std::vector<std::string> log;
    std::unique_ptr<QVGraphicsContext> raster;

private:
    std::vector<QVPrintMarkKind> m_renders;
};

std::vector<QVPrintMarkKind> KindsOf(const QVPrintGroupMark* group)
{
    std::vector<QVPrintMarkKind> kinds;
    for (const QVPrintMark* mark = group->first; mark != nullptr; mark = mark->newer)
        kinds.push_back(mark->kind);
    return kinds;
}

QVGImage* MakeImage(QVGAlphaKind alpha)
{
    QVGContext* context = nullptr;
    QVGImage* image = nullptr;
    if (!QVGContextCreate(4, 4, alpha, context)) return nullptr;
    QVGContextCopyImage(context, image);
    QVGContextRelease(context);
    return image;
}

TEST(PrintMetaContext, AnOrdinaryCardRecordsAFlatListUnderTheRoot)
{
    LogContext context;
    context.BeginLayer(kQVGLayerIfNeeded);
    context.FillRect(Rect(0, 0, 100, 100), QVShapeInset::kOnEdge);
    context.BeginLayer(kQVGLayerIfNeeded);
    context.DrawLine(0, 0, 10, 10);
    context.EndLayer();
    context.FillRects(nullptr, 0);
    QVStringRef empty = nullptr;
    ASSERT_TRUE(
        QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(""), 0, &empty));
    context.DrawText(1, 1, empty, nullptr, QVTextBackdrop::kFilled, QVTextBreaking::kWhole,
        QVTextDirection::kLeftToRight);
    QVValueRelease(empty);
    context.EndLayer();
    const std::vector<QVPrintMarkKind> expected = { kQVPrintMarkRectangle, kQVPrintMarkLine };
    EXPECT_EQ(KindsOf(context.GetRoot()), expected);

    // A layer with less than full opacity is a group of its own.
    context.SetOpacity(128);
    context.BeginLayer(kQVGLayerIfNeeded);
    context.SetOpacity(255);
    context.FillRect(Rect(5, 5, 5, 5), QVShapeInset::kOnEdge);
    context.EndLayer();
    ASSERT_EQ(context.GetRoot()->last->kind, kQVPrintMarkGroup);
    const auto* group = static_cast<const QVPrintGroupMark*>(context.GetRoot()->last);
    EXPECT_EQ(group->opacity, 128);
    EXPECT_EQ(KindsOf(group), std::vector<QVPrintMarkKind> { kQVPrintMarkRectangle });
}

TEST(PrintMetaContext, OnlyAnImageThatBlendsIsGrouped)
{
    QVGImage* opaque = MakeImage(kQVGOpaque);
    QVGImage* clear = MakeImage(kQVGHasAlpha);
    ASSERT_NE(opaque, nullptr);
    ASSERT_NE(clear, nullptr);
    LogContext context;
    QVImageDescriptor descriptor {};
    descriptor.scale_x = descriptor.scale_y = 1;
    descriptor.image = opaque;
    context.DrawImage(descriptor, 0, 0, 4, 4, 10, 10);
    descriptor.image = clear;
    context.DrawImage(descriptor, 0, 0, 4, 4, 20, 20);
    const std::vector<QVPrintMarkKind> expected = { kQVPrintMarkImage, kQVPrintMarkGroup };
    EXPECT_EQ(KindsOf(context.GetRoot()), expected);
    // The image mark's clip is its destination within the clip.
    const QVPrintMark* image = context.GetRoot()->first;
    EXPECT_EQ(image->clip.x, 10);
    EXPECT_EQ(image->clip.width, 4);
    EXPECT_EQ(context.GetClipBounds().width, 100);
    QVGImageRelease(opaque);
    QVGImageRelease(clear);
}

TEST(PrintMetaContext, StateRecordsAreSharedUntilTheyChange)
{
    LogContext context;
    context.SetForeground(Color(0xFFFF, 0, 0));
    context.FillRect(Rect(0, 0, 10, 10), QVShapeInset::kOnEdge);
    context.FillRect(Rect(10, 0, 10, 10), QVShapeInset::kOnEdge);
    // Only the fill style changes after a mark: the fresh record starts from
    // the standard black, not from the red set before.
    context.SetFillStyle(kQVFillStyleStippled, nullptr, 0, 0);
    context.FillRect(Rect(20, 0, 10, 10), QVShapeInset::kOnEdge);
    const QVPrintMark* first = context.GetRoot()->first;
    const QVPrintMark* second = first->newer;
    const QVPrintMark* third = second->newer;
    EXPECT_EQ(first->fill, second->fill);
    EXPECT_EQ(first->fill->color.red, 0xFFFF);
    ASSERT_NE(third->fill, first->fill);
    EXPECT_EQ(third->fill->color.red, 0);
    EXPECT_EQ(third->fill->style, kQVFillStyleStippled);
    EXPECT_EQ(first->stroke, nullptr);

    // An inside stroke records the stroke width as its inset.
    context.SetLineAttributes(3, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
    context.DrawRect(Rect(0, 0, 50, 50), QVShapeInset::kInside);
    const auto* inside = static_cast<const QVPrintRectangleMark*>(context.GetRoot()->last);
    ASSERT_NE(inside->stroke, nullptr);
    EXPECT_EQ(inside->inset_width, 3);
    EXPECT_EQ(inside->stroke->width, 3);
}

TEST(PrintMetaContext, ALayerWhoseEffectsNeedNothingRecordsNothing)
{
    LogContext context;
    EXPECT_FALSE(context.BeginLayerWithEffects(nullptr, Rect(10, 10, 0, 5)));
    EXPECT_EQ(context.GetRoot()->first, nullptr);
}

TEST(PrintMetaContext, ReplayRendersWhatTheDeviceCanAndRastersTheRestWithWhatIsBeneath)
{
    LogContext context({ kQVPrintMarkRectangle });
    context.FillRect(Rect(0, 0, 100, 100), QVShapeInset::kOnEdge);
    context.ClipToRect(Rect(10, 10, 20, 20));
    context.DrawLine(0, 0, 50, 50);
    context.ClearClip();
    context.FillRect(Rect(60, 60, 10, 10), QVShapeInset::kOnEdge);
    // Two in a row share one raster over both.
    context.ClipToRect(Rect(0, 0, 10, 10));
    context.DrawLine(0, 0, 50, 50);
    context.ClearClip();
    context.ClipToRect(Rect(40, 50, 10, 10));
    context.DrawLine(0, 0, 50, 50);
    context.Execute();
    const std::vector<std::string> expected = { "render 4", "raster 10,10,20,20", "end raster",
        "render 4", "raster 0,0,50,60", "end raster" };
    EXPECT_EQ(context.log, expected);
}

// Rasters get four pixels a unit each way, fewer where that would pass
// 64 Mi pixels, none where even one would.
TEST(PrintMetaContext, RastersAreFourTimesTheCardsResolutionUnlessTooLarge)
{
    const struct {
        uint16_t width, height;
        uint32_t scale;
    } cases[] = {
        { 100, 100, 4 },
        { 2048, 2048, 4 },
        { 3000, 3000, 2 },
        { 6000, 6000, 1 },
        { 10000, 10000, 0 },
        { 0, 50, 0 },
    };
    for (const auto& test : cases)
        EXPECT_EQ(QVPrintRasterScale(Rect(0, 0, test.width, test.height)), test.scale)
            << test.width << " x " << test.height;
}

} // namespace
