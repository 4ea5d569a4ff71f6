// Golden PNGs for the pixel scenes, read and written through Cairo.

#include "GraphicsGolden.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

std::string GoldenPath(const std::string& name)
{
    return std::string(QV_GRAPHICS_GOLDEN_DIR) + "/" + name + ".png";
}

cairo_surface_t* SurfaceOf(QVGContext* context)
{
    return cairo_image_surface_create_for_data(static_cast<unsigned char*>(QVGContextGetPixelPointer(context)),
        CAIRO_FORMAT_ARGB32, int(QVGContextGetWidth(context)), int(QVGContextGetHeight(context)),
        int(QVGContextGetWidth(context) * 4));
}

} // namespace

QVGContext* QVGMakeSceneContext(uint32_t width, uint32_t height)
{
    QVGContext* context = nullptr;
    if (!QVGContextCreate(width, height, kQVGHasAlpha, context)) return nullptr;
    auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(context));
    std::fill(pixels, pixels + size_t(width) * height, 0xFFFFFFFFu);
    return context;
}

::testing::AssertionResult QVGMatchesGolden(QVGContext* context, const std::string& name, QVGoldenTolerance tolerance)
{
    int width = int(QVGContextGetWidth(context)), height = int(QVGContextGetHeight(context));
    const auto* actual = static_cast<const uint32_t*>(QVGContextGetPixelPointer(context));
    cairo_surface_t* golden = cairo_image_surface_create_from_png(GoldenPath(name).c_str());
    if (cairo_surface_status(golden) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(golden);
        if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
            cairo_surface_t* surface = SurfaceOf(context);
            cairo_surface_write_to_png(surface, GoldenPath(name).c_str());
            cairo_surface_destroy(surface);
            return ::testing::AssertionSuccess() << "wrote " << GoldenPath(name);
        }
        return ::testing::AssertionFailure() << "no golden picture " << GoldenPath(name);
    }
    if (cairo_image_surface_get_width(golden) != width || cairo_image_surface_get_height(golden) != height) {
        cairo_surface_destroy(golden);
        return ::testing::AssertionFailure() << name << ": golden picture of another size";
    }
    cairo_surface_flush(golden);
    const unsigned char* data = cairo_image_surface_get_data(golden);
    int stride = cairo_image_surface_get_stride(golden);
    cairo_surface_t* difference = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* difference_data = cairo_image_surface_get_data(difference);
    int difference_stride = cairo_image_surface_get_stride(difference);
    int worst = 0, over = 0;
    for (int y = 0; y < height; y++) {
        const auto* expected_row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        auto* difference_row = reinterpret_cast<uint32_t*>(difference_data + size_t(y) * size_t(difference_stride));
        for (int x = 0; x < width; x++) {
            uint32_t a = actual[size_t(y) * size_t(width) + size_t(x)], e = expected_row[x];
            int largest = 0;
            for (int shift = 0; shift < 32; shift += 8)
                largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((e >> shift) & 0xFF)));
            worst = std::max(worst, largest);
            if (largest > tolerance.channel) over++;
            uint32_t shade = uint32_t(std::min(255, largest * 8));
            difference_row[x] = largest > tolerance.channel ? (0xFF000000u | (shade << 16)) : 0xFF000000u | (shade << 8);
        }
    }
    cairo_surface_mark_dirty(difference);
    cairo_surface_destroy(golden);
    if (over <= tolerance.pixels) {
        cairo_surface_destroy(difference);
        return ::testing::AssertionSuccess();
    }
    cairo_surface_t* surface = SurfaceOf(context);
    cairo_surface_write_to_png(surface, (name + ".actual.png").c_str());
    cairo_surface_write_to_png(difference, (name + ".difference.png").c_str());
    cairo_surface_destroy(surface);
    cairo_surface_destroy(difference);
    std::ostringstream message;
    message << name << ": " << over << " pixels differ by more than " << tolerance.channel << " (worst " << worst
            << "); wrote " << name << ".actual.png and " << name << ".difference.png";
    return ::testing::AssertionFailure() << message.str();
}
