// The Windows screen's cursors: the standard table, setting a cursor,
// cursors made from image bitmaps and freeing them.

#include "QVWin32Cursors.h"

#include "QVWin32Screen.h"

#include "QVDispatcher.h"
#include "QVImage.h"
#include "QVImageBitmap.h"
#include "QVImageEditor.h"

#include <windows.h>
#include <wingdi.h>

#include <new>

namespace {

// Fills the screen's cursor slots and turns pictures into Windows cursor handles. Every QVCursor
// made here has a kind that says how to read its value: a stock cursor's resource id, a handle the
// record owns, or nothing. ResetCursors sets the conversion limits first, then gives each index an
// image's cursor or a stock one. SetCursor and FreeCursor branch on that same kind, so kind and
// value must change together.
constexpr uint32_t kStandardCursorCount = 29;

// Premultiplies a straight-alpha pixel.
uint32_t Premultiplied(uint32_t pixel)
{
    uint32_t alpha = pixel >> 24;
    auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
    return alpha << 24 | scale((pixel >> 16) & 0xFF) << 16 | scale((pixel >> 8) & 0xFF) << 8
        | scale(pixel & 0xFF);
}

} // namespace

// Returns the resource id that SetCursor later passes to LoadCursorA. Index 0 and indexes from 29
// up give 0, which ResetCursors stores as kNone; the unlisted ones between, such as 1 or 8, get
// the arrow.
uint32_t QVWin32StandardCursorId(uint32_t index)
{
    switch (index) {
    case 6:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        return 32514; // wait
    case 7:
    case 13:
        return 32515; // cross
    case 9:
        return 32513; // I-beam
    case 15:
        return 32651; // help
    case 27:
    case 28:
        return 32640; // size
    default:
        return index == 0 || index >= kStandardCursorCount ? 0 : 32512; // arrow
    }
}

// On success the caller owns r_handle and must release it with DestroyIcon; on failure it is null.
// The hot spot counts only when cursor is true.
bool QVWin32CreateIconFromBitmap(const QVImageBitmap& bitmap, uint32_t width, uint32_t height,
    bool cursor, int32_t hot_x, int32_t hot_y, void*& r_handle)
{
    r_handle = nullptr;
    if (width == 0 || height == 0 || bitmap.width == 0 || bitmap.height == 0 || bitmap.pixels == nullptr)
        return false;
    BITMAPV4HEADER header = {};
    header.bV4Size = sizeof header;
    header.bV4Width = LONG(width);
    // A negative height makes the section top-down, so row y starts at y * width in the loop
    // below.
    header.bV4Height = -LONG(height);
    header.bV4Planes = 1;
    header.bV4BitCount = 32;
    header.bV4V4Compression = BI_BITFIELDS;
    header.bV4RedMask = 0x00FF0000u;
    header.bV4GreenMask = 0x0000FF00u;
    header.bV4BlueMask = 0x000000FFu;
    header.bV4AlphaMask = 0xFF000000u;
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (color == nullptr) return false;
    // Nearest pixels, as an unfiltered scaled drawing takes them.
    auto* out = static_cast<uint32_t*>(bits);
    // Scales by integer division: from 32 source rows to 16, y = 5 reads row 10. The 64-bit
    // products keep large sizes from overflowing, and stride counts bytes, hence the byte pointer.
    for (uint32_t y = 0; y < height; y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(bitmap.pixels) + size_t(bitmap.stride) * (uint64_t(y) * bitmap.height / height));
        for (uint32_t x = 0; x < width; x++)
            out[size_t(y) * width + x] = Premultiplied(row[uint64_t(x) * bitmap.width / width]);
    }
    HBITMAP mask = CreateBitmap(int(width), int(height), 1, 1, nullptr);
    ICONINFO info = {};
    info.fIcon = cursor ? FALSE : TRUE;
    info.xHotspot = cursor ? DWORD(hot_x) : 0;
    info.yHotspot = cursor ? DWORD(hot_y) : 0;
    info.hbmMask = mask;
    info.hbmColor = color;
    HICON icon = mask != nullptr ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it
    // succeeded.
    DeleteObject(color);
    if (mask != nullptr) DeleteObject(mask);
    r_handle = icon;
    return icon != nullptr;
}

void QVWin32Screen::ResetCursors()
{
    // What the image-to-cursor conversion may make: large colour cursors
    // from 5.1 on a deep enough screen, the system's size and two colours
    // before; alpha from 5.0.
    OSVERSIONINFOA version {};
    version.dwOSVersionInfoSize = sizeof version;
    uint32_t system = 0x0A00;
    // Packs the version for comparison, 5.1 becoming 0x0501. If the call fails, 0x0A00 stays and
    // the newer limits apply.
    if (GetVersionExA(&version)) system = version.dwMajorVersion << 8 | (version.dwMinorVersion & 0xFF);
    QVCursorLimits limits;
    if (system >= 0x0501) {
        limits.max_size = 128;
        limits.colour = GetDepth() >= 24;
    } else {
        limits.max_size = uint32_t(GetSystemMetrics(SM_CXCURSOR));
        limits.colour = false;
    }
    limits.alpha = system >= 0x0500;
    limits.black_and_white = !limits.colour;
    SetCursorLimits(limits);

    // Stacks forget the standard cursors they showed: the table is new. An
    // image of an open stack whose id is a cursor's index replaces it.
    QVDispatcher* dispatcher = QVDispatcherGet();
    for (uint32_t index = 0; index < kStandardCursorCount; index++) {
        if (dispatcher != nullptr) {
            auto* image = static_cast<QVImage*>(
                dispatcher->FindObjectByTypeAndId(kQVObjectTypeImage, index));
            if (image != nullptr) {
                // When no cursor can be made from the image, control falls through to the standard
                // one.
                if (QVCursor* made = QVImageMakeCursor(*image)) {
                    SetCursorForId(index, made);
                    continue;
                }
            }
        }
        auto* cursor = new (std::nothrow) QVCursor;
        if (cursor == nullptr) {
            // A null entry is acceptable to SetCursor, which shows no cursor for it.
            SetCursorForId(index, nullptr);
            continue;
        }
        uint32_t id = QVWin32StandardCursorId(index);
        cursor->kind = id != 0 ? QVCursor::kSystem : QVCursor::kNone;
        cursor->value = id;
        SetCursorForId(index, cursor);
    }
}

// The leading :: reaches the Windows function, which this method's name would otherwise hide.
void QVWin32Screen::SetCursor(QVDrawable*, QVCursor* cursor)
{
    if (cursor == nullptr || cursor->kind == QVCursor::kNone)
        ::SetCursor(nullptr);
    else if (cursor->kind == QVCursor::kSystem)
        ::SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(cursor->value)));
    else
        ::SetCursor(reinterpret_cast<HCURSOR>(cursor->value));
}

QVCursor* QVWin32Screen::CreateCursor(QVImageBitmap* bitmap, int32_t hot_x, int32_t hot_y)
{
    if (bitmap == nullptr) return nullptr;
    void* handle = nullptr;
    // Passing the bitmap's own size makes the scaling one to one.
    if (!QVWin32CreateIconFromBitmap(*bitmap, bitmap->width, bitmap->height, true, hot_x, hot_y, handle))
        return nullptr;
    auto* cursor = new (std::nothrow) QVCursor;
    if (cursor == nullptr) {
        // No record owns the handle yet, so it would leak without this.
        DestroyIcon(static_cast<HICON>(handle));
        return nullptr;
    }
    cursor->kind = QVCursor::kImage;
    cursor->value = reinterpret_cast<uintptr_t>(handle);
    // The picture and hot spot stay with it, as the headless screen's
    // record keeps them.
    cursor->hot_x = hot_x;
    cursor->hot_y = hot_y;
    // A failed copy is tolerated: the handle has its own picture, and FreeCursor checks for null.
    if (!QVImageBitmapCopy(bitmap, cursor->bitmap)) cursor->bitmap = nullptr;
    return cursor;
}

void QVWin32Screen::FreeCursor(QVCursor* cursor)
{
    if (cursor == nullptr) return;
    // A freed cursor that shows is replaced by none.
    if (cursor->kind == QVCursor::kImage) {
        auto handle = reinterpret_cast<HCURSOR>(cursor->value);
        // Windows forbids destroying a cursor in use, so it is taken off the screen first. Stock
        // cursors are shared and skip this block.
        if (GetCursor() == handle) ::SetCursor(nullptr);
        DestroyIcon(handle);
    }
    if (cursor->bitmap != nullptr) QVImageBitmapDestroy(cursor->bitmap);
    delete cursor;
}
