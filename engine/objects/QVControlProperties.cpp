// The property tables of the control base and of groups: the margins and the
// "margins" value, the tooltip, the layer mode; the group's flags, label,
// content bounds and the lists of its children.

#include "QVObjectProperties.h"

#include "QVBitmapEffects.h"
#include "QVButtonServices.h"
#include "QVCard.h"
#include "QVControl.h"
#include "QVErrorNumbers.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVPropertyIds.h"
#include "QVStack.h"
#include "QVTooltip.h"

#include "QVExecContext.h"
#include "QVNumberForms.h"

#include "QVArray.h"
#include "QVAutoValue.h"
#include "QVData.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Group flag bits that only the property table reads.
enum : uint32_t {
    // These are masks, not bit numbers, so they can be passed straight to GetFlag, SetFlag and
    // ChangeFlag.
    kGroupFlagRadioBehavior = 1u << 14,
    kGroupFlagTabGroupBehavior = 1u << 15,
    kGroupFlagCantDelete = 1u << 16,
    kGroupFlagDontSearch = 1u << 17,
    // Stored in the opposite sense to its property: with bit 26 clear, selectGroupedControls reads
    // true, so its row uses the GetNotFlag and SetNotFlag pair.
    kGroupFlagNoSelectGrouped = 1u << 26,
};

// The layer mode that only the layer system may compute.
constexpr uint32_t kLayerModeContainer = uint32_t(QVLayerMode::Container);

// The cast is unchecked. It holds because the rows that use it belong to the control table, so the
// target has to be a control.
QVControl& ControlOf(const QVPropertyTarget& target)
{
    return *static_cast<QVControl*>(target.object);
}

// Unchecked like ControlOf, and valid for groups only. Code that serves every control, such as
// RefitGroup, must test the type before calling it.
QVGroup& GroupOf(const QVPropertyTarget& target)
{
    return *static_cast<QVGroup*>(target.object);
}

// -- Margins.

// The "margins" value: one value for all sides, or four in the order left,
// top, right, bottom.
struct Margins {
    // Tells how the value is written as text. All four values are filled in either form, so a
    // reader that needs the sides can ignore it.
    uint32_t form;
    int16_t values[4];
};
constexpr uint32_t kMarginsOne = 0;
constexpr uint32_t kMarginsFour = 1;

// Tries the single number first, then the four-sided form. "8" gives the one form holding 8, 8, 8,
// 8, and "4,8,4,8" gives the four form. Text that is neither throws the margins error and leaves
// r_value as it was.
bool ParseMargins(QVExecContext& context, QVStringRef text, void* r_value)
{
    auto& margins = *static_cast<Margins*>(r_value);
    int16_t one = 0;
    if (QVUtilStringToInt16(text, one)) {
        margins = { kMarginsOne, { one, one, one, one } };
        return true;
    }
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    if (QVUtilStringToRectangle(text, left, top, right, bottom)) {
        margins = { kMarginsFour, { left, top, right, bottom } };
        return true;
    }
    context.Throw(kQVExecErrorControlMargins);
    return false;
}

// The inverse of ParseMargins: the one form prints its first value alone, as "8", and the four
// form prints all of them, as "4,8,4,8".
bool FormatMargins(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    const auto& margins = *static_cast<const Margins*>(value);
    bool done = margins.form == kMarginsOne
        ? QVStringFormat(&r_text, "%d", int32_t(margins.values[0]))
        : QVStringFormat(&r_text, "%d,%d,%d,%d", int32_t(margins.values[0]),
              int32_t(margins.values[1]), int32_t(margins.values[2]), int32_t(margins.values[3]));
    if (!done) context.SetStatus(kQVExecStatusError);
    return done;
}

// The record is plain numbers and owns no memory, but the type descriptor takes a free function,
// so an empty one is given.
void FreeMargins(QVExecContext&, void*) { }

// A group fits itself to its children within its new margins.
void RefitGroup(const QVPropertyTarget& target)
{
    // The margin setters sit in the control table, which the group table builds on, so they run
    // for groups and for other controls alike. The type test keeps GroupOf from being applied to a
    // control that is not a group.
    if (target.object->GetType() == kQVObjectTypeGroup) GroupOf(target).Refit();
}

// A table row holds only a function pointer, with no place to say which side is meant, so the side
// is a template argument and each side gets its own function.
template <QVMarginSide Side>
void GetMargin(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = ControlOf(target).GetMargin(Side);
}

template <QVMarginSide Side>
void SetMargin(QVExecContext& context, const QVPropertyTarget& target, int32_t value)
{
    // Margins are kept in 16 bits. Without this test 32768 would be narrowed to -32768; instead
    // the error is thrown and the margin stays as it was.
    if (value < INT16_MIN || value > INT16_MAX) {
        context.Throw(kQVExecErrorControlMargins);
        return;
    }
    ControlOf(target).SetMargin(Side, int16_t(value));
    RefitGroup(target);
}

// Picks the shortest form that loses nothing: sides of 8, 8, 8, 8 read back as one value, while 8,
// 8, 8, 9 need all four.
void GetMarginsValue(QVExecContext&, const QVPropertyTarget& target, void* r_value)
{
    const QVControl& control = ControlOf(target);
    int16_t left = control.GetMargin(QVMarginSide::Left);
    int16_t top = control.GetMargin(QVMarginSide::Top);
    int16_t right = control.GetMargin(QVMarginSide::Right);
    int16_t bottom = control.GetMargin(QVMarginSide::Bottom);
    auto& margins = *static_cast<Margins*>(r_value);
    // Comparing the left side with the other three is enough to show that all four are equal.
    if (left == top && left == right && left == bottom)
        margins = { kMarginsOne, { left, left, left, left } };
    else
        margins = { kMarginsFour, { left, top, right, bottom } };
}

// SetMargins takes both horizontal sides before the vertical ones, so the middle two values change
// places: a record of 1, 2, 3, 4 is passed as 1, 3, 2, 4. The form is not looked at, since
// ParseMargins fills every side in both forms.
void SetMarginsValue(QVExecContext&, const QVPropertyTarget& target, const void* value)
{
    const auto& margins = *static_cast<const Margins*>(value);
    // The record's order is left, top, right, bottom.
    ControlOf(target).SetMargins(
        margins.values[0], margins.values[2], margins.values[1], margins.values[3]);
    // Done once after all four sides are in place, so a group is not fitted to a half-changed set
    // of margins.
    RefitGroup(target);
}

// -- Tooltip and layer mode.

void GetTooltip(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    // A control without a tooltip gives null here, which is read as the empty string.
    QVStringRef tooltip = ControlOf(target).GetTooltip();
    if (!QVStringCopy(tooltip != nullptr ? tooltip : kQVEmptyString, &r_value))
        context.ThrowOutOfMemory();
}

// Whether the tool tip showing for the control hears of the new text.
enum class TipUpdate : uint8_t { None, Tell };

// Stores a changed tooltip; the tip of the control under the mouse shows
// the new text at once when asked. Out of memory, nothing changes.
void StoreTooltip(
    QVExecContext& context, QVControl& control, QVStringRef value, TipUpdate update)
{
    // A null tooltip equals nothing, so even an empty text is stored on a control that has none.
    // Any other unchanged text ends here, without a store and without touching the tip.
    QVStringRef current = control.GetTooltip();
    if (current != nullptr && QVStringIsEqualTo(current, value, kQVStringCompareExact)) return;
    // The store comes before the tip is told, so that a failed store cannot leave the tip showing
    // a text the control does not have.
    if (!control.SetTooltipValue(value)) {
        context.ThrowOutOfMemory();
        return;
    }
    // The tip belongs to the control under the mouse; a change to another control's tooltip must
    // not replace what it shows.
    if (update != TipUpdate::Tell || !control.IsMouseControl()) return;
    // There may be no tooltip object at all, in which case storing the text was the whole job.
    if (QVTooltip* tip = QVTooltipGet()) tip->SetTip(value);
}

void SetTooltip(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    StoreTooltip(context, ControlOf(target), value, TipUpdate::Tell);
}

// Gives the same text as GetTooltip, but as UTF-16 data. A failure here sets the error status and
// does not throw out of memory.
void GetUnicodeTooltip(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    QVStringRef tooltip = ControlOf(target).GetTooltip();
    if (!QVStringEncode(tooltip != nullptr ? tooltip : kQVEmptyString, kQVStringEncodingUTF16,
            false, &r_value))
        context.SetStatus(kQVExecStatusError);
}

// Decodes first, so data that cannot be decoded leaves the present tooltip alone.
void SetUnicodeTooltip(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value)
{
    QVStringRef text = nullptr;
    if (!QVStringDecode(value, kQVStringEncodingUTF16, false, &text)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    // Passing None means that this form stores the text without updating a tip already on screen.
    StoreTooltip(context, ControlOf(target), text, TipUpdate::None);
    // The decoded string is owned here and is released whether or not StoreTooltip managed to
    // store it.
    QVValueRelease(text);
}

// The numbers must agree with QVLayerMode, because GetEffectiveLayerMode casts that enum straight
// to the value looked up here. "container" is listed so that the effective mode can be reported by
// name, although SetLayerMode refuses it.
const QVEnumEntry kLayerModeEntries[] = {
    { "static", 0, 0 },
    { "dynamic", 1, 0 },
    { "scrolling", 2, 0 },
    { "container", 3, 0 },
};

// The mode kept on the control, which can differ from the one the layer system computes for it in
// GetEffectiveLayerMode.
void GetLayerMode(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = ControlOf(target).GetLayerMode();
}

// Asks the control to compute the mode on each read. Its row has no setter, so the result can only
// be read.
void GetEffectiveLayerMode(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = uint32_t(ControlOf(target).LayerComputeAttributes());
}

void SetLayerMode(QVExecContext& context, const QVPropertyTarget& target, uint32_t value)
{
    // The enum type accepts "container" as a name, so the refusal has to be made here.
    if (value == kLayerModeContainer) {
        context.Throw(kQVExecErrorLayerMode);
        return;
    }
    QVControl& control = ControlOf(target);
    // Equal modes are not enough to stop: a control may report a mode that was never set on it,
    // and asking for that same mode must still record it as set.
    if (control.GetLayerMode() == value && control.IsLayerModeSet()) return;
    control.SetLayerModeValue(uint8_t(value));
    // Drawn again, the control takes its new layer: the next frame moves
    // it between the scenery and the sprites.
    control.RedrawIfOpen();
}


// -- Bitmap effects: each effect a whole array of its fields, or one field
// by key.

// The field a key names for the kind; errors 686 and 687 with the key.
bool FindEffectField(QVExecContext& context, QVBitmapEffectKind kind, QVNameRef key,
    QVBitmapEffectField& r_field)
{
    // The lookup takes a C string, so the key is converted into a temporary copy that is freed as
    // soon as the lookup is done, before the result is examined.
    char* name = nullptr;
    if (!QVStringConvertToCString(QVNameGetString(key), &name)) {
        context.ThrowOutOfMemory();
        return false;
    }
    QVBitmapEffectFieldLookup lookup = QVBitmapEffectFindField(name, kind, r_field);
    QVMemoryDeallocate(name);
    if (lookup == QVBitmapEffectFieldLookup::kFound) return true;
    // A key that names no field at all gets one error; a key that names a field which this kind of
    // effect does not have gets the other.
    context.Throw(lookup == QVBitmapEffectFieldLookup::kUnknownName ? kQVExecErrorEffectFieldName
                                                                    : kQVExecErrorEffectFieldKind,
        QVNameGetString(key));
    return false;
}

// A field's value as a script sees it.
bool MakeFieldValue(const QVBitmapEffect& effect, QVBitmapEffectField field, QVValueRef& r_value)
{
    // Every field is held as a 32-bit number, and the field decides how that number is presented.
    // On success the caller owns one reference to r_value; on false the callers report out of
    // memory.
    uint32_t stored = QVBitmapEffectGetField(effect, field);
    switch (field) {
    case kQVBitmapEffectFieldColor: {
        QVStringRef text = nullptr;
        // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
        // 0xFF8000 becomes "255,128,0".
        bool made = QVStringFormat(&text, "%u,%u,%u", (stored >> 16) & 0xFF, (stored >> 8) & 0xFF,
            stored & 0xFF);
        r_value = text;
        return made;
    }
    case kQVBitmapEffectFieldBlendMode:
    case kQVBitmapEffectFieldFilter:
    case kQVBitmapEffectFieldSource: {
        // A stored code without a name is given as an empty string, since the string cannot be
        // made from null.
        const char* name = QVBitmapEffectCodeName(field, stored);
        QVStringRef text = nullptr;
        bool made = QVStringCreateWithCString(name != nullptr ? name : "", &text);
        r_value = text;
        return made;
    }
    case kQVBitmapEffectFieldKnockout:
        // The two boolean strings are shared constants, so they are retained to give the caller a
        // reference of its own, as the other cases do.
        r_value = QVValueRetain(stored != 0 ? kQVTrueString : kQVFalseString);
        return true;
    default: {
        QVNumberRef number = nullptr;
        bool made = QVNumberCreateWithUnsignedInteger(stored, &number);
        r_value = number;
        return made;
    }
    }
}

// Sets a field from a script value, converted to the field's type.
bool SetFieldFromValue(QVExecContext& context, QVBitmapEffect& x_effect, QVBitmapEffectField field,
    QVValueRef value, bool& x_changed)
{
    // The converted number is gathered here first and reaches the effect only at the end, so a
    // failed conversion leaves x_effect untouched.
    uint32_t stored = 0;
    switch (field) {
    case kQVBitmapEffectFieldColor: {
        QVExecColor color {};
        if (!context.ConvertToColor(value, color)) return false;
        // Only the high byte of each colour component is kept. Red 65535, green 32768 and blue 0
        // become 255, 128 and 0, packed as 0xFF8000, the layout that MakeFieldValue takes apart.
        stored = (uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8)
            | uint32_t(color.blue >> 8);
        break;
    }
    case kQVBitmapEffectFieldBlendMode:
    case kQVBitmapEffectFieldFilter:
    case kQVBitmapEffectFieldSource: {
        QVStringRef text = nullptr;
        if (!context.ConvertToString(value, text)) return false;
        char* name = nullptr;
        bool converted = QVStringConvertToCString(text, &name);
        // The string is needed only for the conversion, so it is released before the result is
        // tested and no path leaks it. The C copy is handled the same way below.
        QVValueRelease(text);
        if (!converted) {
            context.ThrowOutOfMemory();
            return false;
        }
        bool found = QVBitmapEffectFindCode(field, name, stored);
        QVMemoryDeallocate(name);
        // The text was converted, but it is not one of the names this field knows.
        if (!found) {
            context.Throw(kQVExecErrorBadEnum);
            return false;
        }
        break;
    }
    case kQVBitmapEffectFieldKnockout: {
        bool flag = false;
        if (!context.ConvertToBool(value, flag)) return false;
        // Stored as exactly 1 or 0; MakeFieldValue reads any value but 0 as true.
        stored = flag ? 1 : 0;
        break;
    }
    default:
        if (!context.ConvertToUnsignedInteger(value, stored)) return false;
        break;
    }
    // The flag goes in as well as out: SetEffect passes the same one for field after field, and it
    // may already be true because the effect is new.
    QVBitmapEffectSetField(x_effect, field, stored, x_changed);
    return true;
}

// Serves a read with a key. The key is checked before the effect is looked up, so a bad key is an
// error even on a control that lacks the effect; a good key then gives empty.
template <QVBitmapEffectKind Kind>
void GetEffectField(QVExecContext& context, const QVPropertyTarget& target, QVValueRef& r_value)
{
    QVBitmapEffectField field;
    QV_TRY_EXEC(FindEffectField(context, Kind, target.key, field));
    const QVBitmapEffect* effect = QVBitmapEffectsGet(ControlOf(target).GetBitmapEffects(), Kind);
    if (effect == nullptr) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    if (!MakeFieldValue(*effect, field, r_value)) context.ThrowOutOfMemory();
}

// Serves a read without a key. It builds an array with one element for each field of the kind,
// named after the field, or gives empty when the control lacks the effect.
template <QVBitmapEffectKind Kind>
void GetEffect(QVExecContext& context, const QVPropertyTarget& target, QVValueRef& r_value)
{
    const QVBitmapEffect* effect = QVBitmapEffectsGet(ControlOf(target).GetBitmapEffects(), Kind);
    if (effect == nullptr) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    QVAutoArray array;
    if (!QVArrayCreateMutable(array.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    for (uint32_t index = 0; index < kQVBitmapEffectFieldCount; index++) {
        auto field = QVBitmapEffectField(index);
        // The field list is shared by all kinds, so those that do not belong to this one are
        // passed over.
        if (!QVBitmapEffectFieldIsOfKind(field, Kind)) continue;
        QVAutoValueRef value;
        QVAutoName name;
        // The steps run in order and stop at the first failure, and any failure is reported as out
        // of memory. SetEffect fetches with the same false argument, so an array read here can be
        // set back.
        bool stored = MakeFieldValue(*effect, field, value.Out())
            && QVNameCreateWithNativeChars(
                reinterpret_cast<const QVNativeChar*>(QVBitmapEffectFieldName(field)),
                uint32_t(strlen(QVBitmapEffectFieldName(field))), name.Out())
            && QVArrayStoreValue(array, false, name, value);
        if (!stored) {
            context.ThrowOutOfMemory();
            return;
        }
    }
    // The array is handed over only when complete. Until then the automatic holder owns it, so the
    // early returns give no partial result.
    r_value = array.Take();
}

// The working copy of the effect: the present one, or the kind's defaults
// (which count as a change).
QVBitmapEffect WorkingEffect(const QVControl& control, QVBitmapEffectKind kind, bool& r_changed)
{
    // The result is a copy, so the setters can change field after field and give up halfway
    // without touching the control. Because the defaults count as a change, setting a field to its
    // default value still creates a missing effect.
    const QVBitmapEffect* effect = QVBitmapEffectsGet(control.GetBitmapEffects(), kind);
    r_changed = effect == nullptr;
    return effect != nullptr ? *effect : QVBitmapEffectMakeDefault(kind);
}

// A changed effect is stored and the control redrawn over the area it took
// before as well, so that a shrinking shadow is erased.
void StoreEffect(QVExecContext& context, QVControl& control, QVBitmapEffectKind kind,
    const QVBitmapEffect& effect, bool changed)
{
    if (!changed) return;
    // Must be read before the new effect is put in place, since the area depends on the effects;
    // afterwards the old extent could no longer be found.
    const QVRectangle before = control.GetEffectiveRect();
    if (!QVBitmapEffectsPut(control.BitmapEffectsHolder(), kind, effect)) {
        context.ThrowOutOfMemory();
        return;
    }
    control.InvalidateAfterRectChange(before);
}

// Works on a copy throughout: the key is checked, the value converted into the copy, and the copy
// stored last. An error at any step leaves the control's effect as it was.
template <QVBitmapEffectKind Kind>
void SetEffectField(QVExecContext& context, const QVPropertyTarget& target, QVValueRef value)
{
    QVBitmapEffectField field;
    QV_TRY_EXEC(FindEffectField(context, Kind, target.key, field));
    QVControl& control = ControlOf(target);
    bool changed = false;
    QVBitmapEffect effect = WorkingEffect(control, Kind, changed);
    QV_TRY_EXEC(SetFieldFromValue(context, effect, field, value, changed));
    StoreEffect(context, control, Kind, effect, changed);
}

template <QVBitmapEffectKind Kind>
void SetEffect(QVExecContext& context, const QVPropertyTarget& target, QVValueRef value)
{
    QVControl& control = ControlOf(target);
    // An empty value, or one that is not an array, removes the effect.
    bool is_array = value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeArray
        && !QVArrayIsEmpty(static_cast<QVArrayRef>(value));
    if (!is_array) {
        // Taken before the removal for the same reason as in StoreEffect: the area that the effect
        // covered has to be drawn again.
        const QVRectangle before = control.GetEffectiveRect();
        // If there was no effect to remove, nothing on screen changes and no redraw is asked for.
        if (QVBitmapEffectsRemove(control.BitmapEffectsHolder(), Kind))
            control.InvalidateAfterRectChange(before);
        return;
    }
    auto array = static_cast<QVArrayRef>(value);
    bool changed = false;
    // Starting from the present effect makes this a merge: an array that holds only a colour
    // changes the colour and keeps the other fields. With no effect yet, the missing fields take
    // the defaults.
    QVBitmapEffect effect = WorkingEffect(control, Kind, changed);
    // The loop goes over the known fields and not over the array's keys, so a key that names no
    // field of this kind is ignored, whereas SetEffectField throws for it.
    for (uint32_t index = 0; index < kQVBitmapEffectFieldCount; index++) {
        auto field = QVBitmapEffectField(index);
        if (!QVBitmapEffectFieldIsOfKind(field, Kind)) continue;
        QVNameRef name = nullptr;
        const char* chars = QVBitmapEffectFieldName(field);
        if (!QVNameCreateWithNativeChars(
                reinterpret_cast<const QVNativeChar*>(chars), uint32_t(strlen(chars)), &name)) {
            context.ThrowOutOfMemory();
            return;
        }
        QVValueRef element = nullptr; // lent
        bool present = QVArrayFetchValue(array, false, name, &element);
        // The name served only for the fetch. The element belongs to the array, so it remains
        // valid after this release and is not released itself.
        QVValueRelease(name);
        // One value that cannot be converted abandons the whole set: StoreEffect is not reached,
        // so the fields already converted are dropped with the copy.
        if (present && !SetFieldFromValue(context, effect, field, element, changed)) return;
    }
    StoreEffect(context, control, Kind, effect, changed);
}

// -- Group flags.

template <uint32_t Bits> void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (target.object->GetFlags() & Bits) != 0;
}

// For properties whose bit means the opposite of their name: a clear bit reads as true. It pairs
// with SetNotFlag, and using only one of the two would turn the property around.
template <uint32_t Bits> void GetNotFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (target.object->GetFlags() & Bits) == 0;
}

template <uint32_t Bits> void SetFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    target.object->ChangeFlag(value, Bits);
}

// Stores the inverse of the value, so setting true clears the bit that GetNotFlag reads.
template <uint32_t Bits> void SetNotFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    target.object->ChangeFlag(!value, Bits);
}

// Together with SetIgnored this makes a property that reads true whatever is set, and that accepts
// a set without an error.
void GetTrue(QVExecContext&, const QVPropertyTarget&, bool& r_value)
{
    r_value = true;
}

void SetIgnored(QVExecContext&, const QVPropertyTarget&, bool) { }


// -- The hilited button among the group's child buttons, on the card the
// part id names (the current card for 0). The buttons answer through the
// button services; without them no button is hilited.

uint32_t CardIdOf(const QVPropertyTarget& target)
{
    // A part id of 0 stands for the current card. If there is no such card either, 0 is returned
    // as the id.
    if (target.partId != 0) return target.partId;
    QVObject* card = target.object->GetCard(0);
    return card != nullptr ? card->GetId() : 0;
}

// Calls the function with each child button and its 1-based position until
// it answers false.
template <typename Function> void ForEachChildButton(QVGroup& group, Function visit)
{
    // Counts buttons only. With children in the order field, button, graphic, button, the function
    // sees the two buttons as 1 and 2.
    uint32_t position = 0;
    QVRingForEach<QVObject>(group.ChildrenRing(), [&](QVObject& child) {
        // Answering true goes on to the next child, so one that is not a button, a nested group
        // included, is skipped without using up a position.
        if (child.GetType() != kQVObjectTypeButton) return true;
        return visit(child, ++position);
    });
}

QVObject* FirstHilitedButton(const QVPropertyTarget& target, uint32_t& r_position)
{
    return GroupOf(target).FirstHilitedButton(CardIdOf(target), r_position);
}

// Turning radioBehavior on turns tabGroupBehavior on too, and the buttons
// that have the key and the mouse keep the others unhilited on the card.
void SetRadioBehavior(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    // Turning the behavior off clears this bit alone: tabGroupBehavior stays on, and no button's
    // hilite is changed.
    target.object->ChangeFlag(value, kGroupFlagRadioBehavior);
    if (!value) return;
    target.object->ChangeFlag(true, kGroupFlagTabGroupBehavior);
    QVGroup& group = GroupOf(target);
    uint32_t card_id = CardIdOf(target);
    // The buttons may already be hilited in a way the new rule forbids, so the rule is applied
    // from the child with the key focus and then from the one with the mouse.
    if (QVControl* focused = group.GetKeyFocusedChild()) group.ApplyRadioBehavior(card_id, *focused);
    if (QVControl* mouse = group.GetMouseFocusedChild()) group.ApplyRadioBehavior(card_id, *mouse);
}

// The shared body of the three setters below. It sets the hilite of every child button, true where
// the test matches and false elsewhere, so choosing one button also clears the others.
template <typename Matches> void HiliteButtonsWhere(const QVPropertyTarget& target, Matches matches)
{
    auto set_hilite = QVButtonServicesGet().set_hilite;
    if (set_hilite == nullptr) return;
    uint32_t card_id = CardIdOf(target);
    ForEachChildButton(GroupOf(target), [&](QVObject& button, uint32_t position) {
        set_hilite(button, card_id, matches(button, position));
        // Never stops early, since the buttons after a match still have to be cleared.
        return true;
    });
}

void GetHilitedButton(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    // Positions start at 1, so 0 is free to mean that no button is hilited.
    uint32_t position = 0;
    FirstHilitedButton(target, position);
    r_value = int32_t(position);
}

// Setting 2 hilites the second child button and clears the rest. A number that matches no
// position, such as 0, clears them all.
void SetHilitedButton(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    HiliteButtonsWhere(target, [value](QVObject&, uint32_t position) {
        return int32_t(position) == value;
    });
}

void GetHilitedButtonId(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    uint32_t position = 0;
    QVObject* button = FirstHilitedButton(target, position);
    // Ids are read from the button itself; 0 stands for no hilited button.
    r_value = button != nullptr ? int32_t(button->GetId()) : 0;
}

// An id that none of the child buttons has clears the hilite of all of them.
void SetHilitedButtonId(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    HiliteButtonsWhere(target, [value](QVObject& button, uint32_t) {
        return int32_t(button.GetId()) == value;
    });
}

void GetHilitedButtonName(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    uint32_t position = 0;
    QVObject* button = FirstHilitedButton(target, position);
    if (button == nullptr) {
        r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return;
    }
    if (!button->GetNameProperty(kQVNameFormShortName, 0, r_value)) context.ThrowOutOfMemory();
}

// Names need not be unique: every button whose name matches, whatever its case, is hilited. A
// button without a name never matches, and a name found nowhere clears them all.
void SetHilitedButtonName(QVExecContext&, const QVPropertyTarget& target, QVStringRef value)
{
    HiliteButtonsWhere(target, [value](QVObject& button, uint32_t) {
        QVNameRef name = button.GetName();
        return name != nullptr
            && QVStringIsEqualTo(QVNameGetString(name), value, kQVStringCompareCaseless);
    });
}

// Inside another group, a group cannot behave as a background or be shared.
bool IsNested(const QVObject& group)
{
    // Looks at the direct parent only, which is enough, because a group at any depth inside
    // another has a group as its parent. A group with no parent is not nested.
    QVObject* parent = group.GetParent();
    return parent != nullptr && parent->GetType() == kQVObjectTypeGroup;
}

void SetBackgroundBehavior(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVObject& group = *target.object;
    if (value && IsNested(group)) {
        context.Throw(kQVExecErrorSharedInGroup);
        return;
    }
    // The bit records the absence of the behavior, hence the inverted value; the getter in the
    // table is GetNotFlag.
    group.ChangeFlag(!value, kQVGroupFlagNoBackgroundBehavior);
    // A background group is also a shared one. Turning the behavior off leaves the shared flag on,
    // and SetSharedBehavior has to clear it.
    if (value) group.ChangeFlag(true, kQVObjectFlagSharedGroup);
}

void GetSharedBehavior(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    QVObject& group = *target.object;
    QVObject* parent = group.GetParent();
    // The flag alone does not decide: a group that carries it while inside another group still
    // reads as not shared.
    bool owner_ok = parent == nullptr || parent->GetType() != kQVObjectTypeGroup;
    r_value = (group.GetFlags() & kQVObjectFlagSharedGroup) != 0 && owner_ok;
}

// Counts the cards of the group's stack that hold the group's id, or gives 0 when the group is in
// no stack. SetSharedBehavior uses the count to decide whether sharing can end.
uint32_t CardsHolding(const QVObject& group)
{
    QVStack* stack = QVStackOf(group);
    uint32_t count = 0;
    if (stack == nullptr) return 0;
    QVRingForEach<QVCard>(stack->CardsRing(), [&](QVCard& card) {
        if (card.HoldsControl(group.GetId())) count++;
        return true;
    });
    return count;
}

void SetSharedBehavior(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVObject& group = *target.object;
    if (value) {
        if (IsNested(group)) {
            context.Throw(kQVExecErrorSharedInGroup);
            return;
        }
        group.ChangeFlag(true, kQVObjectFlagSharedGroup);
        return;
    }
    // Sharing can end only when exactly one card holds the group. On three cards the others would
    // still refer to it; a count of 0, which includes a group without a stack, is refused as well.
    if (CardsHolding(group) != 1) {
        context.Throw(kQVExecErrorSharedOnCards);
        return;
    }
    group.ChangeFlag(false, kQVObjectFlagSharedGroup);
}

// -- Label.

void GetLabel(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVStringRef label = GroupOf(target).GetLabel();
    if (!QVStringCopy(label != nullptr ? label : kQVEmptyString, &r_value)) context.ThrowOutOfMemory();
}

void SetLabel(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVGroup& group = GroupOf(target);
    // The label flag is set only after the text is stored, so a failure changes neither.
    if (!group.SetLabelValue(value)) return context.ThrowOutOfMemory();
    // Even an empty label counts as one.
    group.SetFlagOn(kQVGroupFlagLabel);
}

void GetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    QVStringRef label = GroupOf(target).GetLabel();
    if (!QVStringEncode(label != nullptr ? label : kQVEmptyString, kQVStringEncodingUTF16, false,
            &r_value))
        context.SetStatus(kQVExecStatusError);
}

void SetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value)
{
    QVStringRef text = nullptr;
    if (!QVStringDecode(value, kQVStringEncodingUTF16, false, &text)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    QVGroup& group = GroupOf(target);
    QVStringRef label = group.GetLabel();
    // An equal label counts as set without being stored again, so setting the same text cannot
    // fail for lack of memory.
    const bool set = (label != nullptr && QVStringIsEqualTo(label, text, kQVStringCompareExact))
        || group.SetLabelValue(text);
    // The decoded text is released before the result is reported, so both outcomes pass through
    // this one release.
    QVValueRelease(text);
    if (!set) context.ThrowOutOfMemory();
}

// -- Content bounds.

QVRectangle BoundsOf(const QVPropertyTarget& target)
{
    // The bounds are computed anew on each call. Reading left, top, width and height one by one
    // costs four computations, while GetFormattedRect needs one.
    return GroupOf(target).ComputeContentBounds();
}

void GetFormattedLeft(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = BoundsOf(target).x;
}

void GetFormattedTop(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = BoundsOf(target).y;
}

void GetFormattedWidth(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = BoundsOf(target).width;
}

void GetFormattedHeight(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = BoundsOf(target).height;
}

void GetFormattedRect(QVExecContext&, const QVPropertyTarget& target, QVExecRectangle& r_value)
{
    QVRectangle bounds = BoundsOf(target);
    r_value = { bounds.x, bounds.y, bounds.width, bounds.height };
}

// The value is optional: a null pointer says that the bounds are not locked. When they are, the
// rectangle is written into the storage that r_value already points to, so the caller must provide
// it.
void GetBoundingRect(QVExecContext&, const QVPropertyTarget& target, QVExecRectangle*& r_value)
{
    QVGroup& group = GroupOf(target);
    if ((group.GetFlags() & kQVGroupFlagBoundsLocked) == 0) {
        r_value = nullptr;
        return;
    }
    QVRectangle bounds = group.GetBoundsValue();
    *r_value = { bounds.x, bounds.y, bounds.width, bounds.height };
}

void SetBoundingRect(
    QVExecContext& context, const QVPropertyTarget& target, const QVExecRectangle* value)
{
    QVGroup& group = GroupOf(target);
    // Setting no value only lifts the lock; the stored bounds are not touched here.
    if (value == nullptr) {
        group.SetFlagOff(kQVGroupFlagBoundsLocked);
        return;
    }
    if (!group.SetBoundsValue({ int16_t(value->left), int16_t(value->top),
            uint16_t(value->width), uint16_t(value->height) }))
        return context.ThrowOutOfMemory();
    // Locked only after the bounds are stored, so that out of memory cannot lock the group to
    // bounds it was not given.
    group.SetFlagOn(kQVGroupFlagBoundsLocked);
}

// -- The rectangle's size as a point; the top-left stays.

// -- Embedded scrollbars: the flags make or delete the scrollbars, and the
// group fits itself around them.

template <QVScrollbarAxis Axis>
void SetScrollbarFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVGroup& group = GroupOf(target);
    // A false answer ends the call with no new layout. Otherwise the content is aligned first and
    // the group then fitted around it.
    if (!group.SetScrollbarShown(Axis, value)) return;
    group.AlignContent();
    group.Refit();
}

void GetScrollbarWidth(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    r_value = GroupOf(target).GetScrollbarWidth();
}

void SetScrollbarWidth(QVExecContext& context, const QVPropertyTarget& target, uint16_t value)
{
    if (!GroupOf(target).SetScrollbarWidth(value)) context.ThrowOutOfMemory();
}

// A size passed as a point, with the width in x and the height in y: a group 300 wide and 200 high
// reads as 300,200.
void GetBackSize(QVExecContext&, const QVPropertyTarget& target, QVExecPoint& r_value)
{
    QVRectangle rect = GroupOf(target).GetRect();
    r_value.x = rect.width;
    r_value.y = rect.height;
}

void SetBackSize(QVExecContext&, const QVPropertyTarget& target, const QVExecPoint& value)
{
    QVGroup& group = GroupOf(target);
    QVRectangle rect = group.GetRect();
    // The limits are applied before narrowing to 16 bits: 70000 becomes 65535 and -5 becomes 0,
    // where a bare cast would give 4464 and 65531. Starting from the present rectangle keeps the
    // top-left in place.
    rect.width = uint16_t(std::clamp<int32_t>(value.x, 0, UINT16_MAX));
    rect.height = uint16_t(std::clamp<int32_t>(value.y, 0, UINT16_MAX));
    group.SetRectValue(rect);
}

// -- Scrolling and the group's own bits.

template <bool Horizontal>
void GetScroll(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = Horizontal ? GroupOf(target).GetHScroll() : GroupOf(target).GetVScroll();
}

// A closed group keeps its scroll value.
template <bool Horizontal>
void SetScroll(QVExecContext& context, const QVPropertyTarget& target, int32_t value)
{
    QVGroup& group = GroupOf(target);
    if (!group.IsOpen()) return;
    // The group scrolls by a distance, so the wanted position is turned into one: at 40, setting
    // 100 scrolls by 60, and setting 10 scrolls by -30.
    bool done = Horizontal ? group.HScrollBy(value - group.GetHScroll(), true)
                           : group.VScrollBy(value - group.GetVScroll(), true);
    if (!done) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    // Reached only after the scroll succeeded, so the scrollbars and the content follow the
    // position really taken.
    group.UpdateScrollbars(true);
    group.AlignContent();
}

template <bool Horizontal, uint32_t Bits>
void SetUnbounded(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVGroup& group = GroupOf(target);
    // The flag changes first, so that the scroll below already works under the new limits.
    group.ChangeFlag(value, Bits);
    // Bounded again, the scroll is clamped at once.
    if (!value && group.IsOpen()) {
        // A distance of 0 asks for no movement of its own; the call is made for the clamping that
        // comes with it, which brings back a position beyond the bounds.
        bool done = Horizontal ? group.HScrollBy(0, true) : group.VScrollBy(0, true);
        if (!done) context.SetStatus(kQVExecStatusError);
    }
}

void GetLockUpdates(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = GroupOf(target).LocksUpdates();
}

void SetLockUpdates(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVGroup& group = GroupOf(target);
    if (!group.SetLockUpdates(value)) return context.ThrowOutOfMemory();
    // Lifting the lock computes the child bounds at once, so that they take in whatever changed
    // meanwhile. Setting the lock needs no such step.
    if (!value) group.ComputeChildBounds();
}

// The name shown above the group takes room: the group refits.
void SetShowName(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVGroup& group = GroupOf(target);
    group.ChangeFlag(value, kQVGroupFlagShowName);
    group.Refit();
}

void GetClipsToRect(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = GroupOf(target).ClipsToRect();
}

void SetClipsToRect(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVGroup& group = GroupOf(target);
    if (!group.SetClipsToRect(value)) return context.ThrowOutOfMemory();
    // Clipping affects the bounds in both directions, so they are computed whether it was turned
    // on or off, unlike in SetLockUpdates.
    group.ComputeChildBounds();
}

// -- Lists.

template <bool Nested, bool Names>
void GetChildList(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    // The two template flags give four properties: Nested separates the control lists from the
    // child control lists, and Names chooses names or ids.
    if (!GroupOf(target).CopyChildList(Nested, Names, r_value)) context.SetStatus(kQVExecStatusError);
}

template <bool Names>
void GetCardList(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count,
    QVStringRef*& r_elements)
{
    // Cleared before anything else, so that the early returns for a group without a stack, or on
    // no card, give a valid empty list.
    r_count = 0;
    r_elements = nullptr;
    QVObject& group = *target.object;
    QVStack* stack = QVStackOf(group);
    if (stack == nullptr) return;
    // The cards are gathered first because the size of the result array has to be known before it
    // is allocated.
    std::vector<QVCard*> cards;
    QVRingForEach<QVCard>(stack->CardsRing(), [&](QVCard& card) {
        if (card.HoldsControl(group.GetId())) cards.push_back(&card);
        return true;
    });
    if (cards.empty()) return;
    if (!QVMemoryNewArray(uint32_t(cards.size()), sizeof(QVStringRef),
            reinterpret_cast<void**>(&r_elements))) {
        context.ThrowOutOfMemory();
        return;
    }
    for (QVCard* card : cards) {
        // For names r_elements gets the card's short name, otherwise its id written as a decimal
        // number. In both cases the string belongs to the array.
        bool done = Names ? card->GetNameProperty(kQVNameFormShortName, 0, r_elements[r_count])
                          : QVStringFormat(&r_elements[r_count], "%u", card->GetId());
        if (!done) {
            context.ThrowOutOfMemory();
            return;
        }
        // Counted only after its element is filled. If a later card fails, r_count still tells
        // exactly how many elements hold strings, and the rest must not be read or released.
        r_count++;
    }
}


constexpr auto kNoEffective = QVPropertyEffectiveForm::No;
constexpr auto kPlain = QVPropertyArrayForm::No;
constexpr auto kLevel = kQVPropertyLevelObject;

// The common row: one form, no key, object level. The descriptor is needed only for the types that
// are described elsewhere, here the margins and the layer mode.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, kNoEffective, kPlain, kLevel };
}

// A row of a property with a plain and an effective row.
constexpr uint32_t kPlainForm = 0;
constexpr uint32_t kEffectiveForm = 1;
// Both forms of a property use the same id and differ in the effective number, so they are written
// as a pair of rows. The plain one can have a setter while the effective one has none.
constexpr QVPropertyEntry RowE(uint32_t id, uint32_t effective, QVPropertyType type,
    QVPropertyGetter getter, QVPropertySetter setter, const void* descriptor)
{
    return { id, effective, type, descriptor, getter, setter, QVPropertyEffectiveForm::Yes, kPlain,
        kLevel };
}

// A row for the property used with a key; its getter and setter find the key in target.key.
constexpr QVPropertyEntry RowA(
    uint32_t id, QVPropertyType type, QVPropertyGetter getter, QVPropertySetter setter)
{
    return { id, 0, type, nullptr, getter, setter, kNoEffective, QVPropertyArrayForm::Yes, kLevel };
}

// Gives two rows with the same id, one for a single field by key and one for the whole effect as
// an array. It is a macro because Kind is also a template argument, which a function parameter
// cannot be. The property ids have to follow the order of the kinds, since each is the first id
// plus the kind.
#define QV_EFFECT_ROWS(Kind)                                                                       \
    RowA(kQVBitmapEffectFirstProperty + Kind, kQVPropertyTypeAny, GetEffectField<Kind>,           \
        SetEffectField<Kind>),                                                                     \
        Row(kQVBitmapEffectFirstProperty + Kind, kQVPropertyTypeAny, GetEffect<Kind>, SetEffect<Kind>)

} // namespace

// Margins itself stays private to this code; users of the type handle it as untyped memory through
// its size and these three functions. It stands outside the unnamed namespace so that other code
// can refer to it.
const QVCustomTypeDescriptor kQVMarginsType
    = { "Interface.Margins", sizeof(Margins), ParseMargins, FormatMargins, FreeMargins };
// The count is worked out from the array, so adding an entry needs no change here.
const QVEnumDescriptor kQVLayerModeType = { "Interface.LayerMode",
    sizeof kLayerModeEntries / sizeof kLayerModeEntries[0], kLayerModeEntries };

namespace {

// These rows serve every control, groups included, so their functions may use ControlOf freely but
// GroupOf only after a type test. A null setter marks a property that can only be read, as the
// effective layer mode is.
const QVPropertyEntry kControlRows[] = {
    Row(kQVPropertyLeftMargin, kQVPropertyTypeInt32, GetMargin<QVMarginSide::Left>,
        SetMargin<QVMarginSide::Left>),
    Row(kQVPropertyRightMargin, kQVPropertyTypeInt32, GetMargin<QVMarginSide::Right>,
        SetMargin<QVMarginSide::Right>),
    Row(kQVPropertyTopMargin, kQVPropertyTypeInt32, GetMargin<QVMarginSide::Top>,
        SetMargin<QVMarginSide::Top>),
    Row(kQVPropertyBottomMargin, kQVPropertyTypeInt32, GetMargin<QVMarginSide::Bottom>,
        SetMargin<QVMarginSide::Bottom>),
    Row(kQVPropertyMargins, kQVPropertyTypeCustom, GetMarginsValue, SetMarginsValue,
        &kQVMarginsType),
    Row(kQVPropertyTooltip, kQVPropertyTypeString, GetTooltip, SetTooltip),
    Row(kQVPropertyUnicodeTooltip, kQVPropertyTypeData, GetUnicodeTooltip, SetUnicodeTooltip),
    RowE(kQVPropertyLayerMode, kPlainForm, kQVPropertyTypeEnum, GetLayerMode, SetLayerMode,
        &kQVLayerModeType),
    RowE(kQVPropertyLayerMode, kEffectiveForm, kQVPropertyTypeEnum, GetEffectiveLayerMode, nullptr,
        &kQVLayerModeType),
    QV_EFFECT_ROWS(kQVBitmapEffectDropShadow),
    QV_EFFECT_ROWS(kQVBitmapEffectOuterGlow),
    QV_EFFECT_ROWS(kQVBitmapEffectInnerGlow),
    QV_EFFECT_ROWS(kQVBitmapEffectColorOverlay),
    QV_EFFECT_ROWS(kQVBitmapEffectInnerShadow),
};

#undef QV_EFFECT_ROWS

// These rows are for groups only, which is what makes GroupOf valid in their functions. Where a
// bit has the opposite sense, getter and setter must both invert it, as in the rows for
// backgroundBehavior and selectGroupedControls.
const QVPropertyEntry kGroupRows[] = {
    Row(kQVPropertyCantDelete, kQVPropertyTypeBool, GetFlag<kGroupFlagCantDelete>,
        SetFlag<kGroupFlagCantDelete>),
    Row(kQVPropertyDontSearch, kQVPropertyTypeBool, GetFlag<kGroupFlagDontSearch>,
        SetFlag<kGroupFlagDontSearch>),
    Row(kQVPropertyShowPict, kQVPropertyTypeBool, GetTrue, SetIgnored),
    Row(kQVPropertyRadioBehavior, kQVPropertyTypeBool, GetFlag<kGroupFlagRadioBehavior>,
        SetRadioBehavior),
    Row(kQVPropertyTabGroupBehavior, kQVPropertyTypeBool, GetFlag<kGroupFlagTabGroupBehavior>,
        SetFlag<kGroupFlagTabGroupBehavior>),
    Row(kQVPropertyHilitedButton, kQVPropertyTypeInt32, GetHilitedButton, SetHilitedButton),
    Row(kQVPropertyHilitedButtonId, kQVPropertyTypeInt32, GetHilitedButtonId, SetHilitedButtonId),
    Row(kQVPropertyHilitedButtonName, kQVPropertyTypeString, GetHilitedButtonName,
        SetHilitedButtonName),
    Row(kQVPropertyShowName, kQVPropertyTypeBool, GetFlag<kQVGroupFlagShowName>, SetShowName),
    Row(kQVPropertyLabel, kQVPropertyTypeString, GetLabel, SetLabel),
    Row(kQVPropertyUnicodeLabel, kQVPropertyTypeData, GetUnicodeLabel, SetUnicodeLabel),
    Row(kQVPropertyHScroll, kQVPropertyTypeInt32, GetScroll<true>, SetScroll<true>),
    Row(kQVPropertyVScroll, kQVPropertyTypeInt32, GetScroll<false>, SetScroll<false>),
    Row(kQVPropertyUnboundedHScroll, kQVPropertyTypeBool, GetFlag<kQVGroupFlagUnboundedHScroll>,
        SetUnbounded<true, kQVGroupFlagUnboundedHScroll>),
    Row(kQVPropertyUnboundedVScroll, kQVPropertyTypeBool, GetFlag<kQVGroupFlagUnboundedVScroll>,
        SetUnbounded<false, kQVGroupFlagUnboundedVScroll>),
    Row(kQVPropertyFormattedLeft, kQVPropertyTypeInt32, GetFormattedLeft, nullptr),
    Row(kQVPropertyFormattedHeight, kQVPropertyTypeInt32, GetFormattedHeight, nullptr),
    Row(kQVPropertyFormattedTop, kQVPropertyTypeInt32, GetFormattedTop, nullptr),
    Row(kQVPropertyFormattedWidth, kQVPropertyTypeInt32, GetFormattedWidth, nullptr),
    Row(kQVPropertyFormattedRect, kQVPropertyTypeRectangle, GetFormattedRect, nullptr),
    Row(kQVPropertyBackgroundBehavior, kQVPropertyTypeBool,
        GetNotFlag<kQVGroupFlagNoBackgroundBehavior>, SetBackgroundBehavior),
    Row(kQVPropertySharedBehavior, kQVPropertyTypeBool, GetSharedBehavior, SetSharedBehavior),
    Row(kQVPropertyBoundingRect, kQVPropertyTypeOptionalRectangle, GetBoundingRect,
        SetBoundingRect),
    Row(kQVPropertySelectGroupedControls, kQVPropertyTypeBool,
        GetNotFlag<kGroupFlagNoSelectGrouped>, SetNotFlag<kGroupFlagNoSelectGrouped>),
    Row(kQVPropertyCardNames, kQVPropertyTypeStringListByLines, GetCardList<true>, nullptr),
    Row(kQVPropertyCardIds, kQVPropertyTypeStringListByLines, GetCardList<false>, nullptr),
    Row(kQVPropertyControlIds, kQVPropertyTypeString, GetChildList<true, false>, nullptr),
    Row(kQVPropertyControlNames, kQVPropertyTypeString, GetChildList<true, true>, nullptr),
    Row(kQVPropertyChildControlIds, kQVPropertyTypeString, GetChildList<false, false>, nullptr),
    Row(kQVPropertyChildControlNames, kQVPropertyTypeString, GetChildList<false, true>, nullptr),
    Row(kQVPropertyHScrollbar, kQVPropertyTypeBool, GetFlag<kQVGroupFlagHScrollbar>,
        SetScrollbarFlag<QVScrollbarAxis::Horizontal>),
    Row(kQVPropertyVScrollbar, kQVPropertyTypeBool, GetFlag<kQVGroupFlagVScrollbar>,
        SetScrollbarFlag<QVScrollbarAxis::Vertical>),
    Row(kQVPropertyScrollbarWidth, kQVPropertyTypeUInt16, GetScrollbarWidth, SetScrollbarWidth),
    Row(kQVPropertyBackSize, kQVPropertyTypePoint, GetBackSize, SetBackSize),
    Row(kQVPropertyLockUpdates, kQVPropertyTypeBool, GetLockUpdates, SetLockUpdates),
    Row(kQVPropertyClipsToRect, kQVPropertyTypeBool, GetClipsToRect, SetClipsToRect),
};

} // namespace

// The first member names the table this one builds on, so a control has the object's properties as
// well as these.
const QVPropertyTable kQVControlPropertyTable
    = { &kQVObjectPropertyTable, sizeof kControlRows / sizeof kControlRows[0], kControlRows };
// Builds on the control table, which builds on the object table. A group therefore has the
// margins, tooltip, layer mode and effects without repeating their rows.
const QVPropertyTable kQVGroupPropertyTable
    = { &kQVControlPropertyTable, sizeof kGroupRows / sizeof kGroupRows[0], kGroupRows };
