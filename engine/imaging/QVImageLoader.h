// Image loaders: one class a file format over an engine byte stream, with a
// base that reads the header once and decodes the frames once, format
// detection from a stream's first bytes, and the loaders' factory.
#pragma once

#include "QVImageBitmap.h"

#include "QVByteStream.h"
#include "QVString.h"

#include <stdint.h>

enum : uint32_t {
    kQVImageFormatNone = 0,
    kQVImageFormatGIF = 1,
    kQVImageFormatPNG = 2,
    kQVImageFormatJPEG = 3,
    kQVImageFormatDrawing = 4,
    kQVImageFormatBMP = 5,
    kQVImageFormatXBM = 6,
    kQVImageFormatXPM = 7,
    kQVImageFormatNetPBM = 8,
    kQVImageFormatXWD = 9,
};

// One decoded frame; the bitmap belongs to whoever holds the frame list.
// Loaders make frames zero-filled: duration and scales are 0 unless the
// format sets them.
struct QVImageBitmapFrame {
    QVImageBitmap* bitmap;
    uint32_t duration; // milliseconds
    float x_scale;
    float y_scale;
};

// Allocates count zero-filled frame records (foundation array).
bool QVImageBitmapFramesCreate(uint32_t count, QVImageBitmapFrame*& r_frames);
// Destroys every frame's bitmap and frees the array; null is allowed.
void QVImageBitmapFramesDestroy(QVImageBitmapFrame* frames, uint32_t count);

enum : uint32_t {
    kQVImageMetadataDensity = 1 << 0,
};

struct QVImageMetadata {
    uint32_t flags;
    double density; // pixels an inch
};

class QVImageLoader {
public:
    // The stream is the caller's and stays open while the loader lives.
    explicit QVImageLoader(QVByteStream* stream);
    QVImageLoader(const QVImageLoader&) = delete;
    QVImageLoader& operator=(const QVImageLoader&) = delete;

    void Destroy() { delete this; }
    virtual uint32_t GetFormatId() = 0;
    // The header's frame count (formats that cannot count frames in their
    // header decode them first).
    virtual bool GetFrameCount(uint32_t& r_count);

    bool EnsureHeader();
    bool EnsureFrames();
    bool GetGeometry(uint32_t& r_width, uint32_t& r_height);
    bool GetHotSpot(int32_t& r_x, int32_t& r_y);
    // A new reference to the name.
    bool GetName(QVStringRef& r_name);
    bool GetMetadata(QVImageMetadata& r_metadata);
    // The loader keeps the frames.
    bool GetFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count);
    // The caller takes the frames; destroying the loader leaves them.
    bool TakeFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count);
    QVByteStream* GetStream() { return m_stream; }

protected:
    // Each subclass releases its decoder state in its destructor; the base
    // then releases the frames it still holds and the name.
    virtual ~QVImageLoader();
    // Reads the header from the stream's position. On success writes every
    // output (hot spot 0, 0 and the empty name where the format has none;
    // the metadata only where the file says something).
    virtual bool LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x,
        int32_t& r_hot_y, QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata)
        = 0;
    // Decodes every frame; called once, after the header. On failure frees
    // what it decoded.
    virtual bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) = 0;

    uint32_t GetHeaderWidth() const { return m_width; }
    uint32_t GetHeaderHeight() const { return m_height; }

private:
    bool m_headerLoaded { false };
    bool m_framesLoaded { false };
    bool m_valid { true };
    QVByteStream* m_stream;
    uint32_t m_width { 0 };
    uint32_t m_height { 0 };
    int32_t m_hotX { 0 };
    int32_t m_hotY { 0 };
    uint32_t m_frameCount { 0 };
    QVImageBitmapFrame* m_frames { nullptr };
    uint32_t m_framesHeld { 0 };
    QVImageMetadata m_metadata {};
    QVStringRef m_name;
};

// Reads a compiled drawing's header ("TWD", a zero byte, width and height
// as 32-bit floats) and puts the stream back where it was.
bool QVImageReadDrawingHeader(QVByteStream* stream, float& r_width, float& r_height);
// Identifies the format from the next 8 bytes and puts the stream back;
// false only when 8 bytes cannot be read or the stream cannot seek back.
bool QVImageFormatSniff(QVByteStream* stream, uint32_t& r_format);
// Reads nothing; false for formats with no loader (drawings). Data that
// matched no signature (format 0) gets the window dump loader, since those
// files have none.
bool QVImageLoaderCreateForFormat(QVByteStream* stream, uint32_t format, QVImageLoader*& r_loader);
bool QVImageLoaderCreateForStream(QVByteStream* stream, QVImageLoader*& r_loader);

// What a decoder knows of a file's colours, for the screen's colour
// transform: a calibrated space (white point and primaries as x, y pairs,
// then the file's gamma), the standard space with a rendering intent, or an
// embedded profile.
enum : uint32_t {
    kQVImageColorSpaceCalibrated = 1,
    kQVImageColorSpaceStandard = 2,
    kQVImageColorSpaceEmbedded = 3,
};

struct QVImageColorSpace {
    uint32_t kind;
    double calibrated[9]; // white x, y, red x, y, green x, y, blue x, y, gamma
    uint32_t intent;
    const void* profile;
    uint32_t profile_size;
};
