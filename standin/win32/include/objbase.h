/* COM as far as the engine asks it: class ids and ProgIDs, in-process class
 * creation, the component categories manager and its class enumerator. The
 * classes are those the stand-ins register in the class table
 * (QVWin32ComClasses.h) before the engine asks; any other class id fails
 * with REGDB_E_CLASSNOTREG, a ProgID nobody registered with
 * CO_E_CLASSSTRING. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID, CLSID, IID, CATID;
typedef const GUID* REFGUID;
typedef const CLSID* REFCLSID;
typedef const IID* REFIID;
typedef const CATID* REFCATID;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

#define CLSCTX_INPROC_SERVER 0x1
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

extern const CLSID CLSID_StdComponentCategoriesMgr;
extern const IID IID_ICatInformation;
extern const CATID CATID_ActiveScriptParse;

HRESULT WINAPI CoCreateInstance(REFCLSID class_id, void* outer, DWORD context, REFIID interface_id,
                                void** r_object);
/* The ProgID of a registered class, a new text the caller frees with
 * CoTaskMemFree. */
HRESULT WINAPI ProgIDFromCLSID(REFCLSID class_id, LPOLESTR* r_prog_id);
/* The class of a registered ProgID (compared exactly). */
HRESULT WINAPI CLSIDFromProgID(LPCOLESTR prog_id, CLSID* r_class_id);
void* WINAPI CoTaskMemAlloc(SIZE_T size);
void WINAPI CoTaskMemFree(void* memory);

#ifdef __cplusplus
}

/* The enumerator of class ids and the categories manager. */
struct IEnumCLSID {
    virtual HRESULT Next(ULONG count, CLSID* r_ids, ULONG* r_fetched) = 0;
    virtual ULONG Release() = 0;

protected:
    ~IEnumCLSID() = default;
};
struct ICatInformation {
    virtual HRESULT EnumClassesOfCategories(ULONG implemented_count, const CATID* implemented,
                                            ULONG required_count, const CATID* required,
                                            IEnumCLSID** r_enumerator) = 0;
    virtual ULONG Release() = 0;

protected:
    ~ICatInformation() = default;
};
#endif
