// PNG reading and writing over zlib, and the golden comparison.

#include "GoldenImages.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Converts rasters to RGBA bytes, encodes and decodes PNG files directly over zlib, and compares a
// raster with a stored golden. A comparison converts the raster first, then either writes it as
// the golden or reads the golden and judges each pixel by its worst channel. Pixel buffers hold
// packed rows of four bytes per pixel; inside the compressed stream each row is preceded by one
// filter byte.
const uint8_t kSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };

void PutU32(std::string& out, uint32_t value)
{
    // PNG stores numbers with the highest byte first, so 258 is written as 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) out += char((value >> shift) & 0xFF);
}

uint32_t GetU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutU32(out, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so those two are joined before
    // it is taken. The type must have four characters.
    std::string body = std::string(type, 4) + data;
    out += body;
    PutU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

int Paeth(int a, int b, int c)
{
    // Picks the neighbour closest to a + b - c. With a = 50, b = 60, c = 40 the estimate is 70,
    // the distances are 20, 10 and 30, and b wins. Ties go to a, then b; the PNG format fixes that
    // order, so changing it would decode other pixels.
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

std::vector<uint8_t> RasterToRgba(const QVGRaster& raster)
{
    std::vector<uint8_t> rgba(size_t(raster.width) * raster.height * 4);
    for (uint32_t y = 0; y < raster.height; y++) {
        // The stride is in bytes, so the row is found through a byte pointer. Padding at the end
        // of a raster row is left out of the packed result.
        auto row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(raster.pixels)
                                                     + size_t(y) * raster.stride);
        for (uint32_t x = 0; x < raster.width; x++) {
            uint32_t pixel = row[x];
            uint8_t* out = &rgba[(size_t(y) * raster.width + x) * 4];
            // The casts keep the low 8 bits, so 0x80402010 becomes the bytes 0x40, 0x20, 0x10,
            // 0x80. The channels stay premultiplied, and goldens hold them that way.
            out[0] = uint8_t(pixel >> 16);
            out[1] = uint8_t(pixel >> 8);
            out[2] = uint8_t(pixel);
            out[3] = uint8_t(pixel >> 24);
        }
    }
    return rgba;
}

}  // namespace

bool QVTestWritePng(const std::string& path, uint32_t width, uint32_t height,
                    const std::vector<uint8_t>& rgba)
{
    std::string raw;
    for (uint32_t y = 0; y < height; y++) {
        // Filter type 0 marks the row as stored unchanged. An image of 2 by 2 pixels thus gives 2
        // * (1 + 8) = 18 raw bytes.
        raw += char(0);
        raw.append(reinterpret_cast<const char*>(&rgba[size_t(y) * width * 4]), size_t(width) * 4);
    }
    // compressBound gives the largest size the result can need. compress2 replaces it with the
    // size actually used, and the string is then cut to that.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9) != Z_OK)
        return false;
    packed.resize(packed_size);
    std::string header;
    PutU32(header, width);
    PutU32(header, height);
    // The explicit length is needed because the literal contains zero bytes, at which a plain
    // string conversion would stop. With the two sizes the header has 13 bytes.
    header += std::string("\x08\x06\x00\x00\x00", 5);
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
    // A file that could not be opened yields an empty string, so it is turned away here too.
    if (file.size() < 8 || std::memcmp(bytes, kSignature, 8) != 0) return false;
    uint32_t width = 0, height = 0;
    std::string packed;
    // A chunk takes 12 bytes besides its data: length, type and checksum. Types other than the two
    // handled below are stepped over.
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = GetU32(bytes + at);
        std::string type(file, at + 4, 4);
        if (at + 12 + length > file.size()) return false;
        const uint8_t* data = bytes + at + 8;
        if (type == "IHDR") {
            if (length < 13 || data[8] != 8 || data[9] != 6 || data[12] != 0) return false;
            width = GetU32(data);
            height = GetU32(data + 4);
        } else if (type == "IDAT") {
            // Image data may be split over several chunks that form one zlib stream, so they are
            // joined before unpacking.
            packed.append(reinterpret_cast<const char*>(data), length);
        }
        at += 12 + length;
    }
    size_t stride = size_t(width) * 4;
    // Each row unpacks to its filter byte plus the stride. uncompress sets raw_size to what it
    // produced, and a shorter result fails the comparison below.
    uLongf raw_size = uLongf((stride + 1) * height);
    std::vector<uint8_t> raw(raw_size);
    if (width == 0 || uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(packed.data()),
                                 uLong(packed.size())) != Z_OK
        || raw_size != raw.size())
        return false;
    // The failing returns all lie above, so a failed read leaves the caller's outputs as they
    // were.
    r_rgba.assign(stride * height, 0);
    for (uint32_t y = 0; y < height; y++) {
        uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* source = &raw[y * (stride + 1) + 1];
        uint8_t* row = &r_rgba[y * stride];
        const uint8_t* above = y > 0 ? &r_rgba[(y - 1) * stride] : nullptr;
        for (size_t i = 0; i < stride; i++) {
            // a is the same channel one pixel to the left, b the one above and c the one above
            // left. They are read from rows already decoded, and count as 0 outside the image.
            int a = i >= 4 ? row[i - 4] : 0, b = above ? above[i] : 0;
            int c = i >= 4 && above ? above[i - 4] : 0;
            int predictor = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2
                : filter == 4 ? Paeth(a, b, c) : 0;
            // The sum wraps at 256, as PNG filtering expects: 250 + 10 gives 4.
            row[i] = uint8_t(source[i] + predictor);
        }
    }
    r_width = width;
    r_height = height;
    return true;
}

std::string QVTestCompareWithGolden(const std::string& name, const QVGRaster& raster,
                                    int tolerance)
{
    std::vector<uint8_t> actual = RasterToRgba(raster);
    std::string golden = std::string(QV_GRAPHICS_GOLDEN_DIR) + "/" + name + ".png";
    // The variable only has to exist; its value is not looked at.
    if (std::getenv("QV_UPDATE_GOLDENS") != nullptr) {
        QVTestWritePng(golden, raster.width, raster.height, actual);
        return "";
    }
    std::string actual_path = std::string(QV_GRAPHICS_OUTPUT_DIR) + "/" + name + ".actual.png";
    std::string diff_path = std::string(QV_GRAPHICS_OUTPUT_DIR) + "/" + name + ".diff.png";
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> expected;
    if (!QVTestReadPng(golden, width, height, expected)) {
        QVTestWritePng(actual_path, raster.width, raster.height, actual);
        return "cannot read " + golden + "; actual written to " + actual_path;
    }
    // Once the sizes match, both buffers have the same length and one index serves both in the
    // loop below.
    if (width != raster.width || height != raster.height) {
        QVTestWritePng(actual_path, raster.width, raster.height, actual);
        return "size differs from " + golden + "; actual written to " + actual_path;
    }
    // The difference image: red where a channel is off by more than the
    // tolerance, a faint copy of the golden elsewhere.
    std::vector<uint8_t> diff(actual.size());
    size_t bad = 0;
    int worst = 0;
    for (size_t i = 0; i < actual.size(); i += 4) {
        int off = 0;
        // Alpha counts like the colour channels. A pixel is counted once however many of its
        // channels are off.
        for (int k = 0; k < 4; k++) off = std::max(off, std::abs(int(actual[i + k]) - expected[i + k]));
        worst = std::max(worst, off);
        bool wrong = off > tolerance;
        bad += wrong;
        // The faint copy is grey, made from the golden's red channel alone: 0 becomes 255 - 63 =
        // 192 and 255 stays 255, so the red marks stand out.
        uint8_t faint = uint8_t(255 - (255 - expected[i]) / 4);
        diff[i] = wrong ? 255 : faint;
        diff[i + 1] = wrong ? 0 : faint;
        diff[i + 2] = wrong ? 0 : faint;
        diff[i + 3] = 255;
    }
    if (bad == 0) return "";
    QVTestWritePng(actual_path, raster.width, raster.height, actual);
    QVTestWritePng(diff_path, raster.width, raster.height, diff);
    std::ostringstream message;
    message << bad << " pixels differ from " << golden << " by more than " << tolerance
            << " (worst " << worst << "); see " << actual_path << " and " << diff_path;
    return message.str();
}
