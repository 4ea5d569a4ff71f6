/* Object safety: a host tells a component that its callers or its data may
 * not be trusted. */
#pragma once

#include "unknwn.h"

#define INTERFACESAFE_FOR_UNTRUSTED_CALLER 0x1
#define INTERFACESAFE_FOR_UNTRUSTED_DATA 0x2

#ifdef __cplusplus
inline constexpr IID IID_IObjectSafety = { 0xCB5BDC81, 0x93C1, 0x11CF,
    { 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64 } };

struct IObjectSafety : IUnknown {
    virtual HRESULT GetInterfaceSafetyOptions(REFIID interface_id, DWORD* r_supported,
                                              DWORD* r_enabled) = 0;
    virtual HRESULT SetInterfaceSafetyOptions(REFIID interface_id, DWORD mask, DWORD enabled) = 0;

protected:
    ~IObjectSafety() = default;
};
#endif
