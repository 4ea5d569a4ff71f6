// The image editor and the paint tools, driven as the card drives them:
// the mouse point set and the image told of presses, moves and releases.
// Pixels are read from the editor's picture (premultiplied); a few tools'
// pictures are compared with golden PNGs.

#include "EngineTestSupport.h"
#include "GraphicsGolden.h"
#include "ImagingTestSupport.h"

#include "QVImage.h"
#include "QVImageEditor.h"
#include "QVImageRep.h"

#include "QVClipboard.h"
#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVScreen.h"
#include "QVUndoList.h"

#include "QVGraphicsLayer.h"

#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pixels are 32-bit values with alpha in the top byte, then red, green and blue, premultiplied as
// the editor keeps them. Comparisons take the whole value, so a wrong alpha fails as surely as a
// wrong colour.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kClear = 0;
// Where the test images lie on the card.
constexpr int16_t kLeft = 10;
// The two offsets differ from each other and from zero, so a mix-up of the axes, or of card and
// picture coordinates, moves the pixels and fails the tests.
constexpr int16_t kTop = 20;

// Channels are 16 bits wide: 0xFFFF is full strength and comes out as 0xFF in a pixel, so
// Colour(0, 0, 0xFFFF) paints kBlue. The remaining fields stay zero.
QVColor Colour(uint16_t red, uint16_t green, uint16_t blue)
{
    QVColor colour {};
    colour.red = red;
    colour.green = green;
    colour.blue = blue;
    return colour;
}

// The lookup is a plain function without a context argument, so it reaches the shape through this
// variable. SetUp creates the image and TearDown releases it.
QVGImage* s_shape = nullptr;

// The brush shapes of the tests: a 3 x 3 square with its hot spot in the
// middle.
bool SquareShape(uint32_t, QVGImage*& r_image, int32_t& r_hot_x, int32_t& r_hot_y)
{
    // The caller receives a reference of its own, apart from the one that TearDown releases.
    r_image = QVGImageRetain(s_shape);
    // Hot spots count from 1, so 2 is the middle of three. A press at column 5 puts the shape's
    // left edge at 5 - 2 + 1 = 4, and it covers columns 4 to 6.
    r_hot_x = 2;
    r_hot_y = 2;
    return s_shape != nullptr;
}

// Holds the images of a test and the global state the paint tools read. A test picks a tool with
// Tool, sends mouse events through Press, Move and Release, and reads the result with At,
// CountNot, CountOf or Changed. These look at the editor's picture, so the image must be in
// editing by then, through BeginEditing or a press that started it.
class ImageEditorTest : public ::testing::Test {
protected:
    // Settings are process-wide and tests change them freely, so the values that the expected
    // pixels rest on are put back before each test.
    void SetUp() override
    {
        g_properties.grid = false;
        // At size 0 the line tool still draws one pixel wide, but a rectangle gets no outline at
        // all. Tests that need an outline raise this.
        g_properties.line_size = 0;
        g_properties.filled = false;
        g_properties.centered = false;
        g_properties.slices = 16;
        g_properties.poly_sides = 4;
        g_properties.start_angle = 0;
        g_properties.arc_angle = 360;
        g_properties.round_ends = false;
        g_properties.pen_color = Colour(0, 0, 0);
        // Black pen and blue brush differ, so a pixel's colour tells which of the two painted it.
        g_properties.brush_color = Colour(0, 0, 0xFFFF);
        g_modifierState = 0;
        static uint32_t shape_pixels[9];
        for (uint32_t& pixel : shape_pixels) pixel = kBlack;
        // The stride is in bytes: 3 pixels of 4 bytes make 12. The pixels are black while the
        // brush tests expect blue, because the shape only says where to paint and not in which
        // colour.
        const QVGRaster raster { kQVGRasterFormatPremultiplied, 3, 3, 12, shape_pixels };
        ASSERT_TRUE(QVGImageCreateWithRaster(raster, s_shape));
        // Installed after the shape exists, since the lookup reports failure while s_shape is
        // null.
        QVImageSetBrushShapeLookup(SquareShape);
        ASSERT_TRUE(QVClipboardsEnsure());
    }
    // The order matters: whatever may refer to the images goes first, then the images, then the
    // shape. One test also calls this by hand between its cases, so it must leave a state from
    // which SetUp can start again.
    void TearDown() override
    {
        QVUndoListClear();
        // The paint state is global and outlives the images. Its references are cleared before
        // m_images is emptied, and the flags are reset so that an unfinished gesture does not
        // reach the next test.
        QVImagePaintState& paint = QVImagePaintStateGet();
        paint.saved_tool = 0;
        paint.selected_image.SetObject(nullptr);
        paint.painted_image.SetObject(nullptr);
        paint.erasing = false;
        paint.scripted_drag = false;
        m_images.clear();
        // The lookup is removed before the shape is released, so that nothing can ask for an image
        // that is gone.
        QVImageSetBrushShapeLookup(nullptr);
        QVImagePaintShapesFinalize();
        QVGImageRelease(s_shape);
        s_shape = nullptr;
        g_modifierState = 0;
    }

    // An image at (10, 20) of the size, filled with the pixel.
    QVImage& Image(uint32_t width, uint32_t height, uint32_t fill = kWhite)
    {
        auto image = std::make_unique<QVImage>();
        // The rectangle has the picture's own size, so nothing is scaled and picture pixel (x, y)
        // lies at card point (10 + x, 20 + y).
        image->SetRectValue({ kLeft, kTop, uint16_t(width), uint16_t(height) });
        OwnedBitmap bitmap = MakeBitmap(width, height, std::vector<uint32_t>(width * height, fill));
        EXPECT_TRUE(image->SetRepFromBitmap(bitmap.get()));
        m_images.push_back(std::move(image));
        // The reference stays good when more images are added: the vector may move its pointers,
        // but the images themselves stay where they are until TearDown.
        return *m_images.back();
    }

    static void Tool(QVTool tool) { g_properties.tool = uint32_t(tool); }

    // Points in picture coordinates.
    static void Press(QVImage& image, int x, int y, uint32_t button = 1)
    {
        // MouseDown is given only the button, so the point must be in g_mousePoint before the
        // call.
        g_mousePoint = { int16_t(kLeft + x), int16_t(kTop + y) };
        image.MouseDown(button);
    }
    static void Move(QVImage& image, int x, int y)
    {
        g_mousePoint = { int16_t(kLeft + x), int16_t(kTop + y) };
        // A move carries its point twice, in the global and in the arguments; both are kept the
        // same.
        image.MouseMove(kLeft + x, kTop + y);
    }
    // No point is set, so the gesture ends wherever the last press or move left the mouse.
    static void Release(QVImage& image, uint32_t button = 1) { image.MouseUp(button, false); }
    // The whole way is a single move event. A stroke therefore has to fill in the pixels between
    // the two points by itself.
    static void Drag(QVImage& image, int x1, int y1, int x2, int y2, uint32_t button = 1)
    {
        Press(image, x1, y1, button);
        Move(image, x2, y2);
        Release(image, button);
    }

    // Null unless the image is being edited. The picture belongs to the editor and is not freed
    // here; it is fetched again after each step, as a rotation for example can give it another
    // size.
    static const QVImageBitmap* Picture(QVImage& image)
    {
        QVImageEditor* editor = image.GetEditor();
        return editor != nullptr ? editor->GetPicture() : nullptr;
    }
    static uint32_t At(QVImage& image, uint32_t x, uint32_t y)
    {
        return QVImageBitmapGetPixel(Picture(image), x, y);
    }
    // The pixels of the picture that are not the fill.
    static uint32_t CountNot(QVImage& image, uint32_t fill)
    {
        uint32_t count = 0;
        for (uint32_t pixel : PixelsOf(Picture(image))) count += pixel != fill ? 1 : 0;
        return count;
    }
    static uint32_t CountOf(QVImage& image, uint32_t value)
    {
        uint32_t count = 0;
        for (uint32_t pixel : PixelsOf(Picture(image))) count += pixel == value ? 1 : 0;
        return count;
    }
    // The bounding box of the pixels that are not the fill.
    static QVRectangle Changed(QVImage& image, uint32_t fill)
    {
        const QVImageBitmap* picture = Picture(image);
        // The box starts inside out, so the first differing pixel sets all four sides. If there is
        // none, right stays -1 and the result is the empty rectangle.
        int left = int(picture->width), top = int(picture->height), right = -1, bottom = -1;
        for (uint32_t y = 0; y < picture->height; y++)
            for (uint32_t x = 0; x < picture->width; x++)
                if (QVImageBitmapGetPixel(picture, x, y) != fill) {
                    left = std::min(left, int(x));
                    right = std::max(right, int(x));
                    top = std::min(top, int(y));
                    bottom = std::max(bottom, int(y));
                }
        if (right < 0) return { 0, 0, 0, 0 };
        // Both ends are included, hence the + 1: columns 2 to 12 give a width of 11.
        return { int16_t(left), int16_t(top), uint16_t(right - left + 1), uint16_t(bottom - top + 1) };
    }
    // Points straight at the editor's pixels without a copy, so it is good only until the picture
    // changes or editing ends.
    static QVGRaster Raster(QVImage& image)
    {
        const QVImageBitmap* picture = Picture(image);
        return { kQVGRasterFormatPremultiplied, picture->width, picture->height, picture->stride,
            picture->pixels };
    }

    std::vector<std::unique_ptr<QVImage>> m_images;
};

// ---- the editor ----------------------------------------------------------------

TEST_F(ImageEditorTest, EditingStartsFromThePictureAndEndsAsStoredPixels)
{
    // The pixel drawn must survive the change from the editor's representation to a stored one,
    // and its neighbour at (3, 3) must still be red.
    QVImage& image = Image(8, 6, kRed);
    ASSERT_TRUE(image.BeginEditing());
    EXPECT_EQ(image.GetRep()->GetType(), uint32_t(kQVImageRepTypeEditor));
    EXPECT_EQ(At(image, 7, 5), kRed);
    Tool(QVTool::Pencil);
    Press(image, 2, 3);
    Release(image);
    EXPECT_EQ(At(image, 2, 3), kBlack);
    image.EndEditing();
    ASSERT_FALSE(image.IsBeingEdited());
    QVImageBitmap* bitmap = nullptr;
    ASSERT_TRUE(image.CopyBitmap(bitmap));
    // CopyBitmap hands over a bitmap that the caller must free; the owner does so when the test
    // returns.
    OwnedBitmap owned(bitmap);
    EXPECT_EQ(QVImageBitmapGetPixel(bitmap, 2, 3), kBlack);
    EXPECT_EQ(QVImageBitmapGetPixel(bitmap, 3, 3), kRed);
}

// Each lock of the editor's bitmap has its own copy: a bitmap the image
// lends stays whole while editing ends through a lock of its own.
TEST_F(ImageEditorTest, ABitmapLentDuringEditingOutlivesTheEndOfEditing)
{
    QVImage& image = Image(4, 4, kRed);
    ASSERT_TRUE(image.BeginEditing());
    Tool(QVTool::Pencil);
    Press(image, 2, 3);
    Release(image);
    QVImageBitmap* lent = nullptr;
    ASSERT_TRUE(image.LockBitmap(false, true, nullptr, lent));
    EXPECT_TRUE(image.IsBitmapLent());
    image.EndEditing();
    ASSERT_FALSE(image.IsBeingEdited());
    EXPECT_EQ(QVImageBitmapGetPixel(lent, 2, 3), kBlack);
    EXPECT_EQ(QVImageBitmapGetPixel(lent, 0, 0), kRed);
    // Gives back the lent bitmap, which is not read after this. The copy taken next comes from the
    // stored picture.
    image.ReleaseBitmapCache();
    QVImageBitmap* bitmap = nullptr;
    ASSERT_TRUE(image.CopyBitmap(bitmap));
    OwnedBitmap owned(bitmap);
    EXPECT_EQ(QVImageBitmapGetPixel(bitmap, 2, 3), kBlack);
}

TEST_F(ImageEditorTest, EditingEndsInThePaintCompression)
{
    struct Case {
        uint32_t paint_compression;
        uint32_t stored;
    };
    // Pairs a paint compression setting with the flag the stored picture must carry: 6 leaves no
    // flag, 7 gives PNG and 4 gives GIF.
    for (const Case& c : { Case { 6, 0 }, Case { 7, kQVImageFlagCompressionPNG },
             Case { 4, kQVImageFlagCompressionGIF } }) {
        g_properties.paint_compression = c.paint_compression;
        QVImage& image = Image(8, 6, kRed);
        Tool(QVTool::Pencil);
        Press(image, 2, 3);
        Release(image);
        image.EndEditing();
        ASSERT_NE(image.GetRep(), nullptr);
        EXPECT_EQ(image.GetRep()->GetDataCompression(), c.stored) << c.paint_compression;
        // The choice is recorded twice, in the representation and in the image's own flags, and
        // the two must agree.
        EXPECT_EQ(image.GetFlags() & kQVImageFlagsCompression, c.stored);
        QVImageBitmap* bitmap = nullptr;
        ASSERT_TRUE(image.CopyBitmap(bitmap));
        OwnedBitmap owned(bitmap);
        EXPECT_EQ(QVImageBitmapGetPixel(bitmap, 2, 3), kBlack);
        // The picture holds only two colours, which fit a GIF palette, so exact pixels can be
        // expected from all three cases.
        EXPECT_EQ(QVImageBitmapGetPixel(bitmap, 5, 5), kRed);
    }
}

TEST_F(ImageEditorTest, AnImageOfAFileIsNotEdited)
{
    QVImage& image = Image(4, 4);
    QVStringRef name = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("missing.png", &name));
    image.SetFileName(name);
    QVValueRelease(name);
    EXPECT_FALSE(image.BeginEditing());
    Tool(QVTool::Pencil);
    // On other images a press starts editing without being asked. With a file name set it must
    // not, even though this image was given pixels as well.
    Press(image, 1, 1);
    Release(image);
    EXPECT_FALSE(image.IsBeingEdited());
}

TEST_F(ImageEditorTest, UndoSwapsThePictureBackAndForth)
{
    QVImage& image = Image(16, 16);
    Tool(QVTool::Pencil);
    Drag(image, 2, 2, 10, 2);
    const std::vector<uint32_t> drawn = PixelsOf(Picture(image));
    EXPECT_EQ(At(image, 6, 2), kBlack);
    // Press, move and release together make one undo step, however many pixels they draw.
    ASSERT_EQ(QVUndoListCount(), 1u);
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(CountNot(image, kWhite), 0u);
    // Undo exchanges the picture with the kept copy, so a second undo brings the line back instead
    // of looking for an older step.
    EXPECT_TRUE(QVUndoListUndo());
    EXPECT_EQ(PixelsOf(Picture(image)), drawn);
}

TEST_F(ImageEditorTest, UndoDuringAGestureDoesNothing)
{
    QVImage& image = Image(16, 16);
    Tool(QVTool::Pencil);
    Press(image, 2, 2);
    Move(image, 8, 2);
    // The result is ignored; what counts is that the line between 2 and 8 is still there while the
    // button is down.
    QVUndoListUndo();
    EXPECT_EQ(At(image, 5, 2), kBlack);
    Release(image);
}

TEST_F(ImageEditorTest, CopyWithoutASelectionPutsTheWholePictureOnTheClipboardAsPng)
{
    QVImage& image = Image(5, 3, kRed);
    ASSERT_TRUE(image.BeginEditing());
    image.CopySelection();
    ASSERT_TRUE(g_systemClipboard->HasPng());
    QVDataRef data = nullptr;
    ASSERT_TRUE(g_systemClipboard->CopyAsImage(data));
    QVImage pasted;
    // The rectangle is 1 x 1, so the 5 x 3 found below can only come from the pasted data.
    pasted.SetRectValue({ 0, 0, 1, 1 });
    ASSERT_TRUE(pasted.SetText(QVDataGetBytePtr(data), QVDataGetLength(data)));
    QVValueRelease(data);
    uint32_t width = 0, height = 0;
    pasted.GetNaturalSize(width, height);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    // TearDown leaves the clipboard alone, so a test that fills it empties it again.
    g_systemClipboard->Clear();
}

TEST_F(ImageEditorTest, CutOfAFloatingSelectionLeavesItClearUntilCommitted)
{
    QVImage& image = Image(20, 20, kRed);
    ASSERT_TRUE(image.BeginEditing());
    QVImage& source = Image(4, 4, kBlue);
    // The 4 x 4 source is centred in the 20 x 20 picture: (20 - 4) / 2 = 8, so it covers 8 to 11.
    // Its pixel (1, 1) floats above picture pixel (9, 9), which is why those two are compared.
    image.PasteImage(source);
    QVImageEditor* editor = image.GetEditor();
    ASSERT_NE(editor->GetFloating(), nullptr);
    image.CutSelection();
    // Cutting keeps the floating bitmap and only clears its pixels; the selection ends with the
    // commit.
    ASSERT_NE(editor->GetFloating(), nullptr);
    EXPECT_EQ(QVImageBitmapGetPixel(editor->GetFloating(), 1, 1), kClear);
    EXPECT_EQ(At(image, 9, 9), kRed);
    image.CommitSelection();
    // Clear pixels over the picture leave it as it was.
    EXPECT_EQ(At(image, 9, 9), kRed);
    EXPECT_FALSE(editor->HasSelection());
    g_systemClipboard->Clear();
}

TEST_F(ImageEditorTest, PasteCentresTheFloatingContentsAndSwitchesToSelect)
{
    QVImage& image = Image(100, 50);
    QVImage& source = Image(10, 10, kBlue);
    Tool(QVTool::Pencil);
    image.PasteImage(source);
    QVImageEditor* editor = image.GetEditor();
    ASSERT_NE(editor, nullptr);
    // Centred on each axis: (100 - 10) / 2 = 45 and (50 - 10) / 2 = 20.
    EXPECT_EQ(editor->GetSelection(), (QVRectangle { 45, 20, 10, 10 }));
    EXPECT_EQ(editor->GetState() & kQVImageEditorFloating, kQVImageEditorFloating);
    EXPECT_EQ(g_properties.tool, uint32_t(QVTool::Select));
    // The point lies under the pasted square but is still white: floating contents are kept apart
    // from the picture and reach it when committed.
    EXPECT_EQ(At(image, 50, 25), kWhite);
    // A click outside commits it and gives the pencil back.
    Press(image, 2, 2);
    Release(image);
    EXPECT_EQ(g_properties.tool, uint32_t(QVTool::Pencil));
    EXPECT_EQ(At(image, 50, 25), kBlue);
    EXPECT_EQ(At(image, 44, 25), kWhite);
}

TEST_F(ImageEditorTest, RotatingTheWholePictureTurnsTheControlAboutItsCentre)
{
    QVImage& image = Image(40, 20);
    ASSERT_TRUE(image.BeginEditing());
    // A mark in the top left corner goes to the bottom left.
    Tool(QVTool::Pencil);
    Press(image, 0, 0);
    Release(image);
    image.RotateSelection(90);
    // The centre must stay put. A 40 x 20 control at (10, 20) has its centre at (30, 30), and a 20
    // x 40 one around that point starts at (20, 10).
    EXPECT_EQ(image.GetRect(), (QVRectangle { kLeft + 10, kTop - 10, 20, 40 }));
    const QVImageBitmap* picture = Picture(image);
    ASSERT_EQ(picture->width, 20u);
    ASSERT_EQ(picture->height, 40u);
    EXPECT_EQ(QVImageBitmapGetPixel(picture, 0, 39), kBlack);
    ASSERT_NE(image.GetEditor()->GetUndoCopy(), nullptr);
    // After the turn the undo copy equals the new picture, so it has the new size too and does not
    // hold the picture from before.
    EXPECT_EQ(PixelsOf(image.GetEditor()->GetUndoCopy()), PixelsOf(picture));
}

TEST_F(ImageEditorTest, RotatingASelectionKeepsItsCentreWithinTheControl)
{
    QVImage& image = Image(20, 20);
    ASSERT_TRUE(image.BeginEditing());
    image.SelectAll();
    // With a selection the turn stays inside the control, whose rectangle does not change. Without
    // one, the whole control turns, as in the test above.
    image.RotateSelection(45);
    QVImageEditor* editor = image.GetEditor();
    // The turned square is about 29 wide; its centre 20 x 20 part stays.
    EXPECT_EQ(editor->GetSelection(), (QVRectangle { 0, 0, 20, 20 }));
    ASSERT_NE(editor->GetFloating(), nullptr);
    EXPECT_EQ(QVImageBitmapGetPixel(editor->GetFloating(), 10, 10), kWhite);
    EXPECT_EQ(image.GetRect(), (QVRectangle { kLeft, kTop, 20, 20 }));
    // The corners of the turned square's box are clear.
    EXPECT_EQ(QVImageBitmapGetPixel(editor->GetFloating(), 0, 0) >> 24, 0u);
}

TEST_F(ImageEditorTest, RotatingAClearSelectionClearsIt)
{
    QVImage& image = Image(20, 20, kClear);
    ASSERT_TRUE(image.BeginEditing());
    image.SelectAll();
    // Nothing in the selection has any colour, so there are no visible pixels to turn. The control
    // keeps its rectangle and the picture stays clear.
    image.RotateSelection(30);
    EXPECT_EQ(image.GetRect(), (QVRectangle { kLeft, kTop, 20, 20 }));
    EXPECT_EQ(CountNot(image, kClear), 0u);
}

TEST_F(ImageEditorTest, FlipMirrorsTheSelection)
{
    QVImage& image = Image(6, 4);
    Tool(QVTool::Pencil);
    Press(image, 0, 1);
    Release(image);
    image.SelectAll();
    // True mirrors left to right: in a picture 6 wide, column 0 goes to 5 and the row stays. False
    // mirrors top to bottom: in 4 rows, row 1 goes to 3 - 1 = 2.
    image.FlipSelection(true);
    // The flipped pixels are read from the picture, so the selection is committed first.
    image.CommitSelection();
    EXPECT_EQ(At(image, 5, 1), kBlack);
    EXPECT_EQ(At(image, 0, 1), kWhite);
    image.SelectAll();
    image.FlipSelection(false);
    image.CommitSelection();
    EXPECT_EQ(At(image, 5, 2), kBlack);
}

// ---- the tools -----------------------------------------------------------------

TEST_F(ImageEditorTest, PencilPressWithoutMoveSetsOnePixelAndDragDrawsALine)
{
    QVImage& image = Image(16, 16);
    Tool(QVTool::Pencil);
    Press(image, 3, 4);
    Release(image);
    EXPECT_EQ(CountNot(image, kWhite), 1u);
    EXPECT_EQ(At(image, 3, 4), kBlack);
    Drag(image, 2, 8, 12, 8);
    // The box also takes in the single pixel at (3, 4) from before: rows 4 to 8 make 5, and
    // columns 2 to 12 make 11.
    EXPECT_EQ(Changed(image, kWhite), (QVRectangle { 2, 4, 11, 5 }));
    for (uint32_t x = 2; x <= 12; x++) EXPECT_EQ(At(image, x, 8), kBlack) << x;
}

TEST_F(ImageEditorTest, RightButtonStrokesErase)
{
    struct Case {
        QVTool tool;
        uint32_t button;
    };
    // Button 3 turns the pencil and the brush into erasers, while the eraser clears with either
    // button.
    for (const Case& c : { Case { QVTool::Pencil, 3 }, Case { QVTool::Brush, 3 },
             Case { QVTool::Eraser, 1 }, Case { QVTool::Eraser, 3 } }) {
        QVImage& image = Image(16, 16, kRed);
        Tool(c.tool);
        Drag(image, 4, 8, 10, 8, c.button);
        EXPECT_EQ(At(image, 7, 8), kClear) << int(c.tool) << " " << c.button;
        // The widest of these strokes is 3 pixels and covers rows 7 to 9, so row 12 must be
        // untouched.
        EXPECT_EQ(At(image, 7, 12), kRed);
        // The flag has to fall at the release, or the next stroke with button 1 would erase as
        // well.
        EXPECT_FALSE(QVImagePaintStateGet().erasing);
    }
}

TEST_F(ImageEditorTest, BrushAndSprayPaintTheBrushColourThroughTheShape)
{
    QVImage& brushed = Image(16, 16);
    Tool(QVTool::Brush);
    Drag(brushed, 4, 8, 10, 8);
    // The 3 x 3 shape along the line: rows 7 to 9, columns 3 to 11.
    EXPECT_EQ(Changed(brushed, kWhite), (QVRectangle { 3, 7, 9, 3 }));
    EXPECT_EQ(At(brushed, 11, 9), kBlue);
    QVImage& sprayed = Image(16, 16);
    Tool(QVTool::Spray);
    Press(sprayed, 5, 5);
    Release(sprayed);
    // One press without a move already stamps the shape once, at columns and rows 4 to 6.
    EXPECT_EQ(Changed(sprayed, kWhite), (QVRectangle { 4, 4, 3, 3 }));
}

TEST_F(ImageEditorTest, TheEngineShapesPaintUntilAnImageBecomesTheShape)
{
    // Without the tests' lookup the tools fall back to the engine's own shapes, which SetAsShape
    // replaces.
    QVImageSetBrushShapeLookup(nullptr);
    Tool(QVTool::Brush);
    QVImage& round = Image(32, 32);
    Press(round, 10, 10);
    Release(round);
    // Eight across with the hot spot at (4, 4), its corners left out.
    EXPECT_EQ(Changed(round, kWhite), (QVRectangle { 7, 7, 8, 8 }));
    EXPECT_EQ(At(round, 7, 7), kWhite);
    EXPECT_EQ(At(round, 7, 10), kBlue);
    QVImage& shape = Image(2, 3, kRed);
    // (1, 1) is the top left pixel, so the stamp starts exactly at the press and covers 2 columns
    // and 3 rows from (10, 10).
    shape.SetHotSpot(1, 1);
    shape.SetAsShape(uint32_t(QVTool::Brush));
    QVImage& stamped = Image(32, 32);
    Press(stamped, 10, 10);
    Release(stamped);
    EXPECT_EQ(Changed(stamped, kWhite), (QVRectangle { 10, 10, 2, 3 }));
    // A drawing or an image without a picture leaves the tool nothing to
    // paint with.
    QVImage empty;
    empty.SetAsShape(uint32_t(QVTool::Brush));
    QVImage& untouched = Image(32, 32);
    Press(untouched, 10, 10);
    Release(untouched);
    EXPECT_EQ(CountNot(untouched, kWhite), 0u);
}

TEST_F(ImageEditorTest, BucketFillsExactlyTheSeedValueThroughEdges)
{
    // A diagonal of black cuts the square; the fill stays on its side.
    QVImage& image = Image(8, 8);
    Tool(QVTool::Pencil);
    // Draws the pixels where x + y is 7. (6, 0) and (1, 7) lie right beside the wall on opposite
    // sides. A fill that also stepped diagonally would slip between the wall's pixels and reach
    // the second.
    Drag(image, 0, 7, 7, 0);
    Tool(QVTool::Bucket);
    Press(image, 0, 0);
    Release(image);
    EXPECT_EQ(At(image, 0, 0), kBlue);
    EXPECT_EQ(At(image, 6, 0), kBlue);
    EXPECT_EQ(At(image, 7, 7), kWhite);
    EXPECT_EQ(At(image, 1, 7), kWhite);
    // A pixel that differs from its neighbours only in alpha fills alone.
    QVImage& alpha = Image(5, 5, 0xFF000000u);
    ASSERT_TRUE(alpha.BeginEditing());
    // Written straight into the picture to get a pixel one alpha step away from its neighbours.
    // Index 12 is row 2, column 2 in rows of 5.
    const_cast<QVImageBitmap*>(Picture(alpha))->pixels[12] = 0xFE000000u;
    Press(alpha, 2, 2);
    Release(alpha);
    EXPECT_EQ(At(alpha, 2, 2), kBlue);
    // One changed pixel means that the fill compared all 32 bits and took 0xFE and 0xFF alpha as
    // different.
    EXPECT_EQ(CountNot(alpha, 0xFF000000u), 1u);
}

TEST_F(ImageEditorTest, BucketFillsALargeWindingArea)
{
    // A comb of teeth, one run per tooth on every row, fills completely.
    QVImage& image = Image(200, 60);
    Tool(QVTool::Pencil);
    // Walls stand in the 100 odd columns, each 59 pixels long in a height of 60. They leave their
    // gap at the bottom and at the top by turns, so the fill must wind down one column and up the
    // next to get through.
    for (int x = 1; x < 200; x += 2) Drag(image, x, x % 4 == 1 ? 0 : 1, x, x % 4 == 1 ? 58 : 59);
    Tool(QVTool::Bucket);
    Press(image, 0, 30);
    Release(image);
    // All but the walls is 12000 - 5900 = 6100 pixels, so the walls are whole. The next line finds
    // no white left, so the fill reached the last column.
    EXPECT_EQ(CountNot(image, kBlack), 200u * 60 - 100 * 59 - 0);
    EXPECT_EQ(CountNot(image, kWhite), 200u * 60);
}

TEST_F(ImageEditorTest, ShiftSnapsLinesAndSquaresBoxes)
{
    g_modifierState = kQVModifierShift;
    struct Case {
        QVTool tool;
        int x;
        int y;
        QVRectangle shape;
    };
    // With 16 slices lines snap to steps of 22.5 degrees and keep their length. (10, 1) is at
    // about 6 degrees and becomes level. (10, 3) is at 17 degrees with length 10.4, turns to 22.5
    // and gives offsets 9.6 and 3.99, cut to 9 and 3: a box of 10 x 4. Rectangles take the shorter
    // side in both directions: (-5, 12) becomes 5 to the left and 5 down.
    const Case cases[] = {
        { QVTool::Line, 10, 1, { 20, 20, 11, 1 } },
        { QVTool::Line, 10, 3, { 20, 20, 10, 4 } },
        { QVTool::Rectangle, 30, 10, { 20, 20, 11, 11 } },
        { QVTool::Rectangle, -5, 12, { 15, 20, 6, 6 } },
    };
    for (const Case& c : cases) {
        QVImage& image = Image(64, 64);
        Tool(c.tool);
        Drag(image, 20, 20, 20 + c.x, 20 + c.y);
        EXPECT_EQ(QVImagePaintStateGet().last_shape, c.shape) << int(c.tool) << " " << c.x;
    }
}

TEST_F(ImageEditorTest, LinesAreOnePixelWideAtLineSizeZero)
{
    QVImage& image = Image(16, 16);
    Tool(QVTool::Line);
    Drag(image, 2, 5, 12, 5);
    EXPECT_EQ(Changed(image, kWhite), (QVRectangle { 2, 5, 11, 1 }));
}

TEST_F(ImageEditorTest, ShapesWithoutFillOrLineSizeLeaveThePicture)
{
    QVImage& image = Image(16, 16);
    Tool(QVTool::Rectangle);
    Drag(image, 2, 2, 12, 12);
    EXPECT_EQ(CountNot(image, kWhite), 0u);
    g_properties.filled = true;
    // With fill on, button 3 fills with clear pixels instead of the brush colour. Corners 2 and 5
    // are both included, so 4 x 4 = 16 pixels change.
    Drag(image, 2, 2, 5, 5, 3);
    EXPECT_EQ(Changed(image, kWhite), (QVRectangle { 2, 2, 4, 4 }));
    EXPECT_EQ(At(image, 2, 2), kClear);
    EXPECT_EQ(At(image, 5, 5), kClear);
    EXPECT_EQ(CountNot(image, kWhite), 16u);
}

TEST_F(ImageEditorTest, CentredOvalGrowsBothWaysFromThePress)
{
    g_properties.centered = true;
    g_properties.filled = true;
    QVImage& image = Image(64, 64);
    Tool(QVTool::Oval);
    Drag(image, 30, 30, 50, 40);
    // The press is the centre and the drag gives half the size: 30 - 20 = 10 to 50 is 41 columns,
    // and 30 - 10 = 20 to 40 is 21 rows.
    EXPECT_EQ(QVImagePaintStateGet().last_shape, (QVRectangle { 10, 20, 41, 21 }));
    EXPECT_EQ(Changed(image, kWhite), (QVRectangle { 10, 20, 41, 21 }));
}

TEST_F(ImageEditorTest, OvalArcs)
{
    g_properties.filled = true;
    struct Case {
        uint32_t arc;
        QVRectangle changed;
    };
    // A quarter sector from the start angle 0 goes up and right from the
    // centre; 720 is a whole ellipse.
    for (const Case& c : { Case { 90, { 20, 0, 20, 20 } }, Case { 720, { 0, 0, 40, 40 } } }) {
        g_properties.arc_angle = c.arc;
        QVImage& image = Image(40, 40);
        Tool(QVTool::Oval);
        // The line size is 0, so there is no outline and the changed box shows the extent of the
        // filled sector alone.
        Drag(image, 0, 0, 39, 39);
        EXPECT_EQ(Changed(image, kWhite), c.changed) << c.arc;
    }
}

TEST_F(ImageEditorTest, RegularPolygonStartsAtTheMouse)
{
    g_properties.poly_sides = 3;
    g_properties.line_size = 1;
    QVImage& image = Image(64, 64);
    Tool(QVTool::RegularPolygon);
    // The press is the centre and the radius is 20. The other two vertices lie at 120 and 240
    // degrees: 20 x -0.5 = -10 gives column 20, and 20 x 0.866 = 17.3, cut to 17, gives rows 47
    // and 13.
    Drag(image, 30, 30, 50, 30);
    // Vertices (50, 30), (20, 47) and (20, 13): the offsets from the centre
    // are truncated.
    EXPECT_EQ(QVImagePaintStateGet().last_shape, (QVRectangle { 20, 13, 31, 35 }));
    EXPECT_NE(At(image, 50, 30), kWhite);
}

TEST_F(ImageEditorTest, PolygonClosesOnItsFirstVertexAndFills)
{
    g_properties.filled = true;
    QVImage& image = Image(32, 32);
    Tool(QVTool::Polygon);
    Press(image, 4, 4);
    Move(image, 24, 4);
    Release(image);
    // A release does not end a polygon: the gesture stays open between clicks, and each further
    // press and move adds a side.
    EXPECT_TRUE(image.GetEditor()->GetState() & kQVImageEditorGesture);
    Press(image, 24, 4);
    Move(image, 24, 24);
    Release(image);
    Press(image, 24, 24);
    Move(image, 4, 4);
    Release(image);
    // The closing click: a press on the first vertex without a move ends the gesture, fills the
    // shape and drops the list of points.
    Press(image, 4, 4);
    Release(image);
    EXPECT_FALSE(image.GetEditor()->GetState() & kQVImageEditorGesture);
    EXPECT_EQ(QVImagePaintStateGet().points, nullptr);
    // The triangle covers the half where x is greater than y, so (20, 10) is inside and (10, 20)
    // outside. (24, 14) lies on the right side and takes the pen colour.
    EXPECT_EQ(At(image, 20, 10), kBlue);
    EXPECT_EQ(At(image, 10, 20), kWhite);
    EXPECT_EQ(At(image, 24, 14), kBlack);
}

TEST_F(ImageEditorTest, CurveStrokesAsItGoes)
{
    QVImage& image = Image(32, 32);
    Tool(QVTool::Curve);
    Press(image, 2, 2);
    Move(image, 20, 2);
    // Read before the release: each move has already stroked its piece into the picture.
    EXPECT_EQ(At(image, 10, 2), kBlack);
    Move(image, 20, 20);
    Release(image);
    EXPECT_EQ(At(image, 20, 10), kBlack);
    EXPECT_EQ(QVImagePaintStateGet().points, nullptr);
}

TEST_F(ImageEditorTest, SelectClickDropsTheSelection)
{
    QVImage& image = Image(16, 16);
    Tool(QVTool::Select);
    Press(image, 5, 5);
    // The press alone makes a selection, and a release without a move drops it again.
    EXPECT_TRUE(image.GetEditor()->HasSelection());
    Release(image);
    EXPECT_FALSE(image.GetEditor()->HasSelection());
    Drag(image, 2, 2, 8, 6);
    EXPECT_TRUE(image.GetEditor()->HasSelection());
    EXPECT_EQ(image.GetEditor()->GetSelection(), (QVRectangle { 2, 2, 7, 5 }));
}

TEST_F(ImageEditorTest, SelectDragMovesAndControlDragCopies)
{
    QVImage& image = Image(32, 16);
    Tool(QVTool::Pencil);
    Press(image, 3, 3);
    Release(image);
    Tool(QVTool::Select);
    // Selects columns and rows 2 to 6, a 5 x 5 square with the black pixel at (3, 3) in it. The
    // next drag starts inside the square and therefore moves it instead of selecting anew.
    Drag(image, 2, 2, 6, 6);
    // A plain drag moves the pixels 10 right, leaving their place clear.
    Drag(image, 4, 4, 14, 4);
    // All 25 pixels of the old place are clear, and nothing shows at the new one because the moved
    // pixels still float.
    EXPECT_EQ(CountNot(image, kWhite), 5u * 5);
    image.CommitSelection();
    EXPECT_EQ(At(image, 3, 3), kClear);
    EXPECT_EQ(At(image, 13, 3), kBlack);
    // Control-drags leave a copy each time.
    Drag(image, 12, 2, 16, 6);
    // Set only after the selection has been made, so that it affects the drags that move it and
    // not the one that selects.
    g_modifierState = kQVModifierControl;
    Drag(image, 14, 4, 19, 4);
    // Starts where the last drag ended, still inside the moved square. Each drag goes 5 right, so
    // the pixel is left at 13 and at 18 and the commit puts the last one at 23.
    Drag(image, 19, 4, 24, 4);
    image.CommitSelection();
    EXPECT_EQ(At(image, 13, 3), kBlack);
    EXPECT_EQ(At(image, 18, 3), kBlack);
    EXPECT_EQ(At(image, 23, 3), kBlack);
    EXPECT_EQ(CountOf(image, kBlack), 3u);
}

// ---- pictures ------------------------------------------------------------------

TEST_F(ImageEditorTest, ToolPicturesMatchTheirGoldens)
{
    struct Case {
        const char* name;
        QVTool tool;
        int line_size;
        bool filled;
        std::vector<QVPoint> points;
    };
    const Case cases[] = {
        { "paint-brush", QVTool::Brush, 0, false, { { 8, 8 }, { 50, 30 }, { 20, 56 } } },
        { "paint-pencil", QVTool::Pencil, 0, false, { { 4, 60 }, { 32, 4 }, { 60, 40 } } },
        { "paint-rectangle", QVTool::Rectangle, 3, true, { { 8, 12 }, { 52, 44 } } },
        { "paint-oval", QVTool::Oval, 2, true, { { 6, 10 }, { 58, 50 } } },
        { "paint-rounded", QVTool::RoundedRectangle, 1, false, { { 4, 4 }, { 59, 40 } } },
        { "paint-curve", QVTool::Curve, 2, false, { { 4, 32 }, { 16, 8 }, { 32, 40 }, { 60, 12 } } },
    };
    // Set once for all cases, as this loop does not run SetUp again. Red outlines stand apart from
    // the blue brush colour.
    g_properties.pen_color = Colour(0xFFFF, 0, 0);
    for (const Case& c : cases) {
        g_properties.line_size = uint32_t(c.line_size);
        g_properties.filled = c.filled;
        QVImage& image = Image(64, 64);
        Tool(c.tool);
        // The first point is the press and the rest are moves of the same gesture, so a case with
        // two points is a plain drag.
        Press(image, c.points[0].x, c.points[0].y);
        for (size_t index = 1; index < c.points.size(); index++)
            Move(image, c.points[index].x, c.points[index].y);
        Release(image);
        EXPECT_TRUE(QVGMatchesGolden(Raster(image), c.name, { 2, 0 })) << c.name;
    }
}

// The other gestures, each from its own starting picture and settings.
TEST_F(ImageEditorTest, GesturePicturesMatchTheirGoldens)
{
    struct Case {
        const char* name;
        uint32_t fill;
        std::function<void(QVImage&)> paint;
    };
    auto stroke = [](QVImage& image, QVTool tool, std::vector<QVPoint> points, uint32_t button = 1) {
        Tool(tool);
        Press(image, points[0].x, points[0].y, button);
        for (size_t index = 1; index < points.size(); index++) Move(image, points[index].x, points[index].y);
        Release(image, button);
    };
    // The functions run in the loop below and not while the table is built, so the settings they
    // write hold for their own case only.
    const Case cases[] = {
        { "paint-erase", kRed,
            [&](QVImage& image) { stroke(image, QVTool::Brush, { { 8, 32 }, { 32, 10 }, { 56, 32 } }, 3); } },
        { "paint-spray", kWhite,
            [&](QVImage& image) { stroke(image, QVTool::Spray, { { 10, 10 }, { 30, 20 }, { 50, 50 } }); } },
        // A one-pixel diagonal is a wall with diagonal gaps: the fill keeps
        // to its side.
        { "paint-bucket-diagonal", kWhite,
            [&](QVImage& image) {
                stroke(image, QVTool::Pencil, { { 0, 63 }, { 63, 0 } });
                stroke(image, QVTool::Bucket, { { 5, 5 } });
            } },
        { "paint-line-shift", kWhite,
            [&](QVImage& image) {
                g_modifierState = kQVModifierShift;
                g_properties.line_size = 1;
                // With 16 slices the first line, at about 7 degrees, becomes level, and the
                // second, at about 18, turns to 22.5.
                stroke(image, QVTool::Line, { { 8, 8 }, { 56, 14 } });
                stroke(image, QVTool::Line, { { 8, 30 }, { 50, 44 } });
            } },
        { "paint-square-shift", kWhite,
            [&](QVImage& image) {
                g_modifierState = kQVModifierShift;
                g_properties.line_size = 2;
                // The drag is 40 by 20, and with shift held the shorter way counts for both sides.
                stroke(image, QVTool::Rectangle, { { 10, 10 }, { 50, 30 } });
            } },
        { "paint-oval-centred", kWhite,
            [&](QVImage& image) {
                g_properties.centered = true;
                g_properties.filled = true;
                stroke(image, QVTool::Oval, { { 32, 32 }, { 52, 42 } });
            } },
        { "paint-arc-90", kWhite,
            [&](QVImage& image) {
                g_properties.filled = true;
                g_properties.line_size = 1;
                g_properties.arc_angle = 90;
                stroke(image, QVTool::Oval, { { 4, 4 }, { 59, 59 } });
            } },
        { "paint-arc-720", kWhite,
            [&](QVImage& image) {
                g_properties.filled = true;
                g_properties.line_size = 1;
                g_properties.arc_angle = 720;
                stroke(image, QVTool::Oval, { { 4, 4 }, { 59, 59 } });
            } },
        { "paint-polygon-filled", kWhite,
            [&](QVImage& image) {
                g_properties.filled = true;
                g_properties.line_size = 1;
                // The first vertex is repeated at the end, so the loop's last round draws the side
                // back to the start. The separate press and release after it close the polygon.
                const QVPoint vertices[] = { { 6, 6 }, { 58, 14 }, { 40, 58 }, { 10, 40 }, { 6, 6 } };
                Tool(QVTool::Polygon);
                for (size_t index = 0; index + 1 < std::size(vertices); index++) {
                    Press(image, vertices[index].x, vertices[index].y);
                    Move(image, vertices[index + 1].x, vertices[index + 1].y);
                    Release(image);
                }
                Press(image, 6, 6);
                Release(image);
            } },
        { "paint-select-move", kWhite,
            [&](QVImage& image) {
                g_properties.filled = true;
                stroke(image, QVTool::Rectangle, { { 6, 6 }, { 26, 20 } });
                // The selection encloses the whole rectangle, and the next stroke starts inside
                // it, so it moves the selection by (30, 36).
                stroke(image, QVTool::Select, { { 4, 4 }, { 30, 24 } });
                stroke(image, QVTool::Select, { { 10, 10 }, { 40, 46 } });
                // The golden is compared with the picture, which lacks floating pixels until they
                // are committed.
                image.CommitSelection();
            } },
        { "paint-select-copy", kWhite,
            [&](QVImage& image) {
                g_properties.filled = true;
                stroke(image, QVTool::Oval, { { 4, 4 }, { 20, 16 } });
                stroke(image, QVTool::Select, { { 2, 2 }, { 22, 18 } });
                g_modifierState = kQVModifierControl;
                stroke(image, QVTool::Select, { { 10, 10 }, { 30, 30 } });
                stroke(image, QVTool::Select, { { 30, 30 }, { 50, 50 } });
                image.CommitSelection();
            } },
        { "paint-rotate-45", kWhite,
            [&](QVImage& image) {
                g_properties.filled = true;
                g_properties.line_size = 2;
                stroke(image, QVTool::Rectangle, { { 16, 24 }, { 48, 40 } });
                // Selecting first makes the turn work on the selection, so the control and its
                // picture stay 64 x 64.
                image.SelectAll();
                image.RotateSelection(45);
                image.CommitSelection();
            } },
    };
    for (const Case& c : cases) {
        // Set for each case, since the SetUp at the end of the loop puts the fixture's colours
        // back.
        g_properties.pen_color = Colour(0xFFFF, 0, 0);
        g_properties.brush_color = Colour(0, 0x8000, 0xFFFF);
        QVImage& image = Image(64, 64, c.fill);
        c.paint(image);
        g_modifierState = 0;
        EXPECT_TRUE(QVGMatchesGolden(Raster(image), c.name, { 2, 8 })) << c.name;
        // The next case starts from the fixture's settings.
        TearDown();
        // The image of this case is gone after TearDown, so nothing may use it from here on. After
        // the last case this also leaves a complete fixture for the TearDown that the framework
        // runs itself.
        SetUp();
    }
}

} // namespace
