// Netpbm reading and the PPM and PBM mask writers.

#include "QVNetPBMImage.h"

#include "QVBMPImage.h"

#include "QVCharRange.h"
#include "QVNumberForms.h"

#include "QVError.h"
#include "QVMemory.h"

#include <algorithm>
#include <new>
#include <stdio.h>
#include <string.h>

namespace {

// Reads the forms P1 to P6 into a single 32-bit bitmap frame and writes bitmaps out as P6 colour
// or a P4 mask. One buffered reader serves both the header tokens and the pixels, so bytes read
// ahead with the header reach the pixel code. Loading parses the header first, which fixes the
// type and maximum that the frame step needs; each row is then gathered, scaled in place to 8 bits
// and packed as opaque pixels. Both writers send a header and leave the row loop to a shared
// template that calls them back for each row.
bool IsWhitespace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

QVNetPBMReader::~QVNetPBMReader()
{
    QVMemoryDeallocate(m_buffer);
}

// Keeps the unread bytes at m_start up to m_end, and may move them to the front or read more
// behind them. A pointer into the buffer must therefore be recomputed after each call, as
// NextToken does with at.
bool QVNetPBMReader::Ensure(uint32_t count)
{
    uint32_t buffered = m_end - m_start;
    if (buffered >= count) return true;
    if (count > kCapacity) {
        // Tells an oversized request apart from the end of the data: both return false, but
        // NextToken accepts a token that the end of the data cuts off and refuses one that
        // outgrows the buffer.
        m_tooLong = true;
        return false;
    }
    if (m_buffer == nullptr) {
        void* block;
        if (!QVMemoryNew(kCapacity, &block)) return false;
        m_buffer = static_cast<uint8_t*>(block);
    }
    // Compacts only when the tail has no room for the request. With m_start at 250, 3 bytes
    // buffered and count 10, only 6 places remain, so the 3 bytes move to the front. The ranges
    // may overlap, hence memmove.
    if (kCapacity - m_start < count) {
        memmove(m_buffer, m_buffer + m_start, buffered);
        m_start = 0;
        m_end = buffered;
    }
    uint32_t read = 0;
    QVStreamStatus status
        = QVByteStreamReadAvailable(m_buffer + m_end, kCapacity - m_end, m_stream, read);
    m_end += read;
    // The end status is no failure by itself, because the last bytes may have arrived with it; the
    // count below decides.
    if (status != kQVStreamStatusNormal && status != kQVStreamStatusEnd) return false;
    return m_end - m_start >= count;
}

void QVNetPBMReader::SkipWhitespace()
{
    while (Ensure(1) && IsWhitespace(m_buffer[m_start]))
        m_start++;
}

bool QVNetPBMReader::NextToken(const char*& r_token, uint32_t& r_length)
{
    SkipWhitespace();
    m_tooLong = false;
    uint32_t length = 0;
    // Looks at one byte past the token so far, so the longest token accepted is 255 bytes: after
    // 256 the request for 257 sets m_tooLong.
    while (Ensure(length + 1)) {
        uint8_t* at = m_buffer + m_start + length;
        if (*at == '#') {
            // The comment through its line end leaves the buffer.
            bool ended = false;
            while (!ended && Ensure(length + 1)) {
                at = m_buffer + m_start + length;
                // Works on the buffered part of the comment only. When no line end is in it, all
                // of that part is cut and the loop asks for more, so a comment may be longer than
                // the buffer.
                uint32_t available = m_end - (m_start + length), cut = 0;
                while (cut < available && at[cut] != '\n' && at[cut] != '\r')
                    cut++;
                ended = cut < available;
                if (ended) cut++;
                memmove(at, at + cut, available - cut);
                m_end -= cut;
            }
            // The data ended inside the comment; the characters gathered before it still form a
            // token.
            if (!ended) break;
            continue;
        }
        if (IsWhitespace(*at)) break;
        length++;
    }
    if (m_tooLong || length == 0) return false;
    r_token = reinterpret_cast<const char*>(m_buffer + m_start);
    r_length = length;
    // The delimiter stays in the buffer. ReadPixels relies on this when it consumes one byte
    // before raw pixels.
    m_start += length;
    return true;
}

// Drains the buffer and refills it until count is met: from an empty buffer, 600 bytes may go as
// 256, 256 and 88. A count of 0 succeeds without reading, and a failure leaves the bytes already
// copied in the destination.
bool QVNetPBMReader::ReadBytes(void* destination, uint32_t count)
{
    auto* out = static_cast<uint8_t*>(destination);
    while (count > 0) {
        if (!Ensure(std::min(count, kCapacity))) return false;
        uint32_t taken = std::min(count, m_end - m_start);
        memcpy(out, m_buffer + m_start, taken);
        m_start += taken;
        out += taken;
        count -= taken;
    }
    return true;
}

void QVNetPBMScaleSamples(uint8_t* buffer, uint32_t maximum, uint32_t count)
{
    bool wide = maximum >= 256;
    for (uint32_t n = 0; n < count; n++) {
        // Sample n is read from byte n or from bytes 2n and 2n + 1, never behind the byte being
        // written, so working in place destroys no unread sample. With a maximum of 65535, the
        // bytes 0x80 0x00 give 32768 x 255 / 65535 = 127.
        int64_t v = wide ? int64_t(buffer[2 * n]) << 8 | buffer[2 * n + 1] : buffer[n];
        // A 1 in P1 and P4 means black, so it becomes 0 and a 0 becomes 255.
        if (maximum == 1) v = 1 - v;
        buffer[n] = uint8_t(uint64_t(v * 255 / int64_t(maximum)) & 255);
    }
}

namespace {

// Fails alike for a missing token and for one that is not an integer; r_value should be used only
// after true.
bool TokenToInteger(QVNetPBMReader& reader, int32_t& r_value)
{
    const char* token;
    uint32_t length;
    return reader.NextToken(token, length) && QVCharRangeToInteger({ token, length }, r_value);
}

// The header step creates the reader and the frame step goes on with it, so it has to live as long
// as the loader: its buffer may already hold the first pixels.
class QVNetPBMImageLoader final : public QVImageLoader {
public:
    explicit QVNetPBMImageLoader(QVByteStream* stream)
        : QVImageLoader(stream)
    {
    }
    uint32_t GetFormatId() override { return kQVImageFormatNetPBM; }

protected:
    ~QVNetPBMImageLoader() override { delete m_reader; }
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x, int32_t& r_hot_y,
        QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata) override;
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override;

private:
    bool ReadPixels(QVImageBitmap* bitmap, uint8_t* row, uint8_t* bits);

    QVNetPBMReader* m_reader { nullptr };
    uint32_t m_type { 0 };
    uint32_t m_maximum { 1 };
};

bool QVNetPBMImageLoader::LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x,
    int32_t& r_hot_y, QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata&)
{
    m_reader = new (std::nothrow) QVNetPBMReader(GetStream());
    if (m_reader == nullptr) return QVErrorThrowOutOfMemory();
    const char* token;
    uint32_t length;
    // The signature must be a token of its own, exactly two characters long.
    if (!m_reader->NextToken(token, length) || length != 2 || token[0] != 'P' || token[1] < '1'
        || token[1] > '6')
        return false;
    m_type = uint32_t(token[1] - '0');
    int32_t width, height, maximum = 1;
    if (!TokenToInteger(*m_reader, width) || !TokenToInteger(*m_reader, height)) return false;
    // P1 and P4 have no maximum field. Reading one there would swallow the first pixel data, so
    // maximum stays 1.
    if (m_type != 1 && m_type != 4 && !TokenToInteger(*m_reader, maximum)) return false;
    // The upper bound keeps a sample within two bytes. Checking the signs here also makes the
    // unsigned conversions below exact.
    if (width <= 0 || height <= 0 || maximum < 1 || maximum >= 65536) return false;
    m_maximum = uint32_t(maximum);
    // Checked before the size is reported, so LoadFrames works only with dimensions within the
    // decode limit.
    if (!QVImageSizeIsWithinLimit(uint32_t(width), uint32_t(height)))
        return QVErrorThrowOutOfMemory();
    r_width = uint32_t(width);
    r_height = uint32_t(height);
    r_hot_x = 0;
    r_hot_y = 0;
    r_name = nullptr;
    r_frame_count = 1;
    return true;
}

// The caller sizes row for one row as stored, and bits, used for P4 only, for one byte per pixel.
bool QVNetPBMImageLoader::ReadPixels(QVImageBitmap* bitmap, uint8_t* row, uint8_t* bits)
{
    uint32_t width = bitmap->width;
    uint32_t samples = m_type == 3 || m_type == 6 ? 3 : 1;
    uint32_t count = samples * width;
    bool wide = m_maximum >= 256;
    bool raw = m_type >= 4;
    uint32_t maximum = m_type == 1 || m_type == 4 ? 1 : m_maximum;
    uint8_t skipped;
    // Exactly one byte separates the header from raw pixels. Skipping whitespace in general would
    // lose pixels whose value happens to be a whitespace code.
    if (raw && !m_reader->ReadBytes(&skipped, 1)) return false;
    for (uint32_t y = 0; y < bitmap->height; y++) {
        uint8_t* values = row;
        if (m_type == 4) {
            // P4 rows are padded to whole bytes: a width of 10 takes 2 bytes, which are unpacked
            // to 10 values.
            if (!m_reader->ReadBytes(row, (width + 7) / 8)) return false;
            QVImageUnpackBits(bits, row, width, 1, true);
            values = bits;
        } else if (raw) {
            if (!m_reader->ReadBytes(row, count * (wide ? 2 : 1))) return false;
        } else {
            for (uint32_t n = 0; n < count; n++) {
                int32_t value;
                // The range check keeps each value within the one or two bytes stored below.
                if (!TokenToInteger(*m_reader, value) || value < 0 || uint32_t(value) > maximum)
                    return false;
                // Wide ASCII samples are stored high byte first, the layout of the raw form, so a
                // single scaling routine serves both: 300 becomes 1 and 44.
                if (wide) {
                    row[2 * n] = uint8_t(value >> 8);
                    row[2 * n + 1] = uint8_t(value);
                } else {
                    row[n] = uint8_t(value);
                }
            }
        }
        QVNetPBMScaleSamples(values, maximum, count);
        uint32_t* out = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < width; x++) {
            const uint8_t* p = values + x * samples;
            // The multiplication copies a grey value into all three colours: 0x80 gives
            // 0xFF808080.
            out[x] = samples == 1 ? 0xFF000000u | uint32_t(p[0]) * 0x010101u
                                  : 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    return true;
}

bool QVNetPBMImageLoader::LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    uint32_t width = GetHeaderWidth(), height = GetHeaderHeight();
    uint32_t samples = m_type == 3 || m_type == 6 ? 3 : 1;
    uint64_t sample_bits = m_type == 4 ? 1 : m_maximum >= 256 ? 16 : 8;
    // Computed in 64 bits and rounded up to whole bytes: a P6 row of 10 pixels with 16-bit samples
    // is 480 bits, or 60 bytes.
    uint64_t row_bytes = (samples * uint64_t(width) * sample_bits + 7) / 8;
    // Raw rows come whole from the stream; ASCII samples take a byte each
    // at least.
    uint64_t least = m_type >= 4 ? row_bytes * height : uint64_t(samples) * width * height;
    // Bytes in the reader's buffer have already left the stream, so they are not asked of it
    // again. The minimum keeps the unsigned subtraction from wrapping when the whole image is
    // buffered.
    least -= std::min<uint64_t>(least, m_reader->Buffered());
    // Runs before the bitmap is allocated, so a short file that claims a huge size fails without
    // that memory being taken.
    if (row_bytes > UINT32_MAX || !QVByteStreamCanHold(GetStream(), least)) return false;
    QVImageBitmapFrame* frames;
    if (!QVImageBitmapFramesCreate(1, frames)) return false;
    void *row = nullptr, *bits = nullptr;
    // Each step runs only if the one before succeeded. After a failure row or bits may still be
    // null when they reach the deallocation below, which is why both start as null.
    bool done = QVImageBitmapCreate(width, height, frames[0].bitmap)
        && QVMemoryAllocate(size_t(std::max<uint64_t>(row_bytes, samples * width)), &row)
        && (m_type != 4 || QVMemoryAllocate(width, &bits))
        && ReadPixels(frames[0].bitmap, static_cast<uint8_t*>(row), static_cast<uint8_t*>(bits));
    QVMemoryDeallocate(row);
    QVMemoryDeallocate(bits);
    if (!done) {
        QVImageBitmapFramesDestroy(frames, 1);
        return false;
    }
    r_frames = frames;
    r_count = 1;
    return true;
}

// Writes the header and then each row made by fill, stopping at the first
// failed write.
template<typename FillRow>
bool WriteNetPBM(QVByteStream* stream, const char* header, uint32_t row_bytes, uint32_t height,
    uint32_t& r_written, FillRow fill)
{
    uint32_t header_length = uint32_t(strlen(header));
    if (QVByteStreamWriteBytes(header, header_length, stream) != kQVStreamStatusNormal)
        return false;
    void* block;
    // A zero row size still asks for one byte. The header is already in the stream here, so a
    // failed allocation leaves it there.
    if (!QVMemoryAllocate(std::max<uint32_t>(row_bytes, 1), &block)) return false;
    auto* row = static_cast<uint8_t*>(block);
    bool done = true;
    for (uint32_t y = 0; y < height && done; y++) {
        fill(y, row);
        done = QVByteStreamWriteBytes(row, row_bytes, stream) == kQVStreamStatusNormal;
    }
    QVMemoryDeallocate(row);
    if (!done) return false;
    // Set only on success and capped at the 32-bit maximum. A P6 of 100 by 50 has a 14-byte header
    // and gives 14 + 300 x 50 = 15014.
    r_written
        = uint32_t(std::min<uint64_t>(header_length + uint64_t(row_bytes) * height, UINT32_MAX));
    return true;
}

} // namespace

QVImageLoader* QVNetPBMImageLoaderCreate(QVByteStream* stream)
{
    QVImageLoader* loader = new (std::nothrow) QVNetPBMImageLoader(stream);
    if (loader == nullptr) QVErrorThrowOutOfMemory();
    return loader;
}

bool QVImageDecodeNetPBM(QVByteStream* stream, QVImageBitmap*& r_bitmap)
{
    QVImageLoader* loader = QVNetPBMImageLoaderCreate(stream);
    if (loader == nullptr) return false;
    QVImageBitmapFrame* frames;
    uint32_t count;
    bool done = loader->TakeFrames(frames, count);
    // The loader goes whether or not the frames came; frames is read only after done has been
    // tested.
    loader->Destroy();
    if (!done) return false;
    r_bitmap = frames[0].bitmap;
    // Detaches the bitmap first, so that destroying the frames does not take the caller's result
    // with them.
    frames[0].bitmap = nullptr;
    QVImageBitmapFramesDestroy(frames, count);
    return true;
}

bool QVImageExportPPM(const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written)
{
    // Keeps the 32-bit row size below from wrapping; widths above 1431655765 are refused.
    if (uint64_t(bitmap->width) * 3 > UINT32_MAX) return false;
    char header[48];
    snprintf(header, sizeof header, "P6\n%u %u\n255\n", bitmap->width, bitmap->height);
    return WriteNetPBM(stream, header, bitmap->width * 3, bitmap->height, r_written,
        [&](uint32_t y, uint8_t* row) {
            const uint32_t* in = QVImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < bitmap->width; x++) {
                row[x * 3] = uint8_t(in[x] >> 16);
                row[x * 3 + 1] = uint8_t(in[x] >> 8);
                row[x * 3 + 2] = uint8_t(in[x]);
            }
        });
}

bool QVImageExportPBMMask(const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written)
{
    char header[48];
    snprintf(header, sizeof header, "P4\n%u %u\n", bitmap->width, bitmap->height);
    uint32_t row_bytes = (bitmap->width + 7) / 8;
    return WriteNetPBM(
        stream, header, row_bytes, bitmap->height, r_written, [&](uint32_t y, uint8_t* row) {
            // A one-row view that shares the caller's pixels, so the mask routine fills just the
            // current row and no mask of the whole image is needed.
            QVImageBitmap line = *bitmap;
            line.pixels = QVImageBitmapRow(bitmap, y);
            line.height = 1;
            QVImageBitmapMakeMask(&line, row, row_bytes, 0);
        });
}
