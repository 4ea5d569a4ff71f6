/* OLE automation: the variant type, dispatch parameters and exception
 * records, the IDispatch interface, and the variant operations the engine
 * calls. VariantChangeType converts to text only (VT_BSTR), which is all the
 * engine asks of it; a number becomes its shortest decimal form of at most
 * 15 significant digits, in the C locale. */
#pragma once

#include "oleauto.h"
#include "unknwn.h"
#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef LONG SCODE;
typedef LONG DISPID;
typedef unsigned short USHORT;


enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
};

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
/* VariantChangeType: booleans become "True" and "False" in place of -1 and 0. */
#define VARIANT_ALPHABOOL 0x2

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4

#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006)
#define DISP_E_NONAMEDARGS ((HRESULT)0x80020007)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000E)
#define TYPE_E_ELEMENTNOTFOUND ((HRESULT)0x8002802B)

#ifdef __cplusplus
struct IDispatch;
#else
typedef struct IDispatch IDispatch;
#endif

typedef struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        BYTE bVal;
        short iVal;
        USHORT uiVal;
        signed char cVal;
        int intVal;
        UINT uintVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
#ifdef __cplusplus
        IUnknown* punkVal;
#else
        void* punkVal;
#endif
        IDispatch* pdispVal;
    };
} VARIANT, VARIANTARG;

typedef struct tagDISPPARAMS {
    VARIANTARG* rgvarg; /* the arguments, the last one first */
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

typedef struct tagEXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    SCODE scode;
} EXCEPINFO;

void WINAPI VariantInit(VARIANTARG* variant);
/* Frees what the variant holds (a BSTR, a reference) and empties it. */
HRESULT WINAPI VariantClear(VARIANTARG* variant);
HRESULT WINAPI VariantCopy(VARIANTARG* r_destination, const VARIANTARG* source);
/* Only VT_BSTR (and the source's own type) can be asked for; the destination
 * may be the source. */
HRESULT WINAPI VariantChangeType(VARIANTARG* r_destination, const VARIANTARG* source,
                                 USHORT flags, VARTYPE type);

#ifdef __cplusplus
}

inline constexpr IID IID_NULL = { 0, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };
inline constexpr IID IID_IDispatch = { 0x00020400, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

/* Type information is never offered here (GetTypeInfoCount answers 0). */
struct ITypeInfo;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* r_count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** r_info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale,
                                  DISPID* r_ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID reserved, LCID locale, WORD flags,
                           DISPPARAMS* parameters, VARIANT* r_result, EXCEPINFO* r_exception,
                           UINT* r_argument_error) = 0;

protected:
    ~IDispatch() = default;
};
#endif
