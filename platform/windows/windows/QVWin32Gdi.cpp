// GDI regions, DIB sections, the alpha mask of shaped windows, image
// bitmaps, picture playback and arcs.

#include "QVWin32Gdi.h"

#include "QVImageBitmap.h"
#include "QVMemory.h"

#include <wingdi.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Carries regions, masks, bitmaps and pictures between the graphics layer and GDI. Regions cross
// one rectangle at a time through iteration callbacks, with RegionData exposing a GDI region as an
// array of RECTs. Shaped windows get their alpha by multiplying a mask into a raster row by row,
// with a vector loop and a plain loop that round alike. DIB sections are made top row first so
// that bitmap rows can be copied straight in. Functions that hand back a region or bitmap through
// a reference set it only on success, and the caller then owns it.
int32_t Clamp16(int32_t value)
{
    return std::clamp<int32_t>(value, -32768, 32767);
}

// Travels through QVGRegionIterate as its context pointer: the region grows in result, and failed
// carries the outcome back to QVWin32RegionFromGRegion, which does not look at the iteration's own
// answer.
struct RegionBuild {
    HRGN result;
    bool failed;
};

bool AddRectToRegion(void* context, const QVGIntegerRectangle& rect)
{
    auto* build = static_cast<RegionBuild*>(context);
    // Origins are held to 16 signed bits and sizes to 65535, so the far edge is at most 32767 +
    // 65535 = 98302 and the sums cannot overflow.
    int32_t x = Clamp16(rect.x), y = Clamp16(rect.y);
    int32_t width = int32_t(std::min<uint32_t>(rect.width, 65535));
    int32_t height = int32_t(std::min<uint32_t>(rect.height, 65535));
    HRGN piece = CreateRectRgn(x, y, x + width, y + height);
    // A null piece skips the combine and counts as a failure. The piece is deleted either way,
    // since CombineRgn leaves its result in the destination region.
    bool combined = piece != nullptr && CombineRgn(build->result, build->result, piece, RGN_OR) != ERROR;
    QVWin32DeleteRegion(piece);
    build->failed = !combined;
    return combined;
}

bool AddRectToGRegion(void* context, const QVRectangle& rect)
{
    QVGIntegerRectangle wide = { rect.x, rect.y, rect.width, rect.height };
    return QVGRegionAddRect(static_cast<QVGRegion*>(context), wide);
}

// The region's RGNDATA in a new block (freed by the caller).
bool RegionData(HRGN region, RGNDATA*& r_data, DWORD& r_size)
{
    // Called without a buffer, GetRegionData answers the size needed. A failure answers 0, which
    // the header-size test below turns into false.
    DWORD size = GetRegionData(region, 0, nullptr);
    void* block = nullptr;
    if (size < sizeof(RGNDATAHEADER) || !QVMemoryAllocate(size, &block)) return false;
    auto* data = static_cast<RGNDATA*>(block);
    if (GetRegionData(region, size, data) != size) {
        QVMemoryDeallocate(block);
        return false;
    }
    r_data = data;
    r_size = size;
    return true;
}

const RECT* DataRects(const RGNDATA* data)
{
    // The rectangles start where the header says it ends, so the offset comes from dwSize.
    return reinterpret_cast<const RECT*>(reinterpret_cast<const char*>(data) + data->rdh.dwSize);
}

// Computes channel x alpha / 255, rounded, without a division. For 200 and 128, t is 25728, t >> 8
// is 100, and (25728 + 100) >> 8 gives 100.
uint8_t Scale(uint32_t channel, uint32_t alpha)
{
    uint32_t t = channel * alpha + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// Compares half-open byte ranges, so blocks that merely touch do not overlap.
bool Overlap(const void* first, size_t first_size, const void* second, size_t second_size)
{
    auto a = reinterpret_cast<uintptr_t>(first), b = reinterpret_cast<uintptr_t>(second);
    return a < b + second_size && b < a + first_size;
}

} // namespace

bool QVWin32RegionFromGRegion(const QVGRegion* region, HRGN& r_region)
{
    // CombineRgn needs an existing destination, so the build starts from an empty region. If no
    // rectangle is added, that empty region is the successful result.
    RegionBuild build = { CreateRectRgn(0, 0, 0, 0), false };
    if (build.result == nullptr) return false;
    QVGRegionIterate(region, AddRectToRegion, &build);
    if (build.failed) {
        QVWin32DeleteRegion(build.result);
        return false;
    }
    r_region = build.result;
    return true;
}

bool QVWin32RegionToGRegion(HRGN region, QVGRegion*& r_region)
{
    QVGRegion* result = nullptr;
    if (!QVGRegionCreate(result)) return false;
    // A failure part way through would leave some rectangles out, so the partial region is
    // destroyed and r_region stays as it was.
    if (!QVWin32RegionIterate(region, AddRectToGRegion, result)) {
        QVGRegionDestroy(result);
        return false;
    }
    r_region = result;
    return true;
}

// The callback ends the walk by returning false, and that becomes the answer. False can therefore
// also mean that the region's data could not be read.
bool QVWin32RegionIterate(HRGN region, QVWin32RegionCallback callback, void* context)
{
    RGNDATA* data = nullptr;
    DWORD size = 0;
    if (!RegionData(region, data, size)) return false;
    const RECT* rects = DataRects(data);
    bool answer = true;
    for (DWORD index = 0; index < data->rdh.nCount && answer; index++) {
        const RECT& rect = rects[index];
        // Sizes in 64 bits: a region from outside data may span more than
        // 32 bits hold.
        QVRectangle piece = { int16_t(rect.left), int16_t(rect.top),
            uint16_t(int64_t(rect.right) - rect.left), uint16_t(int64_t(rect.bottom) - rect.top) };
        answer = callback(context, piece);
    }
    // Reached on an early stop as well, so the block is freed whatever the callback answers.
    QVMemoryDeallocate(data);
    return answer;
}

bool QVWin32SelectClipRegion(const QVGRegion* region, HDC context)
{
    HRGN logical = nullptr;
    if (!QVWin32RegionFromGRegion(region, logical)) {
        // On failure the context is left with no clip region at all, so a caller that ignores the
        // false draws unclipped.
        SelectClipRgn(context, nullptr);
        return false;
    }
    RGNDATA* data = nullptr;
    DWORD size = 0;
    bool selected = false;
    if (RegionData(logical, data, size)) {
        // The bounding rectangle and every rectangle, as pairs of points in
        // the order they are stored, follow the context's mapping.
        LPtoDP(context, reinterpret_cast<POINT*>(&data->rdh.rcBound),
            int(2 + 2 * data->rdh.nCount));
        // The points are already in device units, so the region is rebuilt with no further
        // transform.
        HRGN device = ExtCreateRegion(nullptr, size, data);
        // SelectClipRgn works with a copy, which is why the device region can be deleted straight
        // afterwards.
        if (device != nullptr) selected = SelectClipRgn(context, device) != ERROR;
        QVWin32DeleteRegion(device);
        QVMemoryDeallocate(data);
    }
    QVWin32DeleteRegion(logical);
    if (!selected) SelectClipRgn(context, nullptr);
    return selected;
}

void QVWin32DeleteRegion(HRGN region)
{
    if (region != nullptr) DeleteObject(region);
}

bool QVWin32OffsetRegion(HRGN region, int32_t dx, int32_t dy)
{
    // An empty region still counts as success, because OffsetRgn then answers NULLREGION and not
    // ERROR.
    return OffsetRgn(region, dx, dy) != ERROR;
}

bool QVWin32SetWindowRegion(HRGN region, HWND window)
{
    // Once SetWindowRgn succeeds the system owns the region, and the caller must no longer use or
    // delete it.
    SetWindowRgn(window, region, TRUE);
    return true;
}

void QVWin32ClearRasterRect(QVGRaster& raster, const QVGIntegerRectangle& rect)
{
    QVGIntegerRectangle bounds = { 0, 0, raster.width, raster.height };
    // Clipping to the raster first keeps the writes inside its pixels and lets callers pass empty
    // or overhanging rectangles.
    QVGIntegerRectangle area = QVGIntegerRectangleIntersection(rect, bounds);
    if (area.width == 0 || area.height == 0) return;
    for (uint32_t row = 0; row < area.height; row++) {
        auto* pixels = reinterpret_cast<uint32_t*>(
            static_cast<uint8_t*>(raster.pixels) + size_t(area.y + int32_t(row)) * raster.stride);
        std::memset(pixels + area.x, 0, size_t(area.width) * 4);
    }
}

// Multiplies the colours by the mask and stores the mask byte as the new alpha; the pixel's old
// alpha is dropped. Pixel 0x00FF8000 with mask 128 becomes 0x80804000.
void QVWin32ApplyAlphaMaskRowPlain(uint32_t* pixels, const uint8_t* mask, size_t count)
{
    for (size_t index = 0; index < count; index++) {
        uint32_t pixel = pixels[index], m = mask[index];
        // Red and blue together in one word, then green.
        uint32_t red_blue = (pixel & 0x00FF00FF) * m + 0x00800080;
        // Each colour has 16 bits of room. The largest sum is 255 x 255 + 128 + 254 = 65407, so
        // blue never carries into red.
        red_blue = ((red_blue + ((red_blue >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
        uint32_t green = Scale((pixel >> 8) & 0xFF, m);
        pixels[index] = (m << 24) | red_blue | (green << 8);
    }
}

void QVWin32ApplyAlphaMaskRow(uint32_t* pixels, const uint8_t* mask, size_t count)
{
    size_t done = 0;
#if defined(__SSE2__)
    // The vector loop reads eight mask bytes before it stores any pixel. If the buffers overlap,
    // those stores could change mask bytes the plain loop would read later, so that case is left
    // to the plain loop.
    if (count >= 8 && !Overlap(pixels, count * 4, mask, count)) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i round = _mm_set1_epi16(128);
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        for (; done + 8 <= count; done += 8) {
            __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + done));
            __m128i m16 = _mm_unpacklo_epi8(bytes, zero);
            for (int half = 0; half < 2; half++) {
                // Eight mask bytes serve two groups of four pixels, and each half widens its four
                // to 32 bits.
                __m128i m32 = half == 0 ? _mm_unpacklo_epi16(m16, zero) : _mm_unpackhi_epi16(m16, zero);
                // Each pixel's byte in each of its four channels.
                __m128i pairs = _mm_or_si128(m32, _mm_slli_epi32(m32, 16));
                // Doubling each pair gives every pixel four equal 16-bit factors, lined up with
                // its widened channels.
                __m128i low_mask = _mm_unpacklo_epi32(pairs, pairs);
                __m128i high_mask = _mm_unpackhi_epi32(pairs, pairs);
                auto* place = reinterpret_cast<__m128i*>(pixels + done + size_t(half) * 4);
                __m128i four = _mm_loadu_si128(place);
                __m128i low = _mm_unpacklo_epi8(four, zero);
                __m128i high = _mm_unpackhi_epi8(four, zero);
                low = _mm_add_epi16(_mm_mullo_epi16(low, low_mask), round);
                high = _mm_add_epi16(_mm_mullo_epi16(high, high_mask), round);
                // This is the same rounding as Scale, so a pixel's result does not depend on which
                // loop handles it.
                low = _mm_srli_epi16(_mm_add_epi16(low, _mm_srli_epi16(low, 8)), 8);
                high = _mm_srli_epi16(_mm_add_epi16(high, _mm_srli_epi16(high, 8)), 8);
                __m128i scaled = _mm_packus_epi16(low, high);
                // The scaled alpha is masked away and the mask byte itself takes its place, as in
                // the plain loop.
                scaled = _mm_or_si128(_mm_and_si128(scaled, colour), _mm_slli_epi32(m32, 24));
                _mm_storeu_si128(place, scaled);
            }
        }
    }
#endif
    // Finishes the last pixels, at most seven after the vector loop, or the whole row when that
    // loop did not run.
    QVWin32ApplyAlphaMaskRowPlain(pixels + done, mask + done, count - done);
}

void QVWin32ApplyAlphaMask(QVGRaster& raster, const QVGRaster& mask, int32_t x, int32_t y)
{
    QVGIntegerRectangle bounds = { 0, 0, raster.width, raster.height };
    QVGIntegerRectangle placed = { x, y, mask.width, mask.height };
    QVGIntegerRectangle area = QVGIntegerRectangleIntersection(placed, bounds);
    if (area.width == 0 || area.height == 0) {
        // A mask that misses the raster entirely makes every pixel clear.
        QVWin32ClearRasterRect(raster, bounds);
    } else {
        int32_t width = int32_t(raster.width), height = int32_t(raster.height);
        int32_t right = area.x + int32_t(area.width), bottom = area.y + int32_t(area.height);
        // Four bands around the covered area are cleared: above, below, left and right. Bands of
        // zero size fall out in QVWin32ClearRasterRect.
        QVWin32ClearRasterRect(raster, { 0, 0, raster.width, uint32_t(area.y) });
        QVWin32ClearRasterRect(raster, { 0, bottom, raster.width, uint32_t(height - bottom) });
        QVWin32ClearRasterRect(raster, { 0, area.y, uint32_t(area.x), area.height });
        QVWin32ClearRasterRect(raster, { right, area.y, uint32_t(width - right), area.height });
        for (uint32_t row = 0; row < area.height; row++) {
            auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raster.pixels)
                + size_t(area.y + int32_t(row)) * raster.stride) + area.x;
            // The mask may start outside the raster. With x = -3 the area begins at raster column
            // 0 and reading begins at mask column 3.
            const uint8_t* bytes = static_cast<const uint8_t*>(mask.pixels)
                + size_t(area.y - y + int32_t(row)) * mask.stride + (area.x - x);
            QVWin32ApplyAlphaMaskRow(pixels, bytes, area.width);
        }
    }
    // The colours are now scaled by the alpha, so the format has to say so for whoever draws the
    // raster next.
    raster.format = kQVGRasterFormatPremultiplied;
}

bool QVWin32CreateDIBSection(
    HDC context, uint32_t width, uint32_t height, HBITMAP& r_bitmap, void*& r_bits)
{
    BITMAPV4HEADER header = {};
    header.bV4Size = sizeof(BITMAPV4HEADER);
    header.bV4Width = LONG(width);
    // A negative height puts the top row first in memory, so row n starts at n x width pixels.
    header.bV4Height = -LONG(height);
    header.bV4Planes = 1;
    header.bV4BitCount = 32;
    header.bV4V4Compression = BI_RGB;
    header.bV4SizeImage = DWORD(width * height * 4);
    header.bV4RedMask = 0x00FF0000;
    header.bV4GreenMask = 0x0000FF00;
    header.bV4BlueMask = 0x000000FF;
    header.bV4AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(context, reinterpret_cast<const BITMAPINFO*>(&header),
        DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return false;
    r_bitmap = bitmap;
    r_bits = bits;
    return true;
}

bool QVWin32CreateMaskDIBSection(
    HDC context, uint32_t width, uint32_t height, HBITMAP& r_bitmap, void*& r_bits)
{
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = LONG(width);
    info.header.biHeight = -LONG(height);
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    // Rows of one-bit pixels are padded to 32 bits: a width of 33 takes 64 bits, or 8 bytes, a
    // row.
    info.header.biSizeImage = DWORD((width + 31) / 32 * 32 * height / 8);
    // A 0 bit shows as white and a 1 bit as black, so the visible pixels marked by
    // QVWin32BitmapToDIBSections come out black.
    info.colors[0] = { 0xFF, 0xFF, 0xFF, 0 };
    info.colors[1] = { 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(context, reinterpret_cast<const BITMAPINFO*>(&info),
        DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return false;
    r_bitmap = bitmap;
    r_bits = bits;
    return true;
}

bool QVWin32BitmapToDIBSections(
    HDC context, const QVImageBitmap& bitmap, HBITMAP& r_color, HBITMAP& r_mask)
{
    HBITMAP color = nullptr, mask = nullptr;
    void* color_bits = nullptr;
    void* mask_bits = nullptr;
    // The mask is made only for a bitmap with transparency; otherwise r_mask is set to null on
    // success. If the mask fails, the colour section made before it is deleted.
    if (!QVWin32CreateDIBSection(context, bitmap.width, bitmap.height, color, color_bits)
        || (bitmap.has_transparency
            && !QVWin32CreateMaskDIBSection(context, bitmap.width, bitmap.height, mask, mask_bits))) {
        if (color != nullptr) DeleteObject(color);
        return false;
    }
    auto* out = static_cast<uint32_t*>(color_bits);
    for (uint32_t row = 0; row < bitmap.height; row++)
        std::memcpy(out + size_t(row) * bitmap.width, QVImageBitmapRow(&bitmap, row),
            size_t(bitmap.width) * 4);
    if (bitmap.has_transparency) {
        // This must agree with the row padding of QVWin32CreateMaskDIBSection: for a width of 33,
        // five bytes round up to 8.
        size_t mask_stride = ((bitmap.width + 7) / 8 + 3) & ~size_t(3);
        auto* mask_rows = static_cast<uint8_t*>(mask_bits);
        // The mask is taken before the compositing below, which sets every alpha to 255 and so
        // erases what the mask is read from. Bits are only ever set, so the loop relies on the new
        // section starting zeroed.
        for (uint32_t row = 0; row < bitmap.height; row++) {
            const uint32_t* pixels = out + size_t(row) * bitmap.width;
            uint8_t* bits = mask_rows + size_t(row) * mask_stride;
            for (uint32_t column = 0; column < bitmap.width; column++)
                if ((pixels[column] >> 24) != 0) bits[column >> 3] |= uint8_t(0x80 >> (column & 7));
        }
    }
    if (bitmap.has_alpha) {
        // Opaque over white: for a premultiplied pixel each channel becomes
        // c + 255 - alpha.
        for (size_t index = 0; index < size_t(bitmap.width) * bitmap.height; index++) {
            // Example: 0x80400000 becomes 0xFFBF7F7F, since red is 64 + 127 and the other channels
            // are 0 + 127. Pixels with alpha 255 need no change.
            uint32_t pixel = out[index], alpha = pixel >> 24;
            if (alpha == 0)
                out[index] = 0xFFFFFFFF;
            else if (alpha != 255)
                out[index] = (pixel - alpha * 0x010101 - 1) | 0xFF000000;
        }
    }
    r_color = color;
    r_mask = mask;
    return true;
}

bool QVWin32ImageToDIBSections(HDC context, QVGImage* image, HBITMAP& r_color, HBITMAP& r_mask)
{
    QVGRaster raster;
    if (image == nullptr || !QVGImageGetRaster(image, raster)) return false;
    QVImageBitmap bitmap;
    QVImageBitmapFromRaster(bitmap, raster);
    // The conversion chooses its steps by the bitmap's transparency flags, so they are worked out
    // from the pixels first.
    QVImageBitmapCheckTransparency(&bitmap);
    return QVWin32BitmapToDIBSections(context, bitmap, r_color, r_mask);
}

// Rounds units x 72 / units_per_inch up to a whole number, then scales by 2540 / 96. For 1440
// units at 1440 per inch that is 72, then 1905. The products are made in 64 bits, and a scale of
// zero or less gives 0.
int32_t QVWin32PlaceableExtent(int32_t units, int32_t units_per_inch)
{
    if (units_per_inch <= 0) return 0;
    int64_t points = (int64_t(units) * 72 + units_per_inch - 1) / units_per_inch;
    return int32_t(points * 2540 / 96);
}

void QVWin32PlayPicture(HDC context, const void* data, size_t size, const QVRectangle& target)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Reads low byte first and one byte at a time, so the data needs no alignment. The helpers
    // check no bounds; the size tests below must come before each use.
    auto word = [bytes](size_t offset) {
        return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8
            | uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
    };
    auto half = [bytes](size_t offset) { return int16_t(bytes[offset] | bytes[offset + 1] << 8); };
    if (bytes == nullptr || size > UINT32_MAX) return;
    HENHMETAFILE metafile = nullptr;
    // The box is read from bytes 6 to 13 and the units per inch from byte 14. Only the bytes after
    // this header go to SetWinMetaFileBits.
    if (size >= kQVWin32PlaceableHeaderSize && word(0) == kQVWin32PlaceableKey) {
        int32_t inch = half(14);
        METAFILEPICT picture = { MM_ANISOTROPIC, QVWin32PlaceableExtent(half(10) - half(6), inch),
            QVWin32PlaceableExtent(half(12) - half(8), inch), nullptr };
        if (inch > 0)
            metafile = SetWinMetaFileBits(UINT(size - kQVWin32PlaceableHeaderSize),
                bytes + kQVWin32PlaceableHeaderSize, context, &picture);
    } else if (size >= 44 && word(40) == 0x464D4520) {
        metafile = SetEnhMetaFileBits(UINT(size), bytes);
    }
    // Data of neither kind, a scale of zero or less and a failed conversion all end here with
    // nothing drawn.
    if (metafile == nullptr) return;
    RECT rect = { target.x, target.y, target.x + target.width, target.y + target.height };
    PlayEnhMetaFile(context, metafile, &rect);
    DeleteEnhMetaFile(metafile);
}

void QVWin32DrawArc(HDC context, bool filled, int32_t left, int32_t top, int32_t right,
    int32_t bottom, int32_t start_angle, int32_t end_angle)
{
    // Equal angles draw nothing; only a sweep of exactly 360 degrees draws the whole ellipse. That
    // sum is made in 64 bits so that a large start angle cannot overflow.
    if (start_angle == end_angle) return;
    if (int64_t(end_angle) == int64_t(start_angle) + 360) {
        Ellipse(context, left, top, right, bottom);
        return;
    }
    // Only a filled partial arc grows its box by one; the full ellipse above has already returned
    // with the box as given.
    if (filled) {
        right++;
        bottom++;
    }
    int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
    int32_t width = right - left, height = bottom - top;
    // Gives a point in the angle's direction from the centre. GDI uses only the direction, so the
    // full width and height serve as radii. Subtracting the sine makes angles run
    // counterclockwise: in a box from 0 to 100, 90 degrees gives (50, -50).
    auto radial = [&](int32_t degrees) {
        double radians = double(degrees) * 2 * M_PI / 360;
        return POINT { LONG(cx + int32_t(std::trunc(std::cos(radians) * width))),
            LONG(cy - int32_t(std::trunc(std::sin(radians) * height))) };
    };
    POINT start = radial(start_angle), end = radial(end_angle);
    // In a tiny box truncation can put the end point on the centre, as at 45 degrees with a width
    // and height of 1, and it would then have no direction. One step down gives it one.
    if (end.x == cx && end.y == cy) end.y++;
    if (filled)
        Pie(context, left, top, right, bottom, start.x, start.y, end.x, end.y);
    else
        Arc(context, left, top, right, bottom, start.x, start.y, end.x, end.y);
}
