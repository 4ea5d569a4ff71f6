// Object pickles: groups (with what they hold) written in sections and read
// back as new objects in order, the legacy section's three copies, and every
// kind of damage a pickle can carry refused whole.

#include "QVObjectPickle.h"

#include "QVStackFile.h"

#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVGroup.h"
#include "QVObjectPlacement.h"
#include "QVStack.h"

#include "QVListNode.h"
#include "QVLogicalFontTable.h"
#include "QVObject.h"
#include "QVStackFileEncoding.h"

#include "QVData.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string NameOf(const QVObject* object)
{
    const char* text = QVStringGetCString(QVNameGetString(object->GetName()));
    return text != nullptr ? text : "";
}

// A group of the name holding a group "Inner".
QVGroup* MakePanel(const char* name)
{
    auto* panel = new QVGroup;
    panel->SetIdValue(1003);
    panel->SetNameFromCString(name);
    auto* inner = new QVGroup;
    inner->SetIdValue(1004);
    inner->SetNameFromCString("Inner");
    inner->SetParent(panel);
    inner->AppendTo(panel->ChildrenRing());
    return panel;
}

std::string Bytes(QVDataRef data)
{
    return std::string(reinterpret_cast<const char*>(QVDataGetBytePtr(data)), QVDataGetLength(data));
}

// The objects of the pickle's bytes, in ring order; they are deleted.
std::vector<std::string> Unpickle(const std::string& bytes, std::vector<std::string>* r_children = nullptr)
{
    QVDataRef data = nullptr;
    QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), &data);
    QVListNode* ring = QVObjectUnpickleData(data, nullptr);
    QVValueRelease(data);
    std::vector<std::string> names;
    while (ring != nullptr) {
        auto* object = static_cast<QVObject*>(ring->RemoveFrom(ring));
        names.push_back(NameOf(object));
        if (auto* group = dynamic_cast<QVGroup*>(object); group != nullptr && r_children != nullptr)
            for (QVListNode* child = group->ChildrenRing(); child != nullptr;) {
                r_children->push_back(NameOf(static_cast<QVObject*>(child)));
                child = child->GetNext();
                if (child == group->ChildrenRing()) break;
            }
        delete object;
    }
    return names;
}

std::string PickleOf(std::vector<const char*> names, QVPickleLegacy legacy)
{
    QVObjectPickle* context = QVObjectPickleBegin(legacy);
    for (const char* name : names) {
        QVGroup* panel = MakePanel(name);
        QVObjectPickleWrite(context, panel, 0);
        delete panel;
    }
    QVDataRef data = nullptr;
    QVObjectPickleEnd(context, data);
    if (data == nullptr) return "";
    std::string bytes = Bytes(data);
    QVValueRelease(data);
    return bytes;
}

void PutBigEndian32(std::string& bytes, size_t at, uint32_t value)
{
    for (int index = 0; index < 4; ++index) bytes[at + index] = char(value >> (24 - 8 * index));
}

TEST(QVObjectPickle, SectionsComeBackInOrderWithWhatTheyHold)
{
    for (QVPickleLegacy legacy : { QVPickleLegacy::Without, QVPickleLegacy::With }) {
        std::string bytes = PickleOf({ "Panel", "Other" }, legacy);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.substr(0, 8), legacy == QVPickleLegacy::With ? "KEST2700" : "KEST8100");
        std::vector<std::string> children;
        EXPECT_EQ(Unpickle(bytes, &children), (std::vector<std::string> { "Panel", "Other" }));
        EXPECT_EQ(children, (std::vector<std::string> { "Inner", "Inner" }));
    }
    EXPECT_EQ(Unpickle(""), std::vector<std::string> {});
}

TEST(QVObjectPickle, ALegacySectionHoldsThreeCopies)
{
    std::string legacy = PickleOf({ "Panel" }, QVPickleLegacy::With);
    std::string single = PickleOf({ "Panel" }, QVPickleLegacy::Without);
    // Three records of the name, where the single section has one.
    auto count = [](const std::string& bytes) {
        size_t found = 0;
        for (size_t at = bytes.find("Panel"); at != std::string::npos; at = bytes.find("Panel", at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count(legacy), 3u);
    EXPECT_EQ(count(single), 1u);
    // A damaged last copy leaves the earlier one.
    std::string damaged = legacy;
    damaged[damaged.size() - 1] = 7;
    EXPECT_EQ(Unpickle(damaged), std::vector<std::string> { "Panel" });
}

TEST(QVObjectPickle, ASectionOfAnyReadableVersionIsTaken)
{
    QVGroup* panel = MakePanel("Panel");
    QVByteStream* stream = QVByteStreamCreateMemory();
    ASSERT_EQ(QVObjectPickleWriteRecord(stream, 5500, panel, 0), kQVStreamStatusNormal);
    QVLogicalFontTableClear();
    delete panel;
    auto* record = static_cast<const char*>(stream->GetFilePointer());
    std::string body(record, size_t(stream->GetFileSize()));
    QVByteStreamClose(&stream);
    std::string bytes = "KEST5500" + std::string(4, '\0') + body;
    PutBigEndian32(bytes, 8, uint32_t(body.size()));
    EXPECT_EQ(Unpickle(bytes), std::vector<std::string> { "Panel" });
}

TEST(QVObjectPickle, DamageMakesNothing)
{
    const std::string good = PickleOf({ "Panel", "Other" }, QVPickleLegacy::Without);
    ASSERT_FALSE(good.empty());
    const uint32_t first_length = (uint32_t(uint8_t(good[8])) << 24) | (uint32_t(uint8_t(good[9])) << 16)
        | (uint32_t(uint8_t(good[10])) << 8) | uint32_t(uint8_t(good[11]));
    const size_t second = 12 + first_length;
    struct Row {
        const char* what;
        std::string bytes;
    } rows[] = {
        { "fewer than 12 bytes", good.substr(0, 11) },
        { "a bad magic", "KAST" + good.substr(4) },
        { "a version past the newest", "KEST9000" + good.substr(8) },
        { "a version before the oldest", "KEST2400" + good.substr(8) },
        { "a second section cut short", good.substr(0, second + 11) },
        { "a length one past the end", [&] {
             std::string bytes = good;
             PutBigEndian32(bytes, second + 8, uint32_t(good.size() - second - 12 + 1));
             return bytes;
         }() },
        { "an unknown tag", [&] {
             std::string bytes = good;
             // The tag follows the charset byte and the font table.
             size_t name = bytes.find("Panel");
             size_t tag = bytes.rfind(char(kQVRecordTagGroup), name);
             bytes[tag] = 99;
             return bytes;
         }() },
        { "a missing end mark", [&] {
             std::string bytes = good.substr(0, second - 1) + good.substr(second);
             PutBigEndian32(bytes, 8, first_length - 1);
             return bytes;
         }() },
    };
    for (const Row& row : rows) EXPECT_EQ(Unpickle(row.bytes), std::vector<std::string> {}) << row.what;
}

// A stack of two cards; the first shows "Panel" (holding "Inner").
QVStack* MakeStackWithPanel()
{
    auto* stack = new QVStack;
    stack->SetNameFromCString("S");
    for (const char* name : { "one", "two" }) {
        auto* card = new QVCard;
        card->SetIdValue(stack->NewObjectId());
        card->SetNameFromCString(name);
        stack->AppendCard(card);
    }
    QVGroup* panel = MakePanel("Panel");
    panel->SetIdValue(stack->NewObjectId());
    panel->SetParent(stack);
    stack->AddControl(panel);
    stack->GetCurrentCard()->AppendReference(panel->GetId());
    return stack;
}

TEST(QVObjectPickle, ACardBringsTheControlsItShows)
{
    QVStack* source = MakeStackWithPanel();
    QVCard* card = source->GetCurrentCard();
    QVDataRef data = nullptr;
    ASSERT_TRUE(QVObjectPickleToData(card, 0, data));
    QVListNode* ring = QVObjectUnpickleData(data, nullptr);
    QVValueRelease(data);
    ASSERT_NE(ring, nullptr);
    auto* copy = static_cast<QVCard*>(static_cast<QVObject*>(ring));
    ASSERT_TRUE(copy->IsAlone());
    EXPECT_EQ(NameOf(copy), "one");
    auto* reference = static_cast<QVCardObjectRef*>(copy->ReferencesRing());
    ASSERT_NE(reference, nullptr);
    ASSERT_NE(reference->GetControl(), nullptr);
    EXPECT_EQ(NameOf(reference->GetControl()), "Panel");

    // Placed in another stack, the card and its control get that stack's
    // ids and the card shows the control by its new id.
    QVStack* target = MakeStackWithPanel();
    uint32_t cards = target->CountCards();
    ASSERT_TRUE(QVObjectPlaceInto(*copy, *target));
    EXPECT_EQ(target->CountCards(), cards + 1);
    EXPECT_EQ(copy->GetParent(), target);
    QVObject* placed = target->FindControlById(kQVObjectTypeAnyControl, reference->GetId());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(NameOf(placed), "Panel");
    EXPECT_EQ(placed->GetParent(), target);
    EXPECT_GT(copy->GetId(), card->GetId());
    delete target;
    delete source;
}

TEST(QVObjectPickle, AnUnplacedCardGoesWithItsControls)
{
    QVStack* source = MakeStackWithPanel();
    QVDataRef data = nullptr;
    ASSERT_TRUE(QVObjectPickleToData(source->GetCurrentCard(), 0, data));
    // A card whose control record is damaged makes nothing.
    std::string bytes = Bytes(data);
    size_t inner = bytes.find("Inner");
    ASSERT_NE(inner, std::string::npos);
    EXPECT_EQ(Unpickle(bytes.substr(0, inner)), std::vector<std::string> {});
    QVListNode* ring = QVObjectUnpickleData(data, nullptr);
    QVValueRelease(data);
    ASSERT_NE(ring, nullptr);
    QVObjectDestroyUnplaced(static_cast<QVObject*>(ring->RemoveFrom(ring)));
    delete source;
}

} // namespace
