// A stack and its cards drawn: what a card asks of the drawing interface
// and in which order and clip, the pixels a paint of the headless window and
// a snapshot hold, the window mask limiting redraws and snapshots, and the
// snapshot of one object.

#include "MessageTestSupport.h"

#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVStackDrawingState.h"
#include "QVStackView.h"
#include "QVStackWindow.h"

#include "QVContext.h"
#include "QVGraphicsContext.h"
#include "QVTileCache.h"

#include "QVStatement.h"
#include "QVVisibilityCommands.h"
#include "QVVisualEffectQueue.h"

#include "QVEngineStartup.h"
#include "QVGlobals.h"
#include "QVRedraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Rect(const QVRectangle& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width)
        + "," + std::to_string(rect.height);
}

std::string Colour(const QVColor& color)
{
    return std::to_string(color.red >> 8) + "," + std::to_string(color.green >> 8) + ","
        + std::to_string(color.blue >> 8);
}

QVColor Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    QVColor color {};
    color.red = uint16_t(red * 257);
    color.green = uint16_t(green * 257);
    color.blue = uint16_t(blue * 257);
    return color;
}

// A context that keeps one line for each call that shows what was drawn
// where: colours, fills, strokes, clips and the state stack.
class RecordingContext : public QVContext {
public:
    std::vector<std::string> calls;
    QVContextType type { kQVContextTypeScreen };

    void BeginLayer(QVGLayerForce) override { }
    bool BeginLayerWithEffects(const QVBitmapEffects*, const QVRectangle&) override { return true; }
    void EndLayer() override { }
    QVContextType GetType() override { return type; }
    bool SetOpaqueHint(bool) override { return false; }
    void Save() override { calls.push_back("save"); }
    void Restore() override { calls.push_back("restore"); }
    void ClipToRect(const QVRectangle& rect) override { calls.push_back("clip " + Rect(rect)); }
    void SetDeviceAlignedClip(const QVRectangle&) override { }
    QVRectangle GetClipBounds() override { return {}; }
    void ClearClip() override { }
    void SetOrigin(int16_t, int16_t) override { }
    void ClearOrigin() override { }
    void SetQuality(QVDrawQuality) override { }
    void SetInk(uint8_t) override { }
    uint8_t GetInk() override { return kQVInkSrcCopy; }
    void SetOpacity(uint8_t) override { }
    uint8_t GetOpacity() override { return 255; }
    void SetForeground(const QVColor& color) override { calls.push_back("fore " + Colour(color)); }
    void SetBackground(const QVColor&) override { }
    void SetDashes(uint16_t, const uint8_t*, uint16_t) override { }
    void SetFillStyle(uint16_t, QVPattern*, int16_t, int16_t) override { }
    void GetFillStyle(uint16_t& r_style, QVPattern*& r_pattern, int16_t& r_x, int16_t& r_y) override
    {
        r_style = 0;
        r_pattern = nullptr;
        r_x = r_y = 0;
    }
    void SetLineAttributes(uint16_t, uint16_t, uint16_t, uint16_t) override { }
    void GetLineAttributes(uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap, uint16_t& r_join) override
    {
        r_width = r_style = r_cap = r_join = 0;
    }
    void SetMiterLimit(double) override { }
    double GetMiterLimit() override { return 10.0; }
    void SetGradientFill(const QVGradientFill*) override { }
    void DrawLine(int16_t, int16_t, int16_t, int16_t) override { calls.push_back("line"); }
    void DrawLines(const QVPoint* points, uint16_t count, QVLineClosure) override
    {
        std::string line = "lines";
        for (uint16_t index = 0; index < count; index++)
            line += " " + std::to_string(points[index].x) + "," + std::to_string(points[index].y);
        calls.push_back(line);
    }
    void DrawSegments(const QVPathSegment*, uint16_t) override { calls.push_back("segments"); }
    void DrawText(float, int16_t, QVStringRef, QVFont*, QVTextBackdrop, QVTextBreaking,
        QVTextDirection) override { }
    void DrawTextWithFont(float, int16_t, QVStringRef, uint32_t, uint32_t, QVFont*, QVTextBackdrop,
        QVTextBreaking, QVTextDirection) override { }
    void DrawRect(const QVRectangle& rect, QVShapeInset) override { calls.push_back("rect " + Rect(rect)); }
    void FillRect(const QVRectangle& rect, QVShapeInset) override { calls.push_back("fill " + Rect(rect)); }
    void FillRects(const QVRectangle*, uint16_t) override { calls.push_back("fills"); }
    void FillPolygon(const QVPoint*, uint16_t) override { calls.push_back("polygon"); }
    void DrawRoundRect(const QVRectangle&, uint16_t, QVShapeInset) override { }
    void FillRoundRect(const QVRectangle&, uint16_t, QVShapeInset) override { }
    void DrawArc(const QVRectangle&, uint16_t, uint16_t, QVShapeInset) override { }
    void DrawSegmentArc(const QVRectangle&, uint16_t, uint16_t, QVShapeInset) override { }
    void FillArc(const QVRectangle& rect, uint16_t, uint16_t, QVShapeInset) override
    {
        calls.push_back("disc " + Rect(rect));
    }
    void DrawPath(const QVPath*) override { }
    void FillPath(const QVPath*, QVGFillRule) override { }
    void DrawImage(const QVImageDescriptor&, int16_t, int16_t, uint16_t, uint16_t, int16_t, int16_t) override { }
    void DrawLink(QVStringRef, const QVRectangle&) override { }
    void DrawTheme(uint32_t, const QVWidgetInfo*) override { }
    bool LockGContext(QVGContext*& r_context) override
    {
        r_context = nullptr;
        return false;
    }
    void UnlockGContext(QVGContext*) override { }
    QVGAffineTransform GetDeviceTransform() override { return QVGAffineTransformMakeIdentity(); }
    uint32_t GetDepth() override { return 32; }
    QVColor GetBlackColor() override { return Rgb(0, 0, 0); }
    QVColor GetWhiteColor() override { return Rgb(255, 255, 255); }
    QVColor GetGrayColor() override { return Rgb(128, 128, 128); }
    QVColor GetBackgroundColor() override { return Rgb(192, 192, 192); }
};

// A control that fills its rectangle in its colour, noting each drawing (its
// name, the dirty rectangle, and whether it was open) in a shared log.
class PaintedControl : public TestControl {
public:
    PaintedControl(std::vector<std::string>& log, const char* name, QVColor color)
        : m_log(log)
        , m_name(name)
        , m_color(color)
    {
    }
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override
    {
        m_log.push_back(std::string("draw ") + m_name + " " + Rect(dirty)
            + (isolation == QVDrawIsolation::Isolated ? " alone" : "")
            + (IsOpen() ? "" : " closed"));
        // Among the others the control blends itself, through a layer as
        // the controls do; as a sprite the compositor does.
        const bool blends = isolation == QVDrawIsolation::AmongOthers && sprite == QVDrawSprite::No;
        if (blends) {
            context.SetInk(GetInkValue());
            context.SetOpacity(uint8_t(std::min<uint32_t>(GetBlendLevelByte(), 100) * 255 / 100));
            context.BeginLayer(kQVGLayerIfNeeded);
        }
        context.SetForeground(m_color);
        context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
        context.FillRect(GetRect(), QVShapeInset::kOnEdge);
        if (blends) context.EndLayer();
    }

    void MarkSelected() { m_stateFlags |= kQVObjectStateSelected; }

private:
    std::vector<std::string>& m_log;
    const char* m_name;
    QVColor m_color;
};

constexpr QVRectangle kDisplay { 0, 0, 1600, 900 };

// A 40 by 30 stack with one card, opened modeless unless asked otherwise.
struct RenderTree {
    RenderTree()
    {
        QVStackViewSetDisplay(kDisplay);
        tree.stack->SetRectValue({ 100, 50, 40, 30 });
        tree.stack->AppendCard(tree.card);
        tree.card->SetSize(40, 30);
    }
    ~RenderTree()
    {
        tree.stack->Close();
        tree.card->RemoveFrom(tree.stack->CardsRing());
        QVStackViewSetDisplay(saved_display);
        QVStackSetWindowMaskMaker(nullptr);
        g_properties.look_and_feel = saved_look;
    }
    bool Open(uint32_t mode = kQVStackModeModeless)
    {
        return tree.stack->OpenInMode(tree.stack->GetRect(), mode, nullptr, 0, 0) == 1;
    }
    PaintedControl* Add(const char* name, const QVRectangle& rect, QVColor color)
    {
        auto* control = new PaintedControl(log, name, color);
        control->SetIdValue(tree.stack->NewObjectId());
        control->SetRectValue(rect);
        tree.stack->AddControl(control);
        tree.card->AddObject(control);
        return control;
    }
    void SetBackground(QVObject* object, QVColor color)
    {
        QVExecContext context;
        QVNamedColor named {};
        named.color = color;
        object->SetBackgroundColor(context, 0, named);
    }
    std::vector<std::string> log;
    QVRectangle saved_display = QVStackViewGetDisplay();
    uint32_t saved_look = g_properties.look_and_feel;
    message_test::MessageTree tree { "" };
};

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGrey = 0xFFC0C0C0;

uint32_t PixelOf(QVGImage* image, uint32_t x, uint32_t y)
{
    uint32_t pixel = 0;
    return image != nullptr && QVGImageGetPixel(image, x, y, pixel) ? pixel : 0xDEADBEEF;
}

// A mask image of the size whose left half is opaque and right half clear.
QVGImage* HalfMask(uint32_t width, uint32_t height)
{
    std::vector<uint32_t> pixels(size_t(width) * height, 0);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width / 2; x++) pixels[size_t(y) * width + x] = 0xFF000000;
    QVGRaster raster { kQVGRasterFormatPremultiplied, width, height, width * 4, pixels.data() };
    QVGImage* image = nullptr;
    return QVGImageCreateWithRaster(raster, image) ? image : nullptr;
}

} // namespace

TEST(QVCardDrawing, BackgroundThenControlsBottomFirstThenSelection)
{
    RenderTree render;
    ASSERT_TRUE(render.Open());
    render.SetBackground(render.tree.card, Rgb(10, 20, 30));
    render.Add("low", { 2, 2, 10, 10 }, Rgb(255, 0, 0));
    PaintedControl* high = render.Add("high", { 5, 5, 10, 10 }, Rgb(0, 0, 255));
    PaintedControl* hidden = render.Add("hidden", { 20, 2, 5, 5 }, Rgb(0, 255, 0));
    render.Add("away", { 30, 20, 5, 5 }, Rgb(0, 255, 0));
    hidden->SetFlagOff(kQVObjectFlagVisible);
    high->MarkSelected();

    RecordingContext context;
    render.tree.card->Draw(context, { 0, 0, 20, 20 });
    // The background fills the dirty rectangle in the card's colour; each
    // control that meets it draws clipped to itself, in layer order; the
    // invisible one and the one outside draw nothing.
    ASSERT_GE(context.calls.size(), 2u);
    EXPECT_EQ(context.calls[0], "fore 10,20,30");
    EXPECT_EQ(context.calls[1], "fill 0,0,20,20");
    EXPECT_EQ(render.log, (std::vector<std::string> { "draw low 2,2,10,10", "draw high 5,5,10,10" }));
    std::vector<std::string> clips;
    for (const std::string& call : context.calls)
        if (call.rfind("clip", 0) == 0) clips.push_back(call);
    EXPECT_EQ(clips, (std::vector<std::string> { "clip 2,2,10,10", "clip 5,5,10,10" }));
    // Only the selected control shows its eight handles, after every
    // control drew.
    std::vector<std::string> discs;
    for (const std::string& call : context.calls)
        if (call.rfind("disc", 0) == 0) discs.push_back(call);
    EXPECT_EQ(discs,
        (std::vector<std::string> { "disc 1,1,8,8", "disc 6,1,8,8", "disc 11,1,8,8",
            "disc 1,6,8,8", "disc 11,6,8,8", "disc 1,11,8,8", "disc 6,11,8,8",
            "disc 11,11,8,8" }));

    // The redraw around a selected control reaches 5 pixels beyond it.
    render.tree.stack->DirtyAll();
    ASSERT_TRUE(render.tree.stack->PaintWindow());
    high->InvalidateWithHandles(high->GetRect());
    EXPECT_EQ(Rect(render.tree.stack->GetWindow()->update_bounds), "0,0,20,20");

    // With invisible objects shown the hidden control draws too.
    render.log.clear();
    render.tree.stack->SetShowInvisiblesMode(QVStackInvisibles::Shown);
    RecordingContext shown;
    render.tree.card->Draw(shown, { 0, 0, 40, 30 });
    EXPECT_EQ(render.log,
        (std::vector<std::string> { "draw low 2,2,10,10", "draw high 5,5,10,10",
            "draw hidden 20,2,5,5", "draw away 30,20,5,5" }));
}

TEST(QVCardDrawing, BorderFollowsShowBorderLookAndDirtyRectangle)
{
    constexpr uint32_t kLookMacintosh = 4;
    constexpr uint32_t kLookWindows95 = 5;
    struct Case {
        const char* what;
        bool show_border;
        uint32_t look;
        uint32_t mode;
        QVRectangle dirty;
        // The number of strokes drawn (border rectangles and the menu
        // border's three lines).
        size_t rects;
        size_t lines;
    };
    const Case kCases[] = {
        { "no showBorder", false, kLookWindows95, kQVStackModeModeless, { 0, 0, 40, 30 }, 0, 0 },
        { "plain border", true, kLookWindows95, kQVStackModeModeless, { 0, 0, 40, 30 }, 1, 0 },
        { "modeless under the menu look", true, kLookMacintosh, kQVStackModeModeless,
            { 0, 0, 40, 30 }, 1, 0 },
        { "pulldown under the menu look", true, kLookMacintosh, kQVStackModePulldown,
            { 0, 0, 40, 30 }, 1, 3 },
        { "dirty clear of the border", true, kLookWindows95, kQVStackModeModeless,
            { 5, 5, 10, 10 }, 0, 0 },
    };
    for (const Case& test : kCases) {
        RenderTree render;
        g_properties.look_and_feel = test.look;
        ASSERT_TRUE(render.Open(test.mode)) << test.what;
        QVCard& card = *render.tree.card;
        card.SetFlag(test.show_border, kQVObjectFlagShowBorder);
        card.SetFlagOff(kQVObjectFlagThreeD);
        card.SetBorderWidthValue(2);
        RecordingContext context;
        card.DrawBorder(context, test.dirty);
        size_t rects = 0;
        size_t lines = 0;
        for (const std::string& call : context.calls) {
            if (call.rfind("lines", 0) == 0)
                lines++;
            else if (call.rfind("rect", 0) == 0 || call.rfind("fill", 0) == 0)
                rects++;
        }
        EXPECT_EQ(rects != 0, test.rects != 0) << test.what;
        EXPECT_EQ(lines, test.lines) << test.what;
        EXPECT_EQ(card.GetBorderDrawWidth(), test.lines != 0 ? 3 : 2) << test.what;
    }
    // A printer never gets the border.
    RenderTree render;
    ASSERT_TRUE(render.Open());
    render.tree.card->SetFlagOn(kQVObjectFlagShowBorder);
    RecordingContext printer;
    printer.type = kQVContextTypePrinter;
    render.tree.card->DrawBorder(printer, { 0, 0, 40, 30 });
    EXPECT_TRUE(printer.calls.empty());
}

TEST(QVStackRender, APaintRequestDrawsTheCardIntoTheWindowSurface)
{
    RenderTree render;
    ASSERT_TRUE(render.Open());
    QVStack& stack = *render.tree.stack;
    render.SetBackground(render.tree.card, Rgb(255, 0, 0));
    render.Add("blue", { 30, 20, 5, 5 }, Rgb(0, 0, 255));
    stack.DirtyAll();
    // The main loop's flush paints the window; a second flush has nothing
    // left to paint.
    EXPECT_NE(g_pendingWork & kQVPendingWorkRedraw, 0u);
    QVEngineFlushPending(kQVPendingWorkRedraw);
    const QVStackWindowRecord& window = *stack.GetWindow();
    EXPECT_EQ(window.paint_count, 1u);
    EXPECT_FALSE(window.update_pending);
    ASSERT_NE(window.surface, nullptr);
    EXPECT_EQ(window.surface->GetWidth(), 40u);
    EXPECT_EQ(window.surface->GetHeight(), 30u);
    EXPECT_EQ(window.surface->GetPixel(0, 0), kRed);
    EXPECT_EQ(window.surface->GetPixel(32, 22), kBlue);
    QVEngineFlushPending(kQVPendingWorkRedraw);
    EXPECT_EQ(window.paint_count, 1u);

    // A locked screen keeps the marks until it is unlocked.
    render.SetBackground(render.tree.card, Rgb(192, 192, 192));
    QVRedrawLockScreen();
    stack.DirtyRect({ 0, 0, 10, 10 });
    QVEngineFlushPending(kQVPendingWorkRedraw);
    EXPECT_EQ(window.paint_count, 1u);
    QVRedrawUnlockScreen();
    QVEngineFlushPending(kQVPendingWorkRedraw);
    EXPECT_EQ(window.paint_count, 2u);
    EXPECT_EQ(window.surface->GetPixel(5, 5), kGrey);

    // At twice the scale the window and its pixels double.
    stack.SetScaleFactor(2);
    stack.DirtyAll();
    ASSERT_TRUE(stack.PaintWindow());
    EXPECT_EQ(window.surface->GetWidth(), 80u);
    EXPECT_EQ(window.surface->GetPixel(65, 45), kBlue);
    EXPECT_EQ(window.surface->GetPixel(59, 39), kGrey);
}

// A card given a new size draws again only the strips it gained; with a
// border, whose edges move, the whole card.
TEST(QVStackRender, ACardThatGrowsRedrawsOnlyWhatItGained)
{
    for (bool border : { false, true }) {
        SCOPED_TRACE(border ? "with a border" : "without a border");
        RenderTree render;
        ASSERT_TRUE(render.Open());
        QVStack& stack = *render.tree.stack;
        QVCard& card = *render.tree.card;
        card.SetFlag(border, kQVObjectFlagShowBorder);
        render.Add("left", { 2, 2, 5, 5 }, Rgb(0, 0, 255));
        render.Add("right", { 30, 20, 5, 5 }, Rgb(0, 200, 0));
        stack.DirtyAll();
        ASSERT_TRUE(stack.PaintWindow());
        // Narrower and shorter: nothing appears.
        render.log.clear();
        card.SetSizeAndInvalidate(20, 15);
        stack.PaintWindow();
        auto drawn = [&](const char* name) {
            for (const std::string& line : render.log)
                if (line.rfind(std::string("draw ") + name + " ", 0) == 0) return true;
            return false;
        };
        EXPECT_EQ(drawn("left"), border);
        EXPECT_EQ(card.GetRect().width, 20);
        EXPECT_EQ(card.GetRect().height, 15);
        // Wider again: the strip on the right, and the control in it.
        render.log.clear();
        card.SetSizeAndInvalidate(40, 15);
        stack.PaintWindow();
        EXPECT_EQ(drawn("left"), border);
        // Taller again: the strip along the bottom.
        render.log.clear();
        card.SetSizeAndInvalidate(40, 30);
        ASSERT_TRUE(stack.PaintWindow());
        EXPECT_TRUE(drawn("right"));
        EXPECT_EQ(drawn("left"), border);
    }
}

TEST(QVStackRender, AWindowJustShownIsPaintedWhole)
{
    RenderTree render;
    render.SetBackground(render.tree.card, Rgb(255, 0, 0));
    g_pendingWork &= ~kQVPendingWorkRedraw;
    ASSERT_TRUE(render.Open());
    EXPECT_NE(g_pendingWork & kQVPendingWorkRedraw, 0u);
    QVEngineFlushPending(kQVPendingWorkRedraw);
    const QVStackWindowRecord& window = *render.tree.stack->GetWindow();
    ASSERT_NE(window.surface, nullptr);
    EXPECT_EQ(window.paint_count, 1u);
    EXPECT_EQ(window.surface->GetPixel(0, 0), kRed);
    EXPECT_EQ(window.surface->GetPixel(39, 29), kRed);
    // Painted once, it waits for the next mark.
    EXPECT_FALSE(render.tree.stack->PaintWindow());
}

TEST(QVStackRender, SurfacesAndSnapshotsPastTheLargestRasterAreRefused)
{
    RenderTree render;
    QVStack& stack = *render.tree.stack;
    QVStackViewSetDisplay({ 0, 0, 30000, 30000 });
    stack.SetRectValue({ 0, 0, 20000, 20000 });
    render.tree.card->SetSize(20000, 20000);
    ASSERT_TRUE(render.Open());
    stack.DirtyAll();
    EXPECT_FALSE(stack.PaintWindow());
    EXPECT_EQ(stack.GetWindow()->paint_count, 0u);
    stack.CaptureSnapshot({ 0, 0, 20000, 20000 });
    EXPECT_EQ(stack.GetSnapshot(), nullptr);
    QVSnapshotRequest whole { nullptr, nullptr, 1.0f, QVSnapshotEffects::Without };
    EXPECT_EQ(render.tree.card->Snapshot(whole), nullptr);
    // A part of it within the limit is captured.
    stack.CaptureSnapshot({ 0, 0, 100, 100 });
    EXPECT_NE(stack.GetSnapshot(), nullptr);
}

TEST(QVStackRender, CaptureSnapshotHoldsWhatTheWindowShows)
{
    RenderTree render;
    QVStack& stack = *render.tree.stack;
    render.SetBackground(render.tree.card, Rgb(255, 0, 0));
    render.Add("blue", { 10, 10, 5, 5 }, Rgb(0, 0, 255));
    // A closed stack captures nothing.
    stack.CaptureSnapshot({ 0, 0, 40, 30 });
    EXPECT_EQ(stack.GetSnapshot(), nullptr);

    ASSERT_TRUE(render.Open());
    stack.CaptureSnapshot({ 8, 8, 100, 100 });
    QVGImage* snapshot = stack.GetSnapshot();
    ASSERT_NE(snapshot, nullptr);
    // Clipped to the card: from (8, 8) to its far corner.
    EXPECT_EQ(QVGImageGetWidth(snapshot), 32u);
    EXPECT_EQ(QVGImageGetHeight(snapshot), 22u);
    EXPECT_EQ(PixelOf(snapshot, 0, 0), kRed);
    EXPECT_EQ(PixelOf(snapshot, 3, 3), kBlue);

    // Another stack takes the snapshot over.
    QVStack other;
    other.TakeSnapshot(stack);
    EXPECT_EQ(other.GetSnapshot(), snapshot);
    EXPECT_EQ(stack.GetSnapshot(), nullptr);

    // A rectangle the card does not show captures nothing.
    stack.CaptureSnapshot({ 100, 100, 10, 10 });
    EXPECT_EQ(stack.GetSnapshot(), nullptr);
}

// A marked rectangle reaches the update region through the view's transform
// at any scale, and back at scale 1 as it is; a mark inside what already
// waits to be painted leaves the region as it is.
TEST(QVStackRender, MarksFollowTheViewsScale)
{
    RenderTree render;
    ASSERT_TRUE(render.Open());
    QVStack& stack = *render.tree.stack;
    const QVStackWindowRecord& window = *stack.GetWindow();
    struct Case {
        int32_t scale;
        const char* marked;
    };
    for (Case test : { Case { 2, "4,6,8,10" }, Case { 1, "2,3,4,5" } }) {
        stack.SetScaleFactor(test.scale);
        ASSERT_TRUE(stack.PaintWindow());
        stack.DirtyRect({ 2, 3, 4, 5 });
        EXPECT_EQ(Rect(window.update_bounds), test.marked) << "scale " << test.scale;
    }
    stack.DirtyAll();
    std::string whole = Rect(window.update_bounds);
    uint32_t marked = window.dirty_rect_count;
    stack.DirtyAll();
    stack.DirtyRect({ 5, 5, 5, 5 });
    EXPECT_EQ(Rect(window.update_bounds), whole);
    EXPECT_EQ(window.dirty_rect_count, marked + 2) << "each mark is counted";
}

TEST(QVStackRender, TheWindowMaskLimitsRedrawsAndSnapshots)
{
    RenderTree render;
    ASSERT_TRUE(render.Open());
    QVStack& stack = *render.tree.stack;
    render.SetBackground(render.tree.card, Rgb(255, 0, 0));
    const QVStackWindowRecord& window = *stack.GetWindow();
    stack.DirtyAll();
    ASSERT_TRUE(stack.PaintWindow());

    stack.SetWindowMask(HalfMask(20, 30));
    ASSERT_NE(stack.GetWindowMask(), nullptr);
    EXPECT_EQ(Rect(stack.GetWindowMaskBounds()), "0,0,20,30");
    // Setting the mask redraws what it lets through.
    EXPECT_EQ(Rect(window.update_bounds), "0,0,20,30");
    ASSERT_TRUE(stack.PaintWindow());
    // A rectangle beyond the mask's bounds marks nothing.
    uint32_t marked = window.dirty_rect_count;
    stack.DirtyRect({ 25, 0, 10, 10 });
    EXPECT_EQ(window.dirty_rect_count, marked);
    stack.DirtyRect({ 15, 0, 10, 10 });
    EXPECT_EQ(Rect(window.update_bounds), "15,0,5,10");

    // A snapshot keeps the pixels inside the shape only: the mask's
    // left half.
    stack.CaptureSnapshot({ 0, 0, 40, 30 });
    QVGImage* snapshot = stack.GetSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(PixelOf(snapshot, 5, 5), kRed);
    EXPECT_EQ(PixelOf(snapshot, 9, 29), kRed);
    EXPECT_EQ(PixelOf(snapshot, 10, 5) >> 24, 0u);
    EXPECT_EQ(PixelOf(snapshot, 19, 29) >> 24, 0u);

    // Without the mask the whole view is redrawn again.
    stack.SetWindowMask(nullptr);
    EXPECT_EQ(Rect(window.update_bounds), "0,0,40,30");
}

TEST(QVStackRender, TheWindowShapeImageGivesTheMaskAtTheViewScale)
{
    RenderTree render;
    ASSERT_TRUE(render.Open());
    QVStack& stack = *render.tree.stack;
    auto* image = new TestControl(kQVObjectTypeImage, "image");
    image->SetIdValue(2001);
    image->SetRectValue({ 0, 0, 16, 10 });
    stack.AddControl(image);

    // Without a maker the image gives no mask.
    stack.SetWindowShape(2001);
    EXPECT_EQ(stack.GetWindowMask(), nullptr);

    static uint32_t s_width;
    static uint32_t s_height;
    QVStackSetWindowMaskMaker([](QVObject&, uint32_t width, uint32_t height) {
        s_width = width;
        s_height = height;
        return HalfMask(width, height);
    });
    stack.SetWindowShape(2001);
    ASSERT_NE(stack.GetWindowMask(), nullptr);
    EXPECT_EQ(s_width, 16u);
    EXPECT_EQ(s_height, 10u);
    EXPECT_EQ(Rect(stack.GetWindowMaskBounds()), "0,0,16,10");
    // A new scale factor rebuilds it at the new size; its bounds in the
    // stack's units stay.
    stack.SetScaleFactor(2);
    EXPECT_EQ(s_width, 32u);
    EXPECT_EQ(s_height, 20u);
    EXPECT_EQ(Rect(stack.GetWindowMaskBounds()), "0,0,16,10");
    // Id 0 drops it.
    stack.SetWindowShape(0);
    EXPECT_EQ(stack.GetWindowMask(), nullptr);
}

TEST(QVObjectSnapshot, ObjectsDrawnAlone)
{
    RenderTree render;
    QVStack& stack = *render.tree.stack;
    render.SetBackground(render.tree.card, Rgb(255, 0, 0));
    PaintedControl* blue = render.Add("blue", { 10, 10, 5, 4 }, Rgb(0, 0, 255));
    QVSnapshotRequest whole { nullptr, nullptr, 1.0f, QVSnapshotEffects::Without };

    // A stack never; a clip that misses the object gives nothing.
    EXPECT_EQ(stack.Snapshot(whole), nullptr);
    QVRectangle away { 30, 0, 5, 5 };
    QVSnapshotRequest missing { &away, nullptr, 1.0f, QVSnapshotEffects::Without };
    EXPECT_EQ(blue->Snapshot(missing), nullptr);
    EXPECT_TRUE(render.log.empty());

    // A closed control is opened for the drawing and closed again.
    int32_t opened = blue->GetOpenCount();
    QVGImage* image = blue->Snapshot(whole);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(blue->GetOpenCount(), opened);
    EXPECT_EQ(render.log, (std::vector<std::string> { "draw blue 10,10,5,4 alone" }));
    EXPECT_EQ(QVGImageGetWidth(image), 5u);
    EXPECT_EQ(QVGImageGetHeight(image), 4u);
    EXPECT_EQ(PixelOf(image, 0, 0), kBlue);
    QVGImageRelease(image);

    // Twice the scale, twice the pixels; a size stretches the area.
    QVSnapshotRequest doubled { nullptr, nullptr, 2.0f, QVSnapshotEffects::Without };
    image = blue->Snapshot(doubled);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QVGImageGetWidth(image), 10u);
    EXPECT_EQ(PixelOf(image, 9, 7), kBlue);
    QVGImageRelease(image);
    QVSnapshotSize size { 20, 8 };
    QVSnapshotRequest stretched { nullptr, &size, 1.0f, QVSnapshotEffects::Without };
    image = blue->Snapshot(stretched);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QVGImageGetWidth(image), 20u);
    EXPECT_EQ(PixelOf(image, 19, 7), kBlue);
    QVGImageRelease(image);

    // A card is drawn whole: its background and its controls.
    ASSERT_TRUE(render.Open());
    image = render.tree.card->Snapshot(whole);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(QVGImageGetWidth(image), 40u);
    EXPECT_EQ(PixelOf(image, 0, 0), kRed);
    EXPECT_EQ(PixelOf(image, 12, 12), kBlue);
    QVGImageRelease(image);
}

namespace {

// A control whose shape is an opaque rectangle, a mask of one alpha, or
// nothing; its drawing (for the rectangle kind) fills its rectangle.
class ShapedControl : public PaintedControl {
public:
    ShapedControl(std::vector<std::string>& log, uint32_t kind, uint8_t alpha, float scale)
        : PaintedControl(log, "shaped", Rgb(0, 0, 255))
        , m_kind(kind)
        , m_scale(scale)
    {
        m_pixels.assign(64 * 64, uint32_t(alpha) << 24);
    }
    bool LockShape(QVObjectShape& r_shape) override
    {
        r_shape.kind = m_kind;
        r_shape.rectangle = GetRect();
        r_shape.mask = { m_pixels.data(), 64, 64, 64 * 4, GetRect().x, GetRect().y, m_scale };
        m_locks += 1;
        return true;
    }
    void UnlockShape(QVObjectShape&) override { m_locks -= 1; }
    int m_locks { 0 };

private:
    uint32_t m_kind;
    float m_scale;
    std::vector<uint32_t> m_pixels;
};

} // namespace

TEST(QVObjectIntersects, ThresholdsAgainstOpaqueAndDrawnShapes)
{
    struct Shape {
        uint32_t kind;
        uint8_t alpha;
        float scale;
    };
    const Shape opaque { kQVObjectShapeOpaque, 255, 1 };
    const Shape mask200 { kQVObjectShapeMask, 200, 1 };
    const Shape drawn { kQVObjectShapeRectangle, 0, 1 };
    const Shape empty { kQVObjectShapeEmpty, 0, 1 };
    // A 64-pixel mask at scale 4 covers 16 units: it ends before the other.
    const Shape small { kQVObjectShapeMask, 255, 4 };
    struct Case {
        const char* what;
        Shape first;
        Shape second;
        uint32_t threshold;
        bool intersects;
    };
    const Case cases[] = {
        { "two opaque shapes", opaque, opaque, 255, true },
        { "256 is never passed", opaque, opaque, 256, false },
        { "against an opaque shape the alpha must exceed it", opaque, mask200, 199, true },
        { "an alpha equal to it is not enough there", opaque, mask200, 200, false },
        { "between two masks an equal alpha is", mask200, mask200, 200, true },
        { "above both it fails", mask200, mask200, 201, false },
        { "a drawn control's pixels", drawn, opaque, 254, true },
        { "a drawn control's pixels are opaque", drawn, mask200, 200, true },
        { "an empty shape", empty, opaque, 1, false },
        { "an empty shape at 0: the rectangles", empty, opaque, 0, true },
        { "a scaled mask short of the other", small, opaque, 1, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        RenderTree render;
        render.tree.stack->SetRectValue({ 100, 50, 200, 100 });
        render.tree.card->SetSize(200, 100);
        auto add = [&render](const Shape& shape, const QVRectangle& rect) {
            auto* control = new ShapedControl(render.log, shape.kind, shape.alpha, shape.scale);
            control->SetIdValue(render.tree.stack->NewObjectId());
            control->SetRectValue(rect);
            render.tree.stack->AddControl(control);
            render.tree.card->AddObject(control);
            return control;
        };
        ShapedControl* first = add(test.first, { 0, 0, 64, 64 });
        ShapedControl* second = add(test.second, { 32, 32, 64, 64 });
        ASSERT_TRUE(render.Open());
        EXPECT_EQ(first->Intersects(*second, test.threshold), test.intersects);
        EXPECT_EQ(first->m_locks, 0);
        EXPECT_EQ(second->m_locks, 0);
    }
}

TEST(QVStackRender, FullScreenShowsBlackAroundTheStack)
{
    RenderTree render;
    QVStack& stack = *render.tree.stack;
    // A 40 by 30 stack letterboxed on a 160 by 90 display: scaled by 3,
    // 20 black window pixels at each side.
    QVStackViewSetDisplay({ 0, 0, 160, 90 });
    stack.SetFullscreenMode(kQVFullscreenModeLetterbox);
    stack.SetFullscreen(true);
    ASSERT_TRUE(render.Open());
    render.SetBackground(render.tree.card, Rgb(255, 0, 0));
    stack.DirtyAll();
    stack.DirtyRect({ -100, -100, 300, 300 });
    ASSERT_TRUE(stack.PaintWindow());
    const QVHeadlessWindowSurface& surface = *stack.GetWindow()->surface;
    EXPECT_EQ(surface.GetWidth(), 160u);
    EXPECT_EQ(surface.GetPixel(80, 45), kRed);
    EXPECT_EQ(surface.GetPixel(10, 45), 0xFF000000u);
    EXPECT_EQ(surface.GetPixel(150, 45), 0xFF000000u);
}

namespace {

// An effect statement that queues nothing: the command around it only
// needs it to succeed.
class PlainEffect : public QVStatement {
public:
    void Exec(QVExecContext& context) override { context.SetStatus(kQVExecStatusNormal); }
};

} // namespace

TEST(QVStackRender, VisualEffectsStartFromASnapshotAndLinksRedrawOpenStacks)
{
    RenderTree render;
    ASSERT_TRUE(render.Open());
    QVStack& stack = *render.tree.stack;
    render.SetBackground(render.tree.card, Rgb(255, 0, 0));
    PaintedControl* blue = render.Add("blue", { 10, 10, 5, 5 }, Rgb(0, 0, 255));
    QVExecContext context;

    // Locking the screen for an effect captures the area as it is now.
    QVRectangle area { 8, 8, 10, 10 };
    QVInterfaceExecLockScreenForEffect(context, &area);
    QVRedrawUnlockScreen();
    QVGImage* snapshot = stack.GetSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(QVGImageGetWidth(snapshot), 10u);
    EXPECT_EQ(PixelOf(snapshot, 0, 0), kRed);
    EXPECT_EQ(PixelOf(snapshot, 3, 3), kBlue);

    // Hiding with an effect captures the control before it goes.
    PlainEffect effect;
    QVInterfaceExecHideObjectWithEffect(context, blue, 0, effect);
    EXPECT_EQ(context.GetStatus(), kQVExecStatusNormal);
    EXPECT_EQ(blue->GetFlags() & kQVObjectFlagVisible, 0u);
    snapshot = stack.GetSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(QVGImageGetWidth(snapshot), 5u);
    EXPECT_EQ(PixelOf(snapshot, 2, 2), kBlue);

    // Showing or hiding the links redraws every open stack.
    uint32_t redraws = stack.GetWindow()->dirty_all_count;
    QVInterfaceExecShowGroups(context);
    QVInterfaceExecHideGroups(context);
    EXPECT_EQ(stack.GetWindow()->dirty_all_count, redraws + 2);
}

namespace {

// A stack of 200 by 100 whose window shows red, a snapshot of it, and the
// card turned blue: what the queued effects play from and to. Each frame
// the window flushes is recorded (its clock time and one pixel per 25
// columns of the middle row); the test clock moves on by the step per
// frame.
struct EffectRun {
    EffectRun(double step)
    {
        render.tree.stack->SetRectValue({ 100, 50, 200, 100 });
        render.tree.card->SetSize(200, 100);
        render.SetBackground(render.tree.card, Rgb(255, 0, 0));
        EXPECT_TRUE(render.Open());
        render.tree.stack->DirtyAll();
        render.tree.stack->PaintWindow();
        render.tree.stack->CaptureSnapshot({ 0, 0, 200, 100 });
        render.SetBackground(render.tree.card, Rgb(0, 0, 255));
        QVScreenSetTestClock(1000.0);
        QVScreenSetTestClockStep(step);
        QVStackWindowSetFrameHook(Record, this);
    }
    ~EffectRun()
    {
        QVStackWindowSetFrameHook(nullptr, nullptr);
        QVScreenClearTestClock();
        QVVisualEffectQueueClear();
        g_properties.effect_rate = saved_rate;
    }
    static bool Record(const QVStack&, const QVHeadlessWindowSurface& surface, void* context)
    {
        auto* run = static_cast<EffectRun*>(context);
        run->times.push_back(QVScreenGetCurrentTime() - 1000.0);
        std::string row;
        for (uint32_t x = 0; x < 200; x += 25)
            row += surface.GetPixel(x, 50) == kBlue ? 'B'
                : surface.GetPixel(x, 50) == kRed   ? 'R'
                                                    : '?';
        run->rows.push_back(row);
        return run->abort_at == run->times.size();
    }
    void Queue(uint32_t kind, uint32_t direction, uint32_t speed)
    {
        QVExecContext context;
        ASSERT_TRUE(QVInterfaceQueueVisualEffect(context, nullptr, nullptr, nullptr, nullptr, 0,
            kind, direction, speed, kQVVisualEffectImageCard));
    }
    bool Play()
    {
        bool aborted = false;
        render.tree.stack->RunVisualEffects({ 0, 0, 200, 100 }, aborted);
        return aborted;
    }
    RenderTree render;
    std::vector<double> times;
    std::vector<std::string> rows;
    size_t abort_at { 0 };
    uint32_t saved_rate = g_properties.effect_rate;
};

} // namespace

TEST(QVStackEffects, FramesFallAtEachStepAndTheLastShowsTheWholeDuration)
{
    struct Case {
        uint32_t kind;
        uint32_t direction;
        uint32_t speed;
        size_t frames;
        double last;
    };
    // At "effectrate" 2000 a dissolve at normal speed lasts 1332 ms and a
    // wipe to the left at very fast speed 400 ms; frames every 100 ms.
    const Case cases[] = {
        { kQVVisualEffectDissolve, 0, kQVVisualEffectSpeedNormal, 15, 1.4 },
        { kQVVisualEffectWipe, kQVVisualEffectDirectionLeft, kQVVisualEffectSpeedVeryFast, 5, 0.4 },
        // A curl pauses for its duration with the old picture shown.
        { kQVVisualEffectCurl, 0, kQVVisualEffectSpeedFast, 6, 0.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EffectRun run(0.1);
        g_properties.effect_rate = 2000;
        run.Queue(c.kind, c.direction, c.speed);
        EXPECT_FALSE(run.Play());
        ASSERT_EQ(run.times.size(), c.frames);
        for (size_t i = 0; i + 1 < run.times.size(); ++i)
            EXPECT_NEAR(run.times[i], 0.1 * double(i), 1e-6);
        EXPECT_NEAR(run.times.back(), c.last, 1e-6);
        EXPECT_EQ(run.rows.front(), "RRRRRRRR");
        EXPECT_EQ(run.rows.back(), c.kind == kQVVisualEffectCurl ? "RRRRRRRR" : "BBBBBBBB");
        EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
        // The picture shown last is where a following run starts.
        uint32_t pixel = 0;
        ASSERT_NE(run.render.tree.stack->GetSnapshot(), nullptr);
        QVGImageGetPixel(run.render.tree.stack->GetSnapshot(), 100, 50, pixel);
        EXPECT_EQ(pixel, kBlue);
    }
}

TEST(QVStackEffects, BarnDoorOpensFromTheMiddleAndAnAbortEndsAtTheLastFrame)
{
    EffectRun run(0.5);
    g_properties.effect_rate = 2000;
    run.Queue(kQVVisualEffectBarnDoor, kQVVisualEffectDirectionOpen, kQVVisualEffectSpeedVerySlow);
    EXPECT_FALSE(run.Play());
    // 0, T/4, T/2, 3T/4, T: at a quarter only the band from 75 to 125 is new.
    ASSERT_EQ(run.rows.size(), 5u);
    EXPECT_EQ(run.rows[1], "RRRBBRRR");
    EXPECT_EQ(run.rows[2], "RRBBBBRR");
    EXPECT_EQ(run.rows[4], "BBBBBBBB");

    // Interrupted at the second frame, the effect shows its last one next
    // and the next effect only its first and last.
    EffectRun aborted(0.5);
    g_properties.effect_rate = 2000;
    aborted.abort_at = 2;
    aborted.Queue(
        kQVVisualEffectBarnDoor, kQVVisualEffectDirectionOpen, kQVVisualEffectSpeedVerySlow);
    aborted.Queue(kQVVisualEffectWipe, kQVVisualEffectDirectionLeft, kQVVisualEffectSpeedVerySlow);
    EXPECT_TRUE(aborted.Play());
    ASSERT_EQ(aborted.rows.size(), 3u + 2u);
    EXPECT_EQ(aborted.rows[2], "BBBBBBBB");
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
}

TEST(QVStackEffects, PlainFadesTheWindowToTheBlendLevel)
{
    EffectRun run(0.25);
    g_properties.effect_rate = 2000;
    QVExecContext context;
    run.render.tree.stack->SetBlendLevel(context, 0, 50);
    run.Queue(kQVVisualEffectPlain, 0, kQVVisualEffectSpeedSlow);
    EXPECT_FALSE(run.Play());
    const QVStackWindowRecord& window = *run.render.tree.stack->GetWindow();
    EXPECT_EQ(window.opacity, 127);
    EXPECT_EQ(run.rows.size(), 5u);
    // With the blend level reached, the next plain shows the change at once.
    run.times.clear();
    run.render.tree.stack->CaptureSnapshot({ 0, 0, 200, 100 });
    run.Queue(kQVVisualEffectPlain, 0, kQVVisualEffectSpeedSlow);
    EXPECT_FALSE(run.Play());
    EXPECT_TRUE(run.times.empty());
}

TEST(QVStackEffects, WithoutAWindowOrASnapshotTheQueueIsDropped)
{
    EffectRun run(0.1);
    run.render.tree.stack->CaptureSnapshot({ 0, 0, 0, 0 });
    ASSERT_EQ(run.render.tree.stack->GetSnapshot(), nullptr);
    run.Queue(kQVVisualEffectWipe, kQVVisualEffectDirectionLeft, kQVVisualEffectSpeedFast);
    EXPECT_FALSE(run.Play());
    EXPECT_TRUE(run.times.empty());
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
    EXPECT_FALSE(run.render.tree.stack->IsRunningEffects());
}

TEST(QVStackEffects, WithoutAUserInterfaceNoWindowIsMadeAndTheQueueIsDroppedAtOnce)
{
    g_noUserInterface = 1;
    RenderTree render;
    ASSERT_TRUE(render.Open());
    QVStack& stack = *render.tree.stack;
    EXPECT_FALSE(stack.HasWindow());
    EXPECT_FALSE(stack.PaintWindow());
    QVScreenSetTestClock(1000.0);
    QVScreenSetTestClockStep(0.1);
    QVExecContext context;
    QVRectangle area { 0, 0, 40, 30 };
    QVInterfaceExecLockScreenForEffect(context, &area);
    ASSERT_TRUE(QVInterfaceQueueVisualEffect(context, nullptr, nullptr, nullptr, nullptr, 0,
        kQVVisualEffectDissolve, 0, kQVVisualEffectSpeedVerySlow, kQVVisualEffectImageCard));
    QVRedrawUnlockScreenWithEffects();
    EXPECT_FALSE(QVRedrawIsScreenLocked());
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
    // No frame was drawn and nothing waited.
    EXPECT_EQ(QVScreenGetCurrentTime(), 1000.0);
    QVScreenClearTestClock();
}

namespace {

// The 160 by 120 red card the tile-cache cases draw on.
QVStack& WideRedCard(RenderTree& render)
{
    QVStack& stack = *render.tree.stack;
    stack.SetRectValue({ 100, 50, 160, 120 });
    render.tree.card->SetSize(160, 120);
    render.SetBackground(render.tree.card, Rgb(255, 0, 0));
    return stack;
}

// The largest difference of one channel between the window's pixels and
// a direct drawing of the whole window (its snapshot).
int LargestDifferenceFromDirect(QVStack& stack)
{
    const QVHeadlessWindowSurface& surface = *stack.GetWindow()->surface;
    stack.CaptureSnapshot({ 0, 0, uint16_t(surface.GetWidth()), uint16_t(surface.GetHeight()) });
    QVGImage* direct = stack.GetSnapshot();
    if (direct == nullptr) return 256;
    int largest = 0;
    for (uint32_t y = 0; y < surface.GetHeight(); ++y)
        for (uint32_t x = 0; x < surface.GetWidth(); ++x) {
            uint32_t a = surface.GetPixel(x, y);
            uint32_t b = 0;
            QVGImageGetPixel(direct, x, y, b);
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(
                    largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        }
    return largest;
}

} // namespace

TEST(QVStackTiles, TheCachePaintsWhatTheCardDrawsAndRedrawsOnlyWhatChanged)
{
    RenderTree render;
    QVStack& stack = WideRedCard(render);
    std::vector<PaintedControl*> controls;
    controls.push_back(render.Add("a", { 10, 10, 50, 40 }, Rgb(0, 0, 255)));
    controls.push_back(render.Add("b", { 40, 30, 60, 50 }, Rgb(0, 200, 0)));
    controls.push_back(render.Add("c", { 100, 60, 50, 50 }, Rgb(250, 250, 0)));
    stack.SetAcceleratedRendering(true);
    ASSERT_TRUE(render.Open());
    stack.DirtyAll();
    ASSERT_TRUE(stack.PaintWindow());
    ASSERT_NE(stack.GetTileCache(), nullptr);
    ASSERT_NE(stack.GetTileCache()->cache, nullptr);
    EXPECT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
    EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);

    // Nothing changed: the next paint draws no control.
    render.log.clear();
    stack.DirtyRect({ 130, 0, 4, 4 });
    ASSERT_TRUE(stack.PaintWindow());
    for (const std::string& line : render.log)
        EXPECT_EQ(line.find("draw a"), std::string::npos) << line;
    EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);

    // Moves, an ink that makes a sprite, a blend level: each paint matches
    // drawing directly.
    QVExecContext context;
    struct Edit {
        const char* what;
        void (*apply)(
            QVStack& stack, std::vector<PaintedControl*>& controls, QVExecContext& context);
    };
    const Edit edits[] = {
        { "move",
            [](QVStack& stack, std::vector<PaintedControl*>& c, QVExecContext&) {
                QVRectangle old = c[0]->GetRect();
                c[0]->SetRectValue({ 70, 20, 50, 40 });
                stack.DirtyRect(old);
                stack.DirtyRect(c[0]->GetRect());
            } },
        { "ink",
            [](QVStack& stack, std::vector<PaintedControl*>& c, QVExecContext&) {
                c[1]->SetInkValue(kQVInkBlendMultiply);
                stack.DirtyRect(c[1]->GetRect());
            } },
        { "blend",
            [](QVStack& stack, std::vector<PaintedControl*>& c, QVExecContext&) {
                c[2]->SetBlendLevelByte(40);
                stack.DirtyRect(c[2]->GetRect());
            } },
        { "sprite moves",
            [](QVStack& stack, std::vector<PaintedControl*>& c, QVExecContext&) {
                QVRectangle old = c[1]->GetRect();
                c[1]->SetRectValue({ 20, 50, 60, 50 });
                stack.DirtyRect(old);
                stack.DirtyRect(c[1]->GetRect());
            } },
        { "back to scenery",
            [](QVStack& stack, std::vector<PaintedControl*>& c, QVExecContext&) {
                c[1]->SetInkValue(kQVInkSrcCopy);
                stack.DirtyRect(c[1]->GetRect());
            } },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.apply(stack, controls, context);
        ASSERT_TRUE(stack.PaintWindow());
        EXPECT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
        EXPECT_LE(LargestDifferenceFromDirect(stack), 1);
    }
    stack.SetAcceleratedRendering(false);
    EXPECT_EQ(stack.GetTileCache(), nullptr);
}

TEST(QVStackTiles, EachChangeReRendersOnlyTheLayerItTouches)
{
    RenderTree render;
    QVStack& stack = WideRedCard(render);
    // Three controls in cells of their own (tiles of 32): a and c scenery,
    // b a sprite (an ink that mixes with what lies below).
    PaintedControl* a = render.Add("a", { 4, 4, 24, 24 }, Rgb(0, 0, 255));
    PaintedControl* b = render.Add("b", { 68, 4, 24, 24 }, Rgb(0, 200, 0));
    PaintedControl* c = render.Add("c", { 100, 68, 24, 24 }, Rgb(250, 250, 0));
    b->SetInkValue(kQVInkBlendMultiply);
    stack.SetAcceleratedRendering(true);
    ASSERT_TRUE(render.Open());
    stack.DirtyAll();
    ASSERT_TRUE(stack.PaintWindow());

    struct Route {
        const char* what;
        void (*change)(PaintedControl* a, PaintedControl* b, PaintedControl* c);
        const char* drawn; // the controls the next paint draws, in order
    };
    const Route routes[] = {
        { "a scenery control's content", [](auto, auto, auto c) { c->InvalidateAll(); }, "c" },
        { "a part of it",
            [](auto a, auto, auto) {
                a->InvalidateRect({ 4, 4, 2, 2 });
            },
            "a" },
        { "a sprite's content", [](auto, auto b, auto) { b->InvalidateAll(); }, "b" },
        // A sprite that only moves is composited where it is now.
        { "a sprite moved",
            [](auto, auto b, auto) {
                b->SetRectAndInvalidate({ 68, 36, 24, 24 }, false);
            },
            "" },
        { "a sprite resized",
            [](auto, auto b, auto) {
                b->SetRectAndInvalidate({ 68, 36, 20, 24 }, false);
            },
            "b" },
        { "a scenery control moved",
            [](auto, auto, auto c) {
                c->MoveAndRedraw({ 100, 36, 24, 24 });
            },
            "c" },
        // The look setters redraw what they change, once.
        { "a scenery control's colour",
            [](auto, auto, auto c) {
                QVExecContext context;
                QVNamedColor named {};
                named.color = Rgb(10, 20, 30);
                c->SetBackgroundColor(context, 0, named);
            },
            "c" },
        { "its border hidden",
            [](auto, auto, auto c) {
                QVExecContext context;
                c->SetShowBorder(context, 0, (c->GetFlags() & kQVObjectFlagShowBorder) == 0);
            },
            "c" },
        { "its focus border hidden",
            [](auto, auto, auto c) {
                QVExecContext context;
                c->SetShowFocusBorder(context, 0, false);
            },
            "c" },
        // A sprite's opacity is the compositor's: nothing is drawn again,
        // and the window still matches a direct drawing.
        { "a sprite's blend level",
            [](auto, auto b, auto) {
                QVExecContext context;
                b->SetBlendLevel(context, 0, 30);
            },
            "" },
        { "a scenery control's blend level",
            [](auto a, auto, auto) {
                QVExecContext context;
                a->SetBlendLevel(context, 0, 0);
                a->SetBlendLevel(context, 0, 20);
            },
            "a" },
        { "a scenery control hidden",
            [](auto a, auto, auto) {
                QVExecContext context;
                a->SetVisible(context, 0, false);
            },
            "" },
        { "and shown",
            [](auto a, auto, auto) {
                QVExecContext context;
                a->SetVisible(context, 0, true);
            },
            "a" },
        // A bitmap effect changes what the control covers: it is drawn
        // again over both areas.
        { "a scenery control's effect",
            [](auto, auto, auto c) {
                QVStack* stack = QVStackOf(*c);
                message_test::SetObjectScript(stack,
                    "on e\nset the outerGlow[\"size\"] of control id " + std::to_string(c->GetId())
                        + " to 3\nend e\n");
                stack->Message(QVNAME("e"), nullptr, QVMessageDefaults::Change,
                    QVMessageOrigin::Event, QVMessageDelivery::Normal);
                EXPECT_NE(c->GetBitmapEffects(), nullptr);
            },
            "c" },
        { "a sprite hidden",
            [](auto, auto b, auto) {
                QVExecContext context;
                b->SetVisible(context, 0, false);
            },
            "" },
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        route.change(a, b, c);
        render.log.clear();
        ASSERT_TRUE(stack.PaintWindow());
        std::string drawn;
        for (const std::string& line : render.log)
            drawn += line.substr(5, 1);
        EXPECT_EQ(drawn, route.drawn);
        EXPECT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
        EXPECT_LE(LargestDifferenceFromDirect(stack), 1);
    }

    // A control taken off the card, sprite or scenery, leaves nothing
    // behind; one put back shows again.
    QVExecContext context;
    b->SetVisible(context, 0, true);
    ASSERT_TRUE(stack.PaintWindow());
    for (PaintedControl* control : { b, c }) {
        SCOPED_TRACE(control == b ? "sprite" : "scenery");
        ASSERT_TRUE(render.tree.card->RemoveObject(control));
        stack.PaintWindow();
        EXPECT_LE(LargestDifferenceFromDirect(stack), 1);
        render.tree.card->AddObject(control);
        stack.PaintWindow();
        EXPECT_LE(LargestDifferenceFromDirect(stack), 1);
    }
    stack.SetAcceleratedRendering(false);
}

namespace {

// The names of the controls a paint drew, in order.
std::string DrawnNames(const std::vector<std::string>& log)
{
    std::string drawn;
    for (const std::string& line : log)
        drawn += line.substr(5, 1);
    return drawn;
}

// The window's pixels, to compare two paints.
std::vector<uint32_t> WindowPixels(QVStack& stack)
{
    const QVHeadlessWindowSurface& surface = *stack.GetWindow()->surface;
    std::vector<uint32_t> pixels;
    for (uint32_t y = 0; y < surface.GetHeight(); ++y)
        for (uint32_t x = 0; x < surface.GetWidth(); ++x)
            pixels.push_back(surface.GetPixel(x, y));
    return pixels;
}

// Composites the whole window from the cache's tiles, rendering only what
// no tile holds: what a partial paint left alone shows too.
void PaintWholeFrame(QVStack& stack)
{
    stack.DirtyRectKeepingTiles(stack.GetCurrentCard()->GetRect());
    stack.PaintWindow();
}

// Paints the stack from a flushed cache: every tile rendered anew.
std::vector<uint32_t> RerenderedPixels(QVStack& stack)
{
    QVTileCacheFlush(stack.GetTileCache()->cache);
    stack.DirtyAll();
    stack.PaintWindow();
    return WindowPixels(stack);
}

} // namespace

// A group in the "scrolling" layer mode (lockLocation keeps its rectangle,
// its content is 300 wide) is one sprite over its content: a scroll
// renders only what it uncovers, a scroll back nothing at all, and each
// frame matches drawing directly and a frame rendered from nothing.
TEST(QVStackTiles, AScrollingGroupScrollsItsCachedContent)
{
    RenderTree render;
    QVStack& stack = WideRedCard(render);
    auto* group = new QVGroup;
    group->SetIdValue(stack.NewObjectId());
    group->SetNameFromCString("G");
    group->SetFlagOn(kQVObjectFlagVisible | kQVObjectFlagLockLocation);
    const char* names[] = { "a", "b", "c", "d", "e", "f" };
    std::vector<PaintedControl*> children;
    for (int i = 0; i < 6; i++) {
        auto* child = new PaintedControl(render.log, names[i], Rgb(uint8_t(40 * i), 0, 255));
        child->SetIdValue(stack.NewObjectId());
        child->SetRectValue({ int16_t(20 + 50 * i), int16_t(24 + 6 * i), 40, 40 });
        child->SetFlagOn(kQVObjectFlagVisible);
        child->SetParent(group);
        child->AppendTo(group->ChildrenRing());
        children.push_back(child);
    }
    group->SetRectValue({ 20, 20, 100, 60 });
    group->SetLayerModeValue(uint8_t(QVLayerMode::Scrolling));
    stack.AddControl(group);
    render.tree.card->AddObject(group);
    group->ComputeChildBounds();
    ASSERT_EQ(Rect(group->GetBoundsValue()), "16,20,298,78") << "with the margins";
    // Scrolled as a script sets it.
    auto scroll_to = [&](int x, int y) {
        message_test::SetObjectScript(&stack,
            "on s\nset the hScroll of group \"G\" to " + std::to_string(x)
                + "\nset the vScroll of group \"G\" to " + std::to_string(y) + "\nend s\n");
        render.tree.Send("s", &stack);
    };
    stack.SetAcceleratedRendering(true);
    ASSERT_TRUE(render.Open());
    stack.DirtyAll();
    ASSERT_TRUE(stack.PaintWindow());
    ASSERT_EQ(group->LayerComputeAttributes(), QVLayerMode::Scrolling);
    EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);

    struct Step {
        int x, y;
        const char* drawn; // the children the paint after the scroll draws
    };
    const Step steps[] = {
        // The content's tiles (of 32 from its corner at 16, 20) up to 144
        // show: 30 more uncovers the next column, with c's right end and
        // d's left end.
        { 30, 0, "cd" },
        // Back where it was, and there again: every tile is cached.
        { 0, 0, "" },
        { 30, 0, "" },
        // Down to the end (the content is 18 taller than the group): the
        // row it uncovers holds no child in the columns shown.
        { 30, 18, "" },
        { 190, 18, "def" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.x) + "," + std::to_string(step.y));
        render.log.clear();
        scroll_to(step.x, step.y);
        EXPECT_EQ(group->GetHScroll(), step.x);
        EXPECT_EQ(group->GetVScroll(), step.y);
        ASSERT_TRUE(stack.PaintWindow()) << "a scroll redraws the group";
        PaintWholeFrame(stack);
        EXPECT_EQ(DrawnNames(render.log), step.drawn);
        EXPECT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
        EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
    }
    // The frame of cached tiles is the frame rendered from nothing.
    std::vector<uint32_t> cached = WindowPixels(stack);
    EXPECT_EQ(cached, RerenderedPixels(stack));

    // Changes of the content and of the group, each compared with a
    // direct drawing.
    QVExecContext context;
    scroll_to(0, 0);
    stack.PaintWindow();
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    auto move = [&](size_t child, const QVRectangle& rect) {
        children[child]->SetRectAndInvalidate(rect, false);
        group->ComputeChildBounds();
    };
    const Edit edits[] = {
        { "a child's content", [&] { children[1]->InvalidateAll(); } },
        { "a child moved", [&] { move(2, { 130, 60, 40, 40 }); } },
        { "a child moved to the left", [&] { move(0, { -60, 30, 40, 40 }); } },
        // The content's corner moves while its size and the children
        // between stay: their tiles are shifted, not rendered.
        { "both ends moved left",
            [&] {
                move(0, { -70, 30, 40, 40 });
                move(5, { 260, 54, 40, 40 });
            } },
        { "scrolled", [&] { scroll_to(100, 10); } },
        { "the group resized", [&] { group->SetRectAndInvalidate({ 20, 20, 120, 80 }, false); } },
        { "the group moved", [&] { group->SetRectAndInvalidate({ 10, 30, 120, 80 }, false); } },
        { "made opaque", [&] { render.SetBackground(group, Rgb(0, 250, 0)); group->SetFlagOn(kQVObjectFlagOpaque); group->InvalidateAll(); } },
        { "scrolled opaque", [&] { scroll_to(20, 0); } },
        { "hidden", [&] { group->SetVisible(context, 0, false); } },
        { "shown", [&] { group->SetVisible(context, 0, true); } },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.apply();
        stack.PaintWindow();
        EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
        PaintWholeFrame(stack);
        EXPECT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
        EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
        cached = WindowPixels(stack);
        EXPECT_EQ(cached, RerenderedPixels(stack));
    }
    stack.SetAcceleratedRendering(false);
}

// A scenery control put just above a scenery layer takes that layer's
// number: only the runs holding the layer in its cells are rendered again,
// also behind a sprite where a run starts at that layer.
TEST(QVStackTiles, AControlPutOnAScenerySurfaceJoinsTheNumberBelowIt)
{
    RenderTree render;
    QVStack& stack = WideRedCard(render);
    // n under a sprite s, and f in front of both, in the same four cells;
    // o alone in other cells.
    PaintedControl* n = render.Add("n", { 0, 0, 64, 64 }, Rgb(0, 0, 255));
    PaintedControl* s = render.Add("s", { 0, 0, 64, 64 }, Rgb(200, 200, 200));
    PaintedControl* f = render.Add("f", { 16, 16, 24, 24 }, Rgb(250, 250, 0));
    PaintedControl* o = render.Add("o", { 96, 64, 40, 40 }, Rgb(0, 150, 0));
    s->SetInkValue(kQVInkBlendMultiply);
    stack.SetAcceleratedRendering(true);
    ASSERT_TRUE(render.Open());
    stack.DirtyAll();
    ASSERT_TRUE(stack.PaintWindow());
    QVCard& card = *render.tree.card;

    // A new control, put straight into its place: the card opens it.
    auto fresh = [&](const char* name, const QVRectangle& rect) {
        auto* control = new PaintedControl(render.log, name, Rgb(0, 250, 250));
        control->SetIdValue(stack.NewObjectId());
        control->SetRectValue(rect);
        stack.AddControl(control);
        control->SetParent(&stack);
        return control;
    };
    struct Insert {
        const char* what;
        const char* name;
        QVRectangle rect;
        uint16_t layer; // 0: added at the top
        PaintedControl* below; // whose number the new control takes
        const char* drawn;
    };
    const Insert inserts[] = {
        // Between n and the sprite: the run behind the sprite starts at n,
        // and now at x; f's run in front of the sprite stays.
        { "above n, below the sprite", "x", { 8, 8, 32, 32 }, 2, n, "nx" },
        // At the top, above o: only o's runs in y's cells.
        { "added at the top", "y", { 100, 70, 20, 20 }, 0, o, "oy" },
    };
    for (const Insert& insert : inserts) {
        SCOPED_TRACE(insert.what);
        uint32_t number = card.GetTileLayer(*insert.below).id;
        ASSERT_NE(number, 0u);
        PaintedControl* x = fresh(insert.name, insert.rect);
        if (insert.layer != 0)
            ASSERT_TRUE(card.InsertObjectAtLayer(x, insert.layer));
        else
            card.AddObject(x);
        EXPECT_EQ(x->GetOpenCount(), 1);
        EXPECT_EQ(card.GetTileLayer(*x).id, number);
        render.log.clear();
        ASSERT_TRUE(stack.PaintWindow());
        PaintWholeFrame(stack);
        EXPECT_EQ(DrawnNames(render.log), insert.drawn);
        EXPECT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
        EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
    }

    // Taken out from between two scenery layers, a control's tiles go and
    // the window shows what lies behind it.
    ASSERT_TRUE(card.RemoveObject(f));
    stack.PaintWindow();
    PaintWholeFrame(stack);
    EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
    card.AddObject(f);
    stack.SetAcceleratedRendering(false);
}

// A script's new layer mode redraws the control, which the next frame moves
// between the scenery and the sprites; "scrolling" on a button is a sprite
// too.
TEST(QVStackTiles, ANewLayerModeMovesTheControlBetweenSceneryAndSprites)
{
    RenderTree render;
    QVStack& stack = WideRedCard(render);
    render.Add("a", { 4, 4, 60, 40 }, Rgb(0, 0, 255));
    PaintedControl* c = render.Add("c", { 30, 20, 60, 50 }, Rgb(250, 250, 0));
    c->SetBlendLevelByte(60);
    stack.SetAcceleratedRendering(true);
    ASSERT_TRUE(render.Open());
    stack.DirtyAll();
    ASSERT_TRUE(stack.PaintWindow());
    QVCard& card = *render.tree.card;
    ASSERT_FALSE(card.GetTileLayer(*c).sprite);

    struct Step {
        const char* mode;
        bool sprite;
    };
    const Step steps[] = { { "dynamic", true }, { "static", false }, { "scrolling", true },
        { "static", false } };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mode);
        message_test::SetObjectScript(&stack,
            std::string("on m\nset the layerMode of control id ") + std::to_string(c->GetId())
                + " to \"" + step.mode + "\"\nend m\n");
        render.tree.Send("m", &stack);
        render.log.clear();
        ASSERT_TRUE(stack.PaintWindow()) << "the new mode redraws the control";
        // a shares c's cells: the runs holding both are rendered again.
        std::string drawn = DrawnNames(render.log);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, "ac");
        EXPECT_EQ(card.GetTileLayer(*c).sprite, step.sprite);
        EXPECT_NE(card.GetTileLayer(*c).id, 0u);
        EXPECT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
        EXPECT_LE(LargestDifferenceFromDirect(stack), 1);
        std::vector<uint32_t> painted = WindowPixels(stack);
        EXPECT_EQ(painted, RerenderedPixels(stack));
    }
    stack.SetAcceleratedRendering(false);
}

// A group that refits to its children redraws its old and its new
// rectangle (the outermost group that changed does, for nested ones); a
// scrolling layer only what it covers or uncovers, its content staying
// cached.
TEST(QVStackTiles, AGroupThatRefitsRedrawsWhatItLeftAndWhatItTook)
{
    RenderTree render;
    QVStack& stack = WideRedCard(render);
    // outer holds inner and p; inner holds q.
    auto group = [&](const char* name, QVObject* owner) {
        auto* made = new QVGroup;
        made->SetIdValue(stack.NewObjectId());
        made->SetNameFromCString(name);
        made->SetFlagOn(kQVObjectFlagVisible);
        if (owner == nullptr) {
            stack.AddControl(made);
            render.tree.card->AddObject(made);
        } else {
            made->SetParent(owner);
            made->AppendTo(static_cast<QVGroup*>(owner)->ChildrenRing());
        }
        return made;
    };
    auto child = [&](const char* name, QVGroup* owner, const QVRectangle& rect, QVColor color) {
        auto* made = new PaintedControl(render.log, name, color);
        made->SetIdValue(stack.NewObjectId());
        made->SetRectValue(rect);
        made->SetParent(owner);
        made->AppendTo(owner->ChildrenRing());
        return made;
    };
    QVGroup* outer = group("outer", nullptr);
    QVGroup* inner = group("inner", outer);
    PaintedControl* p = child("p", outer, { 20, 20, 30, 30 }, Rgb(0, 0, 255));
    PaintedControl* q = child("q", inner, { 60, 30, 20, 20 }, Rgb(0, 200, 0));
    inner->ComputeChildBounds();
    outer->ComputeChildBounds();
    stack.SetAcceleratedRendering(true);
    ASSERT_TRUE(render.Open());
    stack.DirtyAll();
    ASSERT_TRUE(stack.PaintWindow());
    ASSERT_EQ(LargestDifferenceFromDirect(stack), 0);

    struct Edit {
        const char* what;
        std::function<void()> apply;
        const char* outer_rect;
    };
    const Edit edits[] = {
        { "p out to the right: outer grows", [&] { p->MoveAndRedraw({ 110, 70, 30, 30 }); },
            "52,22,92,82" },
        { "p back: outer shrinks", [&] { p->MoveAndRedraw({ 20, 20, 30, 30 }); },
            "16,16,72,42" },
        { "q down: inner and outer grow", [&] { q->MoveAndRedraw({ 60, 80, 20, 20 }); },
            "16,16,72,92" },
        { "q up: both shrink", [&] { q->MoveAndRedraw({ 60, 30, 20, 20 }); }, "16,16,72,42" },
        { "scrolling: p out to the right",
            [&] {
                outer->SetLayerModeValue(uint8_t(QVLayerMode::Scrolling));
                outer->InvalidateAll();
                stack.PaintWindow();
                p->MoveAndRedraw({ 110, 20, 30, 30 });
            },
            "52,16,92,42" },
        { "scrolling: p down and to the left",
            [&] { p->MoveAndRedraw({ 0, 70, 30, 30 }); }, "-4,22,92,82" },
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.apply();
        EXPECT_EQ(Rect(outer->GetRect()), edit.outer_rect);
        ASSERT_TRUE(stack.PaintWindow());
        EXPECT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
        EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
    }
    EXPECT_EQ(outer->LayerComputeAttributes(), QVLayerMode::Scrolling);
    stack.SetAcceleratedRendering(false);
}

// Random edits of controls on a card and in a group, each made as a script
// or the editor makes it (moves, resizes, visibility, inks, blend levels,
// layer modes, layer order, moves of a child that refit the group, scrolls
// of the group): after each, the window painted through the cache is
// within 1 per channel of drawing it directly. The group keeps its
// rectangle in the even seeds (so that it scrolls) and fits its children
// in the odd ones.
TEST(QVStackTiles, RandomEditsOfControlsMatchDrawingDirectly)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
        RenderTree render;
        QVStack& stack = WideRedCard(render);
        QVCard& card = *render.tree.card;
        std::vector<QVControl*> controls;
        for (const char* name : { "a", "b", "c", "d", "e" }) {
            QVRectangle rect { int16_t(pick(130)), int16_t(pick(90)), uint16_t(10 + pick(50)),
                uint16_t(10 + pick(40)) };
            controls.push_back(
                render.Add(name, rect, Rgb(uint8_t(pick(256)), uint8_t(pick(256)), 200)));
        }
        auto* group = new QVGroup;
        group->SetIdValue(stack.NewObjectId());
        group->SetNameFromCString("G");
        group->SetFlagOn(kQVObjectFlagVisible);
        const bool locked = seed % 2 == 0;
        if (locked) group->SetFlagOn(kQVObjectFlagLockLocation);
        std::vector<QVControl*> children;
        for (const char* name : { "x", "y" }) {
            auto* child = new PaintedControl(render.log, name, Rgb(0, uint8_t(pick(256)), 90));
            child->SetIdValue(stack.NewObjectId());
            child->SetRectValue({ int16_t(20 + pick(60)), int16_t(20 + pick(40)), 30, 30 });
            child->SetParent(group);
            child->AppendTo(group->ChildrenRing());
            children.push_back(child);
        }
        // A locked group shows part of its content, so that it can scroll.
        if (locked) group->SetRectValue({ 30, 30, 40, 35 });
        stack.AddControl(group);
        card.AddObject(group);
        group->ComputeChildBounds();
        controls.push_back(group);
        stack.SetAcceleratedRendering(true);
        ASSERT_TRUE(render.Open());
        stack.DirtyAll();
        ASSERT_TRUE(stack.PaintWindow());
        ASSERT_EQ(LargestDifferenceFromDirect(stack), 0);

        const uint32_t inks[] = { kQVInkSrcCopy, kQVInkBlendSrcOver, kQVInkBlendMultiply };
        const char* modes[] = { "static", "dynamic", "scrolling" };
        auto script = [&](const std::string& line) {
            message_test::SetObjectScript(&stack, "on r\n" + line + "\nend r\n");
            render.tree.Send("r", &stack);
        };
        QVExecContext context;
        for (uint32_t step = 0; step < 60; ++step) {
            QVControl& control = *controls[pick(uint32_t(controls.size()))];
            const std::string id = std::to_string(control.GetId());
            const uint32_t edit = pick(9);
            SCOPED_TRACE(testing::Message()
                << "step " << step << " edit " << edit << " of " << id);
            const QVRectangle rect = control.GetRect();
            switch (edit) {
            case 0: {
                QVRectangle moved = rect;
                moved.x = int16_t(rect.x + int32_t(pick(41)) - 20);
                moved.y = int16_t(rect.y + int32_t(pick(41)) - 20);
                control.MoveAndRedraw(moved);
                break;
            }
            case 1: {
                // Resized as a script sets the rectangle.
                const int32_t right = rect.x + 10 + int32_t(pick(50));
                const int32_t bottom = rect.y + 10 + int32_t(pick(40));
                script("set the rect of control id " + id + " to " + std::to_string(rect.x) + ","
                    + std::to_string(rect.y) + "," + std::to_string(right) + ","
                    + std::to_string(bottom));
                break;
            }
            case 2:
                control.SetVisible(context, 0, !control.IsVisible(false));
                break;
            case 3:
                control.SetInk(context, 0, inks[pick(3)]);
                break;
            case 4:
                control.SetBlendLevel(context, 0, pick(3) * 30);
                break;
            case 5:
                script("set the layerMode of control id " + id + " to \"" + modes[pick(3)] + "\"");
                break;
            case 6:
                card.RelayerChild(&control, controls[pick(uint32_t(controls.size()))]);
                break;
            case 7: {
                // A child of the group moved: the group fits it anew.
                QVControl& child = *children[pick(2)];
                QVRectangle moved = child.GetRect();
                moved.x = int16_t(moved.x + int32_t(pick(61)) - 30);
                moved.y = int16_t(moved.y + int32_t(pick(41)) - 20);
                child.MoveAndRedraw(moved);
                break;
            }
            default:
                script("set the hScroll of group \"G\" to " + std::to_string(pick(40))
                    + "\nset the vScroll of group \"G\" to " + std::to_string(pick(40)));
                break;
            }
            stack.PaintWindow();
            ASSERT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
            ASSERT_LE(LargestDifferenceFromDirect(stack), 1);
        }
        stack.SetAcceleratedRendering(false);
    }
}

namespace {

// A group of two painted children on the wide red card, opened with the
// cache at work and painted once.
struct CachedGroup {
    explicit CachedGroup(RenderTree& render, uint32_t flags = 0)
        : stack(WideRedCard(render))
    {
        group->SetIdValue(stack.NewObjectId());
        group->SetNameFromCString("G");
        group->SetFlagOn(kQVObjectFlagVisible | flags);
        const QVRectangle rects[] = { { 51, 24, 30, 30 }, { 59, 22, 30, 30 } };
        for (const QVRectangle& rect : rects) {
            auto* child = new PaintedControl(render.log, "x", Rgb(0, 200, 90));
            child->SetIdValue(stack.NewObjectId());
            child->SetRectValue(rect);
            child->SetParent(group);
            child->AppendTo(group->ChildrenRing());
            children.push_back(child);
        }
    }
    void Open(RenderTree& render)
    {
        stack.AddControl(group);
        render.tree.card->AddObject(group);
        group->ComputeChildBounds();
        stack.SetAcceleratedRendering(true);
        ASSERT_TRUE(render.Open());
        stack.DirtyAll();
        ASSERT_TRUE(stack.PaintWindow());
        ASSERT_EQ(LargestDifferenceFromDirect(stack), 0);
    }
    QVStack& stack;
    QVGroup* group = new QVGroup;
    std::vector<QVControl*> children;
};

} // namespace

// A group drawn as a sprite (its ink mixes with the card) takes new cells
// when a child moves out; back to scenery, it joins the run of those cells
// between the card's layers, whose tiles from before it came there lack it.
TEST(QVStackTiles, ASpriteTurnedBackIntoSceneryShowsWhereItWentAsASprite)
{
    RenderTree render;
    CachedGroup fixture(render);
    ASSERT_NO_FATAL_FAILURE(fixture.Open(render));
    QVStack& stack = fixture.stack;
    QVExecContext context;
    fixture.group->SetInk(context, 0, kQVInkBlendMultiply);
    stack.PaintWindow();
    EXPECT_EQ(stack.GetCurrentCard()->GetTileLayer(*fixture.group).sprite, true);
    fixture.children[1]->MoveAndRedraw({ 87, -2, 30, 30 });
    stack.PaintWindow();
    EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
    fixture.group->SetInk(context, 0, kQVInkSrcCopy);
    stack.PaintWindow();
    EXPECT_EQ(stack.GetCurrentCard()->GetTileLayer(*fixture.group).sprite, false);
    EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
    PaintWholeFrame(stack);
    EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
    stack.SetAcceleratedRendering(false);
}

// A group that keeps its rectangle stays scrolled past the end of content
// that shrank; moved, it comes back scrolled to the end, its children no
// longer where they were within it. As a sprite, it is drawn again rather
// than moved with its old tiles.
TEST(QVStackTiles, AMovedGroupWhoseScrollComesBackClampedIsDrawnAgain)
{
    RenderTree render;
    CachedGroup fixture(render, kQVObjectFlagLockLocation);
    fixture.group->SetRectValue({ 50, 20, 20, 40 });
    ASSERT_NO_FATAL_FAILURE(fixture.Open(render));
    QVStack& stack = fixture.stack;
    QVExecContext context;
    fixture.group->SetInk(context, 0, kQVInkBlendMultiply);
    // Scrolled to the end: the content, with its margins, is 46 wide.
    message_test::SetObjectScript(&stack, "on s\nset the hScroll of group \"G\" to 40\nend s\n");
    render.tree.Send("s", &stack);
    ASSERT_EQ(fixture.group->GetHScroll(), 26);
    stack.PaintWindow();
    // The right child comes back over the left one: the content is 8 less
    // wide, and the scroll stays.
    fixture.children[1]->MoveAndRedraw({ 25, -8, 30, 30 });
    ASSERT_EQ(fixture.group->GetHScroll(), 26);
    stack.PaintWindow();
    ASSERT_EQ(LargestDifferenceFromDirect(stack), 0);
    fixture.group->MoveAndRedraw({ 40, 30, 20, 40 });
    EXPECT_EQ(fixture.group->GetHScroll(), 18);
    stack.PaintWindow();
    EXPECT_TRUE(QVTileCacheIsValid(stack.GetTileCache()->cache));
    EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
    stack.SetAcceleratedRendering(false);
}

// A control's rectangle set by script redraws where it was and where it
// is, drawn directly or through the cache.
TEST(QVStackTiles, ARectangleSetByScriptRedrawsBothAreas)
{
    struct Case {
        const char* property;
        bool cached;
    };
    const Case cases[] = {
        { "rect", false },
        { "rect", true },
        { "effective rect", false },
        { "effective rect", true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.property << (test.cached ? " cached" : ""));
        RenderTree render;
        QVStack& stack = WideRedCard(render);
        PaintedControl* control = render.Add("a", { 10, 10, 30, 20 }, Rgb(0, 0, 255));
        stack.SetAcceleratedRendering(test.cached);
        ASSERT_TRUE(render.Open());
        stack.DirtyAll();
        ASSERT_TRUE(stack.PaintWindow());
        message_test::SetObjectScript(&stack,
            std::string("on s\nset the ") + test.property + " of control id "
                + std::to_string(control->GetId()) + " to 60,40,110,70\nend s\n");
        render.tree.Send("s", &stack);
        EXPECT_EQ(Rect(control->GetRect()), "60,40,50,30");
        ASSERT_TRUE(stack.PaintWindow());
        EXPECT_EQ(LargestDifferenceFromDirect(stack), 0);
        stack.SetAcceleratedRendering(false);
    }
}

TEST(QVStackTiles, TheSettingsReachTheCacheAtOnce)
{
    RenderTree render;
    QVStack& stack = *render.tree.stack;
    stack.SetRectValue({ 100, 50, 160, 120 });
    render.tree.card->SetSize(160, 120);
    ASSERT_TRUE(render.Open());
    auto viewport = [&stack] {
        QVGIntegerRectangle area = QVTileCacheGetViewport(stack.GetTileCache()->cache);
        return std::to_string(area.width) + "x" + std::to_string(area.height);
    };

    // Each way of making the cache, with the tile size, limit and type it
    // starts with, and its viewport the window's.
    struct Making {
        const char* what;
        void (*make)(QVStack& stack);
        uint32_t limit;
    };
    const Making makings[] = {
        { "accelerated", [](QVStack& stack) { stack.SetAcceleratedRendering(true); }, 33554432 },
        { "software", [](QVStack& stack) { stack.SetCompositorType(kQVCompositorSoftware); },
            4194304 },
    };
    for (const Making& making : makings) {
        SCOPED_TRACE(making.what);
        making.make(stack);
        ASSERT_NE(stack.GetTileCache(), nullptr);
        QVTileCache* cache = stack.GetTileCache()->cache;
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(QVTileCacheGetTileSize(cache), 32u);
        EXPECT_EQ(QVTileCacheGetCacheLimit(cache), making.limit);
        EXPECT_EQ(QVTileCacheGetCompositorType(cache), kQVTileCacheCompositorSoftware);
        EXPECT_EQ(viewport(), "160x120");
        stack.SetCompositorType(kQVCompositorNone);
        EXPECT_EQ(stack.GetTileCache(), nullptr);
    }

    // The tile size and the limit change the live cache; a paint uses it.
    stack.SetAcceleratedRendering(true);
    QVTileCache* cache = stack.GetTileCache()->cache;
    stack.DirtyAll();
    ASSERT_TRUE(stack.PaintWindow());
    EXPECT_NE(QVTileCacheGetBytesUsed(cache), 0u);
    stack.SetCompositorTileSize(64);
    EXPECT_EQ(QVTileCacheGetTileSize(cache), 64u);
    EXPECT_EQ(QVTileCacheGetBytesUsed(cache), 0u) << "another tile size starts from nothing";
    ASSERT_TRUE(stack.PaintWindow());
    stack.SetCompositorCacheLimit(1000);
    EXPECT_EQ(QVTileCacheGetCacheLimit(cache), 1000u);
    EXPECT_EQ(QVTileCacheGetBytesUsed(cache), 0u) << "a limit below what it holds empties it";
    EXPECT_EQ(stack.GetTileCache()->cache, cache);

    // The viewport follows the window and the device scale; a new scale
    // renders a frame at once.
    stack.SetCompositorCacheLimit(33554432);
    stack.SetWindowRect({ 100, 50, 200, 100 });
    EXPECT_EQ(viewport(), "200x100");
    stack.SetDeviceScale(2.0f);
    EXPECT_EQ(viewport(), "400x200");
    EXPECT_NE(QVTileCacheGetBytesUsed(cache), 0u);
    stack.SetDeviceScale(1.0f);

    // The software compositor reads nothing back.
    EXPECT_EQ(stack.SnapshotTileCache({ 0, 0, 10, 10 }), nullptr);
    stack.SetAcceleratedRendering(false);
}

TEST(QVStackEffects, ACardChangePlaysTheQueueFromTheOldCard)
{
    EffectRun run(0.1);
    g_properties.effect_rate = 2000;
    QVStack& stack = *run.render.tree.stack;
    auto* other = new QVCard;
    other->SetIdValue(stack.NewObjectId());
    other->SetRectValue({ 0, 0, 200, 100 });
    stack.AppendCard(other);
    run.render.SetBackground(other, Rgb(0, 0, 255));
    run.render.SetBackground(run.render.tree.card, Rgb(255, 0, 0));
    run.Queue(kQVVisualEffectWipe, kQVVisualEffectDirectionRight, kQVVisualEffectSpeedVeryFast);
    ASSERT_TRUE(stack.SetCurrentCard(other, kQVCardMovePlain));
    // From red to blue, the new card coming in from the left.
    ASSERT_EQ(run.rows.size(), 5u);
    EXPECT_EQ(run.rows.front(), "RRRRRRRR");
    EXPECT_EQ(run.rows[2], "BBBBRRRR");
    EXPECT_EQ(run.rows.back(), "BBBBBBBB");
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
    // Under a lock the queue waits for the unlock.
    run.Queue(kQVVisualEffectWipe, kQVVisualEffectDirectionRight, kQVVisualEffectSpeedVeryFast);
    QVRedrawLockScreen();
    ASSERT_TRUE(stack.SetCurrentCard(run.render.tree.card, kQVCardMovePlain));
    EXPECT_EQ(QVVisualEffectQueueCount(), 1u);
    QVRedrawForceUnlockScreen();
}

namespace {

// Runs the body as the handler "m" of the tree's button: what it put, and
// the first item of each line of an error it caught, as "<n,n>".
std::string RunEffectBody(EffectRun& run, const std::string& body)
{
    message_test::MessageOutput output;
    message_test::SetObjectScript(run.render.tree.button,
        "on m\ntry\n" + body
            + "\ncatch tError\nrepeat for each line tLine in tError\n"
              "put item 1 of tLine & \",\" after tNumbers\nend repeat\n"
              "put \"<\" & char 1 to -2 of tNumbers & \">\"\nend try\nend m\n");
    run.render.tree.Send("m");
    QVExecutionErrors().Clear();
    return output.Text();
}

// The card red under a blue control "top" that covers it, painted, with
// frames recorded from here on.
PaintedControl* CoverCard(EffectRun& run)
{
    run.render.SetBackground(run.render.tree.card, Rgb(255, 0, 0));
    PaintedControl* top = run.render.Add("top", { 0, 0, 200, 100 }, Rgb(0, 0, 255));
    top->SetNameFromCString("top");
    run.render.tree.stack->DirtyAll();
    run.render.tree.stack->PaintWindow();
    run.times.clear();
    run.rows.clear();
    return top;
}

// The five frames of a 400 ms wipe: the first, the middle and the last.
void ExpectFrames(const EffectRun& run, const char* first, const char* middle, const char* last)
{
    ASSERT_EQ(run.rows.size(), 5u);
    EXPECT_EQ(run.rows.front(), first);
    EXPECT_EQ(run.rows[2], middle);
    EXPECT_EQ(run.rows.back(), last);
}

} // namespace

// The statements' effect forms play their effect through the stack's
// player: hide and show over the control's area, the unlock over the area
// saved when the screen was locked for it.
TEST(QVStackEffects, HideShowAndUnlockPlayTheirEffectFrameByFrame)
{
    EffectRun run(0.1);
    g_properties.effect_rate = 2000;
    PaintedControl* top = CoverCard(run);

    // A very fast wipe lasts 400 ms: five frames from the control to the
    // card under it.
    EXPECT_EQ(
        RunEffectBody(run, "hide control \"top\" with visual effect wipe right very fast"), "");
    EXPECT_EQ(top->GetFlags() & kQVObjectFlagVisible, 0u);
    ExpectFrames(run, "BBBBBBBB", "RRRRBBBB", "RRRRRRRR");
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 0u);

    run.rows.clear();
    EXPECT_EQ(RunEffectBody(run, "show control \"top\" with effect \"wipe left very fast\""), "");
    EXPECT_NE(top->GetFlags() & kQVObjectFlagVisible, 0u);
    ExpectFrames(run, "RRRRRRRR", "RRRRBBBB", "BBBBBBBB");

    // Under a lock the control changes at once: no frame, nothing queued.
    run.rows.clear();
    EXPECT_EQ(RunEffectBody(run,
                  "lock screen\nhide control \"top\" with visual effect dissolve\n"
                  "put the visible of control \"top\" && the lockScreen"),
        "false true");
    EXPECT_TRUE(run.rows.empty());
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
    QVRedrawForceUnlockScreen();

    // The unlock plays over the area the lock saved; a failing effect keeps
    // the lock and queues nothing.
    run.rows.clear();
    EXPECT_EQ(RunEffectBody(run,
                  "lock screen for visual effect\nshow control \"top\"\n"
                  "unlock screen with visual effect (1 / 0)"),
        "<379,239,623,613>");
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 1u);
    EXPECT_EQ(QVVisualEffectQueueCount(), 0u);
    EXPECT_EQ(RunEffectBody(run, "unlock screen with visual effect wipe right very fast"), "");
    EXPECT_EQ(QVRedrawGetScreenLockCount(), 0u);
    ExpectFrames(run, "RRRRRRRR", "BBBBRRRR", "BBBBBBBB");
}

// Interrupted at its second frame, a hide ends on its last frame with the
// control hidden and reports 240; a show the same.
TEST(QVStackEffects, AnInterruptedHideOrShowReportsItsAbort)
{
    EffectRun run(0.1);
    g_properties.effect_rate = 2000;
    PaintedControl* top = CoverCard(run);
    run.abort_at = 2;
    EXPECT_EQ(RunEffectBody(run, "hide control \"top\" with visual effect wipe right very fast"),
        "<240>");
    EXPECT_EQ(top->GetFlags() & kQVObjectFlagVisible, 0u);
    ASSERT_EQ(run.rows.size(), 3u);
    EXPECT_EQ(run.rows.back(), "RRRRRRRR");
    run.rows.clear();
    run.times.clear();
    EXPECT_EQ(RunEffectBody(run, "show control \"top\" with visual effect wipe right very fast"),
        "<240>");
    EXPECT_NE(top->GetFlags() & kQVObjectFlagVisible, 0u);
    ASSERT_EQ(run.rows.size(), 3u);
    EXPECT_EQ(run.rows.back(), "BBBBBBBB");
}
