// JPEG reading and writing over libjpeg. Every run of libjpeg calls is
// guarded by a jump buffer set just before it: libjpeg's errors, and the
// managers' read and write failures, jump back and the operation fails. The
// guarded functions hold no object with a destructor. libjpeg's messages
// are not printed: a failure is the operation's result.

#include "QVJPEGImage.h"

#include "QVImageTransform.h"

#include "QVGlobals.h"
#include "QVScreen.h"

#include "QVError.h"
#include "QVMemory.h"

#include <stdio.h>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <setjmp.h>
#include <string.h>

namespace {

// Decodes a JPEG stream into a bitmap, encodes a bitmap as an RGB JPEG, and reads the size of one
// held in memory. The loader works in two steps on one decompressor kept in m_info: LoadHeader
// builds the stream source, parses the header and collects profile and orientation, and
// LoadFrames, which needs that state, decodes, corrects colours and applies the orientation last.
// Export and the size query keep their libjpeg structures on the stack and destroy them on one
// path after the guarded function returns. Reading and writing go through source and destination
// managers that libjpeg calls back.
constexpr uint32_t kBufferSize = 4096;
constexpr int kExifMarker = JPEG_APP0 + 1;
constexpr int kProfileMarker = JPEG_APP0 + 2;
// Twelve bytes of signature with its ending zero, then the part's number and the count of parts.
constexpr uint32_t kProfileHeader = 14;

// Where the library can write the bitmap's words itself (blue, green, red,
// then an opaque alpha byte, as a little-endian 0xAARRGGBB word), rows are
// decoded straight into the bitmap; else as RGB triples converted here.
#if defined(JCS_EXTENSIONS) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr J_COLOR_SPACE kPixelWordSpace = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kPixelWordSpace = JCS_RGB;
#endif

// libjpeg hands back a pointer to base, which is cast to this type, so base must stay the first
// member. The same holds for the source and destination managers below.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg requires that this does not return. The jump lands in the function that last called
// setjmp on this manager, and that function must still be running; this is why each guarded
// function sets the buffer anew.
[[noreturn]] void ErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void NoOutput(j_common_ptr) { }

void StartErrors(ErrorManager& errors)
{
    // Fills in every handler, so the two replacements have to come after it.
    jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = NoOutput;
}

// libjpeg's own working memory (the whole-image buffers of progressive and
// multi-scan files among it) is bounded by the decode limit.
void BoundMemory(j_common_ptr info)
{
    // The limit is a long, which has 32 bits on some platforms, hence the clamp. info->mem exists
    // once the decompressor has been created, so this cannot run earlier.
    info->mem->max_memory_to_use = long(std::min<uint64_t>(QVImageGetDecodeLimit(), LONG_MAX));
}

// Owns buffer and borrows stream: DestroySource frees the first and leaves the second alone.
struct SourceManager {
    jpeg_source_mgr base;
    QVByteStream* stream;
    JOCTET* buffer;
};

void InitSource(j_decompress_ptr info)
{
    // An empty buffer makes libjpeg ask FillInputBuffer for the first bytes.
    info->src->bytes_in_buffer = 0;
}

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    uint32_t read = 0;
    QVStreamStatus status
        = QVByteStreamReadAvailable(source->buffer, kBufferSize, source->stream, read);
    // The end status is fine as long as it came with bytes. With none the file is cut short and
    // the decode fails; no end marker is made up to finish a partial picture.
    if ((status != kQVStreamStatusNormal && status != kQVStreamStatusEnd) || read == 0) {
        info->err->msg_code = JERR_INPUT_EOF;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    info->src->next_input_byte = source->buffer;
    info->src->bytes_in_buffer = read;
    return TRUE;
}

// Uses up the buffered bytes first and seeks the stream over the rest. To skip 5000 with 1000
// buffered, it seeks 4000 and leaves the buffer empty, so the next read refills it from the new
// position.
void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    auto* source = reinterpret_cast<SourceManager*>(info->src);
    size_t taken = std::min(size_t(count), source->base.bytes_in_buffer);
    source->base.next_input_byte += taken;
    source->base.bytes_in_buffer -= taken;
    int64_t rest = int64_t(count) - int64_t(taken);
    if (rest > 0 && QVByteStreamSeekRelative(source->stream, rest) != kQVStreamStatusNormal) {
        info->err->msg_code = JERR_INPUT_EOF;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
}

// Nothing to release here. Bytes buffered beyond the end of the image are not given back to the
// stream.
void TermSource(j_decompress_ptr) { }

// Sets r_source when both allocations have succeeded; a failed second one releases the first.
bool CreateSource(QVByteStream* stream, SourceManager*& r_source)
{
    void *record, *buffer;
    if (!QVMemoryNew(sizeof(SourceManager), &record)) return false;
    if (!QVMemoryAllocate(kBufferSize, &buffer)) {
        QVMemoryDelete(record);
        return false;
    }
    auto* source = static_cast<SourceManager*>(record);
    source->base.init_source = InitSource;
    source->base.fill_input_buffer = FillInputBuffer;
    source->base.skip_input_data = SkipInputData;
    source->base.resync_to_restart = jpeg_resync_to_restart;
    source->base.term_source = TermSource;
    source->base.bytes_in_buffer = 0;
    source->base.next_input_byte = nullptr;
    source->stream = stream;
    source->buffer = static_cast<JOCTET*>(buffer);
    r_source = source;
    return true;
}

void DestroySource(SourceManager* source)
{
    // The loader may be destroyed before LoadHeader has made a source.
    if (source == nullptr) return;
    QVMemoryDeallocate(source->buffer);
    QVMemoryDelete(source);
}

// Builds the number byte by byte, so neither the host's byte order nor the alignment of p matters.
// Bytes 01 02 read as 513 when little and 258 when big. The caller checks that the bytes exist.
uint32_t Read16(const uint8_t* p, bool little)
{
    return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 : uint32_t(p[0]) << 8 | p[1];
}

uint32_t Read32(const uint8_t* p, bool little)
{
    return little ? Read16(p, true) | Read16(p + 2, true) << 16
                  : Read16(p, false) << 16 | Read16(p + 2, false);
}

// The profile from the APP2 markers, when they form one whole.
bool AssembleProfile(j_decompress_ptr info, uint8_t*& r_profile, uint32_t& r_size)
{
    uint32_t expected = 0;
    // Indexed by the part number, which is one byte and starts at 1; slot 0 stays unused. Parts
    // may therefore come in any order.
    const jpeg_marker_struct* parts[256] = {};
    uint64_t total = 0;
    for (jpeg_saved_marker_ptr marker = info->marker_list; marker != nullptr;
         marker = marker->next) {
        // The length test comes first, because bytes 12 and 13 are read below. The comparison
        // covers the signature's ending zero.
        if (marker->marker != kProfileMarker || marker->data_length <= 13
            || memcmp(marker->data, "ICC_PROFILE", 12) != 0)
            continue;
        uint32_t sequence = marker->data[12], count = marker->data[13];
        if (expected == 0) expected = count;
        // Parts that disagree on the count, lie outside it or appear twice make the whole profile
        // unusable.
        if (count != expected || sequence < 1 || sequence > count || parts[sequence] != nullptr)
            return false;
        parts[sequence] = marker;
        total += marker->data_length - kProfileHeader;
    }
    if (expected == 0 || total == 0) return false;
    for (uint32_t sequence = 1; sequence <= expected; sequence++)
        if (parts[sequence] == nullptr) return false;
    void* block;
    // This failure differs from the others: it leaves an error pending, which LoadHeader uses to
    // tell no memory from no profile.
    if (!QVMemoryAllocate(size_t(total), &block)) return false;
    auto* profile = static_cast<uint8_t*>(block);
    size_t at = 0;
    for (uint32_t sequence = 1; sequence <= expected; sequence++) {
        size_t length = parts[sequence]->data_length - kProfileHeader;
        memcpy(profile + at, parts[sequence]->data + kProfileHeader, length);
        at += length;
    }
    r_profile = profile;
    // Fits: at most 255 parts of less than 64 KB each.
    r_size = uint32_t(total);
    return true;
}

// The pixel block of the bitmap exchanged for its transpose.
void Transpose(QVImageBitmap* bitmap)
{
    // The new sides are the old ones exchanged, and column y of the old picture becomes row y of
    // the new one.
    uint32_t width = bitmap->height, height = bitmap->width;
    void* block;
    if (!QVMemoryAllocate(size_t(width) * height * 4, &block)) {
        // There is no result to report through, so the error is cleared and the bitmap left as it
        // was.
        QVErrorReset();
        return;
    }
    auto* pixels = static_cast<uint32_t*>(block);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++)
            pixels[size_t(y) * width + x] = QVImageBitmapRow(bitmap, x)[y];
    QVMemoryDeallocate(bitmap->pixels);
    bitmap->pixels = pixels;
    bitmap->width = width;
    bitmap->height = height;
    // The new block has no padding, so the stride changes along with the sides.
    bitmap->stride = width * 4;
}

// Carries the decompressor from the header to the pixels. m_info points to m_errors and m_source,
// so both have to live until the destructor has destroyed it, which is done before the source is
// freed.
class QVJPEGImageLoader final : public QVImageLoader {
public:
    explicit QVJPEGImageLoader(QVByteStream* stream)
        : QVImageLoader(stream)
    {
    }
    uint32_t GetFormatId() override { return kQVImageFormatJPEG; }

protected:
    ~QVJPEGImageLoader() override
    {
        if (m_created) jpeg_destroy_decompress(&m_info);
        DestroySource(m_source);
        QVMemoryDeallocate(m_profile);
    }
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x, int32_t& r_hot_y,
        QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata) override;
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override;

private:
    bool ReadHeader(QVImageMetadata& x_metadata);
    bool ReadPixels(QVImageBitmap* bitmap, uint8_t* row);

    jpeg_decompress_struct m_info {};
    ErrorManager m_errors {};
    // Set once creation has returned, so the destructor does not destroy a decompressor that was
    // never made.
    bool m_created { false };
    SourceManager* m_source { nullptr };
    // Owned; null when the file has no complete profile.
    uint8_t* m_profile { nullptr };
    uint32_t m_profileSize { 0 };
    // 0 when no orientation was found, which QVJPEGApplyOrientation ignores.
    uint32_t m_orientation { 0 };
};

bool QVJPEGImageLoader::ReadHeader(QVImageMetadata& x_metadata)
{
    StartErrors(m_errors);
    // Set before the decompressor is created, since creation itself can raise an error.
    m_info.err = &m_errors.base;
    if (setjmp(m_errors.jump)) return false;
    jpeg_create_decompress(&m_info);
    m_created = true;
    BoundMemory(reinterpret_cast<j_common_ptr>(&m_info));
    m_info.src = &m_source->base;
    // Saving has to be requested before the header is read, or libjpeg passes over these markers.
    // 0xFFFF keeps a segment of any length whole.
    jpeg_save_markers(&m_info, kExifMarker, 0xFFFF);
    jpeg_save_markers(&m_info, kProfileMarker, 0xFFFF);
    jpeg_read_header(&m_info, TRUE);
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so these files are decoded as
    // CMYK and converted in LoadFrames.
    if (m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK)
        m_info.out_color_space = JCS_CMYK;
    else
        m_info.out_color_space = kPixelWordSpace;
    // Works out output_width and output_height now, so LoadHeader can check them before any pixel
    // memory is spent.
    jpeg_calc_output_dimensions(&m_info);
    // Unit 0 gives just an aspect ratio and is left out. Unit 1 is dots per inch; otherwise the
    // value is per centimetre and converted: 118 x 2.54 is 299.72, rounded to 300.
    if (m_info.density_unit != 0) {
        x_metadata.flags |= kQVImageMetadataDensity;
        x_metadata.density = m_info.density_unit == 1 ? double(m_info.X_density)
                                                      : std::floor(m_info.X_density * 2.54 + 0.5);
    }
    return true;
}

bool QVJPEGImageLoader::LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x,
    int32_t& r_hot_y, QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata)
{
    if (!CreateSource(GetStream(), m_source)) return false;
    if (!ReadHeader(x_metadata)) return false;
    uint32_t width = m_info.output_width, height = m_info.output_height;
    // Rejects a picture over the limit here, ahead of the bitmap's allocation in LoadFrames.
    if (!QVImageSizeIsWithinLimit(width, height)) return QVErrorThrowOutOfMemory();
    if (!AssembleProfile(&m_info, m_profile, m_profileSize)) {
        // A missing or broken profile does not stop the load; a pending error does.
        if (QVErrorIsPending()) return false;
        m_profile = nullptr;
        m_profileSize = 0;
    }
    for (jpeg_saved_marker_ptr marker = m_info.marker_list; marker != nullptr;
         marker = marker->next)
        if (marker->marker == kExifMarker) {
            m_orientation = QVJPEGReadExifOrientation(marker->data, marker->data_length);
            break;
        }
    // Orientations 5 to 8 include a transpose, so the size reported is that of the finished
    // picture: 4000 x 3000 with orientation 6 is announced as 3000 x 4000.
    if (m_orientation >= 5 && m_orientation <= 8) std::swap(width, height);
    r_width = width;
    r_height = height;
    r_hot_x = 0;
    r_hot_y = 0;
    r_name = nullptr;
    r_frame_count = 1;
    return true;
}

bool QVJPEGImageLoader::ReadPixels(QVImageBitmap* bitmap, uint8_t* row)
{
    // The buffer set in ReadHeader belongs to a call that has returned, so it is set again before
    // the next libjpeg call.
    if (setjmp(m_errors.jump)) return false;
    // Files with the Adobe marker store CMYK inverted. The complement brings them to the form
    // ConvertCMYK expects, where 255 is full ink.
    bool inverted = m_info.saw_Adobe_marker;
    // True when libjpeg writes finished pixel words, in which case it decodes into the bitmap's
    // row and the row buffer goes unused. CMYK has four components too and must be kept out.
    bool words = m_info.out_color_space != JCS_CMYK && m_info.output_components == 4;
    // jpeg_read_scanlines advances output_scanline, so the loop has no counter of its own, and y
    // is taken before the call.
    while (m_info.output_scanline < m_info.output_height) {
        uint32_t y = m_info.output_scanline;
        uint32_t* out = QVImageBitmapRow(bitmap, y);
        JSAMPROW rows[1] = { words ? reinterpret_cast<JSAMPROW>(out) : row };
        if (jpeg_read_scanlines(&m_info, rows, 1) != 1) return false;
        if (words) continue;
        if (m_info.output_components == 3) {
            for (uint32_t x = 0; x < bitmap->width; x++) {
                const uint8_t* p = row + x * 3;
                out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        } else {
            for (uint32_t x = 0; x < bitmap->width; x++) {
                const uint8_t* p = row + x * 4;
                uint32_t word
                    = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                out[x] = inverted ? ~word : word;
            }
        }
    }
    jpeg_finish_decompress(&m_info);
    return true;
}

bool StartDecompress(j_decompress_ptr info, ErrorManager& errors)
{
    if (setjmp(errors.jump)) return false;
    jpeg_start_decompress(info);
    // ReadPixels can unpack three or four components and nothing else, so other layouts are
    // refused before a buffer is sized.
    return info->output_components == 3 || info->output_components == 4;
}

// The naive conversion of CMYK words (K << 24 | Y << 16 | M << 8 | C).
void ConvertCMYK(QVImageBitmap* bitmap)
{
    for (uint32_t y = 0; y < bitmap->height; y++) {
        uint32_t* row = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++) {
            uint32_t word = row[x];
            // k is what the black ink lets through, and it scales each colour. With C 0, M 128, Y
            // 255 and K 128, k is 127, so red is 127, green 127 x 127 / 255 = 63 and blue 0.
            uint32_t c = word & 255, m = (word >> 8) & 255, yellow = (word >> 16) & 255,
                     k = 255 - (word >> 24);
            row[x] = 0xFF000000u | (255 - c) * k / 255 << 16 | (255 - m) * k / 255 << 8
                | (255 - yellow) * k / 255;
        }
    }
}

bool QVJPEGImageLoader::LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    if (!StartDecompress(&m_info, m_errors)) return false;
    QVImageBitmapFrame* frames;
    if (!QVImageBitmapFramesCreate(1, frames)) return false;
    // Starts as null because it is released below even when the chain stops before its allocation.
    void* row = nullptr;
    // Uses the decoded size, not the one LoadHeader may have swapped; the orientation step
    // exchanges the sides later.
    bool done = QVImageBitmapCreate(m_info.output_width, m_info.output_height, frames[0].bitmap)
        && QVMemoryAllocate(size_t(m_info.output_components) * m_info.output_width, &row)
        && ReadPixels(frames[0].bitmap, static_cast<uint8_t*>(row));
    QVMemoryDeallocate(row);
    if (!done) {
        QVImageBitmapFramesDestroy(frames, 1);
        return false;
    }
    QVImageBitmap* bitmap = frames[0].bitmap;
    bool corrected = false;
    QVScreen* screen = QVScreenGet();
    // The embedded profile is applied by the screen, so without a screen, or if the transform
    // cannot be made or fails, the picture stays uncorrected.
    if (m_profile != nullptr && screen != nullptr) {
        QVImageColorSpace space {};
        space.kind = kQVImageColorSpaceEmbedded;
        space.profile = m_profile;
        space.profile_size = m_profileSize;
        void* transform = screen->CreateColorTransform(&space);
        if (transform != nullptr) {
            corrected = screen->TransformImageColors(transform, bitmap);
            screen->FreeColorTransform(transform);
        }
    }
    // CMYK words hold black ink in the alpha byte, so if the profile did not convert them they
    // must be converted here to become pixels.
    if (!corrected && m_info.out_color_space == JCS_CMYK) ConvertCMYK(bitmap);
    QVJPEGApplyOrientation(bitmap, m_orientation);
    r_frames = frames;
    r_count = 1;
    return true;
}

// Holds its buffer inline, so one allocation covers it. written counts the bytes the stream has
// accepted.
struct DestinationManager {
    jpeg_destination_mgr base;
    QVByteStream* stream;
    uint64_t written;
    JOCTET buffer[kBufferSize];
};

void InitDestination(j_compress_ptr info)
{
    auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = kBufferSize;
}

void WritePending(j_compress_ptr info, uint32_t count)
{
    // Shared by the full and the final write. A failed write leaves through error_exit, so the
    // count grows by accepted bytes alone.
    auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
    if (count == 0) return;
    if (QVByteStreamWriteBytes(destination->buffer, count, destination->stream)
        != kQVStreamStatusNormal) {
        info->err->msg_code = JERR_FILE_WRITE;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    destination->written += count;
}

boolean EmptyOutputBuffer(j_compress_ptr info)
{
    // libjpeg calls this when the buffer is full and expects all of it to be written, whatever
    // free_in_buffer says at that moment.
    WritePending(info, kBufferSize);
    InitDestination(info);
    return TRUE;
}

void TermDestination(j_compress_ptr info)
{
    // Called from jpeg_finish_compress to write the partly filled buffer: with 4000 bytes still
    // free, 96 are written.
    WritePending(info, uint32_t(kBufferSize - info->dest->free_in_buffer));
}

bool Compress(j_compress_ptr info, ErrorManager& errors, jpeg_destination_mgr* destination,
    const QVImageBitmap* bitmap, const QVImageMetadata* options, uint8_t* row)
{
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(info);
    info->dest = destination;
    info->image_width = bitmap->width;
    info->image_height = bitmap->height;
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    // Depends on in_color_space, so it follows the lines above; it also resets quality and
    // density, so those come after it.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, int(std::min<uint32_t>(g_properties.jpeg_quality, 100)), TRUE);
    // A density that is not finite or is below 1 is ignored and the library's default stays. The
    // test also keeps the conversion to an integer defined; a fraction is dropped, 72.9 giving 72.
    if (options != nullptr && (options->flags & kQVImageMetadataDensity) != 0
        && std::isfinite(options->density) && options->density >= 1) {
        auto density = uint16_t(uint64_t(std::min(options->density, 4294967295.0)));
        if (density != 0) {
            info->density_unit = 1;
            info->X_density = density;
            info->Y_density = density;
        }
    }
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        const uint32_t* in = QVImageBitmapRow(bitmap, info->next_scanline);
        for (uint32_t x = 0; x < bitmap->width; x++) {
            // Writes the colour channels as they stand and drops alpha. Nothing is blended, so
            // partly transparent pixels have to be flattened by the caller if that matters.
            row[x * 3] = uint8_t(in[x] >> 16);
            row[x * 3 + 1] = uint8_t(in[x] >> 8);
            row[x * 3 + 2] = uint8_t(in[x]);
        }
        JSAMPROW rows[1] = { row };
        jpeg_write_scanlines(info, rows, 1);
    }
    // Completes the data and flushes the last bytes through TermDestination, so a write can still
    // fail here.
    jpeg_finish_compress(info);
    return true;
}

// A source over a block the caller owns; nothing is copied or freed.
struct MemorySource {
    jpeg_source_mgr base;
    bool offered;
    const JOCTET* bytes;
    size_t length;
};

// The block is offered once; asking again is the end of the data.
boolean FillFromMemory(j_decompress_ptr info)
{
    auto* source = reinterpret_cast<MemorySource*>(info->src);
    if (source->offered) {
        info->err->msg_code = JERR_INPUT_EOF;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    source->offered = true;
    source->base.next_input_byte = source->bytes;
    source->base.bytes_in_buffer = source->length;
    return TRUE;
}

void SkipInMemory(j_decompress_ptr info, long count)
{
    if (count <= 0) return;
    // The whole block is already in the buffer, so a skip past what is left runs beyond the data
    // and fails.
    if (size_t(count) > info->src->bytes_in_buffer) {
        info->err->msg_code = JERR_INPUT_EOF;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }
    info->src->next_input_byte += count;
    info->src->bytes_in_buffer -= size_t(count);
}

bool ReadSize(j_decompress_ptr info, ErrorManager& errors, MemorySource& source)
{
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(info);
    BoundMemory(reinterpret_cast<j_common_ptr>(info));
    info->src = &source.base;
    jpeg_read_header(info, TRUE);
    info->out_color_space = JCS_RGB;
    // Sets the output size and goes further than the header: a file with several scans is read
    // through here, so one that is cut short fails.
    jpeg_start_decompress(info);
    return true;
}

} // namespace

uint32_t QVJPEGReadExifOrientation(const uint8_t* data, uint32_t length)
{
    // Six bytes of signature and the eight of the TIFF header have to be present, which makes the
    // fixed reads below stay inside the data.
    if (length <= 13 || memcmp(data, "Exif\0\0", 6) != 0) return 0;
    const uint8_t* tiff = data + 6;
    uint64_t size = length - 6;
    bool little;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        little = true;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        little = false;
    else
        return 0;
    if (Read16(tiff + 2, little) != 42) return 0;
    // Counted from the start of the TIFF header, not of the segment. Sums are in 64 bits so that a
    // huge offset cannot wrap past the checks.
    uint64_t directory = Read32(tiff + 4, little);
    if (directory + 2 > size) return 0;
    uint64_t entries = Read16(tiff + directory, little);
    // Checks the whole table once, so the loop needs no test of its own. One entry at offset 8
    // needs 8 + 2 + 12 = 22 bytes.
    if (directory + 2 + entries * 12 > size) return 0;
    for (uint64_t n = 0; n < entries; n++) {
        const uint8_t* entry = tiff + directory + 2 + n * 12;
        // Tag 274 is the orientation. Its 16-bit value sits at the front of the value field in
        // either byte order. The number is returned unchecked; the users test its range.
        if (Read16(entry, little) == 274) return Read16(entry + 8, little);
    }
    return 0;
}

void QVJPEGApplyOrientation(QVImageBitmap* bitmap, uint32_t orientation)
{
    // mirror, flip, transpose for orientations 1 to 8.
    static const bool kSteps[9][3] = { {}, { false, false, false }, { true, false, false },
        { true, true, false }, { false, true, false }, { false, false, true },
        { false, true, true }, { true, true, true }, { true, false, true } };
    // Covers 0 for no orientation as well as numbers out of range.
    if (orientation < 1 || orientation > 8) return;
    const bool* steps = kSteps[orientation];
    // The flips must come before the transpose. Orientation 6 flips vertically, then transposes,
    // which brings the bottom left pixel to the top left, a clockwise turn; the other order would
    // turn the opposite way.
    if (steps[0]) QVImageBitmapFlipHorizontal(bitmap);
    if (steps[1]) QVImageBitmapFlipVertical(bitmap);
    if (steps[2]) Transpose(bitmap);
}

QVImageLoader* QVJPEGImageLoaderCreate(QVByteStream* stream)
{
    // Running out of memory gives null and a pending error, not an exception.
    QVImageLoader* loader = new (std::nothrow) QVJPEGImageLoader(stream);
    if (loader == nullptr) QVErrorThrowOutOfMemory();
    return loader;
}

bool QVImageExportJPEG(const QVImageBitmap* bitmap, const QVImageMetadata* options,
    QVByteStream* stream, uint32_t& r_written)
{
    void *record, *row;
    if (!QVMemoryNew(sizeof(DestinationManager), &record)) return false;
    // Asks for at least one byte, so a bitmap of width 0 does not request an empty block.
    if (!QVMemoryAllocate(std::max<size_t>(size_t(bitmap->width) * 3, 1), &row)) {
        QVMemoryDelete(record);
        return false;
    }
    auto* destination = static_cast<DestinationManager*>(record);
    destination->base.init_destination = InitDestination;
    destination->base.empty_output_buffer = EmptyOutputBuffer;
    destination->base.term_destination = TermDestination;
    destination->stream = stream;
    destination->written = 0;
    // Zeroed so that destroying it below does nothing if its creation already failed.
    jpeg_compress_struct info {};
    ErrorManager errors {};
    StartErrors(errors);
    info.err = &errors.base;
    // An error jumps back into Compress, not into this function, so the locals here keep their
    // values and both outcomes share the clean-up.
    bool done
        = Compress(&info, errors, &destination->base, bitmap, options, static_cast<uint8_t*>(row));
    jpeg_destroy_compress(&info);
    // Read before the record that holds it is deleted.
    uint64_t written = destination->written;
    QVMemoryDeallocate(row);
    QVMemoryDelete(record);
    // r_written is left alone on failure, though part of the file may already be in the stream.
    if (!done) return false;
    r_written = uint32_t(std::min<uint64_t>(written, UINT32_MAX));
    return true;
}

bool QVJPEGGetSizeFromMemory(
    const void* bytes, uint32_t length, uint16_t& r_width, uint16_t& r_height)
{
    // Zeroed, so the buffer starts empty and not yet offered, and libjpeg's first read calls
    // FillFromMemory.
    MemorySource source {};
    source.base.init_source = [](j_decompress_ptr) {};
    source.base.fill_input_buffer = FillFromMemory;
    source.base.skip_input_data = SkipInMemory;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = [](j_decompress_ptr) {};
    source.bytes = static_cast<const JOCTET*>(bytes);
    source.length = length;
    jpeg_decompress_struct info {};
    ErrorManager errors {};
    StartErrors(errors);
    info.err = &errors.base;
    bool done = ReadSize(&info, errors, source);
    // Taken before the decompressor is destroyed; a failed read is sorted out below.
    uint32_t width = info.output_width, height = info.output_height;
    jpeg_destroy_decompress(&info);
    // A side above 65535 fails rather than being cut to 16 bits, and the results are then left
    // unset.
    if (!done || width > 0xFFFF || height > 0xFFFF) return false;
    r_width = uint16_t(width);
    r_height = uint16_t(height);
    return true;
}
