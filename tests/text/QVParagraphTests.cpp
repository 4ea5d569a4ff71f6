// Paragraphs: typing, deleting, splitting and joining keep the blocks
// gapless (checked after every edit), the styles land where they should,
// levels cut runs, and the records read and write at every version.

#include "TextTestSupport.h"

#include "QVParagraph.h"

#include "QVLogicalFontTable.h"
#include "QVStackFileVersion.h"

#include "QVString.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kBold = 1;

// A paragraph of runs, each "text" plain or "*text" bold, in a ring of its
// own (so that splits have a place to go).
struct Fixture {
    FakeOwner owner;
    // Owns each paragraph in it, also those that Split adds later, so a test need not free them.
    QVListNode* ring { nullptr };
    QVParagraph* paragraph { nullptr };

    explicit Fixture(const std::vector<std::string>& runs)
    {
        // The font table is shared by the whole program. Emptying it before and after each fixture
        // keeps a test's record bytes from depending on the tests that ran before it.
        QVLogicalFontTableClear();
        paragraph = new QVParagraph;
        paragraph->SetOwner(&owner);
        paragraph->AppendTo(ring);
        for (const std::string& run : runs) {
            const bool bold = !run.empty() && run[0] == '*';
            QVBlock* block = paragraph->AppendRun(Text(bold ? run.substr(1) : run));
            if (bold) block->SetTextStyle(kBold, true);
        }
        // An empty block would count as a run of its own and show in the comparisons, as in
        // "ab||cd".
        paragraph->RemoveEmptyBlocks(nullptr);
    }
    ~Fixture()
    {
        QVParagraphRingDestroy(ring);
        QVLogicalFontTableClear();
    }
    // The ring is circular: a paragraph alone in it is its own next, so this names another one
    // only after a split.
    QVParagraph& Next() const { return *paragraph->GetNextParagraph(); }
};

// Compares the whole style word, so a run that is bold and something else besides counts as plain,
// and so does a run with no style of its own.
bool IsBold(QVBlock* block)
{
    uint16_t style = 0;
    return block->GetOwnTextStyle(style) && style == kBold;
}

// The style of each run, "b" bold and "p" plain.
std::string Styles(QVParagraph& paragraph)
{
    std::string styles;
    QVBlock* head = paragraph.GetBlocks();
    QVBlock* block = head;
    // The blocks form a ring, so the end is reached on coming back to the head. The test stands at
    // the bottom because the walk also starts there.
    do {
        styles += IsBold(block) ? 'b' : 'p';
        block = block->GetNextBlock();
    } while (block != head);
    return styles;
}

// InsertText puts the text at the focus, so the focus is set first. An ASSERT here leaves only
// this helper; the calling test goes on with the failure recorded.
void Type(QVParagraph& paragraph, int32_t at, const std::string& text)
{
    paragraph.SetFocusedIndex(at);
    QVAutoString string = Text(text);
    ASSERT_TRUE(paragraph.InsertText(string, 0, QVStringGetLength(string)));
    ASSERT_TRUE(ParagraphIsSound(paragraph));
}

// A save that fails comes back as the text "<failed>" and not as bytes, which a test can compare
// directly.
std::string Saved(QVParagraph& paragraph, uint32_t version)
{
    return Written([&](QVByteStream* stream) { return paragraph.Save(stream, version); });
}

// Reads a paragraph record (its tag first) into a new paragraph.
QVStreamStatus Load(QVParagraph& paragraph, const std::string& bytes, uint32_t version,
    std::string* r_left = nullptr)
{
    return ReadTagged(
        bytes,
        [&](QVByteStream* stream, uint8_t tag) {
            // The tag has been read before Load is called, so Load has to be told whether the
            // record is the kind that carries attributes.
            return paragraph.Load(stream, version, tag == kQVParagraphTagExtended);
        },
        r_left);
}

} // namespace

TEST(QVParagraph, TypedTextJoinsTheRunThatEndsAtTheInsertionPoint)
{
    {
        // A paragraph whose blocks are not built yet builds them over the
        // text before the insertion.
        QVParagraph empty;
        Type(empty, 0, "xyz");
        EXPECT_EQ(Runs(empty), "xyz");
    }
    {
        // Index 2 is both the end of "ab" and the start of "cd". The text goes to the run before,
        // so it comes out bold.
        Fixture fixture({ "*ab", "cd" });
        Type(*fixture.paragraph, 2, "X");
        EXPECT_EQ(Runs(*fixture.paragraph), "abX|cd");
        EXPECT_EQ(Styles(*fixture.paragraph), "bp");
        EXPECT_EQ(fixture.paragraph->GetFocusedIndex(), 3);
    }
    {
        // An empty block at the boundary takes the text.
        Fixture with_empty({ "*ab", "cd" });
        with_empty.paragraph->SetFocusedIndex(2);
        // The range holds no characters, yet the call still leaves an empty plain block at 2. That
        // block decides the style of what is typed there next: "Y" comes out plain, although the
        // run before it is bold.
        ASSERT_TRUE(with_empty.paragraph->DeleteRange(2, 2, QVDeleteStyle::Plain));
        ASSERT_TRUE(ParagraphIsSound(*with_empty.paragraph));
        EXPECT_EQ(Runs(*with_empty.paragraph), "ab||cd");
        Type(*with_empty.paragraph, 2, "Y");
        EXPECT_EQ(Runs(*with_empty.paragraph), "ab|Y|cd");
        EXPECT_EQ(Styles(*with_empty.paragraph), "bpp");
    }
    {
        // After an image run a new run starts in its style without the image.
        Fixture fixture({ "*ab", "cd" });
        // An image run cannot take typed text. Here a run follows, so "Z" goes to the front of
        // "cd" and no block is added.
        QVBlock* image = fixture.paragraph->GetBlocks();
        ASSERT_TRUE(image->SetImageSource(Text("pic")));
        Type(*fixture.paragraph, 2, "Z");
        EXPECT_EQ(Runs(*fixture.paragraph), "ab|Zcd");
        Fixture last({ "ab", "*cd" });
        // Now the image run is the last one, so there is no following run to take the text and a
        // new block has to be made.
        ASSERT_TRUE(last.paragraph->GetBlocks()->GetNextBlock()->SetImageSource(Text("pic")));
        Type(*last.paragraph, 4, "Z");
        EXPECT_EQ(Runs(*last.paragraph), "ab|cd|Z");
        EXPECT_EQ(Styles(*last.paragraph), "pbb");
        // The block before the head is the last one in the ring, here the new run: it has the bold
        // style of the image run but not its image.
        EXPECT_EQ(last.paragraph->GetBlocks()->GetPrevBlock()->GetImageSource(), nullptr);
        // No run ends at 0, so the text joins the run that starts there.
        Type(*last.paragraph, 0, "W");
        EXPECT_EQ(Runs(*last.paragraph), "Wab|cd|Z");
    }
}

// The mode matters only for text typed at the cut afterwards, so each row deletes "bold", types
// "X" at the same place and then looks at the style "X" took.
TEST(QVParagraph, DeletingLeavesTheStyleItsModeAsksFor)
{
    struct Case {
        const char* what;
        QVDeleteStyle style;
        std::string runs;
        std::string styles;
    } cases[] = {
        // The deleted bold word's style stays for what is typed next.
        { "the deleted style", QVDeleteStyle::Deleted, "one |X| two", "pbp" },
        // Plain text between plain runs merges with them.
        { "plain", QVDeleteStyle::Plain, "one X two", "p" },
        { "the style before", QVDeleteStyle::FromBefore, "one X two", "p" },
    };
    for (const Case& each : cases) {
        Fixture fixture({ "one ", "*bold", " two" });
        QVParagraph& paragraph = *fixture.paragraph;
        // One character past the range. Cutting the four characters from 4 to 8 moves the focus
        // with its text, from 9 to 5.
        paragraph.SetFocusedIndex(9);
        ASSERT_TRUE(paragraph.DeleteRange(4, 8, each.style));
        ASSERT_TRUE(ParagraphIsSound(paragraph)) << each.what;
        EXPECT_EQ(paragraph.GetFocusedIndex(), 5) << each.what;
        Type(paragraph, 4, "X");
        // Joins neighbouring blocks of equal style, so the runs compared below differ in style and
        // do not depend on how the deletion left the blocks.
        paragraph.MergeBlocks();
        EXPECT_EQ(Runs(paragraph), each.runs) << each.what;
        EXPECT_EQ(Styles(paragraph), each.styles) << each.what;
    }
    {
        // Across runs: the first loses its end, the last its start.
        Fixture fixture({ "ab", "*cd", "ef" });
        // The text is "abcdef". Deleting 1 to 5 takes "b" from the first block, all of the bold
        // one and "e" from the last.
        ASSERT_TRUE(fixture.paragraph->DeleteRange(1, 5, QVDeleteStyle::FromBefore));
        ASSERT_TRUE(ParagraphIsSound(*fixture.paragraph));
        EXPECT_EQ(Runs(*fixture.paragraph), "a|f");
        // A range past the text changes nothing.
        ASSERT_TRUE(fixture.paragraph->DeleteRange(0, 3, QVDeleteStyle::FromBefore));
        // The text is 2 long, and an end of 3 is not cut back to 2: the whole range is ignored,
        // though the call still returns true.
        EXPECT_EQ(Runs(*fixture.paragraph), "a|f");
        // Deleting everything leaves one block.
        ASSERT_TRUE(fixture.paragraph->DeleteRange(0, 2, QVDeleteStyle::FromBefore));
        ASSERT_TRUE(ParagraphIsSound(*fixture.paragraph));
        EXPECT_EQ(Runs(*fixture.paragraph), "");
    }
}

TEST(QVParagraph, SplittingAndJoining)
{
    {
        // At 0: an empty paragraph in the style of the first run.
        Fixture fixture({ "*abc" });
        // The paragraph split keeps what is before the index and the new one, placed next in the
        // ring, takes the rest. At 0 the first is left empty, but with a block that keeps the bold
        // style for later typing.
        QVParagraph* next = fixture.paragraph->Split(0);
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(ParagraphIsSound(*fixture.paragraph));
        ASSERT_TRUE(ParagraphIsSound(*next));
        EXPECT_EQ(Runs(*fixture.paragraph), "");
        EXPECT_EQ(Styles(*fixture.paragraph), "b");
        EXPECT_EQ(Runs(*next), "abc");
        EXPECT_EQ(&fixture.Next(), next);
    }
    {
        Fixture fixture({ "ab", "*cd", "ef" });
        fixture.paragraph->SetListStyle(kQVListStyleDecimal);
        // An index set by hand makes this item number 4.
        fixture.paragraph->SetListIndex(4);
        fixture.paragraph->SetFocusedIndex(5);
        QVParagraph* next = fixture.paragraph->Split(3);
        ASSERT_TRUE(ParagraphIsSound(*fixture.paragraph));
        ASSERT_TRUE(ParagraphIsSound(*next));
        EXPECT_EQ(Runs(*fixture.paragraph), "ab|c");
        EXPECT_EQ(Runs(*next), "d|ef");
        EXPECT_EQ(Styles(*next), "bp");
        // The focus was at 5, past the cut at 3, so the new paragraph has it at 5 - 3 = 2.
        EXPECT_EQ(next->GetFocusedIndex(), 2);
        // The attributes come along without the list index, so numbering continues.
        EXPECT_EQ(next->GetEffectiveListStyle(), kQVListStyleDecimal);
        EXPECT_FALSE(next->GetAttributes()->Has(kQVParagraphAttrListIndex));
        // Given the ring's first paragraph to count from: that one is 4 by its own index, and this
        // one, without an index, is one more.
        EXPECT_EQ(next->GetListNumber(fixture.paragraph), 5u);

        // The joined paragraph leaves the ring, so `next` is not used after this.
        ASSERT_TRUE(fixture.paragraph->JoinNext(false));
        ASSERT_TRUE(ParagraphIsSound(*fixture.paragraph));
        EXPECT_TRUE(fixture.paragraph->IsAlone());
        // The focus stands where the two texts met, which is where the split was made.
        EXPECT_EQ(fixture.paragraph->GetFocusedIndex(), 3);
        // The split cut the bold run into "c" and "d"; merging makes them one run again, however
        // the join left them.
        fixture.paragraph->MergeBlocks();
        EXPECT_EQ(Runs(*fixture.paragraph), "ab|cd|ef");
        // Alone in its ring there is nothing to join.
        EXPECT_FALSE(fixture.paragraph->JoinNext(false));
    }
    for (bool keep : { false, true }) {
        // An empty paragraph takes the next one's attributes, unless told to keep its own.
        Fixture fixture({ "" });
        // Splitting an empty paragraph gives a second empty one, which is then filled and aligned
        // so that its attributes can be told from the first one's.
        QVParagraph* next = fixture.paragraph->Split(0);
        ASSERT_TRUE(next->SetText(Text("tail")));
        next->SetTextAlign(2);
        ASSERT_TRUE(fixture.paragraph->JoinNext(keep));
        ASSERT_TRUE(ParagraphIsSound(*fixture.paragraph));
        EXPECT_EQ(Utf8(fixture.paragraph->GetText()), "tail");
        EXPECT_EQ(fixture.paragraph->GetEffectiveTextAlign(), keep ? 0 : 2) << keep;
    }
}

TEST(QVParagraph, BreaksInInsertedTextSplitTheParagraph)
{
    Fixture fixture({ "*ab", "cd" });
    fixture.paragraph->SetFocusedIndex(1);
    bool split = false;
    // Both the line feed and U+2029, the paragraph separator, end a paragraph. Inserted at 1 in
    // "abcd", the text before the focus stays with "1" and the text after it moves on to follow
    // "3".
    ASSERT_TRUE(fixture.paragraph->InsertTextWithBreaks(Text("1\n2\xE2\x80\xA9"
                                                             "3"),
        split));
    EXPECT_TRUE(split);
    std::vector<std::string> lines;
    QVListNode* node = fixture.ring;
    do {
        auto* paragraph = static_cast<QVParagraph*>(node);
        ASSERT_TRUE(ParagraphIsSound(*paragraph));
        lines.push_back(Utf8(paragraph->GetText()));
        node = node->GetNext();
    } while (node != fixture.ring);
    EXPECT_EQ(lines, (std::vector<std::string> { "a1", "2", "3bcd" }));
    // The ring is circular, so the paragraph before the first is the last one made. The focus ends
    // up there, just after the inserted "3".
    QVParagraph& last = *fixture.paragraph->GetPrevParagraph();
    EXPECT_EQ(last.GetFocusedIndex(), 1);
    EXPECT_EQ(last.GetStartIndex(), 1);
}

TEST(QVParagraph, CopyingARangeKeepsItsStyles)
{
    Fixture fixture({ "ab", "*cd", "ef" });
    fixture.paragraph->SetTextAlign(1);
    // The copy is a new paragraph outside the source's ring, so the fixture does not free it and
    // the test must.
    QVParagraph* copy = fixture.paragraph->CopyRange(1, 5);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(ParagraphIsSound(*copy));
    EXPECT_TRUE(copy->IsAlone());
    EXPECT_EQ(Runs(*copy), "b|cd|e");
    EXPECT_EQ(Styles(*copy), "pbp");
    EXPECT_EQ(copy->GetEffectiveTextAlign(), 1);
    delete copy;
}

TEST(QVParagraph, LevelsCutRunsWhereTheDirectionChanges)
{
    Fixture fixture({ "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D" });
    // Makes the paragraph right to left, so its base level is 1. The Latin word then gets the next
    // even level, 2, and the space between the two scripts keeps the paragraph's level and falls
    // in with the Hebrew run.
    fixture.owner.direction = 1;
    ASSERT_TRUE(fixture.paragraph->ComputeLevels());
    ASSERT_TRUE(ParagraphIsSound(*fixture.paragraph));
    std::string levels;
    QVBlock* head = fixture.paragraph->GetBlocks();
    QVBlock* block = head;
    do {
        // One digit for each block in text order, so "21" is "abc" at 2 and the rest at 1.
        levels += std::to_string(block->GetLevel());
        block = block->GetNextBlock();
    } while (block != head);
    EXPECT_EQ(Runs(*fixture.paragraph), "abc| \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
    EXPECT_EQ(levels, "21");
}

TEST(QVParagraph, RecordsByteForByte)
{
    {
        // From 7000 a block's index and size count UTF-16 bytes.
        Fixture fixture({ "ab" });
        // The fixture has emptied the font table, so the test fills it by hand before saving.
        QVLogicalFontTableFindOrAdd(QVNAME("Helvetica"), 0, 14, true, true);
        // The text is its size 2 and the two bytes, with no closing zero. The block covers the
        // same two characters, but its size is written as 4, two bytes for each.
        EXPECT_EQ(ToHex(Saved(*fixture.paragraph, 7000)),
            ToHex(Hex("0C | 00 02 61 62 | 0D 27 00 00 08 00 00 00 00 00 04")));
        // The same paragraph in the older form: the text's size is 3, as it counts the closing
        // zero, and the block's size is 2.
        EXPECT_EQ(ToHex(Saved(*fixture.paragraph, 2700)),
            ToHex(Hex("0C | 00 03 61 62 00 | 0D 00 00 00 00 00 00 00 02")));
    }
    {
        // An empty block (bold here, so that it merges with nothing) covers
        // nothing and is not written: the record reads back as itself.
        Fixture fixture({ "ab" });
        // Added after the fixture's constructor has removed empty blocks, so this one is still
        // there when the record is written.
        QVBlock* empty = fixture.paragraph->AppendRun(Text(""));
        empty->SetTextStyle(kBold, true);
        QVLogicalFontTableFindOrAdd(QVNAME("Helvetica"), 0, 14, true, true);
        EXPECT_EQ(ToHex(Saved(*fixture.paragraph, 7000)),
            ToHex(Hex("0C | 00 02 61 62 | 0D 27 00 00 08 00 00 00 00 00 04")));
    }
    {
        // Text that is not native is UTF-16 before 7000, and its blocks say so.
        Fixture fixture({ "\xCE\xA9" });
        // U+03A9 is written with the high byte first, as 03 A9. With the closing zero the text's
        // size is 3, and the one character counts as 2 in its block.
        EXPECT_EQ(ToHex(Saved(*fixture.paragraph, 2700)),
            ToHex(Hex("0C | 00 03 03 A9 00 | 0D 27 00 00 08 00 00 00 00 00 02")));
    }
    {
        // Attributes make the record 26 from 5500; before, they are left out.
        Fixture fixture({ "a" });
        fixture.paragraph->SetTextAlign(2);
        QVLogicalFontTableFindOrAdd(QVNAME("Helvetica"), 0, 14, true, true);
        // The attributes stand between the text and the blocks: their size, 4, then four bytes
        // that end in the alignment 2.
        EXPECT_EQ(ToHex(Saved(*fixture.paragraph, 5500)),
            ToHex(Hex("1A | 00 02 61 00 | 00 04 00 01 00 02 | 0D 00 00 00 00 00 00 00 01")));
        // The older record has no place for attributes, so the alignment is lost on saving and not
        // refused.
        EXPECT_EQ(ToHex(Saved(*fixture.paragraph, 2700)),
            ToHex(Hex("0C | 00 02 61 00 | 0D 00 00 00 00 00 00 00 01")));
    }
}

// Each version writes a paragraph, reads it back and writes it again. What a version cannot hold
// is gone after the first writing, so the second must give the same bytes.
TEST(QVParagraph, RecordsComeBackAtEveryVersion)
{
    const uint32_t versions[] = { 1300, 2000, 2400, 2700, 5500, 7000, 8000, 8100 };
    for (uint32_t version : versions) {
        Fixture fixture({ "plain ", "*bold", " caf\xC3\xA9" });
        QVParagraph& paragraph = *fixture.paragraph;
        QVBlock* last = paragraph.GetBlocks()->GetPrevBlock();
        const QVBlockColor red { 0xFFFF, 0, 0 };
        last->SetTextColor(&red);
        ASSERT_TRUE(last->SetLinkText(Text("go")));
        paragraph.SetTextAlign(1);
        paragraph.SetSpaceAbove(4);
        // The table holds what the blocks name, as a save builds it.
        QVLogicalFontTableFindOrAdd(QVNAME("Helvetica"), 0, 14, true, true);
        QVLogicalFontTableFindOrAdd(QVNAME("Helvetica"), kBold, 14, true, true);
        // The record holds no count of its blocks, so its end shows only in the next byte not
        // being a block's tag. The added byte stands for what follows, and Load has to leave it
        // unread.
        const std::string bytes = Saved(paragraph, version) + "\xCC";
        QVParagraph back;
        back.SetOwner(&fixture.owner);
        std::string left;
        ASSERT_EQ(Load(back, bytes, version, &left), kQVStreamStatusNormal) << version;
        EXPECT_EQ(left, "\xCC") << version;
        ASSERT_TRUE(ParagraphIsSound(back)) << version;
        EXPECT_EQ(Runs(back), "plain |bold| caf\xC3\xA9") << version;
        EXPECT_EQ(Styles(back), "pbp") << version;
        EXPECT_EQ(Utf8(back.GetBlocks()->GetPrevBlock()->GetLinkText()), "go") << version;
        // Attributes are kept from 5500 on. Before that the paragraph comes back with the
        // alignment 0 that it has without any.
        EXPECT_EQ(back.GetEffectiveTextAlign(), version >= 5500 ? 1 : 0) << version;
        // The last byte was added by the test and not saved, so it is left out of the comparison.
        EXPECT_EQ(ToHex(Saved(back, version)), ToHex(bytes.substr(0, bytes.size() - 1))) << version;
    }
}

// Damage is either repaired or refused, and the version matters: a block size past the text is cut
// to it at 2700, where 9 becomes 2, while a block that starts at 0 after one that ended at 1 is an
// error at 8100.
TEST(QVParagraph, DamagedRecords)
{
    struct Case {
        const char* what;
        uint32_t version;
        // In the odd UTF-16 count the block claims 3 bytes: one whole unit, "a", and half of
        // another, which is dropped. The "b" left without a block gets one of its own, so the runs
        // are "a|b".
        std::string bytes;
        QVStreamStatus status;
        std::string runs;
    } cases[] = {
        // Before 7000 a block past the text is cut to it.
        { "an end past the text", 2700,
            Hex("0C | 00 03 61 62 00 | 0D 00 00 00 00 00 00 00 09 | CC"), kQVStreamStatusNormal,
            "ab" },
        { "a start past the text", 2700,
            Hex("0C | 00 03 61 62 00 | 0D 00 00 00 00 00 05 00 01 | CC"), kQVStreamStatusError,
            "" },
        { "a start off the previous end", 8100,
            Hex("0C | 00 02 61 62 | 0D 20 00 00 00 00 00 00 00 00 00 00 02 | 0D 20 00 00 00 00 00 "
                "00 00 00 00 00 02 | CC"),
            kQVStreamStatusError, "" },
        // An odd byte count drops its last byte.
        { "an odd UTF-16 count", 8100,
            Hex("0C | 00 02 61 62 | 0D 20 00 00 00 00 00 00 00 00 00 00 03 | CC"),
            kQVStreamStatusNormal, "a|b" },
        { "UTF-16 bytes before 7000", 2700,
            Hex("0C | 00 04 00 61 7A 00 | 0D 20 00 00 00 00 00 00 03 | CC"), kQVStreamStatusNormal,
            "a" },
        { "no blocks", 2700, Hex("0C | 00 03 61 62 00 | CC"), kQVStreamStatusNormal, "ab" },
        { "a text past the stream", 8100, Hex("0C | 00 09 61"), kQVStreamStatusError, "" },
        { "attributes past the stream", 8100, Hex("1A | 00 01 61 | 00 09 00"), kQVStreamStatusError,
            "" },
        { "a block cut short", 8100, Hex("0C | 00 01 61 | 0D 20 00"), kQVStreamStatusError, "" },
    };
    for (const Case& each : cases) {
        FakeOwner owner;
        QVParagraph paragraph;
        paragraph.SetOwner(&owner);
        EXPECT_EQ(Load(paragraph, each.bytes, each.version), each.status) << each.what;
        // After an error the paragraph's content is not promised, so only a normal load is looked
        // at further.
        if (each.status != kQVStreamStatusNormal) continue;
        EXPECT_TRUE(ParagraphIsSound(paragraph)) << each.what;
        EXPECT_EQ(Runs(paragraph), each.runs) << each.what;
    }
}

// The older record keeps the text's size in two bytes, which reach 65535, so 70000 characters
// cannot be written before 7000. The save has to fail there and not write a size cut short.
TEST(QVParagraph, LongTextNeedsTheNewerRecord)
{
    QVParagraph paragraph;
    std::string text(70000, 'x');
    ASSERT_TRUE(paragraph.SetText(Text(text)));
    EXPECT_EQ(paragraph.GetMinimumFileVersion(), kQVStackFileVersion7000);
    EXPECT_EQ(Saved(paragraph, 2700), "<failed>");
    const std::string bytes = Saved(paragraph, 8100);
    QVParagraph back;
    // A byte is added after the record because Load looks past the last block to find that no
    // other follows.
    ASSERT_EQ(Load(back, bytes + '\0', 8100), kQVStreamStatusNormal);
    EXPECT_EQ(back.GetLength(), 70000);
}

TEST(QVParagraph, RandomEditsKeepTheParagraphSound)
{
    // A fixed seed, so that a failure reported at some step comes back at the same step on the
    // next run.
    std::mt19937 random(48);
    Fixture fixture({ "start ", "*bold", " end" });
    for (int step = 0; step < 2000; step++) {
        // Splits add paragraphs after this one and joins take the next one into it, so the pointer
        // stays good through all the steps.
        QVParagraph& paragraph = *fixture.paragraph;
        const int32_t length = paragraph.GetLength();
        // The length itself is among the results, so edits at the very end are tried as well, and
        // with an empty text the divisor is 1 and not 0.
        const int32_t at = int32_t(random() % uint32_t(length + 1));
        switch (random() % 7) {
        // Typing has two of the seven cases, which helps the text grow against the deletions.
        case 0:
        case 1:
            Type(paragraph, at, std::string(1 + random() % 3, char('a' + random() % 26)));
            break;
        case 2: {
            // From `at` to the end of the text, both included, so empty ranges come up too.
            const int32_t end = at + int32_t(random() % uint32_t(length - at + 1));
            ASSERT_TRUE(paragraph.DeleteRange(at, end, QVDeleteStyle(random() % 3)));
            break;
        }
        case 3: {
            QVBlock* block = paragraph.FindBlock(at, false, false);
            block->SetTextStyle(uint16_t(random() % 3), random() % 2 == 0);
            break;
        }
        case 4:
            // The first paragraph keeps the text before `at`. What is cut off stays in the ring,
            // where a later join can bring it back.
            ASSERT_NE(paragraph.Split(at), nullptr);
            ASSERT_TRUE(ParagraphIsSound(fixture.Next()));
            break;
        case 5:
            // JoinNext returns false for a paragraph alone in its ring, which would fail the
            // assertion.
            if (!paragraph.IsAlone()) {
                ASSERT_TRUE(paragraph.JoinNext(random() % 2 == 0));
            }
            break;
        case 6:
            paragraph.MergeBlocks();
            break;
        }
        ASSERT_TRUE(ParagraphIsSound(paragraph)) << "step " << step;
        // Keeps the text short over the 2000 steps, so that edits keep falling near the edges of
        // blocks.
        if (paragraph.GetLength() > 200) {
            ASSERT_TRUE(paragraph.DeleteRange(0, 150, QVDeleteStyle::FromBefore));
        }
    }
    // What the edits left still makes a record that reads back.
    QVParagraph& paragraph = *fixture.paragraph;
    QVLogicalFontTableFindOrAdd(QVNAME("Helvetica"), 0, 14, true, true);
    const std::string bytes = Saved(paragraph, 8100) + '\0';
    QVParagraph back;
    ASSERT_EQ(Load(back, bytes, 8100), kQVStreamStatusNormal);
    // Only the text is compared: the edits may leave blocks that the record does not keep apart,
    // such as empty ones, which are not written.
    EXPECT_EQ(Utf8(back.GetText()), Utf8(paragraph.GetText()));
}

TEST(QVParagraph, WordsCharactersAndLinks)
{
    Fixture fixture({ "one ", "*two", " three" });
    QVParagraph& paragraph = *fixture.paragraph;
    // The space is a stretch of its own: from 0 the next boundary is 3, the end of "one", and from
    // 3 it is 4, the start of "two". At either end of the text the index stays where it is.
    EXPECT_EQ(paragraph.NextWordBoundary(0), 3);
    EXPECT_EQ(paragraph.NextWordBoundary(3), 4);
    EXPECT_EQ(paragraph.PreviousWordBoundary(6), 4);
    EXPECT_EQ(paragraph.NextWordBoundary(paragraph.GetLength()), paragraph.GetLength());
    EXPECT_EQ(paragraph.PreviousWordBoundary(0), 0);

    // Neighbouring link runs of one link text make one range.
    QVBlock* second = paragraph.GetBlocks()->GetNextBlock();
    // The index counts from the start of the paragraph, so this cuts "two", which covers 4 to 7,
    // into "tw" and "o".
    QVBlock* third = second->Split(6);
    for (QVBlock* block : { second, third }) {
        block->SetTextStyle(0x4000, true);
        ASSERT_TRUE(block->SetLinkText(Text("target")));
    }
    int32_t start = 0;
    int32_t end = 0;
    // Asked for the second of the two link runs, so the range has to be widened backwards: from 6
    // it reaches 4, and it stops at the plain runs on both sides.
    paragraph.GetLinkRange(third, start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 7);

    QVParagraph emoji;
    ASSERT_TRUE(emoji.SetText(Text("a\xF0\x9F\x98\x80"
                                   "b")));
    // The emoji lies outside the basic plane and takes two UTF-16 units. Counted in units the text
    // is 4 long, counted in characters it is 3.
    EXPECT_EQ(emoji.GetLength(false), 4);
    EXPECT_EQ(emoji.GetLength(true), 3);

    paragraph.SetSelection(4, 7);
    // Like CopyRange, this gives the caller a new paragraph to delete.
    QVParagraph* copy = paragraph.CopySelection();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Utf8(copy->GetText()), "two");
    delete copy;
}
