// The reps over a private copy of encoded bytes, drawing data or a
// compressed record.

#include "QVImageReps.h"

#include "QVImageLoader.h"

#include "QVByteStream.h"
#include "QVMemory.h"

#include <cstring>
#include <new>

namespace {

// A rep whose frames are decoded once, on the first lock, and kept as
// drawable images; its size is read on the first question.
class QVLoadableImageRep : public QVImageRep {
public:
    bool LockFrame(uint32_t index, float, QVImageFrame& r_frame) override
    {
        if (!EnsureFrames() || index >= m_frameCount) return false;
        r_frame = m_frames[index];
        QVGImageRetain(r_frame.image);
        return true;
    }
    void UnlockFrame(uint32_t, QVImageFrame& frame) override
    {
        QVGImageRelease(frame.image);
        frame.image = nullptr;
    }
    bool GetGeometry(uint32_t& r_width, uint32_t& r_height) override
    {
        if (!EnsureHeader()) return false;
        r_width = m_width;
        r_height = m_height;
        return true;
    }

protected:
    ~QVLoadableImageRep() override { QVImageFramesRelease(m_frames, m_frameCount); }
    virtual bool LoadHeader(uint32_t& r_width, uint32_t& r_height) = 0;
    virtual bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) = 0;

private:
    bool EnsureHeader()
    {
        if (!m_headerTried) {
            m_headerTried = true;
            m_headerLoaded = LoadHeader(m_width, m_height);
        }
        return m_headerLoaded;
    }
    bool EnsureFrames()
    {
        if (m_frames != nullptr) return true;
        if (!EnsureHeader() || m_framesFailed) return false;
        QVImageBitmapFrame* bitmaps = nullptr;
        uint32_t count = 0;
        void* frames = nullptr;
        if (!LoadFrames(bitmaps, count) || count == 0
            || !QVMemoryNewArray(count, sizeof(QVImageFrame), &frames)) {
            QVImageBitmapFramesDestroy(bitmaps, count);
            m_framesFailed = true;
            return false;
        }
        auto* images = static_cast<QVImageFrame*>(frames);
        bool done = true;
        for (uint32_t index = 0; index < count; index++) {
            QVImageBitmapFrame& bitmap = bitmaps[index];
            images[index].x_scale = bitmap.x_scale != 0 ? bitmap.x_scale : 1.0f;
            images[index].y_scale = bitmap.y_scale != 0 ? bitmap.y_scale : 1.0f;
            done = done && QVImageBitmapCopyToGImage(bitmap.bitmap, false, images[index].image);
        }
        QVImageBitmapFramesDestroy(bitmaps, count);
        if (!done) {
            QVImageFramesRelease(images, count);
            m_framesFailed = true;
            return false;
        }
        m_frames = images;
        m_frameCount = count;
        return true;
    }

    QVImageFrame* m_frames { nullptr };
    uint32_t m_frameCount { 0 };
    uint32_t m_width { 0 };
    uint32_t m_height { 0 };
    bool m_headerTried { false };
    bool m_headerLoaded { false };
    bool m_framesFailed { false };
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
template<typename Use> bool WithLoader(const QVByteCopy& bytes, Use use)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.Bytes(), bytes.Size());
    if (stream == nullptr) return false;
    QVImageLoader* loader = nullptr;
    bool done = QVImageLoaderCreateForStream(stream, loader) && use(*loader);
    if (loader != nullptr) loader->Destroy();
    QVByteStreamClose(&stream);
    return done;
}

class QVEncodedImageRep final : public QVLoadableImageRep {
public:
    QVByteCopy m_bytes;

    uint32_t GetType() const override { return kQVImageRepTypeEncoded; }
    uint32_t GetDataCompression() override
    {
        if (!m_formatKnown) {
            m_formatKnown = true;
            uint32_t format = kQVImageFormatNone;
            QVByteStream* stream = QVByteStreamCreateMemoryFixed(m_bytes.Bytes(), m_bytes.Size());
            if (stream != nullptr && QVImageFormatSniff(stream, format))
                QVImageRepGetDataCompressionForFormat(format, m_compression);
            QVByteStreamClose(&stream);
        }
        return m_compression;
    }

protected:
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height) override
    {
        return WithLoader(m_bytes,
            [&](QVImageLoader& loader) { return loader.GetGeometry(r_width, r_height); });
    }
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override
    {
        return WithLoader(m_bytes,
            [&](QVImageLoader& loader) { return loader.TakeFrames(r_frames, r_count); });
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
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height) override
    {
        QVByteStream* stream = QVByteStreamCreateMemoryFixed(m_bytes.Bytes(), m_bytes.Size());
        if (stream == nullptr) return false;
        float width = 0, height = 0;
        bool done = QVImageReadDrawingHeader(stream, width, height) && width >= 0 && height >= 0
            && width < 65536 && height < 65536;
        QVByteStreamClose(&stream);
        if (!done) return false;
        r_width = uint32_t(width + 0.5f);
        r_height = uint32_t(height + 0.5f);
        return true;
    }
    bool LoadFrames(QVImageBitmapFrame*&, uint32_t&) override { return false; }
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
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height) override
    {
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
