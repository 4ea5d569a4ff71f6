// The button's life: defaults, copies, opening and closing, the style words,
// the per-card hilites, icons by state, the mnemonic and accelerator it
// registers, the searches by ordinal and name, and the services through which
// the stack, the card and groups reach buttons.

#include "QVButton.h"

#include "QVButtonServices.h"
#include "QVCard.h"
#include "QVGroup.h"
#include "QVObjectVisitor.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVNumberForms.h"
#include "QVPropertyIds.h"
#include "QVScreen.h"
#include "QVTheme.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

// The chunk type of menus: a pulldown menu button answers to it too.
constexpr uint32_t kTypeMenu = 51;

// The theme classes by kind of button.
constexpr uint32_t kThemeClassPush = 1;
constexpr uint32_t kThemeClassCheckbox = 2;
constexpr uint32_t kThemeClassRadio = 3;
constexpr uint32_t kThemeClassTabbed = 5;
constexpr uint32_t kThemeClassMenu = 9;
constexpr uint32_t kThemeClassOption = 11;
constexpr uint32_t kThemeClassPulldown = 12;
constexpr uint32_t kThemeClassCombobox = 13;
constexpr uint32_t kThemeClassPopup = 14;

// The theme state's bits a button adds.
// The theme state bits a button gives its parts.
constexpr uint32_t kThemeStateDisabled = 0x1;
constexpr uint32_t kThemeStatePressed = 0x2;
constexpr uint32_t kThemeStateHilited = 0x4;
constexpr uint32_t kThemeStateHover = 0x10;
constexpr uint32_t kThemeStateFocused = 0x20;

// The flags each style word clears, and what each ORs in.
constexpr uint32_t kStyleClearedFlags = 0x6E7;
// One row of the style table: a style word and the flag bits that SetStyleValue ORs in once
// kStyleClearedFlags has been masked out.
struct StyleWord {
    uint32_t style;
    uint32_t flags;
};
// SetStyleValue takes the first row whose style matches, so a style must appear once here. Several
// styles share bits and differ only in others: menu and popup give the same value, while rectangle
// is standard with 0x7 added.
constexpr StyleWord kStyleWords[] = {
    { kQVButtonStyleStandard, 0xE0000260 },
    { kQVButtonStyleRoundRect, 0x40000261 },
    { kQVButtonStyleCheckbox, 0x3 },
    { kQVButtonStyleRadio, 0x4 },
    { kQVButtonStyleMenu, 0x20000265 },
    { kQVButtonStyleOval, 0x40000006 },
    { kQVButtonStyleRectangle, 0xE0000267 },
    { kQVButtonStylePopup, 0x20000265 },
    { kQVButtonStyleTransparent, 0x200 },
    { kQVButtonStyleShadow, 0xE00002E0 },
    { kQVButtonStyleOpaque, 0x60000240 },
};

// Whether the card of the id shows the control (through its layers).
bool CardShows(QVStack& stack, uint32_t card_id, const QVObject& control)
{
    // A card id that the stack cannot find counts as not showing the control, which lets
    // PurgeCardData drop records of cards that are gone.
    QVCard* card = stack.FindCardByIdRaw(card_id);
    return card != nullptr && card->FindReference(&control) != nullptr;
}

// Gives the caller a reference of its own, or null for null, so that copied members can be
// released independently of the source's.
QVStringRef Retained(QVStringRef string)
{
    return string != nullptr ? QVStringRef(QVValueRetain(string)) : nullptr;
}

// Null and empty both leave the slot null, so callers can test the slot alone to set their "has"
// flags. The new value is retained before the old one is released, because both may be the same
// string and the release could otherwise free it.
void ReplaceString(QVStringRef& x_slot, QVStringRef value)
{
    QVStringRef old = x_slot;
    x_slot = value != nullptr && !QVStringIsEmpty(value) ? Retained(value) : nullptr;
    if (old != nullptr) QVValueRelease(old);
}

} // namespace

QVButton::QVButton()
    : QVControl(kQVObjectFlagsDefault | kQVButtonFlagsNew)
{
}

// Copies the settings and takes new references on the strings and the menu name. What ties a
// button to being open is left out of the list and starts fresh: the opened icon image, the
// mnemonic registration with its stack, and the combobox entry.
QVButton::QVButton(const QVButton& other)
    : QVControl(other)
    , m_label(Retained(other.m_label))
    , m_menuName(other.m_menuName != nullptr ? QVNameRef(QVValueRetain(other.m_menuName)) : nullptr)
    , m_menuText(Retained(other.m_menuText))
    , m_acceleratorText(Retained(other.m_acceleratorText))
    , m_menuHistory(other.m_menuHistory)
    , m_menuLines(other.m_menuLines)
    , m_acceleratorKey(other.m_acceleratorKey)
    , m_labelWidth(other.m_labelWidth)
    , m_family(other.m_family)
    , m_menuMouseButton(other.m_menuMouseButton)
    , m_menuMode(other.m_menuMode)
    , m_acceleratorModifiers(other.m_acceleratorModifiers)
    , m_mnemonic(other.m_mnemonic)
    , m_itemKind(other.m_itemKind)
    , m_iconGravity(other.m_iconGravity)
    , m_namesFromTags(other.m_namesFromTags)
{
    if (other.m_icons != nullptr) {
        m_icons = new (std::nothrow) Icons(*other.m_icons);
        // The copy has the icon ids but has opened no image, so the id of the icon in use goes
        // back to 0 and SelectIcon will resolve one when the copy opens.
        if (m_icons != nullptr) m_icons->current = 0;
    }
    // The records form a ring, so the walk ends on meeting its first node again. Each record is
    // cloned because both buttons destroy their own ring; one that cannot be allocated is left
    // out.
    if (other.m_cardData != nullptr) {
        QVListNode* node = other.m_cardData;
        do {
            QVFieldCardData* copy
                = QVFieldCardData::CloneFrom(*static_cast<QVFieldCardData*>(node), nullptr);
            if (copy != nullptr) copy->AppendTo(m_cardData);
            node = node->GetNext();
        } while (node != other.m_cardData);
    }
}

QVButton::~QVButton()
{
    // Close does its clean-up only on the step from one to zero, so every outstanding Open has to
    // be undone. The calls after the loop repeat some of that work for a button that was not open.
    while (m_openCount > 0)
        Close();
    DestroyComboEntry();
    CloseMenu(false, true);
    FreeMenu(true);
    FreeIcons();
    if (m_acceleratorKey != 0) QVOpenStacks().RemoveAccelerator(this, nullptr);
    RemoveMnemonic();
    for (QVStringRef* slot : { &m_label, &m_menuText, &m_acceleratorText })
        if (*slot != nullptr) QVValueRelease(*slot);
    // The strings and the name go last, after the entry, the menu and the key registrations that
    // were made from them.
    if (m_menuName != nullptr) QVValueRelease(m_menuName);
    QVFieldCardDataRingDestroy(m_cardData);
}

uint32_t QVButton::GetType() const
{
    return kQVObjectTypeButton;
}

const char* QVButton::GetTypeString() const
{
    return "button";
}

bool QVButton::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnButton(*this);
}

// The caller owns the copy; null means there was no memory for it.
QVControl* QVButton::Clone()
{
    // A combobox's copy carries what its entry shows as the label.
    TakeLabelFromEntry();
    return new (std::nothrow) QVButton(*this);
}

// Checked downcast: null for a null object, for another type, and for a control that reports the
// button type but is a kept record. That last test needs only QVControl, so it comes before the
// cast to QVButton.
QVButton* QVButtonOf(QVObject* object)
{
    return object != nullptr && object->GetType() == kQVObjectTypeButton
            && !static_cast<QVControl*>(object)->IsKeptRecord()
        ? static_cast<QVButton*>(object)
        : nullptr;
}

// Shares the checks of the other overload; the const_cast is undone by the return type.
const QVButton* QVButtonOf(const QVObject* object)
{
    return QVButtonOf(const_cast<QVObject*>(object));
}

// -- Style.

uint32_t QVButton::GetScriptStyle() const
{
    // The stored style "standard" covers four script styles, told apart by flags, and the order of
    // the tests decides. Not opaque gives transparent whatever else is set; opaque with a shadow
    // gives shadow even if the border shows; opaque with just the border gives standard; opaque
    // with neither gives opaque.
    const uint32_t style = GetStyle();
    if (style == kQVButtonStyleMenu) {
        QVStack* stack = QVStackOf(*this);
        return stack != nullptr && stack->IsHCAddressing() ? kQVButtonStylePopup : style;
    }
    if (style != kQVButtonStyleStandard) return style;
    if (!Has(kQVObjectFlagOpaque)) return kQVButtonStyleTransparent;
    if (Has(kQVObjectFlagShadow)) return kQVButtonStyleShadow;
    if (Has(kQVObjectFlagShowBorder)) return kQVButtonStyleStandard;
    return kQVButtonStyleOpaque;
}

// Returns false and changes nothing when the table has no such style.
bool QVButton::SetStyleValue(uint32_t style)
{
    for (const StyleWord& word : kStyleWords) {
        if (word.style != style) continue;
        // Bits outside the cleared mask survive unless the row adds them. For example, flags 0x261
        // set to checkbox become (0x261 & ~0x6E7) | 0x3 = 0x3.
        uint32_t flags = (m_flags & ~kStyleClearedFlags) | word.flags;
        // A radio button keeps its hilite per card, so HiliteKey yields a card's id for it instead
        // of the shared key 0.
        if (style == kQVButtonStyleRadio) flags &= ~kQVButtonFlagSharedHilite;
        SetFlagsValue(flags);
        // An open combobox edits its label in its entry only while it has
        // the menu style.
        UpdateComboEntry();
        return true;
    }
    return false;
}

bool QVButton::IsMenuButton() const
{
    // A button of any style counts as a menu button once it names a menu.
    return GetStyle() == kQVButtonStyleMenu || !QVNameIsEmpty(GetMenuName());
}

// -- Fields.

QVStringRef QVButton::GetLabel() const
{
    // An open combobox's label is what its entry shows.
    if (m_comboEntry != nullptr) const_cast<QVButton*>(this)->TakeLabelFromEntry();
    if (Has(kQVButtonFlagHasLabel) && m_label != nullptr) return m_label;
    // Without a label of its own the button shows its name, which is why SetName has to register
    // the mnemonic again.
    return QVNameGetString(GetName());
}

bool QVButton::SetLabelValue(QVStringRef label)
{
    ReplaceString(m_label, label);
    // An empty label is stored as null, so setting one clears the flag and GetLabel falls back to
    // the name.
    SetFlag(m_label != nullptr, kQVButtonFlagHasLabel);
    ShowLabelInEntry();
    if (IsOpen()) {
        // The mnemonic is a position in the label, so the registered character changes with the
        // text. With position 3, "Save" registers "v" and "Sort" registers "r".
        RemoveMnemonic();
        AddMnemonic();
    }
    return true;
}

void QVButton::SetMenuNameValue(QVNameRef name)
{
    // Same order as in ReplaceString: the new name is retained before the old one is released,
    // since they can be the same name.
    QVNameRef old = m_menuName;
    m_menuName = name != nullptr && !QVNameIsEmpty(name) ? QVNameRef(QVValueRetain(name)) : nullptr;
    if (old != nullptr) QVValueRelease(old);
}

void QVButton::SetMenuTextValue(QVStringRef text)
{
    ReplaceString(m_menuText, text);
    SetFlag(m_menuText != nullptr, kQVButtonFlagHasMenuText);
}

void QVButton::SetAcceleratorTextValue(QVStringRef text)
{
    ReplaceString(m_acceleratorText, text);
}

void QVButton::SetLabelWidthValue(uint16_t width)
{
    m_labelWidth = width;
    SetFlag(width != 0, kQVButtonFlagHasLabelWidth);
}

void QVButton::SetAccelerator(uint16_t key, uint8_t modifiers)
{
    // An unchanged pair keeps its registration. Otherwise the old one is removed before the fields
    // change, and the new one is added only for an open button; Open adds it for one that is
    // closed now.
    if (key == m_acceleratorKey && modifiers == m_acceleratorModifiers) return;
    if (m_acceleratorKey != 0) QVOpenStacks().RemoveAccelerator(this, nullptr);
    m_acceleratorKey = key;
    m_acceleratorModifiers = modifiers;
    if (IsOpen() && key != 0)
        if (QVStack* stack = QVStackOf(*this)) AddAccelerators(*stack);
}

void QVButton::SetMnemonic(uint8_t mnemonic)
{
    // The old registration goes before the number changes. AddMnemonic then does nothing for 0,
    // for a closed or disabled button, or for a position past the label's end.
    RemoveMnemonic();
    m_mnemonic = mnemonic;
    AddMnemonic();
}

// Gives 0, the "no icon" id, for a slot out of range as well as for a button without icons.
uint32_t QVButton::GetIconId(QVButtonIconSlot slot) const
{
    return m_icons != nullptr && slot < kQVButtonIconCount ? m_icons->ids[slot] : 0;
}

// The block of ids exists only while at least one id is not 0: it is made by the first non-zero id
// and freed when the last one is cleared. The has-icons flag follows the block.
void QVButton::SetIconId(QVButtonIconSlot slot, uint32_t id)
{
    if (slot >= kQVButtonIconCount) return;
    if (m_icons == nullptr) {
        if (id == 0) return;
        m_icons = new (std::nothrow) Icons;
        if (m_icons == nullptr) return;
    }
    m_icons->ids[slot] = id;
    bool any = false;
    for (uint32_t value : m_icons->ids)
        any = any || value != 0;
    if (!any) FreeIcons();
    SetFlag(m_icons != nullptr, kQVButtonFlagHasIcons);
    // The changed slot may be the one on show. After FreeIcons this does nothing, since that has
    // already released the image.
    SelectIcon();
}

void QVButton::FreeIcons()
{
    // The image is released first because ReleaseIconImage also resets a field inside the block
    // that is about to be deleted.
    ReleaseIconImage();
    delete m_icons;
    m_icons = nullptr;
}

void QVButton::ReleaseIconImage()
{
    // Balances the Open made in SelectIcon. The id in use is reset too, so that SelectIcon does
    // not take the released image for the one still showing.
    if (QVObject* image = m_iconImage.GetObject()) image->Close();
    m_iconImage.SetObject(nullptr);
    if (m_icons != nullptr) m_icons->current = 0;
}

// Returns true only if the image is the one this button shows. When it is being deleted the
// reference is dropped but the id in use stays; SelectIcon notices the missing object and resolves
// the id again.
bool QVButton::ImageChanged(QVObject* image, bool deleting)
{
    if (image == nullptr || image != m_iconImage.GetObject()) return false;
    if (deleting) {
        image->Close();
        m_iconImage.SetObject(nullptr);
    }
    RedrawForState();
    return true;
}

// -- Hilites.

uint32_t QVButton::CurrentCardId() const
{
    QVStack* stack = QVStackOf(*this);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    return card != nullptr ? card->GetId() : 0;
}

// Chooses the record that holds the hilite: key 0 when all cards share it, else the given card,
// with 0 standing for the current card. With current card 12, an unshared button maps 0 to 12 and
// 7 to 7.
uint32_t QVButton::HiliteKey(uint32_t card_id) const
{
    if (Has(kQVButtonFlagSharedHilite)) return 0;
    return card_id != 0 ? card_id : CurrentCardId();
}

// Creates the record when there is none for the key, so even a read through GetHilite can add one.
// Null comes back only when memory runs out.
QVFieldCardData* QVButton::FindCardData(uint32_t key)
{
    if (m_cardData != nullptr) {
        QVListNode* node = m_cardData;
        do {
            auto* record = static_cast<QVFieldCardData*>(node);
            if (record->GetId() == key) return record;
            node = node->GetNext();
        } while (node != m_cardData);
    }
    auto* record = new (std::nothrow) QVFieldCardData(key);
    if (record != nullptr) record->AppendTo(m_cardData);
    return record;
}

uint32_t QVButton::CountCardData() const
{
    uint32_t count = 0;
    if (m_cardData == nullptr) return 0;
    QVListNode* node = m_cardData;
    do {
        count++;
        node = node->GetNext();
    } while (node != m_cardData);
    return count;
}

// Not const, because the lookup can add a record and moves the ring's start. ResetCardData depends
// on that start: the record it keeps is the first one.
bool QVButton::GetHilite(uint32_t card_id)
{
    QVFieldCardData* record = FindCardData(HiliteKey(card_id));
    if (record == nullptr) return false;
    // The record asked for last is found first next time.
    m_cardData = record;
    return record->HasHilite();
}

// Changes the state bits only. With a stored false, a mixed button is left as it is, so callers
// that want the stored value to win, such as Open and SetCardData, clear the mixed bit beforehand.
void QVButton::ReadHiliteIntoState(bool stored)
{
    // A stored true is a plain hilite; mixed lives only in the state.
    if (stored)
        m_stateFlags = (m_stateFlags | kQVButtonStateHilited) & ~kQVButtonStateMixed;
    else if ((m_stateFlags & kQVButtonStateMixed) == 0)
        m_stateFlags &= ~kQVButtonStateHilited;
}

// Returns whether the visible state changed, not whether the record did. Setting the hilite for
// another card, or on a closed button, updates the record and still returns false.
bool QVButton::SetHilite(uint32_t card_id, QVButtonHilite state)
{
    const uint32_t current = CurrentCardId();
    const uint32_t key = HiliteKey(card_id);
    QVFieldCardData* record = FindCardData(key);
    if (record == nullptr) return false;
    // Mixed is stored as true, since a record holds a plain yes or no. The state then has the
    // mixed bit alone, and the next Open reads the record back as an ordinary hilite.
    const bool stored = state != QVButtonHilite::Off;
    if (record->HasHilite() != stored) {
        record->SetHilite(stored);
        MarkStackEdited(kQVPropertyHilite);
    }
    // The change concerns what is on screen when it is for the current card, named or given as 0,
    // or when the key is the shared one.
    const bool on_current = card_id == 0 || card_id == current || key == 0;
    if (!IsOpen() || !on_current) return false;
    const uint32_t before = m_stateFlags;
    m_stateFlags &= ~(kQVButtonStateHilited | kQVButtonStateMixed);
    if (state == QVButtonHilite::On) m_stateFlags |= kQVButtonStateHilited;
    if (state == QVButtonHilite::Mixed) m_stateFlags |= kQVButtonStateMixed;
    return before != m_stateFlags;
}

void QVButton::SetHiliteAndRedraw(uint32_t card_id, QVButtonHilite state)
{
    if (!SetHilite(card_id, state)) return;
    // The icon is chosen before the redraw because the hilite may select a different one.
    SelectIcon();
    RedrawForState();
}

// The caller owns the result in every case: a new empty record when none is found, a clone, or the
// record itself taken out of the ring. The shared record is cloned even when no copy was asked
// for, because other cards still need it. Unlike in HiliteKey, a card id of 0 is not replaced by
// the current card.
QVFieldCardData* QVButton::GetCardData(uint32_t card_id, bool copy)
{
    const uint32_t key = Has(kQVButtonFlagSharedHilite) ? 0 : card_id;
    QVFieldCardData* found = nullptr;
    if (m_cardData != nullptr) {
        QVListNode* node = m_cardData;
        do {
            auto* record = static_cast<QVFieldCardData*>(node);
            if (record->GetId() == key) {
                found = record;
                break;
            }
            node = node->GetNext();
        } while (node != m_cardData);
    }
    if (found == nullptr) return new (std::nothrow) QVFieldCardData(key);
    if (copy || key == 0) return QVFieldCardData::CloneFrom(*found, nullptr);
    found->RemoveFrom(m_cardData);
    return found;
}

// Takes over the record, which must not be in a ring already. A record with the same key is
// deleted first, so that a key stays unique in the ring.
void QVButton::SetCardData(QVFieldCardData* record, uint32_t card_id)
{
    if (record == nullptr) return;
    const uint32_t key = Has(kQVButtonFlagSharedHilite) ? 0 : card_id;
    if (m_cardData != nullptr) {
        QVListNode* node = m_cardData;
        do {
            auto* existing = static_cast<QVFieldCardData*>(node);
            if (existing->GetId() == key) {
                existing->RemoveFrom(m_cardData);
                delete existing;
                break;
            }
            node = node->GetNext();
        } while (node != m_cardData);
    }
    record->SetId(key);
    record->AppendTo(m_cardData);
    if (!IsOpen()) return;
    const uint32_t before = m_stateFlags;
    // Clearing the mixed bit first makes ReadHiliteIntoState follow the new record for false as
    // well as for true.
    m_stateFlags &= ~kQVButtonStateMixed;
    ReadHiliteIntoState(record->HasHilite());
    if (before != m_stateFlags) RedrawForState();
}

// Drops the records of cards that do not show this button. Record 0 stays; a shared button, or one
// without a stack, loses all the others.
void QVButton::PurgeCardData()
{
    // The outermost control decides which cards show this button.
    const QVObject* outer = this;
    while (outer->GetParent() != nullptr && outer->GetParent()->GetType() == kQVObjectTypeGroup)
        outer = outer->GetParent();
    QVStack* stack = QVStackOf(*this);
    if (m_cardData == nullptr) return;
    QVListNode* node = m_cardData;
    // The end is fixed before anything is removed, since a removal can move the ring's start and a
    // comparison with it would no longer stop the loop. The next node is likewise read before its
    // predecessor is deleted.
    QVListNode* last = m_cardData->GetPrev();
    for (;;) {
        QVListNode* next = node->GetNext();
        const bool at_end = node == last;
        auto* record = static_cast<QVFieldCardData*>(node);
        if (record->GetId() != 0
            && (Has(kQVButtonFlagSharedHilite) || stack == nullptr
                || !CardShows(*stack, record->GetId(), *outer))) {
            record->RemoveFrom(m_cardData);
            delete record;
        }
        // The start becomes null when the last record has been removed, and then there is no node
        // left to go on to.
        if (at_end || m_cardData == nullptr) break;
        node = next;
    }
}

// Reduces the ring to its first record, which is the one GetHilite last returned. An unshared
// button hands that record to the current card, so the hilite last read carries over to it.
void QVButton::ResetCardData()
{
    if (m_cardData == nullptr) return;
    auto* first = static_cast<QVFieldCardData*>(m_cardData->RemoveFrom(m_cardData));
    QVFieldCardDataRingDestroy(m_cardData);
    if (!Has(kQVButtonFlagSharedHilite)) first->SetId(CurrentCardId());
    first->AppendTo(m_cardData);
}

// -- Life.

void QVButton::Open()
{
    // Read before the base class counts this Open. SelectIcon and AddMnemonic need an open button,
    // so they come after the base call.
    const bool first = m_openCount == 0;
    QVControl::Open();
    const uint32_t before = m_stateFlags;
    // This part runs on each Open, not just the first, so a button that is already open picks up
    // the hilite stored for the card that is current now.
    const bool stored = GetHilite(0);
    m_stateFlags &= ~kQVButtonStateMixed;
    ReadHiliteIntoState(stored);
    if (first || before != m_stateFlags) SelectIcon();
    if (!first) return;
    if (Has(kQVButtonFlagDefault)) {
        QVStack* stack = QVStackOf(*this);
        if (QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr) {
            card->SetDefaultButton(this);
            // The card's initial default is set only if it has none, so a later default button
            // takes over the active role without replacing it.
            if (card->GetInitialDefaultButton() == nullptr) card->SetInitialDefaultButton(this);
        }
        m_stateFlags |= kQVButtonStateActiveDefault;
    }
    AddMnemonic();
    UpdateComboEntry();
    if (m_acceleratorKey != 0)
        if (QVStack* stack = QVStackOf(*this)) AddAccelerators(*stack);
}

void QVButton::Close()
{
    // Only the last Close takes the registrations back, and it does so before the base call, while
    // the button still counts as open.
    if (m_openCount == 1) {
        ReleaseIconImage();
        m_stateFlags &= ~kQVButtonStateActiveDefault;
        if (QVStack* stack = QVStackOf(*this)) {
            if (QVCard* card = stack->GetCurrentCard()) card->ClearDefaultButton(this);
        }
        RemoveMnemonic();
        DestroyComboEntry();
        if (m_acceleratorKey != 0) QVOpenStacks().RemoveAccelerator(this, nullptr);
        m_hover = false;
    }
    QVControl::Close();
}

void QVButton::SetName(QVExecContext& context, uint32_t part, QVNameRef name)
{
    QVControl::SetName(context, part, name);
    // A rejected name leaves the mnemonic registered as it was.
    if (context.HasError()) return;
    RemoveMnemonic();
    AddMnemonic();
}

// Registers the mnemonic at most once, and only for an open, enabled button whose label is long
// enough. Leaving early keeps m_mnemonicAdded false, so a later call can try again.
void QVButton::AddMnemonic()
{
    if (!IsOpen() || m_mnemonic == 0 || Has(kQVObjectFlagDisabled) || m_mnemonicAdded) return;
    QVStringRef label = GetLabel();
    if (label == nullptr || QVStringGetLength(label) < m_mnemonic) return;
    QVStack* stack = QVStackOf(*this);
    if (stack == nullptr) return;
    QVStringRef key = nullptr;
    // Positions count from 1: mnemonic 1 is the character at index 0, and 0 means none.
    if (!QVStringCopySubstring(label, QVRangeMake(uint32_t(m_mnemonic - 1), 1), &key)) return;
    stack->AddMnemonic(this, key);
    const QVChar unit = QVStringGetCharAtIndex(label, uint32_t(m_mnemonic - 1));
    QVValueRelease(key);
    // A button with a menu is also registered with the list of open stacks, by its case-folded key
    // code.
    if (m_menuText != nullptr || m_menuName != nullptr)
        QVOpenStacks().AddMnemonic(this, QVKeyCodeFoldCase(unit));
    // The stack is remembered so that RemoveMnemonic goes to the one that got the key, even if the
    // button has since moved to another stack.
    m_keyStack.SetObject(stack);
    m_mnemonicAdded = true;
}

void QVButton::RemoveMnemonic()
{
    if (!m_mnemonicAdded) return;
    m_mnemonicAdded = false;
    if (auto* stack = static_cast<QVStack*>(m_keyStack.GetObject())) stack->RemoveMnemonic(this);
    QVOpenStacks().RemoveMnemonic(this);
    m_keyStack.SetObject(nullptr);
}

void QVButton::AddAccelerators(QVStack& stack)
{
    if (m_acceleratorKey == 0) return;
    QVOpenStacks().AddAccelerator(this, &stack, m_acceleratorKey, m_acceleratorModifiers);
}

void QVButton::RemoveAccelerators(QVStack& stack)
{
    if (m_acceleratorKey == 0) return;
    QVOpenStacks().RemoveAccelerator(this, &stack);
}

// -- Icons.

void QVButton::SelectIcon()
{
    // Opening an image is left until the button is open; Open calls this again.
    if (!IsOpen() || m_icons == nullptr) return;
    const bool hovering = m_hover && PointerInside();
    // Bit 0 of the mouse-button state: the primary button is down.
    const bool held = (g_mouseButtonState & 1u) != 0;
    uint32_t slot = kQVButtonIconPlain;
    // The hover icon stands in only while the pointer is inside and a hover id is set; otherwise
    // the state's own icon is used.
    auto hover_or = [&](uint32_t fallback) {
        return hovering && m_icons->ids[kQVButtonIconHover] != 0 ? uint32_t(kQVButtonIconHover)
                                                                 : fallback;
    };
    // The first matching state wins: disabled, armed, hilited, then visited or plain. An armed
    // button shows the hilited icon while the mouse button is down, and the hover or armed icon
    // once it is up.
    if (Has(kQVObjectFlagDisabled))
        slot = kQVButtonIconDisabled;
    else if (InState(kQVButtonStateArmed))
        slot = held ? kQVButtonIconHilited : hover_or(kQVButtonIconArmed);
    else if (IsHilited())
        slot = kQVButtonIconHilited;
    else
        slot = hover_or(InState(kQVButtonStateVisited) ? kQVButtonIconVisited : kQVButtonIconPlain);
    uint32_t id = m_icons->ids[slot];
    // A slot without an id falls back to the plain icon: with ids plain 100 and disabled 0, a
    // disabled button shows 100.
    if (id == 0) id = m_icons->ids[kQVButtonIconPlain];
    // Keeps the present image when the id is the same, which avoids closing and opening it again.
    // An id whose image was not found, or was deleted, is looked up afresh on each call.
    if (id == m_icons->current && (id == 0 || m_iconImage.GetObject() != nullptr)) return;
    ReleaseIconImage();
    // Set after the release, because ReleaseIconImage puts this back to 0.
    m_icons->current = id;
    QVObject* image = id != 0 ? ResolveImageById(id) : nullptr;
    if (image == nullptr) return;
    image->Open();
    m_iconImage.SetObject(image);
}

bool QVButton::ShowsOnlyIcon() const
{
    return Has(kQVButtonFlagShowIcon) && !Has(kQVButtonFlagShowName)
        && !Has(kQVObjectFlagShowBorder) && !Has(kQVObjectFlagOpaque) && !Has(kQVObjectFlagShadow);
}

bool QVButton::LockShape(QVObjectShape& r_shape)
{
    // The icon's shape stands for the button only while nothing else is drawn around it: a hilite
    // border, an arm border, a focus border or an entry brings back the whole control's shape.
    const bool icon_alone = ShowsOnlyIcon() && !(IsHilited() && Has(kQVButtonFlagHiliteBorder))
        && !(InState(kQVButtonStateArmed) && Has(kQVButtonFlagArmBorder))
        && !(IsFocused() && GetFocusBorderWidth() != 0) && m_comboEntry == nullptr;
    if (!icon_alone) return QVControl::LockShape(r_shape);
    QVObject* image = m_iconImage.GetObject();
    if (image == nullptr || image->GetType() != kQVObjectTypeImage) {
        // With no image to show, the button has an empty shape at its corner instead of failing.
        r_shape.kind = kQVObjectShapeEmpty;
        r_shape.rectangle = { m_rect.x, m_rect.y, 0, 0 };
        return true;
    }
    if (!image->LockShape(r_shape)) return false;
    // The icon is centred inside the margins, as it is drawn.
    const QVRectangle icon = image->GetRect();
    const int32_t left = GetMargin(QVMarginSide::Left), right = GetMargin(QVMarginSide::Right);
    const int32_t top = GetMargin(QVMarginSide::Top), bottom = GetMargin(QVMarginSide::Bottom);
    // For a button at x 0, width 100, with side margins of 10 and an icon 32 wide, this gives 0 +
    // 10 + 80 / 2 - 32 / 2 = 34.
    const int32_t x = m_rect.x + left + (int32_t(m_rect.width) - left - right) / 2 - icon.width / 2;
    const int32_t y = m_rect.y + top + (int32_t(m_rect.height) - top - bottom) / 2 - icon.height / 2;
    // The image gives its shape at its own position, so rectangle and mask are both moved by the
    // same distance to where the button draws it.
    const int32_t dx = x - r_shape.rectangle.x, dy = y - r_shape.rectangle.y;
    r_shape.rectangle.x = int16_t(r_shape.rectangle.x + dx);
    r_shape.rectangle.y = int16_t(r_shape.rectangle.y + dy);
    if (r_shape.kind == kQVObjectShapeMask) {
        r_shape.mask.x = int16_t(r_shape.mask.x + dx);
        r_shape.mask.y = int16_t(r_shape.mask.y + dy);
    }
    // Remembered apart from m_iconImage, so that UnlockShape returns the shape to the image that
    // lent it even if the icon has changed in between.
    m_shapeImage.SetObject(image);
    return true;
}

void QVButton::UnlockShape(QVObjectShape& shape)
{
    // When LockShape used the base class or gave an empty shape, no image is recorded and nothing
    // is unlocked here.
    if (QVObject* image = m_shapeImage.GetObject()) image->UnlockShape(shape);
    m_shapeImage.SetObject(nullptr);
}

void QVButton::RedrawForState()
{
    if (!IsOpen()) return;
    // A button that is just an icon skips the redraw when none of the listed things that vary with
    // its state is in use: borders, focus, a hilited icon with auto-hilite, a hover icon or an
    // entry.
    const bool icon_alone = ShowsOnlyIcon() && !(IsHilited() && Has(kQVButtonFlagHiliteBorder))
        && !(InState(kQVButtonStateArmed) && Has(kQVButtonFlagArmBorder)) && !IsFocused()
        && !(Has(kQVButtonFlagAutoHilite) && GetIconId(kQVButtonIconHilited) != 0)
        && GetIconId(kQVButtonIconHover) == 0 && m_comboEntry == nullptr;
    if (icon_alone) return;
    if (QVStack* stack = QVStackOf(*this)) stack->DirtyRect(GetEffectiveRect());
}

void QVButton::RedrawGrown()
{
    if (!IsOpen()) return;
    if (QVStack* stack = QVStackOf(*this)) {
        QVRectangle rect = GetEffectiveRect();
        // Marks four pixels more on each side: a rectangle at (100, 50) of 80 by 20 becomes (96,
        // 46) of 88 by 28.
        const int32_t grow = 4;
        rect.x = int16_t(rect.x - grow);
        rect.y = int16_t(rect.y - grow);
        rect.width = uint16_t(rect.width + 2 * grow);
        rect.height = uint16_t(rect.height + 2 * grow);
        stack->DirtyRect(rect);
    }
}

// -- Geometry and theme.

uint32_t QVButton::GetFocusBorderWidth() const
{
    uint32_t width = 0;
    if (InState(kQVButtonStateActiveDefault)) width = g_properties.look_and_feel == 5 ? 1 : 4;
    if (g_properties.look_and_feel == 2 && IsFocused()
        && (Has(kQVObjectFlagShowBorder) || !Has(kQVButtonFlagAutoArm))
        && (GetLookFlags() & kQVLookFlagFocusBorderHidden) == 0
        && !(GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuTabbed))
        width += kQVButtonMotifFocusWidth;
    return width;
}

uint32_t QVButton::GetThemeClass() const
{
    // A class set on the button wins over the one derived from its style. After that, checkbox and
    // radio are tested before the menu style, whose mode then picks the class.
    if (GetThemeClassValue() != 0) return GetThemeClassValue();
    if (IsCheckbox()) return kThemeClassCheckbox;
    if (IsRadio()) return kThemeClassRadio;
    if (GetStyle() != kQVButtonStyleMenu)
        return m_itemKind == 0 ? kThemeClassPush : kThemeClassMenu;
    switch (m_menuMode) {
    case kQVButtonMenuTabbed:
        return kThemeClassTabbed;
    case kQVButtonMenuPulldown:
        return kThemeClassPulldown;
    case kQVButtonMenuPopup:
        return kThemeClassPopup;
    case kQVButtonMenuOption:
        return kThemeClassOption;
    case kQVButtonMenuCombobox:
        return kThemeClassCombobox;
    default:
        return kThemeClassMenu;
    }
}

uint32_t QVButton::GetThemeState() const
{
    return GetThemeStateForPart(0);
}

uint32_t QVButton::GetThemeStateForPart(uint32_t part) const
{
    // The part matters only for a radio button's mark, which shows as pressed whenever it is
    // hilited.
    const bool radio = part == kQVThemeWidgetRadioButton;
    const bool hilited = IsHilited();
    const bool selected = InState(kQVObjectStateSelected);
    const bool inside = PointerInside();
    uint32_t state = 0;
    if (Has(kQVObjectFlagDisabled))
        state = kThemeStateDisabled;
    else if (InState(kQVControlStateHeld) && !selected && inside && !PointerInEntry()
        && (!radio || hilited))
        state = kThemeStatePressed;
    if (hilited) state |= kThemeStateHilited;
    if (!selected && inside && m_hover) state |= kThemeStateHover;
    if (IsFocused()) state |= kThemeStateFocused;
    // This applies to a disabled button too: disabled, hilited and pressed give 0x1 | 0x4 | 0x2 =
    // 0x7. A plain push button held and hovered gives 0x2 | 0x10 = 0x12.
    if (radio && hilited) state |= kThemeStatePressed;
    return state;
}

// -- Searches.

QVControl* QVButton::FindByOrdinal(uint32_t type, uint32_t& x_counter)
{
    // The counter is the number of matches still to pass. Starting at 2, the first two pulldown
    // buttons lower it to 1 and 0 and return null, and the third finds 0 and is returned.
    if (type == kTypeMenu && m_menuMode == kQVButtonMenuPulldown
        && GetStyle() == kQVButtonStyleMenu)
        return x_counter-- == 0 ? this : nullptr;
    return QVControl::FindByOrdinal(type, x_counter);
}

QVControl* QVButton::FindByName(uint32_t type, QVNameRef name)
{
    // A pulldown menu button answers for the menu type under its own name and does not ask the
    // base class.
    if (type == kTypeMenu && m_menuMode == kQVButtonMenuPulldown
        && GetStyle() == kQVButtonStyleMenu)
        return name != nullptr && QVUtilMatchObjectName(name, type, GetName()) ? this : nullptr;
    return QVControl::FindByName(type, name);
}

bool QVButton::CountUpTo(uint32_t type, const QVControl* target, uint32_t& x_counter)
{
    // Uses the same condition as the two searches, so that counting and finding agree on which
    // buttons are menus.
    if (type == kTypeMenu && m_menuMode == kQVButtonMenuPulldown
        && GetStyle() == kQVButtonStyleMenu)
        x_counter++;
    return QVControl::CountUpTo(type, target, x_counter);
}

// -- Families seen from the card.

QVStringRef QVButtonCopySelectedInFamily(QVCard& card, bool background, uint32_t family)
{
    constexpr uint32_t kLayerBackground = 45;
    constexpr uint32_t kLayerCard = 46;
    const uint32_t layer = background ? kLayerBackground : kLayerCard;
    const uint32_t count = card.CountControls(kQVObjectTypeButton, layer);
    for (uint32_t index = 0; index < count; index++) {
        QVButton* button = QVButtonOf(card.FindControlByIndex(kQVObjectTypeButton, index, layer));
        // The hilite is read for this card's id, so an unshared button is judged by its record for
        // this card, whichever card is current.
        if (button == nullptr || button->GetFamily() != family || !button->GetHilite(card.GetId()))
            continue;
        QVStringRef text = nullptr;
        QVStringFormat(&text, background ? "bkgnd button %d" : "card button %d",
            int(card.GetControlPosition(*button, kQVObjectTypeButton, layer)));
        return text;
    }
    return QVStringRef(QVValueRetain(kQVEmptyString));
}

// -- The services.

namespace {

// False means only that the object is not a button; whether the key had any effect is not
// reported.
bool ServiceActivate(QVObject& object, QVStringRef key)
{
    QVButton* button = QVButtonOf(&object);
    if (button == nullptr) return false;
    button->Activate(key, 0);
    return true;
}

bool ServiceGetHilite(const QVObject& object, uint32_t card_id)
{
    // GetHilite can add a record and move the ring's start, so the const of the service's
    // signature has to be cast away.
    auto* button = const_cast<QVButton*>(QVButtonOf(&object));
    return button != nullptr && button->GetHilite(card_id);
}

// A yes-or-no service: it can set on or off but not mixed, and objects that are not buttons are
// ignored.
void ServiceSetHilite(QVObject& object, uint32_t card_id, bool hilite)
{
    if (QVButton* button = QVButtonOf(&object))
        button->SetHiliteAndRedraw(card_id, hilite ? QVButtonHilite::On : QVButtonHilite::Off);
}

QVStringRef ServiceCopyMenuText(const QVObject& object)
{
    const QVButton* button = QVButtonOf(&object);
    if (button == nullptr) return nullptr;
    // A name that is shown and not empty comes before the label. The caller gets a reference to
    // release, or null when there is no text.
    QVStringRef text = button->Has(kQVButtonFlagShowName) && !QVNameIsEmpty(button->GetName())
        ? QVNameGetString(button->GetName())
        : button->GetOwnLabel();
    return text != nullptr ? QVStringRef(QVValueRetain(text)) : nullptr;
}

QVObject* ServiceGetCascadeMenu(const QVObject& object)
{
    const QVButton* button = QVButtonOf(&object);
    // Menus of buttons in other modes are not reported, even if they have one.
    if (button == nullptr || button->GetMenuMode() != kQVButtonMenuCascade) return nullptr;
    return button->GetMenuStack();
}

bool ServiceIsCascade(const QVObject& object)
{
    const QVButton* button = QVButtonOf(&object);
    return button != nullptr && button->GetMenuMode() == kQVButtonMenuCascade;
}

// The two results are written only when true is returned; key 0 means that the button has no
// accelerator.
bool ServiceGetAccelerator(const QVObject& object, uint32_t& r_key, uint8_t& r_modifiers)
{
    const QVButton* button = QVButtonOf(&object);
    if (button == nullptr || button->GetAcceleratorKey() == 0) return false;
    r_key = button->GetAcceleratorKey();
    r_modifiers = button->GetAcceleratorModifiers();
    return true;
}

bool ServiceIsRadioStyle(const QVObject& object)
{
    const QVButton* button = QVButtonOf(&object);
    return button != nullptr && button->IsRadio();
}

} // namespace

void QVButtonInstallServices()
{
    // Value-initialised, so a service that is not assigned below is null.
    QVButtonServices services {};
    services.activate = ServiceActivate;
    services.get_hilite = ServiceGetHilite;
    services.set_hilite = ServiceSetHilite;
    services.copy_menu_text = ServiceCopyMenuText;
    services.get_cascade_menu = ServiceGetCascadeMenu;
    services.is_cascade = ServiceIsCascade;
    services.get_accelerator = ServiceGetAccelerator;
    services.is_radio_style = ServiceIsRadioStyle;
    QVButtonServicesInstall(services);
}
