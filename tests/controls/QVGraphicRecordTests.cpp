// Graphic records made from the record layout itself (not by the graphic's
// writer): every style with its fields at the versions that change the
// layout, read back, and for the versions the engine writes, saved to the
// same bytes.

#include "RecordTestSupport.h"

#include "QVGraphic.h"

#include "QVControlClasses.h"
#include "QVOpaqueControl.h"

#include "QVObjectStream.h"
#include "QVStackFileVersion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a generated record holds.
struct RecordPlan {
    // Becomes the object's name in the record, the trace label when a check fails, and the start
    // of the seed file's name, so it has to differ between plans.
    const char* what;
    uint32_t style;
    uint32_t extra_flags;
    std::vector<QVPoint> points;
    std::vector<QVPoint> markers;
    // A non-empty list also sets the dash flag through FlagsOf, even when the dashes in it are all
    // zero.
    std::vector<uint8_t> dashes;
    // Null means no label bytes and no label flag.
    const char* label;
    // The extension block: a miter limit other than 10, a fill gradient with
    // these stops, margins other than 4.
    float miter;
    // Each pair is an offset and a 32-bit colour, six bytes in the block.
    std::vector<std::pair<uint16_t, uint32_t>> stops;
    std::vector<int16_t> margins;
};

// A break in a point list, stored and counted like any other point: "poly" has six entries, a run
// of three points, the gap, and a run of two.
constexpr QVPoint kGap { kQVPointGapMarker, kQVPointGapMarker };
constexpr QVRectangle kRect { 10, 20, 100, 50 };

// High byte first; whatever lies above the low 16 bits is dropped. 0x1234 gives 12 34.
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

// The count is written even for an empty list, as two zero bytes. Coordinates go through uint16_t
// to keep their two's complement form: -2 is written as FF FE.
void PutPoints(Bytes& x_bytes, const std::vector<QVPoint>& points)
{
    Put16(x_bytes, uint32_t(points.size()));
    for (const QVPoint& point : points) {
        Put16(x_bytes, uint16_t(point.x));
        Put16(x_bytes, uint16_t(point.y));
    }
}

// Styles whose record carries an arrow size and a point list. Generate also uses it to decide
// where a dash count stands regardless of the flag.
bool HasPoints(uint32_t style)
{
    return style == kQVGraphicStylePolygon || style == kQVGraphicStyleCurve
        || style == kQVGraphicStyleLine;
}

// The dash and label flags are derived from the plan, so the flag word cannot disagree with the
// fields Generate writes. The antialias flag is cleared last, so that no plan's extra flags can
// bring it back before 2700.
uint32_t FlagsOf(const RecordPlan& plan, uint32_t version)
{
    uint32_t flags = 0x800 | plan.style | plan.extra_flags | kQVGraphicFlagRoundCap
        | kQVGraphicFlagAlignCenter | kQVGraphicFlagAntialiased;
    if (!plan.dashes.empty()) flags |= kQVGraphicFlagHasDashes;
    if (plan.label != nullptr) flags |= kQVGraphicFlagHasLabel;
    if (version < kQVStackFileVersion2700) flags &= ~kQVGraphicFlagAntialiased;
    return flags;
}

// Exact float comparison works here because the plans spell the default as the same literal,
// 10.0f.
bool HasExtension(const RecordPlan& plan)
{
    return plan.miter != 10.0f || !plan.stops.empty() || !plan.margins.empty();
}

// The graphic's block of the extension: its header, then the miter limit,
// the fill gradient (flags, repeat, stop count, from, to, via, the stops)
// and the margins.
class BlockWriter : public QVControl {
public:
    // Keeps a reference to the plan, which therefore has to outlive the writer; Generate makes and
    // drops the writer within one call.
    BlockWriter(const RecordPlan& plan, uint32_t flags)
        : QVControl(flags)
        , m_plan(plan)
    {
        SetIdValue(77);
        SetNameFromCString(plan.what);
        SetRectValue(kRect);
    }
    bool Accept(QVObjectVisitor&) override { return true; }
    // The fields are gathered in memory first, because the header in front of them states their
    // flags and total length. The "extended" plan gives flags 1 | 2 | 8 = 0x0B and 4 + 15 + 12 + 8
    // = 39 bytes.
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override
    {
        Bytes block;
        uint32_t flags = 0;
        if (m_plan.miter != 10.0f) {
            flags |= 1;
            uint32_t bits = 0;
            // Copies the float's bit pattern instead of converting its value: 3.5f is written as
            // 40 60 00 00.
            std::memcpy(&bits, &m_plan.miter, 4);
            Put32(block, bits);
        }
        if (!m_plan.stops.empty()) {
            flags |= 2;
            block.push_back(0x40 | 0x02 | 0x01); // kind 4 (radial), mirror, wrap
            block.push_back(3);
            // The stop count is a single byte, so a plan can hold at most 255 stops.
            block.push_back(uint8_t(m_plan.stops.size()));
            for (int16_t value : { 1, 2, 3, 4, 5, 6 })
                Put16(block, uint16_t(value));
            for (const auto& [offset, color] : m_plan.stops) {
                Put16(block, offset);
                Put32(block, color);
            }
        }
        if (!m_plan.margins.empty()) {
            flags |= 8;
            for (int16_t margin : m_plan.margins)
                Put16(block, uint16_t(margin));
        }
        QV_TRY_STREAM(stream.WriteTag(flags, uint32_t(block.size())));
        QV_TRY_STREAM(stream.Write(block.data(), uint32_t(block.size())));
        // The object's own part of the extension follows the graphic's block.
        return QVObject::SaveExtended(stream, part, version);
    }

private:
    const RecordPlan& m_plan;
};

// Lays the record out in reading order: tag, object part, angle and line size, the fields of the
// style, dashes, label. Only the object part and the label's string go through the engine's
// writing code; the other fields are put down by hand. A new field has to be added at its place in
// this order.
Bytes Generate(const RecordPlan& plan, uint32_t version)
{
    const uint32_t flags = FlagsOf(plan, version);
    BlockWriter base(plan, flags);
    Bytes bytes { kQVRecordTagGraphic };
    const Bytes object = WriteBytes([&](QVByteStream* stream) {
        // The qualified call writes only the object part, even if a derived class overrides Save.
        return base.QVObject::Save(stream, 0, HasExtension(plan), version);
    });
    bytes.insert(bytes.end(), object.begin(), object.end());
    Put16(bytes, 0); // angle
    Put16(bytes, 1); // line size
    if (plan.style == kQVGraphicStyleRoundRect) Put16(bytes, 7);
    if (plan.style == kQVGraphicStylePolygon) {
        // A polygon's marker fields come before the arrow size and points it shares with curves
        // and lines.
        Put16(bytes, 2); // marker line size
        PutPoints(bytes, plan.markers);
    }
    if (HasPoints(plan.style)) {
        // Written at each version, although the reading test expects 3 in its place up to 1400.
        Put16(bytes, 5); // arrow size
        PutPoints(bytes, plan.points);
    }
    if (plan.style == kQVGraphicStyleOval) {
        Put16(bytes, 30);
        Put16(bytes, 200);
    }
    if (plan.style == kQVGraphicStyleRegular) Put16(bytes, 6);
    // Before 1400 the point styles have a dash count whether or not the flag is set, so
    // "poly-plain" gets two zero bytes at 1300 and none at 1400. The other styles go by the flag
    // at each version.
    if ((flags & kQVGraphicFlagHasDashes) != 0
        || (version < kQVStackFileVersion1400 && HasPoints(plan.style))) {
        Put16(bytes, uint32_t(plan.dashes.size()));
        bytes.insert(bytes.end(), plan.dashes.begin(), plan.dashes.end());
    }
    if (plan.label != nullptr) {
        const Bytes label = WriteBytes([&](QVByteStream* stream) {
            QVAutoString text;
            QVStringCreateWithCString(plan.label, text.Out());
            // The string encoding changes at 7000; a label written the other way would not match
            // the version passed to Load.
            return version >= kQVStackFileVersion7000
                ? QVByteStreamWriteString(text, stream, true)
                : QVByteStreamWriteStringLegacy(text, stream, false, 2);
        });
        bytes.insert(bytes.end(), label.begin(), label.end());
    }
    return bytes;
}

// Tests below pick plans by position (2, 3, 4, 7 and 8), so add new plans at the end.
const RecordPlan kSpecs[] = {
    { "rect", kQVGraphicStyleRectangle, 0, {}, {}, {}, nullptr, 10.0f, {}, {} },
    { "round", kQVGraphicStyleRoundRect, kQVGraphicFlagFilled, {}, {}, { 3, 1 }, nullptr, 10.0f, {},
        {} },
    { "poly", kQVGraphicStylePolygon, kQVGraphicFlagMarkerDrawn,
        { { 10, 20 }, { 50, 20 }, { 30, 60 }, kGap, { 60, 60 }, { 80, 65 } },
        { { -2, -2 }, { 2, -2 }, { 0, 2 } }, { 4, 2, 1 }, "shape", 10.0f, {}, {} },
    { "poly-plain", kQVGraphicStylePolygon, 0, { { 0, 0 }, { 9, 9 } }, {}, {}, nullptr, 10.0f, {},
        {} },
    { "curve", kQVGraphicStyleCurve, 0, { { 1, 2 }, { 3, 4 }, { 5, 3 } }, {}, {}, nullptr, 10.0f,
        {}, {} },
    { "oval", kQVGraphicStyleOval, kQVGraphicFlagShowName, {}, {}, {}, "o", 10.0f, {}, {} },
    { "regular", kQVGraphicStyleRegular, 0, {}, {}, { 9 }, nullptr, 10.0f, {}, {} },
    { "line", kQVGraphicStyleLine, kQVGraphicFlagEndArrow, { { 0, 0 }, { 40, 30 } }, {}, { 6, 6 },
        "arrow", 10.0f, {}, {} },
    { "extended", kQVGraphicStyleLine, 0, { { 0, 0 }, { 40, 30 } }, {}, {}, nullptr, 3.5f,
        { { 0, 0xFF102030 }, { 65535, 0x80FFFFFF } }, { 1, 2, 3, 5 } },
};

// Skips the tag byte, since the object is already made for that tag and Load starts after it. The
// graphic is returned even when loading fails, so callers check r_status before trusting its
// fields. r_left, if given, receives the count of unread bytes.
std::unique_ptr<QVGraphic> Read(
    const Bytes& bytes, uint32_t version, QVStreamStatus& r_status, int64_t* r_left = nullptr)
{
    std::unique_ptr<QVGraphic> graphic(QVGraphicOf(QVControlCreateForTag(kQVRecordTagGraphic)));
    // A record is always followed by another record or the file's end byte.
    Bytes body(bytes.begin() + 1, bytes.end());
    body.push_back(0);
    r_status = ReadBytes(
        body, [&](QVByteStream* stream) { return graphic->Load(stream, version); }, r_left);
    return graphic;
}

class GraphicRecords : public ::testing::TestWithParam<uint32_t> { };

TEST_P(GraphicRecords, ReadEveryStyleAndSaveToTheSameBytes)
{
    const uint32_t version = GetParam();
    for (const RecordPlan& plan : kSpecs) {
        // The extension block exists from 2700 on.
        if (HasExtension(plan) && version < kQVStackFileVersion2700) continue;
        SCOPED_TRACE(plan.what);
        const Bytes bytes = Generate(plan, version);
        QVStreamStatus status;
        // Starts at a value that cannot pass the check below if it is never set.
        int64_t left = -1;
        std::unique_ptr<QVGraphic> graphic = Read(bytes, version, status, &left);
        ASSERT_EQ(status, kQVStreamStatusNormal);
        // The one byte left is the zero Read appended. More would mean a field was skipped, none
        // that the graphic read past its own end.
        EXPECT_EQ(left, 1);
        EXPECT_EQ(NameOf(graphic->GetName()), plan.what);
        EXPECT_EQ(graphic->GetStyle(), plan.style);
        EXPECT_EQ(graphic->GetRect().width, kRect.width);
        EXPECT_EQ(graphic->GetPoints(), plan.points);
        EXPECT_EQ(graphic->GetDashes(), plan.dashes);
        EXPECT_EQ(TextOf(graphic->GetLabel()), plan.label != nullptr ? plan.label : "");
        EXPECT_EQ((graphic->GetFlags() & kQVGraphicFlagAntialiased) != 0,
            version >= kQVStackFileVersion2700);
        if (HasPoints(plan.style)) {
            // The record holds 5 at each version; up to 1400 the graphic reports 3 instead, yet
            // the stored bytes must still be consumed.
            EXPECT_EQ(graphic->GetArrowSize(), version <= kQVStackFileVersion1400 ? 3 : 5);
        }
        if (plan.style == kQVGraphicStylePolygon) {
            EXPECT_EQ(graphic->GetMarkerPoints(), plan.markers);
            EXPECT_EQ(graphic->GetMarkerLineSize(), 2);
        }
        if (plan.style == kQVGraphicStyleRoundRect) {
            EXPECT_EQ(graphic->GetRoundRadius(), 7);
        }
        if (plan.style == kQVGraphicStyleOval) {
            // Checks both angles at once: 30 * 1000 + 200.
            EXPECT_EQ(graphic->GetStartAngle() * 1000 + graphic->GetArcAngle(), 30200);
        }
        if (plan.style == kQVGraphicStyleRegular) {
            EXPECT_EQ(graphic->GetPolySides(), 6);
        }
        EXPECT_EQ(graphic->GetMiterLimit(), plan.miter);
        if (!plan.stops.empty()) {
            const QVControlGradient* gradient = graphic->GetFillGradient();
            ASSERT_NE(gradient, nullptr);
            EXPECT_EQ(gradient->GetKind(), kQVGradientKindRadial);
            EXPECT_TRUE(gradient->GetMirror() && gradient->GetWrap());
            EXPECT_EQ(gradient->fill.repeat, 3);
            EXPECT_EQ(gradient->fill.via.y, 6);
            ASSERT_EQ(gradient->fill.ramp_length, 2);
            EXPECT_EQ(gradient->fill.ramp[1].color, 0x80FFFFFFu);
            // The record holds only offsets and colours, so this value is worked out on loading.
            // The integer division gives 65280; 65535 is the distance between the two stops'
            // offsets.
            EXPECT_EQ(gradient->fill.ramp[0].reserved[1], 0xFF000000u / 65535);
        }
        if (!plan.margins.empty()) {
            // The four margins differ, so two swapped sides would show.
            EXPECT_EQ(graphic->GetMargin(QVMarginSide::Left), 1);
            EXPECT_EQ(graphic->GetMargin(QVMarginSide::Top), 2);
            EXPECT_EQ(graphic->GetMargin(QVMarginSide::Right), 3);
            EXPECT_EQ(graphic->GetMargin(QVMarginSide::Bottom), 5);
        }
        // The older versions cannot come back byte for byte: a line read at 1300 has arrow size 3
        // where the record held 5.
        if (version != kQVStackFileVersion2700 && version != kQVStackFileVersion7000) continue;
        // The extension argument is false even for the "extended" plan, so the graphic has to see
        // for itself that it needs the block.
        const Bytes saved = WriteBytes(
            [&](QVByteStream* stream) { return graphic->Save(stream, 0, false, version); });
        EXPECT_EQ(saved, bytes);
    }
}

// The values lie on both sides of each layout change: the dash count at 1400, antialiasing and the
// extension at 2700, the label's string at 7000.
INSTANTIATE_TEST_SUITE_P(Versions, GraphicRecords,
    ::testing::Values(kQVStackFileVersion1300, kQVStackFileVersion1400, kQVStackFileVersion2700,
        kQVStackFileVersion7000));

// With QV_WRITE_FUZZ_SEEDS naming a folder, the generated records are
// written there as the record fuzzer's seeds: a version byte, then the
// record after its tag.
TEST(GraphicRecord, SeedsForTheFuzzer)
{
    const char* folder = getenv("QV_WRITE_FUZZ_SEEDS");
    if (folder == nullptr) GTEST_SKIP();
    // The position in this list is the version byte of the seed, so 0 stands for 1300 and 3 for
    // 7000; reordering changes what the seeds mean.
    const uint32_t versions[] = { 1300, 1400, 2700, 7000 };
    for (uint32_t index = 0; index < 4; index++)
        for (const RecordPlan& plan : kSpecs) {
            if (HasExtension(plan) && versions[index] < kQVStackFileVersion2700) continue;
            Bytes bytes = Generate(plan, versions[index]);
            // Overwrites the record's tag, which the seed does not carry.
            bytes[0] = uint8_t(index);
            bytes.push_back(0);
            const std::string path
                = std::string(folder) + "/" + plan.what + "-" + std::to_string(versions[index]);
            // The folder has to exist already, as fopen creates only the file.
            FILE* file = fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
}

TEST(GraphicRecord, DashesBefore1400AreReadWhateverTheFlagSays)
{
    // A polygon without the dash flag: before 1400 its count of 0 is there.
    RecordPlan plain = kSpecs[3];
    Bytes bytes = Generate(plain, kQVStackFileVersion1300);
    QVStreamStatus status;
    int64_t left = -1;
    std::unique_ptr<QVGraphic> graphic = Read(bytes, kQVStackFileVersion1300, status, &left);
    EXPECT_EQ(status, kQVStreamStatusNormal);
    // Had the count been left unread, three bytes would remain: its two and the appended zero.
    EXPECT_EQ(left, 1);
    // Dashes of zeros are none, and the flag goes with them.
    RecordPlan zeros = kSpecs[7];
    // The list is not empty, so the record has the flag and a count of 2; the graphic must drop
    // both zeros and still find the label behind them.
    zeros.dashes = { 0, 0 };
    bytes = Generate(zeros, kQVStackFileVersion7000);
    graphic = Read(bytes, kQVStackFileVersion7000, status);
    EXPECT_EQ(status, kQVStreamStatusNormal);
    EXPECT_TRUE(graphic->GetDashes().empty());
    // An empty label is not written and clears its flag.
    graphic->SetLabelValue(kQVEmptyString);
    const Bytes saved = WriteBytes([&](QVByteStream* stream) {
        return graphic->Save(stream, 0, false, kQVStackFileVersion7000);
    });
    graphic = Read(saved, kQVStackFileVersion7000, status);
    EXPECT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(graphic->GetFlags() & kQVGraphicFlagHasLabel, 0u);
}

TEST(GraphicRecord, ExtensionFieldsPastTheBlockFail)
{
    RecordPlan plan = kSpecs[8];
    Bytes good = Generate(plan, kQVStackFileVersion7000);
    // Find the block header that announces the miter limit, gradient and
    // margins, and shorten what it says it holds by one byte at a time.
    const uint32_t full = 4 + 15 + 12 + 8;
    size_t header = 0;
    // The header word holds the flags in its low byte, the length above.
    for (size_t at = 0; at + 4 <= good.size(); at++)
        if (good[at] == 0 && good[at + 1] == 0 && good[at + 2] == full && good[at + 3] == 0x0B)
            header = at;
    // Zero can stand for "not found" because the record's first byte is its tag.
    ASSERT_NE(header, 0u);
    QVStreamStatus status;
    // The untouched record has to load first, so that the errors below can only come from the
    // shortened length.
    Read(good, kQVStackFileVersion7000, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    // Short of the margins, of the last stop, of the miter limit's room.
    for (uint32_t cut : { 1u, 9u, 36u }) {
        Bytes bad = good;
        // Only the stated length changes. The field bytes are all still there, so the error has to
        // come from checking the length, not from running out of data.
        bad[header + 2] = uint8_t(full - cut);
        Read(bad, kQVStackFileVersion7000, status);
        EXPECT_EQ(status, kQVStreamStatusError) << cut;
    }
}

TEST(GraphicRecord, TheRecordAfterAGraphicLoads)
{
    // Two records back to back: the first graphic reads exactly its own
    // bytes, so the one after it loads as an object too.
    Bytes bytes = Generate(kSpecs[2], kQVStackFileVersion7000);
    const Bytes second = Generate(kSpecs[4], kQVStackFileVersion7000);
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.push_back(0);
    QVStreamStatus status = ReadBytes(bytes, [&](QVByteStream* stream) -> QVStreamStatus {
        for (int index = 0; index < 2; index++) {
            uint8_t tag = 0;
            QV_TRY_STREAM(QVByteStreamReadUInt8(tag, stream));
            std::unique_ptr<QVControl> control(QVControlCreateForTag(tag));
            EXPECT_FALSE(control->IsKeptRecord());
            QV_TRY_STREAM(control->Load(stream, kQVStackFileVersion7000));
            EXPECT_EQ(control->GetType(), kQVObjectTypeGraphic);
        }
        return kQVStreamStatusNormal;
    });
    EXPECT_EQ(status, kQVStreamStatusNormal);
}

TEST(ControlClasses, TagsWithoutAClassStayKeptRecords)
{
    // Every control tag has a class now: the player's makes a player.
    std::unique_ptr<QVControl> player(QVControlCreateForTag(kQVRecordTagPlayer));
    EXPECT_FALSE(player->IsKeptRecord());
    EXPECT_EQ(player->GetType(), kQVObjectTypePlayer);
    // A null constructor is refused for the card's tag, while the graphic's tag below accepts one.
    EXPECT_FALSE(QVControlClassRegister(kQVRecordTagCard, nullptr));
    // A registration can be taken back: the tag is a kept record again.
    QVControlConstructor graphic = QVControlClassFind(kQVRecordTagGraphic);
    ASSERT_NE(graphic, nullptr);
    ASSERT_TRUE(QVControlClassRegister(kQVRecordTagGraphic, nullptr));
    std::unique_ptr<QVControl> kept(QVControlCreateForTag(kQVRecordTagGraphic));
    EXPECT_TRUE(kept->IsKeptRecord());
    // Reached even if the check above fails, since EXPECT does not leave the test.
    QVControlClassRegister(kQVRecordTagGraphic, graphic);
}

} // namespace
