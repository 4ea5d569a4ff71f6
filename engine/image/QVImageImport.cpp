// Image files in and out: importing a stream (stored formats keep their
// bytes, others are decoded), an image importing a file, its encoded data,
// and exporting bitmaps in an export format with an optional mask.

#include "QVImageImport.h"

#include "QVData.h"
#include "QVImage.h"
#include "QVImageRep.h"
#include "QVImageReps.h"

#include "QVImageExport.h"
#include "QVImageLoader.h"

#include "QVExecContext.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

namespace {

// The bytes from the stream's position to its end, as the record's data.
bool ReadRest(QVByteStream* stream, QVImageCompressedData& x_record)
{
    const int64_t size = QVByteStreamGetSize(stream);
    const int64_t at = QVByteStreamTell(stream);
    // A negative size or position counts as a failed call, and the length must fit the record's
    // 32-bit size. With size 100 and position 40, the 60 bytes left are read.
    if (size < 0 || at < 0 || size < at || size - at > int64_t(UINT32_MAX)) return false;
    const uint32_t count = uint32_t(size - at);
    uint8_t* bytes = nullptr;
    if (QVByteStreamReadBlock(count, 0, stream, bytes) != kQVStreamStatusNormal) return false;
    // The buffer now belongs to the record, so callers dispose of it by destroying the record.
    x_record.data = bytes;
    x_record.size = count;
    return true;
}

// Every pixel whose mask pixel is white becomes clear: black is opaque, as
// the export's PBM mask writes it (a bit set where the pixel shows), so a
// picture exported with its mask imports with the same transparency.
bool ApplyMask(QVByteStream* mask_stream, QVImageBitmap* bitmap)
{
    QVImageLoader* loader = nullptr;
    if (!QVImageLoaderCreateForFormat(mask_stream, kQVImageFormatNetPBM, loader)) return false;
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // The count is tested before frames[0] is touched. A mask of another size is refused, not
    // scaled or cropped, which fails the whole import.
    bool done = loader->TakeFrames(frames, count) && count != 0
        && frames[0].bitmap->width == bitmap->width && frames[0].bitmap->height == bitmap->height;
    loader->Destroy();
    if (done) {
        // Only opaque white, 0xFFFFFFFF, clears a pixel; other mask values leave it alone.
        // Clearing drops the top byte and keeps the colour, so 0xFF336699 becomes 0x00336699.
        for (uint32_t y = 0; y < bitmap->height; y++)
            for (uint32_t x = 0; x < bitmap->width; x++)
                if (QVImageBitmapGetPixel(frames[0].bitmap, x, y) == 0xFFFFFFFFu)
                    QVImageBitmapSetPixel(
                        bitmap, x, y, QVImageBitmapGetPixel(bitmap, x, y) & 0x00FFFFFFu);
        QVImageBitmapCheckTransparency(bitmap);
    }
    // Reached on failure too, where the frames may still be null with a count of 0.
    QVImageBitmapFramesDestroy(frames, count);
    return done;
}

} // namespace

// On success just one of r_record and r_bitmap is set, and the caller owns it together with
// r_name, which may be null. On failure all three are null. The hot spot is written only when a
// picture was decoded, so the caller's values stand for stored formats and failures.
bool QVImageImportFromStream(QVByteStream* stream, QVByteStream* mask_stream, int32_t& x_hot_x,
    int32_t& x_hot_y, QVStringRef& r_name, QVImageCompressedData*& r_record,
    QVImageBitmap*& r_bitmap)
{
    r_name = nullptr;
    r_record = nullptr;
    r_bitmap = nullptr;
    uint32_t format = kQVImageFormatNone;
    if (!QVImageFormatSniff(stream, format)) return false;
    uint32_t compression = 0;
    if (QVImageRepGetDataCompressionForFormat(format, compression)) {
        // The file's bytes, exactly as they are.
        QVImageCompressedData* record = nullptr;
        if (!QVImageCompressedDataCreate(record)) return false;
        record->compression = compression;
        float width = 0, height = 0;
        // ReadRest starts at the stream's current position, so the record holds the whole file
        // only if reading this header leaves the position where it was.
        if (format == kQVImageFormatDrawing && QVImageReadDrawingHeader(stream, width, height)) {
            // Negative sizes become 0, since converting a negative float to unsigned is undefined.
            // Fractions are cut: 120.7 gives 120.
            record->width = uint32_t(std::max(width, 0.0f));
            record->height = uint32_t(std::max(height, 0.0f));
        }
        if (!ReadRest(stream, *record)) {
            QVImageCompressedDataDestroy(record);
            return false;
        }
        r_record = record;
        return true;
    }
    QVImageLoader* loader = nullptr;
    if (!QVImageLoaderCreateForFormat(stream, format, loader)) return false;
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    int32_t hot_x = 0, hot_y = 0;
    QVStringRef name = nullptr;
    bool done = loader->GetHotSpot(hot_x, hot_y) && loader->TakeFrames(frames, count) && count != 0;
    // A missing name does not fail the import.
    if (done && !loader->GetName(name)) name = nullptr;
    loader->Destroy();
    // The mask counts only for NetPBM pictures and only for the first frame; with other formats it
    // is ignored.
    if (done && mask_stream != nullptr && format == kQVImageFormatNetPBM)
        done = ApplyMask(mask_stream, frames[0].bitmap);
    if (!done) {
        QVImageBitmapFramesDestroy(frames, count);
        if (name != nullptr) QVValueRelease(name);
        return false;
    }
    x_hot_x = hot_x;
    x_hot_y = hot_y;
    r_bitmap = frames[0].bitmap;
    // Emptying the slot keeps the bitmap now held by the caller from being destroyed with the
    // array. Further frames are dropped here.
    frames[0].bitmap = nullptr;
    QVImageBitmapFramesDestroy(frames, count);
    r_name = name;
    return true;
}

// The caller owns the frames taken. An empty result is not turned into a failure as it is in the
// import, so r_count needs checking before the first frame is used.
bool QVImageDecodeStream(QVByteStream* stream, QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    QVImageLoader* loader = nullptr;
    if (!QVImageLoaderCreateForStream(stream, loader)) return false;
    const bool done = loader->TakeFrames(r_frames, r_count);
    loader->Destroy();
    return done;
}

uint32_t QVImage::ImportFromFile(QVStringRef path, QVByteStream* stream, QVByteStream* mask_stream)
{
    // These values stay in force for stored formats, which report no hot spot.
    int32_t hot_x = 1, hot_y = 1;
    QVStringRef format_name = nullptr;
    QVImageCompressedData* record = nullptr;
    QVImageBitmap* bitmap = nullptr;
    if (!QVImageImportFromStream(stream, mask_stream, hot_x, hot_y, format_name, record, bitmap))
        return kQVImageImportFailed;
    bool installed;
    if (record != nullptr) {
        installed = SetRepFromCompressedData(*record);
        QVImageCompressedDataDestroy(record);
    } else {
        installed = CompressAndInstall(bitmap);
        QVImageBitmapDestroy(bitmap);
    }
    // Stored GIF and JPEG bytes are kept whether or not they can be read.
    uint32_t width = 0, height = 0;
    const uint32_t compression = m_rep != nullptr ? m_rep->GetDataCompression() : 0;
    // Testing installed first guards the use of m_rep. A GIF or JPEG that cannot be measured
    // passes, and a size left at 0 then keeps the old rectangle below.
    if (installed && !m_rep->GetGeometry(width, height) && compression != kQVImageCompressionGIF
        && compression != kQVImageCompressionJPEG)
        installed = false;
    if (!installed) {
        if (format_name != nullptr) QVValueRelease(format_name);
        return kQVImageImportFailed;
    }
    // Clamping avoids wrapping: 40000 becomes 32767, where a bare cast would give -25536.
    m_hotX = int16_t(std::clamp<int32_t>(hot_x, INT16_MIN, INT16_MAX));
    m_hotY = int16_t(std::clamp<int32_t>(hot_y, INT16_MIN, INT16_MAX));
    if ((m_flags & kQVImageFlagLockLocation) == 0 && width != 0 && height != 0) {
        m_rect.width = uint16_t(std::min<uint32_t>(width, 65535));
        m_rect.height = uint16_t(std::min<uint32_t>(height, 65535));
    }
    // A count marked by kQVImageFlagRepeatCount survives the import; otherwise it becomes -1.
    // Either way the remaining count restarts from it.
    if (m_rep->GetFrameCount() > 1) {
        if ((m_flags & kQVImageFlagRepeatCount) == 0) m_repeatCount = -1;
        m_repeatsLeft = m_repeatCount;
    }
    // Unnamed, the image takes the file format's name, else the file's.
    if (QVNameIsEmpty(GetName())) {
        QVStringRef name = format_name;
        if (name == nullptr || QVStringIsEmpty(name)) {
            // For "/pics/cat.gif" the last slash is at 5, so start is 6 and the 7 characters
            // "cat.gif" are taken. Without a slash start stays 0 and the whole path serves.
            uint32_t slash = 0;
            const uint32_t length = QVStringGetLength(path);
            uint32_t start = 0;
            if (QVStringLastIndexOfChar(path, '/', length, kQVStringCompareExact, &slash))
                start = slash + 1;
            QVStringRef tail = nullptr;
            // The format's (empty) name is released once, below.
            if (QVStringCopySubstring(path, { start, length - start }, &tail)) name = tail;
        }
        QVNameRef as_name = nullptr;
        if (name != nullptr && QVNameCreate(name, &as_name)) {
            SetNameValue(as_name);
            QVValueRelease(as_name);
        }
        // Only the substring made above is released here; format_name has its own release below,
        // and releasing it twice would break its count.
        if (name != nullptr && name != format_name) QVValueRelease(name);
    }
    if (format_name != nullptr) QVValueRelease(format_name);
    ReleaseResampled();
    // Dependants are told last, when picture, size, hot spot and name are all in place.
    NotifyDependants(false);
    LayerChanged();
    return 0;
}

bool QVImage::GetImageData(QVDataRef& r_data)
{
    // While painting, the rep is the editor, so editing ends before m_rep is examined.
    EndEditing();
    if (m_rep != nullptr && m_rep->GetDataCompression() != 0) {
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
        return QVImageRepGetBytes(m_rep, bytes, size)
            && QVDataCreateWithBytes(bytes, size, &r_data);
    }
    QVImageBitmap* bitmap = nullptr;
    if (!CopyBitmap(bitmap)) return false;
    // A rep without stored bytes is handed out as PNG data instead.
    const bool done = QVImageBitmapEncodePNGData(bitmap, r_data);
    QVImageBitmapDestroy(bitmap);
    return done;
}

bool QVImageExport(const QVImageBitmap* bitmap, uint32_t format,
    const QVImagePaletteSettings* palette, bool dither, const QVImageMetadata* metadata,
    QVByteStream* stream, QVByteStream* mask_stream)
{
    uint32_t written = 0;
    if (palette != nullptr && palette->kind != kQVImagePaletteNone) {
        // Only GIF and PNG ask the palette reduction to keep transparency.
        const bool keeps_transparency = format == kQVImageExportGIF || format == kQVImageExportPNG;
        QVImageIndexedBitmap* indexed = nullptr;
        if (!QVImageReduceToPalette(bitmap, *palette, dither, keeps_transparency, indexed))
            return false;
        const bool done = QVImageExportIndexed(indexed, format, metadata, stream, written);
        QVImageIndexedBitmapDestroy(indexed);
        if (!done) return false;
    } else if (!QVImageExportBitmap(bitmap, format, dither, metadata, stream, written)) {
        return false;
    }
    // The mask is made from the source bitmap, not the reduced one, and only after the picture was
    // written. If it fails the result is false, although the picture is already in its stream.
    return mask_stream == nullptr || QVImageExportMask(bitmap, mask_stream, written);
}

bool QVImageMetadataFromArray(QVExecContext& context, QVArrayRef array, QVImageMetadata& r_metadata)
{
    r_metadata = {};
    QVValueRef value = nullptr;
    double density = 0;
    // A missing density, or one that does not convert to a number, leaves the flag unset and is no
    // error.
    if (array != nullptr && QVArrayFetchValue(array, false, QVNAME("density"), &value)
        && context.ConvertToReal(value, density)) {
        r_metadata.flags |= kQVImageMetadataDensity;
        r_metadata.density = density;
    }
    return true;
}
