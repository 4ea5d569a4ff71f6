// The kit-backed browser in a Windows program: the browser's view is a child
// window of the host's window (placed, sized, shown and hidden through it,
// showing the kit's pixels); its events and handler calls reach the main
// thread as messages posted to a hidden message-only window of its own,
// delivered by the main thread's message loop; a site's credentials are
// asked for in a modal dialog owned by the host's window.
#pragma once

#include "QVCefBrowser.h"

#include <windows.h>

class QVCefBrowserWin32 final : public QVCefBrowserBase {
public:
    explicit QVCefBrowserWin32(HWND parent);
    ~QVCefBrowserWin32() override;

    // Registers the window class (once) and makes the message window;
    // false when no window was made, and the browser then loses its events.
    bool CreateMessageWindow();
    HWND MessageWindow() const { return m_message_window; }
    HWND ParentWindow() const { return m_parent; }

    // The view's child window: its handle while the kit browser lives, its
    // rectangle in the parent's client coordinates (false when a call
    // fails), moved and sized without repainting (true only when the move
    // was made).
    void* GetNativeLayer() override;
    bool GetRect(QVBrowserRect& r_rect) override;
    bool SetRect(const QVBrowserRect& rect) override;
    // Shows or hides the view; whether it is visible; the host's window.
    bool PlatformSetVisible(bool visible);
    bool PlatformGetVisible(bool& r_visible);
    bool PlatformGetParentWindow(HWND& r_window);

    // The credential dialog, run on the kit thread that asks.
    bool PlatformGetAuthCredentials(bool proxy, const std::string& url, const std::string& host,
        const std::string& realm, int scheme, std::string& r_user, std::string& r_password) override;

    // Draws the kit's current pixels into the view's window.
    void PaintView(HWND view);
    // Has the view drawn again at the next paint.
    void InvalidateView();

protected:
    void PlatformConfigureWindowInfo(cef_window_info_t& r_info) override;
    bool HandOver(QVCefEvent* event) override;

private:
    HWND m_parent;
    HWND m_message_window { nullptr };
    HWND m_view { nullptr };
};

// Message kinds of the message window: wParam carries the record.
constexpr UINT kQVCefRequestEventMessage = WM_USER;
constexpr UINT kQVCefJavaScriptEventMessage = WM_USER + 1;

// The credential dialog's items.
constexpr int kQVCefAuthMessageItem = 1000;
constexpr int kQVCefAuthRealmItem = 1001;
constexpr int kQVCefAuthSecurityItem = 1002;
constexpr int kQVCefAuthUserItem = 1003;
constexpr int kQVCefAuthPasswordItem = 1004;
constexpr int kQVCefAuthUserLabelItem = 1005;
constexpr int kQVCefAuthPasswordLabelItem = 1006;

// The browser maker of the Windows platform: a browser whose parent is the
// window given, with its message window.
QVCefBrowserBase* QVBrowserCreateWin32(void* display, void* parent_window);

// Makes browsers of this platform from now on.
void QVCefBrowserWin32Install();
