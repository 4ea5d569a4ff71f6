// The common dialogs on the headless desktop: no window shows; the
// installed answerer chooses, and the arguments are kept. Dialog boxes from
// templates: real windows for the dialog and its items, run modally on the
// caller's thread, answered by the test control's user or cancelled.

#include "Win32Internal.h"

#include <QVWin32Testing.h>
#include <commdlg.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdio>
#include <map>
#include <string>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Runs message boxes, the colour chooser and template dialogs as modal calls. A message box pumps
// messages until its window procedure marks the record in s_box as done, or just prints to stderr
// when no desktop is shown. The colour chooser opens no window and asks the installed answerer.
// DialogBoxIndirectParamW builds windows from the template and publishes a DialogState in
// s_dialogs, through which the window procedure, EndDialog and the item calls find the running
// dialog by its handle.
QVWin32ColorAnswerer s_answerer = nullptr;
QVWin32ColorDialogRecord s_last = {};

// The message box a display shows: its text and whether it was pressed.
struct ShownBox {
    std::u16string text;
    bool done { false };
};
// Points at a record on ShowMessageBox's stack, and is null while no box runs.
ShownBox* s_box = nullptr;

constexpr int kBoxWidth = 360, kBoxHeight = 120;
// In client coordinates this is left 140, top 80, right 220, bottom 106. Drawing and hit testing
// share it.
constexpr RECT kOkButton = { kBoxWidth / 2 - 40, kBoxHeight - 40, kBoxWidth / 2 + 40, kBoxHeight - 14 };

// Can run while s_box is null, since creating the window sends messages before ShowMessageBox sets
// it; hence the null tests.
LRESULT CALLBACK MessageBoxProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_LBUTTONUP: {
        // The halves are signed: 0xFFFF must read as -1, left of or above the client area, and not
        // as 65535.
        const int x = int16_t(LOWORD(lparam)), y = int16_t(HIWORD(lparam));
        if (s_box != nullptr && x >= kOkButton.left && x < kOkButton.right && y >= kOkButton.top
            && y < kOkButton.bottom)
            s_box->done = true;
        return 0;
    }
    case WM_KEYDOWN:
        if (s_box != nullptr && (wparam == VK_RETURN || wparam == VK_SPACE)) s_box->done = true;
        return 0;
    case WM_CLOSE:
        // The box is only marked here; ShowMessageBox destroys the window once its loop ends.
        if (s_box != nullptr) s_box->done = true;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        RECT client = {};
        GetClientRect(window, &client);
        HBRUSH field = CreateSolidBrush(RGB(240, 240, 240));
        HBRUSH mark = CreateSolidBrush(RGB(30, 30, 30));
        HBRUSH button = CreateSolidBrush(RGB(225, 225, 225));
        FillRect(context, &client, field);
        const size_t count = s_box != nullptr ? s_box->text.size() : 0;
        for (size_t index = 0; index < count; index++) {
            // Each character is drawn as a filled mark, 36 to a row. Character 40 falls in row 1,
            // column 4, with its left edge at 48 and its top at 34.
            const LONG row = LONG(index / 36), column = LONG(index % 36);
            RECT box = { 12 + 9 * column, 16 + 18 * row, 19 + 9 * column, 30 + 18 * row };
            // Marks must end above 74, clear of the button. Row 2 ends at 66 and is drawn, row 3
            // would end at 84, so text past 108 characters does not show.
            if (box.bottom < kOkButton.top - 6) FillRect(context, &box, mark);
        }
        FillRect(context, &kOkButton, button);
        // With the null brush selected, Rectangle draws just the outline and leaves the button's
        // fill in place.
        SelectObject(context, GetStockObject(NULL_BRUSH));
        Rectangle(context, kOkButton.left, kOkButton.top, kOkButton.right, kOkButton.bottom);
        // "OK" as two marks in the button.
        RECT o = { kOkButton.left + 28, kOkButton.top + 7, kOkButton.left + 37, kOkButton.bottom - 7 };
        RECT k = { o.right + 6, o.top, o.right + 15, o.bottom };
        FillRect(context, &o, mark);
        FillRect(context, &k, mark);
        DeleteObject(field);
        DeleteObject(mark);
        DeleteObject(button);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

std::u16string Wide(LPCSTR text)
{
    if (text == nullptr) return std::u16string();
    int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // The size counts the terminating zero, so 1 means empty text and 0 a failed conversion. For
    // two characters it is 3, and the zero is cut off again below.
    if (size <= 1) return std::u16string();
    std::u16string wide(size_t(size), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
    wide.resize(size_t(size - 1));
    return wide;
}

int ShowMessageBox(HWND owner, const std::u16string& text, const std::u16string& caption)
{
    // Without a visible desktop nobody could press the button, and s_box has room for one box, so
    // in both cases the text is printed and the call returns at once.
    if (!QVWin32DesktopShown() || s_box != nullptr) {
        std::fprintf(stderr, "%s: %s\n", win32::Utf16ToUtf8(caption.c_str(), caption.size()).c_str(),
            win32::Utf16ToUtf8(text.c_str(), text.size()).c_str());
        std::fflush(stderr);
        return IDOK;
    }
    static const bool s_registered = [] {
        WNDCLASSW info = {};
        info.lpfnWndProc = MessageBoxProcedure;
        info.lpszClassName = u"QVWin32MessageBox";
        // A class left from an earlier registration counts as success. The result is worked out
        // once per process.
        return RegisterClassW(&info) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!s_registered) return 0;
    RECT frame = { 0, 0, kBoxWidth, kBoxHeight };
    // Enlarges the frame so that the client area is exactly kBoxWidth by kBoxHeight, which the
    // button's coordinates depend on.
    AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION, FALSE, WS_EX_TOPMOST);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    HWND window = CreateWindowExW(WS_EX_TOPMOST, u"QVWin32MessageBox", caption.c_str(),
        WS_POPUP | WS_CAPTION | WS_VISIBLE, x, y, width, height, owner, nullptr, nullptr, nullptr);
    if (window == nullptr) return 0;
    ShownBox box;
    box.text = text;
    // From here the window procedure can reach the record, so s_box must be cleared before this
    // function returns.
    s_box = &box;
    // Modal: the owner takes no input while the box shows.
    const bool owner_enabled = owner != nullptr && IsWindowEnabled(owner);
    // Only an owner that was enabled is disabled, so one that was already disabled stays so
    // afterwards.
    if (owner_enabled) EnableWindow(owner, FALSE);
    SetForegroundWindow(window);
    SetFocus(window);
    MSG message;
    while (!box.done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The quit message has been consumed by this inner loop; posting it again lets the
            // caller's own loop end too.
            PostQuitMessage(int(message.wParam));
            break;
        }
        if (got < 0) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    s_box = nullptr;
    if (owner_enabled) EnableWindow(owner, TRUE);
    DestroyWindow(window);
    return IDOK;
}

} // namespace

extern "C" {

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT)
{
    // The style argument is ignored: the box has one button and the answer, when it shows, is
    // IDOK.
    return ShowMessageBox(owner, text != nullptr ? std::u16string(text) : std::u16string(),
        caption != nullptr ? std::u16string(caption) : std::u16string(u"Error"));
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT)
{
    return ShowMessageBox(owner, Wide(text), caption != nullptr ? Wide(caption) : std::u16string(u"Error"));
}

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW choose)
{
    if (choose == nullptr || choose->lStructSize != sizeof(CHOOSECOLORW)
        || choose->lpCustColors == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Recorded before the answerer is asked, so a cancelled dialog leaves a record as well.
    s_last.shown = TRUE;
    s_last.owner = choose->hwndOwner;
    s_last.initial = choose->rgbResult;
    s_last.flags = choose->Flags;
    // Starts as the initial colour, which is what remains if the answerer accepts without writing
    // one.
    COLORREF chosen = choose->rgbResult;
    // With no answerer installed the dialog counts as cancelled, and rgbResult keeps its value.
    if (s_answerer == nullptr || !s_answerer(choose->rgbResult, choose->lpCustColors, &chosen))
        return FALSE;
    choose->rgbResult = chosen;
    return TRUE;
}

DWORD WINAPI CommDlgExtendedError(void)
{
    return 0; // a cancel
}

void QVWin32SetColorAnswerer(QVWin32ColorAnswerer answerer)
{
    s_answerer = answerer;
}

QVWin32ColorDialogRecord QVWin32TakeColorDialogRecord(void)
{
    QVWin32ColorDialogRecord record = s_last;
    // Taking the record clears it, so a second take with no dialog between them reports nothing
    // shown.
    s_last = {};
    return record;
}

} // extern "C"

namespace {

// A dialog box while it runs: its procedure, its three slots (the message
// result, the procedure, the user's), how it ended, and its items by
// identifier in template order.
struct DialogState {
    DLGPROC procedure { nullptr };
    LONG_PTR slots[3] {};
    bool ended { false };
    INT_PTR result { 0 };
    std::vector<std::pair<WORD, HWND>> items;
};

// Guards the map, not the records in it. The records belong to DialogBoxIndirectParamW, which
// erases and deletes them.
std::mutex s_dialogsLock;
std::map<HWND, DialogState*> s_dialogs;
QVWin32DialogAnswerer s_dialogAnswerer = nullptr;
void* s_dialogContext = nullptr;

const char16_t* const kDialogClass = u"#32770";

DialogState* StateOf(HWND dialog)
{
    // Released before the caller uses the state: dialog procedures call EndDialog and GetDlgItem,
    // which come back here for the same non-recursive lock.
    std::lock_guard<std::mutex> guard(s_dialogsLock);
    auto found = s_dialogs.find(dialog);
    return found != s_dialogs.end() ? found->second : nullptr;
}

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    DialogState* state = StateOf(window);
    // A non-zero return means the procedure handled the message, and the window's answer is then
    // taken from slot 0.
    if (state != nullptr && state->procedure != nullptr && state->procedure(window, message, wparam, lparam) != 0)
        return state->slots[0];
    // Closing a dialog is its cancel command.
    if (message == WM_CLOSE) {
        // Reached when the procedure did not handle WM_CLOSE itself. The window is not destroyed
        // here; the procedure may answer the command with EndDialog.
        SendMessageW(window, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// The classes a dialog's windows are made of; registering again after the
// desktop kept them fails harmlessly.
void RegisterDialogClasses()
{
    WNDCLASSW dialog {};
    dialog.lpfnWndProc = DialogWindowProc;
    dialog.lpszClassName = kDialogClass;
    RegisterClassW(&dialog);
    for (const char16_t* name : { u"Button", u"Edit", u"Static" }) {
        WNDCLASSW control {};
        // The items get default message handling; the names are registered so that templates can
        // create windows of these classes.
        control.lpfnWndProc = DefWindowProcW;
        control.lpszClassName = name;
        RegisterClassW(&control);
    }
}

// Steps over a template's name-or-ordinal field: none (one zero word), an
// ordinal (0xFFFF and its word) or a text up to its zero.
const WORD* NameOrOrdinal(const WORD* at, std::u16string* r_name, WORD* r_ordinal)
{
    // Returns the word after the field. 0xFFFF, 0x0080 gives ordinal 0x80 and moves 2 words; a
    // two-letter text moves 3, its zero included. An output whose form is absent stays untouched,
    // so callers start with empty values.
    if (*at == 0) return at + 1;
    if (*at == 0xFFFF) {
        if (r_ordinal != nullptr) *r_ordinal = at[1];
        return at + 2;
    }
    const WORD* start = at;
    while (*at != 0) at++;
    if (r_name != nullptr) r_name->assign(reinterpret_cast<const char16_t*>(start), size_t(at - start));
    return at + 1;
}

const char16_t* ClassOfOrdinal(WORD ordinal)
{
    switch (ordinal) {
    case 0x0080:
        return u"Button";
    case 0x0081:
        return u"Edit";
    default:
        return u"Static";
    }
}

// Pixels per template unit in both directions: an item at x 10 with width 50 lands at 20 and is
// 100 wide.
constexpr int kDialogUnit = 2;

} // namespace

void QVWin32SetDialogAnswerer(QVWin32DialogAnswerer answerer, void* context)
{
    s_dialogAnswerer = answerer;
    s_dialogContext = context;
}

LONG_PTR* win32::DialogSlot(HWND window, int index)
{
    if (index != DWLP_MSGRESULT && index != DWLP_DLGPROC && index != DWLP_USER) return nullptr;
    DialogState* state = StateOf(window);
    // The offsets 0, 8 and 16 divide to slots 0, 1 and 2. The pointer is good only while the
    // dialog runs.
    return state != nullptr ? &state->slots[index / 8] : nullptr;
}

extern "C" {

INT_PTR WINAPI DialogBoxIndirectParamW(
    HINSTANCE, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    if (dialog_template == nullptr || procedure == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The variable fields follow the fixed header with no offsets to them, so each must be stepped
    // over in order to find the next.
    const WORD* at = reinterpret_cast<const WORD*>(dialog_template + 1);
    at = NameOrOrdinal(at, nullptr, nullptr); // the menu: dialogs here have none
    at = NameOrOrdinal(at, nullptr, nullptr); // the class: always the dialog's own
    std::u16string title;
    at = NameOrOrdinal(at, &title, nullptr);
    // The font field is a size word and then a face name; at + 1 skips the size. Neither is used.
    if ((dialog_template->style & DS_SETFONT) != 0) at = NameOrOrdinal(at + 1, nullptr, nullptr);
    RegisterDialogClasses();
    POINT origin {};
    // The template's position counts from the owner's client area, or from the screen's origin
    // without an owner.
    if (owner != nullptr) ClientToScreen(owner, &origin);
    // Shown once its procedure has set it up, when the template says so.
    const DWORD style = dialog_template->style & 0xFFFF0000u & ~DWORD(WS_VISIBLE | WS_CHILD);
    HWND dialog = CreateWindowExW(dialog_template->dwExtendedStyle, kDialogClass, title.c_str(), style | WS_POPUP,
        origin.x + dialog_template->x * kDialogUnit, origin.y + dialog_template->y * kDialogUnit,
        dialog_template->cx * kDialogUnit, dialog_template->cy * kDialogUnit, owner, nullptr, nullptr, nullptr);
    if (dialog == nullptr) return -1;
    auto* state = new DialogState;
    state->procedure = procedure;
    state->slots[DWLP_DLGPROC / 8] = reinterpret_cast<LONG_PTR>(procedure);
    bool made = true;
    for (WORD index = 0; index < dialog_template->cdit && made; index++) {
        // Each item starts on a double word of the template.
        const uintptr_t offset = uintptr_t(reinterpret_cast<const uint8_t*>(at) - reinterpret_cast<const uint8_t*>(dialog_template));
        // The offset is rounded up to a multiple of 4 from the template's start: 30 becomes 32,
        // and 32 stays.
        at = reinterpret_cast<const WORD*>(reinterpret_cast<const uint8_t*>(dialog_template) + ((offset + 3) & ~uintptr_t(3)));
        const auto* item = reinterpret_cast<const DLGITEMTEMPLATE*>(at);
        at = reinterpret_cast<const WORD*>(reinterpret_cast<const uint8_t*>(item) + sizeof(DLGITEMTEMPLATE));
        std::u16string class_name, text;
        WORD class_ordinal = 0;
        at = NameOrOrdinal(at, &class_name, &class_ordinal);
        at = NameOrOrdinal(at, &text, nullptr);
        // The count of creation-data bytes; they are skipped, not passed to the control.
        const WORD extra = *at++;
        at = reinterpret_cast<const WORD*>(reinterpret_cast<const uint8_t*>(at) + extra);
        HWND control = CreateWindowExW(item->dwExtendedStyle,
            class_name.empty() ? ClassOfOrdinal(class_ordinal) : class_name.c_str(), text.c_str(),
            item->style | WS_CHILD, item->x * kDialogUnit, item->y * kDialogUnit, item->cx * kDialogUnit,
            item->cy * kDialogUnit, dialog, reinterpret_cast<HMENU>(uintptr_t(item->id)), nullptr, nullptr);
        made = control != nullptr;
        state->items.emplace_back(item->id, control);
    }
    if (!made) {
        // The state is not in s_dialogs yet, so there is no entry to erase.
        DestroyWindow(dialog);
        delete state;
        return -1;
    }
    {
        std::lock_guard<std::mutex> guard(s_dialogsLock);
        // Published once all the items exist, so messages sent during creation get default
        // handling. The guard's scope ends before WM_INITDIALOG because the procedure may look up
        // items.
        s_dialogs[dialog] = state;
    }
    SendMessageW(dialog, WM_INITDIALOG, WPARAM(reinterpret_cast<uintptr_t>(state->items.empty() ? nullptr : state->items[0].second)), parameter);
    // The procedure may already have called EndDialog during WM_INITDIALOG, so each later stage
    // tests ended first.
    if ((dialog_template->style & WS_VISIBLE) != 0 && !state->ended) ShowWindow(dialog, SW_SHOW);
    if (!state->ended && s_dialogAnswerer != nullptr) s_dialogAnswerer(dialog, s_dialogContext);
    // What the answer posted to the dialog's thread, then, unanswered, the
    // cancel a closed dialog gives.
    MSG message;
    // Takes only messages already queued and never waits. The bound of 1000 stops a dialog that
    // keeps posting to itself.
    for (int bound = 1000; !state->ended && bound > 0 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); bound--)
        DispatchMessageW(&message);
    if (!state->ended) SendMessageW(dialog, WM_CLOSE, 0, 0);
    // A procedure that ends the dialog on the cancel command chooses the result; one that ignores
    // it yields IDCANCEL.
    const INT_PTR result = state->ended ? state->result : IDCANCEL;
    {
        std::lock_guard<std::mutex> guard(s_dialogsLock);
        // Erased before the window is destroyed, so messages sent during destruction get default
        // handling and cannot reach the state deleted below.
        s_dialogs.erase(dialog);
    }
    DestroyWindow(dialog);
    delete state;
    return result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* state = StateOf(dialog);
    if (state == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only marks and hides the dialog; DialogBoxIndirectParamW sees the flag and destroys it after
    // the running procedure returns. A second call replaces the result.
    state->ended = true;
    state->result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id)
{
    // Identifiers are compared as 16 bits, so -1 finds an item numbered 0xFFFF. Among duplicates
    // the first in template order wins.
    DialogState* state = StateOf(dialog);
    if (state != nullptr)
        for (const auto& item : state->items)
            if (item.first == WORD(id)) return item.second;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr && SetWindowTextW(item, text);
}

UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size)
{
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) {
        // A missing item reads as empty text, so the caller's buffer is terminated when it has
        // room.
        if (buffer != nullptr && size > 0) buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextW(item, buffer, size));
}

} // extern "C"
