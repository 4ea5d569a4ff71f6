// GIF reading and writing over giflib. The decoder reads record by record
// (rather than slurping the whole file) so that every raster is checked
// against the bytes left and the decode limit before it is allocated, and
// each frame is composited as soon as it is read.

#include "QVGIFImage.h"

#include "QVImagePalette.h"

#include "QVError.h"
#include "QVMemory.h"

#include <gif_lib.h>

#include <algorithm>
#include <new>
#include <string.h>

namespace {

// giflib's input hook, with UserData holding the stream given to DGifOpen. A read is all or
// nothing: any stream status but normal yields 0, which giflib takes as a failed read.
int ReadCallback(GifFileType* gif, GifByteType* bytes, int length)
{
    auto* stream = static_cast<QVByteStream*>(gif->UserData);
    if (length <= 0) return 0;
    return QVByteStreamReadBytes(bytes, uint32_t(length), stream) == kQVStreamStatusNormal ? length
                                                                                           : 0;
}

// What giflib carries as UserData during an export: the stream, which is not owned, and the
// running total that becomes r_written.
struct WriteTarget {
    QVByteStream* stream;
    uint64_t written;
};

int WriteCallback(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* target = static_cast<WriteTarget*>(gif->UserData);
    if (length <= 0) return 0;
    if (QVByteStreamWriteBytes(bytes, uint32_t(length), target->stream) != kQVStreamStatusNormal)
        return 0;
    // Only chunks the stream accepted are counted. The total is 64-bit and is clamped once, at the
    // end of the export.
    target->written += uint32_t(length);
    return length;
}

// What the frames being composited share.
struct Composition {
    // The logical screen, owned like saved below. Frames are copies of it, so it stays free to
    // change for the next image.
    QVImageBitmap* canvas { nullptr };
    // The canvas area as it was before a DISPOSE_PREVIOUS frame was drawn there, in that frame's
    // size; null until the first such frame.
    QVImageBitmap* saved { nullptr };
    // Placement and disposal of the image read last. They are applied when the next image arrives,
    // so the final image's disposal has no effect.
    int32_t previous_x { 0 };
    int32_t previous_y { 0 };
    uint32_t previous_width { 0 };
    uint32_t previous_height { 0 };
    int previous_disposal { 0 };
    // While set, pixels with the transparent index leave the canvas as it is; otherwise they are
    // written to it as 0.
    bool overlay { false };
    // How many canvas pixels are transparent (0); every canvas pixel is
    // either that or opaque, so a frame has transparency when this is not 0.
    uint64_t clear { 0 };
    // The graphics control of the next image, from the extensions before it.
    bool has_control { false };
    // Meaningful only while has_control is set.
    GraphicsControlBlock control {};

    ~Composition()
    {
        QVImageBitmapDestroy(canvas);
        QVImageBitmapDestroy(saved);
    }

    bool Fits(int32_t x, int32_t y, uint32_t width, uint32_t height) const
    {
        // The sums are 64-bit, so an offset plus a size can't wrap. On a canvas 100 wide, x 90
        // with width 20 gives 110 and is refused; width 10 just fits.
        return x >= 0 && y >= 0 && uint64_t(x) + width <= canvas->width
            && uint64_t(y) + height <= canvas->height;
    }

    // The transparent pixels of a bitmap's area (which lies within it).
    static uint64_t CountClear(
        const QVImageBitmap* bitmap, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        uint64_t count = 0;
        for (uint32_t row = 0; row < height; row++) {
            const uint32_t* in = QVImageBitmapRow(bitmap, y + row) + x;
            // Comparing the whole word is enough because drawing writes either 0 or a pixel with
            // alpha 255.
            for (uint32_t column = 0; column < width; column++) count += in[column] == 0;
        }
        return count;
    }
};

// The frames made so far, freed unless taken.
struct FrameList {
    QVImageBitmapFrame* frames { nullptr };
    uint32_t count { 0 };
    uint32_t capacity { 0 };

    ~FrameList() { QVImageBitmapFramesDestroy(frames, count); }

    // Takes ownership of the bitmap only when it returns true; after a failure the caller must
    // still destroy it. Room grows 4, 8, 16 and so on.
    bool Append(QVImageBitmap* bitmap, uint32_t duration)
    {
        if (count == capacity) {
            uint32_t grown = std::max<uint32_t>(capacity * 2, 4);
            QVImageBitmapFrame* larger;
            if (!QVImageBitmapFramesCreate(grown, larger)) return false;
            if (count > 0) memcpy(larger, frames, count * sizeof(QVImageBitmapFrame));
            // Only the old array is released here. The bitmaps its entries point to now belong to
            // the larger array.
            QVMemoryDeleteArray(frames);
            frames = larger;
            capacity = grown;
        }
        frames[count++] = { bitmap, duration, 1.0f, 1.0f };
        return true;
    }
};

class QVGIFImageLoader final : public QVImageLoader {
public:
    explicit QVGIFImageLoader(QVByteStream* stream)
        : QVImageLoader(stream)
    {
    }
    uint32_t GetFormatId() override { return kQVImageFormatGIF; }
    // The number of frames is known only once every frame is decoded.
    bool GetFrameCount(uint32_t& r_count) override
    {
        QVImageBitmapFrame* frames;
        return GetFrames(frames, r_count);
    }

protected:
    ~QVGIFImageLoader() override
    {
        // LoadHeader can fail after giflib has been opened, so closing is left to the destructor,
        // which covers that path too.
        if (m_gif != nullptr) DGifCloseFile(m_gif, &m_error);
    }
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x, int32_t& r_hot_y,
        QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata) override;
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override;

private:
    bool ReadExtension();
    bool ReadImage(Composition& composition, FrameList& frames);
    bool ReadRaster(uint8_t* raster, uint32_t width, uint32_t height, bool interlaced);

    GifFileType* m_gif { nullptr };
    int m_error { 0 };
    // Points at the local composition of LoadFrames while that runs and is null otherwise.
    // ReadExtension uses it to leave a control block for the next ReadImage.
    Composition* m_composition { nullptr };
};

bool QVGIFImageLoader::LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x,
    int32_t& r_hot_y, QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata&)
{
    // Opening also reads the signature, the screen descriptor and any global color map, so SWidth
    // and SHeight are known afterwards.
    m_gif = DGifOpen(GetStream(), ReadCallback, &m_error);
    if (m_gif == nullptr) return false;
    // The canvas is allocated later from this size, so an empty or oversized screen is refused
    // here.
    if (m_gif->SWidth <= 0 || m_gif->SHeight <= 0
        || !QVImageSizeIsWithinLimit(uint32_t(m_gif->SWidth), uint32_t(m_gif->SHeight)))
        return false;
    r_width = uint32_t(m_gif->SWidth);
    r_height = uint32_t(m_gif->SHeight);
    r_hot_x = 0;
    r_hot_y = 0;
    r_name = nullptr;
    // giflib counts images as their descriptors are read, so this is the number met so far, not
    // the total in the file.
    r_frame_count = uint32_t(m_gif->ImageCount);
    return true;
}

// Keeps the first graphics control block since the last image; other
// extensions are skipped.
bool QVGIFImageLoader::ReadExtension()
{
    int code;
    GifByteType* block;
    if (DGifGetExtension(m_gif, &code, &block) != GIF_OK) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && !m_composition->has_control) {
        GraphicsControlBlock control;
        // The first byte of a block is its length and the data follows it. A block of the wrong
        // length is not converted, and the image then uses the defaults.
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            m_composition->control = control;
            m_composition->has_control = true;
        }
    }
    // The remaining sub-blocks must be read up to the terminator, or the next record read would
    // start in the middle of this extension.
    while (block != nullptr)
        if (DGifGetExtensionNext(m_gif, &block) != GIF_OK) return false;
    return true;
}

bool QVGIFImageLoader::ReadRaster(uint8_t* raster, uint32_t width, uint32_t height, bool interlaced)
{
    // A raster within the decode limit has fewer than 2^31 pixels.
    if (!interlaced) return DGifGetLine(m_gif, raster, int(uint64_t(width) * height)) == GIF_OK;
    // Rows arrive in four passes. For height 10 these are rows 0 and 8, then 4, then 2 and 6, then
    // 1, 3, 5, 7 and 9. A pass whose offset is beyond a small height reads nothing.
    static const uint32_t kOffsets[] = { 0, 4, 2, 1 }, kSteps[] = { 8, 8, 4, 2 };
    for (uint32_t pass = 0; pass < 4; pass++)
        for (uint32_t y = kOffsets[pass]; y < height; y += kSteps[pass])
            if (DGifGetLine(m_gif, raster + size_t(y) * width, int(width)) != GIF_OK) return false;
    return true;
}

// Works in a fixed order: read the raster, dispose of the previous frame, save the area if this
// frame asks for it, draw, then append a copy of the canvas. Saving before the disposal or after
// the drawing would keep the wrong pixels.
bool QVGIFImageLoader::ReadImage(Composition& c, FrameList& frames)
{
    if (DGifGetImageDesc(m_gif) != GIF_OK) return false;
    const GifImageDesc& desc = m_gif->Image;
    if (desc.Width < 0 || desc.Height < 0) return false;
    int32_t x = desc.Left, y = desc.Top;
    uint32_t width = uint32_t(desc.Width), height = uint32_t(desc.Height);
    // The defaults for an image without a control block: no delay, no transparent index, and
    // disposal that leaves it in place.
    GraphicsControlBlock control = { DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR };
    if (c.has_control) control = c.control;
    // A control block applies to one image only, so it is used up here even if the image then
    // fails.
    c.has_control = false;

    // Each image's raster must fit the decode limit and could come from the
    // bytes left (an LZW code stands for at most 4096 pixels).
    uint64_t pixels = uint64_t(width) * height;
    uint8_t* raster = nullptr;
    if (pixels > 0) {
        if (!QVImageSizeIsWithinLimit(width, height)) return QVErrorThrowOutOfMemory();
        // The divisor is 4 x 4096, which allows four codes to a byte. A raster of 1000 x 1000
        // pixels therefore needs at least 61 bytes left in the stream.
        if (!QVByteStreamCanHold(GetStream(), pixels / 16384)) return false;
        void* block;
        if (!QVMemoryAllocate(size_t(pixels), &block)) return false;
        raster = static_cast<uint8_t*>(block);
        if (!ReadRaster(raster, width, height, desc.Interlace)) {
            QVMemoryDeallocate(raster);
            return false;
        }
    } else {
        // No pixels: the image's data blocks are skipped.
        int code_size;
        GifByteType* block;
        // An image without pixels still goes through the disposal below and adds a frame.
        if (DGifGetCode(m_gif, &code_size, &block) != GIF_OK) return false;
        while (block != nullptr)
            if (DGifGetCodeNext(m_gif, &block) != GIF_OK) return false;
    }

    // The previous frame's disposal. Unspecified disposal leaves the frame
    // in place, as "do not dispose" does.
    switch (c.previous_disposal) {
    case DISPOSAL_UNSPECIFIED:
    case DISPOSE_DO_NOT:
        c.overlay = true;
        break;
    case DISPOSE_BACKGROUND:
        // The previous rectangle is recorded even when that image lay outside the canvas and was
        // not drawn, so it is checked again.
        if (c.Fits(c.previous_x, c.previous_y, c.previous_width, c.previous_height)) {
            // Counted before the fill, since only pixels that were not yet clear add to the total:
            // a 10 x 10 area with 30 clear pixels adds 70.
            c.clear += uint64_t(c.previous_width) * c.previous_height
                - Composition::CountClear(c.canvas, uint32_t(c.previous_x),
                    uint32_t(c.previous_y), c.previous_width, c.previous_height);
            for (uint32_t row = 0; row < c.previous_height; row++)
                std::fill_n(QVImageBitmapRow(c.canvas, uint32_t(c.previous_y) + row) + c.previous_x,
                    c.previous_width, 0u);
        }
        break;
    case DISPOSE_PREVIOUS:
        if (c.saved != nullptr
            && c.Fits(c.previous_x, c.previous_y, c.saved->width, c.saved->height)) {
            // The area's present clear pixels leave the total and the saved ones enter it. This
            // must precede the blit, which overwrites the pixels being counted.
            c.clear = c.clear
                - Composition::CountClear(c.canvas, uint32_t(c.previous_x),
                    uint32_t(c.previous_y), c.saved->width, c.saved->height)
                + Composition::CountClear(c.saved, 0, 0, c.saved->width, c.saved->height);
            QVImageBitmapBlit(c.saved, c.canvas, 0, 0, c.previous_x, c.previous_y, c.saved->width,
                c.saved->height);
        }
        break;
    default:
        // For other disposal values the canvas stays, but transparent pixels of the next image are
        // written as 0. The two disposals above leave this setting as it was.
        c.overlay = false;
        break;
    }

    // An image reaching outside the canvas is not drawn at all, not even in part, yet it still
    // adds a frame.
    bool fits = c.Fits(x, y, width, height);
    bool done = true;
    if (control.DisposalMode == DISPOSE_PREVIOUS && fits && pixels > 0) {
        // If the previous frame had the same rectangle and the same disposal, the blit above has
        // just put the saved pixels back, so saved already matches the canvas.
        bool reuse = c.saved != nullptr && c.previous_disposal == DISPOSE_PREVIOUS
            && c.previous_x == x && c.previous_y == y && c.previous_width == width
            && c.previous_height == height;
        if (!reuse) {
            QVImageBitmap* saved;
            // The new bitmap is created before the old one is destroyed, so a failure leaves
            // c.saved valid for the destructor.
            done = QVImageBitmapCreate(width, height, saved);
            if (done) {
                QVImageBitmapBlit(c.canvas, saved, x, y, 0, 0, width, height);
                QVImageBitmapDestroy(c.saved);
                c.saved = saved;
            }
        }
    }

    if (done && fits && raster != nullptr) {
        // An image's own color map takes precedence over the global one.
        const ColorMapObject* map
            = m_gif->Image.ColorMap != nullptr ? m_gif->Image.ColorMap : m_gif->SColorMap;
        // Indices beyond the color map keep 0 and so draw as transparent. With 256 entries, every
        // raster byte is a valid index.
        uint32_t table[256] = {};
        uint32_t colors = map != nullptr ? uint32_t(std::clamp(map->ColorCount, 0, 256)) : 0;
        for (uint32_t index = 0; index < colors; index++) {
            const GifColorType& color = map->Colors[index];
            table[index]
                = 0xFF000000u | uint32_t(color.Red) << 16 | uint32_t(color.Green) << 8 | color.Blue;
        }
        int transparent = control.TransparentColor;
        // NO_TRANSPARENT_COLOR is -1, so it fails this test and also never equals a pixel below.
        if (transparent >= 0 && transparent < 256) table[transparent] = 0;
        // The clear count follows each pixel written: one more for a
        // transparent entry, one less for a transparent pixel covered.
        int64_t change = 0;
        for (uint32_t row = 0; row < height; row++) {
            const uint8_t* in = raster + size_t(row) * width;
            uint32_t* out = QVImageBitmapRow(c.canvas, uint32_t(y) + row) + x;
            for (uint32_t column = 0; column < width; column++) {
                uint8_t v = in[column];
                if (c.overlay && int(v) == transparent) continue;
                const uint32_t pixel = table[v];
                // An opaque pixel over a clear one gives 0 - 1 = -1, a clear one over an opaque
                // one gives +1, and like over like gives 0.
                change += int64_t(pixel == 0) - int64_t(out[column] == 0);
                out[column] = pixel;
            }
        }
        c.clear = uint64_t(int64_t(c.clear) + change);
    }
    QVMemoryDeallocate(raster);

    // Every frame is a copy of the canvas; together they stay within the
    // decode limit.
    QVImageBitmap* copy = nullptr;
    // The count covers the frames already kept, this copy and the canvas itself. For the third
    // frame, frames.count is 2 and four bitmaps must fit.
    done = done && QVImageSizeIsWithinLimit(c.canvas->width, c.canvas->height, frames.count + 2);
    // Exceeding the limit raises no error by itself, so one is raised here unless a failed
    // allocation already did.
    if (!done && !QVErrorIsPending()) QVErrorThrowOutOfMemory();
    done = done && QVImageBitmapCreate(c.canvas->width, c.canvas->height, copy);
    if (done) {
        const uint32_t width = c.canvas->width, height = c.canvas->height;
        for (uint32_t row = 0; row < height; row++)
            memcpy(QVImageBitmapRow(copy, row), QVImageBitmapRow(c.canvas, row), size_t(width) * 4);
        // The running count spares a scan of the whole canvas for each frame. has_alpha stays
        // false because no pixel is partly transparent.
        copy->has_transparency = c.clear != 0;
        copy->has_alpha = false;
        // GIF delays are in hundredths of a second, so a delay of 7 becomes 70 milliseconds.
        done = frames.Append(copy, uint32_t(std::max(control.DelayTime, 0)) * 10);
        if (!done) QVImageBitmapDestroy(copy);
    }
    c.previous_x = x;
    c.previous_y = y;
    c.previous_width = width;
    c.previous_height = height;
    c.previous_disposal = control.DisposalMode;
    return done;
}

// Reads records in file order until the trailer; an extension's control block waits in the
// composition for the image after it. Any failed record, including a stream that ends without a
// trailer, discards the frames already made.
bool QVGIFImageLoader::LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    Composition composition;
    m_composition = &composition;
    FrameList frames;
    bool done = QVImageBitmapCreate(GetHeaderWidth(), GetHeaderHeight(), composition.canvas);
    if (done) {
        QVImageBitmapClear(composition.canvas);
        // The count starts at the full canvas area because every pixel has just been cleared.
        composition.clear = uint64_t(composition.canvas->width) * composition.canvas->height;
    }
    bool ended = false;
    while (done && !ended) {
        GifRecordType type;
        done = DGifGetRecordType(m_gif, &type) == GIF_OK;
        if (!done) break;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            done = ReadImage(composition, frames);
            break;
        case EXTENSION_RECORD_TYPE:
            done = ReadExtension();
            break;
        case TERMINATE_RECORD_TYPE:
            ended = true;
            break;
        default:
            done = false;
            break;
        }
    }
    m_composition = nullptr;
    // A file without any image is damage.
    if (!done || frames.count == 0) return false;
    // Ownership passes to the caller. Emptying the list keeps its destructor from freeing the same
    // frames.
    r_frames = frames.frames;
    r_count = frames.count;
    frames.frames = nullptr;
    frames.count = 0;
    return true;
}

bool WriteIndexed(
    GifFileType* gif, const QVImageIndexedBitmap* indexed, ColorMapObject* map, int bits)
{
    // GIF stores widths and heights in 16 bits.
    if (indexed->width > 0xFFFF || indexed->height > 0xFFFF) return false;
    // A graphics control block needs the 89a signature.
    EGifSetGifVersion(gif, QVImageIndexedBitmapHasTransparentIndex(indexed));
    if (EGifPutScreenDesc(gif, int(indexed->width), int(indexed->height), bits, 0, map) != GIF_OK)
        return false;
    if (QVImageIndexedBitmapHasTransparentIndex(indexed)) {
        GraphicsControlBlock control
            = { DISPOSAL_UNSPECIFIED, false, 0, int(indexed->transparent_index) };
        GifByteType extension[4];
        size_t length = EGifGCBToExtension(&control, extension);
        // The control block has to come before the image descriptor, as it applies to the image
        // that follows.
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_OK)
            return false;
    }
    if (EGifPutImageDesc(gif, 0, 0, int(indexed->width), int(indexed->height), false, nullptr)
        != GIF_OK)
        return false;
    // Rows are passed one at a time because the stride may be larger than the width.
    for (uint32_t y = 0; y < indexed->height; y++)
        if (EGifPutLine(gif, indexed->pixels + size_t(y) * indexed->stride, int(indexed->width))
            != GIF_OK)
            return false;
    return true;
}

} // namespace

QVImageLoader* QVGIFImageLoaderCreate(QVByteStream* stream)
{
    QVImageLoader* loader = new (std::nothrow) QVGIFImageLoader(stream);
    if (loader == nullptr) QVErrorThrowOutOfMemory();
    return loader;
}

bool QVImageExportIndexedGIF(
    const QVImageIndexedBitmap* indexed, QVByteStream* stream, uint32_t& r_written)
{
    uint32_t count = std::min(indexed->color_count, kQVImagePaletteSize);
    // A GIF color map holds a power of two of entries. Five colors give 3 bits and 8 entries, the
    // last three black; none or one still gives 1 bit and 2 entries.
    int bits = GifBitSize(int(std::max<uint32_t>(count, 1)));
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (map == nullptr) return QVErrorThrowOutOfMemory();
    for (int index = 0; index < map->ColorCount; index++) {
        GifColorType& color = map->Colors[index];
        if (uint32_t(index) < count) {
            const QVImagePaletteColor& entry = indexed->palette[index];
            // Palette channels have 16 bits and GIF's have 8, so the high byte is kept: 0xABCD
            // becomes 0xAB.
            color = { GifByteType(entry.red >> 8), GifByteType(entry.green >> 8),
                GifByteType(entry.blue >> 8) };
        } else {
            color = { 0, 0, 0 };
        }
    }
    if (QVImageIndexedBitmapHasTransparentIndex(indexed))
        map->Colors[indexed->transparent_index] = { 255, 255, 255 };
    WriteTarget target { stream, 0 };
    int error = 0;
    GifFileType* gif = EGifOpen(&target, WriteCallback, &error);
    bool written = gif != nullptr && WriteIndexed(gif, indexed, map, bits);
    // Closing runs even after a failed write, since it releases giflib's state. It also writes the
    // trailer, so its result counts towards success.
    bool closed = gif != nullptr && EGifCloseFile(gif, &error) == GIF_OK;
    // giflib made its own copy of the map for the screen descriptor, so this one is freed on every
    // path.
    GifFreeMapObject(map);
    if (!written || !closed) return false;
    r_written = uint32_t(std::min<uint64_t>(target.written, UINT32_MAX));
    return true;
}

// Goes through a temporary indexed bitmap, which is destroyed whether or not the export succeeds.
bool QVImageExportGIF(
    const QVImageBitmap* bitmap, QVByteStream* stream, bool dither, uint32_t& r_written)
{
    QVImageIndexedBitmap* indexed;
    if (!QVImageBitmapToIndexed(bitmap, dither, indexed)) return false;
    bool done = QVImageExportIndexedGIF(indexed, stream, r_written);
    QVImageIndexedBitmapDestroy(indexed);
    return done;
}
