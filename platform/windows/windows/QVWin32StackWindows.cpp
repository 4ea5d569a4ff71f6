// Stack windows on the system's desktop: each stack window record gets a
// window of the class "QVWinClassW" with the styles of its mode and
// decorations, kept at the record's visibility, rectangle, title, opacity
// and pixels; its mouse, key, focus, sizing and close messages become the
// dispatcher's window events; and the screen's wait takes the messages.

#include "QVWin32StackWindows.h"

#include "QVWin32Bitmaps.h"
#include "QVWin32DragDrop.h"
#include "QVWin32Gdi.h"
#include "QVWin32Keys.h"
#include "QVWin32MessageState.h"
#include "QVWin32WindowStyles.h"

#include "QVInterfaceRows.h"

#include "QVCard.h"
#include "QVDispatcher.h"
#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVStackList.h"
#include "QVStackWindow.h"

#include "QVImageBitmap.h"

#include "QVString.h"
#include "QVValue.h"

#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct NativeWindow {
    QVStackWindowRecord* record { nullptr };
    uint32_t synced_paint { UINT32_MAX };
    std::u16string title;
    // The stack's window mask the window's shape was made from (held, so
    // that a new mask is never taken for it), or null for none.
    QVGImage* shaped_by { nullptr };
    // The shape when it is an alpha mask: the window is layered and every
    // picture it is given goes through the mask. A region shape belongs to
    // the window itself, and an opaque mask gives no shape.
    QVWindowShape* alpha_shape { nullptr };
    // The section an opaque window's pixels go through, kept between paints
    // so that a paint of part of the window copies only that part.
    HBITMAP section { nullptr };
    uint32_t* section_bits { nullptr };
    int section_width { 0 };
    int section_height { 0 };
};

void ReleaseSection(NativeWindow& native)
{
    if (native.section != nullptr) DeleteObject(native.section);
    native.section = nullptr;
    native.section_bits = nullptr;
    native.section_width = native.section_height = 0;
}

std::map<HWND, NativeWindow> s_windows;
// Set while the engine moves a window, so that its own moves are not taken
// for the user's.
bool s_engineMoving = false;
// The key of the last key message and the character it typed, for its
// release; whether a dead key waits for its letter.
uint32_t s_lastKeyCode = 0;
char32_t s_lastCharacter = 0;
bool s_deadKey = false;
// Alt with "+" began the system's numeric character entry.
bool s_altPlus = false;
// Clicks: the time of the message being handled, a double click's press
// waiting for its release, the release that arms a third click, and
// whether the last plain press was one; whether a drag began since it.
DWORD s_messageTime = 0;
bool s_doubleClickPending = false;
bool s_clickArmed = false;
DWORD s_lastDoubleClickTime = 0;
bool s_thirdClick = false;
bool s_dragStarted = false;
HWND s_captureWindow = nullptr;
// The button of the press that took the capture (0 when none).
uint32_t s_capturedButton = 0;
// Set while the screen holds the pointer for tracking of its own (a popup
// menu): presses and releases then leave the capture alone.
bool s_pointerGrabbed = false;

// The one-shot timer that checks whether the mouse has left the stack it
// was last over (0 while none runs), and the window its expiry posts
// WM_APP to. The timer's thread writes the id, so both are atomic.
std::atomic<uint32_t> s_mouseLeaveTimer { 0 };
std::atomic<HWND> s_mouseLeaveWindow { nullptr };

void CALLBACK MouseLeaveTimerProc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    s_mouseLeaveTimer = 0;
    if (HWND window = s_mouseLeaveWindow.load()) PostMessageA(window, WM_APP, 0, 0);
}

// Starts the check unless one is already on its way.
void StartMouseLeaveTimer()
{
    if (s_mouseLeaveTimer.load() != 0 || s_mouseLeaveWindow.load() == nullptr) return;
    s_mouseLeaveTimer = timeSetEvent(500, 100, MouseLeaveTimerProc, 0, TIME_ONESHOT);
}

// Input for stack windows taken while messages were not dispatched (the
// abort-key check, a flush), held in order with what the engine's state was
// then, for the next dispatching wait to deliver first.
struct HeldInput {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    DWORD time;
    uint16_t modifiers;
    uint32_t key_code;
    QVWin32KeyDirection key_direction;
};
std::deque<HeldInput> s_heldInput;

bool IsInputMessage(UINT message)
{
    return (message >= WM_KEYDOWN && message <= WM_SYSCHAR && message != WM_DEADCHAR
               && message != WM_SYSDEADCHAR)
        || (message >= WM_MOUSEMOVE && message <= WM_MOUSEHWHEEL);
}

// The window's opacity (0 to 255): the stack's blend level, and within it
// what a visual effect has the window at.
uint8_t Opacity(const QVStack& stack, const QVStackWindowRecord& record)
{
    uint32_t level = std::min<uint32_t>(stack.GetBlendLevelByte(), 100) * 255 / 100;
    return uint8_t(std::min<uint32_t>(record.opacity, level));
}

QVDispatcher* Dispatcher()
{
    return static_cast<QVDispatcher*>(g_dispatcher);
}

void Styles(QVStack& stack, const QVStackWindowRecord& record, bool alpha_shaped,
    uint32_t& r_style, uint32_t& r_ex_style)
{
    QVWin32WindowTraits traits;
    traits.mode = int32_t(record.mode);
    traits.decorations_set = stack.HasDecorations();
    traits.decorations = stack.GetDecorations();
    traits.resizable = (stack.GetFlags() & kQVStackFlagResizable) != 0;
    traits.alpha_mask_shape = alpha_shaped;
    traits.opaque = record.opaque;
    traits.opacity = uint8_t(uint32_t(Opacity(stack, record)) * 100 / 255);
    traits.ignores_mouse = record.ignores_mouse;
    QVWin32GetWindowStyles(traits, r_style, r_ex_style);
}

QVRectangle DeviceRect(const QVRectangle& logical)
{
    QVRectangle device = logical;
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) screen->LogicalToScreenRect(device, logical);
    return device;
}

std::u16string Title(QVStack& stack, const QVStackWindowRecord& record)
{
    QVStringRef text = record.title != nullptr ? record.title : QVNameGetString(stack.GetName());
    std::u16string title;
    if (text == nullptr) return title;
    uint32_t length = QVStringGetLength(text);
    for (uint32_t index = 0; index < length; index++)
        title += char16_t(QVStringGetCharAtIndex(text, index));
    return title;
}

// Hands a memory context holding the record's pixels (a top-down 32-bit
// section) and their size to the caller, through the alpha mask when one is
// given; nothing without pixels.
template <typename Use>
void WithRecordPixels(const QVStackWindowRecord& record, const QVWindowShape* alpha_shape, Use use)
{
    if (record.surface == nullptr) return;
    const QVHeadlessWindowSurface& surface = *record.surface;
    int width = int(surface.GetWidth()), height = int(surface.GetHeight());
    if (width == 0 || height == 0) return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return;
    // The surface's rows are as tightly packed as the section's: one copy.
    const QVGRaster raster = surface.GetRaster();
    if (raster.pixels == nullptr || raster.stride != uint32_t(width) * 4) {
        DeleteObject(bitmap);
        return;
    }
    std::memcpy(bits, raster.pixels, size_t(raster.stride) * size_t(height));
    if (alpha_shape != nullptr && alpha_shape->mask != nullptr) {
        // Window pixel (x, y) takes mask byte (x, y); what lies past the
        // mask is clear.
        QVGRaster picture { kQVGRasterFormatPremultiplied, uint32_t(width), uint32_t(height),
            uint32_t(width) * 4, bits };
        const QVGRaster mask { kQVGRasterFormatAlpha, alpha_shape->width, alpha_shape->height,
            alpha_shape->stride, alpha_shape->mask };
        QVWin32ApplyAlphaMask(picture, mask, 0, 0);
    }
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    use(memory, width, height);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

// Copies the record's pixels into the window's surface: the part painted
// since the last copy when the window's section and client area still have
// the surface's size, else all of them.
void CopyPixels(HWND window, const QVStackWindowRecord& record, NativeWindow& native, bool whole)
{
    if (record.surface == nullptr) return;
    const QVHeadlessWindowSurface& surface = *record.surface;
    const int width = int(surface.GetWidth()), height = int(surface.GetHeight());
    const QVGRaster raster = surface.GetRaster();
    if (width == 0 || height == 0 || raster.pixels == nullptr
        || raster.stride != uint32_t(width) * 4)
        return;
    RECT client = {};
    GetClientRect(window, &client);
    if (native.section == nullptr || native.section_width != width
        || native.section_height != height) {
        ReleaseSection(native);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        native.section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (native.section == nullptr) return;
        native.section_bits = static_cast<uint32_t*>(bits);
        native.section_width = width;
        native.section_height = height;
        whole = true;
    }
    if (client.right - client.left != width || client.bottom - client.top != height) whole = true;
    QVRectangle part = QVUtilRectangleIntersect(
        whole ? QVRectangle { 0, 0, uint16_t(width), uint16_t(height) } : record.unsynced_bounds,
        { 0, 0, uint16_t(width), uint16_t(height) });
    if (part.IsEmpty()) return;
    const auto* source = static_cast<const uint8_t*>(raster.pixels);
    const size_t row = size_t(part.width) * 4;
    for (int y = part.y; y < part.y + part.height; y++)
        std::memcpy(native.section_bits + size_t(y) * size_t(width) + size_t(part.x),
            source + size_t(y) * raster.stride + size_t(part.x) * 4, row);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory, native.section);
    HDC target = GetDC(window);
    BitBlt(target, part.x, part.y, part.width, part.height, memory, part.x, part.y, SRCCOPY);
    ReleaseDC(window, target);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// Gives a layered window the record's pixels (premultiplied) as its picture,
// through its alpha-mask shape when it has one, blended at the window's
// opacity.
void UpdatePicture(
    HWND window, const QVStackWindowRecord& record, const QVWindowShape* alpha_shape, uint8_t opacity)
{
    WithRecordPixels(record, alpha_shape, [window, opacity](HDC memory, int, int) {
        POINT origin = { 0, 0 };
        BLENDFUNCTION blend = { AC_SRC_OVER, 0, opacity, AC_SRC_ALPHA };
        UpdateLayeredWindow(
            window, nullptr, nullptr, nullptr, memory, &origin, 0, &blend, ULW_ALPHA);
    });
}

// The shape of the stack's window mask, the image's bitmap at the window's
// size in pixels: an alpha mask where some pixel is partly transparent, a
// region where every pixel is clear or opaque, none for an opaque mask or
// none at all.
QVWindowShape* ShapeOfMask(QVGImage* mask)
{
    QVGRaster raster {};
    if (mask == nullptr || !QVGImageGetRaster(mask, raster) || raster.pixels == nullptr
        || raster.format == kQVGRasterFormatNoAlpha || raster.format == kQVGRasterFormatAlpha)
        return nullptr;
    QVImageBitmap bitmap;
    QVImageBitmapFromRaster(bitmap, raster);
    QVWindowShape* shape = nullptr;
    if (!QVWin32BitmapCreateWindowShape(bitmap, shape)) return nullptr;
    return shape;
}

// The shape of the stack's window: a stack shaped by an image takes the
// image's shape at the size of its mask, the window's size in pixels; a
// mask given otherwise, or one whose image gives no shape (an opaque image,
// or one that lends no bitmap), gives its own.
QVWindowShape* ShapeOfStack(QVStack& stack, QVGImage* mask)
{
    if (mask == nullptr) return nullptr;
    QVObject* image
        = stack.GetWindowShape() != 0 ? stack.ResolveImageById(stack.GetWindowShape()) : nullptr;
    if (image != nullptr) {
        QVWindowShape* shape = nullptr;
        image->Open();
        const bool made = QVWin32ImageCreateWindowShape(
            *image, QVGImageGetWidth(mask), QVGImageGetHeight(mask), shape);
        image->Close();
        if (made) return shape;
    }
    return ShapeOfMask(mask);
}

bool HasAlphaShape(const QVStackWindowRecord& record)
{
    auto found = s_windows.find(reinterpret_cast<HWND>(record.native));
    return found != s_windows.end() && found->second.alpha_shape != nullptr;
}

// Gives the window the shape of the stack's window mask: a region shape
// becomes the window's region, placed at its content; an alpha-mask shape
// is kept for the window's pictures; no shape, no region. Answers whether
// the shape changed.
bool SyncShape(QVStack& stack, HWND window, NativeWindow& native)
{
    QVGImage* mask = stack.GetWindowMask();
    if (mask == native.shaped_by) return false;
    if (native.shaped_by != nullptr) QVGImageRelease(native.shaped_by);
    native.shaped_by = mask != nullptr ? QVGImageRetain(mask) : nullptr;
    QVWindowShapeDestroy(native.alpha_shape);
    native.alpha_shape = nullptr;
    QVWindowShape* shape = ShapeOfStack(stack, mask);
    HRGN region = nullptr;
    if (shape != nullptr && (shape->flags & kQVWindowShapeIsRegion) != 0) {
        // The window owns the region from here on.
        region = shape->region;
        shape->region = nullptr;
        QVWindowShapeDestroy(shape);
        RECT frame;
        GetWindowRect(window, &frame);
        POINT content = { 0, 0 };
        ClientToScreen(window, &content);
        OffsetRgn(region, content.x - frame.left, content.y - frame.top);
    } else {
        native.alpha_shape = shape;
    }
    SetWindowRgn(window, region, TRUE);
    return true;
}

// The palettes' windows are hidden while the program is inactive.
bool s_palettesHidden = false;

// A stack's window belongs with the default stack's window, or, for the
// default stack itself, with the top stack's: the first such window found
// is kept in the window's extra word 0 and never changed.
void LinkOwner(QVStack& stack, HWND window)
{
    if (GetWindowLongA(window, 0) != 0) return;
    QVObject* object = g_defaultStack.GetObject();
    QVStack* owner = object != nullptr && object->GetType() == kQVObjectTypeStack
        ? static_cast<QVStack*>(object)
        : nullptr;
    if (owner == &stack) owner = QVOpenStacks().GetTopStack();
    if (owner == nullptr || owner == &stack) return;
    HWND owner_window = reinterpret_cast<HWND>(owner->GetNativeWindowHandle());
    if (owner_window == nullptr || owner_window == window) return;
    SetWindowLongA(window, 0, LONG(reinterpret_cast<intptr_t>(owner_window)));
}

bool Create(QVStack& stack, QVStackWindowRecord& record)
{
    uint32_t style, ex_style;
    // A mask with partial alpha makes the window layered from the start
    // (the mask's alpha is its image's, so the mask alone tells).
    QVWindowShape* initial = ShapeOfMask(stack.GetWindowMask());
    const bool alpha_shaped
        = initial != nullptr && (initial->flags & kQVWindowShapeIsRegion) == 0;
    QVWindowShapeDestroy(initial);
    Styles(stack, record, alpha_shaped, style, ex_style);
    int32_t left, top, right, bottom;
    QVWin32AdjustWindowRect(DeviceRect(record.rect), style, ex_style, left, top, right, bottom);
    std::u16string title = Title(stack, record);
    // A stack that lets the system place its window, and has not been
    // moved since it opened, goes where the system puts new windows.
    const bool system_placed = stack.IsPlacedBySystem();
    HWND window = CreateWindowExW(ex_style, u"QVWinClassW", title.c_str(),
        style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, system_placed ? CW_USEDEFAULT : left, top,
        right - left, bottom - top, nullptr, nullptr, nullptr, nullptr);
    // A window that cannot be made leaves the stack without a record.
    if (window == nullptr) return false;
    if (system_placed) {
        // The stack and its record follow the content to where it went.
        POINT corner = { 0, 0 };
        ClientToScreen(window, &corner);
        QVRectangle device = DeviceRect(record.rect), placed = record.rect;
        device.x = int16_t(corner.x);
        device.y = int16_t(corner.y);
        if (QVScreen* screen = QVScreenGet()) screen->ScreenToLogicalRect(placed, device);
        record.rect.x = placed.x;
        record.rect.y = placed.y;
        stack.TakeSystemPlacement(placed.x, placed.y);
    }
    SetWindowLongA(window, GWL_USERDATA, LONG(record.mode));
    record.native = reinterpret_cast<uintptr_t>(window);
    s_windows[window] = { &record, UINT32_MAX, title };
    QVWin32DropTargetAttach(window, &record);
    LinkOwner(stack, window);
    // Decorations without Close (nor a shape) grey the system menu's Close,
    // which takes Alt with F4 with it.
    if (stack.HasDecorations()
        && (stack.GetDecorations() & (kQVDecorationClose | kQVDecorationShape)) == 0)
        EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_GRAYED);
    return true;
}

void Sync(QVStack& stack, QVStackWindowRecord& record)
{
    HWND window = reinterpret_cast<HWND>(record.native);
    auto found = s_windows.find(window);
    if (found == s_windows.end()) return;
    NativeWindow& native = found->second;
    LinkOwner(stack, window);
    // A new shape takes a whole new picture.
    if (SyncShape(stack, window, native)) native.synced_paint = UINT32_MAX;
    uint32_t style, ex_style;
    Styles(stack, record, native.alpha_shape != nullptr, style, ex_style);
    // A style that changed since the window was made (a shape, a blend, a
    // new mode's frame) is the window's before its frame is compared.
    constexpr uint32_t kKept = WS_VISIBLE | WS_DISABLED | WS_MINIMIZE | WS_MAXIMIZE;
    const uint32_t had = uint32_t(GetWindowLongA(window, GWL_STYLE));
    const uint32_t wanted = style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (had & kKept);
    if (had != wanted) SetWindowLongA(window, GWL_STYLE, LONG(wanted));
    RECT frame;
    GetWindowRect(window, &frame);
    // The frame the content needs is compared with the frame the window has.
    QVRectangle content = DeviceRect(record.rect);
    bool moved = false;
    if (QVWin32WindowNeedsMove(
            content, style, ex_style, frame.left, frame.top, frame.right, frame.bottom)) {
        int32_t left, top, right, bottom;
        QVWin32AdjustWindowRect(content, style, ex_style, left, top, right, bottom);
        s_engineMoving = true;
        MoveWindow(window, left, top, right - left, bottom - top, TRUE);
        s_engineMoving = false;
        moved = true;
    }
    // A region is placed at the content by the frame it was cut for: a new
    // style (a palette's thinner frame, say) moves the content within the
    // window, so the region is cut again for the frame there is now.
    if (had != wanted && native.shaped_by != nullptr && native.alpha_shape == nullptr) {
        QVGImageRelease(native.shaped_by);
        native.shaped_by = nullptr;
        if (SyncShape(stack, window, native)) native.synced_paint = UINT32_MAX;
    }
    std::u16string title = Title(stack, record);
    if (title != native.title) {
        SetWindowTextW(window, title.c_str());
        native.title = title;
    }
    bool layered = (ex_style & WS_EX_LAYERED) != 0;
    if (uint32_t(GetWindowLongA(window, GWL_EXSTYLE)) != ex_style)
        SetWindowLongA(window, GWL_EXSTYLE, LONG(ex_style));
    // A window with transparent pixels, or an alpha-mask shape, takes its
    // pixels as its picture; another layered one blends at one alpha.
    const bool pictured = !record.opaque || native.alpha_shape != nullptr;
    if (layered && !pictured)
        SetLayeredWindowAttributes(window, 0, Opacity(stack, record), LWA_ALPHA);
    if (native.synced_paint != record.paint_count + record.callback_updates) {
        // A window that was moved or sized, or has not taken pixels yet,
        // takes all of them.
        const bool whole = moved || native.synced_paint == UINT32_MAX;
        if (!pictured) {
            CopyPixels(window, record, native, whole);
        } else {
            ReleaseSection(native);
            UpdatePicture(window, record, native.alpha_shape, Opacity(stack, record));
        }
        native.synced_paint = record.paint_count + record.callback_updates;
        record.unsynced_bounds = { 0, 0, 0, 0 };
    }
    bool shown = record.visible && !record.iconified
        && !(s_palettesHidden && record.mode == kQVStackModePalette);
    if (shown != (IsWindowVisible(window) != FALSE)) {
        s_engineMoving = true;
        if (!shown) {
            ShowWindow(window, SW_HIDE);
        } else {
            // The windows are synchronised in any order: one shown takes
            // its place by the records' order, and is activated only when
            // it is the frontmost of the stack windows.
            ShowWindow(window, SW_SHOWNA);
            std::vector<std::pair<uint32_t, HWND>> order;
            for (const auto& [handle, each] : s_windows)
                if (IsWindowVisible(handle)) order.emplace_back(each.record->z_order, handle);
            std::sort(order.begin(), order.end());
            for (const auto& [z_order, handle] : order)
                SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (!order.empty() && order.back().second == window) SetForegroundWindow(window);
        }
        s_engineMoving = false;
    }
}

void Destroy(QVStackWindowRecord& record)
{
    HWND window = reinterpret_cast<HWND>(record.native);
    auto found = s_windows.find(window);
    if (found != s_windows.end()) {
        if (found->second.shaped_by != nullptr) QVGImageRelease(found->second.shaped_by);
        QVWindowShapeDestroy(found->second.alpha_shape);
        ReleaseSection(found->second);
    }
    s_windows.erase(window);
    std::erase_if(s_heldInput, [window](const HeldInput& held) { return held.window == window; });
    record.native = 0;
    QVWin32DropTargetDetach(window);
    DestroyWindow(window);
}

const QVStackNativeWindowServices kServices = { Create, Sync, Destroy };

// The sizes the window may take, frame included, from the stack's limits on
// the display it is on: for the windows below modal ones also how large
// and where a maximised one is (the display's work area).
void SizeLimits(QVStack& stack, const QVStackWindowRecord& record, MINMAXINFO& r_info)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    uint32_t style, ex_style;
    Styles(stack, record, HasAlphaShape(record), style, ex_style);
    QVRectangle content = DeviceRect(record.rect);
    int32_t left, top, right, bottom;
    QVWin32AdjustWindowRect(content, style, ex_style, left, top, right, bottom);
    int32_t dw = (right - left) - content.width, dh = (bottom - top) - content.height;
    const QVDisplayInfo display = screen->GetDisplayForRect(record.rect);
    if (record.mode < kQVStackModeModal) {
        // A maximised window fills the window bounding rectangle where it
        // lies in the work area (with room for the frame around it), else
        // the work area.
        QVRectangle bounds = display.work_area, set;
        const QVRectangle& work = display.work_area;
        if (QVInterfaceGetSetWindowBoundingRect(set) && set.x >= work.x && set.y >= work.y
            && set.x < work.x + work.width && set.y < work.y + work.height) {
            const int32_t right = std::min<int32_t>(set.x + set.width, work.x + work.width);
            const int32_t bottom = std::min<int32_t>(set.y + set.height, work.y + work.height);
            bounds = { set.x, set.y, uint16_t(right - set.x), uint16_t(bottom - set.y) };
        }
        if (!(bounds == work)) {
            const int32_t grow = dw / 2;
            bounds = { int16_t(bounds.x - grow), int16_t(bounds.y - grow),
                uint16_t(bounds.width + 2 * grow), uint16_t(bounds.height + 2 * grow) };
        }
        QVRectangle maximised, viewport;
        screen->LogicalToScreenRect(maximised, bounds);
        screen->LogicalToScreenRect(viewport, display.viewport);
        r_info.ptMaxSize = { std::min<LONG>(stack.GetMaxWidth() + dw, maximised.width),
            std::min<LONG>(stack.GetMaxHeight() + dh, maximised.height) };
        r_info.ptMaxPosition = { maximised.x - viewport.x, maximised.y - viewport.y };
    }
    float scale = display.pixel_scale;
    r_info.ptMinTrackSize = { LONG(float(stack.GetMinWidth()) * scale + float(dw)),
        LONG(float(stack.GetMinHeight()) * scale + float(dh)) };
    r_info.ptMaxTrackSize = { LONG(float(stack.GetMaxWidth()) * scale + float(dw)),
        LONG(float(stack.GetMaxHeight()) * scale + float(dh)) };
}

QVPoint LogicalPoint(LPARAM lparam)
{
    QVPoint device = { int16_t(GET_X_LPARAM(lparam)), int16_t(GET_Y_LPARAM(lparam)) };
    QVPoint logical = device;
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) screen->ScreenToLogicalPoint(logical, device);
    return logical;
}

QVStringRef CharacterText(char32_t character)
{
    QVStringRef text = nullptr;
    QVChar units[2];
    uint32_t count = 1;
    if (character > 0xFFFF) {
        units[0] = QVChar(0xD800 + ((character - 0x10000) >> 10));
        units[1] = QVChar(0xDC00 + ((character - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = QVChar(character);
    }
    if (!QVStringCreateWithChars(units, count, &text)) return nullptr;
    return text;
}

void SendKey(const QVStackWindowRecord* record, bool down, QVStringRef text, uint32_t code)
{
    QVStringRef empty = kQVEmptyString;
    if (down)
        Dispatcher()->WindowKeyDown(record, text != nullptr ? text : empty, code);
    else
        Dispatcher()->WindowKeyUp(record, text != nullptr ? text : empty, code);
}

LRESULT Button(const QVStackWindowRecord* record, HWND window, UINT message, LPARAM lparam)
{
    uint32_t button = message <= WM_LBUTTONDBLCLK ? 1 : message <= WM_RBUTTONDBLCLK ? 3 : 2;
    bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN
        || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK
        || message == WM_MBUTTONDBLCLK;
    bool double_click
        = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
    uint16_t bit = uint16_t(1u << (button - 1));
    QVPoint point = LogicalPoint(lparam);
    if (press) {
        if (!s_pointerGrabbed) {
            SetCapture(window);
            s_captureWindow = window;
            s_capturedButton = button;
        }
        g_mouseButtonState |= bit;
        if (double_click) {
            s_doubleClickPending = true;
            Dispatcher()->WindowMouseDoubleDown(record, button);
        } else {
            // A plain press soon after a double click and near it is a
            // third click; it is where the click is now.
            QVScreen* screen = QVScreenGet();
            QVStack* stack = Dispatcher()->FindStackByWindow(record);
            QVStack* click_stack = nullptr;
            QVPoint previous = { 0, 0 };
            if (screen != nullptr) screen->GetClickLocation(click_stack, previous);
            int32_t delta = int32_t(g_properties.double_click_delta);
            s_thirdClick = s_clickArmed
                && s_messageTime - s_lastDoubleClickTime < g_properties.double_click_interval
                && std::abs(point.x - previous.x) < delta && std::abs(point.y - previous.y) < delta;
            s_clickArmed = false;
            s_dragStarted = false;
            if (screen != nullptr && stack != nullptr) screen->SetClickLocation(stack, point);
            Dispatcher()->WindowMouseMove(record, point.x, point.y);
            Dispatcher()->WindowMouseDown(record, button);
        }
    } else {
        if (!s_pointerGrabbed) {
            ReleaseCapture();
            s_captureWindow = nullptr;
        }
        g_mouseButtonState &= uint16_t(~bit);
        s_capturedButton = 0;
        if (s_doubleClickPending) {
            s_doubleClickPending = false;
            s_lastDoubleClickTime = s_messageTime;
            s_clickArmed = true;
            Dispatcher()->WindowMouseDoubleUp(record, button);
        } else {
            Dispatcher()->WindowMouseUp(record, button);
        }
    }
    return 0;
}

// A notch of a wheel is a key press, without its release, for the focused
// control of the card the mouse is over, or else for the card: 0xFF1C
// turned toward the user, 0xFF1D away, 0xFF1E and 0xFF1F the same sideways.
void Wheel(UINT message, WPARAM wparam)
{
    auto* stack = static_cast<QVStack*>(g_mouseStack.GetObject());
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (card == nullptr) return;
    QVObject* target = card->GetKeyFocusObject();
    if (target == nullptr) target = card;
    bool toward = int16_t(HIWORD(wparam)) < 0;
    uint32_t code = message == WM_MOUSEWHEEL ? (toward ? 0xFF1C : 0xFF1D) : (toward ? 0xFF1E : 0xFF1F);
    QVObjectHandle held(target);
    target->KeyDown(kQVEmptyString, code);
}

// Whether the abort key stops the running script: the scripts may be
// interrupted and the default stack does not forbid it.
bool AbortAllowed()
{
    auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
    return g_properties.allow_interrupts
        && (stack == nullptr || (stack->GetFlags() & kQVStackFlagCantAbort) == 0);
}

// Control with Break or with the full stop: the wait running the script
// aborts, or, where it may not, the scripts' "interrupt" function reports
// it. Seen before anything else, so that it works while a script runs.
// Whether the key was the abort key.
bool NoteAbortKey(WPARAM wparam, uint32_t code)
{
    if ((g_modifierState & kQVWin32ModifierControl) == 0 || (wparam != VK_CANCEL && code != '.'))
        return false;
    if (AbortAllowed())
        QVWin32CurrentMessageState().abort = true;
    else
        g_interruptFlag = 1;
    return true;
}

LRESULT KeyPress(
    const QVStackWindowRecord* record, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    QVWin32MessageState& state = QVWin32CurrentMessageState();
    // Control alone types nothing; its release still goes.
    if (wparam == VK_CONTROL) return 0;
    uint32_t code
        = state.key_code != 0 ? state.key_code : QVWin32TranslateKey(uint32_t(wparam), lparam);
    s_deadKey = false;
    s_lastKeyCode = code;
    s_lastCharacter = 0;
    NoteAbortKey(wparam, code);
    // The system's Alt numeric entry runs until its character comes.
    if (s_altPlus) return 0;
    // One press a repeat; an automatic repeat, and every repeat but the
    // last, gives its release too. A system key nothing took goes on to
    // the system (Alt with F4 closes the window).
    for (uint32_t count = LOWORD(lparam); count > 0;) {
        bool sent = Dispatcher()->WindowKeyDown(record, kQVEmptyString, code);
        count--;
        if (!sent && message == WM_SYSKEYDOWN) return DefWindowProcW(window, message, wparam, lparam);
        if (count > 0 || (lparam & (LPARAM(1) << 30)) != 0 || s_deadKey)
            Dispatcher()->WindowKeyUp(record, kQVEmptyString, code);
    }
    state.reset = state.handled = true;
    return 0;
}

LRESULT KeyRelease(const QVStackWindowRecord* record, UINT message, WPARAM wparam, LPARAM lparam)
{
    QVWin32MessageState& state = QVWin32CurrentMessageState();
    // The release of the key that completed a dead key's character is
    // swallowed: the character came with its press and release.
    if (state.key_code != 0 && s_deadKey && message == WM_KEYUP) return 0;
    uint32_t code
        = state.key_code != 0 ? state.key_code : QVWin32TranslateKey(uint32_t(wparam), lparam);
    QVStringRef text = nullptr;
    if (code == s_lastKeyCode && s_lastCharacter != 0) {
        text = CharacterText(s_lastCharacter);
    } else {
        s_lastKeyCode = code;
        s_lastCharacter = 0;
    }
    if (!s_altPlus) SendKey(record, false, text, code);
    if (text != nullptr) QVValueRelease(text);
    state.reset = state.handled = true;
    return 0;
}

// One character of a character message.
LRESULT Character(
    const QVStackWindowRecord* record, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    QVWin32MessageState& state = QVWin32CurrentMessageState();
    uint32_t code = state.key_code != 0
        ? state.key_code
        : (s_deadKey ? uint32_t(wparam) : QVWin32TranslateKey(uint32_t(wparam), lparam));
    s_lastKeyCode = code;
    // A character typed with AltGr comes without Control and Alt.
    const uint16_t control_alt = kQVWin32ModifierControl | kQVWin32ModifierAlt;
    if ((g_modifierState & control_alt) == control_alt) g_modifierState = 0;
    char32_t character = char32_t(wparam & 0xFFFF);
    bool control = character < 0x20 || character == 0x7F;
    s_lastCharacter = control ? 0 : character;
    if (!control) code = character <= 0xFF ? character : character + 0x1000000;
    QVStringRef text = CharacterText(character);
    // A live character that no key press brought (the system's own) sends
    // no press, only a release when it says it is one.
    bool press = !state.live || state.key_direction == kQVWin32KeyDown || s_deadKey || s_altPlus;
    LRESULT result = 0;
    bool done = false;
    if (press) {
        if (code == '+' && g_modifierState == kQVWin32ModifierAlt) {
            // Alt with "+" begins the system's numeric entry: the "+" is
            // not typed, and no key goes until the entered character.
            s_altPlus = true;
            result = DefWindowProcW(window, message, wparam, lparam);
            done = true;
        } else {
            s_altPlus = false;
            bool sent = Dispatcher()->WindowKeyDown(record, text, code);
            if (!sent && message == WM_SYSCHAR) {
                result = DefWindowProcW(window, message, wparam, lparam);
                done = true;
            }
        }
    }
    if (!done) {
        if (state.key_direction == kQVWin32KeyUp || s_deadKey)
            Dispatcher()->WindowKeyUp(record, text, code);
        state.reset = state.handled = true;
        s_altPlus = false;
    }
    if (text != nullptr) QVValueRelease(text);
    return result;
}

LRESULT Key(
    const QVStackWindowRecord* record, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return KeyPress(record, window, message, wparam, lparam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return KeyRelease(record, message, wparam, lparam);
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        s_deadKey = true;
        return 0;
    default: { // WM_CHAR, WM_SYSCHAR: each repeat is a character of its own
        LRESULT result = 0;
        uint32_t count = std::max<uint32_t>(LOWORD(lparam), 1);
        LPARAM one = (lparam & ~LPARAM(0xFFFF)) | 1;
        for (uint32_t each = 0; each < count; each++)
            result = Character(record, window, message, wparam, one);
        return result;
    }
    }
}

} // namespace

void QVWin32StackWindowsInstall()
{
    QVStackSetNativeWindowServices(&kServices);
}

QVStack* QVWin32StackOfWindow(void* window)
{
    auto found = s_windows.find(static_cast<HWND>(window));
    if (found == s_windows.end() || Dispatcher() == nullptr) return nullptr;
    return Dispatcher()->FindStackByWindow(found->second.record);
}

bool QVWin32IsThirdClick()
{
    return s_thirdClick;
}

void QVWin32SetMouseLeaveWindow(void* window)
{
    s_mouseLeaveWindow = static_cast<HWND>(window);
    if (window == nullptr) {
        if (uint32_t timer = s_mouseLeaveTimer.exchange(0)) timeKillEvent(timer);
    }
}

void QVWin32CheckMouseLeave()
{
    // The mouse is still over the stack it entered: look again later;
    // otherwise it has left (the stack stays the mouse's until another
    // takes it).
    auto* stack = static_cast<QVStack*>(g_mouseStack.GetObject());
    QVScreen* screen = QVScreenGet();
    if (stack == nullptr || screen == nullptr) return;
    QVRectangle device;
    screen->LogicalToScreenRect(device, stack->GetRect());
    POINT cursor;
    if (GetCursorPos(&cursor) && cursor.x >= device.x && cursor.y >= device.y
        && cursor.x < device.x + int32_t(device.width) && cursor.y < device.y + int32_t(device.height)) {
        StartMouseLeaveTimer();
        return;
    }
    stack->MouseLeave();
}

bool QVWin32MouseLeaveCheckPending()
{
    return s_mouseLeaveTimer.load() != 0;
}

void QVWin32SetPointerGrabbed(bool grabbed)
{
    s_pointerGrabbed = grabbed;
}

bool QVWin32IsPointerGrabbed()
{
    return s_pointerGrabbed;
}

void* QVWin32NativeWindowOfRecord(const void* record)
{
    for (const auto& [window, native] : s_windows)
        if (native.record == record) return window;
    return nullptr;
}

void QVWin32StackWindowsUninstall()
{
    QVStackSetNativeWindowServices(nullptr);
    s_heldInput.clear();
}

bool QVWin32StackWindowProc(
    void* handle, uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& r_result)
{
    HWND window = static_cast<HWND>(handle);
    auto found = s_windows.find(window);
    if (found == s_windows.end() || Dispatcher() == nullptr) return false;
    QVStackWindowRecord* record = found->second.record;
    r_result = 0;
    switch (message) {
    case WM_MOUSEMOVE: {
        QVPoint point = LogicalPoint(lparam);
        QVScreen* screen = QVScreenGet();
        // The mouse's stack and place follow the moves; the stack it was
        // over before is left.
        QVStack* stack = Dispatcher()->FindStackByWindow(record);
        QVStack* previous = static_cast<QVStack*>(g_mouseStack.GetObject());
        if (screen != nullptr) {
            QVStack* at_stack = nullptr;
            QVPoint at = { 0, 0 };
            screen->GetMouseLocation(at_stack, at);
            if (at_stack == stack && at.x == point.x && at.y == point.y) return true;
            screen->SetMouseLocation(stack, point);
        }
        if (previous != nullptr && previous != stack) previous->MouseLeave();
        Dispatcher()->WindowMouseMove(record, point.x, point.y);
        // A move far enough from the press with a button down starts one
        // drag.
        QVStack* click_stack = nullptr;
        QVPoint click = { 0, 0 };
        if (screen != nullptr) screen->GetClickLocation(click_stack, click);
        int32_t delta = int32_t(g_properties.drag_delta);
        if (s_captureWindow != nullptr && g_mouseButtonState != 0 && !s_dragStarted
            && (std::abs(point.x - click.x) >= delta || std::abs(point.y - click.y) >= delta)) {
            s_dragStarted = true;
            Dispatcher()->WindowDragStart(record);
        }
        return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        r_result = Button(record, window, message, lparam);
        return true;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        Wheel(message, wparam);
        return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR:
        r_result = Key(record, window, message, wparam, lparam);
        return true;
    case WM_MOVE:
    case WM_SIZE: {
        if (s_engineMoving) return true;
        // A window made an icon iconifies its stack, which keeps its
        // rectangle; one restored from an icon uniconifies it, then takes
        // its place and size like any other.
        QVStack* stack = Dispatcher()->FindStackByWindow(record);
        if ((message == WM_SIZE && wparam == SIZE_MINIMIZED) || IsIconic(window)) {
            if (stack != nullptr) stack->Iconify();
            return true;
        }
        if (message == WM_SIZE && stack != nullptr
            && (stack->GetStateFlags() & kQVStackStateIconified) != 0)
            stack->Uniconify();
        // The user moved or sized the window: the record takes its content
        // rectangle, which the stack then follows.
        RECT client;
        GetClientRect(window, &client);
        POINT corner = { 0, 0 };
        ClientToScreen(window, &corner);
        QVRectangle device = { int16_t(corner.x), int16_t(corner.y), uint16_t(client.right),
            uint16_t(client.bottom) };
        QVScreen* screen = QVScreenGet();
        if (screen != nullptr) screen->ScreenToLogicalRect(record->rect, device);
        Dispatcher()->WindowConfigure(record);
        return true;
    }
    case WM_CLOSE:
        Dispatcher()->WindowCloseRequest(record);
        return true;
    case WM_SETCURSOR: {
        // Frame and border cursors stay the system's.
        if (QVWin32CurrentMessageState().live && !s_pointerGrabbed && LOWORD(lparam) != HTCLIENT)
            return false;
        QVStack* previous = static_cast<QVStack*>(g_mouseStack.GetObject());
        QVStack* stack = Dispatcher()->FindStackByWindow(record);
        g_mouseStack.SetObject(stack);
        if (stack != nullptr) {
            stack->ResetCursor(true);
            StartMouseLeaveTimer();
        }
        if (stack == previous) return true;
        if (previous != nullptr) previous->MouseLeave();
        if (stack != nullptr) stack->MouseEnter();
        return true;
    }
    case WM_CANCELMODE:
        // The system ends the screen's tracking: it hears Escape, which no
        // script sees, and the mouse is nowhere.
        if (s_pointerGrabbed) {
            uint8_t saved_lock = g_messageLock;
            g_messageLock = 1;
            QVStringRef escape = CharacterText(0x1B);
            SendKey(record, true, escape, 0xFF1B);
            SendKey(record, false, escape, 0xFF1B);
            if (escape != nullptr) QVValueRelease(escape);
            g_messageLock = saved_lock;
            QVWin32CurrentMessageState().handled = true;
            s_pointerGrabbed = false;
            QVScreen* screen = QVScreenGet();
            if (screen != nullptr) {
                QVStack* at_stack = nullptr;
                QVPoint at = { 0, 0 };
                screen->GetMouseLocation(at_stack, at);
                screen->SetMouseLocation(at_stack, { -1, -1 });
            }
            Dispatcher()->WindowMouseMove(record, -1, -1);
        }
        return true;
    case WM_CAPTURECHANGED:
        // Another window took the capture during the screen's tracking: the
        // stack's press ends, Escape (unseen by scripts) ends the tracking,
        // and the mouse has left.
        if (QVWin32CurrentMessageState().live && s_pointerGrabbed) {
            if (QVStack* stack = Dispatcher()->FindStackByWindow(record)) {
                QVObjectHandle held(stack);
                if (s_capturedButton != 0) stack->MouseUp(s_capturedButton, false);
                uint8_t saved_lock = g_messageLock;
                g_messageLock = 1;
                QVStringRef escape = CharacterText(0x1B);
                stack->KeyDown(escape != nullptr ? escape : kQVEmptyString, 0xFF1B);
                stack->KeyUp(escape != nullptr ? escape : kQVEmptyString, 0xFF1B);
                if (escape != nullptr) QVValueRelease(escape);
                g_messageLock = saved_lock;
                stack->MouseLeave();
                s_pointerGrabbed = false;
                QVWin32CurrentMessageState().handled = true;
            }
            s_captureWindow = nullptr;
        }
        return true;
    case WM_GETMINMAXINFO: {
        QVStack* stack = Dispatcher()->FindStackByWindow(record);
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        if (stack == nullptr || info == nullptr) return false;
        SizeLimits(*stack, *record, *info);
        return true;
    }
    case WM_SETFOCUS:
        Dispatcher()->WindowFocusIn(record);
        return true;
    case WM_KILLFOCUS:
        Dispatcher()->WindowFocusOut(record);
        return true;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        // The system asks for all of the window: all of the pixels go.
        auto found = s_windows.find(window);
        if (found != s_windows.end()) CopyPixels(window, *record, found->second, true);
        return true;
    }
    default:
        return false;
    }
}

bool QVWin32HandleOneMessage(bool dispatch, bool* r_abort, uint32_t first, uint32_t last)
{
    if (r_abort != nullptr) *r_abort = false;
    // The old wheel drivers' message is registered once, as the pump always
    // has, so that its id is taken the same way in every run; nothing here
    // answers it (the wheel arrives as WM_MOUSEWHEEL).
    static const UINT s_wheelRollMessage = RegisterWindowMessageW(u"MSWHEEL_ROLLMSG");
    (void)s_wheelRollMessage;
    QVWin32MessageState state;
    state.dispatch = dispatch;
    state.live = true;
    MSG message;
    if (dispatch && !s_heldInput.empty()) {
        // Held input goes first, with the engine's state of its time.
        HeldInput held = s_heldInput.front();
        s_heldInput.pop_front();
        message = {};
        message.hwnd = held.window;
        message.message = held.message;
        message.wParam = held.wparam;
        message.lParam = held.lparam;
        message.time = held.time;
        QVWin32MessageState* saved = QVWin32SetMessageState(&state);
        state.live = false;
        state.key_code = held.key_code;
        state.key_direction = held.key_direction;
        g_modifierState = held.modifiers;
        s_messageTime = held.time;
        intptr_t result = 0;
        QVWin32StackWindowProc(message.hwnd, message.message, message.wParam, message.lParam, result);
        QVWin32SetMessageState(saved);
        if (r_abort != nullptr) *r_abort = state.abort;
        return true;
    }
    if (!PeekMessageW(&message, nullptr, first, last, PM_REMOVE)) return false;
    QVWin32MessageState* saved = QVWin32SetMessageState(&state);
    s_messageTime = message.time;
    bool key = message.message == WM_KEYDOWN || message.message == WM_KEYUP;
    bool system_key = message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP;
    bool stack_window = s_windows.count(message.hwnd) != 0;
    bool abort_key = false;
    if (key || system_key) {
        state.key_code = QVWin32TranslateKey(uint32_t(message.wParam), message.lParam);
        state.key_direction = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN
            ? kQVWin32KeyDown
            : kQVWin32KeyUp;
        // The abort key is seen before its key becomes a character (Control
        // with Break types one).
        if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) && stack_window)
            abort_key = NoteAbortKey(message.wParam, state.key_code);
        TranslateMessage(&message);
        // A stack window takes the character a key typed in place of the key.
        MSG character;
        UINT low = key ? WM_CHAR : WM_SYSCHAR, high = key ? WM_DEADCHAR : WM_SYSDEADCHAR;
        if (stack_window && PeekMessageW(&character, message.hwnd, low, high, PM_REMOVE))
            message = character;
    }
    intptr_t result = 0;
    if (!dispatch && stack_window && IsInputMessage(message.message)) {
        // Not delivered now: held for the next dispatching wait, except the
        // abort key, whose work is done.
        if (!abort_key)
            s_heldInput.push_back({ message.hwnd, message.message, message.wParam, message.lParam,
                message.time, g_modifierState, state.key_code, state.key_direction });
    } else if (!QVWin32StackWindowProc(
                   message.hwnd, message.message, message.wParam, message.lParam, result)) {
        DispatchMessageW(&message);
    }
    QVWin32SetMessageState(saved);
    if (r_abort != nullptr) *r_abort = state.abort;
    return true;
}

bool QVWin32NextMessageTime(uint32_t& r_time)
{
    if (!s_heldInput.empty()) {
        r_time = s_heldInput.front().time;
        return true;
    }
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) return false;
    r_time = message.time;
    return true;
}

namespace {

// Holds the waiting input, in the order it came, until no message in the
// range low to high is left waiting: what came before such a message is
// held ahead of it, so that the next dispatching wait gives the stacks
// their input as it was typed and clicked. Input for a window that is no
// stack's is not held: the messages of the range are then taken past it.
// Whether one of them was the abort key.
bool HoldInputThrough(UINT low, UINT high)
{
    bool aborted = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, low, high, PM_NOREMOVE)) {
        UINT take_low = low, take_high = high;
        MSG first;
        if (PeekMessageW(&first, nullptr, WM_KEYDOWN, WM_MOUSEHWHEEL, PM_NOREMOVE)
            && IsInputMessage(first.message) && s_windows.count(first.hwnd) != 0)
            take_low = take_high = first.message;
        bool abort = false;
        if (!QVWin32HandleOneMessage(false, &abort, take_low, take_high)) break;
        aborted = aborted || abort;
    }
    return aborted;
}

} // namespace

bool QVWin32CheckAbortKey()
{
    return HoldInputThrough(WM_KEYDOWN, WM_KEYDOWN);
}

void QVWin32FlushHeldInput(const uint32_t* messages, size_t count)
{
    while (QVWin32HandleOneMessage(false)) { }
    std::erase_if(s_heldInput, [messages, count](const HeldInput& held) {
        return count == 0 || std::find(messages, messages + count, held.message) != messages + count;
    });
}

bool QVWin32TakeHeldClick(uint32_t button, bool& r_abort)
{
    // The mouse messages waiting now join the held input, behind what is
    // held already, with the keys that came before them; the rest stays in
    // the system's queue.
    r_abort = HoldInputThrough(WM_MOUSEMOVE, WM_MOUSEHWHEEL);
    if (r_abort) return false;
    // The button a press or release is of (1 left, 2 middle, 3 right), 0
    // for other messages.
    auto button_of = [](UINT message, bool& r_down) -> uint32_t {
        r_down = true;
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return 1;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            return 2;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return 3;
        default:
            break;
        }
        r_down = false;
        switch (message) {
        case WM_LBUTTONUP:
            return 1;
        case WM_MBUTTONUP:
            return 2;
        case WM_RBUTTONUP:
            return 3;
        default:
            return 0;
        }
    };
    auto find = [&](size_t from, bool down) {
        for (size_t index = from; index < s_heldInput.size(); index++) {
            bool is_down = false;
            uint32_t of = button_of(s_heldInput[index].message, is_down);
            if (of != 0 && is_down == down && (button == 0 || of == button)) return index;
        }
        return s_heldInput.size();
    };
    const size_t press = find(0, true);
    if (press < s_heldInput.size()) {
        bool down = false;
        g_mouseButtonState |= uint16_t(1u << (button_of(s_heldInput[press].message, down) - 1));
    }
    // A release with no press before it still says where the button came up.
    const size_t release = find(press < s_heldInput.size() ? press + 1 : 0, false);
    if (release < s_heldInput.size()) {
        const HeldInput& held = s_heldInput[release];
        bool down = false;
        g_mouseButtonState &= uint16_t(~(1u << (button_of(held.message, down) - 1)));
        // The click is where the release is, in the stack of its window.
        auto found = s_windows.find(held.window);
        QVStack* stack = found != s_windows.end() && Dispatcher() != nullptr
            ? Dispatcher()->FindStackByWindow(found->second.record)
            : nullptr;
        if (stack == nullptr) stack = static_cast<QVStack*>(g_mouseStack.GetObject());
        if (QVScreen* screen = QVScreenGet()) screen->SetClickLocation(stack, LogicalPoint(held.lparam));
    }
    if (press >= s_heldInput.size() || release >= s_heldInput.size()) return false;
    s_heldInput.erase(s_heldInput.begin() + ptrdiff_t(release));
    s_heldInput.erase(s_heldInput.begin() + ptrdiff_t(press));
    return true;
}

void QVWin32UpdatePalettesOnActivation(bool deactivated)
{
    // Only a program with a stack below the palettes (toplevel or
    // modeless) hides them.
    bool any_below = false;
    for (uint32_t number = 1;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) break;
        if (stack->GetWindow() != nullptr && stack->GetWindow()->mode < kQVStackModePalette) any_below = true;
    }
    if (!any_below) return;
    const bool hide = g_properties.hide_palettes;
    s_palettesHidden = hide && deactivated;
    for (uint32_t number = 1;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) break;
        QVStackWindowRecord* record = stack->GetWindow();
        if (record == nullptr || record->mode != kQVStackModePalette || !record->visible) continue;
        HWND window = reinterpret_cast<HWND>(record->native);
        if (hide) QVStackSyncNativeWindow(*stack);
        if (window != nullptr) PostMessageW(window, WM_NCACTIVATE, hide || !deactivated ? TRUE : FALSE, 0);
    }
}
