// The 1-bit pictures of an older card-based stack: the compressed planes of
// a picture block (byte runs, row fills and copies, and the row deltas the
// compressor chose), icons and cursors from the resource fork, and the
// 32-bit pixels a picture shows once its mask is applied.

#include "QVHyperCardImport.h"

#include <string.h>

#include <algorithm>

namespace {

// The fill patterns of opcodes 0x83 and 0x84. What 0x83 stores stays for
// later pictures, in this import and later ones.
constexpr uint8_t kInitialPatterns[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
// Shared by all decodings without a lock; QVHyperCardResetPatterns puts the initial values back.
uint8_t s_patterns[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// Spare rows after the plane, which the last opcode may run into.
constexpr uint32_t kSpareRows = 64;
// No picture is larger than this; a rectangle that asks for more reads as a
// plane that can't be had.
constexpr uint64_t kMaxPlaneBytes = 16u << 20;

// The transformations of a completed row. Rows above row 0 read as zero.
constexpr uint8_t kDeltaNone = 0x89;

// Turns each bit into the XOR of itself and all bits to its left in the row. The three shifts do
// this within the byte, and an odd carry flips the whole result. Bit 0 then holds the parity so
// far and becomes the next carry: 0x10 gives 0x1F with carry 1, and a following 0x00 gives 0xFF.
// The caller starts each row with carry 0.
uint8_t PrefixXorBits(uint8_t byte, uint8_t& carry)
{
    uint8_t x = byte;
    x ^= uint8_t(x >> 1);
    x ^= uint8_t(x >> 2);
    x ^= uint8_t(x >> 4);
    if (carry != 0) x ^= 0xFF;
    carry = x & 1;
    return x;
}

// The same running XOR over 2-bit pairs. Multiplying the carried pair by 0x55 repeats it in all
// four pairs of the byte: 0x80 gives 0xAA with carry 2, and a following 0x00 becomes 2 * 0x55 =
// 0xAA.
uint8_t PrefixXorPairs(uint8_t byte, uint8_t& carry)
{
    uint8_t x = byte;
    x ^= uint8_t(x >> 2);
    x ^= uint8_t(x >> 4);
    x ^= uint8_t(carry * 0x55);
    carry = x & 3;
    return x;
}

// Row r - back must already be in its final form. It is when rows are completed in order, since
// TransformRow works in place.
void XorWithRow(uint8_t* row, const uint8_t* plane, uint32_t r, uint32_t back, uint32_t row_bytes)
{
    if (r < back) return; // rows above row 0 are zero
    const uint8_t* other = plane + size_t(r - back) * row_bytes;
    for (uint32_t i = 0; i < row_bytes; ++i) row[i] ^= other[i];
}

// Undoes the delta of one completed row in place. Modes 0x88 and 0x8F run left to right over bytes
// already restored, so a value carries along the row: under 0x88 the bytes 01 02 04 08 become 01
// 02 05 0A. Both leave row 0 as stored. Mode 0x89 falls to the default and changes nothing.
void TransformRow(uint8_t mode, uint8_t* plane, uint32_t r, uint32_t row_bytes)
{
    uint8_t* row = plane + size_t(r) * row_bytes;
    uint8_t carry = 0;
    switch (mode) {
    case 0x88:
        if (r == 0) return;
        for (uint32_t i = 2; i < row_bytes; ++i) row[i] ^= row[i - 2];
        return;
    case 0x8A:
        if (r != 0) XorWithRow(row, plane, r, 1, row_bytes);
        return;
    case 0x8B:
        if (r != 0) XorWithRow(row, plane, r, 2, row_bytes);
        return;
    case 0x8C:
    case 0x8D:
        for (uint32_t i = 0; i < row_bytes; ++i) row[i] = PrefixXorBits(row[i], carry);
        // The vertical XOR has to come after the prefix XOR; the other way round, the bits of the
        // row above would be smeared along this row too.
        if (mode == 0x8D && r != 0) XorWithRow(row, plane, r, 1, row_bytes);
        return;
    case 0x8E:
        for (uint32_t i = 0; i < row_bytes; ++i) row[i] = PrefixXorPairs(row[i], carry);
        if (r != 0) XorWithRow(row, plane, r, 2, row_bytes);
        return;
    case 0x8F:
        if (r == 0) return;
        for (uint32_t i = 1; i < row_bytes; ++i) row[i] ^= row[i - 1];
        return;
    default: return;
    }
}

// The output of one decoding: bytes past the buffer are counted but dropped.
struct PlaneWriter {
    // Sized once by the decoder and never grown here, so Put has to check the range.
    std::vector<uint8_t>& bytes;
    size_t position = 0;

    void Put(uint8_t byte)
    {
        if (position < bytes.size()) bytes[position] = byte;
        // Counting goes on past the end so that the decoder's loop stops and the overrun can be
        // reported.
        ++position;
    }
    // The byte back bytes before the position, zero above the plane.
    uint8_t Back(size_t back) const
    {
        // The first test covers the rows above the plane, the second a position that has already
        // run past the buffer.
        if (position < back || position - back >= bytes.size()) return 0;
        return bytes[position - back];
    }
};

// A stored rectangle as a plane's: x on a 32-pixel boundary, the width in
// whole words. False for an inverted one or one outside 16 bits.
bool PlaneRect(int16_t top, int16_t left, int16_t bottom, int16_t right, QVHyperCardPlaneRect& r_rect)
{
    if (top < 0 || left < 0 || bottom < top || right < left) return false;
    // Moving x left to the boundary widens the rectangle to match: left 40 and right 100 give x 32
    // and width (100 - 32 + 31) & ~31 = 96, which covers pixels 32 to 127.
    int32_t x = left & ~31;
    int32_t width = (right - x + 31) & ~31;
    if (width > 0xFFFF) return false;
    r_rect = QVHyperCardPlaneRect{uint16_t(x), uint16_t(top), uint16_t(width), uint16_t(bottom - top)};
    return true;
}

// Big-endian, like the other numbers of the block; the caller checks that four bytes are there.
uint32_t ReadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Big-endian and signed: FF FE reads as -2, which PlaneRect then refuses as a coordinate.
int16_t ReadI16(const uint8_t* bytes)
{
    return int16_t(uint16_t(bytes[0] << 8 | bytes[1]));
}

// The leftmost pixel is the top bit of its byte: x 10 is bit 5 of byte 1. A pixel beyond the end
// of the plane reads as clear.
bool PlaneBit(const std::vector<uint8_t>& plane, uint32_t row_bytes, uint32_t x, uint32_t y)
{
    size_t index = size_t(y) * row_bytes + x / 8;
    return index < plane.size() && (plane[index] >> (7 - x % 8) & 1) != 0;
}

// The plane placed inside a larger rectangle: its rows copied into a zero
// plane of the outer size at its own position.
std::vector<uint8_t> PlacePlane(const std::vector<uint8_t>& plane, const QVHyperCardPlaneRect& rect,
    const QVHyperCardPlaneRect& outer)
{
    uint32_t row_bytes = QVHyperCardPlaneRowBytes(rect.width);
    uint32_t outer_row_bytes = QVHyperCardPlaneRowBytes(outer.width);
    std::vector<uint8_t> placed(size_t(outer_row_bytes) * outer.height, 0);
    // Both differences are unsigned, so outer must start at or before rect in both directions;
    // MakePixels passes the union of the rectangles.
    uint32_t dy = uint32_t(rect.y - outer.y);
    // Whole bytes only, which is exact because PlaneRect puts x on a 32-pixel boundary. Cursors
    // may have any x, but their two rectangles are equal and never come here.
    uint32_t dx = uint32_t(rect.x - outer.x) / 8;
    for (uint32_t i = 0; i < rect.height; ++i) {
        size_t from = size_t(i) * row_bytes;
        if (from + row_bytes > plane.size() || dx >= outer_row_bytes) break;
        uint32_t count = std::min(row_bytes, outer_row_bytes - dx);
        memcpy(placed.data() + size_t(dy + i) * outer_row_bytes + dx, plane.data() + from, count);
    }
    return placed;
}

} // namespace

// The slot number needs no reset here, as each decoding starts at slot 0 by itself.
void QVHyperCardResetPatterns()
{
    memcpy(s_patterns, kInitialPatterns, sizeof s_patterns);
}

// Runs opcodes until the plane is full, the input ends or an opcode is unknown. An early end still
// answers true, with the unwritten part zero. False means only that the plane would be too large,
// and r_plane is then left alone.
bool QVHyperCardDecodeBitmap(const uint8_t* input, size_t length, uint32_t width, uint32_t height,
    std::vector<uint8_t>& r_plane)
{
    uint32_t row_bytes = QVHyperCardPlaneRowBytes(width);
    // Computed in 64 bits so that a large height cannot wrap round before the limit is tested.
    uint64_t total = (uint64_t(height) + kSpareRows) * row_bytes;
    if (total > kMaxPlaneBytes) return false;
    std::vector<uint8_t> bytes(size_t(total), 0);
    size_t plane_end = size_t(height) * row_bytes;
    PlaneWriter out{bytes};
    // Set by opcodes 0xA0 to 0xBF and used up by the next opcode from 0x80 to 0x8F, even one that
    // has no use for it. Byte opcodes in between leave it standing.
    uint32_t repeat = 1;
    uint8_t delta = kDeltaNone;
    uint32_t pattern = 0;
    size_t in = 0;
    size_t row = 0;
    bool input_ended = false;
    // Running dry sets input_ended, so the main loop ends even when the failure happens deep
    // inside an opcode.
    auto next_input = [&](uint8_t& r_byte) {
        if (in >= length) {
            input_ended = true;
            return false;
        }
        r_byte = input[in++];
        return true;
    };
    auto copy_input = [&](size_t count) {
        for (size_t i = 0; i < count; ++i) {
            uint8_t byte = 0;
            if (!next_input(byte)) return;
            out.Put(byte);
        }
    };
    // Asks byte_for anew before each Put, so a copy from a row above follows the moving position;
    // a repeated 0x85 therefore copies its own copies.
    auto put_rows = [&](uint32_t rows, auto byte_for) {
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t i = 0; i < row_bytes; ++i) out.Put(byte_for());
    };

    while (out.position < plane_end && !input_ended) {
        row = out.position / row_bytes;
        uint8_t opcode = 0;
        if (!next_input(opcode)) break;
        // A zero byte is skipped and the next byte is the opcode. A second zero then writes
        // nothing.
        if (opcode == 0 && !next_input(opcode)) break;
        size_t before = out.position;
        if (opcode <= 0x7F) {
            // The low four bits count zero bytes, the high ones the input bytes after them: 0x23
            // writes three zeros and copies two bytes.
            for (uint32_t i = 0; i < (opcode & 0x0Fu); ++i) out.Put(0);
            copy_input(opcode >> 4);
        } else if (opcode >= 0xC0 && opcode <= 0xDF) {
            // 0xC2 copies 2 * 8 = 16 bytes.
            copy_input(size_t(opcode & 0x1F) * 8);
        } else if (opcode >= 0xE0) {
            // 0xE1 writes 16 zero bytes, 0xFF 31 * 16 = 496.
            for (uint32_t i = 0; i < uint32_t(opcode & 0x1F) * 16; ++i) out.Put(0);
        } else if (opcode >= 0xA0) {
            // Leaves by continue so that the count survives until the row opcode: 0xA3 then 0x82
            // writes three rows of 0xFF.
            repeat = opcode & 0x1F;
            continue;
        } else if (opcode == 0x87 || opcode >= 0x90) {
            QVHyperCardReport("Unknown BMAP opcode %x at offset %d, line %d", opcode, int(in), int(row));
            break;
        } else {
            switch (opcode) {
            case 0x80: copy_input(row_bytes); break;
            case 0x81: put_rows(repeat, [] { return uint8_t(0x00); }); break;
            case 0x82: put_rows(repeat, [] { return uint8_t(0xFF); }); break;
            case 0x83:
            case 0x84:
                // Stores one byte in the current slot. If the input has ended, the slot keeps its
                // value and no row is written.
                if (opcode == 0x83 && !next_input(s_patterns[pattern])) break;
                for (uint32_t r = 0; r < repeat; ++r) {
                    for (uint32_t i = 0; i < row_bytes; ++i) out.Put(s_patterns[pattern]);
                    // Each row moves on one slot, so with the initial patterns 0xA2 then 0x84
                    // writes a row of 0xAA and a row of 0x55, and the next pattern row uses slot
                    // 2.
                    pattern = (pattern + 1) % 8;
                }
                break;
            case 0x85: put_rows(repeat, [&] { return out.Back(row_bytes); }); break;
            case 0x86: put_rows(repeat, [&] { return out.Back(size_t(row_bytes) * 2); }); break;
            default: delta = opcode; break; // 0x88 to 0x8F
            }
            repeat = 1;
            // Skips the delta step: rows written by 0x80 to 0x86 are final as they stand, and a
            // new delta mode first applies to a later byte opcode.
            continue;
        }
        // A byte opcode that completed a row hands it to the delta mode.
        if (out.position != before && out.position % row_bytes == 0) {
            // The position is already at the start of the next row, hence the minus one.
            size_t completed = out.position / row_bytes - 1;
            if ((completed + 1) * row_bytes <= bytes.size())
                TransformRow(delta, bytes.data(), uint32_t(completed), row_bytes);
        }
    }
    if (out.position > plane_end)
        QVHyperCardReport("Error: ran off end of image at offset %d line %d", int(in), int(row));
    // Cuts off the spare rows, so the caller gets exactly height rows.
    bytes.resize(plane_end);
    r_plane = std::move(bytes);
    return true;
}

// False only for a block too short for its header. A plane that can't be had stays empty and the
// answer is still true. Blocks of version 2 have the header fields read here four bytes further
// on, except the id.
bool QVHyperCardBitmap::Read(const uint8_t* block, uint32_t size, int32_t version)
{
    bool v2 = version == 2;
    size_t mask_at = v2 ? 32 : 28;
    size_t image_at = v2 ? 40 : 36;
    size_t length_at = v2 ? 56 : 52;
    size_t data_at = v2 ? 64 : 60;
    if (size < data_at) return false;
    id = ReadU32(block + 8);
    uint32_t mask_length = ReadU32(block + length_at);
    size_t available = size - data_at;
    // The mask data comes first and the image data takes the rest. A mask length beyond the block
    // is cut to what is there, which leaves the image no input and so an all-zero plane.
    size_t mask_bytes = std::min<size_t>(mask_length, available);
    const uint8_t* data = block + data_at;

    auto rect_at = [&](size_t at, QVHyperCardPlaneRect& r_rect) {
        int16_t top = ReadI16(block + at), left = ReadI16(block + at + 2);
        int16_t bottom = ReadI16(block + at + 4), right = ReadI16(block + at + 6);
        if (PlaneRect(top, left, bottom, right, r_rect)) return true;
        QVHyperCardReport("Error: bad BMAP rectangle %d,%d,%d,%d in id %u", left, top, right, bottom, id);
        // A zero rectangle makes the callers below skip the plane.
        r_rect = QVHyperCardPlaneRect{};
        return false;
    };
    if (rect_at(mask_at, mask_rect) && mask_length != 0) {
        if (mask_rect.width == 0 || mask_rect.height == 0) {
            QVHyperCardReport("Error: empty BMAP mask rectangle in id %u", id);
        } else if (!QVHyperCardDecodeBitmap(data, mask_bytes, mask_rect.width, mask_rect.height, mask_plane)) {
            mask_plane.clear();
        }
    }
    if (rect_at(image_at, image_rect) && image_rect.width != 0 && image_rect.height != 0) {
        if (!QVHyperCardDecodeBitmap(data + mask_bytes, available - mask_bytes, image_rect.width,
                image_rect.height, image_plane))
            image_plane.clear();
    }
    return true;
}

bool QVHyperCardBitmap::ReadIcon(uint32_t icon_id, const std::string& icon_name, const uint8_t* bytes,
    uint32_t size, uint16_t x, uint16_t y)
{
    // 32 rows of 4 bytes, stored uncompressed.
    constexpr uint32_t kIconBytes = 128;
    if (size < kIconBytes) return false;
    id = icon_id;
    name = icon_name;
    image_rect = QVHyperCardPlaneRect{x, y, 32, 32};
    image_plane.assign(bytes, bytes + kIconBytes);
    return true;
}

bool QVHyperCardBitmap::ReadCursor(uint32_t cursor_id, const std::string& cursor_name,
    const uint8_t* bytes, uint32_t size, uint16_t x, uint16_t y)
{
    // 32 bytes of image, 32 of mask and 4 of hot spot, the vertical coordinate first.
    constexpr uint32_t kCursorBytes = 68;
    if (size < kCursorBytes) return false;
    id = cursor_id;
    name = cursor_name;
    image_rect = mask_rect = QVHyperCardPlaneRect{x, y, 16, 16};
    // Each 2-byte row starts a 4-byte plane row.
    image_plane.assign(64, 0);
    mask_plane.assign(64, 0);
    for (size_t row = 0; row < 16; ++row) {
        memcpy(image_plane.data() + row * 4, bytes + row * 2, 2);
        memcpy(mask_plane.data() + row * 4, bytes + 32 + row * 2, 2);
    }
    hot_v = uint16_t(bytes[64] << 8 | bytes[65]);
    hot_h = uint16_t(bytes[66] << 8 | bytes[67]);
    return true;
}

// Pixels come out as 0 for transparent, 0xFF000000 for black and 0xFFFFFFFF for white, row by row
// over r_rect. That rectangle can be larger than the image's when there is a mask. Without an
// image plane the result is empty.
std::vector<uint32_t> QVHyperCardBitmap::MakePixels(QVHyperCardPlaneRect& r_rect) const
{
    std::vector<uint32_t> pixels;
    r_rect = image_rect;
    if (image_plane.empty()) return pixels;

    std::vector<uint8_t> image = image_plane;
    std::vector<uint8_t> mask;
    std::vector<uint8_t> white;
    QVHyperCardPlaneRect rect = image_rect;
    if (!mask_plane.empty()) {
        // Both planes over the union of their rectangles.
        uint32_t left = std::min(mask_rect.x, image_rect.x);
        uint32_t top = std::min(mask_rect.y, image_rect.y);
        uint32_t right = std::max(uint32_t(mask_rect.x) + mask_rect.width, uint32_t(image_rect.x) + image_rect.width);
        uint32_t bottom = std::max(uint32_t(mask_rect.y) + mask_rect.height, uint32_t(image_rect.y) + image_rect.height);
        rect = QVHyperCardPlaneRect{uint16_t(left), uint16_t(top), uint16_t(std::min(right - left, 0xFFFFu)),
            uint16_t(std::min(bottom - top, 0xFFFFu))};
        mask = mask_rect == rect ? mask_plane : PlacePlane(mask_plane, mask_rect, rect);
        if (image_rect != rect) image = PlacePlane(image_plane, image_rect, rect);
        size_t count = std::min(mask.size(), image.size());
        white.assign(count, 0);
        for (size_t i = 0; i < count; ++i) {
            // Black pixels are opaque even where the mask is clear. With mask 0xF0 and image 0x3C
            // the mask becomes 0xFC and white 0xC0; the OR must come first, or white would also
            // take image bits outside the mask.
            mask[i] |= image[i];
            white[i] = mask[i] ^ image[i]; // opaque but not black
        }
    } else {
        // Without a mask just the black pixels show.
        mask = image;
    }
    r_rect = rect;

    uint32_t row_bytes = QVHyperCardPlaneRowBytes(rect.width);
    pixels.assign(size_t(rect.width) * rect.height, 0);
    for (uint32_t y = 0; y < rect.height; ++y) {
        for (uint32_t x = 0; x < rect.width; ++x) {
            if (!PlaneBit(mask, row_bytes, x, y)) continue;
            uint32_t pixel = 0;
            if (PlaneBit(image, row_bytes, x, y)) pixel = 0xFF000000;
            else if (PlaneBit(white, row_bytes, x, y)) pixel = 0xFFFFFFFF;
            pixels[size_t(y) * rect.width + x] = pixel | 0xFF000000;
        }
    }
    return pixels;
}
