// The pointer tool's work on a control: selecting it with a press, moving
// the selection or resizing the control by a selection handle while the
// mouse drags, the undo entries those leave, and the release that reports
// what was done ("moveControl", "resizeControl", "new<type>").

#include "QVControl.h"

#include "QVInputEvents.h"
#include "QVPropertyIds.h"
#include "QVSelectionServices.h"
#include "QVStack.h"
#include "QVUndoList.h"

#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"

#include "QVName.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kLookMacintosh = 4;
constexpr uint8_t kChangeKindEditStarted = 2;
constexpr uint8_t kChangeKindResized = 4;
constexpr uint32_t kEditStates
    = kQVControlStateMoving | kQVControlStateCreatedByDrag | kQVControlStateResizing;

// The offset of the mouse from the edges being resized, kept from the
// handle hit that started the resize, and the shape the resize keeps.
int16_t s_grabOffsetX = 0;
// One pair serves all controls: HitTestHandles writes it and ResizeToPoint reads it. Only the axis
// of the handle that was hit is written, and the edge bits keep the other from being read.
int16_t s_grabOffsetY = 0;
// ResizeToPoint reads this as height over width, so 0.5 is a control twice as wide as it is high.
double s_aspectRatio = 1.0;

// Out-of-range coordinates stop at the 16-bit limits instead of wrapping round to the other side.
int16_t Clamped(int32_t value)
{
    return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// The coordinate on the grid nearest to it, when the grid is on.
int32_t Snapped(int32_t value)
{
    int32_t size = int32_t(std::min<uint32_t>(g_properties.grid_size, INT16_MAX));
    if (!g_properties.grid || size <= 1) return value;
    int32_t half = size / 2;
    // Integer division drops towards zero, so negative values are rounded by their mirror image.
    // With a grid of 10, 14 gives 10, 15 gives 20 and -15 gives -20.
    return value >= 0 ? (value + half) / size * size : -((-value + half) / size * size);
}

bool Contains(const QVRectangle& rect, int32_t x, int32_t y)
{
    // The right and bottom edges are outside, so an empty rectangle contains no point. The sums
    // are made in 32 bits and can't overflow.
    return x >= rect.x && y >= rect.y && x < int32_t(rect.x) + rect.width
        && y < int32_t(rect.y) + rect.height;
}

// Moving the selection keeps to one axis with the platform's modifier held
// alone: option under the Macintosh look, control otherwise.
QVSelectionConstrain ConstrainOption()
{
    // Only these three modifiers count. Holding a second one of them beside the wanted one leaves
    // the move free.
    uint16_t held = g_modifierState & (kQVModifierShift | kQVModifierControl | kQVModifierOption);
    uint16_t wanted = g_properties.look_and_feel == kLookMacintosh ? kQVModifierOption
                                                                   : kQVModifierControl;
    return held == wanted ? QVSelectionConstrain::Axis : QVSelectionConstrain::Free;
}

// The handles' edges, in the order GetHandleRects gives them.
constexpr uint32_t kHandleEdges[8] = {
    kQVControlStateResizeTop | kQVControlStateResizeLeft,
    kQVControlStateResizeTop,
    kQVControlStateResizeTop | kQVControlStateResizeRight,
    kQVControlStateResizeLeft,
    kQVControlStateResizeRight,
    kQVControlStateResizeBottom | kQVControlStateResizeLeft,
    kQVControlStateResizeBottom,
    kQVControlStateResizeBottom | kQVControlStateResizeRight,
};

} // namespace

// A locked location rules out resizing too, since HitTestHandles then reports no edges.
bool QVControl::IsMovable() const
{
    return (m_flags & kQVObjectFlagLockLocation) == 0;
}

void QVControl::Open()
{
    // The object base's second state bit is its own and stays too.
    constexpr uint32_t kObjectBaseBit = 1u << 1;
    constexpr uint32_t kKeptOnOpen = uint32_t(kQVObjectStateMessagesBlocked) | kObjectBaseBit
        | uint32_t(kQVObjectStateSelected) | kQVControlStateKeepsLayer;
    // Only a control with no open count loses its passing states; opening it once more leaves a
    // drag in progress alone.
    if (m_openCount == 0) m_stateFlags &= kKeptOnOpen;
    QVObject::Open();
}

void QVControl::MoveAndRedraw(const QVRectangle& rect)
{
    SetRectAndInvalidate(rect, false);
    UpdateParentGroupBounds();
}

// Nothing to mirror at this level. ResizeToPoint calls the flips when a dragged edge crosses the
// opposite one.
void QVControl::FlipHorizontal() { }

void QVControl::FlipVertical() { }

void QVControl::Select()
{
    QVObject::Select();
    QVObjectHandle self(this);
    if (IsFocused()) FocusOut();
    // Losing the focus may end the control's life, so the handle is asked before m_rect is read.
    if (self.IsValid()) QVInvalidateWithHandles(*this, m_rect);
}

void QVControl::Deselect()
{
    if ((m_stateFlags & kQVObjectStateSelected) == 0) return;
    QVInvalidateWithHandles(*this, m_rect);
    // The edit states go with the selection, so a later EditMouseUp finds no move or resize to
    // report.
    m_stateFlags &= ~(kQVObjectStateSelected | kEditStates);
}

// The handles are centred on the edges, in row order without the middle one; kHandleEdges relies
// on this order. For x 100, width 50 and size 8 the columns start at 96, 121 and 146.
void QVControl::GetHandleRects(const QVRectangle& rect, QVRectangle (&r_handles)[8])
{
    int32_t size = g_properties.selection_handle_size;
    int32_t half = size / 2;
    int32_t columns[3] = { rect.x - half, rect.x + ((int32_t(rect.width) - size) >> 1),
        rect.x + int32_t(rect.width) - half };
    int32_t rows[3] = { rect.y - half, rect.y + ((int32_t(rect.height) - size) >> 1),
        rect.y + int32_t(rect.height) - half };
    size_t index = 0;
    for (int32_t row = 0; row < 3; row++)
        for (int32_t column = 0; column < 3; column++) {
            if (row == 1 && column == 1) continue;
            r_handles[index++]
                = { Clamped(columns[column]), Clamped(rows[row]), uint16_t(size), uint16_t(size) };
        }
}

// Returns the edge bits of the handle under the point, 0 for none. A hit also stores the grab
// offsets, so a call is not a mere query.
uint32_t QVControl::HitTestHandles(int32_t x, int32_t y) const
{
    if (!IsMovable()) return 0;
    QVRectangle handles[8];
    GetHandleRects(m_rect, handles);
    // The search runs backwards so that the bottom-right handle wins where handles overlap.
    // BeginCreateByDrag needs this, as its new control may be smaller than a handle.
    for (size_t index = 8; index-- > 0;) {
        // A margin of one pixel on each side makes the handles easier to hit.
        QVRectangle grown { Clamped(handles[index].x - 1), Clamped(handles[index].y - 1),
            uint16_t(handles[index].width + 2), uint16_t(handles[index].height + 2) };
        if (!Contains(grown, x, y)) continue;
        uint32_t edges = kHandleEdges[index];
        int32_t right = int32_t(m_rect.x) + m_rect.width;
        int32_t bottom = int32_t(m_rect.y) + m_rect.height;
        // The offsets keep the edge from jumping to the mouse. With the bottom at 100 and a press
        // at 97 the offset is 3, which ResizeToPoint adds back to the mouse position.
        if ((edges & kQVControlStateResizeTop) != 0) s_grabOffsetY = Clamped(y - m_rect.y);
        if ((edges & kQVControlStateResizeBottom) != 0) s_grabOffsetY = Clamped(bottom - y);
        if ((edges & kQVControlStateResizeLeft) != 0) s_grabOffsetX = Clamped(x - m_rect.x);
        if ((edges & kQVControlStateResizeRight) != 0) s_grabOffsetX = Clamped(right - x);
        return edges;
    }
    return 0;
}

// Expects m_lastMousePoint to hold the press. Messages, focus changes and selection calls may
// delete the control, so the handle is checked after them, before members are touched again.
void QVControl::EditMouseDown(EditStart start)
{
    QVObjectHandle self(this);
    // 1. A "mouseDown" handler that takes the press keeps it from editing.
    QVExecStatus status = QVSendWithNumber(*this, QVNAME("mouseDown"), 1);
    if (!self.IsValid()) return;
    // A normal status means a handler took the press, unless it left by exiting to top; in that
    // case the flag is cleared and editing goes on.
    if (status == kQVExecStatusNormal && QVExitToTopFlag == 0) return;
    QVExitToTopFlag = 0;
    // 2. The key focus goes.
    if (QVStack* stack = QVStackOf(*this)) stack->SetKeyFocusObject(nullptr);
    if (!self.IsValid()) return;
    FocusOut();
    if (!self.IsValid()) return;
    // 3. A press on a handle resizes by its edges.
    uint32_t edges = HitTestHandles(m_lastMousePoint.x, m_lastMousePoint.y);
    m_stateFlags |= edges;
    // 4. The selection.
    const QVSelectionServices& selection = QVSelectionServicesGet();
    bool shift = (g_modifierState & kQVModifierShift) != 0;
    if ((m_stateFlags & kQVObjectStateSelected) != 0) {
        // A shift press on a selected control takes it out of the selection, but on a handle it
        // starts a resize, where shift keeps the aspect ratio.
        if (shift && edges == 0) {
            m_stateFlags &= ~kEditStates;
            if (selection.remove != nullptr) selection.remove(*this, QVSelectionNotify::Notify);
            return;
        }
        if (selection.move_to_front != nullptr) selection.move_to_front(*this);
    } else if (shift) {
        if (selection.add != nullptr) selection.add(*this, QVSelectionNotify::Notify);
    } else if (selection.select_only != nullptr) {
        selection.select_only(*this);
    }
    if (!self.IsValid()) return;
    // 5. A drag moves the selection or resizes the control; a press that
    // is over already does neither.
    if (g_mouseButtonState == 0) {
        // This drops the edge bits set above as well, so no edit start is noted below.
        m_stateFlags &= ~kEditStates;
    } else if (start == EditStart::Drag) {
        if (edges != 0) {
            // The old undo entries go first, and the rectangle is recorded before the drag changes
            // it.
            QVUndoListClear();
            QVUndoListPushRectangle(*this, m_rect);
            if (!self.IsValid()) return;
            s_aspectRatio = AspectRatioOf(m_rect);
        } else {
            m_stateFlags |= kQVControlStateMoving;
            if (selection.start_move != nullptr)
                selection.start_move(m_lastMousePoint, ConstrainOption());
        }
    }
    // 6.
    if ((m_stateFlags & kQVControlStateResizing) != 0) NoteChange(kChangeKindEditStarted);
}

void QVControl::EditMouseUp(EditEndMessage message, bool released)
{
    // The states are copied before they are cleared: the messages below run with the edit already
    // over, while the choices still depend on what it was.
    uint32_t states = m_stateFlags;
    m_stateFlags &= ~kEditStates;
    QVObjectHandle self(this);
    if ((states & kQVControlStateMoving) == 0) {
        // Creation is tested before resizing because a control made by dragging carries resize
        // edges too, and should report only that it is new.
        if ((states & kQVControlStateCreatedByDrag) != 0)
            SendNewMessage();
        else if ((states & kQVControlStateResizing) != 0)
            Message(kQVNameResizeControl, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
                QVMessageDelivery::Normal);
    } else {
        auto end_move = QVSelectionServicesGet().end_move;
        // end_move is called whether or not the control survives it; the message needs both its
        // true result and a living control.
        if (end_move != nullptr && end_move() && self.IsValid())
            Message(kQVNameMoveControl, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
                QVMessageDelivery::Normal);
    }
    if (!self.IsValid()) return;
    QVInvalidateWithHandles(*this, m_rect);
    if (message == EditEndMessage::MouseUp) {
        QVSendWithNumber(*this, QVNAME(released ? "mouseRelease" : "mouseUp"), 1);
        if (!self.IsValid()) return;
    }
    if ((states & kQVControlStateResizing) != 0) NoteChange(kChangeKindResized);
}

void QVControl::BeginCreateByDrag(int32_t x, int32_t y)
{
    int16_t unit = Clamped(g_properties.default_size_unit);
    int16_t left = Clamped(Snapped(x));
    int16_t top = Clamped(Snapped(y));
    // The control starts as a small square at the snapped point. With a unit of 8 at 40, 40 the
    // press is placed at 47, 47, just inside the corner, giving grab offsets of 1.
    m_rect = { left, top, uint16_t(unit), uint16_t(unit) };
    // The bottom-right handle lies under the mouse.
    m_lastMousePoint = { Clamped(left + unit - 1), Clamped(top + unit - 1) };
    m_stateFlags |= kQVControlStateHeld | kQVControlStateCreatedByDrag;
    QVObjectHandle self(this);
    // Starting as a click skips the undo entry and the move. The resize comes from the edge bits
    // the handle hit sets.
    EditMouseDown(EditStart::Click);
    if (self.IsValid()) MouseMove(x, y);
}

void QVControl::ResizeToPoint(int32_t x, int32_t y)
{
    uint32_t edges = m_stateFlags & kQVControlStateResizing;
    int32_t left = m_rect.x;
    int32_t top = m_rect.y;
    int32_t right = left + m_rect.width;
    int32_t bottom = top + m_rect.height;
    // 1, 2. The dragged edges follow the point; the size never goes below 0.
    if ((edges & kQVControlStateResizeLeft) != 0) left = std::min(Snapped(x - s_grabOffsetX), right);
    // Each edge stops at its opposite. With a grid of 10, an offset of 2 and the mouse at 71, the
    // right edge goes to 70.
    if ((edges & kQVControlStateResizeRight) != 0) right = std::max(Snapped(x + s_grabOffsetX), left);
    if ((edges & kQVControlStateResizeTop) != 0) top = std::min(Snapped(y - s_grabOffsetY), bottom);
    if ((edges & kQVControlStateResizeBottom) != 0)
        bottom = std::max(Snapped(y + s_grabOffsetY), top);
    int32_t width = right - left;
    int32_t height = bottom - top;
    // Kept from before step 4, which may swap the edge bits; the later steps need the edges that
    // moved in this call.
    bool moves_left = (edges & kQVControlStateResizeLeft) != 0;
    bool moves_top = (edges & kQVControlStateResizeTop) != 0;
    // 3. Shift keeps the aspect ratio, option makes a square.
    if ((g_modifierState & kQVModifierShift) != 0) {
        double ratio = s_aspectRatio;
        double current = double(height) / double(width != 0 ? width : 1);
        // The side too long for the ratio is cut. At ratio 0.5, 80 by 60 becomes 80 by 40, and 120
        // by 50 becomes 100 by 50. A ratio of 0 must take this branch, as the other divides by it.
        if (current > ratio || ratio <= 0.0) {
            int32_t kept = int32_t(std::trunc(double(width) * ratio));
            // When the top is dragged it takes up the difference, so the bottom edge stays where
            // it is.
            if (moves_top) top += height - kept;
            height = kept;
        } else {
            int32_t kept = int32_t(std::trunc(double(height) / ratio));
            if (moves_left) left += width - kept;
            width = kept;
        }
    } else if ((g_modifierState & kQVModifierOption) != 0) {
        // The shorter side decides, and the dragged edges move in so that the opposite ones stay
        // put.
        int32_t side = std::min(width, height);
        if (moves_top) top += height - side;
        if (moves_left) left += width - side;
        width = side;
        height = side;
    }
    // 4. An edge dragged past the opposite one takes its place.
    m_lastMousePoint = { Clamped(x), Clamped(y) };
    // The swap takes effect from the next call. With the left edge at 100 and the mouse at 90,
    // this call leaves the right edge at 100, and later ones move the left edge.
    if ((edges & kQVControlStateResizeRight) != 0 && x < left) {
        m_stateFlags = (m_stateFlags & ~kQVControlStateResizeRight) | kQVControlStateResizeLeft;
        FlipHorizontal();
    } else if ((edges & kQVControlStateResizeLeft) != 0 && x > left + width) {
        m_stateFlags = (m_stateFlags & ~kQVControlStateResizeLeft) | kQVControlStateResizeRight;
        FlipHorizontal();
    }
    if ((edges & kQVControlStateResizeBottom) != 0 && y < top) {
        m_stateFlags = (m_stateFlags & ~kQVControlStateResizeBottom) | kQVControlStateResizeTop;
        FlipVertical();
    } else if ((edges & kQVControlStateResizeTop) != 0 && y > top + height) {
        m_stateFlags = (m_stateFlags & ~kQVControlStateResizeTop) | kQVControlStateResizeBottom;
        FlipVertical();
    }
    // 5. Centred resizing moves the opposite edges by as much.
    if (g_properties.centered) {
        int32_t old_width = m_rect.width;
        int32_t old_height = m_rect.height;
        if (!moves_left) {
            // m_rect still holds the old rectangle here. Widening 100..150 to 160 gives a left of
            // 90 and a width of 70, so the centre stays at 125.
            left += old_width - width;
            width += m_rect.x - left;
        }
        if (!moves_top) {
            top += old_height - height;
            height += m_rect.y - top;
        }
    }
    // 6.
    QVRectangle rect { Clamped(left), Clamped(top), uint16_t(std::clamp<int32_t>(width, 0, UINT16_MAX)),
        uint16_t(std::clamp<int32_t>(height, 0, UINT16_MAX)) };
    // Mouse moves that stay within one grid step end here, without a redraw or marking the stack
    // as edited.
    if (rect == m_rect) return;
    MoveAndRedraw(rect);
    MarkStackEdited(kQVPropertyRectangle);
}
