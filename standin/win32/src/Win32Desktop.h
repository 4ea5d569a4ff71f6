// Internals of the stand-in's windows and GDI: the desktop lock, regions as
// bands of rectangles, pixel surfaces, the window records that device
// contexts draw into, and the thread queues that input and sent messages
// wait in.
#pragma once

#include "windows.h"
#include "wingdi.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win32 {

// One lock for every window, class, queue and GDI object. Window procedures
// and callbacks are always called with it released.
std::recursive_mutex& DesktopLock();

// A region: rectangles in bands (rows of equal top and bottom, sorted by
// top, then left; neighbours in a band never touch), as the platform keeps
// regions.
struct Region {
    std::vector<RECT> rects;
};
Region RegionFromRect(const RECT& rect);
Region RegionCombine(const Region& first, const Region& second, int mode);
bool RegionIsEmpty(const Region& region);
RECT RegionBounds(const Region& region);
bool RegionContains(const Region& region, int x, int y);
void RegionOffset(Region& region, int dx, int dy);
// NULLREGION, SIMPLEREGION or COMPLEXREGION.
int RegionComplexity(const Region& region);
// The record of a live region handle, or null.
Region* AsRegion(HRGN region);

// Memory that a display server reads a surface's pixels from as well; the
// backend that made it lets go of it when it is destroyed.
struct SharedSurfaceMemory {
    virtual ~SharedSurfaceMemory() = default;
    uint32_t* pixels { nullptr };
};

// The colours of a window's non-client area: its frame, and the band of its
// caption, drawn in the system's active-caption colour (COLOR_ACTIVECAPTION)
// or its inactive one (COLOR_INACTIVECAPTION) as WM_NCACTIVATE last told
// the default window procedure.
inline constexpr uint32_t kFrameColor = 0xFFF0F0F0u;
inline constexpr uint32_t kActiveCaptionColor = 0xFF99B4D1u;
inline constexpr uint32_t kInactiveCaptionColor = 0xFFBFCDDBu;
inline constexpr uint32_t CaptionColor(bool active)
{
    return active ? kActiveCaptionColor : kInactiveCaptionColor;
}

// Pixels of 32 bits (0xAARRGGBB in memory order B, G, R, A), rows top down:
// in pixels, or in shared memory once a display backend has moved them there
// (then pixels is empty).
struct Surface {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels;
    std::unique_ptr<SharedSurfaceMemory> shared;
    // Counts the times its pixels were handed out to be drawn on (or
    // read) and resized: unchanged, the pixels are as they were.
    uint64_t version { 0 };
    uint32_t* Data() { return shared != nullptr ? shared->pixels : pixels.data(); }
    const uint32_t* Data() const { return shared != nullptr ? shared->pixels : pixels.data(); }
    // Keeps what still fits; the pixels return to pixels when the size
    // changes.
    void Resize(int new_width, int new_height);
    // Moves the pixels into memory of width x height pixels.
    void Share(std::unique_ptr<SharedSurfaceMemory> memory);
};

// The surface that a window context draws into (the client area) and the
// offset of the client area in the window; null for no live window.
Surface* WindowSurface(HWND window);
// The composited desktop over the rectangle (virtual-screen coordinates),
// rows top down; pixels outside every monitor are 0. The second form writes
// into the caller's pixels, as many as the area has.
void ComposeDesktop(const RECT& area, std::vector<uint32_t>& r_pixels);
void ComposeDesktop(const RECT& area, uint32_t* r_pixels);
// The virtual screen: the union of the monitors.
RECT VirtualScreen();
// The device context of a paint in progress: its clip (client coordinates).
void SetPaintClip(HDC context, const Region& clip);
// The bitmap a memory context holds: its pixels, top-down rows, or null.
bool BitmapPixels(HBITMAP bitmap, uint32_t*& r_pixels, int& r_width, int& r_height, int& r_stride,
    bool& r_top_down);
// The bitmap selected into a memory context, or null.
HBITMAP SelectedBitmap(HDC context);
// The system DPI: the primary monitor's.
UINT SystemDpi();
// Deletes a GDI object of this file's kinds (bitmaps, brushes, regions);
// false for another handle.
bool DeleteGdiObject(HGDIOBJ object);
bool SelectFontObject(HDC context, HGDIOBJ font, HGDIOBJ& r_previous);
// The font selected into a context (null when none, or not a context).
HGDIOBJ ContextFont(HDC context);
// Contexts over a window's surface (or, for screen, the desktop) and their
// release; false for a context of another kind.
HDC NewWindowContext(HWND window, bool screen);
bool FreeWindowContext(HDC context);

// Input, kept per thread by Win32Windows.cpp and made by Win32Input.cpp.
struct InputMessage {
    MSG message;
};
// Queues an input message for the thread of its window; false when the
// window is gone.
bool QueueInput(const MSG& message);
// The window that takes keys (the focus, else the active window) and the
// window under a point that takes the mouse (the capture first).
HWND KeyTarget();
HWND MouseTarget(POINT point);
// Whether the window's class asks for double-click messages.
bool WantsDoubleClicks(HWND window);
// Key state as input messages are taken: each taken key or button message
// updates what GetKeyState answers.
void NoteInputTaken(const MSG& message);
// The current tick count of the stand-in's clock.
DWORD Ticks();
// A key message: what TranslateMessage makes of it (characters posted to
// the thread's queue); false when it makes nothing.
bool TranslateKey(const MSG& message);
// Whether any window shows on the desktop.
bool AnyWindowVisible();
// Whether a shown window of any thread waits for its paint, or input waits
// in any thread's queue.
bool PaintsWaiting();
bool ButtonsSwapped();
// Forgets the input state (keys, buttons, layouts' pending dead keys).
void ResetInputState();

// Thread queues beside the posted messages (Win32Messages.cpp keeps those).
// Posts a message for a window or thread to the queue of the thread; false
// when that thread has no queue.
bool PostToThreadQueue(int thread_id, const MSG& message);
// Takes the first posted message that matches (window filter: null any,
// (HWND)-1 thread messages only, else that window's).
bool TakePosted(HWND window, UINT low, UINT high, bool remove, MSG& r_message);
// Whether a posted message waits in the thread's queue.
bool PostedWaiting(int thread_id);
// Wakes a wait of the thread: something arrived for it.
void WakeThread(int thread_id);
bool HasQueue(int thread_id);
// Makes the calling thread's queue (and the process's port) if need be.
void MakeOwnQueue();
// Whether the thread has window work waiting (sent messages, input, a
// quit, a paint or a due timer), and how many milliseconds until its next
// timer falls due (-1 for none).
bool WindowWorkWaiting(int thread_id, int& r_next_timer_milliseconds);
// Runs the timed input that QV_WIN32_INPUT names as it falls due.
void RunTimedInput();
// Whether timed input lines are still to come.
bool TimedInputWaiting();
// Whether TrackPopupMenu waits for a pick now, and the timed input's pick
// of its item at the positions ("2/1"; "0" dismisses); false when no menu
// waits or the positions name no item that can be picked.
bool MenuTracked();
bool PickTrackedMenu(const std::string& path);

// The display that mirrors the desktop when QV_WIN32_BACKEND is "x11"
// (Win32X11.cpp). Each shown window is a window of the display at its frame
// rectangle showing what the desktop composes there, shaped by its region;
// the display's pointer, keys, focus, frame changes and close requests come
// back as the desktop's raw input and window changes.
// Connects to the display that DISPLAY names; false with the reason when it
// cannot be reached. The size of its screen is answered for the monitor.
bool DisplayOpen(std::string& r_reason, int& r_width, int& r_height);
void DisplayClose();
bool DisplayActive();
// The connection's descriptor, which a wait watches beside its queue; -1
// without a display.
int DisplayDescriptor();
// Takes the display's events (as the user's input) and shows what changed
// on the desktop since the last call. Calls from inside it are ignored.
void RunDisplay();
// Rows from first to last (inclusive) of a window's client area were just
// drawn by a copy into its surface that shows them as it goes, the first
// and the last of its bands said so: the display may show them now.
void DisplayRowsDrawn(HWND window, int first, int last, bool first_band, bool last_band);
// Something a display shows changed: a window's pixels, place, order,
// visibility, region, opacity or title.
void NoteDesktopChanged();
uint64_t DesktopChanges();
// Whether input messages wait in any thread's queue.
bool InputWaiting();
// A shown window as the display mirrors it, the topmost first.
struct ShownWindow {
    HWND handle;
    RECT frame;
    bool has_region;
    std::vector<RECT> region; // window coordinates
    std::u16string title;
    bool popup; // placed by the program alone: no caption, a popup
    // Its pixels are its surface's in the client area and the non-client
    // colours around it: opaque, without a region or a shown child.
    bool plain;
    RECT client; // screen coordinates
    LONG caption_top; // the non-client rows from here to the client area's are the caption's
    bool caption_active; // its caption drawn active
};
std::vector<ShownWindow> ShownWindows();

// The notification area's icons (Win32Shell.cpp) as a display docks them.
struct NotifyIcon {
    HWND window;
    UINT id;
    UINT callback_message;
    HICON icon;
    std::u16string tip;
    DWORD size;
    unsigned changes;
    bool docked;
};
std::vector<NotifyIcon> NotifyIcons();
// Counts the changes of the icons (added, changed, removed).
uint64_t NotifyIconChanges();
// A display shows the icon in its tray, or no longer does.
void SetNotifyIconDocked(HWND window, UINT id, bool docked);
void ResetNotifyIcons();

} // namespace win32
