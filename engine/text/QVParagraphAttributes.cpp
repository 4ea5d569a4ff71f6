// A paragraph's own attributes: the setters' rules, the effective values
// and extents that layout and drawing read, list numbering, the exchange
// record and the stack-file form.

#include "QVParagraph.h"

#include "QVTextRecords.h"

#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

// Keeps a paragraph's own settings in m_attrs, a record that stays null while nothing is set. The
// setters reach it through this method, which creates it on demand and marks the layout stale;
// they store a value and turn on its presence bit, and CleanAttributes drops the record once no
// presence bit is left. The getters use an own value only when its bit is set and otherwise fall
// back to the field (m_owner) or to zero, and the extents, borders and line widths are built from
// those getters. ExportStyle and ImportStyle copy the settings through an exchange record.
// SaveAttributes and LoadAttributes do the same through a byte stream whose field order the writer
// and the reader must share.
QVParagraphAttrs& QVParagraph::MutableAttributes()
{
    if (m_attrs == nullptr) m_attrs = std::make_unique<QVParagraphAttrs>();
    SetNeedsLayout();
    return *m_attrs;
}

// Makes a deep copy, so the two paragraphs never share a record. A source without a record clears
// this one too, and its earlier settings are lost.
void QVParagraph::CopyAttributes(const QVParagraph& source)
{
    // Copying from itself would change nothing, so it returns before the layout is marked stale.
    if (&source == this) return;
    m_attrs
        = source.m_attrs != nullptr ? std::make_unique<QVParagraphAttrs>(*source.m_attrs) : nullptr;
    SetNeedsLayout();
}

// Frees the record when no presence bit is left, so that null keeps meaning "nothing set". The
// flags word also carries the list style and depth values, hence the mask. A reference from
// MutableAttributes may dangle after this call, so callers make it their last use of the record.
void QVParagraph::CleanAttributes()
{
    if (m_attrs != nullptr && (m_attrs->flags & kQVParagraphAttrPresenceMask) == 0) m_attrs.reset();
}

namespace {

// Touches the presence bit alone. Clearing a bit leaves the old value in its member, which is why
// readers must test the bit before they use the value.
void SetPresent(QVParagraphAttrs& attrs, uint32_t bit, bool on)
{
    attrs.flags = on ? attrs.flags | bit : attrs.flags & ~bit;
}

// Grid bits hold the on or off value, while the presence bit in flags says whether the paragraph
// has a value at all. The cast narrows the result back from int, to which the bit operators
// promote it.
void SetGridBit(QVParagraphAttrs& attrs, uint8_t bit, bool on)
{
    attrs.grid_flags = uint8_t(on ? attrs.grid_flags | bit : attrs.grid_flags & ~bit);
}

} // namespace

void QVParagraph::SetTextAlign(uint8_t align)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.SetAlignBits(align);
    SetPresent(attrs, kQVParagraphAttrTextAlign, true);
}

void QVParagraph::ClearTextAlign()
{
    // Without a record there is nothing to clear, and creating one through MutableAttributes would
    // be wasted work.
    if (m_attrs == nullptr) return;
    m_attrs->SetAlignBits(0);
    SetPresent(*m_attrs, kQVParagraphAttrTextAlign, false);
    CleanAttributes();
    SetNeedsLayout();
}

// A paragraph that becomes a list item starts at depth 1, and one that already is a list item
// keeps its depth when only the style changes. Passing the none style removes style and depth
// together but leaves any indent in place.
void QVParagraph::SetListStyle(uint8_t style)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    if (style == kQVListStyleNone) {
        attrs.SetListBits(0, 0);
        SetPresent(attrs, kQVParagraphAttrListStyle, false);
        // This may free the record that attrs refers to, so the method returns at once.
        CleanAttributes();
        return;
    }
    // The old presence has to be read before the bit is set below, or a new list item would take
    // its depth from unset bits instead of starting at 1.
    const bool had = attrs.Has(kQVParagraphAttrListStyle);
    attrs.SetListBits(style, had ? attrs.GetListDepth() : 1);
    SetPresent(attrs, kQVParagraphAttrListStyle, true);
}

// Accepts 1 to kQVListDepthMax and ignores anything else before a record is created or the layout
// marked. On a paragraph that is not a list item it also makes it one, with the disc style.
void QVParagraph::SetListDepth(uint8_t depth)
{
    if (depth < 1 || depth > kQVListDepthMax) return;
    QVParagraphAttrs& attrs = MutableAttributes();
    const uint8_t style
        = attrs.Has(kQVParagraphAttrListStyle) ? attrs.GetListStyle() : uint8_t(kQVListStyleDisc);
    attrs.SetListBits(style, depth);
    SetPresent(attrs, kQVParagraphAttrListStyle, true);
}

// Stores the magnitude, so -24 and 24 both give 24. Setting a list indent drops the first indent
// and turns a plain paragraph into a disc item at depth 1.
void QVParagraph::SetListIndent(int16_t indent)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    // The first indent shares the member.
    SetPresent(attrs, kQVParagraphAttrFirstIndent, false);
    // The negation is done in 32 bits because -32768 has no positive 16-bit counterpart. That one
    // value narrows back to -32768, and GetEffectiveListIndent takes its magnitude again in 32
    // bits and returns 32768.
    attrs.indent = int16_t(indent < 0 ? -int32_t(indent) : int32_t(indent));
    SetPresent(attrs, kQVParagraphAttrListIndent, true);
    if (!attrs.Has(kQVParagraphAttrListStyle)) {
        attrs.SetListBits(kQVListStyleDisc, 1);
        SetPresent(attrs, kQVParagraphAttrListStyle, true);
    }
}

// Keeps the sign, since a negative first indent means a hanging one. It replaces a list indent
// because both use the same member, but it leaves the list style alone, so a list item may have a
// first indent.
void QVParagraph::SetFirstIndent(int16_t indent)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    SetPresent(attrs, kQVParagraphAttrListIndent, false);
    attrs.indent = indent;
    SetPresent(attrs, kQVParagraphAttrFirstIndent, true);
}

void QVParagraph::SetLeftIndent(int16_t indent)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.left_indent = indent;
    SetPresent(attrs, kQVParagraphAttrLeftIndent, true);
}

void QVParagraph::SetRightIndent(int16_t indent)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.right_indent = indent;
    SetPresent(attrs, kQVParagraphAttrRightIndent, true);
}

// Takes a wider type than it stores so that large input is clamped and does not wrap: 40000
// becomes 32767 and -5 becomes 0. SetSpaceBelow follows the same rule.
void QVParagraph::SetSpaceAbove(int32_t space)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.space_above = int16_t(std::clamp<int32_t>(space, 0, INT16_MAX));
    SetPresent(attrs, kQVParagraphAttrSpaceAbove, true);
}

void QVParagraph::SetSpaceBelow(int32_t space)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.space_below = int16_t(std::clamp<int32_t>(space, 0, INT16_MAX));
    SetPresent(attrs, kQVParagraphAttrSpaceBelow, true);
}

// Fixes the number this item shows and from which later items count on. The range is 1 to 65535,
// so 0 and negative input become 1; ClearListIndex is the way to return to automatic numbering.
void QVParagraph::SetListIndex(int32_t index)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.list_index = uint16_t(std::clamp<int32_t>(index, 1, UINT16_MAX));
    SetPresent(attrs, kQVParagraphAttrListIndex, true);
}

void QVParagraph::ClearListIndex()
{
    if (m_attrs == nullptr) return;
    m_attrs->list_index = 0;
    SetPresent(*m_attrs, kQVParagraphAttrListIndex, false);
    CleanAttributes();
}

void QVParagraph::SetBorderWidth(uint8_t width)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.border_width = width;
    SetPresent(attrs, kQVParagraphAttrBorderWidth, true);
}

void QVParagraph::SetPadding(uint8_t padding)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.padding = padding;
    SetPresent(attrs, kQVParagraphAttrPadding, true);
}

// Null removes the color. Otherwise the top byte is forced to 0xFF, so 0x00123456 is stored as
// 0xFF123456, and a set color is never zero even when its low three bytes are.
void QVParagraph::SetBackgroundColor(const uint32_t* color)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.background_color = color != nullptr ? (*color | 0xFF000000u) : 0;
    SetPresent(attrs, kQVParagraphAttrBackgroundColor, color != nullptr);
    // Clearing a color on a paragraph without attributes makes a record just above, and this drops
    // it again.
    CleanAttributes();
}

void QVParagraph::SetBorderColor(const uint32_t* color)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.border_color = color != nullptr ? (*color | 0xFF000000u) : 0;
    SetPresent(attrs, kQVParagraphAttrBorderColor, color != nullptr);
    CleanAttributes();
}

// Turning the grid off is still a setting of its own: the presence bit is set for false too, so
// the paragraph overrides a field whose grid is on. SetVGrid and SetDontWrap work the same way.
void QVParagraph::SetHGrid(bool on)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    SetGridBit(attrs, kQVParagraphGridH, on);
    SetPresent(attrs, kQVParagraphAttrHGrid, true);
}

void QVParagraph::SetVGrid(bool on)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    SetGridBit(attrs, kQVParagraphGridV, on);
    SetPresent(attrs, kQVParagraphAttrVGrid, true);
}

void QVParagraph::SetDontWrap(bool on)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    SetGridBit(attrs, kQVParagraphGridDontWrap, on);
    SetPresent(attrs, kQVParagraphAttrDontWrap, true);
}

// Unlike the grid setters this has no explicit "off" state, because there is no field value to
// override. The grid bit and the presence bit go on and off together.
void QVParagraph::SetHidden(bool on)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    SetGridBit(attrs, kQVParagraphGridHidden, on);
    // Clearing hidden removes it.
    SetPresent(attrs, kQVParagraphAttrHidden, on);
    CleanAttributes();
}

// The record owns one reference to the interned string and releases it when the string is replaced
// or removed. An empty string removes the metadata. The result is false only when interning fails,
// and then the earlier metadata is still in place.
bool QVParagraph::SetMetadata(QVStringRef metadata)
{
    if (QVStringIsEmpty(metadata)) {
        if (m_attrs == nullptr) return true;
        if (m_attrs->metadata != nullptr) QVValueRelease(m_attrs->metadata);
        m_attrs->metadata = nullptr;
        SetPresent(*m_attrs, kQVParagraphAttrMetadata, false);
        CleanAttributes();
        return true;
    }
    QVValueRef interned = nullptr;
    // Interning comes before the old value is released and before a record is created, so a
    // failure leaves nothing half changed.
    if (!QVValueInter(metadata, &interned)) return false;
    QVParagraphAttrs& attrs = MutableAttributes();
    if (attrs.metadata != nullptr) QVValueRelease(attrs.metadata);
    attrs.metadata = static_cast<QVStringRef>(interned);
    SetPresent(attrs, kQVParagraphAttrMetadata, true);
    return true;
}

// Copies the caller's array. A count of zero removes the setting, so the field's stops apply
// again, and stops is then not read. The old array is freed before the copy starts, so stops must
// not point into this paragraph's own array.
void QVParagraph::SetTabStops(const uint16_t* stops, uint16_t count)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.tab_stops.reset(count != 0 ? new uint16_t[count] : nullptr);
    if (count != 0) std::copy_n(stops, count, attrs.tab_stops.get());
    attrs.tab_stop_count = count;
    SetPresent(attrs, kQVParagraphAttrTabStops, count != 0);
    CleanAttributes();
}

void QVParagraph::SetTabAligns(const int32_t* aligns, uint16_t count)
{
    QVParagraphAttrs& attrs = MutableAttributes();
    attrs.tab_aligns.reset(count != 0 ? new int32_t[count] : nullptr);
    if (count != 0) std::copy_n(aligns, count, attrs.tab_aligns.get());
    attrs.tab_align_count = count;
    SetPresent(attrs, kQVParagraphAttrTabAlign, count != 0);
    CleanAttributes();
}

// Effective values.

uint8_t QVParagraph::GetEffectiveTextAlign() const
{
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrTextAlign)) return m_attrs->GetAlign();
    return m_owner->GetTextAlign();
}

uint8_t QVParagraph::GetEffectiveListStyle() const
{
    return m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrListStyle) ? m_attrs->GetListStyle()
                                                                         : 0;
}

uint8_t QVParagraph::GetEffectiveListDepth() const
{
    return m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrListStyle) ? m_attrs->GetListDepth()
                                                                         : 0;
}

// A list paragraph has no vertical grid, whatever it or the field says. Wrapping and the first
// indent consult this result, so they follow the same exception.
bool QVParagraph::GetEffectiveVGrid() const
{
    if (IsListParagraph()) return false;
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrVGrid))
        return (m_attrs->grid_flags & kQVParagraphGridV) != 0;
    return m_owner->GetVGrid();
}

bool QVParagraph::GetEffectiveHGrid() const
{
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrHGrid))
        return (m_attrs->grid_flags & kQVParagraphGridH) != 0;
    return m_owner->GetHGrid();
}

bool QVParagraph::GetEffectiveDontWrap() const
{
    // The vertical grid turns wrapping off and outranks even an own setting that asks for
    // wrapping.
    if (GetEffectiveVGrid()) return true;
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrDontWrap))
        return (m_attrs->grid_flags & kQVParagraphGridDontWrap) != 0;
    return m_owner->GetDontWrap();
}

bool QVParagraph::IsHidden() const
{
    // Reads the grid bit and not the presence bit, so code that fills a record directly has to set
    // both, as ReadAttributeFields does.
    return m_attrs != nullptr && (m_attrs->grid_flags & kQVParagraphGridHidden) != 0;
}

// The vertical grid suppresses the first indent, both the own one and the field's.
int16_t QVParagraph::GetEffectiveFirstIndent() const
{
    if (GetEffectiveVGrid()) return 0;
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrFirstIndent)) return m_attrs->indent;
    return m_owner->GetFirstIndent();
}

// The member may be negative in a record read from a stream, so the magnitude is taken here as
// well. Without an own list indent one level is as wide as eight spaces measured by the field.
int32_t QVParagraph::GetEffectiveListIndent() const
{
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrListIndent))
        return m_attrs->indent < 0 ? -int32_t(m_attrs->indent) : m_attrs->indent;
    return int32_t(m_owner->MeasureEightSpaces());
}

// The room a list item keeps before its text. An own first indent replaces the list indent here:
// -20 leaves 20 units, while 20 or 0 leaves none.
int32_t QVParagraph::GetHangingIndent() const
{
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrFirstIndent))
        return m_attrs->indent < 0 ? -int32_t(m_attrs->indent) : 0;
    return GetEffectiveListIndent();
}

const uint16_t* QVParagraph::GetEffectiveTabStops(uint16_t& r_count) const
{
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrTabStops)) {
        r_count = m_attrs->tab_stop_count;
        return m_attrs->tab_stops.get();
    }
    return m_owner->GetTabStops(r_count);
}

// Sets r_default before it picks an array, so the caller gets a default alignment even when the
// count is zero. It is 2 when the text direction is 1 and 0 otherwise; a paragraph direction of -1
// defers to the field.
const int32_t* QVParagraph::GetEffectiveTabAligns(uint16_t& r_count, int32_t& r_default) const
{
    const int32_t direction = m_direction != -1 ? m_direction : m_owner->GetTextDirection();
    r_default = direction == 1 ? 2 : 0;
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrTabAlign)) {
        r_count = m_attrs->tab_align_count;
        return m_attrs->tab_aligns.get();
    }
    return m_owner->GetTabAligns(r_count);
}

namespace {

// Returns the value if its bit is set, else zero. The argument is evaluated before the call, so
// the null test in here comes too late to protect a read through m_attrs, and the getters below
// test the pointer themselves.
int32_t Own(const QVParagraphAttrs* attrs, uint32_t bit, int32_t value)
{
    return attrs != nullptr && attrs->Has(bit) ? value : 0;
}

} // namespace

int32_t QVParagraph::GetBorderWidth() const
{
    return m_attrs != nullptr
        ? Own(m_attrs.get(), kQVParagraphAttrBorderWidth, m_attrs->border_width)
        : 0;
}
int32_t QVParagraph::GetPadding() const
{
    return m_attrs != nullptr ? Own(m_attrs.get(), kQVParagraphAttrPadding, m_attrs->padding) : 0;
}
int32_t QVParagraph::GetSpaceAbove() const
{
    return m_attrs != nullptr ? Own(m_attrs.get(), kQVParagraphAttrSpaceAbove, m_attrs->space_above)
                              : 0;
}
int32_t QVParagraph::GetSpaceBelow() const
{
    return m_attrs != nullptr ? Own(m_attrs.get(), kQVParagraphAttrSpaceBelow, m_attrs->space_below)
                              : 0;
}
int32_t QVParagraph::GetLeftIndent() const
{
    return m_attrs != nullptr ? Own(m_attrs.get(), kQVParagraphAttrLeftIndent, m_attrs->left_indent)
                              : 0;
}
int32_t QVParagraph::GetRightIndent() const
{
    return m_attrs != nullptr
        ? Own(m_attrs.get(), kQVParagraphAttrRightIndent, m_attrs->right_indent)
        : 0;
}

// Own padding wins. Next, a paragraph that sets vGrid at all, on or off, gets zero, and only then
// does a field with vGrid supply its left margin less 3. A margin of 8 gives 5 and a margin of 2
// gives 0. ExtentPadding applies the same rule, so change both together.
int32_t QVParagraph::GetCellPadding() const
{
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrPadding)) return m_attrs->padding;
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrVGrid)) return 0;
    if (m_owner->GetVGrid()) return std::max(0, int32_t(m_owner->GetLeftMargin()) - 3);
    return 0;
}

namespace {

// The padding part of an extent: the own padding, else the field's vGrid
// margin for a paragraph that does not set vGrid itself.
int32_t ExtentPadding(const QVParagraphAttrs* attrs, QVParagraphOwner& owner)
{
    if (attrs != nullptr && attrs->Has(kQVParagraphAttrPadding)) return attrs->padding;
    if (attrs != nullptr && attrs->Has(kQVParagraphAttrVGrid)) return 0;
    if (owner.GetVGrid()) return std::max(0, int32_t(owner.GetLeftMargin()) - 3);
    return 0;
}

} // namespace

// The distance from the left edge to where the paragraph's content starts, bullets included. With
// an indent of 24, a depth 3 item adds 24 * 2 = 48, and the last level is left to
// GetHangingIndent. For plain text only a negative first indent counts: left 30 with first -20
// gives 10, with first 20 it stays 30.
int32_t QVParagraph::GetLeftExtent() const
{
    int32_t extent = GetLeftIndent();
    const bool has_first = m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrFirstIndent);
    if (IsListParagraph()) {
        if (has_first)
            extent += std::min<int32_t>(m_attrs->indent, 0);
        else
            extent += GetEffectiveListIndent() * (GetEffectiveListDepth() - 1);
    } else {
        extent = std::min(extent, extent + GetEffectiveFirstIndent());
    }
    return extent + GetBorderWidth() + ExtentPadding(m_attrs.get(), *m_owner);
}

int32_t QVParagraph::GetRightExtent() const
{
    return GetRightIndent() + GetBorderWidth() + ExtentPadding(m_attrs.get(), *m_owner);
}

// True when this paragraph and the one before it touch with equal borders, so that one grid line
// can serve both. It reads the neighbour unchecked and does not test this paragraph's own hGrid,
// so callers first rule out the first paragraph, a lone one and one without a grid.
bool QVParagraph::SharesTopLine() const
{
    const QVParagraph* previous = GetPrevParagraph();
    return GetSpaceAbove() == 0 && previous->GetSpaceBelow() == 0
        && previous->GetBorderWidth() == GetBorderWidth() && previous->GetEffectiveHGrid();
}

// The mirror of SharesTopLine, with one more condition: when the field itself has hGrid, the
// bottom line does not count as shared.
bool QVParagraph::SharesBottomLine() const
{
    const QVParagraph* next = GetNextParagraph();
    return GetSpaceBelow() == 0 && next->GetSpaceAbove() == 0
        && next->GetBorderWidth() == GetBorderWidth() && next->GetEffectiveHGrid()
        && !m_owner->GetHGrid();
}

// Without a horizontal grid this is the plain border width. With one, a shared line takes 1 unit,
// and an unshared one takes the border width but at least 1. A fixed line height leaves no room
// for an added line, so there a shared line takes 0 and a width of 0 stays 0.
int32_t QVParagraph::GetTopBorder(bool is_first) const
{
    const int32_t width = GetBorderWidth();
    if (!GetEffectiveHGrid()) return width;
    const bool fixed = m_owner->HasFixedLineHeight();
    if (!is_first && !IsAlone() && SharesTopLine()) return fixed ? 0 : 1;
    return width > 1 || fixed ? width : 1;
}

// A shared bottom line takes no height here, because the next paragraph's top border accounts for
// it.
int32_t QVParagraph::GetBottomBorder(bool is_last) const
{
    const int32_t width = GetBorderWidth();
    if (!GetEffectiveHGrid()) return width;
    if (!is_last && !IsAlone() && SharesBottomLine()) return 0;
    return width > 1 || m_owner->HasFixedLineHeight() ? width : 1;
}

// Gives the wrapping width of the first line and of the others, never below 1 so that layout can
// still progress in a very narrow field. For width 200, left indent 30 and first indent -20 the
// left extent is 10, so the first line gets 190 and the others 200 - 20 - 10 = 170. With first
// indent 20 they get 150 and 170.
void QVParagraph::GetLayoutWidths(int32_t width, int32_t& r_first, int32_t& r_other) const
{
    const int32_t extents = GetLeftExtent() + GetRightExtent();
    if (IsListParagraph()) {
        // List text is aligned on all lines, so both widths are equal. Width 200 with indent 24 at
        // depth 2 and no borders leaves 200 - 24 - 24 = 152.
        r_first = r_other = std::max(1, width - GetHangingIndent() - extents);
        return;
    }
    const int32_t first = GetEffectiveFirstIndent();
    r_first = std::max(1, width - std::max(first, 0) - extents);
    r_other = std::max(1, width + std::min(first, 0) - extents);
}

// List numbering.

uint32_t QVParagraph::GetListNumber(const QVParagraph* first) const
{
    if (m_attrs != nullptr && m_attrs->Has(kQVParagraphAttrListIndex)) return m_attrs->list_index;
    const uint8_t style = GetEffectiveListStyle();
    const uint8_t depth = GetEffectiveListDepth();
    uint32_t count = 1;
    const QVParagraph* paragraph = this;
    while (paragraph != first) {
        paragraph = paragraph->GetPrevParagraph();
        // The paragraphs form a ring, so the walk can come round to its start if first is not met.
        // This stops it from looping forever.
        if (paragraph == this) break;
        const uint8_t other_style = paragraph->GetEffectiveListStyle();
        if (other_style == kQVListStyleNone) break;
        const uint8_t other_depth = paragraph->GetEffectiveListDepth();
        // Deeper items and skipped ones at this depth do not count.
        if (other_depth > depth || (other_depth == depth && other_style == kQVListStyleSkip))
            continue;
        // A shallower item or another style at the same depth ends the run, so numbering restarts
        // at 1 after it. This test relies on deeper items having been passed over above.
        if (other_depth < depth || other_style != style) break;
        const QVParagraphAttrs* attrs = paragraph->GetAttributes();
        if (attrs != nullptr && attrs->Has(kQVParagraphAttrListIndex))
            return count + attrs->list_index;
        count += 1;
    }
    return count;
}

uint32_t QVParagraph::GetListLabel(const QVParagraph* first, char* r_buffer) const
{
    return QVListFormatLabel(GetEffectiveListStyle(), GetListNumber(first), r_buffer);
}

// The exchange record.

void QVParagraph::ExportStyle(QVParagraphStyle& r_style) const
{
    r_style = QVParagraphStyle {};
    const QVParagraphAttrs* attrs = m_attrs.get();
    if (attrs == nullptr) return;
    // Sets the style's presence bit if the record has the attribute and reports whether it did, so
    // a value is copied only when it is marked.
    auto mark = [&](int byte, uint8_t bit, uint32_t attr) {
        if (!attrs->Has(attr)) return false;
        r_style.present[byte] |= bit;
        return true;
    };
    if (mark(0, kQVParagraphStyleTextAlign, kQVParagraphAttrTextAlign))
        r_style.text_align = attrs->GetAlign();
    if (mark(0, kQVParagraphStyleListStyle, kQVParagraphAttrListStyle)) {
        r_style.list_style = attrs->GetListStyle();
        r_style.list_depth = attrs->GetListDepth();
    }
    if (mark(0, kQVParagraphStyleFirstIndent, kQVParagraphAttrFirstIndent))
        r_style.first_indent = attrs->indent;
    if (mark(0, kQVParagraphStyleLeftIndent, kQVParagraphAttrLeftIndent))
        r_style.left_indent = attrs->left_indent;
    if (mark(0, kQVParagraphStyleRightIndent, kQVParagraphAttrRightIndent))
        r_style.right_indent = attrs->right_indent;
    if (mark(0, kQVParagraphStyleSpaceAbove, kQVParagraphAttrSpaceAbove))
        r_style.space_above = attrs->space_above;
    if (mark(0, kQVParagraphStyleSpaceBelow, kQVParagraphAttrSpaceBelow))
        r_style.space_below = attrs->space_below;
    if (mark(0, kQVParagraphStyleTabStops, kQVParagraphAttrTabStops)) {
        r_style.tab_stops = attrs->tab_stops.get();
        r_style.tab_stop_count = attrs->tab_stop_count;
    }
    if (mark(1, kQVParagraphStyleTabAlign, kQVParagraphAttrTabAlign)) {
        r_style.tab_aligns = attrs->tab_aligns.get();
        r_style.tab_align_count = attrs->tab_align_count;
    }
    if (mark(1, kQVParagraphStyleBackgroundColor, kQVParagraphAttrBackgroundColor))
        r_style.background_color = attrs->background_color;
    if (mark(1, kQVParagraphStyleBorderWidth, kQVParagraphAttrBorderWidth))
        r_style.border_width = attrs->border_width;
    if (mark(1, kQVParagraphStyleListIndent, kQVParagraphAttrListIndent))
        r_style.list_indent = int16_t(attrs->indent < 0 ? -int32_t(attrs->indent) : attrs->indent);
    if (mark(1, kQVParagraphStyleHGrid, kQVParagraphAttrHGrid))
        r_style.h_grid = (attrs->grid_flags & kQVParagraphGridH) != 0;
    if (mark(1, kQVParagraphStyleVGrid, kQVParagraphAttrVGrid))
        r_style.v_grid = (attrs->grid_flags & kQVParagraphGridV) != 0;
    if (mark(1, kQVParagraphStyleBorderColor, kQVParagraphAttrBorderColor))
        r_style.border_color = attrs->border_color;
    if (mark(1, kQVParagraphStyleDontWrap, kQVParagraphAttrDontWrap))
        r_style.dont_wrap = (attrs->grid_flags & kQVParagraphGridDontWrap) != 0;
    if (mark(2, kQVParagraphStylePadding, kQVParagraphAttrPadding))
        r_style.padding = attrs->padding;
    if (mark(2, kQVParagraphStyleMetadata, kQVParagraphAttrMetadata))
        r_style.metadata = attrs->metadata;
    if (mark(2, kQVParagraphStyleListIndex, kQVParagraphAttrListIndex))
        r_style.list_index = attrs->list_index;
    // Hidden has no presence bit in the style; the plain flag carries it, and ImportStyle acts on
    // it only when it is true.
    r_style.hidden = (attrs->grid_flags & kQVParagraphGridHidden) != 0;
}

// Replaces all attributes by what the style marks; anything unmarked returns to unset. Values go
// through the setters, so their clamping and defaults apply here too. Only the metadata can fail,
// and then false is returned with the other settings still applied.
bool QVParagraph::ImportStyle(const QVParagraphStyle& style)
{
    m_attrs.reset();
    auto has = [&](int byte, uint8_t bit) { return (style.present[byte] & bit) != 0; };
    if (has(0, kQVParagraphStyleTextAlign)) SetTextAlign(style.text_align);
    if (has(0, kQVParagraphStyleListStyle)) {
        SetListStyle(style.list_style);
        // Depth follows the style, which has put a new item at depth 1. A depth out of range is
        // ignored and leaves it there.
        SetListDepth(style.list_depth);
    }
    if (has(0, kQVParagraphStyleFirstIndent)) SetFirstIndent(style.first_indent);
    if (has(0, kQVParagraphStyleLeftIndent)) SetLeftIndent(style.left_indent);
    if (has(0, kQVParagraphStyleRightIndent)) SetRightIndent(style.right_indent);
    if (has(0, kQVParagraphStyleSpaceAbove)) SetSpaceAbove(style.space_above);
    if (has(0, kQVParagraphStyleSpaceBelow)) SetSpaceBelow(style.space_below);
    if (has(0, kQVParagraphStyleTabStops)) SetTabStops(style.tab_stops, style.tab_stop_count);
    if (has(1, kQVParagraphStyleTabAlign)) SetTabAligns(style.tab_aligns, style.tab_align_count);
    if (has(1, kQVParagraphStyleBackgroundColor)) SetBackgroundColor(&style.background_color);
    if (has(1, kQVParagraphStyleBorderWidth)) SetBorderWidth(style.border_width);
    // Runs after the first indent, so if a style marks both, the list indent is the one that
    // remains in the shared member.
    if (has(1, kQVParagraphStyleListIndent)) SetListIndent(style.list_indent);
    if (has(1, kQVParagraphStyleHGrid)) SetHGrid(style.h_grid);
    if (has(1, kQVParagraphStyleVGrid)) SetVGrid(style.v_grid);
    if (has(1, kQVParagraphStyleBorderColor)) SetBorderColor(&style.border_color);
    if (has(1, kQVParagraphStyleDontWrap)) SetDontWrap(style.dont_wrap);
    if (has(2, kQVParagraphStylePadding)) SetPadding(style.padding);
    bool ok = true;
    if (has(2, kQVParagraphStyleMetadata)) ok = SetMetadata(style.metadata);
    if (has(2, kQVParagraphStyleListIndex)) SetListIndex(style.list_index);
    if (style.hidden) SetHidden(true);
    CleanAttributes();
    SetNeedsLayout();
    return ok;
}

// The stack-file form.

namespace {

// These five settings share one 16-bit word, written if at least one of them is set. Bits 0-1 hold
// the alignment, 2-5 the list style, 6-9 the depth, then one bit each for vGrid, hGrid and
// dontWrap. Alignment 1, style 2 and depth 3 give 1 + 8 + 192 = 0xC9, and vGrid makes it 0x4C9.
constexpr uint32_t kPackedBits = kQVParagraphAttrTextAlign | kQVParagraphAttrListStyle
    | kQVParagraphAttrHGrid | kQVParagraphAttrVGrid | kQVParagraphAttrDontWrap;
// Presence bits 16 to 19 do not fit the first flags word, so they go into a second one after the
// low fields.
constexpr uint32_t kHighBits = 0xF0000;

// Writes the low flags word, then the value of each present field in a fixed order without tags.
// ReadAttributeFields finds its way by the flags and this order alone, so a change here needs the
// same change there.
QVStreamStatus WriteAttributeFields(
    const QVParagraphAttrs& attrs, QVByteStream* stream, uint32_t version)
{
    const uint32_t flags = attrs.flags;
    QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t(flags & 0xFFFF), stream));
    if ((flags & kPackedBits) != 0) {
        uint16_t packed = uint16_t(attrs.GetAlign() | (attrs.GetListStyle() << 2)
            | ((((flags >> kQVParagraphListDepthShift) & 0xF)) << 6));
        if ((attrs.grid_flags & kQVParagraphGridV) != 0) packed |= 0x400;
        if ((attrs.grid_flags & kQVParagraphGridH) != 0) packed |= 0x800;
        if ((attrs.grid_flags & kQVParagraphGridDontWrap) != 0) packed |= 0x1000;
        QV_TRY_STREAM(QVByteStreamWriteUInt16(packed, stream));
    }
    if (attrs.Has(kQVParagraphAttrBorderWidth))
        QV_TRY_STREAM(QVByteStreamWriteUInt8(attrs.border_width, stream));
    // Both indents live in one member, so their bits are tested together and the value is written
    // once.
    if (attrs.Has(kQVParagraphAttrFirstIndent | kQVParagraphAttrListIndent))
        QV_TRY_STREAM(QVByteStreamWriteInt16(attrs.indent, stream));
    if (attrs.Has(kQVParagraphAttrLeftIndent))
        QV_TRY_STREAM(QVByteStreamWriteInt16(attrs.left_indent, stream));
    if (attrs.Has(kQVParagraphAttrRightIndent))
        QV_TRY_STREAM(QVByteStreamWriteInt16(attrs.right_indent, stream));
    if (attrs.Has(kQVParagraphAttrSpaceAbove))
        QV_TRY_STREAM(QVByteStreamWriteInt16(attrs.space_above, stream));
    if (attrs.Has(kQVParagraphAttrSpaceBelow))
        QV_TRY_STREAM(QVByteStreamWriteInt16(attrs.space_below, stream));
    if (attrs.Has(kQVParagraphAttrTabStops)) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(attrs.tab_stop_count, stream));
        for (uint16_t index = 0; index < attrs.tab_stop_count; index++)
            QV_TRY_STREAM(QVByteStreamWriteUInt16(attrs.tab_stops[index], stream));
    }
    if (attrs.Has(kQVParagraphAttrBackgroundColor))
        QV_TRY_STREAM(QVByteStreamWriteUInt32(attrs.background_color, stream));
    if (attrs.Has(kQVParagraphAttrBorderColor))
        QV_TRY_STREAM(QVByteStreamWriteUInt32(attrs.border_color, stream));
    if (attrs.Has(kQVParagraphAttrPadding))
        QV_TRY_STREAM(QVByteStreamWriteUInt8(attrs.padding, stream));
    // The second flags word is left out when it would be zero; the reader takes the end of the
    // record as the sign for that.
    if ((flags & kHighBits) == 0) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t((flags & kHighBits) >> 16), stream));
    if (attrs.Has(kQVParagraphAttrMetadata))
        QV_TRY_STREAM(
            QVByteStreamWriteString(attrs.metadata, stream, version >= kQVStackFileVersion7000));
    if (attrs.Has(kQVParagraphAttrListIndex))
        QV_TRY_STREAM(QVByteStreamWriteUInt16(attrs.list_index, stream));
    if (attrs.Has(kQVParagraphAttrTabAlign)) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(attrs.tab_align_count, stream));
        // Alignments are stored in one signed byte each, so only values from -128 to 127 survive a
        // save and load.
        for (uint16_t index = 0; index < attrs.tab_align_count; index++)
            QV_TRY_STREAM(QVByteStreamWriteInt8(int8_t(attrs.tab_aligns[index]), stream));
    }
    return kQVStreamStatusNormal;
}

// Fills a fresh record in the order of WriteAttributeFields. On an error the record may be partly
// filled with presence bits already set, so the caller must discard it.
QVStreamStatus ReadAttributeFields(QVParagraphAttrs& attrs, QVByteStream* stream, uint32_t version)
{
    uint16_t low = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt16(low, stream));
    attrs.flags = low;
    if ((attrs.flags & kPackedBits) != 0) {
        uint16_t packed = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt16(packed, stream));
        attrs.SetAlignBits(uint8_t(packed & 0x3));
        // Style and depth are merged into the flags word with OR, which is correct only because
        // the flags were just assigned from the low 16 bits and hold no older style or depth.
        attrs.flags |= uint32_t((packed >> 2) & 0xF) << kQVParagraphListStyleShift;
        attrs.flags |= uint32_t((packed >> 6) & 0xF) << kQVParagraphListDepthShift;
        if ((packed & 0x400) != 0) attrs.grid_flags |= kQVParagraphGridV;
        if ((packed & 0x800) != 0) attrs.grid_flags |= kQVParagraphGridH;
        if ((packed & 0x1000) != 0) attrs.grid_flags |= kQVParagraphGridDontWrap;
    }
    if (attrs.Has(kQVParagraphAttrBorderWidth))
        QV_TRY_STREAM(QVByteStreamReadUInt8(attrs.border_width, stream));
    if (attrs.Has(kQVParagraphAttrFirstIndent | kQVParagraphAttrListIndent))
        QV_TRY_STREAM(QVByteStreamReadInt16(attrs.indent, stream));
    if (attrs.Has(kQVParagraphAttrLeftIndent))
        QV_TRY_STREAM(QVByteStreamReadInt16(attrs.left_indent, stream));
    if (attrs.Has(kQVParagraphAttrRightIndent))
        QV_TRY_STREAM(QVByteStreamReadInt16(attrs.right_indent, stream));
    if (attrs.Has(kQVParagraphAttrSpaceAbove))
        QV_TRY_STREAM(QVByteStreamReadInt16(attrs.space_above, stream));
    if (attrs.Has(kQVParagraphAttrSpaceBelow))
        QV_TRY_STREAM(QVByteStreamReadInt16(attrs.space_below, stream));
    if (attrs.Has(kQVParagraphAttrTabStops)) {
        uint16_t count = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt16(count, stream));
        // The count comes from the stream, so it is checked against the bytes available before
        // memory is allocated. A count of 1000 needs 2000 bytes.
        if (!QVByteStreamCanHold(stream, uint64_t(count) * 2)) return kQVStreamStatusError;
        attrs.tab_stops.reset(count != 0 ? new uint16_t[count] : nullptr);
        attrs.tab_stop_count = count;
        for (uint16_t index = 0; index < count; index++)
            QV_TRY_STREAM(QVByteStreamReadUInt16(attrs.tab_stops[index], stream));
        // An empty list counts as unset, as in SetTabStops. With the bit left on, it would hide
        // the field's own stops.
        if (count == 0) attrs.flags &= ~kQVParagraphAttrTabStops;
    }
    if (attrs.Has(kQVParagraphAttrBackgroundColor))
        QV_TRY_STREAM(QVByteStreamReadUInt32(attrs.background_color, stream));
    if (attrs.Has(kQVParagraphAttrBorderColor))
        QV_TRY_STREAM(QVByteStreamReadUInt32(attrs.border_color, stream));
    if (attrs.Has(kQVParagraphAttrPadding))
        QV_TRY_STREAM(QVByteStreamReadUInt8(attrs.padding, stream));
    // The high flags come only when the record has room for them.
    if (stream->GetRemaining() < 2) return kQVStreamStatusNormal;
    uint16_t high = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt16(high, stream));
    // Only four high flags are taken; other bits in the word are dropped so that they cannot
    // disturb the list values kept in the same flags member.
    attrs.flags |= uint32_t(high & 0xF) << 16;
    // IsHidden reads the grid bit, which the packed word does not carry, so it is restored from
    // the presence bit.
    if (attrs.Has(kQVParagraphAttrHidden)) attrs.grid_flags |= kQVParagraphGridHidden;
    if (attrs.Has(kQVParagraphAttrMetadata)) {
        QVStringRef metadata = nullptr;
        QV_TRY_STREAM(QVByteStreamReadString(metadata, stream, version >= kQVStackFileVersion7000));
        QVValueRef interned = nullptr;
        const bool made = metadata != nullptr && QVValueInterAndRelease(metadata, &interned);
        // A set metadata bit promises a string, so a null one is as much an error as a failed
        // interning.
        if (!made) return kQVStreamStatusError;
        attrs.metadata = static_cast<QVStringRef>(interned);
    }
    if (attrs.Has(kQVParagraphAttrListIndex))
        QV_TRY_STREAM(QVByteStreamReadUInt16(attrs.list_index, stream));
    if (attrs.Has(kQVParagraphAttrTabAlign)) {
        uint16_t count = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt16(count, stream));
        // Each alignment takes one byte in the stream although it is held as 32 bits in memory, so
        // the count itself is the size to check.
        if (!QVByteStreamCanHold(stream, count)) return kQVStreamStatusError;
        attrs.tab_aligns.reset(count != 0 ? new int32_t[count] : nullptr);
        attrs.tab_align_count = count;
        for (uint16_t index = 0; index < count; index++) {
            int8_t align = 0;
            QV_TRY_STREAM(QVByteStreamReadInt8(align, stream));
            attrs.tab_aligns[index] = align;
        }
        if (count == 0) attrs.flags &= ~kQVParagraphAttrTabAlign;
    }
    return kQVStreamStatusNormal;
}

} // namespace

// A paragraph without a record is written as an empty one, which comes to a single zero flags
// word. The loader therefore finds a record for every paragraph and needs no separate marker.
QVStreamStatus QVParagraph::SaveAttributes(QVByteStream* stream, uint32_t version) const
{
    static const QVParagraphAttrs kNone;
    const QVParagraphAttrs& attrs = m_attrs != nullptr ? *m_attrs : kNone;
    return QVTextWritePart(
        stream, [&](QVByteStream* part) { return WriteAttributeFields(attrs, part, version); });
}

// Runs the same field writer as SaveAttributes, so the size follows a change of the format by
// itself. The version must match the one used for saving, since it affects how the metadata string
// is written.
uint32_t QVParagraph::GetAttributesSize(uint32_t version) const
{
    static const QVParagraphAttrs kNone;
    const QVParagraphAttrs& attrs = m_attrs != nullptr ? *m_attrs : kNone;
    return QVTextMeasurePart(
        [&](QVByteStream* part) { return WriteAttributeFields(attrs, part, version); });
}

// Reads a compact length and then the fields within it. They go into a separate record, so a
// failed read returns its status with the paragraph's present attributes and layout untouched.
QVStreamStatus QVParagraph::LoadAttributes(QVByteStream* stream, uint32_t version)
{
    uint32_t length = 0;
    QV_TRY_STREAM(QVByteStreamReadCompactLength(length, stream));
    auto attrs = std::make_unique<QVParagraphAttrs>();
    QV_TRY_STREAM(QVTextReadPart(stream, length,
        [&](QVByteStream* part) { return ReadAttributeFields(*attrs, part, version); }));
    m_attrs = std::move(attrs);
    // A record with no settings, such as one saved for a plain paragraph, turns back into null
    // here.
    CleanAttributes();
    SetNeedsLayout();
    return kQVStreamStatusNormal;
}
