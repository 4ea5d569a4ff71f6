// The field: the control that shows and edits styled text on a card. It
// keeps the text of every card it is placed on (or one shared text) as a
// ring of card contents, shows the current card's paragraphs while open,
// and embeds a vertical and a horizontal scrollbar when its flags ask for
// them. It is the paragraphs' owner: their font, direction and the
// paragraph defaults it sets come from it.
#pragma once

#include "QVFieldCardData.h"
#include "QVParagraphOwner.h"

#include "QVControl.h"
#include "QVScrollbarServices.h"

#include "QVAutoValue.h"
#include "QVBase.h"

#include <stdint.h>

#include <vector>

class QVParagraph;
enum class QVDeleteStyle : uint8_t;
class QVExpression;

// The field's meanings of the object's flag word.
enum : uint32_t {
    kQVFieldFlagVGrid = 0x1,
    kQVFieldFlagHGrid = 0x2,
    kQVFieldFlagAlignmentShift = 9,
    kQVFieldFlagAutoTab = 0x4000,
    kQVFieldFlagDontSearch = 0x8000,
    kQVFieldFlagDontWrap = 0x10000,
    kQVFieldFlagFixedLineHeight = 0x20000,
    kQVFieldFlagLockText = 0x40000,
    kQVFieldFlagShowLines = 0x80000,
    kQVFieldFlagSharedText = 0x100000,
    kQVFieldFlagList = 0x200000,
    kQVFieldFlagHScrollbar = 0x400000,
    kQVFieldFlagVScrollbar = 0x800000,
    kQVFieldFlagMultipleHilites = 0x1000000,
    kQVFieldFlagNonContiguousHilites = 0x2000000,
    kQVFieldFlagTabStops = 0x4000000,
    kQVFieldFlagNoAutoHilite = 0x10000000,
    kQVFieldFlagToggleHilites = 0x20000000,
    kQVFieldFlagThreeDHilite = 0x40000000,
    kQVFieldFlagAutoArm = 0x80000000,
};

// The drop actions a field proposes for a drag over it.
enum : uint32_t {
    kQVDropActionMove = 1,
    kQVDropActionCopy = 2,
};

// The find command's modes.
enum : uint32_t {
    kQVFindModeNormal = 1,
    kQVFindModeWhole = 2,
    kQVFindModeWords = 3,
    kQVFindModeCharacters = 4,
    kQVFindModeString = 5,
};

// The field's margins and embedded scrollbar width when made.
constexpr int16_t kQVFieldDefaultMargin = 8;
constexpr uint16_t kQVFieldDefaultScrollbarWidth = 20;

// The field's own bits of its extension block.
enum : uint32_t {
    kQVFieldExtensionTextDirection = 0x1,
    kQVFieldExtensionTabAligns = 0x2,
};

// One page of a field's text: its height and the code units [start, end).
struct QVFieldPage {
    int32_t height;
    int32_t start;
    int32_t end;
};

class QVField : public QVControl, public QVParagraphOwner {
public:
    // Traversal on and fixed line height; margins 8, no text.
    QVField();
    // A copy with copies of every card's contents (owned by the copy), of
    // the tab stops, label and embedded scrollbars; not open, not focused,
    // not scrolled.
    QVField(const QVField& other);
    QVField& operator=(const QVField&) = delete;
    ~QVField() override;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    // The paragraphs of the contents the request names: with shared text
    // only the record of card 0, else those of the card id (every record
    // for 0).
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;

    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    using QVObject::Load;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;

    // Each open binds the shown paragraphs to the current card's contents
    // (a nested open remembers the ones shown before); the last close
    // stores them back.
    void Open() override;
    void Close() override;
    void FreeUndo(QVUndoRecord* record) override;
    bool RecomputeFonts(QVFont* parent_font, bool force) override;
    uint32_t GetThemeClass() const override;
    QVControl* Clone() override;
    // The rectangle is stored, the scrollbars placed again and, when the
    // width changed, the text laid out again.
    void SetRect(const QVRectangle& rect) override;
    // Border, background, the paragraphs meeting the dirty rectangle,
    // shadow and the embedded scrollbars.
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    void DrawContents(QVContext& context, const QVRectangle& dirty);
    // Asks for the text to be laid out again before the next draw.
    void RequestLayout() { m_pendingState |= kPendingLayout; }
    // The wheel keys scroll; the mouse on an embedded scrollbar is the
    // scrollbar's under the browse tool.
    bool KeyDown(QVStringRef text, uint32_t key) override;
    bool MouseMove(int32_t x, int32_t y) override;
    void MouseLeave() override;
    // The I-beam over the text of an editable field, the arrow over its
    // selection.
    void UpdateCursorForMouse(int32_t x, int32_t y);
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    bool TracksBrowseMouse() const override { return true; }
    // Key focus: see QVFieldFocus.cpp.
    void FocusIn() override;
    // "internal" blinks the caret of the focused field; "internal2" is the
    // tick of a drag selection or of text dragged over the field.
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    void FocusOut() override;
    // 2 while focused with a border and the focus border shown (not in the
    // look whose fields draw none), else 0.
    uint32_t GetFocusBorderWidth() const override;
    // The text selection: whether any paragraph holds one, dropping it, and
    // all of the text selected.
    bool HasSelection() const;
    void Unselect();
    void SelectAll();
    // Marks the text changed by the user since the focus came: the focus
    // then leaves with "closeField".
    void NoteTextChanged() { m_textChangedSinceFocus = true; }
    // Scrolls to where the embedded scrollbars' thumbs say.
    void SyncScrollFromScrollbars() override;

    // The paragraph owner.
    QVObject* GetOwnerObject() override { return this; }
    QVFont* GetOwnerFont() override;
    void GetEffectiveFontAttrs(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style) override;
    int32_t GetTextDirection() override { return m_textDirection; }
    uint8_t GetTextAlign() override;
    bool GetVGrid() override { return (m_flags & kQVFieldFlagVGrid) != 0; }
    bool GetHGrid() override { return (m_flags & kQVFieldFlagHGrid) != 0; }
    bool GetDontWrap() override { return (m_flags & kQVFieldFlagDontWrap) != 0; }
    bool HasFixedLineHeight() override { return (m_flags & kQVFieldFlagFixedLineHeight) != 0; }
    int16_t GetFirstIndent() override { return m_indent; }
    int16_t GetLeftMargin() override { return GetMargin(QVMarginSide::Left); }
    const uint16_t* GetTabStops(uint16_t& r_count) override;
    const int32_t* GetTabAligns(uint16_t& r_count) override;
    int32_t GetTextWidth() override;
    QVGAffineTransform GetDeviceTransform() override;
    bool IsOpen() override { return GetOpenCount() != 0; }
    void Redraw() override;

    // The card contents. With shared text the id is 0 throughout.
    // The card's record, made empty at the tail when missing and 'create'.
    QVFieldCardData* FindCardData(uint32_t card_id, bool create);
    // A record for the caller (see QVFieldCardDataRing::Take); the shown
    // paragraphs stop being shown when their record is taken.
    QVFieldCardData* GetCardData(uint32_t card_id, bool copy);
    // Takes 'record' in as the card's contents, replacing what it had.
    void SetCardData(QVFieldCardData*& x_record, uint32_t card_id);
    // Destroys the contents of cards that no longer hold the field (the
    // field itself or its outermost group); with shared text every record
    // but the shared one.
    void PurgeCardData();
    // Keeps only the head record, given to the current card (unless the
    // text is shared): a field pasted or cloned onto another card.
    void ResetCardData();
    // The paragraphs of the card (0: the shown ones while open, else the
    // current card's), made when missing.
    QVListNode* ResolveParagraphs(uint32_t card_id);
    QVListNode* GetShownParagraphs() const { return m_paragraphs; }
    // The card's text as plain text (paragraphs joined by line feeds), a
    // new string; false when memory runs out.
    bool GetPlainText(uint32_t card_id, QVStringRef& r_text);
    // Replaces the card's whole text by plain text, one paragraph a line,
    // shown and laid out when it is the shown card's; the field's undo
    // entries go. False when memory runs out (the text stays).
    bool SetPlainText(uint32_t card_id, QVStringRef text);
    QVListNode* GetCardDataRing() const { return m_cardData.head; }

    // Offsets are code units over the card's text seen as one string, each
    // paragraph break counting one.
    // The sum of the paragraphs' lengths, each plus 1.
    static int32_t GetTextLength(QVListNode* ring);
    // Where an offset falls in a ring: the paragraph holding it (an offset
    // at a paragraph's end is in it; one past the text is at the end of
    // the last), the index in it, the offset its text starts at, its
    // 1-based ordinal and, when measured, the heights of the paragraphs
    // above it. Every walk from an offset to a paragraph goes through here.
    struct TextPlace {
        QVParagraph* paragraph { nullptr };
        int32_t index { 0 };
        int32_t start { 0 };
        int32_t ordinal { 0 };
        int32_t top { 0 };
        bool past_end { false };
    };
    static TextPlace PlaceOffset(
        QVListNode* ring, int32_t offset, bool measure = false, int32_t fixed_line_height = 0);
    // The paragraph holding start, start and end made relative to it (an
    // empty range at the end of the last paragraph for a start past the
    // end) and its 1-based ordinal; null for no ring.
    static QVParagraph* IndexToParagraph(
        QVListNode* ring, int32_t& x_start, int32_t& x_end, int32_t* r_ordinal);
    // The same answers, the walk starting from the place this field found
    // last in the same ring, forwards or backwards (or from the ring's
    // start when nearer), when no paragraph changed since; the place found
    // is remembered. Consecutive lookups over a long text (a script styling
    // its words one by one) then walk only the paragraphs between them.
    TextPlace PlaceOffsetNear(QVListNode* ring, int32_t offset);
    QVParagraph* LocateParagraph(
        QVListNode* ring, int32_t& x_start, int32_t& x_end, int32_t* r_ordinal);
    // A fresh field made a button's list menu: locked, whole-line hilites,
    // one shared text, lines of the given height, with a vertical scrollbar
    // when asked; or a combobox's entry, which takes the button's id and
    // name. False when memory runs out.
    bool SetupAsMenuList(QVStringRef text, uint16_t text_height, bool scrollbar);
    bool SetupAsComboText(QVObject& button, QVStringRef text);
    // Selects [start, end) of the shown text for a script, the field taking
    // the key focus first; false for a closed field.
    bool SelectText(int32_t start, int32_t end);
    // Replaces [start, end) of the card's text by the string (line feeds in
    // it split paragraphs), the text around it keeping its styles; a start
    // of INT32_MAX appends. The undo entries go unless keep_undo. False
    // when memory runs out.
    bool ReplaceParagraphs(uint32_t card_id, int32_t start, int32_t end, QVStringRef text,
        bool keep_undo, QVDeleteStyle style);
    // Sorts the card's lines (paragraphs) by the sort's direction, type and
    // key expression ("each" is the line), relinking the paragraphs so that
    // each keeps its styles; an empty last line stays last. False when the
    // card has no contents or memory runs out.
    bool SortLines(QVExecContext& context, uint32_t card_id, uint32_t direction,
        uint32_t sort_type, QVExpression* key);
    // Finds the text in the card's paragraphs by the find mode, under the
    // context's string options: normal takes a hit at a word's start and
    // finds to the word's end; whole and words a hit between white space
    // (or punctuation after it); characters and string any hit. Continuing
    // starts after the text this field found last. With mark_found the
    // field becomes the found field, showing the found text. False when
    // nothing is found, the field is not searched or has no contents.
    bool Find(QVExecContext& context, uint32_t card_id, uint32_t mode, QVStringRef text,
        bool continuing, bool mark_found);
    // Drops the found text when this field shows it.
    void ClearFound();
    // The found text's code-unit range (its whole line in line mode, without
    // the break); false when this field shows none.
    bool GetFoundRange(bool line_mode, int32_t& r_start, int32_t& r_end);
    // The selection's code-unit range (in line mode from its first line's
    // start to its last line's end, with the break unless it is the last);
    // without a selection the insertion point. False without contents.
    bool GetSelectionRange(bool line_mode, int32_t& r_start, int32_t& r_end);
    // The characters (graphemes) between two code-unit offsets, each
    // paragraph break one; a code-unit range as a 0-based character range.
    int32_t CountChars(uint32_t card_id, int32_t from, int32_t to);
    void CodeUnitsToChars(uint32_t card_id, int32_t& x_start, int32_t& x_end);
    // "char %d to %d of field %d" of a code-unit range, "line %d of field
    // %d" or "line %d to %d of field %d"; "card field" for a field on a card
    // of a stack with HyperCard-style addressing.
    bool DescribeCharRange(int32_t start, int32_t end, QVStringRef& r_text);
    bool DescribeLineRange(int32_t start, int32_t end, QVStringRef& r_text);
    // The shown text laid out again after an edit that may have removed
    // paragraphs, and redrawn.
    void ShowEditedText();

    // Stored values; the properties that change them lay the text out.
    int16_t GetIndent() const { return m_indent; }
    void SetIndentValue(int16_t indent) { m_indent = indent; }
    void SetTextDirectionValue(int32_t direction) { m_textDirection = direction; }
    int32_t GetCursorMovement() const { return m_cursorMovement; }
    void SetCursorMovementValue(int32_t movement) { m_cursorMovement = movement; }
    uint16_t GetScrollbarWidth() const { return m_scrollbarWidth; }
    // The width of the embedded scrollbars; they are placed again.
    void SetScrollbarWidth(uint16_t width);
    // Sets or clears one of the field's flags (shared text shows the
    // shared record or the card's at once).
    void SetFlagValue(uint32_t flag, bool value);
    // Copies of the arrays (none for a count of 0); false when memory runs
    // out (the old ones stay).
    bool SetTabStops(const uint16_t* stops, uint16_t count);
    // The field's own tab stops (none when it sets none).
    const uint16_t* GetOwnTabStops(uint16_t& r_count) const;
    // The text laid out again after a property change while open: 1 keeps
    // the scroll offsets, 2 re-clamps them, 3 starts from the top.
    void RelayoutForProperty(uint8_t kind);
    bool SetTabAligns(const int32_t* aligns, uint16_t count);
    // The text cut into pages as high as the text area (only while open):
    // each page's height and its code-unit range, false for none.
    bool CutIntoPages(uint32_t card_id, std::vector<QVFieldPage>& r_pages);
    // The caret's blink timer started again at the blink rate.
    void RestartCaretBlink();
    QVStringRef GetLabel() const { return m_label; }
    void SetLabelValue(QVStringRef label);
    int32_t GetTextX() const { return m_textX; }
    int32_t GetTextY() const { return m_textY; }
    QVControl* GetVScrollbar() const { return m_vScrollbar; }
    QVControl* GetHScrollbar() const { return m_hScrollbar; }
    // Geometry, in card pixels. The text rectangle: inside the border, the
    // shadow and the embedded scrollbars. The text area: the room the text
    // has across and down; the wrap width: that across less the margins.
    QVRectangle GetTextRect() const;
    int32_t GetTextAreaWidth() const;
    int32_t GetTextAreaHeight() const;
    int32_t GetWrapWidth() const;
    // The text origin: x of the first character unscrolled less the
    // horizontal scroll; y above which the top margin starts the text.
    int32_t GetContentLeft() const;
    int32_t GetContentTop() const;
    // The top of a shown paragraph from the text's top as scrolled (the
    // scroll offset for one that is not shown).
    int32_t GetParagraphTop(const QVParagraph* paragraph) const { return ParagraphTop(paragraph); }
    int32_t GetTextHeight() const { return m_textHeight; }
    uint16_t GetTextWidthValue() const { return m_textWidth; }
    uint16_t GetFixedHeight() const { return m_fixedHeight; }
    // The line height of fixed line height: the text height, or four
    // thirds of the text size when it is unset.
    int32_t GetEffectiveLineHeight() const;
    // The whole text laid out again (forced or not), its size taken and the
    // scrollbars fed; only while open.
    void Reflow(bool force);
    // The scroll offsets moved by delta and clamped to the text; a change
    // redraws the text (with redraw), marks the stack edited and sends
    // "scrollbarDrag" with the new offset. True when the offset changed.
    bool HScrollBy(int32_t delta, bool redraw);
    bool VScrollBy(int32_t delta, bool redraw);
    // Places the embedded scrollbars along the bottom and right edges and
    // feeds them.
    void LayoutScrollbars();
    // Gives the scrollbars the content, visible size, line increment and
    // position (only the position with position_only).
    void UpdateScrollbars(bool position_only);
    // Makes or removes the embedded scrollbar of the axis; false when none
    // can be made.
    bool SetScrollbarShown(QVScrollbarAxis axis, bool shown);
    // The whole text's size as the field would need it shown, 0 when closed.
    int32_t GetFormattedWidth() const;
    int32_t GetFormattedHeight() const;
    // The vertical scroll remembered for the card, 0 when none.
    int32_t GetRememberedScroll(uint32_t card_id) const;

    // Keyboard editing (QVFieldKeys.cpp, QVFieldKeysEdit.cpp). Offsets
    // into the field's text count each paragraph's code units and one for
    // the break after it.
    QVParagraph* GetFocusedParagraph() const { return m_focusedParagraph; }
    // The shown text's selection (or insertion point, start = end).
    void GetSelectedOffsets(int32_t& r_start, int32_t& r_end);
    // Selects the range of the shown text, the focus at its end (or at its
    // start with focus_at_start); an empty range is an insertion point.
    void SelectOffsets(int32_t start, int32_t end, bool focus_at_start);
    // Whether any text is selected in the focused paragraph or across
    // paragraphs.
    bool HasTextSelection() const;
    // Typed text replaces the selection at the insertion point, merging
    // into the undo entry of the typing before it; line feeds split
    // paragraphs.
    void InsertTypedText(QVStringRef text);
    // A deletion key: the selection, else by the key's kind, across a
    // paragraph break at either end.
    void DeleteByFunction(uint8_t code);
    // The selected text deleted, recorded for undo; false without a focused
    // paragraph or (unless forced) without a selection.
    bool DeleteSelection(bool force);
    void MoveByFunction(uint8_t code);
    void KeyReturn();
    // The clipboard keys: cut puts the selection's text on the clipboard
    // and deletes it, copy only puts it there, paste asks the clipboard's
    // owner to paste.
    void KeyCut();
    void KeyCopy();
    void KeyPaste();
    bool CopySelectionToClipboard();
    // Whether pasted or dropped text goes in: the field is open, its text
    // unlocked and its stack modifiable.
    bool TakesPastedText();
    // Copies of the ring's paragraphs replace the selection, undone as one
    // replacement, the caret after them; with destroy the ring is
    // destroyed afterwards, whatever happened. False when the field takes
    // no text.
    bool PasteParagraphs(QVListNode* ring, bool destroy);
    // The selected text moved to offset (of the text before the move) by a
    // drop inside the field and selected there, undone as one move; the
    // ring (the moved text) is destroyed. False when the field takes no
    // text.
    bool DropParagraphs(QVListNode* ring, int32_t offset);
    // A drop from elsewhere: the ring (destroyed) goes in at offset and is
    // selected there, undone as one replacement. False when the field
    // takes no text.
    bool PasteParagraphsAt(QVListNode* ring, int32_t offset);
    // The text of [start, end) deleted (the source of a move to another
    // field), undone as one deletion; with joins_operation its record joins
    // those already in the undo list (the drop's paste), so that one undo
    // puts back both fields.
    void DeleteRange(int32_t start, int32_t end, bool joins_operation = false);
    // "textChanged" to the field.
    void SendTextChanged();
    // Whether a middle click pastes: the field is open, editable and no
    // list.
    bool TakesMiddleClickPaste();
    // A drag from a press on the selection carries the selected text.
    void DragStart() override;
    // An editable field takes a drag of text, an image or files: its drop
    // caret follows the mouse.
    uint32_t AcceptDrop(int32_t x, int32_t y) override;
    void EndDropFeedback() override;
    void PasteSelectionClipboardAt(int32_t x, int32_t y);
    QVListNode* KeepTypedCharacters(QVListNode* ring);
    void KeyTab(QVStringRef text);
    void KeyFocusMove(uint8_t code);
    void KeyCenter();
    // Lays the focused paragraph out again (unless old_height is -1),
    // takes in its change from the height it had before the edit (an edit
    // drops a paragraph's lines, so the caller measures first) and its
    // width, and redraws what changed (the whole field with whole).
    void RelayoutFocused(int32_t old_height, bool whole, bool redraw);
    void JoinFocusedWithNext();
    void Undo(QVUndoRecord* record) override;
    // Input-method composition: the provisional text typed while composing
    // makes no undo entry and sends no "textChanged".
    void StartComposition();
    void StopComposition(bool erase, bool notify);
    void SetCompositionCursor(int32_t offset);
    void DeleteCompositionText();
    bool IsComposing() const;
    // The composition's start and length in the field's text.
    void GetCompositionRange(int32_t& r_start, int32_t& r_length) const;
    void SetCompositionRange(int32_t start, int32_t length);
    // The window point below the composition character (-1 the
    // composition cursor); false when not composing or past its text.
    bool GetCompositionPoint(QVPoint& r_point, int32_t index);
    // The text cursor (QVFieldMouse.cpp): placed at the insertion point,
    // scrolled into view with scroll, the goal x of vertical moves taken
    // with remember; hidden.
    void ShowCursor(bool scroll, bool remember);
    void HideCursor();
    bool IsCursorShown() const;
    QVRectangle GetCursorRect() const;
    void DrawCursor(QVContext& context);
    // While a drag-and-drop is over the field the caret stands at the text
    // under the card point (the selection untouched); answers the drop
    // action proposed: copy or move.
    // With scroll, a drop position outside the text is scrolled into view.
    uint32_t ShowDropCaret(int32_t x, int32_t y, bool from_outside, bool allows_move, bool scroll = false);
    // Mouse selection (QVFieldMouse.cpp): the text offset under a card
    // point; a press there (by words for a double click, by paragraphs for
    // the press after one, extending with Shift); the held mouse moving the
    // moving end; the gesture's end ("selectionChanged").
    int32_t OffsetAtPoint(int32_t x, int32_t y);
    // The shown paragraph holding an offset, the index in it, its top and
    // the offset of its start.
    QVParagraph* LocateOffset(int32_t offset, int32_t& r_index, int32_t& r_top, int32_t& r_start)
    {
        return ParagraphAtOffset(offset, r_index, r_top, &r_start);
    }
    void ClickAt(int32_t x, int32_t y, bool words);
    void ExtendSelectionToPoint(int32_t x, int32_t y);
    bool EndSelecting();
    // A list field's hilited lines: exactly the 1-based numbers given, the
    // first number's line (not the smallest) becoming the focused one; false
    // for a field that is not an open list. Their numbers in order.
    bool SetHilitedLines(const uint32_t* numbers, uint32_t count, bool redraw);
    // The run of link text under a card point: its paragraph and range.
    struct LinkPlace {
        QVParagraph* paragraph { nullptr };
        int32_t start { 0 };
        int32_t end { 0 };
    };
    bool LinkAtPoint(int32_t x, int32_t y, LinkPlace& r_link);
    std::vector<uint32_t> GetHilitedLineNumbers() const;

private:
    void ShowParagraphs(QVListNode* paragraphs);
    void CloseShownParagraphs(QVListNode* paragraphs);
    void StoreShownParagraphs();
    void RememberScroll(uint32_t card_id, int32_t scroll);
    uint32_t CurrentCardId() const;
    void ResetSelectionState();
    void ForgetFound();
    void ForgetSelecting();
    int32_t ShadowOffset() const;
    QVRectangle GetScrollRect() const;
    void ReportScroll(uint32_t property, int32_t offset, bool redraw);
    void DrawParagraphs(QVContext& context, const QVRectangle& area);
    void DrawRuledLines(QVContext& context, const QVRectangle& area);
    struct QVThemeWidgetInfo GetThemeInfo(uint32_t kind) const;
    void DrawGridsBelow(
        QVContext& context, const QVRectangle& area, int32_t top, int32_t row_height);
    bool WheelScroll(uint32_t key);
    static constexpr uint8_t kPendingLayout = 0x1;
    QVStreamStatus LoadFieldFields(QVByteStream* stream, uint32_t version);
    QVStreamStatus LoadParts(QVRecordReader& reader, uint32_t version);
    void AdoptScrollbar(QVControl& scrollbar);
    // The editing helpers: the offset of a paragraph's start (the focused
    // one's is kept, so a keystroke never walks the text), the paragraph
    // at an offset with its top, the selection deleted (recorded or not),
    // copies of a range and an insertion of copies of a ring at the
    // insertion point; the text's height taken again after a change of
    // several paragraphs.
    int32_t OffsetOfParagraph(const QVParagraph* paragraph);
    int32_t FocusedOffset();
    QVParagraph* ParagraphAtOffset(
        int32_t offset, int32_t& r_index, int32_t& r_top, int32_t* r_start = nullptr);
    void FocusParagraph(QVParagraph* paragraph, int32_t top, int32_t offset);
    int32_t ParagraphTop(const QVParagraph* paragraph) const;
    // The top of the first paragraph, in the coordinates of focusedY.
    int32_t FirstParagraphY() const;
    // The paragraph drawing starts from goes back to the first: after a
    // change of heights or of the paragraphs themselves, the one it was
    // may have moved or gone.
    void AnchorTopAtFirst();
    bool DeleteSelectedText(bool record, bool joins_operation = false);
    QVListNode* CopyOffsets(int32_t start, int32_t end);
    int32_t InsertRingAtFocus(QVListNode* ring);
    QVUndoRecord* TakeOutSelectionForInsert(int32_t& r_start);
    void InsertAsOneEdit(QVListNode* ring, int32_t kind, int32_t offset, bool select);
    void RetakeTextSize();
    void ClearTextSelection();
    void SendSelectionChanged();
    bool KeyScroll(uint8_t code);
    bool SelectionMouseDown();
    // The tick ("internal2") of a drag selection or of text dragged over
    // the field, queued after the sync rate.
    void ScheduleDragTick();
    void DragTick();
    // Scrolls so that a caret at (x, y) of the given height shows; true
    // when the field moved (its scrollbars then follow).
    bool ScrollCaretIntoView(int32_t x, int32_t y, int32_t height);
    bool LinkMouseDown();
    // A list field's press and held moves: the line under the point is
    // hilited (with Shift on a multiple-hilite field, every line from the
    // last one clicked; Control on a noncontiguous one, or any press on a
    // toggling one, turns the one line over).
    void ListClickAt(int32_t x, int32_t y);
    void ListExtendToPoint(int32_t x, int32_t y);
    // A movement key in a list field hilites the line above, below, a page
    // away, the first or the last shown, as a click there would.
    void ListMoveByFunction(uint8_t code);
    void ShowListCursor(bool scroll);
    void DrawListCursor(QVContext& context, const QVRectangle& rect);
    bool SelectionMouseUp(bool release);
    bool SelectionMouseMove(int32_t x, int32_t y);
    bool SelectionDoubleDown();

    QVFieldCardDataRing m_cardData;
    QVListNode* m_savedCardData { nullptr };
    // The vertical scroll of each card whose scroll is not 0, kept only
    // with a vertical scrollbar.
    struct CardScroll {
        uint32_t card_id;
        int32_t scroll;
    };
    std::vector<CardScroll> m_cardScrolls;
    QVListNode* m_paragraphs { nullptr };
    QVListNode* m_savedParagraphs { nullptr };
    int32_t m_textX { 0 };
    int32_t m_textY { 0 };
    int32_t m_textHeight { 0 };
    uint16_t m_textWidth { 0 };
    int16_t m_indent { 0 };
    uint16_t m_fixedAscent { 0 };
    uint16_t m_fixedDescent { 0 };
    uint16_t m_fixedHeight { 0 };
    int32_t m_foundLength { 0 };
    uint16_t m_scrollbarWidth { kQVFieldDefaultScrollbarWidth };
    uint16_t m_tabStopCount { 0 };
    uint16_t* m_tabStops { nullptr };
    uint16_t m_tabAlignCount { 0 };
    int32_t* m_tabAligns { nullptr };
    QVParagraph* m_topParagraph { nullptr };
    int32_t m_topY { kQVFieldDefaultMargin };
    QVParagraph* m_focusedParagraph { nullptr };
    int32_t m_focusedY { kQVFieldDefaultMargin };
    QVParagraph* m_selectionFirst { nullptr };
    int32_t m_selectionFirstY { kQVFieldDefaultMargin };
    QVParagraph* m_selectionLast { nullptr };
    int32_t m_foundOffset { 0 };
    QVControl* m_vScrollbar { nullptr };
    QVControl* m_hScrollbar { nullptr };
    bool m_vLinked { false };
    bool m_hLinked { false };
    QVStringRef m_label { nullptr };
    int32_t m_textDirection { -1 };
    int32_t m_cursorMovement { 0 };
    uint8_t m_pendingState { 0 };
    bool m_textChangedSinceFocus { false };
    // The press went down on the selection: a drag carries its text, a
    // release without one is a click.
    bool m_textDragPending { false };
    // Text is dragged over the field: its tick scrolls the drop position.
    bool m_dropScrolling { false };
    // Whether the mouse over the text set the I-beam or the arrow.
    bool m_cursorOverText { false };
    // The offset of the focused paragraph's start, valid while it names
    // the focused paragraph.
    const QVParagraph* m_offsetParagraph { nullptr };
    int32_t m_focusedOffset { 0 };
    // The place PlaceOffsetNear found last: the ring, the paragraph, the
    // offset its text starts at and its ordinal, valid while the paragraph
    // edit stamp is the one taken with it.
    struct RememberedPlace {
        const QVListNode* ring { nullptr };
        QVParagraph* paragraph { nullptr };
        int64_t start { 0 };
        int32_t ordinal { 0 };
        uint64_t stamp { 0 };
    };
    RememberedPlace m_place;
    // A copy of the text of the ring searched last, one string with a line
    // feed after each paragraph, so that a find runs over contiguous text
    // instead of hopping from paragraph to paragraph. It grows region by
    // region as finds reach further (next: the first paragraph not copied
    // yet) and holds while the paragraph edit stamp is the one taken with
    // it. starts: the offset of each copied paragraph's text.
    struct SearchCopy {
        const QVListNode* ring { nullptr };
        uint64_t stamp { 0 };
        QVAutoString text;
        std::vector<int32_t> starts;
        QVParagraph* next { nullptr };
        bool complete { false };
    };
    SearchCopy m_searchCopy;
    // The ring and stamp of the last find that searched the paragraphs
    // themselves.
    const QVListNode* m_searchedRing { nullptr };
    uint64_t m_searchedStamp { 0 };
    bool ExtendSearchCopy(QVListNode* ring);
};

QVField* QVFieldOf(QVObject* object);

// The engine's field state, weak: the field that holds the insertion point
// and selection, the one whose selection the last press began, and the one
// showing the last find.
QVField* QVFieldGetActive();
QVField* QVFieldGetSelecting();
QVField* QVFieldGetFound();
void QVFieldSetActive(QVField* field);
void QVFieldSetFound(QVField* field);
// The platform's input-method composition for the active field: an update
// of the provisional text (with its cursor) while composing, else the text
// it commits.
void QVFieldTakeComposition(bool composing, uint32_t cursor, const QVChar* chars, uint32_t count);
