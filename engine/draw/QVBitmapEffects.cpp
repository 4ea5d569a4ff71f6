// Bitmap effects: the record, its fields, its stored form and the rectangles
// the effects reach.
#include "QVBitmapEffects.h"

#include "QVObjectStream.h"

#include "QVMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

// In these masks bit k stands for kind k, so (mask >> kind) & 1 tests membership. The shadows are
// kinds 0 and 1, giving 0x03, and the glows kinds 2 and 3, giving 0x0C. Together they make up
// kBlurredKinds.
constexpr uint32_t kAllKinds = 0x1F;
constexpr uint32_t kBlurredKinds = 0x0F; // every kind but the colour overlay
constexpr uint32_t kShadowKinds
    = (1u << kQVBitmapEffectDropShadow) | (1u << kQVBitmapEffectInnerShadow);
constexpr uint32_t kGlowKinds = (1u << kQVBitmapEffectOuterGlow) | (1u << kQVBitmapEffectInnerGlow);

constexpr uint32_t kMaximumByte = 255;
// Fifteen bits, because the stored form shifts the distance left by one and puts the knockout flag
// in the bit below, all in one 16-bit word.
constexpr uint32_t kMaximumDistance = 32767;
constexpr uint32_t kDegreesInTurn = 360;

// A field's bits in the parameter word.
struct Bits {
    uint32_t shift;
    // The mask is unshifted: it applies after the word has been moved down by shift. kSizeBits,
    // for example, covers bits 7 to 14.
    uint32_t mask;
};
constexpr Bits kBlendModeBits = { 0, 0xF };
constexpr Bits kFilterBits = { 4, 0x7 };
constexpr Bits kSizeBits = { 7, 0xFF };
constexpr Bits kSpreadBits = { 15, 0xFF };
// Range and angle both start at bit 23, and the angle's ninth bit is the source bit 31. The
// overlap works because a glow has range and source while a shadow has the angle, so the kind
// decides how bits 23 to 31 are read.
constexpr Bits kRangeBits = { 23, 0xFF };
constexpr Bits kAngleBits = { 23, 0x1FF };
constexpr Bits kSourceBits = { 31, 0x1 };
constexpr uint32_t kColourMask = 0x00FFFFFF;
constexpr uint32_t kKnockoutFlag = 0x01;

struct FieldEntry {
    const char* name;
    // Bit k is set when effects of kind k have the field.
    uint32_t kinds;
};

// Indexed directly by QVBitmapEffectField, so the rows must stay in the order of that enumeration.
const FieldEntry kFields[kQVBitmapEffectFieldCount] = {
    { "color", kAllKinds },
    { "opacity", kAllKinds },
    { "blendmode", kAllKinds },
    { "filter", kBlurredKinds },
    { "size", kBlurredKinds },
    { "spread", kBlurredKinds },
    { "range", kGlowKinds },
    { "knockout", 1u << kQVBitmapEffectDropShadow },
    { "distance", kShadowKinds },
    { "angle", kShadowKinds },
    { "source", 1u << kQVBitmapEffectInnerGlow },
};

struct CodeName {
    uint32_t code;
    const char* name;
};
// The codes have gaps, so these tables are searched by code and not indexed. Blend mode 3, for
// example, fits its four bits but has no name.
const CodeName kBlendModeNames[] = { { 0, "normal" }, { 1, "multiply" }, { 6, "colordodge" } };
const CodeName kFilterNames[]
    = { { 0, "gaussian" }, { 1, "box1pass" }, { 2, "box2pass" }, { 3, "box3pass" } };
const CodeName kSourceNames[] = { { 0, "edge" }, { 1, "center" } };

enum Filter : uint32_t {
    kFilterBox3Pass = 3,
};
enum Source : uint32_t {
    kSourceEdge = 0,
};

// Answers false, leaving both results unset, for a field whose value is a plain number. Callers
// must test the answer before they use the table.
bool CodeTable(QVBitmapEffectField field, const CodeName*& r_table, size_t& r_count)
{
    switch (field) {
    case kQVBitmapEffectFieldBlendMode:
        r_table = kBlendModeNames;
        r_count = std::size(kBlendModeNames);
        return true;
    case kQVBitmapEffectFieldFilter:
        r_table = kFilterNames;
        r_count = std::size(kFilterNames);
        return true;
    case kQVBitmapEffectFieldSource:
        r_table = kSourceNames;
        r_count = std::size(kSourceNames);
        return true;
    default:
        return false;
    }
}

uint32_t GetBits(uint32_t word, Bits bits)
{
    return (word >> bits.shift) & bits.mask;
}

// Excess bits of the value are dropped, not clamped: 17 stored as a blend mode becomes 1. Numeric
// fields are therefore limited by the caller first. x_changed is only ever raised, so one flag can
// gather several calls.
void SetBits(uint32_t& x_word, Bits bits, uint32_t value, bool& x_changed)
{
    uint32_t updated = (x_word & ~(bits.mask << bits.shift)) | ((value & bits.mask) << bits.shift);
    if (updated != x_word) {
        x_word = updated;
        x_changed = true;
    }
}

// The order of the effects in the stored form.
const QVBitmapEffectKind kStoredOrder[kQVBitmapEffectKindCount]
    = { kQVBitmapEffectDropShadow, kQVBitmapEffectOuterGlow, kQVBitmapEffectInnerShadow,
          kQVBitmapEffectInnerGlow, kQVBitmapEffectColorOverlay };

// The header is two 16-bit words, length and mask. A shadow takes colour 4, parameters 4 and
// distance with knockout 2; a glow lacks the last word; an overlay has its colour and one byte of
// blend mode.
constexpr uint32_t kHeaderBytes = 4;
constexpr uint32_t kShadowBytes = 10;
constexpr uint32_t kGlowBytes = 8;
constexpr uint32_t kOverlayBytes = 5;

// These sizes must agree with what QVBitmapEffectsWrite emits and QVBitmapEffectsRead takes for
// the kind, because the reader compares their sum with the stored length.
uint32_t StoredBytes(QVBitmapEffectKind kind)
{
    if ((kShadowKinds >> kind) & 1) return kShadowBytes;
    if ((kGlowKinds >> kind) & 1) return kGlowBytes;
    return kOverlayBytes;
}

// A null record has no effects, which lets the callers skip their own null test. The kind must
// already be in range, as it is used as a shift count.
bool Has(const QVBitmapEffects* effects, QVBitmapEffectKind kind)
{
    return effects != nullptr && (effects->mask & (1u << kind)) != 0;
}

// The common part of the stored parameter word: blend mode, filter, size and spread.
uint32_t PackCommon(uint32_t parameters)
{
    // The stored word places the fields in the opposite order to memory: blend mode in bits 28-31,
    // filter 25-27, size 17-24, spread 9-16. Bits 0-8 stay zero for the angle, or for range and
    // source. Filter 3 with size 5 gives 0x06000000 | 0x000A0000 = 0x060A0000.
    return (GetBits(parameters, kBlendModeBits) << 28) | (GetBits(parameters, kFilterBits) << 25)
        | (GetBits(parameters, kSizeBits) << 17) | (GetBits(parameters, kSpreadBits) << 9);
}

// The inverse of PackCommon. The low nine bits are ignored here, and the reader adds them
// according to the kind.
uint32_t UnpackCommon(uint32_t packed)
{
    return (((packed >> 28) & 0xF) << kBlendModeBits.shift)
        | (((packed >> 25) & 0x7) << kFilterBits.shift)
        | (((packed >> 17) & 0xFF) << kSizeBits.shift)
        | (((packed >> 9) & 0xFF) << kSpreadBits.shift);
}

QVRectangle Grow(const QVRectangle& rect, uint32_t amount)
{
    // Nothing grows out of an empty rectangle: it reaches no pixel.
    if (rect.IsEmpty()) return rect;
    // A negative inset moves the edges outward. The amounts come from SizeOf, at most 255, so the
    // negated cast cannot overflow.
    return QVUtilRectangleInset(rect, -int32_t(amount));
}

uint32_t SizeOf(const QVBitmapEffect& effect)
{
    return GetBits(effect.parameters, kSizeBits);
}

} // namespace

const char* QVBitmapEffectFieldName(QVBitmapEffectField field)
{
    return field < kQVBitmapEffectFieldCount ? kFields[field].name : nullptr;
}

bool QVBitmapEffectFieldIsOfKind(QVBitmapEffectField field, QVBitmapEffectKind kind)
{
    // The range tests come first because the field indexes kFields and the kind is a shift count.
    return field < kQVBitmapEffectFieldCount && kind < kQVBitmapEffectKindCount
        && ((kFields[field].kinds >> kind) & 1);
}

QVBitmapEffectFieldLookup QVBitmapEffectFindField(
    const char* name, QVBitmapEffectKind kind, QVBitmapEffectField& r_field)
{
    for (uint32_t i = 0; i < kQVBitmapEffectFieldCount; ++i) {
        if (strcasecmp(name, kFields[i].name) != 0) continue;
        // Set before the kind is checked, so the caller also learns the field when the answer is
        // kNotOfThisKind. An unknown name leaves r_field untouched.
        r_field = QVBitmapEffectField(i);
        return QVBitmapEffectFieldIsOfKind(r_field, kind)
            ? QVBitmapEffectFieldLookup::kFound
            : QVBitmapEffectFieldLookup::kNotOfThisKind;
    }
    return QVBitmapEffectFieldLookup::kUnknownName;
}

const char* QVBitmapEffectCodeName(QVBitmapEffectField field, uint32_t code)
{
    const CodeName* table;
    size_t count;
    if (!CodeTable(field, table, count)) return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code) return table[i].name;
    return nullptr;
}

bool QVBitmapEffectFindCode(QVBitmapEffectField field, const char* name, uint32_t& r_code)
{
    const CodeName* table;
    size_t count;
    if (!CodeTable(field, table, count)) return false;
    for (size_t i = 0; i < count; ++i) {
        if (strcasecmp(name, table[i].name) == 0) {
            r_code = table[i].code;
            return true;
        }
    }
    return false;
}

// Reads the bits without knowing the effect's kind: asking a shadow for its range returns the low
// eight bits of its angle. Test with QVBitmapEffectFieldIsOfKind first where the kind matters.
uint32_t QVBitmapEffectGetField(const QVBitmapEffect& effect, QVBitmapEffectField field)
{
    switch (field) {
    case kQVBitmapEffectFieldColor:
        return effect.colour & kColourMask;
    case kQVBitmapEffectFieldOpacity:
        return effect.colour >> 24;
    case kQVBitmapEffectFieldBlendMode:
        return GetBits(effect.parameters, kBlendModeBits);
    case kQVBitmapEffectFieldFilter:
        return GetBits(effect.parameters, kFilterBits);
    case kQVBitmapEffectFieldSize:
        return GetBits(effect.parameters, kSizeBits);
    case kQVBitmapEffectFieldSpread:
        return GetBits(effect.parameters, kSpreadBits);
    case kQVBitmapEffectFieldRange:
        return GetBits(effect.parameters, kRangeBits);
    case kQVBitmapEffectFieldKnockout:
        return effect.flags & kKnockoutFlag;
    case kQVBitmapEffectFieldDistance:
        return effect.distance & kMaximumDistance;
    case kQVBitmapEffectFieldAngle:
        return GetBits(effect.parameters, kAngleBits);
    case kQVBitmapEffectFieldSource:
        return GetBits(effect.parameters, kSourceBits);
    }
    return 0;
}

// As with reading, the kind is not checked, and setting the range of a shadow would overwrite part
// of its angle. Callers have to pick a field that belongs to the effect.
void QVBitmapEffectSetField(
    QVBitmapEffect& x_effect, QVBitmapEffectField field, uint32_t value, bool& x_changed)
{
    uint32_t word;
    switch (field) {
    case kQVBitmapEffectFieldColor:
        word = (x_effect.colour & ~kColourMask) | (value & kColourMask);
        // Combined with the old flag, so that an unchanged field does not erase a change reported
        // by an earlier call.
        x_changed = x_changed || word != x_effect.colour;
        x_effect.colour = word;
        return;
    case kQVBitmapEffectFieldOpacity:
        // Clamped before the shift: 300 becomes 255, where plain masking would leave 44. Size,
        // spread and range are limited in the same way below.
        word = (x_effect.colour & kColourMask) | (std::min(value, kMaximumByte) << 24);
        x_changed = x_changed || word != x_effect.colour;
        x_effect.colour = word;
        return;
    case kQVBitmapEffectFieldBlendMode:
        SetBits(x_effect.parameters, kBlendModeBits, value, x_changed);
        return;
    case kQVBitmapEffectFieldFilter:
        SetBits(x_effect.parameters, kFilterBits, value, x_changed);
        return;
    case kQVBitmapEffectFieldSize:
        SetBits(x_effect.parameters, kSizeBits, std::min(value, kMaximumByte), x_changed);
        return;
    case kQVBitmapEffectFieldSpread:
        SetBits(x_effect.parameters, kSpreadBits, std::min(value, kMaximumByte), x_changed);
        return;
    case kQVBitmapEffectFieldRange:
        SetBits(x_effect.parameters, kRangeBits, std::min(value, kMaximumByte), x_changed);
        return;
    case kQVBitmapEffectFieldAngle:
        // 450 becomes 90. The remainder is at most 359, which fits the nine angle bits.
        SetBits(x_effect.parameters, kAngleBits, value % kDegreesInTurn, x_changed);
        return;
    case kQVBitmapEffectFieldSource:
        SetBits(x_effect.parameters, kSourceBits, value, x_changed);
        return;
    case kQVBitmapEffectFieldDistance:
        word = std::min(value, kMaximumDistance);
        x_changed = x_changed || word != x_effect.distance;
        x_effect.distance = word;
        return;
    case kQVBitmapEffectFieldKnockout: {
        // Any nonzero value sets the knockout bit, and the other flag bits are kept.
        uint8_t flags = uint8_t(
            value != 0 ? x_effect.flags | kKnockoutFlag : x_effect.flags & ~kKnockoutFlag);
        x_changed = x_changed || flags != x_effect.flags;
        x_effect.flags = flags;
        return;
    }
    }
}

// Starts from black at opacity 191 with blend mode 0 and spread 0, then adds what the kind uses; a
// colour overlay gets nothing more. A drop shadow ends with parameters 0x1E0002B0: filter 3 << 4,
// size 5 << 7 and angle 60 << 23.
QVBitmapEffect QVBitmapEffectMakeDefault(QVBitmapEffectKind kind)
{
    constexpr uint32_t kDefaultColour = 0xBF000000;
    constexpr uint32_t kDefaultSize = 5;
    constexpr uint32_t kDefaultAngle = 60;
    constexpr uint32_t kDefaultDistance = 5;
    QVBitmapEffect effect = { kDefaultColour, 0, 0, 0 };
    // Required by the setter; its result is not used here.
    bool changed = false;
    if ((kBlurredKinds >> kind) & 1) {
        QVBitmapEffectSetField(effect, kQVBitmapEffectFieldFilter, kFilterBox3Pass, changed);
        QVBitmapEffectSetField(effect, kQVBitmapEffectFieldSize, kDefaultSize, changed);
    }
    if ((kShadowKinds >> kind) & 1) {
        QVBitmapEffectSetField(effect, kQVBitmapEffectFieldAngle, kDefaultAngle, changed);
        QVBitmapEffectSetField(effect, kQVBitmapEffectFieldDistance, kDefaultDistance, changed);
        QVBitmapEffectSetField(effect, kQVBitmapEffectFieldKnockout, 1, changed);
    }
    if ((kGlowKinds >> kind) & 1) {
        QVBitmapEffectSetField(effect, kQVBitmapEffectFieldRange, kMaximumByte, changed);
        QVBitmapEffectSetField(effect, kQVBitmapEffectFieldSource, kSourceEdge, changed);
    }
    return effect;
}

bool QVBitmapEffectsAssign(QVBitmapEffects*& x_holder, const QVBitmapEffects* source)
{
    QVBitmapEffects* copy = nullptr;
    if (source != nullptr) {
        void* block = nullptr;
        // The copy is made before the old record is freed. That keeps the holder intact on failure
        // and lets the source be the holder's own record.
        if (!QVMemoryAllocateCopy(source, sizeof(QVBitmapEffects), &block)) return false;
        copy = static_cast<QVBitmapEffects*>(block);
    }
    QVBitmapEffectsFree(x_holder);
    x_holder = copy;
    return true;
}

// Unlike QVBitmapEffectsFree, this also clears the holder, since a null holder is what marks a
// control without effects.
void QVBitmapEffectsDestroy(QVBitmapEffects*& x_holder)
{
    QVBitmapEffectsFree(x_holder);
    x_holder = nullptr;
}

void QVBitmapEffectsFree(QVBitmapEffects* effects)
{
    QVMemoryDeallocate(effects);
}

// The pointer leads into the record itself, so it must not be kept across a call that may free the
// record, such as assigning, reading or removing the last effect.
const QVBitmapEffect* QVBitmapEffectsGet(const QVBitmapEffects* effects, QVBitmapEffectKind kind)
{
    return kind < kQVBitmapEffectKindCount && Has(effects, kind) ? &effects->effects[kind]
                                                                 : nullptr;
}

bool QVBitmapEffectsPut(
    QVBitmapEffects*& x_holder, QVBitmapEffectKind kind, const QVBitmapEffect& effect)
{
    if (kind >= kQVBitmapEffectKindCount) return false;
    if (x_holder == nullptr) {
        void* block = nullptr;
        if (!QVMemoryAllocate(sizeof(QVBitmapEffects), &block)) return false;
        x_holder = static_cast<QVBitmapEffects*>(block);
        // The mask has to start at zero, or Has would report effects that were never stored.
        std::memset(x_holder, 0, sizeof(QVBitmapEffects));
    }
    x_holder->mask |= 1u << kind;
    x_holder->effects[kind] = effect;
    return true;
}

bool QVBitmapEffectsRemove(QVBitmapEffects*& x_holder, QVBitmapEffectKind kind)
{
    if (kind >= kQVBitmapEffectKindCount || !Has(x_holder, kind)) return false;
    x_holder->mask &= ~(1u << kind);
    // Only the five known bits count. A record read from a stream can carry higher mask bits, so
    // with mask 0x21 removing the drop shadow leaves 0x20, which holds no effect, and the record
    // is freed.
    if ((x_holder->mask & kAllKinds) == 0) QVBitmapEffectsDestroy(x_holder);
    return true;
}

bool QVBitmapEffectsIsContained(const QVBitmapEffects* effects)
{
    return !Has(effects, kQVBitmapEffectDropShadow) && !Has(effects, kQVBitmapEffectOuterGlow);
}

// Without effects the result is the bare header, 4. A drop shadow with a colour overlay gives 4 +
// 10 + 5 = 19, and all five kinds give 45, so the length fits its 16-bit word.
uint32_t QVBitmapEffectsMeasure(const QVBitmapEffects* effects)
{
    uint32_t length = kHeaderBytes;
    for (QVBitmapEffectKind kind : kStoredOrder)
        if (Has(effects, kind)) length += StoredBytes(kind);
    return length;
}

// Writes the total length, the mask, then the present effects in kStoredOrder, which differs from
// the order of the mask bits. The reader walks the same table, so changing its order changes the
// format.
QVStreamStatus QVBitmapEffectsWrite(const QVBitmapEffects* effects, QVObjectOutputStream& stream)
{
    QV_TRY_STREAM(stream.WriteUInt16(uint16_t(QVBitmapEffectsMeasure(effects))));
    QV_TRY_STREAM(stream.WriteUInt16(uint16_t(effects != nullptr ? effects->mask : 0)));
    for (QVBitmapEffectKind kind : kStoredOrder) {
        if (!Has(effects, kind)) continue;
        const QVBitmapEffect& effect = effects->effects[kind];
        QV_TRY_STREAM(stream.WriteUInt32(effect.colour));
        uint32_t common = PackCommon(effect.parameters);
        if ((kShadowKinds >> kind) & 1) {
            QV_TRY_STREAM(stream.WriteUInt32(common | GetBits(effect.parameters, kAngleBits)));
            // Distance 5 with knockout is stored as 5 << 1 | 1 = 11.
            QV_TRY_STREAM(stream.WriteUInt16(uint16_t(
                ((effect.distance & kMaximumDistance) << 1) | (effect.flags & kKnockoutFlag))));
        } else if ((kGlowKinds >> kind) & 1) {
            // The range goes to bits 1-8 and the source to bit 0: range 255 with source 0 adds 510
            // to the common bits.
            QV_TRY_STREAM(stream.WriteUInt32(common | (GetBits(effect.parameters, kRangeBits) << 1)
                | GetBits(effect.parameters, kSourceBits)));
        } else {
            // An overlay stores just its blend mode, in the upper four bits of the byte. Filter,
            // size and spread do not apply to it and come back as zero.
            QV_TRY_STREAM(
                stream.WriteUInt8(uint8_t(GetBits(effect.parameters, kBlendModeBits) << 4)));
        }
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVBitmapEffectsRead(QVBitmapEffects*& x_holder, QVObjectInputStream& stream)
{
    uint16_t length = 0;
    uint16_t mask = 0;
    QV_TRY_STREAM(stream.ReadUInt16(length));
    QV_TRY_STREAM(stream.ReadUInt16(mask));
    // The effects are gathered in a local record, so an early return on a stream error has not
    // touched the holder. Clearing it gives absent effects and unread fields the value zero.
    QVBitmapEffects record;
    std::memset(&record, 0, sizeof record);
    record.mask = mask;
    uint32_t consumed = kHeaderBytes;
    for (QVBitmapEffectKind kind : kStoredOrder) {
        // Unknown mask bits are never visited by this loop. Any bytes belonging to them remain in
        // the difference between length and consumed.
        if (!Has(&record, kind)) continue;
        QVBitmapEffect& effect = record.effects[kind];
        uint32_t packed = 0;
        QV_TRY_STREAM(stream.ReadUInt32(effect.colour));
        if ((kShadowKinds >> kind) & 1) {
            uint16_t distance = 0;
            QV_TRY_STREAM(stream.ReadUInt32(packed));
            QV_TRY_STREAM(stream.ReadUInt16(distance));
            // The angle sits in the low nine bits of the stored word and moves up to bits 23-31.
            effect.parameters
                = UnpackCommon(packed) | ((packed & kAngleBits.mask) << kAngleBits.shift);
            // Undoes the writer's shift: 11 gives distance 5 and knockout 1. The largest result is
            // 32767, the limit of the field.
            effect.distance = distance >> 1;
            effect.flags = uint8_t(distance & kKnockoutFlag);
        } else if ((kGlowKinds >> kind) & 1) {
            QV_TRY_STREAM(stream.ReadUInt32(packed));
            effect.parameters = UnpackCommon(packed)
                | (((packed >> 1) & kRangeBits.mask) << kRangeBits.shift)
                | ((packed & 1) << kSourceBits.shift);
        } else {
            uint8_t mode = 0;
            QV_TRY_STREAM(stream.ReadUInt8(mode));
            effect.parameters = uint32_t(mode >> 4) << kBlendModeBits.shift;
        }
        consumed += StoredBytes(kind);
    }
    // A length shorter than the effects it announces is damage; a longer one
    // holds what a later format added, which is skipped.
    if (length < consumed) return kQVStreamStatusError;
    // Reading into null discards the surplus, which leaves the stream at the end of this block.
    // With a lone drop shadow consumed is 14, so a length of 16 skips two bytes.
    if (length > consumed) QV_TRY_STREAM(stream.Read(nullptr, length - consumed));
    QVBitmapEffects* copy = nullptr;
    // With no known effect the holder becomes null instead of pointing to an empty record.
    if ((record.mask & kAllKinds) != 0)
        QVBitmapEffectsAssign(copy, &record); // no copy: the control simply has no effects
    QVBitmapEffectsFree(x_holder);
    x_holder = copy;
    return kQVStreamStatusNormal;
}

void QVBitmapEffectGetShadowOffset(const QVBitmapEffect& shadow, int32_t& r_dx, int32_t& r_dy)
{
    double angle = double(GetBits(shadow.parameters, kAngleBits)) * M_PI / 180.0;
    double distance = double(shadow.distance & kMaximumDistance);
    // Adding 0.5 and taking the floor rounds to the nearest pixel, also below zero: -5 + 0.5 =
    // -4.5 gives -5, where a bare cast would give -4. Angle 60 at distance 5 gives 2.5 and 4.33,
    // so the offset is (3, 4).
    r_dx = int32_t(std::floor(std::cos(angle) * distance + 0.5));
    r_dy = int32_t(std::floor(std::sin(angle) * distance + 0.5));
}

// The inner effects and the overlay stay inside the rectangle and are not consulted. With the
// default drop shadow, (0, 0, 100, 50) moves by (3, 4) to (3, 4, 103, 54), grows by 5 to (-2, -1,
// 108, 59), and that already covers the original.
QVRectangle QVBitmapEffectsExpandRect(const QVBitmapEffects* effects, const QVRectangle& rect)
{
    QVRectangle result = rect;
    if (const QVBitmapEffect* shadow = QVBitmapEffectsGet(effects, kQVBitmapEffectDropShadow)) {
        int32_t dx, dy;
        QVBitmapEffectGetShadowOffset(*shadow, dx, dy);
        result = QVUtilRectangleUnion(
            result, Grow(QVUtilRectangleOffset(rect, dx, dy), SizeOf(*shadow)));
    }
    // The glow grows from the original rectangle, not from the result, because it surrounds the
    // control and not its shadow.
    if (const QVBitmapEffect* glow = QVBitmapEffectsGet(effects, kQVBitmapEffectOuterGlow))
        result = QVUtilRectangleUnion(result, Grow(rect, SizeOf(*glow)));
    return result;
}

// Works backwards from the clip to the content that feeds it. For a layer (0, 0, 100, 100), clip
// (90, 90, 100, 100) and a default drop shadow, the clip moves to (87, 86, 97, 96), grows to (82,
// 81, 102, 101), and the result after joining and trimming is (82, 81, 100, 100).
QVRectangle QVBitmapEffectsComputeClip(
    const QVBitmapEffects* effects, const QVRectangle& layer, const QVRectangle& clip)
{
    QVRectangle reach = QVUtilRectangleIntersect(clip, layer);
    for (QVBitmapEffectKind kind : { kQVBitmapEffectDropShadow, kQVBitmapEffectInnerShadow }) {
        const QVBitmapEffect* shadow = QVBitmapEffectsGet(effects, kind);
        if (shadow == nullptr) continue;
        int32_t dx, dy;
        QVBitmapEffectGetShadowOffset(*shadow, dx, dy);
        // Content at p casts its shadow at p + (dx, dy), so the clip is moved by the opposite
        // offset to find the source. It is then grown by the size, since the blur draws on pixels
        // that far around.
        QVRectangle source = QVUtilRectangleIntersect(QVUtilRectangleOffset(clip, -dx, -dy), layer);
        reach = QVUtilRectangleUnion(reach, Grow(source, SizeOf(*shadow)));
    }
    for (QVBitmapEffectKind kind : { kQVBitmapEffectOuterGlow, kQVBitmapEffectInnerGlow }) {
        const QVBitmapEffect* glow = QVBitmapEffectsGet(effects, kind);
        if (glow != nullptr)
            reach = QVUtilRectangleUnion(
                reach, Grow(QVUtilRectangleIntersect(layer, clip), SizeOf(*glow)));
    }
    // Growing can pass the layer's edges, where there is no content, so the result is cut back to
    // the layer.
    return QVUtilRectangleIntersect(layer, reach);
}

// Changes the record in place, so a caller that needs the unscaled values must keep a copy. Angle,
// spread and range are left as they are.
void QVBitmapEffectsScale(QVBitmapEffects* effects, uint32_t factor)
{
    if (effects == nullptr) return;
    for (uint32_t k = 0; k < kQVBitmapEffectKindCount; ++k) {
        QVBitmapEffectKind kind = QVBitmapEffectKind(k);
        if (!Has(effects, kind)) continue;
        QVBitmapEffect& effect = effects->effects[kind];
        bool changed = false;
        // The product is formed in 64 bits and limited before it is narrowed; in 32 bits a large
        // factor could wrap to a small size. Size 100 times 3 becomes 255, not 300.
        uint64_t size = uint64_t(SizeOf(effect)) * factor;
        QVBitmapEffectSetField(effect, kQVBitmapEffectFieldSize,
            uint32_t(std::min<uint64_t>(size, kMaximumByte)), changed);
        if ((kShadowKinds >> kind) & 1) {
            uint64_t distance = uint64_t(effect.distance) * factor;
            effect.distance = uint32_t(std::min<uint64_t>(distance, kMaximumDistance));
        }
    }
}
