// The reps over a private copy of encoded bytes, drawing data or a
// compressed record.

#include "QVImageReps.h"

#include "QVImageLoader.h"
#include "QVImageResample.h"
#include "QVImageTransform.h"

#include "QVGraphicsLayer.h"

#include "QVByteStream.h"
#include "QVData.h"
#include "QVMemory.h"
#include "QVSecurity.h"
#include "QVString.h"
#include "QVSystemServices.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Every rep that decodes frames is in one list, most recently used last,
// so that the oldest give their frames up when the budget is exceeded.
class QVLoadableImageRep;
QVLoadableImageRep* s_newest = nullptr;
QVLoadableImageRep* s_oldest = nullptr;
// The oldest rep that may still hold decoded frames.
QVLoadableImageRep* s_cursor = nullptr;

// A rep whose size is read on the first question and whose frames are
// decoded on the first lock. Decoded frames come as bitmaps: straight ones
// stay bitmaps until something draws them or a bitmap lock ends, when they
// become drawable images counted against the budget and the bitmaps go;
// premultiplied ones become images at once. A bitmap lock lends the
// frame's own bitmap, so the bitmaps stay while any lock lasts.
class QVLoadableImageRep : public QVImageRep {
public:
    QVLoadableImageRep() { Link(); }

    bool LockFrame(uint32_t index, float, QVImageFrame& r_frame) override
    {
        if (!EnsureImageFrames() || index >= m_frameCount) return false;
        r_frame = m_frames[index];
        QVGImageRetain(r_frame.image);
        Touch();
        return true;
    }
    void UnlockFrame(uint32_t, QVImageFrame& frame) override
    {
        QVGImageRelease(frame.image);
        frame.image = nullptr;
    }
    bool LockBitmapFrame(uint32_t index, float, QVImageBitmap*& r_bitmap) override
    {
        if (!EnsureHeader() || index >= m_headerFrameCount) return false;
        if (m_bitmaps == nullptr && !EnsureBitmapFrames()) return false;
        if (index >= m_bitmapCount) return false;
        m_bitmapLocks += 1;
        Retain();
        r_bitmap = m_bitmaps[index].bitmap;
        return true;
    }
    void UnlockBitmapFrame(uint32_t index, QVImageBitmap* bitmap) override
    {
        if (m_bitmapLocks == 0 || bitmap == nullptr || index >= m_bitmapCount
            || m_bitmaps[index].bitmap != bitmap)
            return;
        if (--m_bitmapLocks == 0) {
            // What was done to the bitmaps shows only when nothing was drawn
            // from them yet; drawable frames that exist stay as they are.
            if (m_frames == nullptr) {
                for (uint32_t at = 0; at < m_bitmapCount; at++)
                    QVImageBitmapCheckTransparency(m_bitmaps[at].bitmap);
                ConvertBitmapFrames(false);
            }
            DropBitmapFrames();
            Touch();
        }
        // The lock's reference goes last: it may be the rep's last.
        Release();
    }
    bool GetGeometry(uint32_t& r_width, uint32_t& r_height) override
    {
        if (!EnsureHeader()) return false;
        r_width = m_width;
        r_height = m_height;
        return true;
    }
    uint32_t GetFrameCount() override { return EnsureHeader() ? m_headerFrameCount : 0; }
    uint32_t GetFrameDuration(uint32_t index) override
    {
        // One frame has no duration, and is not decoded to say so.
        if (GetFrameCount() < 2) return 0;
        if (m_durations.empty() && !EnsureImageFrames()) return 0;
        return index < m_durations.size() ? m_durations[index] : 0;
    }
    bool GetMetadata(QVImageMetadata& r_metadata) override
    {
        if (!EnsureHeader()) return false;
        r_metadata = m_metadata;
        return true;
    }
    bool HasDecodedFrames() const override { return m_frames != nullptr; }
    bool HasBitmapFrames() const override { return m_bitmaps != nullptr; }
    virtual QVStringRef GetSearchKey() const { return nullptr; }

    // The bytes the decoded frames take: 0 without them.
    uint32_t GetFrameByteCount() const
    {
        if (m_frames == nullptr) return 0;
        QVGRaster raster;
        if (!QVGImageGetRaster(m_frames[0].image, raster)) return 0;
        uint64_t bytes = (uint64_t(raster.stride) * raster.height + 32) * m_frameCount;
        return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
    }
    void FlushFrames()
    {
        if (m_locks != 0 || m_frames == nullptr) return;
        QVImageCacheAddUsage(-int64_t(GetFrameByteCount()));
        QVImageFramesRelease(m_frames, m_frameCount);
        m_frames = nullptr;
        m_frameCount = 0;
        // Lent bitmaps stay until their last lock ends.
        if (m_bitmapLocks == 0) DropBitmapFrames();
    }

    QVLoadableImageRep* m_older { nullptr };
    QVLoadableImageRep* m_newer { nullptr };

protected:
    ~QVLoadableImageRep() override
    {
        FlushFrames();
        QVImageFramesRelease(m_frames, m_frameCount);
        DropBitmapFrames();
        Unlink();
    }
    // The size and the frame count, read without decoding.
    virtual bool LoadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_count) = 0;
    virtual bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) = 0;

    // What the header said of the source; LoadHeader fills it.
    QVImageMetadata m_metadata {};

private:
    void Link()
    {
        m_older = s_newest;
        m_newer = nullptr;
        if (s_newest != nullptr) s_newest->m_newer = this;
        s_newest = this;
        if (s_oldest == nullptr) s_oldest = this;
        if (s_cursor == nullptr) s_cursor = this;
    }
    void Unlink()
    {
        if (s_cursor == this) s_cursor = m_newer;
        if (m_older != nullptr) m_older->m_newer = m_newer;
        if (m_newer != nullptr) m_newer->m_older = m_older;
        if (s_newest == this) s_newest = m_older;
        if (s_oldest == this) s_oldest = m_newer;
        m_older = m_newer = nullptr;
    }
    void Touch()
    {
        if (s_newest == this) return;
        Unlink();
        Link();
    }
    // Flushes from the cursor towards the newest while the usage is over
    // the limit; this rep is locked meanwhile and keeps its frames.
    void Compact()
    {
        m_locks += 1;
        // A locked rep the cursor passes keeps its frames: when the cursor
        // runs off the end it comes back to the first of them, so that they
        // are not left behind it holding frames.
        QVLoadableImageRep* kept = nullptr;
        while (QVImageCacheGetUsage() > QVImageCacheGetLimit() && s_cursor != nullptr) {
            QVLoadableImageRep* rep = s_cursor;
            rep->FlushFrames();
            if (kept == nullptr && rep->m_frames != nullptr) kept = rep;
            s_cursor = rep->m_newer;
        }
        if (s_cursor == nullptr) s_cursor = kept;
        m_locks -= 1;
    }
    bool EnsureHeader()
    {
        if (!m_headerTried) {
            m_headerTried = true;
            m_headerLoaded = LoadHeader(m_width, m_height, m_headerFrameCount);
        }
        return m_headerLoaded;
    }
    // The drawable frames, decoded and converted when there are none.
    bool EnsureImageFrames()
    {
        if (m_frames != nullptr) return true;
        if (!EnsureHeader()) return false;
        if (m_bitmaps == nullptr && !LoadBitmapFrames()) return false;
        if (m_frames != nullptr) return true;
        // Without memory for the images the bitmaps stay for the next try.
        if (!ConvertBitmapFrames(false)) return false;
        if (m_bitmapLocks == 0) DropBitmapFrames();
        return true;
    }
    // Straight bitmap frames when there are none: copies of the drawable
    // frames of a premultiplied source (decoding again would give the same
    // premultiplied pixels), else the source decoded again, exactly.
    bool EnsureBitmapFrames()
    {
        if (m_premultiplied && m_frames != nullptr) return RebuildBitmapFrames();
        if (!LoadBitmapFrames()) return false;
        return m_bitmaps != nullptr || RebuildBitmapFrames();
    }
    // Decodes the source; a source that failed once keeps failing.
    // Premultiplied frames become the drawable frames at once.
    bool LoadBitmapFrames()
    {
        if (m_framesFailed) return false;
        QVImageBitmapFrame* bitmaps = nullptr;
        uint32_t count = 0;
        if (!LoadFrames(bitmaps, count) || count == 0) {
            QVImageBitmapFramesDestroy(bitmaps, count);
            m_framesFailed = true;
            return false;
        }
        // The durations outlive the frames: they are kept once decoded.
        if (count > 1 && m_durations.empty()) {
            m_durations.reserve(count);
            for (uint32_t index = 0; index < count; index++)
                m_durations.push_back(bitmaps[index].duration);
        }
        m_premultiplied = FramesArePremultiplied();
        m_bitmaps = bitmaps;
        m_bitmapCount = count;
        if (m_premultiplied) {
            const bool converted = m_frames != nullptr || ConvertBitmapFrames(true);
            DropBitmapFrames();
            return converted;
        }
        return true;
    }
    // Straight copies of the drawable frames, at no particular scale.
    bool RebuildBitmapFrames()
    {
        QVImageBitmapFrame* bitmaps = nullptr;
        if (!QVImageBitmapFramesCreate(m_frameCount, bitmaps)) return false;
        for (uint32_t index = 0; index < m_frameCount; index++) {
            QVGRaster raster;
            if (!QVGImageGetRaster(m_frames[index].image, raster)
                || !QVImageBitmapCopyFromRaster(raster, false, bitmaps[index].bitmap)) {
                QVImageBitmapFramesDestroy(bitmaps, m_frameCount);
                return false;
            }
            if (index < m_durations.size()) bitmaps[index].duration = m_durations[index];
        }
        m_bitmaps = bitmaps;
        m_bitmapCount = m_frameCount;
        return true;
    }
    // Drawable frames made from the bitmap frames, which stay; false, and
    // nothing changed, when memory cannot be had. Only a fresh decode of a
    // premultiplied source holds premultiplied bitmaps: the rest are
    // straight.
    bool ConvertBitmapFrames(bool premultiplied)
    {
        void* frames = nullptr;
        if (!QVMemoryNewArray(m_bitmapCount, sizeof(QVImageFrame), &frames)) return false;
        auto* images = static_cast<QVImageFrame*>(frames);
        for (uint32_t index = 0; index < m_bitmapCount; index++) {
            const QVImageBitmapFrame& bitmap = m_bitmaps[index];
            images[index].x_scale = bitmap.x_scale != 0 ? bitmap.x_scale : 1.0f;
            images[index].y_scale = bitmap.y_scale != 0 ? bitmap.y_scale : 1.0f;
            if (!QVImageBitmapCopyToGImage(bitmap.bitmap, premultiplied, images[index].image)) {
                QVImageFramesRelease(images, index);
                return false;
            }
        }
        m_frames = images;
        m_frameCount = m_bitmapCount;
        Touch();
        // A rep that decodes again is the newest: the cursor reaches it.
        if (s_cursor == nullptr) s_cursor = this;
        QVImageCacheAddUsage(GetFrameByteCount());
        if (QVImageCacheGetUsage() > QVImageCacheGetLimit()) Compact();
        return true;
    }
    void DropBitmapFrames()
    {
        QVImageBitmapFramesDestroy(m_bitmaps, m_bitmapCount);
        m_bitmaps = nullptr;
        m_bitmapCount = 0;
    }

    // Whether LoadFrames hands out premultiplied pixels.
    virtual bool FramesArePremultiplied() const { return false; }

    QVImageFrame* m_frames { nullptr };
    uint32_t m_frameCount { 0 };
    QVImageBitmapFrame* m_bitmaps { nullptr };
    uint32_t m_bitmapCount { 0 };
    // Bitmaps lent by LockBitmapFrame and not yet given back.
    uint32_t m_bitmapLocks { 0 };
    std::vector<uint32_t> m_durations;
    uint32_t m_headerFrameCount { 0 };
    uint32_t m_width { 0 };
    uint32_t m_height { 0 };
    uint32_t m_locks { 0 };
    bool m_headerTried { false };
    bool m_headerLoaded { false };
    bool m_framesFailed { false };
    // The source delivered premultiplied pixels.
    bool m_premultiplied { false };
};

// A private copy of bytes, freed with the rep.
class QVByteCopy {
public:
    ~QVByteCopy() { QVMemoryDeallocate(m_bytes); }
    bool Take(const void* bytes, uint32_t size)
    {
        void* copy = nullptr;
        if (size != 0 && !QVMemoryAllocateCopy(bytes, size, &copy)) return false;
        m_bytes = static_cast<uint8_t*>(copy);
        m_size = size;
        return true;
    }
    const uint8_t* Bytes() const { return m_bytes; }
    uint32_t Size() const { return m_size; }

private:
    uint8_t* m_bytes { nullptr };
    uint32_t m_size { 0 };
};

// Runs 'use' with a loader over the bytes; false when none reads them.
template<typename Use> bool WithLoader(const uint8_t* bytes, uint32_t size, Use use)
{
    if (bytes == nullptr) return false;
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes, size);
    if (stream == nullptr) return false;
    QVImageLoader* loader = nullptr;
    bool done = QVImageLoaderCreateForStream(stream, loader) && use(*loader);
    if (loader != nullptr) loader->Destroy();
    QVByteStreamClose(&stream);
    return done;
}

bool LoadHeaderFrom(const uint8_t* bytes, uint32_t size, uint32_t& r_width, uint32_t& r_height,
    uint32_t& r_count, QVImageMetadata& r_metadata)
{
    return WithLoader(bytes, size, [&](QVImageLoader& loader) {
        return loader.GetGeometry(r_width, r_height) && loader.GetFrameCount(r_count)
            && loader.GetMetadata(r_metadata);
    });
}

bool LoadFramesFrom(
    const uint8_t* bytes, uint32_t size, QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    return WithLoader(bytes, size, [&](QVImageLoader& loader) {
        if (!loader.TakeFrames(r_frames, r_count)) return false;
        // A single frame is at the file's own scale.
        if (r_count == 1) r_frames[0].x_scale = r_frames[0].y_scale = 1.0f;
        return true;
    });
}

uint32_t SniffCompression(const uint8_t* bytes, uint32_t size)
{
    uint32_t format = kQVImageFormatNone, compression = 0;
    QVByteStream* stream = bytes != nullptr ? QVByteStreamCreateMemoryFixed(bytes, size) : nullptr;
    if (stream != nullptr && QVImageFormatSniff(stream, format))
        QVImageRepGetDataCompressionForFormat(format, compression);
    QVByteStreamClose(&stream);
    return compression;
}

class QVEncodedImageRep final : public QVLoadableImageRep {
public:
    QVByteCopy m_bytes;

    uint32_t GetType() const override { return kQVImageRepTypeEncoded; }
    uint32_t GetDataCompression() override
    {
        if (!m_formatKnown) {
            m_formatKnown = true;
            m_compression = SniffCompression(m_bytes.Bytes(), m_bytes.Size());
        }
        return m_compression;
    }

protected:
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_count) override
    {
        return LoadHeaderFrom(
            m_bytes.Bytes(), m_bytes.Size(), r_width, r_height, r_count, m_metadata);
    }
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override
    {
        return LoadFramesFrom(m_bytes.Bytes(), m_bytes.Size(), r_frames, r_count);
    }

private:
    uint32_t m_compression { 0 };
    bool m_formatKnown { false };
};

// A drawing is only played back: it has a size but never frames.
class QVDrawingImageRep final : public QVLoadableImageRep {
public:
    QVByteCopy m_bytes;

    uint32_t GetType() const override { return kQVImageRepTypeDrawing; }
    uint32_t GetDataCompression() override { return kQVImageCompressionDrawing; }

protected:
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_count) override
    {
        r_count = 1;
        QVByteStream* stream = QVByteStreamCreateMemoryFixed(m_bytes.Bytes(), m_bytes.Size());
        if (stream == nullptr) return false;
        float width = 0, height = 0;
        bool done = QVImageReadDrawingHeader(stream, width, height) && width >= 0 && height >= 0
            && width < 65536 && height < 65536;
        QVByteStreamClose(&stream);
        if (!done) return false;
        r_width = uint32_t(std::ceil(width));
        r_height = uint32_t(std::ceil(height));
        return true;
    }
    bool LoadFrames(QVImageBitmapFrame*&, uint32_t&) override { return false; }
};

// A caller's raw 32-bit pixels, held by reference and decoded in their
// channel order; pixels the data lacks are 0x01000000.
class QVPixelsImageRep final : public QVLoadableImageRep {
public:
    QVDataRef m_data { nullptr };
    uint32_t m_width { 0 };
    uint32_t m_height { 0 };
    uint32_t m_format { 0 };
    bool m_premultiplied { false };

    uint32_t GetType() const override { return kQVImageRepTypePixels; }

protected:
    ~QVPixelsImageRep() override
    {
        if (m_data != nullptr) QVValueRelease(m_data);
    }
    bool FramesArePremultiplied() const override { return m_premultiplied; }
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_count) override
    {
        r_count = 1;
        r_width = m_width;
        r_height = m_height;
        return true;
    }
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override
    {
        QVImageBitmap* bitmap = nullptr;
        if (!QVImageBitmapCreate(m_width, m_height, bitmap)) return false;
        const uint64_t total = uint64_t(m_width) * m_height;
        const uint64_t given = std::min<uint64_t>(QVDataGetLength(m_data) / 4, total);
        const uint8_t* bytes = QVDataGetBytePtr(m_data);
        for (uint64_t index = 0; index < total; index++) {
            uint32_t pixel = 0x01000000u;
            if (index < given) {
                uint32_t value;
                memcpy(&value, bytes + index * 4, 4);
                QVPixelChannels channels = QVPixelDecode(value, m_format);
                pixel = uint32_t(channels.alpha) << 24 | uint32_t(channels.red) << 16
                    | uint32_t(channels.green) << 8 | channels.blue;
            }
            QVImageBitmapSetPixel(
                bitmap, uint32_t(index % m_width), uint32_t(index / m_width), pixel);
        }
        QVImageBitmapCheckTransparency(bitmap);
        if (!QVImageBitmapFramesCreate(1, r_frames)) {
            QVImageBitmapDestroy(bitmap);
            return false;
        }
        r_frames[0].bitmap = bitmap;
        r_count = 1;
        return true;
    }
};

class QVCompressedImageRep final : public QVLoadableImageRep {
public:
    QVImageCompressedData* m_record { nullptr };
    // The record decoded by whoever made the rep, until the first lock.
    QVImageBitmap* m_decoded { nullptr };

    uint32_t GetType() const override { return kQVImageRepTypeCompressed; }

protected:
    ~QVCompressedImageRep() override
    {
        QVImageCompressedDataDestroy(m_record);
        QVImageBitmapDestroy(m_decoded);
    }
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_count) override
    {
        r_count = 1;
        r_width = m_record->width;
        r_height = m_record->height;
        return true;
    }
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override
    {
        QVImageBitmap* bitmap = m_decoded;
        m_decoded = nullptr;
        if (bitmap == nullptr && !QVImageDecompress(m_record, bitmap)) return false;
        if (!QVImageBitmapFramesCreate(1, r_frames)) {
            QVImageBitmapDestroy(bitmap);
            return false;
        }
        r_frames[0].bitmap = bitmap;
        r_count = 1;
        return true;
    }
};

// A file path or URL, read when first asked. With disk access a path is
// read as a file; a URL (and only a URL, so that no local path reaches the
// getter, which reads files too) is fetched once, under the network check,
// and its bytes kept.
class QVReferencedImageRep final : public QVLoadableImageRep {
public:
    QVStringRef m_path { nullptr };
    QVStringRef m_key { nullptr };

    uint32_t GetType() const override { return kQVImageRepTypeReferenced; }
    QVStringRef GetSearchKey() const override { return m_key; }
    uint32_t GetDataCompression() override
    {
        if (!m_formatKnown) {
            m_formatKnown = true;
            WithBytes([&](const uint8_t* bytes, uint32_t size) {
                m_compression = SniffCompression(bytes, size);
                return true;
            });
        }
        return m_compression;
    }

protected:
    ~QVReferencedImageRep() override
    {
        if (m_path != nullptr) QVValueRelease(m_path);
        if (m_key != nullptr) QVValueRelease(m_key);
        if (m_fetched != nullptr) QVValueRelease(m_fetched);
    }
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_count) override
    {
        return WithBytes([&](const uint8_t* bytes, uint32_t size) {
            return LoadHeaderFrom(bytes, size, r_width, r_height, r_count, m_metadata);
        });
    }
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override
    {
        return WithBytes([&](const uint8_t* bytes, uint32_t size) {
            return LoadFramesFrom(bytes, size, r_frames, r_count);
        });
    }

private:
    template<typename Use> bool WithBytes(Use use)
    {
        if (QVSecurityCanAccessDisk()) {
            QVDataRef file = nullptr;
            if (QVServicesLoadBinaryFile(m_path, file)) {
                bool done = use(QVDataGetBytePtr(file), QVDataGetLength(file));
                QVValueRelease(file);
                return done;
            }
        }
        if (!m_fetchTried) {
            m_fetchTried = true;
            if (QVImagePathIsUrl(m_path) && QVSecurityCanAccessNetwork()
                && g_imageUrlFetcher != nullptr) {
                QVDataRef data = nullptr;
                if (g_imageUrlFetcher(m_path, data) && data != nullptr
                    && QVDataGetLength(data) != 0)
                    m_fetched = data;
                else if (data != nullptr)
                    QVValueRelease(data);
            }
        }
        if (m_fetched == nullptr) return false;
        return use(QVDataGetBytePtr(m_fetched), QVDataGetLength(m_fetched));
    }

    QVDataRef m_fetched { nullptr };
    uint32_t m_compression { 0 };
    bool m_formatKnown { false };
    bool m_fetchTried { false };
};

// Another rep's frames resampled to a target size by the spline and
// flipped as asked; the frames are straight (not premultiplied).
class QVFrameSourceImageRep final : public QVLoadableImageRep {
public:
    QVImageRep* m_source { nullptr };
    uint32_t m_width { 0 };
    uint32_t m_height { 0 };
    bool m_flipH { false };
    bool m_flipV { false };

    uint32_t GetType() const override { return kQVImageRepTypeResampled; }
    uint32_t GetDataCompression() override { return m_source->GetDataCompression(); }

protected:
    ~QVFrameSourceImageRep() override
    {
        if (m_source != nullptr) m_source->Release();
    }
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_count) override
    {
        r_count = m_source->GetFrameCount();
        r_width = m_width;
        r_height = m_height;
        return r_count != 0;
    }
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override
    {
        const uint32_t count = m_source->GetFrameCount();
        if (count == 0 || !QVImageBitmapFramesCreate(count, r_frames)) return false;
        uint32_t source_width = 0, source_height = 0;
        bool done = m_source->GetGeometry(source_width, source_height) && source_width != 0
            && source_height != 0;
        // The source's pixels at the density that reaches the target size,
        // straight, read where the source keeps them.
        const float density = done ? std::max(float(m_width) / float(source_width),
                                  float(m_height) / float(source_height))
                                   : 1.0f;
        for (uint32_t index = 0; done && index < count; index++) {
            QVImageBitmap* bitmap = nullptr;
            if (!m_source->LockBitmapFrame(index, density, bitmap)) {
                done = false;
                break;
            }
            done = QVImageBitmapScale(
                bitmap, m_width, m_height, kQVImageScaleQualitySpline, r_frames[index].bitmap);
            m_source->UnlockBitmapFrame(index, bitmap);
            if (done) QVImageBitmapFlip(r_frames[index].bitmap, m_flipH, m_flipV);
            r_frames[index].duration = m_source->GetFrameDuration(index);
        }
        if (!done) {
            QVImageBitmapFramesDestroy(r_frames, count);
            r_frames = nullptr;
            return false;
        }
        r_count = count;
        return true;
    }
};

template<typename Rep> bool CreateWithBytes(const void* bytes, uint32_t size, QVImageRep*& r_rep)
{
    auto* rep = new (std::nothrow) Rep;
    if (rep == nullptr) return false;
    if (!rep->m_bytes.Take(bytes, size)) {
        rep->Release();
        return false;
    }
    r_rep = rep;
    return true;
}

} // namespace

bool QVImageRepGetDataCompressionForFormat(uint32_t format, uint32_t& r_compression)
{
    switch (format) {
    case kQVImageFormatGIF:
        r_compression = kQVImageCompressionGIF;
        return true;
    case kQVImageFormatPNG:
        r_compression = kQVImageCompressionPNG;
        return true;
    case kQVImageFormatJPEG:
        r_compression = kQVImageCompressionJPEG;
        return true;
    case kQVImageFormatDrawing:
        r_compression = kQVImageCompressionDrawing;
        return true;
    default:
        return false;
    }
}

bool QVImageRepCreateWithEncodedData(const void* bytes, uint32_t size, QVImageRep*& r_rep)
{
    return CreateWithBytes<QVEncodedImageRep>(bytes, size, r_rep);
}

bool QVImageRepCreateWithDrawingData(const void* bytes, uint32_t size, QVImageRep*& r_rep)
{
    return CreateWithBytes<QVDrawingImageRep>(bytes, size, r_rep);
}

bool QVImageRepCreateWithData(const void* bytes, uint32_t size, QVImageRep*& r_rep)
{
    if (size > 2 && memcmp(bytes, "TWD", 3) == 0)
        return QVImageRepCreateWithDrawingData(bytes, size, r_rep);
    return QVImageRepCreateWithEncodedData(bytes, size, r_rep);
}

bool QVImageRepCreateWithCompressedData(
    const QVImageCompressedData* record, QVImageRep*& r_rep, QVImageBitmap* decoded)
{
    auto* rep = new (std::nothrow) QVCompressedImageRep;
    if (rep == nullptr) {
        QVImageBitmapDestroy(decoded);
        return false;
    }
    rep->m_decoded = decoded;
    if (!QVImageCompressedDataCopy(record, rep->m_record)) {
        rep->Release();
        return false;
    }
    r_rep = rep;
    return true;
}

QVPixelChannels QVPixelDecode(uint32_t pixel, uint32_t format)
{
    auto byte = [pixel](uint32_t shift) { return uint8_t(pixel >> shift); };
    switch (format) {
    case kQVImagePixelFormatARGB:
        return { byte(24), byte(16), byte(8), byte(0) };
    case kQVImagePixelFormatABGR:
        return { byte(24), byte(0), byte(8), byte(16) };
    case kQVImagePixelFormatRGBA:
        return { byte(0), byte(24), byte(16), byte(8) };
    case kQVImagePixelFormatBGRA:
        return { byte(0), byte(8), byte(16), byte(24) };
    default:
        return { 0, 0, 0, 0 };
    }
}

QVColor QVColorFromPixel(uint32_t pixel, uint32_t format)
{
    const QVPixelChannels channels = QVPixelDecode(pixel, format);
    QVColor color {};
    color.red = uint16_t(channels.red * 257);
    color.green = uint16_t(channels.green * 257);
    color.blue = uint16_t(channels.blue * 257);
    return color;
}

bool QVImageRepCreateWithPixels(QVDataRef data, uint32_t width, uint32_t height, uint32_t format,
    bool premultiplied, QVImageRep*& r_rep)
{
    if (width == 0 || height == 0 || uint64_t(width) * height * 4 > QVImageGetDecodeLimit())
        return false;
    auto* rep = new (std::nothrow) QVPixelsImageRep;
    if (rep == nullptr) return false;
    rep->m_data = static_cast<QVDataRef>(QVValueRetain(data));
    rep->m_width = width;
    rep->m_height = height;
    rep->m_format = format;
    rep->m_premultiplied = premultiplied;
    r_rep = rep;
    return true;
}

bool QVImageRepGetBytes(QVImageRep* rep, const uint8_t*& r_bytes, uint32_t& r_size)
{
    const QVByteCopy* bytes = nullptr;
    if (rep == nullptr) return false;
    if (rep->GetType() == kQVImageRepTypeEncoded)
        bytes = &static_cast<QVEncodedImageRep*>(rep)->m_bytes;
    else if (rep->GetType() == kQVImageRepTypeDrawing)
        bytes = &static_cast<QVDrawingImageRep*>(rep)->m_bytes;
    if (bytes == nullptr) return false;
    r_bytes = bytes->Bytes();
    r_size = bytes->Size();
    return true;
}

const QVImageCompressedData* QVImageRepGetCompressedData(QVImageRep* rep)
{
    if (rep == nullptr || rep->GetType() != kQVImageRepTypeCompressed) return nullptr;
    return static_cast<QVCompressedImageRep*>(rep)->m_record;
}

bool (*g_imageUrlFetcher)(QVStringRef url, QVDataRef& r_data) = nullptr;

bool QVImageRepCreateReferenced(QVStringRef path, QVStringRef key, QVImageRep*& r_rep)
{
    auto* rep = new (std::nothrow) QVReferencedImageRep;
    if (rep == nullptr) return false;
    rep->m_path = QVValueRetain(path);
    rep->m_key = QVValueRetain(key);
    r_rep = rep;
    return true;
}

QVImageRep* QVImageRepCacheFind(QVStringRef name)
{
    for (QVLoadableImageRep* rep = s_newest; rep != nullptr; rep = rep->m_older) {
        QVStringRef key = rep->GetSearchKey();
        if (key != nullptr && QVStringIsEqualTo(key, name, kQVStringCompareExact)) return rep;
    }
    return nullptr;
}

bool QVImageRepCreateWithPath(QVStringRef path, QVImageRep*& r_rep)
{
    QVImageRep* cached = QVImageRepCacheFind(path);
    if (cached != nullptr) {
        cached->Retain();
        r_rep = cached;
        return true;
    }
    return QVImageRepCreateReferenced(path, path, r_rep);
}

void QVImageRepCacheFlushAll()
{
    for (QVLoadableImageRep* rep = s_oldest; rep != nullptr; rep = rep->m_newer)
        rep->FlushFrames();
    s_cursor = nullptr;
}

namespace {

bool StartsWithCaseless(QVStringRef string, const char* prefix)
{
    return string != nullptr && QVStringBeginsWithCString(string, prefix, kQVStringCompareCaseless);
}

} // namespace

bool QVImagePathIsUrl(QVStringRef path)
{
    return StartsWithCaseless(path, "http://") || StartsWithCaseless(path, "https://")
        || StartsWithCaseless(path, "ftp://");
}

bool QVImagePathIsAbsolute(QVStringRef path)
{
    const uint32_t length = QVStringGetLength(path);
    return (length > 0 && QVStringGetCharAtIndex(path, 0) == '/')
        || (length > 1 && QVStringGetCharAtIndex(path, 1) == ':');
}

bool QVImagePathIsFolder(QVStringRef path)
{
    const uint32_t length = QVStringGetLength(path);
    if (length == 0) return false;
    const uint32_t last = QVStringGetCharAtIndex(path, length - 1);
    return last == '/' || (length == 2 && last == ':');
}

bool QVImagePathJoin(QVStringRef folder, QVStringRef path, QVStringRef& r_joined)
{
    const uint32_t path_length = QVStringGetLength(path);
    if (path_length == 0) {
        r_joined = QVValueRetain(folder);
        return true;
    }
    if (QVStringGetLength(folder) == 0) {
        r_joined = QVValueRetain(path);
        return true;
    }
    uint32_t slashes = 0;
    while (slashes < path_length && QVStringGetCharAtIndex(path, slashes) == '/')
        slashes += 1;
    // Exactly one separator joins the two.
    const bool folder_ends = QVImagePathIsFolder(folder);
    uint32_t skip = folder_ends ? slashes : (slashes != 0 ? slashes - 1 : 0);
    QVStringRef rest = nullptr;
    if (!QVStringCopySubstring(path, QVRange { skip, path_length - skip }, &rest)) return false;
    bool done = QVStringFormat(
        &r_joined, "%@%s%@", folder, !folder_ends && slashes == 0 ? "/" : "", rest);
    QVValueRelease(rest);
    return done;
}

bool QVImageRepCreateResampled(uint32_t width, uint32_t height, bool flip_h, bool flip_v,
    QVImageRep* source, QVImageRep*& r_rep)
{
    if (source == nullptr) return false;
    auto* rep = new (std::nothrow) QVFrameSourceImageRep;
    if (rep == nullptr) return false;
    source->Retain();
    rep->m_source = source;
    rep->m_width = width;
    rep->m_height = height;
    rep->m_flipH = flip_h;
    rep->m_flipV = flip_v;
    r_rep = rep;
    return true;
}

bool QVImageRepMatchesResampled(
    QVImageRep* rep, uint32_t width, uint32_t height, bool flip_h, bool flip_v, QVImageRep* source)
{
    if (rep == nullptr || rep->GetType() != kQVImageRepTypeResampled) return false;
    auto* resampled = static_cast<QVFrameSourceImageRep*>(rep);
    return resampled->m_width == width && resampled->m_height == height
        && resampled->m_flipH == flip_h && resampled->m_flipV == flip_v
        && resampled->m_source == source;
}
