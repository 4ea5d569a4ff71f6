// The card record (tag 4): the object record, property sets and the object
// references; old-version flags and where reading stops.

#include "RecordTestSupport.h"

#include "QVCardObjectRef.h"

#include <gtest/gtest.h>

namespace {

Bytes SaveCard(QVCard& card, uint32_t version)
{
    QVStreamStatus status = kQVStreamStatusError;
    Bytes bytes = WriteBytes(
        [&](QVByteStream* stream) { return card.Save(stream, 0, false, version); }, &status);
    EXPECT_EQ(status, kQVStreamStatusNormal);
    return bytes;
}

// Reads a card record (after its tag) followed by an end byte, as in a
// stack file, and reports what was left unread.
QVStreamStatus LoadCard(QVCard& card, const Bytes& bytes, uint32_t version, int64_t* r_left)
{
    Bytes body(bytes.begin() + 1, bytes.end());
    body.push_back(0);
    return ReadBytes(
        body, [&](QVByteStream* stream) { return card.Load(stream, version); }, r_left);
}

std::vector<uint32_t> ReferenceIds(QVCard& card)
{
    std::vector<uint32_t> ids;
    QVListNode* ring = card.ReferencesRing();
    if (ring == nullptr) return ids;
    QVListNode* node = ring;
    do {
        ids.push_back(static_cast<QVCardObjectRef*>(node)->GetId());
        node = node->GetNext();
    } while (node != ring);
    return ids;
}

} // namespace

TEST(QVCardRecord, ReferencesRoundTripBottomFirstInEveryVersion)
{
    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        QVCard card;
        card.SetIdValue(1002);
        card.SetNameFromCString("First");
        card.SetMark(true);
        for (uint32_t id : { 1005u, 1003u, 1010u })
            card.AppendReference(id);
        Bytes bytes = SaveCard(card, version);
        ASSERT_EQ(bytes[0], kQVRecordTagCard);
        // Each reference is tag 7 and the id, at the end of the record.
        ASSERT_GE(bytes.size(), 15u);
        EXPECT_EQ(bytes[bytes.size() - 15], kQVRecordTagObjectRef);

        // What follows the card stays for the next reader.
        Bytes followed = bytes;
        followed.push_back(kQVRecordTagButton);
        QVCard loaded;
        int64_t left = -1;
        ASSERT_EQ(LoadCard(loaded, followed, version, &left), kQVStreamStatusNormal);
        EXPECT_EQ(left, 2);
        EXPECT_EQ(ReferenceIds(loaded), (std::vector<uint32_t> { 1005, 1003, 1010 }));
        EXPECT_EQ(loaded.GetFlags() & kQVCardFlagMarked, kQVCardFlagMarked);
        EXPECT_EQ(NameOf(loaded.GetName()), "First");
        EXPECT_EQ(SaveCard(loaded, version), bytes);
    }
}

TEST(QVCardRecord, CardWithoutReferencesEndsAtTheNextTag)
{
    QVCard card;
    Bytes bytes = SaveCard(card, 8100);
    bytes.push_back(kQVRecordTagCard);
    QVCard loaded;
    int64_t left = -1;
    ASSERT_EQ(LoadCard(loaded, bytes, 8100, &left), kQVStreamStatusNormal);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(loaded.ReferencesRing(), nullptr);
}

TEST(QVCardRecord, OldCardsAreOpaqueWithInkThree)
{
    QVCard card;
    card.SetFlagOff(kQVObjectFlagOpaque);
    card.SetInkValue(7);
    Bytes bytes = SaveCard(card, 2500);
    // The written flags say opaque; the card keeps its own flags.
    // Tag, id, the empty name (a 2-byte length), then the flags.
    uint32_t written
        = uint32_t(bytes[7]) << 24 | uint32_t(bytes[8]) << 16 | uint32_t(bytes[9]) << 8 | bytes[10];
    EXPECT_EQ(written & kQVObjectFlagOpaque, kQVObjectFlagOpaque);
    EXPECT_EQ(card.GetFlags() & kQVObjectFlagOpaque, 0u);
    EXPECT_EQ(card.GetInkValue(), 3);

    QVCard loaded;
    loaded.SetInkValue(9);
    ASSERT_EQ(LoadCard(loaded, bytes, 2500, nullptr), kQVStreamStatusNormal);
    EXPECT_EQ(loaded.GetFlags() & kQVObjectFlagOpaque, kQVObjectFlagOpaque);
    EXPECT_EQ(loaded.GetInkValue(), 3);
}

TEST(QVCardRecord, TopOfTheRectangleReadsAsZero)
{
    QVCard card;
    card.SetRectValue(QVRectangle { 5, 40, 300, 200 });
    Bytes bytes = SaveCard(card, 8100);
    QVCard loaded;
    ASSERT_EQ(LoadCard(loaded, bytes, 8100, nullptr), kQVStreamStatusNormal);
    EXPECT_EQ(loaded.GetRect(), (QVRectangle { 5, 0, 300, 200 }));
}

TEST(QVCardRecord, TruncatedRecordFails)
{
    QVCard card;
    card.AppendReference(1005);
    Bytes bytes = SaveCard(card, 8100);
    for (size_t length = 1; length < bytes.size(); length++) {
        Bytes cut(bytes.begin() + 1, bytes.begin() + length);
        QVCard loaded;
        EXPECT_NE(ReadBytes(cut, [&](QVByteStream* stream) { return loaded.Load(stream, 8100); }),
            kQVStreamStatusNormal)
            << length;
    }
}
