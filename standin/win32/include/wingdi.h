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

#ifndef QV_WIN32_RECT_DEFINED
#define QV_WIN32_RECT_DEFINED
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
#endif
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

#ifdef __cplusplus
}
#endif
