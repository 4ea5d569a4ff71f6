// Browsers hand their events to the main thread through a message-only
// window: a kit thread posts the record, the main thread's message loop
// runs the window procedure, which delivers it to the handler installed at
// that moment and frees it.
#include "QVCefBrowserWin32.h"

#include <new>

namespace {

const char* const kMessageWindowClass = "QVCEFWIN32MSGWINDOW";

LRESULT CALLBACK QVCefMessageWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if ((message == kQVCefRequestEventMessage || message == kQVCefJavaScriptEventMessage)
        && wparam != 0) {
        auto* event = reinterpret_cast<QVCefEvent*>(wparam);
        // The record names its browser; the window's own is the same one.
        if (GetWindowLongPtrW(window, GWLP_USERDATA) != 0)
            QVCefEventDeliver(event);
        else
            QVCefEventFree(event);
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

} // namespace

QVCefBrowserWin32::QVCefBrowserWin32(HWND parent)
    : QVCefBrowserBase(parent), m_parent(parent)
{
}

QVCefBrowserWin32::~QVCefBrowserWin32()
{
    if (m_message_window == nullptr)
        return;
    // Records still waiting in the queue belong to this browser: they go
    // with it, undelivered.
    MSG message;
    while (PeekMessageA(&message, m_message_window, kQVCefRequestEventMessage,
        kQVCefJavaScriptEventMessage, PM_REMOVE))
        if (message.wParam != 0)
            QVCefEventFree(reinterpret_cast<QVCefEvent*>(message.wParam));
    SetWindowLongPtrW(m_message_window, GWLP_USERDATA, 0);
    if (DestroyWindow(m_message_window))
        m_message_window = nullptr;
}

bool QVCefBrowserWin32::CreateMessageWindow()
{
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    info.lpfnWndProc = QVCefMessageWindowProc;
    info.lpszClassName = kMessageWindowClass;
    // A second registration fails harmlessly: the class is there.
    RegisterClassExA(&info);
    m_message_window = CreateWindowExA(0, kMessageWindowClass, nullptr, 0, 0, 0, 0, 0,
        HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (m_message_window == nullptr)
        return false;
    SetWindowLongPtrW(m_message_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

bool QVCefBrowserWin32::HandOver(QVCefEvent* event)
{
    // From here the record is the main thread's.
    return m_message_window != nullptr
        && PostMessageA(m_message_window,
               event->script ? kQVCefJavaScriptEventMessage : kQVCefRequestEventMessage,
               reinterpret_cast<WPARAM>(event), 0);
}

QVCefBrowserBase* QVBrowserCreateWin32(void*, void* parent_window)
{
    auto* browser = new (std::nothrow) QVCefBrowserWin32(static_cast<HWND>(parent_window));
    if (browser != nullptr)
        browser->CreateMessageWindow();
    return browser;
}

void QVCefBrowserWin32Install()
{
    QVCefSetBrowserMaker(QVBrowserCreateWin32);
}
