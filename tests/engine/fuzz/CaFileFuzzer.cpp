// Arbitrary bytes as the certificate-authority file that secure sockets
// trust, and as the system's "ROOT" store: the file is loaded as a socket's
// context would load it, once as the scripts' authorities and once as the
// system's, and a file that does not load must say so in words. Nothing may
// crash or leak.

#include "FuzzEngineSetup.h"

#include "QVSecurityEncryption.h"
#include "QVWindowsSocketTls.h"

#include "QVMemory.h"
#include "QVSocket.h"
#include "QVWin32Testing.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

char s_path[] = "/tmp/qvcafuzzXXXXXX";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!QVFuzzEngineStart() || !QVSecurityInitialize()) abort();
    int descriptor = mkstemp(s_path);
    if (descriptor < 0) abort();
    close(descriptor);
    void* copy = nullptr;
    if (!QVMemoryAllocateCopy(s_path, strlen(s_path) + 1, &copy)) abort();
    QVSocketCertificateAuthorities = static_cast<char*>(copy);
    QVWin32SetRootStore(s_path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = fopen(s_path, "wb");
    if (file == nullptr) return 0;
    fwrite(data, 1, size, file);
    fclose(file);
    char* words = nullptr;
    bool loaded = QVSocketTlsCheckAuthorities(words);
    if (!loaded && words == nullptr) __builtin_trap();
    QVMemoryDeallocate(words);
    // The same file as the system's store, read afresh.
    char* authorities = QVSocketCertificateAuthorities;
    QVSocketCertificateAuthorities = nullptr;
    QVSocketTlsForgetSystemCertificates();
    words = nullptr;
    loaded = QVSocketTlsCheckAuthorities(words);
    if (!loaded && words == nullptr) __builtin_trap();
    QVMemoryDeallocate(words);
    QVSocketTlsForgetSystemCertificates();
    QVSocketCertificateAuthorities = authorities;
    return 0;
}
