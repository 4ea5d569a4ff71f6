// Native views in a stack window of the headless desktop: the view sits in a
// container child of the stack window that clips it to the control's
// visible part, follows the tool and the control's rectangle, paints a
// picture of itself into a drawing context, and outlives its layer.

#include "MessageTestSupport.h"

#include "QVWin32NativeLayer.h"
#include "QVWin32Screen.h"

#include "QVEngineStartup.h"
#include "QVGlobals.h"
#include "QVGroup.h"
#include "QVNativeLayer.h"
#include "QVGraphicsContext.h"
#include "QVRedraw.h"
#include "QVStack.h"
#include "QVStackView.h"
#include "QVStackWindow.h"

#include <QVWin32Testing.h>
#include <windows.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr COLORREF kViewColor = RGB(10, 200, 30);
constexpr uint32_t kViewPixel = 0xFF0AC81Eu;

// A view that paints itself green, on screen and when printed.
LRESULT CALLBACK ViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
        PAINTSTRUCT paint {};
        HDC context = message == WM_PAINT ? BeginPaint(window, &paint) : reinterpret_cast<HDC>(wparam);
        RECT all;
        GetClientRect(window, &all);
        HBRUSH brush = CreateSolidBrush(kViewColor);
        FillRect(context, &all, brush);
        DeleteObject(brush);
        if (message == WM_PAINT) EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void PaintAll()
{
    MSG message;
    for (int bound = 0; bound < 1000 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); bound++)
        DispatchMessageW(&message);
}

RECT ScreenRect(HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    return rect;
}

std::vector<LONG> Edges(const RECT& rect)
{
    return { rect.left, rect.top, rect.right, rect.bottom };
}

struct StackInWindow {
    StackInWindow()
    {
        QVWin32ResetDesktop();
        saved_screen = g_screen;
        EXPECT_TRUE(screen.Open());
        g_screen = &screen;
        saved_display = QVStackViewGetDisplay();
        QVStackViewSetDisplay({ 0, 0, 1920, 1040 });
        tree.stack->SetRectValue({ 300, 200, 200, 100 });
        tree.card->SetRectValue({ 0, 0, 200, 100 });
        tree.stack->AppendCard(tree.card);
        EXPECT_EQ(tree.stack->OpenInMode(tree.stack->GetRect(), kQVStackModeEditable, nullptr, 0, 0), 1u);
        QVRedrawMarkPending();
        QVEngineFlushPending(kQVPendingWorkRedraw);
        window = reinterpret_cast<HWND>(tree.stack->GetNativeWindowHandle());
        WNDCLASSW info = {};
        info.lpfnWndProc = ViewProcedure;
        info.lpszClassName = u"NativeView";
        RegisterClassW(&info);
        view = CreateWindowExW(0, u"NativeView", u"", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    }
    ~StackInWindow()
    {
        QVRedrawForceUnlockScreen();
        tree.stack->Close();
        // The window goes (and gives back its drop target) before the
        // desktop is reset.
        tree.stack->DestroyWindow();
        tree.card->RemoveFrom(tree.stack->CardsRing());
        QVStackViewSetDisplay(saved_display);
        g_screen = saved_screen;
        screen.Close(true);
        QVWin32ResetDesktop();
    }
    // Where a point of the stack window's content is on the screen.
    POINT Screen(int x, int y) const
    {
        POINT point = { x, y };
        ClientToScreen(window, &point);
        return point;
    }
    uint32_t Pixel(int x, int y) const
    {
        POINT point = Screen(x, y);
        return QVWin32ReadDesktopPixel(point.x, point.y);
    }

    QVWin32Screen screen;
    void* saved_screen { nullptr };
    QVRectangle saved_display {};
    message_test::MessageTree tree { "", "" };
    HWND window { nullptr };
    HWND view { nullptr };
};

// The control's layer rectangle is 20,10 50×40; its group shows only 60×30
// of the card, so the container clips the view to 40×20 while the view
// keeps its size and place.
TEST(Win32NativeLayer, TheViewShowsClippedInAContainerOfTheStackWindow)
{
    StackInWindow stack;
    ASSERT_NE(stack.window, nullptr);
    ASSERT_NE(stack.view, nullptr);
    auto* layer = new QVWin32NativeLayer(stack.tree.button, stack.view);
    layer->SetRect({ 20, 10, 50, 40 });
    layer->SetViewport({ 0, 0, 60, 30 });
    layer->UpdateForTool(1);
    layer->SetVisible(true);
    layer->Attach();
    HWND container = layer->GetContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(GetParent(container), stack.window);
    EXPECT_EQ(GetParent(stack.view), container);
    char16_t name[32] = {};
    GetWindowTextW(container, name, 32);
    EXPECT_EQ(std::u16string(name), u"Container");
    POINT corner = stack.Screen(20, 10);
    EXPECT_EQ(Edges(ScreenRect(container)), Edges({ corner.x, corner.y, corner.x + 40, corner.y + 20 }));
    EXPECT_EQ(Edges(ScreenRect(stack.view)), Edges({ corner.x, corner.y, corner.x + 50, corner.y + 40 }));
    PaintAll();
    EXPECT_EQ(stack.Pixel(25, 15), kViewPixel);
    EXPECT_EQ(stack.Pixel(59, 29), kViewPixel);
    EXPECT_NE(stack.Pixel(65, 15), kViewPixel) << "beyond the group's edge";
    EXPECT_NE(stack.Pixel(25, 35), kViewPixel) << "below the group's edge";
    POINT inside = stack.Screen(25, 15);
    EXPECT_EQ(WindowFromPoint(inside), stack.view);

    // The pointer tool hides the view; browse and help show it again.
    for (uint32_t tool : { 2u, 10u, 3u, 1u }) {
        layer->UpdateForTool(tool);
        const bool shows = tool == 1 || tool == 10;
        EXPECT_EQ(IsWindowVisible(stack.view) != FALSE, shows) << tool;
        EXPECT_EQ(stack.Pixel(25, 15) == kViewPixel, shows) << tool;
    }

    // A new rectangle moves both windows.
    layer->SetRect({ 0, 0, 30, 20 });
    corner = stack.Screen(0, 0);
    EXPECT_EQ(Edges(ScreenRect(container)), Edges({ corner.x, corner.y, corner.x + 30, corner.y + 20 }));
    EXPECT_EQ(Edges(ScreenRect(stack.view)), Edges({ corner.x, corner.y, corner.x + 30, corner.y + 20 }));

    // Detached, both leave the stack window; the container waits for the
    // next attach.
    layer->Detach();
    EXPECT_EQ(GetParent(container), nullptr);
    EXPECT_EQ(GetParent(stack.view), nullptr);
    EXPECT_FALSE(IsWindowVisible(stack.view));
    layer->Attach();
    EXPECT_EQ(layer->GetContainer(), container);
    EXPECT_EQ(GetParent(container), stack.window);

    // The layer goes: its container with it, the control's view stays.
    delete layer;
    EXPECT_FALSE(IsWindow(container));
    EXPECT_TRUE(IsWindow(stack.view));
    EXPECT_EQ(GetParent(stack.view), nullptr);
    EXPECT_FALSE(IsWindowVisible(stack.view));
    DestroyWindow(stack.view);
}

// Painting draws the view's picture at the layer's size, keeping the
// snapshot until the geometry changes.
TEST(Win32NativeLayer, PaintingDrawsAPictureOfTheViewAndKeepsItUntilAMove)
{
    StackInWindow stack;
    QVWin32NativeLayer layer(stack.tree.button, stack.view);
    layer.SetRect({ 5, 5, 12, 8 });
    layer.SetViewport({ -32768, -32768, 65535, 65535 });
    layer.UpdateForTool(1);
    layer.SetVisible(true);
    layer.Attach();
    std::vector<uint32_t> pixels(20 * 20, 0);
    auto context = QVGraphicsContext::CreateWithPixels(20, 20, 80, pixels.data(), kQVGHasAlpha);
    ASSERT_TRUE(layer.Paint(*context));
    HBITMAP snapshot = layer.GetSnapshot();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(pixels[0], kViewPixel);
    EXPECT_EQ(pixels[7 * 20 + 11], kViewPixel);
    EXPECT_EQ(pixels[8 * 20 + 11], 0u) << "the picture is the layer's height";
    EXPECT_EQ(pixels[7 * 20 + 12], 0u) << "and its width";
    ASSERT_TRUE(layer.Paint(*context));
    EXPECT_EQ(layer.GetSnapshot(), snapshot);
    layer.SetRect({ 5, 5, 14, 8 });
    EXPECT_EQ(layer.GetSnapshot(), nullptr);
    ASSERT_TRUE(layer.Paint(*context));
    EXPECT_NE(layer.GetSnapshot(), nullptr);
    EXPECT_EQ(pixels[7 * 20 + 13], kViewPixel);
}

// A stack window that goes takes its children with it: the open controls
// of the card are told first, so their views leave it and survive, and go
// into the window that replaces it.
TEST(Win32NativeLayer, AViewOutlivesTheStackWindowItShowedIn)
{
    {
        StackInWindow stack;
        QVNativeLayerSetFactory(QVWin32NativeLayerCreate);
        stack.tree.card->AddObject(stack.tree.button);
        stack.tree.button->SetRectValue({ 10, 10, 30, 20 });
        stack.tree.button->Open();
        ASSERT_TRUE(stack.tree.button->SetNativeLayer(true, stack.view));
        ASSERT_TRUE(IsChild(stack.window, stack.view));
        stack.tree.stack->RecreateWindow();
        auto replaced = reinterpret_cast<HWND>(stack.tree.stack->GetNativeWindowHandle());
        ASSERT_NE(replaced, nullptr);
        EXPECT_NE(replaced, stack.window);
        EXPECT_FALSE(IsWindow(stack.window));
        EXPECT_TRUE(IsWindow(stack.view));
        EXPECT_TRUE(IsChild(replaced, stack.view));
        stack.tree.button->SetNativeLayer(false);
        stack.tree.button->Close();
        stack.tree.card->RemoveObject(stack.tree.button);
        EXPECT_TRUE(IsWindow(stack.view));
    }
}

// The layer below is the last one before the object in its parent's layer
// order that has a native layer; the view is restacked just after its view.
TEST(Win32NativeLayer, FindsTheLayerBelowAmongTheParentsChildren)
{
    StackInWindow stack;
    EXPECT_EQ(QVNativeLayerFindBelow(stack.tree.button), nullptr);
    EXPECT_EQ(QVNativeLayerFindBelow(nullptr), nullptr);
    QVNativeLayerSetFactory(QVWin32NativeLayerCreate);
    QVGroup group;
    QVGroup* children[4];
    for (QVGroup*& child : children) {
        child = new QVGroup;
        child->SetParent(&group);
        child->AppendTo(group.ChildrenRing());
    }
    // Layers on the first, third and fourth, in the layer order of the ring.
    std::vector<HWND> views;
    for (int index : { 0, 2, 3 }) {
        views.push_back(CreateWindowExW(
            0, u"NativeView", u"", WS_CHILD, 0, 0, 5, 5, stack.window, nullptr, nullptr, nullptr));
        ASSERT_TRUE(children[index]->SetNativeLayer(true, views.back()));
    }
    EXPECT_EQ(QVNativeLayerFindBelow(children[0]), nullptr);
    EXPECT_EQ(QVNativeLayerFindBelow(children[2]), children[0]);
    EXPECT_EQ(QVNativeLayerFindBelow(children[3]), children[2]);
    for (QVGroup* child : children)
        child->SetNativeLayer(false);
    for (HWND view : views) {
        EXPECT_TRUE(IsWindow(view));
        DestroyWindow(view);
    }
}

} // namespace
