// BMP reading and writing, and the raw exports. Every multi-byte field is
// little-endian; the fields are assembled from bytes here. Sizes read from
// the file are checked against the bytes left and the decode limit before
// anything is allocated for them.

#include "QVBMPImage.h"

#include "QVError.h"
#include "QVMemory.h"

#include <algorithm>
#include <new>
#include <string.h>

namespace {

// Decodes BMP data into 32-bit bitmaps and writes bitmaps out as BMP files, raw pixels or packed
// palette indices. The loader works in two steps that share its fields and the stream position:
// LoadHeader parses and checks the headers, then LoadFrames carries on from there with the colour
// table and the pixels, as plain rows or run lengths. The export functions send their bytes
// through a Writer, which keeps the first failure and the byte count. Index packing is shared by
// the BMP writer and the packed export.
enum : uint32_t {
    kCompressionNone = 0,
    kCompressionRLE8 = 1,
    kCompressionRLE4 = 2,
    kCompressionBitFields = 3,
};

constexpr uint32_t kFileHeaderSize = 14;

uint32_t Little16(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

uint32_t Little32(const uint8_t* p)
{
    // The halves are unsigned 32-bit values, so shifting the high one up to bit 31 is well
    // defined.
    return Little16(p) | Little16(p + 2) << 16;
}

// Moves the caller's pointer past the bytes written, so consecutive calls lay out consecutive
// fields.
void Put16(uint8_t*& p, uint32_t value)
{
    *p++ = uint8_t(value);
    *p++ = uint8_t(value >> 8);
}

void Put32(uint8_t*& p, uint32_t value)
{
    Put16(p, value & 0xFFFF);
    Put16(p, value >> 16);
}

bool Read(QVByteStream* stream, void* bytes, uint32_t count)
{
    return QVByteStreamReadBytes(bytes, count, stream) == kQVStreamStatusNormal;
}

// Fields that a shorter header lacks stay 0, as the loader starts with a zeroed record. Once
// ReadInfoHeader succeeds, height is positive and top_down alone carries the row order.
struct InfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height;
    uint16_t planes;
    uint16_t bit_count;
    uint32_t compression;
    uint32_t image_size;
    int32_t x_per_metre;
    int32_t y_per_metre;
    uint32_t colors_used;
    uint32_t colors_important;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
    uint32_t alpha_mask;
    bool top_down;
    bool core;
};

uint32_t TrailingZeros(uint32_t mask)
{
    // A zero mask has no set bit to stop the loop below.
    if (mask == 0) return 0;
    uint32_t shift = 0;
    while ((mask & 1) == 0) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

// Stretches a masked field to 0..255. For mask 0x7C00 the shift is 10 and the range 31, so a field
// of 31 gives 255 and one of 16 gives 16 * 255 / 31 = 131. A zero mask gives 0, with the divisor
// replaced by 1.
uint32_t MaskChannel(uint32_t value, uint32_t mask)
{
    uint32_t shift = TrailingZeros(mask), range = mask >> shift;
    return (((value & mask) >> shift) % 256 * 255 / (range != 0 ? range : 1)) & 255;
}

class QVBMPImageLoader final : public QVImageLoader {
public:
    QVBMPImageLoader(QVByteStream* stream, bool bare)
        : QVImageLoader(stream)
        , m_bare(bare)
    {
    }
    uint32_t GetFormatId() override { return kQVImageFormatBMP; }

protected:
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x, int32_t& r_hot_y,
        QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata) override;
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override;

private:
    bool ReadInfoHeader();
    bool ReadColorTable();
    bool ReadRows(QVImageBitmap* bitmap);
    bool ReadRunLengths(QVImageBitmap* bitmap);
    // Maps the r-th row in file order to its bitmap row. Bottom-up with height 10, file row 0 is
    // bitmap row 9. Callers keep r below the height, or the subtraction goes negative.
    uint32_t BitmapRow(uint64_t r) const
    {
        return m_info.top_down ? uint32_t(r) : uint32_t(m_info.height - 1 - int64_t(r));
    }

    bool m_bare;
    InfoHeader m_info {};
    // The stream position where loading began. The data offset counts from here, so a BMP may lie
    // inside a longer stream.
    int64_t m_start { 0 };
    // Stays 0 in the bare form, which has no file header to give it.
    uint32_t m_dataOffset { 0 };
    uint32_t m_table[256] {};
    uint32_t m_tableCount { 0 }; // the entries a pixel may use; 0 for no table
};

// Reads the size field first, as it decides the layout of the rest, then brings the variants to
// one form: masks filled in, height positive. On success the stream stands just after the header
// and any masks that follow it.
bool QVBMPImageLoader::ReadInfoHeader()
{
    QVByteStream* stream = GetStream();
    uint8_t b[124];
    if (!Read(stream, b, 4)) return false;
    InfoHeader& h = m_info;
    h.size = Little32(b);
    if (h.size == 12) {
        if (!Read(stream, b + 4, 8)) return false;
        h.core = true;
        // The dimensions are unsigned 16-bit values here, so this header cannot ask for top-down
        // rows.
        h.width = int32_t(Little16(b + 4));
        h.height = int32_t(Little16(b + 6));
        h.planes = uint16_t(Little16(b + 8));
        h.bit_count = uint16_t(Little16(b + 10));
    } else if (h.size == 40 || h.size == 52 || h.size == 56 || h.size == 108 || h.size == 124) {
        // Fields are parsed up to the alpha mask at most; the rest of a longer header is skipped,
        // 68 bytes for a size of 124.
        uint32_t fields = std::min<uint32_t>(h.size, 56);
        if (!Read(stream, b + 4, fields - 4)) return false;
        h.width = int32_t(Little32(b + 4));
        h.height = int32_t(Little32(b + 8));
        h.planes = uint16_t(Little16(b + 12));
        h.bit_count = uint16_t(Little16(b + 14));
        h.compression = Little32(b + 16);
        h.image_size = Little32(b + 20);
        h.x_per_metre = int32_t(Little32(b + 24));
        h.y_per_metre = int32_t(Little32(b + 28));
        h.colors_used = Little32(b + 32);
        h.colors_important = Little32(b + 36);
        if (h.size >= 52) {
            h.red_mask = Little32(b + 40);
            h.green_mask = Little32(b + 44);
            h.blue_mask = Little32(b + 48);
        }
        if (h.size >= 56) h.alpha_mask = Little32(b + 52);
        if (h.size > 56 && QVByteStreamSeekRelative(stream, h.size - 56) != kQVStreamStatusNormal)
            return false;
    } else {
        return false;
    }
    if (h.planes != 1) return false;
    // Plain 16-bit pixels become bit fields of five bits per channel, so ReadRows needs no case of
    // its own for them. The zero alpha mask makes them opaque.
    if (h.compression == kCompressionNone && h.bit_count == 16) {
        h.compression = kCompressionBitFields;
        h.red_mask = 0x7C00;
        h.green_mask = 0x03E0;
        h.blue_mask = 0x001F;
        h.alpha_mask = 0;
    } else if (h.compression == kCompressionBitFields && h.size == 40) {
        if (!Read(stream, b, 12)) return false;
        h.red_mask = Little32(b);
        h.green_mask = Little32(b + 4);
        h.blue_mask = Little32(b + 8);
    } else if (h.compression > kCompressionBitFields) {
        return false;
    }
    // Only the bit counts the rows are laid out for.
    switch (h.compression) {
    case kCompressionNone:
        if (h.bit_count != 1 && h.bit_count != 2 && h.bit_count != 4 && h.bit_count != 8
            && h.bit_count != 24 && h.bit_count != 32)
            return false;
        break;
    case kCompressionBitFields:
        if (h.bit_count != 16 && h.bit_count != 24 && h.bit_count != 32) return false;
        break;
    default:
        // Run lengths are decoded by the compression value, not the bit count, which here only
        // sizes the colour table. Above 8 bits no table is read and the runs set no pixels.
        if (h.bit_count == 0 || h.bit_count > 32) return false;
        break;
    }
    if (!h.core && h.height < 0) {
        // INT32_MIN has no positive counterpart, so negating it would overflow. A height of -480
        // becomes 480 with top_down set.
        if (h.height == INT32_MIN) return false;
        h.top_down = true;
        h.height = -h.height;
    }
    return h.width > 0 && h.height > 0;
}

bool QVBMPImageLoader::LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x,
    int32_t& r_hot_y, QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata&)
{
    QVByteStream* stream = GetStream();
    // Taken before anything is read, since the data offset is relative to the start of the file
    // header.
    m_start = QVByteStreamTell(stream);
    int32_t hot_x = 0, hot_y = 0;
    if (!m_bare) {
        uint8_t b[kFileHeaderSize];
        if (!Read(stream, b, kFileHeaderSize) || b[0] != 'B' || b[1] != 'M') return false;
        hot_x = int32_t(Little16(b + 6));
        hot_y = int32_t(Little16(b + 8));
        m_dataOffset = Little32(b + 10);
    }
    if (!ReadInfoHeader()) return false;
    // Checked at the header stage, so an oversized image is refused before LoadFrames allocates
    // anything.
    if (!QVImageSizeIsWithinLimit(uint32_t(m_info.width), uint32_t(m_info.height)))
        return QVErrorThrowOutOfMemory();
    r_width = uint32_t(m_info.width);
    r_height = uint32_t(m_info.height);
    r_hot_x = hot_x;
    r_hot_y = hot_y;
    r_name = nullptr;
    r_frame_count = 1;
    return true;
}

bool QVBMPImageLoader::ReadColorTable()
{
    if (m_info.bit_count > 8) return true;
    QVByteStream* stream = GetStream();
    // A count of 0 means the full table for the bit count: 16 entries at 4 bits. The core header
    // has no such field and always gets the full table.
    uint32_t entries
        = m_info.colors_used != 0 && !m_info.core ? m_info.colors_used : 1u << m_info.bit_count;
    uint32_t entry_size = m_info.core ? 3 : 4;
    // The count comes from the file and may be huge. The 64-bit product cannot wrap, and a table
    // longer than the stream fails before the loop.
    if (!QVByteStreamCanHold(stream, uint64_t(entries) * entry_size)) return false;
    uint8_t b[4];
    for (uint32_t index = 0; index < entries; index++) {
        if (!Read(stream, b, entry_size)) return false;
        // Entries past 256 are still read, to keep the stream position right, but not stored. The
        // fourth byte is ignored and each colour made opaque.
        if (index < 256)
            m_table[index] = 0xFF000000u | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
    }
    m_tableCount = std::min<uint32_t>(entries, 256);
    return true;
}

bool QVBMPImageLoader::ReadRows(QVImageBitmap* bitmap)
{
    QVByteStream* stream = GetStream();
    uint32_t width = bitmap->width, bits = m_info.bit_count;
    // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32 * 4 = 12
    // bytes. A size above 32 bits is refused because Read takes a 32-bit count.
    uint64_t row_size = (uint64_t(bits) * width + 31) / 32 * 4;
    if (row_size > UINT32_MAX || !QVByteStreamCanHold(stream, row_size * bitmap->height))
        return false;
    void* block;
    if (!QVMemoryAllocate(size_t(row_size), &block)) return false;
    auto* row = static_cast<uint8_t*>(block);
    bool bit_fields = m_info.compression == kCompressionBitFields;
    uint32_t bytes_per_pixel = (bits - 1) / 8 + 1;
    bool done = true;
    for (uint64_t r = 0; r < bitmap->height && done; r++) {
        done = Read(stream, row, uint32_t(row_size));
        // Leaves the loop rather than the method, so that the row buffer is still freed below.
        if (!done) break;
        uint32_t* out = QVImageBitmapRow(bitmap, BitmapRow(r));
        if (bit_fields) {
            for (uint32_t x = 0; x < width; x++) {
                const uint8_t* p = row + size_t(x) * bytes_per_pixel;
                uint32_t v = 0;
                for (uint32_t n = 0; n < bytes_per_pixel; n++)
                    v |= uint32_t(p[n]) << (8 * n);
                // Without an alpha mask the pixel is opaque, whatever its unused bits hold.
                uint32_t alpha = m_info.alpha_mask != 0 ? MaskChannel(v, m_info.alpha_mask) : 255;
                out[x] = alpha << 24 | MaskChannel(v, m_info.red_mask) << 16
                    | MaskChannel(v, m_info.green_mask) << 8 | MaskChannel(v, m_info.blue_mask);
            }
        } else if (bits <= 8) {
            uint32_t mask = (1u << bits) - 1;
            for (uint32_t x = 0; x < width; x++) {
                uint64_t bit = uint64_t(x) * bits;
                // The first pixel sits in the top bits. At 4 bits, pixel 0 is shifted by 4 and
                // pixel 1 by 8 - 4 - 4 = 0. An index past the stored table finds a zeroed entry,
                // as the mask keeps it within 255.
                uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
                out[x] = m_table[index];
            }
        } else {
            for (uint32_t x = 0; x < width; x++) {
                const uint8_t* p = row + size_t(x) * bytes_per_pixel;
                // In 32-bit pixels the fourth byte is skipped, not taken as alpha.
                out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        }
    }
    QVMemoryDeallocate(row);
    if (done && bit_fields && m_info.alpha_mask != 0) QVImageBitmapCheckTransparency(bitmap);
    return done;
}

// Succeeds only at the end-of-bitmap code; data that runs out earlier fails the whole image. The
// target must be cleared beforehand, since jumps and short lines leave pixels unset.
bool QVBMPImageLoader::ReadRunLengths(QVImageBitmap* bitmap)
{
    QVByteStream* stream = GetStream();
    bool four = m_info.compression == kCompressionRLE4;
    uint64_t x = 0, r = 0;
    // Runs and jumps may lead outside the bitmap. Such pixels and unknown indices are dropped, but
    // x still advances, so the rest of the run stays in step. The 64-bit x and r leave ample room
    // for this.
    auto set = [&](uint32_t index) {
        if (m_tableCount != 0 && index < m_tableCount && x < bitmap->width && r < bitmap->height)
            QVImageBitmapRow(bitmap, BitmapRow(r))[x] = m_table[index];
        x++;
    };
    uint8_t pair[2];
    for (;;) {
        if (!Read(stream, pair, 2)) return false;
        uint32_t count = pair[0], value = pair[1];
        if (count > 0) {
            // With 4-bit runs the two halves of the value alternate, high first: count 5 and value
            // 0x12 give 1, 2, 1, 2, 1.
            for (uint32_t n = 0; n < count; n++)
                set(four ? (n % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        // After a zero count the second byte is a code: 0 ends the line, 1 ends the bitmap, 2
        // moves right and down by the next two bytes, and 3 or more is a count of literal indices.
        if (value == 0) {
            r++;
            x = 0;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            uint8_t delta[2];
            if (!Read(stream, delta, 2)) return false;
            x += delta[0];
            r += delta[1];
        } else {
            uint32_t bytes = four ? (value + 1) / 2 : value;
            uint8_t data[256];
            // Literal data is padded to an even length: 5 indices at 4 bits take 3 bytes, and 4
            // are read. The largest case, 255 + 1, just fills the buffer.
            if (!Read(stream, data, bytes + bytes % 2)) return false;
            for (uint32_t n = 0; n < value; n++)
                set(four ? (n % 2 == 0 ? data[n / 2] >> 4 : data[n / 2] & 15) : data[n]);
        }
    }
}

bool QVBMPImageLoader::LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    if (!ReadColorTable()) return false;
    // Pixel data that starts beyond the table is read where it starts.
    if (!m_bare) {
        int64_t position = QVByteStreamTell(GetStream());
        int64_t data = m_start + int64_t(m_dataOffset);
        // Only a forward gap is skipped. An offset at or before the current position is ignored,
        // and the pixels are read right after the table.
        if (position >= 0 && data > position
            && QVByteStreamSeekRelative(GetStream(), data - position) != kQVStreamStatusNormal)
            return false;
    }
    // Uncompressed rows must all be there before the bitmap is made.
    bool run_lengths
        = m_info.compression == kCompressionRLE8 || m_info.compression == kCompressionRLE4;
    uint64_t row_size = (uint64_t(m_info.bit_count) * GetHeaderWidth() + 31) / 32 * 4;
    // Run-length data has no size known in advance, so only plain rows can be checked here.
    if (!run_lengths && !QVByteStreamCanHold(GetStream(), row_size * GetHeaderHeight()))
        return false;
    QVImageBitmapFrame* frames;
    if (!QVImageBitmapFramesCreate(1, frames)) return false;
    bool done = QVImageBitmapCreate(GetHeaderWidth(), GetHeaderHeight(), frames[0].bitmap);
    if (done) {
        // Gives the pixels that run-length data never reaches a defined value.
        QVImageBitmapClear(frames[0].bitmap);
        if (run_lengths) {
            done = ReadRunLengths(frames[0].bitmap);
            QVImageBitmapCheckTransparency(frames[0].bitmap);
        } else {
            done = ReadRows(frames[0].bitmap);
        }
    }
    if (!done) {
        // The outputs are set only on success, so a caller gets either the complete frame or
        // nothing.
        QVImageBitmapFramesDestroy(frames, 1);
        return false;
    }
    r_frames = frames;
    r_count = 1;
    return true;
}

// Writes through a stream, remembering the first failure.
struct Writer {
    QVByteStream* stream;
    uint64_t written { 0 };
    bool failed { false };

    // Does nothing after a failure, so a caller can issue a series of writes and test once at the
    // end. The stream takes 32-bit counts, so a larger block counts as a failure.
    void Write(const void* bytes, size_t count)
    {
        if (failed || count == 0) return;
        if (count > UINT32_MAX
            || QVByteStreamWriteBytes(bytes, uint32_t(count), stream) != kQVStreamStatusNormal) {
            failed = true;
            return;
        }
        written += count;
    }
    bool Finish(uint32_t& r_written) const
    {
        if (failed) return false;
        // The count is kept in 64 bits and reported as at most UINT32_MAX.
        r_written = uint32_t(std::min<uint64_t>(written, UINT32_MAX));
        return true;
    }
};

// The row's indices packed most significant bits first.
void PackRow(const uint8_t* indices, uint32_t width, uint32_t bits, uint8_t* out)
{
    for (uint32_t x = 0; x < width; x++) {
        uint64_t bit = uint64_t(x) * bits;
        // Bits are only ORed in, so the row must be zeroed first, and each index must fit in its
        // bits or it would spill into its neighbour. At 4 bits, indices 1 and 2 make 0x10 | 0x02 =
        // 0x12.
        out[bit / 8] |= uint8_t(indices[x] << (8 - bits - bit % 8));
    }
}

bool WriteBMP(const QVImageBitmap* bitmap, const QVImageIndexedBitmap* indexed, Writer& writer)
{
    uint32_t width = bitmap->width, height = bitmap->height;
    uint32_t colors = indexed != nullptr ? indexed->color_count : 0;
    // Three or four colours use 4 bits here, whereas the packed export has a 2-bit form. Without a
    // palette, 24-bit pixels are written and alpha is lost.
    uint32_t bits = indexed == nullptr ? 24 : colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
    uint64_t row_size = (uint64_t(bits) * width + 31) / 32 * 4;
    uint64_t image_size = row_size * height;
    // The two headers take 14 + 40 = 54 bytes and each colour 4, so with 16 colours the pixels
    // start at 118.
    uint64_t offset = 54 + 4 * uint64_t(colors);
    // Tested before the first write, so an image whose sizes do not fit the header fields leaves
    // the stream untouched.
    if (image_size + offset > UINT32_MAX || width > INT32_MAX || height > INT32_MAX) return false;
    uint8_t header[54];
    uint8_t* p = header;
    *p++ = 'B';
    *p++ = 'M';
    Put32(p, uint32_t(image_size + offset));
    Put32(p, 0);
    Put32(p, uint32_t(offset));
    Put32(p, 40);
    Put32(p, width);
    // A positive height declares bottom-up rows, which the loop below must match.
    Put32(p, height);
    Put16(p, 1);
    Put16(p, bits);
    Put32(p, 0);
    Put32(p, uint32_t(image_size));
    Put32(p, 0);
    Put32(p, 0);
    Put32(p, colors);
    Put32(p, 0);
    writer.Write(header, sizeof header);
    for (uint32_t index = 0; index < colors; index++) {
        const QVImagePaletteColor& c = indexed->palette[index];
        // Palette channels are 16 bits wide and the high byte is kept: 0xFFFF becomes 0xFF.
        uint8_t entry[4] = { uint8_t(c.blue >> 8), uint8_t(c.green >> 8), uint8_t(c.red >> 8), 0 };
        writer.Write(entry, 4);
    }
    void* block;
    if (!QVMemoryAllocate(size_t(std::max<uint64_t>(row_size, 1)), &block)) return false;
    auto* row = static_cast<uint8_t*>(block);
    // The unsigned counter is tested before it is lowered, so the body runs from height - 1 down
    // to 0 without wrapping.
    for (uint32_t r = height; r-- > 0 && !writer.failed;) {
        // Clears the padding bytes as well as the bits that PackRow ORs into.
        memset(row, 0, size_t(row_size));
        if (indexed != nullptr) {
            PackRow(indexed->pixels + size_t(r) * indexed->stride, width, bits, row);
        } else {
            const uint32_t* in = QVImageBitmapRow(bitmap, r);
            for (uint32_t x = 0; x < width; x++) {
                row[x * 3] = uint8_t(in[x]);
                row[x * 3 + 1] = uint8_t(in[x] >> 8);
                row[x * 3 + 2] = uint8_t(in[x] >> 16);
            }
        }
        writer.Write(row, size_t(row_size));
    }
    QVMemoryDeallocate(row);
    return !writer.failed;
}

} // namespace

QVImageLoader* QVBMPImageLoaderCreate(QVByteStream* stream, bool bare)
{
    QVImageLoader* loader = new (std::nothrow) QVBMPImageLoader(stream, bare);
    if (loader == nullptr) QVErrorThrowOutOfMemory();
    return loader;
}

bool QVImageDecodeDIB(QVByteStream* stream, QVImageBitmap*& r_bitmap)
{
    QVImageLoader* loader = QVBMPImageLoaderCreate(stream, true);
    if (loader == nullptr) return false;
    QVImageBitmapFrame* frames;
    uint32_t count;
    bool done = loader->TakeFrames(frames, count);
    // Destroyed before the result is looked at, so both outcomes free the loader.
    loader->Destroy();
    if (!done) return false;
    r_bitmap = frames[0].bitmap;
    // Takes the bitmap out of the frame, so that destroying the frames leaves it to the caller.
    frames[0].bitmap = nullptr;
    QVImageBitmapFramesDestroy(frames, count);
    return true;
}

bool QVImageExportBMP(const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written)
{
    QVImageIndexedBitmap* indexed = nullptr;
    if (!QVImageBitmapToIndexedExact(bitmap, false, indexed)) {
        // A failed conversion with no pending error means there is no exact palette, and the
        // export goes on in 24 bits. A pending error is a real failure and ends it.
        if (QVErrorIsPending()) return false;
        indexed = nullptr;
    }
    Writer writer { stream };
    bool done = WriteBMP(bitmap, indexed, writer);
    QVImageIndexedBitmapDestroy(indexed);
    return done && writer.Finish(r_written);
}

bool QVImageExportRawPixels(
    const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t format, uint32_t& r_written)
{
    // The shift of each of the four bytes in the pixel word.
    static const uint32_t kShifts[4][4]
        = { { 24, 16, 8, 0 }, { 24, 0, 8, 16 }, { 16, 8, 0, 24 }, { 0, 8, 16, 24 } };
    if (format < kQVImageRawARGB || format > kQVImageRawBGRA) return false;
    // The first format has the value 18, so 20 picks row 2, with shifts 16, 8, 0, 24: red, green,
    // blue, then alpha. The range test above keeps the index within the table.
    const uint32_t* shifts = kShifts[format - kQVImageRawARGB];
    void* block;
    if (!QVMemoryAllocate(std::max<size_t>(size_t(bitmap->width) * 4, 1), &block)) return false;
    auto* row = static_cast<uint8_t*>(block);
    Writer writer { stream };
    for (uint32_t y = 0; y < bitmap->height && !writer.failed; y++) {
        const uint32_t* in = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
            for (uint32_t n = 0; n < 4; n++)
                row[x * 4 + n] = uint8_t(in[x] >> shifts[n]);
        writer.Write(row, size_t(bitmap->width) * 4);
    }
    QVMemoryDeallocate(row);
    return writer.Finish(r_written);
}

bool QVImageExportIndexedPackedIndices(
    const QVImageIndexedBitmap* indexed, QVByteStream* stream, uint32_t& r_written)
{
    uint32_t count = indexed->color_count;
    uint32_t bits = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    // Rows end on a whole byte, not on four as in a BMP: 5 pixels at 2 bits are 10 bits, so 2
    // bytes.
    size_t row_size = (size_t(bits) * indexed->width + 7) / 8;
    void* block;
    if (!QVMemoryAllocate(std::max<size_t>(row_size, 1), &block)) return false;
    auto* row = static_cast<uint8_t*>(block);
    Writer writer { stream };
    for (uint32_t y = 0; y < indexed->height && !writer.failed; y++) {
        memset(row, 0, row_size);
        PackRow(indexed->pixels + size_t(y) * indexed->stride, indexed->width, bits, row);
        writer.Write(row, row_size);
    }
    QVMemoryDeallocate(row);
    return writer.Finish(r_written);
}

bool QVImageExportPackedIndices(
    const QVImageBitmap* bitmap, QVByteStream* stream, uint32_t& r_written)
{
    QVImageIndexedBitmap* indexed;
    if (!QVImageBitmapToIndexedExact(bitmap, false, indexed)) return false;
    bool done = QVImageExportIndexedPackedIndices(indexed, stream, r_written);
    QVImageIndexedBitmapDestroy(indexed);
    return done;
}

// Needs bits of 1, 2, 4 or 8, so that values never straddle bytes. Working in place is possible
// because value n comes from byte n / per_byte, which is never above n, so a write only hits bytes
// already used up.
void QVImageUnpackBits(
    uint8_t* destination, const uint8_t* packed, uint32_t count, uint32_t bits, bool msb_first)
{
    uint32_t mask = (1u << bits) - 1, per_byte = 8 / bits;
    for (uint32_t n = count; n-- > 0;) {
        uint32_t byte = packed[n / per_byte], slot = n % per_byte;
        // At 2 bits, value 5 is slot 1 of byte 1: the shift is 8 - 2 * 2 = 4 with msb_first,
        // otherwise 2 * 1 = 2.
        uint32_t shift = msb_first ? 8 - bits * (slot + 1) : bits * slot;
        destination[n] = uint8_t((byte >> shift) & mask);
    }
}
