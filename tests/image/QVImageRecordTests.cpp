// The image record (tag 14) in stacks saved and read again: each form of
// the picture in each file version with a group after the image, the
// colours set aside into the extension block, the older inks, the
// single-block rules, and damaged records failing with 2.

#include "EngineTestSupport.h"
#include "ImagingTestSupport.h"
#include "RecordTestSupport.h"

#include "QVImage.h"
#include "QVImageCompression.h"
#include "QVImageRep.h"
#include "QVImageReps.h"
#include "QVImages.h"
#include "QVPNGImage.h"

#include "QVCard.h"
#include "QVGroup.h"
#include "QVStack.h"

#include "QVStackFile.h"
#include "QVString.h"
#include "QVSystemServices.h"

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

// A stack of one card holding an image (made by 'fill') and a group after
// it.
StackPtr StackWithImage(QVImage*& r_image)
{
    // The group is there to catch a reader that takes too many or too few bytes for the image: it
    // would then start in the wrong place and lose the group's type or its name "after". Ids come
    // from the stack before the card refers to them, since the card lists its controls by id.
    StackPtr stack(new QVStack);
    stack->SetNameFromCString("Pictures");
    auto* card = new QVCard;
    card->SetIdValue(stack->NewObjectId());
    stack->AppendCard(card);
    auto* image = new QVImage;
    image->SetIdValue(stack->NewObjectId());
    image->SetNameFromCString("picture");
    image->SetParent(stack.get());
    image->SetRectValue({ 10, 20, 4, 3 });
    stack->AddControl(image);
    card->AppendReference(image->GetId());
    auto* group = new QVGroup;
    group->SetIdValue(stack->NewObjectId());
    group->SetNameFromCString("after");
    group->SetParent(stack.get());
    stack->AddControl(group);
    card->AppendReference(group->GetId());
    // The caller gets a plain pointer to an object that lives in the stack, so the StackPtr must
    // be kept for as long as the image is used.
    r_image = image;
    return stack;
}

// The 4 x 3 picture of the given number of colours (0: partial alpha, so
// it keeps no palette).
OwnedBitmap Picture(uint32_t colors)
{
    // Colours repeat over the twelve pixels when there are fewer of them: with 5, pixels 0, 5 and
    // 10 share a colour. For 0 the pixels start as twelve different colours, and only their top
    // byte, the alpha, is then replaced by 0x80.
    std::vector<uint32_t> pixels
        = colors != 0 ? DistinctColors(colors, 12) : DistinctColors(12, 12);
    if (colors == 0)
        for (uint32_t& pixel : pixels)
            pixel = (pixel & 0x00FFFFFFu) | 0x80000000u;
    return MakeBitmap(4, 3, pixels);
}

// Returns a rep holding one reference, which the caller must release. The checks are EXPECT and
// not ASSERT because ASSERT can't be used in a function that returns a value.
QVImageRep* CompressedRep(const QVImageBitmap* bitmap)
{
    QVImageCompressedData* record = nullptr;
    EXPECT_TRUE(QVImageCompress(bitmap, record));
    QVImageRep* rep = nullptr;
    EXPECT_TRUE(QVImageRepCreateWithCompressedData(record, rep));
    // The record can go as soon as the rep is made; the callers go on using the rep without it.
    QVImageCompressedDataDestroy(record);
    return rep;
}

Bytes PNGBytes(const QVImageBitmap* bitmap)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    uint32_t written = 0;
    // The count is only an out value the call asks for; the bytes themselves are taken from the
    // stream.
    EXPECT_TRUE(QVImageExportPNG(bitmap, nullptr, stream, written));
    return TakeBytes(stream);
}

// Copies the first frame's pixels row by row. A null rep, a frame that can't be locked and an
// image without a raster all give an empty vector, so two failures compare equal; a test that
// compares pixels must also check that they aren't empty.
std::vector<uint32_t> FramePixels(QVImageRep* rep)
{
    QVImageFrame frame {};
    if (rep == nullptr || !rep->LockFrame(0, 1.0f, frame)) return {};
    QVGRaster raster;
    std::vector<uint32_t> pixels;
    // The stride is in bytes and may be wider than the row, so it is divided by 4 to count pixels.
    // With a stride of 16, the pixel at x 1, y 2 is at 2 * 16 / 4 + 1 = 9.
    if (QVGImageGetRaster(frame.image, raster))
        for (uint32_t y = 0; y < raster.height; y++)
            for (uint32_t x = 0; x < raster.width; x++)
                pixels.push_back(
                    static_cast<const uint32_t*>(raster.pixels)[y * raster.stride / 4 + x]);
    // The pixels have been copied by now, so they outlast the lock. The unlock also runs when no
    // raster was found.
    rep->UnlockFrame(0, frame);
    return pixels;
}

// How the image gets its picture. None and File leave it without a rep; Rgba, Planes and Indexed
// all go through CompressedRep and differ only in the bitmap they are given.
enum class Form { None, File, PNG, Drawing, Rgba, Planes, Indexed };

struct FormCase {
    const char* name;
    Form form;
    // The type expected after loading, where kQVImageRepTypeNone stands for a null rep. The file
    // form expects that too, as the image then holds a name and no picture.
    uint32_t rep_type;
};

// The order matters beyond the loop over versions: the seed test adds one image for each row and
// finds them again by index, so moving, renaming or adding a row changes the bytes of the seed
// file.
const FormCase kForms[] = {
    { "none", Form::None, kQVImageRepTypeNone },
    { "file", Form::File, kQVImageRepTypeNone },
    { "png bytes", Form::PNG, kQVImageRepTypeEncoded },
    { "drawing", Form::Drawing, kQVImageRepTypeDrawing },
    { "32-bit", Form::Rgba, kQVImageRepTypeCompressed },
    { "planes", Form::Planes, kQVImageRepTypeCompressed },
    { "indexed", Form::Indexed, kQVImageRepTypeCompressed },
};

// A drawing's header: the magic, a zero and its size as floats.
Bytes DrawingBytes()
{
    Bytes bytes = { 'T', 'W', 'D', 0 };
    const float size[2] = { 4.0f, 3.0f };
    for (float value : size) {
        uint8_t raw[4];
        // The float is copied in the machine's own byte order. Four bytes of magic, eight of size
        // and the four added below make 16 bytes in all.
        memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    // These bytes are only carried along: the tests compare them after loading and never ask for
    // the drawing's pixels.
    bytes.insert(bytes.end(), { 1, 2, 3, 4 });
    return bytes;
}

// Each form reads just the bitmap it needs, so callers pass null for the others. The function must
// return void for ASSERT_TRUE to be allowed in it.
void Give(QVImage& image, Form form, const QVImageBitmap* planes, const QVImageBitmap* indexed,
    const QVImageBitmap* rgba)
{
    QVImageRep* rep = nullptr;
    switch (form) {
    case Form::None:
        return;
    case Form::File:
        image.SetFileName(QVSTR("pictures/sun.png"));
        return;
    case Form::PNG: {
        Bytes bytes = PNGBytes(indexed);
        ASSERT_TRUE(QVImageRepCreateWithEncodedData(bytes.data(), uint32_t(bytes.size()), rep));
        break;
    }
    case Form::Drawing: {
        Bytes bytes = DrawingBytes();
        // This call isn't told what the data is, unlike the one for encoded data above, so the
        // drawing type expected in kForms has to come from the bytes.
        ASSERT_TRUE(QVImageRepCreateWithData(bytes.data(), uint32_t(bytes.size()), rep));
        break;
    }
    case Form::Rgba:
        rep = CompressedRep(rgba);
        break;
    case Form::Planes:
        rep = CompressedRep(planes);
        break;
    case Form::Indexed:
        rep = CompressedRep(indexed);
        break;
    }
    // The image keeps its own reference, so the one from creating the rep is dropped here.
    // Releasing before SetRep could free the rep while it is still needed.
    image.SetRep(rep);
    rep->Release();
}

class QVImageRecord : public ::testing::Test {
protected:
    // Runs before each test, so the install is called several times when the tests share a
    // process.
    void SetUp() override { QVImagesInstall(); }
};

TEST_F(QVImageRecord, EveryFormReopensInEveryVersionWithTheGroupAfterIt)
{
    // The number of colours is what sets the compressed forms apart: 5 for the planes, 12 for the
    // indexed picture and partial alpha for the 32-bit one. The bitmaps are passed as const and
    // serve all the versions.
    OwnedBitmap planes = Picture(5);
    OwnedBitmap indexed = Picture(12);
    OwnedBitmap rgba = Picture(0);
    for (uint32_t version : { 2400u, 5500u, 7000u, 8100u }) {
        for (const FormCase& form : kForms) {
            SCOPED_TRACE(std::string(form.name) + " in " + std::to_string(version));
            QVImage* image = nullptr;
            StackPtr stack = StackWithImage(image);
            Give(*image, form.form, planes.get(), indexed.get(), rgba.get());
            // The negative value shows that the sign survives the record.
            image->SetHotSpot(2, -3);
            image->SetAngleValue(90);
            Bytes bytes = SaveStack(*stack, version);

            // Starts as an error, so a load that never set the status could not pass.
            QVStreamStatus status = kQVStreamStatusError;
            StackPtr loaded = LoadStack(bytes, version, &status);
            ASSERT_EQ(status, kQVStreamStatusNormal);
            auto controls = Controls(*loaded);
            ASSERT_EQ(controls.size(), 2u);
            auto* read = dynamic_cast<QVImage*>(controls[0]);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(NameOf(read->GetName()), "picture");
            EXPECT_NE(dynamic_cast<QVGroup*>(controls[1]), nullptr);
            EXPECT_EQ(NameOf(controls[1]->GetName()), "after");
            EXPECT_EQ(read->GetHotSpotX(), 2);
            EXPECT_EQ(read->GetHotSpotY(), -3);
            EXPECT_EQ(read->GetAngle(), 90);
            // The image was given no colours of its own. A 12-colour picture's palette must
            // therefore not turn up as the object's colours after loading.
            EXPECT_EQ(read->GetColorCount(), 0u);
            QVImageRep* rep = read->GetRep();
            EXPECT_EQ(rep != nullptr ? rep->GetType() : kQVImageRepTypeNone, form.rep_type);
            if (form.form == Form::File) {
                EXPECT_EQ(TextOf(read->GetFileName()), "pictures/sun.png");
            } else {
                EXPECT_EQ(read->GetFileName(), nullptr);
            }
            // Drawings are left out here because their pixels aren't compared; the bytes below
            // cover them.
            if (form.rep_type == kQVImageRepTypeCompressed || form.form == Form::PNG) {
                // Without this check, two pictures that both failed to give a frame would compare
                // equal.
                EXPECT_FALSE(FramePixels(rep).empty());
                EXPECT_EQ(FramePixels(rep), FramePixels(image->GetRep()));
            }
            const uint8_t *kept = nullptr, *given = nullptr;
            uint32_t kept_size = 0, given_size = 0;
            // The given rep decides whether there are bytes to compare: where it has some, the
            // loaded rep must have the same ones, and where it has none the comparison is skipped.
            if (QVImageRepGetBytes(image->GetRep(), given, given_size)) {
                ASSERT_TRUE(QVImageRepGetBytes(rep, kept, kept_size));
                EXPECT_EQ(Bytes(kept, kept + kept_size), Bytes(given, given + given_size));
            }
            // Read and saved again, the stack is the same bytes (from the
            // second save, which has the flags reading gives groups).
            Bytes again = SaveStack(*loaded, version);
            StackPtr reread = LoadStack(again, version);
            ASSERT_NE(reread, nullptr);
            EXPECT_EQ(SaveStack(*reread, version), again);
        }
    }
}

// A stored picture whose blocks are empty still writes them, empty, so that
// the reader finds every block it expects and the object after the image.
TEST_F(QVImageRecord, EmptyStoredBlocksAreWrittenEmpty)
{
    const struct {
        const char* name;
        uint32_t color_count;
    } rows[] = { { "one block, no palette", 0 }, { "planes", 3 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QVImageCompressedData* record = nullptr;
        ASSERT_TRUE(QVImageCompressedDataCreate(record));
        // Only the describing fields are filled in; no block is given any bytes. The depth follows
        // the row: 32 with no colours, 8 with three.
        record->compression = 0;
        record->color_count = row.color_count;
        record->depth = row.color_count == 0 ? 32 : 8;
        record->width = 4;
        record->height = 3;
        QVImageRep* rep = nullptr;
        ASSERT_TRUE(QVImageRepCreateWithCompressedData(record, rep));
        QVImageCompressedDataDestroy(record);
        QVImage* image = nullptr;
        StackPtr stack = StackWithImage(image);
        image->SetRep(rep);
        rep->Release();
        Bytes bytes = SaveStack(*stack, 8100);
        // A block left out would shift all that follows it, which shows as a failed load or as a
        // second control that isn't "after".
        StackPtr loaded = LoadStack(bytes, 8100);
        ASSERT_NE(loaded, nullptr);
        auto controls = Controls(*loaded);
        ASSERT_EQ(controls.size(), 2u);
        EXPECT_NE(dynamic_cast<QVImage*>(controls[0]), nullptr);
        EXPECT_EQ(NameOf(controls[1]->GetName()), "after");
        Bytes again = SaveStack(*loaded, 8100);
        StackPtr reread = LoadStack(again, 8100);
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(SaveStack(*reread, 8100), again);
    }
}

// An image without a picture whose flags still name a stored compression
// (a file name emptied, say) writes no block, and its flags say none.
TEST_F(QVImageRecord, NoPictureWritesNoBlockWhateverItsFlags)
{
    QVImage* image = nullptr;
    StackPtr stack = StackWithImage(image);
    // The flags are set by hand on an image that has neither a rep nor a file name, so they claim
    // a picture that isn't there.
    image->SetFlagsValue(image->GetFlags() | kQVImageFlagCompressionPNG | kQVImageFlagNoPalette);
    StackPtr loaded = LoadStack(SaveStack(*stack, 8100), 8100);
    ASSERT_NE(loaded, nullptr);
    auto controls = Controls(*loaded);
    ASSERT_EQ(controls.size(), 2u);
    auto* read = dynamic_cast<QVImage*>(controls[0]);
    ASSERT_NE(read, nullptr);
    // The whole compression mask is tested, not just the PNG bit set above, so a different
    // compression in its place would fail too.
    EXPECT_EQ(read->GetFlags() & (kQVImageFlagsCompression | kQVImageFlagNoPalette), 0u);
    EXPECT_EQ(NameOf(controls[1]->GetName()), "after");
    // The save put back the bits it cleared.
    EXPECT_NE(image->GetFlags() & kQVImageFlagCompressionPNG, 0u);
}

TEST_F(QVImageRecord, TheFileFormStoresOnlyTheName)
{
    QVImage* image = nullptr;
    StackPtr stack = StackWithImage(image);
    image->SetFileName(QVSTR("a.gif"));
    // Set after the file name, so nothing SetFileName does to the flags can undo them.
    image->SetFlagsValue(image->GetFlags() | kQVImageFlagNoPalette | kQVImageFlagCompressionPNG
        | kQVImageFlagPaletteWithoutBlack);
    StackPtr loaded = LoadStack(SaveStack(*stack, 8100), 8100);
    ASSERT_NE(loaded, nullptr);
    auto* read = dynamic_cast<QVImage*>(Controls(*loaded)[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFlags()
            & (kQVImageFlagNoPalette | kQVImageFlagsCompression | kQVImageFlagPaletteWithoutBlack),
        0u);
    EXPECT_EQ(TextOf(read->GetFileName()), "a.gif");
    // The save put back the bits it cleared.
    EXPECT_NE(image->GetFlags() & kQVImageFlagCompressionPNG, 0u);
}

TEST_F(QVImageRecord, OwnColoursPatternsCentreAndQualityTravelInTheExtension)
{
    OwnedBitmap indexed = Picture(12);
    // With a picture, the record has two sets of colours to keep apart: the picture's twelve and
    // the object's one. Without a picture there is only the object's.
    for (bool with_picture : { false, true }) {
        SCOPED_TRACE(with_picture ? "with a compressed picture" : "without a picture");
        QVImage* image = nullptr;
        StackPtr stack = StackWithImage(image);
        if (with_picture) Give(*image, Form::Indexed, nullptr, indexed.get(), nullptr);
        uint32_t position = 0;
        // The first argument is the slot and sets that bit of the colour mask, so slot 2 gives 1
        // << 2 = 0x0004. The position that comes back is the index in the table, used below to
        // reach the new pattern.
        ASSERT_TRUE(image->AddColorSlot(2, position));
        ASSERT_TRUE(image->AddPatternSlot(1, position));
        image->GetPatterns()[position].image_id = 1234;
        // The numbers are left, top, right and bottom, as the checks on right 3 and bottom 2 show.
        image->SetCenterRectValue({ 1, 1, 3, 2 });
        image->SetResizeQualityValue(kQVImageQualityGood);
        // Taken before saving, so that the loaded mask is compared with the original and not with
        // anything the save might leave behind.
        const uint16_t mask = image->GetColorMask();
        Bytes bytes = SaveStack(*stack, 8100);
        // The save gave the object its own table back.
        EXPECT_EQ(image->GetColorCount(), 1u);
        EXPECT_EQ(image->GetPatternCount(), 1u);

        StackPtr loaded = LoadStack(bytes, 8100);
        ASSERT_NE(loaded, nullptr);
        auto* read = dynamic_cast<QVImage*>(Controls(*loaded)[0]);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetColorCount(), 1u);
        EXPECT_EQ(read->GetColorMask(), mask);
        ASSERT_EQ(read->GetPatternCount(), 1u);
        EXPECT_EQ(read->GetPatterns()[0].image_id, 1234u);
        EXPECT_EQ(read->GetCenterRect().right, 3u);
        EXPECT_EQ(read->GetCenterRect().bottom, 2u);
        EXPECT_EQ(read->GetResizeQuality(), kQVImageQualityGood);
        EXPECT_EQ(read->GetRep() != nullptr, with_picture);
        if (with_picture) {
            EXPECT_EQ(FramePixels(read->GetRep()), FramePixels(image->GetRep()));
        }
    }
}

// The object's own colours in the extension block are found through their
// mask, as the common record's are: a mask counting more colours than were
// read fails the record instead of sending the slots past the table.
TEST_F(QVImageRecord, OwnColoursMaskMustCountTheColoursRead)
{
    QVImage* image = nullptr;
    StackPtr stack = StackWithImage(image);
    uint32_t position = 0;
    ASSERT_TRUE(image->AddColorSlot(2, position));
    // The bytes searched for below depend on this mask, so it is pinned down first.
    ASSERT_EQ(image->GetColorMask(), 0x0004);
    Bytes bytes = SaveStack(*stack, 8100);
    // The undamaged stack must load, or the failure below would prove nothing about the changed
    // byte.
    ASSERT_NE(LoadStack(bytes, 8100), nullptr);
    // The extension's colour table: its count, then its mask.
    const Bytes table = { 0x00, 0x01, 0x00, 0x04 };
    auto at = std::search(bytes.begin(), bytes.end(), table.begin(), table.end());
    ASSERT_NE(at, bytes.end());
    Bytes damaged = bytes;
    // Mask 0x0006 has two bits set while the count before it still says one colour.
    damaged[size_t(at - bytes.begin()) + 3] = 0x06;
    // Starts as normal, so the error seen below must come from the load.
    QVStreamStatus status = kQVStreamStatusNormal;
    EXPECT_EQ(LoadStack(damaged, 8100, &status), nullptr);
    EXPECT_EQ(status, kQVStreamStatusError);
}

TEST_F(QVImageRecord, OlderFilesCarryTheBlendOpacityInTheInk)
{
    struct Case {
        uint8_t opacity;
        uint8_t ink_read;
        uint8_t opacity_read;
    };
    // Half opacity becomes the older half-blend ink; another opacity comes
    // back as it was.
    for (Case c : { Case { 50, 18, 100 }, Case { 30, 29, 30 }, Case { 0, 29, 0 } }) {
        SCOPED_TRACE(int(c.opacity));
        QVImage* image = nullptr;
        StackPtr stack = StackWithImage(image);
        image->SetInkValue(29);
        image->SetBlendLevelByte(c.opacity);
        StackPtr loaded = LoadStack(SaveStack(*stack, 2400), 2400);
        ASSERT_NE(loaded, nullptr);
        auto* read = dynamic_cast<QVImage*>(Controls(*loaded)[0]);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetInkValue(), c.ink_read);
        EXPECT_EQ(read->GetBlendLevelByte(), c.opacity_read);
        // The ink is changed in the file only; the saved object keeps its own.
        EXPECT_EQ(image->GetInkValue(), 29);
        // From 2700 the ink is kept as it is.
        StackPtr newer = LoadStack(SaveStack(*stack, 2700), 2700);
        ASSERT_NE(newer, nullptr);
        EXPECT_EQ(static_cast<QVImage*>(Controls(*newer)[0])->GetInkValue(), 29);
    }
}

TEST_F(QVImageRecord, RepeatCountOfSingleBlocks)
{
    OwnedBitmap indexed = Picture(12);
    for (bool stored : { false, true }) {
        QVImage* image = nullptr;
        StackPtr stack = StackWithImage(image);
        Give(*image, Form::PNG, nullptr, indexed.get(), nullptr);
        image->SetRepeatCountValue(3);
        // The count of 3 is set in both passes. Only the flag makes the difference, since without
        // it the count isn't read back.
        if (stored) image->SetFlagsValue(image->GetFlags() | kQVImageFlagRepeatCount);
        StackPtr loaded = LoadStack(SaveStack(*stack, 8100), 8100);
        ASSERT_NE(loaded, nullptr);
        // Without a stored count the picture animates for ever.
        EXPECT_EQ(static_cast<QVImage*>(Controls(*loaded)[0])->GetRepeatCount(), stored ? 3 : -1);
    }
}

TEST_F(QVImageRecord, OldPalettesWithoutBlackAreMarked)
{
    struct Case {
        uint32_t colors;
        uint32_t version;
        bool marked;
    };
    // Both conditions are needed for the mark: sixteen colours in 1400 get it, while twelve
    // colours in the same version and sixteen in 2400 don't. Sixteen colours use up all the values
    // of four bits; twelve leave four free.
    for (Case c : { Case { 16, 1400, true }, Case { 12, 1400, false }, Case { 16, 2400, false } }) {
        SCOPED_TRACE(std::to_string(c.colors) + " in " + std::to_string(c.version));
        // Every colour but black: n % count * 0x101 starts at black, so
        // shift them up by one.
        std::vector<uint32_t> pixels = DistinctColors(c.colors, 4 * 4 * 4);
        for (uint32_t& pixel : pixels)
            pixel += 0x010000;
        OwnedBitmap bitmap = MakeBitmap(8, 8, pixels);
        QVImage* image = nullptr;
        StackPtr stack = StackWithImage(image);
        // Replaces the 4 x 3 rectangle from StackWithImage, to match the 8 x 8 bitmap and its 64
        // pixels.
        image->SetRectValue({ 0, 0, 8, 8 });
        QVImageRep* rep = CompressedRep(bitmap.get());
        image->SetRep(rep);
        rep->Release();
        QVStreamStatus status = kQVStreamStatusError;
        StackPtr loaded = LoadStack(SaveStack(*stack, c.version), c.version, &status);
        ASSERT_EQ(status, kQVStreamStatusNormal);
        auto* read = static_cast<QVImage*>(Controls(*loaded)[0]);
        EXPECT_EQ((read->GetFlags() & kQVImageFlagPaletteWithoutBlack) != 0, c.marked);
    }
}

// The data block's size is found in the saved bytes and changed.
TEST_F(QVImageRecord, DamagedRecordsFailWithoutAllocatingWhatTheyClaim)
{
    OwnedBitmap indexed = Picture(12);
    QVImage* image = nullptr;
    StackPtr stack = StackWithImage(image);
    Give(*image, Form::Indexed, nullptr, indexed.get(), nullptr);
    Bytes bytes = SaveStack(*stack, 8100);
    const QVImageCompressedData* record = QVImageRepGetCompressedData(image->GetRep());
    ASSERT_NE(record, nullptr);
    // The data block's size, as written before its bytes.
    Bytes size_bytes = { uint8_t(record->size >> 24), uint8_t(record->size >> 16),
        uint8_t(record->size >> 8), uint8_t(record->size) };
    size_bytes.insert(size_bytes.end(), record->data, record->data + record->size);
    auto at = std::search(bytes.begin(), bytes.end(), size_bytes.begin(), size_bytes.end());
    ASSERT_NE(at, bytes.end());
    ASSERT_TRUE(std::equal(record->data, record->data + record->size, at + 4));

    struct Case {
        const char* name;
        uint32_t size;
    };
    // The first size reaches far past the file and is so large that adding 16 to it in 32 bits
    // wraps to 0, so a bounds check must not rely on such a sum. The second fits in the file, but
    // leaves the reader one byte early for whatever follows the data.
    for (Case c : { Case { "past the end", 0xFFFFFFF0u }, Case { "one less", record->size - 1 } }) {
        SCOPED_TRACE(c.name);
        Bytes damaged = bytes;
        size_t offset = size_t(at - bytes.begin());
        // Index 0 takes the top byte (shift 24) and index 3 the lowest (shift 0), the order in
        // which the size was found.
        for (int index = 0; index < 4; index++)
            damaged[offset + index] = uint8_t(c.size >> (24 - 8 * index));
        QVStreamStatus status = kQVStreamStatusNormal;
        EXPECT_EQ(LoadStack(damaged, 8100, &status), nullptr);
        EXPECT_EQ(status, kQVStreamStatusError);
    }
    // A picture past the decode limit fails as damage does.
    {
        // The 4 x 3 picture needs 48 bytes at four to a pixel, so a limit of 47 is one too few.
        // The bytes loaded here are undamaged, and the braces end the object's life before the
        // truncations are tried.
        DecodeLimitLowered lowered(4 * 3 * 4 - 1);
        QVStreamStatus status = kQVStreamStatusNormal;
        EXPECT_EQ(LoadStack(bytes, 8100, &status), nullptr);
        EXPECT_EQ(status, kQVStreamStatusError);
    }
    // Every truncation fails cleanly.
    for (size_t length = 0; length + 1 < bytes.size(); length++) {
        // The lengths run from 0 to two less than the full size: with 100 bytes saved, the longest
        // cut keeps 98.
        Bytes cut(bytes.begin(), bytes.begin() + ptrdiff_t(length));
        EXPECT_EQ(LoadStack(cut, 8100), nullptr) << length;
    }
}

// A file that can't be opened gives an empty string and no error of its own, so callers must treat
// empty as a failure.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The stack as a binary file of version 8100, read back as bytes.
std::string SavedFile(QVStack& stack)
{
    // A writable array, because mkstemp replaces the six X's in place with the name it chose. It
    // also creates and opens the file; only the name is wanted, so the descriptor is closed at
    // once.
    char pattern[] = "/tmp/qvimageseedXXXXXX";
    int descriptor = mkstemp(pattern);
    if (descriptor < 0) return "";
    close(descriptor);
    QVStringRef path = nullptr;
    if (!QVStringCreateWithCString(pattern, &path)) return "";
    QVStreamStatus status = QVStackFileWrite(&stack, path, 8100);
    // Keeps the temporary path from staying on the stack as its file name once the file is gone.
    stack.SetFileNameValue(nullptr);
    QVValueRelease(path);
    // A failed write gives an empty string, which the seed test refuses before it compares or
    // writes anything.
    std::string bytes = status == kQVStreamStatusNormal ? ReadFile(pattern) : "";
    std::remove(pattern);
    return bytes;
}

// The stack-file fuzzers' seed of a card with an image of each form and a
// group after them. QV_WRITE_FIXTURES=1 in the environment writes it.
TEST_F(QVImageRecord, ImagesSeedIsTheSavedStack)
{
    QVServicesCreate();
    OwnedBitmap planes = Picture(5);
    OwnedBitmap indexed = Picture(12);
    OwnedBitmap rgba = Picture(0);
    // This first image stays without a picture. It and its group come before the images added
    // below.
    QVImage* first = nullptr;
    StackPtr stack = StackWithImage(first);
    QVCard* card = static_cast<QVCard*>(stack->CardsRing());
    for (const FormCase& form : kForms) {
        auto* image = new QVImage;
        image->SetIdValue(stack->NewObjectId());
        image->SetNameFromCString(form.name);
        image->SetParent(stack.get());
        image->SetRectValue({ 0, 0, 4, 3 });
        Give(*image, form.form, planes.get(), indexed.get(), rgba.get());
        stack->AddControl(image);
        card->AppendReference(image->GetId());
    }
    const std::string bytes = SavedFile(*stack);
    ASSERT_FALSE(bytes.empty());
    const std::string path = std::string(QV_FUZZ_CORPUS_DIR) + "/stack-images.bin";
    const char* write = std::getenv("QV_WRITE_FIXTURES");
    // Only the exact value "1" writes the file, and the test then ends without comparing or
    // loading.
    if (write != nullptr && std::string(write) == "1") {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    // Compared byte for byte, so a change to the saved format, to kForms, to the pictures or to
    // the PNG encoder's output fails here until the seed is written again.
    EXPECT_EQ(ReadFile(path), bytes);
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
    QVStack* loaded = nullptr;
    QVStackFileLoad(kQVEmptyString, kQVEmptyString, stream, loaded);
    QVByteStreamClose(&stream);
    // The StackPtr takes over the loaded stack. The load's own result isn't looked at; a stack
    // left null is caught by the next check.
    StackPtr reopened(loaded);
    ASSERT_NE(reopened, nullptr);
    auto controls = Controls(*reopened);
    // The image and group from StackWithImage are controls 0 and 1, so the image for row n of
    // kForms is control 2 + n.
    ASSERT_EQ(controls.size(), 2 + std::size(kForms));
    EXPECT_NE(dynamic_cast<QVGroup*>(controls[1]), nullptr);
    for (size_t index = 0; index < std::size(kForms); index++) {
        auto* image = dynamic_cast<QVImage*>(controls[2 + index]);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(NameOf(image->GetName()), kForms[index].name);
    }
}

} // namespace
