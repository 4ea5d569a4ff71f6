// Paragraph attributes: the setters' rules, effective values and extents
// over a field stand-in, list numbering and labels, the exchange record, and
// the stored form byte for byte.

#include "TextTestSupport.h"

#include "QVParagraph.h"
#include "QVParagraphAttrs.h"

#include "QVArray.h"
#include "QVGlobals.h"
#include "QVListNode.h"
#include "QVNumber.h"
#include "QVScreen.h"
#include "QVStackFileVersion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A ring of paragraphs, destroyed with it.
struct Ring {
    QVListNode* head { nullptr };
    ~Ring() { QVParagraphRingDestroy(head); }
    QVParagraph& Add(QVParagraphOwner* owner = nullptr)
    {
        auto* paragraph = new QVParagraph;
        // The paragraph keeps using this owner, so the owner has to outlive the ring. Null leaves
        // the paragraph without a field to take values from.
        paragraph->SetOwner(owner);
        paragraph->AppendTo(head);
        return *paragraph;
    }
    QVParagraph* First() const { return static_cast<QVParagraph*>(head); }
};

// Returns the whole stored record, including the two length bytes in front. The tests compare
// paragraphs through it, so a difference in any saved attribute shows up.
std::string SavedAttributes(const QVParagraph& paragraph, uint32_t version)
{
    return Written([&](QVByteStream* stream) { return paragraph.SaveAttributes(stream, version); });
}

// Sets a list paragraph with values that differ enough to be told apart in the stored bytes. The
// expected strings of the stored form test are worked out from these numbers, so a change here
// must be made there too.
void SetEverything(QVParagraph& paragraph)
{
    paragraph.SetTextAlign(1);
    paragraph.SetListStyle(kQVListStyleDecimal);
    paragraph.SetListDepth(2);
    paragraph.SetListIndent(20);
    paragraph.SetBorderWidth(2);
    paragraph.SetLeftIndent(5);
    paragraph.SetSpaceAbove(3);
    const uint16_t stops[] = { 10, 40 };
    paragraph.SetTabStops(stops, 2);
    const uint32_t background = 0x102030;
    paragraph.SetBackgroundColor(&background);
    paragraph.SetPadding(6);
    // A failing ASSERT returns only from this helper. The caller would go on with a paragraph that
    // has no metadata, list index or tab alignments.
    ASSERT_TRUE(paragraph.SetMetadata(Text("m")));
    paragraph.SetListIndex(3);
    const int32_t aligns[] = { 0, 2 };
    paragraph.SetTabAligns(aligns, 2);
}

} // namespace

TEST(QVParagraphAttrs, StoredFormByteForByte)
{
    // After the flags and the packed word come border width 2, list indent 0x14 = 20, left indent
    // 5, space above 3, two tab stops (10 and 40), the background colour with FF in front, padding
    // 6 and the high flags. These bytes are the same in both versions, as only the metadata
    // between them and the tail differs.
    const std::string fields = "87 AB | 00 51 | 02 | 00 14 | 00 05 | 00 03 | 00 02 00 0A 00 28 | "
                               "FF 10 20 30 | 06 | 00 0E";
    // The tail is list index 3, then a count of 2 and two bytes for the alignments 0 and 2. From
    // 7000 the parts add up to 24 + 3 + 6 = 33 bytes, the 0x21 in the length; the extra NUL makes
    // it 0x22 before that.
    const std::string after = "00 03 | 00 02 00 02";
    struct Case {
        const char* what;
        std::function<void(QVParagraph&)> set;
        uint32_t version;
        std::string bytes;
    } cases[] = {
        // Hidden alone: no low flags, no packed word, the high flags.
        { "hidden", [](QVParagraph& p) { p.SetHidden(true); }, 8100, Hex("00 04 | 00 00 | 00 01") },
        { "everything from 7000", SetEverything, 7000,
            Hex("00 21" + fields + "| 00 01 6D |" + after) },
        // Before 7000 the metadata is a native string whose length counts its NUL.
        { "everything before 7000", SetEverything, 2700,
            Hex("00 22" + fields + "| 00 02 6D 00 |" + after) },
        { "the grid bits in the packed word",
            [](QVParagraph& p) {
                // Three setters give three bits in the flags 58 00, but only two bits in the
                // packed word 14 00. An hGrid set to false is still present, which is not the same
                // as one never set.
                p.SetVGrid(true);
                p.SetHGrid(false);
                p.SetDontWrap(true);
            },
            8100, Hex("00 04 | 58 00 | 14 00") },
        { "none", [](QVParagraph&) {}, 8100, Hex("00 02 | 00 00") },
    };
    for (const Case& each : cases) {
        QVParagraph paragraph;
        each.set(paragraph);
        const std::string bytes = SavedAttributes(paragraph, each.version);
        EXPECT_EQ(ToHex(bytes), ToHex(each.bytes)) << each.what;
        // The size leaves out the length field itself: the hidden case saves 6 bytes and reports
        // 4.
        EXPECT_EQ(paragraph.GetAttributesSize(each.version), uint32_t(bytes.size() - 2))
            << each.what;

        // Read back, the paragraph writes the same bytes.
        QVParagraph back;
        std::string left;
        // The CC byte stands behind the record as the start of whatever follows it in a stream.
        // Loading must stop exactly before it, so it has to be all that is left.
        EXPECT_EQ(ReadFrom(
                      bytes + "\xCC",
                      [&](QVByteStream* s) { return back.LoadAttributes(s, each.version); }, &left),
            kQVStreamStatusNormal)
            << each.what;
        EXPECT_EQ(left, "\xCC") << each.what;
        EXPECT_EQ(ToHex(SavedAttributes(back, each.version)), ToHex(bytes)) << each.what;
    }
}

TEST(QVParagraphAttrs, StoredRecordsOfOtherLengths)
{
    // Each record starts with its length. The longer one declares 7 bytes, of which flags, padding
    // and high flags use 5, so AA BB is skipped. The tab stop count 0x64 = 100 and the metadata
    // length 9 have no bytes behind them inside their records, which has to fail even though the
    // stream itself goes on.
    struct Case {
        const char* what;
        std::string bytes;
        QVStreamStatus status;
        int32_t padding;
        bool hidden;
    } cases[] = {
        // The record ends after the padding: no high flags are read.
        { "ends at the padding", Hex("00 03 80 00 07"), kQVStreamStatusNormal, 7, false },
        // Fields a later version adds are skipped.
        { "longer than understood", Hex("00 07 80 00 07 00 01 AA BB"), kQVStreamStatusNormal, 7,
            true },
        { "a tab stop count past the record", Hex("00 04 00 80 00 64"), kQVStreamStatusError, 0,
            false },
        { "a metadata string past the record", Hex("00 06 00 00 00 02 00 09"), kQVStreamStatusError,
            0, false },
        { "a length past the stream", Hex("00 40 80 00 07"), kQVStreamStatusError, 0, false },
        { "cut inside the length", Hex("00"), kQVStreamStatusError, 0, false },
    };
    for (const Case& each : cases) {
        QVParagraph paragraph;
        std::string left;
        EXPECT_EQ(ReadFrom(
                      each.bytes + "\xCC",
                      [&](QVByteStream* s) { return paragraph.LoadAttributes(s, 8100); }, &left),
            each.status)
            << each.what;
        // After an error only the status is checked, so the padding and hidden columns of those
        // cases have no effect.
        if (each.status != kQVStreamStatusNormal) continue;
        EXPECT_EQ(left, "\xCC") << each.what;
        EXPECT_EQ(paragraph.GetPadding(), each.padding) << each.what;
        EXPECT_EQ(paragraph.IsHidden(), each.hidden) << each.what;
    }
}

TEST(QVParagraphAttrs, SettersFollowTheirRules)
{
    QVParagraph paragraph;
    // A list style starts at depth 1; a depth alone gives a disc.
    paragraph.SetListStyle(kQVListStyleSquare);
    EXPECT_EQ(paragraph.GetEffectiveListDepth(), 1);
    // A depth of 17 is refused and not cut down to 16: the depth stays at 1. The next call shows
    // that 16 is still accepted.
    paragraph.SetListDepth(17);
    EXPECT_EQ(paragraph.GetEffectiveListDepth(), 1);
    paragraph.SetListDepth(16);
    EXPECT_EQ(paragraph.GetEffectiveListDepth(), 16);
    // Removing the style takes the depth with it. Nothing else is set, so the whole record goes
    // and GetAttributes returns null.
    paragraph.SetListStyle(kQVListStyleNone);
    EXPECT_EQ(paragraph.GetAttributes(), nullptr);
    paragraph.SetListDepth(3);
    EXPECT_EQ(paragraph.GetEffectiveListStyle(), kQVListStyleDisc);
    EXPECT_EQ(paragraph.GetEffectiveListDepth(), 3);
    paragraph.SetListStyle(kQVListStyleNone);

    // The list and first indents share a member; a list indent makes a list.
    paragraph.SetFirstIndent(-12);
    // The list indent takes over the shared member, so the first indent's flag must go or -12
    // would seem to be still set. The sign is dropped as well: -30 is kept as 30.
    paragraph.SetListIndent(-30);
    const QVParagraphAttrs* attrs = paragraph.GetAttributes();
    ASSERT_NE(attrs, nullptr);
    EXPECT_FALSE(attrs->Has(kQVParagraphAttrFirstIndent));
    EXPECT_EQ(paragraph.GetEffectiveListIndent(), 30);
    EXPECT_EQ(paragraph.GetEffectiveListStyle(), kQVListStyleDisc);

    // Out of range values are clamped here, unlike the depth above: -5 becomes 0, 40000 becomes
    // 32767, the largest signed 16-bit value, and a list index of -4 becomes 1.
    paragraph.SetSpaceAbove(-5);
    paragraph.SetSpaceBelow(40000);
    EXPECT_EQ(paragraph.GetSpaceAbove(), 0);
    EXPECT_EQ(paragraph.GetSpaceBelow(), 32767);
    paragraph.SetListIndex(-4);
    EXPECT_EQ(paragraph.GetAttributes()->list_index, 1);

    // Clearing hidden removes it; the record goes with its last bit.
    QVParagraph other;
    other.SetHidden(true);
    EXPECT_TRUE(other.IsHidden());
    other.SetHidden(false);
    EXPECT_EQ(other.GetAttributes(), nullptr);
    ASSERT_TRUE(other.SetMetadata(Text("x")));
    // An empty string removes the metadata and does not store an empty one. It was the only
    // attribute, so the record goes too.
    ASSERT_TRUE(other.SetMetadata(Text("")));
    EXPECT_EQ(other.GetAttributes(), nullptr);
}

TEST(QVParagraphAttrs, EffectiveValuesComeFromTheParagraphThenTheField)
{
    // The paragraph starts without attributes of its own, so the first values read below come from
    // this field.
    FakeOwner field;
    field.v_grid = true;
    field.align = 2;
    field.first_indent = 9;
    field.left_margin = 10;
    QVParagraph paragraph;
    paragraph.SetOwner(&field);
    EXPECT_EQ(paragraph.GetEffectiveTextAlign(), 2);
    EXPECT_TRUE(paragraph.GetEffectiveVGrid());
    EXPECT_TRUE(paragraph.GetEffectiveDontWrap());
    // Under vGrid there is no first indent, and cells pad by the margin less 3.
    EXPECT_EQ(paragraph.GetEffectiveFirstIndent(), 0);
    // The left margin of 10 less 3 gives 7, and with no indents or border this padding is the
    // whole extent on both sides.
    EXPECT_EQ(paragraph.GetCellPadding(), 7);
    EXPECT_EQ(paragraph.GetLeftExtent(), 7);
    EXPECT_EQ(paragraph.GetRightExtent(), 7);

    // A list paragraph ignores the field's vGrid.
    paragraph.SetListStyle(kQVListStyleDecimal);
    EXPECT_FALSE(paragraph.GetEffectiveVGrid());
    // The first indent depends on the effective vGrid: once that is off, the field's 9 counts
    // again.
    EXPECT_EQ(paragraph.GetEffectiveFirstIndent(), 9);
    paragraph.SetListStyle(kQVListStyleNone);

    // Its own vGrid setting drops the field's cell padding.
    paragraph.SetVGrid(false);
    EXPECT_FALSE(paragraph.GetEffectiveVGrid());
    EXPECT_EQ(paragraph.GetCellPadding(), 0);
    EXPECT_EQ(paragraph.GetEffectiveFirstIndent(), 9);

    // Tab alignments default by direction; only right to left aligns right.
    uint16_t count = 0;
    // Starting at -1 shows that the call writes the fallback even when it returns null for a
    // paragraph without alignments.
    int32_t fallback = -1;
    EXPECT_EQ(paragraph.GetEffectiveTabAligns(count, fallback), nullptr);
    EXPECT_EQ(fallback, 0);
    paragraph.SetDirection(1);
    paragraph.GetEffectiveTabAligns(count, fallback);
    EXPECT_EQ(fallback, 2);
}

TEST(QVParagraphAttrs, ExtentsAndLayoutWidths)
{
    // The plain case shows that an untouched FakeOwner adds nothing to extents or widths, so the
    // numbers of the other cases come from the paragraph alone.
    FakeOwner field;
    struct Case {
        const char* what;
        std::function<void(QVParagraph&)> set;
        int32_t left;
        int32_t right;
        int32_t first_width;
        int32_t other_width;
    } cases[] = {
        { "plain", [](QVParagraph&) {}, 0, 0, 200, 200 },
        { "a hanging first line",
            [](QVParagraph& p) {
                // The first line starts at 20 - 15 = 5, which is the left extent, and has 200 - 5
                // = 195 left. The other lines start at 20 and have 180. In the next case a
                // positive first indent narrows only the first line, to 185, and leaves the extent
                // at 0.
                p.SetFirstIndent(-15);
                p.SetLeftIndent(20);
            },
            5, 0, 195, 180 },
        { "an indented first line", [](QVParagraph& p) { p.SetFirstIndent(15); }, 0, 0, 185, 200 },
        { "a bordered, padded list at depth 3",
            [](QVParagraph& p) {
                // Border and padding take 2 + 3 = 5 on each side, and the list indent counts once
                // for each depth, 3 * 10 = 30. Text starts at 35, while the left extent is one
                // list indent less, 25. On the right 5 + 4 = 9, so both widths are 200 - 35 - 9 =
                // 156.
                p.SetListIndent(10);
                p.SetListDepth(3);
                p.SetBorderWidth(2);
                p.SetPadding(3);
                p.SetRightIndent(4);
            },
            25, 9, 156, 156 },
    };
    for (const Case& each : cases) {
        QVParagraph paragraph;
        paragraph.SetOwner(&field);
        each.set(paragraph);
        EXPECT_EQ(paragraph.GetLeftExtent(), each.left) << each.what;
        EXPECT_EQ(paragraph.GetRightExtent(), each.right) << each.what;
        int32_t first = 0;
        int32_t other = 0;
        paragraph.GetLayoutWidths(200, first, other);
        EXPECT_EQ(first, each.first_width) << each.what;
        EXPECT_EQ(other, each.other_width) << each.what;
    }
}

TEST(QVParagraphAttrs, GridLinesBetweenParagraphs)
{
    // Paragraphs with hGrid of their own in a field without it share each
    // line between them: the upper one draws none at its bottom.
    FakeOwner field;
    // Declared after the field so that it is destroyed first, as its paragraphs refer to the
    // field. That link is live: changing fixed_line_height below alters their borders at once.
    Ring ring;
    for (int index = 0; index < 3; index++)
        ring.Add(&field).SetHGrid(true);
    QVParagraph* first = ring.First();
    QVParagraph* middle = first->GetNextParagraph();
    QVParagraph* last = middle->GetNextParagraph();
    // True is passed at the two outer ends, the first top and the last bottom. Each paragraph
    // draws its top and only the last its bottom, so three paragraphs have four lines.
    EXPECT_EQ(first->GetTopBorder(true), 1);
    EXPECT_EQ(first->GetBottomBorder(false), 0);
    EXPECT_EQ(middle->GetTopBorder(false), 1);
    EXPECT_EQ(middle->GetBottomBorder(false), 0);
    EXPECT_EQ(last->GetBottomBorder(true), 1);
    // With fixed line heights the shared line takes no room at the top.
    field.fixed_line_height = true;
    EXPECT_EQ(middle->GetTopBorder(false), 0);
    // Space between them ends the sharing.
    field.fixed_line_height = false;
    // The gap of 4 belongs to the middle paragraph, yet it also changes the one above, which now
    // has to draw its own bottom line.
    middle->SetSpaceAbove(4);
    EXPECT_EQ(first->GetBottomBorder(false), 1);
    EXPECT_EQ(middle->GetTopBorder(false), 1);
}

TEST(QVParagraphAttrs, ListLabels)
{
    // Latin labels count without a zero digit: 26 is z, 27 is aa, 52 = 1 * 26 + 26 is AZ and 53 =
    // 2 * 26 + 1 is BA.
    struct Case {
        uint8_t style;
        uint32_t number;
        const char* label;
    } cases[] = {
        { kQVListStyleDecimal, 7, "7." },
        { kQVListStyleLowerLatin, 1, "a." },
        { kQVListStyleLowerLatin, 26, "z." },
        { kQVListStyleLowerLatin, 27, "aa." },
        { kQVListStyleUpperLatin, 52, "AZ." },
        { kQVListStyleUpperLatin, 53, "BA." },
        { kQVListStyleLowerRoman, 1994, "mcmxciv." },
        { kQVListStyleUpperRoman, 4001, "MMMM." },
        { kQVListStyleDisc, 3, "" },
        { kQVListStyleSkip, 3, "" },
    };
    for (const Case& each : cases) {
        char buffer[kQVListLabelSize];
        // The label is read by its returned length, so the test does not rely on a NUL in the
        // buffer. Disc and skip styles give length 0; bullets come from QVListBulletChar.
        const uint32_t length = QVListFormatLabel(each.style, each.number, buffer);
        EXPECT_EQ(std::string(buffer, length), each.label) << int(each.style) << " " << each.number;
    }
    // With true each style has a Unicode character of its own; with false the square gives 0x95,
    // which fits in one byte.
    EXPECT_EQ(QVListBulletChar(kQVListStyleDisc, true), 0x2022u);
    EXPECT_EQ(QVListBulletChar(kQVListStyleCircle, true), 0x25E6u);
    EXPECT_EQ(QVListBulletChar(kQVListStyleSquare, true), 0x25AAu);
    EXPECT_EQ(QVListBulletChar(kQVListStyleSquare, false), 0x95u);
}

TEST(QVParagraphAttrs, ListNumbers)
{
    // Style 0 stands for a plain paragraph and index 0 for no index of its own.
    struct Item {
        uint8_t style;
        uint8_t depth;
        int32_t index;
    };
    struct Case {
        const char* what;
        std::vector<Item> items;
        // The number expected for the last item only. With index 10 on the first of three items,
        // the next ones count 11 and 12.
        uint32_t last_number;
    } cases[] = {
        { "a run at one depth", { { 4, 1, 0 }, { 4, 1, 0 }, { 4, 1, 0 } }, 3 },
        // Deeper items and skipped ones at this depth do not count.
        { "past a deeper item and a skip", { { 4, 1, 0 }, { 4, 2, 0 }, { 9, 1, 0 }, { 4, 1, 0 } },
            2 },
        { "a plain paragraph restarts", { { 4, 1, 0 }, { 0, 0, 0 }, { 4, 1, 0 } }, 1 },
        { "another style restarts", { { 5, 1, 0 }, { 4, 1, 0 } }, 1 },
        { "counting on from a list index", { { 4, 1, 10 }, { 4, 1, 0 }, { 4, 1, 0 } }, 12 },
        { "its own list index", { { 4, 1, 0 }, { 4, 1, 5 } }, 5 },
    };
    for (const Case& each : cases) {
        Ring ring;
        QVParagraph* last = nullptr;
        for (const Item& item : each.items) {
            last = &ring.Add();
            // A plain item must skip both setters, since a depth alone would turn it into a disc
            // list.
            if (item.style != 0) {
                // The style goes first because it starts the list at depth 1; the depth then
                // replaces that.
                last->SetListStyle(item.style);
                last->SetListDepth(item.depth);
            }
            if (item.index != 0) last->SetListIndex(item.index);
        }
        EXPECT_EQ(last->GetListNumber(ring.First()), each.last_number) << each.what;
    }
    // The walk stops at the first paragraph it is given.
    Ring ring;
    for (int index = 0; index < 3; index++)
        ring.Add().SetListStyle(kQVListStyleDecimal);
    // The ring is closed, so the paragraph before the first is the last one.
    QVParagraph* last = ring.First()->GetPrevParagraph();
    // Given the middle paragraph as its limit, the count sees two items and gives 2. With the
    // first as the limit, the label below is 3.
    EXPECT_EQ(last->GetListNumber(last->GetPrevParagraph()), 2u);
    char label[kQVListLabelSize];
    // Arguments are evaluated before the string is constructed, so label is already filled when
    // its characters are copied.
    EXPECT_EQ(std::string(label, last->GetListLabel(ring.First(), label)), "3.");
}

TEST(QVParagraphAttrs, ExchangeRecordRoundTrip)
{
    QVParagraph source;
    SetEverything(source);
    source.SetHidden(true);
    source.SetVGrid(true);
    QVParagraphStyle style;
    source.ExportStyle(style);
    // Compared for equality, so a bit too many fails as well as one missing.
    EXPECT_EQ(style.present[0],
        kQVParagraphStyleTextAlign | kQVParagraphStyleListStyle | kQVParagraphStyleLeftIndent
            | kQVParagraphStyleSpaceAbove | kQVParagraphStyleTabStops);
    EXPECT_EQ(style.present[2],
        kQVParagraphStylePadding | kQVParagraphStyleMetadata | kQVParagraphStyleListIndex);
    EXPECT_EQ(style.list_indent, 20);
    EXPECT_TRUE(style.hidden);

    QVParagraph copy;
    ASSERT_TRUE(copy.ImportStyle(style));
    // Comparing the stored bytes covers the saved attributes at once, including those whose
    // presence bits are not checked above.
    EXPECT_EQ(ToHex(SavedAttributes(copy, 8100)), ToHex(SavedAttributes(source, 8100)));
    // Nothing present leaves no record.
    ASSERT_TRUE(copy.ImportStyle(QVParagraphStyle {}));
    EXPECT_EQ(copy.GetAttributes(), nullptr);
}

TEST(QVParagraphAttrs, AttributesFromAStyleArray)
{
    QVAutoValue<QVArrayRef> array;
    ASSERT_TRUE(QVArrayCreateMutable(array.Out()));
    // Takes over one reference to the value and releases it after storing. The makers below return
    // a new reference, but kQVTrue is a shared constant and has to be retained before it is
    // passed.
    auto put = [&](const char* key, QVValueRef value) {
        EXPECT_TRUE(QVArrayStoreValue(array, false, QVNAME(key), value));
        QVValueRelease(value);
    };
    auto text = [](const char* value) {
        QVStringRef string = nullptr;
        // ASSERT_TRUE cannot be used in a lambda that returns a value, so the makers use
        // EXPECT_TRUE.
        EXPECT_TRUE(QVStringCreateWithCString(value, &string));
        return static_cast<QVValueRef>(string);
    };
    auto number = [](int32_t value) {
        QVNumberRef made = nullptr;
        EXPECT_TRUE(QVNumberCreateWithInteger(value, &made));
        return static_cast<QVValueRef>(made);
    };
    put("textAlign", text("right"));
    put("listStyle", text("lower roman"));
    put("listDepth", number(2));
    // Integers may come as text or as numbers, and both forms are covered on purpose by the keys
    // here.
    put("leftIndent", text("12"));
    put("spaceAbove", number(-3));
    // A stop below the one before it counts from there.
    put("tabStops", text("10,5"));
    put("tabAlign", text("left,center"));
    put("backgroundColor", text("255,0,0"));
    put("hGrid", QVValueRetain(kQVTrue));
    put("hidden", text("true"));
    put("listIndex", number(7));
    put("padding", text("not a number"));

    // Colours are read as the screen reads them.
    const bool own_screen = g_screen == nullptr;
    if (own_screen) g_screen = QVScreenCreate();
    QVParagraph paragraph;
    ASSERT_TRUE(paragraph.SetAttributesFromArray(array));
    if (own_screen) {
        delete QVScreenGet();
        // Back to null, so that later code does not find a pointer to the deleted screen.
        g_screen = nullptr;
    }
    const QVParagraphAttrs* attrs = paragraph.GetAttributes();
    ASSERT_NE(attrs, nullptr);
    EXPECT_EQ(paragraph.GetEffectiveTextAlign(), 2);
    EXPECT_EQ(paragraph.GetEffectiveListStyle(), kQVListStyleLowerRoman);
    EXPECT_EQ(paragraph.GetEffectiveListDepth(), 2);
    EXPECT_EQ(paragraph.GetLeftIndent(), 12);
    // The -3 is clamped to 0 but still counts as set, so the flag is checked apart from the value.
    EXPECT_TRUE(attrs->Has(kQVParagraphAttrSpaceAbove));
    EXPECT_EQ(paragraph.GetSpaceAbove(), 0);
    // The counts are asserted first because the next lines index the second entry. The stop 5 lies
    // below 10 and becomes 10 + 5 = 15.
    ASSERT_EQ(attrs->tab_stop_count, 2);
    EXPECT_EQ(attrs->tab_stops[1], 15);
    ASSERT_EQ(attrs->tab_align_count, 2);
    EXPECT_EQ(attrs->tab_aligns[1], 1);
    // The colour 255,0,0 fills the low three bytes as red, green and blue, with FF on top.
    EXPECT_EQ(attrs->background_color, 0xFFFF0000u);
    EXPECT_TRUE(paragraph.GetEffectiveHGrid());
    EXPECT_TRUE(paragraph.IsHidden());
    EXPECT_EQ(attrs->list_index, 7);
    // Text that is no number leaves the padding unset, not set to 0, and the call as a whole still
    // succeeds.
    EXPECT_FALSE(attrs->Has(kQVParagraphAttrPadding));
}
