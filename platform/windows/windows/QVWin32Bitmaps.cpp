// Bitmaps as the system's DIBs and window shapes: the clipboard's version-5
// companion of encoded images, drag images by system version, and the alpha
// mask or region of a shaped window.

#include "QVWin32Bitmaps.h"

#include "QVByteStream.h"
#include "QVImage.h"
#include "QVImageBitmap.h"
#include "QVImageLoader.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVValue.h"

#include <wingdi.h>

#include <string.h>

#include <new>
#include <vector>

namespace {

// Turns the image layer's 32-bit pixels into DIB byte blocks and window shapes. The DIB paths
// share one route: AllocateDIB makes a zeroed block, the pixels are copied in behind the header
// space, WriteHeader fills the header, and TakeIntoData hands the block to a QVData or frees it.
// The shape path scans the alpha bytes first, then builds a mask or a region in a record that
// QVWindowShapeDestroy releases. Entry points that take a QVObject lock the image's bitmap,
// convert it and release it again, and no state lasts between calls.
constexpr uint32_t kRedMask = 0x00FF0000;
constexpr uint32_t kGreenMask = 0x0000FF00;
constexpr uint32_t kBlueMask = 0x000000FF;
constexpr uint32_t kAlphaMask = 0xFF000000;
// The system's default colour space ("Win ").
constexpr uint32_t kDefaultColorSpace = 0x57696E20;

void Put16(uint8_t* bytes, uint32_t offset, uint16_t value)
{
    bytes[offset] = uint8_t(value);
    bytes[offset + 1] = uint8_t(value >> 8);
}

// Shifting by 8 x index puts the low byte first, so 0x00FF0000 is stored as 00 00 FF 00. A
// negative height arrives as its two's complement: -2 becomes FE FF FF FF.
void Put32(uint8_t* bytes, uint32_t offset, uint32_t value)
{
    for (uint32_t index = 0; index < 4; index++) bytes[offset + index] = uint8_t(value >> (8 * index));
}

// The fields every header here shares, into a zeroed header: its size, the
// width and height, one plane of 32 bits, no compression; headers past the
// plain one carry the channel masks and the colour space.
void WriteHeader(uint8_t* header, uint32_t size, uint32_t width, int32_t height)
{
    Put32(header, 0, size);
    Put32(header, 4, width);
    Put32(header, 8, uint32_t(height));
    Put16(header, 12, 1);
    Put16(header, 14, 32);
    // With the 40-byte header the pixels start at offset 40, so the writes below would land in the
    // first four pixels.
    if (size <= kQVWin32DIBInfoHeaderSize) return;
    Put32(header, 40, kRedMask);
    Put32(header, 44, kGreenMask);
    Put32(header, 48, kBlueMask);
    Put32(header, 52, kAlphaMask);
    Put32(header, 56, kDefaultColorSpace);
}

// A zeroed buffer of the header and the pixel bytes, checked against 32 bits.
bool AllocateDIB(uint32_t header_size, uint64_t pixel_bytes, uint8_t*& r_bytes, uint32_t& r_size)
{
    r_bytes = nullptr;
    // The sum is made in 64 bits so that an oversized bitmap is refused below instead of wrapping
    // to a small block.
    const uint64_t size = header_size + pixel_bytes;
    if (size > UINT32_MAX) return false;
    void* block = nullptr;
    if (!QVMemoryAllocate(size_t(size), &block)) return false;
    memset(block, 0, size_t(size));
    r_bytes = static_cast<uint8_t*>(block);
    r_size = uint32_t(size);
    return true;
}

// The block passes to the data object on success and is freed here on failure, so a caller must
// not touch it after either answer. It has to come from QVMemoryAllocate.
bool TakeIntoData(uint8_t* bytes, uint32_t size, QVDataRef& r_data)
{
    if (QVDataCreateWithBytesAndRelease(bytes, size, &r_data)) return true;
    QVMemoryDeallocate(bytes);
    return false;
}

// A drag-image pixel composited over white with the alpha dropped: clear
// pixels take the key colour and nothing else may.
uint32_t CompositeOverWhite(uint32_t pixel)
{
    // Example: 0x80400000 has alpha 128 and red 64, so red becomes 64 + 127 = 191, green and blue
    // become 127, and the result is 0x00BF7F7F.
    const uint32_t alpha = pixel >> 24;
    if (alpha == 0) return kQVWin32DragImageKeyColor;
    // For a premultiplied pixel each channel becomes channel + 255 - alpha.
    const uint32_t opaque = (pixel - alpha * 0x010101 - 1) & 0x00FFFFFF;
    // A visible pixel that comes out as the key colour would be taken for a clear one, so it moves
    // by one step in each channel.
    return opaque == kQVWin32DragImageKeyColor ? 0x00020202 : opaque;
}

// Packs the version as major x 256 + minor, so 5.1 gives 0x0501, the very threshold for alpha drag
// images. A failed query gives 0, which selects the composited form.
uint32_t RunningSystemVersion()
{
    OSVERSIONINFOA information {};
    information.dwOSVersionInfoSize = sizeof information;
    if (!GetVersionExA(&information)) return 0;
    return ((information.dwMajorVersion & 0xFF) << 8) | (information.dwMinorVersion & 0xFF);
}

// The region of every pixel that is not clear, a rectangle for each run of
// a row.
HRGN RegionOfVisiblePixels(const QVImageBitmap& bitmap)
{
    std::vector<RECT> runs;
    for (uint32_t y = 0; y < bitmap.height; y++) {
        const uint32_t* row = QVImageBitmapRow(&bitmap, y);
        uint32_t x = 0;
        // Alphas of 0, 255, 255, 0, 9 give the runs [1, 3) and [4, 5), because right edges are
        // exclusive.
        while (x < bitmap.width) {
            while (x < bitmap.width && (row[x] >> 24) == 0) x++;
            const uint32_t start = x;
            while (x < bitmap.width && (row[x] >> 24) != 0) x++;
            // A row that ends in clear pixels leaves x equal to start, and that empty run is
            // dropped.
            if (x > start) runs.push_back(RECT { LONG(start), LONG(y), LONG(x), LONG(y + 1) });
        }
    }
    const uint64_t size = sizeof(RGNDATAHEADER) + uint64_t(runs.size()) * sizeof(RECT);
    if (size > UINT32_MAX) return nullptr;
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(runs.size());
    data->rdh.nRgnSize = DWORD(runs.size() * sizeof(RECT));
    // The bound is the whole bitmap, not the tightest box around the runs.
    data->rdh.rcBound = RECT { 0, 0, LONG(bitmap.width), LONG(bitmap.height) };
    if (!runs.empty()) memcpy(data->Buffer, runs.data(), runs.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, DWORD(size), data);
}

} // namespace

bool QVWin32BitmapToDIBV5(const QVImageBitmap& bitmap, QVDataRef& r_dib)
{
    r_dib = nullptr;
    const uint64_t row_bytes = uint64_t(bitmap.width) * 4;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!AllocateDIB(kQVWin32DIBV5HeaderSize, row_bytes * bitmap.height, bytes, size)) return false;
    WriteHeader(bytes, kQVWin32DIBV5HeaderSize, bitmap.width, int32_t(bitmap.height));
    // Bottom row first, each row exactly width x 4 bytes.
    uint8_t* out = bytes + kQVWin32DIBV5HeaderSize;
    // The test comes before the decrement, so the unsigned counter visits 2, 1, 0 for a height of
    // 3 and nothing for a height of 0.
    for (uint32_t row = bitmap.height; row-- > 0; out += row_bytes)
        memcpy(out, QVImageBitmapRow(&bitmap, row), size_t(row_bytes));
    return TakeIntoData(bytes, size, r_dib);
}

bool QVWin32ImageDataToDIBV5(QVDataRef data, QVDataRef& r_dib)
{
    r_dib = nullptr;
    if (data == nullptr || QVDataGetLength(data) == 0) return false;
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(QVDataGetBytePtr(data), QVDataGetLength(data));
    if (stream == nullptr) return false;
    QVImageLoader* loader = nullptr;
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // Each step runs only if the one before it succeeded, so the first frame is not read unless
    // the loader reported at least one.
    bool made = QVImageLoaderCreateForStream(stream, loader) && loader->GetFrames(frames, count) && count != 0
        && frames[0].bitmap != nullptr && QVWin32BitmapToDIBV5(*frames[0].bitmap, r_dib);
    // The pixels are already copied into the DIB here. The loader goes before the stream it was
    // created on.
    if (loader != nullptr) loader->Destroy();
    QVByteStreamClose(&stream);
    return made;
}

bool QVWin32BitmapToDIB(const QVImageBitmap& bitmap, uint32_t version, QVDataRef& r_dib)
{
    r_dib = nullptr;
    const bool keeps_alpha = version >= kQVWin32VersionAlphaDragImages;
    const uint32_t header_size = keeps_alpha ? kQVWin32DIBV4HeaderSize : kQVWin32DIBInfoHeaderSize;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!AllocateDIB(header_size, uint64_t(bitmap.height) * bitmap.stride, bytes, size)) return false;
    if (bitmap.height != 0)
        memcpy(bytes + header_size, bitmap.pixels, size_t(bitmap.height) * bitmap.stride);
    // The compositing works on the copy behind the header, so the source bitmap keeps its alpha.
    if (!keeps_alpha) {
        for (uint32_t y = 0; y < bitmap.height; y++) {
            auto* row = reinterpret_cast<uint32_t*>(bytes + header_size + size_t(y) * bitmap.stride);
            for (uint32_t x = 0; x < bitmap.width; x++) row[x] = CompositeOverWhite(row[x]);
        }
    }
    // The negative height marks the rows as top first, which is why they could be copied in their
    // stored order.
    WriteHeader(bytes, header_size, bitmap.width, -int32_t(bitmap.height));
    return TakeIntoData(bytes, size, r_dib);
}

bool QVWin32ImageCopyDIB(QVObject& object, QVDataRef& r_dib)
{
    r_dib = nullptr;
    auto* image = dynamic_cast<QVImage*>(&object);
    QVImageBitmap* bitmap = nullptr;
    if (image == nullptr || !QVImageLockBitmap(*image, true, true, nullptr, bitmap)) return false;
    const bool made = QVWin32BitmapToDIB(*bitmap, RunningSystemVersion(), r_dib);
    // The release pairs with the successful lock above and happens whether or not the conversion
    // worked.
    QVImageReleaseBitmapCache(*image);
    return made;
}

bool QVWin32BitmapCreateWindowShape(const QVImageBitmap& bitmap, QVWindowShape*& r_shape)
{
    r_shape = nullptr;
    // The pixels are scanned here rather than trusting the bitmap's cached
    // flags, which a caller's own pixel writes leave behind.
    bool has_transparency = false;
    bool has_alpha = false;
    // One partly transparent pixel settles that a mask is needed, and it sets both flags, so the
    // scan ends after its row.
    for (uint32_t y = 0; y < bitmap.height && !has_alpha; y++) {
        const uint32_t* row = QVImageBitmapRow(&bitmap, y);
        for (uint32_t x = 0; x < bitmap.width; x++) {
            const uint32_t alpha = row[x] >> 24;
            has_transparency |= alpha != 255;
            has_alpha |= alpha != 0 && alpha != 255;
        }
    }
    // An opaque or empty bitmap ends here. The caller gets the same false and null shape as for a
    // failure.
    if (!has_transparency) return false;
    // The braces zero the record, so the mask or region that is not built stays null and
    // QVWindowShapeDestroy skips it.
    auto* shape = new (std::nothrow) QVWindowShape {};
    if (shape == nullptr) return false;
    shape->width = bitmap.width;
    shape->height = bitmap.height;
    if (has_alpha) {
        // One alpha byte a pixel, rows padded to four bytes.
        shape->stride = (bitmap.width + 3) & ~3u;
        const size_t size = size_t(shape->stride) * bitmap.height;
        void* block = nullptr;
        if (!QVMemoryAllocate(size != 0 ? size : 1, &block)) {
            delete shape;
            return false;
        }
        shape->mask = static_cast<uint8_t*>(block);
        // The loop below writes only width bytes a row, so this also gives the padding a defined
        // value: at width 5 the stride is 8 and three bytes stay zero.
        memset(shape->mask, 0, size);
        for (uint32_t y = 0; y < bitmap.height; y++) {
            const uint32_t* row = QVImageBitmapRow(&bitmap, y);
            uint8_t* out = shape->mask + size_t(y) * shape->stride;
            for (uint32_t x = 0; x < bitmap.width; x++) out[x] = uint8_t(row[x] >> 24);
        }
    } else {
        // A region shape leaves stride at 0 and mask null, so readers must test this flag before
        // using either.
        shape->flags = kQVWindowShapeIsRegion;
        shape->region = RegionOfVisiblePixels(bitmap);
        if (shape->region == nullptr) {
            delete shape;
            return false;
        }
    }
    r_shape = shape;
    return true;
}

bool QVWin32ImageCreateWindowShape(QVObject& object, uint32_t width, uint32_t height, QVWindowShape*& r_shape)
{
    r_shape = nullptr;
    auto* image = dynamic_cast<QVImage*>(&object);
    QVImageBitmap* bitmap = nullptr;
    const QVImageSize size { width, height };
    // A zero width or height is refused before the lock, so no release is owed on this path.
    if (image == nullptr || width == 0 || height == 0 || !QVImageLockBitmap(*image, true, true, &size, bitmap))
        return false;
    const bool made = QVWin32BitmapCreateWindowShape(*bitmap, r_shape);
    QVImageReleaseBitmapCache(*image);
    return made;
}

// Accepts null, and frees whichever of the mask and the region the record holds before the record
// itself.
void QVWindowShapeDestroy(QVWindowShape* shape)
{
    if (shape == nullptr) return;
    if (shape->mask != nullptr) QVMemoryDeallocate(shape->mask);
    if (shape->region != nullptr) DeleteObject(shape->region);
    delete shape;
}
