// Reading and writing the golden PNGs with libpng, and the comparison.
#include "GoldenImage.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Saves RGB test images as 8-bit PNGs and checks an image against a stored one. CompareWithGolden
// builds the golden's path, then either writes the image there and stops, or reads the golden back
// and compares the two byte by byte. The pixel setters, the PNG code and the comparison share one
// layout: three bytes per pixel, rows packed without padding.
bool WritePng(const std::string& path, const GoldenImage& image)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a non-zero value, so a failure in
    // the png_ calls below ends in this cleanup and a false result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.rgb.data() + size_t(y) * image.width * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

bool ReadPng(const std::string& path, GoldenImage& r_image)
{
    png_image reader = {};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str())) return false;
    reader.format = PNG_FORMAT_RGB;
    r_image = GoldenImage(reader.width, reader.height);
    // A row stride of 0 tells libpng that the rows are packed, which matches the buffer sized from
    // the header just above.
    bool ok = png_image_finish_read(&reader, nullptr, r_image.rgb.data(), 0, nullptr) != 0;
    png_image_free(&reader);
    return ok;
}

} // namespace

// Each channel starts at 255, so pixels that are not set stay white. The difference image relies
// on this for its background.
GoldenImage::GoldenImage(uint32_t w, uint32_t h)
    : width(w)
    , height(h)
    , rgb(size_t(w) * h * 3, 255)
{
}

void GoldenImage::SetPremultipliedOverWhite(uint32_t x, uint32_t y, uint32_t pixel)
{
    // White shows through by whatever the alpha leaves: 0x80800000 gives an inverse of 127, so red
    // is 128 + 127 = 255 and green and blue are 127. The clamp keeps a channel larger than its
    // alpha from wrapping.
    uint32_t inverse = 255 - (pixel >> 24);
    uint8_t* out = rgb.data() + (size_t(y) * width + x) * 3;
    out[0] = uint8_t(std::min<uint32_t>(((pixel >> 16) & 0xFF) + inverse, 255));
    out[1] = uint8_t(std::min<uint32_t>(((pixel >> 8) & 0xFF) + inverse, 255));
    out[2] = uint8_t(std::min<uint32_t>((pixel & 0xFF) + inverse, 255));
}

void GoldenImage::SetGrey(uint32_t x, uint32_t y, uint8_t level)
{
    uint8_t* out = rgb.data() + (size_t(y) * width + x) * 3;
    out[0] = out[1] = out[2] = level;
}

std::string CompareWithGolden(const GoldenImage& image, const char* name, uint32_t tolerance)
{
    std::string golden_path = std::string(QV_GOLDEN_DIR) + "/" + name + ".png";
    const char* update = std::getenv("QV_UPDATE_GOLDEN");
    // Only a value starting with '1' rewrites the golden; "0" or an unset variable compares.
    if (update != nullptr && update[0] == '1')
        return WritePng(golden_path, image) ? "" : "cannot write " + golden_path;

    GoldenImage golden(0, 0);
    if (!ReadPng(golden_path, golden)) return "cannot read " + golden_path;
    std::string failure;
    if (golden.width != image.width || golden.height != image.height) {
        failure = "size differs from the golden";
    } else {
        // This needs equal sizes, since one index addresses the same channel in all three buffers.
        GoldenImage difference(image.width, image.height);
        uint32_t worst = 0, count = 0;
        for (size_t i = 0; i < image.rgb.size(); ++i) {
            uint32_t delta = uint32_t(std::abs(int(image.rgb[i]) - int(golden.rgb[i])));
            worst = std::max(worst, delta);
            if (delta > tolerance) {
                ++count;
                // i - i % 3 is the pixel's first byte: for i = 7 it is 6, so bytes 6 to 8 turn
                // red. The count is of channels, so one pixel can add up to three.
                difference.rgb[i - i % 3] = 255; // red where a channel is off
                difference.rgb[i - i % 3 + 1] = 0;
                difference.rgb[i - i % 3 + 2] = 0;
            }
        }
        if (count == 0) return "";
        std::filesystem::create_directories("golden-failures");
        WritePng(std::string("golden-failures/") + name + "-difference.png", difference);
        failure = std::to_string(count) + " channels differ by more than "
            + std::to_string(tolerance) + " (worst " + std::to_string(worst) + ")";
    }
    std::filesystem::create_directories("golden-failures");
    WritePng(std::string("golden-failures/") + name + "-actual.png", image);
    return failure + "; actual image in golden-failures/";
}
