/* GDI fonts as far as the graphics layer reads them: a font handle made from
 * a logical font, and the logical font read back from the handle. The
 * stand-in's font object holds the LOGFONTW only; matching it to a font file
 * is the text stand-in's work, which reads the logical font through
 * GetObjectW as the platform's callers do. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HFONT__* HFONT;

typedef void* HGDIOBJ;

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_BLACK 900

#define DEFAULT_CHARSET 1

typedef struct tagLOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;

/* A new font object holding a copy of the logical font; null (with
 * ERROR_INVALID_PARAMETER) for a null pointer. */
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* logical_font);
/* For a font: with a null buffer, the size of a LOGFONTW; otherwise copies
 * as many bytes of it as the buffer holds (at most the whole record) and
 * answers that count. 0 for a handle that is not a live font. */
int WINAPI GetObjectW(HGDIOBJ object, int buffer_size, LPVOID buffer);
/* Destroys a font object; FALSE for a handle that is not one. */
BOOL WINAPI DeleteObject(HGDIOBJ object);

/* Device contexts, bitmaps, brushes and regions. A context draws into a
 * window's pixel surface (GetDC, BeginPaint: clipped to the update region
 * while painting), into the bitmap selected into a memory context, or reads
 * the composited desktop (GetDC(NULL)). Bitmaps are 32-bit DIB sections
 * (other depths are refused), top-down for a negative height. Regions are
 * kept as bands of rectangles, as the platform keeps them, so that
 * GetRegionData answers the platform's form. BitBlt and StretchBlt take the
 * raster operations of the 16 two-operand inks (CAPTUREBLT is accepted and
 * changes nothing); StretchBlt samples the nearest pixel. */
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFF
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define BLACKNESS 0x00000042
#define NOTSRCERASE 0x001100A6
#define NOTSRCCOPY 0x00330008
#define SRCERASE 0x00440328
#define DSTINVERT 0x00550009
#define SRCINVERT 0x00660046
#define SRCAND 0x008800C6
#define MERGEPAINT 0x00BB0226
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define WHITENESS 0x00FF0062
#define CAPTUREBLT 0x40000000
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define ERROR 0
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
#define RDH_RECTANGLES 1
#define OPAQUE 2
#define TRANSPARENT 1

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;
typedef struct _RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    RECT rcBound;
} RGNDATAHEADER;
typedef struct _RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
} RGNDATA, *LPRGNDATA;
typedef struct tagXFORM XFORM;

HDC WINAPI CreateCompatibleDC(HDC context);
BOOL WINAPI DeleteDC(HDC context);
/* Bits are zeroed; r_bits receives the first byte of the first row in
 * memory (the bottom row for a positive height). */
HBITMAP WINAPI CreateDIBSection(
    HDC context, const BITMAPINFO* info, UINT usage, void** r_bits, HANDLE section, DWORD offset);
/* A bitmap into a memory context, a region as the clip (a copy), a brush
 * or a font; answers the object it replaced (bitmaps, brushes, fonts). */
HGDIOBJ WINAPI SelectObject(HDC context, HGDIOBJ object);
int WINAPI SelectClipRgn(HDC context, HRGN region);
/* 1 with a copy of the clip region, 0 when the context has none. */
int WINAPI GetClipRgn(HDC context, HRGN x_region);
int WINAPI GetDeviceCaps(HDC context, int index);
BOOL WINAPI BitBlt(
    HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL WINAPI StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx,
    int sy, int source_width, int source_height, DWORD rop);
/* Rows of the bitmap as 32-bit pixels, top-down for a negative height in the
 * header; answers the rows copied. */
int WINAPI GetDIBits(HDC context, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
    LPBITMAPINFO info, UINT usage);
COLORREF WINAPI GetPixel(HDC context, int x, int y);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
int WINAPI FillRect(HDC context, const RECT* rect, HBRUSH brush);
int WINAPI SetBkMode(HDC context, int mode);
COLORREF WINAPI SetBkColor(HDC context, COLORREF color);
COLORREF WINAPI SetTextColor(HDC context, COLORREF color);
BOOL WINAPI GdiFlush(void);

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
int WINAPI CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);
int WINAPI OffsetRgn(HRGN region, int dx, int dy);
int WINAPI GetRgnBox(HRGN region, LPRECT r_rect);
BOOL WINAPI PtInRegion(HRGN region, int x, int y);
BOOL WINAPI EqualRgn(HRGN first, HRGN second);
/* The transform must be null; the rectangles may overlap and come in any
 * order. */
HRGN WINAPI ExtCreateRegion(const XFORM* transform, DWORD size, const RGNDATA* data);
/* With a null buffer or too small a size, the size needed. */
DWORD WINAPI GetRegionData(HRGN region, DWORD size, LPRGNDATA r_data);

#ifdef __cplusplus
}
#endif
