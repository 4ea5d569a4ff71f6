// The desktop shown on an X display (QV_WIN32_BACKEND=x11): every shown
// window of the desktop gets a window of the display at its frame rectangle,
// in the desktop's z-order, shaped by its window region, showing the pixels
// the desktop composes there (frame, caption band, client area, a layered
// window already blended with what lies below it). The display's pointer,
// buttons, wheel and keys come back as the desktop's raw input, as a device
// would give it, so that the messages a program sees are the ones the test
// control's input makes; a frame the window manager moves or sizes, a close
// request and a focus change come back as the user's.
//
// Pixels reach the server through segments shared with it when it offers
// them. A plain window (opaque, no region, no shown child) is put straight
// from its surface, whose pixels move into a segment of their own, and its
// non-client area is filled with its colours: a repaint crosses memory no
// more than the drawing itself did. It is put again only when its surface
// was drawn on or its place in the window changed; a copy of many rows into
// it is put a band at a time as it is made, so that the server copies one
// band while the next is copied. Any other window is composed into the one
// of its two segments not last put and the rows that changed are put.

#include "Win32Desktop.h"
#include "Win32Internal.h"
#include "Win32X11Dnd.h"

#include <QVWin32Testing.h>

#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace win32 {

namespace {

// A segment of memory shared with the server that holds a window's pixels
// as last put (the server reads them from it itself).
struct SharedPixels {
    xcb_shm_seg_t segment { 0 };
    uint32_t* pixels { nullptr };
    size_t bytes { 0 };
    // The last put from the segment: it is read until this reply comes.
    bool put_pending { false };
    xcb_get_input_focus_cookie_t put_done {};
};

struct Mirror {
    xcb_window_t id { 0 };
    RECT frame {};
    bool mapped { false };
    bool override_redirect { false };
    bool has_region { false };
    std::vector<RECT> region;
    std::u16string title;
    // What was last put, the frame's size: in one of two shared segments
    // when the server offers them (the next pixels are composed into the
    // other, then compared with these), else here.
    SharedPixels shared[2];
    int shown_segment { -1 };
    std::vector<uint32_t> pixels;
    // A plain window is put straight from its surface, moved into a segment
    // shared with the server; its surface holds what was last put, inside
    // the client area (window coordinates) with the caption's rows from
    // caption_top down to it.
    bool from_surface { false };
    RECT client {};
    LONG caption_top { 0 };
    bool caption_active { false };
    // The surface's version and segment that the window last showed whole.
    uint64_t shown_version { 0 };
    xcb_shm_seg_t shown_surface { 0 };
    // A copy shown in bands: the version it made, if it started from what
    // was shown (else 0), and the row its next band starts at.
    uint64_t band_version { 0 };
    int band_row { 0 };
    uint32_t configure_sequence { 0 }; // of the last move or size asked for
};

struct Display {
    xcb_connection_t* connection { nullptr };
    xcb_screen_t* screen { nullptr };
    bool shape { false };
    bool swap_bytes { false }; // the server wants its pixels most significant byte first
    uint32_t max_request_bytes { 0 };
    xcb_atom_t protocols { 0 };
    xcb_atom_t delete_window { 0 };
    xcb_atom_t net_name { 0 };
    xcb_atom_t utf8 { 0 };
    xcb_atom_t motif_hints { 0 };
    // The system tray that docks the notification area's icons: its
    // selection, its request message and the embedding's own property.
    xcb_atom_t tray_selection { 0 };
    xcb_atom_t tray_opcode { 0 };
    xcb_atom_t xembed_info { 0 };
    struct TrayIcon {
        HWND owner;
        UINT id;
        xcb_window_t window;
        unsigned changes; // the icon's changes it last showed
        // The last press of a button on it, for double clicks.
        uint8_t last_button;
        xcb_timestamp_t last_press;
    };
    std::vector<TrayIcon> tray;
    uint64_t shown_icons { UINT64_MAX };
    xkb_context* xkb { nullptr };
    xkb_keymap* keymap { nullptr };
    std::map<HWND, Mirror> mirrors;
    std::vector<HWND> order; // as last stacked, the top first
    HWND focused { nullptr };
    uint64_t shown_changes { UINT64_MAX };
    // A window's pixels as last composed when they go inside the requests,
    // kept for the next window so that a pass allocates nothing.
    std::vector<uint32_t> composed;
    // Frame changes and close requests waiting for the input before them.
    std::deque<xcb_generic_event_t*> deferred;
    // Pixels go through a segment shared with the server, one a window,
    // when it offers them and takes pixels in this byte order; otherwise
    // inside the requests.
    bool shm { false };
    bool lost_said { false };
    // Which opening of a display this is: segments of surfaces made for an
    // earlier one are not this connection's.
    uint64_t generation { 0 };
};

Display& TheDisplay()
{
    static auto* display = new Display;
    return *display;
}

std::atomic<bool> s_running { false };
uint64_t s_openings = 0;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The virtual key (and whether it is an extended key) of a key symbol of
// the key's first level; 0 for a key without one.
unsigned VirtualKey(xkb_keysym_t symbol, bool& r_extended)
{
    r_extended = false;
    if (symbol >= XKB_KEY_a && symbol <= XKB_KEY_z) return 'A' + (symbol - XKB_KEY_a);
    if (symbol >= XKB_KEY_A && symbol <= XKB_KEY_Z) return 'A' + (symbol - XKB_KEY_A);
    if (symbol >= XKB_KEY_0 && symbol <= XKB_KEY_9) return '0' + (symbol - XKB_KEY_0);
    if (symbol >= XKB_KEY_F1 && symbol <= XKB_KEY_F24) return VK_F1 + (symbol - XKB_KEY_F1);
    if (symbol >= XKB_KEY_KP_0 && symbol <= XKB_KEY_KP_9)
        return VK_NUMPAD0 + (symbol - XKB_KEY_KP_0);
    struct Row {
        xkb_keysym_t symbol;
        unsigned key;
        bool extended;
    };
    static const Row rows[] = {
        { XKB_KEY_BackSpace, VK_BACK, false },
        { XKB_KEY_Tab, VK_TAB, false },
        { XKB_KEY_ISO_Left_Tab, VK_TAB, false },
        { XKB_KEY_Return, VK_RETURN, false },
        { XKB_KEY_KP_Enter, VK_RETURN, true },
        { XKB_KEY_Escape, VK_ESCAPE, false },
        { XKB_KEY_space, VK_SPACE, false },
        { XKB_KEY_Shift_L, VK_LSHIFT, false },
        { XKB_KEY_Shift_R, VK_RSHIFT, false },
        { XKB_KEY_Control_L, VK_LCONTROL, false },
        { XKB_KEY_Control_R, VK_RCONTROL, true },
        { XKB_KEY_Alt_L, VK_LMENU, false },
        // The right Alt, AltGr on layouts that have it, is sent as the
        // system sends its right Alt; the keyboard layout makes it AltGr.
        { XKB_KEY_Alt_R, VK_RMENU, true },
        { XKB_KEY_ISO_Level3_Shift, VK_RMENU, true },
        { XKB_KEY_Super_L, VK_LWIN, true },
        { XKB_KEY_Super_R, VK_RWIN, true },
        { XKB_KEY_Menu, VK_APPS, true },
        { XKB_KEY_Caps_Lock, VK_CAPITAL, false },
        { XKB_KEY_Num_Lock, VK_NUMLOCK, true },
        { XKB_KEY_Scroll_Lock, VK_SCROLL, false },
        { XKB_KEY_Pause, VK_PAUSE, false },
        { XKB_KEY_Print, VK_SNAPSHOT, true },
        { XKB_KEY_Left, VK_LEFT, true },
        { XKB_KEY_Up, VK_UP, true },
        { XKB_KEY_Right, VK_RIGHT, true },
        { XKB_KEY_Down, VK_DOWN, true },
        { XKB_KEY_Home, VK_HOME, true },
        { XKB_KEY_End, VK_END, true },
        { XKB_KEY_Prior, VK_PRIOR, true },
        { XKB_KEY_Next, VK_NEXT, true },
        { XKB_KEY_Insert, VK_INSERT, true },
        { XKB_KEY_Delete, VK_DELETE, true },
        // The keypad without Num Lock: its keys' navigation forms.
        { XKB_KEY_KP_Left, VK_LEFT, false },
        { XKB_KEY_KP_Up, VK_UP, false },
        { XKB_KEY_KP_Right, VK_RIGHT, false },
        { XKB_KEY_KP_Down, VK_DOWN, false },
        { XKB_KEY_KP_Home, VK_HOME, false },
        { XKB_KEY_KP_End, VK_END, false },
        { XKB_KEY_KP_Prior, VK_PRIOR, false },
        { XKB_KEY_KP_Next, VK_NEXT, false },
        { XKB_KEY_KP_Insert, VK_INSERT, false },
        { XKB_KEY_KP_Delete, VK_DELETE, false },
        { XKB_KEY_KP_Begin, VK_CLEAR, false },
        { XKB_KEY_KP_Multiply, VK_MULTIPLY, false },
        { XKB_KEY_KP_Add, VK_ADD, false },
        { XKB_KEY_KP_Subtract, VK_SUBTRACT, false },
        { XKB_KEY_KP_Decimal, VK_DECIMAL, false },
        { XKB_KEY_KP_Divide, VK_DIVIDE, true },
        { XKB_KEY_semicolon, VK_OEM_1, false },
        { XKB_KEY_equal, VK_OEM_PLUS, false },
        { XKB_KEY_comma, VK_OEM_COMMA, false },
        { XKB_KEY_minus, VK_OEM_MINUS, false },
        { XKB_KEY_period, VK_OEM_PERIOD, false },
        { XKB_KEY_slash, VK_OEM_2, false },
        { XKB_KEY_grave, VK_OEM_3, false },
        { XKB_KEY_bracketleft, VK_OEM_4, false },
        { XKB_KEY_backslash, VK_OEM_5, false },
        { XKB_KEY_bracketright, VK_OEM_6, false },
        { XKB_KEY_apostrophe, VK_OEM_7, false },
        { XKB_KEY_less, VK_OEM_102, false },
    };
    for (const Row& row : rows)
        if (row.symbol == symbol) {
            r_extended = row.extended;
            return row.key;
        }
    return 0;
}

HWND WindowOf(const Display& display, xcb_window_t id)
{
    for (const auto& [handle, mirror] : display.mirrors)
        if (mirror.id == id) return handle;
    return nullptr;
}

void WaitForSharedPut(Display& display, SharedPixels& shared)
{
    if (!shared.put_pending) return;
    shared.put_pending = false;
    free(xcb_get_input_focus_reply(display.connection, shared.put_done, nullptr));
}

void DetachShared(Display& display, SharedPixels& shared)
{
    WaitForSharedPut(display, shared);
    if (shared.pixels == nullptr) return;
    xcb_shm_detach(display.connection, shared.segment);
    shmdt(shared.pixels);
    shared = SharedPixels();
}

// A new segment of the bytes, attached by the server (which reads it only),
// removed once both sides let go of it. False (and no more tries) when the
// server cannot attach one.
bool AttachSegment(Display& display, size_t bytes, xcb_shm_seg_t& r_segment, void*& r_at)
{
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    void* at = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void*>(-1);
    bool attached = false;
    xcb_shm_seg_t segment = 0;
    if (at != reinterpret_cast<void*>(-1)) {
        segment = xcb_generate_id(display.connection);
        xcb_generic_error_t* error = xcb_request_check(
            display.connection, xcb_shm_attach_checked(display.connection, segment, uint32_t(id), 1));
        attached = error == nullptr;
        free(error);
    }
    if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        if (at != reinterpret_cast<void*>(-1)) shmdt(at);
        display.shm = false;
        return false;
    }
    r_segment = segment;
    r_at = at;
    return true;
}

// Gives the segment exactly the bytes, attached by the server, and waits
// until the server has read the last put from it, so that it can be
// written. False (and no more tries) when the server cannot attach one.
bool SharedSegment(Display& display, SharedPixels& shared, size_t bytes)
{
    if (!display.shm || bytes == 0) return false;
    if (shared.bytes == bytes) {
        WaitForSharedPut(display, shared);
        return true;
    }
    DetachShared(display, shared);
    void* at = nullptr;
    xcb_shm_seg_t segment = 0;
    if (!AttachSegment(display, bytes, segment, at)) return false;
    shared.segment = segment;
    shared.pixels = static_cast<uint32_t*>(at);
    shared.bytes = bytes;
    return true;
}

// A surface's pixels in a segment the server has attached (read only).
struct SharedSurface : SharedSurfaceMemory {
    xcb_shm_seg_t segment { 0 };
    uint64_t generation { 0 };
    SharedSurface(const SharedSurface&) = delete;
    SharedSurface& operator=(const SharedSurface&) = delete;
    SharedSurface() = default;
    ~SharedSurface() override
    {
        // A put from it that the server has not read yet still reads it:
        // the server lets go of its side after that.
        Display& display = TheDisplay();
        if (display.connection != nullptr && display.generation == generation) {
            xcb_shm_detach(display.connection, segment);
            xcb_flush(display.connection);
        }
        shmdt(pixels);
    }
};

// The surface's pixels in a segment of this connection's, moved there if
// they are not yet; null when no segment can be had.
const SharedSurface* ShareSurface(Display& display, Surface& surface)
{
    auto* shared = dynamic_cast<SharedSurface*>(surface.shared.get());
    if (shared != nullptr && shared->generation == display.generation) return shared;
    if (!display.shm) return nullptr;
    auto memory = std::make_unique<SharedSurface>();
    void* at = nullptr;
    if (!AttachSegment(display, size_t(surface.width) * size_t(surface.height) * 4,
            memory->segment, at))
        return nullptr;
    memory->pixels = static_cast<uint32_t*>(at);
    memory->generation = display.generation;
    shared = memory.get();
    surface.Share(std::move(memory));
    return shared;
}

// The segment that holds what was last put, or null.
const SharedPixels* ShownSegment(const Mirror& mirror)
{
    return mirror.shown_segment >= 0 ? &mirror.shared[mirror.shown_segment] : nullptr;
}

// Whether the window holds the pixels of its whole frame as last put.
bool HasPixels(const Mirror& mirror)
{
    size_t count = size_t(mirror.frame.right - mirror.frame.left)
        * size_t(mirror.frame.bottom - mirror.frame.top);
    const SharedPixels* shown = ShownSegment(mirror);
    return shown != nullptr ? shown->bytes == count * 4 : mirror.pixels.size() == count;
}

// Puts the rows from first to last (inclusive) of an image of width x
// height pixels held in a segment, in one request, the image's top left at
// x, y in the window.
void PutSegmentRows(Display& display, xcb_window_t window, xcb_shm_seg_t segment, int width,
    int height, int first, int last, int x, int y)
{
    if (width <= 0 || first > last) return;
    xcb_gcontext_t gc = xcb_generate_id(display.connection);
    xcb_create_gc(display.connection, gc, window, 0, nullptr);
    xcb_shm_put_image(display.connection, window, gc, uint16_t(width), uint16_t(height), 0,
        uint16_t(first), uint16_t(width), uint16_t(last - first + 1), int16_t(x),
        int16_t(y + first), display.screen->root_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
    xcb_free_gc(display.connection, gc);
}

// Fills the non-client area of a window put from its surface, within the
// rows from first to last, with the frame's and the caption's colours.
void FillNonClient(Display& display, const Mirror& mirror, int first, int last)
{
    int width = mirror.frame.right - mirror.frame.left;
    int height = mirror.frame.bottom - mirror.frame.top;
    const RECT& client = mirror.client;
    const struct {
        RECT area;
        uint32_t colour;
    } parts[] = {
        { { 0, 0, width, mirror.caption_top }, kFrameColor },
        { { 0, mirror.caption_top, width, client.top }, CaptionColor(mirror.caption_active) },
        { { 0, client.top, client.left, client.bottom }, kFrameColor },
        { { client.right, client.top, width, client.bottom }, kFrameColor },
        { { 0, client.bottom, width, height }, kFrameColor },
    };
    xcb_gcontext_t gc = 0;
    for (const auto& part : parts) {
        LONG top = std::max<LONG>(part.area.top, first);
        LONG bottom = std::min<LONG>(part.area.bottom, last + 1);
        if (part.area.left >= part.area.right || top >= bottom) continue;
        // The screen's pixels are the colours' red, green and blue.
        uint32_t pixel = part.colour & 0xFFFFFFu;
        if (gc == 0) {
            gc = xcb_generate_id(display.connection);
            xcb_create_gc(display.connection, gc, mirror.id, XCB_GC_FOREGROUND, &pixel);
        } else {
            xcb_change_gc(display.connection, gc, XCB_GC_FOREGROUND, &pixel);
        }
        xcb_rectangle_t rectangle = { int16_t(part.area.left), int16_t(top),
            uint16_t(part.area.right - part.area.left), uint16_t(bottom - top) };
        xcb_poly_fill_rectangle(display.connection, mirror.id, gc, 1, &rectangle);
    }
    if (gc != 0) xcb_free_gc(display.connection, gc);
}

// Shows the rows from first to last of a window put from its surface: the
// client area's from the segment the surface is held in, the non-client
// colours around them.
void ShowSurfaceRows(Display& display, const Mirror& mirror, xcb_shm_seg_t segment, int first, int last)
{
    FillNonClient(display, mirror, first, last);
    const RECT& client = mirror.client;
    int top = std::max<int>(first, client.top);
    int bottom = std::min<int>(last, client.bottom - 1);
    PutSegmentRows(display, mirror.id, segment, client.right - client.left,
        client.bottom - client.top, top - client.top, bottom - client.top, client.left, client.top);
}

// The surface of a window put from it, held in this connection's segment
// and of the client area's size; null when it no longer is.
const SharedSurface* ShownSurface(const Display& display, const Mirror& mirror, HWND handle)
{
    Surface* surface = WindowSurface(handle);
    auto* shared
        = surface != nullptr ? dynamic_cast<const SharedSurface*>(surface->shared.get()) : nullptr;
    if (shared == nullptr || shared->generation != display.generation
        || surface->width != mirror.client.right - mirror.client.left
        || surface->height != mirror.client.bottom - mirror.client.top)
        return nullptr;
    return shared;
}

// Puts a plain window straight from its surface (held in a segment) and
// fills its non-client area: what the desktop composes there is the same,
// the surface's pixels with their alpha byte set, which a screen of depth
// 24 does not show. False when the surface cannot be had so.
bool PutSurface(Display& display, Mirror& mirror, const ShownWindow& shown)
{
    int width = mirror.frame.right - mirror.frame.left;
    int height = mirror.frame.bottom - mirror.frame.top;
    RECT client = { shown.client.left - mirror.frame.left, shown.client.top - mirror.frame.top,
        shown.client.right - mirror.frame.left, shown.client.bottom - mirror.frame.top };
    if (client.right <= client.left || client.bottom <= client.top || width > 0xFFFF
        || height > 0xFFFF)
        return false;
    Surface* surface = WindowSurface(shown.handle);
    if (surface == nullptr || surface->width != client.right - client.left
        || surface->height != client.bottom - client.top)
        return false;
    const SharedSurface* shared = ShareSurface(display, *surface);
    if (shared == nullptr) return false;
    LONG caption_top = std::clamp<LONG>(shown.caption_top - mirror.frame.top, 0, client.top);
    // Nothing to put when the window shows the surface as it is, in the
    // same place (what is uncovered is put on its exposure).
    if (mirror.from_surface && mirror.mapped && mirror.shown_version == surface->version
        && mirror.shown_surface == shared->segment && caption_top == mirror.caption_top
        && shown.caption_active == mirror.caption_active
        && memcmp(&client, &mirror.client, sizeof client) == 0)
        return true;
    if (!mirror.from_surface) {
        for (SharedPixels& each : mirror.shared)
            DetachShared(display, each);
        mirror.shown_segment = -1;
        std::vector<uint32_t>().swap(mirror.pixels);
        mirror.from_surface = true;
    }
    mirror.client = client;
    mirror.caption_top = caption_top;
    mirror.caption_active = shown.caption_active;
    if (!mirror.mapped) {
        xcb_map_window(display.connection, mirror.id);
        mirror.mapped = true;
    }
    ShowSurfaceRows(display, mirror, shared->segment, 0, height - 1);
    mirror.shown_version = surface->version;
    mirror.shown_surface = shared->segment;
    return true;
}

// Puts the rows of the window's pixels from first to last (inclusive):
// from its shared segment in one request, or else in bands that each fit
// in one request.
void PutRows(Display& display, Mirror& mirror, int first, int last)
{
    int width = mirror.frame.right - mirror.frame.left;
    if (width <= 0 || first > last) return;
    uint32_t stride = uint32_t(width) * 4;
    if (mirror.shown_segment >= 0) {
        SharedPixels& shown = mirror.shared[mirror.shown_segment];
        PutSegmentRows(display, mirror.id, shown.segment, width,
            mirror.frame.bottom - mirror.frame.top, first, last, 0, 0);
        shown.put_done = xcb_get_input_focus(display.connection);
        shown.put_pending = true;
        return;
    }
    xcb_gcontext_t gc = xcb_generate_id(display.connection);
    xcb_create_gc(display.connection, gc, mirror.id, 0, nullptr);
    int band = int(std::max<uint32_t>(1, (display.max_request_bytes - 64) / stride));
    std::vector<uint32_t> swapped;
    for (int top = first; top <= last; top += band) {
        int rows = std::min(band, last - top + 1);
        const uint32_t* source = mirror.pixels.data() + size_t(top) * width;
        if (display.swap_bytes) {
            swapped.assign(source, source + size_t(rows) * width);
            for (uint32_t& pixel : swapped)
                pixel = __builtin_bswap32(pixel);
            source = swapped.data();
        }
        xcb_put_image(display.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, mirror.id, gc, uint16_t(width),
            uint16_t(rows), 0, int16_t(top), 0, display.screen->root_depth, stride * uint32_t(rows),
            reinterpret_cast<const uint8_t*>(source));
    }
    xcb_free_gc(display.connection, gc);
}

// Composes the window's frame into the segment it did not put last, a band
// of rows at a time, and compares each band while it is fresh in the
// processor's cache with what was put, so that the pixels cross memory
// once; the segment becomes the one shown. first and last are the rows
// that changed (-1 for none). False when no segment can be had.
bool ComposeShared(Display& display, Mirror& mirror, int& r_first, int& r_last)
{
    int width = mirror.frame.right - mirror.frame.left;
    int height = mirror.frame.bottom - mirror.frame.top;
    size_t bytes = size_t(width) * size_t(height) * 4;
    int next = mirror.shown_segment == 0 ? 1 : 0;
    if (height > 0xFFFF || width > 0xFFFF || !SharedSegment(display, mirror.shared[next], bytes)) {
        mirror.shown_segment = -1;
        return false;
    }
    const SharedPixels* shown = ShownSegment(mirror);
    const uint32_t* before = shown != nullptr && shown->bytes == bytes ? shown->pixels : nullptr;
    uint32_t* after = mirror.shared[next].pixels;
    constexpr int kBandBytes = 128 * 1024;
    int band = std::max(1, kBandBytes / (width * 4));
    size_t row_bytes = size_t(width) * 4;
    r_first = r_last = -1;
    for (int top = 0; top < height; top += band) {
        int rows = std::min(band, height - top);
        ComposeDesktop({ mirror.frame.left, mirror.frame.top + top, mirror.frame.right,
                           mirror.frame.top + top + rows },
            after + size_t(top) * width);
        for (int row = top; row < top + rows; row++) {
            size_t offset = size_t(row) * width;
            if (before != nullptr && memcmp(after + offset, before + offset, row_bytes) == 0)
                continue;
            if (r_first < 0) r_first = row;
            r_last = row;
        }
    }
    mirror.shown_segment = next;
    mirror.pixels.clear();
    return true;
}

void SetTitle(Display& display, const Mirror& mirror)
{
    std::string text = Utf16ToUtf8(mirror.title.data(), mirror.title.size());
    xcb_change_property(display.connection, XCB_PROP_MODE_REPLACE, mirror.id, XCB_ATOM_WM_NAME,
        XCB_ATOM_STRING, 8, uint32_t(text.size()), text.data());
    xcb_change_property(display.connection, XCB_PROP_MODE_REPLACE, mirror.id, display.net_name,
        display.utf8, 8, uint32_t(text.size()), text.data());
}

void SetShape(Display& display, const Mirror& mirror)
{
    if (!display.shape) return;
    if (!mirror.has_region) {
        xcb_shape_mask(display.connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, mirror.id, 0, 0,
            XCB_PIXMAP_NONE);
        return;
    }
    std::vector<xcb_rectangle_t> rectangles;
    for (const RECT& each : mirror.region)
        rectangles.push_back({ int16_t(each.left), int16_t(each.top),
            uint16_t(each.right - each.left), uint16_t(each.bottom - each.top) });
    xcb_shape_rectangles(display.connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
        XCB_CLIP_ORDERING_YX_BANDED, mirror.id, 0, 0, uint32_t(rectangles.size()),
        rectangles.data());
}

void Configure(Display& display, Mirror& mirror, const RECT& frame)
{
    uint32_t values[] = { uint32_t(int32_t(frame.left)), uint32_t(int32_t(frame.top)),
        uint32_t(frame.right - frame.left), uint32_t(frame.bottom - frame.top) };
    xcb_void_cookie_t cookie = xcb_configure_window(display.connection, mirror.id,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
            | XCB_CONFIG_WINDOW_HEIGHT,
        values);
    mirror.configure_sequence = cookie.sequence;
    mirror.frame = frame;
}

Mirror Create(Display& display, const ShownWindow& shown)
{
    Mirror mirror;
    mirror.id = xcb_generate_id(display.connection);
    mirror.frame = shown.frame;
    mirror.override_redirect = shown.popup;
    xcb_connection_t* connection = display.connection;
    uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    uint32_t values[] = { XCB_BACK_PIXMAP_NONE, shown.popup ? 1u : 0u,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE
            | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS
            | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION };
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, mirror.id, display.screen->root,
        int16_t(shown.frame.left), int16_t(shown.frame.top),
        uint16_t(std::max<LONG>(1, shown.frame.right - shown.frame.left)),
        uint16_t(std::max<LONG>(1, shown.frame.bottom - shown.frame.top)), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, display.screen->root_visual, mask, values);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, mirror.id, display.protocols,
        XCB_ATOM_ATOM, 32, 1, &display.delete_window);
    X11DndMakeAware(connection, mirror.id);
    // The window draws its own frame and caption: the window manager is
    // asked for none, and to keep the place the program chose.
    uint32_t motif[5] = { 2, 0, 0, 0, 0 };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, mirror.id, display.motif_hints,
        display.motif_hints, 32, 5, motif);
    uint32_t hints[18] = {};
    hints[0] = 1 | 2; // the user's and the program's position
    hints[1] = uint32_t(int32_t(shown.frame.left));
    hints[2] = uint32_t(int32_t(shown.frame.top));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, mirror.id, XCB_ATOM_WM_NORMAL_HINTS,
        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    mirror.title = shown.title;
    SetTitle(display, mirror);
    mirror.has_region = shown.has_region;
    mirror.region = shown.region;
    SetShape(display, mirror);
    return mirror;
}

// Shows what changed on the desktop: windows made, placed, shaped, stacked,
// drawn and focused as the desktop has them.
void ShowChanges(Display& display)
{
    uint64_t changes = DesktopChanges();
    if (changes == display.shown_changes) return;
    display.shown_changes = changes;
    std::vector<ShownWindow> shown = ShownWindows();
    std::map<HWND, const ShownWindow*> wanted;
    for (const ShownWindow& each : shown)
        if (each.frame.right > each.frame.left && each.frame.bottom > each.frame.top)
            wanted[each.handle] = &each;
    for (auto each = display.mirrors.begin(); each != display.mirrors.end();) {
        if (wanted.count(each->first) == 0) {
            for (SharedPixels& shared : each->second.shared)
                DetachShared(display, shared);
            xcb_destroy_window(display.connection, each->second.id);
            each = display.mirrors.erase(each);
        } else {
            ++each;
        }
    }
    std::vector<HWND> order;
    for (const ShownWindow& each : shown) {
        if (wanted.count(each.handle) == 0) continue;
        order.push_back(each.handle);
        auto found = display.mirrors.find(each.handle);
        if (found == display.mirrors.end()) {
            found = display.mirrors.emplace(each.handle, Create(display, each)).first;
        } else {
            Mirror& mirror = found->second;
            if (memcmp(&mirror.frame, &each.frame, sizeof(RECT)) != 0)
                Configure(display, mirror, each.frame);
            if (mirror.title != each.title) {
                mirror.title = each.title;
                SetTitle(display, mirror);
            }
            bool region_changed = mirror.has_region != each.has_region
                || mirror.region.size() != each.region.size()
                || !std::equal(mirror.region.begin(), mirror.region.end(), each.region.begin(),
                    [](const RECT& a, const RECT& b) { return memcmp(&a, &b, sizeof a) == 0; });
            if (region_changed) {
                mirror.has_region = each.has_region;
                mirror.region = each.region;
                SetShape(display, mirror);
            }
        }
    }
    if (order != display.order) {
        // The top window first, then each below the one before it.
        for (size_t index = 0; index < order.size(); index++) {
            const Mirror& mirror = display.mirrors[order[index]];
            if (index == 0) {
                uint32_t above[] = { XCB_STACK_MODE_ABOVE };
                xcb_configure_window(
                    display.connection, mirror.id, XCB_CONFIG_WINDOW_STACK_MODE, above);
            } else {
                uint32_t below[] = { display.mirrors[order[index - 1]].id, XCB_STACK_MODE_BELOW };
                xcb_configure_window(display.connection, mirror.id,
                    XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, below);
            }
        }
        display.order = order;
    }
    // Each window's pixels as the desktop composes them; the rows that
    // changed are put.
    std::vector<uint32_t>& pixels = display.composed;
    for (HWND handle : order) {
        Mirror& mirror = display.mirrors[handle];
        if (wanted[handle]->plain && PutSurface(display, mirror, *wanted[handle])) continue;
        mirror.from_surface = false;
        int first = -1, last = -1;
        if (ComposeShared(display, mirror, first, last)) {
            if (!mirror.mapped) {
                xcb_map_window(display.connection, mirror.id);
                mirror.mapped = true;
            }
            if (first >= 0) PutRows(display, mirror, first, last);
            continue;
        }
        ComposeDesktop(mirror.frame, pixels);
        int width = mirror.frame.right - mirror.frame.left;
        int height = mirror.frame.bottom - mirror.frame.top;
        if (mirror.pixels.size() != pixels.size()) {
            first = 0;
            last = height - 1;
        } else {
            for (int y = 0; y < height; y++)
                if (memcmp(&pixels[size_t(y) * width], &mirror.pixels[size_t(y) * width],
                        size_t(width) * 4)
                    != 0) {
                    if (first < 0) first = y;
                    last = y;
                }
        }
        mirror.pixels.swap(pixels);
        if (!mirror.mapped) {
            xcb_map_window(display.connection, mirror.id);
            mirror.mapped = true;
        }
        if (first >= 0) PutRows(display, mirror, first, last);
    }
    HWND active = GetActiveWindow();
    auto focused = display.mirrors.find(active);
    if (active != display.focused && focused != display.mirrors.end()) {
        xcb_set_input_focus(
            display.connection, XCB_INPUT_FOCUS_PARENT, focused->second.id, XCB_CURRENT_TIME);
        display.focused = active;
    }
    xcb_flush(display.connection);
}

void Button(const xcb_button_press_event_t& event, bool down)
{
    // The pointer is where the button went, if the moves have not said so.
    POINT cursor = {};
    GetCursorPos(&cursor);
    if (cursor.x != event.root_x || cursor.y != event.root_y)
        QVWin32InjectMouseMove(event.root_x, event.root_y, 0);
    switch (event.detail) {
    case 1:
    case 2:
    case 3:
        QVWin32InjectButton(event.detail, down, 0);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        // A wheel's notch is its press; the release says nothing more.
        if (down) QVWin32InjectWheel(event.detail >= 6, event.detail % 2 == 0 ? 120 : -120, 0);
        break;
    default:
        break;
    }
}

void Key(const Display& display, xcb_keycode_t code, bool down)
{
    if (display.keymap == nullptr) return;
    const xkb_keysym_t* symbols = nullptr;
    int count = xkb_keymap_key_get_syms_by_level(display.keymap, code, 0, 0, &symbols);
    if (count <= 0) return;
    bool extended = false;
    unsigned key = VirtualKey(symbols[0], extended);
    if (key != 0) QVWin32InjectKey(key, extended, down, 0);
}

// The window manager (or the user through it) moved or sized a window: the
// desktop's frame follows, as a drag of the frame would.
void Configured(Display& display, const xcb_configure_notify_event_t& event)
{
    HWND handle = WindowOf(display, event.window);
    if (handle == nullptr) return;
    Mirror& mirror = display.mirrors[handle];
    // A notice older than the last change asked for tells nothing new.
    if (int32_t(event.sequence - mirror.configure_sequence) < 0) return;
    int x = event.x, y = event.y;
    if ((event.response_type & 0x80) == 0) {
        xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
            display.connection,
            xcb_translate_coordinates(display.connection, event.window, display.screen->root, 0, 0),
            nullptr);
        if (place != nullptr) {
            x = place->dst_x;
            y = place->dst_y;
        }
        free(place);
    }
    RECT frame = { x, y, x + event.width, y + event.height };
    if (memcmp(&frame, &mirror.frame, sizeof frame) == 0) return;
    mirror.frame = frame;
    SetWindowPos(handle, nullptr, x, y, event.width, event.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// A change the window manager made to a window: its frame, or a close
// request from its close button.
void WindowChange(Display& display, xcb_generic_event_t* event)
{
    if ((event->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
        Configured(display, *reinterpret_cast<xcb_configure_notify_event_t*>(event));
        return;
    }
    auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
    if (X11DndClientMessage(display.connection, *message)) return;
    HWND handle = WindowOf(display, message->window);
    if (handle != nullptr && message->type == display.protocols
        && message->data.data32[0] == display.delete_window)
        PostMessageW(handle, WM_CLOSE, 0, 0);
}

// ---- the system tray ---------------------------------------------------

constexpr int kTrayIconSize = 32;

Display::TrayIcon* TrayIconOf(Display& display, xcb_window_t window)
{
    for (Display::TrayIcon& icon : display.tray)
        if (icon.window == window) return &icon;
    return nullptr;
}

// The icon's pixels over the tray's grey, put into its window.
void PaintTrayIcon(Display& display, const Display::TrayIcon& tray)
{
    NotifyIcon found {};
    bool known = false;
    for (const NotifyIcon& each : NotifyIcons())
        if (each.window == tray.owner && each.id == tray.id) {
            found = each;
            known = true;
        }
    if (!known || display.swap_bytes) return;
    std::vector<uint32_t> pixels(size_t(kTrayIconSize) * kTrayIconSize, 0xFFC0C0C0u);
    QVWin32IconRecord record {};
    if (found.icon != nullptr && QVWin32DescribeIcon(found.icon, &record, nullptr)
        && record.width > 0 && record.height > 0) {
        std::vector<uint32_t> icon(size_t(record.width) * size_t(record.height));
        QVWin32DescribeIcon(found.icon, &record, icon.data());
        for (int y = 0; y < kTrayIconSize; y++)
            for (int x = 0; x < kTrayIconSize; x++) {
                // Premultiplied pixels, nearest, over the grey.
                uint32_t pixel = icon[size_t(y * record.height / kTrayIconSize) * size_t(record.width)
                    + size_t(x * record.width / kTrayIconSize)];
                uint32_t alpha = pixel >> 24, out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    uint32_t channel = ((pixel >> shift) & 0xFF) + ((0xC0 * (255 - alpha)) / 255);
                    out |= std::min<uint32_t>(channel, 255) << shift;
                }
                pixels[size_t(y) * kTrayIconSize + size_t(x)] = out;
            }
    }
    xcb_gcontext_t gc = xcb_generate_id(display.connection);
    xcb_create_gc(display.connection, gc, tray.window, 0, nullptr);
    xcb_put_image(display.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, tray.window, gc, kTrayIconSize,
        kTrayIconSize, 0, 0, 0, display.screen->root_depth, uint32_t(pixels.size() * 4),
        reinterpret_cast<const uint8_t*>(pixels.data()));
    xcb_free_gc(display.connection, gc);
}

void RemoveTrayIcon(Display& display, size_t index)
{
    xcb_destroy_window(display.connection, display.tray[index].window);
    SetNotifyIconDocked(display.tray[index].owner, display.tray[index].id, false);
    display.tray.erase(display.tray.begin() + ptrdiff_t(index));
}

// Docks each icon of the notification area in the tray, when one runs,
// with a window of its own that the tray embeds; icons gone, or all of
// them when no tray runs, are taken away.
void ShowTrayIcons(Display& display)
{
    uint64_t changes = NotifyIconChanges();
    if (changes == display.shown_icons) return;
    display.shown_icons = changes;
    std::vector<NotifyIcon> icons = NotifyIcons();
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(display.connection,
        xcb_get_selection_owner(display.connection, display.tray_selection), nullptr);
    const xcb_window_t manager = reply != nullptr ? reply->owner : XCB_NONE;
    free(reply);
    for (size_t index = display.tray.size(); index-- > 0;) {
        const Display::TrayIcon& tray = display.tray[index];
        bool kept = manager != XCB_NONE
            && std::any_of(icons.begin(), icons.end(), [&tray](const NotifyIcon& icon) {
                   return icon.window == tray.owner && icon.id == tray.id;
               });
        if (!kept) RemoveTrayIcon(display, index);
    }
    if (manager == XCB_NONE) return;
    for (const NotifyIcon& icon : icons) {
        auto found = std::find_if(display.tray.begin(), display.tray.end(),
            [&icon](const Display::TrayIcon& tray) { return tray.owner == icon.window && tray.id == icon.id; });
        if (found != display.tray.end()) {
            if (found->changes != icon.changes) {
                found->changes = icon.changes;
                PaintTrayIcon(display, *found);
            }
            continue;
        }
        Display::TrayIcon tray { icon.window, icon.id, xcb_generate_id(display.connection), icon.changes, 0, 0 };
        const uint32_t values[] = { 0xC0C0C0u,
            XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
                | XCB_EVENT_MASK_STRUCTURE_NOTIFY };
        xcb_create_window(display.connection, display.screen->root_depth, tray.window,
            display.screen->root, 0, 0, kTrayIconSize, kTrayIconSize, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, display.screen->root_visual,
            XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        // Embedding version 0, to be shown once embedded.
        const uint32_t info[] = { 0, 1 };
        xcb_change_property(display.connection, XCB_PROP_MODE_REPLACE, tray.window,
            display.xembed_info, display.xembed_info, 32, 2, info);
        xcb_client_message_event_t request = {};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = manager;
        request.type = display.tray_opcode;
        request.data.data32[0] = XCB_CURRENT_TIME;
        request.data.data32[1] = 0; // dock the window
        request.data.data32[2] = tray.window;
        xcb_send_event(display.connection, 0, manager, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char*>(&request));
        display.tray.push_back(tray);
        SetNotifyIconDocked(icon.window, icon.id, true);
    }
}

// A press or release on a docked icon: its owner gets the mouse message as
// the icon's callback message (a second press of a button soon after the
// first is the double click).
void TrayButton(Display& display, Display::TrayIcon& tray, const xcb_button_press_event_t& event, bool down)
{
    if (event.detail < 1 || event.detail > 3) return;
    static const UINT kMessages[3][3] = { { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK },
        { WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK },
        { WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK } };
    const UINT* messages = kMessages[event.detail - 1];
    UINT message = down ? messages[0] : messages[1];
    if (down) {
        if (tray.last_button == event.detail && event.time - tray.last_press <= GetDoubleClickTime()) {
            message = messages[2];
            tray.last_button = 0;
        } else {
            tray.last_button = event.detail;
            tray.last_press = event.time;
        }
    }
    UINT callback = 0;
    for (const NotifyIcon& icon : NotifyIcons())
        if (icon.window == tray.owner && icon.id == tray.id) callback = icon.callback_message;
    if (callback != 0) PostMessageW(tray.owner, callback, WPARAM(tray.id), LPARAM(message));
    (void)display;
}

void TakeEvents(Display& display)
{
    while (!display.deferred.empty() && !InputWaiting()) {
        xcb_generic_event_t* event = display.deferred.front();
        display.deferred.pop_front();
        WindowChange(display, event);
        free(event);
    }
    // The socket is read once; what that read brought is taken from the
    // queue, and what comes after it waits for the next call.
    std::vector<xcb_generic_event_t*> events;
    for (xcb_generic_event_t* event = xcb_poll_for_event(display.connection); event != nullptr;
         event = xcb_poll_for_queued_event(display.connection))
        events.push_back(event);
    for (size_t index = 0; index < events.size(); index++) {
        xcb_generic_event_t* event = events[index];
        switch (event->response_type & 0x7F) {
        case XCB_MOTION_NOTIFY: {
            auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            QVWin32InjectMouseMove(motion->root_x, motion->root_y, 0);
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* button = reinterpret_cast<xcb_button_press_event_t*>(event);
            const bool press = (event->response_type & 0x7F) == XCB_BUTTON_PRESS;
            if (Display::TrayIcon* tray = TrayIconOf(display, button->event))
                TrayButton(display, *tray, *button, press);
            else
                Button(*button, press);
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            bool press = (event->response_type & 0x7F) == XCB_KEY_PRESS;
            // A held key repeats as a release and a press of one moment: the
            // press alone is taken, a repeat of a key that is down.
            if (!press && index + 1 < events.size()
                && (events[index + 1]->response_type & 0x7F) == XCB_KEY_PRESS) {
                auto* next = reinterpret_cast<xcb_key_press_event_t*>(events[index + 1]);
                if (next->detail == key->detail && next->time == key->time) break;
            }
            Key(display, key->detail, press);
            break;
        }
        case XCB_EXPOSE: {
            auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
            if (Display::TrayIcon* tray = TrayIconOf(display, expose->window)) {
                PaintTrayIcon(display, *tray);
                break;
            }
            HWND handle = WindowOf(display, expose->window);
            if (handle == nullptr) break;
            Mirror& mirror = display.mirrors[handle];
            int height = mirror.frame.bottom - mirror.frame.top;
            int last = std::min<int>(height - 1, expose->y + expose->height - 1);
            if (mirror.from_surface) {
                // The surface as it is now; if it changed since the last
                // put, the next pass puts it again anyway.
                std::lock_guard<std::recursive_mutex> hold(DesktopLock());
                if (const SharedSurface* shared = ShownSurface(display, mirror, handle))
                    ShowSurfaceRows(display, mirror, shared->segment, expose->y, last);
                break;
            }
            if (HasPixels(mirror)) PutRows(display, mirror, expose->y, last);
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
        case XCB_CLIENT_MESSAGE:
            // A frame drag or a close comes after the input before it: it
            // waits while that input is still queued.
            if (!display.deferred.empty() || InputWaiting()) {
                display.deferred.push_back(event);
                continue;
            }
            WindowChange(display, event);
            break;
        case XCB_FOCUS_OUT: {
            // The focus went to another client's window: the program is
            // no longer the active one. A focus moved between this
            // backend's own windows, or back to the root as windows go,
            // says nothing.
            auto* focus = reinterpret_cast<xcb_focus_out_event_t*>(event);
            if (focus->mode != XCB_NOTIFY_MODE_NORMAL || focus->detail == XCB_NOTIFY_DETAIL_INFERIOR
                || WindowOf(display, focus->event) == nullptr || GetActiveWindow() == nullptr)
                break;
            xcb_get_input_focus_reply_t* now = xcb_get_input_focus_reply(
                display.connection, xcb_get_input_focus(display.connection), nullptr);
            const xcb_window_t to = now != nullptr ? now->focus : XCB_NONE;
            free(now);
            if (to == XCB_NONE || to == XCB_INPUT_FOCUS_POINTER_ROOT || to == display.screen->root
                || WindowOf(display, to) != nullptr)
                break;
            display.focused = nullptr;
            QVWin32DeactivateApplication();
            break;
        }
        case XCB_FOCUS_IN: {
            auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
            HWND handle = WindowOf(display, focus->event);
            // The focus this backend gave a window follows the desktop's
            // activation and tells it nothing; a focus the window manager
            // or the user gives another window activates it.
            if (handle != nullptr && focus->mode == XCB_NOTIFY_MODE_NORMAL
                && handle != display.focused && handle != GetActiveWindow()) {
                display.focused = handle;
                SetForegroundWindow(handle);
            }
            break;
        }
        default:
            break;
        }
        free(event);
    }
    xcb_flush(display.connection);
}

} // namespace

bool DisplayOpen(std::string& r_reason, int& r_width, int& r_height)
{
    Display& display = TheDisplay();
    if (display.connection != nullptr) DisplayClose();
    const char* name = getenv("DISPLAY");
    if (name == nullptr || *name == 0) {
        r_reason = "no display: DISPLAY is not set";
        return false;
    }
    int screen_number = 0;
    xcb_connection_t* connection = xcb_connect(name, &screen_number);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        r_reason = std::string("cannot open the display \"") + name + "\"";
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int index = 0; index < screen_number && screens.rem > 0; index++)
        xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.rem > 0 ? screens.data : nullptr;
    // Pixels go as they are kept, 32 bits each, so the screen must take them so.
    bool thirty_two = false;
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
         xcb_format_next(&formats))
        if (screen != nullptr && formats.data->depth == screen->root_depth)
            thirty_two = formats.data->bits_per_pixel == 32;
    if (screen == nullptr || screen->root_depth != 24 || !thirty_two) {
        xcb_disconnect(connection);
        r_reason
            = std::string("the display \"") + name + "\" has no 24-bit screen of 32-bit pixels";
        return false;
    }
    display.connection = connection;
    display.screen = screen;
    display.swap_bytes = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    display.max_request_bytes = xcb_get_maximum_request_length(connection) * 4;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    display.shape = shape != nullptr && shape->present;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    display.shm = shm != nullptr && shm->present && !display.swap_bytes;
    display.protocols = Atom(connection, "WM_PROTOCOLS");
    display.delete_window = Atom(connection, "WM_DELETE_WINDOW");
    display.net_name = Atom(connection, "_NET_WM_NAME");
    display.utf8 = Atom(connection, "UTF8_STRING");
    display.motif_hints = Atom(connection, "_MOTIF_WM_HINTS");
    display.tray_selection
        = Atom(connection, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen_number)).c_str());
    display.tray_opcode = Atom(connection, "_NET_SYSTEM_TRAY_OPCODE");
    display.xembed_info = Atom(connection, "_XEMBED_INFO");
    // The keyboard's map.
    if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
            XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr,
            nullptr, nullptr)) {
        display.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        if (display.xkb != nullptr && device >= 0)
            display.keymap = xkb_x11_keymap_new_from_device(
                display.xkb, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    r_width = screen->width_in_pixels;
    r_height = screen->height_in_pixels;
    display.shown_changes = UINT64_MAX;
    display.generation = ++s_openings;
    return true;
}

void DisplayClose()
{
    Display& display = TheDisplay();
    if (display.connection == nullptr) return;
    for (auto& [handle, mirror] : display.mirrors) {
        for (SharedPixels& shared : mirror.shared)
            DetachShared(display, shared);
        xcb_destroy_window(display.connection, mirror.id);
    }
    while (!display.tray.empty())
        RemoveTrayIcon(display, display.tray.size() - 1);
    xcb_flush(display.connection);
    for (xcb_generic_event_t* event : display.deferred)
        free(event);
    if (display.keymap != nullptr) xkb_keymap_unref(display.keymap);
    if (display.xkb != nullptr) xkb_context_unref(display.xkb);
    xcb_disconnect(display.connection);
    display = Display();
}

bool DisplayActive()
{
    return TheDisplay().connection != nullptr;
}

int DisplayDescriptor()
{
    Display& display = TheDisplay();
    if (display.connection == nullptr || xcb_connection_has_error(display.connection)) return -1;
    return xcb_get_file_descriptor(display.connection);
}

void DisplayRowsDrawn(HWND handle, int first, int last, bool first_band, bool last_band)
{
    Display& display = TheDisplay();
    if (display.connection == nullptr || xcb_connection_has_error(display.connection)) return;
    // Not while the display's own pass runs (its next look puts them).
    if (s_running.exchange(true)) return;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto found = display.mirrors.find(handle);
    Surface* surface = WindowSurface(handle);
    const SharedSurface* shared = nullptr;
    if (found != display.mirrors.end() && found->second.from_surface && found->second.mapped)
        shared = ShownSurface(display, found->second, handle);
    if (shared != nullptr) {
        Mirror& mirror = found->second;
        // The copy counted one drawing: when it started from what was shown
        // and each of its bands was put, the window shows the surface as it
        // is. A band missed (the display's pass was running) leaves that to
        // the next pass.
        if (first_band)
            mirror.band_version = mirror.shown_surface == shared->segment
                    && mirror.shown_version + 1 == surface->version
                ? surface->version
                : 0;
        else if (mirror.band_version != surface->version || mirror.band_row != first)
            mirror.band_version = 0;
        mirror.band_row = last + 1;
        const RECT& client = mirror.client;
        PutSegmentRows(display, mirror.id, shared->segment, client.right - client.left,
            client.bottom - client.top, first, last, client.left, client.top);
        xcb_flush(display.connection);
        if (last_band && mirror.band_version == surface->version && mirror.band_version != 0)
            mirror.shown_version = surface->version;
    }
    s_running = false;
}

void RunDisplay()
{
    Display& display = TheDisplay();
    if (display.connection == nullptr) return;
    // Window procedures that this runs may wait for messages in turn.
    if (s_running.exchange(true)) return;
    if (xcb_connection_has_error(display.connection)) {
        if (!display.lost_said) {
            display.lost_said = true;
            fprintf(stderr, "QV_WIN32_BACKEND=x11: the connection to the display was lost\n");
        }
    } else {
        TakeEvents(display);
        std::lock_guard<std::recursive_mutex> hold(DesktopLock());
        ShowChanges(display);
        ShowTrayIcons(display);
        xcb_flush(display.connection);
    }
    s_running = false;
}

} // namespace win32
