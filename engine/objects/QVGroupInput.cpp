// The group's share of keyboard and mouse events: it keeps a key-focused
// and a mouse-focused child and hands each event on to it, so that the
// controls inside a group are reached as the card's own are. A tab group is
// one stop of the card's tab order; inside it the arrow keys move the focus.

#include "QVGroup.h"

#include "QVCard.h"
#include "QVInputEvents.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVName.h"

#include <vector>

namespace {

// Carries key and mouse events from a group to one of its direct children, remembering which child
// has the key focus, which had it last and which has the mouse. Mouse moves pick the mouse child,
// and the later presses, releases and double clicks go to that child without a new search. Focus
// steps from the card enter through FocusNext() and FocusPrevious(), and a pending child, set
// around a key or a release, can claim such a step. Any call into a child may delete it or the
// group, so much of the code holds handles and tests them before going on.
constexpr uint32_t kKeyTab = 0xFF09;
// The group's flag: set when selectGroupedControls is false.
constexpr uint32_t kGroupFlagNoSelectGrouped = 1u << 26;

// The children, bottom first; a snapshot, since the messages sent on the
// way may relayer or delete them.
std::vector<QVObjectHandle> ChildrenBottomUp(QVListNode* ring)
{
    std::vector<QVObjectHandle> children;
    QVRingForEach<QVObject>(ring, [&](QVObject& child) {
        // Each entry is a handle, so a child deleted during the caller's loop comes back as null
        // from GetObject() and is not a dangling pointer; the callers test for that.
        children.emplace_back(&child);
        return true;
    });
    return children;
}

// Accepts null and gives null for anything that is not a group, so callers need a single test; the
// type check is what makes the cast valid.
QVGroup* GroupOf(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeGroup
        ? static_cast<QVGroup*>(object)
        : nullptr;
}

// Climbs from the target through its parents, and an object counts as held by itself. For a button
// in group B inside group A, the walk for A visits the button, B and then A and answers true. It
// ends at a card or stack, and a null target gives false.
bool IsHeldBy(const QVObject& holder, const QVObject* target)
{
    for (const QVObject* object = target; object != nullptr; object = object->GetParent()) {
        if (object == &holder) return true;
        if (object->GetType() == kQVObjectTypeCard || object->GetType() == kQVObjectTypeStack)
            return false;
    }
    return false;
}

void Send(QVObject& object, const char* message)
{
    object.Message(QVNameRef(QVNAME(message)), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

// Gives the card the stack is showing, which need not be the card that holds the object. Callers
// must allow for null, which stands for no stack object or one of another type.
QVCard* CurrentCardOf(const QVObject& object)
{
    QVObject* stack = object.GetStackObject();
    if (stack == nullptr || stack->GetType() != kQVObjectTypeStack) return nullptr;
    return static_cast<QVStack*>(stack)->GetCurrentCard();
}

} // namespace

// -- The key focus.

QVControl* QVGroup::GetKeyFocusedChild() const
{
    return QVControlOf(KeyFocusChild());
}

// This record outlives FocusOut(), which clears only the current focus, so FocusIn() can return to
// the same child later.
QVControl* QVGroup::GetLastKeyFocusedChild() const
{
    return QVControlOf(LastKeyFocusChild());
}

// Records the branch that leads to the target without sending any focus message; FocusIn() acts on
// the record afterwards. For a button in group B inside this group, B remembers the button and
// this group remembers B. If no child holds the target, the group gives up its focus and returns
// false.
bool QVGroup::TakeKeyFocus(QVObject* target)
{
    for (QVObjectHandle& handle : ChildrenBottomUp(m_children)) {
        QVObject* child = handle.GetObject();
        if (child == nullptr || !IsHeldBy(*child, target)) continue;
        // A nested group that is itself the target must not be asked: it would find no child
        // holding itself, drop its focus and return false.
        if (QVGroup* nested = GroupOf(child); nested != nullptr && nested != target
            && !nested->TakeKeyFocus(target))
            continue;
        SetLastKeyFocusChild(child);
        return true;
    }
    FocusOut();
    return false;
}

void QVGroup::FocusIn()
{
    if (IsFocused()) return;
    QVObject* last = LastKeyFocusChild();
    // The parent test rejects a remembered child that has since moved to another owner.
    if (last == nullptr || last->GetParent() != this) {
        // Nothing remembered: the first child that takes the focus.
        SetLastKeyFocusChild(nullptr);
        // With no focused child recorded, StepKeyFocus() only notes the child it finds, and the
        // focusing itself is left to the end of this method.
        SetKeyFocusChild(nullptr);
        QVObjectHandle self(this);
        FocusNext();
        if (!self.IsValid()) return;
        last = LastKeyFocusChild();
        if (last == nullptr) {
            // No child takes it: the card's next control does.
            if (IsFocused()) return;
            QVCard* card = CurrentCardOf(*this);
            if (card != nullptr && card->GetKeyFocusObject() != this) card->FocusNext();
            return;
        }
    }
    // The group counts as focused before the child is told, so a nested call to FocusIn() made
    // from the child's handler returns at once.
    SetKeyFocusChild(last);
    m_stateFlags |= kQVObjectStateKeyFocus;
    last->FocusIn();
}

bool QVGroup::FocusNext()
{
    return StepKeyFocus(true);
}

bool QVGroup::FocusPrevious()
{
    return StepKeyFocus(false);
}

// Returns true when the focus has a place in this group and false when the caller should look
// further. The search runs from the focused child towards one end and does not wrap round.
bool QVGroup::StepKeyFocus(bool forward)
{
    // A focused tab group refuses every step, which makes it a single stop: the arrow keys move
    // inside it through MoveFocusAmongChildren().
    if (IsFocused() && (m_flags & kQVGroupFlagTabGroupBehavior) != 0) return false;
    if ((m_flags & kQVObjectFlagTraversalOn) == 0) return false;
    if ((m_flags & kQVObjectFlagVisible) == 0 && !StackShowsInvisibles()) return false;
    // KeyDown() and MouseUp() name this child before handing it their event. A step that arrives
    // meanwhile goes straight to it, and the record is cleared so that it serves once.
    if (QVObject* pending = PendingKeyFocusChild()) {
        SetPendingKeyFocusChild(nullptr);
        SetKeyFocusChild(pending);
        SetLastKeyFocusChild(pending);
        return true;
    }
    std::vector<QVObjectHandle> children = ChildrenBottomUp(m_children);
    if (children.empty()) return false;
    QVObject* focused = KeyFocusChild();
    // Forward from the focused child (or the first), backward from it (or
    // the last), the focused child itself first: it may move on within.
    size_t first = forward ? 0 : children.size() - 1;
    for (size_t index = 0; focused != nullptr && index < children.size(); index++)
        if (children[index].GetObject() == focused) first = index;
    // With four children and index 1 focused, a forward step tries 1, 2 and 3 (4 - 1 = 3 steps),
    // and a backward one tries 1 and 0 (1 + 1 = 2 steps).
    size_t steps = forward ? children.size() - first : first + 1;
    for (size_t step = 0; step < steps; step++) {
        QVObject* child = children[forward ? first + step : first - step].GetObject();
        if (child == nullptr || !(forward ? child->FocusNext() : child->FocusPrevious())) continue;
        if (focused == nullptr) {
            SetLastKeyFocusChild(child);
            return true;
        }
        // If the focused child itself took the step, it moved on within or kept the focus, and
        // there is nothing to hand over.
        if (child != focused) {
            QVObjectHandle held(child);
            // Cleared before the old child is told, so that a focused child found afterwards can
            // only have been set by what ran during FocusOut().
            SetKeyFocusChild(nullptr);
            focused->FocusOut();
            // The child that lost the focus gave it elsewhere.
            if (KeyFocusChild() != nullptr || !held.IsValid()) return true;
            SetKeyFocusChild(child);
            SetLastKeyFocusChild(child);
            m_stateFlags |= kQVObjectStateKeyFocus;
            child->FocusIn();
        }
        return true;
    }
    // The step ran off the end of the group: the focused child is told it lost the focus, and the
    // false result sends the caller on.
    if (IsFocused() && focused != nullptr) focused->FocusOut();
    return false;
}

// The child is told while it is still on record, so a different child found afterwards means the
// focus moved within the group and the group stays focused. Otherwise the child is remembered for
// the next FocusIn().
void QVGroup::FocusOut()
{
    QVObject* focused = KeyFocusChild();
    if (focused != nullptr) {
        QVObjectHandle self(this);
        focused->FocusOut();
        if (!self.IsValid()) return;
        // The child handed the focus to another child.
        if (KeyFocusChild() != focused) return;
        SetLastKeyFocusChild(focused);
    }
    SetKeyFocusChild(nullptr);
    m_stateFlags &= ~kQVObjectStateKeyFocus;
}

// Unlike StepKeyFocus(), this wraps round and leaves out the focused child, since step starts at 1
// and stays below count. A lone child therefore gives false, and with no children the loop, and
// its modulo, is not reached.
bool QVGroup::MoveFocusAmongChildren(bool forward)
{
    std::vector<QVObjectHandle> children = ChildrenBottomUp(m_children);
    QVObject* focused = KeyFocusChild();
    size_t count = children.size();
    size_t start = 0;
    for (size_t index = 0; index < count; index++)
        if (children[index].GetObject() == focused) start = index;
    for (size_t step = 1; step < count; step++) {
        // Of four children, index 3 goes forward to (3 + 1) % 4 = 0, and index 0 goes backward to
        // (0 + 4 - 1) % 4 = 3. Adding count first keeps the unsigned subtraction from passing
        // below zero.
        size_t index = forward ? (start + step) % count : (start + count - step) % count;
        QVObject* child = children[index].GetObject();
        if (child == nullptr || !(forward ? child->FocusNext() : child->FocusPrevious())) continue;
        QVObjectHandle held(child);
        SetKeyFocusChild(nullptr);
        if (focused != nullptr) focused->FocusOut();
        if (!held.IsValid()) return true;
        SetKeyFocusChild(child);
        SetLastKeyFocusChild(child);
        m_stateFlags |= kQVObjectStateKeyFocus;
        child->FocusIn();
        return true;
    }
    return false;
}

// Falls back to the last focused child when none has the focus now. An ordinary group passes on
// every key; a tab group keeps Tab and the arrows and reports them as handled even when the focus
// could not move.
bool QVGroup::KeyDown(QVStringRef text, uint32_t key)
{
    QVObject* child = KeyFocusChild();
    if (child == nullptr) child = LastKeyFocusChild();
    if (child == nullptr) return false;
    if ((m_flags & kQVGroupFlagTabGroupBehavior) == 0) return child->KeyDown(text, key);
    switch (key) {
    case kKeyTab: {
        // The tab group is left as a whole.
        QVCard* card = CurrentCardOf(*this);
        if (card != nullptr) {
            if ((g_modifierState & kQVModifierShift) != 0)
                card->FocusPrevious();
            else
                card->FocusNext();
        }
        return true;
    }
    case kQVKeyLeft:
    case kQVKeyUp:
        MoveFocusAmongChildren(false);
        return true;
    case kQVKeyRight:
    case kQVKeyDown:
        MoveFocusAmongChildren(true);
        return true;
    default:
        break;
    }
    // If the group is not focused yet, a focus step made while the child handles the key lands on
    // this child. The record is cleared afterwards so that it cannot steer a later step.
    SetPendingKeyFocusChild(child);
    QVObjectHandle self(this);
    QVObjectHandle held(child);
    bool taken = child->KeyDown(text, key);
    if (!self.IsValid()) return taken;
    SetPendingKeyFocusChild(nullptr);
    // A radio button the key hilited unhilites the others.
    if (taken && held.IsValid()) {
        QVCard* card = CurrentCardOf(*this);
        ApplyRadioBehavior(card != nullptr ? card->GetId() : 0, *child);
    }
    return taken;
}

// Tab and arrow releases are passed on too, even in a tab group, where the matching key presses
// are kept from the child.
bool QVGroup::KeyUp(QVStringRef text, uint32_t key)
{
    QVObject* child = KeyFocusChild();
    if (child == nullptr) child = LastKeyFocusChild();
    return child != nullptr && child->KeyUp(text, key);
}

// -- The mouse.

QVControl* QVGroup::GetMouseFocusedChild() const
{
    return QVControlOf(MouseFocusChild());
}

// Forgets the mouse child without telling it; sending the leave is up to the caller.
void QVGroup::ClearMouseFocus()
{
    SetChildHasMouse(false);
    SetMouseFocusChild(nullptr);
    m_stateFlags &= ~kQVControlStateHeld;
}

// Returns the topmost child under the point, looking inside nested groups, or the group itself
// when the point meets no child. Null means the group is hidden, disabled under the browse tool,
// or not under the point.
QVControl* QVGroup::HitTestChildren(int32_t x, int32_t y)
{
    if ((m_flags & kQVObjectFlagVisible) == 0 && !StackShowsInvisibles()) return nullptr;
    if ((m_flags & kQVObjectFlagDisabled) != 0 && QVCurrentTool() == QVTool::Browse)
        return nullptr;
    if (HitTestPoint(x, y) == nullptr) return nullptr;
    // From the top (the ring's last) down; a hit test sends nothing, so the
    // ring is walked as it stands.
    if (m_children == nullptr) return this;
    QVListNode* node = m_children->GetPrev();
    for (;;) {
        auto* child = static_cast<QVControl*>(node);
        QVGroup* nested = GroupOf(child);
        QVControl* hit = nested != nullptr ? nested->HitTestChildren(x, y) : child->HitTestPoint(x, y);
        if (hit != nullptr) return hit;
        // Tested after the visit so that the bottom child is tried as well. For a ring A, B, C the
        // order is C, B, A, and a lone child, being its own predecessor, is visited once.
        if (node == m_children) break;
        node = node->GetPrev();
    }
    return this;
}

// Offers the move to the children from the top down; the first whose MouseMove() returns true gets
// the mouse. With nested set it searches inside groups first and sends no leave to a child that
// refuses; MouseMove() passes false and lets nested groups do their own search.
bool QVGroup::FindMouseFocus(int32_t x, int32_t y, bool nested)
{
    std::vector<QVObjectHandle> children = ChildrenBottomUp(m_children);
    QVObjectHandle self(this);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        QVObject* child = it->GetObject();
        if (child == nullptr || !self.IsValid()) continue;
        QVGroup* group = GroupOf(child);
        bool took = false;
        if (nested && group != nullptr && group->FindMouseFocus(x, y, true)) {
            SetMouseFocusChild(child);
            return true;
        }
        took = child->MouseMove(x, y);
        if (!self.IsValid()) return false;
        if (took) {
            QVObject* previous = MouseFocusChild();
            if (previous != child) {
                // The new child is on record before the old one is told to leave, so handlers that
                // ask for the mouse child already get the new one.
                SetMouseFocusChild(child);
                QVObjectHandle held(child);
                if (previous != nullptr) previous->MouseLeave();
                if (group == nullptr && held.IsValid()) {
                    if (QVControl* control = QVControlOf(child)) control->MouseEnter();
                    // The first move reached the child before it had the mouse, so it is repeated
                    // once the child has been entered. A nested group skips both calls, having
                    // dealt with the move in its own MouseMove().
                    if (held.IsValid()) child->MouseMove(x, y);
                }
            }
            return true;
        }
        // The child that had the mouse refused the move, so it loses it while the search goes on
        // to the children below.
        if (!nested && child == MouseFocusChild()) {
            SetMouseFocusChild(nullptr);
            // With its own mouse child forgotten, the nested group's MouseLeave() takes the branch
            // that sends "mouseLeave" from the group itself.
            if (group != nullptr && group->GetMouseFocusedChild() != nullptr)
                group->ClearMouseFocus();
            child->MouseLeave();
        }
    }
    return false;
}

bool QVGroup::MouseMove(int32_t x, int32_t y)
{
    QVTool tool = QVCurrentTool();
    if ((m_flags & kQVObjectFlagVisible) == 0 && !StackShowsInvisibles()) return false;
    if ((m_flags & kQVObjectFlagDisabled) != 0 && tool == QVTool::Browse) return false;
    uint32_t follows = uint32_t(kQVObjectStateMenuOpen) | kQVControlStateGrabbed
        | kQVControlStateMoving | kQVControlStateResizing;
    // While the group's menu is open, or the group itself is grabbed, moved or resized, the
    // children are not offered the move.
    if ((m_stateFlags & follows) != 0) return QVControl::MouseMove(x, y);
    if (tool != QVTool::Browse && tool != QVTool::Help && tool != QVTool::Pointer)
        return QVControl::MouseMove(x, y);
    QVObjectHandle self(this);
    // A child that holds the mouse follows it first.
    QVObject* focused = MouseFocusChild();
    // A press handed to a child sets this hold, so the child gets the moves ahead of the
    // scrollbars and of the group's own test. When the child refuses one, the hold ends and the
    // ordinary search follows.
    if (ChildHasMouse() && focused != nullptr && focused->MouseMove(x, y)) return true;
    if (!self.IsValid()) return false;
    SetChildHasMouse(false);
    // A shown scrollbar takes the move from the children.
    if (ScrollbarMouseMove(x, y, GetScrollbar(QVScrollbarAxis::Horizontal),
            GetScrollbar(QVScrollbarAxis::Vertical))) {
        if (!self.IsValid()) return true;
        QVObject* child = MouseFocusChild();
        // Taken off the record before it is told, so another leave arriving during its handler
        // does not find the same child again.
        SetMouseFocusChild(nullptr);
        if (child != nullptr) child->MouseLeave();
        return true;
    }
    if (!self.IsValid()) return false;
    if (!QVControl::MouseMove(x, y)) {
        if (!self.IsValid()) return false;
        QVObject* child = MouseFocusChild();
        SetMouseFocusChild(nullptr);
        if (child != nullptr) child->MouseLeave();
        return false;
    }
    if (!self.IsValid()) return false;
    bool found = FindMouseFocus(x, y, false);
    // A selected group claims the move even when no child does; its flags are read only if it
    // outlived the search.
    return found || (self.IsValid() && (m_stateFlags & kQVObjectStateSelected) != 0);
}

// Either the mouse child is told, or, when there is none, the group sends the message in its own
// name. The press flags are cleared afterwards so that an unfinished press does not linger.
void QVGroup::MouseLeave()
{
    SetChildHasMouse(false);
    QVObject* child = MouseFocusChild();
    QVObjectHandle self(this);
    if (child != nullptr) {
        SetMouseFocusChild(nullptr);
        m_stateFlags &= ~kQVControlStateGrabbed;
        child->MouseLeave();
    } else {
        Send(*this, "mouseLeave");
    }
    if (self.IsValid())
        m_stateFlags &= ~(kQVControlStateHeld | kQVControlStateHScrollbarPressed
            | kQVControlStateVScrollbarPressed);
}

namespace {

// Under the pointer tool the group itself is edited when no child has the
// mouse or grouped controls are not selected one by one.
bool EditsItself(const QVGroup& group)
{
    // Either switch is enough to keep grouped controls from being picked singly: the global
    // property being false or the group's own flag being set.
    return QVCurrentTool() == QVTool::Pointer
        && (group.GetMouseFocusedChild() == nullptr || !g_properties.select_grouped_controls
            || (group.GetFlags() & kGroupFlagNoSelectGrouped) != 0);
}

} // namespace

bool QVGroup::MouseDown(uint32_t button)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseDown(button);
    if (QVCurrentTool() == QVTool::Browse
        && ScrollbarMouseDown(button, GetScrollbar(QVScrollbarAxis::Horizontal),
            GetScrollbar(QVScrollbarAxis::Vertical)))
        return true;
    if (EditsItself(*this)) {
        if (button != 1) {
            QVSendWithNumber(*this, QVNAME("mouseDown"), int32_t(button));
            return true;
        }
        // The held flag pairs presses with releases while editing: a second press is refused while
        // it is set, and MouseUp() ends the edit only if it finds it.
        if ((m_stateFlags & kQVControlStateHeld) != 0) return false;
        m_stateFlags |= kQVControlStateHeld;
        EditMouseDown(EditStart::Drag);
        return true;
    }
    QVObject* child = MouseFocusChild();
    if (child == nullptr) return false;
    // Set before the child is called, so moves that come during its handler already follow the
    // child. They stay set when the child takes the press and are undone when it refuses and the
    // group still exists.
    m_stateFlags |= kQVControlStateHeld;
    SetChildHasMouse(true);
    QVObjectHandle self(this);
    if (child->MouseDown(button)) return true;
    if (self.IsValid()) {
        m_stateFlags &= ~kQVControlStateHeld;
        SetChildHasMouse(false);
    }
    return false;
}

bool QVGroup::MouseUp(uint32_t button, bool release)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseUp(button, release);
    QVObject* child = MouseFocusChild();
    if ((m_stateFlags & kQVControlStateGrabbed) != 0) {
        m_stateFlags &= ~(kQVControlStateGrabbed | kQVControlStateHeld);
        SetChildHasMouse(false);
        if (child == nullptr) return true;
        QVObjectHandle held(child);
        QVPoint point = GetLastMousePoint();
        // The child is brought up to the last mouse position before the release. That move may
        // delete it, hence the handle test before MouseUp().
        child->MouseMove(point.x, point.y);
        return held.IsValid() && child->MouseUp(button, release);
    }
    if (ScrollbarMouseUp(button, GetScrollbar(QVScrollbarAxis::Horizontal),
            GetScrollbar(QVScrollbarAxis::Vertical)))
        return true;
    if (EditsItself(*this)) {
        if (button != 1) {
            QVSendWithNumber(*this, QVNAME(release ? "mouseRelease" : "mouseUp"), int32_t(button));
            return true;
        }
        if ((m_stateFlags & kQVControlStateHeld) == 0) return false;
        m_stateFlags &= ~kQVControlStateHeld;
        EditMouseUp(EditEndMessage::MouseUp, release);
        return true;
    }
    m_stateFlags &= ~kQVControlStateHeld;
    SetChildHasMouse(false);
    if (child == nullptr) return false;
    SetPendingKeyFocusChild(child);
    // A radio button pressed unhilites the others before its release (for
    // the main button) and once more after it, when it has hilited itself.
    const bool radio = QVCurrentTool() != QVTool::Pointer;
    QVCard* card = CurrentCardOf(*this);
    // Read before the release is delivered, so both radio passes use the same card even if the
    // release changes the current one. Zero stands for no current card.
    const uint32_t card_id = card != nullptr ? card->GetId() : 0;
    if (radio && button == 1) ApplyRadioBehavior(card_id, *child);
    QVObjectHandle self(this);
    QVObjectHandle held(child);
    bool taken = child->MouseUp(button, release);
    if (radio && self.IsValid() && held.IsValid()) ApplyRadioBehavior(card_id, *child);
    return taken;
}

bool QVGroup::MouseDoubleDown(uint32_t button)
{
    if (ScrollbarDoubleDown(button, GetScrollbar(QVScrollbarAxis::Horizontal),
            GetScrollbar(QVScrollbarAxis::Vertical)))
        return true;
    if (EditsItself(*this)) {
        QVSendWithNumber(*this, QVNAME("mouseDoubleDown"), int32_t(button));
        return true;
    }
    QVObject* child = MouseFocusChild();
    if (child == nullptr) return false;
    m_stateFlags |= kQVControlStateHeld;
    SetChildHasMouse(true);
    QVObjectHandle self(this);
    bool taken = child->MouseDoubleDown(button);
    // A refused double click leaves no hold behind, just as in MouseDown().
    if (!taken && self.IsValid()) {
        m_stateFlags &= ~kQVControlStateHeld;
        SetChildHasMouse(false);
    }
    return taken;
}

bool QVGroup::MouseDoubleUp(uint32_t button)
{
    if (ScrollbarDoubleUp(button, GetScrollbar(QVScrollbarAxis::Horizontal),
            GetScrollbar(QVScrollbarAxis::Vertical)))
        return true;
    if (EditsItself(*this)) {
        QVSendWithNumber(*this, QVNAME("mouseDoubleUp"), int32_t(button));
        return true;
    }
    m_stateFlags &= ~kQVControlStateHeld;
    SetChildHasMouse(false);
    QVObject* child = MouseFocusChild();
    // With no mouse child the event counts as handled, whereas MouseUp() returns false in that
    // case.
    return child == nullptr || child->MouseDoubleUp(button);
}

// A drag can start only after a press was handed to a child, as the hold shows. If there is still
// a mouse child the start is passed to it; otherwise the group sends the message and becomes the
// drag source.
void QVGroup::DragStart()
{
    if (!ChildHasMouse() || QVCurrentTool() != QVTool::Browse) return;
    if (QVObject* child = MouseFocusChild()) return child->DragStart();
    Send(*this, "dragStart");
    g_dragSource.SetObject(this);
}

void QVGroup::AddAccelerators(QVStack& stack)
{
    // The snapshot returned here lives until the loop ends, so references to its handles stay
    // valid throughout.
    for (QVObjectHandle& handle : ChildrenBottomUp(m_children))
        if (QVControl* child = QVControlOf(handle.GetObject())) child->AddAccelerators(stack);
}

void QVGroup::RemoveAccelerators(QVStack& stack)
{
    for (QVObjectHandle& handle : ChildrenBottomUp(m_children))
        if (QVControl* child = QVControlOf(handle.GetObject())) child->RemoveAccelerators(stack);
}
