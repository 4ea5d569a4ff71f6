// Card contents: raw text that becomes paragraphs, copies, and the record of
// fields and buttons with its card filter.

#include "TextTestSupport.h"

#include "QVFieldCardData.h"
#include "QVParagraph.h"

#include "QVLogicalFontTable.h"

#include "QVMemory.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Gives the text of each paragraph in ring order; a null ring is an empty list.
std::vector<std::string> Lines(QVListNode* ring)
{
    std::vector<std::string> lines;
    if (ring == nullptr) return lines;
    QVListNode* node = ring;
    // The list is circular and its head is also where the walk stops, so the test comes after the
    // step. A ring of one, whose next is itself, still gives its line.
    do {
        lines.push_back(Utf8(static_cast<QVParagraph*>(node)->GetText()));
        node = node->GetNext();
    } while (node != ring);
    return lines;
}

// Makes a copy on the library's own heap, closing NUL included, for SetRawText. The record takes
// it over, so the tests do not free it.
char* RawText(const char* text)
{
    void* copy = nullptr;
    EXPECT_TRUE(QVMemoryAllocateCopy(text, strlen(text) + 1, &copy));
    return static_cast<char*>(copy);
}

// Builds a ring without an owner and hands it to the caller, who passes it on to a record. An
// empty list gives null.
QVListNode* Paragraphs(const std::vector<std::string>& lines)
{
    QVListNode* ring = nullptr;
    for (const std::string& line : lines) {
        auto* paragraph = new QVParagraph;
        EXPECT_TRUE(paragraph->SetText(Text(line)));
        // The ring is passed by reference: the first paragraph becomes its head, and later ones
        // join at the end, so the order of the lines is kept.
        paragraph->AppendTo(ring);
    }
    return ring;
}

} // namespace

TEST(QVFieldCardData, RawTextBecomesParagraphsOnce)
{
    struct Case {
        const char* raw;
        std::vector<std::string> lines;
    } cases[] = {
        // Runs of line feeds count as one; the ends make nothing.
        { "alpha\n\nbeta\n", { "alpha", "beta" } },
        { "\nalpha", { "alpha" } },
        { "", { "" } },
    };
    FakeOwner owner;
    for (const Case& each : cases) {
        QVFieldCardData record(5);
        record.SetRawText(RawText(each.raw));
        EXPECT_TRUE(record.HoldsRawText());
        EXPECT_EQ(record.GetId(), 5u);
        // The first call turns the raw text into paragraphs and gives them the owner. The second,
        // below, must return the same ring and not build another. Even empty text makes one empty
        // paragraph, so there is a ring to look at.
        QVListNode* ring = record.GetParagraphs(&owner);
        EXPECT_EQ(Lines(ring), each.lines) << each.raw;
        EXPECT_FALSE(record.HoldsRawText());
        EXPECT_EQ(&static_cast<QVParagraph*>(ring)->GetOwner(), &owner);
        EXPECT_EQ(record.GetParagraphs(&owner), ring);
    }
}

TEST(QVFieldCardData, CopiesAreDeep)
{
    FakeOwner owner;
    QVFieldCardData record(3);
    record.SetParagraphs(Paragraphs({ "one", "two" }));
    // The source's paragraphs have no owner; the copy's get the one passed here. The caller owns
    // the copy and deletes it.
    QVFieldCardData* copy = QVFieldCardData::CloneFrom(record, &owner);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), 3u);
    EXPECT_NE(copy->PeekParagraphs(), record.PeekParagraphs());
    EXPECT_EQ(Lines(copy->PeekParagraphs()), (std::vector<std::string> { "one", "two" }));
    EXPECT_EQ(&static_cast<QVParagraph*>(copy->PeekParagraphs())->GetOwner(), &owner);
    delete copy;

    QVFieldCardData raw(4);
    raw.SetRawText(RawText("text"));
    // No owner is needed here, since raw text is copied as text and no paragraph is made.
    copy = QVFieldCardData::CloneFrom(raw, nullptr);
    EXPECT_TRUE(copy->HoldsRawText());
    EXPECT_STREQ(copy->GetRawText(), "text");
    EXPECT_NE(copy->GetRawText(), raw.GetRawText());
    delete copy;
}

TEST(QVFieldCardData, RecordsByteForByte)
{
    // Drops the fonts that other tests left in the global table.
    QVLogicalFontTableClear();
    FakeOwner owner;
    struct Case {
        const char* what;
        QVCardDataKind kind;
        uint32_t id;
        const char* raw;
        bool hilite;
        uint32_t filter;
        // The tag is followed by a four-byte id whose top bit marks raw text: card 7 is 80 00 00
        // 07 with raw text and 00 00 00 07 with paragraphs. The length of raw text counts its NUL,
        // so "hi" has 03, while empty text is a bare 00.
        std::string bytes;
    } cases[] = {
        { "a button's hilite", QVCardDataKind::Button, 7, nullptr, true, kQVCardDataNoFilter,
            Hex("09 | 00 00 00 07 | 01") },
        { "raw text", QVCardDataKind::Field, 7, "hi", false, kQVCardDataNoFilter,
            Hex("0B | 80 00 00 07 | 03 68 69 00") },
        { "empty raw text", QVCardDataKind::Field, 7, "", false, kQVCardDataNoFilter,
            Hex("0B | 80 00 00 07 | 00") },
        { "paragraphs", QVCardDataKind::Field, 7, nullptr, false, kQVCardDataNoFilter,
            Hex("0B | 00 00 00 07 | 0C 00 03 61 62 00 | 0D 00 00 00 00 00 00 00 02") },
        // One card's objects: its record alone, with id 0.
        { "the filtered card", QVCardDataKind::Field, 7, nullptr, false, 7,
            Hex("0B | 00 00 00 00 | 0C 00 03 61 62 00 0D 00 00 00 00 00 00 00 02") },
        { "another card", QVCardDataKind::Field, 8, nullptr, false, 7, "" },
    };
    for (const Case& each : cases) {
        QVFieldCardData record(each.id);
        record.SetHilite(each.hilite);
        // Empty raw text is set as null. The record still counts as raw text then, and is saved
        // with the raw mark and not as paragraphs.
        if (each.raw != nullptr)
            record.SetRawText(each.raw[0] != '\0' ? RawText(each.raw) : nullptr);
        if (each.raw == nullptr && each.kind == QVCardDataKind::Field)
            record.SetParagraphs(Paragraphs({ "ab" }));
        const std::string bytes = Written([&](QVByteStream* stream) {
            return record.Save(stream, each.kind, each.filter, &owner, 2700);
        });
        EXPECT_EQ(ToHex(bytes), ToHex(each.bytes)) << each.what;
        // A record the filter leaves out writes nothing, so there is nothing to read back;
        // substr(1) would throw on the empty string.
        if (bytes.empty()) continue;

        QVFieldCardData back;
        std::string left;
        // Load starts after the tag, so the first byte is cut off and the kind passed instead. The
        // CC added at the end must be left over.
        EXPECT_EQ(
            ReadFrom(
                bytes.substr(1) + "\xCC",
                [&](QVByteStream* stream) { return back.Load(stream, each.kind, &owner, 2700); },
                &left),
            kQVStreamStatusNormal)
            << each.what;
        EXPECT_EQ(left, "\xCC") << each.what;
        EXPECT_EQ(back.HasHilite(), each.hilite) << each.what;
        if (each.kind == QVCardDataKind::Field && each.filter == kQVCardDataNoFilter) {
            // GetParagraphs converts raw text where needed, so both stored forms can be compared
            // as lines.
            EXPECT_EQ(Lines(back.GetParagraphs(&owner)),
                (std::vector<std::string> { each.raw != nullptr ? each.raw : "ab" }))
                << each.what;
        }
    }
}

TEST(QVFieldCardData, DamagedRecordsFail)
{
    FakeOwner owner;
    // In order: an id cut after two of its four bytes, raw text that claims 9 bytes and has one, a
    // paragraph's text that does the same, and a whole paragraph whose block ends within its
    // flags. The last fails with a paragraph already read, which the record must still release.
    const std::string cases[] = {
        Hex("00 00"),
        Hex("80 00 00 01 | 09 61"),
        Hex("00 00 00 01 | 0C 00 09 61"),
        Hex("00 00 00 01 | 0C 00 02 61 00 | 0D 00 00"),
    };
    for (const std::string& bytes : cases) {
        QVFieldCardData record;
        EXPECT_EQ(ReadFrom(bytes,
                      [&](QVByteStream* stream) {
                          return record.Load(stream, QVCardDataKind::Field, &owner, 2700);
                      }),
            kQVStreamStatusError)
            << ToHex(bytes);
    }
}

TEST(QVFieldCardData, AFieldsRecordsByCard)
{
    FakeOwner owner;
    {
        // Shared text: every card finds the record of id 0, which stays.
        QVFieldCardDataRing ring;
        ring.shared = true;
        // The second argument asks for a missing record to be made. It belongs to the ring, and
        // the pointer is borrowed.
        QVFieldCardData* shared = ring.Find(7, true);
        EXPECT_EQ(shared->GetId(), 0u);
        shared->SetParagraphs(Paragraphs({ "text" }));
        // Taking from shared text leaves the text where it is and gives an empty record, which the
        // caller owns.
        QVFieldCardData* taken = ring.Take(7, false);
        EXPECT_EQ(taken->PeekParagraphs(), nullptr);
        delete taken;
        EXPECT_EQ(
            Lines(ring.Find(0, false)->PeekParagraphs()), (std::vector<std::string> { "text" }));
        // A record of id 0 put into shared text changes nothing.
        ring.Put(new QVFieldCardData(0), 5, owner);
        EXPECT_EQ(
            Lines(ring.Find(0, false)->PeekParagraphs()), (std::vector<std::string> { "text" }));
        auto* other = new QVFieldCardData(9);
        other->SetParagraphs(Paragraphs({ "new" }));
        // The ring takes over the record. Although it is put in for card 9, it replaces the one
        // shared text, so card 3 finds it and the ring still has a single record.
        ring.Put(other, 9, owner);
        EXPECT_EQ(
            Lines(ring.Find(3, false)->PeekParagraphs()), (std::vector<std::string> { "new" }));
        EXPECT_EQ(ring.head->GetNext(), ring.head);
    }
    {
        QVFieldCardDataRing ring;
        ring.Find(1, true)->SetParagraphs(Paragraphs({ "one" }));
        ring.Find(2, true)->SetParagraphs(Paragraphs({ "two" }));
        // With true the caller gets a copy and the ring keeps its record; with false, below, the
        // record itself leaves the ring. Either way the caller deletes what it gets.
        QVFieldCardData* copy = ring.Take(2, true);
        EXPECT_EQ(Lines(copy->PeekParagraphs()), (std::vector<std::string> { "two" }));
        EXPECT_NE(ring.Find(2, false), nullptr);
        delete copy;
        QVFieldCardData* taken = ring.Take(2, false);
        EXPECT_EQ(ring.Find(2, false), nullptr);
        delete taken;

        // While shown, the new record opens, lays out and is drawn.
        owner.open = true;
        auto* record = new QVFieldCardData(1);
        record->SetParagraphs(Paragraphs({ "uno" }));
        // Card 1 has a record already, so this one takes its place and does not join it: the ring
        // is left with one.
        ring.Put(record, 1, owner);
        EXPECT_EQ(ring.head, record);
        EXPECT_EQ(static_cast<QVParagraph*>(record->PeekParagraphs())->GetOpenCount(), 1);
        EXPECT_NE(static_cast<QVParagraph*>(record->PeekParagraphs())->GetLines(), nullptr);
        EXPECT_EQ(owner.redraws, 1);
        EXPECT_EQ(ring.head->GetNext(), ring.head);
        // Pairs with the opening done by Put, so the paragraph is closed before the ring destroys
        // it.
        static_cast<QVParagraph*>(record->PeekParagraphs())->Close();
    }
}
