/* The security library: the entry points the engine binds at run time, over
 * the TLS and crypto libraries it is linked to. Most names are exported by
 * those libraries themselves and resolve through this library's handle, as
 * its dependencies are searched with it; this file defines only the names
 * that the crypto library now offers as macros over renamed functions, each
 * as a real function with the behaviour the engine expects of that name.
 *
 * KES_SECURITY_WITHOUT_CIPHER_CTX_KEY_LENGTH builds a copy that lacks one
 * crypto name, so that tests can show what the engine does when a name is
 * missing. */

#define OPENSSL_SUPPRESS_DEPRECATED 1

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#define KES_EXPORT __attribute__((visibility("default")))

#undef SSL_get_peer_certificate
#undef EVP_CIPHER_key_length
#undef EVP_CIPHER_CTX_key_length
#undef EVP_CIPHER_CTX_block_size

/* The peer's certificate with a reference the caller releases. */
KES_EXPORT X509* SSL_get_peer_certificate(const SSL* ssl)
{
    return SSL_get1_peer_certificate(ssl);
}

KES_EXPORT int EVP_CIPHER_key_length(const EVP_CIPHER* cipher)
{
    return EVP_CIPHER_get_key_length(cipher);
}

#ifndef KES_SECURITY_WITHOUT_CIPHER_CTX_KEY_LENGTH
/* The key length the context holds now (a variable-length cipher's length
 * follows EVP_CIPHER_CTX_set_key_length). */
KES_EXPORT int EVP_CIPHER_CTX_key_length(const EVP_CIPHER_CTX* context)
{
    return EVP_CIPHER_CTX_get_key_length(context);
}
#endif

KES_EXPORT int EVP_CIPHER_CTX_block_size(const EVP_CIPHER_CTX* context)
{
    return EVP_CIPHER_CTX_get_block_size(context);
}
