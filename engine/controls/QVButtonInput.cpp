// The button and the user: presses that hilite and arm it, releases that end
// in "mouseUp" or "mouseRelease", the hilite following the pointer while it
// is held, checkbox and radio families, the focus and the default button,
// and activation by space, Return, mnemonics and accelerators. An open
// combobox's entry takes the presses, moves and keys that are its own.

#include "QVButton.h"

#include "QVCard.h"
#include "QVField.h"
#include "QVGroup.h"
#include "QVInputEvents.h"
#include "QVObjectRing.h"
#include "QVStack.h"

#include "QVCardObjectRef.h"

#include "QVGlobals.h"
#include "QVParameter.h"
#include "QVPredefinedNames.h"
#include "QVPropertyIds.h"
#include "QVScreen.h"
#include "QVTheme.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kKeySpace = 32;
// The mouse-button state's bit of the primary button.
constexpr uint16_t kPrimaryDown = 1u << 0;

bool MacLook()
{
    return g_properties.look_and_feel == kLookMacintosh;
}

bool MotifLook()
{
    return g_properties.look_and_feel == kLookMotif;
}

// These are the two tools under which MouseDown and MouseUp pass button 1 to EditMouseDown and
// EditMouseUp instead of sending mouse messages.
bool EditingTool(QVTool tool)
{
    return tool == QVTool::Button || tool == QVTool::Pointer;
}

// The right and bottom edges are left out: x 10 with width 20 covers 10 to 29, and 30 is outside.
// Two rectangles side by side therefore never share a point, and one of zero width or height
// contains nothing.
bool Inside(const QVRectangle& rect, QVPoint point)
{
    return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y
        && point.y < rect.y + rect.height;
}

// Null when the object has no stack, so callers test the result before they use it.
QVCard* CurrentCard(const QVObject& object)
{
    QVStack* stack = QVStackOf(object);
    return stack != nullptr ? stack->GetCurrentCard() : nullptr;
}

} // namespace

// The test uses the global pointer position, not the coordinates of an event; MouseMove has its
// own x and y and tests those instead.
bool QVButton::PointerInside() const
{
    return Inside(m_rect, g_mousePoint);
}

// With released set, the message is "mouseRelease" even when the pointer is still inside. The
// visited state goes on before "mouseUp" is sent, so the message's handler already finds it set.
void QVButton::SendClick(uint32_t button, bool released)
{
    if (!released && PointerInside()) {
        m_stateFlags |= kQVButtonStateVisited;
        QVSendWithNumber(*this, kQVNameMouseUp, int32_t(button));
    } else {
        QVSendWithNumber(*this, kQVNameMouseRelease, int32_t(button));
    }
}

void QVButton::PickTab(int32_t index)
{
    // The index counts from 0 while m_menuHistory counts from 1: index 2 with a history of 3 is
    // the tab already showing, and nothing is sent. A negative index, such as the -1 that MouseUp
    // leaves in s_pressedTab, picks nothing either.
    if (index < 0 || index + 1 == int32_t(m_menuHistory)) return;
    QVStringRef tab = CopyTab(index);
    if (tab == nullptr) return;
    // A tab whose text begins with "(" can't be picked. The copy is owned here, so this way out
    // has to release it too.
    if (QVStringGetLength(tab) > 0 && QVStringGetCharAtIndex(tab, 0) == '(') {
        QVValueRelease(tab);
        return;
    }
    // The old tab must be copied before m_menuHistory changes. Where there is none, the empty
    // string is retained in its place, so that the release at the end balances in both cases.
    QVStringRef previous = CopyTab(int32_t(m_menuHistory) - 1);
    if (previous == nullptr) previous = QVStringRef(QVValueRetain(kQVEmptyString));
    m_menuHistory = uint16_t(index + 1);
    MarkStackEdited(kQVPropertyMenuHistory);
    RedrawForState();
    // The message carries the new tab first and the previous one second. After it is sent only
    // locals are touched, so a handler that deletes the button does no harm to the releases below.
    QVParameter parameters[2];
    parameters[0].SetValue(tab);
    parameters[0].SetNext(&parameters[1]);
    parameters[1].SetValue(previous);
    Message(kQVNameMenuPick, &parameters[0], QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
    parameters[0].SetNext(nullptr);
    QVValueRelease(tab);
    QVValueRelease(previous);
}

// -- The mouse.

bool QVButton::MouseDown(uint32_t button)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return QVObject::MouseDown(button);
    if (InState(kQVControlStateHeld)) {
        // A second mouse button while the first is held.
        SelectIcon();
        RedrawForState();
        if (Has(kQVButtonFlagAutoArm)) QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
        return false;
    }
    // The held state is what MouseUp looks for to tell the release of a press from a stray one, so
    // it goes on before any message can run a script.
    m_stateFlags |= kQVControlStateHeld;
    const QVTool tool = QVCurrentTool();
    // A handler run by one of the messages below may delete the button. The handle notices that,
    // and has to be asked before a member is used again after a send.
    QVObjectHandle self(this);
    // A menu mouse button of 0 accepts whichever button is pressed. If it is 3, a press with
    // button 1 fails this test and is treated below as on an ordinary button.
    if (IsMenuButton() && (tool == QVTool::Browse || tool == QVTool::Help)
        && (m_menuMouseButton == 0 || m_menuMouseButton == button) && !PointerInEntry()) {
        QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
        if (!self.IsValid()) return true;
        if (m_menuMode != kQVButtonMenuTabbed) {
            OpenMenu(true);
            return true;
        }
        // A tabbed button picks the tab pressed; under the Macintosh look
        // the pick waits for the release.
        if (QVStringIsEmpty(GetMenuText())) return true;
        // Kept for MouseUp, which under the Macintosh look picks the tab only if the release falls
        // on the same one.
        s_pressedTab = TabAtPoint(g_mousePoint.x);
        if (MacLook())
            RedrawForState();
        else
            PickTab(s_pressedTab);
        return true;
    }
    // The other mouse buttons send their message but change neither the hilite nor the focus.
    if (button != 1) {
        QVSendWithNumber(*this, kQVNameMouseDown, int32_t(button));
        return true;
    }
    if (tool == QVTool::Browse && PointerInEntry()) {
        // A press in a combobox's entry is the entry's, and so is the
        // release. The button takes the key focus first, focusing the
        // entry, so that the press places the entry's insertion point.
        if (Has(kQVObjectFlagTraversalOn) && !IsFocused())
            if (QVStack* stack = QVStackOf(*this)) stack->SetKeyFocusObject(this);
        // Moving the focus can run handlers, so both the button and its entry are checked again
        // before the press is passed on.
        if (!self.IsValid() || m_comboEntry == nullptr) return true;
        // MouseUp and MouseMove go by this mark, so the entry gets the rest of the drag and the
        // release even after the pointer has left it.
        m_stateFlags |= kQVButtonStateForwarded;
        m_comboEntry->MouseDown(1);
        if (self.IsValid()) QVSendWithNumber(*this, kQVNameMouseDown, 1);
        return true;
    }
    if (tool == QVTool::Browse) {
        // A button that belongs to a family hilites on a press even without auto hilite.
        if (Has(kQVButtonFlagAutoHilite) || m_family != 0) {
            if (!MotifLook() && IsMark() && !Has(kQVButtonFlagShowIcon)) {
                // The mark changes at the release; meanwhile it shows pressed.
                s_pressFlag = true;
            } else if (IsRadio() && IsHilited()) {
                // A radio button that is already on stays on. The false flag tells MouseMove that
                // this press turned nothing on.
                s_pressFlag = false;
            } else {
                // s_pressFlag holds the hilite the press produced: true for a button that was off,
                // false for one that was on. MouseMove and the grabbed case of MouseUp work out
                // the earlier hilite from it.
                const bool hilite = !IsHilited();
                s_pressFlag = hilite;
                SetHilite(0, hilite ? QVButtonHilite::On : QVButtonHilite::Off);
            }
            SelectIcon();
            RedrawForState();
        }
        // Under the Macintosh look a click leaves the focus where it is; under the others the
        // button takes it before "mouseDown" is sent.
        if (!MacLook() && Has(kQVObjectFlagTraversalOn) && !IsFocused())
            if (QVStack* stack = QVStackOf(*this)) stack->SetKeyFocusObject(this);
        if (self.IsValid()) QVSendWithNumber(*this, kQVNameMouseDown, 1);
        return true;
    }
    if (EditingTool(tool)) {
        EditMouseDown(EditStart::Click);
        return true;
    }
    // The Help tool claims the press here and sends its message from MouseUp.
    return tool == QVTool::Help;
}

// Settles the hilite when button 1 is released, before the click message goes out. The marks that
// MouseDown only showed as pressed change here; the other buttons were toggled by the press, so
// here they keep that hilite or lose it. The inside argument matters to the marks alone, since
// MouseMove has already followed the pointer for the rest.
void QVButton::ApplyReleaseHilite(bool inside)
{
    const bool auto_hilite = Has(kQVButtonFlagAutoHilite);
    const bool auto_arm = Has(kQVButtonFlagAutoArm);
    const bool armed = InState(kQVButtonStateArmed);
    if (!MotifLook() && IsMark() && auto_hilite && !auto_arm && !Has(kQVButtonFlagShowIcon)) {
        if (inside) {
            // A checkbox flips while a radio button can only be turned on, and a click ends the
            // mixed state of either. A release outside leaves the value as it was.
            if (IsCheckbox())
                m_stateFlags ^= kQVButtonStateHilited;
            else
                m_stateFlags |= kQVButtonStateHilited;
            m_stateFlags &= ~kQVButtonStateMixed;
        }
        // A plain auto-hilite button arrives here hilited by its press, matches neither test below
        // and goes off. A checkbox that the press turned on is still hilited and stays on; one
        // that the press turned off skips this branch, unless it is armed with auto arm.
        RedrawForState();
    } else if ((IsHilited() && (auto_hilite || m_family != 0)) || (armed && auto_arm)) {
        bool hilite = false;
        if (IsCheckbox())
            hilite = auto_arm && armed && auto_hilite ? !IsHilited() : IsHilited();
        else if (IsRadio())
            hilite = auto_arm && auto_hilite ? armed : IsHilited();
        m_stateFlags = (m_stateFlags & ~(kQVButtonStateHilited | kQVButtonStateMixed))
            | (hilite ? kQVButtonStateHilited : 0u);
        m_stateFlags &= ~kQVButtonStateArmed;
        SelectIcon();
        RedrawForState();
    }
    SetHilite(0, IsHilited() ? QVButtonHilite::On : QVButtonHilite::Off);
    // A button that ends up off leaves the others alone; only one that is on turns off its rivals.
    if (!IsHilited()) return;
    // A press the window handed the button itself passes no group on its
    // way: a group with radio behaviour keeps one hilite all the same.
    if (auto* group = dynamic_cast<QVGroup*>(GetParent()))
        group->ApplyRadioBehavior(CurrentCardId(), *this);
    UnhiliteFamily();
}

bool QVButton::MouseUp(uint32_t button, bool release)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) {
        m_stateFlags &= ~kQVControlStateHeld;
        return MenuMouseUp();
    }
    // A release without a press of this button sends no message. It drops an auto hilite and is
    // reported as not handled.
    if (!InState(kQVControlStateHeld)) {
        if (Has(kQVButtonFlagAutoHilite)) SetHilite(0, QVButtonHilite::Off);
        SelectIcon();
        RedrawForState();
        return false;
    }
    QVObjectHandle self(this);
    // The hold lasts until no mouse button is down: with two pressed, the first release leaves it
    // on at this point. Button number 0 ends it whatever g_mouseButtonState says, and flips the
    // auto hilite as well.
    if (g_mouseButtonState == 0 || button == 0) {
        m_stateFlags &= ~kQVControlStateHeld;
        if (button == 0 && Has(kQVButtonFlagAutoHilite))
            SetHilite(0, IsHilited() ? QVButtonHilite::Off : QVButtonHilite::On);
        SelectIcon();
        RedrawForState();
    }
    const QVTool tool = QVCurrentTool();
    if (InState(kQVControlStateGrabbed)) {
        // A button dragged by its script: the hilite goes back to what it
        // was before the press, and the release is sent.
        if (Has(kQVButtonFlagAutoHilite))
            SetHilite(0, s_pressFlag ? QVButtonHilite::Off : QVButtonHilite::On);
        SendClick(button, release);
        return true;
    }
    if (button == 1) {
        if (tool == QVTool::Browse && InState(kQVButtonStateForwarded)) {
            m_stateFlags &= ~kQVButtonStateForwarded;
            if (m_comboEntry != nullptr) m_comboEntry->MouseUp(1, release);
        } else if (tool == QVTool::Browse && m_menuMode == kQVButtonMenuTabbed && IsMenuButton()
            && MacLook()) {
            // The pressed tab is taken and reset first, so it can't outlive this release. Pressing
            // tab 1 and releasing over tab 2, or outside the button, picks nothing.
            const int32_t pressed = s_pressedTab;
            s_pressedTab = -1;
            if (PointerInside() && TabAtPoint(g_mousePoint.x) == pressed) PickTab(pressed);
            RedrawForState();
        } else if (tool == QVTool::Browse) {
            // A release flagged as such counts as outside, so a mark doesn't change, in step with
            // the "mouseRelease" that SendClick then sends.
            if (!IsMenuButton()) ApplyReleaseHilite(PointerInside() && !release);
            if (!self.IsValid()) return true;
            SendClick(1, release);
        } else if (EditingTool(tool)) {
            EditMouseUp(EditEndMessage::MouseUp, release);
        } else if (tool == QVTool::Help) {
            Message(kQVNameHelp, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
                QVMessageDelivery::Normal);
        } else {
            return false;
        }
    } else {
        SendClick(button, release);
    }
    // The click's handler may have deleted the button, so the state is touched only after this
    // check.
    if (!self.IsValid()) return true;
    if (InState(kQVButtonStateArmed)) {
        m_stateFlags &= ~kQVButtonStateArmed;
        SelectIcon();
        RedrawForState();
    }
    // Without auto arm the hold ends here even if another mouse button is still down. With auto
    // arm it stays as the start of this method left it.
    if (!Has(kQVButtonFlagAutoArm)) m_stateFlags &= ~kQVControlStateHeld;
    return true;
}

bool QVButton::MouseMove(int32_t x, int32_t y)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return MenuMouseMove(x, y);
    const QVTool tool = QVCurrentTool();
    // Invisible buttons react only while the stack shows them. Being disabled matters under the
    // Browse tool alone, so the other tools still reach a disabled button.
    if ((!IsVisible(false) && !StackShowsInvisibles())
        || (Has(kQVObjectFlagDisabled) && tool == QVTool::Browse))
        return false;
    if (tool != QVTool::Browse && tool != QVTool::Help) return QVControl::MouseMove(x, y);
    const QVPoint point { int16_t(x), int16_t(y) };
    const bool inside = Inside(m_rect, point);
    // A combobox's entry takes the moves over it and those of a press in
    // it (a selection being dragged).
    if (m_comboEntry != nullptr && (InState(kQVButtonStateForwarded) || PointerInEntry())
        && m_comboEntry->MouseMove(x, y))
        return true;
    if (Has(kQVButtonFlagAutoArm)) {
        QVCard* card = CurrentCard(*this);
        // A button may stick out past its card. On a card covering x 0 to 399, a button at x 380
        // with width 50 doesn't arm at x 410. Without a card, nothing is cut off.
        const bool in_card = card == nullptr || Inside(card->GetRect(), point);
        if (inside && in_card) {
            if (!InState(kQVButtonStateArmed)) {
                // A cascade's item opens its submenu as the pointer reaches
                // it, as a press with the menu's mouse button would.
                if (m_menuMode == kQVButtonMenuCascade && IsMenuButton() && FindMenu(false)) {
                    QVObjectHandle self(this);
                    QVSendWithNumber(*this, kQVNameMouseDown, int32_t(m_menuMouseButton));
                    if (!self.IsValid()) return true;
                    OpenMenu(true);
                }
                // Setting armed makes this block run once per entry. Setting held along with it
                // lets MouseUp accept a release whose press happened elsewhere, as when the
                // pointer is dragged through a menu.
                m_stateFlags |= kQVButtonStateArmed | kQVControlStateHeld;
                if (card != nullptr) card->SetKeyFocusObject(this);
                SelectIcon();
                RedrawForState();
            }
            QVSendWithPoint(*this, kQVNameMouseMove, x, y);
            return true;
        }
        if (InState(kQVButtonStateArmed)) {
            m_stateFlags &= ~(kQVButtonStateArmed | kQVControlStateHeld | kQVObjectStateKeyFocus);
            m_hover = false;
            SelectIcon();
            // The card's focus is cleared only if it is still this button, so focus that has moved
            // on to another object isn't taken away.
            if (card != nullptr && card->GetKeyFocusObject() == this)
                card->SetKeyFocusObject(nullptr);
            RedrawGrown();
        }
        return false;
    }
    const bool tabbed = GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuTabbed;
    // This follows a press that began on this button; the held state keeps out a drag that started
    // elsewhere and merely passes over.
    if ((g_mouseButtonState & kPrimaryDown) != 0 && Has(kQVButtonFlagAutoHilite) && !tabbed
        && InState(kQVControlStateHeld) && !InState(kQVObjectStateSelected)) {
        if (!MotifLook() && IsMark() && !Has(kQVButtonFlagShowIcon)) {
            // For these marks the flag says whether the pointer is inside. The value itself waits
            // for the release, so only the pressed look is redrawn, and only on crossing the edge.
            if (s_pressFlag != inside) {
                s_pressFlag = inside;
                RedrawForState();
            }
        } else {
            // Inside, the button shows what the press produced, and outside, what it had before.
            // For one that was off the flag is true: on inside, off outside, on again on return.
            // For a checkbox that was on it is false, which gives the reverse.
            bool hilite = inside ? s_pressFlag : !s_pressFlag;
            // A radio button that was on before the press has a false flag, which would turn it
            // off inside; its present hilite is kept instead.
            if (IsRadio() && !s_pressFlag) hilite = IsHilited() || hilite;
            if (hilite != IsHilited()) {
                SetHilite(0, hilite ? QVButtonHilite::On : QVButtonHilite::Off);
                SelectIcon();
                RedrawForState();
            }
        }
        return QVControl::MouseMove(x, y);
    }
    // A theme that shows hovering follows a tabbed button's pointer from tab
    // to tab; other buttons change their look once, on entering.
    const QVThemeDrawing* theme = QVThemeGetDrawing();
    const bool theme_hover = theme != nullptr && theme->GetPropBool(kQVThemePropHoverFeedback);
    if (inside
        && ((GetIconId(kQVButtonIconHover) != 0 && !m_hover)
            || (theme_hover && (tabbed || !m_hover)))) {
        m_hover = true;
        SelectIcon();
        if (tabbed && ThemeDrawsTabs()) {
            const int32_t tab = TabAtPoint(x);
            // Moves within one tab ask for no redraw; only reaching a different tab does.
            if (tab != s_hoveredTab) {
                s_hoveredTab = tab;
                RedrawForState();
            }
        } else {
            RedrawForState();
        }
    }
    return QVControl::MouseMove(x, y);
}

void QVButton::MouseLeave()
{
    if (m_comboEntry != nullptr) m_comboEntry->MouseLeave();
    if (Has(kQVButtonFlagAutoArm)) {
        m_stateFlags &= ~kQVButtonStateArmed;
        m_hover = false;
        SelectIcon();
        RedrawForState();
    } else if (m_hover) {
        m_hover = false;
        // With no tab remembered, the next entry redraws even if the pointer comes back to the
        // same tab.
        s_hoveredTab = -1;
        SelectIcon();
        RedrawForState();
    }
    if (InState(kQVControlStateHeld)) {
        // The held state is lifted while the hilite is dropped and put back afterwards, so that
        // the release still counts as the end of this press.
        m_stateFlags &= ~kQVControlStateHeld;
        const bool before = IsHilited();
        if (Has(kQVButtonFlagAutoHilite)) m_stateFlags &= ~kQVButtonStateHilited;
        SetHilite(0, IsHilited() ? QVButtonHilite::On : QVButtonHilite::Off);
        if (before != IsHilited()) RedrawForState();
        s_pressFlag = false;
        m_stateFlags |= kQVControlStateHeld;
    }
    QVControl::MouseLeave();
}

bool QVButton::MouseDoubleDown(uint32_t button)
{
    if (QVCurrentTool() == QVTool::Browse && PointerInEntry()) {
        // Pairs this press with MouseDoubleUp, which gives the entry the release wherever the
        // pointer is by then.
        m_stateFlags |= kQVButtonStateForwarded;
        return m_comboEntry->MouseDoubleDown(button);
    }
    return QVControl::MouseDoubleDown(button);
}

bool QVButton::MouseDoubleUp(uint32_t button)
{
    if (QVCurrentTool() == QVTool::Browse && InState(kQVButtonStateForwarded)) {
        m_stateFlags &= ~kQVButtonStateForwarded;
        if (m_comboEntry != nullptr) return m_comboEntry->MouseDoubleUp(button);
        // The entry went away between press and release; the release still counts as handled.
        return true;
    }
    return QVControl::MouseDoubleUp(button);
}

// -- Focus.

bool QVButton::MacLookDeclinesFocus() const
{
    // Under the Macintosh look a button takes the focus only if it is the active default, arms
    // itself under the pointer or has an entry to type in.
    return MacLook() && !InState(kQVButtonStateActiveDefault) && !Has(kQVButtonFlagAutoArm)
        && m_comboEntry == nullptr;
}

// A button that already has the focus answers no, which lets traversal move on from it.
bool QVButton::TakesTraversal() const
{
    if (MacLookDeclinesFocus()) return false;
    return (IsVisible(false) || StackShowsInvisibles()) && Has(kQVObjectFlagTraversalOn)
        && !IsFocused() && !Has(kQVObjectFlagDisabled);
}

// The button is a single stop, so the direction of traversal makes no difference.
bool QVButton::FocusNext()
{
    return TakesTraversal();
}

bool QVButton::FocusPrevious()
{
    return TakesTraversal();
}

void QVButton::FocusIn()
{
    // A second call while focused stops here, so "focusIn" is sent once for each time the focus is
    // gained.
    if (MacLookDeclinesFocus() || !Has(kQVObjectFlagTraversalOn) || IsFocused()) return;
    // Focus also arms the button, and an armed button is one that KeyDown lets Return and Enter
    // activate.
    m_stateFlags |= kQVObjectStateKeyFocus | kQVButtonStateArmed;
    SelectIcon();
    const bool tabbed = GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuTabbed;
    if (m_comboEntry != nullptr) {
        QVObjectHandle self(this);
        m_comboEntry->FocusIn();
        if (!self.IsValid()) return;
        RedrawGrown();
    } else if (GetStyle() == kQVButtonStyleStandard && Has(kQVObjectFlagShowBorder)) {
        QVCard* card = CurrentCard(*this);
        // The default role follows the focus only on a card that names an initial default button.
        // If that is OK and the focus reaches Cancel, OK gives up the role and Cancel takes it;
        // FocusOut hands it back.
        if (card != nullptr && card->GetInitialDefaultButton() != nullptr
            && !InState(kQVButtonStateActiveDefault)) {
            if (auto* previous = QVButtonOf(card->GetDefaultButton());
                previous != nullptr && previous != this)
                previous->SetActiveDefault(false);
            m_stateFlags |= kQVButtonStateActiveDefault;
            card->SetDefaultButton(this);
        }
        RedrawGrown();
    } else if (!tabbed) {
        RedrawGrown();
    }
    Message(kQVNameFocusIn, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

void QVButton::FocusOut()
{
    if (!IsFocused()) return;
    // An auto-arm button's hold came with its arming and ends with it. This must come before the
    // next statement, which clears the armed state tested here.
    if (Has(kQVButtonFlagAutoArm) && InState(kQVButtonStateArmed))
        m_stateFlags &= ~kQVControlStateHeld;
    m_stateFlags &= ~(kQVObjectStateKeyFocus | kQVButtonStateArmed);
    SelectIcon();
    if (m_comboEntry != nullptr) {
        QVObjectHandle self(this);
        m_comboEntry->FocusOut();
        if (!self.IsValid()) return;
        // The entry's own focus handling may have removed it, so the pointer is tested again.
        if (m_comboEntry != nullptr) m_comboEntry->Unselect();
    }
    const bool tabbed = GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuTabbed;
    if (!tabbed) {
        // A button with the default flag keeps the role when the focus leaves; the role is only
        // lent to the others.
        if (InState(kQVButtonStateActiveDefault) && !Has(kQVButtonFlagDefault)) {
            m_stateFlags &= ~kQVButtonStateActiveDefault;
            // The card's own default button is the one Return clicks again.
            if (QVCard* card = CurrentCard(*this)) {
                QVButton* initial = QVButtonOf(card->GetInitialDefaultButton());
                card->SetDefaultButton(initial);
                if (initial != nullptr) initial->SetActiveDefault(true);
            }
        }
        RedrawGrown();
    }
    Message(kQVNameFocusOut, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
}

// Changes the button's own state and look; telling the card which button is its default is left to
// the caller.
void QVButton::SetActiveDefault(bool on)
{
    if (InState(kQVButtonStateActiveDefault) == on) return;
    // Asked for on both sides of the change, so that the look with the role and the look without
    // it are both covered.
    RedrawGrown();
    if (on)
        m_stateFlags |= kQVButtonStateActiveDefault;
    else
        m_stateFlags &= ~kQVButtonStateActiveDefault;
    RedrawGrown();
}

// -- Keys.

bool QVButton::KeyDown(QVStringRef text, uint32_t key)
{
    if ((m_stateFlags & kQVObjectStateMenuOpen) != 0) return MenuKeyDown(key);
    // A combobox's entry takes every key; what it leaves goes to the stack.
    if (m_comboEntry != nullptr) {
        // Keys that reach the card's focused button after its menu window
        // had the focus bring the focus back first.
        QVObjectHandle self(this);
        const bool refocused = !IsFocused();
        if (refocused) FocusIn();
        // When the entry may not be edited, the key is used up here and does nothing.
        if (!self.IsValid() || m_comboEntry == nullptr || !EntryEdits(refocused)) return true;
        return m_comboEntry->KeyDown(text, key);
    }
    QVObjectHandle self(this);
    // The base class sees the key first. If it handles the key, or the button is gone afterwards,
    // there is nothing left to activate.
    if (QVObject::KeyDown(text, key)) return true;
    if (!self.IsValid()) return true;
    if ((g_modifierState & kQVModifierOption) != 0) return false;
    // Space activates in either state, but Return and Enter need the active default or armed
    // state; otherwise they are reported as not handled.
    if (key == kKeySpace
        || ((key == kQVKeyReturn || key == kQVKeyEnter)
            && (InState(kQVButtonStateActiveDefault) || InState(kQVButtonStateArmed)))) {
        Activate(text, key);
        return true;
    }
    return false;
}

bool QVButton::KeyUp(QVStringRef text, uint32_t key)
{
    if (m_comboEntry != nullptr) return m_comboEntry->KeyUp(text, key);
    return QVObject::KeyUp(text, key);
}

// Does by key what a click does: the hilite changes as a release would leave it, and then
// "mouseUp" for button 1 is sent, with no "mouseDown" before it. A disabled button does nothing.
void QVButton::Activate(QVStringRef, uint32_t)
{
    if (Has(kQVObjectFlagDisabled)) return;
    QVObjectHandle self(this);
    if (Has(kQVButtonFlagAutoHilite)) {
        if (IsRadio()) {
            // Activating a radio button that is already on leaves it on.
            SetHilite(0, QVButtonHilite::On);
            if (auto* group = dynamic_cast<QVGroup*>(GetParent()))
                group->ApplyRadioBehavior(CurrentCardId(), *this);
            SelectIcon();
            UnhiliteFamily();
        } else {
            // A flash: the hilite shows toggled, drawn as if the mouse were
            // held, then a checkbox keeps it and any other button goes back.
            const uint16_t buttons = g_mouseButtonState;
            // The global state is changed only around this redraw and restored at once, so later
            // code sees the real mouse buttons. A checkbox that is off goes on and stays on; a
            // plain button that is off goes on and then off.
            g_mouseButtonState |= kPrimaryDown;
            SetHilite(0, IsHilited() ? QVButtonHilite::Off : QVButtonHilite::On);
            SelectIcon();
            RedrawForState();
            g_mouseButtonState = buttons;
            if (!IsCheckbox()) SetHilite(0, IsHilited() ? QVButtonHilite::Off : QVButtonHilite::On);
        }
        m_stateFlags |= kQVButtonStateVisited;
        SelectIcon();
        RedrawForState();
    }
    if (!self.IsValid()) return;
    QVSendWithNumber(*this, kQVNameMouseUp, 1);
}

// -- Families.

void QVButton::UnhiliteFamily()
{
    // Family 0 means the button belongs to none, so no other button is touched.
    if (m_family == 0) return;
    QVObject* owner = GetParent();
    // Rivals share both the parent and the family number: families 1 and 2 on one card don't
    // affect each other, nor do buttons of family 1 in two different groups.
    auto visit = [&](QVObject* object) {
        QVButton* other = QVButtonOf(object);
        if (other == nullptr || other == this || other->GetParent() != owner
            || other->m_family != m_family)
            return;
        // Only a button for which SetHilite reports true is given a new icon and redrawn.
        if (other->SetHilite(0, QVButtonHilite::Off)) {
            other->SelectIcon();
            other->RedrawForState();
        }
    };
    if (auto* group = dynamic_cast<QVGroup*>(owner)) {
        QVRingForEach<QVObject>(group->ChildrenRing(), [&](QVObject& child) {
            visit(&child);
            return true;
        });
        return;
    }
    // Outside a group, the candidates come from the current card's references. These can include
    // objects with another parent, which the parent test in visit passes over.
    QVCard* card = CurrentCard(*this);
    if (card == nullptr) return;
    QVRingForEach<QVCardObjectRef>(card->References(), [&](QVCardObjectRef& ref) {
        visit(ref.GetControl());
        return true;
    });
}
