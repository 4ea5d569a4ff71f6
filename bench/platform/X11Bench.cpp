// The desktop shown on an X display (a virtual server started for the run,
// 1920 x 1080): a key pressed through XTEST until the window's procedure has
// its WM_KEYDOWN, and a whole 1920 x 1080 window repainted until the server
// shows its new pixels; each beside a minimal Xlib program doing the same
// (a window taking the key press; the whole window's pixels put inside the
// requests with XPutImage, and through a segment shared with the server
// with XShmPutImage, as the desktop puts them when the server offers one).

#include "XvfbDisplay.h"

#include <QVWin32Testing.h>
#include <windows.h>
#include <wingdi.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Started at the first benchmark, ended with the run.
QVXvfbDisplay& Server()
{
    static QVXvfbDisplay display(kWidth, kHeight);
    return display;
}

bool g_keyDown = false;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_KEYDOWN) g_keyDown = true;
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void PumpOnce()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A window of the whole screen on the stand-in's desktop shown on the
// server; null when the server did not start.
HWND OpenDesktopWindow(benchmark::State& state)
{
    if (!Server().Started()) {
        state.SkipWithError(Server().Failure().c_str());
        return nullptr;
    }
    QVWin32ResetDesktop();
    setenv("DISPLAY", Server().Name().c_str(), 1);
    setenv("QV_WIN32_BACKEND", "x11", 1);
    WNDCLASSW info = {};
    info.lpfnWndProc = Procedure;
    info.lpszClassName = u"BenchClass";
    RegisterClassW(&info);
    HWND window = CreateWindowExW(0, u"BenchClass", u"bench", WS_POPUP, 0, 0, kWidth, kHeight,
        nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    for (int tries = 0; tries < 200 && !Server().AnyWindowShown(); tries++) {
        PumpOnce();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return window;
}

void CloseDesktop()
{
    QVWin32ResetDesktop();
    unsetenv("QV_WIN32_BACKEND");
}

// Waits until the server shows the pixel at the screen's centre.
void WaitForCentre(uint32_t pixel, const std::function<void()>& between)
{
    for (int tries = 0; tries < 10000; tries++) {
        if (Server().Read(kWidth / 2, kHeight / 2, 1, 1, false)[0] == pixel) return;
        between();
    }
}

void KeyToWindowProcedure(benchmark::State& state)
{
    HWND window = OpenDesktopWindow(state);
    if (window == nullptr) return;
    Server().Move(100, 100);
    for (auto _ : state) {
        g_keyDown = false;
        Server().Key(XK_a, true);
        while (!g_keyDown) {
            PumpOnce();
            if (!g_keyDown) MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
        state.PauseTiming();
        Server().Key(XK_a, false);
        PumpOnce();
        state.ResumeTiming();
    }
    CloseDesktop();
}
BENCHMARK(KeyToWindowProcedure)->Unit(benchmark::kMicrosecond)->UseRealTime();

void RepaintWholeWindow(benchmark::State& state)
{
    HWND window = OpenDesktopWindow(state);
    if (window == nullptr) return;
    // The window's new pixels are drawn off screen and copied in, as a
    // stack window's are.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    auto* pixels = static_cast<uint32_t*>(bits);
    uint32_t step = 0;
    for (auto _ : state) {
        step++;
        uint32_t pixel = 0xFF000000u | ((step & 0xFF) << 16) | (((step >> 8) & 0xFF) << 8) | 0x40;
        std::fill(pixels, pixels + size_t(kWidth) * kHeight, pixel);
        HDC context = GetDC(window);
        BitBlt(context, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        ReleaseDC(window, context);
        WaitForCentre(pixel, [] { PumpOnce(); });
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    CloseDesktop();
}
BENCHMARK(RepaintWholeWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peers: a minimal Xlib program's window of the same size.
struct XlibWindow {
    Display* display { nullptr };
    Window window { 0 };
    explicit XlibWindow(long events)
    {
        display = XOpenDisplay(Server().Name().c_str());
        if (display == nullptr) return;
        window = XCreateSimpleWindow(
            display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, 0);
        XSelectInput(display, window, events);
        XMapRaised(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
    }
    ~XlibWindow()
    {
        if (display != nullptr) XCloseDisplay(display);
    }
};

void XlibKeyToWindow(benchmark::State& state)
{
    if (!Server().Started()) return state.SkipWithError(Server().Failure().c_str());
    XlibWindow peer(KeyPressMask | KeyReleaseMask);
    Server().Move(100, 100);
    for (auto _ : state) {
        Server().Key(XK_a, true);
        XEvent event;
        do
            XNextEvent(peer.display, &event);
        while (event.type != KeyPress);
        state.PauseTiming();
        Server().Key(XK_a, false);
        do
            XNextEvent(peer.display, &event);
        while (event.type != KeyRelease);
        state.ResumeTiming();
    }
}
BENCHMARK(XlibKeyToWindow)->Unit(benchmark::kMicrosecond)->UseRealTime();

void XlibRepaintWholeWindow(benchmark::State& state)
{
    if (!Server().Started()) return state.SkipWithError(Server().Failure().c_str());
    XlibWindow peer(ExposureMask);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    XImage* image = XCreateImage(peer.display, DefaultVisual(peer.display, 0), 24, ZPixmap, 0,
        reinterpret_cast<char*>(pixels.data()), kWidth, kHeight, 32, kWidth * 4);
    GC gc = XCreateGC(peer.display, peer.window, 0, nullptr);
    uint32_t step = 0;
    for (auto _ : state) {
        step++;
        uint32_t pixel = 0xFF000000u | ((step & 0xFF) << 16) | (((step >> 8) & 0xFF) << 8) | 0x40;
        std::fill(pixels.begin(), pixels.end(), pixel);
        XPutImage(peer.display, peer.window, gc, image, 0, 0, 0, 0, kWidth, kHeight);
        XFlush(peer.display);
        WaitForCentre(pixel, [] {});
    }
    XFreeGC(peer.display, gc);
    image->data = nullptr; // the pixels are the vector's
    XDestroyImage(image);
}
BENCHMARK(XlibRepaintWholeWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through a shared segment: the pixels are written there, put,
// and the server has read them before they are written again (the round
// trip the desktop makes too).
void XlibShmRepaintWholeWindow(benchmark::State& state)
{
    if (!Server().Started()) return state.SkipWithError(Server().Failure().c_str());
    XlibWindow peer(ExposureMask);
    if (!XShmQueryExtension(peer.display)) return state.SkipWithError("no MIT-SHM");
    XShmSegmentInfo segment = {};
    XImage* image = XShmCreateImage(peer.display, DefaultVisual(peer.display, 0), 24, ZPixmap,
        nullptr, &segment, kWidth, kHeight);
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = True;
    XShmAttach(peer.display, &segment);
    XSync(peer.display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    GC gc = XCreateGC(peer.display, peer.window, 0, nullptr);
    auto* pixels = reinterpret_cast<uint32_t*>(image->data);
    uint32_t step = 0;
    for (auto _ : state) {
        step++;
        uint32_t pixel = 0xFF000000u | ((step & 0xFF) << 16) | (((step >> 8) & 0xFF) << 8) | 0x40;
        std::fill(pixels, pixels + size_t(kWidth) * kHeight, pixel);
        XShmPutImage(peer.display, peer.window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
        XSync(peer.display, False);
        WaitForCentre(pixel, [] {});
    }
    XFreeGC(peer.display, gc);
    XShmDetach(peer.display, &segment);
    XSync(peer.display, False);
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(segment.shmaddr);
}
BENCHMARK(XlibShmRepaintWholeWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
