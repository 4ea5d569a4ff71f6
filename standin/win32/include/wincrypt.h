/* The cryptographic service provider, as far as random bytes go, and the
 * system certificate stores as far as the "ROOT" store's certificates and
 * revocation lists go. The stand-in's "ROOT" store holds the PEM
 * certificates and CRLs of the system's certificate bundle
 * (/etc/ssl/certs/ca-certificates.crt, else every file of /etc/ssl/certs),
 * or of the file or folder a test names (QVWin32SetRootStore, else the
 * environment's QV_WIN32_ROOT_STORE). */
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

typedef void* HCERTSTORE;

#define X509_ASN_ENCODING 0x00000001u
#define PKCS_7_ASN_ENCODING 0x00010000u

/* The parts of a certificate's or a revocation list's information the
 * stand-in fills: its validity times. */
typedef struct _CERT_INFO {
    DWORD dwVersion;
    FILETIME NotBefore;
    FILETIME NotAfter;
} CERT_INFO, *PCERT_INFO;
typedef struct _CRL_INFO {
    DWORD dwVersion;
    FILETIME ThisUpdate;
    FILETIME NextUpdate; /* zero when the list names no next update */
} CRL_INFO, *PCRL_INFO;

typedef struct _CERT_CONTEXT {
    DWORD dwCertEncodingType;
    BYTE* pbCertEncoded; /* DER */
    DWORD cbCertEncoded;
    PCERT_INFO pCertInfo;
    HCERTSTORE hCertStore;
} CERT_CONTEXT, *PCERT_CONTEXT;
typedef const CERT_CONTEXT* PCCERT_CONTEXT;
typedef struct _CRL_CONTEXT {
    DWORD dwCertEncodingType;
    BYTE* pbCrlEncoded; /* DER */
    DWORD cbCrlEncoded;
    PCRL_INFO pCrlInfo;
    HCERTSTORE hCertStore;
} CRL_CONTEXT, *PCRL_CONTEXT;
typedef const CRL_CONTEXT* PCCRL_CONTEXT;

/* Only "ROOT" opens (other names: null and ERROR_FILE_NOT_FOUND). Blocks
 * whose validity times cannot be read are left out. */
HCERTSTORE WINAPI CertOpenSystemStoreW(ULONG_PTR provider, LPCWSTR name);
/* The context after the previous one (null: the first); null at the end.
 * Contexts stay the store's until it closes. */
PCCERT_CONTEXT WINAPI CertEnumCertificatesInStore(HCERTSTORE store, PCCERT_CONTEXT previous);
PCCRL_CONTEXT WINAPI CertEnumCRLsInStore(HCERTSTORE store, PCCRL_CONTEXT previous);
BOOL WINAPI CertCloseStore(HCERTSTORE store, DWORD flags);
/* -1 before NotBefore, 1 after NotAfter, 0 within; the time null: now. */
LONG WINAPI CertVerifyTimeValidity(PFILETIME time, PCERT_INFO information);
/* -1 before ThisUpdate, 1 after NextUpdate (never without one), 0 within;
 * the time null: now. */
LONG WINAPI CertVerifyCRLTimeValidity(PFILETIME time, PCRL_INFO information);

#ifdef __cplusplus
}
#endif
