// Bitmaps as the system's DIBs and window shapes: the clipboard's version-5
// companion of a PNG (bottom row first), drag images on both sides of the
// version that keeps alpha, and the three kinds of window shape.

#include "QVWin32Bitmaps.h"

#include "QVAutoValue.h"
#include "QVByteStream.h"
#include "QVImageBitmap.h"
#include "QVPNGImage.h"
#include "QVRawClipboard.h"

#include "QVData.h"

#include <wingdi.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Bitmap {
    QVImageBitmap* record { nullptr };
    Bitmap(uint32_t width, uint32_t height, std::vector<uint32_t> pixels)
    {
        EXPECT_TRUE(QVImageBitmapCreate(width, height, record));
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++) QVImageBitmapSetPixel(record, x, y, pixels[y * width + x]);
        QVImageBitmapCheckTransparency(record);
    }
    ~Bitmap() { QVImageBitmapDestroy(record); }
};

uint32_t Word(QVDataRef data, uint32_t offset)
{
    const uint8_t* bytes = QVDataGetBytePtr(data);
    return uint32_t(bytes[offset]) | (uint32_t(bytes[offset + 1]) << 8) | (uint32_t(bytes[offset + 2]) << 16)
        | (uint32_t(bytes[offset + 3]) << 24);
}

QVAutoValue<QVDataRef> EncodePng(const QVImageBitmap* bitmap)
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    uint32_t written = 0;
    EXPECT_TRUE(QVImageExportPNG(bitmap, nullptr, stream, written));
    void* buffer = nullptr;
    size_t length = 0;
    QVByteStreamTakeBufferAndClose(stream, buffer, length);
    QVAutoValue<QVDataRef> data;
    EXPECT_TRUE(QVDataCreateWithBytesAndRelease(static_cast<uint8_t*>(buffer), uint32_t(length), data.Out()));
    return data;
}

} // namespace

TEST(QVWin32Bitmaps, PngCompanionIsAVersion5DibBottomRowFirst)
{
    // Top row red and green, bottom row blue and a half-clear white.
    Bitmap bitmap(2, 2, { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF });
    QVAutoValue<QVDataRef> png = EncodePng(bitmap.record);
    QVAutoValue<QVDataRef> dib;
    ASSERT_TRUE(QVWin32ImageDataToDIBV5(png, dib.Out()));
    ASSERT_EQ(QVDataGetLength(dib), 140u);
    const uint32_t header[] = { 124, 2, 2, 0x00200001, 0, 0, 0, 0, 0, 0, 0x00FF0000, 0x0000FF00, 0x000000FF,
        0xFF000000, 0x57696E20 };
    for (uint32_t index = 0; index < sizeof header / sizeof header[0]; index++)
        EXPECT_EQ(Word(dib, 4 * index), header[index]) << "header word " << index;
    for (uint32_t offset = 60; offset < 124; offset += 4) EXPECT_EQ(Word(dib, offset), 0u) << offset;
    // The PNG's bottom-left pixel comes first, its alpha kept.
    EXPECT_EQ(Word(dib, 124), 0xFF0000FFu);
    EXPECT_EQ(Word(dib, 128), 0x80FFFFFFu);
    EXPECT_EQ(Word(dib, 132), 0xFFFF0000u);
    EXPECT_EQ(Word(dib, 136), 0xFF00FF00u);

    // Read back as a file: the 14-byte header with the pixels at 138.
    QVAutoValue<QVDataRef> bmp;
    ASSERT_TRUE(QVRawClipboard::DecodeBitmap(dib, bmp.Out()));
    ASSERT_EQ(QVDataGetLength(bmp), 154u);
    EXPECT_EQ(QVDataGetBytePtr(bmp)[0], 'B');
    EXPECT_EQ(QVDataGetBytePtr(bmp)[1], 'M');
    EXPECT_EQ(Word(bmp, 2), 154u);
    EXPECT_EQ(Word(bmp, 6), 0u);
    EXPECT_EQ(Word(bmp, 10), 138u);

    QVAutoValue<QVDataRef> junk;
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("\x89PNG not really"), 15, junk.Out()));
    EXPECT_FALSE(QVWin32ImageDataToDIBV5(junk, dib.Out()));
    EXPECT_EQ(dib.Get(), nullptr);
}

TEST(QVWin32Bitmaps, ClipboardImagesGetTheCompanionAndBadOnesAnswerFalse)
{
    ASSERT_NE(QVRawClipboardGetImageCompanionMaker(), nullptr);
    Bitmap bitmap(2, 2, { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF });
    QVAutoValue<QVDataRef> png = EncodePng(bitmap.record);
    QVRawClipboardItem* item = QVRawClipboardItem::Create();
    ASSERT_TRUE(item->AddRepresentation("PNG", png));
    const QVRawClipboardRepresentation* dib = item->FetchRepresentationByType("CF_DIBV5");
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(QVDataGetLength(dib->data), 140u);
    EXPECT_EQ(Word(dib->data, 124), 0xFF0000FFu);
    // Copies share the bitmap instead of decoding the image again.
    QVRawClipboardItem* copy = item->Copy();
    EXPECT_EQ(copy->GetRepresentationCount(), 2u);
    EXPECT_EQ(copy->FetchRepresentationByType("CF_DIBV5")->data, dib->data);
    copy->Release();
    item->Release();

    item = QVRawClipboardItem::Create();
    QVAutoValue<QVDataRef> junk;
    ASSERT_TRUE(QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("GIF89a?"), 7, junk.Out()));
    EXPECT_FALSE(item->AddRepresentation("gif", junk));
    EXPECT_TRUE(item->HasRepresentation("gif"));
    EXPECT_FALSE(item->HasRepresentation("CF_DIBV5"));
    item->Release();
}

TEST(QVWin32Bitmaps, DragImageKeepsAlphaFromVersion5_1AndIsKeyedBelowIt)
{
    // Premultiplied: half-clear red, clear, opaque key colour, opaque grey.
    Bitmap bitmap(4, 1, { 0x80800000, 0x00000000, 0xFF010101, 0xFF404040 });
    QVAutoValue<QVDataRef> dib;
    ASSERT_TRUE(QVWin32BitmapToDIB(*bitmap.record, 0x0501, dib.Out()));
    ASSERT_EQ(QVDataGetLength(dib), 108u + 16u);
    EXPECT_EQ(Word(dib, 0), 108u);
    EXPECT_EQ(Word(dib, 4), 4u);
    EXPECT_EQ(int32_t(Word(dib, 8)), -1);
    EXPECT_EQ(Word(dib, 12), 0x00200001u);
    EXPECT_EQ(Word(dib, 40), 0x00FF0000u);
    EXPECT_EQ(Word(dib, 52), 0xFF000000u);
    EXPECT_EQ(Word(dib, 56), 0x57696E20u);
    EXPECT_EQ(Word(dib, 108), 0x80800000u);
    EXPECT_EQ(Word(dib, 112), 0x00000000u);

    ASSERT_TRUE(QVWin32BitmapToDIB(*bitmap.record, 0x0500, dib.Out()));
    ASSERT_EQ(QVDataGetLength(dib), 40u + 16u);
    EXPECT_EQ(Word(dib, 0), 40u);
    EXPECT_EQ(int32_t(Word(dib, 8)), -1);
    // Red over white with green and blue at 127; the clear pixel takes the
    // key colour, and the opaque one that had it moves off it.
    EXPECT_EQ(Word(dib, 40), 0x00FF7F7Fu);
    EXPECT_EQ(Word(dib, 44), kQVWin32DragImageKeyColor);
    EXPECT_EQ(Word(dib, 48), 0x00020202u);
    EXPECT_EQ(Word(dib, 52), 0x00404040u);
}

TEST(QVWin32Bitmaps, WindowShapeIsAMaskARegionOrNone)
{
    // Partial alpha: a mask, rows padded to four bytes.
    std::vector<uint32_t> soft(30, 0xFF000000);
    soft[0] = 0x80000000;
    soft[29] = 0x00000000;
    Bitmap partial(10, 3, soft);
    QVWindowShape* shape = nullptr;
    ASSERT_TRUE(QVWin32BitmapCreateWindowShape(*partial.record, shape));
    EXPECT_EQ(shape->flags & kQVWindowShapeIsRegion, 0u);
    EXPECT_EQ(shape->stride, 12u);
    EXPECT_EQ(shape->width, 10u);
    EXPECT_EQ(shape->height, 3u);
    EXPECT_EQ(shape->mask[0], 0x80);
    EXPECT_EQ(shape->mask[1], 0xFF);
    EXPECT_EQ(shape->mask[2 * 12 + 9], 0x00);
    QVWindowShapeDestroy(shape);

    // Only clear and opaque pixels: the region of the opaque ones.
    Bitmap hard(3, 2, { 0xFF000000, 0, 0xFF000000, 0, 0, 0xFF000000 });
    ASSERT_TRUE(QVWin32BitmapCreateWindowShape(*hard.record, shape));
    EXPECT_EQ(shape->flags & kQVWindowShapeIsRegion, kQVWindowShapeIsRegion);
    EXPECT_EQ(shape->mask, nullptr);
    ASSERT_NE(shape->region, nullptr);
    EXPECT_TRUE(PtInRegion(shape->region, 0, 0));
    EXPECT_FALSE(PtInRegion(shape->region, 1, 0));
    EXPECT_TRUE(PtInRegion(shape->region, 2, 0));
    EXPECT_FALSE(PtInRegion(shape->region, 0, 1));
    EXPECT_TRUE(PtInRegion(shape->region, 2, 1));
    QVWindowShapeDestroy(shape);

    Bitmap opaque(2, 2, { 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000 });
    EXPECT_FALSE(QVWin32BitmapCreateWindowShape(*opaque.record, shape));
    EXPECT_EQ(shape, nullptr);
}
