// Drag and drop through OLE: effects and actions, the drop source, the stack
// windows' drop targets, and the engine's drag loop.

#include "QVWin32DragDrop.h"

#include "QVWin32Bitmaps.h"
#include "QVWin32DataObject.h"
#include "QVWin32Screen.h"
#include "QVWin32SystemClipboard.h"

#include "QVClipboard.h"
#include "QVDispatcher.h"
#include "QVRawClipboard.h"
#include "QVScreen.h"

#include "QVData.h"
#include "QVValue.h"

#include <shobjidl.h>
#include <wingdi.h>

#include <new>
#include <vector>

namespace {

// The colour the shell keys out of a drag image made without alpha.
constexpr COLORREF kDragImageKeyColor = 0x010101;

QVDispatcher* Dispatcher()
{
    return static_cast<QVDispatcher*>(g_dispatcher);
}

// The engine's modifier state (1 shift, 2 control, 4 alt) of a drag's key
// state, in place for the life of the holder.
class DragModifiers {
public:
    explicit DragModifiers(DWORD key_state)
        : m_previous(g_modifierState)
    {
        uint16_t state = 0;
        if ((key_state & MK_SHIFT) != 0) state |= 1;
        if ((key_state & MK_CONTROL) != 0) state |= 2;
        if ((key_state & MK_ALT) != 0) state |= 4;
        g_modifierState = state;
    }
    ~DragModifiers() { g_modifierState = m_previous; }

private:
    uint16_t m_previous;
};

// Another program's dragged data as the drag board's contents; none
// empties them.
void SetDragBoardData(IDataObject* data_object)
{
    if (g_dragBoard == nullptr) return;
    QVRawClipboard* raw = g_dragBoard->GetRawClipboard();
    QVRawClipboardItem* item = nullptr;
    if (data_object != nullptr) QVWin32ReadForeignDataObject(data_object, item);
    raw->SetExternalItem(item);
    if (item != nullptr) item->Release();
}

// The targets of the stack windows, each locked while its window lives.
struct AttachedTarget {
    HWND window;
    QVWin32DropTarget* target;
};
std::vector<AttachedTarget> s_attached;

// The shell's drop-target helper, which shows the drag image over whatever
// target the pointer is in: shared by every target, made when a drag first
// enters one (a failed attempt is not repeated) and released with the last
// target.
uint32_t s_liveTargets = 0;
IDropTargetHelper* s_targetHelper = nullptr;
bool s_targetHelperTried = false;

IDropTargetHelper* TargetHelper()
{
    if (!s_targetHelperTried) {
        s_targetHelperTried = true;
        void* made = nullptr;
        if (SUCCEEDED(CoCreateInstance(&CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
                &IID_IDropTargetHelper, &made)))
            s_targetHelper = static_cast<IDropTargetHelper*>(made);
    }
    return s_targetHelper;
}

} // namespace

DWORD QVWin32DropEffectsOfActions(uint32_t actions)
{
    DWORD effects = DROPEFFECT_NONE;
    if ((actions & kQVDragActionMove) != 0) effects |= DROPEFFECT_MOVE;
    if ((actions & kQVDragActionCopy) != 0) effects |= DROPEFFECT_COPY;
    if ((actions & kQVDragActionLink) != 0) effects |= DROPEFFECT_LINK;
    return effects;
}

uint32_t QVWin32ActionOfDragResult(HRESULT result, DWORD effect)
{
    if (result != DRAGDROP_S_DROP) return kQVDragActionNone;
    if ((effect & DROPEFFECT_MOVE) != 0) return kQVDragActionMove;
    if ((effect & DROPEFFECT_COPY) != 0) return kQVDragActionCopy;
    if ((effect & DROPEFFECT_LINK) != 0) return kQVDragActionLink;
    return kQVDragActionNone;
}

DWORD QVWin32DropEffectOfAction(uint32_t action, DWORD offered)
{
    switch (action) {
    case kQVDragActionMove:
        return (offered & DROPEFFECT_MOVE) != 0 ? DWORD(DROPEFFECT_MOVE) : DWORD(DROPEFFECT_COPY);
    case kQVDragActionCopy:
        return DROPEFFECT_COPY;
    case kQVDragActionLink:
        return (offered & DROPEFFECT_LINK) != 0 ? DWORD(DROPEFFECT_LINK) : DWORD(DROPEFFECT_COPY);
    default:
        return DROPEFFECT_NONE;
    }
}

// ---- the drop source ------------------------------------------------------

QVWin32DropSource* QVWin32DropSource::Create()
{
    return new (std::nothrow) QVWin32DropSource;
}

HRESULT QVWin32DropSource::QueryInterface(REFIID interface_id, void** r_object)
{
    if (r_object == nullptr) return E_POINTER;
    *r_object = nullptr;
    if (!IsEqualIID(interface_id, &IID_IUnknown) && !IsEqualIID(interface_id, &IID_IDropSource)) return E_NOINTERFACE;
    *r_object = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
}

ULONG QVWin32DropSource::AddRef()
{
    return ++m_references;
}

ULONG QVWin32DropSource::Release()
{
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT QVWin32DropSource::QueryContinueDrag(BOOL escape_pressed, DWORD key_state)
{
    if (escape_pressed) return DRAGDROP_S_CANCEL;
    if ((key_state & MK_LBUTTON) == 0) return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT QVWin32DropSource::GiveFeedback(DWORD)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---- the drop target ------------------------------------------------------

QVWin32DropTarget* QVWin32DropTarget::Create(HWND window)
{
    return new (std::nothrow) QVWin32DropTarget(window);
}

QVWin32DropTarget::QVWin32DropTarget(HWND window)
    : m_window(window)
{
    s_liveTargets++;
}

QVWin32DropTarget::~QVWin32DropTarget()
{
    if (--s_liveTargets != 0 || s_targetHelper == nullptr) return;
    s_targetHelper->Release();
    s_targetHelper = nullptr;
    s_targetHelperTried = false;
}

void QVWin32DropTargetForgetHelperFailure()
{
    if (s_targetHelper == nullptr) s_targetHelperTried = false;
}

HRESULT QVWin32DropTarget::QueryInterface(REFIID interface_id, void** r_object)
{
    if (r_object == nullptr) return E_POINTER;
    *r_object = nullptr;
    if (!IsEqualIID(interface_id, &IID_IUnknown) && !IsEqualIID(interface_id, &IID_IDropTarget)) return E_NOINTERFACE;
    *r_object = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
}

ULONG QVWin32DropTarget::AddRef()
{
    return ++m_references;
}

ULONG QVWin32DropTarget::Release()
{
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

// The point (screen pixels) in the window's logical coordinates, handed to
// the dispatcher; its answer is the engine's action.
uint32_t QVWin32DropTarget::MoveTo(DWORD key_state, POINTL point)
{
    POINT client { point.x, point.y };
    ScreenToClient(m_window, &client);
    QVPoint logical {};
    const QVPoint device { int16_t(client.x), int16_t(client.y) };
    if (QVScreenGet() != nullptr)
        QVScreenGet()->ScreenToLogicalPoint(logical, device);
    else
        logical = device;
    DragModifiers modifiers(key_state);
    return Dispatcher()->WindowDragMove(m_owner, logical.x, logical.y);
}

HRESULT QVWin32DropTarget::DragEnter(IDataObject* data_object, DWORD key_state, POINTL point, DWORD* x_effect)
{
    if (IDropTargetHelper* helper = TargetHelper(); helper != nullptr && data_object != nullptr) {
        POINT at { point.x, point.y };
        helper->DragEnter(m_window, data_object, &at, x_effect != nullptr ? *x_effect : DROPEFFECT_NONE);
    }
    if (m_owner != nullptr && Dispatcher() != nullptr) {
        SetDragBoardData(data_object);
        DragModifiers modifiers(key_state);
        Dispatcher()->WindowDragEnter(m_owner);
    }
    // The first move decides what the engine takes.
    if (x_effect != nullptr) *x_effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT QVWin32DropTarget::DragOver(DWORD key_state, POINTL point, DWORD* x_effect)
{
    const DWORD offered = x_effect != nullptr ? *x_effect : DROPEFFECT_NONE;
    if (s_targetHelper != nullptr) {
        POINT at { point.x, point.y };
        s_targetHelper->DragOver(&at, offered);
    }
    uint32_t action = kQVDragActionNone;
    if (m_owner != nullptr && Dispatcher() != nullptr) action = MoveTo(key_state, point);
    if (x_effect != nullptr) *x_effect = QVWin32DropEffectOfAction(action, offered);
    return S_OK;
}

HRESULT QVWin32DropTarget::DragLeave()
{
    if (s_targetHelper != nullptr) s_targetHelper->DragLeave();
    if (m_owner != nullptr && Dispatcher() != nullptr) {
        Dispatcher()->WindowDragLeave(m_owner);
        SetDragBoardData(nullptr);
    }
    return S_OK;
}

HRESULT QVWin32DropTarget::Drop(IDataObject* data_object, DWORD key_state, POINTL point, DWORD* x_effect)
{
    const DWORD offered = x_effect != nullptr ? *x_effect : DROPEFFECT_NONE;
    if (s_targetHelper != nullptr && data_object != nullptr) {
        POINT at { point.x, point.y };
        s_targetHelper->Drop(data_object, &at, offered);
    }
    uint32_t action = kQVDragActionNone;
    if (m_owner != nullptr && Dispatcher() != nullptr) {
        MoveTo(key_state, point);
        DragModifiers modifiers(key_state);
        action = Dispatcher()->WindowDragDrop(m_owner);
    }
    // Answered as a move over the window is, so that an effect the source
    // did not offer (a move of a copy-only drag) is never reported.
    if (x_effect != nullptr) *x_effect = QVWin32DropEffectOfAction(action, offered);
    return S_OK;
}

void QVWin32DropTargetAttach(HWND window, const QVStackWindowRecord* owner)
{
    QVWin32DropTarget* target = QVWin32DropTarget::Create(window);
    if (target == nullptr) return;
    target->SetOwner(owner);
    CoLockObjectExternal(target, TRUE, FALSE);
    if (RegisterDragDrop(window, target) == S_OK) {
        s_attached.push_back({ window, target });
    } else {
        CoLockObjectExternal(target, FALSE, TRUE);
    }
    target->Release();
}

void QVWin32DropTargetDetach(HWND window)
{
    for (size_t index = 0; index < s_attached.size(); index++) {
        if (s_attached[index].window != window) continue;
        QVWin32DropTarget* target = s_attached[index].target;
        s_attached.erase(s_attached.begin() + long(index));
        RevokeDragDrop(window);
        target->SetOwner(nullptr);
        CoLockObjectExternal(target, FALSE, TRUE);
        return;
    }
}

namespace {

// Hands the image control's picture to the drag-source helper for the data
// object: a device bitmap made from its drag DIB, at the offset. The drag
// goes on without an image when the helper, the DIB or the bitmap cannot be
// made.
IDragSourceHelper* SetDragImage(IDataObject* data_object, QVObject& image, const QVPoint* offset)
{
    IDragSourceHelper* helper = nullptr;
    if (FAILED(CoCreateInstance(&CLSID_DragDropHelper, nullptr, CLSCTX_INPROC_SERVER,
            &IID_IDragSourceHelper, reinterpret_cast<void**>(&helper))))
        return nullptr;
    QVDataRef dib = nullptr;
    if (!QVWin32ImageCopyDIB(image, dib)) return helper;
    const auto* bytes = QVDataGetBytePtr(dib);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
    auto* screen = dynamic_cast<QVWin32Screen*>(QVScreenGet());
    HWND window = screen != nullptr ? static_cast<HWND>(screen->GetHiddenWindow()) : nullptr;
    HDC context = GetDC(window);
    HBITMAP bitmap = CreateDIBitmap(context, header, CBM_INIT, bytes + header->biSize,
        reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    ReleaseDC(window, context);
    if (bitmap != nullptr) {
        SHDRAGIMAGE drag = {};
        drag.sizeDragImage = { header->biWidth, -header->biHeight };
        drag.ptOffset = { offset != nullptr ? offset->x : 0, offset != nullptr ? offset->y : 0 };
        drag.hbmpDragImage = bitmap;
        drag.crColorKey = kDragImageKeyColor;
        // The helper owns the bitmap once it took it.
        if (FAILED(helper->InitializeFromBitmap(&drag, data_object))) DeleteObject(bitmap);
    }
    QVValueRelease(dib);
    return helper;
}

} // namespace

uint32_t QVWin32DoDragDrop(uint32_t actions, QVObject* image, const QVPoint* offset, bool run_loop)
{
    QVRawClipboard* raw = g_dragBoard != nullptr ? g_dragBoard->GetRawClipboard() : nullptr;
    QVRawClipboardItem* item = raw != nullptr ? raw->GetItemAtIndex(0) : nullptr;
    if (item == nullptr) return run_loop ? kQVDragActionNone : QVHeadlessDoDragDrop(actions);
    QVWin32DataObject* data_object = QVWin32DataObjectCreateForItem(*item);
    QVWin32DropSource* source = QVWin32DropSource::Create();
    IDragSourceHelper* helper = data_object != nullptr && image != nullptr
        ? SetDragImage(data_object, *image, offset)
        : nullptr;
    uint32_t action = kQVDragActionNone;
    if (!run_loop) {
        action = QVHeadlessDoDragDrop(actions);
    } else if (data_object != nullptr && source != nullptr) {
        DWORD effect = DROPEFFECT_NONE;
        const HRESULT result = DoDragDrop(data_object, source, QVWin32DropEffectsOfActions(actions), &effect);
        action = QVWin32ActionOfDragResult(result, effect);
    }
    if (helper != nullptr) helper->Release();
    if (source != nullptr) source->Release();
    if (data_object != nullptr) data_object->Release();
    item->Release();
    return action;
}
