// The EPS object: its header (DOS files, previews, a box given at the end,
// pages), its size and scales, and its record read from its layout, saved
// to the same bytes, with the preview picture it may carry.

#include "RecordTestSupport.h"

#include "QVEps.h"

#include "QVControlClasses.h"
#include "QVGroup.h"
#include "QVImage.h"
#include "QVOpaqueControl.h"

#include "QVStackFileVersion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<QVEps> Imported(const std::string& text, bool& r_imported)
{
    auto eps = std::make_unique<QVEps>();
    r_imported = eps->Import(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
        "/some/folder/picture.eps");
    return eps;
}

std::string Dos(const std::string& postscript, uint32_t offset, uint32_t length)
{
    std::string bytes(30, '\0');
    bytes[0] = char(0xC5);
    for (int index = 0; index < 4; index++) {
        bytes[size_t(4 + index)] = char((offset >> (8 * index)) & 0xFF);
        bytes[size_t(8 + index)] = char((length >> (8 * index)) & 0xFF);
    }
    return bytes + postscript + std::string(8, 'T');
}

TEST(EpsHeader, BoxesPreviewsPagesAndDosFiles)
{
    const std::string body
        = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 70\n%%Page: 1 1\nx\n"
          "%%page: 2 2\ny\n%%Page: 3 3\n";
    bool imported = false;
    std::unique_ptr<QVEps> eps = Imported(body, imported);
    ASSERT_TRUE(imported);
    EXPECT_EQ(NameOf(eps->GetName()), "picture.eps");
    EXPECT_EQ(eps->GetBox(), (QVEpsBox { 10, 20, 100, 50 }));
    ASSERT_EQ(eps->GetPageOffsets().size(), 3u);
    for (uint32_t offset : eps->GetPageOffsets())
        EXPECT_EQ(body[offset], '%');
    // The box given at the end.
    eps = Imported(
        "%!PS\n%%BoundingBox: (atend)\n%%Page: 1 1\n%%BoundingBox: 0 0 300 200\n", imported);
    EXPECT_EQ(eps->GetBox(), (QVEpsBox { 0, 0, 300, 200 }));
    // A preview section goes.
    eps = Imported(
        "%!PS\n%%BeginPreview: 1 1 1 1\n% ff\n%%EndPreview\n%%BoundingBox: 0 0 5 5\n", imported);
    EXPECT_EQ(eps->GetText(), "%!PS\n%%BoundingBox: 0 0 5 5\n");
    // A DOS file keeps its PostScript section alone.
    eps = Imported(Dos(body, 30, uint32_t(body.size())), imported);
    ASSERT_TRUE(imported);
    EXPECT_EQ(eps->GetText(), body);
    EXPECT_EQ(eps->GetBox().width, 100);
    // One whose section lies outside the file does not import.
    eps = Imported(Dos(body, 30, uint32_t(body.size() + 100)), imported);
    EXPECT_FALSE(imported);
    eps = Imported(std::string(1, char(0xC5)) + "abc", imported);
    EXPECT_FALSE(imported);
    // An inverted box, a box past 16 bits, a short one or an "(atend)" at the
    // very end keep the page.
    for (const char* text : { "\n%%BoundingBox: 100 100 0 0", "\n%%BoundingBox: 0 0 70000 10",
             "\n%%BoundingBox: 1 2 3", "\n%%BoundingBox: (atend)" }) {
        eps = Imported(text, imported);
        EXPECT_TRUE(imported);
        EXPECT_EQ(eps->GetBox(), (QVEpsBox { 0, 0, 612, 792 })) << text;
    }
}

TEST(EpsSize, ScalesAndSizeFollowEachOther)
{
    QVEps eps;
    eps.SetFlagOff(kQVObjectFlagShowBorder);
    eps.SizeFromScales();
    // Without a screen that tells its size, 96 dots an inch: 612 * 0.5 / 0.75.
    EXPECT_EQ(eps.GetRect().width, 408);
    EXPECT_EQ(eps.GetRect().height, 528);
    // Twice as wide without separate scales keeps one scale, by the height.
    QVRectangle rect = eps.GetRect();
    eps.SetRect({ rect.x, rect.y, uint16_t(rect.width * 2), rect.height });
    EXPECT_DOUBLE_EQ(eps.GetXScale(), 0.5);
    EXPECT_DOUBLE_EQ(eps.GetYScale(), 0.5);
    eps.SetFlagOn(kQVEpsFlagSeparateScales);
    eps.SetRect({ rect.x, rect.y, uint16_t(rect.width * 2), uint16_t(rect.height + 1) });
    EXPECT_DOUBLE_EQ(eps.GetXScale(), 1.0);
    // A move changes no scale.
    eps.SetRect(
        { int16_t(rect.x + 5), rect.y, uint16_t(rect.width * 2), uint16_t(rect.height + 1) });
    EXPECT_DOUBLE_EQ(eps.GetXScale(), 1.0);
    // Huge scales stay within the largest side.
    eps.SetScales(1000, 1000);
    eps.SizeFromScales();
    EXPECT_EQ(eps.GetRect().width, 32767);
}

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

// An EPS record from its layout: a plain control writes the object record.
Bytes Generate(uint32_t version, uint32_t flags, const std::string& text, const char* prolog,
    const Bytes& preview = {})
{
    TestControl base(kQVObjectTypeEps, "EPS");
    base.SetFlag(true, flags);
    base.SetNameFromCString("doc");
    base.SetIdValue(9);
    base.SetRectValue({ 0, 0, 40, 30 });
    Bytes bytes { kQVRecordTagEps };
    const Bytes object = WriteBytes(
        [&](QVByteStream* stream) { return base.QVObject::Save(stream, 0, false, version); });
    bytes.insert(bytes.end(), object.begin(), object.end());
    Put32(bytes, uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    const uint32_t prolog_length = prolog != nullptr ? uint32_t(std::strlen(prolog)) + 1 : 0;
    Put16(bytes, prolog_length);
    for (uint32_t index = 0; index < prolog_length; index++)
        bytes.push_back(uint8_t(prolog[index]));
    Put32(bytes, uint32_t(0.25 * 65535));
    if ((flags & kQVEpsFlagSeparateScales) != 0) Put32(bytes, uint32_t(0.75 * 65535));
    Put16(bytes, uint16_t(-3));
    for (uint32_t value : { 1u, 2u, 300u, 400u })
        Put16(bytes, value);
    bytes.insert(bytes.end(), preview.begin(), preview.end());
    if (version > kQVStackFileVersion1300) {
        Put16(bytes, 2);
        Put16(bytes, 2);
        Put32(bytes, 11);
        Put32(bytes, 33);
    }
    return bytes;
}

TEST(EpsRecord, ReadAndSavedToTheSameBytes)
{
    for (uint32_t version :
        { kQVStackFileVersion1300, kQVStackFileVersion2700, kQVStackFileVersion7000 })
        for (uint32_t flags :
            { uint32_t(kQVEpsFlagConstructed), kQVEpsFlagConstructed | kQVEpsFlagSeparateScales }) {
            SCOPED_TRACE(std::to_string(version) + " " + std::to_string(flags));
            const Bytes bytes = Generate(version, 0x800 | flags, "%!PS\n%%Page: 1 1\n", "prolog");
            std::unique_ptr<QVControl> control(QVControlCreateForTag(kQVRecordTagEps));
            ASSERT_EQ(control->GetType(), kQVObjectTypeEps);
            auto& eps = static_cast<QVEps&>(*control);
            Bytes body(bytes.begin() + 1, bytes.end());
            body.push_back(0);
            int64_t left = -1;
            ASSERT_EQ(
                ReadBytes(
                    body, [&](QVByteStream* stream) { return eps.Load(stream, version); }, &left),
                kQVStreamStatusNormal);
            EXPECT_EQ(left, 1);
            EXPECT_FALSE(eps.IsKeptRecord());
            EXPECT_EQ(eps.GetText(), "%!PS\n%%Page: 1 1\n");
            EXPECT_EQ(eps.GetProlog(), "prolog");
            EXPECT_NEAR(eps.GetXScale(), 0.25, 1e-4);
            EXPECT_NEAR(
                eps.GetYScale(), (flags & kQVEpsFlagSeparateScales) != 0 ? 0.75 : 0.25, 1e-4);
            EXPECT_EQ(eps.GetAngle(), -3);
            EXPECT_EQ(eps.GetBox(), (QVEpsBox { 1, 2, 300, 400 }));
            EXPECT_EQ(eps.GetPageOffsets().size(), version > kQVStackFileVersion1300 ? 2u : 0u);
            if (version < kQVStackFileVersion2700) continue;
            EXPECT_EQ(WriteBytes([&](QVByteStream* stream) {
                return eps.Save(stream, 0, false, version);
            }),
                bytes);
        }
}

TEST(EpsRecord, AScaleReadFromItsWordSavesThatWord)
{
    for (uint32_t word : { 1u, 32767u, 0xFFFF7669u, 0xFFFFFFFFu }) {
        QVEps eps;
        eps.SetScales(word / 65535.0, 0.5);
        const Bytes bytes
            = WriteBytes([&](QVByteStream* stream) { return eps.Save(stream, 0, false, 7000); });
        const uint8_t expected[4]
            = { uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word) };
        bool found = false;
        for (size_t at = 0; at + 4 <= bytes.size(); at++)
            found = found || std::memcmp(bytes.data() + at, expected, 4) == 0;
        EXPECT_TRUE(found) << word;
    }
}

// With QV_WRITE_FUZZ_SEEDS naming a folder, a record of each version is
// written there as the EPS fuzzer's seed: an odd byte, the version's place,
// then the record after its tag.
TEST(EpsRecord, SeedsForTheFuzzer)
{
    const char* folder = getenv("QV_WRITE_FUZZ_SEEDS");
    if (folder == nullptr) GTEST_SKIP();
    const uint32_t versions[] = { 1300, 2700, 7000 };
    for (uint8_t index = 0; index < 3; index++) {
        Bytes bytes = Generate(
            versions[index], 0x800 | kQVEpsFlagSeparateScales, "%!PS\n%%Page: 1 1\n", "p");
        bytes[0] = index;
        bytes.insert(bytes.begin(), 1);
        bytes.push_back(0);
        const std::string path = std::string(folder) + "/record-" + std::to_string(versions[index]);
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    // A record with a preview picture.
    QVImage picture;
    picture.SetIdValue(3);
    picture.SetRectValue({ 0, 0, 4, 4 });
    const Bytes preview
        = WriteBytes([&](QVByteStream* stream) { return picture.Save(stream, 0, false, 7000); });
    Bytes bytes = Generate(7000, 0x800 | kQVEpsFlagPreview, "%!PS\n", nullptr, preview);
    bytes[0] = 2;
    bytes.insert(bytes.begin(), 1);
    bytes.push_back(0);
    FILE* file = fopen((std::string(folder) + "/record-7000-preview").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// A preview is the image record its save writes after the box, with the
// image's tag; a record whose preview lacks the tag reads the same and
// saves with it; a damaged preview fails the record.
TEST(EpsRecord, APreviewIsAnImageRecordWithOrWithoutItsTag)
{
    constexpr uint32_t version = kQVStackFileVersion7000;
    QVImage picture;
    picture.SetIdValue(77);
    picture.SetRectValue({ 0, 0, 24, 16 });
    const Bytes tagged
        = WriteBytes([&](QVByteStream* stream) { return picture.Save(stream, 0, false, version); });
    ASSERT_FALSE(tagged.empty());
    ASSERT_EQ(tagged[0], kQVRecordTagImage);
    const Bytes untagged(tagged.begin() + 1, tagged.end());
    const uint32_t flags = 0x800 | kQVEpsFlagConstructed | kQVEpsFlagPreview;
    const Bytes expected = Generate(version, flags, "%!PS\n", nullptr, tagged);
    for (const Bytes* preview : { &tagged, &untagged }) {
        SCOPED_TRACE(preview == &tagged ? "tagged" : "untagged");
        const Bytes bytes = Generate(version, flags, "%!PS\n", nullptr, *preview);
        std::unique_ptr<QVControl> control(QVControlCreateForTag(kQVRecordTagEps));
        auto& eps = static_cast<QVEps&>(*control);
        Bytes body(bytes.begin() + 1, bytes.end());
        body.push_back(0);
        int64_t left = -1;
        ASSERT_EQ(ReadBytes(
                      body, [&](QVByteStream* stream) { return eps.Load(stream, version); }, &left),
            kQVStreamStatusNormal);
        EXPECT_EQ(left, 1);
        EXPECT_FALSE(eps.IsKeptRecord());
        ASSERT_NE(eps.GetPreview(), nullptr);
        EXPECT_EQ(eps.GetPreview()->GetId(), 77u);
        EXPECT_EQ(eps.GetPreview()->GetRect().width, 24);
        EXPECT_EQ(eps.GetPageOffsets().size(), 2u);
        EXPECT_EQ(
            WriteBytes([&](QVByteStream* stream) { return eps.Save(stream, 0, false, version); }),
            expected);
        // A copy carries its own preview.
        std::unique_ptr<QVControl> copy(eps.Clone());
        ASSERT_NE(copy, nullptr);
        const QVImage* copied = static_cast<QVEps&>(*copy).GetPreview();
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, eps.GetPreview());
    }
    // Cut inside the preview, the record fails.
    Bytes cut
        = Generate(version, flags, "%!PS\n", nullptr, Bytes(tagged.begin(), tagged.begin() + 6));
    std::unique_ptr<QVControl> control(QVControlCreateForTag(kQVRecordTagEps));
    Bytes body(cut.begin() + 1, cut.begin() + int64_t(cut.size()) - 12);
    EXPECT_NE(ReadBytes(body, [&](QVByteStream* stream) { return control->Load(stream, version); }),
        kQVStreamStatusNormal);
}

} // namespace
