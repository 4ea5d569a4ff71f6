/* The cryptographic service provider, as far as random bytes go. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef ULONG_PTR HCRYPTPROV;

#define PROV_RSA_FULL 1
#define CRYPT_VERIFYCONTEXT 0xF0000000u
#define CRYPT_SILENT 0x00000040u

BOOL WINAPI CryptAcquireContextW(HCRYPTPROV* r_provider, LPCWSTR container, LPCWSTR provider,
                                 DWORD type, DWORD flags);
BOOL WINAPI CryptGenRandom(HCRYPTPROV provider, DWORD count, BYTE* buffer);
BOOL WINAPI CryptReleaseContext(HCRYPTPROV provider, DWORD flags);

#ifdef __cplusplus
}
#endif
