// The loader base's header and frame caching, frame lists, format
// detection and the factory of loaders.

#include "QVImageLoader.h"

#include "QVBMPImage.h"
#include "QVGIFImage.h"
#include "QVJPEGImage.h"
#include "QVNetPBMImage.h"
#include "QVPNGImage.h"
#include "QVXImages.h"

#include "QVMemory.h"
#include "QVValue.h"

#include <new>
#include <string.h>

// Runs the lazy, two-stage decode that the format loaders share, and picks the loader for a
// stream. The plain getters go through EnsureHeader and the frame getters through EnsureFrames,
// which makes sure of the header first; results are kept in the base and served from there.
// Sniffing reads the first bytes, puts the stream back and yields a format code, which the factory
// turns into a loader. Creating frame lists and destroying them sit here too, so loaders and their
// callers free frames the same way.
bool QVImageBitmapFramesCreate(uint32_t count, QVImageBitmapFrame*& r_frames)
{
    void* frames;
    if (!QVMemoryNewArray(count, sizeof(QVImageBitmapFrame), &frames)) return false;
    r_frames = static_cast<QVImageBitmapFrame*>(frames);
    return true;
}

void QVImageBitmapFramesDestroy(QVImageBitmapFrame* frames, uint32_t count)
{
    if (frames == nullptr) return;
    for (uint32_t index = 0; index < count; index++)
        QVImageBitmapDestroy(frames[index].bitmap);
    QVMemoryDeleteArray(frames);
}

QVImageLoader::QVImageLoader(QVByteStream* stream)
    : m_stream(stream)
    , m_name(QVValueRetain(kQVEmptyString))
{
}

QVImageLoader::~QVImageLoader()
{
    // TakeFrames leaves a null array and a count of 0 behind, so frames handed to a caller survive
    // this.
    QVImageBitmapFramesDestroy(m_frames, m_framesHeld);
    QVValueRelease(m_name);
}

bool QVImageLoader::GetFrameCount(uint32_t& r_count)
{
    if (!EnsureHeader()) return false;
    r_count = m_frameCount;
    return true;
}

bool QVImageLoader::EnsureHeader()
{
    // m_headerLoaded is tested before m_valid, so the header's values stay readable after a later
    // frame decode fails. A header that failed is not read again.
    if (m_headerLoaded) return true;
    if (!m_valid) return false;
    QVStringRef name = nullptr;
    m_valid = LoadHeader(m_width, m_height, m_hotX, m_hotY, name, m_frameCount, m_metadata);
    if (m_valid) {
        // The reference LoadHeader wrote is taken over without another retain. A null name becomes
        // the retained empty string, so m_name holds a reference to release in every state.
        QVValueRelease(m_name);
        m_name = name != nullptr ? name : QVValueRetain(kQVEmptyString);
    } else if (name != nullptr) {
        // A hook may fail after it has already made the name; that reference is dropped here.
        QVValueRelease(name);
    }
    m_headerLoaded = m_valid;
    return m_valid;
}

bool QVImageLoader::EnsureFrames()
{
    if (m_framesLoaded) return true;
    if (!EnsureHeader()) return false;
    QVImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // Decoding goes into locals, so m_frames and m_framesHeld change only on success and the
    // destructor never meets a failed decode's output.
    m_valid = LoadFrames(frames, count);
    if (m_valid) {
        m_frames = frames;
        m_framesHeld = count;
    }
    m_framesLoaded = m_valid;
    return m_valid;
}

bool QVImageLoader::GetGeometry(uint32_t& r_width, uint32_t& r_height)
{
    if (!EnsureHeader()) return false;
    r_width = m_width;
    r_height = m_height;
    return true;
}

bool QVImageLoader::GetHotSpot(int32_t& r_x, int32_t& r_y)
{
    if (!EnsureHeader()) return false;
    r_x = m_hotX;
    r_y = m_hotY;
    return true;
}

bool QVImageLoader::GetName(QVStringRef& r_name)
{
    if (!EnsureHeader()) return false;
    r_name = QVValueRetain(m_name);
    return true;
}

bool QVImageLoader::GetMetadata(QVImageMetadata& r_metadata)
{
    if (!EnsureHeader()) return false;
    r_metadata = m_metadata;
    return true;
}

bool QVImageLoader::GetFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    if (!EnsureFrames()) return false;
    r_frames = m_frames;
    r_count = m_framesHeld;
    return true;
}

bool QVImageLoader::TakeFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    if (!GetFrames(r_frames, r_count)) return false;
    // m_framesLoaded stays true, so nothing is decoded twice: a later GetFrames or TakeFrames
    // succeeds with a null array and a count of 0.
    m_frames = nullptr;
    m_framesHeld = 0;
    return true;
}

bool QVImageReadDrawingHeader(QVByteStream* stream, float& r_width, float& r_height)
{
    int64_t position = QVByteStreamTell(stream);
    uint8_t header[12];
    // The read's result is held until the seek is done, so a stream too short for 12 bytes is also
    // put back before the call returns false.
    bool read = QVByteStreamReadBytes(header, sizeof header, stream) == kQVStreamStatusNormal;
    if (QVByteStreamSeekAbsolute(stream, position) != kQVStreamStatusNormal || !read) return false;
    if (memcmp(header, "TWD\0", 4) != 0) return false;
    // The floats are copied in the machine's own byte order, and only after the signature matched;
    // otherwise the outputs are left unwritten.
    memcpy(&r_width, header + 4, 4);
    memcpy(&r_height, header + 8, 4);
    return true;
}

bool QVImageFormatSniff(QVByteStream* stream, uint32_t& r_format)
{
    uint8_t b[8];
    if (QVByteStreamReadBytes(b, sizeof b, stream) != kQVStreamStatusNormal) return false;
    // The stream must be back at the start before the tests, because the drawing test reads 12
    // bytes from it again. Data of 8 to 11 bytes fails that read and simply goes on to the tests
    // after it.
    if (QVByteStreamSeekRelative(stream, -8) != kQVStreamStatusNormal) return false;
    float width, height;
    if (memcmp(b, "GIF87a", 6) == 0 || memcmp(b, "GIF89a", 6) == 0) {
        r_format = kQVImageFormatGIF;
    } else if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        r_format = kQVImageFormatPNG;
    } else if (b[0] == 0xFF && b[1] == 0xD8) {
        r_format = kQVImageFormatJPEG;
    } else if (QVImageReadDrawingHeader(stream, width, height)) {
        r_format = kQVImageFormatDrawing;
    } else if (b[0] == 'B' && b[1] == 'M') {
        r_format = kQVImageFormatBMP;
    } else if (memcmp(b, "#define", 7) == 0) {
        r_format = kQVImageFormatXBM;
    } else if (memcmp(b, "/* XPM", 6) == 0) {
        r_format = kQVImageFormatXPM;
    } else if (b[0] == 'P' && b[1] >= '1' && b[1] <= '6') {
        r_format = kQVImageFormatNetPBM;
    } else {
        r_format = kQVImageFormatNone;
    }
    return true;
}

bool QVImageLoaderCreateForFormat(QVByteStream* stream, uint32_t format, QVImageLoader*& r_loader)
{
    // Formats without a loader are kept as their bytes by their callers.
    QVImageLoader* loader = nullptr;
    switch (format) {
    case kQVImageFormatGIF:
        loader = QVGIFImageLoaderCreate(stream);
        break;
    case kQVImageFormatPNG:
        loader = QVPNGImageLoaderCreate(stream);
        break;
    case kQVImageFormatJPEG:
        loader = QVJPEGImageLoaderCreate(stream);
        break;
    case kQVImageFormatBMP:
        loader = QVBMPImageLoaderCreate(stream);
        break;
    case kQVImageFormatXBM:
        loader = QVXBMImageLoaderCreate(stream);
        break;
    case kQVImageFormatXPM:
        loader = QVXPMImageLoaderCreate(stream);
        break;
    case kQVImageFormatNetPBM:
        loader = QVNetPBMImageLoaderCreate(stream);
        break;
    // Window dumps have no signature: data that matched none is tried as one.
    case kQVImageFormatNone:
    case kQVImageFormatXWD:
        loader = QVXWDImageLoaderCreate(stream);
        break;
    default:
        return false;
    }
    // r_loader is written only when a loader exists, so on false the caller's pointer is
    // unchanged.
    if (loader == nullptr) return false;
    r_loader = loader;
    return true;
}

bool QVImageLoaderCreateForStream(QVByteStream* stream, QVImageLoader*& r_loader)
{
    uint32_t format;
    return QVImageFormatSniff(stream, format)
        && QVImageLoaderCreateForFormat(stream, format, r_loader);
}
