// Images as cursors and brush shapes: the picture fitted to the screen's
// largest cursor, reduced to on-and-off alpha and to two colours where the
// screen asks, the tool entries of the cursor table, the custom cursors of
// the cursor settings, and the built-in brush images the shapes start from.

#include "ImagingTestSupport.h"

#include "QVImage.h"
#include "QVImageEditor.h"
#include "QVImages.h"

#include "QVGlobals.h"
#include "QVInputEvents.h"
#include "QVScreen.h"

#include "QVGraphicsLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class ImageCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ownsScreen = g_screen == nullptr;
        if (m_ownsScreen) g_screen = QVScreenCreate();
        m_limits = QVScreenGet()->GetCursorLimits();
    }
    void TearDown() override
    {
        QVImagePaintShapesFinalize();
        QVScreen* screen = QVScreenGet();
        screen->SetCursorLimits(m_limits);
        screen->ClearCursorTable();
        m_images.clear();
        if (m_ownsScreen) {
            delete screen;
            g_screen = nullptr;
        }
    }

    QVImage& Image(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels)
    {
        auto image = std::make_unique<QVImage>();
        image->SetIdValue(1000 + uint32_t(m_images.size()));
        image->SetRectValue({ 0, 0, uint16_t(width), uint16_t(height) });
        OwnedBitmap bitmap = MakeBitmap(width, height, pixels);
        EXPECT_TRUE(image->SetRepFromBitmap(bitmap.get()));
        m_images.push_back(std::move(image));
        return *m_images.back();
    }

    // Red and blue halves, left and right.
    QVImage& RedAndBlue(uint32_t width, uint32_t height)
    {
        std::vector<uint32_t> pixels(width * height);
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++) pixels[y * width + x] = x < width / 2 ? kRed : kBlue;
        return Image(width, height, pixels);
    }

    static std::set<uint32_t> Colours(const QVCursor* cursor)
    {
        std::set<uint32_t> colours;
        for (uint32_t y = 0; y < cursor->bitmap->height; y++)
            for (uint32_t x = 0; x < cursor->bitmap->width; x++)
                colours.insert(QVImageBitmapRow(cursor->bitmap, y)[x]);
        return colours;
    }

    bool m_ownsScreen = false;
    QVCursorLimits m_limits;
    std::vector<std::unique_ptr<QVImage>> m_images;
};

// A 64 x 32 brush with its hot spot at 32, 16 shows as a 32 x 16 cursor
// with its hot spot at 16, 8 where cursors are at most 32 across, and still
// paints at its own size.
TEST_F(ImageCursorTest, ALargeBrushShowsScaledAndPaintsAtItsSize)
{
    QVImage& image = RedAndBlue(64, 32);
    image.SetHotSpot(32, 16);
    image.SetAsShape(uint32_t(QVTool::Brush));
    const QVCursor* cursor = QVScreenGet()->GetCursorForId(kQVCursorEntryBrush);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->bitmap->width, 32u);
    EXPECT_EQ(cursor->bitmap->height, 16u);
    EXPECT_EQ(cursor->hot_x, 16);
    EXPECT_EQ(cursor->hot_y, 8);
    const QVImageShape* shape = QVImageShapeForTool(uint32_t(QVTool::Brush));
    ASSERT_NE(shape->image, nullptr);
    EXPECT_EQ(QVGImageGetWidth(shape->image), 64u);
    EXPECT_EQ(shape->hot_x, 32);
    // The other tools' entries are their own.
    EXPECT_EQ(QVScreenGet()->GetCursorForId(kQVCursorEntryEraser), nullptr);
}

// Without colour cursors a red and blue picture becomes a cursor of its two
// colours, or of black and white where the screen must have them.
TEST_F(ImageCursorTest, WithoutColourCursorsTwoColoursRemain)
{
    QVScreen* screen = QVScreenGet();
    QVImage& image = RedAndBlue(8, 8);
    QVCursorLimits limits;
    limits.colour = false;
    screen->SetCursorLimits(limits);
    std::unique_ptr<QVCursor, void (*)(QVCursor*)> two(
        QVImageMakeCursor(image), [](QVCursor* c) { QVScreenGet()->FreeCursor(c); });
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Colours(two.get()), (std::set<uint32_t> { kRed, kBlue }));

    limits.black_and_white = true;
    screen->SetCursorLimits(limits);
    std::unique_ptr<QVCursor, void (*)(QVCursor*)> plain(
        QVImageMakeCursor(image), [](QVCursor* c) { QVScreenGet()->FreeCursor(c); });
    ASSERT_NE(plain, nullptr);
    for (uint32_t colour : Colours(plain.get()))
        EXPECT_TRUE(colour == 0xFF000000u || colour == 0xFFFFFFFFu) << std::hex << colour;
}

// Partial alpha becomes on and off where cursors carry no alpha.
TEST_F(ImageCursorTest, PartialAlphaIsDitheredWithoutAlphaCursors)
{
    QVImage& image = Image(4, 4, std::vector<uint32_t>(16, 0x80FF0000u));
    QVCursorLimits limits;
    limits.alpha = false;
    QVScreenGet()->SetCursorLimits(limits);
    QVCursor* cursor = QVImageMakeCursor(image);
    ASSERT_NE(cursor, nullptr);
    for (uint32_t colour : Colours(cursor)) {
        const uint32_t alpha = colour >> 24;
        EXPECT_TRUE(alpha == 0 || alpha == 255) << alpha;
    }
    QVScreenGet()->FreeCursor(cursor);
}

// An eraser image without a picture empties the shape and keeps the cursor.
TEST_F(ImageCursorTest, AnImageWithoutAPictureKeepsTheCursor)
{
    QVImage& first = RedAndBlue(8, 8);
    first.SetAsShape(uint32_t(QVTool::Eraser));
    const QVCursor* before = QVScreenGet()->GetCursorForId(kQVCursorEntryEraser);
    ASSERT_NE(before, nullptr);
    QVImage empty;
    empty.SetRectValue({ 0, 0, 8, 8 });
    empty.SetAsShape(uint32_t(QVTool::Eraser));
    EXPECT_EQ(QVScreenGet()->GetCursorForId(kQVCursorEntryEraser), before);
    EXPECT_EQ(QVImageShapeForTool(uint32_t(QVTool::Eraser))->image, nullptr);
}

// The cursor settings' custom cursors: made from the image, shown by its
// id, replaced (and freed) by the next one for the same setting.
TEST_F(ImageCursorTest, CustomCursorsShowByTheImagesId)
{
    QVScreen* screen = QVScreenGet();
    QVImage& first = RedAndBlue(8, 8);
    QVImage& second = RedAndBlue(4, 4);
    first.SetAsCursor(false);
    second.SetAsCursor(true);
    screen->ShowCursorId(first.GetId());
    ASSERT_NE(screen->GetShownCursor(), nullptr);
    EXPECT_EQ(screen->GetShownCursor(), screen->GetCustomCursor(0));
    EXPECT_EQ(screen->GetShownCursor()->bitmap->width, 8u);
    screen->ShowCursorId(second.GetId());
    EXPECT_EQ(screen->GetShownCursor(), screen->GetCustomCursor(1));
    // The shown cursor follows its replacement.
    second.SetHotSpot(3, 3);
    second.SetAsCursor(true);
    EXPECT_EQ(screen->GetShownCursor()->hot_x, 3);
    screen->ShowCursorId(7);
    EXPECT_EQ(screen->GetShownCursor(), nullptr);
}

// The shapes start from the built-in brush images: the brush a round 8, the
// eraser a square 16, the spray a scatter in 16, each with a cursor.
TEST_F(ImageCursorTest, ShapesStartFromTheBuiltInBrushImages)
{
    QVImagePaintShapesInitialize();
    struct Expected {
        QVTool tool;
        uint32_t entry;
        uint32_t side;
    };
    for (const Expected& expected : { Expected { QVTool::Brush, kQVCursorEntryBrush, 8 },
             Expected { QVTool::Eraser, kQVCursorEntryEraser, 16 },
             Expected { QVTool::Spray, kQVCursorEntrySpray, 16 } }) {
        const QVImageShape* shape = QVImageShapeForTool(uint32_t(expected.tool));
        ASSERT_NE(shape->image, nullptr);
        EXPECT_EQ(QVGImageGetWidth(shape->image), expected.side);
        EXPECT_EQ(shape->hot_x, int32_t(expected.side / 2));
        const QVCursor* cursor = QVScreenGet()->GetCursorForId(expected.entry);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->bitmap->width, expected.side);
    }
    // Every built-in image has a picture; 100 and 137 are none of them.
    for (uint32_t id = 101; id <= 136; id++) {
        auto* image = static_cast<QVImage*>(QVImageFindBuiltInImage(id));
        ASSERT_NE(image, nullptr) << id;
        QVImageBitmap* bitmap = nullptr;
        EXPECT_TRUE(image->CopyBitmap(bitmap)) << id;
        if (bitmap != nullptr) QVImageBitmapDestroy(bitmap);
    }
    EXPECT_EQ(QVImageFindBuiltInImage(100), nullptr);
    EXPECT_EQ(QVImageFindBuiltInImage(137), nullptr);
}

// The built-in shapes are made when first wanted: a tool cursor read
// first shows the built-in picture, a tool cursor set while they wait
// stays, and a shape set while they wait is not replaced by the default.
TEST_F(ImageCursorTest, BuiltInShapesWaitUntilWanted)
{
    QVScreen* screen = QVScreenGet();
    QVImagePaintShapesInitialize();
    const QVCursor* brush = screen->GetCursorForId(kQVCursorEntryBrush);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->bitmap->width, 8u);
    EXPECT_EQ(QVGImageGetWidth(QVImageShapeForTool(uint32_t(QVTool::Brush))->image), 8u);

    QVImagePaintShapesFinalize();
    screen->ClearCursorTable();
    QVImagePaintShapesInitialize();
    auto* system = new QVCursor {};
    screen->SetCursorForId(kQVCursorEntryEraser, system);
    ASSERT_NE(QVImageShapeForTool(uint32_t(QVTool::Eraser))->image, nullptr);
    EXPECT_EQ(screen->GetCursorForId(kQVCursorEntryEraser), system);
    ASSERT_NE(screen->GetCursorForId(kQVCursorEntrySpray), nullptr);
    EXPECT_EQ(screen->GetCursorForId(kQVCursorEntrySpray)->bitmap->width, 16u);

    QVImagePaintShapesFinalize();
    screen->ClearCursorTable();
    QVImagePaintShapesInitialize();
    RedAndBlue(4, 4).SetAsShape(uint32_t(QVTool::Spray));
    EXPECT_EQ(QVGImageGetWidth(QVImageShapeForTool(uint32_t(QVTool::Spray))->image), 4u);
    EXPECT_EQ(screen->GetCursorForId(kQVCursorEntrySpray)->bitmap->width, 4u);
    EXPECT_EQ(QVGImageGetWidth(QVImageShapeForTool(uint32_t(QVTool::Brush))->image), 8u);
}

} // namespace
