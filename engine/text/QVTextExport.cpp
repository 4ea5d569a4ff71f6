// The export iterator over a ring of paragraphs, list numbering and the
// three plain-text writers.

#include "QVTextExport.h"

#include "QVLine.h"
#include "QVParagraph.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

// Walks a range of paragraphs linked in a ring and reports paragraph starts and ends, runs and
// line breaks to a callback, with the styles and list numbers the flags ask for. The plain-text
// writers share one callback that turns those events into a string. A single record is refilled
// for the whole walk, so what an event carries holds only until the next one. List numbers depend
// on the paragraphs before, so numbering starts at the ring's first paragraph even when the range
// starts later.
constexpr QVChar kTab = 0x09;
constexpr QVChar kLineFeed = 0x0A;
constexpr QVCodepoint kVerticalTab = 0x0B;

// The fields the source holds, over the destination; hidden always.
void OverlayParagraphStyle(QVParagraphStyle& x_style, const QVParagraphStyle& own)
{
    // Presence adds up: a bit set in the source is set in the destination too. The byte number
    // must be the one the constant belongs to, since the same bit in another byte marks another
    // field.
    auto has = [&](int byte, uint8_t bit) {
        if ((own.present[byte] & bit) == 0) return false;
        x_style.present[byte] |= bit;
        return true;
    };
    if (has(0, kQVParagraphStyleTextAlign)) x_style.text_align = own.text_align;
    if (has(0, kQVParagraphStyleListStyle)) {
        x_style.list_style = own.list_style;
        x_style.list_depth = own.list_depth;
    }
    if (has(0, kQVParagraphStyleFirstIndent)) x_style.first_indent = own.first_indent;
    if (has(0, kQVParagraphStyleLeftIndent)) x_style.left_indent = own.left_indent;
    if (has(0, kQVParagraphStyleRightIndent)) x_style.right_indent = own.right_indent;
    if (has(0, kQVParagraphStyleSpaceAbove)) x_style.space_above = own.space_above;
    if (has(0, kQVParagraphStyleSpaceBelow)) x_style.space_below = own.space_below;
    if (has(0, kQVParagraphStyleTabStops)) {
        x_style.tab_stops = own.tab_stops;
        x_style.tab_stop_count = own.tab_stop_count;
    }
    if (has(1, kQVParagraphStyleTabAlign)) {
        x_style.tab_aligns = own.tab_aligns;
        x_style.tab_align_count = own.tab_align_count;
    }
    if (has(1, kQVParagraphStyleBackgroundColor)) x_style.background_color = own.background_color;
    if (has(1, kQVParagraphStyleBorderWidth)) x_style.border_width = own.border_width;
    if (has(1, kQVParagraphStyleListIndent)) x_style.list_indent = own.list_indent;
    if (has(1, kQVParagraphStyleHGrid)) x_style.h_grid = own.h_grid;
    if (has(1, kQVParagraphStyleVGrid)) x_style.v_grid = own.v_grid;
    if (has(1, kQVParagraphStyleBorderColor)) x_style.border_color = own.border_color;
    if (has(1, kQVParagraphStyleDontWrap)) x_style.dont_wrap = own.dont_wrap;
    if (has(2, kQVParagraphStylePadding)) x_style.padding = own.padding;
    if (has(2, kQVParagraphStyleMetadata)) x_style.metadata = own.metadata;
    if (has(2, kQVParagraphStyleListIndex)) x_style.list_index = own.list_index;
    // No presence bit is tested here, so the source's value replaces the destination's even when
    // the source holds nothing else.
    x_style.hidden = own.hidden;
}

void OverlayBlockStyle(QVBlockStyle& x_style, const QVBlockStyle& own)
{
    const uint32_t present = own.present;
    x_style.present |= present;
    if ((present & kQVBlockStyleTextColor) != 0) x_style.text_color = own.text_color;
    if ((present & kQVBlockStyleBackgroundColor) != 0)
        x_style.background_color = own.background_color;
    if ((present & kQVBlockStyleLinkText) != 0) x_style.link_text = own.link_text;
    if ((present & kQVBlockStyleImageSource) != 0) x_style.image_source = own.image_source;
    if ((present & kQVBlockStyleMetadata) != 0) x_style.metadata = own.metadata;
    if ((present & kQVBlockStyleFontName) != 0) x_style.font_name = own.font_name;
    if ((present & kQVBlockStyleTextStyle) != 0) x_style.text_style = own.text_style;
    if ((present & kQVBlockStyleTextSize) != 0) x_style.text_size = own.text_size;
    if ((present & kQVBlockStyleShift) != 0) x_style.shift = own.shift;
}

// Every value, the presence bits aside.
bool SameValues(const QVBlockStyle& a, const QVBlockStyle& b)
{
    // Presence is left out so that a block setting a value equal to the owner's default can join a
    // neighbour that merely inherits it. A field added to the block style needs a test here, or
    // runs differing only in it would merge.
    return a.text_color == b.text_color && a.background_color == b.background_color
        && a.link_text == b.link_text && a.image_source == b.image_source
        && a.metadata == b.metadata && a.font_name == b.font_name && a.text_style == b.text_style
        && a.text_size == b.text_size && a.shift == b.shift;
}

bool HasOwnAttributes(const QVBlock& block)
{
    return (block.GetFlags() & kQVBlockAttributeMask) != 0;
}

// The block's full style: the start overlaid with its own attributes.
QVBlockStyle FullStyle(const QVBlockStyle& start, const QVBlock& block)
{
    QVBlockStyle style = start;
    QVBlockStyle own;
    block.ExportStyle(own);
    OverlayBlockStyle(style, own);
    return style;
}

// The next non-empty block after the one given, not past the ring's last.
QVBlock* NextNonEmpty(QVBlock* block, QVBlock* last)
{
    // Tested before stepping, since the ring leads from the last block back to the first.
    while (block != last) {
        block = block->GetNextBlock();
        if (block->GetSize() != 0) return block;
    }
    return nullptr;
}

int32_t StepWith(QVListNumbering& x_state, const QVParagraph& paragraph)
{
    const QVParagraphAttrs* attrs = paragraph.GetAttributes();
    const int32_t own_index
        = attrs != nullptr && attrs->Has(kQVParagraphAttrListIndex) ? attrs->list_index : 0;
    return QVListNumberingStep(
        x_state, paragraph.GetEffectiveListStyle(), paragraph.GetEffectiveListDepth(), own_index);
}

} // namespace

// Decimal paragraphs at depths 1, 1, 2, 1, 2 get 1, 2, 1, 3, 1: the return to depth 1 clears the
// deeper styles, and the mismatch found there next time restarts that count. Calls must come in
// text order on one state.
int32_t QVListNumberingStep(
    QVListNumbering& x_state, uint8_t style, uint8_t depth, int32_t own_index)
{
    if (style == kQVListStyleNone) {
        if (!x_state.active) return 1;
        // A cleared style matches no numbered one, so the next numbered paragraph at any level
        // restarts its count; the counters themselves need no clearing.
        std::fill(std::begin(x_state.styles), std::end(x_state.styles), uint8_t(0));
        x_state.active = false;
        return 0;
    }
    // Depth 0 counts as 1 and a depth over the limit as the deepest, which keeps the index inside
    // both arrays.
    const int32_t level = std::clamp<int32_t>(depth, 1, kQVListDepthMax) - 1;
    if (x_state.active) {
        for (int32_t deeper = level + 1; deeper < kQVListDepthMax; deeper++)
            x_state.styles[deeper] = 0;
        x_state.active = false;
    }
    // Unnumbered styles get 0 but leave this level's style and count alone: decimal, bullet,
    // decimal at depth 1 gives 1, 0, 2.
    if (style < kQVListStyleDecimal || style > kQVListStyleUpperRoman) return 0;
    if (x_state.styles[level] != style) x_state.counters[level] = 0;
    x_state.styles[level] = style;
    // An own index replaces the count and later items go on from it: 5 here makes the next item 6.
    x_state.counters[level] = own_index != 0 ? own_index : x_state.counters[level] + 1;
    x_state.active = true;
    return x_state.counters[level];
}

bool QVTextExportParagraphs(
    QVListNode* first, uint32_t flags, int32_t start, int32_t end, const QVExportCallback& callback)
{
    if (first == nullptr) return true;
    auto* const text_first = static_cast<QVParagraph*>(first);
    QVParagraph* paragraph = text_first;
    // 1. The paragraph the range starts in.
    while (start > 0 && start >= paragraph->GetLength() + 1) {
        // The break counts as one character. With paragraphs "ab" and "cd", start 3 becomes 3 - (2
        // + 1) = 0 in the second, while start 2 stays in the first, at its break.
        start -= paragraph->GetLength() + 1;
        if (end != INT32_MAX) end -= paragraph->GetLength() + 1;
        QVParagraph* next = paragraph->GetNextParagraph();
        if (next == text_first) {
            // A start beyond the text becomes an empty range at the end of the last paragraph.
            start = end = paragraph->GetLength();
            break;
        }
        paragraph = next;
    }
    start = std::max(start, 0);
    QVParagraphOwner& owner = paragraph->GetOwner();

    // 2. The owner's defaults, for effective styles.
    const bool effective = (flags & kQVExportEffective) != 0;
    QVParagraphStyle default_paragraph;
    QVBlockStyle default_run;
    // These defaults set no presence bits, so a callback can still tell an inherited value from
    // the paragraph's own.
    if (effective && (flags & kQVExportParagraphStyles) != 0) {
        default_paragraph.text_align = owner.GetTextAlign();
        default_paragraph.v_grid = owner.GetVGrid();
        default_paragraph.h_grid = owner.GetHGrid();
        default_paragraph.dont_wrap = owner.GetDontWrap();
        default_paragraph.first_indent = owner.GetFirstIndent();
        default_paragraph.tab_stops = owner.GetTabStops(default_paragraph.tab_stop_count);
        default_paragraph.tab_aligns = owner.GetTabAligns(default_paragraph.tab_align_count);
    }
    if (effective && (flags & kQVExportRunStyles) != 0)
        owner.GetEffectiveFontAttrs(
            default_run.font_name, default_run.text_size, default_run.text_style);

    // 3. Numbering as the whole text numbers: every paragraph before the
    // range counts, also when the range starts inside a paragraph.
    const bool numbering = (flags & kQVExportNumbering) != 0;
    // The loop stops short of the range's first paragraph, because the main walk steps that one
    // itself; stepping it in both places would count it twice.
    QVListNumbering state;
    if (numbering)
        for (QVParagraph* earlier = text_first; earlier != paragraph;
             earlier = earlier->GetNextParagraph())
            StepWith(state, *earlier);

    // 4. An empty range of a paragraph without attributes says nothing.
    if (start == end && paragraph->GetAttributes() == nullptr) return true;

    QVExportData data;
    data.first = true;
    for (;;) {
        const int32_t length = paragraph->GetLength();
        // An end at the paragraph's length leaves its break out. With "ab" and "cd", end 2
        // finishes here; end 3 goes on to the second paragraph with end 0, which has no run, so
        // the plain writer gives "ab" and a line feed.
        data.last = end <= length || paragraph->GetNextParagraph() == text_first;
        data.list_index = numbering ? StepWith(state, *paragraph) : 0;
        data.run_text = paragraph->GetText();
        if ((flags & kQVExportParagraphStyles) != 0) {
            // Starts over for each paragraph, or the previous one's values would show through
            // where this one has none.
            data.paragraph_style = effective ? default_paragraph : QVParagraphStyle {};
            data.has_paragraph_style = paragraph->GetAttributes() != nullptr;
            if (data.has_paragraph_style) {
                QVParagraphStyle own;
                paragraph->ExportStyle(own);
                OverlayParagraphStyle(data.paragraph_style, own);
            }
        }
        if ((flags & kQVExportRunStyles) != 0) {
            data.run_style = effective ? default_run : QVBlockStyle {};
            data.has_run_style = false;
        }
        if ((flags & kQVExportParagraphs) != 0 && !callback(QVExportEvent::ParagraphBegin, data))
            return false;

        const int32_t stop = std::min(end, length);
        // The laid-out lines, from the one the range starts on.
        QVLine* const lines = (flags & kQVExportLines) != 0 ? paragraph->GetLines() : nullptr;
        // Passes over lines that end at or before the start. The lines form a ring, so the first
        // coming round again means the end; a null line means there are no more line ends to watch
        // for.
        QVLine* line = lines;
        while (line != nullptr && line->GetLastBlock()->GetEnd() <= start
            && line->GetNextLine() != lines)
            line = line->GetNextLine();
        if ((flags & kQVExportRuns) != 0 && length > 0 && start < stop) {
            QVBlock* head = paragraph->GetBlocks();
            QVBlock* last = head->GetPrevBlock();
            QVBlock* block = head;
            while (block != last && block->GetEnd() <= start)
                block = block->GetNextBlock();
            // Each pass makes one run from as many neighbouring blocks as it can. A line end, the
            // end of the range or, when run styles are asked for, a change of style closes it.
            for (;;) {
                while (block->GetSize() == 0 && block != last)
                    block = block->GetNextBlock();
                data.run_start = std::max(block->GetIndex(), start);
                if ((flags & kQVExportRunStyles) != 0) {
                    data.run_style = effective ? default_run : QVBlockStyle {};
                    data.has_run_style = HasOwnAttributes(*block);
                    if (data.has_run_style) data.run_style = FullStyle(data.run_style, *block);
                }
                QVBlock* current = block;
                bool line_end = false;
                for (;;) {
                    // Tested before the range's end, so that a line end on the final block is
                    // still noticed and its vertical tab can be taken off below.
                    if (line != nullptr && current == line->GetLastBlock()) {
                        line_end = true;
                        line = line->GetNextLine() != lines ? line->GetNextLine() : nullptr;
                        break;
                    }
                    if (current->GetEnd() >= stop) break;
                    QVBlock* next = NextNonEmpty(current, last);
                    if (next == nullptr) break;
                    if ((flags & kQVExportRunStyles) != 0) {
                        // Effective styles are compared by value with the defaults filled in;
                        // otherwise the run's first block is compared with the next on their own
                        // styles.
                        const bool same = effective
                            ? SameValues(FullStyle(default_run, *next), data.run_style)
                            : block->HasSameStyle(*next, true);
                        if (!same) break;
                    }
                    current = next;
                }
                // A block over 0 to 9 with a range of 2 to 5 gives start 2 and length 5 - 2 = 3.
                data.run_length = std::min(current->GetEnd(), stop) - data.run_start;
                // A vertical tab that ends a line is not text of it.
                bool hard_break = false;
                if (line_end && data.run_length > 0) {
                    const int32_t final
                        = paragraph->PreviousCodepointIndex(data.run_start + data.run_length);
                    if (paragraph->GetCodepoint(final) == kVerticalTab) {
                        // The vertical tab becomes a break event instead: "ab", a vertical tab and
                        // "cd" on two lines give run "ab", a break, run "cd".
                        data.run_length -= 1;
                        hard_break = true;
                    }
                }
                if (data.run_length > 0) {
                    const QVExportEvent event = QVStringIsNative(data.run_text)
                        ? QVExportEvent::NativeRun
                        : QVExportEvent::UnicodeRun;
                    if (!callback(event, data)) return false;
                }
                const bool more = current->GetEnd() < stop && current != last;
                // A wrapped line reports a break only if more of the range follows in the
                // paragraph. A vertical tab at the very end reports one regardless, or it would
                // vanish from the output.
                if (line_end && (more || hard_break) && !callback(QVExportEvent::LineBreak, data))
                    return false;
                if (!more) break;
                block = current->GetNextBlock();
            }
        }
        if ((flags & kQVExportParagraphs) != 0 && !callback(QVExportEvent::ParagraphEnd, data))
            return false;
        if (data.last) return true;
        data.first = false;
        start = 0;
        // Counts the end from the next paragraph's start: end 8 after a paragraph of length 4
        // becomes 3.
        if (end != INT32_MAX) end -= length + 1;
        paragraph = paragraph->GetNextParagraph();
    }
}

namespace {

enum class Labels : uint8_t {
    None,
    Labels,
    LabelsAndTabs,
};

bool AppendTabs(QVStringRef text, int32_t count)
{
    for (int32_t index = 0; index < count; index++)
        if (!QVStringAppendChar(text, kTab)) return false;
    return true;
}

// False for a paragraph outside a list. Depth 0 is raised to 1, so the caller can subtract one for
// its tabs.
bool ListDepth(const QVExportData& data, uint8_t& r_style, uint8_t& r_depth)
{
    const QVParagraphStyle& style = data.paragraph_style;
    if ((style.present[0] & kQVParagraphStyleListStyle) == 0 || style.list_style == 0) return false;
    r_style = style.list_style;
    r_depth = std::max<uint8_t>(style.list_depth, 1);
    return true;
}

// A decimal item at depth 3 gets two tabs, its number and one more tab; a skip item gets the tabs
// alone. A paragraph outside a list adds nothing and still succeeds.
bool AppendLabel(QVStringRef text, const QVExportData& data)
{
    uint8_t style = 0;
    uint8_t depth = 0;
    if (!ListDepth(data, style, depth)) return true;
    if (!AppendTabs(text, std::min<int32_t>(depth - 1, 15))) return false;
    if (style <= kQVListStyleSquare) {
        if (!QVStringAppendCodepoint(text, QVListBulletChar(style, true))) return false;
    } else if (style != kQVListStyleSkip) {
        char label[kQVListLabelSize];
        // The number is passed unsigned, so without the floor at 0 a negative list index would
        // turn into a huge one.
        const uint32_t length
            = QVListFormatLabel(style, uint32_t(std::max(data.list_index, 0)), label);
        if (!QVStringAppendNativeChars(text, reinterpret_cast<const QVNativeChar*>(label), length))
            return false;
    }
    return QVStringAppendChar(text, kTab);
}

// The walk's own answer is not read, because ok already turns false when an append fails and stops
// it. A walk without events leaves ok true, so the caller gets an empty string, not a failure.
bool ExportText(QVListNode* first, int32_t start, int32_t end, Labels labels, QVStringRef& r_text)
{
    r_text = nullptr;
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) return false;
    // Labels need the paragraph styles and the numbering. Only the tabs writer asks for lines;
    // without them no break events come and a vertical tab stays in the text.
    const uint32_t flags = labels == Labels::None ? kQVExportPlainText
        : labels == Labels::Labels                ? kQVExportListLabels
                                                  : kQVExportListTabs;
    bool ok = true;
    QVTextExportParagraphs(
        first, flags, start, end, [&](QVExportEvent event, const QVExportData& data) {
            switch (event) {
            case QVExportEvent::ParagraphBegin:
                ok = labels == Labels::None || AppendLabel(text, data);
                break;
            case QVExportEvent::ParagraphEnd:
                ok = data.last || QVStringAppendChar(text, kLineFeed);
                break;
            case QVExportEvent::LineBreak: {
                uint8_t style = 0;
                uint8_t depth = 0;
                ok = QVStringAppendChar(text, kLineFeed);
                // The label stood after depth less one tabs and was followed by one more, so depth
                // tabs put the continued line level with the item's text.
                if (ok && ListDepth(data, style, depth)) ok = AppendTabs(text, depth);
                break;
            }
            case QVExportEvent::NativeRun:
            case QVExportEvent::UnicodeRun:
                ok = QVStringAppendSubstring(text, data.run_text,
                    QVRangeMake(uint32_t(data.run_start), uint32_t(data.run_length)));
                break;
            }
            return ok;
        });
    if (!ok) {
        QVValueRelease(text);
        return false;
    }
    r_text = text;
    return true;
}

} // namespace

bool QVTextExportPlainText(QVListNode* first, int32_t start, int32_t end, QVStringRef& r_text)
{
    return ExportText(first, start, end, Labels::None, r_text);
}

bool QVTextExportWithListLabels(QVListNode* first, int32_t start, int32_t end, QVStringRef& r_text)
{
    return ExportText(first, start, end, Labels::Labels, r_text);
}

bool QVTextExportWithListTabs(QVListNode* first, int32_t start, int32_t end, QVStringRef& r_text)
{
    return ExportText(first, start, end, Labels::LabelsAndTabs, r_text);
}
