// The kit-backed browser in a Windows program: its events and handler calls
// reach the main thread as messages posted to a hidden message-only window
// of its own, delivered by the main thread's message loop.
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

protected:
    bool HandOver(QVCefEvent* event) override;

private:
    HWND m_parent;
    HWND m_message_window { nullptr };
};

// Message kinds of the message window: wParam carries the record.
constexpr UINT kQVCefRequestEventMessage = WM_USER;
constexpr UINT kQVCefJavaScriptEventMessage = WM_USER + 1;

// The browser maker of the Windows platform: a browser whose parent is the
// window given, with its message window.
QVCefBrowserBase* QVBrowserCreateWin32(void* display, void* parent_window);

// Makes browsers of this platform from now on.
void QVCefBrowserWin32Install();
