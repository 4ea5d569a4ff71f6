// GIF and JPEG decoding through the image library's loaders beside the
// libraries called directly with the same composition, and resampling a
// 4000 x 3000 picture to half its size beside pixman. The goals: GIF and
// JPEG decoding at most 1.1 times the libraries' own time; nearest and
// bilinear at most 1.2 times pixman's filters, the spline (in doubles) at
// most 2 times pixman's separable cubic convolution.

#include "ImagingBenchSupport.h"

#include "QVGIFImage.h"
#include "QVImageLoader.h"
#include "QVImageResample.h"
#include "QVJPEGImage.h"

#include "QVByteStream.h"
#include "QVMemory.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <pixman.h>

#include <stdio.h>

#include <jpeglib.h>

#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

// Builds its own GIF and JPEG inputs in memory, then times decoding them and halving a large
// bitmap, pairing the library with giflib, libjpeg or pixman on the same input. The inputs are
// function-local statics: the first call makes the picture or encodes it, and later calls return
// the same object, so paired benchmarks share identical bytes. The decoding benchmarks fetch their
// bytes before the timed loop begins. Inside the loops, results are allocated and released on both
// sides, so memory handling counts equally as part of the work.
constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;

// Smooth shading with a little noise, opaque.
QVImageBitmap* MakePicture(uint32_t width, uint32_t height, uint32_t seed)
{
    QVImageBitmap* bitmap = nullptr;
    if (!QVImageBitmapCreate(width, height, bitmap)) abort();
    // A fixed seed makes the noise, and so the encoded files, the same on every run.
    uint32_t noise = seed;
    for (uint32_t y = 0; y < height; y++) {
        uint32_t* row = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < width; x++) {
            noise = noise * 1664525 + 1013904223;
            // The top three bits give 0 to 7, so the grain runs from -4 to 3. It is added to all
            // three channels of the pixel, and the clamp in channel keeps dark and bright ends
            // from wrapping around.
            int32_t grain = int32_t(noise >> 29) - 4;
            auto channel = [&](uint32_t value) {
                return uint32_t(std::min(255, std::max(0, int32_t(value & 0xFF) + grain)));
            };
            // Red follows x and green follows y: at x = 2000 of 4000, red is 127 before the grain.
            // Blue follows the diagonal and wraps through the mask in channel: with seed 12345 the
            // first pixel has 12345 / 16 = 771, which masks to 3.
            row[x] = 0xFF000000u | channel(x * 255 / width) << 16 | channel(y * 255 / height) << 8
                | channel((x + y + seed) / 16);
        }
    }
    return bitmap;
}

const QVImageBitmap* Photograph()
{
    static QVImageBitmap* s_photograph = MakePicture(kWidth, kHeight, 12345);
    return s_photograph;
}

// Runs a writer against a memory stream and returns what it wrote. The writer is a plain function
// pointer, so the lambdas passed here cannot capture anything. A writer that reports failure ends
// the process, since there would be nothing to time.
std::vector<uint8_t> Encode(bool (*write)(QVByteStream*))
{
    QVByteStream* stream = QVByteStreamCreateMemory();
    if (!write(stream)) abort();
    void* buffer = nullptr;
    size_t length = 0;
    // Taking the buffer also closes the stream, so there is no separate close. The buffer then
    // belongs to this function, which copies it into the vector and frees it with the library's
    // own deallocator.
    if (QVByteStreamTakeBufferAndClose(stream, buffer, length) != kQVStreamStatusNormal) abort();
    std::vector<uint8_t> bytes(
        static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    QVMemoryDeallocate(buffer);
    return bytes;
}

const std::vector<uint8_t>& JpegPhotograph()
{
    static std::vector<uint8_t> s_bytes = Encode([](QVByteStream* stream) {
        uint32_t written;
        return QVImageExportJPEG(Photograph(), nullptr, stream, written);
    });
    return s_bytes;
}

const std::vector<uint8_t>& GifPhotograph()
{
    static std::vector<uint8_t> s_bytes = Encode([](QVByteStream* stream) {
        uint32_t written;
        return QVImageExportGIF(Photograph(), stream, false, written);
    });
    return s_bytes;
}

// The output callback for giflib, whose UserData is the vector given to EGifOpen. giflib compares
// the returned count with the length it asked for and takes a difference as a write failure.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// 200 frames of 400 x 300, each a 200 x 150 patch at a moving place over
// the first, kept by disposal 1, with a transparent index.
const std::vector<uint8_t>& GifAnimation()
{
    static std::vector<uint8_t> s_bytes = [] {
        std::vector<uint8_t> bytes;
        int error = 0;
        GifFileType* gif = EGifOpen(&bytes, AppendBytes, &error);
        ColorMapObject* map = GifMakeMapObject(256, nullptr);
        for (int n = 0; n < 256; n++)
            map->Colors[n] = { GifByteType(n), GifByteType(255 - n), GifByteType(n * 7) };
        // The version goes out with the screen descriptor, so it has to be chosen first. The
        // graphics control extensions below belong to GIF89a.
        EGifSetGifVersion(gif, true);
        EGifPutScreenDesc(gif, 400, 300, 8, 0, map);
        std::vector<GifPixelType> line(400);
        for (int frame = 0; frame < 200; frame++) {
            // The delay of 4 is in hundredths of a second, and index 255 is the transparent one.
            GraphicsControlBlock control = { DISPOSE_DO_NOT, false, 4, 255 };
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            // A graphics control extension applies to the image that follows it, so it is written
            // before the image descriptor.
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
            int width = frame == 0 ? 400 : 200, height = frame == 0 ? 300 : 150;
            // The patch stays inside the 400 x 300 screen: left is at most 199 and top at most
            // 149, so the edges reach 399 and 299. Frame 160, for example, sits at left 160, top
            // 10.
            int left = frame == 0 ? 0 : frame % 200, top = frame == 0 ? 0 : frame % 150;
            EGifPutImageDesc(gif, left, top, width, height, false, nullptr);
            for (int y = 0; y < height; y++) {
                for (int x = 0; x < width; x++)
                    line[size_t(x)] = GifPixelType((x * 3 + y * 5 + frame) % 256);
                EGifPutLine(gif, line.data(), width);
            }
        }
        // Closing writes the trailer through AppendBytes into bytes, so it must come before the
        // return. The colour map is still the caller's to free, because giflib keeps its own copy.
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);
        return bytes;
    }();
    return s_bytes;
}

struct ByteSource {
    const std::vector<uint8_t>* bytes;
    size_t at;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<ByteSource*>(gif->UserData);
    // Clamping to what is left keeps at from passing the end. At the end the callback returns 0,
    // which giflib sees as a short read.
    int n = int(std::min<size_t>(size_t(length), source->bytes->size() - source->at));
    memcpy(out, source->bytes->data() + source->at, size_t(n));
    source->at += size_t(n);
    return n;
}

// giflib slurping the file, then the same composition: a canvas, each frame
// drawn over it through the colour map (transparent pixels kept) and copied.
void DecodeWithGiflib(benchmark::State& state, const std::vector<uint8_t>& bytes)
{
    for (auto _ : state) {
        ByteSource source { &bytes, 0 };
        int error = 0;
        GifFileType* gif = DGifOpen(&source, ReadBytes, &error);
        if (gif == nullptr || DGifSlurp(gif) != GIF_OK) abort();
        size_t canvas_size = size_t(gif->SWidth) * gif->SHeight;
        // The canvas starts fully transparent and is not cleared between frames, so each frame
        // builds on the one before. Disposal modes are not consulted, which suits GifAnimation,
        // whose frames are all kept.
        std::vector<uint32_t> canvas(canvas_size, 0);
        std::vector<uint32_t*> frames;
        for (int i = 0; i < gif->ImageCount; i++) {
            const SavedImage& image = gif->SavedImages[i];
            GraphicsControlBlock control {};
            // NO_TRANSPARENT_COLOR is -1, which no byte index can equal, so a frame without a
            // graphics control extension draws all its pixels.
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            DGifSavedExtensionToGCB(gif, i, &control);
            const ColorMapObject* map
                = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
            // A frame's own colour map wins over the file's. The table has all 256 entries,
            // zeroed, so an index beyond a shorter map gives 0 instead of reading past the map's
            // colours.
            uint32_t table[256] = {};
            for (int n = 0; n < map->ColorCount; n++)
                table[n] = 0xFF000000u | uint32_t(map->Colors[n].Red) << 16
                    | uint32_t(map->Colors[n].Green) << 8 | map->Colors[n].Blue;
            const GifImageDesc& desc = image.ImageDesc;
            for (int y = 0; y < desc.Height; y++) {
                const GifByteType* in = image.RasterBits + size_t(y) * desc.Width;
                // Rows step by the screen's width, not the frame's. In the animation's frame 1, at
                // left 1 and top 1, the first pixel is 1 * 400 + 1 = 401.
                uint32_t* out = canvas.data() + size_t(desc.Top + y) * gif->SWidth + desc.Left;
                for (int x = 0; x < desc.Width; x++)
                    if (in[x] != control.TransparentColor) out[x] = table[in[x]];
            }
            // Each frame keeps a full canvas copy until the iteration ends. For the animation that
            // is 480,000 bytes a frame and 96,000,000 bytes for 200 frames.
            auto* copy = static_cast<uint32_t*>(malloc(canvas_size * 4));
            memcpy(copy, canvas.data(), canvas_size * 4);
            frames.push_back(copy);
        }
        DGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(frames[0]);
        for (uint32_t* frame : frames)
            free(frame);
    }
}

void BM_GifDecodeLibrary(benchmark::State& state)
{
    QVBenchDecodeWithLibrary(state, GifPhotograph());
}
BENCHMARK(BM_GifDecodeLibrary)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_GifDecodeGiflib(benchmark::State& state)
{
    DecodeWithGiflib(state, GifPhotograph());
}
BENCHMARK(BM_GifDecodeGiflib)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_GifAnimationLibrary(benchmark::State& state)
{
    QVBenchDecodeWithLibrary(state, GifAnimation());
}
BENCHMARK(BM_GifAnimationLibrary)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_GifAnimationGiflib(benchmark::State& state)
{
    DecodeWithGiflib(state, GifAnimation());
}
BENCHMARK(BM_GifAnimationGiflib)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_JpegDecodeLibrary(benchmark::State& state)
{
    QVBenchDecodeWithLibrary(state, JpegPhotograph());
}
BENCHMARK(BM_JpegDecodeLibrary)->Unit(benchmark::kMillisecond)->MinTime(2);

// libjpeg directly into 32-bit rows of the same layout.
void BM_JpegDecodeLibjpeg(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = JpegPhotograph();
    for (auto _ : state) {
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        // The standard error manager exits the process on a fatal error, so no setjmp is needed
        // here.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), bytes.size());
        jpeg_read_header(&info, TRUE);
        // Reading the header sets a default output colour space, so the choice comes after it and
        // before decompression starts. This libjpeg-turbo extension writes B, G, R and an opaque
        // fourth byte, which a little-endian machine reads as 0xFFRRGGBB.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        auto* pixels
            = static_cast<uint8_t*>(malloc(size_t(info.output_width) * info.output_height * 4));
        // libjpeg advances output_scanline by the rows it delivers, so it serves as both the loop
        // counter and the row's position.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels + size_t(info.output_scanline) * info.output_width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
}
BENCHMARK(BM_JpegDecodeLibjpeg)->Unit(benchmark::kMillisecond)->MinTime(2);

void ScaleWithLibrary(benchmark::State& state, uint32_t quality)
{
    for (auto _ : state) {
        QVImageBitmap* half = nullptr;
        if (!QVImageBitmapScale(Photograph(), kWidth / 2, kHeight / 2, quality, half)) abort();
        benchmark::DoNotOptimize(half->pixels);
        QVImageBitmapDestroy(half);
    }
}

void ScaleWithPixman(benchmark::State& state, pixman_filter_t filter)
{
    const QVImageBitmap* photograph = Photograph();
    pixman_image_t* source = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, int(kWidth), int(kHeight), photograph->pixels, int(photograph->stride));
    pixman_transform_t transform;
    // The transform maps destination to source, so halving needs a scale of 2, not 0.5: the
    // destination centre (10.5, 5.5) samples around (21, 11) in the source.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(2), pixman_double_to_fixed(2));
    pixman_image_set_transform(source, &transform);
    int count = 0;
    pixman_fixed_t* parameters = nullptr;
    if (filter == PIXMAN_FILTER_SEPARABLE_CONVOLUTION)
        parameters = pixman_filter_create_separable_convolution(&count, pixman_double_to_fixed(2),
            pixman_double_to_fixed(2), PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_BOX,
            PIXMAN_KERNEL_BOX, 1, 1);
    pixman_image_set_filter(source, filter, parameters, count);
    for (auto _ : state) {
        // Given null bits, pixman allocates the target itself, and the unref below frees it. The
        // source image merely wraps the shared photograph's pixels, so releasing it leaves them in
        // place.
        pixman_image_t* half = pixman_image_create_bits(
            PIXMAN_a8r8g8b8, int(kWidth / 2), int(kHeight / 2), nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, half, 0, 0, 0, 0, 0, 0,
            int(kWidth / 2), int(kHeight / 2));
        benchmark::DoNotOptimize(pixman_image_get_data(half));
        pixman_image_unref(half);
    }
    free(parameters);
    pixman_image_unref(source);
}

void BM_HalfNearestLibrary(benchmark::State& state)
{
    ScaleWithLibrary(state, kQVImageScaleQualityNearest);
}
BENCHMARK(BM_HalfNearestLibrary)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HalfNearestPixman(benchmark::State& state)
{
    ScaleWithPixman(state, PIXMAN_FILTER_NEAREST);
}
BENCHMARK(BM_HalfNearestPixman)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HalfBilinearLibrary(benchmark::State& state)
{
    ScaleWithLibrary(state, kQVImageScaleQualityBilinear);
}
BENCHMARK(BM_HalfBilinearLibrary)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HalfBilinearPixman(benchmark::State& state)
{
    ScaleWithPixman(state, PIXMAN_FILTER_BILINEAR);
}
BENCHMARK(BM_HalfBilinearPixman)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HalfSplineLibrary(benchmark::State& state)
{
    ScaleWithLibrary(state, kQVImageScaleQualitySpline);
}
BENCHMARK(BM_HalfSplineLibrary)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HalfCubicPixman(benchmark::State& state)
{
    ScaleWithPixman(state, PIXMAN_FILTER_SEPARABLE_CONVOLUTION);
}
BENCHMARK(BM_HalfCubicPixman)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
