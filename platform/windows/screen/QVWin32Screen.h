// The screen of a run with a user interface: the window classes and the
// hidden message window on the system's desktop, its displays, pixel scale
// and coordinates, the pointer and the keyboard state, and the beep.
// Stack windows, their procedure and the pump use the classes registered
// here.
#pragma once

#include "QVScreen.h"

#include <stdint.h>

class QVWin32Screen : public QVScreen {
public:
    QVWin32Screen();
    ~QVWin32Screen() override;

    bool HasFeature(uint32_t feature) override;
    bool Open() override;
    bool Close(bool forced) override;
    QVNameRef GetDisplayName() override;
    // The cursor table's standard cursors, system cursors and cursors of
    // images (in QVWin32Cursors.cpp).
    void ResetCursors() override;
    void SetCursor(QVDrawable* window, QVCursor* cursor) override;
    QVCursor* CreateCursor(QVImageBitmap* bitmap, int32_t hot_x, int32_t hot_y) override;
    void FreeCursor(QVCursor* cursor) override;
    QVNameRef GetPlatformName() override;
    uint16_t GetWidthMM() override;
    uint16_t GetHeightMM() override;
    uint32_t GetVisualClass() override;
    uint32_t GetDepth() override;
    uint32_t GetPreferredImageDepth() override;
    QVPoint& LogicalToScreenPoint(QVPoint& r_point, const QVPoint& point) override;
    QVPoint& ScreenToLogicalPoint(QVPoint& r_point, const QVPoint& point) override;
    QVRectangle& LogicalToScreenRect(QVRectangle& r_rect, const QVRectangle& rect) override;
    QVRectangle& ScreenToLogicalRect(QVRectangle& r_rect, const QVRectangle& rect) override;
    bool CanCacheDisplays() override;
    bool EnumerateDisplays(bool effective, QVDisplayInfo*& r_displays, uint32_t& r_count) override;
    uint32_t GetWidth() override;
    uint32_t GetHeight() override;
    void ClampRectToDisplay(
        QVRectangle& x_rect, bool keep_title_bar, uint32_t mode, void* ignored) override;
    void QueryMouse(int16_t& r_x, int16_t& r_y) override;
    void SetMouse(const QVPoint& point) override;
    QVStack* GetStackAtPoint(const QVPoint& point) override;
    void Beep() override;
    void GetBeepProperty(uint32_t property, int32_t& r_value) override;
    void SetBeepProperty(uint32_t property, int32_t value) override;
    uintptr_t GetRootWindow() override;
    QVImageBitmap* Snapshot(
        const QVRectangle& rect, uintptr_t window, QVStringRef display_name, const QVPoint* size) override;
    // The menu bar of this platform is the task bar: hiding it hides the
    // shell's task bar (and Start button), and the displays' work areas
    // become their whole viewports until it shows again. The task bar
    // statements do the same.
    void HideMenuBar() override;
    void ShowMenuBar() override;
    void HideTaskBar() override;
    void ShowTaskBar() override;
    void EnableBackdrop(bool for_hide_menu_bar) override;
    void DisableBackdrop(bool for_hide_menu_bar) override;
    void ConfigureBackdrop(const QVColor& color, void* pattern, QVObject* image) override;
    uint16_t QueryModifiers() override;
    bool GetMouseButtonState(uint32_t button, bool& r_abort) override;
    bool GetKeysDown(QVStringRef& r_keys) override;
    // A press and release of the button (0 any, 1 left, 2 middle, 3 right)
    // among the input not yet handled, taken out of it.
    bool GetMouseClick(uint32_t button, bool& r_abort) override;
    // The abort key waiting among the key presses, when the alarm asks.
    bool PollAbortKey() override;
    bool IsDoubleClick() override;
    // The screen's own tracking holds the pointer: the capture goes to the
    // window when one is given, and the stack windows' presses leave it be.
    void GrabPointer(QVDrawable* window) override;
    void UngrabPointer() override;
    void FlushEvents(uint32_t kind) override;
    // Every window of the thread waiting to be painted is painted now; the
    // other messages stay queued.
    void DispatchPaintMessages() override;
    bool Wait(double duration, QVWaitDispatch dispatch, QVWaitEnd end) override;
    void SleepUntilWoken(double seconds) override;
    bool PlatformWorkWaiting() override;
    // True when a display shows the desktop.
    bool UserCanAnswer() override;
    bool InputCanArrive() override;
    // The engine's drag: through OLE's drag loop while a display shows the
    // desktop (a user's pointer drives it), else the scripted headless
    // answer.
    uint32_t DoDragDrop(void* window, uint32_t actions, void* image, const QVPoint* offset) override;
    // Colour transforms into the display's profile (the standard RGB one),
    // in platform/windows/media/QVWin32ColorTransforms.cpp.
    void* CreateColorTransform(const void* color_space) override;
    void FreeColorTransform(void* transform) override;
    bool TransformImageColors(void* transform, QVImageBitmap* bitmap) override;
    // The system printer and the spooler's printers, in
    // platform/windows/printing/QVWin32Printer.cpp.
    QVPrinter* CreatePrinter() override;
    // The notification area's icon (platform/windows/screen/QVWin32StatusIcon.cpp).
    void ConfigureStatusIcon(uint32_t icon, QVStringRef menu, QVStringRef tooltip) override;
    bool ListPrinters(QVStringRef& r_list) override;
    // Font files join the system's fonts (this process's only, unless for
    // all of them) and the graphics layer's text.
    bool LoadFontFile(QVStringRef path, bool for_all_processes, void*& r_handle) override;
    bool UnloadFontFile(QVStringRef path, bool for_all_processes, void* handle) override;
    // The engine's character set of the font the face resolves to (0 when
    // the system's set has no engine number, or the face is too long).
    uint32_t GetFontCharset(QVStringRef font_name) override;

    // The window that receives the wake-ups, socket and status-icon
    // notifications (null while closed).
    void* GetHiddenWindow() const { return m_hiddenWindow; }
    uint16_t GetOpenCount() const { return m_openCount; }
    // The memory context fonts are selected into to read back their face
    // and metrics (null while closed).
    void* GetFontContext() const { return m_memoryContextA; }
    // The displays may have changed: the list is read again; when it
    // changed, a shown backdrop moves to the first display's work area and,
    // with notify, the default stack's card is sent "desktopChanged"; with
    // fonts, the objects' fonts are worked out again.
    void HandleDisplayChange(bool notify, bool fonts);
    // A hidden task bar comes back while the program is inactive and is
    // hidden again when it is active.
    void UpdateTaskBarOnActivation(bool deactivated);
    // With "hideBackdrop" set, a shown backdrop goes while the program is
    // inactive and comes back when it is active again.
    void UpdateBackdropOnActivation(bool deactivated);
    // The backdrop window behind the stacks (null while none is shown).
    void* GetBackdropWindow() const { return m_backdropWindow; }
    // Paints the backdrop window through the context: its pattern, or its
    // colour without one, over the content rectangle.
    void PaintBackdrop(void* window, void* context);
    // Whether the backdrop shows (for the setting or a hidden menu bar).
    bool IsBackdropShown() const { return m_backdropForSetting || m_backdropForMenuBar; }
    // A stack window is about to move in the z-order (the WINDOWPOS of
    // WM_WINDOWPOSCHANGING): the stack windows are put in the order of the
    // open-stack list, so that palettes, modeless and modal stacks stay in
    // front of the stacks they belong in front of, and the backdrop under
    // them all; the record then keeps the window where this put it.
    void HandleWindowPosChanging(void* window, void* pos);

private:
    // The longest sleep of a dispatching wait: what wakes no wait (a
    // signal) is seen within it.
    static constexpr double kLongSleepLimit = 0.25;
    // The wait's passes: the system's messages between slices of the
    // engine's own wait.
    bool WaitInSlices(double duration, QVWaitDispatch dispatch, QVWaitEnd end);
    // Sends the first pending message when it fell due before the next
    // system message was queued, so that the two go in the order they came;
    // true when one was sent.
    bool SendPendingMessageDueFirst(double until);
    // What a long sleep cannot wait on: open sockets, run-loop actions, the
    // tests' clock.
    bool LongSleepInterrupted() const;
    // The area the user drags out over the desktop, in screen pixels (of
    // no size: the window under its point); false when the user cancels.
    bool ChooseSnapshotArea(const QVRectangle& desktop, QVRectangle& r_area);
    // Shows or hides the shell's task bar, then reads the displays again.
    void ShowTaskbar(bool show);
    bool BackdropShown() const;

    // The running wait sleeps in the system's message wait; the sleep saw
    // messages arrive; why the engine's wait ended early (messages, a redraw
    // or what a long sleep cannot wait on), for the platform's own work.
    enum : uint8_t { kEndedForMessages = 1, kEndedForOther = 2 };
    bool m_sleepsInMessageWait { false };
    bool m_messagesArrived { false };
    uint8_t m_endedFor { 0 };
    void* m_memoryContextA { nullptr };
    void* m_memoryContextB { nullptr };
    uint16_t m_beepPitch { 440 };
    uint16_t m_beepDuration { 100 };
    void* m_hiddenWindow { nullptr };
    uint16_t m_openCount { 0 };
    uint32_t m_ansiCodePage { 0 };
    QVRectangle m_workRect { 0, 0, 0, 0 };
    double m_lastButtonQuery { 0.0 };
    void* m_displayProfile { nullptr };
    // The backdrop shows for the "backdrop" setting and for a hidden menu
    // bar, each a flag of its own, in a window made at each enabling.
    bool m_backdropForSetting { false };
    bool m_backdropForMenuBar { false };
    void* m_backdropWindow { nullptr };
    // The backdrop's content rectangle (logical) and the pixel scale of the
    // display it covers.
    QVRectangle m_backdropContent { 0, 0, 0, 0 };
    float m_backdropScale { 1.0f };
};

// The window procedure of the program's window classes.
intptr_t QVWin32WindowProc(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Makes the Windows screen (for QVScreenSetFactory).
QVScreen* QVWin32ScreenCreate();
