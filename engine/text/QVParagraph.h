// A paragraph of a field's text: its characters (a mutable string indexed in
// UTF-16 code units), the ring of styled blocks that covers them, its own
// attributes and its share of the selection. A card's contents are a ring of
// paragraphs; a paragraph never holds a line feed or U+2029. Edits keep the
// blocks gapless over the text. Main thread only.
#pragma once

#include "QVBlock.h"
#include "QVParagraphAttrs.h"
#include "QVParagraphOwner.h"

#include "QVParagraphBase.h"

#include "QVBase.h"
#include "QVByteStream.h"
#include "QVRectangle.h"

#include <memory>
#include <stdint.h>

class QVContext;
class QVLine;
class QVObjectVisitor;
class QVSegment;

// No position.
constexpr int32_t kQVParagraphNoIndex = 0x7FFFFFFF;
// The insertion point's width.
constexpr int32_t kQVParagraphCursorWidth = 2;
// A join stops short of this many code units.
constexpr uint32_t kQVParagraphJoinLimit = 0x7FFFFFDE;

// The paragraph's state bits.
enum : uint8_t {
    kQVParagraphStateSelectedFromBefore = 0x1,
    kQVParagraphStateSelectedToAfter = 0x2,
    kQVParagraphStateBlocksChanged = 0x4,
};

// What the text left at a deletion's start takes.
enum class QVDeleteStyle : uint8_t {
    Plain = 0,
    FromBefore = 1,
    Deleted = 2,
};

// What the owner tells a paragraph it draws: where its box starts, the
// fixed line metrics (0 for each line's own), the found and composition
// ranges (no position when it holds none), the owner's text width and the
// paragraph's height, its first paragraph (list numbers, shared grid lines)
// and its text area across (grid lines run to its right edge).
struct QVParagraphDrawInfo {
    int16_t x { 0 };
    int16_t y { 0 };
    int32_t fixed_ascent { 0 };
    int32_t fixed_descent { 0 };
    int32_t found_start { 0x7FFFFFFF };
    int32_t found_end { 0x7FFFFFFF };
    int32_t composition_start { 0x7FFFFFFF };
    int32_t composition_end { 0x7FFFFFFF };
    int32_t clause_start { 0x7FFFFFFF };
    int32_t clause_end { 0x7FFFFFFF };
    int32_t text_width { 0 };
    const QVParagraph* first { nullptr };
    int16_t area_x { 0 };
    uint16_t area_width { 0 };
};

// Paragraph visits: the paragraph after its blocks.
constexpr uint32_t kQVParagraphVisitAfterBlocks = 2;

class QVParagraph : public QVParagraphBase {
public:
    QVParagraph();
    // The owner, the text, a copy of every block (closed), the attributes
    // and the direction; no selection, and it needs layout.
    QVParagraph(const QVParagraph& other);
    QVParagraph& operator=(const QVParagraph&) = delete;
    ~QVParagraph() override;

    QVParagraph* GetNextParagraph() const { return static_cast<QVParagraph*>(GetNext()); }
    QVParagraph* GetPrevParagraph() const { return static_cast<QVParagraph*>(GetPrev()); }

    // Never null: the default owner stands in while it has none.
    QVParagraphOwner& GetOwner() const { return *m_owner; }
    void SetOwner(QVParagraphOwner* owner)
    {
        m_owner = owner != nullptr ? owner : &QVParagraphOwnerDefault();
    }

    // Never null. Lent.
    QVStringRef GetText() const { return m_text; }
    int32_t GetLength() const;
    // Whether a record before 7000 stores the text as native characters
    // (else as UTF-16).
    bool IsStoredNative() const;
    // The text, cut to the length limit, in one plain block; false when
    // memory runs out (the paragraph is then unchanged).
    bool SetText(QVStringRef text);

    // The head of the block ring, built on first need.
    QVBlock* GetBlocks();
    QVBlock* PeekBlocks() const { return m_blocks; }
    // One plain block over the whole text.
    void Clear();
    // A new plain run of the string at the end (the empty last block takes
    // it); null when memory runs out.
    QVBlock* AppendRun(QVStringRef string);
    QVBlock* FindBlock(int32_t index, bool for_insert, bool use_affinity);
    void MergeBlocks();
    void RemoveEmptyBlocks(QVBlock* from);

    uint16_t Open(QVFont* field_font);
    void Close();
    uint16_t GetOpenCount() const { return m_openCount; }
    bool RecomputeFonts(QVFont* field_font);

    // Editing. Text is inserted at the focused index; false when memory
    // runs out (nothing changed).
    bool InsertText(QVStringRef string, uint32_t start, uint32_t count);
    // The string cut at line feeds and U+2029, splitting the paragraph at
    // each; r_split tells whether it split.
    bool InsertTextWithBreaks(QVStringRef string, bool& r_split);
    bool DeleteRange(int32_t start, int32_t end, QVDeleteStyle style);
    // The new paragraph linked in after this one; null when memory runs out.
    QVParagraph* Split(int32_t index);
    QVParagraph* SplitAtFocus() { return Split(m_focusedIndex); }
    // Appends the next paragraph of the ring; false (both unchanged) when the
    // joined text would reach kQVParagraphJoinLimit, when this is the last
    // paragraph of its ring, or when memory runs out.
    bool JoinNext(bool keep_own_attributes);
    // A new unlinked paragraph holding the range with its styles and this
    // paragraph's attributes; null when memory runs out.
    QVParagraph* CopyRange(int32_t start, int32_t end) const;

    // Bidirectional levels of the runs: blocks are cut where the level
    // changes. False when memory runs out.
    bool ComputeLevels();
    void SetLevels(int32_t start, int32_t end, uint8_t level);

    int32_t GetFocusedIndex() const { return m_focusedIndex; }
    void SetFocusedIndex(int32_t index) { m_focusedIndex = index; }
    int32_t GetStartIndex() const { return m_startIndex; }
    int32_t GetEndIndex() const { return m_endIndex; }
    void SetSelection(int32_t start, int32_t end);
    void ClearSelection();
    uint8_t GetState() const { return m_state; }
    bool NeedsLayout() const { return (m_layout & 1) != 0; }
    void SetNeedsLayout() { m_layout |= 1; }
    int32_t GetDirection() const { return m_direction; }
    void SetDirection(int32_t direction) { m_direction = direction; }
    uint8_t GetAffinity() const { return m_affinity; }

    // Layout: lines that fit the owner's text width (one unwrapped line
    // under dontWrap). Answers, with report_line_count, whether the number
    // of lines changed.
    bool Layout(bool force, bool report_line_count);
    QVLine* GetLines() const { return m_lines; }
    // Drops the lines and segments.
    void DropLayout();
    void AppendSegment(QVSegment* segment);
    int32_t GetFormattedWidth() const;
    int32_t GetHeight(int32_t fixed_line_height) const;
    // The line whose range holds the index, else the last line (null
    // before layout).
    QVLine* FindLine(int32_t index) const;
    // A line's x within the paragraph's box.
    int32_t GetLineOffset(const QVLine& line) const;
    // The x of an index on its line, and its point (y the top of its line).
    float GetIndexX(int32_t index, const QVLine& line) const;
    void GetPointOfIndex(int32_t index, int32_t fixed_line_height, float& r_x, int32_t& r_y) const;
    int32_t GetLineHeightAt(int32_t index, int32_t fixed_line_height) const;
    // The start and end of the line holding the index (0 and 0 for none).
    void GetLineRangeAt(int32_t index, int32_t& r_start, int32_t& r_end) const;
    // From the top extent down through the line holding the index; past
    // the last line the bottom extent too.
    int32_t GetBottomOfIndex(int32_t index, int32_t fixed_line_height) const;
    // The formatted width and the tallest ascent (with leading) and
    // descent over the lines.
    void GetLineMetrics(int32_t& r_width, int32_t& r_ascent, int32_t& r_descent) const;
    // The x range, from the content's left, of the lines the range meets
    // (folded into the running minimum and maximum); the range's ends then
    // lose the paragraph's length and its break, for the next paragraph.
    void GetRangeExtent(int32_t& x_start, int32_t& x_end, int32_t& x_min_x, int32_t& x_max_x) const;
    // The insertion point at the index (the focused one for -1) on its
    // line, from the paragraph's top and its content's left; with_extents
    // takes in the top and bottom extents at the first and last lines; half
    // 1 is the upper half and 2 the lower (a split cursor's two carets).
    QVRectangle GetCursorRect(
        int32_t index, int32_t fixed_line_height, bool with_extents, uint8_t half) const;
    // What the lines that need a redraw cover, from the paragraph's top and
    // its content's left; empty when none does.
    QVRectangle GetRedrawRect(int32_t fixed_line_height) const;
    // Lines from the one holding start to the one holding end redraw;
    // nothing for no position or blocks changed since the last layout.
    void MarkRangeForRedraw(int32_t start, int32_t end);
    void ClearRedraw();
    // Fits the paragraph onto a page with remaining height from the line
    // (the first for null): true with line null when all of it fits, else
    // false with line the first that does not; remaining loses what fit,
    // and range_end gains the length of each line that fit.
    bool FitPage(int32_t fixed_line_height, int32_t& x_remaining, QVLine*& x_line) const;
    bool FitPageRange(int32_t fixed_line_height, int32_t& x_remaining, QVLine*& x_line,
        int32_t& x_range_end) const;

    // Drawing: the background, each line's selection hilite, the list
    // label, the lines, the found box and composition underline, then the
    // borders and grid lines. Nothing for a hidden paragraph or one without
    // lines.
    void Draw(QVContext& context, const QVParagraphDrawInfo& info);
    // The content box (the lines' area) and the outer box (with the border
    // and padding) of the paragraph placed at x, y in a text width, its
    // lines of the fixed height when one is given.
    void GetBoxes(int16_t x, int16_t y, int32_t text_width, int32_t fixed_line_height,
        bool is_first, bool is_last, QVRectangle& r_content, QVRectangle& r_outer) const;

    // The selection. A whole paragraph selected answers 0 and its length;
    // without a selection, the focused index twice.
    bool HasSelection() const;
    bool IsWhollySelected() const;
    void GetSelection(int32_t& r_start, int32_t& r_end) const;
    // Redraws the old and new selection's lines; the focus moves to end
    // (unless no position) and the anchor to start.
    void SetSelection(int32_t start, int32_t end, bool from_before, bool to_after);
    void SwapAnchor();
    void SelectWhole(bool on);
    void DeleteSelection();

    // Moves the focused index by a movement kind (visually when the owner
    // moves the cursor visually, unless logical_only): 0 when done inside
    // the paragraph, else the kind telling the owner to go on in the
    // neighbouring paragraph.
    int32_t Move(int32_t kind, bool logical_only);
    int32_t MoveVisually(int32_t kind);
    // Deletes relative to the focused index by a deletion kind, handing out
    // a copy of what went (null when nothing did): 0, or -1 and 1 at the
    // paragraph's start and end.
    int32_t DeleteByKind(int32_t kind, QVParagraph*& r_deleted);
    // Mouse selection at a point (y from the paragraph's top, x from the
    // text's origin): -1 above the paragraph, 1 below it, 0 handled.
    int32_t SelectAtPoint(int32_t x, int32_t y, int32_t fixed_line_height, bool extend,
        bool by_word, bool by_paragraph, int32_t direction, bool is_first, bool is_last,
        bool keep_ends);
    // The character (or word) range under a point.
    void IndexAtPoint(int32_t x, int32_t y, int32_t fixed_line_height, int32_t& r_start,
        int32_t& r_end, bool by_word, bool left_edge);
    int32_t GetAnchorIndex() const { return m_anchorIndex; }
    uint8_t GetMoveDirection() const { return m_moveDirection; }
    void SetAffinity(uint8_t affinity) { m_affinity = affinity; }

    // Text positions.
    int32_t NextSentenceBoundary(int32_t index) const;
    int32_t PreviousSentenceBoundary(int32_t index) const;
    int32_t NextWordBoundary(int32_t index) const;
    int32_t PreviousWordBoundary(int32_t index) const;
    int32_t WordEnd(int32_t index) const { return NextWordBoundary(index); }
    int32_t WordStart(int32_t index) const { return PreviousWordBoundary(index); }
    // In code units, or in characters (code points).
    int32_t GetLength(bool in_characters) const;
    // A copy of the selected range; null without a selection.
    QVParagraph* CopySelection() const;
    // True when a block used the image; with clear they forget it.
    bool ForgetImage(QVObject* image, bool clear);
    // The run of neighbouring link blocks around the block with its link
    // text: the first's index and the last's end.
    void GetLinkRange(QVBlock* block, int32_t& r_start, int32_t& r_end) const;
    int32_t NextGrapheme(int32_t index) const;
    int32_t PreviousGrapheme(int32_t index) const;
    QVCodepoint GetCodepoint(int32_t index) const;
    int32_t NextCodepointIndex(int32_t index) const;
    int32_t PreviousCodepointIndex(int32_t index) const;

    // The paragraph callback, then each block's, until one answers false;
    // with kQVParagraphVisitAfterBlocks the paragraph comes last.
    bool Visit(uint32_t options, QVObjectVisitor& visitor);

    // Attributes.
    const QVParagraphAttrs* GetAttributes() const { return m_attrs.get(); }
    QVParagraphAttrs& MutableAttributes();
    void CopyAttributes(const QVParagraph& source);
    void DestroyAttributes() { m_attrs.reset(); }
    void CleanAttributes();
    void SetTextAlign(uint8_t align);
    void ClearTextAlign();
    void SetListStyle(uint8_t style);
    void SetListDepth(uint8_t depth);
    void SetListIndent(int16_t indent);
    void SetFirstIndent(int16_t indent);
    void SetLeftIndent(int16_t indent);
    void SetRightIndent(int16_t indent);
    void SetSpaceAbove(int32_t space);
    void SetSpaceBelow(int32_t space);
    void SetListIndex(int32_t index);
    void ClearListIndex();
    void SetBorderWidth(uint8_t width);
    void SetPadding(uint8_t padding);
    // Null removes the colour.
    void SetBackgroundColor(const uint32_t* color);
    void SetBorderColor(const uint32_t* color);
    void SetHGrid(bool on);
    void SetVGrid(bool on);
    void SetDontWrap(bool on);
    void SetHidden(bool on);
    // The empty string removes it; false when memory runs out.
    bool SetMetadata(QVStringRef metadata);
    // A count of 0 removes them.
    void SetTabStops(const uint16_t* stops, uint16_t count);
    void SetTabAligns(const int32_t* aligns, uint16_t count);
    // The "style" array of a styled-text paragraph: "textAlign",
    // "listStyle", "listDepth", the indents, spacing, "tabStops",
    // "tabAlign", the colours, "borderWidth", "padding", the grid flags,
    // "hidden" and "listIndex", each applied through its setter.
    bool SetAttributesFromArray(QVArrayRef array);

    // Effective values.
    uint8_t GetEffectiveTextAlign() const;
    uint8_t GetEffectiveListStyle() const;
    uint8_t GetEffectiveListDepth() const;
    bool IsListParagraph() const { return GetEffectiveListStyle() != kQVListStyleNone; }
    bool GetEffectiveVGrid() const;
    bool GetEffectiveHGrid() const;
    bool GetEffectiveDontWrap() const;
    bool IsHidden() const;
    int16_t GetEffectiveFirstIndent() const;
    int32_t GetEffectiveListIndent() const;
    int32_t GetHangingIndent() const;
    const uint16_t* GetEffectiveTabStops(uint16_t& r_count) const;
    // Null with a count of 0 when every tab takes the direction's default,
    // which r_default gives (0 left, 2 right).
    const int32_t* GetEffectiveTabAligns(uint16_t& r_count, int32_t& r_default) const;
    int32_t GetBorderWidth() const;
    int32_t GetPadding() const;
    int32_t GetSpaceAbove() const;
    int32_t GetSpaceBelow() const;
    int32_t GetLeftIndent() const;
    int32_t GetRightIndent() const;
    int32_t GetCellPadding() const;
    int32_t GetLeftExtent() const;
    int32_t GetRightExtent() const;
    // The paragraphs around it decide shared grid lines; is_first and
    // is_last say where it stands in its owner's text.
    int32_t GetTopBorder(bool is_first) const;
    int32_t GetBottomBorder(bool is_last) const;
    void GetLayoutWidths(int32_t width, int32_t& r_first, int32_t& r_other) const;

    // List numbering: the walk back stops at first.
    uint32_t GetListNumber(const QVParagraph* first) const;
    uint32_t GetListLabel(const QVParagraph* first, char* r_buffer) const;

    void ExportStyle(QVParagraphStyle& r_style) const;
    bool ImportStyle(const QVParagraphStyle& style);

    // The attributes' stack-file form.
    QVStreamStatus LoadAttributes(QVByteStream* stream, uint32_t version);
    QVStreamStatus SaveAttributes(QVByteStream* stream, uint32_t version) const;
    uint32_t GetAttributesSize(uint32_t version) const;

    // The paragraph record: the tag, the text, the attributes (tag 26),
    // then each block's record. A record the version cannot hold (text of
    // more than 65,535 bytes before 7000) fails with 2.
    QVStreamStatus Save(QVByteStream* stream, uint32_t version);
    // After its tag. A bad record fails with 2; the paragraph is then left
    // for the caller to destroy.
    QVStreamStatus Load(QVByteStream* stream, uint32_t version, bool extended);

    uint32_t GetMinimumFileVersion() const override;

private:
    bool SharesTopLine() const;
    bool SharesBottomLine() const;
    void DrawSelection(QVContext& context, QVLine& line, int16_t x, int16_t y, int16_t height,
        int16_t hilite_x, int32_t hilite_width, bool is_first, bool is_last);
    void DrawFoundBox(QVContext& context, QVLine& line, int16_t x, int16_t y, int16_t height,
        int32_t start, int32_t end);
    void DrawComposition(QVContext& context, QVLine& line, int16_t x, int16_t y, int16_t height,
        int32_t start, int32_t end, int32_t clause_start, int32_t clause_end);
    void DrawListLabel(
        QVContext& context, int16_t x, int16_t baseline, const QVParagraphDrawInfo& info);
    // The line at y from the paragraph's top (the last below it).
    QVLine* LineAtY(int32_t y, int32_t fixed_line_height) const;
    // The hit within the line, from the text's origin.
    int32_t HitLine(
        const QVLine& line, int32_t x, bool left_edge, bool keep_zero_width, float& r_line_x) const;
    int32_t WordStartAt(int32_t index) const;
    // The previous grapheme turned into its canonical decomposition; the
    // focus, selection and blocks move by the change.
    bool DecomposePreviousGrapheme();
    void DrawBorders(QVContext& context, const QVParagraphDrawInfo& info, const QVRectangle& outer,
        const QVRectangle& background);
    void ResetBlocks(QVBlock* block);
    void DestroyBlocks();
    void LinkAfter(QVBlock* block, QVBlock* after);
    void LinkAtHead(QVBlock* block);
    // The block whose range holds the index, cut there, answering the block
    // that starts at index (null at the text's end).
    QVBlock* CutAt(int32_t index);
    void MarkBlocksChanged();
    QVStreamStatus LoadLegacyText(QVByteStream* stream, uint32_t version, bool extended);
    QVStreamStatus LoadBlocks(QVByteStream* stream, uint32_t version, bool halve);

    QVParagraphOwner* m_owner;
    QVStringRef m_text { nullptr };
    QVBlock* m_blocks { nullptr };
    int32_t m_focusedIndex { 0 };
    int32_t m_startIndex { kQVParagraphNoIndex };
    int32_t m_endIndex { kQVParagraphNoIndex };
    int32_t m_anchorIndex { kQVParagraphNoIndex };
    uint8_t m_moveDirection { 0 };
    uint8_t m_affinity { 1 };
    uint16_t m_openCount { 0 };
    uint8_t m_state { 0 };
    uint8_t m_layout { 1 };
    std::unique_ptr<QVParagraphAttrs> m_attrs;
    int32_t m_direction { -1 };
    QVLine* m_lines { nullptr };
    QVListNode* m_segments { nullptr };
};

// Destroys every paragraph of a ring and empties the head.
void QVParagraphRingDestroy(QVListNode*& x_ring);

// A count of the changes that can move text offsets in a ring of
// paragraphs: a paragraph made or destroyed, its text changed, or the
// paragraph taken out of its ring or put into one. A place remembered in a
// ring (a paragraph and the offset its text starts at) or a copy of a
// ring's text holds only while the count is what it was when taken.
uint64_t QVParagraphGetEditStamp();
void QVParagraphNoteEdit();
