// The stack's window geometry: the view computed from the stack's rectangle,
// the window rectangle applied at once or held while the screen is locked,
// the stack and its current card following a window the platform moved or
// resized, and the device pixel scale.

#include "QVStack.h"
#include "QVStackWindow.h"

#include "QVCard.h"
#include "QVControl.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVParameter.h"
#include "QVPredefinedNames.h"
#include "QVRedraw.h"


#include <algorithm>

namespace {

// Exact comparison, with no tolerance: the smallest difference in any of the six numbers counts as
// a change and leads to a repaint.
bool SameTransform(const QVGAffineTransform& a, const QVGAffineTransform& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

bool SameRect(const QVRectangle& a, const QVRectangle& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Sends the values as a chain of parameters built in a local array, so at most four values may be
// passed. An empty list sends the message without parameters.
void SendIntegers(QVObject& target, QVNameRef message, std::initializer_list<int32_t> values)
{
    QVParameter parameters[4];
    uint32_t count = 0;
    for (int32_t value : values) {
        parameters[count].SetReal(double(value));
        if (count > 0) parameters[count - 1].SetNext(&parameters[count]);
        count += 1;
    }
    target.Message(message, count > 0 ? &parameters[0] : nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
    // The links point into the local array, so they are undone before it goes out of scope.
    for (uint32_t index = 0; index < count; index++) parameters[index].SetNext(nullptr);
}

// A group is told before its children, and nested groups are reached by recursion. Returning true
// keeps the walk going round the ring.
void TellControls(QVListNode* ring)
{
    QVRingForEach<QVControl>(ring, [](QVControl& control) {
        control.ViewTransformChanged();
        if (control.GetType() == kQVObjectTypeGroup)
            TellControls(static_cast<QVGroup&>(control).ChildrenRing());
        return true;
    });
}

} // namespace

void QVStack::UpdateView(bool constrain_to_display)
{
    // The new view is computed in a copy, so that m_view still holds the old transform and visible
    // rectangle to compare with.
    QVStackView view = m_view;
    view.requested = m_rect;
    QVStackViewLimits limits { (m_flags & kQVStackFlagResizable) != 0, m_maxWidth, m_maxHeight,
        QVStackViewGetDisplay() };
    QVStackViewCompute(view, limits);
    m_view.requested = view.requested;
    m_view.stack_rect = view.stack_rect;
    bool transform_changed = !SameTransform(view.transform, m_view.transform);
    if (transform_changed || !SameRect(view.visible_rect, m_view.visible_rect)) {
        m_view.visible_rect = view.visible_rect;
        m_view.transform = view.transform;
        // True when the transform equals that of a default-constructed view.
        m_view.maps_as_is = SameTransform(view.transform, QVStackView().transform);
        DirtyAll();
        // A change of the visible rectangle alone repaints the stack, but the cards and controls
        // are told only when the transform itself differs.
        if (transform_changed) ViewTransformChanged();
    }
    QVRectangle window = view.window_rect;
    // Only the window is moved into the display; the stack's rectangle and the requested one stay
    // as computed.
    if (constrain_to_display) {
        QVRectangle display = QVStackViewGetDisplay();
        window = QVUtilRectangleConstrain(
            window, display.x, display.y, display.width, display.height);
    }
    // The new window rectangle is not stored in m_view here, because SetWindowRect compares
    // against the old one there and would return early.
    SetWindowRect(window);
}

void QVStack::ViewTransformChanged()
{
    QVObject::ViewTransformChanged();
    QVRingForEach<QVCard>(m_cards, [](QVCard& card) {
        card.ViewTransformChanged();
        return true;
    });
    TellControls(m_controls);
}

// m_view.window_rect is the rectangle wanted and m_window->rect the one applied. The first is
// updated at once; the second waits while the screen is locked and the open stack's window is
// visible, until ApplyPendingWindowRect copies it over.
void QVStack::SetWindowRect(const QVRectangle& rect)
{
    if (SameRect(rect, m_view.window_rect)) return;
    m_view.window_rect = rect;
    UpdateTileCacheViewport();
    if (m_window != nullptr) {
        if (QVRedrawIsScreenLocked() && IsOpen() && m_window->visible) {
            m_view.window_move_pending = true;
            QVRedrawMarkPending();
        } else {
            DirtyAll();
            m_window->rect = rect;
        }
    }
    if (IsEffectiveFullscreen()) DirtyAll();
}

// Without a window the pending mark is kept, so the move can still be applied by a later call.
void QVStack::ApplyPendingWindowRect()
{
    if (!m_view.window_move_pending || m_window == nullptr) return;
    m_view.window_move_pending = false;
    m_window->rect = m_view.window_rect;
}

void QVStack::FlushPendingUpdates()
{
    ApplyPendingWindowRect();
    m_stateFlags &= ~kQVStackStateWindowUpdatePending;
}

void QVStack::SetDeviceScale(float scale)
{
    if (scale == m_view.device_scale) return;
    m_view.device_scale = scale;
    // The window's shape is made for the pixels the window has.
    UpdateWindowMaskFromShape();
    // All of the window is to be painted again, and the cache's tiles were
    // of the old pixels (marking it all flushes them): the cache starts
    // again at the new size with a frame of the current card.
    DirtyAll();
    UpdateTileCacheViewport();
    RenderTileCacheFrame();
}

void QVStack::SetRect(const QVRectangle& rect)
{
    QVRectangle old = m_rect;
    // Only a new origin on an open stack fixes the position; a change of size alone does not.
    if (IsOpen() && (rect.x != old.x || rect.y != old.y)) m_stateFlags |= kQVStackStatePositionFixed;
    m_rect = rect;
    m_savedRect = rect;
    m_menu.scroll_offset = 0;
    m_menu.natural_height = 0;
    if (IsOpen() && m_window != nullptr) {
        if (m_menu.scrolling) {
            // A scrolling menu keeps the height it was given as its whole.
            m_menu.natural_height = rect.height;
            // Both limits are set before UpdateView below, which passes the maximum height on to
            // the view computation.
            m_minHeight = m_maxHeight = rect.height;
        }
        if (QVRedrawIsScreenLocked()) m_stateFlags |= kQVStackStateWindowUpdatePending;
    }
    UpdateView();
    if (m_currentCard != nullptr) SyncCardSize(old.width, old.height);
}

// Takes over the place the system gave the window by shifting the stack by the difference from the
// computed window origin. With the window computed at (100, 80) and placed at (120, 90), a stack
// at (40, 40) goes to (60, 50). The first UpdateView makes the computed origin current; the second
// brings the view in line with the shifted rectangle.
void QVStack::TakeSystemPlacement(int16_t x, int16_t y)
{
    UpdateView();
    const int32_t dx = int32_t(x) - m_view.window_rect.x, dy = int32_t(y) - m_view.window_rect.y;
    if (dx == 0 && dy == 0) return;
    m_rect.x = int16_t(m_rect.x + dx);
    m_rect.y = int16_t(m_rect.y + dy);
    m_savedRect = m_rect;
    UpdateView();
}

void QVStack::SyncCardSize(uint16_t old_width, uint16_t old_height)
{
    if (m_currentCard == nullptr) return;
    // The card is taller than the stack by what is scrolled: a stack 300 high scrolled by 50 needs
    // a card 350 high.
    int32_t content_height = int32_t(m_rect.height) + m_verticalScroll;
    QVRectangle card = m_currentCard->GetRect();
    // A card that already fits gets no message, so repeated calls with nothing changed send
    // resizeStack once at most.
    if (card.width == m_rect.width && int32_t(card.height) == content_height) return;
    // The card is resized before the message goes out, so a handler finds the new size in place.
    m_currentCard->SetRectValue(
        QVRectangle { card.x, card.y, m_rect.width, uint16_t(content_height < 0 ? 0 : content_height) });
    SendIntegers(*m_currentCard, kQVNameResizeStack,
        { int32_t(m_rect.width), content_height, int32_t(old_width), int32_t(old_height) });
}

// Resizes the card without sending resizeStack, and leaves a card with a content size of its own
// alone.
void QVStack::UpdateCardRect()
{
    if (m_currentCard == nullptr || HasContentSize(*m_currentCard)) return;
    m_currentCard->SetSizeAndInvalidate(m_rect.width, ContentHeight());
}

void QVStack::SyncWindowRect(bool reshape)
{
    if (m_window == nullptr) return;
    QVRectangle window = m_window->rect;
    // The window's actual rectangle wins: a held move applied later would overwrite it.
    m_view.window_move_pending = false;
    if (SameRect(window, m_view.window_rect)) {
        SyncCardSize(m_rect.width, m_rect.height);
        return;
    }
    QVRectangle previous = m_view.window_rect;
    // Stored directly, since m_window->rect already has this value and SetWindowRect would have
    // nothing to apply.
    m_view.window_rect = window;
    UpdateTileCacheViewport();
    if (IsEffectiveFullscreen()) {
        DirtyAll();
        // In fullscreen the view is computed afresh from the stack's rectangle, which is not
        // derived from the window.
        UpdateView();
    } else {
        // The stack's rectangle is the window's, back through the view.
        QVGAffineTransform inverse {};
        QVRectangle mapped = window;
        // The transform leads from stack to window, so its inverse is used: at scale 2 a window of
        // 800 by 600 gives a stack of 400 by 300. If it can't be inverted, the window's rectangle
        // is taken as it is.
        if (QVGAffineTransformInvert(m_view.transform, inverse)) {
            QVGRectangle area { float(window.x), float(window.y), float(window.width),
                float(window.height) };
            mapped = QVUtilRectangleRoundFloat(QVGAffineTransformMapRect(inverse, area));
        }
        // A mere move keeps the requested size, so rounding can't alter it: at scale 0.5 a window
        // 51 wide maps back to 102, even if 101 was requested.
        if (window.width == previous.width && window.height == previous.height) {
            mapped.width = m_view.requested.width;
            mapped.height = m_view.requested.height;
        }
        m_view.requested = mapped;
        m_view.stack_rect = mapped;
        m_view.visible_rect = QVRectangle { 0, 0, mapped.width, mapped.height };
    }
    SyncRectFromWindow(reshape);
}

// Copies the view's stack rectangle into m_rect. send_message governs moveStack only; a new size
// can send resizeStack through SyncCardSize either way.
void QVStack::SyncRectFromWindow(bool send_message)
{
    if (QVRedrawIsScreenLocked() || m_window == nullptr || !IsOpen()) return;
    QVRectangle window = m_view.stack_rect;
    QVRectangle old = m_rect;
    bool changed = false;
    // A width or height of zero is not taken over, and the stack keeps its old size.
    if (window.width != 0 && window.height != 0
        && (window.width != old.width || window.height != old.height)) {
        m_rect.width = window.width;
        m_rect.height = window.height;
        changed = true;
        SyncCardSize(old.width, old.height);
    }
    // An origin of exactly (-1, -1) is ignored, while (-1, 40) counts as a position.
    if ((window.x != -1 || window.y != -1) && (window.x != old.x || window.y != old.y)) {
        m_rect.x = window.x;
        m_rect.y = window.y;
        m_stateFlags |= kQVStackStatePositionFixed;
        changed = true;
        if (send_message && m_currentCard != nullptr)
            SendIntegers(*m_currentCard, kQVNameMoveStack, { int32_t(window.x), int32_t(window.y) });
    }
    // Attached sheets and drawers follow their own windows the same way.
    if (!changed) return;
    // Reached only if this stack changed. Each open sheet or drawer whose window belongs to this
    // stack then takes its rectangle from its own view, and does the same for its substacks.
    QVRingForEach<QVStack>(m_substacks, [&](QVStack& substack) {
        if (substack.IsOpen() && substack.GetWindow() != nullptr
            && substack.GetWindow()->owner == this
            && (substack.GetMode() == kQVStackModeSheet || substack.GetMode() == kQVStackModeDrawer))
            substack.SyncRectFromWindow(send_message);
        return true;
    });
}
