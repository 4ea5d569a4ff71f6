// The headless screen: construction, the platform operations' harmless
// defaults, font files through the text service, the mouse and click
// locations, the display cache, the queued callbacks, the signals and the
// engine clock that the screen reads.

#include "QVScreen.h"

#include "QVClipboard.h"
#include "QVGlobals.h"

#include "QVEventQueue.h"
#include "QVNotify.h"
#include "QVObject.h"
#include "QVOpenItemTables.h"
#include "QVPredefinedNames.h"
#include "QVPrinter.h"
#include "QVStack.h"
#include "QVSystemServices.h"

#include "QVParameter.h"

#include "QVImageBitmap.h"

#include "QVGPlatformText.h"
#include "QVGraphicsLayer.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <time.h>

namespace {

// Answers the screen operations without a window system: queries return fixed values, window calls
// do nothing, and settings are kept in members or globals. QVScreenCreate uses a registered
// factory's screen instead when a user interface is wanted. Display queries go through
// GetDisplays, which keeps one list in the statics below, shared by all screens and filled by
// EnumerateDisplays. Mouse and click points are held in globals in stack coordinates and converted
// on the way in and out. The constructor starts the notify service and installs the socket hook;
// the destructor undoes both.
QVDisplayInfo* s_displays = nullptr;
uint32_t s_displayCount = 0;
// The flag the cached list was enumerated with. GetDisplays refills the cache when asked with the
// other value, and RefreshDisplays enumerates again with this one.
bool s_displaysEffective = false;

// Channels are 16 bits wide, so an 8-bit level is written twice: 0x80 becomes 0x8080 and 0xFF
// becomes 0xFFFF.
QVColor Rgb(uint16_t red, uint16_t green, uint16_t blue)
{
    return { 0, red, green, blue, 0, 0 };
}

// The sockets report time-outs and events to their owners through the
// screen's queue.
void QueueSocketMessage(QVObject* object, QVNameRef message, QVNameRef parameter)
{
    // The screen is looked up at the time of the call, so the hook holds no pointer to a
    // particular screen. With no screen the message is dropped.
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr) screen->DelayMessage(object, message, parameter, nullptr);
}

// The list is released with delete[], so an EnumerateDisplays override has to allocate its array
// with new[]. s_displaysEffective stays as it was, since RefreshDisplays still needs it.
void FreeDisplayCache()
{
    delete[] s_displays;
    s_displays = nullptr;
    s_displayCount = 0;
}

} // namespace

namespace {

QVScreenFactory s_screenFactory = nullptr;
QVScriptEnvironmentFactory s_scriptEnvironmentFactory = nullptr;

} // namespace

void QVScreenSetFactory(QVScreenFactory factory)
{
    s_screenFactory = factory;
}

void QVScreenSetScriptEnvironmentFactory(QVScriptEnvironmentFactory factory)
{
    s_scriptEnvironmentFactory = factory;
}

// The factory has to be registered before this call to have an effect; with none set, the result
// is the headless screen.
QVScreen* QVScreenCreate()
{
    // A run without a user interface (-u) keeps the window-less screen.
    if (s_screenFactory != nullptr && g_noUserInterface == 0) return s_screenFactory();
    return new QVScreen;
}

QVScreen::QVScreen()
    : white(Rgb(0xFFFF, 0xFFFF, 0xFFFF))
    , black(Rgb(0, 0, 0))
    , gray(Rgb(0x8080, 0x8080, 0x8080))
    , background(Rgb(0xC0C0, 0xC0C0, 0xC0C0))
{
    // It asks its poll until the poll says it never sees the key.
    g_abortPollingScreens++;
    // Balanced by QVNotifyFinalize at the end of the destructor.
    QVNotifyInitialize();
    // A single global hook: constructing another screen installs the same function again, which
    // changes nothing.
    QVSocketQueueMessage = QueueSocketMessage;
    QVGlobalProperties& p = g_properties;
    p.pen_color = black;
    p.selection_handle_color = black;
    p.brush_color = white;
    // FIXME: the paint tools' second fill colour is set to white here once
    // the paint tools exist.
    p.accent_color = Rgb(0, 0, 0x8080);
    p.hilite_color = Rgb(0, 0, 0x8080);
}

QVScreen::~QVScreen()
{
    // PollAbortKey gives the constructor's count back at its first call and clears the flag. The
    // test keeps the count from dropping twice for one screen.
    if (m_pollsAbortKey) g_abortPollingScreens--;
    m_messages.Free();
    while (m_moves != nullptr) {
        QVMoveState* move = m_moves;
        // The move leaves the list before its memory is freed; the loop relies on this to reach
        // the next one and to end.
        UnlinkMove(move);
        delete[] move->points;
        delete move;
    }
    while (m_runloopActions != nullptr) {
        QVRunloopAction* action = m_runloopActions;
        // The head moves on first, because the link to the next action is stored in the one being
        // deleted.
        m_runloopActions = action->next;
        delete action;
    }
    if (m_beepSound != nullptr) QVValueRelease(m_beepSound);
    ClearCursorTable();
    // The cache is static, so it is emptied for any other screen too; the next GetDisplays fills
    // it again.
    FreeDisplayCache();
    // Cleared only while it is still this file's function, so a hook that someone else installed
    // later survives.
    if (QVSocketQueueMessage == QueueSocketMessage) QVSocketQueueMessage = nullptr;
    QVNotifyFinalize();
}

// Accepts the two known names in any case but stores the spelling from the table: "SYSTEM" is kept
// as "system". Any other name returns false and leaves the earlier choice in place.
bool QVScreen::SetBeepSound(QVStringRef sound)
{
    const char* choices[] = { "internal", "system" };
    for (const char* choice : choices) {
        if (!QVStringIsEqualTo(sound, QVSTR(choice), kQVStringCompareCaseless)) continue;
        if (m_beepSound != nullptr) QVValueRelease(m_beepSound);
        m_beepSound = QVSTR(choice);
        // m_beepSound owns a reference, which the next change or the destructor releases, so the
        // constant has to be retained here.
        QVValueRetain(m_beepSound);
        return true;
    }
    return false;
}

// The default, "system", is filled in at the first read. The caller gets a reference of its own
// and has to release it.
bool QVScreen::GetBeepSound(QVStringRef& r_sound)
{
    if (m_beepSound == nullptr)
        m_beepSound = static_cast<QVStringRef>(QVValueRetain(QVSTR("system")));
    r_sound = static_cast<QVStringRef>(QVValueRetain(m_beepSound));
    return true;
}

bool QVScreen::HasFeature(uint32_t)
{
    return false;
}

void QVScreen::NoOpHook4(void*) { }

bool QVScreen::Open()
{
    return true;
}

bool QVScreen::Close(bool)
{
    return true;
}

QVNameRef QVScreen::GetDisplayName()
{
    return kQVEmptyName;
}

void QVScreen::ResetCursors() { }
void QVScreen::SetCursor(QVDrawable*, QVCursor*) { }
void QVScreen::GrabPointer(QVDrawable*) { }
void QVScreen::UngrabPointer() { }

uint16_t QVScreen::GetWidthMM()
{
    return 1;
}

uint16_t QVScreen::GetHeightMM()
{
    return 1;
}

// The most points a polygon takes: as many as a system display allows, so
// that a line drawn with the mouse has room for its second point.
uint32_t QVScreen::GetMaxPoints()
{
    return 3500;
}

uint32_t QVScreen::GetVisualClass()
{
    return 1;
}

uint32_t QVScreen::GetDepth()
{
    return 0;
}

uint32_t QVScreen::NoOpQuery17()
{
    return 0;
}

// Logical and screen units are the same here, so this and the three conversions after it only
// copy. The result is also returned by reference, so a call can be used inside an expression.
QVPoint& QVScreen::LogicalToScreenPoint(QVPoint& r_point, const QVPoint& point)
{
    r_point = point;
    return r_point;
}

QVPoint& QVScreen::ScreenToLogicalPoint(QVPoint& r_point, const QVPoint& point)
{
    r_point = point;
    return r_point;
}

QVRectangle& QVScreen::LogicalToScreenRect(QVRectangle& r_rect, const QVRectangle& rect)
{
    r_rect = rect;
    return r_rect;
}

QVRectangle& QVScreen::ScreenToLogicalRect(QVRectangle& r_rect, const QVRectangle& rect)
{
    r_rect = rect;
    return r_rect;
}

// False makes GetDisplays enumerate again at each call instead of reusing its list.
bool QVScreen::CanCacheDisplays()
{
    return false;
}

uint32_t QVScreen::GetWidth()
{
    return 1;
}

uint32_t QVScreen::GetHeight()
{
    return 1;
}

bool QVScreen::EnumerateDisplays(bool, QVDisplayInfo*& r_displays, uint32_t& r_count)
{
    // GetDisplays and RefreshDisplays delete the array even after a failure, so it must be null or
    // a real allocation when this returns.
    r_displays = nullptr;
    r_count = 0;
    return false;
}

bool QVScreen::GetWindowGeometry(QVDrawable*, QVRectangle& r_rect)
{
    r_rect = { 0, 0, 32, 32 };
    return true;
}

void QVScreen::ClampRectToDisplay(QVRectangle&, bool, uint32_t, void*) { }

// The headless screen has no pointer and no keyboard of its own: while a
// script's click, drag or type runs, the simulated state is theirs.
void QVScreen::QueryMouse(int16_t& r_x, int16_t& r_y)
{
    // Set first, because the early return below leaves the answer at 0, 0 when no input is
    // simulated or the mouse stack is gone.
    r_x = 0;
    r_y = 0;
    auto* stack = static_cast<QVStack*>(g_mouseStack.GetObject());
    if (!m_simulatingInput || stack == nullptr) return;
    // g_mousePoint is in the stack's own coordinates (see SetMouseLocation), while callers of this
    // query expect global ones.
    QVPoint global = stack->StackToGlobalPoint(g_mousePoint);
    r_x = global.x;
    r_y = global.y;
}

void QVScreen::SetMouse(const QVPoint&) { }

QVStack* QVScreen::GetStackAtPoint(const QVPoint&)
{
    return nullptr;
}

bool QVScreen::GetNativeDisplayHandle(void*&)
{
    return false;
}

bool QVScreen::IsFullscreenPlatform()
{
    return false;
}

QVRectangle& QVScreen::GetFullscreenRectForDisplay(
    QVRectangle& r_rect, const QVDisplayInfo& display)
{
    r_rect = display.viewport;
    return r_rect;
}

void QVScreen::OpenWindow(QVDrawable*, bool) { }
void QVScreen::CloseWindow(QVDrawable*) { }
void QVScreen::DestroyWindow(QVDrawable*&) { }
void QVScreen::RaiseWindow(QVDrawable*) { }
void QVScreen::IconifyWindow(QVDrawable*) { }
void QVScreen::UniconifyWindow(QVDrawable*) { }
void QVScreen::SetWindowTitle(QVDrawable*, QVStringRef) { }
void QVScreen::NoOpWindowHook41(QVDrawable*) { }
void QVScreen::FlushWindow(QVDrawable*) { }
void QVScreen::NoOpWindowHook43(QVDrawable*) { }
void QVScreen::Beep() { }
void QVScreen::SetInputFocus(QVDrawable*) { }
void QVScreen::SetCopyAreaExposes(bool, void*) { }

void QVScreen::CopyArea(QVDrawable*, QVDrawable*, int32_t, int16_t, int16_t, uint16_t, uint16_t,
    int16_t, int16_t, uint32_t)
{
}

void* QVScreen::CreateColorTransform(const void*)
{
    return nullptr;
}

void QVScreen::FreeColorTransform(void*) { }

bool QVScreen::TransformImageColors(void*, QVImageBitmap*)
{
    return false;
}

// The headless screen's cursor is a record of a copy of the picture and
// its hot spot.
QVCursor* QVScreen::CreateCursor(QVImageBitmap* bitmap, int32_t hot_x, int32_t hot_y)
{
    auto* cursor = new (std::nothrow) QVCursor;
    if (cursor == nullptr) return nullptr;
    cursor->kind = QVCursor::kImage;
    // The cursor keeps its own copy, so the caller's bitmap stays the caller's. A null bitmap is
    // accepted and gives a cursor without a picture; a failed copy gives no cursor at all.
    if (bitmap != nullptr && !QVImageBitmapCopy(bitmap, cursor->bitmap)) {
        delete cursor;
        return nullptr;
    }
    cursor->hot_x = hot_x;
    cursor->hot_y = hot_y;
    return cursor;
}

void QVScreen::FreeCursor(QVCursor* cursor)
{
    if (cursor == nullptr) return;
    // The copy made by CreateCursor belongs to the cursor and goes with it.
    if (cursor->bitmap != nullptr) QVImageBitmapDestroy(cursor->bitmap);
    delete cursor;
}


// All windows share the id 1, which is also the root window's, so ids cannot tell windows apart on
// this screen.
uintptr_t QVScreen::WindowToId(QVDrawable*)
{
    return 1;
}

bool QVScreen::IdToWindow(uintptr_t, uintptr_t& r_window)
{
    r_window = 1;
    return true;
}

uintptr_t QVScreen::GetNativeWindowHandle(QVDrawable*)
{
    return 0;
}

void QVScreen::GetBeepProperty(uint32_t, int32_t& r_value)
{
    r_value = 0;
}

void QVScreen::SetBeepProperty(uint32_t, int32_t) { }

QVNameRef QVScreen::GetPlatformName()
{
    return kQVEmptyName;
}

uint32_t QVScreen::GetPreferredImageDepth()
{
    return 32;
}

uintptr_t QVScreen::GetRootWindow()
{
    return 1;
}

QVImageBitmap* QVScreen::Snapshot(const QVRectangle&, uintptr_t, QVStringRef, const QVPoint*)
{
    return nullptr;
}

// Only the state is recorded, as there is nothing to show; the argument is ignored.
void QVScreen::EnableBackdrop(bool)
{
    m_backdrop.shown = true;
}

void QVScreen::DisableBackdrop(bool)
{
    m_backdrop.shown = false;
}

void QVScreen::ConfigureBackdrop(const QVColor& color, void* pattern, QVObject*)
{
    m_backdrop.color = color;
    // The pointer itself is kept, not a copy of the pattern, so its owner has to keep it alive
    // while it is set here.
    m_backdrop.pattern = pattern;
}
void QVScreen::NoOpModeHook65(uint32_t, QVDrawable*) { }
void QVScreen::NoOpHook66() { }
void QVScreen::HideMenuBar()
{
    m_menuBarHidden = true;
}
void QVScreen::NoOpHook68() { }
void QVScreen::ShowMenuBar()
{
    m_menuBarHidden = false;
}

const QVPlatformColors* QVScreen::GetPlatformColors()
{
    return nullptr;
}

void QVScreen::DispatchPaintMessages() { }

bool QVScreen::PollAbortKey()
{
    // The flag makes the decrement happen once, however often the poll is asked and whether or not
    // the destructor runs later.
    if (m_pollsAbortKey) g_abortPollingScreens--;
    m_pollsAbortKey = false;
    return false;
}

void QVScreen::NoOpWindowHook73(QVDrawable*) { }
void QVScreen::NoOpWindowHook74(QVDrawable*) { }
void QVScreen::NoOpHook75() { }

uint16_t QVScreen::QueryModifiers()
{
    // Outside a simulated click, drag or type no modifier is reported, whatever g_modifierState
    // still holds.
    return m_simulatingInput ? g_modifierState : 0;
}

// Button 0 is any button.
bool QVScreen::GetMouseButtonState(uint32_t button, bool& r_abort)
{
    r_abort = false;
    if (!m_simulatingInput) return false;
    // Button 1 is bit 0, so button 3 tests 1 << 2 = 4. The mask keeps the shift between 0 and 15;
    // button 17 therefore wraps round to bit 0.
    uint32_t bits = button == 0 ? 0xFFFFu : 1u << ((button - 1) & 15);
    return (g_mouseButtonState & bits) != 0;
}

bool QVScreen::GetMouseClick(uint32_t, bool& r_abort)
{
    r_abort = false;
    return false;
}

// Ends a wait in SleepUntilWoken, which sleeps on the same notify service.
void QVScreen::PingWait()
{
    QVNotifyWake();
}

void QVScreen::SleepUntilWoken(double seconds)
{
    QVNotifyWaitForWake(seconds);
}

void QVScreen::FlushEvents(uint32_t kind)
{
    QVEventQueueFlushInput(kind);
}

// FIXME: the default menu bar's buttons find their menus again here once
// buttons and menu bars exist.
void QVScreen::UpdateMenubar() { }

bool QVScreen::IsDoubleClick()
{
    return false;
}

bool QVScreen::GetKeysDown(QVStringRef& r_keys)
{
    // Retained even though it is a constant: the caller releases the string as it would any other
    // answer.
    r_keys = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
    return true;
}

uint32_t QVScreen::GetFontCharset(QVStringRef)
{
    return 0;
}

void QVScreen::CancelComposition(QVDrawable*) { }
void QVScreen::NoOpTextInputHook89(int32_t, int32_t) { }
void QVScreen::NoOpHook90() { }
void QVScreen::SetTextInputFocus(bool) { }
void QVScreen::NoOpHook92() { }
void QVScreen::SetApplicationIcon(uint32_t) { }
void QVScreen::SetApplicationIconMenu(QVStringRef) { }
void QVScreen::ConfigureStatusIcon(uint32_t, QVStringRef, QVStringRef) { }
void QVScreen::NoOpHook96() { }

QVPrinter* QVScreen::CreatePrinter()
{
    return new QVNullPrinter();
}

bool QVScreen::ListPrinters(QVStringRef& r_list)
{
    r_list = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
    return true;
}

uint32_t QVScreen::NoOpQuery99()
{
    return 0;
}

void QVScreen::NoOpHook100(void*) { }
void QVScreen::NoOpHook101(void*, void*, void*, void*) { }
void QVScreen::NoOpHook102() { }

// Without a window system to drag on, the drag answers what a test scripted.
uint32_t QVScreen::DoDragDrop(void*, uint32_t actions, void*, const QVPoint*)
{
    return QVHeadlessDoDragDrop(actions);
}

QVScriptEnvironment* QVScreen::CreateScriptEnvironment(QVStringRef language)
{
    // Null when no factory was registered, so callers have to be ready for a language without an
    // environment.
    return s_scriptEnvironmentFactory != nullptr ? s_scriptEnvironmentFactory(language) : nullptr;
}

uint32_t QVScreen::NoOpQuery105(void*, void*, void*, void*, void*, void*)
{
    return 0;
}

bool QVScreen::NoOpQuery106(void*, void*, void*, void*, void*, void*)
{
    return false;
}

// An existing file joins the text service's private fonts, for this process
// whatever the scope: no other program shares the headless screen's fonts.
bool QVScreen::LoadFontFile(QVStringRef path, bool, void*& r_handle)
{
    // The handle stays null even on success; UnloadFontFile finds the font by its path instead.
    r_handle = nullptr;
    if (!QVServicesFileOrFolderExists(path, false)) return false;
    // The graphics layer is started before its text service is used, and only once the file is
    // known to exist.
    QVGInitialize();
    return QVGPlatformTextAddFontFile(path);
}

bool QVScreen::UnloadFontFile(QVStringRef path, bool, void*)
{
    return QVGPlatformTextRemoveFontFile(path);
}

void QVScreen::NoOpCardHook109(QVObject*, uint32_t) { }
void QVScreen::NoOpCardHook110(QVObject*, uint32_t) { }
void QVScreen::NoOpHook111() { }

void QVScreen::HideTaskBar()
{
    m_taskBarHidden = true;
}

bool QVScreen::UserCanAnswer()
{
    return false;
}

void QVScreen::ShowTaskBar()
{
    m_taskBarHidden = false;
}

// The mouse and click locations: points in the window's coordinates are
// kept in the stack's own and given back in the window's.
void QVScreen::SetMouseLocation(QVStack* stack, const QVPoint& point)
{
    g_mouseStack.SetObject(static_cast<QVObject*>(stack));
    // With a null stack there is nothing to convert by, so the old point is left as it was.
    if (stack != nullptr) g_mousePoint = stack->ViewToStackPoint(point);
}

void QVScreen::GetMouseLocation(QVStack*& r_stack, QVPoint& r_point)
{
    r_point = g_mousePoint;
    r_stack = static_cast<QVStack*>(g_mouseStack.GetObject());
    // Without a live stack the stored point is returned unconverted, so callers should look at
    // r_stack before using it.
    if (r_stack != nullptr) r_point = r_stack->StackToViewPoint(r_point);
}

void QVScreen::SetClickLocation(QVStack* stack, const QVPoint& point)
{
    g_clickStack.SetObject(static_cast<QVObject*>(stack));
    if (stack != nullptr) g_clickPoint = stack->ViewToStackPoint(point);
}

void QVScreen::GetClickLocation(QVStack*& r_stack, QVPoint& r_point)
{
    r_point = g_clickPoint;
    r_stack = static_cast<QVStack*>(g_clickStack.GetObject());
    if (r_stack != nullptr) r_point = r_stack->StackToViewPoint(r_point);
}

// Answers from the cache when the screen allows it, the flag matches and the list is not empty;
// otherwise it enumerates again. The array still belongs to the cache: a later GetDisplays or
// RefreshDisplays may free it, so callers should not hold on to the pointer.
uint32_t QVScreen::GetDisplays(const QVDisplayInfo*& r_displays, bool effective)
{
    bool usable = effective == s_displaysEffective && CanCacheDisplays();
    if (usable && s_displayCount != 0) {
        r_displays = s_displays;
        return s_displayCount;
    }
    FreeDisplayCache();
    QVDisplayInfo* displays = nullptr;
    uint32_t count = 0;
    if (EnumerateDisplays(effective, displays, count)) {
        // The cache takes ownership of the array here.
        s_displays = displays;
        s_displayCount = count;
    } else {
        // After a failure the cache stays empty, so the caller gets null and a count of 0.
        delete[] displays;
    }
    s_displaysEffective = effective;
    r_displays = s_displays;
    return s_displayCount;
}

// Enumerates with the flag of the last GetDisplays and reports whether the result differs from the
// cache. The new array replaces the old one even when they are equal, so pointers obtained earlier
// are no longer valid afterwards.
uint32_t QVScreen::RefreshDisplays(bool& r_changed)
{
    QVDisplayInfo* displays = nullptr;
    uint32_t count = 0;
    if (!EnumerateDisplays(s_displaysEffective, displays, count)) {
        delete[] displays;
        displays = nullptr;
        count = 0;
    }
    // Differing counts settle the matter. The loop below then does not run, which keeps it from
    // reading past the end of the shorter list. Displays are compared position by position, so the
    // same ones in another order count as a change.
    r_changed = count != s_displayCount;
    for (uint32_t index = 0; !r_changed && index < count; index++)
        r_changed = !(displays[index] == s_displays[index]);
    FreeDisplayCache();
    s_displays = displays;
    s_displayCount = count;
    return count;
}

bool QVScreen::GetMaxPixelScale(float& r_scale)
{
    const QVDisplayInfo* displays = nullptr;
    uint32_t count = GetDisplays(displays, false);
    // Starts from the first display rather than from 1, so a lone display with a scale below 1
    // keeps it. Scales of 1, 2 and 1.5 give 2.
    r_scale = count == 0 ? 1.0f : displays[0].pixel_scale;
    for (uint32_t index = 1; index < count; index++)
        if (displays[index].pixel_scale > r_scale) r_scale = displays[index].pixel_scale;
    return true;
}

// Picks the display whose work area shares the most pixels with the rectangle, or, when none
// overlaps it, the one whose centre is nearest. The reference points into the display cache, so it
// lasts no longer than that list.
const QVDisplayInfo& QVScreen::GetDisplayForRect(const QVRectangle& rect)
{
    const QVDisplayInfo* displays = nullptr;
    uint32_t count = GetDisplays(displays, false);
    // Callers rely on one display at least; a screen without any answers a
    // zero-filled record.
    static const QVDisplayInfo s_none {};
    if (count == 0) return s_none;
    uint32_t largest = 0, nearest = 0;
    uint32_t largest_area = 0, nearest_distance = UINT32_MAX;
    int32_t cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    for (uint32_t index = 0; index < count; index++) {
        const QVRectangle& area = displays[index].work_area;
        QVRectangle overlap = QVUtilRectangleIntersect(rect, area);
        uint32_t size = uint32_t(overlap.width) * overlap.height;
        // A 100 by 100 rectangle at x 1900, over work areas that meet at x 1920, overlaps them by
        // 2000 and 8000 pixels, so the second wins. With equal areas the earlier display stays.
        if (size > largest_area) {
            largest_area = size;
            largest = index;
        }
        int32_t dx = area.x + area.width / 2 - cx, dy = area.y + area.height / 2 - cy;
        // The squared distance is enough, since only the order matters.
        uint32_t distance = uint32_t(dx * dx + dy * dy);
        if (distance < nearest_distance) {
            nearest_distance = distance;
            nearest = index;
        }
    }
    return displays[largest_area == 0 ? nearest : largest];
}

bool QVScreen::QueryWindowGeometry(QVDrawable* window, QVRectangle& r_rect)
{
    return GetWindowGeometry(window, r_rect) ? true : false;
}

void QVScreen::RunQueuedCallbacks()
{
    for (QVQueuedCallback* callback = m_queuedCallbacks; callback != nullptr;
         callback = callback->next) {
        // The link is read after the call returns, so a callback must leave its own record alive
        // and in the list.
        callback->callback(callback->context);
        callback->done = true;
    }
}

// The record is linked in place, not copied, so the caller keeps it alive until it is popped. New
// records go to the front and therefore run first.
void QVScreen::PushQueuedCallback(QVQueuedCallback* callback)
{
    callback->next = m_queuedCallbacks;
    m_queuedCallbacks = callback;
}

// Takes off the newest record, so pushes and pops have to nest. The record is not freed.
void QVScreen::PopQueuedCallback()
{
    if (m_queuedCallbacks != nullptr) m_queuedCallbacks = m_queuedCallbacks->next;
}

// Turns the counted signals into "signal" messages to the default stack's current card. Counts of
// 2 and 1 send "1", "1" and then "2". Without a default stack or card the counts still run down,
// and those signals are dropped.
void QVScreen::SendPendingSignals()
{
    struct Signal {
        uint16_t* count;
        const char* value;
    } signals[] = { { &g_signalCount1, "1" }, { &g_signalCount2, "2" } };
    for (Signal& signal : signals) {
        while (*signal.count != 0) {
            (*signal.count)--;
            // Looked up again for each message, because the handler of the last one may have
            // changed the default stack or closed it.
            QVObject* stack = g_defaultStack.GetObject();
            QVObject* card = stack != nullptr ? stack->GetCard(0) : nullptr;
            if (card != nullptr) card->MessageWithValue(QVNAME("signal"), QVSTR(signal.value));
        }
    }
}
