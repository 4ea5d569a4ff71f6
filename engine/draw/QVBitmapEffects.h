// A control's bitmap effects: drop shadow, inner shadow, outer glow, inner
// glow and colour overlay in one fixed record, with their stored form, their
// script fields and the rectangle arithmetic that redraw and printing need.
// A control without effects holds a null pointer; the record exists only
// while at least one effect is present.
#pragma once

#include "QVByteStream.h"
#include "QVRectangle.h"

#include <stdint.h>

class QVObjectInputStream;
class QVObjectOutputStream;

enum QVBitmapEffectKind : uint32_t {
    kQVBitmapEffectDropShadow = 0,
    kQVBitmapEffectInnerShadow = 1,
    kQVBitmapEffectOuterGlow = 2,
    kQVBitmapEffectInnerGlow = 3,
    kQVBitmapEffectColorOverlay = 4,
};
constexpr uint32_t kQVBitmapEffectKindCount = 5;
// The control property of kind k has id kQVBitmapEffectFirstProperty + k.
constexpr uint32_t kQVBitmapEffectFirstProperty = 655;

// colour: opacity in bits 24-31, then red, green, blue, not premultiplied.
// parameters: bits 0-3 blend mode, 4-6 filter, 7-14 size, 15-22 spread;
// shadows bits 23-31 angle; glows bits 23-30 range and bit 31 source.
// distance: bits 0-14, shadows only. flags: bit 0 knockout, drop shadow only.
struct QVBitmapEffect {
    uint32_t colour;
    uint32_t parameters;
    uint32_t distance;
    uint8_t flags;
};

struct QVBitmapEffects {
    uint32_t mask; // bit k: the effect of kind k is present
    QVBitmapEffect effects[kQVBitmapEffectKindCount];
};

// The script fields of an effect, in their fixed order.
enum QVBitmapEffectField : uint32_t {
    kQVBitmapEffectFieldColor,
    kQVBitmapEffectFieldOpacity,
    kQVBitmapEffectFieldBlendMode,
    kQVBitmapEffectFieldFilter,
    kQVBitmapEffectFieldSize,
    kQVBitmapEffectFieldSpread,
    kQVBitmapEffectFieldRange,
    kQVBitmapEffectFieldKnockout,
    kQVBitmapEffectFieldDistance,
    kQVBitmapEffectFieldAngle,
    kQVBitmapEffectFieldSource,
};
constexpr uint32_t kQVBitmapEffectFieldCount = 11;

enum class QVBitmapEffectFieldLookup : uint8_t {
    kFound,
    kUnknownName, // not a field of any effect
    kNotOfThisKind, // a field, but not of the effect's kind
};

// The field's script name ("color", "opacity" ...).
const char* QVBitmapEffectFieldName(QVBitmapEffectField field);
bool QVBitmapEffectFieldIsOfKind(QVBitmapEffectField field, QVBitmapEffectKind kind);
// Matches the name caselessly against the field table.
QVBitmapEffectFieldLookup QVBitmapEffectFindField(
    const char* name, QVBitmapEffectKind kind, QVBitmapEffectField& r_field);

// The names of the enumerated fields' codes ("Interface.BitmapEffectBlendMode",
// "...Filter", "...Source"): null for a code without a name; false for a name
// not in the field's enumeration (caseless).
const char* QVBitmapEffectCodeName(QVBitmapEffectField field, uint32_t code);
bool QVBitmapEffectFindCode(QVBitmapEffectField field, const char* name, uint32_t& r_code);

// The field's stored number: the 24-bit colour, or the opacity, code, size
// and so on, the knockout flag as 0 or 1.
uint32_t QVBitmapEffectGetField(const QVBitmapEffect& effect, QVBitmapEffectField field);
// Stores the number as the field holds it (opacity, size, spread and range at
// most 255, distance at most 32767, angle modulo 360, the colour's 24 bits
// without the opacity); sets x_changed when the record changes (never clears it).
void QVBitmapEffectSetField(
    QVBitmapEffect& x_effect, QVBitmapEffectField field, uint32_t value, bool& x_changed);

// A new effect of the kind as a property setter makes it.
QVBitmapEffect QVBitmapEffectMakeDefault(QVBitmapEffectKind kind);

// Holders: the control's pointer to its record, null for none.
// The holder's record becomes a copy of the source (none for null); false,
// with the holder unchanged, when the copy cannot be allocated.
bool QVBitmapEffectsAssign(QVBitmapEffects*& x_holder, const QVBitmapEffects* source);
void QVBitmapEffectsDestroy(QVBitmapEffects*& x_holder);
void QVBitmapEffectsFree(QVBitmapEffects* effects);
// The effect of the kind, or null when absent.
const QVBitmapEffect* QVBitmapEffectsGet(const QVBitmapEffects* effects, QVBitmapEffectKind kind);
// Stores the effect for the kind, making the record when there is none; false
// when it cannot be allocated.
bool QVBitmapEffectsPut(
    QVBitmapEffects*& x_holder, QVBitmapEffectKind kind, const QVBitmapEffect& effect);
// Removes the kind's effect (the record goes with the last); answers whether
// there was one.
bool QVBitmapEffectsRemove(QVBitmapEffects*& x_holder, QVBitmapEffectKind kind);

// True when nothing is drawn outside the control's rectangle: no drop shadow
// and no outer glow.
bool QVBitmapEffectsIsContained(const QVBitmapEffects* effects);

// The stored form inside the object's extension block.
uint32_t QVBitmapEffectsMeasure(const QVBitmapEffects* effects);
QVStreamStatus QVBitmapEffectsWrite(const QVBitmapEffects* effects, QVObjectOutputStream& stream);
// A new record for the holder; a stream error leaves the holder unchanged.
QVStreamStatus QVBitmapEffectsRead(QVBitmapEffects*& x_holder, QVObjectInputStream& stream);

// Where a shadow falls, y down: (floor(cos a d + 0.5), floor(sin a d + 0.5)).
void QVBitmapEffectGetShadowOffset(const QVBitmapEffect& shadow, int32_t& r_dx, int32_t& r_dy);
// The rectangle grown to cover the drop shadow and the outer glow.
QVRectangle QVBitmapEffectsExpandRect(const QVBitmapEffects* effects, const QVRectangle& rect);
// The part of the layer whose content can reach the clip through the effects.
QVRectangle QVBitmapEffectsComputeClip(
    const QVBitmapEffects* effects, const QVRectangle& layer, const QVRectangle& clip);
// Sizes and distances multiplied by a positive whole factor, within their limits.
void QVBitmapEffectsScale(QVBitmapEffects* effects, uint32_t factor);
