// Palettes, the nearest-colour search, remapping with error diffusion, and
// the median cut that finds an optimal palette.

#include "QVImagePalette.h"

#include "QVImageTransform.h"
#include "QVScreen.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <algorithm>
#include <string.h>

namespace {

// (a - b) squared at [a * 256 + b]: the search adds three lookups instead of
// multiplying.
const uint32_t* SquareTable()
{
    // Filled on first use by the initialiser of a function-local static, which C++ runs once even
    // when threads race to it. Later calls return the same block of 65536 words. For a = 10 and b
    // = 7, entry 2567 holds 9.
    static uint32_t* table = [] {
        static uint32_t squares[65536];
        for (int32_t a = 0; a < 256; a++)
            for (int32_t b = 0; b < 256; b++)
                squares[a * 256 + b] = uint32_t((a - b) * (a - b));
        return squares;
    }();
    return table;
}

// Finds the entry with the smallest sum of squared channel differences. Red, green and blue each
// select a row of the table, so they must be 0 to 255. An entry is dropped as soon as its partial
// sum reaches the best score. Ties keep the lowest index, an exact match ends the loop, and a
// count of 0 gives index 0.
uint32_t NearestIndex(const uint32_t* squares, uint32_t red, uint32_t green, uint32_t blue,
    const QVImagePaletteColor* palette, uint32_t count)
{
    uint32_t best = 0, best_score = UINT32_MAX;
    const uint32_t* red_row = squares + red * 256;
    const uint32_t* green_row = squares + green * 256;
    const uint32_t* blue_row = squares + blue * 256;
    for (uint32_t index = 0; index < count && best_score != 0; index++) {
        const QVImagePaletteColor& entry = palette[index];
        // Palette channels have 16 bits and only the high byte is compared: 13107 counts as 51.
        uint32_t score = red_row[entry.red >> 8];
        if (score >= best_score) continue;
        score += green_row[entry.green >> 8];
        if (score >= best_score) continue;
        score += blue_row[entry.blue >> 8];
        if (score >= best_score) continue;
        best = index;
        best_score = score;
    }
    return best;
}

bool AllocatePalette(uint32_t count, QVImagePaletteColor*& r_palette)
{
    void* block;
    // At least one element is requested, so a count of 0 does not ask for an empty array.
    if (!QVMemoryNewArray(std::max<uint32_t>(count, 1), sizeof(QVImagePaletteColor), &block))
        return false;
    r_palette = static_cast<QVImagePaletteColor*>(block);
    return true;
}

// One colour of the histogram; its first four bytes read as a little-endian
// word are its sort key.
struct HistogramEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t zero;
    uint32_t count;

    // Equal colours have equal keys, so sorting brings them side by side for merging. Red 1, green
    // 2, blue 3 gives 1 + 512 + 196608 = 197121.
    uint32_t Key() const { return red + green * 256u + blue * 65536u; }
    uint8_t Component(uint32_t axis) const { return axis == 0 ? red : axis == 1 ? green : blue; }
};

// A range of histogram entries treated as one box in colour space. The entries pointer leads to
// the histogram that the boxes share, which none of them owns. Ranges do not overlap and are never
// empty, and a split reorders entries only inside the range being split.
struct ColorBox {
    uint32_t count;
    uint32_t base;
    HistogramEntry* entries;
    uint32_t first;
    uint32_t last; // inclusive
    uint8_t minimum[3];
    uint8_t maximum[3];
    uint8_t extent;
    uint8_t axis;
    // The product of each axis's extent plus 1. It is 1 exactly when the box holds a single
    // colour, and at most 256 * 256 * 256, which fits.
    uint32_t volume;
    ColorBox* next;
};

// Recomputes every field that follows from the range, so it must run whenever first or last
// changes. It reads each entry in the range once.
void MeasureBox(ColorBox& box)
{
    uint8_t minimum[3] = { 255, 255, 255 }, maximum[3] = { 0, 0, 0 };
    uint32_t count = 0;
    for (uint32_t at = box.first; at <= box.last; at++) {
        const HistogramEntry& entry = box.entries[at];
        count += entry.count;
        for (uint32_t axis = 0; axis < 3; axis++) {
            minimum[axis] = std::min(minimum[axis], entry.Component(axis));
            maximum[axis] = std::max(maximum[axis], entry.Component(axis));
        }
    }
    box.count = count;
    box.extent = 0;
    box.axis = 0;
    box.volume = 1;
    for (uint32_t axis = 0; axis < 3; axis++) {
        box.minimum[axis] = minimum[axis];
        box.maximum[axis] = maximum[axis];
        uint8_t extent = uint8_t(maximum[axis] - minimum[axis]);
        // Axis 0 is accepted unconditionally to start the choice, then only a strictly larger
        // extent replaces it. Extents 40, 90, 90 therefore choose green.
        if (extent > box.extent || axis == 0) {
            box.extent = extent;
            box.axis = uint8_t(axis);
        }
        // Adding 1 keeps a flat axis from making the product 0: extents 3, 0, 1 give 4 * 1 * 2 =
        // 8.
        box.volume *= uint32_t(extent) + 1;
    }
}

// Priorities compare counts scaled against the larger of the two.
bool HasHigherPriority(const ColorBox& a, const ColorBox& b)
{
    uint64_t m = std::max(a.count, b.count);
    if (m == 0) return false;
    // The larger count scales to 255 and the other to its share, in 64 bits because count * 255
    // can pass 32. Counts 100 and 50 with volumes 1000 and 4000 give 996 and 1984, so the second
    // box wins with half the pixels.
    uint64_t pa = (uint64_t(a.count) * 255 / m * a.volume) >> 8;
    uint64_t pb = (uint64_t(b.count) * 255 / m * b.volume) >> 8;
    return pa > pb;
}

// Threads boxes through their next fields and owns none of them, so a box can be in one list at a
// time. Boxes of one colour go to finished and are never split; the head of splittable is the next
// one to split.
struct BoxLists {
    ColorBox* finished { nullptr };
    ColorBox* splittable { nullptr };

    void Add(ColorBox* box)
    {
        if (box->volume == 1) {
            box->next = finished;
            finished = box;
            return;
        }
        // Walking by the address of the link makes an insert at the head the same as one further
        // on. The walk stops at the first box without a strictly higher priority, so a new box
        // goes in front of its equals.
        ColorBox** link = &splittable;
        while (*link != nullptr && HasHigherPriority(**link, *box))
            link = &(*link)->next;
        box->next = *link;
        *link = box;
    }
};

// The component value of pixel number floor((count - 1) / 2) in the box's
// pixels ordered along its axis.
uint32_t MedianValue(const ColorBox& box)
{
    // Tallying pixels by component value gives their order along the axis without sorting the
    // entries.
    uint32_t counts[256] = {};
    for (uint32_t at = box.first; at <= box.last; at++)
        counts[box.entries[at].Component(box.axis)] += box.entries[at].count;
    // With 10 pixels wanted is 4. If 3 have value 20 and 7 have value 80, seen goes from 3 to 10
    // and 80 is returned.
    uint32_t wanted = (box.count - 1) / 2, seen = 0;
    for (uint32_t value = 0; value < 256; value++) {
        seen += counts[value];
        if (seen > wanted) return value;
    }
    // Not reached while box.count matches the entries: seen then ends at count, which is above
    // wanted.
    return box.maximum[box.axis];
}

// Cuts a box in two along its longest axis; box keeps the low side and second receives the high
// side. The caller must have unlinked box first, because both are added to the lists again, and
// box must have a volume above 1.
void SplitBox(ColorBox* box, ColorBox* second, BoxLists& lists)
{
    uint32_t axis = box->axis, minimum = box->minimum[axis], maximum = box->maximum[axis];
    uint32_t h = MedianValue(*box);
    // The cut lies midway between the median and whichever end is farther from it. Minimum 10,
    // median 40, maximum 200 give (40 + 200) >> 1 = 120. Since the extent is above 0, m is at
    // least the minimum and below the maximum, so both sides receive entries.
    uint32_t m = h - minimum > maximum - h ? (minimum + h) >> 1 : (h + maximum) >> 1;
    HistogramEntry* begin = box->entries + box->first;
    HistogramEntry* end = box->entries + box->last + 1;
    // Partitioning loses the key order that MakeHistogram made. Nothing after this depends on it,
    // as later steps read a range as an unordered set.
    HistogramEntry* middle = std::partition(
        begin, end, [&](const HistogramEntry& entry) { return entry.Component(axis) <= m; });
    // The index in the shared histogram where the high side starts. The whole box is copied to
    // second before box->last changes, because second keeps the old last.
    uint32_t split = box->first + uint32_t(middle - begin);
    *second = *box;
    second->first = split;
    box->last = split - 1;
    // Both halves are measured before they are added, since Add sorts by the new volume and count.
    MeasureBox(*box);
    MeasureBox(*second);
    second->base = box->base + box->count;
    lists.Add(box);
    lists.Add(second);
}

// n colours from d > n distinct histogram entries, zero-filled beyond the
// boxes made.
bool MedianCut(HistogramEntry* entries, uint32_t d, uint32_t n, HistogramEntry*& r_colors)
{
    // n must be at least 1, as boxes[0] is written without a test. QVImagePaletteOptimal does not
    // call this for 0.
    void *boxes_block, *colors_block;
    if (!QVMemoryNewArray(n, sizeof(ColorBox), &boxes_block)) return false;
    if (!QVMemoryNewArray(n, sizeof(HistogramEntry), &colors_block)) {
        QVMemoryDeleteArray(boxes_block);
        return false;
    }
    auto* boxes = static_cast<ColorBox*>(boxes_block);
    auto* colors = static_cast<HistogramEntry*>(colors_block);
    BoxLists lists;
    boxes[0] = {};
    boxes[0].entries = entries;
    boxes[0].last = d - 1;
    MeasureBox(boxes[0]);
    lists.Add(&boxes[0]);
    uint32_t made = 1;
    // Each round turns one box into two, so 16 colours take 15 splits.
    while (made < n && lists.splittable != nullptr) {
        ColorBox* box = lists.splittable;
        lists.splittable = box->next;
        SplitBox(box, &boxes[made++], lists);
    }
    // Boxes that could still be split join the finished ones, so one loop averages them all. The
    // next pointer is saved first because relinking overwrites it.
    for (ColorBox* box = lists.splittable; box != nullptr;) {
        ColorBox* next = box->next;
        box->next = lists.finished;
        lists.finished = box;
        box = next;
    }
    uint32_t at = 0;
    for (ColorBox* box = lists.finished; box != nullptr && at < n; box = box->next, at++) {
        uint64_t sums[3] = {};
        for (uint32_t e = box->first; e <= box->last; e++)
            for (uint32_t axis = 0; axis < 3; axis++)
                sums[axis] += uint64_t(box->entries[e].count) * box->entries[e].Component(axis);
        // Each colour is the mean of its box weighted by pixel count. Adding half the count rounds
        // to nearest: value 10 three times and 13 once sum to 43, and (43 + 2) / 4 = 11.
        uint64_t count = box->count;
        colors[at].red = uint8_t((sums[0] + count / 2) / count);
        colors[at].green = uint8_t((sums[1] + count / 2) / count);
        colors[at].blue = uint8_t((sums[2] + count / 2) / count);
    }
    QVMemoryDeleteArray(boxes);
    r_colors = colors;
    return true;
}

bool MakeHistogram(const QVImageBitmap* bitmap, HistogramEntry*& r_entries, uint32_t& r_count)
{
    // Room for one entry a pixel, the most there can be before merging. The product is taken in 64
    // bits so that it cannot wrap.
    uint64_t total = uint64_t(bitmap->width) * bitmap->height;
    void* block;
    if (!QVMemoryNewArray(size_t(std::max<uint64_t>(total, 1)), sizeof(HistogramEntry), &block))
        return false;
    auto* entries = static_cast<HistogramEntry*>(block);
    uint32_t count = 0;
    for (uint32_t y = 0; y < bitmap->height; y++) {
        const uint32_t* row = QVImageBitmapRow(bitmap, y);
        for (uint32_t x = 0; x < bitmap->width; x++) {
            uint32_t pixel = row[x];
            // Fully transparent pixels add no colour, while a pixel of any other alpha counts in
            // full. A bitmap with nothing but transparent pixels gives a count of 0.
            if ((pixel >> 24) == 0) continue;
            entries[count++] = { uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), 0, 1 };
        }
    }
    if (count > 1) {
        std::sort(entries, entries + count,
            [](const HistogramEntry& a, const HistogramEntry& b) { return a.Key() < b.Key(); });
        // Merges in place. The write position never passes the read position, so no unread entry
        // is overwritten. Keys A, A, B leave A with count 2 and B with count 1.
        uint32_t merged = 0;
        for (uint32_t at = 0; at < count; at++) {
            if (merged > 0 && entries[merged - 1].Key() == entries[at].Key())
                entries[merged - 1].count += entries[at].count;
            else
                entries[merged++] = entries[at];
        }
        count = merged;
    }
    r_entries = entries;
    r_count = count;
    return true;
}

uint8_t Clamp(int32_t value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

// Error sums for two rows, three signed values a pixel. The destructor frees both on every return,
// whichever way the swaps have left them.
struct ErrorRows {
    int32_t* current { nullptr };
    int32_t* next { nullptr };
    ~ErrorRows()
    {
        QVMemoryDeleteArray(current);
        QVMemoryDeleteArray(next);
    }
};

// Serpentine Floyd-Steinberg: even rows left to right, odd rows back.
bool RemapDithered(const QVImageBitmap* bitmap, QVImageIndexedBitmap* indexed, uint32_t count,
    bool use_transparent, const uint32_t* squares)
{
    uint32_t width = bitmap->width;
    ErrorRows rows;
    void *a, *b;
    if (!QVMemoryNewArray(size_t(width) * 3, sizeof(int32_t), &a)) return false;
    rows.current = static_cast<int32_t*>(a);
    if (!QVMemoryNewArray(size_t(width) * 3, sizeof(int32_t), &b)) return false;
    rows.next = static_cast<int32_t*>(b);
    bool failed = false;
    // Adds k sixteenths of the error to one pixel, with 8 added first for rounding. Division
    // truncates towards zero: with k = 7, an error of 10 adds 78 / 16 = 4 and one of -10 adds -62
    // / 16 = -3.
    auto spread = [](int32_t* row, int64_t x, const int32_t* error, int32_t k) {
        for (int channel = 0; channel < 3; channel++)
            row[x * 3 + channel] += (k * error[channel] + 8) / 16;
    };
    for (uint32_t y = 0; y < bitmap->height; y++) {
        const uint32_t* in = QVImageBitmapRow(bitmap, y);
        uint8_t* out = indexed->pixels + size_t(y) * indexed->stride;
        bool forward = y % 2 == 0, has_next_row = y + 1 < bitmap->height;
        int64_t step = forward ? 1 : -1;
        for (uint32_t n = 0; n < width; n++) {
            int64_t x = forward ? int64_t(n) : int64_t(width) - 1 - n;
            // These follow the direction of travel, not the column: on odd rows first is the
            // rightmost pixel. They keep spread from writing outside the row.
            bool first = n == 0, last = n + 1 == width;
            uint32_t pixel = in[x];
            // A transparent pixel passes no error on, and the error carried to it is dropped. If
            // no transparent index can be had, the loop runs on and the function returns false at
            // the end.
            if ((pixel >> 24) == 0 && use_transparent) {
                if (QVImageIndexedBitmapAddTransparentIndex(indexed))
                    out[x] = uint8_t(indexed->transparent_index);
                else
                    failed = true;
                continue;
            }
            const int32_t* carried = rows.current + x * 3;
            // Clamping keeps the values inside the square table's rows and discards excess error:
            // 250 with 20 carried becomes 255. The new error is measured from this clamped value.
            uint8_t v[3] = { Clamp(int32_t((pixel >> 16) & 255) + carried[0]),
                Clamp(int32_t((pixel >> 8) & 255) + carried[1]),
                Clamp(int32_t(pixel & 255) + carried[2]) };
            // The search is bounded by count, not by indexed->color_count, so entries beyond the
            // given palette are never matched to a visible pixel.
            uint32_t index = NearestIndex(squares, v[0], v[1], v[2], indexed->palette, count);
            out[x] = uint8_t(index);
            const QVImagePaletteColor& entry = indexed->palette[index];
            int32_t error[3]
                = { v[0] - (entry.red >> 8), v[1] - (entry.green >> 8), v[2] - (entry.blue >> 8) };
            // The four weights, 7, 3, 5 and 1, add up to 16. At an edge or on the last row the
            // shares with no pixel to go to are dropped, not given to the others.
            if (!last) spread(rows.current, x + step, error, 7);
            if (has_next_row) {
                if (!first) spread(rows.next, x - step, error, 3);
                spread(rows.next, x, error, 5);
                if (!last) spread(rows.next, x + step, error, 1);
            }
        }
        // The used row is cleared before the swap because it becomes the next row, which must
        // start without error.
        memset(rows.current, 0, size_t(width) * 3 * sizeof(int32_t));
        std::swap(rows.current, rows.next);
    }
    return !failed;
}

// Matches each pixel on its own with no error carried over. Transparent pixels and a failure to
// get their index are handled as in RemapDithered.
bool RemapPlain(const QVImageBitmap* bitmap, QVImageIndexedBitmap* indexed, uint32_t count,
    bool use_transparent, const uint32_t* squares)
{
    bool failed = false;
    for (uint32_t y = 0; y < bitmap->height; y++) {
        const uint32_t* in = QVImageBitmapRow(bitmap, y);
        uint8_t* out = indexed->pixels + size_t(y) * indexed->stride;
        for (uint32_t x = 0; x < bitmap->width; x++) {
            uint32_t pixel = in[x];
            if ((pixel >> 24) == 0 && use_transparent) {
                if (QVImageIndexedBitmapAddTransparentIndex(indexed))
                    out[x] = uint8_t(indexed->transparent_index);
                else
                    failed = true;
                continue;
            }
            out[x] = uint8_t(NearestIndex(squares, (pixel >> 16) & 255, (pixel >> 8) & 255,
                pixel & 255, indexed->palette, count));
        }
    }
    return !failed;
}

} // namespace

uint32_t QVImageFindNearestColor(uint32_t pixel, const QVImagePaletteColor* palette, uint32_t count)
{
    // The pixel's alpha byte plays no part in the match.
    return NearestIndex(
        SquareTable(), (pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, palette, count);
}

bool QVImageRemapToPalette(const QVImageBitmap* bitmap, const QVImagePaletteColor* palette,
    uint32_t count, bool dither, bool use_transparent, QVImageIndexedBitmap*& r_indexed)
{
    const uint32_t* squares = SquareTable();
    // A longer palette is cut to the size limit before the copy below, so the copy and the search
    // use the same entries.
    count = std::min(count, kQVImagePaletteSize);
    QVImageIndexedBitmap* indexed;
    if (!QVImageIndexedBitmapCreate(bitmap->width, bitmap->height, indexed)) return false;
    // With a count of 0 the palette may be null, so the copy is skipped.
    if (count > 0) memcpy(indexed->palette, palette, count * sizeof(QVImagePaletteColor));
    indexed->color_count = count;
    bool mapped = dither ? RemapDithered(bitmap, indexed, count, use_transparent, squares)
                         : RemapPlain(bitmap, indexed, count, use_transparent, squares);
    if (!mapped) {
        QVImageIndexedBitmapDestroy(indexed);
        return false;
    }
    r_indexed = indexed;
    return true;
}

bool QVImagePaletteWebSafe(uint32_t& x_count, QVImagePaletteColor*& x_palette)
{
    // A null x_palette asks for a new block, which the caller then frees. A block passed in needs
    // room for kQVImageWebSafeCount entries, since all are written whatever x_count held.
    if (x_palette == nullptr && !AllocatePalette(kQVImageWebSafeCount, x_palette)) return false;
    uint32_t at = 0;
    // Runs from white to black with blue changing fastest. Steps 1, 2, 3 land at 36 + 12 + 3 = 51
    // and give bytes 204, 153, 102. Multiplying by 257 repeats the byte in both halves of the
    // 16-bit channel: 204 becomes 0xCCCC.
    for (uint32_t red = 0; red < 6; red++)
        for (uint32_t green = 0; green < 6; green++)
            for (uint32_t blue = 0; blue < 6; blue++)
                x_palette[at++] = { uint16_t((255 - red * 51) * 257),
                    uint16_t((255 - green * 51) * 257), uint16_t((255 - blue * 51) * 257) };
    x_count = kQVImageWebSafeCount;
    return true;
}

bool QVImagePaletteOptimal(
    const QVImageBitmap* bitmap, uint32_t count, QVImagePaletteColor*& x_palette)
{
    HistogramEntry* entries;
    uint32_t distinct;
    if (!MakeHistogram(bitmap, entries, distinct)) return false;
    // With few enough distinct colours the histogram itself supplies the palette, so colors starts
    // as a second name for entries. The comparisons further down keep that one block from being
    // freed twice.
    HistogramEntry* colors = entries;
    uint32_t found = distinct;
    if (distinct > count) {
        found = count;
        if (count > 0 && !MedianCut(entries, distinct, count, colors)) {
            QVMemoryDeleteArray(entries);
            return false;
        }
    }
    if (x_palette == nullptr && !AllocatePalette(count, x_palette)) {
        if (colors != entries) QVMemoryDeleteArray(colors);
        QVMemoryDeleteArray(entries);
        return false;
    }
    // All count entries are written, so a block passed in needs room for them. Three distinct
    // colours with a count of 16 leave 13 black entries.
    for (uint32_t at = 0; at < count; at++) {
        if (at < found)
            x_palette[at] = { uint16_t(colors[at].red * 257), uint16_t(colors[at].green * 257),
                uint16_t(colors[at].blue * 257) };
        else
            x_palette[at] = { 0, 0, 0 };
    }
    if (colors != entries) QVMemoryDeleteArray(colors);
    QVMemoryDeleteArray(entries);
    return true;
}

bool QVImagePaletteFromText(QVStringRef text, uint32_t& r_count, QVImagePaletteColor*& r_palette)
{
    QVScreen* screen = QVScreenGet();
    // The screen does the colour parsing, so without one no text can be read.
    if (screen == nullptr || QVStringIsEmpty(text)) return false;
    QVRange* ranges;
    uint32_t lines;
    if (!QVStringBreakIntoChunks(text, '\n', kQVStringCompareExact, &ranges, &lines)) return false;
    QVImagePaletteColor* palette;
    // The palette has one entry a line, and a single line that does not parse rejects the whole
    // text.
    if (lines == 0 || !AllocatePalette(lines, palette)) {
        QVMemoryDeleteArray(ranges);
        return false;
    }
    bool parsed = true;
    for (uint32_t line = 0; line < lines && parsed; line++) {
        QVStringRef part;
        QVColor color {};
        parsed = QVStringCopySubstring(text, ranges[line], &part);
        if (!parsed) break;
        parsed = screen->ParseColorNoName(part, color);
        // Released before the parse result is acted on, so a bad line leaks nothing.
        QVValueRelease(part);
        palette[line] = { color.red, color.green, color.blue };
    }
    QVMemoryDeleteArray(ranges);
    if (!parsed) {
        QVMemoryDeleteArray(palette);
        return false;
    }
    r_count = lines;
    r_palette = palette;
    return true;
}

bool QVImageReduceToPalette(const QVImageBitmap* bitmap, const QVImagePaletteSettings& settings,
    bool dither, bool keep_transparency, QVImageIndexedBitmap*& r_indexed)
{
    // Flattening changes pixels, so it is done on a copy that lives until the remap is finished.
    QVImageBitmap* copy;
    if (!QVImageBitmapCopy(bitmap, copy)) return false;
    QVImageBitmapFlattenAlpha(copy, keep_transparency);
    // Read from the copy after flattening, so that the flag describes the pixels that will be
    // remapped.
    bool use_transparent = keep_transparency && copy->has_transparency;
    uint32_t asked = settings.color_count;
    // Rounds the request up to an index depth of 1, 2, 4 or 8 bits, then sets one index aside for
    // transparency if needed. 16 colours with transparency give 4 bits, 15 usable and a count of
    // 15; 10 colours stay 10.
    uint32_t bits = asked <= 2 ? 1 : asked <= 4 ? 2 : asked <= 16 ? 4 : 8;
    uint32_t usable = (1u << bits) - (use_transparent ? 1 : 0);
    uint32_t count = std::min(asked, usable);
    QVImagePaletteColor* palette = nullptr;
    bool made = false;
    switch (settings.kind) {
    case kQVImagePaletteWebSafe:
        made = QVImagePaletteWebSafe(count, palette);
        break;
    case kQVImagePaletteOptimal:
        made = QVImagePaletteOptimal(copy, count, palette);
        break;
    case kQVImagePaletteCustom:
        palette = settings.custom;
        // A missing custom palette is accepted only when no colours are wanted.
        made = palette != nullptr || count == 0;
        break;
    default:
        break;
    }
    bool done
        = made && QVImageRemapToPalette(copy, palette, count, dither, use_transparent, r_indexed);
    // Only a palette made here is freed; a custom one still belongs to the settings.
    if (settings.kind != kQVImagePaletteCustom) QVMemoryDeleteArray(palette);
    QVImageBitmapDestroy(copy);
    return done;
}

bool QVImageBitmapToIndexed(
    const QVImageBitmap* bitmap, bool dither, QVImageIndexedBitmap*& r_indexed)
{
    // The exact conversion is tried first because it changes no colour; the fixed palette is used
    // only when it fails without a pending error.
    if (QVImageBitmapToIndexedExact(bitmap, false, r_indexed)) return true;
    // Too many colours fails with nothing pending; memory running out does not.
    if (QVErrorIsPending()) return false;
    // One fewer than the 256 values a byte index can take, which leaves one for the transparent
    // index the remap may add.
    constexpr uint32_t kFixedCount = 255;
    QVImagePaletteColor palette[kFixedCount];
    for (uint32_t index = 0; index < kFixedCount; index++) {
        QVColor color;
        QVColorFromSystemPalette(index, color);
        palette[index] = { color.red, color.green, color.blue };
    }
    return QVImageRemapToPalette(bitmap, palette, kFixedCount, dither, true, r_indexed);
}
