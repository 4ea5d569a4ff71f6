// The magnifier (tag 16) and the colour palette (tag 17): their records in
// stacks saved and read again with a group after them, the palette's grid by
// screen depth, and a browse click picking a palette colour.

#include "EngineTestSupport.h"
#include "ImagingTestSupport.h"
#include "RecordTestSupport.h"

#include "GraphicsGolden.h"

#include "QVImage.h"
#include "QVImages.h"
#include "QVPaintControls.h"

#include "QVGLayerInternal.h"
#include "QVGraphicsContext.h"

#include "QVCard.h"
#include "QVGlobals.h"
#include "QVGroup.h"
#include "QVInputEvents.h"
#include "QVPropertySet.h"
#include "QVScreen.h"
#include "QVStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class QVPaintControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        QVGLayerInstallHooks();
        QVImagesInstall();
    }
};

template<typename Control> Control* Add(QVStack& stack, QVCard& card, const char* name)
{
    auto* control = new Control;
    control->SetIdValue(stack.NewObjectId());
    control->SetNameFromCString(name);
    control->SetParent(&stack);
    control->SetRectValue({ 0, 0, 160, 160 });
    stack.AddControl(control);
    card.AppendReference(control->GetId());
    return control;
}

StackPtr StackWithPaintControls()
{
    StackPtr stack(new QVStack);
    stack->SetNameFromCString("Paint");
    auto* card = new QVCard;
    card->SetIdValue(stack->NewObjectId());
    stack->AppendCard(card);
    Add<QVMagnifier>(*stack, *card, "lens");
    Add<QVColorPalette>(*stack, *card, "colours");
    Add<QVGroup>(*stack, *card, "after");
    return stack;
}

TEST_F(QVPaintControls, RecordsReopenWithTheGroupAfterThemAndTheMagnifierDropsItsProperties)
{
    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        StackPtr stack = StackWithPaintControls();
        for (QVObject* control : Controls(*stack)) {
            QVPropertySet* set = nullptr;
            if (control->GetType() == kQVObjectTypeGroup) continue;
            ASSERT_TRUE(control->EnsurePropertySet(kQVEmptyName, false, set));
            StoreNestedArray(*set);
        }
        StackPtr loaded = LoadStack(SaveStack(*stack, version), version);
        ASSERT_NE(loaded, nullptr);
        std::vector<std::string> seen;
        for (QVObject* control : Controls(*loaded))
            seen.push_back(std::string(control->GetTypeString()) + " " + NameOf(control->GetName())
                + (control->GetPropertySets() != nullptr ? " with properties" : ""));
        // From 7000 the sets follow the common record, and the magnifier's
        // record writes none; older common records carry them themselves.
        const std::vector<std::string> expected
            = { version >= 7000 ? "control lens" : "control lens with properties",
                  "colorPalette colours with properties", "group after" };
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(Controls(*loaded).at(0)->GetType(), uint32_t(kQVObjectTypeMagnifier));
        EXPECT_EQ(Controls(*loaded).at(1)->GetType(), uint32_t(kQVObjectTypeColorPalette));
    }
}

// A magnifier read from an older record keeps the default set that record
// carried; saved from 7000 on, where its record writes no sets, it claims none,
// so what it saves reads back and saves again as the same bytes.
TEST_F(QVPaintControls, AMagnifierWithPropertiesFromAnOlderRecordSavesAsItReadsBack)
{
    StackPtr stack = StackWithPaintControls();
    QVPropertySet* set = nullptr;
    ASSERT_TRUE(Controls(*stack).at(0)->EnsurePropertySet(kQVEmptyName, false, set));
    StoreNestedArray(*set);
    StackPtr older = LoadStack(SaveStack(*stack, 2700), 2700);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(Controls(*older).at(0)->GetPropertySets(), nullptr);
    const Bytes first = SaveStack(*older, 8100);
    StackPtr again = LoadStack(first, 8100);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SaveStack(*again, 8100), first);
    EXPECT_NE(Controls(*older).at(0)->GetPropertySets(), nullptr) << "the save kept the sets";
}

TEST_F(QVPaintControls, ThePaletteGridFollowsTheScreenDepth)
{
    struct Row {
        uint32_t depth, columns, rows;
    };
    for (const Row& row : { Row { 1, 2, 1 }, Row { 2, 2, 2 }, Row { 4, 4, 4 }, Row { 6, 8, 8 },
             Row { 8, 16, 16 }, Row { 32, 16, 16 } }) {
        uint32_t columns = 0, rows = 0;
        QVColorPalette::GetGrid(row.depth, columns, rows);
        EXPECT_EQ(columns, row.columns) << row.depth;
        EXPECT_EQ(rows, row.rows) << row.depth;
    }
}

TEST_F(QVPaintControls, ABrowseClickPicksTheColourUnderTheMouseWhichIsNotSaved)
{
    StackPtr stack = StackWithPaintControls();
    auto* palette = static_cast<QVColorPalette*>(Controls(*stack).at(1));
    const uint32_t tool = g_properties.tool;
    const QVPoint point = g_mousePoint;
    g_properties.tool = uint32_t(QVTool::Browse);
    EXPECT_EQ(palette->GetSelectedColor(), 0u);

    // The last of 256 cells on a 32-bit screen is palette colour 255.
    g_mousePoint = { 159, 159 };
    ASSERT_TRUE(palette->MouseDown(1));
    QVColor last {};
    QVColorFromSystemPalette(255, last);
    EXPECT_EQ(palette->GetSelectedColor() & 0xFFFFFFu,
        uint32_t(last.red >> 8) << 16 | uint32_t(last.green >> 8) << 8 | (last.blue >> 8));
    EXPECT_FALSE(palette->MouseDown(1)) << "a second press while one is held";
    EXPECT_TRUE(palette->MouseUp(1, false));
    EXPECT_FALSE(palette->MouseUp(1, false));
    g_mousePoint = { 0, 0 };
    ASSERT_TRUE(palette->MouseDown(1));
    palette->MouseUp(1, false);
    QVColor first {};
    QVColorFromSystemPalette(0, first);
    EXPECT_EQ(palette->GetSelectedColor() & 0xFFu, uint32_t(first.blue >> 8));

    // Other paint tools leave the press to others.
    g_properties.tool = uint32_t(QVTool::Pencil);
    EXPECT_FALSE(palette->MouseDown(1));

    StackPtr loaded = LoadStack(SaveStack(*stack, 8100), 8100);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<QVColorPalette*>(Controls(*loaded).at(1))->GetSelectedColor(), 0u);

    // A magnifier with nothing magnified takes no press.
    auto* lens = static_cast<QVMagnifier*>(Controls(*stack).at(0));
    g_properties.tool = uint32_t(QVTool::Browse);
    EXPECT_FALSE(lens->MouseDown(1));
    EXPECT_FALSE(lens->FocusNext());
    g_properties.tool = tool;
    g_mousePoint = point;
}

// A 3-D bordered palette of 256 cells, the picked one marked.
TEST_F(QVPaintControls, ThePaletteDrawsItsCellsAndMarksThePickedOne)
{
    StackPtr stack = StackWithPaintControls();
    auto* palette = static_cast<QVColorPalette*>(Controls(*stack).at(1));
    palette->SetRectValue({ 0, 0, 68, 68 });
    palette->SetBorderWidthValue(2);
    palette->SetFlagOn(kQVObjectFlagShowBorder | kQVObjectFlagThreeD);
    const uint32_t tool = g_properties.tool;
    const QVPoint point = g_mousePoint;
    g_properties.tool = uint32_t(QVTool::Browse);
    g_mousePoint = { 20, 30 };
    ASSERT_TRUE(palette->MouseDown(1));
    palette->MouseUp(1, false);
    g_properties.tool = tool;
    g_mousePoint = point;
    auto surface = QVGraphicsContext::CreateWithRaster(68, 68, kQVGHasAlpha);
    ASSERT_NE(surface, nullptr);
    palette->Draw(*surface, { 0, 0, 68, 68 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    EXPECT_TRUE(QVGMatchesGolden(surface->GetGContext(), "color-palette", { 0, 0 }));
}

// A stack "Paint" whose card holds a 10 x 10 image of distinct colours at
// (20, 20), with a substack "Magnify" holding a magnifier.
struct MagnifyScene {
    StackPtr stack { new QVStack };
    QVStack* lens_stack { new QVStack };
    QVImage* image {};
    QVMagnifier* lens {};

    MagnifyScene()
    {
        stack->SetNameFromCString("Paint");
        stack->SetRectValue({ 0, 0, 100, 100 });
        auto* card = new QVCard;
        card->SetIdValue(stack->NewObjectId());
        stack->AppendCard(card);
        image = Add<QVImage>(*stack, *card, "picture");
        image->SetRectValue({ 20, 20, 10, 10 });
        OwnedBitmap bitmap = MakeBitmap(10, 10, DistinctColors(100, 100));
        EXPECT_TRUE(image->SetRepFromBitmap(bitmap.get()));
        lens_stack->SetNameFromCString("Magnify");
        lens_stack->SetRectValue({ 200, 0, 50, 50 });
        auto* lens_card = new QVCard;
        lens_card->SetIdValue(lens_stack->NewObjectId());
        lens_stack->AppendCard(lens_card);
        lens = Add<QVMagnifier>(*lens_stack, *lens_card, "lens");
        lens->SetRectValue({ 0, 0, 80, 80 });
        stack->AppendSubstack(lens_stack);
    }
};

TEST_F(QVPaintControls, AMagnifiedImageShowsItsRegionEnlargedUntilTheViewStops)
{
    MagnifyScene scene;
    ASSERT_EQ(
        scene.stack->OpenInMode(scene.stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0), 1u);
    scene.image->StartMagnify(5, 5);
    ASSERT_TRUE(scene.image->IsMagnifying());
    EXPECT_EQ(QVImageGetMagnified(), scene.image);
    // Under 32 pixels each way the window is 8 times the image and cannot
    // grow past it; the region is the whole image.
    EXPECT_EQ(scene.lens_stack->GetRect().width, 80);
    EXPECT_EQ(scene.lens_stack->GetRect().height, 80);
    EXPECT_EQ(scene.lens_stack->GetMaxWidth(), 80);
    const QVRectangle region = QVImageGetMagnifiedRegion();
    EXPECT_EQ(region.x, 0);
    EXPECT_EQ(region.width, 10);
    EXPECT_EQ(QVMagnifier::Current(), scene.lens);

    // Each pixel of the image shows as an 8 x 8 square.
    auto surface = QVGraphicsContext::CreateWithRaster(80, 80, kQVGHasAlpha);
    ASSERT_NE(surface, nullptr);
    scene.lens->Draw(*surface, { 0, 0, 80, 80 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    const auto* pixels
        = static_cast<const uint32_t*>(QVGContextGetPixelPointer(surface->GetGContext()));
    const auto pixel = [&](uint32_t x, uint32_t y) { return pixels[y * 80 + x]; };
    const std::vector<uint32_t> colours = DistinctColors(100, 100);
    EXPECT_EQ(pixel(0, 0) | 0xFF000000u, colours[0] | 0xFF000000u);
    EXPECT_EQ(pixel(7, 7), pixel(0, 0));
    EXPECT_EQ(pixel(8, 0) | 0xFF000000u, colours[1] | 0xFF000000u);
    EXPECT_EQ(pixel(79, 79) | 0xFF000000u, colours[99] | 0xFF000000u);

    // The dropper in the magnifier takes the screen's colour as the pen's
    // (the headless screen reads black).
    const bool owns_screen = g_screen == nullptr;
    if (owns_screen) g_screen = QVScreenCreate();
    const uint32_t before = g_properties.tool;
    const QVColor pen = g_properties.pen_color;
    g_properties.tool = uint32_t(QVTool::Dropper);
    g_properties.pen_color.red = 0xFFFF;
    EXPECT_TRUE(scene.lens->MouseDown(1));
    EXPECT_EQ(g_properties.pen_color.red, 0);
    scene.lens->MouseUp(1, false);
    g_properties.tool = before;
    g_properties.pen_color = pen;
    if (owns_screen) {
        delete QVScreenGet();
        g_screen = nullptr;
    }

    // Stopping closes the stack; a second image takes the view from the first.
    scene.image->StopMagnifying();
    EXPECT_FALSE(scene.image->IsMagnifying());
    EXPECT_EQ(QVImageGetMagnified(), nullptr);
    EXPECT_FALSE(scene.lens->MouseDown(1));

    // A Control-press of the pencil on the image starts the view there, and
    // another stops it.
    const uint32_t tool = g_properties.tool;
    const QVPoint point = g_mousePoint;
    const uint16_t modifiers = g_modifierState;
    g_properties.tool = uint32_t(QVTool::Pencil);
    g_modifierState = kQVModifierControl;
    g_mousePoint = { 22, 22 };
    for (bool magnifying : { true, false }) {
        ASSERT_TRUE(scene.image->MouseDown(1));
        scene.image->MouseUp(1, false);
        EXPECT_EQ(scene.image->IsMagnifying(), magnifying);
    }
    g_properties.tool = tool;
    g_mousePoint = point;
    g_modifierState = modifiers;
}

// A window-less screen of a given depth.
struct DepthScreen : QVScreen {
    explicit DepthScreen(uint32_t bits) : depth(bits) { }
    uint32_t GetDepth() override { return depth; }
    uint32_t depth;
};

// The palette's grid and the magnified view as drawn on screens of 32 and 4
// bits.
TEST_F(QVPaintControls, PaletteAndMagnifierPicturesAtDepths32And4)
{
    void* const kept = g_screen;
    for (uint32_t depth : { 32u, 4u }) {
        DepthScreen screen(depth);
        g_screen = &screen;
        const std::string suffix = "-" + std::to_string(depth);

        StackPtr stack = StackWithPaintControls();
        auto* palette = static_cast<QVColorPalette*>(Controls(*stack).at(1));
        palette->SetRectValue({ 0, 0, 68, 68 });
        palette->SetBorderWidthValue(2);
        palette->SetFlagOn(kQVObjectFlagShowBorder | kQVObjectFlagThreeD);
        auto surface = QVGraphicsContext::CreateWithRaster(68, 68, kQVGHasAlpha);
        ASSERT_NE(surface, nullptr);
        palette->Draw(*surface, { 0, 0, 68, 68 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        EXPECT_TRUE(QVGMatchesGolden(surface->GetGContext(), "color-palette" + suffix, { 0, 0 }));

        MagnifyScene scene;
        ASSERT_EQ(scene.stack->OpenInMode(scene.stack->GetRect(), kQVStackModeFromStyle, nullptr, 0, 0),
            1u);
        scene.image->StartMagnify(5, 5);
        ASSERT_TRUE(scene.image->IsMagnifying());
        auto view = QVGraphicsContext::CreateWithRaster(80, 80, kQVGHasAlpha);
        ASSERT_NE(view, nullptr);
        scene.lens->Draw(*view, { 0, 0, 80, 80 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        EXPECT_TRUE(QVGMatchesGolden(view->GetGContext(), "magnifier" + suffix, { 0, 0 }));
        scene.image->StopMagnifying();
        g_screen = kept;
    }
}

TEST_F(QVPaintControls, WithoutAMagnifyStackMagnifyingDoesNothing)
{
    StackPtr stack(new QVStack);
    stack->SetNameFromCString("Alone");
    auto* card = new QVCard;
    card->SetIdValue(stack->NewObjectId());
    stack->AppendCard(card);
    auto* image = Add<QVImage>(*stack, *card, "picture");
    image->StartMagnify(1, 1);
    EXPECT_FALSE(image->IsMagnifying());
}

} // namespace
