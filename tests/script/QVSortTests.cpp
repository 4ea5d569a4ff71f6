// The item sort behind the card and paragraph sorts: keys computed one by
// one by each sort type, then a stable merge in either direction. Equal keys
// keep the input order ascending and descending alike.

#include "QVSort.h"

#include "QVExecContext.h"

#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SortCase {
    const char* label;
    uint32_t type;
    bool caseless;
    std::vector<std::string> values;
    std::string ascending; // the values in sorted order, joined by "/"
    std::string descending;
};

QVValueRef StringOf(const std::string& text)
{
    QVStringRef string = nullptr;
    QVStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), &string);
    return string;
}

// Sorts the values by the type and direction and joins them in their new
// order.
std::string SortedText(const SortCase& test, uint32_t direction)
{
    QVExecContext context;
    context.SetStringOptions(test.caseless ? uint32_t(kQVExecStringCaseless) : 0u);
    std::vector<QVSortItem> items;
    std::vector<QVValueRef> values;
    for (size_t index = 0; index < test.values.size(); index++) {
        values.push_back(StringOf(test.values[index]));
        EXPECT_TRUE(QVSortComputeKey(context, items, test.type, values.back(), nullptr));
        items.back().item = reinterpret_cast<void*>(index);
    }
    QVSortItems(items.data(), static_cast<uint32_t>(items.size()), direction, test.type,
        context.GetStringOptions());
    std::string text;
    for (size_t index = 0; index < items.size(); index++) {
        EXPECT_EQ(items[index].key, nullptr); // released by the sort
        if (index > 0) text += "/";
        text += test.values[reinterpret_cast<size_t>(items[index].item)];
    }
    for (QVValueRef value : values)
        QVValueRelease(value);
    return text;
}

TEST(QVSortItems, EveryKeyTypeSortsStablyBothWays)
{
    const SortCase kCases[] = {
        // Keys that are no numbers are the most negative number: first
        // ascending, last descending, in their input order both times.
        { "numeric", kQVSortTypeNumeric, true, { "10", "9", "", "x", "2", "2.0" },
            "/x/2/2.0/9/10", "10/9/2/2.0//x" },
        { "numeric runs", kQVSortTypeNumeric, true, { "3 apples", "  -1.5 pears", "1-2" },
            "1-2/  -1.5 pears/3 apples", "3 apples/  -1.5 pears/1-2" },
        // Caseless text keys are lower-cased: Apple and apple are equal.
        { "caseless text", kQVSortTypeText, true, { "b", "Apple", "apple", "a" },
            "a/Apple/apple/b", "b/Apple/apple/a" },
        { "case-sensitive text", kQVSortTypeText, false, { "b", "apple", "Apple", "a" },
            "Apple/a/apple/b", "b/apple/a/Apple" },
        { "binary", kQVSortTypeBinary, false, { "ab", "a", "b", "a" }, "a/a/ab/b", "b/ab/a/a" },
        { "international", kQVSortTypeInternational, true, { "b", "A", "a", "c" }, "A/a/b/c",
            "c/b/A/a" },
        // Texts that are no dates key as the most negative number.
        { "dateTime", kQVSortTypeDateTime, true,
            { "1/3/2024", "x", "1/2/2024", "", "1/2/2024 10:00" },
            "x//1/2/2024/1/2/2024 10:00/1/3/2024", "1/3/2024/1/2/2024 10:00/1/2/2024/x/" },
    };
    for (const SortCase& test : kCases) {
        EXPECT_EQ(SortedText(test, kQVSortAscending), test.ascending) << test.label;
        EXPECT_EQ(SortedText(test, kQVSortDescending), test.descending) << test.label;
    }
}

TEST(QVSortItems, FewerThanTwoItemsStillReleaseTheirKeys)
{
    const SortCase kSingle = { "one", kQVSortTypeText, true, { "only" }, "only", "only" };
    EXPECT_EQ(SortedText(kSingle, kQVSortAscending), "only");
    const SortCase kNone = { "none", kQVSortTypeNumeric, true, {}, "", "" };
    EXPECT_EQ(SortedText(kNone, kQVSortDescending), "");
}

bool NumberGoesFirst(const void* keys, uint32_t left, uint32_t right)
{
    const double* numbers = static_cast<const double*>(keys);
    return numbers[left] <= numbers[right];
}

TEST(QVSortMergeIndices, EqualKeysKeepTheLeftFirst)
{
    // An odd count, runs of equal keys across the halves.
    const double keys[] = { 2, 1, 2, 0, 1, 2, 0 };
    uint32_t indices[] = { 0, 1, 2, 3, 4, 5, 6 };
    uint32_t scratch[7];
    QVSortMergeIndices(indices, 7, scratch, NumberGoesFirst, keys);
    const uint32_t expected[] = { 3, 6, 1, 4, 0, 2, 5 };
    for (int index = 0; index < 7; index++)
        EXPECT_EQ(indices[index], expected[index]) << index;
}

} // namespace
