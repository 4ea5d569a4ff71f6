// Layer effects of the canvas: the effect value with its properties and
// their availability by effect type, the property-array constructor, and
// opening a layer whose effects the graphics layer applies when it ends.

#include "QVCanvasInternal.h"
#include "QVCanvasTypes.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Keeps layer effects as immutable custom values and turns them into the record the graphics layer
// takes. Making an effect fills a plain record with defaults, lays any given properties over it
// and wraps the result; a setter copies the record out, changes the copy and swaps in a new value.
// One table of which property suits which effect type guards getters, setters, equality and
// hashing alike. Failures throw a script error and return false, leaving the caller's effect as it
// was.
enum : uint32_t {
    kEffectColorOverlay = 0,
    kEffectInnerShadow = 1,
    kEffectOuterShadow = 2,
    kEffectInnerGlow = 3,
    kEffectOuterGlow = 4,
};

// These codes are looked up in and named from the effect property table, so the two must agree.
// Size, spread, distance and angle must also stay consecutive and in this order, because
// ApplyProperty subtracts kPropertySize to index its list of fields.
enum : uint32_t {
    kPropertyColor = 0,
    kPropertyBlendMode = 1,
    kPropertySize = 2,
    kPropertySpread = 3,
    kPropertyDistance = 4,
    kPropertyAngle = 5,
    kPropertyKnockout = 6,
    kPropertySource = 7,
};

enum : uint32_t {
    kSourceEdge = 0,
    kSourceCenter = 1,
};

// The payload of an effect value, also used as a scratch record on the stack. The colour is an
// owned reference in a payload but a borrowed one in a scratch record, which is why early returns
// have nothing to release. Fields that do not apply to the type still hold their defaults.
struct Effect {
    uint32_t type;
    uint32_t blend_mode;
    QVCanvasColorRef color;
    float size;
    float spread;
    float distance;
    float angle;
    bool knockout;
    uint32_t source;
};

Effect& EffectOf(QVValueRef value)
{
    // The reference points into the value itself. CreateEffect alone writes through it, on a value
    // not yet handed out; other code must copy the record first, since an effect may have several
    // holders.
    return *static_cast<Effect*>(QVCustomValueGetPayload(value));
}

// Whether the property applies to effects of the type.
bool Applies(uint32_t property, uint32_t type)
{
    // Colour and blend mode fall to the default and suit every type. An outer shadow, for example,
    // has size, spread, distance, angle and knockout but no source, while a colour overlay has
    // just the two common properties.
    switch (property) {
    case kPropertySize:
    case kPropertySpread: return type != kEffectColorOverlay;
    case kPropertyDistance:
    case kPropertyAngle: return type == kEffectInnerShadow || type == kEffectOuterShadow;
    case kPropertyKnockout: return type == kEffectOuterShadow;
    case kPropertySource: return type == kEffectInnerGlow;
    default: return true;
    }
}

void DestroyEffect(QVValueRef value)
{
    // Gives back the colour reference that CreateEffect took.
    QVValueRelease(EffectOf(value).color);
}

// Compares the common fields first and then those that apply to the type. Once the types are known
// to match, testing a.type is enough for both sides.
bool EffectsEqual(QVValueRef value, QVValueRef other)
{
    const Effect& a = EffectOf(value);
    const Effect& b = EffectOf(other);
    if (a.type != b.type || a.blend_mode != b.blend_mode || !QVValueIsEqualTo(a.color, b.color))
        return false;
    if (Applies(kPropertySize, a.type) && (a.size != b.size || a.spread != b.spread)) return false;
    if (Applies(kPropertyDistance, a.type) && (a.distance != b.distance || a.angle != b.angle))
        return false;
    if (Applies(kPropertyKnockout, a.type) && a.knockout != b.knockout) return false;
    if (Applies(kPropertySource, a.type) && a.source != b.source) return false;
    return true;
}

// Follows the same Applies tests as EffectsEqual, so that equal effects hash alike. A field added
// to the hash must also be compared there, or equal values could land in different buckets.
uint32_t HashEffect(QVValueRef value)
{
    const Effect& e = EffectOf(value);
    uint32_t hash = QVValueHash(e.color) ^ QVHashInteger(int32_t(e.blend_mode))
        ^ QVHashInteger(int32_t(e.type));
    if (Applies(kPropertySize, e.type)) hash ^= QVHashDouble(e.size) ^ QVHashDouble(e.spread);
    if (Applies(kPropertyDistance, e.type))
        hash ^= QVHashDouble(e.distance) ^ QVHashDouble(e.angle);
    if (Applies(kPropertyKnockout, e.type)) hash ^= QVHashInteger(e.knockout ? 1 : 0);
    if (Applies(kPropertySource, e.type)) hash ^= QVHashInteger(int32_t(e.source));
    return hash;
}

bool DescribeNothing(QVValueRef, QVStringRef*)
{
    return false;
}

void SetDefaults(uint32_t type, Effect& r_effect)
{
    // The colour is stored without a retain, as CreateEffect takes its own. The other defaults are
    // size 5, spread 0, distance 5, angle 60 degrees, knockout on and the edge as source, set
    // whether or not the type uses them.
    r_effect = { type, kQVGBlendModeSourceOver, QVCanvasDefaultColor(), 5, 0, 5, 60, true,
        kSourceEdge };
}

bool CreateEffect(const Effect& effect, QVValueRef* r_effect)
{
    QVValueRef value = nullptr;
    if (!QVValueCreateCustom(QVCanvasEffectTypeInfo(), sizeof(Effect), &value)) return false;
    Effect& payload = EffectOf(value);
    payload = effect;
    // The record assignment copies just the pointer, so the new value needs a retain of its own to
    // balance DestroyEffect.
    payload.color = QVValueRetain(effect.color);
    return QVCanvasValueInter(value, r_effect);
}

// Builds the new value before touching the old one, so a failure leaves *x_effect unchanged. The
// order also keeps a colour borrowed from the old value alive until the replacement has retained
// it.
bool ReplaceEffect(const Effect& effect, QVValueRef* x_effect)
{
    QVValueRef replacement = nullptr;
    if (!CreateEffect(effect, &replacement)) return false;
    QVCanvasValueReplace(x_effect, replacement);
    return true;
}

// Callers release the name when done. It starts as null, which is what comes back if the table
// sets no name for the code.
QVStringRef PropertyName(uint32_t property)
{
    QVStringRef name = nullptr;
    QVCanvasNameForCode(kQVCanvasNameTableEffectProperties, property, &name);
    return name;
}

// Returns false in every case so that a check can end in this call and pass the failure straight
// on.
bool ThrowNotAvailable(uint32_t property, uint32_t type)
{
    QVStringRef name = PropertyName(property), type_name = nullptr;
    QVCanvasNameForCode(kQVCanvasNameTableEffectTypes, type, &type_name);
    QVErrorCreateAndThrow(kQVCanvasEffectPropertyNotAvailableErrorTypeInfo, "property", name,
        "type", type_name, nullptr);
    QVValueRelease(name);
    QVValueRelease(type_name);
    return false;
}

bool ThrowInvalidValue(uint32_t property, QVValueRef value)
{
    QVStringRef name = PropertyName(property);
    QVErrorCreateAndThrow(kQVCanvasEffectPropertyInvalidValueErrorTypeInfo, "property", name,
        "value", value, nullptr);
    QVValueRelease(name);
    return false;
}

bool CheckAvailable(uint32_t property, const Effect& effect)
{
    // The throw is reached only when the property does not apply, so a true result leaves no error
    // behind.
    return Applies(property, effect.type) || ThrowNotAvailable(property, effect.type);
}

// Sets a float field when the property applies to the effect's type.
bool SetFloat(uint32_t property, float value, float Effect::*field, QVValueRef* x_effect)
{
    // Works on a copy, with the colour borrowed from the current value. The member pointer picks
    // the field, which lets the four float setters share the check and the replacement.
    Effect effect = EffectOf(*x_effect);
    if (!CheckAvailable(property, effect)) return false;
    effect.*field = value;
    return ReplaceEffect(effect, x_effect);
}

bool GetFloat(uint32_t property, QVValueRef value, float Effect::*field, float* r_value)
{
    const Effect& effect = EffectOf(value);
    if (!CheckAvailable(property, effect)) return false;
    *r_value = effect.*field;
    return true;
}

// The name of a blend mode or source into the record; a name that matches
// nothing is an invalid value of the property.
bool LookUpInto(uint32_t property, QVCanvasNameTable table, QVStringRef name, uint32_t& r_code)
{
    if (!QVCanvasNameLookup(table, name, &r_code)) return ThrowInvalidValue(property, name);
    return true;
}

// Applies one property of a property array to the record.
bool ApplyProperty(uint32_t property, QVValueRef value, Effect& x_effect)
{
    // The value's type is tested before availability, so a string given as the size of a colour
    // overlay is reported as an invalid value, not as an unavailable property.
    QVValueTypeCode code = QVValueGetTypeCode(value);
    switch (property) {
    case kPropertyColor:
        // The custom type code is shared by fonts, images and effects too, so the type info must
        // also be that of a colour.
        if (code != kQVValueTypeCodeCustom || QVValueGetTypeInfo(value) != QVCanvasColorTypeInfo())
            return ThrowInvalidValue(property, value);
        // Borrowed from the property array, which holds it until CreateEffect retains it.
        x_effect.color = value;
        return true;
    case kPropertyBlendMode:
        if (code != kQVValueTypeCodeString) return ThrowInvalidValue(property, value);
        return LookUpInto(property, kQVCanvasNameTableBlendModes, QVStringRef(value),
            x_effect.blend_mode);
    case kPropertySource:
        if (code != kQVValueTypeCodeString) return ThrowInvalidValue(property, value);
        return CheckAvailable(property, x_effect)
            && LookUpInto(
                property, kQVCanvasNameTableEffectSources, QVStringRef(value), x_effect.source);
    case kPropertyKnockout:
        if (code != kQVValueTypeCodeBoolean) return ThrowInvalidValue(property, value);
        if (!CheckAvailable(property, x_effect)) return false;
        x_effect.knockout = value == kQVTrue;
        return true;
    default: {
        if (code != kQVValueTypeCodeNumber) return ThrowInvalidValue(property, value);
        if (!CheckAvailable(property, x_effect)) return false;
        float number = float(QVNumberFetchAsReal(QVNumberRef(value)));
        // The order must match the property codes: angle is 5, less kPropertySize which is 2,
        // giving index 3, the last entry. Codes handled by the cases above do not get here.
        float Effect::*fields[] = { &Effect::size, &Effect::spread, &Effect::distance, &Effect::angle };
        x_effect.*fields[property - kPropertySize] = number;
        return true;
    }
    }
}

} // namespace

// Sharing on copy relies on the setters replacing a value and leaving its payload alone.
const QVCustomValueCallbacks kQVCanvasEffectCallbacks = { 0, DestroyEffect, QVCanvasCopyShared,
    EffectsEqual, HashEffect, DescribeNothing, nullptr, nullptr };

uint32_t QVCanvasEffectEvaluateType(uint32_t type)
{
    return type;
}

bool QVCanvasEffectMake(uint32_t type, QVCanvasEffectRef* r_effect)
{
    Effect effect {};
    SetDefaults(type, effect);
    return CreateEffect(effect, r_effect);
}

bool QVCanvasEffectMakeWithPropertyArray(uint32_t type, QVArrayRef properties, QVCanvasEffectRef* r_effect)
{
    Effect effect {};
    // Defaults go in first, so a property missing from the array keeps its default. The type is
    // fixed here too, so the order in which keys arrive does not change which ones are available.
    SetDefaults(type, effect);
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef value = nullptr;
    while (QVArrayIterate(properties, &iterator, &key, &value)) {
        uint32_t property = 0;
        if (!QVCanvasNameLookup(kQVCanvasNameTableEffectProperties, QVNameGetString(key), &property))
            return QVErrorCreateAndThrow(kQVCanvasEffectInvalidPropertyErrorTypeInfo, "property",
                QVNameGetString(key), nullptr);
        if (!ApplyProperty(property, value, effect)) return false;
    }
    // The loop also ends when iteration returns false with an error pending, and no effect may be
    // made then.
    if (QVErrorIsPending()) return false;
    return CreateEffect(effect, r_effect);
}

bool QVCanvasEffectGetTypeAsString(QVCanvasEffectRef effect, QVStringRef* r_type)
{
    // A type code without a name gives a null string and still succeeds; the blend mode and source
    // getters do the same.
    if (QVCanvasNameForCode(kQVCanvasNameTableEffectTypes, EffectOf(effect).type, r_type)) return true;
    *r_type = nullptr;
    return true;
}

// The caller receives a reference of its own and must release it.
bool QVCanvasEffectGetColor(QVCanvasEffectRef effect, QVCanvasColorRef* r_color)
{
    *r_color = QVValueRetain(EffectOf(effect).color);
    return true;
}

// No availability check is needed, as every type has a colour.
bool QVCanvasEffectSetColor(QVCanvasColorRef color, QVCanvasEffectRef* x_effect)
{
    Effect effect = EffectOf(*x_effect);
    effect.color = color;
    return ReplaceEffect(effect, x_effect);
}

bool QVCanvasEffectGetBlendModeAsString(QVCanvasEffectRef effect, QVStringRef* r_name)
{
    if (QVCanvasNameForCode(kQVCanvasNameTableBlendModes, EffectOf(effect).blend_mode, r_name))
        return true;
    *r_name = nullptr;
    return true;
}

// The lookup writes into the copy, and an unknown name stops before the replacement, so the effect
// keeps its old mode.
bool QVCanvasEffectSetBlendModeAsString(QVStringRef name, QVCanvasEffectRef* x_effect)
{
    Effect effect = EffectOf(*x_effect);
    return LookUpInto(kPropertyBlendMode, kQVCanvasNameTableBlendModes, name, effect.blend_mode)
        && ReplaceEffect(effect, x_effect);
}

bool QVCanvasEffectGetSize(QVCanvasEffectRef effect, float* r_size)
{
    return GetFloat(kPropertySize, effect, &Effect::size, r_size);
}

bool QVCanvasEffectSetSize(float size, QVCanvasEffectRef* x_effect)
{
    return SetFloat(kPropertySize, size, &Effect::size, x_effect);
}

bool QVCanvasEffectGetSpread(QVCanvasEffectRef effect, float* r_spread)
{
    return GetFloat(kPropertySpread, effect, &Effect::spread, r_spread);
}

bool QVCanvasEffectSetSpread(float spread, QVCanvasEffectRef* x_effect)
{
    return SetFloat(kPropertySpread, spread, &Effect::spread, x_effect);
}

bool QVCanvasEffectGetDistance(QVCanvasEffectRef effect, float* r_distance)
{
    return GetFloat(kPropertyDistance, effect, &Effect::distance, r_distance);
}

bool QVCanvasEffectSetDistance(float distance, QVCanvasEffectRef* x_effect)
{
    return SetFloat(kPropertyDistance, distance, &Effect::distance, x_effect);
}

bool QVCanvasEffectGetAngle(QVCanvasEffectRef effect, float* r_angle)
{
    return GetFloat(kPropertyAngle, effect, &Effect::angle, r_angle);
}

bool QVCanvasEffectSetAngle(float angle, QVCanvasEffectRef* x_effect)
{
    return SetFloat(kPropertyAngle, angle, &Effect::angle, x_effect);
}

bool QVCanvasEffectGetKnockOut(QVCanvasEffectRef effect, bool* r_knockout)
{
    const Effect& e = EffectOf(effect);
    if (!CheckAvailable(kPropertyKnockout, e)) return false;
    *r_knockout = e.knockout;
    return true;
}

bool QVCanvasEffectSetKnockOut(bool knockout, QVCanvasEffectRef* x_effect)
{
    Effect effect = EffectOf(*x_effect);
    if (!CheckAvailable(kPropertyKnockout, effect)) return false;
    effect.knockout = knockout;
    return ReplaceEffect(effect, x_effect);
}

bool QVCanvasEffectGetSourceAsString(QVCanvasEffectRef effect, QVStringRef* r_name)
{
    const Effect& e = EffectOf(effect);
    if (!CheckAvailable(kPropertySource, e)) return false;
    if (QVCanvasNameForCode(kQVCanvasNameTableEffectSources, e.source, r_name)) return true;
    *r_name = nullptr;
    return true;
}

bool QVCanvasEffectSetSourceAsString(QVStringRef name, QVCanvasEffectRef* x_effect)
{
    Effect effect = EffectOf(*x_effect);
    // Availability comes first, so any type but an inner glow reports the property as unavailable
    // even if the name is unknown as well.
    return CheckAvailable(kPropertySource, effect)
        && LookUpInto(kPropertySource, kQVCanvasNameTableEffectSources, name, effect.source)
        && ReplaceEffect(effect, x_effect);
}

// Fills the section that matches the effect's type and raises its has flag, leaving the other
// flags zero. The result holds the colour as a pixel value, so it keeps no reference to the
// effect.
QVGLayerEffects QVCanvasEffectToLayerEffects(QVCanvasEffectRef value)
{
    QVGLayerEffects effects {};
    // The glows' colour words start at 9, as every user of the record
    // makes it.
    effects.inner_glow.color = 9;
    effects.outer_glow.color = 9;
    const Effect& e = EffectOf(value);
    QVGColor color = QVCanvasColorToPixel(e.color);
    QVGBlendMode mode = QVGBlendMode(e.blend_mode);
    // Spread is limited to 0 through 1 here and not when set, so an effect given 1.5 draws with 1
    // while its getter still returns 1.5.
    float spread = std::max(std::min(e.spread, 1.0f), 0.0f);
    float theta = float(double(e.angle) * M_PI / 180.0);
    // Polar distance and angle become an offset. The defaults, distance 5 at 60 degrees, give dx
    // of 2.5 and dy of about 4.33. Types without these properties compute an offset from the
    // defaults that their case then ignores.
    float dx = float(std::cos(double(theta)) * double(e.distance));
    float dy = float(std::sin(double(theta)) * double(e.distance));
    switch (e.type) {
    case kEffectColorOverlay:
        effects.has_color_overlay = 1;
        effects.color_overlay = { color, mode };
        break;
    case kEffectInnerShadow:
        effects.has_inner_shadow = 1;
        effects.inner_shadow = { color, mode, e.size, spread, dx, dy, 0 };
        break;
    case kEffectOuterShadow:
        effects.has_drop_shadow = 1;
        effects.drop_shadow = { color, mode, e.size, spread, dx, dy, uint8_t(e.knockout ? 1 : 0) };
        break;
    case kEffectInnerGlow:
        effects.has_inner_glow = 1;
        // The last field is a flag, 1 for the edge and 0 for the centre, which is the reverse of
        // the source codes.
        effects.inner_glow = { color, mode, e.size, spread, uint8_t(e.source == kSourceEdge ? 1 : 0) };
        break;
    case kEffectOuterGlow:
        effects.has_outer_glow = 1;
        effects.outer_glow = { color, mode, e.size, spread, 0 };
        break;
    }
    return effects;
}
