/* COM as far as the system services ask it for the installed Active
 * Scripting languages: class ids, the component categories manager and its
 * class enumerator. The stand-in registers no classes: CoCreateInstance
 * fails with REGDB_E_CLASSNOTREG for every class id, so no scripting
 * language is ever listed. */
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

#define CLSCTX_INPROC_SERVER 0x1
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

extern const CLSID CLSID_StdComponentCategoriesMgr;
extern const IID IID_ICatInformation;
extern const CATID CATID_ActiveScriptParse;

HRESULT WINAPI CoCreateInstance(REFCLSID class_id, void* outer, DWORD context, REFIID interface_id,
                                void** r_object);
/* The ProgID of a class; none is registered here, so it fails. */
HRESULT WINAPI ProgIDFromCLSID(REFCLSID class_id, LPOLESTR* r_prog_id);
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
