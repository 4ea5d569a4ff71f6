// A small PNG codec over zlib for the graphics tests: 8-bit RGB or RGBA,
// written unfiltered, read with any of the five row filters.

#include "TestPng.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Turns RGBA bytes into a PNG file and a PNG file back into RGBA bytes. Writing puts a filter byte
// before each row, compresses the rows with zlib and wraps the result in chunks after this
// signature. Reading walks the chunks, joins the image data, inflates it and undoes the row
// filters against rows already restored. Both directions return false on failure, and the reader
// sets its outputs only after every check has passed.
const uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

enum PngColourType : uint8_t { kPngRgb = 2, kPngRgba = 6 };
enum PngFilter : uint8_t { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3, kFilterPaeth = 4 };

// PNG integers are big-endian, so the top byte goes first: 160 is appended as 00 00 00 A0.
void PutU32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

uint32_t GetU32(const uint8_t* bytes)
{
    // The casts come before the shifts because a byte of 0x80 or more, promoted to a signed int,
    // would not fit after a shift by 24.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutU32(out, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so the two are joined before
    // crc32 runs.
    std::string body = std::string(type, 4) + data;
    out += body;
    PutU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

int Paeth(int a, int b, int c)
{
    // The neighbour closest to a + b - c wins. With a = 10, b = 20, c = 15 the estimate is 15, the
    // distances are 5, 5 and 0, and c is returned.
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    // Ties go to a, then b, then c; PNG fixes this order, and another one would restore different
    // bytes.
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

int Predictor(uint8_t filter, int left, int above, int above_left)
{
    switch (filter) {
    case kFilterSub: return left;
    case kFilterUp: return above;
    // The sum is taken in int, so 255 and 255 average to 255 instead of wrapping.
    case kFilterAverage: return (left + above) / 2;
    case kFilterPaeth: return Paeth(left, above, above_left);
    default: return 0;
    }
}

} // namespace

bool QVTestWritePng(const std::string& path, uint32_t width, uint32_t height,
    const std::vector<uint8_t>& rgba)
{
    bool opaque = true;
    // One alpha below 255 makes the whole file RGBA.
    for (size_t i = 3; i < rgba.size(); i += 4) opaque = opaque && rgba[i] == 255;
    size_t channels = opaque ? 3 : 4;
    std::string raw;
    for (size_t pixel = 0; pixel < size_t(width) * height; pixel++) {
        if (pixel % width == 0) raw += char(kFilterNone);
        // With three channels this copies red, green and blue and leaves the alpha byte behind.
        raw.append(reinterpret_cast<const char*>(&rgba[pixel * 4]), channels);
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9)
        != Z_OK)
        return false;
    // compress2 replaced the upper bound in packed_size with the real length; without the cut, the
    // padding would end up in the chunk.
    packed.resize(packed_size);
    std::string header;
    PutU32(header, width);
    PutU32(header, height);
    header += char(8);
    header += char(opaque ? kPngRgb : kPngRgba);
    // Compression method, filter method and interlacing, all zero.
    header += std::string(3, '\0');
    std::string file(reinterpret_cast<const char*>(kSignature), 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out << file;
    return bool(out);
}

bool QVTestReadPng(const std::string& path, uint32_t& r_width, uint32_t& r_height,
    std::vector<uint8_t>& r_rgba)
{
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bytes = reinterpret_cast<const uint8_t*>(file.data());
    // A file that cannot be opened reads as empty and fails here too.
    if (file.size() < 8 || std::memcmp(bytes, kSignature, 8) != 0) return false;
    uint32_t width = 0, height = 0;
    size_t channels = 0;
    std::string packed;
    // Twelve bytes are the smallest chunk: length, type and checksum around no data.
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = GetU32(bytes + at);
        std::string type(file, at + 4, 4);
        if (at + 12 + length > file.size()) return false;
        const uint8_t* data = bytes + at + 8;
        if (type == "IHDR") {
            // 8-bit RGB or RGBA, not interlaced.
            if (length < 13 || data[8] != 8 || (data[9] != kPngRgb && data[9] != kPngRgba) || data[12] != 0)
                return false;
            width = GetU32(data);
            height = GetU32(data + 4);
            channels = data[9] == kPngRgb ? 3 : 4;
        } else if (type == "IDAT") {
            // Image data may be split over several chunks that form a single zlib stream, so the
            // pieces are joined before inflating.
            packed.append(reinterpret_cast<const char*>(data), length);
        }
        at += 12 + length;
    }
    // Also catches a file without a header chunk, as both sizes are then still 0.
    if (width == 0 || height == 0) return false;
    size_t stride = size_t(width) * channels;
    // Each row has one filter byte more than its pixels: 2 x 2 RGB gives (6 + 1) * 2 = 14. Data
    // inflating to any other size is refused.
    uLongf raw_size = uLongf((stride + 1) * height);
    std::vector<uint8_t> raw(raw_size);
    if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()))
            != Z_OK
        || raw_size != raw.size())
        return false;
    // Unfilter in place, row by row, then widen to RGBA.
    std::vector<uint8_t> rows(stride * height);
    for (uint32_t y = 0; y < height; y++) {
        uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* source = &raw[y * (stride + 1) + 1];
        uint8_t* row = &rows[y * stride];
        // Filters predict from restored bytes, not stored ones, so this points into rows and the
        // rows must be handled top down.
        const uint8_t* above = y > 0 ? &rows[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; i++) {
            // The left neighbour is the same channel one pixel back, 3 or 4 bytes away. Neighbours
            // outside the picture count as 0.
            int left = i >= channels ? row[i - channels] : 0, up = above ? above[i] : 0;
            int up_left = i >= channels && above ? above[i - channels] : 0;
            // The sum wraps modulo 256, as the filters require: 200 + 100 gives 44.
            row[i] = uint8_t(source[i] + Predictor(filter, left, up, up_left));
        }
    }
    // The fill supplies alpha 255 for RGB, where the copy below overwrites just three bytes of
    // each pixel.
    r_rgba.assign(size_t(width) * height * 4, 255);
    for (size_t pixel = 0; pixel < size_t(width) * height; pixel++)
        std::memcpy(&r_rgba[pixel * 4], &rows[pixel * channels], channels);
    r_width = width;
    r_height = height;
    return true;
}
