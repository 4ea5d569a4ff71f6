// Language charsets, Windows charset pairs, statistics steps and range lists.

#include "QVArray.h"
#include "QVCharset.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>
#include <vector>

TEST(QVCharset, NamesAndWindowsPairs)
{
    EXPECT_EQ(QVCharsetFromName(QVNAME("GrEeK")), 12u);
    EXPECT_EQ(QVCharsetFromName(QVNAME("w")), 17u);
    EXPECT_EQ(QVCharsetFromName(QVNAME("unicode")), 17u);
    EXPECT_EQ(QVCharsetFromName(QVNAME("klingon")), 0u);
    EXPECT_TRUE(QVStringIsEqualToCString(QVNameGetString(QVCharsetToName(17)), "unicode", 0));
    EXPECT_TRUE(QVStringIsEqualToCString(QVNameGetString(QVCharsetToName(0)), "ansi", 0));
    EXPECT_TRUE(QVNameIsEmpty(QVCharsetToName(99)));
    EXPECT_EQ(QVCharsetFromWindowsCharset(1), 0u);
    EXPECT_EQ(QVCharsetFromWindowsCharset(181), 6u);
    EXPECT_EQ(QVCharsetToWindowsCharset(0), 0u);
    EXPECT_EQ(QVCharsetToWindowsCharset(5), 178u);
    EXPECT_EQ(QVCharsetToWindowsCharset(17), 0u);

    struct Case {
        QVChar unit;
        uint32_t charset;
    } cases[] = { { 0x41, 0 }, { 0x150, 12 }, { 0x627, 5 }, { 0x416, 7 }, { 0x3B1, 12 },
        { 0x5D0, 6 }, { 0xE01, 14 }, { 0x1F10, 12 }, { 0xAC00, 4 }, { 0x4E00, 2 } };
    for (const Case& c : cases)
        EXPECT_EQ(QVCharsetOfCodeUnit(c.unit), c.charset) << std::hex << int(c.unit);
}

TEST(QVCharset, StatisticsSteps)
{
    double values[] = { 4, 1, 16 };
    double sum = 0, maximum = 0, minimum = 0, geometric = 0, deviation = 0;
    QVArrayRef median = nullptr;
    QVArrayCreateMutable(&median);
    for (uint32_t index = 0; index < 3; index++) {
        QVUtilStatisticsAccumulate(216, index, sum, values[index], 0, nullptr);
        QVUtilStatisticsAccumulate(121, index, maximum, values[index], 0, nullptr);
        QVUtilStatisticsAccumulate(130, index, minimum, values[index], 0, nullptr);
        QVUtilStatisticsAccumulate(88, index, geometric, values[index], 3, nullptr);
        QVUtilStatisticsAccumulate(167, index, deviation, values[index], 7, nullptr);
        QVUtilStatisticsAccumulate(125, index + 1, sum, values[index], 0, median);
    }
    EXPECT_EQ(sum, 21);
    EXPECT_EQ(maximum, 16);
    EXPECT_EQ(minimum, 1);
    EXPECT_NEAR(geometric, 4, 1e-12);
    EXPECT_EQ(deviation, 9 + 36 + 81);
    EXPECT_EQ(QVArrayGetCount(median), 3u);
    QVValueRelease(median);
}

TEST(QVCharset, RangeLists)
{
    struct Case {
        int32_t start, end;
        std::vector<QVRangeListEntry> after;
    } cases[] = {
        { 5, 7, { { 1, 3 }, { 5, 7 }, { 9, 12 } } },
        { 4, 8, { { 1, 12 } } },
        { 13, 13, { { 1, 3 }, { 9, 13 } } },
        { -5, -2, { { -5, -2 }, { 1, 3 }, { 9, 12 } } },
        { 0, 20, { { 0, 20 } } },
    };
    for (const Case& c : cases) {
        QVRangeListEntry* array = nullptr;
        uint32_t count = 0;
        QVUtilRangeListInsert(array, count, 9, 12);
        QVUtilRangeListInsert(array, count, 1, 3);
        ASSERT_TRUE(QVUtilRangeListInsert(array, count, c.start, c.end));
        ASSERT_EQ(count, c.after.size());
        for (uint32_t index = 0; index < count; index++) {
            EXPECT_EQ(array[index].start, c.after[index].start);
            EXPECT_EQ(array[index].end, c.after[index].end);
        }
        for (const QVRangeListEntry& entry : c.after) {
            EXPECT_TRUE(QVUtilRangeListContains(array, count, entry.start));
            EXPECT_TRUE(QVUtilRangeListContains(array, count, entry.end));
            EXPECT_FALSE(QVUtilRangeListContains(array, count, entry.end + 1));
        }
        QVMemoryDeallocate(array);
    }
}

TEST(QVCharset, SmallTextHelpers)
{
    const char* pointer = " \t x";
    uint32_t count = 4;
    QVUtilSkipSpaces(pointer, count);
    EXPECT_EQ(*pointer, 'x');
    EXPECT_EQ(count, 1u);
    QVStringRef text = nullptr;
    ASSERT_TRUE(QVUtilColorToString(0xFF008000, 0x1234, text));
    EXPECT_TRUE(QVStringIsEqualToCString(text, "255,128,18", 0));
    QVValueRelease(text);
}
