// Styled blocks: their stored records byte for byte at the versions that
// change them, damaged records, the merge test, cutting, image runs and
// measures.

#include "TextTestSupport.h"

#include "QVBlock.h"
#include "QVParagraph.h"

#include "QVLogicalFontTable.h"
#include "QVStackFileVersion.h"

#include "QVName.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A paragraph "ab" whose one block the test styles; the font table holds
// the owner's font and the same at size 16.
struct OneBlock {
    // It comes before the paragraph, so it is destroyed after it; the paragraph keeps a reference
    // to its owner.
    FakeOwner owner;
    QVParagraph paragraph;
    // Belongs to the paragraph, which makes it in SetText; the fixture only borrows it.
    QVBlock* block { nullptr };
    explicit OneBlock(const std::string& text = "ab")
    {
        // The font table is global, so what another test left must go before the two fonts are
        // added. The order counts: size 14 gets index 0 and size 16 gets index 1, and the expected
        // records hold these numbers.
        QVLogicalFontTableClear();
        QVLogicalFontTableFindOrAdd(QVNAME("Helvetica"), 0, 14, true, true);
        QVLogicalFontTableFindOrAdd(QVNAME("Helvetica"), 0, 16, true, true);
        paragraph.SetOwner(&owner);
        // EXPECT and not ASSERT, since an ASSERT returns from its function and cannot stand in a
        // constructor.
        EXPECT_TRUE(paragraph.SetText(Text(text)));
        block = paragraph.GetBlocks();
    }
    ~OneBlock() { QVLogicalFontTableClear(); }
    std::string Saved(uint32_t version) const
    {
        return Written([&](QVByteStream* stream) { return block->Save(stream, version); });
    }
};

// The three channels differ, so a swapped or dropped channel shows in the bytes FF FF 00 00 80 80.
const QVBlockColor kColor { 0xFFFF, 0, 0x8080 };

// Reads a record (its tag first) into a block of the paragraph.
QVStreamStatus LoadRecord(
    QVBlock& block, const std::string& bytes, uint32_t version, std::string* r_left = nullptr)
{
    // The tag is taken off first, because Load does not read it and must be told which of the two
    // record forms follows. What stays unread goes to r_left when the caller wants it.
    return ReadTagged(
        bytes,
        [&](QVByteStream* stream, uint8_t tag) {
            return block.Load(stream, version, tag == kQVBlockTagExtended);
        },
        r_left);
}

} // namespace

// Each case styles a fresh block, saves it at one version and compares the bytes, then loads them
// into a second block and saves that again. The second comparison finds a loss in Load without
// asking for each member.
TEST(QVBlock, StoredRecordsByteForByte)
{
    struct Case {
        const char* what;
        std::function<void(QVBlock&)> set;
        uint32_t version;
        // The order is tag, flags, font index (from 7000), attributes, then index and size of the
        // range, two bytes each and four each at 8100. An extended record has a two-byte length
        // after its tag that leaves out the range: 00 09 for metadata "m" is 4 bytes of flags, 2
        // of font index and 3 of string.
        std::string bytes;
    } cases[] = {
        // Native text before 7000: no UTF-16 bit, so no font index.
        { "a text colour before 7000", [](QVBlock& b) { b.SetTextColor(&kColor); }, 2700,
            Hex("0D | 00 00 40 00 | FF FF 00 00 80 80 | 00 00 | 00 02") },
        // Before 2000 a background colour is followed by its name: none.
        { "a background colour before 2000", [](QVBlock& b) { b.SetBackgroundColor(&kColor); },
            1300, Hex("0D | 00 02 00 00 | FF FF 00 00 80 80 | 00 00 | 00 00 | 00 02") },
        { "a background colour from 2000", [](QVBlock& b) { b.SetBackgroundColor(&kColor); }, 2000,
            Hex("0D | 00 02 00 00 | FF FF 00 00 80 80 | 00 00 | 00 02") },
        // From 7000 a font index always, the font bits inverted; units doubled.
        { "a text colour at 7000", [](QVBlock& b) { b.SetTextColor(&kColor); }, 7000,
            Hex("0D | 27 00 40 08 | 00 00 | FF FF 00 00 80 80 | 00 00 | 00 04") },
        { "a text colour at 8100", [](QVBlock& b) { b.SetTextColor(&kColor); }, 8100,
            Hex("0D | 27 00 40 08 | 00 00 | FF FF 00 00 80 80 | 00 00 00 00 | 00 00 00 04") },
        // A size of its own: only that bit is clear in the file.
        { "an own text size", [](QVBlock& b) { b.SetTextSize(16, true); }, 8100,
            Hex("0D | 25 00 00 08 | 00 01 | 00 00 00 00 | 00 00 00 04") },
        { "metadata from 5500", [](QVBlock& b) { ASSERT_TRUE(b.SetMetadata(Text("m"))); }, 8100,
            Hex("1B | 00 09 | 27 00 80 08 | 00 00 | 00 01 6D | 00 00 00 00 | 00 00 00 04") },
        { "metadata dropped before 5500", [](QVBlock& b) { ASSERT_TRUE(b.SetMetadata(Text("m"))); },
            2700, Hex("0D | 00 00 00 00 | 00 00 | 00 02") },
        // Transient marks are not saved; link hilited is.
        { "marks",
            [](QVBlock& b) {
                // Three marks are set in one call and one of them reaches the record, which shows
                // as the 08 in the first flag byte.
                b.SetMarks(
                    kQVBlockFlagFlagged | kQVBlockFlagVisited | kQVBlockFlagLinkHilited, true);
            },
            2700, Hex("0D | 08 00 00 00 | 00 00 | 00 02") },
        { "shift, link and image",
            [](QVBlock& b) {
                // Negative shifts are stored as 16-bit two's complement, so -3 becomes FF FD.
                b.SetShift(-3);
                // The stored length of a link or image source counts the closing NUL: "go" is 00
                // 03 67 6F 00. Metadata is stored without one, so "m" is 00 01 6D.
                ASSERT_TRUE(b.SetLinkText(Text("go")));
                ASSERT_TRUE(b.SetImageSource(Text("7")));
            },
            2700, Hex("0D | 00 61 00 00 | FF FD | 00 03 67 6F 00 | 00 02 37 00 | 00 00 | 00 02") },
    };
    for (const Case& each : cases) {
        // A new fixture for each case, so that no style carries over and the font indexes start
        // from the same two entries.
        OneBlock one;
        each.set(*one.block);
        const std::string bytes = one.Saved(each.version);
        EXPECT_EQ(ToHex(bytes), ToHex(each.bytes)) << each.what;
        // The length's high byte is zero here, so its low byte, bytes[2], is the whole value to
        // compare with GetRecordSize.
        if (bytes[0] == char(kQVBlockTagExtended)) {
            EXPECT_EQ(one.block->GetRecordSize(each.version), uint32_t(bytes[2])) << each.what;
        }

        // Read back into the same paragraph, the block writes the same bytes.
        QVBlock* back = new QVBlock;
        // The block needs the paragraph for its text and owner, but is not put among the
        // paragraph's blocks, so it is deleted by hand below.
        back->SetParagraph(&one.paragraph);
        EXPECT_EQ(LoadRecord(*back, bytes, each.version), kQVStreamStatusNormal) << each.what;
        // The range is read in stored units; the paragraph halves UTF-16 bytes.
        if (each.version >= kQVStackFileVersion7000)
            back->SetRange(back->GetIndex() / 2, back->GetSize() / 2);
        // From 7000 Save doubles the range again: a size of 4 was read, halved to 2, and is
        // written as 4. Without the halving it would come out as 8.
        const std::string again
            = Written([&](QVByteStream* stream) { return back->Save(stream, each.version); });
        EXPECT_EQ(ToHex(again), ToHex(bytes)) << each.what;
        delete back;
    }
}

TEST(QVBlock, ReadsOwnMembersOnlyWhereTheFileSaysSo)
{
    OneBlock one;
    one.block->SetTextSize(16, true);
    // Declared after the fixture, so it goes before the paragraph it points to.
    QVBlock back;
    back.SetParagraph(&one.paragraph);
    ASSERT_EQ(LoadRecord(back, one.Saved(8100), 8100), kQVStreamStatusNormal);
    uint16_t size = 0;
    uint16_t style = 0;
    QVNameRef name = nullptr;
    EXPECT_TRUE(back.GetOwnTextSize(size));
    EXPECT_EQ(size, 16);
    EXPECT_FALSE(back.GetOwnTextStyle(style));
    EXPECT_FALSE(back.GetOwnFontName(name));
    // The record refers to table entry 1, a full font of name, size and style, yet only the size
    // counts as the block's own. The flags decide this, not the entry.
    EXPECT_EQ(back.GetOwnFontMembers(name, size, style), kQVFontFlagOwnSize);
}

TEST(QVBlock, ReadsOlderAndLongerRecords)
{
    struct Case {
        const char* what;
        uint32_t version;
        std::string bytes;
        // The string in "a string past the extended part" claims 9 bytes, and the stream does hold
        // 9 more (6D and the 8 of the range). Only the limit of the extended part, 8 bytes, can
        // make that read fail, so Load must check strings against it and not just against the
        // stream.
        QVStreamStatus status;
        // Compared for records that load; in the failing cases it is a filler.
        uint8_t own_members;
        // Good records are followed by a CC byte that must be all that remains, so a read of one
        // byte too few or too many shows.
        std::string left;
    } cases[] = {
        // Before 1301 the members themselves, all three the block's own.
        { "members named", 1300,
            Hex("0D | 00 00 00 08 | 00 06 54 69 6D 65 73 00 | 00 0C | 00 01 | 00 00 | 00 02 | CC"),
            kQVStreamStatusNormal, kQVFontFlagOwnFont | kQVFontFlagOwnSize | kQVFontFlagOwnStyle,
            "\xCC" },
        // Colour names are read and dropped; so is the background's before 2000.
        { "colour names", 1300,
            Hex("0D | 00 06 40 00 | 00 01 00 02 00 03 | 00 04 72 65 64 00 | 00 04 00 05 00 06 | 00 "
                "02 78 00 | 00 00 | 00 02 | CC"),
            kQVStreamStatusNormal, 0, "\xCC" },
        // An index past the font table takes the defaults where the block
        // holds members.
        { "an index past the table", 8100,
            Hex("0D | 20 00 00 08 | 7F 00 | 00 00 00 00 | 00 00 00 04 | CC"), kQVStreamStatusNormal,
            kQVFontFlagOwnFont | kQVFontFlagOwnSize | kQVFontFlagOwnStyle, "\xCC" },
        // Later fields of an extended record are skipped.
        { "a longer extended part", 8100,
            Hex("1B | 00 0B | 27 00 80 08 | 00 00 | 00 01 6D | AA BB | 00 00 00 00 | 00 00 00 04 | "
                "CC"),
            kQVStreamStatusNormal, 0, "\xCC" },
        { "a string past the extended part", 8100,
            Hex("1B | 00 08 | 27 00 80 08 | 00 00 | 00 09 6D | 00 00 00 00 | 00 00 00 04"),
            kQVStreamStatusError, 0, "" },
        { "an extended length past the stream", 8100, Hex("1B | 40 00 | 27 00 80 08"),
            kQVStreamStatusError, 0, "" },
        { "cut in its range", 8100, Hex("0D | 20 00 00 00 | 00 00 00 00 | 00 00"),
            kQVStreamStatusError, 0, "" },
        { "a link past the stream", 2700, Hex("0D | 00 20 00 00 | 01 00 41"), kQVStreamStatusError,
            0, "" },
    };
    for (const Case& each : cases) {
        OneBlock one;
        auto* block = new QVBlock;
        block->SetParagraph(&one.paragraph);
        std::string left;
        EXPECT_EQ(LoadRecord(*block, each.bytes, each.version, &left), each.status) << each.what;
        // After a failure just the status is checked, as the block may be half filled.
        if (each.status == kQVStreamStatusNormal) {
            EXPECT_EQ(left, each.left) << each.what;
            QVNameRef name = nullptr;
            uint16_t size = 0;
            uint16_t style = 0;
            EXPECT_EQ(block->GetOwnFontMembers(name, size, style), each.own_members) << each.what;
            // The names are not kept, so the flags that announce them must not stay set either.
            EXPECT_FALSE(
                block->HasFlag(kQVBlockFlagTextColorName | kQVBlockFlagBackgroundColorName))
                << each.what;
        }
        // A half-read block goes without leaking what it read.
        delete block;
    }
}

TEST(QVBlock, SameStyleForMergingAndForExport)
{
    OneBlock one("abcd");
    one.block->SetTextStyle(1, true);
    // Split cuts at unit 2 of "abcd": the old block keeps units 0 and 1, and the new one takes 2
    // and 3 with the same style. The paragraph owns both.
    QVBlock* tail = one.block->Split(2);
    EXPECT_EQ(one.block->GetSize(), 2);
    EXPECT_EQ(tail->GetIndex(), 2);
    EXPECT_EQ(tail->GetSize(), 2);
    EXPECT_TRUE(one.block->HasSameStyle(*tail, false));

    // A visited mark parts them for merging but not for the exporter.
    tail->SetMarks(kQVBlockFlagVisited, true);
    EXPECT_FALSE(one.block->HasSameStyle(*tail, false));
    EXPECT_TRUE(one.block->HasSameStyle(*tail, true));
    // The mark is taken off again so that the copies made below differ from the first block by
    // their one change.
    tail->SetMarks(kQVBlockFlagVisited, false);

    struct Case {
        const char* what;
        std::function<void(QVBlock&)> change;
    } cases[] = {
        { "style", [](QVBlock& b) { b.SetTextStyle(2, true); } },
        { "colour channel", [](QVBlock& b) { b.SetTextColor(&kColor); } },
        { "shift", [](QVBlock& b) { b.SetShift(2); } },
        { "level", [](QVBlock& b) { b.SetLevel(1); } },
        { "image", [](QVBlock& b) { ASSERT_TRUE(b.SetImageSource(Text("pic"))); } },
        { "link", [](QVBlock& b) { ASSERT_TRUE(b.SetLinkText(Text("x"))); } },
    };
    for (const Case& each : cases) {
        QVBlock copy(*tail);
        each.change(copy);
        // Compared in the exporter's way, which overlooks the visited mark, so these differences
        // count even under the looser test.
        EXPECT_FALSE(one.block->HasSameStyle(copy, true)) << each.what;
    }
    // Equal interned links are the same.
    QVBlock first(*tail);
    // Both are copies of the same tail and get their links by separate calls, so the links are all
    // that could part them.
    QVBlock second(*tail);
    ASSERT_TRUE(first.SetLinkText(Text("same")));
    ASSERT_TRUE(second.SetLinkText(Text("same")));
    EXPECT_TRUE(first.HasSameStyle(second, true));
}

TEST(QVBlock, AnImageRunThatBecomesEmptyLosesItsAttributes)
{
    OneBlock one("abc");
    ASSERT_TRUE(one.block->SetImageSource(Text("pic")));
    // A second attribute beside the image, to show that the whole set is dropped and not the image
    // alone.
    one.block->SetTextStyle(1, true);
    one.block->SetRange(0, 0);
    EXPECT_EQ(one.block->GetImageSource(), nullptr);
    EXPECT_EQ(one.block->GetAtts(), nullptr);
    EXPECT_EQ(one.block->GetFlags() & kQVBlockAttributeMask, 0u);
    // Gives the block its three units back, so that the paragraph's blocks cover its text again
    // before it is destroyed.
    one.block->SetRange(0, 3);
}

TEST(QVBlock, TabsAndSeparatorsTakeNoWidthAtTheEnd)
{
    FakeOwner owner;
    owner.font = QVFont::Create(QVNAME("DejaVu Sans"), 14, 0, true);
    ASSERT_NE(owner.font, nullptr);
    // Measures the first block of a fresh paragraph, which holds the whole text as nothing splits
    // it. The paragraph must be open while it is measured, and each Open is paired with a Close.
    auto width = [&](const std::string& text) {
        QVParagraph paragraph;
        paragraph.SetOwner(&owner);
        EXPECT_TRUE(paragraph.SetText(Text(text)));
        paragraph.Open(owner.font);
        const float measured = paragraph.GetBlocks()->GetWidth(nullptr);
        paragraph.Close();
        return measured;
    };
    // The other widths are compared with this one and not with fixed numbers, so the test does not
    // depend on the font's exact metrics.
    const float ab = width("ab");
    EXPECT_GT(ab, 0);
    EXPECT_EQ(width("ab\t"), ab);
    EXPECT_EQ(width("ab\v"), ab);
    // The three bytes are U+2028, the line separator, in UTF-8.
    EXPECT_EQ(width("ab\xE2\x80\xA8"), ab);
    EXPECT_GT(width("ab\tc"), ab);
    EXPECT_EQ(width(""), 0);
}

TEST(QVBlock, AnOwnStyleIsKeptAsStoredThoughItsFontDrawsLess)
{
    // Extrabold and underlined: the font draws bold, but the run, its record
    // and the logical font table keep the word as it was set.
    SyntheticFace face;
    // Made after the synthetic face, so the paragraph and its block are gone before the face is.
    OneBlock one;
    one.owner.font_name = QVNAME(kSyntheticFace);
    one.owner.font_size = 10;
    one.block->SetTextStyle(0x1058, true);
    one.paragraph.Open(one.owner.font);
    QVFont* font = one.block->GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetName(), QVNAME(kSyntheticFace));
    EXPECT_EQ(font->GetStyleFlags(), uint32_t(kQVFontStyleBold));
    // The font reports the style it really has, 0x57, while the block goes on answering 0x1058.
    // Taking the style back from the font would lose what the user set.
    EXPECT_EQ(font->GetStyle(), 0x57);
    EXPECT_EQ(one.block->GetWidth(nullptr), 10);
    EXPECT_EQ(one.block->GetAscent(), 8);
    EXPECT_EQ(one.block->GetDescent(), 2);
    uint16_t style = 0;
    ASSERT_TRUE(one.block->GetOwnTextStyle(style));
    EXPECT_EQ(style, 0x1058);

    QVLogicalFontTableBuilder builder;
    builder.OnBlock(*one.block);
    // The block's font is expected as the newest entry, so it is looked up at the end of the
    // table.
    const uint32_t index = QVLogicalFontTableGetCount() - 1;
    QVNameRef name = nullptr;
    uint16_t size = 0;
    bool unicode = false;
    QVLogicalFontTableGetEntry(index, name, style, size, unicode);
    EXPECT_EQ(style, 0x1058);

    // The record holds an index and not the style word, so the word comes back by way of the font
    // table. Clearing the table between this save and the load would lose it.
    const std::string bytes = one.Saved(kQVStackFileVersion8100);
    QVBlock* back = new QVBlock;
    back->SetParagraph(&one.paragraph);
    ASSERT_EQ(LoadRecord(*back, bytes, kQVStackFileVersion8100), kQVStreamStatusNormal);
    ASSERT_TRUE(back->GetOwnTextStyle(style));
    EXPECT_EQ(style, 0x1058);
    delete back;
    one.paragraph.Close();
}

TEST(QVBlock, HardBreaksAndMinimumVersion)
{
    OneBlock one("ab\vcd");
    int32_t after = 0;
    EXPECT_TRUE(one.block->FindHardBreak(after));
    // The vertical tab is unit 2, and the answer is the unit after it, where the next line starts.
    EXPECT_EQ(after, 3);
    EXPECT_EQ(one.block->GetMinimumFileVersion(), kQVStackFileVersion2400);
    // An index of 0x8000 units is 0x10000 once doubled to bytes, one more than two bytes can hold,
    // so only the four-byte range of 8100 can store it. The range lies far past the text and is
    // put back below.
    one.block->SetRange(0x8000, 4);
    EXPECT_EQ(one.block->GetMinimumFileVersion(), kQVStackFileVersion8100);
    one.block->SetRange(0, 5);
}

TEST(QVBlock, RunFontsAreMeasuredForPrintingWhenTheFieldsFontIs)
{
    for (bool printing : { false, true }) {
        FakeOwner owner;
        owner.font_name = QVNAME("DejaVu Sans");
        owner.font = QVFont::CreateWithFlags(
            QVNAME("DejaVu Sans"), 14, printing ? uint32_t(kQVFontStylePrinter) : 0u, true);
        ASSERT_NE(owner.font, nullptr);
        QVParagraph paragraph;
        paragraph.SetOwner(&owner);
        ASSERT_TRUE(paragraph.SetText(Text("plain bold")));
        // Cuts after "plain " (6 units), leaving "bold" as a run of its own.
        QVBlock* bold = paragraph.GetBlocks()->Split(6);
        // The block takes a stored style word and not font flags, hence the conversion. It is set
        // before Open, which is given the field's font for the runs to start from.
        bold->SetTextStyle(QVFontStyleToTextStyle(kQVFontStyleBold), true);
        paragraph.Open(owner.font);
        // The plain run shares the field's font; the bold one has its own,
        // with the field's printer flag.
        EXPECT_EQ(paragraph.GetBlocks()->GetFont(), owner.font);
        ASSERT_NE(bold->GetFont(), nullptr);
        // The flags must match exactly: a bold run without the printer flag would be measured for
        // the screen while the text around it is measured for print.
        EXPECT_EQ(bold->GetFont()->GetStyleFlags(),
            kQVFontStyleBold | (printing ? kQVFontStylePrinter : 0u))
            << printing;
        EXPECT_EQ(QVFontIsPrinterFont(bold->GetFont()), printing);
        paragraph.Close();
    }
}
