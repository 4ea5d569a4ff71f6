// GDI of the Windows stand-in: regions in bands, 32-bit and 1-bit DIB
// sections, solid brushes, memory, window and screen device contexts, the
// blits between them with the raster operations of the two-operand inks,
// the coordinate mapping, ellipses, pies and arcs, and metafiles checked
// record by record.

#include "Win32Desktop.h"
#include "Win32Internal.h"
#include "Win32PrintContext.h"

#include <QVWin32Testing.h>
#include <winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <vector>

namespace win32 {

namespace {

// The tag that As compares before it casts a handle, so a bitmap handle passed where a region is
// wanted gives null instead of a wrong cast.
enum class GdiKind : uint32_t { Region = 1, Bitmap, Brush, Context, Metafile, Icon };

// Common head of the tracked objects; a handle is the address of this part. There is no virtual
// destructor, so an object must be deleted through its own type.
struct GdiObject {
    // Has no default value, so whoever creates an object sets it before handing the object to
    // Track.
    GdiKind kind;
};

struct RegionObject : GdiObject {
    Region region;
};

// A bitmap owns its pixel memory. Rows of 32-bit bitmaps are exactly the width in pixels, while
// rows of 1-bit ones are padded to 32 bits.
struct BitmapObject : GdiObject {
    int width { 0 };
    int height { 0 };
    // True when the first stored row is the top of the picture; otherwise row y of the picture is
    // stored at height - 1 - y.
    bool top_down { true };
    // Allocated with calloc and released with free when the bitmap is deleted. CreateDIBSection
    // also hands this pointer to its caller, who may draw through it directly.
    uint32_t* bits { nullptr };
    int bit_count { 32 };
    size_t row_bytes { 0 };
    uint32_t colors[2] { 0, 0 }; // 1-bit sections: the colour table as pixels
};

// The colour of a 1-bit section's pixel, through its colour table.
uint32_t MaskBitmapPixel(const BitmapObject& bitmap, int x, int stored_row)
{
    // The bits are typed as 32-bit units but the row size is in bytes, so the row is found by byte
    // arithmetic.
    const auto* row = reinterpret_cast<const uint8_t*>(bitmap.bits) + bitmap.row_bytes * size_t(stored_row);
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted right by 7 -
    // 2 = 5.
    return bitmap.colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
}

struct MetafileObject : GdiObject {
    bool enhanced { true };
    // A copy of the caller's data, which passed one of the record walks before it was stored.
    std::vector<uint8_t> bytes;
    size_t records { 0 };
};

// An icon or cursor: a copy of its colour bitmap's pixels, rows top down.
struct IconObject : GdiObject {
    bool cursor { false };
    int width { 0 };
    int height { 0 };
    int hot_x { 0 };
    int hot_y { 0 };
    std::vector<uint32_t> pixels;
};

struct BrushObject : GdiObject {
    COLORREF color { 0 };
};

// Decides where a context's pixels come from in ContextPixels, and which function may free it.
enum class ContextKind { Memory, Window, Screen, Printer };

// The drawing state behind a device context. The selected bitmap, brush, pen and font are borrowed
// handles: deleting the context does not delete them, and bitmap and brush are looked up again at
// each use, so a deleted one is simply not found.
struct ContextObject : GdiObject {
    ContextKind context_kind { ContextKind::Memory };
    HWND window { nullptr };
    HBITMAP bitmap { nullptr }; // memory contexts: the selected bitmap, if any
    HGDIOBJ font { nullptr };
    HBRUSH brush { nullptr }; // the stock null brush too
    HGDIOBJ pen { nullptr }; // null for the default pen (black, one pixel)
    int mix_mode { R2_COPYPEN };
    // Kept apart from the region, because a clip that is set but empty blocks all drawing, while
    // no clip blocks nothing.
    bool has_clip { false };
    Region clip; // device coordinates
    // A second limit, set by SetPaintClip and independent of the program's own clip; a pixel must
    // lie in both to be written.
    bool has_paint_clip { false };
    Region paint_clip;
    int background_mode { OPAQUE };
    COLORREF background { 0xFFFFFF };
    COLORREF text { 0 };
    int map_mode { MM_TEXT };
    POINT window_origin { 0, 0 };
    // The extents scale coordinates only in MM_ANISOTROPIC. The origins apply in both of the modes
    // that SetMapMode accepts.
    SIZE window_extent { 1, 1 };
    POINT viewport_origin { 0, 0 };
    SIZE viewport_extent { 1, 1 };
};

// Logical to device coordinates by the context's mapping.
POINT ToDevice(const ContextObject& context, LONG x, LONG y)
{
    // Widened to 64 bits so that multiplying by an extent does not overflow 32 bits.
    int64_t dx = int64_t(x) - context.window_origin.x;
    int64_t dy = int64_t(y) - context.window_origin.y;
    // A zero window extent leaves the coordinates unscaled instead of dividing by zero.
    if (context.map_mode == MM_ANISOTROPIC && context.window_extent.cx != 0
        && context.window_extent.cy != 0) {
        // Multiplies before dividing to keep precision. With window origin 10 and extent 100,
        // viewport origin 5 and extent 200, x = 60 becomes 50 * 200 / 100 + 5 = 105.
        dx = dx * context.viewport_extent.cx / context.window_extent.cx;
        dy = dy * context.viewport_extent.cy / context.window_extent.cy;
    }
    return { LONG(dx + context.viewport_origin.x), LONG(dy + context.viewport_origin.y) };
}

// What the test control reads of the shapes and metafiles drawn.
bool g_record_calls = false;
std::string& CallRecord()
{
    // Allocated once and never freed, so that it can still be used while static objects are being
    // destroyed at exit.
    static auto* record = new std::string;
    return *record;
}

// The attribute lets the compiler check the arguments against the format string.
void RecordCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RecordCall(const char* format, ...)
{
    if (!g_record_calls) return;
    // A longer line is cut to 255 characters; vsnprintf terminates it either way.
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    CallRecord() += line;
    CallRecord() += '\n';
}

// The registry of live objects, by address. The desktop lock must be held around a lookup and for
// as long as the object found is in use, since another thread could delete it.
std::set<GdiObject*>& Objects()
{
    static auto* objects = new std::set<GdiObject*>;
    return *objects;
}

template<typename T> T* As(const void* handle, GdiKind kind)
{
    auto* object = static_cast<GdiObject*>(const_cast<void*>(handle));
    // Membership is tested before the kind is read, so a stale or invented handle is never
    // dereferenced.
    if (object == nullptr || Objects().count(object) == 0 || object->kind != kind) return nullptr;
    return static_cast<T*>(object);
}

// Makes an object known to As and gives back the same pointer, so that a creator can register and
// return it in one expression.
template<typename T> T* Track(T* object)
{
    Objects().insert(object);
    return object;
}

// The x intervals of the region's rectangles that cover the band.
std::vector<std::pair<LONG, LONG>> Spans(const Region& region, LONG top, LONG bottom)
{
    // RegionCombine cuts its bands at each top and bottom edge of both regions, so a rectangle
    // either covers a band fully or misses it. The intervals are in the order of the rectangles
    // and may overlap.
    std::vector<std::pair<LONG, LONG>> spans;
    for (const RECT& rect : region.rects)
        if (rect.top <= top && rect.bottom >= bottom && rect.left < rect.right)
            spans.push_back({ rect.left, rect.right });
    return spans;
}

// Intervals are half open: 0 to 10 covers 9 but not 10.
bool Covers(const std::vector<std::pair<LONG, LONG>>& spans, LONG x)
{
    for (const auto& span : spans)
        if (span.first <= x && x < span.second) return true;
    return false;
}

// Decides for one small cell of the plane whether it belongs to the result. A mode that is not
// listed keeps the first region.
bool Keep(int mode, bool in_first, bool in_second)
{
    switch (mode) {
    case RGN_AND:
        return in_first && in_second;
    case RGN_OR:
        return in_first || in_second;
    case RGN_XOR:
        return in_first != in_second;
    case RGN_DIFF:
        return in_first && !in_second;
    default:
        return in_first;
    }
}

uint32_t ApplyRop(uint32_t source, uint32_t destination, DWORD rop)
{
    // The third byte of the operation is its truth table. SRCCOPY has 0xCC, whose low four bits
    // 1100 are set for source 1 with either destination, which gives the source. SRCAND has 0x88,
    // low bits 1000, which gives source & destination.
    unsigned code = (rop >> 16) & 0xFF;
    // The bit of the code for pattern 0, source s and destination d.
    auto bit = [code](unsigned s, unsigned d) { return (code >> ((s << 1) | d)) & 1; };
    // Each set bit of the table adds the pixel bits that have that combination, so 32 bits are
    // worked out at once.
    uint32_t result = 0;
    if (bit(1, 1)) result |= source & destination;
    if (bit(1, 0)) result |= source & ~destination;
    if (bit(0, 1)) result |= ~source & destination;
    if (bit(0, 0)) result |= ~source & ~destination;
    return result;
}

// A rectangle of pixels a context reads or writes, in its device
// coordinates: a pointer to each row and the size.
struct Pixels {
    // Filled for 1-bit bitmaps as well. The base then points into this vector, so the structure
    // has to outlive the use of its rows.
    std::vector<uint32_t> composed; // the desktop, for a screen context
    uint32_t* base { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 }; // in pixels; negative for bottom-up rows
    // The signed multiplication lets a negative stride step backwards through the memory.
    uint32_t* Row(int y) const { return base + ptrdiff_t(y) * stride; }
};

// Finds the pixels behind a context, with row 0 at the top whatever the storage order. Answers
// false when there are none to work on. The caller must hold the desktop lock for as long as it
// uses the rows.
bool ContextPixels(ContextObject* context, Pixels& r_pixels, const RECT* screen_area)
{
    switch (context->context_kind) {
    case ContextKind::Memory: {
        // False for a context into which no bitmap was selected, and for one whose bitmap has been
        // deleted since.
        auto* bitmap = As<BitmapObject>(context->bitmap, GdiKind::Bitmap);
        if (bitmap == nullptr) return false;
        r_pixels.width = bitmap->width;
        r_pixels.height = bitmap->height;
        if (bitmap->bit_count == 1) {
            // A mask is read through its colours; what is drawn into the
            // copy is lost.
            r_pixels.composed.resize(size_t(bitmap->width) * size_t(bitmap->height));
            for (int y = 0; y < bitmap->height; y++) {
                int stored = bitmap->top_down ? y : bitmap->height - 1 - y;
                for (int x = 0; x < bitmap->width; x++)
                    r_pixels.composed[size_t(y) * bitmap->width + x]
                        = MaskBitmapPixel(*bitmap, x, stored);
            }
            // The base points at the copy, whose rows were already put in top-down order above.
            r_pixels.base = r_pixels.composed.data();
            r_pixels.stride = bitmap->width;
        } else if (bitmap->top_down) {
            r_pixels.base = bitmap->bits;
            r_pixels.stride = bitmap->width;
        } else {
            // Starts at the last stored row and steps back: with width 4 and height 3 the base is
            // bits + 8, and row 2 is at bits + 0.
            r_pixels.base = bitmap->bits + ptrdiff_t(bitmap->height - 1) * bitmap->width;
            r_pixels.stride = -bitmap->width;
        }
        return true;
    }
    case ContextKind::Window: {
        Surface* surface = WindowSurface(context->window);
        if (surface == nullptr || surface->width == 0 || surface->height == 0) return false;
        // Raised for reads too, since this function does not know whether its caller will write.
        surface->version++;
        r_pixels.base = surface->Data();
        r_pixels.width = surface->width;
        r_pixels.height = surface->height;
        r_pixels.stride = surface->width;
        return true;
    }
    case ContextKind::Screen: {
        RECT screen = VirtualScreen();
        RECT area = screen_area != nullptr ? *screen_area : screen;
        // The whole virtual screen is composed afresh on each call, so reading even one pixel
        // through a screen context costs a full composition.
        ComposeDesktop(screen, r_pixels.composed);
        (void)area;
        r_pixels.base = r_pixels.composed.data();
        r_pixels.width = screen.right - screen.left;
        r_pixels.height = screen.bottom - screen.top;
        r_pixels.stride = r_pixels.width;
        return true;
    }
    case ContextKind::Printer:
        // A printer context's page is not pixels.
        return false;
    }
    return false;
}

// The screen context's device origin is the virtual screen's corner.
POINT Origin(ContextObject* context)
{
    // Other contexts count from the corner of their own pixels, so there is nothing to subtract.
    if (context->context_kind != ContextKind::Screen) return { 0, 0 };
    RECT screen = VirtualScreen();
    // The corner may be negative: with a left edge at -1920, screen x = -1920 is column 0 of the
    // composed pixels.
    return { screen.left, screen.top };
}

// Takes device coordinates and checks the clips only; staying inside the pixel buffer is up to the
// caller.
bool Writable(ContextObject* context, int x, int y)
{
    if (context->has_clip && !RegionContains(context->clip, x, y)) return false;
    if (context->has_paint_clip && !RegionContains(context->paint_clip, x, y)) return false;
    return true;
}

} // namespace

std::recursive_mutex& DesktopLock()
{
    // Recursive, so that a function holding it can call another one that takes it. Never freed, so
    // that it is still there for code that runs at exit.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

Region RegionFromRect(const RECT& rect)
{
    Region region;
    // An empty or inverted rectangle gives a region without rectangles, which is what
    // RegionIsEmpty tests for.
    if (rect.left < rect.right && rect.top < rect.bottom) region.rects.push_back(rect);
    return region;
}

// Cuts the plane into horizontal bands at the top and bottom edges of both inputs, cuts each band
// at the left and right edges found in it, and keeps the cells that the mode wants. The result is
// ordered from top to bottom and left to right and has no overlaps, even when an input's
// rectangles do overlap.
Region RegionCombine(const Region& first, const Region& second, int mode)
{
    std::vector<LONG> ys;
    for (const Region* each : { &first, &second })
        for (const RECT& rect : each->rects) {
            // Empty rectangles would only add needless band edges.
            if (rect.left >= rect.right || rect.top >= rect.bottom) continue;
            ys.push_back(rect.top);
            ys.push_back(rect.bottom);
        }
    std::sort(ys.begin(), ys.end());
    // Removing equal edges makes sure that each band has some height. Joining 0,0,10,10 with
    // 5,5,15,15 leaves the edges 0, 5, 10 and 15, so three bands.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region result;
    std::vector<std::pair<LONG, LONG>> previous;
    size_t previous_start = 0;
    LONG previous_bottom = 0;
    for (size_t band = 0; band + 1 < ys.size(); band++) {
        LONG top = ys[band], bottom = ys[band + 1];
        auto a = Spans(first, top, bottom), b = Spans(second, top, bottom);
        // In that example the band from 5 to 10 has the edges 0, 5, 10 and 15, and its three cells
        // join into one run from 0 to 15.
        std::vector<LONG> xs;
        for (const auto* spans : { &a, &b })
            for (const auto& span : *spans) {
                xs.push_back(span.first);
                xs.push_back(span.second);
            }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::vector<std::pair<LONG, LONG>> runs;
        for (size_t index = 0; index + 1 < xs.size(); index++) {
            LONG left = xs[index], right = xs[index + 1];
            // Testing the left end is enough, as no interval begins or ends inside a cell.
            if (!Keep(mode, Covers(a, left), Covers(b, left))) continue;
            // Cells that touch grow the last run, so a row of kept cells gives one rectangle
            // instead of several.
            if (!runs.empty() && runs.back().second == left)
                runs.back().second = right;
            else
                runs.push_back({ left, right });
        }
        // A band like the one above it and touching it joins it.
        if (!runs.empty() && runs == previous && previous_bottom == top) {
            // The rectangles of the band above are those from previous_start to the end, and all
            // of them are stretched down.
            for (size_t index = previous_start; index < result.rects.size(); index++)
                result.rects[index].bottom = bottom;
        } else {
            // Remembers where this band's rectangles begin, in case the next band joins it.
            previous_start = result.rects.size();
            for (const auto& run : runs)
                result.rects.push_back({ run.first, top, run.second, bottom });
        }
        // Stored even when the band is empty, so that two equal bands with a gap between them are
        // not joined.
        previous = runs;
        previous_bottom = bottom;
    }
    return result;
}

bool RegionIsEmpty(const Region& region)
{
    // Relies on regions not storing empty rectangles, which RegionFromRect and RegionCombine see
    // to.
    return region.rects.empty();
}

RECT RegionBounds(const Region& region)
{
    if (region.rects.empty()) return { 0, 0, 0, 0 };
    // Starts from a real rectangle rather than from zeros, which would wrongly pull the bounds of
    // a region far from the origin towards it.
    RECT bounds = region.rects.front();
    for (const RECT& rect : region.rects) {
        bounds.left = std::min(bounds.left, rect.left);
        bounds.top = std::min(bounds.top, rect.top);
        bounds.right = std::max(bounds.right, rect.right);
        bounds.bottom = std::max(bounds.bottom, rect.bottom);
    }
    return bounds;
}

bool RegionContains(const Region& region, int x, int y)
{
    // Right and bottom edges are outside, so of two rectangles that touch only one contains a
    // given point.
    for (const RECT& rect : region.rects)
        if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return true;
    return false;
}

// Moves each rectangle by the same amount, so their order and separation are kept and no new
// combination is needed.
void RegionOffset(Region& region, int dx, int dy)
{
    for (RECT& rect : region.rects) {
        rect.left += dx;
        rect.right += dx;
        rect.top += dy;
        rect.bottom += dy;
    }
}

int RegionComplexity(const Region& region)
{
    // Judged by the number of rectangles: an L shape takes two and is therefore complex.
    return region.rects.empty()    ? NULLREGION
        : region.rects.size() == 1 ? SIMPLEREGION
                                   : COMPLEXREGION;
}

Region* AsRegion(HRGN handle)
{
    auto* object = As<RegionObject>(handle, GdiKind::Region);
    // Points into the tracked object, so it is good only while the lock is held and the region is
    // not deleted.
    return object != nullptr ? &object->region : nullptr;
}

void Surface::Resize(int new_width, int new_height)
{
    new_width = std::max(new_width, 0);
    new_height = std::max(new_height, 0);
    // An unchanged size keeps the pixels, the version and any shared memory as they are.
    if (new_width == width && new_height == height) return;
    // New area starts as opaque white.
    std::vector<uint32_t> resized(size_t(new_width) * size_t(new_height), 0xFFFFFFFFu);
    const uint32_t* old = Data();
    // Copies row by row because the rows of the two buffers differ in length; what no longer fits
    // is cut off at the right and bottom.
    for (int y = 0; y < std::min(height, new_height); y++)
        std::memcpy(&resized[size_t(y) * new_width], old + size_t(y) * width,
            sizeof(uint32_t) * size_t(std::min(width, new_width)));
    // Must come after the copy, since the old pixels may lie in this vector or in the shared
    // memory that is released next.
    pixels.swap(resized);
    // The shared block was made for the old size, so the surface goes back to its own vector until
    // Share is called again.
    shared.reset();
    version++;
    // The old size is needed by the copy above, so it is replaced last.
    width = new_width;
    height = new_height;
}

void Surface::Share(std::unique_ptr<SharedSurfaceMemory> memory)
{
    // Without usable memory the surface stays with the pixels it has.
    if (memory == nullptr || memory->pixels == nullptr) return;
    // The block must have room for width * height * 4 bytes. It is filled before the switch so
    // that the picture carries over.
    std::memcpy(memory->pixels, Data(), size_t(width) * size_t(height) * 4);
    shared = std::move(memory);
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<uint32_t>().swap(pixels);
}

void SetPaintClip(HDC handle, const Region& clip)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    if (context == nullptr) return;
    // The region is copied, so the caller's may change afterwards. The program's own clip is not
    // touched.
    context->has_paint_clip = true;
    context->paint_clip = clip;
}

bool BitmapPixels(HBITMAP handle, uint32_t*& r_pixels, int& r_width, int& r_height, int& r_stride,
    bool& r_top_down)
{
    auto* bitmap = As<BitmapObject>(handle, GdiKind::Bitmap);
    // A 1-bit bitmap is refused, because the callers expect 32-bit pixels.
    if (bitmap == nullptr || bitmap->bit_count != 32) return false;
    r_pixels = bitmap->bits;
    r_width = bitmap->width;
    r_height = bitmap->height;
    // In bytes and positive whatever the row order, unlike the stride of Pixels, which counts
    // pixels and carries the order in its sign. The lock is not taken here; GetObjectW holds it
    // around the call.
    r_stride = bitmap->width * 4;
    r_top_down = bitmap->top_down;
    return true;
}

HBITMAP SelectedBitmap(HDC handle)
{
    // Takes no lock itself. A handle that is not a live context gives null, just like a context
    // without a bitmap.
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    return context != nullptr ? context->bitmap : nullptr;
}

bool DeleteGdiObject(HGDIOBJ handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // Asked first; a handle that it accepts does not reach the registry below.
    if (DeletePrinterObject(handle)) return true;
    auto* object = static_cast<GdiObject*>(handle);
    // Contexts, metafiles and icons are refused because they have deleting functions of their own.
    if (object == nullptr || Objects().count(object) == 0 || object->kind == GdiKind::Context
        || object->kind == GdiKind::Metafile || object->kind == GdiKind::Icon)
        return false;
    // Leaves the registry before it is freed, so the address is no longer accepted as a handle. A
    // context that still has the object selected will fail to find it.
    Objects().erase(object);
    // The cast to the exact type is needed for the right destructor to run, for example to free a
    // region's vector.
    switch (object->kind) {
    case GdiKind::Region:
        delete static_cast<RegionObject*>(object);
        break;
    case GdiKind::Bitmap: {
        auto* bitmap = static_cast<BitmapObject*>(object);
        // The pixels came from calloc, so they go back through free and not through delete.
        std::free(bitmap->bits);
        delete bitmap;
        break;
    }
    case GdiKind::Brush:
        delete static_cast<BrushObject*>(object);
        break;
    case GdiKind::Icon:
        delete static_cast<IconObject*>(object);
        break;
    default:
        break;
    }
    return true;
}

bool SelectFontObject(HDC handle, HGDIOBJ font, HGDIOBJ& r_previous)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    if (context == nullptr) return false;
    r_previous = context->font;
    // Stored without a check; the font functions test it against their own set when they use it.
    context->font = font;
    return true;
}

HGDIOBJ ContextFont(HDC handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    // Null both for an unknown context and for one into which no font was selected.
    return context != nullptr ? context->font : nullptr;
}

// Does not take the lock, so the caller must hold it while the new context is registered.
HDC NewWindowContext(HWND window, bool screen)
{
    auto* context = new (std::nothrow) ContextObject;
    if (context == nullptr) return nullptr;
    context->kind = GdiKind::Context;
    context->context_kind = screen ? ContextKind::Screen : ContextKind::Window;
    context->window = window;
    return reinterpret_cast<HDC>(Track(context));
}

bool FreeWindowContext(HDC handle)
{
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    // Memory contexts are left to DeleteDC, which in turn refuses window and screen contexts.
    if (context == nullptr || context->context_kind == ContextKind::Memory) return false;
    // What was drawn through it shows on a display at its next pass.
    NoteDesktopChanged();
    Objects().erase(context);
    delete context;
    return true;
}

// Plain pixels, or 32-bit fields whose masks are the native 0xAARRGGBB
// layout (a V4 header says so): the only layouts kept.
bool HasNativeLayout(const BITMAPINFO& info)
{
    // Uncompressed pixels are accepted for either bit depth; bit fields need a V4 header, as that
    // is where the masks are read from.
    if (info.bmiHeader.biCompression == BI_RGB) return true;
    if (info.bmiHeader.biCompression != BI_BITFIELDS || info.bmiHeader.biBitCount != 32
        || info.bmiHeader.biSize != sizeof(BITMAPV4HEADER))
        return false;
    BITMAPV4HEADER header;
    // Copied out through the larger type because the argument is declared with the shorter header.
    std::memcpy(&header, &info.bmiHeader, sizeof header);
    // An alpha mask of zero is accepted too, as the colour bytes then still lie in the same
    // places.
    return header.bV4RedMask == 0x00FF0000u && header.bV4GreenMask == 0x0000FF00u
        && header.bV4BlueMask == 0x000000FFu
        && (header.bV4AlphaMask == 0xFF000000u || header.bV4AlphaMask == 0);
}

// Printer contexts (Win32PrintContext.h).
HDC NewPrinterContext()
{
    // Like NewWindowContext, this registers the context without taking the lock itself.
    auto* context = new (std::nothrow) ContextObject;
    if (context == nullptr) return nullptr;
    context->kind = GdiKind::Context;
    context->context_kind = ContextKind::Printer;
    return reinterpret_cast<HDC>(Track(context));
}

namespace {
// The filter behind the printer helpers below: a context of another kind gives null, and they then
// answer a default or do nothing.
ContextObject* PrinterContext(HDC handle)
{
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    return context != nullptr && context->context_kind == ContextKind::Printer ? context : nullptr;
}
} // namespace

bool IsPrinterContext(HDC handle)
{
    return PrinterContext(handle) != nullptr;
}

POINT PrinterContextToDevice(HDC handle, LONG x, LONG y)
{
    ContextObject* context = PrinterContext(handle);
    // For anything but a printer context the point comes back unchanged.
    return context != nullptr ? ToDevice(*context, x, y) : POINT { x, y };
}

bool PrinterContextBrush(HDC handle, COLORREF& r_color)
{
    ContextObject* context = PrinterContext(handle);
    // Looked up again at each call, so a brush deleted since it was selected answers false, and
    // the colour is left untouched.
    auto* brush = context != nullptr ? As<BrushObject>(context->brush, GdiKind::Brush) : nullptr;
    if (brush == nullptr) return false;
    r_color = brush->color;
    return true;
}

void PrinterContextColors(HDC handle, COLORREF& r_text, COLORREF& r_background, int& r_mode)
{
    ContextObject* context = PrinterContext(handle);
    // The fallback values are those that a new context starts with: black text on an opaque white
    // background.
    r_text = context != nullptr ? context->text : 0;
    r_background = context != nullptr ? context->background : 0xFFFFFF;
    r_mode = context != nullptr ? context->background_mode : OPAQUE;
}

bool PrinterContextClip(HDC handle, Region& r_clip)
{
    ContextObject* context = PrinterContext(handle);
    // False means that there is no limit, and then the caller's region is not written.
    if (context == nullptr || !context->has_clip) return false;
    r_clip = context->clip;
    return true;
}

void PrinterContextSetBrush(HDC handle, HBRUSH brush)
{
    // The brush handle is stored unchecked; PrinterContextBrush tests it when the colour is
    // wanted.
    if (ContextObject* context = PrinterContext(handle)) context->brush = brush;
}

HBRUSH PrinterContextGetBrush(HDC handle)
{
    ContextObject* context = PrinterContext(handle);
    return context != nullptr ? context->brush : nullptr;
}

HGDIOBJ PrinterContextFont(HDC handle)
{
    ContextObject* context = PrinterContext(handle);
    return context != nullptr ? context->font : nullptr;
}

bool IsBrushObject(HGDIOBJ object)
{
    return As<BrushObject>(object, GdiKind::Brush) != nullptr;
}

void RecordGdiLine(const char* line)
{
    // Passed as an argument and not as the format, so that percent signs in the line are taken
    // literally.
    RecordCall("%s", line);
}

} // namespace win32

using namespace win32;

extern "C" {

HDC WINAPI CreateCompatibleDC(HDC)
{
    // The context given as a model is ignored. The new one is a memory context by default, and it
    // has no pixels until a bitmap is selected into it.
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = new (std::nothrow) ContextObject;
    if (context == nullptr) return nullptr;
    context->kind = GdiKind::Context;
    return reinterpret_cast<HDC>(Track(context));
}

BOOL WINAPI DeleteDC(HDC handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    // The printing side is told while the context is still registered, so it can still look the
    // handle up.
    if (context != nullptr && context->context_kind == ContextKind::Printer)
        PrinterContextDeleted(handle);
    else if (context == nullptr || context->context_kind != ContextKind::Memory)
        return FALSE;
    // Only the context goes; the objects selected into it belong to the program.
    Objects().erase(context);
    delete context;
    return TRUE;
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bit_count, const void* bits)
{
    // Only single-plane bitmaps of 1 or 32 bits can be stored, so other formats are refused.
    if (width <= 0 || height <= 0 || planes != 1 || (bit_count != 1 && bit_count != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A monochrome bitmap's two colours, black and white, follow the
    // header as a section's colour table does.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } info = {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = WORD(bit_count);
    info.header.biCompression = BI_RGB;
    // The first colour stays at zero, black, so a 0 bit reads as black and a 1 bit as white.
    info.colors[1] = { 255, 255, 255, 0 };
    void* section = nullptr;
    HBITMAP bitmap
        = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), 0, &section, nullptr, 0);
    // Without given bits the bitmap keeps the zeros it was allocated with.
    if (bitmap == nullptr || bits == nullptr) return bitmap;
    // Given rows are padded to 16 bits; the section's to 32.
    size_t given = bit_count == 32 ? size_t(width) * 4 : (size_t(width) + 15) / 16 * 2;
    // A 1-bit row of 10 pixels takes 2 bytes as given and 4 as kept, so the rows cannot be copied
    // as one block.
    size_t kept = bit_count == 32 ? size_t(width) * 4 : (size_t(width) + 31) / 32 * 4;
    // Copies the shorter, given length of each row; the padding left over in the section stays
    // zero.
    for (int row = 0; row < height; row++)
        std::memcpy(static_cast<uint8_t*>(section) + kept * size_t(row),
            static_cast<const uint8_t*>(bits) + given * size_t(row), given);
    return bitmap;
}

HICON WINAPI CreateIconIndirect(PICONINFO info)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* color = info != nullptr ? As<BitmapObject>(info->hbmColor, GdiKind::Bitmap) : nullptr;
    auto* mask = info != nullptr ? As<BitmapObject>(info->hbmMask, GdiKind::Bitmap) : nullptr;
    // Both bitmaps must be alive and of equal size, and the colours must be 32-bit, since the copy
    // below takes whole pixels.
    if (color == nullptr || mask == nullptr || color->bit_count != 32 || mask->width != color->width
        || mask->height != color->height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* icon = new (std::nothrow) IconObject;
    if (icon == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    icon->kind = GdiKind::Icon;
    icon->cursor = !info->fIcon;
    icon->width = color->width;
    icon->height = color->height;
    // An icon's hot spot is its centre.
    icon->hot_x = info->fIcon ? color->width / 2 : int(info->xHotspot);
    icon->hot_y = info->fIcon ? color->height / 2 : int(info->yHotspot);
    // The icon gets its own pixels, so the program may delete both bitmaps after the call.
    icon->pixels.resize(size_t(color->width) * size_t(color->height));
    for (int row = 0; row < color->height; row++) {
        // Turns bottom-up storage over: with height 3, row 0 of the icon is read from stored row
        // 2.
        int stored = color->top_down ? row : color->height - 1 - row;
        std::memcpy(icon->pixels.data() + size_t(row) * size_t(color->width),
            color->bits + size_t(stored) * size_t(color->width), size_t(color->width) * 4);
    }
    return reinterpret_cast<HICON>(Track(icon));
}

BOOL WINAPI DestroyIcon(HICON handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* icon = As<IconObject>(handle, GdiKind::Icon);
    if (icon == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Erased first, so a second destroy of the same handle finds nothing and reports an invalid
    // handle.
    Objects().erase(icon);
    delete icon;
    return TRUE;
}

BOOL QVWin32DescribeIcon(HICON handle, QVWin32IconRecord* r_record, uint32_t* r_pixels)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* icon = As<IconObject>(handle, GdiKind::Icon);
    if (icon == nullptr || r_record == nullptr) return FALSE;
    r_record->cursor = icon->cursor;
    r_record->width = icon->width;
    r_record->height = icon->height;
    r_record->hot_x = icon->hot_x;
    r_record->hot_y = icon->hot_y;
    // The buffer needs room for width * height pixels. A first call with a null buffer gives the
    // size to allocate.
    if (r_pixels != nullptr) std::copy(icon->pixels.begin(), icon->pixels.end(), r_pixels);
    return TRUE;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** r_bits, HANDLE, DWORD)
{
    // Cleared before the checks, so that a failed call leaves null rather than an old pointer.
    if (r_bits != nullptr) *r_bits = nullptr;
    // The smallest 32-bit height is refused because its absolute value does not fit the type. A
    // zero height is no bitmap, and a negative one means that the top row comes first.
    if (info == nullptr
        || (info->bmiHeader.biSize != sizeof(BITMAPINFOHEADER)
            && info->bmiHeader.biSize != sizeof(BITMAPV4HEADER))
        || (info->bmiHeader.biBitCount != 32 && info->bmiHeader.biBitCount != 1)
        || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0
        || info->bmiHeader.biHeight == LONG(INT32_MIN) || !HasNativeLayout(*info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LONG width = info->bmiHeader.biWidth;
    LONG height = std::labs(info->bmiHeader.biHeight);
    // Keeps the allocation within 32768 * 32768 * 4 bytes, 4 GiB, and the later arithmetic on
    // sizes within range.
    if (width > 32768 || height > 32768) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    int bit_count = info->bmiHeader.biBitCount;
    // A 1-bit row is rounded up to whole 32-bit units: 33 pixels need 2 units, 8 bytes.
    size_t row_bytes = bit_count == 32 ? size_t(width) * 4 : (size_t(width) + 31) / 32 * 4;
    // Zero-filled, which other creators rely on when they have fewer rows, or none, to copy in.
    auto* bits = static_cast<uint32_t*>(std::calloc(row_bytes * size_t(height), 1));
    // The object is made only if the pixels were, so one null test covers both failures, and
    // freeing a null pointer does nothing.
    auto* bitmap = bits != nullptr ? new (std::nothrow) BitmapObject : nullptr;
    if (bitmap == nullptr) {
        std::free(bits);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bitmap->kind = GdiKind::Bitmap;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->top_down = info->bmiHeader.biHeight < 0;
    bitmap->bits = bits;
    bitmap->bit_count = bit_count;
    bitmap->row_bytes = row_bytes;
    if (bit_count == 1) {
        // The colour table follows the header, whichever header it is.
        const auto* table = reinterpret_cast<const RGBQUAD*>(
            reinterpret_cast<const char*>(info) + info->bmiHeader.biSize);
        // Reads two entries, so the caller of a 1-bit section must supply both. They become opaque
        // pixels: red 255 alone gives 0xFFFF0000.
        for (int index = 0; index < 2; index++)
            bitmap->colors[index] = 0xFF000000u | (uint32_t(table[index].rgbRed) << 16)
                | (uint32_t(table[index].rgbGreen) << 8) | table[index].rgbBlue;
    }
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Track(bitmap);
    // The pointer stays good until the bitmap is deleted; there is no separate release.
    if (r_bits != nullptr) *r_bits = bits;
    return reinterpret_cast<HBITMAP>(bitmap);
}

HBITMAP WINAPI CreateDIBitmap(
    HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT)
{
    // Pixels are copied only when the flag is set and there are bits; otherwise the bitmap comes
    // back zeroed and the source header is not looked at.
    const bool fill = (init & CBM_INIT) != 0 && bits != nullptr;
    // The source must have the same width as the bitmap because one row size serves both in the
    // copy. The heights may differ.
    if (header == nullptr || header->biWidth <= 0 || header->biHeight == 0
        || header->biHeight == INT32_MIN
        || (fill
            && (info == nullptr || info->bmiHeader.biBitCount != 32
                || info->bmiHeader.biWidth != header->biWidth))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int width = header->biWidth;
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    BITMAPINFO made = {};
    made.bmiHeader.biSize = sizeof made.bmiHeader;
    made.bmiHeader.biWidth = width;
    // Made top down, so that row 0 in memory is the top row and only the source's order needs
    // turning.
    made.bmiHeader.biHeight = -height;
    made.bmiHeader.biPlanes = 1;
    made.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &made, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bitmap == nullptr || !fill) return bitmap;
    // The source's rows are as tall as its own header says, at most ours.
    const int source_height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight
                                                           : info->bmiHeader.biHeight;
    const bool top_down = info->bmiHeader.biHeight < 0;
    const size_t row_bytes = size_t(width) * 4;
    // Copies as many rows as both have; if the source is shorter, the rest of the bitmap stays
    // zero.
    for (int row = 0; row < std::min(height, source_height); row++) {
        // For a bottom-up source of height 2, the top row comes from its stored row 1.
        const int from = top_down ? row : source_height - 1 - row;
        std::memcpy(static_cast<uint8_t*>(pixels) + size_t(row) * row_bytes,
            static_cast<const uint8_t*>(bits) + size_t(from) * row_bytes, row_bytes);
    }
    return bitmap;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC, int width, int height)
{
    if (width <= 0 || height <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The bitmap is 32-bit and top down whatever the given context is, as this is the layout that
    // the drawing code works on.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
}

// Recognises the object by trying the kinds in turn: printer objects, bitmap, region, brush, pen,
// and what is left is a font. The order matters, since the last step accepts any handle.
HGDIOBJ WINAPI SelectObject(HDC handle, HGDIOBJ object)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    if (context == nullptr) return nullptr;
    if (HGDIOBJ previous = nullptr; context->context_kind == ContextKind::Printer
        && PrinterSelectObject(handle, object, previous))
        return previous;
    if (As<BitmapObject>(object, GdiKind::Bitmap) != nullptr) {
        // Only a memory context draws into a bitmap; the other kinds have their own target.
        if (context->context_kind != ContextKind::Memory) return nullptr;
        HGDIOBJ previous = context->bitmap;
        context->bitmap = static_cast<HBITMAP>(object);
        // A fresh context holds a stock bitmap of one pixel: answer a
        // stand-in for it that selecting back puts back.
        static BitmapObject* s_stock = nullptr;
        // Made on first use under the lock and shared by the contexts. It is tracked like any
        // bitmap, so that selecting it back passes the test above.
        if (s_stock == nullptr) {
            s_stock = new BitmapObject;
            s_stock->kind = GdiKind::Bitmap;
            s_stock->width = 1;
            s_stock->height = 1;
            s_stock->bits = static_cast<uint32_t*>(std::calloc(1, 4));
            Track(s_stock);
        }
        return previous != nullptr ? previous : s_stock;
    }
    // The region is copied into the clip and may be deleted afterwards. The answer is its
    // complexity and not a previous object, so it must not be selected back.
    if (Region* region = AsRegion(static_cast<HRGN>(object))) {
        context->has_clip = true;
        context->clip = *region;
        return reinterpret_cast<HGDIOBJ>(intptr_t(RegionComplexity(*region)));
    }
    if (As<BrushObject>(object, GdiKind::Brush) != nullptr || IsNullBrush(object)) {
        // Null for a context that had no brush yet; selecting that null later does not restore it
        // but falls through to the font.
        HGDIOBJ previous = context->brush;
        context->brush = static_cast<HBRUSH>(object);
        return previous;
    }
    bool drawn = false;
    COLORREF color = 0;
    // Called only to learn whether the object is a pen; the two values it fills in are not used
    // here.
    if (DescribePen(object, drawn, color)) {
        HGDIOBJ previous = context->pen;
        context->pen = object;
        return previous;
    }
    // Anything else is taken for a font, which the font objects check.
    HGDIOBJ previous = context->font;
    // A wrong handle is noticed later, when GetTextFaceW looks for it in its set and does not find
    // it.
    context->font = object;
    return previous;
}

int WINAPI SelectClipRgn(HDC handle, HRGN region)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    if (context == nullptr) return ERROR;
    // A null region lifts the program's clip; the paint clip stays in force.
    if (region == nullptr) {
        context->has_clip = false;
        context->clip = Region();
        return SIMPLEREGION;
    }
    Region* source = AsRegion(region);
    if (source == nullptr) return ERROR;
    context->has_clip = true;
    // A copy, so later changes to the region do not move the clip.
    context->clip = *source;
    return RegionComplexity(*source);
}

int WINAPI GetClipRgn(HDC handle, HRGN x_region)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    Region* target = AsRegion(x_region);
    // Three answers: -1 for a bad handle, 0 when there is no clip, and 1 when the clip was copied.
    // With 0 the caller's region is left as it was.
    if (context == nullptr || target == nullptr) return -1;
    if (!context->has_clip) return 0;
    *target = context->clip;
    return 1;
}

int WINAPI GetDeviceCaps(HDC handle, int index)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    // A printer context answers for its page; the other contexts share the primary monitor's
    // figures below.
    if (IsPrinterContext(handle)) return PrinterDeviceCaps(handle, index);
    MONITORINFO primary = { sizeof primary, {}, {}, 0 };
    GetMonitorInfoW(MonitorFromPoint({ 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &primary);
    int width = primary.rcMonitor.right - primary.rcMonitor.left;
    int height = primary.rcMonitor.bottom - primary.rcMonitor.top;
    int dpi = int(SystemDpi());
    switch (index) {
    case HORZRES:
        return width;
    case VERTRES:
        return height;
    case HORZSIZE:
        // Converts pixels to millimetres at 25.4 to the inch in whole numbers: 1920 pixels at 96
        // dpi give 487680 / 960 = 508.
        return width * 254 / (dpi * 10);
    case VERTSIZE:
        return height * 254 / (dpi * 10);
    case BITSPIXEL:
        return 32;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return dpi;
    default:
        return 0;
    }
}

BOOL WINAPI StretchBlt(HDC destination_handle, int x, int y, int width, int height,
    HDC source_handle, int sx, int sy, int source_width, int source_height, DWORD rop)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* destination = As<ContextObject>(destination_handle, GdiKind::Context);
    // With no area to fill there is nothing to do, which counts as success when the destination is
    // a live context.
    if (destination == nullptr || width <= 0 || height <= 0) return destination != nullptr;
    // Removed so that a plain copy with this flag still compares equal to SRCCOPY below.
    rop &= ~DWORD(CAPTUREBLT);
    if (destination->context_kind == ContextKind::Printer) {
        auto* source = As<ContextObject>(source_handle, GdiKind::Context);
        Pixels from;
        // A printer page takes plain copies only, as the other operations need destination pixels
        // to combine with and a page has none.
        if (rop != SRCCOPY || source == nullptr || !ContextPixels(source, from, nullptr))
            return FALSE;
        return PrinterStretchPixels(destination_handle, x, y, width, height, from.base, from.width,
            from.height, from.stride, sx, sy, source_width, source_height);
    }
    Pixels target;
    if (!ContextPixels(destination, target, nullptr))
        return destination->context_kind == ContextKind::Screen;
    if (destination->context_kind == ContextKind::Screen)
        return TRUE; // the desktop is composed, not drawn on
    unsigned code = (rop >> 16) & 0xFF;
    // Compares the table's half for source 1 with its half for source 0; if they agree, the source
    // does not matter. SRCCOPY, 0xCC, gives 0x33 against 0 and needs one, while DSTINVERT, 0x55,
    // gives 0x11 on both sides and works with a null source.
    bool needs_source = ((code >> 2) & 0x33) != (code & 0x33);
    auto* source = As<ContextObject>(source_handle, GdiKind::Context);
    Pixels from;
    POINT source_origin = { 0, 0 };
    if (needs_source) {
        if (source == nullptr || source_width <= 0 || source_height <= 0) return FALSE;
        if (!ContextPixels(source, from, nullptr)) return FALSE;
        // Turns source coordinates on the screen into indexes into the composed pixels; it is zero
        // for the other kinds.
        source_origin = Origin(source);
    }
    // A copy at the same size without a clip goes row by row.
    if (rop == SRCCOPY && source_width == width && source_height == height && !destination->has_clip
        && !destination->has_paint_clip) {
        // The largest of the target's edge, the rectangle's edge and the place where source column
        // 0 falls. With x = 10 and sx = -4 that column falls on 14, so the copy starts there.
        int left = std::max({ 0, x, x + source_origin.x - sx });
        int right = std::min({ target.width, x + width, x + from.width + source_origin.x - sx });
        // Whole rows of both, kept one after another: one block.
        int first = std::max({ 0, y, y + source_origin.y - sy });
        int last = std::min({ target.height, y + height, y + from.height + source_origin.y - sy });
        // One block is possible only if both buffers have the same width, hold their rows top down
        // without gaps, and the copy spans full rows from column 0 on both sides.
        if (left == 0 && right == target.width && target.stride == target.width
            && from.stride == from.width && from.width == target.width
            && left - x + sx - source_origin.x == 0 && first < last) {
            // Into a window shown on a display, in bands that the display
            // takes as each is copied, while the next is.
            int band = destination->context_kind == ContextKind::Window && DisplayActive()
                ? std::max(1, (1 << 20) / (target.width * 4))
                : last - first;
            // A band is about 1 MiB: a target 1024 pixels wide has rows of 4096 bytes, so 256
            // rows. A row larger than that still moves one row at a time.
            for (int top = first; top < last; top += band) {
                int bottom = std::min(last, top + band);
                // memmove, because source and target may be the same pixels.
                std::memmove(target.Row(top), from.Row(top - y + sy - source_origin.y),
                    size_t(bottom - top) * size_t(target.width) * 4);
                // Reported only when the copy was split. The two flags mark the first and the last
                // band, so that the receiver can tell where one copy begins and ends.
                if (band < last - first)
                    DisplayRowsDrawn(destination->window, top, bottom - 1, top == first,
                        bottom == last);
            }
            return TRUE;
        }
        for (int row = 0; row < height && left < right; row++) {
            int dy = y + row, syy = sy + row - source_origin.y;
            // The column range was limited above, but rows are still checked one by one here, on
            // both sides.
            if (dy < 0 || dy >= target.height || syy < 0 || syy >= from.height) continue;
            std::memmove(target.Row(dy) + left, from.Row(syy) + (left - x + sx - source_origin.x),
                size_t(right - left) * 4);
        }
        return TRUE;
    }
    for (int row = 0; row < height; row++) {
        int dy = y + row;
        if (dy < 0 || dy >= target.height) continue;
        uint32_t* out = target.Row(dy);
        // Takes the nearest source row, rounding down: 2 source rows stretched over 4 give 0, 0,
        // 1, 1. The product is made in 64 bits so that large sizes do not overflow.
        int syy = sy + int(int64_t(row) * source_height / height) - source_origin.y;
        bool source_row = needs_source && syy >= 0 && syy < from.height;
        for (int column = 0; column < width; column++) {
            int dx = x + column;
            // Both the buffer's limits and the clips are checked for each pixel, which is why
            // unclipped copies take the shorter way above.
            if (dx < 0 || dx >= target.width || !Writable(destination, dx, dy)) continue;
            uint32_t value = 0;
            if (needs_source) {
                int sxx = sx + int(int64_t(column) * source_width / width) - source_origin.x;
                // Where the source has no pixel, the destination keeps its own.
                if (!source_row || sxx < 0 || sxx >= from.width) continue;
                value = from.Row(syy)[sxx];
            }
            // Without a source the value is 0, which is harmless since the operation gives the
            // same result for any source.
            out[dx] = ApplyRop(value, out[dx], rop);
        }
    }
    return TRUE;
}

BOOL WINAPI BitBlt(
    HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    // Equal sizes on both sides make the scale 1 to 1, so a plain copy without a clip takes the
    // row path.
    return StretchBlt(destination, x, y, width, height, source, sx, sy, width, height, rop);
}

int WINAPI GetDIBits(
    HDC, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* bitmap = As<BitmapObject>(handle, GdiKind::Bitmap);
    if (bitmap == nullptr || info == nullptr || info->bmiHeader.biBitCount != 32
        || bitmap->bit_count != 32)
        return 0;
    // A query: the size is filled in, with a negative height for a top-down bitmap, and no pixels
    // are copied.
    if (bits == nullptr) {
        info->bmiHeader.biWidth = bitmap->width;
        info->bmiHeader.biHeight = bitmap->top_down ? -bitmap->height : bitmap->height;
        return bitmap->height;
    }
    bool top_down = info->bmiHeader.biHeight < 0;
    auto* out = static_cast<uint32_t*>(bits);
    UINT copied = 0;
    // Stops at the bitmap's last line, so fewer lines than asked for may be copied; the count is
    // the answer.
    for (UINT line = start; line < start + lines && line < UINT(bitmap->height); line++, copied++) {
        // Line numbers count from the top for a top-down request, else from
        // the bottom.
        int want_top = top_down ? int(line) : bitmap->height - 1 - int(line);
        int stored = bitmap->top_down ? want_top : bitmap->height - 1 - want_top;
        // Rows are written one after another from the start of the buffer, whatever the first line
        // was.
        std::memcpy(out + size_t(copied) * bitmap->width,
            bitmap->bits + size_t(stored) * bitmap->width, size_t(bitmap->width) * 4);
    }
    return int(copied);
}

COLORREF WINAPI GetPixel(HDC handle, int x, int y)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    Pixels pixels;
    if (context == nullptr || !ContextPixels(context, pixels, nullptr)) return CLR_INVALID;
    POINT origin = Origin(context);
    x -= origin.x;
    y -= origin.y;
    // Tested after the origin is taken off, so a negative screen coordinate is fine if a monitor
    // covers it.
    if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return CLR_INVALID;
    uint32_t value = pixels.Row(y)[x];
    // Pixels keep red in the third byte and COLORREF keeps it in the lowest, so the channels are
    // taken apart and put together again; the alpha is dropped.
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color)
{
    auto* brush = new (std::nothrow) BrushObject;
    if (brush == nullptr) return nullptr;
    brush->kind = GdiKind::Brush;
    // Only the colour is kept; it is turned into a pixel value when something is filled.
    brush->color = color;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return reinterpret_cast<HBRUSH>(Track(brush));
}

int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brush_handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    auto* brush = As<BrushObject>(brush_handle, GdiKind::Brush);
    Pixels pixels;
    // The desktop is composed and not drawn on, so a screen context is refused before the costly
    // composition.
    if (context == nullptr || brush == nullptr || rect == nullptr
        || context->context_kind == ContextKind::Screen || !ContextPixels(context, pixels, nullptr))
        return 0;
    // Swaps the channel order and makes the pixel opaque: pure red, 0x0000FF as a COLORREF,
    // becomes 0xFFFF0000.
    uint32_t value = 0xFF000000u | (uint32_t(GetRValue(brush->color)) << 16)
        | (uint32_t(GetGValue(brush->color)) << 8) | GetBValue(brush->color);
    // The rectangle is cut to the buffer first, so an inverted or outside one runs no loop and
    // still answers 1.
    for (int y = std::max<LONG>(rect->top, 0); y < std::min<LONG>(rect->bottom, pixels.height); y++)
        for (int x = std::max<LONG>(rect->left, 0); x < std::min<LONG>(rect->right, pixels.width);
             x++)
            if (Writable(context, x, y)) pixels.Row(y)[x] = value;
    return 1;
}

int WINAPI SetBkMode(HDC handle, int mode)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    if (context == nullptr) return 0;
    int previous = context->background_mode;
    // Stored for whoever draws text later; nothing is drawn by the change itself.
    context->background_mode = mode;
    return previous;
}

COLORREF WINAPI SetBkColor(HDC handle, COLORREF color)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    // Zero would be mistaken for black, so failure has a value that is no colour.
    if (context == nullptr) return CLR_INVALID;
    COLORREF previous = context->background;
    context->background = color;
    return previous;
}

COLORREF WINAPI SetTextColor(HDC handle, COLORREF color)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    if (context == nullptr) return CLR_INVALID;
    COLORREF previous = context->text;
    context->text = color;
    return previous;
}

BOOL WINAPI GdiFlush(void)
{
    // Drawing here writes its pixels at once, so there is no queue to empty.
    return TRUE;
}

int WINAPI SetROP2(HDC handle, int mode)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    // The range matters to MixPen, which uses the mode less one as a table of four bits. As the
    // modes start at 1, an answer of 0 can only mean failure.
    if (context == nullptr || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int previous = context->mix_mode;
    context->mix_mode = mode;
    return previous;
}

int WINAPI GetROP2(HDC handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    return context != nullptr ? context->mix_mode : 0;
}

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom)
{
    auto* region = new (std::nothrow) RegionObject;
    if (region == nullptr) return nullptr;
    region->kind = GdiKind::Region;
    // The platform orders the corners itself.
    RECT rect = { std::min(left, right), std::min(top, bottom), std::max(left, right),
        std::max(top, bottom) };
    // Equal corners give an empty region, but still a valid handle that can be used as a target
    // for CombineRgn.
    region->region = RegionFromRect(rect);
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return reinterpret_cast<HRGN>(Track(region));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* rect)
{
    if (rect == nullptr) return nullptr;
    // The object is made with a copy of the corners, so the rectangle need not outlive the call.
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

int WINAPI CombineRgn(HRGN destination, HRGN first, HRGN second, int mode)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Region* target = AsRegion(destination);
    Region* a = AsRegion(first);
    // A copy does not use the second region, so it may be null; the first stands in to pass the
    // check below.
    Region* b = mode == RGN_COPY ? a : AsRegion(second);
    // The target must already exist. It may also be one of the sources, because RegionCombine
    // builds a new region before the assignment replaces the old one. A copy is done as a union
    // with an empty region.
    if (target == nullptr || a == nullptr || b == nullptr || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    *target = RegionCombine(*a, mode == RGN_COPY ? Region() : *b, mode == RGN_COPY ? RGN_OR : mode);
    return RegionComplexity(*target);
}

int WINAPI OffsetRgn(HRGN handle, int dx, int dy)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Region* region = AsRegion(handle);
    if (region == nullptr) return ERROR;
    // Changes the region in place; contexts that took it as their clip hold copies and do not move
    // with it.
    RegionOffset(*region, dx, dy);
    return RegionComplexity(*region);
}

int WINAPI GetRgnBox(HRGN handle, LPRECT r_rect)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Region* region = AsRegion(handle);
    if (region == nullptr || r_rect == nullptr) return ERROR;
    *r_rect = RegionBounds(*region);
    // An empty region gives a rectangle of zeros and NULLREGION.
    return RegionComplexity(*region);
}

BOOL WINAPI PtInRegion(HRGN handle, int x, int y)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Region* region = AsRegion(handle);
    return region != nullptr && RegionContains(*region, x, y);
}

BOOL WINAPI EqualRgn(HRGN first, HRGN second)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Region* a = AsRegion(first);
    Region* b = AsRegion(second);
    if (a == nullptr || b == nullptr) return FALSE;
    // Equal means covering the same area, so that no point lies in only one of them, however each
    // is cut into rectangles.
    return RegionIsEmpty(RegionCombine(*a, *b, RGN_XOR));
}

HRGN WINAPI ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data)
{
    // The rectangles start where the header says it ends, which must lie
    // inside the data with every rectangle it counts.
    if (transform != nullptr || data == nullptr || size < sizeof(RGNDATAHEADER)
        || data->rdh.iType != RDH_RECTANGLES || data->rdh.dwSize < sizeof(RGNDATAHEADER)
        || size < uint64_t(data->rdh.dwSize) + uint64_t(data->rdh.nCount) * sizeof(RECT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The rectangles as given, in any order and possibly empty or overlapping, which a finished
    // region may not have.
    Region loose;
    loose.rects.resize(data->rdh.nCount);
    if (data->rdh.nCount != 0)
        std::memcpy(loose.rects.data(), reinterpret_cast<const char*>(data) + data->rdh.dwSize,
            sizeof(RECT) * data->rdh.nCount);
    // CreateRectRgn takes and releases the lock itself. The empty region it makes is then filled
    // through its handle, by a union with nothing that sorts and separates the loose rectangles.
    HRGN handle = CreateRectRgn(0, 0, 0, 0);
    if (handle == nullptr) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    *AsRegion(handle) = RegionCombine(loose, Region(), RGN_OR);
    return handle;
}

DWORD WINAPI GetRegionData(HRGN handle, DWORD size, LPRGNDATA r_data)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    Region* region = AsRegion(handle);
    if (region == nullptr) return 0;
    // A header of 32 bytes and 16 for each rectangle: two rectangles need 64.
    DWORD needed = DWORD(sizeof(RGNDATAHEADER) + region->rects.size() * sizeof(RECT));
    // A null or short buffer gets nothing written, and the answer tells how much to allocate.
    if (r_data == nullptr || size < needed) return needed;
    r_data->rdh.dwSize = sizeof(RGNDATAHEADER);
    r_data->rdh.iType = RDH_RECTANGLES;
    r_data->rdh.nCount = DWORD(region->rects.size());
    r_data->rdh.nRgnSize = DWORD(region->rects.size() * sizeof(RECT));
    // Zeros for an empty region, for which nothing is copied after the header either.
    r_data->rdh.rcBound = RegionBounds(*region);
    if (!region->rects.empty())
        std::memcpy(reinterpret_cast<char*>(r_data) + sizeof(RGNDATAHEADER),
            region->rects.data(), region->rects.size() * sizeof(RECT));
    return needed;
}

int WINAPI SetMapMode(HDC handle, int mode)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    // Other modes are refused, as ToDevice has no scale for them. As modes are not zero, 0 marks
    // the failure.
    if (context == nullptr || (mode != MM_TEXT && mode != MM_ANISOTROPIC)) return 0;
    int previous = context->map_mode;
    // The extents set earlier are kept; they are ignored in MM_TEXT and count again on return to
    // MM_ANISOTROPIC.
    context->map_mode = mode;
    return previous;
}

} // extern "C"

namespace {

// One body for the four setters below: the member pointer picks the origin or extent to change,
// and both types are built from two numbers.
template<typename T> BOOL SetPair(HDC handle, T ContextObject::* field, LONG x, LONG y, T* r_previous)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    if (context == nullptr) return FALSE;
    // Read before the new value is stored. The caller may pass null if it does not want the old
    // one.
    if (r_previous != nullptr) *r_previous = context->*field;
    context->*field = T { x, y };
    return TRUE;
}

// Whether the pixel's centre lies in the ellipse inscribed in the
// rectangle, and the angle of the centre seen from the ellipse's centre
// (counter-clockwise from the positive x axis, y growing downwards).
struct EllipseShape {
    // The centre and the radii, in device pixels. Both radii must be above zero, as they are
    // divided by; DrawShape turns smaller boxes away first.
    double cx, cy, rx, ry;
    bool Inside(int x, int y) const
    {
        // Half a pixel is added to reach the centre. In a box of 4 by 4, pixel 0,0 gives 0.75² +
        // 0.75² = 1.125 and is outside, while 1,0 gives 0.25² + 0.75² = 0.625 and is inside.
        double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    }
    bool Edge(int x, int y) const
    {
        // An edge pixel is inside but has at least one of its four neighbours outside, which gives
        // a closed outline without tracing the curve.
        return Inside(x, y)
            && (!Inside(x - 1, y) || !Inside(x + 1, y) || !Inside(x, y - 1) || !Inside(x, y + 1));
    }
};

double AngleOf(double cx, double cy, double x, double y)
{
    // The vertical difference is reversed because y grows downwards, so a point straight above the
    // centre is at a quarter turn.
    double angle = std::atan2(cy - y, x - cx);
    // atan2 answers from minus to plus half a turn; negative angles are moved up a full turn so
    // that InSweep can compare them.
    return angle < 0 ? angle + 2 * M_PI : angle;
}

// Whether the angle lies on the counter-clockwise way from start to end.
bool InSweep(double angle, double start, double end)
{
    double sweep = end - start, offset = angle - start;
    // The way may pass angle zero: from 270 to 90 degrees the sweep is -180, made 180, and angle 0
    // has the offset -270, made 90, which lies within it. Equal start and end make a full turn.
    if (sweep <= 0) sweep += 2 * M_PI;
    if (offset < 0) offset += 2 * M_PI;
    return offset <= sweep;
}

// The order matters: the value is the index into the table of names in DrawShape and is passed to
// the printer as a number.
enum class ShapeKind { Ellipse, Pie, Arc };

BOOL DrawShape(HDC handle, ShapeKind kind, int left, int top, int right, int bottom, int x1,
    int y1, int x2, int y2)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    if (context == nullptr) return FALSE;
    static const char* const kNames[] = { "Ellipse", "Pie", "Arc" };
    // Recorded first and with the coordinates as given, so the line appears even when the context
    // has no pixels to draw on.
    if (kind == ShapeKind::Ellipse)
        RecordCall("Ellipse(%d, %d, %d, %d)", left, top, right, bottom);
    else
        RecordCall("%s(%d, %d, %d, %d, %d, %d, %d, %d)", kNames[int(kind)], left, top, right,
            bottom, x1, y1, x2, y2);
    // A printer gets the logical coordinates and does its own drawing.
    if (context->context_kind == ContextKind::Printer)
        return PrinterDrawShape(handle, int(kind), left, top, right, bottom, x1, y1, x2, y2)
            ? TRUE
            : FALSE;
    Pixels pixels;
    // A screen, or a context without pixels, draws nothing and still reports success.
    if (context->context_kind == ContextKind::Screen || !ContextPixels(context, pixels, nullptr))
        return TRUE;
    // Corners may come in any order, so they are sorted before the mapping.
    POINT a = ToDevice(*context, std::min(left, right), std::min(top, bottom));
    POINT b = ToDevice(*context, std::max(left, right), std::max(top, bottom));
    POINT p1 = ToDevice(*context, x1, y1), p2 = ToDevice(*context, x2, y2);
    // Keeps the radii above zero, since Inside divides by them.
    if (b.x - a.x < 1 || b.y - a.y < 1) return TRUE;
    EllipseShape shape { (a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (b.x - a.x) / 2.0,
        (b.y - a.y) / 2.0 };
    double start = AngleOf(shape.cx, shape.cy, p1.x, p1.y);
    double end = AngleOf(shape.cx, shape.cy, p2.x, p2.y);
    // With no brush selected, or one deleted since, the fill is white.
    auto* brush = As<BrushObject>(context->brush, GdiKind::Brush);
    COLORREF fill = brush != nullptr ? brush->color : RGB(255, 255, 255);
    uint32_t fill_pixel = 0xFF000000u | (uint32_t(GetRValue(fill)) << 16)
        | (uint32_t(GetGValue(fill)) << 8) | GetBValue(fill);
    // The null brush leaves the interior as it was, which is not the same as having no brush.
    const bool filled = !IsNullBrush(context->brush);
    // The box is cut to the buffer, so a shape that lies partly outside costs only its visible
    // part.
    for (int y = std::max<LONG>(a.y, 0); y < std::min<LONG>(b.y, pixels.height); y++)
        for (int x = std::max<LONG>(a.x, 0); x < std::min<LONG>(b.x, pixels.width); x++) {
            if (!Writable(context, x, y) || !shape.Inside(x, y)) continue;
            // An ellipse has no end points; the test comes first so that no angle is worked out
            // for it.
            bool in_sweep = kind == ShapeKind::Ellipse
                || InSweep(AngleOf(shape.cx, shape.cy, x + 0.5, y + 0.5), start, end);
            if (!in_sweep) continue;
            // The outline goes before the fill, so a pixel on the edge never gets the brush's
            // colour. An arc has the outline only.
            if (shape.Edge(x, y))
                pixels.Row(y)[x] = 0xFF000000u;
            else if (kind != ShapeKind::Arc && filled)
                pixels.Row(y)[x] = fill_pixel;
        }
    return TRUE;
}

// A pen's colour mixed with a pixel by a binary raster operation: the mode
// less one holds the result for the pen's and the pixel's bits (pen and
// pixel set, pen set alone, pixel set alone, neither) from its highest bit
// down.
uint32_t MixPen(int mode, uint32_t pen, uint32_t pixel)
{
    // R2_COPYPEN is 13, so the table is 12, binary 1100, which gives the pen alone. R2_XORPEN is
    // 7, so the table is 6, binary 0110, which gives the bits set in just one of the two.
    const unsigned table = unsigned(mode - 1);
    uint32_t result = 0;
    if ((table & 8) != 0) result |= pen & pixel;
    if ((table & 4) != 0) result |= pen & ~pixel;
    if ((table & 2) != 0) result |= ~pen & pixel;
    if ((table & 1) != 0) result |= ~pen & ~pixel;
    // The operation would garble the alpha too, so it is replaced and the pixel stays opaque.
    return (result & 0xFFFFFFu) | 0xFF000000u;
}

} // namespace

BOOL win32::PixelRectangle(HDC handle, int left, int top, int right, int bottom)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    if (context == nullptr) return FALSE;
    Pixels pixels;
    // As in DrawShape, having nothing to draw on counts as success.
    if (context->context_kind == ContextKind::Screen || !ContextPixels(context, pixels, nullptr))
        return TRUE;
    POINT a = ToDevice(*context, std::min(left, right), std::min(top, bottom));
    POINT b = ToDevice(*context, std::max(left, right), std::max(top, bottom));
    if (b.x - a.x < 1 || b.y - a.y < 1) return TRUE;
    bool outlined = true;
    COLORREF pen_color = RGB(0, 0, 0);
    // With no pen selected the outline is black, as set above.
    if (context->pen != nullptr) DescribePen(context->pen, outlined, pen_color);
    // Carries no alpha, since MixPen sets it in the result.
    const uint32_t pen = (uint32_t(GetRValue(pen_color)) << 16)
        | (uint32_t(GetGValue(pen_color)) << 8) | GetBValue(pen_color);
    auto* brush = As<BrushObject>(context->brush, GdiKind::Brush);
    const COLORREF fill = brush != nullptr ? brush->color : RGB(255, 255, 255);
    const uint32_t fill_pixel = 0xFF000000u | (uint32_t(GetRValue(fill)) << 16)
        | (uint32_t(GetGValue(fill)) << 8) | GetBValue(fill);
    const bool filled = !IsNullBrush(context->brush);
    for (int y = std::max<LONG>(a.y, 0); y < std::min<LONG>(b.y, pixels.height); y++)
        for (int x = std::max<LONG>(a.x, 0); x < std::min<LONG>(b.x, pixels.width); x++) {
            if (!Writable(context, x, y)) continue;
            // The right and bottom edges are exclusive, so the last column is b.x - 1. A box one
            // or two pixels wide is all edge and has no interior.
            const bool edge = x == a.x || x == b.x - 1 || y == a.y || y == b.y - 1;
            // A reference, because mixing reads the old pixel before writing the new one.
            uint32_t& pixel = pixels.Row(y)[x];
            // Only the outline is mixed by the raster mode; the interior is simply replaced. With
            // a null pen the edge pixels are left alone.
            if (edge && outlined)
                pixel = MixPen(context->mix_mode, pen, pixel);
            else if (!edge && filled)
                pixel = fill_pixel;
        }
    return TRUE;
}

namespace {

uint32_t Read32(const uint8_t* bytes)
{
    // Put together byte by byte, so neither the alignment of the data nor the byte order of the
    // machine matters.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16
        | uint32_t(bytes[3]) << 24;
}

uint16_t Read16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// Counts the records of an enhanced metafile, or answers false when its
// header or a record's size is unsound or it has no end record.
bool WalkEnhancedRecords(const uint8_t* data, size_t size, size_t& r_records)
{
    constexpr uint32_t kHeader = 1, kEnd = 14, kSignature = 0x464D4520;
    // The size is tested first, because the read at offset 40 relies on it.
    if (size < 88 || Read32(data) != kHeader || Read32(data + 40) != kSignature) return false;
    size_t offset = 0, records = 0;
    // Goes on only while a record's type and length, 8 bytes, can be read.
    while (offset + 8 <= size) {
        uint32_t type = Read32(data + offset), length = Read32(data + offset + 4);
        // A length under 8 could stop the walk from moving on, and one beyond the remaining bytes
        // would leave the data. The remainder cannot go below zero, as the offset never passes the
        // size.
        if (length < 8 || length % 4 != 0 || length > size - offset) return false;
        if (records == 0 && type != kHeader) return false;
        records++;
        offset += length;
        // Data after the end record is not looked at, and the end record itself is counted.
        if (type == kEnd) {
            r_records = records;
            return true;
        }
    }
    return false;
}

// The same for a Windows metafile: an 18-byte header, then records whose
// sizes count 16-bit words, ending with the record of function 0.
bool WalkWindowsRecords(const uint8_t* data, size_t size, size_t& r_records)
{
    // The header's 18 bytes must be there before its fields are read; they are the 9 words that
    // its own size field has to state.
    if (size < 18) return false;
    uint16_t type = Read16(data), header_words = Read16(data + 2), version = Read16(data + 4);
    if ((type != 1 && type != 2) || header_words != 9 || (version != 0x100 && version != 0x300))
        return false;
    size_t offset = 18, records = 0;
    while (offset + 6 <= size) {
        // Doubled in 64 bits, so a huge count of words cannot wrap round to a small length that
        // would pass the check.
        uint64_t length = uint64_t(Read32(data + offset)) * 2;
        uint16_t function = Read16(data + offset + 4);
        // The smallest record is 3 words, 6 bytes: its size and its function number.
        if (length < 6 || length > size - offset) return false;
        records++;
        offset += size_t(length);
        if (function == 0) {
            r_records = records;
            return true;
        }
    }
    return false;
}

// Holds both kinds of metafile behind one handle type, with a flag to tell them apart. The data
// must have passed its walk already, as nothing is checked here.
HENHMETAFILE NewMetafile(bool enhanced, const BYTE* data, UINT size, size_t records)
{
    auto* metafile = new (std::nothrow) MetafileObject;
    if (metafile == nullptr) return nullptr;
    metafile->kind = GdiKind::Metafile;
    metafile->enhanced = enhanced;
    metafile->records = records;
    metafile->bytes.assign(data, data + size);
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    return reinterpret_cast<HENHMETAFILE>(Track(metafile));
}

} // namespace

extern "C" {

BOOL WINAPI SetWindowOrgEx(HDC context, int x, int y, LPPOINT r_previous)
{
    // Moves the logical point that maps to the viewport's origin.
    return SetPair(context, &ContextObject::window_origin, x, y, r_previous);
}

BOOL WINAPI SetWindowExtEx(HDC context, int x, int y, LPSIZE r_previous)
{
    // Accepted in any mode but used only in MM_ANISOTROPIC. A zero is stored as well, and ToDevice
    // then does not scale.
    return SetPair(context, &ContextObject::window_extent, x, y, r_previous);
}

BOOL WINAPI SetViewportOrgEx(HDC context, int x, int y, LPPOINT r_previous)
{
    return SetPair(context, &ContextObject::viewport_origin, x, y, r_previous);
}

BOOL WINAPI SetViewportExtEx(HDC context, int x, int y, LPSIZE r_previous)
{
    // The ratio of this extent to the window's is the scale; different signs turn an axis round.
    return SetPair(context, &ContextObject::viewport_extent, x, y, r_previous);
}

BOOL WINAPI LPtoDP(HDC handle, LPPOINT points, int count)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    // A null array is an error only when there are points to convert.
    if (context == nullptr || (points == nullptr && count > 0)) return FALSE;
    // Converts in place, so calling it twice on the same points maps them twice.
    for (int index = 0; index < count; index++)
        points[index] = ToDevice(*context, points[index].x, points[index].y);
    return TRUE;
}

BOOL WINAPI Ellipse(HDC context, int left, int top, int right, int bottom)
{
    // The end points are zeros that the ellipse does not use.
    return DrawShape(context, ShapeKind::Ellipse, left, top, right, bottom, 0, 0, 0, 0);
}

BOOL WINAPI Pie(
    HDC context, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    // The two points give only directions seen from the centre, so their distance does not matter.
    // The pie runs counter-clockwise from the first to the second.
    return DrawShape(context, ShapeKind::Pie, left, top, right, bottom, x1, y1, x2, y2);
}

BOOL WINAPI Arc(
    HDC context, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    // Takes the same points as a pie, but draws only the curve and leaves the interior alone.
    return DrawShape(context, ShapeKind::Arc, left, top, right, bottom, x1, y1, x2, y2);
}

HENHMETAFILE WINAPI SetWinMetaFileBits(
    UINT size, const BYTE* data, HDC, const METAFILEPICT* picture)
{
    size_t records = 0;
    // The whole record chain is walked before anything is kept, so a damaged file gives no handle.
    if (data == nullptr || !WalkWindowsRecords(data, size, records)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The picture's mapping mode and extents go to the call record only; they are not kept with
    // the metafile.
    if (picture != nullptr)
        RecordCall("SetWinMetaFileBits(%u, mm %ld, %ld x %ld)", size, long(picture->mm),
            long(picture->xExt), long(picture->yExt));
    return NewMetafile(false, data, size, records);
}

HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT size, const BYTE* data)
{
    size_t records = 0;
    // On success the walk has also counted the records, which PlayEnhMetaFile reports later.
    if (data == nullptr || !WalkEnhancedRecords(data, size, records)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return NewMetafile(true, data, size, records);
}

BOOL WINAPI PlayEnhMetaFile(HDC handle, HENHMETAFILE metafile_handle, const RECT* rect)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* context = As<ContextObject>(handle, GdiKind::Context);
    auto* metafile = As<MetafileObject>(metafile_handle, GdiKind::Metafile);
    if (context == nullptr || metafile == nullptr || rect == nullptr) return FALSE;
    // Playing leaves a line in the call record and changes no pixels; the line shows which kind of
    // metafile it was and how many records it has.
    RecordCall("PlayEnhMetaFile(%s, %zu records, %ld, %ld, %ld, %ld)",
        metafile->enhanced ? "enhanced" : "windows", metafile->records, long(rect->left),
        long(rect->top), long(rect->right), long(rect->bottom));
    return TRUE;
}

BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE handle)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    auto* metafile = As<MetafileObject>(handle, GdiKind::Metafile);
    if (metafile == nullptr) return FALSE;
    // Erased before the delete, so that the handle is refused from then on.
    Objects().erase(metafile);
    delete metafile;
    return TRUE;
}

void QVWin32RecordGdiCalls(BOOL on)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    g_record_calls = on != FALSE;
    // Emptied both when recording starts and when it stops, so the lines have to be taken before
    // it is switched off.
    CallRecord().clear();
}

size_t QVWin32TakeGdiCalls(char* r_text, size_t size)
{
    std::lock_guard<std::recursive_mutex> hold(DesktopLock());
    size_t length = CallRecord().size();
    if (r_text != nullptr && size > 0) {
        // One byte is kept for the terminator: with a size of 10 and a text of 25, 9 characters
        // are copied and the answer is 25.
        size_t copied = std::min(length, size - 1);
        std::memcpy(r_text, CallRecord().data(), copied);
        r_text[copied] = '\0';
    }
    // The record is emptied even if the text was cut or the buffer was null, so a call with null
    // discards it and a second call cannot fetch the rest.
    CallRecord().clear();
    return length;
}

} // extern "C"
