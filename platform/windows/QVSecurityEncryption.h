// The encryption services over the bound security library: its start and
// seeding for the whole engine, symmetric ciphers keyed by a raw key or a
// password, RSA with PEM keys, the cipher list, and the library's error
// words. Installed into the core's QVSecurityServices table.
//
// The password form writes and reads the salted format: "Salted__", 8 salt
// bytes, then the cipher text, with key and IV from EVP_BytesToKey over MD5
// and one iteration, as other tools read and write it ("openssl enc -md
// md5"). It is a compatibility format, not a strong key derivation: scripts
// that need one derive their own key and use the key form.
#pragma once

#include "QVBase.h"

#include <stdint.h>

// Why a symmetric operation gave no bytes, when it is one of its own checks.
enum QVSecurityCipherFailure : uint32_t {
    kQVSecurityCipherFailureNone = 0,
    kQVSecurityCipherFailureBadCipherName = 1,
    kQVSecurityCipherFailureKeyLengthMismatch = 2,
    kQVSecurityCipherFailureOutOfMemory = 3,
};

// The kinds of RSA key text.
enum QVSecurityRsaKeyKind : uint32_t {
    kQVSecurityRsaPublicKey = 0,
    kQVSecurityRsaCertificate = 1,
    kQVSecurityRsaPrivateKey = 2,
};

// The error number of an allocation failure.
constexpr uint32_t kQVSecurityErrorOutOfMemory = 1;
// The largest key length in bits a cipher is asked for.
constexpr uint32_t kQVSecurityMaximumKeyBits = 2048;

// Binds the library (crypto group, then SSL), starts it and adds the
// engine's random seed to its generator's seeding. Idempotent while it
// succeeds; a failure is tried again at the next call.
bool QVSecurityInitialize();
// Engine shutdown: releases both library handles.
void QVSecurityFinalize();
// Engine start-up: marks the library as not started (the handles stay).
void QVSecurityCryptoReset();
// Test control: binds from this library file instead of the one beside the
// executable (null: beside the executable again). Finalizes first.
void QVSecuritySetLibraryPath(const char* path);

// The library's last error as words ("ssl library not found" without the
// library); answers its code, 0 for none.
uint32_t QVSecurityCopyErrorText(QVStringRef& r_text);

// The cipher names, sorted, as "name,bits" lines.
bool QVSecurityListCiphers(QVStringRef& r_list, QVStringRef& r_words);

// The byte form of a symmetric operation: a new block of *r_length bytes
// (free it; a 0 byte follows them) or null with the reason.
uint8_t* QVSecurityCipherBytes(bool decrypt, const char* cipher_name, const uint8_t* data,
    uint32_t length, uint32_t& r_length, const uint8_t* key, uint32_t key_length, bool password,
    uint16_t key_bits, const uint8_t* salt, uint32_t salt_length, const uint8_t* iv,
    uint32_t iv_length, QVSecurityCipherFailure& r_failure);

// The value form: strings in, a native string out, or the words or error
// number of the failure (r_words a new string when set).
bool QVSecurityEncryptDecrypt(bool decrypt, QVNameRef cipher, QVStringRef data, QVStringRef key,
    bool password, QVStringRef salt, QVStringRef iv, uint16_t key_bits, QVStringRef& r_result,
    QVStringRef& r_words, uint32_t& r_error);

// RSA with PKCS #1 padding. The byte form gives a new block (free it) or
// words (a new C string, free it) or an error number.
bool QVSecurityRsaEncryptDecrypt(bool encrypt, QVSecurityRsaKeyKind kind, const uint8_t* message,
    uint32_t length, const char* key, uint32_t key_length, const char* pass_phrase,
    uint8_t*& r_bytes, uint32_t& r_length, char*& r_words, uint32_t& r_error);
bool QVSecurityRsaEncryptDecryptString(bool encrypt, bool public_key, QVStringRef message,
    QVStringRef key, QVStringRef pass_phrase, QVStringRef& r_result, QVStringRef& r_words,
    uint32_t& r_error);
// Reads an RSA key of the kind from PEM text; the result is the library's
// RSA key (release it with RSA_free through the binding), or null.
void* QVSecurityLoadRsaKey(const char* key, uint32_t key_length, QVSecurityRsaKeyKind kind,
    const char* pass_phrase);

// Fills the core's encryption table.
void QVSecurityInstall();
