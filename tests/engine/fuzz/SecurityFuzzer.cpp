// Feeds arbitrary bytes to the encryption services. The first byte chooses
// the work: bit 0 clear decrypts the rest with a password (bit 1 picks a
// block or a stream cipher, bit 2 gives a salt); bit 0 set reads the rest
// as PEM key text of the kind the byte gives (public key, certificate or
// private key) and, when a key reads, encrypts a short message with it.
// Nothing may crash, leak or read past the data, whatever the bytes.

#include "FuzzEngineSetup.h"

#include "QVSecurityEncryption.h"
#include "QVSecurityLibrary.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!QVFuzzEngineStart() || !QVSecurityInitialize()) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    uint8_t choice = data[0];
    const uint8_t* rest = data + 1;
    uint32_t length = uint32_t(size - 1);
    if ((choice & 1) == 0) {
        const char* cipher = (choice & 2) != 0 ? "aes-128-ctr" : "aes-128-cbc";
        const uint8_t* salt = (choice & 4) != 0 ? reinterpret_cast<const uint8_t*>("NaCl") : nullptr;
        uint32_t out_length = 0;
        QVSecurityCipherFailure failure = kQVSecurityCipherFailureNone;
        uint8_t* output = QVSecurityCipherBytes(true, cipher, rest, length, out_length,
            reinterpret_cast<const uint8_t*>("pw"), 2, true, 0, salt, salt != nullptr ? 4 : 0,
            nullptr, 0, failure);
        free(output);
        return 0;
    }
    // The PEM reader takes the text's own length, so it need not end in 0.
    std::string key(reinterpret_cast<const char*>(rest), length);
    auto kind = static_cast<QVSecurityRsaKeyKind>((choice >> 1) % 3);
    uint8_t* bytes = nullptr;
    uint32_t out_length = 0;
    char* words = nullptr;
    uint32_t error = 0;
    QVSecurityRsaEncryptDecrypt(true, kind, reinterpret_cast<const uint8_t*>("message"), 7,
        key.data(), length, "", bytes, out_length, words, error);
    free(bytes);
    free(words);
    return 0;
}
