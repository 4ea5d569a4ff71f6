// Tests of the random generator, number formats, conversions and the
// per-run state.

#include "EngineTestSupport.h"

#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVRectangle.h"

#include "QVString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Pins the engine's utility functions to exact results: the random generator, the quarter-circle
// table, number formats, conversions and the saving of run state. Several of these work through
// state that outlasts a call: the generator takes its seed from g_properties, the tokenizer
// remembers its place in the text, and the state functions move the lock, the busy cursor and
// g_properties in and out of a snapshot. Tests that change such globals restore or clear them at
// the end.
TEST(QVUtilRandom, SeedZeroGivesTheKnownFirstValue)
{
    int32_t saved = g_properties.random_seed;
    g_properties.random_seed = 0;
    QVUtilRandomSeed();
    double first = QVUtilRandomNext();
    EXPECT_EQ(first, 0.17082803610628972);
    // One step of the 48-bit generator of drand48: seed 0 gives the state 0x330E, which is
    // multiplied, increased by 0xB and cut to 48 bits.
    uint64_t x = (0x5DEECE66Dull * 0x330E + 0xB) & ((1ull << 48) - 1);
    EXPECT_EQ(first, double(x) / double(1ull << 48));
    // The same seed repeats the sequence.
    double second = QVUtilRandomNext();
    QVUtilRandomSeed();
    EXPECT_EQ(QVUtilRandomNext(), first);
    EXPECT_EQ(QVUtilRandomNext(), second);
    g_properties.random_seed = saved;
}

TEST(QVUtilRandom, ScaledValuesStayInRange)
{
    for (int round = 0; round < 1000; round++) {
        EXPECT_EQ(QVUtilRandomScaled(1), 0);
        // A negative limit mirrors the range: -5 gives -4 to 0.
        int32_t negative = QVUtilRandomScaled(-5);
        EXPECT_GE(negative, -4);
        EXPECT_LE(negative, 0);
        int32_t value = QVUtilRandomScaled(6);
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 6);
    }
}

TEST(QVUtilRandom, QuarterCircleTable)
{
    EXPECT_EQ(g_quarterCircle[0], (QVPoint { 0, 0 }));
    EXPECT_EQ(g_quarterCircle[90], (QVPoint { 32767, 32767 }));
    // The sine of 30 degrees is one half, and 16383.5 loses its fraction.
    EXPECT_EQ(g_quarterCircle[30].x, 16383);
}

TEST(QVUtilNumberFormat, BuildAndParse)
{
    QVStringRef format;
    ASSERT_TRUE(QVUtilNumberFormatBuild(5, 2, 1, format));
    // Length 5 counts two digits, the point and two decimals; the one forced decimal is a 0, the
    // other a #.
    EXPECT_STREQ(QVStringGetCString(format), "00.0#");
    uint32_t length, decimals, forced;
    QVUtilNumberFormatParse(format, length, decimals, forced);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(decimals, 2u);
    EXPECT_EQ(forced, 1u);
    QVValueRelease(format);

    // A point with no decimals after it is left out of the length.
    QVUtilNumberFormatParse(QVSTR("0."), length, decimals, forced);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(decimals, 0u);
    QVUtilNumberFormatParse(QVSTR("000"), length, decimals, forced);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(decimals, 0u);

    // A format without decimals builds back to as many digits as it read.
    for (const char* text : { "0", "000", "00.0", "0.##" }) {
        SCOPED_TRACE(text);
        QVUtilNumberFormatParse(QVSTR(text), length, decimals, forced);
        ASSERT_TRUE(QVUtilNumberFormatBuild(length, decimals, forced, format));
        EXPECT_STREQ(QVStringGetCString(format), text);
        QVValueRelease(format);
    }
}

TEST(QVUtilConversions, WrapExtendedAndUnits)
{
    // (7 - 1) % 3 + 1 is 1; 0 and -1 come back unchanged.
    EXPECT_EQ(QVUtilWrapOneBased(7, 3), 1);
    EXPECT_EQ(QVUtilWrapOneBased(3, 3), 3);
    EXPECT_EQ(QVUtilWrapOneBased(-1, 3), -1);
    EXPECT_EQ(QVUtilWrapOneBased(0, 3), 0);
    // Exponent 0x400E less the bias 16383 is 15, so the top 16 mantissa bits, 0xAC44, read as the
    // integer 44100.
    const uint8_t rate[10] = { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(QVUtilReadExtended80(rate), 44100);
    const uint8_t zero[10] = {};
    EXPECT_EQ(QVUtilReadExtended80(zero), 0);
    const uint8_t infinite[10] = { 0xFF, 0xFF, 0x80 };
    EXPECT_EQ(QVUtilReadExtended80(infinite), -HUGE_VAL);
    EXPECT_EQ(QVUtilUnitFromUInt16(65535), 1.0);
    // 0.5 * 65535 is 32767.5, cut down rather than rounded.
    EXPECT_EQ(QVUtilUnitToUInt16(0.5), 32767);
}

TEST(QVUtilConversions, StringToIntegerLoose)
{
    int32_t value = 0;
    EXPECT_TRUE(QVUtilStringToIntegerLoose(QVSTR(" 42 rest"), value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(QVUtilStringToIntegerLoose(QVSTR("abc"), value));
}

TEST(QVUtilConversions, CStringTokenKeepsEmptyTokens)
{
    char text[] = "a,,b";
    EXPECT_STREQ(QVUtilCStringToken(text, ","), "a");
    // Unlike with strtok, the empty text between two commas counts as a token; an empty string has
    // none.
    EXPECT_STREQ(QVUtilCStringToken(nullptr, ","), "");
    EXPECT_STREQ(QVUtilCStringToken(nullptr, ","), "b");
    EXPECT_EQ(QVUtilCStringToken(nullptr, ","), nullptr);
    char empty[] = "";
    EXPECT_EQ(QVUtilCStringToken(empty, ","), nullptr);
}

TEST(QVUtilExecState, SaveResetRestoreKeepsLockMessages)
{
    g_messageLock = 1;
    g_properties.lock_recent = true;
    g_properties.drag_speed = 7;
    g_busyCursor = 1;
    QVExecStateSnapshot snapshot;
    QVUtilExecStateSave(snapshot);
    // Saving also clears the busy cursor, before the reset.
    EXPECT_EQ(g_busyCursor, 0);
    QVUtilExecStateReset(true);
    EXPECT_EQ(g_messageLock, 0);
    EXPECT_FALSE(g_properties.lock_recent);
    EXPECT_EQ(g_properties.drag_speed, 0);
    QVUtilExecStateRestore(snapshot);
    EXPECT_EQ(g_messageLock, 1);
    EXPECT_TRUE(g_properties.lock_recent);
    EXPECT_EQ(g_properties.drag_speed, 7);
    EXPECT_EQ(g_busyCursor, 1);
    QVUtilExecStateReset(true);
    g_busyCursor = 0;
}
