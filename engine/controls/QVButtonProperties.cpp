// The button's property table: style, the arm and hilite flags, the label,
// the menu's text, mode, history, name and lines, the accelerator and
// mnemonic, the icons, the hilite, the formatted size, and the enabled,
// disabled and hilite state of the menu items on lines of the text.

#include "QVButton.h"

#include "QVButtonMenu.h"

#include "QVCard.h"
#include "QVObjectProperties.h"
#include "QVStack.h"

#include "QVChunkMark.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVNumberForms.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The cast is unchecked, so the rows below may be used only with targets whose object is a button.
QVButton& ButtonOf(const QVPropertyTarget& target)
{
    return *static_cast<QVButton*>(target.object);
}

// Gives the caller a reference of its own and turns null into the empty string, so the text
// getters need no null case.
QVStringRef Retain(QVStringRef text)
{
    return QVStringRef(QVValueRetain(text != nullptr ? text : kQVEmptyString));
}

// -- Enumerations and sets.

const QVEnumEntry kStyleEntries[] = {
    { "standard", kQVButtonStyleStandard, 0 },
    { "", kQVButtonStyleStandard, 1 },
    { "menu", kQVButtonStyleMenu, 0 },
    { "popup", kQVButtonStylePopup, 0 },
    { "checkbox", kQVButtonStyleCheckbox, 0 },
    { "radiobutton", kQVButtonStyleRadio, 0 },
    { "roundrect", kQVButtonStyleRoundRect, 0 },
    { "rectangle", kQVButtonStyleRectangle, 0 },
    { "oval", kQVButtonStyleOval, 0 },
    { "transparent", kQVButtonStyleTransparent, 0 },
    { "shadow", kQVButtonStyleShadow, 0 },
    { "opaque", kQVButtonStyleOpaque, 0 },
};
// The empty name is the way to write no menu mode at all. Values must fit in 8 bits, because the
// setter narrows them to uint8_t.
const QVEnumEntry kMenuModeEntries[] = {
    { "tabbed", kQVButtonMenuTabbed, 0 },
    { "pulldown", kQVButtonMenuPulldown, 0 },
    { "popup", kQVButtonMenuPopup, 0 },
    { "option", kQVButtonMenuOption, 0 },
    { "cascade", kQVButtonMenuCascade, 0 },
    { "combobox", kQVButtonMenuCombobox, 0 },
    { "", kQVButtonMenuNone, 0 },
};
// The numbers do not follow the order of the rows: "right" is 3 and "top" is 2. The setter narrows
// them to int8_t.
const QVEnumEntry kGravityEntries[] = {
    { "", 0, 0 },
    { "left", 1, 0 },
    { "right", 3, 0 },
    { "bottom", 4, 0 },
    { "top", 2, 0 },
    { "topLeft", 5, 0 },
    { "topRight", 6, 0 },
    { "bottomLeft", 7, 0 },
    { "bottomRight", 8, 0 },
    { "center", 9, 0 },
    { "resize", 10, 0 },
    { "resizeAspect", 11, 0 },
    { "resizeAspectFill", 12, 0 },
};
// The hilite reads true or false; "mixed" sets the third state.
const QVEnumEntry kHiliteEntries[] = {
    { "false", uint32_t(QVButtonHilite::Off), 0 },
    { "true", uint32_t(QVButtonHilite::On), 0 },
    { "mixed", uint32_t(QVButtonHilite::Mixed), 0 },
};
// These two masks must match the bit positions given to "command" and "option" in the table below,
// 4 and 5; SetAcceleratorModifiers uses them to fold those bits into others.
constexpr uint32_t kModifierCommand = 1u << 4;
constexpr uint32_t kModifierOption = 1u << 5;
const QVSetEntry kModifierEntries[] = {
    { "shift", 0 },
    { "control", 1 },
    { "command", 4 },
    { "alt", 2 },
    { "option", 5 },
};
// Fills a descriptor with its name, entry count and entries in that order. The count comes from
// sizeof, so the argument must be the array itself and not a pointer to it.
#define QV_TABLE(name, entries)                                                                    \
    {                                                                                              \
        name, sizeof entries / sizeof entries[0], entries                                          \
    }
const QVEnumDescriptor kStyleType = QV_TABLE("Interface.ButtonStyle", kStyleEntries);
const QVEnumDescriptor kMenuModeType = QV_TABLE("Interface.ButtonMenuMode", kMenuModeEntries);
const QVEnumDescriptor kGravityType = QV_TABLE("Interface.ButtonGravity", kGravityEntries);
const QVEnumDescriptor kHiliteType = QV_TABLE("Interface.TriState", kHiliteEntries);
const QVSetDescriptor kModifiersType
    = QV_TABLE("Interface.AcceleratorModifiers", kModifierEntries);
#undef QV_TABLE

// -- Icons: an image id, or a name resolved when set.

struct ButtonIcon {
    // Kind 0 uses the id and leaves the name null; kind 1 holds an owned name that FreeIcon
    // releases.
    uint32_t kind;
    uint32_t id;
    QVStringRef name;
};

// Text that reads as an unsigned number becomes an id, so "1005" is id 1005 and an image whose
// name is all digits can't be reached by that name. Everything else, the empty text included, is
// kept as a name. Parsing never fails; a name without an image only shows in SetIcon.
bool ParseIcon(QVExecContext&, QVStringRef text, void* r_value)
{
    auto& icon = *static_cast<ButtonIcon*>(r_value);
    uint32_t id = 0;
    if (QVUtilStringToUInt32(text, id)) {
        icon = { 0, id, nullptr };
        return true;
    }
    icon = { 1, 0, Retain(text) };
    return true;
}

// Only the id is written, as GetIcon fills in kind 0 and an id even for an icon that was set by
// name.
bool FormatIcon(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    const auto& icon = *static_cast<const ButtonIcon*>(value);
    if (!QVStringFormat(&r_text, "%d", int32_t(icon.id))) {
        context.ThrowOutOfMemory();
        return false;
    }
    return true;
}

void FreeIcon(QVExecContext&, void* value)
{
    auto& icon = *static_cast<ButtonIcon*>(value);
    if (icon.kind == 1 && icon.name != nullptr) QVValueRelease(icon.name);
    // Clearing the name makes a second call on the same value do nothing.
    icon.name = nullptr;
}

const QVCustomTypeDescriptor kIconType
    = { "Interface.ButtonIcon", sizeof(ButtonIcon), ParseIcon, FormatIcon, FreeIcon };

// One instance per icon slot. The value owns no name, so there is nothing in it to release.
template<QVButtonIconSlot Slot>
void GetIcon(QVExecContext&, const QVPropertyTarget& target, void* r_value)
{
    *static_cast<ButtonIcon*>(r_value) = { 0, ButtonOf(target).GetIconId(Slot), nullptr };
}

// The image of that name on the button's stack's current card, 0 for none.
uint32_t ImageIdNamed(QVButton& button, QVStringRef name)
{
    QVStack* stack = QVStackOf(button);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    QVNameRef key = nullptr;
    // Without a current card, or if the name can't be made, the answer is 0, the same as for a
    // name that matches no image.
    if (card == nullptr || !QVNameCreate(name, &key)) return 0;
    QVControl* image = card->FindControlByNameOrNumber(kQVObjectTypeImage, key, 0);
    QVValueRelease(key);
    return image != nullptr ? image->GetId() : 0;
}

// A name is resolved once, here, and only the id is stored, so a later change of the image's name
// does not alter the button. A name that matches nothing gives 0 and thereby clears the slot.
template<QVButtonIconSlot Slot>
void SetIcon(QVExecContext&, const QVPropertyTarget& target, const void* value)
{
    QVButton& button = ButtonOf(target);
    const auto& icon = *static_cast<const ButtonIcon*>(value);
    const uint32_t id = icon.kind == 1 ? ImageIdNamed(button, icon.name) : icon.id;
    if (id == button.GetIconId(Slot)) return;
    button.SetIconId(Slot, id);
    // All slots are looked at again after the change, because the two flags speak for the whole
    // set: clearing the hover icon keeps them on while the plain icon is not 0, and clearing the
    // last icon turns both off. Setting a new icon therefore also turns the show icon flag back on
    // if a script had turned it off.
    bool any = false;
    for (uint32_t slot = 0; slot < kQVButtonIconCount; slot++)
        any = any || button.GetIconId(QVButtonIconSlot(slot)) != 0;
    button.SetFlag(any, kQVButtonFlagShowIcon | kQVButtonFlagHasIcons);
    button.SelectIcon();
    button.RedrawForState();
}

// -- Flags.

template<uint32_t Bit> void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = ButtonOf(target).Has(Bit);
}

// A flag that changes how the button draws; those of the layer's looks
// redraw its layer too.
template<uint32_t Bit, bool Layer>
void SetFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVButton& button = ButtonOf(target);
    // An unchanged flag returns early and so costs no redraw. On a closed button the flag is
    // stored and the drawing left out.
    if (button.Has(Bit) == value) return;
    button.SetFlag(value, Bit);
    if (!button.IsOpen()) return;
    if (Layer)
        button.InvalidateAll();
    else
        button.RedrawForState();
}

template<uint32_t Bit> void GetState(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = ButtonOf(target).InState(Bit);
}

// Armed and visited each have an icon slot of their own, so the icon is selected again before the
// redraw.
template<uint32_t Bit> void SetState(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVButton& button = ButtonOf(target);
    if (button.InState(Bit) == value) return;
    button.SetStateBit(value, Bit);
    button.SelectIcon();
    button.RedrawForState();
}

// -- Style, mode and hilite.

void GetStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ButtonOf(target).GetScriptStyle();
}

void SetStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVButton& button = ButtonOf(target);
    // A style that the button does not take, or that changes nothing for it, is reported as false
    // and leaves the screen alone.
    if (!button.SetStyleValue(value)) return;
    if (button.IsOpen()) button.InvalidateAll();
}

void GetMenuMode(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ButtonOf(target).GetMenuMode();
}

void SetMenuMode(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    ButtonOf(target).SetMenuMode(uint8_t(value));
}

// Reads the hilite for the part in the target, which is 1 or 0 here, so "mixed" is never read back
// from this property.
void GetHilite(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ButtonOf(target).GetHilite(target.partId) ? 1 : 0;
}

void SetHilite(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVButton& button = ButtonOf(target);
    const auto state = QVButtonHilite(value);
    button.SetHiliteAndRedraw(target.partId, state);
    // Only turning a radio button on clears the others of its family; turning it off or setting
    // "mixed" leaves them as they are. Its own hilite is set first.
    if (state == QVButtonHilite::On && button.IsRadio()) button.UnhiliteFamily();
}

void GetIconGravity(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = uint32_t(ButtonOf(target).GetIconGravity());
}

void SetIconGravity(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVButton& button = ButtonOf(target);
    // There is no test for an equal value, so setting the same gravity again still redraws.
    button.SetIconGravityValue(int8_t(value));
    button.RedrawForState();
}

// -- Texts.

template<bool Effective>
void GetLabel(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    const QVButton& button = ButtonOf(target);
    // An open combobox's label is what its entry shows.
    const bool entry = button.GetComboEntry() != nullptr;
    // The condition groups as (Effective || entry): the plain form answers with the button's own
    // label unless a combobox entry is open, and the effective form answers with GetLabel in both
    // cases.
    r_value = Retain(Effective || entry ? button.GetLabel() : button.GetOwnLabel());
}

void SetLabel(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    if (!ButtonOf(target).SetLabel(value)) context.ThrowOutOfMemory();
}

// Wraps a string getter as a UTF-16 data getter. The getter hands over a reference, released here
// after encoding. A null text leaves r_value untouched, and a failed encoding sets an error
// status.
template<typename Getter>
void EncodeUTF16(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value,
    Getter getter)
{
    QVStringRef text = nullptr;
    getter(context, target, text);
    if (text == nullptr) return;
    if (!QVStringEncode(text, kQVStringEncodingUTF16, false, &r_value))
        context.SetStatus(kQVExecStatusError);
    QVValueRelease(text);
}

// The reverse of EncodeUTF16. If the data can't be decoded the setter is never called, so the
// property keeps its value and only the error status is set.
template<typename Setter>
void DecodeUTF16(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value,
    Setter setter)
{
    QVStringRef text = nullptr;
    if (!QVStringDecode(value, kQVStringEncodingUTF16, false, &text)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    setter(context, target, text);
    QVValueRelease(text);
}

template<bool Effective>
void GetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    EncodeUTF16(context, target, r_value, GetLabel<Effective>);
}

void SetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value)
{
    DecodeUTF16(context, target, value, SetLabel);
}

void GetText(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    r_value = Retain(ButtonOf(target).GetMenuText());
}

// Goes through the button's full setter, so a new text also resets the history, frees the built
// menu and updates the label.
void SetText(QVExecContext&, const QVPropertyTarget& target, QVStringRef value)
{
    ButtonOf(target).SetMenuText(value);
}

void GetUnicodeText(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    EncodeUTF16(context, target, r_value, GetText);
}

void SetUnicodeText(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value)
{
    DecodeUTF16(context, target, value, SetText);
}

void GetAcceleratorText(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    r_value = Retain(ButtonOf(target).GetAcceleratorText());
}

void SetAcceleratorText(QVExecContext&, const QVPropertyTarget& target, QVStringRef value)
{
    QVButton& button = ButtonOf(target);
    // The comparison is exact, so a change of case alone counts as a change and redraws.
    if (QVStringIsEqualTo(button.GetAcceleratorText(), value, kQVStringCompareExact)) return;
    button.SetAcceleratorTextValue(value);
    button.RedrawForState();
}

void GetUnicodeAcceleratorText(
    QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    EncodeUTF16(context, target, r_value, GetAcceleratorText);
}

// -- The accelerator.

void GetAcceleratorKey(QVExecContext& context, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    const uint32_t key = ButtonOf(target).GetAcceleratorKey();
    // Keys below 256 are characters, and those from 256 up are looked up by name. Key 65 reads as
    // "A"; key 0 and a high key without a name read as no value.
    const char* name = key >= 256 ? QVButtonMenuKeyName(key) : nullptr;
    if (key == 0 || (key >= 256 && name == nullptr)) {
        r_value = nullptr;
        return;
    }
    bool made = key < 256 ? QVStringFormat(r_value, "%c", char(key))
                          : QVStringCreateWithCString(name, r_value);
    if (!made) context.ThrowOutOfMemory();
}

// No value, or an empty one, clears the key to 0. The modifiers are kept in every case.
void SetAcceleratorKey(QVExecContext&, const QVPropertyTarget& target, const QVStringRef* value)
{
    QVButton& button = ButtonOf(target);
    uint32_t key = 0;
    if (value != nullptr && !QVStringIsEmpty(*value)) {
        const uint32_t length = QVStringGetLength(*value);
        std::u16string chars(length, u'\0');
        QVStringGetChars(*value, 0, length, chars.data());
        // Only text longer than one character is tried as a key name. If the lookup gives 0, the
        // first character is used, so "a" is key 97 and an unknown name such as "Foo" becomes key
        // 70, its "F".
        key = length > 1 ? QVButtonMenuKeyFromName(chars) : 0;
        if (key == 0) key = chars[0];
    }
    button.SetAccelerator(uint16_t(std::min<uint32_t>(key, 0xFFFF)),
        button.GetAcceleratorModifiers());
}

void GetAcceleratorModifiers(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ButtonOf(target).GetAcceleratorModifiers();
}

// The folded bits are not kept: shift with command arrives as 17, bits 0 and 4; bit 4 is cleared
// and the control modifier set in its place. A later read therefore gives control and not command.
void SetAcceleratorModifiers(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    // Command is control and option is alt here.
    if ((value & kModifierCommand) != 0) value = (value & ~kModifierCommand) | kQVMenuModifierControl;
    if ((value & kModifierOption) != 0) value = (value & ~kModifierOption) | kQVMenuModifierAlt;
    QVButton& button = ButtonOf(target);
    // The key passes through unchanged, since SetAccelerator stores key and modifiers together.
    // The two folds above have already emptied bits 4 and 5.
    button.SetAccelerator(button.GetAcceleratorKey(), uint8_t(value));
}

// -- Numbers.

void GetMnemonic(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ButtonOf(target).GetMnemonic();
}

void SetMnemonic(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVButton& button = ButtonOf(target);
    // The value is capped before it is narrowed to 8 bits: 256 is stored as 255, where a plain
    // cast would turn it into 0.
    button.SetMnemonic(uint8_t(std::min<uint32_t>(value, 255)));
    button.RedrawForState();
}

void GetLabelWidth(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ButtonOf(target).GetLabelWidth();
}

void SetLabelWidth(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVButton& button = ButtonOf(target);
    // Capped for the same reason at 16 bits, so 65536 becomes 65535 and not 0.
    button.SetLabelWidthValue(uint16_t(std::min<uint32_t>(value, 65535)));
    button.RedrawForState();
}

void GetFamily(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ButtonOf(target).GetFamily();
}

void SetFamily(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    ButtonOf(target).SetFamilyValue(uint16_t(std::min<uint32_t>(value, 65535)));
}

void GetMenuHistory(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ButtonOf(target).GetMenuHistory();
}

// The value is passed on unclamped, because the right limit depends on the mode and the text,
// which the button checks itself. Scripts can run inside this call, since it may send "menuPick".
void SetMenuHistory(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    ButtonOf(target).SetMenuHistory(value);
}

// The property type is optional, but this getter always writes a number and never answers with no
// value.
void GetMenuLines(QVExecContext&, const QVPropertyTarget& target, uint32_t*& r_value)
{
    *r_value = ButtonOf(target).GetMenuLines();
}

void SetMenuLines(QVExecContext&, const QVPropertyTarget& target, const uint32_t* value)
{
    QVButton& button = ButtonOf(target);
    if (value != nullptr) {
        button.SetMenuLinesValue(uint16_t(std::min<uint32_t>(*value, 65535)));
    } else {
        // No value goes back to 5 lines. The flag is cleared after the number is set, so it ends
        // up off whatever the setter does with it.
        button.SetMenuLinesValue(5);
        button.SetFlagOff(kQVButtonFlagHasMenuLines);
    }
}

void GetMenuMouseButton(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ButtonOf(target).GetMenuMouseButton();
}

void SetMenuMouseButton(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    ButtonOf(target).SetMenuMouseButtonValue(uint8_t(std::min<uint32_t>(value, 255)));
}

// The name is retained for the caller, who has to release it.
void GetMenuName(QVExecContext&, const QVPropertyTarget& target, QVNameRef& r_value)
{
    r_value = QVNameRef(QVValueRetain(ButtonOf(target).GetMenuName()));
}

void SetMenuName(QVExecContext&, const QVPropertyTarget& target, QVNameRef value)
{
    ButtonOf(target).SetMenuNameValue(value);
}

void SetDefault(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVButton& button = ButtonOf(target);
    // The flag is the stored property, while the active default state belongs to an open button. A
    // closed button therefore changes only its flag, and an open one already in the wanted state
    // leaves the card alone.
    if (button.Has(kQVButtonFlagDefault) == value) return;
    button.SetFlag(value, kQVButtonFlagDefault);
    if (!button.IsOpen() || button.InState(kQVButtonStateActiveDefault) == value) return;
    // The card's default button is the one Return reaches when nothing has
    // the focus.
    QVStack* stack = QVStackOf(button);
    if (QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr) {
        // Turning the property off clears the card's default only if it is this button, so another
        // button that has since become the default keeps its place.
        if (value)
            card->SetDefaultButton(&button);
        else if (card->GetDefaultButton() == &button)
            card->SetDefaultButton(nullptr);
    }
    button.SetActiveDefault(value);
}

// Both sizes are computed on each read, and their rows have no setter.
template<bool Height>
void GetFormattedSize(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    QVButton& button = ButtonOf(target);
    r_value = Height ? button.GetFormattedHeight() : button.GetFormattedWidth();
}

// -- The menu items on lines of the text.

// The starts of the lines the chunk touches, last first (so that an edit
// leaves the earlier offsets as they were).
std::vector<uint32_t> LineStartsOf(QVStringRef text, uint32_t start, uint32_t finish)
{
    const uint32_t length = QVStringGetLength(text);
    // The chunk is forced into the text first: start is at most the length, and finish lies
    // between start and the length, so no index below runs past the end.
    start = std::min(start, length);
    finish = std::clamp(finish, start, length);
    uint32_t first = start;
    // Steps back to the beginning of the line that holds the chunk's start, so a chunk in the
    // middle of an item still edits the whole item. An empty chunk yields this one line.
    while (first > 0 && QVStringGetCharAtIndex(text, first - 1) != u'\n')
        first--;
    std::vector<uint32_t> starts { first };
    for (uint32_t at = start; at < finish; at++)
        if (QVStringGetCharAtIndex(text, at) == u'\n' && at + 1 < finish) starts.push_back(at + 1);
    std::reverse(starts.begin(), starts.end());
    return starts;
}

void EditItems(const QVPropertyTarget& target, QVMenuItemEdit edit)
{
    QVButton& button = ButtonOf(target);
    const auto* ref = static_cast<const QVObjectChunkRef*>(target.chunk);
    // Without a chunk there are no lines to edit, and the call does nothing.
    if (ref == nullptr) return;
    // The starts are all collected before the first edit, since EditMenuItem replaces the menu
    // text each time. Working from the last line up keeps the remaining offsets valid even if an
    // edit adds or removes characters.
    for (uint32_t start : LineStartsOf(button.GetMenuText(), ref->mark.start, ref->mark.finish))
        button.EditMenuItem(start, edit);
}

void SetItemsHilited(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    EditItems(target, value ? QVMenuItemEdit::Hilite : QVMenuItemEdit::Unhilite);
}

// Serves both "enabled" and "disabled". Setting disabled to true compares true with false and
// gives Disable; setting it to false matches and gives Enable.
template<bool Enabled>
void SetItemsEnabled(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    EditItems(target, value == Enabled ? QVMenuItemEdit::Enable : QVMenuItemEdit::Disable);
}

constexpr auto kNoEffective = QVPropertyEffectiveForm::No;
constexpr auto kPlain = QVPropertyArrayForm::No;

// A row at object level with no effective form. The descriptor is needed by the enum, set and
// custom types and stays null for the others.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, kNoEffective, kPlain,
        kQVPropertyLevelObject };
}

// A property with an effective form takes two rows with the same id: the one with 0 can be set,
// and the one with 1 is passed no setter in the table below.
constexpr QVPropertyEntry RowE(uint32_t id, uint32_t effective, QVPropertyType type,
    QVPropertyGetter getter, QVPropertySetter setter)
{
    return { id, effective, type, nullptr, getter, setter, QVPropertyEffectiveForm::Yes, kPlain,
        kQVPropertyLevelObject };
}

// Rows for a run of the text have no getter, so the state of the menu items can be set through
// them but not read.
constexpr QVPropertyEntry RowLines(uint32_t id, QVPropertySetter setter)
{
    return { id, 0, kQVPropertyTypeBool, nullptr, nullptr, setter, kNoEffective, kPlain,
        kQVPropertyLevelTextRun };
}

// The layer argument picks the setter that redraws the whole layer instead of the button's state;
// the border, show icon and show name flags use it.
template<uint32_t Bit> constexpr QVPropertyEntry FlagRow(uint32_t id, bool layer = false)
{
    return Row(id, kQVPropertyTypeBool, GetFlag<Bit>,
        layer ? QVPropertySetter(SetFlag<Bit, true>) : QVPropertySetter(SetFlag<Bit, false>));
}

// The hilite id appears twice on purpose of level: the object row sets the button's own hilite,
// and the text run row sets that of the items on the chunk's lines. The same split leaves enabled
// and disabled here only for the lines.
const QVPropertyEntry kButtonRows[] = {
    Row(kQVPropertyStyle, kQVPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
    FlagRow<kQVButtonFlagAutoArm>(kQVPropertyAutoArm),
    FlagRow<kQVButtonFlagAutoHilite>(kQVPropertyAutoHilite),
    FlagRow<kQVButtonFlagArmBorder>(kQVPropertyArmBorder, true),
    FlagRow<kQVButtonFlagArmFill>(kQVPropertyArmFill),
    FlagRow<kQVButtonFlagHiliteBorder>(kQVPropertyHiliteBorder, true),
    FlagRow<kQVButtonFlagHiliteFill>(kQVPropertyHiliteFill),
    FlagRow<kQVButtonFlagShowHilite>(kQVPropertyShowHilite),
    Row(kQVPropertyArmed, kQVPropertyTypeBool, GetState<kQVButtonStateArmed>,
        SetState<kQVButtonStateArmed>),
    FlagRow<kQVButtonFlagSharedHilite>(kQVPropertySharedHilite),
    FlagRow<kQVButtonFlagShowIcon>(kQVPropertyShowIcon, true),
    FlagRow<kQVButtonFlagShowName>(kQVPropertyShowName, true),
    RowE(kQVPropertyLabel, 0, kQVPropertyTypeString, GetLabel<false>, SetLabel),
    RowE(kQVPropertyLabel, 1, kQVPropertyTypeString, GetLabel<true>, nullptr),
    RowE(kQVPropertyUnicodeLabel, 0, kQVPropertyTypeData, GetUnicodeLabel<false>, SetUnicodeLabel),
    RowE(kQVPropertyUnicodeLabel, 1, kQVPropertyTypeData, GetUnicodeLabel<true>, nullptr),
    Row(kQVPropertyLabelWidth, kQVPropertyTypeUInt32, GetLabelWidth, SetLabelWidth),
    Row(kQVPropertyFamily, kQVPropertyTypeUInt32, GetFamily, SetFamily),
    Row(kQVPropertyVisited, kQVPropertyTypeBool, GetState<kQVButtonStateVisited>,
        SetState<kQVButtonStateVisited>),
    Row(kQVPropertyMenuHistory, kQVPropertyTypeUInt32, GetMenuHistory, SetMenuHistory),
    Row(kQVPropertyMenuLines, kQVPropertyTypeOptionalUInt32, GetMenuLines, SetMenuLines),
    Row(kQVPropertyMenuMouseButton, kQVPropertyTypeUInt32, GetMenuMouseButton, SetMenuMouseButton),
    Row(kQVPropertyMenuName, kQVPropertyTypeName, GetMenuName, SetMenuName),
    Row(kQVPropertyAcceleratorText, kQVPropertyTypeString, GetAcceleratorText, SetAcceleratorText),
    Row(kQVPropertyUnicodeAcceleratorText, kQVPropertyTypeData, GetUnicodeAcceleratorText, nullptr),
    Row(kQVPropertyAcceleratorKey, kQVPropertyTypeOptionalString, GetAcceleratorKey,
        SetAcceleratorKey),
    Row(kQVPropertyAcceleratorModifiers, kQVPropertyTypeSet, GetAcceleratorModifiers,
        SetAcceleratorModifiers, &kModifiersType),
    Row(kQVPropertyMnemonic, kQVPropertyTypeUInt32, GetMnemonic, SetMnemonic),
    Row(kQVPropertyFormattedWidth, kQVPropertyTypeInt32, GetFormattedSize<false>, nullptr),
    Row(kQVPropertyFormattedHeight, kQVPropertyTypeInt32, GetFormattedSize<true>, nullptr),
    Row(kQVPropertyDefault, kQVPropertyTypeBool, GetFlag<kQVButtonFlagDefault>, SetDefault),
    Row(kQVPropertyText, kQVPropertyTypeString, GetText, SetText),
    Row(kQVPropertyUnicodeText, kQVPropertyTypeData, GetUnicodeText, SetUnicodeText),
    Row(kQVPropertyIconGravity, kQVPropertyTypeEnum, GetIconGravity, SetIconGravity, &kGravityType),
    Row(kQVPropertyIcon, kQVPropertyTypeCustom, GetIcon<kQVButtonIconPlain>,
        SetIcon<kQVButtonIconPlain>, &kIconType),
    Row(kQVPropertyArmedIcon, kQVPropertyTypeCustom, GetIcon<kQVButtonIconArmed>,
        SetIcon<kQVButtonIconArmed>, &kIconType),
    Row(kQVPropertyDisabledIcon, kQVPropertyTypeCustom, GetIcon<kQVButtonIconDisabled>,
        SetIcon<kQVButtonIconDisabled>, &kIconType),
    Row(kQVPropertyHilitedIcon, kQVPropertyTypeCustom, GetIcon<kQVButtonIconHilited>,
        SetIcon<kQVButtonIconHilited>, &kIconType),
    Row(kQVPropertyVisitedIcon, kQVPropertyTypeCustom, GetIcon<kQVButtonIconVisited>,
        SetIcon<kQVButtonIconVisited>, &kIconType),
    Row(kQVPropertyHoverIcon, kQVPropertyTypeCustom, GetIcon<kQVButtonIconHover>,
        SetIcon<kQVButtonIconHover>, &kIconType),
    Row(kQVPropertyHilite, kQVPropertyTypeEnum, GetHilite, SetHilite, &kHiliteType),
    Row(kQVPropertyMenuMode, kQVPropertyTypeEnum, GetMenuMode, SetMenuMode, &kMenuModeType),
    RowLines(kQVPropertyHilite, SetItemsHilited),
    RowLines(kQVPropertyDisabled, SetItemsEnabled<false>),
    RowLines(kQVPropertyEnabled, SetItemsEnabled<true>),
};

const QVPropertyTable kButtonPropertyTable
    = { &kQVControlPropertyTable, sizeof kButtonRows / sizeof kButtonRows[0], kButtonRows };

} // namespace

// Counts the button's own rows and not those of the control table. A property with two rows, such
// as the label with its effective form, counts twice.
uint32_t QVButtonPropertyRowCount()
{
    return sizeof kButtonRows / sizeof kButtonRows[0];
}

// The table is a constant shared by all buttons, so the pointer stays valid and must not be freed.
const QVPropertyTable* QVButton::GetPropertyTable() const
{
    return &kButtonPropertyTable;
}
