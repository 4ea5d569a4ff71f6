// PNG reading and writing over libpng. Every run of libpng calls is guarded
// by a jump buffer set just before it: libpng's errors, and the callbacks'
// read and write failures, jump back and the operation fails. The guarded
// functions hold no object with a destructor, so that nothing is skipped by
// the jump.

#include "QVPNGImage.h"

#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVError.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Ancillary chunks (profiles, texts) larger than this are damage.
constexpr uint64_t kChunkLimit = 16u << 20;
// Converts between the per-metre densities of the pHYs chunk and the per-inch densities of the
// metadata, in both directions.
constexpr double kMetresPerInch = 0.0254;
// Stands in for a file without a gAMA chunk. Against a screen gamma of 2.2 the product is 0.99, so
// such files stay almost unchanged.
constexpr double kDefaultFileGamma = 0.45;

// Width and height may each be at most what the decode limit allows with
// the other side 1; the product is checked after the header.
void ApplyLimits(png_structp png)
{
    uint64_t limit = QVImageGetDecodeLimit();
    // A pixel takes four bytes, so a limit of 64 MiB allows a side of 16777216. The other bound is
    // the largest dimension PNG permits, and a limit below 4 still yields a side of 1.
    uint64_t side = std::min<uint64_t>(limit / 4, 0x7FFFFFFF);
    png_set_user_limits(
        png, png_uint_32(std::max<uint64_t>(side, 1)), png_uint_32(std::max<uint64_t>(side, 1)));
    png_set_chunk_malloc_max(png, png_alloc_size_t(std::min(limit, kChunkLimit)));
}

double ScreenGamma()
{
    return g_properties.screen_gamma;
}

// Rejects NaN, infinities, zero and negatives, so the value can go to libpng and SetCommonChunks
// can divide by it.
bool IsUsableGamma(double gamma)
{
    return std::isfinite(gamma) && gamma > 0;
}

// Must deliver the full length or not return: png_error ends in ErrorCallback, which jumps. The
// length is checked first because the stream takes a 32-bit count.
void ReadCallback(png_structp png, png_bytep data, size_t length)
{
    auto* stream = static_cast<QVByteStream*>(png_get_io_ptr(png));
    if (length > UINT32_MAX
        || QVByteStreamReadBytes(data, uint32_t(length), stream) != kQVStreamStatusNormal)
        png_error(png, "pnglib read error");
}

// What libpng hands back to WriteCallback. libpng keeps only its address, so it must stay in place
// until the write is over.
struct WriteTarget {
    QVByteStream* stream;
    uint64_t written;
};

void WriteCallback(png_structp png, png_bytep data, size_t length)
{
    auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
    if (length > UINT32_MAX
        || QVByteStreamWriteBytes(data, uint32_t(length), target->stream) != kQVStreamStatusNormal)
        png_error(png, "pnglib write error");
    // Reached only after a successful write, so the total never includes a failed block.
    target->written += length;
}

// Has to exist although it does nothing: given a null flush function, a libpng built with stdio
// falls back to its own, which treats the I/O pointer as a FILE.
void FlushCallback(png_structp) { }

// libpng's messages are not printed: an error jumps back to the guarded
// call, which fails; warnings are dropped.
[[noreturn]] void ErrorCallback(png_structp png, png_const_charp)
{
    // The value 1 makes setjmp return nonzero and take the failure path. libpng does not allow an
    // error handler to return.
    png_longjmp(png, 1);
}

// With null in its place libpng would use its default handler, which prints the warning.
void WarningCallback(png_structp, png_const_charp) { }

// One libpng read spans two calls: LoadHeader creates the structures and reads up to the pixel
// data, and LoadFrames continues from there on the same m_png. The bit depth and colour type saved
// by the first choose the transforms of the second.
class QVPNGImageLoader final : public QVImageLoader {
public:
    explicit QVPNGImageLoader(QVByteStream* stream)
        : QVImageLoader(stream)
    {
    }
    uint32_t GetFormatId() override { return kQVImageFormatPNG; }

protected:
    ~QVPNGImageLoader() override
    {
        // Also cleans up after a LoadHeader that failed halfway, when either info pointer may
        // still be null; libpng accepts that.
        if (m_png != nullptr) png_destroy_read_struct(&m_png, &m_info, &m_endInfo);
    }
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x, int32_t& r_hot_y,
        QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata) override;
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override;

private:
    bool ReadHeader(uint32_t& r_width, uint32_t& r_height, QVImageMetadata& x_metadata);
    bool ReadPixels(QVImageBitmap* bitmap);
    void StartColorCorrection();

    png_structp m_png { nullptr };
    png_infop m_info { nullptr };
    png_infop m_endInfo { nullptr };
    int m_bitDepth { 0 };
    int m_colorType { 0 };
    void* m_transform { nullptr };
};

bool QVPNGImageLoader::LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x,
    int32_t& r_hot_y, QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata)
{
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
    if (m_png == nullptr) return false;
    m_info = png_create_info_struct(m_png);
    m_endInfo = png_create_info_struct(m_png);
    // Whatever was created stays in the members for the destructor, so no cleanup is needed here.
    if (m_info == nullptr || m_endInfo == nullptr) return false;
    if (!ReadHeader(r_width, r_height, x_metadata)) return false;
    r_hot_x = 0;
    r_hot_y = 0;
    r_name = nullptr;
    r_frame_count = 1;
    return true;
}

bool QVPNGImageLoader::ReadHeader(
    uint32_t& r_width, uint32_t& r_height, QVImageMetadata& x_metadata)
{
    // The jump buffer is valid only while the function that set it is running, so ReadPixels has
    // to set it again for its own calls.
    if (setjmp(png_jmpbuf(m_png))) return false;
    // Comes before png_read_info so that oversized dimensions and chunks are refused while they
    // are being read.
    ApplyLimits(m_png);
    png_set_read_fn(m_png, GetStream(), ReadCallback);
    png_read_info(m_png, m_info);
    png_uint_32 width, height;
    int interlace, compression, filter;
    png_get_IHDR(m_png, m_info, &width, &height, &m_bitDepth, &m_colorType, &interlace,
        &compression, &filter);
    if (!QVImageSizeIsWithinLimit(width, height)) return false;
    png_uint_32 x_density, y_density;
    int unit;
    // With an unknown unit the chunk gives only the pixel's aspect ratio, so no density is
    // reported.
    if (png_get_pHYs(m_png, m_info, &x_density, &y_density, &unit) != 0
        && unit != PNG_RESOLUTION_UNKNOWN) {
        x_metadata.flags |= kQVImageMetadataDensity;
        // Takes the horizontal value and rounds to the nearest whole number: 2835 per metre is
        // 72.009 and becomes 72.
        x_metadata.density = std::floor(x_density * kMetresPerInch + 0.5);
    }
    r_width = width;
    r_height = height;
    return true;
}

// A colour transform from the screen when the file describes its colours,
// else libpng's gamma correction from the file's gamma to the screen's.
void QVPNGImageLoader::StartColorCorrection()
{
    // A kind still 0 after the tests below means the file describes no colour space, and no
    // transform is requested.
    QVImageColorSpace space {};
    png_charp name;
    int compression;
    png_bytep profile;
    png_uint_32 profile_size;
    int intent;
    double gamma = 0;
    bool has_gamma = png_get_gAMA(m_png, m_info, &gamma) != 0;
    // The most specific description wins: an embedded profile, then the sRGB chunk, then
    // chromaticities, which count only together with a gamma. The profile bytes belong to libpng,
    // so the space must not outlive m_info.
    if (png_get_valid(m_png, m_info, PNG_INFO_iCCP) != 0
        && png_get_iCCP(m_png, m_info, &name, &compression, &profile, &profile_size) != 0) {
        space.kind = kQVImageColorSpaceEmbedded;
        space.profile = profile;
        space.profile_size = profile_size;
    } else if (png_get_valid(m_png, m_info, PNG_INFO_sRGB) != 0
        && png_get_sRGB(m_png, m_info, &intent) != 0) {
        space.kind = kQVImageColorSpaceStandard;
        space.intent = uint32_t(intent);
    } else if (png_get_valid(m_png, m_info, PNG_INFO_cHRM) != 0 && has_gamma) {
        double* c = space.calibrated;
        // Fills x and y for white, red, green and blue in that order; the gamma follows as the
        // ninth value.
        if (png_get_cHRM(m_png, m_info, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])
            != 0) {
            space.kind = kQVImageColorSpaceCalibrated;
            c[8] = gamma;
        }
    }
    QVScreen* screen = QVScreenGet();
    if (space.kind != 0 && screen != nullptr) m_transform = screen->CreateColorTransform(&space);
    // The screen's transform is applied to the finished pixels in LoadFrames. Setting libpng's
    // gamma as well would correct the colours twice.
    if (m_transform != nullptr) return;
    double screen_gamma = ScreenGamma(), file_gamma = has_gamma ? gamma : kDefaultFileGamma;
    if (IsUsableGamma(screen_gamma) && IsUsableGamma(file_gamma))
        png_set_gamma(m_png, screen_gamma, file_gamma);
}

// Requests transforms that turn each colour type into four bytes per pixel, then decodes straight
// into the bitmap's rows. All requests must come before png_read_update_info, which fixes the row
// layout.
bool QVPNGImageLoader::ReadPixels(QVImageBitmap* bitmap)
{
    if (setjmp(png_jmpbuf(m_png))) return false;
    // Gives 7 passes for an interlaced file and 1 otherwise.
    int passes = png_set_interlace_handling(m_png);
    if (m_colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(m_png);
    if (m_colorType == PNG_COLOR_TYPE_GRAY || m_colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(m_png);
    bool has_tRNS = png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
    // Transparency from a tRNS chunk sets has_transparency alone; a real alpha channel also sets
    // has_alpha.
    if (has_tRNS) {
        png_set_tRNS_to_alpha(m_png);
        bitmap->has_transparency = true;
    }
    if ((m_colorType & PNG_COLOR_MASK_ALPHA) != 0) {
        bitmap->has_transparency = true;
        bitmap->has_alpha = true;
    } else if (!has_tRNS) {
        // Only files with neither an alpha channel nor tRNS need the opaque fourth byte; the
        // others get theirs from the file.
        png_set_add_alpha(m_png, 0xFF, PNG_FILLER_AFTER);
    }
    if (m_bitDepth == 16) png_set_strip_16(m_png);
    // Puts blue first in memory, which a little-endian machine reads as 0xAARRGGBB.
    png_set_bgr(m_png);
    StartColorCorrection();
    png_read_update_info(m_png, m_info);
    // Every transform above ends in four bytes a pixel; anything else would
    // overrun the rows.
    if (png_get_rowbytes(m_png, m_info) != size_t(bitmap->width) * 4) return false;
    // Each pass visits all rows, and libpng adds to the pixels that earlier passes left there, so
    // the rows must not be cleared or reused in between.
    for (int pass = 0; pass < passes; pass++)
        for (uint32_t y = 0; y < bitmap->height; y++)
            png_read_row(m_png, reinterpret_cast<png_bytep>(QVImageBitmapRow(bitmap, y)), nullptr);
    // Reads the chunks after the pixels too; an error there jumps back and fails the load although
    // all rows are in.
    png_read_end(m_png, m_endInfo);
    return true;
}

bool QVPNGImageLoader::LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    QVImageBitmapFrame* frames;
    if (!QVImageBitmapFramesCreate(1, frames)) return false;
    if (!QVImageBitmapCreate(GetHeaderWidth(), GetHeaderHeight(), frames[0].bitmap)) {
        QVImageBitmapFramesDestroy(frames, 1);
        return false;
    }
    bool read = ReadPixels(frames[0].bitmap);
    QVScreen* screen = QVScreenGet();
    // ReadPixels may jump out after the transform was created. As a member it survives the jump,
    // so it is freed here on failure too, and applied only to a complete image.
    if (m_transform != nullptr) {
        if (read) screen->TransformImageColors(m_transform, frames[0].bitmap);
        screen->FreeColorTransform(m_transform);
        m_transform = nullptr;
    }
    if (!read) {
        QVImageBitmapFramesDestroy(frames, 1);
        return false;
    }
    r_frames = frames;
    r_count = 1;
    return true;
}

// The structures of one write; destroyed by the caller whatever happened.
struct Writer {
    png_structp png;
    png_infop info;
    WriteTarget target;
};

bool StartWriter(Writer& writer, QVByteStream* stream)
{
    // Sets all fields before the first call that can fail, so EndWriter can be run after any
    // outcome.
    writer = { nullptr, nullptr, { stream, 0 } };
    writer.png
        = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorCallback, WarningCallback);
    if (writer.png == nullptr) return false;
    writer.info = png_create_info_struct(writer.png);
    return writer.info != nullptr;
}

void EndWriter(Writer& writer)
{
    // The info structure may be missing if only its creation failed; libpng then gets a null
    // pointer for it.
    if (writer.png != nullptr)
        png_destroy_write_struct(&writer.png, writer.info != nullptr ? &writer.info : nullptr);
}

// The chunks both forms write: the screen's gamma, and the density when asked.
void SetCommonChunks(const Writer& writer, const QVImageMetadata* options)
{
    double screen_gamma = ScreenGamma();
    // The file stores the inverse of the screen's gamma: 2.2 is written as about 0.4545.
    if (IsUsableGamma(screen_gamma)) png_set_gAMA(writer.png, writer.info, 1 / screen_gamma);
    if (options != nullptr && (options->flags & kQVImageMetadataDensity) != 0
        && options->density > 0) {
        double per_metre = options->density / kMetresPerInch;
        // The cap keeps the conversion within range; otherwise the fraction is dropped. A density
        // of 72 gives 2834.6 and is written as 2834, which ReadHeader rounds back to 72.
        png_uint_32 value
            = per_metre >= double(PNG_UINT_31_MAX) ? PNG_UINT_31_MAX : png_uint_32(per_metre);
        png_set_pHYs(writer.png, writer.info, value, value, PNG_RESOLUTION_METER);
    }
}

bool WriteTrueColor(Writer& writer, const QVImageBitmap* bitmap, const QVImageMetadata* options)
{
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_set_write_fn(writer.png, &writer.target, WriteCallback, FlushCallback);
    png_set_IHDR(writer.png, writer.info, bitmap->width, bitmap->height, 8,
        bitmap->has_transparency ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    SetCommonChunks(writer, options);
    png_write_info(writer.png, writer.info);
    // Rows have four bytes per pixel even when the file gets three; on writing, this drops the
    // fourth. It must follow png_write_info, because libpng decides by the colour type set there.
    if (!bitmap->has_transparency) png_set_filler(writer.png, 0, PNG_FILLER_AFTER);
    png_set_bgr(writer.png);
    for (uint32_t y = 0; y < bitmap->height; y++)
        png_write_row(writer.png, reinterpret_cast<png_const_bytep>(QVImageBitmapRow(bitmap, y)));
    png_write_end(writer.png, writer.info);
    return true;
}

bool WriteIndexed(
    Writer& writer, const QVImageIndexedBitmap* indexed, const QVImageMetadata* options)
{
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_set_write_fn(writer.png, &writer.target, WriteCallback, FlushCallback);
    png_set_IHDR(writer.png, writer.info, indexed->width, indexed->height, 8,
        PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    SetCommonChunks(writer, options);
    png_color palette[kQVImagePaletteSize];
    png_byte alpha[kQVImagePaletteSize];
    // Bounds the loop by the size of the two local arrays, whatever the bitmap claims.
    uint32_t count = std::min(indexed->color_count, kQVImagePaletteSize);
    for (uint32_t index = 0; index < count; index++) {
        const QVImagePaletteColor& color = indexed->palette[index];
        // Palette components have 16 bits; the high byte is kept, so 0xFFFF becomes 255.
        palette[index]
            = { png_byte(color.red >> 8), png_byte(color.green >> 8), png_byte(color.blue >> 8) };
        alpha[index] = index == indexed->transparent_index ? 0 : 255;
    }
    png_set_PLTE(writer.png, writer.info, palette, int(count));
    // The alpha table is written only when a transparent index exists; otherwise the file has no
    // tRNS chunk and is wholly opaque.
    if (QVImageIndexedBitmapHasTransparentIndex(indexed))
        png_set_tRNS(writer.png, writer.info, alpha, int(count), nullptr);
    png_write_info(writer.png, writer.info);
    for (uint32_t y = 0; y < indexed->height; y++)
        png_write_row(writer.png, indexed->pixels + size_t(y) * indexed->stride);
    png_write_end(writer.png, writer.info);
    return true;
}

// Common end of both exports, also when StartWriter failed: it destroys the structures first and
// sets r_written only on success, capped at the 32-bit maximum.
bool FinishWrite(Writer& writer, bool written, uint32_t& r_written)
{
    uint64_t count = writer.target.written;
    EndWriter(writer);
    if (!written) return false;
    r_written = uint32_t(std::min<uint64_t>(count, UINT32_MAX));
    return true;
}

} // namespace

QVImageLoader* QVPNGImageLoaderCreate(QVByteStream* stream)
{
    QVImageLoader* loader = new (std::nothrow) QVPNGImageLoader(stream);
    if (loader == nullptr) QVErrorThrowOutOfMemory();
    return loader;
}

bool QVImageExportPNG(const QVImageBitmap* bitmap, const QVImageMetadata* options,
    QVByteStream* stream, uint32_t& r_written)
{
    QVImageIndexedBitmap* indexed;
    // Tries the palette form first. If the bitmap cannot be converted exactly, it is written in
    // true colour instead, so the choice of form loses no colours.
    if (QVImageBitmapToIndexedExact(bitmap, false, indexed)) {
        bool done = QVImageExportIndexedPNG(indexed, options, stream, r_written);
        QVImageIndexedBitmapDestroy(indexed);
        return done;
    }
    Writer writer;
    bool started = StartWriter(writer, stream);
    // The writing step is skipped when the start failed, so it never sets a jump buffer in a null
    // structure; FinishWrite runs either way.
    return FinishWrite(writer, started && WriteTrueColor(writer, bitmap, options), r_written);
}

bool QVImageExportIndexedPNG(const QVImageIndexedBitmap* indexed, const QVImageMetadata* options,
    QVByteStream* stream, uint32_t& r_written)
{
    Writer writer;
    bool started = StartWriter(writer, stream);
    return FinishWrite(writer, started && WriteIndexed(writer, indexed, options), r_written);
}
