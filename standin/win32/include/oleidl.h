/* Drag and drop as the engine asks it: the drop source and drop target
 * interfaces, the registration of a window's target, and the modal drag
 * loop.
 *
 * DoDragDrop runs on the desktop's input: it takes the input messages of the
 * calling thread as they come (injected by the test control, or the
 * display's on the x11 backend), asks the source after each whether the drag
 * goes on, and calls the target registered for the window under the pointer
 * (none for a window without one). A wait that the idle limit ends cancels
 * the drag, so a headless drag never waits for ever. */
#pragma once

#include "objidl.h"
#include "winuser.h"

#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4

#define DRAGDROP_S_DROP ((HRESULT)0x00040100)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102)

#define MK_ALT 0x0020

typedef struct _POINTL {
    LONG x;
    LONG y;
} POINTL;

inline constexpr IID IID_IDropSource = { 0x00000121, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
inline constexpr IID IID_IDropTarget = { 0x00000122, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

struct IDropSource : IUnknown {
    virtual HRESULT QueryContinueDrag(BOOL escape_pressed, DWORD key_state) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;

protected:
    ~IDropSource() = default;
};

struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* data_object, DWORD key_state, POINTL point, DWORD* x_effect) = 0;
    virtual HRESULT DragOver(DWORD key_state, POINTL point, DWORD* x_effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data_object, DWORD key_state, POINTL point, DWORD* x_effect) = 0;

protected:
    ~IDropTarget() = default;
};

extern "C" {
/* The window's target gains a reference until RevokeDragDrop. */
HRESULT WINAPI RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT WINAPI RevokeDragDrop(HWND window);
/* Keeps (lock) or lets go of (unlock) one more reference to the object. */
HRESULT WINAPI CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL last_unlock_releases);
/* The drag loop (see the top of this file). DRAGDROP_S_DROP when a target
 * took the drop, with its effect; DRAGDROP_S_CANCEL otherwise, with
 * DROPEFFECT_NONE. */
HRESULT WINAPI DoDragDrop(IDataObject* data_object, IDropSource* source, DWORD allowed, DWORD* r_effect);
}
