/* The root of every COM interface, and interface ids compared by value. The
 * ids are constants in the headers, so using them needs no library. */
#pragma once

#include "objbase.h"
#include "shellapi.h"
#include "windows.h"

#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_NOT_SUFFICIENT_BUFFER ((HRESULT)0x8007007A)

#ifdef __cplusplus
inline bool IsEqualIID(REFIID left, REFIID right)
{
    return left->Data1 == right->Data1 && left->Data2 == right->Data2
        && left->Data3 == right->Data3
        && __builtin_memcmp(left->Data4, right->Data4, sizeof left->Data4) == 0;
}

inline constexpr IID IID_IUnknown = { 0x00000000, 0x0000, 0x0000,
    { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID interface_id, void** r_object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
#endif
