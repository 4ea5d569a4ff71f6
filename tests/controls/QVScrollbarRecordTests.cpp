// Scrollbar records saved and read back at the versions that change them:
// the values as shares of the range, the range's texts and number format,
// the sign rule of a descending range, the old files' focus-border shrink
// (clamped at 0 for a small rectangle), a second save to the same bytes,
// and a truncated record that fails.

#include "RecordTestSupport.h"

#include "QVScrollbar.h"

#include "QVControlClasses.h"
#include "QVOpaqueControl.h"

#include "QVStackFileVersion.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Loads a saved record the way a file reader would: the control class is chosen by the tag, the
// tag byte is dropped, and the rest goes to Load. The input must hold at least the tag. When
// r_left is given, ReadBytes fills it, and the zero appended below counts as one byte left over.
std::unique_ptr<QVScrollbar> Read(
    const Bytes& bytes, uint32_t version, QVStreamStatus& r_status, int64_t* r_left = nullptr)
{
    std::unique_ptr<QVScrollbar> scrollbar(
        QVScrollbarOf(QVControlCreateForTag(kQVRecordTagScrollbar)));
    // ASSERT macros return without a value, so a helper that returns a pointer has to use EXPECT
    // and then leave by itself.
    EXPECT_NE(scrollbar, nullptr);
    if (scrollbar == nullptr) return scrollbar;
    // A record is always followed by another record or the file's end byte.
    Bytes body(bytes.begin() + 1, bytes.end());
    body.push_back(0);
    r_status = ReadBytes(
        body, [&](QVByteStream* stream) { return scrollbar->Load(stream, version); }, r_left);
    return scrollbar;
}

// The result begins with the tag byte, which Read strips before loading.
Bytes Save(QVScrollbar& scrollbar, uint32_t version)
{
    return WriteBytes(
        [&](QVByteStream* stream) { return scrollbar.Save(stream, 0, false, version); });
}

// Takes the ends as text because the record keeps the range's texts as well as its numbers. A
// failed ASSERT here leaves this helper, not the test that called it.
void SetRange(QVScrollbar& scrollbar, const char* start, const char* end)
{
    for (bool is_start : { true, false }) {
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(is_start ? start : end, &text));
        ASSERT_TRUE(scrollbar.SetRangeEnd(is_start, text));
        QVValueRelease(text);
    }
}

// A scale from -50 to 150 with a format of two decimals, a quarter along.
std::unique_ptr<QVScrollbar> MakeScale()
{
    // Over the range's width of 200, position 0 is (0 + 50) / 200 = 0.25, the thumb 0.1, the line
    // step 0.0125 and the page step 0.125. A quarter of 65535 is 16383.75, not a whole step, so
    // the position cannot come back exactly.
    auto scrollbar = std::make_unique<QVScrollbar>();
    scrollbar->SetRectValue({ 10, 20, 200, 40 });
    scrollbar->SetStyleValue(kQVScrollbarStyleScale);
    SetRange(*scrollbar, "-50", "150");
    scrollbar->SetNumberFormat(6, 2, 2);
    scrollbar->SetThumbSizeValue(20);
    scrollbar->SetLineIncValue(2.5);
    scrollbar->SetPageIncValue(25);
    scrollbar->SetThumbPosition(0);
    scrollbar->SetFlagOn(kQVScrollbarFlagValuesSet);
    return scrollbar;
}

class ScrollbarRecords : public ::testing::TestWithParam<uint32_t> { };

TEST_P(ScrollbarRecords, ReadBackWithTheirValuesAndSaveToTheSameBytes)
{
    const uint32_t version = GetParam();
    std::unique_ptr<QVScrollbar> scale = MakeScale();
    const Bytes bytes = Save(*scale, version);
    ASSERT_EQ(bytes[0], kQVRecordTagScrollbar);
    QVStreamStatus status;
    // Starts at a value the check below rejects, so a count that was not filled in cannot pass.
    int64_t left = -1;
    std::unique_ptr<QVScrollbar> read = Read(bytes, version, status, &left);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    // The one byte left is the zero that Read appended: Load took the whole record and nothing
    // after it.
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(read->IsScale());
    // The ends are compared exactly, unlike the four values below, which may lose up to one step
    // of 200 / 65535, about 0.003.
    EXPECT_EQ(read->GetStartValue(), -50);
    EXPECT_EQ(read->GetEndValue(), 150);
    EXPECT_EQ(TextOf(read->GetStartText()), "-50");
    // A share is 200 / 65535 of a unit at most off.
    const double unit = 200.0 / 65535;
    EXPECT_NEAR(read->GetThumbPosition(), 0, unit);
    EXPECT_NEAR(read->GetThumbSize(), 20, unit);
    EXPECT_NEAR(read->GetLineInc(), 2.5, unit);
    EXPECT_NEAR(read->GetPageInc(), 25, unit);
    EXPECT_EQ(read->GetFormatWidth(), 6);
    EXPECT_EQ(read->GetFormatMaxDecimals(), 2);
    EXPECT_EQ(read->GetFormatMinDecimals(), 2);
    // Reading and saving again loses nothing more.
    EXPECT_EQ(Save(*read, version), bytes);
}

// The same expectations run once for each of these versions, so a layout that drops or rounds a
// value further fails under its own version.
INSTANTIATE_TEST_SUITE_P(
    Versions, ScrollbarRecords, ::testing::Values(2400u, 2700u, 5500u, 7000u, 8000u, 8100u));

// From 100 down to 0 the signed width is -100. Position 40 lies (40 - 100) / -100 = 0.6 along, and
// increments of -5 and -20 are 0.05 and 0.2 of it, while the thumb size stays positive.
TEST(ScrollbarRecord, ADescendingRangeKeepsItsThumbSizeAndTheSignsOfItsIncrements)
{
    QVScrollbar scrollbar;
    SetRange(scrollbar, "100", "0");
    scrollbar.SetThumbSizeValue(10);
    scrollbar.SetLineIncValue(-5);
    scrollbar.SetPageIncValue(-20);
    scrollbar.SetThumbPosition(40);
    scrollbar.SetFlagOn(kQVScrollbarFlagValuesSet);
    QVStreamStatus status;
    std::unique_ptr<QVScrollbar> read
        = Read(Save(scrollbar, kQVStackFileVersion8100), kQVStackFileVersion8100, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    // Uses the length of the range, not its signed width: a negative tolerance would make
    // EXPECT_NEAR fail even on equal values.
    const double unit = 100.0 / 65535;
    EXPECT_NEAR(read->GetThumbSize(), 10, unit);
    EXPECT_NEAR(read->GetLineInc(), -5, unit);
    EXPECT_NEAR(read->GetPageInc(), -20, unit);
    EXPECT_NEAR(read->GetThumbPosition(), 40, unit);
}

// With start and end both 7 the width is zero, so a share of it cannot be computed by division.
// The position still reads back as exactly 7, the start of the range.
TEST(ScrollbarRecord, AnEmptyRangeWritesFourZeros)
{
    QVScrollbar scrollbar;
    SetRange(scrollbar, "7", "7");
    scrollbar.SetThumbPosition(7);
    scrollbar.SetFlagOn(kQVScrollbarFlagValuesSet);
    QVScrollbar plain;
    plain.SetFlagOn(kQVScrollbarFlagValuesSet);
    const Bytes bytes = Save(scrollbar, kQVStackFileVersion8100);
    QVStreamStatus status;
    std::unique_ptr<QVScrollbar> read = Read(bytes, kQVStackFileVersion8100, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(read->GetThumbPosition(), 7);
    // The size and the line step were left at their defaults, and a default line step is 512 in
    // the tracking tests, so these zeros show what an empty range does to them.
    EXPECT_EQ(read->GetThumbSize(), 0);
    EXPECT_EQ(read->GetLineInc(), 0);
}

TEST(ScrollbarRecord, OldFilesShrinkAFocusableScrollbarAndClampASmallOneAtZero)
{
    struct Case {
        const char* what;
        QVRectangle rect;
        bool show_value;
        QVRectangle read;
    };
    // The plain bar loses 2 on each side: 20 by 200 becomes 16 by 196. The scale showing its value
    // loses 6 on each side: 200 by 40 becomes 188 by 28. In the last case 3 - 4 would be -1, so
    // the width stops at 0, yet the origin still moves by 2.
    const Case cases[] = {
        { "vertical", { 10, 10, 20, 200 }, false, { 12, 12, 16, 196 } },
        { "horizontal scale with its value", { 10, 10, 200, 40 }, true, { 16, 16, 188, 28 } },
        { "too small to shrink", { 10, 10, 3, 50 }, false, { 12, 12, 0, 46 } },
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        QVScrollbar scrollbar;
        scrollbar.SetRectValue(one.rect);
        scrollbar.UpdateOrientation();
        if (one.show_value) {
            scrollbar.SetStyleValue(kQVScrollbarStyleScale);
            scrollbar.SetFlagOn(kQVScrollbarFlagShowValue);
        }
        // The last two versions sit on either side of the limit. The cast gives the braced list a
        // single element type, which a range-for over it needs.
        for (uint32_t version : { uint32_t(kQVStackFileVersion1300), 2000u, 2001u }) {
            QVStreamStatus status;
            std::unique_ptr<QVScrollbar> read = Read(Save(scrollbar, version), version, status);
            ASSERT_EQ(status, kQVStreamStatusNormal);
            // Version 2000 itself still shrinks; 2001 is the first here to return the rectangle as
            // it was set.
            const QVRectangle expected = version <= 2000 ? one.read : one.rect;
            EXPECT_EQ(read->GetRect(), expected) << version;
        }
    }
    // Without traversalOn nothing shrinks.
    QVScrollbar untabbable;
    // The same rectangle as the vertical case, so the cleared flag alone accounts for the
    // different result.
    untabbable.SetRectValue({ 10, 10, 20, 200 });
    untabbable.SetFlagOff(kQVObjectFlagTraversalOn);
    QVStreamStatus status;
    std::unique_ptr<QVScrollbar> read
        = Read(Save(untabbable, kQVStackFileVersion1300), kQVStackFileVersion1300, status);
    // The outer parentheses keep the macro from splitting the braced rectangle at its commas.
    EXPECT_EQ(read->GetRect(), (QVRectangle { 10, 10, 20, 200 }));
}

TEST(ScrollbarRecord, ATruncatedRecordFails)
{
    std::unique_ptr<QVScrollbar> scale = MakeScale();
    const Bytes bytes = Save(*scale, kQVStackFileVersion8100);
    // Cut inside the four values, the texts and the format.
    for (size_t cut : { size_t(4), size_t(9), size_t(14) }) {
        SCOPED_TRACE(cut);
        // Counts back from the end, so the cuts fall in the tail of the record and the object part
        // before it stays whole.
        Bytes shorter(bytes.begin(), bytes.end() - cut);
        std::unique_ptr<QVScrollbar> scrollbar(
            QVScrollbarOf(QVControlCreateForTag(kQVRecordTagScrollbar)));
        // Read is not used here because it appends a zero, which would stand in for the first
        // missing byte and blur where the record stops.
        Bytes body(shorter.begin() + 1, shorter.end());
        const QVStreamStatus status = ReadBytes(body,
            [&](QVByteStream* stream) { return scrollbar->Load(stream, kQVStackFileVersion8100); });
        EXPECT_NE(status, kQVStreamStatusNormal);
    }
}

} // namespace
