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

/* The metrics of the non-client area: its interface fonts are "Segoe UI" at
 * a height of -12, its sizes the standard ones. */
typedef struct tagNONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
} NONCLIENTMETRICSW, *LPNONCLIENTMETRICSW;
#define SPI_GETNONCLIENTMETRICS 0x0029
/* SPI_GETNONCLIENTMETRICS fills a NONCLIENTMETRICSW whose cbSize (and
 * size argument) is its size; every other action answers FALSE. */
BOOL WINAPI SystemParametersInfoW(UINT action, UINT parameter, LPVOID data, UINT flags);

/* A new font object holding a copy of the logical font; null (with
 * ERROR_INVALID_PARAMETER) for a null pointer. */
HFONT WINAPI CreateFontIndirectW(const LOGFONTW* logical_font);
/* For a font: with a null buffer, the size of a LOGFONTW; otherwise copies
 * as many bytes of it as the buffer holds (at most the whole record) and
 * answers that count. 0 for a handle that is not a live font. */
int WINAPI GetObjectW(HGDIOBJ object, int buffer_size, LPVOID buffer);
/* Destroys a font object; FALSE for a handle that is not one. */
BOOL WINAPI DeleteObject(HGDIOBJ object);

/* Font files: each face of the file joins the faces the fonts of this
 * process resolve to, counted per file (adding a file twice needs two
 * removals). Only this process sees them, with or without FR_PRIVATE: no
 * other program shares the stand-in's fonts. AddFontResourceExW answers the
 * number of faces the file holds, 0 (ERROR_FILE_NOT_FOUND or
 * ERROR_INVALID_DATA) when it is missing or no font file;
 * RemoveFontResourceExW answers FALSE for a file that was not added. */
#define FR_PRIVATE 0x10
#define FR_NOT_ENUM 0x20
int WINAPI AddFontResourceExW(LPCWSTR path, DWORD flags, LPVOID reserved);
BOOL WINAPI RemoveFontResourceExW(LPCWSTR path, DWORD flags, LPVOID reserved);
/* The family the face of the font selected into the context resolves to:
 * a family of an added font file, a core face under its own name (the
 * system's fonts stand in for it), else fontconfig's match. Copies at most
 * count - 1 units and a zero and answers the units copied with the zero;
 * with a null buffer, the units the whole name needs with its zero. 0 for a
 * context without a font. */
int WINAPI GetTextFaceW(HDC context, int count, LPWSTR face);
/* The character set of the font selected into the context: the logical
 * font's own unless it is DEFAULT_CHARSET; then that of the font its face
 * resolves to: ANSI_CHARSET for a font that covers English, else the first
 * of Japanese, Korean, simplified and traditional Chinese, Russian, Greek,
 * Hebrew, Arabic and Thai that it covers, else ANSI_CHARSET. DEFAULT_CHARSET
 * for a context without a font. */
#define ANSI_CHARSET 0
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
int WINAPI GetTextCharset(HDC context);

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
#define BI_BITFIELDS 3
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

/* What GetObjectW answers for a bitmap. */
typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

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
typedef struct HENHMETAFILE__* HENHMETAFILE;

/* The 108-byte header of a DIB section with its channel masks; the
 * stand-in reads the fields BITMAPINFOHEADER has and ignores the rest. */
typedef LONG FXPT2DOT30;
typedef struct tagCIEXYZ {
    FXPT2DOT30 ciexyzX;
    FXPT2DOT30 ciexyzY;
    FXPT2DOT30 ciexyzZ;
} CIEXYZ;
typedef struct tagCIEXYZTRIPLE {
    CIEXYZ ciexyzRed;
    CIEXYZ ciexyzGreen;
    CIEXYZ ciexyzBlue;
} CIEXYZTRIPLE;
typedef struct {
    DWORD bV4Size;
    LONG bV4Width;
    LONG bV4Height;
    WORD bV4Planes;
    WORD bV4BitCount;
    DWORD bV4V4Compression;
    DWORD bV4SizeImage;
    LONG bV4XPelsPerMeter;
    LONG bV4YPelsPerMeter;
    DWORD bV4ClrUsed;
    DWORD bV4ClrImportant;
    DWORD bV4RedMask;
    DWORD bV4GreenMask;
    DWORD bV4BlueMask;
    DWORD bV4AlphaMask;
    DWORD bV4CSType;
    CIEXYZTRIPLE bV4Endpoints;
    DWORD bV4GammaRed;
    DWORD bV4GammaGreen;
    DWORD bV4GammaBlue;
} BITMAPV4HEADER, *LPBITMAPV4HEADER;

#define MM_TEXT 1
#define MM_ANISOTROPIC 8
typedef struct tagMETAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HANDLE hMF;
} METAFILEPICT, *LPMETAFILEPICT;

HDC WINAPI CreateCompatibleDC(HDC context);
BOOL WINAPI DeleteDC(HDC context);
/* Bits are zeroed; r_bits receives the first byte of the first row in
 * memory (the bottom row for a positive height). The header is a
 * BITMAPINFOHEADER or a BITMAPV4HEADER (its size says which; the colour
 * table follows it). 32-bit sections are drawn into and read as pixels;
 * 1-bit sections (rows padded to 32 bits, most significant bit first, two
 * colours) are read by blits through their colour table, and drawing into
 * them changes nothing. */
HBITMAP WINAPI CreateDIBSection(
    HDC context, const BITMAPINFO* info, UINT usage, void** r_bits, HANDLE section, DWORD offset);
/* A bottom-up bitmap of one plane, 1 or 32 bits a pixel, zeroed unless bits
 * are given (rows padded to 16 bits for 1 bit a pixel, as the system takes
 * them). */
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bit_count, const void* bits);
/* A device bitmap of the header's size (32 bits a pixel, top down); with
 * CBM_INIT its pixels are the bits, 32-bit rows laid out as the info's
 * header says (top down for a negative height). Null with
 * ERROR_INVALID_PARAMETER for a missing header, an empty size, or bits of
 * another depth. */
#define CBM_INIT 0x04
HBITMAP WINAPI CreateDIBitmap(HDC context, const BITMAPINFOHEADER* header, DWORD init,
    const void* bits, const BITMAPINFO* info, UINT usage);
/* A bitmap compatible with any context here: 32 bits a pixel, top down,
 * cleared to 0. */
HBITMAP WINAPI CreateCompatibleBitmap(HDC context, int width, int height);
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

/* Mapping of logical to device coordinates: MM_TEXT (the identity after the
 * origins) or MM_ANISOTROPIC (window and viewport extents scale). Only
 * LPtoDP and the shapes below apply it; the blits and FillRect take device
 * coordinates. */
int WINAPI SetMapMode(HDC context, int mode);
BOOL WINAPI SetWindowOrgEx(HDC context, int x, int y, LPPOINT r_previous);
BOOL WINAPI SetWindowExtEx(HDC context, int x, int y, LPSIZE r_previous);
BOOL WINAPI SetViewportOrgEx(HDC context, int x, int y, LPPOINT r_previous);
BOOL WINAPI SetViewportExtEx(HDC context, int x, int y, LPSIZE r_previous);
BOOL WINAPI LPtoDP(HDC context, LPPOINT points, int count);

/* Shapes with the context's brush (white when none is selected) inside and
 * a black pen of one pixel round them, inside the bounding rectangle
 * without its right column and bottom row. Pie and Arc go counter-clockwise
 * from the radial through the first point to the radial through the second. */
BOOL WINAPI Ellipse(HDC context, int left, int top, int right, int bottom);
BOOL WINAPI Pie(HDC context, int left, int top, int right, int bottom, int x1, int y1, int x2,
    int y2);
BOOL WINAPI Arc(HDC context, int left, int top, int right, int bottom, int x1, int y1, int x2,
    int y2);

/* Stock objects: the null brush (shapes drawn with it leave their inside)
 * and the null pen (printer contexts only). */
#define NULL_BRUSH 5
#define NULL_PEN 8
HGDIOBJ WINAPI GetStockObject(int object);

/* The mix of a pen with the pixels it lands on (R2_COPYPEN when none was
 * set): the binary raster operations of the pen P and the destination D. */
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
/* Answers the previous mode, 0 for another handle or a mode out of range. */
int WINAPI SetROP2(HDC context, int mode);
int WINAPI GetROP2(HDC context);
/* On a printer context, with its pen and brush (winspool.h). On a pixel
 * context (memory or window), the inside (without the outline) filled with
 * the context's brush (white when none is selected, nothing for the null
 * brush) and an outline one pixel wide in the selected pen's colour (black
 * for the default pen) along the rectangle without its right column and
 * bottom row, the outline mixed with the pixels by the context's SetROP2
 * mode: R2_NOT drawn twice leaves the pixels as they were. A screen
 * context draws nothing. */
BOOL WINAPI Rectangle(HDC context, int left, int top, int right, int bottom);

/* Metafiles: a Windows metafile (after its placeable header) or an enhanced
 * metafile becomes a handle when its header and every record's size are
 * sound; playing one walks its records into the rectangle (the stand-in
 * draws none of them: the test control's call record says what was
 * played). */
HENHMETAFILE WINAPI SetWinMetaFileBits(
    UINT size, const BYTE* data, HDC reference, const METAFILEPICT* picture);
HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT size, const BYTE* data);
BOOL WINAPI PlayEnhMetaFile(HDC context, HENHMETAFILE metafile, const RECT* rect);
BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE metafile);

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
