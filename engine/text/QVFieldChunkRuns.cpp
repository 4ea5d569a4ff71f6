// The properties of characters of a field's text, stored on its styled
// runs: text and background colour, font, size and style, each style word
// of the style on its own, the baseline shift, the link text, image source
// and metadata, and the visited and flagged marks. Each reads over the range with one value or
// "mixed", and sets every run of the range (the runs split at its ends).

#include "QVFieldChunk.h"

#include "QVObjectProperties.h"

#include "QVChunkMark.h"

#include "QVErrorNumbers.h"
#include "QVObject.h"
#include "QVPropertyIds.h"
#include "QVTextStyle.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

using Color = QVBlockColor;

// Runs hold colours as three channels, so two colours are the same when red, green and blue all
// match; a name plays no part in it.
bool SameColor(const Color& a, const Color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// For names this compares the references and not the text, which is why it suits uniqued names.
// The strings of runs need a comparison by text instead, and GetRunString brings its own.
template<typename Value> bool SameValue(const Value& a, const Value& b)
{
    return a == b;
}

// Slot 0 is the text colour, 1 the background colour.
template<uint32_t Slot> QVRunAttribute<Color> ReadColor(QVBlock& block)
{
    const Color* color = Slot == 0 ? block.GetTextColor() : block.GetBackgroundColor();
    // A null colour is a run that sets none. The empty answer keeps that apart from a run that
    // sets black, whose channels are all 0.
    if (color == nullptr) return {};
    return { true, *color };
}

// Both forms in one body: the plain form reads with no fallback, the effective one hands the
// field's colour to the reader for the runs that set none. The result goes into the caller's
// QVNamedColor behind r_value.
template<uint32_t Slot, bool Effective>
void GetRunColor(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, void* r_value)
{
    auto& named = *static_cast<QVNamedColor*>(r_value);
    // Cleared first, so that the early return for mixed or an error leaves a null name and zero
    // channels, not stale data.
    named = {};
    Color fallback {};
    if (Effective) {
        // The colour the field shows where a run sets none.
        QVNamedColor field_color {};
        QVObjectGetColorOfSlot(context, target, Slot, true, &field_color);
        // The field's getter can hand back a name along with the channels. Only the channels are
        // wanted here, so that reference is given up at once or it would leak.
        if (field_color.name != nullptr) QVValueRelease(field_color.name);
        fallback = { field_color.color.red, field_color.color.green, field_color.color.blue };
    }
    QVRunAttribute<Color> answer;
    QVFieldReadRunAttribute<Color>(context, target, ReadColor<Slot>, SameColor,
        Effective ? &fallback : nullptr, r_mixed, answer);
    if (r_mixed || context.HasError()) return;
    // Reached when the runs agree on having no colour.
    if (!answer.set) {
        // No colour: the empty name.
        named.name = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return;
    }
    // The name stays null here. SetRunColor takes a null name as "use the channels" and an empty
    // one as "remove", so a value read here can be written back with the same meaning.
    named.color.red = answer.value.red;
    named.color.green = answer.value.green;
    named.color.blue = answer.value.blue;
}

// Writes the channels to each run the walk hands over, or clears the colour there when the value
// has an empty name. A non-empty name is ignored, since its channels already carry the colour.
template<uint32_t Slot>
void SetRunColor(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    const auto& named = *static_cast<const QVNamedColor*>(value);
    // A run keeps the colour, never its name; the empty name removes it.
    const bool remove = named.name != nullptr && QVStringGetLength(named.name) == 0;
    const Color color { named.color.red, named.color.green, named.color.blue };
    QVFieldWriteRunAttribute(context, target, [&](QVBlock& block) {
        if (Slot == 0)
            block.SetTextColor(remove ? nullptr : &color);
        else
            block.SetBackgroundColor(remove ? nullptr : &color);
    });
}

// The name is passed on without a reference of its own; GetRunFont retains only the string it
// finally returns.
QVRunAttribute<QVNameRef> ReadFont(QVBlock& block)
{
    QVNameRef name = nullptr;
    if (!block.GetOwnFontName(name)) return {};
    return { true, name };
}

// Font names are uniqued caselessly: the same font is the same name.
template<bool Effective>
void GetRunFont(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed,
    QVStringRef*& r_value)
{
    // The optional result works through the pointer: a null r_value means no font to report,
    // otherwise the string is written where it points. Mixed is told by r_mixed and failure by the
    // context, so null alone does not say which case it was.
    QVRunAttribute<QVNameRef> answer;
    // No fallback is given even in the effective form. A run with its own font beside one with
    // none therefore reads as mixed, also when the own font is the one the field shows.
    QVFieldReadRunAttribute<QVNameRef>(
        context, target, ReadFont, SameValue<QVNameRef>, nullptr, r_mixed, answer);
    if (r_mixed || context.HasError()) {
        r_value = nullptr;
        return;
    }
    QVNameRef name = answer.value;
    // No run sets a font, so the field's own answer stands for the range. The size and style come
    // from the same call and are dropped.
    if (!answer.set && Effective) {
        uint16_t size = 0;
        uint16_t style = 0;
        target.object->GetEffectiveFontAttrs(name, size, style);
    }
    // In the plain form this is the range whose runs set no font; it relies on the value of an
    // unset answer being null.
    if (name == nullptr) {
        r_value = nullptr;
        return;
    }
    *r_value = static_cast<QVStringRef>(QVValueRetain(QVNameGetString(name)));
}

// Null and the empty string both leave the name null, which is what clears the font of a run.
void SetRunFont(QVExecContext& context, const QVPropertyTarget& target, const QVStringRef* value)
{
    QVNameRef name = nullptr;
    if (value != nullptr && QVStringGetLength(*value) != 0 && !QVNameCreate(*value, &name))
        return context.ThrowOutOfMemory();
    // One name is made before the walk and shared by the runs. The local reference is held until
    // the walk is over and then released, also when a run failed to take the font.
    QVFieldWriteRunAttribute(context, target, [&](QVBlock& block) {
        if (!block.SetFontName(name)) context.ThrowOutOfMemory();
    });
    if (name != nullptr) QVValueRelease(name);
}

QVRunAttribute<uint16_t> ReadSize(QVBlock& block)
{
    uint16_t size = 0;
    if (!block.GetOwnTextSize(size)) return {};
    return { true, size };
}

void GetRunSize(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed,
    uint16_t*& r_value)
{
    QVRunAttribute<uint16_t> answer;
    QVFieldReadRunAttribute<uint16_t>(
        context, target, ReadSize, SameValue<uint16_t>, nullptr, r_mixed, answer);
    // Mixed, failure and "no run sets a size" all give a null pointer; r_mixed and the context
    // tell the first two from the last.
    if (r_mixed || context.HasError() || !answer.set) {
        r_value = nullptr;
        return;
    }
    *r_value = answer.value;
}

// Read as the plain form first: a range some of whose runs set a size and
// some not is mixed; one whose runs set none has the field's size.
void GetEffectiveRunSize(
    QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, uint16_t& r_value)
{
    QVRunAttribute<uint16_t> answer;
    QVFieldReadRunAttribute<uint16_t>(
        context, target, ReadSize, SameValue<uint16_t>, nullptr, r_mixed, answer);
    // r_value is left untouched here, so a caller must look at r_mixed and the context before
    // using it.
    if (r_mixed || context.HasError()) return;
    if (answer.set) {
        r_value = answer.value;
        return;
    }
    // Sizes 12 and 12 answer 12 above. Size 12 beside a run with none is mixed, even in a field of
    // size 12. Only a range with no size at all gets here, and the call writes the field's size
    // straight into r_value; name and style are dropped.
    QVNameRef name = nullptr;
    uint16_t style = 0;
    target.object->GetEffectiveFontAttrs(name, r_value, style);
}

void SetRunSize(QVExecContext& context, const QVPropertyTarget& target, const uint16_t* value)
{
    QVFieldWriteRunAttribute(context, target, [&](QVBlock& block) {
        // The second argument says whether the run has a size of its own. Null passes 0 with
        // false, while a given 0 passes 0 with true, so the two stay distinct.
        block.SetTextSize(value != nullptr ? *value : 0, value != nullptr);
    });
}

QVRunAttribute<uint16_t> ReadStyle(QVBlock& block)
{
    uint16_t style = 0;
    if (!block.GetOwnTextStyle(style)) return {};
    return { true, style };
}

template<bool Effective>
void GetRunStyle(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, void* r_value)
{
    // The plain form computes 0 here but passes no fallback to the reader, so runs without a style
    // stay unset in it.
    const uint16_t fallback = Effective ? target.object->GetEffectiveTextStyle() : 0;
    QVRunAttribute<uint16_t> answer;
    QVFieldReadRunAttribute<uint16_t>(context, target, ReadStyle, SameValue<uint16_t>,
        Effective ? &fallback : nullptr, r_mixed, answer);
    if (r_mixed || context.HasError()) return;
    // The word 0 is the style of a run that sets none.
    *static_cast<uint16_t*>(r_value) = answer.set ? answer.value : 0;
}

// The word 0 removes the run's own style, matching the getter, which answers 0 for a run that sets
// none. After that the effective form reads the field's style for the run.
void SetRunStyle(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    const uint16_t style = *static_cast<const uint16_t*>(value);
    QVFieldWriteRunAttribute(
        context, target, [&](QVBlock& block) { block.SetTextStyle(style, style != 0); });
}

// The style word of the key; error 346 with the word for one that is none.
bool StyleWordOf(QVExecContext& context, const QVPropertyTarget& target, QVTextStyleWord& r_word)
{
    // A missing key is parsed as the empty string, so the parser decides on it and the error has a
    // text to carry.
    QVStringRef text = target.key != nullptr ? QVNameGetString(target.key) : kQVEmptyString;
    if (QVTextStyleParseWord(text, r_word)) return true;
    context.Throw(kQVExecErrorBadTextStyle, text);
    return false;
}

// Reads one word out of the runs' style. With the field's style holding the word, a run with no
// style beside a run whose own style holds it reads true in the effective form, but mixed in the
// plain one.
template<bool Effective>
void GetRunStyleWord(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed,
    bool*& r_value)
{
    QVTextStyleWord word {};
    // The error is already thrown, and r_value still points at the caller's storage, which has not
    // been written.
    if (!StyleWordOf(context, target, word)) return;
    const bool fallback = Effective && QVTextStyleHasWord(target.object->GetEffectiveTextStyle(), word);
    auto read = [word](QVBlock& block) -> QVRunAttribute<bool> {
        uint16_t style = 0;
        // A run with no style is unset, but a run whose own style lacks the word answers false.
        // The plain form needs the difference to tell null from false.
        if (!block.GetOwnTextStyle(style)) return {};
        return { true, QVTextStyleHasWord(style, word) };
    };
    QVRunAttribute<bool> answer;
    QVFieldReadRunAttribute<bool>(
        context, target, read, SameValue<bool>, Effective ? &fallback : nullptr, r_mixed, answer);
    if (r_mixed || context.HasError() || !answer.set) {
        r_value = nullptr;
        return;
    }
    *r_value = answer.value;
}

// The effective form always answers true, false or "mixed".
void GetEffectiveRunStyleWord(
    QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, bool& r_value)
{
    // GetRunStyleWord reports through a pointer that it may set to null. This local gives it
    // somewhere to write, and starting at false covers the return on a bad word, which writes
    // nothing.
    bool storage = false;
    bool* value = &storage;
    GetRunStyleWord<true>(context, target, r_mixed, value);
    r_value = value != nullptr && *value;
}

// A run without a style of its own starts from the style the field shows.
void SetRunStyleWord(QVExecContext& context, const QVPropertyTarget& target, const bool* value)
{
    QVTextStyleWord word {};
    if (!StyleWordOf(context, target, word)) return;
    // Null counts as off: it takes the word out of the style and does not remove the style itself.
    const bool on = value != nullptr && *value;
    const uint16_t field_style = target.object->GetEffectiveTextStyle();
    QVFieldWriteRunAttribute(context, target, [&](QVBlock& block) {
        uint16_t style = 0;
        // Without this start the run would lose the other words it shows. In a field with two
        // style words, turning one off on a run with no style stores the other word alone.
        if (!block.GetOwnTextStyle(style)) style = field_style;
        QVTextStyleSetWord(style, word, on);
        // The style is stored as the run's own even when it comes out as 0. Turning off the last
        // word must hide the field's style, whereas SetRunStyle with 0 would let it show again.
        block.SetTextStyle(style, true);
    });
}

// The shift: unset runs count as 0 in the effective form.
QVRunAttribute<int16_t> ReadShift(QVBlock& block)
{
    // The flag and not the number says whether a run has a shift, so a flagged shift of 0 still
    // counts as set.
    if (!block.HasFlag(kQVBlockFlagShift)) return {};
    return { true, block.GetShift() };
}

void GetRunShift(
    QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, int16_t*& r_value)
{
    QVRunAttribute<int16_t> answer;
    QVFieldReadRunAttribute<int16_t>(
        context, target, ReadShift, SameValue<int16_t>, nullptr, r_mixed, answer);
    if (r_mixed || context.HasError() || !answer.set) {
        r_value = nullptr;
        return;
    }
    *r_value = answer.value;
}

// A flagged shift of 0 beside a run with none reads 0 here, but mixed in the plain form, which has
// no fallback. Shifts of 4 and none are mixed in both.
void GetEffectiveRunShift(
    QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, int16_t& r_value)
{
    const int16_t fallback = 0;
    QVRunAttribute<int16_t> answer;
    QVFieldReadRunAttribute<int16_t>(
        context, target, ReadShift, SameValue<int16_t>, &fallback, r_mixed, answer);
    // Written on each path, unlike the effective size, so r_value is defined but means nothing
    // when r_mixed is set.
    r_value = answer.set ? answer.value : 0;
}

void SetRunShift(QVExecContext& context, const QVPropertyTarget& target, const int16_t* value)
{
    // Null is passed on as 0, so this setter makes no difference between the two.
    QVFieldWriteRunAttribute(
        context, target, [&](QVBlock& block) { block.SetShift(value != nullptr ? *value : 0); });
}

// The strings of runs: the common one, empty where the runs differ.
template<QVStringRef (QVBlock::*Get)() const>
void GetRunString(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    // A run without the string answers as set and empty, so it agrees with a run that holds an
    // empty string and differs from one that holds text.
    auto read = [](QVBlock& block) -> QVRunAttribute<QVStringRef> {
        QVStringRef text = (block.*Get)();
        return { true, text != nullptr ? text : kQVEmptyString };
    };
    // Compared by content, so separate copies of one text agree; the exact comparison makes texts
    // that differ in case count as different.
    auto same = [](QVStringRef a, QVStringRef b) {
        return QVStringIsEqualTo(a, b, kQVStringCompareExact);
    };
    // The property is a plain string with no way to say "mixed", so the flag stays local and
    // becomes the empty string below.
    bool mixed = false;
    QVRunAttribute<QVStringRef> answer;
    QVFieldReadRunAttribute<QVStringRef>(context, target, read, same, nullptr, mixed, answer);
    // Retained in both cases, so the caller owns one reference whichever string it gets.
    r_value = QVStringRef(QVValueRetain(!mixed && answer.set ? answer.value : kQVEmptyString));
}

template<bool (QVBlock::*Set)(QVStringRef)>
void SetRunString(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    // The empty string is stored as null, which the getter turns back into the empty string.
    QVStringRef stored = QVStringGetLength(value) == 0 ? nullptr : value;
    QVFieldWriteRunAttribute(context, target, [&](QVBlock& block) {
        if (!(block.*Set)(stored)) context.ThrowOutOfMemory();
    });
}

// An image source goes only on a range that holds something.
void SetRunImageSource(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    const auto* ref = static_cast<const QVObjectChunkRef*>(target.chunk);
    // A mark from 5 to 5 holds nothing and is left alone without an error; 5 to 6 goes on. A
    // target with no chunk is not held back by this test. Link text and metadata have no such
    // check.
    if (ref != nullptr && ref->mark.finish <= ref->mark.start) return;
    SetRunString<&QVBlock::SetImageSource>(context, target, value);
}

// The marks: visited answers false where the runs differ, flagged "mixed".
QVRunAttribute<bool> ReadVisited(QVBlock& block)
{
    // The answer is set for every run, so an unmarked run is a plain false and differs from a
    // marked one.
    return { true, block.HasFlag(kQVBlockFlagVisited) };
}

QVRunAttribute<bool> ReadFlagged(QVBlock& block)
{
    return { true, block.HasFlag(kQVBlockFlagFlagged) };
}

void GetRunVisited(QVExecContext& context, const QVPropertyTarget& target, bool& r_value)
{
    bool mixed = false;
    QVRunAttribute<bool> answer;
    QVFieldReadRunAttribute<bool>(
        context, target, ReadVisited, SameValue<bool>, nullptr, mixed, answer);
    // True only when the runs agree on being visited; a range with no answer is false as well.
    r_value = !mixed && answer.set && answer.value;
}

void GetRunFlagged(
    QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, bool& r_value)
{
    QVRunAttribute<bool> answer;
    QVFieldReadRunAttribute<bool>(
        context, target, ReadFlagged, SameValue<bool>, nullptr, r_mixed, answer);
    r_value = answer.set && answer.value;
}

// The flag is a template argument, so that each mark gets a plain function with the setter's
// signature for the table.
template<uint32_t Flag>
void SetRunMark(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVFieldWriteRunAttribute(
        context, target, [&](QVBlock& block) { block.SetMarkFlag(Flag, value); });
}

using T = QVPropertyType;
constexpr auto kYes = QVPropertyEffectiveForm::Yes;
constexpr auto kRun = kQVPropertyLevelTextRun;

// Fills in what the rows share: the text run level and the effective form mark. The descriptor and
// the array form come last here, unlike in the entry, so that most rows can omit them.
constexpr QVPropertyEntry Run(uint32_t id, uint32_t effective, QVPropertyType type,
    QVPropertyGetter getter, QVPropertySetter setter, const void* descriptor = nullptr,
    QVPropertyArrayForm array_form = QVPropertyArrayForm::No)
{
    return { id, effective, type, descriptor, getter, setter, kYes, array_form, kRun };
}

// Rows with effective 0 carry the setter; those with 1 are read-only. Text style has two pairs,
// for the whole style and, in array form, for one word by key. The type must fit the getter's last
// parameter: the optional types here go with a reference to a pointer, the custom ones with void
// pointers and a descriptor. Change type and functions together.
const QVPropertyEntry kRunRows[] = {
    Run(kQVPropertyForeColor, 0, T::kQVPropertyTypeMixedCustom, GetRunColor<0, false>,
        SetRunColor<0>, &kQVNamedColorType),
    Run(kQVPropertyForeColor, 1, T::kQVPropertyTypeMixedCustom, GetRunColor<0, true>, nullptr,
        &kQVNamedColorType),
    Run(kQVPropertyBackColor, 0, T::kQVPropertyTypeMixedCustom, GetRunColor<1, false>,
        SetRunColor<1>, &kQVNamedColorType),
    Run(kQVPropertyBackColor, 1, T::kQVPropertyTypeMixedCustom, GetRunColor<1, true>, nullptr,
        &kQVNamedColorType),
    Run(kQVPropertyTextFont, 0, T::kQVPropertyTypeMixedOptionalString, GetRunFont<false>,
        SetRunFont),
    Run(kQVPropertyTextFont, 1, T::kQVPropertyTypeMixedOptionalString, GetRunFont<true>, nullptr),
    Run(kQVPropertyTextSize, 0, T::kQVPropertyTypeMixedOptionalUInt16, GetRunSize, SetRunSize),
    Run(kQVPropertyTextSize, 1, T::kQVPropertyTypeMixedUInt16, GetEffectiveRunSize, nullptr),
    Run(kQVPropertyTextStyle, 0, T::kQVPropertyTypeMixedCustom, GetRunStyle<false>, SetRunStyle,
        &kQVTextStyleType),
    Run(kQVPropertyTextStyle, 1, T::kQVPropertyTypeMixedCustom, GetRunStyle<true>, nullptr,
        &kQVTextStyleType),
    Run(kQVPropertyTextStyle, 0, T::kQVPropertyTypeMixedOptionalBool, GetRunStyleWord<false>,
        SetRunStyleWord, nullptr, QVPropertyArrayForm::Yes),
    Run(kQVPropertyTextStyle, 1, T::kQVPropertyTypeMixedBool, GetEffectiveRunStyleWord, nullptr,
        nullptr, QVPropertyArrayForm::Yes),
    Run(kQVPropertyTextShift, 0, T::kQVPropertyTypeMixedOptionalInt16, GetRunShift, SetRunShift),
    Run(kQVPropertyTextShift, 1, T::kQVPropertyTypeMixedInt16, GetEffectiveRunShift, nullptr),
    Run(kQVPropertyLinkText, 0, T::kQVPropertyTypeString, GetRunString<&QVBlock::GetLinkText>,
        SetRunString<&QVBlock::SetLinkText>),
    Run(kQVPropertyImageSource, 0, T::kQVPropertyTypeString,
        GetRunString<&QVBlock::GetImageSource>, SetRunImageSource),
    Run(kQVPropertyMetadata, 0, T::kQVPropertyTypeString, GetRunString<&QVBlock::GetMetadata>,
        SetRunString<&QVBlock::SetMetadata>),
    Run(kQVPropertyVisited, 0, T::kQVPropertyTypeBool, GetRunVisited,
        SetRunMark<kQVBlockFlagVisited>),
    Run(kQVPropertyFlagged, 0, T::kQVPropertyTypeMixedBool, GetRunFlagged,
        SetRunMark<kQVBlockFlagFlagged>),
};

} // namespace

// The row count is worked out from the array, so a row can be added or removed above without
// touching this line.
const QVPropertyTable kQVFieldChunkPropertyTable
    = { &kQVFieldParagraphPropertyTable, sizeof kRunRows / sizeof kRunRows[0], kRunRows };
