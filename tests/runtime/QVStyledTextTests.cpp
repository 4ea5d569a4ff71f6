// The styled-text carrier: its paragraphs pickled and read back, damaged
// carriers refused whole, plain text to and from paragraphs, and styled text
// on a clipboard read as text and Unicode text.

#include "QVObjectPickle.h"

#include "QVParagraph.h"
#include "QVStyledText.h"

#include "QVObjectPlacement.h"

#include "QVAutoValue.h"
#include "QVClipboard.h"
#include "QVListNode.h"
#include "QVLogicalFontTable.h"
#include "QVStackFileEncoding.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A failing creation is recorded with EXPECT_TRUE, not ASSERT_TRUE, because gtest's fatal
// assertions can stand only in functions that return void, and this helper has to return its
// string.
QVAutoString Text(const std::string& text)
{
    QVAutoString string;
    EXPECT_TRUE(QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
        uint32_t(text.size()), kQVStringEncodingUTF8, false, string.Out()));
    return string;
}

std::string Utf8(QVStringRef string)
{
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !QVStringConvertToUTF8(string, &bytes, &count)) return "<none>";
    std::string out(bytes, count);
    QVMemoryDeallocate(bytes);
    return out;
}

// The length is passed along with the pointer because pickles hold zero bytes, at which a plain C
// string would end.
std::string Bytes(QVDataRef data)
{
    return std::string(reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
}

QVAutoData Data(const std::string& bytes)
{
    QVAutoData data;
    EXPECT_TRUE(QVDataCreateWithBytes(
        reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), data.Out()));
    return data;
}

// Makes one paragraph for each line, an empty line included. So { "" } gives a ring of one empty
// paragraph, while {} leaves the ring null. AppendTo takes the ring by reference and sets it when
// the first paragraph goes in. The caller must hand the ring to a carrier or destroy it.
QVListNode* Paragraphs(const Lines& lines)
{
    QVListNode* ring = nullptr;
    for (const std::string& line : lines) {
        auto* paragraph = new QVParagraph;
        EXPECT_TRUE(paragraph->SetText(Text(line)));
        paragraph->AppendTo(ring);
    }
    return ring;
}

// The paragraphs are linked in a circle, so the walk ends on coming back to the node it started
// from. The step to the next node comes before that test, so a ring of one is read once. A null
// ring gives no lines.
Lines LinesOf(QVListNode* ring)
{
    Lines lines;
    for (QVListNode* node = ring; node != nullptr;) {
        lines.push_back(Utf8(static_cast<QVParagraph*>(node)->GetText()));
        node = node->GetNext();
        if (node == ring) break;
    }
    return lines;
}

// The paragraphs go to a carrier on the stack and the pickle is copied out as bytes before either
// goes away. An empty string means that pickling failed.
std::string PickleOf(const Lines& lines)
{
    QVStyledText carrier;
    carrier.SetParagraphs(Paragraphs(lines));
    QVAutoData data;
    if (!QVObjectPickleToData(&carrier, 0, data.Out())) return "";
    return Bytes(data);
}

// The lines of the one carrier a pickle holds; "<nothing>" when it reads as
// nothing, "<other>" when it holds anything else.
Lines UnpickledLines(const std::string& bytes)
{
    QVListNode* ring = QVObjectUnpickleData(Data(bytes), nullptr);
    if (ring == nullptr) return { "<nothing>" };
    Lines lines { "<other>" };
    // RemoveFrom unlinks the first object and updates the ring variable, so a ring that is null
    // afterwards held exactly one object. Lines are read only in that case, and only if the object
    // is a carrier; otherwise "<other>" stands.
    auto* first = static_cast<QVObject*>(ring->RemoveFrom(ring));
    if (ring == nullptr)
        if (auto* carrier = dynamic_cast<QVStyledText*>(first)) lines = LinesOf(carrier->GetParagraphs());
    // The lines were copied into strings above, so the object that held them can go now. The loop
    // after this destroys whatever else the pickle held, so the "<other>" outcome leaves no
    // objects behind.
    QVObjectDestroyUnplaced(first);
    while (ring != nullptr) QVObjectDestroyUnplaced(static_cast<QVObject*>(ring->RemoveFrom(ring)));
    return lines;
}

// Overwrites four bytes in place, the highest first: the shifts are 24, 16, 8 and 0, so 258
// becomes 00 00 01 02. The string must already reach at least four bytes past the position.
void PutBigEndian32(std::string& bytes, size_t at, uint32_t value)
{
    for (int index = 0; index < 4; ++index) bytes[at + index] = char(value >> (24 - 8 * index));
}

// The bytes with a piece inserted at the position, the section's length
// word kept true.
std::string Inserted(const std::string& bytes, size_t at, const std::string& piece)
{
    std::string changed = bytes.substr(0, at) + piece + bytes.substr(at);
    // The header is twelve bytes, eight of version text and four of length, and the length counts
    // what follows it. Without this correction a reader could refuse the bytes for their length
    // alone, and the inserted piece would go untested.
    PutBigEndian32(changed, 8, uint32_t(changed.size() - 12));
    return changed;
}

// A clipboard is given up through Release, so the unique_ptr needs this in place of its default
// delete.
struct ClipboardDeleter {
    void operator()(QVClipboard* clipboard) const { clipboard->Release(); }
};
using ClipboardPtr = std::unique_ptr<QVClipboard, ClipboardDeleter>;

} // namespace

TEST(QVStyledText, ParagraphsComeBackFromTheirPickle)
{
    // The last two cases must stay apart: one empty paragraph has to come back as one empty line,
    // and a carrier with no paragraphs as no lines at all. The second case takes the text outside
    // ASCII.
    const Lines cases[] = {
        { "one", "", "three" },
        { "caf\xC3\xA9 \xE2\x82\xAC", "\xF0\x9F\x98\x80" },
        { "" },
        {},
    };
    for (const Lines& lines : cases) {
        std::string bytes = PickleOf(lines);
        // This also catches a failed pickling, since PickleOf then gives an empty string, which
        // cannot equal the header.
        ASSERT_EQ(bytes.substr(0, 8), "KEST8100");
        EXPECT_EQ(UnpickledLines(bytes), lines);
    }
}

TEST(QVStyledText, StyledParagraphsComeBackFromTheirPickle)
{
    // Runs with their own font members, colours and links, and paragraph
    // attributes travel as records 26, 13 and 27 with the pickle's font table.
    QVStyledText carrier;
    auto* paragraph = new QVParagraph;
    paragraph->SetTextAlign(2);
    paragraph->SetListStyle(kQVListStyleDecimal);
    // The text goes in as three runs of 6, 4 and 5 characters, so that each can carry its own
    // attributes. The positions checked after the read follow from these lengths.
    ASSERT_NE(paragraph->AppendRun(Text("plain ")), nullptr);
    QVBlock* bold = paragraph->AppendRun(Text("bold"));
    bold->SetTextStyle(1, true);
    bold->SetTextSize(20, true);
    QVBlock* link = paragraph->AppendRun(Text(" link"));
    const QVBlockColor blue { 0, 0, 0xFFFF };
    link->SetTextColor(&blue);
    ASSERT_TRUE(link->SetLinkText(Text("target")));
    ASSERT_TRUE(link->SetMetadata(Text("note")));
    QVListNode* ring = nullptr;
    paragraph->AppendTo(ring);
    carrier.SetParagraphs(ring);
    QVAutoData data;
    ASSERT_TRUE(QVObjectPickleToData(&carrier, 0, data.Out()));

    QVListNode* objects = QVObjectUnpickleData(data, nullptr);
    ASSERT_NE(objects, nullptr);
    // The ring is typed as list nodes, so the pointer is first cast to the object base, and the
    // dynamic cast then tests what the object really is. A wrong kind of object gives null and
    // stops the test at the next line.
    auto* back = dynamic_cast<QVStyledText*>(static_cast<QVObject*>(objects));
    ASSERT_NE(back, nullptr);
    auto* read = static_cast<QVParagraph*>(back->GetParagraphs());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Utf8(read->GetText()), "plain bold link");
    EXPECT_EQ(read->GetEffectiveTextAlign(), 2);
    EXPECT_EQ(read->GetEffectiveListStyle(), kQVListStyleDecimal);
    QVBlock* first = read->GetBlocks();
    QVBlock* second = first->GetNextBlock();
    QVBlock* third = second->GetNextBlock();
    // Blocks are linked in a ring too. The third leading back to the first shows that there are
    // exactly three, with no run split or merged on the way.
    ASSERT_EQ(third->GetNextBlock(), first);
    uint16_t style = 0;
    uint16_t size = 0;
    QVNameRef name = nullptr;
    EXPECT_EQ(first->GetOwnFontMembers(name, size, style), 0);
    // The returned flags say which font members the block sets for itself. This run was given a
    // style and a size but no font name, so only those two flags may appear; the plain run before
    // it returns 0.
    EXPECT_EQ(
        second->GetOwnFontMembers(name, size, style), kQVFontFlagOwnStyle | kQVFontFlagOwnSize);
    EXPECT_EQ(style, 1);
    EXPECT_EQ(size, 20);
    // The second block starts after the six characters of "plain " and covers the four of "bold".
    EXPECT_EQ(second->GetIndex(), 6);
    EXPECT_EQ(second->GetSize(), 4);
    EXPECT_EQ(Utf8(third->GetLinkText()), "target");
    EXPECT_EQ(Utf8(third->GetMetadata()), "note");
    ASSERT_NE(third->GetTextColor(), nullptr);
    EXPECT_EQ(third->GetTextColor()->blue, 0xFFFF);
    // The paragraph, its blocks and their texts were reached through this carrier, so it is
    // destroyed after the last check on them.
    QVObjectDestroyUnplaced(back);
}

TEST(QVStyledText, ListParagraphsReadAsTextWithTheirLabels)
{
    QVStyledText carrier;
    QVListNode* ring = Paragraphs({ "first", "second", "after" });
    // Only the first two paragraphs get the decimal style. The third shows that text outside the
    // list gets no label.
    static_cast<QVParagraph*>(ring)->SetListStyle(kQVListStyleDecimal);
    static_cast<QVParagraph*>(ring->GetNext())->SetListStyle(kQVListStyleDecimal);
    carrier.SetParagraphs(ring);
    QVAutoData data;
    ASSERT_TRUE(QVObjectPickleToData(&carrier, 0, data.Out()));
    ClipboardPtr clipboard { QVClipboard::CreateSelection() };
    ASSERT_TRUE(clipboard->AddStyledText(data));
    QVAutoString text;
    ASSERT_TRUE(clipboard->CopyAsText(text.Out()));
    // A label is the number, a full stop and a tab. Line feeds stand between paragraphs, so none
    // follows the last one.
    EXPECT_EQ(Utf8(text), "1.\tfirst\n2.\tsecond\nafter");
}

TEST(QVStyledText, ANativeRecordOfAnOlderVersionReads)
{
    QVStyledText carrier;
    carrier.SetParagraphs(Paragraphs({ "first", "second" }));
    QVByteStream* stream = QVByteStreamCreateMemory();
    // Writes a bare record for version 2700, without the header that a whole pickle starts with;
    // the test puts that header in front itself.
    ASSERT_EQ(QVObjectPickleWriteRecord(stream, 2700, &carrier, 0), kQVStreamStatusNormal);
    QVLogicalFontTableClear();
    // The bytes are copied before the stream is closed, because the pointer leads into the
    // stream's own memory.
    std::string body(static_cast<const char*>(stream->GetFilePointer()), size_t(stream->GetFileSize()));
    QVByteStreamClose(&stream);
    // Four zero bytes hold the place of the length word until the next statement fills it in. They
    // are made with a count because a literal would end at its first zero.
    std::string bytes = "KEST2700" + std::string(4, '\0') + body;
    PutBigEndian32(bytes, 8, uint32_t(body.size()));
    EXPECT_EQ(UnpickledLines(bytes), (Lines { "first", "second" }));
}

TEST(QVStyledText, DamagedCarriersMakeNothing)
{
    const std::string good = PickleOf({ "one", "two" });
    ASSERT_FALSE(good.empty());
    // The first paragraph: its tag, then a two-byte compact length and "one".
    const size_t text = good.find("one");
    ASSERT_NE(text, std::string::npos);
    // One tag byte and two length bytes precede the text, so the record starts three bytes before
    // "one". The tag check that follows stops the test if that layout does not hold.
    const size_t paragraph = text - 3;
    ASSERT_EQ(good[paragraph], char(kQVParagraphTag));
    // The end mark is the last byte. Pieces inserted at this position come after the last
    // paragraph but still ahead of the mark, where a reader expects another record.
    const size_t end_mark = good.size() - 1;
    // Each row is the good pickle with one thing damaged and the length word still true, so a
    // refusal must come from the damage named in the row.
    struct Row {
        const char* what;
        std::string bytes;
    } rows[] = {
        { "a text length past the record",
            [&] {
                // Cutting at two bytes before the text keeps the tag and drops the old length.
                // Four bytes replace two, so the whole grows by two and the length word has to be
                // written again.
                std::string bytes = good;
                // A four-byte compact length of about a gigabyte.
                bytes = bytes.substr(0, text - 2) + std::string("\xFF\xFF\x7F\xFF", 4)
                    + bytes.substr(text);
                PutBigEndian32(bytes, 8, uint32_t(bytes.size() - 12));
                return bytes;
            }() },
        { "a block off the end of the paragraph's blocks",
            Inserted(good, end_mark, std::string(1, char(kQVBlockTag)) + std::string(12, '\0')) },
        { "an extended block after a paragraph",
            Inserted(good, end_mark, std::string(1, char(kQVBlockTagExtended))) },
        { "paragraph attributes",
            [&] {
                std::string bytes = good;
                // One byte is exchanged for another, so the size stays the same and the length
                // word needs no change.
                bytes[paragraph] = char(kQVParagraphTagExtended);
                return bytes;
            }() },
        { "a paragraph cut short",
            Inserted(good, end_mark, std::string { char(kQVParagraphTag), '\x05', 'a' }) },
        { "no end mark",
            [&] {
                std::string bytes = good.substr(0, end_mark);
                PutBigEndian32(bytes, 8, uint32_t(bytes.size() - 12));
                return bytes;
            }() },
    };
    // A reader that kept the paragraphs before the damage would give "one" here. The expected
    // "<nothing>" therefore also shows that no partial carrier comes out.
    for (const Row& row : rows) EXPECT_EQ(UnpickledLines(row.bytes), Lines { "<nothing>" }) << row.what;
}

TEST(QVStyledText, PlainTextIsOneParagraphALine)
{
    // There is always one line more than there are line feeds: "" gives one empty line and "\n\n"
    // gives three.
    struct Case {
        const char* text;
        Lines lines;
    } cases[] = {
        { "", { "" } },
        { "one", { "one" } },
        { "one\ntwo", { "one", "two" } },
        { "one\n", { "one", "" } },
        { "\n\n", { "", "", "" } },
        // Only line feeds separate: a return stays in its paragraph.
        { "a\rb\n", { "a\rb", "" } },
    };
    // Any paragraph owner will do here. The test compares its address and never gives it the
    // paragraphs to keep.
    QVStyledText field_stand_in;
    QVParagraphOwner* owner = &field_stand_in;
    for (const Case& each : cases) {
        QVListNode* ring = QVStyledTextParagraphsFromText(Text(each.text), owner);
        EXPECT_EQ(LinesOf(ring), each.lines) << each.text;
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(&static_cast<QVParagraph*>(ring)->GetOwner(), owner);
        QVAutoString back;
        // Going back to text must give the very same string. "one\n" manages this because its
        // empty last paragraph brings the final line feed back.
        ASSERT_TRUE(QVStyledTextParagraphsToText(ring, back.Out()));
        EXPECT_EQ(Utf8(back), each.text);
        // The ring was made for the test and not set on a carrier, so it has to be destroyed in
        // each round.
        QVParagraphRingDestroy(ring);
    }
}

TEST(QVStyledText, TakingTheParagraphsLeavesTheCarrierEmpty)
{
    QVStyledText carrier;
    carrier.SetParagraphs(Paragraphs({ "a", "b" }));
    QVStyledText field_stand_in;
    QVParagraphOwner* owner = &field_stand_in;
    // The ring passes to the caller under the new owner and the carrier is left with none, so the
    // carrier's end does not touch these paragraphs.
    QVListNode* ring = carrier.TakeParagraphs(owner);
    EXPECT_EQ(carrier.GetParagraphs(), nullptr);
    EXPECT_EQ(LinesOf(ring), (Lines { "a", "b" }));
    // The second paragraph is the one looked at, which shows that the new owner reaches beyond the
    // head of the ring.
    EXPECT_EQ(&static_cast<QVParagraph*>(ring->GetNext())->GetOwner(), owner);
    QVParagraphRingDestroy(ring);
}

TEST(QVStyledText, StyledTextOnAClipboardReadsAsTextAndUnicode)
{
    ClipboardPtr clipboard { QVClipboard::CreateSelection() };
    ASSERT_TRUE(clipboard->AddStyledText(Data(PickleOf({ "one", "", "caf\xC3\xA9" }))));
    EXPECT_TRUE(clipboard->HasStyledText());
    EXPECT_TRUE(clipboard->HasText());
    QVAutoString text;
    ASSERT_TRUE(clipboard->CopyAsText(text.Out()));
    EXPECT_EQ(Utf8(text), "one\n\ncaf\xC3\xA9");
    QVAutoData unicode;
    ASSERT_TRUE(clipboard->CopyRepresentation(QVRawClipboardKnownType::Utf16Text, unicode.Out()));
    QVAutoString decoded;
    // The UTF-16 bytes are decoded again so that the comparison is of text and does not depend on
    // their byte order.
    ASSERT_TRUE(QVStringCreateWithBytes(QVDataGetBytePtr(unicode), QVDataGetLength(unicode),
        kQVStringEncodingUTF16, false, decoded.Out()));
    EXPECT_EQ(Utf8(decoded), "one\n\ncaf\xC3\xA9");

    // Plain text read as styled text is a carrier of its lines.
    ASSERT_TRUE(clipboard->AddText(Text("x\ny")));
    QVAutoData pickle;
    // The earlier styled text was "one", "" and the accented word. Getting "x" and "y" shows that
    // the carrier is built from the plain text just added.
    ASSERT_TRUE(clipboard->CopyAsStyledText(pickle.Out()));
    EXPECT_EQ(UnpickledLines(Bytes(pickle)), (Lines { "x", "y" }));

    // A pickle that holds no carrier travels alone, with no text.
    for (const std::string& bad : { std::string("KEST8100 no pickle"), PickleOf({ "a" }).substr(0, 20) }) {
        // Without this the text left by the step before could still answer HasText. HasStyledText
        // stays true for both inputs, since it does not depend on the pickle being readable.
        clipboard->Clear();
        ASSERT_TRUE(clipboard->AddStyledText(Data(bad)));
        EXPECT_TRUE(clipboard->HasStyledText());
        EXPECT_FALSE(clipboard->HasText());
    }
}
