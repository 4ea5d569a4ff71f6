// PNG decoding and encoding of a 4000 x 3000 photograph-like picture (smooth
// shading with a little noise, opaque) through the image library's loader
// and writer, beside libpng called directly with the same settings: the
// same transforms to 32-bit BGRA words on reading, the same header, gamma
// chunk, filler and byte order on writing, both into memory. The goal is at
// most 1.1 times libpng's time each way.

#include "ImagingBenchSupport.h"

#include "QVImageLoader.h"
#include "QVPNGImage.h"

#include "QVByteStream.h"
#include "QVGlobals.h"

#include "QVValue.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

// Times PNG writing and reading in memory, the library against libpng set up by hand. One
// generated picture feeds both encoders. LibpngEncode also produces the bytes that both decoders
// read, so the decoding inputs do not depend on the library's writer. Picture and encoded bytes
// are made on first use and fetched before each timed loop. main initializes the foundation and
// the globals before any benchmark runs, and finalizes the foundation after benchmark's own
// shutdown.
constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;

QVImageBitmap* MakePhotograph()
{
    QVImageBitmap* bitmap = nullptr;
    if (!QVImageBitmapCreate(kWidth, kHeight, bitmap)) abort();
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < kHeight; y++) {
        uint32_t* row = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < kWidth; x++) {
            noise = noise * 1664525 + 1013904223;
            int32_t grain = int32_t(noise >> 29) - 4;
            auto channel = [&](uint32_t value) {
                return uint32_t(std::min(255, std::max(0, int32_t(value & 0xFF) + grain)));
            };
            uint32_t red = channel(x * 255 / kWidth), green = channel(y * 255 / kHeight);
            // Blue is a triangle wave along the diagonal, so it has no sharp jump where it turns.
            // With x + y = 1600 the step is 100 and the value 200; with 2400 the step is 150, so
            // the value is 255 - 22 * 2 = 211.
            uint32_t blue = channel(((x + y) / 16) % 256 < 128 ? ((x + y) / 16) % 128 * 2
                                                               : 255 - ((x + y) / 16) % 128 * 2);
            row[x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
    return bitmap;
}

const QVImageBitmap* Photograph()
{
    static QVImageBitmap* s_photograph = MakePhotograph();
    return s_photograph;
}

void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng's default flush treats the io pointer as a FILE, but here it is a vector, so an empty
// flush has to be supplied.
void NoFlush(png_structp) { }

struct MemorySource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

void ReadBytes(png_structp png, png_bytep data, size_t length)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // libpng expects exactly the length it asked for, so a short read is an error. png_error does
    // not return: it jumps to the caller's setjmp, and the copy below is not reached.
    if (source->at + length > source->bytes->size()) png_error(png, "past the end");
    memcpy(data, source->bytes->data() + source->at, length);
    source->at += length;
}

// libpng directly, writing what the library's writer writes.
std::vector<uint8_t> LibpngEncode(const QVImageBitmap* bitmap)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error callbacks given, libpng reports a fatal error by jumping back here, and the
    // benchmark stops.
    if (setjmp(png_jmpbuf(png))) abort();
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, bitmap->width, bitmap->height, 8, PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_gAMA(png, info, 1 / 2.2);
    png_write_info(png, info);
    // The file holds three channels but the rows have four bytes a pixel. On writing, the filler
    // setting drops the byte after the colours, and the BGR setting puts the rest in file order.
    // The filler is set after png_write_info, once the RGB header has been written.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
    for (uint32_t y = 0; y < bitmap->height; y++)
        png_write_row(png, reinterpret_cast<png_const_bytep>(QVImageBitmapRow(bitmap, y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

const std::vector<uint8_t>& EncodedPhotograph()
{
    static std::vector<uint8_t> s_bytes = LibpngEncode(Photograph());
    return s_bytes;
}

void BM_PngEncodeLibrary(benchmark::State& state)
{
    const QVImageBitmap* bitmap = Photograph();
    for (auto _ : state) {
        // A new stream each time keeps the output from piling up over iterations. Closing it
        // discards the encoded bytes, which are not needed.
        QVByteStream* stream = QVByteStreamCreateMemory();
        uint32_t written = 0;
        if (!QVImageExportPNG(bitmap, nullptr, stream, written)) abort();
        benchmark::DoNotOptimize(written);
        QVByteStreamClose(&stream);
    }
}
BENCHMARK(BM_PngEncodeLibrary)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PngEncodeLibpng(benchmark::State& state)
{
    const QVImageBitmap* bitmap = Photograph();
    for (auto _ : state) {
        std::vector<uint8_t> bytes = LibpngEncode(bitmap);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PngEncodeLibpng)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_PngDecodeLibrary(benchmark::State& state)
{
    QVBenchDecodeWithLibrary(state, EncodedPhotograph());
}
BENCHMARK(BM_PngDecodeLibrary)->Unit(benchmark::kMillisecond)->MinTime(2);

// libpng directly, with the loader's transforms and gamma into 32-bit words.
void BM_PngDecodeLibpng(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = EncodedPhotograph();
    for (auto _ : state) {
        MemorySource source { &bytes, 0 };
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_infop end_info = png_create_info_struct(png);
        // The jump buffer belongs to the png structure, so it is set again for each new one.
        if (setjmp(png_jmpbuf(png))) abort();
        png_set_read_fn(png, &source, ReadBytes);
        png_read_info(png, info);
        png_uint_32 width = png_get_image_width(png, info),
                    height = png_get_image_height(png, info);
        void* pixels = malloc(size_t(width) * height * 4);
        // This returns 1 for a file that is not interlaced, as here, and 7 for an interlaced one.
        // Each pass then goes over all the rows again in the same buffer, filling in more pixels.
        int passes = png_set_interlace_handling(png);
        // Adds an opaque alpha after the colours, which with the BGR order gives the bytes B, G,
        // R, 0xFF. Rows are then width * 4 bytes, the size that the allocation above and the row
        // offsets below rely on.
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
        // The default stands when the file has no gAMA chunk, because the getter then leaves it
        // alone. LibpngEncode writes 1 / 2.2, and 2.2 times that is 1, so these samples need no
        // real correction.
        double gamma = 0.45;
        png_get_gAMA(png, info, &gamma);
        png_set_gamma(png, 2.2, gamma);
        // Applies the transforms requested above, so they all have to be set before it and the
        // rows read after it.
        png_read_update_info(png, info);
        for (int pass = 0; pass < passes; pass++)
            for (png_uint_32 y = 0; y < height; y++)
                png_read_row(png, static_cast<png_bytep>(pixels) + size_t(y) * width * 4, nullptr);
        png_read_end(png, end_info);
        png_destroy_read_struct(&png, &info, &end_info);
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
}
BENCHMARK(BM_PngDecodeLibpng)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    // The foundation comes first, and the globals are not tried if it fails.
    if (!QVFoundationInitialize() || !QVGlobalsInitializeDefaults()) return 1;
    benchmark::Initialize(&argc, argv);
    // benchmark::Initialize removes the flags it knows, so whatever is left is a mistake and ends
    // the run before any timing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVFoundationFinalize();
    return 0;
}
