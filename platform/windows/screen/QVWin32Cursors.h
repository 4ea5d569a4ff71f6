// Cursors of the Windows screen: the standard cursors as system cursor ids,
// cursors and icons made from 32-bit image bitmaps.
#pragma once

#include <stdint.h>

#include "QVScreen.h"

struct QVImageBitmap;

// The screen's cursors (QVCursor) hold a system cursor id or, made from an
// image, the icon handle in value.

// The system cursor id that stands for the standard cursor (0 for cursor 0,
// which shows none, and for an index past the table).
uint32_t QVWin32StandardCursorId(uint32_t index);
// An icon (a cursor with the hot spot) of width x height from the bitmap's
// straight-alpha pixels, scaled to that size; false when a step fails.
bool QVWin32CreateIconFromBitmap(const QVImageBitmap& bitmap, uint32_t width, uint32_t height,
    bool cursor, int32_t hot_x, int32_t hot_y, void*& r_handle);
