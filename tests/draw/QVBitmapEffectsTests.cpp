// Bitmap effects: fields and their limits, the defaults a setter starts from,
// the stored form (its bytes, what later formats add, damage), and the
// rectangles the effects reach.
#include "QVBitmapEffects.h"

#include "QVObjectStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes out, because the callers close the stream straight afterwards and its memory
// goes with it.
Bytes StreamBytes(QVByteStream* stream)
{
    auto* start = static_cast<const uint8_t*>(stream->GetFilePointer());
    return Bytes(start, start + stream->GetFileSize());
}

// The inner scope ends the output object before the stream is read and closed. The checks are
// EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and cannot be
// used in a function that returns one.
Bytes Store(const QVBitmapEffects* effects)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    {
        QVObjectOutputStream output(stream);
        EXPECT_EQ(QVBitmapEffectsWrite(effects, output), kQVStreamStatusNormal);
        EXPECT_EQ(output.Flush(), kQVStreamStatusNormal);
    }
    Bytes bytes = StreamBytes(stream);
    QVByteStreamClose(&stream);
    return bytes;
}

// Hands the status back instead of checking it, so the same helper serves good and damaged bytes.
// The holder may already own a record; a failed read must leave that one in place.
QVStreamStatus Load(const Bytes& bytes, QVBitmapEffects*& x_holder)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
    QVStreamStatus status;
    {
        QVObjectInputStream input(stream, uint32_t(bytes.size()), 8100);
        status = QVBitmapEffectsRead(x_holder, input);
    }
    QVByteStreamClose(&stream);
    return status;
}

// Frees the record even when an ASSERT leaves the test early. The pointer may be null by then. Do
// not copy a Holder: both copies would free the same record.
struct Holder {
    QVBitmapEffects* effects = nullptr;
    ~Holder() { QVBitmapEffectsFree(effects); }
};

TEST(QVBitmapEffects, FieldsAreLimitedAndReportChanges)
{
    struct Case {
        QVBitmapEffectField field;
        uint32_t value;
        uint32_t stored;
    };
    // The angle wraps, 450 - 360 = 90, while size, opacity and distance stop at their largest
    // value. Every value here must also differ from the drop shadow's default once limited, or the
    // check for a reported change would fail.
    const Case cases[] = {
        { kQVBitmapEffectFieldAngle, 450, 90 },
        { kQVBitmapEffectFieldSize, 300, 255 },
        { kQVBitmapEffectFieldDistance, 40000, 32767 },
        { kQVBitmapEffectFieldOpacity, 300, 255 },
        { kQVBitmapEffectFieldSpread, 17, 17 },
        { kQVBitmapEffectFieldKnockout, 0, 0 },
        { kQVBitmapEffectFieldBlendMode, 6, 6 },
    };
    for (const Case& c : cases) {
        QVBitmapEffect effect = QVBitmapEffectMakeDefault(kQVBitmapEffectDropShadow);
        bool changed = false;
        QVBitmapEffectSetField(effect, c.field, c.value, changed);
        EXPECT_EQ(QVBitmapEffectGetField(effect, c.field), c.stored)
            << QVBitmapEffectFieldName(c.field);
        EXPECT_TRUE(changed) << QVBitmapEffectFieldName(c.field);
        changed = false;
        // The comparison is made on the limited value: 450 is given again, but the stored 90 does
        // not change and no change is reported.
        QVBitmapEffectSetField(effect, c.field, c.value, changed);
        EXPECT_FALSE(changed) << "the same value again, " << QVBitmapEffectFieldName(c.field);
    }

    // The colour and the opacity share a word without disturbing each other.
    QVBitmapEffect effect = QVBitmapEffectMakeDefault(kQVBitmapEffectInnerGlow);
    // The default opacity is 0xBF, in the top byte. Setting the colour replaces the low 24 bits,
    // and setting opacity 16 replaces just the top byte with 0x10.
    bool changed = false;
    QVBitmapEffectSetField(effect, kQVBitmapEffectFieldColor, 0x123456, changed);
    EXPECT_EQ(effect.colour, 0xBF123456u);
    QVBitmapEffectSetField(effect, kQVBitmapEffectFieldOpacity, 16, changed);
    EXPECT_EQ(effect.colour, 0x10123456u);
}

TEST(QVBitmapEffects, FieldTableAndEnumerations)
{
    // Lookup ignores case and tells two failures apart: a name that no kind has, such as "hue",
    // and a known field that this kind lacks, such as an outer glow's angle.
    QVBitmapEffectField field;
    EXPECT_EQ(QVBitmapEffectFindField("ANGLE", kQVBitmapEffectDropShadow, field),
        QVBitmapEffectFieldLookup::kFound);
    EXPECT_EQ(field, kQVBitmapEffectFieldAngle);
    EXPECT_EQ(QVBitmapEffectFindField("angle", kQVBitmapEffectOuterGlow, field),
        QVBitmapEffectFieldLookup::kNotOfThisKind);
    EXPECT_EQ(QVBitmapEffectFindField("hue", kQVBitmapEffectOuterGlow, field),
        QVBitmapEffectFieldLookup::kUnknownName);
    EXPECT_EQ(QVBitmapEffectFindField("distance", kQVBitmapEffectInnerGlow, field),
        QVBitmapEffectFieldLookup::kNotOfThisKind);
    EXPECT_EQ(QVBitmapEffectFindField("size", kQVBitmapEffectColorOverlay, field),
        QVBitmapEffectFieldLookup::kNotOfThisKind);

    // A drop shadow's fields, in table order.
    std::vector<std::string> names;
    for (uint32_t i = 0; i < kQVBitmapEffectFieldCount; ++i)
        if (QVBitmapEffectFieldIsOfKind(QVBitmapEffectField(i), kQVBitmapEffectDropShadow))
            names.push_back(QVBitmapEffectFieldName(QVBitmapEffectField(i)));
    EXPECT_EQ(names,
        (std::vector<std::string> { "color", "opacity", "blendmode", "filter", "size", "spread",
            "knockout", "distance", "angle" }));

    // The 99 cannot be mistaken for a result, so the 6 must come from the call.
    uint32_t code = 99;
    EXPECT_TRUE(QVBitmapEffectFindCode(kQVBitmapEffectFieldBlendMode, "ColorDodge", code));
    EXPECT_EQ(code, 6u);
    EXPECT_FALSE(QVBitmapEffectFindCode(kQVBitmapEffectFieldFilter, "blur", code));
    EXPECT_STREQ(QVBitmapEffectCodeName(kQVBitmapEffectFieldSource, 1), "center");
    // The blend mode codes have gaps, so a caller printing a name must be ready for null.
    EXPECT_EQ(QVBitmapEffectCodeName(kQVBitmapEffectFieldBlendMode, 2), nullptr);
}

TEST(QVBitmapEffects, RecordExistsOnlyWhileAnEffectDoes)
{
    // No effects is represented by a null pointer, not by a record with an empty mask, and the
    // functions here take that null. The first Put creates the record.
    Holder holder;
    EXPECT_TRUE(QVBitmapEffectsIsContained(holder.effects));
    EXPECT_FALSE(QVBitmapEffectsRemove(holder.effects, kQVBitmapEffectInnerShadow))
        << "nothing to remove";
    ASSERT_TRUE(QVBitmapEffectsPut(holder.effects, kQVBitmapEffectInnerShadow,
        QVBitmapEffectMakeDefault(kQVBitmapEffectInnerShadow)));
    EXPECT_TRUE(QVBitmapEffectsIsContained(holder.effects)) << "an inner effect stays inside";
    ASSERT_TRUE(QVBitmapEffectsPut(holder.effects, kQVBitmapEffectOuterGlow,
        QVBitmapEffectMakeDefault(kQVBitmapEffectOuterGlow)));
    EXPECT_FALSE(QVBitmapEffectsIsContained(holder.effects));

    Holder copy;
    // Assign makes a separate record, so the removals from the holder below leave the copy alone.
    // Assigning null empties the copy.
    ASSERT_TRUE(QVBitmapEffectsAssign(copy.effects, holder.effects));
    EXPECT_NE(copy.effects, holder.effects);
    EXPECT_EQ(copy.effects->mask, holder.effects->mask);

    EXPECT_TRUE(QVBitmapEffectsRemove(holder.effects, kQVBitmapEffectOuterGlow));
    EXPECT_NE(holder.effects, nullptr);
    EXPECT_TRUE(QVBitmapEffectsRemove(holder.effects, kQVBitmapEffectInnerShadow));
    EXPECT_EQ(holder.effects, nullptr) << "the last effect takes the record with it";
    ASSERT_TRUE(QVBitmapEffectsAssign(copy.effects, nullptr));
    EXPECT_EQ(copy.effects, nullptr);
}

TEST(QVBitmapEffects, StoredForm)
{
    Holder holder;
    ASSERT_TRUE(QVBitmapEffectsPut(holder.effects, kQVBitmapEffectDropShadow,
        QVBitmapEffectMakeDefault(kQVBitmapEffectDropShadow)));
    EXPECT_EQ(QVBitmapEffectsMeasure(holder.effects), 14u);
    // The first two bytes are the length of the whole record including themselves, 0x0E = 14, and
    // the next two the mask of the kinds present. That 4-byte header is followed by 10 bytes for
    // the drop shadow.
    EXPECT_EQ(Store(holder.effects),
        (Bytes { 0x00, 0x0E, 0x00, 0x01, 0xBF, 0, 0, 0, 0x06, 0x0A, 0x00, 0x3C, 0x00, 0x0B }));

    // Every kind, with values in every field, round-trips.
    for (uint32_t k = 0; k < kQVBitmapEffectKindCount; ++k) {
        QVBitmapEffectKind kind = QVBitmapEffectKind(k);
        QVBitmapEffect effect = QVBitmapEffectMakeDefault(kind);
        bool changed = false;
        // Indexed by field number, so a new field needs its value at the matching place. The
        // values lie within the limits, otherwise the stored one would already differ from the one
        // given.
        const uint32_t values[kQVBitmapEffectFieldCount]
            = { 0x102030, 77, 9, 2, 200, 33, 99, 0, 1234, 359, 1 };
        for (uint32_t f = 0; f < kQVBitmapEffectFieldCount; ++f)
            if (QVBitmapEffectFieldIsOfKind(QVBitmapEffectField(f), kind))
                QVBitmapEffectSetField(effect, QVBitmapEffectField(f), values[f], changed);
        ASSERT_TRUE(QVBitmapEffectsPut(holder.effects, kind, effect));
    }
    // The two shadows take 10 bytes each, the two glows 8 and the colour overlay 5; with the
    // header that makes 45.
    EXPECT_EQ(QVBitmapEffectsMeasure(holder.effects), 4u + 2 * 10 + 2 * 8 + 5);
    Bytes bytes = Store(holder.effects);
    ASSERT_EQ(bytes.size(), 45u);
    Holder read;
    ASSERT_EQ(Load(bytes, read.effects), kQVStreamStatusNormal);
    for (uint32_t k = 0; k < kQVBitmapEffectKindCount; ++k) {
        for (uint32_t f = 0; f < kQVBitmapEffectFieldCount; ++f) {
            if (!QVBitmapEffectFieldIsOfKind(QVBitmapEffectField(f), QVBitmapEffectKind(k)))
                continue;
            EXPECT_EQ(QVBitmapEffectGetField(read.effects->effects[k], QVBitmapEffectField(f)),
                QVBitmapEffectGetField(holder.effects->effects[k], QVBitmapEffectField(f)))
                << "kind " << k << " field " << QVBitmapEffectFieldName(QVBitmapEffectField(f));
        }
    }
}

TEST(QVBitmapEffects, ReadingLaterAndDamagedForms)
{
    // A colour overlay, then three bytes a later format added, then the next record's byte.
    const Bytes longer = { 0x00, 0x0C, 0x00, 0x30, 0x80, 0x11, 0x22, 0x33, 0x10, 0xAA, 0xBB, 0xCC };
    Holder holder;
    // The length of 12 covers the header, the overlay's 5 bytes and the 3 added ones, which the
    // reader has to skip to end at the right place. Mask 0x30 is the overlay's bit 4 plus bit 5,
    // which stands for no kind known here.
    ASSERT_EQ(Load(longer, holder.effects), kQVStreamStatusNormal);
    ASSERT_NE(holder.effects, nullptr);
    EXPECT_EQ(holder.effects->mask, 0x30u) << "unknown bits stay";
    EXPECT_EQ(holder.effects->effects[kQVBitmapEffectColorOverlay].colour, 0x80112233u);
    EXPECT_EQ(QVBitmapEffectGetField(holder.effects->effects[kQVBitmapEffectColorOverlay],
                  kQVBitmapEffectFieldBlendMode),
        1u);
    // The length is worked out afresh on writing, so it falls from 12 to 9 once the added bytes
    // are gone.
    EXPECT_EQ(
        Store(holder.effects), (Bytes { 0x00, 0x09, 0x00, 0x30, 0x80, 0x11, 0x22, 0x33, 0x10 }))
        << "written back with the unknown bits and no data";

    struct Damaged {
        const char* what;
        Bytes bytes;
    };
    // The first promises 14 bytes and has 7, the second claims 5 where header and overlay need 9,
    // and the third claims 32 with 9 present.
    const Damaged damaged[] = {
        { "cut inside an effect", { 0x00, 0x0E, 0x00, 0x01, 0xBF, 0, 0 } },
        { "a length shorter than the effects",
            { 0x00, 0x05, 0x00, 0x10, 0x80, 0x11, 0x22, 0x33, 0x10 } },
        { "extra bytes that are not there",
            { 0x00, 0x20, 0x00, 0x10, 0x80, 0x11, 0x22, 0x33, 0x10 } },
    };
    for (const Damaged& d : damaged) {
        // The holder still owns the record read above. Comparing the pointer shows that a failed
        // read neither frees nor replaces it.
        QVBitmapEffects* before = holder.effects;
        EXPECT_NE(Load(d.bytes, holder.effects), kQVStreamStatusNormal) << d.what;
        EXPECT_EQ(holder.effects, before) << d.what << ": the holder is unchanged";
    }
}

TEST(QVBitmapEffects, RectanglesTheEffectsReach)
{
    Holder holder;
    const QVRectangle control = { 0, 0, 100, 50 };
    EXPECT_EQ(QVBitmapEffectsExpandRect(holder.effects, control), control);
    QVBitmapEffect shadow = QVBitmapEffectMakeDefault(kQVBitmapEffectDropShadow);
    int32_t dx, dy;
    QVBitmapEffectGetShadowOffset(shadow, dx, dy);
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, 4);
    ASSERT_TRUE(QVBitmapEffectsPut(holder.effects, kQVBitmapEffectDropShadow, shadow));
    // The shadow lies at (3, 4) and is grown by 5 on each side: x runs from 3 - 5 = -2 to 103 + 5
    // = 108, y from -1 to 59. That already encloses the control's own rectangle.
    EXPECT_EQ(
        QVBitmapEffectsExpandRect(holder.effects, control), (QVRectangle { -2, -1, 110, 60 }));

    // A clip right of the layer: without effects nothing of the layer reaches
    // it; an outer glow of 5 reaches it from the layer's last 5 columns
    // when it overlaps, and the shadow brings in what falls onto it.
    const QVRectangle clip = { 100, 0, 20, 50 };
    Holder glow;
    EXPECT_TRUE(QVBitmapEffectsComputeClip(glow.effects, control, clip).IsEmpty());
    ASSERT_TRUE(QVBitmapEffectsPut(glow.effects, kQVBitmapEffectOuterGlow,
        QVBitmapEffectMakeDefault(kQVBitmapEffectOuterGlow)));
    EXPECT_TRUE(QVBitmapEffectsComputeClip(glow.effects, control, clip).IsEmpty())
        << "the glow grows only the part of the layer inside the clip";
    // This clip meets the layer in (90, 10, 10, 10). Grown by 5 that is (85, 5, 20, 20), and cut
    // back to the layer, which ends at 100, it becomes 15 wide.
    const QVRectangle overlapping = { 90, 10, 30, 10 };
    EXPECT_EQ(QVBitmapEffectsComputeClip(glow.effects, control, overlapping),
        (QVRectangle { 85, 5, 15, 20 }));
    // The shadow at (3, 4) grown by 5: clip (100, 0) moved back to (97, -4),
    // met with the layer (97, 0, 3, 46), grown to (92, -5, 13, 56).
    EXPECT_EQ(
        QVBitmapEffectsComputeClip(holder.effects, control, clip), (QVRectangle { 92, 0, 8, 50 }));

    // Scaling obeys the field limits. The distance goes from 5 to 500, then to 50000, which is
    // held at 32767; the size is already held at 255 after the first call.
    QVBitmapEffectsScale(holder.effects, 100);
    EXPECT_EQ(QVBitmapEffectGetField(
                  holder.effects->effects[kQVBitmapEffectDropShadow], kQVBitmapEffectFieldSize),
        255u);
    EXPECT_EQ(holder.effects->effects[kQVBitmapEffectDropShadow].distance, 500u);
    QVBitmapEffectsScale(holder.effects, 100);
    EXPECT_EQ(holder.effects->effects[kQVBitmapEffectDropShadow].distance, 32767u);
}

} // namespace
