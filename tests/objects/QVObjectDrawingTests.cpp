// The drawing colours and decorations of objects, drawn into a context that
// records the calls it receives: the shadow's rectangles, the bevel's
// polygons and colours in each look, the border's line attributes and the
// focus dashes.

#include "EngineTestSupport.h"

#include "QVObjectDrawing.h"

#include "QVExecContext.h"
#include "QVGlobals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the high byte of each 16-bit component, so the log reads in 0 to 255: 0xC0C0 >> 8 gives
// 192. Two colours that differ only in their low bytes log the same.
std::string Colour(const QVColor& color)
{
    return std::to_string(color.red >> 8) + "," + std::to_string(color.green >> 8) + ","
        + std::to_string(color.blue >> 8);
}

// The four numbers are left, top, width and height, not right and bottom, which matters when
// reading the expected strings below.
std::string Rect(const QVRectangle& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + "," + std::to_string(rect.width)
        + "," + std::to_string(rect.height);
}

// Takes a full 16-bit level, unlike Tree::SetColour, which takes 8-bit components. The empty
// braces zero the rest of the colour before the three components are set.
QVColor Grey(uint16_t level)
{
    QVColor color {};
    color.red = color.green = color.blue = level;
    return color;
}

// A context that keeps one line per drawing call; everything else answers
// the defaults.
class RecordingContext : public QVContext {
public:
    // The log in call order. The tests compare it whole, so an extra, missing or reordered
    // recorded call fails them.
    std::vector<std::string> calls;
    uint32_t depth { 32 };
    // These four hold what SetLineAttributes last stored, and GetLineAttributes hands them back. A
    // test can preset them to see whether drawing code puts the old attributes back.
    uint16_t lineWidth { 0 };
    uint16_t lineStyle { 0 };
    uint16_t lineCap { 0 };
    uint16_t lineJoin { 0 };
    double miterLimit { 10.0 };

    void BeginLayer(QVGLayerForce) override { }
    bool BeginLayerWithEffects(const QVBitmapEffects*, const QVRectangle&) override { return true; }
    void EndLayer() override { }
    QVContextType GetType() override { return kQVContextTypeScreen; }
    bool SetOpaqueHint(bool) override { return false; }
    // Save and Restore do not touch the line fields or the miter limit. Old values therefore come
    // back only when the drawing code sets them again itself, and that shows in the log.
    void Save() override { }
    void Restore() override { }
    void ClipToRect(const QVRectangle&) override { }
    void SetDeviceAlignedClip(const QVRectangle&) override { }
    QVRectangle GetClipBounds() override { return {}; }
    void ClearClip() override { }
    void SetOrigin(int16_t, int16_t) override { }
    void ClearOrigin() override { }
    void SetQuality(QVDrawQuality) override { }
    void SetInk(uint8_t) override { }
    uint8_t GetInk() override { return 0; }
    void SetOpacity(uint8_t) override { }
    uint8_t GetOpacity() override { return 255; }
    void SetForeground(const QVColor& color) override { calls.push_back("fore " + Colour(color)); }
    void SetBackground(const QVColor&) override { }
    // Logs the phase first and then each length, so phase 4 with lengths 4 and 4 reads "dashes 4 4
    // 4".
    void SetDashes(uint16_t phase, const uint8_t* lengths, uint16_t count) override
    {
        std::string line = "dashes " + std::to_string(phase);
        for (uint16_t index = 0; index < count; index++) line += " " + std::to_string(lengths[index]);
        calls.push_back(line);
    }
    void SetFillStyle(uint16_t style, QVPattern* pattern, int16_t x, int16_t y) override
    {
        // Style 0 is left out of the log, so plain fills add no line to the expected text. Another
        // style is logged with its origin and a note when a pattern comes with it.
        if (style != 0) calls.push_back("fill style " + std::to_string(style) + (pattern ? " pattern" : "")
                + " " + std::to_string(x) + "," + std::to_string(y));
    }
    // Answers style 0 without a pattern whatever was set before. Code that reads the style here
    // and later puts it back adds nothing to the log, because SetFillStyle skips style 0.
    void GetFillStyle(uint16_t& r_style, QVPattern*& r_pattern, int16_t& r_x, int16_t& r_y) override
    {
        r_style = 0;
        r_pattern = nullptr;
        r_x = r_y = 0;
    }
    // Both stores and logs: the fields feed GetLineAttributes, and the log shows width, style, cap
    // and join in that order.
    void SetLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) override
    {
        lineWidth = width;
        lineStyle = style;
        lineCap = cap;
        lineJoin = join;
        calls.push_back("line " + std::to_string(width) + " " + std::to_string(style) + " "
            + std::to_string(cap) + " " + std::to_string(join));
    }
    void GetLineAttributes(uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap, uint16_t& r_join) override
    {
        r_width = lineWidth;
        r_style = lineStyle;
        r_cap = lineCap;
        r_join = lineJoin;
    }
    // The stored limit keeps its fraction while the log cuts it to a whole number, so 10.0 reads
    // "miter 10".
    void SetMiterLimit(double limit) override
    {
        miterLimit = limit;
        calls.push_back("miter " + std::to_string(int(limit)));
    }
    double GetMiterLimit() override { return miterLimit; }
    void SetGradientFill(const QVGradientFill*) override { }
    void DrawLine(int16_t, int16_t, int16_t, int16_t) override { }
    void DrawLines(const QVPoint*, uint16_t, QVLineClosure) override { }
    void DrawSegments(const QVPathSegment*, uint16_t) override { }
    void DrawText(float, int16_t, QVStringRef, QVFont*, QVTextBackdrop, QVTextBreaking,
        QVTextDirection) override { }
    // The text call that is logged; DrawText above leaves no trace. The line holds the start and
    // length of the run, its direction and whether a font was passed, but not the characters. The
    // float x is cut to a whole number.
    void DrawTextWithFont(float x, int16_t y, QVStringRef, uint32_t start, uint32_t length,
        QVFont* font, QVTextBackdrop, QVTextBreaking, QVTextDirection direction) override
    {
        calls.push_back("text " + std::to_string(int(x)) + "," + std::to_string(y) + " units "
            + std::to_string(start) + "+" + std::to_string(length)
            + (direction == QVTextDirection::kRightToLeft ? " rtl" : " ltr")
            + (font != nullptr ? " font" : ""));
    }
    // The inset is logged only when it is kInside. FillRect below drops its inset, so a test
    // cannot tell from the log which one a fill was given.
    void DrawRect(const QVRectangle& rect, QVShapeInset inset) override
    {
        calls.push_back("stroke " + Rect(rect) + (inset == QVShapeInset::kInside ? " inside" : ""));
    }
    void FillRect(const QVRectangle& rect, QVShapeInset) override { calls.push_back("fill " + Rect(rect)); }
    void FillRects(const QVRectangle*, uint16_t) override { }
    void FillPolygon(const QVPoint* points, uint16_t count) override
    {
        std::string line = "polygon";
        for (uint16_t index = 0; index < count; index++)
            line += " " + std::to_string(points[index].x) + "," + std::to_string(points[index].y);
        calls.push_back(line);
    }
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
    // Reports success but hands out a null context, so there is no native context to draw into and
    // nothing drawn that way could reach the log.
    bool LockGContext(QVGContext*& r_context) override
    {
        r_context = nullptr;
        return true;
    }
    void UnlockGContext(QVGContext*) override { }
    QVGAffineTransform GetDeviceTransform() override { return {}; }
    uint32_t GetDepth() override { return depth; }
    // The four standard colours have different levels, so a logged colour shows which one was
    // used: 0 for black, 255 for white, 128 for gray and 192 for the background.
    QVColor GetBlackColor() override { return Grey(0); }
    QVColor GetWhiteColor() override { return Grey(0xFFFF); }
    QVColor GetGrayColor() override { return Grey(0x8080); }
    QVColor GetBackgroundColor() override { return Grey(0xC0C0); }

    // Ends each call with a newline, the last one included, so the expected strings end in one
    // too. An empty log gives an empty string.
    std::string Text() const
    {
        std::string text;
        for (const std::string& call : calls) text += call + "\n";
        return text;
    }
};

// A button in a card, with colours set by slot.
struct Tree {
    // The button and card already exist here, because their member initializers run before this
    // body. The button gets the card as its parent, which is the path by which the card's colours
    // reach it.
    Tree()
    {
        button->SetParent(card);
    }
    // Both objects are scheduled, the button before its parent, and the pool is then drained so
    // that nothing scheduled here is left pending for the next test.
    ~Tree()
    {
        button->ScheduleDeletion();
        card->ScheduleDeletion();
        QVDeletedObjectPoolDrain();
    }
    // Sets one colour on either object by slot number. A slot without a case of its own sets the
    // border colour.
    void SetColour(QVObject* object, uint32_t slot, uint8_t red, uint8_t green, uint8_t blue)
    {
        QVExecContext context;
        QVNamedColor color {};
        // Multiplying by 257 repeats the byte in both halves of the 16-bit component: 10 becomes
        // 2570, or 0x0A0A. Colour then shifts it back to 10, so tests can expect the numbers they
        // passed in.
        color.color.red = uint16_t(red * 257);
        color.color.green = uint16_t(green * 257);
        color.color.blue = uint16_t(blue * 257);
        switch (slot) {
        case kQVDrawForeground: object->SetForegroundColor(context, 0, color); break;
        case kQVDrawBackground: object->SetBackgroundColor(context, 0, color); break;
        case kQVDrawTop: object->SetTopColor(context, 0, color); break;
        case kQVDrawBottom: object->SetBottomColor(context, 0, color); break;
        case kQVDrawShadow: object->SetShadowColor(context, 0, color); break;
        default: object->SetBorderColor(context, 0, color); break;
        }
    }
    QVCard* card = new QVCard;
    TestControl* button = new TestControl;
};

// The look and feel of a test, put back afterwards.
struct LookAndFeel {
    // The old look is saved in the initializer list, before the body overwrites the global. The
    // destructor puts it back when the scope ends, also when a failed assertion leaves the test
    // early, so scopes can follow one another within a test.
    explicit LookAndFeel(uint32_t look)
        : saved(g_properties.look_and_feel)
    {
        g_properties.look_and_feel = look;
    }
    ~LookAndFeel() { g_properties.look_and_feel = saved; }
    uint32_t saved;
};

} // namespace

// A slot's colour is the object's own, then its owners', then the standard
// one; a disabled object's text is gray whatever its owners say; an opaque
// enabled object under a themed look takes the theme's background.
TEST(QVObjectDrawing, EffectiveColours)
{
    LookAndFeel look(2);
    Tree tree;
    RecordingContext context;
    QVObjectSetForeground(context, *tree.button, kQVDrawForeground, false, false, false);
    QVObjectSetForeground(context, *tree.button, kQVDrawBackground, false, false, false);
    // The same slot is asked for before and after the card gets a colour. The log goes from the
    // standard 192,192,192 to the card's 10,20,30 although the button itself has none.
    tree.SetColour(tree.card, kQVDrawBackground, 10, 20, 30);
    QVObjectSetForeground(context, *tree.button, kQVDrawBackground, false, false, false);
    // Slot 9 comes out as the background colour as well, hence the second 10,20,30 in the log.
    QVObjectSetForeground(context, *tree.button, 9, false, false, false);
    tree.SetColour(tree.card, kQVDrawForeground, 1, 2, 3);
    QVExecContext exec;
    // Disabling comes after the card was given the foreground 1,2,3, so the logged 128,128,128
    // shows that gray wins over an owner's colour.
    tree.button->SetDisabled(exec, 0, true);
    QVObjectSetForeground(context, *tree.button, kQVDrawForeground, false, false, false);
    EXPECT_EQ(context.Text(), "fore 0,0,0\nfore 192,192,192\nfore 10,20,30\nfore 10,20,30\nfore 128,128,128\n");
    // The pixel has 0xFF in its top byte, then red, green and blue: 10, 20 and 30 are 0A, 14 and
    // 1E. The border slot, which neither object sets, gives 0 rather than an opaque standard
    // colour.
    EXPECT_EQ(QVObjectGetEffectivePixel(*tree.button, kQVDrawBackground), 0xFF0A141Eu);
    EXPECT_EQ(QVObjectGetEffectivePixel(*tree.button, kQVDrawBorder), 0u);
    // Reversed, the top and bottom swap and the background becomes the hilite.
    tree.SetColour(tree.card, kQVDrawTop, 200, 0, 0);
    // The colours sit on the card, so the swap is seen to work for inherited colours too: asking
    // for the top logs the bottom's 0,200,0.
    tree.SetColour(tree.card, kQVDrawBottom, 0, 200, 0);
    RecordingContext reversed;
    QVObjectSetForeground(reversed, *tree.button, kQVDrawTop, true, false, false);
    QVObjectSetForeground(reversed, *tree.button, kQVDrawBottom, true, false, false);
    EXPECT_EQ(reversed.Text(), "fore 0,200,0\nfore 200,0,0\n");
}

TEST(QVObjectDrawing, ThemedBackgroundOfAnOpaqueEnabledObject)
{
    LookAndFeel look(4);
    Tree tree;
    tree.SetColour(tree.card, kQVDrawBackground, 10, 20, 30);
    QVExecContext exec;
    tree.button->SetOpaque(exec, 0, true);
    RecordingContext context;
    // The two calls differ only in the fifth argument. With it true the opaque button gets
    // 255,255,255; with it false the card's 10,20,30 is found as usual, although the look and the
    // button are unchanged.
    QVObjectSetForeground(context, *tree.button, kQVDrawBackground, false, true, false);
    QVObjectSetForeground(context, *tree.button, kQVDrawBackground, false, false, false);
    EXPECT_EQ(context.Text(), "fore 255,255,255\nfore 10,20,30\n");
}

// The drop shadow: two rectangles in the shadow colour, below and right of
// the rectangle for a positive offset, above and left for a negative one.
TEST(QVObjectDrawing, ShadowRectangles)
{
    Tree tree;
    tree.SetColour(tree.button, kQVDrawShadow, 1, 1, 1);
    RecordingContext below;
    QVObjectDrawShadow(below, *tree.button, { 10, 20, 100, 50 }, 4);
    // The rectangle ends at 110 and 70. The lower strip starts 4 in from the left, at 14,66, and
    // is 100 - 4 = 96 wide; the right strip starts 4 down, at 106,24, and is 50 - 4 = 46 high.
    // Both lie inside the rectangle and overlap in the corner.
    EXPECT_EQ(below.Text(), "fore 1,1,1\nfill 14,66,96,4\nfill 106,24,4,46\n");
    RecordingContext above;
    QVObjectDrawShadow(above, *tree.button, { 10, 20, 100, 50 }, -3);
    // For -3 the top strip is 100 - 3 = 97 wide. The left strip starts below it at 23 and is 50 -
    // 2 * 3 = 44 high, so these two do not overlap and the left one stops 3 short of the bottom.
    EXPECT_EQ(above.Text(), "fore 1,1,1\nfill 10,20,97,3\nfill 10,23,3,44\n");
}

// The bevel: thickness at most half the height; the two L shapes in the top
// and bottom colours (swapped when pressed), or the four one-pixel shapes of
// the classic looks at width 2; nothing in the other looks.
TEST(QVObjectDrawing, ThreeDBorders)
{
    Tree tree;
    tree.SetColour(tree.button, kQVDrawTop, 255, 255, 255);
    tree.SetColour(tree.button, kQVDrawBottom, 100, 100, 100);
    {
        LookAndFeel look(2);
        RecordingContext context;
        // Width 10 is cut to 12 / 2 = 6. The top shape has square ends, and the bottom shape drawn
        // after it cuts them along the diagonals 0,12 to 6,6 and 34,6 to 40,0, so the order of the
        // two polygons matters. At this thickness the inner corners meet, which is why 34,6
        // appears twice.
        QVObjectDrawThreeDBorder(context, *tree.button, { 0, 0, 40, 12 }, kQVBevelNormal, 10);
        EXPECT_EQ(context.Text(),
            "fore 255,255,255\npolygon 0,0 40,0 40,6 6,6 6,12 0,12\n"
            "fore 100,100,100\npolygon 40,12 0,12 6,6 34,6 34,6 40,0\n");
        RecordingContext pressed;
        // Pressing swaps the two colours but keeps the order of the shapes: the upper left one
        // still comes first, now in the bottom colour.
        QVObjectDrawThreeDBorder(pressed, *tree.button, { 0, 0, 40, 12 }, kQVBevelPressed, 1);
        EXPECT_EQ(pressed.Text(),
            "fore 100,100,100\npolygon 0,0 40,0 40,1 1,1 1,12 0,12\n"
            "fore 255,255,255\npolygon 40,12 0,12 1,11 39,11 39,1 40,0\n");
        RecordingContext none;
        // Half of height 1 rounds down to 0, so the call returns without even setting a colour.
        QVObjectDrawThreeDBorder(none, *tree.button, { 0, 0, 40, 1 }, kQVBevelNormal, 2);
        EXPECT_EQ(none.Text(), "");
    }
    {
        LookAndFeel look(4);
        RecordingContext context;
        // The classic form has four shapes instead of two: outer top, inner top, inner bottom and
        // outer bottom. The upper shapes start at 1,1 and 2,2, while the outer bottom one reaches
        // the full 20,10.
        QVObjectDrawThreeDBorder(context, *tree.button, { 0, 0, 20, 10 }, kQVBevelNormal, 2);
        EXPECT_EQ(context.Text(),
            "fore 255,255,255\npolygon 1,1 20,1 20,2 2,2 2,10 1,10\n"
            "fore 192,192,192\npolygon 2,2 19,2 19,3 3,3 3,9 2,9\n"
            "fore 100,100,100\npolygon 19,9 1,9 2,8 18,8 18,2 19,1\n"
            "fore 0,0,0\npolygon 20,10 0,10 1,9 19,9 19,1 20,0\n");
        // Pressed in this look: the inner bottom keeps the colour before it.
        RecordingContext pressed;
        // There are three colour lines for four polygons: the third polygon has none before it and
        // is drawn in the black set for the second.
        QVObjectDrawThreeDBorder(pressed, *tree.button, { 0, 0, 20, 10 }, kQVBevelPressed, 2);
        EXPECT_EQ(pressed.Text(),
            "fore 100,100,100\npolygon 1,1 20,1 20,2 2,2 2,10 1,10\n"
            "fore 0,0,0\npolygon 2,2 19,2 19,3 3,3 3,9 2,9\n"
            "polygon 19,9 1,9 2,8 18,8 18,2 19,1\n"
            "fore 255,255,255\npolygon 20,10 0,10 1,9 19,9 19,1 20,0\n");
    }
    {
        LookAndFeel look(3);
        RecordingContext context;
        QVObjectDrawThreeDBorder(context, *tree.button, { 0, 0, 20, 10 }, kQVBevelNormal, 2);
        EXPECT_EQ(context.Text(), "");
    }
}

// The border: the border colour, the width with a round join and a miter
// limit of 2 for one inside stroke, then the old attributes again; the focus
// dashes: black then white at the dash length's phase.
TEST(QVObjectDrawing, BorderAndFocusDashes)
{
    Tree tree;
    RecordingContext border;
    border.lineStyle = 0;
    border.lineCap = 1;
    border.lineJoin = 2;
    QVObjectDrawBorderRect(border, *tree.button, { 5, 6, 70, 80 }, 3);
    EXPECT_EQ(border.Text(), "fore 0,0,0\nline 3 0 1 1\nmiter 2\nstroke 5,6,70,80 inside\nline 0 0 1 2\nmiter 10\n");
    RecordingContext nothing;
    // Width 0 draws nothing and leaves the colour and line attributes alone.
    QVObjectDrawBorderRect(nothing, *tree.button, { 5, 6, 70, 80 }, 0);
    EXPECT_EQ(nothing.Text(), "");
    RecordingContext focus;
    // The white pass starts 4 into the 4-on, 4-off pattern, so its dashes fill the gaps of the
    // black pass over the same rectangle. The last line sets cap 1 and join 2 although this
    // recorder started with 0 for both, so those values are fixed and not read back.
    QVObjectDrawFocusDashes(focus, { 1, 2, 30, 40 });
    EXPECT_EQ(focus.Text(),
        "fore 0,0,0\nline 0 1 1 0\ndashes 0 4 4\nstroke 1,2,30,40\n"
        "fore 255,255,255\ndashes 4 4 4\nstroke 1,2,30,40\nline 0 0 1 2\n");
}

TEST(QVObjectDrawing, AligningRectangles)
{
    const QVRectangle rect { 0, 0, 20, 10 };
    const QVRectangle reference { 100, 200, 60, 30 };
    struct AlignCase {
        uint32_t horizontal;
        uint32_t vertical;
        const char* result;
    };
    // Codes 1 to 5 place the rectangle horizontally and 6 to 10 vertically: before the reference,
    // at its near edge, centred, at its far edge and after it. Across, that is 100 - 20 = 80, 100,
    // 100 + (60 - 20) / 2 = 120, 160 - 20 = 140 and 160. Code 0 keeps the position, and the size
    // stays 20 by 10 throughout.
    const AlignCase kCases[] = {
        { 1, 6, "80,190,20,10" },
        { 2, 7, "100,200,20,10" },
        { 3, 8, "120,210,20,10" },
        { 4, 9, "140,220,20,10" },
        { 5, 10, "160,230,20,10" },
        { 0, 0, "0,0,20,10" },
    };
    for (const AlignCase& test : kCases)
        EXPECT_EQ(Rect(QVObjectAlignRectangle(rect, reference, test.horizontal, test.vertical)),
            test.result)
            << test.horizontal << " " << test.vertical;
}

TEST(QVObjectDrawing, TextRunsRightToLeftWhenItResolvesSo)
{
    // The lengths count UTF-16 units: two Hebrew letters, a space and "abc" make 6. In the last
    // case digits and the space have no strong direction, so the Arabic letter after them makes
    // the run right to left.
    const struct {
        std::u16string text;
        const char* call;
    } cases[] = {
        { u"plain", "text 3,9 units 0+5 ltr" },
        { u"\u05D0\u05D1 abc", "text 3,9 units 0+6 rtl" },
        { u"123 \u0627", "text 3,9 units 0+5 rtl" },
    };
    for (const auto& test : cases) {
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithChars(
            test.text.data(), uint32_t(test.text.size()), &text));
        RecordingContext context;
        QVObjectDrawText(context, 3, 9, text, nullptr);
        // Comparing the whole list also shows that the text takes exactly one recorded call, with
        // no colour set first. The null font passed above explains why the line has no " font" at
        // its end.
        EXPECT_EQ(context.calls, (std::vector<std::string> { test.call }));
        // The string was created in this pass of the loop and belongs to the test, so it is
        // released here, after drawing is done with it.
        QVValueRelease(text);
    }
}
