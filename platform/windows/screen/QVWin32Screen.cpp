// The Windows screen: opening and closing, displays and coordinates, the
// pointer, the keys and the beep.

#include "QVWin32Screen.h"
#include "QVWin32StatusIcon.h"

#include "QVWin32ColorTransforms.h"

#include "QVWin32DragDrop.h"
#include "QVWin32Keys.h"
#include "QVWin32PixelScale.h"
#include "QVWin32Relaunch.h"
#include "QVWin32StackWindows.h"
#include "QVWin32Theme.h"
#include "QVWin32Gdi.h"

#include "QVWindowsInternal.h"

#include "QVGPlatformText.h"
#include "QVGraphicsLayer.h"

#include "QVCharset.h"
#include "QVClipboard.h"
#include "QVDeletedObjectPool.h"
#include "QVEngineStartup.h"
#include "QVDispatcher.h"
#include "QVGlobals.h"
#include "QVEngineUtil.h"
#include "QVPattern.h"
#include "QVRectangle.h"
#include "QVImageBitmap.h"
#include "QVCard.h"
#include "QVStack.h"
#include "QVStackList.h"
#include "QVStackWindow.h"
#include "QVRedraw.h"
#include "QVNotify.h"
#include "QVOpenItemTables.h"
#include "QVPropertyIds.h"
#include "QVSystemServices.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <QVWin32Testing.h>
#include <windows.h>
#include <wingdi.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

constexpr double kButtonQueryInterval = 0.009;

// The hidden window a wake-up from another thread is posted to, the thread
// that waits, and whether a wake-up is on its way (one is enough).
std::atomic<HWND> s_wakeWindow { nullptr };
std::atomic<DWORD> s_waitThread { 0 };
std::atomic<bool> s_wakePosted { false };

// The engine's wake from another thread reaches a wait asleep in the
// system's message wait as a message; the waiting thread itself is awake.
void PostWake()
{
    HWND window = s_wakeWindow.load();
    if (window == nullptr || GetCurrentThreadId() == s_waitThread.load()) return;
    if (s_wakePosted.exchange(true)) return;
    if (!PostMessageA(window, WM_USER, 0, 0)) s_wakePosted = false;
}

struct ClassRow {
    const char* name;
    UINT style;
    WNDPROC procedure;
};

LRESULT CALLBACK DefaultProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(window, message, wparam, lparam);
}

// Whether the program is active, as WM_ACTIVATEAPP last told it; the first
// activation finds it so already.
bool s_applicationActive = true;

// The program became active or inactive: the palettes follow, and the
// default stack's card hears "resume" or "suspend".
void SwitchApplication(bool active)
{
    if (active == s_applicationActive) return;
    QVWin32UpdatePalettesOnActivation(!active);
    if (auto* screen = dynamic_cast<QVWin32Screen*>(QVScreenGet()))
        screen->UpdateBackdropOnActivation(!active);
    QVObject* object = g_defaultStack.GetObject();
    if (object != nullptr && object->GetType() == kQVObjectTypeStack) {
        if (QVCard* card = static_cast<QVStack*>(object)->GetCurrentCard())
            card->Message(active ? QVNAME("resume") : QVNAME("suspend"), nullptr,
                QVMessageDefaults::Change, QVMessageOrigin::Event, QVMessageDelivery::Normal);
    }
    s_applicationActive = active;
    if (auto* screen = dynamic_cast<QVWin32Screen*>(QVScreenGet()))
        screen->UpdateTaskBarOnActivation(!active);
}

// Whether the window is a palette stack's.
bool IsPaletteWindow(HWND window)
{
    for (uint32_t number = 1;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) return false;
        if (reinterpret_cast<HWND>(stack->GetNativeWindowHandle()) != window) continue;
        return stack->GetWindow() != nullptr && stack->GetWindow()->mode == kQVStackModePalette;
    }
}

// The standard cursor of the user's choice of a snapshot's area.
constexpr uint32_t kSnapshotCrossCursor = 7;

// The standard cursors the backdrop shows: the arrow and the busy one.
constexpr uint32_t kBackdropArrowCursor = 1;
constexpr uint32_t kBackdropBusyCursor = 6;

// The screen whose backdrop window shows (one at a time).
QVWin32Screen* s_backdropScreen = nullptr;

// The card the backdrop's clicks go to: the default stack's current card.
QVObject* BackdropTarget()
{
    QVObject* object = g_defaultStack.GetObject();
    if (object == nullptr || object->GetType() != kQVObjectTypeStack) return nullptr;
    return static_cast<QVStack*>(object)->GetCurrentCard();
}

// A click on the backdrop brings the stacks forward: the top stack's
// window, else the first shown one.
void ActivateStackWindow()
{
    HWND chosen = nullptr;
    if (QVStack* top = QVOpenStacks().GetTopStack()) {
        HWND window = reinterpret_cast<HWND>(top->GetNativeWindowHandle());
        if (window != nullptr && IsWindowVisible(window)) chosen = window;
    }
    for (uint32_t number = 1; chosen == nullptr; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) break;
        HWND window = reinterpret_cast<HWND>(stack->GetNativeWindowHandle());
        if (window != nullptr && IsWindowVisible(window)) chosen = window;
    }
    if (chosen != nullptr) SetForegroundWindow(chosen);
}

LRESULT CALLBACK BackdropProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_ERASEBKGND:
        if (s_backdropScreen != nullptr)
            s_backdropScreen->PaintBackdrop(window, reinterpret_cast<HDC>(wparam));
        return 1;
    case WM_SETCURSOR: {
        // Over the backdrop: the busy cursor while the engine is busy, else
        // the cursor the scripts chose, else the default one.
        QVScreen* screen = s_backdropScreen;
        if (screen == nullptr) break;
        uint32_t cursor = kBackdropArrowCursor;
        if (g_busyCursor != 0)
            cursor = kBackdropBusyCursor;
        else if (g_scriptCursorSet)
            cursor = g_scriptCursorId;
        else if (g_defaultCursorId != 0)
            cursor = g_defaultCursorId;
        screen->ShowCursorId(cursor);
        return TRUE;
    }
    case WM_WINDOWPOSCHANGING: {
        // Whatever raises it, the backdrop stays behind every other window.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
        if (pos != nullptr && (pos->flags & SWP_NOZORDER) == 0) pos->hwndInsertAfter = HWND_BOTTOM;
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN
            || message == WM_MBUTTONDOWN;
        const int32_t button = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ? 1 : 2;
        if (down) ActivateStackWindow();
        if (QVObject* target = BackdropTarget())
            target->MessageWithInteger(
                down ? QVNAME("mouseDownInBackdrop") : QVNAME("mouseUpInBackdrop"), button);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// The user's choice of a snapshot's area: a drag with the left button
// from an anchor, in screen pixels; Escape cancels. The band is drawn on
// the snapshot window's context, which inverts what it lands on: drawn a
// second time it is gone.
struct SnapshotChoice {
    POINT offset { 0, 0 }; // the snapshot window's corner on the screen
    HDC context { nullptr };
    bool dragging { false };
    bool done { false };
    bool cancelled { false };
    POINT anchor { 0, 0 };
    QVRectangle band { 0, 0, 0, 0 };
};
SnapshotChoice* s_choice = nullptr;

QVRectangle BandTo(const SnapshotChoice& choice, LPARAM lparam)
{
    const int32_t x = int16_t(LOWORD(lparam)) + choice.offset.x;
    const int32_t y = int16_t(HIWORD(lparam)) + choice.offset.y;
    return QVUtilRectangleFromPoints(choice.anchor.x, choice.anchor.y, x, y);
}

void DrawBand(const SnapshotChoice& choice)
{
    if (choice.context == nullptr) return;
    const int left = choice.band.x - choice.offset.x, top = choice.band.y - choice.offset.y;
    Rectangle(choice.context, left, top, left + choice.band.width, top + choice.band.height);
}

LRESULT CALLBACK SnapshotProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    SnapshotChoice* choice = s_choice;
    if (choice == nullptr) return DefWindowProcA(window, message, wparam, lparam);
    switch (message) {
    case WM_SETCURSOR:
        if (QVScreen* screen = QVScreenGet()) {
            if (QVCursor* cross = screen->GetCursorForId(kSnapshotCrossCursor))
                screen->SetCursor(nullptr, cross);
        }
        return TRUE;
    case WM_LBUTTONDOWN:
        choice->anchor = { int16_t(LOWORD(lparam)) + choice->offset.x,
            int16_t(HIWORD(lparam)) + choice->offset.y };
        choice->band = QVUtilRectangleFromPoints(
            choice->anchor.x, choice->anchor.y, choice->anchor.x, choice->anchor.y);
        choice->dragging = true;
        DrawBand(*choice);
        SetCapture(window);
        return 0;
    case WM_MOUSEMOVE:
        if (choice->dragging) {
            DrawBand(*choice);
            choice->band = BandTo(*choice, lparam);
            DrawBand(*choice);
        }
        return 0;
    case WM_LBUTTONUP:
        if (!choice->dragging) return 0;
        DrawBand(*choice);
        choice->band = BandTo(*choice, lparam);
        // A band too small to mean an area names the window under the
        // point it started at.
        if (choice->band.width < 4 && choice->band.height < 4)
            choice->band = { int16_t(choice->anchor.x), int16_t(choice->anchor.y), 0, 0 };
        choice->dragging = false;
        choice->done = true;
        ReleaseCapture();
        return 0;
    case WM_KEYDOWN:
        if (wparam == VK_ESCAPE) {
            choice->cancelled = choice->done = true;
            if (choice->dragging) {
                DrawBand(*choice);
                ReleaseCapture();
            }
            choice->dragging = false;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return LRESULT(QVWin32WindowProc(window, message, wparam, lparam));
}

bool RegisterClasses()
{
    // "UxTheme.dll" decides the menus' drop shadow; without it there is none.
    HMODULE theme = LoadLibraryW(u"UxTheme.dll");
    UINT shadow = theme != nullptr ? CS_DROPSHADOW : 0;
    if (theme != nullptr) FreeLibrary(theme);
    const ClassRow rows[] = {
        { "QVWinClass", CS_DBLCLKS, MainProcedure },
        { "QVPopupWinClass", CS_DBLCLKS | CS_SAVEBITS, MainProcedure },
        { "QVMenuWinClass", CS_DBLCLKS | CS_SAVEBITS | shadow, MainProcedure },
        { "QVVideoWinClass", CS_HREDRAW | CS_VREDRAW, DefaultProcedure },
        { "QVSnapshotWinClass", CS_CLASSDC | CS_DBLCLKS, SnapshotProcedure },
        { "QVBackdropWinClass", CS_CLASSDC, BackdropProcedure },
    };
    WNDCLASSW wide = {};
    wide.style = CS_DBLCLKS;
    wide.lpfnWndProc = MainProcedure;
    wide.cbWndExtra = 4;
    wide.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(111));
    wide.lpszMenuName = u"Tarnwick";
    wide.lpszClassName = u"QVWinClassW";
    if (RegisterClassW(&wide) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    for (const ClassRow& row : rows) {
        WNDCLASSA info = {};
        info.style = row.style;
        info.lpfnWndProc = row.procedure;
        info.cbWndExtra = 4;
        info.hIcon = wide.hIcon;
        info.lpszMenuName = "Tarnwick";
        info.lpszClassName = row.name;
        // Classes stay registered for the process: a second opening finds
        // them there.
        if (RegisterClassA(&info) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
    }
    return true;
}

} // namespace

intptr_t QVWin32WindowProc(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    HWND handle = static_cast<HWND>(window);
    intptr_t result = 0;
    if (QVWin32StackWindowProc(window, message, wparam, lparam, result)) return result;
    switch (message) {
    case WM_USER:
        // A wake-up of the wait: its arrival is all it carries.
        return 0;
    case kQVWin32StatusIconMessage:
        QVWin32ProcessStatusIconMessage(uint32_t(lparam));
        return 0;
    case WM_CLOSE:
        // A window is never closed by default processing: its stack decides.
        return 0;
    case WM_COPYDATA:
        return QVWin32HandleCopyData(wparam, reinterpret_cast<const void*>(lparam));
    case WM_ACTIVATEAPP:
        SwitchApplication(wparam != 0);
        return 0;
    case WM_NCACTIVATE:
        // While the program is active its palettes keep an active caption,
        // whichever of its windows is active.
        if (g_properties.activate_palettes && wparam == FALSE && s_applicationActive
            && IsPaletteWindow(handle))
            wparam = TRUE;
        return IsWindowUnicode(handle) ? DefWindowProcW(handle, message, wparam, lparam)
                                       : DefWindowProcA(handle, message, wparam, lparam);
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        // The hidden window hears it for the program: the current theme is
        // read again and every stack drawn again with it.
        if (auto* screen = dynamic_cast<QVWin32Screen*>(QVScreenGet());
            screen != nullptr && screen->GetHiddenWindow() == window && QVWin32ThemeReloadCurrent()) {
            for (uint32_t number = 1;; number++) {
                QVStack* stack = QVOpenStacks().GetNthStack(number);
                if (stack == nullptr) break;
                stack->DirtyAll();
            }
            QVRedrawMarkPending();
        }
        return 0;
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
        // The hidden window hears it for the program.
        if (auto* screen = dynamic_cast<QVWin32Screen*>(QVScreenGet());
            screen != nullptr && screen->GetHiddenWindow() == window)
            screen->HandleDisplayChange(true, true);
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case WM_WINDOWPOSCHANGING:
        // Stack windows keep the order of their stacks; the rest of the
        // system's handling (the size limits) follows.
        if (auto* screen = dynamic_cast<QVWin32Screen*>(QVScreenGet()))
            screen->HandleWindowPosChanging(window, reinterpret_cast<void*>(lparam));
        return IsWindowUnicode(handle) ? DefWindowProcW(handle, message, wparam, lparam)
                                       : DefWindowProcA(handle, message, wparam, lparam);
    case WM_APP:
        QVWin32CheckMouseLeave();
        return 0;
    case WM_POWERBROADCAST:
        // After a sleep the system clock may have jumped: the services'
        // clock starts again from now.
        QVServicesResetTimeBase();
        return 1;
    default:
        return IsWindowUnicode(handle) ? DefWindowProcW(handle, message, wparam, lparam)
                                       : DefWindowProcA(handle, message, wparam, lparam);
    }
}

QVScreen* QVWin32ScreenCreate()
{
    return new QVWin32Screen;
}

QVWin32Screen::QVWin32Screen() = default;

QVWin32Screen::~QVWin32Screen()
{
    // A task bar the program hid comes back with the screen's end.
    ShowMenuBar();
    ClearCursorTable();
    if (m_openCount != 0) Close(true);
    QVWin32CloseDisplayProfile(m_displayProfile);
}

bool QVWin32Screen::HasFeature(uint32_t feature)
{
    return feature <= 3;
}

bool QVWin32Screen::Open()
{
    if (!RegisterClasses()) return false;
    s_applicationActive = true;
    if (m_memoryContextA == nullptr) m_memoryContextA = CreateCompatibleDC(nullptr);
    if (m_memoryContextB == nullptr) m_memoryContextB = CreateCompatibleDC(nullptr);
    for (void* context : { m_memoryContextA, m_memoryContextB }) {
        SetBkMode(static_cast<HDC>(context), OPAQUE);
        SetBkColor(static_cast<HDC>(context), RGB(0, 0, 0));
        SetTextColor(static_cast<HDC>(context), RGB(255, 255, 255));
    }
    if (m_hiddenWindow == nullptr)
        m_hiddenWindow = CreateWindowExA(
            0, "QVWinClass", "QVdummy", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    if (m_hiddenWindow == nullptr) return false;
    s_waitThread = GetCurrentThreadId();
    s_wakeWindow = static_cast<HWND>(m_hiddenWindow);
    QVWin32SetMouseLeaveWindow(m_hiddenWindow);
    QVWin32SetStatusIconWindow(m_hiddenWindow);
    // No wake is on its way to this window yet: one posted to a window an
    // earlier screen destroyed never arrives, and must not hold back the
    // wakes of this one.
    s_wakePosted = false;
    QVNotifySetWakeHook(PostWake);
    g_properties.blink_rate = GetCaretBlinkTime();
    g_properties.double_click_interval = GetDoubleClickTime();
    m_openCount++;
    const QVDisplayInfo* displays = nullptr;
    if (GetDisplays(displays, false) != 0) m_workRect = displays[0].work_area;
    m_ansiCodePage = GetACP();
    QVWin32StackWindowsInstall();
    g_properties.drag_delta
        = uint32_t(std::max(GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG)));
    return true;
}

void QVWin32Screen::ConfigureStatusIcon(uint32_t icon, QVStringRef menu, QVStringRef tooltip)
{
    QVWin32ConfigureStatusIcon(icon, menu, tooltip);
}

bool QVWin32Screen::Close(bool)
{
    // The icon goes with the screen.
    if (QVWin32StatusIcon().shown) QVWin32ConfigureStatusIcon(0, nullptr, nullptr);
    QVWin32SetStatusIconWindow(nullptr);
    QVWin32StackWindowsUninstall();
    QVWin32SetPointerGrabbed(false);
    QVWin32SetMouseLeaveWindow(nullptr);
    if (m_backdropWindow != nullptr) ::DestroyWindow(static_cast<HWND>(m_backdropWindow));
    m_backdropWindow = nullptr;
    m_backdropForSetting = m_backdropForMenuBar = false;
    if (s_backdropScreen == this) s_backdropScreen = nullptr;
    for (void** context : { &m_memoryContextA, &m_memoryContextB }) {
        if (*context != nullptr) DeleteDC(static_cast<HDC>(*context));
        *context = nullptr;
    }
    m_openCount = 0;
    QVNotifySetWakeHook(nullptr);
    s_wakeWindow = nullptr;
    if (m_hiddenWindow != nullptr) ::DestroyWindow(static_cast<HWND>(m_hiddenWindow));
    m_hiddenWindow = nullptr;
    QVWin32CloseDisplayProfile(m_displayProfile);
    return true;
}

bool QVWin32Screen::LoadFontFile(QVStringRef path, bool for_all_processes, void*& r_handle)
{
    r_handle = nullptr;
    if (!QVServicesFileOrFolderExists(path, false)) return false;
    QVWindowsWideText wide(path);
    if (AddFontResourceExW(reinterpret_cast<LPCWSTR>(wide.c_str()),
            for_all_processes ? 0 : FR_PRIVATE, nullptr) == 0)
        return false;
    if (for_all_processes) PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    // The text service's system collection is the fonts installed before the
    // process started: a file loaded for every process is drawn from the
    // private collection too.
    QVGInitialize();
    if (QVGPlatformTextAddFontFile(path)) return true;
    RemoveFontResourceExW(reinterpret_cast<LPCWSTR>(wide.c_str()),
        for_all_processes ? 0 : FR_PRIVATE, nullptr);
    return false;
}

bool QVWin32Screen::UnloadFontFile(QVStringRef path, bool for_all_processes, void*)
{
    QVWindowsWideText wide(path);
    if (!RemoveFontResourceExW(reinterpret_cast<LPCWSTR>(wide.c_str()),
            for_all_processes ? 0 : FR_PRIVATE, nullptr))
        return false;
    if (for_all_processes) PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    return QVGPlatformTextRemoveFontFile(path);
}

uint32_t QVWin32Screen::GetFontCharset(QVStringRef font_name)
{
    QVWindowsWideText face(font_name);
    if (face.size() >= LF_FACESIZE || m_memoryContextA == nullptr) return 0;
    LOGFONTW logical {};
    std::copy(face.c_str(), face.c_str() + face.size(), logical.lfFaceName);
    logical.lfCharSet = DEFAULT_CHARSET;
    HFONT font = CreateFontIndirectW(&logical);
    if (font == nullptr) return 0;
    HDC context = static_cast<HDC>(m_memoryContextA);
    HGDIOBJ previous = SelectObject(context, font);
    const int charset = GetTextCharset(context);
    SelectObject(context, previous);
    DeleteObject(font);
    return QVCharsetFromWindowsCharset(uint32_t(charset));
}

bool QVWin32Screen::UserCanAnswer()
{
    return QVWin32DesktopShown() != FALSE;
}

bool QVWin32Screen::InputCanArrive()
{
    return QVWin32InputCanArrive() != FALSE;
}

QVNameRef QVWin32Screen::GetDisplayName()
{
    return QVNAME("local Win32");
}

QVNameRef QVWin32Screen::GetPlatformName()
{
    return QVNAME("Win32");
}

uint16_t QVWin32Screen::GetWidthMM()
{
    return uint16_t(GetDeviceCaps(nullptr, HORZSIZE));
}

uint16_t QVWin32Screen::GetHeightMM()
{
    return uint16_t(GetDeviceCaps(nullptr, VERTSIZE));
}

uint32_t QVWin32Screen::GetVisualClass()
{
    return 5;
}

uint32_t QVWin32Screen::GetDepth()
{
    return 32;
}

uint32_t QVWin32Screen::GetPreferredImageDepth()
{
    return 32;
}

QVPoint& QVWin32Screen::LogicalToScreenPoint(QVPoint& r_point, const QVPoint& point)
{
    r_point = QVWin32PointToScreen(point, QVWin32GetPixelScale());
    return r_point;
}

QVPoint& QVWin32Screen::ScreenToLogicalPoint(QVPoint& r_point, const QVPoint& point)
{
    r_point = QVWin32PointToLogical(point, QVWin32GetPixelScale());
    return r_point;
}

QVRectangle& QVWin32Screen::LogicalToScreenRect(QVRectangle& r_rect, const QVRectangle& rect)
{
    r_rect = QVWin32RectToScreen(rect, QVWin32GetPixelScale());
    return r_rect;
}

QVRectangle& QVWin32Screen::ScreenToLogicalRect(QVRectangle& r_rect, const QVRectangle& rect)
{
    r_rect = QVWin32RectToLogical(rect, QVWin32GetPixelScale());
    return r_rect;
}

bool QVWin32Screen::CanCacheDisplays()
{
    return true;
}

bool QVWin32Screen::EnumerateDisplays(bool, QVDisplayInfo*& r_displays, uint32_t& r_count)
{
    return QVWin32EnumerateDisplays(IsTaskBarHidden(), r_displays, r_count);
}

uint32_t QVWin32Screen::GetWidth()
{
    return uint32_t(float(GetDeviceCaps(nullptr, HORZRES)) / QVWin32GetPixelScale());
}

uint32_t QVWin32Screen::GetHeight()
{
    return uint32_t(float(GetDeviceCaps(nullptr, VERTRES)) / QVWin32GetPixelScale());
}

void QVWin32Screen::ClampRectToDisplay(
    QVRectangle& x_rect, bool keep_title_bar, uint32_t mode, void*)
{
    const QVRectangle area = mode < 5 ? m_workRect : GetDisplayForRect(x_rect).work_area;
    QVWin32ClampRectToArea(x_rect, keep_title_bar, area);
}

void QVWin32Screen::QueryMouse(int16_t& r_x, int16_t& r_y)
{
    // A script's click, drag or type moves a mouse of its own.
    if (IsSimulatingInput()) {
        QVScreen::QueryMouse(r_x, r_y);
        return;
    }
    POINT cursor;
    if (!GetCursorPos(&cursor)) return;
    QVPoint device = { int16_t(cursor.x), int16_t(cursor.y) };
    QVPoint logical;
    ScreenToLogicalPoint(logical, device);
    r_x = logical.x;
    r_y = logical.y;
}

void QVWin32Screen::SetMouse(const QVPoint& point)
{
    QVPoint device;
    LogicalToScreenPoint(device, point);
    SetCursorPos(device.x, device.y);
}

QVStack* QVWin32Screen::GetStackAtPoint(const QVPoint& point)
{
    QVPoint device;
    LogicalToScreenPoint(device, point);
    return QVWin32StackOfWindow(WindowFromPoint({ device.x, device.y }));
}

void QVWin32Screen::Beep()
{
    QVStringRef sound = nullptr;
    bool internal = GetBeepSound(sound)
        && QVStringIsEqualTo(sound, QVSTR("internal"), kQVStringCompareCaseless);
    if (sound != nullptr) QVValueRelease(sound);
    if (internal || GetSystemMetrics(SM_REMOTESESSION) != 0)
        ::Beep(m_beepPitch, m_beepDuration);
    else
        MessageBeep(0xFFFFFFFFu);
}

void QVWin32Screen::GetBeepProperty(uint32_t property, int32_t& r_value)
{
    if (property == kQVPropertyBeepLoudness) r_value = 100;
    if (property == kQVPropertyBeepPitch) r_value = m_beepPitch;
    if (property == kQVPropertyBeepDuration) r_value = m_beepDuration;
}

void QVWin32Screen::SetBeepProperty(uint32_t property, int32_t value)
{
    if (property == kQVPropertyBeepPitch) m_beepPitch = uint16_t(value == -1 ? 1440 : value);
    if (property == kQVPropertyBeepDuration) m_beepDuration = uint16_t(value == -1 ? 1000 : value);
}

uintptr_t QVWin32Screen::GetRootWindow()
{
    return reinterpret_cast<uintptr_t>(GetDesktopWindow());
}

QVImageBitmap* QVWin32Screen::Snapshot(
    const QVRectangle& rect, uintptr_t window, QVStringRef, const QVPoint* size)
{
    // A rectangle at -32768 asks the user to choose the area (a window
    // given with it is taken whole).
    const bool choose = rect.x == -32768;
    // What the stacks have marked, and the paints still queued, reach the
    // windows before their pixels are read.
    QVEngineFlushPending(kQVPendingWorkRedraw);
    MSG message;
    for (int paints = 0; paints < 64 && PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); paints++)
        DispatchMessageW(&message);
    const RECT desktop = { GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
        GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
        GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) };
    QVRectangle area { 0, 0, 0, 0 };
    if (choose && window == 0
        && !ChooseSnapshotArea({ int16_t(desktop.left), int16_t(desktop.top),
                                   uint16_t(desktop.right - desktop.left),
                                   uint16_t(desktop.bottom - desktop.top) },
            area))
        return nullptr;
    if (!choose) LogicalToScreenRect(area, rect);
    // A stack's window id names its window; another id, a window itself.
    HWND source = reinterpret_cast<HWND>(window);
    for (uint32_t number = 1; window != 0; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) break;
        if (stack->GetWindow() != nullptr && stack->GetWindow()->id == window) {
            source = reinterpret_cast<HWND>(stack->GetNativeWindowHandle());
            break;
        }
    }
    if (window != 0 && !IsWindow(source)) return nullptr;
    // A rectangle without a size names the window under its point.
    if (source == nullptr && (area.width == 0 || area.height == 0)) {
        source = WindowFromPoint({ area.x, area.y });
        if (source == nullptr) return nullptr;
        area = { 0, 0, 0, 0 };
    }
    RECT taken = { area.x, area.y, area.x + area.width, area.y + area.height };
    if (source != nullptr) {
        // Of a window, its client area, or the part of it the rectangle
        // names from the client area's corner.
        RECT client;
        if (!GetClientRect(source, &client)) return nullptr;
        POINT origin = { 0, 0 };
        ClientToScreen(source, &origin);
        if (area.width == 0 || area.height == 0)
            taken = { origin.x, origin.y, origin.x + client.right, origin.y + client.bottom };
        else
            taken = { taken.left + origin.x, taken.top + origin.y, taken.right + origin.x,
                taken.bottom + origin.y };
    }
    taken = { std::max(taken.left, desktop.left), std::max(taken.top, desktop.top),
        std::min(taken.right, desktop.right), std::min(taken.bottom, desktop.bottom) };
    if (taken.right <= taken.left || taken.bottom <= taken.top) return nullptr;
    QVRectangle device { int16_t(taken.left), int16_t(taken.top), uint16_t(taken.right - taken.left),
        uint16_t(taken.bottom - taken.top) };
    QVRectangle logical;
    ScreenToLogicalRect(logical, device);
    const uint32_t width = size != nullptr ? uint32_t(std::max<int32_t>(size->x, 0)) : logical.width;
    const uint32_t height = size != nullptr ? uint32_t(std::max<int32_t>(size->y, 0)) : logical.height;
    if (width == 0 || height == 0) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP section = nullptr;
    void* bits = nullptr;
    QVImageBitmap* bitmap = nullptr;
    if (memory != nullptr && QVWin32CreateDIBSection(memory, width, height, section, bits)) {
        HGDIOBJ previous = SelectObject(memory, section);
        const bool copied = StretchBlt(memory, 0, 0, int(width), int(height), screen, taken.left,
                                taken.top, device.width, device.height, SRCCOPY | CAPTUREBLT)
            != FALSE;
        SelectObject(memory, previous);
        if (copied && QVImageBitmapCreate(width, height, bitmap)) {
            const uint32_t* from = static_cast<const uint32_t*>(bits);
            for (uint32_t y = 0; y < height; y++) {
                uint32_t* row = QVImageBitmapRow(bitmap, y);
                for (uint32_t x = 0; x < width; x++)
                    row[x] = from[size_t(y) * width + x] | 0xFF000000u;
            }
            bitmap->has_transparency = false;
            bitmap->has_alpha = false;
        }
        DeleteObject(section);
    }
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

bool QVWin32Screen::ChooseSnapshotArea(const QVRectangle& desktop, QVRectangle& r_area)
{
    // A window over the whole desktop takes the user's drag: topmost, owned
    // by the hidden window, and shown without a redraw, so that it shows
    // what it covers as it was; the band is drawn over that with a pen
    // that inverts, and no brush.
    HWND chooser = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TRANSPARENT, "QVSnapshotWinClass", "",
        WS_POPUP, desktop.x, desktop.y, desktop.width, desktop.height,
        static_cast<HWND>(m_hiddenWindow), nullptr, nullptr, nullptr);
    if (chooser == nullptr) return false;
    SetWindowPos(chooser, HWND_TOPMOST, 0, 0, 0, 0,
        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOREDRAW | SWP_DEFERERASE);
    SetFocus(chooser);
    if (QVCursor* cross = GetCursorForId(kSnapshotCrossCursor)) SetCursor(nullptr, cross);
    SnapshotChoice choice;
    choice.offset = { desktop.x, desktop.y };
    choice.context = GetDC(chooser);
    if (choice.context != nullptr) {
        SetROP2(choice.context, R2_NOT);
        SelectObject(choice.context, GetStockObject(NULL_BRUSH));
    }
    SnapshotChoice* outer = s_choice;
    s_choice = &choice;
    // Every message of the thread is dispatched until the choice ends; with
    // no user to come (no display, no timed input left) it is cancelled.
    while (!choice.done) {
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(int(message.wParam));
                choice.cancelled = true;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
            continue;
        }
        if (!QVWin32InputExpected()) {
            choice.cancelled = true;
            break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    s_choice = outer;
    if (GetCapture() == chooser) ReleaseCapture();
    if (choice.context != nullptr) ReleaseDC(chooser, choice.context);
    ::DestroyWindow(chooser);
    if (choice.cancelled) return false;
    r_area = choice.band;
    return true;
}

void QVWin32Screen::HandleDisplayChange(bool notify, bool fonts)
{
    bool changed = false;
    RefreshDisplays(changed);
    const QVDisplayInfo* displays = nullptr;
    if (changed && m_backdropWindow != nullptr && GetDisplays(displays, false) != 0 && displays != nullptr) {
        QVRectangle device;
        LogicalToScreenRect(device, displays[0].work_area);
        SetWindowPos(static_cast<HWND>(m_backdropWindow), nullptr, device.x, device.y, device.width,
            device.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (fonts) {
        if (QVDispatcher* dispatcher = QVDispatcherGet()) dispatcher->RecomputeFonts(nullptr, true);
    }
    if (!notify || !changed) return;
    QVObject* object = g_defaultStack.GetObject();
    if (object == nullptr || object->GetType() != kQVObjectTypeStack) return;
    if (QVCard* card = static_cast<QVStack*>(object)->GetCurrentCard())
        DelayMessage(card, QVNAME("desktopChanged"), nullptr, nullptr);
}

void QVWin32Screen::EnableBackdrop(bool for_hide_menu_bar)
{
    QVScreen::EnableBackdrop(for_hide_menu_bar);
    bool& flag = for_hide_menu_bar ? m_backdropForMenuBar : m_backdropForSetting;
    if (flag || m_hiddenWindow == nullptr) return;
    flag = true;
    if (m_backdropWindow != nullptr) ::DestroyWindow(static_cast<HWND>(m_backdropWindow));
    m_backdropWindow = nullptr;
    // The first display's work area, two pixels lower when it is as tall
    // as the display.
    // A hidden task bar shows again under the backdrop, which then covers
    // the whole first display.
    const bool over_viewport = m_taskBarHidden;
    if (over_viewport) {
        m_taskBarHidden = false;
        ShowTaskbar(true);
    }
    const QVDisplayInfo* displays = nullptr;
    if (GetDisplays(displays, false) == 0 || displays == nullptr) return;
    QVRectangle area = over_viewport ? displays[0].viewport : displays[0].work_area;
    if (!over_viewport && area.height == displays[0].viewport.height && area.height > 2)
        area.height -= 2;
    QVRectangle device;
    LogicalToScreenRect(device, area);
    HWND window = CreateWindowExA(0, "QVBackdropWinClass", "", WS_POPUP, device.x, device.y,
        device.width, device.height, static_cast<HWND>(m_hiddenWindow), nullptr, nullptr, nullptr);
    if (window == nullptr) return;
    m_backdropWindow = window;
    m_backdropContent = { 0, 0, area.width, area.height };
    m_backdropScale = QVWin32GetPixelScale();
    s_backdropScreen = this;
    InvalidateRect(window, nullptr, TRUE);
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void QVWin32Screen::PaintBackdrop(void* window, void* target)
{
    // The backdrop is drawn into a section at the display's pixel scale,
    // its pattern tiled from the window's corner (else its colour), and
    // copied to the window at once.
    RECT client;
    if (!GetClientRect(static_cast<HWND>(window), &client) || client.right <= 0 || client.bottom <= 0)
        return;
    const uint32_t width = uint32_t(client.right), height = uint32_t(client.bottom);
    HDC drawing = static_cast<HDC>(m_memoryContextB), source = static_cast<HDC>(m_memoryContextA);
    HBITMAP section = nullptr;
    void* bits = nullptr;
    if (drawing == nullptr || source == nullptr
        || !QVWin32CreateDIBSection(drawing, width, height, section, bits))
        return;
    QVGContext* context = nullptr;
    if (QVGContextCreateWithPixels(width, height, width * 4, bits, kQVGOpaque, context)) {
        QVGContextConcatTransform(
            context, QVGAffineTransformMakeScale(m_backdropScale, m_backdropScale));
        const BackdropRecord& backdrop = GetBackdropRecord();
        auto* pattern = static_cast<QVPattern*>(const_cast<void*>(backdrop.pattern));
        QVGImage* image = nullptr;
        QVGAffineTransform transform;
        uint32_t filter = 0;
        if (pattern != nullptr
            && QVPatternLockImage(pattern, QVGContextGetDeviceTransform(context), image, transform)) {
            QVPatternGetFilter(pattern, filter);
            QVGContextSetFillPattern(context, image, transform, QVGImageFilter(filter));
        } else {
            QVGContextSetFillRGBA(context, float(backdrop.color.red) / 65535.0f,
                float(backdrop.color.green) / 65535.0f, float(backdrop.color.blue) / 65535.0f, 1.0f);
        }
        QVGContextAddRectangle(context,
            { 0.0f, 0.0f, float(m_backdropContent.width), float(m_backdropContent.height) });
        QVGContextFill(context);
        if (image != nullptr) QVPatternUnlockImage(pattern, image);
        QVGContextRelease(context);
    }
    HGDIOBJ previous = SelectObject(source, section);
    BitBlt(static_cast<HDC>(target), 0, 0, int(width), int(height), source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteObject(section);
}

void QVWin32Screen::UpdateTaskBarOnActivation(bool deactivated)
{
    if (!m_taskBarHidden) return;
    if (deactivated) {
        // The task bar is the other program's while it is active; the flag
        // stays, so that it goes again on the way back.
        ShowMenuBar();
        m_taskBarHidden = m_menuBarHidden = true;
    } else {
        m_taskBarHidden = false;
        HideMenuBar();
    }
}

bool QVWin32Screen::BackdropShown() const
{
    return m_backdropForSetting || m_backdropForMenuBar;
}

void QVWin32Screen::ShowTaskbar(bool show)
{
    // The shell's task bar and, from 6.0 on, its Start button of its own.
    const UINT flags = (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOACTIVATE | SWP_NOMOVE
        | SWP_NOSIZE | SWP_NOZORDER;
    if (HWND tray = FindWindowA("Shell_traywnd", ""))
        SetWindowPos(tray, nullptr, 0, 0, 0, 0, flags);
    OSVERSIONINFOA version {};
    version.dwOSVersionInfoSize = sizeof version;
    if (GetVersionExA(&version) && version.dwMajorVersion >= 6) {
        if (HWND start = FindWindowExA(nullptr, nullptr, "Button", "Start")) {
            SetWindowPos(start, nullptr, 0, 0, 0, 0, flags);
            if (show) {
                InvalidateRect(start, nullptr, TRUE);
                UpdateWindow(start);
            }
        }
    }
    // The displays' work areas follow (a hidden task bar gives its room to
    // the windows), and a shown backdrop with them.
    bool changed = false;
    RefreshDisplays(changed);
    const QVDisplayInfo* displays = nullptr;
    if (changed && m_backdropWindow != nullptr && GetDisplays(displays, false) != 0
        && displays != nullptr) {
        QVRectangle device;
        LogicalToScreenRect(device, displays[0].work_area);
        SetWindowPos(static_cast<HWND>(m_backdropWindow), nullptr, device.x, device.y, device.width,
            device.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void QVWin32Screen::HideMenuBar()
{
    // Hidden again under a shown backdrop, which showed it when it was made.
    if (m_taskBarHidden && !BackdropShown()) return;
    m_taskBarHidden = m_menuBarHidden = true;
    ShowTaskbar(false);
}

void QVWin32Screen::ShowMenuBar()
{
    if (!m_taskBarHidden && !BackdropShown()) return;
    m_taskBarHidden = m_menuBarHidden = false;
    ShowTaskbar(true);
}

void QVWin32Screen::HideTaskBar()
{
    HideMenuBar();
}

void QVWin32Screen::ShowTaskBar()
{
    ShowMenuBar();
}

void QVWin32Screen::UpdateBackdropOnActivation(bool deactivated)
{
    HWND window = static_cast<HWND>(m_backdropWindow);
    if (!g_properties.hide_backdrop || (!m_backdropForSetting && !m_backdropForMenuBar)
        || window == nullptr)
        return;
    bool visible = IsWindowVisible(window) != FALSE;
    if (deactivated && visible)
        ShowWindow(window, SW_HIDE);
    else if (!deactivated && !visible)
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
}

namespace {

// The stack whose window the handle is, among the open stacks.
QVStack* OpenStackOfWindow(HWND window)
{
    for (uint32_t number = 1;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) return nullptr;
        if (reinterpret_cast<HWND>(stack->GetNativeWindowHandle()) == window) return stack;
    }
}

// The window of a stack that takes its place in the order: one shown, not
// an icon, and not kept above the rest by the system; else null.
HWND OrderedWindow(QVStack& stack)
{
    if ((stack.GetStateFlags() & kQVStackStateIconified) != 0) return nullptr;
    HWND window = reinterpret_cast<HWND>(stack.GetNativeWindowHandle());
    if (window == nullptr || !IsWindowVisible(window)
        || (uint32_t(GetWindowLongA(window, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0)
        return nullptr;
    return window;
}

} // namespace

void QVWin32Screen::HandleWindowPosChanging(void* handle, void* record)
{
    HWND window = static_cast<HWND>(handle);
    auto* pos = static_cast<WINDOWPOS*>(record);
    if (pos == nullptr) return;
    // Only stack windows keep an order; a stack kept above every window by
    // its decorations goes where it is asked.
    QVStack* own = OpenStackOfWindow(window);
    if (own == nullptr) return;
    if (own->HasDecorations()
        && (own->GetDecorations() & kQVDecorationSystem) != 0)
        return;
    // Neither a new place in the order nor an activation, or a hiding:
    // nothing to keep in order.
    if ((pos->flags & (SWP_NOZORDER | SWP_NOACTIVATE)) == (SWP_NOZORDER | SWP_NOACTIVATE)
        || (pos->flags & SWP_HIDEWINDOW) != 0)
        return;
    const bool activating = (pos->flags & SWP_NOACTIVATE) == 0;
    HWND after = (pos->flags & SWP_NOZORDER) != 0 ? HWND_TOP : pos->hwndInsertAfter;
    // A window being activated brings its stack forward in the list (as far
    // as the stacks that stay in front of it let it), and the windows are
    // laid out from the top.
    if (activating) {
        QVOpenStacks().Restack(own);
        after = HWND_TOP;
    }
    constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOSENDCHANGING;
    // The stacks in front of this one: on activation their windows are laid
    // again from the top; this one goes under the last of them.
    uint32_t number = 1;
    for (;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr || stack == own) break;
        HWND each = OrderedWindow(*stack);
        if (each == nullptr) continue;
        if (activating) SetWindowPos(each, after, 0, 0, 0, 0, kKeepPlace | SWP_NOACTIVATE);
        after = each;
    }
    HWND backdrop = static_cast<HWND>(m_backdropWindow);
    if (window == backdrop || (!IsBackdropShown() && !g_properties.raise_windows)) {
        SetWindowPos(window, after, 0, 0, 0, 0, kKeepPlace | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
        pos->flags |= SWP_NOZORDER;
        return;
    }
    // With a backdrop, or windows raised together: this window and every
    // stack behind it are laid under the ones in front, and the backdrop
    // under them all.
    for (;; number++) {
        QVStack* stack = QVOpenStacks().GetNthStack(number);
        if (stack == nullptr) break;
        // This window takes its place even while it is being shown.
        HWND each = stack == own ? window : OrderedWindow(*stack);
        if (each == nullptr) continue;
        UINT flags = kKeepPlace;
        if (stack != own || (pos->flags & SWP_NOACTIVATE) != 0) flags |= SWP_NOACTIVATE;
        SetWindowPos(each, after, 0, 0, 0, 0, flags);
        after = each;
    }
    if (backdrop != nullptr && IsWindowVisible(backdrop))
        SetWindowPos(backdrop, after, 0, 0, 0, 0,
            kKeepPlace | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    pos->flags |= SWP_NOZORDER | SWP_NOACTIVATE;
}

void QVWin32Screen::DisableBackdrop(bool for_hide_menu_bar)
{
    bool& flag = for_hide_menu_bar ? m_backdropForMenuBar : m_backdropForSetting;
    if (!flag) return;
    flag = false;
    if (!m_backdropForSetting && !m_backdropForMenuBar) QVScreen::DisableBackdrop(for_hide_menu_bar);
    HWND window = static_cast<HWND>(m_backdropWindow);
    if (window == nullptr) return;
    if (!m_backdropForSetting && !m_backdropForMenuBar)
        ShowWindow(window, SW_HIDE);
    else
        InvalidateRect(window, nullptr, TRUE);
}

void QVWin32Screen::ConfigureBackdrop(const QVColor& color, void* pattern, QVObject* image)
{
    const BackdropRecord& stored = GetBackdropRecord();
    if (stored.color.red == color.red && stored.color.green == color.green
        && stored.color.blue == color.blue && stored.pattern == pattern && image == nullptr)
        return;
    QVScreen::ConfigureBackdrop(color, pattern, image);
    HWND window = static_cast<HWND>(m_backdropWindow);
    if (window != nullptr && IsWindowVisible(window)) InvalidateRect(window, nullptr, TRUE);
}

uint16_t QVWin32Screen::QueryModifiers()
{
    if (IsSimulatingInput()) return QVScreen::QueryModifiers();
    return QVWin32QueryModifiers(GetModifierOverride());
}

bool QVWin32Screen::GetMouseButtonState(uint32_t button, bool& r_abort)
{
    if (IsSimulatingInput()) return QVScreen::GetMouseButtonState(button, r_abort);
    r_abort = false;
    double now = QVScreenGetCurrentTime();
    // A tight loop of queries lets the rest of the engine run between them.
    if (now - m_lastButtonQuery < kButtonQueryInterval
        && Wait(kButtonQueryInterval, QVWaitDispatch::No, QVWaitEnd::AfterDuration)) {
        r_abort = true;
        return false;
    }
    m_lastButtonQuery = now;
    bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    int primary = swapped ? VK_RBUTTON : VK_LBUTTON, secondary = swapped ? VK_LBUTTON : VK_RBUTTON;
    auto down = [](int key) { return (uint16_t(GetAsyncKeyState(key)) & 0x8000) != 0; };
    switch (button) {
    case 1:
        return down(primary);
    case 2:
        return down(VK_MBUTTON);
    case 3:
        return down(secondary);
    default:
        return down(VK_LBUTTON) || down(VK_RBUTTON) || down(VK_MBUTTON);
    }
}

bool QVWin32Screen::GetKeysDown(QVStringRef& r_keys)
{
    if (IsSimulatingInput()) return QVScreen::GetKeysDown(r_keys);
    return QVWin32GetKeysDown(r_keys);
}

bool QVWin32Screen::GetMouseClick(uint32_t button, bool& r_abort)
{
    if (IsSimulatingInput()) return QVScreen::GetMouseClick(button, r_abort);
    return QVWin32TakeHeldClick(button, r_abort);
}

bool QVWin32Screen::Wait(double duration, QVWaitDispatch dispatch, QVWaitEnd end)
{
    // The whole wait is one level of the wait depth and keeps one pool of
    // deleted objects, so that a handler the system's messages run sees the
    // same depth as one a pending message runs, and what such a handler
    // deletes dies when this wait returns.
    const bool dispatching = dispatch == QVWaitDispatch::Yes;
    g_waitDepth++;
    QVDeletedObjectPoolPush(dispatching);
    const bool aborted = WaitInSlices(duration, dispatch, end);
    // What the wait's last messages changed is drawn before it returns.
    if ((g_pendingWork & kQVPendingWorkRedraw) != 0) QVEngineFlushPending(kQVPendingWorkRedraw);
    QVDeletedObjectPoolPop(dispatching);
    g_waitDepth--;
    return aborted;
}

bool QVWin32Screen::WaitInSlices(double duration, QVWaitDispatch dispatch, QVWaitEnd end)
{
    // The system's messages are taken between slices of the engine's own
    // wait, so that input, paints and closes reach the stacks while it
    // sleeps; a wait that does not dispatch leaves them queued, in order.
    // A dispatching wait sleeps in the system's message wait, which its
    // messages and the engine's wakes end, so its slices can be long; one
    // that does not, or that also waits on sockets or calls run-loop actions
    // (neither of which wakes that wait), takes short slices.
    constexpr double kSlice = 0.01;
    constexpr int kMessagesAPass = 256;
    double until = QVScreenGetCurrentTime() + std::max(duration, 0.0);
    bool expecting_messages = false;
    for (;;) {
        // A wait that takes no messages still hears the abort key at each
        // pass; the rest of the input waits for a wait that dispatches.
        if (dispatch == QVWaitDispatch::No && QVWin32CheckAbortKey()) return true;
        bool handled = false;
        for (int count = 0; dispatch == QVWaitDispatch::Yes && count < kMessagesAPass; count++) {
            // A handler that quit ends the wait before the next message.
            if (g_quitFlag != 0) return true;
            if (SendPendingMessageDueFirst(until)) {
                handled = true;
                continue;
            }
            bool abort = false;
            if (!QVWin32HandleOneMessage(true, &abort)) break;
            if (abort) return true;
            handled = true;
        }
        if (handled && end == QVWaitEnd::OnAnyEvent) return false;
        // What the messages changed is drawn, and the windows follow their
        // records, before the wait sleeps again.
        if ((g_pendingWork & kQVPendingWorkRedraw) != 0) QVEngineFlushPending(kQVPendingWorkRedraw);
        // A message wait that ended with nothing to take, or a redraw the
        // flush left waiting, would end the next one at once too: that pass
        // takes a short slice.
        const bool long_slices = dispatch == QVWaitDispatch::Yes && !LongSleepInterrupted()
            && (g_pendingWork & kQVPendingWorkRedraw) == 0 && !(expecting_messages && !handled);
        double start = QVScreenGetCurrentTime();
        double slice
            = std::min(std::max(until - start, 0.0), long_slices ? kLongSleepLimit : kSlice);
        // A nested wait (a handler's) keeps its own mode and gives the
        // outer one back its own.
        const bool outer_mode = m_sleepsInMessageWait;
        m_sleepsInMessageWait = long_slices;
        m_messagesArrived = false;
        m_endedFor = 0;
        // The slice counts itself in the wait depth: this wait already has.
        g_waitDepth--;
        const bool aborted = QVScreen::Wait(slice, dispatch, end);
        g_waitDepth++;
        const uint8_t ended_for = m_endedFor;
        m_sleepsInMessageWait = outer_mode;
        m_endedFor = 0;
        if (aborted) return true;
        double now = QVScreenGetCurrentTime();
        if (now >= until) return false;
        // Ended early for the system's messages or a redraw: those first.
        expecting_messages = (ended_for & kEndedForMessages) != 0;
        if (ended_for != 0) continue;
        if (end == QVWaitEnd::OnAnyEvent && now - start < slice) return false;
    }
}

bool QVWin32Screen::SendPendingMessageDueFirst(double until)
{
    const QVPendingMessageList& pending = GetPendingMessages();
    if (pending.GetCount() == 0) return false;
    double now = QVScreenGetCurrentTime();
    const double due = pending[0].due_time;
    uint32_t time = 0;
    if (due > now || !QVWin32NextMessageTime(time)) return false;
    // The message's age by the system's tick count, as a signed difference,
    // so that it stays right across the count's wrap and a message older
    // than any earlier reading of the count is still taken as older.
    const double queued_at = now - double(int32_t(GetTickCount() - time)) / 1000.0;
    if (queued_at <= due) return false;
    double next = until;
    return HandlePendingMessages(now, next, true);
}

bool QVWin32Screen::PollAbortKey()
{
    // The system services' alarm says when to look, so that the check
    // between statements costs one test.
    if (!QVcheckkeys.exchange(false)) return false;
    return QVWin32CheckAbortKey();
}

bool QVWin32Screen::LongSleepInterrupted() const
{
    return QVOpenSockets.count != 0 || HasRunloopActions() || QVScreenHasTestClock();
}

void QVWin32Screen::SleepUntilWoken(double seconds)
{
    if (!m_sleepsInMessageWait) {
        QVScreen::SleepUntilWoken(seconds);
        return;
    }
    // A wake marked before the sleep ends it at once; one marked after
    // comes as a message.
    s_wakePosted = false;
    if (QVNotifyTakeWake()) return;
    const double limited = std::min(seconds, kLongSleepLimit);
    const DWORD milliseconds = DWORD(std::ceil(limited * 1000.0));
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT) == WAIT_OBJECT_0)
        m_messagesArrived = true;
    QVNotifyTakeWake();
}

bool QVWin32Screen::PlatformWorkWaiting()
{
    if (!m_sleepsInMessageWait) return false;
    uint8_t ended_for = m_messagesArrived ? kEndedForMessages : 0;
    if ((g_pendingWork & kQVPendingWorkRedraw) != 0 || LongSleepInterrupted())
        ended_for |= kEndedForOther;
    m_messagesArrived = false;
    m_endedFor |= ended_for;
    return ended_for != 0;
}

void QVWin32Screen::GrabPointer(QVDrawable* window)
{
    // The window given is a stack window record.
    if (HWND handle = static_cast<HWND>(QVWin32NativeWindowOfRecord(window))) SetCapture(handle);
    QVWin32SetPointerGrabbed(true);
}

void QVWin32Screen::UngrabPointer()
{
    QVWin32SetPointerGrabbed(false);
    ReleaseCapture();
}

bool QVWin32Screen::IsDoubleClick()
{
    return QVWin32IsThirdClick();
}

void QVWin32Screen::FlushEvents(uint32_t kind)
{
    // Input not yet taken waits in the system's queue: the messages of the
    // kind are taken out of it (0 all input, 1 button presses, 2 button
    // releases, 3 key presses, 4 key releases), then the engine's own.
    static const std::vector<UINT> kKinds[] = {
        { WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_DEADCHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR,
            WM_SYSDEADCHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
            WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP,
            WM_MBUTTONDBLCLK, WM_MOUSEWHEEL, WM_MOUSEHWHEEL },
        { WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK, WM_RBUTTONDOWN,
            WM_RBUTTONDBLCLK },
        { WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP },
        { WM_KEYDOWN, WM_CHAR },
        { WM_KEYUP },
    };
    if (kind < sizeof kKinds / sizeof kKinds[0]) {
        MSG message;
        for (UINT id : kKinds[kind])
            while (PeekMessageW(&message, nullptr, id, id, PM_REMOVE)) { }
        // What the abort-key check held goes the same way.
        QVWin32FlushHeldInput(kKinds[kind].data(), kKinds[kind].size());
    }
    QVScreen::FlushEvents(kind);
}

void QVWin32Screen::DispatchPaintMessages()
{
    // A window's paint message comes for as long as part of it is invalid:
    // one that comes again did not paint, and is left for the wait rather
    // than asked again and again.
    std::vector<HWND> painted;
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        if (std::find(painted.begin(), painted.end(), message.hwnd) != painted.end()) break;
        painted.push_back(message.hwnd);
        DispatchMessageW(&message);
    }
}

uint32_t QVWin32Screen::DoDragDrop(void*, uint32_t actions, void* image, const QVPoint* offset)
{
    return QVWin32DoDragDrop(actions, static_cast<QVObject*>(image), offset, QVWin32DesktopShown() != FALSE);
}
