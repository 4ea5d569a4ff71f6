// Windows of the stand-in's headless desktop: classes, window records with
// their pixel surfaces, the z-order and its composition, child windows,
// activation, focus and capture, painting, timers, sent messages, and the
// retrieval of messages in the platform's order (sent, posted, input, quit,
// paint, timer).
//
// A child window (WS_CHILD with a parent) keeps its frame in its parent's
// client coordinates and its place in its parent's list of children, the
// top first. It has its own surface and procedure; the desktop composes it
// over its parent, clipped to the client areas of its parent and theirs, so
// what it draws shows whatever its parent draws below it (as with clipped
// children). It is destroyed with its parent and never becomes active.

#include "Win32Desktop.h"
#include "Win32Internal.h"

#include <QVWin32Testing.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win32 {

namespace {

// Pixels are 32 bits with the alpha in the top byte, as Over() reads them, so this colour is
// opaque.
constexpr uint32_t kDesktopColor = 0xFF3A6EA5u;
// The frame sizes are used by FrameInsets to lay windows out and reported by GetSystemMetrics.
// Programs add the reported numbers up themselves, so both must use the same constants.
constexpr int kCaption = 23;
constexpr int kToolCaption = 17;
constexpr int kSizingFrame = 8;
constexpr int kFixedFrame = 3;
// How long SendMessageW waits for another thread to answer before it gives up and returns 0.
constexpr DWORD kSendTimeoutMilliseconds = 10000;

// A class as registered. CreateWindowExW copies it into the window's record, so unregistering a
// class leaves its existing windows intact.
struct WindowClass {
    std::u16string name;
    UINT style { 0 };
    WNDPROC procedure { nullptr };
    // Extra bytes for each window, not negative; the window rounds them up to whole LONG slots.
    int extra { 0 };
    bool unicode { true };
};

// One timer of a window. It has no thread: TakeTimer compares "due" with the clock whenever its
// thread asks for a message.
struct Timer {
    UINT elapse { 0 };
    // A Ticks() value, which wraps at 32 bits. Compare it through a signed difference, not with
    // "<".
    DWORD due { 0 };
    TIMERPROC procedure { nullptr };
};

// The record behind a window handle, owned by Desktop::windows. A pointer to it holds only while
// the desktop lock is held: a window procedure may destroy the window, so code that calls one must
// look the handle up again afterwards.
struct Window {
    HWND handle { nullptr };
    int thread { 0 };
    WindowClass window_class;
    WNDPROC procedure { nullptr };
    bool unicode { true };
    // WS_VISIBLE is kept out of this value. The visible, iconic and enabled flags hold the
    // changing state, and GetWindowLongPtrW merges them back in when the style is read.
    DWORD style { 0 };
    DWORD ex_style { 0 };
    std::u16string title;
    RECT frame {};
    HWND owner { nullptr };
    HWND parent { nullptr }; // a child's parent; null for a top-level window
    std::vector<HWND> children; // the top first
    // The class's extra bytes as LONG slots, addressed from outside by byte offset: offset 8 is
    // slot 2.
    std::vector<LONG> extra;
    LONG_PTR user_data { 0 };
    // The states of the system menu's items that were changed, by command
    // (an item not listed is enabled).
    std::map<UINT, UINT> system_menu;
    bool visible { false };
    bool iconic { false };
    bool enabled { true };
    // Set by the first showing, which sends WM_SIZE and WM_MOVE even when neither size nor place
    // changed.
    bool shown_once { false };
    // Set before WM_DESTROY is sent. From then on Find() no longer sees the window, while
    // FindAny() does until the record is erased.
    bool destroying { false };
    // The caption is drawn active: the default procedure's handling of
    // WM_NCACTIVATE sets it.
    bool caption_active { false };
    // The pixels of the client area alone; the frame and caption are computed when composing.
    // SyncSurface keeps its size equal to the client area's.
    Surface surface;
    // What still needs painting, in client coordinates. WM_PAINT is not queued: it is made up for
    // as long as this region is not empty.
    Region update;
    // The next BeginPaint has to ask for the background to be erased.
    bool erase { false };
    // Layered: a constant alpha, or a picture of the whole window
    // (premultiplied) with the alpha of its blend.
    BYTE alpha { 255 };
    // At most one of has_alpha and has_picture is set, since setting either clears the other. With
    // both false and no region the window is opaque and takes the fast path in ComposeWindows.
    bool has_alpha { false };
    bool has_picture { false };
    Surface picture;
    BYTE picture_alpha { 255 };
    // Needed beside the region, since a window given an empty region shows nothing while one
    // without a region shows whole.
    bool has_region { false };
    Region region; // window coordinates
    // Keyed by the id the program gave. Timers vanish with the record, so a destroyed window needs
    // no clean-up of them.
    std::map<UINT_PTR, Timer> timers;
    bool message_only { false };
};

// A message sent from one thread to a window of another. Sender and receiver share it, so it
// outlives a sender that stops waiting while the receiver is still at work; result and done are
// written and read under the desktop lock.
struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT result { 0 };
    bool done { false };
    bool abandoned { false };
};

// What waits for one thread, keyed by its id in Desktop::threads. Posted messages are not here;
// TakePosted and PostToThreadQueue handle those.
struct ThreadState {
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<MSG> input;
    // A flag and not a queue entry, which is how WM_QUIT comes after posted messages and input
    // however early it was asked for.
    bool quit { false };
    int quit_code { 0 };
    LONG message_time { 0 };
    POINT message_point {};
};

// One monitor. Its handle is its index in the list plus one, so replacing the list changes what an
// old handle means.
struct Monitor {
    RECT rect;
    // The part of rect that the task bar leaves free.
    RECT work;
    UINT dpi;
    bool primary;
};

struct Desktop {
    std::vector<WindowClass> classes;
    // The owner of the records. DestroyWindow erases them, after the last message has been
    // delivered.
    std::map<HWND, std::unique_ptr<Window>> windows;
    // Top-level windows only: children are listed in their parent's record and message-only
    // windows in neither. Topmost windows form an unbroken run at the front, which PlaceInZOrder
    // relies on.
    std::vector<HWND> z; // the top first
    std::map<int, ThreadState> threads;
    std::vector<Monitor> monitors;
    HWND active { nullptr };
    HWND focus { nullptr };
    HWND capture { nullptr };
    // Counts the windows made so far. ResetDesktop leaves it alone, so a handle from before a
    // reset does not soon name a new window.
    uint32_t next_handle { 1 };
    bool dpi_aware { false };
    // The backend is chosen at the first window work, and the answer is kept until a reset.
    int backend_checked { 0 }; // 0 not yet, 1 headless or a display, -1 refused
    // The size of the display's screen, which the one monitor takes while
    // a display mirrors the desktop.
    int display_width { 0 };
    int display_height { 0 };
    DWORD idle_limit { 30000 };
    // Of the "any" kind because it waits on the recursive desktop lock, which a plain
    // condition_variable cannot do.
    std::condition_variable_any sent_done;
    std::map<std::u16string, UINT> registered_messages;
    // Number of windows placed at a default position so far; sets the offset of the next one.
    int cascade { 0 };
    // The shell's task bar and its Start button: shown until a program
    // hides them.
    bool tray_visible { true };
    bool start_visible { true };
};

// The object is made on first use and not deleted, so code that runs during exit can still reach
// it.
Desktop& TheDesktop()
{
    static auto* desktop = new Desktop;
    // Clearing the monitor list is how other code asks for the default: the next call here fills
    // it again. Callers may therefore use front() without a test. The default work area stops at
    // 1040 of 1080, which leaves the task bar its 40 rows.
    if (desktop->monitors.empty()) {
        if (desktop->display_width > 0)
            desktop->monitors.push_back({ { 0, 0, desktop->display_width, desktop->display_height },
                { 0, 0, desktop->display_width, desktop->display_height }, 96, true });
        else
            desktop->monitors.push_back({ { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, 96, true });
    }
    return *desktop;
}

// Atomic, because Ticks() reads it without the desktop lock.
std::atomic<int64_t>& TickOffset()
{
    static std::atomic<int64_t> offset { 0 };
    return offset;
}

// TheDesktop() keeps the list from being empty, so the fallback to the first monitor is valid.
const Monitor& Primary()
{
    for (const Monitor& monitor : TheDesktop().monitors)
        if (monitor.primary) return monitor;
    return TheDesktop().monitors.front();
}

// The shell's windows: the task bar ("Shell_TrayWnd") along the bottom of
// the primary monitor, where its work area ends, and the Start button
// ("Button", "Start") at its left end. They are another program's windows:
// their handles are odd, which no window of this process has.
const HWND kTrayWindow = reinterpret_cast<HWND>(uintptr_t(0x10021));
const HWND kStartWindow = reinterpret_cast<HWND>(uintptr_t(0x10023));
constexpr int kTrayHeight = 40;
constexpr int kStartWidth = 48;

// The shell's windows have no record, so Find() gives null for them. Functions that accept them
// must test for them before they look a record up.
bool IsShellWindow(HWND handle)
{
    return handle == kTrayWindow || handle == kStartWindow;
}

bool& ShellVisible(HWND handle);

RECT ShellFrame(HWND handle);

// Returns a reference into the desktop's state, so callers can set it; hold the lock while using
// it. Any handle other than the task bar's gives the Start button's flag, so test with
// IsShellWindow first.
bool& ShellVisible(HWND handle)
{
    Desktop& desktop = TheDesktop();
    return handle == kTrayWindow ? desktop.tray_visible : desktop.start_visible;
}

// On the default monitor the work area ends at 1040, so the bar is 0,1040 to 1920,1080 and the
// button 0,1040 to 48,1080. Where the work area reaches the bottom edge, the bar takes kTrayHeight
// rows from it instead.
RECT ShellFrame(HWND handle)
{
    const Monitor& primary = Primary();
    RECT tray = primary.rect;
    tray.top = primary.work.bottom < primary.rect.bottom ? primary.work.bottom
                                                         : primary.rect.bottom - kTrayHeight;
    if (handle == kStartWindow) tray.right = std::min(tray.right, tray.left + kStartWidth);
    return tray;
}

// The usual lookup: null for unknown handles and for windows being destroyed, so that most calls
// treat those alike.
Window* Find(HWND handle)
{
    Desktop& desktop = TheDesktop();
    auto found = desktop.windows.find(handle);
    return found != desktop.windows.end() && !found->second->destroying ? found->second.get()
                                                                        : nullptr;
}

// Any record, one being destroyed too (its last messages still reach it).
Window* FindAny(HWND handle)
{
    Desktop& desktop = TheDesktop();
    auto found = desktop.windows.find(handle);
    return found != desktop.windows.end() ? found->second.get() : nullptr;
}

// Widths of the frame on each side; the top includes the caption.
struct Insets {
    int left, top, right, bottom;
};

// The z-order a window takes its place in: its parent's children, or the
// desktop's top-level windows.
std::vector<HWND>& SiblingsOf(HWND parent)
{
    if (parent != nullptr)
        if (Window* record = FindAny(parent)) return record->children;
    // A null parent, or one whose record is gone, leads to the top-level order.
    return TheDesktop().z;
}

bool IsChildRecord(const Window& window)
{
    return window.parent != nullptr;
}

// Takes the lock itself, for callers that have let go of it to call a procedure.
bool IsChildHandle(HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    return window != nullptr && IsChildRecord(*window);
}

// Chooses one border from the styles, the sizing frame before the fixed one and that before the
// thin one, then adds the edges and the caption. A sizing frame with a caption gives 8 at the
// sides and 8 + 23 = 31 on top; a fixed frame with a caption gives 3 and 26.
Insets FrameInsets(DWORD style, DWORD ex_style)
{
    int border = 0;
    if ((style & WS_THICKFRAME) != 0)
        border = kSizingFrame;
    else if ((style & WS_DLGFRAME) != 0 || (ex_style & WS_EX_DLGMODALFRAME) != 0)
        border = kFixedFrame;
    else if ((style & WS_BORDER) != 0)
        border = 1;
    if ((ex_style & WS_EX_CLIENTEDGE) != 0) border += 2;
    if ((ex_style & WS_EX_STATICEDGE) != 0) border += 1;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, and both must be set. Testing for
    // either alone would give a caption to plain bordered windows.
    int caption = (style & WS_CAPTION) == WS_CAPTION
        ? ((ex_style & WS_EX_TOOLWINDOW) != 0 ? kToolCaption : kCaption)
        : 0;
    return { border, border + caption, border, border };
}

// In the same coordinates as the frame: the parent's client area for a child, the screen for
// others. A frame of 100,100 to 500,400 with a sizing frame and caption has the client area
// 108,131 to 492,392.
RECT ClientRect(const Window& window)
{
    Insets insets = FrameInsets(window.style, window.ex_style);
    RECT client = { window.frame.left + insets.left, window.frame.top + insets.top,
        window.frame.right - insets.right, window.frame.bottom - insets.bottom };
    // A window smaller than its own frame gets an empty client area, not a negative one, since the
    // surface's size is taken from it.
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
    return client;
}

// Where the window's coordinates start on the screen: its parent's client
// corner for a child, the screen's for a top-level window.
POINT ScreenOffset(const Window& window)
{
    POINT offset = { 0, 0 };
    // Adds up the client corners on the way to the top. A parent's client corner is itself
    // relative to its own parent, so the sum is a screen position only once the top-level window
    // has been added.
    for (const Window* each = &window; each->parent != nullptr;) {
        const Window* parent = FindAny(each->parent);
        if (parent == nullptr) break;
        RECT client = ClientRect(*parent);
        offset.x += client.left;
        offset.y += client.top;
        each = parent;
    }
    return offset;
}

RECT Offset(RECT rect, POINT by)
{
    return { rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y };
}

// Shown on screen: the window and every parent of it visible.
bool VisibleChain(const Window& window)
{
    for (const Window* each = &window; each != nullptr;) {
        // A minimized parent hides its children here, although they keep their own visible flag.
        if (!each->visible || each->iconic || each->destroying) return false;
        each = each->parent != nullptr ? FindAny(each->parent) : nullptr;
    }
    return true;
}

// Must follow any change of the frame or of the styles that set the frame's width; the composing
// code indexes the surface by the client area's size.
void SyncSurface(Window& window)
{
    RECT client = ClientRect(window);
    window.surface.Resize(client.right - client.left, client.bottom - client.top);
}

// Takes the area from the surface, so call SyncSurface first when the size changed. An erase asked
// for earlier stays pending when this call does not ask for one. The owning thread is woken
// because it may be waiting with nothing to do.
void InvalidateAll(Window& window, bool erase)
{
    RECT all = { 0, 0, window.surface.width, window.surface.height };
    window.update = RegionCombine(window.update, RegionFromRect(all), RGN_OR);
    if (erase) window.erase = true;
    WakeThread(window.thread);
}

bool Topmost(HWND handle)
{
    Window* window = FindAny(handle);
    return window != nullptr && (window->ex_style & WS_EX_TOPMOST) != 0;
}

// Puts the window into the z-order below "after" (HWND_TOP: the top of its
// band; HWND_BOTTOM: the bottom), keeping topmost windows above the rest.
void PlaceInZOrder(HWND handle, HWND after)
{
    // The window must already have a record, which is used without a test.
    Window* window = FindAny(handle);
    auto& z = SiblingsOf(window->parent);
    // Taken out first, so that the window itself is not counted in the bands below and cannot be
    // listed twice.
    z.erase(std::remove(z.begin(), z.end(), handle), z.end());
    // Children have no topmost band: for them the band is the whole list, and the topmost requests
    // leave their style alone.
    const bool child = IsChildRecord(*window);
    if (!child && after == HWND_TOPMOST) window->ex_style |= WS_EX_TOPMOST;
    if (!child && after == HWND_NOTOPMOST) window->ex_style &= ~DWORD(WS_EX_TOPMOST);
    bool topmost = !child && (window->ex_style & WS_EX_TOPMOST) != 0;
    size_t band_start = 0, band_end = 0;
    // Counts the topmost windows at the front. This happens after the style was changed above, so
    // the moving window is put into its new band.
    while (!child && band_end < z.size() && Topmost(z[band_end]))
        band_end++;
    // The ordinary windows' band starts where the topmost one ends. With two topmost and two
    // ordinary windows listed, an ordinary one may take positions 2 to 4, a topmost one 0 to 2.
    if (!topmost) {
        band_start = band_end;
        band_end = z.size();
    }
    size_t position = band_start;
    if (after == HWND_BOTTOM) {
        position = band_end;
    } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        // The clamp keeps the bands apart. An ordinary window put below the first of two topmost
        // ones would take position 1 and is moved to 2. When "after" is not in this list, the
        // window goes to the top of its band.
        auto found = std::find(z.begin(), z.end(), after);
        if (found != z.end())
            position = std::clamp(size_t(found - z.begin()) + 1, band_start, band_end);
    }
    z.insert(z.begin() + ptrdiff_t(position), handle);
}

// A message-only window (made with the parent HWND_MESSAGE) receives what
// is posted and sent to it, and its timers, but has no place on the
// desktop: it is in no z-order, so it is never composed, enumerated or found
// at a point, it has no frame, owner or parent, and it is never shown.
bool IsMessageParent(HWND parent)
{
    return parent == HWND_MESSAGE;
}

// Run after the record was filled in, to undo what a message-only window must not have. The
// emptied frame makes the surface empty too, so invalidating such a window adds no area and it
// gets no WM_PAINT.
void MakeMessageOnly(Window& window)
{
    window.message_only = true;
    window.owner = nullptr;
    window.parent = nullptr;
    window.style &= ~DWORD(WS_CHILD | WS_VISIBLE);
    window.frame = {};
    SyncSurface(window);
}

bool IsMessageOnly(HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    return window != nullptr && window->message_only;
}

// Calls the window's procedure on the current thread. The procedure is read under the lock but
// called after it is released, because it may send messages, destroy the window or wait for
// another thread. FindAny lets WM_DESTROY and WM_NCDESTROY reach a window being destroyed; an
// unknown handle answers 0.
LRESULT Call(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    WNDPROC procedure = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = FindAny(handle);
        if (window == nullptr) return 0;
        procedure = window->procedure;
    }
    return procedure != nullptr ? procedure(handle, message, wparam, lparam) : 0;
}

// Makes the entry on first use. Hold the desktop lock for the call and for as long as the
// reference is used.
ThreadState& OwnThread()
{
    return TheDesktop().threads[int(GetCurrentThreadId())];
}

// Runs the sent messages waiting for this thread; true when one ran.
bool RunSentMessages()
{
    bool ran = false;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            // One message is taken at a time and the queue is looked at afresh after each, because
            // the procedure runs without the lock and more may have arrived, or a nested call may
            // have taken some.
            std::lock_guard<std::recursive_mutex> hold(DesktopLock());
            ThreadState& thread = OwnThread();
            if (thread.sent.empty()) return ran;
            sent = thread.sent.front();
            thread.sent.pop_front();
        }
        LRESULT result = Call(sent->window, sent->message, sent->wparam, sent->lparam);
        // The result is stored before done is set, and both under the lock the sender waits on, so
        // that the sender cannot miss the notification or read a result that is not there yet.
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        sent->result = result;
        sent->done = true;
        TheDesktop().sent_done.notify_all();
        ran = true;
    }
}

// A low and high of 0 together mean no filter on the message number, and a null window matches the
// messages of any window.
bool Matches(const MSG& message, HWND window, UINT low, UINT high)
{
    if ((low != 0 || high != 0) && (message.message < low || message.message > high)) return false;
    return window == nullptr || message.hwnd == window;
}

// Takes the first match and leaves the earlier entries that do not match where they are. Call with
// the lock held.
bool TakeInput(HWND window, UINT low, UINT high, bool remove, MSG& r_message)
{
    ThreadState& thread = OwnThread();
    for (auto each = thread.input.begin(); each != thread.input.end(); ++each) {
        if (!Matches(*each, window, low, high)) continue;
        // Copied before the entry is erased, since NoteInputTaken is given the copy.
        r_message = *each;
        if (remove) {
            thread.input.erase(each);
            NoteInputTaken(r_message);
        }
        return true;
    }
    return false;
}

// Leaves the update region as it is, so the same window is reported again until BeginPaint or
// ValidateRect empties the region. A program that ignores WM_PAINT gets it on each retrieval with
// nothing else to do.
bool TakePaint(HWND window, UINT low, UINT high, MSG& r_message)
{
    if ((low != 0 || high != 0) && (WM_PAINT < low || WM_PAINT > high)) return false;
    Desktop& desktop = TheDesktop();
    int thread = int(GetCurrentThreadId());
    for (auto& [handle, record] : desktop.windows) {
        if (record->thread != thread || !VisibleChain(*record) || RegionIsEmpty(record->update))
            continue;
        if (window != nullptr && window != handle) continue;
        r_message = {};
        r_message.hwnd = handle;
        r_message.message = WM_PAINT;
        r_message.time = Ticks();
        return true;
    }
    return false;
}

// Reports the first timer found due, in the order of handles and ids and not of due times.
bool TakeTimer(HWND window, UINT low, UINT high, bool remove, MSG& r_message)
{
    if ((low != 0 || high != 0) && (WM_TIMER < low || WM_TIMER > high)) return false;
    Desktop& desktop = TheDesktop();
    int thread = int(GetCurrentThreadId());
    DWORD now = Ticks();
    for (auto& [handle, record] : desktop.windows) {
        if (record->thread != thread || record->destroying) continue;
        if (window != nullptr && window != handle) continue;
        for (auto& [id, timer] : record->timers) {
            // The signed difference stays right when the count wraps: with now at 5 and due at
            // 0xFFFFFFFB the difference is 10, so the timer is due, where a plain "<" would call
            // it early.
            if (int32_t(now - timer.due) < 0) continue;
            r_message = {};
            r_message.hwnd = handle;
            r_message.message = WM_TIMER;
            r_message.wParam = id;
            // DispatchMessageW takes the procedure from here and calls it in place of the
            // window's.
            r_message.lParam = LPARAM(reinterpret_cast<intptr_t>(timer.procedure));
            r_message.time = now;
            // Counted from now and not from the old due time, so periods missed while the thread
            // was busy give one message, not a burst. Without removal the timer stays due.
            if (remove) timer.due = now + timer.elapse;
            return true;
        }
    }
    return false;
}

// The one place that fixes the order in which messages are found. The work before the lock can run
// window procedures, so it must stay outside it; sent messages are answered even when the caller
// does not remove anything or nothing is found.
bool Peek(MSG& r_message, HWND window, UINT low, UINT high, UINT remove)
{
    RunTimedInput();
    RunDisplay();
    RunSentMessages();
    bool take = (remove & PM_REMOVE) != 0;
    if (TakePosted(window, low, high, take, r_message)) return true;
    // This value of the window asks for messages posted to the thread itself, which have no
    // window; input, paint and timers belong to windows and are left out.
    if (window == reinterpret_cast<HWND>(intptr_t(-1))) return false;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    ThreadState& thread = OwnThread();
    if (TakeInput(window, low, high, take, r_message)) {
        // Kept for GetMessageTime; posted, paint and timer messages do not change it here.
        thread.message_time = LONG(r_message.time);
        return true;
    }
    // WM_QUIT is held back while the caller filters by message number, and it is not bound to a
    // window, so the window filter is ignored. The flag falls once the message is removed, so it
    // is delivered once.
    if (thread.quit && (low == 0 && high == 0)) {
        r_message = {};
        r_message.message = WM_QUIT;
        r_message.wParam = WPARAM(thread.quit_code);
        if (take) thread.quit = false;
        return true;
    }
    if (TakePaint(window, low, high, r_message)) return true;
    return TakeTimer(window, low, high, take, r_message);
}

// Refuses window work when the backend asked for is not this build's.
bool BackendReady()
{
    // Decides once and remembers it, so the environment is read at the first window work and again
    // after ResetDesktop. An unset or empty variable means headless. Call with the lock held.
    Desktop& desktop = TheDesktop();
    if (desktop.backend_checked == 0) {
        const char* name = getenv("QV_WIN32_BACKEND");
        if (name == nullptr || *name == 0 || strcmp(name, "headless") == 0) {
            desktop.backend_checked = 1;
        } else if (strcmp(name, "x11") == 0) {
            std::string reason;
            int width = 0, height = 0;
            if (DisplayOpen(reason, width, height)) {
                desktop.backend_checked = 1;
                desktop.display_width = width;
                desktop.display_height = height;
                // The display's size is stored first, then the list is cleared, and TheDesktop()
                // fills it again with one monitor of that size.
                desktop.monitors.clear();
                TheDesktop();
            } else {
                desktop.backend_checked = -1;
                fprintf(stderr, "QV_WIN32_BACKEND=x11: %s\n", reason.c_str());
            }
        } else {
            desktop.backend_checked = -1;
            fprintf(stderr, "QV_WIN32_BACKEND=%s: this build has no such window backend\n", name);
        }
    }
    // Set on each refused call, not just on the one that made the decision, so that every caller
    // finds a reason.
    if (desktop.backend_checked < 0) SetLastError(ERROR_NOT_SUPPORTED);
    return desktop.backend_checked > 0;
}

// Compares names exactly, case included. The pointer is into a vector and holds only until a class
// is added or removed.
const WindowClass* FindClass(const std::u16string& name)
{
    for (const WindowClass& each : TheDesktop().classes)
        if (each.name == name) return &each;
    return nullptr;
}

// Shared by the wide and narrow registrations. Null procedures and empty names are refused here,
// so a class found later has both.
ATOM AddClass(WindowClass window_class)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    if (!BackendReady()) return 0;
    if (window_class.procedure == nullptr || window_class.name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(window_class.name) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    TheDesktop().classes.push_back(std::move(window_class));
    // Counted after the class was added, so the first class gets 0xC001 and 0 stays free to mean
    // failure.
    return ATOM(0xC000 + TheDesktop().classes.size());
}

void SendActivation(HWND old_active, HWND new_active);

// Makes a window active, or none when the handle is null. The new state is stored under the lock;
// the messages follow once it is released.
void Activate(HWND handle)
{
    HWND old_active;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        // Activating a child activates the top-level window that holds it.
        for (Window* window = Find(handle); window != nullptr && window->parent != nullptr;) {
            handle = window->parent;
            window = FindAny(handle);
        }
        Desktop& desktop = TheDesktop();
        // This also ends a recursion: SetWindowPos below activates the window it raises and comes
        // back here, where the handle is already the active one.
        if (desktop.active == handle) return;
        old_active = desktop.active;
        // Stored before any message is sent, so that a procedure asking for the active window sees
        // the new one.
        desktop.active = handle;
    }
    // Raises the window to the top of its band without moving or sizing it.
    if (handle != nullptr) SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SendActivation(old_active, handle);
}

// Tells every top-level window that the program became active or inactive:
// its windows took the activation from none, or gave it up to none (another
// program's).
void SendApplicationActivation(bool active)
{
    // The handles are copied first, because the procedures called below may create or destroy
    // windows and so change the map. IsWindow then skips those destroyed by an earlier call.
    std::vector<HWND> windows;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        for (auto& [handle, record] : TheDesktop().windows)
            if (record->parent == nullptr && !record->destroying) windows.push_back(handle);
    }
    for (HWND window : windows)
        if (IsWindow(window)) Call(window, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

// The order matters to programs: the old window is told first, then the whole program if it gained
// or lost the activation, then the new window. Each side gets the other window in the lParam, null
// when there is none.
void SendActivation(HWND old_active, HWND new_active)
{
    NoteDesktopChanged();
    if (old_active != nullptr && IsWindow(old_active)) {
        Call(old_active, WM_NCACTIVATE, FALSE, 0);
        Call(old_active, WM_ACTIVATE, WA_INACTIVE, LPARAM(reinterpret_cast<intptr_t>(new_active)));
    }
    if (old_active != nullptr && new_active == nullptr) SendApplicationActivation(false);
    if (old_active == nullptr && new_active != nullptr) SendApplicationActivation(true);
    if (new_active != nullptr) {
        Call(new_active, WM_NCACTIVATE, TRUE, 0);
        Call(new_active, WM_ACTIVATE, WA_ACTIVE, LPARAM(reinterpret_cast<intptr_t>(old_active)));
    }
}

// The window that becomes active when the active one goes: the topmost
// other visible window.
HWND NextActive(HWND leaving)
{
    // Walks from the top down, so the first match is the highest window. The leaving window is
    // passed by even when it still counts as visible.
    for (HWND each : TheDesktop().z) {
        Window* window = Find(each);
        if (each != leaving && window != nullptr && window->visible && !window->iconic) return each;
    }
    return nullptr;
}

// Scales the four channels, alpha included, by alpha / 255, adding 127 for rounding. A channel of
// 200 at alpha 128 gives (25600 + 127) / 255 = 100, and an opaque pixel's alpha becomes 128.
uint32_t Premultiplied(uint32_t pixel, unsigned alpha)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= ((((pixel >> shift) & 0xFF) * alpha + 127) / 255) << shift;
    return result;
}

// Puts a premultiplied pixel over another: the source is added as it is and the destination
// weighted by what the source leaves free. With a source channel of 100 at alpha 128 over 200 the
// result is 100 + (200 * 127 + 127) / 255 = 200.
uint32_t Over(uint32_t source, uint32_t destination)
{
    unsigned alpha = source >> 24;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        unsigned s = (source >> shift) & 0xFF, d = (destination >> shift) & 0xFF;
        // Capped because a source channel larger than its alpha would carry into the next channel.
        result |= std::min(255u, s + (d * (255 - alpha) + 127) / 255) << shift;
    }
    return result;
}

// The window's pixel at a point of the screen, as it shows; false where the
// window shows nothing (outside it or its region).
bool ShownPixel(const Window& window, int x, int y, uint32_t& r_pixel)
{
    // The point is in the coordinates of the window's frame, so for a child the caller must first
    // subtract its parent's client corner. The right and bottom edges lie outside.
    if (x < window.frame.left || x >= window.frame.right || y < window.frame.top
        || y >= window.frame.bottom)
        return false;
    int wx = x - window.frame.left, wy = y - window.frame.top;
    if (window.has_region && !RegionContains(window.region, wx, wy)) return false;
    // A layered picture covers the whole window, frame included, and replaces the surface. Points
    // beyond the picture show nothing, as when the frame grew after the picture was set.
    if (window.has_picture) {
        if (wx >= window.picture.width || wy >= window.picture.height) return false;
        r_pixel = Premultiplied(
            window.picture.pixels[size_t(wy) * window.picture.width + wx], window.picture_alpha);
        return true;
    }
    RECT client = ClientRect(window);
    uint32_t pixel;
    // The surface's own alpha byte is ignored: a client pixel is opaque until the window's
    // constant alpha is applied.
    if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) {
        pixel = window.surface
                    .Data()[size_t(y - client.top) * window.surface.width + size_t(x - client.left)]
            | 0xFF000000u;
    } else {
        // The caption starts one border's width below the window's top; insets.left is that width,
        // as insets.top already includes the caption. With a sizing frame, rows 0 to 7 are frame
        // and 8 to 30 caption.
        Insets insets = FrameInsets(window.style, window.ex_style);
        bool caption = y < client.top && y >= window.frame.top + insets.left;
        pixel = caption ? CaptionColor(window.caption_active) : kFrameColor;
    }
    r_pixel = window.has_alpha ? Premultiplied(pixel, window.alpha) : pixel;
    return true;
}

// Looks at this window alone. The composing code reaches a child only through shown parents, so it
// needs no VisibleChain.
bool Shows(const Window& window)
{
    return window.visible && !window.iconic && !window.destroying;
}

// The windows are destroyed first and without the lock, as they still get their last messages and
// need their classes and threads for that. Only then is the rest put back to its starting state.
void ResetDesktop()
{
    std::vector<HWND> handles;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        for (auto& [handle, record] : TheDesktop().windows)
            handles.push_back(handle);
    }
    // Children may already have gone with their parent; DestroyWindow then just returns FALSE.
    for (HWND handle : handles)
        DestroyWindow(handle);
    ResetNotifyIcons();
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Desktop& desktop = TheDesktop();
    desktop.classes.clear();
    desktop.threads.clear();
    // Emptied, not filled: TheDesktop() makes the default monitor at the next call, when the
    // display's size is no longer set.
    desktop.monitors.clear();
    desktop.active = desktop.focus = desktop.capture = nullptr;
    desktop.dpi_aware = false;
    desktop.idle_limit = 30000;
    desktop.cascade = 0;
    desktop.tray_visible = desktop.start_visible = true;
    desktop.backend_checked = 0;
    desktop.display_width = desktop.display_height = 0;
    DisplayClose();
    ResetInputState();
}

} // namespace

// Milliseconds of the monotonic clock plus the offset tests add, cut to 32 bits, so the count
// wraps after about 49.7 days. Compare two values by their difference.
DWORD Ticks()
{
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return DWORD(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + TickOffset().load());
}

// Works for a window being destroyed too, so it can still draw in its last messages. The pointer
// ends with the record, so hold the lock while using it.
Surface* WindowSurface(HWND handle)
{
    Window* window = FindAny(handle);
    return window != nullptr ? &window->surface : nullptr;
}

// The smallest rectangle around the monitors, gaps included. Monitors 0,0 to 1920,1080 and -1280,0
// to 0,1024 give -1280,0 to 1920,1080; starting from the first monitor and not from zeros keeps
// the origin out when no monitor covers it.
RECT VirtualScreen()
{
    Desktop& desktop = TheDesktop();
    RECT all = desktop.monitors.front().rect;
    for (const Monitor& monitor : desktop.monitors) {
        all.left = std::min(all.left, monitor.rect.left);
        all.top = std::min(all.top, monitor.rect.top);
        all.right = std::max(all.right, monitor.rect.right);
        all.bottom = std::max(all.bottom, monitor.rect.bottom);
    }
    return all;
}

UINT SystemDpi()
{
    for (const Monitor& monitor : TheDesktop().monitors)
        if (monitor.primary) return monitor.dpi;
    return 96;
}

// Rectangles that do not meet give an empty result, not one with negative sizes, so loops over it
// simply do nothing.
RECT Intersect(const RECT& first, const RECT& second)
{
    RECT both = { std::max(first.left, second.left), std::max(first.top, second.top),
        std::min(first.right, second.right), std::min(first.bottom, second.bottom) };
    if (both.right < both.left) both.right = both.left;
    if (both.bottom < both.top) both.bottom = both.top;
    return both;
}

// Copies a run of client pixels onto the desktop as opaque pixels (their
// alpha byte set), four at a time where the processor has the vectors.
void CopyOpaque(const uint32_t* source, uint32_t* target, size_t count)
{
    size_t index = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    // Whole groups of four go through the vectors and the loop below does the rest: of 10 pixels,
    // 8 go here and 2 there. The unaligned load and store are needed since a span may start at any
    // pixel.
    for (; index + 4 <= count; index += 4) {
        __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + index));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + index), _mm_or_si128(pixels, alpha));
    }
#endif
    for (; index < count; index++)
        target[index] = source[index] | 0xFF000000u;
}

// Composes the shown children of a window over the area's pixels, the
// lowest first, each within its parent's client area and the clip that
// holds its parent (screen coordinates), and their children after them.
void ComposeChildren(
    const RECT& area, const Window& parent, const RECT& clip, uint32_t* r_pixels)
{
    // Positions are on the screen, while r_pixels starts at the area's corner and has rows as wide
    // as the area.
    if (parent.children.empty()) return;
    int width = std::max<LONG>(area.right - area.left, 0);
    // A child's frame counts from this corner, and nothing of the child shows outside this
    // rectangle.
    RECT client = Offset(ClientRect(parent), ScreenOffset(parent));
    RECT inside = Intersect(clip, client);
    for (auto each = parent.children.crbegin(); each != parent.children.crend(); ++each) {
        Window* child = Find(*each);
        if (child == nullptr || !Shows(*child)) continue;
        RECT frame = Offset(child->frame, { client.left, client.top });
        // Two clips are kept: "shown" is what the window lets through and goes on to the child's
        // own children, "drawn" is what of that lies in the area being composed.
        RECT shown = Intersect(frame, inside);
        RECT drawn = Intersect(shown, area);
        for (LONG y = drawn.top; y < drawn.bottom; y++)
            for (LONG x = drawn.left; x < drawn.right; x++) {
                uint32_t pixel;
                // ShownPixel wants the parent's client coordinates, so the corner is taken off
                // again.
                if (!ShownPixel(*child, x - client.left, y - client.top, pixel)) continue;
                uint32_t& target = r_pixels[size_t(y - area.top) * width + size_t(x - area.left)];
                // A child is blended too, so one with a layered alpha lets its parent's pixels
                // through.
                target = Over(pixel, target);
            }
        if (shown.left < shown.right && shown.top < shown.bottom)
            ComposeChildren(area, *child, shown, r_pixels);
    }
}

// Composes the windows from the lowest given up to the top over the
// area's pixels.
void ComposeWindows(const RECT& area, std::vector<HWND>::const_reverse_iterator from,
    std::vector<HWND>::const_reverse_iterator to, uint32_t* r_pixels)
{
    int width = std::max<LONG>(area.right - area.left, 0);
    // Later windows lie higher and are drawn over earlier ones. Each window's children are drawn
    // before the next window, so a higher window covers them as well.
    for (auto each = from; each != to; ++each) {
        Window* window = Find(*each);
        if (window == nullptr || !Shows(*window)) continue;
        LONG top = std::max(area.top, window->frame.top),
             bottom = std::min(area.bottom, window->frame.bottom);
        LONG left = std::max(area.left, window->frame.left),
             right = std::min(area.right, window->frame.right);
        // Windows that miss the area are skipped with their children, which cannot reach outside
        // their parent.
        if (left >= right || top >= bottom) continue;
        if (!window->has_region && !window->has_alpha && !window->has_picture) {
            // An opaque window without a region covers what lies below: its
            // frame's colours and its client rows are written as they are.
            RECT client = ClientRect(*window);
            Insets insets = FrameInsets(window->style, window->ex_style);
            for (LONG y = top; y < bottom; y++) {
                uint32_t* row = &r_pixels[size_t(y - area.top) * width];
                bool caption = y < client.top && y >= window->frame.top + insets.left;
                uint32_t frame_pixel
                    = caption ? CaptionColor(window->caption_active) : kFrameColor;
                bool client_row = y >= client.top && y < client.bottom;
                // The client columns within the area: none, or a span that
                // may be empty.
                LONG inside_left = client_row ? std::clamp(client.left, left, right) : right;
                LONG inside_right
                    = client_row ? std::clamp(client.right, inside_left, right) : right;
                // A row is written in three spans: frame, client, frame. For a window from 100 to
                // 500 with its client from 108 to 492 these are 100..108, 108..492 and 492..500.
                // In a row without client pixels inside_left is the right edge, so this fill
                // covers the whole row.
                std::fill(row + (left - area.left), row + (inside_left - area.left), frame_pixel);
                if (inside_right > inside_left) {
                    const uint32_t* source
                        = &window->surface.Data()[size_t(y - client.top) * window->surface.width
                            + size_t(inside_left - client.left)];
                    // The surface's alpha bytes are not relied on, so the copy sets them; without
                    // that these pixels would differ from what ShownPixel gives.
                    CopyOpaque(source, row + (inside_left - area.left),
                        size_t(inside_right - inside_left));
                }
                std::fill(row + (inside_right - area.left), row + (right - area.left), frame_pixel);
            }
            ComposeChildren(area, *window, window->frame, r_pixels);
            continue;
        }
        // The slow path, pixel by pixel, for windows with a region, an alpha or a picture; what
        // lies below must already be in r_pixels, as it is blended with.
        for (LONG y = top; y < bottom; y++)
            for (LONG x = left; x < right; x++) {
                uint32_t pixel;
                if (!ShownPixel(*window, x, y, pixel)) continue;
                uint32_t& target = r_pixels[size_t(y - area.top) * width + size_t(x - area.left)];
                target = Over(pixel, target);
            }
        ComposeChildren(area, *window, window->frame, r_pixels);
    }
}

// Sizes the vector to the area, a negative size counting as 0, and leaves the work to the overload
// below.
void ComposeDesktop(const RECT& area, std::vector<uint32_t>& r_pixels)
{
    int width = std::max<LONG>(area.right - area.left, 0);
    int height = std::max<LONG>(area.bottom - area.top, 0);
    r_pixels.resize(size_t(width) * size_t(height));
    ComposeDesktop(area, r_pixels.data());
}

// Fills r_pixels, which must hold width times height pixels, rows from the top without gaps. The
// lock is held throughout, so the picture shows one state of the desktop.
void ComposeDesktop(const RECT& area, uint32_t* r_pixels)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Desktop& desktop = TheDesktop();
    int width = std::max<LONG>(area.right - area.left, 0);
    int height = std::max<LONG>(area.bottom - area.top, 0);
    // The topmost window that covers the whole area opaquely hides what
    // lies below it: composing starts there.
    auto start = desktop.z.crend();
    // Searched from the top down, so the first window that qualifies is the highest and saves the
    // most work.
    for (auto each = desktop.z.cbegin(); each != desktop.z.cend(); ++each) {
        Window* window = Find(*each);
        if (window == nullptr || !Shows(*window)) continue;
        if (!window->has_region && !window->has_alpha && !window->has_picture && window->frame.left <= area.left
            && window->frame.top <= area.top && window->frame.right >= area.right
            && window->frame.bottom >= area.bottom) {
            // A reverse iterator refers to the element before its base, so next(each) as the base
            // makes composing start with this very window and go on upwards.
            start = std::make_reverse_iterator(std::next(each));
            break;
        }
    }
    if (start != desktop.z.crend()) {
        ComposeWindows(area, start, desktop.z.crend(), r_pixels);
        return;
    }
    // Pixels outside every monitor are 0.
    bool within_one = false;
    // An area inside one monitor is filled with the desktop colour below anyway, so clearing it
    // first can be skipped.
    for (const Monitor& monitor : desktop.monitors)
        within_one = within_one
            || (area.left >= monitor.rect.left && area.top >= monitor.rect.top
                && area.right <= monitor.rect.right && area.bottom <= monitor.rect.bottom);
    if (!within_one) std::fill(r_pixels, r_pixels + size_t(width) * size_t(height), 0u);
    for (const Monitor& monitor : desktop.monitors) {
        LONG from = std::max(area.left, monitor.rect.left), to = std::min(area.right, monitor.rect.right);
        if (to <= from) continue;
        for (LONG y = std::max(area.top, monitor.rect.top);
             y < std::min(area.bottom, monitor.rect.bottom); y++) {
            uint32_t* row = &r_pixels[size_t(y - area.top) * width];
            std::fill(row + (from - area.left), row + (to - area.left), kDesktopColor);
        }
    }
    ComposeWindows(area, desktop.z.crbegin(), desktop.z.crend(), r_pixels);
}

// Whether the thread has something to handle now. If not, r_next_timer is the time in milliseconds
// until its next timer, or -1 without one; after a true result the value may be incomplete, since
// the search stops early.
bool WindowWorkWaiting(int thread_id, int& r_next_timer)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Desktop& desktop = TheDesktop();
    r_next_timer = -1;
    auto found = desktop.threads.find(thread_id);
    if (found != desktop.threads.end()
        && (!found->second.sent.empty() || !found->second.input.empty() || found->second.quit))
        return true;
    DWORD now = Ticks();
    for (auto& [handle, record] : desktop.windows) {
        if (record->thread != thread_id || record->destroying) continue;
        if (record->visible && !RegionIsEmpty(record->update)) return true;
        for (auto& [id, timer] : record->timers) {
            // Signed, so a timer overdue by 3 ms gives -3 and counts as waiting, across a wrap of
            // the count too.
            int32_t left = int32_t(timer.due - now);
            if (left <= 0) return true;
            if (r_next_timer < 0 || left < r_next_timer) r_next_timer = left;
        }
    }
    return false;
}

// Wider than its name: queued input and unanswered sent messages of any thread count as well as
// areas to paint.
bool PaintsWaiting()
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Desktop& desktop = TheDesktop();
    for (auto& [id, thread] : desktop.threads)
        if (!thread.input.empty() || !thread.sent.empty()) return true;
    for (auto& [handle, record] : desktop.windows)
        if (!record->destroying && record->visible && !RegionIsEmpty(record->update)) return true;
    return false;
}

bool AnyWindowVisible()
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    for (auto& [handle, record] : TheDesktop().windows)
        if (Shows(*record)) return true;
    return false;
}

// Puts the message into the queue of the thread that owns the window, which need not be the
// caller's, and wakes it. False when the window does not exist, and then nothing is queued.
bool QueueInput(const MSG& message)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(message.hwnd);
    if (window == nullptr) return false;
    TheDesktop().threads[window->thread].input.push_back(message);
    WakeThread(window->thread);
    return true;
}

// Keys go to the focus window and, when there is none, to the active one. Both are checked through
// Find, so a handle left over from a destroyed window is not used. Takes no lock of its own.
HWND KeyTarget()
{
    Desktop& desktop = TheDesktop();
    if (Find(desktop.focus) != nullptr) return desktop.focus;
    return Find(desktop.active) != nullptr ? desktop.active : nullptr;
}

// A window that holds the capture gets the mouse wherever it points; otherwise the window under
// the point does.
HWND MouseTarget(POINT point)
{
    Desktop& desktop = TheDesktop();
    if (Find(desktop.capture) != nullptr) return desktop.capture;
    return WindowFromPoint(point);
}

// Reads the class style copied at creation.
bool WantsDoubleClicks(HWND handle)
{
    Window* window = Find(handle);
    return window != nullptr && (window->window_class.style & CS_DBLCLKS) != 0;
}

namespace {
// Counts changes to what the desktop shows. A reader compares two values to learn whether anything
// happened in between; the number itself has no meaning.
std::atomic<uint64_t> s_desktopChanges { 0 };
}

void NoteDesktopChanged()
{
    // Relaxed order is enough because the counter guards no other data: the desktop itself is read
    // under the lock.
    s_desktopChanges.fetch_add(1, std::memory_order_relaxed);
}

uint64_t DesktopChanges()
{
    return s_desktopChanges.load(std::memory_order_relaxed);
}

bool InputWaiting()
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    for (const auto& [thread, state] : TheDesktop().threads)
        if (!state.input.empty()) return true;
    return false;
}

// Copies of what is shown, the top first, so the caller can use them after the lock is released.
std::vector<ShownWindow> ShownWindows()
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    std::vector<ShownWindow> shown;
    for (HWND each : TheDesktop().z) {
        Window* window = Find(each);
        if (window == nullptr || !Shows(*window)) continue;
        // A popup without a full caption. WS_CAPTION has two bits, hence the comparison with the
        // whole mask.
        bool popup = (window->style & WS_POPUP) != 0 && (window->style & WS_CAPTION) != WS_CAPTION;
        RECT client = ClientRect(*window);
        // Plain means that the client area can be taken straight from the surface: nothing
        // layered, no region, a surface of exactly the client's size and no shown child on top of
        // it.
        bool plain = !window->has_region && !window->has_alpha && !window->has_picture
            && window->surface.width == client.right - client.left
            && window->surface.height == client.bottom - client.top
            && std::none_of(window->children.begin(), window->children.end(), [](HWND child) {
                   Window* record = Find(child);
                   return record != nullptr && Shows(*record);
               });
        Insets insets = FrameInsets(window->style, window->ex_style);
        // The last numbers give where the caption starts, one border below the window's top.
        shown.push_back({ each, window->frame, window->has_region, window->region.rects,
            window->title, popup, plain, client, window->frame.top + insets.left,
            window->caption_active });
    }
    return shown;
}

} // namespace win32

using namespace win32;

extern "C" {

ATOM WINAPI RegisterClassW(const WNDCLASSW* info)
{
    if (info == nullptr || info->lpszClassName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowClass window_class;
    window_class.name = info->lpszClassName;
    window_class.style = info->style;
    window_class.procedure = info->lpfnWndProc;
    // A negative count is taken as none, since the size of the window's extra slots is computed
    // from it.
    window_class.extra = std::max(info->cbWndExtra, 0);
    window_class.unicode = true;
    return AddClass(std::move(window_class));
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* info)
{
    if (info == nullptr || info->lpszClassName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowClass window_class;
    // Names are kept as UTF-16 whichever call registered them, so a class registered here is found
    // by the wide calls too.
    window_class.name = Utf8ToUtf16(info->lpszClassName, strlen(info->lpszClassName));
    window_class.style = info->style;
    window_class.procedure = info->lpfnWndProc;
    window_class.extra = std::max(info->cbWndExtra, 0);
    // Passed on to the windows of this class, where IsWindowUnicode reports it.
    window_class.unicode = false;
    return AddClass(std::move(window_class));
}

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* info)
{
    // The size field must match exactly; it tells this structure from the older one without it.
    if (info == nullptr || info->cbSize != sizeof *info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSA plain = { info->style, info->lpfnWndProc, info->cbClsExtra, info->cbWndExtra,
        info->hInstance, info->hIcon, info->hCursor, info->hbrBackground, info->lpszMenuName,
        info->lpszClassName };
    return RegisterClassA(&plain);
}

// Windows made from the class are not looked for: they hold their own copy and go on working.
BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto& classes = TheDesktop().classes;
    // A null name becomes the empty one, which matches no class because AddClass refuses empty
    // names.
    std::u16string wanted = name != nullptr ? name : u"";
    for (auto each = classes.begin(); each != classes.end(); ++each)
        if (each->name == wanted) {
            classes.erase(each);
            return TRUE;
        }
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
}

// Builds the record under the lock, then lets the window's procedure accept or refuse it with the
// lock released. The window belongs to the calling thread, which has to fetch its messages.
HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x,
    int y, int width, int height, HWND parent, HMENU, HINSTANCE, LPVOID)
{
    HWND handle;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        if (!BackendReady()) return nullptr;
        const WindowClass* window_class = FindClass(class_name != nullptr ? class_name : u"");
        if (window_class == nullptr) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // A window's messages go to its thread's queue, so the thread gets one before the window
        // exists.
        MakeOwnQueue();
        Desktop& desktop = TheDesktop();
        auto window = std::make_unique<Window>();
        // In process 0x1234 the first window is 0x12340002: the process id in the upper half, the
        // number times two in the lower. The doubled number makes handles even, which keeps them
        // apart from the shell's odd ones.
        uint32_t number = desktop.next_handle++;
        // Handles carry the low bits of the process id, so that a handle of
        // another process's window is not taken for one of these.
        handle = reinterpret_cast<HWND>(
            uintptr_t((uint32_t(getpid() & 0x7FFF) << 16) | ((number & 0x7FFF) << 1)));
        window->handle = handle;
        window->thread = int(GetCurrentThreadId());
        window->window_class = *window_class;
        window->procedure = window_class->procedure;
        window->unicode = window_class->unicode;
        // The window starts hidden, and ShowWindow at the end shows it, so that it goes through
        // the usual messages for that.
        window->style = style & ~DWORD(WS_VISIBLE);
        window->ex_style = ex_style;
        window->title = title != nullptr ? title : u"";
        // Changes the parameter and not just the record: without WS_CHILD the parent check below
        // is passed over, and without WS_VISIBLE the final ShowWindow is.
        if (IsMessageParent(parent)) style &= ~DWORD(WS_CHILD | WS_VISIBLE);
        if ((style & WS_CHILD) != 0) {
            // A child needs a live parent, as the platform's.
            if (parent == nullptr || parent == GetDesktopWindow() || Find(parent) == nullptr) {
                SetLastError(ERROR_TLW_WITH_WSCHILD);
                return nullptr;
            }
            window->parent = parent;
            // Default positions and sizes are worked out for top-level windows only; a child gets
            // 0. The x value decides for y too, and the width for the height.
            if (x == CW_USEDEFAULT) x = y = 0;
            if (width == CW_USEDEFAULT) width = height = 0;
        } else {
            window->owner = parent;
        }
        // Rounded up to whole slots: 5 extra bytes give (5 + 3) / 4 = 2.
        window->extra.assign(size_t(window_class->extra + 3) / 4, 0);
        const Monitor& primary = Primary();
        // Default places step 26 pixels right and down from the work area's corner and start over
        // after eight windows, so the offsets run from 0 to 182.
        if (x == CW_USEDEFAULT) {
            int step = 26 * (desktop.cascade++ % 8);
            x = primary.work.left + step;
            y = primary.work.top + step;
        }
        // Three quarters of the work area: 1440 by 780 on the default monitor.
        if (width == CW_USEDEFAULT) {
            width = (primary.work.right - primary.work.left) * 3 / 4;
            height = (primary.work.bottom - primary.work.top) * 3 / 4;
        }
        window->frame = { x, y, x + std::max(width, 0), y + std::max(height, 0) };
        SyncSurface(*window);
        bool message_only = IsMessageParent(parent);
        if (message_only) MakeMessageOnly(*window);
        // The record must be in the map before the next steps, as PlaceInZOrder and Call both find
        // it by its handle.
        desktop.windows[handle] = std::move(window);
        if (!message_only) PlaceInZOrder(handle, HWND_TOP);
    }
    // FALSE from WM_NCCREATE or -1 from WM_CREATE refuses the window. It is then destroyed in the
    // usual way, so its procedure still gets WM_DESTROY and WM_NCDESTROY.
    if (Call(handle, WM_NCCREATE, 0, 0) == FALSE || Call(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0) ShowWindow(handle, SW_SHOW);
    return handle;
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x,
    int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    std::u16string wide_class
        = class_name != nullptr ? Utf8ToUtf16(class_name, strlen(class_name)) : u"";
    std::u16string wide_title = title != nullptr ? Utf8ToUtf16(title, strlen(title)) : u"";
    return CreateWindowExW(ex_style, wide_class.c_str(), wide_title.c_str(), style, x, y, width,
        height, parent, menu, instance, parameter);
}

// Takes the window down in steps: hide it, take its capture and focus, send WM_DESTROY, destroy
// the children, send WM_NCDESTROY and at last erase the record. The lock is released around each
// message, so the record is looked up again after it.
BOOL WINAPI DestroyWindow(HWND handle)
{
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        // Find does not see a window already being destroyed, so a procedure that calls this again
        // from WM_DESTROY gets FALSE and no second round starts.
        Window* window = Find(handle);
        if (window == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    // Hiding also hands the activation to the next window, which must happen while this one can
    // still be found.
    if (IsWindowVisible(handle)) ShowWindow(handle, SW_HIDE);
    HWND capture = GetCapture();
    if (capture == handle) ReleaseCapture();
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Desktop& desktop = TheDesktop();
        // Cleared without messages; the hiding above has normally moved the activation on already.
        if (desktop.focus == handle) desktop.focus = nullptr;
        if (desktop.active == handle) desktop.active = nullptr;
        if (Window* window = Find(handle)) window->destroying = true;
    }
    Call(handle, WM_DESTROY, 0, 0);
    // The children go with their parent, after its WM_DESTROY and before
    // its WM_NCDESTROY.
    std::vector<HWND> children;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        // A copy, because each child takes itself out of its parent's list while this loop runs.
        if (Window* window = FindAny(handle)) children = window->children;
    }
    for (HWND child : children)
        DestroyWindow(child);
    Call(handle, WM_NCDESTROY, 0, 0);
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    NoteDesktopChanged();
    Desktop& desktop = TheDesktop();
    if (Window* window = FindAny(handle)) {
        // From the parent's list for a child, from the desktop's for a top-level window.
        auto& siblings = SiblingsOf(window->parent);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    }
    // Owned windows are not destroyed here. They lose their owner, so that GetWindow and GetParent
    // do not hand out a dead handle.
    for (auto& [other, record] : desktop.windows)
        if (record->owner == handle) record->owner = nullptr;
    desktop.windows.erase(handle);
    // Input still queued for the window is dropped, as there is no longer a procedure to take it.
    for (auto& [thread, state] : desktop.threads)
        state.input.erase(std::remove_if(state.input.begin(), state.input.end(),
                              [handle](const MSG& each) { return each.hwnd == handle; }),
            state.input.end());
    return TRUE;
}

// True for the shell's two windows as well, and false from the moment a window's destruction
// begins.
BOOL WINAPI IsWindow(HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return Find(handle) != nullptr || IsShellWindow(handle);
}

namespace {

// Copies what the shown children of a window last painted into a context
// over its client area, the lowest first, with their own children.
void PrintChildren(HWND handle, HDC context, POINT at = { 0, 0 })
{
    std::vector<std::pair<HWND, POINT>> children;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        if (window == nullptr) return;
        for (auto each = window->children.crbegin(); each != window->children.crend(); ++each) {
            Window* child = Find(*each);
            if (child == nullptr || !Shows(*child)) continue;
            RECT client = ClientRect(*child);
            children.push_back({ *each, { at.x + client.left, at.y + client.top } });
        }
    }
    // The drawing happens after the list was gathered and the lock released. "place" is the
    // child's client corner in the context, summed over the levels: a child at 10,20 with its own
    // child at 5,5 puts that one at 15,25.
    for (auto& [child, place] : children) {
        RECT client;
        HDC own = GetClientRect(child, &client) ? GetDC(child) : nullptr;
        if (own == nullptr) continue;
        // Copies the client area alone; a child's border is not drawn.
        BitBlt(context, place.x, place.y, client.right, client.bottom, own, 0, 0, SRCCOPY);
        ReleaseDC(child, own);
        PrintChildren(child, context, place);
    }
}

} // namespace

// What happens when a program leaves a message alone. Several steps build on these answers:
// creation needs the TRUE for WM_NCCREATE, and keyboard focus follows activation through
// WM_ACTIVATE.
LRESULT WINAPI DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCACTIVATE: {
        // The caption is drawn again in the active or inactive colour.
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        // A change is noted only when the caption's state really differs, so repeated messages do
        // not make the desktop look altered.
        if (Window* record = Find(window); record != nullptr && record->caption_active != (wparam != FALSE)) {
            record->caption_active = wparam != FALSE;
            NoteDesktopChanged();
        }
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    // BeginPaint empties the update region, which is what stops WM_PAINT from being reported again
    // and again for a window that does not paint.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    // A nonzero answer says the background is dealt with, so BeginPaint leaves fErase FALSE.
    // Nothing is drawn here.
    case WM_ERASEBKGND:
        return 1;
    case WM_PRINT:
        if ((lparam & PRF_CHECKVISIBLE) != 0 && !IsWindowVisible(window)) return 0;
        // The client area is asked of the window's own procedure and the children are copied after
        // it, so they come to lie on top.
        if ((lparam & PRF_CLIENT) != 0) SendMessageW(window, WM_PRINTCLIENT, wparam, lparam);
        if ((lparam & PRF_CHILDREN) != 0) PrintChildren(window, reinterpret_cast<HDC>(wparam));
        return 0;
    case WM_PRINTCLIENT: {
        RECT client;
        HDC own = GetClientRect(window, &client) ? GetDC(window) : nullptr;
        if (own == nullptr) return 0;
        BitBlt(reinterpret_cast<HDC>(wparam), 0, 0, client.right, client.bottom, own, 0, 0, SRCCOPY);
        ReleaseDC(window, own);
        return 0;
    }
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_ACTIVATE:
        // The low word holds the kind of activation, so a window losing it does not take the
        // focus.
        if (LOWORD(wparam) != WA_INACTIVE) SetFocus(window);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt with F4 is the system menu's Close, which does nothing while
        // the item is greyed.
        if (wparam == VK_F4 && (lparam & (1 << 29)) != 0
            && (GetMenuState(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND)
                   & (MF_GRAYED | MF_DISABLED))
                == 0)
            PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        // Sets the largest sizes to those of the whole virtual screen; the smallest sizes stay as
        // the sender filled them.
        if (info != nullptr) {
            RECT screen = VirtualScreen();
            info->ptMaxSize = { screen.right - screen.left, screen.bottom - screen.top };
            info->ptMaxTrackSize = info->ptMaxSize;
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        // A window with a sizing frame or a caption is kept within the track
        // sizes its procedure gives.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
        DWORD style = DWORD(GetWindowLongW(window, GWL_STYLE));
        if (pos == nullptr || (pos->flags & SWP_NOSIZE) != 0
            || (style & (WS_THICKFRAME | WS_CAPTION)) == 0)
            return 0;
        // The smallest size starts at 0 and the largest at the virtual screen's; the window's
        // procedure may change both before they are applied.
        MINMAXINFO info = {};
        RECT screen = VirtualScreen();
        info.ptMaxSize = { screen.right - screen.left, screen.bottom - screen.top };
        info.ptMaxTrackSize = info.ptMaxSize;
        SendMessageW(window, WM_GETMINMAXINFO, 0, LPARAM(reinterpret_cast<intptr_t>(&info)));
        // std::clamp needs its lower bound not above the upper, so the upper is raised when a
        // procedure gives them crossed: a minimum of 300 and a maximum of 200 yield a width of
        // 300.
        pos->cx = std::clamp(pos->cx, int(info.ptMinTrackSize.x),
            int(std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x)));
        pos->cy = std::clamp(pos->cy, int(info.ptMinTrackSize.y),
            int(std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y)));
        return 0;
    }
    default:
        return 0;
    }
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT WINAPI CallWindowProcW(
    WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Calls the given procedure directly, without a lookup of the window, so a subclass can pass a
    // message on to the procedure it replaced.
    return procedure != nullptr ? procedure(window, message, wparam, lparam) : 0;
}

BOOL WINAPI PeekMessageW(LPMSG r_message, HWND window, UINT low, UINT high, UINT remove)
{
    // The value -1 is let through although it is no window: Peek takes it as a request for thread
    // messages.
    if (window != nullptr && window != reinterpret_cast<HWND>(intptr_t(-1)) && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MakeOwnQueue();
    MSG message = {};
    if (!Peek(message, window, low, high, remove)) return FALSE;
    // With a null r_message the message is still removed when that was asked for; the caller
    // learns only that there was one.
    if (r_message != nullptr) *r_message = message;
    return TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG r_message, HWND window, UINT low, UINT high, UINT remove)
{
    return PeekMessageW(r_message, window, low, high, remove);
}

// Waits by turns: look for a message, then sleep until something arrives or the idle limit runs
// out. The limit keeps a program that nothing will ever wake from hanging a test run.
BOOL WINAPI GetMessageW(LPMSG r_message, HWND window, UINT low, UINT high)
{
    DWORD limit;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        limit = TheDesktop().idle_limit;
    }
    DWORD start = Ticks();
    for (;;) {
        // Returns 0 for WM_QUIT, which ends the usual message loop. The result is read back from
        // r_message, so that must not be null.
        if (PeekMessageW(r_message, window, low, high, PM_REMOVE))
            return r_message->message == WM_QUIT ? 0 : 1;
        // Unsigned subtraction stays right when the count wraps. The time is that of Ticks(), so
        // time added with QVWin32AdvanceTickCount counts as waited.
        DWORD waited = Ticks() - start;
        if (waited >= limit) {
            // -1 is the platform's error value here and differs from 0, so a loop that tests only
            // for nonzero goes on.
            SetLastError(ERROR_TIMEOUT);
            return -1;
        }
        // May return without a message for this filter, so the loop looks again and waits for no
        // more than is left of the limit.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, limit - waited, QS_ALLINPUT);
    }
}

// Returns without waiting for the message to be handled. The thread is read under the lock and the
// entry handed over after it is released.
BOOL WINAPI PostMessageW(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    int thread;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        if (handle == HWND_BROADCAST) return TRUE; // no other program listens here
        Window* window = Find(handle);
        if (window == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        thread = window->thread;
    }
    MSG entry = {};
    entry.hwnd = handle;
    entry.message = message;
    entry.wParam = wparam;
    entry.lParam = lparam;
    // Time and cursor position are those of the posting, not of the retrieval.
    entry.time = Ticks();
    GetCursorPos(&entry.pt);
    if (!PostToThreadQueue(thread, entry)) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI PostMessageA(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    return PostMessageW(handle, message, wparam, lparam);
}

// Within one thread this is a plain call of the procedure. For another thread's window the message
// is queued there and the caller sleeps until it is answered or the time is up. Returns 1 when
// answered, 0 on failure, with the answer itself in r_result.
LRESULT WINAPI SendMessageTimeoutW(HWND handle, UINT message, WPARAM wparam, LPARAM lparam, UINT,
    UINT timeout, DWORD_PTR* r_result)
{
    if (r_result != nullptr) *r_result = 0;
    auto sent = std::make_shared<SentMessage>();
    int thread;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        if (window == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        thread = window->thread;
        // Queued under the same lock as the lookup, so the window cannot be erased in between.
        if (thread != int(GetCurrentThreadId())) {
            *sent = { handle, message, wparam, lparam };
            TheDesktop().threads[thread].sent.push_back(sent);
        }
    }
    // No queue and no time limit here: the thread could not answer itself while waiting.
    if (thread == int(GetCurrentThreadId())) {
        LRESULT result = Call(handle, message, wparam, lparam);
        if (r_result != nullptr) *r_result = DWORD_PTR(result);
        return 1;
    }
    WakeThread(thread);
    std::unique_lock<std::recursive_mutex> hold(DesktopLock());
    // The wait releases the lock a single time. The caller must therefore not hold it already, or
    // the receiving thread could not get it to take the message.
    bool done = TheDesktop().sent_done.wait_for(
        hold, std::chrono::milliseconds(timeout), [&sent] { return sent->done; });
    // Taken back if the receiver has not started on it. If it has, the receiver finishes with its
    // shared record and nobody reads the answer.
    if (!done) {
        auto& queue = TheDesktop().threads[thread].sent;
        queue.erase(std::remove(queue.begin(), queue.end(), sent), queue.end());
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    if (r_result != nullptr) *r_result = DWORD_PTR(sent->result);
    return 1;
}

LRESULT WINAPI SendMessageW(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    DWORD_PTR result = 0;
    // A failed or timed-out send gives 0, the same as a procedure that answers 0; the last error
    // tells them apart.
    SendMessageTimeoutW(handle, message, wparam, lparam, 0, kSendTimeoutMilliseconds, &result);
    return LRESULT(result);
}

LRESULT WINAPI SendMessageA(HWND handle, UINT message, WPARAM wparam, LPARAM lparam)
{
    return SendMessageW(handle, message, wparam, lparam);
}

// Handles key messages only; the return value says whether TranslateKey made something of the key.
BOOL WINAPI TranslateMessage(const MSG* message)
{
    if (message == nullptr) return FALSE;
    switch (message->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return TranslateKey(*message) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

LRESULT WINAPI DispatchMessageW(const MSG* message)
{
    if (message == nullptr || message->hwnd == nullptr) return 0;
    // A timer with its own procedure bypasses the window's. TakeTimer put the address into the
    // lParam.
    if (message->message == WM_TIMER && message->lParam != 0) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        procedure(message->hwnd, WM_TIMER, message->wParam, message->time);
        return 0;
    }
    return Call(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    return DispatchMessageW(message);
}

// Sets a flag for the calling thread, which Peek turns into WM_QUIT once posted messages and input
// are used up. A second call before that replaces the exit code.
void WINAPI PostQuitMessage(int exit_code)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    ThreadState& thread = OwnThread();
    thread.quit = true;
    thread.quit_code = exit_code;
    WakeThread(int(GetCurrentThreadId()));
}

// The time of the input message this thread retrieved last; 0 before the first.
LONG WINAPI GetMessageTime(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return OwnThread().message_time;
}

UINT WINAPI RegisterWindowMessageW(LPCWSTR name)
{
    if (name == nullptr || *name == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto& registered = TheDesktop().registered_messages;
    // The same name gives the same number each time. Entries are not removed, not even by
    // ResetDesktop, so the count used for new numbers does not repeat: the first name gets 0xC000,
    // the second 0xC001.
    auto found = registered.find(name);
    if (found != registered.end()) return found->second;
    UINT id = UINT(0xC000 + registered.size());
    registered[name] = id;
    return id;
}

DWORD WINAPI GetTickCount(void)
{
    return Ticks();
}

UINT_PTR WINAPI SetTimer(HWND handle, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // At least 10 ms. The upper bound is the largest value for which the signed comparison with
    // the due time still works.
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    // An id already in use is replaced and its time starts over.
    window->timers[id] = { elapse, Ticks() + elapse, procedure };
    WakeThread(window->thread);
    // Id 0 is reported as 1, since 0 would mean failure; the timer is kept under the id that was
    // given.
    return id != 0 ? id : 1;
}

// Nonzero only if the timer existed.
BOOL WINAPI KillTimer(HWND handle, UINT_PTR id)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    return window != nullptr && window->timers.erase(id) != 0;
}

BOOL WINAPI InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    if (IsShellWindow(handle)) return TRUE; // the shell paints its own
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr) return FALSE;
    if (rect == nullptr) {
        InvalidateAll(*window, erase != FALSE);
        return TRUE;
    }
    // Clipped to the client area, so a rectangle wholly outside it adds nothing and causes no
    // WM_PAINT.
    RECT all = { 0, 0, window->surface.width, window->surface.height };
    Region area = RegionCombine(RegionFromRect(*rect), RegionFromRect(all), RGN_AND);
    window->update = RegionCombine(window->update, area, RGN_OR);
    // Set and not assigned: an earlier request to erase must survive a later call without one.
    if (erase) window->erase = true;
    WakeThread(window->thread);
    return TRUE;
}

BOOL WINAPI InvalidateRgn(HWND handle, HRGN region, BOOL erase)
{
    // No region means the whole client area, which InvalidateRect does for a null rectangle.
    if (region == nullptr) return InvalidateRect(handle, nullptr, erase);
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    Region* area = AsRegion(region);
    if (window == nullptr || area == nullptr) return FALSE;
    RECT all = { 0, 0, window->surface.width, window->surface.height };
    window->update
        = RegionCombine(window->update, RegionCombine(*area, RegionFromRect(all), RGN_AND), RGN_OR);
    if (erase) window->erase = true;
    WakeThread(window->thread);
    return TRUE;
}

// Takes the area out of what waits to be painted; once nothing is left, WM_PAINT stops. A pending
// erase stays set.
BOOL WINAPI ValidateRect(HWND handle, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr) return FALSE;
    window->update = rect == nullptr
        ? Region()
        : RegionCombine(window->update, RegionFromRect(*rect), RGN_DIFF);
    return TRUE;
}

// Reads the update region without changing it, so the paint stays due. The result says whether
// there is anything to paint.
BOOL WINAPI GetUpdateRect(HWND handle, LPRECT r_rect, BOOL)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr) return FALSE;
    if (r_rect != nullptr) *r_rect = RegionBounds(window->update);
    return !RegionIsEmpty(window->update);
}

int WINAPI GetUpdateRgn(HWND handle, HRGN x_region, BOOL)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    Region* target = AsRegion(x_region);
    if (window == nullptr || target == nullptr) return ERROR;
    *target = window->update;
    // The kind of region, as the platform reports it; a missing window or region gives ERROR.
    return RegionComplexity(*target);
}

// Paints at once by calling the procedure itself, ahead of whatever waits in the queues. Nothing
// is sent when the window is hidden or has nothing to paint.
BOOL WINAPI UpdateWindow(HWND handle)
{
    if (IsShellWindow(handle)) return TRUE;
    bool paint;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        if (window == nullptr) return FALSE;
        // Decided under the lock and acted on after it, since painting calls back into these
        // functions.
        paint = VisibleChain(*window) && !RegionIsEmpty(window->update);
    }
    if (paint) Call(handle, WM_PAINT, 0, 0);
    return TRUE;
}

// The invalidation comes first, so that RDW_UPDATENOW paints the area just added. A region, when
// given, is used in place of the rectangle.
BOOL WINAPI RedrawWindow(HWND handle, const RECT* rect, HRGN region, UINT flags)
{
    if ((flags & RDW_INVALIDATE) != 0) {
        BOOL erase = (flags & RDW_ERASE) != 0;
        if (!(region != nullptr ? InvalidateRgn(handle, region, erase)
                                : InvalidateRect(handle, rect, erase)))
            return FALSE;
    }
    if ((flags & RDW_UPDATENOW) != 0) UpdateWindow(handle);
    return TRUE;
}

// Takes over the update region as the context's clip and marks the window as painted. It sends
// WM_ERASEBKGND, so the lock must not be held by the caller.
HDC WINAPI BeginPaint(HWND handle, LPPAINTSTRUCT r_paint)
{
    Region clip;
    bool erase;
    HDC context;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        if (window == nullptr || r_paint == nullptr) return nullptr;
        clip = window->update;
        erase = window->erase;
        // Emptied here and not in EndPaint, so that what is invalidated during painting stays due
        // and brings another WM_PAINT.
        window->update = Region();
        window->erase = false;
        context = NewWindowContext(handle, false);
        if (context == nullptr) return nullptr;
        SetPaintClip(context, clip);
    }
    memset(r_paint, 0, sizeof *r_paint);
    r_paint->hdc = context;
    r_paint->rcPaint = RegionBounds(clip);
    // TRUE tells the program to erase the background itself: an erase was wanted and the procedure
    // answered 0 to WM_ERASEBKGND. The context must be complete by now, as the procedure may draw
    // with it.
    r_paint->fErase = erase
        && Call(handle, WM_ERASEBKGND, WPARAM(reinterpret_cast<uintptr_t>(context)), 0) == 0;
    return context;
}

BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (paint == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // Only the context is given back; the update region was dealt with in BeginPaint.
    return FreeWindowContext(paint->hdc) ? TRUE : FALSE;
}

// Null and the desktop's handle both give a context for the whole screen. Other handles need a
// live window. Pair it with ReleaseDC, which frees the context.
HDC WINAPI GetDC(HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    if (handle != nullptr && handle != GetDesktopWindow() && Find(handle) == nullptr)
        return nullptr;
    bool screen = handle == nullptr || handle == GetDesktopWindow();
    return NewWindowContext(handle, screen);
}

int WINAPI ReleaseDC(HWND, HDC context)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return FreeWindowContext(context) ? 1 : 0;
}

// Turns a show command into flags for SetWindowPos and adds the messages around it. Returns
// whether the window was visible before, not whether the call worked.
BOOL WINAPI ShowWindow(HWND handle, int command)
{
    if (IsMessageOnly(handle)) return FALSE;
    if (IsShellWindow(handle)) {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        bool& visible = ShellVisible(handle);
        const bool was_visible = visible;
        // Any command but SW_HIDE shows the shell's window.
        visible = command != SW_HIDE;
        return was_visible ? TRUE : FALSE;
    }
    bool was_visible, activate = false;
    // Starts from "change nothing", so each case adds only what it wants. The activation is done
    // at the end by this function itself.
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    bool minimize = false, restore = false;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        if (window == nullptr) return FALSE;
        was_visible = window->visible;
        switch (command) {
        case SW_HIDE:
            // Hiding a hidden window sends no messages.
            if (!was_visible) return FALSE;
            flags |= SWP_HIDEWINDOW;
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            // A minimized window stays visible in its flags; "iconic" is what keeps it off the
            // screen. Minimizing it twice does nothing the second time.
            minimize = !window->iconic;
            flags |= SWP_SHOWWINDOW;
            break;
        case SW_RESTORE:
            restore = window->iconic;
            flags |= SWP_SHOWWINDOW;
            activate = true;
            break;
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
            flags |= SWP_SHOWWINDOW;
            break;
        // Every other command, SW_SHOW among them, shows the window and makes it active.
        default:
            flags |= SWP_SHOWWINDOW;
            activate = true;
            break;
        }
    }
    {
        // A child never becomes the active window.
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        if (Window* window = Find(handle); window != nullptr && IsChildRecord(*window)) {
            activate = false;
            flags |= SWP_NOACTIVATE;
        }
    }
    bool now_visible = (flags & SWP_SHOWWINDOW) != 0;
    // Sent before the change, so the procedure still finds the window in its old state, and
    // skipped when the visibility stays the same.
    if (now_visible != was_visible) Call(handle, WM_SHOWWINDOW, now_visible, 0);
    if (minimize || restore) {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        // One assignment serves both cases: true when minimizing, false when restoring. It
        // precedes SetWindowPos, so later messages find the new state.
        if (Window* window = Find(handle)) window->iconic = minimize;
    }
    SetWindowPos(handle, nullptr, 0, 0, 0, 0, flags);
    if (minimize) {
        Call(handle, WM_SIZE, SIZE_MINIMIZED, 0);
        // A minimized window cannot stay active, so the next visible one takes over, or none if
        // there is none.
        if (GetActiveWindow() == handle) Activate(NextActive(handle));
    }
    if (restore) {
        // Back from an icon: the window is told its client size again.
        RECT client = {};
        GetClientRect(handle, &client);
        Call(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    // SetWindowPos has hidden the window by now; the activation then moves on. DestroyWindow
    // relies on this when it hides an active window.
    if (command == SW_HIDE && GetActiveWindow() == handle) {
        HWND next;
        {
            std::lock_guard<std::recursive_mutex> hold(DesktopLock());
            next = NextActive(handle);
        }
        Activate(next);
    }
    // Last, when the window is visible and its messages about the showing have been sent.
    if (activate && !minimize) Activate(handle);
    return was_visible ? TRUE : FALSE;
}

// Checks the parents' flags too, but unlike VisibleChain it does not look at "iconic": a minimized
// window still counts as visible.
BOOL WINAPI IsWindowVisible(HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    if (IsShellWindow(handle)) return ShellVisible(handle) ? TRUE : FALSE;
    Window* window = Find(handle);
    if (window == nullptr || !window->visible) return FALSE;
    for (Window* each = window; each->parent != nullptr;) {
        each = FindAny(each->parent);
        if (each == nullptr || !each->visible) return FALSE;
    }
    return TRUE;
}

BOOL WINAPI IsIconic(HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    return window != nullptr && window->iconic;
}

BOOL WINAPI IsWindowUnicode(HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    return window != nullptr && window->unicode;
}

BOOL WINAPI IsWindowEnabled(HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    return window != nullptr && window->enabled;
}

BOOL WINAPI EnableWindow(HWND handle, BOOL enable)
{
    bool was_disabled;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        if (window == nullptr) return FALSE;
        was_disabled = !window->enabled;
        // No change, no WM_ENABLE. The result tells whether the window was disabled before, not
        // whether the call succeeded.
        if (window->enabled == (enable != FALSE)) return was_disabled;
        window->enabled = enable != FALSE;
    }
    Call(handle, WM_ENABLE, enable, 0);
    return was_disabled;
}

// Moves, sizes, restacks, shows and hides; ShowWindow, MoveWindow and Activate go through here.
// The procedure is asked first, then the record is changed in one go under the lock, then the
// procedure is told of the result.
BOOL WINAPI SetWindowPos(HWND handle, HWND after, int x, int y, int width, int height, UINT flags)
{
    if (IsMessageOnly(handle)) return TRUE; // nowhere to move it to
    if (IsShellWindow(handle)) {
        // The shell keeps its windows where they are; they only show or hide.
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        if ((flags & SWP_SHOWWINDOW) != 0) ShellVisible(handle) = true;
        if ((flags & SWP_HIDEWINDOW) != 0) ShellVisible(handle) = false;
        return TRUE;
    }
    WINDOWPOS pos = { handle, after, x, y, width, height, flags };
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        if (window == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Values the caller told us to ignore are replaced by the current ones, so the procedure
        // sees the true place and size in WM_WINDOWPOSCHANGING.
        if ((flags & SWP_NOMOVE) != 0) {
            pos.x = window->frame.left;
            pos.y = window->frame.top;
        }
        if ((flags & SWP_NOSIZE) != 0) {
            pos.cx = window->frame.right - window->frame.left;
            pos.cy = window->frame.bottom - window->frame.top;
        }
    }
    // The procedure may change any of the record: where the window goes,
    // its size, its place in the z-order and the flags; what it leaves is
    // what happens.
    if ((flags & SWP_NOSENDCHANGING) == 0)
        Call(handle, WM_WINDOWPOSCHANGING, 0, LPARAM(reinterpret_cast<intptr_t>(&pos)));
    bool moved = false, sized = false, first_show = false;
    RECT client;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        // Looked up again, as the procedure may have destroyed the window.
        Window* window = Find(handle);
        if (window == nullptr) return FALSE;
        // Filled in a second time: the procedure may have set these flags just now, or moved the
        // window itself in the meantime.
        if ((pos.flags & SWP_NOMOVE) != 0) {
            pos.x = window->frame.left;
            pos.y = window->frame.top;
        }
        if ((pos.flags & SWP_NOSIZE) != 0) {
            pos.cx = window->frame.right - window->frame.left;
            pos.cy = window->frame.bottom - window->frame.top;
        }
        // Negative sizes are taken as 0.
        RECT frame = { pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0) };
        // Compared with the old frame before it is replaced, so that asking for the present place
        // and size sends neither WM_MOVE nor WM_SIZE.
        moved = frame.left != window->frame.left || frame.top != window->frame.top;
        sized = frame.right - frame.left != window->frame.right - window->frame.left
            || frame.bottom - frame.top != window->frame.bottom - window->frame.top;
        window->frame = frame;
        // The surface must have its new size before anything below invalidates it or composes into
        // it.
        SyncSurface(*window);
        NoteDesktopChanged();
        if ((pos.flags & SWP_NOZORDER) == 0) PlaceInZOrder(handle, pos.hwndInsertAfter);
        if ((pos.flags & SWP_SHOWWINDOW) != 0 && !window->visible) {
            // Shown without a redraw, a top-level window keeps what the
            // screen showed where it now is: its client area takes those
            // pixels, and nothing asks it to paint.
            const bool keep_screen = (pos.flags & SWP_NOREDRAW) != 0 && !IsChildRecord(*window)
                && !window->has_alpha && !window->has_picture && window->surface.width > 0
                && window->surface.height > 0;
            if (keep_screen) {
                RECT area = ClientRect(*window);
                // Composed while the window is still marked hidden, so what it picks up is the
                // screen below and not itself. It must therefore stay ahead of setting visible.
                ComposeDesktop(area, window->surface.Data());
                window->surface.version++;
            }
            window->visible = true;
            first_show = !window->shown_once;
            window->shown_once = true;
            if (!keep_screen) InvalidateAll(*window, true);
        }
        if ((pos.flags & SWP_HIDEWINDOW) != 0) window->visible = false;
        // A new size repaints the whole client area, unless the caller asked for no redraw.
        if (sized && (pos.flags & SWP_NOREDRAW) == 0) InvalidateAll(*window, true);
        // Read under the lock for the messages below, which are sent without it.
        client = ClientRect(*window);
    }
    Call(handle, WM_WINDOWPOSCHANGED, 0, LPARAM(reinterpret_cast<intptr_t>(&pos)));
    if (sized || first_show)
        Call(handle, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(client.right - client.left, client.bottom - client.top));
    // Gives the client area's corner, not the frame's, in the parent's client coordinates for a
    // child.
    if (moved || first_show) Call(handle, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    // Checked afresh, because the messages above may have hidden the window or moved it into a
    // parent.
    if ((pos.flags & SWP_NOACTIVATE) == 0 && IsWindowVisible(handle) && !IsChildHandle(handle))
        Activate(handle);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
    // Keeps the z-order and the activation as they are; "repaint" decides only whether a new size
    // invalidates the client area.
    return SetWindowPos(handle, nullptr, x, y, width, height,
        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI GetWindowRect(HWND handle, LPRECT r_rect)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    if (handle == GetDesktopWindow()) {
        *r_rect = VirtualScreen();
        return TRUE;
    }
    // The shell's windows have no record, so their frame is computed from the primary monitor.
    if (IsShellWindow(handle) && r_rect != nullptr) {
        *r_rect = ShellFrame(handle);
        return TRUE;
    }
    Window* window = Find(handle);
    if (window == nullptr || r_rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *r_rect = Offset(window->frame, ScreenOffset(*window));
    return TRUE;
}

// The corner is always 0,0, so right and bottom are the width and height.
BOOL WINAPI GetClientRect(HWND handle, LPRECT r_rect)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr || r_rect == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT client = ClientRect(*window);
    *r_rect = { 0, 0, client.right - client.left, client.bottom - client.top };
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT x_point)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr || x_point == nullptr) return FALSE;
    // ClientRect is relative to the parent; the offset of the parents turns it into a screen
    // position. ScreenToClient subtracts the same corner, so the two undo each other.
    RECT client = Offset(ClientRect(*window), ScreenOffset(*window));
    x_point->x += client.left;
    x_point->y += client.top;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND handle, LPPOINT x_point)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr || x_point == nullptr) return FALSE;
    RECT client = Offset(ClientRect(*window), ScreenOffset(*window));
    x_point->x -= client.left;
    x_point->y -= client.top;
    return TRUE;
}

namespace {

// The deepest shown child of the window under the point (screen
// coordinates), or the window itself.
HWND ChildFromPoint(const Window& window, POINT point)
{
    RECT client = Offset(ClientRect(window), ScreenOffset(window));
    // On the window's own frame no child can be hit, since children show only inside the client
    // area.
    if (point.x < client.left || point.y < client.top || point.x >= client.right
        || point.y >= client.bottom)
        return window.handle;
    for (HWND each : window.children) {
        Window* child = Find(each);
        if (child == nullptr || !Shows(*child)) continue;
        uint32_t pixel;
        // ShownPixel applies the child's region, so a point in a cut-out corner falls through to
        // the next child below or to the window itself.
        if (ShownPixel(*child, point.x - client.left, point.y - client.top, pixel))
            return ChildFromPoint(*child, point);
    }
    return window.handle;
}

} // namespace

HWND WINAPI WindowFromPoint(POINT point)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    for (HWND each : TheDesktop().z) {
        Window* window = Find(each);
        if (window == nullptr || !Shows(*window)) continue;
        // Layered and transparent together let the mouse through; either one alone does not.
        if ((window->ex_style & (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            continue;
        uint32_t pixel;
        if (!ShownPixel(*window, point.x, point.y, pixel)) continue;
        // A fully transparent place in a layered picture lets the mouse through to what lies
        // below. A constant alpha has no such effect, not even 0.
        if (window->has_picture && (pixel >> 24) == 0) continue;
        return ChildFromPoint(*window, point);
    }
    return nullptr;
}

HWND WINAPI GetWindow(HWND handle, UINT command)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr) return nullptr;
    if (command == GW_OWNER) return window->owner;
    if (command == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
    // The relations are within one list: a child's siblings, or the top-level windows. "Next" is
    // the window below, "previous" the one above, as the lists start at the top.
    auto& z = SiblingsOf(window->parent);
    if (command == GW_HWNDFIRST) return z.empty() ? nullptr : z.front();
    if (command == GW_HWNDLAST) return z.empty() ? nullptr : z.back();
    auto found = std::find(z.begin(), z.end(), handle);
    // Message-only windows are in no list and so have no neighbours.
    if (found == z.end()) return nullptr;
    if (command == GW_HWNDNEXT) return found + 1 != z.end() ? *(found + 1) : nullptr;
    if (command == GW_HWNDPREV) return found != z.begin() ? *(found - 1) : nullptr;
    return nullptr;
}

HWND WINAPI GetParent(HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (window->parent != nullptr) return window->parent;
    // A top-level window has no parent; for a popup its owner is given instead.
    return (window->style & WS_POPUP) != 0 ? window->owner : nullptr;
}

// True at any depth below the parent. A window is not its own child.
BOOL WINAPI IsChild(HWND parent, HWND handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    for (Window* window = Find(handle); window != nullptr && window->parent != nullptr;) {
        if (window->parent == parent) return TRUE;
        window = FindAny(window->parent);
    }
    return FALSE;
}

// A window moves to another parent (null or the desktop: it becomes a
// top-level window) keeping its frame's numbers, at the top of its new
// siblings; a window cannot go inside itself or one of its children.
HWND WINAPI SetParent(HWND handle, HWND new_parent)
{
    HWND previous;
    bool shown;
    // Message-only windows stay off the desktop: none becomes one later and
    // none leaves that state here.
    if (IsMessageParent(new_parent) || IsMessageOnly(handle)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        // The desktop as parent is the same as none; null is the form the record keeps.
        if (new_parent == GetDesktopWindow()) new_parent = nullptr;
        Window* parent = new_parent != nullptr ? Find(new_parent) : nullptr;
        if (window == nullptr || (new_parent != nullptr && parent == nullptr)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // The walk starts at the new parent itself, so it catches a window put into itself as well
        // as into one of its descendants. Without it the chain of parents could form a ring, and
        // the loops that follow it would not end.
        for (Window* each = parent; each != nullptr;
             each = each->parent != nullptr ? FindAny(each->parent) : nullptr)
            if (each == window) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        previous = window->parent != nullptr ? window->parent : GetDesktopWindow();
        auto& siblings = SiblingsOf(window->parent);
        // Must come before the parent is changed, since SiblingsOf picks the list by the parent;
        // afterwards the window would stay in its old list.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
        window->parent = new_parent;
        // A child has a parent and no owner, and it cannot be the active window.
        if (new_parent != nullptr) window->owner = nullptr;
        Desktop& desktop = TheDesktop();
        if (new_parent != nullptr && desktop.active == handle) desktop.active = nullptr;
        PlaceInZOrder(handle, HWND_TOP);
        shown = window->visible;
        NoteDesktopChanged();
    }
    // A window that shows in its new place paints there.
    if (shown) InvalidateRect(handle, nullptr, TRUE);
    return previous;
}

HWND WINAPI GetDesktopWindow(void)
{
    // A fixed handle without a record: Find gives null for it, so functions that accept the
    // desktop compare with this value first.
    return reinterpret_cast<HWND>(uintptr_t(0x10010));
}

} // extern "C"

namespace {

// Only A to Z are folded. The lengths are compared first, so the loop can index both strings.
bool SameCaseless(const std::u16string& first, const std::u16string& second)
{
    if (first.size() != second.size()) return false;
    for (size_t index = 0; index < first.size(); index++) {
        char16_t a = first[index], b = second[index];
        if (a >= u'A' && a <= u'Z') a = char16_t(a - u'A' + u'a');
        if (b >= u'A' && b <= u'Z') b = char16_t(b - u'A' + u'a');
        if (a != b) return false;
    }
    return true;
}

// The top-level windows in z-order, the top first, then the shell's.
std::vector<HWND> TopLevelWindows()
{
    std::vector<HWND> handles;
    for (HWND each : TheDesktop().z)
        if (Window* window = Find(each); window != nullptr && !window->message_only)
            handles.push_back(each);
    // Listed last, so a program's own window that matches a search is found before the shell's.
    handles.push_back(kTrayWindow);
    handles.push_back(kStartWindow);
    return handles;
}

// The first top-level window after the one given (null: from the first)
// whose class and title match, caselessly; a null class or title matches
// every window.
HWND FindTopLevel(HWND after, const char16_t* class_name, const char16_t* title)
{
    const std::vector<HWND> handles = TopLevelWindows();
    auto from = handles.begin();
    if (after != nullptr) {
        from = std::find(handles.begin(), handles.end(), after);
        // A start window that is not in the list ends the search; beginning again at the top could
        // send a caller's loop round without end.
        if (from == handles.end()) return nullptr;
        ++from;
    }
    for (auto each = from; each != handles.end(); ++each) {
        std::u16string each_class, each_title;
        if (*each == kTrayWindow) {
            each_class = u"Shell_TrayWnd";
        } else if (*each == kStartWindow) {
            each_class = u"Button";
            each_title = u"Start";
        } else {
            // Not null: the list holds only windows Find just returned, and the caller keeps the
            // lock.
            const Window* window = Find(*each);
            each_class = window->window_class.name;
            each_title = window->title;
        }
        if (class_name != nullptr && !SameCaseless(each_class, class_name)) continue;
        if (title != nullptr && !SameCaseless(each_title, title)) continue;
        return *each;
    }
    return nullptr;
}

} // namespace

extern "C" {

HWND WINAPI FindWindowExW(HWND parent, HWND after, LPCWSTR class_name, LPCWSTR title)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // Only top-level windows are searched: none of the shell's has children.
    if (parent != nullptr && parent != GetDesktopWindow()) return nullptr;
    return FindTopLevel(after, reinterpret_cast<const char16_t*>(class_name),
        reinterpret_cast<const char16_t*>(title));
}

HWND WINAPI FindWindowExA(HWND parent, HWND after, LPCSTR class_name, LPCSTR title)
{
    std::u16string wide_class = class_name != nullptr ? Utf8ToUtf16(class_name, strlen(class_name)) : u"";
    std::u16string wide_title = title != nullptr ? Utf8ToUtf16(title, strlen(title)) : u"";
    // Null must stay null, as it means "any", while an empty string matches only an empty class or
    // title. The converted strings alone could not tell the two apart.
    return FindWindowExW(parent, after,
        class_name != nullptr ? reinterpret_cast<LPCWSTR>(wide_class.c_str()) : nullptr,
        title != nullptr ? reinterpret_cast<LPCWSTR>(wide_title.c_str()) : nullptr);
}

HWND WINAPI FindWindowW(LPCWSTR class_name, LPCWSTR title)
{
    return FindWindowExW(nullptr, nullptr, class_name, title);
}

HWND WINAPI FindWindowA(LPCSTR class_name, LPCSTR title)
{
    return FindWindowExA(nullptr, nullptr, class_name, title);
}

LONG_PTR WINAPI GetWindowLongPtrW(HWND handle, int index)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // A window being destroyed still reads its data in its last messages.
    Window* window = FindAny(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        // The state bits are added from the record's flags, as the stored style does not follow
        // them.
        return LONG_PTR(window->style | (window->visible ? WS_VISIBLE : 0)
            | (window->iconic ? WS_MINIMIZE : 0) | (window->enabled ? 0 : WS_DISABLED));
    case GWL_EXSTYLE:
        return LONG_PTR(window->ex_style);
    case GWL_USERDATA:
        return window->user_data;
    case GWLP_WNDPROC:
        return LONG_PTR(reinterpret_cast<intptr_t>(window->procedure));
    default:
        // Asked before the extra bytes, so an index that DialogSlot knows is not read as one of
        // the class's slots.
        if (LONG_PTR* slot = DialogSlot(handle, index)) return *slot;
        // The index is a byte offset and must be a multiple of 4 within the extra bytes: with 8
        // extra bytes, 0 and 4 are valid.
        if (index >= 0 && size_t(index / 4) < window->extra.size() && index % 4 == 0)
            return window->extra[size_t(index / 4)];
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrW(HWND handle, int index, LONG_PTR value)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // Unlike reading, writing is refused for a window being destroyed.
    Window* window = Find(handle);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Fetched first, as the value is returned after the change.
    LONG_PTR previous = GetWindowLongPtrW(handle, index);
    if (index == GWL_STYLE || index == GWL_EXSTYLE) NoteDesktopChanged();
    switch (index) {
    case GWL_STYLE:
        // These three bits are kept as flags elsewhere, so writing a style neither shows,
        // minimizes nor disables a window; ShowWindow and EnableWindow do that.
        window->style = DWORD(value) & ~DWORD(WS_VISIBLE | WS_MINIMIZE | WS_DISABLED);
        // A new style can change the frame's width and so the client area's size.
        SyncSurface(*window);
        break;
    case GWL_EXSTYLE: {
        DWORD old = window->ex_style;
        window->ex_style = DWORD(value);
        // A window that stops being layered forgets its layered picture.
        if ((old & WS_EX_LAYERED) != 0 && (window->ex_style & WS_EX_LAYERED) == 0) {
            window->has_alpha = false;
            window->has_picture = false;
            InvalidateAll(*window, true);
        }
        SyncSurface(*window);
        break;
    }
    case GWL_USERDATA:
        window->user_data = value;
        break;
    case GWLP_WNDPROC:
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    default:
        if (LONG_PTR* slot = DialogSlot(handle, index)) {
            *slot = value;
            break;
        }
        if (index >= 0 && size_t(index / 4) < window->extra.size() && index % 4 == 0) {
            // A slot holds 32 bits, so a wider value is cut.
            window->extra[size_t(index / 4)] = LONG(value);
            break;
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return previous;
}

LONG WINAPI GetWindowLongW(HWND handle, int index)
{
    return LONG(GetWindowLongPtrW(handle, index));
}

LONG WINAPI SetWindowLongW(HWND handle, int index, LONG value)
{
    return LONG(SetWindowLongPtrW(handle, index, value));
}

namespace {

// Whether a command is one of the items of a window's system menu.
bool IsSystemMenuItem(UINT item)
{
    switch (item) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_MINIMIZE:
    case SC_MAXIMIZE:
    case SC_CLOSE:
    case SC_RESTORE:
        return true;
    default:
        return false;
    }
}

} // namespace

HMENU WINAPI GetSystemMenu(HWND handle, BOOL revert)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr) return nullptr;
    if (revert) {
        // Forgetting the changes makes the items enabled again, as an item without an entry counts
        // as enabled.
        window->system_menu.clear();
        return nullptr;
    }
    // A window's system menu is named by the window's own handle.
    return reinterpret_cast<HMENU>(handle);
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(reinterpret_cast<HWND>(menu));
    // Items are known by their command only; a position or an unknown command gives -1, which no
    // state can be.
    if (window == nullptr || (flags & MF_BYPOSITION) != 0 || !IsSystemMenuItem(item)) return -1;
    // Makes an entry of 0 for an item not yet changed, and 0 is the enabled state, so the previous
    // state comes out right.
    UINT& state = window->system_menu[item];
    UINT previous = state;
    state = flags & (MF_GRAYED | MF_DISABLED);
    return BOOL(previous);
}

// Reads without making an entry. UINT(-1) has every bit set, so test for it before testing the
// greyed and disabled bits.
UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(reinterpret_cast<HWND>(menu));
    if (window == nullptr || (flags & MF_BYPOSITION) != 0 || !IsSystemMenuItem(item))
        return UINT(-1);
    auto found = window->system_menu.find(item);
    return found != window->system_menu.end() ? found->second : MF_ENABLED;
}

LONG WINAPI GetWindowLongA(HWND handle, int index)
{
    return GetWindowLongW(handle, index);
}

LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value)
{
    return SetWindowLongW(handle, index, value);
}

BOOL WINAPI SetWindowTextW(HWND handle, LPCWSTR text)
{
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        if (window == nullptr) return FALSE;
        window->title = text != nullptr ? text : u"";
        // The title is part of what ShownWindows reports.
        NoteDesktopChanged();
    }
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text)
{
    std::u16string wide = text != nullptr ? Utf8ToUtf16(text, strlen(text)) : u"";
    return SetWindowTextW(handle, wide.c_str());
}

int WINAPI GetWindowTextW(HWND handle, LPWSTR buffer, int size)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr || buffer == nullptr || size <= 0) return 0;
    // Leaves room for the terminator: a buffer of 5 gets "Hell" of "Hello", and 4 is returned.
    int count = std::min(int(window->title.size()), size - 1);
    memcpy(buffer, window->title.data(), sizeof(WCHAR) * size_t(count));
    buffer[count] = 0;
    return count;
}

HWND WINAPI SetCapture(HWND handle)
{
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        if (Find(handle) == nullptr) return nullptr;
        previous = TheDesktop().capture;
        TheDesktop().capture = handle;
    }
    // Sent after the lock is released, when the capture already belongs to the new window. Taking
    // the capture again for the same window sends nothing.
    if (previous != nullptr && previous != handle)
        Call(previous, WM_CAPTURECHANGED, 0, LPARAM(reinterpret_cast<intptr_t>(handle)));
    return previous;
}

BOOL WINAPI ReleaseCapture(void)
{
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        // Releases whichever window holds the capture; without one nothing is sent.
        previous = TheDesktop().capture;
        TheDesktop().capture = nullptr;
    }
    if (previous != nullptr) Call(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return TheDesktop().capture;
}

HWND WINAPI SetFocus(HWND handle)
{
    HWND previous;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        // Null is allowed and leaves no window with the focus.
        if (handle != nullptr && Find(handle) == nullptr) return nullptr;
        previous = TheDesktop().focus;
        if (previous == handle) return previous;
        // Stored before the messages, so a procedure that calls GetFocus sees the new window, and
        // one that sets the focus elsewhere is not overruled afterwards.
        TheDesktop().focus = handle;
    }
    // The loser hears first and gets the new window in its wParam; the winner then gets the old
    // one.
    if (previous != nullptr && IsWindow(previous))
        Call(previous, WM_KILLFOCUS, WPARAM(reinterpret_cast<uintptr_t>(handle)), 0);
    if (handle != nullptr)
        Call(handle, WM_SETFOCUS, WPARAM(reinterpret_cast<uintptr_t>(previous)), 0);
    return previous;
}

HWND WINAPI GetFocus(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return TheDesktop().focus;
}

HWND WINAPI GetActiveWindow(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return TheDesktop().active;
}

// No other program shares this desktop, so the foreground window is the active one.
HWND WINAPI GetForegroundWindow(void)
{
    return GetActiveWindow();
}

BOOL WINAPI SetForegroundWindow(HWND handle)
{
    if (!IsWindow(handle)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Activate(handle);
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT x_rect, DWORD style, BOOL, DWORD ex_style)
{
    if (x_rect == nullptr) return FALSE;
    // The same insets ClientRect takes off are added here, so a window of the resulting size has
    // the client area asked for. A client of 800 by 600 with a sizing frame and caption becomes
    // -8,-31 to 808,608, which is 816 by 639.
    Insets insets = FrameInsets(style, ex_style);
    x_rect->left -= insets.left;
    x_rect->top -= insets.top;
    x_rect->right += insets.right;
    x_rect->bottom += insets.bottom;
    return TRUE;
}

BOOL WINAPI SetLayeredWindowAttributes(HWND handle, COLORREF, BYTE alpha, DWORD flags)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr || (window->ex_style & WS_EX_LAYERED) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A constant alpha replaces a picture set by UpdateLayeredWindow, and the client surface shows
    // again.
    window->has_picture = false;
    window->has_alpha = (flags & LWA_ALPHA) != 0;
    window->alpha = alpha;
    NoteDesktopChanged();
    return TRUE;
}

BOOL WINAPI GetLayeredWindowAttributes(HWND handle, COLORREF* r_key, BYTE* r_alpha, DWORD* r_flags)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    // Fails for a window that has a picture or was given no alpha.
    if (window == nullptr || !window->has_alpha) return FALSE;
    if (r_key != nullptr) *r_key = 0;
    if (r_alpha != nullptr) *r_alpha = window->alpha;
    if (r_flags != nullptr) *r_flags = LWA_ALPHA;
    return TRUE;
}

// Replaces the window's whole look by a copy of the source bitmap and may move and size it at the
// same time. The copy means that later drawing into the bitmap does not show until the next call.
BOOL WINAPI UpdateLayeredWindow(HWND handle, HDC, POINT* position, SIZE* size, HDC source,
    POINT* source_point, COLORREF, BLENDFUNCTION* blend, DWORD)
{
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        Window* window = Find(handle);
        if (window == nullptr || (window->ex_style & WS_EX_LAYERED) == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    if (position != nullptr || size != nullptr) {
        RECT frame;
        GetWindowRect(handle, &frame);
        int x = position != nullptr ? position->x : frame.left;
        int y = position != nullptr ? position->y : frame.top;
        int width = size != nullptr ? size->cx : frame.right - frame.left;
        int height = size != nullptr ? size->cy : frame.bottom - frame.top;
        // Done without the lock, as it sends messages. The flags keep the procedure from changing
        // the size and the client area from being invalidated, since the picture is what shows.
        SetWindowPos(handle, nullptr, x, y, width, height,
            SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOSENDCHANGING);
    }
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // The messages may have destroyed the window, so the earlier check no longer holds.
    Window* window = Find(handle);
    if (window == nullptr) return FALSE;
    uint32_t* pixels;
    int width, height, stride;
    bool top_down;
    if (source == nullptr
        || !BitmapPixels(SelectedBitmap(source), pixels, width, height, stride, top_down)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int sx = source_point != nullptr ? source_point->x : 0,
        sy = source_point != nullptr ? source_point->y : 0;
    int frame_width = window->frame.right - window->frame.left;
    int frame_height = window->frame.bottom - window->frame.top;
    window->picture.width = frame_width;
    window->picture.height = frame_height;
    // Starts fully transparent; parts of the window the bitmap does not reach stay so.
    window->picture.pixels.assign(size_t(frame_width) * size_t(frame_height), 0);
    for (int y = 0; y < frame_height && sy + y < height; y++) {
        // Bitmaps stored bottom-up hold their last row first: in one 100 rows high, row 0 of the
        // picture is read from row 99.
        int row = top_down ? sy + y : height - 1 - (sy + y);
        if (row < 0) continue;
        for (int x = 0; x < frame_width && sx + x < width; x++)
            if (sx + x >= 0)
                window->picture.pixels[size_t(y) * frame_width + x]
                    = pixels[size_t(row) * width + sx + x];
    }
    // From here on the picture is shown in place of the surface and of the constant alpha.
    window->has_picture = true;
    window->has_alpha = false;
    NoteDesktopChanged();
    window->picture_alpha = blend != nullptr ? blend->SourceConstantAlpha : 255;
    return TRUE;
}

int WINAPI SetWindowRgn(HWND handle, HRGN region, BOOL)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Window* window = Find(handle);
    if (window == nullptr) return 0;
    // The region takes part in composing and in finding the window under a point.
    NoteDesktopChanged();
    if (region == nullptr) {
        window->has_region = false;
        window->region = Region();
        return 1;
    }
    Region* source = AsRegion(region);
    if (source == nullptr) return 0;
    window->has_region = true;
    // The contents are copied into the record, and the handle is then deleted. On success the
    // caller must not use or delete the region any more; on failure it stays the caller's.
    window->region = *source;
    DeleteObject(region); // the window owns the region now
    return 1;
}

int WINAPI GetSystemMetrics(int index)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    RECT screen = VirtualScreen();
    const Monitor& primary = Primary();
    // Only some of the platform's numbers are known here; any other index gives 0. The caption and
    // frame sizes are the constants FrameInsets uses.
    switch (index) {
    case SM_CXSCREEN:
        return primary.rect.right - primary.rect.left;
    case SM_CYSCREEN:
        return primary.rect.bottom - primary.rect.top;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CYSMCAPTION:
        return kToolCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return kFixedFrame;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
        return kSizingFrame;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_XVIRTUALSCREEN:
        return screen.left;
    case SM_YVIRTUALSCREEN:
        return screen.top;
    case SM_CXVIRTUALSCREEN:
        return screen.right - screen.left;
    case SM_CYVIRTUALSCREEN:
        return screen.bottom - screen.top;
    case SM_SWAPBUTTON:
        return ButtonsSwapped() ? 1 : 0;
    case SM_CMONITORS:
        return int(TheDesktop().monitors.size());
    default:
        return 0;
    }
}

UINT WINAPI GetCaretBlinkTime(void)
{
    return 530;
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT, LPVOID data, UINT)
{
    // The work area of the primary monitor is the one setting supported; other actions return
    // FALSE.
    if (action != SPI_GETWORKAREA || data == nullptr) return FALSE;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    for (const Monitor& monitor : TheDesktop().monitors)
        if (monitor.primary) *static_cast<RECT*>(data) = monitor.work;
    return TRUE;
}

BOOL WINAPI MessageBeep(UINT)
{
    return TRUE;
}

BOOL WINAPI Beep(DWORD, DWORD)
{
    return TRUE;
}

// The lock is released while the procedure runs, so it may call back and even change the monitors.
BOOL WINAPI EnumDisplayMonitors(HDC, LPCRECT, MONITORENUMPROC procedure, LPARAM data)
{
    size_t count;
    {
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        count = TheDesktop().monitors.size();
    }
    for (size_t index = 0; index < count; index++) {
        RECT rect;
        {
            std::lock_guard<std::recursive_mutex> hold(DesktopLock());
            // Checked on each turn, because the procedure may have made the list shorter.
            if (index >= TheDesktop().monitors.size()) break;
            rect = TheDesktop().monitors[index].rect;
        }
        // Handles are index + 1, so that none is null. A FALSE from the procedure ends the
        // listing.
        if (!procedure(reinterpret_cast<HMONITOR>(uintptr_t(index + 1)), nullptr, &rect, data))
            break;
    }
    return TRUE;
}

BOOL WINAPI GetMonitorInfoW(HMONITOR handle, LPMONITORINFO r_information)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    size_t index = size_t(reinterpret_cast<uintptr_t>(handle));
    auto& monitors = TheDesktop().monitors;
    // Handle 0 is null, and one past the end belongs to a longer list that was replaced. A larger
    // structure is accepted, as only the common fields are filled.
    if (r_information == nullptr || index == 0 || index > monitors.size()
        || r_information->cbSize < sizeof(MONITORINFO))
        return FALSE;
    const Monitor& monitor = monitors[index - 1];
    r_information->rcMonitor = monitor.rect;
    r_information->rcWork = monitor.work;
    r_information->dwFlags = monitor.primary ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

BOOL WINAPI GetMonitorInfoA(HMONITOR handle, LPMONITORINFO r_information)
{
    return GetMonitorInfoW(handle, r_information);
}

// A monitor that contains the point is returned at once, whatever the flags say; they decide only
// about points outside all monitors.
HMONITOR WINAPI MonitorFromPoint(POINT point, DWORD flags)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto& monitors = TheDesktop().monitors;
    size_t primary = 0, nearest = 0;
    int64_t nearest_distance = INT64_MAX;
    for (size_t index = 0; index < monitors.size(); index++) {
        const RECT& rect = monitors[index].rect;
        if (monitors[index].primary) primary = index;
        if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top
            && point.y < rect.bottom)
            return reinterpret_cast<HMONITOR>(uintptr_t(index + 1));
        // Distance to the nearest pixel of the monitor, 0 within its span. The right edge is
        // exclusive, hence the + 1: with a right edge of 1920, x = 1920 is 1 away.
        int64_t dx = point.x < rect.left ? rect.left - point.x
            : point.x >= rect.right      ? point.x - rect.right + 1
                                         : 0;
        int64_t dy = point.y < rect.top ? rect.top - point.y
            : point.y >= rect.bottom    ? point.y - rect.bottom + 1
                                        : 0;
        // Squares are enough for comparing, and 64 bits hold them. On a tie the monitor listed
        // first is kept.
        if (dx * dx + dy * dy < nearest_distance) {
            nearest_distance = dx * dx + dy * dy;
            nearest = index;
        }
    }
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    return reinterpret_cast<HMONITOR>(
        uintptr_t((flags == MONITOR_DEFAULTTONEAREST ? nearest : primary) + 1));
}

HMONITOR WINAPI MonitorFromWindow(HWND handle, DWORD flags)
{
    RECT frame;
    // Without a usable window the primary monitor is asked for, not the one the flags name.
    if (!GetWindowRect(handle, &frame)) return MonitorFromPoint({ 0, 0 }, MONITOR_DEFAULTTOPRIMARY);
    // The window's centre decides, not the largest overlap.
    return MonitorFromPoint(
        { (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2 }, flags);
}

LONG WINAPI GetDpiForMonitor(HMONITOR handle, int, UINT* r_dpi_x, UINT* r_dpi_y)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    size_t index = size_t(reinterpret_cast<uintptr_t>(handle));
    auto& monitors = TheDesktop().monitors;
    if (index == 0 || index > monitors.size() || r_dpi_x == nullptr || r_dpi_y == nullptr)
        return LONG(0x80070057); // E_INVALIDARG
    *r_dpi_x = *r_dpi_y = monitors[index - 1].dpi;
    return 0;
}

BOOL WINAPI SetProcessDPIAware(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    TheDesktop().dpi_aware = true;
    return TRUE;
}

BOOL WINAPI IsProcessDPIAware(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return TheDesktop().dpi_aware;
}

// Test control.

void QVWin32SetMonitors(const QVWin32Monitor* monitors, unsigned count)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto& list = TheDesktop().monitors;
    // The old handles now mean whatever stands at their index in the new list.
    list.clear();
    bool primary_given = false;
    for (unsigned index = 0; monitors != nullptr && index < count; index++) {
        const QVWin32Monitor& each = monitors[index];
        // A dpi of 0 means 96. If several monitors are marked primary, the first one keeps the
        // mark; if none is, the first in the list gets it below.
        list.push_back({ { each.left, each.top, each.right, each.bottom },
            { each.work_left, each.work_top, each.work_right, each.work_bottom },
            each.dpi != 0 ? each.dpi : 96, each.primary != 0 && !primary_given });
        primary_given = primary_given || each.primary != 0;
    }
    if (!list.empty() && !primary_given) list.front().primary = true;
    // An empty list restores the default monitor (TheDesktop makes it).
    // Every top-level window hears of the change.
    const RECT screen = Primary().rect;
    // Posting under the lock is possible because it runs no procedure, so the map does not change
    // during the loop. The 32 is the colour depth in bits.
    for (auto& [handle, record] : TheDesktop().windows)
        if (record->parent == nullptr && !record->destroying)
            PostMessageW(handle, WM_DISPLAYCHANGE, 32,
                MAKELPARAM(screen.right - screen.left, screen.bottom - screen.top));
}

// Moves the clock on without waiting: timers fall due, new messages carry later times, and a
// GetMessageW that is waiting uses up its idle limit.
void QVWin32AdvanceTickCount(DWORD milliseconds)
{
    TickOffset() += milliseconds;
}

// Read once at the start of each GetMessageW, so a call already waiting keeps its old limit.
void QVWin32SetIdleLimit(DWORD milliseconds)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    TheDesktop().idle_limit = milliseconds;
}

BOOL QVWin32DesktopShown(void)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // BackendReady comes first, since it opens the display when nothing has asked for a window
    // yet.
    return BackendReady() && DisplayActive();
}

BOOL QVWin32InputExpected(void)
{
    if (QVWin32DesktopShown()) return TRUE;
    return TimedInputWaiting() ? TRUE : FALSE;
}

// Whether waiting for a message makes sense at all. The checks cover a shown display, timed input,
// waiting or posted work, a timer still to come and finally a message-only window of this thread.
BOOL QVWin32InputCanArrive(void)
{
    if (QVWin32InputExpected()) return TRUE;
    const int thread = int(GetCurrentThreadId());
    int next_timer = -1;
    // A next_timer of 0 or more means a timer is running, which will bring a message even though
    // nothing waits now.
    if (WindowWorkWaiting(thread, next_timer) || next_timer >= 0) return TRUE;
    if (PostedWaiting(thread)) return TRUE;
    // A message-only window is where other threads post their news (a
    // browser's page loads): while one lives, more can come.
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    for (auto& [handle, record] : TheDesktop().windows)
        if (record->thread == thread && record->message_only && !record->destroying) return TRUE;
    return FALSE;
}

// Writes width times height pixels, rows from the top without gaps; the caller provides the room.
// Composes from the windows' current surfaces and sends no WM_PAINT, so what is still waiting to
// be painted shows its old pixels.
BOOL QVWin32ReadDesktop(int x, int y, int width, int height, uint32_t* r_pixels)
{
    if (r_pixels == nullptr || width <= 0 || height <= 0) return FALSE;
    std::vector<uint32_t> pixels;
    ComposeDesktop({ x, y, x + width, y + height }, pixels);
    memcpy(r_pixels, pixels.data(), pixels.size() * sizeof(uint32_t));
    return TRUE;
}

uint32_t QVWin32ReadDesktopPixel(int x, int y)
{
    // A place outside the monitors where no window shows reads as 0 too.
    uint32_t pixel = 0;
    QVWin32ReadDesktop(x, y, 1, 1, &pixel);
    return pixel;
}

void QVWin32DeactivateApplication(void)
{
    // With no new window the active one loses its activation and the top-level windows are told
    // that the program became inactive.
    Activate(nullptr);
}

void QVWin32ChangeSystemLook(BOOL theme)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // Posted, not sent, so the programs hear of it when they next fetch messages. Children are
    // left out and have to learn it from their parent.
    for (auto& [handle, record] : TheDesktop().windows)
        if (record->parent == nullptr && !record->destroying && !record->message_only)
            PostMessageW(handle, theme ? WM_THEMECHANGED : WM_SYSCOLORCHANGE, 0, 0);
}

void QVWin32ResetDesktop(void)
{
    ResetDesktop();
}

} // extern "C"
