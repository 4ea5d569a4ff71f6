// The field's property table: the scroll offsets and embedded scrollbars,
// their width, the text's size as formatted, the flags that lock the
// text, tab out of it on Return, and share one text over every card, the
// wrapping, grid, line and hilite flags, the style, first indent, label,
// alignment and tab stops. A change that moves the text lays it out again
// in one of three ways: keeping the scroll offsets (full), re-clamping them
// (light), or from the top (reset).

#include "QVField.h"
#include "QVLine.h"
#include "QVParagraph.h"
#include "QVFieldChunk.h"
#include "QVFieldRichText.h"

#include "QVObjectProperties.h"

#include "QVExecContext.h"
#include "QVErrorNumbers.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVMemory.h"
#include "QVValue.h"

#include "QVString.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The cast is unchecked, so the rows of this table may only be used with a target whose object
// really is a QVField. Every getter and setter below reaches its field this way.
QVField& FieldOf(const QVPropertyTarget& target)
{
    return *static_cast<QVField*>(target.object);
}

template<bool Horizontal>
void GetScroll(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = Horizontal ? FieldOf(target).GetTextX() : FieldOf(target).GetTextY();
}

// The field scrolls by a distance while the property is an absolute offset, so the current offset
// is subtracted first: at 30, setting 100 scrolls by 70 and setting 0 scrolls by -30.
template<bool Horizontal>
void SetScroll(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    QVField& field = FieldOf(target);
    if (Horizontal)
        field.HScrollBy(value - field.GetTextX(), true);
    else
        field.VScrollBy(value - field.GetTextY(), true);
    // Both bars are brought into step here, after the offset has changed, whichever axis was
    // scrolled.
    field.UpdateScrollbars(true);
}

template<bool Horizontal>
void GetScrollbar(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (FieldOf(target).GetFlags()
                  & (Horizontal ? kQVFieldFlagHScrollbar : kQVFieldFlagVScrollbar))
        != 0;
}

template<bool Horizontal>
void SetScrollbar(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVField& field = FieldOf(target);
    // A false return is reported as running out of memory, and the stack is then not marked as
    // edited.
    if (!field.SetScrollbarShown(
            Horizontal ? QVScrollbarAxis::Horizontal : QVScrollbarAxis::Vertical, value))
        return context.ThrowOutOfMemory();
    field.MarkStackEdited(Horizontal ? kQVPropertyHScrollbar : kQVPropertyVScrollbar);
}

void GetScrollbarWidth(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    r_value = FieldOf(target).GetScrollbarWidth();
}

// The member function does the rest: it ignores an unchanged width, lays an open field out again
// and marks the stack.
void SetScrollbarWidth(QVExecContext&, const QVPropertyTarget& target, uint16_t value)
{
    FieldOf(target).SetScrollbarWidth(value);
}

template<uint32_t Flag> void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (FieldOf(target).GetFlags() & Flag) != 0;
}

// For flags that need no new layout. SetFlagValue ignores a value the flag already has and shows
// an open field anew when the shared text flag changes; flags that move the text go through
// SetLayoutFlag instead.
template<uint32_t Flag> void SetFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    FieldOf(target).SetFlagValue(Flag, value);
}

// The values cross into QVField::RelayoutForProperty as a plain uint8_t and are cast back there,
// because the enum is local to this source file.
enum class Relayout : uint8_t { None, Full, Light, Reset };

void LayOut(QVField& field, Relayout kind)
{
    field.RelayoutForProperty(uint8_t(kind));
}

// A flag whose change lays the text out again.
template<uint32_t Flag, Relayout Kind>
void SetLayoutFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVField& field = FieldOf(target);
    // The whole new flag word is worked out in a local first, so that it can be compared with the
    // stored one after the wrapping rule has been applied.
    uint32_t flags = field.GetFlags();
    flags = value ? flags | Flag : flags & ~Flag;
    // A list or a vertical grid does not wrap.
    if ((flags & (kQVFieldFlagList | kQVFieldFlagVGrid)) != 0) flags |= kQVFieldFlagDontWrap;
    // The rule can undo the request: clearing dontWrap on a list puts the bit straight back, the
    // words are equal and nothing is marked or laid out. Setting the vertical grid also turns
    // dontWrap on, and clearing the grid later leaves dontWrap on.
    if (flags == field.GetFlags()) return;
    field.SetFlagsValue(flags);
    field.MarkStackEdited(0);
    LayOut(field, Kind);
}

// autoHilite is stored inverted.
void GetAutoHilite(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (FieldOf(target).GetFlags() & kQVFieldFlagNoAutoHilite) == 0;
}

// The value is negated before the comparison in SetFlagValue, so turning autoHilite on clears the
// stored bit, and a set that changes nothing is still recognised.
void SetAutoHilite(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    SetFlag<kQVFieldFlagNoAutoHilite>(context, target, !value);
}

// These numbers are what GetStyle and SetStyle exchange with the property system; kStyleEntries
// ties each to its name. They are not flag bits, since the style itself is not stored but read
// back from the flags.
enum : uint32_t {
    kStyleScrolling = 0,
    kStyleRectangle = 1,
    kStyleTransparent = 2,
    kStyleShadow = 3,
    kStyleOpaque = 4,
};
const QVEnumEntry kStyleEntries[] = {
    { "scrolling", kStyleScrolling, 0 },
    { "rectangle", kStyleRectangle, 0 },
    { "transparent", kStyleTransparent, 0 },
    { "shadow", kStyleShadow, 0 },
    { "opaque", kStyleOpaque, 0 },
};
const QVEnumDescriptor kStyleType
    = { "Interface.FieldStyle", sizeof kStyleEntries / sizeof kStyleEntries[0], kStyleEntries };
// The three bits that, with the vertical scrollbar, decide the style. SetStyle clears them
// together so that nothing of the old look is left in the new one.
constexpr uint32_t kLookFlags = kQVObjectFlagShowBorder | kQVObjectFlagOpaque | kQVObjectFlagShadow;

void GetStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    const uint32_t flags = FieldOf(target).GetFlags();
    // The order of the tests matters. A vertical scrollbar wins over every look bit, and a field
    // that is not opaque is transparent even with a border. Shadow is tested before the border
    // because the shadow style sets all of kLookFlags: tested the other way round, it would read
    // back as a rectangle.
    if ((flags & kQVFieldFlagVScrollbar) != 0) r_value = kStyleScrolling;
    else if ((flags & kQVObjectFlagOpaque) == 0) r_value = kStyleTransparent;
    else if ((flags & kQVObjectFlagShadow) != 0) r_value = kStyleShadow;
    else if ((flags & kQVObjectFlagShowBorder) != 0) r_value = kStyleRectangle;
    else r_value = kStyleOpaque;
}

void SetStyle(QVExecContext& context, const QVPropertyTarget& target, uint32_t value)
{
    QVField& field = FieldOf(target);
    // Kept for the comparison at the end, since the flags are taken apart and rebuilt in between.
    const uint32_t before = field.GetFlags();
    field.SetFlagsValue(before & ~kLookFlags);
    if (value == kStyleScrolling) {
        if ((field.GetFlags() & kQVFieldFlagVScrollbar) == 0
            && !field.SetScrollbarShown(QVScrollbarAxis::Vertical, true))
            return context.ThrowOutOfMemory();
        field.SetFlagOn(kQVObjectFlagShowBorder | kQVObjectFlagOpaque);
    } else {
        // The vertical bar has to go for any other style, or GetStyle would still answer
        // scrolling; the horizontal one goes with it.
        field.SetScrollbarShown(QVScrollbarAxis::Horizontal, false);
        field.SetScrollbarShown(QVScrollbarAxis::Vertical, false);
        switch (value) {
        case kStyleRectangle:
            field.SetFlagOn(kQVObjectFlagShowBorder | kQVObjectFlagOpaque);
            break;
        case kStyleTransparent:
            field.SetFlagOn(kQVObjectFlagThreeD);
            break;
        case kStyleShadow:
            field.SetFlagOn(kLookFlags);
            break;
        default:
            field.SetFlagOn(kQVObjectFlagOpaque);
            break;
        }
    }
    // Choosing the style a field already has clears its look bits and sets the same ones again, so
    // the words match and the stack is not marked as edited.
    if (field.GetFlags() == before) return;
    field.MarkStackEdited(kQVPropertyStyle);
    if (field.IsOpen()) field.InvalidateAll();
    LayOut(field, Relayout::Full);
}

void GetFirstIndent(QVExecContext&, const QVPropertyTarget& target, int16_t& r_value)
{
    r_value = FieldOf(target).GetIndent();
}

void SetFirstIndent(QVExecContext&, const QVPropertyTarget& target, int16_t value)
{
    QVField& field = FieldOf(target);
    if (field.GetIndent() == value) return;
    field.SetIndentValue(value);
    field.MarkStackEdited(kQVPropertyFirstIndent);
    LayOut(field, Relayout::Light);
}

void GetLabel(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVStringRef label = FieldOf(target).GetLabel();
    // A field without a label answers with the empty string rather than null. The value is
    // retained, so the caller holds a reference of its own.
    r_value = QVStringRef(QVValueRetain(label != nullptr ? label : kQVEmptyString));
}

void SetLabel(QVExecContext&, const QVPropertyTarget& target, QVStringRef value)
{
    // An empty label is kept as null, the form GetLabel turns back into the empty string.
    FieldOf(target).SetLabelValue(QVStringGetLength(value) != 0 ? value : nullptr);
    FieldOf(target).MarkStackEdited(kQVPropertyLabel);
}

// The alignment: flag bits 9 and 10, "justify" among them.
void GetAlign(QVExecContext&, const QVPropertyTarget& target, uint32_t*& r_value)
{
    *r_value = FieldOf(target).GetFlags() & kQVObjectFlagAlignment;
}

// Serves the effective form of textAlign. It reads the same bits as GetAlign but returns a plain
// value, where the optional form goes through a pointer.
void GetEffectiveAlign(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = FieldOf(target).GetFlags() & kQVObjectFlagAlignment;
}

void SetAlign(QVExecContext&, const QVPropertyTarget& target, const uint32_t* value)
{
    QVField& field = FieldOf(target);
    // A null value means the property is being unset and gives alignment bits of 0. The mask keeps
    // a value from reaching any other flag. There is no test for an unchanged alignment, so each
    // set marks the stack and lays the text out from the top.
    const uint32_t align = value != nullptr ? (*value & kQVObjectFlagAlignment) : 0;
    field.SetFlagsValue((field.GetFlags() & ~kQVObjectFlagAlignment) | align);
    field.MarkStackEdited(kQVPropertyTextAlign);
    LayOut(field, Relayout::Reset);
}

// Tab stops as positions, or as widths each added to the stop before.
// The new stops are worked out in full before the old ones go, so a list
// that fails leaves them as they were.
template<bool Widths>
void GetTabs(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count,
    int32_t*& r_elements)
{
    uint16_t count = 0;
    const uint16_t* stops = FieldOf(target).GetOwnTabStops(count);
    // The results are emptied first, so that a field without stops returns an empty list, and the
    // count is filled in only once the array is complete.
    r_count = 0;
    r_elements = nullptr;
    if (count == 0) return;
    if (!QVMemoryNewArray(count, sizeof(int32_t), reinterpret_cast<void**>(&r_elements)))
        return context.ThrowOutOfMemory();
    // Stops at 50, 120 and 200 read as the widths 50, 70 and 80; the first width is measured from
    // 0, so it equals the first stop. The subtraction is done in signed integers and cannot wrap
    // round as 16-bit unsigned values would.
    for (uint16_t index = 0; index < count; index++)
        r_elements[index] = Widths && index > 0 ? int32_t(stops[index]) - stops[index - 1]
                                                : int32_t(stops[index]);
    r_count = count;
}

template<bool Widths>
void SetTabs(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t count, const uint32_t* values)
{
    std::vector<uint16_t> stops;
    // A refused list raises a range error before the field is touched, so there is no edit mark
    // and no new layout either.
    if (!QVFieldComputeTabStops(count, values, Widths, stops)) return context.Throw(kQVExecErrorBadRange);
    QVField& field = FieldOf(target);
    if (!field.SetTabStops(stops.data(), uint16_t(stops.size()))) return context.ThrowOutOfMemory();
    field.MarkStackEdited(kQVPropertyTabStops);
    LayOut(field, Relayout::Full);
}

// Wide margins: all four 14 (true) or 8 (false); a field whose left margin
// already has that value keeps every margin as it is.
constexpr int16_t kWideMargin = 14;

// Only the left margin is looked at, and anything from 14 up counts as wide: a left margin of 20
// reads as true, one of 13 as false.
void GetWideMargins(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = FieldOf(target).GetMargin(QVMarginSide::Left) >= kWideMargin;
}

void SetWideMargins(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVField& field = FieldOf(target);
    const int16_t margin = value ? kWideMargin : kQVFieldDefaultMargin;
    // The setter tests for equality while the getter tests for at least 14. A left margin of 20
    // therefore already reads as true, yet setting true still brings all four margins to 14.
    if (field.GetMargin(QVMarginSide::Left) == margin) return;
    field.SetMargins(margin, margin, margin, margin);
    field.MarkStackEdited(kQVPropertyWideMargins);
    LayOut(field, Relayout::Light);
}

// List behaviour: a list's text is locked and does not wrap; an editable
// field that has the focus again blinks its caret.
void SetListBehavior(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVField& field = FieldOf(target);
    uint32_t flags = field.GetFlags();
    // Turning the list on also locks the text and stops the wrapping. Turning it off clears the
    // list bit alone, so the lock and dontWrap stay on until they are cleared through their own
    // properties.
    flags = value ? flags | kQVFieldFlagList | kQVFieldFlagLockText | kQVFieldFlagDontWrap
                  : flags & ~kQVFieldFlagList;
    // Setting true on a list whose text has since been unlocked is still a change, because the
    // lock bit comes back.
    if (flags == field.GetFlags()) return;
    field.SetFlagsValue(flags);
    field.MarkStackEdited(kQVPropertyListBehavior);
    if (!value && field.IsFocused()) field.RestartCaretBlink();
    LayOut(field, Relayout::Full);
}

const QVEnumEntry kCursorMovementEntries[] = {
    { "default", 0, 0 },
    { "visual", 1, 0 },
    { "logical", 2, 0 },
};
const QVEnumDescriptor kCursorMovementType = { "Interface.CursorMovement",
    sizeof kCursorMovementEntries / sizeof kCursorMovementEntries[0], kCursorMovementEntries };

void GetCursorMovement(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = uint32_t(FieldOf(target).GetCursorMovement());
}

// Only the value and the edit mark change here; unlike the text direction, this property does not
// lay the text out again.
void SetCursorMovement(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVField& field = FieldOf(target);
    if (field.GetCursorMovement() == int32_t(value)) return;
    field.SetCursorMovementValue(int32_t(value));
    field.MarkStackEdited(kQVPropertyCursorMovement);
}

// The text direction; "auto" is kept as -1.
const QVEnumEntry kTextDirectionEntries[] = {
    { "auto", uint32_t(-1), 0 },
    { "rtl", 1, 0 },
    { "ltr", 0, 0 },
};
const QVEnumDescriptor kTextDirectionType = { "Interface.TextDirection",
    sizeof kTextDirectionEntries / sizeof kTextDirectionEntries[0], kTextDirectionEntries };

void GetTextDirection(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = uint32_t(FieldOf(target).GetTextDirection());
}

// "auto" arrives as the unsigned form of -1, 4294967295, and the cast to int32_t turns it back
// into -1, so both the comparison and the stored value are signed.
void SetTextDirection(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVField& field = FieldOf(target);
    if (field.GetTextDirection() == int32_t(value)) return;
    field.SetTextDirectionValue(int32_t(value));
    field.MarkStackEdited(kQVPropertyTextDirection);
    LayOut(field, Relayout::Reset);
}

// A property of custom type is passed as an untyped pointer. The cast here and in SetTabAlign must
// agree with kQVFieldTabAlignType, the descriptor given in this property's row.
void GetTabAlign(QVExecContext& context, const QVPropertyTarget& target, void* r_value)
{
    uint16_t count = 0;
    const int32_t* aligns = FieldOf(target).GetTabAligns(count);
    if (!QVFieldTabAlignsCopy(aligns, count, *static_cast<QVFieldTabAligns*>(r_value)))
        context.ThrowOutOfMemory();
}

void SetTabAlign(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    const auto& aligns = *static_cast<const QVFieldTabAligns*>(value);
    QVField& field = FieldOf(target);
    if (!field.SetTabAligns(aligns.aligns, uint16_t(aligns.count))) return context.ThrowOutOfMemory();
    field.MarkStackEdited(kQVPropertyTabAlign);
    LayOut(field, Relayout::Reset);
}

// The pages of an open field's text, each as high as its text area.
void GetPageHeights(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count,
    int32_t*& r_elements)
{
    r_count = 0;
    r_elements = nullptr;
    std::vector<QVFieldPage> pages;
    // A closed field, or one with no height to fill, gives an empty list and not an error.
    if (!FieldOf(target).CutIntoPages(target.partId, pages) || pages.empty()) return;
    if (!QVMemoryNewArray(uint32_t(pages.size()), sizeof(int32_t), reinterpret_cast<void**>(&r_elements)))
        return context.ThrowOutOfMemory();
    for (size_t index = 0; index < pages.size(); index++)
        r_elements[index] = pages[index].height;
    r_count = uint32_t(pages.size());
}

// Each page's first and last character, counted from 1, a line a page.
void GetPageRanges(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVField& field = FieldOf(target);
    std::vector<QVFieldPage> pages;
    std::string text;
    if (field.CutIntoPages(target.partId, pages)) {
        for (QVFieldPage& page : pages) {
            // The page bounds are turned in place from code units into characters, so the loop
            // takes each page by reference.
            field.CodeUnitsToChars(target.partId, page.start, page.end);
            // Large enough for any pair: a line break, two numbers of at most 11 characters, a
            // comma and the closing zero come to 25.
            char line[48];
            // A page's end is the offset just past its last character, which is already that
            // character's number when counting from 1; only the start needs one added. A page from
            // 0 to 120 gives "1,120" and the next, from 120 to 200, gives "121,200".
            snprintf(line, sizeof line, "%s%d,%d", text.empty() ? "" : "\n", page.start + 1, page.end);
            text += line;
        }
    }
    // The text holds only digits, commas and line breaks, so native characters are enough. With no
    // pages it is empty.
    if (!QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(text.data()),
            uint32_t(text.size()), &r_value))
        context.ThrowOutOfMemory();
}

// The hilited lines of an open list field by number; a closed field or
// one that is not a list has none and ignores a set.
void GetHilitedLines(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count,
    int32_t*& r_elements)
{
    // The numbers are taken as a copy, so the array below is filled from a list that cannot change
    // on the way.
    const std::vector<uint32_t> numbers = FieldOf(target).GetHilitedLineNumbers();
    r_count = 0;
    r_elements = nullptr;
    if (numbers.empty()) return;
    if (!QVMemoryNewArray(numbers.size(), sizeof(int32_t), reinterpret_cast<void**>(&r_elements)))
        return context.ThrowOutOfMemory();
    for (size_t index = 0; index < numbers.size(); index++)
        r_elements[index] = int32_t(numbers[index]);
    r_count = uint32_t(numbers.size());
}

void SetHilitedLines(
    QVExecContext&, const QVPropertyTarget& target, uint32_t count, const uint32_t* values)
{
    QVField& field = FieldOf(target);
    // The stack is marked only when the field reports that it took the lines.
    if (field.SetHilitedLines(values, count, true)) field.MarkStackEdited(kQVPropertyHilitedLines);
}

template<bool Width>
void GetFormatted(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = Width ? FieldOf(target).GetFormattedWidth() : FieldOf(target).GetFormattedHeight();
}

constexpr auto kNoEffective = QVPropertyEffectiveForm::No;
constexpr auto kLevel = kQVPropertyLevelObject;

// Builds the usual kind of row: no effective form, no array form, object level. The descriptor is
// needed only by the enum and custom types. The two textAlign rows are written out in full because
// they need the effective form.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, kNoEffective, QVPropertyArrayForm::No,
        kLevel };
}

// The type in a row has to match what its functions pass, such as UInt16 with uint16_t. Rows with
// a null setter have only a getter. tabStops and tabWidths are two views of the same stored stops,
// so setting one changes what the other reads. textAlign has two rows, the second, without a
// setter, for its effective value.
const QVPropertyEntry kFieldRows[] = {
    Row(kQVPropertyHScroll, kQVPropertyTypeInt32, GetScroll<true>, SetScroll<true>),
    Row(kQVPropertyVScroll, kQVPropertyTypeInt32, GetScroll<false>, SetScroll<false>),
    Row(kQVPropertyHScrollbar, kQVPropertyTypeBool, GetScrollbar<true>, SetScrollbar<true>),
    Row(kQVPropertyVScrollbar, kQVPropertyTypeBool, GetScrollbar<false>, SetScrollbar<false>),
    Row(kQVPropertyScrollbarWidth, kQVPropertyTypeUInt16, GetScrollbarWidth, SetScrollbarWidth),
    Row(kQVPropertyLockText, kQVPropertyTypeBool, GetFlag<kQVFieldFlagLockText>,
        SetFlag<kQVFieldFlagLockText>),
    Row(kQVPropertyAutoTab, kQVPropertyTypeBool, GetFlag<kQVFieldFlagAutoTab>,
        SetFlag<kQVFieldFlagAutoTab>),
    Row(kQVPropertySharedText, kQVPropertyTypeBool, GetFlag<kQVFieldFlagSharedText>,
        SetFlag<kQVFieldFlagSharedText>),
    Row(kQVPropertyFormattedWidth, kQVPropertyTypeInt32, GetFormatted<true>, nullptr),
    Row(kQVPropertyFormattedHeight, kQVPropertyTypeInt32, GetFormatted<false>, nullptr),
    Row(kQVPropertyDontSearch, kQVPropertyTypeBool, GetFlag<kQVFieldFlagDontSearch>,
        SetFlag<kQVFieldFlagDontSearch>),
    Row(kQVPropertyDontWrap, kQVPropertyTypeBool, GetFlag<kQVFieldFlagDontWrap>,
        SetLayoutFlag<kQVFieldFlagDontWrap, Relayout::Full>),
    Row(kQVPropertyFixedLineHeight, kQVPropertyTypeBool, GetFlag<kQVFieldFlagFixedLineHeight>,
        SetLayoutFlag<kQVFieldFlagFixedLineHeight, Relayout::Full>),
    Row(kQVPropertyShowLines, kQVPropertyTypeBool, GetFlag<kQVFieldFlagShowLines>,
        SetLayoutFlag<kQVFieldFlagShowLines, Relayout::Light>),
    Row(kQVPropertyHGrid, kQVPropertyTypeBool, GetFlag<kQVFieldFlagHGrid>,
        SetLayoutFlag<kQVFieldFlagHGrid, Relayout::Full>),
    Row(kQVPropertyVGrid, kQVPropertyTypeBool, GetFlag<kQVFieldFlagVGrid>,
        SetLayoutFlag<kQVFieldFlagVGrid, Relayout::Full>),
    Row(kQVPropertyStyle, kQVPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
    Row(kQVPropertyAutoHilite, kQVPropertyTypeBool, GetAutoHilite, SetAutoHilite),
    Row(kQVPropertyAutoArm, kQVPropertyTypeBool, GetFlag<kQVFieldFlagAutoArm>,
        SetFlag<kQVFieldFlagAutoArm>),
    Row(kQVPropertyFirstIndent, kQVPropertyTypeInt16, GetFirstIndent, SetFirstIndent),
    Row(kQVPropertyMultipleHilites, kQVPropertyTypeBool, GetFlag<kQVFieldFlagMultipleHilites>,
        SetFlag<kQVFieldFlagMultipleHilites>),
    Row(kQVPropertyNonContiguousHilites, kQVPropertyTypeBool,
        GetFlag<kQVFieldFlagNonContiguousHilites>, SetFlag<kQVFieldFlagNonContiguousHilites>),
    Row(kQVPropertyLabel, kQVPropertyTypeString, GetLabel, SetLabel),
    Row(kQVPropertyToggleHilites, kQVPropertyTypeBool, GetFlag<kQVFieldFlagToggleHilites>,
        SetFlag<kQVFieldFlagToggleHilites>),
    Row(kQVPropertyThreeDHilite, kQVPropertyTypeBool, GetFlag<kQVFieldFlagThreeDHilite>,
        SetLayoutFlag<kQVFieldFlagThreeDHilite, Relayout::Light>),
    Row(kQVPropertyTabStops, kQVPropertyTypeIntegerListByCommas, GetTabs<false>, SetTabs<false>),
    Row(kQVPropertyListBehavior, kQVPropertyTypeBool, GetFlag<kQVFieldFlagList>, SetListBehavior),
    Row(kQVPropertyHilitedLines, kQVPropertyTypeIntegerListByCommas, GetHilitedLines,
        SetHilitedLines),
    Row(kQVPropertyTabWidths, kQVPropertyTypeIntegerListByCommas, GetTabs<true>, SetTabs<true>),
    Row(kQVPropertyWideMargins, kQVPropertyTypeBool, GetWideMargins, SetWideMargins),
    Row(kQVPropertyCursorMovement, kQVPropertyTypeEnum, GetCursorMovement, SetCursorMovement,
        &kCursorMovementType),
    Row(kQVPropertyTextDirection, kQVPropertyTypeEnum, GetTextDirection, SetTextDirection,
        &kTextDirectionType),
    Row(kQVPropertyTabAlign, kQVPropertyTypeCustom, GetTabAlign, SetTabAlign, &kQVFieldTabAlignType),
    Row(kQVPropertyPageHeights, kQVPropertyTypeIntegerListByLines, GetPageHeights, nullptr),
    Row(kQVPropertyPageRanges, kQVPropertyTypeString, GetPageRanges, nullptr),
    { kQVPropertyTextAlign, 0, kQVPropertyTypeOptionalEnum, &kQVTextAlignType, GetAlign, SetAlign,
        QVPropertyEffectiveForm::Yes, QVPropertyArrayForm::No, kLevel },
    { kQVPropertyTextAlign, 1, kQVPropertyTypeEnum, &kQVTextAlignType, GetEffectiveAlign, nullptr,
        QVPropertyEffectiveForm::Yes, QVPropertyArrayForm::No, kLevel },
};

// The table is linked to kQVFieldTextFormPropertyTable, and its row count is taken from the array,
// so a new row needs no change here.
const QVPropertyTable kFieldPropertyTable
    = { &kQVFieldTextFormPropertyTable, sizeof kFieldRows / sizeof kFieldRows[0], kFieldRows };

} // namespace

const QVPropertyTable* QVField::GetPropertyTable() const
{
    return &kFieldPropertyTable;
}

// Changes one flag and marks the stack, or does nothing when the flag already has the value. That
// test matters most for the shared text flag, whose change closes and reopens an open field.
void QVField::SetFlagValue(uint32_t flag, bool value)
{
    if (((m_flags & flag) != 0) == value) return;
    SetFlag(value, flag);
    // The card data keeps its own copy of the shared text bit, which must agree with the flags
    // before the field is opened again below.
    m_cardData.shared = (m_flags & kQVFieldFlagSharedText) != 0;
    // Text that becomes shared or stops being so is shown anew.
    if (flag == kQVFieldFlagSharedText && IsOpen()) {
        // Both calls run with the new flag already in place.
        Close();
        Open();
        Redraw();
    }
    MarkStackEdited(0);
}

void QVField::SetScrollbarWidth(uint16_t width)
{
    if (width == m_scrollbarWidth) return;
    m_scrollbarWidth = width;
    // A closed field only stores the width. In an open one the bars are placed first, because
    // their width decides the room the text is then laid out in.
    if (IsOpen()) {
        LayoutScrollbars();
        Reflow(true);
        Redraw();
    }
    MarkStackEdited(kQVPropertyScrollbarWidth);
}

// Lays the text out after a property has changed; the setter must have stored the new value before
// calling. The kind is a Relayout value passed as a number.
void QVField::RelayoutForProperty(uint8_t kind)
{
    // A closed field has no layout to renew.
    if (!IsOpen()) return;
    switch (Relayout(kind)) {
    case Relayout::None:
        return;
    case Relayout::Full:
        // The scroll offsets in force before the change are kept.
        ShowEditedText();
        break;
    case Relayout::Light:
        Reflow(false);
        // Scrolling by zero asks for no movement; it is there to clamp the offsets to the new size
        // of the text, so it has to follow Reflow.
        HScrollBy(0, false);
        VScrollBy(0, false);
        Redraw();
        break;
    case Relayout::Reset:
        // The selection state is dropped before the text is laid out anew from the top.
        ResetSelectionState();
        Reflow(true);
        Redraw();
        break;
    }
    // Reached by every kind except None, since a new layout can change how far the text scrolls.
    UpdateScrollbars(true);
}

// Returns the field's own array and not a copy, so it should be read before the stops are set
// again.
const uint16_t* QVField::GetOwnTabStops(uint16_t& r_count) const
{
    r_count = m_tabStopCount;
    return m_tabStops;
}

// Walks the paragraphs and their lines, filling one page after another. A page holds its height
// and its start and end in code units, the end being just past the last one. It returns false,
// with no pages, when the field is closed, has no paragraphs or has no text height.
bool QVField::CutIntoPages(uint32_t card_id, std::vector<QVFieldPage>& r_pages)
{
    r_pages.clear();
    if (!IsOpen()) return false;
    QVListNode* ring = ResolveParagraphs(card_id);
    const int32_t page_height = GetTextAreaHeight();
    if (ring == nullptr || page_height <= 0) return false;
    // Zero means that each line is measured on its own; otherwise all lines count with this
    // height.
    const int32_t fixed = (m_flags & kQVFieldFlagFixedLineHeight) != 0 ? GetEffectiveLineHeight() : 0;
    // The room left on the current page. It may go below zero, which simply makes the next line
    // start another page.
    int32_t left = page_height;
    int32_t page_start = 0;
    // The offset of the current paragraph within the whole text.
    int32_t base = 0;
    bool page_used = false;
    auto paragraph = static_cast<QVParagraph*>(ring);
    // The paragraphs form a ring, so a lone paragraph is its own successor.
    const bool single = paragraph->GetNextParagraph() == paragraph;
    do {
        // The extra one stands for the break after the paragraph. Paragraphs of 10 and 5 code
        // units start at 0 and 11 and leave base at 17.
        const int32_t next_base = base + paragraph->GetLength() + 1;
        // A hidden paragraph takes no room, but its length still counts in base, so the offsets
        // after it stay right.
        if (!paragraph->IsHidden()) {
            const int32_t above = paragraph->GetSpaceAbove();
            left -= above;
            QVLine* first = paragraph->GetLines();
            QVLine* line = first;
            bool whole = false;
            while (line != nullptr) {
                // Heights are rounded up, so a line of 14.2 takes 15 and a page is not filled
                // beyond its real height.
                const int32_t height = fixed != 0 ? fixed : int32_t(std::ceil(line->GetHeight()));
                if (height > left) {
                    int32_t line_start = 0;
                    int32_t line_length = 0;
                    line->GetRange(line_start, line_length);
                    if (!page_used && line == first) {
                        // Not even the first line fits on an empty page: the
                        // paragraph is a page of its own.
                        r_pages.push_back({ paragraph->GetHeight(fixed), base, next_base });
                        page_start = next_base;
                        left = page_height;
                        whole = true;
                        break;
                    }
                    // The page ends where this line starts. With a page height of 100, no spacing
                    // and lines of 30, three lines leave 10; the fourth does not fit, so a page of
                    // height 90 is closed and the fourth line begins the next.
                    r_pages.push_back({ page_height - left, page_start, base + line_start });
                    page_start = base + line_start;
                    // The space above was taken from the page just closed, so it is taken again
                    // from the new one.
                    left = page_height - above;
                    page_used = false;
                }
                // The line is placed without a second test, even if it is taller than the new
                // page. This way the loop moves on by a line each time and cannot open pages for
                // ever.
                left -= height;
                page_used = true;
                line = line->GetNextLine();
                // The lines form a ring as well, so coming back to the first one ends the
                // paragraph.
                if (line == first) line = nullptr;
            }
            // After a paragraph that became a page of its own, the next page is still untouched,
            // so the space below is not charged to it.
            if (!whole) left -= paragraph->GetSpaceBelow();
            else page_used = false;
        }
        base = next_base;
        paragraph = paragraph->GetNextParagraph();
    } while (paragraph != static_cast<QVParagraph*>(ring));
    // Closes the last page if anything was put on it, or gives one page when there is none yet, as
    // when every paragraph is hidden. The end leaves out the break counted after the last
    // paragraph: 17 becomes 16 in the example above. A lone paragraph reports the full page height
    // here, even if its lines fill less.
    if (left < page_height || r_pages.empty())
        r_pages.push_back({ single ? page_height : page_height - left, page_start, base - 1 });
    return true;
}
