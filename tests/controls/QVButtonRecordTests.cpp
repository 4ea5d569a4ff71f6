// Button records made from the record layout itself (not by the button's
// writer): labels, margins, icons, menu modes, families and per-card hilites
// at the versions that change the layout, read back, and for the versions
// the engine writes, saved to the same bytes; then the rows where a save
// normalises what it read.

#include "RecordTestSupport.h"

#include "QVButton.h"

#include "QVControlClasses.h"
#include "QVGroup.h"
#include "QVOpaqueControl.h"

#include "QVObjectStream.h"
#include "QVStackFileVersion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// What a generated record holds.
struct RecordPlan {
    const char* what;
    uint32_t style_flags;
    const char* label;
    std::vector<int16_t> margins;
    // armed, disabled, hilited, icon, visited
    std::vector<uint32_t> icons;
    const char* menu_name;
    const char* menu_text;
    uint8_t mode;
    uint16_t history;
    uint16_t lines;
    uint16_t label_width;
    uint8_t family;
    uint16_t key;
    uint8_t mnemonic;
    std::vector<std::pair<uint32_t, uint8_t>> hilites;
    // The extension block (7000 on): the hover icon and the icon gravity.
    uint32_t hover;
    uint8_t gravity;
};

constexpr QVRectangle kRect { 10, 20, 100, 50 };
// A new button's flags with the visible bit, less the label alignment.
constexpr uint32_t kBaseFlags = 0x800 | kQVObjectFlagThreeD | kQVButtonFlagsNew;

void Put16(Bytes& x_bytes, uint32_t value)
{
    x_bytes.push_back(uint8_t(value >> 8));
    x_bytes.push_back(uint8_t(value));
}

void Put32(Bytes& x_bytes, uint32_t value)
{
    Put16(x_bytes, value >> 16);
    Put16(x_bytes, value & 0xFFFF);
}

uint32_t FlagsOf(const RecordPlan& plan)
{
    uint32_t flags = kBaseFlags | plan.style_flags;
    // Radio buttons keep a hilite per card.
    if ((plan.style_flags & kQVButtonFlagStyleMask) == kQVButtonStyleRadio)
        flags &= ~kQVButtonFlagSharedHilite;
    if (plan.label != nullptr) flags |= kQVButtonFlagHasLabel;
    if (plan.margins.empty()) flags |= kQVButtonFlagNoMargins;
    if (plan.menu_text != nullptr) flags |= kQVButtonFlagHasMenuText;
    if (plan.label_width != 0) flags |= kQVButtonFlagHasLabelWidth;
    if (!plan.icons.empty()) flags |= kQVButtonFlagHasIcons;
    if (plan.lines != 0) flags |= kQVButtonFlagHasMenuLines;
    return flags;
}

bool HasExtension(const RecordPlan& plan)
{
    return plan.hover != 0 || plan.gravity != 0;
}

// The object record of the plan, with the button's extension block.
class BlockWriter : public QVControl {
public:
    BlockWriter(const RecordPlan& plan)
        : QVControl(FlagsOf(plan))
        , m_plan(plan)
    {
        SetIdValue(77);
        SetNameFromCString(plan.what);
        SetRectValue(kRect);
    }
    bool Accept(QVObjectVisitor&) override { return true; }
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override
    {
        QV_TRY_STREAM(stream.WriteUInt32(m_plan.hover));
        if (m_plan.gravity != 0) {
            QV_TRY_STREAM(stream.WriteTag(1, 4));
            QV_TRY_STREAM(stream.WriteUInt32(m_plan.gravity));
        } else {
            QV_TRY_STREAM(stream.WriteTag(0, 0));
        }
        return QVObject::SaveExtended(stream, part, version);
    }

private:
    const RecordPlan& m_plan;
};

void PutText(Bytes& x_bytes, const char* text, uint32_t version, bool name = false)
{
    const Bytes written = WriteBytes([&](QVByteStream* stream) {
        QVAutoString string;
        QVStringCreateWithCString(text, string.Out());
        if (name) {
            QVNameRef made = nullptr;
            QVNameCreate(string, &made);
            QVStreamStatus status = version >= kQVStackFileVersion7000
                ? QVByteStreamWriteName(made, stream, true)
                : QVByteStreamWriteNameLegacy(made, stream, false, 2);
            QVValueRelease(made);
            return status;
        }
        return version >= kQVStackFileVersion7000
            ? QVByteStreamWriteString(string, stream, true)
            : QVByteStreamWriteStringLegacy(string, stream, false, 2);
    });
    x_bytes.insert(x_bytes.end(), written.begin(), written.end());
}

Bytes Generate(const RecordPlan& plan, uint32_t version)
{
    BlockWriter base(plan);
    Bytes bytes { kQVRecordTagButton };
    const Bytes object = WriteBytes([&](QVByteStream* stream) {
        return base.QVObject::Save(stream, 0, HasExtension(plan), version);
    });
    bytes.insert(bytes.end(), object.begin(), object.end());
    if (version <= kQVStackFileVersion2300) {
        // The icon, then the hilited icon when the flag says so.
        Put32(bytes, plan.icons.empty() ? 0 : plan.icons[3]);
        if (!plan.icons.empty()) Put32(bytes, plan.icons[2]);
    } else {
        for (uint32_t id : plan.icons)
            Put32(bytes, id);
    }
    if (plan.label != nullptr) PutText(bytes, plan.label, version);
    if (plan.label_width != 0) Put16(bytes, plan.label_width);
    for (int16_t margin : plan.margins)
        Put16(bytes, uint16_t(margin));
    PutText(bytes, plan.menu_name != nullptr ? plan.menu_name : "", version, true);
    if (plan.menu_text != nullptr) PutText(bytes, plan.menu_text, version);
    bytes.push_back(uint8_t((plan.family & 0xF) << 4 | 1));
    bytes.push_back(plan.mode > 5 ? uint8_t(plan.mode - 1) : plan.mode);
    if ((plan.mode == 9 || plan.mode == 1)
        && (plan.menu_name != nullptr || plan.menu_text != nullptr))
        Put16(bytes, plan.history);
    if (plan.lines != 0) Put16(bytes, plan.lines);
    PutText(bytes, plan.key != 0 ? "Ctrl+P" : "", version);
    Put16(bytes, plan.key);
    bytes.push_back(plan.key != 0 ? 2 : 0);
    bytes.push_back(plan.mnemonic);
    const Bytes sets
        = WriteBytes([&](QVByteStream* stream) { return base.SavePropertySets(stream, version); });
    bytes.insert(bytes.end(), sets.begin(), sets.end());
    for (const auto& [card, hilite] : plan.hilites) {
        bytes.push_back(kQVRecordTagButtonCardData);
        Put32(bytes, card);
        bytes.push_back(hilite);
    }
    return bytes;
}

const RecordPlan kPlans[] = {
    { "plain", 0, nullptr, {}, {}, nullptr, nullptr, 0, 1, 0, 0, 0, 0, 0, {}, 0, 0 },
    { "label", 0, "Press me", {}, {}, nullptr, nullptr, 0, 1, 0, 0, 0, 'p', 2, {}, 0, 0 },
    // A key of the Mac Roman set reads as its native character and saves
    // as the byte it was read from.
    { "accented key", 0, "K", {}, {}, nullptr, nullptr, 0, 1, 0, 0, 0, 0x8A, 1, {}, 0, 0 },
    { "margins", kQVButtonStyleRectangle, nullptr, { 1, 2, 3, 5 }, {}, nullptr, nullptr, 0, 1, 0, 0,
        0, 0, 0, {}, 0, 0 },
    { "icons", kQVButtonFlagShowIcon, nullptr, {}, { 11, 12, 13, 14, 15 }, nullptr, nullptr, 0, 1,
        0, 0, 0, 0, 0, {}, 0, 0 },
    { "pulldown", kQVButtonStyleMenu, nullptr, {}, {}, "Menu", "a\nb", kQVButtonMenuPulldown, 1, 9,
        0, 0, 0, 0, {}, 0, 0 },
    { "option", kQVButtonStyleMenu, nullptr, {}, {}, nullptr, "x\ny\nz", kQVButtonMenuOption, 3, 0,
        0, 0, 0, 0, {}, 0, 0 },
    { "tabbed", kQVButtonStyleMenu, nullptr, {}, {}, nullptr, "One\nTwo", kQVButtonMenuTabbed, 2, 0,
        0, 0, 0, 0, {}, 0, 0 },
    { "radio", kQVButtonStyleRadio, nullptr, {}, {}, nullptr, nullptr, 0, 1, 0, 40, 3, 0, 0,
        { { 1002, 1 }, { 1003, 0 } }, 0, 0 },
    { "extended", 0, nullptr, {}, { 0, 0, 0, 21, 0 }, nullptr, nullptr, 0, 1, 0, 0, 0, 0, 0, {}, 77,
        5 },
};

std::unique_ptr<QVButton> Read(
    const Bytes& bytes, uint32_t version, QVStreamStatus& r_status, int64_t* r_left = nullptr)
{
    std::unique_ptr<QVButton> button(QVButtonOf(QVControlCreateForTag(kQVRecordTagButton)));
    // A record is always followed by another record or the file's end byte.
    Bytes body(bytes.begin() + 1, bytes.end());
    body.push_back(0);
    r_status = ReadBytes(
        body, [&](QVByteStream* stream) { return button->Load(stream, version); }, r_left);
    return button;
}

std::string Text(QVStringRef string)
{
    return TextOf(string);
}

class ButtonRecords : public ::testing::TestWithParam<uint32_t> { };

TEST_P(ButtonRecords, ReadEveryPlanAndSaveToTheSameBytes)
{
    const uint32_t version = GetParam();
    for (const RecordPlan& plan : kPlans) {
        if (HasExtension(plan) && version < kQVStackFileVersion7000) continue;
        SCOPED_TRACE(plan.what);
        const Bytes bytes = Generate(plan, version);
        QVStreamStatus status;
        int64_t left = -1;
        std::unique_ptr<QVButton> button = Read(bytes, version, status, &left);
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(status, kQVStreamStatusNormal);
        EXPECT_EQ(left, 1);
        EXPECT_EQ(NameOf(button->GetName()), plan.what);
        EXPECT_EQ(Text(button->GetOwnLabel()), plan.label != nullptr ? plan.label : "");
        EXPECT_EQ(Text(button->GetMenuText()), plan.menu_text != nullptr ? plan.menu_text : "");
        EXPECT_EQ(NameOf(button->GetMenuName()), plan.menu_name != nullptr ? plan.menu_name : "");
        EXPECT_EQ(button->GetMenuMode(), plan.mode);
        EXPECT_EQ(button->GetMenuHistory(), plan.history);
        EXPECT_EQ(button->GetMenuLines(), plan.lines != 0 ? plan.lines : 5);
        EXPECT_EQ(button->GetLabelWidth(), plan.label_width);
        EXPECT_EQ(button->GetFamily(), plan.family);
        EXPECT_EQ(button->GetAcceleratorKey(),
            plan.key < 256 ? QVMacRomanToNativeTable[plan.key] : plan.key);
        EXPECT_EQ(button->GetMnemonic(), plan.mnemonic);
        if (!plan.margins.empty()) {
            EXPECT_EQ(button->GetMargin(QVMarginSide::Left), plan.margins[0]);
            EXPECT_EQ(button->GetMargin(QVMarginSide::Right), plan.margins[1]);
            EXPECT_EQ(button->GetMargin(QVMarginSide::Top), plan.margins[2]);
            EXPECT_EQ(button->GetMargin(QVMarginSide::Bottom), plan.margins[3]);
        }
        if (!plan.icons.empty()) {
            ASSERT_TRUE(button->HasIconRecord());
            EXPECT_EQ(button->GetIconId(kQVButtonIconPlain), plan.icons[3]);
            EXPECT_EQ(button->GetIconId(kQVButtonIconHilited), plan.icons[2]);
            // Files to 2300 keep only those two.
            EXPECT_EQ(button->GetIconId(kQVButtonIconArmed),
                version <= kQVStackFileVersion2300 ? 0u : plan.icons[0]);
        } else {
            EXPECT_FALSE(button->HasIconRecord());
        }
        EXPECT_EQ(button->GetIconId(kQVButtonIconHover), plan.hover);
        EXPECT_EQ(button->GetIconGravity(), plan.gravity);
        // Up to 2000 the focus border lay inside the rectangle.
        const int32_t inset = version <= 2000 ? kQVButtonMotifFocusWidth : 0;
        EXPECT_EQ(button->GetRect().x, kRect.x + inset);
        EXPECT_EQ(button->GetRect().width, kRect.width - 2 * inset);
        if (version >= kQVStackFileVersion2700) {
            const Bytes saved = WriteBytes(
                [&](QVByteStream* stream) { return button->Save(stream, 0, false, version); });
            EXPECT_EQ(saved, bytes);
        }
        // Asking for a card's hilite brings its record to the front, so this
        // comes after the save.
        EXPECT_EQ(button->CountCardData(), plan.hilites.size());
        for (const auto& [card, hilite] : plan.hilites) {
            EXPECT_EQ(button->GetHilite(card), hilite != 0) << card;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, ButtonRecords,
    ::testing::Values(
        2000u, kQVStackFileVersion2300, kQVStackFileVersion2700, kQVStackFileVersion7000));

// The rows where a record read and saved again is written in its normal
// form rather than as it was read.
TEST(ButtonRecord, SavesNormaliseWhatTheyRead)
{
    struct Row {
        const char* what;
        RecordPlan plan;
        // What the saved record's flag word says.
        uint32_t set;
        uint32_t clear;
    };
    RecordPlan fours = kPlans[0];
    fours.margins = { 4, 4, 4, 4 };
    RecordPlan hover_only = kPlans[0];
    hover_only.hover = 31;
    const Row rows[] = {
        // Margins that are all the default read back as none saved.
        { "default margins", fours, kQVButtonFlagNoMargins, 0 },
        // A hover icon makes the icon record, whose five ids are then saved.
        { "hover alone", hover_only, kQVButtonFlagHasIcons, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Bytes bytes = Generate(row.plan, kQVStackFileVersion7000);
        QVStreamStatus status;
        std::unique_ptr<QVButton> button = Read(bytes, kQVStackFileVersion7000, status);
        ASSERT_EQ(status, kQVStreamStatusNormal);
        EXPECT_EQ(button->GetFlags() & row.set, row.set);
        const Bytes saved = WriteBytes([&](QVByteStream* stream) {
            return button->Save(stream, 0, false, kQVStackFileVersion7000);
        });
        EXPECT_NE(saved, bytes);
        std::unique_ptr<QVButton> again = Read(saved, kQVStackFileVersion7000, status);
        ASSERT_EQ(status, kQVStreamStatusNormal);
        EXPECT_EQ(again->GetFlags() & (row.set | row.clear), row.set);
        const Bytes twice = WriteBytes([&](QVByteStream* stream) {
            return again->Save(stream, 0, false, kQVStackFileVersion7000);
        });
        EXPECT_EQ(twice, saved);
    }
    // A family keeps only four bits, and the pulldown mode goes through its
    // stored form.
    QVButton button;
    button.SetFamilyValue(17);
    button.SetMenuModeValue(kQVButtonMenuPulldown);
    const Bytes saved = WriteBytes([&](QVByteStream* stream) {
        return button.Save(stream, 0, false, kQVStackFileVersion7000);
    });
    QVStreamStatus status;
    std::unique_ptr<QVButton> read = Read(saved, kQVStackFileVersion7000, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(read->GetFamily(), 1);
    EXPECT_EQ(read->GetMenuMode(), kQVButtonMenuPulldown);
}

TEST(ButtonRecord, OldFilesGiveMenuButtonsTheirStyle)
{
    // Before 2000 a button with a menu name is a menu of the opaque style;
    // a default button's ring lay 4 pixels inside its rectangle.
    RecordPlan plan = kPlans[5];
    plan.style_flags = kQVButtonFlagAutoArm | kQVButtonFlagDefault;
    QVStreamStatus status;
    std::unique_ptr<QVButton> button = Read(Generate(plan, 2000), 2000, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(button->GetStyle(), kQVButtonStyleMenu);
    EXPECT_EQ(button->GetFlags() & kQVButtonFlagAutoArm, 0u);
    EXPECT_NE(button->GetFlags() & kQVObjectFlagOpaque, 0u);
    EXPECT_EQ(button->GetRect().x, kRect.x + 4);
}

TEST(ButtonRecord, OnlyOneCardsHiliteIsSavedForThatCard)
{
    QVStreamStatus status;
    std::unique_ptr<QVButton> button
        = Read(Generate(kPlans[8], kQVStackFileVersion7000), kQVStackFileVersion7000, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    const Bytes one = WriteBytes([&](QVByteStream* stream) {
        return button->Save(stream, 1002, false, kQVStackFileVersion7000);
    });
    std::unique_ptr<QVButton> copy = Read(one, kQVStackFileVersion7000, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    ASSERT_EQ(copy->CountCardData(), 1u);
    // Saved as the shared record: key 0.
    EXPECT_EQ(static_cast<QVFieldCardData*>(copy->GetCardDataRing())->GetId(), 0u);
    EXPECT_TRUE(static_cast<QVFieldCardData*>(copy->GetCardDataRing())->HasHilite());
}

TEST(ButtonRecord, BadBytesFailAndTheRecordAfterAButtonLoads)
{
    const Bytes good = Generate(kPlans[8], kQVStackFileVersion7000);
    // Every cut short of the end fails; none reads past what it was given.
    for (size_t cut = 2; cut + 1 < good.size(); cut++) {
        Bytes bad(good.begin(), good.begin() + long(cut));
        QVStreamStatus status;
        std::unique_ptr<QVButton> button(QVButtonOf(QVControlCreateForTag(kQVRecordTagButton)));
        Bytes body(bad.begin() + 1, bad.end());
        status = ReadBytes(body,
            [&](QVByteStream* stream) { return button->Load(stream, kQVStackFileVersion7000); });
        EXPECT_NE(status, kQVStreamStatusNormal) << cut;
    }
    // A button with hilites, another button, then a group: each loads as
    // an object, so the records after a button are no longer kept bytes.
    Bytes bytes = good;
    const Bytes second = Generate(kPlans[1], kQVStackFileVersion7000);
    bytes.insert(bytes.end(), second.begin(), second.end());
    QVGroup group;
    group.SetIdValue(90);
    const Bytes third = WriteBytes([&](QVByteStream* stream) {
        return group.Save(stream, 0, false, kQVStackFileVersion7000);
    });
    bytes.insert(bytes.end(), third.begin(), third.end());
    bytes.push_back(0);
    const uint32_t types[] = { kQVObjectTypeButton, kQVObjectTypeButton, kQVObjectTypeGroup };
    QVStreamStatus status = ReadBytes(bytes, [&](QVByteStream* stream) -> QVStreamStatus {
        for (uint32_t type : types) {
            uint8_t tag = 0;
            QV_TRY_STREAM(QVByteStreamReadUInt8(tag, stream));
            std::unique_ptr<QVControl> control(QVControlCreateForTag(tag));
            EXPECT_FALSE(control->IsKeptRecord());
            QV_TRY_STREAM(control->Load(stream, kQVStackFileVersion7000));
            EXPECT_EQ(control->GetType(), type);
        }
        uint8_t end = 1;
        QV_TRY_STREAM(QVByteStreamReadUInt8(end, stream));
        EXPECT_EQ(end, 0);
        return kQVStreamStatusNormal;
    });
    EXPECT_EQ(status, kQVStreamStatusNormal);
}

// With QV_WRITE_FUZZ_SEEDS naming a folder, the generated records are
// written there as the record fuzzer's seeds: a version byte, then the
// record after its tag.
TEST(ButtonRecord, SeedsForTheFuzzer)
{
    const char* folder = getenv("QV_WRITE_FUZZ_SEEDS");
    if (folder == nullptr) GTEST_SKIP();
    const uint32_t versions[] = { 2000, 2300, 2700, 7000 };
    for (uint32_t index = 0; index < 4; index++)
        for (const RecordPlan& plan : kPlans) {
            if (HasExtension(plan) && versions[index] < kQVStackFileVersion7000) continue;
            Bytes bytes = Generate(plan, versions[index]);
            bytes[0] = uint8_t(index);
            bytes.push_back(0);
            const std::string path
                = std::string(folder) + "/" + plan.what + "-" + std::to_string(versions[index]);
            FILE* file = fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
}

} // namespace
