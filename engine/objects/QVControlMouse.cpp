// The control base's mouse tracking: taking a move when the point is on the
// control, "mouseEnter" and "mouseLeave" around the engine's mouse control
// (the control the mouse entered last), a grabbed control following the
// mouse, and the double clicks every control answers the same way.

#include "QVControl.h"

#include "QVInputEvents.h"
#include "QVPropertyIds.h"
#include "QVSelectionServices.h"
#include "QVTooltip.h"

#include "QVClipboard.h"
#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVScreen.h"

#include "QVName.h"

#include <algorithm>

namespace {

void Send(QVObject& object, const char* message)
{
    object.Message(QVNameRef(QVNAME(message)), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

bool DragIsOver()
{
    auto is_drag_over = QVRuntimeServicesGet().is_drag_over;
    return is_drag_over != nullptr && is_drag_over();
}

// A control that takes a drop under the mouse sets the drag's action; one
// that takes none leaves the action a handler chose.
void OfferDrop(QVControl& control, int32_t x, int32_t y)
{
    const uint32_t action = control.AcceptDrop(x, y);
    if (action != kQVDragActionNone) g_dragSettings.action = action;
}

QVPoint Clamped(int32_t x, int32_t y)
{
    return { int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)),
        int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX)) };
}

// The tools under which a double click is the control's message.
bool DoubleClickTool(QVTool tool)
{
    return tool == QVTool::Browse || tool == QVTool::Pointer || QVToolCreatesControls(tool);
}

} // namespace

bool QVControl::IsMouseControl() const
{
    return g_mouseObject.GetObject() == this;
}

bool QVControl::MouseMove(int32_t x, int32_t y)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseMove(x, y);
    QVObjectHandle self(this);
    // 1. A grabbed control follows the mouse, keeping the grab offset.
    if ((m_stateFlags & kQVControlStateGrabbed) != 0) {
        QVPoint last = m_lastMousePoint;
        m_lastMousePoint = Clamped(x, y);
        if (last != m_lastMousePoint) {
            QVRectangle rect = m_rect;
            rect.x = int16_t(rect.x + (m_lastMousePoint.x - last.x));
            rect.y = int16_t(rect.y + (m_lastMousePoint.y - last.y));
            ChangeRect(rect);
            UpdateParentGroupBounds();
        }
        QVSendWithPoint(*this, QVNAME("mouseMove"), x, y);
        return true;
    }
    // 2. Under the pointer tool a control being moved takes the selection
    // along; one being resized follows with the edges it is resized by.
    if ((m_stateFlags & kQVControlStateMoving) != 0) {
        m_lastMousePoint = Clamped(x, y);
        if (auto drag_to = QVSelectionServicesGet().drag_to) drag_to(m_lastMousePoint);
        if (!self.IsValid()) return true;
        MarkStackEdited(kQVPropertyLocation);
        QVSendWithPoint(*this, QVNAME("mouseMove"), x, y);
        return true;
    }
    if ((m_stateFlags & kQVControlStateResizing) != 0) {
        ResizeToPoint(x, y);
        MarkStackEdited(kQVPropertyRectangle);
        QVSendWithPoint(*this, QVNAME("mouseMove"), x, y);
        return true;
    }
    // 3. Otherwise the control takes the move when the point is on it or
    // the mouse is held in it (or, selected, is on a selection handle); the
    // mouse control hears of it.
    m_lastMousePoint = Clamped(x, y);
    bool inside = IntersectsRect(QVRectangle { m_lastMousePoint.x, m_lastMousePoint.y, 1, 1 })
        || ((m_stateFlags & kQVObjectStateSelected) != 0 && HitTestHandles(x, y) != 0);
    bool held = (m_stateFlags & kQVControlStateHeld) != 0;
    QVTool tool = QVCurrentTool();
    if ((inside || held) && (IsMouseControl() || tool == QVTool::Pointer)) {
        // While a drag is over the window the control hears "dragMove",
        // and a drop target that took the drag follows the mouse.
        const bool dragging = DragIsOver();
        QVSendWithPoint(*this, QVNAME(dragging ? "dragMove" : "mouseMove"), x, y);
        if (!self.IsValid()) return true;
        if (dragging && inside && g_dropTarget.GetObject() == this) OfferDrop(*this, x, y);
    }
    switch (tool) {
    case QVTool::Browse:
    case QVTool::Help:
    case QVTool::Pointer:
        return held || inside;
    default:
        if (QVToolCreatesControls(tool))
            return (inside && (m_stateFlags & kQVObjectStateSelected) != 0) || held;
        return false;
    }
}

void QVControl::MouseEnter()
{
    QVObject* previous = g_mouseObject.GetObject();
    if (previous != nullptr && previous != this) {
        QVControl* control = QVControlOf(previous);
        if (control != nullptr) control->LeaveMouseControl();
    }
    QVObjectHandle self(this);
    if (DragIsOver()) {
        // A drag arriving: the control is the drop target, and takes the
        // drop itself unless "dragEnter" is handled.
        g_dropTarget.SetObject(this);
        const QVExecStatus status = Message(QVNAME("dragEnter"), nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);
        if (!self.IsValid()) return;
        if (status == kQVExecStatusNotHandled || status == kQVExecStatusPass)
            OfferDrop(*this, g_mousePoint.x, g_mousePoint.y);
        if (!self.IsValid()) return;
    } else {
        Send(*this, "mouseEnter");
        if (!self.IsValid()) return;
    }
    QVStartWithinTimer(*this);
    QVTooltip* tip = QVTooltipGet();
    if (tip != nullptr && QVCurrentTool() == QVTool::Browse) tip->SetTip(GetTooltip());
    g_mouseObject.SetObject(this);
}

void QVControl::LeaveMouseControl()
{
    QVObject* control = g_mouseObject.GetObject();
    if (control != nullptr && DragIsOver()) {
        // A drag leaving: the control drops its feedback and hears
        // "dragLeave"; there is no drop target until another takes it.
        if (QVControl* target = QVControlOf(control)) target->EndDropFeedback();
        Send(*control, "dragLeave");
        g_dropTarget.SetObject(nullptr);
    } else if (control != nullptr) {
        Send(*control, "mouseLeave");
    }
    g_mouseObject.SetObject(nullptr);
}

uint32_t QVControl::AcceptDrop(int32_t, int32_t)
{
    return kQVDragActionNone;
}

void QVControl::MouseLeave()
{
    if (!IsMouseControl()) return;
    QVObjectHandle self(this);
    if ((m_stateFlags & kQVControlStateHeld) != 0) {
        MouseMove(m_lastMousePoint.x, m_lastMousePoint.y);
        if (!self.IsValid()) return;
        m_stateFlags &= ~(kQVControlStateHeld | kQVControlStateGrabbed);
        Send(*this, "mouseRelease");
    } else {
        LeaveMouseControl();
    }
    if (self.IsValid()) m_lastMousePoint = Clamped(m_rect.x - 1, m_rect.y - 1);
}

bool QVControl::MouseDoubleDown(uint32_t button)
{
    if (button == 2 || button == 3) {
        QVSendWithNumber(*this, QVNAME("mouseDoubleDown"), int32_t(button));
        return true;
    }
    if (button != 1) return true;
    if (!DoubleClickTool(QVCurrentTool())) return false;
    QVSendWithNumber(*this, QVNAME("mouseDoubleDown"), 1);
    return true;
}

bool QVControl::MouseDoubleUp(uint32_t button)
{
    if (button == 2 || button == 3) {
        QVSendWithNumber(*this, QVNAME("mouseDoubleUp"), int32_t(button));
        return true;
    }
    if (button != 1) return true;
    QVTool tool = QVCurrentTool();
    if (!DoubleClickTool(tool)) return false;
    // Under the editing tools the edit click the double click began ends.
    if (tool != QVTool::Browse) {
        QVObjectHandle self(this);
        EditMouseUp(EditEndMessage::None, false);
        if (!self.IsValid()) return true;
    }
    QVSendWithNumber(*this, QVNAME("mouseDoubleUp"), 1);
    return true;
}

void QVControl::AddAccelerators(QVStack&) { }

void QVControl::RemoveAccelerators(QVStack&) { }
