/* The print spooler and printer device contexts of the Windows stand-in.
 * Printers are the destinations of the print system (the server named by
 * CUPS_SERVER, else the system's); when it names none, one virtual printer,
 * "PDF File", writes each document to the output file its DOCINFO names.
 * A printer device context draws at 300 dots per inch onto a PDF page of
 * the chosen paper; EndDoc writes the document to the DOCINFO output when
 * one is named, else sends it to the printer's queue as one PDF job (a
 * queue that refuses it fails EndDoc). Pens, paths and the drawing calls
 * below act only on printer contexts; brushes and regions are GDI's. */
#pragma once

#include "windows.h"
#include "wingdi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

typedef struct _devicemodeW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength;
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
} DEVMODEW, *PDEVMODEW, *LPDEVMODEW;

#define DM_SPECVERSION 0x0401
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_SCALE 0x00000010
#define DM_COPIES 0x00000100
#define DM_COLOR 0x00000800
#define DM_DUPLEX 0x00001000
#define DM_COLLATE 0x00008000

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A4 9
#define DMPAPER_USER 256

#define DM_OUT_BUFFER 2
#define DM_IN_BUFFER 8

#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_DUPLEX 7
#define DC_COPIES 18
#define DC_COLLATE 22
#define DC_COLORDEVICE 32

#define SP_ERROR (-1)
#define IDOK 1
#define ERROR_INVALID_PRINTER_NAME 1801

#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ACCESS_USE 0x00000008

typedef struct _PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
} PRINTER_INFO_4W;

typedef struct _PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    DWORD DesiredAccess;
} PRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

typedef struct _DOCINFOW {
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
} DOCINFOW;

/* Level 4 only: the names, then their texts, in the buffer. */
BOOL WINAPI EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size,
    LPDWORD r_needed, LPDWORD r_returned);
BOOL WINAPI GetDefaultPrinterW(LPWSTR buffer, LPDWORD x_size);
BOOL WINAPI OpenPrinterW(LPWSTR name, HANDLE* r_printer, LPPRINTER_DEFAULTSW defaults);
BOOL WINAPI ClosePrinter(HANDLE printer);
/* Mode 0: the record's size. DM_OUT_BUFFER fills the record with the
 * printer's defaults, merged with the input record under DM_IN_BUFFER (its
 * length must be its dmSize plus dmDriverExtra, its dmSize the stand-in's);
 * the driver bytes hold the paper's media name. */
LONG WINAPI DocumentPropertiesW(
    HWND window, HANDLE printer, LPWSTR name, PDEVMODEW r_output, PDEVMODEW input, DWORD mode);
/* DC_PAPERS: WORD codes; DC_PAPERSIZE: POINT sizes in tenths of a
 * millimetre; the other queries answer their count or flag. */
int WINAPI DeviceCapabilitiesW(
    LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW* mode);

HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* mode);
HDC WINAPI CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* mode);
int WINAPI StartDocW(HDC context, const DOCINFOW* info);
int WINAPI StartPage(HDC context);
int WINAPI EndPage(HDC context);
int WINAPI EndDoc(HDC context);
int WINAPI AbortDoc(HDC context);

#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

/* Pens and drawing on printer contexts. */
#define PS_SOLID 0
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_GEOMETRIC 0x00010000
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_MASK 0x0000F000

#define BS_SOLID 0
#define BS_NULL 1
#define BS_PATTERN 3


#define ALTERNATE 1
#define WINDING 2

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH;

typedef void* HPEN;

HPEN WINAPI ExtCreatePen(
    DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count, const DWORD* styles);
BOOL WINAPI MoveToEx(HDC context, int x, int y, LPPOINT r_previous);
BOOL WINAPI LineTo(HDC context, int x, int y);
BOOL WINAPI Polyline(HDC context, const POINT* points, int count);
BOOL WINAPI Polygon(HDC context, const POINT* points, int count);
BOOL WINAPI RoundRect(
    HDC context, int left, int top, int right, int bottom, int ellipse_width, int ellipse_height);
int WINAPI SetPolyFillMode(HDC context, int mode);
/* Text at its baseline in the selected font (its face, weight and slant;
 * a negative height is the em size, a positive one the cell height) and
 * the text colour; an opaque background fills the text's box first. The
 * PDF page embeds the face. */
BOOL WINAPI TextOutW(HDC context, int x, int y, LPCWSTR text, int count);
/* 32-bit pixels (BI_RGB, the top byte ignored) or, on a printer that
 * answers CHECKJPEGFORMAT, JPEG data (BI_JPEG, biSizeImage bytes), which
 * the PDF page keeps as it is. */
#define BI_JPEG 4
int WINAPI StretchDIBits(HDC context, int x, int y, int width, int height, int sx, int sy,
    int source_width, int source_height, const void* bits, const BITMAPINFO* info, UINT usage,
    DWORD rop);
/* Printer escapes: QUERYESCSUPPORT (its input an int escape code) answers
 * 1 for CHECKJPEGFORMAT, unless the test control makes "CHECKJPEGFORMAT"
 * fail; CHECKJPEGFORMAT writes a DWORD 1 for data that starts as JPEG
 * data does, else 0. Other escapes answer 0. */
#define QUERYESCSUPPORT 8
#define CHECKJPEGFORMAT 4119
int WINAPI ExtEscape(
    HDC context, int escape, int input_size, LPCSTR input, int output_size, LPSTR output);

#ifdef __cplusplus
}
#endif
