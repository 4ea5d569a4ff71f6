// Canvas effects: the defaults of an effect type, properties that apply to
// some types only, the property array's keys and value kinds, and the record
// a layer with the effect hands to the graphics layer.

#include "CanvasTestSupport.h"

#include "QVCanvas.h"
#include "QVCanvasInternal.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVValue.h"

#include <gtest/gtest.h>

namespace {

// The type codes the makers take. The texts checked below tie 1 to "inner shadow", 2 to "outer
// shadow" and 3 to "inner glow".
enum { kInnerShadow = 1, kOuterShadow = 2, kInnerGlow = 3 };

TEST(CanvasEffect, AnOuterShadowHasItsDefaults)
{
    QVAutoValueRef effect;
    ASSERT_TRUE(QVCanvasEffectMake(kOuterShadow, effect.Out()));
    QVAutoString text;
    ASSERT_TRUE(QVCanvasEffectGetBlendModeAsString(effect, text.Out()));
    EXPECT_EQ(Utf8(text), "source over");
    ASSERT_TRUE(QVCanvasEffectGetTypeAsString(effect, text.Out()));
    EXPECT_EQ(Utf8(text), "outer shadow");
    QVAutoValueRef color;
    ASSERT_TRUE(QVCanvasEffectGetColor(effect, color.Out()));
    // Compares pointers: a new effect holds the shared default colour itself, not an equal copy.
    EXPECT_EQ(color.Get(), QVCanvasDefaultColor());
    // Each variable starts at something other than the default expected for it, spread at 1 and
    // knockout at false for instance. A getter that returned true without writing its result would
    // therefore be noticed.
    float size = 0, spread = 1, distance = 0, angle = 0;
    bool knockout = false;
    ASSERT_TRUE(QVCanvasEffectGetSize(effect, &size));
    ASSERT_TRUE(QVCanvasEffectGetSpread(effect, &spread));
    ASSERT_TRUE(QVCanvasEffectGetDistance(effect, &distance));
    ASSERT_TRUE(QVCanvasEffectGetAngle(effect, &angle));
    ASSERT_TRUE(QVCanvasEffectGetKnockOut(effect, &knockout));
    EXPECT_EQ((std::vector<float> { size, spread, distance, angle }),
        (std::vector<float> { 5, 0, 5, 60 }));
    EXPECT_TRUE(knockout);
}

// Each refused call is followed by CatchError, which clears the pending error, so every message
// checked comes from the call just before it.
TEST(CanvasEffect, PropertiesOfOtherTypesAreNotAvailable)
{
    // A plain reference instead of a holder, because the setters take its address and may put
    // another value there. Whatever it points to at the end is released by hand.
    QVValueRef glow = nullptr;
    ASSERT_TRUE(QVCanvasEffectMake(kInnerGlow, &glow));
    float distance = 0;
    EXPECT_FALSE(QVCanvasEffectGetDistance(glow, &distance));
    EXPECT_EQ(CatchError().message, "Property \"distance\" not valid for effect type inner glow");
    QVValueRef before = glow;
    EXPECT_FALSE(QVCanvasEffectSetKnockOut(false, &glow));
    EXPECT_EQ(CatchError().message, "Property \"knockout\" not valid for effect type inner glow");
    // A refused setter must leave the caller's variable pointing at the very value it had.
    EXPECT_EQ(glow, before);
    EXPECT_FALSE(QVCanvasEffectSetSourceAsString(Text("middle"), &glow));
    EXPECT_EQ(CatchError().message, "Invalid value for effect property \"source\" - middle");
    // The source is accepted in any case but not stored as typed: "CENTER" reads back as "center".
    ASSERT_TRUE(QVCanvasEffectSetSourceAsString(Text("CENTER"), &glow));
    QVAutoString source;
    ASSERT_TRUE(QVCanvasEffectGetSourceAsString(glow, source.Out()));
    EXPECT_EQ(Utf8(source), "center");
    QVValueRelease(glow);
}

// The value is only borrowed. The holders in the test own the string and the number and outlive
// the table.
struct ArrayCase {
    const char* key;
    QVValueRef value;
    const char* message; // null: accepted
};

TEST(CanvasEffect, PropertyArraysCheckTheirKeysAndTheKindsOfTheirValues)
{
    QVAutoString multiply = Text("MULTIPLY");
    QVNameRef multiply_name = QVNAME("multiply");
    QVAutoValue<QVNumberRef> number;
    ASSERT_TRUE(QVNumberCreateWithReal(7.5, number.Out()));
    // The key is found whatever its case, as "Blend Mode" shows. The value's kind counts too: the
    // name multiply is refused where the string "MULTIPLY" is accepted, and size takes a number
    // but no string. The knockout row has a known key and still fails, because that property does
    // not apply to an inner shadow.
    const ArrayCase kCases[] = {
        { "Blend Mode", multiply.Get(), nullptr },
        { "blend mode", multiply_name,
            "Invalid value for effect property \"blend mode\" - multiply" },
        { "opacity", number.Get(), "Unrecognised effect property \"opacity\"." },
        { "size", multiply.Get(), "Invalid value for effect property \"size\" - MULTIPLY" },
        { "size", number.Get(), nullptr },
        { "knockout", kQVTrue, "Property \"knockout\" not valid for effect type inner shadow" },
    };
    for (const ArrayCase& c : kCases) {
        // A new array for each case holds just the one key, so a refusal can only come from that
        // key or its value.
        QVAutoArray properties;
        ASSERT_TRUE(QVArrayCreateMutable(properties.Out()));
        ASSERT_TRUE(QVArrayStoreValue(properties, false, QVNAME(c.key), c.value));
        QVAutoValueRef effect;
        bool made = QVCanvasEffectMakeWithPropertyArray(kInnerShadow, properties, effect.Out());
        EXPECT_EQ(made, c.message == nullptr) << c.key;
        if (c.message != nullptr) {
            EXPECT_EQ(CatchError().message, c.message) << c.key;
        }
    }

    QVAutoArray properties;
    ASSERT_TRUE(QVArrayCreateMutable(properties.Out()));
    ASSERT_TRUE(QVArrayStoreValue(properties, false, QVNAME("Blend Mode"), multiply.Get()));
    QVAutoValueRef effect;
    ASSERT_TRUE(QVCanvasEffectMakeWithPropertyArray(kInnerShadow, properties, effect.Out()));
    // Reads the blend mode back through the layer's record, which shows that the upper-case text
    // was really applied and not merely accepted.
    EXPECT_EQ(QVCanvasEffectToLayerEffects(effect).inner_shadow.blend_mode, kQVGBlendModeMultiply);
}

// Angle 90 and distance 10 give an offset of 10 * cos 90 = 0 across and 10 * sin 90 = 10 down the
// y axis, compared with a tolerance because the sine and cosine are not exact in floating point.
TEST(CanvasEffect, TheLayersRecordHasTheOffsetsAndTheSpreadKeptInRange)
{
    QVValueRef shadow = nullptr;
    ASSERT_TRUE(QVCanvasEffectMake(kOuterShadow, &shadow));
    ASSERT_TRUE(QVCanvasEffectSetAngle(90, &shadow));
    ASSERT_TRUE(QVCanvasEffectSetDistance(10, &shadow));
    ASSERT_TRUE(QVCanvasEffectSetSpread(2, &shadow));
    QVGLayerEffects effects = QVCanvasEffectToLayerEffects(shadow);
    EXPECT_TRUE(effects.has_drop_shadow);
    // One effect sets one flag in the record; the flags of the other kinds have to stay off.
    EXPECT_FALSE(effects.has_inner_shadow || effects.has_color_overlay || effects.has_inner_glow
        || effects.has_outer_glow);
    EXPECT_NEAR(effects.drop_shadow.x_offset, 0, 1e-5);
    EXPECT_NEAR(effects.drop_shadow.y_offset, 10, 1e-5);
    // The limit of 0 to 1 is applied only when the record is made. The effect itself keeps what
    // was set: 2 reads back as 2 below but goes into the record as 1, and -1 goes in as 0.
    EXPECT_EQ(effects.drop_shadow.spread, 1);
    EXPECT_EQ(effects.drop_shadow.knockout, 1);
    EXPECT_EQ(effects.drop_shadow.color, 0xff000000u);
    float spread = 0;
    ASSERT_TRUE(QVCanvasEffectGetSpread(shadow, &spread));
    EXPECT_EQ(spread, 2);
    ASSERT_TRUE(QVCanvasEffectSetSpread(-1, &shadow));
    EXPECT_EQ(QVCanvasEffectToLayerEffects(shadow).drop_shadow.spread, 0);
    QVValueRelease(shadow);

    QVAutoValueRef glow;
    ASSERT_TRUE(QVCanvasEffectMake(kInnerGlow, glow.Out()));
    effects = QVCanvasEffectToLayerEffects(glow);
    EXPECT_TRUE(effects.has_inner_glow);
    // No source has been set on this glow, so this is what the default source turns into.
    EXPECT_EQ(effects.inner_glow.inverted, 1);
    EXPECT_EQ(effects.outer_glow.color, 9u);
}

} // namespace
