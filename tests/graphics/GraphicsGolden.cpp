// The golden PNGs of the pixel scenes: a small PNG codec over zlib and the
// comparison.

#include "GraphicsGolden.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Compares a raster with a stored PNG and explains a mismatch with pictures. Both overloads of
// QVGMatchesGolden end in the same path: the raster becomes tightly packed RGBA bytes, the golden
// is decoded to the same layout, and pixels beyond the tolerance are counted. In update mode the
// bytes are encoded as the new golden and nothing is compared. The writer and reader share these
// eight signature bytes, the chunk layout and the big-endian integers, so a change to one must be
// matched in the other.
const uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

// These numbers are stored in the PNG header and, for the filters, at the start of each row, so
// they are fixed by the file format.
enum PngColourType : uint8_t { kPngRgb = 2, kPngRgba = 6 };
enum PngFilter : uint8_t { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3, kFilterPaeth = 4 };

void PutU32(std::string& out, uint32_t value)
{
    // PNG integers are big-endian, whatever the machine: 258 is written as 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

uint32_t GetU32(const uint8_t* bytes)
{
    // The bytes are widened before shifting because uint8_t promotes to signed int, where a first
    // byte of 0x80 or more would not fit after a shift by 24.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the checksum covers type and data but not the
    // length. An empty chunk such as IEND therefore takes 12 bytes: length 0, type and checksum.
    PutU32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    PutU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

int Paeth(int a, int b, int c)
{
    // Picks the neighbour closest to a + b - c, which can be negative or above 255 and so needs
    // int. Ties go to a, then b, then c, and this order is part of the format: for 0, 15 and 10
    // the estimate is 5, a and c are both 5 away, and a wins.
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

int Predictor(uint8_t filter, int left, int above, int above_left)
{
    switch (filter) {
    case kFilterSub: return left;
    case kFilterUp: return above;
    // The sum is taken in int, so it does not wrap at 256, and the half is rounded down: 255 and
    // 254 give 254.
    case kFilterAverage: return (left + above) / 2;
    case kFilterPaeth: return Paeth(left, above, above_left);
    default: return 0;
    }
}

std::vector<uint8_t> RasterToRgba(const QVGRaster& raster)
{
    std::vector<uint8_t> rgba(size_t(raster.width) * raster.height * 4);
    for (uint32_t y = 0; y < raster.height; y++) {
        // Rows are found by stride in bytes, so padding at the end of a row never reaches the
        // result.
        auto row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(raster.pixels)
            + size_t(y) * raster.stride);
        for (uint32_t x = 0; x < raster.width; x++) {
            uint32_t pixel = row[x];
            uint8_t* out = &rgba[(size_t(y) * raster.width + x) * 4];
            // Splits the word into R, G, B, A bytes without dividing by alpha: 0x80FF0000 becomes
            // FF 00 00 80.
            out[0] = uint8_t(pixel >> 16);
            out[1] = uint8_t(pixel >> 8);
            out[2] = uint8_t(pixel);
            out[3] = uint8_t(pixel >> 24);
        }
    }
    return rgba;
}

std::string GoldenPath(const std::string& name)
{
    // The golden directory and the output directory below are macros that the build has to define.
    return std::string(QV_GRAPHICS_GOLDEN_DIR) + "/" + name + ".png";
}

std::string OutputPath(const std::string& name, const char* kind)
{
    return std::string(QV_GRAPHICS_OUTPUT_DIR) + "/" + name + "." + kind + ".png";
}

} // namespace

bool QVTestWritePng(const std::string& path, uint32_t width, uint32_t height,
    const std::vector<uint8_t>& rgba)
{
    bool opaque = true;
    // Alpha is every fourth byte, starting at index 3. A single value below 255 makes the whole
    // picture RGBA.
    for (size_t i = 3; i < rgba.size(); i += 4) opaque = opaque && rgba[i] == 255;
    size_t channels = opaque ? 3 : 4;
    std::string raw;
    for (size_t pixel = 0; pixel < size_t(width) * height; pixel++) {
        // Each row starts with its filter number, so a row takes width * channels + 1 bytes: 2
        // opaque pixels take 7.
        if (pixel % width == 0) raw += char(kFilterNone);
        raw.append(reinterpret_cast<const char*>(&rgba[pixel * 4]), channels);
    }
    // compressBound gives the worst case. packed_size goes in as the buffer's capacity and comes
    // back as the bytes used, and the string is cut to that afterwards.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9)
        != Z_OK)
        return false;
    packed.resize(packed_size);
    std::string header;
    PutU32(header, width);
    PutU32(header, height);
    // Bit depth 8 and the colour type follow the two sizes. The three zero bytes after them are
    // the compression method, filter method and no interlacing, which completes the 13 bytes of
    // IHDR.
    header += char(8);
    header += char(opaque ? kPngRgb : kPngRgba);
    header += std::string(3, '\0');
    std::string file(reinterpret_cast<const char*>(kSignature), 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", packed);
    PutChunk(file, "IEND", "");
    // Binary mode matters: newline translation would alter the signature and the compressed data.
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
    // A file that cannot be opened reads as an empty string and fails here too.
    if (file.size() < 8 || std::memcmp(bytes, kSignature, 8) != 0) return false;
    uint32_t width = 0, height = 0;
    size_t channels = 0;
    std::string packed;
    // A chunk needs at least 12 bytes, so the loop ends when fewer are left.
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = GetU32(bytes + at);
        std::string type(file, at + 4, 4);
        // The length comes from the file and is checked before the data is used.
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
            // The compressed stream may be split over several IDAT chunks and can only be inflated
            // once they are joined.
            packed.append(reinterpret_cast<const char*>(data), length);
        }
        // Steps over length, type, data and checksum. Chunks of other types are skipped this way.
        at += 12 + length;
    }
    // Also catches a file with no IHDR, since both sizes then keep their initial 0.
    if (width == 0 || height == 0) return false;
    size_t stride = size_t(width) * channels;
    uLongf raw_size = uLongf((stride + 1) * height);
    std::vector<uint8_t> raw(raw_size);
    // raw_size is the capacity going in and the inflated size coming out. Data that is too long
    // fails in uncompress, and data that is too short fails the size comparison.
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
        const uint8_t* above = y > 0 ? &rows[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; i++) {
            // The left neighbour is the same channel of the previous pixel, so it lies 3 or 4
            // bytes back. Neighbours outside the picture count as 0. They are read from the
            // finished rows, not from the filtered bytes, so rows must be decoded top to bottom
            // and left to right.
            int left = i >= channels ? row[i - channels] : 0, up = above ? above[i] : 0;
            int up_left = i >= channels && above ? above[i - channels] : 0;
            // The sum wraps modulo 256, as the filters require: 250 plus a prediction of 10 gives
            // 4.
            row[i] = uint8_t(source[i] + Predictor(filter, left, up, up_left));
        }
    }
    // The fill supplies alpha 255 for RGB files. The caller's outputs are first changed here,
    // after the last failure return.
    r_rgba.assign(size_t(width) * height * 4, 255);
    for (size_t pixel = 0; pixel < size_t(width) * height; pixel++)
        std::memcpy(&r_rgba[pixel * 4], &rows[pixel * channels], channels);
    r_width = width;
    r_height = height;
    return true;
}

::testing::AssertionResult QVGMatchesGolden(const QVGRaster& raster, const std::string& name,
    QVGoldenTolerance tolerance)
{
    std::vector<uint8_t> actual = RasterToRgba(raster);
    std::string golden = GoldenPath(name);
    // Any value turns updating on, even an empty one, because only the variable's presence is
    // tested.
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        if (!QVTestWritePng(golden, raster.width, raster.height, actual))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    std::string actual_path = OutputPath(name, "actual");
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> expected;
    // Sizes must match before the comparison, which uses one index for both buffers. A missing
    // golden takes the same way out, leaving the actual picture as a candidate.
    if (!QVTestReadPng(golden, width, height, expected) || width != raster.width || height != raster.height) {
        QVTestWritePng(actual_path, raster.width, raster.height, actual);
        return ::testing::AssertionFailure() << "no golden of this size at " << golden << "; actual written to "
                                             << actual_path;
    }
    // The difference image: red where a channel is off by more than the
    // tolerance, a faint copy of the golden elsewhere.
    std::vector<uint8_t> difference(actual.size());
    int over = 0, worst = 0;
    for (size_t i = 0; i < actual.size(); i += 4) {
        int off = 0;
        // A pixel is judged by its worst channel, so it counts once however many channels differ.
        for (int k = 0; k < 4; k++) off = std::max(off, std::abs(int(actual[i + k]) - int(expected[i + k])));
        worst = std::max(worst, off);
        // Both limits are inclusive: with { 2, 10 } a difference of 2 is accepted, and so are 10
        // pixels with larger ones.
        bool wrong = off > tolerance.channel;
        over += wrong;
        // The faint copy is grey and uses the red channel only. It is squeezed into 192..255, so
        // black becomes 192 and the red marks stand out.
        uint8_t faint = uint8_t(255 - (255 - expected[i]) / 4);
        difference[i] = wrong ? 255 : faint;
        difference[i + 1] = wrong ? 0 : faint;
        difference[i + 2] = wrong ? 0 : faint;
        difference[i + 3] = 255;
    }
    if (over <= tolerance.pixels) return ::testing::AssertionSuccess();
    std::string difference_path = OutputPath(name, "difference");
    QVTestWritePng(actual_path, raster.width, raster.height, actual);
    QVTestWritePng(difference_path, raster.width, raster.height, difference);
    std::ostringstream message;
    message << name << ": " << over << " pixels differ by more than " << tolerance.channel << " (worst " << worst
            << "); see " << actual_path << " and " << difference_path;
    return ::testing::AssertionFailure() << message.str();
}

::testing::AssertionResult QVGMatchesGolden(QVGContext* context, const std::string& name,
    QVGoldenTolerance tolerance)
{
    uint32_t width = QVGContextGetWidth(context), height = QVGContextGetHeight(context);
    // The raster points at the context's own pixels, so the context must stay alive during the
    // call. The stride takes its rows as packed without padding.
    QVGRaster raster { kQVGRasterFormatPremultiplied, width, height, width * 4, QVGContextGetPixelPointer(context) };
    return QVGMatchesGolden(raster, name, tolerance);
}

QVGContext* QVGMakeSceneContext(uint32_t width, uint32_t height)
{
    QVGContext* context = nullptr;
    if (!QVGContextCreate(width, height, kQVGHasAlpha, context)) return nullptr;
    auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(context));
    // Fills the rows as one block of width * height pixels. Opaque white is the same word
    // premultiplied or not.
    std::fill(pixels, pixels + size_t(width) * height, 0xFFFFFFFFu);
    return context;
}
