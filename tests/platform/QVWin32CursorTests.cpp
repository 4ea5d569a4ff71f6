// The Windows screen's cursor table: the standard cursors as system cursors,
// cursors made from image bitmaps, replacing and freeing them.

#include "QVWin32Cursors.h"
#include "QVWin32Screen.h"

#include "QVDispatcher.h"
#include "QVGlobals.h"
#include "QVImage.h"
#include "QVImageBitmap.h"
#include "QVStack.h"

#include <QVWin32Testing.h>
#include <windows.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Win32Cursors : testing::Test {
    void SetUp() override
    {
        QVWin32ResetDesktop();
        SetCursor(nullptr);
    }
    void TearDown() override { QVWin32ResetDesktop(); }

    // A cursor image of 3 x 2 whose pixels are straight-alpha words.
    static QVImageBitmap* Image(const std::vector<uint32_t>& pixels)
    {
        QVImageBitmap* bitmap = nullptr;
        EXPECT_TRUE(QVImageBitmapCreate(3, 2, bitmap));
        for (size_t index = 0; index < pixels.size(); index++)
            bitmap->pixels[index] = pixels[index];
        return bitmap;
    }
};

TEST_F(Win32Cursors, StandardCursorsShowTheirSystemCursors)
{
    QVWin32Screen screen;
    screen.ResetCursors();
    struct Row {
        uint32_t index;
        uintptr_t system;
    };
    const Row rows[] = { { 1, 32512 }, { 6, 32514 }, { 7, 32515 }, { 9, 32513 }, { 13, 32515 },
        { 14, 32514 }, { 15, 32651 }, { 20, 32514 }, { 26, 32512 }, { 28, 32640 }, { 0, 0 } };
    for (const Row& row : rows) {
        SetCursor(LoadCursorA(nullptr, IDC_HELP));
        screen.ShowCursorId(row.index);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(GetCursor()), row.system) << "cursor " << row.index;
        EXPECT_EQ(screen.GetShownCursorId(), row.index);
    }
    // An id past the table is only recorded.
    SetCursor(LoadCursorA(nullptr, IDC_HELP));
    screen.ShowCursorId(29);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HELP));
    EXPECT_EQ(QVWin32StandardCursorId(29), 0u);
    // Resetting again replaces every entry rather than adding to them.
    screen.ResetCursors();
    screen.ShowCursorId(9);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
}

// An image of an open stack whose id is a standard cursor's index makes
// that cursor, within the sizes and colours the system version allows.
TEST_F(Win32Cursors, ImagesOfOpenStacksReplaceTheStandardCursorsOfTheirIds)
{
    QVWin32Screen screen;
    void* saved_screen = g_screen;
    QVObject* saved_dispatcher = g_dispatcher;
    g_screen = &screen;
    auto* dispatcher = new QVDispatcher;
    g_dispatcher = dispatcher;
    auto* stack = new QVStack;
    auto* image = new QVImage;
    image->SetIdValue(9);
    image->SetParent(stack);
    image->SetRectValue({ 0, 0, 3, 2 });
    QVImageBitmap* picture = Image({ 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF });
    ASSERT_TRUE(image->SetRepFromBitmap(picture));
    QVImageBitmapDestroy(picture);
    image->SetHotSpot(1, 1);
    stack->AddControl(image);
    dispatcher->AppendStack(stack);

    QVWin32SetVersion(6, 1);
    screen.ResetCursors();
    EXPECT_EQ(screen.GetCursorLimits().max_size, 128u);
    EXPECT_TRUE(screen.GetCursorLimits().alpha);
    QVCursor* made = screen.GetCursorForId(9);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind, uint32_t(QVCursor::kImage));
    ASSERT_NE(made->bitmap, nullptr);
    EXPECT_EQ(made->bitmap->width, 3u);
    EXPECT_EQ(made->hot_x, 1);
    // The others stay the system's.
    ASSERT_NE(screen.GetCursorForId(7), nullptr);
    EXPECT_EQ(screen.GetCursorForId(7)->kind, uint32_t(QVCursor::kSystem));
    // Without the image the next reset gives the I-beam back.
    dispatcher->RemoveStack(stack);
    QVWin32SetVersion(5, 0);
    screen.ResetCursors();
    EXPECT_EQ(screen.GetCursorForId(9)->kind, uint32_t(QVCursor::kSystem));
    EXPECT_EQ(screen.GetCursorLimits().max_size, uint32_t(GetSystemMetrics(SM_CXCURSOR)));
    EXPECT_FALSE(screen.GetCursorLimits().colour);

    QVWin32SetVersion(6, 2);
    screen.ClearCursorTable();
    delete stack;
    g_dispatcher = saved_dispatcher;
    delete dispatcher;
    g_screen = saved_screen;
}

TEST_F(Win32Cursors, AnImageMakesACursorWithItsPremultipliedPixelsAndHotSpot)
{
    QVWin32Screen screen;
    QVImageBitmap* image = Image({ 0xFFFF0000, 0x80FF8040, 0x00FFFFFF, 0xFF00FF00, 0x40000000, 0xFF0000FF });
    QVCursor* cursor = screen.CreateCursor(image, 2, 1);
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(cursor->kind, uint32_t(QVCursor::kImage));
    auto handle = reinterpret_cast<HCURSOR>(cursor->value);
    QVWin32IconRecord record = {};
    uint32_t pixels[6] = {};
    ASSERT_TRUE(QVWin32DescribeIcon(handle, &record, pixels));
    EXPECT_TRUE(record.cursor);
    EXPECT_EQ(record.width, 3);
    EXPECT_EQ(record.height, 2);
    EXPECT_EQ(record.hot_x, 2);
    EXPECT_EQ(record.hot_y, 1);
    const uint32_t expected[6] = { 0xFFFF0000, 0x80804020, 0x00000000, 0xFF00FF00, 0x40000000, 0xFF0000FF };
    for (int index = 0; index < 6; index++) EXPECT_EQ(pixels[index], expected[index]) << index;
    // A cursor given to the table under the shown id shows at once.
    screen.ShowCursorId(40);
    screen.SetCursorForId(40, cursor);
    EXPECT_EQ(GetCursor(), handle);
    // Replacing it frees it, and the new one shows; removing the shown one
    // leaves no cursor set.
    QVCursor* second = screen.CreateCursor(image, 0, 0);
    ASSERT_NE(second, nullptr);
    screen.SetCursorForId(40, second);
    EXPECT_FALSE(QVWin32DescribeIcon(handle, &record, nullptr));
    EXPECT_EQ(GetCursor(), reinterpret_cast<HCURSOR>(second->value));
    auto second_handle = reinterpret_cast<HCURSOR>(second->value);
    screen.SetCursorForId(40, nullptr);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_FALSE(QVWin32DescribeIcon(second_handle, &record, nullptr));
    EXPECT_EQ(screen.GetCursorForId(40), nullptr);
    EXPECT_EQ(screen.CreateCursor(nullptr, 0, 0), nullptr);
    QVImageBitmapDestroy(image);
}

TEST_F(Win32Cursors, TheScreenFreesItsTableWhenItGoes)
{
    QVImageBitmap* image = Image({});
    HCURSOR handle = nullptr;
    {
        QVWin32Screen screen;
        QVCursor* cursor = screen.CreateCursor(image, 0, 0);
        ASSERT_NE(cursor, nullptr);
        handle = reinterpret_cast<HCURSOR>(cursor->value);
        screen.SetCursorForId(31, cursor);
    }
    QVWin32IconRecord record = {};
    EXPECT_FALSE(QVWin32DescribeIcon(handle, &record, nullptr));
    QVImageBitmapDestroy(image);
}

TEST_F(Win32Cursors, IconsAreMadeOnlyFromMatchingBitmapsAndFreedOnlyAsIcons)
{
    HBITMAP color = CreateBitmap(4, 4, 1, 32, nullptr);
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    HBITMAP small_mask = CreateBitmap(2, 4, 1, 1, nullptr);
    ASSERT_NE(color, nullptr);
    ICONINFO info = { TRUE, 0, 0, small_mask, color };
    EXPECT_EQ(CreateIconIndirect(&info), nullptr);
    info.hbmColor = mask; // a 1-bit colour bitmap has no pixels to show
    info.hbmMask = mask;
    EXPECT_EQ(CreateIconIndirect(&info), nullptr);
    info.hbmColor = color;
    HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    QVWin32IconRecord record = {};
    ASSERT_TRUE(QVWin32DescribeIcon(icon, &record, nullptr));
    EXPECT_FALSE(record.cursor);
    EXPECT_EQ(record.hot_x, 2); // an icon's hot spot is its centre
    EXPECT_FALSE(DeleteObject(icon));
    EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(LoadCursorA(nullptr, IDC_ARROW))));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    for (HBITMAP bitmap : { color, mask, small_mask }) EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(CreateBitmap(0, 4, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(4, 4, 2, 1, nullptr), nullptr);
}

} // namespace
