// The field on its own and on a stack: its record at the versions that
// change it (field fields byte for byte, the extension's text direction and
// tab alignments, per-card and shared contents, an embedded scrollbar, old
// files' shrink, a truncated record), copies, opening for a card with
// per-card and shared text and per-card scrolls, nested opens, and the
// card-data purge and reset.

#include "EngineTestSupport.h"
#include "GraphicsGolden.h"
#include "ScreenTestSupport.h"
#include "TextTestSupport.h"

#include "QVField.h"
#include "QVParagraph.h"
#include "QVTextRings.h"

#include "QVCard.h"
#include "QVControlClasses.h"
#include "QVDispatcher.h"
#include "QVGraphicsContext.h"
#include "QVStack.h"
#include "QVStackFile.h"
#include "QVSystemServices.h"
#include "QVUndoList.h"

#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVStackFileVersion.h"

#include "QVMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(QVListNode* ring)
{
    std::vector<std::string> lines;
    QVEachParagraph(ring, [&](QVParagraph& paragraph) {
        lines.push_back(Utf8(paragraph.GetText()));
        return true;
    });
    return lines;
}

QVFieldCardData* Contents(uint32_t card_id, const std::vector<std::string>& lines)
{
    auto* record = new QVFieldCardData(card_id);
    QVListNode* ring = nullptr;
    for (const std::string& line : lines) {
        auto* paragraph = new QVParagraph;
        EXPECT_TRUE(paragraph->SetText(Text(line)));
        paragraph->AppendTo(ring);
    }
    record->SetParagraphs(ring);
    return record;
}

void Give(QVField& field, uint32_t card_id, const std::vector<std::string>& lines)
{
    QVFieldCardData* record = Contents(card_id, lines);
    field.SetCardData(record, card_id);
}

std::string Save(QVField& field, uint32_t version, uint32_t part = 0)
{
    return Written([&](QVByteStream* stream) { return field.Save(stream, part, false, version); });
}

// Reads a field record (its tag first) followed by the file's end byte.
std::unique_ptr<QVField> Read(const std::string& bytes, uint32_t version, QVStreamStatus& r_status,
    std::string* r_left = nullptr)
{
    std::unique_ptr<QVField> field;
    r_status = ReadTagged(
        bytes + std::string(1, '\0'),
        [&](QVByteStream* stream, uint8_t tag) -> QVStreamStatus {
            EXPECT_EQ(tag, kQVRecordTagField);
            QVControl* made = QVControlCreateForTag(tag);
            field.reset(QVFieldOf(made));
            EXPECT_NE(field, nullptr);
            if (field == nullptr) {
                delete made;
                return kQVStreamStatusError;
            }
            return field->Load(stream, version);
        },
        r_left);
    return field;
}

// A field with a bit of everything its record holds.
std::unique_ptr<QVField> MakeField(uint32_t extra_flags)
{
    auto field = std::make_unique<QVField>();
    field->SetIdValue(1005);
    field->SetRectValue({ 10, 20, 200, 100 });
    field->SetFlagsValue(field->GetFlags() | extra_flags);
    field->SetMargin(QVMarginSide::Left, 6);
    field->SetMargin(QVMarginSide::Bottom, 3);
    field->SetIndentValue(-5);
    return field;
}

class FieldRecords : public ::testing::TestWithParam<uint32_t> { };

// Every card's contents, tab stops, alignments and direction come back, and
// a second save writes the same bytes.
TEST_P(FieldRecords, ReadBackWithTheirContentsAndSaveToTheSameBytes)
{
    const uint32_t version = GetParam();
    std::unique_ptr<QVField> field = MakeField(kQVFieldFlagTabStops | kQVFieldFlagDontWrap);
    const uint16_t stops[] = { 40, 80, 200 };
    const int32_t aligns[] = { 0, 2, 1 };
    ASSERT_TRUE(field->SetTabStops(stops, 3));
    ASSERT_TRUE(field->SetTabAligns(aligns, 3));
    field->SetTextDirectionValue(1);
    Give(*field, 1002, { "first card", "second line" });
    Give(*field, 1003, { "other card" });
    const std::string bytes = Save(*field, version);
    ASSERT_NE(bytes, "<failed>");

    QVStreamStatus status;
    std::string left;
    std::unique_ptr<QVField> read = Read(bytes, version, status, &left);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(ToHex(left), "00");
    EXPECT_EQ(read->GetRect(), (QVRectangle { 10, 20, 200, 100 }));
    EXPECT_EQ(read->GetMargin(QVMarginSide::Left), 6);
    EXPECT_EQ(read->GetMargin(QVMarginSide::Right), 8);
    EXPECT_EQ(read->GetMargin(QVMarginSide::Bottom), 3);
    EXPECT_EQ(read->GetIndent(), -5);
    uint16_t count = 0;
    const uint16_t* read_stops = read->GetTabStops(count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(
        std::vector<uint16_t>(read_stops, read_stops + 3), std::vector<uint16_t>({ 40, 80, 200 }));
    // Files before the object extension have no room for the alignments
    // and direction.
    const bool extension = version >= kQVStackFileVersion5500;
    const int32_t* read_aligns = read->GetTabAligns(count);
    ASSERT_EQ(count, extension ? 3u : 0u);
    if (extension) {
        EXPECT_EQ(
            std::vector<int32_t>(read_aligns, read_aligns + 3), std::vector<int32_t>({ 0, 2, 1 }));
    }
    EXPECT_EQ(read->GetTextDirection(), extension ? 1 : -1);
    EXPECT_EQ(Lines(read->ResolveParagraphs(1002)),
        std::vector<std::string>({ "first card", "second line" }));
    EXPECT_EQ(Lines(read->ResolveParagraphs(1003)), std::vector<std::string>({ "other card" }));
    EXPECT_EQ(Save(*read, version), bytes);
}

INSTANTIATE_TEST_SUITE_P(Versions, FieldRecords,
    ::testing::Values(kQVStackFileVersion2400, kQVStackFileVersion5500, kQVStackFileVersion7000,
        kQVStackFileVersion8100));

// After the object record: four margins, the indent, the tab stops only
// with their flag, then the contents; saving one card writes its record as
// card 0's.
TEST(FieldRecord, FieldsFollowTheObjectRecordByteForByte)
{
    std::unique_ptr<QVField> field = MakeField(kQVFieldFlagTabStops);
    const uint16_t stops[] = { 40, 80 };
    ASSERT_TRUE(field->SetTabStops(stops, 2));
    Give(*field, 1002, { "a" });
    const std::string object = Written([&](QVByteStream* stream) {
        return field->QVObject::Save(stream, 0, false, kQVStackFileVersion8100);
    });
    auto* contents = static_cast<QVFieldCardData*>(field->GetCardDataRing());
    const std::string card = Written([&](QVByteStream* stream) {
        return contents->Save(stream, QVCardDataKind::Field, kQVCardDataNoFilter, field.get(),
            kQVStackFileVersion8100);
    });
    const std::string fields = Hex("0006 0008 0008 0003 | FFFB | 0002 0028 0050");
    EXPECT_EQ(ToHex(Save(*field, kQVStackFileVersion8100)), ToHex("\x0A" + object + fields + card));

    // Without the flag no tab stops are written; one card's save keys its
    // record to card 0 and leaves the other cards out.
    field->SetFlagsValue(field->GetFlags() & ~kQVFieldFlagTabStops);
    Give(*field, 1003, { "b" });
    const std::string one = Save(*field, kQVStackFileVersion8100, 1003);
    const std::string object2 = Written([&](QVByteStream* stream) {
        return field->QVObject::Save(stream, 1003, false, kQVStackFileVersion8100);
    });
    const std::string record = one.substr(1 + object2.size() + 10);
    EXPECT_EQ(ToHex(record.substr(0, 5)), "0B 00 00 00 00");
    EXPECT_EQ(record.find('a'), std::string::npos);
}

// The extension carries the direction and the tab alignments, those also
// without tab stops, so that they are not lost on reload.
TEST(FieldRecord, TabAlignmentsWithoutTabStopsSurviveAReload)
{
    std::unique_ptr<QVField> field = MakeField(0);
    const int32_t aligns[] = { 0, 1, 2 };
    ASSERT_TRUE(field->SetTabAligns(aligns, 3));
    field->SetTextDirectionValue(0);
    const std::string bytes = Save(*field, kQVStackFileVersion8100);
    EXPECT_NE(bytes.find(Hex("00 | 0003 | 00 01 02")), std::string::npos) << ToHex(bytes);
    QVStreamStatus status;
    std::unique_ptr<QVField> read = Read(bytes, kQVStackFileVersion8100, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    uint16_t count = 0;
    const int32_t* read_aligns = read->GetTabAligns(count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(read_aligns[2], 2);
    EXPECT_EQ(read->GetTextDirection(), 0);

    // A field with neither writes no extension and reads back automatic.
    std::unique_ptr<QVField> plain = MakeField(0);
    std::unique_ptr<QVField> plain_read
        = Read(Save(*plain, kQVStackFileVersion8100), kQVStackFileVersion8100, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(plain_read->GetTextDirection(), -1);
    plain_read->GetTabAligns(count);
    EXPECT_EQ(count, 0u);
}

// Files up to 2000 drew the border inside: the field comes out 4 pixels
// narrower and shorter (a small one at 0), and a list takes traversal.
TEST(FieldRecord, OldFilesShrinkTheRectangleAndGiveListsTraversal)
{
    const struct {
        QVRectangle stored;
        uint32_t flags;
        uint32_t version;
        QVRectangle read;
        bool traversal;
    } kCases[] = {
        { { 10, 20, 200, 100 }, 0, kQVStackFileVersion1300, { 12, 22, 196, 96 }, true },
        { { 10, 20, 3, 1 }, 0, 2000, { 12, 22, 0, 0 }, true },
        { { 10, 20, 200, 100 }, kQVFieldFlagList, 2000, { 12, 22, 196, 96 }, true },
        { { 10, 20, 200, 100 }, kQVFieldFlagList, kQVStackFileVersion2400, { 10, 20, 200, 100 },
            false },
    };
    for (const auto& entry : kCases) {
        std::unique_ptr<QVField> field = MakeField(entry.flags);
        field->SetRectValue(entry.stored);
        if ((entry.flags & kQVFieldFlagList) != 0)
            field->SetFlagsValue(field->GetFlags() & ~kQVObjectFlagTraversalOn);
        QVStreamStatus status;
        std::unique_ptr<QVField> read = Read(Save(*field, entry.version), entry.version, status);
        ASSERT_EQ(status, kQVStreamStatusNormal) << entry.version;
        EXPECT_EQ(read->GetRect(), entry.read) << entry.version;
        EXPECT_EQ((read->GetFlags() & kQVObjectFlagTraversalOn) != 0, entry.traversal)
            << entry.version;
    }
}

// A field with vertical grid lines reads back without wrapping; shared
// text saves only the shared record.
TEST(FieldRecord, VGridForcesDontWrapAndSharedTextSavesOneRecord)
{
    std::unique_ptr<QVField> grid = MakeField(kQVFieldFlagVGrid);
    QVStreamStatus status;
    std::unique_ptr<QVField> read
        = Read(Save(*grid, kQVStackFileVersion8100), kQVStackFileVersion8100, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_TRUE(read->GetDontWrap());

    std::unique_ptr<QVField> shared = MakeField(0);
    Give(*shared, 1002, { "card text" });
    Give(*shared, 0, { "shared" });
    shared->SetFlagsValue(shared->GetFlags() | kQVFieldFlagSharedText);
    const std::string bytes = Save(*shared, kQVStackFileVersion8100);
    EXPECT_EQ(bytes.find("card text"), std::string::npos);
    read = Read(bytes, kQVStackFileVersion8100, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(Lines(read->ResolveParagraphs(1002)), std::vector<std::string>({ "shared" }));
}

// The embedded scrollbar's record follows the contents and becomes the
// field's again; a scrollbar record the flags do not ask for is left for
// the records around the field.
TEST(FieldRecord, AnEmbeddedScrollbarReadsBackAndAnUnaskedOneIsLeft)
{
    std::unique_ptr<QVField> field = MakeField(kQVFieldFlagVScrollbar);
    QVStreamStatus status;
    std::unique_ptr<QVField> plain = MakeField(0);
    const std::string scrollbar = Written([&](QVByteStream* stream) {
        std::unique_ptr<QVControl> bar(QVControlCreateForTag(kQVRecordTagScrollbar));
        bar->SetRectValue({ 0, 0, 16, 100 });
        return bar->Save(stream, 0, false, kQVStackFileVersion8100);
    });
    std::string left;
    std::unique_ptr<QVField> read = Read(
        Save(*field, kQVStackFileVersion8100) + scrollbar, kQVStackFileVersion8100, status, &left);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    ASSERT_NE(read->GetVScrollbar(), nullptr);
    EXPECT_EQ(read->GetScrollbarWidth(), 16u);
    EXPECT_EQ(left.size(), 1u);

    // The copy copies the scrollbar; saving writes it after the contents.
    std::unique_ptr<QVControl> copy(read->Clone());
    ASSERT_NE(QVFieldOf(copy.get())->GetVScrollbar(), nullptr);
    EXPECT_NE(QVFieldOf(copy.get())->GetVScrollbar(), read->GetVScrollbar());
    const std::string saved = Save(*read, kQVStackFileVersion8100);
    const std::string own = Written([&](QVByteStream* stream) {
        return read->GetVScrollbar()->Save(stream, 0, false, kQVStackFileVersion8100);
    });
    ASSERT_GT(saved.size(), own.size());
    EXPECT_EQ(saved.substr(saved.size() - own.size()), own);

    read = Read(
        Save(*plain, kQVStackFileVersion8100) + scrollbar, kQVStackFileVersion8100, status, &left);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(read->GetVScrollbar(), nullptr);
    EXPECT_EQ(left.size(), scrollbar.size() + 1);
}

// Every cut of a record fails and leaves nothing behind (the sanitizer
// build checks the freeing).
TEST(FieldRecord, ATruncatedRecordFails)
{
    std::unique_ptr<QVField> field = MakeField(kQVFieldFlagTabStops);
    const uint16_t stops[] = { 40 };
    const int32_t aligns[] = { 2 };
    field->SetTabStops(stops, 1);
    field->SetTabAligns(aligns, 1);
    Give(*field, 1002, { "one", "two" });
    const std::string bytes = Save(*field, kQVStackFileVersion8100);
    for (size_t cut = 1; cut < bytes.size(); cut++) {
        const std::string shorter = bytes.substr(0, bytes.size() - cut);
        QVStreamStatus status
            = ReadTagged(shorter, [&](QVByteStream* stream, uint8_t) -> QVStreamStatus {
                  std::unique_ptr<QVControl> read(QVControlCreateForTag(kQVRecordTagField));
                  return read->Load(stream, kQVStackFileVersion8100);
              });
        EXPECT_NE(status, kQVStreamStatusNormal) << cut;
    }
}

// A copy has copies of every card's contents, owned by the copy.
TEST(Field, ACopyOwnsCopiesOfEveryCardsContents)
{
    std::unique_ptr<QVField> field = MakeField(0);
    field->SetTabStops(std::vector<uint16_t>({ 30 }).data(), 1);
    Give(*field, 1002, { "x", "y" });
    Give(*field, 1003, { "z" });
    std::unique_ptr<QVControl> made(field->Clone());
    QVField* copy = QVFieldOf(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Lines(copy->ResolveParagraphs(1002)), std::vector<std::string>({ "x", "y" }));
    EXPECT_NE(copy->ResolveParagraphs(1002), field->ResolveParagraphs(1002));
    EXPECT_EQ(&static_cast<QVParagraph*>(copy->ResolveParagraphs(1003))->GetOwner(),
        static_cast<QVParagraphOwner*>(copy));
    uint16_t count = 0;
    EXPECT_EQ(copy->GetTabStops(count)[0], 30u);
    EXPECT_EQ(copy->GetIndent(), -5);
    field.reset();
    EXPECT_EQ(Lines(copy->ResolveParagraphs(1003)), std::vector<std::string>({ "z" }));
}

// A stack of three cards; the field is on the first two.
struct FieldStack {
    FieldStack()
    {
        m_savedDispatcher = g_dispatcher;
        g_dispatcher = dispatcher;
        stack->SetNameFromCString("Main");
        stack->SetIdValue(1);
        stack->SetRectValue({ 0, 0, 400, 300 });
        dispatcher->AppendStack(stack);
        for (QVCard*& card : cards) {
            card = new QVCard;
            card->SetIdValue(stack->NewObjectId());
            card->SetRectValue({ 0, 0, 400, 300 });
            stack->AppendCard(card);
        }
        field->SetIdValue(stack->NewObjectId());
        field->SetRectValue({ 10, 10, 200, 100 });
        field->SetParent(stack);
        stack->AddControl(field);
        cards[0]->AppendReference(field->GetId());
        cards[1]->AppendReference(field->GetId());
        stack->SetCurrentCard(cards[0]);
    }
    ~FieldStack()
    {
        while (field->IsOpen())
            field->Close();
        QVUndoListClear();
        dispatcher->RemoveStack(stack);
        delete stack;
        g_dispatcher = m_savedDispatcher;
        delete dispatcher;
    }
    FieldStack(const FieldStack&) = delete;
    FieldStack& operator=(const FieldStack&) = delete;

    QVDispatcher* dispatcher { new QVDispatcher };
    QVStack* stack { new QVStack };
    QVCard* cards[3] {};
    QVField* field { new QVField };

private:
    QVObject* m_savedDispatcher { nullptr };
};

// Each open shows the current card's contents (made empty when missing);
// shared text shows the one record whatever the card.
TEST(Field, OpeningShowsTheCurrentCardsContents)
{
    FieldStack scene;
    QVField& field = *scene.field;
    Give(field, scene.cards[0]->GetId(), { "one" });
    Give(field, scene.cards[1]->GetId(), { "two", "lines" });
    field.Open();
    EXPECT_EQ(Lines(field.GetShownParagraphs()), std::vector<std::string>({ "one" }));
    EXPECT_EQ(&static_cast<QVParagraph*>(field.GetShownParagraphs())->GetOwner(),
        static_cast<QVParagraphOwner*>(&field));
    field.Close();
    EXPECT_EQ(field.GetShownParagraphs(), nullptr);
    scene.stack->SetCurrentCard(scene.cards[1]);
    field.Open();
    EXPECT_EQ(Lines(field.GetShownParagraphs()), std::vector<std::string>({ "two", "lines" }));
    field.Close();
    scene.stack->SetCurrentCard(scene.cards[2]);
    field.Open();
    EXPECT_EQ(Lines(field.GetShownParagraphs()), std::vector<std::string>({ "" }));
    field.Close();

    Give(field, 0, { "for all" });
    field.SetFlagsValue(field.GetFlags() | kQVFieldFlagSharedText);
    for (QVCard* card : scene.cards) {
        scene.stack->SetCurrentCard(card);
        field.Open();
        EXPECT_EQ(Lines(field.GetShownParagraphs()), std::vector<std::string>({ "for all" }));
        field.Close();
    }
}

// A nested open for another card shows that card's text and the nested
// close puts the first card's back into its record.
TEST(Field, ANestedOpenKeepsBothCardsContents)
{
    FieldStack scene;
    QVField& field = *scene.field;
    Give(field, scene.cards[0]->GetId(), { "one" });
    Give(field, scene.cards[1]->GetId(), { "two" });
    field.Open();
    scene.stack->SetCurrentCard(scene.cards[1]);
    field.Open();
    EXPECT_EQ(field.GetOpenCount(), 2);
    EXPECT_EQ(Lines(field.GetShownParagraphs()), std::vector<std::string>({ "two" }));
    field.Close();
    EXPECT_EQ(Lines(field.GetShownParagraphs()), std::vector<std::string>({ "two" }));
    EXPECT_EQ(Lines(field.ResolveParagraphs(scene.cards[0]->GetId())),
        std::vector<std::string>({ "one" }));
    field.Close();
    EXPECT_EQ(Lines(field.ResolveParagraphs(scene.cards[1]->GetId())),
        std::vector<std::string>({ "two" }));

    // Opening again for the same card shows the same paragraphs once.
    field.Open();
    QVListNode* shown = field.GetShownParagraphs();
    field.Open();
    EXPECT_EQ(field.GetShownParagraphs(), shown);
    EXPECT_EQ(static_cast<QVParagraph*>(shown)->GetOpenCount(), 1u);
}

// Contents of cards that no longer hold the field go; a reset keeps only
// the shown record, given to the current card.
TEST(Field, PurgeAndResetOfTheCardContents)
{
    FieldStack scene;
    QVField& field = *scene.field;
    Give(field, scene.cards[0]->GetId(), { "one" });
    Give(field, scene.cards[1]->GetId(), { "two" });
    Give(field, scene.cards[2]->GetId(), { "stale" });
    Give(field, 9999, { "gone card" });
    field.PurgeCardData();
    std::vector<uint32_t> ids;
    QVListNode* head = field.GetCardDataRing();
    QVListNode* node = head;
    do {
        ids.push_back(static_cast<QVFieldCardData*>(node)->GetId());
        node = node->GetNext();
    } while (node != head);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, std::vector<uint32_t>({ scene.cards[0]->GetId(), scene.cards[1]->GetId() }));

    scene.stack->SetCurrentCard(scene.cards[1]);
    field.Open();
    scene.stack->SetCurrentCard(scene.cards[2]);
    field.ResetCardData();
    head = field.GetCardDataRing();
    EXPECT_EQ(head->GetNext(), head);
    EXPECT_EQ(static_cast<QVFieldCardData*>(head)->GetId(), scene.cards[2]->GetId());
    EXPECT_EQ(Lines(field.GetShownParagraphs()), std::vector<std::string>({ "two" }));
}

// A field that goes takes its undo entries and their saved text with it.
TEST(Field, DestroyingAFieldDropsItsUndoEntries)
{
    QVUndoListClear();
    auto* field = new QVField;
    auto* record = new QVUndoRecord;
    record->kind = kQVUndoTextDeleted;
    // The record takes the ring over from a card record dropped empty.
    QVFieldCardData* holder = Contents(1, { "saved" });
    record->paragraphs = holder->PeekParagraphs();
    holder->SetParagraphs(nullptr);
    delete holder;
    QVUndoListPush(*field, record);
    EXPECT_EQ(QVUndoListCount(), 1u);
    delete field;
    EXPECT_EQ(QVUndoListCount(), 0u);
    EXPECT_FALSE(QVUndoListUndo());
}

// The field record fuzzer's seeds, one a version: the first byte picks the
// version, the record follows without its tag. QV_WRITE_FUZZ_SEEDS names
// the folder to write them to.
TEST(FieldRecord, SeedsForTheFuzzer)
{
    const char* folder = getenv("QV_WRITE_FUZZ_SEEDS");
    if (folder == nullptr) GTEST_SKIP();
    const uint32_t versions[] = { 1300, 2000, 2400, 5500, 7000, 8100 };
    for (uint32_t index = 0; index < 6; index++)
        for (uint32_t flags : { 0u, uint32_t(kQVFieldFlagTabStops | kQVFieldFlagVScrollbar),
                 uint32_t(kQVFieldFlagSharedText) }) {
            std::unique_ptr<QVField> field = MakeField(flags);
            const uint16_t stops[] = { 40, 90 };
            const int32_t aligns[] = { 1, 3 };
            field->SetTabStops(stops, 2);
            field->SetTabAligns(aligns, 2);
            Give(*field, (flags & kQVFieldFlagSharedText) != 0 ? 0 : 1002,
                { "alpha", "beta gamma" });
            std::string bytes = Save(*field, versions[index]);
            if ((flags & kQVFieldFlagVScrollbar) != 0)
                bytes += Written([&](QVByteStream* stream) {
                    std::unique_ptr<QVControl> bar(QVControlCreateForTag(kQVRecordTagScrollbar));
                    bar->SetRectValue({ 0, 0, 16, 100 });
                    return bar->Save(stream, 0, false, versions[index]);
                });
            bytes[0] = char(index);
            bytes.push_back(0);
            const std::string path = std::string(folder) + "/field-" + std::to_string(flags) + "-"
                + std::to_string(versions[index]);
            std::ofstream(path, std::ios::binary) << bytes;
        }
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The stack-file fuzzers' seed: a card with a field of two paragraphs and a
// vertical scrollbar, and a second card with its own text for it.
// QV_WRITE_FIXTURES=1 in the environment writes it.
TEST(Field, FieldsSeedIsTheSavedStack)
{
    QVServicesCreate();
    std::string bytes;
    uint32_t card_ids[2] = { 0, 0 };
    {
        FieldStack scene;
        QVField& field = *scene.field;
        card_ids[0] = scene.cards[0]->GetId();
        card_ids[1] = scene.cards[1]->GetId();
        field.SetNameFromCString("notes");
        field.SetFlagsValue(field.GetFlags() | kQVFieldFlagVScrollbar);
        Give(field, scene.cards[0]->GetId(), { "first card", "two lines" });
        Give(field, scene.cards[1]->GetId(), { "second card" });
        // The writer never saves the first stack of the program (an
        // installer's own): the scene's stack stands aside while it is saved.
        char pattern[] = "/tmp/qvfieldseedXXXXXX";
        const int descriptor = mkstemp(pattern);
        ASSERT_GE(descriptor, 0);
        close(descriptor);
        scene.dispatcher->RemoveStack(scene.stack);
        const QVStreamStatus written = QVStackFileWrite(scene.stack, Text(pattern), 8100);
        scene.dispatcher->AppendStack(scene.stack);
        ASSERT_EQ(written, kQVStreamStatusNormal);
        scene.stack->SetFileNameValue(nullptr);
        bytes = ReadFile(pattern);
        std::remove(pattern);
        std::remove((std::string(pattern) + "~").c_str());
    }
    ASSERT_FALSE(bytes.empty());
    const std::string path = std::string(QV_FUZZ_CORPUS_DIR) + "/stack-fields.bin";
    const char* write = std::getenv("QV_WRITE_FIXTURES");
    if (write != nullptr && std::string(write) == "1") {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    EXPECT_EQ(ToHex(ReadFile(path)), ToHex(bytes));

    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
    QVStack* loaded = nullptr;
    EXPECT_EQ(
        QVStackFileLoad(kQVEmptyString, kQVEmptyString, stream, loaded), kQVStreamStatusNormal);
    QVByteStreamClose(&stream);
    std::unique_ptr<QVStack> reopened(loaded);
    ASSERT_NE(reopened, nullptr);
    QVField* read = QVFieldOf(static_cast<QVObject*>(reopened->ControlsRing()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Lines(read->ResolveParagraphs(card_ids[0])),
        std::vector<std::string>({ "first card", "two lines" }));
    EXPECT_EQ(
        Lines(read->ResolveParagraphs(card_ids[1])), std::vector<std::string>({ "second card" }));
}

// Scrolling clamps at both ends; only an offset that changed moves the
// line positions and sends "scrollbarDrag", in order.
TEST(Field, ScrollingClampsAndReportsOnlyChanges)
{
    FieldStack scene;
    QVField& field = *scene.field;
    std::vector<std::string> lines;
    for (int index = 0; index < 40; index++)
        lines.push_back("line " + std::to_string(index));
    Give(field, scene.cards[0]->GetId(), lines);
    screen_test::SetScript(&field, screen_test::Recording({ "scrollbarDrag" }));
    field.Open();
    const int32_t visible_height
        = field.GetTextRect().height - (field.GetBorderWidthValue() == 0 ? 1 : 0);
    const int32_t bottom = field.GetTextHeight() + 8 + 8 - 12 - visible_height;
    ASSERT_GT(bottom, 100);
    screen_test::Output output;
    const struct {
        int32_t delta;
        bool changed;
        int32_t offset;
    } kSteps[] = {
        { -10, false, 0 },
        { 50, true, 50 },
        { -20, true, 30 },
        { 1000000, true, bottom },
        { 10, false, bottom },
        { -1000000, true, 0 },
        { 0, false, 0 },
    };
    std::string expected;
    for (const auto& step : kSteps) {
        const int32_t top_before = field.GetTextY();
        EXPECT_EQ(field.VScrollBy(step.delta, false), step.changed) << step.delta;
        EXPECT_EQ(field.GetTextY(), step.offset) << step.delta;
        if (step.changed) {
            if (!expected.empty()) expected += "|";
            expected += "scrollbarDrag " + std::to_string(step.offset);
        }
        (void)top_before;
    }
    EXPECT_EQ(output.Text(), expected);

    // Text narrower than the field does not scroll across.
    EXPECT_FALSE(field.HScrollBy(40, false));
    EXPECT_EQ(field.GetTextX(), 0);
}

// The embedded vertical scrollbar takes the right edge inside the border,
// and a thumb moved on it scrolls the field.
TEST(Field, TheEmbeddedScrollbarFollowsTheFieldAndScrollsIt)
{
    FieldStack scene;
    QVField& field = *scene.field;
    std::vector<std::string> lines(30, "text");
    Give(field, scene.cards[0]->GetId(), lines);
    ASSERT_TRUE(field.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    field.Open();
    QVControl* bar = field.GetVScrollbar();
    ASSERT_NE(bar, nullptr);
    const QVRectangle rect = field.GetRect();
    const int32_t inset = field.GetBorderWidthValue() > 0 ? field.GetBorderWidthValue() - 1 : 0;
    const QVRectangle placed = bar->GetRect();
    EXPECT_EQ(placed.x + placed.width, rect.x + rect.width - inset);
    EXPECT_EQ(placed.y, rect.y + inset);
    EXPECT_EQ(placed.width, field.GetScrollbarWidth());
    EXPECT_EQ(field.GetTextRect().width,
        rect.width - 2 * field.GetBorderWidthValue() - (field.GetScrollbarWidth() - 1));

    QVScrollbarServicesGet().set_thumb_position(*bar, 60);
    field.SyncScrollFromScrollbars();
    EXPECT_EQ(field.GetTextY(), 60);
    // A wider field places its scrollbar again.
    field.SetRect({ 10, 10, 300, 100 });
    EXPECT_EQ(bar->GetRect().x + bar->GetRect().width, 10 + 300 - inset);
    // The per-card scroll is remembered and restored.
    field.Close();
    EXPECT_EQ(field.GetRememberedScroll(scene.cards[0]->GetId()), 60);
    field.Open();
    EXPECT_EQ(field.GetTextY(), 60);
}

// Focus comes and goes with the messages its state says, in order; only
// one field is the active one, and an auto-tab field tabbed into has its
// whole text selected.
TEST(Field, FocusMessagesFollowTheFieldsState)
{
    const struct {
        const char* what;
        uint32_t flags;
        bool changed;
        const char* messages;
    } kCases[] = {
        { "editable", 0, false, "openField |exitField " },
        { "edited", 0, true, "openField |closeField " },
        { "locked", kQVFieldFlagLockText, false, "focusIn |focusOut " },
        { "list", kQVFieldFlagList | kQVFieldFlagLockText, false, "focusIn |focusOut " },
        { "untraversable", 0x80000000u, false, "" },
    };
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.what);
        FieldStack scene;
        QVField& field = *scene.field;
        Give(field, scene.cards[0]->GetId(), { "some text" });
        if (entry.flags == 0x80000000u)
            field.SetFlagsValue(field.GetFlags() & ~kQVObjectFlagTraversalOn);
        else
            field.SetFlagsValue(field.GetFlags() | entry.flags);
        screen_test::SetScript(&field,
            screen_test::Recording(
                { "openField", "focusIn", "exitField", "closeField", "focusOut" }));
        field.Open();
        screen_test::Output output;
        field.FocusIn();
        if (entry.changed) field.NoteTextChanged();
        const bool focused = field.IsFocused();
        field.FocusOut();
        EXPECT_EQ(output.Text(), entry.messages);
        EXPECT_EQ(focused, std::string(entry.messages) != "");
        EXPECT_FALSE(field.IsFocused());
    }
}

TEST(Field, OneActiveFieldAndAutoTabSelectsTheWholeText)
{
    FieldStack scene;
    QVField& first = *scene.field;
    Give(first, scene.cards[0]->GetId(), { "one", "two" });
    first.SetFlagsValue(first.GetFlags() | kQVFieldFlagAutoTab);
    first.Open();
    // Closed fields take no focus.
    QVField closed;
    closed.FocusIn();
    EXPECT_FALSE(closed.IsFocused());

    first.FocusIn();
    EXPECT_EQ(QVFieldGetActive(), &first);
    EXPECT_TRUE(first.HasSelection());
    auto* last = static_cast<QVParagraph*>(first.GetShownParagraphs()->GetPrev());
    EXPECT_EQ(last->GetEndIndex(), 3);
    first.FocusOut();
    // The selection keeps the field active.
    EXPECT_EQ(QVFieldGetActive(), &first);

    auto* second = new QVField;
    second->SetIdValue(scene.stack->NewObjectId());
    second->SetParent(scene.stack);
    scene.stack->AddControl(second);
    scene.cards[0]->AppendReference(second->GetId());
    second->Open();
    second->FocusIn();
    EXPECT_EQ(QVFieldGetActive(), second);
    EXPECT_FALSE(first.HasSelection());
    second->FocusOut();
    // Without a selection the field stops being the active one.
    EXPECT_EQ(QVFieldGetActive(), nullptr);
    second->Close();
}

// A bordered field with a vertical scrollbar and a selection, scrolled one
// line down, drawn into a white picture.
TEST(Field, DrawsBorderTextSelectionAndScrollbar)
{
    FieldStack scene;
    QVField& field = *scene.field;
    field.SetRectValue({ 10, 10, 200, 80 });
    std::vector<std::string> lines;
    for (int index = 1; index <= 8; index++)
        lines.push_back("Line " + std::to_string(index) + " of the field");
    Give(field, scene.cards[0]->GetId(), lines);
    ASSERT_TRUE(field.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    field.Open();
    auto* second = static_cast<QVParagraph*>(field.GetShownParagraphs()->GetNext());
    second->SetSelection(5, 11);
    const int32_t line = second->GetHeight(field.GetFixedHeight());
    field.VScrollBy(line, false);
    const uint32_t width = 220;
    const uint32_t height = 100;
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFFFFFFFF);
    std::unique_ptr<QVGraphicsContext> context(
        QVGraphicsContext::CreateWithPixels(width, height, width * 4, pixels.data(), kQVGHasAlpha));
    field.Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) }, QVDrawIsolation::Isolated,
        QVDrawSprite::No);
    const QVGRaster raster { kQVGRasterFormatPremultiplied, width, height, width * 4,
        pixels.data() };
    EXPECT_TRUE(QVGMatchesGolden(raster, "field-scrolled-selection", { 2, 0 }));
    // Nothing is drawn outside the field.
    EXPECT_EQ(pixels[size_t(5) * width + 5], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[size_t(95) * width + 215], 0xFFFFFFFFu);
}

// Each wheel step scrolls 15% of the text area in its direction when the
// field has that scrollbar (Shift turns it across); a step that moves
// nothing sends nothing.
TEST(Field, WheelStepsScrollAFifteenthOfTheAreaAndReportOnce)
{
    FieldStack scene;
    QVField& field = *scene.field;
    Give(field, scene.cards[0]->GetId(), std::vector<std::string>(40, "wheel"));
    ASSERT_TRUE(field.SetScrollbarShown(QVScrollbarAxis::Vertical, true));
    screen_test::SetScript(&field, screen_test::Recording({ "scrollbarDrag" }));
    field.Open();
    const int32_t step = field.GetTextAreaHeight() * 15 / 100;
    ASSERT_GT(step, 0);
    const struct {
        const char* what;
        uint32_t key;
        uint16_t modifiers;
        int32_t offset;
        bool sends;
    } kSteps[] = {
        { "up at the top", 0xFF1D, 0, 0, false },
        { "down", 0xFF1C, 0, step, true },
        { "down again", 0xFF1C, 0, 2 * step, true },
        { "up", 0xFF1D, 0, step, true },
        { "shifted: across, no horizontal scrollbar", 0xFF1C, 1, step, false },
        { "right: no horizontal scrollbar", 0xFF1E, 0, step, false },
        { "shifted right: down", 0xFF1E, 1, 2 * step, true },
    };
    for (const auto& entry : kSteps) {
        SCOPED_TRACE(entry.what);
        screen_test::Output output;
        g_modifierState = entry.modifiers;
        EXPECT_TRUE(field.KeyDown(kQVEmptyString, entry.key));
        g_modifierState = 0;
        EXPECT_EQ(field.GetTextY(), entry.offset);
        EXPECT_EQ(
            output.Text(), entry.sends ? "scrollbarDrag " + std::to_string(entry.offset) : "");
    }
}

} // namespace
