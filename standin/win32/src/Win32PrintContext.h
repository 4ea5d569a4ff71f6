// What the printer device contexts (Win32Printing.cpp) share with GDI
// (Win32Gdi.cpp): a printer context is a device context of GDI's, so its
// mapping, colours, brush and clip are GDI's; its page, pens and paths are
// the printing file's.
#pragma once

#include "Win32Desktop.h"

#include "windows.h"
#include "wingdi.h"

namespace win32 {

// GDI's side.
HDC NewPrinterContext();
bool IsPrinterContext(HDC context);
// Logical to device coordinates by the context's mapping.
POINT PrinterContextToDevice(HDC context, LONG x, LONG y);
// The context's selected brush colour (false for none), text and
// background colours, background mode and clip (false for none).
bool PrinterContextBrush(HDC context, COLORREF& r_color);
void PrinterContextColors(HDC context, COLORREF& r_text, COLORREF& r_background, int& r_mode);
bool PrinterContextClip(HDC context, Region& r_clip);
void PrinterContextSetBrush(HDC context, HBRUSH brush);
HBRUSH PrinterContextGetBrush(HDC context);
bool IsBrushObject(HGDIOBJ object);
// The font selected into the context, or null.
HGDIOBJ PrinterContextFont(HDC context);
// Adds a line to the call log the test control reads.
void RecordGdiLine(const char* line);

// The printing side, called by GDI for printer contexts.
void PrinterContextDeleted(HDC context);
int PrinterDeviceCaps(HDC context, int index);
// Pens and the stock objects the printing file makes: selects one into a
// printer context (true, with the previous object), or answers false.
bool PrinterSelectObject(HDC context, HGDIOBJ object, HGDIOBJ& r_previous);
// Ellipse (kind 0), Pie (1) and Arc (2) on a printer context's page, the
// arc's ends where the radials through the two points cross the ellipse.
bool PrinterDrawShape(HDC context, int kind, int left, int top, int right, int bottom, int x1,
    int y1, int x2, int y2);
// Stretches pixels (opaque, top-down rows of width 32-bit words) from a
// source rectangle onto a printer context's page.
bool PrinterStretchPixels(HDC context, int x, int y, int width, int height, const uint32_t* pixels,
    int pixels_width, int pixels_height, ptrdiff_t stride, int sx, int sy, int source_width,
    int source_height);
// Whether the object is the stock null brush.
bool IsNullBrush(HGDIOBJ object);
// Whether the object is a pen, and the colour it draws with (false in
// r_drawn for the null pen or a pen of style PS_NULL).
bool DescribePen(HGDIOBJ object, bool& r_drawn, COLORREF& r_color);
// A rectangle on a context of pixels (a memory or window context), as
// Rectangle draws it there.
BOOL PixelRectangle(HDC context, int left, int top, int right, int bottom);
// Deletes a pen; false for anything else.
bool DeletePrinterObject(HGDIOBJ object);

} // namespace win32
