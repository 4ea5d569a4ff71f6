// The button: push buttons, checkboxes, radio buttons and menu buttons of
// every mode (a combobox edits its label in an entry field of its own), with
// a hilite kept per card or shared, a label, icons by image id, a radio
// family, a mnemonic and an accelerator.
// A click ends in "mouseUp" (or "mouseRelease" when the release is
// outside); space and Return activate it as a click does.
#pragma once

#include "QVControl.h"

#include "QVButtonMenu.h"
#include "QVFieldCardData.h"

#include <stdint.h>
#include <vector>

class QVCard;
class QVField;
class QVImage;

// The button's meanings of the object flag word.
constexpr uint32_t kQVButtonFlagStyleMask = 0x7;
constexpr uint32_t kQVButtonFlagAlignCenter = 0x200;
constexpr uint32_t kQVButtonFlagAlignRight = 0x400;
constexpr uint32_t kQVButtonFlagAutoArm = 1u << 14;
constexpr uint32_t kQVButtonFlagAutoHilite = 1u << 15;
constexpr uint32_t kQVButtonFlagSharedHilite = 1u << 16;
constexpr uint32_t kQVButtonFlagShowIcon = 1u << 17;
constexpr uint32_t kQVButtonFlagShowName = 1u << 18;
constexpr uint32_t kQVButtonFlagDefault = 1u << 19;
constexpr uint32_t kQVButtonFlagShowHilite = 1u << 20;
constexpr uint32_t kQVButtonFlagHasLabel = 1u << 21;
constexpr uint32_t kQVButtonFlagNoMargins = 1u << 22;
constexpr uint32_t kQVButtonFlagHasMenuText = 1u << 23;
constexpr uint32_t kQVButtonFlagHasLabelWidth = 1u << 24;
constexpr uint32_t kQVButtonFlagHasIcons = 1u << 25;
constexpr uint32_t kQVButtonFlagHasMenuLines = 1u << 26;
constexpr uint32_t kQVButtonFlagArmFill = 1u << 28;
constexpr uint32_t kQVButtonFlagArmBorder = 1u << 29;
constexpr uint32_t kQVButtonFlagHiliteFill = 1u << 30;
constexpr uint32_t kQVButtonFlagHiliteBorder = 1u << 31;

// What a new button ORs into the control's flags: centred label,
// traversalOn, autoHilite, sharedHilite, showName, armBorder, hiliteFill and
// hiliteBorder.
constexpr uint32_t kQVButtonFlagsNew = 0xE005A200u;
// A button made as a menu: rectangle style, opaque, threeD, visible,
// traversalOn, showName, showHilite, armBorder.
constexpr uint32_t kQVButtonFlagsMenu = 0x20142947u;

// The button's run-time bits in the object's state word beside the base's
// (key focus, bit 4) and the control's (held, bit 5).
constexpr uint32_t kQVButtonStateHilited = 1u << 6;
constexpr uint32_t kQVButtonStateArmed = 1u << 13;
constexpr uint32_t kQVButtonStateMenuShown = 1u << 14;
constexpr uint32_t kQVButtonStateActiveDefault = 1u << 16;
constexpr uint32_t kQVButtonStateForwarded = 1u << 17;
constexpr uint32_t kQVButtonStateMixed = 1u << 20;
constexpr uint32_t kQVButtonStateVisited = 1u << 22;

// The style codes of the flag word's bits 0-2, and the words a script sets
// that are stored as flags of style 0 or 5.
enum QVButtonStyle : uint32_t {
    kQVButtonStyleStandard = 0,
    kQVButtonStyleRoundRect = 1,
    kQVButtonStyleCheckbox = 3,
    kQVButtonStyleRadio = 4,
    kQVButtonStyleMenu = 5,
    kQVButtonStyleOval = 6,
    kQVButtonStyleRectangle = 7,
    kQVButtonStylePopup = 8,
    kQVButtonStyleTransparent = 9,
    kQVButtonStyleShadow = 10,
    kQVButtonStyleOpaque = 11,
};

// The menu modes (shared with the window modes).
enum QVButtonMenuMode : uint8_t {
    kQVButtonMenuNone = 0,
    kQVButtonMenuTabbed = 1,
    kQVButtonMenuPulldown = 7,
    kQVButtonMenuPopup = 8,
    kQVButtonMenuOption = 9,
    kQVButtonMenuCascade = 10,
    kQVButtonMenuCombobox = 11,
};

// A hilite as a script sets it.
enum class QVButtonHilite : uint8_t { Off = 0, On = 1, Mixed = 2 };

// The icon ids by state, in the order the record keeps them.
enum QVButtonIconSlot : uint32_t {
    kQVButtonIconArmed = 0,
    kQVButtonIconDisabled = 1,
    kQVButtonIconHilited = 2,
    kQVButtonIconPlain = 3,
    kQVButtonIconVisited = 4,
    kQVButtonIconHover = 5,
    kQVButtonIconCount = 6,
};

// The mark of checkboxes and radio buttons, and the focus border's width
// under the Motif look.
constexpr int32_t kQVButtonMarkWidth = 13;
constexpr int32_t kQVButtonMotifFocusWidth = 2;

// Takes the picks of a button's menu in place of its "menuPick" message:
// what engine code that shows a menu of its own waits for.
class QVButtonPickReceiver {
public:
    virtual ~QVButtonPickReceiver() = default;
    virtual void Picked(QVStringRef item) = 0;
};

class QVButton : public QVControl {
public:
    QVButton();
    QVButton(const QVButton& other);
    ~QVButton() override;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    bool Accept(QVObjectVisitor& visitor) override;

    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;

    void Open() override;
    void Close() override;
    void FocusIn() override;
    bool FocusNext() override;
    bool FocusPrevious() override;
    void FocusOut() override;
    bool KeyDown(QVStringRef text, uint32_t key) override;
    bool KeyUp(QVStringRef text, uint32_t key) override;
    bool MouseMove(int32_t x, int32_t y) override;
    void MouseLeave() override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    uint32_t GetFocusBorderWidth() const override;
    void SetName(QVExecContext& context, uint32_t part, QVNameRef name) override;
    uint32_t GetThemeClass() const override;
    uint32_t GetThemeState() const override;
    // A button that shows only its icon takes the icon's shape, placed
    // where the icon shows (nothing without an icon); any other button its
    // rectangle.
    bool LockShape(QVObjectShape& r_shape) override;
    void UnlockShape(QVObjectShape& shape) override;
    // The theme state for one of the theme's parts: 1 disabled, else 2
    // pressed (a press held over the button, not in its entry, and for the
    // radio part only while hilited); with 4 hilited, 0x10 hovered, 0x20
    // focused, and 2 for the radio part while hilited.
    uint32_t GetThemeStateForPart(uint32_t part) const;
    // The current icon's image changed or goes: forgotten when asked, and
    // the button redraws; true when it was the current icon.
    bool ImageChanged(QVObject* image, bool deleting) override;
    const QVPropertyTable* GetPropertyTable() const override;
    // The rectangle; an open combobox places its entry in it.
    void SetRect(const QVRectangle& rect) override;
    // The text, enabled and selectable setters reach the combobox entry
    // too, as do the margins.
    void SetTextHeight(QVExecContext& context, uint32_t part, const uint32_t* height) override;
    void SetTextFont(QVExecContext& context, uint32_t part, QVStringRef font) override;
    void SetTextSize(QVExecContext& context, uint32_t part, const uint32_t* size) override;
    void SetTextStyle(QVExecContext& context, uint32_t part, const uint16_t* style) override;
    void SetEnabled(QVExecContext& context, uint32_t part, bool setting) override;
    void SetDisabled(QVExecContext& context, uint32_t part, bool setting) override;
    void SetCantSelect(QVExecContext& context, uint32_t part, bool setting) override;
    void SetMargin(QVMarginSide side, int16_t value) override;

    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    QVControl* Clone() override;
    QVControl* FindByOrdinal(uint32_t type, uint32_t& x_counter) override;
    QVControl* FindByName(uint32_t type, QVNameRef name) override;
    bool CountUpTo(uint32_t type, const QVControl* target, uint32_t& x_counter) override;
    void AddAccelerators(QVStack& stack) override;
    void RemoveAccelerators(QVStack& stack) override;

    // -- Style and flags.
    uint32_t GetStyle() const { return m_flags & kQVButtonFlagStyleMask; }
    // The style a script reads ("popup" under HyperCard-style addressing,
    // the transparent, shadow, standard or opaque words for style 0).
    uint32_t GetScriptStyle() const;
    // Sets the flags for a style word (clearing style, showBorder, opaque,
    // shadow and alignment first); false for a value that is no style.
    bool SetStyleValue(uint32_t style);
    bool IsRadio() const { return GetStyle() == kQVButtonStyleRadio; }
    bool IsCheckbox() const { return GetStyle() == kQVButtonStyleCheckbox; }
    bool IsMark() const { return IsRadio() || IsCheckbox(); }
    bool Has(uint32_t flag) const { return (m_flags & flag) != 0; }
    bool InState(uint32_t bit) const { return (m_stateFlags & bit) != 0; }
    void SetMenuFlags() { SetFlagsValue(kQVButtonFlagsMenu); }

    // -- Fields.
    // The label when set, else the name; lent.
    QVStringRef GetLabel() const;
    QVStringRef GetOwnLabel() const { return m_label; }
    // Null or empty clears the label and its flag. False when memory runs out.
    bool SetLabelValue(QVStringRef label);
    QVNameRef GetMenuName() const { return m_menuName != nullptr ? m_menuName : kQVEmptyName; }
    void SetMenuNameValue(QVNameRef name);
    QVStringRef GetMenuText() const { return m_menuText != nullptr ? m_menuText : kQVEmptyString; }
    void SetMenuTextValue(QVStringRef text);
    QVStringRef GetAcceleratorText() const
    {
        return m_acceleratorText != nullptr ? m_acceleratorText : kQVEmptyString;
    }
    void SetAcceleratorTextValue(QVStringRef text);
    uint16_t GetMenuHistory() const { return m_menuHistory; }
    void SetMenuHistoryValue(uint16_t history) { m_menuHistory = history; }
    uint16_t GetMenuLines() const { return m_menuLines; }
    void SetMenuLinesValue(uint16_t lines)
    {
        m_menuLines = lines;
        m_flags |= kQVButtonFlagHasMenuLines;
    }
    uint16_t GetAcceleratorKey() const { return m_acceleratorKey; }
    uint8_t GetAcceleratorModifiers() const { return m_acceleratorModifiers; }
    // Registers the new key with the open stacks (0 takes it away).
    void SetAccelerator(uint16_t key, uint8_t modifiers);
    uint16_t GetLabelWidth() const { return m_labelWidth; }
    void SetLabelWidthValue(uint16_t width);
    uint16_t GetFamily() const { return m_family; }
    void SetFamilyValue(uint16_t family) { m_family = family; }
    uint8_t GetMenuMouseButton() const { return m_menuMouseButton; }
    void SetMenuMouseButtonValue(uint8_t button) { m_menuMouseButton = button; }
    uint8_t GetMenuMode() const { return m_menuMode; }
    void SetMenuModeValue(uint8_t mode) { m_menuMode = mode; }
    uint8_t GetMnemonic() const { return m_mnemonic; }
    // Re-registers the mnemonic with the stack.
    void SetMnemonic(uint8_t mnemonic);
    uint8_t GetItemKind() const { return m_itemKind; }
    int8_t GetIconGravity() const { return m_iconGravity; }
    void SetIconGravityValue(int8_t gravity) { m_iconGravity = int8_t(gravity & 0x1F); }
    // The icon ids by slot (0 when none or without the icon record).
    uint32_t GetIconId(QVButtonIconSlot slot) const;
    // Makes the icon record when needed; all ids 0 removes it.
    void SetIconId(QVButtonIconSlot slot, uint32_t id);
    bool HasIconRecord() const { return m_icons != nullptr; }
    // The image the state chose (resolved by its id), null for none.
    QVObject* GetCurrentIcon() const { return m_iconImage.GetObject(); }
    bool IsHovering() const { return m_hover; }
    // A menu button: a menu name, a menu stack or the menu style.
    bool IsMenuButton() const;
    // A button takes the window's press, moves and release itself: it
    // hilites and arms while held (a menu button opens and tracks its
    // menu) and sends what the press makes of it.
    bool TracksBrowseMouse() const override { return true; }
    // The tab of a tabbed button under the card's x (0 the first; -1 over
    // none), and a tab's text (a new reference; null past the last).
    int32_t TabAtPoint(int32_t x) const;
    QVStringRef CopyTab(int32_t index) const;
    // Whether the platform theme draws the tabs and their pane.
    static bool ThemeDrawsTabs();
    // The tab the theme shows hovering: the engine's hovered tab while the
    // button is hovered, else -1.
    int32_t HoveredTab() const { return m_hover ? s_hoveredTab : -1; }

    // -- Menu text and history (QVButtonMenuPick.cpp).
    // Sets the menu history: pulldown, popup and cascade menus walk the
    // items to the n-th and send the path of names as the pick; the others
    // clamp n to the lines and send the new line and the previous one when
    // the history changed. Nothing with empty menu text.
    void SetMenuHistory(uint32_t history);
    // Option and combobox buttons show the history's line as their label
    // (a history past the lines becomes 1); tabbed buttons keep theirs.
    // True when the label changed.
    bool UpdateLabelFromHistory();
    // The history line's start and length in the menu text; a missing line
    // gives the text's length and 0.
    void GetHistoryRange(uint32_t& r_start, uint32_t& r_length) const;
    // A pick: "menuPick" with the text (and the previous line when given),
    // then "mouseUp" when nothing handled it.
    void MenuPick(QVStringRef text);
    // A receiver (null for none, the default) takes the menu's picks
    // without any message; the caller keeps it alive while it is set.
    void SetPickReceiver(QVButtonPickReceiver* receiver) { m_pickReceiver = receiver; }
    void SendMenuPick(QVStringRef text, QVStringRef previous);
    // The "text" setter: the menu text, the history back to 1 and the label
    // from it.
    void SetMenuText(QVStringRef text);
    // The "label" setter: false when memory runs out.
    bool SetLabel(QVStringRef label);
    void SetMenuMode(uint8_t mode);
    // Edits the markup of the item whose line starts at the offset of the
    // menu text; the text is set again when it changed.
    void EditMenuItem(uint32_t line_start, QVMenuItemEdit edit);
    // Makes the line holding the offset of the menu text the history.
    void SelectMenuLineAt(uint32_t offset);
    // The selection as the selected* functions read it: "line %d of button
    // %d", "char %d to %d of button %d" and the history's line (the label
    // of a combobox). False when memory runs out.
    bool DescribeSelectedLine(QVStringRef& r_text) const;
    bool DescribeSelectedChunk(QVStringRef& r_text) const;
    bool CopySelectedText(QVStringRef& r_text) const;

    // -- The menu (QVButtonMenuOpen.cpp). FindMenu makes sure the menu
    // stack exists (built from the menu text, or the stack the menu name
    // names; rebuilt when asked) and answers whether there is one.
    bool FindMenu(bool rebuild);
    // Drops the menu when it is not open: a built one is deleted with its
    // submenus; a named one only forgets the button.
    void FreeMenu(bool even_without_text);
    bool IsMenuOpen() const;
    QVStack* GetMenuStack() const;
    void OpenMenu(bool from_user);
    void CloseMenu(bool from_user, bool disarm) override;

    // The width a tabbed button's tabs take, and the size the label, icon
    // and marks need (0 for a closed button).
    int32_t GetTabRowWidth() const;
    int32_t GetFormattedWidth() const;
    int32_t GetFormattedHeight() const;
    // Sets or clears a bit of the run-time state word.
    void SetStateBit(bool set, uint32_t bit)
    {
        m_stateFlags = set ? (m_stateFlags | bit) : (m_stateFlags & ~bit);
    }

    // -- The combobox entry (QVButtonComboEntry.cpp): the field an open
    // combobox edits its label in. Create makes it (a copy of the field
    // template holding the label, opened and placed); Destroy takes its
    // text into the label first. Both do nothing when there is nothing to do.
    void CreateComboEntry();
    void DestroyComboEntry();
    QVField* GetComboEntry() const { return m_comboEntry; }
    // The entry's whole text becomes the label (the label flag set); an
    // empty text leaves no label.
    void TakeLabelFromEntry();
    // Where the entry lies: the button less its arrow square, inside the
    // frame.
    QVRectangle ComboEntryRect() const;
    // Makes or drops the entry as the button's style and mode now ask.
    void UpdateComboEntry();

    // -- Hilites.
    // The hilite on the card (0 the current card); shared buttons keep one.
    bool GetHilite(uint32_t card_id);
    // Stores the hilite for the card; on the current card of an open button
    // the state bits follow. True when the state bits changed.
    bool SetHilite(uint32_t card_id, QVButtonHilite state);
    // SetHilite, and a redraw for the state when the bits changed.
    void SetHiliteAndRedraw(uint32_t card_id, QVButtonHilite state);
    bool IsHilited() const { return InState(kQVButtonStateHilited); }
    // The per-card records.
    QVFieldCardData* FindCardData(uint32_t key);
    QVFieldCardData* GetCardData(uint32_t card_id, bool copy);
    void SetCardData(QVFieldCardData* record, uint32_t card_id);
    void PurgeCardData();
    void ResetCardData();
    QVListNode* GetCardDataRing() const { return m_cardData; }
    uint32_t CountCardData() const;

    // -- Behaviour.
    // Space, Return, a mnemonic or an accelerator clicks the button.
    void Activate(QVStringRef text, uint32_t key);
    void SetActiveDefault(bool on);
    void UnhiliteFamily();
    void AddMnemonic();
    void RemoveMnemonic();
    void RedrawForState();
    void SelectIcon();
    // The engine-wide record of the press in progress.
    static bool GetPressFlag() { return s_pressFlag; }
    static void SetPressFlag(bool flag) { s_pressFlag = flag; }

private:
    struct Icons {
        uint32_t ids[kQVButtonIconCount] {};
        uint32_t current { 0 };
    };

    uint32_t CurrentCardId() const;
    uint32_t HiliteKey(uint32_t card_id) const;
    void ReadHiliteIntoState(bool stored);
    bool ShowsOnlyIcon() const;
    bool PointerInside() const;
    bool PointerInEntry() const;
    // Makes the focused button's entry the field that edits (on from its
    // text's end when the focus came back); false when the button went
    // meanwhile.
    bool EntryEdits(bool refocused);
    // Gives the entry the label as its text.
    void ShowLabelInEntry();
    // The setter's result passed on to the entry (unless it left an error),
    // then the button refreshed.
    template<typename Setter>
    void PassToEntry(QVExecContext& context, Setter setter);
    void RedrawGrown();
    void ApplyReleaseHilite(bool inside);
    void SendClick(uint32_t button, bool released);
    // Makes the tab the menu history, redraws and sends "menuPick" with its
    // text and the one before, unless it is the history already, is
    // disabled or does not exist.
    void PickTab(int32_t index);
    bool TakesTraversal() const;
    // The width each tab of a tabbed button takes, in order.
    std::vector<int32_t> TabAdvances() const;
    bool MacLookDeclinesFocus() const;
    void FreeIcons();
    void ReleaseIconImage();
    void DrawIcon(QVContext& context, const QVRectangle& rect, int32_t text_height);

    QVStreamStatus LoadButtonFields(QVByteStream* stream, uint32_t version);
    QVStreamStatus LoadCardRecords(QVByteStream* stream, uint32_t version);

    // Drawing.
    QVRectangle ContentRect() const;
    void DrawFrame(QVContext& context, const QVRectangle& rect);
    void DrawLabelLines(QVContext& context, const QVRectangle& rect, const QVRectangle& dirty);
    void DrawMark(QVContext& context, const QVRectangle& rect, bool hilited);
    void DrawCheckMark(QVContext& context, const QVRectangle& rect);
    void DrawRadioMark(QVContext& context, const QVRectangle& rect);
    void DrawOptionIndicator(QVContext& context, const QVRectangle& rect);
    // The part of the content rectangle the label is laid out and clipped
    // in: an option menu the theme draws gives the theme's arrow (its metric
    // 12) the right of it.
    QVRectangle LabelArea(const QVRectangle& content) const;
    // Whether the theme drew the window's background of a "metal" stack in
    // the rectangle, which the button then does not fill.
    bool ThemeDrawsMetalBackground(QVContext& context, const QVRectangle& rect);
    void DrawComboFrame(QVContext& context, const QVRectangle& rect);
    void DrawCascadeArrow(QVContext& context, const QVRectangle& rect);
    void DrawTabs(QVContext& context, const QVRectangle& rect);
    void DrawThemedTabs(QVContext& context, const QVRectangle& rect);
    bool DrawThemedItem(QVContext& context, const QVRectangle& rect);
    void DrawMacFace(QVContext& context, const QVRectangle& rect);
    void DrawMacOutline(QVContext& context, const QVRectangle& rect);
    void DrawMacDefaultRing(QVContext& context, const QVRectangle& rect);
    void DrawMacPopupArrows(QVContext& context, const QVRectangle& square);
    bool FaceIsDrawn() const;

    // The hilite a press produced, or for the marks of the non-Motif looks
    // whether the pointer is inside; one press at a time.
    static inline bool s_pressFlag = false;
    // The tab a press on a tabbed button went down on.
    static inline int32_t s_pressedTab = -1;
    // The tab under the pointer of the tabbed button the theme shows
    // hovering, -1 when none.
    static inline int32_t s_hoveredTab = -1;

    friend class QVButtonMenuBuilder;
    // The open menu under the pointer: the item there (through open
    // submenus), a move that opens a cascade's submenu, a release that
    // picks or closes, and the keys that pick (Return, Enter, space) or
    // close (Escape).
    QVButton* ItemUnderPointer();
    QVButton* ItemAt(int32_t screen_x, int32_t screen_y);
    bool MenuMouseMove(int32_t x, int32_t y);
    // A cascade's item with its submenu open: whether it keeps the move at
    // the point (its stack's coordinates).
    bool CascadeKeepsMove(int32_t x, int32_t y);
    bool MenuMouseUp();
    bool MenuKeyDown(uint32_t key);
    bool IsMenuBarNeighbour(const QVButton& other) const;
    void SwitchMenuTo(QVButton& other);
    bool MenuMoveAlongBar(uint32_t key);
    bool MenuMnemonicKey(uint32_t key);
    void PickItem(QVButton& item);
    // The height of a menu's line: the text height, else four thirds of
    // the text size.
    int32_t MenuTextHeight() const;
    // A combobox's list menu (QVButtonListMenu.cpp): built from the menu
    // text; its field (null for a menu of items); the line under the
    // pointer (0 off the list's text); hilited, picked; the moves, release
    // and keys of the open list.
    bool BuildListMenu(const std::u16string& text);
    QVField* ListMenuField() const;
    uint32_t ListLineUnderPointer(QVField& list);
    void HiliteListLine(QVField& list, uint32_t line);
    void PickListLine(uint32_t line);
    bool ListMenuMouseMove(QVField& list);
    bool ListMenuMouseUp(QVField& list);
    bool ListMenuKeyDown(QVField& list, uint32_t key);

    // The number of menus open, and when and where the last one opened.
    static inline uint32_t s_menuDepth = 0;
    static inline double s_menuOpenedAt = 0.0;
    static inline QVPoint s_menuOpenedPoint {};

    QVObjectHandle m_menuStack;
    bool m_menuNamed { false };
    bool m_pickDelivered { false };
    QVButtonPickReceiver* m_pickReceiver { nullptr };
    // The first release over a pulldown's button kept its menu open.
    bool m_releaseKept { false };
    QVListNode* m_cardData { nullptr };
    QVField* m_comboEntry { nullptr };
    Icons* m_icons { nullptr };
    QVStringRef m_label { nullptr };
    QVNameRef m_menuName { nullptr };
    QVStringRef m_menuText { nullptr };
    QVStringRef m_acceleratorText { nullptr };
    // The stack whose mnemonic and accelerator lists hold this button.
    QVObjectHandle m_keyStack;
    // The current icon's image, opened while it is the button's; not owned.
    QVObjectHandle m_iconImage;
    // The icon image whose shape a locked shape lends.
    QVObjectHandle m_shapeImage;
    uint16_t m_menuHistory { 1 };
    uint16_t m_menuLines { 5 };
    uint16_t m_acceleratorKey { 0 };
    uint16_t m_labelWidth { 0 };
    uint16_t m_family { 0 };
    uint8_t m_menuDepth { 0 };
    uint8_t m_menuMouseButton { 1 };
    uint8_t m_menuMode { kQVButtonMenuNone };
    uint8_t m_acceleratorModifiers { 0 };
    uint8_t m_mnemonic { 0 };
    uint8_t m_itemKind { 0 };
    int8_t m_iconGravity { 0 };
    bool m_namesFromTags { false };
    bool m_hover { false };
    bool m_mnemonicAdded { false };
};

// The button, or null when the object is none.
QVButton* QVButtonOf(QVObject* object);
const QVButton* QVButtonOf(const QVObject* object);

// The selected button of a family on the card: the first button of the
// card's own controls (or, with background, of its background groups')
// whose family is the one asked for and which is hilited on the card, as
// "card button N" or "bkgnd button N" by its number among them. Empty when
// none is; null when memory runs out.
QVStringRef QVButtonCopySelectedInFamily(QVCard& card, bool background, uint32_t family);

// The Macintosh look's radio button pictures: hidden images the engine
// carries, made on first use (or by Create) and freed by Destroy at shutdown.
enum class QVButtonRadioImage : uint32_t { Off = 0, OffPressed = 1, On = 2, OnPressed = 3 };
constexpr uint32_t kQVButtonRadioImageCount = 4;
void QVButtonCreateBuiltinImages();
void QVButtonDestroyBuiltinImages();
// The picture of the state, null when it could not be made.
QVImage* QVButtonGetRadioImage(QVButtonRadioImage which);

// Fills the object tree's button services with this class.
void QVButtonInstallServices();
// Makes a button's menu text the text that chunks of it read and write.
void QVButtonInstallTextServices();

// The number of rows of the button's property table.
uint32_t QVButtonPropertyRowCount();
