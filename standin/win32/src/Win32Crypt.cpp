// Random bytes from the kernel's generator behind the provider interface.

#include "Win32Internal.h"

#include <cerrno>
#include <sys/random.h>

namespace {

// Hands the same constant handle to each successful acquire and checks it in the other calls; no
// state is kept per provider, so releasing frees nothing and the handle keeps working.
constexpr HCRYPTPROV kProvider = 0x51565250; // any non-zero value names the one provider

} // namespace

extern "C" {

BOOL WINAPI CryptAcquireContextW(HCRYPTPROV* r_provider, LPCWSTR, LPCWSTR, DWORD type, DWORD)
{
    if (type != PROV_RSA_FULL) {
        SetLastError(0x80090017); // NTE_PROV_TYPE_NOT_DEF
        return FALSE;
    }
    *r_provider = kProvider;
    return TRUE;
}

BOOL WINAPI CryptGenRandom(HCRYPTPROV provider, DWORD count, BYTE* buffer)
{
    if (provider != kProvider) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD filled = 0;
    while (filled < count) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // adds up partial reads and retries on EINTR. A count of zero succeeds without a call.
        ssize_t result = getrandom(buffer + filled, count - filled, 0);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0) {
            win32::SetLastErrorFromErrno();
            return FALSE;
        }
        filled += DWORD(result);
    }
    return TRUE;
}

BOOL WINAPI CryptReleaseContext(HCRYPTPROV provider, DWORD)
{
    if (provider != kProvider) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // extern "C"
