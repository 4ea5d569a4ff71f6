// XBM, XPM and XWD reading. Lines are read with the byte stream's line
// reader into a buffer of the loader; every count read from a file is
// checked against the bytes left and the decode limit before anything is
// allocated for it.

#include "QVXImages.h"

#include "QVBMPImage.h"

#include "QVCharRange.h"
#include "QVColor.h"
#include "QVNumberForms.h"
#include "QVScreen.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <ctype.h>
#include <new>
#include <stdio.h>
#include <string.h>

namespace {

// One line into the buffer; false when no line could be read.
bool ReadLine(QVByteStream* stream, char* buffer, uint32_t size)
{
    // The last line of a stream may have no line break: the stream then reports its end while the
    // buffer holds text, and that text still counts as a line. An end with an empty buffer is a
    // failure, which stops the reading loops below when the data runs out.
    QVStreamStatus status = QVByteStreamReadLine(buffer, size, stream);
    return status == kQVStreamStatusNormal || (status == kQVStreamStatusEnd && buffer[0] != '\0');
}

// A line shorter than the prefix differs from it at its terminating zero, so no length check is
// needed.
bool StartsWith(const char* line, const char* prefix)
{
    return strncmp(line, prefix, strlen(prefix)) == 0;
}

// The result must be tested for -1 before it is cast to unsigned. The terminating zero also gives
// -1, which is what ends the digit scan in NextByte.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---- XBM

class QVXBMImageLoader final : public QVImageLoader {
public:
    explicit QVXBMImageLoader(QVByteStream* stream)
        : QVImageLoader(stream)
    {
    }
    uint32_t GetFormatId() override { return kQVImageFormatXBM; }

protected:
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x, int32_t& r_hot_y,
        QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata) override;
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override;

private:
    // x_at points into m_line. Reading another line overwrites that buffer and sets x_at back to
    // its start, so the caller has to carry the same pointer from call to call.
    bool NextByte(const char*& x_at, uint8_t& r_byte);

    char m_line[128] {};
};

// Reads the #define lines up to the first line without a '#', which must open the bits array.
// "#define cup_width 20", "#define cup_height 10" and "static char cup_bits[] = {" give a 20 by 10
// image named cup with its hot spot at 10, 5.
bool QVXBMImageLoader::LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x,
    int32_t& r_hot_y, QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata&)
{
    char name[128] = {};
    uint32_t name_length = 0;
    bool named = false;
    int32_t width = 0, height = 0, hot_x = 0, hot_y = 0;
    for (;;) {
        if (!ReadLine(GetStream(), m_line, sizeof m_line)) return false;
        if (m_line[0] != '#') break;
        const char* define_name;
        uint32_t length, code;
        int32_t value;
        // A '#' line that is not a #define with an integer value fails the whole load.
        if (!QVXBMParseDefine(m_line, define_name, length, code, value)) return false;
        // These defines are passed over before the name is taken, so they neither set the image's
        // name nor are compared with it.
        if (code == kQVXBMDefineOther || code > kQVXBMDefineHotY) continue;
        // The first define that counts fixes the name, and later ones under another name are
        // ignored. It has to be copied because define_name points into m_line, which the next read
        // overwrites; a part of that line fits, as both buffers have the same size.
        if (!named) {
            memcpy(name, define_name, length);
            name_length = length;
            named = true;
        } else if (length != name_length || memcmp(name, define_name, length) != 0) {
            continue;
        }
        switch (code) {
        case kQVXBMDefineWidth:
            width = value;
            // The centre is the default hot spot. A hot spot define has to follow the size define
            // to take effect, since this assignment replaces an earlier value.
            hot_x = value / 2;
            break;
        case kQVXBMDefineHeight:
            height = value;
            hot_y = value / 2;
            break;
        case kQVXBMDefineHotX:
            hot_x = value;
            break;
        case kQVXBMDefineHotY:
            hot_y = value;
            break;
        default:
            break;
        }
    }
    // A size that was not defined is still 0 and fails here. Negative values must be refused
    // before the casts to unsigned below.
    if (!named || width <= 0 || height <= 0) return false;
    char bits[160];
    // The name has at most 127 characters and the text after it 11, so the result fits the buffer.
    snprintf(bits, sizeof bits, "%.*s_bits[] = {", int(name_length), name);
    if (strstr(m_line, bits) == nullptr) return false;
    if (!QVImageSizeIsWithinLimit(uint32_t(width), uint32_t(height)))
        return QVErrorThrowOutOfMemory();
    // Each byte of the bits takes at least two characters of the file.
    if (!QVByteStreamCanHold(GetStream(), (uint64_t(width) + 7) / 8 * uint64_t(height) * 2))
        return false;
    // The name is created as the last step that can fail, so no error path has to release it.
    if (!QVStringCreateWithNativeChars(name, name_length, &r_name)) return false;
    r_width = uint32_t(width);
    r_height = uint32_t(height);
    r_hot_x = hot_x;
    r_hot_y = hot_y;
    r_frame_count = 1;
    return true;
}

// The next hexadecimal number, reading lines as needed; the character
// after it (the comma) is skipped.
bool QVXBMImageLoader::NextByte(const char*& x_at, uint8_t& r_byte)
{
    // From "0x1f, 0x02," the first call returns 0x1F and stops at the space before 0x02, the
    // second returns 2 and stops at the end of the line, and the third finds no digit and reads
    // the next line.
    for (;;) {
        const char* at = x_at;
        while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
            at++;
        // Without this step "0x1F" would be read as the number 0, with the x skipped as the
        // character after it.
        if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X') && HexDigit(at[2]) >= 0) at += 2;
        uint32_t value = 0;
        const char* digits = at;
        while (HexDigit(*at) >= 0)
            value = (value << 4 | uint32_t(HexDigit(*at++))) & 0xFFFF;
        if (at != digits) {
            // Just the low eight bits of a longer number are kept: 0x1234 gives 0x34.
            r_byte = uint8_t(value);
            // The terminating zero must not be stepped over, or the next scan would run past the
            // end of the line.
            x_at = *at != '\0' ? at + 1 : at;
            return true;
        }
        if (!ReadLine(GetStream(), m_line, sizeof m_line)) return false;
        x_at = m_line;
    }
}

// Continues at the stream position LoadHeader left, so it has to run after it; its first read
// moves on to the line after the one that opens the array. Each row is collected as packed bytes,
// unpacked to one value per pixel and then written as 32-bit pixels.
bool QVXBMImageLoader::LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    // Rows are padded to whole bytes: a width of 20 takes 3 bytes, with 4 bits unused.
    uint32_t width = GetHeaderWidth(), height = GetHeaderHeight(), row_bytes = (width + 7) / 8;
    QVImageBitmapFrame* frames;
    if (!QVImageBitmapFramesCreate(1, frames)) return false;
    void *packed = nullptr, *bits = nullptr;
    // The first step that fails skips the rest. The block pointers start as null so that the one
    // cleanup below the loop serves whichever steps were done.
    bool done = QVImageBitmapCreate(width, height, frames[0].bitmap)
        && QVMemoryAllocate(row_bytes, &packed) && QVMemoryAllocate(width, &bits)
        && ReadLine(GetStream(), m_line, sizeof m_line);
    const char* at = m_line;
    for (uint32_t y = 0; y < height && done; y++) {
        auto* row = static_cast<uint8_t*>(packed);
        for (uint32_t n = 0; n < row_bytes && done; n++)
            done = NextByte(at, row[n]);
        if (!done) break;
        auto* values = static_cast<uint8_t*>(bits);
        QVImageUnpackBits(values, row, width, 1, false);
        uint32_t* out = QVImageBitmapRow(frames[0].bitmap, y);
        for (uint32_t x = 0; x < width; x++)
            out[x] = values[x] != 0 ? 0xFFFFFFFFu : 0xFF000000u;
    }
    QVMemoryDeallocate(packed);
    QVMemoryDeallocate(bits);
    if (!done) {
        // The frames belong to this method until they are handed out through r_frames, so a failed
        // load has to destroy them here.
        QVImageBitmapFramesDestroy(frames, 1);
        return false;
    }
    r_frames = frames;
    r_count = 1;
    return true;
}

// ---- XPM

constexpr uint32_t kXPMLineSize = 2048;

// The colour keys by rising priority; -1 for a word that is no key.
int KeyRank(const char* word, uint32_t length)
{
    // The position in this table is the rank, so its order decides which colour of a line wins.
    // Comparing the lengths first keeps "g" and "g4" apart.
    static const char* const kKeys[] = { "s", "m", "g4", "g", "c" };
    for (int rank = 0; rank < 5; rank++)
        if (strlen(kKeys[rank]) == length && memcmp(word, kKeys[rank], length) == 0) return rank;
    return -1;
}

// The position of "s" in kKeys; it has to change with the table.
constexpr int kSymbolicKey = 0;

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '"' || c == ',';
}

// The text between the line's first and last double quotes.
bool QuotedText(const char* line, const char*& r_text, uint32_t& r_length)
{
    // For a line holding "a c red", the result is the 7 characters inside the quotes. The text is
    // not copied or terminated: it stays in the line buffer, so it is valid until the next read
    // and must be used with its length.
    const char* first = strchr(line, '"');
    const char* last = strrchr(line, '"');
    if (first == nullptr || last == first) return false;
    r_text = first + 1;
    r_length = uint32_t(last - first - 1);
    return true;
}

uint32_t PixelCode(const char* chars, uint32_t count)
{
    // Packs the characters into one number so that codes compare in one step: "ab" gives 0x6162.
    // The colour lines and the pixel rows must both be packed this way to match.
    uint32_t code = 0;
    for (uint32_t n = 0; n < count; n++)
        code = code << 8 | uint8_t(chars[n]);
    return code;
}

// The header step also reads the colour table, and LoadFrames then looks up each pixel's code in
// it. The line buffer, the code length and the table are the state the two steps share.
class QVXPMImageLoader final : public QVImageLoader {
public:
    explicit QVXPMImageLoader(QVByteStream* stream)
        : QVImageLoader(stream)
    {
    }
    uint32_t GetFormatId() override { return kQVImageFormatXPM; }

protected:
    ~QVXPMImageLoader() override
    {
        // The arrays are members as soon as they are allocated, so this also releases them when
        // LoadHeader fails halfway.
        QVMemoryDeleteArray(m_colors);
        QVMemoryDeleteArray(m_codes);
    }
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x, int32_t& r_hot_y,
        QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata) override;
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override;

private:
    bool ReadColorLine(uint32_t index);
    bool ReadLineAfterComments();

    char m_line[kXPMLineSize] {};
    uint32_t m_charsPerPixel { 0 };
    uint32_t m_colorCount { 0 };
    // Parallel arrays: m_codes[i] is the pixel code drawn in the colour m_colors[i], for i below
    // m_colorCount.
    uint32_t* m_colors { nullptr };
    uint32_t* m_codes { nullptr };
};

// Leaves the next line that does not begin with a comment in m_line. A comment may span lines:
// reading goes on until one holds the closing mark, and whatever follows the mark on that line is
// dropped with it.
bool QVXPMImageLoader::ReadLineAfterComments()
{
    for (;;) {
        if (!ReadLine(GetStream(), m_line, sizeof m_line)) return false;
        if (!StartsWith(m_line, "/*")) return true;
        while (strstr(m_line, "*/") == nullptr)
            if (!ReadLine(GetStream(), m_line, sizeof m_line)) return false;
    }
}

// Fills one entry of the colour table. For "a m white c #FF0000" with one character per pixel, the
// code is 'a'; m sets white first, then c, which ranks higher, replaces it with red.
bool QVXPMImageLoader::ReadColorLine(uint32_t index)
{
    if (!ReadLine(GetStream(), m_line, sizeof m_line)) return false;
    if (StartsWith(m_line, "/*") && !ReadLine(GetStream(), m_line, sizeof m_line)) return false;
    const char* text;
    uint32_t length;
    // The text must be at least as long as the code, or PixelCode would read beyond it.
    if (!QuotedText(m_line, text, length) || length < m_charsPerPixel) return false;
    m_codes[index] = PixelCode(text, m_charsPerPixel);
    // Words after the code: each key takes the words up to the next key.
    struct Word {
        uint32_t start;
        uint32_t end;
    };
    // The array cannot overflow: words are parted by at least one separator and the line has fewer
    // than kXPMLineSize characters, so there are at most half as many words.
    Word words[kXPMLineSize / 2];
    uint32_t word_count = 0;
    // Splitting starts after the code, as a space or comma may itself be a pixel code.
    for (uint32_t at = m_charsPerPixel; at < length;) {
        while (at < length && IsSeparator(text[at]))
            at++;
        uint32_t start = at;
        while (at < length && !IsSeparator(text[at]))
            at++;
        if (at > start) words[word_count++] = { start, at };
    }
    int best = -1;
    bool any_pair = false;
    uint32_t color = 0;
    for (uint32_t w = 0; w < word_count;) {
        int rank = KeyRank(text + words[w].start, words[w].end - words[w].start);
        if (rank < 0) return false; // a value without a key
        // A value may have several words. It runs from words[first] to words[w - 1], and is passed
        // on as one stretch of the text with its inner spaces, so "c light blue" looks up "light
        // blue".
        uint32_t first = ++w;
        while (w < word_count && KeyRank(text + words[w].start, words[w].end - words[w].start) < 0)
            w++;
        if (first == w) return false; // a key without a value
        any_pair = true;
        // Symbolic names are not colours and are passed over.
        if (rank == kSymbolicKey || rank < best) continue;
        uint32_t pixel;
        if (!QVXPMParseColor(text, words[first].start, words[w - 1].end, pixel)) return false;
        color = pixel;
        // A lower key met later is skipped before its value is parsed, so an unknown colour there
        // does not fail the line. Between equal keys the later one wins.
        best = rank;
    }
    // A line with nothing but symbolic names has no colour to draw and fails like an empty one.
    if (!any_pair || best < 0) return false;
    m_colors[index] = color;
    return true;
}

bool QVXPMImageLoader::LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x,
    int32_t& r_hot_y, QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata&)
{
    if (!ReadLine(GetStream(), m_line, sizeof m_line) || !StartsWith(m_line, "/* XPM")
        || strstr(m_line + 6, " */") == nullptr)
        return false;
    if (!ReadLine(GetStream(), m_line, sizeof m_line) || !StartsWith(m_line, "static char"))
        return false;
    if (!ReadLineAfterComments()) return false;
    int width, height, colors, chars_per_pixel, matched = 0;
    // sscanf does not count %n in its result. matched stays 0 unless the closing quote and comma
    // follow the fourth number, so both tests are needed to accept the whole line.
    if (sscanf(m_line, "\"%d %d %d %d\",%n", &width, &height, &colors, &chars_per_pixel, &matched)
            != 4
        || matched == 0)
        return false;
    // The limit on a row's characters also keeps the 32-bit products of width and code length in
    // LoadFrames from overflowing. No colours at all is allowed.
    if (width <= 0 || height <= 0 || colors < 0 || chars_per_pixel <= 0
        || uint64_t(width) * uint32_t(chars_per_pixel) > kXPMLineSize)
        return false;
    if (!QVImageSizeIsWithinLimit(uint32_t(width), uint32_t(height)))
        return QVErrorThrowOutOfMemory();
    // A colour line takes its code, a key and a value in quotes at least.
    m_charsPerPixel = uint32_t(chars_per_pixel);
    // The 5 is two quotes, a key, a space and a value of one character each; a pixel row adds its
    // two quotes. A 16 by 16 image with 2 colours and one character per pixel needs 2 * 6 + 16 *
    // 18 = 300 bytes.
    uint64_t least = uint64_t(colors) * (m_charsPerPixel + 5)
        + uint64_t(height) * (uint64_t(width) * m_charsPerPixel + 2);
    if (!QVByteStreamCanHold(GetStream(), least)) return false;
    void *color_block, *code_block;
    // An image without colours still asks for one element, so the allocator is not called with a
    // count of zero.
    if (!QVMemoryNewArray(std::max(colors, 1), sizeof(uint32_t), &color_block)) return false;
    m_colors = static_cast<uint32_t*>(color_block);
    if (!QVMemoryNewArray(std::max(colors, 1), sizeof(uint32_t), &code_block)) return false;
    m_codes = static_cast<uint32_t*>(code_block);
    m_colorCount = uint32_t(colors);
    for (uint32_t index = 0; index < m_colorCount; index++)
        if (!ReadColorLine(index)) return false;
    r_width = uint32_t(width);
    r_height = uint32_t(height);
    r_hot_x = 0;
    r_hot_y = 0;
    r_name = nullptr;
    r_frame_count = 1;
    return true;
}

// Takes one quoted line per row, with comments allowed between rows, and turns each code into its
// colour. Text beyond the row's width is ignored; a shorter row fails the load.
bool QVXPMImageLoader::LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    uint32_t width = GetHeaderWidth(), height = GetHeaderHeight();
    QVImageBitmapFrame* frames;
    if (!QVImageBitmapFramesCreate(1, frames)) return false;
    QVImageBitmap* bitmap;
    bool done = QVImageBitmapCreate(width, height, bitmap);
    if (done) frames[0].bitmap = bitmap;
    for (uint32_t y = 0; y < height && done; y++) {
        const char* text;
        uint32_t length;
        done = ReadLineAfterComments() && QuotedText(m_line, text, length)
            && length >= width * m_charsPerPixel;
        if (!done) break;
        uint32_t* out = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < width; x++) {
            uint32_t code = PixelCode(text + x * m_charsPerPixel, m_charsPerPixel);
            // A code that is missing from the colour table is drawn in opaque black.
            uint32_t pixel = 0xFF000000u;
            // The search is linear, so its cost grows with pixels times colours. When two colour
            // lines share a code, the first one is used.
            for (uint32_t index = 0; index < m_colorCount; index++)
                if (m_codes[index] == code) {
                    pixel = m_colors[index];
                    break;
                }
            // Zero can only come from the colour "none": the other colours from QVXPMParseColor
            // have their alpha bits set, black included.
            if (pixel == 0) bitmap->has_transparency = true;
            out[x] = pixel;
        }
    }
    if (!done) {
        QVImageBitmapFramesDestroy(frames, 1);
        return false;
    }
    r_frames = frames;
    r_count = 1;
    return true;
}

// ---- XWD

enum XWDField : uint32_t {
    // Indexes into m_header in the order of the words in the file, so entries must not be moved or
    // left out, even those this loader does not use.
    kHeaderSize,
    kFileVersion,
    kPixmapFormat,
    kPixmapDepth,
    kPixmapWidth,
    kPixmapHeight,
    kXOffset,
    kByteOrder,
    kBitmapUnit,
    kBitmapBitOrder,
    kBitmapPad,
    kBitsPerPixel,
    kBytesPerLine,
    kVisualClass,
    kRedMask,
    kGreenMask,
    kBlueMask,
    kBitsPerRGB,
    kColorMapEntries,
    kColorCount,
    kWindowWidth,
    kWindowHeight,
    kWindowX,
    kWindowY,
    kWindowBorderWidth,
    // Not a field but the number of words before it: 25, or 100 bytes in the file.
    kHeaderWords,
};

constexpr uint32_t kXWDVersion = 7;
constexpr uint32_t kXWDMostSignificantFirst = 1;

uint32_t Big32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Where a colour channel sits in a pixel value. The mask 0x07E0 gives shift 5 and width 6.
struct MaskShape {
    uint32_t mask;
    uint32_t shift;
    uint32_t width;

    explicit MaskShape(uint32_t m)
        : mask(m)
        , shift(0)
        , width(0)
    {
        // A zero mask has no lowest set bit, so the loop below would not end properly. Shift and
        // width stay 0 and Channel then returns 0.
        if (m == 0) return;
        while (((m >> shift) & 1) == 0)
            shift++;
        for (uint32_t bits = m >> shift; bits != 0; bits >>= 1)
            width += bits & 1;
    }
    uint32_t Channel(uint32_t value) const
    {
        // Brings the channel to 8 bits by shifting: a full 5-bit channel, 31, becomes 248, and a
        // 10-bit 1023 becomes 255.
        uint32_t v = (value & mask) >> shift;
        return (width <= 8 ? v << (8 - width) : v >> (width - 8)) & 255;
    }
};

// LoadHeader reads the fixed header and the window name, and LoadFrames the colours and pixels
// that follow them in the stream. The layout passes between the two in m_header.
class QVXWDImageLoader final : public QVImageLoader {
public:
    explicit QVXWDImageLoader(QVByteStream* stream)
        : QVImageLoader(stream)
    {
    }
    uint32_t GetFormatId() override { return kQVImageFormatXWD; }

protected:
    bool LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x, int32_t& r_hot_y,
        QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata& x_metadata) override;
    bool LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count) override;

private:
    void DecodePixels(QVImageBitmap* bitmap, const uint8_t* data, uint64_t size,
        const uint32_t* colors, uint32_t color_count);

    uint32_t m_header[kHeaderWords] {};
};

bool QVXWDImageLoader::LoadHeader(uint32_t& r_width, uint32_t& r_height, int32_t& r_hot_x,
    int32_t& r_hot_y, QVStringRef& r_name, uint32_t& r_frame_count, QVImageMetadata&)
{
    uint8_t bytes[kHeaderWords * 4];
    if (QVByteStreamReadBytes(bytes, sizeof bytes, GetStream()) != kQVStreamStatusNormal)
        return false;
    for (uint32_t n = 0; n < kHeaderWords; n++)
        m_header[n] = Big32(bytes + 4 * n);
    // A header size below 100 wraps around to a huge number and is refused by the same test as a
    // name that is too long: 99 gives 0xFFFFFFFF.
    uint32_t name_length = m_header[kHeaderSize] - 100;
    // LoadFrames depends on the colour limit here, as it reads the entries into an array of 256.
    if (m_header[kFileVersion] != kXWDVersion || m_header[kColorCount] > 256 || name_length > 256)
        return false;
    char name[256];
    // The name has to be read in full even if it ends early, so that the stream stands at the
    // first colour entry.
    if (name_length > 0
        && QVByteStreamReadBytes(name, name_length, GetStream()) != kQVStreamStatusNormal)
        return false;
    uint32_t width = m_header[kPixmapWidth], height = m_header[kPixmapHeight];
    if (!QVImageSizeIsWithinLimit(width, height)) return QVErrorThrowOutOfMemory();
    // The name may be padded with zeros or have none at all; without one, all of its bytes are
    // taken.
    const char* end = static_cast<const char*>(memchr(name, 0, name_length));
    uint32_t length = end != nullptr ? uint32_t(end - name) : name_length;
    if (!QVStringCreateWithNativeChars(name, length, &r_name)) return false;
    r_width = width;
    r_height = height;
    r_hot_x = 0;
    r_hot_y = 0;
    r_frame_count = 1;
    return true;
}

// Converts the raw rows to 32-bit pixels. Depths up to 8 bits take at most one byte per pixel, 16
// bits two, and other depths four. The data may be null when size is 0.
void QVXWDImageLoader::DecodePixels(QVImageBitmap* bitmap, const uint8_t* data, uint64_t size,
    const uint32_t* colors, uint32_t color_count)
{
    uint32_t bits = m_header[kBitsPerPixel];
    uint64_t line = m_header[kBytesPerLine];
    bool msb_first = m_header[kByteOrder] == kXWDMostSignificantFirst;
    uint32_t masks[3] = { m_header[kRedMask], m_header[kGreenMask], m_header[kBlueMask] };
    // A true-colour dump without masks keeps the usual layout.
    if (bits == 32 && masks[0] == 0 && masks[1] == 0 && masks[2] == 0) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    MaskShape red(masks[0]), green(masks[1]), blue(masks[2]);
    // A pixel whose index has no entry in the dump's colour table becomes 0.
    auto mapped = [&](uint32_t index) { return index < color_count ? colors[index] : 0u; };
    for (uint32_t y = 0; y < bitmap->height; y++) {
        uint32_t* out = QVImageBitmapRow(bitmap, y);
        // The line length is held in 64 bits so that this product is not cut to 32.
        uint64_t row = y * line;
        for (uint32_t x = 0; x < bitmap->width; x++) {
            uint64_t at;
            uint32_t need;
            switch (bits) {
            case 1:
            case 4:
            case 8:
                // At 1 bit per pixel x = 10 lies in byte 1 of the row, at 4 bits in byte 5 and at
                // 8 bits in byte 10.
                at = row + uint64_t(x) * bits / 8;
                need = 1;
                break;
            case 16:
                at = row + uint64_t(x) * 2;
                need = 2;
                break;
            default:
                at = row + uint64_t(x) * 4;
                need = 4;
                break;
            }
            // The bytes per line come from the file and are not compared with the width, so this
            // test is what keeps the reads inside the block. With a size of 0 each pixel ends here
            // and the null data is not touched.
            if (at + need > size) {
                out[x] = 0;
                continue;
            }
            const uint8_t* p = data + at;
            uint32_t pixel;
            switch (bits) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 takes bit 5 of its byte.
                pixel = (p[0] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
                break;
            case 4:
                pixel = mapped(x % 2 == 0 ? p[0] & 15 : p[0] >> 4);
                break;
            case 8:
                pixel = mapped(p[0]);
                break;
            case 16: {
                uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
                pixel
                    = 0xFF000000u | red.Channel(v) << 16 | green.Channel(v) << 8 | blue.Channel(v);
                break;
            }
            case 32: {
                uint32_t v = msb_first ? Big32(p)
                                       : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                        | uint32_t(p[3]) << 24;
                pixel
                    = 0xFF000000u | red.Channel(v) << 16 | green.Channel(v) << 8 | blue.Channel(v);
                break;
            }
            default:
                pixel = 0xFF000000u | uint32_t(p[3]) << 16 | uint32_t(p[2]) << 8 | p[1];
                break;
            }
            out[x] = pixel;
        }
    }
}

// Must follow LoadHeader, which leaves the stream at the colour entries and has filled m_header.
bool QVXWDImageLoader::LoadFrames(QVImageBitmapFrame*& r_frames, uint32_t& r_count)
{
    QVByteStream* stream = GetStream();
    uint32_t color_count = m_header[kColorCount];
    uint32_t colors[256] = {};
    for (uint32_t index = 0; index < color_count; index++) {
        uint8_t entry[12];
        if (QVByteStreamReadBytes(entry, sizeof entry, stream) != kQVStreamStatusNormal)
            return false;
        // An entry holds a 4-byte pixel number, then red, green and blue as 16-bit values with the
        // high byte first. The high bytes at 4, 6 and 8 are kept. Colours are stored by position;
        // the pixel number is not used.
        colors[index] = 0xFF000000u | uint32_t(entry[4]) << 16 | uint32_t(entry[6]) << 8 | entry[8];
    }
    uint32_t depth = m_header[kPixmapDepth] == 24 ? 32 : m_header[kPixmapDepth];
    uint64_t size = uint64_t(m_header[kPixmapHeight]) * m_header[kBytesPerLine];
    // With one bit per pixel the planes of the image follow one another, so 8 lines of 4 bytes at
    // depth 4 make 128 bytes. DecodePixels draws from the first plane.
    if (m_header[kBitsPerPixel] == 1) size *= depth;
    // The data must be there and within the decode limit before it is read.
    if (size > UINT32_MAX || size > QVImageGetDecodeLimit()) return QVErrorThrowOutOfMemory();
    if (!QVByteStreamCanHold(stream, size)) return false;
    uint8_t* data = nullptr;
    if (size > 0 && QVByteStreamReadBlock(uint32_t(size), 0, stream, data) != kQVStreamStatusNormal)
        return false;
    QVImageBitmapFrame* frames;
    bool done = QVImageBitmapFramesCreate(1, frames);
    if (done) {
        // If the bitmap fails, the frames are destroyed in the branch below; if the frames
        // themselves failed, there is nothing to destroy.
        done = QVImageBitmapCreate(GetHeaderWidth(), GetHeaderHeight(), frames[0].bitmap);
        if (done)
            DecodePixels(frames[0].bitmap, data, size, colors, color_count);
        else
            QVImageBitmapFramesDestroy(frames, 1);
    }
    // The raw data is released before the result is tested, so success and failure share this one
    // call.
    QVMemoryDeallocate(data);
    if (!done) return false;
    r_frames = frames;
    r_count = 1;
    return true;
}

} // namespace

// Splits "#define cup_width 20" into the name cup, the code for the width and the value 20. The
// results are written only once the line has proved valid. r_name points into the line and is not
// terminated.
bool QVXBMParseDefine(const char* line, const char*& r_name, uint32_t& r_name_length,
    uint32_t& r_code, int32_t& r_value)
{
    // The code handed out is the position in this table plus one, so the order must agree with the
    // kQVXBMDefine constants, and the loop's count with the number of entries.
    static const char* const kSuffixes[]
        = { "_width", "_height", "_x_hot", "_y_hot", "_format", "_ncolors", "_chars_per_pixel" };
    if (!StartsWith(line, "#define ")) return false;
    const char* at = line + 8;
    while (*at == ' ')
        at++;
    const char* name = at;
    while (*at != ' ' && *at != '\0')
        at++;
    if (*at != ' ' || at == name) return false;
    uint32_t length = uint32_t(at - name);
    while (*at == ' ')
        at++;
    uint32_t value_length = uint32_t(strlen(at));
    // A carriage return or spaces left at the end of the line would otherwise become part of the
    // number.
    while (value_length > 0 && (at[value_length - 1] == '\r' || at[value_length - 1] == ' '))
        value_length--;
    int32_t value;
    if (!QVCharRangeToInteger({ at, value_length }, value)) return false;
    r_code = kQVXBMDefineOther;
    for (uint32_t n = 0; n < 7; n++) {
        uint32_t suffix = uint32_t(strlen(kSuffixes[n]));
        // The name must be longer than the suffix, so a plain "_width" remains an other define and
        // no empty image name comes out.
        if (length > suffix && memcmp(name + length - suffix, kSuffixes[n], suffix) == 0) {
            r_code = n + 1;
            length -= suffix;
            break;
        }
    }
    r_name = name;
    r_name_length = length;
    r_value = value;
    return true;
}

// Tries #RRGGBB first, then the screen's colour names, then "none". Colours come back opaque,
// which leaves 0 free to mean transparent.
bool QVXPMParseColor(const char* text, uint32_t start, uint32_t end, uint32_t& r_pixel)
{
    uint32_t n = end - start;
    const char* value = text + start;
    // Other lengths after a '#' are not read as digits here; they go on to the name lookup.
    if (n == 7 && value[0] == '#') {
        uint32_t pixel = 0;
        for (uint32_t i = 1; i < 7; i++) {
            int digit = HexDigit(value[i]);
            if (digit < 0) return false;
            pixel = pixel << 4 | uint32_t(digit);
        }
        r_pixel = 0xFF000000u | pixel;
        return true;
    }
    QVScreen* screen = QVScreenGet();
    QVStringRef name = nullptr;
    if (screen != nullptr && QVStringCreateWithNativeChars(value, n, &name)) {
        QVColor color {};
        bool found = screen->LookupColorName(name, color);
        // The string is needed for the lookup alone and is released whether or not the name was
        // found.
        QVValueRelease(name);
        if (found) {
            // The channels have 16 bits, of which the upper 8 are kept: 0xFFFF gives 255.
            r_pixel = 0xFF000000u | uint32_t(color.red >> 8) << 16 | uint32_t(color.green >> 8) << 8
                | uint32_t(color.blue >> 8);
            return true;
        }
    }
    // Falling through to "none" must not carry along an error from the attempt above.
    QVErrorReset();
    // "none", or a beginning of it, in any case.
    if (n > 0 && n <= 4) {
        bool none = true;
        // The length limit above keeps i inside "none", and the cast keeps characters above 127
        // from reaching tolower as negative numbers. "N" and "No" pass, "no1" does not.
        for (uint32_t i = 0; i < n; i++)
            none = none && tolower(uint8_t(value[i])) == "none"[i];
        if (none) {
            r_pixel = 0;
            return true;
        }
    }
    return false;
}

// The nothrow form of new gives null when memory runs out, which is turned into an engine error
// here; the caller still has to test for null.
QVImageLoader* QVXBMImageLoaderCreate(QVByteStream* stream)
{
    QVImageLoader* loader = new (std::nothrow) QVXBMImageLoader(stream);
    if (loader == nullptr) QVErrorThrowOutOfMemory();
    return loader;
}

QVImageLoader* QVXPMImageLoaderCreate(QVByteStream* stream)
{
    QVImageLoader* loader = new (std::nothrow) QVXPMImageLoader(stream);
    if (loader == nullptr) QVErrorThrowOutOfMemory();
    return loader;
}

QVImageLoader* QVXWDImageLoaderCreate(QVByteStream* stream)
{
    QVImageLoader* loader = new (std::nothrow) QVXWDImageLoader(stream);
    if (loader == nullptr) QVErrorThrowOutOfMemory();
    return loader;
}
