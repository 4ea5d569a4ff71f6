// The compressed image record: choosing an encoding, the run-length coders,
// colour planes and masks, and decompression into a bitmap.

#include "QVImageCompression.h"

#include "QVImageTransform.h"

#include "QVError.h"
#include "QVMemory.h"

#include <algorithm>
#include <string.h>
#include <utility>

namespace {

// Both coders use the same packets. A control byte of 1 to 127 is followed by that many literal
// units, and 128 plus n by a single unit to repeat n times. A count therefore has to fit in seven
// bits, which caps a packet at 127 units: a run of 300 equal bytes becomes runs of 127, 127 and
// 46.
constexpr uint32_t kMaxPacket = 127;
constexpr uint8_t kRunFlag = 128;

// A zero-filled foundation block, freed when it goes out of scope unless taken.
class Block {
public:
    // After Take this deallocates null, so a block that was handed out survives the scope. Every
    // early return in the coders below relies on this destructor for its cleanup.
    ~Block() { QVMemoryDeallocate(m_bytes); }
    // Call it once per object, since m_bytes is overwritten without freeing an earlier block. A
    // size of zero still requests one byte. The zero fill matters to callers: index nibbles and
    // plane bits are ORed in, and a stream that ends early leaves its tail at zero.
    bool Allocate(size_t size)
    {
        void* block;
        if (!QVMemoryAllocate(std::max<size_t>(size, 1), &block)) return false;
        memset(block, 0, std::max<size_t>(size, 1));
        m_bytes = static_cast<uint8_t*>(block);
        return true;
    }
    uint8_t* Get() const { return m_bytes; }
    uint8_t* Take() { return std::exchange(m_bytes, nullptr); }

private:
    uint8_t* m_bytes { nullptr };
};

// Shrinks the encoder's worst-case block to what it wrote and hands it out.
bool Finish(Block& block, size_t written, uint8_t*& r_stream, uint32_t& r_size)
{
    // Ownership moves only after the reallocation succeeds; until then the Block still frees the
    // bytes. An empty stream keeps one byte, so its size is 0 while it still has a block of its
    // own.
    void* shrunk;
    if (!QVMemoryReallocate(block.Get(), std::max<size_t>(written, 1), &shrunk)) return false;
    // The old address has been replaced by the shrunk block, so it is dropped here; otherwise the
    // destructor would free memory that the caller now holds.
    block.Take();
    r_stream = static_cast<uint8_t*>(shrunk);
    r_size = uint32_t(written);
    return true;
}

// The index counts words, not bytes. Copying through memcpy puts no alignment demand on the byte
// pointer.
inline uint32_t LoadWord(const uint8_t* words, size_t index)
{
    uint32_t word;
    memcpy(&word, words + index * 4, 4);
    return word;
}

// Writing by shifts gives the same stream on any byte order: 0xAARRGGBB goes out as AA, RR, GG,
// BB. The return value is the next free position, so calls can be chained.
inline uint8_t* StoreWordBigEndian(uint8_t* out, uint32_t word)
{
    out[0] = uint8_t(word >> 24);
    out[1] = uint8_t(word >> 16);
    out[2] = uint8_t(word >> 8);
    out[3] = uint8_t(word);
    return out + 4;
}

// The packet walk shared by both decoders: unit is 1 or 4 bytes; a 4-byte
// unit arrives most significant byte first and is stored as a native word.
bool DecodePackets(const uint8_t* stream, uint32_t size, uint8_t* out, uint32_t room, uint32_t unit)
{
    // A null stream is accepted when its size is 0; it decodes to nothing and leaves the output as
    // it was.
    if (size != 0 && stream == nullptr) return false;
    // Written never exceeds room and at never exceeds size, which keeps the unsigned subtractions
    // in the loop from wrapping. A stream that ends before the room is full still succeeds, so
    // callers clear the output first.
    size_t at = 0, written = 0;
    auto store = [&](const uint8_t* source) {
        if (unit == 1) {
            out[written] = source[0];
        } else {
            uint32_t word = uint32_t(source[0]) << 24 | uint32_t(source[1]) << 16
                | uint32_t(source[2]) << 8 | source[3];
            memcpy(out + written, &word, 4);
        }
        written += unit;
    };
    while (at < size) {
        uint8_t control = stream[at++];
        size_t count = control >= kRunFlag ? control - kRunFlag : control;
        // A run carries one unit whatever its count, a literal carries count units. With 4-byte
        // units, control 0x83 reads 4 bytes and writes 12, while control 0x03 reads 12 and writes
        // 12. Controls 0 and 128 have a count of zero and take up no further input.
        size_t needs = control >= kRunFlag ? (count != 0 ? unit : 0) : count * unit;
        // Output space and remaining input are both checked before the packet is stored, so a
        // truncated or oversized packet fails without touching memory outside either buffer.
        // Earlier packets stay written.
        if (room - written < count * unit || size - at < needs) return false;
        if (control >= kRunFlag) {
            for (size_t n = 0; n < count; n++)
                store(stream + at);
        } else {
            for (size_t n = 0; n < count; n++)
                store(stream + at + n * unit);
        }
        at += needs;
    }
    return true;
}

// Null signals failure. At least one entry is read even for a colour count of zero, so the source
// palette must have one.
QVImagePaletteColor* CopyPalette(const QVImageIndexedBitmap* indexed)
{
    void* palette;
    if (!QVMemoryAllocateCopy(indexed->palette,
            sizeof(QVImagePaletteColor) * std::max<uint32_t>(indexed->color_count, 1), &palette))
        return nullptr;
    return static_cast<QVImagePaletteColor*>(palette);
}

// The plane array and its sizes, zero-filled; the record frees every entry.
bool AllocatePlanes(QVImageCompressedData& record, uint32_t count)
{
    // The record is changed only once both arrays exist, so a failure leaves it without planes.
    // Existing arrays are not freed; call this on a record that has none.
    void *planes, *sizes;
    if (!QVMemoryNewArray(count, sizeof(uint8_t*), &planes)) return false;
    if (!QVMemoryNewArray(count, sizeof(uint32_t), &sizes)) {
        QVMemoryDeleteArray(planes);
        return false;
    }
    record.planes = static_cast<uint8_t**>(planes);
    record.plane_sizes = static_cast<uint32_t*>(sizes);
    // This count, and not the colour count, drives the freeing of the planes. The zeroed entries
    // let the record be destroyed when only some planes have been encoded.
    record.plane_count = count;
    return true;
}

bool EncodePlane(
    const uint8_t* plane, const QVImageIndexedBitmap* indexed, uint8_t*& r_stream, uint32_t& r_size)
{
    // The plane's row length is already a multiple of four, so the rows are encoded directly,
    // without a padded copy.
    return QVImageRLE8EncodeRows(
        plane, QVImageMaskRowBytes(indexed->width), indexed->height, r_stream, r_size);
}

// The 4- or 8-bit index stream of an image of 9 to 256 colours, the last
// colour renumbered onto the transparent index's slot.
bool EncodeIndices(const QVImageIndexedBitmap* indexed, uint32_t colors, uint32_t transparent,
    QVImageCompressedData& record)
{
    // The decoder makes the same choice from the record's colour count, so the limit of 16 must
    // match in both places. The transparent entry is not counted: 16 colours and a transparent
    // index still fit in nibbles, because index 16 is renumbered away.
    bool nibbles = colors <= 16;
    uint32_t width = indexed->width, row_length = nibbles ? (width + 1) / 2 : width;
    Block packed;
    if (!packed.Allocate(size_t(row_length) * indexed->height)) return false;
    bool has_transparent = transparent != kQVImageNoTransparentIndex;
    // Transparent pixels need no index of their own, as the mask hides them. With 16 colours and
    // transparent index 3, pixels of index 16 become 3 and share that value with the transparent
    // ones. If the transparent index is itself the last, its pixels become 0.
    uint8_t last = has_transparent && transparent != colors ? uint8_t(transparent) : 0;
    for (uint32_t y = 0; y < indexed->height; y++) {
        const uint8_t* in = indexed->pixels + size_t(y) * indexed->stride;
        uint8_t* out = packed.Get() + size_t(y) * row_length;
        for (uint32_t x = 0; x < width; x++) {
            uint8_t index = in[x] == colors ? last : in[x];
            if (nibbles) {
                // The even pixel takes the low half of the byte and the odd one the high half:
                // indices 3 and 10 give 0xA3. An odd width leaves the last high half zero.
                out[x / 2] |= uint8_t((index & 0x0F) << ((x & 1) * 4));
            } else {
                out[x] = index;
            }
        }
    }
    return QVImageRLE8Encode(packed.Get(), row_length * indexed->height, record.data, record.size);
}

// Used for up to 8 colours: one bit plane per colour, with the transparent index's plane turned
// into the mask. On failure the planes already encoded stay in the record, which Compress
// destroys.
bool CompressPlanes(const QVImageIndexedBitmap* indexed, uint32_t colors, uint32_t transparent,
    QVImageCompressedData& record)
{
    uint32_t count = indexed->color_count;
    uint8_t* block;
    uint32_t row_length;
    if (!QVImageIndexedBitmapToPlanes(indexed, 0, count, block, row_length)) return false;
    size_t plane_bytes = size_t(row_length) * indexed->height;
    bool done = AllocatePlanes(record, count);
    bool has_transparent = transparent != kQVImageNoTransparentIndex;
    if (done && has_transparent) {
        // The plane has 1 where a pixel is transparent, but a mask has 1 where it is opaque, so
        // every bit is inverted before encoding, including the padding bits past the width.
        uint8_t* plane = block + plane_bytes * transparent;
        for (size_t n = 0; n < plane_bytes; n++)
            plane[n] = uint8_t(~plane[n]);
    }
    for (uint32_t index = 0; done && index < count; index++)
        done = EncodePlane(
            block + plane_bytes * index, indexed, record.planes[index], record.plane_sizes[index]);
    QVMemoryDeallocate(block);
    if (!done) return false;
    // Pointers move by exchange, so each stream has one owner and is freed once. With four entries
    // and transparent index 1, plane 1 becomes the mask, plane 3 moves to slot 1 and slot 3 is
    // left null. The plane count stays 4 while the record's colour count becomes 3.
    if (has_transparent) {
        record.mask = std::exchange(record.planes[transparent], nullptr);
        record.mask_size = std::exchange(record.plane_sizes[transparent], 0);
        if (transparent != colors) {
            record.planes[transparent] = std::exchange(record.planes[colors], nullptr);
            record.plane_sizes[transparent] = std::exchange(record.plane_sizes[colors], 0);
        }
    }
    return true;
}

bool CompressIndexedInto(const QVImageIndexedBitmap* indexed, QVImageCompressedData& record)
{
    bool has_transparent = QVImageIndexedBitmapHasTransparentIndex(indexed);
    uint32_t transparent
        = has_transparent ? indexed->transparent_index : kQVImageNoTransparentIndex;
    // Colours are counted without the transparent entry, so this is also the highest index in use
    // when there is one. The count picks the form: 9 or more gives an index stream, fewer gives
    // planes.
    uint32_t colors = indexed->color_count - (has_transparent ? 1 : 0);
    record.width = indexed->width;
    record.height = indexed->height;
    record.depth = 8;
    uint32_t row_length = QVImageMaskRowBytes(indexed->width);
    // The single plane keeps the record in the plane form. A colour count of 0 would make the
    // decoder read it as 32-bit data.
    if (colors == 0 && has_transparent) {
        // Every pixel is transparent: an all-zero mask, and one plane like it.
        Block zeros;
        if (!zeros.Allocate(size_t(row_length) * indexed->height)
            || !QVImageRLE8EncodeRows(
                zeros.Get(), row_length, indexed->height, record.mask, record.mask_size)
            || !AllocatePlanes(record, 1))
            return false;
        // The plane needs its own block rather than a shared pointer, because destroying the
        // record frees mask and planes separately.
        void* copy;
        if (!QVMemoryAllocateCopy(record.mask, std::max<uint32_t>(record.mask_size, 1), &copy))
            return false;
        record.planes[0] = static_cast<uint8_t*>(copy);
        record.plane_sizes[0] = record.mask_size;
    } else if (colors >= 9) {
        // Index streams say nothing about transparency, so a transparent image also gets a mask,
        // made from the inverted plane of that one index.
        if (!EncodeIndices(indexed, colors, transparent, record)) return false;
        if (has_transparent) {
            uint8_t* block;
            uint32_t plane_row;
            if (!QVImageIndexedBitmapToPlanes(indexed, transparent, 1, block, plane_row))
                return false;
            size_t bytes = size_t(plane_row) * indexed->height;
            for (size_t n = 0; n < bytes; n++)
                block[n] = uint8_t(~block[n]);
            bool done = QVImageRLE8EncodeRows(
                block, plane_row, indexed->height, record.mask, record.mask_size);
            QVMemoryDeallocate(block);
            if (!done) return false;
        }
    } else if (!CompressPlanes(indexed, colors, transparent, record)) {
        return false;
    }
    record.palette = CopyPalette(indexed);
    if (record.palette == nullptr) return false;
    // The palette must follow the renumbering of the indices and planes: the last colour moves
    // into the transparent slot, and the transparent entry ends up just past the colour count,
    // where the decoder doesn't look.
    if (has_transparent && transparent != colors)
        std::swap(record.palette[transparent], record.palette[colors]);
    record.color_count = colors == 0 && has_transparent ? 1 : colors;
    return true;
}

bool CompressTrueColor(const QVImageBitmap* bitmap, QVImageCompressedData& record)
{
    record.width = bitmap->width;
    record.height = bitmap->height;
    record.depth = 32;
    // A colour count of zero is what tells the decoder that the data is 32-bit words.
    record.color_count = 0;
    // The stream covers stride x height bytes and DecodeInto expects the stride of a freshly
    // created bitmap, so the source stride must be 4 x width for the two to agree.
    if (!QVImageRLE32Encode(
            bitmap->pixels, bitmap->stride * bitmap->height, record.data, record.size))
        return false;
    // This trusts the cached flag, so it must be up to date: a stale false drops the mask, and the
    // image then decodes as opaque.
    if (!bitmap->has_transparency) return true;
    uint32_t row_length = QVImageMaskRowBytes(bitmap->width);
    Block mask;
    if (!mask.Allocate(size_t(row_length) * bitmap->height)) return false;
    // Threshold 0 sets the bit for any pixel that is not fully transparent, partial alpha
    // included.
    QVImageBitmapMakeMask(bitmap, mask.Get(), row_length, 0);
    return QVImageRLE8EncodeRows(
        mask.Get(), row_length, bitmap->height, record.mask, record.mask_size);
}

// Creates the record, lets fill complete it, and destroys it if that fails, whatever was filled in
// by then. The caller's pointer is written only on success. The source travels as an untyped
// pointer so that one function pointer type serves both kinds of bitmap.
bool Compress(QVImageCompressedData*& r_record, bool (*fill)(const void*, QVImageCompressedData&),
    const void* source)
{
    QVImageCompressedData* record;
    if (!QVImageCompressedDataCreate(record)) return false;
    if (!fill(source, *record)) {
        QVImageCompressedDataDestroy(record);
        return false;
    }
    r_record = record;
    return true;
}

// What the record's sizes promise, checked before anything is allocated.
bool IsDecodable(const QVImageCompressedData* record)
{
    if (record == nullptr || record->compression != kQVImageCompressionOwn) return false;
    if (!QVImageSizeIsWithinLimit(record->width, record->height)) return false;
    if (record->color_count > kQVImagePaletteSize) return false;
    if (record->color_count != 0 && record->palette == nullptr) return false;
    if ((record->size != 0 && record->data == nullptr)
        || (record->mask_size != 0 && record->mask == nullptr))
        return false;
    // Only 1 to 8 colours are stored as planes. There may be more planes than colours, as a
    // transparent image leaves an empty slot. A null plane is accepted with size 0 and paints
    // nothing.
    if (record->color_count >= 1 && record->color_count <= 8) {
        if (record->planes == nullptr || record->plane_sizes == nullptr
            || record->plane_count < record->color_count)
            return false;
        for (uint32_t index = 0; index < record->color_count; index++)
            if (record->planes[index] == nullptr && record->plane_sizes[index] != 0) return false;
    }
    return true;
}

void FillIndices(QVImageBitmap* bitmap, const QVImageCompressedData* record, const uint8_t* indices)
{
    // The table covers all 256 byte values, so an index beyond the colour count in a damaged
    // stream yields a zero word instead of a read past the palette.
    uint32_t table[kQVImagePaletteSize] = {};
    for (uint32_t index = 0; index < record->color_count; index++)
        table[index] = QVImagePaletteColorToPixel(record->palette[index]);
    for (uint32_t y = 0; y < bitmap->height; y++) {
        uint32_t* out = QVImageBitmapRow(bitmap, y);
        const uint8_t* in = indices + size_t(y) * bitmap->width;
        for (uint32_t x = 0; x < bitmap->width; x++)
            out[x] = table[in[x]];
    }
}

bool DecodeIndices(QVImageBitmap* bitmap, const QVImageCompressedData* record)
{
    uint32_t width = bitmap->width, height = bitmap->height;
    bool nibbles = record->color_count <= 16;
    uint32_t row_length = nibbles ? (width + 1) / 2 : width;
    // One byte a pixel is enough for either form, since a nibble row of (width + 1) / 2 bytes is
    // no longer than width. The size check in IsDecodable has already bounded the product.
    uint32_t room = width * height;
    Block indices;
    if (!indices.Allocate(room)
        || !QVImageRLE8Decode(record->data, record->size, indices.Get(), room))
        return false;
    uint8_t* bytes = indices.Get();
    if (nibbles) {
        // In place, from the last row and the last pixel back, so that no
        // packed byte is overwritten before it is read.
        for (uint32_t y = height; y-- > 0;)
            for (uint32_t x = width; x-- > 0;) {
                uint8_t pair = bytes[size_t(y) * row_length + x / 2];
                bytes[size_t(y) * width + x] = (x & 1) != 0 ? pair >> 4 : pair & 0x0F;
            }
    }
    FillIndices(bitmap, record, bytes);
    return true;
}

bool DecodePlanes(QVImageBitmap* bitmap, const QVImageCompressedData* record)
{
    uint32_t row_length = QVImageMaskRowBytes(bitmap->width);
    uint32_t room = row_length * bitmap->height;
    Block plane;
    if (!plane.Allocate(room)) return false;
    for (uint32_t index = 0; index < record->color_count; index++) {
        // Each plane starts from zero; if its stream ends early, bits left from the previous
        // colour would otherwise be painted in this one.
        memset(plane.Get(), 0, room);
        if (!QVImageRLE8DecodeRows(record->planes[index], record->plane_sizes[index], row_length,
                bitmap->height, plane.Get(), room))
            return false;
        // Only set bits are painted, so the colours build up over the cleared bitmap. Where planes
        // overlap, the later colour wins.
        QVImageBitmapFillFromPlane(
            bitmap, plane.Get(), row_length, QVImagePaletteColorToPixel(record->palette[index]));
    }
    return true;
}

bool DecodeInto(QVImageBitmap* bitmap, const QVImageCompressedData* record)
{
    // A new bitmap's pixels are unspecified, and a short stream or a pixel in no plane leaves some
    // unwritten.
    QVImageBitmapClear(bitmap);
    uint32_t count = record->color_count;
    bool decoded = count == 0 ? QVImageRLE32Decode(
                       record->data, record->size, bitmap->pixels, bitmap->stride * bitmap->height)
        : count >= 9 ? DecodeIndices(bitmap, record)
                     : DecodePlanes(bitmap, record);
    if (!decoded) return false;
    // The pointer decides, not the mask size: a record without a mask is an opaque image.
    if (record->mask == nullptr) {
        QVImageBitmapSetAlpha(bitmap, 255);
        return true;
    }
    uint32_t row_length = QVImageMaskRowBytes(bitmap->width);
    uint32_t room = row_length * bitmap->height;
    Block mask;
    if (!mask.Allocate(room)
        || !QVImageRLE8DecodeRows(
            record->mask, record->mask_size, row_length, bitmap->height, mask.Get(), room))
        return false;
    QVImageMaskToAlpha(
        bitmap->pixels, bitmap->stride, mask.Get(), row_length, 0, bitmap->width, bitmap->height);
    // The mask is applied through the bare pixel pointer, which cannot update the bitmap's
    // transparency flags, so they are recomputed here.
    QVImageBitmapCheckTransparency(bitmap);
    return true;
}

} // namespace

uint32_t QVImageMaskRowBytes(uint32_t width)
{
    // Rounds the bits up to whole bytes, then the bytes up to a multiple of four. Width 33 needs 5
    // bytes and gets 8; width 1 gets 4.
    return ((width + 7) / 8 + 3) & ~3u;
}

bool QVImageBufferReallocate(void* block, size_t new_size, void*& r_block)
{
    return QVMemoryReallocate(block, new_size, &r_block);
}

bool QVImageCompressedDataCreate(QVImageCompressedData*& r_record)
{
    void* record;
    if (!QVMemoryNew(sizeof(QVImageCompressedData), &record)) return false;
    // Zeroing lets the record be destroyed at any stage of filling. It also supplies the
    // compression field for records made by Compress, which doesn't set it.
    memset(record, 0, sizeof(QVImageCompressedData));
    r_record = static_cast<QVImageCompressedData*>(record);
    return true;
}

void QVImageCompressedDataDestroy(QVImageCompressedData* record)
{
    if (record == nullptr) return;
    QVMemoryDeallocate(record->data);
    if (record->planes != nullptr) {
        // Runs over the plane count, which can exceed the colour count; some entries may be null
        // where a plane was moved to the mask or to another slot.
        for (uint32_t index = 0; index < record->plane_count; index++)
            QVMemoryDeallocate(record->planes[index]);
        QVMemoryDeleteArray(record->planes);
    }
    QVMemoryDeleteArray(record->plane_sizes);
    QVMemoryDeallocate(record->palette);
    QVMemoryDeallocate(record->mask);
    QVMemoryDelete(record);
}

namespace {

bool CopyBlock(const void* block, uint32_t size, void*& r_copy)
{
    // An absent or empty block counts as a successful copy that yields null, so the result is set
    // on every path.
    r_copy = nullptr;
    return block == nullptr || size == 0 || QVMemoryAllocateCopy(block, size, &r_copy);
}

} // namespace

bool QVImageCompressedDataCopy(const QVImageCompressedData* record, QVImageCompressedData*& r_copy)
{
    QVImageCompressedData* copy;
    if (!QVImageCompressedDataCreate(copy)) return false;
    copy->compression = record->compression;
    copy->width = record->width;
    copy->height = record->height;
    copy->depth = record->depth;
    copy->color_count = record->color_count;
    copy->size = record->size;
    copy->mask_size = record->mask_size;
    void *data = nullptr, *mask = nullptr, *palette = nullptr;
    // Sized by the colour count, so the transparent entry that compression leaves past the last
    // colour is not carried over.
    const uint32_t palette_size = record->palette != nullptr
        ? uint32_t(sizeof(QVImagePaletteColor)) * std::max<uint32_t>(record->color_count, 1)
        : 0;
    // After the first failure the remaining copies are skipped and their pointers stay null, so
    // destroying the copy frees just what was made.
    bool done = CopyBlock(record->data, record->size, data);
    copy->data = static_cast<uint8_t*>(data);
    done = done && CopyBlock(record->mask, record->mask_size, mask);
    copy->mask = static_cast<uint8_t*>(mask);
    done = done && CopyBlock(record->palette, palette_size, palette);
    copy->palette = static_cast<QVImagePaletteColor*>(palette);
    if (done && record->planes != nullptr && record->plane_count != 0) {
        done = AllocatePlanes(*copy, record->plane_count);
        for (uint32_t index = 0; done && index < record->plane_count; index++) {
            void* plane;
            const uint32_t size = record->plane_sizes != nullptr ? record->plane_sizes[index] : 0;
            done = CopyBlock(record->planes[index], size, plane);
            copy->planes[index] = static_cast<uint8_t*>(plane);
            // A plane that was not copied gets size 0, which keeps the pair consistent for the
            // null plane check in IsDecodable.
            copy->plane_sizes[index] = plane != nullptr ? size : 0;
        }
    }
    if (!done) {
        QVImageCompressedDataDestroy(copy);
        return false;
    }
    r_copy = copy;
    return true;
}

bool QVImageCompress(const QVImageBitmap* bitmap, QVImageCompressedData*& r_record)
{
    QVImageIndexedBitmap* indexed;
    // Up to 256 colours without partial alpha go through the indexed form; anything else is coded
    // as 32-bit words. With false, the transparent entry takes its place by order of first
    // appearance, so it can sit anywhere in the palette, hence the renumbering during compression.
    if (QVImageBitmapToIndexedExact(bitmap, false, indexed)) {
        bool done = QVImageCompressIndexed(indexed, r_record);
        QVImageIndexedBitmapDestroy(indexed);
        return done;
    }
    return Compress(
        r_record,
        [](const void* source, QVImageCompressedData& record) {
            return CompressTrueColor(static_cast<const QVImageBitmap*>(source), record);
        },
        bitmap);
}

bool QVImageCompressIndexed(const QVImageIndexedBitmap* indexed, QVImageCompressedData*& r_record)
{
    return Compress(
        r_record,
        [](const void* source, QVImageCompressedData& record) {
            return CompressIndexedInto(static_cast<const QVImageIndexedBitmap*>(source), record);
        },
        indexed);
}

bool QVImageDecompress(const QVImageCompressedData* record, QVImageBitmap*& r_bitmap)
{
    // Sizes and pointers are checked before the bitmap is created. The caller's pointer is written
    // only when decoding has fully succeeded.
    if (!IsDecodable(record)) return false;
    QVImageBitmap* bitmap;
    if (!QVImageBitmapCreate(record->width, record->height, bitmap)) return false;
    if (!DecodeInto(bitmap, record)) {
        QVImageBitmapDestroy(bitmap);
        return false;
    }
    r_bitmap = bitmap;
    return true;
}

bool QVImageRLE32Encode(const void* words, uint32_t length, uint8_t*& r_stream, uint32_t& r_size)
{
    const auto* in = static_cast<const uint8_t*>(words);
    // The length is in bytes; up to three trailing bytes that don't make a whole word are left
    // out.
    size_t count = length / 4;
    // Every word in literals: a control byte per 127 words, one more for a lone last word.
    size_t worst = count * 4 + count / kMaxPacket + 2;
    Block block;
    // Three different words take 02 A B 01 C, 14 bytes, which is just the bound of 12 + 0 + 2. The
    // encoding loop doesn't check for space, so this size must cover every input.
    if (!block.Allocate(std::max<size_t>(size_t(length) + length / kMaxPacket, worst)))
        return false;
    uint8_t* out = block.Get();
    size_t at = 0;
    while (at < count) {
        uint32_t word = LoadWord(in, at);
        if (at + 1 < count && LoadWord(in, at + 1) == word) {
            size_t run = 2;
            while (run < kMaxPacket && at + run < count && LoadWord(in, at + run) == word)
                run++;
            *out++ = uint8_t(kRunFlag + run);
            out = StoreWordBigEndian(out, word);
            at += run;
            continue;
        }
        // The last word never joins a literal begun before it.
        size_t literal = 1;
        // The literal ends before a pair of equal words, leaving them for a run. The first word
        // needs no test, having already been found to differ from its successor or to be the last.
        while (literal < kMaxPacket && at + literal + 1 < count
            && LoadWord(in, at + literal) != LoadWord(in, at + literal + 1))
            literal++;
        *out++ = uint8_t(literal);
        for (size_t n = 0; n < literal; n++)
            out = StoreWordBigEndian(out, LoadWord(in, at + n));
        at += literal;
    }
    return Finish(block, size_t(out - block.Get()), r_stream, r_size);
}

bool QVImageRLE32Decode(const uint8_t* stream, uint32_t size, void* pixels, uint32_t room)
{
    // Room is rounded down to whole words, so a last partial word of the buffer is not written.
    return DecodePackets(stream, size, static_cast<uint8_t*>(pixels), room & ~3u, 4);
}

bool QVImageRLE8Encode(const uint8_t* bytes, uint32_t length, uint8_t*& r_stream, uint32_t& r_size)
{
    Block block;
    // The costliest pattern is a lone byte before each pair: 7 9 9 becomes 01 07 82 09, four bytes
    // for three. Half as much again covers that, and the constants cover very short input.
    if (!block.Allocate(std::max<size_t>(size_t(length) + length / 2, 2) + 2)) return false;
    uint8_t* out = block.Get();
    size_t at = 0;
    while (at < length) {
        uint8_t byte = bytes[at];
        if (at + 1 < length && bytes[at + 1] == byte) {
            size_t run = 2;
            while (run < kMaxPacket && at + run < length && bytes[at + run] == byte)
                run++;
            *out++ = uint8_t(kRunFlag + run);
            *out++ = byte;
            at += run;
            continue;
        }
        // A literal stops where a pair of equal bytes begins; the last byte joins it.
        size_t literal = 1;
        // For 5 6 7 7 the literal stops after 6, giving 02 05 06 82 07.
        while (literal < kMaxPacket && at + literal < length
            && !(at + literal + 1 < length && bytes[at + literal] == bytes[at + literal + 1]))
            literal++;
        *out++ = uint8_t(literal);
        memcpy(out, bytes + at, literal);
        out += literal;
        at += literal;
    }
    return Finish(block, size_t(out - block.Get()), r_stream, r_size);
}

bool QVImageRLE8Decode(const uint8_t* stream, uint32_t size, uint8_t* bytes, uint32_t room)
{
    return DecodePackets(stream, size, bytes, room, 1);
}

bool QVImageRLE8EncodeRows(const uint8_t* rows, uint32_t row_length, uint32_t row_count,
    uint8_t*& r_stream, uint32_t& r_size)
{
    // Rows are coded as if padded to four bytes: three rows of 5 bytes are coded as 24.
    // QVImageRLE8DecodeRows must apply the same rounding, or rows after the first would shift.
    uint64_t padded = (uint64_t(row_length) + 3) & ~uint64_t(3);
    // The coder takes a 32-bit length, so the padded total is computed in 64 bits and refused if
    // it doesn't fit.
    if (padded * row_count > UINT32_MAX) return QVErrorThrowOutOfMemory();
    if (padded == row_length)
        return QVImageRLE8Encode(rows, row_length * row_count, r_stream, r_size);
    Block buffer;
    // The zero-filled buffer gives the padding bytes a defined value, so equal rows give equal
    // streams.
    if (!buffer.Allocate(size_t(padded) * row_count)) return false;
    for (uint32_t row = 0; row < row_count; row++)
        memcpy(buffer.Get() + size_t(row) * padded, rows + size_t(row) * row_length, row_length);
    return QVImageRLE8Encode(buffer.Get(), uint32_t(padded * row_count), r_stream, r_size);
}

bool QVImageRLE8DecodeRows(const uint8_t* stream, uint32_t size, uint32_t row_length,
    uint32_t row_count, uint8_t* bytes, uint32_t room)
{
    uint64_t padded = (uint64_t(row_length) + 3) & ~uint64_t(3);
    // Room is measured in unpadded rows, the form in which the caller receives them.
    if (uint64_t(row_length) * row_count > room) return false;
    if (padded == row_length) return QVImageRLE8Decode(stream, size, bytes, room);
    // The padded buffer can be larger than the caller's, so it is held to the decode limit before
    // it is allocated.
    if (padded * row_count > QVImageGetDecodeLimit()) return false;
    Block buffer;
    if (!buffer.Allocate(size_t(padded) * row_count)
        || !QVImageRLE8Decode(stream, size, buffer.Get(), uint32_t(padded * row_count)))
        return false;
    for (uint32_t row = 0; row < row_count; row++)
        memcpy(bytes + size_t(row) * row_length, buffer.Get() + size_t(row) * padded, row_length);
    return true;
}

bool QVImageIndexedBitmapToPlanes(const QVImageIndexedBitmap* indexed, uint32_t first_index,
    uint32_t index_count, uint8_t*& r_planes, uint32_t& r_row_length)
{
    uint32_t row_length = QVImageMaskRowBytes(indexed->width);
    size_t plane_bytes = size_t(row_length) * indexed->height;
    // Each index asked for costs a whole plane, so the total is checked in 64 bits against the
    // decode limit before the planes are allocated as one block.
    if (uint64_t(plane_bytes) * index_count > QVImageGetDecodeLimit())
        return QVErrorThrowOutOfMemory();
    Block planes;
    if (!planes.Allocate(plane_bytes * index_count)) return false;
    for (uint32_t y = 0; y < indexed->height; y++) {
        const uint8_t* in = indexed->pixels + size_t(y) * indexed->stride;
        for (uint32_t x = 0; x < indexed->width; x++) {
            uint32_t index = in[x];
            // Testing the lower bound first keeps the unsigned subtraction from wrapping. Pixels
            // outside the index range set no bit in any plane.
            if (index < first_index || index - first_index >= index_count) continue;
            // The leftmost pixel is the highest bit: x = 10 falls in byte 1 with mask 0x20. One
            // pass over the pixels fills all planes.
            planes.Get()[plane_bytes * (index - first_index) + size_t(y) * row_length + x / 8]
                |= uint8_t(0x80 >> (x & 7));
        }
    }
    r_planes = planes.Take();
    r_row_length = row_length;
    return true;
}

void QVImageBitmapFillFromPlane(
    QVImageBitmap* bitmap, const uint8_t* plane, uint32_t row_length, uint32_t pixel)
{
    // Reads bits in the order QVImageIndexedBitmapToPlanes sets them. Pixels whose bit is 0 keep
    // their value, which lets several planes be painted in turn.
    for (uint32_t y = 0; y < bitmap->height; y++) {
        const uint8_t* bits = plane + size_t(y) * row_length;
        uint32_t* out = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++)
            if ((bits[x >> 3] & (0x80 >> (x & 7))) != 0) out[x] = pixel;
    }
}
