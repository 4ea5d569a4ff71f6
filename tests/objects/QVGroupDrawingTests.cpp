// A group drawn into a context that records what it is asked: the layer of
// its blend level, ink and effects, the background of an opaque group, the
// children clipped to the visible area, and the border or the frame with a
// gap for the shown name.

#include "EngineTestSupport.h"

#include "QVGroup.h"

#include "QVContext.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVInk.h"

#include "QVBitmapEffects.h"
#include "QVString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Tests how a group draws by turning drawing calls into lines of text and comparing these with
// what the geometry demands. RecordingContext stands in for a screen and writes a line for the
// calls that matter here; NotingChild writes into the same list when the group asks it to draw, so
// one list shows the order of layers, fills, children and borders. DrawnGroup joins the two; a
// test sets up its group, draws, and looks lines up by position, whole text or beginning. The list
// keeps growing, so it must be cleared before a second drawing is judged.
std::string Rect(const QVRectangle& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width)
        + "," + std::to_string(rect.height);
}

// Channels are 16 bits wide. Multiplying by 257 repeats the byte in both halves, so 255 becomes
// 65535 and 128 becomes 0x8080; Colour gets the byte back by shifting right by 8.
QVColor Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    QVColor color {};
    color.red = uint16_t(red * 257);
    color.green = uint16_t(green * 257);
    color.blue = uint16_t(blue * 257);
    return color;
}

std::string Colour(const QVColor& color)
{
    return std::to_string(color.red >> 8) + "," + std::to_string(color.green >> 8) + ","
        + std::to_string(color.blue >> 8);
}

// One line for each call that shows what was drawn where and how.
class RecordingContext : public QVContext {
public:
    // In the order of the calls. The child of DrawnGroup holds a reference to this list and adds
    // to it, so the list has to outlive the child.
    std::vector<std::string> calls;
    bool refusesEffects { false };

    void BeginLayer(QVGLayerForce force) override
    {
        calls.push_back(force == kQVGLayerForced ? "layer forced" : "layer");
    }
    // The line is written before the answer, so a refused layer shows in the list as well.
    bool BeginLayerWithEffects(const QVBitmapEffects*, const QVRectangle& rect) override
    {
        calls.push_back("effects layer " + Rect(rect));
        return !refusesEffects;
    }
    void EndLayer() override { calls.push_back("end layer"); }
    QVContextType GetType() override { return kQVContextTypeScreen; }
    bool SetOpaqueHint(bool opaque) override
    {
        calls.push_back(opaque ? "opaque hint" : "clear hint");
        return false;
    }
    // Calls with an empty body, here and below, leave no line. Tests rely on fixed places such as
    // calls[0] and on exact counts, so recording one of these could shift their numbers.
    void Save() override { }
    void Restore() override { }
    void ClipToRect(const QVRectangle&) override { }
    void SetDeviceAlignedClip(const QVRectangle&) override { }
    QVRectangle GetClipBounds() override { return { 0, 0, 400, 300 }; }
    void ClearClip() override { }
    void SetOrigin(int16_t, int16_t) override { }
    void ClearOrigin() override { }
    void SetQuality(QVDrawQuality) override { }
    void SetInk(uint8_t ink) override { calls.push_back("ink " + std::to_string(ink)); }
    uint8_t GetInk() override { return kQVInkSrcCopy; }
    void SetOpacity(uint8_t opacity) override { calls.push_back("opacity " + std::to_string(opacity)); }
    uint8_t GetOpacity() override { return 255; }
    void SetForeground(const QVColor& color) override { calls.push_back("fore " + Colour(color)); }
    void SetBackground(const QVColor&) override { }
    void SetDashes(uint16_t, const uint8_t*, uint16_t) override { }
    void SetFillStyle(uint16_t, QVPattern*, int16_t, int16_t) override { }
    // The results are all filled in, so that a caller which saves the style to put it back later
    // reads defined values.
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
    void DrawLine(int16_t, int16_t, int16_t, int16_t) override { }
    void DrawLines(const QVPoint* points, uint16_t count, QVLineClosure) override
    {
        std::string line = "lines";
        for (uint16_t index = 0; index < count; index++)
            line += " " + std::to_string(points[index].x) + "," + std::to_string(points[index].y);
        calls.push_back(line);
    }
    void DrawSegments(const QVPathSegment*, uint16_t) override { }
    void DrawText(float, int16_t, QVStringRef, QVFont*, QVTextBackdrop, QVTextBreaking,
        QVTextDirection) override { }
    void DrawTextWithFont(float x, int16_t y, QVStringRef, uint32_t, uint32_t, QVFont*, QVTextBackdrop,
        QVTextBreaking, QVTextDirection) override
    {
        calls.push_back("text " + std::to_string(int(x)) + "," + std::to_string(y));
    }
    void DrawRect(const QVRectangle& rect, QVShapeInset) override { calls.push_back("stroke " + Rect(rect)); }
    void FillRect(const QVRectangle& rect, QVShapeInset) override { calls.push_back("fill " + Rect(rect)); }
    void FillRects(const QVRectangle*, uint16_t) override { }
    void FillPolygon(const QVPoint*, uint16_t) override { calls.push_back("polygon"); }
    void DrawRoundRect(const QVRectangle&, uint16_t, QVShapeInset) override { }
    void FillRoundRect(const QVRectangle&, uint16_t, QVShapeInset) override { }
    void DrawArc(const QVRectangle&, uint16_t, uint16_t, QVShapeInset) override { }
    void DrawSegmentArc(const QVRectangle&, uint16_t, uint16_t, QVShapeInset) override { }
    void FillArc(const QVRectangle&, uint16_t, uint16_t, QVShapeInset) override { }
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

    // Compares whole lines, so a rectangle off by one pixel is not found; IndexOf takes a
    // beginning instead.
    bool Has(const std::string& call) const
    {
        for (const std::string& line : calls)
            if (line == call) return true;
        return false;
    }
    // The place of the first call that starts with the text; -1 for none.
    int IndexOf(const std::string& start) const
    {
        // rfind with position 0 can match nowhere but at the start, so "layer" finds "layer
        // forced" but not "end layer" or "effects layer".
        for (size_t index = 0; index < calls.size(); index++)
            if (calls[index].rfind(start, 0) == 0) return int(index);
        return -1;
    }
};

// A child that notes where it was asked to draw.
class NotingChild : public TestControl {
public:
    explicit NotingChild(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    // dirty is the part the group hands down, already cut to its visible area, which lets the
    // tests read the clipping from the line.
    void Draw(QVContext&, const QVRectangle& dirty, QVDrawIsolation, QVDrawSprite) override
    {
        m_log.push_back("child " + Rect(dirty));
    }

private:
    std::vector<std::string>& m_log;
};

// A group at 10,10 200x100 holding one open child at 20,20 40x40.
struct DrawnGroup {
    DrawnGroup()
    {
        group.SetRectValue({ 10, 10, 200, 100 });
        // Made with new and not deleted here: once in the ring, the child goes with the group.
        auto* child = new NotingChild(context.calls);
        child->SetRectValue({ 20, 20, 40, 40 });
        child->SetParent(&group);
        child->AppendTo(group.ChildrenRing());
        child->Open();
    }
    // The dirty rectangle covers the group entirely, so a smaller one at the child comes from the
    // group's own clipping.
    void Draw(QVDrawIsolation isolation = QVDrawIsolation::AmongOthers)
    {
        group.Draw(context, { 0, 0, 400, 300 }, isolation, QVDrawSprite::No);
    }
    // Declared before the group, so it is destroyed after it and the child's reference to calls
    // stays valid.
    RecordingContext context;
    QVGroup group;
};

} // namespace

// The stored byte is what is left of the group's opacity in percent (100
// minus the blend level): a group of blend level 0 draws whole.
TEST(QVGroupDrawing, TheOpacityIsWhatTheBlendLevelLeaves)
{
    // Blend level 25 leaves 75 percent, and 75 * 255 / 100 is 191.25, cut to 191.
    const struct {
        uint32_t blend_level;
        const char* opacity;
    } rows[] = { { 0, "opacity 255" }, { 25, "opacity 191" }, { 100, "opacity 0" } };
    for (const auto& row : rows) {
        DrawnGroup drawn;
        QVExecContext context;
        drawn.group.SetBlendLevel(context, 0, row.blend_level);
        drawn.Draw();
        ASSERT_FALSE(drawn.context.calls.empty());
        EXPECT_EQ(drawn.context.calls[0], row.opacity) << "blend level " << row.blend_level;
    }
}

TEST(QVGroupDrawing, ALayerOfTheBlendLevelAndInkHoldsTheGroup)
{
    DrawnGroup drawn;
    // Sets the stored byte directly, without the subtraction from 100: 50 * 255 / 100 is 127.5,
    // cut to 127.
    drawn.group.SetBlendLevelByte(50);
    drawn.group.SetInkValue(kQVInkBlendSrcOver);
    drawn.Draw();
    const auto& calls = drawn.context.calls;
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "opacity 127");
    EXPECT_EQ(calls[1], "ink " + std::to_string(kQVInkBlendSrcOver));
    // An ink other than srcCopy forces the layer.
    EXPECT_EQ(calls[2], "layer forced");
    EXPECT_EQ(calls.back(), "end layer");
    // The children are drawn inside the layer, within the group.
    EXPECT_GT(drawn.context.IndexOf("child 20,20,40,40"), 2);

    // Drawn alone (a snapshot) no layer is begun.
    DrawnGroup alone;
    alone.Draw(QVDrawIsolation::Isolated);
    EXPECT_EQ(alone.context.IndexOf("layer"), -1);
    EXPECT_EQ(alone.context.IndexOf("end layer"), -1);
    EXPECT_TRUE(alone.context.Has("child 20,20,40,40"));
}

TEST(QVGroupDrawing, EffectsDrawThroughTheirLayerAndARefusalDrawsNothing)
{
    DrawnGroup drawn;
    QVBitmapEffect shadow {};
    shadow.distance = 5;
    ASSERT_TRUE(QVBitmapEffectsPut(drawn.group.BitmapEffectsHolder(), kQVBitmapEffectDropShadow, shadow));
    drawn.context.refusesEffects = true;
    drawn.Draw();
    ASSERT_EQ(drawn.context.IndexOf("effects layer 10,10,200,100"), 2);
    // Opacity, ink and the refused layer are all there is: no child is drawn, and no "end layer"
    // follows, because no layer was opened.
    EXPECT_EQ(drawn.context.calls.size(), 3u);

    drawn.context.calls.clear();
    drawn.context.refusesEffects = false;
    drawn.Draw();
    EXPECT_TRUE(drawn.context.Has("child 20,20,40,40"));
    EXPECT_EQ(drawn.context.calls.back(), "end layer");
}

TEST(QVGroupDrawing, AnOpaqueGroupFillsItsBackgroundBeforeItsChildren)
{
    DrawnGroup drawn;
    drawn.Draw();
    EXPECT_EQ(drawn.context.IndexOf("fill"), -1);

    drawn.context.calls.clear();
    drawn.group.SetFlagOn(kQVObjectFlagOpaque);
    QVNamedColor red { Rgb(255, 0, 0), nullptr };
    QVExecContext exec;
    drawn.group.SetBackgroundColor(exec, 0, red);
    drawn.Draw();
    int fill = drawn.context.IndexOf("fill 10,10,200,100");
    ASSERT_GE(fill, 1);
    EXPECT_EQ(drawn.context.calls[size_t(fill - 1)], "fore 255,0,0");
    EXPECT_EQ(drawn.context.calls[size_t(fill + 1)], "opaque hint");
    // IndexOf gives -1 for a child that was not drawn, so this check fails then too.
    EXPECT_LT(fill, drawn.context.IndexOf("child"));
    EXPECT_GT(drawn.context.IndexOf("clear hint"), drawn.context.IndexOf("child"));
}

TEST(QVGroupDrawing, BordersAndTheFrameAroundTheName)
{
    // A plain border of the border width, a 3-D one as a bevel.
    {
        DrawnGroup drawn;
        drawn.group.SetFlagOn(kQVObjectFlagShowBorder);
        drawn.group.SetFlagOff(kQVObjectFlagThreeD);
        drawn.Draw();
        EXPECT_TRUE(drawn.context.Has("stroke 10,10,200,100"));
    }
    {
        DrawnGroup drawn;
        drawn.group.SetFlagOn(kQVObjectFlagShowBorder | kQVObjectFlagThreeD);
        drawn.Draw();
        // The bevel uses neither a rectangle outline nor DrawLines; how it is drawn instead is
        // left open here.
        EXPECT_EQ(drawn.context.IndexOf("stroke"), -1);
        EXPECT_EQ(drawn.context.IndexOf("lines"), -1);
    }
    // A shown name with no name or label leaves the plain border.
    {
        DrawnGroup drawn;
        drawn.group.SetFlagOn(kQVObjectFlagShowBorder);
        drawn.group.SetFlagOn(kQVGroupFlagShowName);
        drawn.group.SetFlagOff(kQVObjectFlagThreeD);
        drawn.Draw();
        EXPECT_TRUE(drawn.context.Has("stroke 10,10,200,100"));
        EXPECT_EQ(drawn.context.IndexOf("text"), -1);
    }
    // With a name: a frame from the gap around the rectangle back to the
    // gap, one outline per half of the border width, and the name last.
    DrawnGroup drawn;
    drawn.group.SetFlagOn(kQVObjectFlagShowBorder);
    drawn.group.SetFlagOn(kQVGroupFlagShowName);
    drawn.group.SetFlagOff(kQVObjectFlagThreeD);
    drawn.group.SetBorderWidthValue(4);
    drawn.group.SetNameFromCString("Box");
    // The measured rectangle is relative to the baseline, so its y is minus the ascent.
    QVRectangle measure = drawn.group.MeasureText(QVSTR("Box"));
    const int ascent = -measure.y;
    ASSERT_GT(ascent, 0);
    drawn.Draw();
    // The top edge of the frame runs through the middle of the ascent. With an ascent of 11, as an
    // example, it lies at 10 + 5 = 15.
    const int top = 10 + ascent / 2;
    const int gap_left = 10 + 4 + 6;
    // The name's width plus 2 pixels on either side, since the text starts 2 to the right of
    // gap_left.
    const int gap_right = gap_left + measure.width + 4;
    auto outline = [&](int inset) {
        return "lines " + std::to_string(gap_left) + "," + std::to_string(top + inset) + " "
            + std::to_string(10 + inset) + "," + std::to_string(top + inset) + " "
            + std::to_string(10 + inset) + "," + std::to_string(109 - inset) + " "
            + std::to_string(209 - inset) + "," + std::to_string(109 - inset) + " "
            + std::to_string(209 - inset) + "," + std::to_string(top + inset) + " "
            + std::to_string(gap_right) + "," + std::to_string(top + inset);
    };
    EXPECT_TRUE(drawn.context.Has(outline(0))) << outline(0);
    EXPECT_TRUE(drawn.context.Has(outline(1)));
    EXPECT_FALSE(drawn.context.Has(outline(2)));
    // The baseline comes out at 10 + ascent, so an ascent of 11 gives "text 22,21".
    const std::string text
        = "text " + std::to_string(gap_left + 2) + "," + std::to_string(10 + 2 - 2 + ascent);
    EXPECT_EQ(drawn.context.calls.back(), "end layer");
    EXPECT_EQ(drawn.context.calls[drawn.context.calls.size() - 2], text);
    // The children show below the name's ascent, inside the border.
    const int visible_top = std::max(20, 10 + ascent + 4);
    EXPECT_TRUE(drawn.context.Has("child 20," + std::to_string(visible_top) + ",40,"
        + std::to_string(60 - visible_top)));
}

namespace {

// A control class that never learnt to draw or clone itself.
class UnpaintedControl : public QVControl {
public:
    // Supplies the type functions and nothing more, so Draw and Clone are those inherited from
    // QVControl.
    uint32_t GetType() const override { return kQVObjectTypeButton; }
    const char* GetTypeString() const override { return "button"; }
};

} // namespace

TEST(QVGroupDrawing, AControlClassWithoutAPainterSaysSo)
{
    RecordingContext context;
    UnpaintedControl control;
    control.SetIdValue(1007);
    // Both calls run inside the capture, and GetCapturedStderr ends it, so the expected text holds
    // the two messages in call order.
    testing::internal::CaptureStderr();
    control.Draw(context, { 0, 0, 10, 10 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    QVControl* copy = control.Clone();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Control: ERROR tried to draw control id 1007\n"
        "Control: ERROR tried to clone control id 1007\n");
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(context.calls.empty());
}
