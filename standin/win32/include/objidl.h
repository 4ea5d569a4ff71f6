/* Data transfer as the engine asks it: moveable global memory, clipboard
 * format ids (the standard ones and names registered from 0xC000 on, the
 * same id for the same name in any case), the data object, its format
 * enumerator and the stream medium, and the OLE clipboard.
 *
 * The OLE clipboard here is the process's own: OleSetClipboard keeps the
 * data object (with a reference) until another replaces it, OleGetClipboard
 * hands it out, and OleFlushClipboard puts a copy of every format it offers
 * in its place, so that what was published stays after its owner goes.
 * Other programs are data objects the test control places
 * (QVWin32TestPlaceClipboard in QVWin32Testing.h). */
#pragma once

#include "unknwn.h"
#include "windows.h"

#ifndef __cplusplus
#error "the data transfer interfaces are C++"
#endif

extern "C" {

/* Global memory: a handle over a block that keeps its size. */
typedef HANDLE HGLOBAL;
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID WINAPI GlobalLock(HGLOBAL memory);
BOOL WINAPI GlobalUnlock(HGLOBAL memory);
SIZE_T WINAPI GlobalSize(HGLOBAL memory);
HGLOBAL WINAPI GlobalFree(HGLOBAL memory);

/* Clipboard formats. */
typedef WORD CLIPFORMAT;
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
#define CF_DSPENHMETAFILE 0x008E
/* The id of a name (compared without case), registering it the first time;
 * 0 for an empty name or when the ids run out. */
UINT WINAPI RegisterClipboardFormatW(LPCWSTR name);
/* The name of a registered id into the buffer (cut to count - 1 units and
 * terminated); the units stored, 0 for an id nobody registered. */
int WINAPI GetClipboardFormatNameW(UINT format, LPWSTR r_name, int count);

#define DVASPECT_CONTENT 1
#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8
#define DATADIR_GET 1
#define DATADIR_SET 2
#define STATFLAG_DEFAULT 0
#define STATFLAG_NONAME 1

#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_FAIL ((HRESULT)0x80004005)
#define DV_E_FORMATETC ((HRESULT)0x80040064)
#define DV_E_LINDEX ((HRESULT)0x80040068)
#define DV_E_TYMED ((HRESULT)0x80040069)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003)
#define DATA_S_SAMEFORMATETC ((HRESULT)0x00040130)
#define CLIPBRD_E_CANT_OPEN ((HRESULT)0x800401D0)
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1)
#endif

typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER;

typedef struct tagDVTARGETDEVICE {
    DWORD tdSize;
} DVTARGETDEVICE;

typedef struct tagFORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
} FORMATETC, *LPFORMATETC;
}

struct IStream;
struct IDataObject;

typedef struct tagSTATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
} STATSTG;

typedef struct tagSTGMEDIUM {
    DWORD tymed;
    union {
        HGLOBAL hGlobal;
        IStream* pstm;
    };
    IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

inline constexpr IID IID_IDataObject = { 0x0000010E, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
inline constexpr IID IID_IEnumFORMATETC = { 0x00000103, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
inline constexpr IID IID_IStream = { 0x0000000C, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

/* A stream medium: as far as readers of clipboard data go. */
struct IStream : IUnknown {
    virtual HRESULT Read(void* r_buffer, ULONG count, ULONG* r_read) = 0;
    virtual HRESULT Stat(STATSTG* r_stat, DWORD flags) = 0;

protected:
    ~IStream() = default;
};

struct IEnumFORMATETC : IUnknown {
    virtual HRESULT Next(ULONG count, FORMATETC* r_formats, ULONG* r_fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** r_clone) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

/* The advise sink and its enumerator are never made: the names are for the
 * signatures. */
struct IAdviseSink;
struct IEnumSTATDATA;

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* r_medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* x_medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* r_format) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** r_enumerator) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* r_connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** r_enumerator) = 0;

protected:
    ~IDataObject() = default;
};

extern "C" {
/* Frees a medium: its global memory or its stream's reference, or releases
 * pUnkForRelease in their place when it is set. */
void WINAPI ReleaseStgMedium(STGMEDIUM* medium);

/* The OLE clipboard (see the top of this file). OleSetClipboard with null
 * empties it. OleIsCurrentClipboard answers S_OK for the data object last
 * set, S_FALSE otherwise. */
HRESULT WINAPI OleSetClipboard(IDataObject* data_object);
HRESULT WINAPI OleGetClipboard(IDataObject** r_data_object);
HRESULT WINAPI OleIsCurrentClipboard(IDataObject* data_object);
HRESULT WINAPI OleFlushClipboard(void);
}
