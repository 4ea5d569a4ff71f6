// Drag and drop for the stand-in: the windows' registered drop targets, the
// external locks, and the modal drag loop over the desktop's input.

#include "Win32X11Clipboard.h"
#include "Win32X11Dnd.h"
#include "oleidl.h"
#include "winuser.h"

#include <map>
#include <mutex>

namespace {

std::mutex s_targetsLock;
std::map<HWND, IDropTarget*>& Targets()
{
    static std::map<HWND, IDropTarget*> s_targets;
    return s_targets;
}

IDropTarget* TargetOf(HWND window)
{
    std::lock_guard<std::mutex> guard(s_targetsLock);
    auto found = Targets().find(window);
    return found != Targets().end() ? found->second : nullptr;
}

// As of the last input message taken, so that input injected at once is
// seen in its order.
bool IsDown(int virtual_key)
{
    return (GetKeyState(virtual_key) & 0x8000) != 0;
}

// The buttons and modifier keys as a drag's key state.
DWORD KeyState()
{
    DWORD state = 0;
    if (IsDown(VK_LBUTTON)) state |= MK_LBUTTON;
    if (IsDown(VK_RBUTTON)) state |= MK_RBUTTON;
    if (IsDown(VK_MBUTTON)) state |= MK_MBUTTON;
    if (IsDown(VK_SHIFT)) state |= MK_SHIFT;
    if (IsDown(VK_CONTROL)) state |= MK_CONTROL;
    if (IsDown(VK_MENU)) state |= MK_ALT;
    return state;
}

bool IsInput(UINT message)
{
    return (message >= WM_MOUSEMOVE && message <= WM_MOUSEHWHEEL) || (message >= WM_KEYDOWN && message <= WM_SYSKEYUP);
}

} // namespace

IDropTarget* win32::DropTargetOf(HWND window)
{
    return TargetOf(window);
}

HRESULT WINAPI RegisterDragDrop(HWND window, IDropTarget* target)
{
    if (window == nullptr || target == nullptr) return DRAGDROP_E_INVALIDHWND;
    std::lock_guard<std::mutex> guard(s_targetsLock);
    if (!Targets().emplace(window, target).second) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    return S_OK;
}

HRESULT WINAPI RevokeDragDrop(HWND window)
{
    IDropTarget* target = nullptr;
    {
        std::lock_guard<std::mutex> guard(s_targetsLock);
        auto found = Targets().find(window);
        if (found == Targets().end()) return DRAGDROP_E_NOTREGISTERED;
        target = found->second;
        Targets().erase(found);
    }
    target->Release();
    return S_OK;
}

HRESULT WINAPI CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL)
{
    if (object == nullptr) return E_INVALIDARG;
    if (lock)
        object->AddRef();
    else
        object->Release();
    return S_OK;
}

HRESULT WINAPI DoDragDrop(IDataObject* data_object, IDropSource* source, DWORD allowed, DWORD* r_effect)
{
    if (data_object == nullptr || source == nullptr || r_effect == nullptr) return E_INVALIDARG;
    *r_effect = DROPEFFECT_NONE;
    // On a display the pointer drives the drag, over other clients too.
    if (win32::X11ClipboardActive()) return win32::X11DoDragDrop(data_object, source, allowed, r_effect);
    IDropTarget* current = nullptr;
    HWND current_window = nullptr;
    DWORD effect = DROPEFFECT_NONE;
    auto cancel = [&current]() {
        if (current != nullptr) current->DragLeave();
        return DRAGDROP_S_CANCEL;
    };
    // Each input message moves the drag on: the source says whether it goes
    // on, and the target under the message's point is told.
    for (;;) {
        MSG message {};
        for (;;) {
            if (GetMessageW(&message, nullptr, 0, 0) <= 0) return cancel();
            if (IsInput(message.message)) break;
            DispatchMessageW(&message);
        }
        const bool escape = message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE;
        const DWORD keys = KeyState();
        const POINTL point { message.pt.x, message.pt.y };
        const HRESULT next = source->QueryContinueDrag(escape ? TRUE : FALSE, keys);
        if (next == DRAGDROP_S_DROP) {
            if (current == nullptr || effect == DROPEFFECT_NONE) return cancel();
            effect = allowed;
            current->Drop(data_object, keys, point, &effect);
            *r_effect = effect & allowed;
            return *r_effect != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
        }
        if (next != S_OK) return cancel();
        const HWND window = WindowFromPoint(message.pt);
        if (window != current_window) {
            if (current != nullptr) current->DragLeave();
            current = TargetOf(window);
            current_window = window;
            effect = allowed;
            if (current != nullptr) current->DragEnter(data_object, keys, point, &effect);
        }
        effect = DROPEFFECT_NONE;
        if (current != nullptr) {
            effect = allowed;
            current->DragOver(keys, point, &effect);
            effect &= allowed;
        }
        source->GiveFeedback(effect);
    }
}
