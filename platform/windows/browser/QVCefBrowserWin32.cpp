// Browsers hand their events to the main thread through a message-only
// window: a kit thread posts the record, the main thread's message loop
// runs the window procedure, which delivers it to the handler installed at
// that moment and frees it. The view is a child window of the host's that
// draws the kit's pixels; credentials come from a modal dialog.
#include "QVCefBrowserWin32.h"

#include <wingdi.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

const char* const kMessageWindowClass = "QVCEFWIN32MSGWINDOW";
const char16_t* const kViewWindowClass = u"QVCEFWIN32VIEW";

LRESULT CALLBACK QVCefMessageWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if ((message == kQVCefRequestEventMessage || message == kQVCefJavaScriptEventMessage)
        && wparam != 0) {
        auto* event = reinterpret_cast<QVCefEvent*>(wparam);
        // The record names its browser; the window's own is the same one.
        auto* browser = reinterpret_cast<QVCefBrowserWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (browser != nullptr) {
            // A page that loaded changed what the view shows.
            const bool drawn = !event->script && event->state == kQVBrowserRequestStateComplete;
            QVCefEventDeliver(event);
            if (drawn)
                browser->InvalidateView();
        } else {
            QVCefEventFree(event);
        }
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT CALLBACK QVCefViewWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        auto* browser = reinterpret_cast<QVCefBrowserWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (browser != nullptr) {
            browser->PaintView(window);
            return 0;
        }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

std::u16string Utf16(const std::string& text)
{
    const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::u16string wide(size_t(count > 0 ? count : 0), u'\0');
    if (count > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), count);
    return wide;
}

std::string Utf8(const char16_t* text, int count)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, count, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

// ---- the credential dialog ---------------------------------------------------

struct AuthDialogParameter {
    HWND owner;
    const QVCefAuthDialogTexts* texts;
    std::string user;
    std::string password;
    bool accepted;
};

// Reads an edit item through a buffer of 256 characters: at most 255 of
// them; false when nothing could be read.
bool ReadItem(HWND dialog, int id, std::string& r_text)
{
    char16_t buffer[256];
    const UINT count = GetDlgItemTextW(dialog, id, buffer, 256);
    if (count == 0 && GetDlgItem(dialog, id) == nullptr)
        return false;
    r_text = Utf8(buffer, int(count));
    return true;
}

INT_PTR CALLBACK QVCefAuthDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_INITDIALOG) {
        auto* parameter = reinterpret_cast<AuthDialogParameter*>(lparam);
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        const QVCefAuthDialogTexts& texts = *parameter->texts;
        SetWindowTextW(dialog, Utf16(texts.title).c_str());
        const struct {
            int id;
            const std::string& text;
        } items[] = {
            { kQVCefAuthUserLabelItem, texts.user_label },
            { kQVCefAuthPasswordLabelItem, texts.password_label },
            { IDOK, texts.log_in },
            { IDCANCEL, texts.cancel },
            { kQVCefAuthMessageItem, texts.message },
            { kQVCefAuthRealmItem, texts.realm },
            { kQVCefAuthSecurityItem, texts.security },
        };
        for (auto& item : items)
            SetDlgItemTextW(dialog, item.id, Utf16(item.text).c_str());
        // Centred on the owner, its size kept.
        RECT owner {}, own {};
        if (GetWindowRect(parameter->owner, &owner) && GetWindowRect(dialog, &own)) {
            const int width = own.right - own.left, height = own.bottom - own.top;
            MoveWindow(dialog, (owner.left + owner.right) / 2 - width / 2,
                (owner.top + owner.bottom) / 2 - height / 2, width, height, TRUE);
        }
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    auto* parameter = reinterpret_cast<AuthDialogParameter*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (parameter == nullptr)
        return FALSE;
    if (LOWORD(wparam) == IDOK) {
        if (ReadItem(dialog, kQVCefAuthUserItem, parameter->user)
            && ReadItem(dialog, kQVCefAuthPasswordItem, parameter->password)) {
            parameter->accepted = true;
            EndDialog(dialog, IDOK);
        } else {
            EndDialog(dialog, 0);
        }
        return TRUE;
    }
    if (LOWORD(wparam) == IDCANCEL) {
        parameter->user.clear();
        parameter->password.clear();
        parameter->accepted = false;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// The dialog's template in memory: the message, the realm, the two labels
// and their edit items (the password's masked), the security note, and the
// two buttons; their texts are set when it starts.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short x, short y, short cx, short cy)
    {
        DLGTEMPLATE header { style, 0, 0, x, y, cx, cy };
        Append(&header, sizeof header);
        Word(0); // no menu
        Word(0); // the dialog class
        Word(0); // no title: set at start
        Word(8);
        Text(u"MS Shell Dlg");
    }
    void Item(DWORD style, short x, short y, short cx, short cy, int id, WORD class_ordinal)
    {
        m_words.resize((m_words.size() + 1) / 2 * 2); // on a double word
        DLGITEMTEMPLATE item { DWORD(style | WS_CHILD | WS_VISIBLE), 0, x, y, cx, cy, WORD(id) };
        Append(&item, sizeof item);
        Word(0xFFFF);
        Word(class_ordinal);
        Word(0); // no text: set at start
        Word(0); // no creation data
        reinterpret_cast<DLGTEMPLATE*>(m_words.data())->cdit++;
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Word(WORD word) { m_words.push_back(word); }
    void Text(const char16_t* text)
    {
        for (; *text != 0; ++text)
            Word(WORD(*text));
        Word(0);
    }
    void Append(const void* bytes, size_t size)
    {
        const size_t at = m_words.size();
        m_words.resize(at + size / 2);
        std::memcpy(m_words.data() + at, bytes, size);
    }
    std::vector<WORD> m_words;
};

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;
constexpr DWORD kEditStyle = DWORD(WS_BORDER | WS_TABSTOP | 0x0080L); // and ES_AUTOHSCROLL

DialogTemplate AuthDialogTemplate()
{
    DialogTemplate made(DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT), 0, 0, 230, 112);
    made.Item(0, 7, 7, 216, 18, kQVCefAuthMessageItem, kStatic);
    made.Item(0, 7, 27, 216, 9, kQVCefAuthRealmItem, kStatic);
    made.Item(0, 7, 43, 52, 9, kQVCefAuthUserLabelItem, kStatic);
    made.Item(kEditStyle, 62, 41, 161, 13, kQVCefAuthUserItem, kEdit);
    made.Item(0, 7, 59, 52, 9, kQVCefAuthPasswordLabelItem, kStatic);
    made.Item(DWORD(kEditStyle | ES_PASSWORD), 62, 57, 161, 13, kQVCefAuthPasswordItem, kEdit);
    made.Item(0, 7, 76, 216, 9, kQVCefAuthSecurityItem, kStatic);
    made.Item(DWORD(WS_TABSTOP | BS_DEFPUSHBUTTON), 119, 92, 50, 14, IDOK, kButton);
    made.Item(WS_TABSTOP, 173, 92, 50, 14, IDCANCEL, kButton);
    return made;
}

} // namespace

QVCefBrowserWin32::QVCefBrowserWin32(HWND parent)
    : QVCefBrowserBase(parent), m_parent(parent)
{
}

QVCefBrowserWin32::~QVCefBrowserWin32()
{
    if (m_view != nullptr) {
        SetWindowLongPtrW(m_view, GWLP_USERDATA, 0);
        DestroyWindow(m_view);
    }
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

void QVCefBrowserWin32::PlatformConfigureWindowInfo(cef_window_info_t& r_info)
{
    QVCefBrowserBase::PlatformConfigureWindowInfo(r_info);
    r_info.parent_window = m_parent;
    // The kit draws off screen: the view's window on the host's is made
    // here from the same record, and shows the kit's pixels.
    if (m_view != nullptr)
        return;
    WNDCLASSW view = {};
    view.lpfnWndProc = QVCefViewWindowProc;
    view.lpszClassName = kViewWindowClass;
    RegisterClassW(&view);
    m_view = CreateWindowExW(0, kViewWindowClass, nullptr, r_info.style, r_info.x, r_info.y,
        r_info.width, r_info.height, m_parent, nullptr, nullptr, nullptr);
    if (m_view != nullptr)
        SetWindowLongPtrW(m_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void* QVCefBrowserWin32::GetNativeLayer()
{
    // No kit browser, no view.
    return QVCefBrowserBase::GetNativeLayer() != nullptr ? m_view : nullptr;
}

bool QVCefBrowserWin32::GetRect(QVBrowserRect& r_rect)
{
    RECT frame;
    if (m_view == nullptr || !GetWindowRect(m_view, &frame))
        return false;
    POINT corner { frame.left, frame.top };
    if (!ScreenToClient(m_parent, &corner))
        return false;
    r_rect = { corner.x, corner.y, corner.x + (frame.right - frame.left),
        corner.y + (frame.bottom - frame.top) };
    return true;
}

bool QVCefBrowserWin32::SetRect(const QVBrowserRect& rect)
{
    if (m_view == nullptr
        || MoveWindow(m_view, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE) != 1)
        return false;
    // The page lays itself out at the view's size.
    QVCefBrowserBase::SetRect(rect);
    InvalidateView();
    return true;
}

bool QVCefBrowserWin32::PlatformSetVisible(bool visible)
{
    if (m_view == nullptr)
        return false;
    ShowWindow(m_view, visible ? SW_SHOW : SW_HIDE);
    return true;
}

bool QVCefBrowserWin32::PlatformGetVisible(bool& r_visible)
{
    if (m_view == nullptr)
        return false;
    r_visible = IsWindowVisible(m_view) == 1;
    return true;
}

bool QVCefBrowserWin32::PlatformGetParentWindow(HWND& r_window)
{
    r_window = m_parent;
    return true;
}

void QVCefBrowserWin32::InvalidateView()
{
    if (m_view != nullptr)
        InvalidateRect(m_view, nullptr, FALSE);
}

void QVCefBrowserWin32::PaintView(HWND view)
{
    PAINTSTRUCT paint;
    HDC context = BeginPaint(view, &paint);
    cef_snapshot_t snapshot {};
    if (context != nullptr && Snapshot(snapshot) && snapshot.pixels != nullptr) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = snapshot.width;
        info.bmiHeader.biHeight = -snapshot.height; // rows top first, as the kit's
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC memory = bitmap != nullptr ? CreateCompatibleDC(context) : nullptr;
        if (memory != nullptr) {
            std::memcpy(bits, snapshot.pixels, size_t(snapshot.width) * size_t(snapshot.height) * 4);
            HGDIOBJ previous = SelectObject(memory, bitmap);
            BitBlt(context, 0, 0, snapshot.width, snapshot.height, memory, 0, 0, SRCCOPY);
            SelectObject(memory, previous);
            DeleteDC(memory);
        }
        if (bitmap != nullptr)
            DeleteObject(bitmap);
    }
    free(snapshot.pixels);
    EndPaint(view, &paint);
}

bool QVCefBrowserWin32::PlatformGetAuthCredentials(bool, const std::string& url,
    const std::string& host, const std::string& realm, int scheme, std::string& r_user,
    std::string& r_password)
{
    QVCefAuthDialogTexts texts;
    if (!QVCefAuthDialogPrepare(url, host, realm, scheme, texts))
        return false;
    AuthDialogParameter parameter { m_parent, &texts, {}, {}, false };
    const DialogTemplate dialog = AuthDialogTemplate();
    DialogBoxIndirectParamW(nullptr, dialog.Get(), m_parent, QVCefAuthDialogProc,
        reinterpret_cast<LPARAM>(&parameter));
    if (parameter.accepted) {
        r_user = parameter.user;
        r_password = parameter.password;
    }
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
