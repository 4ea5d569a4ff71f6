// Netpbm files: the loader (format id 8) of the six forms P1 to P6 over a
// small buffered token reader, the decoder of a mask file, and the PPM and
// PBM mask writers.
#pragma once

#include "QVImageLoader.h"

// Header tokens and raw data from a stream through a 256-byte buffer.
class QVNetPBMReader {
public:
    static constexpr uint32_t kCapacity = 256;

    explicit QVNetPBMReader(QVByteStream* stream)
        : m_stream(stream)
    {
    }
    ~QVNetPBMReader();
    QVNetPBMReader(const QVNetPBMReader&) = delete;
    QVNetPBMReader& operator=(const QVNetPBMReader&) = delete;

    // At least count bytes buffered from the start; false at the end of the
    // data or for more than the capacity.
    bool Ensure(uint32_t count);
    void SkipWhitespace();
    // The next token, whitespace-delimited, with "#" comments removed; valid
    // until the next call. Empty tokens and tokens longer than the buffer fail.
    bool NextToken(const char*& r_token, uint32_t& r_length);
    bool ReadBytes(void* destination, uint32_t count);
    // The bytes read from the stream and not yet delivered.
    uint32_t Buffered() const { return m_end - m_start; }

private:
    QVByteStream* m_stream;
    uint8_t* m_buffer { nullptr };
    uint32_t m_start { 0 };
    uint32_t m_end { 0 };
    bool m_tooLong { false };
};

// A new loader over the stream, or null when memory runs out.
QVImageLoader* QVNetPBMImageLoaderCreate(QVByteStream* stream);
// Decodes the netpbm file at the stream's position; the bitmap is the caller's.
bool QVImageDecodeNetPBM(QVByteStream* stream, QVImageBitmap*& r_bitmap);

// count samples in place to 8 bits: v x 255 / maximum (1 - v for a maximum
// of 1), 16-bit big-endian samples when the maximum is 256 or more.
void QVNetPBMScaleSamples(uint8_t* buffer, uint32_t maximum, uint32_t count);

// "P6" with 8-bit red, green, blue (alpha dropped).
bool QVImageExportPPM(const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written);
// "P4" with a set bit (black) where the pixel's alpha is above 0.
bool QVImageExportPBMMask(const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written);
