// A stack used as a menu: built from a set of controls on its one card, its
// content scrolled by the bands at the window's top and bottom edges while
// it is taller than the window, its picks and keys reporting the item
// chosen, and the accelerator keys of its items found for the menu bar.

#include "QVStack.h"

#include "QVButtonServices.h"
#include "QVCard.h"
#include "QVControl.h"
#include "QVInputEvents.h"
#include "QVObjectRing.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVScreen.h"

#include "QVAutoValue.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

// The height of a scroll band and of the slow zone at the top.
constexpr int32_t kBandHeight = 16;
// The top zones differ from the bottom ones: upward scrolling is slow for y from 0 to 7 and fast
// above 0, while at the bottom the whole 16 pixel band is slow and only a y beyond the window is
// fast.
constexpr int32_t kSlowZone = 8;
// How often a held band scrolls, slow and fast.
constexpr uint32_t kSlowScrollMilliseconds = 50;
constexpr uint32_t kFastScrollMilliseconds = 20;
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;

// Null comes back when the button services have no copy_menu_text, so callers must handle a null
// text.
QVStringRef MenuTextOf(const QVObject& control)
{
    auto copy = QVButtonServicesGet().copy_menu_text;
    return copy != nullptr ? copy(control) : nullptr;
}

bool IsCascade(const QVObject& control)
{
    auto is_cascade = QVButtonServicesGet().is_cascade;
    return is_cascade != nullptr && is_cascade(control);
}

// The number of the control among the card's controls (1 the first).
uint32_t NumberOnCard(QVCard& card, const QVObject& control)
{
    // ForEachControl takes a plain function with a context pointer, so the callback can't capture
    // and its state travels in Count. A control that is not met leaves found at 0, which no real
    // number uses.
    uint32_t number = 0;
    uint32_t found = 0;
    struct Count {
        const QVObject* control;
        uint32_t* number;
        uint32_t* found;
    } count { &control, &number, &found };
    card.ForEachControl(
        [](QVControl& each, void* context) {
            auto& state = *static_cast<Count*>(context);
            (*state.number)++;
            if (&each != state.control) return true;
            *state.found = *state.number;
            return false;
        },
        &count);
    return found;
}

} // namespace

void QVStack::BuildMenuStack(QVListNode* controls, uint16_t width, uint16_t height)
{
    // This flag switches on the menu branches of MenuKeyDown, ScrollMenuToFocus, TrackMenuScroll
    // and Timer; without it they pass the call on or do nothing.
    m_menu.scrolling = true;
    SetFlagOff(kQVStackFlagResizable);
    // Equal minimum and maximum sizes pin the stack to the size given.
    SetSizeLimits(width, height, width, height);
    m_rect.width = width;
    m_rect.height = height;
    m_controls = controls;
    QVCard* card = EnsureCard();
    if (card == nullptr) return;
    SetCurrentCard(card);
    card->SetFlagOn(kQVObjectFlagShowBorder);
    // FIXME: the stack's colours are emptied here once the colour table can
    // be cleared from the object tree.
    auto* first = controls != nullptr ? static_cast<QVObject*>(controls) : nullptr;
    // The first control alone decides whether this counts as a field menu.
    bool field_menu = first != nullptr && first->GetType() == kQVObjectTypeField;
    // FIXME: the platform theme's menu looks (kinds 6 and 7) and the owner's
    // colours apply here once themes exist; without one the look and feel
    // decides.
    uint32_t look = g_properties.look_and_feel;
    // A field menu gets the flat one pixel border in every look but Motif, and a button menu gets
    // it only in the Macintosh look. In the remaining cases the card keeps its border width and
    // three-D flag.
    if ((field_menu && look != kLookMotif) || look == kLookMacintosh) {
        card->SetBorderWidthValue(1);
        if (look == kLookMacintosh || field_menu) card->SetFlagOff(kQVObjectFlagThreeD);
    }
    card->SetParent(this);
    card->SetRectValue(QVRectangle { 0, 0, width, height });
    QVRingForEach<QVObject>(controls, [&](QVObject& control) {
        // Each control gets a fresh id from this stack before the card takes it in. Its parent is
        // the stack, not the card.
        control.SetIdValue(NewObjectId());
        control.SetParent(this);
        card->AddObject(&control);
        return true;
    });
}

// Gives the y of the item's middle at its present, possibly scrolled, place: a button at y 40 with
// height 17 gives 48. Items count from 1 and only buttons count, while FindControlByIndex counts
// from 0; item 0 or one that is not found gives the fallback.
int32_t QVStack::SetMenuItemOffset(uint32_t item, int32_t fallback)
{
    QVCard* card = GetCurrentCard();
    if (card == nullptr || item == 0) return fallback;
    QVControl* button = card->FindControlByIndex(kQVObjectTypeButton, item - 1, 0);
    if (button == nullptr) return fallback;
    QVRectangle rect = button->GetRect();
    return rect.y + rect.height / 2;
}

// The item is read before MouseUp runs, because the handlers that sets off may change the focus or
// the controls. A cascade button reports nothing, so r_text stays null and r_number 0.
bool QVStack::MenuMouseUp(uint32_t button, QVStringRef& r_text, uint32_t& r_number)
{
    r_text = nullptr;
    r_number = 0;
    QVCard* card = GetCurrentCard();
    if (card == nullptr) return false;
    // The control with the card's mouse focus wins, then the object under the mouse, then the one
    // with the key focus.
    QVObject* item = card->GetMouseFocusObject();
    if (item == nullptr) item = g_mouseObject.GetObject();
    if (item == nullptr) item = card->GetKeyFocusObject();
    if (item != nullptr && item->GetType() == kQVObjectTypeButton && !IsCascade(*item)) {
        r_text = MenuTextOf(*item);
        r_number = NumberOnCard(*card, *item);
    } else if (item != nullptr && item->GetType() == kQVObjectTypeField) {
        // A list item reports its hilited line and that line's number.
        if (auto read = QVObjectTreeServicesGet().read_hilited_line) read(*item, r_text, r_number);
    }
    // The release goes through the stack's own input path, which gives the
    // card's control under the mouse its "mouseUp".
    return MouseUp(button, false);
}

// The focused item is reported whether or not the card takes the key, so the caller has to look at
// the result as well as at r_text. It is read first, since the key's handlers may move the focus.
bool QVStack::MenuKeyDown(QVStringRef key_text, uint32_t key, QVStringRef& r_text, uint32_t& r_number)
{
    r_text = nullptr;
    r_number = 0;
    QVCard* card = GetCurrentCard();
    if (card == nullptr) return false;
    if (!m_menu.scrolling) return card->KeyDown(key_text, key);
    if (QVObject* item = card->GetKeyFocusObject()) {
        r_text = MenuTextOf(*item);
        r_number = NumberOnCard(*card, *item);
    }
    // A handler run by the key may delete the card, so the handle is checked before the focus is
    // taken from it.
    QVObjectHandle held(card);
    bool taken = card->KeyDown(key_text, key);
    if (held.IsValid()) card->FocusOut();
    return taken;
}

// Searches the items in ring order, going down into submenus, and stops at the first match, even a
// disabled one. The caller learns of that through r_disabled.
void QVStack::FindAcceleratorItem(uint32_t key, QVStringRef& r_text, bool& r_disabled)
{
    r_text = nullptr;
    r_disabled = false;
    const QVButtonServices& buttons = QVButtonServicesGet();
    // Here r_text stays null, whereas a search that finds nothing ends with the empty string; the
    // recursive call below checks for both.
    if (buttons.get_accelerator == nullptr) return;
    uint32_t folded = QVKeyCodeFoldCase(key);
    QVRingForEach<QVObject>(m_controls, [&](QVObject& control) {
        if (control.GetType() != kQVObjectTypeButton) return true;
        QVObject* submenu = buttons.get_cascade_menu != nullptr ? buttons.get_cascade_menu(control) : nullptr;
        if (submenu != nullptr && submenu->GetType() == kQVObjectTypeStack) {
            QVAutoString inner;
            bool disabled = false;
            static_cast<QVStack*>(submenu)->FindAcceleratorItem(key, inner.Out(), disabled);
            // An empty path means the submenu had no match, and the search goes on with the next
            // control. A button with a submenu is never matched by an accelerator of its own.
            if (inner == nullptr || QVStringGetLength(inner) == 0) return true;
            // Each level puts its own text in front as the recursion returns, so an item "Save" in
            // the submenu of "File" gives "File|Save".
            QVAutoString own(MenuTextOf(control));
            QVStringRef text = nullptr;
            QVStringFormat(
                &text, "%@|%@", own != nullptr ? own.Get() : kQVEmptyString, inner.Get());
            r_text = text;
            r_disabled = disabled;
            return false;
        }
        uint32_t item_key = 0;
        uint8_t modifiers = 0;
        if (!buttons.get_accelerator(control, item_key, modifiers)) return true;
        // Letter case is folded on both sides, but the modifiers must equal g_modifierState
        // exactly.
        if (QVKeyCodeFoldCase(item_key) != folded || modifiers != g_modifierState) return true;
        r_text = MenuTextOf(control);
        r_disabled = (control.GetFlags() & kQVObjectFlagDisabled) != 0;
        return false;
    });
    // The empty string is retained so that the caller owns a reference here just as it does for a
    // found text.
    if (r_text == nullptr) r_text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

// Moves every control by delta and adds the same delta to scroll_offset; the two must stay in
// step, as the limits elsewhere are worked out from the offset. Nothing is clamped here, so
// callers limit delta themselves. A negative delta moves the content up.
void QVStack::ScrollMenu(int32_t delta, bool redraw)
{
    QVRingForEach<QVObject>(m_controls, [&](QVObject& control) {
        QVRectangle rect = control.GetRect();
        rect.y = int16_t(rect.y + delta);
        control.SetRect(rect);
        return true;
    });
    m_menu.scroll_offset += delta;
    if (redraw) DirtyAll();
}

void QVStack::ScrollMenuToFocus()
{
    if (!m_menu.scrolling) return;
    QVCard* card = GetCurrentCard();
    QVObject* focused = card != nullptr ? card->GetKeyFocusObject() : nullptr;
    if (focused == nullptr) return;
    int32_t height = m_rect.height;
    QVRectangle rect = focused->GetRect();
    int32_t bottom = rect.y + rect.height;
    if (m_menu.natural_height + m_menu.scroll_offset > height && bottom > height - kBandHeight) {
        // Both distances are negative, so the larger is the shorter move. With a window of 200,
        // content of 300, offset 0 and an item ending at 250, to_end is -100 and to_control -66:
        // the content moves by -66 and the item ends at 184, just above the bottom band.
        int32_t to_end = height - m_menu.scroll_offset - m_menu.natural_height;
        int32_t to_control = height - kBandHeight - bottom;
        ScrollMenu(std::max(to_end, to_control), true);
        // The scroll above moved the control, so the test for the top band needs its new
        // rectangle.
        rect = focused->GetRect();
    }
    if (m_menu.scroll_offset < 0 && rect.y < kBandHeight)
        ScrollMenu(std::min(kBandHeight - rect.y, -m_menu.scroll_offset), true);
}

// Returns true while the mouse is in a band that can still scroll, and sets the state that Timer's
// steps follow.
bool QVStack::TrackMenuScroll(int32_t x, int32_t y)
{
    if (!m_menu.scrolling || m_menu.natural_height == 0) return false;
    int32_t height = m_rect.height;
    if (height == m_menu.natural_height && m_menu.scroll_offset == 0) return false;
    QVCard* card = GetCurrentCard();
    QVObject* focus = card != nullptr ? card->GetMouseFocusObject() : nullptr;
    // The type test must come before the cast, since the focus may be the card itself, which is no
    // QVControl.
    bool focus_holds = focus != nullptr && focus->GetType() != kQVObjectTypeCard
        && (static_cast<QVControl*>(focus)->GetStateFlags() & kQVControlStateHeld) != 0;
    // With the mouse at or past the right edge, the bands work only if something has the mouse
    // focus and is not a held control.
    if (x >= m_rect.width && (focus == nullptr || focus_holds)) return false;
    MenuScroll before = m_menu.scroll_state;
    if (m_menu.scroll_offset < 0 && y < kSlowZone)
        m_menu.scroll_state = y < 0 ? MenuScroll::FastUp : MenuScroll::SlowUp;
    else if (m_menu.natural_height + m_menu.scroll_offset > height && y > height - kBandHeight)
        m_menu.scroll_state = y > height ? MenuScroll::FastDown : MenuScroll::SlowDown;
    else {
        // A band let go: its next step finds nothing to do.
        m_menu.scroll_state = MenuScroll::None;
        return false;
    }
    // Only the change from no scrolling starts the chain: this call makes the first step at once
    // and queues the next. Moving between slow and fast just changes the state, which the running
    // chain picks up.
    if (before == MenuScroll::None) Timer(QVNAME("internal"), nullptr);
    return true;
}

// Passing null stops the calls; a timer already queued then finds no callback and is not renewed
// here.
void QVStack::SetIdleCallback(IdleCallback callback)
{
    m_idleCallback = callback;
    if (callback != nullptr) QVObjectAddTimer(*this, QVNAME("idle"), g_properties.idle_rate);
}

void QVStack::CallIdleCallback()
{
    if (m_idleCallback != nullptr) m_idleCallback(*this);
}

void QVStack::AddAccelerators()
{
    if (QVCard* card = GetCurrentCard()) card->AddAccelerators(*this);
}

// Reaches the card that is current now, which is not the one AddAccelerators used if the current
// card has changed since.
void QVStack::RemoveAccelerators()
{
    if (QVCard* card = GetCurrentCard()) card->RemoveAccelerators(*this);
}

QVExecStatus QVStack::Timer(QVNameRef message, QVParameter* parameters)
{
    if (m_idleCallback != nullptr && QVNameIsEqualToCaseless(message, QVNAME("idle"))) {
        // Returning without a new timer ends the idle chain once the stack is closed.
        if (!IsOpen()) return kQVExecStatusNotHandled;
        // The callback may delete the stack, so no member may be touched after it until the handle
        // is checked.
        QVObjectHandle self(this);
        // An inactive stack or another tool skips only the call; the timer is still renewed below,
        // so the calls resume by themselves.
        if ((m_stateFlags & kQVStackStateActive) != 0 && QVCurrentTool() == QVTool::Browse)
            CallIdleCallback();
        if (!self.IsValid()) return kQVExecStatusNormal;
        // The stack's own "idle" handler keeps the chain going itself.
        if ((GetHandlerBits() & kQVHandlerBitIdle) != 0) return QVObject::Timer(message, parameters);
        // Tested again because the callback may have cleared itself.
        if (m_idleCallback != nullptr) QVObjectAddTimer(*this, message, g_properties.idle_rate);
        return kQVExecStatusNormal;
    }
    if (!m_menu.scrolling || !QVNameIsEqualToCaseless(message, QVNAME("internal")))
        return QVObject::Timer(message, parameters);
    if (m_menu.scroll_state == MenuScroll::None) return kQVExecStatusNormal;
    auto* first = static_cast<QVObject*>(m_controls);
    // One step is the height of the first control, so a menu of equal items moves by one item at a
    // time.
    int32_t step = first != nullptr ? first->GetRect().height : 0;
    int32_t height = m_rect.height;
    MenuScroll state = m_menu.scroll_state;
    if (state == MenuScroll::SlowUp || state == MenuScroll::FastUp) {
        // The content comes down, back toward offset 0.
        int32_t left = -m_menu.scroll_offset;
        if (step >= left) {
            step = left;
            m_menu.scroll_state = MenuScroll::None;
        }
        ScrollMenu(step, true);
    } else {
        // The content goes up until its bottom meets the window's.
        int32_t left = m_menu.natural_height + m_menu.scroll_offset - height;
        // The last step is cut to what is left. With a window of 200, content of 300 and offset
        // -90, 10 pixels remain, so a step of 16 becomes 10, the offset ends at -100 and the chain
        // stops.
        if (step >= left) {
            step = left;
            m_menu.scroll_state = MenuScroll::None;
        }
        ScrollMenu(-step, true);
    }
    if (m_menu.scroll_state == MenuScroll::None) return kQVExecStatusNormal;
    // The state is read anew for each step, so the delay follows the mouse between the slow and
    // fast zones.
    bool slow = m_menu.scroll_state == MenuScroll::SlowUp || m_menu.scroll_state == MenuScroll::SlowDown;
    QVObjectAddTimer(*this, message, slow ? kSlowScrollMilliseconds : kFastScrollMilliseconds);
    return kQVExecStatusNormal;
}

// Duplicates are not checked for; RemoveMenuUser takes out all entries of an object at once.
void QVStack::AddMenuUser(QVObject* object)
{
    m_menuUsers.emplace_back(object);
}

void QVStack::RemoveMenuUser(const QVObject* object)
{
    m_menuUsers.erase(std::remove_if(m_menuUsers.begin(), m_menuUsers.end(),
                          [&](const QVObjectHandle& user) {
                              // Entries whose object has been deleted are dropped along the way.
                              return user.GetObject() == object || !user.IsValid();
                          }),
        m_menuUsers.end());
}

// The owner is the earliest added user that is still alive, or null when none is.
QVObject* QVStack::GetMenuOwner() const
{
    for (const QVObjectHandle& user : m_menuUsers)
        if (QVObject* object = user.GetObject()) return object;
    return nullptr;
}
