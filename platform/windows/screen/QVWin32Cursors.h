// Cursors of the Windows screen: the standard cursors as system cursor ids,
// cursors and icons made from 32-bit image bitmaps.
#pragma once

#include <stdint.h>

struct QVImageBitmap;

// A cursor the screen hands out: none, a system cursor by id, or a cursor
// handle made from an image.
struct QVCursor {
    enum Kind : uint32_t { kNone = 0, kSystem = 1, kImage = 2 };
    uint32_t kind { kNone };
    uintptr_t value { 0 };
};

// The system cursor id that stands for the standard cursor (0 for cursor 0,
// which shows none, and for an index past the table).
uint32_t QVWin32StandardCursorId(uint32_t index);
// An icon (a cursor with the hot spot) of width x height from the bitmap's
// straight-alpha pixels, scaled to that size; false when a step fails.
bool QVWin32CreateIconFromBitmap(const QVImageBitmap& bitmap, uint32_t width, uint32_t height,
    bool cursor, int32_t hot_x, int32_t hot_y, void*& r_handle);
