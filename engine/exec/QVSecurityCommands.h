// The scripts' cryptographic commands and functions over the platform's
// encryption services: "encrypt" and "decrypt" with a cipher or RSA,
// "ciphernames" and "randombytes". Results go into "it" or the function's
// value, the security library's words into "the result", numbered errors to
// the context.
#pragma once

#include "QVBase.h"
#include "QVErrorNumbers.h"

#include <stdint.h>

class QVExecContext;

// The words of "randombytes" when the system gives no random data.
constexpr const char* kQVSecurityNoRandomBytes = "error: could not get random bytes";

// A symmetric operation: "the result" is emptied, then "it" receives the
// output, or "the result" the library's words, or the context the library's
// error number. Salt and IV may be null.
void QVSecurityEncryptWithCipher(QVExecContext& context, bool decrypt, QVStringRef data,
    QVNameRef cipher, QVStringRef key, bool password, QVStringRef salt, QVStringRef iv,
    uint16_t key_bits);

void QVSecurityExecEncryptWithKey(QVExecContext& context, QVStringRef data, QVNameRef cipher,
    QVStringRef key, QVStringRef iv, uint16_t key_bits);
void QVSecurityExecEncryptWithPassword(QVExecContext& context, QVStringRef data, QVNameRef cipher,
    QVStringRef password, QVStringRef salt, QVStringRef iv, uint16_t key_bits);
void QVSecurityExecDecryptWithKey(QVExecContext& context, QVStringRef data, QVNameRef cipher,
    QVStringRef key, QVStringRef iv, uint16_t key_bits);
void QVSecurityExecDecryptWithPassword(QVExecContext& context, QVStringRef data, QVNameRef cipher,
    QVStringRef password, QVStringRef salt, QVStringRef iv, uint16_t key_bits);

// RSA with a PEM key; an empty pass phrase is none.
void QVSecurityEncryptWithRsa(QVExecContext& context, bool decrypt, QVStringRef data,
    bool public_key, QVStringRef key, QVStringRef pass_phrase);
void QVSecurityExecRsaEncrypt(QVExecContext& context, QVStringRef data, bool public_key,
    QVStringRef key, QVStringRef pass_phrase);
void QVSecurityExecRsaDecrypt(QVExecContext& context, QVStringRef data, bool public_key,
    QVStringRef key, QVStringRef pass_phrase);

// "ciphernames": one cipher a line; without the library the list is empty
// and "the result" says why. False only when the list cannot be made.
bool QVSecurityListCipherNames(QVExecContext& context, QVStringRef& r_list);

// "randombytes"(count): error 720 when the library does not start; else the
// bytes from the system's random source with "the result" emptied, or no
// data and "the result" saying so.
bool QVSecurityRandomBytes(QVExecContext& context, uint32_t count, QVDataRef& r_data);
