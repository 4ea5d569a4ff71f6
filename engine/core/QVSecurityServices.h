// What the built-in library asks of the platform's encryption services: the
// security library's start, symmetric ciphers keyed by a raw key or a
// password, RSA with PEM keys and the cipher list. The platform fills the
// table when it is installed (QVPlatformInstall); until then every operation
// fails as it does when the security library cannot be loaded.
#pragma once

#include "QVBase.h"

#include <stdint.h>

struct QVSecurityServices {
    // Binds, starts and seeds the security library; true once it is usable.
    bool (*initialize)();
    // A symmetric operation. Data, key, salt and IV cross as native 8-bit
    // characters with their lengths (salt and IV may be null). On failure
    // either r_words is set (a new string), or r_error is set, or neither.
    bool (*encrypt_decrypt)(bool decrypt, QVNameRef cipher, QVStringRef data, QVStringRef key,
        bool password, QVStringRef salt, QVStringRef iv, uint16_t key_bits,
        QVStringRef& r_result, QVStringRef& r_words, uint32_t& r_error);
    // RSA with a PEM key (public or private); the pass phrase may be null.
    bool (*rsa_encrypt_decrypt)(bool encrypt, bool public_key, QVStringRef message,
        QVStringRef key, QVStringRef pass_phrase, QVStringRef& r_result, QVStringRef& r_words,
        uint32_t& r_error);
    // The ciphers, return-delimited "name,bits" lines; when the library does
    // not start the list is empty and r_words says why.
    bool (*list_ciphers)(QVStringRef& r_list, QVStringRef& r_words);
    // Engine start-up marks the library as not started; shutdown releases it.
    void (*reset)();
    void (*finalize)();
};

void QVSecurityServicesInstall(const QVSecurityServices& services);
// The installed table, or one whose fields are null.
const QVSecurityServices& QVSecurityServicesGet();

// The words every service gives when the security library is missing.
constexpr const char* kQVSecurityLibraryNotFound = "ssl library not found";
