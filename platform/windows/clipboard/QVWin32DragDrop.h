// Drag and drop with other programs through OLE: the drop source of the
// engine's own drags, the drop target of each stack window, the mapping
// between the engine's drag actions (move 1, copy 2, link 4) and OLE's drop
// effects (copy 1, move 2, link 4), and the drag loop of the Windows screen.
#pragma once

#include "QVBase.h"

#include <oleidl.h>

#include <stdint.h>

struct QVStackWindowRecord;
struct QVPoint;
class QVObject;

// The OLE effects of a set of allowed engine actions.
DWORD QVWin32DropEffectsOfActions(uint32_t actions);
// The engine's action of a finished drag: move over copy over link, and
// none unless the loop answered DRAGDROP_S_DROP.
uint32_t QVWin32ActionOfDragResult(HRESULT result, DWORD effect);
// The effect a target answers for the engine's action: a move or link the
// source does not offer becomes a copy, so a copy-only source never deletes.
DWORD QVWin32DropEffectOfAction(uint32_t action, DWORD offered);

class QVWin32DropSource final : public IDropSource {
public:
    static QVWin32DropSource* Create();
    HRESULT QueryInterface(REFIID interface_id, void** r_object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Escape cancels; a released left button drops; otherwise the drag goes on.
    HRESULT QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override;
    HRESULT GiveFeedback(DWORD effect) override;

private:
    QVWin32DropSource() = default;
    ~QVWin32DropSource() = default;
    ULONG m_references { 1 };
};

// A stack window's target: what comes over the window reaches the
// dispatcher's drag calls with the window's record, the dragged data on the
// drag board, and the modifier keys of the drag as the engine's while each
// call runs.
class QVWin32DropTarget final : public IDropTarget {
public:
    static QVWin32DropTarget* Create(HWND window);
    HRESULT QueryInterface(REFIID interface_id, void** r_object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT DragEnter(IDataObject* data_object, DWORD key_state, POINTL point, DWORD* x_effect) override;
    HRESULT DragOver(DWORD key_state, POINTL point, DWORD* x_effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* data_object, DWORD key_state, POINTL point, DWORD* x_effect) override;
    // The stack window whose record the calls carry; null makes the target
    // accept nothing.
    void SetOwner(const QVStackWindowRecord* owner) { m_owner = owner; }

private:
    explicit QVWin32DropTarget(HWND window);
    ~QVWin32DropTarget();
    uint32_t MoveTo(DWORD key_state, POINTL point);
    ULONG m_references { 1 };
    HWND m_window;
    const QVStackWindowRecord* m_owner { nullptr };
};

// Registers a target for the stack window (locked while the window lives),
// and takes it away again.
void QVWin32DropTargetAttach(HWND window, const QVStackWindowRecord* owner);
void QVWin32DropTargetDetach(HWND window);
// Lets the next target that a drag enters try to make the drop-target
// helper again after an attempt failed (tests; a failure is otherwise kept
// for the life of the process).
void QVWin32DropTargetForgetHelperFailure();

// The engine's drag: the drag board's item offered to OLE's drag loop with
// the allowed actions; the action the drop performed (0 without an item, for
// a cancelled drag or one nothing took). An image control given (else null)
// becomes the drag image through the shell's drag-source helper, at the
// offset from the pointer (none: 0, 0). Without the loop (a desktop no
// display shows) the image is still handed over and the scripted headless
// answer is the action.
uint32_t QVWin32DoDragDrop(uint32_t actions, QVObject* image, const QVPoint* offset, bool run_loop);
