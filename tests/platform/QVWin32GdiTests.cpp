// GDI helpers: regions both ways against pixel sets, clip regions through
// the context's mapping, the alpha mask (its SSE2 rows against the
// per-pixel formula), colour and mask sections of bitmaps, pictures and
// arcs.

#include "QVWin32Gdi.h"

#include "QVImageBitmap.h"

#include <QVWin32Testing.h>
#include <wingdi.h>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Spreads the rectangles out into single pixels, so that two regions compare equal when they cover
// the same area, however it is cut up and in whatever order it is listed.
PixelSet PixelsOfGRegion(const QVGRegion* region)
{
    PixelSet pixels;
    // The callback captures nothing and gets the set through the context pointer. It returns true
    // to be given the next rectangle.
    QVGRegionIterate(
        region,
        [](void* context, const QVGIntegerRectangle& rect) {
            auto* set = static_cast<PixelSet*>(context);
            // The offsets are unsigned and are cast before the addition, so a rectangle at a
            // negative position stays negative: -6 + 3 gives -3.
            for (uint32_t y = 0; y < rect.height; y++)
                for (uint32_t x = 0; x < rect.width; x++)
                    set->insert({ rect.x + int(x), rect.y + int(y) });
            return true;
        },
        &pixels);
    return pixels;
}

// Asks GDI about each point in turn, with right and bottom left out. Pixels beyond the given box
// go unseen, so the box must enclose the whole region.
PixelSet PixelsOfRegion(HRGN region, int left, int top, int right, int bottom)
{
    PixelSet pixels;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            if (PtInRegion(region, x, y)) pixels.insert({ x, y });
    return pixels;
}

// Taking also empties the record, so each check sees only the calls made since the one before.
std::string TakeCalls()
{
    char text[1024];
    QVWin32TakeGdiCalls(text, sizeof text);
    return text;
}

// Recording on for a test, off and forgotten after it.
struct RecordedCalls {
    RecordedCalls() { QVWin32RecordGdiCalls(TRUE); }
    // Done in a destructor so that recording also stops when a fatal assertion leaves the test
    // early.
    ~RecordedCalls() { QVWin32RecordGdiCalls(FALSE); }
};

TEST(Win32Gdi, RegionsConvertBothWaysWithTheSamePixels)
{
    const std::vector<std::vector<QVGIntegerRectangle>> shapes = {
        {},
        { { 2, 3, 5, 4 } },
        { { 0, 0, 10, 2 }, { 0, 2, 3, 8 } }, // an L
        { { 0, 0, 4, 4 }, { 2, 2, 4, 4 } }, // overlapping
        { { -6, -3, 4, 2 }, { 8, 8, 1, 1 } }, // apart, one at negative coordinates
    };
    for (const auto& rects : shapes) {
        QVGRegion* region = nullptr;
        ASSERT_TRUE(QVGRegionCreate(region));
        for (const auto& rect : rects) QVGRegionAddRect(region, rect);
        HRGN gdi = nullptr;
        ASSERT_TRUE(QVWin32RegionFromGRegion(region, gdi));
        PixelSet expected = PixelsOfGRegion(region);
        // The shapes lie between -6 and 10, so this box goes past them on every side and would
        // show a stray pixel around them.
        EXPECT_EQ(PixelsOfRegion(gdi, -10, -10, 20, 20), expected);
        QVGRegion* back = nullptr;
        // The way back is judged by its pixels and not by its rectangles: the two overlapping
        // squares cover 16 + 16 - 4 = 28 pixels, and GDI may cut that area differently.
        ASSERT_TRUE(QVWin32RegionToGRegion(gdi, back));
        EXPECT_EQ(PixelsOfGRegion(back), expected);
        QVGRegionDestroy(back);
        QVWin32DeleteRegion(gdi);
        QVGRegionDestroy(region);
    }
}

TEST(Win32Gdi, RectanglesBeyondSixteenBitsAreClampedOnTheWayIn)
{
    QVGRegion* region = nullptr;
    ASSERT_TRUE(QVGRegionCreate(region));
    // Position and size are clamped separately. The left edge 40000 becomes 32767, the top -40000
    // becomes -32768, the width 70000 becomes 65535, and the height 10 fits. The right edge is
    // then 32767 + 65535 = 98302, itself beyond sixteen bits.
    QVGRegionAddRect(region, { 40000, -40000, 70000, 10 });
    HRGN gdi = nullptr;
    ASSERT_TRUE(QVWin32RegionFromGRegion(region, gdi));
    RECT box;
    GetRgnBox(gdi, &box);
    EXPECT_EQ(box.left, 32767);
    EXPECT_EQ(box.right, 32767 + 65535);
    EXPECT_EQ(box.top, -32768);
    EXPECT_EQ(box.bottom, -32768 + 10);
    QVWin32DeleteRegion(gdi);
    QVGRegionDestroy(region);
}

TEST(Win32Gdi, IteratingStopsAtTheFirstFalseAndAnEmptyRegionAnswersTrue)
{
    HRGN empty = CreateRectRgn(0, 0, 0, 0);
    int calls = 0;
    // Counts the call and asks to stop, so a region with several rectangles must give exactly one
    // call.
    auto count = [](void* context, const QVRectangle&) {
        ++*static_cast<int*>(context);
        return false;
    };
    // True means that no callback asked to stop, which also holds when there was nothing to call
    // it with.
    EXPECT_TRUE(QVWin32RegionIterate(empty, count, &calls));
    EXPECT_EQ(calls, 0);
    HRGN two = CreateRectRgn(0, 0, 4, 4);
    HRGN other = CreateRectRgn(10, 10, 12, 12);
    // The squares do not touch, so the union keeps at least two rectangles and there is a second
    // one left to skip.
    CombineRgn(two, two, other, RGN_OR);
    EXPECT_FALSE(QVWin32RegionIterate(two, count, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(QVWin32RegionIterate(nullptr, count, &calls)); // no rectangle list
    for (HRGN each : { empty, two, other }) QVWin32DeleteRegion(each);
}

TEST(Win32Gdi, AClipRegionFollowsTheContextsWindowOrigin)
{
    HDC context = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    ASSERT_TRUE(QVWin32CreateDIBSection(context, 8, 8, bitmap, bits));
    SelectObject(context, bitmap);
    // Logical (10, 10) now falls on device (0, 0). GDI takes clip regions in device units, so the
    // region has to be moved by the origin before it is selected.
    SetWindowOrgEx(context, 10, 10, nullptr);
    QVGRegion* region = nullptr;
    ASSERT_TRUE(QVGRegionCreate(region));
    QVGRegionAddRect(region, { 12, 13, 3, 2 }); // device (2, 3) to (5, 5)
    EXPECT_TRUE(QVWin32SelectClipRegion(region, context));
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    RECT all = { 0, 0, 8, 8 };
    FillRect(context, &all, brush);
    auto* pixels = static_cast<uint32_t*>(bits);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            // Right and bottom are exclusive: columns 2 to 4 and rows 3 to 4 take the brush, and
            // the other pixels keep the section's initial zero.
            bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
            EXPECT_EQ(pixels[y * 8 + x], inside ? 0xFFFF0000u : 0u) << x << "," << y;
        }
    QVGRegionDestroy(region);
    DeleteObject(brush);
    // The context goes first, because GDI does not delete a bitmap that is still selected into
    // one.
    DeleteDC(context);
    DeleteObject(bitmap);
}

// The raster points into the vector without owning it, so the vector must outlive it and must not
// be resized in between. Rows follow each other with no padding, four bytes to a pixel.
QVGRaster Raster32(std::vector<uint32_t>& pixels, uint32_t width, uint32_t height)
{
    return { kQVGRasterFormatNoAlpha, width, height, width * 4, pixels.data() };
}

TEST(Win32Gdi, TheAlphaMaskPremultipliesByTheMaskByteAndClearsWhatLiesOutside)
{
    struct Case {
        uint8_t mask;
        uint32_t pixel;
        uint32_t expected;
    };
    // Each channel becomes (value * mask + 127) / 255 and alpha becomes the mask byte. For mask
    // 128 and 0x80 that is (16384 + 127) / 255 = 64, or 0x40; for mask 1 and 0xFF it is 382 / 255
    // = 1.
    const Case cases[] = {
        { 128, 0xFF808080, 0x80404040 },
        { 0, 0xFF808080, 0x00000000 },
        { 255, 0xFF12AB34, 0xFF12AB34 },
        { 255, 0x00FFFFFF, 0xFFFFFFFF }, // the pixel's own alpha is discarded
        { 1, 0xFFFFFFFF, 0x01010101 },
    };
    for (const Case& each : cases) {
        // A 3 x 3 raster under a 1 x 1 mask in its middle.
        std::vector<uint32_t> pixels(9, each.pixel);
        QVGRaster raster = Raster32(pixels, 3, 3);
        uint8_t byte = each.mask;
        QVGRaster mask = { kQVGRasterFormatAlpha, 1, 1, 1, &byte };
        QVWin32ApplyAlphaMask(raster, mask, 1, 1);
        // Only index 4, the middle pixel, lies under the mask. The other eight must come out as
        // zero, not merely keep their old colour.
        for (size_t index = 0; index < 9; index++)
            EXPECT_EQ(pixels[index], index == 4 ? each.expected : 0u) << int(each.mask);
        // The caller's raster changes its format too, since its pixels now carry alpha and are
        // already multiplied by it.
        EXPECT_EQ(raster.format, kQVGRasterFormatPremultiplied);
    }
}

TEST(Win32Gdi, AMaskWhollyOutsideClearsTheRaster)
{
    std::vector<uint32_t> pixels(16, 0xFFFFFFFF);
    QVGRaster raster = Raster32(pixels, 4, 4);
    std::vector<uint8_t> bytes(4, 255);
    QVGRaster mask = { kQVGRasterFormatAlpha, 2, 2, 2, bytes.data() };
    // Placed here the mask covers columns 4 and 5 and rows -2 and -1, so it just misses the raster
    // on both axes and no row may be read or written through it.
    QVWin32ApplyAlphaMask(raster, mask, 4, -2);
    EXPECT_EQ(pixels, std::vector<uint32_t>(16, 0));
    EXPECT_EQ(raster.format, kQVGRasterFormatPremultiplied);
}

TEST(Win32Gdi, AMaskOverlappingACornerKeepsOnlyTheOverlap)
{
    std::vector<uint32_t> pixels(16, 0xFF204060);
    QVGRaster raster = Raster32(pixels, 4, 4);
    // Mask bytes 10 * (row + 1) + column, placed at (-1, 2): rows 0-1 of
    // the mask fall on raster rows 2-3, columns 1-2 on raster columns 0-1.
    std::vector<uint8_t> bytes(9);
    // The bytes run 100 to 102, 150 to 152 and 200 to 202, all different, so a slip by one row or
    // column changes the result.
    for (int row = 0; row < 3; row++)
        for (int column = 0; column < 3; column++) bytes[row * 3 + column] = uint8_t(50 * row + 100 + column);
    QVGRaster mask = { kQVGRasterFormatAlpha, 3, 3, 3, bytes.data() };
    QVWin32ApplyAlphaMask(raster, mask, -1, 2);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) {
            uint32_t expected = 0;
            if (y >= 2 && x < 2) {
                uint32_t pixel = 0xFF204060;
                // The mask starts one column to the left of the raster, hence the + 1. Raster (0,
                // 2) takes byte 1, which is 101, and raster (1, 3) takes byte 5, which is 152.
                QVWin32ApplyAlphaMaskRowPlain(&pixel, &bytes[(y - 2) * 3 + x + 1], 1);
                expected = pixel;
            }
            EXPECT_EQ(pixels[y * 4 + x], expected) << x << "," << y;
        }
}

TEST(Win32Gdi, TheFastRowsGiveThePerPixelFormulasPixels)
{
    // A fixed seed, so a failure comes back with the same pixels on the next run.
    std::mt19937 random(55);
    // Lengths below, at and just past 8 give rows that divide evenly into groups and rows that
    // leave a few pixels over; 257 does the same for a long row.
    for (size_t count : { size_t(1), size_t(7), size_t(8), size_t(9), size_t(16), size_t(257) }) {
        std::vector<uint32_t> pixels(count);
        std::vector<uint8_t> mask(count);
        for (size_t index = 0; index < count; index++) {
            pixels[index] = random();
            mask[index] = uint8_t(random());
        }
        // The two ends of the mask range are put in by hand, as random bytes might miss them. A
        // row of one pixel has room only for the zero.
        mask[0] = 0;
        if (count > 1) mask[1] = 255;
        // Both functions work in place, so the plain one needs its own copy made before the fast
        // one runs.
        std::vector<uint32_t> plain = pixels;
        QVWin32ApplyAlphaMaskRow(pixels.data(), mask.data(), count);
        QVWin32ApplyAlphaMaskRowPlain(plain.data(), mask.data(), count);
        EXPECT_EQ(pixels, plain) << count;
    }
    // Every channel value under every mask byte.
    std::vector<uint32_t> pixels, plain;
    std::vector<uint8_t> mask;
    for (uint32_t m = 0; m < 256; m++)
        for (uint32_t c = 0; c < 256; c++) {
            // Green runs against red and blue, so a mix-up between green and its neighbours shows
            // except where the values happen to meet.
            pixels.push_back(0xFF000000u | c << 16 | (255 - c) << 8 | c);
            mask.push_back(uint8_t(m));
        }
    plain = pixels;
    QVWin32ApplyAlphaMaskRow(pixels.data(), mask.data(), mask.size());
    QVWin32ApplyAlphaMaskRowPlain(plain.data(), mask.data(), mask.size());
    EXPECT_EQ(pixels, plain);
    for (size_t index = 0; index < mask.size(); index++) {
        // There are 256 pixels to each mask byte, so the low byte of the index is the original red
        // value. Index 0x8040 is value 64 under mask 128: (8192 + 127) / 255 = 32.
        uint32_t c = (plain[index] >> 16) & 0xFF, m = mask[index], source = index & 0xFF;
        // Fatal, so that a wrong formula reports once and not up to 65536 times.
        ASSERT_EQ(c, (source * m + 127) / 255) << source << " x " << m;
    }
}

// Keeps the pixels and the record that points at them together. A copy's record would still point
// at the first one's vector, and a vector that reallocates leaves the record stale.
struct Bitmap {
    std::vector<uint32_t> pixels;
    QVImageBitmap record {};
    Bitmap(uint32_t width, uint32_t height, uint32_t fill)
        : pixels(size_t(width) * height, fill)
    {
        // Both flags start out false whatever the fill is, so a test must run the transparency
        // check before it converts the bitmap.
        record = { width, height, width * 4, pixels.data(), false, false };
    }
};

TEST(Win32Gdi, ABitmapWithTransparencyGetsAMaskOfPaddedRows)
{
    HDC context = CreateCompatibleDC(nullptr);
    // At one bit a pixel, 33 columns need one bit more than a 32-bit word. Column 32 is therefore
    // the first bit that goes wrong if the rows are padded to another length.
    Bitmap bitmap(33, 2, 0xFF0000FF);
    bitmap.pixels[0] = 0; // row 0, column 0 transparent
    bitmap.pixels[33 + 32] = 0; // row 1, column 32 transparent
    QVImageBitmapCheckTransparency(&bitmap.record);
    ASSERT_TRUE(bitmap.record.has_transparency);
    HBITMAP color = nullptr, mask = nullptr;
    ASSERT_TRUE(QVWin32BitmapToDIBSections(context, bitmap.record, color, mask));
    ASSERT_NE(mask, nullptr);
    // Blitting the mask shows its colours: black where opaque, white where
    // transparent.
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, mask);
    EXPECT_EQ(GetPixel(source, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(source, 1, 0), RGB(0, 0, 0));
    // Column 32 is opaque in row 0 and transparent in row 1, so swapped rows or a wrong row length
    // would show in this pair.
    EXPECT_EQ(GetPixel(source, 32, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(source, 31, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(source, 32, 1), RGB(255, 255, 255));
    DeleteDC(source);
    DeleteObject(color);
    DeleteObject(mask);

    Bitmap opaque(5, 5, 0xFF336699);
    QVImageBitmapCheckTransparency(&opaque.record);
    // Cleared because the handles from the first bitmap are already deleted, and a leftover mask
    // would hide whether one was made.
    color = nullptr;
    mask = nullptr;
    ASSERT_TRUE(QVWin32BitmapToDIBSections(context, opaque.record, color, mask));
    EXPECT_EQ(mask, nullptr);
    DeleteObject(color);
    DeleteDC(context);
}

TEST(Win32Gdi, PartialAlphaIsMadeOpaqueOverWhite)
{
    HDC context = CreateCompatibleDC(nullptr);
    Bitmap bitmap(3, 1, 0);
    // Colours are already multiplied by alpha. Over white each channel gains 255 - alpha: the
    // first pixel has alpha 128, so red is 128 + 127 = 255 and green and blue are 127, or 0x7F.
    // The clear pixel becomes plain white, and the opaque one is unchanged.
    bitmap.pixels = { 0x80800000, 0x00000000, 0xFF102030 };
    // Assigning to the vector may move its storage, so the record is pointed at it again.
    bitmap.record.pixels = bitmap.pixels.data();
    QVImageBitmapCheckTransparency(&bitmap.record);
    ASSERT_TRUE(bitmap.record.has_alpha);
    HBITMAP color = nullptr, mask = nullptr;
    ASSERT_TRUE(QVWin32BitmapToDIBSections(context, bitmap.record, color, mask));
    uint32_t out[3] = {};
    BITMAPINFO info = {};
    // The negative height asks for the top row first. GetDIBits answers with the number of rows
    // copied, here 1.
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), 3, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    ASSERT_EQ(GetDIBits(context, color, 0, 1, out, &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(out[0], 0xFFFF7F7Fu);
    EXPECT_EQ(out[1], 0xFFFFFFFFu);
    EXPECT_EQ(out[2], 0xFF102030u);
    DeleteObject(color);
    DeleteObject(mask);
    DeleteDC(context);
}

// A placeable header over the smallest Windows metafile: its header and the
// end record.
std::vector<uint8_t> PlaceableMetafile(int16_t right, int16_t bottom, int16_t inch)
{
    // 22 bytes of placeable header, 18 of metafile header and 6 of end record, 46 in all. Whatever
    // is not set below stays zero, including the left and top edges and the checksum.
    std::vector<uint8_t> data(22 + 18 + 6, 0);
    // Metafile fields are little endian, so the low byte is written first on any host.
    auto put16 = [&](size_t offset, uint16_t value) {
        data[offset] = uint8_t(value);
        data[offset + 1] = uint8_t(value >> 8);
    };
    // The two halves of the key that marks a placeable metafile, low word first.
    put16(0, 0xCDD7);
    put16(2, 0x9AC6);
    put16(10, uint16_t(right));
    put16(12, uint16_t(bottom));
    put16(14, uint16_t(inch));
    put16(22, 1); // memory metafile
    put16(24, 9); // header words
    put16(26, 0x300);
    put16(40, 3); // end record: 3 words, function 0
    return data;
}

TEST(Win32Gdi, PicturesPlayWithTheirExtentsAndOtherDataDrawsNothing)
{
    // The results agree with whole points times 2540 / 96, cut down: 1440 units at 1440 to the
    // inch are 72 points, which gives 1905. No units per inch answers 0 instead of dividing by it.
    EXPECT_EQ(QVWin32PlaceableExtent(1440, 1440), 1905);
    EXPECT_EQ(QVWin32PlaceableExtent(1, 1440), 26); // one point, rounded up
    EXPECT_EQ(QVWin32PlaceableExtent(100, 0), 0);
    RecordedCalls recorded;
    HDC context = CreateCompatibleDC(nullptr);
    std::vector<uint8_t> metafile = PlaceableMetafile(1440, 720, 1440);
    // The placeable header is dropped before the bits go to GDI, so 46 bytes become 24. The height
    // of 720 is 36 points, 952.5 cut to 952. The target is given as position and size, and is
    // played into edges 5 + 100 = 105 and 6 + 50 = 56.
    QVWin32PlayPicture(context, metafile.data(), metafile.size(), { 5, 6, 100, 50 });
    EXPECT_EQ(TakeCalls(),
        "SetWinMetaFileBits(24, mm 8, 1905 x 952)\n"
        "PlayEnhMetaFile(windows, 1 records, 5, 6, 105, 56)\n");
    // No data at all, one byte too few for the placeable header, and enough bytes but without the
    // key: each is turned away before a GDI call is made.
    const std::vector<std::vector<uint8_t>> refused = {
        {},
        std::vector<uint8_t>(21, 0xD7),
        std::vector<uint8_t>(100, 0),
        PlaceableMetafile(10, 10, 0), // no units per inch
    };
    for (const auto& data : refused) {
        QVWin32PlayPicture(context, data.data(), data.size(), { 0, 0, 10, 10 });
        EXPECT_EQ(TakeCalls(), "");
    }
    std::vector<uint8_t> cut = PlaceableMetafile(10, 10, 72);
    cut.resize(cut.size() - 2); // the end record runs past the data
    QVWin32PlayPicture(context, cut.data(), cut.size(), { 0, 0, 10, 10 });
    // Only playing is ruled out here; whether the conversion was tried is left open.
    EXPECT_EQ(TakeCalls().find("PlayEnhMetaFile"), std::string::npos);
    DeleteDC(context);
}

TEST(Win32Gdi, ArcsBecomeTheGdiCallsOfTheirAngles)
{
    struct Case {
        bool filled;
        int start, end;
        const char* call;
    };
    // The last four numbers are the start and end points, set a full width or height away from the
    // centre: angle 0 is (50 + 100, 50), and 90 is (50, 50 - 100), since y grows downwards. A
    // filled arc is one larger to the right and bottom, giving 50 + 101 = 151 and 50 - 101 = -51.
    // A sweep of 360 becomes an ellipse, and an empty sweep makes no call.
    const Case cases[] = {
        { false, 0, 90, "Arc(0, 0, 100, 100, 150, 50, 50, -50)\n" },
        { true, 0, 90, "Pie(0, 0, 101, 101, 151, 50, 50, -51)\n" },
        { false, 30, 390, "Ellipse(0, 0, 100, 100)\n" },
        { true, 30, 390, "Ellipse(0, 0, 100, 100)\n" },
        { false, 45, 45, "" },
        { false, 0, 270, "Arc(0, 0, 100, 100, 150, 50, 50, 150)\n" },
    };
    RecordedCalls recorded;
    HDC context = CreateCompatibleDC(nullptr);
    for (const Case& each : cases) {
        QVWin32DrawArc(context, each.filled, 0, 0, 100, 100, each.start, each.end);
        EXPECT_EQ(TakeCalls(), each.call) << each.start << " to " << each.end;
    }
    DeleteDC(context);
}

TEST(Win32Gdi, APieFillsItsQuarterOfTheEllipse)
{
    HDC context = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
    ASSERT_TRUE(QVWin32CreateDIBSection(context, 40, 40, bitmap, bits));
    SelectObject(context, bitmap);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    // Pie fills with whatever brush the context holds, so the brush has to be selected before the
    // arc is drawn.
    SelectObject(context, brush);
    QVWin32DrawArc(context, true, 0, 0, 40, 40, 0, 90);
    auto* pixels = static_cast<uint32_t*>(bits);
    // Row 0 is the top of the picture. In rows stored bottom first, the quarter would turn up at
    // the lower right check instead.
    auto at = [&](int x, int y) { return pixels[y * 40 + x]; };
    // The centre is (20, 20), so this point is 8 right and 8 up, about 11 from the centre and well
    // within the radius of 20. The corner (1, 1) is about 27 away.
    EXPECT_EQ(at(28, 12), 0xFF0000FFu); // upper right: inside the pie
    EXPECT_EQ(at(12, 12), 0u); // upper left: outside it
    EXPECT_EQ(at(28, 28), 0u); // lower right
    EXPECT_EQ(at(1, 1), 0u); // outside the ellipse
    // The brush and the bitmap are both still selected, so the context has to go before either can
    // be deleted.
    DeleteDC(context);
    DeleteObject(brush);
    DeleteObject(bitmap);
}

} // namespace
