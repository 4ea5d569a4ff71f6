// The properties of whole paragraphs of a field's text that a chunk reads
// and sets: every paragraph the chunk touches takes part. The alignment: a
// paragraph keeps 0 to 3, scripts see it as that number times 512. The
// indents, spacing, list settings, borders, padding, grid flags, hiding
// and metadata: a plain read answers empty where no paragraph sets one and
// "mixed" where they differ; an effective read compares what each
// paragraph uses.

#include "QVFieldChunk.h"

#include "QVObjectProperties.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVPropertyIds.h"

#include "QVString.h"
#include "QVValue.h"

#include "QVMemory.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Connects paragraph attributes to script properties through the read and write walks of
// QVFieldChunk.h. A getter passes the read walk a small reader that answers for one paragraph, and
// the walk decides between one common value and mixed. A setter passes the write walk a function
// that changes one paragraph, and the walk takes care of layout and redraw. The table
// kParagraphRows instantiates the templates per attribute and pairs plain rows with effective
// ones. The last part gives tab alignments their text form and turns number lists into tab stops.
constexpr uint32_t kAlignUnit = 512;

// The flag, not the stored number, decides whether the paragraph has an alignment. One that keeps
// 2 answers 2 * 512 = 1024; without the flag the answer is unset, which the walk treats as
// different from an explicit 0.
QVRunAttribute<uint32_t> ReadAlign(QVParagraph& paragraph)
{
    const QVParagraphAttrs* attrs = paragraph.GetAttributes();
    if (attrs == nullptr || !attrs->Has(kQVParagraphAttrTextAlign)) return {};
    return { true, uint32_t(attrs->GetAlign()) * kAlignUnit };
}

bool SameNumber(uint32_t a, uint32_t b)
{
    return a == b;
}

// On entry r_value must point at storage for the number. Setting the pointer itself to null is how
// an optional property says that there is no value, and that is done for mixed, failed and unset
// reads alike; r_mixed tells the first apart.
void GetAlign(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed,
    uint32_t*& r_value)
{
    QVRunAttribute<uint32_t> answer;
    QVFieldReadParagraphAttribute<uint32_t>(context, target, ReadAlign, SameNumber, r_mixed, answer);
    if (r_mixed || context.HasError() || !answer.set) {
        r_value = nullptr;
        return;
    }
    *r_value = answer.value;
}

// A paragraph without an alignment of its own has the field's.
void GetEffectiveAlign(
    QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, uint32_t& r_value)
{
    // The field's alignment is read once, before the walk, and stands in for each paragraph
    // without its own. Because the reader always answers set, a paragraph explicitly set to the
    // field's alignment and one that inherits it compare equal here, while the plain read calls
    // them mixed.
    QVField* field = QVFieldOf(target.object);
    const uint32_t field_align = field != nullptr ? uint32_t(field->GetTextAlign()) * kAlignUnit : 0;
    auto read = [field_align](QVParagraph& paragraph) -> QVRunAttribute<uint32_t> {
        QVRunAttribute<uint32_t> own = ReadAlign(paragraph);
        return { true, own.set ? own.value : field_align };
    };
    QVRunAttribute<uint32_t> answer;
    QVFieldReadParagraphAttribute<uint32_t>(context, target, read, SameNumber, r_mixed, answer);
    // The answer is unset after a mixed or failed walk; the field's alignment is then only a
    // filler, and r_mixed or the context's error has to be looked at first.
    r_value = answer.set ? answer.value : field_align;
}

void SetAlign(QVExecContext& context, const QVPropertyTarget& target, const uint32_t* value)
{
    QVFieldWriteParagraphAttribute(context, target, [value](QVParagraph& paragraph) {
        // Null goes back to the field's alignment. Otherwise the division undoes the factor of
        // ReadAlign, so 1024 becomes 2, and the mask keeps the result within the two bits of 0 to
        // 3.
        if (value == nullptr)
            paragraph.ClearTextAlign();
        else
            paragraph.SetTextAlign(uint8_t((*value / kAlignUnit) & 0x3));
    });
}

// -- The other attributes, each a plain reader (set or not), an
// effective reader and a setter that a null value asks to unset.

void Unset(QVParagraph& paragraph, uint32_t bit)
{
    // Without an attribute record there is no flag to clear, so no mutable record is asked for.
    // Only the flag goes; the stored value stays behind it, which is why readers must test the
    // flag before they trust a value.
    if (paragraph.GetAttributes() == nullptr) return;
    paragraph.MutableAttributes().flags &= ~bit;
}

// A grid attribute lives in two places: a bit in flags says that the paragraph sets it, and a bit
// in grid_flags holds the value. Both are cleared, so an unset attribute leaves no true value
// behind.
void UnsetGrid(QVParagraph& paragraph, uint32_t bit, uint8_t grid)
{
    if (paragraph.GetAttributes() == nullptr) return;
    QVParagraphAttrs& attrs = paragraph.MutableAttributes();
    attrs.flags &= ~bit;
    attrs.grid_flags = uint8_t(attrs.grid_flags & ~grid);
}

// The value argument is worked out by the caller before the flag is tested here. A caller that
// reads it from the attribute record therefore has to handle a null record itself, as
// ReadListIndex and ReadGrid do.
template<typename Value> QVRunAttribute<Value> When(const QVParagraph& paragraph, uint32_t bit, Value value)
{
    const QVParagraphAttrs* attrs = paragraph.GetAttributes();
    if (attrs == nullptr || !attrs->Has(bit)) return {};
    return { true, value };
}

template<typename Value> bool Same(Value a, Value b)
{
    return a == b;
}

// Follows the same pointer convention as GetAlign: r_value arrives pointing at storage and leaves
// null when there is no single value. Read is a template argument, so each attribute gets a plain
// function whose address fits in a table row.
template<typename Value, QVRunAttribute<Value> (*Read)(QVParagraph&)>
void GetPlain(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, Value*& r_value)
{
    QVRunAttribute<Value> answer;
    QVFieldReadParagraphAttribute<Value>(context, target, Read, Same<Value>, r_mixed, answer);
    if (r_mixed || context.HasError() || !answer.set) {
        r_value = nullptr;
        return;
    }
    *r_value = answer.value;
}

template<typename Value, typename Out, Value (*Effective)(QVParagraph&)>
void GetEffective(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, Out& r_value)
{
    // Every answer is marked set, so only the values are compared. When the walk ends mixed or
    // with an error, answer keeps its default and r_value becomes 0 or false; r_mixed and the
    // context tell that from a real 0. Out may be wider than Value, as for the border width, kept
    // as uint8_t and answered as uint32_t.
    auto read = [](QVParagraph& paragraph) -> QVRunAttribute<Value> {
        return { true, Effective(paragraph) };
    };
    QVRunAttribute<Value> answer;
    QVFieldReadParagraphAttribute<Value>(context, target, read, Same<Value>, r_mixed, answer);
    r_value = Out(answer.value);
}

// Passes a null value on, leaving it to Apply to decide what unsetting means. If Apply throws, the
// walk stops after that paragraph, and the paragraphs before it keep their new value.
template<typename Value, void (*Apply)(QVExecContext&, QVParagraph&, const Value*)>
void SetEach(QVExecContext& context, const QVPropertyTarget& target, const Value* value)
{
    QVFieldWriteParagraphAttribute(
        context, target, [&](QVParagraph& paragraph) { Apply(context, paragraph, value); });
}

// An attribute the paragraph keeps under one flag and reads back through
// its getter: the plain read, the effective one (0 where unset) and the
// set, a null value unsetting it.
template<typename Value, uint32_t Flag, int32_t (QVParagraph::*Get)() const>
QVRunAttribute<Value> ReadOwn(QVParagraph& p)
{
    // Get runs even when the flag is clear, so it must be callable on a paragraph without
    // attributes. Its int32_t result is narrowed to the type the property uses.
    return When<Value>(p, Flag, Value((p.*Get)()));
}
template<typename Value, uint32_t Flag, int32_t (QVParagraph::*Get)() const>
Value EffectiveOwn(QVParagraph& p)
{
    // An unset answer carries a value-initialized value, which is where the 0 comes from.
    return ReadOwn<Value, Flag, Get>(p).value;
}
template<typename Value, uint32_t Flag, typename Arg, void (QVParagraph::*Set)(Arg)>
void ApplyOwn(QVExecContext&, QVParagraph& p, const Value* value)
{
    if (value != nullptr) (p.*Set)(Arg(*value));
    else Unset(p, Flag);
}
// Spacing is kept to 32767.
constexpr uint16_t kSpacingMax = 32767;
// Takes the place of ApplyOwn for spacing because the property is unsigned 16-bit and reaches past
// the limit: 40000 is stored as 32767, while 12 is stored as it is.
template<uint32_t Flag, void (QVParagraph::*Set)(int32_t)>
void ApplySpacing(QVExecContext&, QVParagraph& p, const uint16_t* value)
{
    if (value != nullptr) (p.*Set)(std::min(*value, kSpacingMax));
    else Unset(p, Flag);
}

// Indents.
QVRunAttribute<int16_t> ReadFirstIndent(QVParagraph& p)
{
    // The number comes from the effective getter, but it is reported only under the paragraph's
    // own first indent flag. EffectiveFirstIndent returns the same number without that test.
    return When<int16_t>(p, kQVParagraphAttrFirstIndent, p.GetEffectiveFirstIndent());
}
int16_t EffectiveFirstIndent(QVParagraph& p)
{
    return p.GetEffectiveFirstIndent();
}
void ApplyFirstIndent(QVExecContext&, QVParagraph& p, const int16_t* value)
{
    if (value != nullptr) p.SetFirstIndent(*value);
    else Unset(p, kQVParagraphAttrFirstIndent);
}
// Reports the size of the stored indent without its sign, so a stored -20 reads as 20. There is no
// effective row for this property; a paragraph without the list indent flag answers unset.
QVRunAttribute<int16_t> ReadListIndent(QVParagraph& p)
{
    const QVParagraphAttrs* attrs = p.GetAttributes();
    return When<int16_t>(p, kQVParagraphAttrListIndent,
        attrs != nullptr ? int16_t(std::abs(int32_t(attrs->indent))) : int16_t(0));
}
void ApplyListIndent(QVExecContext&, QVParagraph& p, const int16_t* value)
{
    if (value != nullptr) {
        p.SetListIndent(*value);
        return;
    }
    // The flag is tested before indent is zeroed, so a paragraph that has no list indent keeps
    // whatever its indent holds.
    if (p.GetAttributes() == nullptr || !p.GetAttributes()->Has(kQVParagraphAttrListIndent)) return;
    p.MutableAttributes().indent = 0;
    Unset(p, kQVParagraphAttrListIndent);
}

// The list's index and depth.
QVRunAttribute<uint16_t> ReadListIndex(QVParagraph& p)
{
    const QVParagraphAttrs* attrs = p.GetAttributes();
    return When<uint16_t>(p, kQVParagraphAttrListIndex, attrs != nullptr ? attrs->list_index : 0);
}
// Gives 0 for a paragraph without an index. ApplyListIndex stores no less than 1, so a 0 read here
// does not come from a set through this property.
uint16_t EffectiveListIndex(QVParagraph& p)
{
    return ReadListIndex(p).value;
}
void ApplyListIndex(QVExecContext&, QVParagraph& p, const uint16_t* value)
{
    // An index of 0 is raised to 1 instead of being refused, unlike a depth of 0, which
    // ApplyListDepth rejects.
    if (value != nullptr) p.SetListIndex(std::max<int32_t>(*value, 1));
    else p.ClearListIndex();
}
// The depth has no flag of its own; it counts as set when the list style is. A paragraph without a
// style answers unset whatever depth bits it may hold.
QVRunAttribute<uint16_t> ReadListDepth(QVParagraph& p)
{
    const QVParagraphAttrs* attrs = p.GetAttributes();
    return When<uint16_t>(
        p, kQVParagraphAttrListStyle, attrs != nullptr ? uint16_t(attrs->GetListDepth()) : 0);
}
// A depth outside 1 to 16 is refused and ends the walk.
void ApplyListDepth(QVExecContext& context, QVParagraph& p, const uint16_t* value)
{
    // With no separate flag to clear, a null value leaves the paragraph's depth alone. The depth
    // goes away when SetListStyle removes the list.
    if (value == nullptr) return;
    // The value is the same for the whole walk, so a bad depth is caught at the first paragraph
    // and no paragraph's depth changes.
    if (*value < 1 || *value > kQVListDepthMax) {
        context.Throw(kQVExecErrorBadRange);
        return;
    }
    p.SetListDepth(uint8_t(*value));
}

// The list style: 0 removes the list, its depth with it.
void GetListStyle(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed,
    uint32_t& r_value)
{
    // A paragraph without a list answers 0 as a set value, so a range with both a bulleted and a
    // plain paragraph reads as mixed, and a range without lists reads as 0.
    auto read = [](QVParagraph& p) -> QVRunAttribute<uint32_t> {
        const QVParagraphAttrs* attrs = p.GetAttributes();
        const bool has = attrs != nullptr && attrs->Has(kQVParagraphAttrListStyle);
        return { true, has ? uint32_t(attrs->GetListStyle()) : 0u };
    };
    QVRunAttribute<uint32_t> answer;
    QVFieldReadParagraphAttribute<uint32_t>(context, target, read, SameNumber, r_mixed, answer);
    r_value = answer.value;
}

void SetListStyle(QVExecContext& context, const QVPropertyTarget& target, uint32_t value)
{
    QVFieldWriteParagraphAttribute(context, target, [value](QVParagraph& p) {
        if (value != kQVListStyleNone) {
            p.SetListStyle(uint8_t(value));
            return;
        }
        if (p.GetAttributes() == nullptr) return;
        // The style and depth bits are put back to none and 1 before the flag is cleared, so no
        // old list setting remains in the record.
        p.MutableAttributes().SetListBits(kQVListStyleNone, 1);
        Unset(p, kQVParagraphAttrListStyle);
    });
}

// The grid flags and wrapping: the bit when the flag is set.
template<uint32_t Flag, uint8_t Grid> QVRunAttribute<bool> ReadGrid(QVParagraph& p)
{
    const QVParagraphAttrs* attrs = p.GetAttributes();
    return When<bool>(p, Flag, attrs != nullptr && (attrs->grid_flags & Grid) != 0);
}
bool EffectiveHGrid(QVParagraph& p)
{
    return p.GetEffectiveHGrid();
}
bool EffectiveVGrid(QVParagraph& p)
{
    return p.GetEffectiveVGrid();
}
bool EffectiveDontWrap(QVParagraph& p)
{
    return p.GetEffectiveDontWrap();
}
// A false value still goes through the setter and is a setting of its own; only null removes the
// attribute, through UnsetGrid.
template<uint32_t Flag, uint8_t Grid, void (QVParagraph::*Set)(bool)>
void ApplyGrid(QVExecContext&, QVParagraph& p, const bool* value)
{
    if (value != nullptr) (p.*Set)(*value);
    else UnsetGrid(p, Flag, Grid);
}

// Hidden and visible.
template<bool Visible>
void GetHidden(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, bool& r_value)
{
    // One stored state serves both properties, and the comparison flips it for the visible form. A
    // hidden paragraph gives true != false, so true, for invisible, and true != true, so false,
    // for visible.
    auto read = [](QVParagraph& p) -> QVRunAttribute<bool> { return { true, p.IsHidden() != Visible }; };
    QVRunAttribute<bool> answer;
    QVFieldReadParagraphAttribute<bool>(context, target, read, Same<bool>, r_mixed, answer);
    r_value = answer.value;
}

template<bool Visible>
void SetHidden(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    // The same comparison turns the script's value back into the hidden state: setting visible to
    // false gives false != true, which hides the paragraph.
    QVFieldWriteParagraphAttribute(
        context, target, [value](QVParagraph& p) { p.SetHidden(value != Visible); });
}

// Metadata: the paragraphs' common string, empty where they differ.
void GetMetadata(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    // A missing string and a missing attribute both answer with the empty string as a set value.
    // The strings are borrowed from the paragraphs while the walk compares them.
    auto read = [](QVParagraph& p) -> QVRunAttribute<QVStringRef> {
        const QVParagraphAttrs* attrs = p.GetAttributes();
        if (attrs == nullptr || !attrs->Has(kQVParagraphAttrMetadata) || attrs->metadata == nullptr)
            return { true, kQVEmptyString };
        return { true, attrs->metadata };
    };
    auto same = [](QVStringRef a, QVStringRef b) {
        return QVStringIsEqualTo(a, b, kQVStringCompareExact);
    };
    // The property's type has no mixed form, so the mixed result stays local and becomes the empty
    // string, as does a failed walk.
    bool mixed = false;
    QVRunAttribute<QVStringRef> answer;
    QVFieldReadParagraphAttribute<QVStringRef>(context, target, read, same, mixed, answer);
    QVStringRef text = !mixed && answer.set ? answer.value : kQVEmptyString;
    // The caller gets a reference of its own, so the result does not depend on the paragraph
    // keeping its metadata.
    r_value = QVStringRef(QVValueRetain(text));
}

void SetMetadata(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVFieldWriteParagraphAttribute(context, target, [&](QVParagraph& p) {
        // The error thrown here is what stops the walk; paragraphs already passed keep the new
        // metadata.
        if (!p.SetMetadata(value)) context.ThrowOutOfMemory();
    });
}

// Tab stops and alignments: a paragraph's own list, else the empty list
// (plain), or the list it uses (effective: its own, else the field's). Two
// paragraphs are the same when their lists are.
using TabStops = std::vector<uint16_t>;

// With a count of 0 the pointer is not used, so null is allowed then.
TabStops StopsOf(const uint16_t* stops, uint16_t count)
{
    return count != 0 ? TabStops(stops, stops + count) : TabStops();
}

// Both forms always answer set and use an empty list for no stops, so the walk compares nothing
// but the lists.
template<bool Effective> QVRunAttribute<TabStops> ReadTabStops(QVParagraph& p)
{
    if (Effective) {
        uint16_t count = 0;
        const uint16_t* stops = p.GetEffectiveTabStops(count);
        return { true, StopsOf(stops, count) };
    }
    const QVParagraphAttrs* attrs = p.GetAttributes();
    if (attrs == nullptr || !attrs->Has(kQVParagraphAttrTabStops)) return { true, {} };
    return { true, StopsOf(attrs->tab_stops.get(), attrs->tab_stop_count) };
}

template<bool Effective, bool Widths>
void GetTabStops(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed,
    uint32_t& r_count, int32_t*& r_elements)
{
    // Cleared first, so a mixed, failed or empty read returns a count of 0 and a null array.
    r_count = 0;
    r_elements = nullptr;
    QVRunAttribute<TabStops> answer;
    QVFieldReadParagraphAttribute<TabStops>(context, target, ReadTabStops<Effective>,
        [](const TabStops& a, const TabStops& b) { return a == b; }, r_mixed, answer);
    if (r_mixed || context.HasError() || answer.value.empty()) return;
    const TabStops& stops = answer.value;
    if (!QVMemoryNewArray(uint32_t(stops.size()), sizeof(int32_t), reinterpret_cast<void**>(&r_elements)))
        return context.ThrowOutOfMemory();
    // Stops are kept as positions, and the widths form answers the distances between them. Stops
    // 50, 120, 200 read as 50, 70, 80 with Widths; the first is measured from 0.
    for (size_t index = 0; index < stops.size(); index++)
        r_elements[index] = Widths && index > 0 ? int32_t(stops[index]) - stops[index - 1]
                                                : int32_t(stops[index]);
    r_count = uint32_t(stops.size());
}

template<bool Widths>
void SetTabStops(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t count, const uint32_t* values)
{
    TabStops stops;
    // The list is converted once, before the walk, so a list with a stop out of range throws
    // without changing a paragraph.
    if (!QVFieldComputeTabStops(count, values, Widths, stops)) return context.Throw(kQVExecErrorBadRange);
    QVFieldWriteParagraphAttribute(context, target, [&](QVParagraph& p) {
        p.SetTabStops(stops.data(), uint16_t(stops.size()));
    });
}

using TabAligns = std::vector<int32_t>;

template<bool Effective> QVRunAttribute<TabAligns> ReadTabAligns(QVParagraph& p)
{
    uint16_t count = 0;
    const int32_t* aligns = nullptr;
    if (Effective) {
        // The getter also reports a fallback alignment, which is left out of the answer: only the
        // alignments in the list are compared and returned.
        int32_t fallback = 0;
        aligns = p.GetEffectiveTabAligns(count, fallback);
    } else if (const QVParagraphAttrs* attrs = p.GetAttributes();
               attrs != nullptr && attrs->Has(kQVParagraphAttrTabAlign)) {
        aligns = attrs->tab_aligns.get();
        count = attrs->tab_align_count;
    }
    return { true, count != 0 && aligns != nullptr ? TabAligns(aligns, aligns + count) : TabAligns() };
}

template<bool Effective>
void GetTabAligns(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, void* r_value)
{
    QVRunAttribute<TabAligns> answer;
    QVFieldReadParagraphAttribute<TabAligns>(context, target, ReadTabAligns<Effective>,
        [](const TabAligns& a, const TabAligns& b) { return a == b; }, r_mixed, answer);
    // On a mixed or failed read the value is not touched. Otherwise it gets its own copy of the
    // array, since the vector in answer ends with this function; FreeTabAligns releases that copy.
    if (r_mixed || context.HasError()) return;
    if (!QVFieldTabAlignsCopy(answer.value.data(), uint32_t(answer.value.size()),
            *static_cast<QVFieldTabAligns*>(r_value)))
        context.ThrowOutOfMemory();
}

// The table passes custom values as untyped pointers; kQVFieldTabAlignType in the row is what
// makes this cast right. The array remains the value's, and each paragraph is handed the same one.
void SetTabAligns(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    const auto& aligns = *static_cast<const QVFieldTabAligns*>(value);
    QVFieldWriteParagraphAttribute(context, target, [&](QVParagraph& p) {
        p.SetTabAligns(aligns.aligns, uint16_t(aligns.count));
    });
}

const QVEnumEntry kListStyleEntries[] = {
    { "", kQVListStyleNone, 0 },
    { "disc", kQVListStyleDisc, 0 },
    { "circle", kQVListStyleCircle, 0 },
    { "square", kQVListStyleSquare, 0 },
    { "decimal", kQVListStyleDecimal, 0 },
    { "lower latin", kQVListStyleLowerLatin, 0 },
    { "upper latin", kQVListStyleUpperLatin, 0 },
    { "lower roman", kQVListStyleLowerRoman, 0 },
    { "upper roman", kQVListStyleUpperRoman, 0 },
    { "skip", kQVListStyleSkip, 0 },
};
const QVEnumDescriptor kListStyleType
    = { "Interface.ListStyle", sizeof kListStyleEntries / sizeof kListStyleEntries[0],
          kListStyleEntries };

using T = QVPropertyType;

// The second member tells the two rows of one property apart: 0 for the plain row, 1 for the
// effective one made by Effective below, which has no setter because an effective value can only
// be read.
constexpr QVPropertyEntry Plain(
    uint32_t id, QVPropertyType type, QVPropertyGetter getter, QVPropertySetter setter)
{
    return { id, 0, type, nullptr, getter, setter, QVPropertyEffectiveForm::Yes,
        QVPropertyArrayForm::No, kQVPropertyLevelParagraph };
}

constexpr QVPropertyEntry Effective(uint32_t id, QVPropertyType type, QVPropertyGetter getter)
{
    return { id, 1, type, nullptr, getter, nullptr, QVPropertyEffectiveForm::Yes,
        QVPropertyArrayForm::No, kQVPropertyLevelParagraph };
}

// For a property with a single row and no effective form. The descriptor is needed for types that
// have to be described further, such as the list style's enum.
constexpr QVPropertyEntry Only(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelParagraph };
}

// The plain and effective rows of an attribute kept under a flag.
#define QV_OWN_ROWS(id, Plain_, Effective_, Value, Out, Flag, Get, Arg, Set)                       \
    Plain(id, T::Plain_, GetPlain<Value, ReadOwn<Value, Flag, &QVParagraph::Get>>,                \
        SetEach<Value, ApplyOwn<Value, Flag, Arg, &QVParagraph::Set>>),                           \
        Effective(id, T::Effective_,                                                               \
            GetEffective<Value, Out, EffectiveOwn<Value, Flag, &QVParagraph::Get>>)
// The same pair for spacing, with the type fixed to uint16_t and the set going through
// ApplySpacing for its limit.
#define QV_SPACING_ROWS(id, Flag, Get, Set)                                                        \
    Plain(id, T::kQVPropertyTypeMixedOptionalUInt16,                                               \
        GetPlain<uint16_t, ReadOwn<uint16_t, Flag, &QVParagraph::Get>>,                            \
        SetEach<uint16_t, ApplySpacing<Flag, &QVParagraph::Set>>),                                 \
        Effective(id, T::kQVPropertyTypeMixedUInt16,                                               \
            GetEffective<uint16_t, uint16_t, EffectiveOwn<uint16_t, Flag, &QVParagraph::Get>>)
// The effective reader is passed in, because here an unset attribute is answered by the
// paragraph's effective getter and not by a plain false.
#define QV_GRID_ROWS(id, Flag, Grid, Setter, EffectiveRead)                                        \
    Plain(id, T::kQVPropertyTypeMixedOptionalBool, GetPlain<bool, ReadGrid<Flag, Grid>>,           \
        SetEach<bool, ApplyGrid<Flag, Grid, &QVParagraph::Setter>>),                               \
        Effective(id, T::kQVPropertyTypeMixedBool, GetEffective<bool, bool, EffectiveRead>)

// A row's type and the value parameter of its functions must agree: an optional type goes with a
// getter that can null its pointer, a plain mixed type with one that fills a value. Tab stops and
// tab widths are two views of one stored list, as invisible and visible are of one flag, so
// setting either changes what the other reads.
const QVPropertyEntry kParagraphRows[] = {
    { kQVPropertyTextAlign, 0, T::kQVPropertyTypeMixedOptionalEnum, &kQVTextAlignType, GetAlign,
        SetAlign, QVPropertyEffectiveForm::Yes, QVPropertyArrayForm::No,
        kQVPropertyLevelParagraph },
    { kQVPropertyTextAlign, 1, T::kQVPropertyTypeMixedEnum, &kQVTextAlignType, GetEffectiveAlign,
        nullptr, QVPropertyEffectiveForm::Yes, QVPropertyArrayForm::No, kQVPropertyLevelParagraph },
    Plain(kQVPropertyFirstIndent, T::kQVPropertyTypeMixedOptionalInt16,
        GetPlain<int16_t, ReadFirstIndent>, SetEach<int16_t, ApplyFirstIndent>),
    Effective(kQVPropertyFirstIndent, T::kQVPropertyTypeMixedInt16,
        GetEffective<int16_t, int16_t, EffectiveFirstIndent>),
    QV_OWN_ROWS(kQVPropertyLeftIndent, kQVPropertyTypeMixedOptionalInt16,
        kQVPropertyTypeMixedInt16, int16_t, int16_t, kQVParagraphAttrLeftIndent, GetLeftIndent,
        int16_t, SetLeftIndent),
    QV_OWN_ROWS(kQVPropertyRightIndent, kQVPropertyTypeMixedOptionalInt16,
        kQVPropertyTypeMixedInt16, int16_t, int16_t, kQVParagraphAttrRightIndent, GetRightIndent,
        int16_t, SetRightIndent),
    Only(kQVPropertyListIndent, T::kQVPropertyTypeMixedOptionalInt16,
        GetPlain<int16_t, ReadListIndent>, SetEach<int16_t, ApplyListIndent>),
    QV_SPACING_ROWS(kQVPropertySpaceAbove, kQVParagraphAttrSpaceAbove, GetSpaceAbove, SetSpaceAbove),
    QV_SPACING_ROWS(kQVPropertySpaceBelow, kQVParagraphAttrSpaceBelow, GetSpaceBelow, SetSpaceBelow),
    Plain(kQVPropertyListIndex, T::kQVPropertyTypeMixedOptionalUInt16,
        GetPlain<uint16_t, ReadListIndex>, SetEach<uint16_t, ApplyListIndex>),
    Effective(kQVPropertyListIndex, T::kQVPropertyTypeMixedUInt16,
        GetEffective<uint16_t, uint16_t, EffectiveListIndex>),
    Only(kQVPropertyListDepth, T::kQVPropertyTypeMixedOptionalUInt16,
        GetPlain<uint16_t, ReadListDepth>, SetEach<uint16_t, ApplyListDepth>),
    Only(kQVPropertyListStyle, T::kQVPropertyTypeMixedEnum, GetListStyle, SetListStyle,
        &kListStyleType),
    QV_OWN_ROWS(kQVPropertyBorderWidth, kQVPropertyTypeMixedOptionalUInt8, kQVPropertyTypeMixedUInt,
        uint8_t, uint32_t, kQVParagraphAttrBorderWidth, GetBorderWidth, uint8_t, SetBorderWidth),
    QV_OWN_ROWS(kQVPropertyPadding, kQVPropertyTypeMixedOptionalUInt8, kQVPropertyTypeMixedUInt,
        uint8_t, uint32_t, kQVParagraphAttrPadding, GetPadding, uint8_t, SetPadding),
    QV_GRID_ROWS(kQVPropertyHGrid, kQVParagraphAttrHGrid, kQVParagraphGridH, SetHGrid, EffectiveHGrid),
    QV_GRID_ROWS(kQVPropertyVGrid, kQVParagraphAttrVGrid, kQVParagraphGridV, SetVGrid, EffectiveVGrid),
    QV_GRID_ROWS(kQVPropertyDontWrap, kQVParagraphAttrDontWrap, kQVParagraphGridDontWrap,
        SetDontWrap, EffectiveDontWrap),
    Only(kQVPropertyInvisible, T::kQVPropertyTypeMixedBool, GetHidden<false>, SetHidden<false>),
    Only(kQVPropertyVisible, T::kQVPropertyTypeMixedBool, GetHidden<true>, SetHidden<true>),
    Plain(kQVPropertyTabStops, T::kQVPropertyTypeMixedIntegerListByCommas,
        GetTabStops<false, false>, SetTabStops<false>),
    Effective(kQVPropertyTabStops, T::kQVPropertyTypeMixedIntegerListByCommas, GetTabStops<true, false>),
    Plain(kQVPropertyTabWidths, T::kQVPropertyTypeMixedIntegerListByCommas,
        GetTabStops<false, true>, SetTabStops<true>),
    Effective(kQVPropertyTabWidths, T::kQVPropertyTypeMixedIntegerListByCommas, GetTabStops<true, true>),
    { kQVPropertyTabAlign, 0, T::kQVPropertyTypeMixedCustom, &kQVFieldTabAlignType,
        GetTabAligns<false>, SetTabAligns, QVPropertyEffectiveForm::Yes, QVPropertyArrayForm::No,
        kQVPropertyLevelParagraph },
    { kQVPropertyTabAlign, 1, T::kQVPropertyTypeMixedCustom, &kQVFieldTabAlignType,
        GetTabAligns<true>, nullptr, QVPropertyEffectiveForm::Yes, QVPropertyArrayForm::No,
        kQVPropertyLevelParagraph },
    Only(kQVPropertyMetadata, T::kQVPropertyTypeString, GetMetadata, SetMetadata),
};
#undef QV_OWN_ROWS
#undef QV_SPACING_ROWS
#undef QV_GRID_ROWS

} // namespace

// Defined outside the unnamed namespace so that other sources can chain to it; the extern
// declaration in QVFieldChunk.h gives this const object external linkage. The row count follows
// the array.
const QVPropertyTable kQVFieldParagraphPropertyTable = { &kQVControlPropertyTable,
    sizeof kParagraphRows / sizeof kParagraphRows[0], kParagraphRows };

namespace {

// The position of a name is the alignment's stored value, so the order must not change.
// ParseTabAligns and FormatTabAligns carry the bounds 4 and 3 as literals, which have to follow
// any change in length.
const char* const kTabAlignNames[] = { "left", "center", "right", "justify" };

// Splits at commas and looks each item up without regard to case, so "Left,right" gives 0, 2.
// Spaces are not trimmed. False stands both for an unknown name and for lack of memory, and the
// value is written only once the whole text has parsed.
bool ParseTabAligns(QVExecContext&, QVStringRef text, void* r_value)
{
    auto& value = *static_cast<QVFieldTabAligns*>(r_value);
    const uint32_t length = QVStringGetLength(text);
    std::vector<int32_t> aligns;
    uint32_t from = 0;
    // Testing from <= length lets the item after a final comma be seen: in "left," the second item
    // starts at 5, is empty, matches no name and makes the parse fail. Text of length 0 skips the
    // loop and gives an empty list.
    while (length != 0 && from <= length) {
        uint32_t to = from;
        while (to < length && QVStringGetCharAtIndex(text, to) != ',')
            to++;
        QVStringRef item = nullptr;
        if (!QVStringCopySubstring(text, QVRangeMake(from, to - from), &item)) return false;
        int32_t found = -1;
        for (int32_t index = 0; index < 4 && found < 0; index++)
            if (QVStringIsEqualToCString(item, kTabAlignNames[index], kQVStringCompareCaseless))
                found = index;
        // Released before the result is tested, so the early return does not leak the item.
        QVValueRelease(item);
        if (found < 0) return false;
        aligns.push_back(found);
        from = to + 1;
    }
    return QVFieldTabAlignsCopy(aligns.data(), uint32_t(aligns.size()), value);
}

bool FormatTabAligns(QVExecContext& context, const void* r_value, QVStringRef& r_text)
{
    const auto& value = *static_cast<const QVFieldTabAligns*>(r_value);
    std::string text;
    for (uint32_t index = 0; index < value.count; index++) {
        const int32_t align = value.aligns[index];
        // Guards the index into kTabAlignNames. The values 0 and 2 come out as "left,right", a
        // form ParseTabAligns reads back.
        if (align < 0 || align > 3) {
            context.Throw(kQVExecErrorBadRange);
            return false;
        }
        if (index != 0) text += ',';
        text += kTabAlignNames[align];
    }
    if (QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(text.data()), uint32_t(text.size()), &r_text))
        return true;
    context.ThrowOutOfMemory();
    return false;
}

void FreeTabAligns(QVExecContext&, void* r_value)
{
    auto& value = *static_cast<QVFieldTabAligns*>(r_value);
    if (value.aligns != nullptr) QVMemoryDeleteArray(value.aligns);
    // Resetting the value makes a second free harmless, since it then finds a null array.
    value = {};
}

} // namespace

const QVCustomTypeDescriptor kQVFieldTabAlignType = { "Interface.FieldTabAlignments",
    sizeof(QVFieldTabAligns), ParseTabAligns, FormatTabAligns, FreeTabAligns };

bool QVFieldTabAlignsCopy(const int32_t* aligns, uint32_t count, QVFieldTabAligns& r_value)
{
    // Overwrites the old pointer without releasing it, so a value that still holds an array must
    // be freed first. With a count of 0, aligns may be null, as the data of an empty vector can
    // be.
    r_value = {};
    if (count == 0) return true;
    if (!QVMemoryNewArray(count, sizeof(int32_t), reinterpret_cast<void**>(&r_value.aligns)))
        return false;
    std::copy_n(aligns, count, r_value.aligns);
    // Set only after the array is filled, so a failed allocation leaves a count of 0.
    r_value.count = count;
    return true;
}

bool QVFieldComputeTabStops(uint32_t count, const uint32_t* values, bool widths, std::vector<uint16_t>& r_stops)
{
    r_stops.clear();
    // The stop before the first is taken as 0. Widths 50, 70, 80 become stops 50, 120, 200. As
    // positions, 50, 120, 30 becomes 50, 120, 150, because 30 lies below 120 and is added to it; a
    // position equal to the stop before is kept as it is.
    uint32_t previous = 0;
    for (uint32_t index = 0; index < count; index++) {
        // As positions, a value below the stop before is a width.
        const uint64_t stop = widths || values[index] < previous ? uint64_t(previous) + values[index]
                                                                 : values[index];
        // The sum is made in 64 bits, so a huge value cannot wrap round and pass this test. On
        // failure r_stops still holds the stops made so far, and the caller should not use them.
        if (stop > 65535) return false;
        r_stops.push_back(uint16_t(stop));
        previous = uint32_t(stop);
    }
    return true;
}
