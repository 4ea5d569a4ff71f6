// The golden PNGs of the pixel scenes: the comparison, over the tests' PNG
// codec.

#include "GraphicsGolden.h"
#include "TestPng.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::vector<uint8_t> RasterToRgba(const QVGRaster& raster)
{
    std::vector<uint8_t> rgba(size_t(raster.width) * raster.height * 4);
    for (uint32_t y = 0; y < raster.height; y++) {
        auto row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(raster.pixels)
            + size_t(y) * raster.stride);
        for (uint32_t x = 0; x < raster.width; x++) {
            uint32_t pixel = row[x];
            uint8_t* out = &rgba[(size_t(y) * raster.width + x) * 4];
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
    return std::string(QV_GRAPHICS_GOLDEN_DIR) + "/" + name + ".png";
}

std::string OutputPath(const std::string& name, const char* kind)
{
    return std::string(QV_GRAPHICS_OUTPUT_DIR) + "/" + name + "." + kind + ".png";
}

} // namespace


::testing::AssertionResult QVGMatchesGolden(const QVGRaster& raster, const std::string& name,
    QVGoldenTolerance tolerance)
{
    std::vector<uint8_t> actual = RasterToRgba(raster);
    std::string golden = GoldenPath(name);
    if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
        if (!QVTestWritePng(golden, raster.width, raster.height, actual))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    std::string actual_path = OutputPath(name, "actual");
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> expected;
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
        for (int k = 0; k < 4; k++) off = std::max(off, std::abs(int(actual[i + k]) - int(expected[i + k])));
        worst = std::max(worst, off);
        bool wrong = off > tolerance.channel;
        over += wrong;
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
    QVGRaster raster { kQVGRasterFormatPremultiplied, width, height, width * 4, QVGContextGetPixelPointer(context) };
    return QVGMatchesGolden(raster, name, tolerance);
}

QVGContext* QVGMakeSceneContext(uint32_t width, uint32_t height)
{
    QVGContext* context = nullptr;
    if (!QVGContextCreate(width, height, kQVGHasAlpha, context)) return nullptr;
    auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(context));
    std::fill(pixels, pixels + size_t(width) * height, 0xFFFFFFFFu);
    return context;
}
